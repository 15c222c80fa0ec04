// The theme dialogs' and report engine's message texts.
#pragma once

namespace bravel::themes::gui::msg {

// A package's report engine: a font file the font table refused, a
// settings file that exists but cannot be read.
inline constexpr char ReportFontRefused[] = "The report engine font \"%s\" could not be loaded";
inline constexpr char ReportSettingsUnreadable[] = "The package settings file \"%s\" could not be read";

} // namespace bravel::themes::gui::msg
