// The fold pass of the browser side's optimizer, on the scripts generated
// from a bound browser programme.
#include "compiler/build/CodeOptimizer.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "compiler/binder/ProgrammeBinder.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/loaders/LoaderDump.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

namespace bravel::compiler::build {
namespace {

namespace fs = std::filesystem;

// Checks two passes over a bound browser programme, constant folding and the marking of used
// declarations, by looking for marker strings in the generated scripts. The fixture writes a small
// project into a temporary folder, loads and binds it, applies the passes asked for and generates
// the JavaScript. One sink gathers the error texts, the other joins all scripts into one string.
// Each test also generates its source without a pass, so a marker missing there points to a faulty
// sample and not to a working pass.
class TErrors final : public model::TDiagnosticSink {
public:
  // Only the text is kept, because the error object is destroyed when the call returns.
  void AddError(std::unique_ptr<model::TBravelError> error) override { Texts.push_back(error->GetText()); }
  void AddWarning(std::unique_ptr<model::TBravelError>) override {}
  std::vector<std::string> Texts;
};

class TScripts final : public codegen::TScriptSink {
public:
  void AddScript(const std::string &name, const std::string &text) override { All += name + "\n" + text; }
  void AddData(const std::string &, const std::string &) override {}
  std::string All;
};

class CodeOptimizer : public ::testing::Test {
protected:
  // Done once for the suite, since every test loads sources and makes a semantic map of its own.
  static void SetUpTestSuite() {
    loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
    foundation::RecordMainThread();
    model::StartSemanticMapCollector();
  }
  static void TearDownTestSuite() { model::StopSemanticMapCollector(); }
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    FFolder = fs::temp_directory_path() / ("bravel-optimizer-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    std::error_code error;
    // With an error code the removal reports a failure instead of throwing; the code is ignored,
    // so leftover files do not fail a test.
    fs::remove_all(FFolder, error);
  }

  // The browser project "Main" that runs the unit "Flags" of this source,
  // bound, folded when fold is set (the count in folded), marked when mark
  // is set (with the programme's optimize switch as given); its scripts.
  std::string Generate(const std::string &source, bool fold, int32_t *folded = nullptr, bool mark = false,
                       bool optimizeSwitch = true) {
    // Both files are written anew at each call, so one test can generate several times. Main's
    // only statement calls Run, which makes Run the one routine of Flags that is reached directly.
    std::ofstream(FFolder / "Main.pas", std::ios::binary) << "program Main;\nuses Flags;\nbegin\n  Run;\nend.\n";
    std::ofstream(FFolder / "Flags.pas", std::ios::binary) << source;
    loaders::TFolderProject project(FFolder.string(), "Main");
    project.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    foundation::TSymbolTable symbols;
    model::TSemanticMap map(model::ProgrammeHooks("Main"), &symbols);
    // The map is local to this call, so the pointer is cleared again before the function returns.
    model::SetOpenSemanticMap(&map);
    TErrors errors;
    TScripts scripts;
    EXPECT_TRUE(map.BeginTransaction(model::TTransactionKind::Write));
    {
      // The sink is in force until the end of this block, so it receives what loading, binding,
      // the passes and the generation report.
      model::TDiagnosticSinkScope scope(&errors);
      auto *programme = static_cast<model::TProgramme *>(map.GetBrowserProgramme());
      programme->SetProject(&project);
      {
        loaders::TProgrammeLoader loader(programme, nullptr);
        model::TUnit *unit = programme->GetProjectUnit();
        unit->SetItemKind(uint8_t(model::TUnitItemKind::Module));
        loader.ParseUnit(unit);
        loader.LoadUsedUnits(true);
      }
      binder::TProgrammeBinder binder(programme);
      binder.Bind(true);
      EXPECT_TRUE(errors.Texts.empty()) << (errors.Texts.empty() ? "" : errors.Texts.front());
      if (fold) {
        // Folding comes after binding and before marking; a call that asks for both would mark the
        // programme as folding left it.
        const int32_t count = FoldConstantConditions(*programme);
        if (folded)
          *folded = count;
      }
      if (mark) {
        programme->SetOptimize(optimizeSwitch ? 1 : 0);
        // The pass has to report a count above zero even when the optimize switch is off.
        EXPECT_GT(MarkUsedDeclarations(*programme), 0);
      }
      codegen::TJsGenerationOptions options;
      // The generator is told to optimize only when the marking ran with the switch on. With the
      // switch off, the programme and the options agree that nothing is left out.
      options.Optimize = mark && optimizeSwitch;
      options.SearchPath = {FFolder.string(), std::string(BRAVEL_SOURCE_DIR) + "/framework/browser"};
      try {
        // A compile error becomes a test failure here, and the steps below still release the
        // project, the transaction and the open map.
        codegen::GenerateJavaScript(programme, codegen::TJsGenerationType::Both, options, scripts);
      } catch (const model::TBravelError &error) {
        ADD_FAILURE() << error.GetText();
      }
      programme->SetProject(nullptr);
    }
    model::TSemanticMap::EndTransaction();
    model::SetOpenSemanticMap(nullptr);
    return scripts.All;
  }

  fs::path FFolder;
};

// Each branch writes a marker of its own: the scripts keep the markers of
// the branches that can run. (The project's own body is not folded.)
TEST_F(CodeOptimizer, ConstantConditionsLoseTheBranchThatNeverRuns) {
  const std::string source = R"(unit Flags;

interface

procedure Run;

implementation

const
  Off = False;
  On = True;
  Mixed = False or True;

procedure Run;
begin
  if False then WriteLn('literal-false-then') else WriteLn('literal-false-else');
  if True then WriteLn('literal-true-then') else WriteLn('literal-true-else');
  if Off then WriteLn('const-false-then');
  if On then WriteLn('const-true-then') else WriteLn('const-true-else');
  if Mixed then WriteLn('mixed-then') else WriteLn('mixed-else');
  if not False then WriteLn('not-false-then') else WriteLn('not-false-else');
end;

end.
)";
  const struct {
    const char *Marker;
    bool Kept;
  } cases[] = {
      {"literal-false-then", false}, {"literal-false-else", true}, {"literal-true-then", true},
      {"literal-true-else", false},  {"const-false-then", false},  {"const-true-then", true},
      {"const-true-else", false},    {"mixed-then", true},         {"mixed-else", true},
      {"not-false-then", true},      {"not-false-else", true},
  };
  const std::string plain = Generate(source, false);
  // Starts at -1, so a count that was never written cannot pass for a result.
  int32_t folded = -1;
  const std::string optimised = Generate(source, true, &folded);
  // Four of the six conditions fold: the two literals, Off and On. Mixed and "not False" are
  // constant too, but they are expressions and not a plain literal or constant name with a literal
  // value, and both of their branches stay.
  EXPECT_EQ(folded, 4);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Marker);
    EXPECT_NE(plain.find(c.Marker), std::string::npos) << "without the pass every branch is written";
    EXPECT_EQ(optimised.find(c.Marker) != std::string::npos, c.Kept);
  }
}

// What nothing reaches from the programme's statements is left out of the
// scripts; an "Optimize=False" attribute, a used class's override of a used
// virtual method and what a used routine calls stay.
TEST_F(CodeOptimizer, UnusedDeclarationsAreLeftOut) {
  // Shape is declared as TShape but created as TCircle, so the call of Name goes through the
  // virtual method. TSquare and TIdle are never mentioned in a statement, Helper is reached only
  // through Run, and Kept is called by nobody.
  const std::string source = R"(unit Flags;

interface

type
  TShape = class
  public
    function Name: string; virtual;
  end;
  TCircle = class(TShape)
  public
    function Name: string; override;
  end;
  TSquare = class(TShape)
  public
    function Name: string; override;
  end;
  TIdle = class
  public
    procedure Hidden;
  end;

procedure Run;
procedure Unused;
procedure Kept; ['Optimize=False'];

implementation

function TShape.Name: string;
begin
  Result := 'shape-name';
end;

function TCircle.Name: string;
begin
  Result := 'circle-name';
end;

function TSquare.Name: string;
begin
  Result := 'square-name';
end;

procedure TIdle.Hidden;
begin
  WriteLn('idle-method');
end;

procedure Helper;
begin
  WriteLn('helper-routine');
end;

procedure Unused;
begin
  WriteLn('unused-routine');
end;

procedure Kept;
begin
  WriteLn('kept-routine');
end;

procedure Run;
var
  Shape: TShape;
begin
  Helper;
  Shape := TCircle.Create;
  WriteLn(Shape.Name);
end;

end.
)";
  // "shape-name" stays although no TShape is created, because the call names TShape's method.
  // "square-name" overrides the same method but goes, as its class is unused.
  const struct {
    const char *Marker;
    bool Kept;
  } cases[] = {
      {"helper-routine", true}, {"unused-routine", false}, {"kept-routine", true}, {"shape-name", true},
      {"circle-name", true},    {"square-name", false},    {"idle-method", false},
  };
  // Three versions of one source: no marking, marking with the switch on, and marking with the
  // switch off. Only the second may lose markers.
  const std::string plain = Generate(source, false);
  const std::string marked = Generate(source, false, nullptr, true);
  const std::string switchedOff = Generate(source, false, nullptr, true, false);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Marker);
    EXPECT_NE(plain.find(c.Marker), std::string::npos) << "without the pass everything is written";
    EXPECT_NE(switchedOff.find(c.Marker), std::string::npos) << "with the switch off everything counts as used";
    EXPECT_EQ(marked.find(c.Marker) != std::string::npos, c.Kept);
  }
}

} // namespace
} // namespace bravel::compiler::build
