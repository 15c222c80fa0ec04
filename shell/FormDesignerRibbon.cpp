// The form designer's ribbon groups that edit the selected controls, and
// the theme editors on the project's design theme.
#include "shell/FormDesignerRibbon.h"

#include "shell/DocumentTabs.h"
#include "shell/ItemEditorForm.h"
#include "shell/RibbonBar.h"
#include "shell/RibbonHelpers.h"
#include "shell/RobotEvents.h"
#include "shell/ThemeGalleries.h"
#include "shell/ThumbnailsMgr.h"

#include "controls/Band.h"
#include "controls/ColorTexts.h"
#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/ControlImageEffect.h"
#include "controls/ControlStyle.h"
#include "controls/SubForm.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "controls/gui/DesignPainter.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/Bitmap.h"
#include "designers/Background.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/DesignerHooks.h"
#include "designers/gui/FormDesigner.h"
#include "foundation/Folders.h"
#include "foundation/Processes.h"
#include "foundation/XMLIniFile.h"
#include "shell/EnvironmentOptions.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/Vapp.h"
#include "themes/ColorModels.h"
#include "themes/ThemeEditing.h"
#include "themes/ThemeReferences.h"
#include "themes/RecentFonts.h"
#include "themes/ThemeStyles.h"
#include "themes/effects/EffectGalleries.h"
#include "themes/effects/ImageEffect.h"
#include "themes/Themes.h"
#include "themes/gui/BackgroundEditor.h"
#include "themes/gui/BackgroundGalleries.h"
#include "themes/gui/ColorDialogs.h"
#include "themes/gui/EffectOptions.h"
#include "themes/gui/GalleryComboBox.h"
#include "themes/gui/GalleryControllers.h"
#include "themes/gui/HyperlinkDialog.h"
#include "themes/gui/OrientationGallery.h"
#include "themes/gui/StylesDialog.h"
#include "themes/gui/ThemeFontEditor.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <typeinfo>

namespace bravel::shell {

// Ties ribbon item names to handlers, gallery fillers and state queries that act on whatever the
// active designer has selected. InstallFormDesignerRibbon does the wiring once; from then on
// FormDesignerItemState and FontComboState say what is enabled or pressed. Property and style
// edits from the handlers go through EditSelection, which reads the selection afresh and puts the
// writes into one BeginChange and EndChange pair. Galleries reach the designer through the
// callbacks InstallGallerySite sets, and GRefreshing stops a picker that is being loaded from
// writing back. Theme edits end in WriteProjectThemePart, background edits in the project's
// application object, which is saved and then announced.
designers::gui::TDesignedFormDesignerFrame *ActiveDesignerFrame() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs && tabs->Panel() ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  // A form without an editor leaves here, before VisibleFrame is called through the pointer. The
  // cast below turns a visible frame of another kind into null as well, so callers take null as
  // "no form designer in front".
  if (!form || !form->Item().Editor)
    return nullptr;
  return dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(form->Item().Editor->VisibleFrame());
}

namespace {

using controls::TBRControl;
using designers::gui::TDCFormDesigner;

// Looked up anew at each call and not kept, so a handler installed once follows whichever designer
// is active when it runs. Callers test the result for null.
designers::gui::TDCFormDesigner *Designer() { return designers::gui::GetActiveDesigner(); }

// The list is a copy made at the call, so a loop over it is not disturbed if an edit changes the
// designer's own selection. Without a designer it is empty.
std::vector<TBRControl *> Selection() {
  TDCFormDesigner *designer = Designer();
  return designer ? designer->Selection() : std::vector<TBRControl *>{};
}

// Stands for the whole selection wherever a button, combo or gallery can show one value; null when
// nothing is selected.
TBRControl *FirstSelected() {
  const std::vector<TBRControl *> selection = Selection();
  return selection.empty() ? nullptr : selection.front();
}

// Null means either that the registry does not know the component's class or that the class has no
// such property. The readers and writers below treat both alike.
const component::TPropertyInfo *PropertyOf(const component::TComponent &component, const std::string &name) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  return cls ? cls->FindProperty(name) : nullptr;
}

// A published property of that name that the designer's filters do not hide.
bool HasVisibleProperty(const TBRControl &control, const std::string &name) {
  // Without an active designer there are no filters to ask, and a published property counts as
  // visible.
  TDCFormDesigner *designer = Designer();
  return PropertyOf(control, name) && (!designer || designer->IsPropertyVisible(&control, name));
}

// The test for an empty selection is needed because std::all_of is true for an empty range, which
// would enable buttons with nothing selected. A true result also means FirstSelected() is not
// null; CommonAlignment and EditHyperlinkCommand rely on that when they dereference it.
bool AllSelectedHaveProperty(const std::string &name) {
  const std::vector<TBRControl *> selection = Selection();
  return !selection.empty() && std::all_of(selection.begin(), selection.end(), [&](TBRControl *control) {
    return HasVisibleProperty(*control, name);
  });
}

// The page, form, report or widget itself is selected.
bool RootSelected() {
  TDCFormDesigner *designer = Designer();
  if (!designer)
    return false;
  // Both sides are compared as TComponent pointers, so the addresses refer to the same base
  // object.
  const component::TComponent *root = &designer->Root();
  // One hit is enough: the root selected together with two buttons still gives true, which
  // switches off the font, border and effect items.
  for (TBRControl *control : Selection())
    // A widget's design is its designer root inside the design window.
    if (static_cast<const component::TComponent *>(control) == root ||
        dynamic_cast<controls::TWidgetDesigner *>(control))
      return true;
  return false;
}

// The fallback is returned for a missing property, a property without a getter, and a value that
// is not held as int64_t, since get_if converts nothing. The default of -1 doubles as "no value"
// for the alignment and placement buttons; the opacity passes 100 and the colours pass NoColor.
int64_t IntegerOf(const TBRControl &control, const std::string &name, int64_t fallback = -1) {
  const component::TPropertyInfo *property = PropertyOf(control, name);
  if (!property || !property->Get)
    return fallback;
  const component::TValue value = property->Get(control);
  const int64_t *number = std::get_if<int64_t>(&value);
  return number ? *number : fallback;
}

// Works like IntegerOf with an empty string as the fallback, so a property that is missing and one
// that is empty look the same to the caller.
std::string TextOf(const TBRControl &control, const std::string &name) {
  const component::TPropertyInfo *property = PropertyOf(control, name);
  if (!property || !property->Get)
    return {};
  const component::TValue value = property->Get(control);
  const std::string *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

// Does nothing when the property is missing or has no setter, so one value can be sent across a
// mixed selection. It opens no change itself: callers run it inside EditSelection or, for the
// opacity, inside the change OpenEffectOptions holds open.
void SetValue(TBRControl &control, const std::string &name, component::TValue value) {
  const component::TPropertyInfo *property = PropertyOf(control, name);
  if (property && property->Set)
    property->Set(control, value);
}

// A published "Font", else the font of a control that shows a text (web
// controls keep their font in their styles rather than publishing it).
bool HasFont(const TBRControl &control) {
  return HasVisibleProperty(control, "Font") || HasVisibleProperty(control, "Caption") ||
         HasVisibleProperty(control, "Text");
}

// The published Font is used whenever it can be read, even if the control passed HasFont by its
// Caption or Text; control.Font() is the way for classes that publish none. The result can still
// be null when the property holds no TBRFont, so callers test it.
controls::TBRFont *FontOf(const TBRControl &control) {
  if (!HasFont(control))
    return nullptr;
  const component::TPropertyInfo *property = PropertyOf(control, "Font");
  if (!property || !property->Get)
    return control.Font();
  const component::TValue value = property->Get(control);
  const auto *object = std::get_if<component::TPersistent *>(&value);
  return object ? dynamic_cast<controls::TBRFont *>(*object) : nullptr;
}

// Asks HasFont and not FontOf, so true does not promise a font object for each control. The edits
// test FontOf once more per control.
bool AllSelectedHaveFont() {
  const std::vector<TBRControl *> selection = Selection();
  return !selection.empty() &&
         std::all_of(selection.begin(), selection.end(), [](TBRControl *control) { return HasFont(*control); });
}

// One grouped designer change (one undo step) over the selected controls
// that have the property, then the designer's modified notification; the
// group closes also when an edit raises.
void EditSelection(const std::string &property, const std::function<void(TBRControl &)> &edit) {
  TDCFormDesigner *designer = Designer();
  std::vector<TBRControl *> targets;
  // The targets are picked before the change opens. An empty property name takes the whole
  // selection and leaves the choice to the callback; "Font" goes through HasFont, so that controls
  // which keep their font unpublished are not lost.
  for (TBRControl *control : Selection())
    if (property.empty() || (property == "Font" ? HasFont(*control) : HasVisibleProperty(*control, property)))
      targets.push_back(control);
  // Nothing is opened for an empty target list, so an edit that applies nowhere leaves no empty
  // undo step and no modified mark.
  if (targets.empty())
    return;
  if (designer)
    designer->BeginChange(std::vector<component::TComponent *>(targets.begin(), targets.end()), false, {});
  // BeginChange needs its EndChange on the throwing path too. The exception then goes on to the
  // caller, and Modified is not reached; nothing here takes back the controls edited before the
  // throw.
  try {
    for (TBRControl *control : targets)
      edit(*control);
  } catch (...) {
    if (designer)
      designer->EndChange();
    throw;
  }
  if (!designer)
    return;
  // The change is closed before Modified is sent, so the notification follows a finished change.
  // The selection marks and the form are redrawn last, from the new values.
  designer->EndChange();
  designer->Modified();
  designer->RefreshSelectionMarks();
  designer->Form().update();
}

bool FontEnabled() { return !RootSelected() && AllSelectedHaveFont(); }

// Bold 1, italic 2, underline 4, strike-out 8.
struct TStyleItem {
  const char *Name;
  controls::TFontStyles Bit;
};
// The bits are tested and set as plain masks, so an entry has to be a single bit: bold with
// underline is stored as 1 | 4 = 5. FontDialogCommand spells out the same four values and has to
// change with this table.
constexpr TStyleItem StyleItems[] = {{"dxBarButtonBold", 1},
                                     {"dxBarButtonItalic", 2},
                                     {"dxBarButtonUnderline", 4},
                                     {"dxBarButtonStriketrough", 8}};

// The first control decides for a mixed selection. With a bold first control and a plain second
// one the button shows pressed, and a press then clears bold on both.
bool StyleDown(controls::TFontStyles bit) {
  TBRControl *first = FirstSelected();
  controls::TBRFont *font = first && FontEnabled() ? FontOf(*first) : nullptr;
  return font && (font->Style() & bit);
}

// The other style bits of each font are kept: a style of 5 with underline taken off is 5 & ~4 = 1,
// still bold. The casts are there because the bit operators work on promoted integers.
void SetStyle(controls::TFontStyles bit, bool down) {
  EditSelection("Font", [&](TBRControl &control) {
    if (controls::TBRFont *font = FontOf(control))
      font->SetStyle(down ? controls::TFontStyles(font->Style() | bit) : controls::TFontStyles(font->Style() & ~bit));
  });
}

// Each font is scaled from its own size, so a selection keeps its proportions: sizes 10 and 20
// with a step of 10 become 11 and 22.
void ScaleFontSize(int step) {
  EditSelection("Font", [&](TBRControl &control) {
    if (controls::TBRFont *font = FontOf(control))
      controls::SetSizeStored(*font, ScaledFontSize(font->Size(), step));
  });
}

// -1 when the root is selected or a control has no visible "Alignment".
int CommonAlignment() {
  // The value returned is that of the first control, and the others are tested for having the
  // property, not for having the same value. The dereference below holds because
  // AllSelectedHaveProperty refuses an empty selection.
  if (RootSelected() || !AllSelectedHaveProperty("Alignment"))
    return -1;
  return int(IntegerOf(*FirstSelected(), "Alignment"));
}

// "Alignment" values: 0 left, 1 right, 2 centre.
struct TAlignItem {
  const char *Name;
  int Value;
};
// The entries follow the item names and not the values: centre stands second with the value 2.
// Code has to read Value and must not use the position.
constexpr TAlignItem AlignItems[] = {
    {"dxBarButtonAlignmentLeft", 0}, {"dxBarButtonAlignmentCenter", 2}, {"dxBarButtonAlignmentRight", 1}};

// The placement buttons: the property and the value each sets. "Left
// side" and "Top side" set the justified value 1; 0 is no placement.
struct TPlacementItem {
  const char *Name, *Property;
  int Value;
};
// Both rows use the values 1 to 5, so a button is told apart by its property and value together.
// The numbers are written to the property as they stand and have to match its own numbering.
constexpr TPlacementItem PlacementItems[] = {
    {"dxBarLargeButton_HAlignLeft", "HorizontalPlacement", 1},
    {"dxBarLargeButton_HAlignRight", "HorizontalPlacement", 2},
    {"dxBarLargeButton_HAlignJustify", "HorizontalPlacement", 3},
    {"dxBarLargeButton_HAlignCenter", "HorizontalPlacement", 4},
    {"dxBarLargeButton_HAlignRelative", "HorizontalPlacement", 5},
    {"dxBarLargeButton_VAlignTop", "VerticalPlacement", 1},
    {"dxBarLargeButton_VAlignBottom", "VerticalPlacement", 2},
    {"dxBarLargeButton_VAlignJustify", "VerticalPlacement", 3},
    {"dxBarLargeButton_VAlignCenter", "VerticalPlacement", 4},
    {"dxBarLargeButton_VAlignRelative", "VerticalPlacement", 5}};

// The value every selected control has, else -1.
int CommonPlacement(const std::string &property) {
  if (!AllSelectedHaveProperty(property))
    return -1;
  // Two controls with 2 and 2 give 2; with 2 and 3 they give -1, which turns the row off. A common
  // 0, no placement, is a valid answer and keeps the row enabled.
  const std::vector<TBRControl *> selection = Selection();
  const int64_t first = IntegerOf(*selection.front(), property);
  for (TBRControl *control : selection)
    if (IntegerOf(*control, property) != first)
      return -1;
  return int(first);
}

// Looks at the kind of the first control alone, where sub-forms and bands are refused.
// FormDesignerItemState adds the test that the whole selection has "BorderColor".
bool CanEditBorder() {
  TBRControl *first = FirstSelected();
  return first && !dynamic_cast<controls::TWebSubForm *>(first) && !dynamic_cast<controls::TWebBand *>(first) &&
         !RootSelected();
}

// Differs from CanEditBorder in that a band may take a body colour; sub-forms and the root are
// refused here too.
bool BodyColorEnabled() {
  TBRControl *first = FirstSelected();
  return first && !RootSelected() && !dynamic_cast<controls::TWebSubForm *>(first);
}

// The three colour galleries: the property each sets.
enum class TColorTarget { ctText, ctBody, ctBorder };
struct TColorGallery {
  const char *Name;
  TColorTarget Target;
};
// One table drives the item names, the drop-down fillers and the colour handlers. A new target
// also needs its picker in PickerOf and its property in CurrentColorText, which treats whatever is
// neither text nor body as the border.
constexpr TColorGallery ColorGalleries[] = {{"dxRibbonGalleryItemFontColor", TColorTarget::ctText},
                                            {"dxRibbonGalleryItemBackColor", TColorTarget::ctBody},
                                            {"dxRibbonGalleryItemBorderColor", TColorTarget::ctBorder}};

// The selection's colour as the pickers hold it: a theme reference stays
// one.
std::string CurrentColorText(TColorTarget target) {
  // The answer is text in two forms: a theme reference, or a colour number in decimal, such as
  // "255". An empty selection gives NoColor in the second form.
  TBRControl *first = FirstSelected();
  if (!first)
    return std::to_string(themes::NoColor);
  if (target == TColorTarget::ctText) {
    controls::TBRFont *font = FontOf(*first);
    if (!font)
      return std::to_string(themes::NoColor);
    // The stored text is looked at before the number, because Color() gives just a number and the
    // link to the theme would be lost in the picker.
    const std::string stored = font->ColorText();
    return themes::IsThemeReference(stored) ? themes::StripThemePrefix(stored) : std::to_string(font->Color());
  }
  const char *property = target == TColorTarget::ctBody ? "Color" : "BorderColor";
  if (!PropertyOf(*first, property))
    return std::to_string(themes::NoColor);
  // The themed text wins when there is one. Without themed properties, or with an empty text for
  // this property, the plain number of the property is used, and NoColor stands in if it cannot be
  // read.
  const controls::TWebControlThemedProperties *values = first->FindThemedProperties();
  const std::string text = values ? values->GetValue(property) : std::string();
  return text.empty() ? std::to_string(IntegerOf(*first, property, themes::NoColor)) : text;
}

// Set while the pickers take the selection's colours: their colour changes
// then write nothing back.
bool GRefreshing = false;

// The border case leaves the switch and shares the last return, so there is a return on every
// path, also for a value outside the enumeration.
themes::gui::TColorPickerController &PickerOf(TColorTarget target) {
  switch (target) {
  case TColorTarget::ctText:
    return themes::gui::GetGalleryController<themes::gui::TFontColorPickerController>();
  case TColorTarget::ctBody:
    return themes::gui::GetGalleryController<themes::gui::TBackColorPickerController>();
  case TColorTarget::ctBorder:
    break;
  }
  return themes::gui::GetGalleryController<themes::gui::TBorderColorPickerController>();
}

// The drop-down of a colour gallery: the picker takes the first selected
// control's colour, makes its items from the current theme and fills the
// menu.
void FillColorGallery(QMenu &menu, TColorTarget target) {
  themes::gui::TColorPickerController &picker = PickerOf(target);
  picker.Invalidate();
  // SetColorText raises the picker's colour change, and the handler from InstallGallerySite skips
  // ApplyColor while this flag is set. Without it, opening the drop-down could write the first
  // control's colour to the whole selection as a change.
  GRefreshing = true;
  try {
    picker.SetColorText(CurrentColorText(target));
  } catch (...) {
    // Cleared on the throwing path as well; a flag left set would make later colour choices write
    // nothing.
    GRefreshing = false;
    throw;
  }
  GRefreshing = false;
  themes::gui::FillGalleryMenu(menu, picker);
}

// The project's own theme comes first, the theme manager's current one is the substitute. With no
// project theme and no theme manager the result is null.
themes::TDesignTheme *GalleryTheme() {
  themes::TDesignTheme *theme = ProjectDesignTheme();
  if (!theme && themes::ThemeManagerExists())
    theme = themes::ThemeManager().GetCurrentTheme();
  return theme;
}

// Whether the component is part of the design shown (its root or owned
// below it).
bool ActiveDesignHolds(const component::TComponent *component) {
  TDCFormDesigner *designer = Designer();
  if (!designer || !component)
    return false;
  // Goes down the ownership tree depth first. The component asked about is compared by address and
  // not followed, so the question can be put for a pointer a gallery has kept from earlier. The
  // lambda is held in a std::function because it has to call itself.
  const std::function<bool(const component::TComponent &)> holds = [&](const component::TComponent &owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      const component::TComponent *child = owner.Components(i);
      if (child == component || (child && holds(*child)))
        return true;
    }
    return false;
  };
  return component == &designer->Root() || holds(designer->Root());
}

void InstallGallerySite() {
  // The callbacks find the designer when they run, so filling the site once is enough for later
  // changes of designer. Without a designer the change, notify and redraw calls do nothing.
  themes::gui::TGallerySite &site = themes::gui::GallerySite();
  site.Selection = [] { return Selection(); };
  site.Refreshing = [] { return GRefreshing; };
  site.BeginChange = [](const std::vector<TBRControl *> &targets) {
    if (TDCFormDesigner *designer = Designer())
      designer->BeginChange(std::vector<component::TComponent *>(targets.begin(), targets.end()), false, {});
  };
  site.EndChange = [] {
    if (TDCFormDesigner *designer = Designer())
      designer->EndChange();
  };
  site.NotifyModified = [] {
    if (TDCFormDesigner *designer = Designer()) {
      designer->Modified();
      designer->RefreshSelectionMarks();
    }
  };
  site.IsLive = [](const TBRControl *control) { return ActiveDesignHolds(control); };
  // Kept apart from NotifyModified, so a gallery can repaint the form without marking the design
  // as modified.
  site.Redraw = [] {
    if (TDCFormDesigner *designer = Designer())
      designer->Form().update();
  };
  site.Theme = GalleryTheme;
  site.PickColor = [](int32_t &color) { return themes::gui::ShowWebColorDialog(color, 5, foundation::gui::MainForm()); };
  site.EditColorTheme = [] { EditColorThemeCommand(); };
  // One controller per gallery, made in the ribbon's order.
  themes::gui::GetGalleryController<themes::gui::TLetterSpacingGallery>();
  themes::gui::GetGalleryController<themes::gui::TBorderWidthGallery>();
  themes::gui::GetGalleryController<themes::gui::TBorderStyleGallery>();
  themes::gui::GetGalleryController<themes::gui::TBorderSidesGallery>();
  themes::gui::GetGalleryController<themes::gui::TDropDownGallery>();
  themes::gui::GetGalleryController<themes::gui::TButtonGallery>();
  // A colour chosen through the commands ("No Color", "More Colors...")
  // goes to the selection as one change.
  for (const TColorGallery &gallery : ColorGalleries)
    PickerOf(gallery.Target).OnColorChanged = [](themes::gui::TColorPickerController &picker) {
      if (!GRefreshing)
        picker.ApplyColor();
    };
}

struct TEffectGallery {
  const char *Name;
  themes::effects::TEffectGalleryKind Kind;
};
// The item name is also the key under which EffectGalleryOf registers the gallery's controller and
// finds it again, so a name must not be used twice here.
constexpr TEffectGallery EffectGalleries[] = {
    {"dxRibbonGradientGalleryItem", themes::effects::TEffectGalleryKind::egGradient},
    {"dxRibbonRoundCornersGalleryItem", themes::effects::TEffectGalleryKind::egRoundCorners},
    {"dxRibbonGlowGalleryItem", themes::effects::TEffectGalleryKind::egGlow},
    {"dxRibbonShadowGalleryItem", themes::effects::TEffectGalleryKind::egShadow},
    {"dxRibbonReflectionGalleryItem", themes::effects::TEffectGalleryKind::egReflection}};

// The first selected control takes image effects.
bool EffectsEnabled() {
  // The first control decides whether the items are on. Other selected controls that take no
  // effects are passed over during the write, in ApplyEffectPresetTo and SetAntiAliasing.
  TBRControl *first = FirstSelected();
  return first && !RootSelected() && first->AllowImageEffects();
}

// What the galleries' groups follow, from the first selected control's
// effect (made when missing).
themes::effects::TEffectGalleryContext EffectContext(themes::effects::TImageEffect *effect) {
  // Without an effect the default context is returned, so the presets can still be listed while
  // the gallery is disabled.
  themes::effects::TEffectGalleryContext context;
  if (!effect)
    return context;
  context.PictureMode = effect->DrawsOwnShape();
  const int32_t color = effect->GetColor();
  // NoColor is not a colour that can be split into components, so white takes its place; another
  // value is resolved to RGB first. The brightness below is worked out from this result and scaled
  // to a byte, so white, with a brightness of 1, gives 255.
  context.EffectColor = color == themes::NoColor ? 0xFFFFFF : int32_t(themes::ColorToRGB(color));
  context.ColorBrightness = themes::TAdobeColors::RoundHalfUp(
      themes::TAdobeColors::ColorToHsb(context.EffectColor).Brightness * 255);
  context.OuterShadows = effect->AcceptsTransform("ShadowTransform");
  return context;
}

// A control's effect shows the transformations of its current style item:
// that item's transformation of the transform, made (with its kind's
// defaults) and taken off the removed list when missing.
themes::TGraphicTransformation *StyleTransformation(TBRControl &control, const std::string &transform) {
  controls::TBRControlStyle *item = control.GetCurrentStyleItem();
  themes::TGraphicTransformations *list = item ? item->GetTransformations() : nullptr;
  if (!list)
    return nullptr;
  // A name left in the removed list would still mark the transformation as taken off after it is
  // made again. The loop runs backwards because Delete shifts the entries behind the deleted one.
  if (rtl::TStringList *removed = item->GetRemovedTransforms())
    for (int i = removed->Count() - 1; i >= 0; --i)
      if (rtl::SameText((*removed)[i], transform))
        removed->Delete(i);
  // The true asks for the transformation to be made when the list has none. The caller has to call
  // StyleTransformationsChanged once its writes are done, as nothing is announced here.
  return list->FindTransformation(transform, true);
}

// The item's transformation goes; one the theme's style gives is recorded
// as removed.
void RemoveStyleTransformation(TBRControl &control, const std::string &transform) {
  // The counterpart of StyleTransformation: it deletes the item's own entries and notes the name
  // as removed. It announces nothing either, so StyleTransformationsChanged has to follow.
  controls::TBRControlStyle *item = control.GetCurrentStyleItem();
  themes::TGraphicTransformations *list = item ? item->GetTransformations() : nullptr;
  if (!list)
    return;
  // Runs backwards so that a deletion does not make the loop skip the next entry; the names are
  // compared without regard to case.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (rtl::SameText(list->Item(i)->Transform(), transform))
      list->Delete(i);
  // The name is noted whether or not the item held an entry of its own, since deleting from the
  // item's list does not touch what a theme's style contributes. IndexOf keeps it from being added
  // twice.
  if (rtl::TStringList *removed = item->GetRemovedTransforms(); removed && removed->IndexOf(transform) < 0)
    removed->Add(transform);
}

// The closing step after either of the two functions above: first the style item is told, then an
// existing effect is refreshed, so that it works from the changed list.
void StyleTransformationsChanged(TBRControl &control) {
  if (controls::TBRControlStyle *item = control.GetCurrentStyleItem())
    item->TransformationsChanged();
  if (controls::TBRControlImageEffect *effect = control.ImageEffect())
    effect->Refresh();
}

// A preset written into one control's current style item.
void ApplyEffectPresetTo(TBRControl &control, const std::string &transform,
                         const themes::effects::TEffectPreset &preset) {
  // The test is made per control, because EditSelection with an empty property name and the
  // gallery's previews hand over controls without having asked this.
  if (!control.AllowImageEffects())
    return;
  themes::effects::TImageEffect *effect = control.GetImageEffect();
  if (!effect)
    return;
  if (preset.Remove) {
    RemoveStyleTransformation(control, transform);
  } else if (effect->AcceptsTransform(transform)) {
    themes::TGraphicTransformation *t = StyleTransformation(control, transform);
    if (!t)
      return;
    // Indexes and Values run in parallel and the shorter one ends the loop. With Indexes 0 and 3,
    // Values 10 and 20 and two parameters, parameter 0 becomes 10 and index 3 is skipped.
    // Parameters the preset does not name keep the value they had.
    for (size_t i = 0; i < preset.Indexes.size() && i < preset.Values.size(); ++i)
      if (preset.Indexes[i] < t->Parameters()->Count())
        t->Parameters()->SetValue(preset.Indexes[i], preset.Values[i]);
  }
  StyleTransformationsChanged(control);
}

// An image-effect gallery: its presets made again from the first
// control's effect each time the drop-down opens (groups as sections, each
// preset an item "GROUP_ITEM", the one matching the first control's
// transformation checked); a hover previews a preset on the selection.
class TEffectPresetGallery : public themes::gui::TPropertyGalleryController {
public:
  // The transformation's name is derived from the kind once; reading the current preset, drawing
  // the pictures and applying an item all use this one name.
  TEffectPresetGallery(const std::string &name, themes::effects::TEffectGalleryKind kind)
      : TPropertyGalleryController(name, themes::gui::QtGalleryClock()), FKind(kind),
        FTransform(themes::effects::GalleryTransformName(kind)) {}

  void UpdateItems() override {
    // When effects are not allowed the control counts as missing: the presets are still listed,
    // from a default context and without pictures, and FillEffectGallery turns the entries off.
    TBRControl *first = EffectsEnabled() ? FirstSelected() : nullptr;
    themes::effects::TImageEffect *effect = first ? first->GetImageEffect() : nullptr;
    const themes::effects::TEffectGalleryContext context = EffectContext(effect);
    const auto groups = themes::effects::EffectGalleryGroups(FKind, context);
    // A group number of -1 matches no item, as g starts at 0. It is set again when no preset fits,
    // because SelectCurrentPreset may have written to the two variables before it failed.
    int selectedGroup = -1, selectedItem = -1;
    if (!themes::effects::SelectCurrentPreset(FKind, effect ? effect->FindTransform(FTransform) : nullptr, context,
                                              groups, selectedGroup, selectedItem))
      selectedGroup = -1;
    FGroups.clear();
    FPresets.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
      if (!groups[g].Visible)
        continue;
      themes::gui::TGalleryGroup group;
      group.Caption = groups[g].Caption;
      // The test is on the group's number in the full list, so the very first group goes without a
      // header, and a later one has a header even if those before it are hidden.
      group.HeaderVisible = g > 0;
      for (size_t i = 0; i < groups[g].Items.size(); ++i) {
        themes::gui::TGalleryItem item;
        // Key and Value count differently. The key uses the numbers in the full list, the value is
        // the position in FPresets: with one item in group 0 and three in group 1, the last one
        // has the key "1_2" and the value 3.
        item.Key = std::to_string(g) + "_" + std::to_string(i);
        item.Caption = groups[g].Items[i].Caption;
        item.Selected = int(g) == selectedGroup && int(i) == selectedItem;
        item.Value = int(FPresets.size());
        FPresets.push_back(groups[g].Items[i]);
        group.Items.push_back(item);
      }
      FGroups.push_back(std::move(group));
    }
    // Has to come after the loop, because it walks FGroups and looks up FPresets through the
    // items' values.
    RenderPresetPictures(first);
    // Cleared last, so an exception on the way leaves the items marked as stale.
    FItemsStale = false;
  }

  const QImage *ItemPicture(const std::string &key) const override {
    // The pointer leads into FPictures and holds until RenderPresetPictures clears the map for the
    // next opening. Null means that the item has no picture, as when nothing is selected.
    const auto found = FPictures.find(key);
    return found == FPictures.end() ? nullptr : &found->second;
  }

  // Each preset on a copy of the first selected control, read from its
  // stream (no design holds the copy), drawn as a picture.
  void RenderPresetPictures(TBRControl *first) {
    FPictures.clear();
    const component::TClassInfo *cls = first ? component::TClassRegistry::Instance().ClassOf(*first) : nullptr;
    if (!cls)
      return;
    // The control is written once and read back for each preset, so one preset's changes do not
    // carry over into the next picture and the selected control itself is not altered.
    rtl::TMemoryStream stream;
    component::WriteComponent(stream, *first);
    const std::string bytes(stream.Bytes());
    controls::gui::TPaintOptions options;
    options.ShowBoundingRect = false;
    options.Offscreen = true;
    for (const themes::gui::TGalleryGroup &group : FGroups)
      for (const themes::gui::TGalleryItem &item : group.Items) {
        // Created without an owner; the unique_ptr frees the copy at the end of its round, on an
        // early return and on an exception.
        std::unique_ptr<component::TPersistent> made(cls->Create(nullptr));
        auto *copy = dynamic_cast<TBRControl *>(made.get());
        if (!copy)
          return;
        // A new stream for each copy, because reading moves the position and the second copy would
        // otherwise start at the end.
        rtl::TStringStream in(bytes);
        component::ReadComponent(in, *copy);
        copy->SetIsPreview(true);
        // The read brings back the control's place on its form, so the position is set to zero
        // afterwards; the copy is then rendered at the origin.
        copy->SetLeft(0);
        copy->SetTop(0);
        // Written straight to the copy and not through EditSelection, so drawing the pictures
        // opens no change and does not mark the design as modified.
        ApplyEffectPresetTo(*copy, FTransform, FPresets[size_t(item.Value)]);
        windowing::TBitmap bitmap;
        controls::gui::RenderToBitmap(*copy, bitmap, 0, 0, true, true, options);
        // The limit of 48 is the icon side FillEffectGallery sets for the menu. A picture of 96 by
        // 40 is reduced to 48 by 20; one that fits already is kept at its size.
        QImage picture = bitmap.Image();
        // A picture wider or taller than the gallery's squares is shown smaller.
        if (picture.width() > 48 || picture.height() > 48)
          picture = picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        FPictures[item.Key] = picture;
      }
  }

  // The value is a position in the preset list as it was when the item was made. An item without a
  // preset, or one past the end of a list rebuilt since, changes nothing.
  void ApplyItem(TBRControl &target, const themes::gui::TGalleryItem &item, int, bool) override {
    if (item.Value >= 0 && size_t(item.Value) < FPresets.size())
      ApplyEffectPresetTo(target, FTransform, FPresets[size_t(item.Value)]);
  }

  // The refresh has to follow the base class's work, so that the effect is brought into line with
  // what the control holds after the preview is taken back.
  void RestoreTarget(TBRControl &target) override {
    TPropertyGalleryController::RestoreTarget(target);
    if (controls::TBRControlImageEffect *effect = target.ImageEffect())
      effect->Refresh();
  }

private:
  themes::effects::TEffectGalleryKind FKind;
  std::string FTransform;
  std::map<std::string, QImage> FPictures;
  // Indexed by an item's Value. It is rebuilt in the same pass as FGroups, and one must not be
  // replaced without the other.
  std::vector<themes::effects::TEffectPreset> FPresets;
};

// Finds the controller by name or registers a new one, so installing the ribbon and each opening
// of the drop-down share a single gallery. The kind counts when the controller is made and is not
// looked at after that.
TEffectPresetGallery &EffectGalleryOf(const std::string &name, themes::effects::TEffectGalleryKind kind) {
  if (auto *found = dynamic_cast<TEffectPresetGallery *>(themes::gui::FindGalleryController(name)))
    return *found;
  return static_cast<TEffectPresetGallery &>(
      themes::gui::RegisterGalleryController(std::make_unique<TEffectPresetGallery>(name, kind)));
}

// Draws a gallery menu's entries with pictures of the gallery's size.
class TThumbnailMenuStyle : public QProxyStyle {
public:
  // QWidget::setStyle does not take ownership of a style. Making the menu its parent has the style
  // deleted together with the menu.
  TThumbnailMenuStyle(int side, QObject *owner) : FSide(side) { setParent(owner); }
  int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
    // Qt's menus take the size of their entries' pictures from this metric. The other metrics go
    // on to the base style, so the menu otherwise keeps its look.
    if (metric == PM_SmallIconSize)
      return FSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

private:
  int FSide;
};

void FillEffectGallery(QMenu &menu, const std::string &name, themes::effects::TEffectGalleryKind kind) {
  const bool enabled = EffectsEnabled() && FirstSelected();
  // The filler runs at each opening of the drop-down. The cast recognises a style set earlier;
  // without it, each opening would leave one more style object among the menu's children.
  if (!dynamic_cast<TThumbnailMenuStyle *>(menu.style()))
    menu.setStyle(new TThumbnailMenuStyle(48, &menu));
  themes::gui::FillGalleryMenu(menu, EffectGalleryOf(name, kind));
  // Done after the filling, which makes the entries. The presets stay visible for a selection that
  // cannot take them, but cannot be chosen.
  for (QAction *entry : menu.actions())
    entry->setEnabled(enabled);
}

// Named styles: a control refers to one by its class name, "." and the
// style name; the current theme's style part holds them.
themes::TDesignTheme *StylesTheme() {
  // Takes the theme manager's current theme without asking for the project's design theme first,
  // which is where it differs from GalleryTheme. Null when there is no theme manager.
  return themes::ThemeManagerExists() ? themes::ThemeManager().GetCurrentTheme() : nullptr;
}

// The class the theme's styles name: without the style scopes and the
// control's identifier.
std::string StyleClassOf(const TBRControl &control) {
  // What stands before the last ":" goes first, then what follows the first "-" in the rest:
  // "A:B:Button-7" becomes "Button-7" and then "Button".
  std::string name = control.QualifiedControlName();
  if (const size_t colon = name.rfind(':'); colon != std::string::npos)
    name.erase(0, colon + 1);
  if (const size_t dash = name.find('-'); dash != std::string::npos)
    name.erase(dash);
  return name;
}

// The selected controls share one class and a theme exists.
bool CanUseStyles() {
  const std::vector<TBRControl *> selection = Selection();
  if (selection.empty() || RootSelected() || !StylesTheme())
    return false;
  const std::string cls = selection.front()->QualifiedControlName();
  // typeid compares the exact run-time classes, so a control together with one of a derived class
  // does not count as a single class.
  return !cls.empty() && std::all_of(selection.begin(), selection.end(), [&](TBRControl *control) {
    return typeid(*control) == typeid(*selection.front());
  });
}

// The style part of the control's style reference (after its first "."),
// and whether the theme holds that style for the control's class.
std::string StyleNameOf(TBRControl &control, bool &defined) {
  // Cuts at the first ".", so a dot inside the style's own name survives: "Button.My.Style" gives
  // "My.Style". The name is returned even if the theme does not hold the style, with defined set
  // to false, so the gallery can still show it as removed.
  std::string name = control.ThemedProperties().GetStyleName();
  if (const size_t dot = name.find('.'); dot != std::string::npos)
    name = name.substr(dot + 1);
  themes::TDesignTheme *theme = StylesTheme();
  defined = theme && !name.empty() &&
            theme->Styles().FindThemeStyleForClass(control.QualifiedControlName(), name, "") != nullptr;
  return name;
}

void ApplyNamedStyle(const std::string &name) {
  // The empty property name sends the style to the whole selection as one undo step. The name goes
  // in without the class and the dot that the control's reference carries.
  EditSelection("", [&](TBRControl &control) {
    control.ApplyStyle(name, "", true);
    control.Invalidate();
  });
}

void WriteProjectThemePart(themes::TTheme &part);

// "Organize Styles...": the styles dialog on the current theme, opened on
// the first control's class and style; a rename or a removal is written
// with the project's theme.
void OrganizeStylesCommand() {
  themes::TDesignTheme *theme = StylesTheme();
  if (!theme)
    return;
  std::vector<std::string> classes;
  std::vector<const controls::TWebControlInfo *> infos;
  controls::WebControlFactory().GetControls(infos);
  for (const controls::TWebControlInfo *info : infos)
    if (info->ShownInStyleEditor && info->ControlClass)
      classes.push_back(info->ControlClass->Name());
  std::string cls, style;
  // Without a selection both strings stay empty. The defined flag is needed for the call alone,
  // since the dialog may open on a reference the theme does not hold.
  if (TBRControl *first = FirstSelected()) {
    bool defined = false;
    cls = StyleClassOf(*first);
    style = StyleNameOf(*first, defined);
  }
  themes::gui::ShowStylesDialog(
      *theme, classes, cls, style,
      [theme] {
        // The styles and the effects are stored as a pair, here as in StyleWritten and
        // RenameStyleCommand.
        WriteProjectThemePart(theme->Styles());
        WriteProjectThemePart(theme->Effects());
      },
      foundation::gui::MainForm(), [](themes::gui::TStylesForm &form) { DrawAsControlList(*form.ClassList()); });
}

// The theme's styles of the first control's class ("Style_NAME"), the one
// the control refers to checked, then "Organize Styles...".
void FillStyleEntries(QMenu &menu) {
  TBRControl *first = CanUseStyles() ? FirstSelected() : nullptr;
  themes::TDesignTheme *theme = StylesTheme();
  if (!first || !theme)
    return;
  bool defined = false;
  const std::string current = StyleNameOf(*first, defined);
  rtl::TStringList names;
  theme->Styles().ListStylesOfClass(StyleClassOf(*first), names);
  if (names.Count() > 0)
    menu.addSection("Styles");
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = names[i];
    QAction *entry = menu.addAction(QString::fromStdString(name));
    entry->setObjectName(QString::fromStdString("Style_" + name));
    entry->setCheckable(true);
    // The reference may differ in case from the theme's name. Without defined, a reference to a
    // style the theme does not hold leaves the whole list unchecked.
    entry->setChecked(defined && rtl::SameText(name, current));
    // A copy of the control in the style, as small as the menu's pictures.
    QImage picture = StylePreview(*first, name);
    if (!picture.isNull() && (picture.width() > 48 || picture.height() > 48))
      picture = picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!picture.isNull())
      entry->setIcon(QPixmap::fromImage(picture));
    // The name is captured by value, because the entry stays in the menu after this loop's
    // variable is gone.
    QObject::connect(entry, &QAction::triggered, [name] { ApplyNamedStyle(name); });
  }
}

// The style operations' view of a web control: its own style items (the
// parts of a composite control are not walked).
class TWebStyleControl : public themes::TThemedControl {
public:
  // Keeps a reference, so it must not outlive the control. The commands below make it as a local
  // variable for one CreateControlStyle call.
  explicit TWebStyleControl(TBRControl &control) : FControl(control) {}
  std::string StyleClassName() const override { return FControl.QualifiedControlName(); }
  std::vector<std::string> ClassNames() const override {
    std::vector<std::string> names;
    // Goes from the control's own class up through its ancestors, so the most specific name comes
    // first. A leading "T" is dropped: "TWebButton" is listed as "WebButton".
    for (const component::TClassInfo *cls = FControl.ClassInfo(); cls; cls = cls->Parent()) {
      const std::string &name = cls->Name();
      names.push_back(!name.empty() && name[0] == 'T' ? name.substr(1) : name);
    }
    return names;
  }
  themes::TControlStyles &Styles() override { return *FControl.GetControlStyles(); }
  std::string ShownState() const override { return FControl.DisplayState(); }
  void SetShownState(const std::string &state) override { FControl.SetDisplayState(state); }

private:
  TBRControl &FControl;
};

// After a style command: the theme's styles and effects kept as the
// organizer keeps them, and the control shows the style.
void StyleWritten(TBRControl &target, const std::string &name) {
  themes::TDesignTheme *theme = StylesTheme();
  // EditSelection is used for its change and its notifications. The callback leaves out every
  // control but the target, so making or updating a style does not restyle the rest of the
  // selection.
  EditSelection("", [&](TBRControl &control) {
    if (&control != &target)
      return;
    control.ApplyStyle(name, "", true);
    control.Invalidate();
  });
  if (theme) {
    WriteProjectThemePart(theme->Styles());
    WriteProjectThemePart(theme->Effects());
  }
}

// "New Style...": a style made from the first control's look under a name
// the control style dialog asks for.
void NewStyleCommand() {
  TBRControl *target = CanUseStyles() ? FirstSelected() : nullptr;
  themes::TDesignTheme *theme = StylesTheme();
  if (!target || !theme)
    return;
  TWebStyleControl control(*target);
  std::string name;
  // With true, the name is asked for and comes back in the variable; the commands that know the
  // name pass false. When the call returns false, nothing is applied or stored.
  if (theme->Styles().CreateControlStyle(control, name, true))
    StyleWritten(*target, name);
}

bool CanUpdateFirstStyle() {
  TBRControl *target = CanUseStyles() ? FirstSelected() : nullptr;
  bool defined = false;
  // The order matters: StyleNameOf fills defined, and && evaluates it before the flag is read.
  return target && !StyleNameOf(*target, defined).empty() && defined;
}

// "Update NAME": the style the first control refers to takes its look.
void UpdateFirstStyle() {
  // Gathers the conditions of CanUpdateFirstStyle again, since the selection can change between
  // the filling of the menu and the click, and the name is needed here in any case.
  TBRControl *target = CanUseStyles() ? FirstSelected() : nullptr;
  themes::TDesignTheme *theme = StylesTheme();
  bool defined = false;
  std::string name = target ? StyleNameOf(*target, defined) : std::string();
  if (!target || !theme || !defined || name.empty())
    return;
  TWebStyleControl control(*target);
  if (theme->Styles().CreateControlStyle(control, name, false))
    StyleWritten(*target, name);
}

// "Rename NAME": the theme's style the first control refers to, renamed;
// the built-in "Default" and "Contrast" keep their names.
bool CanRenameStyle(const std::string &name) { return !name.empty() && name != "Default" && name != "Contrast"; }

void RenameStyleCommand() {
  TBRControl *target = CanUseStyles() ? FirstSelected() : nullptr;
  themes::TDesignTheme *theme = StylesTheme();
  bool defined = false;
  const std::string name = target ? StyleNameOf(*target, defined) : std::string();
  // The built-in names are refused here as well as in the menu, so the command keeps the rule when
  // it is called another way.
  if (!target || !theme || !defined || !CanRenameStyle(name))
    return;
  themes::gui::RenameStyleAsked(*theme, StyleClassOf(*target), name, [theme] {
    WriteProjectThemePart(theme->Styles());
    WriteProjectThemePart(theme->Effects());
  }, foundation::gui::MainForm());
}

void FillStylesGallery(QMenu &menu) {
  if (!StylesTheme())
    return;
  if (!dynamic_cast<TThumbnailMenuStyle *>(menu.style()))
    menu.setStyle(new TThumbnailMenuStyle(48, &menu));
  FillStyleEntries(menu);
  menu.addSeparator();
  // The commands on the first control's style: "Update" and "Rename" only
  // while the theme holds it.
  TBRControl *first = CanUseStyles() ? FirstSelected() : nullptr;
  bool defined = false;
  const std::string name = first ? StyleNameOf(*first, defined) : std::string();
  const bool held = defined && !name.empty();
  QAction *add = menu.addAction("New Style...");
  add->setObjectName("btnAddNewStyle");
  add->setEnabled(first != nullptr);
  QObject::connect(add, &QAction::triggered, NewStyleCommand);
  // For a style called Fancy the caption is "Update Fancy" while the theme holds it and "Fancy
  // (Removed)" when the control still refers to it but the theme does not. Without a reference it
  // reads "<None>". The entry can be clicked in the first case alone.
  const std::string updateCaption = held ? "Update " + name : name.empty() ? "<None>" : name + " (Removed)";
  QAction *update = menu.addAction(QString::fromStdString(updateCaption));
  update->setObjectName("btnUpdateStyle");
  update->setEnabled(held);
  QObject::connect(update, &QAction::triggered, UpdateFirstStyle);
  QAction *rename = menu.addAction(QString::fromStdString(held ? "Rename " + name : std::string("Rename")));
  rename->setObjectName("btnRenameStyle");
  rename->setEnabled(held && CanRenameStyle(name));
  QObject::connect(rename, &QAction::triggered, RenameStyleCommand);
  QAction *organize = menu.addAction("Organize Styles...");
  organize->setObjectName("btnOrganizeStyles");
  QObject::connect(organize, &QAction::triggered, OrganizeStylesCommand);
}

// "Configure Effects": the selected controls' looks kept, one grouped
// change around the dialog, Cancel gives every control its look back.
bool OpenEffectOptions(int page) {
  // A second call while the dialog is open is refused, because it would take new snapshots and
  // open another change inside the first.
  if (themes::gui::EffectOptionsOpen() || !EffectsEnabled())
    return false;
  TDCFormDesigner *designer = Designer();
  std::vector<TBRControl *> controls;
  themes::gui::TEffectOptionsTarget target;
  for (TBRControl *control : Selection())
    if (control->AllowImageEffects())
      if (themes::effects::TImageEffect *effect = control->GetImageEffect()) {
        // The two lists are filled in step: the index the dialog hands to Writable and Written is
        // a position in target.Effects and picks the control at the same position.
        controls.push_back(control);
        target.Effects.push_back(effect);
      }
  if (controls.empty())
    return false;
  // The opacity is offered when the whole selection has the property. Otherwise the dialog is
  // given a fixed 100.
  const bool transparency = AllSelectedHaveProperty("Opacity");
  target.GetOpacity = [transparency] {
    return transparency ? int(IntegerOf(*FirstSelected(), "Opacity", 100)) : 100;
  };
  // Works on its own copy of the control list and writes directly, without EditSelection, because
  // the change opened below already spans the dialog.
  target.SetOpacity = [controls](int percent) {
    for (TBRControl *control : controls)
      SetValue(*control, "Opacity", int64_t(percent));
  };
  // The dialog asks here for the transformation it is about to alter, which is made if missing,
  // and calls Written for the same index afterwards so that the control takes up the new values.
  target.Writable = [controls](size_t index, const std::string &transform) {
    return StyleTransformation(*controls[index], transform);
  };
  target.Written = [controls](size_t index) { StyleTransformationsChanged(*controls[index]); };
  target.Changed = [designer] {
    if (designer)
      designer->Form().update();
  };
  // The snapshots have to be taken before the dialog opens, since it writes to the controls while
  // it is open; Cancel goes back to this state.
  for (TBRControl *control : controls)
    control->TakeSnapshot();
  if (designer)
    designer->BeginChange(std::vector<component::TComponent *>(controls.begin(), controls.end()), false, {});
  bool ok = false;
  // An exception skips the EndChange further down, so the change is closed here before the
  // exception goes on.
  try {
    ok = themes::gui::ShowEffectOptions(foundation::gui::MainForm(), target, transparency, page);
  } catch (...) {
    if (designer)
      designer->EndChange();
    throw;
  }
  // The looks are put back while the change is still open, so it closes on the original values.
  // Each effect is refreshed after its control's snapshot, to follow the restored transformations.
  if (!ok)
    for (TBRControl *control : controls) {
      control->RestoreSnapshot();
      if (controls::TBRControlImageEffect *effect = control->ImageEffect())
        effect->Refresh();
    }
  // EndChange is due for OK and Cancel alike, while Modified is sent for OK alone. The form is
  // repainted in both cases, as the dialog's previews may still be on it.
  if (designer) {
    designer->EndChange();
    if (ok)
      designer->Modified();
    designer->Form().update();
  }
  return ok;
}

// The zoom items: the factor in percent each sets ("View 1:1" is 100).
struct TZoomItem {
  const char *Name;
  int Percent;
};
// Two items share the factor 100, so "btnZoom100" and "btnZoomReset" both show as pressed at that
// zoom.
constexpr TZoomItem ZoomItems[] = {{"btnZoom25", 25},   {"btnZoom50", 50},   {"btnZoom75", 75},
                                   {"btnZoom100", 100}, {"btnZoom125", 125}, {"btnZoom150", 150},
                                   {"btnZoom200", 200}, {"btnZoom400", 400}, {"btnZoomReset", 100}};

// The letter-spacing gallery on its controller; its entries are off
// unless every selected control has a spacing.
void FillSpacingGallery(QMenu &menu) {
  TBRControl *first = FirstSelected();
  const bool enabled = first && AllSelectedHaveProperty("LetterSpacing");
  themes::gui::FillGalleryMenu(menu, themes::gui::GetGalleryController<themes::gui::TLetterSpacingGallery>());
  for (QAction *entry : menu.actions())
    entry->setEnabled(enabled);
}

// Smoothed text: the antialiased-text transform in the effect of every
// selected control that takes effects.
bool AntiAliasingDown() {
  // A control without an effect object reads as not smoothed; the query does not ask for one to be
  // made.
  TBRControl *first = FirstSelected();
  controls::TBRControlImageEffect *effect = first ? first->ImageEffect() : nullptr;
  return EffectsEnabled() && effect && effect->FindTransform("AntialiasTextTransform");
}

void SetAntiAliasing(bool down) {
  EditSelection("", [down](TBRControl &control) {
    // The empty property name lets the whole selection through, so controls that take no effects,
    // or yield none, are sorted out here.
    if (!control.AllowImageEffects() || !control.GetImageEffect())
      return;
    if (down)
      StyleTransformation(control, "AntialiasTextTransform");
    else
      RemoveStyleTransformation(control, "AntialiasTextTransform");
    StyleTransformationsChanged(control);
  });
}

void EditPaddingCommand() {
  TBRControl *first = FirstSelected();
  if (!first || !HasVisibleProperty(*first, "Padding"))
    return;
  // The dialog starts from the first control's four values. On OK all four are written to each
  // control with a visible Padding, so differing paddings in the selection become equal.
  int left = first->Padding()->Left(), top = first->Padding()->Top(), right = first->Padding()->Right(),
      bottom = first->Padding()->Bottom();
  if (!themes::gui::EditPadding(left, top, right, bottom, foundation::gui::MainForm()))
    return;
  EditSelection("Padding", [&](TBRControl &control) {
    controls::TBRPadding &padding = *control.Padding();
    // The lock spans the four setters, so that they count as one change of the padding and not as
    // four with half-set values in between.
    padding.LockChange();
    padding.SetLeft(left);
    padding.SetTop(top);
    padding.SetRight(right);
    padding.SetBottom(bottom);
    padding.UnlockChange();
  });
}

void EditHyperlinkCommand() {
  if (!AllSelectedHaveProperty("HyperLink"))
    return;
  TBRControl &first = *FirstSelected();
  std::string address = TextOf(first, "HyperLink"), title = TextOf(first, "HyperLinkTitle"),
              target = TextOf(first, "HyperLinkTarget");
  // The dialog edits the three strings in place; a false result leaves before they reach a
  // control.
  if (!themes::gui::ShowHyperlinkDialog(address, title, target, {}, foundation::gui::MainForm()))
    return;
  // The targets are chosen by "HyperLink" alone. SetValue passes over the title or the target on a
  // control that does not have that property.
  EditSelection("HyperLink", [&](TBRControl &control) {
    SetValue(control, "HyperLink", address);
    SetValue(control, "HyperLinkTitle", title);
    SetValue(control, "HyperLinkTarget", target);
  });
}

void FontDialogCommand() {
  if (!AllSelectedHaveFont())
    return;
  controls::TBRFont *font = FontOf(*FirstSelected());
  if (!font)
    return;
  // The dialog opens on the first control's font, with its style bits translated to Qt's flags.
  // The way back below uses the same numbers: bold and struck out give 1 | 8 = 9.
  QFont start(QString::fromStdString(font->Name()), font->Size());
  start.setBold(font->Style() & 1);
  start.setItalic(font->Style() & 2);
  start.setUnderline(font->Style() & 4);
  start.setStrikeOut(font->Style() & 8);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, foundation::gui::MainForm(), "Font");
  if (!ok)
    return;
  const controls::TFontStyles style = controls::TFontStyles((chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                                                            (chosen.underline() ? 4 : 0) |
                                                            (chosen.strikeOut() ? 8 : 0));
  EditSelection("Font", [&](TBRControl &control) {
    if (controls::TBRFont *target = FontOf(control)) {
      target->SetName(chosen.family().toStdString());
      // QFont::pointSize is -1 for a font whose size was given in pixels. Each control then keeps
      // its own size while the name and the style still change.
      controls::SetSizeStored(*target, chosen.pointSize() > 0 ? chosen.pointSize() : target->Size());
      target->SetStyle(style);
    }
  });
}

// Unlike GalleryTheme it does not fall back to the current theme: without a design theme of the
// project the colour and font editors do not open.
themes::TDesignTheme *EditedTheme() {
  if (themes::TDesignTheme *theme = ProjectDesignTheme())
    return theme;
  return nullptr;
}

// The project's design theme lives in memory: an edited part goes into the
// project's theme record (which makes the theme the project's own) and the
// record into the project's settings.
void WriteProjectThemePart(themes::TTheme &part) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  themes::TDesignTheme *owner = part.OwnerTheme();
  // A part of a theme other than the project's design theme goes to that theme's own file, if it
  // has one, and the project's record is left alone.
  if (!project || !owner || owner != ProjectDesignTheme()) {
    if (owner && !owner->GetFileName().empty())
      owner->Save();
    return;
  }
  for (project::TSubTheme &sub : project->Theme.SubThemes) {
    if (sub.SectionName != part.Section())
      continue;
    // The theme the part came from stays named when the section has no name.
    std::vector<std::pair<std::string, std::string>> settings;
    // The part's whole section is copied as pairs of key and text. The new list replaces the old
    // one, so a key that is gone from the section disappears from the record as well.
    rtl::TStringList keys;
    if (part.File())
      part.File()->ReadSection(part.Section(), keys);
    for (int i = 0; i < keys.Count(); ++i)
      settings.emplace_back(keys[i], part.File()->ReadString(part.Section(), keys[i], ""));
    const auto named = [](const auto &entry) { return rtl::SameText(entry.first, "ThemeName"); };
    // Since the list is replaced as a whole, a section without "ThemeName" would lose the entry;
    // it is then carried over from the old settings, compared without regard to case.
    if (std::none_of(settings.begin(), settings.end(), named))
      for (const auto &entry : sub.Settings)
        if (named(entry))
          settings.push_back(entry);
    // Styles and effects are kept whole.
    KeepPartXml(part, settings);
    // The move comes last because the loop above still reads the old settings.
    sub.Settings = std::move(settings);
  }
  project::ThemeManager().ThemeChanged = true;
  project->SaveThemeSettings();
}

} // namespace

int ScaledFontSize(int size, int step) {
  // A step is a percentage: 10 enlarged by 10 is 11. Size 4 gives 4.4, which rounds back to 4, so
  // it is raised to 5 and the button does not stick. Shrinking has no such push: 4 gives 3.6,
  // rounds to 4 and stays, which keeps small sizes from reaching 0.
  const double factor = (100.0 + step) / 100.0;
  const int scaled = int(std::nearbyint(size * factor));
  return scaled == size && step > 0 ? size + 1 : scaled;
}

const std::vector<std::string> &FormDesignerItemNames() {
  // The list is built at the first call and kept as a static, so the returned reference stays
  // valid for later callers. It is put together from the same tables the handlers use, so a new
  // table entry appears here by itself.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {"dxBarButtonFontSizeUp", "dxBarButtonFontSizeDown"};
    for (const TStyleItem &item : StyleItems)
      list.push_back(item.Name);
    for (const TAlignItem &item : AlignItems)
      list.push_back(item.Name);
    list.push_back("dxBarManager1Bar5CaptionButtons0");
    list.push_back("dxRibbonGalleryItemLetterSpacing");
    list.push_back("dxBarButtonAntiAliasing");
    for (const TPlacementItem &item : PlacementItems)
      list.push_back(item.Name);
    for (const TColorGallery &gallery : ColorGalleries)
      list.push_back(gallery.Name);
    list.push_back("SubItem_Effects");
    list.push_back("dxBarButton_EffectOptions");
    for (const TEffectGallery &gallery : EffectGalleries)
      list.push_back(gallery.Name);
    list.push_back("dxBarButton_Padding");
    list.push_back("btnLink");
    for (const TZoomItem &item : ZoomItems)
      list.push_back(item.Name);
    return list;
  }();
  return names;
}

bool FormDesignerItemState(const std::string &name, bool &enabled, bool &down) {
  // The button counts as not pressed unless a branch below says otherwise. A result of false means
  // that the name does not belong here, and enabled is then left as the caller had it.
  down = false;
  if (name == "dxBarButtonFontSizeUp" || name == "dxBarButtonFontSizeDown" ||
      name == "dxBarManager1Bar5CaptionButtons0" || name == "dxRibbonGalleryItemFontColor") {
    enabled = FontEnabled();
    return true;
  }
  for (const TStyleItem &item : StyleItems)
    if (name == item.Name) {
      enabled = FontEnabled();
      down = enabled && StyleDown(item.Bit);
      return true;
    }
  for (const TAlignItem &item : AlignItems)
    if (name == item.Name) {
      // An answer of -1 disables the three buttons and equals none of their values, so none of
      // them shows as pressed either.
      const int alignment = CommonAlignment();
      enabled = alignment >= 0;
      down = alignment == item.Value;
      return true;
    }
  for (const TPlacementItem &item : PlacementItems)
    if (name == item.Name) {
      // With the placements 1 and 3 in one selection the answer is -1: the five buttons of that
      // row are off and none is down.
      const int value = CommonPlacement(item.Property);
      enabled = value >= 0;
      // None shows as the first button of its row.
      down = value == item.Value || (value == 0 && item.Value == 1);
      return true;
    }
  if (name == "dxRibbonGalleryItemBackColor") {
    enabled = BodyColorEnabled();
    return true;
  }
  if (name == "dxRibbonGalleryItemBorderColor") {
    enabled = CanEditBorder() && AllSelectedHaveProperty("BorderColor");
    return true;
  }
  for (const TEffectGallery &gallery : EffectGalleries)
    if (name == gallery.Name) {
      enabled = EffectsEnabled();
      return true;
    }
  for (const TZoomItem &item : ZoomItems)
    if (name == item.Name) {
      designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
      enabled = frame != nullptr;
      // The factor is rounded to a whole percentage before the comparison, so 1.25 matches the 125
      // item despite floating-point error; a zoom of 33 percent presses none of the buttons.
      down = frame && int(std::lround(frame->Surface().ZoomFactor() * 100)) == item.Percent;
      return true;
    }
  if (name == "dxRibbonGalleryItemLetterSpacing") {
    enabled = AllSelectedHaveProperty("LetterSpacing");
    return true;
  }
  if (name == "dxBarButtonAntiAliasing") {
    enabled = EffectsEnabled();
    down = AntiAliasingDown();
    return true;
  }
  if (name == "dxBarButton_EffectOptions") {
    // Off while the dialog is open, in step with OpenEffectOptions, which refuses a second one.
    enabled = EffectsEnabled() && !themes::gui::EffectOptionsOpen();
    return true;
  }
  if (name == "SubItem_Style") {
    enabled = CanUseStyles();
    return true;
  }
  if (name == "SubItem_Effects") {
    enabled = EffectsEnabled();
    return true;
  }
  if (name == "dxBarButton_Padding") {
    TBRControl *first = FirstSelected();
    enabled = first && HasVisibleProperty(*first, "Padding");
    return true;
  }
  if (name == "btnLink") {
    enabled = AllSelectedHaveProperty("HyperLink");
    TBRControl *first = FirstSelected();
    // Pressed tells that the first control already has a link; the other controls' links are not
    // looked at.
    down = enabled && first && !TextOf(*first, "HyperLink").empty();
    return true;
  }
  return false;
}

bool CanEditProjectTheme() { return EditedTheme() != nullptr; }

bool CanOpenEffectOptions() { return EffectsEnabled() && !themes::gui::EffectOptionsOpen(); }

bool EffectOptionsCommand() { return OpenEffectOptions(-1); }

bool CanUpdateStyle() { return CanUpdateFirstStyle(); }

namespace {

// The first selected control when the designer may edit the selection.
TBRControl *EditableFirstSelected() {
  // The common gate of the remove-style, set-default and clear-effects commands: a locked
  // designer, a locked control, the root or an empty selection gives null. The commands call their
  // Can function again before they act, so they can be run without a check beforehand.
  TDCFormDesigner *designer = Designer();
  TBRControl *first = FirstSelected();
  if (!designer || designer->LockAll || !first || RootSelected() || designer->IsLocked(first))
    return nullptr;
  return first;
}

} // namespace

bool CanRemoveControlStyle() {
  TBRControl *first = EditableFirstSelected();
  const controls::TWebControlThemedProperties *themed = first ? first->FindThemedProperties() : nullptr;
  return themed && !themed->GetStyleName().empty();
}

void RemoveControlStyleCommand() {
  if (!CanRemoveControlStyle())
    return;
  EditSelection("", [](TBRControl &control) {
    control.AddThemeStateStylesRecursive();
    control.Invalidate();
  });
}

bool CanSetControlAsDefault() {
  TBRControl *first = EditableFirstSelected();
  // Exactly one control has to be selected, since a single look becomes the default; bands are
  // left out, and a theme has to be there to hold the style.
  return first && Selection().size() == 1 && !dynamic_cast<controls::TWebBand *>(first) && StylesTheme();
}

void SetControlAsDefaultCommand() {
  if (!CanSetControlAsDefault())
    return;
  TBRControl &target = *FirstSelected();
  TWebStyleControl control(target);
  // The look is stored under this fixed name without asking. StyleWritten then applies the style
  // to the control and stores the theme's parts.
  std::string name = "Default";
  if (StylesTheme()->Styles().CreateControlStyle(control, name, false))
    StyleWritten(target, name);
}

bool CanClearEffects() {
  TBRControl *first = EditableFirstSelected();
  return first && first->HasImageEffect();
}

void ClearEffectsCommand() {
  if (!CanClearEffects())
    return;
  EditSelection("", [](TBRControl &control) {
    control.FreeImageEffect();
    control.Invalidate();
  });
}
void UpdateStyleCommand() { UpdateFirstStyle(); }

void EditColorThemeCommand() {
  if (themes::TDesignTheme *theme = EditedTheme())
    themes::gui::ShowThemeColorEditor(foundation::gui::MainForm(), theme->Colors());
}

void EditFontThemeCommand() {
  if (themes::TDesignTheme *theme = EditedTheme())
    themes::gui::ShowThemeFontEditor(foundation::gui::MainForm(), theme->Fonts());
}

// The font-name and font-size combos: the first control's font while the
// font group is on.
bool FontComboState(const std::string &name, bool &enabled, std::string &text) {
  if (name != "dxBarComboFontName" && name != "dxBarComboFontSize")
    return false;
  // Here true means that the name is one of the two combos, not that they are enabled. When they
  // are off, or the control yields no font, text stays as the caller passed it.
  enabled = FontEnabled();
  TBRControl *first = enabled ? FirstSelected() : nullptr;
  const controls::TBRFont *font = first ? FontOf(*first) : nullptr;
  if (font)
    text = name == "dxBarComboFontName" ? font->Name() : std::to_string(font->Size());
  return true;
}

// A typed size that is not a positive number changes nothing.
void SetFontSizeText(const std::string &text) {
  int size = 0;
  // The text is trimmed before it is parsed, so " 12 " sets 12, while "0" and "-3" are numbers but
  // are refused by the last test.
  if (!FontEnabled() || !rtl::TryStrToInt(rtl::Trim(text), size) || size <= 0)
    return;
  EditSelection("Font", [size](TBRControl &control) {
    if (controls::TBRFont *font = FontOf(control))
      controls::SetSizeStored(*font, size);
  });
}

void SetFontNameText(const std::string &text) {
  const std::string name = rtl::Trim(text);
  if (!FontEnabled() || name.empty())
    return;
  EditSelection("Font", [&name](TBRControl &control) {
    if (controls::TBRFont *font = FontOf(control))
      font->SetName(name);
  });
  // Remembered after the edit, so a name whose edit threw does not get into the recent fonts.
  themes::RecentFonts().AddRecentFont(name);
}

// The font-name box: the first control's font name, typed names taken on
// Enter; its drop-down is the font-name gallery (the theme's fonts, those
// chosen last, the web-safe ones and a report's engine fonts), which
// previews on the selected controls and changes them with a click.
TRibbonBar::TComboBox FontNameBox() {
  TRibbonBar::TComboBox box;
  box.Make = [](QWidget *parent, std::function<void(const std::string &)> choose) -> QWidget * {
    auto *fonts = new themes::gui::TFontNameGalleryComboBox(parent);
    fonts->Button()->setObjectName("dxBarComboFontNameButton");
    // The box is captured as a plain pointer. That holds because the callback is stored in the box
    // itself and goes with it.
    fonts->OnCommit = [fonts, choose = std::move(choose)] { choose(fonts->Text()); };
    return fonts;
  };
  box.Show = [](QWidget &widget, bool enabled, const std::string &text) {
    // The cast relies on the widget being the one Make built for this same entry.
    auto &fonts = static_cast<themes::gui::TFontNameGalleryComboBox &>(widget);
    fonts.setEnabled(enabled);
    // Not while the user types, nor while a preview shows its font.
    if (!fonts.HasFocusWithin() && !fonts.DroppedDown())
      fonts.SetText(text);
  };
  return box;
}

// The subforms gallery: "New" (a form made by the new-form wizard for the
// dropped control) and the project's forms with their pictures that would
// not contain the form designed; an entry starts inserting a sub-form that
// will show it.
void InsertSubformFor(const std::string &formName) {
  // The form's name is left in a shared place first, because BeginInsert is told the class to
  // insert but not the form. The gallery's "New" entry uses "<New>" in place of a form name.
  controls::PendingSubFormName() = formName;
  designers::gui::TBRCompDesigner::BeginInsert(false, "Subform", {});
}

void FillSubformsGallery(QMenu &menu) {
  menu.clear();
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  // The project is taken from the designer in front. Without one, "New" is shown but disabled and
  // the list of forms is left out.
  project::TBRProject *project = frame ? frame->Item().Project : nullptr;
  QAction *created = menu.addAction("New");
  created->setObjectName("rgiSubformsGalleryGroups1Items0");
  created->setEnabled(project != nullptr);
  QObject::connect(created, &QAction::triggered, [] { InsertSubformFor("<New>"); });
  if (!project)
    return;
  menu.addSection("Project Forms");
  FillFormGallery(menu, &frame->Item(), nullptr, InsertSubformFor);
}

// The application object's background effect as the effects library's
// image effect; nullptr without one (made first when create is set).
static themes::effects::TImageEffect *ApplicationEffect(project::TVapp *vapp, bool create) {
  // A missing application object and an effect object of another kind give null too, so callers
  // have one test for "nothing to edit".
  foundation::TBackgroundEffect *effect = vapp ? vapp->GetEffect(create) : nullptr;
  return effect ? dynamic_cast<themes::effects::TImageEffect *>(&effect->EffectComponent()) : nullptr;
}

void EditBackgroundCommand(const std::string &pageName) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  project::TVapp *vapp = project ? project->GetVapp() : nullptr;
  // Each change shows at once in the designer in front (the gradient's
  // band drawn anew).
  const auto refresh = [vapp] {
    // Both steps are guarded on their own: the editor may be missing while a designer is in front,
    // and the other way round.
    if (project::TProjectEditor *editor = vapp && vapp->Project ? vapp->Project->GetEditor() : nullptr)
      editor->RefreshEffect();
    if (designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame())
      frame->Surface().RefreshBackground();
  };
  // Lets the editor choose whether an effect is made: it can look for one with false and leave the
  // application without an effect.
  const auto effect = [vapp](bool create) { return ApplicationEffect(vapp, create); };
  if (!vapp ||
      !themes::gui::EditBackground(foundation::gui::MainForm(), pageName, vapp->Background(), refresh, effect))
    return;
  // Saved before the event goes out, so whoever reacts to it finds the stored state up to date.
  project->SaveVappComponent();
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::AppBackground, project));
}

// The design tab's "Fill Color" gallery over the open project's
// application background: previews repaint the designer in front; a colour
// kept is stored with the project and announced.
void InstallBackgroundColorPicker() {
  auto &picker = themes::gui::GetGalleryController<themes::gui::TBackgroundColorPicker>();
  // The project is looked up at each call and not captured, because the picker is set up once
  // while projects are opened and closed after it.
  auto vapp = [] {
    project::TProjectManager *manager = project::ProjectManager();
    project::TBRProject *project = manager ? manager->GetProject() : nullptr;
    return project ? project->GetVapp() : nullptr;
  };
  picker.ReadColor = [vapp](int64_t &color) {
    project::TVapp *application = vapp();
    if (application)
      color = application->Background()->Color();
    return application != nullptr;
  };
  // With keep false the colour is set and repainted but not saved, as for a preview. With keep
  // true the same steps are followed by saving and the event, in that order.
  picker.WriteColor = [vapp](int64_t color, bool keep) {
    project::TVapp *application = vapp();
    if (!application)
      return;
    application->Background()->SetColor(color);
    if (designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame())
      frame->Surface().RefreshBackground();
    if (!keep)
      return;
    application->Project->SaveVappComponent();
    TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::AppBackground, application->Project));
  };
}

// The design tab's "Gradient" gallery over the open project's application
// effect: previews repaint the designer in front; a gradient kept is
// stored with the project and announced.
void InstallBackgroundGradientGallery() {
  auto &gallery = themes::gui::GetGalleryController<themes::gui::TBackgroundGradientGallery>();
  auto vapp = [] {
    project::TProjectManager *manager = project::ProjectManager();
    project::TBRProject *project = manager ? manager->GetProject() : nullptr;
    return project ? project->GetVapp() : nullptr;
  };
  gallery.Effect = [vapp](bool create) { return ApplicationEffect(vapp(), create); };
  gallery.BackgroundColor = [vapp] {
    project::TVapp *application = vapp();
    // White stands in when no project is open, so the gallery has a colour to work with.
    return application ? int32_t(application->Background()->Color()) : int32_t(0xFFFFFF);
  };
  // The gallery has already altered the effect when it calls this, so what is left is to refresh
  // the project's editor and the designer, and to save and announce if the gradient is kept.
  gallery.EffectChanged = [vapp](bool keep) {
    project::TVapp *application = vapp();
    if (!application)
      return;
    if (project::TProjectEditor *editor = application->Project->GetEditor())
      editor->RefreshEffect();
    if (designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame())
      frame->Surface().RefreshBackground();
    if (!keep)
      return;
    application->Project->SaveVappComponent();
    TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::AppBackground, application->Project));
  };
}

void FillBackgroundGradientGallery(QMenu &menu) {
  menu.clear();
  if (!dynamic_cast<TThumbnailMenuStyle *>(menu.style()))
    menu.setStyle(new TThumbnailMenuStyle(44, &menu));
  auto &gallery = themes::gui::GetGalleryController<themes::gui::TBackgroundGradientGallery>();
  themes::gui::FillGalleryMenu(menu, gallery);
  // Asked with create set, so opening the menu may make the effect the gradients are written to.
  // Null, as without a project, turns the entries off.
  const bool enabled = gallery.Effect && gallery.Effect(true);
  for (QAction *entry : menu.actions())
    entry->setEnabled(enabled);
}

void FillBackgroundColorGallery(QMenu &menu) {
  menu.clear();
  themes::gui::FillGalleryMenu(menu, themes::gui::GetGalleryController<themes::gui::TBackgroundColorPicker>());
}

// The address the widgets are got from: "WidgetsAddress" of the
// configuration's "Packages" section, a web address; empty for none.
std::string WidgetsAddress() {
  // A configuration that cannot be opened or read is treated like one without an address; the menu
  // is still built, with its online entry off.
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    const std::string address = rtl::Trim(ini->ReadString("Packages", "WidgetsAddress", ""));
    // rfind with position 0 tests the start of the text alone. The comparison uses a lower-case
    // copy, and the address is returned as it was typed. A text with another scheme, or with none,
    // counts as no address.
    if (rtl::LowerCase(address).rfind("https://", 0) == 0 || rtl::LowerCase(address).rfind("http://", 0) == 0)
      return address;
  } catch (const std::exception &) {
    // No address.
  }
  return {};
}

void FillWidgetsMenu(QMenu &menu) {
  menu.clear();
  designers::gui::FillWidgetInsertMenu(menu);
  SetControlClassIcons(menu);
  // The place-holder of an empty list gives way to the online items.
  const QList<QAction *> entries = menu.actions();
  // A single disabled entry is how the insert menu shows an empty list. The result also decides
  // between a separator and a cleared menu, and between "Get" and "Get More" in the caption.
  const bool none = entries.size() == 1 && !entries.front()->isEnabled();
  if (none)
    menu.clear();
  else
    menu.addSeparator();
  QAction *used = menu.addAction("Used Packages...");
  used->setObjectName("UsedPackages");
  QObject::connect(used, &QAction::triggered, [] { RunOptionsCommand("TPackagesManagerForm"); });
  QAction *online = menu.addAction(none ? "Get Widgets Online..." : "Get More Widgets Online...");
  online->setObjectName("GetWidgetsOnline");
  const std::string address = WidgetsAddress();
  online->setEnabled(!address.empty());
  if (address.empty()) {
    online->setToolTip("No address to get widgets from: \"WidgetsAddress\" of the configuration's \"Packages\" "
                       "section names none");
    // QMenu does not show the tool tips of its actions unless this is switched on, and the reason
    // for the disabled entry would stay unseen.
    menu.setToolTipsVisible(true);
  }
  QObject::connect(online, &QAction::triggered, [address] { foundation::ShellOpen(address); });
}


// The design tab's texture and glare menus: "No Texture" (or "No Glare")
// and the pictures of the system's folder by display name, the one the
// application's background shows checked; a choice goes into the
// background and is stored; "More ... Options..." opens the background
// editor on its page.
void FillBackgroundImageGallery(QMenu &menu, bool glare) {
  menu.clear();
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  project::TVapp *vapp = project ? project->GetVapp() : nullptr;
  const std::string current =
      vapp ? (glare ? vapp->Background()->GlareImage() : vapp->Background()->TextureImage()) : std::string();
  // The list begins with an empty name, which becomes the "No Texture" or "No Glare" entry. It is
  // also what gets checked when the application has no picture, as the current name is then empty
  // too.
  std::vector<std::string> names{std::string()};
  const std::string folder = glare ? foundation::GlaresFolder() : foundation::TexturesFolder();
  // Pictures missing or unreadable are left out, told in one notice.
  std::vector<std::string> skipped;
  std::vector<std::string> pictures = themes::gui::ListBackgroundPictures(folder, skipped);
  themes::gui::NoticeSkippedPictures(glare, skipped);
  // Sorted without regard to case, and before the names are appended, so the empty entry keeps its
  // first place.
  std::sort(pictures.begin(), pictures.end(),
            [](const std::string &a, const std::string &b) { return rtl::LowerCase(a) < rtl::LowerCase(b); });
  names.insert(names.end(), pictures.begin(), pictures.end());
  // The thumbnails: those made already at once, the others drawn on the
  // renderer's thread while the menu is open (a closed menu stops it).
  themes::gui::TBackgroundThumbnails &thumbnails = themes::gui::GalleryThumbnails(glare);
  std::vector<std::pair<std::string, std::string>> files;
  std::map<std::string, std::string> repeats;
  for (const std::string &name : pictures) {
    files.emplace_back(name, folder + name + ".png");
    // A throw-away image that is given the file name just to learn which repeat style goes with
    // it; the thumbnail is then drawn with that same style.
    designers::TBackgroundImage placed;
    designers::SetTextureFileName(placed, name, glare);
    repeats[name] = placed.RepeatStyle;
  }
  // Shown until the thumbnail arrives, so an entry has a picture from the start and the menu does
  // not shift when the real one replaces it.
  QPixmap placeholder(44, 40);
  placeholder.fill(QColor(0xF0, 0xF0, 0xF0));
  for (const std::string &name : names) {
    const std::string caption =
        name.empty() ? std::string(glare ? "No Glare" : "No Texture") : themes::gui::BackgroundImageDisplayName(name);
    QAction *entry = menu.addAction(QString::fromStdString(caption));
    // The object name has to be the picture's name as it is: the thumbnail callback below finds
    // the entry by it.
    entry->setObjectName(QString::fromStdString(name.empty() ? (glare ? "NoGlare" : "NoTexture") : name));
    entry->setCheckable(true);
    entry->setChecked(vapp && rtl::SameText(name, current));
    entry->setEnabled(vapp != nullptr);
    if (!name.empty()) {
      const QImage *picture = thumbnails.Picture(name);
      entry->setIcon(picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon(placeholder));
    }
    QObject::connect(entry, &QAction::triggered, [name, glare] {
      // The project is looked up again at the click, because the one seen while the menu was
      // filled may have been closed since.
      project::TProjectManager *manager = project::ProjectManager();
      project::TBRProject *project = manager ? manager->GetProject() : nullptr;
      project::TVapp *vapp = project ? project->GetVapp() : nullptr;
      if (!vapp)
        return;
      if (glare)
        vapp->Background()->SetGlareImage(name);
      else
        vapp->Background()->SetTextureImage(name);
      project->SaveVappComponent();
      if (designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame())
        frame->Surface().RefreshBackground();
      TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::AppBackground, project));
    });
  }
  menu.addSeparator();
  // Thumbnails can arrive after the menu is gone. A QPointer turns null when its object is
  // deleted, and the callback then does nothing.
  QPointer<QMenu> guard(&menu);
  // The thumbnails are made for the application's background colour. NoColor is passed on below
  // without conversion, so that it is not mistaken for a real colour.
  const uint32_t rgb = vapp ? controls::ColorToRGB(controls::TColor(vapp->Background()->Color())) : uint32_t(themes::NoColor);
  thumbnails.Open(files, repeats, vapp && vapp->Background()->Color() == themes::NoColor ? uint32_t(themes::NoColor) : rgb,
                  [guard](const std::string &name, const QImage &picture) {
                    if (QAction *entry = guard ? guard->findChild<QAction *>(QString::fromStdString(name)) : nullptr)
                      entry->setIcon(QIcon(QPixmap::fromImage(picture)));
                  });
  // The property marks a menu that has been set up already. The menu is filled repeatedly, and
  // without the mark each filling would add another style and another connection to aboutToHide.
  if (!menu.property("thumbnailsStop").toBool()) {
    menu.setProperty("thumbnailsStop", true);
    menu.setStyle(new TThumbnailMenuStyle(44, &menu));
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [glare] { themes::gui::GalleryThumbnails(glare).Close(); });
  }
  // The renderers end with the program's event loop, not after it.
  static const bool closedAtQuit = QCoreApplication::instance() &&
                                   QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                    [] { themes::gui::CloseGalleryThumbnails(); });
  (void)closedAtQuit;
  QAction *more = menu.addAction(glare ? "More Glare Options..." : "More Texture Options...");
  more->setObjectName(glare ? "MoreGlareOptions" : "MoreTextureOptions");
  more->setEnabled(vapp != nullptr);
  QObject::connect(more, &QAction::triggered, [glare] { EditBackgroundCommand(glare ? "Glare" : "Texture"); });
}

void InstallFormDesignerRibbon(TRibbonBar &ribbon) {
  // Gives the themes library the function that stores an edited part, so that its own editors
  // write to the project the same way as the commands here.
  themes::SetThemePartWriter(WriteProjectThemePart);
  for (const TStyleItem &item : StyleItems) {
    const controls::TFontStyles bit = item.Bit;
    // A press sets the style the button does not show yet.
    ribbon.SetHandler(item.Name, [bit] {
      // The state is asked again at the press, since what the ribbon shows may be older than the
      // selection. The new state is the opposite of what the first control has and goes to the
      // whole selection.
      if (FontEnabled())
        SetStyle(bit, !StyleDown(bit));
    });
  }
  ribbon.SetHandler("dxBarButtonFontSizeUp", [] {
    if (FontEnabled())
      ScaleFontSize(10);
  });
  ribbon.SetHandler("dxBarButtonFontSizeDown", [] {
    if (FontEnabled())
      ScaleFontSize(-10);
  });
  for (const TAlignItem &item : AlignItems) {
    const int value = item.Value;
    ribbon.SetHandler(item.Name, [value] {
      if (CommonAlignment() >= 0)
        EditSelection("Alignment", [value](TBRControl &control) { SetValue(control, "Alignment", int64_t(value)); });
    });
  }
  ribbon.SetHandler("dxBarManager1Bar5CaptionButtons0", FontDialogCommand);
  ribbon.SetGalleryFiller("dxRibbonGalleryItemLetterSpacing", FillSpacingGallery);
  ribbon.SetHandler("dxBarButtonAntiAliasing", [] {
    if (EffectsEnabled())
      SetAntiAliasing(!AntiAliasingDown());
  });
  for (const TPlacementItem &item : PlacementItems) {
    const std::string property = item.Property;
    const int value = item.Value;
    ribbon.SetHandler(item.Name, [property, value] {
      if (CommonPlacement(property) >= 0)
        EditSelection(property, [&](TBRControl &control) { SetValue(control, property, int64_t(value)); });
    });
  }
  // Stands before the fillers, so the galleries have their way to the selection and the designer
  // before a drop-down is opened.
  InstallGallerySite();
  for (const TColorGallery &gallery : ColorGalleries) {
    const TColorTarget target = gallery.Target;
    ribbon.SetGalleryFiller(gallery.Name, [target](QMenu &menu) { FillColorGallery(menu, target); });
  }
  for (const TEffectGallery &gallery : EffectGalleries) {
    const themes::effects::TEffectGalleryKind kind = gallery.Kind;
    const std::string name = gallery.Name;
    // Registers the controller now, so that it can be found by name before its drop-down has been
    // opened once; the filler finds this same one.
    EffectGalleryOf(name, kind);
    ribbon.SetGalleryFiller(gallery.Name, [name, kind](QMenu &menu) { FillEffectGallery(menu, name, kind); });
  }
  ribbon.SetGalleryFiller("SubItem_Style", FillStylesGallery);
  ribbon.SetGalleryFiller("rgiButton", [](QMenu &menu) {
    menu.clear();
    if (!dynamic_cast<TThumbnailMenuStyle *>(menu.style()))
      menu.setStyle(new TThumbnailMenuStyle(64, &menu));
    themes::gui::FillGalleryMenu(menu, themes::gui::GetGalleryController<themes::gui::TButtonGallery>());
  });
  ribbon.SetGalleryFiller("rgiDropDown", [](QMenu &menu) {
    menu.clear();
    if (!dynamic_cast<TThumbnailMenuStyle *>(menu.style()))
      menu.setStyle(new TThumbnailMenuStyle(48, &menu));
    themes::gui::FillGalleryMenu(menu, themes::gui::GetGalleryController<themes::gui::TDropDownGallery>());
  });
  ribbon.SetHandler("dxBarButton_EffectOptions", [] { OpenEffectOptions(-1); });
  ribbon.SetHandler("dxBarButton_Padding", EditPaddingCommand);
  for (const TZoomItem &item : ZoomItems) {
    const int percent = item.Percent;
    ribbon.SetHandler(item.Name, [percent] {
      // The surface takes a factor, not a percentage: 125 becomes 1.25. FormDesignerItemState
      // multiplies by 100 again to find the pressed button.
      if (designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame())
        frame->Surface().SetZoomFactor(percent / 100.0);
    });
  }
  ribbon.SetHandler("btnLink", EditHyperlinkCommand);
  ribbon.SetHandler("Options...", [] { EditBackgroundCommand({}); });
  ribbon.SetGalleryFiller("dxBarSubItem_Subforms", FillSubformsGallery);
  InstallBackgroundColorPicker();
  ribbon.SetGalleryFiller("rgiBackgroundColor", FillBackgroundColorGallery);
  InstallBackgroundGradientGallery();
  ribbon.SetGalleryFiller("Gradient", FillBackgroundGradientGallery);
  ribbon.SetGalleryFiller("Texture", [](QMenu &menu) { FillBackgroundImageGallery(menu, false); });
  ribbon.SetGalleryFiller("Glare", [](QMenu &menu) { FillBackgroundImageGallery(menu, true); });
  ribbon.SetHandler("rgiFontNameGalleryGroups3Items1", EditFontThemeCommand);
  // The font-name gallery's last group: the font dialog and the theme's
  // fonts.
  themes::gui::GallerySite().MoreFonts = FontDialogCommand;
  themes::gui::GallerySite().EditThemeFonts = EditFontThemeCommand;
  themes::gui::GetGalleryController<themes::gui::TFontNameGallery>();
  ribbon.SetComboBox("dxBarComboFontName", FontNameBox());
  ribbon.SetComboHandler("dxBarComboFontName", SetFontNameText);
  ribbon.SetComboHandler("dxBarComboFontSize", SetFontSizeText);
  ribbon.SetComboStateProvider(FontComboState);
  ribbon.SetItemStateProvider(
      [](const std::string &name, bool &enabled, bool &down) { return FormDesignerItemState(name, enabled, down); });
}

} // namespace bravel::shell
