// Message texts of the code editor, each written once.
#pragma once

namespace bravel::editor::msg {

inline constexpr const char InvalidRegularExpression[] = "Invalid regular expression \"%s\": %s";
inline constexpr const char SearchTextNotFound[] = "Search string '%s' not found";

} // namespace bravel::editor::msg
