#include "shell/auto_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/folder_lock.h"
#include "core/text_lines.h"
#include "download/part_file.h"
#include "shell/scripted_dialogs.h"
#include "simweather/standin_folder.h"
#include "testing/dead_name_server/dead_name_server.h"
#include "testing/loopback_http_server.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::StandinFolder;
using namespace std::chrono_literals;

// The main window on a folder with the station database, a links file that
// names the loopback server, and the aircraft near Atlanta.
class AutoDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.InstallLibrary();
    folder_.WriteFile("cv98.par",
                      "UnlimitedVis=0\r\nUOM=M\r\nMaxTurb=0\r\nWind=True\r\n");
    fs::copy_file(fs::path(VANTREL_APP_DIR) / kDatabaseFileName,
                  folder_.path() / kDatabaseFileName);
    sample_ = ReadWholeFile(fs::path(VANTREL_APP_DIR) / "sample.txt").value();
    server_.Answer("/sample.txt", 200, sample_);
    folder_.WriteFile("metlinks.txt", server_.Url("/sample.txt") + "\r\n" +
                                          server_.Url("/gone.txt") + "\r\n");
    folder_.SetAircraft(33.6, -84.4, 1000);
    Tolm::Options options;
    options.folder = folder_.path();
    options.dialogs = std::make_unique<testing::ScriptedDialogs>();
    options.end_process = [](int) {};
    options.refusal_showing = 300ms;
    // 16 December 2026, 12:30 UTC: the sample's reports are then fresh.
    options.clock = [] { return std::time_t{1797424200}; };
    window_ = std::make_unique<Tolm>(std::move(options));
    auto_ = std::make_unique<AutoDownload>(*window_);
    ASSERT_TRUE(window_->Start());
    auto_->fetch_options().stall_timeout = std::chrono::seconds(1);
  }
  void TearDown() override {
    auto_.reset();
    window_.reset();
  }

  // Serves the window's events until the jobs asked for have ended.
  bool WaitForJobs() {
    return QTest::qWaitFor([this] { return window_->JobsDone(); }, 30000);
  }

  // Clicks "Auto" and, in the modal download window, selects `row`, types
  // `interval` when given and clicks the button with `caption`. The
  // download it starts goes on once the window is closed.
  void ClickInDownloadWindow(int row, const char* caption,
                             const char* interval = nullptr) {
    QTimer::singleShot(0, [this, row, caption, interval] {
      DownloadWindow* download = auto_->window();
      ASSERT_NE(download, nullptr);
      ASSERT_TRUE(download->isVisible());
      download->links_list->setCurrentRow(row);
      if (interval != nullptr) download->interval_box->setText(interval);
      for (QPushButton* button : download->findChildren<QPushButton*>()) {
        if (button->text() == caption) button->click();
      }
      if (download->isVisible()) download->hide();
    });
    QTest::mouseClick(window_->AutoLabel(), Qt::LeftButton);
  }

  int64_t StoredRows() const {
    Database db(folder_.path() / kDatabaseFileName, Database::Mode::kReadOnly);
    Statement count = db.Prepare("SELECT count(*) FROM Weather");
    count.Step();
    return count.ColumnInt(0);
  }

  std::string MetarFile() const {
    return ReadWholeFile(folder_.path() / "tolm.txt").value_or("(missing)");
  }

  // The part files beside tolm.txt.
  int PartFiles() const {
    int found = 0;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(folder_.path())) {
      if (IsPartFileName(entry.path().filename().string())) ++found;
    }
    return found;
  }

  // "Get Now!" of the first link, served a few bytes at a time for far
  // longer than a test runs; returns once the bytes have begun to come.
  void StartEndlessDownload() {
    server_.Drip("/sample.txt", sample_, 1, 50ms);
    ClickInDownloadWindow(0, "Get Now!");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return server_.bytes_dripped() > 0; }, 5000));
    ASSERT_TRUE(auto_->DownloadRunning());
  }

  QLabel& Status() { return *window_->findChild<QLabel*>("Status"); }
  QColor AutoTextColour() {
    return window_->AutoLabel()->palette().color(QPalette::WindowText);
  }

  StandinFolder folder_;
  LoopbackHttpServer server_;
  std::string sample_;
  std::unique_ptr<Tolm> window_;
  std::unique_ptr<AutoDownload> auto_;
};

TEST_F(AutoDownloadTest, GetNowDownloadsLoadsAndAppliesTheClosestStation) {
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_NE(MetarFile().find("KATL 161152Z"), std::string::npos);
  EXPECT_GT(StoredRows(), 20);
  EXPECT_TRUE(window_->tracking_timer().isActive());
  EXPECT_EQ(window_->session().CurrentStation(), "KATL");
  EXPECT_FALSE(folder_.CallsOf("upd_temps").empty());
  EXPECT_EQ(AutoTextColour(), QColor(Qt::black));
  EXPECT_TRUE(Status().toolTip().isEmpty());
  // How many stations, from which link, at what time.
  const QRegularExpression said(
      "^Downloaded [0-9]+ stations from " +
      QRegularExpression::escape(
          QString::fromStdString(server_.Url("/sample.txt"))) +
      " at [0-9]{2}:[0-9]{2}$");
  EXPECT_TRUE(said.match(Status().text()).hasMatch())
      << Status().text().toStdString();
  EXPECT_TRUE(window_->AutoLabel()->toolTip().contains(Status().text()))
      << window_->AutoLabel()->toolTip().toStdString();
}

// A failed download stays on the line through the tracking ticks that
// follow (they come every 30 seconds; the failure stays a minute), with its
// reason in the tip; its reason and detail are in the log.
TEST_F(AutoDownloadTest, AFailedDownloadOutlastsTwoTrackingTicks) {
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  ClickInDownloadWindow(1, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  ASSERT_EQ(Status().text(), "Error Downloading METAR File");
  for (int tick = 0; tick < 2; ++tick) {
    window_->TrackingTick();
    ASSERT_FALSE(window_->JobsDone()) << "the tick ran no step";
    ASSERT_TRUE(WaitForJobs());
    EXPECT_EQ(Status().text(), "Error Downloading METAR File") << tick;
    EXPECT_TRUE(Status().toolTip().contains("404"))
        << Status().toolTip().toStdString();
  }
  const std::string log =
      ReadWholeFile(folder_.path() / kMessageLogFileName).value_or("");
  bool logged = false;
  for (const std::string_view line : SplitLines(log, LineEnds::kAnyNewline)) {
    logged = logged || (line.find("\tStatus\tError Downloading METAR File\t") !=
                            std::string_view::npos &&
                        line.find("404") != std::string_view::npos);
  }
  EXPECT_TRUE(logged) << log;
}

// "Use Last Weather" after the failure answers it: its own texts replace
// it, though they are the tracking's too.
TEST_F(AutoDownloadTest, UseLastWeatherAnswersAFailedDownload) {
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  ClickInDownloadWindow(1, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  ASSERT_EQ(Status().text(), "Error Downloading METAR File");
  window_->findChild<QPushButton*>("Command7")->click();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(Status().text(), "Weather Engine Active");
  EXPECT_EQ(Status().toolTip(), "");
}

// "Load Metar File" during a download is refused in words of a download;
// once the refusal has been read, the download's text is back.
TEST_F(AutoDownloadTest, TheDownloadsTextComesBackAfterARefusedLoad) {
  server_.Drip("/sample.txt", sample_, 32, 50ms);  // about three seconds
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return server_.bytes_dripped() > 0; }, 5000));
  window_->findChild<QPushButton*>("Command6")->click();
  EXPECT_EQ(Status().text().toStdString(), kDownloadBusyText);
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return Status().text() == "Downloading METAR File"; }, 2000))
      << Status().text().toStdString();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_TRUE(Status().text().startsWith("Downloaded "))
      << Status().text().toStdString();
}

// A click on the status line shows the last 200 entries of the log, the
// newest last.
TEST_F(AutoDownloadTest, AClickOnTheStatusLineShowsTheLastEntries) {
  for (int i = 0; i < 250; ++i) {
    window_->log().Add("Status", "entry " + std::to_string(i));
  }
  QTest::mouseClick(&Status(), Qt::LeftButton);
  const MessageLogWindow* shown = window_->message_log_window();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  const QStringList lines =
      shown->entries().toPlainText().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 200);
  EXPECT_TRUE(lines.front().endsWith("Status  entry 50"))
      << lines.front().toStdString();
  EXPECT_TRUE(lines.back().endsWith("Status  entry 249"))
      << lines.back().toStdString();
}

TEST_F(AutoDownloadTest, ADeadLinkKeepsTheWeatherAndSaysWhy) {
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  const int64_t rows = StoredRows();
  const std::string file = MetarFile();
  ClickInDownloadWindow(1, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(Status().text(), "Error Downloading METAR File");
  EXPECT_TRUE(Status().toolTip().contains("404"))
      << Status().toolTip().toStdString();
  EXPECT_EQ(StoredRows(), rows);
  EXPECT_EQ(MetarFile(), file);
}

TEST_F(AutoDownloadTest, TheScheduleFetchesAtEachFifteenthTick) {
  window_->SetCheckInterval(30);
  QTimer::singleShot(0,
                     [this] { auto_->window()->interval_box->setText("15"); });
  ClickInDownloadWindow(0, "Activate");
  EXPECT_EQ(window_->CheckInterval(), 15);
  EXPECT_EQ(AutoTextColour(), QColor(0, 255, 0));
  const auto tip = [this] {
    return window_->AutoLabel()->toolTip().toStdString();
  };
  EXPECT_THAT(tip(), ::testing::StartsWith(
                         "The download schedule is on: a fetch every 15 "
                         "minutes, the next in 15 minutes (about "));
  for (int tick = 1; tick <= 14; ++tick) auto_->MinuteTick();
  EXPECT_THAT(tip(), ::testing::HasSubstr("the next in 1 minute (about "));
  EXPECT_TRUE(window_->JobsDone());
  auto_->MinuteTick();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_GT(StoredRows(), 20);
  for (int tick = 1; tick <= 15; ++tick) auto_->MinuteTick();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 2);

  ClickInDownloadWindow(0, "Deactivate");
  EXPECT_EQ(AutoTextColour(), QColor(Qt::black));
  EXPECT_THAT(tip(), ::testing::StartsWith("The download schedule is off"));
  EXPECT_THAT(tip(), ::testing::HasSubstr("\nDownloaded "));
  for (int tick = 1; tick <= 30; ++tick) auto_->MinuteTick();
  EXPECT_TRUE(window_->JobsDone());
  EXPECT_EQ(server_.requests(), 2);
}

// The download runs on the worker: the window stays free while it drips in,
// "Auto" opens the download window again, and a scheduled download that
// falls meanwhile is refused rather than run inside the first.
TEST_F(AutoDownloadTest, AutoOpensTheDownloadWindowWhileADownloadRuns) {
  server_.Drip("/sample.txt", sample_, 64, 50ms);  // over a second
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_FALSE(window_->JobsDone());

  bool shown_again = false;
  QTimer::singleShot(0, [this, &shown_again] {
    shown_again = auto_->window()->isVisible();
    auto_->window()->hide();
  });
  QTest::mouseClick(window_->AutoLabel(), Qt::LeftButton);
  EXPECT_TRUE(shown_again);
  EXPECT_FALSE(window_->JobsDone()) << "the download still runs";

  ClickInDownloadWindow(0, "Activate", "15");
  // The 15th falls while the first download runs.
  for (int tick = 1; tick <= 15; ++tick) auto_->MinuteTick();
  EXPECT_EQ(Status().text(), "Error Downloading METAR File");
  EXPECT_FALSE(Status().toolTip().isEmpty());

  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_GT(StoredRows(), 20);
  EXPECT_EQ(window_->session().CurrentStation(), "KATL");
  EXPECT_TRUE(Status().toolTip().isEmpty())
      << "the download went through: " << Status().toolTip().toStdString();
}

// "Deactivate" and the download window's close box stop a download at once,
// leaving the weather, tolm.txt and no part file; the dripping document would
// take minutes.
TEST_F(AutoDownloadTest, DeactivateAndTheCloseBoxStopADownloadAtOnce) {
  const int64_t rows = StoredRows();
  for (const bool close_box : {false, true}) {
    StartEndlessDownload();
    EXPECT_FALSE(auto_->window()->get_now_button->isEnabled())
        << "Get Now! waits for the running download";
    if (close_box) {
      QTimer::singleShot(0, [this] { auto_->window()->close(); });
      QTest::mouseClick(window_->AutoLabel(), Qt::LeftButton);
    } else {
      ClickInDownloadWindow(0, "Deactivate");
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->JobsDone(); }, 5000))
        << (close_box ? "close box" : "Deactivate");
    EXPECT_FALSE(auto_->DownloadRunning());
    EXPECT_TRUE(auto_->window()->get_now_button->isEnabled());
    EXPECT_EQ(MetarFile(), "(missing)");
    EXPECT_EQ(PartFiles(), 0);
    EXPECT_EQ(StoredRows(), rows);
    EXPECT_EQ(Status().text(), "METAR Download Stopped")
        << "the user's own stop is no error";
    EXPECT_FALSE(Status().toolTip().isEmpty());
  }
}

// Exit during a download stops it and waits for it: nothing of it is left
// when the process ends.
TEST_F(AutoDownloadTest, ExitDuringADownloadLeavesNoPartFile) {
  StartEndlessDownload();
  ASSERT_EQ(PartFiles(), 1);
  window_->Shutdown();
  EXPECT_EQ(PartFiles(), 0);
  EXPECT_EQ(MetarFile(), "(missing)");
}

// On a first start, without vantrel.cfg, the interval box offers 30 minutes.
TEST_F(AutoDownloadTest, AFirstStartOffersThirtyMinutes) {
  QString shown;
  QTimer::singleShot(0, [this, &shown] {
    shown = auto_->window()->interval_box->text();
    auto_->window()->hide();
  });
  QTest::mouseClick(window_->AutoLabel(), Qt::LeftButton);
  EXPECT_EQ(shown, "30");
}

// Exit while the name server does not answer: the download is stopped and
// the window ends without waiting for the lookup.
TEST_F(AutoDownloadTest, ExitDuringAHangingNameLookupDoesNotWaitForIt) {
  folder_.WriteFile("metlinks.txt", std::string("http://metar") +
                                        kDeadNameSuffix + "/metar.txt\r\n");
  const int begun = vantrel_dead_lookups_begun();
  const int ended = vantrel_dead_lookups_ended();
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return vantrel_dead_lookups_begun() > begun; }, 5000));
  ASSERT_EQ(PartFiles(), 1);
  window_->Shutdown();
  EXPECT_EQ(PartFiles(), 0) << "the download has ended";
  EXPECT_EQ(vantrel_dead_lookups_ended(), ended) << "Exit waited for it";
  EXPECT_EQ(MetarFile(), "(missing)");
}

// A scheduled fetch refused because a download runs keeps its count: the
// next tick fetches.
TEST_F(AutoDownloadTest, ARefusedScheduledFetchIsTriedAtTheNextTick) {
  server_.Drip("/sample.txt", sample_, 512, 100ms);  // about a second
  QTimer::singleShot(0,
                     [this] { auto_->window()->interval_box->setText("15"); });
  ClickInDownloadWindow(0, "Activate");
  for (int tick = 1; tick <= 14; ++tick) auto_->MinuteTick();
  auto_->GetMetar();
  ASSERT_FALSE(window_->JobsDone());
  auto_->MinuteTick();  // the 15th, refused
  EXPECT_EQ(Status().text(), "Error Downloading METAR File");
  EXPECT_TRUE(
      window_->AutoLabel()->toolTip().contains("\nA download was refused at "))
      << window_->AutoLabel()->toolTip().toStdString();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 1);
  auto_->MinuteTick();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 2) << "the refused fetch came at the next tick";
  EXPECT_EQ(auto_->state().MinuteCounter, 0);
}

// Another program's load holds the folder: the scheduled download says so
// and keeps its count; once the folder is free the next tick fetches.
TEST_F(AutoDownloadTest, AFolderBusyElsewhereRefusesAndKeepsTheCount) {
  ClickInDownloadWindow(0, "Activate", "15");
  {
    const Result<FolderLock> other = FolderLock::TryTake(folder_.path());
    ASSERT_TRUE(other.ok());
    for (int tick = 1; tick <= 15; ++tick) auto_->MinuteTick();
    ASSERT_TRUE(WaitForJobs());
    EXPECT_EQ(server_.requests(), 0);
    EXPECT_EQ(Status().text(), "Error Downloading METAR File");
    EXPECT_EQ(Status().toolTip().toStdString(), kFolderBusyReason);
  }
  auto_->MinuteTick();
  ASSERT_TRUE(WaitForJobs());
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_GT(StoredRows(), 20);
  EXPECT_TRUE(Status().toolTip().isEmpty());
}

// What was left out of a document that was loaded is told in the tip: here
// its last line, which a server that sends no length may have cut.
TEST_F(AutoDownloadTest, WhatWasLeftOutOfTheDocumentIsInTheTip) {
  testing::ScriptedAnswer answer;
  answer.body = sample_ + "KJFK 161151Z 36010KT 10SM";
  answer.kind = testing::ScriptedAnswer::Kind::kNoLength;
  server_.Answer("/sample.txt", answer);
  ClickInDownloadWindow(0, "Get Now!");
  ASSERT_TRUE(WaitForJobs());
  EXPECT_GT(StoredRows(), 20);
  EXPECT_NE(Status().text(), "Error Downloading METAR File");
  EXPECT_FALSE(Status().toolTip().isEmpty());
}

}  // namespace
}  // namespace vantrel
