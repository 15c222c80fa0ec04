// TScopeExit: an action run when a scope is left, by its end, a return or
// an exception.
#pragma once

#include <utility>

namespace bravel::rtl {

// Runs its action once as it goes, unless Release was called. The action
// must not throw (it may run while an exception unwinds). Not copied or
// moved: it belongs to the scope that made it.
//   rtl::TScopeExit restore([&] { --Depth; });
template <typename TAction> class TScopeExit {
public:
  explicit TScopeExit(TAction action) : FAction(std::move(action)) {}
  ~TScopeExit() {
    if (FArmed)
      FAction();
  }
  TScopeExit(const TScopeExit &) = delete;
  TScopeExit &operator=(const TScopeExit &) = delete;

  // The action will not run.
  void Release() { FArmed = false; }

private:
  TAction FAction;
  bool FArmed = true;
};

} // namespace bravel::rtl
