// The texts of the PDF writer's failures, each once.
#pragma once

namespace bravel::runtime::render::messages {

inline constexpr const char *FileLocked = "File locked: %s";
inline constexpr const char *CantOpenFile = "Can't open file: %s";
inline constexpr const char *CantWriteFile = "Can't write file: %s";
inline constexpr const char *CantLoadFont = "Can't load font \"%s\" from %s: %s";
inline constexpr const char *NoFontFound = "No font file found for \"%s\"";
inline constexpr const char *NoDocumentOpen = "The PDF document has not been begun";

} // namespace bravel::runtime::render::messages
