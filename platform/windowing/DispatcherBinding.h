// The binding of the main thread's dispatcher (foundation, no Qt) to Qt's
// event loop.
#pragma once

#include <memory>

namespace bravel::windowing {

// While it lives, the main dispatcher's messages run from Qt's event loop: a
// message arriving from any thread wakes the loop, and the dispatcher's
// drains run Qt's pending events. One, made by TApplication after Qt's
// application object, on the main thread.
class TDispatcherBinding {
public:
  TDispatcherBinding();
  ~TDispatcherBinding();
  TDispatcherBinding(const TDispatcherBinding &) = delete;
  TDispatcherBinding &operator=(const TDispatcherBinding &) = delete;

private:
  class TBackend;
  std::unique_ptr<TBackend> FBackend;
};

} // namespace bravel::windowing
