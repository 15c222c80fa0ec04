// The script engine's message texts.
#pragma once

namespace bravel::script::msg {

inline constexpr const char *ScriptInterrupted = "Script interrupted: it ran longer than %d ms";
inline constexpr const char *RoutineNotFound = "Routine %s not found";
inline constexpr const char *ClassNotFound = "Class %s not found";
inline constexpr const char *CompilerBusy = "The script cannot be compiled: the compiler stays busy";
inline constexpr const char *NoScriptFolders = "The script library folders are not set";
inline constexpr const char *ScriptFileUnreadable = "Cannot read the script file %s";
inline constexpr const char *NotAUnitName = "The script's name %s is not an identifier";

} // namespace bravel::script::msg
