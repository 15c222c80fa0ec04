// The environment's binding of the browser debugger library: loaded on
// first use, its functions bound by name, one wrapper per function that
// answers neutrally (nothing, 0, false) when the library or the function is
// missing.
#pragma once

#include <cstdint>
#include <string>

#include "debug/BrowserDebuggerApi.h"

namespace bravel::debug {

// Where LoadBrowserDebuggerLibrary looks: set by the program at start-up
// (beside the program) and by tests; empty means "libbrdbg.so" through the
// system's library search. Setting it unloads a loaded library.
void SetBrowserDebuggerLibraryPath(const std::string &path);

// Loads the library once and binds its functions; a failed load is tried
// again by the next wrapper call. Main thread only, like every wrapper.
void LoadBrowserDebuggerLibrary();
bool BrowserDebuggerLibraryLoaded();
// BdAPI_Finalize when loaded, then frees the library.
void UnloadBrowserDebuggerLibrary();

// The wrappers. Each loads the library first, except Finalize, which calls
// only a loaded library.
void BdAPI_Finalize();
bool BdAPI_StartDebug();
void BdAPI_EndDebug();
void BdAPI_RunCommand(int32_t command);
void BdAPI_AddLiveBreakPoint(uint32_t handle);
void BdAPI_RemoveLiveBreakPoint(uint32_t handle);
uint8_t BdAPI_Evaluate(const char *expression, int32_t timeOut, bool sideEffects, char *result, uint8_t inspectMode,
                       uint8_t inspectFlag);
uint8_t BdAPI_GetDebuggerstate();
uint8_t BdAPI_LaunchBrowser(const std::string &url);
void BdAPI_Idle();
void BdAPI_ColorSchemeChanged();
uint8_t BdAPI_FlowLayout(void *boxes, int32_t a, int32_t b, int32_t c);
void BdAPI_FlowLayoutInit(TBdFlowLayoutReady ready);

} // namespace bravel::debug
