// Mouse input of the design window: hit tests, handles, splitter drags in
// the split container's coordinates at a zoom.
#include "controls/Cursors.h"
#include "controls/gui/QtFont.h"
#include "controls/gui/WinContainerWidget.h"
#include "controls/Registration.h"
#include "controls/Splitter.h"
#include "platform/windowing/tests/OffscreenApplication.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

struct TSplitPage {
  TSplitPage() {
    RegisterControlClasses();
    Root.SetBounds(500, 400);
    Root.SetZoomFactor(2);
    Box = new TBRContainer(&Root);
    Box->SetName("Box");
    Box->SetParentControl(&Root);
    Box->SetBounds(50, 20, 400, 300);
    Split(*Box, TSplitDirection::sdVertical);
    Label = new TBRControl(&Root);
    Label->SetName("Label");
    Label->SetParentControl(Box->SecondPane());
    Label->SetBounds(20, 20, 60, 30);
  }
  TBRWinContainer Root;
  TBRContainer *Box;
  TBRControl *Label;
};

// A move without a button, as mouse tracking delivers it.
void Hover(QWidget &widget, QPoint point) {
  QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(&widget, &move);
}

struct TPress {
  TBRControl *Control = nullptr;
  uint8_t Handle = 0;
  int Count = 0;
};

TEST(TWinContainerWidget, PressesFindTheControlOrTheHandleUnderTheMouse) {
  TSplitPage p;
  TWinContainerWidget widget(p.Root);
  TPress press;
  widget.OnDesignMouseDown = [&](TBRControl *control, uint8_t handle, QPoint, Qt::MouseButton, Qt::KeyboardModifiers) {
    press = {control, handle, press.Count + 1};
  };
  // The label sits at design (50 + 200 + 20, 20 + 20) to (330, 70): window
  // pixels double that.
  const QPoint label(2 * 270 + 10, 2 * 40 + 10);
  QTest::mouseClick(&widget, Qt::LeftButton, {}, label);
  EXPECT_EQ(press.Control, p.Label);
  EXPECT_EQ(press.Handle, 0);
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(press.Control, nullptr);
  // Selected: its bottom-right handle sticks out of its bounds and answers 8.
  p.Label->SetHandles(1, 0x1FE, 0);
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(2 * 330 + 2, 2 * 70 + 2));
  EXPECT_EQ(press.Control, p.Label);
  EXPECT_EQ(press.Handle, 8);
  // The mouse over a handle makes it hot.
  Hover(widget, QPoint(2 * 270 - 2, 2 * 40 - 2));
  EXPECT_EQ(p.Label->HotHandle(), 1);
  Hover(widget, label);
  EXPECT_EQ(p.Label->HotHandle(), 0);
  EXPECT_EQ(press.Count, 3);
}

// The splitter and the split panes light up under the mouse, one at a time.
TEST(TWinContainerWidget, HoverLightsTheSplitterAndTheSplitPane) {
  TSplitPage p;
  p.Root.SetZoomFactor(1);
  TWinContainerWidget widget(p.Root);
  widget.Options().ShowBoundingRect = false;
  TBRSplitter *splitter = p.Box->Splitter();
  TBRContainer *first = p.Box->FirstPane();
  const QPoint bar(50 + 200, 100); // the middle of the 3-pixel bar
  Hover(widget, bar);
  EXPECT_TRUE(splitter->Hover());
  EXPECT_EQ(QColor(widget.grab().toImage().pixel(bar)), QColor(128, 128, 128));
  // Over the first pane: the bar is plain again and the pane is framed 4
  // pixels inside its edges.
  Hover(widget, QPoint(100, 100));
  EXPECT_FALSE(splitter->Hover());
  EXPECT_TRUE(first->MouseOver());
  QImage shown = widget.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(50 + 5, 100)), QColor(255, 200, 64));
  EXPECT_EQ(QColor(shown.pixel(50 + 8, 100)), QColor(255, 255, 255));
  EXPECT_NE(QColor(shown.pixel(bar)), QColor(128, 128, 128));
  // A control that is no split pane does not light up; leaving clears all.
  Hover(widget, QPoint(280, 50)); // the label
  EXPECT_TRUE(p.Label->MouseOver());
  EXPECT_FALSE(first->MouseOver());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&widget, &leave);
  EXPECT_FALSE(p.Label->MouseOver());
}

TEST(TWinContainerWidget, DragTargetIsTheDesignControlUnderThePoint) {
  TSplitPage p;
  TWinContainerWidget widget(p.Root);
  widget.move(30, 20);
  widget.show();
  TDragTarget target = FindDragTarget(widget.mapToGlobal(QPoint(2 * 270 + 10, 2 * 40 + 10)));
  EXPECT_EQ(target.Widget, &widget);
  EXPECT_EQ(target.Control, p.Label);
  target = FindDragTarget(widget.mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(target.Widget, &widget);
  EXPECT_EQ(target.Control, nullptr);
}

TEST(TWinContainerWidget, SplitterFollowsTheMouseInDesignUnitsAtZoom) {
  TSplitPage p;
  TWinContainerWidget widget(p.Root);
  int presses = 0;
  widget.OnDesignMouseDown = [&](TBRControl *, uint8_t, QPoint, Qt::MouseButton, Qt::KeyboardModifiers) { ++presses; };
  TBRSplitter *splitter = p.Box->Splitter();
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->Left(), 199);
  // The bar is at design x 50 + 199 .. 252: press on it at zoom 2, drag 100
  // window pixels (50 design units) to the right, release there.
  const QPoint bar(2 * 250, 2 * 100);
  QTest::mousePress(&widget, Qt::LeftButton, {}, bar);
  EXPECT_EQ(GetCapturedSplitter(), splitter);
  EXPECT_TRUE(splitter->Dragging());
  QTest::mouseMove(&widget, bar + QPoint(100, 0));
  EXPECT_EQ(splitter->Left(), 249);
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, bar + QPoint(100, 0));
  EXPECT_EQ(GetCapturedSplitter(), nullptr);
  EXPECT_FALSE(splitter->Dragging());
  EXPECT_EQ(p.Box->FirstPane()->Width(), 250); // the bar overlaps its first pane by one
  EXPECT_EQ(splitter->Position(), 62);          // Round(250 * 100 / 400), halves to even
  EXPECT_EQ(presses, 0);
  // A drag past the container's edge stops 8 pixels inside it.
  QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(2 * 300, 200));
  QTest::mouseMove(&widget, QPoint(2 * 600, 200));
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(2 * 600, 200));
  EXPECT_LE(splitter->Left() + splitter->Width(), 400 - 8);
  EXPECT_EQ(GetCapturedSplitter(), nullptr);
}

} // namespace
} // namespace bravel::controls::gui

namespace bravel::controls::gui {
namespace {

// A tooltip takes its caption's size in its font, whatever the zoom.
// Over a splitter the window shows its sizing cursor across the split;
// controls that show the designer's cursor leave the window's unset, even
// with a Cursor of their own.
TEST(TWinContainerWidget, DesignCursorFollowsTheControlUnderTheMouse) {
  TSplitPage p;
  p.Root.SetZoomFactor(1);
  TBRContainer *down = new TBRContainer(&p.Root);
  down->SetParentControl(&p.Root);
  down->SetBounds(50, 330, 400, 60);
  Split(*down, TSplitDirection::sdHorizontal);
  QWidget host; // a child widget's cursor can be unset, a window's cannot
  TWinContainerWidget widget(p.Root, &host);
  p.Label->SetCursor(crHandPoint);
  struct TCase {
    QPoint Point;
    bool Set;
    Qt::CursorShape Shape;
  };
  const TCase cases[] = {
      {QPoint(50 + 200, 100), true, Qt::SizeHorCursor}, // the vertical split's bar
      {QPoint(100, 100), false, Qt::ArrowCursor},       // a pane
      {QPoint(250 + 30, 20 + 30), false, Qt::ArrowCursor}, // the label: not its own cursor
      {QPoint(100, 330 + 30), true, Qt::SizeVerCursor},    // the horizontal split's bar
      {QPoint(5, 5), false, Qt::ArrowCursor},              // the window's own area
  };
  for (const TCase &c : cases) {
    Hover(widget, c.Point);
    EXPECT_EQ(widget.testAttribute(Qt::WA_SetCursor), c.Set) << c.Point.x() << "," << c.Point.y();
    if (c.Set) {
      EXPECT_EQ(widget.cursor().shape(), c.Shape) << c.Point.x() << "," << c.Point.y();
    }
  }
  // A splitter given a Cursor of its own shows that.
  p.Box->Splitter()->SetCursor(crHSplit);
  Hover(widget, QPoint(50 + 200, 100));
  EXPECT_EQ(widget.cursor().shape(), Qt::SplitHCursor);
}

TEST(DesignCursorShape, MapsTheCursorKinds) {
  const std::pair<int, std::optional<Qt::CursorShape>> cases[] = {
      {crDefault, std::nullopt},        {crNone, Qt::BlankCursor},        {crArrow, Qt::ArrowCursor},
      {crIBeam, Qt::IBeamCursor},       {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNWSE, Qt::SizeFDiagCursor},
      {crSizeWE, Qt::SizeHorCursor},    {crSizeNS, Qt::SizeVerCursor},    {crHourGlass, Qt::WaitCursor},
      {crNoDrop, Qt::ForbiddenCursor},  {crHSplit, Qt::SplitHCursor},     {crVSplit, Qt::SplitVCursor},
      {crHandPoint, Qt::PointingHandCursor}, {crSizeAll, Qt::SizeAllCursor}, {-5, std::nullopt},
      {-23, std::nullopt},              {999, std::nullopt},
  };
  for (const auto &[cursor, shape] : cases)
    EXPECT_EQ(DesignCursorShape(cursor), shape) << cursor;
}

TEST(TBRTooltip, SizesItselfToItsCaption) {
  TSplitPage p;
  TWinContainerWidget widget(p.Root); // installs the text measure
  auto *tip = new TBRTooltip(&p.Root);
  tip->SetParentControl(&p.Root);
  tip->SetBounds(30, 40, 5, 5);
  tip->SetCaption("Orders");
  const QFontMetrics metrics(ToQFont(tip->Font()->Data()));
  EXPECT_EQ(tip->BoundsRect(), BoundsRect(30, 40, metrics.horizontalAdvance("Orders") + 10, metrics.height() + 6));
  const int shortWidth = tip->Width();
  tip->SetCaption("Orders of the last month");
  EXPECT_GT(tip->Width(), shortWidth);
  EXPECT_EQ(tip->Height(), metrics.height() + 6);
  EXPECT_EQ(tip->GetBoundsRect(false, false), tip->BoundsRect()); // not zoomed at 2
}

} // namespace
} // namespace bravel::controls::gui
