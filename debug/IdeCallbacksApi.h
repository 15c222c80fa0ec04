// The functions the environment program exports to the debugger libraries
// (the browser debugger library and the native debugger library), looked
// up by name in the program's own export table. Every one may be called
// from any thread: its work runs on the main thread, which the caller
// waits for, except IDEAPI_FPDestroyDebugInfo, IDEAPI_GetConfigPath,
// IDEAPI_GetCurrentColorSchemeName, IDEAPI_ReportRuntimeError and
// IDEAPI_HandleMessage, which run on the caller's thread. While the
// environment closes, calls are dropped and out-arguments keep the values
// the function put in first.
//
// Texts are zero-terminated UTF-8. Result buffers belong to the caller:
// those of the browser debugger library are 256 bytes (breakpoint
// coordinates and details) or 1024 bytes (the others); the native library
// passes the size of each buffer it gives. A text is cut to fit. Short
// strings are a length byte and at most 255 characters (256 bytes).
// Breakpoint and debug-information handles are ids; 0 is none, and an id
// that names nothing is treated as none.
#pragma once

#include <cstdint>

extern "C" {

inline constexpr int IdeShortBufferSize = 256;
inline constexpr int IdeLongBufferSize = 1024;
inline constexpr int IdeEvaluateBufferSize = 65536;

// Used by the browser debugger library.
void IDEAPI_DebuggerStateChange(uint8_t engineKind, uint8_t oldState, uint8_t newState);
void IDEAPI_ResetExecutionLine(uint8_t engineKind);
uint8_t IDEAPI_SetExecutionLine(uint8_t kind, const char *fileName, int32_t line, uint8_t ignored, uint8_t quiet);
uint8_t IDEAPI_HighlightLine(uint8_t kind, const char *fileName, int32_t line);
void IDEAPI_GetCurrentExecutionPoint(uint8_t *kind, char *fileName, int32_t *line);
void IDEAPI_GetExecutionPoint(const char *fileName, int32_t line, char *toFile, int32_t *toLine);
int32_t IDEAPI_FindBrowserBravelSourceLine(const char *fileName, int32_t line, char *toFile, int32_t *toLine);
uint8_t IDEAPI_GetCurrentDomain();
int32_t IDEAPI_GetBreakpointCount();
void IDEAPI_GetBreakpointHandle(int32_t index, uint32_t *handle);
uint8_t IDEAPI_GetBreakpointCoord(uint32_t handle, uint8_t kind, char *fileName, int32_t *line);
void IDEAPI_GetBreakpointDetails(uint32_t handle, char *condition, uint8_t *enabled, int32_t *threadID, uint8_t *log,
                                 uint8_t *doBreak, uint8_t *type, char *logExpression);
void IDEAPI_SetBreakpointAsInvalid(uint32_t handle);
void IDEAPI_StackFramesBeginUpdate();
void IDEAPI_AddStackFrame(uint8_t kind, const char *fileName, int32_t line, const char *caption);
void IDEAPI_StackFramesEndUpdate();
void IDEAPI_RecalculateWatches();
void IDEAPI_PostBroeserStepOverMessage();
uint8_t IDEAPI_GetDbgAutoSwitchFlag();
uint8_t IDEAPI_GetDbgStopOnScriptErrorsFlag();
void IDEAPI_ReportRuntimeError(const char *text);
void IDEAPI_GetConfigPath(char *buffer);
void IDEAPI_GetCurrentColorSchemeName(char *buffer);
void IDEAPI_HandleMessage();

// Used by the native debugger library.
void IDEAPI_AddToOutputPanel(const char *text, uint8_t replaceLast, uint8_t convert);
void IDEAPI_AddToLogPanel(const char *text);
void IDEAPI_ShowMessage(const char *text);
int32_t IDEAPI_FindServerBravelSourceLine(const char *fileName, int32_t line);
int32_t IDEAPI_QKToDS(const char *fileName, int32_t line, char *toFile, int32_t toFileSize, int32_t *toLine,
                      uint8_t exactOnly);
uint8_t IDEAPI_GetOSXcptMask(uint32_t code);
int32_t IDEAPI_GetOSXcptIndex(uint32_t code);
// The address the exception was raised at when the debugger stops on its
// class, else 0; the frame value in any case.
int64_t IDEAPI_GetLGXcpt(const char *text, int64_t *frame);
void IDEAPI_GetDirectoryPath(char *buffer, int32_t size, int32_t kind);
void IDEAPI_GetDbgRunParams(char *buffer, int32_t size);
void IDEAPI_GetDbgPrimaryFile(char *buffer, int32_t size);
uint32_t IDEAPI_FPCreateDebugInfo();
void IDEAPI_FPDestroyDebugInfo(uint32_t handle);
void IDEAPI_FPClearDebugInfo(uint32_t handle);
void IDEAPI_FPReadDebugInfo(uint32_t handle, const unsigned char *moduleFile);
int32_t IDEAPI_FPGetFileCount(uint32_t handle);
void IDEAPI_FPGetFileName(uint32_t handle, int32_t index, unsigned char *name);
int32_t IDEAPI_FPGetLineInfo(uint32_t handle, uint64_t address, unsigned char *routine, unsigned char *fileName,
                             int32_t *line);
int32_t IDEAPI_FPGetAddrInfo(uint32_t handle, uint64_t *address, const unsigned char *fileName, int32_t line);
int32_t IDEAPI_FPEvaluate(uint32_t handle, const char *expression, char *result);
void IDEAPI_FPUpdateCallStack(uint32_t handle);

} // extern "C"
