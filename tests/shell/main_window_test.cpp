#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>

#include "shell/scripted_dialogs.h"
#include "simweather/standin_folder.h"

namespace vantrel {
namespace {

using testing::ScriptedDialogs;
using testing::StandinFolder;

class TolmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.InstallLibrary();
    folder_.WriteFile("cv98.par", "UOM=M\r\nWind=True\r\n");
  }

  // A window on the test's folder whose dialogs answer from the script and
  // whose way out is only recorded.
  std::unique_ptr<Tolm> MakeWindow() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    Tolm::Options options;
    options.folder = folder_.path();
    options.dialogs = std::move(dialogs);
    options.end_process = [this](int code) { exit_codes_.push_back(code); };
    return std::make_unique<Tolm>(std::move(options));
  }

  template <typename W>
  static W* Find(Tolm& window, const char* name) {
    return window.findChild<W*>(name);
  }

  StandinFolder folder_;
  ScriptedDialogs* dialogs_ = nullptr;
  std::vector<int> exit_codes_;
};

TEST_F(TolmTest, StartsReadyWithFixedSizeAndCaption) {
  std::unique_ptr<Tolm> window = MakeWindow();
  ASSERT_TRUE(window->Start());
  EXPECT_EQ(window->windowTitle(), "Vantrel");
  EXPECT_EQ(window->size(), QSize(277, 130));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(Find<QLabel>(*window, "Status")->text(), "Ready...");
  EXPECT_TRUE(exit_codes_.empty());
  EXPECT_TRUE(dialogs_->messages.empty());
}

}  // namespace
}  // namespace vantrel
