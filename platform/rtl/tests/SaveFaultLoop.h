// The fault loop every test of a save uses: the save is run again and again
// with its N-th write, flush or rename step failing, N = 1, 2, ... until a
// run meets no failure.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace bravel::rtl {

struct TSaveFaultCounter {
  static inline int FailAt = 0;
  static inline int Seen = 0;
  static bool Step(std::string_view) { return ++Seen == FailAt; }
};

// Runs save with each step of the seam failing in turn (with the given
// system error). After each failed run, failed is called with the message
// of the exception the save raised: the caller checks the old file is
// intact. A save that meets a failed step and raises nothing swallowed an
// error and fails the test. Answers the number of failed runs; the last run
// saved without a fault, so the caller checks the new file afterwards.
inline int RunSaveFaultLoop(const std::function<void()> &save, const std::function<void(const std::string &)> &failed,
                            int error = EIO) {
  SetSaveFaultHook(TSaveFaultCounter::Step, error);
  int failures = 0;
  for (TSaveFaultCounter::FailAt = 1; TSaveFaultCounter::FailAt < 100000; ++TSaveFaultCounter::FailAt) {
    SCOPED_TRACE(std::string("failing save step " + std::to_string(TSaveFaultCounter::FailAt)));
    TSaveFaultCounter::Seen = 0;
    std::string message;
    bool raised = false;
    try {
      save();
    } catch (const Exception &e) {
      raised = true;
      message = e.Message();
    }
    if (TSaveFaultCounter::Seen < TSaveFaultCounter::FailAt) {
      EXPECT_FALSE(raised) << message;
      break;
    }
    EXPECT_TRUE(raised) << "the save reported success though a step failed";
    ++failures;
    failed(message);
  }
  SetSaveFaultHook(nullptr);
  return failures;
}

} // namespace bravel::rtl
