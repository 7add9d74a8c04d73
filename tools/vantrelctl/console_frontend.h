// The Frontend of vantrelctl: a command's answer is its own to print on
// standard output; what the desktop program would show on its status line or
// in a message box goes to standard error, so that the answer can be piped or
// captured alone while the progress stays visible. Questions are asked on
// standard error and answered on standard input (or all with Yes, for
// --yes).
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
  // Without --yes, reads one line of standard input: a terminal's user or a
  // script that pipes the answer in. Nothing to read (a closed or empty
  // input) counts as No.
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;

  // Why the last question was answered No, for the command to tell: the
  // person said so, or nobody could.
  const std::string& why_no() const { return why_no_; }

 private:
  bool assume_yes_;
  std::string last_status_;
  std::string why_no_;
};

}  // namespace vantrel::ctl
