// Message texts of the debugger core, each written once. Arguments are filled
// in with rtl::Format.
#pragma once

namespace bravel::debug::msg {

// Cross-reference files.
inline constexpr const char CannotSaveCrossRef[] = "Error: cannot save debug X-Reference file.";
inline constexpr const char CannotLoadCrossRef[] = "Error: cannot load debug X-Reference file.";

// The subscriber list of breakpoints.
inline constexpr const char ListCapacityOutOfBounds[] = "List capacity out of bounds (%d)";
inline constexpr const char ListCountOutOfBounds[] = "List count out of bounds (%d)";
inline constexpr const char ListIndexOutOfBounds[] = "List index out of bounds (%d)";
inline constexpr const char InvalidItemSize[] = "Invalid item size (%d)";

// Execution points that do not map to the project's source.
inline constexpr const char SwitchToIntermediateSource[] =
    "Execution stopped due to encountering a breakpoint.\rCannot locate execution point in \"%s\". "
    "Switch to intermediate source?";

} // namespace bravel::debug::msg
