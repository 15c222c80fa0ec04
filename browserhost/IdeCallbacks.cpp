// The environment's callbacks, found by name in the process at every call.
#include "browserhost/IdeCallbacks.h"

#include "debug/IdeCallbacksApi.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace bravel::browserhost {
namespace {

// The export of that name, or null; never cached, so a host may come and go.
template <typename TFunction> TFunction *Lookup(const char *name) {
  // RTLD_DEFAULT searches the symbols visible in the whole process, so the host must export its
  // functions dynamically and under their plain names.
  return reinterpret_cast<TFunction *>(dlsym(RTLD_DEFAULT, name));
}

// Declares a pointer named after the export with "Fn" appended. Its type comes from the API
// header, and nothing checks at run time that the host's function has that signature.
#define BRAVEL_IDE(name) auto *name##Fn = Lookup<decltype(::name)>(#name)

// Text to a zero-terminated buffer of the host's size, for calls that read it.
std::vector<char> TextBuffer(const std::string &text, size_t size) {
  std::vector<char> buffer(size, 0);
  // At most size - 1 bytes are copied into the zero-filled buffer, so the last byte stays zero
  // however long the text is.
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), size - 1));
  return buffer;
}

std::string TextOf(const std::vector<char> &buffer) {
  // The length is bounded by the buffer, so a text the host left without a zero ends at the
  // buffer's end instead of running past it.
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

} // namespace

void IdeRecalculateWatches() {
  // The pointer lives just for this if statement. Without the export the call does nothing, which
  // is how the other notifications here behave too.
  if (BRAVEL_IDE(IDEAPI_RecalculateWatches); IDEAPI_RecalculateWatchesFn)
    IDEAPI_RecalculateWatchesFn();
}

void IdeDebuggerStateChange(uint8_t oldState, uint8_t newState) {
  if (BRAVEL_IDE(IDEAPI_DebuggerStateChange); IDEAPI_DebuggerStateChangeFn)
    IDEAPI_DebuggerStateChangeFn(BrowserEngine, oldState, newState);
}

void IdeResetExecutionLine() {
  if (BRAVEL_IDE(IDEAPI_ResetExecutionLine); IDEAPI_ResetExecutionLineFn)
    IDEAPI_ResetExecutionLineFn(ScriptDomain);
}

void IdeSetExecutionLine(const std::string &fileName, int32_t line, bool noPrompt) {
  if (BRAVEL_IDE(IDEAPI_SetExecutionLine); IDEAPI_SetExecutionLineFn) {
    // A named buffer keeps the text alive until the host's call has returned; the host gets a
    // pointer into it.
    const std::vector<char> name = TextBuffer(fileName, IdeLongBufferSize);
    IDEAPI_SetExecutionLineFn(ScriptDomain, name.data(), line, 0, noPrompt ? 1 : 0);
  }
}

void IdeStackFramesBeginUpdate() {
  if (BRAVEL_IDE(IDEAPI_StackFramesBeginUpdate); IDEAPI_StackFramesBeginUpdateFn)
    IDEAPI_StackFramesBeginUpdateFn();
}

void IdeStackFramesEndUpdate() {
  if (BRAVEL_IDE(IDEAPI_StackFramesEndUpdate); IDEAPI_StackFramesEndUpdateFn)
    IDEAPI_StackFramesEndUpdateFn();
}

void IdeAddStackFrame(const std::string &fileName, int32_t number, const std::string &functionName) {
  if (BRAVEL_IDE(IDEAPI_AddStackFrame); IDEAPI_AddStackFrameFn) {
    const std::vector<char> name = TextBuffer(fileName, IdeLongBufferSize);
    const std::vector<char> caption = TextBuffer(functionName, IdeLongBufferSize);
    IDEAPI_AddStackFrameFn(ScriptDomain, name.data(), number, caption.data());
  }
}

int32_t IdeGetBreakpointCount() {
  BRAVEL_IDE(IDEAPI_GetBreakpointCount);
  // A count of 0 without the export makes TDebugger::Start read no breakpoints.
  return IDEAPI_GetBreakpointCountFn ? IDEAPI_GetBreakpointCountFn() : 0;
}

bool IdeGetBreakpointHandle(int32_t index, uint32_t &handle) {
  BRAVEL_IDE(IDEAPI_GetBreakpointHandle);
  // The handle is left as it was, and the false result makes Start pass over this index.
  if (!IDEAPI_GetBreakpointHandleFn)
    return false;
  IDEAPI_GetBreakpointHandleFn(index, &handle);
  return true;
}

void IdeSetBreakpointAsInvalid(uint32_t handle) {
  if (BRAVEL_IDE(IDEAPI_SetBreakpointAsInvalid); IDEAPI_SetBreakpointAsInvalidFn)
    IDEAPI_SetBreakpointAsInvalidFn(handle);
}

int32_t IdeFindBrowserBravelSourceLine(const std::string &fileName, int32_t line) {
  BRAVEL_IDE(IDEAPI_FindBrowserBravelSourceLine);
  if (!IDEAPI_FindBrowserBravelSourceLineFn)
    return -1;
  const std::vector<char> name = TextBuffer(fileName, IdeLongBufferSize);
  // The call needs somewhere to write the source name and line, but just its result is passed on.
  std::vector<char> source(IdeLongBufferSize, 0);
  int32_t sourceLine = 0;
  return IDEAPI_FindBrowserBravelSourceLineFn(name.data(), line, source.data(), &sourceLine);
}

void IdePostBrowserStepOverMessage() {
  if (BRAVEL_IDE(IDEAPI_PostBroeserStepOverMessage); IDEAPI_PostBroeserStepOverMessageFn)
    IDEAPI_PostBroeserStepOverMessageFn();
}

uint8_t IdeGetCurrentDomain() {
  BRAVEL_IDE(IDEAPI_GetCurrentDomain);
  return IDEAPI_GetCurrentDomainFn ? IDEAPI_GetCurrentDomainFn() : 2;
}

bool IdeGetDbgAutoSwitchFlag() {
  BRAVEL_IDE(IDEAPI_GetDbgAutoSwitchFlag);
  // A missing export reads as the flag being off, and any value but 0 as on.
  return IDEAPI_GetDbgAutoSwitchFlagFn && IDEAPI_GetDbgAutoSwitchFlagFn() != 0;
}

bool IdeGetDbgStopOnScriptErrorsFlag() {
  BRAVEL_IDE(IDEAPI_GetDbgStopOnScriptErrorsFlag);
  return IDEAPI_GetDbgStopOnScriptErrorsFlagFn && IDEAPI_GetDbgStopOnScriptErrorsFlagFn() != 0;
}

std::string IdeGetConfigPath() {
  // Filled with zeros first, so the result is an empty text when the export is missing.
  std::vector<char> buffer(IdeLongBufferSize, 0);
  if (BRAVEL_IDE(IDEAPI_GetConfigPath); IDEAPI_GetConfigPathFn)
    IDEAPI_GetConfigPathFn(buffer.data());
  return TextOf(buffer);
}

std::string IdeGetCurrentColorSchemeName() {
  std::vector<char> buffer(IdeLongBufferSize, 0);
  if (BRAVEL_IDE(IDEAPI_GetCurrentColorSchemeName); IDEAPI_GetCurrentColorSchemeNameFn)
    IDEAPI_GetCurrentColorSchemeNameFn(buffer.data());
  return TextOf(buffer);
}

void IdeReportRuntimeError(const std::string &text) {
  // The text goes over whole, not cut to a buffer size as file names are. The pointer is valid
  // just during the call.
  if (BRAVEL_IDE(IDEAPI_ReportRuntimeError); IDEAPI_ReportRuntimeErrorFn)
    IDEAPI_ReportRuntimeErrorFn(text.c_str());
}

void IdeHandleMessage() {
  if (BRAVEL_IDE(IDEAPI_HandleMessage); IDEAPI_HandleMessageFn)
    IDEAPI_HandleMessageFn();
}

void IdeGetExecutionPoint(const std::string &fileName, int32_t line, std::string &source, int32_t &sourceLine) {
  BRAVEL_IDE(IDEAPI_GetExecutionPoint);
  if (!IDEAPI_GetExecutionPointFn)
    return;
  const std::vector<char> name = TextBuffer(fileName, IdeLongBufferSize);
  std::vector<char> buffer(IdeLongBufferSize, 0);
  // Starts from the caller's line, so a host that writes no line leaves that value standing.
  int32_t answered = sourceLine;
  IDEAPI_GetExecutionPointFn(name.data(), line, buffer.data(), &answered);
  source = TextOf(buffer);
  sourceLine = answered;
}

void IdeGetCurrentExecutionPoint(uint8_t &domain, std::string &source, int32_t &line) {
  BRAVEL_IDE(IDEAPI_GetCurrentExecutionPoint);
  if (!IDEAPI_GetCurrentExecutionPointFn)
    return;
  std::vector<char> buffer(IdeLongBufferSize, 0);
  // Domain and line are written straight into the caller's variables, while the source name goes
  // through the buffer. TraceInto clears all three beforehand.
  IDEAPI_GetCurrentExecutionPointFn(&domain, buffer.data(), &line);
  source = TextOf(buffer);
}

bool FillBreakPoint(TBreakPoint &breakPoint, uint32_t handle) {
  BRAVEL_IDE(IDEAPI_GetBreakpointCoord);
  if (!IDEAPI_GetBreakpointCoordFn)
    return false;
  std::vector<char> fileName(IdeShortBufferSize, 0);
  int32_t line = 0;
  // An answer of 0 means no position in the script domain for this handle. breakPoint is still
  // untouched then, as its fields are filled at the end.
  if (IDEAPI_GetBreakpointCoordFn(handle, ScriptDomain, fileName.data(), &line) == 0)
    return false;
  std::vector<char> condition(IdeShortBufferSize, 0);
  std::vector<char> logExpression(IdeShortBufferSize, 0);
  // These values hold when the host lacks the details export: the breakpoint counts as enabled and
  // has no condition.
  uint8_t enabled = 1, log = 0, doBreak = 1, type = 0;
  int32_t threadId = 0;
  if (BRAVEL_IDE(IDEAPI_GetBreakpointDetails); IDEAPI_GetBreakpointDetailsFn)
    IDEAPI_GetBreakpointDetailsFn(handle, condition.data(), &enabled, &threadId, &log, &doBreak, &type,
                                  logExpression.data());
  breakPoint.FileName = TextOf(fileName);
  breakPoint.Line = line;
  breakPoint.Condition = TextOf(condition);
  breakPoint.Enabled = enabled != 0;
  return true;
}

} // namespace bravel::browserhost
