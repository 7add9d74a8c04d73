// The Frontend of vantrelctl: status texts and messages go to the console,
// questions are answered on standard input (or all with Yes, for --yes).
#pragma once

#include <string>

#include "core/frontend.h"

namespace vantrel::ctl {

class ConsoleFrontend : public Frontend {
 public:
  explicit ConsoleFrontend(bool assume_yes = false) : assume_yes_(assume_yes) {}

  // Prints a status text when it differs from the last one printed: a load
  // repeats its progress text after every row, and the console keeps each
  // one on a line of its own.
  void ShowStatus(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;
  void ServePendingEvents() override {}

 private:
  bool assume_yes_;
  std::string last_status_;
};

}  // namespace vantrel::ctl
