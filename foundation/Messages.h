// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.

// Hooks and utilities.

// Character sets, streams, symbol table, locales.
inline constexpr const char SeekNotSupported[] = "Seeking is not supported by a sequential file stream";
inline constexpr const char SymbolImageDamaged[] = "The symbol table image is damaged";
inline constexpr const char LocaleListIndexError[] = "ERROR";

} // namespace bravel::foundation::msg
