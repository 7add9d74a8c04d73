// A scratch folder of its own for one test, removed when the test ends.
//
// The name carries the test's name and a unique suffix, so tests running at
// the same time (ctest -j, or two builds of the project on one machine) never
// share a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"

namespace vantrel::testing {

// The folder's name carries the running test's name.
class TestFolder : public ScratchFolder {
 public:
  explicit TestFolder(const std::filesystem::path& parent =
                          std::filesystem::temp_directory_path())
      : ScratchFolder(parent / NameOfRunningTest()) {}

 private:
  static std::string NameOfRunningTest() {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vantrel_";
    if (test != nullptr) {
      name += std::string(test->test_suite_name()) + "_" + test->name() + "_";
    }
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names
    }
    return name;
  }
};

}  // namespace vantrel::testing
