/*
 * Reads the lines of a text file into a list of links, and fills in the hour placeholders of one
 * link for a given moment. Loaded links keep their placeholders; ExpandLink works on a copy, so a
 * stored link can be expanded again at a later hour.
 */
#include "download/link_list.h"

#include <optional>

#include "core/text_lines.h"

namespace vantrel {

namespace {

// An hour of the day, 0 to 23, in two digits.
std::string TwoDigits(int hour) {
  return {static_cast<char>('0' + hour / 10),
          static_cast<char>('0' + hour % 10)};
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is never scanned again.
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

Result<void> LoadLinks(std::vector<std::string>& links,
                       const std::filesystem::path& program_folder) {
  if (!links.empty()) return {};
  const Result<std::string> text =
      ReadWholeFile(program_folder / kLinksFileName);
  if (!text.ok()) return Error(text.error());
  // No link holds a line end or a blank at its ends.
  SettingsLineReader lines(text.value());
  while (const std::optional<std::string_view> line = lines.Next()) {
    links.emplace_back(*line);
  }
  return {};
}

std::string ExpandLink(std::string_view link,
                       std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since_midnight = now - floor<days>(now);
  const int hour = static_cast<int>(floor<hours>(since_midnight).count());
  std::string address(link);
  ReplaceAll(address, "{HH}", TwoDigits(hour));
  // Adding 23 avoids a negative hour: at 0 it gives 23, at 14 it gives 13.
  ReplaceAll(address, "{HH-1}", TwoDigits((hour + 23) % 24));
  return address;
}

}  // namespace vantrel
