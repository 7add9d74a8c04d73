// A plain main for fuzz targets built without libFuzzer: it runs the target
// once on every file named on the command line, and on every file inside the
// folders named there, so that saved inputs (seeds, past crashes) can be
// replayed under any compiler and sanitizer.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::filesystem::path& path) {
  const vantrel::Result<std::string> read = vantrel::ReadWholeFile(path);
  if (!read.ok()) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  const std::string& input = read.value();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()),
                         input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry :
           std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
  }
  bool all_read = true;
  for (const std::filesystem::path& file : files) all_read &= Replay(file);
  std::cout << "replayed " << files.size() << " inputs\n";
  return all_read ? 0 : 1;
}
