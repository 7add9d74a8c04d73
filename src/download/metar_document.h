// Whether a server's answer is a whole METAR document, and its body passed on
// line by line on its way to the part file.
//
// A scheduled download meets on the web what a person at a browser would see
// through at once: an error or login page sent with status 200, a captive
// portal, a compressed or binary file, a body cut off. Loaded, any of them
// would replace the weather of thousands of stations with a handful, or with
// garbage. Only a plain-text document that arrived whole is taken; anything
// else is refused with a reason for the user, and the weather already loaded
// stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vantrel {

// The headers of the final answer, as sent (empty when absent).
struct ResponseHead {
  long status = 0;
  std::string content_type;
  std::string content_encoding;
  std::string transfer_encoding;
  // The Content-Type headers after the first, as sent.
  std::vector<std::string> more_content_types;
  // Every Content-Length value, as sent (a header may hold a list).
  std::vector<std::string> content_lengths;
};

// Why an answer with this head cannot be loaded: any status but 200 (a 206
// is a part of the document only), a web page (text/html) or an application
// format (application/*, but for octet-stream, which servers send for any
// file they do not know), a compressed body (it is asked for as it is: a
// compressed stream cut short can arrive with a length that matches it, and
// the HTTP client does not check that it ends), a head whose framing
// cannot be trusted (Content-Length values that differ or are not numbers,
// Content-Type headers of different types: the client would take one of
// them, and a document cut to the shorter length would load as whole).
// Succeeds when it can.
Result<void> CheckResponse(const ResponseHead& head);

// The body's length as the head declares it; nothing when it declares none.
// Only for a head CheckResponse took.
std::optional<int64_t> DeclaredLength(const ResponseHead& head);

// The body of an answer, taken line by line. A UTF-8 byte-order mark that
// begins it is left out: it is no part of the first line. It refuses a body
// that is not a text (a NUL byte) or is markup (its first byte other than a
// blank, after the mark, is "<").
// It leaves out the lines that are not valid UTF-8, so that no stored row
// holds bytes that are not text (a METAR report is ASCII), and a last line
// without a line end when the body had no announced length, since it cannot
// be told from a line cut off by a dropped connection. Everything else
// passes byte for byte.
class DocumentFilter {
 public:
  // Takes the next bytes of the body and appends to `out` the lines among
  // them that are kept, each with its line end. False once the body is
  // refused (refusal() says why); nothing is appended from then on.
  bool Feed(std::string_view bytes, std::string& out);

  // The end of the body: appends what is kept of a last line without a line
  // end. `length_known`: the server announced the body's length and all of
  // it arrived, so such a line is whole.
  void Finish(bool length_known, std::string& out);

  // Why the body was refused; empty while it is not.
  const std::string& refusal() const { return refusal_; }

  // What was left out of a body that was taken, for the user; empty when
  // nothing was.
  std::string Note() const;

 private:
  // Appends `line` (its `content` and its line end) unless its content is
  // not UTF-8.
  bool Keep(std::string_view content, std::string_view line, std::string& out);

  // Takes the first bytes of the body while they may be a byte-order mark;
  // what comes after the mark (or all of it when there is none) is left in
  // `bytes`, perhaps in `start`.
  bool SkipMark(std::string_view& bytes, std::string& start);

  size_t mark_bytes_ = 0;  // of the byte-order mark, seen so far
  bool past_mark_ = false;
  std::string pending_;   // the start of a line not yet ended
  bool started_ = false;  // a byte other than a blank has been seen
  bool skip_lf_ = false;  // an LF next ends a line already left out
  std::string refusal_;
  int64_t lines_not_utf8_ = 0;
  bool cut_line_left_out_ = false;
};

// Whether `text` is valid UTF-8 (ASCII is).
bool IsValidUtf8(std::string_view text);

}  // namespace vantrel
