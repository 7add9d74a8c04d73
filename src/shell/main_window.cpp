#include "shell/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <span>
#include <system_error>

#include "core/simulator_settings.h"
#include "download/part_file.h"
#include "program/custom_weather_files.h"
#include "program/outside_view.h"
#include "shell/fitted_text.h"
#include "shell/window_look.h"
#include "shell/wx_notice.h"

namespace vantrel {

namespace {

constexpr const char* kLoadingData = "Loading Data...";
constexpr const char* kReady = "Ready...";
constexpr int kRateMaxLength = 2;
// The longest the way out waits for the running job to stop.
constexpr std::chrono::milliseconds kLongestStop(2000);

const QColor kWindowGrey(192, 192, 192);
const QColor kAutoGreen(0, 128, 0);

// A status line: black, cyan text, a single border.
QLabel* MakeStatusLine(QWidget* parent, const char* name, const QString& text,
                       const QRect& rect) {
  auto* label = new FittedLabel(text, parent);
  label->setObjectName(name);
  label->setFont(StatusFont());
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setLineWidth(1);
  label->setGeometry(rect);
  Paint(*label, Qt::black, kCyan);
  return label;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

// What start-up could not use goes to standard error as well, where a user
// who starts the program from a terminal, or a log, keeps it.
void LogProblem(std::string_view text) {
  std::cerr << "Vantrel: " << text << "\n";
}

// A message box of `text` (the design's words; none for a message that is
// only details) with the details below it, and the same on standard error.
void TellAndLog(Dialogs& dialogs, std::string_view text,
                const std::vector<std::string>& details, MessageIcon icon) {
  std::string message(text);
  if (!message.empty()) LogProblem(message);
  for (const std::string& detail : details) LogProblem(detail);
  if (!message.empty() && !details.empty()) message += "\n\n";
  message += Joined(details);
  dialogs.Tell(kProgramTitle, message, icon);
}

// A text of start-up, on the line at once, with its detail.
void ShowAtOnce(WidgetFrontend& frontend, const char* text,
                std::string_view detail = {}) {
  frontend.ShowStatus(text, detail);
  frontend.ShowPendingNow();
}

void EndProcessNow(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

std::unique_ptr<Dialogs> DialogsOrDefault(std::unique_ptr<Dialogs> given,
                                          QWidget* parent) {
  if (given) return given;
  return std::make_unique<QtDialogs>(parent);
}

}  // namespace

// The window's side of the session's port. The session's threads reach the
// status line and the dialogs through the WidgetFrontend and read the
// strip's visibility as it is; everything else comes on the window thread.
// A scroll asked for when the strip is shown nowhere any more (the simulator
// closed meanwhile) is not started: nobody would see it, and it would hold
// back the tracking ticks.
class Tolm::Port final : public SessionPort {
 public:
  explicit Port(Tolm& window) : window_(window) {}

  void ShowStatus(std::string_view text) override {
    window_.frontend_.ShowStatus(text);
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    return window_.frontend_.AskYesNo(title, text);
  }
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override {
    window_.frontend_.Tell(title, text, icon);
  }
  void Flush() override { window_.frontend_.Flush(); }
  bool StripVisible() const override { return window_.strip_->StripVisible(); }
  void Deliver(std::function<void()> call) override {
    QMetaObject::invokeMethod(&window_, std::move(call), Qt::QueuedConnection);
  }

  // Each change of station goes into the log with its time.
  void ShowClosest(std::string_view caption) override {
    SetFittedText(*window_.closest_, ToQString(caption));
    NoteShown("Closest", caption);
    const std::string_view id = caption.substr(0, 4);
    if (id != logged_station_) {
      logged_station_ = id;
      window_.log_.Add("Closest", caption.empty() ? "no station" : caption);
    }
  }
  void ScrollTicker(std::string_view text) override {
    if (window_.strip_->StripVisible()) window_.strip_->ScrollTicker(text);
  }
  void StartTracking() override {
    if (!window_.tracking_timer_.isActive()) window_.tracking_timer_.start();
  }
  // The command's end also ends a refusal of the commands it held back.
  void WeatherEnded(const WeatherEnd& end) override {
    if (end.tip) window_.frontend_.ExplainLine(*end.tip);
    window_.frontend_.WeatherJobEnded();
    if (end.download && window_.download_ended_) window_.download_ended_(end);
  }
  // The work's last text is on the label when its command is over.
  void WorkEnded() override { window_.frontend_.ShowPendingNow(); }

 private:
  Tolm& window_;
  std::string logged_station_;
};

Tolm::Tolm(Options options)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      folder_(std::move(options.folder)),
      log_(folder_ / kMessageLogFileName),
      dialogs_(std::make_unique<LoggedDialogs>(
          DialogsOrDefault(std::move(options.dialogs), this), log_)),
      tessmet_(std::move(options.tessmet)),
      end_process_(options.end_process ? std::move(options.end_process)
                                       : EndProcessNow),
      refusal_showing_(options.refusal_showing),
      status_(MakeStatusLine(this, "Status", "Status",
                             TwipsRect(30, 45, 4065, 330))),
      frontend_(*status_, *dialogs_, log_) {
  if (!tessmet_) {
    tessmet_ = std::make_unique<TessmetLibrary>(folder_ / kTessmetFileName);
  }
  BuildControls();
  port_ = std::make_unique<Port>(*this);
  session_ = std::make_unique<WeatherSession>(SessionSetup{
      folder_, *tessmet_, host_, custom_, *port_, nullptr, options.clock});
  StripEnvironment strip_env{
      TickerSettings{[this] { return rate_box_->text().toStdString(); },
                     [this] { return CurrentSettings().optimize; }},
      [this](std::string entry) { session_->Send(std::move(entry)); }};
  strip_env.window_class = SimulatorWindowClass(folder_);
  strip_env.show_status = [this](std::string_view text) {
    frontend_.ShowStatus(text);
  };
  strip_->Connect(std::move(strip_env));
}

// The work still running is asked to stop; the session, the last member,
// waits for it before the state it uses goes.
Tolm::~Tolm() { frontend_.Close(); }

// A push button of the design: the member that keeps it, its objectName,
// caption and place in twips, and what a click does.
struct Tolm::ButtonDesign {
  QPushButton* Tolm::*member;
  const char* name;
  const char* caption;
  int left, top, width, height;
  void (*click)(Tolm& window);
};

void Tolm::MakeButtons(std::span<const ButtonDesign> designs) {
  for (const ButtonDesign& design : designs) {
    auto* button = new QPushButton(design.caption, this);
    button->setObjectName(design.name);
    button->setGeometry(
        TwipsRect(design.left, design.top, design.width, design.height));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, click = design.click] { click(*this); });
    this->*design.member = button;
  }
}

// The controls in the design's order, which is their tab and stacking order.
void Tolm::BuildControls() {
  // The buttons left of the scroll settings, Exit, and the three below the
  // visible area (like the strip): the strip shown in the window, the
  // briefing for KATL scrolled, the code table built anew.
  static constexpr ButtonDesign kLeftButtons[] = {
      {&Tolm::load_file_button_, "Command6", "Load Metar File", 75, 840, 1620,
       330, [](Tolm& window) { window.LoadMetarFile(); }},
      {&Tolm::use_last_weather_button_, "Command7", "Use Last Weather", 75,
       1170, 1620, 330, [](Tolm& window) { window.UseLastWeather(); }},
      {&Tolm::weather_window_button_, "Command5", "Weather Window", 75, 1500,
       1620, 345, [](Tolm& window) { window.strip_->ParentWindow(); }},
  };
  static constexpr ButtonDesign kExitButton[] = {
      {&Tolm::exit_button_, "Command4", "Exit", 3345, 1500, 735, 375,
       [](Tolm& window) { window.Shutdown(); }},
  };
  static constexpr ButtonDesign kHiddenButtons[] = {
      {&Tolm::show_strip_button_, "Command1", "Command1", 1035, 2445, 1215, 495,
       [](Tolm& window) { window.strip_->ShowInMainWindow(); }},
      {&Tolm::brief_katl_button_, "Command2", "Command2", 225, 3915, 1215, 330,
       [](Tolm& window) { window.session_->Brief("KATL"); }},
      {&Tolm::build_codes_button_, "Command3", "Command3", 2805, 3915, 1215,
       345, [](Tolm& window) { window.session_->BuildCodes(); }},
  };

  SetWindowLook();
  // A click shows the message log.
  status_->installEventFilter(this);
  status_->setCursor(Qt::PointingHandCursor);
  closest_ =
      MakeStatusLine(this, "Closest", QString(), TwipsRect(30, 405, 4065, 330));
  MakeButtons(kLeftButtons);
  BuildScrollSettings();
  BuildAutoLabel();
  MakeButtons(kExitButton);
  // The face standing in for the design's may be wider.
  FitCaptions(*this, {load_file_button_, use_last_weather_button_,
                      weather_window_button_, optimize_box_, rate_label_,
                      exit_button_});
  MakeButtons(kHiddenButtons);
  strip_ = new StripWidget(this, *dialogs_);
  SetUpTimers();
}

void Tolm::SetWindowLook() {
  setObjectName("Tolm");
  setWindowTitle(kProgramTitle);
  setFixedSize(Pixels(4155), Pixels(1950));
  // The buttons and the scroll settings keep the small dialog face the
  // window was designed with; the status lines ask for Arial themselves.
  QFont dialog_font("MS Sans Serif");
  dialog_font.setPointSizeF(8.25);
  setFont(dialog_font);
  Paint(*this, kWindowGrey, Qt::black);
}

void Tolm::BuildScrollSettings() {
  scroll_group_ = new QGroupBox("Scroll", this);
  scroll_group_->setObjectName("Frame1");
  scroll_group_->setGeometry(TwipsRect(1815, 750, 1440, 1110));
  optimize_box_ = new QCheckBox("Optimize", scroll_group_);
  optimize_box_->setObjectName("Check1");
  optimize_box_->setGeometry(TwipsRect(105, 330, 1020, 195));
  optimize_box_->setCheckState(Qt::Checked);
  rate_box_ = new QLineEdit(kDefaultScrollRate, scroll_group_);
  rate_box_->setObjectName("Text1");
  rate_box_->setGeometry(TwipsRect(90, 675, 375, 270));
  rate_box_->installEventFilter(this);
  rate_label_ = new QLabel("Rate (1-20)", scroll_group_);
  rate_label_->setObjectName("Label1");
  rate_label_->setGeometry(TwipsRect(510, 690, 885, 240));
}

// Green and framed; a click opens the download window.
void Tolm::BuildAutoLabel() {
  auto_label_ = new QLabel("Auto", this);
  auto_label_->setObjectName("Label2");
  auto_label_->setGeometry(TwipsRect(3345, 840, 735, 315));
  auto_label_->setFont(StatusFont());
  auto_label_->setAlignment(Qt::AlignCenter);
  auto_label_->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto_label_->setLineWidth(1);
  Paint(*auto_label_, kAutoGreen, Qt::black);
  auto_label_->installEventFilter(this);
}

void Tolm::SetUpTimers() {
  tracking_timer_.setObjectName("Timer1");
  tracking_timer_.setInterval(TrackingInterval(kTrackingInterval));
  minute_timer_.setObjectName("Timer2");
  minute_timer_.setInterval(kMinuteInterval);
  connect(&tracking_timer_, &QTimer::timeout, this, [this] { TrackingTick(); });
  connect(&minute_timer_, &QTimer::timeout, this, [this] {
    if (minute_tick_) minute_tick_();
  });
}

bool Tolm::Start() {
  strip_->hide();
  minute_timer_.start();
  const std::vector<std::string> settings_problems = ReadSettingsFile();
  ShowAtOnce(frontend_, kLoadingData);
  CentreOnScreen(*this);
  show();
  // A line that cannot be used keeps its default; start-up goes on.
  if (!settings_problems.empty()) {
    TellAndLog(*dialogs_, kStartupFailedText, settings_problems,
               MessageIcon::kInformation);
  }

  std::error_code ignored;
  std::filesystem::current_path(folder_, ignored);
  Result<HostSettingsRead> host =
      ReadHostSettings(folder_ / kHostSettingsFileName);
  if (!host.ok()) {
    hide();
    TellAndLog(*dialogs_, kDataInvalidText, {host.error()},
               MessageIcon::kInformation);
    ended_ = true;
    end_process_(EXIT_FAILURE);
    return false;
  }
  host_ = host.value().settings;
  StartRemainingSteps(std::move(host.value().problems));
  return true;
}

std::vector<std::string> Tolm::ReadSettingsFile() {
  ProgramSettings settings = CurrentSettings();
  std::vector<std::string> problems =
      ReadProgramSettings(folder_ / kProgramSettingsFileName, settings);
  ApplySettings(settings);
  static_cast<void>(saved_rate_.Read(settings.scroll_rate));
  return problems;
}

void Tolm::ApplySettings(const ProgramSettings& settings) {
  rate_box_->setText(QString::fromStdString(settings.scroll_rate));
  optimize_box_->setCheckState(settings.optimize == 0 ? Qt::Unchecked
                                                      : Qt::Checked);
  check_interval_ = settings.CheckInterval;
}

ProgramSettings Tolm::CurrentSettings() const {
  ProgramSettings settings;
  settings.scroll_rate = rate_box_->text().toStdString();
  settings.optimize = optimize_box_->isChecked() ? 1 : 0;
  settings.CheckInterval = check_interval_;
  return settings;
}

// Each of these steps may fail on its own; start-up goes on with the next.
// What the user did not write (a key of the host product's file, the code
// table) is told without holding start-up up: in the status line's tool tip
// and on standard error.
void Tolm::StartRemainingSteps(std::vector<std::string> notes) {
  if (std::string codes = session_->ReadCodeTable(); !codes.empty()) {
    notes.push_back(std::move(codes));
  }
  strip_->SetKeypadCaptions();
  strip_->LayOut();
  // What a download cut off by a crash or a kill left beside tolm.txt; the
  // part file of a download another program runs now is its own and stays.
  RemoveLeftPartFiles(folder_);
  CustomWeatherFiles overrides;
  try {
    overrides = ReadCustomWeather(folder_, custom_);
    if (overrides.show_notice) ShowWXNotice(custom_);
  } catch (const std::exception& error) {
    overrides.problems.push_back(error.what());
  }
  for (const std::string& note : notes) LogProblem(note);
  ShowAtOnce(frontend_, kReady, Joined(notes));
  // An override file the user wrote and that is not used is told, once the
  // window is ready, rather than passed over in silence.
  if (!overrides.problems.empty()) {
    TellAndLog(*dialogs_, {}, overrides.problems, MessageIcon::kWarning);
  }
}

void Tolm::Shutdown() {
  if (ended_) return;
  ended_ = true;
  frontend_.Close();
  if (!session_->Stop(kLongestStop)) {
    std::cerr << "Vantrel: the running work did not stop within "
              << kLongestStop.count() << " ms; ending without it\n";
  }
  ProgramSettings settings = CurrentSettings();
  // A rate the box refused is not saved, however often Exit is pressed: the
  // last rate it took is.
  settings.scroll_rate = std::to_string(saved_rate_.Read(settings.scroll_rate));
  if (settings.CheckInterval == 0) {
    settings.CheckInterval = kDefaultCheckInterval;
  }
  check_interval_ = settings.CheckInterval;
  if (const Result<void> saved =
          WriteProgramSettings(folder_ / kProgramSettingsFileName, settings);
      !saved.ok()) {
    dialogs_->Tell(kProgramTitle, saved.error(), MessageIcon::kWarning);
  }
  end_process_(EXIT_SUCCESS);
}

void Tolm::closeEvent(QCloseEvent* event) {
  Shutdown();
  event->accept();
}

void Tolm::TrackingTick() { session_->TrackingTick(strip_->TickerBusy()); }

bool Tolm::RefusedWhileLoading() {
  if (!session_->WeatherCommandRunning()) return false;
  frontend_.ShowRefusal(
      session_->DownloadRunning() ? kDownloadBusyText : kLoadBusyText, {},
      refusal_showing_);
  return true;
}

void Tolm::LoadMetarFile() {
  if (RefusedWhileLoading()) return;
  const std::optional<std::filesystem::path> file =
      dialogs_->ChooseWeatherFile(folder_);
  if (!file) return;
  // A scheduled download may have started while the dialog was open.
  if (RefusedWhileLoading()) return;
  // Before the command's first text, which may come at once.
  frontend_.WeatherJobAsked();
  static_cast<void>(session_->LoadWeather(LoadCommand::ChosenFile(*file)));
}

void Tolm::UseLastWeather() {
  if (RefusedWhileLoading()) return;
  frontend_.WeatherJobAsked();
  static_cast<void>(session_->LoadWeather(LoadCommand::LastWeather()));
}

void Tolm::ShowMessageLog() {
  if (log_window_ == nullptr) log_window_ = new MessageLogWindow(this, log_);
  log_window_->Refresh();
  log_window_->show();
  log_window_->raise();
}

bool Tolm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rate_box_) {
    if (event->type() == QEvent::KeyPress) {
      return FilterRateKey(*static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        CheckRate();
      }
    }
  } else if (watched == auto_label_ &&
             event->type() == QEvent::MouseButtonRelease) {
    if (open_download_window_) open_download_window_();
    return true;
  } else if (watched == status_ &&
             event->type() == QEvent::MouseButtonRelease) {
    ShowMessageLog();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// True when the key is to be discarded: anything that types a character
// other than a digit (Backspace too), and a digit that would make the rate
// longer than two characters. Keys that type nothing (arrows, Delete, Tab)
// pass.
bool Tolm::FilterRateKey(QKeyEvent& key) const {
  if (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Tab ||
      key.key() == Qt::Key_Backtab) {
    return false;
  }
  const QString typed = key.text();
  if (typed.isEmpty()) return false;
  for (const QChar c : typed) {
    if (c < '0' || c > '9') return true;
  }
  const qsizetype kept =
      rate_box_->text().size() - rate_box_->selectedText().size();
  return kept + typed.size() > kRateMaxLength;
}

void Tolm::CheckRate() {
  if (checking_rate_ || ended_) return;
  const std::string text = rate_box_->text().toStdString();
  const Result<void> rate = CheckScrollRate(text);
  if (rate.ok()) {
    static_cast<void>(saved_rate_.Read(text));
    return;
  }
  checking_rate_ = true;
  dialogs_->Tell(kProgramTitle, rate.error(), MessageIcon::kInformation);
  rate_box_->setFocus(Qt::OtherFocusReason);
  checking_rate_ = false;
}

}  // namespace vantrel
