/*
 * Checks the finished text of weather briefings against a small database built afresh for each
 * test. The fixture writes station and weather rows, and Brief hands the database's path, the code
 * table, the station list, the settings and a recording front end to BuildBriefing. Most expected
 * texts are put together by Text, which fills in the worked example's values for the parts a case
 * leaves alone. FallbackTest adds codes and station positions for IDs that have no weather row of
 * their own.
 */
#include "briefing/briefing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/recording_frontend.h"
#include "testing/test_folder.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

using testing::RecordingFrontend;

const std::string kGap = "        ";  // the gap between sentences

using Fields = std::map<std::string, std::optional<double>>;

// The weather of the worked example: KATL at 100 feet, scattered at 600 feet
// above sea level, 10 knots from 270, 59 F, 10 miles, 1013.21 hPa.
Fields ExampleFields() {
  return {{"Cl1Coverage", 3}, {"cl1Base", 600},   {"Cl2Coverage", 0},
          {"cl2Base", 0},     {"w0Spd", 10},      {"w0Dir", 270},
          {"t0Deg", 59},      {"Visibility", 10}, {"Pressure", 1013.21},
          {"Precip", 0}};
}

// Takes its fields by value, so the caller's map is untouched. A change replaces the field of that
// name or adds it, and an empty optional turns the field into a NULL.
Fields With(Fields fields, const Fields& changes) {
  for (const auto& [name, value] : changes) fields[name] = value;
  return fields;
}

// Inserts one row with just the columns named in the map. Column names cannot be bound as
// parameters, so they are joined into the SQL, while the ID and the values are bound. The ID is
// ?1, so the fields start at ?2.
void AddWeather(Database& db, const std::string& id, const Fields& fields) {
  std::string columns = "ID";
  std::string values = "?1";
  int index = 2;
  for (const auto& [name, value] : fields) {
    columns += ", " + name;
    values += ", ?" + std::to_string(index++);
  }
  Statement insert = db.Prepare("INSERT INTO Weather (" + columns +
                                ") VALUES (" + values + ")");
  insert.Bind(1, id);
  // Numbering starts again at 2 to meet the placeholders made above. This works because both loops
  // walk the same map, which gives its keys in the same sorted order each time.
  index = 2;
  for (const auto& [name, value] : fields) {
    // This asks whether there is a value, not whether it is zero: a coverage of 0 is stored as 0,
    // and only an empty optional becomes NULL.
    if (value) {
      insert.Bind(index++, *value);
    } else {
      insert.BindNull(index++);
    }
  }
  insert.Step();
}

// The ID serves as the station's name too, as ?1 is used twice. An altitude left out is stored as
// NULL, which is a different case from having no station row.
void AddStation(Database& db, const std::string& id,
                std::optional<double> altitude_metres) {
  Statement insert = db.Prepare(
      "INSERT INTO Stations (ID, Name, Altitude) VALUES (?1, ?1, ?2)");
  insert.Bind(1, id);
  if (altitude_metres) {
    insert.Bind(2, *altitude_metres);
  } else {
    insert.BindNull(2);
  }
  insert.Step();
}

class BriefingTest : public ::testing::Test {
 protected:
  // The rows here are shared by the tests: KATL is the worked example, KHI1 a high station, KNOS
  // weather without a station, KNUL a station without an altitude, and NULL a row whose fields are
  // all empty. The connection is local to this method, since later steps open the file again by
  // its path.
  void SetUp() override {
    database_ = scratch_ / "tolmdb.mdb";
    Database db(database_, Database::Mode::kReadWriteCreate);
    CreateSchema(db);
    AddStation(db, "KATL", 30.48);  // 100 feet
    AddStation(db, "KHI1", 1000);   // 3281 feet
    AddStation(db, "KNUL", std::nullopt);
    AddWeather(db, "KATL", ExampleFields());
    AddWeather(db, "KNOS", ExampleFields());  // not in Stations: elevation 0
    // With the station at 3281 feet, the bases give one height below the ground, 3000 - 3281 =
    // -281, and one above it, 4281 - 3281 = 1000.
    AddWeather(db, "KHI1",
               With(ExampleFields(), {{"Cl1Coverage", 8},
                                      {"cl1Base", 3000},
                                      {"Cl2Coverage", 5},
                                      {"cl2Base", 4281}}));
    AddWeather(db, "KNUL",
               With(ExampleFields(), {{"Cl1Coverage", 1}, {"cl1Base", 700}}));
    // The example supplies the column names, so each of its columns is written as NULL. The row's
    // ID is the text "NULL", an ordinary string.
    Fields empty;
    for (const auto& [name, value] : ExampleFields())
      empty[name] = std::nullopt;
    AddWeather(db, "NULL", empty);
  }

  // Adds a row for one case; each case gets its own ID.
  void Add(const std::string& id, const Fields& changes) {
    // No station row is added, so the elevation counts as 0 and the example's cloud base of 600
    // stays 600 feet in the text.
    Database db(database_);
    AddWeather(db, id, With(ExampleFields(), changes));
  }

  // Both settings are written on each call, so a value from an earlier call in the same test does
  // not carry over. Code table and station list are empty here unless a derived fixture fills
  // them.
  std::string Brief(std::string_view id, const std::string& uom = "U",
                    int16_t unlimited_vis = 20) {
    settings_.UOM = uom;
    settings_.UnlimitedVis = unlimited_vis;
    return BuildBriefing(id, BriefingSources{database_, codes_, stations_,
                                             settings_, frontend_});
  }

  testing::TestFolder scratch_;
  std::filesystem::path database_;
  CodeTable codes_;
  StationList stations_;
  HostSettings settings_;
  // Keeps the status messages, so that a test can ask for the last one after a briefing.
  RecordingFrontend frontend_;
};

// The whole text of a briefing in the "U" units from its varying parts.
std::string Text(const std::string& header, const std::string& first_layer,
                 const std::string& second_layer = "",
                 const std::string& temperature = "59",
                 const std::string& visibility = "10 miles.",
                 const std::string& pressure = "Reported barometer is 29.92.",
                 const std::string& precipitation = "") {
  // The header brings its own gap at the end, a layer of the first kind its own leading space, and
  // the precipitation its own gap in front. An empty second layer therefore leaves two gaps side
  // by side. The wind is fixed because no case that uses this helper changes it.
  return header + "Skies:" + first_layer + kGap + second_layer + kGap +
         "Surface winds are 10 knots from 270 degrees." + kGap +
         "Temperature is " + temperature + "." + kGap + "Visibility is " +
         visibility + kGap + pressure + precipitation;
}

// The cloud base is 600 - 100 = 500 feet above the station, and 1013.21 hPa times 0.02953 is
// 29.92. The text is spelled out without Text, so a mistake in that helper would not hide here.
TEST_F(BriefingTest, TheWorkedExample) {
  EXPECT_EQ(Brief("KATL"), "Current Weather for: KATL" + kGap +
                               "Skies: Scattered at 500 feet." + kGap + kGap +
                               "Surface winds are 10 knots from 270 degrees." +
                               kGap + "Temperature is 59." + kGap +
                               "Visibility is 10 miles." + kGap +
                               "Reported barometer is 29.92.");
}

struct Case {
  std::string id;
  Fields changes;  // from the worked example's weather, no station row
  std::string uom;
  int16_t unlimited_vis;
  std::string expected;
};

// The unit setting acts on each part separately. "U" gives feet, miles, Fahrenheit and a barometer
// in inches; "M" gives metres, kilometres, Celsius and hPa; "F" is like "M" but keeps feet. Other
// values, here "X", "u" and the empty string, give feet and miles with Celsius and hPa, so the
// letter's case matters.
TEST_F(BriefingTest, PartsUnitsAndNumbers) {
  auto header = [](const std::string& id) {
    return "Current Weather for: " + id + kGap;
  };
  // The first layer of the cases that leave cover 3 and base 600 alone. In metres the same base is
  // 600 * 0.30497 = 182.98, cut to 182.
  const std::string sct600 = " Scattered at 600 feet.";
  // Visibility is capped before it is converted: 15 miles with a limit of 10 becomes 10 * 1.6 = 16
  // kilometres. For Celsius, 71 F is 21.67 and becomes 22, 0 F is -17.78 and becomes -18, and 31.5
  // F is -0.28 and becomes 0. Cover 9 has no word: the first layer vanishes, while the second
  // keeps its opening words without kind or height. Precipitation codes also have holes: 2.5 gives
  // a sentence, but 3.5, 10 and -1 give none.
  const std::vector<Case> cases = {
      // The first layer by its cover, heights above a station at 0 feet.
      {"C100", {{"Cl1Coverage", 0}}, "U", 20, Text(header("C100"), " clear.")},
      {"C103", {}, "U", 20, Text(header("C103"), sct600)},
      {"C104",
       {{"Cl1Coverage", 4}},
       "U",
       20,
       Text(header("C104"), " Broken at 600 feet.")},
      {"C107",
       {{"Cl1Coverage", 7}},
       "U",
       20,
       Text(header("C107"), " Broken at 600 feet.")},
      {"C108",
       {{"Cl1Coverage", 8}},
       "U",
       20,
       Text(header("C108"), " Overcast at 600 feet.")},
      {"C109", {{"Cl1Coverage", 9}}, "U", 20, Text(header("C109"), "")},
      {"C1NG", {{"Cl1Coverage", -1}}, "U", 20, Text(header("C1NG"), "")},
      // The second layer: any cover but 0, a negative one scattered.
      {"C202",
       {{"Cl2Coverage", 2}, {"cl2Base", 900}},
       "U",
       20,
       Text(header("C202"), sct600,
            "Second layer of clouds Scattered at 900 feet.")},
      {"C2NG",
       {{"Cl2Coverage", -3}, {"cl2Base", 900}},
       "U",
       20,
       Text(header("C2NG"), sct600,
            "Second layer of clouds Scattered at 900 feet.")},
      {"C205",
       {{"Cl2Coverage", 5}, {"cl2Base", 900}},
       "U",
       20,
       Text(header("C205"), sct600,
            "Second layer of clouds Broken at 900 feet.")},
      {"C208",
       {{"Cl2Coverage", 8}, {"cl2Base", 900}},
       "U",
       20,
       Text(header("C208"), sct600,
            "Second layer of clouds Overcast at 900 feet.")},
      {"C209",
       {{"Cl2Coverage", 9}},
       "U",
       20,
       Text(header("C209"), sct600, "Second layer of clouds")},
      // Metres: 1000 feet times 0.30497, rounded down.
      {"MTRS",
       {{"Cl1Coverage", 2}, {"cl1Base", 1000}},
       "M",
       20,
       Text(header("MTRS"), " Scattered at 304 metres.", "", "15",
            "16 kilometres.", "Reported pressure is 1013.")},
      {"FEET",
       {{"Visibility", 15}},
       "F",
       10,
       Text(header("FEET"), sct600, "", "15", "16 kilometres.",
            "Reported pressure is 1013.")},
      {"FRAC",
       {{"Visibility", 0.75}},
       "M",
       20,
       Text(header("FRAC"), " Scattered at 182 metres.", "", "15",
            "1.2 kilometres.", "Reported pressure is 1013.")},
      {"HALF",
       {{"Visibility", 2.5}},
       "X",
       20,
       Text(header("HALF"), sct600, "", "15", "2.5 miles.",
            "Reported pressure is 1013.")},
      {"CAPV",
       {{"Visibility", 30}},
       "U",
       20,
       Text(header("CAPV"), sct600, "", "59", "20 miles.")},
      {"LOWU",
       {},
       "u",
       20,
       Text(header("LOWU"), sct600, "", "15", "10 miles.",
            "Reported pressure is 1013.")},
      // Celsius is rounded to the nearest degree: 71 F is a reported 22 C.
      {"T071",
       {{"t0Deg", 71}},
       "F",
       20,
       Text(header("T071"), sct600, "", "22", "16 kilometres.",
            "Reported pressure is 1013.")},
      {"T031",
       {{"t0Deg", 31}},
       "",
       20,
       Text(header("T031"), sct600, "", "-1", "10 miles.",
            "Reported pressure is 1013.")},
      {"T032",
       {{"t0Deg", 32}},
       "",
       20,
       Text(header("T032"), sct600, "", "0", "10 miles.",
            "Reported pressure is 1013.")},
      {"T000",
       {{"t0Deg", 0}},
       "",
       20,
       Text(header("T000"), sct600, "", "-18", "10 miles.",
            "Reported pressure is 1013.")},
      {"T71U",
       {{"t0Deg", 71}},
       "U",
       20,
       Text(header("T71U"), sct600, "", "71")},
      // Just below zero Celsius, written without a minus sign.
      {"T315",
       {{"t0Deg", 31.5}},
       "",
       20,
       Text(header("T315"), sct600, "", "0", "10 miles.",
            "Reported pressure is 1013.")},
      // Pressure: four digits at least, halves away from zero.
      {"P998",
       {{"Pressure", 998}},
       "M",
       20,
       Text(header("P998"), " Scattered at 182 metres.", "", "15",
            "16 kilometres.", "Reported pressure is 0998.")},
      {"P125",
       {{"Pressure", 1012.5}},
       "",
       20,
       Text(header("P125"), sct600, "", "15", "10 miles.",
            "Reported pressure is 1013.")},
      {"P500",
       {{"Pressure", 500}},
       "U",
       20,
       Text(header("P500"), sct600, "", "59", "10 miles.",
            "Reported barometer is 14.77.")},
      {"P100",
       {{"Pressure", 100}},
       "U",
       20,
       Text(header("P100"), sct600, "", "59", "10 miles.",
            "Reported barometer is 02.95.")},
      // Precipitation by the stored code.
      {"R025",
       {{"Precip", 2.5}},
       "U",
       20,
       Text(header("R025"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Scattered precipitation is in the area.")},
      {"R003",
       {{"Precip", 3}},
       "U",
       20,
       Text(header("R003"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Moderate precipitation is reported.")},
      {"R004",
       {{"Precip", 4}},
       "U",
       20,
       Text(header("R004"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Moderate precipitation is reported.")},
      {"R006",
       {{"Precip", 6}},
       "U",
       20,
       Text(header("R006"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "R006 Reports heavy rain in the area.")},
      {"R005",
       {{"Precip", 5}},
       "U",
       20,
       Text(header("R005"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "R005 Reports heavy rain in the area.")},
      {"R007",
       {{"Precip", 7}},
       "U",
       20,
       Text(header("R007"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Weather Advisory: Thunderstorms are reported.")},
      {"R008",
       {{"Precip", 8}},
       "U",
       20,
       Text(header("R008"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Weather Advisory: Thunderstorms are reported.")},
      {"R009",
       {{"Precip", 9}},
       "U",
       20,
       Text(header("R009"), sct600, "", "59", "10 miles.",
            "Reported barometer is 29.92.",
            kGap + "Severe Weather Warning: Watch for heavy thunderstorms.")},
      {"R035", {{"Precip", 3.5}}, "U", 20, Text(header("R035"), sct600)},
      {"R010", {{"Precip", 10}}, "U", 20, Text(header("R010"), sct600)},
      {"RNEG", {{"Precip", -1}}, "U", 20, Text(header("RNEG"), sct600)},
  };
  // Each row is added just before its briefing. A mismatch does not stop the loop, so the message
  // names the case and its unit.
  for (const Case& c : cases) {
    Add(c.id, c.changes);
    EXPECT_EQ(Brief(c.id, c.uom, c.unlimited_vis), c.expected)
        << c.id << " " << c.uom;
  }
}

// The station's elevation is subtracted from both cloud bases, and the result is not held at zero:
// a base below the station shows as a negative height.
TEST_F(BriefingTest, CloudHeightsAreAboveTheStation) {
  EXPECT_EQ(Brief("KHI1"),
            Text("Current Weather for: KHI1" + kGap, " Overcast at -281 feet.",
                 "Second layer of clouds Broken at 1000 feet."));
  EXPECT_EQ(Brief("KNOS"), Text("Current Weather for: KNOS" + kGap,
                                " Scattered at 600 feet."));
  // An empty Altitude counts as a station at sea level.
  EXPECT_EQ(Brief("KNUL"), Text("Current Weather for: KNUL" + kGap,
                                " Scattered at 700 feet."));
}

// A NULL is not read as 0. An empty cover gives no "clear", and an empty temperature or pressure
// gives no digits, not even the padding zeros.
TEST_F(BriefingTest, EmptyFieldsLeaveTheirNumbersOutAndTakeNoBranch) {
  // The doubled spaces, as in "are  knots", belong here: the spaces on both sides of the missing
  // number remain.
  const std::string expected =
      "Current Weather for: NULL" + kGap + "Skies:" + kGap + kGap +
      "Surface winds are  knots from  degrees." + kGap + "Temperature is ." +
      kGap + "Visibility is  miles." + kGap + "Reported barometer is .";
  EXPECT_EQ(Brief("NULL"), expected);
  // The unit words still follow the setting, although there is no number to convert.
  EXPECT_EQ(Brief("NULL", "M"),
            "Current Weather for: NULL" + kGap + "Skies:" + kGap + kGap +
                "Surface winds are  knots from  degrees." + kGap +
                "Temperature is ." + kGap + "Visibility is  kilometres." +
                kGap + "Reported pressure is .");
  // A cover with an empty base keeps its sentence without the number.
  Add("NOBS", {{"cl1Base", std::nullopt}});
  // Cover 3 still chooses "Scattered"; only the height between "at" and "feet" is missing.
  EXPECT_EQ(Brief("NOBS"),
            Text("Current Weather for: NOBS" + kGap, " Scattered at  feet."));
}

// The altitude is stored in metres: 30.48 is exactly 100 feet, and 1000 is 3280.84, which comes
// out as 3281 and not cut to 3280. A result of 0 can mean sea level, an empty altitude or an
// unknown ID, and the caller cannot tell these apart.
TEST_F(BriefingTest, StationElevationInWholeFeet) {
  EXPECT_EQ(StationElevation(database_, "KATL"), 100);
  EXPECT_EQ(StationElevation(database_, "KHI1"), 3281);
  EXPECT_EQ(StationElevation(database_, "KNUL"), 0);
  EXPECT_EQ(StationElevation(database_, "ZZZZ"), 0);
  EXPECT_EQ(StationElevation(database_, "katl"), 0) << "IDs compare exactly";
}

// Sets up the second way to a briefing. An ID without a weather row is looked up in the code
// table, the code's position picks the closest entry of the station list, and that station's
// weather is reported. Each code below makes this chain succeed or break at a different link.
class FallbackTest : public BriefingTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because it creates the database and the weather rows that the
    // closest station needs.
    BriefingTest::SetUp();
    // Row 0 is the one an empty ID finds, so the order of these codes matters to the tests. The
    // small letters show that a stored code is matched regardless of its case.
    SetCode(0, "abcd", 33.0f, -84.0f);
    SetCode(1, "ATL", 33.64f, -84.43f);
    // Has the same position as EOLD below, a listed station without a weather row, so the search
    // ends at a station that cannot be reported.
    SetCode(2, "GONE", 50.0f, 10.0f);
    SetCode(3, "NOPOS", 0, 0);
    // SetCode has just written a latitude of 0, which is a valid position. Emptying the cell is
    // what makes this a code without one.
    codes_.At(3, CodeTable::kLatitudeColumn) = CodeCell();
    // KHI1 has weather but lies much farther from the first two codes than KATL, so choosing it
    // would show up in the text.
    stations_.entries = {{"KATL", 33.6333, -84.4333, "Atlanta", "GA", "US"},
                         {"KHI1", 40.0, -100.0, "High", "", ""},
                         {"EOLD", 50.0, 10.0, "No longer reporting", "", ""}};
  }

  // The position is passed as float and the code as text, and each cell takes the type assigned to
  // it.
  void SetCode(int row, const std::string& code, float latitude,
               float longitude) {
    codes_.At(row, CodeTable::kCodeColumn) = code;
    codes_.At(row, CodeTable::kLatitudeColumn) = latitude;
    codes_.At(row, CodeTable::kLongitudeColumn) = longitude;
  }
};

TEST_F(FallbackTest, ACodeWithoutWeatherNamesTheClosestStation) {
  // The header is left empty because the sentence about the closest station takes its place. The
  // height is 500 feet, so it is KATL's elevation that counts, not that of a station with the
  // code's own name.
  const std::string katl = Text("", " Scattered at 500 feet.");
  EXPECT_EQ(Brief("ATL"),
            "The Closest Station to: ATL is: KATL - Atlanta." + kGap + katl);
  // The status the front end is left with once the briefing is done.
  EXPECT_EQ(frontend_.LastStatus(), "Weather Engine Active");
  // The code as stored, found by a prefix in capitals.
  EXPECT_EQ(Brief("AB"),
            "The Closest Station to: abcd is: KATL - Atlanta." + kGap + katl);
  // An empty ID is a prefix of any code, so the first row answers.
  EXPECT_EQ(Brief(""),
            "The Closest Station to: abcd is: KATL - Atlanta." + kGap + katl);
}

// Each ID fails at another step, yet all give the same sentence. The match is one-sided: "AB"
// finds the stored "abcd", while "ab" does not, although it has the very same letters.
TEST_F(FallbackTest, NotFound) {
  const std::vector<std::string> ids = {
      "ab",     // a small letter never matches the code table
      "katl",   // nor is it the station KATL
      "ZZZZ",   // no code
      "ATLX",   // longer than the stored code
      "GONE",   // the closest station has no weather row any more
      "NOPOS",  // a code without a position
  };
  for (const std::string& id : ids) {
    EXPECT_EQ(Brief(id), "ICAO Weather Station Not Found.") << id;
  }
  // ATL is still in the code table, but without stations there is no closest one to name.
  stations_.entries.clear();
  EXPECT_EQ(Brief("ATL"), "ICAO Weather Station Not Found.");
}

// A database that cannot be opened is thrown as an error and not turned into the "not found"
// sentence. Nothing creates a file at the path with the added ending.
TEST_F(FallbackTest, AMissingDatabaseIsAFailure) {
  const std::filesystem::path missing = database_.string() + ".missing";
  EXPECT_THROW(BuildBriefing("KATL", BriefingSources{missing, codes_, stations_,
                                                     settings_, frontend_}),
               DbError);
}

}  // namespace
}  // namespace vantrel
