#include "project/ProjectSaveAs.h"

#include "project/ProjectOptions.h"

#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "project/Messages.h"
#include "project/ProjectItemData.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>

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
                                           ".bkd", ".bwm", ".bpg", ".bwg", ".bvs"};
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
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<TSaveAsItem> TProjectSaveAs::ReadItems(const std::string &sourceFolder) const {
  return ReadStoredItems(sourceFolder, FProjectLanguage);
}

void TProjectSaveAs::ConvertItem(const TSaveAsItem &item, TProjectConverter &converter) {
  database::TStorageRecord record("", item.Name, nullptr, "utf-8", true, database::smReadWrite);
  if (!record.LoadFromFile(item.FileName, false))
    return;
  // Both sides are printed first: an item whose code cannot be printed
  // keeps its language and its code, never half of it or an empty text.
  std::string texts[2];
  const int indexes[2] = {ServerStream, BrowserStream};
  // The project's own record keeps its program: a project's program is
  // always read as Pascal. The record takes the project's new language.
  const bool projectRecord = rtl::SameText(item.Name, FOldBaseName) &&
                             rtl::SameText(fs::path(item.FileName).extension().string(), ".bvs");
  for (int side = 0; side < 2 && !projectRecord; ++side) {
    // An empty stream stays empty: the item has no code of that side.
    if (StreamText(record.Data(indexes[side])).empty())
      continue;
    if (!converter.PrintUnit(item.Name, side == 0, FTargetLanguage, texts[side]) || texts[side].empty()) {
      FNotConverted.push_back(item.Name);
      return;
    }
  }
  for (int side = 0; side < 2; ++side)
    if (!texts[side].empty())
      SetStreamText(record.Data(indexes[side]), texts[side]);
  record.SetField(ifLanguage, rtl::IntToStr(FTargetLanguage));
  record.SaveToFile(item.FileName, false);
}

void TProjectSaveAs::Execute(TProjectConverter *converter) {
  std::error_code error;
  const bool sameFile =
      rtl::SameText(fs::absolute(FProjectFile).lexically_normal().string(),
                    fs::absolute(FNewFileName).lexically_normal().string());
  const bool sameLanguage = FProjectLanguage == FTargetLanguage;
  if (!sameLanguage && FTargetLanguage == 0)
    throw EProjectSaveAs(msg::NoConversionToPascal);
  if (sameFile && sameLanguage)
    return;
  std::vector<TSaveAsItem> items;
  if (!sameLanguage) {
    if (!converter)
      throw EProjectSaveAs(msg::ConversionFailed);
    items = ReadItems((fs::path(FProjectFolder) / ("_" + FOldBaseName + " Source")).string());
    if (!converter->Compile(items))
      throw EProjectSaveAs(msg::ConversionFailed);
  }
  if (!sameFile)
    CopyProjectFiles(true);
  if (sameLanguage)
    return;
  const std::string newSource = (fs::path(FNewFolder) / ("_" + FNewBaseName + " Source")).string();
  for (TSaveAsItem item : ReadItems(newSource))
    ConvertItem(item, *converter);
  // The project's own record is named after the project.
  const fs::path oldRecord = fs::path(newSource) / (FOldBaseName + ".bvs");
  const fs::path newRecord = fs::path(newSource) / (FNewBaseName + ".bvs");
  if (!sameFile && fs::is_regular_file(oldRecord, error) && !fs::exists(newRecord, error))
    rtl::RenameFile(oldRecord.string(), newRecord.string(), error);
}

} // namespace bravel::project
