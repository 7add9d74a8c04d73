#include "shell/custom_weather_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

using testing::TestFolder;

class CustomWeatherFilesTest : public ::testing::Test {
 protected:
  void Write(const char* name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  bool Load() { return LoadCustomWeather(folder_.path(), custom_); }

  TestFolder folder_;
  CustomWeather custom_;
};

constexpr const char* kTemps = "50\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n";
constexpr const char* kWinds =
    "15\r\n20\r\n270\r\n30\r\n280\r\n40\r\n290\r\nextra\r\n";

TEST_F(CustomWeatherFilesTest, NoFilesNoNotice) {
  EXPECT_FALSE(Load());
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
}

TEST_F(CustomWeatherFilesTest, BothFilesFillEveryValue) {
  Write("temps.txt", kTemps);
  Write("winds.txt", kWinds);
  EXPECT_TRUE(Load());
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_EQ(custom_.CustomT1Alt, 5000);
  EXPECT_EQ(custom_.CustomT2Deg, 30);
  EXPECT_EQ(custom_.CustomT2Alt, 10000);
  EXPECT_EQ(custom_.CustomT3Deg, -10);
  EXPECT_EQ(custom_.CustomT3Alt, 20000);
  EXPECT_EQ(custom_.CustomW0SpdLimit, 15);
  EXPECT_EQ(custom_.CustomW1Spd, 20);
  EXPECT_EQ(custom_.CustomW1Dir, 270);
  EXPECT_EQ(custom_.CustomW2Spd, 30);
  EXPECT_EQ(custom_.CustomW2Dir, 280);
  EXPECT_EQ(custom_.CustomW3Spd, 40);
  EXPECT_EQ(custom_.CustomW3Dir, 290);
}

TEST_F(CustomWeatherFilesTest, OnlyWinds) {
  Write("winds.txt", kWinds);
  EXPECT_TRUE(Load());
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_FALSE(custom_.CustomTempInUse);
}

TEST_F(CustomWeatherFilesTest, ShortTempsStopsBothFiles) {
  Write("temps.txt", "50\r\n5000\r\n30\r\n10000\r\n-10\r\n");
  Write("winds.txt", kWinds);
  EXPECT_FALSE(Load());
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 0);  // nothing of a failed file takes effect
  EXPECT_EQ(custom_.CustomW1Spd, 0);
}

TEST_F(CustomWeatherFilesTest, BadWindLineKeepsTemperatures) {
  Write("temps.txt", kTemps);
  Write("winds.txt", "15\r\n20\r\n270\r\n\r\n280\r\n40\r\n290\r\n");
  EXPECT_FALSE(Load());  // no notice
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_FALSE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomW0SpdLimit, 0);
}

TEST_F(CustomWeatherFilesTest, RejectsWhatDoesNotFit) {
  const char* bad[] = {
      "40000\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n",  // beyond 16 bits
      "50\r\nhigh\r\n30\r\n10000\r\n-10\r\n20000\r\n",
      "50\r\n5000\r\n30\r\n10000\r\n-10\r\n3000000000\r\n",  // beyond 32 bits
  };
  for (const char* text : bad) {
    custom_ = CustomWeather{};
    Write("temps.txt", text);
    EXPECT_FALSE(Load()) << text;
    EXPECT_FALSE(custom_.CustomTempInUse) << text;
  }
}

TEST_F(CustomWeatherFilesTest, RoundsHalvesToEven) {
  Write("temps.txt", "12.5\r\n13.5\r\n-2.5\r\n0\r\n0\r\n0\r\n");
  EXPECT_TRUE(Load());
  EXPECT_EQ(custom_.CustomT1Deg, 12);
  EXPECT_EQ(custom_.CustomT1Alt, 14);
  EXPECT_EQ(custom_.CustomT2Deg, -2);
}

}  // namespace
}  // namespace vantrel
