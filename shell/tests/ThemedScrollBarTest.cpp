// The themed scroll bar's parts and mouse handling, and the design panel's
// placement in a scroll box.
#include "shell/ThemedScrollBar.h"

#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

TEST(TThemedScrollBar, ThumbPartsClicksAndDragToTheEnd) {
  TThemedScrollBar bar(Qt::Vertical);
  bar.resize(17, 200);
  bar.setRange(0, 500); // Max 1000 with a page of 500
  bar.setPageStep(500);
  bar.setSingleStep(1);
  bar.show();
  const TScrollBarParts parts = bar.Model().Parts(200);
  EXPECT_EQ(parts.ThumbEnd - parts.ThumbStart, 82);
  EXPECT_EQ(bar.PartAt(5), 0);
  EXPECT_EQ(bar.PartAt(50), 2);
  EXPECT_EQ(bar.PartAt(150), 3);
  EXPECT_EQ(bar.PartAt(190), 4);
  // The last arrow scrolls by the small change, the track by a page.
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 190));
  EXPECT_EQ(bar.value(), 1);
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 150));
  EXPECT_EQ(bar.value(), 500);
  bar.setValue(0);
  // Dragging the thumb past the end stops at Max - PageSize.
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 40));
  EXPECT_TRUE(bar.Dragging());
  QMouseEvent move(QEvent::MouseMove, QPointF(8, 199), bar.mapToGlobal(QPointF(8, 199)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &move);
  EXPECT_EQ(bar.value(), 500);
  QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 199));
  EXPECT_FALSE(bar.Dragging());
  EXPECT_EQ(bar.PartState(2), 0);
}

TEST(CenterPanelPlacement, CentresWhenItFitsElseKeepsAtMost25Margin) {
  struct {
    int Frame, Left, Width, Expected;
  } cases[] = {{400, 0, 300, 50}, {400, 10, 600, 10}, {400, 60, 600, 25}, {400, -400, 600, -225}, {360, 0, 300, 30}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Left);
    const TPanelPlacement p = CenterPanelPlacement(c.Frame, 2000, c.Left, 0, c.Width, 100);
    EXPECT_EQ(p.Left, c.Expected);
    EXPECT_EQ(p.HorizontalMax, c.Width + 50);
    EXPECT_EQ(p.HorizontalPosition, 25 - c.Expected);
  }
  // A panel taller than the frame takes the horizontal bar's room from
  // the vertical page, and the other way round.
  const TPanelPlacement tall = CenterPanelPlacement(400, 300, 0, 0, 300, 600);
  EXPECT_EQ(tall.HorizontalPage, 400 - 17);
  EXPECT_EQ(tall.VerticalPage, 300);
}

TEST(TThemedScrollBox, BarsFollowThePanelAndScrollTheContent) {
  TThemedScrollBox box;
  box.resize(400, 300);
  auto *panel = new QWidget(&box);
  panel->setGeometry(10, 0, 600, 200);
  box.show();
  CenterPanelInScrollBox(box, *panel);
  // Too wide: it keeps its offset; too low for a vertical bar.
  EXPECT_EQ(panel->x(), 10);
  EXPECT_TRUE(box.HorizontalBar()->isVisible());
  EXPECT_FALSE(box.VerticalBar()->isVisible());
  EXPECT_FALSE(box.CornerPanel()->isVisible());
  EXPECT_EQ(box.HorizontalBar()->value(), 15);
  EXPECT_EQ(box.HorizontalBar()->maximum(), 650 - 400);
  box.HorizontalBar()->setValue(115);
  EXPECT_EQ(panel->x(), -90);
  // A child past the right edge comes into view at the area's end.
  auto *child = new QWidget(&box);
  child->setGeometry(450, 20, 40, 40);
  child->show();
  box.ScrollInView(child);
  EXPECT_EQ(child->geometry().right() + 1, box.ClientArea().width());
  // A panel that fits is centred, and its bars hide.
  panel->setGeometry(0, 0, 300, 200);
  CenterPanelInScrollBox(box, *panel);
  EXPECT_EQ(panel->pos(), QPoint(50, 50));
  EXPECT_FALSE(box.HorizontalBar()->isVisible());
}

} // namespace
} // namespace bravel::shell
