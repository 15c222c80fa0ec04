// The texts of the PDF writer's and the picture decoders' failures, each once.
#pragma once

#include <initializer_list>
#include <string>

namespace bravel::runtime::render::messages {

inline constexpr const char *FileLocked = "File locked: %s";
inline constexpr const char *CantOpenFile = "Can't open file: %s";
inline constexpr const char *CantWriteFile = "Can't write file: %s";
inline constexpr const char *CantLoadFont = "Can't load font \"%s\" from %s: %s";
inline constexpr const char *NoFontFound = "No font file found for \"%s\"";
inline constexpr const char *PictureTooLarge = "Picture too large: %s x %s pixels (at most %s)";
inline constexpr const char *PictureDataShort = "Picture data too short for %s x %s pixels";
inline constexpr const char *NoDocumentOpen = "The PDF document has not been begun";
inline constexpr const char *DocumentEnded = "The PDF document has ended: nothing more can be drawn on it";
inline constexpr const char *BadPageOrder = "A page order must list each of the first %s pages once";
inline constexpr const char *BadFontSize = "Font size must be above 0: %s";

// A text with its "%s" places filled in order; places beyond the arguments stay.
inline std::string Filled(const char *pattern, std::initializer_list<std::string> arguments) {
  std::string text(pattern);
  size_t from = 0;
  for (const std::string &argument : arguments) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos)
      break;
    text.replace(at, 2, argument);
    from = at + argument.size();
  }
  return text;
}

} // namespace bravel::runtime::render::messages
