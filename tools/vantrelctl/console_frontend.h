// The Frontend of vantrelctl: a command's answer is its own to print on
// standard output; what the desktop program would show on its status line or
// in a message box goes to standard error, so that the answer can be piped or
// captured alone while the progress stays visible. Questions are asked on
// standard error and answered on standard input (or all with Yes, for
// --yes).
#pragma once

#include <chrono>
#include <string>

#include "core/frontend.h"

namespace vantrel::ctl {

class ConsoleFrontend : public Frontend {
 public:
  using Clock = std::chrono::steady_clock;

  // `terminal`: whether standard error is a terminal (the default asks).
  explicit ConsoleFrontend(bool assume_yes = false);
  ConsoleFrontend(bool assume_yes, bool terminal);
  // The last status text, when it has not been printed: a command's outcome
  // is told even without a terminal.
  ~ConsoleFrontend() override;
  ConsoleFrontend(const ConsoleFrontend&) = delete;
  ConsoleFrontend& operator=(const ConsoleFrontend&) = delete;

  // A load shows a progress text after every row. On a terminal a text is
  // printed when a second has passed since the last one printed; a script
  // or a log gets only the texts a question or a message follows, and the
  // last one.
  void ShowStatus(std::string_view text) override;
  // Without --yes, reads one line of standard input: a terminal's user or a
  // script that pipes the answer in. Nothing to read (a closed or empty
  // input) counts as No.
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;

  // Prints the last status text if it is held back: before the command's
  // own words on standard error, which come after it.
  void Flush();

  // Why the last question was answered No, for the command to tell: the
  // person said so, or nobody could.
  const std::string& why_no() const { return why_no_; }

 private:
  bool assume_yes_;
  bool terminal_;
  std::string last_status_;
  bool held_ = false;  // last_status_ has not been printed
  Clock::time_point last_printed_{};
  std::string why_no_;
};

}  // namespace vantrel::ctl
