// The windowed design panel with internal-unit geometry.
#include "controls/CustomPanel.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"

#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"

#include <algorithm>

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyKind;

namespace {

// A panel's stored design size until its first bounds change.
constexpr int32_t InitialWidthUnits = 4498;   // 17 pixels
constexpr int32_t InitialHeightUnits = 24871; // 94 pixels
// What a border change that would leave a negative size gives instead.
constexpr int32_t TwoPixelsUnits = 529;

} // namespace

// Sets the unit fields directly, without SetBounds. The pixel position stays 0,0 and the pixel
// size stays whatever the container has, so Width() and Height() answer these values until
// ReadBackUnits first runs.
TBRCustomPanel::TBRCustomPanel(TComponent *owner) : TBRWinContainer(owner) {
  FUnitWidth = InitialWidthUnits;
  FUnitHeight = InitialHeightUnits;
}

// A name that fails validation leaves the current one in place without raising anything here. The
// check gets a local copy, and that same copy goes on to ChangeName.
void TBRCustomPanel::SetName(const std::string &newName) {
  std::string name = newName;
  if (foundation::ValidateComponentName(this, name))
    ChangeName(name);
}

// Makes the unit fields follow the pixel bounds, which are the real geometry. The size is read
// through TBRWinContainer:: because this class's own Width() and Height() return the unit fields
// that are being rewritten.
void TBRCustomPanel::ReadBackUnits() {
  FUnitLeft = PixelsToUnits(FPixelLeft);
  FUnitTop = PixelsToUnits(FPixelTop);
  FUnitWidth = PixelsToUnits(TBRWinContainer::Width());
  FUnitHeight = PixelsToUnits(TBRWinContainer::Height());
}

// The setters for position, size, border width and centring all end here. Arguments are pixels;
// each path finishes with ReadBackUnits, so a unit value is only kept to whole-pixel precision.
void TBRCustomPanel::SetBounds(int left, int top, int width, int height) {
  const TRect old = PixelBounds();
  const int oldWidth = TBRWinContainer::Width();
  const int oldHeight = TBRWinContainer::Height();
  // During a band layout the given bounds are taken even if nothing changed, and centring is
  // skipped so that it cannot override the position the layout chose.
  if (FLayoutUpdating) {
    Realign(width, height, oldWidth, oldHeight);
  } else if (left != old.Left || top != old.Top || width != oldWidth || height != oldHeight) {
    if (FParentWindow && FHorizontalPlacement == THorizontalPlacement::hpCentre)
      left = (FParentWindow->Width() - oldWidth) / 2;
    if (FParentWindow && FVerticalPlacement == TVerticalPlacement::vpCentre)
      top = (FParentWindow->Height() - height) / 2;
    // The children are realigned from both the new and the old size, so this has to run before
    // Resize replaces the old one.
    Realign(width, height, oldWidth, oldHeight);
  } else {
    // Needed even though the pixels did not change: SetLeft and its siblings store their raw value
    // first. A width that converts to the current 17 pixels is put back here to the unit value of
    // 17 pixels.
    ReadBackUnits();
    return;
  }
  FPixelLeft = left;
  FPixelTop = top;
  Resize(width, height);
  // Compared again after the move, because centring may have returned the panel to its old place.
  // The old rectangle is repainted for the area the panel uncovers, the new one for the area it
  // now covers.
  if (FParentWindow && !(PixelBounds() == old)) {
    FParentWindow->InvalidateRect(old);
    FParentWindow->InvalidateRect(PixelBounds());
  }
  ReadBackUnits();
}

// The stored value is provisional: SetBounds ends by replacing it with the unit value of the pixel
// it converts to. The other three coordinates are passed as current pixels, so they do not drift
// through a conversion.
void TBRCustomPanel::SetLeft(int32_t value) {
  FUnitLeft = value;
  SetBounds(UnitsToPixels(value), FPixelTop, TBRWinContainer::Width(), TBRWinContainer::Height());
}

void TBRCustomPanel::SetTop(int32_t value) {
  FUnitTop = value;
  SetBounds(FPixelLeft, UnitsToPixels(value), TBRWinContainer::Width(), TBRWinContainer::Height());
}

void TBRCustomPanel::SetWidth(int32_t value) {
  FUnitWidth = value;
  SetBounds(FPixelLeft, FPixelTop, UnitsToPixels(value), TBRWinContainer::Height());
}

void TBRCustomPanel::SetHeight(int32_t value) {
  FUnitHeight = value;
  SetBounds(FPixelLeft, FPixelTop, TBRWinContainer::Width(), UnitsToPixels(value));
}

// Moves and sizes in one SetBounds call, so the children are realigned once and no half-changed
// bounds are painted.
void TBRCustomPanel::SetBoundsInUnits(int32_t left, int32_t top, int32_t width, int32_t height) {
  SetBounds(UnitsToPixels(left), UnitsToPixels(top), UnitsToPixels(width), UnitsToPixels(height));
}

// The placement is stored before SetBounds, which reads it. For a parent 800 pixels wide and a
// panel of 200, left becomes 300. Other values, or a panel without a parent window, only store the
// placement and leave the panel where it is.
void TBRCustomPanel::SetHorizontalPlacement(THorizontalPlacement value) {
  FHorizontalPlacement = value;
  if (FParentWindow && value == THorizontalPlacement::hpCentre)
    SetBounds((FParentWindow->Width() - TBRWinContainer::Width()) / 2, FPixelTop, TBRWinContainer::Width(),
              TBRWinContainer::Height());
}

void TBRCustomPanel::SetVerticalPlacement(TVerticalPlacement value) {
  FVerticalPlacement = value;
  if (FParentWindow && value == TVerticalPlacement::vpCentre)
    SetBounds(FPixelLeft, (FParentWindow->Height() - TBRWinContainer::Height()) / 2, TBRWinContainer::Width(),
              TBRWinContainer::Height());
}

void TBRCustomPanel::SetPanelBorderWidth(int32_t value) {
  if (value == FBorderWidth)
    return;
  // The change is applied outward on both sides. With a delta of 529 the left and top edges move
  // back by 529 and the size grows by 1058, so the inner area keeps its place.
  const int32_t delta = value - FBorderWidth;
  FBorderWidth = value;
  if (Loading())
    return;
  int32_t width = FUnitWidth + 2 * delta;
  int32_t height = FUnitHeight + 2 * delta;
  // Example: a width of 1000 and a delta of -600 give -200, which becomes 529. A result of exactly
  // 0 passes unchanged.
  if (width < 0)
    width = TwoPixelsUnits;
  if (height < 0)
    height = TwoPixelsUnits;
  SetBoundsInUnits(FUnitLeft - delta, FUnitTop - delta, width, height);
}

void TBRCustomPanel::SetPanelBorderStyle(THTMLBorderStyle value) {
  if (value == FBorderStyle)
    return;
  const bool wasVisible = FBorderStyle != THTMLBorderStyle::bsNone;
  const bool isVisible = value != THTMLBorderStyle::bsNone;
  if (wasVisible != isVisible) {
    // The width is saved because the first call sets FBorderWidth to 0. The style changes between
    // the two calls, so the old border is removed under the old style and the new one added under
    // the new. With a width of 0 both calls return at once.
    const int32_t width = FBorderWidth;
    SetPanelBorderWidth(0);
    FBorderStyle = value;
    SetPanelBorderWidth(width);
  } else {
    FBorderStyle = value;
  }
  Invalidate();
}

void TBRCustomPanel::SetPanelBorderColor(TColor value) {
  if (value == FBorderColor)
    return;
  FBorderColor = value;
  Invalidate();
}

void TBRCustomPanel::SetColor(TColor value) {
  if (value == FColor)
    return;
  FColor = value;
  Invalidate();
  for (TBRControl *child : Children())
    child->Invalidate();
}

// The rectangle is in the panel's own coordinates, starting at 0,0, with the pixel size scaled by
// the zoom factor.
void TBRCustomPanel::Invalidate() {
  InvalidateRect(BoundsRect(0, 0, ZoomToPixels(TBRWinContainer::Width(), ZoomFactor()),
                            ZoomToPixels(TBRWinContainer::Height(), ZoomFactor())));
}

void RegisterCustomPanelClass() {
  // Must come first: the base class and the two placement enumerations are looked up by name
  // below.
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (registry.FindClass("TBRCustomPanel"))
    return;
  TClassInfo &panel = registry.Register<TBRCustomPanel>(
      "TBRCustomPanel", registry.FindClass("TBRWinContainer"),
      [](TComponent *owner) -> component::TPersistent * { return new TBRCustomPanel(owner); });
  AddProperty(panel, "ModuleName", TPropertyKind::pkString, &TBRCustomPanel::ModuleName,
              &TBRCustomPanel::SetModuleName);
  AddProperty(panel, "Locked", TPropertyKind::pkBoolean, &TBRCustomPanel::Locked, &TBRCustomPanel::SetLocked)
      .HasDefault = true;
  // These four bind to the unit getters and setters of this class, not to the pixel ones of the
  // container, so the published geometry is in internal units.
  AddProperty(panel, "Left", TPropertyKind::pkInteger, &TBRCustomPanel::Left, &TBRCustomPanel::SetLeft);
  AddProperty(panel, "Top", TPropertyKind::pkInteger, &TBRCustomPanel::Top, &TBRCustomPanel::SetTop);
  AddProperty(panel, "Width", TPropertyKind::pkInteger, &TBRCustomPanel::Width, &TBRCustomPanel::SetWidth);
  AddProperty(panel, "Height", TPropertyKind::pkInteger, &TBRCustomPanel::Height, &TBRCustomPanel::SetHeight);
  AddProperty(panel, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRCustomPanel::HorizontalPlacement,
              &TBRCustomPanel::SetHorizontalPlacement, registry.FindEnum("THorizontalPlacement"))
      .HasDefault = true;
  AddProperty(panel, "VerticalPlacement", TPropertyKind::pkEnum, &TBRCustomPanel::VerticalPlacement,
              &TBRCustomPanel::SetVerticalPlacement, registry.FindEnum("TVerticalPlacement"))
      .HasDefault = true;
}

} // namespace bravel::controls
