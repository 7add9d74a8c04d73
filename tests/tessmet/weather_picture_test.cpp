/*
 * Checks how a log of weather calls becomes a picture held as plain data: cloud bands, wind
 * arrows, temperature marks, precipitation, haze, captions and notes. DrawLog takes the lines
 * oldest first, skips what is malformed and lets the latest good call of each name count. The
 * ground comes from the first number of upd_temps and is 0 without that call; heights are then
 * fitted between the ground and 40,000 ft. TakeCall is the step that accepts or refuses a single
 * parsed call. The tests feed in short logs and compare the resulting fields, so no drawing
 * surface is needed.
 */
#include "weather_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vantrel::standin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One application as the program makes it, for a station 1,026 ft above sea
// level: broken cloud with icing at 2,026 ft under an overcast at 4,026 ft,
// a west wind at the surface backing aloft, light rain.
const std::vector<std::string> kApplication = {
    "upd_temps 1026 59 20000 23 30000 5 40000 -6 1013.25",
    "upd_visib 10",
    "upd_cloud2 4026 8026 8 300 8 0 12.5",
    "upd_cloud1 2026 3999 5 100 8 1 40",
    "upd_wind0 5526 12 270 1.2 0",
    "upd_wind1 5526 14526 20 250 3.3 1",
    "upd_wind2 14526 33526 40 230 10 0",
    "upd_wind3 33526 81026 60 210 20 0",
    "upd_RainSnow 2 1",
};

// The lines are taken by value, so the shared constant stays as it is. The added lines come last
// and therefore count as the newer calls.
std::vector<std::string> With(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST(WeatherPictureTest, CloudLayersLieBetweenTheirBasesAndTopsShadedByCover) {
  const WeatherPicture picture = DrawLog(kApplication);
  EXPECT_EQ(picture.ground_feet, 1026);
  ASSERT_EQ(picture.clouds.size(), 2u);
  // The log sends layer 2 before layer 1, yet layer 1 comes first here: bands are ordered by layer
  // and not by call. In "2026 3999 5 100 8 1 40" the base, top and cover come first, and the sixth
  // number, 1, adds the icing to the label.
  const CloudBand& lower = picture.clouds[0];
  EXPECT_EQ(lower.layer, 1);
  EXPECT_EQ(lower.base_feet, 2026);
  EXPECT_EQ(lower.top_feet, 3999);
  EXPECT_EQ(lower.oktas, 5);
  EXPECT_DOUBLE_EQ(lower.shade, 5.0 / 8);
  EXPECT_FALSE(lower.cut_at_top);
  EXPECT_EQ(lower.label, "BKN 5/8, 2,026\u20133,999 ft, icing");
  const CloudBand& upper = picture.clouds[1];
  EXPECT_EQ(upper.layer, 2);
  EXPECT_EQ(upper.base_feet, 4026);
  EXPECT_EQ(upper.top_feet, 8026);
  EXPECT_EQ(upper.oktas, 8);
  EXPECT_DOUBLE_EQ(upper.shade, 1);
  EXPECT_EQ(upper.label, "OVC 8/8, 4,026\u20138,026 ft");
  EXPECT_THAT(picture.notes, IsEmpty());
}

TEST(WeatherPictureTest, CoverInOktasGivesTheShadeAndTheReportsWord) {
  struct Case {
    const char* coverage;
    int oktas;  // 0: no band
    const char* word;
  };
  // The words change with the cover: 1 and 2 are FEW, 3 and 4 SCT, 7 is BKN and 8 OVC. Cover is
  // held to 0 to 8, so 9 is drawn as 8 with shade 1, while -3 and 0.4 come to no cover and give no
  // band.
  for (const Case& c : std::vector<Case>{{"0", 0, ""},
                                         {"0.4", 0, ""},
                                         {"1", 1, "FEW 1/8"},
                                         {"2", 2, "FEW 2/8"},
                                         {"3", 3, "SCT 3/8"},
                                         {"4", 4, "SCT 4/8"},
                                         {"7", 7, "BKN 7/8"},
                                         {"8", 8, "OVC 8/8"},
                                         {"9", 8, "OVC 8/8"},  // beyond the sky
                                         {"-3", 0, ""}}) {
    SCOPED_TRACE(c.coverage);
    // Base and top are in order and inside the picture, so the cover alone decides whether there
    // is a band.
    const WeatherPicture picture = DrawLog(
        {std::string("upd_cloud1 3000 4000 ") + c.coverage + " 0 8 0 0"});
    if (c.oktas == 0) {
      EXPECT_THAT(picture.clouds, IsEmpty());
      continue;
    }
    ASSERT_EQ(picture.clouds.size(), 1u);
    EXPECT_EQ(picture.clouds[0].oktas, c.oktas);
    EXPECT_DOUBLE_EQ(picture.clouds[0].shade, c.oktas / 8.0);
    EXPECT_THAT(picture.clouds[0].label, HasSubstr(c.word));
  }
}

TEST(WeatherPictureTest, AThunderstormIsCloudTypeTen) {
  // The type is the fifth number, 10 in the first call and 8 in the second.
  const WeatherPicture picture = DrawLog(
      {"upd_cloud1 3000 9000 6 0 10 0 0", "upd_cloud2 12000 14000 3 0 8 0 0"});
  ASSERT_EQ(picture.clouds.size(), 2u);
  EXPECT_TRUE(picture.clouds[0].thunderstorm);
  EXPECT_THAT(picture.clouds[0].label, HasSubstr("thunderstorm"));
  EXPECT_FALSE(picture.clouds[1].thunderstorm);
}

// The direction sent is where the wind blows from; the arrow, drawn seen from
// above with north up, points downwind.
TEST(WeatherPictureTest, WindArrowsPointTheWayTheWindBlows) {
  struct Case {
    const char* direction;
    double from;
    double toward;
    double dx;  // east
    double dy;  // south
  };
  // The sine and cosine of 45 degrees.
  const double half = 0.7071067811865476;
  // Directions are first brought into 0 up to but not including 360, so 360 becomes 0, -90 becomes
  // 270 and 450 becomes 90. The way the wind blows is half a turn on: 270 + 180 = 450, which is
  // 90. With y growing downward, dx is the sine of that angle and dy its negated cosine; for 225
  // degrees this gives -0.707 and +0.707.
  for (const Case& c : std::vector<Case>{
           {"270", 270, 90, 1, 0},  // a west wind blows to the east
           {"90", 90, 270, -1, 0},  // an east wind to the west
           {"360", 0, 180, 0, 1},   // a north wind to the south
           {"0", 0, 180, 0, 1},
           {"180", 180, 0, 0, -1},        // a south wind to the north
           {"45", 45, 225, -half, half},  // north-east to south-west
           {"-90", 270, 90, 1, 0},        // out of range, still a west wind
           {"450", 90, 270, -1, 0},
       }) {
    SCOPED_TRACE(c.direction);
    const WeatherPicture picture =
        DrawLog({std::string("upd_wind0 5000 15 ") + c.direction + " 0 0"});
    ASSERT_EQ(picture.winds.size(), 1u);
    const WindArrow& arrow = picture.winds[0];
    EXPECT_DOUBLE_EQ(arrow.from_degrees, c.from);
    EXPECT_DOUBLE_EQ(arrow.toward_degrees, c.toward);
    // The sine of 180 degrees does not come out as exactly 0 in floating point, hence a tolerance.
    EXPECT_NEAR(arrow.dx, c.dx, 1e-9);
    EXPECT_NEAR(arrow.dy, c.dy, 1e-9);
    EXPECT_FALSE(arrow.calm);
  }
}

TEST(WeatherPictureTest, WindLayersKeepTheirHeightsSpeedsAndGusts) {
  const WeatherPicture picture = DrawLog(kApplication);
  ASSERT_EQ(picture.winds.size(), 4u);
  // The arrow stands halfway between base and top as drawn. For the surface layer that is (1026 +
  // 5526) / 2 = 3276, and for the top layer, cut at 40,000 ft, (33526 + 40000) / 2 = 36763. The
  // 5526 sent with upd_wind0 is itself the top and is not added to the ground. A last number of 1
  // in the call marks gusts.
  struct Expected {
    int layer;
    double base, top, at, speed;
    bool gust;
    const char* label;
  };
  const std::vector<Expected> expected = {
      // The surface layer reaches from the ground to its depth.
      {0, 1026, 5526, 3276, 12, false, "270\u00b0 12 kt"},
      {1, 5526, 14526, 10026, 20, true, "250\u00b0 20 kt, gusts"},
      {2, 14526, 33526, 24026, 40, false, "230\u00b0 40 kt"},
      // The top layer goes on to 81,026 ft; its arrow stands in the part
      // that is shown.
      {3, 33526, 40000, 36763, 60, false, "210\u00b0 60 kt"},
  };
  for (size_t at = 0; at < expected.size(); ++at) {
    SCOPED_TRACE(at);
    const WindArrow& arrow = picture.winds[at];
    const Expected& e = expected[at];
    EXPECT_EQ(arrow.layer, e.layer);
    EXPECT_EQ(arrow.base_feet, e.base);
    EXPECT_EQ(arrow.top_feet, e.top);
    EXPECT_EQ(arrow.at_feet, e.at);
    EXPECT_EQ(arrow.speed_knots, e.speed);
    EXPECT_EQ(arrow.gust, e.gust);
    EXPECT_EQ(arrow.label, e.label);
  }
}

TEST(WeatherPictureTest, ACalmWindHasNoWay) {
  // A direction of 270 is sent, but with no speed it counts for nothing: the arrow has no length
  // and the label leaves the direction out.
  const WeatherPicture picture = DrawLog({"upd_wind0 4000 0 270 0 0"});
  ASSERT_EQ(picture.winds.size(), 1u);
  EXPECT_TRUE(picture.winds[0].calm);
  EXPECT_EQ(picture.winds[0].dx, 0);
  EXPECT_EQ(picture.winds[0].dy, 0);
  EXPECT_EQ(picture.winds[0].label, "calm");
}

TEST(WeatherPictureTest, TemperatureLayersStandAtTheirAltitudes) {
  // upd_temps carries four pairs of altitude and degrees followed by the pressure, so 1026 and 59
  // make the first mark. The marks keep the order of the pairs.
  const WeatherPicture picture = DrawLog(kApplication);
  ASSERT_EQ(picture.temperatures.size(), 4u);
  std::vector<double> altitudes;
  std::vector<std::string> labels;
  for (const TemperatureMark& mark : picture.temperatures) {
    altitudes.push_back(mark.at_feet);
    labels.push_back(mark.label);
  }
  EXPECT_THAT(altitudes, ElementsAre(1026, 20000, 30000, 40000));
  EXPECT_THAT(labels,
              ElementsAre("59\u00b0F at 1,026 ft", "23\u00b0F at 20,000 ft",
                          "5\u00b0F at 30,000 ft", "-6\u00b0F at 40,000 ft"));
  EXPECT_EQ(picture.temperatures[3].degrees, -6);
}

TEST(WeatherPictureTest, VisibilityPrecipitationAndPressureAreCaptioned) {
  const WeatherPicture picture = DrawLog(kApplication);
  // The order of the captions is fixed and not that of the log, where the pressure arrives in the
  // first call and the rain in the last.
  EXPECT_THAT(picture.captions,
              ElementsAre("Visibility 10 statute miles", "Rain, level 2",
                          "Pressure 1013.25 hPa"));
  EXPECT_EQ(picture.visibility_miles, 10);
  // Haze begins below 5 miles, so 10 miles gives none.
  EXPECT_EQ(picture.haze, 0);
  // Rain falls from the lowest cloud to the ground.
  ASSERT_TRUE(picture.precipitation.has_value());
  EXPECT_EQ(picture.precipitation->level, 2);
  EXPECT_FALSE(picture.precipitation->snow);
  EXPECT_EQ(picture.precipitation->from_feet, 2026);
  EXPECT_EQ(picture.precipitation->to_feet, 1026);
}

TEST(WeatherPictureTest, PrecipitationByLevelAndKind) {
  struct Case {
    const char* call;
    const char* caption;
    bool falls;
    bool snow;
    double level;
    double from;
  };
  // The caption tells the level as sent, while the level drawn stops at 5: a 10 is captioned as 10
  // and drawn as 5, and 2.5 is kept in both. Kind 1 is rain and 2 is snow; an unknown kind is
  // named by its number and is not drawn as snow. Level 0 means that nothing falls, whatever the
  // kind.
  for (const Case& c : std::vector<Case>{
           {"upd_RainSnow 0 1", "No precipitation", false, false, 0, 0},
           {"upd_RainSnow 0 2", "No precipitation", false, false, 0, 0},
           {"upd_RainSnow 3 2", "Snow, level 3", true, true, 3, 3000},
           {"upd_RainSnow 5 1", "Rain, level 5", true, false, 5, 3000},
           // Stored codes that the program passes on unchanged.
           {"upd_RainSnow 10 1", "Rain, level 10", true, false, 5, 3000},
           {"upd_RainSnow 2.5 1", "Rain, level 2.5", true, false, 2.5, 3000},
           {"upd_RainSnow 1 7", "Precipitation of kind 7, level 1", true, false,
            1, 3000},
       }) {
    SCOPED_TRACE(c.call);
    // With no upd_temps there is no pressure caption, which leaves the precipitation as the only
    // one.
    const WeatherPicture picture =
        DrawLog({"upd_cloud1 3000 5000 6 0 8 0 0", c.call});
    EXPECT_THAT(picture.captions, ElementsAre(c.caption));
    ASSERT_EQ(picture.precipitation.has_value(), c.falls);
    // There is no value to look into when nothing falls, so the remaining fields of such a case go
    // unused.
    if (!c.falls) continue;
    EXPECT_EQ(picture.precipitation->snow, c.snow);
    EXPECT_EQ(picture.precipitation->level, c.level);
    EXPECT_EQ(picture.precipitation->from_feet, c.from);
  }
  // Without a cloud the rain still falls, from a fixed height.
  const WeatherPicture clear =
      DrawLog({"upd_temps 500 50 20000 14 30000 -4 40000 -10 1000",
               "upd_RainSnow 1 1"});
  ASSERT_TRUE(clear.precipitation.has_value());
  // The fall starts 8,000 ft above the ground: 500 + 8000 = 8500.
  EXPECT_EQ(clear.precipitation->from_feet, 8500);
  EXPECT_EQ(clear.precipitation->to_feet, 500);
}

TEST(WeatherPictureTest, PoorVisibilityThickensTheHaze) {
  struct Case {
    const char* miles;
    double haze;
  };
  // Haze is 1 minus a fifth of the miles, held to 0 to 1. So 2.5 miles gives 0.5, 0.0625 gives 1 -
  // 0.0125 = 0.9875, 20 would give -3 and becomes 0, and -1 would give 1.2 and becomes 1.
  for (const Case& c : std::vector<Case>{{"20", 0},
                                         {"5", 0},
                                         {"2.5", 0.5},
                                         {"0.0625", 0.9875},
                                         {"0", 1},
                                         {"-1", 1}}) {
    SCOPED_TRACE(c.miles);
    const WeatherPicture picture =
        DrawLog({std::string("upd_visib ") + c.miles});
    EXPECT_DOUBLE_EQ(picture.haze, c.haze);
    ASSERT_EQ(picture.captions.size(), 1u);
    // Only the haze is limited. The caption repeats the number sent, even a negative one.
    EXPECT_EQ(picture.captions[0],
              std::string("Visibility ") + c.miles + " statute miles");
  }
}

// What lies above 40,000 ft is cut off at the top or, when it starts there,
// named under the picture instead.
TEST(WeatherPictureTest, EverythingAboveFortyThousandFeetIsClamped) {
  // The values sit on both sides of the limit. Wind layer 2 ends at exactly 40,000 ft and is drawn
  // whole, while layer 3 starts there and has nothing left to show. A temperature at 40,001 ft is
  // out, although one at exactly 40,000 ft would still be marked.
  const WeatherPicture picture = DrawLog({
      "upd_temps 0 59 20000 23 45000 5 40001 -6 1013",
      "upd_cloud1 35000 45000 4 0 0 0 0",
      "upd_cloud2 41000 43000 8 0 0 0 0",
      "upd_wind0 5000 10 270 0 0",
      "upd_wind1 5000 20000 20 260 0 0",
      "upd_wind2 20000 40000 30 250 0 0",
      "upd_wind3 40000 80000 40 240 0 0",
  });
  ASSERT_EQ(picture.clouds.size(), 1u);
  EXPECT_EQ(picture.clouds[0].base_feet, 35000);
  EXPECT_EQ(picture.clouds[0].top_feet, 40000);
  EXPECT_TRUE(picture.clouds[0].cut_at_top);
  // The label tells the layer as sent.
  EXPECT_EQ(picture.clouds[0].label, "SCT 4/8, 35,000\u201345,000 ft");

  ASSERT_EQ(picture.winds.size(), 3u);
  EXPECT_EQ(picture.winds[2].layer, 2);
  EXPECT_EQ(picture.winds[2].top_feet, 40000);

  ASSERT_EQ(picture.temperatures.size(), 2u);
  EXPECT_EQ(picture.temperatures[1].at_feet, 20000);

  // Notes come in the order clouds, winds, temperatures, and give the heights as sent.
  EXPECT_THAT(
      picture.notes,
      ElementsAre("Cloud layer 2, OVC 8/8, from 41,000 ft: above the picture",
                  "Wind layer 3, 240\u00b0 at 40 kt, from 40,000 ft: above "
                  "the picture",
                  "Temperature 5\u00b0F at 45,000 ft: above the picture",
                  "Temperature -6\u00b0F at 40,001 ft: above the picture"));
}

TEST(WeatherPictureTest, NothingBelowTheGroundIsDrawnUnderIt) {
  // The ground is at 2,000 ft. The fog keeps its part from 2,000 to 2,600 ft, and the layer that
  // ends at 900 ft has no part left and becomes a note.
  const WeatherPicture picture = DrawLog({
      "upd_temps 2000 40 20000 4 30000 -14 40000 -20 990",
      "upd_cloud1 1500 2600 8 0 8 0 0",  // fog from below the station
      "upd_cloud2 0 900 3 0 0 0 0",      // wholly under the ground
      "upd_wind1 -500 9000 20 250 0 0",
  });
  EXPECT_EQ(picture.ground_feet, 2000);
  ASSERT_EQ(picture.clouds.size(), 1u);
  EXPECT_EQ(picture.clouds[0].base_feet, 2000);
  EXPECT_EQ(picture.clouds[0].top_feet, 2600);
  EXPECT_THAT(picture.notes,
              ElementsAre("Cloud layer 2, SCT 3/8, up to 900 ft: below the "
                          "ground"));
  ASSERT_EQ(picture.winds.size(), 1u);
  EXPECT_EQ(picture.winds[0].base_feet, 2000);
  // Halfway between the raised base and the top: (2000 + 9000) / 2 = 5500. Using the -500 sent
  // would have put the arrow at 4,250 ft.
  EXPECT_EQ(picture.winds[0].at_feet, 5500);
}

// Before the first call, and with the winds switched off in the program, the
// missing parts are simply not there.
TEST(WeatherPictureTest, MissingCallsLeaveTheirPartsOut) {
  const WeatherPicture empty = DrawLog({});
  EXPECT_EQ(empty.ground_feet, 0);
  EXPECT_THAT(empty.clouds, IsEmpty());
  EXPECT_THAT(empty.winds, IsEmpty());
  EXPECT_THAT(empty.temperatures, IsEmpty());
  EXPECT_THAT(empty.captions, IsEmpty());
  // An absent value keeps "not told yet" apart from a visibility of 0 miles, which is the thickest
  // haze.
  EXPECT_FALSE(empty.visibility_miles.has_value());
  EXPECT_FALSE(empty.precipitation.has_value());

  const WeatherPicture no_winds = DrawLog({
      "upd_temps 300 50 20000 14 30000 -4 40000 -10 1000",
      "upd_visib 8",
      // A clear sky: the layer is sent high and without cover.
      "upd_cloud2 300 1200 0 0 8 0 0",
      "upd_cloud1 25300 26000 0 0 0 0 0",
      "upd_RainSnow 0 1",
  });
  EXPECT_THAT(no_winds.clouds, IsEmpty());
  EXPECT_THAT(no_winds.winds, IsEmpty());
  EXPECT_EQ(no_winds.temperatures.size(), 4u);
  EXPECT_EQ(no_winds.ground_feet, 300);
  // A layer without cover is dropped silently. Notes are for layers that exist but lie outside the
  // picture.
  EXPECT_THAT(no_winds.notes, IsEmpty());
}

TEST(WeatherPictureTest, GarbageIsLeftOutAndTheLastGoodCallStays) {
  // A call counts only with a known name, exactly its own count of numbers and every number
  // finite. The counts are 1 for upd_visib, 2 for upd_RainSnow, 5 for upd_wind0, 6 for the other
  // winds, 7 for a cloud layer and 9 for upd_temps. Stray bytes before the name or a space at the
  // end spoil the line as well.
  const std::vector<std::string> garbage = {
      "",
      "upd_visib",
      "upd_visib 1 2",
      "upd_visib x",
      "upd_visib nan",
      "upd_cloud1 inf 4000 8 0 8 0 0",
      "upd_cloud1 3000 4000 8 0 8 0",
      "upd_wind4 1 2 3 4 5 6",
      "upd_wind 1 2 3 4 5 6",
      "upd_windX 1 2 3 4 5 6",
      "upd_wind0 5000 10 270 0",
      "upd_temps 1 2 3",
      "get_alt",
      "upd_RainSnow 1",
      "\xff\xfe upd_visib 3",
      "upd_visib 3 ",
  };
  const WeatherPicture alone = DrawLog(garbage);
  EXPECT_EQ(alone.ground_feet, 0);
  EXPECT_THAT(alone.clouds, IsEmpty());
  EXPECT_THAT(alone.winds, IsEmpty());
  EXPECT_THAT(alone.captions, IsEmpty());

  // The bad lines come after the good ones, so any that slipped through would be the newest and
  // win. "upd_visib 3 " taken as good, for one, would change the caption from 10 miles to 3.
  const WeatherPicture after = DrawLog(With(kApplication, garbage));
  const WeatherPicture before = DrawLog(kApplication);
  EXPECT_EQ(after.clouds.size(), before.clouds.size());
  EXPECT_EQ(after.winds.size(), before.winds.size());
  EXPECT_EQ(after.captions, before.captions);
  EXPECT_EQ(after.ground_feet, before.ground_feet);

  // These calls are already split into name and numbers, so TakeCall has to check the name, the
  // count and finiteness itself and cannot lean on the parsing of the text.
  AppliedWeather weather;
  for (const LoggedCall& call : std::vector<LoggedCall>{
           {"upd_visib", {}},
           {"upd_visib", {std::numeric_limits<double>::quiet_NaN()}},
           {"upd_wind2", {1, 2, 3, 4, 5}},
           {"upd_cloud3", {1, 2, 3, 4, 5, 6, 7}}}) {
    EXPECT_FALSE(TakeCall(weather, call)) << call.name;
  }
  // Refused calls do not keep the same weather from taking a good one afterwards.
  EXPECT_TRUE(TakeCall(weather, {"upd_visib", {3}}));
}

TEST(WeatherPictureTest, OddNumbersStayInsideThePicture) {
  // These numbers are finite and therefore accepted, however absurd. The checks below ask only for
  // what must hold for any drawn item: it lies between the ground and the top of the picture, and
  // no base is above its top.
  const WeatherPicture picture = DrawLog({
      "upd_temps 1e300 59 -1e300 23 30000 5 40000 -6 1e300",
      "upd_cloud1 5000 3000 6 0 8 0 0",  // the top under the base
      "upd_cloud2 -1e300 1e300 8 0 8 0 0",
      "upd_wind1 1e300 -1e300 1e300 1e300 0 0",
  });
  // A ground above the picture is the picture's top.
  EXPECT_EQ(picture.ground_feet, 40000);
  for (const CloudBand& band : picture.clouds) {
    EXPECT_GE(band.base_feet, picture.ground_feet);
    EXPECT_LE(band.top_feet, kPictureTopFeet);
    EXPECT_LE(band.base_feet, band.top_feet);
  }
  for (const WindArrow& arrow : picture.winds) {
    EXPECT_GE(arrow.at_feet, picture.ground_feet);
    EXPECT_LE(arrow.at_feet, kPictureTopFeet);
  }
  for (const TemperatureMark& mark : picture.temperatures) {
    EXPECT_GE(mark.at_feet, picture.ground_feet);
    EXPECT_LE(mark.at_feet, kPictureTopFeet);
  }

  // Where the ground is low enough, a top under its base is a thin layer
  // at the base.
  const WeatherPicture thin = DrawLog({"upd_cloud1 5000 3000 6 0 8 0 0"});
  ASSERT_EQ(thin.clouds.size(), 1u);
  EXPECT_EQ(thin.clouds[0].base_feet, 5000);
  EXPECT_EQ(thin.clouds[0].top_feet, 5000);
}

// A new station's weather replaces the last one's, call by call.
TEST(WeatherPictureTest, TheLatestCallOfEachKindCounts) {
  const WeatherPicture picture = DrawLog(
      With(kApplication, {"upd_cloud1 700 1500 2 0 8 0 0",
                          "upd_cloud2 0 900 0 0 8 0 0", "upd_visib 0.5"}));
  // The newer upd_cloud2 has no cover and so takes the old overcast away; skipping it would have
  // left the layer at 4,026 ft standing.
  ASSERT_EQ(picture.clouds.size(), 1u);
  EXPECT_EQ(picture.clouds[0].layer, 1);
  EXPECT_EQ(picture.clouds[0].oktas, 2);
  // Under the ground of 1,026 ft from the temperature call, so it starts
  // there.
  EXPECT_EQ(picture.clouds[0].base_feet, 1026);
  EXPECT_EQ(picture.visibility_miles, 0.5);
  // 1 - 0.5 / 5 = 0.9, from the newer visibility and not from the 10 miles sent first.
  EXPECT_DOUBLE_EQ(picture.haze, 0.9);
}

}  // namespace
}  // namespace vantrel::standin
