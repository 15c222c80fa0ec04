// The language printers on units of a loaded and bound programme: loops,
// type forms and plain statements
// the dialects spell differently, names reserved in a dialect, the uses
// clause, units that cannot be printed and the switches after printing.
#include "compiler/codegen/PrintCodeGenerator.h"

#include "GeneratorFixture.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/model/DeclarationNames.h"

namespace bravel::compiler::codegen::test {
namespace {

// Loads small programmes from source text, prints one unit through PrintUnit as Basic, C# or Java,
// and looks for expected pieces in the result. A test first registers unit U (and any unit it
// uses); the first call of Print or Programme then adds a Main that uses U and loads everything,
// and later calls reuse that programme. Sources therefore have to be in place before the first
// print, and all dialects of one test are printed from the same loaded tree. Printed lines end in
// CR LF, which the checks on whole lines rely on.
class Printers : public GeneratorFixture {
protected:
  // The unit U of a programme whose source uses it, printed.
  std::string Print(TPrinterLanguage language, const std::string &unitName = "U") {
    TProgramme *programme = Programme();
    std::string text;
    PrintUnit(programme, programme->FindUnit(unitName), unitName, text, language);
    return text;
  }
  // Loads on the first call and keeps the pointer, so a source added after that call is not part
  // of the programme.
  TProgramme *Programme() {
    if (!FProgramme) {
      // Main's uses clause is what brings U into the programme; its body stays empty because only
      // U is printed.
      AddSource("Main", "program Main;\nuses U;\nbegin\nend.\n");
      FProgramme = LoadOpen("Main");
    }
    return FProgramme;
  }
  // Puts a Basic source beside the others, told apart by its extension. Binary mode keeps the line
  // ends as given, and the temporary stream is closed at the end of the statement, so the file is
  // complete before the load.
  void AddBasic(const std::string &name, const std::string &text) {
    std::ofstream(std::filesystem::path(FFolder) / (name + ".bas"), std::ios::binary) << text;
  }
  // Null until Programme has loaded. The test framework makes a new fixture object for each test,
  // so no programme is shared between tests.
  TProgramme *FProgramme = nullptr;
};

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// C# and Java have no Until, so the printer negates the whole condition in brackets: Loop Until I
// > 3 becomes while (!(I > 3)). The semicolon after the first two curly forms marks the test at
// the end of the loop; Do Until tests at the top and has none.
TEST_F(Printers, EveryLoopFormIsPrintedInEachDialect) {
  AddBasic("U", "Namespace U\n"
                "Sub Loops(I As Integer)\n"
                "  Do\n    I = I + 1\n  Loop Until I > 3\n"
                "  Do\n    I = I - 1\n  Loop While I > 0\n"
                "  Do Until I = 5\n    I = I + 2\n  Loop\n"
                "End Sub\n"
                "End Namespace\n");
  struct TCase {
    TPrinterLanguage Language;
    std::vector<std::string> Parts;
  };
  const TCase cases[] = {
      {TPrinterLanguage::Basic, {"Loop Until I > 3", "Loop While I > 0", "Do Until I = 5"}},
      {TPrinterLanguage::CSharp, {"while (!(I > 3));", "while (I > 0);", "while (!(I == 5))"}},
      {TPrinterLanguage::Java, {"while (!(I > 3));", "while (I > 0);", "while (!(I == 5))"}},
  };
  for (const TCase &c : cases) {
    const std::string text = Print(c.Language);
    for (const std::string &part : c.Parts)
      EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
  }
}

// The type forms and the plain statements each dialect spells with its own
// words: each part is a whole printed line but for its indent.
TEST_F(Printers, TypeFormsAndPlainStatementsTakeTheDialectsWords) {
  // The bodies cover forms whose text depends on context: Exit(I) returns its value, while a bare
  // Exit in a function has to return Result. The parameter Stop is reserved in Basic, so there it
  // must come out as [Stop].
  AddSource("U", "unit U;\ninterface\ntype\n"
                 "  TKinds = class of TObject;\n  TDigit = 0..9;\n  TDigits = set of TDigit;\n"
                 "  TGrid = array[1..3, 0..1] of Integer;\n  TNames = list of string;\n  TLog = file of Integer;\n"
                 "  PGrid = ^TGrid;\n"
                 "  TPair = record\n    A, B: Integer;\n    case Kind: Integer of\n      0: (C: Double);\n"
                 "      1: (D: string);\n  end;\n"
                 "function Sum(Grid: TGrid; Stop: Integer): Integer;\n"
                 "implementation\n"
                 "function Sum(Grid: TGrid; Stop: Integer): Integer;\nvar\n  I: Integer;\nbegin\n"
                 "  I := 0;\n  while I < 3 do\n  begin\n    I := I + 1;\n    if I = Stop then\n      Break;\n"
                 "    if I = 2 then\n      Continue;\n  end;\n"
                 "  if I < 0 then\n    raise Exception.Create('negative');\n"
                 "  case I of\n    1, 2..3: Exit(I);\n  end;\n"
                 "  Sum(Grid, 0);\n  if Stop = 9 then\n    Exit;\nend;\nend.\n");
  // One list serves C# and Java, which are expected to spell all of these lines alike.
  const std::vector<std::string> curly = {
      "public typedef class of TObject TKinds;", "public typedef 0..9 TDigit;",
      "public typedef set of TDigit TDigits;", "public typedef Integer[1..3, 0..1] TGrid;",
      "public typedef list of String TNames;", "public typedef file of Integer TLog;",
      "public typedef TGrid* PGrid;", "Integer A, B;", "Double C;", "String D;",
      "I = 0;", "while (I < 3)", "break;", "continue;", "throw new Exception(\"negative\");",
      "case 1, 2..3:", "return I;", "Sum(Grid, 0);", "return Result;"};
  struct TCase {
    TPrinterLanguage Language;
    std::vector<std::string> Lines;
  };
  // Basic prints an If with a single statement on one line, so the raise and the bare Exit are
  // expected together with their conditions.
  const TCase cases[] = {
      {TPrinterLanguage::Basic,
       {"Public Type TKinds Class Of TObject", "Public Type TDigit 0 To 9", "Public Type TDigits Set Of TDigit",
        "Public Type TGrid Integer(1 To 3, 0 To 1)", "Public Type TNames List Of String",
        "Public Type TLog File Of Integer", "Public Type PGrid Ref TGrid", "A, B As Integer", "C As Double",
        "D As String", "I = 0", "While I < 3", "End While", "Break", "Continue",
        "If I < 0 Then Throw New Exception(\"negative\")", "Case 1, 2 To 3", "Return I", "Sum(Grid, 0)",
        "If [Stop] = 9 Then Return Result"}},
      {TPrinterLanguage::CSharp, curly},
      {TPrinterLanguage::Java, curly},
  };
  // A line must end at CR LF and follow a space or a line feed. "I = 0" is thus not satisfied by
  // "I = 0;", but a part may still be the tail of a longer line, such as a statement behind its
  // condition.
  for (const TCase &c : cases) {
    const std::string text = Print(c.Language);
    for (const std::string &line : c.Lines)
      EXPECT_TRUE(Contains(text, " " + line + "\r\n") || Contains(text, "\n" + line + "\r\n")) << line << "\n" << text;
  }
}

// Brackets are written where the source had them, also around a single
// operand and for a unary plus (the loaders read both as a nested
// expression), but not between two stacked unary operators, which read back
// nested without them; an empty handler is still a block in C# and Java.
TEST_F(Printers, BracketsAndEmptyHandlersReadBackAsTheyWereLoaded) {
  // In -A - +B the unary plus is loaded as a nested expression, so B is expected back as (B) with
  // the plus gone, while not not X stays without brackets. The handler for EAbort holds only an
  // empty statement.
  AddSource("U", "unit U;\ninterface\nimplementation\n"
                 "procedure P;\nvar\n  A, B: Integer;\n  X: Boolean;\nbegin\n"
                 "  X := not not X;\n  A := -A - +B;\n  A := (B) * 2;\n  X := not (A > B);\n"
                 "  try\n    A := 1;\n  except\n    on EAbort do ;\n  end;\nend;\nend.\n");
  struct TCase {
    TPrinterLanguage Language;
    std::vector<std::string> Parts;
  };
  const TCase cases[] = {
      {TPrinterLanguage::Basic, {"X = Not Not X", "A = -A - (B)", "A = (B) * 2", "X = Not (A > B)", "Catch EAbort\r\n"}},
      {TPrinterLanguage::CSharp,
       {"X = !!X;", "A = -A - (B);", "A = (B) * 2;", "X = !(A > B);", "catch(EAbort)\r\n{\r\n}"}},
      {TPrinterLanguage::Java,
       {"X = !!X;", "A = -A - (B);", "A = (B) * 2;", "X = !(A > B);", "catch(EAbort)\r\n{\r\n}"}},
  };
  for (const TCase &c : cases) {
    const std::string text = Print(c.Language);
    // The handler's lines are compared without their indentation.
    std::string unspaced = text;
    // Taking out every space makes the brace lines of the handler comparable at any depth, which
    // is why the curly catch parts are written without spaces.
    std::erase(unspaced, ' ');
    // Only parts that start with a lower-case catch may match the text without spaces; Basic's
    // "Catch EAbort" must match the text as printed.
    for (const std::string &part : c.Parts)
      EXPECT_TRUE(Contains(text, part) || (part.starts_with("catch") && Contains(unspaced, part))) << part << "\n"
                                                                                                   << text;
  }
}

// Each name is reserved in another dialect: Loop in Basic, which escapes with square brackets, and
// lock in C#, which puts an @ on both sides.
TEST_F(Printers, NamesReservedInTheDialectAreEscaped) {
  AddSource("U", "unit U;\ninterface\nvar\n  Loop: Integer;\n  lock: Integer;\nimplementation\nend.\n");
  EXPECT_TRUE(Contains(Print(TPrinterLanguage::Basic), "Dim [Loop] As Integer"));
  EXPECT_TRUE(Contains(Print(TPrinterLanguage::CSharp), "Integer @lock@;"));
  // The escape is required only if the Java syntax itself reserves Loop, so the check follows that
  // table instead of repeating it.
  EXPECT_TRUE(Contains(Print(TPrinterLanguage::Java), "Integer @Loop@;") ||
              !frontend::GetJavaSyntax()->IsReservedWord("Loop"));
}

TEST_F(Printers, JavaImportsWhatItsLoaderReadsAndCSharpItsOwnForm) {
  // V has to exist as a unit, since the uses clause of U is bound when the programme loads.
  AddSource("V", "unit V;\ninterface\nimplementation\nend.\n");
  AddSource("U", "unit U;\ninterface\nuses V;\nvar\n  N: Integer;\nimplementation\nend.\n");
  const std::string java = Print(TPrinterLanguage::Java);
  EXPECT_TRUE(Contains(java, "import V;\r\n")) << java;
  // "import V;" does not occur inside "imports V;", so the check above cannot pass on the C# form;
  // this one also rules out a second clause in that form.
  EXPECT_FALSE(Contains(java, "imports")) << java;
  EXPECT_FALSE(Contains(java, "using")) << java;
  EXPECT_TRUE(Contains(Print(TPrinterLanguage::CSharp), "imports V;\r\n"));
  EXPECT_TRUE(Contains(Print(TPrinterLanguage::Basic), "Imports V\r\n"));
}

// With neither programme nor unit, the name is all the printer has to go on. The whole text is
// compared here, so an extra blank line or a different line end fails. Java has no block to close,
// only the package line.
TEST_F(Printers, AnEmptyUnitIsTheDialectsOwnSkeleton) {
  std::string csharp, java, basic;
  PrintUnit(nullptr, nullptr, "Gone", csharp, TPrinterLanguage::CSharp);
  PrintUnit(nullptr, nullptr, "Gone", java, TPrinterLanguage::Java);
  PrintUnit(nullptr, nullptr, "Gone", basic, TPrinterLanguage::Basic);
  EXPECT_EQ(csharp, "namespace Gone\r\n{\r\n}\r\n");
  EXPECT_EQ(java, "package Gone;\r\n");
  EXPECT_EQ(basic, "Namespace Gone\r\nEnd Namespace\r\n");
}

TEST_F(Printers, AnInterfaceIsAnErrorAndTheSwitchesComeBack) {
  AddSource("U", "unit U;\ninterface\ntype\n  IShape = interface\n    function Area: Integer;\n  end;\n"
                 "implementation\nend.\n");
  TProgramme *programme = Programme();
  // These two settings give the printer something to put back: the same values must be read again
  // after each failed print.
  programme->SetLowerCaseNames(1);
  programme->SetHexPrefix("$");
  // Held by value, so it keeps the state from before the prints even if the switches change.
  const TNamingSwitches before = NamingSwitches();
  // All three dialects run on the same programme, so a switch left changed by one failed print
  // shows up at once.
  for (TPrinterLanguage language : {TPrinterLanguage::Basic, TPrinterLanguage::CSharp, TPrinterLanguage::Java}) {
    std::string text;
    EXPECT_THROW(PrintUnit(programme, programme->FindUnit("U"), "U", text, language), EPrinterError);
    // The error must leave the caller's string empty, not holding the part printed before the
    // interface was reached.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(programme->GetLowerCaseNames(), 1);
    EXPECT_EQ(programme->GetHexPrefix(), "$");
    EXPECT_EQ(NamingSwitches().TargetNaming, before.TargetNaming);
    EXPECT_EQ(NamingSwitches().CompactNames, before.CompactNames);
  }
}

// The string holds quotes and a tab. C# escapes both inside the literal; Basic doubles the quotes
// and puts the tab behind the closing quote as #9, so three quotes stand before it: two for the
// inner quote and one that closes. $FF changes only its prefix.
TEST_F(Printers, StringsAndHexadecimalNumbersTakeTheDialectsForm) {
  AddSource("U", "unit U;\ninterface\nvar\n  S: String;\n  N: Integer;\nimplementation\n"
                 "procedure P;\nbegin\n  S := 'say \"hi\"'#9;\n  N := $FF;\nend;\nend.\n");
  const std::string csharp = Print(TPrinterLanguage::CSharp);
  EXPECT_TRUE(Contains(csharp, "S = \"say \\\"hi\\\"\\t\";")) << csharp;
  EXPECT_TRUE(Contains(csharp, "N = 0XFF;")) << csharp;
  const std::string basic = Print(TPrinterLanguage::Basic);
  EXPECT_TRUE(Contains(basic, "S = \"say \"\"hi\"\"\"#9")) << basic;
  EXPECT_TRUE(Contains(basic, "N = &HFF")) << basic;
}

} // namespace
} // namespace bravel::compiler::codegen::test
