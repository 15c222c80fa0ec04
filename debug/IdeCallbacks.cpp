// The callbacks the environment exports to the debugger libraries. Each is a
// thin shell: its work runs as a main-thread action while the caller waits,
// and nothing thrown leaves it.
#include "debug/IdeCallbacks.h"
#include "foundation/ServiceRegistry.h"
#include "debug/IdeCallbacksApi.h"

#include "debug/DebugInfoReader.h"
#include "debug/DebugServices.h"
#include "debug/Debugger.h"
#include "foundation/Charsets.h"
#include "foundation/Dispatcher.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace bravel::debug {
namespace {

// Posted by IDEAPI_RecalculateWatches. BindDebuggerMessages binds handlers for the two ids below.
constexpr uint32_t RefreshWatchesMessage = 0x2405;
constexpr uint32_t StepOverMessage = 0x2406;
constexpr uint32_t ContinueMessage = 0x2407;

// Adapts a closure to the action interface that RunInMainThread takes, so that a callback can be
// written as one lambda.
class TCallbackAction : public foundation::TMainThreadAction {
public:
  explicit TCallbackAction(std::function<void()> body) : FBody(std::move(body)) {}
  void Execute() override { FBody(); }

private:
  std::function<void()> FBody;
};

// Runs the body on the main thread; nothing thrown reaches the library.
void OnMainThread(std::function<void()> body) {
  // An exception that arrives here is dropped and the callback goes on to its return. Callbacks
  // with a result therefore give it a default before they call this.
  try {
    // The action lives on this stack frame, and most bodies hold references to the callback's
    // locals. That works because RunInMainThread returns only after the action has run; a version
    // that merely queued it would leave those references dangling.
    TCallbackAction action(std::move(body));
    foundation::RunInMainThread(action);
  } catch (...) {
  }
}

void CopyText(char *buffer, size_t size, const std::string &text) {
  // A size of 0 has to leave here: size - 1 below would wrap round to the largest size_t and
  // nothing would be cut.
  if (!buffer || size == 0)
    return;
  // Cuts by bytes and keeps room for the terminator: with size 4, "abcdef" is stored as "abc" and
  // a zero byte.
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Turns a null argument into an empty string, so the callbacks can take their text arguments
// without a check.
std::string Text(const char *text) { return text ? std::string(text) : std::string(); }

// Writes a Pascal short string: a length byte, then the characters, with no terminator. No size is
// passed, so the buffer must hold up to 256 bytes.
void WriteShortString(unsigned char *buffer, const std::string &text) {
  if (!buffer)
    return;
  // The length byte cannot count past 255, so a text of 300 bytes loses its last 45.
  const size_t length = std::min<size_t>(text.size(), 255);
  buffer[0] = uint8_t(length);
  std::memcpy(buffer + 1, text.data(), length);
}

// Takes the length from the first byte and not from a terminator, so zero bytes inside the text
// are kept.
std::string ReadShortString(const unsigned char *buffer) {
  return buffer ? std::string(reinterpret_cast<const char *>(buffer + 1), buffer[0]) : std::string();
}

// An integer as the library's texts write it: decimal, or hexadecimal after
// "$" or "0x"; blanks around it are allowed. 0 for anything else.
int64_t ReadInteger(std::string text) {
  // Only spaces are trimmed; a tab stays in the text and makes the result 0.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos)
    return 0;
  text = text.substr(first, last - first + 1);
  bool negative = false;
  size_t at = 0;
  // The sign comes before the base mark: "-$10" gives -16, while "$-10" gives 0.
  if (text[at] == '-' || text[at] == '+')
    negative = text[at++] == '-';
  int base = 10;
  if (text.compare(at, 1, "$") == 0) {
    base = 16;
    at += 1;
  } else if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  // Refuses a text with no digits, such as "-" or "$", and one with more than 16. Sixteen
  // hexadecimal digits just fill 64 bits and sixteen decimal ones stay below 10^16, so the loop
  // below cannot overflow. Leading zeros count as digits.
  if (at >= text.size() || text.size() - at > 16)
    return 0;
  uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    // "$1F" goes 1, then 1 * 16 + 15 = 31.
    value = value * uint64_t(base) + uint64_t(digit);
  }
  // Sixteen hexadecimal digits with the top bit set come out negative: "$FFFFFFFFFFFFFFFF" is -1.
  // The bits are unchanged, so an address survives the trip through the signed type.
  return negative ? -int64_t(value) : int64_t(value);
}

// The address of a reference, which is why the callbacks use it without a null check.
TDebugger *Controller() { return &Debugger(); }

// The debug-information readers the native library holds, by handle.
struct TReaders {
  // Guards both the map and the next handle.
  std::mutex Lock;
  // Shared ownership lets a call that has already found its reader finish with it while another
  // thread destroys the handle.
  std::map<uint32_t, std::shared_ptr<TDebugInfoReader>> Items;
  // Starts at 1 so that 0 can mean "no reader" in the answer of IDEAPI_FPCreateDebugInfo.
  uint32_t Next = 1;
};

// Built on first use, which the language makes safe against two threads arriving at once.
TReaders &Readers() {
  static TReaders readers;
  return readers;
}

// Holds the lock for the lookup only and hands out a counted pointer. Callers must not keep the
// lock while they wait for the main thread, because IDEAPI_FPCreateDebugInfo takes the same lock
// on that thread and the two would block each other.
std::shared_ptr<TDebugInfoReader> FindReader(uint32_t handle) {
  TReaders &readers = Readers();
  std::lock_guard<std::mutex> lock(readers.Lock);
  const auto found = readers.Items.find(handle);
  return found == readers.Items.end() ? nullptr : found->second;
}

// A mapping of a generated position into the project's source of the side:
// 1 exact, 2 nearest, 0 none; with `known`, only when the target domain
// knows the mapped file.
int MapToSource(TDebugSourceManager &manager, uint8_t targetKind, const std::string &fileName, int32_t line,
                bool exactOnly, bool known, std::string &toFile, int32_t &toLine) {
  // The exact pass comes first, so a nearest match is used only when no exact one is accepted.
  for (const bool exact : {true, false}) {
    if (!exact && exactOnly)
      break;
    std::string file;
    int32_t mapped = 0;
    if (!manager.MapLine(fileName, line, exact, mapped, file))
      continue;
    // A file the domain does not know ends this pass, not the search: after an exact hit in an
    // unknown file the nearest mapping is still tried.
    if (known && !manager.HasDocument({targetKind, file, mapped, 0}))
      continue;
    // The outputs are written on success only; with a result of 0 they keep what the caller put
    // there.
    toFile = file;
    toLine = mapped;
    return exact ? 1 : 2;
  }
  return 0;
}

// Turns a semicolon list of folders into absolute ones that exist, each ending in a slash. With
// the build folder "/b" and the path "units;/opt/my units", and all of them present, the result is
// /b/;/b/units/;"/opt/my units/".
std::string SearchList(const std::string &buildFolder, const std::string &searchPath) {
  namespace fs = std::filesystem;
  // The leading "./" puts the build folder itself first in the list. The closing semicolon may
  // leave empty entries, which the loop skips.
  std::string list = "./;" + searchPath + ";";
  std::replace(list.begin(), list.end(), '\\', '/');
  std::string result;
  size_t start = 0;
  // When no further semicolon is found, end becomes the list's size and start moves one past it,
  // which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos)
      end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    // Quotes are taken out wherever they stand, so that the folder can be tested; they are put
    // back below where a blank needs them.
    entry.erase(std::remove(entry.begin(), entry.end(), '"'), entry.end());
    if (entry.empty())
      continue;
    // Relative entries count from the build folder, not from the current folder of the process.
    fs::path path = entry[0] == '/' ? fs::path(entry) : fs::path(buildFolder) / entry;
    path = path.lexically_normal();
    // With an error code the test does not throw: a folder that cannot be examined is left out
    // like a missing one.
    std::error_code error;
    if (!fs::is_directory(path, error))
      continue;
    std::string text = path.string();
    // Normalising keeps a slash the entry already ended with, so one is added only where it is
    // lacking.
    if (text.empty() || text.back() != '/')
      text += '/';
    if (text.find(' ') != std::string::npos)
      text = "\"" + text + "\"";
    if (!result.empty())
      result += ';';
    result += text;
  }
  return result;
}

} // namespace

// Splits the text of a language exception. "_Exception at $401000, EBP = $7FFE10;EMathError
// raised" gives the address $401000, the frame $7FFE10 and the class name "EMathError". The name
// must follow the semicolon directly, since the rest is cut at its first blank.
void ParseLanguageException(const std::string &text, int64_t &address, int64_t &frame, std::string &className) {
  address = 0;
  frame = 0;
  constexpr std::string_view Prefix = "_Exception at ";
  constexpr std::string_view FrameMark = ", EBP =";
  std::string rest = text;
  // A text without the prefix is taken whole as the class name, blanks included, with address and
  // frame 0.
  if (rest.compare(0, Prefix.size(), Prefix) == 0) {
    rest.erase(0, Prefix.size());
    // Without the frame mark both numbers stay 0, and the text up to the first blank becomes the
    // class name.
    if (const size_t mark = rest.find(FrameMark); mark != std::string::npos) {
      address = ReadInteger(rest.substr(0, mark));
      // The mark and the one character after it.
      rest.erase(0, std::min(rest.size(), mark + FrameMark.size() + 1));
      // With no semicolon the whole rest is read as the frame and the class name ends up empty.
      const size_t semicolon = rest.find(';');
      frame = ReadInteger(rest.substr(0, semicolon));
      rest.erase(0, semicolon == std::string::npos ? rest.size() : semicolon + 1);
    }
    if (const size_t blank = rest.find(' '); blank != std::string::npos)
      rest.resize(blank);
  }
  className = rest;
}

// Connects the posted step and continue messages to the debugger; until this has run, these ids
// have no handler from here.
void BindDebuggerMessages() {
  foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
  dispatcher.Bind(StepOverMessage, [](uint32_t, uintptr_t, intptr_t) -> intptr_t {
    // Tested when the message is handled, not when it is posted, because debugging may have ended
    // in between.
    if (IsDebugging())
      Debugger().StepOver();
    return 0;
  });
  dispatcher.Bind(ContinueMessage, [](uint32_t, uintptr_t, intptr_t) -> intptr_t {
    if (IsDebugging())
      Debugger().Continue();
    return 0;
  });
}

} // namespace bravel::debug

using namespace bravel;
using namespace bravel::debug;

// --- used by the browser debugger library ---

extern "C" void IDEAPI_DebuggerStateChange(uint8_t engineKind, uint8_t oldState, uint8_t newState) {
  OnMainThread([=] { Controller()->EngineStateChanged(engineKind, oldState, newState); });
}

extern "C" void IDEAPI_ResetExecutionLine(uint8_t engineKind) {
  OnMainThread([=] {
    TDebugSources &sources = Controller()->Sources();
    // A domain that is not there is skipped, so one missing domain does not keep the other from
    // being cleared.
    const auto clear = [&sources](uint8_t kind) {
      if (TDbgSourceDomain *domain = sources.GetDomain(kind))
        domain->ClearExecutionLine();
    };
    // Each engine has two domains to clear, and the other engine's execution line is left alone.
    // An engine kind that is neither clears nothing.
    if (engineKind == ekScript) {
      clear(dkBravelBwr);
      clear(dkScript);
    } else if (engineKind == ekNative) {
      clear(dkBravelSvr);
      clear(dkQKPascal);
    }
  });
}

// The fourth argument has no effect but must keep its place, since the library passes its
// arguments by position. The result is 0 also when the main-thread call throws.
extern "C" uint8_t IDEAPI_SetExecutionLine(uint8_t kind, const char *fileName, int32_t line, uint8_t ignored,
                                           uint8_t quiet) {
  (void)ignored;
  uint8_t result = 0;
  const std::string file = Text(fileName);
  OnMainThread([&] { result = Controller()->Sources().SetExecutionLine({kind, file, line, 0}, quiet) ? 1 : 0; });
  return result;
}

extern "C" uint8_t IDEAPI_HighlightLine(uint8_t kind, const char *fileName, int32_t line) {
  uint8_t result = 0;
  const std::string file = Text(fileName);
  OnMainThread([&] { result = Controller()->Sources().ShowSourceLine({kind, file, line, 0}, slHighlight, false, true); });
  return result;
}

// No buffer size is passed: fileName must have room for IdeLongBufferSize bytes. Each of the three
// outputs may be null.
extern "C" void IDEAPI_GetCurrentExecutionPoint(uint8_t *kind, char *fileName, int32_t *line) {
  OnMainThread([&] {
    uint8_t domain = dkNone;
    int32_t current = -1;
    std::string file;
    Controller()->Sources().GetExecutionPoint(domain, current, file);
    if (kind)
      *kind = domain;
    if (line)
      *line = current;
    CopyText(fileName, IdeLongBufferSize, file);
  });
}

// Accepts a nearest match and does not ask whether the mapped file is known. Without a mapping the
// caller gets an empty name and line -1, as there is no result to tell it.
extern "C" void IDEAPI_GetExecutionPoint(const char *fileName, int32_t line, char *toFile, int32_t *toLine) {
  const std::string file = Text(fileName);
  OnMainThread([&] {
    std::string mapped;
    int32_t mappedLine = -1;
    if (!MapToSource(Controller()->Sources().Browser(), dkBravelBwr, file, line, false, false, mapped, mappedLine)) {
      mapped.clear();
      mappedLine = -1;
    }
    CopyText(toFile, IdeLongBufferSize, mapped);
    if (toLine)
      *toLine = mappedLine;
  });
}

// Unlike IDEAPI_GetExecutionPoint this wants a file the browser domain knows, returns the kind of
// match (1 exact, 2 nearest) and leaves the outputs untouched when it returns 0.
extern "C" int32_t IDEAPI_FindBrowserBravelSourceLine(const char *fileName, int32_t line, char *toFile,
                                                      int32_t *toLine) {
  int32_t result = 0;
  const std::string file = Text(fileName);
  OnMainThread([&] {
    std::string mapped;
    int32_t mappedLine = 0;
    result = MapToSource(Controller()->Sources().Browser(), dkBravelBwr, file, line, false, true, mapped, mappedLine);
    if (result == 0)
      return;
    CopyText(toFile, IdeLongBufferSize, mapped);
    if (toLine)
      *toLine = mappedLine;
  });
  return result;
}

// The server domain is the answer both when no view is active and when the main-thread call fails.
extern "C" uint8_t IDEAPI_GetCurrentDomain() {
  uint8_t result = dkBravelSvr;
  OnMainThread([&] {
    const uint8_t active = SourceViews().ActiveDomain();
    result = active == dkNone ? uint8_t(dkBravelSvr) : active;
  });
  return result;
}

extern "C" int32_t IDEAPI_GetBreakpointCount() {
  int32_t result = 0;
  OnMainThread([&] { result = Controller()->BreakPoints().Count(); });
  return result;
}

extern "C" void IDEAPI_GetBreakpointHandle(int32_t index, uint32_t *handle) {
  // Cleared first, so an index out of range or a failed call leaves 0, which the callbacks for
  // coordinates and details treat as no breakpoint. The range is tested again on the main thread
  // because the list may have changed since the library asked for the count.
  if (handle)
    *handle = 0;
  OnMainThread([&] {
    TBRBreakPointList &list = Controller()->BreakPoints();
    if (handle && index >= 0 && index < list.Count())
      *handle = list.Items(index).Handle();
  });
}

extern "C" uint8_t IDEAPI_GetBreakpointCoord(uint32_t handle, uint8_t kind, char *fileName, int32_t *line) {
  if (handle == 0)
    return 0;
  uint8_t result = 0;
  OnMainThread([&] {
    TBRBreakPointList &list = Controller()->BreakPoints();
    TBRBreakPoint *breakPoint = list.FindByHandle(handle);
    if (!breakPoint)
      return;
    TDebugTextCoord coord;
    // The scripts' place of a browser line without a statement is that of
    // the next line with one.
    result = (kind == dkScript ? Controller()->ScriptCoord(*breakPoint, coord)
                               : breakPoint->GetCoord(kind, coord, list.CrossRefTables()))
                 ? 1
                 : 0;
    // Copied even when the result is 0, so the caller must go by the return value and not by the
    // name or line.
    CopyText(fileName, IdeShortBufferSize, coord.FileName);
    if (line)
      *line = coord.Line;
  });
  return result;
}

// An unknown handle leaves the outputs as they were, and nothing is returned to say so. Both text
// buffers must hold IdeShortBufferSize bytes.
extern "C" void IDEAPI_GetBreakpointDetails(uint32_t handle, char *condition, uint8_t *enabled, int32_t *threadID,
                                            uint8_t *log, uint8_t *doBreak, uint8_t *type, char *logExpression) {
  if (handle == 0)
    return;
  OnMainThread([&] {
    TBRBreakPoint *breakPoint = Controller()->BreakPoints().FindByHandle(handle);
    if (!breakPoint)
      return;
    CopyText(condition, IdeShortBufferSize, breakPoint->Condition());
    if (enabled)
      *enabled = breakPoint->Enabled();
    if (threadID)
      *threadID = breakPoint->ThreadID();
    if (log)
      *log = breakPoint->Log();
    if (doBreak)
      *doBreak = breakPoint->Break();
    if (type)
      *type = breakPoint->BkptType();
    CopyText(logExpression, IdeShortBufferSize, breakPoint->LogExpression());
  });
}

// A handle that matches no breakpoint is ignored.
extern "C" void IDEAPI_SetBreakpointAsInvalid(uint32_t handle) {
  OnMainThread([&] {
    TBRBreakPointList &list = Controller()->BreakPoints();
    if (TBRBreakPoint *breakPoint = list.FindByHandle(handle))
      list.SetValid(*breakPoint, false);
  });
}

// Opens a rebuild of the stack display: the library then adds its frames one by one and closes
// with IDEAPI_StackFramesEndUpdate. Each call is a main-thread action of its own, so other work
// may run there between them.
extern "C" void IDEAPI_StackFramesBeginUpdate() {
  OnMainThread([] { DebugServices().StackFramesBeginUpdate(); });
}

extern "C" void IDEAPI_AddStackFrame(uint8_t kind, const char *fileName, int32_t line, const char *caption) {
  const std::string file = Text(fileName), text = Text(caption);
  OnMainThread([&] { DebugServices().AddStackFrame(kind, file, line, text); });
}

extern "C" void IDEAPI_StackFramesEndUpdate() {
  OnMainThread([] { DebugServices().StackFramesEndUpdate(); });
}

// Posts a message rather than going through OnMainThread, so it does not wait for the watches to
// be recalculated.
extern "C" void IDEAPI_RecalculateWatches() { foundation::MainDispatcher().Post(RefreshWatchesMessage); }

// Posted like the watch refresh; the handler from BindDebuggerMessages steps only if debugging is
// still on by then.
extern "C" void IDEAPI_PostBroeserStepOverMessage() { foundation::MainDispatcher().Post(StepOverMessage); }

extern "C" uint8_t IDEAPI_GetDbgAutoSwitchFlag() {
  uint8_t result = 0;
  OnMainThread([&] { result = Controller()->Options().AutoSwitch; });
  return result;
}

extern "C" uint8_t IDEAPI_GetDbgStopOnScriptErrorsFlag() {
  uint8_t result = 0;
  OnMainThread([&] { result = Controller()->Options().StopOnScriptErrors; });
  return result;
}

extern "C" void IDEAPI_ReportRuntimeError(const char *text) {
  // Adds the text as a new line without charset conversion. The panel is shown afterwards, in a
  // second main-thread action.
  IDEAPI_AddToOutputPanel(text, 0, 0);
  OnMainThread([] { DebugServices().ShowOutputPanel(); });
}

// Runs on the calling thread, so it needs its own guard against exceptions. The buffer must hold
// IdeLongBufferSize bytes.
extern "C" void IDEAPI_GetConfigPath(char *buffer) {
  try {
    CopyText(buffer, IdeLongBufferSize, foundation::UserDataFolder());
  } catch (...) {
  }
}

// Also answered on the calling thread, without waiting for the main one.
extern "C" void IDEAPI_GetCurrentColorSchemeName(char *buffer) {
  try {
    CopyText(buffer, IdeLongBufferSize, DebugServices().ColorSchemeName());
  } catch (...) {
  }
}

// Lets the library keep the main thread's messages moving while it waits in a loop of its own.
// From another thread it returns at once, as the queue belongs to the main thread.
extern "C" void IDEAPI_HandleMessage() {
  if (!foundation::IsMainThread())
    return;
  try {
    foundation::TDispatcher &dispatcher = foundation::MainDispatcher();
    // When nothing was processed it blocks until a message comes and handles that, so a loop
    // around this call does not spin.
    if (!dispatcher.ProcessMessages()) {
      dispatcher.WaitForMessage();
      dispatcher.ProcessMessages();
    }
  } catch (...) {
  }
}

// --- used by the native debugger library ---

extern "C" void IDEAPI_AddToOutputPanel(const char *text, uint8_t replaceLast, uint8_t convert) {
  std::string line = Text(text);
  OnMainThread([&] {
    TDebugger &debugger = *Controller();
    // Conversion needs the project's browser charset; without a project the text goes on as it
    // came.
    if (convert && debugger.Project())
      line = foundation::ConvertCharset(line, debugger.Project()->BrowserCharSet(), "utf-8");
    debugger.Monitors().RouteMonitorText(line, replaceLast != 0);
  });
}

extern "C" void IDEAPI_AddToLogPanel(const char *text) {
  const std::string line = Text(text);
  OnMainThread([&] { DebugServices().AddToLogPanel(line); });
}

extern "C" void IDEAPI_ShowMessage(const char *text) {
  const std::string message = Text(text);
  OnMainThread([&] {
    SourceViews().BringToFront();
    DebugServices().ShowError(message);
  });
}

// Only the kind of match is returned (0, 1 or 2); the mapped file and line are dropped. A file the
// server domain does not know counts as no match.
extern "C" int32_t IDEAPI_FindServerBravelSourceLine(const char *fileName, int32_t line) {
  int32_t result = 0;
  const std::string file = Text(fileName);
  OnMainThread([&] {
    std::string mapped;
    int32_t mappedLine = 0;
    result = MapToSource(Controller()->Sources().Server(), dkBravelSvr, file, line, false, true, mapped, mappedLine);
  });
  return result;
}

extern "C" int32_t IDEAPI_QKToDS(const char *fileName, int32_t line, char *toFile, int32_t toFileSize,
                                 int32_t *toLine, uint8_t exactOnly) {
  int32_t result = 0;
  // Set before the main-thread call, so the line is 0 if that call fails.
  if (toLine)
    *toLine = 0;
  const std::string file = Text(fileName);
  OnMainThread([&] {
    std::string mapped;
    int32_t mappedLine = 0;
    result = MapToSource(Controller()->Sources().Server(), dkBravelSvr, file, line, exactOnly != 0, false, mapped,
                         mappedLine);
    // Without a match toFile is left untouched, while toLine gets 0. A negative size becomes 0,
    // which CopyText refuses; cast directly it would turn into a huge one.
    if (result != 0)
      CopyText(toFile, size_t(std::max(toFileSize, 0)), mapped);
    if (toLine)
      *toLine = mappedLine;
  });
  return result;
}

extern "C" uint8_t IDEAPI_GetOSXcptMask(uint32_t code) {
  uint8_t result = 0;
  OnMainThread([&] { result = Controller()->ExceptionOptions().StopOnOSException(code) ? 1 : 0; });
  return result;
}

extern "C" int32_t IDEAPI_GetOSXcptIndex(uint32_t code) {
  // Starts at -1 so that a failed call is not taken for index 0.
  int32_t result = -1;
  OnMainThread([&] { result = Controller()->ExceptionOptions().IndexOfOSException(code); });
  return result;
}

// Returns the address to stop at, or 0 when the program should go on: the option is off, the class
// is not one to stop on, or the text held no address.
extern "C" int64_t IDEAPI_GetLGXcpt(const char *text, int64_t *frame) {
  int64_t result = 0;
  if (frame)
    *frame = 0;
  const std::string message = Text(text);
  OnMainThread([&] {
    TDebugger &debugger = *Controller();
    if (!debugger.Options().StopOnServerExceptions)
      return;
    int64_t address = 0, frameValue = 0;
    std::string className;
    ParseLanguageException(message, address, frameValue, className);
    // Written before the class is judged, so the frame can be set although the result is 0.
    if (frame)
      *frame = frameValue;
    if (debugger.ExceptionOptions().StopOnLanguageException(className))
      result = address;
  });
  return result;
}

extern "C" void IDEAPI_GetDirectoryPath(char *buffer, int32_t size, int32_t kind) {
  // A negative size becomes 0, and CopyText then writes nothing.
  const size_t bufferSize = size_t(std::max(size, 0));
  // Emptied first, so without a project, or with a kind the switch does not know, the caller reads
  // an empty string.
  CopyText(buffer, bufferSize, "");
  OnMainThread([&] {
    TDebugProject *project = Controller()->Project();
    if (!project)
      return;
    std::string path;
    switch (kind) {
    case 0:
      // The root of the build folder's file system.
      path = "/";
      break;
    case 1:
      path = project->ProjectFolder() + "/";
      break;
    // These four kinds share one answer, the build folder followed by the compiler's search path.
    case 2:
    case 3:
    case 4:
    case 5:
      path = SearchList(project->BuildFolder(), project->CompilerSearchPath());
      break;
    default:
      break;
    }
    CopyText(buffer, bufferSize, path);
  });
}

extern "C" void IDEAPI_GetDbgRunParams(char *buffer, int32_t size) {
  const size_t bufferSize = size_t(std::max(size, 0));
  CopyText(buffer, bufferSize, "");
  OnMainThread([&] {
    // For the ports 8080 and 8443 the text is "-D8080 -E8443 "; the blank at the end lets more
    // parameters follow.
    if (TDebugProject *project = Controller()->Project())
      CopyText(buffer, bufferSize,
               "-D" + std::to_string(project->RunHTTPPort()) + " -E" + std::to_string(project->RunHTTPSPort()) + " ");
  });
}

extern "C" void IDEAPI_GetDbgPrimaryFile(char *buffer, int32_t size) {
  const size_t bufferSize = size_t(std::max(size, 0));
  CopyText(buffer, bufferSize, "");
  OnMainThread([&] {
    TDebugProject *project = Controller()->Project();
    if (!project)
      return;
    // Generated units are written with lower-case names.
    std::string name = project->Name();
    // Changes A to Z only, whatever the locale, so the bytes of other UTF-8 characters stay as
    // they are. "MyApp" in the build folder "/b" becomes "/b/myapp.pas".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    CopyText(buffer, bufferSize, project->BuildFolder() + "/" + name + ".pas");
  });
}

extern "C" uint32_t IDEAPI_FPCreateDebugInfo() {
  uint32_t handle = 0;
  OnMainThread([&] {
    TReaders &readers = Readers();
    // Held while the factory makes the reader. The mutex is not recursive, so a factory must not
    // call back into the functions that use this table.
    std::lock_guard<std::mutex> lock(readers.Lock);
    TDebugInfoReaderFactory *factory = foundation::FindService<TDebugInfoReaderFactory>();
    if (!factory)
      return;
    std::unique_ptr<TDebugInfoReader> reader = factory->MakeReader();
    if (!reader)
      return;
    // The number is taken only once a reader exists, so a failed creation uses up no handle and
    // returns 0.
    handle = readers.Next++;
    readers.Items.emplace(handle, std::move(reader));
  });
  return handle;
}

extern "C" void IDEAPI_FPDestroyDebugInfo(uint32_t handle) {
  TReaders &readers = Readers();
  // Declared outside the locked block so that the reader, if this is its last owner, is destroyed
  // after the lock is released. That happens on the calling thread.
  std::shared_ptr<TDebugInfoReader> reader;
  {
    std::lock_guard<std::mutex> lock(readers.Lock);
    const auto found = readers.Items.find(handle);
    if (found == readers.Items.end())
      return;
    reader = std::move(found->second);
    readers.Items.erase(found);
  }
}

extern "C" void IDEAPI_FPClearDebugInfo(uint32_t handle) {
  if (auto reader = FindReader(handle))
    OnMainThread([&] { reader->Clear(); });
}

extern "C" void IDEAPI_FPReadDebugInfo(uint32_t handle, const unsigned char *moduleFile) {
  // The short string is copied before the main-thread call; an unknown handle makes the whole call
  // do nothing.
  const std::string module = ReadShortString(moduleFile);
  if (auto reader = FindReader(handle))
    OnMainThread([&] { reader->Read(module); });
}

extern "C" int32_t IDEAPI_FPGetFileCount(uint32_t handle) {
  int32_t result = 0;
  if (auto reader = FindReader(handle))
    OnMainThread([&] { result = reader->FileCount(); });
  return result;
}

// The name buffer must take a full short string of 256 bytes, and stays unchanged for an unknown
// handle.
extern "C" void IDEAPI_FPGetFileName(uint32_t handle, int32_t index, unsigned char *name) {
  if (auto reader = FindReader(handle))
    OnMainThread([&] { WriteShortString(name, reader->FileName(index)); });
}

extern "C" int32_t IDEAPI_FPGetLineInfo(uint32_t handle, uint64_t address, unsigned char *routine,
                                        unsigned char *fileName, int32_t *line) {
  int32_t result = 0;
  if (auto reader = FindReader(handle))
    OnMainThread([&] {
      std::string routineName, file;
      // The line is input as well as output: the reader is given the caller's value and may
      // replace it.
      int32_t found = line ? *line : 0;
      result = reader->GetLineInfo(address, routineName, file, found);
      // Nothing found leaves the three outputs as the caller set them.
      if (result == 0)
        return;
      WriteShortString(routine, routineName);
      WriteShortString(fileName, file);
      if (line)
        *line = found;
    });
  return result;
}

extern "C" int32_t IDEAPI_FPGetAddrInfo(uint32_t handle, uint64_t *address, const unsigned char *fileName,
                                        int32_t line) {
  int32_t result = 0;
  const std::string file = ReadShortString(fileName);
  if (auto reader = FindReader(handle))
    OnMainThread([&] {
      // The address also goes in and out, but unlike the outputs of IDEAPI_FPGetLineInfo it is
      // written back even when the result is 0.
      uint64_t found = address ? *address : 0;
      result = reader->GetAddrInfo(found, file, line);
      if (address)
        *address = found;
    });
  return result;
}

// The answer travels in the buffer, which must hold IdeEvaluateBufferSize bytes; the return value
// is 0 in every case. An unknown handle leaves the buffer unchanged.
extern "C" int32_t IDEAPI_FPEvaluate(uint32_t handle, const char *expression, char *result) {
  const std::string text = Text(expression);
  if (auto reader = FindReader(handle))
    OnMainThread([&] { CopyText(result, IdeEvaluateBufferSize, reader->Evaluate(text)); });
  return 0;
}

extern "C" void IDEAPI_FPUpdateCallStack(uint32_t handle) {
  auto reader = FindReader(handle);
  if (!reader)
    return;
  std::vector<TDebugInfoReader::TFrame> frames;
  try {
    // The stack is read on the calling thread; only the display is filled on the main one. If
    // reading fails, the frames shown before stay, since no update has begun.
    frames = reader->CallStack();
  } catch (...) {
    return;
  }
  OnMainThread([&] {
    TDebugServices &services = DebugServices();
    services.StackFramesBeginUpdate();
    try {
      // Adds the frames from last to first: a call stack of A, B, C is handed over as C, B, A.
      for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
        services.AddStackFrame(dkBravelSvr, frame->FileName, frame->Line, frame->Caption);
    } catch (...) {
      // Closes the update before passing the exception on, so the display is not left in the
      // middle of one. OnMainThread then swallows the exception.
      services.StackFramesEndUpdate();
      throw;
    }
    services.StackFramesEndUpdate();
  });
}

namespace bravel::debug {

// The table of callbacks by name and address. A new callback has to be listed here too, or whoever
// looks it up by name will not find it.
const std::vector<TIdeCallback> &IdeCallbacks() {
// Name and address come from the same token, so an entry cannot pair one function's name with
// another's address.
#define BRAVEL_CALLBACK(name) TIdeCallback{#name, reinterpret_cast<void *>(&name)}
  // Built at the first call and kept until the program ends, so the returned reference and the
  // addresses in it stay valid.
  static const std::vector<TIdeCallback> table{
      BRAVEL_CALLBACK(IDEAPI_DebuggerStateChange),
      BRAVEL_CALLBACK(IDEAPI_ResetExecutionLine),
      BRAVEL_CALLBACK(IDEAPI_SetExecutionLine),
      BRAVEL_CALLBACK(IDEAPI_HighlightLine),
      BRAVEL_CALLBACK(IDEAPI_GetCurrentExecutionPoint),
      BRAVEL_CALLBACK(IDEAPI_GetExecutionPoint),
      BRAVEL_CALLBACK(IDEAPI_FindBrowserBravelSourceLine),
      BRAVEL_CALLBACK(IDEAPI_GetCurrentDomain),
      BRAVEL_CALLBACK(IDEAPI_GetBreakpointCount),
      BRAVEL_CALLBACK(IDEAPI_GetBreakpointHandle),
      BRAVEL_CALLBACK(IDEAPI_GetBreakpointCoord),
      BRAVEL_CALLBACK(IDEAPI_GetBreakpointDetails),
      BRAVEL_CALLBACK(IDEAPI_SetBreakpointAsInvalid),
      BRAVEL_CALLBACK(IDEAPI_StackFramesBeginUpdate),
      BRAVEL_CALLBACK(IDEAPI_AddStackFrame),
      BRAVEL_CALLBACK(IDEAPI_StackFramesEndUpdate),
      BRAVEL_CALLBACK(IDEAPI_RecalculateWatches),
      BRAVEL_CALLBACK(IDEAPI_PostBroeserStepOverMessage),
      BRAVEL_CALLBACK(IDEAPI_GetDbgAutoSwitchFlag),
      BRAVEL_CALLBACK(IDEAPI_GetDbgStopOnScriptErrorsFlag),
      BRAVEL_CALLBACK(IDEAPI_ReportRuntimeError),
      BRAVEL_CALLBACK(IDEAPI_GetConfigPath),
      BRAVEL_CALLBACK(IDEAPI_GetCurrentColorSchemeName),
      BRAVEL_CALLBACK(IDEAPI_HandleMessage),
      BRAVEL_CALLBACK(IDEAPI_AddToOutputPanel),
      BRAVEL_CALLBACK(IDEAPI_AddToLogPanel),
      BRAVEL_CALLBACK(IDEAPI_ShowMessage),
      BRAVEL_CALLBACK(IDEAPI_FindServerBravelSourceLine),
      BRAVEL_CALLBACK(IDEAPI_QKToDS),
      BRAVEL_CALLBACK(IDEAPI_GetOSXcptMask),
      BRAVEL_CALLBACK(IDEAPI_GetOSXcptIndex),
      BRAVEL_CALLBACK(IDEAPI_GetLGXcpt),
      BRAVEL_CALLBACK(IDEAPI_GetDirectoryPath),
      BRAVEL_CALLBACK(IDEAPI_GetDbgRunParams),
      BRAVEL_CALLBACK(IDEAPI_GetDbgPrimaryFile),
      BRAVEL_CALLBACK(IDEAPI_FPCreateDebugInfo),
      BRAVEL_CALLBACK(IDEAPI_FPDestroyDebugInfo),
      BRAVEL_CALLBACK(IDEAPI_FPClearDebugInfo),
      BRAVEL_CALLBACK(IDEAPI_FPReadDebugInfo),
      BRAVEL_CALLBACK(IDEAPI_FPGetFileCount),
      BRAVEL_CALLBACK(IDEAPI_FPGetFileName),
      BRAVEL_CALLBACK(IDEAPI_FPGetLineInfo),
      BRAVEL_CALLBACK(IDEAPI_FPGetAddrInfo),
      BRAVEL_CALLBACK(IDEAPI_FPEvaluate),
      BRAVEL_CALLBACK(IDEAPI_FPUpdateCallStack),
  };
#undef BRAVEL_CALLBACK
  return table;
}

} // namespace bravel::debug
