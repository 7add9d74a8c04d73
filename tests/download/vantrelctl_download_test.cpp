// vantrelctl and this process on one program folder: one load or download at
// a time, whichever process started first, and a vantrelctl download stopped
// by SIGTERM leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/folder_lock.h"
#include "core/text_lines.h"
#include "download/get_metar.h"
#include "ingest/temp_weather_db.h"
#include "testing/dead_name_server/dead_name_server.h"
#include "testing/failure_kind.h"
#include "testing/loopback_http_server.h"
#include "testing/recording_frontend.h"

extern char** environ;

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::RecordingFrontend;
using testing::ScriptedAnswer;
using namespace std::chrono_literals;

constexpr const char* kDocument =
    "KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992\r\n"
    "EGLL 161150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008\r\n";

// A vantrelctl whose program folder is the test's: a copy of it in the
// folder, since a build folder run in place is its own program folder.
class VantrelctlDownloadTest : public ::testing::Test {
 protected:
  VantrelctlDownloadTest() {
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"}});
    fs::copy_file(VANTREL_CTL, ctl_);
    server_.Answer("/metar.txt", 200, kDocument);
    ScriptedAnswer drip;
    drip.body = std::string(kDocument) + std::string(100000, 'K');
    drip.kind = ScriptedAnswer::Kind::kDrip;
    drip.drip_interval = 20ms;
    server_.Answer("/drip", drip);
    env_.fetch.stall_timeout = 2s;
  }
  ~VantrelctlDownloadTest() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  // Starts vantrelctl with `args`, its output going to a file outside the
  // program folder; `shell_first`, when given, is run by the shell that then
  // becomes vantrelctl (a limit, a signal ignored).
  void Start(const std::vector<std::string>& args,
             const std::string& shell_first = {}) {
    std::vector<std::string> words{ctl_.string()};
    if (!shell_first.empty()) {
      words = {"/bin/sh", "-c", shell_first + " exec \"$0\" \"$@\"",
               ctl_.string()};
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ASSERT_EQ(
        posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // The child's wait status once it ends, at most `limit` from now.
  std::optional<int> Wait(std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  // Runs vantrelctl to its end; its exit status, or -1.
  int Run(const std::vector<std::string>& args) {
    Start(args);
    const std::optional<int> status = Wait();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  std::string Output() const {
    return ReadWholeFile(output_).value_or("(no output)");
  }
  std::string MetarFile() const {
    return ReadWholeFile(temp_.folder() / "tolm.txt").value_or("(missing)");
  }
  bool AnyPartFile() const {
    for (const auto& entry : fs::directory_iterator(temp_.folder())) {
      if (IsPartFileName(entry.path().filename().string())) return true;
    }
    return false;
  }

  testing::TempWeatherDb temp_;
  testing::TestFolder outside_;
  fs::path ctl_ = temp_.folder() / "vantrelctl";
  fs::path output_ = outside_ / "output.txt";
  LoopbackHttpServer server_{30s};
  RecordingFrontend frontend_;
  DownloadEnvironment env_{temp_.folder(), frontend_};
  LoadState load_;
  pid_t child_ = -1;
};

TEST_F(VantrelctlDownloadTest, DownloadsIntoItsFolder) {
  EXPECT_EQ(Run({"download", server_.Url("/metar.txt")}), 0) << Output();
  EXPECT_EQ(MetarFile(), kDocument);
  EXPECT_EQ(temp_.WeatherRows(), 2);
}

TEST_F(VantrelctlDownloadTest, AFolderHeldHereRefusesVantrelctlAtOnce) {
  ASSERT_TRUE(DownloadMetarFile(server_.Url("/metar.txt"), load_, env_).ok());
  const std::string file = MetarFile();
  const Result<FolderLock> held = FolderLock::TryTake(temp_.folder());
  ASSERT_TRUE(held.ok());
  server_.Answer("/metar.txt", 200,
                 "KATL 161252Z 18012KT 10SM 23/10 A2990\r\n");

  EXPECT_EQ(Run({"download", server_.Url("/metar.txt")}), 1);
  EXPECT_NE(Output().find(kFolderBusyReason), std::string::npos) << Output();
  EXPECT_EQ(Run({"load", "--last", "--yes"}), 1);
  EXPECT_NE(Output().find("Another load or download of this program folder"),
            std::string::npos)
      << Output();
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(MetarFile(), file);
  EXPECT_EQ(temp_.WeatherRows(), 2);
}

// The other way round, and SIGTERM: while vantrelctl downloads, this process
// can neither download nor load; the signal stops the transfer, removes the
// part file and ends vantrelctl as the signal would.
TEST_F(VantrelctlDownloadTest, ARunningVantrelctlHoldsTheFolderUntilSigterm) {
  ASSERT_TRUE(DownloadMetarFile(server_.Url("/metar.txt"), load_, env_).ok());
  const std::string file = MetarFile();
  Start({"download", server_.Url("/drip")});
  for (int tries = 0; tries < 1000 && server_.bytes_dripped() < 3; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(server_.bytes_dripped(), 3) << Output();
  EXPECT_TRUE(AnyPartFile());

  const Result<DownloadedWeather> here =
      DownloadMetarFile(server_.Url("/metar.txt"), load_, env_);
  EXPECT_EQ(here.kind(), ErrorKind::kBusy);
  LoadState last;
  frontend_.answers.push_back(true);
  EXPECT_EQ(
      FailureKind(LoadWeatherFile(LoadCommand::LastWeather(), last,
                                  LoadEnvironment{temp_.folder(), frontend_})),
      ErrorKind::kBusy);
  EXPECT_EQ(server_.requests(), 2) << "nothing fetched here meanwhile";

  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const std::optional<int> status = Wait();
  ASSERT_TRUE(status) << "vantrelctl did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
      << "wait status " << *status;
  EXPECT_NE(Output().find("the download was stopped"), std::string::npos)
      << Output();
  EXPECT_FALSE(AnyPartFile());
  EXPECT_EQ(MetarFile(), file);
  EXPECT_EQ(temp_.WeatherRows(), 2);
  // The folder is free again.
  EXPECT_TRUE(DownloadMetarFile(server_.Url("/metar.txt"), load_, env_).ok());
}

// A stop during a name lookup whose name server never answers ends
// vantrelctl at once, by the signal, well before the lookup would end.
TEST_F(VantrelctlDownloadTest, SigtermDuringAHangingNameLookupEndsAtOnce) {
  const fs::path begun = outside_ / "lookup-begun";
  Start({"download",
         std::string("http://metar") + kDeadNameSuffix + "/metar.txt"},
        "export LD_PRELOAD='" VANTREL_DEAD_NAME_SERVER
        "' VANTREL_DEAD_LOOKUP_MARK='" +
            begun.string() +
            "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\";");
  for (int tries = 0; tries < 1000 && !fs::exists(begun); ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(fs::exists(begun)) << Output();
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const std::optional<int> status = Wait(
      std::chrono::duration_cast<std::chrono::seconds>(kDeadLookupHang) / 2);
  ASSERT_TRUE(status) << "vantrelctl waited for the name server";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
      << "wait status " << *status << ": " << Output();
  EXPECT_NE(Output().find("the download was stopped"), std::string::npos)
      << Output();
  EXPECT_FALSE(AnyPartFile());
}

// vantrel.lock removed while vantrelctl downloads: a download here is still
// refused, and the running one's part file is not taken for a crash's.
TEST_F(VantrelctlDownloadTest, ARemovedLockFileStillHoldsTheFolder) {
  Start({"download", server_.Url("/drip")});
  for (int tries = 0; tries < 1000 && server_.bytes_dripped() < 3; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(server_.bytes_dripped(), 3) << Output();
  ASSERT_TRUE(AnyPartFile());
  fs::remove(temp_.folder() / kFolderLockFileName);
  const Result<DownloadedWeather> here =
      DownloadMetarFile(server_.Url("/metar.txt"), load_, env_);
  EXPECT_EQ(here.kind(), ErrorKind::kBusy) << here.error();
  EXPECT_TRUE(AnyPartFile()) << "the running download's part file was removed";
  EXPECT_EQ(server_.requests(), 1);
}

// Four letters for `n`: a station the database does not hold.
std::string UnknownStation(int n) {
  std::string id(1, static_cast<char>('Q' + n % 8));
  n /= 8;
  for (int i = 0; i < 3; ++i, n /= 26) id += static_cast<char>('A' + n % 26);
  return id;
}

// The two known stations and many unknown ones: a document whose load takes
// a while, and whose part file outgrows a small file size limit.
std::string LargeDocument() {
  std::string text = kDocument;
  for (int i = 0; i < 40000; ++i) {
    text += UnknownStation(i) + " 161151Z 31015KT 10SM CLR 08/M04 A3012\r\n";
  }
  return text;
}

// A stop that comes while the fetched document is loaded lets the load
// commit; vantrelctl then says that the weather was replaced and exits 0.
TEST_F(VantrelctlDownloadTest, AStopDuringTheLoadSaysTheWeatherWasReplaced) {
  const std::string document = LargeDocument();
  server_.Answer("/large.txt", 200, document);
  Start({"download", server_.Url("/large.txt")});
  // The load's transaction is open while its journal is there.
  const fs::path journal = temp_.database().string() + "-journal";
  for (int tries = 0; tries < 30000 && !fs::exists(journal); ++tries) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(fs::exists(journal)) << Output();
  // Held still while the signal is sent, so that it comes during the load.
  ASSERT_EQ(kill(child_, SIGSTOP), 0);
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  ASSERT_EQ(kill(child_, SIGCONT), 0);
  const std::optional<int> status = Wait();
  ASSERT_TRUE(status) << "vantrelctl did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Output();
  EXPECT_NE(Output().find("stopped after the weather was replaced"),
            std::string::npos)
      << Output();
  EXPECT_EQ(MetarFile(), document);
  EXPECT_GT(temp_.WeatherRows(), 2) << "the new document's weather";
  EXPECT_FALSE(AnyPartFile());
}

// ulimit -f as a full disk: a write error with its reason, not SIGXFSZ.
TEST_F(VantrelctlDownloadTest, AFileSizeLimitIsAWriteErrorWithItsReason) {
  ASSERT_EQ(Run({"download", server_.Url("/metar.txt")}), 0) << Output();
  server_.Answer("/large.txt", 200, LargeDocument());
  Start({"download", server_.Url("/large.txt")}, "ulimit -f 64;");
  const std::optional<int> status = Wait();
  ASSERT_TRUE(status) << "vantrelctl did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_NE(Output().find("there is no room for the document on the disk"),
            std::string::npos)
      << Output();
  EXPECT_FALSE(AnyPartFile());
  EXPECT_EQ(MetarFile(), kDocument);
  EXPECT_EQ(temp_.WeatherRows(), 2);
}

// Started with SIGINT ignored (a background job of a script, nohup), a
// SIGINT leaves the download running; SIGTERM still stops it.
TEST_F(VantrelctlDownloadTest, AnInheritedIgnoredSigintStaysIgnored) {
  Start({"download", server_.Url("/drip")}, "trap '' INT;");
  for (int tries = 0; tries < 1000 && server_.bytes_dripped() < 3; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(server_.bytes_dripped(), 3) << Output();
  ASSERT_EQ(kill(child_, SIGINT), 0);
  const int after_signal = server_.bytes_dripped();
  for (int tries = 0;
       tries < 1000 && server_.bytes_dripped() < after_signal + 10; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(server_.bytes_dripped(), after_signal + 10)
      << "the transfer went on";
  int status = 0;
  EXPECT_EQ(waitpid(child_, &status, WNOHANG), 0) << "vantrelctl ended";
  ASSERT_EQ(kill(child_, SIGTERM), 0);
  const std::optional<int> ended = Wait();
  ASSERT_TRUE(ended) << "vantrelctl did not end";
  EXPECT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGTERM)
      << "wait status " << *ended;
  EXPECT_FALSE(AnyPartFile());
}

}  // namespace
}  // namespace vantrel
