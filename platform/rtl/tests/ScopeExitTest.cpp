// TScopeExit: its action runs once however the scope is left, and not at
// all once released.
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bravel::rtl {
namespace {

int LeaveBy(int how, int &runs) {
  TScopeExit count([&] { ++runs; });
  if (how == 1)
    return 1;
  if (how == 2)
    throw std::runtime_error("left by an exception");
  if (how == 3)
    count.Release();
  return 0;
}

TEST(TScopeExit, RunsOnceWhicheverWayTheScopeIsLeftUnlessReleased) {
  const struct {
    const char *Name;
    int How;
    int Runs;
  } cases[] = {{"end", 0, 1}, {"return", 1, 1}, {"exception", 2, 1}, {"released", 3, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    int runs = 0;
    try {
      LeaveBy(c.How, runs);
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(runs, c.Runs);
  }
}

} // namespace
} // namespace bravel::rtl
