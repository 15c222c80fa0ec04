// The exports of libbrdbg.so: the functions the environment binds by name.
// Nothing throws out of them; a start that fails answers 0.
#include "browserhost/BrowserRuntime.h"
#include "browserhost/BrowserWindow.h"
#include "browserhost/Debugger.h"
#include "browserhost/IdeCallbacks.h"
#include "browserhost/LayoutManager.h"
#include "debug/BrowserDebuggerApi.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <memory>


using namespace bravel::browserhost;

namespace {

// The pages wait this long for the debugger to be set up before they load
// anyway.
constexpr int AttachTimeOutMs = 10000;
// Loaded into the view and also passed to Attach, so both must keep naming the same address.
const QString BlankPage = "about:blank";

// Exports that need the engine call this first, so they also work when the host has not called
// BdAPI_Initialize. Each failed attempt reports its error to the environment.
bool StartRuntime() {
  TBrowserRuntime &runtime = TBrowserRuntime::Instance();
  if (runtime.Start())
    return true;
  IdeReportRuntimeError(runtime.LastError());
  return false;
}

bool Paused(TDebuggerState state) { return state == TDebuggerState::Paused || state == TDebuggerState::PausedUnmapped; }

} // namespace

// C linkage keeps the names unmangled for the lookup by name, and default visibility exports them
// even when the library is built with hidden symbols.
#define BRDBG_EXPORT extern "C" __attribute__((visibility("default")))

BRDBG_EXPORT void BdAPI_Initialize() { StartRuntime(); }

// The runtime goes last: the layout service's page is built on its profile, and a web engine
// profile has to outlive its pages.
BRDBG_EXPORT void BdAPI_Finalize() {
  FreeBrowserWindow(false);
  TLayoutManager::Release();
  TDebugger::Release();
  TBrowserRuntime::Instance().Shutdown();
}

// Serves as both start and continue: an idle debugger starts, a paused one resumes. In other
// states nothing is done and the answer is still 1.
BRDBG_EXPORT uint8_t BdAPI_StartDebug() {
  if (!StartRuntime())
    return 0;
  TDebugger &debugger = TDebugger::Instance();
  if (debugger.State() == TDebuggerState::Idle)
    debugger.Start();
  else if (Paused(debugger.State()))
    debugger.Resume();
  return 1;
}

BRDBG_EXPORT void BdAPI_EndDebug() {
  // The check avoids creating a debugger merely to set it idle.
  if (TDebugger::Exists())
    TDebugger::Instance().SetState(TDebuggerState::Idle);
  FreeBrowserWindow(true);
}

BRDBG_EXPORT void BdAPI_RunCommand(int32_t command) {
  if (!StartRuntime())
    return;
  TDebugger &debugger = TDebugger::Instance();
  // Only the low 16 bits name the command.
  switch (command & 0xFFFF) {
  case BdStepOver:
    debugger.StepOver();
    break;
  case BdTraceInto:
    debugger.TraceInto();
    break;
  case BdUntilReturn:
    debugger.RunUntilReturn();
    break;
  default:
    break;
  }
}

BRDBG_EXPORT void BdAPI_AddLiveBreakPoint(uint32_t handle) {
  if (!StartRuntime())
    return;
  TBreakPoint breakPoint;
  // A breakpoint without a script coordinate is skipped silently; only one the debugger turns down
  // is marked invalid.
  if (!FillBreakPoint(breakPoint, handle))
    return;
  if (!TDebugger::Instance().AddBreakPoint(breakPoint, handle))
    IdeSetBreakpointAsInvalid(handle);
}

BRDBG_EXPORT void BdAPI_RemoveLiveBreakPoint(uint32_t handle) {
  if (!StartRuntime())
    return;
  TBreakPoint breakPoint;
  // Removal goes by the record's contents, not by the handle.
  if (FillBreakPoint(breakPoint, handle))
    TDebugger::Instance().RemoveBreakPoint(breakPoint);
}

BRDBG_EXPORT uint8_t BdAPI_Evaluate(const char *expression, int32_t timeOut, uint8_t, char *result, uint8_t, uint8_t) {
  if (!expression || !result || !StartRuntime())
    return 0;
  TDebugger &debugger = TDebugger::Instance();
  // Stricter than Paused(): PausedUnmapped is refused too. On a 0 answer the result buffer is
  // untouched.
  if (debugger.State() != TDebuggerState::Paused)
    return 0;
  CopyResult(debugger.Evaluate(expression, timeOut), result, BdEvaluateResultSize);
  return 1;
}

BRDBG_EXPORT uint8_t BdAPI_GetDebuggerstate() {
  if (!StartRuntime())
    return static_cast<uint8_t>(TDebuggerState::Idle);
  return static_cast<uint8_t>(TDebugger::Instance().State());
}

BRDBG_EXPORT uint8_t BdAPI_LaunchBrowser(const char *url) {
  if (!url || !StartRuntime())
    return 0;
  const QString address = QString::fromUtf8(url);
  TBrowserWindow &window = CreateBrowserWindow();
  // Must precede the attaching below, whose callback reads the address back through URL().
  window.SetURL(address);
  window.ResetZoomAndUserAgent();
  window.show();
  TDebugger &debugger = TDebugger::Instance();
  if (debugger.State() == TDebuggerState::Idle) {
    window.Navigate(address);
  } else {
    // The debugger attaches to the page while it shows a blank document,
    // so that breakpoints in the first scripts of the address hold.
    QPointer<TBrowserWindow> target = &window;
    QWebEngineView *view = window.View();
    // The slot needs its own connection to end it after the first load; otherwise the real address
    // finishing would attach again. It is shared because it is filled in only after the lambda has
    // copied it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(view, &QWebEngineView::loadFinished, view, [target, connection] {
      QObject::disconnect(*connection);
      TDebugger::Instance().Attach(BlankPage, AttachTimeOutMs, [target] {
        if (target)
          target->Navigate(target->URL());
      });
    });
    view->setUrl(QUrl(BlankPage));
  }
  // When attaching, this goes out before the blank page has finished loading.
  IdeDebuggerStateChange(2, 3);
  return 1;
}

BRDBG_EXPORT void BdAPI_Idle() {
  if (TBrowserWindow *window = BrowserWindow())
    window->UpdateActions();
}

BRDBG_EXPORT void BdAPI_ColorSchemeChanged() {
  if (TBrowserWindow *window = BrowserWindow())
    window->ApplyColorScheme();
}

BRDBG_EXPORT uint8_t BdAPI_FlowLayout(void *boxes, int32_t count, int32_t width, int32_t height) {
  TLayoutManager &manager = TLayoutManager::Instance();
  // The answer is the readiness before the work.
  const bool ready = manager.IsReady();
  if (ready && boxes)
    manager.Layout(static_cast<TLayoutBox *>(boxes), count, width, height);
  // A 1 does not promise filled records: a layout that timed out leaves them as they were.
  return ready ? 1 : 0;
}

// When the service is ready the callback runs inside this call, otherwise later from the event
// loop. A second call before then replaces the first callback, and a failed start drops it.
BRDBG_EXPORT void BdAPI_FlowLayoutInit(TBdFlowLayoutReady ready) {
  TLayoutManager &manager = TLayoutManager::Instance();
  if (manager.IsReady()) {
    if (ready)
      ready();
    return;
  }
  if (StartRuntime())
    manager.SetReadyCallback(ready);
}
