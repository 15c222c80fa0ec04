// The library's texts.
#pragma once

namespace bravel::browserhost {

inline constexpr const char StartupErrorText[] = "Error: GRE_Startup()";
inline constexpr const char WindowCaption[] = "Bravel Debug Browser";
inline constexpr const char ProfileFolderName[] = "Debugger Profile";
inline constexpr const char SettingsFileName[] = "BRNDebug3.ini";
inline constexpr const char NotAccessibleText[] = "process not accessible";
// The stack's filler entry keeps the environment's historic spelling.
inline constexpr const char NoStackText[] = "process not accesible";
inline constexpr const char ScriptErrorPrefix[] = "Script Error: ";

} // namespace bravel::browserhost
