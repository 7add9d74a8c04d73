#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/text_lines.h"
#include "shell/fitted_text.h"
#include "shell/scripted_dialogs.h"
#include "shell/wx_notice.h"
#include "simweather/standin_folder.h"
#include "testing/slow_tessmet.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedDialogs;
using testing::SlowTessmet;
using testing::StandinFolder;
using namespace std::chrono_literals;

// Serves the window's events until the jobs asked for have ended, at most
// `limit`; true when they have.
bool WaitForJobs(Tolm& window, int limit_ms = 30000) {
  return QTest::qWaitFor([&] { return window.JobsDone(); }, limit_ms);
}

class TolmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.InstallLibrary();
    folder_.WriteFile("cv98.par",
                      "UnlimitedVis=0\r\nUOM=M\r\nMaxTurb=0\r\nWind=True\r\n");
  }

  void TearDown() override {
    // Notices left open by a test close with it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "WXNotice") delete widget;
    }
  }

  // A window on the test's folder whose dialogs answer from the script and
  // whose way out is only recorded (or real, for a test in a child process).
  std::unique_ptr<Tolm> MakeWindow(std::unique_ptr<Tessmet> tessmet = {}) {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    Tolm::Options options;
    options.folder = folder_.path();
    options.dialogs = std::move(dialogs);
    options.tessmet = std::move(tessmet);
    options.end_process = [this](int code) { exit_codes_.push_back(code); };
    options.clock = [this] { return now_; };
    return std::make_unique<Tolm>(std::move(options));
  }

  std::unique_ptr<Tolm> Started(std::unique_ptr<Tessmet> tessmet = {}) {
    std::unique_ptr<Tolm> window = MakeWindow(std::move(tessmet));
    EXPECT_TRUE(window->Start());
    return window;
  }

  template <typename W>
  static W* Find(Tolm& window, const char* name) {
    W* widget = window.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The label as the pilot sees it once the jobs asked for have ended.
  static QString StatusText(Tolm& window) {
    EXPECT_TRUE(WaitForJobs(window));
    return Find<QLabel>(window, "Status")->text();
  }

  std::string SettingsFile() const {
    return ReadWholeFile(folder_.path() / "vantrel.cfg").value_or("(none)");
  }

  // The program folder's station database and the sample METAR file.
  void InstallWeatherData() const {
    fs::copy_file(fs::path(VANTREL_APP_DIR) / kDatabaseFileName,
                  folder_.path() / kDatabaseFileName);
    fs::copy_file(fs::path(VANTREL_APP_DIR) / "sample.txt",
                  folder_.path() / "sample.txt");
  }

  // "Load Metar File" with the sample chosen and the question answered Yes,
  // to the end of its tracking step.
  void LoadSample(Tolm& window) {
    dialogs_->chosen_file = folder_.path() / "sample.txt";
    dialogs_->answers = {true};
    Find<QPushButton>(window, "Command6")->click();
    EXPECT_TRUE(WaitForJobs(window));
  }

  // A Tessmet of the folder's stand-in library whose position reads wait
  // until the test releases them (10 s at most).
  std::unique_ptr<SlowTessmet> GatedTessmet() const {
    return std::make_unique<SlowTessmet>(
        std::make_unique<TessmetLibrary>(folder_.LibraryPath()), 10s);
  }

  int64_t StoredRows() const {
    Database db(folder_.path() / kDatabaseFileName, Database::Mode::kReadOnly);
    Statement count = db.Prepare("SELECT count(*) FROM Weather");
    count.Step();
    return count.ColumnInt(0);
  }

  StandinFolder folder_;
  ScriptedDialogs* dialogs_ = nullptr;
  std::vector<int> exit_codes_;
  std::time_t now_ = std::time(nullptr);  // the window's clock
};

TEST_F(TolmTest, StartsReadyWithFixedSizeAndCaption) {
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(window->windowTitle(), "Vantrel");
  EXPECT_EQ(window->size(), QSize(277, 130));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(StatusText(*window), "Ready...");
  EXPECT_TRUE(exit_codes_.empty());
  EXPECT_TRUE(dialogs_->messages.empty());
}

TEST_F(TolmTest, ControlsSitAtTheirDesignPlaces) {
  std::unique_ptr<Tolm> window = Started();
  struct Place {
    const char* name;
    QRect rect;
    const char* caption;
  };
  const Place places[] = {
      {"Status", {2, 3, 271, 22}, nullptr},
      {"Closest", {2, 27, 271, 22}, nullptr},
      {"Command6", {5, 56, 108, 22}, "Load Metar File"},
      {"Command7", {5, 78, 108, 22}, "Use Last Weather"},
      {"Command5", {5, 100, 108, 23}, "Weather Window"},
      {"Frame1", {121, 50, 96, 74}, nullptr},
      {"Check1", {7, 22, 68, 13}, "Optimize"},
      {"Text1", {6, 45, 25, 18}, nullptr},
      {"Label1", {34, 46, 59, 16}, "Rate (1-20)"},
      {"Label2", {223, 56, 49, 21}, "Auto"},
      {"Command4", {223, 100, 49, 25}, "Exit"},
      {"Command1", {69, 163, 81, 33}, "Command1"},
      {"Command2", {15, 261, 81, 22}, "Command2"},
      {"Command3", {187, 261, 81, 23}, "Command3"},
  };
  for (const Place& place : places) {
    QWidget* widget = Find<QWidget>(*window, place.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), place.rect) << place.name;
    if (place.caption == nullptr) continue;
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      caption = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      caption = label->text();
    }
    EXPECT_EQ(caption, place.caption) << place.name;
  }
  EXPECT_EQ(Find<QLineEdit>(*window, "Text1")->text(), "4");
  EXPECT_EQ(Find<QCheckBox>(*window, "Check1")->checkState(), Qt::Checked);
  EXPECT_EQ(Find<QLabel>(*window, "Status")->font().family(), "Arial");
  EXPECT_EQ(Find<QLabel>(*window, "Label2")->palette().color(QPalette::Window),
            QColor(0, 128, 0));
}

TEST_F(TolmTest, StripIsHiddenLaidOutAndLabelled) {
  std::unique_ptr<Tolm> window = Started();
  StripWidget& strip = window->strip();
  EXPECT_TRUE(strip.isHidden());
  EXPECT_EQ(strip.geometry(), QRect(5, 209, 236, 52));
  EXPECT_EQ(strip.BlackArea()->geometry(), QRect(2, 2, 232, 48));
  EXPECT_EQ(strip.Border(0)->geometry(), QRect(1, 1, 233, 1));
  EXPECT_EQ(strip.Border(1)->geometry(), QRect(235, 0, 1, 52));
  EXPECT_EQ(strip.Border(2)->geometry(), QRect(0, 51, 236, 1));
  EXPECT_EQ(strip.Border(3)->geometry(), QRect(1, 1, 1, 49));
  EXPECT_EQ(strip.Key(0)->text(), "A");
  EXPECT_EQ(strip.Key(13)->text(), "N");
  EXPECT_EQ(strip.Key(25)->text(), "Z");
  EXPECT_EQ(strip.Key(13)->geometry(), QRect(0, 32, 15, 16));
  EXPECT_EQ(strip.Key(StripWidget::kEntryKey)->text(), "");
  Find<QPushButton>(*window, "Command1")->click();
  EXPECT_TRUE(strip.StripVisible());
}

// The room a caption has, measured as the style draws it: inside a
// button's frame, beside a check box's box, inside a label's frame.
QSize RoomFor(const QWidget& control) {
  QStyleOptionButton option;
  option.initFrom(&control);
  if (const auto* check = qobject_cast<const QCheckBox*>(&control)) {
    option.text = check->text();
    return check->style()
        ->subElementRect(QStyle::SE_CheckBoxContents, &option, check)
        .size();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    option.text = button->text();
    return button->style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
        .size();
  }
  // A framed label without an indent of its own keeps half an "x" from the
  // side its text stands on.
  const auto& label = dynamic_cast<const QLabel&>(control);
  QSize room = label.contentsRect().size();
  if (label.frameWidth() > 0 &&
      (label.alignment() & (Qt::AlignLeft | Qt::AlignRight))) {
    room.rwidth() -= label.fontMetrics().horizontalAdvance('x') / 2;
  }
  return room;
}

// Every caption of the window and of the strip shows whole in its place,
// with the faces this platform has.
TEST_F(TolmTest, EveryCaptionFitsItsPlace) {
  std::unique_ptr<Tolm> window = Started();
  StripWidget& strip = window->strip();
  struct Caption {
    QWidget* control;
    const char* text;
  };
  const Caption captions[] = {
      {Find<QWidget>(*window, "Status"), "Ready..."},
      {Find<QWidget>(*window, "Command6"), "Load Metar File"},
      {Find<QWidget>(*window, "Command7"), "Use Last Weather"},
      {Find<QWidget>(*window, "Command5"), "Weather Window"},
      {Find<QWidget>(*window, "Check1"), "Optimize"},
      {Find<QWidget>(*window, "Label1"), "Rate (1-20)"},
      {Find<QWidget>(*window, "Label2"), "Auto"},
      {Find<QWidget>(*window, "Command4"), "Exit"},
      {strip.Key(StripWidget::kClearKey), "Clear"},
      {strip.Key(StripWidget::kSendKey), "Send"},
      {strip.Key(22), "W"},  // the widest letter
      {strip.Key(12), "M"},
  };
  for (const Caption& caption : captions) {
    ASSERT_NE(caption.control, nullptr) << caption.text;
    EXPECT_EQ(CaptionOf(*caption.control), caption.text);
    const QFontMetrics metrics(caption.control->font());
    const QSize room = RoomFor(*caption.control);
    EXPECT_LE(metrics.horizontalAdvance(caption.text), room.width())
        << caption.text << " in " << room.width() << " pixels";
    EXPECT_LE(metrics.height(), room.height())
        << caption.text << " in " << room.height() << " pixels";
  }
  // As large as fits: the design's size, or else a quarter point more is
  // too much for one of the captions in the window's own font.
  const QFont dialog = window->font();
  EXPECT_LE(dialog.pointSizeF(), 8.25);
  if (dialog.pointSizeF() < 8.25) {
    QFont larger = dialog;
    larger.setPointSizeF(dialog.pointSizeF() + 0.25);
    window->setFont(larger);
    bool all_fit = true;
    for (const char* name :
         {"Command6", "Command7", "Command5", "Check1", "Label1", "Command4"}) {
      QWidget* control = Find<QWidget>(*window, name);
      const QFontMetrics metrics(control->font());
      const QSize room = RoomFor(*control);
      all_fit =
          all_fit &&
          metrics.horizontalAdvance(CaptionOf(*control)) <= room.width() &&
          metrics.height() <= room.height();
    }
    EXPECT_FALSE(all_fit) << dialog.pointSizeF();
    window->setFont(dialog);
  }
}

// The rows of the label's room in which the text painted something.
std::vector<int> PaintedRows(QLabel& label) {
  const QImage image = label.grab().toImage();
  std::vector<int> rows;
  for (int y = 2; y < image.height() - 2; ++y) {
    for (int x = 2; x < image.width() - 2; ++x) {
      if (qGreen(image.pixel(x, y)) > 128) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// A reason too long for one line shows whole on two, in a smaller font, in
// the design's place; the tool tip then holds its detail alone.
TEST_F(TolmTest, ALongStatusTextShowsWholeOnTwoLines) {
  std::unique_ptr<Tolm> window = Started();
  auto* status = Find<QLabel>(*window, "Status");
  const QRect design = status->geometry();
  const std::string long_text =
      "The weather database tolmdb.mdb is damaged: it cannot be read, and no "
      "weather was loaded.";
  window->frontend().ShowStatus(long_text, "file is not a database (26)");
  window->frontend().ShowPendingNow();
  EXPECT_EQ(status->text().toStdString(), long_text);
  EXPECT_EQ(status->toolTip(), "file is not a database (26)");
  const auto* fitted = dynamic_cast<FittedLabel*>(status);
  ASSERT_NE(fitted, nullptr);
  EXPECT_TRUE(fitted->TextFits());
  EXPECT_LT(fitted->ShownFont().pointSizeF(), status->font().pointSizeF());
  EXPECT_GE(fitted->ShownFont().pointSizeF(), 6.0);
  EXPECT_EQ(status->geometry(), design);
  // Two lines of text: painted rows above and below a gap.
  const std::vector<int> rows = PaintedRows(*status);
  ASSERT_FALSE(rows.empty());
  bool gap = false;
  for (size_t i = 1; i < rows.size(); ++i)
    gap = gap || rows[i] > rows[i - 1] + 1;
  EXPECT_TRUE(gap) << "one line only";
}

// The reasons the program gives, each whole on the line.
TEST_F(TolmTest, TheProgramsReasonsShowWhole) {
  std::unique_ptr<Tolm> window = Started();
  const auto* status =
      dynamic_cast<FittedLabel*>(Find<QLabel>(*window, "Status"));
  ASSERT_NE(status, nullptr);
  for (const char* reason : {
           "The weather database tolmdb.mdb is damaged and cannot be used.",
           "Weather is still loading; the new load was not started.",
           "A download is still running; the new load was not started.",
           "The simulator window closed; press Weather Window when it is back",
           "The program folder is read-only: new weather cannot be stored "
           "there.",
           "The weather database tolmdb.mdb cannot be read in a folder that "
           "cannot be written.",
           "No simulator position (/home/pilot/.local/share/vantrel/Tessmet.so "
           "reaches no simulator: is it running?)",
       }) {
    window->frontend().ShowStatus(reason);
    window->frontend().ShowPendingNow();
    EXPECT_TRUE(status->TextFits()) << reason;
    EXPECT_EQ(status->toolTip(), "") << reason;
  }
}

// A text that two lines cannot hold ends in "…" and is whole in the tool
// tip, before its detail; the next text takes the tip with it.
TEST_F(TolmTest, ATextTooLongForTwoLinesIsWholeInTheToolTip) {
  std::unique_ptr<Tolm> window = Started();
  auto* status = Find<QLabel>(*window, "Status");
  std::string long_text = "No simulator position:";
  for (int i = 0; i < 12; ++i) long_text += " the library gave no answer";
  window->frontend().ShowStatus(long_text, "ETIMEDOUT");
  window->frontend().ShowPendingNow();
  EXPECT_EQ(status->text().toStdString(), long_text);
  EXPECT_FALSE(dynamic_cast<FittedLabel*>(status)->TextFits());
  EXPECT_EQ(status->toolTip().toStdString(), long_text + "\nETIMEDOUT");

  window->frontend().ShowStatus("Loaded 100 stations.");
  window->frontend().ShowPendingNow();
  EXPECT_EQ(status->toolTip(), "");
}

// "Optimize" has two states: a click turns it off, the next one on again,
// and a saved 2 (the grey state of an older box) reads as on.
TEST_F(TolmTest, OptimizeTakesTwoStates) {
  folder_.WriteFile("vantrel.cfg", "4\r\n2\r\n30\r\n");
  std::unique_ptr<Tolm> window = Started();
  auto* check1 = Find<QCheckBox>(*window, "Check1");
  EXPECT_EQ(check1->checkState(), Qt::Checked);
  EXPECT_FALSE(check1->isTristate());
  QTest::mouseClick(check1, Qt::LeftButton);
  EXPECT_EQ(check1->checkState(), Qt::Unchecked);
  QTest::mouseClick(check1, Qt::LeftButton);
  EXPECT_EQ(check1->checkState(), Qt::Checked);
  window->close();
  EXPECT_EQ(SettingsFile(), "4\r\n1\r\n30\r\n");
}

// A briefing that arrives when the strip is shown nowhere is not scrolled:
// nobody would see it, and the tracking ticks would wait for it.
TEST_F(TolmTest, ABriefingForAStripShownNowhereIsNotScrolled) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  for (const bool shown : {false, true}) {
    std::unique_ptr<Tolm> window = Started();
    if (shown) Find<QPushButton>(*window, "Command1")->click();
    Find<QPushButton>(*window, "Command2")->click();  // KATL's briefing
    ASSERT_TRUE(WaitForJobs(*window));
    QTest::qWait(50);  // the scroll is started by a queued call
    EXPECT_EQ(window->strip().TickerBusy(), shown) << shown;
  }
}

TEST_F(TolmTest, FirstStartWithoutSettingsSavesTheDefaultsOnExit) {
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(window->CheckInterval(), 30);
  Find<QPushButton>(*window, "Command4")->click();
  EXPECT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(SettingsFile(), "4\r\n1\r\n30\r\n");
}

TEST_F(TolmTest, SavedSettingsAreReadWhateverTheLineEnds) {
  for (const char* file : {"12\r\n0\r\n45\r\n", "12\n0\n45\n", "12\r0\r45"}) {
    folder_.WriteFile("vantrel.cfg", file);
    std::unique_ptr<Tolm> window = Started();
    EXPECT_TRUE(dialogs_->messages.empty()) << file;
    EXPECT_EQ(Find<QLineEdit>(*window, "Text1")->text(), "12") << file;
    EXPECT_EQ(Find<QCheckBox>(*window, "Check1")->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->CheckInterval(), 45);
    window->close();  // the close box
    EXPECT_EQ(SettingsFile(), "12\r\n0\r\n45\r\n");
  }
}

// A line of vantrel.cfg that cannot be used keeps its default and is named
// after the design's words; start-up goes on to the end, so the keypad has
// its letters and the rate box a rate it takes, and Exit writes the three
// lines whole.
TEST_F(TolmTest, ABadSettingsLineKeepsItsDefaultAndStartUpGoesOn) {
  struct Case {
    const char* file;
    const char* rate;
    Qt::CheckState optimize;
    int16_t interval;
    std::vector<const char*> problems;  // after the file's path
    const char* saved;
  };
  const Case cases[] = {
      {"7\r\nx\r\n",
       "7",
       Qt::Checked,
       30,
       {", line 2: \"x\" is not a number; 1 is used.",
        ", line 3: the line is missing; 30 is used."},
       "7\r\n1\r\n30\r\n"},
      {"25\n0\n45\n",
       "4",
       Qt::Unchecked,
       45,
       {", line 1: \"25\" is out of range (1 to 20); 4 is used."},
       "4\r\n0\r\n45\r\n"},
      {"ab\n0\n200\n",
       "4",
       Qt::Unchecked,
       30,
       {", line 1: \"ab\" is not a number; 4 is used.",
        ", line 3: \"200\" is out of range (15 to 90); 30 is used."},
       "4\r\n0\r\n30\r\n"},
  };
  const std::string file = (folder_.path() / "vantrel.cfg").string();
  for (const Case& c : cases) {
    folder_.WriteFile("vantrel.cfg", c.file);
    std::unique_ptr<Tolm> window = Started();
    std::string expected =
        "There was an error during the initialization of this application! "
        "Some features may not work corectly.\n";
    for (const char* problem : c.problems) expected += "\n" + file + problem;
    ASSERT_EQ(dialogs_->messages.size(), 1u) << c.file;
    EXPECT_EQ(dialogs_->messages[0].title, "Vantrel");
    EXPECT_EQ(dialogs_->messages[0].text, expected);
    EXPECT_EQ(StatusText(*window), "Ready...");
    EXPECT_EQ(window->strip().Key(0)->text(), "A") << c.file;
    EXPECT_EQ(window->strip().Key(25)->text(), "Z");
    EXPECT_EQ(Find<QLineEdit>(*window, "Text1")->text(), c.rate);
    EXPECT_EQ(Find<QCheckBox>(*window, "Check1")->checkState(), c.optimize);
    EXPECT_EQ(window->CheckInterval(), c.interval);
    EXPECT_TRUE(exit_codes_.empty());
    Find<QPushButton>(*window, "Command4")->click();
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
    exit_codes_.clear();
    EXPECT_EQ(SettingsFile(), c.saved) << c.file;
  }
}

// However often Exit is pressed, a rate the box refused is not saved: the
// last one it took is.
TEST_F(TolmTest, ExitNeverSavesARateTheBoxRefuses) {
  folder_.WriteFile("vantrel.cfg", "9\r\n1\r\n30\r\n");
  std::unique_ptr<Tolm> window = Started();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* text1 = Find<QLineEdit>(*window, "Text1");
  auto* exit = Find<QPushButton>(*window, "Command4");
  for (const char* rate : {"25", ""}) {
    exit_codes_.clear();
    dialogs_->messages.clear();
    text1->setText(rate);
    text1->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(exit, Qt::LeftButton);
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_FALSE(dialogs_->messages.empty()) << rate;
    EXPECT_FALSE(exit_codes_.empty()) << rate;
    EXPECT_EQ(SettingsFile(), "9\r\n1\r\n30\r\n") << rate;
    // The program ends at the first Exit; here it goes on for the next case.
    window = Started();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    text1 = Find<QLineEdit>(*window, "Text1");
    exit = Find<QPushButton>(*window, "Command4");
  }
  // A rate the box took is saved.
  text1->setText("12");
  text1->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(exit, Qt::LeftButton);
  EXPECT_EQ(SettingsFile(), "12\r\n1\r\n30\r\n");
}

TEST_F(TolmTest, NoHostParametersEndsWithoutSavingSettings) {
  for (const char* par : {static_cast<const char*>(nullptr), ""}) {
    fs::remove(folder_.path() / "cv98.par");
    if (par != nullptr) folder_.WriteFile("cv98.par", par);
    exit_codes_.clear();
    std::unique_ptr<Tolm> window = MakeWindow();
    EXPECT_FALSE(window->Start());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    // The design's words first, then the file and why.
    const std::string file = (folder_.path() / "cv98.par").string();
    EXPECT_EQ(dialogs_->messages[0].text,
              "Data invalid. Please reinstall application.\n\n" +
                  (par == nullptr
                       ? "cannot read " + file + ": No such file or directory"
                       : file + " is empty"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(exit_codes_.size(), 1u);
    window->close();  // nothing more is written on the way out
    EXPECT_FALSE(fs::exists(folder_.path() / "vantrel.cfg"));
  }
}

// Empty lines count as read; each key not given is named, with the value
// used, in the status line's tip rather than in a box that holds start-up.
TEST_F(TolmTest, HostParametersOfEmptyLinesCount) {
  folder_.WriteFile("cv98.par", "\r\n\r\n");
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(StatusText(*window), "Ready...");
  EXPECT_FALSE(window->host_settings().Wind);
  EXPECT_TRUE(dialogs_->messages.empty());
  const std::string file = (folder_.path() / "cv98.par").string();
  EXPECT_EQ(Find<QLabel>(*window, "Status")->toolTip().toStdString(),
            file + ": UnlimitedVis is missing; 0 is used.\n" + file +
                ": UOM is missing; an empty UOM is used.\n" + file +
                ": MaxTurb is missing; 0 is used.\n" + file +
                ": Wind is missing; winds are off.");
}

// As a Linux editor leaves the file: the same settings as the CR LF file.
TEST_F(TolmTest, HostParametersWithLinuxLineEndsAreRead) {
  folder_.WriteFile("cv98.par",
                    "UnlimitedVis=30\nUOM=F\nMaxTurb=100\nWind=True\n");
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(window->host_settings().UnlimitedVis, 30);
  EXPECT_EQ(window->host_settings().UOM, "F");
  EXPECT_EQ(window->host_settings().MaxTurb, 100);
  EXPECT_TRUE(window->host_settings().Wind);
  EXPECT_EQ(Find<QLabel>(*window, "Status")->toolTip(), "");
}

// A damaged code table is said once, in the tip, and start-up goes on.
TEST_F(TolmTest, ADamagedCodeTableIsSaidAndStartUpGoesOn) {
  folder_.WriteFile("codes.bin", std::string("\x08\x00\x02\x00"
                                             "AB\x09\x00",
                                             8));
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(StatusText(*window), "Ready...");
  EXPECT_TRUE(dialogs_->messages.empty());
  EXPECT_EQ(window->session().code_table().Code(0), "AB");
  EXPECT_EQ(Find<QLabel>(*window, "Status")->toolTip().toStdString(),
            (folder_.path() / "codes.bin").string() +
                " is damaged: cell 2 of 93207 cannot be read; the waypoint "
                "codes from there on are not found");
  EXPECT_EQ(window->strip().Key(0)->text(), "A");
}

TEST_F(TolmTest, RateBoxTakesOnlyTwoDigits) {
  std::unique_ptr<Tolm> window = Started();
  auto* text1 = Find<QLineEdit>(*window, "Text1");
  text1->setFocus();
  text1->end(false);
  QTest::keyClicks(text1, "a-");
  QTest::keyClick(text1, Qt::Key_Backspace);
  EXPECT_EQ(text1->text(), "4");
  QTest::keyClicks(text1, "123");
  EXPECT_EQ(text1->text(), "41");
  text1->selectAll();
  QTest::keyClick(text1, Qt::Key_Delete);
  EXPECT_EQ(text1->text(), "");
  QTest::keyClicks(text1, "9");
  EXPECT_EQ(text1->text(), "9");
}

TEST_F(TolmTest, RateBoxComplainsOnLosingTheFocusAndKeepsIt) {
  std::unique_ptr<Tolm> window = Started();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* text1 = Find<QLineEdit>(*window, "Text1");
  auto* check1 = Find<QCheckBox>(*window, "Check1");
  const std::pair<const char*, const char*> cases[] = {
      {"", "Please enter a value!"},
      {"21", "Only enter values from 1 to 20"},
      {"0", "Only enter values from 1 to 20"},
      {"20", nullptr},
  };
  for (const auto& [rate, message] : cases) {
    dialogs_->messages.clear();
    text1->setText(rate);
    text1->setFocus(Qt::OtherFocusReason);
    check1->setFocus(Qt::TabFocusReason);
    if (message == nullptr) {
      EXPECT_TRUE(dialogs_->messages.empty()) << rate;
      EXPECT_TRUE(check1->hasFocus());
      continue;
    }
    ASSERT_EQ(dialogs_->messages.size(), 1u) << rate;
    EXPECT_EQ(dialogs_->messages[0].text, message);
    EXPECT_EQ(dialogs_->messages[0].title, "Vantrel");
    EXPECT_TRUE(text1->hasFocus()) << rate;
  }
}

TEST_F(TolmTest, WindOverridesShowTheirNoticeForAMoment) {
  folder_.WriteFile("winds.txt",
                    "15\r\n20\r\n270\r\n30\r\n280\r\n40\r\n290\r\n");
  std::unique_ptr<Tolm> window = Started();
  EXPECT_TRUE(window->custom_weather().CustomWindInUse);
  EXPECT_FALSE(window->custom_weather().CustomTempInUse);
  QPointer<WXNotice> notice;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<WXNotice*>(widget)) notice = found;
  }
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->windowTitle(), "Custom Weather");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->WindLabel()->isVisible());
  EXPECT_FALSE(notice->TemperatureLabel()->isVisible());
  EXPECT_EQ(StatusText(*window), "Ready...");  // start-up did not wait
  QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 5000);
}

// A bad temps.txt costs only itself: the good winds.txt is in use, with its
// notice, and the bad file is told.
TEST_F(TolmTest, ABadTempsFileLeavesGoodWindsInUse) {
  folder_.WriteFile("temps.txt", "50\r\n5000\r\n30\r\n10000\r\n-10\r\n");
  folder_.WriteFile("winds.txt",
                    "15\r\n20\r\n270\r\n30\r\n280\r\n40\r\n290\r\n");
  std::unique_ptr<Tolm> window = Started();
  QPointer<WXNotice> notice;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<WXNotice*>(widget)) notice = found;
  }
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->WindLabel()->isVisible());
  EXPECT_FALSE(notice->TemperatureLabel()->isVisible());
  EXPECT_TRUE(window->custom_weather().CustomWindInUse);
  EXPECT_FALSE(window->custom_weather().CustomTempInUse);
  EXPECT_EQ(StatusText(*window), "Ready...");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].text,
            (folder_.path() / "temps.txt").string() +
                ": it has 5 lines, 6 are needed; the temperature overrides "
                "are off.");
}

// A file that is there but cannot be used is told once the window is ready,
// with its name and why; a file that is not there is no problem.
TEST_F(TolmTest, AnUnusableOverrideFileIsToldWithItsReason) {
  folder_.WriteFile("temps.txt", "50\n5000\nhigh\n10000\n-10\n20000\n");
  std::unique_ptr<Tolm> window = Started();
  EXPECT_EQ(StatusText(*window), "Ready...");
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].title, "Vantrel");
  EXPECT_NE(dialogs_->messages[0].text.find("temps.txt"), std::string::npos)
      << dialogs_->messages[0].text;
  EXPECT_NE(dialogs_->messages[0].text.find("high"), std::string::npos)
      << dialogs_->messages[0].text;
  EXPECT_FALSE(window->custom_weather().CustomTempInUse);

  fs::remove(folder_.path() / "temps.txt");
  std::unique_ptr<Tolm> without = Started();
  EXPECT_TRUE(dialogs_->messages.empty());
}

TEST_F(TolmTest, LoadMetarFileAppliesTheClosestStation) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  std::unique_ptr<Tolm> window = Started();
  LoadSample(*window);

  EXPECT_EQ(dialogs_->dialog_folders, std::vector<fs::path>{folder_.path()});
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(dialogs_->questions[0].title, "Proceed?");
  EXPECT_TRUE(window->tracking_timer().isActive());
  EXPECT_EQ(window->tracking_timer().interval(), 30000);
  EXPECT_TRUE(Find<QLabel>(*window, "Closest")->text().startsWith("KATL - "));
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
  EXPECT_FALSE(folder_.CallsOf("upd_temps").empty());
  EXPECT_GT(StoredRows(), 20);
}

// The sample's KATL report is of 16 December 2026, 11:52 UTC.
TEST_F(TolmTest, TheClosestLineGivesTheReportTimeAndTheStatusItsAgeWhenOld) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  now_ = 1797424200;  // 16 December 2026, 12:30 UTC
  std::unique_ptr<Tolm> window = Started();
  LoadSample(*window);
  const QString caption = Find<QLabel>(*window, "Closest")->text();
  EXPECT_TRUE(caption.startsWith("KATL - ") && caption.endsWith(" 1152Z"))
      << caption.toStdString();
  EXPECT_EQ(StatusText(*window), "Weather Engine Active");

  now_ += 25 * 3600 + 30 * 60;  // 17 December, 14:00: 26 hours on
  dialogs_->answers = {true};
  Find<QPushButton>(*window, "Command7")->click();  // "Use Last Weather"
  EXPECT_EQ(StatusText(*window), "KATL's report is 26 hours old");
  EXPECT_EQ(Find<QLabel>(*window, "Closest")->text(), caption);
}

TEST_F(TolmTest, CancelInTheFileDialogChangesNothing) {
  InstallWeatherData();
  std::unique_ptr<Tolm> window = Started();
  dialogs_->chosen_file.reset();
  Find<QPushButton>(*window, "Command6")->click();
  EXPECT_TRUE(window->JobsDone());
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_FALSE(window->tracking_timer().isActive());
  EXPECT_EQ(StatusText(*window), "Ready...");
  EXPECT_FALSE(folder_.LogExists());
}

TEST_F(TolmTest, UseLastWeatherAfterARestartTracksAtOnce) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  {
    std::unique_ptr<Tolm> first = Started();
    LoadSample(*first);
  }
  fs::remove(folder_.path() / "tessmet.log");
  std::unique_ptr<Tolm> window = Started();
  dialogs_->answers = {true};
  Find<QPushButton>(*window, "Command7")->click();
  ASSERT_TRUE(WaitForJobs(*window));
  ASSERT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(dialogs_->questions[0].text,
            "Are you sure you want to use the last weather loaded?");
  EXPECT_TRUE(window->tracking_timer().isActive());
  EXPECT_TRUE(Find<QLabel>(*window, "Closest")->text().startsWith("KATL - "));
  EXPECT_FALSE(folder_.CallsOf("upd_temps").empty());
}

TEST_F(TolmTest, AFailingTrackingStepReportsAndKeepsTheTimer) {
  InstallWeatherData();
  fs::remove(folder_.LibraryPath());
  std::unique_ptr<Tolm> window = Started();
  LoadSample(*window);
  EXPECT_TRUE(window->tracking_timer().isActive());
  EXPECT_TRUE(StatusText(*window).contains("Tessmet"))
      << StatusText(*window).toStdString();
  EXPECT_EQ(window->session().CurrentStation(), "");
  EXPECT_TRUE(dialogs_->messages.empty());

  folder_.InstallLibrary();
  folder_.SetAircraft(33.6, -84.4, 1000);
  window->TrackingTick();  // the next tick tries again
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
}

TEST_F(TolmTest, AutoLabelOpensTheDownloadWindow) {
  std::unique_ptr<Tolm> window = Started();
  int opened = 0;
  window->SetDownloadWindowOpener([&] { ++opened; });
  QTest::mouseClick(window->AutoLabel(), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

TEST_F(TolmTest, WeatherWindowWithoutTheSimulatorTellsTheUser) {
  std::unique_ptr<Tolm> window = Started();
  Find<QPushButton>(*window, "Command5")->click();
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_EQ(dialogs_->messages[0].title, "Notice!");
  EXPECT_EQ(dialogs_->messages[0].text,
            "Flight Simulator is not detected! Please load Flight Simulator "
            "and try again. ");
  EXPECT_TRUE(window->strip().isHidden());
}

// A file of many reports for stations of the program folder's database, long
// enough that its load still runs while the window serves a click or two.
void WriteLongFile(const fs::path& database, const fs::path& file) {
  Database db(database, Database::Mode::kReadOnly);
  Statement ids = db.Prepare(
      "SELECT ID FROM Stations WHERE length(ID) = 4 ORDER BY ID LIMIT 3000");
  std::vector<std::string> stations;
  while (ids.Step()) stations.push_back(ids.ColumnText(0));
  std::string text;
  for (int day = 10; day < 30; ++day) {
    for (const std::string& id : stations) {
      text += id + " " + std::to_string(day) +
              "1151Z 31015KT 10SM CLR 08/M04 A3012\r\n";
    }
  }
  std::ofstream(file, std::ios::binary) << text;
}

// "Exit" pressed while a load runs asks it to stop; the way out waits for
// that (2 s at most), and the load, stopped before it committed, leaves the
// weather of the load before whole.
TEST_F(TolmTest, ExitDuringALoadEndsSoonAndKeepsThePreviousWeather) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  {
    std::unique_ptr<Tolm> first = Started();
    LoadSample(*first);
  }
  const int64_t before = StoredRows();
  ASSERT_GT(before, 20);
  WriteLongFile(folder_.path() / kDatabaseFileName,
                folder_.path() / "long.txt");
  fs::remove(folder_.path() / "tessmet.log");

  std::unique_ptr<Tolm> window = Started();
  dialogs_->chosen_file = folder_.path() / "long.txt";
  dialogs_->answers = {true};
  QPushButton* exit = Find<QPushButton>(*window, "Command4");
  // Pressed as soon as the window is free again after the question, while
  // the load has the old rows deleted and the new ones half read.
  dialogs_->on_question = [exit] {
    QTimer::singleShot(0, exit, &QPushButton::click);
  };
  Find<QPushButton>(*window, "Command6")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exit_codes_.empty(); }, 10000));
  EXPECT_EQ(exit_codes_, std::vector<int>{0});
  // The way out returned only once the load had stopped.
  EXPECT_TRUE(window->session().station_list().entries.empty())
      << "the load of long.txt ran to its end before Exit reached it";
  EXPECT_EQ(StoredRows(), before);
  EXPECT_EQ(SettingsFile(), "4\r\n1\r\n30\r\n");
  EXPECT_FALSE(folder_.LogExists()) << "a stopped load tracks nothing";
  EXPECT_TRUE(dialogs_->messages.empty());
}

// Exit while a job waits for the person's answer: the question is not
// shown, and the job ends at once as if No had been answered.
TEST_F(TolmTest, ExitBeforeAQuestionIsShownEndsWithoutIt) {
  InstallWeatherData();
  std::unique_ptr<Tolm> window = Started();
  dialogs_->answers = {true};
  Find<QPushButton>(*window, "Command7")->click();
  // The question is on its way to the window; Exit comes first.
  Find<QPushButton>(*window, "Command4")->click();
  EXPECT_EQ(exit_codes_, std::vector<int>{0});
  ASSERT_TRUE(WaitForJobs(*window, 5000));
  EXPECT_TRUE(dialogs_->questions.empty());
  EXPECT_FALSE(window->tracking_timer().isActive());
}

// The window serves its events while a tracking step waits for a slow
// simulator: the tick's step runs on the worker.
TEST_F(TolmTest, ATrackingTickWithASlowSimulatorLeavesTheWindowServing) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  std::unique_ptr<SlowTessmet> owned = GatedTessmet();
  SlowTessmet& tessmet = *owned;
  std::unique_ptr<Tolm> window = Started(std::move(owned));
  tessmet.Release();  // the load's own step goes through at once
  LoadSample(*window);
  ASSERT_EQ(window->session().CurrentStation(), "KATL");

  tessmet.Hold();
  folder_.SetAircraft(51.47, -0.45, 1000);
  window->TrackingTick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tessmet.reads() == 3; }, 10000));
  // The step waits in the position read; the window takes a click and runs
  // its timers meanwhile.
  Find<QPushButton>(*window, "Command1")->click();
  int ticks = 0;
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  clock.start(5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
  EXPECT_FALSE(window->JobsDone());
  EXPECT_TRUE(window->strip().StripVisible());
  tessmet.Release();
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_EQ(window->session().CurrentStation(), "EGLL");
  EXPECT_TRUE(Find<QLabel>(*window, "Closest")->text().startsWith("EGLL - "));
}

// A tick that comes while other work runs waits for it and then runs; one
// that falls while the ticker scrolls is dropped, and the next one after the
// scroll goes through.
TEST_F(TolmTest, ATickWaitsForALoadButIsDroppedWhileTheTickerScrolls) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  std::unique_ptr<SlowTessmet> owned = GatedTessmet();
  SlowTessmet& tessmet = *owned;
  std::unique_ptr<Tolm> window = Started(std::move(owned));
  tessmet.Release();
  dialogs_->chosen_file = folder_.path() / "sample.txt";
  dialogs_->answers = {true};
  Find<QPushButton>(*window, "Command6")->click();
  window->TrackingTick();  // the load runs
  window->TrackingTick();  // one waiting tick is enough
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
  EXPECT_EQ(tessmet.reads(), 4) << "the load's own step and one tick read";

  window->strip().ScrollTicker("A briefing");
  ASSERT_TRUE(window->strip().TickerBusy());
  folder_.SetAircraft(51.47, -0.45, 1000);
  window->TrackingTick();
  EXPECT_TRUE(window->JobsDone()) << "no step was asked for";
  QSignalSpy ended(&window->strip(), &StripWidget::ScrollEnded);
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(window->session().CurrentStation(), "KATL");

  window->TrackingTick();
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_EQ(window->session().CurrentStation(), "EGLL");
}

// A dialog open when a scroll starts: the command picked in it goes on at
// once, while the scroll runs, rather than when the scroll has ended.
TEST_F(TolmTest, ACommandPickedInADialogWhileAScrollRunsGoesOnAtOnce) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  std::unique_ptr<Tolm> window = Started();
  Find<QLineEdit>(*window, "Text1")->setText("20");  // a slow scroll
  StripWidget& strip = window->strip();  // hidden: the step scrolls nothing
  dialogs_->chosen_file = folder_.path() / "sample.txt";
  dialogs_->answers = {true};
  dialogs_->while_choosing = [&] {
    QDialog file_dialog(window.get());
    QTimer::singleShot(0, &file_dialog, [&] {
      strip.ScrollTicker("A briefing that takes many seconds to pass by");
    });
    QTimer::singleShot(50, &file_dialog, &QDialog::accept);
    file_dialog.exec();
  };
  bool scrolling_at_question = false;
  dialogs_->on_question = [&] { scrolling_at_question = strip.TickerBusy(); };
  Find<QPushButton>(*window, "Command6")->click();
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_TRUE(scrolling_at_question);
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
  EXPECT_TRUE(strip.TickerBusy()) << "the load and its step ended first";
}

// Commands stay one after the other for the person: a load asked for while
// one runs is refused with a word on the status line, and the running load
// keeps the file it was given.
TEST_F(TolmTest, ALoadAskedForWhileOneRunsIsRefused) {
  InstallWeatherData();
  folder_.SetAircraft(33.6, -84.4, 1000);
  std::unique_ptr<SlowTessmet> owned = GatedTessmet();
  SlowTessmet& tessmet = *owned;
  std::unique_ptr<Tolm> window = Started(std::move(owned));
  dialogs_->chosen_file = folder_.path() / "sample.txt";
  dialogs_->answers = {true};
  Find<QPushButton>(*window, "Command6")->click();
  // In the load's tracking step, after the question.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tessmet.reads() > 0; }, 10000));

  dialogs_->chosen_file = folder_.path() / "other.txt";
  for (const char* command : {"Command6", "Command7"}) {
    SCOPED_TRACE(command);
    Find<QPushButton>(*window, command)->click();
    EXPECT_EQ(Find<QLabel>(*window, "Status")->text(),
              "Weather is still loading; the new load was not started.");
  }
  EXPECT_EQ(dialogs_->dialog_folders.size(), 1u) << "no second file dialog";
  tessmet.Release();
  ASSERT_TRUE(WaitForJobs(*window));
  EXPECT_EQ(dialogs_->questions.size(), 1u);
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
}

}  // namespace
}  // namespace vantrel
