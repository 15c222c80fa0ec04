// The form designer's drop-down orientation gallery: where a drop-down's
// popup opens and how it lines up with the button.
#pragma once

#include <QImage>

#include <map>
#include <string>
#include <vector>

#include "controls/ControlStyle.h"
#include "controls/StandardGeometry.h"
#include "themes/gui/GalleryControllers.h"

namespace bravel::controls {
class TControlIcon;
}

namespace bravel::themes::gui {

// Group 0 "Drop Bottom" (the popup below: centred, right-aligned,
// left-aligned), group 1 "Drop Right" (beside: top-aligned, bottom-aligned,
// centred). Previewing or choosing an item sets the position and the
// alignment of every selected drop-down; other controls are left alone.
// With a drop-down first in the selection the item of its placement is
// marked; otherwise the marks stay as they were. Each item shows a picture
// of the button (the marker) and the popup at their places. Main thread.
class TDropDownGallery : public TPropertyGalleryController {
public:
  explicit TDropDownGallery(TGalleryClock &clock = QtGalleryClock());

  void UpdateItems() override;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  const QImage *ItemPicture(const std::string &key) const override;
  // The placement is no part of a control's snapshot: the one a drop-down
  // had before its first preview is kept here.
  void RestoreTarget(controls::TBRControl &target) override;

  // The placement an item stands for (group 0 or 1, item 0 to 2).
  static void ItemPlacement(int group, int item, controls::TPopupPosition &position,
                            controls::TDropAlignment &alignment);
  // The item that shows a placement; false for one no item shows.
  static bool PlacementItem(controls::TPopupPosition position, controls::TDropAlignment alignment, int &group,
                            int &item);

private:
  std::map<std::string, QImage> FPictures;
  struct TSaved {
    controls::TBRControl *Target;
    controls::TPopupPosition Position;
    controls::TDropAlignment Alignment;
  };
  std::vector<TSaved> FSaved;
};

// The icon alignment gallery: group 0 "Icon/Text" (no icon: text left,
// centred, right), group 1 "Horizontal" (the icon vertically centred, at
// the left for items 0-2, at the right for 3-5, the text left, centred,
// right), group 2 "Vertical" (the icon centred above, below, or alone
// without caption). The caption and the icon picture of the first selected
// control are remembered as the drop-down opens: an item with an icon
// gives an empty picture "star_large.png", one with a caption gives the
// remembered caption (or the class name when it is empty). Controls
// without an icon (every one but buttons) are left alone; the look before the first preview is
// kept by the gallery. Main thread.
class TButtonGallery : public TPropertyGalleryController {
public:
  explicit TButtonGallery(TGalleryClock &clock = QtGalleryClock());

  void UpdateItems() override;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  void RestoreTarget(controls::TBRControl &target) override;
  const QImage *ItemPicture(const std::string &key) const override;

  // The icon of a control that shows one beside its caption (a button);
  // null for others.
  static controls::TControlIcon *GetIcon(controls::TBRControl &control);
  // The item that shows a control's layout (group, item); false without
  // an icon.
  static bool LayoutItem(controls::TBRControl &control, int &group, int &item);

private:
  std::map<std::string, QImage> FPictures;
  std::string FSavedCaption, FSavedIconPicture, FSavedClassName;
  struct TSavedLook {
    controls::TBRControl *Target;
    std::string Caption, Picture;
    controls::TAlignment Alignment, HorzAlign;
    controls::TVerticalAlignment VertAlign;
  };
  std::vector<TSavedLook> FSaved;
};

} // namespace bravel::themes::gui
