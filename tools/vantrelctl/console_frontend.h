// The Frontend of vantrelctl: status texts and messages go to the console,
// questions are answered on standard input (or all with Yes, for --yes).
#pragma once

#include "core/frontend.h"

namespace vantrel::ctl {

class ConsoleFrontend : public Frontend {
 public:
  explicit ConsoleFrontend(bool assume_yes = false) : assume_yes_(assume_yes) {}

  void ShowStatus(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;
  void ServePendingEvents() override {}

 private:
  bool assume_yes_;
};

}  // namespace vantrel::ctl
