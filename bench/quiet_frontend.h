// The Frontend of the benchmarks: a window that repaints instantly and whose
// user answers Yes.
#pragma once

#include <string_view>

#include "core/frontend.h"

namespace vantrel {

class QuietFrontend : public Frontend {
 public:
  void ShowStatus(std::string_view) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
};

}  // namespace vantrel
