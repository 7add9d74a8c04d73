/*
 * Tests how FetchToFile downloads a document beside its destination and how a separate Install
 * puts it there. The fixture writes an old document at the destination; a test then scripts
 * answers on a loopback server, fetches, and compares the result, the destination and what is left
 * in the folder. Failures are provoked by bad answers, time limits, cancels from a second thread,
 * a libcurl table with one function swapped and a name server that does not answer. The redirect
 * and address checks are also tested alone, on plain strings.
 */
#include "download/http_fetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <fstream>
#include <set>
#include <thread>

#include "core/text_lines.h"
#include "download/curl_library.h"
#include "testing/dead_name_server/dead_name_server.h"
#include "testing/loopback_http_server.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::ScriptedAnswer;
using Kind = ScriptedAnswer::Kind;
using namespace std::chrono_literals;

constexpr const char* kOldText = "the previous document\r\n";
constexpr const char* kDocument = "KATL 161152Z 18010KT\r\n";

// Members are built in declaration order, so folder_ must stay above target_, whose path is made
// from it. The constructor body runs last and can already write into the folder.
class HttpFetchTest : public ::testing::Test {
 protected:
  HttpFetchTest() {
    // Short limits keep the failing cases quick. The 1 s also appears in an expected message,
    // "sent nothing for 1 s", so the two must change together.
    options_.stall_timeout = std::chrono::seconds(1);
    options_.connect_timeout = std::chrono::milliseconds(2000);
    // Binary mode keeps the "\r\n" as written, since Target() is compared with kOldText byte for
    // byte.
    std::ofstream(target_, std::ios::binary) << kOldText;
  }

  std::string Target() const {
    // The fallback text differs from both documents, so a destination that has vanished fails the
    // comparison instead of passing for an empty file.
    return ReadWholeFile(target_).value_or("(missing)");
  }

  // Every file of the folder but the destination: what a fetch left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      // Any other file counts, including one a test makes itself. Tests that create real.txt or
      // secret.txt therefore cannot expect this list to be empty.
      if (entry.path() != target_) names.push_back(entry.path().string());
    }
    return names;
  }

  // A dripping answer at /drip that would last far longer than any test.
  void Drip() {
    ScriptedAnswer drip;
    drip.body = std::string(100000, 'K');
    drip.kind = Kind::kDrip;
    // A pause of 20 ms is far below even the fixture's 1 s stall limit, so the server counts as
    // slow but not silent.
    drip.drip_interval = 20ms;
    server_.Answer("/drip", drip);
  }

  testing::TestFolder folder_;
  fs::path target_ = folder_ / "tolm.txt";
  LoopbackHttpServer server_{std::chrono::seconds(30)};
  FetchOptions options_;
};

TEST_F(HttpFetchTest, TheDocumentWaitsBesideTheFileUntilItIsPutInPlace) {
  // Mode 0640 is set on purpose: it is not the 0644 that a new file gets under the common umask,
  // so finding it after Install shows that the old file's mode was carried over.
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read);
  server_.Answer("/metar.txt", 200, kDocument);
  // The optional lets the test destroy the result by hand with reset() and look at the folder
  // afterwards, in the same scope.
  std::optional<Result<FetchedFile>> result =
      FetchToFile(server_.Url("/metar.txt"), target_, options_);
  ASSERT_TRUE(result->ok()) << result->error();
  EXPECT_EQ(result->value().note, "");
  const fs::path part = result->value().document.path();
  // Sharing the destination's folder keeps both names on one file system, which a rename from one
  // to the other requires.
  EXPECT_EQ(part.parent_path(), folder_.path());
  EXPECT_TRUE(IsPartFileName(part.filename().string())) << part;
  EXPECT_EQ(ReadWholeFile(part).value_or(""), kDocument);
  // A successful fetch alone must not touch the destination; only Install changes it.
  EXPECT_EQ(Target(), kOldText);

  const Result<void> installed = result->value().document.Install();
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(Target(), kDocument);
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_read |
                                                   fs::perms::owner_write |
                                                   fs::perms::group_read);
  result.reset();
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HttpFetchTest, ADocumentNotPutInPlaceIsRemoved) {
  server_.Answer("/metar.txt", 200, kDocument);
  {
    // The inner scope ends the result's life without an Install, and its destruction is what has
    // to remove the part file.
    const Result<FetchedFile> result =
        FetchToFile(server_.Url("/metar.txt"), target_, options_);
    ASSERT_TRUE(result.ok()) << result.error();
  }
  EXPECT_EQ(Target(), kOldText);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HttpFetchTest, ANewFileGetsTheModeOfANewFile) {
  fs::remove(target_);
  // A fixed mask makes the expected mode independent of the environment: 0666 without the bits of
  // 022 is 0644. The mask belongs to the whole process, so the old one is put back.
  const mode_t old_mask = umask(022);
  server_.Answer("/a", 200, "text");
  Result<FetchedFile> result =
      FetchToFile(server_.Url("/a"), target_, options_);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result.value().document.Install().ok());
  umask(old_mask);
  EXPECT_EQ(Target(), "text");
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write |
                fs::perms::group_read | fs::perms::others_read);
}

TEST_F(HttpFetchTest, RedirectsAreFollowed) {
  server_.Answer("/old", 302, "", "Location: /new\r\n");
  server_.Answer("/new", 200, "moved here");
  // Dropping the five characters of "http:" leaves an address that takes its scheme from the page
  // that redirects.
  const std::string host = server_.Url("").substr(5);  // "//127.0.0.1:port"
  server_.Answer("/scheme-relative", 301, "", "Location: " + host + "/new\r\n");
  // This one takes two hops, /absolute to /old to /new, so it also covers a chain and a full
  // address.
  server_.Answer("/absolute", 307, "",
                 "Location: " + server_.Url("/old") + "\r\n");
  for (const char* path : {"/old", "/scheme-relative", "/absolute"}) {
    const Result<FetchedFile> result =
        FetchToFile(server_.Url(path), target_, options_);
    ASSERT_TRUE(result.ok()) << path << ": " << result.error();
    EXPECT_EQ(ReadWholeFile(result.value().document.path()).value_or(""),
              "moved here");
  }
}

TEST_F(HttpFetchTest, FailuresLeaveThePreviousFileAndNoPartFile) {
  const std::string body(4000, 'M');
  server_.Answer("/404", 404, "missing");
  server_.Answer("/500", 500, "broken");
  server_.Answer("/half", 200, body, "", Kind::kCloseHalfway);
  server_.Answer("/stall", 200, body, "", Kind::kStall);
  server_.Answer("/to-file", 302, "", "Location: file:///etc/hostname\r\n");
  // The same target in capitals checks that the scheme is compared without regard to case.
  server_.Answer("/to-FILE", 302, "", "Location: FILE:///etc/hostname\r\n");
  server_.Answer("/to-ftp", 302, "", "Location: ftp://127.0.0.1/x\r\n");
  server_.Answer("/to-nowhere", 302, "");
  server_.Answer("/loop", 302, "", "Location: /loop\r\n");
  server_.Answer("/big", 200, body);
  // The body of 4000 bytes exceeds this limit of 1000. The table below holds references to the
  // options, so this copy has to outlive the loop.
  FetchOptions small = options_;
  small.max_bytes = 1000;
  const std::string no_scheme = server_.Url("/404").substr(7);

  const struct {
    std::string url;
    const FetchOptions& options;
    // An empty string is found in any text, so the /half case accepts any wording; the separate
    // check for a non-empty error still demands some reason.
    const char* reason_part;
  } cases[] = {
      {server_.Url("/404"), options_, "HTTP 404"},
      {server_.Url("/500"), options_, "HTTP 500"},
      {server_.Url("/half"), options_, ""},
      {server_.Url("/stall"), options_, "sent nothing for 1 s"},
      {server_.Url("/to-file"), options_, "not http or https"},
      {server_.Url("/to-FILE"), options_, "not http or https"},
      {server_.Url("/to-ftp"), options_, "not http or https"},
      {server_.Url("/to-nowhere"), options_, "HTTP 302 without"},
      {server_.Url("/loop"), options_, "more than 5 times"},
      {server_.Url("/big"), small, "larger than"},
      {"", options_, "no address"},
      {"not an address", options_, "http:// or https://"},
      {no_scheme, options_, "http:// or https://"},
      {"ftp://127.0.0.1/metar.txt", options_, "http:// or https://"},
      {"file:///etc/hostname", options_, "http:// or https://"},
  };
  for (const auto& c : cases) {
    const Result<FetchedFile> result = FetchToFile(c.url, target_, c.options);
    EXPECT_FALSE(result.ok()) << c.url;
    // Callers can tell a failure from a stop by its kind, so none of these may be reported as
    // cancelled.
    EXPECT_NE(result.kind(), ErrorKind::kCancelled) << c.url;
    EXPECT_NE(result.error().find(c.reason_part), std::string::npos)
        << c.url << ": " << result.error();
    EXPECT_FALSE(result.error().empty()) << c.url;
    EXPECT_EQ(Target(), kOldText) << c.url;
    EXPECT_TRUE(Leftovers().empty()) << c.url;
  }
}

TEST_F(HttpFetchTest, ALinkInThePlaceOfTheFileIsNotReplaced) {
  const fs::path real = folder_ / "real.txt";
  fs::rename(target_, real);
  // The destination is now a link to the old document. Target() reads through it, so the old text
  // at the end shows that the linked file was not written either.
  fs::create_symlink(real, target_);
  server_.Answer("/a", 200, "text");
  const Result<FetchedFile> result =
      FetchToFile(server_.Url("/a"), target_, options_);
  EXPECT_FALSE(result.ok());
  // No request means the link was refused before the server was contacted.
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(Target(), kOldText);
}

TEST_F(HttpFetchTest, ALinkPutInPlaceDuringTheFetchIsNotReplaced) {
  server_.Answer("/a", 200, "text");
  Result<FetchedFile> result =
      FetchToFile(server_.Url("/a"), target_, options_);
  ASSERT_TRUE(result.ok()) << result.error();
  const fs::path real = folder_ / "real.txt";
  // The swap happens after the fetch has succeeded, so only a check made within Install itself can
  // notice the link.
  fs::rename(target_, real);
  fs::create_symlink(real, target_);
  const Result<void> installed = result.value().document.Install();
  EXPECT_FALSE(installed.ok());
  EXPECT_NE(installed.error().find("not a plain file"), std::string::npos)
      << installed.error();
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(Target(), kOldText);
}

TEST_F(HttpFetchTest, ACancelStopsADrippingTransfer) {
  Drip();
  CancelToken cancel;
  options_.cancel = &cancel;
  // With 60 s for a stall, the cancel is what ends this transfer early.
  options_.stall_timeout = std::chrono::seconds(60);
  std::thread canceller([&] {
    // Waits until three bytes are out, so that the cancel arrives in mid-transfer. The limit of
    // 500 tries of 10 ms, about 5 s, makes it cancel in the end even if nothing is sent.
    for (int tries = 0; tries < 500 && server_.bytes_dripped() < 3; ++tries) {
      std::this_thread::sleep_for(10ms);
    }
    cancel.Cancel();
  });
  const Result<FetchedFile> result =
      FetchToFile(server_.Url("/drip"), target_, options_);
  // Joined before any check, because destroying a thread that is still joinable ends the program.
  canceller.join();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.kind(), ErrorKind::kCancelled);
  EXPECT_EQ(result.error(), "the download was stopped");
  EXPECT_GE(server_.bytes_dripped(), 3);
  EXPECT_EQ(Target(), kOldText);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HttpFetchTest, AFetchCancelledBeforeItStartsAsksNothing) {
  server_.Answer("/a", 200, "text");
  CancelToken cancel;
  // The token is already set when the fetch begins, so the outcome does not depend on timing.
  cancel.Cancel();
  options_.cancel = &cancel;
  const Result<FetchedFile> result =
      FetchToFile(server_.Url("/a"), target_, options_);
  EXPECT_EQ(result.kind(), ErrorKind::kCancelled);
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HttpFetchTest, ADrippingServerIsGivenUpByTheDeadlineOrTheSpeedLimit) {
  Drip();
  FetchOptions deadline = options_;
  // The stall limit is moved out of the way in both copies, so each case is ended by the one limit
  // it sets.
  deadline.stall_timeout = std::chrono::seconds(60);
  deadline.deadline = 1500ms;
  FetchOptions too_slow = options_;
  too_slow.stall_timeout = std::chrono::seconds(60);
  too_slow.low_speed_time = 1000ms;
  const struct {
    const FetchOptions& options;
    const char* reason;
  } cases[] = {
      {deadline, "the download took longer than 1500 ms"},
      {too_slow, "the server sent less than 1 KB/s for 1 s"},
  };
  for (const auto& c : cases) {
    const Result<FetchedFile> result =
        FetchToFile(server_.Url("/drip"), target_, c.options);
    EXPECT_FALSE(result.ok());
    // Running out of time is a failure, not a stop by the user, and must keep a different kind.
    EXPECT_NE(result.kind(), ErrorKind::kCancelled);
    EXPECT_EQ(result.error(), c.reason);
    EXPECT_EQ(Target(), kOldText);
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A stand-in libcurl: the system's, but for curl_easy_setopt, which records
// each option and refuses one of them, or takes the protocol limits without
// applying them, as a libcurl that does not know them might.
struct StandInCurl {
  static inline const CurlLibrary* real = nullptr;
  // CURLOPT_LASTENTRY marks the end of libcurl's list and is not an option, so as a default it
  // refuses nothing.
  static inline CURLoption refused = CURLOPT_LASTENTRY;
  static inline bool ignore_protocol_limits = false;
  static inline std::vector<CURLoption> seen;

  static CURLcode SetOption(CURL* curl, CURLoption option, ...) {
    // Recorded before the refusal, so a refused option is listed too.
    seen.push_back(option);
    if (option == refused) return CURLE_UNKNOWN_OPTION;
    if (ignore_protocol_limits && (option == CURLOPT_PROTOCOLS_STR ||
                                   option == CURLOPT_REDIR_PROTOCOLS_STR)) {
      // Reports success without passing the limit on, so the caller believes it is in force.
      return CURLE_OK;
    }
    // Variadic arguments cannot be handed on as they are. The value has to be read with its exact
    // type and passed again, as a wrong type is undefined behaviour.
    va_list args;
    va_start(args, option);
    CURLcode code;
    // libcurl tells an option's argument type by its number, as here.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
      code = real->easy_setopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
      // CURLOPT_URL, for example, is 10000 + 2 and falls in this range of data pointers.
      code = real->easy_setopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
      // Callbacks are numbered from 20000; CURLOPT_WRITEFUNCTION is 20000 + 11.
      code = real->easy_setopt(curl, option, va_arg(args, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
      // curl_off_t is 64 bits wide even where long has 32, so it needs a branch of its own.
      code = real->easy_setopt(curl, option, va_arg(args, curl_off_t));
    } else {
      code = real->easy_setopt(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
  }

  StandInCurl() {
    real = OpenCurlLibrary().value();
    // A copy is changed, so the shared table keeps the real function, which SetOption still calls
    // through real.
    table = *real;
    table.easy_setopt = SetOption;
    refused = CURLOPT_LASTENTRY;
    ignore_protocol_limits = false;
    seen.clear();
  }

  CurlLibrary table;
};

TEST_F(HttpFetchTest, ALibcurlThatRefusesAnyOptionIsNotUsed) {
  StandInCurl curl;
  options_.curl = &curl.table;
  server_.Answer("/a", 200, "text");
  // With nothing refused, this fetch succeeds and fills seen with the options in use, so an option
  // added later is covered without editing the test.
  ASSERT_TRUE(FetchToFile(server_.Url("/a"), target_, options_).ok());
  ASSERT_EQ(server_.requests(), 1);
  // Copied because the fetches in the loop append to seen, which would invalidate iterators into
  // it. The set also drops repeats.
  const std::set<CURLoption> options(StandInCurl::seen.begin(),
                                     StandInCurl::seen.end());
  // Guards against the loop passing because it had little or nothing to refuse.
  ASSERT_GT(options.size(), 15u);
  ASSERT_TRUE(options.count(CURLOPT_PROTOCOLS_STR));

  for (const CURLoption option : options) {
    StandInCurl::refused = option;
    const Result<FetchedFile> result =
        FetchToFile(server_.Url("/a"), target_, options_);
    EXPECT_FALSE(result.ok()) << option;
    EXPECT_NE(result.error().find("libcurl does not take"), std::string::npos)
        << option << ": " << result.error();
    // The count stays at the 1 of the first fetch: a refused option has to end the fetch before
    // any request goes out.
    EXPECT_EQ(server_.requests(), 1) << option << " asked the server";
    EXPECT_TRUE(Leftovers().empty()) << option;
  }
  // The protocol limit has its own wording, naming the libcurl release that introduced the option.
  StandInCurl::refused = CURLOPT_PROTOCOLS_STR;
  const Result<FetchedFile> old =
      FetchToFile(server_.Url("/a"), target_, options_);
  EXPECT_NE(old.error().find("http and https (libcurl 7.85 or later"),
            std::string::npos)
      << old.error();
  EXPECT_EQ(Target(), kOldText);
}

TEST_F(HttpFetchTest, OnlyWebAddressesAreFetchedEvenWithoutLibcurlsLimit) {
  StandInCurl curl;
  // libcurl will now accept file addresses, so the fetch's own checks have to stop them, both for
  // the address given and for a redirect.
  StandInCurl::ignore_protocol_limits = true;
  options_.curl = &curl.table;
  const fs::path secret = folder_ / "secret.txt";
  std::ofstream(secret) << "not for the web\n";
  const std::string file_url = "file://" + secret.string();
  server_.Answer("/to-file", 302, "", "Location: " + file_url + "\r\n");
  for (const std::string& url : {file_url, server_.Url("/to-file")}) {
    const Result<FetchedFile> result = FetchToFile(url, target_, options_);
    EXPECT_FALSE(result.ok()) << url;
  }
  EXPECT_EQ(Target(), kOldText);
}

// The reason is ours; libcurl's own text is kept beside it for the log.
TEST_F(HttpFetchTest, AReasonIsInPlainWordsAndLibcurlsTextIsKept) {
  std::string detail;
  options_.detail = &detail;
  // Relies on nothing listening on port 1 of the loopback address, so that the connection fails at
  // once.
  const Result<FetchedFile> result =
      FetchToFile("http://127.0.0.1:1/metar.txt", target_, options_);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the server could not be reached");
  EXPECT_NE(detail.find("port 1"), std::string::npos) << detail;
  EXPECT_TRUE(Leftovers().empty());
}

// A name server that never answers holds neither the connect limit nor a
// stop: each fetch ends while its lookup still hangs.
TEST_F(HttpFetchTest, AHangingNameLookupHoldsNeitherTheConnectLimitNorAStop) {
  const std::string url =
      std::string("http://metar") + kDeadNameSuffix + "/metar.txt";
  // Taken before both fetches and compared after both, so one check covers the timeout and the
  // stop.
  const int ended_before = vantrel_dead_lookups_ended();
  options_.connect_timeout = 300ms;
  const Result<FetchedFile> timed_out = FetchToFile(url, target_, options_);
  EXPECT_FALSE(timed_out.ok());
  EXPECT_NE(timed_out.kind(), ErrorKind::kCancelled);
  EXPECT_EQ(timed_out.error(),
            "the server's address could not be found: the name server did "
            "not answer within 300 ms");

  // Well above the roughly 5 s the canceller may wait, so the stop comes before this limit.
  options_.connect_timeout = 15000ms;
  CancelToken cancel;
  options_.cancel = &cancel;
  // Read before the thread and the second fetch start, so a higher count can only be a lookup
  // begun after this point.
  const int begun = vantrel_dead_lookups_begun();
  std::thread canceller([&] {
    for (int tries = 0; tries < 500 && vantrel_dead_lookups_begun() == begun;
         ++tries) {
      std::this_thread::sleep_for(10ms);
    }
    cancel.Cancel();
  });
  const Result<FetchedFile> stopped = FetchToFile(url, target_, options_);
  canceller.join();
  EXPECT_GT(vantrel_dead_lookups_begun(), begun);
  EXPECT_EQ(stopped.kind(), ErrorKind::kCancelled) << stopped.error();
  // An unchanged count means both lookups were still hanging when their fetches returned.
  EXPECT_EQ(vantrel_dead_lookups_ended(), ended_before)
      << "a fetch waited for its lookup";
  EXPECT_EQ(Target(), kOldText);
  EXPECT_TRUE(Leftovers().empty());
}

// Moving up from http to https is allowed, moving down is refused even on the same host. The
// mixed-case rows check that "Http" counts as plain http and "HTTPS" as secure.
TEST(CheckRedirectTest, OnlyToTheWebAndNeverDownFromHttps) {
  const struct {
    const char* from;
    const char* to;
    const char* reason_part;  // nullptr: followed
  } cases[] = {
      {"http://a/x", "http://b/y", nullptr},
      {"http://a/x", "https://b/y", nullptr},
      {"https://a/x", "https://b/y", nullptr},
      {"HTTPS://a/x", "HTTPS://b/y", nullptr},
      {"https://a/x", "http://a/x", "plain http address"},
      {"HTTPS://a/x", "Http://a/x", "plain http address"},
      {"http://a/x", "file:///etc/passwd", "not http or https"},
      {"https://a/x", "ftp://a/x", "not http or https"},
  };
  for (const auto& c : cases) {
    const Result<void> allowed = CheckRedirect(c.from, c.to);
    const std::string label = std::string(c.from) + " -> " + c.to;
    // A null reason marks a redirect that must be allowed; otherwise the refusal has to name the
    // matching reason.
    if (c.reason_part == nullptr) {
      EXPECT_TRUE(allowed.ok()) << label << ": " << allowed.error();
    } else {
      EXPECT_FALSE(allowed.ok()) << label;
      EXPECT_NE(allowed.error().find(c.reason_part), std::string::npos)
          << label << ": " << allowed.error();
    }
  }
}

TEST(IsWebAddressTest, OnlyHttpAndHttpsInAnyCase) {
  for (const char* yes : {"http://a", "https://a/b", "HTTP://A", "HttpS://a"}) {
    EXPECT_TRUE(IsWebAddress(yes)) << yes;
  }
  // Near misses: one slash, a leading space, a longer scheme that starts with "http", a web
  // address further along, and text shorter than the prefix. The full prefix must stand at the
  // very start.
  for (const char* no : {"", "http:/a", "ftp://a", "file:///etc/passwd",
                         " http://a", "httpx://a", "a/http://b", "http"}) {
    EXPECT_FALSE(IsWebAddress(no)) << no;
  }
}

}  // namespace
}  // namespace vantrel
