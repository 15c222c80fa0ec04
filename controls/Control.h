// TBRControl: the windowless design-time model of one web control, with its
// margins, and TBRTooltip, the small caption control of the design surface.
#pragma once

#include "controls/ControlFont.h"
#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"
#include "platform/component/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::rtl {
class TStream;
class TMemoryStream;
} // namespace bravel::rtl

namespace bravel::themes::raster {
class TBitmap32;
}

namespace bravel::controls {

class TBRContainer;
class TBRWinContainer;
class TBRControl;
class TBRControlImageEffect;

// The children a design parent keeps in paint and layout order (later
// children paint over earlier ones). TBRContainer and TBRWinContainer hold one.
class TControlList {
public:
  const std::vector<TBRControl *> &Children() const { return FChildren; }
  int GetChildCount() const { return int(FChildren.size()); }
  TBRControl *GetChild(int index) const { return FChildren.at(size_t(index)); }
  int IndexOfChild(const TBRControl *control) const;
  // Moves a child to another index (lowered to the last); the others keep
  // their order.
  void MoveChild(int from, int to);

protected:
  friend class TBRControl;
  std::vector<TBRControl *> FChildren;
};

// One design-time web control. It is not a window: its host window container
// paints it and finds it under the mouse. Controls form their own design
// tree through the design parent (a TBRContainer or the TBRWinContainer at
// the root), independent of ownership: the design's root owns every control,
// as a form owns its components. Main thread only.
class TBRControl : public component::TComponent {
public:
  explicit TBRControl(component::TComponent *owner);
  ~TBRControl() override;

  bool IsControl() const override { return true; }

  // --- design tree
  component::TComponent *DesignParent() const { return FDesignParent; }
  // Moves the control in the design tree; raises for itself as parent and
  // when ValidateParent refuses, with nothing changed.
  void SetParentControl(component::TComponent *newParent);
  // The parent link while reading, before the properties are read.
  virtual void SetReadingParent(component::TComponent *parent);
  virtual void ValidateParent(component::TComponent *newParent);
  virtual void ValidateDelete();
  virtual void ParentChanged();
  virtual void HostChanged() {}
  TBRContainer *GetParentContainer() const;
  int GetIndexInParent() const;
  // 0 first, 1 one step back, 2 one step forward, 3 last.
  void ChangeZOrder(int kind);
  virtual TBRContainer *AsContainer() { return nullptr; }
  const TBRContainer *AsContainer() const { return const_cast<TBRControl *>(this)->AsContainer(); }
  virtual bool AcceptsChildren() const { return false; }

  // --- geometry, in design units
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  TRect BoundsRect() const { return controls::BoundsRect(FLeft, FTop, FWidth, FHeight); }
  virtual void SetBounds(int left, int top, int width, int height);
  virtual void AdjustSize(int &width, int &height);
  virtual void GetMinimumSize(int &width, int &height) const;
  virtual void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height);
  virtual void BoundsChanged(bool moved, bool resized);
  // The control's icon changed (its picture, alignment or margins);
  // nothing in the base.
  virtual void IconChanged() {}
  // Tells the parent container that the control's bounds changed.
  virtual void NotifyParentContainer();
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  void AdjustAutoSize();
  // Position inside the host window: Left, Top plus those of every design
  // ancestor that is a TBRContainer.
  TPoint GetDesignOffset() const;
  // The bounds, from Left, Top (local) or the design offset, with the
  // selection area when handles show; scaled by the zoom when UsesZoom.
  virtual TRect GetBoundsRect(bool local, bool withSelection) const;
  virtual bool UsesZoom() const { return !FIsPreview; }
  // The mouse over the control on the design surface (not over a child):
  // set and cleared by the design window; repaints when HighlightOnHover.
  bool MouseOver() const { return FMouseOver; }
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual bool HighlightOnHover() const { return false; }
  double GetDesignZoom() const;
  // Mode 0 nothing, 1 set the bounds, 2 drop into a flow-layout parent at
  // the rectangle's top-left (then only a size change applies) or set them.
  virtual TRect ApplyDragRect(const TRect &rect, int mode);
  int GetOuterWidth() const { return FWidth + FMargins.Left() + FMargins.Right(); }
  int GetOuterHeight() const { return FHeight + FMargins.Top() + FMargins.Bottom(); }

  // --- placement
  THorizontalPlacement HorizontalPlacement() const;
  TVerticalPlacement VerticalPlacement() const;
  void SetHorizontalPlacement(THorizontalPlacement value);
  void SetVerticalPlacement(TVerticalPlacement value);

  // --- names and texts
  void SetName(const std::string &newName) override;
  const std::string &Caption() const { return FCaption; }
  virtual void SetCaption(const std::string &value);
  // The caption and font the control shows; controls that show another
  // text or font answer those.
  virtual std::string GetCaption() const { return FCaption; }
  virtual TBRFont *GetFont() const { return Font(); }
  // Whether the form designer may edit the caption on the surface.
  virtual bool SupportsInplaceEdit() const { return false; }
  bool CaptionFollowsName() const override { return true; }
  std::string Text() const override { return FCaption; }
  void SetText(const std::string &text) override { SetCaption(text); }
  // The stored ControlID; when empty and a container above names its
  // children, the component name.
  std::string GetControlID() const;
  const std::string &ControlID() const { return FControlID; }
  // The link a control leads to when clicked, the window it opens in and
  // its title; published by the controls that offer them.
  const std::string &HyperLink() const { return FHyperLink; }
  void SetHyperLink(const std::string &value) { FHyperLink = value; }
  const std::string &HyperlinkTarget() const { return FHyperlinkTarget; }
  void SetHyperlinkTarget(const std::string &value) { FHyperlinkTarget = value; }
  const std::string &HyperlinkTitle() const { return FHyperlinkTitle; }
  void SetHyperlinkTitle(const std::string &value) { FHyperlinkTitle = value; }
  // Children whose GetControlID equals id (ignoring case): the direct ones
  // first, then inside each child container, depth first.
  void FindChildrenByControlID(const std::string &id, std::vector<TBRControl *> &found) const;
  TBRControl *FindChildByControlID(const std::string &id) const;
  void SetControlID(const std::string &v) { FControlID = v; }

  // --- published flags and texts
  int Opacity() const { return FOpacity; }
  void SetOpacity(int value);
  bool IsDesignVisible() const { return FIsDesignVisible; }
  void SetIsDesignVisible(bool value);
#define BRAVEL_CONTROL_FLAG(Name)                                                                                      \
  bool Name() const { return F##Name; }                                                                                \
  void Set##Name(bool v) { F##Name = v; }
  BRAVEL_CONTROL_FLAG(ShowRuntimeStates)
  BRAVEL_CONTROL_FLAG(CanBeSelectedAtDesignTime)
  BRAVEL_CONTROL_FLAG(UseDefaultStyle)
  BRAVEL_CONTROL_FLAG(DesignTimeOnly)
  BRAVEL_CONTROL_FLAG(IsPopupPart)
  BRAVEL_CONTROL_FLAG(PartCanBeMovedByUser)
  BRAVEL_CONTROL_FLAG(PartHasEvents)
  BRAVEL_CONTROL_FLAG(PartCanBeDeleted)
  BRAVEL_CONTROL_FLAG(NeedsMovingHandle)
  BRAVEL_CONTROL_FLAG(AlwaysSelectable)
  BRAVEL_CONTROL_FLAG(ShadowCopyRequired)
  BRAVEL_CONTROL_FLAG(IsShadowCopy)
  BRAVEL_CONTROL_FLAG(IsPreview)
  BRAVEL_CONTROL_FLAG(IsCreatedPart)
  BRAVEL_CONTROL_FLAG(PartEditing)
  BRAVEL_CONTROL_FLAG(PopupDropped)
#undef BRAVEL_CONTROL_FLAG
  const std::string &OriginalOwnerID() const { return FOriginalOwnerID; }
  // The tool tip the running page shows; the classes that offer it publish it.
  const std::string &Hint() const { return FHint; }
  void SetHint(const std::string &value) { FHint = value; }
  void SetOriginalOwnerID(const std::string &v) { FOriginalOwnerID = v; }
  const std::string &Tag() const { return FTag; }
  void SetTag(const std::string &v) { FTag = v; }
  const std::string &AllowedTransforms() const { return FAllowedTransforms; }
  void SetAllowedTransforms(const std::string &v) { FAllowedTransforms = v; }
  TBRMargins *Margins() const { return const_cast<TBRMargins *>(&FMargins); }
  virtual void MarginsChanged();
  TBRPadding *Padding() const { return const_cast<TBRPadding *>(&FPadding); }
  virtual void PaddingChanged();
  TBRFont *Font() const { return const_cast<TBRFont *>(&FFont); }
  // The control's font changed (any of its values): nothing in the base,
  // whose painting reads the font.
  virtual void FontChanged() {}

  // --- styles and states: one style item per run-time state, the one with
  // an empty state being the default item
  themes::TControlStyles *GetControlStyles() const;
  TBRControlStyle *GetDefaultStyleItem();
  // Made when missing; a state item starts from the default item.
  TBRControlStyle *GetStyleItem(const std::string &state);
  TBRControlStyle *FindStyleItem(const std::string &state) const;
  TBRControlStyle *GetCurrentStyleItem() { return GetStyleItem(GetCurrentState()); }
  TWebControlThemedProperties &ThemedProperties();
  TWebControlThemedProperties &GetDefaultThemedProperties();
  // Reading makes no item: the current state's item, else the default
  // item, else none (every value then reads as its default).
  const TWebControlThemedProperties *FindThemedProperties() const;
  std::string GetCurrentState() const;
  const std::string &AppliedState() const { return FAppliedState; }
  void ApplyState(const std::string &state, bool refresh);
  const std::string &DisplayState() const { return FDisplayState; }
  void SetDisplayState(const std::string &state);
  void RemoveState(const std::string &state);
  // Frees the temporary items; the writer asks before the styles go out.
  void DropTemporaryStyles() const;
  bool HasStoredStyles() const;
  virtual void RefreshThemedValue(const std::string &name);
  void ClearStyles(bool all);
  // "Class", or the style scopes above with ":", then "-" and the ID.
  std::string QualifiedControlName() const;
  virtual bool IsStyleScope() const { return false; }
  bool IsStyleProperty(const std::string &name) const;
  bool IsTransformAllowed(const std::string &name) const;
  virtual void SetDefaultThemedValues();
  // Whether the named value may come from a theme style when one is
  // applied; values holds the item's values before applying. A value that
  // is not themed keeps what the item held.
  virtual bool IsThemedValue(const std::vector<std::pair<std::string, std::string>> &, std::string_view) const {
    return true;
  }
  // Whether the designer shows the ribbon group of the name for the control.
  virtual bool ShowsRibbonGroup(const std::string &) const { return false; }
  bool ApplyNamedStyle(const std::string &styleName, const std::string &state, bool applying);
  // Applies the style to the control and its parts; a menu bar passes it on
  // to its entries.
  virtual bool ApplyStyle(const std::string &styleName, const std::string &state, bool applying,
                          bool restoreBounds = false);
  // Frees the applied state, then applies the style to the control and its
  // children.
  void ApplyStyleByName(const std::string &styleName);
  void ApplyStyleRecursive(const std::string &styleName, bool clearFirst);
  void ClearStylesRecursive(bool all);
  // Whether the theme has a style of the name ("Default" when empty) for
  // the control's class.
  bool HasNamedStyle(const std::string &styleName);
  // Empties every item's transformations and the shown item's "Effect" and
  // "Style".
  virtual void ResetEffect();
  // Freezes the shown state's look as own values and cuts it from its style.
  void DetachStateFromStyle();
  // Detaches every state item of the control from its style, then shows
  // the state it showed before.
  void AddThemeStateStyles();
  void AddThemeStateStylesRecursive();
  virtual bool FollowsOwnerState() const { return false; }
  // The control or a child has an item of the state that is not temporary.
  bool HasPersistentStateStyle(const std::string &state) const;
  // The states the control shows at run time besides the default one.
  virtual std::vector<std::string> GetRuntimeStates() const { return {"MouseOver", "Disabled"}; }
  // An own item, or the theme's item of the default item's style for a
  // state without an own item, has transformations.
  bool NeedsImageEffect() const;
  // --- style groups: controls of a container with one group name share the
  // container's style collection of that name
  const std::string &GroupStyle() const { return FGroupStyle; }
  void SetGroupStyle(const std::string &name) { FGroupStyle = name; }
  // Joins the group: the container's collection is shared with the control.
  void SetSharedStyle(const std::string &name);
  virtual void SharedStyleChanged() {}
  bool HasGroupStyle() const { return !FGroupStyle.empty() && !FIsPreview; }
  bool UsesContainerGroupStyle() const;

  // When the current values' style is the one named, the effect is made
  // again from the theme.
  void ThemeStyleChanged(const std::string &styleName);

  // --- the image effect: at most one, owned by the control; made only for
  // classes that render their look through it
  virtual bool AllowImageEffects() const { return false; }
  bool HasImageEffect() const { return FImageEffect != nullptr; }
  TBRControlImageEffect *ImageEffect() const { return FImageEffect; }
  // The effect, made when missing.
  TBRControlImageEffect *GetImageEffect();
  virtual TBRControlImageEffect *CreateImageEffect();
  // The image effect changed (rebuilt, a transformation set or taken
  // away): repaints unless loading.
  virtual void EffectsChanged();
  void FreeImageEffect();
  // The reader's fresh effect for a stored one: the current one goes.
  TBRControlImageEffect *CreateComponentForReading();
  // Nothing happens to the effect while loading, destroying or while the
  // style items are being updated.
  bool ImageEffectsHeld() const;
  void RefreshImageEffect();
  void UpdateImageEffect(bool force);
  // With recursive, the children follow when the control shows "Disabled"
  // or when they follow their owner's state.
  void UpdateImageEffects(bool recursive);
  // Rebuilds a themed effect; frees one that became empty and is not needed.
  void ReapplyStyleEffect();
  // Paints the effect onto a straight-alpha canvas at the control's origin;
  // faint while the control (or its owner control) is a shadow copy.
  void PaintImageEffect(themes::raster::TBitmap32 &canvas) const;

  // --- bounds a state's style keeps: bit 0 left, 1 top, 2 width, 3 height
  virtual uint8_t GetStyleStoredBounds() const { return 0; }
  void SaveBoundsToStyle(TBRControlStyle &item) const;
  // An absent value keeps the current one.
  void RestoreBoundsFromStyle(const std::string &state, bool sizeOnly);
  virtual void ResetSizeFromStyle() { RestoreBoundsFromStyle({}, true); }

  // --- snapshots of the look: the style items, brought back by
  // RestoreSnapshot (position, size and the other values are not)
  void SaveSnapshot(std::unique_ptr<rtl::TMemoryStream> &stream) const;
  void LoadSnapshot(rtl::TStream *stream);
  void TakeSnapshot() { SaveSnapshot(FSnapshot); }
  void RestoreSnapshot();
  bool HasSnapshot() const { return FSnapshot != nullptr; }
  bool IsSnapshotLocked() const { return FSnapshotLock > 0; }

  // --- themed values of the current style item
  int Color() const;
  // Whether a style value gives the colour (a number, or a theme value the
  // current theme resolves); otherwise Color answers the platform colour.
  bool HasThemedColor() const;
  void SetColor(int value);
  int BorderColor() const;
  void SetBorderColor(int value);
  THTMLBorderStyle BorderStyle() const;
  // Virtual: web controls keep their content area in place when the
  // border changes (the style's switch on or off goes through the width).
  virtual void SetBorderStyle(THTMLBorderStyle value);
  THTMLBorderSides BorderSides() const;
  virtual void SetBorderSides(THTMLBorderSides value);
  int BorderWidth() const;
  virtual void SetBorderWidth(int value);
  int Cursor() const;
  void SetCursor(int value);
  // The cursor shown when no themed value names one (not stored).
  int PlatformCursor() const { return FPlatformCursor; }
  void SetPlatformCursor(int value) { FPlatformCursor = value; }
  // The design window shows the control's Cursor over it (when not
  // crDefault); other controls show the designer's own.
  virtual bool UsesOwnDesignCursor() const { return false; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  virtual TAlignment GetDefaultAlignment() const { return TAlignment::taLeftJustify; }
  // What the control shows when no themed value says otherwise.
  int PlatformColor() const { return FPlatformColor; }
  void SetPlatformColor(int value) { FPlatformColor = value; }
  virtual void ColorChanged();
  virtual void BorderColorChanged();
  virtual void BorderStyleChanged() {}
  virtual void BorderSidesChanged();
  virtual void BorderWidthChanged() {}
  virtual void AlignmentChanged() {}
  virtual void TextChanged();

  // --- design visibility and selection
  bool IsShownAtDesignTime() const;
  bool IsSelectableAtDesignTime() const;
  // The control a click on this one selects; isSelected tells which
  // controls the designer has selected. The control itself in the base.
  virtual TBRControl *ClickSelects(const std::function<bool(const TBRControl *)> &isSelected) {
    (void)isSelected;
    return this;
  }
  bool IsCompositePart() const;
  // The control a composite part belongs to: the control itself when it
  // is no part, else its design parent's owner control (none without a
  // control above it).
  virtual TBRControl *GetOwnerControl();
  // Whether the designer may move the control, and size it by its handles.
  virtual bool CanMoveAtDesignTime() const { return true; }
  virtual bool CanResizeAtDesignTime() const { return true; }
  virtual bool ArePopupPartsShown(const TBRControl *) const { return FPopupDropped && FPartEditing; }
  virtual bool IsFloatingPopup() const { return FIsPopupPart; }
  // The show operation the designer runs on a control it selects alone:
  // each design ancestor shows the way down to it (a tab control brings
  // the sheet holding it to the front).
  virtual void ShowInDesigner();
  // A design child (or the child holding a descendant) is being shown:
  // nothing in the base.
  virtual void ShowChild(TBRControl &) {}
  // Whether the designer shows the control's action handle (handle 10,
  // opening its context menu): none in the base.
  virtual bool OffersActions() const { return false; }
  // The designer placed the control by pasting it: nothing in the base.
  virtual void AfterPlacement() {}

  // --- selection handles
  uint8_t HandleKind() const { return FHandleKind; }
  TPositionSet HandlePositions() const { return FHandlePositions; }
  uint8_t HandleStyle() const { return FHandleStyle; }
  uint8_t HotHandle() const { return FHotHandle; }
  virtual void SetHandles(uint8_t kind, TPositionSet positions, uint8_t style);
  void SetHotHandle(uint8_t position);
  virtual bool DrawsMoveHandle() const { return false; }
  // The handle square of a position around the control's bounds (local, or
  // in host-window pixels); a control whose handles sit elsewhere answers
  // its own.
  virtual TRect GetHandleRectAt(bool local, uint8_t position) const;
  // The sizing positions (bits 1 to 8) the designer offers; restricted asks
  // for those the control's current shape allows.
  virtual TPositionSet GetResizeHandles(bool restricted) const;
  // Whether dragging a handle position resizes a part of the control rather
  // than its bounds.
  virtual bool IsHandleInPopup(uint8_t position) const;
  // The handle square of a position around bounds; controls with handles of
  // their own place answer it (an empty rectangle: no such handle).
  virtual TRect HandleRectAround(const TRect &bounds, uint8_t position) const;
  // The handle position under a point in host-window pixels; 0 for none.
  uint8_t HandleAt(TPoint point) const;
  void InvalidateHandleArea(uint8_t position);

  // --- painting
  // Asks the host window to repaint the control's area.
  virtual void Invalidate();
  TBRWinContainer *GetHostWinContainer() const;

  // Streams the design children (none here).
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  void Loaded() override;

protected:
  friend class TBRContainer;
  friend class TBRControlImageEffect;
  // Removes the control from its parent's list without the checks of
  // SetParentControl; for destruction.
  void DetachFromParent();
  // Set when destruction starts, so that leaving children ask no layout.
  bool FDestroying = false;
  // Runs each time SetBounds stores new pixel bounds, before the parent
  // hears of them: classes that keep the bounds in other units as well
  // follow here, so no caller (a base class's SetBounds called directly
  // included) leaves the two apart.
  virtual void BoundsStored() {}

private:
  void Recentre();
  int CentredLeft(int width) const;
  int CentredTop(int height) const;

  component::TComponent *FDesignParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FAutoSize = false;
  int FOpacity = 100;
  std::string FCaption;
  std::string FControlID;
  std::string FHyperLink, FHyperlinkTarget, FHyperlinkTitle;
  bool FShowRuntimeStates = false;
  bool FCanBeSelectedAtDesignTime = true;
  bool FUseDefaultStyle = true;
  THorizontalPlacement FHorizontalPlacement = THorizontalPlacement::hpNone;
  TVerticalPlacement FVerticalPlacement = TVerticalPlacement::vpNone;
  TBRMargins FMargins{this};
  TBRPadding FPadding{this};
  TBRFont FFont{this};
  mutable std::unique_ptr<themes::TControlStyles> FControlStyles;
  TBRControlImageEffect *FImageEffect = nullptr;
  std::string FAppliedState;
  std::unique_ptr<rtl::TMemoryStream> FSnapshot;
  mutable int FSnapshotLock = 0;
  std::string FDisplayState;
  int FPlatformColor = 0xFFFFFF;
  int FPlatformCursor = 0;
  std::string FOriginalOwnerID;
  std::string FHint;
  bool FIsDesignVisible = true;
  bool FIsShadowCopy = false;
  bool FIsPreview = false;
  bool FMouseOver = false;
  bool FPartEditing = false;
  bool FDesignTimeOnly = false;
  bool FIsPopupPart = false;
  bool FPartCanBeMovedByUser = false;
  bool FPartHasEvents = false;
  bool FNeedsMovingHandle = false;
  bool FPopupDropped = false;
  bool FPartCanBeDeleted = false;
  bool FAlwaysSelectable = false;
  bool FShadowCopyRequired = true;
  bool FIsCreatedPart = false;
  std::string FTag;
  std::string FAllowedTransforms;
  std::string FGroupStyle;
  uint8_t FHandleKind = 0;
  uint8_t FHotHandle = 0;
  TPositionSet FHandlePositions = 0;
  uint8_t FHandleStyle = 0;
};

// The small caption control of the design surface: sized to its caption, the
// same size at every zoom.
class TBRTooltip : public TBRControl {
public:
  // The platform font starts as "Segoe UI" at 8 points: the tooltip's
  // default, so it is written nowhere (the system substitutes the face where
  // it is missing).
  explicit TBRTooltip(component::TComponent *owner);
  bool UsesZoom() const override { return false; }
  // Outside loading the bounds take the caption's size, measured on one
  // line in the control's font, plus 10 by 6.
  void TextChanged() override;
};

// The smart-tag menu's state, written by the form designer's frame: whether
// the menu is open.
bool IsSmartTagMenuOpen();
void SetSmartTagMenuOpen(bool open);

// Measures one line of text in a font in pixels (width, height); the GUI
// share offers the Qt measure (controls/gui/QtFont.h), registered through
// foundation/ServiceRegistry.h; without one, nothing is measured. Main
// thread.
class TTextMeasure {
public:
  virtual ~TTextMeasure() = default;
  virtual TPoint Measure(const TBRFont &font, const std::string &text) = 0;
};
// The registered measure; nullptr when none is.
TTextMeasure *GetTextMeasure();

// Applies the style a reference names ("Styles.Container.Default" names
// "Container.Default"; a reference without "." is taken whole) to the
// control and its children; with onlyUseDefault only where UseDefaultStyle
// is on. Nothing while the form designer restores a design.
bool ApplyStylePropertyRecursive(TBRControl &control, const std::string &styleRef, const std::string &state,
                                 bool restoreBounds, bool onlyUseDefault, bool applying);
// The form designer's restore (undo, redo, paste) is running: styles are
// not applied meanwhile. The designers set it.
void SetDesignRestoring(bool restoring);
bool IsDesignRestoring();
// The item has transformations, or its values name an effect for its state.
bool StyleItemHasEffect(const themes::TStyleItem &item);

// Frees a control (and a container's children) once its ValidateDelete
// accepts; a refusal raises with nothing changed.
void DeleteControl(TBRControl *control);

// The design parent of a control when it is one: a TBRContainer or a
// TBRWinContainer keeps its children in a TControlList.
TControlList *ChildListOf(component::TComponent *parent);
// The host window of a control: the first TBRWinContainer up the design chain.
TBRWinContainer *GetHostWinContainer(const TBRControl &control);
// BaseName when no component owned by the control's topmost owner (at any
// depth) holds it, else BaseName followed by 1, 2, 3 ...
std::string MakeUniqueName(const component::TComponent &component, const std::string &baseName);

} // namespace bravel::controls
