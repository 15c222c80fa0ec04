// The form panel: its current and embedded forms, the refusal of a form it
// lies in, and a panel that paints nothing of its own.
#include "foundation/gui/FormPanel.h"

#include "foundation/gui/Messages.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

TEST(FormPanel, ShowsTheCurrentFormAndKeepsEmbeddedOnesHidden) {
  QWidget window;
  window.resize(300, 200);
  auto *panel = new TBRFormPanel(&window);
  // The size a new panel gives itself, before anything places it.
  EXPECT_EQ(panel->geometry(), QRect(100, 100, 400, 700));
  panel->setGeometry(0, 0, 300, 200);
  auto *first = new QWidget;
  auto *second = new QWidget;
  panel->SetCurrentForm(first);
  // Embedding takes the form in without making it current, so it stays hidden even when the window
  // is shown.
  panel->Embed(second);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(panel->CurrentForm(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(first->geometry(), panel->rect());
  // Switching to a form that is already embedded shows it and hides the previous one.
  panel->SetCurrentForm(second);
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(first->isVisible());
  // Null is a valid argument: it hides the current form and leaves the panel with none.
  panel->SetCurrentForm(nullptr);
  EXPECT_EQ(panel->CurrentForm(), nullptr);
  EXPECT_FALSE(second->isVisible());
}

// The window, the direct parent and the panel itself would each close a circle of parents. Both
// ways in must refuse them before changing anything, so the panel ends up empty.
TEST(FormPanel, RefusesAFormItLiesIn) {
  QWidget window;
  QWidget inner(&window);
  auto *panel = new TBRFormPanel(&inner);
  for (QWidget *form : {&window, &inner, static_cast<QWidget *>(panel)}) {
    try {
      panel->SetCurrentForm(form);
      // ADD_FAILURE records the error and lets the loop go on to the other forms, where FAIL would
      // leave the test.
      ADD_FAILURE() << "no refusal";
    } catch (const rtl::Exception &error) {
      EXPECT_STREQ(error.what(), msg::CircularReference);
    }
    EXPECT_THROW(panel->Embed(form), rtl::Exception);
  }
  EXPECT_EQ(panel->CurrentForm(), nullptr);
  EXPECT_EQ(panel->count(), 0);
}

TEST(FormPanel, WithoutAFormShowsItsParentThrough) {
  QWidget window;
  window.resize(120, 120);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(200, 10, 20));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto *panel = new TBRFormPanel(&window);
  // The panel covers 10 to 109 both ways, so the points below are three of its corners and its
  // middle.
  panel->setGeometry(10, 10, 100, 100);
  window.show();
  QApplication::processEvents();
  const QImage picture = window.grab().toImage();
  // No border, bevel or caption: every pixel of the panel is the parent's.
  for (const QPoint &at : {QPoint(10, 10), QPoint(60, 60), QPoint(109, 109), QPoint(10, 109)})
    EXPECT_EQ(QColor(picture.pixel(at)), QColor(200, 10, 20)) << at.x() << "," << at.y();
}

} // namespace
} // namespace bravel::foundation::gui
