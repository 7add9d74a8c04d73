// A Frontend for tests: records what the core showed and asked, and answers
// questions from a script.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/frontend.h"

namespace vantrel::testing {

class RecordingFrontend : public Frontend {
 public:
  struct Message {
    std::string title;
    std::string text;
    MessageIcon icon;
  };

  void ShowStatus(std::string_view text) override {
    statuses.emplace_back(text);
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    questions.push_back(std::string(title) + ": " + std::string(text));
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override {
    messages.push_back({std::string(title), std::string(text), icon});
  }
  void ProgressPoint() override { ++progress_points; }

  std::string LastStatus() const {
    return statuses.empty() ? std::string() : statuses.back();
  }

  std::deque<bool> answers;  // answers to AskYesNo, in order; then No
  std::vector<std::string> statuses;
  std::vector<std::string> questions;
  std::vector<Message> messages;
  int progress_points = 0;
};

}  // namespace vantrel::testing
