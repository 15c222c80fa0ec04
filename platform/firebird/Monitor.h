// The client-side trace hook: texts about connections, transactions and
// statements handed to one process-wide handler while tracing is on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bravel::firebird {

// Trace groups; one bit each, in this order from the lowest.
enum TMonitorGroup : uint32_t {
  mgConnection = 1u << 0,
  mgTransaction = 1u << 1,
  mgStatement = 1u << 2,
  mgRow = 1u << 3,
  mgBlob = 1u << 4,
  mgArray = 1u << 5,
  mgClientTrace = 1u << 6,
  mgProfile = 1u << 7,
};

// Statement steps traced inside mgStatement.
enum TStatementGroup : uint32_t {
  sgAllocate = 1u << 0,
  sgPrepare = 1u << 1,
  sgDescribe = 1u << 2,
  sgStatementInfo = 1u << 3,
  sgExecute = 1u << 4,
  sgExecuteImmediate = 1u << 5,
  sgServerCursor = 1u << 6,
};

using TMonitorHandler = std::function<void(const std::string &text)>;

// Process-wide settings; any thread. The handler runs on the thread that
// makes the call being traced.
void SetMonitorHandler(TMonitorHandler handler);
void SetMonitorGroups(uint32_t groups, uint32_t statementGroups);
void SetMonitorEnabled(bool enabled);
bool MonitorEnabled();

// Called by the layer: hands "[group] text" to the handler when tracing is
// on and the group (and, for statements, the step) is selected.
void MonitorTrace(TMonitorGroup group, uint32_t statementGroup, const std::string &text);

} // namespace bravel::firebird
