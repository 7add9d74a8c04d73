/*
 * Checks loading a folder's list of links and turning one link into the address for a given time.
 * The loading tests write the file into a fresh temporary folder, load it into a vector and
 * compare both the result and the entries. The expansion test needs no file and passes fixed
 * times, so its outcome does not depend on the clock.
 */
#include "download/link_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

void WriteLinks(const testing::TestFolder& folder, std::string_view text) {
  std::ofstream out(folder / kLinksFileName, std::ios::binary);
  out << text;
}

TEST(LoadLinksTest, ReadsLinesTrimmedInFileOrder) {
  const struct {
    const char* text;
    // A blank line keeps its place as an empty entry, CR LF counts as one line end, and a final
    // line end adds no entry.
    std::vector<std::string> links;
  } cases[] = {
      {"  http://a/x.txt  \r\nhttp://b/y.txt\r\n",
       {"http://a/x.txt", "http://b/y.txt"}},
      {"http://a\r\n\r\n   \r\nhttp://b", {"http://a", "", "", "http://b"}},
      {"http://a\rhttp://b\r", {"http://a", "http://b"}},
      // As Linux editors write it: LF line ends, tabs for indenting.
      {"http://a\nhttp://b\n", {"http://a", "http://b"}},
      {"http://a\nhttp://b\r\nhttp://c\rhttp://d",
       {"http://a", "http://b", "http://c", "http://d"}},
      {"http://a\n\nhttp://b\n", {"http://a", "", "http://b"}},
      {"\thttp://a\t\r\n \t http://b \t\n", {"http://a", "http://b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    testing::TestFolder folder;
    WriteLinks(folder, c.text);
    std::vector<std::string> links;
    EXPECT_TRUE(LoadLinks(links, folder.path()).ok()) << c.text;
    EXPECT_EQ(links, c.links) << c.text;
  }
}

TEST(LoadLinksTest, AMissingFileGivesAnEmptyList) {
  testing::TestFolder folder;
  std::vector<std::string> links;
  EXPECT_FALSE(LoadLinks(links, folder.path()).ok());
  EXPECT_TRUE(links.empty());
}

TEST(LoadLinksTest, AListThatHoldsAnEntryIsNotReadAgain) {
  testing::TestFolder folder;
  WriteLinks(folder, "http://new\r\n");
  std::vector<std::string> links{"http://old"};
  EXPECT_TRUE(LoadLinks(links, folder.path()).ok());
  EXPECT_EQ(links, std::vector<std::string>{"http://old"});
}

TEST(ExpandLinkTest, FillsTheUtcHourAndTheHourBefore) {
  const sys_days day = std::chrono::year{2026} / 12 / 16;
  const struct {
    // Minutes are dropped, not rounded: 14:59 gives 14. The hour before wraps at midnight, so
    // 00:05 gives 23. Placeholders in lower case or without their closing brace stay as they are.
    std::chrono::system_clock::time_point now;
    const char* link;
    const char* address;
  } cases[] = {
      {day + 14h + 59min, "http://h/{HH}Z.TXT", "http://h/14Z.TXT"},
      {day + 14h, "http://h/{HH-1}Z.TXT", "http://h/13Z.TXT"},
      {day + 0h + 5min, "http://h/{HH-1}Z.TXT", "http://h/23Z.TXT"},
      {day + 9h, "http://h/{HH}/{HH-1}/{HH}", "http://h/09/08/09"},
      {day + 9h, "http://h/cycles/12Z.TXT", "http://h/cycles/12Z.TXT"},
      {day + 9h, "http://h/{hh}{HH", "http://h/{hh}{HH"},
      {day + 9h, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandLink(c.link, c.now), c.address) << c.link;
  }
}

}  // namespace
}  // namespace vantrel
