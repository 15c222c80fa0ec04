// The entity dump, the diagnostic lines and the folder project.
#include "compiler/loaders/LoaderDump.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/SemanticMapContext.h"
#include "compiler/model/StatementEntities.h"
#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// Writes parsed units and diagnostics as plain text, and serves source files from folders on disk.
// The dump walks the entity tree from a unit, one indented line per entity, and uses a set of
// indexes so that an entity reached twice is expanded only once. The folder project answers its
// unit queries through FileOf, which looks in the project folder first and then in the side
// folders for server or browser. Those side folders have to be set before such lookups can find
// anything outside the project folder.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string Place(const TCodeEntity *entity) {
  return std::to_string(entity->GetStartLine() + 1) + ":" + std::to_string(entity->GetStartColumn() + 1) + "-" +
         std::to_string(entity->GetEndLine() + 1) + ":" + std::to_string(entity->GetEndColumn() + 1);
}

// A null list gives an empty text. The "|" goes before each line but the first, so two lines "a"
// and "b" give "a|b".
std::string Lines(const TCodeEntityStrings *strings) {
  std::string text;
  for (int32_t i = 0; strings && i < strings->GetCount(); ++i)
    text += (i ? "|" : "") + strings->GetLine(i);
  return text;
}

// The tests are separate and not an else chain, since one entity can match several of them, as a
// header may also be a declaration. Their order fixes the order of the printed text.
std::string Extras(const TAbstractCodeEntity *entity) {
  std::string text;
  if (auto *declaration = EntityAs<TDeclaration>(entity))
    if (TCodeEntityStrings *attributes = declaration->GetAttributes(); attributes && attributes->GetCount() > 0)
      text += " attributes=[" + Lines(attributes) + "]";
  if (auto *header = EntityAs<TFunctionHeader>(entity)) {
    if (header->GetDirectivesField())
      text += " directives=" + Hex(uint32_t(header->GetDirectivesField()));
    if (header->IsClassMethod())
      text += " class";
    // Shown only when the declaring header is a different entity, so a header that declares itself
    // prints nothing here.
    if (TFunctionHeader *declaring = header->GetDeclaringHeader(); declaring && declaring != header)
      text += " declared-at=" + std::to_string(declaring->GetStartLine() + 1);
    if (header->GetOverloadedHeaderFieldIndex() != 0)
      text += " overload-of-first";
    if (TCodeEntityStrings *code = header->GetJavaScriptCodeField(); code && code->GetCount() > 0)
      text += " script=[" + Lines(code) + "]";
  }
  if (auto *unit = EntityAs<TUnit>(entity))
    text += " state=" + std::to_string(unit->GetLoadState()) + " mode=" + std::to_string(unit->GetModuleMode()) +
            (unit->IsInterfaceUnit() ? " interface-unit=" + unit->GetInterfaceName() : "");
  if (auto *alias = EntityAs<TTypeAssignmentDeclaration>(entity); alias && alias->IsDistinctType())
    text += " distinct";
  if (auto *variable = EntityAs<TVariable>(entity); variable && variable->IsThreadVar())
    text += " threadvar";
  if (auto *container = EntityAs<TContainerDeclaration>(entity); container && container->SharesTypeReference() &&
                                                                 container->GetTypeReferenceIndex() != 0)
    text += " shared-type";
  if (auto *op = EntityAs<TOperator>(entity))
    text += " op=" + std::to_string(op->GetOperatorKind());
  if (auto *expression = EntityAs<TExpression>(entity); expression && expression->GetUnaryOperator() != 1)
    text += " unary=" + std::to_string(expression->GetUnaryOperator());
  if (auto *reference = EntityAs<TReference>(entity)) {
    text += " token=" + std::to_string(reference->GetTokenKind());
    // A reference to a declaration it does not own prints only the kind of its target.
    if (reference->IsResolved() && !reference->OwnsDeclaration())
      if (auto *declaration = reference->GetDeclaration())
        text += " -> " + declaration->GetKindName();
  }
  if (auto *used = EntityAs<TUsedUnitReference>(entity)) {
    text += " name=" + used->GetUnitName();
    if (TUnit *unit = used->GetUnit())
      text += " -> " + unit->GetName();
  }
  if (auto *entry = EntityAs<TExportsClauseEntry>(entity); entry && !entry->GetExportName().empty())
    text += " export-name=" + entry->GetExportName();
  if (auto *forward = EntityAs<TForwardClassDeclaration>(entity); forward && forward->GetClassDeclaration())
    text += " -> declared";
  return text;
}

// Writes the entity's own line and then its children, two spaces deeper per level. A null entity
// writes nothing.
void DumpEntity(const TAbstractCodeEntity *entity, int depth, std::set<int32_t> &seen, std::string &out) {
  if (!entity)
    return;
  const std::string indent(size_t(depth) * 2, ' ');
  // The index is recorded before the children are visited, so a cycle ends in an "(again)" line
  // and not in endless recursion.
  if (!seen.insert(entity->GetIndex()).second) {
    out += indent + "(again) " + entity->GetKindName() + "\n";
    return;
  }
  std::vector<int32_t> children;
  entity->ChildIndexes(children);
  if (auto *list = EntityAs<TAbstractCodeEntityList>(entity)) {
    // An empty list leaves no line at all, which keeps the dump short.
    if (list->GetCount() == 0)
      return;
    out += indent + entity->GetClassName() + " (" + std::to_string(list->GetCount()) + ")\n";
  } else if (auto *code = EntityAs<TCodeEntity>(entity)) {
    out += indent + code->GetKindName() + " @" + Place(code) + " flags=" + Hex(code->GetFlags()) + Extras(code) + "\n";
  } else {
    out += indent + entity->GetKindName() + "\n";
  }
  // Limits the recursion on very deep trees. The entity's own line is already written; only what
  // lies below it is left out.
  if (depth > 400)
    return;
  // Children are held as indexes, which mean something only in the map they came from. The unit's
  // own context must be the current one during a dump. Index 0 stands for no child.
  TSemanticMapContext *context = CurrentSemanticMapContext();
  for (int32_t index : children)
    if (index != 0)
      DumpEntity(context->Object(index), depth + 1, seen, out);
}

} // namespace

std::string DumpUnit(const TUnit *unit) {
  std::string out;
  std::set<int32_t> seen;
  DumpEntity(unit, 0, seen, out);
  return out;
}

std::string DiagnosticLine(const TBravelError &diagnostic) {
  const TCodeLocation &location = diagnostic.Location();
  std::string kind(DiagnosticClassName(diagnostic.GetDiagnosticKind()));
  // The leading "T" of the class name is dropped, so a kind "TError" would print as "Error".
  if (!kind.empty() && kind[0] == 'T')
    kind.erase(0, 1);
  std::string line = location.Source.Name;
  if (location.Line != 0 || location.Column != 0)
    line += "(" + std::to_string(location.Line + 1) + "," + std::to_string(location.Column + 1) + ")";
  return line + ": " + kind + ": " + diagnostic.Message();
}

// The folder project.

int LanguageOfFile(const std::string &fileName) {
  // The extension is compared in lower case, so "Unit1.PAS" counts as ".pas". The numbers returned
  // are handed on as the language by FindModuleFile, and -1 marks a file that is no source.
  const std::string extension = rtl::LowerCase(std::filesystem::path(fileName).extension().string());
  if (extension == ".pas" || extension == ".pp" || extension == ".inc" || extension == ".lpr" || extension == ".dpr")
    return 0;
  if (extension == ".bas")
    return 1;
  if (extension == ".cs")
    return 2;
  if (extension == ".java")
    return 3;
  return -1;
}

TFolderProject::TFolderProject(std::string folder, std::string name) : FFolder(std::move(folder)), FName(std::move(name)) {}

namespace {

// The source file of a unit in one folder; empty when none.
std::string FileInFolder(const std::string &folder, std::string_view name) {
  std::error_code error;
  // With the error code given, a folder that does not exist yields an empty range, so the result
  // is simply an empty name.
  for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error))
      continue;
    const std::filesystem::path &path = entry.path();
    // Include files count as Pascal in LanguageOfFile but are not units, so they are left out
    // here.
    if (LanguageOfFile(path.filename().string()) < 0 || rtl::LowerCase(path.extension().string()) == ".inc")
      continue;
    // The name without its extension is compared regardless of case, and the first match wins. The
    // directory order is not defined, so two sources with the same stem in one folder have no
    // fixed priority.
    if (rtl::SameText(path.stem().string(), name))
      return path.string();
  }
  return {};
}

} // namespace

void TFolderProject::SetSideFolders(std::vector<std::string> server, std::vector<std::string> browser) {
  FServerFolders = std::move(server);
  FBrowserFolders = std::move(browser);
}

void TFolderProject::SetFrameworkRoot(const std::string &root) {
  std::string base = root;
  // Trailing slashes are removed so that the joined paths hold single ones: "/opt/fw//" becomes
  // "/opt/fw". A root of just "/" is kept.
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  // The server side's "fpc" folder names Free Pascal's own units for sources
  // that use them by those names.
  SetSideFolders({base + "/server", base + "/server/fpc"}, {base + "/browser"});
  FSharedFolder = base + "/shared";
}

std::string TFolderProject::FileOf(std::string_view name, bool serverSide) const {
  // A unit name never holds a folder: names from source text stay in the
  // folders searched.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos)
    return {};
  // The project folder comes first, so a unit there takes precedence over one of the same name in
  // the side folders. Those are tried in list order until one has the file.
  std::string file = FileInFolder(FFolder, name);
  for (const std::string &folder : serverSide ? FServerFolders : FBrowserFolders) {
    if (!file.empty())
      break;
    file = FileInFolder(folder, name);
  }
  return file;
}

bool TFolderProject::FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const {
  const std::string file = FileOf(name, serverSide);
  if (file.empty())
    return false;
  kind = uint8_t(TUnitItemKind::Module);
  // The narrowing is sound because FileInFolder returns only files whose language is 0 or higher.
  // Both output values are left untouched when the unit is not found.
  language = uint8_t(LanguageOfFile(file));
  return true;
}

bool TFolderProject::SourceExists(std::string_view name, bool serverSide) const {
  return !FileOf(name, serverSide).empty();
}

bool TFolderProject::GetSourceCode(std::string_view name, bool serverSide, std::string &text) const {
  const std::string file = FileOf(name, serverSide);
  if (file.empty())
    return false;
  // Binary mode hands over the bytes as stored, with no change to line endings.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  // Reads are counted per lower-case name, so "SysUtils" and "sysutils" share a count. The side is
  // not part of the key, so server and browser reads add up.
  const std::string key = rtl::LowerCase(std::string(name));
  auto read = std::find_if(FReads.begin(), FReads.end(), [&](const auto &entry) { return entry.first == key; });
  if (read == FReads.end())
    FReads.emplace_back(key, 1);
  else
    ++read->second;
  return true;
}

namespace {

// An empty folder or a failed conversion gives an empty text. The path is tidied by its text
// alone, so "a/../b" ends in "b" without a look at the disk.
std::string AbsoluteFolder(const std::string &folder) {
  if (folder.empty())
    return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? std::string() : absolute.lexically_normal().string();
}

} // namespace

std::string TFolderProject::GetSourceFolder(std::string_view name, bool serverSide) const {
  const std::string file = FileOf(name, serverSide);
  // A unit that is not found is given the project folder.
  return AbsoluteFolder(file.empty() ? FFolder : std::filesystem::path(file).parent_path().string());
}

std::vector<std::string> TFolderProject::GetIncludeFolders(bool serverSide) const {
  // The order is that of FileOf, the project folder first, so includes and units are searched
  // alike.
  std::vector<std::string> folders{AbsoluteFolder(FFolder)};
  for (const std::string &folder : serverSide ? FServerFolders : FBrowserFolders)
    folders.push_back(AbsoluteFolder(folder));
  return folders;
}

std::string TFolderProject::GetFrameworkSharedFolder() const { return AbsoluteFolder(FSharedFolder); }

int TFolderProject::ReadCount(std::string_view name) const {
  // Must build the key as GetSourceCode does, or the lookup would miss. A name that was never read
  // gives 0.
  const std::string key = rtl::LowerCase(std::string(name));
  auto read = std::find_if(FReads.begin(), FReads.end(), [&](const auto &entry) { return entry.first == key; });
  return read == FReads.end() ? 0 : read->second;
}

void UseToolReservedWords(const std::string &sourceFolder) {
  // The installed word list is preferred. The one in the source tree is the fallback and its path
  // is passed on without a check that it exists.
  const std::string installed = foundation::SystemFolder() + "/ReservedWords.txt";
  std::error_code error;
  frontend::SetReservedWordsFile(std::filesystem::is_regular_file(installed, error)
                                     ? installed
                                     : sourceFolder + "/compiler/frontend/System/ReservedWords.txt");
}

} // namespace bravel::compiler::loaders
