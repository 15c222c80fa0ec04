// The gallery combo boxes: the drop-down is the bound controller's gallery,
// and the image variant's picture and text places.
#include "themes/gui/GalleryComboBox.h"

#include "themes/gui/GalleryControllers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

// Two items; clicks are recorded.
class TComboListGallery : public TRibbonGalleryController {
public:
  // The prefix starts each item key, which lets two galleries with the same item names be told
  // apart: "aOne" and "bOne".
  explicit TComboListGallery(const char *prefix) : TRibbonGalleryController(prefix, QtGalleryClock()), FPrefix(prefix) {}
  // Rebuilds the single group from scratch, so repeated calls do not pile up items, and counts the
  // call. The count lets the tests see whether a drop-down asked for its items at all.
  void UpdateItems() override {
    ++Updates;
    FGroups.assign(1, TGalleryGroup{});
    for (const char *name : {"One", "Two"})
      FGroups[0].Items.push_back(TGalleryItem{FPrefix + name, name});
    // Marks the items as current once they are rebuilt.
    FItemsStale = false;
  }
  void ItemClick(const std::string &key) override { Clicks.push_back(key); }
  int Updates = 0;
  std::vector<std::string> Clicks;

private:
  std::string FPrefix;
};

TEST(GalleryComboBoxTest, TheDropDownIsTheBoundControllersGalleryAndItsClicksGoToIt) {
  // Both controllers are declared before the combo and so outlive it, since locals are destroyed
  // in reverse order.
  TComboListGallery first("a"), second("b");
  TGalleryComboBox combo(nullptr, &first);
  combo.resize(160, 22);
  combo.show();

  combo.DropDown();
  ASSERT_TRUE(combo.DroppedDown());
  EXPECT_EQ(first.Updates, 1);
  // The menu's actions carry the item key as object name, here the prefix "a" plus "Two".
  QAction *two = combo.GalleryMenu()->findChild<QAction *>("aTwo");
  ASSERT_NE(two, nullptr);
  two->trigger();
  // Lets queued events run before the closed state and the recorded click are checked.
  QApplication::processEvents();
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(first.Clicks, std::vector<std::string>{"aTwo"});

  // Bound to another controller: its items replace the first one's.
  combo.SetGalleryController(&second);
  combo.DropDown();
  ASSERT_TRUE(combo.DroppedDown());
  // The old key must be gone as well as the new one present; otherwise the menu would mix the
  // items of both controllers.
  EXPECT_EQ(combo.GalleryMenu()->findChild<QAction *>("aOne"), nullptr);
  ASSERT_NE(combo.GalleryMenu()->findChild<QAction *>("bOne"), nullptr);
  combo.GalleryMenu()->findChild<QAction *>("bOne")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(second.Clicks, std::vector<std::string>{"bOne"});
  EXPECT_EQ(first.Clicks.size(), 1u);

  // The button toggles: open, then closed.
  combo.Button()->click();
  EXPECT_TRUE(combo.DroppedDown());
  combo.Button()->click();
  EXPECT_FALSE(combo.DroppedDown());
}

TEST(GalleryComboBoxTest, NothingDropsDownWithoutAControllerOrWhileDisabled) {
  TComboListGallery gallery("a");
  // Built without a controller, so there is no gallery to open.
  TGalleryComboBox unbound;
  unbound.show();
  unbound.DropDown();
  EXPECT_FALSE(unbound.DroppedDown());

  TGalleryComboBox disabled(nullptr, &gallery);
  disabled.show();
  disabled.setEnabled(false);
  disabled.DropDown();
  EXPECT_FALSE(disabled.DroppedDown());
  // The disabled box stops before the controller is even asked for its items.
  EXPECT_EQ(gallery.Updates, 0);
}

TEST(GalleryComboBoxTest, TheEditSitsBetweenThePictureAreaAndTheButton) {
  TGalleryComboBox combo;
  combo.resize(160, 22);
  combo.show();
  // The edit starts at 28, after the picture area, and leaves the button's width and 2 more at the
  // right. One pixel is kept free above and below, so a height of 22 gives 20.
  EXPECT_EQ(combo.Edit()->geometry(), QRect(28, 1, 160 - 28 - 2 - TGalleryComboBox::ButtonWidth, 20));
  combo.resize(20, 10);
  // At a width of 20 the same sum would be negative; the edit's width stops at 0.
  EXPECT_EQ(combo.Edit()->width(), 0);
}

TEST(GalleryImageComboBoxTest, PictureAndTextPlaces) {
  // The picture is centred across a strip 22 wide and sits at the area's top: a width of 16 gives
  // (22 - 16) / 2 = 3, and 30 gives -4, reaching out to the left. Text starts at 28 whether or not
  // there is a picture. QRect's corner points are inclusive, so an area 140 wide from 0 ends at
  // 139.
  struct Case {
    const char *name;
    QRect area;
    QSize image;
    bool hasImage, textVisible;
    // An empty optional means that part is not painted.
    std::optional<QRect> wantImage, wantText;
  } cases[] = {
      {"centred in 22 at the top", QRect(0, 1, 140, 20), QSize(16, 16), true, true, QRect(3, 1, 16, 16),
       QRect(QPoint(28, 1), QPoint(139, 20))},
      {"odd margin rounds toward the left", QRect(0, 0, 100, 20), QSize(15, 15), true, true, QRect(3, 0, 15, 15),
       QRect(QPoint(28, 0), QPoint(99, 19))},
      {"area moved", QRect(10, 5, 100, 20), QSize(22, 10), true, false, QRect(10, 5, 22, 10), std::nullopt},
      {"wider than the area", QRect(0, 0, 100, 20), QSize(30, 16), true, true, QRect(-4, 0, 30, 16),
       QRect(QPoint(28, 0), QPoint(99, 19))},
      {"no picture, text hidden", QRect(0, 0, 100, 20), QSize(), false, false, std::nullopt, std::nullopt},
      {"no picture, text shown", QRect(0, 0, 100, 20), QSize(), false, true, std::nullopt,
       QRect(QPoint(28, 0), QPoint(99, 19))},
  };
  for (const Case &c : cases) {
    const TImageComboPaint paint = ImageComboPaintRects(c.area, c.image, c.hasImage, c.textVisible);
    EXPECT_EQ(paint.Image, c.wantImage) << c.name;
    EXPECT_EQ(paint.Text, c.wantText) << c.name;
  }
}

TEST(GalleryImageComboBoxTest, ThePictureShownIsTheListsIndexWhenItHasIt) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QImage blue(16, 16, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  // The middle entry is a null image: its index is in range, yet there is nothing to show.
  const std::vector<QImage> images{red, QImage(), blue};
  struct Case {
    const std::vector<QImage> *list;
    int index;
    int want; // index into images, -1 none
  } cases[] = {{&images, 0, 0}, {&images, 2, 2}, {&images, 1, -1}, {&images, 3, -1},
               {&images, -1, -1}, {nullptr, 0, -1}};
  for (const Case &c : cases) {
    TGalleryImageComboBox combo;
    combo.SetImages(c.list);
    combo.SetImageIndex(c.index);
    // The result is compared by address, so it must point into the list given to SetImages, not to
    // a copy. The list therefore has to stay alive while the combo uses it.
    const QImage *shown = combo.ShownImage();
    if (c.want < 0)
      EXPECT_EQ(shown, nullptr) << c.index;
    else
      EXPECT_EQ(shown, &images[size_t(c.want)]) << c.index;
  }
}

TEST(GalleryImageComboBoxTest, PaintsThePictureAtTheLeftAndHidesTheTextOnRequest) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  const std::vector<QImage> images{red};
  TGalleryImageComboBox combo;
  combo.resize(160, 22);
  combo.SetImages(&images);
  combo.SetImageIndex(0);
  combo.SetText("Gradient Effect");
  combo.show();
  EXPECT_EQ(combo.Edit()->text(), "Gradient Effect");
  // Text set by code must not count as typed by the user.
  EXPECT_FALSE(combo.Edit()->isModified());
  // The checks below use widget coordinates as image pixels, which holds at a device pixel ratio
  // of 1.
  const QImage shot = combo.grab().toImage();
  // The picture: 3..18 across, 1..16 down; nothing of it beside.
  EXPECT_EQ(shot.pixelColor(3, 1), QColor(Qt::red));
  // The last pixel of the picture: 3 + 16 - 1 = 18 across and 1 + 16 - 1 = 16 down.
  EXPECT_EQ(shot.pixelColor(18, 16), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(2, 8), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(19, 8), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(10, 18), QColor(Qt::red));

  EXPECT_TRUE(combo.TextVisible());
  combo.SetTextVisible(false);
  EXPECT_FALSE(combo.TextVisible());
  // isHidden() tells that the edit itself was hidden, whatever the state of its parent.
  EXPECT_TRUE(combo.Edit()->isHidden());
  // Index 5 is past the one-image list, so the middle of the former picture must no longer be red.
  combo.SetImageIndex(5);
  EXPECT_NE(combo.grab().toImage().pixelColor(10, 8), QColor(Qt::red));
}

} // namespace
} // namespace bravel::themes::gui
