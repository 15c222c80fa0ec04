// TBRCustomPanel: a design window of its own (the band panels of reports
// stand on it) with its geometry in the internal length unit and a border
// that grows the panel outward.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/Container.h"
#include "controls/HTMLBorder.h"
#include "controls/WebControl.h"

#include <cstdint>
#include <string>

namespace bravel::controls {

// A window that hosts design controls and sits at a place of its own in a
// parent window. Left, Top, Width and Height are design values in the
// internal length unit, read back from the pixel bounds after every change
// (a new panel holds 17 by 94 pixels as design values until its first
// bounds change). A border width change moves the outer edges so that the
// inside stays in place. Owned by its owner (the designed document); main
// thread only.
class TBRCustomPanel : public TBRWinContainer {
public:
  explicit TBRCustomPanel(component::TComponent *owner = nullptr);

  // Names go through the system's component-name rules.
  void SetName(const std::string &newName) override;

  // --- geometry: pixels of the parent window and design values
  int PixelLeft() const { return FPixelLeft; }
  int PixelTop() const { return FPixelTop; }
  TRect PixelBounds() const {
    return BoundsRect(FPixelLeft, FPixelTop, TBRWinContainer::Width(), TBRWinContainer::Height());
  }
  // Pixels. While the band layout moves the panel (LayoutUpdating) the
  // children are realigned and the bounds taken as they are; otherwise as
  // the window container does it, with centring inside the parent window.
  virtual void SetBounds(int left, int top, int width, int height);
  int32_t Left() const { return FUnitLeft; }
  int32_t Top() const { return FUnitTop; }
  int32_t Width() const { return FUnitWidth; }
  int32_t Height() const { return FUnitHeight; }
  void SetLeft(int32_t value);
  void SetTop(int32_t value);
  void SetWidth(int32_t value);
  void SetHeight(int32_t value);
  bool LayoutUpdating() const { return FLayoutUpdating; }
  void SetLayoutUpdating(bool value) { FLayoutUpdating = value; }

  // The window the panel sits in (centring, band lookup); none by default.
  TBRWinContainer *ParentWindow() const { return FParentWindow; }
  void SetParentWindow(TBRWinContainer *parent) { FParentWindow = parent; }
  THorizontalPlacement HorizontalPlacement() const { return FHorizontalPlacement; }
  TVerticalPlacement VerticalPlacement() const { return FVerticalPlacement; }
  // The centre value re-centres at once inside a parent window.
  void SetHorizontalPlacement(THorizontalPlacement value);
  void SetVerticalPlacement(TVerticalPlacement value);

  // --- border, in the internal length unit
  int32_t BorderWidth() const { return FBorderWidth; }
  THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
  TColor BorderColor() const { return FBorderColor; }
  // The bounds grow by the change on every side (a negative size becomes
  // 2 pixels); while loading only the value is stored.
  virtual void SetPanelBorderWidth(int32_t value);
  // Switching between bsNone and a visible style takes the border out and
  // puts it back around the new style.
  virtual void SetPanelBorderStyle(THTMLBorderStyle value);
  virtual void SetPanelBorderColor(TColor value);

  // The panel's own colour (it takes none from its parent).
  TColor Color() const { return FColor; }
  // Repaints the panel and every control on it.
  void SetColor(TColor value);

  const std::string &ModuleName() const { return FModuleName; }
  void SetModuleName(const std::string &value) { FModuleName = value; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }

  // A window has no band among its ancestors: the detail band. Band panels
  // answer their band's.
  virtual TBandType GetBandType() const { return btDetail; }

  void Invalidate();

private:
  void ReadBackUnits();
  void SetBoundsInUnits(int32_t left, int32_t top, int32_t width, int32_t height);
  std::string FModuleName;
  int32_t FBorderWidth = 0;
  THTMLBorderStyle FBorderStyle = THTMLBorderStyle::bsNone;
  TColor FBorderColor = 0;
  bool FLocked = false;
  int32_t FUnitTop = 0, FUnitLeft = 0, FUnitWidth = 0, FUnitHeight = 0;
  bool FLayoutUpdating = false;
  int FPixelLeft = 0, FPixelTop = 0;
  TBRWinContainer *FParentWindow = nullptr;
  THorizontalPlacement FHorizontalPlacement = THorizontalPlacement::hpNone;
  TVerticalPlacement FVerticalPlacement = TVerticalPlacement::vpNone;
  TColor FColor = clBtnFace;
};

// Registers TBRCustomPanel with its published values (ModuleName, Locked,
// Left, Top, Width, Height, HorizontalPlacement, VerticalPlacement). Part
// of start-up; repeating it does nothing.
void RegisterCustomPanelClass();

} // namespace bravel::controls
