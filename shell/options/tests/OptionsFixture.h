// A user-data folder of its own for each test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace bravel::shell::options::testing {

class TOptionsFolder : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's full name keep tests that run at the same time out of each
    // other's folders.
    Home = std::filesystem::temp_directory_path() /
           ("bravel-options-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // A former process with the same id may have left files here.
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home);
    setenv("XDG_DATA_HOME", Home.c_str(), 1);
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(Home, error);
  }
  std::filesystem::path Home;
};

} // namespace bravel::shell::options::testing
