// Start-up registrations and the inspector's property filters.
#include "controls/Splitter.h"
#include "controls/Startup.h"
#include "controls/Container.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bravel::controls {
namespace {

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

// Older designs: an integer Tag is dropped, border styles load by their
// older names, and an unknown border style loads as none.
TEST(ControlsStartup, ReaderTakesOlderTagsAndBorderStyleNames) {
  Initialize({});
  struct TCase {
    const char *Name;
    void (*Values)(component::TBinaryWriter &);
    THTMLBorderStyle Style;
    const char *Tag;
  };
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
    stream.SetPosition(0);
    TBRWinContainer root;
    component::ReadComponent(stream, root);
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
  int open = 0;
  bool answer = true;
  SetInspectorEditHooks({[&](const std::vector<component::TComponent *> &components, bool merge,
                             const std::string &name) {
                           seen = components;
                           merged = merge;
                           property = name;
                           if (answer)
                             ++open;
                           return answer;
                         },
                         [&] { --open; }});
  {
    // A's font and margins are A's; duplicates go.
    TInspectorEdit edit({a->Font(), a->Margins(), b, a}, 0x20, "Size");
    EXPECT_EQ(open, 1);
  }
  EXPECT_EQ(open, 0);
  EXPECT_EQ(seen, (std::vector<component::TComponent *>{a, b}));
  EXPECT_TRUE(merged);
  EXPECT_EQ(property, "Size");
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
  EXPECT_EQ(open, 0);
  SetInspectorEditHooks({});
  { TInspectorEdit edit({a}, 0, "Caption"); }
}

} // namespace
} // namespace bravel::controls
