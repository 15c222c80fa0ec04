// Web controls and containers: geometry in the internal length unit, border
// changes, streaming, and composite controls with named parts.
#include "controls/LengthUnits.h"
#include "controls/WebControl.h"
#include "controls/tests/ControlTestSupport.h"

#include "foundation/Hooks.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using test::TDesign;

// Web control that can change its bounds again while a bounds change is still being handled.
class TTestWebControl : public TWebControl {
public:
  using TWebControl::TWebControl;
  // Set to move the control once more from inside its own bounds change.
  bool MoveAgain = false;
  void BoundsChanged(bool moved, bool resized) override {
    TWebControl::BoundsChanged(moved, resized);
    if (MoveAgain) {
      // Cleared before SetBounds, which enters this method again; with the flag still set the
      // control would move without end.
      MoveAgain = false;
      // The TBRControl accessors give pixels, as SetBounds expects. The unqualified Left() of a
      // web control answers in internal units.
      SetBounds(TBRControl::Left() + 1, TBRControl::Top(), TBRControl::Width(), TBRControl::Height());
    }
  }
};

// Container that counts how often its children report a change, then passes the call on to the
// base class.
class TTestWebContainer : public THTMLBorderContainer {
public:
  using THTMLBorderContainer::THTMLBorderContainer;
  int ChildChanges = 0;
  void ChildChanged(TBRControl &child) override {
    ++ChildChanges;
    THTMLBorderContainer::ChildChanged(child);
  }
};

// A composite of an edit part and a button part side by side.
class TTestComposite : public TCompositeControl {
public:
  explicit TTestComposite(component::TComponent *owner);
  // Both pointers are filled by CreatePart in the constructor, which is given their addresses.
  TBRControl *Edit = nullptr;
  TBRControl *Button = nullptr;
  int Arrangements = 0;

protected:
  // The button takes the rightmost 20 pixels and the edit the rest, both at full height. For a
  // composite of 120 by 24 the edit is 100 wide and the button starts at 100.
  void ArrangeParts() override {
    ++Arrangements;
    const int height = TBRControl::Height();
    Edit->SetBounds(0, 0, TBRControl::Width() - 20, height);
    Button->SetBounds(TBRControl::Width() - 20, 0, 20, height);
  }
};

// Can be called by every test: the class registry outlives a single test, so a second call returns
// early. The library classes are registered first because the test classes look up their ancestors
// by name.
void RegisterWebTestControls() {
  RegisterWebControlClasses();
  auto &registry = component::TClassRegistry::Instance();
  // The three test classes are entered together, so finding the first one stands for all of them.
  if (registry.FindClass("TTestWebControl"))
    return;
  component::TClassInfo &control = registry.Register<TTestWebControl>(
      "TTestWebControl", registry.FindClass("TWebControl"), ControlFactory<TTestWebControl>());
  PublishBorderProperties(control);
  registry.Register<TTestWebContainer>("TTestWebContainer", registry.FindClass("THTMLBorderContainer"),
                                       ControlFactory<TTestWebContainer>());
  registry.Register<TTestComposite>("TTestComposite", registry.FindClass("TCompositeControl"),
                                    ControlFactory<TTestComposite>());
}

// Needs TTestWebControl in the registry already, since the class found is dereferenced. TWebDesign
// sees to that before a composite is made.
TTestComposite::TTestComposite(component::TComponent *owner) : TCompositeControl(owner) {
  const component::TClassInfo &partClass = *component::TClassRegistry::Instance().FindClass("TTestWebControl");
  // The order counts: the parts are named by class and number, so the edit becomes
  // TTestWebControl1 and the button TTestWebControl2.
  CreatePart(partClass, &Edit, "Edit");
  CreatePart(partClass, &Button, "Button");
}

struct TWebDesign : TDesign {
  TWebDesign() { RegisterWebTestControls(); }
  // Makes a control owned by the design's root and shown in the given parent. The two may differ:
  // a nested control still has Root as its owner.
  template <class T> T &Add(component::TComponent *parent, const std::string &name) {
    auto *control = new T(Root.get());
    control->SetName(name);
    control->SetParentControl(parent);
    return *control;
  }
};

TEST(TWebControl, StoresEveryLengthAsAWholePixelCount) {
  TWebDesign d;
  auto &control = d.Add<TTestWebControl>(d.Root.get(), "Control1");
  // 100 pixels are 26458 units, about 264.58 to a pixel. The container's 150 pixels come to
  // 39687.5 and are rounded up to 39688.
  EXPECT_EQ(control.Width(), 26458);
  EXPECT_EQ(control.Height(), 26458);
  EXPECT_EQ(control.TBRControl::Width(), 100);
  auto &container = d.Add<TTestWebContainer>(d.Root.get(), "Container1");
  EXPECT_EQ(container.Width(), 39688);
  EXPECT_EQ(container.TBRControl::Width(), 150);
  EXPECT_EQ(container.TBRControl::Height(), 100);

  // 1000 units are about 3.8 pixels, which rounds to 4, and 4 pixels read back as 1058 units. In
  // the same way 30000 units become 113 pixels and read back as 29898.
  control.SetLeft(1000);
  EXPECT_EQ(control.Left(), 1058);
  EXPECT_EQ(control.TBRControl::Left(), 4);
  control.SetWidth(30000);
  EXPECT_EQ(control.Width(), 29898);
  EXPECT_EQ(control.TBRControl::Width(), 113);
  control.SetLeft(1060); // still 4 pixels: the value is read back all the same
  EXPECT_EQ(control.Left(), 1058);
  control.SetBounds(0, 10, 113, 100); // pixel bounds set directly read back too
  EXPECT_EQ(control.Top(), PixelsToUnits(10));
}

TEST(TWebControl, NestedBoundsChangesReachTheParentOnce) {
  TWebDesign d;
  auto &parent = d.Add<TTestWebContainer>(d.Root.get(), "Parent");
  auto &control = d.Add<TTestWebControl>(&parent, "Control1");
  // Adding the child may already have counted, so the counter starts again from here.
  parent.ChildChanges = 0;
  control.MoveAgain = true;
  // The move to 10 pixels triggers a nested move to 11. The parent must hear of the pair as one
  // change, and both the pixel and the unit value must show the final position.
  control.SetLeft(PixelsToUnits(10));
  EXPECT_EQ(parent.ChildChanges, 1);
  EXPECT_EQ(control.TBRControl::Left(), 11);
  EXPECT_EQ(control.Left(), PixelsToUnits(11));
  control.SetLeft(control.Left()); // nothing differs: no notification
  EXPECT_EQ(parent.ChildChanges, 1);
}

TEST(BorderChangeBounds, KeepsTheContentAreaInPlace) {
  // Left, top, right and bottom in internal units, 10000 each way, so that every shift in the
  // table can be read off directly.
  const TRect r{1000, 2000, 11000, 12000};
  struct Row {
    const char *name;
    THTMLBorderSides oldSides, sides;
    // The border width after the change and the amount by which it changed. A side present before
    // and after moves by delta, a side taken away moves inwards by the old width, and a side added
    // moves outwards by the new one.
    int32_t width, delta;
    // Decides what happens when the edges would cross. Shrinking by 6000 a side puts left at 7000
    // and right at 5000; without the clamp that is returned as it is, with it right becomes 7529,
    // which is 2 pixels beyond left.
    bool clamp;
    TRect result;
  } rows[] = {
      {"wider on all sides", AllBorderSides, AllBorderSides, 700, 500, false, {500, 1500, 11500, 12500}},
      {"wider on the left only", bsLeft, bsLeft, 700, 500, false, {500, 2000, 11000, 12000}},
      {"narrower", AllBorderSides, AllBorderSides, 0, -500, false, {1500, 2500, 10500, 11500}},
      {"left side to right side", bsLeft, bsRight, 700, 0, false, {1700, 2000, 11700, 12000}},
      {"sides removed", AllBorderSides, 0, 700, 0, false, {1700, 2700, 10300, 11300}},
      {"negative, not clamped", AllBorderSides, AllBorderSides, 0, -6000, false, {7000, 8000, 5000, 6000}},
      {"negative, clamped", AllBorderSides, AllBorderSides, 0, -6000, true, {7000, 8000, 7529, 8529}},
  };
  // In the row from left to right side the delta is 0, yet both edges move by 700: the left one
  // inwards from 1000 to 1700, the right one outwards from 11000 to 11700.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BorderChangeBounds(r, row.oldSides, row.sides, row.width, row.delta, row.clamp), row.result);
  }
}

TEST(TWebControl, BorderChangesMoveTheOuterEdges) {
  TWebDesign d;
  auto &control = d.Add<TTestWebControl>(d.Root.get(), "Control1");
  // With no border yet, these pixel bounds are the content area that the steps below must leave in
  // place.
  control.SetBounds(20, 30, 100, 50);
  control.SetBorderWidth(PixelsToUnits(2));
  // Two pixels on each of four sides: left and top go back by 2, width and height grow by 4.
  EXPECT_EQ(control.BoundsRect(), BoundsRect(18, 28, 104, 54));
  control.SetBorderStyle(THTMLBorderStyle::bsSingle); // from bsNone: the width stays, nothing moves
  EXPECT_EQ(control.BorderWidth(), PixelsToUnits(2));
  EXPECT_EQ(control.BoundsRect(), BoundsRect(18, 28, 104, 54));
  int minWidth = 0, minHeight = 0;
  // The minimum leaves room for the borders alone, 2 pixels on either side in each direction.
  control.GetMinimumSize(minWidth, minHeight);
  EXPECT_EQ(minWidth, 4);
  EXPECT_EQ(minHeight, 4);

  control.SetBorderSides(bsLeft); // the other three borders come off
  EXPECT_EQ(control.BoundsRect(), BoundsRect(18, 30, 102, 50));
  // The left border comes off, so the left edge returns to 20; the right border goes on, so the
  // right edge moves from 120 to 122. The width stays at 102 although the control has moved.
  control.SetBorderSides(bsRight);
  EXPECT_EQ(control.BoundsRect(), BoundsRect(20, 30, 102, 50));
  control.SetBorderWidth(PixelsToUnits(3));
  EXPECT_EQ(control.BoundsRect(), BoundsRect(20, 30, 103, 50));

  auto &container = d.Add<TTestWebContainer>(d.Root.get(), "Container1");
  // Taking 3 pixels from each side of a box of 4 would give a width of -2, so the size is held at
  // 2 pixels.
  container.SetBounds(0, 0, 4, 4);
  container.SetBorderWidth(PixelsToUnits(-3)); // would leave a negative size
  EXPECT_EQ(container.TBRControl::Width(), 2);
  EXPECT_EQ(container.TBRControl::Height(), 2);
}

TEST(TWebControl, BorderValuesAreTheThemedValuesOfTheCurrentStyleItem) {
  TWebDesign d;
  auto &control = d.Add<TTestWebControl>(d.Root.get(), "Control1");
  control.SetBounds(20, 30, 100, 50);
  TBRControl &base = control; // the inspector and scripts write through the base
  // The write through the base class must reach the same bounds adjustment as a call on the web
  // control itself.
  base.SetBorderWidth(PixelsToUnits(2));
  EXPECT_EQ(control.BoundsRect(), BoundsRect(18, 28, 104, 54)) << "the content area stays in place";
  // Themed values are kept as text and in internal units, not in pixels.
  EXPECT_EQ(control.ThemedProperties().GetValue("BorderWidth"), std::to_string(PixelsToUnits(2)));
  base.SetBorderSides(bsTop);
  // With the top border alone left, the other three edges return to the content area and the
  // height keeps 2 extra pixels.
  EXPECT_EQ(control.BoundsRect(), BoundsRect(20, 28, 100, 52));

  // A state's own item shows its border while the state is displayed.
  control.GetStyleItem("MouseOver")->Properties().SetValue("BorderStyle", "bsDashed");
  control.GetStyleItem("MouseOver")->Properties().SetValue("BorderColor", "255");
  // The border getters follow the displayed state. The values were written to the MouseOver item
  // alone, so going back to the empty state shows bsNone again.
  control.SetDisplayState("MouseOver");
  EXPECT_EQ(control.BorderStyle(), THTMLBorderStyle::bsDashed);
  EXPECT_EQ(control.BorderColor(), 255);
  control.SetDisplayState("");
  EXPECT_EQ(control.BorderStyle(), THTMLBorderStyle::bsNone);

  // Without a theme style a pretty container falls back to a single pixel.
  auto &composite = d.Add<TTestComposite>(d.Root.get(), "Composite1");
  // A style other than the expected one, so that the defaults visibly replace it.
  composite.SetBorderStyle(THTMLBorderStyle::bsDashed);
  composite.SetDefaultThemedValues();
  EXPECT_EQ(composite.BorderStyle(), THTMLBorderStyle::bsSingle);
  EXPECT_EQ(composite.BorderWidth(), PixelsToUnits(1));
}

TEST(TWebIcon, AChangeReachesTheControlsEffectNotTheIconsOwnHandler) {
  TWebDesign d;
  auto &control = d.Add<TTestWebControl>(d.Root.get(), "Control1");
  TWebIcon icon(&control);
  int ownHandler = 0;
  // Counts calls to the icon's own handler. It has to stay at 0, because a web icon takes its
  // change to the control instead.
  icon.OnChange = [&](TControlIcon &) { ++ownHandler; };
  // Taken just before the change, since setting up the design may have repainted already.
  int repaints = d.Repaints;
  icon.Changed();
  EXPECT_FALSE(control.HasImageEffect()) << "no effect made for an icon without a picture";
  EXPECT_GT(d.Repaints, repaints);
  icon.SetPicture("star.png");
  // With a picture set, the same call now makes the effect, and it must be the kind that belongs
  // to web controls.
  icon.Changed();
  EXPECT_TRUE(control.HasImageEffect());
  EXPECT_NE(dynamic_cast<TWebControlImageEffect *>(control.ImageEffect()), nullptr);
  EXPECT_EQ(ownHandler, 0);
}

TEST(TWebControl, TransparentIsTheNoneColour) {
  TWebDesign d;
  auto &control = d.Add<TTestWebControl>(d.Root.get(), "Control1");
  auto &container = d.Add<TTestWebContainer>(d.Root.get(), "Container1");
  container.SetColor(0x00FF00);
  // Placed in the green container so that the search for a parent background has a colour to find.
  control.SetParentControl(&container);
  EXPECT_FALSE(control.Transparent());
  control.SetTransparent(true);
  EXPECT_EQ(control.Color(), clNone);
  // Turning transparency off does not bring back a colour: none was set, so the colour is still
  // clNone afterwards.
  control.SetTransparent(false);
  EXPECT_EQ(control.Color(), clNone);
  EXPECT_EQ(GetParentBackgroundColor(control, 0xFFFFFF), 0x00FF00);
  // The container's own parent supplies no colour, so the fallback passed in is returned.
  EXPECT_EQ(GetParentBackgroundColor(container, 0xFFFFFF), 0xFFFFFF);
}

TEST(TWebControl, DesignsRoundTripInInternalUnits) {
  TWebDesign d;
  auto &container = d.Add<TTestWebContainer>(d.Root.get(), "Container1");
  auto &control = d.Add<TTestWebControl>(&container, "Control1");
  // 1000 is not a whole number of pixels. It settles at 1058 when set, so the value saved is one
  // that loading does not round to something else.
  control.SetLeft(1000);
  control.SetBorderWidth(PixelsToUnits(1));
  // Sides as well as width are set, because reading either one back could shift the bounds if it
  // were handled like a change made in the designer.
  control.SetBorderSides(bsTop | bsBottom);
  container.SetModuleName("Orders");
  const std::string bytes = test::Save(*d.Root);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<TTestWebControl *>(loaded->FindComponent("Control1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Left(), control.Left());
  EXPECT_EQ(copy->Width(), control.Width());
  EXPECT_EQ(copy->BoundsRect(), control.BoundsRect()) << "loading does not grow the bounds for the border";
  EXPECT_EQ(copy->BorderSides(), bsTop | bsBottom);
  // Saving the loaded design must give the same bytes, which also covers properties not compared
  // one by one above.
  EXPECT_EQ(test::Save(*loaded), bytes);
}

TEST(TCompositeControl, MakesNamedPartsAndArrangesThem) {
  TWebDesign d;
  auto &composite = d.Add<TTestComposite>(d.Root.get(), "Composite1");
  ASSERT_EQ(composite.Parts().size(), 2u);
  // The part name given to CreatePart becomes the ControlID, while the component name is generated
  // from the class.
  EXPECT_EQ(composite.Edit->ControlID(), "Edit");
  EXPECT_EQ(composite.Edit->Name(), "TTestWebControl1");
  EXPECT_EQ(composite.Button->Name(), "TTestWebControl2");
  EXPECT_TRUE(composite.Button->IsCreatedPart());
  EXPECT_EQ(composite.Edit->DesignParent(), &composite);
  // Both parts have this class; the search returns the first one made.
  EXPECT_EQ(composite.FindPartByClass(*component::TClassRegistry::Instance().FindClass("TTestWebControl")),
            composite.Edit);
  EXPECT_EQ(composite.GetFirstSelectablePart(), nullptr) << "parts are selected with their composite";
  composite.SetPartEditing(true);
  EXPECT_EQ(composite.GetFirstSelectablePart(), composite.Edit);
  composite.SetPartEditing(false);
  EXPECT_EQ(composite.GetPopupPart(), nullptr);
  EXPECT_TRUE(composite.DrawsMoveHandle());

  composite.SetBounds(10, 10, 120, 24);
  EXPECT_EQ(composite.Button->BoundsRect(), BoundsRect(100, 0, 20, 24));
  // Taken after SetBounds, which has arranged the parts itself, so that the next step counts
  // alone.
  const int arrangements = composite.Arrangements;
  composite.Edit->SetHeight(PixelsToUnits(30)); // a part that changes has the parts arranged again
  // Exactly one more: the SetBounds calls inside ArrangeParts must not start another arrangement.
  // The 30 pixels asked for are overruled, and the edit goes back to the composite's 24.
  EXPECT_EQ(composite.Arrangements, arrangements + 1);
  EXPECT_EQ(composite.Edit->TBRControl::Height(), 24);

  // Marking a part as the popup part also takes away the composite's move handle.
  composite.Button->SetIsPopupPart(true);
  EXPECT_EQ(composite.GetPopupPart(), composite.Button);
  EXPECT_FALSE(composite.DrawsMoveHandle());
}

TEST(TCompositeControl, StoredPartsTakeThePlaceOfTheMadeOnesByControlID) {
  TWebDesign d;
  auto &composite = d.Add<TTestComposite>(d.Root.get(), "Composite1");
  // A mark that the constructor does not set, so finding it after loading proves that the part
  // carries the stored values.
  static_cast<TTestWebControl *>(composite.Button)->SetModuleName("Stored"); // only the stored part has it
  const std::string bytes = test::Save(*d.Root);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<TTestComposite *>(loaded->FindComponent("Composite1"));
  ASSERT_NE(copy, nullptr);
  // The loaded composite's constructor makes an edit and a button, and the stream holds both
  // again. Matching them by ControlID keeps the count at 2 rather than 4.
  EXPECT_EQ(copy->GetChildCount(), 2) << "no part twice";
  ASSERT_NE(copy->Button, nullptr);
  EXPECT_EQ(copy->Button->ControlID(), "Button");
  // Read through the composite's own member, so that pointer has to lead to the part with the
  // stored values and not to a stale one.
  EXPECT_EQ(static_cast<TTestWebControl *>(copy->Button)->ModuleName(), "Stored");
  EXPECT_EQ(copy->Button->Name(), composite.Button->Name());
  EXPECT_EQ(copy->Edit->Name(), composite.Edit->Name());
  EXPECT_EQ(copy->Parts().size(), 2u);
  EXPECT_EQ(test::Save(*loaded), bytes);
}

TEST(TCompositeControl, FindsOrCreatesPartsByClassName) {
  TWebDesign d;
  auto &composite = d.Add<TTestComposite>(d.Root.get(), "Composite1");
  // A part with this ControlID exists, so it is returned and nothing is created. "Extra" matches
  // no part and becomes a new child.
  EXPECT_EQ(composite.FindOrCreatePart("TTestWebControl", "Button"), composite.Button);
  TBRControl *extra = composite.FindOrCreatePart("TTestWebControl", "Extra");
  EXPECT_EQ(extra->ControlID(), "Extra");
  EXPECT_EQ(extra->DesignParent(), &composite);
  EXPECT_EQ(composite.Parts().size(), 2u) << "parts found by name are not recorded";
  // Counted before the failing calls, which must not leave a half-made child behind.
  const int children = composite.GetChildCount();
  try {
    composite.FindOrCreatePart("TNoSuchPart", "Other");
    // Reached when nothing was thrown; FAIL records the failure and leaves the test.
    FAIL() << "no exception";
  } catch (const rtl::EComponentError &e) {
    EXPECT_EQ(e.Message(), "Class TNoSuchPart not found");
  }
  EXPECT_THROW(composite.FindOrCreatePart("TFont", "Other"), rtl::EComponentError);
  EXPECT_EQ(composite.GetChildCount(), children);
}

// A band of a report: answers its own band type.
class TTestBand : public TBRCustomContainer {
public:
  using TBRCustomContainer::TBRCustomContainer;
  bool IsBand() const override { return true; }
  // A fixed value that the controls nested in the band are expected to report as their own.
  TBandType GetBandType() const override { return 3; }
};

class TTestSubForm : public TWebSubDocument {
public:
  using TWebSubDocument::TWebSubDocument;
  std::string Document;
  // An empty name makes the placeholder say "(Empty)".
  std::string GetDocumentName() const override { return Document; }
};

TEST(TBRCustomContainer, ControlsAnswerTheBandTheyAreIn) {
  TWebDesign d;
  auto &band = d.Add<TTestBand>(d.Root.get(), "Band1");
  auto &inner = d.Add<TTestWebContainer>(&band, "Inner");
  // Two levels below the band, so the band type has to be looked up through a container that is
  // not a band.
  auto &control = d.Add<TTestWebControl>(&inner, "Control1");
  auto &outside = d.Add<TTestWebControl>(d.Root.get(), "Control2");
  auto &plain = d.Add<TBRCustomContainer>(&inner, "Plain");
  EXPECT_EQ(GetEnclosingBandType(control), 3);
  EXPECT_EQ(plain.GetBandType(), 3);
  // With no band among its parents a control counts as being in the detail band.
  EXPECT_EQ(GetEnclosingBandType(outside), btDetail);
  EXPECT_TRUE(IsBandContainer(band));
  // Lying inside a band does not make a container one, even though it answers the band's type.
  EXPECT_FALSE(IsBandContainer(inner));
}

TEST(TWebSubDocument, PaintsItsNamesAndGrowsOnlyInsideForms) {
  TWebDesign d;
  auto &sub = d.Add<TTestSubForm>(d.Root.get(), "SubForm1");
  EXPECT_EQ(sub.Color(), 0xC0C0C0);
  EXPECT_FALSE(sub.AcceptsChildren());
  EXPECT_EQ(sub.PlaceholderText(), "SubForm1 (Empty)");
  sub.Document = "Orders";
  EXPECT_EQ(sub.PlaceholderText(), "SubForm1 (Orders)");

  sub.SetCanGrow(TCanGrow::Scroll);
  EXPECT_EQ(sub.CanGrow(), TCanGrow::Scroll);
  // The hook is shared by the whole process, so the old value is kept and put back before the
  // result is checked. Left in place, it would make later tests treat every control as part of a
  // report.
  const auto saved = foundation::hooks::IsReportControl;
  foundation::hooks::IsReportControl = [](const component::TComponent *) { return true; };
  sub.SetCanGrow(TCanGrow::Scroll);
  foundation::hooks::IsReportControl = saved;
  EXPECT_EQ(sub.CanGrow(), TCanGrow::Yes) << "reports do not scroll";
}

} // namespace
} // namespace bravel::controls
