#include <array>

#include "commands.h"

namespace vantrel::ctl {

// Each command lives in its own file and is listed here.

namespace {
constexpr std::array<Command, 1> kCommands{{
    {"apply", "ID",
     "send the stored weather of station ID to the simulator through the "
     "program folder's Tessmet",
     RunApply},
}};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace vantrel::ctl
