#include "weatherdb/gzip_file.h"

#include <zlib.h>

#include <memory>

namespace vantrel {

std::optional<std::string> ReadGzipFile(const std::filesystem::path& path) {
  const std::unique_ptr<gzFile_s, decltype(&gzclose)> file(
      gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const int read = gzread(file.get(), buffer, sizeof buffer);
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    // zlib passes a file without the gzip header through as it is; such a
    // file is not what its name claims.
    if (gzdirect(file.get())) return std::nullopt;
    content.append(buffer, static_cast<size_t>(read));
  }
  if (gzdirect(file.get())) return std::nullopt;
  int error = Z_OK;
  gzerror(file.get(), &error);
  if (error != Z_OK && error != Z_STREAM_END) return std::nullopt;
  return content;
}

}  // namespace vantrel
