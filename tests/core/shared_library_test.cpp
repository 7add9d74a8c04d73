/*
 * Loads real libraries through SharedLibrary and checks opening, symbol lookup, error texts and
 * unloading. OfSystem takes a library's name and AtPath an absolute path; Resolve then fills a
 * function pointer or returns an error naming the library and the symbol. The last test asks the
 * dynamic loader itself whether a library left the process with its owner.
 */
#include "core/shared_library.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

using ::testing::HasSubstr;

TEST(SharedLibraryTest, OpensALibraryOfTheSystemAndFindsItsFunctions) {
  const SharedLibrary library = SharedLibrary::OfSystem("libz.so.1");
  ASSERT_TRUE(library.IsOpen()) << library.Error();
  const char* (*version)() = nullptr;
  ASSERT_TRUE(library.Resolve("zlibVersion", version).ok());
  EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionSaysWhich) {
  const SharedLibrary absent_library =
      SharedLibrary::OfSystem("libvantrel-absent.so.9");
  EXPECT_FALSE(absent_library.IsOpen());
  EXPECT_THAT(absent_library.Error(), HasSubstr("libvantrel-absent.so.9"));

  const SharedLibrary library = SharedLibrary::OfSystem("libz.so.1");
  ASSERT_TRUE(library.IsOpen()) << library.Error();
  int (*absent)() = nullptr;
  const Result<void> found = library.Resolve("vantrel_absent", absent);
  EXPECT_FALSE(found.ok());
  EXPECT_EQ(found.error(), "libz.so.1 has no vantrel_absent");
  EXPECT_EQ(absent, nullptr);
}

TEST(SharedLibraryTest, AFileIsOpenedOnlyByItsAbsolutePath) {
  // dlopen searches the library folders for a name without a slash, which could find a different
  // file.
  const SharedLibrary relative = SharedLibrary::AtPath("Tessmet.so");
  EXPECT_FALSE(relative.IsOpen());
  EXPECT_EQ(relative.Error(), "Tessmet.so: not an absolute path");

  const SharedLibrary missing =
      SharedLibrary::AtPath("/nonexistent/vantrel/Tessmet.so");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_THAT(missing.Error(), HasSubstr("/nonexistent/vantrel/Tessmet.so"));
}

// RTLD_NOLOAD gives a handle only when the library is already in the process. That handle adds a
// reference, so it is closed at once; otherwise the probe would itself keep the library loaded.
bool IsLoaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// A library of the system may keep global state until the process ends
// (libcurl's global start, say), so the one a program keeps stays loaded;
// any other goes with its owner.
TEST(SharedLibraryTest, ALibraryKeptLoadedOutlivesItsOwnerAndNoOtherDoes) {
  // A library no part of this test program links.
  constexpr const char* kSoname = "libbz2.so.1.0";
  // A reference held elsewhere would keep the library loaded after its owner goes, and the test
  // could prove nothing.
  if (IsLoaded(kSoname)) GTEST_SKIP() << kSoname << " is loaded already";
  {
    const SharedLibrary library = SharedLibrary::OfSystem(kSoname);
    if (!library.IsOpen()) GTEST_SKIP() << library.Error();
    EXPECT_TRUE(IsLoaded(kSoname));
  }
  EXPECT_FALSE(IsLoaded(kSoname));
  {
    SharedLibrary library = SharedLibrary::OfSystem(kSoname);
    ASSERT_TRUE(library.IsOpen()) << library.Error();
    library.KeepLoaded();
    // Both objects die at the end of this scope, so the request to stay loaded must survive the
    // move.
    SharedLibrary moved(std::move(library));
  }
  EXPECT_TRUE(IsLoaded(kSoname));
}

}  // namespace
}  // namespace vantrel
