// The native debugger: gdb driven over its machine interface (MI3), the
// records it answers with, and the program under it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bravel::debug {

// A value of MI output: a C string, a tuple {name=value,...} or a list
// [value,...] / [name=value,...].
struct TMiField;

struct TMiValue {
  enum TMiValueKind : uint8_t { mvString, mvTuple, mvList };
  TMiValueKind Kind = mvString;
  std::string Text;
  std::vector<TMiField> Items;
  const TMiValue *Field(const std::string &name) const;
  std::string FieldText(const std::string &name) const;
};

// One named item of a tuple (a list's items have no name). Not a std::pair:
// a pair holding the type that holds the list of pairs cannot be checked for
// its constructors while that type is still incomplete.
struct TMiField {
  TMiField() = default;
  TMiField(std::string name, TMiValue value) : first(std::move(name)), second(std::move(value)) {}
  std::string first;
  TMiValue second;
};

// One output line: '^' result, '*' execution state, '=' notification,
// '~' '@' '&' stream text.
struct TMiRecord {
  char Kind = 0;
  long Token = -1;
  std::string Class; // "done", "error", "running", "stopped", ...
  TMiValue Results;  // a tuple; a stream record's text is in Results.Text
};

// False for a line that is no record (the "(gdb)" prompt, damaged text).
bool ParseMiRecord(const std::string &line, TMiRecord &record);
// A C-string argument for a command: quoted, with backslashes and quotes
// escaped, so a file name cannot change the command.
std::string MiQuote(const std::string &text);

// Whether a hardware watchpoint fires on this machine: a child of the
// process, traced, writes a word its parent watches through the debug
// registers. Asked once per process; false where tracing is not allowed.
bool HardwareWatchpointsFire();

// Where the program stopped.
struct TGdbStop {
  bool Exited = false; // the program ended (or gdb did)
  std::string Reason;  // gdb's reason: "breakpoint-hit", "end-stepping-range", ...
  uint64_t Address = 0;
  int ExitCode = 0;
};

// One gdb process and the program it debugs. Commands may come from any
// thread, one at a time; records are read by a thread of the session, which
// also calls the state callback (which must not wait for a command).
// Destruction kills the program and gdb.
class TGdbSession {
public:
  // Run states as in TDbgRunState.
  using TStateCallback = std::function<void(uint8_t oldState, uint8_t newState)>;

  TGdbSession();
  ~TGdbSession();

  // Starts gdb (argument vector, no shell); false with a message when it
  // cannot run.
  bool Start(const std::string &gdbProgram, std::string &error);
  void SetStateCallback(TStateCallback callback) { FOnState = std::move(callback); }
  // Sends the command and waits for its result record. False when gdb
  // answered "^error" (its message in error) or has gone.
  bool Command(const std::string &command, TMiRecord *result = nullptr, std::string *error = nullptr);

  bool Load(const std::string &programFile, const std::vector<std::string> &arguments,
            const std::vector<std::pair<std::string, std::string>> &environment, std::string &error);
  // The breakpoint's gdb number, or 0 with a message. An ignore count skips
  // the first hits.
  int InsertBreakpoint(const std::string &location, const std::string &condition, int ignoreCount,
                       std::string &error);
  bool DeleteBreakpoint(int number);
  // A data breakpoint: stops when the bytes at the address change. Its gdb
  // number, or 0 with a message. It uses the debug registers when they
  // fire on this machine, else gdb's single-stepping watchpoints.
  int InsertDataBreakpoint(uint64_t address, int size, std::string &error);
  // Whether the session's data breakpoints use the debug registers.
  bool HardwareWatchpoints() const { return FHardwareWatchpoints; }
  // Stops every language exception where fpc's run time raises it; at such
  // a stop ExceptionClass gives the raised object's class name.
  int InsertExceptionBreakpoint(std::string &error);
  bool ExceptionClass(std::string &className);

  // Execution commands return once gdb accepted them; WaitForStop waits for
  // the program to stop or end.
  bool Run();
  bool Continue();
  bool StepOver();
  bool StepInto();
  bool Finish();
  bool Interrupt();
  // Ends the program; gdb stays.
  bool Kill();
  bool WaitForStop(TGdbStop &stop);
  // Waits until gdb has ended.
  void WaitForEnd();

  uint8_t State() const;
  bool Alive() const;
  int GdbPid() const { return FPid; }
  // The debugged program's process id while it runs or is paused, else 0.
  int ProgramPid();
  // The last stop, and how many stops (the end of gdb included) there were.
  TGdbStop LastStop() const;
  long StopCount() const;

  // x86-64 registers by DWARF number (0 rax ... 16 rip) of the selected
  // frame; false when the program is not stopped or gdb has gone.
  bool ReadRegisters(std::map<int, uint64_t> &registers);
  // Exactly size bytes, or false: a partly readable range is a failure.
  bool ReadMemory(uint64_t address, size_t size, void *buffer);
  // The program's threads while it is paused: "<id> <name> <state>"; the
  // current one is marked with "*".
  bool Threads(std::vector<std::string> &threads);
  // The return addresses of the stack, innermost frame first.
  bool StackAddresses(std::vector<uint64_t> &addresses);

  // Told when gdb ends by itself (a crash): the message shown.
  static constexpr const char *GdbEndedText = "The debugger ended unexpectedly.";

private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
  std::thread FReader;
  std::mutex FCommandLock; // one command's send and wait; FPid, FToGdb
  int FPid = 0;
  int FToGdb = -1;
  bool FHardwareWatchpoints = true;
  long FNextToken = 1;
  std::map<std::string, int> FRegisterNumbers; // gdb register name -> gdb's number
  TStateCallback FOnState;

  bool Execute(const std::string &command);
  void ReadLoop(int fromGdb);
  void SetState(uint8_t state);
  void Shutdown();
};

} // namespace bravel::debug
