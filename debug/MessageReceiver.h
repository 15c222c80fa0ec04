// The environment's message window on Linux: the receiver of the texts a
// running application sends through the run time's channel.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace bravel::debug {

class TMonitorRouter;

// Listens on the stream socket in the abstract namespace named
// IPCWindowClassName(pid), where the run time's sender connects. A message
// is dwData and cbData (32-bit little-endian), then cbData bytes; the text
// is those bytes up to the first zero byte. Texts with the data word 0x2001
// or 0x1001 are routed on the main thread (RunInMainThread, so nothing is
// routed while the main window does not exist); other words are ignored.
// Either way the sender gets one byte once the text was handled, as a
// window's sender returns once its message was handled.
//
// Abstract names carry no permissions: a peer of another user (by the
// socket's peer credentials) is refused without a byte read. A peer that
// stops sending in the middle of a message is dropped after ReadTimeoutMs.
//
// Threads: created, started, stopped and freed on the main thread; one
// thread of its own serves the peers one at a time.
class TMessageReceiver {
public:
  static constexpr int ReadTimeoutMs = 10000;
  // A larger message is dropped unread.
  static constexpr uint32_t MaxMessageBytes = 64u << 20;

  TMessageReceiver(uint32_t pid, TMonitorRouter &router);
  ~TMessageReceiver();
  TMessageReceiver(const TMessageReceiver &) = delete;
  TMessageReceiver &operator=(const TMessageReceiver &) = delete;

  const std::string &Name() const { return FName; }
  // Starts listening; false with the reason in Error() when the name is
  // taken or no socket can be made. True when already listening.
  bool Start();
  // Stops listening and waits for the receiver's thread, running the
  // routing it hands the main thread meanwhile.
  void Stop();
  bool Listening() const { return FListen >= 0; }
  const std::string &Error() const { return FError; }

private:
  void Run();
  void Serve(int client);
  bool ReadAll(int fd, char *data, size_t length);

  std::string FName;
  TMonitorRouter &FRouter;
  std::string FError;
  int FListen = -1;
  int FStopPipe[2] = {-1, -1};
  std::thread FThread;
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FWakeMainThread{false};
};

} // namespace bravel::debug
