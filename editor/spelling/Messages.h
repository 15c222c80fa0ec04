// Message texts of spell checking, each written once.
#pragma once

namespace bravel::editor::spelling::msg {

inline constexpr const char NoDictionary[] = "No spelling dictionary \"%s\" was found: spell checking is off.";

} // namespace bravel::editor::spelling::msg
