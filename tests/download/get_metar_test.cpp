/*
 * Downloads weather from a scripted server on this computer and checks what a download leaves
 * behind: the Weather table, the station list, tolm.txt, the status texts and any part files. The
 * fixture joins a temporary program folder and its database, the server and a recording frontend;
 * a test scripts an answer, calls Get and compares. Failure tests first make a good download, so
 * that there is weather to lose, and then expect the table and tolm.txt to stay as they were. The
 * later tests cover a cancel, a folder held by another load, and what a crash left.
 */
#include "download/get_metar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/folder_lock.h"
#include "core/text_lines.h"
#include "ingest/temp_weather_db.h"
#include "testing/failure_kind.h"
#include "testing/loopback_http_server.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::RecordingFrontend;
using testing::ScriptedAnswer;
using testing::ScriptedRandom;
using Kind = ScriptedAnswer::Kind;
using namespace std::chrono_literals;

// Served with LF line ends, as web servers do.
constexpr const char* kFirstDocument =
    "2026/12/16 12:00\n"
    "METAR KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992\n"
    "EGLL 161150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008\n";
// One hour later than the first document and with a different station, so a merge shows as an
// added ID.
constexpr const char* kSecondDocument =
    "2026/12/16 13:00\n"
    "KJFK 161251Z 31015KT 10SM CLR 08/M04 A3012\n";

// Runs `on_serve` once, at the load's next progress point: something done
// to the folder while a download loads.
class HookedFrontend : public RecordingFrontend {
 public:
  void ProgressPoint() override {
    // The hook is emptied before it is called, so it runs once even if it should lead to another
    // progress point itself.
    if (on_serve) std::exchange(on_serve, nullptr)();
    RecordingFrontend::ProgressPoint();
  }
  std::function<void()> on_serve;
};

class DownloadMetarFileTest : public ::testing::Test {
 protected:
  DownloadMetarFileTest() {
    // The stations the load can know. A report of an ID missing here, such as ZZZA further down,
    // is not loaded.
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"},
                       {"KJFK", 4, true, "4038N", "07346W"}});
    // Kept short because the stalled transfer below has to run into this limit before its test can
    // go on.
    env_.fetch.stall_timeout = 1s;
    env_.fetch.connect_timeout = 2000ms;
    server_.Answer("/first.txt", 200, kFirstDocument);
  }

  Result<DownloadedWeather> Get(const std::string& link) {
    // Downloads of one test share load_ and env_, so the station list carries over from one to the
    // next as in a running program.
    return DownloadMetarFile(link, load_, env_);
  }

  std::vector<std::string> StoredIds() {
    // Opens the database anew on each call and reads what is stored there, apart from what load_
    // holds in memory.
    Database db(temp_.database());
    Statement rows = db.Prepare("SELECT ID FROM Weather ORDER BY ID");
    std::vector<std::string> ids;
    while (rows.Step()) ids.push_back(rows.ColumnText(0));
    return ids;
  }

  std::string MetarFile() const {
    return ReadWholeFile(temp_.folder() / "tolm.txt").value_or("(missing)");
  }

  // The part files in the program folder.
  std::vector<std::string> PartFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.folder())) {
      const std::string name = entry.path().filename().string();
      if (IsPartFileName(name)) names.push_back(name);
    }
    // A folder is listed in no particular order; sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempWeatherDb temp_;
  LoopbackHttpServer server_;
  HookedFrontend frontend_;
  ScriptedRandom random_ = ScriptedRandom::Always(0.5f);
  // Members are built in the order they are declared. This one uses temp_ and frontend_, so it
  // must stay below them.
  DownloadEnvironment env_{temp_.folder(), frontend_};
  LoadState load_;
};

TEST_F(DownloadMetarFileTest, FetchesAndLoadsWithoutAQuestion) {
  env_.random = &random_;
  // With mask 022 a new file gets 0666 less 022, that is 0644, whatever mask the test was started
  // with. The old mask is put back before the first check.
  const mode_t old_mask = umask(022);
  const Result<DownloadedWeather> result = Get(server_.Url("/first.txt"));
  umask(old_mask);
  EXPECT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"}));
  EXPECT_TRUE(frontend_.questions.empty());
  EXPECT_TRUE(frontend_.messages.empty());
  ASSERT_FALSE(frontend_.statuses.empty());
  EXPECT_EQ(frontend_.statuses.front(), kDownloadingText);
  EXPECT_EQ(frontend_.LastStatus(), "Done Processing 2 stations.");
  EXPECT_EQ(load_.station_list.entries.size(), 2u);
  // tolm.txt is the document the load read (its line ends repaired or not),
  // as readable as a new file is, and nothing is left beside it.
  EXPECT_NE(MetarFile().find("EGLL 161150Z 24015G25KT"), std::string::npos);
  // The expected 0644 is what a file created in the ordinary way would have under the mask set
  // above.
  EXPECT_EQ(fs::status(temp_.folder() / "tolm.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write |
                fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(PartFiles().empty());
}

// The download merges: a second document adds its station to the weather,
// and one an hour older than the first brings nothing newer, changes nothing
// and says so.
TEST_F(DownloadMetarFileTest, DownloadsMergeAndOneWithNothingNewerSaysSo) {
  server_.Answer("/second.txt", 200, kSecondDocument);
  // The same stations as in the first document, observed at 10:52 and 10:50 instead of 11:52 and
  // 11:50.
  server_.Answer("/older.txt", 200,
                 "KATL 161052Z 18010KT 10SM FEW050 SCT250 21/10 A2992\n"
                 "EGLL 161050Z 24015G25KT 9999 -RA BKN012 12/10 Q1008\n");
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok());
  ASSERT_TRUE(Get(server_.Url("/second.txt")).ok());
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL", "KJFK"}));
  EXPECT_EQ(load_.station_list.entries.size(), 3u);
  // Taken after the second download, as tolm.txt now holds that document. The older one must not
  // take its place.
  const std::string second_file = MetarFile();

  const Result<DownloadedWeather> again = Get(server_.Url("/older.txt"));
  // Nothing newer is a success with a note, not a failure, so callers must look at the note to
  // tell it from a normal load.
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value().note, kNoNewerReports);
  EXPECT_EQ(frontend_.LastStatus(), kNoNewerReports);
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL", "KJFK"}));
  EXPECT_EQ(MetarFile(), second_file) << "the weather did not change";
  EXPECT_TRUE(PartFiles().empty());
}

TEST_F(DownloadMetarFileTest, TheLinkGetsTheHourOfTheFetch) {
  // The clock is fixed at 14:10, so {HH-1} becomes 13 and the link asks for /cycles/13Z.TXT, the
  // path scripted below.
  env_.now = [] {
    return std::chrono::sys_days(std::chrono::year{2026} / 12 / 16) + 14h +
           10min;
  };
  server_.Answer("/cycles/13Z.TXT", 200, kSecondDocument);
  const Result<DownloadedWeather> result =
      Get(server_.Url("/cycles/{HH-1}Z.TXT"));
  EXPECT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"KJFK"});
}

// What one served document must leave behind, against the weather and the
// tolm.txt of a good download made just before it.
struct ServedRow {
  // Names the row in the message of each check, as one test runs through the whole table.
  const char* what;
  ScriptedAnswer answer;
  // Loaded: the document's stations `ids` are merged into the weather and
  // tolm.txt holds `metar_file`; otherwise both stay as the good download
  // left them.
  bool loaded;
  // Empty for a refused document. Otherwise the loop adds these to the good download's stations
  // and drops duplicates.
  std::vector<std::string> ids;
  std::string metar_file;
  // Empty for a loaded document. An empty text is found in any string, so the check then passes by
  // itself.
  const char* reason_part;          // of a refusal
  const char* note_part;            // of what was left out
  // The loop undoes it by dropping a trigger named "full", so a row that sets this must create one
  // of that name.
  const char* setup_sql = nullptr;  // run before the download, undone after
  // Done to the program folder while the document is loaded.
  void (*during_load)(const fs::path& folder) = nullptr;
};

// tolm.txt becomes a link to a copy of itself, as a user's tool may make it.
void LinkTolmTxt(const fs::path& folder) {
  fs::copy_file(folder / "tolm.txt", folder / "real.txt");
  fs::remove(folder / "tolm.txt");
  // The target is relative and is looked up from the link's own folder, so reading tolm.txt still
  // gives the same text.
  fs::create_symlink("real.txt", folder / "tolm.txt");
}

void UnlinkTolmTxt(const fs::path& folder) {
  // Called after each row, and most rows leave a plain file, for which there is nothing to undo.
  if (!fs::is_symlink(folder / "tolm.txt")) return;
  fs::remove(folder / "tolm.txt");
  fs::rename(folder / "real.txt", folder / "tolm.txt");
}

// The defaults describe a plain, complete answer, so a row names just what is odd about it. Rows
// of Kind::kRaw pass status 0 and carry their own status line and headers in the body.
ScriptedAnswer Served(int status, std::string body,
                      std::string content_type = "text/plain",
                      std::string extra_headers = {},
                      Kind kind = Kind::kWhole) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.content_type = std::move(content_type);
  answer.extra_headers = std::move(extra_headers);
  answer.kind = kind;
  return answer;
}

// With its CR LF this line is 44 bytes, the number in the raw row's Content-Length and the span of
// bytes 0-43 in the 206 row. Change those along with it.
constexpr const char* kJfk = "KJFK 161251Z 31015KT 10SM CLR 08/M04 A3012";
constexpr const char* kAtl =
    "KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992";

// Bytes as a binary file holds them, NUL bytes among them.
std::string Binary(size_t size) {
  std::string bytes(size, '\0');
  // A fixed start gives the same bytes on every run, so a failure can be repeated.
  uint32_t state = 12345;
  for (char& byte : bytes) {
    // Unsigned arithmetic wraps modulo 2 to the 32nd by definition, so the overflow here is
    // intended and well defined.
    state = state * 1103515245u + 12345u;
    // Takes the top eight bits: in a generator of this kind the low bits repeat after very few
    // steps.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string Repeat(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// The values of a row follow the order of ServedRow: name, answer, loaded, ids, metar_file,
// reason_part, note_part, and for two rows the set-up steps. A refused row leaves ids and
// metar_file empty, as the good download's state is expected instead.
std::vector<ServedRow> ServedRows() {
  // Served with CR LF, so the expected tolm.txt can be written as the same pieces put together:
  // the row with a bad EGLL line expects jfk + atl, the served text without that line.
  const std::string jfk = std::string(kJfk) + "\r\n";
  const std::string atl = std::string(kAtl) + "\r\n";
  // Two rows differ in how the end of the document is known. Without a length, "KATL 161152Z
  // 18010KT 0" may be a cut line, so it is left out and noted, and just KJFK is loaded. With a
  // matching length the unended last line is whole, so KATL is loaded too and no note is given.
  return {
      {"a 200 text/html page that holds one METAR line",
       Served(200, "<html><body><pre>\n" + jfk + "</pre></body></html>\n",
              "text/html"),
       false,
       {},
       {},
       "web page (text/html)",
       ""},
      {"one METAR line sent as text/html",
       Served(200, jfk, "text/html; charset=utf-8"),
       false,
       {},
       {},
       "web page",
       ""},
      {"a body with NUL bytes",
       Served(200, jfk + std::string("\0\0", 2) + atl),
       false,
       {},
       {},
       "NUL byte",
       ""},
      {"a line that is not UTF-8",
       Served(200, jfk +
                       "EGLL 161150Z \xff\xfe 24015G25KT 9999 BKN012 12/10 "
                       "Q1008\r\n" +
                       atl),
       true,
       {"KATL", "KJFK"},
       jfk + atl,
       "",
       "1 line that is not valid UTF-8 left out"},
      {"an HTML page sent as text",
       Served(200, "\r\n  <!DOCTYPE html>\n<html>" + jfk + "</html>\n"),
       false,
       {},
       {},
       "markup",
       ""},
      {"an empty 200", Served(200, ""), false, {}, {}, "no weather report", ""},
      {"a 204", Served(204, ""), false, {}, {}, "HTTP 204", ""},
      {"200 KB of binary",
       Served(200, Binary(200 * 1024), "application/octet-stream"),
       false,
       {},
       {},
       "NUL byte",
       ""},
      {"junk text",
       Served(200, "Service temporarily unavailable\r\nTry again\r\n"),
       false,
       {},
       {},
       "no weather report",
       ""},
      {"no length, and the connection closed mid-line",
       Served(200, jfk + "KATL 161152Z 18010KT 0", "text/plain", {},
              Kind::kNoLength),
       true,
       {"KJFK"},
       jfk,
       "",
       "no line end"},
      // Ten lines, so that the load reads it as it is, without a line-end
      // repair that would end its last line.
      {"a whole document whose last line has no line end",
       Served(200, Repeat(jfk, 10) + kAtl, "application/octet-stream"),
       true,
       {"KATL", "KJFK"},
       Repeat(jfk, 10) + kAtl,
       "",
       ""},
      {"a gzip body cut short, with a matching length",
       Served(200, std::string("\x1f\x8b\x08\x00\x00\x00", 6), "text/plain",
              "Content-Encoding: gzip\r\n"),
       false,
       {},
       {},
       "coding \"gzip\"",
       ""},
      {"a deflate body",
       Served(200, "x\x9c\xcb", "text/plain", "Content-Encoding: deflate\r\n"),
       false,
       {},
       {},
       "coding \"deflate\"",
       ""},
      {"a 206 Partial Content",
       Served(206, jfk, "text/plain", "Content-Range: bytes 0-43/4000\r\n"),
       false,
       {},
       {},
       "HTTP 206",
       ""},
      {"a JSON answer",
       Served(200, "{\"error\": \"quota\"}", "application/json"),
       false,
       {},
       {},
       "application/json",
       ""},
      {"a 500 page",
       Served(500, "<html>oops</html>", "text/html"),
       false,
       {},
       {},
       "HTTP 500",
       ""},
      {"a captive portal's page of text lines",
       Served(200,
              "Your connection requires a login\r\n"
              "Please sign in at the KTX lounge desk\r\n"
              "Then try again\r\n"),
       false,
       {},
       {},
       "no weather report of a known station",
       ""},
      {"two reports of stations not in the station database",
       Served(200,
              "ZZZA 161251Z 31015KT 10SM CLR 08/M04 A3012\r\n"
              "ZZZB 161251Z 31015KT 10SM CLR 08/M04 A3012\r\n"),
       false,
       {},
       {},
       "no weather report of a known station",
       ""},
      {"tolm.txt turned into a link while the document is loaded",
       Served(200, jfk + atl),
       false,
       {},
       {},
       "tolm.txt could not be replaced",
       "",
       nullptr,
       LinkTolmTxt},
      {"two Content-Length headers that differ, the second shorter",
       Served(200, Repeat(jfk, 20), "text/plain", "Content-Length: 100\r\n"),
       false,
       {},
       {},
       "two different lengths",
       ""},
      {"Content-Type text/html, then text/plain",
       Served(200, jfk, "text/html", "Content-Type: text/plain\r\n"),
       false,
       {},
       {},
       "two different content types",
       ""},
      {"a byte-order mark before a web page of reports",
       Served(200, "\xEF\xBB\xBF<!DOCTYPE html>\n<pre>\n" + Repeat(jfk, 5) +
                       "</pre>\n"),
       false,
       {},
       {},
       "markup",
       ""},
      {"a byte-order mark before a good document",
       Served(200, "\xEF\xBB\xBF" + jfk + atl),
       true,
       {"KATL", "KJFK"},
       jfk + atl,
       "",
       ""},
      {"a lower-case status line",
       Served(0, "http/1.1 200 OK\r\nContent-Length: 44\r\n\r\n" + jfk, "", {},
              Kind::kRaw),
       false,
       {},
       {},
       "the server's answer was not HTTP",
       ""},
      {"a 101 answer",
       Served(0,
              "HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n"
              "Connection: Upgrade\r\n\r\n" +
                  jfk,
              "", {}, Kind::kRaw),
       false,
       {},
       {},
       "HTTP 101",
       ""},
      {"a 100 KB Location",
       Served(302, "", "text/plain",
              "Location: /" + std::string(100 * 1024, 'a') + "\r\n"),
       false,
       {},
       {},
       "too much header data",
       ""},
      {"a 200 KB header line",
       Served(200, jfk, "text/plain",
              "X-Padding: " + std::string(200 * 1024, 'a') + "\r\n"),
       false,
       {},
       {},
       "too much header data",
       ""},
      {"a load that fails part-way, as on a full disk",
       Served(200, jfk + atl),
       false,
       {},
       {},
       "disk is full",
       "",
       "CREATE TRIGGER full BEFORE DELETE ON Weather BEGIN "
       "SELECT RAISE(ABORT, 'database or disk is full'); END"},
  };
}

// Each served document comes after a good download into an empty table:
// either it is loaded (merged: its reports are as new as the first
// document's or newer) and becomes tolm.txt, or the weather, the station list
// and tolm.txt stay as that download left them; never one without the other,
// and never a part file left behind.
TEST_F(DownloadMetarFileTest,
       EachServedDocumentKeepsTheWeatherAndTolmTxtTogether) {
  const std::vector<std::string> first_ids{"EGLL", "KATL"};
  for (const ServedRow& row : ServedRows()) {
    // Emptied so that the first document counts as new again; against its own reports it would
    // bring nothing newer and leave tolm.txt alone. This must come before the row's SQL, whose
    // trigger refuses deletes.
    Database(temp_.database()).Execute("DELETE FROM Weather");
    ASSERT_TRUE(Get(server_.Url("/first.txt")).ok()) << row.what;
    const std::string first_file = MetarFile();
    server_.Answer("/served", row.answer);
    // Run after the good download, which has to succeed, so that the failure strikes the served
    // one alone.
    if (row.setup_sql != nullptr)
      Database(temp_.database()).Execute(row.setup_sql);
    // From here on LastStatus can come just from the served download, not from the good one.
    frontend_.statuses.clear();
    if (row.during_load != nullptr) {
      // Set after the good download for the same reason: the hook goes off at the next progress
      // point, whichever download that belongs to.
      frontend_.on_serve = [this, &row] { row.during_load(temp_.folder()); };
    }
    const Result<DownloadedWeather> result = Get(server_.Url("/served"));
    // A document refused before its load may reach no progress point; a hook left over would then
    // go off in the next row.
    frontend_.on_serve = nullptr;
    if (row.setup_sql != nullptr) {
      Database(temp_.database()).Execute("DROP TRIGGER full");
    }

    EXPECT_EQ(result.ok(), row.loaded) << row.what << ": " << result.error();
    // A bad document must be told apart from a user's stop and from a folder in use, which have
    // kinds of their own.
    EXPECT_NE(result.kind(), ErrorKind::kCancelled) << row.what;
    EXPECT_NE(result.kind(), ErrorKind::kBusy) << row.what;
    EXPECT_NE(result.error().find(row.reason_part), std::string::npos)
        << row.what << ": " << result.error();
    // A failed download's reason ends with what was left out.
    const std::string note = result.ok() ? result.value().note : result.error();
    EXPECT_NE(note.find(row.note_part), std::string::npos)
        << row.what << ": " << note;
    // Finding an empty note_part proves nothing, so a document loaded whole is checked here for
    // having no note.
    if (row.note_part[0] == '\0' && result.ok()) {
      EXPECT_EQ(note, "") << row.what;
    }
    std::vector<std::string> ids = first_ids;
    if (row.loaded) {
      ids.insert(ids.end(), row.ids.begin(), row.ids.end());
      // unique drops just neighbours that are equal, so the list is sorted first. EGLL, KATL plus
      // KATL, KJFK becomes EGLL, KATL, KATL, KJFK and then three IDs.
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    EXPECT_EQ(StoredIds(), ids) << row.what;
    // The list in memory must agree with the table after a refusal as well as after a load.
    EXPECT_EQ(load_.station_list.entries.size(), ids.size()) << row.what;
    // In the row that turns tolm.txt into a link this reads through the link to the copy, so the
    // first document is still what is found.
    EXPECT_EQ(MetarFile(), row.loaded ? row.metar_file : first_file)
        << row.what;
    // The status counts the stations of the served document, not of the merged table: 2 for KATL
    // and KJFK, though three are stored by then.
    EXPECT_EQ(frontend_.LastStatus(),
              row.loaded ? "Done Processing " + std::to_string(row.ids.size()) +
                               " stations."
                         : std::string(kDownloadErrorText))
        << row.what;
    EXPECT_TRUE(PartFiles().empty()) << row.what;
    // Comes after the checks and before the next row, whose good download has to replace a plain
    // tolm.txt again.
    UnlinkTolmTxt(temp_.folder());
  }
  EXPECT_TRUE(frontend_.messages.empty());
  EXPECT_TRUE(frontend_.questions.empty());
}

// Failures of the transfer itself, before any document.
TEST_F(DownloadMetarFileTest, FailedTransfersKeepTheWeatherAndSaySo) {
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok());
  const std::string first_file = MetarFile();
  // Makes the served text 6060 bytes, of which the real report ends at byte 60. Half of it
  // therefore contains a complete KJFK line, and still nothing may be loaded.
  const std::string body(6000, 'K');
  server_.Answer("/half", 200, std::string(kSecondDocument) + body, "",
                 Kind::kCloseHalfway);
  server_.Answer("/stall", 200, std::string(kSecondDocument) + body, "",
                 Kind::kStall);
  // A redirect from the web to a local file must fail just like the file link given directly
  // below.
  server_.Answer("/to-file", 302, "", "Location: file:///etc/passwd\r\n");
  // The first four links reach the server; the last three are an empty link, one without a host
  // and one of another scheme.
  for (const std::string& link :
       {server_.Url("/missing"), server_.Url("/half"), server_.Url("/stall"),
        server_.Url("/to-file"), std::string(), std::string("http://"),
        std::string("file:///etc/passwd")}) {
    frontend_.statuses.clear();
    const Result<DownloadedWeather> result = Get(link);
    EXPECT_FALSE(result.ok()) << link;
    // A transfer that breaks or stalls by itself is a failure, not a cancel, although it too ends
    // early.
    EXPECT_EQ(result.kind(), ErrorKind::kFailed) << link;
    EXPECT_FALSE(result.error().empty()) << link;
    EXPECT_EQ(frontend_.LastStatus(), kDownloadErrorText) << link;
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"})) << link;
    EXPECT_EQ(MetarFile(), first_file) << link;
    EXPECT_TRUE(PartFiles().empty()) << link;
  }
}

TEST_F(DownloadMetarFileTest, ACancelStopsADripAndChangesNothing) {
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok());
  const std::string first_file = MetarFile();
  ScriptedAnswer drip =
      Served(200, std::string(kSecondDocument) + std::string(100000, 'K'));
  drip.kind = Kind::kDrip;
  drip.drip_interval = 20ms;
  server_.Answer("/drip", drip);
  CancelToken cancel;
  env_.fetch.cancel = &cancel;
  // Long enough that the cancel, not the stall limit, is what ends this download.
  env_.fetch.stall_timeout = std::chrono::seconds(60);
  std::thread canceller([&] {
    // Waits until some bytes have come, so the cancel strikes in mid-transfer. After 500 tries of
    // 10 ms, about 5 seconds, it cancels anyway and the test cannot hang here.
    for (int tries = 0; tries < 500 && server_.bytes_dripped() < 3; ++tries) {
      std::this_thread::sleep_for(10ms);
    }
    cancel.Cancel();
  });
  const Result<DownloadedWeather> result = Get(server_.Url("/drip"));
  // The thread uses cancel by reference, and destroying a std::thread that was not joined ends the
  // program.
  canceller.join();
  EXPECT_EQ(result.kind(), ErrorKind::kCancelled);
  EXPECT_EQ(result.error(), "the download was stopped");
  // A stop asked for has a status text of its own, not the one for errors.
  EXPECT_EQ(frontend_.LastStatus(), kDownloadStoppedText);
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"}));
  EXPECT_EQ(MetarFile(), first_file);
  EXPECT_TRUE(PartFiles().empty());
}

// A scheduled download that comes while a file load waits for the user's
// answer fetches nothing: the load holds the folder until it ends.
TEST_F(DownloadMetarFileTest,
       ADownloadWhileAFileLoadAsksIsRefusedWithoutAFetch) {
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok());
  const std::string first_file = MetarFile();
  class AskingFrontend : public RecordingFrontend {
   public:
    std::function<void()> on_ask;
    bool AskYesNo(std::string_view title, std::string_view text) override {
      // Runs the download from inside the question, so the file load is certain to be under way
      // and waiting for its answer. Emptying the hook first keeps it to one run.
      if (on_ask) std::exchange(on_ask, nullptr)();
      return RecordingFrontend::AskYesNo(title, text);
    }
  } frontend;
  const fs::path chosen = temp_.folder() / "chosen.txt";
  std::ofstream(chosen, std::ios::binary) << kSecondDocument;
  // Stays empty if no question is asked, so the check further down tells that case from a refused
  // download.
  std::optional<Result<DownloadedWeather>> during_question;
  frontend.on_ask = [&] {
    during_question.emplace(
        DownloadMetarFile(server_.Url("/first.txt"), load_, env_));
  };
  // A state of its own for the file load, since load_ is in use by the download made during the
  // question.
  LoadState file_load;
  const Result<LoadedWeather> loaded =
      LoadWeatherFile(LoadCommand::ChosenFile(chosen), file_load,
                      LoadEnvironment{temp_.folder(), frontend});
  // The recorded answer to the question turns the load down, so the chosen file changes neither
  // the table nor tolm.txt.
  EXPECT_EQ(FailureKind(loaded), ErrorKind::kDeclined);
  ASSERT_TRUE(during_question);
  EXPECT_EQ(during_question->kind(), ErrorKind::kBusy);
  EXPECT_EQ(during_question->error(), kFolderBusyReason);
  EXPECT_EQ(server_.requests(), 1) << "only the first download fetched";
  EXPECT_EQ(MetarFile(), first_file);
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"}));
  // Once the load has ended, downloads run again.
  EXPECT_TRUE(Get(server_.Url("/first.txt")).ok());
}

// The files in the program folder but the database and the lock file.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // These two belong to the folder itself and would be in each listing.
    if (name != kDatabaseFileName && name != kFolderLockFileName) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A part file a crash left is removed by the next download; the user's own
// copies of tolm.txt, made with umask 077 as a part file is, stay through a
// refused download and a good one, and so does a file that merely has a part
// file's name, or a link.
TEST_F(DownloadMetarFileTest, OnlyAPartFileThisProgramMadeIsRemoved) {
  const auto write = [&](const char* name) {
    std::ofstream(temp_.folder() / name) << "left\n";
    // Owner read and write alone is 0600, what mask 077 leaves of 0666, so the mode cannot tell
    // these files from a real part file.
    fs::permissions(temp_.folder() / name,
                    fs::perms::owner_read | fs::perms::owner_write);
  };
  write("tolm.txt.backup");
  write("tolm.txt.090923");
  write("tolm.txt.aB3dE9");
  write(".tolm.txt.part-Mm7Nn6");
  write("kept.txt");
  // Has a part file's name and is recorded below, yet it is a link and must stay, as must the file
  // it points to.
  fs::create_symlink("kept.txt", temp_.folder() / ".tolm.txt.part-Zz9Yy8");
  write(".tolm.txt.part-aB3dE9");
  {
    // Plays the run that crashed: it takes the lock, records names and goes. The lock has to be
    // released at the end of this block, or the downloads below would find the folder busy.
    const Result<FolderLock> crashed = FolderLock::TryTake(temp_.folder());
    ASSERT_TRUE(crashed.ok());
    // Of the three names recorded, just this one is removed, as it also has a part file's name and
    // is a plain file. The second is a link, and kept.txt has another name. The file ending in
    // Mm7Nn6 has the right name but is not recorded.
    ASSERT_TRUE(crashed.value().Record(".tolm.txt.part-aB3dE9").ok());
    ASSERT_TRUE(crashed.value().Record(".tolm.txt.part-Zz9Yy8").ok());
    ASSERT_TRUE(crashed.value().Record("kept.txt").ok());
  }
  // In the byte order that FilesIn sorts by: names with a leading dot first, then digits before
  // letters.
  const std::vector<std::string> kept{
      ".tolm.txt.part-Mm7Nn6", ".tolm.txt.part-Zz9Yy8", "kept.txt",
      "tolm.txt.090923",       "tolm.txt.aB3dE9",       "tolm.txt.backup"};
  server_.Answer("/portal", 200, "Your connection requires a login\r\n");
  // The clean-up does not depend on a successful download: the refused one already removes the
  // left-over part file.
  EXPECT_FALSE(Get(server_.Url("/portal")).ok());
  EXPECT_EQ(FilesIn(temp_.folder()), kept);
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok());
  std::vector<std::string> and_tolm_txt = kept;
  // Place 3 is right after kept.txt: "tolm.txt" is the beginning of the three names behind it and
  // so sorts before them.
  and_tolm_txt.insert(and_tolm_txt.begin() + 3, "tolm.txt");
  EXPECT_EQ(FilesIn(temp_.folder()), and_tolm_txt);
  EXPECT_TRUE(fs::is_symlink(temp_.folder() / ".tolm.txt.part-Zz9Yy8"));
}

}  // namespace
}  // namespace vantrel
