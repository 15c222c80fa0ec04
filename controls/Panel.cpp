// The panel, its image effect and its form-description node.
#include "controls/Panel.h"

#include "controls/ControlStyle.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::controls {

using namespace component;

namespace {

// Lives as long as the program, because the control registry is handed its address and not a copy.
const TDFMObjectClass PanelObject = DFMObjectClass<TPanelObject>("TPanelObject");

// Compares without regard to case, so "bordercolor" and "BorderColor" are the same property.
bool IsNamed(std::string_view name, std::string_view expected) {
  return rtl::SameText(std::string(name), std::string(expected));
}

} // namespace

TWebPanel::TWebPanel(TComponent *owner) : TBRCustomContainer(owner) {
  SetModuleName({});
  SetCanGrow(TCanGrow::Yes);
  // Sizes are stored in units, so the starting 150 by 100 pixels are converted first.
  SetWidth(PixelsToUnits(150));
  SetHeight(PixelsToUnits(100));
  SetAcceptsControls(true);
}

void TWebPanel::SetCanGrow(TCanGrow value) {
  // Scroll is turned into Yes before the comparison below, so asking for Scroll on a report panel
  // that already holds Yes changes nothing and leaves the effect alone.
  if (value == TCanGrow::Scroll && foundation::IsReportControl(this))
    value = TCanGrow::Yes;
  if (value == FCanGrow)
    return;
  FCanGrow = value;
  ResizeableChanged();
}

void TWebPanel::SetCanShrink(bool value) {
  if (value == FCanShrink)
    return;
  FCanShrink = value;
  ResizeableChanged();
}

// One condition is enough. A panel with CanGrow No and CanShrink false still counts when either of
// its placements is justified.
bool TWebPanel::IsResizeable() const {
  return FCanGrow != TCanGrow::No || FCanShrink || HorizontalPlacement() == THorizontalPlacement::hpJustify ||
         VerticalPlacement() == TVerticalPlacement::vpJustify;
}

// The effect holds its own copy of the resizeable flag, so a change of CanGrow or CanShrink has to
// be pushed to it. Without an effect of the panel's kind the cast gives null and nothing happens;
// CreateImageEffect syncs a new one.
void TWebPanel::ResizeableChanged() {
  if (auto *effect = dynamic_cast<TWebPanelImageEffect *>(ImageEffect()))
    effect->SyncWithPanel();
}

TBRControlImageEffect *TWebPanel::CreateImageEffect() {
  auto *effect = new TWebPanelImageEffect(this);
  effect->SyncWithPanel();
  return effect;
}

// Only the size is reset, to 90 by 40; the position is passed back as it stands.
void TWebPanel::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 90, 40); }

void TWebPanel::SetDefaultThemedValues() {
  // The base fills the list first, so the single border of one pixel set below wins over its
  // values. The width goes in as text, in units.
  TBRCustomContainer::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  list.SetValue("BorderWidth", std::to_string(PixelsToUnits(1)));
  list.EndUpdate();
}

// Decides by name whether a value may come from the given style values. An empty list answers true
// for every name, the border included, so that test must stay ahead of the border test.
bool TWebPanel::IsThemedValue(const std::vector<std::pair<std::string, std::string>> &values,
                              std::string_view name) const {
  if (values.empty())
    return true;
  if (IsNamed(name, "BorderStyle") || IsNamed(name, "BorderWidth") || IsNamed(name, "BorderColor"))
    return false;
  // The first Color entry decides, compared as decimal text: the number of clNone gives false, any
  // other colour true. Without a Color entry the answer falls through to true.
  if (IsNamed(name, "Color"))
    for (const auto &[key, value] : values)
      if (IsNamed(key, "Color"))
        return value != std::to_string(clNone);
  return true;
}

bool TWebPanel::ShowsRibbonGroup(const std::string &name) const { return IsNamed(name, "Layout"); }

// ---- the image effect

bool TWebPanelImageEffect::IsResizeable() const {
  // The panel is asked anew on each call, so this answer can be ahead of the flag stored by
  // SetResizeable until SyncWithPanel runs. An effect on another kind of control falls back to the
  // base rule.
  if (const auto *panel = dynamic_cast<const TWebPanel *>(Control()))
    return panel->IsResizeable();
  return TBRCustomContainerImageEffect::IsResizeable();
}

themes::raster::TRect TWebPanelImageEffect::GetCropMargins() const {
  return IsResizeable() ? GetCropRect() : themes::raster::TRect{};
}

std::string TWebPanelImageEffect::Image() const { return TBRCustomContainerImageEffect::Image(); }

void TWebPanelImageEffect::SyncWithPanel() {
  // The flag is stored first, then the picture. The qualified call below reads the picture held by
  // TImageEffect itself, past this class's own Image, so SetImage runs only when the two differ.
  SetResizeable(IsResizeable());
  const std::string image = Image();
  if (image != themes::effects::TImageEffect::Image())
    SetImage(image);
}

// ---- the form-description node

void TPanelObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // An attribute that is missing or empty takes the fallback, so a value is written in each of the
  // four positions. A node without any of these attributes gives Yes, True, True, lAbsolute.
  const auto value = [this](std::string_view name, const char *fallback) {
    const std::string text = GetAttributeText(name);
    return text.empty() ? std::string(fallback) : text;
  };
  lines.push_back(SetupLine(indentation, {value("CanGrow", "Yes"), value("CanShrink", "True"),
                                          value("ShrinkOnHide", "True"), value("Layout", "lAbsolute")}));
}

// ---- registration

void RegisterPanelClasses() {
  // Comes first because the parent class and the TCanGrow enum are looked up by name further down.
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Container is the last class registered here, so finding it means that TWebPanel, its
  // properties and its events are in place too, and only the control registry needs a look.
  if (const TClassInfo *published = registry.FindClass("Container")) {
    // The control registry may have been freed and made again since.
    if (!WebControlFactory().FindByClass(*published))
      WebControlFactory().RegisterControl(*published, &PanelObject, true, false, dkForms | dkReports);
    return;
  }
  RegisterEffectClass<TWebPanelImageEffect>("TWebPanelImageEffect", "TBRCustomContainerImageEffect");
  TClassInfo &panel = registry.Register<TWebPanel>("TWebPanel", registry.FindClass("TBRCustomContainer"), nullptr);
  AddProperty(panel, "BackgndImage", TPropertyKind::pkString, &TWebPanel::BackgndImage, &TWebPanel::SetBackgndImage);
  AddProperty(panel, "CanGrow", TPropertyKind::pkEnum, &TWebPanel::CanGrow, &TWebPanel::SetCanGrow,
              registry.FindEnum("TCanGrow"))
      .HasDefault = true;
  AddProperty(panel, "CanShrink", TPropertyKind::pkBoolean, &TWebPanel::CanShrink, &TWebPanel::SetCanShrink)
      .HasDefault = true;
  TPropertyInfo &shrinkOnHide = AddProperty(panel, "ShrinkOnHide", TPropertyKind::pkBoolean, &TWebPanel::ShrinkOnHide,
                                            &TWebPanel::SetShrinkOnHide);
  // The default must agree with the field's initial value: FShrinkOnHide starts as true, hence 1.
  shrinkOnHide.HasDefault = true;
  shrinkOnHide.Default = 1;
  AddProperty(panel, "TabOrder", TPropertyKind::pkInteger, &TWebPanel::TabOrder, &TWebPanel::SetTabOrder)
      .HasDefault = true;
  AddProperty(panel, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  AddProperty(panel, "HyperlinkTarget", TPropertyKind::pkString, &TBRControl::HyperlinkTarget,
              &TBRControl::SetHyperlinkTarget);
  AddProperty(panel, "HyperlinkTitle", TPropertyKind::pkString, &TBRControl::HyperlinkTitle,
              &TBRControl::SetHyperlinkTitle);
  PublishEvents<TWebPanel>(panel, DOMEvents);
  PublishEvents<TWebPanel>(panel, PushEvents);
  PublishEvents<TWebPanel>(panel, GrowEvents);
  PublishEvents<TWebPanel>(panel, PrintEvents);
  // Only Container is given a factory; TWebPanel is registered without one and serves as the
  // parent that carries the properties and events.
  TClassInfo &published = registry.Register<Container>("Container", &panel, ControlFactory<Container>());
  WebControlFactory().RegisterControl(published, &PanelObject, true, false, dkForms | dkReports);
}

} // namespace bravel::controls
