// The declaration binder over small units: which declaration each name
// denotes, in which scope order, and the exact reports. Every binding runs
// twice, with and without the lookup tables a programme binding keeps, whose
// answers must be the same.
#include "compiler/binder/tests/BinderFixture.h"

#include "compiler/binder/DeclarationBinder.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/StatementEntities.h"

#include <fstream>
#include <sstream>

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

INSTANTIATE_TEST_SUITE_P(SideTables, DeclarationBinderTest, ::testing::Bool());

} // namespace
} // namespace bravel::compiler::binder::test
