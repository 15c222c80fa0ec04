// Writes the JavaScript of a folder's or project source's browser programme,
// or the Object Pascal units of its server programme.
//
//   codegen js PATH -o DIR [--obfuscate] [--optimize] [--server-side] [--framework DIR]
//              [--theme FILE] [--locales DIR] [--start-page]
//   codegen pascal PATH -o DIR [--compile [--library DIR]] [--vapp-type N] [--framework DIR]
//                  [--wsdl FILE [--http-port N]]
//   codegen wsdl PROJECT.bvp|FOLDER [-o FILE] [--framework DIR]
//   codegen wiki PROJECT.bvp|FOLDER [-o DIR] [--browser] [--framework DIR]
//   codegen import-wsdl LOCATION [--dump] [--server|--browser] [--no-prefix] [--module NAME] (wsdl.cpp)
//   codegen print PATH --to basic|csharp|java [-o DIR] [--load-only] [--framework DIR]
//   codegen save-as PROJECT.bvp NEW.bvp --lang basic|csharp|pascal [--framework DIR]
//   codegen inline FOLDER --item NAME --side browser|server (inline.cpp)
//
// print writes every unit of the folder (or the one source file) in the
// language, each as NAME.bas, NAME.cs or NAME.java in DIR, or one after the
// other on standard output without -o. The units are loaded and bound
// (--load-only: loaded only); diagnostics go to standard error and do not
// stop the printing; a unit that cannot be printed is reported, exit code 1.
//
// For pascal, PATH may also be a project file (.bvp): its folder is loaded
// and its name is the project's. DIR is the build folder; files whose
// contents did not change keep their time stamps. --compile then builds the
// main program there with fpc (-Mdelphi -gw2, the framework's server units,
// and the run-time library's folder from --library) and passes on its exit
// code. --wsdl writes the published WSDL document of the web methods into
// FILE, its service address at the local machine's --http-port (9119).
// wsdl writes the published WSDL document of a project's server programme
// beside its project file (or into FILE), at the address of the project
// file's "BaseURL" and "HTTPPort" options; dropped defaults are reported on
// standard error.
// wiki writes the reference pages of the project's own units (the server
// programme's, or the browser programme's with --browser) into the
// project folder's "Wiki/server" or "Wiki/browser" (or into DIR); other
// files of that folder are left alone.
// save-as copies a project under the new file name with its side files and
// folders, converting its items' code into the language (its units loaded
// and bound first: a project with errors is not copied). A project of the
// folder store converts the items of "_<project> Source"; a project of a
// source folder gets each unit beside its file written in the language
// (NAME.bas, NAME.cs), its program and other files kept. Its messages go to
// standard error, exit code 1.
//
// PATH is a project's own source file or a folder of sources, loaded, bound
// and validated as tools/codecheck does. Errors are printed and nothing is
// written; otherwise every script goes into DIR. Exit code 1 on errors, 2
// on a usage error.
#include "compiler/binder/BinderServices.h"
#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/build/CodeOptimizer.h"
#include "compiler/codegen/CatalogProjectFile.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/PascalCodeGenerator.h"
#include "compiler/codegen/WikiGenerator.h"
#include "compiler/codegen/WsdlGenerator.h"
#include "compiler/codegen/PrintCodeGenerator.h"
#include "project/Messages.h"
#include "project/ProjectSaveAs.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/Folders.h"
#include "foundation/LocaleInfo.h"
#include "foundation/XMLIniFile.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/component/ClassRegistry.h"
#include "themes/Themes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::compiler;
using namespace bravel::compiler::model;
namespace fs = std::filesystem;

// inline.cpp
std::unique_ptr<loaders::TFolderProject> MakeInlineProject(const std::string &folder, bool serverSide);

namespace {

constexpr int ExitClean = 0;
constexpr int ExitErrors = 1;
constexpr int ExitUsage = 2;

struct TOptions {
  std::string Path;
  std::string OutputFolder;
  std::string Framework;
  std::string ThemeFile;
  codegen::TJsGenerationOptions Generation;
  bool Pascal = false;
  bool Wsdl = false;
  bool Wiki = false;
  bool Print = false;
  bool LoadOnly = false;
  bool SaveAs = false;
  int SaveAsLanguage = 0;
  codegen::TPrinterLanguage PrintLanguage = codegen::TPrinterLanguage::CSharp;
  bool Compile = false;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  std::string LibraryFolder;
  std::string WsdlFile;
  std::string WikiFolder;
  int32_t HTTPPort = 9119;
};

class TGenerationProject final : public loaders::TFolderProject {
public:
  TGenerationProject(std::string folder, std::string name, bool serverSide)
      : TFolderProject(std::move(folder), std::move(name)), FServerSide(serverSide) {}
  bool HasServerSide() const override { return FServerSide; }

private:
  bool FServerSide;
};

class TToolSink final : public TDiagnosticSink {
public:
  void AddError(std::unique_ptr<TBravelError> error) override {
    ++Errors;
    Entries.push_back(std::move(error));
  }
  void AddWarning(std::unique_ptr<TBravelError>) override {}
  std::vector<std::unique_ptr<TBravelError>> Entries;
  int64_t Errors = 0;
};

class TToolServices final : public binder::TBinderServices {
public:
  explicit TToolServices(const TToolSink &sink) : FSink(sink) {}
  int64_t ErrorCount() const override { return FSink.Errors; }

private:
  const TToolSink &FSink;
};

// Scripts kept until the run has succeeded, then written. Data records
// (named with a leading byte 1) are written as "NAME.dat".
class TMemorySink final : public codegen::TScriptSink {
public:
  void AddScript(const std::string &name, const std::string &text) override { Scripts[name] = text; }
  void AddData(const std::string &name, const std::string &bytes) override {
    Scripts[(name.empty() || name[0] != '\x01' ? name : name.substr(1)) + ".dat"] = bytes;
  }
  std::map<std::string, std::string> Scripts;
};

// A script's name is a plain file name: it never leaves the output folder.
bool IsPlainFileName(const std::string &name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The theme file's values as the generator writes them: the "Colors" and
// "Fonts" values, then the "Design" values, each named "Section.Key".
void ReadTheme(const std::string &fileName, codegen::TJsTheme &theme) {
  themes::TDesignTheme design(fileName, true);
  theme.Name = design.GetThemeName();
  for (const char *section : {"Colors", "Fonts", "Design"}) {
    rtl::TStringList values;
    design.ThemeFile().ReadSectionValues(section, values);
    for (int i = 0; i < values.Count(); ++i) {
      theme.Names.push_back(std::string(section) + "." + values.Names(i));
      theme.Values.push_back(values.ValueFromIndex(i));
    }
  }
}

bool IsUnitFile(const fs::path &path) {
  return loaders::LanguageOfFile(path.string()) >= 0 && rtl::LowerCase(path.extension().string()) != ".inc";
}

void LoadAndBind(TProgramme *programme, const loaders::TFolderProject &project, const std::vector<fs::path> &files) {
  programme->SetProject(const_cast<loaders::TFolderProject *>(&project));
  {
    loaders::TProgrammeLoader loader(programme, nullptr);
    for (const fs::path &file : files) {
      const std::string name = file.stem().string();
      if (rtl::SameText(name, project.GetName())) {
        TUnit *projectUnit = programme->GetProjectUnit();
        projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
        loader.ParseUnit(projectUnit);
      } else if (!programme->FindUnit(name)) {
        loader.ParseUnit(programme->CreateUnit(name));
      }
    }
    loader.LoadUsedUnits(true);
  }
  binder::TProgrammeBinder binder(programme);
  binder.Bind(true);
}

std::string FrameworkRoot(const TOptions &options) {
  std::error_code error;
  auto hasSides = [&error](const fs::path &root) {
    return fs::is_directory(root / "server", error) && fs::is_directory(root / "browser", error);
  };
  if (!options.Framework.empty())
    return hasSides(options.Framework) ? options.Framework : std::string();
  const std::string installed = foundation::FrameworkFolder();
  if (hasSides(installed))
    return installed;
  return std::string(BRAVEL_SOURCE_DIR) + "/framework";
}

// The published document of the server programme, at the address the
// project file configures.
void WriteProjectWsdl(TProgramme *programme, const TOptions &options, const std::string &name,
                      const fs::path &projectFile, const fs::path &folder) {
  codegen::TWsdlOptions wsdl;
  wsdl.ServiceName = name;
  std::string baseURL;
  int32_t port = 9119;
  if (!projectFile.empty()) {
    const codegen::TCatalogInput input = codegen::ReadCatalogProjectFile(projectFile.string(), name);
    baseURL = input.BaseURL;
    if (const auto found = input.Options.find("HTTPPort"); found != input.Options.end() && !found->second.empty())
      port = std::atoi(found->second.c_str());
    if (const auto found = input.Options.find("BrowserCharSet"); found != input.Options.end() && !found->second.empty())
      wsdl.Encoding = found->second;
  }
  wsdl.ServiceAddress = codegen::PublishedServiceAddress(baseURL, port);
  wsdl.ReportStatus = [](const std::string &text) { std::cerr << text << '\n'; };
  std::string file = options.WsdlFile;
  if (file.empty())
    file = projectFile.empty() ? (folder / (name + ".wsdl")).string()
                               : fs::path(projectFile).replace_extension(".wsdl").string();
  codegen::GenerateWsdl(programme, wsdl, file);
}

int Usage() {
  std::cerr << "usage: codegen save-as PROJECT.bvp NEW.bvp --lang basic|csharp|pascal [--framework DIR]\n";
  std::cerr << "usage: codegen print PATH --to basic|csharp|java [-o DIR] [--load-only] [--framework DIR]\n";
  std::cerr << "usage: codegen js PATH -o DIR [--obfuscate] [--optimize] [--server-side] [--framework DIR]"
               " [--theme FILE] [--locales DIR] [--start-page]\n"
               "       codegen pascal PATH -o DIR [--compile [--library DIR]] [--vapp-type N] [--framework DIR]"
               " [--wsdl FILE [--http-port N]]\n"
               "       codegen wsdl PROJECT.bvp|FOLDER [-o FILE] [--framework DIR]\n"
               "       codegen wiki PROJECT.bvp|FOLDER [-o DIR] [--browser] [--framework DIR]\n"
               "       codegen import-wsdl LOCATION [--dump] [--server|--browser] [--no-prefix] [--module NAME]\n";
  return ExitUsage;
}

bool ParseSaveAsOptions(int argc, char **argv, TOptions &options);

bool ParsePrintOptions(int argc, char **argv, TOptions &options) {
  options.Print = true;
  bool language = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--to" && i + 1 < argc)
      language = codegen::PrinterLanguageOf(argv[++i], options.PrintLanguage);
    else if (argument == "-o" && i + 1 < argc)
      options.OutputFolder = argv[++i];
    else if (argument == "--framework" && i + 1 < argc)
      options.Framework = argv[++i];
    else if (argument == "--load-only")
      options.LoadOnly = true;
    else if (argument.rfind("-", 0) == 0 || !options.Path.empty())
      return false;
    else
      options.Path = argument;
  }
  return language && !options.Path.empty();
}

bool ParseOptions(int argc, char **argv, TOptions &options) {
  if (argc >= 2 && std::string(argv[1]) == "print")
    return ParsePrintOptions(argc, argv, options);
  if (argc >= 2 && std::string(argv[1]) == "save-as")
    return ParseSaveAsOptions(argc, argv, options);
  if (argc >= 2 && std::string(argv[1]) == "wiki") {
    options.Wiki = options.Pascal = true;
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      if (argument == "-o" && i + 1 < argc)
        options.WikiFolder = argv[++i];
      else if (argument == "--browser")
        options.Pascal = false;
      else if (argument == "--framework" && i + 1 < argc)
        options.Framework = argv[++i];
      else if (argument.rfind("-", 0) == 0 || !options.Path.empty())
        return false;
      else
        options.Path = argument;
    }
    options.OutputFolder = ".";
    return !options.Path.empty();
  }
  if (argc >= 2 && std::string(argv[1]) == "wsdl") {
    options.Wsdl = options.Pascal = true;
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      if (argument == "-o" && i + 1 < argc)
        options.WsdlFile = argv[++i];
      else if (argument == "--framework" && i + 1 < argc)
        options.Framework = argv[++i];
      else if (argument.rfind("-", 0) == 0 || !options.Path.empty())
        return false;
      else
        options.Path = argument;
    }
    options.OutputFolder = ".";
    return !options.Path.empty();
  }
  if (argc < 2 || (std::string(argv[1]) != "js" && std::string(argv[1]) != "pascal"))
    return false;
  options.Pascal = std::string(argv[1]) == "pascal";
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-o" && i + 1 < argc)
      options.OutputFolder = argv[++i];
    else if (argument == "--obfuscate")
      options.Generation.Obfuscate = true;
    else if (argument == "--optimize")
      options.Generation.Optimize = true;
    else if (argument == "--server-side")
      options.Generation.ServerSide = true;
    else if (argument == "--compile" && options.Pascal)
      options.Compile = true;
    else if (argument == "--library" && options.Pascal && i + 1 < argc)
      options.LibraryFolder = argv[++i];
    else if (argument == "--vapp-type" && options.Pascal && i + 1 < argc)
      options.VappType = bravel::runtime::VappTypeOf(std::atoi(argv[++i]));
    else if (argument == "--wsdl" && options.Pascal && i + 1 < argc)
      options.WsdlFile = argv[++i];
    else if (argument == "--http-port" && options.Pascal && i + 1 < argc)
      options.HTTPPort = std::atoi(argv[++i]);
    else if (argument == "--framework" && i + 1 < argc)
      options.Framework = argv[++i];
    else if (argument == "--theme" && i + 1 < argc)
      options.ThemeFile = argv[++i];
    else if (argument == "--locales" && i + 1 < argc)
      options.Generation.LocalesFolder = argv[++i];
    else if (argument == "--start-page")
      options.Generation.StartPage.Write = true;
    else if (argument.rfind("-", 0) == 0 || !options.Path.empty())
      return false;
    else
      options.Path = argument;
  }
  return !options.Path.empty() && !options.OutputFolder.empty();
}

// The units of the files printed in the chosen language.
int RunPrint(const TOptions &options) {
  std::error_code error;
  const fs::path path(options.Path);
  const bool folderMode = fs::is_directory(path, error);
  if (!folderMode && !(fs::is_regular_file(path, error) && IsUnitFile(path))) {
    std::cerr << "codegen: " << options.Path << " is neither a folder nor a source file\n";
    return ExitUsage;
  }
  fs::path absolute = fs::absolute(path).lexically_normal();
  if (absolute.filename().empty())
    absolute = absolute.parent_path();
  const fs::path folder = folderMode ? absolute : absolute.parent_path();
  // One file is the project's source when it is a program, else a unit of
  // a project of its own.
  std::string name = folderMode ? folder.filename().string() : "_print_" + absolute.stem().string();
  if (!folderMode) {
    const std::string text = rtl::ReadFileBytes(absolute.string());
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && rtl::SameText(text.substr(start, 8), "program "))
      name = absolute.stem().string();
  }
  TGenerationProject project(folder.string(), name, true);
  const std::string framework = FrameworkRoot(options);
  if (framework.empty()) {
    std::cerr << "codegen: no framework folder " << options.Framework << '\n';
    return ExitUsage;
  }
  project.SetFrameworkRoot(framework);
  std::vector<fs::path> files;
  if (folderMode) {
    for (const auto &entry : fs::directory_iterator(folder, error))
      if (entry.is_regular_file(error) && IsUnitFile(entry.path()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(absolute);
  }
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks(name), &symbols);
  SetOpenSemanticMap(&map);
  TToolSink sink;
  TToolServices services(sink);
  foundation::RegisterService<compiler::binder::TBinderServices>(&services);
  std::vector<std::pair<std::string, std::string>> texts;
  int result = ExitClean;
  if (TTransactionGuard transaction(map, TTransactionKind::Write); transaction.Held()) {
    auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
    try {
      TDiagnosticSinkScope scope(&sink);
      if (options.LoadOnly) {
        programme->SetProject(&project);
        loaders::TProgrammeLoader loader(programme, nullptr);
        for (const fs::path &file : files) {
          if (rtl::SameText(file.stem().string(), name)) {
            programme->GetProjectUnit()->SetItemKind(uint8_t(TUnitItemKind::Module));
            loader.ParseUnit(programme->GetProjectUnit());
          } else {
            loader.ParseUnit(programme->CreateUnit(file.stem().string()));
          }
        }
      } else {
        LoadAndBind(programme, project, files);
      }
    } catch (const TBravelError &failure) {
      if (sink.Errors == 0)
        std::cerr << failure.GetText() << '\n';
    }
    for (const fs::path &file : files) {
      const std::string unitName = file.stem().string();
      TUnit *unit = programme->FindUnit(unitName);
      if (!unit && rtl::SameText(unitName, name))
        unit = programme->GetProjectUnit();
      std::string text;
      try {
        codegen::PrintUnit(programme, unit, unitName, text, options.PrintLanguage);
        texts.emplace_back(unitName, std::move(text));
      } catch (const std::exception &failure) {
        std::cerr << "codegen: " << unitName << ": " << failure.what() << '\n';
        result = ExitErrors;
      }
    }
    programme->SetProject(nullptr);
    transaction.End();
  }
  foundation::UnregisterService<compiler::binder::TBinderServices>();
  SetOpenSemanticMap(nullptr);
  for (const auto &diagnostic : sink.Entries)
    std::cerr << loaders::DiagnosticLine(*diagnostic) << '\n';
  if (options.OutputFolder.empty()) {
    for (const auto &[unitName, text] : texts)
      std::cout << text;
    return result;
  }
  fs::create_directories(options.OutputFolder, error);
  for (const auto &[unitName, text] : texts)
    rtl::WriteFileBytes(
        (fs::path(options.OutputFolder) / (unitName + codegen::PrinterFileExtension(options.PrintLanguage))).string(),
        text);
  return result;
}

// Compiles the items' code in a private folder of files and prints the
// units of the bound programmes.
class TToolConverter final : public project::TProjectConverter {
public:
  TToolConverter(std::string projectName, std::string framework)
      : FProjectName(std::move(projectName)), FFramework(std::move(framework)),
        FMap(ProgrammeHooks(FProjectName), &FSymbols), FServices(FSink) {}
  ~TToolConverter() override {
    for (auto &project : FProjects)
      if (project.Programme)
        project.Programme->SetProject(nullptr);
    if (FOpen)
      TSemanticMap::EndTransaction();
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    SetOpenSemanticMap(nullptr);
    std::error_code error;
    if (!FFolder.empty())
      fs::remove_all(FFolder, error);
  }

  bool Compile(const std::vector<project::TSaveAsItem> &items) override {
    char folderTemplate[] = "/tmp/bravel-save-as-XXXXXX";
    const char *folder = mkdtemp(folderTemplate);
    if (!folder)
      return false;
    FFolder = folder;
    static const char *const Extensions[] = {".pas", ".bas", ".cs", ".java"};
    SetOpenSemanticMap(&FMap);
    foundation::RegisterService<compiler::binder::TBinderServices>(&FServices);
    if (!FMap.BeginTransaction(TTransactionKind::Write))
      return false;
    FOpen = true;
    TDiagnosticSinkScope scope(&FSink);
    for (int side = 0; side < 2; ++side) {
      const fs::path sideFolder = fs::path(FFolder) / (side == 0 ? "server" : "browser");
      fs::create_directories(sideFolder);
      std::vector<fs::path> files;
      for (const auto &item : items) {
        const std::string &code = side == 0 ? item.ServerCode : item.BrowserCode;
        if (code.empty() || item.Language < 0 || item.Language > 3)
          continue;
        // A folder store's own record holds the project's program or its
        // application unit, which the programmes know as "<project>Vapp".
        const bool application = rtl::SameText(item.Name, FProjectName) &&
                                 rtl::SameText(fs::path(item.FileName).extension().string(), ".bvs") &&
                                 !project::HoldsProgram(code);
        files.push_back(sideFolder / (item.Name + (application ? "Vapp" : "") + Extensions[item.Language]));
        rtl::WriteFileBytes(files.back().string(), code);
      }
      if (files.empty())
        continue;
      auto &project = FProjects[size_t(side)];
      project.Folder = std::make_unique<TGenerationProject>(sideFolder.string(), FProjectName, side == 0);
      project.Folder->SetFrameworkRoot(FFramework);
      project.Programme = static_cast<TProgramme *>(side == 0 ? FMap.GetServerProgramme() : FMap.GetBrowserProgramme());
      try {
        LoadAndBind(project.Programme, *project.Folder, files);
      } catch (const TBravelError &failure) {
        if (FSink.Errors == 0)
          std::cerr << failure.GetText() << '\n';
        return false;
      }
    }
    for (const auto &diagnostic : FSink.Entries)
      std::cerr << loaders::DiagnosticLine(*diagnostic) << '\n';
    return FSink.Errors == 0;
  }

  bool PrintUnit(const std::string &name, bool serverSide, int targetLanguage, std::string &text) override {
    TProgramme *programme = FProjects[serverSide ? 0 : 1].Programme;
    if (!programme || targetLanguage < 1 || targetLanguage > 3)
      return false;
    TUnit *unit = rtl::SameText(name, FProjectName) ? programme->GetProjectUnit() : programme->FindUnit(name);
    if (!unit)
      return false;
    try {
      codegen::PrintUnit(programme, unit, name, text, codegen::TPrinterLanguage(targetLanguage));
      return true;
    } catch (const std::exception &failure) {
      std::cerr << "codegen: " << name << ": " << failure.what() << '\n';
      return false;
    }
  }

private:
  struct TSide {
    std::unique_ptr<TGenerationProject> Folder;
    TProgramme *Programme = nullptr;
  };
  std::string FProjectName;
  std::string FFramework;
  std::string FFolder;
  foundation::TSymbolTable FSymbols;
  TSemanticMap FMap;
  TToolSink FSink;
  TToolServices FServices;
  std::array<TSide, 2> FProjects;
  bool FOpen = false;
};

// The project's code language: its own record's, Pascal when it has none.
int ProjectLanguage(const fs::path &projectFile) {
  const std::string base = projectFile.stem().string();
  const fs::path record = projectFile.parent_path() / ("_" + base + " Source") / (base + ".bvs");
  std::error_code error;
  if (!fs::is_regular_file(record, error))
    return 0;
  project::TProjectSaveAs probe(projectFile.string(), 0, projectFile.string(), 0);
  for (const auto &item : probe.ReadItems(record.parent_path().string()))
    if (rtl::SameText(item.Name, base))
      return item.Language;
  return 0;
}

int RunSaveAs(const TOptions &options) {
  std::error_code error;
  const fs::path projectFile = fs::absolute(options.Path).lexically_normal();
  if (!fs::is_regular_file(projectFile, error)) {
    std::cerr << "codegen: no project file " << options.Path << '\n';
    return ExitUsage;
  }
  const std::string framework = FrameworkRoot(options);
  if (framework.empty()) {
    std::cerr << "codegen: no framework folder " << options.Framework << '\n';
    return ExitUsage;
  }
  project::TProjectSaveAs command(projectFile.string(), ProjectLanguage(projectFile), options.OutputFolder,
                                  options.SaveAsLanguage);
  TToolConverter converter(projectFile.stem().string(), framework);
  try {
    command.Execute(&converter);
  } catch (const project::EProjectSaveAs &failure) {
    std::cerr << failure.what() << '\n';
    return ExitErrors;
  }
  for (const std::string &item : command.NotConverted())
    std::cerr << project::msg::ItemNotConvertedHead << item << project::msg::ItemNotConvertedTail << '\n';
  return command.NotConverted().empty() ? ExitClean : ExitErrors;
}

bool ParseSaveAsOptions(int argc, char **argv, TOptions &options) {
  options.SaveAs = true;
  bool language = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--lang" && i + 1 < argc) {
      const std::string name = rtl::LowerCase(argv[++i]);
      codegen::TPrinterLanguage printer;
      if (name == "pascal") {
        options.SaveAsLanguage = 0;
        language = true;
      } else if (codegen::PrinterLanguageOf(name, printer) && printer != codegen::TPrinterLanguage::Java) {
        options.SaveAsLanguage = int(printer);
        language = true;
      }
    } else if (argument == "--framework" && i + 1 < argc) {
      options.Framework = argv[++i];
    } else if (argument.rfind("-", 0) == 0) {
      return false;
    } else if (options.Path.empty()) {
      options.Path = argument;
    } else if (options.OutputFolder.empty()) {
      options.OutputFolder = argument;
    } else {
      return false;
    }
  }
  return language && !options.Path.empty() && !options.OutputFolder.empty();
}

int Run(TOptions &options) {
  if (options.SaveAs)
    return RunSaveAs(options);
  if (options.Print)
    return RunPrint(options);
  std::error_code error;
  options.OutputFolder = fs::absolute(options.OutputFolder).lexically_normal().string();
  const fs::path path(options.Path);
  const bool folderMode = fs::is_directory(path, error);
  const bool projectFile =
      (options.Pascal || options.Wiki) && rtl::LowerCase(path.extension().string()) == ".bvp";
  if (!folderMode && !(fs::is_regular_file(path, error) && (IsUnitFile(path) || projectFile))) {
    std::cerr << "codegen: " << options.Path << " is neither a folder nor a source file\n";
    return ExitUsage;
  }
  fs::path absolute = fs::absolute(path).lexically_normal();
  if (absolute.filename().empty())
    absolute = absolute.parent_path();
  const fs::path folder = folderMode ? absolute : absolute.parent_path();
  // A folder described by a project.ini is a project of items: they get
  // their inline code from the folder's designs and settings.
  std::unique_ptr<loaders::TFolderProject> described =
      folderMode ? MakeInlineProject(folder.string(), options.Generation.ServerSide || options.Pascal) : nullptr;
  const std::string name = described ? described->GetName()
                           : folderMode ? folder.filename().string()
                                        : absolute.stem().string();
  TGenerationProject plain(folder.string(), name, options.Generation.ServerSide || options.Pascal);
  loaders::TFolderProject &project = described ? *described : plain;
  const std::string framework = FrameworkRoot(options);
  if (framework.empty()) {
    std::cerr << "codegen: no framework folder " << options.Framework << '\n';
    return ExitUsage;
  }
  project.SetFrameworkRoot(framework);
  codegen::TJsTheme theme;
  if (!options.ThemeFile.empty()) {
    if (!fs::is_regular_file(options.ThemeFile, error)) {
      std::cerr << "codegen: no theme file " << options.ThemeFile << '\n';
      return ExitUsage;
    }
    ReadTheme(options.ThemeFile, theme);
    options.Generation.Theme = &theme;
  }
  options.Generation.StartPage.ProjectFolder = folder.string();
  options.Generation.StartPage.ThemeName = theme.Name;
  options.Generation.SearchPath = {folder.string(), framework + "/browser"};
  std::vector<fs::path> files;
  if (folderMode || projectFile) {
    for (const auto &entry : fs::directory_iterator(folder, error))
      if (entry.is_regular_file(error) && IsUnitFile(entry.path()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(absolute);
  }

  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks(name), &symbols);
  SetOpenSemanticMap(&map);
  TToolSink sink;
  TToolServices services(sink);
  foundation::RegisterService<compiler::binder::TBinderServices>(&services);
  TMemorySink scripts;
  std::string mainProgram;
  const std::string frameworkServer = framework + "/server";
  int result = ExitClean;
  if (TTransactionGuard transaction(map, TTransactionKind::Write); transaction.Held()) {
    try {
      TDiagnosticSinkScope scope(&sink);
      auto *programme = static_cast<TProgramme *>(options.Pascal ? map.GetServerProgramme()
                                                                  : map.GetBrowserProgramme());
      LoadAndBind(programme, project, files);
      if (sink.Errors == 0 && options.Wiki) {
        codegen::TWikiOptions wiki;
        wiki.ServerSide = options.Pascal;
        wiki.Folder = !options.WikiFolder.empty() ? options.WikiFolder
                                                  : (folder / "Wiki" / (options.Pascal ? "server" : "browser")).string();
        wiki.Documents = [](const TUnit *unit) { return !unit->IsFrameworkUnit(); };
        codegen::GenerateWiki(programme, wiki);
      } else if (sink.Errors == 0 && options.Wsdl) {
        WriteProjectWsdl(programme, options, name, projectFile ? absolute : fs::path(), folder);
      } else if (sink.Errors == 0 && options.Pascal) {
        codegen::TPascalGenerationOptions pascal;
        pascal.OutputFolder = options.OutputFolder;
        pascal.VappType = options.VappType;
        pascal.FrameworkFolder = framework + "/server";
        // Every unit was read from its source in this run: each is written
        // again when its text differs from its file.
        const TNamedEntityList *units = programme->GetUnits();
        for (int32_t i = 0; i < EntityListCount(units); ++i)
          if (auto *unit = EntityAs<TUnit>(units->GetItem(i)))
            unit->SetChanged(true);
        mainProgram = codegen::GeneratePascal(programme, pascal).MainProgram;
        if (!options.WsdlFile.empty()) {
          codegen::TWsdlOptions wsdl;
          wsdl.ServiceName = name;
          wsdl.ServiceAddress = codegen::PublishedServiceAddress(options.HTTPPort);
          wsdl.ReportStatus = [](const std::string &text) { std::cerr << text << '\n'; };
          codegen::GenerateWsdl(programme, wsdl, options.WsdlFile);
        }
      } else if (sink.Errors == 0) {
        // The build's optimizer passes, as a build runs them.
        if (options.Generation.Optimize) {
          build::FoldConstantConditions(*programme);
          build::MarkUsedDeclarations(*programme);
        }
        codegen::GenerateJavaScript(programme,
                                    options.Generation.Obfuscate ? codegen::TJsGenerationType::Resources
                                                                 : codegen::TJsGenerationType::Both,
                                    options.Generation, scripts);
      }
      programme->SetProject(nullptr);
    } catch (const TBravelError &failure) {
      // A located error is already among the diagnostics.
      if (sink.Errors == 0)
        std::cerr << failure.GetText() << '\n';
      result = ExitErrors;
    }
    transaction.End();
  }
  foundation::UnregisterService<compiler::binder::TBinderServices>();
  SetOpenSemanticMap(nullptr);
  for (const auto &diagnostic : sink.Entries)
    std::cerr << loaders::DiagnosticLine(*diagnostic) << '\n';
  if (sink.Errors > 0 || result != ExitClean)
    return ExitErrors;
  if (options.Wiki)
    return ExitClean;
  if (options.Pascal) {
    if (!options.Compile || options.Wsdl)
      return ExitClean;
    std::vector<std::string> arguments{"-Mdelphi", "-gw2", "-Fu" + frameworkServer, "-FU" + options.OutputFolder,
                                       "-FE" + options.OutputFolder};
    if (!options.LibraryFolder.empty()) {
      arguments.push_back("-Fl" + options.LibraryFolder);
      arguments.push_back("-k-rpath=" + options.LibraryFolder);
    }
    arguments.push_back(mainProgram);
    const foundation::TProcessResult compiled = foundation::RunProcess("fpc", arguments, options.OutputFolder, false);
    if (compiled.Error != 0) {
      std::cerr << "codegen: fpc cannot be started\n";
      return ExitErrors;
    }
    return compiled.ExitCode == 0 ? ExitClean : ExitErrors;
  }
  for (const auto &[file, text] : scripts.Scripts)
    if (!IsPlainFileName(file)) {
      std::cerr << "codegen: a script name is not a plain file name: " << file << '\n';
      return ExitErrors;
    }
  fs::create_directories(options.OutputFolder, error);
  // A script that cannot be written raises; main reports it.
  for (const auto &[file, text] : scripts.Scripts)
    rtl::WriteFileBytes((fs::path(options.OutputFolder) / file).string(), text);
  return ExitClean;
}

} // namespace

int RunInline(int argc, char **argv);
int RunImportWsdl(int argc, char **argv);

int main(int argc, char **argv) {
  TOptions options;
  if (argc >= 2 && std::string(argv[1]) == "inline") {
    loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
    foundation::RecordMainThread();
    component::RegisterComponentClasses();
    StartSemanticMapCollector();
    int result = ExitErrors;
    try {
      result = RunInline(argc, argv);
    } catch (const std::exception &failure) {
      std::cerr << "codegen: " << failure.what() << '\n';
    }
    StopSemanticMapCollector();
    return result;
  }
  if (argc >= 2 && std::string(argv[1]) == "import-wsdl") {
    foundation::RecordMainThread();
    try {
      return RunImportWsdl(argc, argv);
    } catch (const std::exception &failure) {
      std::cerr << "codegen: " << failure.what() << '\n';
      return ExitErrors;
    }
  }
  if (!ParseOptions(argc, argv, options))
    return Usage();
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  foundation::RecordMainThread();
  foundation::RegisterLocaleClasses();
  themes::RegisterThemeClasses();
  StartSemanticMapCollector();
  int result = ExitUsage;
  try {
    result = Run(options);
  } catch (const std::exception &failure) {
    std::cerr << "codegen: " << failure.what() << '\n';
    result = ExitErrors;
  }
  StopSemanticMapCollector();
  return result;
}
