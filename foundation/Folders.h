// The places the environment reads and writes outside projects: install,
// user-data, per-version and per-process folders, their fixed files, and the
// version texts of program files.
#pragma once

#include <string>
#include <string_view>

namespace bravel::foundation {

// The word naming the environment's own folders and files.
inline constexpr const char ProductFolderWord[] = "Bravel WQ";

// The user's base folders: $XDG_DATA_HOME (default ~/.local/share) and the
// XDG documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, default $HOME).
enum class TSpecialFolder { LocalAppData, Documents };

// The folder ending in "/", or empty when there is none; never created.
std::string SpecialFolder(TSpecialFolder folder);

// Folders under the user's data. Each call computes the name anew and creates
// the folder when it is missing (its parents too), readable by the user
// only (0700); a failure to create is ignored here and surfaces at the first
// write.
std::string UserDataFolder();       // SpecialFolder(LocalAppData) + "Bravel WQ/"
std::string VersionDataFolder();    // UserDataFolder + program version + "/"
std::string ProcessDataFolder();    // VersionDataFolder + "_PID" + process id + "/"
std::string UserThemesFolder();     // UserDataFolder + "User Themes/"
std::string CustomControlsFolder(); // UserDataFolder + "Custom Controls/"

// Files under the user's data (named only).
std::string DefaultPathsFile(); // UserDataFolder + "DefaultPaths.ini"
std::string ConfigFileName();   // UserDataFolder + "Bravel WQ3.cfg"
std::string LayoutFileName();   // UserDataFolder + "Bravel WQ3 Layout.cfg"

// Under the user's documents (named only).
std::string SamplesFolder();  // + "Bravel WQ 3/Samples/"
std::string ProjectsFolder(); // + "Bravel WQ 3/Projects/"

// Under the install folder (named only). InstallFolder is the program file's
// folder without a trailing "/" (empty for a program in the root).
std::string InstallFolder();
std::string SystemFolder(); // InstallFolder + "/System"
std::string HelpFolder();   // InstallFolder + "/Help"
std::string ButtonsFolder();
std::string ThemesFolder();
std::string TemplatesFolder();
std::string GlaresFolder();
std::string TexturesFolder();
std::string AdaptersFolder();
std::string ColorSchemesFolder();
std::string PluginVappsFolder();
// SystemFolder + "/Framework", unless DefaultPathsFile's section "Framework"
// has a "Dir".
std::string FrameworkFolder();
std::string DocsFolder();    // FrameworkFolder + "/Docs"
std::string LocalesFolder(); // FrameworkFolder + "/Locales"
// SystemFolder + "/PlatformCompilers/CommonLibrary", unless DefaultPathsFile's
// section "CommonLibrary" has a "Dir".
std::string CommonLibraryFolder();
std::string CodeSnippetsFile(); // SystemFolder + "/CodeSnippets.cfg"
std::string RibbonTipsFile();   // HelpFolder + "/RibbonTips.xml"

// Removes the per-process folders under VersionDataFolder whose process no
// longer runs. The program calls it before creating the main window and after
// its main loop ends. Folders that cannot be removed stay for a later run.
void DeleteStaleProcessFolders();

// Deletes a file, a folder with everything in it, or the files (not folders)
// matching a name with wildcards ("*", "?") in its last part. Links are
// removed, never followed. True when everything named is gone; false for
// an empty path, the root, or a path that does not exist.
bool DeleteFilesSilently(const std::string &path);

// The file name without its folder and without everything from its first ".":
// "/x/Report.backup.bfr" gives "Report". "/" and "\" both separate folders.
std::string ExtractBaseName(std::string_view path);

// True when a process with the id exists and has not ended (a process that
// ended but was not yet awaited by its parent does not run).
bool IsProcessRunning(long pid);

// Version texts: major.minor.release.build as decimal numbers. The numbers of
// a file come from its version note, which every program and library linking
// the foundation carries; a file without one gives zeros.
class VersionInfo {
public:
  static std::string FileVersion(const std::string &fileName);      // "3.0.12.40"
  static std::string FileVersionShort(const std::string &fileName); // "3.0"
};

// The running program's version texts.
class BravelVersionInfo : public VersionInfo {
public:
  static std::string ProgramVersion(); // major.minor.release.build
  static std::string ProgramVersionShort(); // major.minor
  static std::string ProgramRelease();      // major.minor.release
  static std::string ProductTitle();        // "Bravel WQ " + ProgramVersion
};

} // namespace bravel::foundation
