// A user-data folder of the test's own, empty at the start of each test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Folders.h"

namespace bravel::shell::testing {

class TUserDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string home = BRAVEL_BINARY_DIR "/shell/test-xdg-data/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(foundation::UserDataFolder());
  }
};

} // namespace bravel::shell::testing
