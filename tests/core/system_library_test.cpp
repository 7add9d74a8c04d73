/*
 * Opens zlib by name and looks functions up through the raw handle, with both calls reporting
 * failure in the caller's error string; ResolveSymbol also takes the library's name, which appears
 * in its message.
 */
#include "core/system_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

using ::testing::HasSubstr;

TEST(SystemLibraryTest, OpensALibraryOfTheSystemAndFindsItsFunctions) {
  std::string error;
  void* handle = OpenSystemLibrary("libz.so.1", error);
  ASSERT_NE(handle, nullptr) << error;
  // Calling zlibVersion shows that the address found is a working function.
  const char* (*version)() = nullptr;
  ASSERT_TRUE(
      ResolveSymbol(handle, "libz.so.1", "zlibVersion", version, error));
  EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
}

TEST(SystemLibraryTest, AMissingLibraryOrFunctionSaysWhich) {
  std::string error;
  EXPECT_EQ(OpenSystemLibrary("libvantrel-absent.so.9", error), nullptr);
  EXPECT_THAT(error, HasSubstr("libvantrel-absent.so.9"));

  void* handle = OpenSystemLibrary("libz.so.1", error);
  ASSERT_NE(handle, nullptr) << error;
  int (*absent)() = nullptr;
  EXPECT_FALSE(
      ResolveSymbol(handle, "libz.so.1", "vantrel_absent", absent, error));
  EXPECT_EQ(error, "libz.so.1 has no vantrel_absent");
  // A failed lookup must leave the pointer null.
  EXPECT_EQ(absent, nullptr);
}

}  // namespace
}  // namespace vantrel
