// The controllers behind the form designer's ribbon galleries. A controller
// keeps its gallery's groups of items, previews the item the mouse rests on
// (200 ms after the first hover of a burst) on the selected controls, puts
// their look back 200 ms after the mouse left, and applies a clicked item
// as one undoable change of the whole selection.
//
// Items are named by a key that stays the same when the items are made
// again, so a pending preview never reaches an item a rebuild dropped.
// Timers come from a clock the controller is given (Qt's timers in the
// program, a hand-driven clock in tests). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class QImage;
class QMenu;

namespace bravel::controls {
class TBRControl;
}
namespace bravel::themes {
class TDesignTheme;
}

namespace bravel::themes::gui {

// A repeating timer. Enabling a running timer keeps its countdown.
class TGalleryTimer {
public:
  virtual ~TGalleryTimer() = default;
  virtual void SetEnabled(bool on) = 0;
  virtual bool Enabled() const = 0;
  // The time-out: runs the handler whether or not the timer runs (the
  // handlers themselves check what they need).
  void Fire() {
    if (OnTimer)
      OnTimer();
  }
  std::function<void()> OnTimer;
};

class TGalleryClock {
public:
  virtual ~TGalleryClock() = default;
  virtual std::unique_ptr<TGalleryTimer> MakeTimer(int interval) = 0;
};

// Qt's timers.
TGalleryClock &QtGalleryClock();

// What the galleries need of the ribbon and the designer, set by the ribbon
// when it is installed. Unset members do nothing (a missing Selection means
// no selection list).
struct TGallerySite {
  std::function<std::vector<controls::TBRControl *>()> Selection;
  std::function<bool()> Refreshing;
  std::function<bool()> InEffectDialog;
  std::function<void(const std::vector<controls::TBRControl *> &)> BeginChange;
  std::function<void()> EndChange;
  std::function<void()> NotifyModified;
  // Whether a control collected earlier is still part of the design (a
  // timer may run out after it was deleted); unset: every one is.
  std::function<bool(const controls::TBRControl *)> IsLive;
  // The surface repainted after a preview or a restore.
  std::function<void()> Redraw;
  // The theme the colour galleries offer; null for none.
  std::function<themes::TDesignTheme *()> Theme;
  // "More Colors...": the colour dialog from a starting colour; false when
  // cancelled.
  std::function<bool(int32_t &color)> PickColor;
  // "Edit Color Theme".
  std::function<void()> EditColorTheme;
  // The font-name gallery's "More Fonts..." and "Edit Theme Fonts".
  std::function<void()> MoreFonts;
  std::function<void()> EditThemeFonts;
};
TGallerySite &GallerySite();
// Runs after every change a gallery made to its targets (the control
// states panel follows such a change at once); the program installs it.
void SetGalleryChangeHook(std::function<void()> hook);

struct TGalleryItem {
  std::string Key, Caption;
  bool Selected = false;
  // Colour items: the theme colour (index, shade) or -1, and a plain colour.
  int ThemeIndex = -1, Shade = -1;
  int32_t Color = 0;
  // False for a shade the theme does not define: its place stays empty.
  bool Present = true;
  // Other galleries: the value the item stands for.
  int Value = 0;
  // Font items: the family the entry is drawn in.
  std::string FontFamily = {};
};

struct TGalleryGroup {
  std::string Caption;
  bool HeaderVisible = true;
  std::vector<TGalleryItem> Items;
};

class TRibbonGalleryController {
public:
  // NAME: the ribbon's gallery item that the controller drives.
  TRibbonGalleryController(std::string name, TGalleryClock &clock);
  virtual ~TRibbonGalleryController();
  TRibbonGalleryController(const TRibbonGalleryController &) = delete;
  TRibbonGalleryController &operator=(const TRibbonGalleryController &) = delete;

  const std::string &Name() const { return FName; }

  // The gallery's events.
  void HandleItemMouseOver(const std::string &key);
  void HandleMouseLeave();
  void HandleMouseEnter();
  void HandlePopup() { Popup(); }
  void HandleCloseUp() { CloseUp(); }
  void HandleGroupItemClick(const std::string &key);
  // A value taken outside the gallery (a typed name) is about to change the
  // controls: a preview still waiting, or a restore still pending, is done
  // now, so that neither lands on the new value later.
  void EndPreview();

  virtual void Invalidate() { FItemsStale = true; }
  virtual void RestoreValues() {}
  virtual void PreviewHotItem() {}
  virtual void MouseEnter() {}
  virtual void Popup() { UpdateItems(); }
  virtual void CloseUp() {}
  virtual void ItemClick(const std::string & /*key*/) {}
  virtual void UpdateItems() {}
  // The picture an item shows in the drop-down; null: its caption alone.
  virtual const QImage *ItemPicture(const std::string & /*key*/) const { return nullptr; }

  void BeginSelect() { ++FSelectLock; }
  void EndSelect() { --FSelectLock; }
  int SelectLock() const { return FSelectLock; }
  bool ItemsStale() const { return FItemsStale; }

  const std::vector<TGalleryGroup> &Groups() const { return FGroups; }
  // The item of that key in the gallery as it is now; null when none.
  const TGalleryItem *FindItem(const std::string &key) const;
  const std::string &HotItem() const { return FHotItem; }
  TGalleryTimer &HoverTimer() { return *FHoverTimer; }
  TGalleryTimer &LeaveTimer() { return *FLeaveTimer; }

protected:
  void HoverTimerFired();
  void LeaveTimerFired();
  void SelectItem(const std::string &key);

  std::vector<TGalleryGroup> FGroups;
  bool FItemsStale = true;

private:
  std::string FName;
  std::unique_ptr<TGalleryTimer> FHoverTimer, FLeaveTimer;
  std::string FHotItem;
  int FSelectLock = 0;
};

// A controller that changes the selected controls.
class TPropertyGalleryController : public TRibbonGalleryController {
public:
  using TRibbonGalleryController::TRibbonGalleryController;

  void RestoreValues() override;
  void PreviewHotItem() override;
  void MouseEnter() override;
  void Popup() override;
  void ItemClick(const std::string &key) override;

  virtual void RestoreTarget(controls::TBRControl &target);
  virtual void ApplyItem(controls::TBRControl & /*target*/, const TGalleryItem & /*item*/, int /*option*/,
                         bool /*preview*/) {}

  // The selection's web controls, each snapshotted (outside the effect
  // dialog). While a restore is pending, a control keeps the snapshot it
  // has: it holds the look from before the previews.
  void CollectTargets();
  const std::vector<controls::TBRControl *> &Targets() const { return FTargets; }
  controls::TBRControl *FirstTarget() const { return FTargets.empty() ? nullptr : FTargets.front(); }

protected:
  // Forgets the targets the design no longer holds.
  void DropDeadTargets();
  std::vector<controls::TBRControl *> FTargets;
};

// The colour galleries: the theme's ten colours, their five shades, ten
// standard colours, the custom colours picked, "No Color", "More Colors..."
// and "Edit Color Theme". The current colour is a colour number as text or
// a theme reference ("Colors.Color3", "Colors.Color3.2").
class TColorPickerController : public TPropertyGalleryController {
public:
  TColorPickerController(std::string name, TGalleryClock &clock);

  enum : int { ThemeRowGroup = 0, ShadesGroup = 1, StandardGroup = 2, CustomGroup = 3 };

  void UpdateItems() override;
  void Popup() override;

  std::string GetColorText() const;
  int32_t GetColor() const;
  void SetColorText(const std::string &text);
  void SetColor(int32_t color);
  virtual void ColorChanged();
  virtual std::string GetNoColorCaption() const { return "&No Color"; }
  // Writes the current colour into the targets as one change.
  virtual void ApplyColor() {}

  void NoColorClick();
  void MoreColorsClick();
  void EditColorThemeClick();

  // The colour an item stands for in the theme now.
  int32_t ItemColor(const TGalleryItem &item) const;
  // The value an item writes: a theme reference or a colour number.
  static std::string ItemColorText(const TGalleryItem &item);

  bool NoColorDown() const { return FNoColorDown; }
  bool NoColorEnabled() const { return FNoColorEnabled; }
  void SetNoColorEnabled(bool on) { FNoColorEnabled = on; }
  std::function<void(TColorPickerController &)> OnColorChanged;

protected:
  bool Changing() const { return FChanging; }
  void SelectCurrentColor();
  void AddColorItem(int group, int32_t color, int shade, int themeIndex);
  bool FNoColorEnabled = true;

private:
  std::string FColorText = "0";
  bool FChanging = false, FNoColorDown = false;
};

class TFontColorPickerController : public TColorPickerController {
public:
  explicit TFontColorPickerController(TGalleryClock &clock = QtGalleryClock());
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  // The font is no part of the control's snapshot: the colour a control
  // had before its first preview is kept here.
  void RestoreTarget(controls::TBRControl &target) override;
  void ApplyColor() override;

private:
  // The colour as stored (a theme reference stays one).
  std::vector<std::pair<controls::TBRControl *, std::string>> FSaved;
};

// Body and border colours: a themed property of the controls.
class TColorPickerControllerExt : public TColorPickerController {
public:
  using TColorPickerController::TColorPickerController;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  virtual std::string GetPropertyName() const = 0;
  // A control drawn transparent shows its colour.
  virtual void AfterApply(controls::TBRControl &target);
};

class TBackColorPickerController : public TColorPickerControllerExt {
public:
  explicit TBackColorPickerController(TGalleryClock &clock = QtGalleryClock());
  // The colour property a colour combo box's drop-down edits while it is
  // open ("Color" when empty).
  std::string PropertyNameTag;
  std::string GetPropertyName() const override { return PropertyNameTag.empty() ? "Color" : PropertyNameTag; }
  void ApplyColor() override;
};

class TBorderColorPickerController : public TColorPickerControllerExt {
public:
  explicit TBorderColorPickerController(TGalleryClock &clock = QtGalleryClock());
  std::string GetPropertyName() const override { return "BorderColor"; }
  std::string GetNoColorCaption() const override { return "&No Border"; }
  // A border without width or style gets 1 pixel and a single line.
  void AfterApply(controls::TBRControl &target) override;
  void ApplyColor() override;
};

// Letter spacing: "Very Tight" -4 to "Very Loose" 4. The spacing is no
// part of a control's snapshot: the value before the first preview is kept
// here.
class TLetterSpacingGallery : public TPropertyGalleryController {
public:
  explicit TLetterSpacingGallery(TGalleryClock &clock = QtGalleryClock());
  // Marks the first item whose value is at least the first target's.
  void UpdateItems() override;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  void RestoreTarget(controls::TBRControl &target) override;

private:
  std::vector<std::pair<controls::TBRControl *, int64_t>> FSaved;
};

// The border's width (1 to 6 pixels), line style and sides. A width on a
// control without a line gives it a single line; a line on a control
// without width gives it 1 pixel.
class TBorderWidthGallery : public TPropertyGalleryController {
public:
  explicit TBorderWidthGallery(TGalleryClock &clock = QtGalleryClock());
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
};

class TBorderStyleGallery : public TPropertyGalleryController {
public:
  explicit TBorderStyleGallery(TGalleryClock &clock = QtGalleryClock());
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
};

// Group 0: all sides, no side; group 1: item n the n / 4 + 1 sides from
// side n % 4 on (left, top, right, bottom, wrapping).
class TBorderSidesGallery : public TPropertyGalleryController {
public:
  explicit TBorderSidesGallery(TGalleryClock &clock = QtGalleryClock());
  void UpdateItems() override;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
};

// The font names: group 0 the current theme's four fonts (shown by their
// descriptions), 1 the fonts chosen last, 2 the web-safe fonts, 3 the
// report engine's fonts while a report's controls are edited, 4 "More
// Fonts..." and "Edit Theme Fonts" (which change no control). The items
// are made again each time the drop-down opens, each drawn in its font;
// groups 1 and 3 show only when they have items. A theme font is written
// as references to the theme font's name and style; a plain font brings
// back the style the font had before the gallery first wrote to it. The
// font is no part of a control's snapshot: its record from before the
// first preview is kept here.
class TFontNameGallery : public TPropertyGalleryController {
public:
  enum : int { ThemeFontsGroup = 0, RecentGroup = 1, WebSafeGroup = 2, ReportGroup = 3, MoreGroup = 4 };
  explicit TFontNameGallery(TGalleryClock &clock = QtGalleryClock());
  void UpdateItems() override;
  void ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int option, bool preview) override;
  void RestoreTarget(controls::TBRControl &target) override;
  void ItemClick(const std::string &key) override;
  // The theme font (0 to 3) the font's name refers to; -1 when it refers
  // to none or its style refers to another theme font.
  static int ThemeFontIndex(const std::string &rawName, const std::string &rawStyle);

private:
  struct TSaved {
    controls::TBRControl *Target;
    int Size;
    uint8_t Style;
    std::string Name;
  };
  std::vector<TSaved> FSaved;
  const void *FLastFontProperties = nullptr;
  std::string FLastFontStyle;
};

// The variations item (0..11) that marks a set of sides (bit 0 left, 1 top,
// 2 right, 3 bottom): the run of its sides' count starting at the first
// side whose run lies inside the set; two opposite sides mark the item
// starting at the left.
int ItemOfSides(uint8_t sides);

// Every live controller, in creation order; the registry owns them.
std::vector<TRibbonGalleryController *> GalleryControllers();
TRibbonGalleryController &RegisterGalleryController(std::unique_ptr<TRibbonGalleryController> controller);
// The registered controller of exactly that class (no subclass), made and
// registered when there is none.
template <class T> T &GetGalleryController() {
  for (TRibbonGalleryController *controller : GalleryControllers())
    if (typeid(*controller) == typeid(T))
      return static_cast<T &>(*controller);
  return static_cast<T &>(RegisterGalleryController(std::make_unique<T>()));
}
// The registered controller driving that gallery item; null when none.
TRibbonGalleryController *FindGalleryController(const std::string &name);
void InvalidateAllGalleries();
// Frees every controller (tests, and the program's end).
void FreeGalleryControllers();

// The gallery's drop-down menu made from the controller's groups: colour
// items as a grid of swatches, other items as entries; each item's action
// named by its key. Hovering, leaving, clicking and opening go to the
// controller. Call it as the menu is about to show.
void FillGalleryMenu(QMenu &menu, TRibbonGalleryController &controller);

} // namespace bravel::themes::gui
