// The helper library of "bravel --selftest-callbacks": finds every callback
// the environment exports by name, as the debugger libraries do, calls it
// on the caller's thread (a worker of the program) and compares what comes
// back with its table. The program sets the scene this table expects: run
// ports 9119 and 9443, a project "App" with two breakpoints (Unit1 line 4
// of the server source with the condition "i > 3", and line 7 of the
// script app.js), stops on every language exception but "EIgnored", the
// operating-system codes 0xC0000005 (stop) and 0x80000003 (no stop), a
// debug-information reader with the files a.pas and b.pas, and the colour
// scheme "SelfTest".
#include "debug/IdeCallbacksApi.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// Looks up callbacks by name at run time, calls those it finds and compares their results with
// literal expectations, adding the outcomes to one shared report. The exported entry point at the
// end resets the report and the failure count, stores the two folders that some expectations are
// built from, runs the table and copies the report out. Order matters inside the table: breakpoint
// handles fetched in one block are used by later ones, and some checks depend on what was put in a
// variable just before the call. The state is global and has no lock, so runs must not overlap.
std::string GReport;
int GFailures = 0;
// Expected paths are made by appending "/" to these, so they must come without a trailing slash:
// "/b" gives "/b/app.pas" for the primary file.
std::string GBuildFolder, GProjectFolder;

// RTLD_DEFAULT searches the global symbol scope, so a callback inside the executable is found only
// if it is in the dynamic symbol table. A missing name counts as one failure and returns null,
// which callers test before calling.
template <typename T> T Find(const char *name) {
  void *address = dlsym(RTLD_DEFAULT, name);
  if (!address) {
    GReport += std::string("FAIL ") + name + ": not exported\n";
    ++GFailures;
  }
  return reinterpret_cast<T>(address);
}

// decltype does not evaluate its operand, so the signature comes from the header without creating
// a link dependency on the callback; the library still loads when one is absent.
#define CALLBACK(name) Find<decltype(&name)>(#name)

// Both values must deduce the same T, which is why callers convert explicitly, as in int64_t(4660)
// or std::string(buffer).
template <typename T> void Check(const char *name, const T &got, const T &expected) {
  if (got == expected) {
    GReport += std::string("ok ") + name + "\n";
    return;
  }
  ++GFailures;
  // The choice is made at compile time because std::to_string does not accept a std::string; with
  // a plain if, both branches would have to compile for every T.
  if constexpr (std::is_same_v<T, std::string>)
    GReport += std::string("FAIL ") + name + ": got \"" + got + "\", expected \"" + expected + "\"\n";
  else
    GReport += std::string("FAIL ") + name + ": got " + std::to_string(got) + ", expected " + std::to_string(expected) +
               "\n";
}

// Reads a length-prefixed string: byte 0 holds the count and the text follows, with no terminator
// needed.
std::string Short(const unsigned char *text) { return std::string(reinterpret_cast<const char *>(text + 1), text[0]); }

// The inverse of Short. The text may have at most 255 characters, as the length must fit in one
// byte, and no terminator is written.
void ShortText(unsigned char *buffer, const std::string &text) {
  buffer[0] = uint8_t(text.size());
  std::memcpy(buffer + 1, text.data(), text.size());
}

// Each lookup guards its own checks, so a missing export costs one failure and the rest of the
// table still runs. The buffers are shared by the blocks, so no block may count on their earlier
// content.
void RunTable() {
  char buffer[IdeLongBufferSize];
  char second[IdeShortBufferSize];
  int32_t line = 0;
  uint8_t kind = 0;

  // Language exceptions.
  if (auto getLGXcpt = CALLBACK(IDEAPI_GetLGXcpt)) {
    // Starts at a value the callback must replace, so the frame check cannot pass on an untouched
    // variable.
    int64_t frame = -1;
    Check("IDEAPI_GetLGXcpt address", getLGXcpt("_Exception at 4660, EBP = 1234;EMyError raised here", &frame),
          int64_t(4660));
    Check("IDEAPI_GetLGXcpt frame", frame, int64_t(1234));
    Check("IDEAPI_GetLGXcpt ignored class", getLGXcpt("_Exception at 4660, EBP = 1234;EIgnored x", &frame),
          int64_t(0));
    // Without the address part the result is 0, and the frame must be written as 0 too, not left
    // as it was.
    Check("IDEAPI_GetLGXcpt plain class", getLGXcpt("EMyError", &frame), int64_t(0));
    Check("IDEAPI_GetLGXcpt plain class frame", frame, int64_t(0));
  }
  if (auto mask = CALLBACK(IDEAPI_GetOSXcptMask)) {
    Check("IDEAPI_GetOSXcptMask stops", int(mask(0xC0000005)), 1);
    Check("IDEAPI_GetOSXcptMask does not stop", int(mask(0x80000003)), 0);
    Check("IDEAPI_GetOSXcptMask unknown", int(mask(7)), 0);
  }
  if (auto index = CALLBACK(IDEAPI_GetOSXcptIndex)) {
    // Positions count from zero in the order of the configured codes: 0xC0000005 is 0 and
    // 0x80000003 is 1. An unknown code gives -1, since 0 is a valid position.
    Check("IDEAPI_GetOSXcptIndex", index(0x80000003), 1);
    Check("IDEAPI_GetOSXcptIndex unknown", index(7), -1);
  }

  // The run and the project's folders.
  if (auto runParams = CALLBACK(IDEAPI_GetDbgRunParams)) {
    runParams(buffer, 64);
    Check("IDEAPI_GetDbgRunParams", std::string(buffer), std::string("-D9119 -E9443 "));
    // The size includes the terminator: 5 bytes hold the four characters "-D91" and the closing
    // null.
    runParams(buffer, 5);
    Check("IDEAPI_GetDbgRunParams cut to the buffer", std::string(buffer), std::string("-D91"));
  }
  if (auto primary = CALLBACK(IDEAPI_GetDbgPrimaryFile)) {
    primary(buffer, sizeof buffer);
    Check("IDEAPI_GetDbgPrimaryFile", std::string(buffer), GBuildFolder + "/app.pas");
  }
  if (auto directory = CALLBACK(IDEAPI_GetDirectoryPath)) {
    directory(buffer, sizeof buffer, 0);
    Check("IDEAPI_GetDirectoryPath root", std::string(buffer), std::string("/"));
    directory(buffer, sizeof buffer, 1);
    Check("IDEAPI_GetDirectoryPath project folder", std::string(buffer), GProjectFolder + "/");
    // Folders in the list end in a slash and are joined by semicolons; the one with a space in its
    // name is quoted.
    directory(buffer, sizeof buffer, 3);
    Check("IDEAPI_GetDirectoryPath search list", std::string(buffer),
          GBuildFolder + "/;\"" + GBuildFolder + "/lib two/\"");
    // The buffer still holds the search list here, so this proves that an unknown kind writes an
    // empty string.
    directory(buffer, sizeof buffer, 9);
    Check("IDEAPI_GetDirectoryPath other kind", std::string(buffer), std::string());
  }
  if (auto configPath = CALLBACK(IDEAPI_GetConfigPath)) {
    configPath(buffer);
    const std::string path = buffer;
    Check("IDEAPI_GetConfigPath", !path.empty() && path.back() == '/', true);
  }
  if (auto scheme = CALLBACK(IDEAPI_GetCurrentColorSchemeName)) {
    scheme(buffer);
    Check("IDEAPI_GetCurrentColorSchemeName", std::string(buffer), std::string("SelfTest"));
  }

  // Breakpoints.
  uint32_t first = 0, last = 0;
  if (auto count = CALLBACK(IDEAPI_GetBreakpointCount))
    Check("IDEAPI_GetBreakpointCount", count(), 2);
  if (auto handle = CALLBACK(IDEAPI_GetBreakpointHandle)) {
    // The value 99 shows that the callback itself writes 0 for an index out of range. With two
    // breakpoints, -1 and 2 lie just outside the valid 0 and 1.
    uint32_t none = 99;
    handle(-1, &none);
    Check("IDEAPI_GetBreakpointHandle -1", none, uint32_t(0));
    none = 99;
    handle(2, &none);
    Check("IDEAPI_GetBreakpointHandle count", none, uint32_t(0));
    // These handles serve the blocks below. If the export is missing they stay 0, and the checks
    // that use them fail as well.
    handle(0, &first);
    handle(1, &last);
    Check("IDEAPI_GetBreakpointHandle", first != 0 && last != 0 && first != last, true);
  }
  if (auto coord = CALLBACK(IDEAPI_GetBreakpointCoord)) {
    line = -5;
    Check("IDEAPI_GetBreakpointCoord", int(coord(first, 3, second, &line)), 1);
    Check("IDEAPI_GetBreakpointCoord file", std::string(second), std::string("Unit1"));
    Check("IDEAPI_GetBreakpointCoord line", line, 4);
    // The same handle asked for under a domain other than its own must be refused.
    Check("IDEAPI_GetBreakpointCoord other domain", int(coord(first, 1, second, &line)), 0);
    // Fills both outputs with recognisable values, because a nil handle must leave them alone.
    std::strcpy(second, "untouched");
    line = 77;
    Check("IDEAPI_GetBreakpointCoord nil handle", int(coord(0, 3, second, &line)), 0);
    Check("IDEAPI_GetBreakpointCoord nil handle file", std::string(second), std::string("untouched"));
    Check("IDEAPI_GetBreakpointCoord nil handle line", line, 77);
  }
  if (auto details = CALLBACK(IDEAPI_GetBreakpointDetails)) {
    // The outputs start with values that differ from the expected ones, so an empty log expression
    // means that the callback cleared the "x".
    char condition[IdeShortBufferSize] = "x", logExpression[IdeShortBufferSize] = "x";
    uint8_t enabled = 9, log = 9, doBreak = 9, type = 9;
    int32_t thread = 9;
    details(first, condition, &enabled, &thread, &log, &doBreak, &type, logExpression);
    Check("IDEAPI_GetBreakpointDetails condition", std::string(condition), std::string("i > 3"));
    Check("IDEAPI_GetBreakpointDetails enabled", int(enabled), 1);
    Check("IDEAPI_GetBreakpointDetails log expression", std::string(logExpression), std::string(""));
    std::strcpy(condition, "untouched");
    details(0, condition, &enabled, &thread, &log, &doBreak, &type, logExpression);
    Check("IDEAPI_GetBreakpointDetails nil handle", std::string(condition), std::string("untouched"));
  }
  if (auto invalid = CALLBACK(IDEAPI_SetBreakpointAsInvalid)) {
    // There is no result to compare; the report line only records that both calls, one of them
    // with a nil handle, returned.
    invalid(last);
    invalid(0);
    GReport += "ok IDEAPI_SetBreakpointAsInvalid called\n";
  }

  // Source positions without documents or views.
  if (auto domain = CALLBACK(IDEAPI_GetCurrentDomain))
    Check("IDEAPI_GetCurrentDomain without a view", int(domain()), 3);
  if (auto reset = CALLBACK(IDEAPI_ResetExecutionLine)) {
    reset(2);
    reset(1);
    GReport += "ok IDEAPI_ResetExecutionLine called\n";
  }
  if (auto point = CALLBACK(IDEAPI_GetCurrentExecutionPoint)) {
    point(&kind, buffer, &line);
    Check("IDEAPI_GetCurrentExecutionPoint line", line, -1);
    Check("IDEAPI_GetCurrentExecutionPoint file", std::string(buffer), std::string());
  }
  if (auto point = CALLBACK(IDEAPI_GetExecutionPoint)) {
    point("app.js", 3, buffer, &line);
    Check("IDEAPI_GetExecutionPoint unmapped line", line, -1);
    Check("IDEAPI_GetExecutionPoint unmapped file", std::string(buffer), std::string());
  }
  if (auto find = CALLBACK(IDEAPI_FindBrowserBravelSourceLine)) {
    // A failed search here must keep the caller's line at 12, whereas the failed IDEAPI_QKToDS
    // below must set it to 0.
    line = 12;
    Check("IDEAPI_FindBrowserBravelSourceLine", find("app.js", 3, buffer, &line), 0);
    Check("IDEAPI_FindBrowserBravelSourceLine line kept", line, 12);
  }
  if (auto find = CALLBACK(IDEAPI_FindServerBravelSourceLine))
    Check("IDEAPI_FindServerBravelSourceLine", find("app.pas", 3), 0);
  if (auto qkToDS = CALLBACK(IDEAPI_QKToDS)) {
    line = 12;
    Check("IDEAPI_QKToDS", qkToDS("app.pas", 3, buffer, sizeof buffer, &line, 0), 0);
    Check("IDEAPI_QKToDS line", line, 0);
  }
  if (auto set = CALLBACK(IDEAPI_SetExecutionLine))
    Check("IDEAPI_SetExecutionLine in generated script", int(set(1, "app.js", 3, 0, 1)), 1);
  if (auto highlight = CALLBACK(IDEAPI_HighlightLine))
    Check("IDEAPI_HighlightLine without a view", int(highlight(2, "Unit1", 3)), 0);

  // Options.
  if (auto autoSwitch = CALLBACK(IDEAPI_GetDbgAutoSwitchFlag))
    Check("IDEAPI_GetDbgAutoSwitchFlag", int(autoSwitch()), 0);
  if (auto scriptErrors = CALLBACK(IDEAPI_GetDbgStopOnScriptErrorsFlag))
    Check("IDEAPI_GetDbgStopOnScriptErrorsFlag", int(scriptErrors()), 1);

  // Panels and messages: the program prints what reaches them.
  if (auto begin = CALLBACK(IDEAPI_StackFramesBeginUpdate))
    begin();
  if (auto add = CALLBACK(IDEAPI_AddStackFrame))
    add(2, "Unit1", 4, "TForm1.Click");
  if (auto end = CALLBACK(IDEAPI_StackFramesEndUpdate))
    end();
  if (auto output = CALLBACK(IDEAPI_AddToOutputPanel)) {
    output("plain text", 0, 0);
    // Carries three parts in one string, joined by a separator, where the first call sends plain
    // text.
    output("sql~$!@$^select 1~$!@$^1 row", 0, 0);
  }
  if (auto logPanel = CALLBACK(IDEAPI_AddToLogPanel))
    logPanel("log line");
  if (auto message = CALLBACK(IDEAPI_ShowMessage))
    message("message text");
  if (auto runtimeError = CALLBACK(IDEAPI_ReportRuntimeError))
    runtimeError("runtime error text");
  if (auto watches = CALLBACK(IDEAPI_RecalculateWatches))
    watches();
  if (auto stepOver = CALLBACK(IDEAPI_PostBroeserStepOverMessage))
    stepOver();
  if (auto handleMessage = CALLBACK(IDEAPI_HandleMessage))
    handleMessage(); // off the main thread: nothing
  if (auto stateChange = CALLBACK(IDEAPI_DebuggerStateChange))
    stateChange(1, 3, 1);
  // Added whether or not the exports were found; a missing one has already been counted by Find.
  GReport += "ok panels and messages called\n";

  // Debug information.
  auto create = CALLBACK(IDEAPI_FPCreateDebugInfo);
  auto destroy = CALLBACK(IDEAPI_FPDestroyDebugInfo);
  auto clear = CALLBACK(IDEAPI_FPClearDebugInfo);
  auto read = CALLBACK(IDEAPI_FPReadDebugInfo);
  auto fileCount = CALLBACK(IDEAPI_FPGetFileCount);
  auto fileName = CALLBACK(IDEAPI_FPGetFileName);
  auto lineInfo = CALLBACK(IDEAPI_FPGetLineInfo);
  auto addrInfo = CALLBACK(IDEAPI_FPGetAddrInfo);
  auto evaluate = CALLBACK(IDEAPI_FPEvaluate);
  auto callStack = CALLBACK(IDEAPI_FPUpdateCallStack);
  // All ten are required together, because the checks follow a single handle from creation through
  // reading and queries to its destruction.
  if (create && destroy && clear && read && fileCount && fileName && lineInfo && addrInfo && evaluate && callStack) {
    const uint32_t handle = create();
    Check("IDEAPI_FPCreateDebugInfo", handle != 0, true);
    // One length byte plus the longest text of 255 characters makes 256.
    unsigned char module[256], name[256] = {0}, routine[256] = {0};
    ShortText(module, "/tmp/app");
    read(handle, module);
    Check("IDEAPI_FPGetFileCount", fileCount(handle), 2);
    fileName(handle, 1, name);
    Check("IDEAPI_FPGetFileName", Short(name), std::string("b.pas"));
    line = 0;
    Check("IDEAPI_FPGetLineInfo", lineInfo(handle, 0x401000, routine, name, &line), 1);
    Check("IDEAPI_FPGetLineInfo routine", Short(routine), std::string("Main"));
    Check("IDEAPI_FPGetLineInfo file", Short(name), std::string("a.pas"));
    Check("IDEAPI_FPGetLineInfo line", line, 12);
    ShortText(routine, "untouched");
    Check("IDEAPI_FPGetLineInfo none", lineInfo(handle, 5, routine, name, &line), 0);
    Check("IDEAPI_FPGetLineInfo none leaves the names", Short(routine), std::string("untouched"));
    uint64_t address = 0;
    ShortText(name, "a.pas");
    Check("IDEAPI_FPGetAddrInfo", addrInfo(handle, &address, name, 12), 1);
    Check("IDEAPI_FPGetAddrInfo address", address, uint64_t(0x401000));
    static char value[IdeEvaluateBufferSize];
    // The expected return is 0 even though the value is filled in, unlike the two lookups above,
    // where 1 marks a hit.
    Check("IDEAPI_FPEvaluate", evaluate(handle, "i", value), 0);
    Check("IDEAPI_FPEvaluate value", std::string(value), std::string("i = 42"));
    callStack(handle);
    clear(handle);
    // Clearing empties the handle but does not end it. After destroy the same query must still
    // answer 0, as it must for a number that was never issued.
    Check("IDEAPI_FPClearDebugInfo", fileCount(handle), 0);
    destroy(handle);
    Check("IDEAPI_FPDestroyDebugInfo", fileCount(handle), 0);
    Check("IDEAPI_FPGetFileCount unknown handle", fileCount(12345), 0);
  }
}

} // namespace

// Returns the number of failures, 0 when everything matched, and the count stays right even if the
// report is cut. The report buffer must have room for size bytes.
extern "C" __attribute__((visibility("default"))) int32_t BravelCallbackSelfTest(const char *projectFolder,
                                                                                 const char *buildFolder,
                                                                                 char *report, int32_t size) {
  GReport.clear();
  GFailures = 0;
  GProjectFolder = projectFolder;
  GBuildFolder = buildFolder;
  RunTable();
  // Leaves room for the terminator: a size of 64 copies at most 63 characters. A size of zero or
  // less writes nothing.
  const size_t length = std::min(GReport.size(), size_t(size > 0 ? size - 1 : 0));
  std::memcpy(report, GReport.data(), length);
  if (size > 0)
    report[length] = '\0';
  return GFailures;
}
