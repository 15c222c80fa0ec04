// Designs through the component streams: byte-identical round trips in the
// binary and XML forms, unknown classes, damaged streams, split set-up.
#include "controls/Container.h"
#include "controls/Cursors.h"
#include "controls/Messages.h"
#include "controls/Splitter.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/ServiceRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using test::Load;
using test::Save;
using test::TDesign;
using test::TTestPanel;

// Checks design streaming by comparing whole byte strings: a sample design is saved, loaded into a
// new tree and saved again, and the results must match, in the binary form and after a pass
// through XML. ToXML and FromXML convert between the two forms. Several failure tests start from a
// good stream and damage it, by replacing a name with one of equal length or by cutting the stream
// short, and then look at the exception. BuildSample supplies most of the designs, and the order
// of its calls fixes the child indexes used in the tests.
std::string ToXML(const std::string &binary) {
  rtl::TStringStream input(binary);
  rtl::TMemoryStream xml;
  foundation::ComponentStreamToXMLStream(input, xml, "UTF-8");
  return std::string(xml.Bytes());
}

std::string FromXML(const std::string &xml) {
  rtl::TStringStream input(xml);
  rtl::TMemoryStream binary;
  foundation::XMLStreamToComponentStream(input, binary);
  return std::string(binary.Bytes());
}

// A page with nested panels, placements, margins, a tooltip and a split
// container holding a child in its first pane.
void BuildSample(TDesign &d) {
  // The root's children are Body at 0, Tip at 1 and Split at 2. The tests address them by these
  // indexes, so a new child of the root belongs at the end, and the expected count of three
  // changes with it.
  TTestPanel &body = d.Panel(d.Root.get(), "Body", BoundsRect(10, 10, 400, 300));
  body.SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  TTestPanel &list = d.Panel(&body, "List", BoundsRect(0, 0, 200, 200));
  list.SetLayout(TLayout::lVertFlow);
  TTestPanel &row = d.Panel(&list, "Row", BoundsRect(0, 0, 150, 30));
  row.Margins()->SetTop(4);
  row.Margins()->SetBottom(-2);
  row.SetTag("first row");
  // Asks for a name that is already taken; the round-trip test finds this panel as Row1.
  d.Panel(&list, "Row", BoundsRect(0, 0, 150, 30)).SetOpacity(40);
  auto *tip = new TBRTooltip(d.Root.get());
  tip->SetName("Tip");
  tip->SetParentControl(d.Root.get());
  tip->SetBounds(5, 5, 60, 18);
  // Umlauts and double quotes make the XML form deal with both encoding and escaping.
  tip->SetCaption("Grüße \"quoted\"");
  TTestPanel &split = d.Panel(d.Root.get(), "Split", BoundsRect(0, 320, 400, 300));
  // Placed before the container is split, and expected in the first pane afterwards.
  d.Panel(&split, "Kept", BoundsRect(20, 20, 40, 40));
  Split(split, TSplitDirection::sdVertical);
}

TEST(DesignStreaming, SaveLoadSaveIsByteIdenticalInBinaryAndXML) {
  TDesign d;
  BuildSample(d);
  const std::string first = Save(*d.Root);
  std::unique_ptr<TBRWinContainer> loaded = Load(first);
  EXPECT_EQ(Save(*loaded), first);

  // The loaded tree is the saved one, split set-up included.
  ASSERT_EQ(loaded->GetChildCount(), 3);
  auto *split = loaded->GetChild(2)->AsContainer();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->SplitDirection(), TSplitDirection::sdVertical);
  ASSERT_NE(split->Splitter(), nullptr);
  // A bar 3 wide over the full height of 300. In a container 400 wide it covers 199 to 202, which
  // leaves 199 on its left and 198 on its right.
  EXPECT_EQ(split->Splitter()->BoundsRect(), BoundsRect(199, 0, 3, 300));
  EXPECT_EQ(split->Splitter()->Cursor(), crSizeWE); // taken from the split, not stored
  EXPECT_EQ(split->FirstPane()->GetChild(0)->Name(), "Kept");
  EXPECT_EQ(loaded->GetChild(1)->Caption(), "Grüße \"quoted\"");
  EXPECT_EQ(loaded->GetChild(0)->AsContainer()->GetChild(0)->AsContainer()->GetChild(1)->Name(), "Row1");

  // The XML form: save, load, save gives the same text.
  const std::string xml = ToXML(first);
  std::unique_ptr<TBRWinContainer> fromXML = Load(FromXML(xml));
  EXPECT_EQ(ToXML(Save(*fromXML)), xml);
  // The letters must appear as themselves in the UTF-8 text, not as numeric character references.
  EXPECT_NE(xml.find("Grüße"), std::string::npos);
}

TEST(DesignStreaming, TooltipFontDefaultIsWrittenNowhere) {
  TDesign d;
  BuildSample(d);
  auto *tip = static_cast<TBRTooltip *>(d.Root->GetChild(1));
  EXPECT_EQ(tip->Font()->Name(), "Segoe UI");
  EXPECT_EQ(tip->Font()->Size(), 8);
  // The height in pixels for 8 points at 96 dots per inch: 8 * 96 / 72 is 10.67, rounded to 11.
  // The minus sign marks it as character height, as in the Windows font structure.
  EXPECT_EQ(tip->Font()->Data().Height, -11);
  // Other controls keep the platform's font.
  EXPECT_EQ(d.Root->GetChild(0)->Font()->Name(), "Tahoma");
  const std::string first = Save(*d.Root);
  // Since the default isn't in the stream, the loaded tooltip has to set it up by itself, which
  // the next checks confirm.
  EXPECT_EQ(first.find("Segoe"), std::string::npos);
  std::unique_ptr<TBRWinContainer> loaded = Load(first);
  EXPECT_EQ(loaded->GetChild(1)->Font()->Name(), "Segoe UI");
  EXPECT_EQ(loaded->GetChild(1)->Font()->Size(), 8);
  EXPECT_EQ(Save(*loaded), first);

  // A font the user picks is stored and read back over the default.
  tip->Font()->SetName("DejaVu Sans");
  SetSizeStored(*tip->Font(), 12);
  const std::string picked = Save(*d.Root);
  loaded = Load(picked);
  EXPECT_EQ(loaded->GetChild(1)->Font()->Name(), "DejaVu Sans");
  EXPECT_EQ(loaded->GetChild(1)->Font()->Size(), 12);
  EXPECT_EQ(loaded->GetChild(1)->Font()->Data().Name, "DejaVu Sans");
  EXPECT_EQ(Save(*loaded), picked);
}

TEST(DesignStreaming, ChildPositionsOfMissingChildrenAreSkipped) {
  TDesign d;
  BuildSample(d);
  // While this service is registered, saving writes the child positions as well.
  struct TPositionsDesigner : TDesignerQueries {
    bool StoresChildPositions() override { return true; }
  } designer;
  std::string first;
  // Declared outside the block so that the same tree can be saved once more after the service is
  // gone.
  std::unique_ptr<TBRWinContainer> loaded;
  {
    foundation::TScopedService<TDesignerQueries> registered(designer);
    first = Save(*d.Root);
    // The positions are read before the children exist: every entry names a
    // child that is not there yet and is dropped.
    loaded = Load(first);
    // The dropped entries cost nothing here, because a save takes the positions from the tree as
    // it now stands.
    EXPECT_EQ(Save(*loaded), first);
  }
  // Without the service the same tree gives different bytes. This proves that the first stream did
  // hold positions, so the comparison above really covered them.
  EXPECT_NE(Save(*loaded), first);
}

TEST(DesignStreaming, UnknownClassFailsWithItsName) {
  TDesign d;
  BuildSample(d);
  std::string bytes = Save(*d.Root);
  const size_t at = bytes.find("TBRTooltip");
  ASSERT_NE(at, std::string::npos);
  // Both names have ten characters, so the length stored in front of the name stays right and the
  // class lookup is what fails.
  bytes.replace(at, 10, "TBRToolbox");
  try {
    Load(bytes);
    FAIL() << "loaded";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), "Class TBRToolbox not found");
  }
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 10, 10));
  try {
    p.CreateChildByClassName("TNoSuchControl");
    FAIL() << "created";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), "Class TNoSuchControl not found");
  }
  // A failed creation must leave no half-made child in the panel.
  EXPECT_EQ(p.GetChildCount(), 0);
  TBRControl *made = p.CreateChildByClassName("TBRTooltip");
  EXPECT_EQ(made->DesignParent(), &p);
}

TEST(DesignStreaming, UnknownPropertyFailsNamingIt) {
  TDesign d;
  BuildSample(d);
  std::string bytes = Save(*d.Root);
  // The byte 3 is the length in front of the name, so the search finds the property name and not
  // the same letters inside longer text. The replacement keeps the length for the same reason.
  const size_t at = bytes.find("\x03Tag");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "\x03Tog");
  try {
    Load(bytes);
    FAIL() << "loaded";
  } catch (const rtl::Exception &e) {
    EXPECT_NE(e.Message().find("Property Tog does not exist"), std::string::npos) << e.Message();
  }
}

TEST(DesignStreaming, DamagedDesignsLoadOrFailClearly) {
  TDesign d;
  BuildSample(d);
  const std::string bytes = Save(*d.Root);
  // Tries every prefix, from the empty string to one byte short of the whole. A prefix may load or
  // fail, but a failure must be an rtl::Exception with a message; any other exception gets past
  // the catch and fails the test.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    try {
      std::unique_ptr<TBRWinContainer> loaded = Load(bytes.substr(0, cut));
    } catch (const rtl::Exception &e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

TEST(DesignStreaming, EmptySplitContainerLoadsUnsplitAndStraySplitterFails) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 100, 100));
  // Sets the direction without calling Split, so the stream claims a split that was never carried
  // out. Loading must fall back to sdNone.
  p.SetSplitDirection(TSplitDirection::sdHorizontal);
  std::unique_ptr<TBRWinContainer> loaded = Load(Save(*d.Root));
  EXPECT_EQ(loaded->GetChild(0)->AsContainer()->SplitDirection(), TSplitDirection::sdNone);

  // A splitter directly on the page, with no split container around it, must make loading fail.
  TDesign stray;
  auto *splitter = new ContainerSplitter(stray.Root.get());
  splitter->SetName("Splitter1");
  splitter->SetParentControl(stray.Root.get());
  try {
    Load(Save(*stray.Root));
    FAIL() << "loaded";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), msg::InvalidTypecast);
  }
}

} // namespace
} // namespace bravel::controls
