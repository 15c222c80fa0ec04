// Texts of the project model shown to the user.
#pragma once

namespace bravel::project::msg {

// Items and their records
inline constexpr const char Loading[] = "Loading";
inline constexpr const char MiscellaneousFiles[] = "Miscellaneous Files";

} // namespace bravel::project::msg
