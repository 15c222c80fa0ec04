// The dialogs' message texts.
#pragma once

#include <string>

namespace bravel::shell::dialogs {

// Supplies wording for dialogs: a fixed title, and error texts put together from the name and
// reason passed in, used as given.
inline constexpr char StringListEditorTitle[] = "String list editor";

inline std::string NotAPictureFileMessage(const std::string &name) { return "\"" + name + "\" is not a file."; }
inline std::string CannotCopyPictureMessage(const std::string &name, const std::string &reason) {
  return "Cannot copy \"" + name + "\" into the project: " + reason;
}

} // namespace bravel::shell::dialogs
