// Texts of the project model shown to the user.
#pragma once

namespace bravel::project::msg {

// Items and their records
inline constexpr const char Loading[] = "Loading";
inline constexpr const char MiscellaneousFiles[] = "Miscellaneous Files";

// Item editors
inline constexpr const char FrameMissingHead[] = "Error: Frame ";
inline constexpr const char FrameMissingTail[] = " does not exist!";
inline constexpr const char OpeningProjectObjectHead[] = "Opening project object '";
inline constexpr const char OpeningProjectObjectTail[] = "'...";
inline constexpr const char ClosingProjectItem[] = "Closing Project Item...";
inline constexpr const char NoEditorYetHead[] = "Items of the kind ";
inline constexpr const char NoEditorYetTail[] = " have no editor yet.";

} // namespace bravel::project::msg
