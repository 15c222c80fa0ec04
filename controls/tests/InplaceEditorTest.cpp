// The in-place editor hook of web controls: where the editor sits inside
// the border and the design frame, its colour, font and text.
#include "controls/InplaceEditor.h"
#include "controls/LengthUnits.h"
#include "controls/WebControl.h"
#include "controls/tests/ControlTestSupport.h"

#include "foundation/GlobalDrawingState.h"

#include <gtest/gtest.h>

#include <optional>

namespace bravel::controls {
namespace {

// Records what the control asks of the editor.
class TRecordingEditor : public TInplaceEditor {
public:
  void SetEditorBounds(const TRect &bounds) override { Bounds = bounds; }
  void SetEditorColor(TColor color) override { Color = color; }
  void SetEditorFont(const TBRFont &font) override { FontName = font.Name(); }
  void SetPlainText(const std::string &text) override { Text = text; }
  // The tested controls derive from TWebControl directly, so a call to this setter or the next two
  // fails the test at once.
  void SetEditorAlignment(int) override { ADD_FAILURE() << "not a text control"; }
  void SetWordWrap(bool) override { ADD_FAILURE() << "not a text control"; }
  void SetRichTextFormat(std::string_view) override { ADD_FAILURE() << "not a text control"; }
  std::string PlainText() const override { return Text; }
  std::string RichTextFormat() const override { return {}; }
  TRect Bounds;
  // Optional, so that a colour that was never set differs from black, whose value is 0, and fails
  // the comparison.
  std::optional<TColor> Color;
  std::string FontName, Text;
};

class TFramedControl : public TWebControl {
public:
  using TWebControl::TWebControl;
  // Lets each case switch the design frame on or off without another control class.
  bool NeedsDesignFrame() const override { return Framed; }
  bool Framed = false;
};

struct TInplaceDesign : test::TDesign {
  TInplaceDesign() {
    // Has to run before the lookup of TWebControl below, which supplies the parent class for the
    // registration.
    RegisterWebControlClasses();
    auto &registry = component::TClassRegistry::Instance();
    // The registry is a singleton that outlives this fixture, and a new fixture is built for each
    // case, so the class is registered only the first time.
    if (!registry.FindClass("TFramedControl"))
      PublishBorderProperties(registry.Register<TFramedControl>("TFramedControl", registry.FindClass("TWebControl"),
                                                                ControlFactory<TFramedControl>()));
    Container = new THTMLBorderContainer(Root.get());
    Container->SetParentControl(Root.get());
    // The offset of 5 shows that editor bounds are in the host window's coordinates: a control at
    // (10, 20) in here is at (15, 25) there.
    Container->SetBounds(5, 5, 300, 200);
    Control = new TFramedControl(Root.get());
    Control->SetParentControl(Container);
  }
  THTMLBorderContainer *Container;
  TFramedControl *Control;
};

// With no border the editor still gives up one pixel at the top and bottom: 25 + 1 = 26 and 50 - 2
// = 48. A border takes its width from all four sides as well, so two pixels give 17, 28, 96 and
// 44. The design frame takes one pixel at the left and right only, and just when bounding
// rectangles are shown and no metafile is being painted.
TEST(TWebControl, InplaceEditorSitsInsideTheBorderAndTheDesignFrame) {
  struct TCase {
    const char *Name;
    THTMLBorderStyle Style;
    int BorderPixels;
    bool Framed, ShowBoundingRect, Metafile;
    TRect Expected; // in the host window: the control is at (15, 25), 100 by 50
  };
  const TCase cases[] = {
      {"no border", THTMLBorderStyle::bsNone, 0, false, true, false, BoundsRect(15, 26, 100, 48)},
      {"two-pixel border", THTMLBorderStyle::bsSingle, 2, false, true, false, BoundsRect(17, 28, 96, 44)},
      {"width without a style", THTMLBorderStyle::bsNone, 2, false, true, false, BoundsRect(15, 26, 100, 48)},
      {"design frame", THTMLBorderStyle::bsNone, 0, true, true, false, BoundsRect(16, 26, 98, 48)},
      {"frame and border", THTMLBorderStyle::bsDashed, 2, true, true, false, BoundsRect(18, 28, 94, 44)},
      {"frame not shown", THTMLBorderStyle::bsNone, 0, true, false, false, BoundsRect(15, 26, 100, 48)},
      {"snapshot painting", THTMLBorderStyle::bsNone, 0, true, true, true, BoundsRect(15, 26, 100, 48)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TInplaceDesign d;
    d.Control->SetBorderStyle(c.Style);
    // Border widths are stored in internal length units, not pixels, so the case's value is
    // converted first.
    d.Control->SetBorderWidth(PixelsToUnits(c.BorderPixels));
    d.Control->SetBounds(10, 20, 100, 50);
    d.Control->Framed = c.Framed;
    TRecordingEditor editor;
    // Metafile painting is global state: it must be on during the call and ended before the next
    // case, which would otherwise be measured as a snapshot too.
    if (c.Metafile)
      foundation::GlobalDrawingState().BeginMetafilePainting();
    d.Control->PrepareInplaceEditor(editor, c.ShowBoundingRect);
    if (c.Metafile)
      foundation::GlobalDrawingState().EndMetafilePainting();
    EXPECT_EQ(editor.Bounds, c.Expected);
  }
}

// The colour is resolved in steps: the control's own, then its parent's if that is clNone, and
// clWindow when both are clNone.
TEST(TWebControl, InplaceEditorTakesTheBackgroundFontAndCaption) {
  struct TCase {
    const char *Name;
    TColor Own, Parent;
    TColor Expected;
  };
  const TCase cases[] = {
      {"own colour", 0x00FF00, 0x123456, 0x00FF00},
      {"transparent over its parent", clNone, 0x123456, 0x123456},
      {"transparent over a transparent parent", clNone, clNone, clWindow},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TInplaceDesign d;
    d.Container->SetColor(c.Parent);
    d.Control->SetColor(c.Own);
    d.Control->SetCaption("Total");
    d.Control->Font()->SetName("Verdana");
    TRecordingEditor editor;
    d.Control->PrepareInplaceEditor(editor, false);
    EXPECT_EQ(editor.Color, c.Expected);
    EXPECT_EQ(editor.FontName, "Verdana");
    EXPECT_EQ(editor.Text, "Total");
  }
}

} // namespace
} // namespace bravel::controls
