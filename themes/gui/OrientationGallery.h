// The form designer's drop-down orientation gallery: where a drop-down's
// popup opens and how it lines up with the button.
#pragma once

#include <QImage>

#include <map>
#include <string>
#include <vector>

#include "controls/StandardGeometry.h"
#include "themes/gui/GalleryControllers.h"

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

} // namespace bravel::themes::gui
