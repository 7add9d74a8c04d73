// The subcommands of vantrelctl, the headless companion of the desktop
// program. Each command gets the words after its name and returns the exit
// status of the process.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::ctl {

using Args = std::span<const std::string_view>;

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments, as shown by "vantrelctl help"
  std::string_view summary;
  int (*run)(Args args);
};

// Every command, in the order "vantrelctl help" lists them.
std::span<const Command> AllCommands();

// Prints "vantrelctl: " and the message to standard error; returns the exit
// status for a usage or input error.
int Fail(std::string_view message);

// A file named on the command line, quoted for a message. A relative name is
// taken from the current folder, and shown with it, so that a file looked
// for in the wrong folder says where it was looked for.
std::string Shown(const std::filesystem::path& file);

// The commands, one file each.
int RunDecode(Args args);
int RunLoad(Args args);
int RunClosest(Args args);
int RunBuildStations(Args args);
int RunBrief(Args args);
int RunBuildCodes(Args args);
int RunBuildWpt(Args args);
int RunApply(Args args);
int RunUseSimulator(Args args);
int RunCoverage(Args args);
int RunDownload(Args args);

}  // namespace vantrel::ctl
