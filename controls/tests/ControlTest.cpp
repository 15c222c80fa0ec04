// The design tree, names, geometry, anchoring, layout locks, hit testing and
// handles of controls and containers.
#include "controls/Container.h"
#include "foundation/ServiceRegistry.h"
#include "controls/FlowLayout.h"
#include "controls/Handles.h"
#include "controls/LayoutManager.h"
#include "controls/Messages.h"
#include "controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using test::TDesign;
using test::TTestPanel;

// Exercises the control model through small design trees: each test builds a TDesign, hangs named
// panels under its root, changes them and compares names, bounds, child order, lock counts or
// repaint counts with worked values. The trees go with their TDesign, but the layout manager, the
// service registry, the class registry and the captured splitter outlive it, so a test that sets
// one of the first two puts it back before its local fakes go out of scope. Refusals and failures
// come from switches on the test panel or from a fake flow service. ChildNames turns a child list
// into names in list order, which is how the tests state z-order.
std::vector<std::string> ChildNames(const TControlList &list) {
  std::vector<std::string> names;
  for (const TBRControl *child : list.Children())
    names.push_back(child->Name());
  return names;
}

// Covers the ways a parent change or a delete can be turned down: by the tree's own rules (itself,
// its own subtree) and by the panel's validation hooks. After the refusals both ends are checked,
// the old parent's child list and the would-be parent's, so a half-done move would show.
TEST(TBRControl, RefusedParentChangesLeaveTheTreeAsItWas) {
  TDesign d;
  TTestPanel &outer = d.Panel(d.Root.get(), "Outer", BoundsRect(0, 0, 300, 200));
  TTestPanel &inner = d.Panel(&outer, "Inner", BoundsRect(10, 10, 100, 100));
  TTestPanel &other = d.Panel(d.Root.get(), "Other", BoundsRect(0, 300, 100, 100));
  try {
    // Written as try and catch because the message text is checked too; the later refusals only
    // need the exception type.
    inner.SetParentControl(&inner);
    FAIL() << "no exception";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), "A control cannot have itself as its parent");
  }
  EXPECT_THROW(outer.SetParentControl(&inner), rtl::Exception); // into its own subtree
  inner.RefuseParent = true;
  EXPECT_THROW(inner.SetParentControl(&other), rtl::Exception);
  EXPECT_EQ(inner.DesignParent(), &outer);
  EXPECT_EQ(ChildNames(outer), std::vector<std::string>{"Inner"});
  EXPECT_EQ(other.GetChildCount(), 0);
  EXPECT_EQ(outer.DesignParent(), d.Root.get());

  // A refused delete must leave the control alive and in its parent's list, since the same
  // reference is used again just below to allow the delete.
  inner.RefuseDelete = true;
  EXPECT_THROW(DeleteControl(&inner), rtl::Exception);
  EXPECT_EQ(outer.GetChildCount(), 1);
  inner.RefuseDelete = false;
  // This destroys the panel, so the reference named inner is dead from here on and only outer may
  // be asked.
  DeleteControl(&inner);
  EXPECT_EQ(outer.GetChildCount(), 0);
}

TEST(TBRControl, RenameCarriesCaptionAndControlIDAndStaysUnique) {
  TDesign d;
  TTestPanel &a = d.Panel(d.Root.get(), "Button", BoundsRect(0, 0, 10, 10));
  EXPECT_EQ(a.Caption(), "Button"); // a new control's empty caption followed its name
  TTestPanel &b = d.Panel(d.Root.get(), "Button", BoundsRect(0, 0, 10, 10));
  // The second panel asked for the name Button as well; the name was already taken, so it got the
  // suffix 1.
  EXPECT_EQ(b.Name(), "Button1");
  // A control with a ControlID is a part unless the document that shows it
  // made it; a part's caption does not follow its name.
  d.Root->SetDocumentID("{doc}");
  // The same id as the root's document makes this control one the document created, so having a
  // ControlID does not yet turn it into a part.
  a.SetOriginalOwnerID("{doc}");
  a.SetControlID("Button");
  a.SetName("Submit");
  EXPECT_EQ(a.Caption(), "Submit");
  EXPECT_EQ(a.ControlID(), "Submit");
  a.SetCaption("Send");
  // The caption is now Send while the name is Submit. Because the two differ, the caption counts
  // as the user's own text and the rename leaves it alone.
  a.SetName("Post");
  EXPECT_EQ(a.Caption(), "Send");
  a.SetName("9 lives"); // refused by the identifier rules: nothing changes
  EXPECT_EQ(a.Name(), "Post");
  EXPECT_EQ(a.ControlID(), "Post");
  // An owner id other than the root's {doc} turns the control into a composite part, with nothing
  // else about it changed.
  a.SetOriginalOwnerID("{other}");
  EXPECT_TRUE(a.IsCompositePart());
  // The caption is first made equal to the name, the state in which an ordinary control's caption
  // would follow a rename. That it still reads Post afterwards is therefore due to the control
  // being a part.
  a.SetCaption("Post");
  a.SetName("Reply");
  EXPECT_EQ(a.Caption(), "Post");
}

// GetControlID answers with the stored id if there is one, and otherwise with the name if an
// ancestor uses child names as ids. The flag sits on Widget, two levels above Edit, with the
// unflagged Box between them, so the lookup has to climb past the direct parent.
TEST(TBRControl, ControlIDFollowsNameUnderANamingContainer) {
  TDesign d;
  TTestPanel &widget = d.Panel(d.Root.get(), "Widget", BoundsRect(0, 0, 200, 200));
  TTestPanel &box = d.Panel(&widget, "Box", BoundsRect(0, 0, 100, 100));
  TTestPanel &edit = d.Panel(&box, "Edit", BoundsRect(0, 0, 10, 10));
  EXPECT_EQ(edit.GetControlID(), "");
  widget.SetChildNamesAsIDs(true);
  EXPECT_EQ(edit.GetControlID(), "Edit");
  edit.SetControlID("Field");
  EXPECT_EQ(edit.GetControlID(), "Field");
}

TEST(TBRControl, ZOrderMovesWithinTheParentList) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 300, 300));
  TTestPanel &a = d.Panel(&p, "A", BoundsRect(0, 0, 10, 10));
  d.Panel(&p, "B", BoundsRect(0, 0, 10, 10));
  TTestPanel &c = d.Panel(&p, "C", BoundsRect(0, 0, 10, 10));
  // The list is A, B, C and the index 3 equals its length, which is accepted and means the end: A
  // lands at index 2.
  a.ChangeZOrder(3);
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"B", "C", "A"}));
  a.ChangeZOrder(2); // already last: ignored
  c.ChangeZOrder(0);
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"C", "B", "A"}));
  a.ChangeZOrder(1);
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(a.GetIndexInParent(), 1);
}

TEST(TBRControl, UnchangedBoundsDoNothingAndCentredControlsStayCentred) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 300, 200));
  TTestPanel &c = d.Panel(&p, "C", BoundsRect(10, 10, 100, 50));
  // The baselines are taken after the panels are set up, because only what the repeated SetBounds
  // causes is of interest.
  const int repaints = d.Repaints;
  const int changes = c.BoundsChanges;
  c.SetBounds(10, 10, 100, 50);
  EXPECT_EQ(d.Repaints, repaints);
  EXPECT_EQ(c.BoundsChanges, changes);
  c.SetHorizontalPlacement(THorizontalPlacement::hpCentre);
  // Centred in the 300 wide parent: (300 - 100) / 2 = 100. The placement moves the control at
  // once, without waiting for a resize.
  EXPECT_EQ(c.Left(), 100);
  // Asks for Left 0, but the placement wins over the requested position and Left stays 100.
  c.SetBounds(0, 10, 100, 50);
  EXPECT_EQ(c.Left(), 100);
  // In a flow-layout container the layout decides, not the centring.
  c.SetIsPreview(true);
  EXPECT_EQ(c.HorizontalPlacement(), THorizontalPlacement::hpCentre);
  EXPECT_EQ(c.VerticalPlacement(), TVerticalPlacement::vpNone);
  const TRect r = c.ApplyDragRect(BoundsRect(5, 6, 7, 8), 0);
  EXPECT_EQ(r, c.BoundsRect());
}

// Checks one placement at a time. The child starts at (20, 30) sized 60 by 40, and the parent
// grows from 200 by 100 to 240 by 140. Right keeps the gap of 120, so Left is 240 - 120 - 60 = 60;
// justify adds the 40 to the width; centre gives (240 - 60) / 2 = 90; relative scales Left to 20 *
// 240 / 200 = 24. Bottom keeps the gap of 30, so Top is 140 - 30 - 40 = 70; vjustify makes the
// height 80.
TEST(TBRContainer, AbsoluteChildrenFollowTheirPlacementsWhenTheContainerGrows) {
  struct TCase {
    const char *Name;
    THorizontalPlacement H;
    TVerticalPlacement V;
    TRect Expected;
  } cases[] = {
      {"none", THorizontalPlacement::hpNone, TVerticalPlacement::vpNone, BoundsRect(20, 30, 60, 40)},
      {"right", THorizontalPlacement::hpRightJustify, TVerticalPlacement::vpNone, BoundsRect(60, 30, 60, 40)},
      {"justify", THorizontalPlacement::hpJustify, TVerticalPlacement::vpNone, BoundsRect(20, 30, 100, 40)},
      {"centre", THorizontalPlacement::hpCentre, TVerticalPlacement::vpNone, BoundsRect(90, 30, 60, 40)},
      {"relative", THorizontalPlacement::hpRelative, TVerticalPlacement::vpNone, BoundsRect(24, 30, 60, 40)},
      {"bottom", THorizontalPlacement::hpNone, TVerticalPlacement::vpBottomJustify, BoundsRect(20, 70, 60, 40)},
      {"vjustify", THorizontalPlacement::hpNone, TVerticalPlacement::vpJustify, BoundsRect(20, 30, 60, 80)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // A new design for each case, so that no placement or size carries over from the one before.
    TDesign d;
    TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 200, 100));
    TTestPanel &child = d.Panel(&p, "C", BoundsRect(20, 30, 60, 40));
    child.SetHorizontalPlacement(c.H);
    child.SetVerticalPlacement(c.V);
    // Set again after the placements, since a placement may already have moved the child. Cases
    // other than centre thus grow from the same rectangle; hpCentre puts the child back at (200 -
    // 60) / 2 = 70.
    child.SetBounds(20, 30, 60, 40);
    p.SetBounds(0, 0, 240, 140);
    EXPECT_EQ(child.BoundsRect(), c.Expected);
    EXPECT_EQ(p.LayoutLock(), 0);
  }
}

// The layout lock is a count that holds back layout while it is above zero, so one left behind by
// an exception would stop the container from laying out for good. The child throws from inside its
// parent's layout, and the count must be back at 0 each time.
TEST(TBRContainer, LayoutLockIsReleasedWhenAChildFails) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 200, 100));
  TTestPanel &child = d.Panel(&p, "C", BoundsRect(0, 0, 50, 20));
  // Justified, so that a wider parent must resize the child and thereby reach its throwing
  // BoundsChanged.
  child.SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  // Switched on only after the set-up, because the set-up changes the child's bounds as well.
  child.ThrowOnBoundsChange = true;
  EXPECT_THROW(p.SetBounds(0, 0, 300, 100), rtl::Exception);
  EXPECT_EQ(p.LayoutLock(), 0);
  // The same failure on the stack layout's path. That this call throws at all also shows that the
  // layout ran again after the first failure.
  EXPECT_THROW(p.SetLayout(TLayout::lVertFlow), rtl::Exception);
  EXPECT_EQ(p.LayoutLock(), 0);
  EXPECT_THROW(p.SetBounds(0, 0, 300, 150), rtl::Exception);
  EXPECT_EQ(p.LayoutLock(), 0);
  EXPECT_EQ(d.Root->UpdateLock(), 0);
}

// Margins between neighbours collapse into one gap. A's 10 and B's 20 give 20, so B is at 40 + 20
// = 60; B's -5 and C's -8 give -8, so C is at 60 + 40 - 8 = 92.
TEST(TBRContainer, StackLayoutPlacesChildrenAndDragReorders) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 200, 400));
  TTestPanel &a = d.Panel(&p, "A", BoundsRect(0, 0, 100, 40));
  TTestPanel &b = d.Panel(&p, "B", BoundsRect(0, 0, 100, 40));
  TTestPanel &c = d.Panel(&p, "C", BoundsRect(0, 0, 100, 40));
  a.Margins()->SetBottom(10);
  b.Margins()->SetTop(20);
  b.Margins()->SetBottom(-5);
  c.Margins()->SetTop(-8);
  // The layout is set last, once the margins are in place, and stacks the children in list order.
  p.SetLayout(TLayout::lVertFlow);
  EXPECT_EQ(a.Top(), 0);
  EXPECT_EQ(b.Top(), 60);
  EXPECT_EQ(c.Top(), 92);
  // Dragging C to just below A puts it at index 1, and the stack follows.
  const TRect r = c.ApplyDragRect(BoundsRect(0, 44, 100, 40), 2);
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"A", "C", "B"}));
  // The drop asked for Top 44, but the result is where the stack put the control, not the
  // rectangle passed in.
  EXPECT_EQ(r, c.BoundsRect());
  // A's bottom margin of 10 now meets C's of -8, one positive and one negative, so the expected
  // gap is taken from CollapsedGap itself.
  EXPECT_EQ(c.Top(), 40 + CollapsedGap(10, -8));
  // A drop outside a flow container sets the bounds.
  TTestPanel &free = d.Panel(d.Root.get(), "Free", BoundsRect(0, 0, 10, 10));
  EXPECT_EQ(free.ApplyDragRect(BoundsRect(5, 6, 7, 8), 2), BoundsRect(5, 6, 7, 8));
}

// A flow service the test drives: ready when told, answering as told.
class TFakeFlowService : public TFlowLayoutService {
public:
  // Keeps the callback instead of calling it, so the service stays not ready until the test calls
  // Ready. Inits shows how often the manager asked.
  void Init(std::function<void()> ready) override {
    ++Inits;
    Ready = std::move(ready);
  }
  // Writes easily recognised positions, 7 and 3 for the first item, 14 and 3 for the second. It
  // writes them even when it then reports failure, so a manager that used the items without
  // looking at the result would be caught.
  bool Layout(TLayoutItem *items, int count, int, int) override {
    ++Layouts;
    for (int i = 0; i < count; ++i) {
      items[i].Left = 7 * (i + 1);
      items[i].Top = 3;
    }
    return Succeed;
  }
  // Empty until Init has run; calling an empty std::function throws, so a test must first cause a
  // flow layout.
  std::function<void()> Ready;
  int Inits = 0;
  int Layouts = 0;
  bool Succeed = true;
};

// While the service is not ready the manager remembers a single waiting container, and a later
// request replaces an earlier one. The sequence is request, wait, Ready, then one layout for the
// last asker.
TEST(TLayoutManager, FlowWaitsForTheServiceAndLaysOutOnlyTheLastAsker) {
  TFakeFlowService service;
  LayoutManager().SetFlowService(&service);
  {
    TDesign d;
    TTestPanel &first = d.Panel(d.Root.get(), "First", BoundsRect(0, 0, 200, 100));
    TTestPanel &a = d.Panel(&first, "A", BoundsRect(50, 50, 10, 10));
    TTestPanel &second = d.Panel(d.Root.get(), "Second", BoundsRect(0, 0, 200, 100));
    TTestPanel &b = d.Panel(&second, "B", BoundsRect(50, 50, 10, 10));
    first.SetLayout(TLayout::lFlow);
    second.SetLayout(TLayout::lFlow);
    // Both SetLayout calls have already asked for a layout; asking for the first container again
    // returns false and makes it the waiting one, while Init has still run only once.
    EXPECT_FALSE(LayoutManager().DoLayout(first, 200, 100));
    EXPECT_EQ(a.BoundsRect(), BoundsRect(50, 50, 10, 10));
    EXPECT_EQ(service.Inits, 1);
    EXPECT_EQ(LayoutManager().PendingContainer(), &first);
    second.RequestLayout();
    EXPECT_EQ(LayoutManager().PendingContainer(), &second);
    // Becoming ready lays out the waiting container within this call. B takes the fake's position
    // (7, 3) and keeps its size; A's container was replaced as the waiting one, so A stays put.
    service.Ready();
    EXPECT_EQ(service.Layouts, 1);
    EXPECT_EQ(b.BoundsRect(), BoundsRect(7, 3, 10, 10));
    EXPECT_EQ(a.BoundsRect(), BoundsRect(50, 50, 10, 10));
    // A failing service moves nothing.
    service.Succeed = false;
    // The service is ready now, so this request goes straight to the fake, whose false is passed
    // on as the result.
    EXPECT_FALSE(LayoutManager().DoLayout(first, 200, 100));
    EXPECT_EQ(a.BoundsRect(), BoundsRect(50, 50, 10, 10));
    EXPECT_EQ(first.LayoutLock(), 0);
  }
  // A pending container that goes away stops waiting.
  TFakeFlowService later;
  // A second fake that has not reported ready, so the manager has to wait again. It also ends the
  // manager's use of the first one.
  LayoutManager().SetFlowService(&later);
  {
    TDesign d;
    TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 200, 100));
    d.Panel(&p, "A", BoundsRect(0, 0, 10, 10));
    p.SetLayout(TLayout::lFlow);
    EXPECT_EQ(LayoutManager().PendingContainer(), &p);
  }
  // The design and its panels are gone here. A pointer still held would dangle, and the Ready call
  // that follows would lay out a destroyed container.
  EXPECT_EQ(LayoutManager().PendingContainer(), nullptr);
  later.Ready();
  // The manager is global and refers to a local fake, so it is freed before the fake goes out of
  // scope.
  FreeLayoutManager();
}

TEST(TLayoutManager, WithoutAServiceFlowLaysOutFloatingBlocks) {
  // Starts from a manager without a flow service, whatever ran before this test.
  FreeLayoutManager();
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 100, 100));
  TTestPanel &a = d.Panel(&p, "A", BoundsRect(0, 0, 60, 20));
  TTestPanel &b = d.Panel(&p, "B", BoundsRect(0, 0, 60, 20));
  // Two blocks 60 wide need 120 and the panel is 100 wide, so B does not fit beside A and drops
  // below it, to Top 20.
  p.SetLayout(TLayout::lFlow);
  EXPECT_EQ(a.BoundsRect(), BoundsRect(0, 0, 60, 20));
  EXPECT_EQ(b.BoundsRect(), BoundsRect(0, 20, 60, 20));
}

// Points are in root pixels while bounds are relative to the parent, so the search has to add up
// offsets: Inner covers 110 to 130 in the root. Among siblings the later child is on top, which is
// why (260, 260), inside both Back and Front, finds Front.
TEST(FindControlAtPoint, FindsTheTopmostNestedControlAndPopupPartsFirst) {
  TDesign d;
  TTestPanel &back = d.Panel(d.Root.get(), "Back", BoundsRect(0, 0, 300, 300));
  TTestPanel &box = d.Panel(&back, "Box", BoundsRect(100, 100, 100, 100));
  TTestPanel &inner = d.Panel(&box, "Inner", BoundsRect(10, 10, 20, 20));
  TTestPanel &front = d.Panel(d.Root.get(), "Front", BoundsRect(250, 250, 100, 100));
  EXPECT_EQ(FindControlAtPoint(*d.Root, {115, 115}), &inner);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {150, 150}), &box);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {260, 260}), &front);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {500, 500}), nullptr);
  // A control hidden at design time is passed over and the point falls through to its parent.
  inner.SetIsDesignVisible(false);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {115, 115}), &box);
  // A popup part of a nested container, shown while its owner's popup is
  // dropped in part editing, is found before the control above it.
  TTestPanel &popup = d.Panel(&box, "Popup", BoundsRect(160, 160, 50, 50));
  popup.SetIsPopupPart(true);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {265, 265}), &front);
  box.SetPartEditing(true);
  box.SetPopupDropped(true);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {265, 265}), &popup);
  // At zoom 2 the same controls answer at doubled points.
  d.Root->SetZoomFactor(2);
  // Closed first, because the last point below, 520 / 2 = 260, is the popup's own top left corner.
  box.SetPopupDropped(false);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {300, 300}), &box);
  EXPECT_EQ(FindControlAtPoint(*d.Root, {520, 520}), &front);
}

// The zoom moves the points that handles sit on but does not scale the handles. The corner (100,
// 50) gives a rectangle 8 pixels wide from 96 to 104; at zoom 2 the corner is (200, 100) and the
// rectangle runs from 196 to 204, still 8 wide.
TEST(TBRControl, HandlesKeepTheirSizeWhilePositionsFollowTheZoom) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(100, 50, 100, 40));
  // The mask 0x1FE has bits 1 to 8 set; the smart tag's bit is added to it.
  p.SetHandles(1, 0x1FE | PositionBit(HandleSmartTag), 0);
  EXPECT_EQ(p.GetHandleRectAt(false, 1), (TRect{96, 46, 104, 54}));
  EXPECT_EQ(p.GetHandleRectAt(false, 10), (TRect{183, 44, 193, 54}));
  d.Root->SetZoomFactor(2);
  EXPECT_EQ(p.GetHandleRectAt(false, 1), (TRect{196, 96, 204, 104}));
  // The middle of the top edge: the zoomed width is 200, so Left is 200 + 100 - 4 = 296.
  EXPECT_EQ(p.GetHandleRectAt(false, 2), BoundsRect(296, 97, 8, 8));
  EXPECT_EQ(p.HandleAt({200, 100}), 1);
  // The smart-tag area repaints for a hot smart tag only.
  const int repaints = d.Repaints;
  // Moving the hot state between ordinary handles asks for no repaint; handle 10, the smart tag,
  // asks for exactly one.
  p.SetHotHandle(3);
  p.SetHotHandle(5);
  EXPECT_EQ(d.Repaints, repaints);
  p.SetHotHandle(10);
  EXPECT_EQ(d.Repaints, repaints + 1);
  p.SetHandles(0, 0, 0);
  // The point that hit handle 1 before now hits nothing, since handles that are not shown cannot
  // be hit.
  EXPECT_EQ(p.HandleAt({200, 100}), 0);
}

// Follows one container through its life as a split: splitting, dragging the bar, changing the
// mode and removing a pane. A split container has exactly three children, its two panes and the
// splitter.
TEST(Split, SplittingPlacesPanesAndKeepsOldChildren) {
  TDesign d;
  TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 400, 300));
  TTestPanel &old = d.Panel(&p, "Old", BoundsRect(30, 40, 50, 60));
  Split(p, TSplitDirection::sdVertical);
  ASSERT_TRUE(p.FirstPane() && p.SecondPane() && p.Splitter());
  EXPECT_EQ(p.FirstPane()->BoundsRect(), BoundsRect(0, 0, 200, 300));
  EXPECT_EQ(p.SecondPane()->BoundsRect(), BoundsRect(200, 0, 200, 300));
  // The bar is 3 pixels wide and sits over the boundary at 200, beginning one pixel before it.
  EXPECT_EQ(p.Splitter()->BoundsRect(), BoundsRect(199, 0, 3, 300));
  EXPECT_EQ(p.FirstPane()->Name(), "Container1");
  EXPECT_EQ(p.SecondPane()->Name(), "Container2");
  EXPECT_EQ(p.Splitter()->Name(), "Splitter1");
  // The existing child moves into the first pane, which begins at the container's origin, so its
  // bounds stay the same numbers.
  EXPECT_EQ(old.DesignParent(), p.FirstPane());
  EXPECT_EQ(old.BoundsRect(), BoundsRect(30, 40, 50, 60));
  Split(p, TSplitDirection::sdHorizontal); // already split: nothing
  EXPECT_EQ(p.GetChildCount(), 3);

  // Dragging stops 8 pixels inside; a mode switch keeps the panes.
  p.Splitter()->DragBy(-1000);
  EXPECT_EQ(p.Splitter()->Left(), 8);
  p.Splitter()->DragBy(+1000);
  // The right-hand stop is 400 - 8 = 392, measured at the bar's right edge.
  EXPECT_EQ(p.Splitter()->Left() + p.Splitter()->Width(), 392);
  // Brings the bar back from its stop to a place where the panes differ in width, so the two
  // cannot be confused in the check below.
  p.Splitter()->DragBy(-92);
  const TRect second = p.SecondPane()->BoundsRect();
  // The stored position changes its meaning with the mode, here to the second pane's width in
  // pixels. It has to be converted during the switch, or the bar would jump.
  p.Splitter()->SetSplitMode(TSplitMode::smFixArea2);
  EXPECT_EQ(p.Splitter()->Position(), RectWidth(second));
  EXPECT_EQ(p.SecondPane()->BoundsRect(), second);

  // Deleting the first pane of a container whose second pane is split
  // horizontally leaves it split horizontally with that pane's panes.
  TBRContainer *right = p.SecondPane();
  Split(*right, TSplitDirection::sdHorizontal);
  // Fetched before the removal, because p takes over this pane and the container it came from is
  // no longer its child.
  TBRContainer *top = right->FirstPane();
  RemoveSplitPane(p, *p.FirstPane());
  EXPECT_EQ(p.SplitDirection(), TSplitDirection::sdHorizontal);
  EXPECT_EQ(p.FirstPane(), top);
  // The pane that was in the right half now spans the full width of 400 and half the height, 300 /
  // 2 = 150.
  EXPECT_EQ(top->BoundsRect(), BoundsRect(0, 0, 400, 150));
  EXPECT_EQ(p.GetChildCount(), 3);
}

} // namespace
} // namespace bravel::controls

namespace bravel::controls {
namespace {

// Keeps the hints of the latest update only: BeginHintUpdate empties both lists and ShowSizeHint
// appends to both, so one index finds a text and its rectangle. An update that shows nothing
// leaves them empty, which is how the test sees hints being cleared.
class THintRecorder : public TSizeHintService {
public:
  void BeginHintUpdate() override {
    Texts.clear();
    Rects.clear();
  }
  void ShowSizeHint(const TRect &rect, const std::string &text, bool) override {
    Texts.push_back(text);
    Rects.push_back(rect);
  }
  void EndHintUpdate() override {}
  std::vector<std::string> Texts;
  std::vector<TRect> Rects;
};

// A drag runs as MouseDown, which captures the splitter, any number of MouseMove calls, which move
// bar and panes at once, and MouseUp, which releases the capture; the stored position is checked
// after that.
TEST(Split, MouseDragMovesTheBarShowsHintsAndStoresThePosition) {
  test::TDesign d;
  test::TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 400, 300));
  Split(p, TSplitDirection::sdVertical);
  TBRSplitter &bar = *p.Splitter();
  THintRecorder hints;
  // The recorder is a local registered by address, so it is unregistered before the test ends.
  foundation::RegisterService<controls::TSizeHintService>(&hints);
  bar.SetHandles(1, 0x1FE, 0);
  // The bar begins at 199, so it is gripped 1 pixel in. A move to 100 therefore puts Left at 99
  // and the boundary at 100, which is 25% of 400.
  bar.MouseDown({200, 10}, true);
  EXPECT_EQ(GetCapturedSplitter(), &bar);
  EXPECT_EQ(bar.HandleKind(), 0); // no handles while dragging
  bar.MouseMove({100, 50});
  EXPECT_EQ(bar.Left(), 99);
  EXPECT_EQ(p.FirstPane()->Width(), 100);
  EXPECT_EQ(p.SecondPane()->BoundsRect(), BoundsRect(100, 0, 300, 300));
  EXPECT_EQ(hints.Texts, (std::vector<std::string>{"25%", "75%"}));
  EXPECT_EQ(hints.Rects[0].Right, 100); // to the middle of the bar
  bar.MouseMove({-500, 50}); // stops 8 pixels inside
  EXPECT_EQ(bar.Left(), 8);
  // After the mouse went far past the stop, the bar is again exactly where this point puts it. The
  // position comes from the mouse's place and not from summed steps, so the overshoot is not
  // carried along.
  bar.MouseMove({100, 50});
  EXPECT_EQ(bar.Left(), 99);
  bar.MouseUp();
  EXPECT_EQ(GetCapturedSplitter(), nullptr);
  EXPECT_EQ(bar.Position(), 25);
  EXPECT_TRUE(hints.Texts.empty()); // cleared after the drop
  bar.SetSplitMode(TSplitMode::smFixArea1);
  bar.MouseDown({99, 10}, true);
  bar.MouseMove({149, 10});
  // In this mode the hints are pixels. The grip is at the bar's left edge, so Left becomes 149,
  // the boundary 150, and 250 remain for the other pane.
  EXPECT_EQ(hints.Texts, (std::vector<std::string>{"150", "250"}));
  bar.MouseUp();
  EXPECT_EQ(bar.Position(), 150);
  foundation::UnregisterService<controls::TSizeHintService>();
  // A captured splitter that goes away no longer holds the mouse.
  bar.MouseDown({150, 10}, false);
  // Removing a pane takes the splitter away in the middle of a drag, without a MouseUp, so the
  // capture must be given up or the global pointer would dangle.
  RemoveSplitPane(p, *p.SecondPane());
  EXPECT_EQ(GetCapturedSplitter(), nullptr);
}

} // namespace
} // namespace bravel::controls

namespace bravel::controls {
namespace {

// GetDropPositionZoomed takes the dragged rectangle in zoomed pixels and hands back the marker's
// place in zoomed pixels through the same parameter; side and index are overwritten too. At zoom 2
// the Top of 88 is 44 in the layout, just below A, which ends at 40.
TEST(TLayoutManager, ZoomedDropPositionConvertsBothWays) {
  test::TDesign d;
  test::TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 100, 300));
  test::TTestPanel &a = d.Panel(&p, "A", BoundsRect(0, 0, 100, 40));
  d.Panel(&p, "B", BoundsRect(0, 50, 100, 40));
  test::TTestPanel &c = d.Panel(&p, "C", BoundsRect(0, 100, 100, 40));
  p.SetLayout(TLayout::lVertFlow);
  ASSERT_EQ(a.Top(), 0);
  d.Root->SetZoomFactor(2);
  TRect rect = BoundsRect(0, 88, 200, 80); // just below A, in designer pixels
  uint8_t side = 0;
  // Goes in as C's present index, 2, and comes back as the index to drop at, 1.
  int index = c.GetIndexInParent();
  ASSERT_TRUE(GetDropPositionZoomed(&c, p, rect, true, side, index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(side, SideBottom);
  EXPECT_EQ(rect, BoundsRect(84, 80, 200, 80)); // the marker at (42, 40), doubled
  // The container keeps its marker in unzoomed pixels, so the converted values are halved again:
  // 84 / 2 = 42 and 80 / 2 = 40.
  p.SetDropMarker(rect.Left / 2, rect.Top / 2, side);
  EXPECT_EQ(p.DropMarkerSide(), SideBottom);
  p.ClearDropMarker();
  // A marker point of (-1, -1) stands for no marker.
  EXPECT_EQ(p.DropMarker(), (TPoint{-1, -1}));
}

// Children are saved at places that do not fit the stack; the loaded copy must show them stacked,
// at 0 and 40, with its layout lock back at 0.
TEST(TBRContainer, FlowContainerResizedWhileLoadingLaysOutAfterLoading) {
  test::TDesign d;
  test::TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 100, 300));
  d.Panel(&p, "A", BoundsRect(30, 200, 100, 40));
  d.Panel(&p, "B", BoundsRect(50, 10, 100, 40));
  // Without the lock SetLayout would stack the children before they are saved, and the checks
  // would then hold even if loading did no layout.
  p.LockLayout();
  p.SetLayout(TLayout::lVertFlow); // stored, not laid out
  p.UnlockLayout();
  std::unique_ptr<TBRWinContainer> loaded = test::Load(test::Save(*d.Root));
  // The container belongs to the loaded root, so the reference is good only while that root lives.
  TBRContainer &q = *loaded->GetChild(0)->AsContainer();
  EXPECT_EQ(q.GetChild(0)->BoundsRect(), BoundsRect(0, 0, 100, 40));
  EXPECT_EQ(q.GetChild(1)->BoundsRect(), BoundsRect(0, 40, 100, 40));
  EXPECT_EQ(q.LayoutLock(), 0);
}

} // namespace
} // namespace bravel::controls

namespace bravel::controls {
namespace {

// The id search ignores case and takes a parent's direct children before deeper ones, so C comes
// before B although Box, which holds B, stands ahead of C in the list.
TEST(TBRControl, FindsChildrenByControlIDAndSplitAncestors) {
  test::TDesign d;
  test::TTestPanel &p = d.Panel(d.Root.get(), "P", BoundsRect(0, 0, 400, 300));
  test::TTestPanel &a = d.Panel(&p, "A", BoundsRect(0, 0, 10, 10));
  test::TTestPanel &box = d.Panel(&p, "Box", BoundsRect(0, 0, 100, 100));
  test::TTestPanel &b = d.Panel(&box, "B", BoundsRect(0, 0, 10, 10));
  test::TTestPanel &c = d.Panel(&p, "C", BoundsRect(0, 0, 10, 10));
  a.SetControlID("Part");
  b.SetControlID("PART");
  c.SetControlID("part");
  std::vector<TBRControl *> found;
  p.FindChildrenByControlID("Part", found);
  EXPECT_EQ(found, (std::vector<TBRControl *>{&a, &c, &b})); // direct children first
  EXPECT_EQ(p.FindChildByControlID("none"), nullptr);

  Split(p, TSplitDirection::sdVertical);
  // Nests a split within a split, so the outer container of the innermost pane is reached only by
  // climbing through the second pane to p.
  Split(*p.SecondPane(), TSplitDirection::sdHorizontal);
  TBRContainer *inner = p.SecondPane()->FirstPane();
  EXPECT_EQ(GetOuterSplitContainer(inner), &p);
  EXPECT_TRUE(IsInSplitContainer(inner));
  EXPECT_EQ(GetOuterSplitContainer(p.Splitter()), &p);
  EXPECT_EQ(GetOuterSplitContainer(&box), nullptr); // its parent, the first pane, is not split
  // The outermost split container is not itself inside one; what counts is whether its parent is
  // split.
  EXPECT_FALSE(IsInSplitContainer(&p));
  int visited = 0;
  WalkDesignTree(p, [&visited](TBRControl &) { ++visited; });
  EXPECT_EQ(visited, 1 + 3 + 4 + 3); // p; its panes and splitter; A, Box, C, B; the inner panes and splitter
}

} // namespace
} // namespace bravel::controls

namespace bravel::controls {
namespace {

// Any one of three conditions makes a created part selectable: its owner edits parts, its owner is
// a preview, or the part is marked as selectable regardless. The rows set one at a time, after a
// row with none.
TEST(TBRControl, PartsAreSelectableOnlyWhileTheirOwnerEditsParts) {
  struct TCase {
    const char *Name;
    bool PartEditing, OwnerPreview, AlwaysSelectable, Selectable;
  } cases[] = {
      {"owner not editing", false, false, false, false},
      {"owner editing parts", true, false, false, true},
      {"owner is a preview", false, true, false, true},
      {"always selectable", false, false, true, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    test::TDesign d;
    test::TTestPanel &owner = d.Panel(d.Root.get(), "Owner", BoundsRect(0, 0, 100, 100));
    test::TTestPanel &part = d.Panel(&owner, "Part", BoundsRect(0, 0, 10, 10));
    part.SetIsCreatedPart(true);
    owner.SetPartEditing(c.PartEditing);
    owner.SetIsPreview(c.OwnerPreview);
    part.SetAlwaysSelectable(c.AlwaysSelectable);
    EXPECT_EQ(part.GetOwnerControl(), &owner);
    EXPECT_EQ(part.IsSelectableAtDesignTime(), c.Selectable);
  }
  // A popup part shows only while its owner edits parts with the popup dropped.
  test::TDesign d;
  test::TTestPanel &owner = d.Panel(d.Root.get(), "Owner", BoundsRect(0, 0, 100, 100));
  test::TTestPanel &popup = d.Panel(&owner, "List", BoundsRect(0, 100, 100, 50));
  popup.SetIsPopupPart(true);
  EXPECT_FALSE(popup.IsShownAtDesignTime());
  // Dropping the popup alone is not enough; it appears once part editing is on as well.
  owner.SetPopupDropped(true);
  EXPECT_FALSE(popup.IsShownAtDesignTime());
  owner.SetPartEditing(true);
  EXPECT_TRUE(popup.IsShownAtDesignTime());
}

} // namespace
} // namespace bravel::controls
