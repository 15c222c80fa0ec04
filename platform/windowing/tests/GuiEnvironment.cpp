// The GUI tests' process: the main thread recorded and one application on
// the offscreen platform.
#include "platform/windowing/Application.h"

#include "foundation/MainThread.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

class TGuiEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bravel::foundation::RecordMainThread();
    static int argc = 1;
    static char name[] = "bravel_windowing_tests";
    static char *argv[] = {name, nullptr};
    FApp = std::make_unique<bravel::windowing::TApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

private:
  std::unique_ptr<bravel::windowing::TApplication> FApp;
};

[[maybe_unused]] ::testing::Environment *const GGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

} // namespace
