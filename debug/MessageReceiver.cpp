// The receiver of the run time's message channel.
#include "debug/MessageReceiver.h"

#include "debug/MonitorRouting.h"

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bravel::debug {
namespace {

// Routes one text on the main thread; errors while routing drop the text.
class TRouteAction : public foundation::TMainThreadAction {
public:
  // The text is moved in, so the action owns it, while the router is only referred to and must
  // outlive the action.
  TRouteAction(TMonitorRouter &router, std::string text) : FRouter(router), FText(std::move(text)) {}
  // Runs on the main thread. An exception from routing ends here, so it neither reaches the code
  // that runs pending actions nor keeps the sender from getting its reply.
  void Execute() override {
    try {
      FRouter.RouteMonitorText(FText, false);
    } catch (const std::exception &) {
    }
  }

private:
  TMonitorRouter &FRouter;
  std::string FText;
};

// Builds the value with shifts, so the result does not depend on the machine's byte order: the
// bytes 01 20 00 00 give 0x2001. Each byte is widened first, because shifting a plain int by 24
// could overflow into its sign.
uint32_t LittleEndian32(const unsigned char *bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

TMessageReceiver::TMessageReceiver(uint32_t pid, TMonitorRouter &router)
    : FName(IPCWindowClassName(pid)), FRouter(router) {}

// A std::thread destroyed while still joinable ends the program, so the thread is stopped and
// joined first.
TMessageReceiver::~TMessageReceiver() { Stop(); }

bool TMessageReceiver::Start() {
  if (FListen >= 0)
    return true;
  FError.clear();
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FError = std::strerror(errno);
    return false;
  }
  // Zeroing the address leaves sun_path[0] as the zero byte that marks an abstract name; the name
  // itself starts at the second byte.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, FName.data(), FName.size());
  // Every byte within the length belongs to an abstract name, so the length ends exactly after the
  // name. Passing the size of the whole structure would bind a different name, padded with zeros.
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + FName.size());
  // The pipe is made last, so a failed bind or listen leaves only the socket to close. The error
  // text is taken before close, which may change errno.
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(fd, 64) != 0 ||
      pipe2(FStopPipe, O_CLOEXEC) != 0) {
    FError = std::strerror(errno);
    close(fd);
    return false;
  }
  // Set before the thread starts, because Run polls this descriptor. FFinished is reset so that a
  // later Start after a Stop works.
  FListen = fd;
  FFinished = false;
  FThread = std::thread([this] { Run(); });
  return true;
}

void TMessageReceiver::Stop() {
  if (FListen < 0)
    return;
  // Only a stop on the main thread waits there for the thread's end.
  FWakeMainThread = foundation::IsMainThread();
  // This byte is never read, so the pipe stays readable and ends both the poll in Run and one in
  // ReadAll that is waiting for a peer.
  const char byte = 1;
  while (write(FStopPipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
  // The thread may wait for the main thread to route a text: keep running
  // what it hands over until it has ended.
  if (FWakeMainThread) {
    while (!FFinished) {
      foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                  foundation::MainThreadActionMessage);
      foundation::ProcessPendingActions();
    }
  }
  // The descriptors are closed only after the join, since the thread polls them until it ends. The
  // -1 values then let Start run again and make a second Stop do nothing.
  FThread.join();
  close(FListen);
  close(FStopPipe[0]);
  close(FStopPipe[1]);
  FListen = FStopPipe[0] = FStopPipe[1] = -1;
}

void TMessageReceiver::Run() {
  for (;;) {
    pollfd polls[2] = {{FListen, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    const int ready = poll(polls, 2, -1);
    if (ready < 0 && errno == EINTR)
      continue;
    // The stop pipe is looked at before accept, so a stop wins over a peer that connects at the
    // same moment.
    if (ready < 0 || polls[1].revents)
      break;
    const int client = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    Serve(client);
    close(client);
  }
  // Set before the wake, so that the loop in Stop finds it true when it is woken for the last
  // time.
  FFinished = true;
  if (FWakeMainThread)
    foundation::MainDispatcher().Wake();
}

bool TMessageReceiver::ReadAll(int fd, char *data, size_t length) {
  while (length > 0) {
    pollfd polls[2] = {{fd, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    // The timeout applies to each wait for more bytes, not to the whole message. A result of 0
    // means it ran out.
    const int ready = poll(polls, 2, ReadTimeoutMs);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0 || polls[1].revents)
      return false;
    const ssize_t got = recv(fd, data, length, 0);
    if (got < 0 && errno == EINTR)
      continue;
    // Zero means the peer closed before all the bytes came; the partial data is given up.
    if (got <= 0)
      return false;
    data += got;
    length -= size_t(got);
  }
  return true;
}

void TMessageReceiver::Serve(int client) {
  ucred peer{};
  socklen_t peerLength = sizeof peer;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != getuid())
    return;
  unsigned char header[8];
  if (!ReadAll(client, reinterpret_cast<char *>(header), sizeof header))
    return;
  const uint32_t word = LittleEndian32(header);
  const uint32_t size = LittleEndian32(header + 4);
  // Checked before the buffer is allocated, since the size is whatever the peer claims.
  if (size > MaxMessageBytes)
    return;
  std::string data(size, '\0');
  if (!ReadAll(client, data.data(), size))
    return;
  if (word == MonitorTextWord || word == OutputTextWord) {
    // Cuts at the first zero byte; without one, the string's own terminator ends the count. A size
    // of 0 gives an empty text, which is still routed.
    data.resize(std::strlen(data.c_str()));
    // The action lives on this thread's stack, so RunInMainThread must not return before it has
    // run.
    TRouteAction action(FRouter, std::move(data));
    foundation::RunInMainThread(action);
  }
  // MSG_NOSIGNAL keeps a sender that has already gone from raising SIGPIPE, which would by default
  // end the environment. The early returns above send no byte; the peer just sees the connection
  // close.
  send(client, "k", 1, MSG_NOSIGNAL);
}

} // namespace bravel::debug
