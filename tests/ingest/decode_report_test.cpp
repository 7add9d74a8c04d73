/*
 * Checks how DecodeReport turns one METAR line into a WeatherRow, and how CutGroups splits such a
 * line into its groups. Table-driven cases go through ExpectDecodes, which decodes each line with
 * draws fixed at 0 and hands the members named in the case to ExpectMember. Cover and cloud tops
 * are partly random, so other tests pass ScriptedRandom a list of draws to pin the order in which
 * they are used and both ends of each range. The load time is fixed as well, because a report's
 * time group names only a day of the month, an hour and a minute.
 */
#include "ingest/decode_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ingest/report_groups.h"
#include "testing/scripted_random.h"

namespace vantrel {
namespace {

using testing::ScriptedRandom;

// 2026-04-20 12:00 UTC: the reports below are of the 20th.
constexpr std::time_t kLoadTime = 1776686400;

// The largest draw a generator can give: just below 1.
const float kTopDraw = std::nextafter(1.0f, 0.0f);

// Turns the digits of an "A" group, hundredths of an inch of mercury, into hPa. Results are
// compared with EXPECT_DOUBLE_EQ, which allows only 4 units in the last place, so a change of the
// factor here must match the decoder's.
double InchesToHectopascals(int hundredths) {
  return hundredths / 100.0 / 0.02953;
}

// What a line must decode to; members left out are not checked.
struct Expected {
  std::string line;
  // The empty defaults let a case name just the members it cares about. Designated initializers
  // must follow the order of declaration, so moving a member here breaks the cases that name it.
  std::optional<std::string> ID = {};
  std::optional<int16_t> w0Dir = {};
  std::optional<int16_t> w0Spd = {};
  // A flag, not a speed: 15G25KT and 105G130KT both expect 1, a wind without a gust part 0.
  std::optional<int16_t> w0Gust = {};
  std::optional<double> Visibility = {};
  std::optional<bool> VisibVary = {};
  std::optional<bool> Thunder = {};
  std::optional<int16_t> Precip = {};
  std::optional<int32_t> cl1Base = {};
  std::optional<int32_t> cl1Top = {};
  std::optional<int32_t> Cl1Coverage = {};
  std::optional<int32_t> cl2Base = {};
  std::optional<int32_t> cl2Top = {};
  std::optional<int32_t> Cl2Coverage = {};
  std::optional<int16_t> t0Deg = {};
  std::optional<double> Pressure = {};
};

// T is deduced from both arguments, so a member of Expected must have exactly the type of its
// WeatherRow counterpart, or the call does not compile.
template <typename T>
void ExpectMember(const char* name, const std::optional<T>& expected,
                  const T& actual) {
  // This asks whether a value was given, not what it is: an expected false or 0 is still compared.
  if (!expected) return;
  if constexpr (std::is_same_v<T, double>) {
    // The decoder may round its divisions differently from the expected value, so doubles need not
    // match to the last bit.
    EXPECT_DOUBLE_EQ(actual, *expected) << name;
  } else {
    EXPECT_EQ(actual, *expected) << name;
  }
}

// Checks each case with every draw 0: FEW gives 1, SCT 3, BKN 6, a top above
// a known base is base + 3401, any other top base + 200.
void ExpectDecodes(const std::vector<Expected>& cases) {
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.line);
    // A new generator for each case keeps the draws of one line from affecting the next.
    ScriptedRandom random = ScriptedRandom::Always(0.0f);
    const std::optional<WeatherRow> row =
        DecodeReport(c.line, random, kLoadTime);
    // A rejected line ends this function, so the cases after it go unchecked, but the calling test
    // runs on.
    ASSERT_TRUE(row.has_value());
    ExpectMember("ID", c.ID, row->ID);
    ExpectMember("w0Dir", c.w0Dir, row->w0Dir);
    ExpectMember("w0Spd", c.w0Spd, row->w0Spd);
    ExpectMember("w0Gust", c.w0Gust, row->w0Gust);
    ExpectMember("Visibility", c.Visibility, row->Visibility);
    ExpectMember("VisibVary", c.VisibVary, row->VisibVary);
    ExpectMember("Thunder", c.Thunder, row->Thunder);
    ExpectMember("Precip", c.Precip, row->Precip);
    ExpectMember("cl1Base", c.cl1Base, row->cl1Base);
    ExpectMember("cl1Top", c.cl1Top, row->cl1Top);
    ExpectMember("Cl1Coverage", c.Cl1Coverage, row->Cl1Coverage);
    ExpectMember("cl2Base", c.cl2Base, row->cl2Base);
    ExpectMember("cl2Top", c.cl2Top, row->cl2Top);
    ExpectMember("Cl2Coverage", c.Cl2Coverage, row->Cl2Coverage);
    ExpectMember("t0Deg", c.t0Deg, row->t0Deg);
    ExpectMember("Pressure", c.Pressure, row->Pressure);
  }
}

// In the EGLL line the first top would be 1200 + 3401 = 4601, above the second base of 2000, so it
// is lowered to 2000 - 1 = 1999. SCT250 gets the short top, 25000 + 200, because 25000 is also the
// base given to clear skies and unreadable heights and so does not count as known.
TEST(DecodeReportTest, WholeReports) {
  ExpectDecodes({
      {.line = "METAR KATL 201156Z 18010KT 10SM FEW050 SCT250 22/10 A2992 "
               "RMK AO2 SLP130",
       .ID = "KATL",
       .w0Dir = 180,
       .w0Spd = 10,
       .w0Gust = 0,
       .Visibility = 20,
       .VisibVary = false,
       .Thunder = false,
       .Precip = 0,
       .cl1Base = 5000,
       .cl1Top = 8401,
       .Cl1Coverage = 1,
       .cl2Base = 25000,
       .cl2Top = 25200,
       .Cl2Coverage = 3,
       .t0Deg = 22,
       .Pressure = InchesToHectopascals(2992)},
      {.line = "EGLL 201150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008",
       .ID = "EGLL",
       .w0Dir = 240,
       .w0Spd = 15,
       .w0Gust = 1,
       .Visibility = 110,
       .VisibVary = true,
       .Thunder = false,
       .Precip = 4,
       .cl1Base = 1200,
       .cl1Top = 1999,
       .Cl1Coverage = 6,
       .cl2Base = 2000,
       .cl2Top = 5401,
       .Cl2Coverage = 8,
       .t0Deg = 12,
       .Pressure = 1008},
      // The wind is found after words such as AUTO.
      {.line = "KATL 201156Z AUTO 18010KT 10SM CLR 22/10 A2992",
       .w0Dir = 180,
       .w0Spd = 10,
       .cl1Base = 25000,
       .t0Deg = 22},
      // A report that ends with its wind group keeps every starting value
      // but gets the completions.
      {.line = "KXYZ 201156Z 18010KT",
       .Visibility = 110,
       .VisibVary = false,
       .Precip = 0,
       .cl1Base = 0,
       .cl1Top = 200,
       .Cl1Coverage = 0,
       .cl2Base = 0,
       .cl2Top = 200,
       .t0Deg = 27,
       .Pressure = 1000},
      // A runway range is passed over.
      {.line = "EGLL 201150Z 24005KT 0600 R27L/0800 FG VV002 08/08 Q1020",
       .Visibility = 0.375,
       .VisibVary = true,
       .Precip = 0,
       .cl1Base = 200,
       .Cl1Coverage = 8,
       .t0Deg = 8,
       .Pressure = 1020},
  });
}

// The group after the station is the report's time; a report without one
// (its wind right after the station) keeps none.
TEST(DecodeReportTest, TheTimeGroupAfterTheStation) {
  // 201156Z is 11:56 on the 20th, 240 s before kLoadTime: 1776686400 - 240 = 1776686160. Only the
  // group directly after the station is tried, so COR in that place, or a wind group, leaves the
  // time empty even when a valid time follows.
  const struct {
    const char* line;
    std::optional<int64_t> time;
  } cases[] = {
      {"METAR KATL 201156Z 18010KT 10SM 22/10 A2992", 1776686160},
      {"KATL 201156Z AUTO 18010KT 10SM 22/10 A2992", 1776686160},
      {"KATL 18010KT 201156Z 10SM 22/10 A2992", std::nullopt},
      {"KATL COR 201156Z 18010KT 10SM 22/10 A2992", std::nullopt},
      {"KATL 2011XXZ 18010KT 10SM 22/10 A2992", std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedRandom random = ScriptedRandom::Always(0.0f);
    const std::optional<WeatherRow> row =
        DecodeReport(c.line, random, kLoadTime);
    ASSERT_TRUE(row.has_value()) << c.line;
    EXPECT_EQ(row->ReportTime, c.time) << c.line;
    // Decoding leaves Time at 0 whether or not the report carried a time of its own; that one goes
    // to ReportTime.
    EXPECT_EQ(row->Time, 0) << c.line;
  }
}

TEST(DecodeReportTest, LinesThatAreNotReports) {
  // Among these are a report type other than METAR, leading spaces, a station that is not four
  // letters followed by a space, and lines that lack a wind group before the remarks.
  const std::string lines[] = {
      "2001/04/20 12:00",
      "",
      "SPECI KATL 201156Z 18010KT 10SM CLR 22/10 A2992",
      "   KATL 201156Z 18010KT 10SM",
      "KXYZ 201156Z 10SM 22/10 A2992",  // no wind group
      "KATLX 201156Z 18010KT",
      "KATL201156Z 18010KT",
      "KATL 201156Z CLR",  // neither "/" nor "KT"
      "METAR",
      "METAR ",
      "KATL",
      "EGLL 201150Z RMK 24010KT",  // the wind is in the remarks
  };
  for (const std::string& line : lines) {
    ScriptedRandom random = ScriptedRandom::Always(0.0f);
    EXPECT_FALSE(DecodeReport(line, random, kLoadTime).has_value()) << line;
    // A line must be turned down before any random number is used, so that skipping it does not
    // shift the draws of the reports that follow.
    EXPECT_EQ(random.taken(), 0u) << line;
  }
}

// The first three characters are the direction and all digits after them the speed, so 180120KT is
// 180 degrees at 120 knots. VRB and slashes give direction 0. Converted speeds are rounded to the
// nearest knot: 5 m/s is 9.7 and gives 10, 10 m/s is 19.4 and gives 19, 37 km/h is 19.98 and gives
// 20.
TEST(DecodeReportTest, WindGroups) {
  ExpectDecodes({
      {.line = "KXYZ 201156Z VRB03KT 10SM", .w0Dir = 0, .w0Spd = 3},
      {.line = "KXYZ 201156Z 00000KT 10SM", .w0Dir = 0, .w0Spd = 0},
      {.line = "KXYZ 201156Z /////KT 10SM", .w0Dir = 0, .w0Spd = 0},
      {.line = "KXYZ 201156Z 18010G20KT 10SM",
       .w0Dir = 180,
       .w0Spd = 10,
       .w0Gust = 1},
      // Speeds of 100 knots or more are read whole.
      {.line = "KXYZ 201156Z 180120KT 10SM", .w0Dir = 180, .w0Spd = 120},
      {.line = "KXYZ 201156Z 270105G130KT 10SM",
       .w0Dir = 270,
       .w0Spd = 105,
       .w0Gust = 1},
      // Metres per second and kilometres per hour become knots.
      {.line = "UUEE 201200Z 27005MPS 9999 15/10", .w0Dir = 270, .w0Spd = 10},
      {.line = "UUEE 201200Z 27010MPS 9999 15/10", .w0Spd = 19},
      {.line = "UUEE 201200Z 27012G18MPS 9999 15/10", .w0Spd = 23, .w0Gust = 1},
      {.line = "XXXX 201200Z 09010KPH 9999 15/10", .w0Dir = 90, .w0Spd = 5},
      {.line = "XXXX 201200Z 09037KPH 9999 15/10", .w0Spd = 20},
      {.line = "XXXX 201200Z 090120KPH 9999 15/10", .w0Dir = 90, .w0Spd = 65},
      // The direction after a variable-direction group is not visibility.
      {.line = "KATL 201156Z 18010KT 170V230 10SM FEW050 22/10 A2992",
       .Visibility = 20,
       .t0Deg = 22},
  });
}

// Values are in statute miles. From 10 miles up, 10 is added: 10SM gives 20 and 15SM gives 25,
// while 7SM stays 7. Four digits are metres divided by 1600, so 5000 gives 3.125, but 9999 gives
// 110, which is also the starting value kept when a group can't be read. A zero denominator counts
// as 1, so 2 1/0SM is 2 + 1 = 3, and an unreadable fraction leaves the whole miles, as in 3 X/2SM.
TEST(DecodeReportTest, Visibility) {
  const std::pair<std::string, double> cases[] = {
      {"10SM", 20},     {"7SM", 7},       {"P6SM", 6},    {"3/4SM", 0.75},
      {"M1/4SM", 0.25}, {"1 1/2SM", 1.5}, {"2 1/0SM", 3}, {"1/0SM", 1},
      {"9999", 110},    {"0800", 0.5},    {"1600", 1},    {"5000", 3.125},
      {"9999NDV", 110}, {"CAVOK", 110},   {"SM", 110},    {"X/2SM", 110},
      {"1SM/2", 110},   {"3 X/2SM", 3},   {"1.5SM", 1.5}, {"15SM", 25},
  };
  for (const auto& [group, visibility] : cases) {
    // The temperature and pressure show that reading goes on at the right group, also after a
    // visibility of two groups such as 1 1/2SM, and that a slash in the visibility's place is not
    // taken for the temperature.
    ExpectDecodes({{.line = "KXYZ 201156Z 18010KT " + group + " 22/10 Q1010",
                    .Visibility = visibility,
                    .t0Deg = 22,
                    .Pressure = 1010}});
  }
}

TEST(DecodeReportTest, CavokGoesOnWithTheTemperature) {
  // CAVOK stands for visibility and clouds together and needs no cover draw, so the two draws are
  // for the two tops. Its base of 24000 counts as known, unlike the 25000 of CLR, and the top is
  // 24000 + 3401 = 27401.
  ScriptedRandom low({0.0f, 0.0f});
  const std::optional<WeatherRow> row = DecodeReport(
      "EDDF 201150Z 24010KT CAVOK 18/09 Q1015 NOSIG", low, kLoadTime);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->cl1Base, 24000);
  EXPECT_EQ(row->Cl1Coverage, 0);
  EXPECT_EQ(row->cl1Top, 27401);
  EXPECT_EQ(row->t0Deg, 18);
  EXPECT_EQ(row->Pressure, 1015);
  EXPECT_DOUBLE_EQ(row->Visibility, 110);

  // Just below 1, the draw adds 999 after truncation: 24000 + 3400 + 999 + 1 = 28400.
  ScriptedRandom high({kTopDraw, kTopDraw});
  EXPECT_EQ(
      DecodeReport("EDDF 201150Z 24010KT CAVOK 18/09 Q1015", high, kLoadTime)
          ->cl1Top,
      28400);
}

// The sign moves the code by one: -RA 4, RA 5, +SN 6, and with thunder 7, 8 and 9. Of two groups
// the later one counts, even when weaker: +RA -RA gives 4. But BR does not replace the 4 of -RA,
// nor does -RA replace the 8 of TSRA, and thunder stays set. VisibVary follows the last group
// alone, so BR HZ is false and HZ BR true.
TEST(DecodeReportTest, PresentWeather) {
  struct Case {
    std::string weather;
    int16_t precip;
    bool thunder;
    bool vary;
  };
  const Case cases[] = {
      {"-RA", 4, false, true},     {"RA", 5, false, true},
      {"+SN", 6, false, true},     {"SHRA", 5, false, true},
      {"-DZ", 1, false, true},     {"BR", 2, false, true},
      {"+TSRA", 9, true, true},    {"VCTS", 8, true, true},
      {"-TSRA", 7, true, true},    {"BR -RA", 4, false, true},
      {"-RA BR", 4, false, true},  {"+RA -RA", 4, false, true},
      {"TSRA -RA", 8, true, true}, {"-DZRA", 4, false, true},
      {"HZ", 0, false, false},     {"BR HZ", 2, false, false},
      {"HZ BR", 2, false, true},   {"FG", 0, false, true},
  };
  for (const Case& c : cases) {
    // The cloud base and temperature show that the search for clouds resumes after one weather
    // group as well as after two.
    ExpectDecodes(
        {{.line = "KXYZ 201156Z 18010KT 5SM " + c.weather + " OVC010 10/09",
          .VisibVary = c.vary,
          .Thunder = c.thunder,
          .Precip = c.precip,
          .cl1Base = 1000,
          .t0Deg = 10}});
  }
  ExpectDecodes({
      {.line = "KXYZ 201156Z 18010KT 10SM OVC010 10/09 A2992",
       .VisibVary = false,
       .Precip = 0},
      // The empty group left by the remarks is met as present weather.
      {.line = "KXYZ 201156Z 18010KT 10SM RMK AO2",
       .VisibVary = true,
       .Precip = 0},
      // Without a visibility group the weather sits at its place and is lost.
      {.line = "KXYZ 201156Z 18005KT -RA OVC010 10/09 A2992",
       .VisibVary = false,
       .Precip = 0,
       .cl1Base = 1000,
       .t0Deg = 10},
      // Two spaces give an empty group: here it takes the visibility's
      // place, and 10SM is then met as present weather.
      {.line = "KXYZ 201156Z 18010KT  10SM FEW050 22/10 A2992",
       .Visibility = 110,
       .VisibVary = true,
       .cl1Base = 5000,
       .t0Deg = 22},
  });
}

// A height that can't be read becomes 25000 and the cover is kept, as in VV/// and BKN015///. A
// first layer on the ground gives way to the next one: after OVC000 BKN010, layer 1 is the broken
// one at 1000 and layer 2 stays at 0. Alone, BKN000CB is kept, with the short top of 0 + 200.
// Layers hold the report's order even if the second is lower, as with SCT030TCU BKN020CB.
TEST(DecodeReportTest, CloudGroups) {
  ExpectDecodes({
      {.line = "KXYZ 201156Z 18010KT 10SM SKC 22/10",
       .cl1Base = 25000,
       .cl1Top = 25200,
       .Cl1Coverage = 0},
      {.line = "KXYZ 201156Z 18010KT 1/4SM FG VV002 10/09",
       .cl1Base = 200,
       .Cl1Coverage = 8},
      {.line = "KXYZ 201156Z 18010KT 1/4SM FG VV/// 10/09",
       .cl1Base = 25000,
       .Cl1Coverage = 8},
      {.line = "KXYZ 201156Z 18010KT 10SM BKN015/// 10/09",
       .cl1Base = 25000,
       .Cl1Coverage = 6},
      {.line = "KXYZ 201156Z 18010KT 1/2SM FG OVC000 BKN010 10/09 A2992",
       .cl1Base = 1000,
       .Cl1Coverage = 6,
       .cl2Base = 0,
       .t0Deg = 10,
       .Pressure = InchesToHectopascals(2992)},
      {.line = "KXYZ 201156Z 18010KT 5SM BKN000CB 10/09",
       .cl1Base = 0,
       .cl1Top = 200,
       .Cl1Coverage = 6},
      {.line = "KXYZ 201156Z 18010KT 10SM SCT030TCU BKN020CB 10/09",
       .cl1Base = 3000,
       .Cl1Coverage = 3,
       .cl2Base = 2000,
       .Cl2Coverage = 6},
      // A third layer changes nothing; the search passes over it.
      {.line = "KXYZ 201156Z 18010KT 10SM FEW010 SCT020 BKN030 15/10 A3001",
       .cl1Base = 1000,
       .cl2Base = 2000,
       .t0Deg = 15,
       .Pressure = InchesToHectopascals(3001)},
      // A group without a cover word sets nothing.
      {.line = "KXYZ 201156Z 18010KT 9999 FEW010 NSC 15/10 Q1012",
       .cl1Base = 1000,
       .cl2Base = 0,
       .Cl2Coverage = 0,
       .t0Deg = 15,
       .Pressure = 1012},
      // Clear sky as the second layer has no height of its own.
      {.line = "KXYZ 201156Z 18010KT 10SM FEW010 SKC 15/10",
       .cl2Base = 0,
       .cl2Top = 200,
       .Cl2Coverage = 0},
  });
}

// Draws in order: layer 1 cover, layer 2 cover, layer 2 top, layer 1 top.
TEST(DecodeReportTest, CloudDrawsComeInOrderAndSpanTheirRanges) {
  const std::string line =
      "KXYZ 201156Z 18010KT 10SM SCT040 BKN080 15/10 Q1012";
  // Four different values, so that a change in the order of draws shows: with 0.25 in place of
  // 0.5, the cover of layer 1 would be 3, not 4.
  ScriptedRandom ordered({0.5f, 0.25f, 0.75f, 0.125f});
  std::optional<WeatherRow> row = DecodeReport(line, ordered, kLoadTime);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(ordered.taken(), 4u);
  // Covers are truncated, not rounded: 4.5 gives 4, and below 6.5 gives 6.
  EXPECT_EQ(row->Cl1Coverage, 4);             // 3 * 0.5 + 3
  EXPECT_EQ(row->Cl2Coverage, 6);             // 2 * 0.25 + 6
  EXPECT_EQ(row->cl2Top, 8000 + 3400 + 751);  // 1000 * 0.75 + 1
  EXPECT_EQ(row->cl1Top, 4000 + 3400 + 126);  // 1000 * 0.125 + 1

  ScriptedRandom low({0.0f, 0.0f, 0.0f, 0.0f});
  row = DecodeReport(line, low, kLoadTime);
  EXPECT_EQ(row->Cl1Coverage, 3);
  EXPECT_EQ(row->Cl2Coverage, 6);
  EXPECT_EQ(row->cl2Top, 11401);
  EXPECT_EQ(row->cl1Top, 7401);

  // The highest draw must not reach the next cover: SCT ends at 5 and BKN at 7, so neither turns
  // into the 8 of an overcast. The top of layer 1 would be 4000 + 4400 = 8400 and is cut to 8000 -
  // 1.
  ScriptedRandom high({kTopDraw, kTopDraw, kTopDraw, kTopDraw});
  row = DecodeReport(line, high, kLoadTime);
  EXPECT_EQ(row->Cl1Coverage, 5);
  EXPECT_EQ(row->Cl2Coverage, 7);
  EXPECT_EQ(row->cl2Top, 12400);
  EXPECT_EQ(row->cl1Top, 7999) << "lowered below layer 2";
}

TEST(DecodeReportTest, CoverAndTopRangesOfEachWord) {
  struct Case {
    std::string clouds;
    // FEW, SCT and BKN use one draw each for their cover; CLR and OVC have a fixed one and use
    // none. Two more go to the tops, even when there is no second layer, which is why FEW050 takes
    // 3 and CLR 2. A top without a known base spans 200 to 1199 above it, without the extra 1 that
    // known bases get.
    size_t draws;
    int32_t low_cover, high_cover, low_top1, high_top1, low_top2, high_top2;
  };
  const Case cases[] = {
      {"FEW050", 3, 1, 2, 8401, 9400, 200, 1199},
      {"BKN012 OVC020", 3, 6, 7, 1999, 1999, 5401, 6400},
      {"CLR", 2, 0, 0, 25200, 26199, 200, 1199},
      {"OVC008", 2, 8, 8, 4201, 5200, 200, 1199},
  };
  for (const Case& c : cases) {
    const std::string line = "KXYZ 201156Z 18010KT 10SM " + c.clouds + " 1/1";
    SCOPED_TRACE(line);
    ScriptedRandom low(std::vector<float>(c.draws, 0.0f));
    ScriptedRandom high(std::vector<float>(c.draws, kTopDraw));
    const std::optional<WeatherRow> lows = DecodeReport(line, low, kLoadTime);
    const std::optional<WeatherRow> highs = DecodeReport(line, high, kLoadTime);
    ASSERT_TRUE(lows && highs);
    EXPECT_EQ(low.taken(), c.draws);
    EXPECT_EQ(lows->Cl1Coverage, c.low_cover);
    EXPECT_EQ(highs->Cl1Coverage, c.high_cover);
    EXPECT_EQ(lows->cl1Top, c.low_top1);
    EXPECT_EQ(highs->cl1Top, c.high_top1);
    EXPECT_EQ(lows->cl2Top, c.low_top2);
    EXPECT_EQ(highs->cl2Top, c.high_top2);
  }
}

TEST(DecodeReportTest, TemperatureAndPressure) {
  // A leading M means minus, and only the part before the slash is used, so the M of 05/M02 does
  // not touch the 5.
  const std::pair<std::string, int16_t> temperatures[] = {
      {"22/10", 22},  {"M05/M10", -5}, {"05/M02", 5},
      {"M00/M01", 0}, {"M5/M7", 27},  // unreadable digits leave the starting
                                      // value
  };
  for (const auto& [group, degrees] : temperatures) {
    ExpectDecodes({{.line = "KXYZ 201156Z 18010KT 10SM FEW050 " + group,
                    .t0Deg = degrees}});
  }
  // Digits after Q are whole hPa, leading zero included. A group with no readable digits keeps the
  // starting value of 1000.
  const std::pair<std::string, double> pressures[] = {
      {"A2992", InchesToHectopascals(2992)},
      {"A3001", InchesToHectopascals(3001)},
      {"Q0998", 998},
      {"Q1013", 1013},
      {"Q////", 1000},
      {"A", 1000},
  };
  for (const auto& [group, hectopascals] : pressures) {
    ExpectDecodes({{.line = "KXYZ 201156Z 18010KT 10SM FEW050 22/10 " + group,
                    .Pressure = hectopascals}});
  }
  // The cases above take their expected values from the helper itself, so it is checked once
  // against a written-out number: 29.92 / 0.02953.
  EXPECT_NEAR(InchesToHectopascals(2992), 1013.2069, 1e-4);

  ExpectDecodes({
      // No temperature: the search finds the pressure.
      {.line = "KXYZ 201156Z 18005KT 10SM FEW050 SCT250 BKN300 A2992",
       .t0Deg = 27,
       .Pressure = InchesToHectopascals(2992)},
      // Only the group right after the temperature is the pressure.
      {.line = "KXYZ 201156Z 18005KT 10SM FEW050 22/10 NOSIG A2992",
       .t0Deg = 22,
       .Pressure = 1000},
      // The search stops at a late weather group holding an "A".
      {.line = "KXYZ 201156Z 18005KT 10SM FEW050 SCT060 BKN070 RA A2992",
       .Pressure = 1000},
      // Slashes after a later cloud group do not make it the temperature.
      {.line = "KXYZ 201156Z 18005KT 10SM FEW010 SCT020 BKN030/// 15/10 A2992",
       .t0Deg = 15,
       .Pressure = InchesToHectopascals(2992)},
      // The pressure in the second layer's place is examined there only.
      {.line = "KXYZ 201156Z 18005KT 10SM CLR A2992",
       .t0Deg = 27,
       .Pressure = 1000},
  });
}

TEST(CutGroupsTest, CutsAtSpacesAndEndsAtTheRemarks) {
  // A single space at the end adds no group, two add one empty group. The remarks begin at a group
  // that starts with RMK, so RMKX ends the line and leaves an empty group in its place, while XRMK
  // is an ordinary group.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"KATL 201156Z 18010KT 10SM FEW050 SCT250 22/10 A2992 RMK AO2 SLP130",
       {"KATL", "201156Z", "18010KT", "10SM", "FEW050", "SCT250", "22/10",
        "A2992", ""}},
      {"KATL  18010KT", {"KATL", "", "18010KT"}},
      {"KATL 18010KT ", {"KATL", "18010KT"}},
      {"KATL 18010KT  ", {"KATL", "18010KT", ""}},
      {"KATL RMKX", {"KATL", ""}},
      {"KATL XRMK", {"KATL", "XRMK"}},
  };
  for (const auto& [line, expected] : cases) {
    const ReportGroups groups = CutGroups(line);
    std::vector<std::string> actual;
    for (size_t i = 0; i < groups.count(); ++i) {
      actual.emplace_back(groups.At(i));
    }
    EXPECT_EQ(actual, expected) << line;
  }
}

// With 44 extra layers the 50th group is the last BKN030 and the temperature is lost; with 42 the
// pressure is the 50th and still counts.
TEST(DecodeReportTest, OnlyTheFirstFiftyGroupsCount) {
  auto line_with_layers = [](int extra) {
    std::string line = "KXYZ 201156Z 18010KT 10SM FEW010 SCT020";
    for (int i = 0; i < extra; ++i) line += " BKN030";
    return line + " 22/10 A2992";
  };
  // 6 + 43 groups: the temperature is the 50th, the pressure is dropped.
  ExpectDecodes({{.line = line_with_layers(43), .t0Deg = 22, .Pressure = 1000},
                 {.line = line_with_layers(44), .t0Deg = 27, .Pressure = 1000},
                 {.line = line_with_layers(42),
                  .t0Deg = 22,
                  .Pressure = InchesToHectopascals(2992)}});
  // The line has 6 + 100 + 2 = 108 groups, and the count stops at the limit instead of growing
  // past it.
  EXPECT_EQ(CutGroups(line_with_layers(100)).count(), kMaxReportGroups);
}

TEST(DecodeReportTest, EveryPrefixOfOddLinesIsSafe) {
  // The third line holds a null byte, so its length of 30 is given; built from the literal alone,
  // the string would end after "KATL ".
  const std::string lines[] = {
      "METAR KATL 201156Z 18010KT 1 1/2SM R09/2000V4000FT +TSRA BKN000CB "
      "OVC010TCU M05/M10 A2992 RMK",
      "EDDF 201150Z VRB120G150MPS CAVOK //////// Q////",
      std::string("KATL \0\xff/KT \xfe\x80 M 1/SM 1 /SM ///", 30),
      "ABCD KT / SM CAVOK V VV/// SKC CLR FEW SCT BKN OVC A Q M",
  };
  for (const std::string& line : lines) {
    // Sizes run from the empty line to the whole one, so each group is also met cut off at every
    // character. Whether a prefix decodes is left open; only the number of draws is checked.
    for (size_t size = 0; size <= line.size(); ++size) {
      ScriptedRandom random = ScriptedRandom::Always(0.5f);
      DecodeReport(std::string_view(line).substr(0, size), random, kLoadTime);
      // Two covers and two tops are the most that one report can ask for.
      EXPECT_LE(random.taken(), 4u);
    }
  }
}

}  // namespace
}  // namespace vantrel
