// For GUI test programs: records the main thread and runs one application
// on the offscreen platform around all tests. Include it from one file of the
// program.
#pragma once

#include "platform/windowing/Application.h"

#include "foundation/MainThread.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace bravel::windowing::testing {

class TOffscreenApplication : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    foundation::RecordMainThread();
    static int argc = 1;
    static char name[] = "bravel_gui_tests";
    static char *argv[] = {name, nullptr};
    FApp = std::make_unique<TApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

private:
  std::unique_ptr<TApplication> FApp;
};

inline ::testing::Environment *const GOffscreenApplication =
    ::testing::AddGlobalTestEnvironment(new TOffscreenApplication);

} // namespace bravel::windowing::testing
