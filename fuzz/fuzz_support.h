// What the fuzz targets share: a check that aborts, so that libFuzzer keeps
// the input that broke a rule, and a scratch folder of the process's own for
// the targets whose reader works on files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scratch_folder.h"

namespace vantrel::fuzzing {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

// A folder made with a unique name, so that parallel fuzzers and seed runs
// never share a file; removed when the process ends normally.
class ScratchFolder : public testing::ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name)
      : testing::ScratchFolder(std::filesystem::temp_directory_path() /
                               ("vantrel_fuzz_" + std::string(name) + "_")) {}
};

inline void WriteFile(const std::filesystem::path& path,
                      std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out.flush()));
}

// The first `count` lines of a text, each ended by one of `ends` (a CR
// followed by LF ends one line), cut here without the readers' code so that
// a target can check a reader against it; fewer when the text has fewer.
inline std::vector<std::string_view> LinesEndingAt(std::string_view text,
                                                   std::string_view ends,
                                                   size_t count) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (lines.size() < count && start < text.size()) {
    const size_t end = text.find_first_of(ends, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
      ++start;
    }
  }
  return lines;
}

// Lines as the system's own text files end them: at CR or CR LF.
inline std::vector<std::string_view> CrLines(std::string_view text,
                                             size_t count = SIZE_MAX) {
  return LinesEndingAt(text, "\r", count);
}

// Lines of texts that may also end at a lone LF (METAR files, the override
// files, the download links): at LF, CR LF or CR.
inline std::vector<std::string_view> NewlineLines(std::string_view text,
                                                  size_t count = SIZE_MAX) {
  return LinesEndingAt(text, "\r\n", count);
}

// Lines of the settings files a user may edit: a UTF-8 byte-order mark at
// the start skipped, then as NewlineLines cuts them (blanks kept).
inline std::vector<std::string_view> SettingsFileLines(
    std::string_view text, size_t count = SIZE_MAX) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return NewlineLines(text, count);
}

// `text` without the spaces and tabs at its ends.
inline std::string_view Unpadded(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace vantrel::fuzzing
