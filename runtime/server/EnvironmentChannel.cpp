// The debug channel to the environment: texts to its message window (a
// local socket in the abstract namespace named after the environment's
// process id) and named events (FIFOs in this user's event folder).
#include "runtime/server/ApiGuard.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace bravel::runtime {
namespace {

// The window class name of the environment's message window.
constexpr std::string_view MessageWindowName = "BravelIPCMessageWindow";

// An unset or empty variable falls back to the parent process, which fits when the environment
// started this one directly.
int EnvironmentPid() {
  if (const char *text = std::getenv("BRAVEL_ENVIRONMENT_PID"); text && *text)
    return std::atoi(text);
  return int(getppid());
}

// Closes the socket on each way out of SendCopyData, the exception included. Copying is ruled out
// because two owners would close the same number twice.
class TDescriptor {
public:
  explicit TDescriptor(int fd) : FFd(fd) {}
  ~TDescriptor() {
    if (FFd >= 0)
      close(FFd);
  }
  TDescriptor(const TDescriptor &) = delete;
  TDescriptor &operator=(const TDescriptor &) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

// A stream socket may take only part of the data, so the loop goes on from where the last send
// stopped. MSG_NOSIGNAL turns a receiver that has gone into an error return; otherwise SIGPIPE
// would by default end the process.
bool SendAll(int fd, const char *data, size_t length) {
  while (length > 0) {
    const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    data += sent;
    length -= size_t(sent);
  }
  return true;
}

// One message: dwData and cbData as 32-bit little-endian numbers, then
// cbData bytes (the text and one zero byte). The receiver answers one byte
// once it has taken the text, which is when the call returns.
int SendCopyData(uint32_t id, std::string_view text) {
  TDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socketFd.Get() < 0)
    return 0;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = std::string(MessageWindowName) + std::to_string(EnvironmentPid());
  // Byte 0 of sun_path stays zero from the initialisation, which is what puts the name in the
  // abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // The length must end with the name, since further zero bytes would count as part of an abstract
  // name. For process 4711 the name has 26 characters, so the length is 2 + 1 + 26 = 29.
  const socklen_t addressLength = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (connect(socketFd.Get(), reinterpret_cast<sockaddr *>(&address), addressLength) != 0)
    return 0; // no message window: dropped silently
  // Abstract names have no permissions: only a receiver of this user gets
  // the texts, which can hold request data.
  ucred peer{};
  socklen_t peerLength = sizeof peer;
  if (getsockopt(socketFd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != getuid())
    return 0;
  // Leaves room for the zero byte: the longest text allowed has UINT32_MAX - 1 bytes and gives a
  // cbData of exactly UINT32_MAX.
  if (text.size() >= UINT32_MAX)
    throw std::length_error("Text too long for the environment");
  const uint32_t cbData = uint32_t(text.size() + 1);
  // Built byte by byte, so the order does not depend on the machine. Id 8193 with the text "abc"
  // gives 01 20 00 00 04 00 00 00.
  const unsigned char header[8] = {uint8_t(id),          uint8_t(id >> 8),      uint8_t(id >> 16),
                                   uint8_t(id >> 24),    uint8_t(cbData),       uint8_t(cbData >> 8),
                                   uint8_t(cbData >> 16), uint8_t(cbData >> 24)};
  const char zero = 0;
  if (!SendAll(socketFd.Get(), reinterpret_cast<const char *>(header), sizeof header) ||
      !SendAll(socketFd.Get(), text.data(), text.size()) || !SendAll(socketFd.Get(), &zero, 1))
    return 0;
  char answer = 0;
  ssize_t got;
  do
    got = recv(socketFd.Get(), &answer, 1, 0);
  while (got < 0 && errno == EINTR);
  // Any byte counts as the answer; its value is not looked at. A receiver that closes without
  // answering gives 0.
  return got == 1 ? 1 : 0;
}

// The event folder: $XDG_RUNTIME_DIR/bravel-events, else
// /tmp/bravel-events-<uid>; private to the user.
std::string EventFolder() {
  std::string folder;
  if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    folder = std::string(runtime) + "/bravel-events";
  else
    folder = "/tmp/bravel-events-" + std::to_string(getuid());
  // A folder that already exists is the normal case; whether it may be used is decided by the
  // checks that follow.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("Cannot create the event folder " + folder);
  struct stat info {};
  // lstat does not follow a link, so a link in the folder's place fails the directory test. The
  // folder must also belong to this user and give group and others no rights at all.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0)
    throw std::runtime_error("The event folder " + folder + " is not private to this user");
  return folder;
}

// The name must be a single file name, so that the path stays directly in the event folder.
// Building the path also creates the folder if needed, even when an event is only opened or
// removed.
std::string EventPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == ".." ||
      name.find('\0') != std::string_view::npos)
    throw std::invalid_argument("Invalid event name");
  return EventFolder() + "/" + std::string(name);
}

// Opened read-write so that opening never blocks and the FIFO never sees
// its last writer go.
int OpenEvent(const std::string &path) {
  // O_NONBLOCK also serves the later calls: a signal to a full pipe returns EAGAIN instead of
  // waiting, and the emptying loop in brv_event_wait_any stops once nothing is left. On failure
  // errno is left for the caller's message.
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat info {};
  // The name may belong to something other than a FIFO, since brv_event_create accepts a file that
  // already exists.
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    close(fd);
    throw std::runtime_error("Not an event: " + path);
  }
  return fd;
}

} // namespace
} // namespace bravel::runtime

using namespace bravel::runtime;

extern "C" int brv_send_copy_data(uint32_t id, const char *text, size_t length) {
  return GuardValue(0, [&] { return SendCopyData(id, Arg(text, length)); });
}

extern "C" int brv_event_create(const char *name, size_t length, int *handle) {
  return Guard([&] {
    if (!handle)
      throw std::invalid_argument("No place for the handle");
    *handle = -1;
    const std::string path = EventPath(Arg(name, length));
    // An event that exists already is shared rather than refused, so two processes may both create
    // it and get the same one.
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
      throw std::runtime_error("Cannot create the event " + path + ": " + std::strerror(errno));
    *handle = OpenEvent(path);
    if (*handle < 0)
      throw std::runtime_error("Cannot open the event " + path + ": " + std::strerror(errno));
    return BRV_OK;
  });
}

// Unlike brv_event_create this makes no FIFO, so the event must exist already. The handle is
// written only when OpenEvent returns, with -1 when the open failed.
extern "C" int brv_event_open(const char *name, size_t length, int *handle) {
  return Guard([&] {
    if (!handle)
      throw std::invalid_argument("No place for the handle");
    *handle = OpenEvent(EventPath(Arg(name, length)));
    if (*handle < 0)
      throw std::runtime_error("No event named " + std::string(name, length));
    return BRV_OK;
  });
}

// One byte is one signal; waiters discard it, so its value has no meaning. Signals sent while
// nobody waits stay in the pipe as long as some process holds the FIFO open.
extern "C" int brv_event_signal(int handle) {
  return Guard([&] {
    const char byte = 1;
    // A full pipe is a signalled event already.
    if (write(handle, &byte, 1) != 1 && errno != EAGAIN)
      throw std::runtime_error(std::string("Cannot signal the event: ") + std::strerror(errno));
    return BRV_OK;
  });
}

extern "C" int brv_event_wait_any(const int *handles, int count, int milliseconds) {
  return GuardValue(-1, [&] {
    if (!handles || count <= 0 || count > 64)
      throw std::invalid_argument("Between 1 and 64 events are waited on");
    std::vector<pollfd> polls(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      polls[size_t(i)] = {handles[i], POLLIN, 0};
    for (;;) {
      // Any negative time waits without limit, and 0 only looks at the present state.
      const int ready = poll(polls.data(), nfds_t(count), milliseconds < 0 ? -1 : milliseconds);
      if (ready < 0 && errno == EINTR)
        continue;
      // A timeout and a failed poll both give -1.
      if (ready <= 0)
        return -1;
      // The lowest index wins. If events 0 and 2 are both signalled, this call returns 0 and
      // empties only that one, so event 2 is still pending for the next call.
      for (int i = 0; i < count; ++i) {
        if (!(polls[size_t(i)].revents & POLLIN))
          continue;
        // Auto-reset: every pending signal is taken at once.
        char bytes[64];
        // Three signals sent before the wait therefore wake one wait, not three. The loop ends
        // because the handles were opened non-blocking.
        while (read(handles[i], bytes, sizeof bytes) > 0) {
        }
        return i;
      }
      // Reached when poll reports only an error state, such as a handle that is not open.
      return -1;
    }
  });
}

extern "C" void brv_event_close(int handle) {
  // Lets callers pass on the -1 that a failed create or open left in the handle.
  if (handle >= 0)
    close(handle);
}

extern "C" void brv_event_remove(const char *name, size_t length) {
  // Only the name goes: handles already open keep working with the old FIFO, while a later create
  // under that name makes a new one that is not connected to it.
  GuardValue(0, [&] { return unlink(EventPath(Arg(name, length)).c_str()); });
}

namespace {

// True when a debugger traces this process.
bool DebuggerAttached() {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char buffer[4096];
  // One byte is held back for the closing zero, which strstr and atoi need.
  const ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0)
    return false;
  buffer[got] = 0;
  const char *tracer = std::strstr(buffer, "TracerPid:");
  // Skips the 10 characters of "TracerPid:"; atoi passes over the tab that follows. The kernel
  // writes 0 there when nothing traces the process.
  return tracer && std::atoi(tracer + 10) != 0;
}

// The whole text must match, with only ASCII letters compared regardless of case: "_PauseDebugger"
// is a request, the same word with a trailing space is not.
bool IsPauseRequest(std::string_view text) {
  constexpr std::string_view Pause = "_pausedebugger";
  if (text.size() != Pause.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    if (c != Pause[i])
      return false;
  }
  return true;
}

} // namespace

extern "C" int brv_send_to_environment(const char *text, size_t length) {
  return GuardValue(0, [&] {
    const std::string_view message = Arg(text, length);
    if (IsPauseRequest(message)) {
      // The test matters because an unhandled SIGTRAP ends the process when no debugger is there
      // to catch it.
      if (DebuggerAttached())
        raise(SIGTRAP);
      // A pause request is not sent on to the environment, and it answers 0 whether or not it
      // stopped the process.
      return 0;
    }
    return SendCopyData(8193, message);
  });
}

extern "C" int brv_send_capped(const char *text, size_t length) {
  return GuardValue(0, [&] {
    const std::string_view message = Arg(text, length);
    if (message.size() <= BRV_MESSAGE_CAP)
      return brv_send_to_environment(message.data(), message.size());
    // Counted in bytes. The marker is added after the cut, so the text sent is longer than
    // BRV_MESSAGE_CAP by the marker's length; a text of exactly the cap goes out whole.
    std::string capped(message.substr(0, BRV_MESSAGE_CAP));
    capped += "<!-- Message Too Large --!>";
    return brv_send_to_environment(capped.data(), capped.size());
  });
}
