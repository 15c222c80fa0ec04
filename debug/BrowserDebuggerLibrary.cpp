// The binding of the browser debugger library.
#include "debug/BrowserDebuggerLibrary.h"

#include <dlfcn.h>

namespace bravel::debug {
namespace {

// The process-wide record: the handle and one entry per function, bound in
// this order.
struct TBinding {
  // Null means that no library is loaded. Loading and unloading both test this field alone, so a
  // library that lacks some functions still counts as loaded.
  void *Handle = nullptr;
  std::string Path;
  TBdInitialize Initialize = nullptr;
  TBdFinalize Finalize = nullptr;
  TBdStartDebug StartDebug = nullptr;
  TBdEndDebug EndDebug = nullptr;
  TBdRunCommand RunCommand = nullptr;
  TBdAddLiveBreakPoint AddLiveBreakPoint = nullptr;
  TBdRemoveLiveBreakPoint RemoveLiveBreakPoint = nullptr;
  TBdEvaluate Evaluate = nullptr;
  TBdGetDebuggerstate GetDebuggerstate = nullptr;
  TBdLaunchBrowser LaunchBrowser = nullptr;
  TBdIdle Idle = nullptr;
  TBdColorSchemeChanged ColorSchemeChanged = nullptr;
  TBdFlowLayout FlowLayout = nullptr;
  TBdFlowLayoutInit FlowLayoutInit = nullptr;
};

TBinding GBinding;

template <typename T> void Bind(T &entry, const char *name) {
  // dlsym gives null for a name the library does not export, and the wrappers test for that. The
  // cast takes its type from the entry and nothing checks it against the library, so each typedef
  // must match the exported function exactly.
  entry = reinterpret_cast<T>(dlsym(GBinding.Handle, name));
}

} // namespace

void SetBrowserDebuggerLibraryPath(const std::string &path) {
  UnloadBrowserDebuggerLibrary();
  GBinding.Path = path;
}

void LoadBrowserDebuggerLibrary() {
  // Every successful dlopen adds a reference, while the unload drops only one. Without this check,
  // repeated loads would keep the library mapped after the unload.
  if (GBinding.Handle)
    return;
  const std::string path = GBinding.Path.empty() ? "libbrdbg.so" : GBinding.Path;
  // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a later
  // call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded afterwards.
  GBinding.Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!GBinding.Handle)
    return;
  Bind(GBinding.Initialize, "BdAPI_Initialize");
  Bind(GBinding.Finalize, "BdAPI_Finalize");
  Bind(GBinding.StartDebug, "BdAPI_StartDebug");
  Bind(GBinding.EndDebug, "BdAPI_EndDebug");
  Bind(GBinding.RunCommand, "BdAPI_RunCommand");
  Bind(GBinding.AddLiveBreakPoint, "BdAPI_AddLiveBreakPoint");
  Bind(GBinding.RemoveLiveBreakPoint, "BdAPI_RemoveLiveBreakPoint");
  Bind(GBinding.Evaluate, "BdAPI_Evaluate");
  Bind(GBinding.GetDebuggerstate, "BdAPI_GetDebuggerstate");
  Bind(GBinding.LaunchBrowser, "BdAPI_LaunchBrowser");
  Bind(GBinding.Idle, "BdAPI_Idle");
  Bind(GBinding.ColorSchemeChanged, "BdAPI_ColorSchemeChanged");
  Bind(GBinding.FlowLayout, "BdAPI_FlowLayout");
  Bind(GBinding.FlowLayoutInit, "BdAPI_FlowLayoutInit");
}

bool BrowserDebuggerLibraryLoaded() { return GBinding.Handle != nullptr; }

void UnloadBrowserDebuggerLibrary() {
  if (!GBinding.Handle)
    return;
  // Must come before dlclose, while the library's code is still mapped.
  BdAPI_Finalize();
  dlclose(GBinding.Handle);
  const std::string path = GBinding.Path;
  // The entries point into code that may now be gone, so the whole record is reset. The path is
  // put back because a later wrapper call loads from it again.
  GBinding = TBinding{};
  GBinding.Path = path;
}

void BdAPI_Finalize() {
  // Does not load, so that shutting down never brings the library in. The handle and the entries
  // stay set, so later wrapper calls still reach the library.
  if (GBinding.Handle && GBinding.Finalize)
    GBinding.Finalize();
}

bool BdAPI_StartDebug() {
  LoadBrowserDebuggerLibrary();
  return GBinding.StartDebug && GBinding.StartDebug() != 0;
}

void BdAPI_EndDebug() {
  LoadBrowserDebuggerLibrary();
  if (GBinding.EndDebug)
    GBinding.EndDebug();
}

void BdAPI_RunCommand(int32_t command) {
  LoadBrowserDebuggerLibrary();
  if (GBinding.RunCommand)
    GBinding.RunCommand(command);
}

void BdAPI_AddLiveBreakPoint(uint32_t handle) {
  LoadBrowserDebuggerLibrary();
  if (GBinding.AddLiveBreakPoint)
    GBinding.AddLiveBreakPoint(handle);
}

void BdAPI_RemoveLiveBreakPoint(uint32_t handle) {
  LoadBrowserDebuggerLibrary();
  if (GBinding.RemoveLiveBreakPoint)
    GBinding.RemoveLiveBreakPoint(handle);
}

uint8_t BdAPI_Evaluate(const char *expression, int32_t timeOut, bool sideEffects, char *result, uint8_t inspectMode,
                       uint8_t inspectFlag) {
  LoadBrowserDebuggerLibrary();
  // Without the function, result is left untouched, so a caller must look at the answer before
  // reading the buffer.
  if (!GBinding.Evaluate)
    return 0;
  return GBinding.Evaluate(expression, timeOut, sideEffects ? 1 : 0, result, inspectMode, inspectFlag);
}

uint8_t BdAPI_GetDebuggerstate() {
  LoadBrowserDebuggerLibrary();
  return GBinding.GetDebuggerstate ? GBinding.GetDebuggerstate() : 0;
}

uint8_t BdAPI_LaunchBrowser(const std::string &url) {
  LoadBrowserDebuggerLibrary();
  // The pointer is good only for the length of this call, since the string belongs to the caller.
  return GBinding.LaunchBrowser ? GBinding.LaunchBrowser(url.c_str()) : 0;
}

void BdAPI_Idle() {
  // Loads like the other wrappers, so an idle call after an unload brings the library back, and
  // while the library cannot be loaded each call tries dlopen again.
  LoadBrowserDebuggerLibrary();
  if (GBinding.Idle)
    GBinding.Idle();
}

void BdAPI_ColorSchemeChanged() {
  LoadBrowserDebuggerLibrary();
  if (GBinding.ColorSchemeChanged)
    GBinding.ColorSchemeChanged();
}

uint8_t BdAPI_FlowLayout(void *boxes, int32_t a, int32_t b, int32_t c) {
  LoadBrowserDebuggerLibrary();
  return GBinding.FlowLayout ? GBinding.FlowLayout(boxes, a, b, c) : 0;
}

void BdAPI_FlowLayoutInit(TBdFlowLayoutReady ready) {
  LoadBrowserDebuggerLibrary();
  // When the function is missing, ready is dropped and is not called from here.
  if (GBinding.FlowLayoutInit)
    GBinding.FlowLayoutInit(ready);
}

} // namespace bravel::debug
