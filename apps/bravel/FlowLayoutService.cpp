// The flow-layout service of the designers over the browser debugger
// library's binding.
#include "apps/bravel/FlowLayoutService.h"

#include "controls/FlowLayout.h"
#include "controls/LayoutManager.h"
#include "debug/BrowserDebuggerLibrary.h"

#include <QApplication>

#include <functional>
#include <span>
#include <utility>

namespace bravel::app {
namespace {

class TBrowserFlowLayoutService : public controls::TFlowLayoutService {
public:
  void Init(std::function<void()> ready) override {
    // The library's engine needs a windowed application; without one, or
    // without the library, the blocks are placed here and the service is
    // ready at once.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
      debug::LoadBrowserDebuggerLibrary();
      FLocal = !debug::BrowserDebuggerLibraryLoaded();
    } else {
      FLocal = true;
    }
    if (FLocal) {
      ready();
      return;
    }
    FReady = std::move(ready);
    debug::BdAPI_FlowLayoutInit(&TBrowserFlowLayoutService::LibraryReady);
  }

  bool Layout(controls::TLayoutItem *items, int count, int width, int height) override {
    if (FLocal) {
      controls::LayoutFloatingBlocks(std::span<controls::TLayoutItem>(items, size_t(count)), width);
      return true;
    }
    return debug::BdAPI_FlowLayout(items, count, width, height) != 0;
  }

  static TBrowserFlowLayoutService &Instance() {
    static TBrowserFlowLayoutService service;
    return service;
  }

private:
  // The library calls back without arguments, once.
  static void LibraryReady() {
    if (std::function<void()> ready = std::exchange(Instance().FReady, nullptr))
      ready();
  }

  std::function<void()> FReady;
  bool FLocal = false;
};

} // namespace

controls::TFlowLayoutService *BrowserFlowLayoutService() { return &TBrowserFlowLayoutService::Instance(); }

} // namespace bravel::app
