// The library's side of the environment's callbacks: one wrapper per
// function, looked up by name in the process at every call, with a neutral
// answer when the host program does not export it.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::browserhost {

// Debug domain of every position this library reports: generated script.
inline constexpr uint8_t ScriptDomain = 1;
// Engine number of the browser side in state-change reports.
inline constexpr uint8_t BrowserEngine = 1;

void IdeRecalculateWatches();
void IdeDebuggerStateChange(uint8_t oldState, uint8_t newState);
void IdeResetExecutionLine();
void IdeSetExecutionLine(const std::string &fileName, int32_t line, bool noPrompt);
void IdeStackFramesBeginUpdate();
void IdeStackFramesEndUpdate();
void IdeAddStackFrame(const std::string &fileName, int32_t number, const std::string &functionName);
int32_t IdeGetBreakpointCount();
// False when the host cannot answer; the handle is then untouched.
bool IdeGetBreakpointHandle(int32_t index, uint32_t &handle);
void IdeSetBreakpointAsInvalid(uint32_t handle);
int32_t IdeFindBrowserBravelSourceLine(const std::string &fileName, int32_t line);
void IdePostBrowserStepOverMessage();
uint8_t IdeGetCurrentDomain();
bool IdeGetDbgAutoSwitchFlag();
bool IdeGetDbgStopOnScriptErrorsFlag();
std::string IdeGetConfigPath();
std::string IdeGetCurrentColorSchemeName();
void IdeReportRuntimeError(const std::string &text);
void IdeHandleMessage();
void IdeGetExecutionPoint(const std::string &fileName, int32_t line, std::string &source, int32_t &sourceLine);
void IdeGetCurrentExecutionPoint(uint8_t &domain, std::string &source, int32_t &line);

// A breakpoint as the library keeps it: a script file name and a 0-based
// line.
struct TBreakPoint {
  std::string FileName;
  int32_t Line = 0;
  std::string Condition;
  bool Enabled = true;
};

// Fills the record from an environment breakpoint handle; false (record
// untouched) when the breakpoint has no script coordinate.
bool FillBreakPoint(TBreakPoint &breakPoint, uint32_t handle);

} // namespace bravel::browserhost
