// A browser debugger library for the binding's tests: records its calls.
// BdAPI_Idle is left out on purpose (an unbound function answers
// neutrally); FakeBd_Log and FakeBd_Reset are the tests' own.
#include "debug/BrowserDebuggerApi.h"

#include <cstring>
#include <string>

namespace {
// Calls append entries ending in ";", so one string comparison checks both their order and their
// arguments.
std::string GLog;
uint8_t GState = 3;
}

extern "C" {

// The pointer belongs to GLog and may dangle after the next logged call or reset, so callers copy
// the text at once.
__attribute__((visibility("default"))) const char *FakeBd_Log() { return GLog.c_str(); }
__attribute__((visibility("default"))) void FakeBd_Reset(uint8_t state) {
  GLog.clear();
  GState = state;
}

__attribute__((visibility("default"))) void BdAPI_Finalize() { GLog += "Finalize;"; }
__attribute__((visibility("default"))) uint8_t BdAPI_StartDebug() {
  GLog += "StartDebug;";
  return 1;
}
__attribute__((visibility("default"))) void BdAPI_EndDebug() { GLog += "EndDebug;"; }
__attribute__((visibility("default"))) void BdAPI_RunCommand(int32_t command) {
  GLog += "RunCommand " + std::to_string(command) + ";";
}
__attribute__((visibility("default"))) void BdAPI_AddLiveBreakPoint(uint32_t handle) {
  GLog += "Add " + std::to_string(handle) + ";";
}
__attribute__((visibility("default"))) void BdAPI_RemoveLiveBreakPoint(uint32_t handle) {
  GLog += "Remove " + std::to_string(handle) + ";";
}
__attribute__((visibility("default"))) uint8_t BdAPI_Evaluate(const char *expression, int32_t timeOut,
                                                              uint8_t sideEffects, char *result, uint8_t inspectMode,
                                                              uint8_t inspectFlag) {
  // Logs the expression's length, not its text: "unknown" appears as 7. The entry is written
  // before the outcome is decided, so failed evaluations show up too.
  GLog += "Evaluate " + std::to_string(std::strlen(expression)) + " " + std::to_string(timeOut) + " " +
          std::to_string(sideEffects) + " " + std::to_string(inspectMode) + " " + std::to_string(inspectFlag) + ";";
  // The failing case leaves the result buffer untouched.
  if (std::strcmp(expression, "unknown") == 0)
    return 0;
  // The buffer must hold 110 bytes: 9 for the prefix, up to 100 of the expression and the
  // terminating null.
  std::strcpy(result, "value of ");
  std::strncat(result, expression, 100);
  return 1;
}
// Leaves no log entry, so asking for the state doesn't disturb the expected call list.
__attribute__((visibility("default"))) uint8_t BdAPI_GetDebuggerstate() { return GState; }
__attribute__((visibility("default"))) uint8_t BdAPI_LaunchBrowser(const char *url) {
  GLog += std::string("Launch ") + url + ";";
  return 1;
}

} // extern "C"
