// codegen inline FOLDER --item NAME --side browser|server [--bind]: the
// inline code one item of a folder project gets while it loads, kind by
// kind; --bind also loads the units it uses and binds the programme;
// --with-server loads and binds the item's server side first (the browser
// side of a web method reads the server class's fields).
//
// The folder holds the items' sources, "project.ini" (section "Project":
// "Name", "VappType", "BrowserOnly", "Version", "TargetPlatform"; section
// "Items": name=item kind; section "ApplicationEvents": event=handler) and,
// per item, the design "NAME.dfm" (text form or designed-form XML) and
// "NAME.ini": sections "Parameters" (name=kind|data type|direction|default,
// in order), "Groups" (level=key|descending 0/1|keep-together),
// "DataFields" (name=database name) and "BoundControls" (control=data
// field); for tables and queries "Columns" (name=SQL name|source
// column|kind|flags|default, flags E expression, L lookup, K primary key,
// D has a default), "Table" ("KeepsSystemColumns"), "KeyFields" and
// "SourceTables" (name= lines). Each generated text is printed under a line "--- KIND"; the
// loader's diagnostics follow on standard error, exit code 1 when there
// are any.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "apps/bravel/DesignControls.h"
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/InlineMagic.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "controls/Startup.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;

namespace {

using TSection = std::vector<std::pair<std::string, std::string>>;
using TIniFile = std::map<std::string, TSection>;

// Gives each section as a list of pairs in file order, since parameters and columns depend on
// their order. Repeated keys are all kept, and a section header that occurs twice continues the
// same list. A file that doesn't exist gives an empty map, so callers need no check of their own.
// Nothing is trimmed: spaces around "=" become part of the key or the value.
TIniFile ReadIni(const fs::path &file) {
  TIniFile ini;
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    return ini;
  // Points at a list inside the map; std::map never moves its elements, so the pointer stays good
  // while further sections are added.
  TSection *section = nullptr;
  std::string text = rtl::ReadFileBytes(file.string());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without a line break this is one past the size of the text, which ends the
    // loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      // The header alone creates the section, so a later find() succeeds even when no entries
      // follow it.
      section = &ini[line.substr(1, line.size() - 2)];
      continue;
    }
    // The first "=" divides the line, so a value may itself hold "=": "a=b=c" gives key "a" and
    // value "b=c". Lines without "=" and lines before the first header are dropped.
    const size_t equals = line.find('=');
    if (section && equals != std::string::npos)
      section->emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return ini;
}

// The section name must match exactly, while the key is compared with SameText; the first matching
// entry wins. The fallback stands in only for an absent key: "Version=" gives an empty string, not
// the fallback.
std::string Value(const TIniFile &ini, const std::string &section, const std::string &key, std::string fallback = {}) {
  const auto found = ini.find(section);
  if (found != ini.end())
    for (const auto &[name, value] : found->second)
      if (rtl::SameText(name, key))
        return value;
  return fallback;
}

// Gives at least one part even for empty text, which is why callers may read parts[0] unchecked
// and must test the size for the others. Empty fields are kept, so "a||b" gives "a", "" and "b"
// and positions don't shift.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos)
      return parts;
    start = at + 1;
  }
}

// Answers the loader's questions about the project from the parsed project.ini. It keeps only a
// reference to the ini, which must therefore outlive the project.
class TInlineProject final : public loaders::TFolderProject {
public:
  TInlineProject(const fs::path &folder, const TIniFile &ini, bool serverSide)
      : TFolderProject(folder.string(), Value(ini, "Project", "Name", folder.filename().string())), FIni(ini),
        FServerSide(serverSide) {}
  // A server side exists unless BrowserOnly is exactly "1"; an absent key or another text counts
  // as having one.
  bool HasServerSide() const override { return Value(FIni, "Project", "BrowserOnly", "0") != "1"; }
  bravel::runtime::TVappType GetVappType() const override {
    return bravel::runtime::VappTypeOf(std::atoi(Value(FIni, "Project", "VappType", "0").c_str()));
  }
  std::string GetTargetPlatform() const override { return Value(FIni, "Project", "TargetPlatform", "Linux"); }
  std::vector<TProgrammeItem> GetItems() const override {
    std::vector<TProgrammeItem> items;
    const auto found = FIni.find("Items");
    if (found == FIni.end())
      return items;
    // Items keep the order of the ini section. The side the project was made for decides which
    // source file is looked up, and so which language the item reports.
    for (const auto &[name, kind] : found->second) {
      TProgrammeItem item;
      item.Name = name;
      item.Kind = uint8_t(std::atoi(kind.c_str()));
      const std::string file = FileOf(name, FServerSide);
      // A negative result is raised to 0 before the narrowing; cast directly, -1 would become 255.
      item.Language = uint8_t(std::max(0, loaders::LanguageOfFile(file)));
      item.LooseFile = false;
      items.push_back(item);
    }
    return items;
  }

private:
  const TIniFile &FIni;
  bool FServerSide;
};

fs::path GFolder;
// With GFolder, the state ReadItemData works from. Both must be set before a generator asks for
// item data, because the pointer is dereferenced there without a check.
const TIniFile *GProjectIni = nullptr;

// Declared ahead so that the data source below can forward to it.
bool ReadItemData(const TProgramme *, std::string_view unitName, uint8_t, codegen::TInlineItemData &data);

// The item data the tool's generators read.
struct TFolderItemData : codegen::TInlineItemDataSource {
  // The leading "::" matters: inside the struct the plain name would find this method itself and
  // recurse.
  bool ReadItemData(const TProgramme *programme, std::string_view unitName, uint8_t kind,
                    codegen::TInlineItemData &data) override {
    return ::ReadItemData(programme, unitName, kind, data);
  }
} GFolderItemData;

// The item's design and settings from the folder's files.
bool ReadItemData(const TProgramme *, std::string_view unitName, uint8_t, codegen::TInlineItemData &data) {
  const std::string name(unitName);
  std::error_code error;
  // The order is the precedence: the ".xml" file is read only when there is no ".dfm". With
  // neither, the design is left as it came in.
  for (const char *extension : {".dfm", ".xml"})
    if (fs::is_regular_file(GFolder / (name + extension), error)) {
      data.Design = rtl::ReadFileBytes((GFolder / (name + extension)).string());
      break;
    }
  const TIniFile ini = ReadIni(GFolder / (name + ".ini"));
  if (const auto found = ini.find("Parameters"); found != ini.end())
    for (const auto &[parameterName, fields] : found->second) {
      // For example "Id=0|Integer|in|5" gives name "Id", kind 0, data type "Integer", direction
      // "in" and default "5". Trailing fields may be left out; the members they would fill then
      // keep their initial values.
      const std::vector<std::string> parts = Split(fields, '|');
      codegen::TInlineParameter parameter;
      parameter.Name = parameterName;
      parameter.Kind = uint8_t(std::atoi(parts[0].c_str()));
      if (parts.size() > 1)
        parameter.DataType = parts[1];
      if (parts.size() > 2)
        parameter.InOut = parts[2];
      if (parts.size() > 3)
        parameter.DefaultValue = parts[3];
      data.Parameters.push_back(parameter);
    }
  if (const auto found = ini.find("Groups"); found != ini.end())
    for (const auto &[level, fields] : found->second) {
      const int n = std::atoi(level.c_str());
      // The level is used as an index into data.Groups, so anything outside 0 to 9 is skipped.
      // Text that isn't a number reads as 0 and lands in level 0.
      if (n < 0 || n > 9)
        continue;
      const std::vector<std::string> parts = Split(fields, '|');
      // Written in place by level, not by position in the file: levels may come in any order, and
      // a repeated level overwrites the earlier one.
      codegen::TInlineGroup &group = data.Groups[size_t(n)];
      group.GroupID = parts[0];
      group.Descending = parts.size() > 1 && parts[1] == "1";
      group.KeepTogether = parts.size() > 2 ? uint8_t(std::atoi(parts[2].c_str())) : 0;
    }
  if (const auto found = ini.find("DataFields"); found != ini.end())
    data.DataFields = found->second;
  if (const auto found = ini.find("BoundControls"); found != ini.end())
    data.BoundControls = found->second;
  // Columns: name=SQL name|source column|kind|flags|default, flags E
  // (expression), L (lookup), K (primary key), D (has a default).
  if (const auto found = ini.find("Columns"); found != ini.end()) {
    // The presence of the section decides this, even when it lists no columns.
    data.HasSQLModel = true;
    for (const auto &[columnName, fields] : found->second) {
      const std::vector<std::string> parts = Split(fields, '|');
      codegen::TInlineColumn column;
      column.Name = columnName;
      column.SQLName = parts[0];
      column.SourceColumn = parts.size() > 1 ? parts[1] : std::string();
      // A missing kind field means 1, whereas a field that is there but empty reads as 0.
      column.Kind = parts.size() > 2 ? std::atoi(parts[2].c_str()) : 1;
      const std::string flags = parts.size() > 3 ? parts[3] : std::string();
      // Flags are single capital letters in any order: "EK" marks an expression that is also a
      // primary key.
      column.Expression = flags.find('E') != std::string::npos;
      column.Lookup = flags.find('L') != std::string::npos;
      column.PrimaryKey = flags.find('K') != std::string::npos;
      column.HasDefault = flags.find('D') != std::string::npos;
      // The default is the rest of the line: it may hold "|".
      if (parts.size() > 4) {
        // Steps past four bars in the unsplit text. For "Id|Src|1|D|a|b" the position goes 3, 7,
        // 9, 11 and the default is "a|b". More than four parts means at least four bars, so find()
        // can't fail here.
        size_t at = 0;
        for (int bar = 0; bar < 4; ++bar)
          at = fields.find('|', at) + 1;
        column.Default = fields.substr(at);
      }
      data.Columns.push_back(column);
    }
  }
  data.KeepsSystemColumns = Value(ini, "Table", "KeepsSystemColumns", "0") == "1";
  // Only the names count here and in "SourceTables"; the value is ignored, but the "=" must be
  // there or ReadIni drops the line.
  if (const auto found = ini.find("KeyFields"); found != ini.end())
    for (const auto &[key, unused] : found->second)
      data.KeyFields.push_back(key);
  if (const auto found = ini.find("SourceTables"); found != ini.end())
    for (const auto &[table, unused] : found->second)
      data.SourceTables.push_back(table);
  // Version and application events come from project.ini, not the item's own file, so every item
  // of the project sees the same ones.
  data.Version = Value(*GProjectIni, "Project", "Version", "1.0.0.0");
  if (const auto found = GProjectIni->find("ApplicationEvents"); found != GProjectIni->end())
    data.ApplicationEvents = found->second;
  // True even when the item has no design and no ini; the data then holds little beyond the
  // project's settings.
  return true;
}

// The texts of the item's unit, kind by kind, as the loader asked for them.
std::string GItemName;
// Pairs of phase and text in the order they were generated; RunInline prints them once loading is
// over.
std::vector<std::pair<int, std::string>> GTexts;

// Wraps another generator, which it owns, and passes its answers through unchanged while keeping a
// copy. The loader thus sees the same code as without the recording.
class TRecordingMagic final : public loaders::TInlineCodeGenerator {
public:
  explicit TRecordingMagic(std::unique_ptr<loaders::TInlineCodeGenerator> inner) : FInner(std::move(inner)) {}
  bool HasInlineCode() override { return FInner->HasInlineCode(); }
  std::string Generate(int phase, TCodeEntity *subject) override {
    std::string text = FInner->Generate(phase, subject);
    // Empty texts aren't kept, so a kind without code gets no "---" line in the output.
    if (!text.empty())
      GTexts.emplace_back(phase, text);
    return text;
  }

private:
  std::unique_ptr<loaders::TInlineCodeGenerator> FInner;
};

// Keeps errors and warnings in one list, in order of arrival, so they print in that order. Only
// errors are counted, as they alone affect the exit code.
class TSink final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override {
    Entries.push_back(std::move(error));
    ++Errors;
  }
  void AddWarning(std::unique_ptr<TBravelError> warning) override { Entries.push_back(std::move(warning)); }
  std::vector<std::unique_ptr<TBravelError>> Entries;
  int Errors = 0;
};

// Lets the binder read the running error count of the sink it was made with. It holds a reference,
// so the sink must live longer.
class TBinderServices final : public binder::TBinderServices {
public:
  explicit TBinderServices(const TSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return FSink.Errors; }

private:
  const TSink &FSink;
};

// The projects of the folder's project.ini outlive the calls below.
std::vector<std::unique_ptr<TIniFile>> GProjectInis;

// Exit code 2 sets a wrong call apart from the 1 given for errors in the item.
int Usage() {
  std::cerr << "usage: codegen inline FOLDER --item NAME --side browser|server [--bind] [--with-server]\n";
  return 2;
}

} // namespace

// A folder project described by its project.ini, whose items get their
// inline code from the folder's files; nil when the folder has no
// project.ini.
std::unique_ptr<loaders::TFolderProject> MakeInlineProject(const std::string &folder, bool serverSide) {
  std::error_code error;
  if (!fs::is_regular_file(fs::path(folder) / "project.ini", error))
    return nullptr;
  GFolder = fs::path(folder);
  // Each ini has its own allocation, so its address stays the same when the vector grows and
  // earlier projects keep valid references.
  GProjectInis.push_back(std::make_unique<TIniFile>(ReadIni(GFolder / "project.ini")));
  // The folder and ini globals follow the latest call: item data is read for the project made
  // last.
  GProjectIni = GProjectInis.back().get();
  controls::Initialize({});
  app::DesignControlsStep().Install();
  foundation::RegisterService<codegen::TInlineItemDataSource>(&GFolderItemData);
  codegen::InstallInlineCodeGenerators();
  return std::make_unique<TInlineProject>(GFolder, *GProjectIni, serverSide);
}

// Sets up the services and the semantic map, optionally loads the server side, then loads the item
// while TRecordingMagic collects its texts. The texts are printed at the end, even when loading
// stopped with an error.
int RunInline(int argc, char **argv) {
  std::string folder, side;
  bool bind = false, withServer = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option that needs a value but stands last fails this test and reaches the check for a
    // leading "-", which gives the usage text. A second folder name ends there too.
    if (argument == "--item" && i + 1 < argc)
      GItemName = argv[++i];
    else if (argument == "--bind")
      bind = true;
    else if (argument == "--with-server")
      withServer = true;
    else if (argument == "--side" && i + 1 < argc)
      side = argv[++i];
    else if (argument.rfind("-", 0) == 0 || !folder.empty())
      return Usage();
    else
      folder = argument;
  }
  std::error_code error;
  if (folder.empty() || GItemName.empty() || (side != "browser" && side != "server") ||
      !fs::is_directory(folder, error))
    return Usage();
  const bool serverSide = side == "server";
  GFolder = fs::absolute(folder).lexically_normal();
  // A path such as "/work/demo/" has an empty file name after normalising. Its parent path is
  // "/work/demo", whose last part can then serve as the fallback project name.
  if (GFolder.filename().empty())
    GFolder = GFolder.parent_path();
  const TIniFile ini = ReadIni(GFolder / "project.ini");
  GProjectIni = &ini;
  controls::Initialize({});
  app::DesignControlsStep().Install();
  TInlineProject project(GFolder, ini, serverSide);
  project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  foundation::RegisterService<codegen::TInlineItemDataSource>(&GFolderItemData);
  // The item's generator records what it gives.
  struct TRecordingGenerators : loaders::TInlineGeneratorFactory {
    std::unique_ptr<loaders::TInlineCodeGenerator> MakeGenerator(TProgramme *programme, TUnit *unit) override {
      std::unique_ptr<codegen::TInlineCodeGenerator> generator = codegen::MakeInlineCodeGenerator(programme, unit);
      if (!generator)
        return nullptr;
      auto magic = codegen::MakeInlineMagic(std::move(generator));
      // Other units get their code without being recorded. GItemName is read at the time of the
      // call, which the server pass below relies on.
      if (!rtl::SameText(unit->GetName(), GItemName))
        return magic;
      return std::make_unique<TRecordingMagic>(std::move(magic));
    }
  } generators;
  foundation::RegisterService<loaders::TInlineGeneratorFactory>(&generators);
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks(project.GetName()), &symbols);
  // The map is a local, so the open map is reset to null before this function returns.
  SetOpenSemanticMap(&map);
  TSink sink;
  TBinderServices services(sink);
  foundation::RegisterService<compiler::binder::TBinderServices>(&services);
  int result = 0;
  // Declared out here, not in the block below, because the server programme keeps pointing at it
  // during the second pass.
  TInlineProject serverProject(GFolder, ini, true);
  serverProject.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
  // Begin is reached only with --with-server on the browser side; for --side server the flag has
  // no effect, as the main pass loads that side anyway.
  if (TTransactionGuard transaction; withServer && !serverSide && transaction.Begin(map, TTransactionKind::Write)) {
    // The item's server side, loaded and bound first: the browser side of
    // a web method reads its fields.
    auto *server = static_cast<TProgramme *>(map.GetServerProgramme());
    server->SetProject(&serverProject);
    const std::string item = GItemName;
    // With the name empty, the factory no longer matches the item's unit, so the server side's
    // texts stay out of the output. A copy is kept to load the unit and to restore the name.
    GItemName.clear();
    try {
      // Takes the server pass's diagnostics and is dropped with them: they are neither printed nor
      // counted for the exit code. A TBravelError thrown here is likewise ignored, and the main
      // pass goes ahead.
      TSink quiet;
      TDiagnosticSinkScope scope(&quiet);
      loaders::TProgrammeLoader loader(server, nullptr);
      loader.ParseUnit(server->CreateUnit(item));
      loader.LoadUsedUnits(true);
      binder::TProgrammeBinder binder(server);
      binder.Bind(true);
    } catch (const TBravelError &) {
    }
    // Placed after the catch so that the name is also restored when the server pass threw; without
    // it the main pass would record nothing.
    GItemName = item;
    transaction.End();
  }
  if (TTransactionGuard transaction(map, TTransactionKind::Write); transaction.Held()) {
    auto *programme = static_cast<TProgramme *>(serverSide ? map.GetServerProgramme() : map.GetBrowserProgramme());
    programme->SetProject(&project);
    try {
      TDiagnosticSinkScope scope(&sink);
      loaders::TProgrammeLoader loader(programme, nullptr);
      // An item with the project's own name means the project unit, which the programme hands out
      // itself instead of creating a unit by that name.
      if (rtl::SameText(GItemName, project.GetName()))
        loader.ParseUnit(programme->GetProjectUnit());
      else
        loader.ParseUnit(programme->CreateUnit(GItemName));
      // Without --bind only the item itself is parsed; used units are neither loaded nor bound.
      if (bind) {
        loader.LoadUsedUnits(true);
        binder::TProgrammeBinder binder(programme);
        binder.Bind(true);
      }
    } catch (const TBravelError &failure) {
      // A thrown error doesn't pass through the sink, so it is printed here and sets the exit code
      // itself.
      std::cerr << failure.GetText() << '\n';
      result = 1;
    }
    // Both projects are locals of this function, so the programmes must let go of them. The server
    // programme is detached as well, since the server pass may have given it serverProject.
    programme->SetProject(nullptr);
    static_cast<TProgramme *>(map.GetServerProgramme())->SetProject(nullptr);
    transaction.End();
  }
  // The registered services are locals too, and are taken out before they go out of scope.
  foundation::UnregisterService<compiler::binder::TBinderServices>();
  SetOpenSemanticMap(nullptr);
  foundation::UnregisterService<loaders::TInlineGeneratorFactory>(&generators);
  foundation::UnregisterService<codegen::TInlineItemDataSource>(&GFolderItemData);
  // Indexed by the recorded phase: 0 prints as "interface code", 6 as "typed list", and a phase
  // outside 0 to 6 as "?".
  static const char *const Kinds[] = {"interface code", "implementation code", "initialization code",
                                      "finalization code", "interface uses", "implementation uses", "typed list"};
  for (const auto &[kind, text] : GTexts) {
    std::cout << "--- " << (kind >= 0 && kind < 7 ? Kinds[kind] : "?") << "\n";
    std::string plain = text;
    // Searches from the start after each replacement, so "\r\r\n" first becomes "\r\n" and then
    // "\n".
    for (size_t at; (at = plain.find("\r\n")) != std::string::npos;)
      plain.replace(at, 2, "\n");
    std::cout << plain;
  }
  for (const auto &diagnostic : sink.Entries)
    std::cerr << loaders::DiagnosticLine(*diagnostic) << '\n';
  // Warnings are printed above but leave the exit code alone; only counted errors turn it to 1.
  if (sink.Errors > 0)
    result = 1;
  return result;
}
