// The modal dialogs of the desktop program (message boxes and the file
// dialog), behind one interface so that the widget tests answer them from a
// script instead of blocking on a window nobody will close.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/frontend.h"
#include "core/message_log.h"

class QWidget;

namespace vantrel {

inline constexpr const char* kProgramTitle = "Vantrel";

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with a single OK button.
  virtual void Tell(std::string_view title, std::string_view text,
                    MessageIcon icon) = 0;

  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view title, std::string_view text) = 0;

  // The file-open dialog in `folder` with the METAR filter; nothing on
  // Cancel.
  virtual std::optional<std::filesystem::path> ChooseWeatherFile(
      const std::filesystem::path& folder) = 0;
};

// The real dialogs, over QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  std::optional<std::filesystem::path> ChooseWeatherFile(
      const std::filesystem::path& folder) override;

 private:
  QWidget* parent_;
};

// Any dialogs, each message box and question put in the message log as it
// is shown, with the answer given.
class LoggedDialogs final : public Dialogs {
 public:
  LoggedDialogs(std::unique_ptr<Dialogs> shown, MessageLog& log)
      : shown_(std::move(shown)), log_(log) {}

  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  std::optional<std::filesystem::path> ChooseWeatherFile(
      const std::filesystem::path& folder) override {
    return shown_->ChooseWeatherFile(folder);
  }

 private:
  std::unique_ptr<Dialogs> shown_;
  MessageLog& log_;
};

// Text of the core (UTF-8, or Latin-1 bytes from a METAR file) for a widget.
QString ToQString(std::string_view text);

}  // namespace vantrel
