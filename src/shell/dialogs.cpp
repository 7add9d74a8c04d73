#include "shell/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <string>

#include "program/outside_view.h"

namespace vantrel {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    case MessageIcon::kCritical:
      return QMessageBox::Critical;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QString ToQString(std::string_view text) {
  // Qt puts U+FFFD in place of bytes that are not valid UTF-8, which serves here as the sign of
  // Latin-1. A lone 0xB0 byte, for example, fails as UTF-8, and the whole text is then read again
  // with that byte as a degree sign.
  const QString utf8 =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void QtDialogs::Tell(std::string_view title, std::string_view text,
                     MessageIcon icon) {
  NoteShown("Message", std::string(title) + ": " + std::string(text));
  QMessageBox box(BoxIcon(icon), ToQString(title), ToQString(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

bool QtDialogs::AskYesNo(std::string_view title, std::string_view text) {
  NoteShown("Question", std::string(title) + ": " + std::string(text));
  QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  // Any result other than Yes counts as a refusal.
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtDialogs::ChooseWeatherFile(
    const std::filesystem::path& folder) {
  NoteShown("File dialog", folder.string());
  const QString chosen = QFileDialog::getOpenFileName(
      parent_, QString(), QString::fromStdString(folder.string()),
      "METAR Weather (*.txt)");
  // Qt reports Cancel as an empty name.
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

void LoggedDialogs::Tell(std::string_view title, std::string_view text,
                         MessageIcon icon) {
  log_.Add("Message", std::string(title) + ": " + std::string(text));
  shown_->Tell(title, text, icon);
}

bool LoggedDialogs::AskYesNo(std::string_view title, std::string_view text) {
  const bool yes = shown_->AskYesNo(title, text);
  log_.Add("Question", std::string(title) + ": " + std::string(text),
           yes ? "answered Yes" : "answered No");
  return yes;
}

}  // namespace vantrel
