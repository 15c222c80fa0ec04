// The themes manager: the installed themes with their thumbnails, and
// their deletion, renaming, export as a file package and import. The
// options dialog shows it as its "Themes" page. Main thread.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "themes/ThemeCatalog.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace bravel::themes::gui {

// The 62 x 46 picture of a theme: its background and panels in its colours,
// "Aa" in its second font, four bars of colours 6 to 9.
QImage ThemeThumbnail(const TDesignTheme &theme, int width = 62, int height = 46);
// The colour part's picture: eight 13 x 13 squares from (1, 1), side by
// side, filled with colours 2 to 9 and framed in grey (0x868686).
QImage ColorPartThumbnail(const TColorTheme &colors, int width = 106, int height = 15);
// The font part's picture: "Aa" in font 2 (name, size, style), black.
QImage FontPartThumbnail(const TFontTheme &fonts, int width = 30, int height = 30);
// The effect part's picture: the effect theme's thumbnail on white
// (nothing but white until the start-up installs its painter).
QImage EffectPartThumbnail(TDesignTheme &theme, int width = 30, int height = 30);

// The theme-authoring mode: the main window notes at its creation whether
// Ctrl and Shift are both held down.
void SetThemeAuthoringMode(bool on);
bool ThemeAuthoringMode();

// Form "ThemesManagerForm".
class TThemesManagerForm : public QWidget {
public:
  explicit TThemesManagerForm(QWidget *parent = nullptr);

  // The questions and file choices the buttons ask; Qt's dialogs unless a
  // caller (a test) replaces them.
  std::function<bool(const std::string &text)> AskYesNo;
  std::function<bool(const std::string &title, const std::string &prompt, std::string &value)> AskText;
  std::function<std::string(const std::string &proposed)> ChooseExportFile;
  std::function<std::string()> ChooseImportFile;
  TOverwriteQuestion AskOverwrite;
  // The theme-authoring mode shows "Build System Themes".
  bool AuthoringMode = ThemeAuthoringMode();

  // Fills the list: the current theme first, then the installed themes,
  // then the user themes (hidden ones left out); the current one selected.
  void SetState_Controls();
  void UpdateButtons();

  void btnDeleteClick();
  void btnRenameClick();
  void btnExportClick();
  void btnImportClick();
  // "Build System Themes" (theme-authoring mode only).
  void ThemePackagerButtonClick();

  TDesignTheme *SelectedTheme() const;
  QListWidget *ThemesListView() const { return FList; }

private:
  QListWidgetItem *AddItem(TDesignTheme &theme);
  void RefreshItem(TDesignTheme &theme);

  QListWidget *FList;
  QPushButton *FRename, *FDelete, *FImport, *FExport, *FPackager;
};

// Exports the theme: a copy with its pictures in a new temporary folder,
// packed into the file with names relative to that folder.
void ExportThemePackage(TDesignTheme &theme, const std::string &packageFile);
// Imports a package (unpacked into a temporary folder first) or a plain
// theme file.
TThemeImport ImportThemePackage(const std::string &file, const TOverwriteQuestion &ask);

} // namespace bravel::themes::gui
