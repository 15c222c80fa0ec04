// The outline of a code view: classes with their methods, global routines
// and the regions that fold, per dialect.
#include "editor/gui/CodeOutline.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bravel::editor::gui {
namespace {

// Splits at line feeds. A final line feed adds no empty line, so "a\nb\n" gives two lines and the
// indexes match the numbers noted beside the sources.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// "Class[first-last]{Method[first-last] ...}" and "Global[first-last]",
// then the regions.
std::string Describe(const TCodeOutline &outline) {
  std::string text;
  // Classes come first with their methods inside the braces, whatever their order relative to the
  // global routines in the source.
  for (const auto &entry : outline.Classes) {
    text += entry->Name + "[" + std::to_string(entry->FirstLine) + "-" + std::to_string(entry->LastLine) + "]{";
    for (const auto &method : entry->Methods)
      text += method->Name + "[" + std::to_string(method->FirstLine) + "-" + std::to_string(method->LastLine) + "]";
    text += "} ";
  }
  for (const auto &entry : outline.Globals)
    text += entry->Name + "[" + std::to_string(entry->FirstLine) + "-" + std::to_string(entry->LastLine) + "] ";
  // The bar is written even without regions, so an outline that must not fold ends in "|".
  text += "|";
  for (const auto &[first, last] : outline.Regions)
    text += " " + std::to_string(first) + "-" + std::to_string(last);
  return text;
}

// A source text in one dialect and the outline expected from it, in the form Describe writes.
struct TCase {
  const char *Name;
  THighlightLanguage Language;
  const char *Source;
  const char *Outline;
};

// In the Pascal unit the forward class, the class reference, the class without a body, the heading
// in the interface, the nested Inner and the method of the unknown class Other get no entry. The
// ends of the record, case and try must not close Twice early: it runs from 14 to 23. A two-line
// comment folds (12-13), yet a two-line routine does not. In the other dialects, "Exit Sub" does
// not end a Sub, an abstract method is left out, and a C# namespace gives neither entry nor
// region.
const TCase Cases[] = {
    {"PascalUnit", THighlightLanguage::Pascal,
     "unit Home;\n"                          // 0
     "interface\n"                           // 1
     "type\n"                                // 2
     "  TForward = class;\n"                 // 3
     "  TMeta = class of TForward;\n"        // 4
     "  THome = class(TWebForm)\n"           // 5
     "    Button1: TWebButton;\n"            // 6
     "    procedure Button1Click(Sender: TObject);\n" // 7
     "  end;\n"                              // 8
     "  TShort = class(TObject);\n"          // 9
     "function Twice(Value: Integer): Integer;\n" // 10
     "implementation\n"                      // 11
     "{ A comment\n"                         // 12
     "  over two lines }\n"                  // 13
     "function Twice(Value: Integer): Integer;\n" // 14
     "  procedure Inner;\n"                  // 15
     "  begin\n"                             // 16
     "  end;\n"                              // 17
     "var\n"                                 // 18
     "  R: record A: Integer; end;\n"        // 19
     "begin\n"                               // 20
     "  case Value of 1: Result := 1; end;\n" // 21
     "  try Result := 2; finally end;\n"     // 22
     "end;\n"                                // 23
     "procedure THome.Button1Click(Sender: TObject);\n" // 24
     "begin\n"                               // 25
     "end;\n"                                // 26
     "procedure Other.Orphan; begin end;\n"  // 27
     "end.\n",
     "THome[5-8]{Button1Click[24-26]} Twice[14-23] | 5-8 12-13 14-23 24-26"},
    {"PascalModuleWithoutInterface", THighlightLanguage::Pascal,
     "procedure A;\n"
     "begin\n"
     "end;\n"
     "procedure B; forward;\n",
     "A[0-2] | 0-2"},
    {"TwoLinesDoNotFold", THighlightLanguage::Pascal,
     "procedure A;\n"
     "begin end;\n"
     "// one line\n",
     "A[0-1] |"},
    {"CSharp", THighlightLanguage::CSharp,
     "namespace N {\n"           // 0
     "public class Home : TWebForm\n" // 1
     "{\n"                       // 2
     "  public void Button1Click(object sender)\n" // 3
     "  {\n"                     // 4
     "    if (x) { y(); }\n"     // 5
     "  }\n"                     // 6
     "  int Field;\n"            // 7
     "}\n"                       // 8
     "}\n",
     "Home[1-8]{Button1Click[3-6]} | 1-8 3-6"},
    {"Java", THighlightLanguage::Java,
     "public class Home extends TWebForm implements Runnable {\n" // 0
     "  public void run() throws Exception {\n"                  // 1
     "    go();\n"                                               // 2
     "  }\n"                                                     // 3
     "  abstract void later();\n"                                // 4
     "}\n",
     "Home[0-5]{run[1-3]} | 0-5 1-3"},
    {"Basic", THighlightLanguage::Basic,
     "Public Class Home\n"                             // 0
     "  Public Sub Button1Click(Sender As Object)\n"   // 1
     "    Exit Sub\n"                                  // 2
     "  End Sub\n"                                     // 3
     "End Class\n"                                     // 4
     "Function Twice(Value As Integer) As Integer\n"   // 5
     "  Return Value * 2\n"                            // 6
     "End Function\n",                                 // 7
     "Home[0-4]{Button1Click[1-3]} Twice[5-7] | 0-4 1-3 5-7"},
};

// Runs the test below once for each entry of Cases.
class TCodeOutlineCases : public testing::TestWithParam<TCase> {};

TEST_P(TCodeOutlineCases, ReadsClassesRoutinesAndRegions) {
  const TCase &c = GetParam();
  // The parser has to match the case's dialect, since the outline is read from the text through
  // it.
  auto parser = CreateHighlightParser(c.Language);
  EXPECT_EQ(Describe(BuildCodeOutline(Lines(c.Source), *parser)), c.Outline);
}

// Each case's Name becomes part of its test's name, so names must be unique and hold only letters
// and digits, or underscores.
INSTANTIATE_TEST_SUITE_P(Dialects, TCodeOutlineCases, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase> &info) { return std::string(info.param.Name); });

TEST(TCodeOutline, EntryAtPrefersTheMethodAndFindsNothingBetween) {
  auto parser = CreateHighlightParser(THighlightLanguage::Pascal);
  const TCodeOutline outline = BuildCodeOutline(Lines(Cases[0].Source), *parser);
  ASSERT_NE(outline.EntryAt(25), nullptr);
  EXPECT_EQ(outline.EntryAt(25)->Name, "Button1Click");
  // The method points back to the very entry that FindClass returns, and the class is found
  // whatever the case of the name.
  EXPECT_EQ(outline.EntryAt(25)->Owner, outline.FindClass("thome"));
  EXPECT_EQ(outline.EntryAt(6), outline.FindClass("THome"));
  EXPECT_EQ(outline.EntryAt(11), nullptr);
}

} // namespace
} // namespace bravel::editor::gui
