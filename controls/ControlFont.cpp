// Font, margins, padding and icon of a control over its style items.
#include "controls/ControlFont.h"

#include "controls/Control.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemeReferences.h"

#include <cstdint>
#include <cstdlib>

namespace bravel::controls {

namespace {

// Lets a control's font, margins, padding and icon read and write their values as named text in
// the control's themed value lists, or in storage of their own when there is no control. The font
// also holds a platform record, FData, used for measuring and painting; SyncVCLFont carries the
// themed size, style, name and colour over to it. Font and margin notifications pass through a
// lock count, so that a group of writes ends in a single OnChange. Number text that is malformed
// or outside the int range gives way to a fallback chosen by the caller.
bool ParseInt(const std::string &text, int &value) {
  if (text.empty())
    return false;
  char *end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
    return false;
  value = int(parsed);
  return true;
}

int IntOr(const std::string &text, int fallback) {
  int value = fallback;
  return ParseInt(text, value) ? value : fallback;
}

} // namespace

// The product is taken in 64 bits, so two ints cannot overflow it. Half the divisor is added to
// the magnitude and the sign is put back last: MulDiv(-11, 72, 96) gives (792 + 48) / 96 = 8, so
// -8. c must not be zero.
int MulDiv(int a, int b, int c) {
  const int64_t product = int64_t(a) * b;
  const int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return int(negative ? -magnitude : magnitude);
}

// ---- TBRFont ----

TBRFont::TBRFont(TBRControl *owner) : FOwner(owner) {}
TBRFont::~TBRFont() = default;

bool TBRFont::StoresOwnProperties() const { return FOwner == nullptr; }

themes::TThemedProperties &TBRFont::GetThemedProperties() const {
  if (FOwner)
    return *FOwner->ThemedProperties().FontPart();
  // Created on the first request, which may come from a const getter; hence the mutable member and
  // the const_cast.
  if (!FOwnStore)
    FOwnStore = std::make_unique<TBRFontThemedProperties>(const_cast<TBRFont *>(this), nullptr);
  return *FOwnStore;
}

std::string TBRFont::Themed(std::string_view name) const {
  if (FOwner) {
    // Reading makes no style item.
    if (const TWebControlThemedProperties *list = FOwner->FindThemedProperties())
      return list->FontPart()->GetValue(name);
    // A temporary list bound to this font: what it does not hold itself, its GetValue takes from
    // the platform record.
    return TBRFontThemedProperties(const_cast<TBRFont *>(this), nullptr).GetValue(name);
  }
  return GetThemedProperties().GetValue(name);
}

void TBRFont::SetThemed(std::string_view name, const std::string &value) { GetThemedProperties().SetValue(name, value); }

// Sizes are points, 72 to the inch, and heights are negative pixels. At 96 pixels per inch a
// height of -11 gives size 8, and size 8 gives -11 again.
int TBRFont::PlatformSize() const { return -MulDiv(FData.Height, 72, FData.PixelsPerInch); }

void TBRFont::SetPlatformSize(int size) {
  FData.Height = -MulDiv(size, FData.PixelsPerInch, 72);
  Changed();
}

int TBRFont::Color() const { return IntOr(Themed("Color"), FData.Color); }

std::string TBRFont::ColorText() const {
  if (FOwner) {
    if (const TWebControlThemedProperties *list = FOwner->FindThemedProperties())
      return list->FontPart()->RawValue("Color");
    return std::to_string(FData.Color);
  }
  return GetThemedProperties().RawValue("Color");
}

void TBRFont::SetColorText(const std::string &text) {
  const std::string reference = themes::StripThemePrefix(text);
  if (!themes::IsThemeSectionValue(reference)) {
    // Text that is neither a theme colour nor a number is stored as colour 0.
    SetColor(IntOr(text, 0));
    return;
  }
  SetThemed("Color", reference);
  // The reference has to be stored before this, because Color() resolves it from the store.
  FData.Color = Color();
  Changed();
}

const TFontData &TBRFont::Data() const {
  // Only a stored reference is resolved anew. This updates the mutable record without calling
  // OnChange.
  if (themes::IsThemeReference(ColorText()))
    FData.Color = Color();
  return FData;
}

void TBRFont::SetColor(int value) {
  SetThemed("Color", std::to_string(value));
  FData.Color = value;
  Changed();
}

void TBRFont::SetHeight(int value) {
  LockChange();
  try {
    FData.Height = value;
    // PlatformSize() is computed from the height set just above, so the two writes cannot be
    // swapped.
    SetThemed("Size", std::to_string(PlatformSize()));
  } catch (...) {
    UnlockChange();
    throw;
  }
  UnlockChange();
}

std::string TBRFont::Name() const {
  std::string name = Themed("Name");
  return name.empty() ? FData.Name : name;
}

void TBRFont::SetName(const std::string &value) {
  SetThemed("Name", value);
  // The themed value keeps the full name. The record gets the same cut as in ApplyFontData, so a
  // later sync does not take a long name for a change.
  FData.Name = value.substr(0, 31);
  Changed();
}

int TBRFont::Size() const { return IntOr(Themed("Size"), PlatformSize()); }

void TBRFont::SetSize(int value) { SetPlatformSize(value); }

TFontStyles TBRFont::Style() const {
  const themes::TThemedProperties *list = nullptr;
  if (!FOwner)
    list = &GetThemedProperties();
  else if (const TWebControlThemedProperties *own = FOwner->FindThemedProperties())
    list = own->FontPart();
  // Asks whether a style is stored instead of testing for empty text, since a font without any
  // style is written as an empty string.
  if (list && list->HasValue("Style"))
    return StringToFontStyles(list->GetValue("Style"));
  return FData.Style;
}

void TBRFont::SetStyle(TFontStyles value) {
  SetThemed("Style", FontStylesToString(value, false));
  FData.Style = value;
  Changed();
}

void TBRFont::Changed() {
  if (FChangeLockCount > 0)
    return;
  if (OnChange)
    OnChange();
}

void TBRFont::UnlockChange() {
  // A call without a matching lock does nothing. The last release notifies even if no value
  // changed.
  if (FChangeLockCount > 0 && --FChangeLockCount == 0)
    Changed();
}

void TBRFont::Assign(const TBRFont &source) {
  LockChange();
  try {
    GetThemedProperties().Assign(source.GetThemedProperties());
    // Copied after the themed values, because storing those can run SyncVCLFont, which rewrites
    // this record.
    FData = source.FData;
  } catch (...) {
    UnlockChange();
    throw;
  }
  UnlockChange();
}

void TBRFont::DefineProperties(component::TFiler &filer) {
  // With an owner the values belong to the control's style item, so the font writes none itself.
  if (StoresOwnProperties())
    GetThemedProperties().DefineValueListProperty(filer, "Properties");
}

void ApplyFontData(TBRFont &font, int size, TFontStyles style, const std::string &name) {
  TFontData data = font.FData;
  data.Height = -MulDiv(size, data.PixelsPerInch, 72);
  data.Style = style;
  data.Name = name.substr(0, 31);
  // Resolution and colour come from the current record, so only height, style and name can differ
  // here.
  if (data == font.FData)
    return;
  font.FData = data;
  font.Changed();
}

void SyncVCLFont(TBRFont &font) {
  font.LockChange();
  const TFontData before = font.FData;
  try {
    ApplyFontData(font, font.Size(), font.Style(), font.Name());
    font.FData.Color = font.Color();
  } catch (...) {
    font.UnlockChange();
    throw;
  }
  // One notification, and none when nothing changed.
  if (font.FData == before) {
    // Drops the lock by hand, as UnlockChange() would notify. A lock taken by a caller such as
    // SetSizeStored stays in force.
    --font.FChangeLockCount;
    return;
  }
  font.UnlockChange();
}

void SetSizeStored(TBRFont &font, int size) {
  font.LockChange();
  try {
    // The height comes first, since the themed size is derived from it: size 10 at 96 pixels per
    // inch gives -13, which reads back as 10.
    font.FData.Height = -MulDiv(size, font.FData.PixelsPerInch, 72);
    font.SetThemed("Size", std::to_string(font.PlatformSize()));
    // Called explicitly because a themed write does not sync the font while its control is
    // loading.
    SyncVCLFont(font);
  } catch (...) {
    font.UnlockChange();
    throw;
  }
  font.UnlockChange();
}

// ---- TBRMargins ----

TBRMargins::TBRMargins(TBRControl *control) : FControl(control) {}

namespace {
// In the index order of GetMargin and SetMargin; behind the prefix they form names such as
// "MarginsLeft" or "PaddingLeft".
const char *const SideWords[4] = {"Left", "Top", "Right", "Bottom"};
}

int TBRMargins::GetMargin(int index) const {
  if (!FControl)
    return FLoose[index];
  const TBRControlStyle *item = FControl->FindStyleItem({});
  if (!item)
    return 0;
  // The default item's own value, whatever state is shown.
  return IntOr(item->Properties().GetResolvedValue(GetPrefix() + SideWords[index], {}), 0);
}

void TBRMargins::SetMargin(int index, int value) {
  if (FControl)
    FControl->GetDefaultThemedProperties().SetValue(GetPrefix() + SideWords[index], std::to_string(value));
  else
    FLoose[index] = value;
  Change();
}

void TBRMargins::Change() {
  if (FChangeLockCount == 0 && OnChange)
    OnChange();
}

void TBRMargins::UnlockChange() {
  if (FChangeLockCount > 0 && --FChangeLockCount == 0)
    Change();
}

void TBRMargins::Assign(const TBRMargins &source) {
  LockChange();
  try {
    // Each side builds names from its own prefix, so a padding can take over the values of
    // margins.
    for (int i = 0; i < 4; ++i)
      SetMargin(i, source.GetMargin(i));
  } catch (...) {
    UnlockChange();
    throw;
  }
  UnlockChange();
}

// ---- TControlIcon ----

TControlIcon::TControlIcon(TBRControl *control) : FControl(control) {}
TControlIcon::~TControlIcon() = default;

bool TControlIcon::StoresOwnProperties() const { return FControl == nullptr; }

themes::TThemedProperties &TControlIcon::GetThemedProperties() const {
  // The control's list must have a part named GetPartName(), as the pointer is used unchecked.
  if (FControl)
    return *FControl->ThemedProperties().FindPart(GetPartName());
  if (!FOwnStore)
    FOwnStore = std::make_unique<TControlIconThemedProperties>(const_cast<TControlIcon *>(this), nullptr);
  return *FOwnStore;
}

namespace {
// The position in the name table is the enum's numeric value, so both must keep the same order.
// Unknown or empty text gives the first value.
template <class E, size_t N> E EnumFrom(const std::string &text, const char *const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (rtl::SameText(text, names[i]))
      return E(i);
  return E(0);
}
const char *const VertNames[] = {"taAlignTop", "taAlignBottom", "taVerticalCenter"};
const char *const HorzNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
} // namespace

TVerticalAlignment TControlIcon::VertAlign() const {
  return EnumFrom<TVerticalAlignment>(GetThemedProperties().GetValue("VertAlign"), VertNames);
}
void TControlIcon::SetVertAlign(TVerticalAlignment value) {
  // Indexes the table directly, so the value must be one of the named ones.
  GetThemedProperties().SetValue("VertAlign", VertNames[size_t(value)]);
}
TAlignment TControlIcon::HorzAlign() const {
  return EnumFrom<TAlignment>(GetThemedProperties().GetValue("HorzAlign"), HorzNames);
}
void TControlIcon::SetHorzAlign(TAlignment value) {
  GetThemedProperties().SetValue("HorzAlign", HorzNames[size_t(value)]);
}
int TControlIcon::HorzMargin() const { return IntOr(GetThemedProperties().GetValue("HorzMargin"), 0); }
void TControlIcon::SetHorzMargin(int value) { GetThemedProperties().SetValue("HorzMargin", std::to_string(value)); }
int TControlIcon::VertMargin() const { return IntOr(GetThemedProperties().GetValue("VertMargin"), 0); }
void TControlIcon::SetVertMargin(int value) { GetThemedProperties().SetValue("VertMargin", std::to_string(value)); }
std::string TControlIcon::GetPicture() const { return GetThemedProperties().GetValue("Picture"); }
void TControlIcon::SetPicture(const std::string &value) { GetThemedProperties().SetValue("Picture", value); }

void TControlIcon::Assign(const TControlIcon &source) { GetThemedProperties().Assign(source.GetThemedProperties()); }

void TControlIcon::DefineProperties(component::TFiler &filer) {
  if (StoresOwnProperties())
    GetThemedProperties().DefineValueListProperty(filer, "Properties");
}

void TControlIcon::Changed() {
  if (OnChange)
    OnChange(*this);
}

} // namespace bravel::controls
