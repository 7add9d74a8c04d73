/*
 * Decides whether an HTTP answer is an acceptable text document, first from its head and then from
 * its body. CheckResponse judges the status, lengths, codings and type before any body is taken.
 * DocumentFilter then gets the body in pieces cut at arbitrary places: Feed is called per piece,
 * Finish once after the last, and Note tells what was left out. Because a piece may end inside a
 * byte-order mark, a line or a CR LF, the filter carries that state from one call to the next.
 * Once a refusal is set, later calls add nothing to the output.
 */
#include "download/metar_document.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <functional>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// The media type of a Content-Type value, without its parameters.
std::string MediaType(std::string_view content_type) {
  // Without a semicolon, find gives npos and the whole value is taken. "Text/HTML; charset=utf-8"
  // becomes "text/html".
  return Lowercase(Trim(content_type.substr(0, content_type.find(';'))));
}

Result<void> CheckStatus(long status) {
  if (status == 200) return {};
  std::string reason = "the server answered HTTP " + std::to_string(status);
  if (status == 204) reason += " (no document)";
  if (status == 206) reason += " (a part of the document only)";
  return Error(std::move(reason));
}

// A content or transfer coding other than none at all; "chunked" is a
// transfer coding the HTTP client undoes and checks itself.
std::optional<std::string> UncheckedCoding(std::string_view codings) {
  std::string_view rest = codings;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string coding = Lowercase(Trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view()
                                           : rest.substr(comma + 1);
    if (!coding.empty() && coding != "identity" && coding != "chunked") {
      return coding;
    }
  }
  return std::nullopt;
}

// A missing type passes, and so does one such as text/plain; what the body really holds is left to
// DocumentFilter.
Result<void> CheckContentType(std::string_view content_type) {
  const std::string type = MediaType(content_type);
  if (type == "text/html") {
    return Error("the server sent a web page (text/html), not a METAR file");
  }
  if (type.rfind("application/", 0) == 0 &&
      type != "application/octet-stream") {
    return Error("the server sent " + type + ", not a METAR file");
  }
  return {};
}

// The length of the UTF-8 sequence that starts with `lead`, or 0 when no
// valid one does.
int SequenceLength(unsigned char lead) {
  // The gaps are deliberate: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start
  // overlong forms, and 0xF5 upward would lie above U+10FFFF.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where the first CR or LF of `bytes` is, or npos. Two passes of memchr over
// the line cost far less than find_first_of, which looks up every byte in
// the set of two.
size_t FindLineEnd(std::string_view bytes) {
  const char* begin = bytes.data();
  const void* lf = std::memchr(begin, '\n', bytes.size());
  const size_t until =
      lf == nullptr ? bytes.size()
                    : static_cast<size_t>(static_cast<const char*>(lf) - begin);
  // Looking for CR only before the LF yields the earlier of the two: for "METAR\r\n" the LF is at
  // 6, the CR at 5, and 5 is returned.
  const void* cr = std::memchr(begin, '\r', until);
  if (cr != nullptr)
    return static_cast<size_t>(static_cast<const char*>(cr) - begin);
  return lf == nullptr ? std::string_view::npos : until;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lengths of each Content-Length value, split at its commas; nothing
// when one is not a whole number.
std::optional<std::vector<int64_t>> Lengths(const ResponseHead& head) {
  std::vector<int64_t> lengths;
  for (const std::string& value : head.content_lengths) {
    std::string_view rest = value;
    while (true) {
      const size_t comma = rest.find(',');
      const std::string_view item = Trim(rest.substr(0, comma));
      int64_t length = 0;
      const auto [end, error] =
          std::from_chars(item.data(), item.data() + item.size(), length);
      // An empty item, trailing characters, a negative number or one too large for int64_t all
      // make the whole list invalid. "12, 12" gives two entries, while "12," fails on the empty
      // item after the comma.
      if (item.empty() || error != std::errc() ||
          end != item.data() + item.size() || length < 0) {
        return std::nullopt;
      }
      lengths.push_back(length);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return lengths;
}

Result<void> CheckFraming(const ResponseHead& head) {
  const std::optional<std::vector<int64_t>> lengths = Lengths(head);
  if (!lengths) {
    return Error("the server sent a document length that is not a number");
  }
  // Equal repeats are tolerated. Comparing neighbours is enough, since a list without differing
  // neighbours holds one value throughout: 100, 100 passes, 100, 100, 90 does not. An empty list
  // passes too.
  if (std::adjacent_find(lengths->begin(), lengths->end(),
                         std::not_equal_to<>()) != lengths->end()) {
    return Error(
        "the server sent two different lengths for the document, so it "
        "cannot be told whether all of it arrived");
  }
  for (const std::string& other : head.more_content_types) {
    // Parameters are ignored here, so "text/plain" and "text/plain; charset=utf-8" agree.
    if (MediaType(other) != MediaType(head.content_type)) {
      return Error("the server sent two different content types (" +
                   MediaType(head.content_type) + " and " + MediaType(other) +
                   ") for the document");
    }
  }
  return {};
}

}  // namespace

// The first length stands for all of them only once CheckResponse has accepted the head, because
// that is where differing lengths are refused. Nothing is returned when no length was sent or one
// cannot be read.
std::optional<int64_t> DeclaredLength(const ResponseHead& head) {
  const std::optional<std::vector<int64_t>> lengths = Lengths(head);
  if (!lengths || lengths->empty()) return std::nullopt;
  return lengths->front();
}

// The status comes first so that a 404 with an HTML error page is reported as HTTP 404 and not as
// a web page.
Result<void> CheckResponse(const ResponseHead& head) {
  if (Result<void> status = CheckStatus(head.status); !status.ok()) {
    return status;
  }
  if (Result<void> framing = CheckFraming(head); !framing.ok()) {
    return framing;
  }
  for (const std::string* codings :
       {&head.content_encoding, &head.transfer_encoding}) {
    if (const std::optional<std::string> coding = UncheckedCoding(*codings)) {
      return Error("the server sent the document in the coding \"" + *coding +
                   "\", not as plain text");
    }
  }
  return CheckContentType(head.content_type);
}

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  while (at < size) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    const int length = SequenceLength(bytes[at]);
    // A sequence cut off by the end of the text is invalid, so callers must pass whole lines. The
    // check also guarantees that the reads of the following bytes stay in range.
    if (length == 0 || size - at < static_cast<size_t>(length)) return false;
    for (int i = 1; i < length; ++i) {
      if (!IsContinuation(bytes[at + i])) return false;
    }
    // No overlong three- and four-byte forms, no surrogates, nothing above
    // U+10FFFF: the second byte's range depends on the first.
    const unsigned char lead = bytes[at], second = bytes[at + 1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return false;
    }
    at += static_cast<size_t>(length);
  }
  return true;
}

// Returns true once the bytes left in `bytes` belong to the body proper, false while more input is
// needed to tell. Matched mark bytes are counted in mark_bytes_ across calls: if 0xEF ends one
// piece and the next begins with "A", the held-back 0xEF is put in front again. `bytes` then
// points into `start`, so the caller must keep `start` alive as long as it uses `bytes`.
bool DocumentFilter::SkipMark(std::string_view& bytes, std::string& start) {
  while (!bytes.empty() && mark_bytes_ < kByteOrderMark.size()) {
    if (bytes.front() != kByteOrderMark[mark_bytes_]) {
      // No mark: the bytes taken for one are the body's first.
      start = std::string(kByteOrderMark.substr(0, mark_bytes_)) +
              std::string(bytes);
      bytes = start;
      past_mark_ = true;
      return true;
    }
    bytes.remove_prefix(1);
    ++mark_bytes_;
  }
  past_mark_ = mark_bytes_ == kByteOrderMark.size();
  return past_mark_;
}

bool DocumentFilter::Feed(std::string_view bytes, std::string& out) {
  if (!refusal_.empty()) return false;
  std::string start;
  if (!past_mark_ && !SkipMark(bytes, start)) return true;
  // This runs before the piece is split, so no line of a piece with a NUL reaches `out`; lines
  // from earlier pieces may already have been handed over.
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    refusal_ = "the document holds a NUL byte: it is not a text file";
    return false;
  }
  // The flag stays unset while only blanks have arrived, so a "<" is still caught when blank lines
  // filled the earlier pieces.
  if (!started_) {
    const size_t first = bytes.find_first_not_of(kBlanks);
    if (first != std::string_view::npos) {
      started_ = true;
      if (bytes[first] == '<') {
        refusal_ =
            "the document is markup (it starts with \"<\"), not a "
            "METAR file";
        return false;
      }
    }
  }
  // The flag is used up here whether or not an LF follows. Without it, the LF of a left-out line
  // would reach the output as an empty line.
  if (std::exchange(skip_lf_, false) && !bytes.empty() && bytes[0] == '\n') {
    bytes.remove_prefix(1);
  }
  while (!bytes.empty()) {
    const size_t end = FindLineEnd(bytes);
    if (end == std::string_view::npos) {
      // The line goes on in the next piece; its start waits here until a line end or Finish comes.
      pending_.append(bytes);
      break;
    }
    // A CR as the last byte counts as a complete ending. If its line is kept, an LF opening the
    // next piece passes as an empty line of its own, so "A\r" and "\nB\n" still come out as the
    // same bytes.
    const size_t ending =
        bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n'
            ? 2
            : 1;
    const std::string_view line = bytes.substr(0, end + ending);
    bool kept;
    if (pending_.empty()) {
      kept = Keep(line.substr(0, end), line, out);
    } else {
      // The content length is taken before the append, while pending_ still holds just the line's
      // start. The view is made after it, because appending may move the string's storage.
      const size_t content = pending_.size() + end;
      pending_.append(line);
      kept = Keep(std::string_view(pending_).substr(0, content), pending_, out);
      pending_.clear();
    }
    bytes.remove_prefix(line.size());
    // A CR that ended the bytes may be the first half of a CR LF: when its
    // line was left out, so is the LF.
    if (!kept && bytes.empty() && line.back() == '\r') skip_lf_ = true;
  }
  return true;
}

// Settles the line that had no line end. With a known length the caller can tell that the body is
// complete, so the line is kept if it is valid UTF-8; otherwise it might be cut short, such as a
// temperature missing its last digit, and is left out. Trailing blanks are dropped without a note.
void DocumentFilter::Finish(bool length_known, std::string& out) {
  if (!refusal_.empty()) return;
  // A body that ended inside what began as a byte-order mark: a broken line.
  if (!past_mark_ && mark_bytes_ > 0) ++lines_not_utf8_;
  if (pending_.empty()) return;
  if (Trim(pending_, kBlanks).empty()) {
    pending_.clear();
  } else if (length_known) {
    Keep(pending_, pending_, out);
  } else {
    cut_line_left_out_ = true;
  }
  pending_.clear();
}

// Checks the content alone but writes the line with its own ending, so kept lines are passed on
// unchanged. The result tells Feed whether the LF of a split CR LF has to be dropped as well.
bool DocumentFilter::Keep(std::string_view content, std::string_view line,
                          std::string& out) {
  if (!IsValidUtf8(content)) {
    ++lines_not_utf8_;
    return false;
  }
  out.append(line);
  return true;
}

std::string DocumentFilter::Note() const {
  std::string note;
  if (lines_not_utf8_ > 0) {
    note = std::to_string(lines_not_utf8_) +
           (lines_not_utf8_ == 1 ? " line that is" : " lines that are") +
           " not valid UTF-8 left out";
  }
  if (cut_line_left_out_) {
    if (!note.empty()) note += "; ";
    note +=
        "the last line, which had no line end and may have been cut off, "
        "left out";
  }
  return note;
}

}  // namespace vantrel
