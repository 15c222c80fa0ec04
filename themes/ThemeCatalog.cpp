/*
 * Carries out the operations on theme files: finding free names, copying, importing and deleting.
 * An import opens the file as a temporary theme and then either overwrites the installed theme of
 * that name or saves a copy under a free name. Copies go to the manager when their file counts as
 * installed, otherwise to the caller. Importing ends by announcing the change through the manager;
 * deleting does so on request.
 */
#include "themes/ThemeCatalog.h"

#include "themes/Messages.h"
#include "themes/ThemeStyles.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>

namespace bravel::themes {

namespace fs = std::filesystem;

namespace {

std::string UserThemeFile(const std::string &name) {
  std::string folder = UserThemesFolder();
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder + name + ThemeFileExtension;
}

bool FileExistsIgnoringCase(const std::string &fileName) {
  std::error_code error;
  if (fs::exists(fileName, error))
    return true;
  // On a case-sensitive file system "sky" and "Sky" are different files, so the folder is searched
  // by name. A folder that cannot be opened yields no entries, and the name counts as absent.
  const fs::path path(fileName);
  for (const auto &entry : fs::directory_iterator(path.parent_path(), error))
    if (rtl::SameText(entry.path().filename().string(), path.filename().string()))
      return true;
  return false;
}

} // namespace

bool IsThemeNameFree(const std::string &name) {
  return !ThemeManager().FindTheme(name, true) && !FileExistsIgnoringCase(UserThemeFile(name));
}

std::string MakeUniqueThemeName(const std::string &name) {
  if (IsThemeNameFree(name))
    return name;
  // With "Sky" and "Sky1" taken, the result is "Sky2".
  for (int i = 1;; ++i)
    if (IsThemeNameFree(name + std::to_string(i)))
      return name + std::to_string(i);
}

TThemeCopy SaveThemeCopy(TDesignTheme &source, const std::string &fileName, bool notify) {
  std::error_code error;
  fs::create_directories(fs::path(fileName).parent_path(), error);
  auto theme = std::make_unique<TDesignTheme>(fileName, false);
  theme->AssignTheme(source, false, notify);
  // The copy is named by its file.
  theme->SetThemeName("");
  theme->Colors().SetThemeName("");
  theme->Fonts().SetThemeName("");
  theme->Effects().SetOwnThemeName("");
  theme->Styles().SetOwnThemeName("");
  CopyStylePictures(*theme, source.GetBaseName());
  theme->SetUserTheme(true);
  theme->Save();
  TThemeCopy copy;
  // Taken before ownership moves, so Theme points to the copy in both branches below.
  copy.Theme = theme.get();
  if (ThemeManager().IsInstalledThemeFile(*theme)) {
    copy.Installed = true;
    ThemeManager().AddTheme(std::move(theme));
  } else {
    copy.Owned = std::move(theme);
  }
  return copy;
}

TThemeImport ImportThemeFile(const std::string &fileName, const TOverwriteQuestion &ask) {
  TThemeManager &manager = ThemeManager();
  auto opened = std::make_unique<TDesignTheme>(fileName, true);
  const std::string name = opened->GetThemeName();
  TThemeImport result;
  TDesignTheme *installed = manager.FindTheme(name, true);
  // No is the starting answer, so a name that is not installed goes straight to the copy branch. A
  // taken name with no question to ask counts as Cancel.
  TOverwriteAnswer answer = TOverwriteAnswer::No;
  if (installed)
    answer = ask ? ask(rtl::Format(msg::ThemeExistsOverwrite, name)) : TOverwriteAnswer::Cancel;
  if (answer == TOverwriteAnswer::Cancel)
    return result;
  if (answer == TOverwriteAnswer::Yes) {
    installed->AssignFrom(*opened);
    installed->Save();
    result.Theme = installed;
    result.Replaced = true;
    TDesignTheme *project = manager.ProjectTheme();
    // An open project theme with the same title, compared with case, is a separate object and has
    // to be refreshed too.
    if (project && project != installed && project->GetTitle() == name) {
      project->AssignFrom(*installed);
      result.ProjectUpdated = true;
    }
  } else {
    TThemeCopy copy = SaveThemeCopy(*opened, UserThemeFile(MakeUniqueThemeName(name)), true);
    copy.Theme->SetUserTheme(true);
    // A copy that was not installed is destroyed with this block, so its pointer must not be
    // handed out. Its file stays on disk.
    result.Theme = copy.Installed ? copy.Theme : nullptr;
  }
  opened.reset();
  manager.ThemeChanged(false, 0);
  return result;
}

void DeleteTheme(TDesignTheme *theme, bool notify) {
  if (!theme)
    return;
  TThemeManager &manager = ThemeManager();
  // The file name is copied first because the theme is not touched again after RemoveTheme.
  const std::string fileName = theme->GetFileName();
  theme->SetNoAutoWrite(true);
  // Detached before removal, so the manager does not keep a removed theme as its project theme.
  if (manager.ProjectTheme() == theme)
    manager.SetProjectTheme(nullptr);
  manager.RemoveTheme(theme);
  std::error_code error;
  // A file that cannot be deleted raises no error; the theme has left the manager all the same.
  if (!fileName.empty())
    fs::remove(fileName, error);
  if (notify)
    manager.ThemeChanged(false, 0);
}

bool CanDeleteTheme(const TDesignTheme &theme) {
  return theme.UserTheme() && !theme.Hidden() && !IsDefaultTheme(theme);
}

bool CanRenameTheme(const TDesignTheme &theme) { return theme.UserTheme() && !theme.Hidden(); }

} // namespace bravel::themes
