// Message texts of the component model and its binary streams, each written once.
#pragma once

namespace bravel::component::msg {

inline constexpr const char InvalidImage[] = "Invalid image";
inline constexpr const char ReadingError[] = "Error reading %s%s%s: %s";
inline constexpr const char InvalidPropertyValue[] = "Invalid property value";
inline constexpr const char UnknownProperty[] = "Property %s does not exist";
inline constexpr const char ClassNotFound[] = "Class %s not found";
inline constexpr const char UnresolvedReference[] = "Unresolved reference to %s";

} // namespace bravel::component::msg
