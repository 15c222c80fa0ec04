// The object inspector's and its editors' message texts.
#pragma once

#include <string>

namespace bravel::shell::inspector {

inline constexpr char UnnamedComponentMessage[] = "Cannot create a method for an unnamed component";
inline constexpr char CharsetNotice[] = "(Character set options are located in the New Project wizard.)";

// The refusal of a text the document's character set cannot hold.
inline std::string CharsetRefusal(const std::string &charset) {
  return "The text cannot be saved because it contains characters outside of the " + charset +
         " character set.\r\n\r\n" + CharsetNotice;
}

inline std::string CannotWriteFileMessage(const std::string &name) { return "Cannot write the file " + name; }

inline std::string InvalidValueMessage(const std::string &text) { return "Invalid property value \"" + text + "\""; }

} // namespace bravel::shell::inspector
