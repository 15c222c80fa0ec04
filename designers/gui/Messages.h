// Message texts of the designers' windows.
#pragma once

namespace bravel::designers::msg {

inline constexpr char MissingMethod[] = "Referenced method %s does not exist. Remove the reference?";

} // namespace bravel::designers::msg
