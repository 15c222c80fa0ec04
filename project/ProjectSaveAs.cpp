#include "project/ProjectSaveAs.h"

#include "project/ProjectOptions.h"

#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "database/Database.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ItemEditor.h"
#include "project/ItemIterator.h"
#include "project/ProjectItemData.h"
#include "foundation/XMLIniFile.h"
#include "project/ProjectManager.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

// The code streams of an item record: server and browser side.
constexpr int ServerStream = 2;
constexpr int BrowserStream = 3;

// The file's name without folder and without everything from its first ".".
std::string BaseName(const std::string &fileName) {
  const std::string name = fs::path(fileName).filename().string();
  return name.substr(0, name.find('.'));
}

bool StartsWithIgnoringCase(const std::string &text, const std::string &prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

// The item files of a folder store: forms, reports, widgets, queries,
// tables, code modules, web methods, pages and the project's own record.
bool IsItemFile(const fs::path &path) {
  static const char *const Extensions[] = {".bfr", ".brp", ".bws", ".bqr", ".btb",
                                           ".bkd", ".bpg", ".bwg", ".bvs"};
  const std::string extension = rtl::LowerCase(path.extension().string());
  return std::any_of(std::begin(Extensions), std::end(Extensions),
                     [&](const char *known) { return extension == known; });
}

std::string StreamText(foundation::TBRMemoryStream *stream) {
  return stream ? std::string(stream->Bytes()) : std::string();
}

void SetStreamText(foundation::TBRMemoryStream *stream, const std::string &text) {
  stream->Clear();
  stream->WriteText(text);
  stream->SetPosition(0);
}

// The dialect of a source file by its extension, -1 for a file that is no
// unit (include files are part of the unit including them).
int LanguageOfSource(const fs::path &path) {
  const std::string extension = rtl::LowerCase(path.extension().string());
  if (extension == ".pas" || extension == ".pp" || extension == ".lpr" || extension == ".dpr")
    return 0;
  if (extension == ".bas")
    return 1;
  if (extension == ".cs")
    return 2;
  if (extension == ".java")
    return 3;
  return -1;
}

// The file extension of a dialect's units.
const char *SourceExtension(int language) {
  static const char *const Extensions[] = {".pas", ".bas", ".cs", ".java"};
  return language >= 0 && language <= 3 ? Extensions[language] : ".pas";
}

// The project file's lines, their ends kept apart.
std::vector<std::string> TextLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A key=value line of the project file's "Options" section: the key and the
// value, false for other lines.
bool OptionLine(const std::string &line, const std::string &key, std::string &value) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos || !rtl::SameText(rtl::Trim(line.substr(0, equals)), key))
    return false;
  value = line.substr(equals + 1);
  return true;
}

bool IsSectionLine(const std::string &line, std::string &section) {
  const std::string trimmed = rtl::Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
    return false;
  section = trimmed.substr(1, trimmed.size() - 2);
  return true;
}

} // namespace

TProjectSaveAs::TProjectSaveAs(std::string projectFile, int projectLanguage, std::string newFileName,
                               int targetLanguage)
    : FProjectFile(std::move(projectFile)), FProjectLanguage(projectLanguage), FNewFileName(std::move(newFileName)),
      FTargetLanguage(targetLanguage) {
  FProjectFolder = fs::absolute(FProjectFile).parent_path().string();
  FNewFolder = fs::absolute(FNewFileName).parent_path().string();
  FOldBaseName = BaseName(FProjectFile);
  FNewBaseName = BaseName(FNewFileName);
}

void TProjectSaveAs::CopyProjectFile(const std::string &fileName) {
  std::error_code error;
  const fs::path source = fs::path(FProjectFolder) / fileName;
  if (!fs::is_regular_file(source, error))
    return;
  std::string target = fs::path(fileName).filename().string();
  if (StartsWithIgnoringCase(target, FOldBaseName))
    target = FNewBaseName + target.substr(FOldBaseName.size());
  fs::create_directories(FNewFolder, error);
  if (!fs::copy_file(source, fs::path(FNewFolder) / target, fs::copy_options::overwrite_existing, error))
    throw EProjectSaveAs(msg::CannotCopy + source.string());
}

void TProjectSaveAs::CopyProjectFolder(const std::string &folderName) {
  std::error_code error;
  const fs::path source = fs::path(FProjectFolder) / folderName;
  if (!fs::is_directory(source, error))
    return;
  std::string targetName = folderName;
  if (StartsWithIgnoringCase(targetName, "_" + FOldBaseName))
    targetName = "_" + FNewBaseName + targetName.substr(FOldBaseName.size() + 1);
  const fs::path target = fs::path(FNewFolder) / targetName;
  // An existing folder holds someone's files: it is never removed.
  if (fs::exists(target, error))
    throw EProjectSaveAs(msg::DirectoryHead + target.string() + msg::DirectoryExistsTail);
  fs::copy(source, target, fs::copy_options::recursive, error);
  if (error)
    throw EProjectSaveAs(msg::CannotCopy + folderName + msg::FolderTail);
}

void TProjectSaveAs::CopyProjectFiles(bool withProjectFile) {
  const std::string projectName = fs::path(FProjectFile).filename().string();
  if (withProjectFile) {
    CopyProjectFile(projectName);
    CopyProjectFolder("_" + FOldBaseName + " Source");
  }
  const std::string stem = fs::path(FProjectFile).stem().string();
  CopyProjectFile(stem + ".Thumbnails");
  CopyProjectFile(stem + ".ico");
  // The application database beside the project file, and the folders
  // named after the project: resources (of a project with a server side,
  // else its public folder), packages, theme and languages.
  const TProjectFiles files(FProjectFile);
  CopyProjectFile(fs::path(files.WithExtension(".Bvd")).filename().string());
  for (const std::string &folder :
       {files.ResourceFolder(false, true), files.ResourceFolder(false, false), files.PackagesFolder(false),
        files.ThemeFolder(false), files.LanguagesFolder(false)})
    CopyProjectFolder(folder);
  CopyProjectFolder("_Icons");
}

std::vector<TSaveAsItem> ReadStoredItems(const std::string &sourceFolder, int defaultLanguage) {
  std::vector<TSaveAsItem> items;
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(sourceFolder, error))
    if (entry.is_regular_file(error) && IsItemFile(entry.path()))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path &file : files) {
    database::TStorageRecord record("", file.stem().string(), nullptr, "utf-8", true, database::smReadOnly);
    if (!record.LoadFromFile(file.string(), false))
      continue;
    TSaveAsItem item;
    item.Name = file.stem().string();
    item.FileName = file.string();
    const std::string language = record.Field(ifLanguage);
    item.Language = language.empty() ? defaultLanguage : rtl::StrToIntDef(language, defaultLanguage);
    item.ServerCode = StreamText(record.Data(ServerStream));
    item.BrowserCode = StreamText(record.Data(BrowserStream));
    item.Kind = ItemKindOfFile(file.string(), false);
    item.Design = StreamText(record.Data(database::sdProperties));
    item.Description = record.Description;
    if (foundation::TBRMemoryStream *header = record.Header(); header && header->Size() > 0) {
      foundation::TXMLIniFile settings("", "brn:header", true);
      header->SetPosition(0);
      settings.LoadFromStream(*header);
      item.DataSource = settings.ReadString("FastLookup", "DataSource", "");
    }
    items.push_back(std::move(item));
  }
  return items;
}

bool HoldsProgram(const std::string &code) {
  size_t at = 0;
  while (at < code.size()) {
    const char c = code[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '{') {
      at = code.find('}', at);
      at = at == std::string::npos ? code.size() : at + 1;
    } else if (code.compare(at, 2, "(*") == 0) {
      at = code.find("*)", at + 2);
      at = at == std::string::npos ? code.size() : at + 2;
    } else if (code.compare(at, 2, "//") == 0) {
      at = code.find('\n', at);
    } else {
      break;
    }
  }
  size_t end = at;
  while (end < code.size() && std::isalpha(static_cast<unsigned char>(code[end])))
    ++end;
  const std::string word = rtl::LowerCase(code.substr(at, end - at));
  return word == "program" || word == "library";
}

std::vector<TSaveAsItem> TProjectSaveAs::ReadFolderItems() const {
  std::vector<TSaveAsItem> items;
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(FProjectFolder, error))
    if (entry.is_regular_file(error) && LanguageOfSource(entry.path()) >= 0)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path &file : files) {
    TSaveAsItem item;
    item.Name = file.stem().string();
    item.FileName = file.string();
    item.Language = LanguageOfSource(file);
    item.ServerCode = rtl::ReadFileBytes(file.string());
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<TSaveAsItem> TProjectSaveAs::ReadItems(const std::string &sourceFolder) const {
  return ReadStoredItems(sourceFolder, FProjectLanguage);
}

bool TProjectSaveAs::ConvertRecord(database::TStorageRecord &record, const std::string &name, bool projectRecord,
                                   TProjectConverter &converter) {
  // Both sides are printed first: an item whose code cannot be printed
  // keeps its language and its code, never half of it or an empty text.
  std::string texts[2];
  const int indexes[2] = {ServerStream, BrowserStream};
  // The project's own record keeps a program: a project's program is
  // always read as Pascal. Its application unit is printed as the items'
  // units are. The record takes the project's new language.
  const bool program = projectRecord && HoldsProgram(StreamText(record.Data(ServerStream)));
  const std::string unitName = projectRecord ? foundation::MakeIdentifierName(name) + "Vapp" : name;
  for (int side = 0; side < 2 && !program; ++side) {
    // An empty stream stays empty: the item has no code of that side.
    if (StreamText(record.Data(indexes[side])).empty())
      continue;
    if (!converter.PrintUnit(unitName, side == 0, FTargetLanguage, texts[side]) || texts[side].empty()) {
      FNotConverted.push_back(name);
      return false;
    }
  }
  for (int side = 0; side < 2; ++side)
    if (!texts[side].empty())
      SetStreamText(record.Data(indexes[side]), texts[side]);
  record.SetField(ifLanguage, rtl::IntToStr(FTargetLanguage));
  return true;
}

void TProjectSaveAs::ConvertItem(const TSaveAsItem &item, TProjectConverter &converter) {
  database::TStorageRecord record("", item.Name, nullptr, "utf-8", true, database::smReadWrite);
  if (!record.LoadFromFile(item.FileName, false))
    return;
  // The project's record is named after the project, the old name or (in a
  // store made from a one-file project) the new one.
  const bool projectRecord =
      (rtl::SameText(item.Name, FOldBaseName) || rtl::SameText(item.Name, FNewBaseName)) &&
      rtl::SameText(fs::path(item.FileName).extension().string(), ".bvs");
  if (ConvertRecord(record, item.Name, projectRecord, converter))
    record.SaveToFile(item.FileName, false);
}

std::string TProjectSaveAs::SameFolders(const std::string &folders) const {
  // Folders the options name relative to the project stay the same folders
  // from the new project's place.
  const bool moved = !rtl::SameText(fs::path(FProjectFolder).lexically_normal().string(),
                                    fs::path(FNewFolder).lexically_normal().string());
  const auto sameFolder = [&](const std::string &entry) {
    const fs::path folder(rtl::Trim(entry));
    if (!moved || folder.empty() || !folder.is_relative())
      return rtl::Trim(entry);
    return (fs::path(FProjectFolder) / folder).lexically_normal().string();
  };
  std::string entries;
  std::istringstream stream(folders);
  for (std::string entry; std::getline(stream, entry, ';');)
    entries += (entries.empty() ? "" : ";") + sameFolder(entry);
  return entries;
}

void TProjectSaveAs::KeepRecordFolders(const std::string &recordFile) const {
  database::TStorageRecord record("", FNewBaseName, nullptr, "utf-8", true, database::smReadWrite);
  foundation::TBRMemoryStream *stream = nullptr;
  if (!record.LoadFromFile(recordFile, false) || !(stream = record.Data(database::sdConfig)) || stream->Size() == 0)
    return;
  foundation::TXMLIniFile config("", "brn:config", true);
  stream->SetPosition(0);
  config.LoadFromStream(*stream);
  bool changed = false;
  for (const char *option : {"Search", "QKLRoot"}) {
    if (!config.ValueExists("Directories", option))
      continue;
    const std::string value = config.ReadString("Directories", option, "");
    const std::string kept = SameFolders(value);
    if (kept != value) {
      config.WriteString("Directories", option, kept);
      changed = true;
    }
  }
  if (!changed)
    return;
  stream->Clear();
  config.SaveToStream(*stream);
  record.SaveToFile(recordFile, false);
}

void TProjectSaveAs::CopyFolderProjectFile() {
  std::string text, section, value;
  for (const std::string &line : TextLines(rtl::ReadFileBytes(FProjectFile))) {
    std::string written = line;
    if (!IsSectionLine(line, section) && rtl::SameText(section, "Options")) {
      if (OptionLine(line, "Search", value))
        written = "Search=" + SameFolders(value);
      else if (OptionLine(line, "QKLRoot", value))
        written = "QKLRoot=" + SameFolders(value);
    }
    text += written + "\n";
  }
  std::error_code error;
  fs::create_directories(FNewFolder, error);
  if (!rtl::WriteFileBytes(fs::absolute(FNewFileName).string(), text))
    throw EProjectSaveAs(msg::CannotCopy + FProjectFile);
}

void TProjectSaveAs::SaveFolderProject(const std::vector<TSaveAsItem> &items, TProjectConverter *converter) {
  // Every unit's new file and text is made before anything is written: a
  // unit that cannot be printed keeps its language and code.
  struct TTarget {
    fs::path File;
    std::string Text;
  };
  std::vector<TTarget> targets;
  std::error_code error;
  for (const TSaveAsItem &item : items) {
    const fs::path source(item.FileName);
    const bool program = rtl::SameText(item.Name, FOldBaseName);
    TTarget target{fs::path(FNewFolder) / ((program ? FNewBaseName : item.Name) + source.extension().string()),
                   item.ServerCode};
    // The project's own source is its program: it stays as it is.
    if (converter && !program && item.Language != FTargetLanguage) {
      std::string text;
      if (converter->PrintUnit(item.Name, true, FTargetLanguage, text) && !text.empty()) {
        target.File = fs::path(FNewFolder) / (item.Name + SourceExtension(FTargetLanguage));
        target.Text = std::move(text);
      } else {
        FNotConverted.push_back(item.Name);
      }
    }
    // A unit file already in the new folder, in whichever dialect, is
    // someone's: it is neither replaced nor joined by a second one.
    for (const char *extension : {".pas", ".pp", ".lpr", ".dpr", ".bas", ".cs", ".java"}) {
      fs::path existing = target.File;
      existing.replace_extension(extension);
      for (const auto &entry : fs::directory_iterator(FNewFolder, error))
        if (rtl::SameText(entry.path().filename().string(), existing.filename().string()))
          throw EProjectSaveAs(rtl::StringReplace(msg::FileAlreadyExists, "%s", entry.path().string(), 0));
    }
    targets.push_back(std::move(target));
  }
  CopyProjectFiles(false);
  CopyFolderProjectFile();
  for (const TTarget &target : targets)
    if (!rtl::WriteFileBytes(target.File.string(), target.Text))
      throw EProjectSaveAs(msg::CannotCopy + target.File.string());
  // The other files beside the project are kept, those named after it
  // renamed; the build's own products (program, library, catalog) are made
  // again by the new project's build.
  const std::string stem = fs::path(FProjectFile).stem().string();
  for (const auto &entry : fs::directory_iterator(FProjectFolder, error)) {
    const fs::path &path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file(error) || LanguageOfSource(path) >= 0 || path == fs::path(FProjectFile) ||
        rtl::SameText(name, stem) || rtl::SameText(name, "lib" + stem + ".so") ||
        rtl::SameText(name, stem + ".Bvr"))
      continue;
    std::string targetName = name;
    if (rtl::SameText(BaseName(name), FOldBaseName))
      targetName = FNewBaseName + name.substr(FOldBaseName.size());
    const fs::path target = fs::path(FNewFolder) / targetName;
    if (!fs::exists(target, error) && !fs::copy_file(path, target, error))
      throw EProjectSaveAs(msg::CannotCopy + path.string());
  }
}

void TProjectSaveAs::SaveDatabaseProject(bool sameFile, bool sameLanguage, TProjectConverter *converter) {
  // The one-file store is the open project's: its records are read through
  // the project's own connection.
  TBRProject *project = OpenProjectOfFile();
  if (!project || !project->Store())
    throw EProjectSaveAs(msg::CannotCopy + FProjectFile);
  // Compiled before anything is copied or changed: the converter binds the
  // open project's items from its store.
  if (!sameLanguage && (!converter || !converter->Compile({})))
    throw EProjectSaveAs(msg::ConversionFailed);
  if (sameFile) {
    ConvertOpenProjectItems(*project, *converter);
    return;
  }
  // The copy is a folder store: its project file and source folder are new,
  // never someone's existing ones.
  std::error_code error;
  const fs::path sourceFolder = fs::path(FNewFolder) / ("_" + FNewBaseName + " Source");
  if (fs::exists(FNewFileName, error))
    throw EProjectSaveAs(rtl::StringReplace(msg::FileAlreadyExists, "%s", FNewFileName, 0));
  if (fs::exists(sourceFolder, error))
    throw EProjectSaveAs(msg::DirectoryHead + sourceFolder.string() + msg::DirectoryExistsTail);
  fs::create_directories(FNewFolder, error);
  try {
    ProjectManager()->ConvertToMultiFileProject(fs::absolute(FNewFileName).string());
  } catch (const std::exception &) {
    throw EProjectSaveAs(msg::CannotCopy + FProjectFile);
  }
  if (!fs::is_directory(sourceFolder, error))
    throw EProjectSaveAs(msg::CannotCopy + FProjectFile);
  CopyProjectFiles(false);
  if (sameLanguage)
    return;
  for (const TSaveAsItem &item : ReadItems(sourceFolder.string()))
    ConvertItem(item, *converter);
}

TBRProject *TProjectSaveAs::OpenProjectOfFile() const {
  TProjectManager *manager = ProjectManager();
  TBRProject *project = manager ? manager->Project : nullptr;
  if (!project || !rtl::SameText(fs::absolute(project->FileName).lexically_normal().string(),
                                 fs::absolute(FProjectFile).lexically_normal().string()))
    return nullptr;
  return project;
}

void TProjectSaveAs::ConvertOpenProjectItems(TBRProject &project, TProjectConverter &converter) {
  // Through the items' own records, so that every reader of the open
  // project sees the converted code; the project's record first.
  std::vector<TBRProjectItem *> items{&project};
  TBRItemIterator iterator(&project, ksWithSource);
  for (TBRProjectItem *item = iterator.First(); item; item = iterator.Next())
    // Loose files and the items of installed packages are not the project's.
    if (!item->IsLooseFile() && item->PackageID.empty())
      items.push_back(item);
  for (TBRProjectItem *item : items) {
    const std::string name = item == &project ? project.GetName() : item->GetName();
    if (!item->Data->CheckOut(true, true)) {
      FNotConverted.push_back(name);
      continue;
    }
    bool converted = false;
    const size_t named = FNotConverted.size();
    try {
      converted = ConvertRecord(*item->Data->CheckedOut(), name, item == &project, converter);
      item->Data->CheckIn(!converted);
    } catch (const std::exception &) {
      // The item keeps what it had; the others are still converted.
      if (item->Data->IsCheckedOut())
        item->Data->CheckIn(true);
      if (FNotConverted.size() == named)
        FNotConverted.push_back(name);
      converted = false;
    }
    // An open editor shows the converted code, or it would save the old
    // code back under the new language.
    if (converted && item->Editor)
      for (const char *frameName : {"Code", "BrowserCode"})
        if (TItemEditorFrame *frame = item->Editor->FindFrame(frameName))
          frame->LoadFromRecord();
  }
}

void TProjectSaveAs::Execute(TProjectConverter *converter) {
  std::error_code error;
  const bool sameFile = rtl::SameText(fs::absolute(FProjectFile).lexically_normal().string(),
                                      fs::absolute(FNewFileName).lexically_normal().string());
  // A one-file project saved under another name becomes a folder store,
  // whose project file has the folder store's extension.
  if (!sameFile && TProjectManager::IsSingleFileProject(FProjectFile) &&
      TProjectManager::IsSingleFileProject(FNewFileName)) {
    FNewFileName = fs::path(FNewFileName).replace_extension(TProjectManager::ProjectFileExtension(false)).string();
  }
  const bool sameLanguage = FProjectLanguage == FTargetLanguage;
  if (!sameLanguage && FTargetLanguage == 0)
    throw EProjectSaveAs(msg::NoConversionToPascal);
  if (sameFile && sameLanguage)
    return;
  // A one-file project keeps its items in its database, not in files.
  if (TProjectManager::IsSingleFileProject(FProjectFile)) {
    SaveDatabaseProject(sameFile, sameLanguage, converter);
    return;
  }
  // A project without a folder store has its units beside its file.
  if (!fs::is_directory(fs::path(FProjectFolder) / ("_" + FOldBaseName + " Source"), error)) {
    const std::vector<TSaveAsItem> units = ReadFolderItems();
    if (!sameLanguage && (!converter || !converter->Compile(units)))
      throw EProjectSaveAs(msg::ConversionFailed);
    SaveFolderProject(units, sameLanguage ? nullptr : converter);
    return;
  }
  // The open project converted in place: through its items, which its
  // editors and the compiler read.
  if (sameFile && !sameLanguage) {
    if (TBRProject *project = OpenProjectOfFile()) {
      if (!converter || !converter->Compile(ReadItems(
                            (fs::path(FProjectFolder) / ("_" + FOldBaseName + " Source")).string())))
        throw EProjectSaveAs(msg::ConversionFailed);
      ConvertOpenProjectItems(*project, *converter);
      return;
    }
  }
  std::vector<TSaveAsItem> items;
  if (!sameLanguage) {
    if (!converter)
      throw EProjectSaveAs(msg::ConversionFailed);
    items = ReadItems((fs::path(FProjectFolder) / ("_" + FOldBaseName + " Source")).string());
    if (!converter->Compile(items))
      throw EProjectSaveAs(msg::ConversionFailed);
  }
  const std::string newSource = (fs::path(FNewFolder) / ("_" + FNewBaseName + " Source")).string();
  if (!sameFile) {
    // The copy's source folder is new, never someone's: refused before
    // anything is copied.
    if (fs::exists(newSource, error))
      throw EProjectSaveAs(msg::DirectoryHead + newSource + msg::DirectoryExistsTail);
    CopyProjectFiles(true);
    // The project's own record is named after the project, and names the
    // folders it names relative to the project from the new place.
    const fs::path oldRecord = fs::path(newSource) / (FOldBaseName + ".bvs");
    const fs::path newRecord = fs::path(newSource) / (FNewBaseName + ".bvs");
    if (fs::is_regular_file(oldRecord, error) && !fs::exists(newRecord, error))
      rtl::RenameFile(oldRecord.string(), newRecord.string(), error);
    KeepRecordFolders(newRecord.string());
  }
  if (sameLanguage)
    return;
  for (TSaveAsItem item : ReadItems(newSource))
    ConvertItem(item, *converter);
}

} // namespace bravel::project
