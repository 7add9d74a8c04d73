/*
 * Keeps one status text at a time and writes it to standard error through Flush, which the timed
 * path, questions, messages and the destructor share. A newer text replaces a held one, which is
 * then never printed. Questions and messages flush first, so output keeps the order of the calls.
 */
#include "console_frontend.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace vantrel::ctl {

namespace {

constexpr std::chrono::seconds kProgressEvery(1);

}  // namespace

ConsoleFrontend::ConsoleFrontend(bool assume_yes)
    : ConsoleFrontend(assume_yes, ::isatty(STDERR_FILENO) == 1) {}

ConsoleFrontend::ConsoleFrontend(bool assume_yes, bool terminal)
    : assume_yes_(assume_yes), terminal_(terminal) {}

ConsoleFrontend::~ConsoleFrontend() { Flush(); }

void ConsoleFrontend::ShowStatus(std::string_view text) {
  // A repeat is dropped before it can set held_ again, so a text already printed is not printed
  // twice in a row.
  if (text == last_status_) return;
  last_status_ = text;
  held_ = true;
  // With texts at 0, 0.4 and 1.1 seconds after a first print at 0, the second is overwritten
  // unprinted and the third appears.
  if (terminal_ && Clock::now() - last_printed_ >= kProgressEvery) {
    Flush();
  }
}

void ConsoleFrontend::Flush() {
  if (!held_) return;
  held_ = false;
  last_printed_ = Clock::now();
  // One write a line: standard error is unbuffered.
  std::cerr << last_status_ + "\n";
}

bool ConsoleFrontend::AskYesNo(std::string_view title, std::string_view text) {
  Flush();
  std::cerr << title << ": " << text << " [y/N] ";
  if (assume_yes_) {
    std::cerr << "y\n";
    return true;
  }
  // Asks about standard input; terminal_ describes standard error, which may be redirected
  // separately.
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  std::string answer;
  if (!std::getline(std::cin, answer)) {
    std::cerr << "\n";
    why_no_ = terminal ? "no answer was given"
                       : "standard input is not a terminal and gave no "
                         "answer; --yes answers Yes without asking";
    return false;
  }
  // A piped answer is not echoed by a terminal: show what was taken.
  if (!terminal) std::cerr << answer << "\n";
  // Only the first character counts: "yes" and "Y" agree, while an empty line or " y" means No.
  const bool yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
  why_no_ = yes ? "" : "the answer was No";
  return yes;
}

void ConsoleFrontend::Tell(std::string_view title, std::string_view text,
                           MessageIcon /*icon*/) {
  Flush();
  std::cerr << title << ": " << text << "\n";
}

}  // namespace vantrel::ctl
