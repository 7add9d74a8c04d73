#include <array>

#include "commands.h"

namespace vantrel::ctl {

// Each command lives in its own file and is listed here.

namespace {
constexpr std::array<Command, 0> kCommands{};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace vantrel::ctl
