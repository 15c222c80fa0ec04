// The ribbon galleries' controllers and their drop-down menus.
#include "themes/gui/GalleryControllers.h"

#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/ControlStyle.h"
#include "controls/HTMLBorder.h"
#include "controls/LengthUnits.h"
#include "foundation/Hooks.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ColorModels.h"
#include "themes/RecentFonts.h"
#include "themes/ThemeReferences.h"
#include "themes/Themes.h"
#include "themes/gui/ReportFonts.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace bravel::themes::gui {

namespace {

// A repeating timer: it goes on firing until it is disabled, so the handlers of the controller
// switch it off themselves.
class TQtGalleryTimer : public TGalleryTimer {
public:
  explicit TQtGalleryTimer(int interval) {
    FTimer.setInterval(interval);
    // The lambda holds this without a context object. That works because FTimer is a member: the
    // connection ends with the timer, and so with this object.
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Fire(); });
  }
  // Enabling a timer that already runs does not restart its interval; HandleItemMouseOver depends
  // on what this means for a mouse that keeps moving.
  void SetEnabled(bool on) override {
    if (!on)
      FTimer.stop();
    else if (!FTimer.isActive())
      FTimer.start();
  }
  bool Enabled() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};

class TQtGalleryClock : public TGalleryClock {
public:
  std::unique_ptr<TGalleryTimer> MakeTimer(int interval) override {
    return std::make_unique<TQtGalleryTimer>(interval);
  }
};

std::function<void()> &GalleryChangeHook() {
  static std::function<void()> hook;
  return hook;
}

// The registry owns the controllers. Callers keep plain pointers and references to them, which end
// with FreeGalleryControllers.
std::vector<std::unique_ptr<TRibbonGalleryController>> &Registry() {
  static std::vector<std::unique_ptr<TRibbonGalleryController>> registry;
  return registry;
}

// Null when the component's class is not registered or does not publish the property. The
// galleries use it as the test whether a control can take a change at all.
const component::TPropertyInfo *PropertyOf(const component::TComponent &component, const std::string &name) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  return cls ? cls->FindProperty(name) : nullptr;
}

void SetPublished(controls::TBRControl &control, const std::string &name, component::TValue value) {
  // A property that is missing or read-only is passed over silently, so a mixed selection needs no
  // check at the call.
  if (const component::TPropertyInfo *property = PropertyOf(control, name); property && property->Set)
    property->Set(control, std::move(value));
}

controls::TBRFont *FontOf(controls::TBRControl &control) {
  const component::TPropertyInfo *property = PropertyOf(control, "Font");
  // A control without a readable published "Font" answers through GetFont. Otherwise the published
  // value decides, and the result is null when it holds no TBRFont, so callers must test it.
  if (!property || !property->Get)
    return control.GetFont();
  const component::TValue value = property->Get(control);
  const auto *object = std::get_if<component::TPersistent *>(&value);
  return object ? dynamic_cast<controls::TBRFont *>(*object) : nullptr;
}

void Redraw() {
  if (GallerySite().Redraw)
    GallerySite().Redraw();
}

// One grouped change over the targets; the group closes also when an edit
// raises, and only a change that went through is reported.
void EditTargets(const std::vector<controls::TBRControl *> &targets,
                 const std::function<void(controls::TBRControl &)> &edit) {
  TGallerySite &site = GallerySite();
  // Without targets no group is opened and nobody is notified, so a click with nothing selected
  // leaves no trace.
  if (targets.empty())
    return;
  if (site.BeginChange)
    site.BeginChange(targets);
  try {
    for (controls::TBRControl *target : targets)
      edit(*target);
  } catch (...) {
    if (site.EndChange)
      site.EndChange();
    throw;
  }
  if (site.EndChange)
    site.EndChange();
  // Both notices come after the group is closed and once per call, not once per target: a click
  // with three controls selected reports one change.
  if (site.NotifyModified)
    site.NotifyModified();
  if (GalleryChangeHook())
    GalleryChangeHook()();
}

// A callback the site does not set counts as false, here and for the effect dialog.
bool Refreshing() { return GallerySite().Refreshing && GallerySite().Refreshing(); }
bool InEffectDialog() { return GallerySite().InEffectDialog && GallerySite().InEffectDialog(); }

// "Colors.Color3" -> (3, 0), "Colors.Color3.2" -> (3, 2); false otherwise.
bool ParseThemeReference(const std::string &text, int &index, int &shade) {
  static const std::string prefix = "Colors.Color";
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
    return false;
  // The whole text must be used up: "Colors.Color3x" and "Colors.Color3." are refused. from_chars
  // takes a minus sign, so a negative index can come back with true, and INDEX may already be
  // written when the shade makes the result false.
  const char *first = text.data() + prefix.size(), *last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, index);
  if (error != std::errc() || end == first)
    return false;
  shade = 0;
  if (end == last)
    return true;
  if (*end != '.')
    return false;
  const char *start = end + 1;
  auto [end2, error2] = std::from_chars(start, last, shade);
  return error2 == std::errc() && end2 == last && end2 != start;
}

// Red is in the low byte: Rgb(255, 192, 0) gives 255 + 192 * 256 = 49407, or 00C0FF in hex.
constexpr int32_t Rgb(int r, int g, int b) { return int32_t(r | (g << 8) | (b << 16)); }
// The order gives the items their keys, "StandardColor0" to "StandardColor9", and fills one row of
// ten swatches.
constexpr int32_t StandardColors[] = {Rgb(192, 0, 0),   Rgb(255, 0, 0),   Rgb(255, 192, 0), Rgb(255, 255, 0),
                                      Rgb(146, 208, 80), Rgb(0, 176, 80),  Rgb(0, 176, 240), Rgb(0, 112, 192),
                                      Rgb(0, 32, 96),    Rgb(112, 48, 160)};

} // namespace

TGalleryClock &QtGalleryClock() {
  static TQtGalleryClock clock;
  return clock;
}

void SetGalleryChangeHook(std::function<void()> hook) { GalleryChangeHook() = std::move(hook); }

// The one table of callbacks through which the galleries reach the designer. Its members may be
// unset, so they are tested before they are called.
TGallerySite &GallerySite() {
  static TGallerySite site;
  return site;
}

// ---- the base controller ----

TRibbonGalleryController::TRibbonGalleryController(std::string name, TGalleryClock &clock)
    : FName(std::move(name)), FHoverTimer(clock.MakeTimer(200)), FLeaveTimer(clock.MakeTimer(200)) {
  // Both timers call back into this object through a captured this, so it must stay at its
  // address; the timers are its own and end with it.
  FHoverTimer->OnTimer = [this] { HoverTimerFired(); };
  FLeaveTimer->OnTimer = [this] { LeaveTimerFired(); };
}

TRibbonGalleryController::~TRibbonGalleryController() = default;

void TRibbonGalleryController::HandleItemMouseOver(const std::string &key) {
  // The running timer is not restarted, so the preview comes 200 ms after the first item touched
  // and shows the latest one. With item A at 0 ms and item B at 150 ms, B is previewed at 200 ms.
  FHotItem = key;
  FHoverTimer->SetEnabled(true);
}

void TRibbonGalleryController::HoverTimerFired() {
  // The timer repeats, so it is stopped first. The key is cleared only after PreviewHotItem, which
  // reads it through HotItem.
  FHoverTimer->SetEnabled(false);
  PreviewHotItem();
  FHotItem.clear();
}

void TRibbonGalleryController::HandleMouseLeave() {
  // A preview not yet shown is dropped, and one that is shown stays for another 200 ms. Coming
  // back or clicking within that time stops the wait, so the controls do not flicker to their old
  // look and back.
  FHoverTimer->SetEnabled(false);
  FLeaveTimer->SetEnabled(true);
}

void TRibbonGalleryController::LeaveTimerFired() {
  // A tick that arrives after the wait was cancelled must not restore anything.
  if (!FLeaveTimer->Enabled())
    return;
  FLeaveTimer->SetEnabled(false);
  // While the effect dialog is open the controls keep what they show.
  if (!InEffectDialog())
    RestoreValues();
}

void TRibbonGalleryController::HandleMouseEnter() { MouseEnter(); }

// Does at once what the leave wait would do later. It restores only when such a wait is pending;
// otherwise it just drops the hovered item. The font-name combo box calls it before it hands on a
// typed name, so that the name is not written over a preview.
void TRibbonGalleryController::EndPreview() {
  FHoverTimer->SetEnabled(false);
  FHotItem.clear();
  if (!FLeaveTimer->Enabled())
    return;
  FLeaveTimer->SetEnabled(false);
  if (!InEffectDialog())
    RestoreValues();
}

void TRibbonGalleryController::HandleGroupItemClick(const std::string &key) {
  // The click takes over from the pending restore: in the property galleries ItemClick restores
  // the controls itself before it applies the item.
  FLeaveTimer->SetEnabled(false);
  ItemClick(key);
}

// The first item with the key wins. The pointer goes into FGroups and dies when the items are made
// again, so callers that apply something copy the item first.
const TGalleryItem *TRibbonGalleryController::FindItem(const std::string &key) const {
  for (const TGalleryGroup &group : FGroups)
    for (const TGalleryItem &item : group.Items)
      if (item.Key == key)
        return &item;
  return nullptr;
}

// At most the items with this key stay marked; an empty key clears the marks, even on an item
// whose own key is empty.
void TRibbonGalleryController::SelectItem(const std::string &key) {
  for (TGalleryGroup &group : FGroups)
    for (TGalleryItem &item : group.Items)
      item.Selected = !key.empty() && item.Key == key;
}

// ---- the property controller ----

void TPropertyGalleryController::CollectTargets() {
  // A restore still pending means the controls show previews: the
  // snapshots they have hold their look from before.
  const bool keepSnapshots = LeaveTimer().Enabled();
  // Stopped only after its state was read above. From here on the preview stays on the controls
  // until the next leave.
  LeaveTimer().SetEnabled(false);
  FTargets.clear();
  TGallerySite &site = GallerySite();
  if (!site.Selection)
    return;
  const bool inDialog = InEffectDialog();
  for (controls::TBRControl *control : site.Selection()) {
    if (!control)
      continue;
    // When the mouse leaves and returns within 200 ms the controls still show the preview, and a
    // new snapshot would make that preview their original look. A control without a snapshot gets
    // one in any case, except in the effect dialog, where none are taken here.
    if (!inDialog && !(keepSnapshots && control->HasSnapshot()))
      control->TakeSnapshot();
    FTargets.push_back(control);
  }
}

void TPropertyGalleryController::DropDeadTargets() {
  // The targets are plain pointers collected when the gallery opened or the mouse came in, and a
  // control may be deleted since. This runs before a preview or a restore touches them; without an
  // IsLive callback the list stays as it is.
  if (const auto &live = GallerySite().IsLive)
    std::erase_if(FTargets, [&](const controls::TBRControl *target) { return !live(target); });
}

void TPropertyGalleryController::MouseEnter() { CollectTargets(); }

void TPropertyGalleryController::Popup() {
  // The targets come first, so that what the base step does already works with the current
  // selection.
  CollectTargets();
  TRibbonGalleryController::Popup();
}

void TPropertyGalleryController::PreviewHotItem() {
  // The hovered key is looked up again here; if the items were made anew without it, nothing is
  // previewed.
  const TGalleryItem *item = FindItem(HotItem());
  if (!item)
    return;
  const TGalleryItem copy = *item; // an apply may make the items again
  DropDeadTargets();
  // Applied directly and not through EditTargets: a preview opens no change group and reports no
  // modification.
  for (controls::TBRControl *target : FTargets)
    ApplyItem(*target, copy, 0, true);
  Redraw();
}

// The part of a restore that the control's own snapshot covers. Galleries that save a value of
// their own override this and call it as well.
void TPropertyGalleryController::RestoreTarget(controls::TBRControl &target) {
  if (target.HasSnapshot())
    target.RestoreSnapshot();
}

void TPropertyGalleryController::RestoreValues() {
  // The target list itself is kept, so the next hover can preview again without collecting the
  // selection anew.
  DropDeadTargets();
  for (controls::TBRControl *target : FTargets)
    RestoreTarget(*target);
  Redraw();
}

void TPropertyGalleryController::ItemClick(const std::string &key) {
  // While code marks the current item or the site refreshes its controls, a click is not a user's
  // choice and must change nothing.
  if (SelectLock() > 0 || Refreshing())
    return;
  const TGalleryItem *found = FindItem(key);
  if (!found)
    return;
  const TGalleryItem item = *found;
  // The preview is taken back before the change group opens, so that BeginChange sees the controls
  // as they were and not as previewed.
  RestoreValues();
  const bool inDialog = InEffectDialog();
  EditTargets(FTargets, [&](controls::TBRControl &target) {
    ApplyItem(target, item, 0, false);
    // The chosen look becomes the one to return to; with the older snapshot the next leave would
    // undo the click.
    if (!inDialog)
      target.TakeSnapshot();
  });
  Redraw();
}

// ---- the colour pickers ----

TColorPickerController::TColorPickerController(std::string name, TGalleryClock &clock)
    : TPropertyGalleryController(std::move(name), clock) {
  // The groups are reached by fixed index from here on. The shades have no header because they
  // continue the theme row, and the custom group shows its header once MoreColorsClick adds a
  // colour.
  FGroups.resize(4);
  FGroups[ThemeRowGroup].Caption = "Theme Colors";
  FGroups[ShadesGroup].HeaderVisible = false;
  FGroups[StandardGroup].Caption = "Standard Colors";
  FGroups[CustomGroup].Caption = "Custom Colors";
  FGroups[CustomGroup].HeaderVisible = false;
}

void TColorPickerController::AddColorItem(int group, int32_t color, int shade, int themeIndex) {
  TGalleryItem item;
  // A theme item keeps index and shade and no colour, since ItemColor looks the colour up when
  // asked. Theme colour 3 gets the key "ThemeColor3", its second shade "ThemeColor3_2".
  item.ThemeIndex = themeIndex;
  item.Shade = themeIndex >= 0 ? shade : -1;
  item.Color = themeIndex >= 0 ? 0 : color;
  if (themeIndex >= 0) {
    item.Key = shade == 0 ? "ThemeColor" + std::to_string(themeIndex)
                          : "ThemeColor" + std::to_string(themeIndex) + "_" + std::to_string(shade);
    // Without a theme the key serves as caption and the item is not present, which leaves its cell
    // in the drop-down empty.
    themes::TDesignTheme *theme = GallerySite().Theme ? GallerySite().Theme() : nullptr;
    item.Caption = theme ? theme->Colors().GetColorName(themeIndex, shade) : item.Key;
    // A shade the theme defines has a value and a name of its own ("Dark
    // Shades, Lighter 20%"); a missing one reads as 0 under the base name.
    item.Present = theme && (shade == 0 || theme->Colors().GetShade(themeIndex, shade) != 0 ||
                             item.Caption.find(',') != std::string::npos);
  } else {
    // The number is the group's size before the item is added, so keys run from 0 and follow the
    // order of adding.
    const int number = int(FGroups[size_t(group)].Items.size());
    item.Key = (group == CustomGroup ? "CustomColor" : "StandardColor") + std::to_string(number);
    // Six digits and the closing zero fit. Blue comes first, so that the caption reads like the
    // number in hex: Rgb(255, 192, 0) becomes "$00C0FF".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", themes::BlueOf(color), themes::GreenOf(color),
                  themes::RedOf(color));
    item.Caption = std::string("$") + hex;
  }
  FGroups[size_t(group)].Items.push_back(std::move(item));
}

void TColorPickerController::UpdateItems() {
  // Nothing is rebuilt until the items are marked stale; a changed colour moves the mark through
  // ColorChanged instead.
  if (!FItemsStale)
    return;
  // Theme, shade and standard items are made again, while the custom group is left alone, so
  // colours picked in the dialog survive a change of theme.
  FGroups[ThemeRowGroup].Items.clear();
  FGroups[ShadesGroup].Items.clear();
  if (GallerySite().Theme && GallerySite().Theme()) {
    // The order matters: the base colours by index, then one run of them for each of the five
    // shades. SelectCurrentColor computes an item's position from this order.
    for (int i = 0; i < themes::ThemeColorCount; ++i)
      AddColorItem(ThemeRowGroup, 0, 0, i);
    for (int shade = 1; shade <= 5; ++shade)
      for (int i = 0; i < themes::ThemeColorCount; ++i)
        AddColorItem(ShadesGroup, 0, shade, i);
  }
  FGroups[StandardGroup].Items.clear();
  for (int32_t color : StandardColors)
    AddColorItem(StandardGroup, color, -1, -1);
  // The marks are stored in the items, so they have to be set again after the rebuild.
  SelectCurrentColor();
  FItemsStale = false;
}

void TColorPickerController::Popup() { TPropertyGalleryController::Popup(); }

int32_t TColorPickerController::ItemColor(const TGalleryItem &item) const {
  if (item.ThemeIndex < 0)
    return item.Color;
  // The theme is asked at each call, so the swatch follows the current theme; without one the
  // colour is 0. A negative shade reads as the base colour.
  themes::TDesignTheme *theme = GallerySite().Theme ? GallerySite().Theme() : nullptr;
  return theme ? int32_t(themes::ColorToRGB(theme->Colors().GetShade(item.ThemeIndex, std::max(item.Shade, 0)))) : 0;
}

std::string TColorPickerController::ItemColorText(const TGalleryItem &item) {
  // Gives the text that ParseThemeReference reads back: "Colors.Color3" for a base colour,
  // "Colors.Color3.2" for its second shade, and a decimal number for a plain colour, such as "255"
  // for pure red.
  if (item.ThemeIndex < 0)
    return std::to_string(item.Color);
  return item.Shade <= 0 ? "Colors.Color" + std::to_string(item.ThemeIndex)
                         : "Colors.Color" + std::to_string(item.ThemeIndex) + "." + std::to_string(item.Shade);
}

std::string TColorPickerController::GetColorText() const { return FColorText.empty() ? "0" : FColorText; }

int32_t TColorPickerController::GetColor() const {
  int index = 0, shade = 0;
  // A reference is resolved through a temporary item, so it has the same value as the matching
  // swatch.
  if (ParseThemeReference(FColorText, index, shade)) {
    TGalleryItem item;
    item.ThemeIndex = index;
    item.Shade = shade;
    return ItemColor(item);
  }
  int32_t value = 0;
  const char *first = FColorText.data(), *last = first + FColorText.size();
  auto [end, error] = std::from_chars(first, last, value);
  // The text must be a decimal number from start to end; an empty text or one like "12x" counts as
  // 0.
  return error == std::errc() && end == last ? value : 0;
}

void TColorPickerController::SetColorText(const std::string &text) {
  // Setting the same text again raises no event, so a listener may write back what it was given.
  if (FColorText == text)
    return;
  FColorText = text;
  ColorChanged();
}

void TColorPickerController::SetColor(int32_t color) {
  // The text is compared as well as the colour. If "Colors.Color1" resolves to 255, SetColor(255)
  // still stores "255", and the colour no longer follows the theme.
  if (color != GetColor() || FColorText != std::to_string(color))
    SetColorText(std::to_string(color));
}

void TColorPickerController::ColorChanged() {
  // A handler of OnColorChanged may set the colour again: the new text is stored, but no second
  // round of events starts. The flag is cleared on an exception too, or the picker would stay
  // silent from then on.
  if (FChanging)
    return;
  FChanging = true;
  try {
    SelectCurrentColor();
    if (OnColorChanged)
      OnColorChanged(*this);
  } catch (...) {
    FChanging = false;
    throw;
  }
  FChanging = false;
}

void TColorPickerController::SelectCurrentColor() {
  SelectItem({});
  const int32_t color = GetColor();
  // No Color has a button of its own in the drop-down, so in that case no swatch is marked.
  FNoColorDown = color == themes::NoColor;
  if (FNoColorDown)
    return;
  int index = 0, shade = 0;
  if (ParseThemeReference(FColorText, index, shade) && index >= 0 && shade >= 0) {
    const TGalleryGroup &group = FGroups[shade == 0 ? ThemeRowGroup : ShadesGroup];
    // Ten items to a shade, with shade 1 at position 0: shade 2 of colour 3 is at 2 * 10 + 3 - 10
    // = 13, the fourth swatch of the second shade row.
    const int position = shade == 0 ? index : shade * 10 + index - 10;
    // The groups are empty without a theme. A reference ends the search even when it has no item,
    // so a standard colour of equal value is not marked in its place.
    if (position >= 0 && position < int(group.Items.size()))
      SelectItem(group.Items[size_t(position)].Key);
    return;
  }
  // Standard colours are searched before custom ones and the first match wins, so just one swatch
  // is marked when both groups hold the colour.
  for (int groupIndex : {int(StandardGroup), int(CustomGroup)})
    for (const TGalleryItem &item : FGroups[size_t(groupIndex)].Items)
      if (item.Color == color) {
        SelectItem(item.Key);
        return;
      }
}

void TColorPickerController::NoColorClick() {
  SelectItem({});
  SetColor(themes::NoColor);
}

void TColorPickerController::MoreColorsClick() {
  int32_t color = GetColor();
  // The dialog needs a real colour to start from, so No Color begins at black.
  if (color == themes::NoColor)
    color = 0;
  // The callback writes the choice into the local variable; when it is cancelled or not set,
  // neither the groups nor the colour change.
  if (!GallerySite().PickColor || !GallerySite().PickColor(color))
    return;
  TGalleryGroup &custom = FGroups[CustomGroup];
  custom.HeaderVisible = true;
  AddColorItem(CustomGroup, color, -1, -1);
  // When SetColor changes the text, the mark is set again by value: a picked Rgb(255, 0, 0) is
  // added to the custom group, but the mark moves to "StandardColor1".
  SelectItem(custom.Items.back().Key);
  SetColor(color);
}

void TColorPickerController::EditColorThemeClick() {
  if (GallerySite().EditColorTheme && GallerySite().Theme && GallerySite().Theme())
    GallerySite().EditColorTheme();
}

TFontColorPickerController::TFontColorPickerController(TGalleryClock &clock)
    : TColorPickerController("dxRibbonGalleryItemFontColor", clock) {
  // The drop-down's No Color entry is disabled by this.
  FNoColorEnabled = false;
}

void TFontColorPickerController::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int,
                                           bool preview) {
  controls::TBRFont *font = FontOf(target);
  if (!font)
    return;
  // Saved only at the first preview of a target. Hovering over red and then blue keeps the colour
  // from before red, which is the one to go back to. A click saves nothing.
  if (preview && std::none_of(FSaved.begin(), FSaved.end(), [&](const auto &saved) { return saved.first == &target; }))
    FSaved.emplace_back(&target, font->ColorText());
  // A theme colour is kept as its reference.
  font->SetColorText(ItemColorText(item));
  target.Invalidate();
}

void TFontColorPickerController::RestoreTarget(controls::TBRControl &target) {
  for (auto saved = FSaved.begin(); saved != FSaved.end(); ++saved)
    if (saved->first == &target) {
      // Written back as text, so that a theme reference returns as a reference and not as the
      // number it resolved to.
      if (controls::TBRFont *font = FontOf(target))
        font->SetColorText(saved->second);
      FSaved.erase(saved);
      // erase invalidates the iterator, so the loop must end here; a target has one entry at most.
      target.Invalidate();
      break;
    }
  TColorPickerController::RestoreTarget(target);
}

void TFontColorPickerController::ApplyColor() {
  int index = 0, shade = 0;
  // Only a well-formed reference passes as it is. Other text goes through GetColor, so an empty
  // one is written as "0".
  const std::string text = ParseThemeReference(GetColorText(), index, shade) ? GetColorText()
                                                                            : std::to_string(GetColor());
  // Targets whose font cannot be reached are passed over, but they still belong to the one change
  // group.
  EditTargets(FTargets, [&](controls::TBRControl &target) {
    if (controls::TBRFont *font = FontOf(target))
      font->SetColorText(text);
  });
  Redraw();
}

void TColorPickerControllerExt::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool) {
  // Controls that do not publish the picker's property are left alone, so a mixed selection is
  // changed where it can be.
  if (!PropertyOf(target, GetPropertyName()))
    return;
  // A theme colour goes in as its reference. The preview flag is not used: nothing is saved here,
  // so taking a preview back rests on the control's snapshot.
  target.ThemedProperties().SetValue(GetPropertyName(), ItemColorText(item));
  AfterApply(target);
  target.Invalidate();
}

void TColorPickerControllerExt::AfterApply(controls::TBRControl &target) {
  // Choosing a colour ends transparency, so that the colour can show. The border picker replaces
  // this step with its own.
  if (PropertyOf(target, "Transparent"))
    SetPublished(target, "Transparent", component::TValue(int64_t(0)));
}

TBackColorPickerController::TBackColorPickerController(TGalleryClock &clock)
    : TColorPickerControllerExt("dxRibbonGalleryItemBackColor", clock) {}

void TBackColorPickerController::ApplyColor() {
  const int32_t color = GetColor();
  const std::string text = GetColorText();
  EditTargets(FTargets, [&](controls::TBRControl &target) {
    const bool transparent = PropertyOf(target, "Transparent") != nullptr;
    // No Color means transparent here. The stored colour is not touched, and the return ends the
    // work for this target only; the next one follows.
    if (transparent && color == themes::NoColor) {
      SetPublished(target, "Transparent", component::TValue(int64_t(1)));
      return;
    }
    if (transparent)
      SetPublished(target, "Transparent", component::TValue(int64_t(0)));
    // With No Color and no "Transparent" property there is nothing to write, and the control keeps
    // its colour.
    if (color != themes::NoColor && PropertyOf(target, GetPropertyName()))
      target.ThemedProperties().SetValue(GetPropertyName(), text);
    target.Invalidate();
  });
  Redraw();
}

TBorderColorPickerController::TBorderColorPickerController(TGalleryClock &clock)
    : TColorPickerControllerExt("dxRibbonGalleryItemBorderColor", clock) {}

void TBorderColorPickerController::AfterApply(controls::TBRControl &target) {
  // A colour alone does not show on a control without a border, so a missing width becomes 1 and a
  // missing style becomes single. A border that is already there keeps both.
  if (target.BorderWidth() == 0)
    target.SetBorderWidth(controls::RichTextLengthToUnits(uint8_t(0), 1));
  if (target.BorderStyle() == controls::THTMLBorderStyle::bsNone)
    target.SetBorderStyle(controls::THTMLBorderStyle::bsSingle);
}

void TBorderColorPickerController::ApplyColor() {
  const int32_t color = GetColor();
  const std::string text = GetColorText();
  EditTargets(FTargets, [&](controls::TBRControl &target) {
    if (!PropertyOf(target, "BorderColor"))
      return;
    // No Color takes the border away through width and style. The stored "BorderColor" stays as it
    // was.
    if (color == themes::NoColor) {
      target.SetBorderWidth(0);
      target.SetBorderStyle(controls::THTMLBorderStyle::bsNone);
    } else
      target.ThemedProperties().SetValue("BorderColor", text);
    target.Invalidate();
  });
  Redraw();
}

// ---- letter spacing ----

namespace {

int64_t LetterSpacingOf(const controls::TBRControl &control) {
  const component::TPropertyInfo *property = PropertyOf(control, "LetterSpacing");
  // A control without the property, or with a value that is no integer, reads as 0, the value of
  // the "Normal" item.
  if (!property || !property->Get)
    return 0;
  const component::TValue value = property->Get(control);
  const int64_t *number = std::get_if<int64_t>(&value);
  return number ? *number : 0;
}

} // namespace

TLetterSpacingGallery::TLetterSpacingGallery(TGalleryClock &clock)
    : TPropertyGalleryController("dxRibbonGalleryItemLetterSpacing", clock) {
  // The values must rise, since UpdateItems takes the first one that is not below the control's
  // spacing.
  const std::pair<const char *, int> items[] = {
      {"Very Tight", -4}, {"Tight", -2}, {"Normal", 0}, {"Loose", 2}, {"Very Loose", 4}};
  FGroups.resize(1);
  FGroups[0].HeaderVisible = false;
  for (const auto &[caption, value] : items) {
    TGalleryItem item;
    item.Key = "LetterSpacing" + std::to_string(FGroups[0].Items.size());
    item.Caption = caption;
    item.Value = value;
    FGroups[0].Items.push_back(item);
  }
  FItemsStale = false;
}

void TLetterSpacingGallery::UpdateItems() {
  std::string selected;
  if (controls::TBRControl *first = FirstTarget(); first && PropertyOf(*first, "LetterSpacing")) {
    const int64_t spacing = LetterSpacingOf(*first);
    // A spacing between two items marks the next larger: 1 marks "Loose" (2) and -3 marks "Tight"
    // (-2). Above 4 no item is marked.
    for (const TGalleryItem &item : FGroups[0].Items)
      if (item.Value >= spacing) {
        selected = item.Key;
        break;
      }
  }
  // ItemClick ignores calls while this lock is held, so marking the current item is not taken for
  // a choice.
  BeginSelect();
  SelectItem(selected);
  EndSelect();
}

void TLetterSpacingGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool preview) {
  if (!PropertyOf(target, "LetterSpacing"))
    return;
  // The spacing from before the first preview is kept, and further hovers do not replace it.
  // RestoreTarget writes it back and drops the entry, so the next preview saves anew.
  if (preview && std::none_of(FSaved.begin(), FSaved.end(), [&](const auto &saved) { return saved.first == &target; }))
    FSaved.emplace_back(&target, LetterSpacingOf(target));
  SetPublished(target, "LetterSpacing", int64_t(item.Value));
}

void TLetterSpacingGallery::RestoreTarget(controls::TBRControl &target) {
  for (auto saved = FSaved.begin(); saved != FSaved.end(); ++saved)
    if (saved->first == &target) {
      SetPublished(target, "LetterSpacing", saved->second);
      FSaved.erase(saved);
      break;
    }
  TPropertyGalleryController::RestoreTarget(target);
}

// ---- the font-name gallery ----

namespace {

// "#Theme#Fonts.Font" + digits + tail (the prefix without regard to case);
// -1 when the text is not such a reference.
int FontReferenceIndex(const std::string &raw, std::string_view tail) {
  static constexpr std::string_view prefix = "#Theme#Fonts.Font";
  // The size test leaves room for at least one character between prefix and tail and makes the
  // substrings below valid. "#Theme#Fonts.Font2Name" with the tail "Name" gives 2.
  if (raw.size() <= prefix.size() + tail.size() || !rtl::SameText(std::string_view(raw).substr(0, prefix.size()), prefix) ||
      !rtl::SameText(std::string_view(raw).substr(raw.size() - tail.size()), tail))
    return -1;
  int index = -1;
  const char *first = raw.data() + prefix.size(), *last = raw.data() + raw.size() - tail.size();
  const auto [end, error] = std::from_chars(first, last, index);
  return error == std::errc() && end == last ? index : -1;
}

// The font's stored "Name" and "Style" (references stay references); empty
// when the control keeps no font values.
std::string RawFontValue(const controls::TBRControl &control, std::string_view name) {
  const controls::TWebControlThemedProperties *list = control.FindThemedProperties();
  const themes::TThemedProperties *font = list ? list->FontPart() : nullptr;
  return font ? font->RawValue(name) : std::string();
}

std::string FontKey(int group, size_t index) {
  return "FontName" + std::to_string(group) + "_" + std::to_string(index);
}

} // namespace

int TFontNameGallery::ThemeFontIndex(const std::string &rawName, const std::string &rawStyle) {
  // The name decides and must refer to font 0 to 3. The style may be no reference, but if it is
  // one it must agree: "Font1Name" with "Font2Style" is not a theme font and gives -1.
  const int index = FontReferenceIndex(rawName, "Name");
  if (index < 0 || index > 3)
    return -1;
  const int style = FontReferenceIndex(rawStyle, "Style");
  return style >= 0 && style != index ? -1 : index;
}

TFontNameGallery::TFontNameGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiFontName", clock) {
  FGroups.resize(5);
  FGroups[ThemeFontsGroup].Caption = "Theme Fonts";
  FGroups[RecentGroup].Caption = "Recently Used";
  FGroups[WebSafeGroup].Caption = "Web-safe Fonts";
  FGroups[ReportGroup].Caption = "Report Fonts";
  FGroups[MoreGroup].Caption = "More Fonts";
  // These two are commands, not fonts. ItemClick catches their keys, and their values carry the
  // number of their own group, which ApplyItem turns away, so hovering over them changes nothing.
  TGalleryItem more;
  more.Key = "MoreFonts";
  more.Caption = "More Fonts...";
  more.Value = MoreGroup * 1000;
  TGalleryItem edit;
  edit.Key = "EditThemeFonts";
  edit.Caption = "Edit Theme Fonts";
  edit.Value = MoreGroup * 1000 + 1;
  FGroups[MoreGroup].Items = {more, edit};
  FGroups[MoreGroup].HeaderVisible = false;
}

void TFontNameGallery::UpdateItems() {
  // Runs in full at each call, stale or not, because the marks depend on the first target and the
  // recent fonts may have changed.
  std::string selectedName;
  int themeIndex = -1;
  if (controls::TBRControl *first = FirstTarget()) {
    if (controls::TBRFont *font = FontOf(*first))
      selectedName = font->Name();
    themeIndex = ThemeFontIndex(RawFontValue(*first, "Name"), RawFontValue(*first, "Style"));
  }
  auto add = [this](int group, const std::string &caption, const std::string &family, bool selected) {
    TGalleryItem item;
    item.Key = FontKey(group, FGroups[size_t(group)].Items.size());
    // Group and position share one number: the third item of group 2 has the value 2002, which
    // ApplyItem splits again. That works for up to 1000 items in a group.
    item.Value = group * 1000 + int(FGroups[size_t(group)].Items.size());
    item.Caption = caption;
    item.FontFamily = family;
    item.Selected = selected;
    FGroups[size_t(group)].Items.push_back(item);
  };
  // The group with the two commands is left out; its items are made once in the constructor.
  for (int group = ThemeFontsGroup; group <= ReportGroup; ++group)
    FGroups[size_t(group)].Items.clear();
  themes::TDesignTheme *theme = GallerySite().Theme ? GallerySite().Theme() : nullptr;
  for (int i = 0; i < 4 && theme; ++i) {
    const std::string family = theme->Fonts().GetFontName(i), description = theme->Fonts().GetFontDescription(i);
    add(ThemeFontsGroup, description.empty() ? family : description, family, i == themeIndex);
  }
  // A font that refers to the theme is marked among the theme fonts only, even if a plain font of
  // the same name is listed. A plain name is marked in each group that lists it.
  const bool plain = themeIndex < 0;
  for (const std::string &name : themes::RecentFonts().Names())
    add(RecentGroup, name, name, plain && name == selectedName);
  for (const char *name : themes::StandardWebFonts)
    add(WebSafeGroup, name, name, plain && selectedName == name);
  // An earlier filling may have put an engine's name here, so the caption is reset before the
  // target is looked at.
  FGroups[ReportGroup].Caption = "Report Fonts";
  const controls::TBRControl *first = FirstTarget();
  // Only the first target decides whether report fonts are offered. Empty names are left out here
  // and in ApplyItem alike, so that the positions agree.
  if (first && foundation::IsReportControl(first))
    if (const TWebReportEngine *engine = ReportManager().Engine()) {
      for (const std::string &name : engine->FontNames())
        if (!name.empty())
          add(ReportGroup, name, name, plain && name == selectedName);
      FGroups[ReportGroup].Caption = engine->EngineName + " Fonts";
    }
  FGroups[RecentGroup].HeaderVisible = !FGroups[RecentGroup].Items.empty();
  FGroups[ReportGroup].HeaderVisible = !FGroups[ReportGroup].Items.empty();
  FItemsStale = false;
}

void TFontNameGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool preview) {
  // Takes the item's value apart: 2002 is group 2, index 2.
  const int group = item.Value / 1000, index = item.Value % 1000;
  if (group < ThemeFontsGroup || group > ReportGroup)
    return;
  controls::TBRFont *font = FontOf(target);
  if (!font)
    return;
  // Size, style and name are saved together, since applying an item changes name and style; only
  // the first preview of a target does this.
  if (preview && std::none_of(FSaved.begin(), FSaved.end(), [&](const TSaved &saved) { return saved.Target == &target; }))
    FSaved.push_back({&target, font->PlatformSize(), font->Data().Style, font->Data().Name});
  themes::TThemedProperties &properties = font->GetThemedProperties();
  // A theme font also writes a style reference. The style read when this font was first met is
  // kept, so that with one target a web-safe font hovered after a theme font gets that style and
  // not the theme's.
  if (&properties != FLastFontProperties) {
    FLastFontProperties = &properties;
    FLastFontStyle = properties.RawValue("Style");
  }
  std::string name, style = FLastFontStyle;
  switch (group) {
  case ThemeFontsGroup:
    if (index < 4) {
      name = "Fonts.Font" + std::to_string(index) + "Name";
      style = "Fonts.Font" + std::to_string(index) + "Style";
    }
    break;
  case RecentGroup:
    // The list may be shorter than when the menu was filled. An index past its end leaves the name
    // empty, and the font is then not changed; the other groups are guarded the same way.
    if (size_t(index) < themes::RecentFonts().Count())
      name = themes::RecentFonts().GetFont(size_t(index));
    break;
  case WebSafeGroup:
    if (index < int(std::size(themes::StandardWebFonts)))
      name = themes::StandardWebFonts[index];
    break;
  default:
    if (const TWebReportEngine *engine = ReportManager().Engine()) {
      std::vector<std::string> names = engine->FontNames();
      std::erase(names, std::string());
      if (size_t(index) < names.size())
        name = names[size_t(index)];
    }
  }
  if (name.empty())
    return;
  properties.SetValue("Name", name);
  properties.SetValue("Style", style);
  // Comes after both values are stored, so that the font is brought in line with the new name and
  // style together.
  controls::SyncVCLFont(*font);
  target.Invalidate();
  // Only a click counts as use; hovering over the list does not fill the recent fonts.
  if (!preview)
    themes::RecentFonts().AddRecentFont(name);
}

void TFontNameGallery::RestoreTarget(controls::TBRControl &target) {
  // The snapshot goes back first and the saved font data second, so the saved size, style and name
  // have the last word.
  TPropertyGalleryController::RestoreTarget(target);
  for (auto saved = FSaved.begin(); saved != FSaved.end(); ++saved)
    if (saved->Target == &target) {
      if (controls::TBRFont *font = FontOf(target))
        controls::ApplyFontData(*font, saved->Size, saved->Style, saved->Name);
      FSaved.erase(saved);
      target.Invalidate();
      break;
    }
}

void TFontNameGallery::ItemClick(const std::string &key) {
  if (key == "MoreFonts" || key == "EditThemeFonts") {
    // The commands keep to the same locks as the fonts, but skip the restore and the change group
    // of the base class. A command that the site does not set does nothing.
    if (SelectLock() > 0 || Refreshing())
      return;
    const std::function<void()> &command = key == "MoreFonts" ? GallerySite().MoreFonts : GallerySite().EditThemeFonts;
    if (command)
      command();
    return;
  }
  TPropertyGalleryController::ItemClick(key);
}

// ---- the border galleries ----

namespace {

bool HasProperty(const controls::TBRControl &control, const char *name) { return PropertyOf(control, name); }

int32_t Pixels(int count) { return controls::RichTextLengthToUnits(uint8_t(0), count); }

uint8_t SidesOfItem(int n) {
  // Items come in fours: n % 4 is the first side and n / 4 + 1 the number of sides, going round.
  // Bits 0 to 3 are left, top, right and bottom, so n = 7 starts at bottom with two sides: 8 + 1 =
  // 9, "Bottom + Left".
  const int start = n % 4, count = n / 4 + 1;
  uint8_t sides = 0;
  for (int i = 0; i < count; ++i)
    sides |= uint8_t(1 << ((start + i) % 4));
  return sides;
}

} // namespace

int ItemOfSides(uint8_t sides) {
  sides &= 15;
  int count = 0;
  for (int side = 0; side < 4; ++side)
    count += (sides >> side) & 1;
  if (count == 0)
    return 0;
  // The reverse of SidesOfItem: looks for a start from which COUNT sides in a row are set. For 9
  // the count is 2 and start 3 fits, which gives 1 * 4 + 3 = 7.
  for (int start = 0; start < 4; ++start) {
    bool inside = true;
    for (int i = 0; i < count && inside; ++i)
      inside = (sides >> ((start + i) % 4)) & 1;
    if (inside)
      return (count - 1) * 4 + start;
  }
  // Opposite sides form no such run: left and right (5) end here and give 4, the first item with
  // two sides.
  return (count - 1) * 4;
}

TBorderWidthGallery::TBorderWidthGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiBorderWidth", clock) {
  FGroups.resize(1);
  for (int width = 1; width <= 6; ++width) {
    TGalleryItem item;
    item.Key = "BorderWidth" + std::to_string(width);
    item.Caption = std::to_string(width) + " px";
    item.Value = width;
    FGroups[0].Items.push_back(item);
  }
  FGroups[0].HeaderVisible = false;
  FItemsStale = false;
}

void TBorderWidthGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool) {
  if (!HasProperty(target, "BorderWidth"))
    return;
  target.SetBorderWidth(Pixels(item.Value));
  // A width does not show without a style, so a missing one becomes single; a style already chosen
  // is kept. TBorderStyleGallery does the same the other way round.
  if (HasProperty(target, "BorderStyle") && target.BorderStyle() == controls::THTMLBorderStyle::bsNone)
    target.SetBorderStyle(controls::THTMLBorderStyle::bsSingle);
  target.Invalidate();
}

TBorderStyleGallery::TBorderStyleGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiBorderStyle", clock) {
  using enum controls::THTMLBorderStyle;
  const std::pair<const char *, controls::THTMLBorderStyle> styles[] = {
      {"Single", bsSingle}, {"Dashed", bsDashed}, {"Dotted", bsDotted}, {"Inset", bsInSet}, {"Outset", bsOutSet}};
  FGroups.resize(1);
  for (const auto &[caption, style] : styles) {
    TGalleryItem item;
    item.Key = std::string("BorderStyle") + caption;
    item.Caption = caption;
    // The enum value travels as a number, and ApplyItem casts it back; the items must hold nothing
    // but values of that enum.
    item.Value = int(style);
    FGroups[0].Items.push_back(item);
  }
  FGroups[0].HeaderVisible = false;
  FItemsStale = false;
}

void TBorderStyleGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool) {
  if (!HasProperty(target, "BorderStyle"))
    return;
  target.SetBorderStyle(controls::THTMLBorderStyle(item.Value));
  // The counterpart of the width gallery: a style on a border of width 0 would not show, so the
  // width becomes 1.
  if (HasProperty(target, "BorderWidth") && target.BorderWidth() == 0)
    target.SetBorderWidth(Pixels(1));
  target.Invalidate();
}

TBorderSidesGallery::TBorderSidesGallery(TGalleryClock &clock) : TPropertyGalleryController("rgiBorders", clock) {
  FGroups.resize(2);
  FGroups[0].Caption = "All Sides";
  FGroups[1].Caption = "Sides Variations";
}

void TBorderSidesGallery::UpdateItems() {
  static const char *const names[] = {"Left", "Top", "Right", "Bottom"};
  // The items are built only when stale, but the mark below is set at each call, since it depends
  // on the selected control.
  if (FItemsStale) {
    FGroups[0].Items.clear();
    TGalleryItem all, none;
    all.Key = "AllSides";
    all.Caption = "All Sides";
    all.Value = 15;
    none.Key = "NoSides";
    none.Caption = "No Border Sides";
    none.Value = 0;
    FGroups[0].Items = {all, none};
    FGroups[1].Items.clear();
    // Twelve items cover one, two and three neighbouring sides with four starts each. The caption
    // walks the sides as SidesOfItem does, so text and value agree. None and all four have items
    // of their own above.
    for (int n = 0; n < 12; ++n) {
      TGalleryItem item;
      item.Key = "Sides" + std::to_string(n);
      item.Value = SidesOfItem(n);
      for (int i = 0; i < n / 4 + 1; ++i)
        item.Caption += (i ? " + " : "") + std::string(names[(n % 4 + i) % 4]);
      FGroups[1].Items.push_back(item);
    }
    FItemsStale = false;
  }
  controls::TBRControl *first = FirstTarget();
  // Without a target all sides are marked. The mask drops any bits beyond the four sides.
  const uint8_t sides = first ? uint8_t(first->BorderSides() & 15) : uint8_t(15);
  BeginSelect();
  // 15 and 0 are handled first, so ItemOfSides is asked only for one to three sides and its result
  // names one of the twelve items.
  SelectItem(sides == 15 ? "AllSides" : sides == 0 ? "NoSides" : "Sides" + std::to_string(ItemOfSides(sides)));
  EndSelect();
}

void TBorderSidesGallery::ApplyItem(controls::TBRControl &target, const TGalleryItem &item, int, bool) {
  target.SetBorderSides(controls::THTMLBorderSides(item.Value));
  target.Invalidate();
}

// ---- the registry ----

std::vector<TRibbonGalleryController *> GalleryControllers() {
  std::vector<TRibbonGalleryController *> list;
  for (const auto &controller : Registry())
    list.push_back(controller.get());
  return list;
}

TRibbonGalleryController &RegisterGalleryController(std::unique_ptr<TRibbonGalleryController> controller) {
  Registry().push_back(std::move(controller));
  // The reference stays good when more controllers are registered: the vector may move its
  // pointers, but not the objects they own.
  return *Registry().back();
}

TRibbonGalleryController *FindGalleryController(const std::string &name) {
  // Names are not checked for duplicates on registering; the first one registered is found.
  for (const auto &controller : Registry())
    if (controller->Name() == name)
      return controller.get();
  return nullptr;
}

void InvalidateAllGalleries() {
  for (const auto &controller : Registry())
    controller->Invalidate();
}

void FreeGalleryControllers() {
  // Destroys the newest first, in a fixed order. Pointers and references given out earlier end
  // here, so no combo box or menu may use a controller afterwards.
  while (!Registry().empty())
    Registry().pop_back();
}

// ---- the drop-down menus ----

namespace {

QIcon Swatch(int32_t color, int side) {
  QPixmap picture(side, side);
  // No Color shows as an empty frame, since only the grey outline below is drawn.
  if (color == themes::NoColor)
    picture.fill(Qt::transparent);
  else
    picture.fill(QColor(themes::RedOf(color), themes::GreenOf(color), themes::BlueOf(color)));
  QPainter painter(&picture);
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(0, 0, side - 1, side - 1);
  return QIcon(picture);
}

// The mouse entering and leaving the drop-down.
class TMenuWatcher : public QObject {
public:
  TMenuWatcher(QMenu &menu, TRibbonGalleryController &controller) : QObject(&menu), FController(controller) {
    setObjectName(QStringLiteral("GalleryWatcher"));
    // The watcher is a child of the menu and ends with it. It holds the controller by reference,
    // so the controller must outlive the menu.
    menu.installEventFilter(this);
    // Closing the drop-down leaves the gallery.
    connect(&menu, &QMenu::aboutToHide, this, [this] {
      // This starts the 200 ms wait before a restore. A menu closed without a choice gives the
      // controls their old look that way, while a click stops the wait in time.
      FController.HandleMouseLeave();
      FController.HandleCloseUp();
    });
  }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Enter)
      FController.HandleMouseEnter();
    else if (event->type() == QEvent::Leave)
      FController.HandleMouseLeave();
    // The events are only observed; the menu still handles them.
    return false;
  }

private:
  TRibbonGalleryController &FController;
};

// A swatch button that hovers its action when the mouse comes onto it.
class TSwatchButton : public QToolButton {
public:
  using QToolButton::QToolButton;

protected:
  void enterEvent(QEnterEvent *event) override {
    QToolButton::enterEvent(event);
    // hover emits the action's hovered signal, which connectItem ties to HandleItemMouseOver, so a
    // swatch previews like an ordinary menu item.
    if (defaultAction())
      defaultAction()->hover();
  }
};

// A sub-menu of the drop-down driven by a controller of its own, kept
// across fillings of the drop-down (its name: the controller's and
// "Popup").
void AddGallerySubMenu(QMenu &menu, const char *caption, TRibbonGalleryController &controller) {
  const QString name = QString::fromStdString(controller.Name()) + "Popup";
  // Clearing the parent menu takes the entry away but leaves the sub-menu as its child. Finding it
  // by name avoids a second one and a second connection at each filling.
  QMenu *sub = menu.findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
  if (!sub) {
    sub = new QMenu(caption, &menu);
    sub->setObjectName(name);
    // Filled at each opening, so that the marks fit the controls selected then. The filling also
    // gives the sub-menu a watcher for its own controller.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, &controller] {
      sub->clear();
      FillGalleryMenu(*sub, controller);
    });
  }
  // Added again at each filling. Without "Popup" the entry carries the controller's name, such as
  // "rgiBorderWidth".
  menu.addMenu(sub)->setObjectName(name.chopped(5));
}

} // namespace

void FillGalleryMenu(QMenu &menu, TRibbonGalleryController &controller) {
  // The same menu is filled many times; a second watcher would report each entering, leaving and
  // closing twice.
  if (!menu.findChild<QObject *>(QStringLiteral("GalleryWatcher"), Qt::FindDirectChildrenOnly))
    new TMenuWatcher(menu, controller);
  // Must come before Groups is read: for the property galleries it leads to collecting the
  // targets, and items and marks are to be current.
  controller.HandlePopup();
  auto *picker = dynamic_cast<TColorPickerController *>(&controller);
  QPointer<QMenu> guard(&menu);
  // Clicking: the drop-down closes first (its leave then waits), the click
  // stops the wait.
  auto connectItem = [&](QAction *action, const std::string &key) {
    action->setObjectName(QString::fromStdString(key));
    // The key is copied into the lambdas, because the items may be made again while the menu is
    // open. The controller is held by reference.
    QObject::connect(action, &QAction::hovered, &menu, [&controller, key] { controller.HandleItemMouseOver(key); });
    QObject::connect(action, &QAction::triggered, &menu, [&controller, guard, key] {
      // A tool button inside a menu does not close it when clicked, so the swatches need this.
      if (guard && guard->isVisible())
        guard->close();
      controller.HandleGroupItemClick(key);
    });
  };
  if (picker) {
    auto *holder = new QWidgetAction(&menu);
    holder->setObjectName("ColorSwatches");
    // Has no parent yet; setDefaultWidget hands it to the holder action. Buttons and swatch
    // actions are its children, so clearing the menu removes them all.
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(6, 4, 6, 4);
    // Counts on across the groups; each group begins in a new row, below its header if it shows
    // one.
    int row = 0;
    for (const TGalleryGroup &group : controller.Groups()) {
      if (group.Items.empty())
        continue;
      if (group.HeaderVisible && !group.Caption.empty())
        layout->addWidget(new QLabel("<b>" + QString::fromStdString(group.Caption) + "</b>"), row++, 0, 1, 10);
      int column = 0;
      for (const TGalleryItem &item : group.Items) {
        // A shade the theme lacks keeps its cell empty, so the shades after it stay under their
        // base colour.
        if (!item.Present) {
          if (++column == 10) {
            column = 0;
            ++row;
          }
          continue;
        }
        auto *action = new QAction(Swatch(picker->ItemColor(item), 14), QString::fromStdString(item.Caption), grid);
        action->setCheckable(true);
        action->setChecked(item.Selected);
        connectItem(action, item.Key);
        auto *button = new TSwatchButton(grid);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(14, 14));
        button->setToolTip(action->text());
        layout->addWidget(button, row, column);
        if (++column == 10) {
          column = 0;
          ++row;
        }
      }
      // Closes a row that is partly filled. After exactly ten items the row was already advanced
      // and column is 0; after twelve, column is 2 and one more step is needed.
      if (column)
        ++row;
    }
    holder->setDefaultWidget(grid);
    menu.addAction(holder);
    menu.addSeparator();
    QAction *none = menu.addAction(Swatch(themes::NoColor, 16), QString::fromStdString(picker->GetNoColorCaption()));
    none->setObjectName("NoColor");
    none->setCheckable(true);
    none->setChecked(picker->NoColorDown());
    none->setEnabled(picker->NoColorEnabled());
    // Goes straight to the picker and not through connectItem, so hovering over it previews
    // nothing. The same holds for the two entries below.
    QObject::connect(none, &QAction::triggered, &menu, [picker] { picker->NoColorClick(); });
    menu.addSeparator();
    QAction *more = menu.addAction("&More Colors...");
    more->setObjectName("MoreColors");
    QObject::connect(more, &QAction::triggered, &menu, [picker] { picker->MoreColorsClick(); });
    QAction *edit = menu.addAction("Edit Color Theme");
    edit->setObjectName("EditColorTheme");
    // The same condition that EditColorThemeClick tests, so the entry is enabled only when a click
    // would do something.
    edit->setEnabled(GallerySite().Theme && GallerySite().Theme() && GallerySite().EditColorTheme);
    QObject::connect(edit, &QAction::triggered, &menu, [picker] { picker->EditColorThemeClick(); });
    // The border's width, style and sides belong to controllers of their own and are reached from
    // the border colour drop-down only.
    if (dynamic_cast<TBorderColorPickerController *>(picker)) {
      menu.addSeparator();
      AddGallerySubMenu(menu, "&Width", GetGalleryController<TBorderWidthGallery>());
      AddGallerySubMenu(menu, "&Style", GetGalleryController<TBorderStyleGallery>());
      AddGallerySubMenu(menu, "Sides", GetGalleryController<TBorderSidesGallery>());
    }
    return;
  }
  for (const TGalleryGroup &group : controller.Groups()) {
    if (group.HeaderVisible && !group.Caption.empty())
      menu.addSection(QString::fromStdString(group.Caption));
    for (const TGalleryItem &item : group.Items) {
      QAction *action = menu.addAction(QString::fromStdString(item.Caption));
      // Null means the item has no picture, and the entry shows its text alone.
      if (const QImage *picture = controller.ItemPicture(item.Key))
        action->setIcon(QIcon(QPixmap::fromImage(*picture)));
      if (!item.FontFamily.empty()) {
        // A font item is written in its own face, at one size, so that the list shows what each
        // font looks like.
        QFont font(QString::fromStdString(item.FontFamily));
        font.setPointSize(10);
        action->setFont(font);
      }
      // Checkable only to show the mark. Qt flips it on a click, and the next filling sets it
      // again from the item.
      action->setCheckable(true);
      action->setChecked(item.Selected);
      connectItem(action, item.Key);
    }
  }
}

} // namespace bravel::themes::gui
