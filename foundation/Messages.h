// Message texts of the foundation, each written once. Arguments are filled in
// with rtl::Format.
#pragma once

namespace bravel::foundation::msg {

// System names and identifiers.

// Hooks and utilities.

} // namespace bravel::foundation::msg
