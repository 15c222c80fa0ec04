// Project templates: the template list, copying a template's project under a
// new name, and the checks of a new project's file name.
#include "project/Templates.h"

#include "project/Messages.h"
#include "project/PageStates.h"
#include "project/ProjectServices.h"

#include "database/StorageRecord.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"

#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <filesystem>

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

// Keeps a list of project templates and builds new projects from them. The manager reads the
// settings file of each template once, when it is made; creating a project finds a template by
// name and kind, resolves the dialect's project file and copies the folder around it. The
// recursive copy gathers in one shared TCopyResult what it wrote and which samples it left out.
// Links are cleared only after the whole copy, because a sample may lie in a folder visited later
// than the design that links to it. The file name check stands apart: creating a project does not
// run it.
constexpr char General[] = "General";
constexpr char PageImagesFolder[] = "TemplatePageImages";
// Indexed by the dialect number, so the order matters: 0 reads "Pascal", 3 reads "Java". The range
// check in GetLanguageFile goes with the length of this table.
constexpr const char *DialectKeys[] = {"Pascal", "Basic", "CSharp", "Java"};

std::string Upper(std::string text) {
  // Only a to z change. Other bytes stay, so the length is kept and the result does not depend on
  // the locale.
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return text;
}

bool SameName(const std::string &a, const std::string &b) { return Upper(a) == Upper(b); }

// The file name without folder and without everything from its first dot.
std::string BaseNameOf(const std::string &fileName) {
  // "Shop.v2.bvp" gives "Shop"; a name without a dot is kept whole, since substr takes npos as "to
  // the end".
  const std::string name = fs::path(fileName).filename().string();
  return name.substr(0, name.find('.'));
}

bool EndsWithNoCase(const std::string &text, const std::string &tail) {
  // The size test comes first, as the subtraction would wrap round for a text shorter than the
  // tail.
  return text.size() >= tail.size() && SameName(text.substr(text.size() - tail.size()), tail);
}

bool IsSampleFile(const fs::path &file) {
  const std::string extension = file.extension().string();
  return (SameName(extension, ".bpg") || SameName(extension, ".bfr")) &&
         EndsWithNoCase(file.stem().string(), "_Sample");
}

// What a copy did: the files written and the sample pages and forms left out
// (by name without extension).
struct TCopyResult {
  std::vector<fs::path> Copied;
  std::vector<std::string> Dropped;
};

// rel is the path below the template's folder: empty at the top, else ending in "/".
void CopyFolder(const fs::path &folder, const std::string &rel, const std::string &sourceName,
                const std::string &destDir, const std::string &destName, bool keepSamples, TCopyResult &result) {
  std::error_code error;
  std::vector<fs::path> files, folders;
  // With the error code, a folder that cannot be opened yields an empty listing instead of an
  // exception.
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    // Tested first because the two tests below follow links; a link to a parent folder would
    // otherwise recurse without end.
    if (entry.is_symlink())
      continue;
    if (entry.is_directory())
      folders.push_back(entry.path());
    else if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the order of the copies and of the results
  // repeatable.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // Matches the picture folder at the top of the tree only, and with exact case.
  if (rel != std::string(PageImagesFolder) + "/") {
    std::string targetRel = rel;
    // With "Default" copied as "Shop", "_DefaultBuild/Obj/" starts with the 8 characters
    // "_DEFAULT" once in upper case and becomes "_ShopBuild/Obj/".
    const std::string prefix = "_" + Upper(sourceName);
    if (Upper(targetRel).rfind(prefix, 0) == 0)
      targetRel = "_" + destName + targetRel.substr(prefix.size());
    const fs::path target = fs::path(destDir) / targetRel;
    for (const fs::path &file : files) {
      if (!keepSamples && IsSampleFile(file)) {
        result.Dropped.push_back(file.stem().string());
        continue;
      }
      std::string name = file.filename().string();
      // The whole stem must match: "Default.bvp" becomes "Shop.bvp", but "Default2.bvp" keeps its
      // name.
      if (SameName(file.stem().string(), sourceName))
        name = destName + file.extension().string();
      // Made only when a file is about to go in, so a folder without files to copy is not created
      // for itself. A file that fails to copy is not listed in Copied, and the copy goes on.
      fs::create_directories(target, error);
      if (fs::copy_file(file, target / name, fs::copy_options::overwrite_existing, error))
        result.Copied.push_back(target / name);
    }
  }
  for (const fs::path &sub : folders) {
    const std::string name = sub.filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    // Passes the unchanged rel, not targetRel: with "Default2" as the new name, a renamed path
    // would match the prefix again one level down and be renamed twice.
    CopyFolder(sub, rel + name + "/", sourceName, destDir, destName, keepSamples, result);
  }
}

// The item kinds whose record holds a design with controls.
bool IsDesignFile(const fs::path &file) {
  const std::string extension = file.extension().string();
  for (const char *known : {".bfr", ".bpg", ".brp", ".bws", ".bwg"})
    if (SameName(extension, known))
      return true;
  return false;
}

// Clears, in the element and every element below it, each "HyperLink" that
// leads to one of the pages; answers whether any was cleared. A control
// without the property reads it as empty.
bool ClearLinks(foundation::TXMLElement &element, const std::vector<std::string> &pages) {
  bool changed = false;
  if (foundation::TXMLAttribute *link = element.FindAttribute("HyperLink")) {
    std::string url;
    foundation::AttributeValueKind(*link, url);
    for (const std::string &page : pages)
      if (IsSamePageURL(page, url)) {
        // One matching page is enough, and the break keeps link from being used after its removal.
        element.RemoveAttribute(link);
        changed = true;
        break;
      }
  }
  // The recursive call stands left of the ||, so it runs even when changed is already true; the
  // other way round, the remaining children would be skipped.
  for (int i = 0; i < element.ChildCount(); ++i)
    if (element.GetChild(i)->Kind() == foundation::TXMLNodeKind::nkElement)
      changed = ClearLinks(*element.GetChild(i), pages) || changed;
  return changed;
}

// The copied designs lose their links to the pages left out. A file that is
// no item record, or whose design cannot be read, stays as it was copied.
void RemoveLinksToPages(const std::vector<fs::path> &files, const std::vector<std::string> &pages) {
  // Without dropped samples, as with keepSamples, no copied file is opened again.
  if (pages.empty())
    return;
  for (const fs::path &file : files) {
    if (!IsDesignFile(file))
      continue;
    try {
      database::TStorageRecord record("", file.stem().string(), nullptr, "utf-8", true, database::smReadWrite);
      if (!record.LoadFromFile(file.string(), false))
        continue;
      foundation::TBRMemoryStream *design = record.Data(database::sdProperties);
      if (!design || design->Size() == 0)
        continue;
      foundation::TXMLDocument document("brn:object");
      document.LoadFromXML(std::string(design->Bytes()));
      // A design without such links is not written back, so its file stays an exact copy.
      if (!ClearLinks(document, pages))
        continue;
      // Emptied first so that nothing of the longer old text remains behind the new one, then
      // rewound before the record is saved.
      design->Clear();
      foundation::WriteXMLDocument(*design, document);
      design->SetPosition(0);
      record.SaveToFile(file.string(), false);
    } catch (const std::exception &) {
      continue;
    }
  }
}

} // namespace

TTemplate::TTemplate(std::string folder, std::string fileName)
    : FileName(std::move(fileName)), FFolder(std::move(folder)),
      FIniFile(std::make_unique<foundation::TBRMemIniStream>()) {
  // Reads through the member FileName, since the parameter fileName has been moved from by now.
  FIniFile->SetText(rtl::ReadFileBytes(FileName));
}

// Defined here because the header only declares TBRMemIniStream, and unique_ptr needs the full
// type to delete it.
TTemplate::~TTemplate() = default;

std::string TTemplate::GetName() const { return FIniFile->ReadString(General, "Name", fs::path(FileName).stem().string()); }

std::string TTemplate::GetFolderName() const { return fs::path(FileName).stem().string() + "/"; }

std::string TTemplate::GetLanguageFile(int language) const {
  if (language < 0 || language > 3)
    return {};
  std::string value = FIniFile->ReadString(General, DialectKeys[language], "");
  if (value.empty())
    return {};
  // With the folder "T/", the template "Blog" and the value "Pas\Default.bvp" the result is
  // "T/Blog/Pas/Default.bvp". Plain slashes let the path functions split it on every platform.
  std::replace(value.begin(), value.end(), '\\', '/');
  return FFolder + GetFolderName() + value;
}

std::string TTemplate::GetLanguageDir(int language) const {
  const std::string file = GetLanguageFile(language);
  // Empty stays empty; with the slash added it would name the root folder.
  return file.empty() ? file : fs::path(file).parent_path().string() + "/";
}

int TTemplate::GetProjectKind() const { return SameName(FIniFile->ReadString(General, "ProjectKind", ""), "Package") ? 2 : 1; }

int TTemplate::GetPlatformCount() const {
  int count = 0;
  // Counts up to the first gap: with Platform0, Platform1 and Platform3 the answer is 2.
  while (FIniFile->ValueExists(General, "Platform" + std::to_string(count)))
    ++count;
  return count;
}

void TTemplate::GetPlatform(int index, std::string &name, std::string &pageImage) const {
  name = FIniFile->ReadString(General, "Platform" + std::to_string(index), "");
  pageImage = FIniFile->ReadString(General, "PageImage" + std::to_string(index), "");
  // The picture is looked for below the Pascal project's folder, whichever dialect is chosen
  // later.
  if (!pageImage.empty())
    pageImage = GetLanguageDir(0) + PageImagesFolder + "/" + pageImage;
}

TTemplateManager::TTemplateManager(std::string folder) : FFolder(std::move(folder)) {
  // File names are appended directly to FFolder, here and in TTemplate, so it has to end in a
  // slash.
  if (!FFolder.empty() && FFolder.back() != '/')
    FFolder += '/';
  std::error_code error;
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(FFolder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".BRTemplate")
      names.push_back(entry.path().filename().string());
  // FindTemplate returns the first match, so this order decides between templates of the same name
  // and kind.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names)
    FTemplates.push_back(std::make_unique<TTemplate>(FFolder, FFolder + name));
}

// The result belongs to the manager and lives as long as it does.
TTemplate *TTemplateManager::FindTemplate(const std::string &name, int projectKind) const {
  for (const auto &t : FTemplates)
    if (SameName(t->GetName(), name) && t->GetProjectKind() == projectKind)
      return t.get();
  return nullptr;
}

void TTemplateManager::CreateProjectFromTemplate(const std::string &fileName, const std::string &templateName,
                                                 int projectKind, int language, bool keepSamples) {
  TTemplate *found = FindTemplate(templateName, projectKind);
  if (!found)
    throw ETemplateError(FormatMessage(msg::TemplateMissing, {templateName}));
  const std::string source = found->GetLanguageFile(language);
  std::error_code error;
  if (source.empty() || !fs::is_regular_file(source, error))
    throw ETemplateError(FormatMessage(msg::TemplateNoDialect, {templateName}));
  const std::string destDir = fs::path(fileName).parent_path().string() + "/";
  // This overload throws, so a target folder that cannot be made stops the work before the first
  // file is copied.
  fs::create_directories(destDir);
  BuildFromTemplate(found->GetLanguageDir(language), BaseNameOf(source), destDir, BaseNameOf(fileName), keepSamples);
}

TTemplateManager &TemplateManager() {
  // Made on the first call, which is also when the folder is read; templates added later are not
  // seen until the program starts again.
  static TTemplateManager manager(foundation::SystemFolder() + "/Templates/");
  return manager;
}

void BuildFromTemplate(const std::string &sourceDir, const std::string &sourceName, const std::string &destDir,
                       const std::string &destName, bool keepSamples) {
  TCopyResult result;
  CopyFolder(sourceDir, "", sourceName, destDir, destName, keepSamples, result);
  RemoveLinksToPages(result.Copied, result.Dropped);
}

bool CheckNewProjectFileName(const std::string &fileName, std::string &message) {
  message.clear();
  if (fileName.empty()) {
    message = msg::SpecifyFileName;
    return false;
  }
  std::error_code error;
  if (fs::exists(fileName, error)) {
    message = FormatMessage(msg::FileAlreadyExists, {fileName});
    return false;
  }
  // Only the part before the first dot is judged, the same part that later becomes the project's
  // name in the copy.
  const std::string name = BaseNameOf(fileName);
  std::string reason;
  if (SameName(name, "system") || ProjectServices().IsReservedWord(name, 0, reason)) {
    message = FormatMessage(msg::NameReserved, {name});
    return false;
  }
  return foundation::ValidateIdentifier(name, message, false);
}

} // namespace bravel::project
