#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/text_lines.h"
#include "ingest/load_weather_file.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// A file with this many lines ending at CR (or CR LF) already reads right and
// is never rewritten, whatever else it holds.
constexpr size_t kLinesThatNeedNoRepair = 10;
constexpr const char* kScratchFileName = "tolmtmp.txt";

bool NeedsNoRepair(std::string_view text) {
  LineReader lines(text, LineEnds::kCrOrCrLf);
  for (size_t count = 0; count < kLinesThatNeedNoRepair; ++count) {
    if (!lines.Next()) return false;
  }
  return true;
}

// Ends every line in CR LF. A short file may end its lines at LF, CR LF or CR
// (ending them at LF only would run a CR-ended file into one line). Commas and
// the blank right after each one are dropped here only: a file that needs no
// repair keeps its commas.
std::string WithCrLfLines(std::string_view text) {
  std::string fixed;
  fixed.reserve(text.size() + text.size() / 16);
  LineReader lines(text, LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    char previous = '\0';
    for (const char c : *line) {
      if (c != ',' && !(c == ' ' && previous == ',')) fixed.push_back(c);
      previous = c;
    }
    fixed += "\r\n";
  }
  return fixed;
}

bool WriteWholeFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

// The file keeps its old text until the new one is complete beside it.
void ReplaceFileText(const fs::path& file, const fs::path& scratch,
                     std::string_view text) {
  std::error_code error;
  const bool file_is_scratch =
      fs::weakly_canonical(file, error) == fs::weakly_canonical(scratch, error);
  if (!file_is_scratch && WriteWholeFile(scratch, text)) {
    fs::rename(scratch, file, error);
    if (!error) return;
  }
  fs::remove(scratch, error);
  // The scratch file cannot take the file's place (it lies on another file
  // system, say): the text goes beside the file and is renamed there.
  if (!WriteFileReplacing(file, text)) {
    throw std::runtime_error("cannot rewrite " + file.string());
  }
}

}  // namespace

void FixLineEndings(const fs::path& file, const fs::path& program_folder) {
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text || fs::is_directory(file)) {
    throw std::runtime_error("cannot read " + file.string());
  }
  if (NeedsNoRepair(*text)) return;
  ReplaceFileText(file, program_folder / kScratchFileName,
                  WithCrLfLines(*text));
}

}  // namespace vantrel
