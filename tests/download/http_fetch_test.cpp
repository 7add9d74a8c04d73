#include "download/http_fetch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/text_lines.h"
#include "testing/loopback_http_server.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::ScriptedAnswer;
using Kind = ScriptedAnswer::Kind;

constexpr const char* kOldText = "the previous document\r\n";

class HttpFetchTest : public ::testing::Test {
 protected:
  HttpFetchTest() {
    options_.stall_timeout = std::chrono::seconds(1);
    options_.connect_timeout = std::chrono::milliseconds(2000);
    std::ofstream(target_, std::ios::binary) << kOldText;
  }

  std::string Target() const {
    return ReadWholeFile(target_).value_or("(missing)");
  }

  // Every file of the folder but the destination: what a fetch left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path() != target_) names.push_back(entry.path().string());
    }
    return names;
  }

  testing::TestFolder folder_;
  fs::path target_ = folder_ / "tolm.txt";
  LoopbackHttpServer server_;
  FetchOptions options_;
};

TEST_F(HttpFetchTest, AWholeDocumentReplacesTheFileKeepingItsMode) {
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read);
  server_.Answer("/metar.txt", 200, "KATL 161152Z 18010KT\r\n");
  const FetchResult result =
      FetchToFile(server_.Url("/metar.txt"), target_, options_);
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.http_status, 200);
  EXPECT_EQ(Target(), "KATL 161152Z 18010KT\r\n");
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_read |
                                                   fs::perms::owner_write |
                                                   fs::perms::group_read);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HttpFetchTest, ANewFileIsCreated) {
  fs::remove(target_);
  server_.Answer("/a", 200, "text");
  EXPECT_TRUE(FetchToFile(server_.Url("/a"), target_, options_).ok);
  EXPECT_EQ(Target(), "text");
}

TEST_F(HttpFetchTest, RedirectsAreFollowed) {
  server_.Answer("/old", 302, "", "Location: /new\r\n");
  server_.Answer("/new", 200, "moved here");
  const FetchResult result =
      FetchToFile(server_.Url("/old"), target_, options_);
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(Target(), "moved here");
}

TEST_F(HttpFetchTest, FailuresLeaveThePreviousFileAsItWas) {
  const std::string body(4000, 'M');
  server_.Answer("/404", 404, "missing");
  server_.Answer("/500", 500, "broken");
  server_.Answer("/half", 200, body, "", Kind::kCloseHalfway);
  server_.Answer("/stall", 200, body, "", Kind::kStall);
  server_.Answer("/to-file", 302, "", "Location: file:///etc/hostname\r\n");
  server_.Answer("/loop", 302, "", "Location: /loop\r\n");
  server_.Answer("/big", 200, body);
  FetchOptions small = options_;
  small.max_bytes = 1000;

  const struct {
    std::string url;
    const FetchOptions& options;
    long status;  // -1: whatever the last answer was
    const char* reason_part;
  } cases[] = {
      {server_.Url("/404"), options_, 404, "HTTP 404"},
      {server_.Url("/500"), options_, 500, "HTTP 500"},
      {server_.Url("/half"), options_, 200, ""},
      {server_.Url("/stall"), options_, 200, ""},
      {server_.Url("/to-file"), options_, -1, ""},
      {server_.Url("/loop"), options_, -1, ""},
      {server_.Url("/big"), small, 200, "larger than"},
      {"", options_, 0, "no address"},
      {"not an address", options_, 0, ""},
      {"ftp://127.0.0.1/metar.txt", options_, 0, ""},
      {"file:///etc/hostname", options_, 0, ""},
  };
  for (const auto& c : cases) {
    const FetchResult result = FetchToFile(c.url, target_, c.options);
    EXPECT_FALSE(result.ok) << c.url;
    if (c.status >= 0) {
      EXPECT_EQ(result.http_status, c.status) << c.url;
    }
    EXPECT_NE(result.reason.find(c.reason_part), std::string::npos)
        << c.url << ": " << result.reason;
    EXPECT_FALSE(result.reason.empty()) << c.url;
    EXPECT_EQ(Target(), kOldText) << c.url;
    EXPECT_TRUE(Leftovers().empty()) << c.url;
  }
}

TEST_F(HttpFetchTest, ALinkInThePlaceOfTheFileIsNotReplaced) {
  const fs::path real = folder_ / "real.txt";
  fs::rename(target_, real);
  fs::create_symlink(real, target_);
  server_.Answer("/a", 200, "text");
  const FetchResult result = FetchToFile(server_.Url("/a"), target_, options_);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(Target(), kOldText);
}

}  // namespace
}  // namespace vantrel
