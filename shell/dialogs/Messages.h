// The dialogs' message texts.
#pragma once

namespace bravel::shell::dialogs {

inline constexpr char StringListEditorTitle[] = "String list editor";

} // namespace bravel::shell::dialogs
