// The design tab's background galleries.
#include "themes/gui/BackgroundGalleries.h"

#include "themes/Themes.h"

namespace bravel::themes::gui {

TBackgroundColorPicker::TBackgroundColorPicker(TGalleryClock &clock)
    : TColorPickerController("rgiBackgroundColor", clock) {}

void TBackgroundColorPicker::Popup() {
  Invalidate();
  int64_t color = themes::NoColor;
  FNoColorEnabled = ReadColor && ReadColor(color);
  FLoading = true;
  try {
    SetColor(int32_t(color));
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
  UpdateItems();
}

void TBackgroundColorPicker::PreviewHotItem() {
  const TGalleryItem *item = FindItem(HotItem());
  int64_t current = 0;
  if (!item || !WriteColor || !ReadColor || !ReadColor(current))
    return;
  if (!FPreviewing)
    FSaved = current;
  FPreviewing = true;
  WriteColor(ItemColor(*item), false);
}

void TBackgroundColorPicker::RestoreValues() {
  if (!FPreviewing)
    return;
  FPreviewing = false;
  if (WriteColor)
    WriteColor(FSaved, false);
}

void TBackgroundColorPicker::ItemClick(const std::string &key) {
  if (SelectLock() > 0)
    return;
  const TGalleryItem *found = FindItem(key);
  if (!found)
    return;
  const int32_t color = ItemColor(*found);
  RestoreValues();
  SetColor(color);
}

void TBackgroundColorPicker::ColorChanged() {
  TColorPickerController::ColorChanged();
  int64_t current = 0;
  if (FLoading || !WriteColor || !ReadColor || !ReadColor(current))
    return;
  RestoreValues();
  WriteColor(GetColor(), true);
}

} // namespace bravel::themes::gui
