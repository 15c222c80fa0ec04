// The themed scroll bar's parts and mouse handling, and the design panel's
// placement in a scroll box.
#include "shell/ThemedScrollBar.h"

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

} // namespace
} // namespace bravel::shell
