// The system theme builder: a template form whose controls show the look of
// each control class, plus installed themes giving colour schemes and font
// sets, turned into theme files. The themes manager offers it in the
// theme-authoring mode only. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bravel::controls {
class TBRControl;
}

namespace bravel::themes::gui {

// One line of the section "Theme Configurations": theme name = template
// form, colour theme, font theme.
struct TThemeConfiguration {
  std::string ThemeName, Template, ColorThemeName, FontThemeName;

  // Anything but exactly three comma-separated values raises
  // "Invalidad Configuration : "NAME"".
  static TThemeConfiguration Create(const std::string &name, const std::string &value);
};

// The configurations of a plain INI text's section "Theme Configurations",
// in order (the section's name ignoring case; blank and ";" lines skipped).
std::vector<TThemeConfiguration> ParseThemeConfigurations(const std::string &text);

// The style a template control gives, by the place of the control it
// belongs to (itself or its composite): "Default" when left + width < 500,
// "Simple" when left > 1000, "PopupContainer" for a drop-down beyond 500;
// empty (no style) otherwise.
std::string TemplateZoneStyle(int left, int width, bool dropDown);
// The name a template control is saved under: the zone's style; a text
// label of its own takes its caption instead of "Default" and its caption,
// a blank and the zone's name otherwise. Left is measured on the band.
std::string TemplateStyleName(controls::TBRControl &control);

// A template form opened for a build: the band whose controls are saved and
// the control the designer keeps for it (saved first as "WebControl"'s
// "Default", the style every control class falls back to);
// Close puts the form back as it was (closed when it was not open).
struct TThemeTemplate {
  controls::TBRControl *Band = nullptr;
  controls::TBRControl *BandControl = nullptr;
  std::function<void()> Close;
};
// Finds the open project's form by name and opens it when needed; false
// when the project has no such form. The start-up registers it
// (foundation/ServiceRegistry.h). Main thread.
class TThemeTemplateOpener {
public:
  virtual ~TThemeTemplateOpener() = default;
  virtual bool OpenTemplate(const std::string &formName, TThemeTemplate &result) = 0;
};

class TThemePackager {
public:
  TThemePackager();

  // The run: configurations, a cleared output folder, one theme each; ends
  // with "Successfully created N System Themes." or, at the first failure,
  // "Cannot Build System Themes!" and the failure's text. The number built.
  int BuildSystemThemes();

  // "Configuration.Txt" beside the project's main file.
  void LoadConfigurations();
  // The output folder (created when missing) loses every file in it.
  void ClearOutputFolder();
  void BuildTheme(const TThemeConfiguration &configuration);

  // The folder above the project's folder, then "RunTimeObjects".
  std::string OutputFolder() const;

  // The open project's main file; read from the project manager when
  // empty.
  std::string ProjectFile;
  std::vector<TThemeConfiguration> Configurations;
  // The messages; the environment's boxes and wait window unless replaced.
  std::function<void(const std::string &text)> ShowInformation;
  std::function<bool(const std::string &text)> ShowWait;
  std::function<void(bool shown)> HideWait;
};

} // namespace bravel::themes::gui
