#include "weatherdb/gzip_file.h"

#include <zlib.h>

#include <memory>

namespace vantrel {

Result<std::string> ReadGzipFile(const std::filesystem::path& path) {
  // zlib tells none of these apart reliably, so they share one reason.
  const Error unreadable("missing, cut off or not gzip data");
  const std::unique_ptr<gzFile_s, decltype(&gzclose)> file(
      gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) return unreadable;
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const int read = gzread(file.get(), buffer, sizeof buffer);
    if (read < 0) return unreadable;
    if (read == 0) break;
    // zlib passes a file without the gzip header through as it is; such a
    // file is not what its name claims.
    if (gzdirect(file.get())) return unreadable;
    content.append(buffer, static_cast<size_t>(read));
  }
  if (gzdirect(file.get())) return unreadable;
  int error = Z_OK;
  gzerror(file.get(), &error);
  if (error != Z_OK && error != Z_STREAM_END) return unreadable;
  return content;
}

}  // namespace vantrel
