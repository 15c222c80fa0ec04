// The band control and its node.
#include "controls/Band.h"

#include "controls/BandPanel.h"
#include "controls/ColorTexts.h"
#include "controls/ControlStyle.h"
#include "controls/Handles.h"
#include "controls/LengthUnits.h"
#include "controls/NavigationBar.h"
#include "controls/NavigationButtons.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/Hooks.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>

namespace bravel::controls {

using namespace component;

namespace {

// Both registration paths below pass the address of this object, so it lives at namespace scope
// and not inside the function.
const TDFMObjectClass WebBandObject = DFMObjectClass<TWebBandObject>("TWebBandObject");

// Builds a Pascal string literal: it's becomes 'it''s', and an empty text becomes a pair of
// quotes.
std::string Quoted(const std::string &text) {
  std::string literal = "'";
  for (char c : text) {
    literal += c;
    if (c == '\'')
      literal += '\'';
  }
  return literal + "'";
}

} // namespace

// Group headers count down as the ordinal rises and group footers count up: ordinal 4 is 11 - 4,
// "btGroupHeader7", while ordinal 17 is 17 - 14, "btGroupFooter3". An ordinal that matches no
// case, such as one above 25, is named "btDetail".
std::string BandTypeName(TBandType type) {
  if (type >= btGroupHeader9 && type <= btGroupHeader0)
    return "btGroupHeader" + std::to_string(btGroupHeader0 - type);
  if (type >= btGroupFooter0 && type <= btGroupFooter9)
    return "btGroupFooter" + std::to_string(type - btGroupFooter0);
  switch (type) {
  case btDocumentHeader:
    return "btDocumentHeader";
  case btPageHeader:
    return "btPageHeader";
  case btDetailEditable:
    return "btDetailEditable";
  case btPageFooter:
    return "btPageFooter";
  case btDocumentFooter:
    return "btDocumentFooter";
  }
  return "btDetail";
}

TBandType BandTypeFromCodeName(std::string_view name) {
  const std::string text(name);
  const auto is = [&text](const char *word) { return rtl::SameText(text, word); };
  if (is("DocumentHeader") || is("ReportHeader"))
    return btDocumentHeader;
  if (is("PageHeader"))
    return btPageHeader;
  if (is("DetailEditable"))
    return btDetailEditable;
  if (is("PageFooter"))
    return btPageFooter;
  if (is("DocumentFooter") || is("ReportFooter"))
    return btDocumentFooter;
  // Exactly one digit is accepted. "GHeader3" gives 11 - 3 = 8 and "GFooter3" gives 14 + 3 = 17,
  // which BandTypeName turns back into the same digit. "GHeader12" has nine characters and falls
  // through to btDetail.
  if (text.size() == 8 && text[7] >= '0' && text[7] <= '9') {
    const int n = text[7] - '0';
    const std::string stem = text.substr(0, 7);
    if (rtl::SameText(stem, "GHeader"))
      return TBandType(btGroupHeader0 - n);
    if (rtl::SameText(stem, "GFooter"))
      return TBandType(btGroupFooter0 + n);
  }
  return btDetail;
}

// ---- TWebBand

TWebBand::TWebBand(TComponent *owner)
    : TBRCustomContainer(owner), FNavigationBar(TNavigationBarBuilder::DefaultSettings()) {}

// The check runs only at the moment of setting, against the document the band lies in then.
void TWebBand::SetCanGrow(TCanGrow value) {
  if (value == TCanGrow::Scroll && foundation::IsReportControl(this))
    value = TCanGrow::Yes;
  FCanGrow = value;
}

// Setting and colour matching call each other: SyncNavigationBarColor hands the recoloured text
// back to this method. The equality test ends that recursion once the text no longer changes, so
// it must stay first.
void TWebBand::SetNavigationBar(const std::string &value) {
  if (value == FNavigationBar)
    return;
  FNavigationBar = value;
  // While loading, the text is only stored; the band's colour may not have been read yet, and
  // Loaded matches the two afterwards.
  if (Loading())
    return;
  SyncNavigationBarColor(false);
  Invalidate();
}

void TWebBand::ColorChanged() {
  TBRCustomContainer::ColorChanged();
  if (!Loading())
    SyncNavigationBarColor(false);
}

// RepeatBand stays visible only for group headers, kinds 2 to 11, and for kinds above 25.
// NavigationBar stays visible only for a document header or footer outside a report.
std::vector<std::string> TWebBand::HiddenProperties(bool inReport) const {
  std::vector<std::string> hidden;
  // The kind without its top bit chooses the first list; group headers and
  // kinds past the document footer hide nothing of it.
  const TBandType kind = FBandType % 128;
  if (kind == btPageHeader || kind == btPageFooter)
    hidden = {"ForceNewPage", "CanGrow", "CanShrink", "KeepTogether", "RepeatBand", "NewRowOrColumn"};
  else if (!(kind >= btGroupHeader9 && kind <= btGroupHeader0) && kind <= btDocumentFooter)
    hidden = {"RepeatBand"};
  if (inReport || !IsDocumentHeaderOrFooter())
    hidden.push_back("NavigationBar");
  hidden.push_back("BandTypeValue");
  // On a form a page header or footer already has these names from the first list, so they appear
  // twice. The property filter only asks whether a name occurs, so duplicates do not matter there.
  if (!inReport)
    hidden.insert(hidden.end(), {"ForceNewPage", "KeepTogether", "NewRowOrColumn"});
  return hidden;
}

// Acts only if the bar is set to take its parent's colour and the band has a colour to give;
// otherwise the stored text is left as it is.
void TWebBand::SyncNavigationBarColor(bool loading) {
  if (!IsDocumentHeaderOrFooter())
    return;
  TNavigationBarBuilder bar(FNavigationBar);
  if (!bar.ParentColor() || Color() == clNone)
    return;
  std::string themed = ThemedProperties().GetValue("Color");
  // A themed colour is passed on as its own text and wins over the number. Without one the colour
  // goes in as decimal, so white, 0xFFFFFF, becomes "16777215".
  bar.SetColorText(themed.empty() ? std::to_string(Color()) : themed);
  // While loading, the field is written directly, avoiding the setter's second pass and repaint.
  if (loading)
    FNavigationBar = bar.GetSettings();
  else
    SetNavigationBar(bar.GetSettings());
}

// The inherited defaults are set first so that the band's own values override them. BeginUpdate
// and EndUpdate must stay paired around the two border changes. A band on a form gets clNone,
// which SyncNavigationBarColor treats as no colour to pass on.
void TWebBand::SetDefaultThemedValues() {
  TBRCustomContainer::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsNone));
  list.SetValue("BorderWidth", "0");
  list.EndUpdate();
  SetColor(foundation::IsReportControl(this) ? TColor(0xFFFFFF) : clNone);
}

// The bar's text is brought up to date before the panel is built from it. The layout height is
// taken after the inherited call, so it includes a height changed there.
void TWebBand::Loaded() {
  SyncNavigationBarColor(true);
  TBRCustomContainer::Loaded();
  FLayoutHeight = Height();
  if (IsDocumentHeaderOrFooter() && ProjectNavigationButtons())
    BuildNavigationPanel(*this);
}

// For bounds with right edge 200 and top 50 the smart tag starts at 188, 52. Other handle
// positions get an empty rectangle.
TRect TWebBand::HandleRectAround(const TRect &bounds, uint8_t position) const {
  if (IsPreview())
    return TBRCustomContainer::HandleRectAround(bounds, position);
  if (position != HandleSmartTag)
    return {};
  return controls::BoundsRect(bounds.Right - 12, bounds.Top + 2, 10, 10);
}

// The two panel names are matched exactly, including case, so code that renames or adds a
// generated panel has to keep this test in step. Callers that list children through this method do
// not see those panels.
void TWebBand::GetChildren(const std::function<void(component::TComponent &)> &proc) const {
  TBRCustomContainer::GetChildren([&proc](component::TComponent &child) {
    const std::string &name = child.Name();
    if (name != "__NavigationPanel" && name != "__HNavigationPanel")
      proc(child);
  });
}

// ---- node

void TWebBandObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // Only the file name of the image survives: "img/logo.png" is written as 'logo.png?cls=Res'.
  const std::string image = GetAttributeValue("BackgndImage");
  const std::string imageText =
      image.empty() ? "''" : Quoted(std::filesystem::path(image).filename().string() + "?cls=Res");
  std::string navigation = "''";
  // An absent attribute and an invisible bar both leave the empty literal, so the argument keeps
  // its place in the call.
  if (FindAttribute("NavigationBar")) {
    const TNavigationBarBuilder bar(GetAttributeValue("NavigationBar"));
    if (bar.Visible())
      navigation = Quoted(bar.GetSettingsForCode());
  }
  // Stands in for attributes the node lacks. The fallbacks Yes and True below equal the initial
  // CanGrow and CanShrink of TWebBand and should change together with them.
  const auto value = [this](std::string_view name, const char *fallback) {
    const std::string text = GetAttributeText(name);
    return text.empty() ? std::string(fallback) : text;
  };
  // The band kind is derived from the node's name, not from an attribute: "GFooter2" is written as
  // btGroupFooter2, and a name that BandTypeFromCodeName does not know as btDetail.
  std::string line(indentation);
  line += "Band(" + foundation::QuoteName(Name(), '"', '"') + ")." +
          foundation::QuoteName("Setup" + ClassName() + "Attrs", '"', '"') + "(" + imageText + "," +
          BandTypeName(BandTypeFromCodeName(Name())) + "," + navigation + "," + value("CanGrow", "Yes") + "," +
          value("CanShrink", "True") + "," + value("Layout", "lAbsolute") + ");";
  lines.push_back(line);
}

// ---- registration

void TWebBand::SetActive(bool value) {
  // The flag is stored even if the band does not lie in a band panel or the panel has no caption;
  // then nothing else is updated.
  if (value == FActive)
    return;
  FActive = value;
  if (auto *panel = dynamic_cast<TWebBandPanel *>(DesignParent()))
    if (TWebDocumentCaptionPanel *caption = panel->CaptionPanel())
      caption->SetActive(value);
}

void RegisterBandClasses() {
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // On a repeated call the class is already known, and only a missing entry in the control
  // registry is added again. Returning here keeps the class and its properties from being
  // registered twice.
  if (const TClassInfo *published = registry.FindClass("Band")) {
    if (!WebControlFactory().FindByClass(*published))
      WebControlFactory().RegisterControl(*published, &WebBandObject, false, false, 0);
    return;
  }
  // The property entries receive the addresses of these tables, so they are static and outlive the
  // call.
  static const TEnumInfo pageBreaks{"TBandPageBreak", {"pbNone", "pbBefore", "pbAfter", "pbBeforeAndAfter"}};
  static const TEnumInfo rowColumn{"TNewRowColumnType", {"rcNone", "rcBefore", "rcAfter", "rcBeforeAndAfter"}};
  // Filled in ordinal order from 0 to 25, so a name's index is its band kind. The loop must keep
  // covering every ordinal, or later names would shift.
  static const TEnumInfo bandTypes = [] {
    TEnumInfo info{"TBandType", {}};
    for (int type = 0; type <= btDocumentFooter; ++type)
      info.Values.push_back(BandTypeName(TBandType(type)));
    return info;
  }();
  RegisterEffectClass<TBRCustomContainerImageEffect>("TWebBandImageEffect", "TBRCustomContainerImageEffect");
  TClassInfo &band = registry.Register<TWebBand>("TWebBand", registry.FindClass("TBRCustomContainer"), nullptr);
  AddProperty(band, "ForceNewPage", TPropertyKind::pkEnum, &TWebBand::ForceNewPage, &TWebBand::SetForceNewPage,
              &pageBreaks)
      .HasDefault = true;
  AddProperty(band, "CanGrow", TPropertyKind::pkEnum, &TWebBand::CanGrow, &TWebBand::SetCanGrow,
              registry.FindEnum("TCanGrow"));
  AddProperty(band, "CanShrink", TPropertyKind::pkBoolean, &TWebBand::CanShrink, &TWebBand::SetCanShrink);
  TPropertyInfo &keep =
      AddProperty(band, "KeepTogether", TPropertyKind::pkBoolean, &TWebBand::KeepTogether, &TWebBand::SetKeepTogether);
  // KeepTogether starts out true, so its declared default has to be 1 to agree with the field's
  // initial value.
  keep.HasDefault = true;
  keep.Default = 1;
  AddProperty(band, "NewRowOrColumn", TPropertyKind::pkEnum, &TWebBand::NewRowOrColumn, &TWebBand::SetNewRowOrColumn,
              &rowColumn)
      .HasDefault = true;
  AddProperty(band, "RepeatBand", TPropertyKind::pkBoolean, &TWebBand::RepeatBand, &TWebBand::SetRepeatBand)
      .HasDefault = true;
  AddProperty(band, "NavigationBar", TPropertyKind::pkString, &TWebBand::NavigationBar, &TWebBand::SetNavigationBar);
  AddProperty(band, "BandTypeValue", TPropertyKind::pkEnum, &TWebBand::BandTypeValue, &TWebBand::SetBandTypeValue,
              &bandTypes);
  PublishEvents<TWebBand>(band, GrowEvents);
  PublishEvents<TWebBand>(band, PrintEvents);
  TClassInfo &published = registry.Register<Band>("Band", &band, ControlFactory<Band>());
  HideProperties("TWebBand", {"Left", "Top", "OnDragOver", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseUp",
                              "OnBlur", "OnContextMenu", "OnDrag", "OnDrop", "OnFocus", "OnMouseout", "OnMouseOver",
                              "Name", "Width", "BackgndImage", "Align", "Cursor", "HorizontalPlacement",
                              "VerticalPlacement", "akTop", "akBottom", "Opacity", "BorderColor", "BorderStyle",
                              "BorderSides", "BorderWidth"});
  // What a band hides depends on its kind and on whether it lies on a report.
  SetPropertyFilter("TWebBand", [](const TBRControl &control, std::string_view name) {
    // A true result means hidden. The list is worked out anew on each query, so a changed band
    // kind or a move into a report takes effect without registering again.
    const auto *band = dynamic_cast<const TWebBand *>(&control);
    if (!band)
      return false;
    for (const std::string &hidden : band->HiddenProperties(foundation::IsReportControl(band)))
      if (rtl::SameText(hidden, name))
        return true;
    return false;
  });
  WebControlFactory().RegisterControl(published, &WebBandObject, false, false, 0);
}

} // namespace bravel::controls
