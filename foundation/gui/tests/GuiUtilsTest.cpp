// The small GUI routines: erasing a control's background, the list and tree
// view helpers, keyboard state, the main window, component streams, the
// environment's cursors, and the system switches Linux does not have.
#include "foundation/gui/GuiUtils.h"

#include "foundation/gui/Cursors.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ComponentReader.h"
#include "platform/component/tests/TestWidgets.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Cursors.h"

#include <filesystem>
#include <memory>
#include <set>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace bravel::foundation::gui {
namespace {

// Runs the erasing on a picture that starts out black, so black in the result means nothing was
// painted there. The message's result goes back through the reference.
QImage EraseInto(QWidget *control, bool intoMemory, intptr_t &result) {
  QImage image(control->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  TEraseBackgroundMessage message{&painter, intoMemory};
  EraseThemedBackground(control, message);
  // Painting has to end before the picture is handed out, since the painter still works on it.
  painter.end();
  result = message.Result;
  return image;
}

TEST(EraseThemedBackground, AChildShowsItsParentsBackgroundAndATopLevelItsOwnBrush) {
  // The parent's background: red left of x = 50, blue from there.
  QWidget parent;
  parent.resize(100, 100);
  QPixmap halves(100, 100);
  halves.fill(Qt::red);
  // The temporary painter is gone at the end of this statement, so the pixmap is free to be used
  // in the brush.
  QPainter(&halves).fillRect(50, 0, 50, 100, Qt::blue);
  QPalette background;
  background.setBrush(QPalette::Window, QBrush(halves));
  parent.setPalette(background);
  parent.setAutoFillBackground(true);
  QWidget child(&parent);
  // The child starts at x = 40 and the parent turns blue at x = 50, so the change falls on the
  // child's column 10: 9 is still red, 10 is blue. The child's own green must not show.
  child.setGeometry(40, 20, 30, 40);
  QPalette green;
  green.setColor(QPalette::Window, Qt::green);
  child.setPalette(green);

  intptr_t result = 0;
  QImage image = EraseInto(&child, false, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(9, 39), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(10, 0), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(29, 39), QColor(Qt::blue));

  // Without a parent: the control's own brush, when painting into memory.
  QWidget alone;
  alone.resize(20, 20);
  alone.setPalette(green);
  image = EraseInto(&alone, true, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
  // Painting to the screen, a double-buffered control leaves the erasing to
  // its back buffer; the message is still handled.
  image = EraseInto(&alone, false, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
}

// Records the regions the viewport repaints.
class TPaintRecorder : public QObject {
public:
  std::vector<QRegion> Regions;
  // Returning false lets the viewport paint as usual after its region is noted.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      Regions.push_back(static_cast<QPaintEvent *>(event)->region());
    return false;
  }
};

TEST(InvalidateListBoxItem, RepaintsOnlyThatItemAndIgnoresBadIndexes) {
  QListWidget list;
  list.addItems({"one", "two", "three"});
  list.resize(120, 120);
  list.show();
  // The first painting has to be over before the recorder is installed, or its regions would be
  // counted as well.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QApplication::processEvents();
  TPaintRecorder recorder;
  list.viewport()->installEventFilter(&recorder);

  // Three items have the indexes 0 to 2, so these are the nearest invalid ones on either side.
  // They and a null list must cause no repaint at all.
  for (int bad : {-1, 3})
    InvalidateListBoxItem(&list, bad);
  InvalidateListBoxItem(nullptr, 0);
  QApplication::processEvents();
  EXPECT_TRUE(recorder.Regions.empty());

  InvalidateListBoxItem(&list, 1);
  QApplication::processEvents();
  // One paint event whose region is exactly the second item's rectangle; a repaint of the whole
  // list would give a larger one.
  ASSERT_EQ(recorder.Regions.size(), 1u);
  EXPECT_EQ(recorder.Regions[0].boundingRect(), list.visualItemRect(list.item(1)));
}

TEST(SetListViewDoubleBuffered, AViewPaintingOnScreenPaintsThroughItsBuffer) {
  QListWidget list;
  // Set on the list and on its viewport, because an item view draws its items on the viewport; the
  // routine has to clear both.
  list.setAttribute(Qt::WA_PaintOnScreen);
  list.viewport()->setAttribute(Qt::WA_PaintOnScreen);
  SetListViewDoubleBuffered(&list);
  EXPECT_FALSE(list.testAttribute(Qt::WA_PaintOnScreen));
  EXPECT_FALSE(list.viewport()->testAttribute(Qt::WA_PaintOnScreen));
}

TEST(SaveTreeViewState, ATreeMovedToAnotherWindowKeepsItsNodes) {
  // Docking moves a panel's tree view into another window; its nodes,
  // expanded states and selection come along.
  QWidget dockSite, floating;
  auto *tree = new QTreeWidget(&dockSite);
  auto *root = new QTreeWidgetItem(tree, {"Tables"});
  auto *child = new QTreeWidgetItem(root, {"Customers"});
  new QTreeWidgetItem(child, {"Name"});
  new QTreeWidgetItem(tree, {"Queries"});
  root->setExpanded(true);
  child->setSelected(true);
  dockSite.show();
  QApplication::processEvents();

  // Called before the tree changes its parent, while it still stands in the old window.
  SaveTreeViewState(tree);
  tree->setParent(&floating);
  floating.show();
  QApplication::processEvents();

  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // Compared by pointer: the nodes must be the same objects, not copies with equal text.
  EXPECT_EQ(tree->topLevelItem(0), root);
  EXPECT_TRUE(root->isExpanded());
  // This node has a child but was never expanded, so the move must not open it.
  EXPECT_FALSE(child->isExpanded());
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{child});
  EXPECT_EQ(child->child(0)->text(0), "Name");
  SaveTreeViewState(nullptr);
}

TEST(IsCtrlShiftDown, OnlyBothKeysTogetherCount) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Keys are sent to the window rather than the widget, which takes them through the application's
  // input handling, where the held modifiers are recorded.
  QWindow *handle = window.windowHandle();
  const struct {
    Qt::KeyboardModifiers Held;
    bool Down;
  } cases[] = {
      {Qt::NoModifier, false},
      {Qt::ControlModifier, false},
      {Qt::ShiftModifier, false},
      {Qt::ControlModifier | Qt::ShiftModifier, true},
      {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.Held));
    QTest::keyPress(handle, Qt::Key_A, c.Held);
    EXPECT_EQ(IsCtrlShiftDown(), c.Down);
    // Releasing with no modifiers clears the state, so one case cannot leak into the next.
    QTest::keyRelease(handle, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(IsCtrlShiftDown());
  }
}

// The first check needs that no main form is set when the test starts. SetMainForm does not take
// ownership: the unique_ptr deletes the form, and the handle turns null without another call.
TEST(MainFormHandle, IsTheMainWindowWhileItLives) {
  EXPECT_EQ(MainFormHandle(), nullptr);
  {
    auto form = std::make_unique<QWidget>();
    SetMainForm(form.get());
    EXPECT_EQ(MainFormHandle(), form.get());
  }
  EXPECT_EQ(MainFormHandle(), nullptr);
}

TEST(WriteComponentToStream, WritesTheBinaryStreamThatReadsBack) {
  // Reading back creates the button from its class name in the stream, so the class has to be
  // registered first.
  component::testing::RegisterTestWidgets();
  component::testing::TWidget form(nullptr);
  form.SetName("Form1");
  form.SetCaption(std::string(6000, 'x')); // longer than one block
  auto *button = new component::testing::TWidget(&form);
  button->SetName("Button1");
  button->SetLeft(12);

  rtl::TMemoryStream stream;
  // Four bytes in front show that writing starts at the current position and leaves earlier
  // content alone; hence the offset of 4 in the comparisons and before reading.
  stream.WriteBuffer("head", 4);
  WriteComponentToStream(form, stream);
  rtl::TMemoryStream expected;
  component::WriteComponent(expected, form);
  EXPECT_EQ(stream.Bytes().substr(4), expected.Bytes());
  EXPECT_EQ(stream.Bytes().substr(4, 4), component::ComponentSignature);

  stream.SetPosition(4);
  component::testing::TWidget copy(nullptr);
  component::ReadComponent(stream, copy);
  EXPECT_EQ(copy.Caption(), form.Caption());
  ASSERT_EQ(copy.ComponentCount(), 1);
  EXPECT_EQ(static_cast<component::testing::TWidget *>(copy.Components(0))->Left(), 12);
}

// A set drops duplicates, so finding 993 to 999 complete shows that no two cursors share a number.
TEST(EnvironmentCursors, SevenDrawnCursorsUnderTheirNumbers) {
  RegisterEnvironmentCursors();
  std::set<int> ids;
  for (const TCursorResource &cursor : EnvironmentCursors) {
    SCOPED_TRACE(cursor.Name);
    ids.insert(cursor.Id);
    // Asked first because ScreenCursor returns the arrow for an unknown number, which would hide a
    // missing registration.
    ASSERT_TRUE(windowing::HasScreenCursor(cursor.Id));
    const QPixmap picture = windowing::ScreenCursor(cursor.Id).pixmap();
    EXPECT_EQ(picture.size(), QSize(32, 32));
    // Drawn, not blank: some pixels are opaque.
    const QImage image = picture.toImage();
    bool opaque = false;
    // Both loops stop at the first opaque pixel.
    for (int y = 0; y < image.height() && !opaque; ++y)
      for (int x = 0; x < image.width() && !opaque; ++x)
        opaque = qAlpha(image.pixel(x, y)) == 255;
    EXPECT_TRUE(opaque);
  }
  EXPECT_EQ(ids, (std::set<int>{993, 994, 995, 996, 997, 998, 999}));
  EXPECT_EQ(windowing::ScreenCursor(12345).shape(), Qt::ArrowCursor);
  EXPECT_FALSE(windowing::HasScreenCursor(12345));
}

// The calls must do no harm: the folder keeps its name, and hiding a missing one neither raises
// nor creates it, so the count at the end is still one.
TEST(SystemSwitches, WhatLinuxDoesNotHaveChangesNothing) {
  EXPECT_TRUE(IsVistaOrLater());
  DisableWindowsGhosting();
  testing::TScratchFolder folder;
  const std::string path = folder / "Data";
  std::filesystem::create_directory(path);
  SetFolderHidden(path);
  SetFolderHidden(folder / "missing");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Each caption and pattern pair becomes a name filter; a caption's own
// parenthesised patterns give way to the pair's.
TEST(FileDialogFilter, PairsBecomeNameFiltersWithTheirOwnPatterns) {
  // The caption's "(*.png)" is replaced by the pair's pattern, and the finished filters are joined
  // with ";;", the separator Qt expects.
  EXPECT_EQ(FileDialogFilter("Png Files(*.png)|*.png|All Files|*.*"), "Png Files (*.png);;All Files (*.*)");
  // Semicolons between patterns become spaces, as Qt name filters need.
  EXPECT_EQ(FileDialogFilter("Pictures|*.png;*.gif"), "Pictures (*.png *.gif)");
  EXPECT_EQ(FileDialogFilter("Backups (*.fbk)|*.fbk;*.gbk"), "Backups (*.fbk *.gbk)");
  // A caption without a pattern forms no pair and is dropped, which leaves an empty filter.
  EXPECT_EQ(FileDialogFilter("Lonely caption"), "");
}

} // namespace
} // namespace bravel::foundation::gui
