// Message texts of the designers.
#pragma once

namespace bravel::designers::msg {

inline constexpr char SaveDesignFailed[] = "The design of \"%s\" could not be saved: %s";
inline constexpr char DesignDamaged[] = "The design of \"%s\" is damaged; what could be read is shown: %s";

} // namespace bravel::designers::msg
