#include <iostream>
#include <string_view>
#include <vector>

#include "commands.h"

namespace vantrel::ctl {

int Fail(std::string_view message) {
  std::cerr << "vantrelctl: " << message << "\n";
  return 2;
}

std::string Shown(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  return "\"" + (error ? file : absolute).string() + "\"";
}

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: vantrelctl COMMAND [ARGS]\n\ncommands:\n";
  for (const Command& command : AllCommands()) {
    out << "  " << command.name << " " << command.usage << "\n      "
        << command.summary << "\n";
  }
  out << "\nA command's answer goes to standard output; status texts, "
         "questions\nand messages go to standard error. A relative FILE or "
         "PATH is taken\nfrom the current folder. The weather database and "
         "the other files\nare those of the program folder: vantrelctl's own "
         "folder in a build,\n$XDG_DATA_HOME/vantrel (~/.local/share/vantrel) "
         "for a user of the\ninstalled package.\n";
}

}  // namespace

}  // namespace vantrel::ctl

int main(int argc, char** argv) {
  using namespace vantrel::ctl;
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    PrintUsage(std::cout);
    return 0;
  }
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Command& command : AllCommands()) {
    if (command.name == name) {
      try {
        return command.run(args);
      } catch (const std::exception& error) {
        std::cerr << "vantrelctl " << name << ": " << error.what() << "\n";
        return 1;
      }
    }
  }
  std::cerr << "vantrelctl: unknown command \"" << name << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}
