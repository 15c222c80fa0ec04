// The validator over loaded and bound units: calls and overloads, operand
// types, headers, classes, assignments, statements, units and properties.
#include "compiler/binder/tests/ValidatorFixture.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/StatementEntities.h"

#include <gmock/gmock.h>

#include <thread>

namespace bravel::compiler::binder::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// One routine body (its lines from line 8 of the unit) over the unit's
// declarations; answers the errors.
struct TBodyCase {
  const char *Name;
  const char *Body;
  // The messages without their line; ExpectBodyErrors puts the line in front. An empty list means
  // that the body must give no error.
  std::vector<std::string> Expected;
};

constexpr const char *BodyUnitHead = R"(unit Body;
interface
type
  TColor = (Red, Green);
  TShape = (Round, Square);
procedure Use(const X);
implementation
)";

std::string BodyUnit(const std::string &declarations, const std::string &body) {
  return std::string(BodyUnitHead) + declarations +
         "procedure Use(const X); begin end;\n"
         "procedure Test(const P: Integer);\n"
         "const Limit = 10; Typed: Integer = 3;\n"
         "var I: Integer; R: Double; S: String; B: Boolean; C: TColor; H: TShape; O: TObject; V: Variant;\n"
         "begin\n" +
         body + "\nend;\nend.\n";
}

// The body's first line in the unit made by BodyUnit with no declarations.
constexpr int BodyLine = 13;

class ValidatorTest : public ValidatorFixture {
protected:
  // Validates each case's body after the declarations and expects exactly
  // its errors, all on the body's line.
  template <class TCases> void ExpectBodyErrors(const std::string &declarations, const TCases &cases, int line) {
    for (const TBodyCase &test : cases) {
      SCOPED_TRACE(test.Name);
      // Each row loads a unit of the same name, and Validate() expects an empty sink before it
      // binds, so the errors of one row would fail the next one without a fresh start.
      Reset();
      Validate("Body", BodyUnit(declarations, test.Body));
      std::vector<std::string> expected;
      for (const std::string &text : test.Expected)
        expected.push_back(std::to_string(line) + ": " + text);
      // The whole list is compared in order: an error too many fails the row just as a missing one
      // does, and an empty expectation demands no errors at all.
      EXPECT_THAT(Errors(), ElementsAreArray(expected));
    }
  }
};

// The Integer overloads are declared first, so the String calls show that the argument decides and
// not the order of declaration. The test looks at the declaration each call refers to after
// validation, because an empty error list alone would not tell which overload was taken.
TEST_F(ValidatorTest, CallIsReboundToTheOverloadItsArgumentsFit) {
  TUnit *unit = Validate("Calls", R"(unit Calls;
interface
procedure Put(A: Integer); overload;
procedure Put(const S: String); overload;
function Make(A: Integer): Integer; overload;
function Make(const S: String): String; overload;
implementation
procedure Put(A: Integer); begin end;
procedure Put(const S: String); begin end;
function Make(A: Integer): Integer; begin Result := A; end;
function Make(const S: String): String; begin Result := S; end;
procedure Test;
var S: String;
begin
  Put('text');
  Put(12);
  S := Make('x');
end;
end.
)");
  EXPECT_THAT(Errors(), IsEmpty());
  // Follows the called name on the given line to the header it is bound to and answers the type of
  // that header's first parameter, the one thing in which the overloads' parameter lists differ.
  auto firstParameterType = [&](int line, const char *name) {
    const auto *header = Part(unit, name, line)->GetDeclaration<TFunctionHeader>();
    const auto *parameter = header->GetParameters()->Item<TFunctionParameter>(0);
    return parameter->GetTypeReference()->GetName();
  };
  EXPECT_EQ(firstParameterType(15, "Put"), "String");
  EXPECT_EQ(firstParameterType(16, "Put"), "Integer");
  // 'x' is a single character, yet the call must land on the String overload and not on the
  // Integer one.
  EXPECT_EQ(firstParameterType(17, "Make"), "String");
}

// The message on argument types names the argument's type first and the parameter's second, the
// other way round from an assignment, where the target comes first. The literal has two characters
// because a literal of one character is typed as Char, which would change the message.
TEST_F(ValidatorTest, CallThatFitsNoOverloadReportsTheLastReason) {
  const std::string declarations = "procedure One(A: Integer); begin end;\n"
                                   "procedure Two(A: Integer); overload; begin end;\n"
                                   "procedure Two(A, B, C: Integer); overload; begin end;\n"
                                   "procedure Opt(A: Integer; B: Integer = 2); begin end;\n";
  const TBodyCase cases[] = {
      {"too many", "One(1, 2);", {"Too many actual parameters. \"One\""}},
      {"not enough", "One;", {"Not enough actual parameters. \"One\""}},
      {"argument type", "One('xy');", {"Incompatible function call parameter types \"String\" and \"Integer\""}},
      // The first overload takes too many, the second too few: the second's
      // reason is the one reported.
      {"last overload's reason", "Two(1, 2);", {"Not enough actual parameters. \"Two\""}},
      {"defaults fill the rest", "Opt(1);", {}},
      {"every argument", "Opt(1, 2);", {}},
  };
  ExpectBodyErrors(declarations, cases, BodyLine + 4);
}

// The operand types are named from left to right and the operator follows in brackets. Its
// spelling is part of the expected text: "DIV" is in capitals although the body writes it small,
// while "and" is not.
TEST_F(ValidatorTest, OperandsMustFitTheirOperator) {
  const TBodyCase cases[] = {
      {"integer with double", "Use(I < R);", {}},
      {"booleans added", "Use(B + B);", {"Incompatible types \"Boolean\" and \"Boolean\" (+)"}},
      {"enumerations of two declarations", "Use(C = H);", {}},
      {"string and integer added", "Use(S + I);", {"Incompatible types \"String\" and \"Integer\" (+)"}},
      {"div of a double", "Use(I div R);", {"Incompatible types \"Integer\" and \"Double\" (DIV)"}},
      {"and of integer and boolean", "Use(I and B);", {"Incompatible types \"Integer\" and \"Boolean\" (and)"}},
      {"integers anded", "Use(I and 3);", {}},
      {"string ordered", "Use(S < 'b');", {}},
      {"string compared with integer", "Use(S = I);", {"Incompatible types \"String\" and \"Integer\" (=)"}},
      {"in a set", "Use(I in [1, 2]);", {}},
      {"class test", "Use(O is TObject);", {}},
      {"variant with a simple type", "Use(V = 3);", {}},
      // The fold goes on from the operator's result type.
      {"folded left to right", "Use(I + 1 + S);", {"Incompatible types \"Integer\" and \"String\" (+)"}},
  };
  // In the fold, I + 1 gives Integer, which then meets the String S. The message therefore names
  // Integer and String, and one error is expected, not one for each operator.
  ExpectBodyErrors("", cases, BodyLine);
}

// An assignment's message names the target's type first and the value's second. A constant with a
// type can be assigned to while one without cannot, which is why BodyUnit declares both Typed and
// Limit. The Variant V is accepted as a condition, where an Integer or a String is refused.
TEST_F(ValidatorTest, AssignmentsAndStatements) {
  const std::string declarations = "type TBox = class\n"
                                   "  FSize: Integer;\n"
                                   "  property Size: Integer read FSize;\n"
                                   "end;\n";
  const TBodyCase cases[] = {
      {"incompatible value", "I := 'xy';", {"Incompatible types \"Integer\" and \"String\""}},
      {"integer to double", "R := I;", {}},
      {"typed constant", "Typed := 4;", {}},
      {"untyped constant", "Limit := 4;", {"Cannot assign to a constant."}},
      {"const parameter", "P := 4;", {"Cannot assign to a constant parameter."}},
      {"read-only property", "TBox(O).Size := 4;", {"Cannot assign to a read-only property."}},
      {"while on an integer", "while I do I := 0;", {"Type of While statement expression must be boolean"}},
      {"if on a string", "if S then I := 0;", {"Type of If statement expression must be boolean"}},
      {"repeat on an integer", "repeat I := 0; until I;", {"Type of repeat statement expression must be boolean"}},
      {"if on a variant", "if V then I := 0;", {}},
      {"if on a comparison", "if I > 2 then I := 0;", {}},
      {"for with a character bound", "for I := 'a' to 3 do R := 0;", {"Incompatible types \"Integer\" and \"Char\""}},
      {"case label of another type", "case I of 'a': R := 0; end;", {"Incompatible types \"Integer\" and \"Char\""}},
      {"case labels of the type", "case C of Red, Green: R := 0; end;", {}},
  };
  ExpectBodyErrors(declarations, cases, BodyLine + 4);
}

// Set literals take their type from their elements: enumerated values,
// ranges and number literals alike.
TEST_F(ValidatorTest, SetLiteralsHaveTheTypeOfTheirElements) {
  // Colours is a set of TColor, so a literal typed as anything but a set of that enumeration would
  // fail the assignments. The empty set has no element to take a type from and must still fit.
  const TBodyCase cases[] = {
      {"enumerated values", "Colours := [Red, Green];", {}},
      {"a range of values", "Colours := [Red..Green];", {}},
      {"the empty set", "Colours := [];", {}},
      {"numbers tested with in", "if I in [1, 2] then I := 0;", {}},
      {"a value tested against a set variable", "if Red in Colours then I := 0;", {}},
  };
  // No row expects an error, so the line is not used. A row that does would need BodyLine + 1, for
  // the one line of declarations.
  ExpectBodyErrors("var Colours: set of TColor;\n", cases, 0);
}

// Low and High give a value of the ordinal type they are given (an array's
// index type, an integer for what has no index range); Succ and Pred take
// any ordinal value and give one of its type.
TEST_F(ValidatorTest, OrdinalIntrinsicsKeepTheirArgumentsType) {
  // Codes and Numbers differ in their index types, an enumeration and a range of numbers, while
  // List has no index range. This separates the results: High(Codes) is a TColor and High(Numbers)
  // and High(List) are integers, although the elements of all three are Integer.
  const std::string declarations = "type\n"
                                   "  TWork = Red..Green;\n"
                                   "  TCodes = array[TColor] of Integer;\n"
                                   "  TNumbers = array[1..3] of Integer;\n"
                                   "  TList = array of Integer;\n"
                                   "var Codes: TCodes; Numbers: TNumbers; List: TList;\n";
  // System declares Succ and Pred with an Int64 parameter and an Int64 result, so going by the
  // header alone would refuse C := Succ(C). The rows that assign a TColor result to an Integer
  // guard the other direction: the type must really be the argument's and not one that fits
  // everything. A Double or a String is no ordinal and is reported against the declared Int64, as
  // in a plain call.
  const TBodyCase cases[] = {
      {"High of an enumeration compared with a value", "B := C = High(TColor);", {}},
      {"Low of an enumeration", "C := Low(TColor);", {}},
      {"High of a value", "C := High(C);", {}},
      {"High of a sub-range is of its base", "C := High(TWork);", {}},
      {"High of an integer type", "B := I < High(Integer);", {}},
      {"High of an array indexed by an enumeration", "C := High(Codes);", {}},
      {"High of an array indexed by numbers", "I := High(Numbers);", {}},
      {"High of a dynamic array", "I := High(List);", {}},
      {"High of a string", "I := Low(S) + High(S);", {}},
      {"High of an enumeration is no integer", "B := I = High(TColor);",
       {"Incompatible types \"Integer\" and \"TColor\" (=)"}},
      {"High of an enumeration-indexed array is no integer", "I := High(Codes);",
       {"Incompatible types \"Integer\" and \"TColor\""}},
      {"Succ of an enumeration value", "C := Succ(C);", {}},
      {"Pred of an enumerated constant", "C := Pred(Green);", {}},
      {"Succ of a boolean", "B := Succ(B);", {}},
      {"Succ of an integer", "I := Succ(I) + Pred(3);", {}},
      {"Succ compared", "B := Succ(Red) = Green;", {}},
      {"Succ of a double", "R := Succ(R);", {"Incompatible function call parameter types \"Double\" and \"Int64\""}},
      {"Pred of a string", "S := Pred(S);", {"Incompatible function call parameter types \"String\" and \"Int64\""}},
      {"Succ of an enumeration is no integer", "I := Succ(C);", {"Incompatible types \"Integer\" and \"TColor\""}},
  };
  ExpectBodyErrors(declarations, cases, BodyLine + 6);
}

// A value taken with "@" is an address, whatever it is the address of.
TEST_F(ValidatorTest, AnAddressIsAPointer) {
  const std::string declarations = "procedure Fill(P: Pointer); begin end;\n"
                                   "var Ptr: Pointer;\n";
  const TBodyCase cases[] = {
      {"passed to a pointer parameter", "Fill(@I);", {}},
      {"assigned to a pointer", "Ptr := @S;", {}},
      {"compared with a pointer", "B := Ptr = @I;", {}},
      {"in parentheses", "B := (@I) <> Ptr;", {}},
      {"assigned to an integer", "I := @I;", {"Incompatible types \"Integer\" and \"Pointer\""}},
      {"compared with an integer", "B := @I = I;", {"Incompatible types \"Pointer\" and \"Integer\" (=)"}},
  };
  ExpectBodyErrors(declarations, cases, BodyLine + 2);
}

// A field typed by a class declared forward holds objects of the full class.
TEST_F(ValidatorTest, AForwardDeclaredClassIsItsFullDeclaration) {
  // The field Items is declared while TItems is known just by its forward line, whereas the
  // variable Items comes after the full class. The two names may thus lead to different
  // declarations of one class, and the assignments in both directions fail if those are told
  // apart.
  const std::string declarations = "type\n"
                                   "  TItems = class;\n"
                                   "  THolder = class\n"
                                   "    Items: TItems;\n"
                                   "  end;\n"
                                   "  TItems = class\n"
                                   "  end;\n"
                                   "var Holder: THolder; Items: TItems;\n";
  const TBodyCase cases[] = {
      {"nil to the field", "Holder.Items := nil;", {}},
      {"an object of the full class to the field", "Holder.Items := Items;", {}},
      {"the field to an object of the full class", "Items := Holder.Items;", {}},
      {"the field to TObject", "O := Holder.Items;", {}},
  };
  // The line is not used, as each row expects no error.
  ExpectBodyErrors(declarations, cases, 0);
}

TEST_F(ValidatorTest, CaseLabelOfAnotherTypeOnlyWarnsInBrowserCode) {
  // The same body is an error in server code, as the last failing row of AssignmentsAndStatements
  // shows. Here the text is the same but must arrive as a warning, with the list of errors left
  // empty.
  Validate("Body", BodyUnit("", "case I of 'a': R := 0; end;"), true);
  EXPECT_THAT(Errors(), IsEmpty());
  EXPECT_THAT(Warnings(), ElementsAre(std::to_string(BodyLine) + ": Incompatible types \"Integer\" and \"Char\""));
}

TEST_F(ValidatorTest, StringCharactersAreReadOnlyInBrowserCode) {
  Validate("Body", BodyUnit("", "S[1] := 'x';"), true);
  EXPECT_THAT(Errors(), ElementsAre(std::to_string(BodyLine) + ": String[] operator is read-only."));
  // The second half loads a unit of the same name on the server side, so it needs a fresh map and
  // an empty sink.
  Reset();
  Validate("Body", BodyUnit("", "S[1] := 'x';"));
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ValidatorTest, StringIndexedPropertiesAreWritableInBrowserCode) {
  // The property is indexed and gives a String, so Names.Strings[1] looks much like S[1] but calls
  // Put. Being the default property, it is also reached by Names[1].
  const std::string declarations = "type\n"
                                   "  TNames = class\n"
                                   "    function Get(Index: Integer): String;\n"
                                   "    procedure Put(Index: Integer; const Value: String);\n"
                                   "    property Strings[Index: Integer]: String read Get write Put; default;\n"
                                   "  end;\n"
                                   "function TNames.Get(Index: Integer): String; begin Result := ''; end;\n"
                                   "procedure TNames.Put(Index: Integer; const Value: String); begin end;\n"
                                   "var Names: TNames;\n";
  const std::string lines[] = {"Names.Strings[1] := 'x';", "Names[1] := 'x';", "Names.Strings[1] := S;"};
  for (const std::string &body : lines) {
    SCOPED_TRACE(body);
    Reset();
    Validate("Body", BodyUnit(declarations, body), true);
    EXPECT_THAT(Errors(), IsEmpty());
  }
  // A character of the property's string still cannot be written.
  Reset();
  // The first index picks the property's value and the second a character of that String, so the
  // read-only rule applies again. The match is on a part of the text, which leaves the line out of
  // the comparison.
  Validate("Body", BodyUnit(declarations, "Names.Strings[1][2] := 'x';"), true);
  EXPECT_THAT(Errors(), ElementsAre(testing::HasSubstr("String[] operator is read-only.")));
}

TEST_F(ValidatorTest, ForLoopControlVariableMustBeLocal) {
  Validate("Loops", R"(unit Loops;
interface
implementation
var Global: Integer;
procedure Test(Count: Integer);
var I: Integer;
begin
  for I := 1 to Count do ;
  for Count := 1 to 2 do ;
  for Global := 1 to 2 do ;
end;
begin
  for Global := 1 to 2 do ;
end.
)");
  // An assertion that stops the test, because front() below must not be called on an empty list.
  ASSERT_THAT(Errors(), ElementsAre("10: For loop control variable \"Global\" must be simple local type"));
  // This finding is expected as a compiler error, unlike the findings of the project-data checks,
  // which are of the kind ValidatorError.
  EXPECT_EQ(FSink.Errors.front()->GetDiagnosticKind(), TDiagnosticKind::CompilerError);
}

// Each row gives one reason even where more than one thing differs: an implementation with a
// parameter too many is reported for the count alone. An implementation that leaves out its
// parameter list is accepted and takes the declaration's.
TEST_F(ValidatorTest, ImplementationsMustAgreeWithTheirDeclaration) {
  struct TCase {
    const char *Name;
    const char *Declaration;
    const char *Implementation;
    // Null for a row that must give no error.
    const char *Expected;
  };
  const TCase cases[] = {
      {"kinds", "procedure M(A: Integer);", "function TThing.M(A: Integer): Integer; begin Result := 0; end;",
       "Declaration of \"M\" differs from previous declaration - (Mismatching Declarations)"},
      {"return types", "function M(A: Integer): Integer;", "function TThing.M(A: Integer): String; begin end;",
       "Declaration of \"M\" differs from previous declaration - (Incompatible return types)"},
      {"more parameters", "procedure M(A: Integer);", "procedure TThing.M(A, B: Integer); begin end;",
       "Declaration of \"M\" differs from previous declaration - (Mismatched parameter count)"},
      {"parameter names", "procedure M(A: Integer);", "procedure TThing.M(B: Integer); begin end;",
       "Declaration of \"M\" differs from previous declaration - (Mismatched parameter names)"},
      {"parameter types", "procedure M(A: Integer);", "procedure TThing.M(A: String); begin end;",
       "Declaration of \"M\" differs from previous declaration - (Mismatched parameter types)"},
      {"fewer parameters", "procedure M(A: Integer);", "procedure TThing.M; begin end;", nullptr},
      {"the same", "procedure M(A: Integer);", "procedure TThing.M(A: Integer); begin end;", nullptr},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Name);
    Reset();
    Validate("Headers", std::string("unit Headers;\ninterface\ntype\n  TThing = class\n    ") + test.Declaration +
                            "\n  end;\nimplementation\n" + test.Implementation + "\nend.\n");
    if (test.Expected)
      EXPECT_THAT(Errors(), ElementsAre(std::string("8: ") + test.Expected));
    else
      EXPECT_THAT(Errors(), IsEmpty());
  }
}

TEST_F(ValidatorTest, OverrideNeedsAVirtualMethodOfTheSameSignature) {
  Validate("Overrides", R"(unit Overrides;
interface
type
  TBase = class
    procedure Plain;
    procedure Open(A: Integer); virtual;
  end;
  TDerived = class(TBase)
    procedure Plain; override;
    procedure Open(A: Integer); overload; override;
    procedure Missing; override;
    procedure Open(const S: String); overload; override;
  end;
implementation
procedure TBase.Plain; begin end;
procedure TBase.Open(A: Integer); begin end;
procedure TDerived.Plain; begin end;
procedure TDerived.Open(A: Integer); begin end;
procedure TDerived.Missing; begin end;
procedure TDerived.Open(const S: String); begin end;
end.
)");
  // The order in which the errors arrive is left open here.
  EXPECT_THAT(Errors(), UnorderedElementsAre("9: Cannot override a static method",
                                             "11: Method Missing not found in base class",
                                             "12: Method Open not found in base class"));
}

// A class whose parent nobody declares: what it inherits is unknown, so the
// parent's name is its one error; the same mistakes in a class of a known
// parent are still reported.
TEST_F(ValidatorTest, AClassOfAnUndeclaredParentReportsOnlyThatParent) {
  // The last argument keeps what binding reported, which Validate() drops otherwise; the
  // undeclared names would be lost without it. TOrphan overrides, calls inherited, uses Caption
  // and OnClick and passes itself as a TObject, and none of that may be reported. TKnown repeats
  // the override and the use of Caption under a known parent, where both are errors.
  Validate("Orphans", R"(unit Orphans;
interface
type
  TTakes = class
    procedure Take(O: TObject);
  end;
  TOrphan = class(TNowhere)
    procedure Paint; override;
    procedure Run;
    procedure Clicked(Sender: TObject);
  end;
  TKnown = class(TObject)
    procedure Paint; override;
    procedure Run;
  end;
implementation
procedure TTakes.Take(O: TObject); begin end;
procedure TOrphan.Paint; begin inherited; end;
procedure TOrphan.Run;
var T: TTakes;
begin
  Caption := 'x';
  OnClick := Clicked;
  T.Take(Self);
end;
procedure TOrphan.Clicked(Sender: TObject); begin end;
procedure TKnown.Paint; begin inherited; end;
procedure TKnown.Run; begin Caption := 'x'; end;
end.
)", false, true);
  EXPECT_THAT(Errors(), UnorderedElementsAre("7: Undeclared Identifier: TNowhere",
                                             "28: Undeclared Identifier: Caption",
                                             "13: Method Paint not found in base class"));
}

TEST_F(ValidatorTest, ClassDeclarations) {
  // TEarly derives from TLater before its full declaration and gets two errors for that one
  // parent. TBase also has a forward line, but TDerived follows the full class, so it is accepted
  // and inherits Level. CREATE passes where Init fails, because the name is compared without
  // regard to case.
  Validate("Classes", R"(unit Classes;
interface
type
  TLater = class;
  IShape = interface
  end;
  TEarly = class(TLater)
  end;
  TLater = class(TObject)
  end;
  TBoth = class(TObject, IShape)
  end;
  TNamed = class(TObject)
    constructor Init;
    constructor CREATE;
  end;
  TBase = class;
  TBase = class(TObject)
    Level: Integer;
  end;
  TDerived = class(TBase)
    procedure Promote;
  end;
implementation
constructor TNamed.Init; begin end;
constructor TNamed.CREATE; begin end;
procedure TDerived.Promote; begin Level := Level + 1; end;
end.
)");
  EXPECT_THAT(Errors(), ElementsAre("7: Type \"TLater\" is not yet completely defined",
                                    "7: Class type required. \"TLater\" not of class type",
                                    "11: Multiple-inheritance is not supported in server-side code",
                                    "14: Invalid constructor name \"Init\". Named constructors are not allowed. All "
                                    "constructors must overload \"TObject.Create\"."));
}

TEST_F(ValidatorTest, MultipleInheritanceInBrowserCodeOnlyForExternalClasses) {
  Validate("Classes", R"(unit Classes;
interface
type
  IShape = interface
  end;
  TBoth = class(TObject, IShape)
  end;
  TOutside = class(TObject, IShape)
  end; ['External=outside'];
  TOutsidePair = class(TObject, TOutside)
  end; ['External=outside'];
implementation
end.
)",
           true);
  EXPECT_THAT(Errors(), ElementsAre("6: Multiple-inheritance can only be used when defining interface to external "
                                    "objects in browser-side code",
                                    "8: Ancestor must refer to a class type"));
}

TEST_F(ValidatorTest, PublishedWebMethodMembersMustBeSerializable) {
  // Items passes because TItem descends from TSerializable. Integer passes by itself in Count, but
  // a list of it does not. TPlain is reported for Other and not for Hidden, which is the same type
  // without the published attribute.
  Validate("Service", R"(unit Service;
interface
type
  TItem = class(TSerializable)
    Name: String;
  end;
  TPlain = class(TObject)
  end;
  TService = class(WebMethod)
    Count: Integer; ['WSPublished=true'];
    Items: List of TItem; ['WSPublished=true'];
    Numbers: List of Integer; ['WSPublished=true'];
    Other: TPlain; ['WSPublished=true'];
    Hidden: TPlain;
  end ['WSPublished=true'];
implementation
end.
)");
  EXPECT_THAT(Errors(), ElementsAre("12: \"Numbers\" cannot be published. \"List Of Integer\" is not serializable. "
                                    "[List Of Integer]",
                                    "13: \"Other\" cannot be published. \"TPlain\" is not serializable. [TPlain]"));
}

TEST_F(ValidatorTest, UnitReportsUnsatisfiedForwardDeclarations) {
  // Each kind of declaration comes with and without its body: Done and Implemented have one,
  // Missing and Declared do not. Later has none either, but it is abstract and so owes none.
  Validate("Forwards", R"(unit Forwards;
interface
type
  TThing = class
    procedure Done;
    procedure Missing;
    procedure Later; virtual; abstract;
  end;
procedure Declared;
procedure Implemented;
implementation
procedure TThing.Done; begin end;
procedure Implemented; begin end;
end.
)");
  EXPECT_THAT(Errors(), ElementsAre("6: Unsatisfied forward declaration: \"Missing\"",
                                    "9: Unsatisfied forward declaration: \"Declared\""));
}

TEST_F(ValidatorTest, FunctionResultTakesValuesOfItsType) {
  Validate("Results", R"(unit Results;
interface
function Count: Integer;
function Name: String;
implementation
function Count: Integer;
begin
  Count := 1;
  Result := Count + 1;
end;
function Name: String;
begin
  Name := 'x';
  Result := 2;
end;
end.
)");
  EXPECT_THAT(Errors(), ElementsAre("14: Incompatible types \"String\" and \"Integer\""));
}

// Ordinary code gives no finding: what the checks accept must include what
// every program writes.
TEST_F(ValidatorTest, OrdinaryCodeValidatesWithoutFindings) {
  // The unit packs in forms a strict check could wrongly refuse: an implementation that leaves out
  // the default value of its header, a call that relies on that default, nil for an object, a
  // bracketed list for an open array, a Char added to a String, an Integer where a Double is
  // wanted and a constructor that calls the parent's with fewer arguments. When a check is
  // tightened, a failure here means it now refuses ordinary code.
  Validate("Plain", R"(unit Plain;
interface
type
  TShape = class(TObject)
    FArea: Double;
    constructor Create(Area: Double);
    function Area: Double; virtual;
    property Size: Double read FArea write FArea;
  end;
  TSquare = class(TShape)
    function Area: Double; override;
  end;
function Sum(const Values: array of Integer): Integer;
function Describe(Shape: TShape; const Prefix: String = ''): String;
implementation
constructor TShape.Create(Area: Double); begin inherited Create; FArea := Area; end;
function TShape.Area: Double; begin Result := FArea; end;
function TSquare.Area: Double; begin Result := inherited Area * 2; end;
function Sum(const Values: array of Integer): Integer;
var I: Integer;
begin
  Result := 0;
  for I := 0 to 2 do
    Result := Result + Values[I];
end;
function Describe(Shape: TShape; const Prefix: String): String;
var C: Char;
begin
  C := 'x';
  Result := Prefix + C + IntToStr(Round(Shape.Area));
  if (Shape <> nil) and not (Shape.Area > 1) then
    Result := Result + '!';
  while Shape.Size < 10 do
    Shape.Size := Shape.Size + 1.5;
end;
procedure Run;
var Square: TSquare; Total: Integer; Text: String;
begin
  Square := TSquare.Create(2);
  Total := Sum([1, 2, 3]);
  Text := Describe(Square);
  Text := Describe(nil, 'none');
  Writeln(Text);
  Square.Free;
end;
end.
)");
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ValidatorTest, InlineJavaScriptNeedsItsLines) {
  Validate("Script", R"(unit Script;
interface
implementation
procedure Run; javascript;
end.
)",
           true);
  EXPECT_THAT(Errors(), ElementsAre("4: Incomplete inline JavaScript declaration"));
}

TEST_F(ValidatorTest, PropertyAccessorsMustHaveTheirShape) {
  // Count and Items show the accepted shapes: a getter without parameters, a setter that takes the
  // value, and for an indexed property a getter that takes the index. Wrong returns nothing, so it
  // cannot serve as a getter. Named reads a field, so the types are compared, with the property's
  // first. SetByRef differs from SetCount just by its var parameter and is refused for it.
  Validate("Props", R"(unit Props;
interface
type
  TThing = class
    FCount: Integer;
    FName: String;
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
    procedure Wrong;
    function GetItem(Index: Integer): String;
    procedure SetByRef(var Value: Integer);
    property Count: Integer read GetCount write SetCount;
    property Bad: Integer read Wrong;
    property Named: Integer read FName;
    property Items[Index: Integer]: String read GetItem;
    property ByRef: Integer read FCount write SetByRef;
  end;
implementation
function TThing.GetCount: Integer; begin Result := FCount; end;
procedure TThing.SetCount(Value: Integer); begin FCount := Value; end;
procedure TThing.Wrong; begin end;
function TThing.GetItem(Index: Integer): String; begin Result := ''; end;
procedure TThing.SetByRef(var Value: Integer); begin end;
end.
)");
  EXPECT_THAT(Errors(), ElementsAre("13: Incompatible parameter list", "14: Incompatible types \"Integer\" and \"String\"",
                                    "16: Incompatible parameter list"));
}

// The compiler thread and intellisense bind at once, each with its own switch.
TEST_F(ValidatorTest, WarningsSwitchIsPerThread) {
  SetWarningsEnabled(true);
  // Starts as true so that the expectation below fails if the other thread does not write its own
  // value.
  bool seen = true;
  std::thread other([&] { seen = WarningsEnabled(); });
  // The join comes before seen is read, so the two threads do not touch it at once.
  other.join();
  EXPECT_FALSE(seen);
  // The other thread saw its own switch off while this one stays on. The fixture's TearDown turns
  // it off again for the tests that follow on this thread.
  EXPECT_TRUE(WarningsEnabled());
}

} // namespace
} // namespace bravel::compiler::binder::test
