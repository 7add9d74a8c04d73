// Dialogs for the widget tests: every message recorded, questions and the
// file dialog answered from a script, nothing ever waits for a person.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/dialogs.h"

namespace vantrel::testing {

class ScriptedDialogs final : public Dialogs {
 public:
  struct Message {
    std::string title;
    std::string text;
  };

  void Tell(std::string_view title, std::string_view text,
            MessageIcon) override {
    messages.push_back({std::string(title), std::string(text)});
    if (on_message) on_message();
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    questions.push_back({std::string(title), std::string(text)});
    if (on_question) on_question();
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::filesystem::path> ChooseWeatherFile(
      const std::filesystem::path& folder) override {
    dialog_folders.push_back(folder);
    if (while_choosing) while_choosing();
    return chosen_file;
  }

  std::vector<Message> messages;
  std::vector<Message> questions;
  std::deque<bool> answers;                          // then No
  std::optional<std::filesystem::path> chosen_file;  // nothing: Cancel
  std::vector<std::filesystem::path> dialog_folders;
  std::function<void()> on_message;
  std::function<void()> on_question;
  // Runs while the file dialog is open: a test may open a real modal dialog
  // here, as the person's file dialog would be.
  std::function<void()> while_choosing;
};

}  // namespace vantrel::testing
