#include "console_frontend.h"

#include <iostream>
#include <string>

namespace vantrel::ctl {

void ConsoleFrontend::ShowStatus(std::string_view text) {
  if (text == last_status_) return;
  last_status_ = text;
  std::cout << text << "\n";
}

bool ConsoleFrontend::AskYesNo(std::string_view title, std::string_view text) {
  std::cout << title << ": " << text << " [y/N] ";
  if (assume_yes_) {
    std::cout << "y\n";
    return true;
  }
  std::cout.flush();
  std::string answer;
  if (!std::getline(std::cin, answer)) {
    std::cout << "\n";
    return false;
  }
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void ConsoleFrontend::Tell(std::string_view title, std::string_view text,
                           MessageIcon icon) {
  std::ostream& out =
      icon == MessageIcon::kCritical || icon == MessageIcon::kWarning
          ? std::cerr
          : std::cout;
  out << title << ": " << text << "\n";
}

}  // namespace vantrel::ctl
