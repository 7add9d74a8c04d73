/*
 * Checks how the text of a character file becomes VoiceSettings or an error message. Three tests
 * hand strings to ParseCharacterFile; the last gives ReadCharacterFile real paths and looks for
 * the file's name in the message as well. The wording is part of what is checked, so a changed
 * message must change here too.
 */
#include "voice/character_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel::voice {
namespace {

TEST(CharacterFileTest, ReadsEverySetting) {
  // The lines end in CRLF, LF, a lone CR and, at the last, nothing. If a lone CR did not end a
  // line, the rate would read as "80", a CR and "pitch = 100", and be refused.
  const Result<VoiceSettings> settings = ParseCharacterFile(
      "\xEF\xBB\xBF# mike\r\n"
      "language = en-gb-x-rp\r\n"
      "\r\n"
      "  variant=m1  \n"
      "rate = 80\r"
      "pitch = 100\n"
      "volume = 0");
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_TRUE(settings.value() ==
              (VoiceSettings{"en-gb-x-rp", "m1", 80, 100, 0}));
}

TEST(CharacterFileTest, OnlyTheLanguageIsNeeded) {
  const Result<VoiceSettings> settings =
      ParseCharacterFile("language=de\nvariant =\n");
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_TRUE(settings.value() == (VoiceSettings{"de", "", 175, 50, 100}));
}

TEST(CharacterFileTest, RefusesAMalformedFile) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Lines count from 1; a missing language has no line to name. 99999999999 does not fit in 32
  // bits and must be refused, not wrapped into the range.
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
    const Result<VoiceSettings> settings = ParseCharacterFile(test.text);
    EXPECT_FALSE(settings.ok()) << test.text;
    EXPECT_TRUE(settings.error().starts_with(test.reason))
        << test.text << " -> " << settings.error();
  }
}

TEST(CharacterFileTest, SaysWhyAFileCannotBeRead) {
  vantrel::testing::TestFolder folder;
  std::string why = ReadCharacterFile(folder / "mike.acs").error();
  EXPECT_NE(why.find("mike.acs"), std::string::npos) << why;
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;

  std::filesystem::create_directory(folder / "folder.acs");
  why = ReadCharacterFile(folder / "folder.acs").error();
  EXPECT_NE(why.find("it is a folder, not a file"), std::string::npos) << why;

  {
    // Opening a named pipe to read normally blocks until a writer comes, so the reader must find
    // out the kind of file first. The guard is asked inside its own scope, while it still exists.
    vantrel::testing::FifoGuard guard(folder / "pipe.acs");
    why = ReadCharacterFile(folder / "pipe.acs").error();
    EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
  }
  EXPECT_NE(why.find("pipe.acs: it is a named pipe, not a file"),
            std::string::npos)
      << why;

  // The temporary stream closes the file at the end of this statement, so the text is on disk
  // before it is read.
  std::ofstream(folder / "bad.acs") << "language = en-us\nrate = fast\n";
  why = ReadCharacterFile(folder / "bad.acs").error();
  EXPECT_NE(why.find("bad.acs, line 2: rate"), std::string::npos) << why;
}

}  // namespace
}  // namespace vantrel::voice
