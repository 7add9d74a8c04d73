// A scratch folder of its own for one test, removed when the test ends.
//
// The name carries the test's name and a unique suffix, so tests running at
// the same time (ctest -j, or two builds of the project on one machine) never
// share a file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vantrel::testing {

class TestFolder {
 public:
  explicit TestFolder(const std::filesystem::path& parent =
                          std::filesystem::temp_directory_path()) {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vantrel_";
    if (test != nullptr) {
      name += std::string(test->test_suite_name()) + "_" + test->name() + "_";
    }
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names
    }
    std::string pattern = (parent / (name + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch folder " + pattern);
    }
    path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vantrel::testing
