// The texts of the GUI base: message boxes, errors and fixed captions.
#pragma once

namespace bravel::foundation::gui::msg {

// Colour schemes.
inline constexpr const char ColorSchemeNotDefined[] = "Color Scheme \"%s\" is not defined!";
inline constexpr const char CannotInstallColorScheme[] = "Cannot Installing Color Scheme \"%s\".";
inline constexpr const char CannotModifyColorScheme[] = "Cannot Modify Color Scheme \"%s\".";

// Form panels.
inline constexpr const char CircularReference[] = "Circular reference";

// Message dialogs and input forms.
inline constexpr const char SaveChangesTo[] = "Save changes to \"%s\"?";
inline constexpr const char SaveAsTitle[] = "Save as";
inline constexpr const char TextFilesFilter[] = "Text files (*.txt)|*.TXT";
inline constexpr const char ButtonOK[] = "OK";
inline constexpr const char ButtonCancel[] = "Cancel";
inline constexpr const char ButtonYes[] = "&Yes";
inline constexpr const char ButtonNo[] = "&No";
inline constexpr const char TitleWarning[] = "Warning";
inline constexpr const char TitleError[] = "Error";
inline constexpr const char TitleInformation[] = "Information";
inline constexpr const char TitleConfirm[] = "Confirm";

// Wait window.
inline constexpr const char StartingText[] = "Starting Bravel...";

} // namespace bravel::foundation::gui::msg
