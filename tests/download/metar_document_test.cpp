/*
 * Tests the two gates that a fetched document passes: CheckResponse judges the response head,
 * DocumentFilter the body. The helper Filter puts one DocumentFilter through its order of calls,
 * Feed for one piece after another until one is refused, then Finish, and gathers the outcome in a
 * Filtered. Two tables hold the cases, and a null pointer means the opposite in each: no kept text
 * means refused, no reason means taken.
 */
#include "download/metar_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct Filtered {
  bool taken = false;
  std::string kept;
  std::string refusal;
  std::string note;
};

// The body fed in pieces of `piece` bytes (0: whole), as the network hands it
// over.
Filtered Filter(std::string_view body, bool length_known, size_t piece = 0) {
  DocumentFilter filter;
  Filtered result;
  // Whole means a step larger than the body, so the loop feeds it once; a step of 0 would never
  // advance. An empty body skips the loop, and Finish alone decides.
  if (piece == 0) piece = body.size() + 1;
  for (size_t at = 0; at < body.size(); at += piece) {
    if (!filter.Feed(body.substr(at, piece), result.kept)) break;
  }
  // Finish is called after a refusal too, so the refusal has to outlast it. Otherwise it settles a
  // last line without a line end, which is kept only when the length was known.
  filter.Finish(length_known, result.kept);
  result.refusal = filter.refusal();
  result.taken = result.refusal.empty();
  result.note = filter.Note();
  return result;
}

TEST(DocumentFilterTest, KeepsWholeLinesAndLeavesOutWhatCannotBeTrusted) {
  const struct {
    const char* name;
    std::string body;
    bool length_known;
    const char* kept;  // nullptr: refused
    // Part of the refusal when `kept` is null, otherwise part of the note; an empty one asks for
    // no note at all.
    const char* note_part;
  } cases[] = {
      {"CR LF lines pass byte for byte", "KATL 1\r\nEGLL 2\r\n", false,
       "KATL 1\r\nEGLL 2\r\n", ""},
      {"LF and CR lines too", "KATL 1\nEGLL 2\rKJFK 3\n", false,
       "KATL 1\nEGLL 2\rKJFK 3\n", ""},
      {"a last line without a line end is whole when the length was known",
       "KATL 1\r\nEGLL 2", true, "KATL 1\r\nEGLL 2", ""},
      {"and left out without a length", "KATL 1\r\nEGLL 2 9999 0.6", false,
       "KATL 1\r\n", "no line end"},
      {"blanks after the last line end are no line", "KATL 1\r\n  \t", false,
       "KATL 1\r\n", ""},
      {"a line that is not UTF-8 is left out",
       "KATL 1\r\nEG\xffLL 2\r\nKJFK 3\r\n", false, "KATL 1\r\nKJFK 3\r\n",
       "1 line that is not valid UTF-8"},
      {"valid UTF-8 beyond ASCII is kept", "KATL RMK \xc3\xa9t\xc3\xa9\r\n",
       false, "KATL RMK \xc3\xa9t\xc3\xa9\r\n", ""},
      {"an overlong form and a surrogate are not UTF-8",
       "A \xc0\xaf\nB \xed\xa0\x80\nC \xe2\x82\xac\n", false,
       "C \xe2\x82\xac\n", "2 lines"},
      {"a sequence cut by the line end is not UTF-8", "A \xe2\x82\r\nB\r\n",
       false, "B\r\n", "1 line"},
      {"both notes", "\xfe\r\nKATL", false, "",
       "not valid UTF-8 left out; the last line"},
      {"an empty body", "", false, "", ""},
      {"a page", "<html><body>KATL 1</body></html>\n", true, nullptr, "markup"},
      {"a page after blank lines", " \r\n\t\n  <!DOCTYPE html>", true, nullptr,
       "markup"},
      {"a \"<\" later on is text", "KATL 1 <RMK>\r\n", true, "KATL 1 <RMK>\r\n",
       ""},
      {"a byte-order mark is no part of the first line",
       "\xEF\xBB\xBFKATL 1\r\nEGLL 2\r\n", true, "KATL 1\r\nEGLL 2\r\n", ""},
      {"nor does it hide a page", "\xEF\xBB\xBF<!DOCTYPE html><pre>KATL 1",
       true, nullptr, "markup"},
      {"a mark later on is text", "KATL 1\r\n\xEF\xBB\xBF\r\n", true,
       "KATL 1\r\n\xEF\xBB\xBF\r\n", ""},
      {"the start of a mark and no more is no text", "\xEF\xBBKATL 1\r\n", true,
       "", "1 line that is not valid UTF-8"},
      {"a NUL byte anywhere", std::string("KATL 1\r\nEG\0LL\r\n", 15), true,
       nullptr, "NUL"},
  };
  for (const auto& c : cases) {
    // Pieces of 1 split every CR LF, UTF-8 sequence and byte-order mark between Feed calls, and
    // pieces of 2 cut a leading three-byte mark after its second byte. A case expects the same
    // result at all these sizes, so the filter must carry unfinished bytes over.
    for (const size_t piece : {0, 1, 2, 3, 7}) {
      const Filtered result = Filter(c.body, c.length_known, piece);
      const std::string label =
          std::string(c.name) + ", pieces of " + std::to_string(piece);
      if (c.kept == nullptr) {
        EXPECT_FALSE(result.taken) << label;
        EXPECT_NE(result.refusal.find(c.note_part), std::string::npos)
            << label << ": " << result.refusal;
        continue;
      }
      EXPECT_TRUE(result.taken) << label << ": " << result.refusal;
      EXPECT_EQ(result.kept, c.kept) << label;
      EXPECT_NE(result.note.find(c.note_part), std::string::npos)
          << label << ": " << result.note;
      // The search above succeeds for an empty part whatever the note says, so a case that expects
      // no note needs this exact comparison.
      if (c.note_part[0] == '\0') {
        EXPECT_EQ(result.note, "") << label;
      }
    }
  }
}

// A CR LF split between two pieces: when the line before it is left out, its
// LF must not stay behind as an empty line that would run into the next one.
TEST(DocumentFilterTest, ALeftOutLineTakesItsWholeCrLfAcrossPieces) {
  DocumentFilter filter;
  std::string kept;
  // The \xff spoils the second line, yet Feed returns true: leaving out a line is no refusal. Were
  // the LF that opens the next piece kept, the result would be "KATL 1\r\n\nKJFK 3\r\n".
  ASSERT_TRUE(filter.Feed("KATL 1\r\nEG\xffLL\r", kept));
  ASSERT_TRUE(filter.Feed("\nKJFK 3\r\n", kept));
  filter.Finish(false, kept);
  EXPECT_EQ(kept, "KATL 1\r\nKJFK 3\r\n");
}

// A 404 with text/html must be reported by its status, and a second content type that contradicts
// the first as a conflict, not as a web page. Repeated lengths count as one when they are equal,
// whether they come as two entries or as "40, 40" in one. Codings are judged item by item:
// "identity, br" fails on br.
TEST(CheckResponseTest, OnlyAPlainDocumentWithStatus200IsTaken) {
  const struct {
    ResponseHead head;
    const char* reason_part;  // nullptr: taken
  } cases[] = {
      {{200, "text/plain", "", "", {}, {}}, nullptr},
      {{200, "", "", "", {}, {}}, nullptr},
      {{200, "text/plain; charset=us-ascii", "identity", "chunked", {}, {}},
       nullptr},
      {{200, "application/octet-stream", "", "", {}, {}}, nullptr},
      {{200, "text/html", "", "", {}, {}}, "web page"},
      {{200, " Text/HTML ; charset=utf-8", "", "", {}, {}}, "web page"},
      {{200, "application/json", "", "", {}, {}}, "application/json"},
      {{200, "application/xhtml+xml", "", "", {}, {}}, "application/xhtml+xml"},
      {{200, "application/gzip", "", "", {}, {}}, "application/gzip"},
      {{200, "text/plain", "gzip", "", {}, {}}, "\"gzip\""},
      {{200, "text/plain", "deflate", "", {}, {}}, "\"deflate\""},
      {{200, "text/plain", "identity, br", "", {}, {}}, "\"br\""},
      {{200, "text/plain", "", "gzip, chunked", {}, {}}, "\"gzip\""},
      {{206, "text/plain", "", "", {}, {}}, "HTTP 206 (a part"},
      {{204, "text/plain", "", "", {}, {}}, "HTTP 204"},
      {{203, "text/plain", "", "", {}, {}}, "HTTP 203"},
      {{404, "text/html", "", "", {}, {}}, "HTTP 404"},
      // The framing: lengths and types that agree are taken.
      {{200, "text/plain", "", "", {"text/plain; charset=utf-8"}, {"40", "40"}},
       nullptr},
      {{200, "text/plain", "", "", {}, {"40, 40"}}, nullptr},
      {{200, "text/plain", "", "", {}, {"1914", "849"}},
       "two different lengths"},
      {{200, "text/plain", "", "", {}, {"40, 41"}}, "two different lengths"},
      {{200, "text/plain", "", "", {}, {"-1"}}, "not a number"},
      {{200, "text/plain", "", "", {}, {"12abc"}}, "not a number"},
      {{200, "text/html", "", "", {"text/plain"}, {}},
       "two different content types (text/html and text/plain)"},
      {{200, "text/plain", "", "", {"text/html"}, {}},
       "two different content types"},
  };
  for (const auto& c : cases) {
    const Result<void> taken = CheckResponse(c.head);
    const std::string label = std::to_string(c.head.status) + " " +
                              c.head.content_type + " " +
                              c.head.content_encoding;
    if (c.reason_part == nullptr) {
      // The message is evaluated only when the check fails, so here error() is read only from a
      // refused head.
      EXPECT_TRUE(taken.ok()) << label << ": " << taken.error();
    } else {
      ASSERT_FALSE(taken.ok()) << label;
      EXPECT_NE(taken.error().find(c.reason_part), std::string::npos)
          << label << ": " << taken.error();
    }
  }
}

}  // namespace
}  // namespace vantrel
