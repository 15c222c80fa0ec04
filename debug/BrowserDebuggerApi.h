// The C interface of the browser debugger library (libbrdbg.so): the
// functions the environment binds by name. The library's own side and the
// environment's binding both include this header.
#pragma once

#include <cstdint>

extern "C" {

// Step commands of BdAPI_RunCommand.
enum : int32_t { BdStepOver = 1, BdTraceInto = 2, BdUntilReturn = 3 };

// Size of the result buffer that BdAPI_Evaluate writes into, the zero
// included; expressions are at most 1023 characters.
inline constexpr int BdEvaluateResultSize = 65536;
inline constexpr int BdExpressionSize = 1024;

using TBdInitialize = void (*)();
using TBdFinalize = void (*)();
using TBdStartDebug = uint8_t (*)();
using TBdEndDebug = void (*)();
using TBdRunCommand = void (*)(int32_t command);
// Breakpoint handles are the environment's ids (TBreakPointHandle).
using TBdAddLiveBreakPoint = void (*)(uint32_t handle);
using TBdRemoveLiveBreakPoint = void (*)(uint32_t handle);
using TBdEvaluate = uint8_t (*)(const char *expression, int32_t timeOut, uint8_t sideEffects, char *result,
                                uint8_t inspectMode, uint8_t inspectFlag);
using TBdGetDebuggerstate = uint8_t (*)();
using TBdLaunchBrowser = uint8_t (*)(const char *url);
using TBdIdle = void (*)();
using TBdColorSchemeChanged = void (*)();
using TBdFlowLayout = uint8_t (*)(void *boxes, int32_t a, int32_t b, int32_t c);
using TBdFlowLayoutReady = void (*)();
using TBdFlowLayoutInit = void (*)(TBdFlowLayoutReady ready);

} // extern "C"
