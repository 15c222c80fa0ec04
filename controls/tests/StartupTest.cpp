// Start-up registrations and the inspector's property filters.
#include "controls/Band.h"
#include "controls/Splitter.h"
#include "controls/Startup.h"
#include "controls/Container.h"
#include "controls/TextControls.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bravel::controls {
namespace {

// Runs the start-up registration and checks what depends on it: classes found by name, style flags
// on the registered records, filters that hide properties from the inspector, and older property
// values read from a stream. These tests keep their lookups between Initialize and Finalize,
// because the class registry and the control factory are shared by the whole process. The
// inspector edit test needs neither call and works through a pair of hooks. Tests that replace a
// process-wide hook put the old one back or clear it before they end, since the replacements refer
// to the test's own locals.
TEST(ControlsStartup, RegistersClassesAndFiltersInspectorProperties) {
  Initialize({});
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  for (const char *name : {"TBRControl", "TBRContainer", "TBRSplitter", "ContainerSplitter", "TBRTooltip",
                           "TBRWinContainer", "TBRMargins", "TWebControl", "TBRCoordContainer",
                           "THTMLBorderContainer", "TPrettyContainer", "TCompositeControl"})
    EXPECT_NE(registry.FindClass(name), nullptr) << name;
  TBRWinContainer root;
  auto *splitter = new ContainerSplitter(&root);
  auto *tip = new TBRTooltip(&root);
  // Found is false for two different reasons that the lookup doesn't tell apart: the class has no
  // such property, as with NoSuchProperty, or a filter hides it. Left appears once for each
  // control with opposite results, so the answer has to depend on the control's class and not on
  // the name alone.
  struct TCase {
    const TBRControl *Control;
    const char *Property;
    bool Found;
  } cases[] = {
      {tip, "Caption", true},          {tip, "Left", true},           {tip, "Tag", true},
      {tip, "controlid", false},       {tip, "NeedsMovingHandle", false}, {tip, "NoSuchProperty", false},
      {splitter, "Left", false},       {splitter, "Opacity", false},  {splitter, "Position", true},
      {splitter, "SplitMode", true},   {splitter, "IsDesignVisible", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Property);
    EXPECT_EQ(FindPublishedProperty(*c.Control, c.Property) != nullptr, c.Found);
  }
  Finalize();
}

// The registry's records: whether styles made from a class are system
// styles and whether the style manager lists the class, and the order of
// the first records.
TEST(ControlsStartup, RecordsCarryTheirStyleFlagsInRegistrationOrder) {
  Initialize({});
  // Listed is compared with ShownInStyleEditor and System with SystemStyles. The two flags are
  // independent: PopupWindow has both, PopupHeader has System without Listed, and Container has
  // Listed without System. Neither can be derived from the other when a class is added.
  const struct {
    const char *Name;
    bool Listed, System;
  } cases[] = {
      {"Container", true, false},        {"AdaptedControl", false, false},   {"SubReport", true, false},
      {"TextLabel", true, false},        {"Button", true, false},            {"Image", true, false},
      {"TCustomDropDown", true, false},  {"DropDown", true, false},         {"DropContainer", true, false},
      {"DropButton", false, false},      {"SplitButton", false, false},      {"TabSheet", false, false},
      {"Band", false, false},            {"Repeater", true, false},          {"PopupContainer", true, false},
      {"MenuBar", true, false},          {"SubMenuBar", false, false},       {"Menu", true, false},
      {"SubMenu", true, false},          {"SubMenuButton", false, false},    {"SplitMenuButton", false, false},
      {"MenuItem", true, false},         {"MenuSeparator", true, false},     {"ContainerSet", true, false},
      {"ContainerSetRibbon", true, false}, {"ContainerSetPage", true, false}, {"FileUploader", true, false},
      {"FileEdit", false, false},        {"PageBreak", true, false},         {"PopupWindow", true, true},
      {"PopupHeader", false, true},      {"PopupWindowContainer", false, true},
  };
  std::vector<const TWebControlInfo *> records;
  // An index in this vector stands for the order of registration in the checks further down, so
  // the records must not be sorted before those checks.
  WebControlFactory().GetControls(records);
  // Gives the index of the first record whose class has exactly this name, or -1. A record may
  // have no class, so the pointer is tested before Name() is read.
  const auto position = [&records](const char *name) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i]->ControlClass && records[i]->ControlClass->Name() == name)
        return int(i);
    return -1;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const int at = position(c.Name);
    // Has to stop the test here: -1 converted to size_t would index far past the end of the
    // vector.
    ASSERT_GE(at, 0);
    EXPECT_EQ(records[size_t(at)]->ShownInStyleEditor, c.Listed);
    EXPECT_EQ(records[size_t(at)]->SystemStyles, c.System);
  }
  // A missing first name would give -1 and pass this comparison unnoticed. The loop above rules
  // that out, since the four names compared here are all in its table.
  EXPECT_LT(position("Container"), position("AdaptedControl"));
  EXPECT_LT(position("TCustomDropDown"), position("DropDown"));
  const component::TClassRegistry &classes = component::TClassRegistry::Instance();
  // Asked of the class, with no object at hand. The result of FindClass is dereferenced directly,
  // so the class must be registered at this point. The fonts and bands further down are asked as
  // objects, because there the answer differs between objects of one class.
  EXPECT_TRUE(IsPropertyHidden(*classes.FindClass("TWebSubDocument"), "Cursor"));
  // A label's transparency is its colour.
  EXPECT_TRUE(IsPropertyHidden(*classes.FindClass("TextLabel"), "Transparent"));
  EXPECT_FALSE(IsPropertyHidden(*classes.FindClass("TextLabel"), "Color"));
  // A control's own font shows its face and colour; the rest are themed
  // values. A font the control holds for another use shows them all.
  {
    // The block ends the life of root before Finalize runs.
    TBRWinContainer root;
    auto *label = new TextLabel(&root);
    // Built for the same label, but not the object that Font() returns. Both are a TBRFont, so a
    // filter that went by the class alone couldn't meet both expectations in the loop.
    TBRFont other(label);
    // Hidden applies to the label's own font; the other font must show every name in the table.
    // The lower-case height has to be hidden just as the capitalised names are.
    const struct {
      const char *Name;
      bool Hidden;
    } fontCases[] = {{"Size", true},  {"height", true},     {"Style", true}, {"Charset", true}, {"Pitch", true},
                     {"Scale", true}, {"Orientation", true}, {"Name", false}, {"Color", false}};
    for (const auto &c : fontCases) {
      EXPECT_EQ(IsPropertyHidden(*label->Font(), c.Name), c.Hidden) << "a label's font: " << c.Name;
      EXPECT_FALSE(IsPropertyHidden(other, c.Name)) << "another font: " << c.Name;
    }
    EXPECT_FALSE(IsPropertyHidden(*label, "Height")) << "the control's own height shows";
  }
  Finalize();
}

// Filter functions decide per control: what a band hides follows its kind
// and whether it lies on a report; a check box shows WordWrap only on a
// report.
TEST(ControlsStartup, BandsAndCheckBoxesHidePropertiesByKindAndDocument) {
  Initialize({});
  TBRWinContainer root;
  auto *band = new Band(&root);
  auto *check = new CheckBox(&root);
  // The value the replaced hook gives for every component. Changing it moves the band and the
  // check box on or off a report without building a report.
  bool onReport = false;
  // The hook below is a lambda without captures, so it can't name the local flag; a static pointer
  // can be used inside it. The pointer is assigned on each run of the test because a static's
  // initializer runs once, while the local flag is a new variable each time.
  static bool *reportFlag = nullptr;
  reportFlag = &onReport;
  const auto saved = foundation::hooks::IsReportControl;
  foundation::hooks::IsReportControl = [](const component::TComponent *) { return *reportFlag; };
  // Hidden and Shown are partial lists: a property in neither is left unchecked. The first two
  // rows differ in the report flag alone, and that turns four answers round: NavigationBar becomes
  // hidden, while ForceNewPage, KeepTogether and NewRowOrColumn become visible. RepeatBand and
  // BandTypeValue stay hidden in both.
  const struct {
    const char *Case;
    TBandType Type;
    bool Report;
    std::vector<const char *> Hidden, Shown;
  } cases[] = {
      {"document header on a form", btDocumentHeader, false,
       {"RepeatBand", "BandTypeValue", "ForceNewPage", "KeepTogether", "NewRowOrColumn"}, {"NavigationBar"}},
      {"document header on a report", btDocumentHeader, true, {"RepeatBand", "NavigationBar", "BandTypeValue"},
       {"ForceNewPage", "KeepTogether", "NewRowOrColumn"}},
      {"group header on a report", 5, true, {"NavigationBar", "BandTypeValue"},
       {"RepeatBand", "ForceNewPage", "KeepTogether", "NewRowOrColumn", "CanGrow"}},
      {"page header on a report", btPageHeader, true,
       {"ForceNewPage", "CanGrow", "CanShrink", "KeepTogether", "RepeatBand", "NewRowOrColumn", "NavigationBar"},
       {"Height"}},
      {"detail on a form", btDetail, false, {"RepeatBand", "NavigationBar", "KeepTogether"}, {"CanGrow"}},
      {"a kind past the document footer", 26, true, {"NavigationBar", "BandTypeValue"}, {"RepeatBand"}},
      {"a page footer with the top bit set", 128 + btPageFooter, true, {"CanShrink", "NavigationBar"}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Case);
    // One band serves all rows, so each row sets both the kind and the report flag before asking;
    // otherwise it would be judged with the values of the row before it.
    band->SetBandTypeValue(c.Type);
    onReport = c.Report;
    for (const char *name : c.Hidden)
      EXPECT_TRUE(IsPropertyHidden(*band, name)) << name;
    for (const char *name : c.Shown)
      EXPECT_FALSE(IsPropertyHidden(*band, name)) << name;
  }
  // The published-property lookup treats a filtered property as absent.
  onReport = false;
  EXPECT_EQ(FindPublishedProperty(*check, "WordWrap"), nullptr);
  EXPECT_TRUE(IsPropertyHidden(*check, "WordWrap"));
  // Checked stays visible, which shows that the filter picks out WordWrap and doesn't hide the
  // check box's properties wholesale.
  EXPECT_FALSE(IsPropertyHidden(*check, "Checked"));
  // Nothing but the flag changes between the two groups of checks, so the filter must ask the hook
  // on every query; an answer kept from the first query would fail here.
  onReport = true;
  EXPECT_NE(FindPublishedProperty(*check, "WordWrap"), nullptr);
  EXPECT_FALSE(IsPropertyHidden(*check, "WordWrap"));
  // The class's own list still holds on a report.
  EXPECT_TRUE(IsPropertyHidden(*band, "Left"));
  // Must happen before the test returns: the replacement reads through reportFlag, which would
  // then point to a local that no longer exists.
  foundation::hooks::IsReportControl = saved;
  Finalize();
}

// Older designs: an integer Tag is dropped, border styles load by their
// older names, and an unknown border style loads as none.
TEST(ControlsStartup, ReaderTakesOlderTagsAndBorderStyleNames) {
  Initialize({});
  struct TCase {
    const char *Name;
    // Writes one property, name first and then value, at the point where the panel's property list
    // is open.
    void (*Values)(component::TBinaryWriter &);
    THTMLBorderStyle Style;
    const char *Tag;
  };
  // Each row stores one property and expects the other at its default, so the tag rows expect
  // bsNone and the border rows an empty Tag. The bbsFlat row writes BBSFLAT, which must still be
  // recognised. The unknown row expects the default style, so what it mainly shows is that loading
  // doesn't raise.
  const TCase cases[] = {
      {"integer tag", [](component::TBinaryWriter &w) { w.WriteShortString("Tag"); w.WriteInteger(42); },
       THTMLBorderStyle::bsNone, ""},
      {"text tag", [](component::TBinaryWriter &w) { w.WriteShortString("Tag"); w.WriteString("help"); },
       THTMLBorderStyle::bsNone, "help"},
      {"bbs3D", [](component::TBinaryWriter &w) { w.WriteShortString("BorderStyle"); w.WriteIdent("bbs3D"); },
       THTMLBorderStyle::bsOutSet, ""},
      {"bbsFlat", [](component::TBinaryWriter &w) { w.WriteShortString("BorderStyle"); w.WriteIdent("BBSFLAT"); },
       THTMLBorderStyle::bsSingle, ""},
      {"bsDashed", [](component::TBinaryWriter &w) { w.WriteShortString("BorderStyle"); w.WriteIdent("bsDashed"); },
       THTMLBorderStyle::bsDashed, ""},
      {"unknown", [](component::TBinaryWriter &w) { w.WriteShortString("BorderStyle"); w.WriteIdent("bsGroove"); },
       THTMLBorderStyle::bsNone, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TMemoryStream stream;
    {
      component::TBinaryWriter w(stream);
      // Follows the component stream format: a signature, then for each component its class name,
      // its own name, its properties up to a list end and its children up to another. The first
      // list end closes Page's empty property list. The three after the value close Panel's
      // properties, Panel's empty child list and Page's child list. One too few or too many would
      // shift everything that follows.
      w.WriteSignature();
      w.WriteShortString("TBRWinContainer");
      w.WriteShortString("Page");
      w.WriteListEnd();
      w.WriteShortString("TBRContainer");
      w.WriteShortString("Panel");
      c.Values(w);
      w.WriteListEnd();
      w.WriteListEnd();
      w.WriteListEnd();
    }
    // Writing leaves the position at the end, where the reader would find nothing.
    stream.SetPosition(0);
    TBRWinContainer root;
    component::ReadComponent(stream, root);
    // Null if Panel is missing or is of another kind, so the assertion covers both.
    auto *panel = dynamic_cast<TBRControl *>(root.FindComponent("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->BorderStyle(), c.Style);
    EXPECT_EQ(panel->Tag(), c.Tag);
  }
  Finalize();
}

} // namespace
} // namespace bravel::controls

namespace bravel::controls {
namespace {

// The inspector's edits: one change per edit over the edited objects'
// components, closed also when the edit raises.
TEST(InspectorEdit, StartsOneChangeOverTheComponentsAndEndsItOnEveryExit) {
  TBRWinContainer root;
  auto *a = new TBRControl(&root);
  auto *b = new TBRControl(&root);
  std::vector<component::TComponent *> seen;
  bool merged = false;
  std::string property;
  // Goes up when a change is started and down when one is ended, so 0 after an edit means the
  // calls were paired, and a negative value would mean an end without a start.
  int open = 0;
  bool answer = true;
  SetInspectorEditHooks({[&](const std::vector<component::TComponent *> &components, bool merge,
                             const std::string &name) {
                           seen = components;
                           merged = merge;
                           property = name;
                           if (answer)
                             ++open;
                           // Tells the edit whether a change was opened; after false it must not
                           // call the second hook.
                           return answer;
                         },
                         [&] { --open; }});
  {
    // A's font and margins are A's; duplicates go.
    TInspectorEdit edit({a->Font(), a->Margins(), b, a}, 0x20, "Size");
    EXPECT_EQ(open, 1);
  }
  EXPECT_EQ(open, 0);
  // Four objects shrink to two components: the font and the margins both lead to a, then comes b,
  // and the last a is a repeat. The order is that of first appearance.
  EXPECT_EQ(seen, (std::vector<component::TComponent *>{a, b}));
  // The first edit passes 0x20 and the hook receives true; the edits that pass 0 give false.
  EXPECT_TRUE(merged);
  EXPECT_EQ(property, "Size");
  // The edit is a local of the throwing block, so unwinding destroys it. The counter being back at
  // 0 afterwards shows that its destructor ends the change.
  EXPECT_THROW(
      {
        TInspectorEdit edit({b}, 0, "Caption");
        EXPECT_FALSE(merged);
        throw std::runtime_error("refused");
      },
      std::runtime_error);
  EXPECT_EQ(open, 0);
  // No form designer for the property: nothing to end.
  answer = false;
  { TInspectorEdit edit({a}, 0, "Caption"); }
  // The refused start left the counter alone, so an end call would have taken it to -1.
  EXPECT_EQ(open, 0);
  // Drops the lambdas that refer to this test's locals. The edit after it runs with both hooks
  // empty and passes as long as nothing is raised.
  SetInspectorEditHooks({});
  { TInspectorEdit edit({a}, 0, "Caption"); }
}

} // namespace
} // namespace bravel::controls
