/*
 * Lets the user pick a target file for a theme and writes the current theme there as a package.
 * ExportCurrentTheme gets the path from ChooseExportFileName and writes only after a choice was
 * made; the theme manager supplies the current theme and keeps the last export folder between
 * calls.
 */
#include "themes/gui/ThemeExport.h"

#include <exception>
#include <filesystem>

#include <QFileDialog>

#include "foundation/gui/MessageDialogs.h"
#include "themes/Themes.h"
#include "themes/gui/ThemesManager.h"

namespace bravel::themes::gui {

namespace fs = std::filesystem;

bool ChooseExportFileName(TDesignTheme &theme, std::string &fileName, const std::string &suffix, QWidget *parent) {
  // Only the last extension is removed: "Blue.v2.BRTheme" with the suffix "-copy" is proposed as
  // "Blue.v2-copy.BRTheme".
  std::string stem = theme.GetFileName().empty() ? theme.GetThemeName() : fs::path(theme.GetFileName()).stem().string();
  const std::string folder = ThemeManager().LastExportFolder();
  QFileDialog dialog(parent, QStringLiteral("Export Theme"));
  dialog.setObjectName("SaveDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Theme files (*.BRTheme)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("BRTheme"));
  if (!folder.empty())
    dialog.setDirectory(QString::fromStdString(folder));
  dialog.selectFile(QString::fromStdString(stem + suffix + ThemeFileExtension));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  std::string chosen = dialog.selectedFiles().front().toStdString();
  if (fs::path(chosen).extension().empty())
    chosen += ThemeFileExtension;
  // Remembered as soon as the file is chosen, so the folder stays even if the export then fails.
  ThemeManager().SetLastExportFolder(fs::path(chosen).parent_path().string());
  fileName = chosen;
  return true;
}

bool ExportCurrentTheme(QWidget *parent) {
  TDesignTheme *theme = ThemeManager().GetCurrentTheme();
  std::string file;
  if (!theme || !ChooseExportFileName(*theme, file, std::string(), parent))
    return false;
  try {
    ExportThemePackage(*theme, file);
  } catch (const std::exception &error) {
    foundation::gui::ShowError(error.what());
    return false;
  }
  return true;
}

} // namespace bravel::themes::gui
