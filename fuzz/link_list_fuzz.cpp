// Fuzz target for the download links of metlinks.txt. The input is the file
// in a scratch folder of this process.
//
// What must hold: the list holds one entry for every line of the file (lines
// end at LF, CR or CR LF; a byte-order mark at the start is skipped), in its
// order, each the line without the spaces and tabs at its ends; a list that
// already holds entries is left alone; and every entry, expanded for any hour,
// keeps no hour placeholder and is the entry itself when it had none.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "download/link_list.h"
#include "fuzz_support.h"

namespace {

using vantrel::fuzzing::Check;
using vantrel::fuzzing::SettingsFileLines;
using vantrel::fuzzing::Unpadded;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vantrel::fuzzing::ScratchFolder folder("link_list");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vantrel::fuzzing::WriteFile(folder.path() / vantrel::kLinksFileName, text);

  std::vector<std::string> links;
  Check(vantrel::LoadLinks(links, folder.path()).ok());
  const std::vector<std::string_view> lines = SettingsFileLines(text);
  Check(links.size() == lines.size());
  for (size_t i = 0; i < links.size(); ++i) {
    Check(links[i] == Unpadded(lines[i]));
  }

  std::vector<std::string> kept{"kept"};
  Check(vantrel::LoadLinks(kept, folder.path()).ok());
  Check(kept == std::vector<std::string>{"kept"});

  // Midnight and the hour after it: the hour before midnight is 23.
  using namespace std::chrono;
  const sys_days day = sys_days(year(2026) / 12 / 16);
  for (const std::string& link : links) {
    for (const hours hour : {hours(0), hours(1), hours(23)}) {
      const std::string address =
          vantrel::ExpandLink(link, day + hour + minutes(59));
      Check(address.find("{HH}") == std::string::npos);
      Check(address.find("{HH-1}") == std::string::npos);
      if (link.find('{') == std::string::npos) Check(address == link);
    }
  }
  return 0;
}
