// The script engine's message texts.
#pragma once

namespace bravel::script::msg {

// Holds the script engine's message texts as constants with printf-style placeholders. The
// native-call code fills them through FillInMessage, which replaces each %s in turn from a list,
// so reordering the placeholders in a text means reordering the values at its call. FillInMessage
// knows only %s and would leave the %d here as it stands.
inline constexpr const char *ScriptInterrupted = "Script interrupted: it ran longer than %d ms";
inline constexpr const char *RoutineNotFound = "Routine %s not found";
inline constexpr const char *ClassNotFound = "Class %s not found";
inline constexpr const char *CompilerBusy = "The script cannot be compiled: the compiler stays busy";
inline constexpr const char *NoScriptFolders = "The script library folders are not set";
inline constexpr const char *ScriptFileUnreadable = "Cannot read the script file %s";
inline constexpr const char *NotAUnitName = "The script's name %s is not an identifier";
// External routines: the routine's name first.
inline constexpr const char *ExternalTypeRefused =
    "External routine %s: it takes and returns only %s, not %s";
inline constexpr const char *ExternalVarParameter =
    "External routine %s: its parameter %s must be passed by value or const";
inline constexpr const char *ExternalOverloaded = "External routine %s: an external routine cannot be overloaded";
inline constexpr const char *ExternalCallUnprepared = "External routine %s: its call cannot be prepared";
inline constexpr const char *ExternalMethod = "External routine %s: only a routine of the unit may be external, not a method";
// Thrown when the library path is empty, before any loading is tried.
inline constexpr const char *ExternalNoLibrary = "External routine %s: the script has no library registered";
// The last value is the loader's own reason, or "not a full path" when the path does not start
// with a slash.
inline constexpr const char *ExternalLibraryUnloadable = "External routine %s: the library %s cannot be loaded: %s";
// Also covers a routine found only in another library that this one depends on.
inline constexpr const char *ExternalMissing = "External routine %s: the library %s has no routine of that name";

} // namespace bravel::script::msg
