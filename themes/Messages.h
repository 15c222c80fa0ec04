// The themes library's message texts.
#pragma once

namespace bravel::themes::msg {

inline constexpr char CannotAssign[] = "Cannot assign a %s to a %s";
inline constexpr char StyleInUse[] = "Style \"%s\" is used in %s\r\nDelete this style anyway?";
inline constexpr char UpdatingStyle[] = "Updating style...";
// Written to the log when a chain of theme references comes back on itself.
inline constexpr char ReferenceCycle[] = "Theme reference cycle at \"%s\": resolved as empty";
// "Theme ", the name in double quotation marks, " already exists. Overwrite?"
inline constexpr char ThemeExistsOverwrite[] = "Theme \"%s\" already exists. Overwrite?";

} // namespace bravel::themes::msg
