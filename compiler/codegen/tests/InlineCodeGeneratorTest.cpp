// The inline generator base: the uses clause and declarations added to a
// class of a loaded unit.
#include "compiler/codegen/InlineCodeGenerator.h"

#include "GeneratorFixture.h"
#include "NodeRunner.h"
#include "compiler/codegen/InlineMagic.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::compiler::codegen::test {
namespace {

// Puts the source of Page in place before each test. Its one class, TPage, starts with a single
// field, Title, so whatever else a test finds in the class was added through the generator.
class InlineGenerator : public GeneratorFixture {
protected:
  void SetUp() override {
    GeneratorFixture::SetUp();
    AddSource("Page", R"(program Page;
type
  TPage = class
  public
    Title: String;
  end;
begin
end.
)");
  }
};

TEST_F(InlineGenerator, AddsFieldsMethodsPropertiesAndParametersToAClassOfTheUnit) {
  TProgramme *programme = LoadOpen("Page");
  TUnit *unit = programme->GetProjectUnit();
  TInlineCodeGenerator generator(programme, unit);
  // Class names are looked up without regard to case: "tpage" finds TPage.
  TClassDeclaration *page = generator.FindClass("tpage");
  ASSERT_NE(page, nullptr);
  // The lookup takes classes only; Title is a name in the unit's source, but it is a field.
  EXPECT_EQ(generator.FindClass("Title"), nullptr);

  // The new field must be the very object the class's own field list returns, since that list is
  // what later lookups go through.
  TField *field = generator.AddField("TPage", "Count", "Integer");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(page->GetFields()->FindByName("count"), field);
  EXPECT_EQ(field->GetTypeReference()->GetName(), "Integer");
  EXPECT_TRUE(field->GetTypeReference()->IsTypeReference());

  // Kind 0 makes a constructor. No result type is passed, yet the header refers to TPage, because
  // a constructor yields its own class.
  TFunctionHeader *create = generator.AddMethod("TPage", "Create", 0, "", fdVirtual);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->GetFunctionKind(), TFunctionKind::Constructor);
  EXPECT_EQ(create->GetTypeReference()->GetName(), "TPage");
  EXPECT_TRUE(create->GetDirectives() & fdVirtual);
  EXPECT_TRUE(generator.HasMethod("tpage", "create"));
  // Mode 2 is expected to arrive as ModeConst. The parameter goes on the header that AddMethod
  // returned, so the method must have been added first.
  generator.AddParameter(create, "Owner", 2, "TObject");
  ASSERT_EQ(EntityListCount(create->GetParametersField()), 1);
  auto *parameter = create->GetParametersField()->Item<TFunctionParameter>(0);
  EXPECT_EQ(parameter->GetName(), "Owner");
  EXPECT_EQ(parameter->GetParameterMode(), TFunctionParameter::ModeConst);

  TFunctionHeader *size = generator.AddMethod("TPage", "Size", 3, "Integer", 0);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetTypeReference()->GetName(), "Integer");
  // Kind 2 with an empty type name leaves the type reference null, where kind 3 above carries
  // Integer.
  EXPECT_EQ(generator.AddMethod("TPage", "Clear", 2, "", 0)->GetTypeReference(), nullptr);

  // The last two arguments name the reader and the writer. Count was added as a field above; the
  // empty writer name leaves GetWriter null.
  TProperty *property = generator.AddProperty("TPage", "Total", "Integer", "Count", "");
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->GetReader()->GetName(), "Count");
  EXPECT_EQ(property->GetWriter(), nullptr);
  EXPECT_EQ(page->GetProperties()->FindByName("total"), property);
  EXPECT_TRUE(FOpenSink.Errors.empty());
}

TEST_F(InlineGenerator, UnknownClassGivesNothingAndOneError) {
  TProgramme *programme = LoadOpen("Page");
  TInlineCodeGenerator generator(programme, programme->GetProjectUnit());
  // A class that is not found gives a null result and an error on the sink, so a caller has to
  // check the pointer before using it.
  EXPECT_EQ(generator.AddField("TNone", "X", "Integer"), nullptr);
  ASSERT_EQ(FOpenSink.Errors.size(), 1u);
  EXPECT_NE(FOpenSink.Errors.front().find("Cannot locate class \"TNone\" in module page"), std::string::npos)
      << FOpenSink.Errors.front();
  // Every failed call reports for itself: one error after AddField, three after these two more
  // calls.
  EXPECT_EQ(generator.AddMethod("TNone", "M", 2, "", 0), nullptr);
  EXPECT_EQ(generator.AddProperty("TNone", "P", "Integer", "", ""), nullptr);
  EXPECT_EQ(FOpenSink.Errors.size(), 3u);
}

TEST_F(InlineGenerator, WritesTheUsesClauseOneNameALine) {
  // Neither programme nor unit is given: writing text needs only the output buffer, and FindClass
  // answers null when there is no unit to search.
  TInlineCodeGenerator generator(nullptr, nullptr);
  // An empty list writes nothing at all, not even the word Uses, which would leave a clause
  // without names.
  generator.WriteUses({});
  EXPECT_EQ(generator.Output(), "");
  generator.WriteUses({"SystemForm", "Orders"});
  EXPECT_EQ(generator.Output(), "Uses\r\n    SystemForm,\r\n    Orders;\r\n");
  EXPECT_EQ(generator.FindClass("TPage"), nullptr);
}

// A document generator that declares a variable and a routine and writes
// the routine's body.
// The generator of the unit "Helper", registered while a run goes.
template <class TGenerator>
struct THelperGenerators : loaders::TInlineGeneratorFactory {
  // Only Helper gets a generator; for another unit, such as the Host programme, the answer is null
  // and no text is added.
  std::unique_ptr<loaders::TInlineCodeGenerator> MakeGenerator(TProgramme *programme, TUnit *unit) override {
    if (unit->GetName() != "Helper")
      return nullptr;
    return MakeInlineMagic(std::make_unique<TGenerator>(programme, unit));
  }
  template <class TRun>
  auto Run(TRun run) {
    // The registration lasts as long as this scope. The value of run() is computed before the
    // scope ends, so the whole run sees the factory and nothing after it does.
    foundation::TScopedService<loaders::TInlineGeneratorFactory> registered(*this);
    return run();
  }
};

class TCountingGenerator final : public TInlineCodeGenerator {
public:
  using TInlineCodeGenerator::TInlineCodeGenerator;
  // The heading of Added goes with the declarations and its body with the implementation, as in a
  // handwritten unit. Another test compares this text literally, so a change here must be made
  // there too.
  void WriteDeclarationsSource() override {
    WriteLn("var");
    WriteLn("  Extra: Integer;");
    WriteLn("procedure Added;");
  }
  void WriteImplementationSource() override {
    WriteLn("procedure Added;");
    WriteLn("begin");
    WriteLn("  Extra := Extra + 1;");
    WriteLn("end;");
  }
};

// Neither source declares Extra or Added; both come from the generator. Host sets Extra to 40 and
// calls Added twice, giving 42. Show, from Helper's own text, prints it first and Host prints it
// again, so both units share one variable.
TEST_F(InlineGenerator, MagicTextsAreLoadedIntoTheUnitAndRun) {
  AddSource("Host", R"(program Host;
uses
  Helper;
begin
  Extra := 40;
  Added;
  Added;
  Show;
  WriteLn(Extra);
end.
)");
  AddSource("Helper", R"(unit Helper;
interface
procedure Show;
implementation
procedure Show;
begin
  WriteLn('show ', Extra);
end;
initialization
end.
)");
  THelperGenerators<TCountingGenerator> helper;
  // Loading and generating both have to happen inside Run, while the factory is registered.
  const TScripts scripts = helper.Run([&] { return Generate("Host", {}); });
  ASSERT_EQ(scripts.Texts.count("host.js"), 1u);
  // The check that a script was made has already run; only its execution is skipped when node is
  // missing.
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  std::string output;
  EXPECT_EQ(testing::RunNode(scripts.Texts.at("host.js"), "", output), 0) << output;
  EXPECT_EQ(output, "show 42\n42\n");
}

// Statements put before a unit's initialization use what the unit
// declares: its own variables and routines, and those the generator added.
class TStartingGenerator final : public TInlineCodeGenerator {
public:
  using TInlineCodeGenerator::TInlineCodeGenerator;
  void WriteDeclarationsSource() override { WriteLn("var Added: Integer;"); }
  // Twice is declared only in the implementation part of Helper, so these statements must be
  // resolved inside the unit, not through its interface.
  void WriteInitializationSource() override {
    WriteLn("Own := Own + 5;");
    WriteLn("Added := Twice(Own);");
  }
};

// Own starts at 0; the added statements make it 5 and Added 10, then the unit's own line makes Own
// 6. The other order would print "6 12", so the output proves the order.
TEST_F(InlineGenerator, StatementsBeforeInitializationUseTheUnitsNames) {
  AddSource("Host", R"(program Host;
uses
  Helper;
begin
  WriteLn(Own, ' ', Added);
end.
)");
  AddSource("Helper", R"(unit Helper;
interface
var
  Own: Integer;
implementation
function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;
initialization
  Own := Own + 1;
end.
)");
  THelperGenerators<TStartingGenerator> helper;
  const TScripts scripts = helper.Run([&] { return Generate("Host", {}); });
  ASSERT_EQ(scripts.Texts.count("host.js"), 1u);
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  std::string output;
  EXPECT_EQ(testing::RunNode(scripts.Texts.at("host.js"), "", output), 0) << output;
  // The injected statements run first, then the unit's own.
  EXPECT_EQ(output, "6 10\n");
}

TEST_F(InlineGenerator, OnlyUnitsThatTakeInlineCodeGetMagicTexts) {
  TProgramme *programme = LoadOpen("Page");
  TUnit *unit = programme->GetProjectUnit();
  struct Case {
    TUnitItemKind kind;
    bool withItem;
    bool declarations;
  };
  // Module and Generic units take inline code without a project item. Form and Page units without
  // one take none, while Form and Widget units with one do.
  const Case cases[] = {
      {TUnitItemKind::Module, false, true},  {TUnitItemKind::Generic, false, true},
      {TUnitItemKind::Form, false, false},   {TUnitItemKind::Form, true, true},
      {TUnitItemKind::Page, false, false},   {TUnitItemKind::Widget, true, true},
  };
  for (const Case &c : cases) {
    // Names the failing case in one number: the kind times ten, plus one when an item is given.
    SCOPED_TRACE(int(c.kind) * 10 + c.withItem);
    // The same unit serves all cases, so its kind is set anew in each turn before the generator is
    // made.
    unit->SetItemKind(uint8_t(c.kind));
    TCountingGenerator generator(programme, unit);
    EXPECT_EQ(generator.ItemInfo(), nullptr) << "the folder project lists no items";
    if (c.withItem) {
      TProgrammeItem item;
      item.Name = "Page";
      item.Kind = uint8_t(c.kind);
      generator.SetProjectItem(item);
    }
    EXPECT_EQ(generator.HasInlineCode(), c.declarations);
    // Text 0 is the declarations text. A unit that takes no inline code gets an empty string,
    // although the generator would have lines to write.
    EXPECT_EQ(generator.RunInlineMagic(0), c.declarations ? "var\r\n  Extra: Integer;\r\nprocedure Added;\r\n" : "");
    // The uses clause is asked of every unit; each text stands alone.
    EXPECT_EQ(generator.RunInlineMagic(4), "");
    // The generator writes nothing for this text, and the declarations written for text 0 must not
    // show up in it.
    EXPECT_EQ(generator.RunInlineMagic(6), "");
  }
}

} // namespace
} // namespace bravel::compiler::codegen::test
