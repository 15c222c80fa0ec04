// The program's services by type: a subsystem declares an abstract service
// class and asks for it here; the program's start-up registers the
// implementation and takes it out at shut-down.
#pragma once

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace bravel::foundation {

namespace detail {
// One slot per service type, for the whole program.
template <class T>
inline std::atomic<T *> GServiceSlot{nullptr};
} // namespace detail

// The registered service of type T; nullptr when none is. Any thread: a
// service stays registered while threads that ask for it run.
template <class T>
T *FindService() {
  return detail::GServiceSlot<T>.load(std::memory_order_acquire);
}

// Registers the service (the caller keeps it alive until it is
// unregistered), replacing the one registered before. Main thread.
template <class T>
void RegisterService(T *service) {
  detail::GServiceSlot<T>.store(service, std::memory_order_release);
}

// Takes out the service of type T; with a service given, only when that one
// is registered (a later registration stays). Main thread.
template <class T>
void UnregisterService(T *service = nullptr) {
  if (!service) {
    detail::GServiceSlot<T>.store(nullptr, std::memory_order_release);
    return;
  }
  T *expected = service;
  detail::GServiceSlot<T>.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

// The registrations one owner made (the program's start-up, a tool, a
// test): each undone in reverse by Clear or the destructor, the service
// registered before it put back. Main thread.
class TServiceRegistry {
public:
  TServiceRegistry() = default;
  ~TServiceRegistry() { Clear(); }
  TServiceRegistry(const TServiceRegistry &) = delete;
  TServiceRegistry &operator=(const TServiceRegistry &) = delete;

  template <class T>
  void Register(T &service) {
    T *previous = FindService<T>();
    RegisterService<T>(&service);
    FUndo.push_back([previous, registered = &service] {
      T *expected = registered;
      detail::GServiceSlot<T>.compare_exchange_strong(expected, previous, std::memory_order_acq_rel);
    });
  }

  void Clear() {
    while (!FUndo.empty()) {
      std::function<void()> undo = std::move(FUndo.back());
      FUndo.pop_back();
      undo();
    }
  }

private:
  std::vector<std::function<void()>> FUndo;
};

// A service registered for a scope (a test's fake, a tool's run): the one
// before it is back afterwards.
template <class T>
class TScopedService {
public:
  explicit TScopedService(T &service) { FRegistry.Register<T>(service); }

private:
  TServiceRegistry FRegistry;
};

} // namespace bravel::foundation
