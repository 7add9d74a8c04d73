/*
 * Hands the process arguments to RunCommandLine and makes its result the exit status, beside the
 * two helpers that word error messages for the commands.
 */
#include <iostream>
#include <string_view>

#include "commands.h"

namespace vantrel::ctl {

int Fail(std::string_view message) {
  std::cerr << "vantrelctl: " << message << "\n";
  return 2;
}

std::string Shown(const std::filesystem::path& file) {
  // The error_code overload reports failure instead of throwing, so a message can still be built:
  // the name is then shown as it was given.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  return "\"" + (error ? file : absolute).string() + "\"";
}

}  // namespace vantrel::ctl

int main(int argc, char** argv) {
  return vantrel::ctl::RunCommandLine(argc, argv);
}
