// Message texts of the platform layer, each written once.
#pragma once

namespace bravel::rtl::msg {

// Gives each error its wording as a constant array, whose "%d" and "%s" markers the code that
// raises the error fills in, so the number, order and kind of markers must match the arguments
// passed there.
inline constexpr const char ListIndexError[] = "List index out of bounds (%d)";
inline constexpr const char ListCapacityError[] = "List capacity out of bounds (%d)";
inline constexpr const char ListCountError[] = "List count out of bounds (%d)";
inline constexpr const char DuplicateString[] = "String list does not allow duplicates";
inline constexpr const char SortedListError[] = "Operation not allowed on sorted list";
inline constexpr const char ReadError[] = "Stream read error";
inline constexpr const char WriteError[] = "Stream write error";
inline constexpr const char MemoryStreamError[] = "Out of memory while expanding memory stream";
// The first marker takes the expanded file name, the second the system's reason.
inline constexpr const char FOpenError[] = "Cannot open file \"%s\". %s";
inline constexpr const char FCreateError[] = "Cannot create file \"%s\". %s";
inline constexpr const char InvalidInteger[] = "'%s' is not a valid integer value";
inline constexpr const char InvalidFloat[] = "'%s' is not a valid floating point value";
inline constexpr const char InvalidDate[] = "'%s' is not a valid date";
inline constexpr const char InvalidDateTime[] = "'%s' is not a valid date and time";
inline constexpr const char DateEncodeError[] = "Invalid argument to date encode";
inline constexpr const char TimeEncodeError[] = "Invalid argument to time encode";
// This text and the next are filled by a plain search for "%s", not by Format, so each must keep
// exactly one.
inline constexpr const char InvalidFormat[] = "Format '%s' invalid or incompatible with argument";
inline constexpr const char ArgumentMissing[] = "No argument for format '%s'";

} // namespace bravel::rtl::msg
