// The declaration binder over small units: which declaration each name
// denotes, in which scope order, and the exact reports. Every binding runs
// twice, with and without the lookup tables a programme binding keeps, whose
// answers must be the same.
#include "compiler/binder/tests/BinderFixture.h"

#include "compiler/binder/DeclarationBinder.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/StatementEntities.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bravel::compiler::binder::test {
namespace {

std::string ReadData(const std::string &name) {
  std::ifstream in(std::string(BRAVEL_TEST_DATA) + "/binder/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs each test with the lookup tables held (true) and without (false).
class DeclarationBinderTest : public BinderFixture, public ::testing::WithParamInterface<bool> {};

struct TBindingCase {
  const char *Unit;
  const char *Name;
  int Line;
  const char *Target;
  int WithIndex; // -1: none
};

// Two units with classes, records, a with statement and names declared in
// other units, bound in the programme's passes.
TEST_P(DeclarationBinderTest, ScopesVisibilityAndDeclarationOrder) {
  for (const char *name : {"Base", "Hidden", "Shapes", "Circles"})
    AddSource(name, ReadData(rtl::LowerCase(name) + ".pas"));
  std::vector<TUnit *> units = Load({"Shapes", "Circles"});
  BindAll(GetParam());

  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{
                               // A unit used by the implementation part is invisible to the interface.
                               "Shapes(29): Undeclared Identifier: THiddenType",
                               "Shapes(53): \"[\" is not expected",
                               // Private members are not seen from a descendant's method in another unit.
                               "Circles(19): Undeclared Identifier: FSecret",
                               // The part after an unknown name is not reported again.
                               "Circles(21): Undeclared Identifier: Undefined",
                               // Protected members are not seen from a routine outside the class.
                               "Circles(26): Undeclared Identifier: FArea",
                           }));

  const TBindingCase cases[] = {
      {"Shapes", "tobject", 8, "System.TClassDeclaration TObject", -1},
      {"Shapes", "String", 14, "System.TPrimitiveType String", -1},
      // type TLoop = array of TLoop: the inner name is the used unit's.
      {"Shapes", "TLoop", 23, "Base.TTypeAssignmentDeclaration TLoop", -1},
      // A class may name itself inside its own declaration.
      {"Shapes", "TNode", 25, "Shapes.TClassDeclaration TNode", -1},
      {"Shapes", "THiddenType", 29, "Nil", -1},
      {"Shapes", "THiddenType", 40, "Hidden.TTypeAssignmentDeclaration THiddenType", -1},
      // Private and protected fields in the class's own unit.
      {"Shapes", "FSecret", 44, "Shapes.TField FSecret", -1},
      {"Shapes", "FArea", 44, "Shapes.TField FArea", -1},
      {"Shapes", "Result", 44, "System.TPrimitiveType Integer", -1},
      // The function's name as an assignment target is its result.
      {"Shapes", "Area", 45, "System.TPrimitiveType Integer", -1},
      {"Shapes", "Total", 52, "System.TPrimitiveType Integer", -1},
      {"Shapes", "Grid", 53, "Shapes.TVariable Grid", -1},
      {"Shapes", "[", 53, "Nil", -1},
      // with First, Second: the later object's member wins.
      {"Shapes", "X", 55, "Shapes.TRecordField X", 1},
      {"Shapes", "X", 57, "Shapes.TRecordField X", 1},
      // A unit-level variable declared on a later line of a Pascal unit is
      // not yet declared: the used unit's variable of that name is taken.
      {"Shapes", "Late", 58, "Base.TVariable Late", -1},
      {"Circles", "TShape", 8, "Shapes.TClassDeclaration TShape", -1},
      // Protected members are seen from a descendant's method in another unit.
      {"Circles", "FArea", 18, "Shapes.TField FArea", -1},
      {"Circles", "FSecret", 19, "Nil", -1},
      {"Circles", "Area", 20, "Shapes.TFunctionHeader Area", -1},
      {"Circles", "Length", 21, "Nil", -1},
      {"Circles", "S", 26, "Circles.TFunctionParameter S", -1},
      {"Circles", "FArea", 26, "Nil", -1},
      {"Circles", "Area", 27, "Shapes.TFunctionHeader Area", -1},
      {"Circles", "Total", 28, "Shapes.TFunctionHeader Total", -1},
  };
  for (const TBindingCase &row : cases) {
    SCOPED_TRACE(std::string(row.Unit) + " " + row.Name + " line " + std::to_string(row.Line));
    TUnit *unit = rtl::SameText(row.Unit, "Shapes") ? units[0] : units[1];
    TReference *part = Part(unit, row.Name, row.Line);
    EXPECT_EQ(Target(part), row.Target);
    if (!part)
      continue;
    EXPECT_EQ(part->GetWithIndex(), row.WithIndex);
    EXPECT_EQ(part->NeedsBinding(), !part->IsResolved());
  }
  EXPECT_TRUE(Part(units[0], "Area", 45)->IsResultReference());
  EXPECT_TRUE(Part(units[0], "Total", 52)->IsResultReference());
  EXPECT_TRUE(Part(units[0], "Result", 44)->IsResultReference());
}


struct TPartCase {
  const char *Name;
  int Line;
  int Occurrence; // which part of that name on the line, from 0
  const char *Target;
};

// Parts after a dot, an index, a dereference or an argument list, the
// literals, and the names of the local scopes of a routine.
TEST_P(DeclarationBinderTest, MembersLiteralsAndLocalScopes) {
  AddSource("Base", ReadData("base.pas"));
  AddSource("Members", ReadData("members.pas"));
  TUnit *unit = Load({"Members"}).front();
  BindAll(GetParam());

  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{
                               // An object type without parent.
                               "Members(48): Ancestor class not found",
                               "Members(53): Undeclared Identifier: Show",
                           }));
  const TPartCase cases[] = {
      // Literals: a real needs a point or an "e" before any "$".
      {"1.5", 35, 0, "System.TPrimitiveType Real"},
      {"15", 35, 0, "System.TPrimitiveType Integer"},
      {"$1E", 37, 0, "System.TPrimitiveType Integer"},
      {"x", 75, 0, "System.TPrimitiveType Char"},
      {"\r", 76, 0, "System.TPrimitiveType Char"}, // #13
      {"", 77, 0, "System.TPrimitiveType String"},
      {"nil", 90, 0, "System.TPrimitiveType Pointer"},
      // The fields of a typed record constant.
      {"X", 36, 0, "Members.TRecordField X"},
      {"Y", 36, 0, "Members.TRecordField Y"},
      // Property accessors in the class.
      {"FCount", 21, 0, "Members.TField FCount"},
      {"GetLine", 22, 0, "Members.TFunctionHeader GetLine"},
      // An indexed property indexed; the parameter of the method.
      {"[", 43, 0, "System.TPrimitiveType String"},
      {"Index", 43, 0, "Members.TFunctionParameter Index"},
      {"inherited", 48, 0, "Nil"},
      {"inherited", 53, 0, "Members.TClassDeclaration TItem"},
      {"Self", 54, 0, "Members.TClassDeclaration TShown"},
      {"FCount", 54, 0, "Members.TField FCount"},
      {"Count", 54, 0, "Members.TProperty Count"},
      // p^.x and p.x.
      {"^", 70, 0, "Members.TRecordDeclaration TPoint"},
      {"X", 70, 0, "Members.TRecordField X"},
      {"Y", 70, 0, "Members.TRecordField Y"},
      {"Limit", 70, 0, "Members.TConstant Limit"},
      // The fields of a record's variants.
      {"Radius", 71, 0, "Members.TRecordField Radius"},
      {"Height", 71, 0, "Members.TRecordField Height"},
      // A constructor through a class reference; an array element.
      {"Create", 72, 0, "System.TFunctionHeader Create"},
      {"Count", 72, 0, "Members.TProperty Count"},
      {"[", 72, 0, "Members.TListMember Member"},
      {"Count", 72, 1, "Members.TProperty Count"},
      // The default property, and the array property named.
      {"[", 73, 0, "System.TPrimitiveType String"},
      {"[", 73, 1, "System.TPrimitiveType String"},
      // A character of a string.
      {"[", 74, 0, "System.TPrimitiveType Char"},
      {"lcB", 78, 0, "Members.TEnumeratedTypeValue lcB"},
      // A unit name before the dot, a function's call, an enumerated value
      // of the unit.
      {"Base", 79, 0, "Base.TUnit Base"},
      {"Late", 79, 0, "Base.TVariable Late"},
      {"(", 79, 0, "System.TPrimitiveType String"},
      {"(", 79, 1, "System.TPrimitiveType Integer"},
      {"clGreen", 79, 0, "Members.TEnumeratedTypeValue clGreen"},
      // A type cast takes the type; a method after it.
      {"(", 80, 0, "Members.TClassDeclaration TItem"},
      {"GetLine", 80, 0, "Members.TFunctionHeader GetLine"},
      // A procedure's argument list denotes nothing.
      {"(", 81, 0, "Nil"},
      // New(P, Init) of an object type names the object's method.
      {"Init", 82, 0, "Members.TFunctionHeader Init"},
      {"lcA", 84, 0, "Members.TEnumeratedTypeValue lcA"},
      {"E", 87, 0, "Members.TVariable E"},
      {"Message", 87, 0, "System.TField Message"},
      {"Done", 89, 0, "Members.TLabelEntity Done"},
      {"Origin", 91, 0, "Members.TConstant Origin"},
      // A value in parentheses goes on as a designator.
      {"", 92, 0, "Members.TClassDeclaration TShown"},
      {"GetLine", 92, 0, "Members.TFunctionHeader GetLine"},
      {"(", 92, 0, "System.TPrimitiveType String"},
      {"", 93, 0, "Members.TPointerTypeDeclaration PPoint"},
      {"^", 93, 0, "Members.TRecordDeclaration TPoint"},
      {"Y", 93, 0, "Members.TRecordField Y"},
      // Also at the start of a statement: an assignment's target, a call.
      {"", 94, 0, "Members.TPointerTypeDeclaration PPoint"},
      {"X", 94, 0, "Members.TRecordField X"},
      {"", 95, 0, "Members.TClassDeclaration TShown"},
      {"GetLine", 95, 0, "Members.TFunctionHeader GetLine"},
  };
  for (const TPartCase &row : cases) {
    SCOPED_TRACE(std::string(row.Name) + " line " + std::to_string(row.Line));
    std::vector<TReference *> parts = Parts(unit, row.Name, row.Line);
    ASSERT_GT(parts.size(), size_t(row.Occurrence));
    EXPECT_EQ(Target(parts[size_t(row.Occurrence)]), row.Target);
  }
  // An argument list that denotes nothing needs no binding; an unknown
  // part does.
  EXPECT_FALSE(Parts(unit, "(", 81).front()->NeedsBinding());
  EXPECT_TRUE(Parts(unit, "Show", 53).front()->NeedsBinding());
}

struct TOrderCase {
  const char *File;
  TUnitLanguage Language;
  std::vector<std::string> Diagnostics;
  const char *Late;
  const char *Counter;
};

// A unit-level variable used on a line before its declaration: a Pascal
// unit has not declared it yet (the search goes on to the used units), the
// other dialects have.
TEST_P(DeclarationBinderTest, UnitVariablesDeclaredLaterOnlyInPascal) {
  const TOrderCase cases[] = {
      {"later.pas", TUnitLanguage::Pascal, {"Later(14): Undeclared Identifier: Counter"}, "Base.TVariable Late", "Nil"},
      {"later.cs", TUnitLanguage::CSharp, {}, "Later.TVariable Late", "Later.TVariable Counter"},
  };
  for (const TOrderCase &row : cases) {
    SCOPED_TRACE(row.File);
    TearDown();
    SetUp();
    AddSource("Base", ReadData("base.pas"));
    AddSource("Later", ReadData(row.File), row.Language);
    TUnit *unit = Load({"Later"}).front();
    BindAll(GetParam());
    EXPECT_EQ(Diagnostics(), row.Diagnostics);
    EXPECT_EQ(Target(Parts(unit, "Late").back()), row.Late);
    EXPECT_EQ(Target(Parts(unit, "Counter").back()), row.Counter);
  }
}

// A primitive type of a used unit is offered by the language of the unit
// that names it: the other dialects' spellings of the base types reach
// only their own dialects, whatever the language of the unit declaring them;
// in a C-style cast the type of a name wins over a routine of that name.
TEST_P(DeclarationBinderTest, UsedUnitsPrimitiveTypesFollowTheNamingUnitsLanguage) {
  AddSource("Spellings", R"(unit Spellings;
interface
type
  int = Primitive; ['MappedTo=Integer', 'Language=CSharp,Java'];
  Currency = Primitive; ['Language=Pascal,Basic'];
function Int(X: Real): Real;
implementation
function Int(X: Real): Real; begin Result := X; end;
end.
)");
  AddSource("Shop", R"(imports Spellings;
namespace Shop
{
    public class Till
    {
        public int Count;
        public Currency Total;
        public int Whole(Real value)
        {
            return (int)value;
        }
    }
}
)",
            TUnitLanguage::CSharp);
  AddSource("Ledger", R"(unit Ledger;
interface
uses Spellings;
var
  Count: int;
  Total: Currency;
implementation
end.
)");
  std::vector<TUnit *> units = Load({"Shop", "Ledger"});
  BindAll(GetParam());
  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{"Shop(7): Undeclared Identifier: Currency",
                                                     "Ledger(5): Undeclared Identifier: int"}));
  EXPECT_EQ(Target(Part(units[0], "int", 6)), "Spellings.TPrimitiveType int");
  // In a cast the type wins over the routine of the same name.
  EXPECT_EQ(Target(Part(units[0], "int", 10)), "Spellings.TPrimitiveType int");
  EXPECT_EQ(Target(Part(units[1], "Currency")), "Spellings.TPrimitiveType Currency");
}

// One index per dimension: the indexes beyond an array's dimensions index
// its element, so G[I, J] of an array of arrays is G[I][J].
TEST_P(DeclarationBinderTest, IndexesBeyondTheDimensionsIndexTheElement) {
  AddSource("Grids", R"(unit Grids;
interface
type
  TGrid = array of array of Integer;
  TCube = array of array of array of Char;
  TBoard = array[0..2, 0..2] of String;
var
  Grid: TGrid;
  Cube: TCube;
  Board: TBoard;
implementation
initialization
  Grid[1, 2] := 3;
  Grid[1][2] := 3;
  Grid[1] := nil;
  Cube[1, 2, 3] := 'x';
  Cube[1, 2][3] := 'y';
  Board[1, 2] := 'z';
end.
)");
  TUnit *unit = Load({"Grids"}).front();
  BindAll(GetParam());
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  auto typeName = [](const TReference *part) {
    const auto *type = part ? EntityAs<TDeclaration>(part->GetResolvedType(false)) : nullptr;
    return type ? type->GetName() : std::string("Nil");
  };
  const struct {
    int Line;
    std::vector<std::string> Types; // of the line's index parts, in order
  } cases[] = {
      {13, {"Integer"}},
      {14, {"_tTGrid", "Integer"}},
      {15, {"_tTGrid"}},
      {16, {"Char"}},
      {17, {"_t_tTCube", "Char"}},
      {18, {"String"}},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE("line " + std::to_string(row.Line));
    std::vector<std::string> types;
    for (const TReference *part : Parts(unit, "[", row.Line))
      types.push_back(typeName(part));
    EXPECT_EQ(types, row.Types);
  }
}

// A local variable taken on a line before its declaration (as the dialects
// that declare inside statements allow) is bound, and warned about whether
// or not the binding reports.
TEST_P(DeclarationBinderTest, LocalVariableUsedBeforeItsDeclarationIsWarnedAbout) {
  AddSource("Local", R"(unit Local;
interface
implementation
procedure Run;
var
  Total: Integer;
begin
  Total := 1;
end;
end.
)");
  TUnit *unit = Load({"Local"}).front();
  TReference *use = Part(unit, "Total", 8);
  auto *variable = EntityAs<TVariable>(unit->GetBlock()->GetFunctions()->Item<TFunctionHeader>(0)->GetBlock()->GetVariables()->GetItem(0));
  ASSERT_NE(variable, nullptr);
  variable->SetRange(TSourcePosition::Pack(9, 2), TSourcePosition::Pack(9, 16));
  EXPECT_TRUE(BindReference(use, bmAll, false));
  EXPECT_EQ(Target(use), "Local.TVariable Total");
  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{"Local(8): Variable Total is used before declaration"}));
  ASSERT_EQ(FSink.Warnings.size(), 1u);
  EXPECT_TRUE(FSink.Warnings.front()->Is<TCompilerWarning>());
}

// Documentation imports resolve through the binder's rules (a member of an
// ancestor after a class name, a declaration of a used unit by its name
// alone) and leave no trace in the declarations' reference lists.
TEST_P(DeclarationBinderTest, DocumentationImportsBindWithoutListingTheirParts) {
  AddSource("Base", ReadData("base.pas"));
  AddSource("Docs", R"(unit Docs;
interface
uses Base;
type
  TParent = class
    Size: Integer;
  end;
  TChild = class(TParent)
  end;
implementation
end.
)");
  TUnit *unit = Load({"Docs"}).front();
  BindAll(GetParam());
  auto describe = [&](TCodeEntity *owner, std::vector<std::string> lines) {
    auto *description = new TDescription(owner);
    description->SetKind(TDescription::KindSource);
    for (const std::string &line : lines)
      description->GetText()->Add(line);
    static_cast<TDeclaration *>(owner)->SetDescription(description);
    return description;
  };
  auto *parent = EntityAs<TClassDeclaration>(unit->GetBlock()->GetTypes()->FindByName("TParent"));
  auto *child = EntityAs<TClassDeclaration>(unit->GetBlock()->GetTypes()->FindByName("TChild"));
  TUnit *base = FServer->FindUnit("Base");
  ASSERT_TRUE(parent && child && base);
  auto *size = EntityAs<TField>(parent->GetFields()->GetItem(0));
  auto *late = EntityAs<TVariable>(base->GetBlock()->GetVariables()->GetItem(0));
  describe(size, {"(** Its size. *)"});
  describe(late, {"(** Set late. *)"});
  TDescription *imports = describe(child, {"(** Child", "@import TChild.Size", "@import Late *)"});
  const int32_t sizeReferences = EntityListCount(size->GetReferences());
  const int32_t lateReferences = EntityListCount(late->GetExternalReferences());

  const foundation::TStartupStep binding = ImportBinderStep();
  binding.Install();
  const std::string text = imports->GetCleanText();
  binding.Uninstall();
  EXPECT_EQ(text, "Child\r\nIts size. \r\nSet late. ");
  EXPECT_EQ(EntityListCount(size->GetReferences()), sizeReferences);
  EXPECT_EQ(EntityListCount(late->GetExternalReferences()), lateReferences);
  EXPECT_TRUE(FSink.Errors.empty());
}

// Binding never raises and reports nothing for parts it cannot place.
TEST_P(DeclarationBinderTest, PartsOutsideAnyUnitStayUnbound) {
  EXPECT_FALSE(BindReference(nullptr, bmAll, true));
  auto *loose = new TReference(nullptr);
  loose->SetName("Anything");
  EXPECT_FALSE(BindReference(loose, bmAll, true));
  EXPECT_FALSE(loose->IsResolved());
  EXPECT_TRUE(loose->NeedsBinding());
  EXPECT_TRUE(FSink.Errors.empty());
  ReleaseEntity(loose);
}

// Every unit of the loaders' corpora, in all four dialects, syntax errors
// and all: binding leaves each part either bound or marked as needing
// binding, and never raises.
TEST_P(DeclarationBinderTest, LoaderCorporaBindWithoutFaults) {
  const std::pair<const char *, TUnitLanguage> corpora[] = {
      {"pascal", TUnitLanguage::Pascal},
      {"basic", TUnitLanguage::Basic},
      {"csharp", TUnitLanguage::CSharp},
      {"java", TUnitLanguage::Java},
  };
  int bound = 0;
  for (const auto &[folder, language] : corpora) {
    const std::string path = std::string(BRAVEL_SOURCE_DIR) + "/compiler/loaders/tests/data/" + folder;
    for (const auto &entry : std::filesystem::directory_iterator(path)) {
      if (!entry.is_regular_file())
        continue;
      SCOPED_TRACE(entry.path().string());
      TearDown();
      SetUp();
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string name = entry.path().stem().string();
      AddSource(name, text.str(), language);
      loaders::TProgrammeLoader loader(FServer, nullptr);
      loader.ParseUnit(FServer->CreateUnit("System"));
      TUnit *unit = FServer->CreateUnit(name);
      loader.ParseUnit(unit);
      loader.LoadUsedUnits(true);
      BindAll(GetParam());
      std::vector<TReference *> references;
      unit->CollectReferences(references);
      for (TReference *reference : references) {
        EXPECT_TRUE(reference->IsResolved() || reference->NeedsBinding() || reference->IsSymbolChar('('))
            << reference->GetName() << " line " << reference->GetStartLine() + 1;
        bound += reference->IsResolved() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(bound, 1000);
}

// The names a generator adds for serialisation may be missing from a
// programme without an error; the same names written in the source are
// reported.
TEST_P(DeclarationBinderTest, ImplicitSerializerNamesNeverReport) {
  AddSource("Plain", "unit Plain;\ninterface\nimplementation\nend.\n");
  TUnit *unit = Load({"Plain"}).front();
  const struct {
    const char *Name;
    bool Implicit;
    size_t Errors;
  } cases[] = {
      {"TSerializable", true, 0}, {"TSerializer", true, 0}, {"TSerializable", false, 1}, {"TOther", true, 1}};
  for (const auto &row : cases) {
    SCOPED_TRACE(std::string(row.Name) + (row.Implicit ? " implicit" : ""));
    FSink.Errors.clear();
    auto *reference = new TReference(unit->GetBlock(), row.Implicit);
    reference->SetName(row.Name);
    EXPECT_FALSE(BindReference(reference, bmAll, true));
    EXPECT_EQ(FSink.Errors.size(), row.Errors);
    ReleaseEntity(reference);
  }
}

class DeclarationBinderThreads : public BinderFixture {};

// The compiler thread (reporting) and intellisense (silent) bind at the
// same time, each in a transaction of its own: neither one's report switch
// reaches the other's bindings.
TEST_F(DeclarationBinderThreads, ReportSwitchStaysWithItsThread) {
  std::string text = "unit Unknown;\ninterface\nimplementation\nprocedure Run;\nbegin\n";
  for (int at = 0; at < 20; ++at)
    text += "  Missing" + std::to_string(at) + " := 1;\n";
  text += "end;\nend.\n";
  AddSource("Unknown", text);
  Load({"Unknown"});
  FSinkScope.reset();
  TSemanticMap::EndTransaction();

  constexpr int Rounds = 50;
  auto bindAll = [&](TTransactionKind kind, bool report, size_t &errors, bool &began) {
    TCollectingDiagnosticSink sink;
    TDiagnosticSinkScope scope(&sink);
    began = FMap->BeginTransaction(kind);
    if (!began)
      return;
    auto *programme = static_cast<TProgramme *>(FMap->GetServerProgramme());
    std::vector<TReference *> references;
    programme->FindUnit("Unknown")->CollectReferences(references);
    for (int round = 0; round < Rounds; ++round)
      for (TReference *reference : references)
        if (reference->GetTokenKind() == TReference::TokenIdentifier)
          BindReference(reference, bmAll, report);
    TSemanticMap::EndTransaction();
    errors = sink.Errors.size();
  };
  size_t reported = 0, silent = 0;
  bool compilerBegan = false, intellisenseBegan = false;
  std::thread compiler([&] { bindAll(TTransactionKind::Write, true, reported, compilerBegan); });
  std::thread intellisense([&] { bindAll(TTransactionKind::None, false, silent, intellisenseBegan); });
  compiler.join();
  intellisense.join();
  ASSERT_TRUE(compilerBegan && intellisenseBegan);
  EXPECT_EQ(reported, size_t(20 * Rounds));
  EXPECT_EQ(silent, 0u);
  ASSERT_TRUE(FMap->BeginTransaction(TTransactionKind::Write));
}

INSTANTIATE_TEST_SUITE_P(SideTables, DeclarationBinderTest, ::testing::Bool());

} // namespace
} // namespace bravel::compiler::binder::test
