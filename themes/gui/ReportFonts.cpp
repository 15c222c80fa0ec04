// The report engine and its fonts in this process's font table.
#include "themes/gui/ReportFonts.h"

#include "themes/gui/Messages.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/Packages.h"
#include "project/Project.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QString>

#include <algorithm>
#include <filesystem>

namespace bravel::themes::gui {

namespace fs = std::filesystem;

namespace {

// Loads a package's report engine: its name and font list from the settings file, its .ttf files
// into the process's font table. The manager holds at most one engine, and loading another
// replaces it. LoadFromSettings reads the file, drops the old engine, builds the new one, which
// registers the fonts, and then lets ReadFontList fill its list from the same file. The engine's
// destructor takes out the fonts it added. A refused font or an unreadable file is told to the
// notice function when one is set.
const char ReportSection[] = "Report";

// The font files of a folder in name order, so that the font table gets
// them the same way every time.
std::vector<std::string> FontFiles(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && rtl::SameText(it->path().extension().string(), ".ttf"))
      files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The settings file by its name, or by the same name in another case.
std::string FindSettingsFile(const std::string &fileName) {
  std::error_code error;
  if (fs::is_regular_file(fileName, error))
    return fileName;
  const fs::path path(fileName);
  for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error))
    if (rtl::SameText(it->path().filename().string(), path.filename().string()) && it->is_regular_file(error))
      return it->path().string();
  return {};
}

// The settings file's text; false when there is none or it cannot be
// read (told to notice).
bool ReadSettings(const std::string &fileName, foundation::TBRMemIniStream &settings,
                  const std::function<void(const std::string &)> &notice) {
  std::string found = FindSettingsFile(fileName);
  std::error_code error;
  // Something that exists but is no regular file, such as a folder, is still handed to
  // ReadFileBytes, so a throw there gives a notice; a path with nothing behind it returns false in
  // silence.
  if (found.empty() && fs::exists(fileName, error))
    found = fileName;
  if (found.empty())
    return false;
  try {
    settings.SetText(rtl::ReadFileBytes(found));
  } catch (const std::exception &) {
    if (notice)
      notice(rtl::Format(msg::ReportSettingsUnreadable, found));
    return false;
  }
  return true;
}

} // namespace

TWebReportEngine::TWebReportEngine(std::string engineName, std::string fontFolder, std::string packageName,
                                   const std::function<void(const std::string &)> &notice)
    : EngineName(std::move(engineName)), FontFolder(std::move(fontFolder)), PackageName(std::move(packageName)) {
  // Reads the member, because the parameter fontFolder has been moved from by now.
  for (const std::string &file : FontFiles(FontFolder)) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
    if (id < 0) {
      if (notice)
        notice(rtl::Format(msg::ReportFontRefused, file));
      continue;
    }
    FFontIds.push_back(id);
    for (const QString &family : QFontDatabase::applicationFontFamilies(id))
      FFamilies.push_back(family.toStdString());
  }
}

TWebReportEngine::~TWebReportEngine() {
  // The font table goes with the application object.
  if (!QCoreApplication::instance())
    return;
  for (const int id : FFontIds)
    QFontDatabase::removeApplicationFont(id);
}

void TWebReportEngine::ReadFontList(const std::string &settingsFile) {
  Fonts.clear();
  foundation::TBRMemIniStream settings;
  // No notice here, as LoadFromSettings has read the same file with OnNotice just before. Fonts is
  // already empty, so a failed read leaves no old entries.
  if (!ReadSettings(settingsFile, settings, {}))
    return;
  const int count = settings.ReadInteger(ReportSection, "FontCount", 0);
  // Sections count from 1: a FontCount of 2 reads Font1 and Font2. A missing key gives an empty
  // text and the entry is still added.
  for (int i = 1; i <= count; ++i) {
    const std::string section = "Font" + std::to_string(i);
    TWebReportFont font{settings.ReadString(section, "Name", ""), settings.ReadString(section, "Type", ""),
                        settings.ReadString(section, "File", "")};
    Fonts.emplace_back(font.Name, font);
  }
}

std::vector<std::string> TWebReportEngine::FontNames() const {
  std::vector<std::string> names;
  for (const auto &[name, font] : Fonts)
    names.push_back(name);
  return names;
}

void TWebReportManager::LoadFromProject(project::TBRProject &project) {
  project::TPackages &packages = project.Packages();
  // A later package that names an engine replaces the one before, so the last one in index order
  // stays.
  for (int i = 0; i < packages.Count(); ++i)
    LoadFromPackage(project, *packages.GetPackage(i));
}

void TWebReportManager::LoadFromPackage(project::TBRProject &, const project::TPackage &package) {
  LoadFromSettings(package.GetQualifiedName(), package.GetDir(), package.GetSettingsFileName());
}

void TWebReportManager::LoadFromSettings(const std::string &packageName, const std::string &packageFolder,
                                         const std::string &settingsFile) {
  foundation::TBRMemIniStream settings;
  if (!ReadSettings(settingsFile, settings, OnNotice))
    return;
  const std::string engineName = settings.ReadString(ReportSection, "Engine", "");
  if (engineName.empty())
    return;
  // The old engine's fonts leave the table before the new ones come.
  FEngine.reset();
  // Assignment alone would build the new engine before deleting the old one, hence the separate
  // reset. The folder is joined as plain text, so packageFolder has to end in a separator.
  FEngine = std::make_unique<TWebReportEngine>(engineName, packageFolder + "Dll/", packageName, OnNotice);
  FEngine->ReadFontList(settingsFile);
}

void TWebReportManager::UnloadPackage(const std::string &packageName) {
  if (FEngine && rtl::SameText(FEngine->PackageName, packageName))
    FEngine.reset();
}

TWebReportManager &ReportManager() {
  // Built on the first call and kept until the process ends, when the application object may be
  // gone already; the engine's destructor tests for that.
  static TWebReportManager manager;
  return manager;
}

} // namespace bravel::themes::gui
