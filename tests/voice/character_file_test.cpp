#include "voice/character_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel::voice {
namespace {

TEST(CharacterFileTest, ReadsEverySetting) {
  std::string why;
  const auto settings = ParseCharacterFile(
      "\xEF\xBB\xBF# mike\r\n"
      "language = en-gb-x-rp\r\n"
      "\r\n"
      "  variant=m1  \n"
      "rate = 80\r"
      "pitch = 100\n"
      "volume = 0",
      &why);
  ASSERT_TRUE(settings) << why;
  EXPECT_TRUE(*settings == (VoiceSettings{"en-gb-x-rp", "m1", 80, 100, 0}));
}

TEST(CharacterFileTest, OnlyTheLanguageIsNeeded) {
  std::string why;
  const auto settings = ParseCharacterFile("language=de\nvariant =\n", &why);
  ASSERT_TRUE(settings) << why;
  EXPECT_TRUE(*settings == (VoiceSettings{"de", "", 175, 50, 100}));
}

TEST(CharacterFileTest, RefusesAMalformedFile) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "no language is given"},
      {"# nothing but a comment\n", "no language is given"},
      {"variant = m3\n", "no language is given"},
      {"language = \n", "no language is given"},
      {"language en-us\n", "line 1: not a \"key = value\" line"},
      {"language = en-us\nspeed = 3\n", "line 2: unknown setting \"speed\""},
      {"Language = en-us\n", "line 1: unknown setting \"Language\""},
      {"language = en-us\nlanguage = de\n",
       "line 2: \"language\" is given twice"},
      {"language = en-us\nrate = 79\n", "line 2: rate must be a whole number"},
      {"language = en-us\nrate = 451\n", "line 2: rate must be a whole number"},
      {"language = en-us\nrate = 160 wpm\n", "line 2: rate must be"},
      {"language = en-us\nrate = +160\n", "line 2: rate must be"},
      {"language = en-us\npitch = -1\n", "line 2: pitch must be"},
      {"language = en-us\npitch = 4.5\n", "line 2: pitch must be"},
      {"language = en-us\nvolume = 201\n", "line 2: volume must be"},
      {"language = en-us\nvolume = 99999999999\n", "line 2: volume must be"},
      {"language = ../../en\n", "line 1: language \"../../en\" is not a"},
      {"language = en-us\nvariant = m3+f1\n", "line 2: variant \"m3+f1\""},
  };
  for (const Case& test : cases) {
    std::string why;
    EXPECT_FALSE(ParseCharacterFile(test.text, &why)) << test.text;
    EXPECT_TRUE(why.starts_with(test.reason)) << test.text << " -> " << why;
  }
}

TEST(CharacterFileTest, SaysWhyAFileCannotBeRead) {
  vantrel::testing::TestFolder folder;
  std::string why;
  EXPECT_FALSE(ReadCharacterFile(folder / "mike.acs", &why));
  EXPECT_NE(why.find("mike.acs"), std::string::npos) << why;
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;

  std::filesystem::create_directory(folder / "folder.acs");
  EXPECT_FALSE(ReadCharacterFile(folder / "folder.acs", &why));
  EXPECT_NE(why.find("it is a folder, not a file"), std::string::npos) << why;

  {
    vantrel::testing::FifoGuard guard(folder / "pipe.acs");
    EXPECT_FALSE(ReadCharacterFile(folder / "pipe.acs", &why));
    EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
  }
  EXPECT_NE(why.find("pipe.acs: it is a named pipe, not a file"),
            std::string::npos)
      << why;

  std::ofstream(folder / "bad.acs") << "language = en-us\nrate = fast\n";
  EXPECT_FALSE(ReadCharacterFile(folder / "bad.acs", &why));
  EXPECT_NE(why.find("bad.acs, line 2: rate"), std::string::npos) << why;
}

}  // namespace
}  // namespace vantrel::voice
