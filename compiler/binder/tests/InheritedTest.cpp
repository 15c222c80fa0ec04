// "inherited" without a method name as a statement: it loads without a
// report wherever a statement may end, and binds to the parent class of the
// enclosing method's class, in the unit or across units, with and without
// the lookup tables a programme binding keeps.
#include "compiler/binder/tests/BinderFixture.h"

#include "compiler/model/BlockEntities.h"

namespace bravel::compiler::binder::test {
namespace {

constexpr const char *ShapesUnit = R"(unit Shapes;
interface
type
  TShape = class
    constructor Create(Owner: TObject);
    destructor Destroy; override;
    procedure Paint(Canvas: TObject; Scale: Integer); virtual;
    function Area: Integer; virtual;
  end;
implementation
constructor TShape.Create(Owner: TObject); begin end;
destructor TShape.Destroy; begin end;
procedure TShape.Paint(Canvas: TObject; Scale: Integer); begin end;
function TShape.Area: Integer; begin Result := 0; end;
end.
)";

constexpr const char *CirclesUnit = R"(unit Circles;
interface
uses Shapes;
type
  TCircle = class(TShape)
    constructor Create(Owner: TObject);
    destructor Destroy; override;
    procedure Paint(Canvas: TObject; Scale: Integer); override;
    function Area: Integer; override;
  end;
  TRing = class(TCircle)
    procedure Paint(Canvas: TObject; Scale: Integer); override;
  end;
  TLone = class
    procedure Run;
  end;
  TOld = object
    procedure Run;
  end;
procedure Plain;
implementation
constructor TCircle.Create(Owner: TObject);
begin
  inherited;
end;
destructor TCircle.Destroy;
begin
  Free;
  inherited
end;
procedure TCircle.Paint(Canvas: TObject; Scale: Integer);
begin
  if Scale > 1 then inherited else inherited Paint(Canvas, 1);
  repeat
    inherited { once more }
  until True;
end;
function TCircle.Area: Integer;
begin
  try
    inherited;
  finally
    inherited
  end;
end;
procedure TRing.Paint(Canvas: TObject; Scale: Integer);
begin
  inherited;
end;
procedure TLone.Run;
begin
  inherited;
end;
procedure TOld.Run;
begin
  inherited;
end;
procedure Plain;
begin
  inherited;
end;
end.
)";

class InheritedTest : public BinderFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(InheritedTest, BareInheritedBindsToTheParentClass) {
  AddSource("Shapes", ShapesUnit);
  AddSource("Circles", CirclesUnit);
  // Loading reports nothing (the fixture checks it).
  TUnit *unit = Load({"Circles"}).front();
  BindAll(GetParam());

  // Only the two routines without a parent class report, once each.
  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{
                               "Circles(56): Ancestor class not found",
                               "Circles(60): Ancestor class not found",
                           }));
  const struct {
    int Line;
    int Occurrence; // which "inherited" on the line, from 0
    const char *Target;
    const char *Method; // the enclosing method the call stands for
  } cases[] = {
      {24, 0, "Shapes.TClassDeclaration TShape", "Create"},
      {29, 0, "Shapes.TClassDeclaration TShape", "Destroy"},
      {33, 0, "Shapes.TClassDeclaration TShape", "Paint"},
      {35, 0, "Shapes.TClassDeclaration TShape", "Paint"},
      {41, 0, "Shapes.TClassDeclaration TShape", "Area"},
      {43, 0, "Shapes.TClassDeclaration TShape", "Area"},
      // A parent in the same unit; the implicit parent of a class.
      {48, 0, "Circles.TClassDeclaration TCircle", "Paint"},
      {52, 0, "System.TClassDeclaration TObject", "Run"},
      {56, 0, "Nil", "Run"},
      {60, 0, "Nil", "Plain"},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE("line " + std::to_string(entry.Line));
    std::vector<TReference *> parts = Parts(unit, "inherited", entry.Line);
    ASSERT_GT(parts.size(), size_t(entry.Occurrence));
    TReference *part = parts[size_t(entry.Occurrence)];
    EXPECT_EQ(Target(part), entry.Target);
    EXPECT_FALSE(part->GetNext()) << "a bare call stands alone";
    const auto *header = part->FindOwner<TFunctionHeader>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(rtl::SameText(header->GetName(), entry.Method)) << header->GetName();
  }
  // The named form next to a bare one keeps its method part.
  std::vector<TReference *> named = Parts(unit, "inherited", 33);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(Target(named[1]->GetNext()), "Shapes.TFunctionHeader Paint");
}

INSTANTIATE_TEST_SUITE_P(SideTables, InheritedTest, ::testing::Bool());

} // namespace
} // namespace bravel::compiler::binder::test
