#include "call_log_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "call_log.h"
#include "testing/test_folder.h"

namespace vantrel::standin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a window following the watch would show: the calls of the current
// log, in order. `react` runs after each batch, as a writer that goes on
// writing while the window takes the last lines would.
class Viewer {
 public:
  explicit Viewer(CallLogWatch& watch) {
    QObject::connect(
        &watch, &CallLogWatch::NewCalls,
        [this](const std::vector<std::string>& lines, bool restarted) {
          if (restarted) {
            shown_.clear();
            ++restarts_;
          }
          shown_.insert(shown_.end(), lines.begin(), lines.end());
          if (react_) react_();
          if (done_ && done_()) loop_.quit();
        });
  }

  void set_react(std::function<void()> react) { react_ = std::move(react); }

  // Runs the event loop until `done` holds, for 10 s at most: a change the
  // watch missed never comes.
  bool WaitUntil(std::function<bool()> done) {
    done_ = std::move(done);
    if (!done_()) {
      QTimer timeout;
      timeout.setSingleShot(true);
      QObject::connect(&timeout, &QTimer::timeout, &loop_, &QEventLoop::quit);
      timeout.start(10000);
      loop_.exec();
    }
    const bool met = done_();
    done_ = nullptr;
    return met;
  }
  bool Shows(size_t count) {
    return WaitUntil([this, count] { return shown_.size() >= count; });
  }

  const std::vector<std::string>& shown() const { return shown_; }
  int restarts() const { return restarts_; }

 private:
  std::vector<std::string> shown_;
  int restarts_ = 0;
  std::function<void()> react_;
  std::function<bool()> done_;
  QEventLoop loop_;
};

class CallLogWatchTest : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[16] = "call_log_watch";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  const vantrel::testing::TestFolder scratch_;
};

// The log is created while the window runs and the next call is written as
// soon as the window has read the first one: before a watch set after the
// look, after one set before it.
TEST_F(CallLogWatchTest, CallWrittenRightAfterALookIsShown) {
  CallLogWatch watch(scratch_.path());
  Viewer viewer(watch);
  viewer.set_react([&] {
    if (viewer.shown().size() < 4) {
      AppendCall(scratch_.path(),
                 "upd_visib " + std::to_string(viewer.shown().size()));
    }
  });
  watch.Look();
  EXPECT_THAT(viewer.shown(), IsEmpty());  // no log yet

  AppendCall(scratch_.path(), "upd_visib 0");
  EXPECT_TRUE(viewer.Shows(4));
  EXPECT_THAT(viewer.shown(), ElementsAre("upd_visib 0", "upd_visib 1",
                                          "upd_visib 2", "upd_visib 3"));
}

// The log replaced by one as long, ending in the same call, then written on
// right away: every call of the new log is shown, and only those.
TEST_F(CallLogWatchTest, ReplacedLogIsFollowedToItsLastCall) {
  CallLogWatch watch(scratch_.path());
  Viewer viewer(watch);
  watch.Look();
  AppendCall(scratch_.path(), "upd_visib 20");
  AppendCall(scratch_.path(), "upd_RainSnow 0 0");
  ASSERT_TRUE(viewer.Shows(2));

  viewer.set_react([&] {
    if (viewer.restarts() == 1 && viewer.shown().size() == 2) {
      AppendCall(scratch_.path(), "upd_visib 4");
    }
  });
  std::filesystem::remove(scratch_ / kCallLogFileName);
  AppendCall(scratch_.path(), "upd_visib 30");
  AppendCall(scratch_.path(), "upd_RainSnow 0 0");
  EXPECT_TRUE(viewer.WaitUntil(
      [&] { return viewer.restarts() == 1 && viewer.shown().size() == 3; }));
  EXPECT_THAT(viewer.shown(),
              ElementsAre("upd_visib 30", "upd_RainSnow 0 0", "upd_visib 4"));
}

TEST_F(CallLogWatchTest, RemovedLogTakesBackWhatWasShown) {
  CallLogWatch watch(scratch_.path());
  Viewer viewer(watch);
  watch.Look();
  AppendCall(scratch_.path(), "upd_visib 20");
  ASSERT_TRUE(viewer.Shows(1));

  std::filesystem::remove(scratch_ / kCallLogFileName);
  EXPECT_TRUE(viewer.WaitUntil([&] { return viewer.restarts() == 1; }));
  EXPECT_THAT(viewer.shown(), IsEmpty());

  // A new log after that is followed as the first one was.
  AppendCall(scratch_.path(), "upd_visib 5");
  EXPECT_TRUE(viewer.Shows(1));
  EXPECT_THAT(viewer.shown(), ElementsAre("upd_visib 5"));
}

}  // namespace
}  // namespace vantrel::standin
