// Test helper: the test program's main thread recorded and the completion
// hand-over of the pipeline bound to its dispatcher, once per program.
#pragma once

#include <gtest/gtest.h>

#include "deploy/DeploymentData.h"
#include "foundation/MainThread.h"

namespace bravel::deploy::testing {

class TMainThreadEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    foundation::RecordMainThread();
    DeploymentServicesStep().Install();
  }
  void TearDown() override { DeploymentServicesStep().Uninstall(); }
};

inline ::testing::Environment *const MainThreadEnvironment =
    ::testing::AddGlobalTestEnvironment(new TMainThreadEnvironment);

} // namespace bravel::deploy::testing
