#include "core/program_folder.h"

#include <system_error>

namespace vantrel {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace vantrel
