// The button, its variants and their form-description nodes.
#include "controls/Button.h"
#include "controls/StandardEffects.h"

#include "controls/PictureFiles.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>

namespace bravel::controls {

using namespace component;

namespace {

// Implements the push button, its borderless and part variants, and the node that writes its setup
// line. SetDown and SetGroupIndex go through NotifyGroup to BroadcastButtonPressed, which calls
// ButtonPressed on the listening children of the same parent; a down button there gives way to the
// sender. For layout, IconOffsets finds the picture's size and CaptionRect takes the icon's room
// and the padding off the inner rectangle. Sizes of pictures, margins and padding are in pixels
// and are converted to internal units on the way.
const TDFMObjectClass ButtonObject = DFMObjectClass<TButtonObject>("TButtonObject");
constexpr const char *KeyEvents[] = {"OnKeyDown", "OnKeyUp"};

// A decimal integer attribute; 0 when absent or not a number.
int IntegerAttribute(const TDFMObject &node, std::string_view name) {
  const std::string text = rtl::Trim(node.GetAttributeText(name));
  if (text.empty())
    return 0;
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be a number: "12" gives 12 and "-1" gives -1, but "12px" stops at the p
  // and gives 0.
  return end && *end == '\0' ? int(value) : 0;
}

} // namespace

void BroadcastButtonPressed(TBRControl &sender, int groupIndex) {
  // A sender without a parent, or with one that keeps no control list, reaches nobody.
  auto *parent = dynamic_cast<TControlList *>(sender.DesignParent());
  if (!parent)
    return;
  // A copy: a listener may change the list (a closing drop-down re-lays).
  const std::vector<TBRControl *> children = parent->Children();
  // The sender is among the children, so a listener has to recognise itself, as
  // TWebButton::ButtonPressed does.
  for (TBRControl *child : children)
    if (auto *listener = dynamic_cast<TButtonPressedListener *>(child))
      listener->ButtonPressed(groupIndex, sender);
}

TIconOffsets ComputeIconOffsets(bool hasPicture, TAlignment horzAlign, TVerticalAlignment vertAlign, int horzMargin,
                                int vertMargin, int imageWidth, int imageHeight) {
  TIconOffsets offsets;
  if (!hasPicture)
    return offsets;
  // Without a width the margin is dropped too. A left icon with margin 4 and width 16 takes 20
  // pixels on the left.
  const int horizontal = imageWidth > 0 ? horzMargin + imageWidth : 0;
  const int vertical = imageHeight > 0 ? vertMargin + imageHeight : 0;
  if (horzAlign == TAlignment::taLeftJustify)
    offsets.Left = horizontal;
  else if (horzAlign == TAlignment::taRightJustify)
    offsets.Right = horizontal;
  // The two axes are worked out separately, so an icon at the top left takes room both on the left
  // and at the top.
  if (vertAlign == TVerticalAlignment::taAlignTop)
    offsets.Top = vertical;
  else if (vertAlign == TVerticalAlignment::taAlignBottom)
    offsets.Bottom = vertical;
  return offsets;
}

// ---- TWebButton

TWebButton::TWebButton(TComponent *owner) : TWebControl(owner), FIcon(std::make_unique<TWebIcon>(this)) {
  SetWidth(PixelsToUnits(93));
  SetHeight(PixelsToUnits(32));
}

TWebButton::~TWebButton() = default;

// Copies the settings into the button's own icon. The object behind Icon() is never replaced, and
// null or the icon itself changes nothing.
void TWebButton::SetIcon(TWebIcon *value) {
  if (value && value != FIcon.get())
    FIcon->Assign(*value);
}

void TWebButton::SetDown(bool value) {
  if (FGroupIndex == 0)
    value = false;
  if (value == FDown)
    return;
  // The flag is set before the group is told, because ButtonPressed in the other buttons asks the
  // sender whether it is down. In the opposite order they would stay down.
  FDown = value;
  if (FDown)
    NotifyGroup();
  Invalidate();
}

void TWebButton::SetGroupIndex(int value) {
  if (value == FGroupIndex)
    return;
  FGroupIndex = value;
  // A down button that joins a group releases the one that was down there. If this button is up,
  // the other buttons ignore the call.
  NotifyGroup();
}

void TWebButton::NotifyGroup() {
  // Nothing is sent while loading, so stored values can be read in without one button releasing
  // another.
  if (FGroupIndex != 0 && !Loading())
    BroadcastButtonPressed(*this, FGroupIndex);
}

void TWebButton::ButtonPressed(int groupIndex, TBRControl &sender) {
  // With A down in group 2, pressing B of group 2 sends (2, B): B skips itself, A goes on to
  // release, and a button of group 5 ignores it.
  if (&sender == this || groupIndex != FGroupIndex || !FDown)
    return;
  // A sender that is no button, such as an opened drop-down, does not release anything here.
  const auto *button = dynamic_cast<const TWebButton *>(&sender);
  if (!button || !button->Down())
    return;
  FDown = false;
  Invalidate();
}

TIconOffsets TWebButton::IconOffsets() const {
  int width = FIconImageWidth, height = FIconImageHeight;
  const std::string picture = FIcon->GetPicture();
  // Only a width of 0 leads to the picture file; a size given through SetIconImageSize comes
  // first.
  if (width == 0 && !picture.empty()) {
    // The project's picture file of the icon, read once per name.
    if (picture != FFileIconName) {
      // The name is kept before the file is read, so a picture that yields no size is not read
      // again at each call.
      FFileIconName = picture;
      ProjectPictureSize(picture, FFileIconWidth, FFileIconHeight);
    }
    width = FFileIconWidth;
    height = FFileIconHeight;
  }
  return ComputeIconOffsets(!picture.empty(), FIcon->HorzAlign(), FIcon->VertAlign(), FIcon->HorzMargin(),
                            FIcon->VertMargin(), width, height);
}

TRect TWebButton::GetInnerRect() const {
  return DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
}

TRect TWebButton::CaptionRect() const {
  TRect r = GetInnerRect();
  if (!FIcon->GetPicture().empty()) {
    const TIconOffsets offsets = IconOffsets();
    r.Left += PixelsToUnits(offsets.Left);
    // The right and bottom edges move inwards, hence the minus. With a left icon taking 20 pixels
    // and a left padding of 3, the caption starts 23 pixels inside the border.
    r.Right -= PixelsToUnits(offsets.Right);
    r.Top += PixelsToUnits(offsets.Top);
    r.Bottom -= PixelsToUnits(offsets.Bottom);
  }
  const TBRPadding &padding = *Padding();
  return TRect{r.Left + PixelsToUnits(padding.Left()), r.Top + PixelsToUnits(padding.Top()),
               r.Right - PixelsToUnits(padding.Right()), r.Bottom - PixelsToUnits(padding.Bottom())};
}

void TWebButton::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 95, 32); }

void TWebButton::SetDefaultThemedValues() {
  // The base class goes first so that the button's own values are the ones that remain.
  TWebControl::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  list.SetValue("BorderWidth", std::to_string(RichTextLengthToUnits(TMeasurementUnit::ucsPixels, 1)));
  list.EndUpdate();
  FIcon->SetVertAlign(TVerticalAlignment::taVerticalCenter);
}

std::vector<std::string> TWebButton::GetRuntimeStates() const {
  std::vector<std::string> states = TWebControl::GetRuntimeStates();
  states.push_back("MouseDown");
  if (FGroupIndex != 0)
    states.insert(states.end(), {"Down", "Down MouseOver", "Down MouseDown"});
  return states;
}

// ---- variants

TSimpleButton::TSimpleButton(TComponent *owner) : TWebButton(owner) {
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
}

void TSimpleButton::SetDefaultThemedValues() {
  // The call to the base puts a single border in the themed values, so the borderless look has to
  // be set again after it.
  TWebButton::SetDefaultThemedValues();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(clNone);
}

TPartButton::TPartButton(TComponent *owner) : TWebButton(owner) { SetTabOrder(-1); }

void TPartButton::SetDefaultThemedValues() {
  TWebButton::SetDefaultThemedValues();
  Icon()->SetVertAlign(TVerticalAlignment::taVerticalCenter);
  Icon()->SetHorzAlign(TAlignment::taCenter);
}

// ---- nodes

bool AttributeIsTrue(const TDFMObject &node, std::string_view name) {
  // Any other text, "1" included, counts as false.
  return rtl::SameText(node.GetAttributeText(name), "True");
}

std::string AttributeOr(const TDFMObject &node, std::string_view name, const char *fallback) {
  const TDFMAttribute *attribute = node.FindAttribute(name);
  // A string list or an empty text counts as not stored and gives the fallback.
  return attribute && !attribute->IsStrings && !attribute->Text.empty() ? attribute->Text : std::string(fallback);
}

void TButtonObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // A node with Default "True", Down "False" and GroupIndex "2" gives the values TRUE, FALSE, 2 in
  // that order.
  lines.push_back(SetupLine(indentation, {AttributeIsTrue(*this, "Default") ? "TRUE" : "FALSE",
                                          AttributeIsTrue(*this, "Down") ? "TRUE" : "FALSE",
                                          std::to_string(IntegerAttribute(*this, "GroupIndex"))}));
}

// ---- registration

void RegisterButtonClasses() {
  RegisterWebControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  if (const TClassInfo *published = registry.FindClass("Button")) {
    // The class may be known while the control registry lacks it; then only the control entry is
    // made again.
    if (!WebControlFactory().FindByClass(*published))
      WebControlFactory().RegisterControl(*published, &ButtonObject, true, false, dkForms);
    return;
  }
  RegisterStandardEffectClasses();
  TClassInfo &button = registry.Register<TWebButton>("TWebButton", registry.FindClass("TWebControl"), nullptr);
  AddProperty(button, "TabOrder", TPropertyKind::pkInteger, &TWebButton::TabOrder, &TWebButton::SetTabOrder);
  PublishBorderProperties(button);
  AddProperty(button, "Caption", TPropertyKind::pkWideString, &TBRControl::Caption, &TBRControl::SetCaption);
  AddProperty(button, "Hint", TPropertyKind::pkWideString, &TWebButton::Hint, &TWebButton::SetHint);
  AddProperty(button, "Default", TPropertyKind::pkBoolean, &TWebButton::Default, &TWebButton::SetDefault)
      .HasDefault = true;
  // Always written: a new button holds 0, and -1 must read back as -1.
  AddProperty(button, "GroupIndex", TPropertyKind::pkInteger, &TWebButton::GroupIndex, &TWebButton::SetGroupIndex);
  // SetDown drops True while GroupIndex is 0, so a reader applying both values has to set the
  // group first.
  AddProperty(button, "Down", TPropertyKind::pkBoolean, &TWebButton::Down, &TWebButton::SetDown).HasDefault = true;
  AddProperty(button, "HyperLink", TPropertyKind::pkString, &TBRControl::HyperLink, &TBRControl::SetHyperLink);
  AddProperty(button, "HyperlinkTarget", TPropertyKind::pkString, &TBRControl::HyperlinkTarget,
              &TBRControl::SetHyperlinkTarget);
  AddProperty(button, "HyperlinkTitle", TPropertyKind::pkString, &TBRControl::HyperlinkTitle,
              &TBRControl::SetHyperlinkTitle);
  PublishEvents<TWebButton>(button, DOMEvents);
  PublishEvents<TWebButton>(button, KeyEvents);
  PublishEvents<TWebButton>(button, PushEvents);
  PublishEvents<TWebButton>(button, PrintEvents);
  TClassInfo &published = registry.Register<Button>("Button", &button, ControlFactory<Button>());
  registry.Register<TSimpleButton>("TSimpleButton", &button, ControlFactory<TSimpleButton>());
  registry.Register<TPartButton>("TPartButton", &button, ControlFactory<TPartButton>());
  HideProperties("TPartButton", {"Default", "Down", "Enabled", "GroupIndex", "HorizontalPlacement",
                                  "VerticalPlacement", "Name", "TabOrder"});
  WebControlFactory().RegisterControl(published, &ButtonObject, true, false, dkForms);
}

} // namespace bravel::controls
