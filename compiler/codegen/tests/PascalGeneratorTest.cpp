// The server generator: the line layout, the text of declarations and
// statements on small programmes, files written only when they change, and
// the errors of what cannot be generated.
#include "GeneratorFixture.h"

#include "compiler/codegen/PascalCodeGenerator.h"
#include "compiler/codegen/WsdlGenerator.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::compiler::codegen::test {

namespace {

// Takes small Pascal sources through loading, binding and generation, then compares the written
// files, the run's marks, WSDL documents and line maps. Build is the shared path: it opens a
// semantic map and a transaction, generates into a folder that lasts for the whole test, and calls
// FAfterRun while the entities are still alive. A test steers it through the options and the
// fixture's fields, and builds again to see which files are rewritten. Splitting is done at CR LF
// alone, so text that ends with a line end gives an empty last entry.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The lines from the first that equals first, as many as expected has.
std::vector<std::string> LinesFrom(const std::string &text, const std::string &first, size_t count) {
  const std::vector<std::string> lines = Lines(text);
  // A whole line has to match, so "Const" is not found inside a longer line. Near the end the
  // result is clipped to the lines that exist, and without a match it is empty; in both cases the
  // comparison with the expected lines fails and prints the difference.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == first)
      return std::vector<std::string>(lines.begin() + long(i), lines.begin() + long(std::min(lines.size(), i + count)));
  return {};
}

} // namespace

// The fields hold from one Build to the next within a test: FChanged, FChangedOnly and FAfterRun
// stay as the test last set them, while FResult is replaced by each successful generation.
class PascalGenerator : public GeneratorFixture {
protected:
  // Loads and binds the project's server programme from the sources added,
  // generates it into the build folder and answers the failure's text (empty
  // on success); located errors are added to errors.
  std::string Build(const std::string &project, TPascalGenerationOptions options = {},
                    std::vector<std::string> *errors = nullptr) {
    TFixtureProject folderProject(FFolder, project, true);
    folderProject.SetFrameworkRoot(std::string(BRAVEL_SOURCE_DIR) + "/framework");
    // options was passed by value, so filling in the default folder leaves the caller's object as
    // it was and the same options can be used for another build.
    if (options.OutputFolder.empty())
      options.OutputFolder = BuildFolder();
    // The symbol table is declared before the map that is given its address, so it is destroyed
    // after it.
    foundation::TSymbolTable symbols;
    TSemanticMap map(ProgrammeHooks(project), &symbols);
    SetOpenSemanticMap(&map);
    TFixtureSink sink;
    TFixtureServices services(sink);
    // The service is registered by the address of a local object, so it must be unregistered
    // before this function returns; the open map set above needs the same care.
    foundation::RegisterService<compiler::binder::TBinderServices>(&services);
    std::string failure;
    EXPECT_TRUE(map.BeginTransaction(TTransactionKind::Write));
    {
      // The inner block ends the sink's scope, the binder and everything else that works on the
      // programme before the transaction is closed.
      TDiagnosticSinkScope scope(&sink);
      auto *programme = static_cast<TProgramme *>(map.GetServerProgramme());
      // The project is a local object too. It is taken off the programme again at the end of the
      // block, before it is destroyed.
      programme->SetProject(&folderProject);
      {
        // The loader has a block of its own, so it is gone before binding starts. The project unit
        // is parsed first, because the units to load next are those it uses.
        loaders::TProgrammeLoader loader(programme, nullptr);
        TUnit *projectUnit = programme->GetProjectUnit();
        projectUnit->SetItemKind(uint8_t(TUnitItemKind::Module));
        loader.ParseUnit(projectUnit);
        loader.LoadUsedUnits(true);
      }
      binder::TProgrammeBinder binder(programme);
      binder.Bind(true);
      // Errors from loading and binding mean a mistake in the test's source and fail the test
      // here. Errors reported later, by the generator, collect in the same sink and go out through
      // errors.
      EXPECT_TRUE(sink.Errors.empty()) << (sink.Errors.empty() ? "" : sink.Errors.front());
      // Read from source in this run, as a compilation marks what it parsed.
      for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
        if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
          unit->SetChanged(FChangedOnly.empty() ? FChanged
                                                : std::count(FChangedOnly.begin(), FChangedOnly.end(), unit->GetName()) > 0);
      // A TBravelError becomes the returned text, so that a test can compare it. The assignment
      // does not take place then, and FResult keeps the answer of the run before.
      try {
        FResult = GeneratePascal(programme, options);
      } catch (const TBravelError &error) {
        failure = error.GetText();
      }
      // Called after a failed generation as well, so a callback cannot rely on FResult being from
      // this run unless the test expects success.
      if (FAfterRun)
        FAfterRun(programme);
      programme->SetProject(nullptr);
    }
    TSemanticMap::EndTransaction();
    foundation::UnregisterService<compiler::binder::TBinderServices>();
    SetOpenSemanticMap(nullptr);
    if (errors)
      *errors = sink.Errors;
    return failure;
  }

  // Lies inside the test's source folder, which is why files of one build are still there for the
  // next one in the same test.
  std::string BuildFolder() const { return FFolder + "/_build"; }
  std::string File(const std::string &name) const { return rtl::ReadFileBytes(BuildFolder() + "/" + name); }

  // The tests read from it the files of the run, those actually written, and the marks.
  TPascalGenerationResult FResult;
  // Called with the programme after the run, while it is still loaded.
  std::function<void(TProgramme *)> FAfterRun;
  // Stands for what a compilation finds out by itself: true treats each unit as freshly parsed,
  // false as untouched. It is ignored while FChangedOnly has names.
  bool FChanged = true;
  // When not empty, only the units of these names count as changed.
  std::vector<std::string> FChangedOnly;
};

// Line layout ----------------------------------------------------------------

TEST(PascalLayout, LongTextsBreakAfterBracketsAndCommasAndEveryPieceEndsItsLine) {
  TPascalGenerationOptions options;
  TPascalCodeGenerator generator(nullptr, options);
  generator.SetLineBreaking(true);
  std::string call = "Call(";
  // The loop stops once the text has reached 440 characters, so the closing "Last)" brings it to
  // at least 445. That is enough for two pieces of 200 or slightly more and a shorter rest.
  for (int i = 0; call.size() < 440; ++i)
    call += "Argument" + std::to_string(i) + ",";
  call += "Last)";
  ASSERT_GE(call.size(), 440u);
  generator.Write(call);
  const std::string text = generator.Output();
  ASSERT_GE(text.size(), 2u);
  // The text written had no line end of its own; the generator adds one behind the last piece too.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines = Lines(text);
  lines.pop_back(); // after the last line end
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    joined += lines[i];
    if (i + 1 < lines.size()) {
      // A piece runs past 200 characters up to the next place where it may break, so 200 is a
      // lower bound for all pieces but the last.
      EXPECT_GE(lines[i].size(), 200u) << i;
      EXPECT_TRUE(std::string("(),").find(lines[i].back()) != std::string::npos) << lines[i];
    } else {
      EXPECT_LT(lines[i].size(), 200u);
    }
  }
  // Joined again, the pieces give the text as it was: breaking neither loses nor adds a character,
  // not even a blank.
  EXPECT_EQ(joined, call);
}

TEST(PascalLayout, IndentAddsAndRemovesUnits) {
  TPascalGenerationOptions options;
  TPascalCodeGenerator generator(nullptr, options);
  // One unit is two blanks, so two units added to two blanks make six. Removing stops where the
  // text has no such unit to give: " x" and the empty text come back unchanged.
  EXPECT_EQ(generator.Indent("  ", 2), "      ");
  EXPECT_EQ(generator.Indent("      ", -2), "  ");
  EXPECT_EQ(generator.Indent(" x", -1), " x");
  EXPECT_EQ(generator.Indent("", -3), "");
}

TEST(PascalLayout, ReservedWordsAreEscaped) {
  // A reserved word is found in any letter case and keeps its spelling behind the "&". Self and
  // Result have a meaning of their own in Pascal but are no reserved words, so they must stay
  // plain.
  const struct {
    const char *Name;
    const char *Written;
  } Cases[] = {{"operator", "&operator"}, {"Object", "&Object"}, {"LABEL", "&LABEL"},
               {"Value", "Value"},        {"Self", "Self"},       {"Result", "Result"}};
  for (const auto &c : Cases)
    EXPECT_EQ(PascalIdentifier(c.Name), c.Written) << c.Name;
}

// Declarations and statements -------------------------------------------------

TEST_F(PascalGenerator, GoldenTextsOfDeclarationsAndStatements) {
  const std::string long400(400, 'x');
  // Each declaration and statement here is one layout case. S is an enumeration, so adding to it
  // has to become Inc or Dec. T gets a literal too long for a line, and the call of Show fills a
  // line with arguments before its literal comes.
  AddSource("Golden", "program Golden;\n"
                      "uses Second;\n"
                      "type TStep = (sA, sB, sC, sD);\n"
                      "  TBase = class\n"
                      "  published\n"
                      "    Name: string;\n"
                      "  public\n"
                      "    procedure Run; virtual;\n"
                      "  private\n"
                      "    FCount: Integer;\n"
                      "  end;\n"
                      "  TCallback = procedure(Value: Integer); stdcall;\n"
                      "procedure TBase.Run;\nbegin\nend;\n"
                      "var S: TStep; N: Integer; V: Variant; T: string;\n"
                      "begin\n"
                      "  S := S + 1;\n  S := S - 1;\n  S := S + 2;\n"
                      "  V := nil;\n"
                      "  if N < 0 then N := 1 else if N = 0 then N := 2 else N := 3;\n"
                      "  case N of 1: N := 5; 2..4: N := 6; end;\n"
                      "  T := '" + long400 + "';\n"
                      "  Show(N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, "
                      "N, N, N, N, N, N, N, N, N, N, '" + std::string(120, 'y') + "');\n"
                      "end.\n");
  // Z is declared behind the routines although its place in the output is in front of them. Show
  // is declared and then implemented with the same heading, and Later has an empty body.
  AddSource("Second", "unit Second;\ninterface\n"
                      "const A = 1; B = 2;\n"
                      "type TR = record X: Integer; end;\n"
                      "var G: Integer;\n"
                      "procedure Show(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, "
                      "a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, "
                      "a36, a37, a38: Integer; const Text: string);\n"
                      "implementation\n"
                      "procedure Later; begin end;\n"
                      "procedure Show(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, "
                      "a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, "
                      "a36, a37, a38: Integer; const Text: string);\nbegin Later; end;\n"
                      "const Z = 3;\n"
                      "end.\n");
  ASSERT_EQ(Build("Golden"), "");
  // A unit's file has its name in lower case behind an underscore; the programme's file has no
  // underscore.
  const std::string unit = File("_second.pas");
  // Interface: Const once, a blank line, Type, a blank line, Var.
  EXPECT_EQ(LinesFrom(unit, "Const", 9), (std::vector<std::string>{"Const", "A = 1;", "B = 2;", "", "Type",
                                                                     "TR= Record", "  X : Integer;", "End;", ""}));
  EXPECT_NE(unit.find("\r\nVar\r\nG : Integer;\r\n"), std::string::npos);
  // Implementation: constants first, then routines in source order.
  const size_t z = unit.find("Z = 3;"), later = unit.find("Procedure Later;"), show = unit.rfind("Procedure Show(");
  // rfind takes the last heading of Show, which is the one with the body; the first is the
  // declaration in the interface. Only Z is checked for presence, since a missing position is the
  // largest number and would upset the comparison.
  ASSERT_NE(z, std::string::npos);
  EXPECT_LT(z, later);
  EXPECT_LT(later, show);
  // An empty body still has a statement.
  EXPECT_EQ(LinesFrom(unit, "Procedure Later;", 4), (std::vector<std::string>{"Procedure Later;", "Begin", "  ;", "End;"}));

  const std::string main = File("golden.pas");
  EXPECT_NE(main.find("  Inc(S);\r\n  Dec(S);\r\n  Inc(S, 2);\r\n"), std::string::npos) << main;
  // Assigning nil to a Variant is written as Null, the value a variant holds for it.
  EXPECT_NE(main.find("  V:=Null;"), std::string::npos);
  // Published without a persistent ancestor is public; a field after a
  // method of the same visibility repeats the keyword.
  EXPECT_EQ(LinesFrom(main, "TBase= Class(TObject)", 7),
            (std::vector<std::string>{"TBase= Class(TObject)", "Public", "  Name : String;", "Public",
                                      "  Procedure Run; virtual;", "Private", "  FCount : Integer;"}));
  EXPECT_NE(main.find("{%StdCall+}TCallback= Procedure(Value : Integer); stdcall;{%StdCall-}"), std::string::npos)
      << main;
  // if-else-if keeps every If at its level; a case without else still has
  // its Else.
  EXPECT_EQ(LinesFrom(main, "  If N < 0 Then", 17),
            (std::vector<std::string>{"  If N < 0 Then", "  Begin", "    N:=1;", "  End", "  Else", "  If N = 0 Then",
                                      "  Begin", "    N:=2;", "  End", "  Else", "    N:=3;", "  Case N Of", "    1:",
                                      "    Begin", "      N:=5;", "    End;", "    2..4:"}));
  EXPECT_NE(main.find("    End;\r\n  Else\r\n  End;\r\n"), std::string::npos);
  // A 400-character literal in three pieces, the first two ending "'+".
  std::vector<std::string> lines = Lines(main);
  // Searches by prefix because only the start of this line is known; the position then walks over
  // the lines that follow it.
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("  T:=", 0) == 0; });
  ASSERT_NE(at, lines.end());
  // The literal would pass the line's end: it starts the next line.
  EXPECT_EQ(*at, "  T:=");
  ++at;
  EXPECT_EQ(at->substr(at->size() - 2), "'+");
  EXPECT_EQ((at + 1)->substr((at + 1)->size() - 2), "'+");
  EXPECT_EQ((at + 2)->back(), ';');
  // The letters are counted over the three pieces: 400 in all shows that nothing is lost or
  // doubled where the literal is cut.
  EXPECT_EQ(std::count(at->begin(), at->end(), 'x') + std::count((at + 1)->begin(), (at + 1)->end(), 'x') +
                std::count((at + 2)->begin(), (at + 2)->end(), 'x'),
            400);
  // A literal that would pass the line's end starts a new line.
  auto split = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.find("'yyy") == 0; });
  ASSERT_NE(split, lines.end());
  // The literal is short enough for one line, so it moves there whole, together with the rest of
  // the call behind it.
  EXPECT_EQ(*split, "'" + std::string(120, 'y') + "');");
}

TEST_F(PascalGenerator, UsesClausesKeepTheSourceOrderAndServingProgramsStartWithTheirHeapAndThreads) {
  // Alpha is used by Main and again by Beta, and both values are used in the body, so that the
  // order in the clause can be followed.
  AddSource("Main", "program Main;\nuses Alpha, Beta;\nbegin\n  WriteLn(IntToStr(AlphaValue + BetaValue));\nend.\n");
  AddSource("Alpha", "unit Alpha;\ninterface\nfunction AlphaValue: Integer;\nimplementation\n"
                     "function AlphaValue: Integer; begin Result := 1; end;\nend.\n");
  AddSource("Beta", "unit Beta;\ninterface\nuses Alpha;\nfunction BetaValue: Integer;\nimplementation\n"
                    "function BetaValue: Integer; begin Result := AlphaValue + 1; end;\nend.\n");
  TPascalGenerationOptions options;
  // This kind of application adds the memory manager cmem. It has to be the first unit a program
  // uses, with cthreads next, because both must be initialised before other units allocate memory
  // or start threads.
  options.VappType = runtime::TVappType::wvApachePlugIn;
  ASSERT_EQ(Build("Main", options), "");
  EXPECT_EQ(LinesFrom(File("main.pas"), "Uses", 6),
            (std::vector<std::string>{"Uses", "  cmem,", "  cthreads,", "  _alpha,", "  _beta,", "  sysutils;"}));
  // The unit's own clause has neither of the two: they belong to the program file.
  EXPECT_EQ(LinesFrom(File("_beta.pas"), "Uses", 2), (std::vector<std::string>{"Uses", "  _alpha;"}));
  // With the default options cmem is left out and cthreads moves to the front, ahead of the
  // programme's own units.
  ASSERT_EQ(Build("Main"), "");
  EXPECT_EQ(LinesFrom(File("main.pas"), "Uses", 3), (std::vector<std::string>{"Uses", "  cthreads,", "  _alpha,"}));
}

// A class named as the class it extends: an item named after its framework
// base ("Query" gives QueryProvider), or a unit's own class of the name.
TEST_F(PascalGenerator, AParentOfTheClassesOwnNameIsWrittenWithItsUnit) {
  AddSource("Main", "program Main;\nuses Shapes, Query;\nvar S: TShape;\nbegin\n"
                    "  S := TShape.Create;\n  S.Paint;\nend.\n");
  // The base class lives in a unit that Main does not use itself. It comes in through Shapes, and
  // its file is checked as well.
  AddSource("Base", "unit Base;\ninterface\ntype\n  TShape = class\n    procedure Paint; virtual;\n  end;\n"
                    "implementation\nprocedure TShape.Paint; begin end;\nend.\n");
  // In Pascal the name TShape inside its own declaration would mean the class being declared, so
  // the plain parent name could not be compiled. The unit in front of it tells the two apart.
  AddSource("Shapes", "unit Shapes;\ninterface\nuses Base;\ntype\n  TShape = class(TShape)\n"
                      "    procedure Paint; override;\n  end;\n"
                      "implementation\nprocedure TShape.Paint; begin inherited Paint; end;\nend.\n");
  // The same case with a class of the framework. Its parent is written with rtdatabase, the server
  // unit that holds it, not with the unit named in this uses clause.
  AddSource("Query", "unit Query;\ninterface\nuses SystemWebMethod;\ntype\n"
                     "  QueryProvider = class(QueryProvider)\n  end;\nimplementation\nend.\n");
  ASSERT_EQ(Build("Main"), "");
  const struct {
    const char *File, *Line;
  } cases[] = {
      {"_shapes.pas", "TShape= Class(_base.TShape)"},
      {"_query.pas", "QueryProvider= Class(rtdatabase.QueryProvider)"},
      // A parent of another name stays plain.
      {"_base.pas", "TShape= Class(TObject)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.File);
    const std::string text = File(c.File);
    // The line ends on both sides make this a comparison of the whole line, so a qualified name
    // cannot pass where a plain one is expected.
    EXPECT_NE(text.find(std::string("\r\n") + c.Line + "\r\n"), std::string::npos) << text;
  }
}

// Methods of records and other value types ------------------------------------

TEST_F(PascalGenerator, ValueTypeMethodsBecomeRoutinesThatTakeTheirReceiverFirst) {
  // Calls each method in the ways a programme can: on a variable, inside a with statement and as
  // part of an expression. TVec.Zero is called on the type and has no receiver.
  AddSource("Main", "program Main;\nuses Geo;\nvar V: TVec; D: TDir; K: TKind;\nbegin\n"
                    "  V := TVec.Zero;\n  V.Scale(2);\n  with V do Scale(3);\n  D.Turn;\n  with D do Turn;\n"
                    "  WriteLn(K.Name);\nend.\n");
  // The types list no methods; these appear in the implementation alone. Their routines must still
  // be declared in the interface, because Main calls them from another unit.
  AddSource("Geo", "unit Geo;\ninterface\ntype TVec = record X, Y: Integer; end;\n  TDir = (North, South);\n"
                   "  TKind = (kA, kB);\nimplementation\n"
                   "procedure TVec.Scale(F: Integer);\nbegin\n  X := X * F;\n  Self.Y := Y * F;\nend;\n"
                   "class function TVec.Zero: TVec;\nbegin\n  Result.X := 0;\n  Result.Y := 0;\nend;\n"
                   "procedure TDir.Turn;\nbegin\n  if Self = North then Self := South else Self := North;\nend;\n"
                   "function TKind.Name: string;\nbegin\n  if Self = kA then Result := 'a' else Result := 'b';\nend;\n"
                   "end.\n");
  ASSERT_EQ(Build("Main"), "");
  const std::string unit = File("_geo.pas"), main = File("main.pas");
  // Each case points to the text it is searched in, which avoids copying the generated files into
  // the table. Scale and Turn change their receiver and show it as Var, while Name just reads it
  // and shows it by value. Zero has three underscores and no receiver parameter.
  const struct {
    const std::string *Text;
    const char *Part;
  } Cases[] = {
      // Declared in the interface, as routines of the unit.
      {&unit, "Procedure __TVec_Scale(Var __self : TVec; F : Integer);\r\nFunction ___TVec_Zero : TVec;\r\n"
              "Procedure __TDir_Turn(Var __self : TDir);\r\nFunction __TKind_Name(__self : TKind) : String;\r\n"
              "\r\nImplementation"},
      // A record's fields through the receiver; Self is the receiver.
      {&unit, "Begin\r\n  With __self Do\r\n  Begin\r\n    X:=X * F;\r\n    __self.Y:=Y * F;\r\n  End;\r\nEnd;"},
      {&unit, "  If __self = North Then"},
      {&main, "  V:=___TVec_Zero();\r\n  __TVec_Scale(V,2);\r\n  With V Do\r\n  Begin\r\n    __TVec_Scale(V,3);\r\n"},
      // No with over an enumeration: its calls carry it.
      {&main, "  __TDir_Turn(D);\r\n  Begin\r\n    __TDir_Turn(D);\r\n  End;\r\n"},
      {&main, "  WriteLn(__TKind_Name(K));"},
  };
  // A part may span several lines, so it fixes the order and the indentation of the statements,
  // not merely their presence.
  for (const auto &c : Cases)
    EXPECT_NE(c.Text->find(c.Part), std::string::npos) << c.Part << "\n" << *c.Text;
}

// Typed list units --------------------------------------------------------------

TEST_F(PascalGenerator, ListUnitsFillTheTemplateByElementKind) {
  // Five list types over four element types: TA and TE are both lists of Integer and have to share
  // one unit. The four elements stand for the four kinds the template treats differently: a simple
  // type, an enumeration, a record and a class.
  AddSource("Lists", "program Lists;\nuses Kinds;\ntype TA = List of Integer; TB = List of TKind; TC = List of TPt;\n"
                     "  TD = List of TThing; TE = List of Integer;\nbegin\nend.\n");
  AddSource("Kinds", "unit Kinds;\ninterface\ntype TKind = (kOne, kTwo);\n  TPt = record X: Integer; Name: string; end;\n"
                     "  TThing = class(TSerializable) public Size: Integer; end;\nimplementation\nend.\n");
  TPascalGenerationOptions options;
  // The list template is read from this folder, so programmes with lists need it set.
  options.FrameworkFolder = std::string(BRAVEL_SOURCE_DIR) + "/framework/server";
  ASSERT_EQ(Build("Lists", options), "");
  // One unit per element type.
  const std::vector<std::string> names = {"_integerlistunit.pas", "_tkindlistunit.pas", "_tptlistunit.pas",
                                          "_tthinglistunit.pas"};
  for (const std::string &name : names)
    EXPECT_TRUE(std::filesystem::exists(BuildFolder() + "/" + name)) << name;
  const std::string integers = File("_integerlistunit.pas"), kinds = File("_tkindlistunit.pas"),
                    points = File("_tptlistunit.pas"), things = File("_tthinglistunit.pas");
  // Integers are read and written directly and compared as a whole. An enumeration travels as the
  // name of its value and is turned back from it. A record is compared field by field and needs a
  // constant for its null member. A class is created through MemberClass when one is set and frees
  // its items on clearing.
  const struct {
    const std::string *Text;
    const char *Part;
  } Cases[] = {
      {&integers, "Unit _IntegerListUnit;"},
      {&integers, "_IntegerList = Class(TAbstractList)"},
      {&integers, "  Count := Count + 1;"},
      {&integers, "MemberClass := Nil;"},
      {&integers, "   Serializer.WriteInteger(Name,Items[Index]);"},
      {&integers, "Begin\r\n    Serializer.ReadInteger(Name,fList[Index]);"},
      {&integers, "  SysUtils, Classes, TypInfo, fpjson, rtserial,  rtwebmethod;"},
      {&integers, "    Result:=False;\r\n    If Item1 <> Item2 Then Exit;\r\n    Result:=True;"},
      {&kinds, "Serializer.WriteString(Name, TypInfo.GetEnumName(TypeInfo(TKind), Ord(FList[Index])));"},
      {&kinds, "fList[Index] := TKind(TypInfo.GetEnumValue(TypeInfo(TKind), _S));"},
      {&kinds, "rtserial, _kinds, rtwebmethod;"},
      {&points, "_NullMember :TPt=(X:-1; Name:'')"},
      {&points, "    If Item1.X <> Item2.X Then Exit;\r\n    If Item1.Name <> Item2.Name Then Exit;"},
      {&things, "If MemberClass <> Nil Then Add(TThing(_AutoConstruct(MemberClass))) Else Add(_AutoConstruct(TThing));"},
      {&things, "MemberClass := TThing;"},
      {&things, "If FreeOnClear And (MemberClass <> Nil) Then For i := 0 To Count - 1 Do TObject(Items[i]).Free;"},
      {&things, "If TObject(Items[Index]) Is TSerializable Then TSerializable(Items[Index]).Serialize(Serializer);"},
  };
  for (const auto &c : Cases)
    EXPECT_NE(c.Text->find(c.Part), std::string::npos) << c.Part;
  // A placeholder that remains in a file would be a part of the template nobody filled in. The
  // full list is tried on each file, since which placeholders matter depends on the element kind.
  for (const std::string &name : names)
    for (const char *placeholder : {"$UNITNAME", "$NULLMEMBER", "$LISTMEMBER", "$MEMBERTYPEUNIT", "$SORTFUNCTIONTYPE",
                                    "$CREATENEWITEM", "$LISTNAME", "$SERIALIZEITEM", "$DESERIALIZEITEM", "$MEMBERCLASS",
                                    "$CLEARITEMS", "$COMPARISON"})
      EXPECT_EQ(File(name).find(placeholder), std::string::npos) << name << " " << placeholder;

  // A list unit is written again when its element's unit changed, and
  // only then.
  FChangedOnly = {"Lists"};
  // Builds into the same folder with one unit marked as changed. The list units belong to elements
  // from elsewhere, so none may appear among the written files.
  ASSERT_EQ(Build("Lists", options), "");
  for (const std::string &written : FResult.Written)
    EXPECT_EQ(written.find("listunit"), std::string::npos) << written;
  // TPt gets a third field, which alters the null member and the comparison in its list unit.
  // TKind and TThing stay the same, so the texts of their list units do too.
  AddSource("Kinds", "unit Kinds;\ninterface\ntype TKind = (kOne, kTwo);\n  TPt = record X: Integer; Name: string; Y: Integer; end;\n"
                     "  TThing = class(TSerializable) public Size: Integer; end;\nimplementation\nend.\n");
  FChangedOnly = {"Kinds"};
  ASSERT_EQ(Build("Lists", options), "");
  std::vector<std::string> written;
  for (const std::string &file : FResult.Written)
    written.push_back(std::filesystem::path(file).filename().string());
  // The order in which files are written is not the point here, so the names are sorted before
  // they are compared.
  std::sort(written.begin(), written.end());
  // Three files: the changed unit, the one list unit whose text differs, and the programme's own
  // file, which is written on each run.
  EXPECT_EQ(written, (std::vector<std::string>{"_kinds.pas", "_tptlistunit.pas", "lists.pas"}));
}

TEST_F(PascalGenerator, AMissingListTemplateFailsTheRun) {
  AddSource("Lists", "program Lists;\ntype TA = List of Integer;\nbegin\nend.\n");
  TPascalGenerationOptions options;
  // A folder that does not exist, so the template cannot be opened there.
  options.FrameworkFolder = FFolder + "/nowhere";
  const std::string failure = Build("Lists", options);
  EXPECT_NE(failure.find("File '" + FFolder + "/nowhere/ListTemplate.tem' not found"), std::string::npos) << failure;
  // The failure must stop the run before the programme's file is written, as that file would use a
  // list unit that was not made.
  EXPECT_FALSE(std::filesystem::exists(BuildFolder() + "/lists.pas"));
}

// Serialisation and web-method entries ---------------------------------------

TEST_F(PascalGenerator, WebMethodEntriesAndSerialisationMethods) {
  AddSource("Calls", "program Calls;\nuses Api;\nbegin\nend.\n");
  // TOwn declares Serialize but not DeSerialize, so one of the pair is taken from the source and
  // the other is generated. TPing has no parameters at all, and TAsk has one that goes in and one
  // that only comes out.
  AddSource("Api", "unit Api;\ninterface\nuses SystemWebMethod;\n"
                   "type TLevel = (A, B, C);\n"
                   "  TOwn = class(TSerializable)\n  public\n    Size: Integer;\n    Level: TLevel;\n"
                   "    procedure Serialize(S: TSerializer); override;\n  end;\n"
                   "  TPing = class(WebMethod)\n  end;\n"
                   "  TAsk = class(WebMethod)\n  public\n"
                   "    Own: TOwn; ['WSPublished=true'];\n"
                   "    Answer: Integer; ['WSPublished=true', 'WSFieldKind=OUT'];\n  end;\n"
                   "implementation\nprocedure TOwn.Serialize(S: TSerializer);\nbegin\nend;\nend.\n");
  ASSERT_EQ(Build("Calls"), "");
  // The checks below look for pieces of this one file, which holds the serialisation methods, the
  // entry routines and their registration together.
  const std::string unit = File("_api.pas");
  // The value table reads A|B|C.
  EXPECT_NE(unit.find("TLevel_EnumValues = \r\n    'A|'+\r\n    'B|'+\r\n    'C';\r\n"), std::string::npos) << unit;
  // A method the class declares itself is neither declared nor written again.
  EXPECT_EQ(unit.find("Procedure TOwn.Serialize(Serializer"), std::string::npos) << unit;
  // One declaration may appear, the class's own; a second would be a duplicate that the Pascal
  // compiler rejects.
  EXPECT_EQ(GeneratorFixture::Occurrences(unit, "  Procedure Serialize(Serializer : TSerializer); Override;"), 1);
  EXPECT_NE(unit.find("Procedure TOwn.DeSerialize(Serializer : TSerializer);"), std::string::npos);
  // An enumeration is read into an ordinal through the table of its value names and then cast to
  // the type. For JSON the ordinal itself is written.
  EXPECT_NE(unit.find("    Serializer.ReadEnum('Level',_Ordinal,TLevel_EnumValues);\r\n    Level := TLevel(_Ordinal);"),
            std::string::npos);
  EXPECT_NE(unit.find("    JSONObject.Add('Level', Ord(Level));"), std::string::npos);
  // A web method without parameters still runs in its frame.
  EXPECT_NE(unit.find("Procedure __Api.TPing_(Server : THTTPServer);\r\nVar\r\n    WS : TPing;\r\nBegin\r\n    Try\r\n"
                      "\r\n        WS := TPing.Create(Server);\r\n        Try\r\n            WS.DoExecute;"),
            std::string::npos)
      << unit;
  // An out parameter of a simple type is not read nor handed in, but
  // answered.
  EXPECT_EQ(unit.find("'Answer',_Answer);\r\n\r\n        WS :="), std::string::npos);
  // Handing in an out parameter would set the field from a variable that was not read, so this
  // assignment must be missing while the one in the other direction is there.
  EXPECT_EQ(unit.find("WS.Answer := _Answer;"), std::string::npos);
  EXPECT_NE(unit.find("            _Answer := WS.Answer;"), std::string::npos);
  EXPECT_NE(unit.find("        TSoapServer(Server).ResponseSerializer.WriteInteger('Answer',_Answer);"), std::string::npos);
  // The answer goes out on two ways, through the SOAP response above and as JSON here, and both
  // take it from the same local variable.
  EXPECT_NE(unit.find("        Result.Add('Answer',_Answer);"), std::string::npos);
  // The unit's stub is registered once, and each method under its own name for JSON, in the order
  // of the source. TPing is registered like TAsk although it has no parameters.
  EXPECT_NE(unit.find("    StubManager.RegisterUnitStub(__Api.Create('Api'));\r\n"
                      "    JSONMethods.RegisterJSONWebMethod('TPing', TPing_JSON);\r\n"
                      "    JSONMethods.RegisterJSONWebMethod('TAsk', TAsk_JSON);"),
            std::string::npos)
      << unit;
}

// The marks a run leaves for the WSDL writer: in its answer, and in the
// scratch bytes when the caller holds them, also from the mark pass alone.
TEST_F(PascalGenerator, MarksOfWebMethodsAndTheTypesTheyPublish) {
  AddSource("Calls", "program Calls;\nuses Api;\nbegin\nend.\n");
  // The types are chosen by how they can be reached: TOwn is published by TAsk, TLevel is a field
  // of TOwn, THidden belongs to a field that is not published, and TLoose is used by nothing.
  AddSource("Api", "unit Api;\ninterface\nuses SystemWebMethod;\n"
                   "type TLevel = (A, B, C);\n"
                   "  THidden = (H1, H2);\n"
                   "  TOwn = class(TSerializable)\n  public\n    Size: Integer;\n    Level: TLevel;\n  end;\n"
                   "  TLoose = class(TSerializable)\n  public\n    Size: Integer;\n  end;\n"
                   "  TAsk = class(WebMethod)\n  public\n"
                   "    Own: TOwn; ['WSPublished=true'];\n"
                   "    Flag: Boolean; ['WSPublished=true'];\n"
                   "    Hidden: THidden;\n  end;\n"
                   "implementation\nend.\n");
  std::vector<std::pair<std::string, uint8_t>> marks, bytes;
  // Marks are looked up by entity pointer, so this has to happen while the programme is loaded.
  // The results are copied into lists with names that can be compared after the build.
  FAfterRun = [&](TProgramme *programme) {
    TUnit *api = programme->FindUnit("Api");
    // In a lambda this leaves the callback alone, not the test. The lists then stay empty and the
    // comparisons after the build fail too.
    ASSERT_NE(api, nullptr);
    const TNamedEntityList *types = api->GetBlock()->GetTypes();
    auto type = [&](const char *name) { return static_cast<const TCodeEntity *>(types->FindByName(name)); };
    const std::vector<std::pair<std::string, const TCodeEntity *>> entities = {
        {"Api", api},           {"Calls", programme->GetProjectUnit()}, {"TAsk", type("TAsk")}, {"TOwn", type("TOwn")},
        {"TLevel", type("TLevel")}, {"THidden", type("THidden")},       {"TLoose", type("TLoose")}};
    for (const auto &[name, entity] : entities)
      marks.emplace_back(name, FResult.Marks.MarkOf(entity));
    // While the tables are held, the mark pass also leaves its marks in the entities themselves,
    // where GetMark reads them. They must be read before the tables are released.
    AcquireScratchTables();
    const TGeneratorMarks alone = MarkWebMethodTypes(programme);
    // Packs two answers into one byte: the scratch mark in the low four bits and the returned mark
    // in the high four. A mark of 1 found in both places gives 1 + 16 = 17.
    for (const auto &[name, entity] : entities)
      bytes.emplace_back(name, uint8_t(entity->GetMark() | (alone.MarkOf(entity) << 4)));
    ReleaseScratchTables();
  };
  ASSERT_EQ(Build("Calls"), "");
  const uint8_t both = SerializableMark | WebMethodUnitMark;
  // The unit and its web-method class carry both bits. What the class publishes, directly or
  // through a field of a published type, has the first bit alone. The project unit has no web
  // method of its own and stays at 0.
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, uint8_t>>{{"Api", both},
                                                                   {"Calls", 0},
                                                                   {"TAsk", both},
                                                                   {"TOwn", SerializableMark},
                                                                   {"TLevel", SerializableMark},
                                                                   {"THidden", 0},
                                                                   {"TLoose", 0}}));
  // The scratch byte in the low bits, the pass's own answer in the high.
  std::vector<std::pair<std::string, uint8_t>> expected;
  // The mark pass by itself has to give the same marks as the full run, so the expected bytes are
  // derived from the marks above instead of being written out again.
  for (const auto &[name, mark] : marks)
    expected.emplace_back(name, uint8_t(mark | (mark << 4)));
  EXPECT_EQ(bytes, expected);
}

// On the browser side the mark pass marks the web-method classes and their
// units alone, not the types they publish.
TEST_F(PascalGenerator, BrowserMarksAreTheWebMethodClassesAlone) {
  // Almost the same source as for the server, but loaded through LoadOpen, which gives the browser
  // side; the check on the programme makes sure of that.
  AddSource("Calls", "program Calls;\nuses Api;\nbegin\nend.\n");
  AddSource("Api", "unit Api;\ninterface\nuses SystemWebMethod;\n"
                   "type TLevel = (A, B, C);\n"
                   "  TAsk = class(WebMethod)\n  public\n"
                   "    Level: TLevel; ['WSPublished=true'];\n  end;\n"
                   "implementation\nend.\n");
  TProgramme *programme = LoadOpen("Calls");
  ASSERT_FALSE(programme->IsServerSide());
  TUnit *api = programme->FindUnit("Api");
  ASSERT_NE(api, nullptr);
  const TNamedEntityList *types = api->GetBlock()->GetTypes();
  const TGeneratorMarks marks = MarkWebMethodTypes(programme);
  // On this side SerializableMark is the single bit set, for the unit as well as for the class,
  // where the server run sets both. TLevel stays at 0 although a published field has this type.
  EXPECT_EQ(marks.MarkOf(api), SerializableMark);
  EXPECT_EQ(marks.MarkOf(EntityAs<TCodeEntity>(types->FindByName("TAsk"))), SerializableMark);
  EXPECT_EQ(marks.MarkOf(EntityAs<TCodeEntity>(types->FindByName("TLevel"))), 0);
  EXPECT_EQ(marks.MarkOf(programme->GetProjectUnit()), 0);
}

// WSDL document ---------------------------------------------------------------

class WsdlWriter : public PascalGenerator {
protected:
  // The document of the project's programme after a generation run.
  TWsdlDocument Document(const std::string &project, bool internal, std::vector<std::string> *status = nullptr) {
    // Declared outside the callback and filled by it, so the document outlives the programme it
    // was made from. It stays empty if the callback does not run.
    TWsdlDocument document;
    // The callback refers to locals of this function and is valid just for the Build below. A
    // later call puts a new one in its place before it builds.
    FAfterRun = [&](TProgramme *programme) {
      TWsdlOptions options;
      options.Internal = internal;
      options.ServiceName = project;
      // The internal flavour has no address to give; the published one is made from a fixed port
      // that a test can look for.
      options.ServiceAddress = internal ? std::string() : PublishedServiceAddress(9120);
      options.ReportStatus = [status](const std::string &text) {
        if (status)
          status->push_back(text);
      };
      document = WriteWsdl(programme, options);
    };
    TPascalGenerationOptions generation;
    // The sources used here may hold a list type, whose unit cannot be generated without the
    // template in this folder.
    generation.FrameworkFolder = std::string(BRAVEL_SOURCE_DIR) + "/framework/server";
    EXPECT_EQ(Build(project, generation), "");
    return document;
  }

  // The lines of the text without their indentation.
  static std::vector<std::string> Trimmed(const std::string &text) {
    std::vector<std::string> lines;
    for (std::string line : Lines(text)) {
      // For an empty line the search gives npos, and erasing that many characters leaves the line
      // empty, so such lines need no case of their own.
      line.erase(0, line.find_first_not_of(' '));
      lines.push_back(line);
    }
    return lines;
  }
  // The trimmed line has to match as a whole, so a document line with one attribute more does not
  // count.
  static bool Has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Answers the position of the first equal line at or after from, counted from the start of the
  // list, or -1. from must not lie beyond the end of the list.
  static ptrdiff_t IndexOf(const std::vector<std::string> &lines, const std::string &line, size_t from = 0) {
    auto found = std::find(lines.begin() + ptrdiff_t(from), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
  }
};

// Shared by two tests. TZeta stands before TAlpha so that sorting shows, and THidden is not
// published. The parameters of TZeta cover the directions in, out and both, a header, a list and a
// class with defaults; one default contains quotation marks.
constexpr const char *WebApiSource =
    "unit Api;\ninterface\nuses SystemWebMethod;\n"
    "type TLevel = (Low, High);\n"
    "  TOwn = class(TSerializable)\n  public\n"
    "    Size: Integer; ['DBFieldDefaultValue=7'];\n"
    "    Note: String; ['DBFieldDefaultValue=say \"hi\"'];\n  end;\n"
    "  TZeta = class(WebMethod)\n  public\n"
    "    Text: String; ['WSPublished=true'];\n"
    "    Price: Currency; ['WSPublished=true', 'WSFieldKind=OUT'];\n"
    "    Level: TLevel; ['WSPublished=true', 'WSFieldKind=IN/OUT'];\n"
    "    Own: TOwn; ['WSPublished=true'];\n"
    "    Flag: Boolean; ['WSPublished=true'];\n"
    "    Stamp: TDateTime; ['WSPublished=true'];\n"
    "    Items: List of TOwn; ['WSPublished=true'];\n"
    "    Session: String; ['WSPublished=true', 'WSHeader=true'];\n"
    "  end ['WSPublished=true'];\n"
    "  TAlpha = class(WebMethod)\n  end ['WSPublished=true'];\n"
    "  THidden = class(WebMethod)\n  end;\n"
    "implementation\nend.\n";

// The published methods, sorted by name, with their request and response
// elements, the types their parameters reach, header messages and the
// service address.
TEST_F(WsdlWriter, PublishedWebMethodsWithTheirElementsTypesAndHeaders) {
  AddSource("Calls", "program Calls;\nuses Api;\nbegin\nend.\n");
  AddSource("Api", WebApiSource);
  std::vector<std::string> status;
  const TWsdlDocument document = Document("Calls", false, &status);
  const std::vector<std::string> lines = Trimmed(document.Text);
  // One unit is listed because the web methods and all types they publish are declared in it.
  EXPECT_EQ(document.Units, std::vector<std::string>{"Api"});
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  EXPECT_EQ(lines[1], "<definitions name = \"Calls\"");
  EXPECT_EQ(lines[2], std::string("targetNamespace=\"") + DefaultSoapNamespace + "\"");
  // The closing tag has 14 characters and its line end two, which makes the 16 taken from the end.
  EXPECT_EQ(document.Text.substr(document.Text.size() - 16), "</definitions>\r\n");

  // Request: the in and in/out body parameters; response: in/out and out.
  const ptrdiff_t request = IndexOf(lines, "<xsd:element name=\"TZeta\">");
  const ptrdiff_t response = IndexOf(lines, "<xsd:element name=\"TZetaResponse\">");
  ASSERT_GE(request, 0);
  ASSERT_GT(response, request);
  auto elements = [&](ptrdiff_t from) {
    std::vector<std::string> found;
    // The body elements begin three lines after the element's own line, behind the two lines that
    // open its type and its sequence. The sequence's end stops the search, so elements of a later
    // type are not taken in.
    for (size_t i = size_t(from) + 3; i < lines.size() && lines[i] != "</xsd:sequence>"; ++i)
      found.push_back(lines[i]);
    return found;
  };
  // Price is missing since it only comes out, and Session since it travels in the header. Level
  // goes both ways and is found in both lists.
  EXPECT_EQ(elements(request), (std::vector<std::string>{
                                   "<xsd:element name=\"Text\" type=\"xsd:string\" />",
                                   "<xsd:element name=\"Level\" type=\"tns:TLevel\" />",
                                   "<xsd:element name=\"Own\" type=\"tns:TOwn\" />",
                                   "<xsd:element name=\"Flag\" type=\"xsd:boolean\" />",
                                   "<xsd:element name=\"Stamp\" type=\"xsd:dateTime\" />",
                                   "<xsd:element name=\"Items\" type=\"tns:ListOfTOwn\" />",
                               }));
  EXPECT_EQ(elements(response), (std::vector<std::string>{
                                    "<xsd:element name=\"Price\" type=\"xsd:double\" />",
                                    "<xsd:element name=\"Level\" type=\"tns:TLevel\" />",
                                }));
  // The enumeration's simple type (Boolean gets none), the class with its
  // default, the dropped default reported, the list's array type.
  EXPECT_TRUE(Has(lines, "<xsd:simpleType name=\"TLevel\">"));
  EXPECT_TRUE(Has(lines, "<xsd:enumeration value=\"High\"/>"));
  EXPECT_FALSE(Has(lines, "<xsd:simpleType name=\"Boolean\">"));
  EXPECT_TRUE(Has(lines, "<xsd:complexType name=\"TOwn\">"));
  EXPECT_TRUE(Has(lines, "<xsd:element name=\"Size\" type=\"xsd:int\" default=\"7\"/>"));
  // The default of Note contains quotation marks and is dropped, not escaped; the warning
  // collected in status names the class and the field. The plain default 7 of Size is kept.
  EXPECT_TRUE(Has(lines, "<xsd:element name=\"Note\" type=\"xsd:string\"/>"));
  EXPECT_EQ(status, std::vector<std::string>{"Warning: TOwn.Note default value was ignored."});
  EXPECT_TRUE(Has(lines, "<xsd:complexType name=\"ListOfTOwn\">"));
  // A list becomes a type with one repeated element that may also be missing, so an empty list is
  // valid.
  EXPECT_TRUE(Has(lines, "<xsd:element name=\"item\" type=\"tns:TOwn\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"));

  // The header parameter: its class's header message, a soap:header line
  // on the input only, never a body element.
  EXPECT_TRUE(Has(lines, "<message name=\"TZetaHeader\">"));
  EXPECT_TRUE(Has(lines, "<part name=\"Session\" type=\"xsd:string\"/>"));
  // Other operations have an input line as well, so the search starts at the binding of TZeta.
  // Without that start it would find the first one in the document.
  const ptrdiff_t input = IndexOf(lines, "<input>", size_t(IndexOf(lines, "<soap:operation soapAction=\"TZeta\"/>")));
  ASSERT_GE(input, 0);
  EXPECT_EQ(lines[size_t(input) + 1], "<soap:header use=\"literal\" message=\"tns:TZetaHeader\" part=\"Session\" />");
  EXPECT_EQ(lines[size_t(input) + 5], "<soap:body use=\"literal\" />") << "the output has no header line";

  // Published methods only, sorted by name; the address of the service.
  EXPECT_LT(IndexOf(lines, "<operation name=\"TAlpha\">"), IndexOf(lines, "<operation name=\"TZeta\">"));
  EXPECT_FALSE(Has(lines, "<operation name=\"THidden\">"));
  EXPECT_TRUE(Has(lines, "<part name = \"parameters\" element=\"tns:TZetaResponse\"/>"));
  EXPECT_TRUE(Has(lines, "<soap:address location=\"http://localhost:9120/?cls=soap\"/>"));
  EXPECT_TRUE(Has(lines, "<port name=\"CallsPort\" binding=\"tns:CallsBinding\">"));
}

// The internal flavour takes every method that is not abstract; a project
// without web methods still gets every section.
TEST_F(WsdlWriter, InternalFlavourAndAProjectWithoutWebMethods) {
  AddSource("Calls", "program Calls;\nuses Api;\nbegin\nend.\n");
  AddSource("Api", WebApiSource);
  // The same source as before, now with THidden, which carries no published attribute. The address
  // is empty but its element is still there.
  const std::vector<std::string> internal = Trimmed(Document("Calls", true).Text);
  EXPECT_TRUE(Has(internal, "<operation name=\"THidden\">"));
  EXPECT_TRUE(Has(internal, "<soap:address location=\"\"/>"));

  AddSource("Plain", "program Plain;\nbegin\nend.\n");
  const TWsdlDocument empty = Document("Plain", false);
  // No web method means no unit to follow, so the list kept with a cached document would name
  // none.
  EXPECT_TRUE(empty.Units.empty());
  const std::vector<std::string> lines = Trimmed(empty.Text);
  // These lines open and close the sections. They must be there even with nothing between them,
  // because the document would otherwise not be well formed.
  for (const char *line : {"<wsdl:types>", "</xsd:schema>", "<!-- Method Messages -->", "<portType name=\"PlainPort\">",
                           "</portType>", "<binding name=\"PlainBinding\" type=\"tns:PlainPort\">", "</binding>",
                           "<service name=\"PlainService\">", "</definitions>"})
    EXPECT_TRUE(Has(lines, line)) << line;
  // rfind with position 0 tests for the start of the line, so any operation is found whatever its
  // name.
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string &line) { return line.rfind("<operation", 0) == 0; }));
}

// The unit list a cached document is kept with names the units of the web
// methods and those that only declare their parameters' types: a change to
// either, a changed unit that now declares a published web method, or other
// options make the cached document stale; a change elsewhere does not.
TEST_F(WsdlWriter, CachedDocumentFollowsTheUnitsOfItsMethodsAndTypes) {
  // Four units with different parts: Api has the published method, Shapes merely the type of its
  // parameter, Other a web method that is not published, and Calls uses them all.
  AddSource("Calls", "program Calls;\nuses Api, Shapes, Other;\nbegin\nend.\n");
  AddSource("Shapes", "unit Shapes;\ninterface\ntype\n  TShape = class(TSerializable)\n  public\n"
                      "    Side: Integer;\n  end;\nimplementation\nend.\n");
  AddSource("Api", "unit Api;\ninterface\nuses SystemWebMethod, Shapes;\ntype\n"
                   "  TArea = class(WebMethod)\n  public\n    Shape: TShape; ['WSPublished=true'];\n"
                   "  end ['WSPublished=true'];\nimplementation\nend.\n");
  AddSource("Other", "unit Other;\ninterface\nuses SystemWebMethod;\ntype\n"
                     "  TLater = class(WebMethod)\n  end;\nimplementation\nend.\n");
  // The expectations stand in a callback that a failed build might not reach. Without this flag
  // the test could pass with none of them checked.
  bool ran = false;
  FAfterRun = [&](TProgramme *programme) {
    ran = true;
    TWsdlOptions options;
    options.ServiceName = "Calls";
    options.ServiceAddress = PublishedServiceAddress(9120);
    const TWsdlDocument document = WriteWsdl(programme, options);
    // Other is used by the programme but adds nothing to this document, so it must not be listed.
    EXPECT_EQ(document.Units, (std::vector<std::string>{"Api", "Shapes"}));
    const std::string list = WsdlUnitList(document, options);
    // Sets the starting point of the cases below: the listed units count as generated, so the
    // document is current until a case changes one thing.
    MarkWsdlUnitsGenerated(programme);
    EXPECT_TRUE(WsdlIsUpToDate(programme, options, list));
    // The list also reflects the options it was made with, so another port makes the document
    // stale although no unit changed.
    TWsdlOptions moved = options;
    moved.ServiceAddress = PublishedServiceAddress(9121);
    EXPECT_FALSE(WsdlIsUpToDate(programme, moved, list));
    // An empty list means that no document is known from before, which has to count as stale.
    EXPECT_FALSE(WsdlIsUpToDate(programme, options, ""));

    // A changed unit without a published web method leaves it current.
    TUnit *other = programme->FindUnit("Other");
    ASSERT_NE(other, nullptr);
    // Marks the unit as changed. The document stays current because the unit is not listed and
    // declares nothing that would be published.
    other->SetNeedsGeneration(1);
    EXPECT_TRUE(WsdlIsUpToDate(programme, options, list));
    // The internal flavour takes the unpublished one.
    TWsdlOptions internal = options;
    internal.Internal = true;
    // The list is made anew with the internal options. A difference of options is thereby ruled
    // out, and the changed unit with its unpublished method is what makes the document stale.
    EXPECT_FALSE(WsdlIsUpToDate(programme, internal, WsdlUnitList(document, internal)));
    // Each case takes its change back, so that the next answer depends on one cause alone.
    other->SetNeedsGeneration(0);

    // The unit that only declares a parameter's type.
    TUnit *shapes = programme->FindUnit("Shapes");
    ASSERT_NE(shapes, nullptr);
    // Shapes has no web method. It counts because the document describes TShape, and a new field
    // there would change the text.
    shapes->SetNeedsGeneration(1);
    EXPECT_FALSE(WsdlIsUpToDate(programme, options, list));
    shapes->SetNeedsGeneration(0);
    // A listed unit that is gone.
    EXPECT_FALSE(WsdlIsUpToDate(programme, options, list + "Gone\r\n"));
  };
  TPascalGenerationOptions generation;
  generation.FrameworkFolder = std::string(BRAVEL_SOURCE_DIR) + "/framework/server";
  EXPECT_EQ(Build("Calls", generation), "");
  // Checked after the build, when the callback must have run to its first statement at least.
  EXPECT_TRUE(ran);
}

// Files ---------------------------------------------------------------------

TEST_F(PascalGenerator, UnchangedUnitsAreNotWrittenAgainAndAMissingOneIs) {
  // Two units and a programme, so that one file can be removed while another stays in place.
  AddSource("Algo", "program Algo;\nuses One, Two;\nbegin\n  WriteLn(OneValue + TwoValue);\nend.\n");
  AddSource("One", "unit One;\ninterface\nfunction OneValue: Integer;\nimplementation\n"
                   "function OneValue: Integer; begin Result := 1; end;\nend.\n");
  AddSource("Two", "unit Two;\ninterface\nfunction TwoValue: Integer;\nimplementation\n"
                   "function TwoValue: Integer; begin Result := 2; end;\nend.\n");
  ASSERT_EQ(Build("Algo"), "");
  // The folder is empty at first, so all three files are written.
  EXPECT_EQ(FResult.Written.size(), 3u);
  ASSERT_EQ(Build("Algo"), "");
  // The units are generated again, since they count as changed, but their text equals their files
  // and these are left alone. The programme's file is written in any case.
  ASSERT_EQ(FResult.Written.size(), 1u);
  EXPECT_EQ(std::filesystem::path(FResult.Written[0]).filename(), "algo.pas");
  std::filesystem::remove(BuildFolder() + "/_two.pas");
  ASSERT_EQ(Build("Algo"), "");
  ASSERT_EQ(FResult.Written.size(), 2u);
  // The missing file is restored and comes before the programme's file, which is the last one
  // written.
  EXPECT_EQ(std::filesystem::path(FResult.Written[0]).filename(), "_two.pas");
  // Files lists all files that belong to the result, whether this run wrote them or not.
  EXPECT_EQ(FResult.Files.size(), 3u);
  // Units that did not change and have their files are not even generated.
  FChanged = false;
  // The source now says 5 while the unit counts as unchanged. The old value in the file proves
  // that the unit was skipped; a generated text would have differed and been written.
  AddSource("One", "unit One;\ninterface\nfunction OneValue: Integer;\nimplementation\n"
                   "function OneValue: Integer; begin Result := 5; end;\nend.\n");
  ASSERT_EQ(Build("Algo"), "");
  EXPECT_EQ(FResult.Written.size(), 1u);
  EXPECT_NE(File("_one.pas").find("Result:=1;"), std::string::npos);
}

// The line map beside a generated unit takes each generated line of a
// statement to the source line the statement starts on, the innermost
// statement that holds it; lines outside statements belong to none. It is
// written again when only the source's lines moved.
TEST_F(PascalGenerator, TheLineMapTakesGeneratedLinesToTheirStatementsSourceLines) {
  const std::string body = "unit Calc;\ninterface\nfunction Pick(N: Integer): Integer;\nimplementation\n"
                           "function Pick(N: Integer): Integer;\nbegin\n  Result := 0;\n  case N of\n"
                           "    1: ;\n    2: if N > 1 then\n         Result := 7;\n  end;\n"
                           "  while Result < 3 do Result := Result + 4;\nend;\nend.\n";
  AddSource("Algo", "program Algo;\nuses Calc;\nbegin\n  WriteLn(Pick(2));\nend.\n");
  // The second round puts three empty lines in front. The Pascal text stays the same and only the
  // source lines move, so the map has to be written although the unit's file needs no change.
  for (const std::string &lead : {std::string(), std::string("\n\n\n")}) {
    SCOPED_TRACE(lead.size());
    AddSource("Calc", lead + body);
    ASSERT_EQ(Build("Algo"), "");
    const std::vector<std::string> generated = Lines(File("_calc.pas"));
    const std::vector<TPasStatementLines> map = ReadPasLineMap(File("_calc.lines"));
    ASSERT_FALSE(map.empty());
    const int32_t shift = int32_t(lead.size());
    // The generated line that holds the text, and the source line (from 0)
    // expected for it; -1: none.
    const struct {
      const char *Generated;
      int32_t SourceLine;
    } cases[] = {
        {"Result:=0;", 6},          {"Case N Of", 7},          {"If N > 1 Then", 9},
        {"Result:=7;", 10},         {"While Result < 3 Do", 12}, {"Result:=Result + 4;", 12},
        {"Function Pick(N : Integer) : Integer;", -1}, {"Initialization", -1},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Generated);
      int32_t line = -1;
      // The loop does not stop at the first match, so the last one counts. The heading of Pick
      // appears in the interface and again before its body, and the second is the one tested.
      for (size_t i = 0; i < generated.size(); ++i)
        if (generated[i].find(c.Generated) != std::string::npos)
          line = int32_t(i);
      ASSERT_GE(line, 0) << File("_calc.pas");
      const TPasStatementLines *statement = StatementAtGeneratedLine(map, line);
      // Headings and unit sections belong to no statement, and the lookup answers null for them;
      // there is no source line to compare then.
      if (c.SourceLine < 0) {
        EXPECT_EQ(statement, nullptr);
        continue;
      }
      ASSERT_NE(statement, nullptr) << File("_calc.lines");
      EXPECT_EQ(statement->SourceLine, c.SourceLine + shift);
    }
  }
  // What is not four numbers is no entry.
  EXPECT_EQ(ReadPasLineMap("3\t5\t2\t1\nx\t1\t2\t3\n4\t5\t6\n\n7\t8\t9\t10"),
            (std::vector<TPasStatementLines>{{3, 5, 2, 1}, {7, 8, 9, 10}}));
  // The writer ends each entry with a line end, also the last one.
  EXPECT_EQ(PasLineMapText({{3, 5, 2, 1}, {7, 8, 9, 10}}), "3\t5\t2\t1\n7\t8\t9\t10\n");
}

TEST_F(PascalGenerator, AStopRequestEndsTheRunAndAnItemOpenWithChangesIsWrittenAgain) {
  AddSource("Algo", "program Algo;\nuses One;\nbegin\n  WriteLn(OneValue);\nend.\n");
  AddSource("One", "unit One;\ninterface\nfunction OneValue: Integer;\nimplementation\n"
                   "function OneValue: Integer; begin Result := 1; end;\nend.\n");
  TPascalGenerationOptions options;
  // Answers yes at the first question, so the run ends before it has written the unit's file.
  options.StopRequested = [] { return true; };
  EXPECT_NE(Build("Algo", options), "");
  EXPECT_FALSE(std::filesystem::exists(BuildFolder() + "/_one.pas"));
  // A normal build puts all files in place; what follows depends on the file of One being there.
  ASSERT_EQ(Build("Algo"), "");
  // Unchanged, its file there, but open in an editor with changes.
  FChanged = false;
  // Removing the programme's file makes it due for writing in any case, while One with its file in
  // place would be skipped but for the answer of the callback.
  std::filesystem::remove(BuildFolder() + "/algo.pas");
  AddSource("One", "unit One;\ninterface\nfunction OneValue: Integer;\nimplementation\n"
                   "function OneValue: Integer; begin Result := 3; end;\nend.\n");
  TPascalGenerationOptions open;
  std::vector<std::string> asked;
  // The callback notes the names it is asked about and says yes for One. The captured list shows
  // afterwards which units the generator had to ask for.
  open.IsOpenWithChanges = [&asked](const std::string &name) {
    asked.push_back(name);
    return name == "One";
  };
  ASSERT_EQ(Build("Algo", open), "");
  EXPECT_NE(File("_one.pas").find("Result:=3;"), std::string::npos);
  // One question was put: the programme's own file is missing, so whether it is open does not
  // matter.
  EXPECT_EQ(asked, std::vector<std::string>{"One"});
}

TEST_F(PascalGenerator, AnUnwritableFileFailsTheRunAndKeepsTheEarlierFile) {
  AddSource("Keep", "program Keep;\nuses Part;\nbegin\n  WriteLn(PartValue);\nend.\n");
  AddSource("Part", "unit Part;\ninterface\nfunction PartValue: Integer;\nimplementation\n"
                    "function PartValue: Integer; begin Result := 1; end;\nend.\n");
  // The first build leaves the earlier file that the failed one must not damage.
  ASSERT_EQ(Build("Keep"), "");
  const std::string before = File("_part.pas");
  AddSource("Part", "unit Part;\ninterface\nfunction PartValue: Integer;\nimplementation\n"
                    "function PartValue: Integer; begin Result := 2; end;\nend.\n");
  // The disk is full when the new text is written.
  rtl::SetSaveFaultHook([](std::string_view step) { return step == "write"; }, ENOSPC);
  const std::string failure = Build("Keep");
  // The hook works for the whole process, so it is taken away before the checks; otherwise later
  // saves, also those of other tests, would fail.
  rtl::SetSaveFaultHook(nullptr);
  EXPECT_NE(failure.find("_part.pas"), std::string::npos) << failure;
  // The text equals the earlier one to the last byte, so the new text did not go directly over the
  // old file.
  EXPECT_EQ(File("_part.pas"), before);
}

TEST_F(PascalGenerator, WhatServerCodeCannotHoldIsALocatedError) {
  // The first literal is one byte over 16 times 1048576. The interface types are tried in the
  // programme and in a used unit. In the last case Sum is called on the result of a function, but
  // its receiver must be a variable.
  const struct {
    std::string Source;
    const char *Message;
  } Cases[] = {
      {"program Bad;\nconst S = '" + std::string((size_t(16) << 20) + 1, 'x') + "';\nbegin\n  WriteLn(S);\nend.\n",
       "String literal of 16777217 bytes is too long for server code: the limit is 16777216 bytes (16 MB)"},
      {"program Bad;\ntype IThing = interface\n  procedure Run;\nend;\nbegin\nend.\n",
       "Interface type \"IThing\" cannot be used in server code"},
      {"program Bad;\nuses Part;\nbegin\nend.\n", "Interface type \"IPart\" cannot be used in server code"},
      {"program Bad;\ntype TP = record\n  X: Integer;\nend;\nfunction TP.Sum: Integer;\nbegin\n  Result := X;\nend;\n"
       "function Make: TP;\nbegin\n  Result.X := 1;\nend;\nbegin\n  WriteLn(Make().Sum);\nend.\n",
       "The receiver of \"Sum\" must be a variable in server code"},
  };
  for (const auto &c : Cases) {
    AddSource("Bad", c.Source);
    // Added in each round although a single case uses it; a source that is not used takes no part
    // in the build.
    AddSource("Part", "unit Part;\ninterface\ntype IPart = interface\n  function Size: Integer;\nend;\n"
                      "procedure Use(P: IPart);\nimplementation\nprocedure Use(P: IPart);\nbegin\nend;\nend.\n");
    std::vector<std::string> errors;
    // Build itself expects no errors up to binding, so these sources are valid for the language
    // and it is the generator that refuses them.
    const std::string failure = Build("Bad", {}, &errors);
    EXPECT_NE(failure.find(c.Message), std::string::npos) << failure;
    // One error is located in the source, and its text also appears in the failure of the run, so
    // the user sees the same message in both places.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.Message), std::string::npos) << errors[0];
  }
}

} // namespace bravel::compiler::codegen::test
