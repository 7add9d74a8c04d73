#include <array>

#include "commands.h"

namespace vantrel::ctl {

// Each command lives in its own file and is listed here.

namespace {
constexpr std::array kCommands{
    Command{"decode", "FILE [--seed N] [--count]",
            "print each report of a METAR file as decoded, one JSON object a "
            "line (--count: only how many)",
            RunDecode},
};
}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

}  // namespace vantrel::ctl
