// gdb over MI3: the record parser, the reading thread and the commands.
#include "debug/GdbSession.h"

#include "debug/DbgEngine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <cstddef>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bravel::debug {

// ---------------------------------------------------------------- records

const TMiValue *TMiValue::Field(const std::string &name) const {
  for (const auto &item : Items)
    if (item.first == name)
      return &item.second;
  return nullptr;
}

std::string TMiValue::FieldText(const std::string &name) const {
  const TMiValue *value = Field(name);
  return value != nullptr && value->Kind == mvString ? value->Text : std::string();
}

namespace {

// Nesting beyond this is no gdb output: refused rather than recursed into.
constexpr int MaxMiDepth = 64;

class TMiParser {
public:
  explicit TMiParser(const std::string &text) : FText(text) {}

  bool CString(std::string &out) {
    if (!Eat('"'))
      return false;
    while (FPos < FText.size()) {
      char c = FText[FPos++];
      if (c == '"')
        return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (FPos >= FText.size())
        return false;
      char e = FText[FPos++];
      switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'e': out += '\033'; break;
      default:
        if (e >= '0' && e <= '7') {
          int code = e - '0';
          for (int i = 0; i < 2 && FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '7'; ++i)
            code = code * 8 + (FText[FPos++] - '0');
          out += static_cast<char>(code);
        } else {
          out += e;
        }
      }
    }
    return false;
  }

  bool Value(TMiValue &value, int depth) {
    if (depth > MaxMiDepth || FPos >= FText.size())
      return false;
    char c = FText[FPos];
    if (c == '"') {
      value.Kind = TMiValue::mvString;
      return CString(value.Text);
    }
    if (c != '{' && c != '[')
      return false;
    char close = c == '{' ? '}' : ']';
    value.Kind = c == '{' ? TMiValue::mvTuple : TMiValue::mvList;
    ++FPos;
    if (Eat(close))
      return true;
    do {
      std::string name;
      if (FPos < FText.size() && FText[FPos] != '"' && FText[FPos] != '{' && FText[FPos] != '[') {
        name = Name();
        if (!Eat('='))
          return false;
      }
      TMiValue item;
      if (!Value(item, depth + 1))
        return false;
      value.Items.emplace_back(std::move(name), std::move(item));
    } while (Eat(','));
    return Eat(close);
  }

  std::string Name() {
    size_t start = FPos;
    while (FPos < FText.size() && FText[FPos] != '=' && FText[FPos] != ',' && FText[FPos] != '{' &&
           FText[FPos] != '[' && FText[FPos] != '"')
      ++FPos;
    return FText.substr(start, FPos - start);
  }

  bool Eat(char c) {
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return FPos >= FText.size(); }
  size_t &Pos() { return FPos; }

private:
  const std::string &FText;
  size_t FPos = 0;
};

} // namespace

bool ParseMiRecord(const std::string &lineText, TMiRecord &record) {
  std::string line = lineText;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  record = TMiRecord();
  TMiParser parser(line);
  size_t &pos = parser.Pos();
  size_t digits = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos - digits < 15)
    ++pos;
  if (pos > digits)
    record.Token = std::stol(line.substr(digits, pos - digits));
  if (pos >= line.size())
    return false;
  record.Kind = line[pos++];
  switch (record.Kind) {
  case '~':
  case '@':
  case '&':
    return parser.CString(record.Results.Text) && parser.AtEnd();
  case '^':
  case '*':
  case '+':
  case '=':
    break;
  default:
    return false;
  }
  record.Results.Kind = TMiValue::mvTuple;
  record.Class = parser.Name();
  if (record.Class.empty())
    return false;
  while (parser.Eat(',')) {
    std::string name = parser.Name();
    if (name.empty() || !parser.Eat('='))
      return false;
    TMiValue value;
    if (!parser.Value(value, 0))
      return false;
    record.Results.Items.emplace_back(std::move(name), std::move(value));
  }
  return parser.AtEnd();
}

std::string MiQuote(const std::string &text) {
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
    case '"': quoted += "\\\""; break;
    case '\\': quoted += "\\\\"; break;
    case '\n': quoted += "\\n"; break;
    case '\r': quoted += "\\r"; break;
    case '\t': quoted += "\\t"; break;
    default: quoted += c;
    }
  }
  return quoted + "\"";
}

// ---------------------------------------------------------------- session

struct TGdbSession::TShared {
  mutable std::mutex Lock;
  std::condition_variable Changed;
  std::map<long, TMiRecord> Results;
  bool Alive = false;
  bool ShuttingDown = false;
  bool Ended = false; // the reading thread is done, its last state told
  uint8_t State = rsStopped;
  long Stops = 0; // *stopped records and the end of gdb, counted
  TGdbStop LastStop;
};

TGdbSession::TGdbSession() : FShared(std::make_shared<TShared>()) {}

TGdbSession::~TGdbSession() { Shutdown(); }

bool TGdbSession::Start(const std::string &gdbProgram, std::string &error) {
  // gdb's input is a socket: a write after gdb has gone fails instead of
  // raising SIGPIPE in the environment.
  int toGdb[2], fromGdb[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toGdb) != 0)
    return error = std::strerror(errno), false;
  if (::pipe2(fromGdb, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(toGdb[0]), ::close(toGdb[1]);
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    ::close(toGdb[0]), ::close(toGdb[1]), ::close(fromGdb[0]), ::close(fromGdb[1]);
    return false;
  }
  if (pid == 0) {
    ::dup2(toGdb[0], 0);
    ::dup2(fromGdb[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0)
      ::dup2(null, 2);
    const char *argv[] = {gdbProgram.c_str(), "--interpreter=mi3", "-q", "-nx", nullptr};
    ::execvp(argv[0], const_cast<char *const *>(argv));
    ::_exit(127);
  }
  ::close(toGdb[0]);
  ::close(fromGdb[1]);
  {
    std::lock_guard<std::mutex> commandLock(FCommandLock);
    FPid = pid;
    FToGdb = toGdb[1];
  }
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FShared->Alive = true;
  }
  FReader = std::thread(&TGdbSession::ReadLoop, this, fromGdb[0]);
  // The first answer tells whether gdb runs at all.
  std::string answer;
  if (!Command("-gdb-set mi-async on", nullptr, &answer) || !Command("-gdb-set startup-with-shell off", nullptr, &answer) ||
      !Command("-gdb-set confirm off", nullptr, &answer) || !Command("-gdb-set pagination off", nullptr, &answer) ||
      // A server program gets broken connections and is asked to end by
      // these: neither is a reason to stop it.
      !Command("-interpreter-exec console \"handle SIGPIPE nostop noprint pass\"", nullptr, &answer) ||
      !Command("-interpreter-exec console \"handle SIGTERM nostop noprint pass\"", nullptr, &answer)) {
    error = "Cannot start the debugger \"" + gdbProgram + "\"" + (answer.empty() ? "" : ": " + answer);
    Shutdown();
    return false;
  }
  // Where the debug registers are accepted but never fire (some virtual
  // machines), data breakpoints are watched by single-stepping instead.
  FHardwareWatchpoints = HardwareWatchpointsFire();
  if (!FHardwareWatchpoints && !Command("-gdb-set can-use-hw-watchpoints 0", nullptr, &answer)) {
    error = "Cannot start the debugger \"" + gdbProgram + "\": " + answer;
    Shutdown();
    return false;
  }
  return true;
}

void TGdbSession::ReadLoop(int fromGdb) {
  std::string pending;
  char buffer[8192];
  for (;;) {
    ssize_t count = ::read(fromGdb, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      break;
    pending.append(buffer, static_cast<size_t>(count));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      TMiRecord record;
      if (!ParseMiRecord(line, record))
        continue;
      if (record.Kind == '^' && record.Token >= 0) {
        // Set here, before the command's caller wakes, so that a wait for
        // the stop never sees the state of before the command.
        if (record.Class == "running")
          SetState(rsRunning);
        std::lock_guard<std::mutex> lock(FShared->Lock);
        FShared->Results[record.Token] = std::move(record);
        FShared->Changed.notify_all();
      } else if (record.Kind == '*' && record.Class == "running") {
        SetState(rsRunning);
      } else if (record.Kind == '*' && record.Class == "stopped") {
        TGdbStop stop;
        stop.Reason = record.Results.FieldText("reason");
        stop.Exited = stop.Reason.rfind("exited", 0) == 0;
        if (const TMiValue *frame = record.Results.Field("frame"))
          stop.Address = std::strtoull(frame->FieldText("addr").c_str(), nullptr, 16);
        stop.ExitCode = static_cast<int>(std::strtol(record.Results.FieldText("exit-code").c_str(), nullptr, 8));
        {
          std::lock_guard<std::mutex> lock(FShared->Lock);
          FShared->LastStop = stop;
        }
        SetState(stop.Exited ? rsStopped : rsPaused);
        std::lock_guard<std::mutex> lock(FShared->Lock);
        ++FShared->Stops;
        FShared->Changed.notify_all();
      }
    }
  }
  ::close(fromGdb);
  uint8_t old;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FShared->Alive = false;
    old = FShared->State;
    FShared->State = rsStopped;
    FShared->LastStop = TGdbStop();
    FShared->LastStop.Exited = true;
    FShared->LastStop.Reason = FShared->ShuttingDown ? "ended" : "debugger-ended";
    ++FShared->Stops;
    FShared->Changed.notify_all();
  }
  if (old != rsStopped && FOnState)
    FOnState(old, rsStopped);
  std::lock_guard<std::mutex> lock(FShared->Lock);
  FShared->Ended = true;
  FShared->Changed.notify_all();
}

void TGdbSession::SetState(uint8_t state) {
  uint8_t old;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    old = FShared->State;
    FShared->State = state;
  }
  if (old != state && FOnState)
    FOnState(old, state);
}

bool TGdbSession::Command(const std::string &command, TMiRecord *result, std::string *error) {
  // One command at a time, whichever thread sends it.
  std::lock_guard<std::mutex> commandLock(FCommandLock);
  long token = FNextToken++;
  std::string line = std::to_string(token) + command + "\n";
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    if (!FShared->Alive)
      return false;
  }
  size_t written = 0;
  while (written < line.size()) {
    ssize_t count = ::send(FToGdb, line.data() + written, line.size() - written, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    written += static_cast<size_t>(count);
  }
  std::unique_lock<std::mutex> lock(FShared->Lock);
  FShared->Changed.wait(lock, [&] { return FShared->Results.count(token) != 0 || !FShared->Alive; });
  auto found = FShared->Results.find(token);
  if (found == FShared->Results.end())
    return false;
  TMiRecord record = std::move(found->second);
  FShared->Results.erase(found);
  lock.unlock();
  bool ok = record.Class != "error";
  if (!ok && error != nullptr)
    *error = record.Results.FieldText("msg");
  if (result != nullptr)
    *result = std::move(record);
  return ok;
}

bool TGdbSession::Load(const std::string &programFile, const std::vector<std::string> &arguments,
                       const std::vector<std::pair<std::string, std::string>> &environment, std::string &error) {
  if (!Command("-file-exec-and-symbols " + MiQuote(programFile), nullptr, &error))
    return false;
  // The program's own output stays off the machine interface's channel.
  Command("-inferior-tty-set /dev/null");
  // gdb passes the argument text on split at blanks, quotes kept as they
  // are: an argument that such a split would change is refused.
  std::string argumentText;
  for (const std::string &argument : arguments) {
    if (argument.empty() || argument.find_first_of(" \t\r\n\"'\\") != std::string::npos) {
      error = "Unsupported program argument: " + argument;
      return false;
    }
    argumentText += " " + argument;
  }
  if (!arguments.empty() && !Command("-exec-arguments" + argumentText, nullptr, &error))
    return false;
  for (const auto &variable : environment) {
    if (variable.first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
            std::string::npos ||
        variable.second.find_first_of("\r\n") != std::string::npos) {
      error = "Unsupported environment variable: " + variable.first;
      return false;
    }
    Command("-gdb-set environment " + variable.first + "=" + variable.second);
  }
  return true;
}

int TGdbSession::InsertBreakpoint(const std::string &location, const std::string &condition, int ignoreCount,
                                  std::string &error) {
  std::string command = "-break-insert";
  if (!condition.empty())
    command += " -c " + MiQuote(condition);
  if (ignoreCount > 0)
    command += " -i " + std::to_string(ignoreCount);
  command += " " + MiQuote(location);
  TMiRecord result;
  if (!Command(command, &result, &error))
    return 0;
  const TMiValue *point = result.Results.Field("bkpt");
  return point != nullptr ? std::atoi(point->FieldText("number").c_str()) : 0;
}

namespace {

// The probe's child: stops for its parent, then writes the watched word.
volatile int32_t GProbeWord = 0;

bool ProbeHardwareWatchpoint() {
#if defined(__x86_64__)
  const pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
      ::_exit(2);
    ::raise(SIGSTOP);
    GProbeWord = GProbeWord + 1;
    ::_exit(0);
  }
  int status = 0;
  const auto waitChild = [&status, child] {
    while (::waitpid(child, &status, __WALL) < 0)
      if (errno != EINTR)
        return false;
    return true;
  };
  bool fired = false;
  if (waitChild() && WIFSTOPPED(status)) {
    // DR0 holds the address; DR7 enables it locally for 4-byte writes.
    const auto debugRegister = [](int index) { return offsetof(struct user, u_debugreg) + index * sizeof(long); };
    const unsigned long control = 1ul | (1ul << 16) | (3ul << 18);
    const bool armed =
        ::ptrace(PTRACE_POKEUSER, child, debugRegister(0), const_cast<int32_t *>(&GProbeWord)) == 0 &&
        ::ptrace(PTRACE_POKEUSER, child, debugRegister(7), reinterpret_cast<void *>(control)) == 0;
    if (armed && ::ptrace(PTRACE_CONT, child, nullptr, nullptr) == 0 && waitChild())
      fired = WIFSTOPPED(status) && WSTOPSIG(status) == SIGTRAP;
  }
  // A child that ran to its end has been reaped; one still stopped goes now.
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    ::kill(child, SIGKILL);
    waitChild();
  }
  return fired;
#else
  return true;
#endif
}

} // namespace

bool HardwareWatchpointsFire() {
  static const bool fires = ProbeHardwareWatchpoint();
  return fires;
}

int TGdbSession::InsertDataBreakpoint(uint64_t address, int size, std::string &error) {
  if (size != 1 && size != 2 && size != 4 && size != 8) {
    error = "Unsupported data breakpoint size";
    return 0;
  }
  // Written in the language of C whatever the program's, so the expression
  // means the same for every program.
  static const char *const Types[] = {"", "char", "short", "", "int", "", "", "", "long"};
  TMiRecord result;
  if (!Command("-gdb-set language c", nullptr, &error))
    return 0;
  bool placed = Command("-break-watch " + MiQuote("*(" + std::string(Types[size]) + " *)" + std::to_string(address)),
                        &result, &error);
  Command("-gdb-set language auto");
  if (!placed)
    return 0;
  const TMiValue *point = result.Results.Field("wpt");
  return point != nullptr ? std::atoi(point->FieldText("number").c_str()) : 0;
}

int TGdbSession::InsertExceptionBreakpoint(std::string &error) {
  return InsertBreakpoint("fpc_raiseexception", "", 0, error);
}

// At the raise routine's first instruction the object is its first argument
// (rdi); the object starts with its class's VMT, whose fourth entry points
// to the class name as a short string.
bool TGdbSession::ExceptionClass(std::string &className) {
  std::map<int, uint64_t> registers;
  uint64_t vmt = 0, name = 0;
  unsigned char length = 0;
  if (!ReadRegisters(registers) || !ReadMemory(registers[5], 8, &vmt) || !ReadMemory(vmt + 24, 8, &name) ||
      !ReadMemory(name, 1, &length))
    return false;
  className.assign(length, '\0');
  return ReadMemory(name + 1, length, className.data());
}

int TGdbSession::ProgramPid() {
  TMiRecord result;
  if (!Command("-list-thread-groups", &result))
    return 0;
  const TMiValue *groups = result.Results.Field("groups");
  if (groups == nullptr || groups->Items.empty())
    return 0;
  return std::atoi(groups->Items[0].second.FieldText("pid").c_str());
}

bool TGdbSession::DeleteBreakpoint(int number) { return Command("-break-delete " + std::to_string(number)); }

bool TGdbSession::Execute(const std::string &command) { return Command(command); }

bool TGdbSession::Run() { return Execute("-exec-run"); }
bool TGdbSession::Continue() { return Execute("-exec-continue"); }
bool TGdbSession::StepOver() { return Execute("-exec-next"); }
bool TGdbSession::StepInto() { return Execute("-exec-step"); }
bool TGdbSession::Finish() { return Execute("-exec-finish"); }
bool TGdbSession::Interrupt() { return Execute("-exec-interrupt"); }

bool TGdbSession::Kill() {
  if (!Command("-interpreter-exec console kill"))
    return false;
  SetState(rsStopped);
  return true;
}

bool TGdbSession::WaitForStop(TGdbStop &stop) {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  // A stop that came before the wait still counts: wait only while the
  // program runs.
  FShared->Changed.wait(lock, [&] { return FShared->State != rsRunning || !FShared->Alive; });
  stop = FShared->LastStop;
  return FShared->Alive && !stop.Exited;
}

void TGdbSession::WaitForEnd() {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  FShared->Changed.wait(lock, [&] { return FShared->Ended; });
}

uint8_t TGdbSession::State() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->State;
}

bool TGdbSession::Alive() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Alive;
}

long TGdbSession::StopCount() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->Stops;
}

TGdbStop TGdbSession::LastStop() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->LastStop;
}

bool TGdbSession::ReadRegisters(std::map<int, uint64_t> &registers) {
  static const char *const DwarfNames[] = {"rax", "rdx", "rcx", "rbx", "rsi", "rdi", "rbp", "rsp", "r8",
                                           "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "rip"};
  if (State() != rsPaused)
    return false;
  if (FRegisterNumbers.empty()) {
    TMiRecord names;
    if (!Command("-data-list-register-names", &names))
      return false;
    if (const TMiValue *list = names.Results.Field("register-names"))
      for (size_t i = 0; i < list->Items.size(); ++i)
        if (!list->Items[i].second.Text.empty())
          FRegisterNumbers[list->Items[i].second.Text] = static_cast<int>(i);
  }
  std::string numbers;
  std::map<int, int> dwarfOf;
  for (int dwarf = 0; dwarf < 17; ++dwarf) {
    auto found = FRegisterNumbers.find(DwarfNames[dwarf]);
    if (found == FRegisterNumbers.end())
      return false;
    numbers += " " + std::to_string(found->second);
    dwarfOf[found->second] = dwarf;
  }
  TMiRecord values;
  if (!Command("-data-list-register-values --skip-unavailable x" + numbers, &values))
    return false;
  registers.clear();
  if (const TMiValue *list = values.Results.Field("register-values"))
    for (const auto &item : list->Items) {
      auto dwarf = dwarfOf.find(std::atoi(item.second.FieldText("number").c_str()));
      if (dwarf != dwarfOf.end())
        registers[dwarf->second] = std::strtoull(item.second.FieldText("value").c_str(), nullptr, 16);
    }
  return registers.size() == 17;
}

bool TGdbSession::ReadMemory(uint64_t address, size_t size, void *buffer) {
  if (size == 0)
    return true;
  if (State() != rsPaused || size > (1u << 20))
    return false;
  TMiRecord result;
  if (!Command("-data-read-memory-bytes " + std::to_string(address) + " " + std::to_string(size), &result))
    return false;
  const TMiValue *blocks = result.Results.Field("memory");
  if (blocks == nullptr || blocks->Items.size() != 1)
    return false;
  const TMiValue &block = blocks->Items[0].second;
  const std::string contents = block.FieldText("contents");
  if (std::strtoull(block.FieldText("begin").c_str(), nullptr, 16) != address || contents.size() != size * 2)
    return false;
  auto *bytes = static_cast<unsigned char *>(buffer);
  for (size_t i = 0; i < size; ++i) {
    char pair[3] = {contents[2 * i], contents[2 * i + 1], 0};
    bytes[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
  }
  return true;
}

bool TGdbSession::Threads(std::vector<std::string> &threads) {
  threads.clear();
  TMiRecord result;
  if (State() != rsPaused || !Command("-thread-info", &result))
    return false;
  const std::string current = result.Results.FieldText("current-thread-id");
  if (const TMiValue *list = result.Results.Field("threads"))
    for (const auto &thread : list->Items) {
      const std::string id = thread.second.FieldText("id");
      threads.push_back((id == current ? "*" : "") + id + " " + thread.second.FieldText("name") + " " +
                        thread.second.FieldText("state"));
    }
  return true;
}

bool TGdbSession::StackAddresses(std::vector<uint64_t> &addresses) {
  addresses.clear();
  if (State() != rsPaused)
    return false;
  TMiRecord result;
  if (!Command("-stack-list-frames 0 64", &result))
    return false;
  if (const TMiValue *stack = result.Results.Field("stack"))
    for (const auto &frame : stack->Items)
      addresses.push_back(std::strtoull(frame.second.FieldText("addr").c_str(), nullptr, 16));
  return true;
}

void TGdbSession::Shutdown() {
  bool alive;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FShared->ShuttingDown = true;
    alive = FShared->Alive;
  }
  std::lock_guard<std::mutex> commandLock(FCommandLock);
  if (FToGdb >= 0) {
    if (alive) {
      // gdb kills the program it started when it exits.
      static const char exitCommand[] = "-gdb-exit\n";
      ssize_t ignored = ::send(FToGdb, exitCommand, sizeof exitCommand - 1, MSG_NOSIGNAL);
      (void)ignored;
    }
    ::close(FToGdb);
    FToGdb = -1;
  }
  if (FReader.joinable())
    FReader.join();
  if (FPid > 0) {
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = 0;
  }
}

} // namespace bravel::debug
