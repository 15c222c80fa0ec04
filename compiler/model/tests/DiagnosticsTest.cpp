// Diagnostics: texts, the order of the error lists, outside compilers'
// lines, source lists, and what entities report.
#include "compiler/model/Diagnostics.h"

#include "ProgrammeFixture.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Builds a position by field order, so the arguments must follow the order of the struct's fields.
// Column and end column are independent: leaving the end out gives 0, not the column.
TSourcePosition At(uint16_t line, uint16_t column, uint16_t endColumn = 0, uint8_t generated = 0) {
  return {line, column, endColumn, 0, generated};
}

// The text puts source name, line and column in front of the message and shows the numbers as
// stored, counted from 0. A warning gets its prefix in the description but not in the text.
TEST(Diagnostics, TextsOfLocatedErrorsAndWarnings) {
  struct Case {
    const char *What;
    std::unique_ptr<TBravelError> Diagnostic;
    const char *Text;
    const char *Description;
  };
  Case cases[] = {
      {"error at the start", std::make_unique<TCompilerError>("Undeclared identifier: x", TargetServer, "Unit1", At(0, 0)),
       "Unit1(0,0):Undeclared identifier: x", "Undeclared identifier: x"},
      {"parser error keeps the 0-based place", std::make_unique<TParserError>("Expected \";\"", TargetBrowser, "Page1", At(11, 4, 9)),
       "Page1(11,4):Expected \";\"", "Expected \";\""},
      {"warning", std::make_unique<TCompilerWarning>("Variable never used", TargetServer, "Unit2", At(3, 2)),
       "Unit2(3,2):Variable never used", "Compiler warning: Variable never used"},
      {"unlocated error is its message", std::make_unique<TCompilationTerminatedError>(),
       "Compilation terminated by user", "Compilation terminated by user"},
      {"SQL error", std::make_unique<TSQLError>("Token unknown", At(1, 7)), "SQL(1,7):Token unknown", "Token unknown"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Diagnostic->GetText(), c.Text);
    EXPECT_EQ(GetDiagnosticDescription(*c.Diagnostic), c.Description);
  }
  // Refers to the SQL error by its place in the table, so it must stay the fifth row. No side is
  // passed to its constructor, and it reports the server.
  EXPECT_EQ(cases[4].Diagnostic->Location().Source.Kind, TargetServer);
}

// The last argument of At marks the place as implicit. Line and columns are kept as given, yet
// HasNoLocation answers true, so the stored numbers alone do not tell whether a place can be
// shown.
TEST(Diagnostics, LocationOfARecordKeepsItsLineColumnsAndImplicitByte) {
  TCompilerError error("m", TargetBrowser, "Unit1", At(7, 3, 12, 1));
  const TCodeLocation &location = error.Location();
  EXPECT_EQ(location.Source.Name, "Unit1");
  EXPECT_EQ(location.Source.Kind, TargetBrowser);
  EXPECT_EQ(location.Line, 7);
  // A position holds a single line, so the end line is the same as the start line.
  EXPECT_EQ(location.EndLine, 7);
  EXPECT_EQ(location.Column, 3);
  EXPECT_EQ(location.EndColumn, 12);
  EXPECT_TRUE(location.HasNoLocation()) << "an implicit place has no location";
  TCompilerError copy("other", TargetServer, "", At(0, 0));
  // Copies from the object it is called on into its argument. The target starts with another
  // message, side and place, so each of them must have been replaced.
  error.AssignTo(copy);
  EXPECT_EQ(copy.Message(), "m");
  EXPECT_TRUE(copy.Location().Equals(location));
}

TEST(Diagnostics, FixedMessages) {
  const std::runtime_error failure("bad cast");
  EXPECT_EQ(TUnknownError(&failure, TargetServer, "Unit1").Message(), "Internal Error: bad cast");
  // Without a cause the message is a fixed text, but the source name and side are still recorded.
  TUnknownError bare(nullptr, TargetBrowser, "Page1");
  EXPECT_EQ(bare.Message(), "Internal Error!");
  EXPECT_EQ(bare.Location().Source.Name, "Page1");
  EXPECT_EQ(bare.Location().Source.Kind, TargetBrowser);

  // Most modules get the plain message, while two names add advice. The lower-case row shows that
  // the name is recognised in that spelling and is quoted back as it was given.
  struct Case {
    const char *Module;
    const char *Message;
  } modules[] = {
      {"Forms", "Module source not found: \"Forms\""},
      {"systeminternetindy",
       "Module source not found: \"systeminternetindy\". Install Indy package and change used module name to "
       "\"brn_SystemInternetIndy\"."},
      {"FileUploader",
       "Module source not found: \"FileUploader\". FileUploader is now implemented in \"SystemControlsSTD\" module. "
       "To fix, remove the reference from the uses list."},
  };
  for (const Case &c : modules)
    EXPECT_EQ(TModuleNotFoundError(c.Module, TargetServer, "Unit1", At(2, 5)).Message(), c.Message) << c.Module;
}

// Is answers true for the class itself and for its bases. Warnings form a branch of their own: a
// compiler warning has a place, as its text shows, but is not a TLocatableError.
TEST(Diagnostics, ClassTree) {
  TGeneratorError generator("g", TargetServer, "U", At(0, 0));
  EXPECT_TRUE(generator.Is<TCompilerError>());
  EXPECT_TRUE(generator.Is<TLocatableError>());
  EXPECT_FALSE(generator.Is<TParserError>());
  TCompilerWarning warning("w", TargetServer, "U", At(0, 0));
  EXPECT_TRUE(warning.IsWarning());
  EXPECT_TRUE(warning.Is<TBravelWarning>());
  EXPECT_FALSE(warning.Is<TLocatableError>());
  EXPECT_FALSE(generator.IsWarning());
}

// The Errors panel's order: kind, source name, line, column, message; an
// entry equal to a listed one (in any letter case) is listed once.
TEST(Diagnostics, ListsAreSortedAndFreeOfDuplicates) {
  TDiagnosticList list;
  // Hands a new error to the list and returns what Insert says: true when it was added, false when
  // an equal entry was already listed.
  auto add = [&](uint8_t kind, const char *name, uint16_t line, uint16_t column, const char *message) {
    return list.Insert(std::make_unique<TCompilerError>(message, kind, name, At(line, column)));
  };
  EXPECT_TRUE(add(TargetServer, "Unit2", 1, 0, "b"));
  EXPECT_TRUE(add(TargetServer, "unit1", 9, 0, "a"));
  EXPECT_TRUE(add(TargetBrowser, "Zeta", 0, 0, "z"));
  EXPECT_TRUE(add(TargetServer, "Unit1", 2, 7, "c"));
  EXPECT_TRUE(add(TargetServer, "Unit1", 2, 3, "D"));
  EXPECT_TRUE(add(TargetServer, "Unit1", 2, 3, "c"));
  // Kind, line and column match the entry before it; name and message differ from it in letter
  // case alone, so it is refused.
  EXPECT_FALSE(add(TargetServer, "UNIT1", 2, 3, "C")) << "same entry in another case";
  const std::vector<std::string> expected = {"Zeta(0,0):z",  "Unit1(2,3):c", "Unit1(2,3):D",
                                             "Unit1(2,7):c", "unit1(9,0):a", "Unit2(1,0):b"};
  // Fatal on a wrong count, because the loop below uses the same index for the list and for the
  // expected texts.
  ASSERT_EQ(list.Count(), int32_t(expected.size()));
  for (int32_t i = 0; i < list.Count(); ++i)
    EXPECT_EQ(list.Get(i).GetText(), expected[size_t(i)]) << i;
}

// Outside compilers count lines and columns from 1; locations from 0.
TEST(Diagnostics, OutsideCompilerLines) {
  // Each number is lowered by one, so (12,5) becomes 11 and 4, and a missing column gives 0. The
  // file name loses its folder and everything from the first dot on: "/src/build/app.main.pas"
  // becomes "app". Parentheses without numbers are no place, and the whole line is then the
  // message.
  struct Case {
    const char *What;
    bool Delphi;
    const char *Line;
    const char *Message;
    const char *File;
    uint16_t LineNumber;
    uint16_t Column;
  } cases[] = {
      {"fatal with line and column", false, "unit1.pas(12,5) Fatal: Syntax error", " Syntax error", "unit1", 11, 4},
      {"error keeps its place too", false, "unit1.pas(12,5) Error: Identifier not found \"x\"",
       " Identifier not found \"x\"", "unit1", 11, 4},
      {"line only", true, "Unit1.pas(7) Fatal: F1026 File not found", " F1026 File not found", "Unit1", 6, 0},
      {"folder and second dot", false, "/src/build/app.main.pas(1,1) Warning: w", " w", "app", 0, 0},
      {"no place", false, "Fatal: Compilation aborted", "Fatal: Compilation aborted", "", 0, 0},
      {"words in parentheses are no place", true, "Error: cannot open (permission denied)",
       "Error: cannot open (permission denied)", "", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    rtl::TStringList lines;
    // A line ahead of the tested one, so that reading the wrong index would give a different
    // message.
    lines.Add("first line");
    lines.Add(c.Line);
    std::unique_ptr<TPlatformCompilerError> error;
    if (c.Delphi)
      error = std::make_unique<TDelphiError>(lines, 1);
    else
      error = std::make_unique<TFPascalError>(lines, 1);
    // The message starts right after the colon, so the space that follows it is kept.
    EXPECT_EQ(error->Message(), c.Message);
    EXPECT_EQ(error->Location().Source.Name, c.File);
    EXPECT_EQ(error->Location().Source.Kind, TargetServer);
    EXPECT_EQ(error->Location().Line, c.LineNumber);
    EXPECT_EQ(error->Location().Column, c.Column);
  }
}

TEST(Diagnostics, SourceReferenceLists) {
  TSourceReferenceList list;
  // An empty list counts as holding both kinds. Once it has an entry, just the kinds present
  // count, as the check after Clear shows for the server.
  EXPECT_TRUE(list.HasKind(TargetBrowser));
  EXPECT_TRUE(list.HasKind(TargetServer));
  list.AddReference(TargetServer, "Unit1");
  list.AddReference(TargetBrowser, "Page1");
  // Repeated references are kept, which gives a count of three, and a search returns the first
  // match.
  list.AddReference(TargetServer, "Unit1");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf(TargetServer, "UNIT1"), 0);
  // Kind and name must both match: Unit1 is listed for the server alone, so the browser search
  // fails. Names compare without case.
  EXPECT_EQ(list.IndexOf(TargetBrowser, "Unit1"), -1);
  EXPECT_TRUE(list.Contains(TargetBrowser, "page1"));
  // An index out of range, too high or negative, is allowed: the name is then empty and the kind
  // is the server.
  EXPECT_EQ(list.GetName(5), "");
  EXPECT_EQ(list.GetKind(-1), TargetServer);
  list.Clear();
  list.AddReference(TargetBrowser, "Page1");
  EXPECT_FALSE(list.HasKind(TargetServer));
  EXPECT_EQ(TargetKindText(TargetBrowser), "Browser");
  EXPECT_EQ(TargetKindText(TargetServer), "Server");
}

using EntityDiagnostics = ProgrammeFixture;

// The entity supplies what the caller does not pass: the source name comes from its unit and the
// side from its programme, which is why the text begins with "main".
TEST_F(EntityDiagnostics, EntitiesOfAProgrammeReportWithTheirUnitAndSide) {
  TVariable *variable = Variable(FMain, "x", "Integer");
  variable->Error("Bad thing", At(4, 2, 3));
  variable->Warning("Odd thing", At(5, 1));
  // The third argument picks the class of diagnostic to make; the first call leaves it out and
  // gets a TCompilerError.
  variable->Error("Generated", At(6, 0), &MakeDiagnostic<TGeneratorError>);
  // The counts are checked fatally before the entries are read by index. Errors and warnings go to
  // separate lists, each in the order reported.
  ASSERT_EQ(FSink.Errors.size(), 2u);
  ASSERT_EQ(FSink.Warnings.size(), 1u);
  EXPECT_EQ(FSink.Errors[0]->GetText(), "main(4,2):Bad thing");
  EXPECT_TRUE(FSink.Errors[0]->Is<TCompilerError>());
  EXPECT_EQ(FSink.Errors[0]->Location().Source.Kind, TargetServer);
  EXPECT_TRUE(FSink.Errors[1]->Is<TGeneratorError>());
  EXPECT_TRUE(FSink.Warnings[0]->Is<TCompilerWarning>());

  // A unit without a programme has nowhere to send its diagnostics, so the two calls below must
  // leave both counts as they were.
  auto *outside = new TUnit(nullptr, TUnitItemKind::Module, "", false, TUnitLanguage::Pascal, "Loose");
  auto *label = new TLabelEntity(outside->GetBlock());
  label->Error("never seen", At(1, 1));
  label->Warning("never seen", At(1, 1));
  EXPECT_EQ(FSink.Errors.size(), 2u) << "entities outside a programme report nothing";
  EXPECT_EQ(FSink.Warnings.size(), 1u);
}

} // namespace
} // namespace bravel::compiler::model::test
