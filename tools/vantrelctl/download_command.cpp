// vantrelctl download: "Get Now!" without the window: the address fetched,
// loaded as a download and put in place as the program folder's tolm.txt.
//
// SIGTERM and SIGINT (Ctrl-C) stop a running transfer rather than the
// process: the fetch ends within a fraction of a second (a name lookup that
// hangs is left behind) and removes its part file, and the process then ends
// by the same signal, as a killed one would, having changed nothing. A
// signal that comes during the load lets the load finish (it is bounded, and
// ending it half-way would only roll it back); when it then replaced the
// weather, vantrelctl says so and exits 0, so that a caller never takes a
// death by signal for "nothing changed". A second signal ends the process at
// once, and any part file it leaves is removed by the next download. A
// signal the process was started with ignored (a background job, nohup)
// stays ignored.
#include <signal.h>

#include <iostream>

#include "commands.h"
#include "console_session.h"
#include "core/cancel_token.h"
#include "core/program_folder.h"

namespace vantrel::ctl {

namespace {

// What the signal handler may touch: a lock-free atomic flag and a number.
CancelToken* stop_token = nullptr;
volatile sig_atomic_t stop_signal = 0;

extern "C" void StopDownload(int signal_number) {
  stop_signal = signal_number;
  if (stop_token != nullptr) stop_token->Cancel();
}

// Turns SIGTERM and SIGINT into a cancel of `token` while it lives; the
// first one only, so that a second ends the process as usual.
class StopOnSignal {
 public:
  explicit StopOnSignal(CancelToken& token) {
    static_assert(std::atomic<bool>::is_always_lock_free);
    stop_token = &token;
    Catch(SIGTERM, old_term_);
    Catch(SIGINT, old_int_);
  }
  ~StopOnSignal() {
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGINT, &old_int_, nullptr);
    stop_token = nullptr;
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

 private:
  static void Catch(int signal_number, struct sigaction& old) {
    sigaction(signal_number, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = StopDownload;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }

  struct sigaction old_term_ {};
  struct sigaction old_int_ {};
};

}  // namespace

int RunDownload(const std::string& url, bool verbose) {
  ConsoleSession console(ProgramFolder());
  CancelToken cancel;
  DownloadCommand command{url, {}, nullptr};
  command.fetch.cancel = &cancel;  // the transfer only: a load runs to its end
  std::string detail;
  command.fetch.detail = &detail;
  bool ok = false;
  {
    const StopOnSignal stop(cancel);
    const Result<DownloadedWeather> result =
        console.session().Download(command);
    console.frontend().Flush();
    ok = result.ok();
    if (ok && !result.value().note.empty()) {
      std::cerr << "vantrelctl download: note: " << result.value().note << "\n";
    }
    if (!ok) std::cerr << "vantrelctl download: " << result.error() << "\n";
    if (!ok && verbose && !detail.empty()) {
      std::cerr << "vantrelctl download: the HTTP client said: " << detail
                << "\n";
    }
  }
  if (stop_signal != 0) {
    if (!ok) {
      // Ends as the signal would have ended the process, now that nothing
      // is left behind.
      raise(stop_signal);
    }
    std::cerr << "vantrelctl download: stopped after the weather was "
                 "replaced: tolm.txt and the stored weather are the new "
                 "document's\n";
  }
  return ok ? 0 : 1;
}

}  // namespace vantrel::ctl
