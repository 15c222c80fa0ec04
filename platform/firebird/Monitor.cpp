// The process-wide trace settings and their output.
#include "platform/firebird/Monitor.h"

#include <atomic>
#include <mutex>

namespace bravel::firebird {

namespace {

// Filters trace texts by group and hands the selected ones to one process-wide handler. The
// setters change the shared state under its lock. MonitorTrace first asks the enabled flag without
// the lock, then tests flag, handler and masks again under it, since they may have changed in
// between. A text gets through once a handler, its group bit and the flag are all set, in whatever
// order.
struct TMonitorState {
  std::mutex Lock;
  TMonitorHandler Handler;
  uint32_t Groups = 0;
  uint32_t StatementGroups = 0;
  // Read without the lock: every fetch of every thread asks it, and the
  // monitor is off nearly always.
  std::atomic<bool> Enabled = false;
};

TMonitorState &State() {
  static TMonitorState state;
  return state;
}

const char *GroupName(TMonitorGroup group) {
  switch (group) {
  case mgConnection:
    return "Connection";
  case mgTransaction:
    return "Transaction";
  case mgStatement:
    return "Statement";
  case mgRow:
    return "Row";
  case mgBlob:
    return "Blob";
  case mgArray:
    return "Array";
  case mgClientTrace:
    return "ClientTrace";
  case mgProfile:
    return "Profile";
  }
  return "";
}

} // namespace

void SetMonitorHandler(TMonitorHandler handler) {
  std::lock_guard lock(State().Lock);
  State().Handler = std::move(handler);
}

void SetMonitorGroups(uint32_t groups, uint32_t statementGroups) {
  std::lock_guard lock(State().Lock);
  State().Groups = groups;
  State().StatementGroups = statementGroups;
}

void SetMonitorEnabled(bool enabled) {
  std::lock_guard lock(State().Lock);
  State().Enabled = enabled;
}

bool MonitorEnabled() { return State().Enabled.load(std::memory_order_acquire); }

void MonitorTrace(TMonitorGroup group, uint32_t statementGroup, const std::string &text) {
  if (!MonitorEnabled())
    return;
  TMonitorHandler handler;
  {
    std::lock_guard lock(State().Lock);
    if (!State().Enabled || !State().Handler || !(State().Groups & group))
      return;
    if (group == mgStatement && !(State().StatementGroups & statementGroup))
      return;
    // Copied so that the call below runs unlocked: a handler that itself traces or changes a
    // setting would otherwise lock the same mutex twice.
    handler = State().Handler;
  }
  handler(std::string("[") + GroupName(group) + "] " + text);
}

} // namespace bravel::firebird
