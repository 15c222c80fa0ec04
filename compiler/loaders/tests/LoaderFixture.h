// A semantic map with its server and browser programmes over a project whose
// sources are held in memory, and a sink collecting what loads report.
#pragma once

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace bravel::compiler::loaders::test {

using namespace model;

// Stops the collector before the process ends.
class CollectorEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) + "/compiler/frontend/System/ReservedWords.txt");
  }
  void TearDown() override { StopSemanticMapCollector(); }
};
inline ::testing::Environment *const GCollectorEnvironment =
    ::testing::AddGlobalTestEnvironment(new CollectorEnvironment);

// Sources by unit name (any case), each a Pascal code module of both sides
// unless an item says otherwise; counts how often each source is read.
class TMemoryProject : public TProgrammeProject {
public:
  std::string GetName() const override { return "Demo"; }
  bool HasServerSide() const override { return true; }
  runtime::TVappType GetVappType() const override { return runtime::TVappType::wvStandAlone; }
  std::string GetTargetPlatform() const override { return "Linux"; }
  std::string GetOption(std::string_view name) const override {
    auto found = Options.find(std::string(name));
    return found == Options.end() ? std::string() : found->second;
  }
  std::string GetProjectFolder() const override { return {}; }
  std::vector<TProgrammeItem> GetItems() const override { return Items; }
  bool FindModuleFile(std::string_view name, bool, uint8_t &kind, uint8_t &language) const override {
    if (!Find(name))
      return false;
    kind = uint8_t(TUnitItemKind::Module);
    language = 0;
    return true;
  }
  bool SourceExists(std::string_view name, bool) const override { return Find(name) != nullptr; }
  bool GetSourceCode(std::string_view name, bool, std::string &text) const override {
    const std::string *source = Find(name);
    if (!source)
      return false;
    ++Reads[rtl::LowerCase(std::string(name))];
    text = *source;
    return true;
  }
  bool GetSourceModuleKind(std::string_view name, bool, uint8_t &kind) const override {
    auto found = ModuleKinds.find(rtl::LowerCase(std::string(name)));
    if (found == ModuleKinds.end())
      return false;
    kind = found->second;
    return true;
  }

  void Add(const std::string &name, std::string text) { Sources[rtl::LowerCase(name)] = std::move(text); }
  const std::string *Find(std::string_view name) const {
    auto found = Sources.find(rtl::LowerCase(std::string(name)));
    return found == Sources.end() ? nullptr : &found->second;
  }

  std::map<std::string, std::string> Sources;
  std::map<std::string, uint8_t> ModuleKinds;
  std::map<std::string, std::string> Options;
  std::vector<TProgrammeItem> Items;
  mutable std::map<std::string, int> Reads;
};

// The dump of one source file loaded in a map of its own.
inline std::string DumpOfFile(const std::filesystem::path &file) {
  foundation::RecordMainThread();
  StartSemanticMapCollector();
  std::string dump;
  {
    foundation::TSymbolTable symbols;
    TSemanticMap map(ProgrammeHooks("_pairs_"), &symbols);
    SetOpenSemanticMap(&map);
    if (map.BeginTransaction(TTransactionKind::Write)) {
      TFolderProject project(file.parent_path().string(), "_pairs_");
      auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
      programme->SetProject(&project);
      TUnit *unit = programme->CreateUnit(file.stem().string());
      TProgrammeLoader(programme, nullptr).ParseUnit(unit);
      dump = DumpUnit(unit);
      programme->SetProject(nullptr);
      TSemanticMap::EndTransaction();
    }
    SetOpenSemanticMap(nullptr);
  }
  while (CollectSemanticMapsNow() > 0) {
  }
  return dump;
}

// The dump without the dialect's marks: the unit's own line (its language
// and the public flag an import gives it), source places, the line of a
// declaring header, and the constant-expression mark of case labels, which
// the Pascal loader leaves off.
inline std::string WithoutDialectMarks(const std::string &dump) {
  std::istringstream in(dump);
  std::string line;
  std::string out;
  size_t labelIndent = std::string::npos;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      first = false;
      continue;
    }
    for (const char *mark : {" @", " declared-at="}) {
      const size_t at = line.find(mark);
      if (at != std::string::npos) {
        const size_t end = line.find(' ', at + 1);
        line.erase(at, end == std::string::npos ? std::string::npos : end - at);
      }
    }
    const size_t indent = line.find_first_not_of(' ');
    if (line.compare(indent, 10, "TCaseLabel") == 0)
      labelIndent = indent;
    else if (labelIndent != std::string::npos && indent <= labelIndent)
      labelIndent = std::string::npos;
    if (labelIndent != std::string::npos && indent == labelIndent + 2 &&
        line.compare(indent, std::string::npos, "TExpression flags=c000") == 0)
      line.replace(indent, std::string::npos, "TExpression flags=4000");
    out += line + "\n";
  }
  return out;
}

// Each "Pair..." program with the extension in the dialect's folder loads
// to the same entities as its Pascal twin of the same name in the Pascal
// folder, the dialect's marks aside; there are three pairs at least.
inline void ExpectPairsLoadAlike(const std::filesystem::path &dialectFolder, const std::filesystem::path &pascalFolder,
                                 const char *extension) {
  int count = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dialectFolder)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != extension || name.rfind("Pair", 0) != 0)
      continue;
    SCOPED_TRACE(name);
    ++count;
    const std::string dialectDump = DumpOfFile(entry.path());
    const std::string pascal = DumpOfFile(pascalFolder / (name + ".pas"));
    ASSERT_FALSE(dialectDump.empty());
    EXPECT_EQ(WithoutDialectMarks(pascal), WithoutDialectMarks(dialectDump));
  }
  EXPECT_GE(count, 3);
}

class LoaderFixture : public ::testing::Test {
protected:
  void SetUp() override {
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(ProgrammeHooks("Demo"), FSymbols.get());
    SetOpenSemanticMap(FMap.get());
    ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
    FServer = static_cast<TProgramme *>(FMap->GetServerProgramme());
    FBrowser = static_cast<TProgramme *>(FMap->GetBrowserProgramme());
    FServer->SetProject(&FProject);
    FBrowser->SetProject(&FProject);
    FSinkScope = std::make_unique<TDiagnosticSinkScope>(&FSink);
  }
  void TearDown() override {
    FSinkScope.reset();
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    while (CollectSemanticMapsNow() > 0) {
    }
    FSymbols.reset();
  }

  // A unit of the programme loaded from text.
  TUnit *LoadText(const std::string &name, const std::string &text, TProgramme *programme = nullptr) {
    if (!programme)
      programme = FServer;
    FProject.Add(name, text);
    TUnit *unit = programme->CreateUnit(name);
    TProgrammeLoader loader(programme, nullptr);
    loader.ParseUnit(unit);
    return unit;
  }
  // A unit of the language loaded from text, its project item saying so.
  TUnit *LoadAs(TUnitLanguage language, const std::string &name, const std::string &text,
                TProgramme *programme = nullptr) {
    TProgrammeItem item;
    item.Name = name;
    item.Language = uint8_t(language);
    FProject.Items.push_back(item);
    return LoadText(name, text, programme);
  }
  // The Pascal side of a pair written inline: the text as the declarations
  // of a unit's interface, or with inRoutine as the body of a procedure.
  TUnit *LoadPascalTwin(const std::string &name, const char *text, bool inRoutine) {
    return LoadAs(TUnitLanguage::Pascal, name,
                  "unit " + name + ";\ninterface\n" +
                      (inRoutine ? "implementation\nprocedure Run;\nbegin\n  " + std::string(text) + "\nend;\nend.\n"
                                 : text + std::string("\nimplementation\nend.\n")));
  }
  // What of a pair's unit is compared: its dump without the dialect's
  // marks; with inRoutine from the routine's body on (the dialects mark
  // the routine's privacy apart).
  static std::string TwinDump(TUnit *unit, bool inRoutine) {
    const std::string text = WithoutDialectMarks(DumpUnit(unit));
    return inRoutine ? text.substr(text.find("TCompoundStatement")) : text;
  }
  // Pascal and another dialect's texts of one thing: declarations of a
  // unit, or with inRoutine the statements of a routine's body.
  struct TTwinTexts {
    const char *Pascal;
    const char *Other;
  };
  // Each case's other text, loaded by each of loads (given the case's
  // number), loads to the same entities as its Pascal text (for
  // statements, the same body), and no case gives a message.
  using TTwinLoad = std::function<TUnit *(const std::string &number, const char *text)>;
  void ExpectTwinsLoadAlike(const std::vector<TTwinTexts> &cases, bool inRoutine,
                            std::initializer_list<TTwinLoad> loads) {
    int index = 0;
    for (const TTwinTexts &test : cases) {
      SCOPED_TRACE(test.Other);
      const std::string number = std::to_string(index++);
      TUnit *pascal = LoadPascalTwin("P" + number, test.Pascal, inRoutine);
      std::vector<TUnit *> others;
      for (const TTwinLoad &load : loads)
        others.push_back(load(number, test.Other));
      for (TUnit *other : others)
        EXPECT_EQ(TwinDump(pascal, inRoutine), TwinDump(other, inRoutine));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>());
  }
  // Each text, loaded by load as a unit named "E" and its number, gives at
  // least one message.
  template <class TLoad> void ExpectEachGivesMessages(const std::vector<const char *> &cases, TLoad load) {
    int index = 0;
    for (const char *text : cases) {
      SCOPED_TRACE(text);
      FSink.Errors.clear();
      load("E" + std::to_string(index++), text);
      EXPECT_FALSE(Messages().empty());
    }
  }
  // Every error or warning as "line,column: text" (1-based), in arrival
  // order.
  std::vector<std::string> Messages() const { return Listed(FSink.Errors); }
  std::vector<std::string> Warnings() const { return Listed(FSink.Warnings); }
  template <class TDiagnostics> static std::vector<std::string> Listed(const TDiagnostics &diagnostics) {
    std::vector<std::string> lines;
    for (const auto &diagnostic : diagnostics)
      lines.push_back(std::to_string(diagnostic->Location().Line + 1) + "," +
                      std::to_string(diagnostic->Location().Column + 1) + ": " + diagnostic->Message());
    return lines;
  }

  TMemoryProject FProject;
  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
  TProgramme *FServer = nullptr;
  TProgramme *FBrowser = nullptr;
  TCollectingDiagnosticSink FSink;
  std::unique_ptr<TDiagnosticSinkScope> FSinkScope;
};

} // namespace bravel::compiler::loaders::test
