// The theme dialogs' and report engine's message texts.
#pragma once

namespace bravel::themes::gui::msg {

// A package's report engine: a font file the font table refused, a
// settings file that exists but cannot be read.
inline constexpr char ReportFontRefused[] = "The report engine font \"%s\" could not be loaded";
inline constexpr char ReportSettingsUnreadable[] = "The package settings file \"%s\" could not be read";

// The texture and glare galleries: pictures of their folder left out
// ("texture" or "glare", the file names).
inline constexpr char BackgroundPicturesSkipped[] =
    "Some %s pictures are missing or cannot be read and are left out: %s";

} // namespace bravel::themes::gui::msg
