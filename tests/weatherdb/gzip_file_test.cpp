/*
 * Checks that ReadGzipFile returns the whole text of a gzip file and fails on anything else. Tests
 * write to one scratch path, either compressed through zlib or as raw bytes, and read it back.
 */
#include "weatherdb/gzip_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "core/file_replacement.h"
#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStationList =
    "[katl]\n"
    "description = Hartsfield-Jackson Atlanta, GA, United States\n"
    "location = (0.5873033, -1.4736397)\n";

class ReadGzipFileTest : public ::testing::Test {
 protected:
  void WriteCompressed(const std::string& content) {
    gzFile file = gzopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(
        gzwrite(file, content.data(), static_cast<unsigned>(content.size())),
        static_cast<int>(content.size()));
    // gzclose writes out buffered data and the trailer, so its result counts as much as that of
    // gzwrite.
    ASSERT_EQ(gzclose(file), Z_OK);
  }

  testing::TestFolder scratch_;
  const fs::path path_ = scratch_ / "stations.gz";
};

TEST_F(ReadGzipFileTest, ReadsACompressedFileWhole) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += kStationList;
  WriteCompressed(content);
  EXPECT_EQ(ReadGzipFile(path_).value_or("(unreadable)"), content);
}

TEST_F(ReadGzipFileTest, RefusesAFileThatIsNotGzipData) {
  std::string random_bytes(4096, '\0');
  // A fixed seed gives the same bytes on every run. Unsigned arithmetic wraps, and the shift takes
  // higher bits, which repeat less quickly than the low ones.
  unsigned state = 12;
  for (char& byte : random_bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 16);
  }
  // zlib's own gzread passes data without a gzip header through unchanged, so the reader has to
  // tell the difference itself.
  for (const std::string& content :
       {std::string(), std::string(kStationList), random_bytes}) {
    ASSERT_TRUE(WriteFileReplacing(path_, content).ok());
    EXPECT_FALSE(ReadGzipFile(path_).ok()) << content.size() << " bytes";
  }
}

TEST_F(ReadGzipFileTest, ReadsACompressedEmptyText) {
  // Unlike the file of no bytes refused above, this one has a gzip header and trailer, so empty
  // text is a success.
  WriteCompressed("");
  EXPECT_EQ(ReadGzipFile(path_).value_or("(unreadable)"), "");
}

TEST_F(ReadGzipFileTest, AMissingOrCutOffFileFails) {
  EXPECT_FALSE(ReadGzipFile(path_).ok());
  std::string content;
  for (int i = 0; i < 2000; ++i) {
    content += kStationList + std::to_string(i) + "\n";
  }
  WriteCompressed(content);
  // The cut removes the end of the stream and its checksum, so text unpacked before that point
  // must not be returned as a success.
  fs::resize_file(path_, fs::file_size(path_) / 2);
  EXPECT_FALSE(ReadGzipFile(path_).ok());
}

}  // namespace
}  // namespace vantrel
