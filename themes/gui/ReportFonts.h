// The report engine an installed package provides, with the TrueType fonts
// it declares: the package's fonts are added to this process's font table
// while the engine is loaded (never installed for other programs) and the
// font-name combo offers the declared fonts for report controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bravel::project {
class TBRProject;
class TPackage;
} // namespace bravel::project

namespace bravel::themes::gui {

// One declared font, its texts as the settings file has them.
struct TWebReportFont {
  std::string Name, Type, File;
};

// The current engine: its name, its package's qualified name, the folder
// of its font files and the declared fonts (duplicates kept, in order).
// Owned by the manager; main thread.
class TWebReportEngine {
public:
  // Registers every "*.ttf" file directly in the font folder (any case of
  // the extension, no subfolders) with this process's font table; a file
  // it refuses is told to notice and left out.
  TWebReportEngine(std::string engineName, std::string fontFolder, std::string packageName,
                   const std::function<void(const std::string &)> &notice = {});
  // Removes the fonts it registered.
  ~TWebReportEngine();
  TWebReportEngine(const TWebReportEngine &) = delete;
  TWebReportEngine &operator=(const TWebReportEngine &) = delete;

  // "Report"/"FontCount" fonts from the sections "Font1", "Font2", ...;
  // a missing section or key reads as empty. An unreadable file reads none.
  void ReadFontList(const std::string &settingsFile);

  const std::string EngineName, FontFolder, PackageName;
  std::vector<std::pair<std::string, TWebReportFont>> Fonts;
  // The font names in list order.
  std::vector<std::string> FontNames() const;
  // The families of the files the font table took.
  const std::vector<std::string> &RegisteredFamilies() const { return FFamilies; }

private:
  std::vector<int> FFontIds;
  std::vector<std::string> FFamilies;
};

// The process-wide keeper of the one current report engine. Main thread.
class TWebReportManager {
public:
  // Every package of the project, in package order; the last engine wins.
  void LoadFromProject(project::TBRProject &project);
  void LoadFromPackage(project::TBRProject &project, const project::TPackage &package);
  // The same for a package folder (with its trailing separator) and its
  // settings file: a settings file without "Report"/"Engine" (or none)
  // leaves the current engine as it is.
  void LoadFromSettings(const std::string &packageName, const std::string &packageFolder,
                        const std::string &settingsFile);
  // Frees the engine when it is this package's (names compared ignoring
  // case, as package names are everywhere else).
  void UnloadPackage(const std::string &packageName);
  void FreeEngine() { FEngine.reset(); }
  TWebReportEngine *Engine() const { return FEngine.get(); }
  // A line for the user: a refused font file, an unreadable settings file.
  std::function<void(const std::string &line)> OnNotice;

private:
  std::unique_ptr<TWebReportEngine> FEngine;
};

TWebReportManager &ReportManager();

} // namespace bravel::themes::gui
