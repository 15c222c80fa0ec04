// Documentation comments: cleaned text, tagged sections and imports.
#include "ProgrammeFixture.h"
#include "compiler/model/ClassEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::compiler::model::test {
namespace {

// Matches an at sign, then a letter or underscore, then further letters, digits or underscores.
// The pattern is handed to ExtractTags on each call, so this test decides what counts as the start
// of a tag; an at sign before a blank or a digit does not.
constexpr const char *TagPattern = "@[a-z_A-Z][a-z_A-Z0-9]*";

class Documentation : public ProgrammeFixture {
protected:
  // A routine of unit with a description of kind made of lines.
  TDescription *Described(TUnit *unit, const char *name, uint16_t kind, std::vector<std::string> lines) {
    // The name is set before the header joins the function list, and the routine has to be in that
    // list so that an @import can reach it by name.
    auto *header = new TFunctionHeader(unit->GetBlock());
    header->SetName(name);
    unit->GetBlock()->GetFunctions()->Add(header);
    auto *description = new TDescription(header);
    description->SetKind(kind);
    for (const std::string &line : lines)
      description->GetText()->Add(line);
    header->SetDescription(description);
    return description;
  }
};

TEST_F(Documentation, CleanedTextAndTags) {
  // Cleaning depends on the language of the owning unit, so the cases need a Basic unit beside the
  // Pascal FMain. In Basic the star and one blank after it go: " *   indented once more" keeps two
  // blanks of its indentation.
  TUnit *basic = AddUnit("Widgets", TUnitLanguage::Basic);
  struct Case {
    const char *What;
    TUnit *Unit;
    uint16_t Kind;
    std::vector<std::string> Lines;
    std::string Clean, Rest;
    std::vector<std::string> Tags;
  } cases[] = {
      {"Pascal: opener, indented tags, second closer",
       FMain,
       TDescription::KindSource,
       {"(** Scales a value.", "    @param Factor how much to scale", "    @return the scaled value *)"},
       "Scales a value.\r\n@param Factor how much to scale\r\n@return the scaled value ",
       "Scales a value.\r\n",
       {"param.Factor=how much to scale", "return=the scaled value"}},
      {"Basic: stars and the indentation after them",
       basic,
       TDescription::KindSource,
       {"/**", " * Draws the widget.", " *   indented once more", " * @see \"Paint Order\" details"},
       " \r\nDraws the widget.\r\n  indented once more\r\n@see \"Paint Order\" details",
       " \r\nDraws the widget.\r\n  indented once more\r\n",
       {"see.\"Paint Order\"=details"}},
      {"Basic comment of kind 0: cut at the block closer",
       basic,
       0,
       {"/** plain */ trailing", "text */ more"},
       "plain \r\ntext ",
       "plain \r\ntext ",
       {}},
      {"unknown tags stay, a param without word is not taken",
       FMain,
       TDescription::KindSource,
       {"(** @deprecated use Other", "@param", "@summary short *)"},
       "@deprecated use Other\r\n@param\r\n@summary short ",
       "@deprecated use Other\r\n@param\r\n",
       {"summary=short"}},
      {"a tag at the very end runs to the last character",
       FMain,
       TDescription::KindSource,
       {"(** Text", "@remarks the end"},
       "Text\r\n@remarks the end",
       "Text\r\n",
       {"remarks=the end"}},
  };
  // Numbers the routines R0, R1 and so on, because several cases share a unit and must not declare
  // one name twice.
  int serial = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    TDescription *description = Described(c.Unit, ("R" + std::to_string(serial++)).c_str(), c.Kind, c.Lines);
    // Lines are joined by CR LF and the last gets none. The comment closer goes but the blank
    // before it stays, which is why several expected texts end in a blank. The kind 0 case also
    // drops what follows the closer on each line.
    EXPECT_EQ(description->GetCleanText(), c.Clean);
    // A fresh list per case, so the comparison below sees the tags of this description alone.
    std::vector<std::string> tags;
    // The result is the text left once the recognised tags are out. Each tag is stored as
    // name=text, with the word after param or see joined by a dot: "@param Factor how much to
    // scale" gives "param.Factor=how much to scale". Tag text loses the trailing blank that the
    // clean text keeps.
    EXPECT_EQ(description->ExtractTags(TagPattern, tags), c.Rest);
    EXPECT_EQ(tags, c.Tags);
  }
}

TEST_F(Documentation, ImportsTakeTheCleanedTextOfTheNamedDeclaration) {
  Described(FMain, "Base", TDescription::KindSource, {"(** The base text.", "  second line *)"});
  auto *shape = new TClassDeclaration(FMain->GetBlock());
  shape->SetName("TShape");
  FMain->GetBlock()->GetTypes()->Add(shape);
  // Built by hand, since Described files its routine under a unit; this one must belong to the
  // class to be reached as main.TShape.Area.
  auto *area = new TFunctionHeader(shape);
  area->SetName("Area");
  shape->GetMethods()->Add(area);
  auto *areaText = new TDescription(area);
  areaText->SetKind(TDescription::KindSource);
  areaText->GetText()->Add("(** The area. *)");
  area->SetDescription(areaText);

  struct Case {
    const char *Import;
    std::string Clean;
  } cases[] = {
      {"@import Base", "Intro\r\nThe base text.\r\nsecond line "},
      {"  @import main.TShape.Area trailing words", "Intro\r\nThe area. "},
      {"@import Nowhere.Else", "Intro\r\n"},
  };
  int serial = 0;
  for (const Case &c : cases) {
    // The text has no closer, so a blank at the end of the result comes from the imported text.
    // That text replaces the whole import line, including its indentation and trailing words; an
    // unresolved import leaves only the line end after Intro.
    TDescription *description = Described(FMain, ("Doc" + std::to_string(serial++)).c_str(), TDescription::KindSource,
                                           {"(** Intro", c.Import});
    EXPECT_EQ(description->GetCleanText(), c.Clean) << c.Import;
  }
  EXPECT_TRUE(FSink.Errors.empty()) << "an unresolved import reports nothing";
  EXPECT_TRUE(FSink.Warnings.empty());
}

TEST_F(Documentation, ImportCycleEndsWithAWarning) {
  // First is described before Second exists, so the import must be resolved when the clean text is
  // asked for, not when the description is built.
  TDescription *first = Described(FMain, "First", TDescription::KindSource, {"(** One", "@import Second *)"});
  Described(FMain, "Second", TDescription::KindSource, {"(** Two", "@import First *)"});
  // One comes from First, Two from the import of Second, and the import back to First adds
  // nothing, so each text appears once.
  EXPECT_EQ(first->GetCleanText(), "One\r\nTwo\r\n");
  ASSERT_EQ(FSink.Warnings.size(), 1u);
  EXPECT_NE(FSink.Warnings[0]->GetText().find("Circular @import of \"First\""), std::string::npos)
      << FSink.Warnings[0]->GetText();
  // The shortest cycle: the import adds nothing and the description's own text stays.
  TDescription *self = Described(FMain, "Self", TDescription::KindSource, {"(** Me", "@import Self *)"});
  EXPECT_EQ(self->GetCleanText(), "Me\r\n");
}

} // namespace
} // namespace bravel::compiler::model::test
