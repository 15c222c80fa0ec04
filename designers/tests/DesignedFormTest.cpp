// The designed item's stored facts: widget entries, and what a closed item
// answers from its record.
#include <gtest/gtest.h>

#include "designers/DesignedForm.h"
#include "controls/Panel.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemeReferences.h"
#include "themes/Themes.h"
#include "foundation/BRClasses.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

// Checks what a designed item keeps in its record and how that changes without a designer window.
// The first tests cover parsing of widget entries and creation of items by kind. The others use a
// form in the fixture's project: helpers write its design stream and its "FastLookup" facts under
// a check-out, and the form then answers questions, renames a style or transforms the design from
// that record. The theme test differs, since it gives the form a live control tree through a
// surface.
TEST(TUsedWidgetInfoRec, ParsesThreePartEntriesOnly) {
  struct TCase {
    const char *Text;
    bool Accepted;
    const char *Control, *Widget;
    int32_t Revision;
  };
  // Exactly three parts separated by dots are accepted. The revision is lenient: "x7" or nothing
  // after the last dot reads as 0 and does not refuse the entry.
  const TCase cases[] = {
      {"Badge1.Badge.7", true, "Badge1", "Badge", 7},
      {"Badge1.Badge.x7", true, "Badge1", "Badge", 0},
      {"Badge1.Badge.", true, "Badge1", "Badge", 0},
      {"Badge1.Badge", false, "", "", 0},
      {"a.b.c.d", false, "", "", 0},
      {"", false, "", "", 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TUsedWidgetInfoRec entry;
    ASSERT_EQ(TUsedWidgetInfoRec::Parse(c.Text, entry), c.Accepted);
    if (!c.Accepted)
      continue;
    EXPECT_EQ(entry.ControlName, c.Control);
    EXPECT_EQ(entry.WidgetClass, c.Widget);
    EXPECT_EQ(entry.Revision, c.Revision);
  }
  // The fields are ordered widget class, control, revision, while the text puts the control first,
  // so this entry becomes "Badge1.Badge.3".
  TUsedWidgetInfoRec entry{"Badge", "Badge1", 3};
  EXPECT_EQ(entry.Text(), "Badge1.Badge.3");
  std::string first, second;
  EXPECT_TRUE(ParseTwoPartName("Box1.Panel", first, second));
  EXPECT_EQ(first + "|" + second, "Box1|Panel");
  EXPECT_FALSE(ParseTwoPartName("a.b.c", first, second));
}

TEST(MakeDesignedItem, MakesTheDesignedKindsAndWebMethodsOnly) {
  for (int kind = 0; kind < project::ikNone; ++kind) {
    SCOPED_TRACE(kind);
    auto item = MakeDesignedItem(nullptr, "X", uint8_t(kind));
    // A kind that is neither designed nor a web method has to give a null item. The loop covers
    // every kind number below ikNone, so a new kind there is tested without a change here.
    EXPECT_EQ(item != nullptr, project::IsDesignedKind(kind) || kind == project::ikWebMethod);
    if (item) {
      EXPECT_EQ(item->Kind, kind);
    }
  }
}

class DesignedFormTest : public project::testing::ProjectFixture {
protected:
  // The project takes ownership and the returned reference points at its item. The static_cast
  // holds because the item is made as a TBRDesignedForm in the same expression.
  TBRDesignedForm &AddForm(const std::string &name) {
    return static_cast<TBRDesignedForm &>(
        Project->AddItem(std::make_unique<TBRDesignedForm>(Project.get(), name, project::ikForm)));
  }
  void StoreDesign(TBRDesignedForm &item, const std::string &bytes) {
    // A failed ASSERT returns from this helper only, not from the calling test, and it needs a
    // function that returns void.
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(DesignStream);
    // Cleared first so that no bytes of a longer earlier design remain behind the new ones.
    stream->Clear();
    stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
    item.Data->CheckIn(false);
  }
  // Loads the record again before reading, so the result reflects what was stored. The stream is
  // copied into a local buffer during the check-out, and the returned string stays valid after the
  // check-in.
  std::string StoredDesign(TBRDesignedForm &item) {
    item.Data->Load(false);
    item.Data->CheckOut(false, true);
    foundation::TBRMemoryStream bytes;
    item.Data->CopyStream(bytes, DesignStream);
    item.Data->CheckIn(false);
    return std::string(bytes.Bytes());
  }
  void StoreFacts(TBRDesignedForm &item, const std::vector<std::pair<std::string, std::string>> &facts) {
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      item.Data->GetHeader()->WriteString("FastLookup", key, value);
    item.Data->CheckIn(false);
  }
};

TEST_F(DesignedFormTest, ClosedItemWithoutFactsReadsZeroAndEmpty) {
  TBRDesignedForm &item = AddForm("Orders");
  // Starting at -1 shows that GetContentSize writes both values even when no size is stored.
  int32_t width = -1, height = -1;
  item.GetContentSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(item.GetStylesUsed(), "");
  EXPECT_EQ(item.GetWidgetsUsed(), "");
  EXPECT_TRUE(item.GetUsedWidgetNames().empty());
}

TEST_F(DesignedFormTest, ClosedItemAnswersFromItsStoredFacts) {
  TBRDesignedForm &item = AddForm("Orders");
  // Badge1 and Badge2 share the class Badge, which is listed once, at its first place. "Bad.Entry"
  // has two parts, so it fails to parse and leaves an empty name between Badge and Card.
  StoreFacts(item, {{"ContentWidth", "211667"},
                    {"ContentHeight", "105833"},
                    {"StylesUsed", "Header,Plain"},
                    {"WidgetsUsed", "Badge1.Badge.2,Badge2.Badge.3,Bad.Entry,Card1.Card.1"}});
  int32_t width = 0, height = 0;
  item.GetContentSize(width, height);
  EXPECT_EQ(width, 211667);
  EXPECT_EQ(height, 105833);
  EXPECT_EQ(item.GetStylesUsed(), "Header,Plain");
  // A malformed entry gives an empty name, each name comes once.
  EXPECT_EQ(item.GetUsedWidgetNames(), (std::vector<std::string>{"Badge", "", "Card"}));
}

// A label styled "Old" whose state list names "Old", "Older" and a value
// in double quotes, with a button inside whose font part names "Old".
constexpr char StyledDesign[] = R"(<?xml version="1.0" encoding="utf-8"?>
<brn:object brn:name="Orders" brn:class="TBRWinContainer">
  <brn:object brn:name="Label1" brn:class="TWebLabel">
    <ControlStyles brn:type="collection">
      <item>
        <NSProps brn:type="list">
          <item>'Color'</item>
          <item>'#Theme#Styles.Old.Color'</item>
          <item>'Width'</item>
          <item>'#Theme#Styles.Older.Width'</item>
          <item>'Height'</item>
          <item>"#theme#styles.OLD"</item>
        </NSProps>
      </item>
    </ControlStyles>
    <brn:object brn:name="Button1" brn:class="TWebButton">
      <ControlStyles brn:type="Collection">
        <item>
          <Font.NSProps brn:type="list">
            <item>'Size'</item>
            <item>'#Theme#Styles.Old.Font.Size'</item>
          </Font.NSProps>
        </item>
      </ControlStyles>
    </brn:object>
    <brn:object brn:name="Button2" brn:class="TWebButton">
      <ControlStyles brn:type="collection">
        <item SProps="'old|Color,BorderColor'" Font.SProps="'Name,Size'" />
        <item SProps="'Older|Color'" />
        <item SProps="'Old'" />
      </ControlStyles>
    </brn:object>
  </brn:object>
</brn:object>
)";

TEST_F(DesignedFormTest, RenameStyleRewritesTheStoredReferencesAndFacts) {
  TBRDesignedForm &item = AddForm("Orders");
  StoreDesign(item, StyledDesign);
  StoreFacts(item, {{"StylesUsed", "Plain,old,Older"}});
  // Names are compared whole and without regard to case: "OLD" and "old" are renamed, "Older" is
  // not.
  ASSERT_TRUE(item.RenameStyle("Old", "Bold"));
  const std::string design = StoredDesign(item);
  EXPECT_NE(design.find("'#Theme#Styles.Bold.Color'"), std::string::npos) << design;
  // This was the double-quoted "#theme#styles.OLD"; it comes back in single quotes with the usual
  // spelling of the prefix. The closing quote in the search keeps it from matching
  // "Styles.Bold.Color".
  EXPECT_NE(design.find("'#Theme#Styles.Bold'"), std::string::npos) << design;
  EXPECT_NE(design.find("'#Theme#Styles.Bold.Font.Size'"), std::string::npos) << design;
  EXPECT_NE(design.find("'#Theme#Styles.Older.Width'"), std::string::npos) << design;
  // The trailing dot keeps the surviving "Styles.Older." from matching.
  EXPECT_EQ(design.find("Styles.Old."), std::string::npos) << design;
  // The style a control applies, named first in its "SProps" text.
  EXPECT_NE(design.find("SProps=\"'Bold|Color,BorderColor'\""), std::string::npos) << design;
  // The Font part lists property names without a style, so it has to stay as it was.
  EXPECT_NE(design.find("Font.SProps=\"'Name,Size'\""), std::string::npos) << design;
  EXPECT_NE(design.find("SProps=\"'Older|Color'\""), std::string::npos) << design;
  EXPECT_NE(design.find("SProps=\"'Bold'\""), std::string::npos) << design;
  // The fact is changed in place: "old" becomes "Bold" in second position and the order is kept.
  EXPECT_EQ(item.GetStylesUsed(), "Plain,Bold,Older");
}

// The open design as its editor's surface shows it.
class TRootSurface final : public TDesignSurfaceLink {
public:
  // Keeps a reference and does not own the root, so the root has to outlive the surface.
  explicit TRootSurface(controls::TBRWinContainer &root) : FRoot(root) {}
  controls::TBRWinContainer *DesignRoot() override { return &FRoot; }
  int32_t ContentWidth() override { return 0; }
  int32_t ContentHeight() override { return 0; }

private:
  controls::TBRWinContainer &FRoot;
};

// A theme change styles the open design again: a panel that took the theme
// takes the new theme's values, one whose style the theme lacks takes
// "Default", and a colour its user set stays (a theme colour as its
// reference).
TEST_F(DesignedFormTest, ApplyThemeKeepsWhatTheUserSet) {
  controls::RegisterPanelClasses();
  auto theme = std::make_unique<themes::TDesignTheme>("", true);
  theme->SetThemeName("ApplyThemeTest");
  // Marked hidden so that RemoveHiddenThemes can take it out of the shared manager afterwards.
  theme->SetHidden(true);
  // The raw pointer is taken before the move, which empties the unique_ptr. It stays usable until
  // the manager removes the theme at the end.
  themes::TDesignTheme *current = theme.get();
  themes::ThemeManager().AddTheme(std::move(theme));
  themes::ThemeManager().SetProjectTheme(current);
  themes::TControlStyleItem *style = current->Styles().FindStyle("Container", "Default", true, "");
  style->Properties().SetValue("Color", "255");

  TBRDesignedForm &item = AddForm("Orders");
  {
    // Declared before the surface, so it is destroyed after it.
    controls::TBRWinContainer root;
    root.SetName("Orders");
    const auto add = [&](const char *name) {
      // The root is passed as the panel's owner, so the test does not delete the panels itself.
      auto *panel = new controls::Container(&root);
      panel->SetName(name);
      panel->SetParentControl(&root);
      return panel;
    };
    controls::Container *themed = add("Themed");
    controls::Container *own = add("Own");
    controls::Container *missing = add("Missing");
    controls::Container *ownTheme = add("OwnTheme");
    own->SetColor(0x00FF00);
    // The theme has no style of this name, which makes this panel fall back to "Default" and its
    // colour 255.
    missing->ThemedProperties().SetValue("Style", "Gone");
    EXPECT_EQ(item.ApplyTheme(), 0) << "a closed item has no controls to style";
    TRootSurface surface(root);
    item.SetSurface(&surface);
    ownTheme->ThemedProperties().SetValue("Color", "Colors.Color4");
    // The four panels are counted, including the one whose own colour stays; the root is not.
    EXPECT_EQ(item.ApplyTheme(), 4);
    EXPECT_EQ(themed->Color(), 255);
    EXPECT_EQ(missing->Color(), 255);
    EXPECT_EQ(own->Color(), 0x00FF00);
    // The theme's colour changes: the themed panels follow, the own one not.
    style->Properties().SetValue("Color", "128");
    item.ApplyTheme();
    EXPECT_EQ(themed->Color(), 128);
    EXPECT_EQ(missing->Color(), 128);
    EXPECT_EQ(own->Color(), 0x00FF00);
    // A theme colour the user chose stays that reference; one that came
    // with the style follows the style.
    EXPECT_EQ(ownTheme->ThemedProperties().RawValue("Color"), "#Theme#Colors.Color4");
    // The panel keeps a reference to the style's property, not the number 128. That link is what
    // lets it follow the next change of the style.
    EXPECT_TRUE(themes::IsStylesReference(themed->ThemedProperties().RawValue("Color")));
    style->Properties().SetValue("Color", "Colors.Color6");
    item.ApplyTheme();
    // The style's value is now itself a theme colour, but the panel still refers to the style and
    // does not copy "Colors.Color6".
    EXPECT_TRUE(themes::IsStylesReference(themed->ThemedProperties().RawValue("Color")));
    EXPECT_EQ(ownTheme->ThemedProperties().RawValue("Color"), "#Theme#Colors.Color4");
    // The item outlives this block, so it is detached before the surface and the root are
    // destroyed.
    item.SetSurface(nullptr);
  }
  // The project theme is reset first, so the manager does not go on using a theme that the next
  // call removes.
  themes::ThemeManager().SetProjectTheme(nullptr);
  themes::ThemeManager().RemoveHiddenThemes();
}

TEST_F(DesignedFormTest, AFailingTransformKeepsTheStoredDesignAndSaysWhy) {
  TBRDesignedForm &item = AddForm("Orders");
  StoreDesign(item, StyledDesign);
  const std::string stored = StoredDesign(item);
  // An empty design would skip the transform, and the checks below would then show nothing about a
  // failure.
  ASSERT_FALSE(stored.empty());
  EXPECT_FALSE(item.TransformStoredDesign([&](foundation::TXMLDocument &document) {
    // The document is emptied before the throw, so an unchanged record shows that a half-done
    // transform is not written.
    document.Clear();
    throw std::runtime_error("no room left");
  }));
  EXPECT_EQ(StoredDesign(item), stored);
  EXPECT_EQ(Services.Errors, (std::vector<std::string>{"no room left"}));
  // Inside the caller's check-out the failure goes to the caller.
  Services.Errors.clear();
  // With the item already checked out by the caller, the exception passes through and no message
  // is recorded. The caller then has to end the check-out itself, here with CheckIn(true), after
  // which the stored design is unchanged.
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  EXPECT_THROW(item.TransformStoredDesign([](foundation::TXMLDocument &) { throw std::runtime_error("x"); }),
               std::runtime_error);
  item.Data->CheckIn(true);
  EXPECT_TRUE(Services.Errors.empty());
  EXPECT_EQ(StoredDesign(item), stored);
}

TEST_F(DesignedFormTest, AnEmptyDesignIsLeftAlone) {
  TBRDesignedForm &item = AddForm("Orders");
  bool ran = false;
  // An empty design counts as success: the callback is not run and the stored design stays empty.
  EXPECT_TRUE(item.TransformStoredDesign([&](foundation::TXMLDocument &) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(StoredDesign(item), "");
}

} // namespace
} // namespace bravel::designers
