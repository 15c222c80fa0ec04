// The design tab's background galleries: the fill colour of the
// application's background.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "themes/gui/GalleryControllers.h"

namespace bravel::themes::gui {

// "Fill Color": the colour pickers' items over the application background's
// colour instead of the selected controls. The item the mouse rests on is
// shown behind the design (200 ms after the first hover of a burst); 200 ms
// after the mouse left, the colour from before the previews comes back; a
// click, "No Color" or "More Colors..." keeps the colour. A theme colour is
// kept as its value (the background stores a colour number). The shell
// gives it the background through the two members. Main thread only.
class TBackgroundColorPicker : public TColorPickerController {
public:
  explicit TBackgroundColorPicker(TGalleryClock &clock = QtGalleryClock());

  // The background's colour; false without a background (nothing to edit).
  std::function<bool(int64_t &color)> ReadColor;
  // Shows the colour; keep: the colour stays (stored and announced).
  std::function<void(int64_t color, bool keep)> WriteColor;

  // Takes the background's colour without writing it back.
  void Popup() override;
  void MouseEnter() override {}
  void PreviewHotItem() override;
  void RestoreValues() override;
  void ItemClick(const std::string &key) override;
  void ColorChanged() override;

private:
  bool FLoading = false, FPreviewing = false;
  int64_t FSaved = 0;
};

} // namespace bravel::themes::gui
