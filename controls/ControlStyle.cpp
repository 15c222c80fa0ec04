// Style items and themed value lists of controls, their fonts and icons,
// and the text forms of styles, sides and border-style names.
#include "controls/ControlStyle.h"

#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace bravel::controls {

namespace {

// Holds the themed values of a control's style items and converts styles, sides and border styles
// to and from text. A read asks the base list first, then a reference to another state's item, and
// at last falls back to the control, its font or a fixed default. A change travels the other way:
// the list's Changed() refreshes the control, syncs its font or announces its icon. Font and icon
// parts made for a style item carry no object of their own and reach the control through their
// parent list. Loading and collection updates hold back some of these notifications.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The position of a word is its bit in the set: Bold is 1, Italic 2, Underline 4 and StrikeOut 8.
// Reordering would change the meaning of stored sets.
constexpr std::array<const char *, 4> FontStyleWords = {"Bold", "Italic", "Underline", "StrikeOut"};
constexpr std::array<const char *, 4> BorderSideWords = {"Left", "Top", "Right", "Bottom"};

// Searches for each word anywhere in the text, ignoring case, so "Bold,Italic" and
// "[fsBold,fsItalic]" both give 3. Unknown words are ignored.
uint8_t WordsToSet(std::string_view text, const std::array<const char *, 4> &words) {
  const std::string upper = Upper(text);
  uint8_t set = 0;
  for (size_t bit = 0; bit < words.size(); ++bit)
    if (upper.find(Upper(words[bit])) != std::string::npos)
      set |= uint8_t(1u << bit);
  return set;
}

// The set 5 of font styles becomes "Bold,Underline", or "[fsBold,fsUnderline]" when bracketed. An
// empty set gives an empty text or "[]".
std::string SetToWords(uint8_t set, bool bracketed, const std::array<const char *, 4> &words, const char *prefix) {
  std::string text;
  for (size_t bit = 0; bit < words.size(); ++bit) {
    if (!(set >> bit & 1))
      continue;
    if (!text.empty())
      text += ",";
    if (bracketed)
      text += prefix;
    text += words[bit];
  }
  return bracketed ? "[" + text + "]" : text;
}

// GetName() and Count() walk this table, so a name's position is its index there.
const std::array<const char *, 13> ControlValueNames = {
    "Color",       "BorderColor", "BorderWidth",  "BorderStyle",   "BorderSides", "Effect",   "Style",
    "PaddingLeft", "PaddingTop",  "PaddingRight", "PaddingBottom", "Cursor",      "Alignment"};
const std::array<const char *, 4> FontValueNames = {"Color", "Name", "Style", "Size"};
const std::array<const char *, 5> IconValueNames = {"Picture", "VertAlign", "HorzAlign", "VertMargin", "HorzMargin"};

// An index outside the table gives an empty name.
template <size_t N> std::string NameAt(const std::array<const char *, N> &names, int index) {
  return index >= 0 && size_t(index) < N ? names[size_t(index)] : std::string();
}

// A state item's reference to another state's value of the same control
// ("#Theme#States.Normal.Color", "#Theme#States.Normal.Font.Size") reads that
// item when no theme answers it (an unanswered reference comes back as its
// own text without the prefix).
std::string ReadStateReference(const themes::TThemedProperties &list, std::string_view name, std::string value) {
  const std::string raw = list.RawValue(name);
  const std::string prefix = "#Theme#States.";
  // Anything that is not a state reference, or that a theme has already answered, goes back
  // unchanged. The 7 is the length of "#Theme#", so the comparison spots an unanswered reference
  // returned as its own text.
  if (raw.size() <= prefix.size() || !rtl::SameText(raw.substr(0, prefix.size()), prefix) ||
      !(value.empty() || value == raw.substr(7)))
    return value;
  // The font and icon parts do not look up state items themselves; their parent list does.
  const themes::TThemedProperties *top = list.Parent() ? list.Parent() : &list;
  const std::string rest = raw.substr(prefix.size());
  // Splits at the first dot only: "Normal.Font.Size" becomes state "Normal" and value name
  // "Font.Size".
  const size_t dot = rest.find('.');
  if (dot == std::string::npos)
    return {};
  const themes::TStyleItem *item = top->FindStateItem(rest.substr(0, dot));
  // A reference that leads back to the same item would read itself without end, so it yields an
  // empty value.
  if (!item || &item->Properties() == top)
    return {};
  return item->Properties().GetValue(rest.substr(dot + 1));
}

} // namespace

TFontStyles StringToFontStyles(std::string_view text) { return WordsToSet(text, FontStyleWords); }
std::string FontStylesToString(TFontStyles styles, bool bracketed) {
  return SetToWords(styles, bracketed, FontStyleWords, "fs");
}
THTMLBorderSides StringToBorderSides(std::string_view text) { return WordsToSet(text, BorderSideWords); }
std::string BorderSidesToString(THTMLBorderSides sides, bool bracketed) {
  return SetToWords(sides, bracketed, BorderSideWords, "bs");
}

THTMLBorderStyle BorderStyleFromName(std::string_view name) {
  using enum THTMLBorderStyle;
  // Top to bottom; the last three are the older border enumeration's names.
  static const std::pair<const char *, THTMLBorderStyle> table[] = {
      {"bsNone", bsNone},   {"bsDotted", bsDotted}, {"bsDashed", bsDashed}, {"bsSingle", bsSingle}, {"bsInSet", bsInSet},
      {"bsOutSet", bsOutSet}, {"bbs3D", bsOutSet},  {"bbsFlat", bsSingle},  {"bbsNone", bsNone}};
  // The first match wins, ignoring case. An older name is not kept on a round trip: "bbs3D" reads
  // as bsOutSet, which BorderStyleName writes as "bsOutSet". Unknown names read as bsNone.
  for (const auto &[text, value] : table)
    if (rtl::SameText(std::string(name), text))
      return value;
  return bsNone;
}

const char *BorderStyleName(THTMLBorderStyle style) {
  switch (style) {
  case THTMLBorderStyle::bsNone:
    return "bsNone";
  case THTMLBorderStyle::bsSingle:
    return "bsSingle";
  case THTMLBorderStyle::bsInSet:
    return "bsInSet";
  case THTMLBorderStyle::bsOutSet:
    return "bsOutSet";
  case THTMLBorderStyle::bsDotted:
    return "bsDotted";
  case THTMLBorderStyle::bsDashed:
    return "bsDashed";
  }
  // Reached only by a value outside the enumeration, such as one cast from a number.
  return "bsNone";
}

// ---- TBRControlStyle ----

TBRControlStyle::TBRControlStyle() {
  auto properties = std::make_unique<TWebControlThemedProperties>(this);
  // The parts are made once the list is fully constructed; a virtual call from a base constructor
  // would not reach the overrides that create this program's font and icon parts.
  properties->CreateParts();
  ReplaceProperties(std::move(properties));
}

// Null while the item is in no collection, or when the collection's owner is not a control.
// Callers have to test for it.
TBRControl *TBRControlStyle::Control() const {
  auto *styles = dynamic_cast<themes::TControlStyles *>(Collection());
  return styles ? dynamic_cast<TBRControl *>(styles->GetOwner()) : nullptr;
}

void TBRControlStyle::TransformationsChanged() {
  if (TBRControl *control = Control())
    control->RefreshThemedValue("Effect");
}

// ---- TWebControlThemedProperties ----

TWebControlThemedProperties::TWebControlThemedProperties(TBRControlStyle *item)
    : TStyleThemedProperties(item), FItem(item) {}

TBRControl *TWebControlThemedProperties::Control() const { return FItem->Control(); }

// Without a control the base result is returned as it is, so state references and platform
// defaults apply only to items of a control.
std::string TWebControlThemedProperties::GetValue(std::string_view name) const {
  std::string value = TStyleThemedProperties::GetValue(name);
  const TBRControl *control = Control();
  if (!control)
    return value;
  value = ReadStateReference(*this, name, std::move(value));
  if (!value.empty())
    return value;
  // From here on neither the item nor a theme gave a value. Colour and cursor come from the
  // control and the border gets fixed defaults; any other name stays empty.
  if (rtl::SameText(std::string(name), "Color"))
    return std::to_string(control->PlatformColor());
  if (rtl::SameText(std::string(name), "Cursor"))
    return std::to_string(control->PlatformCursor());
  if (rtl::SameText(std::string(name), "BorderColor") || rtl::SameText(std::string(name), "BorderWidth"))
    return "0";
  if (rtl::SameText(std::string(name), "BorderStyle"))
    return "bsNone";
  return value;
}

std::string TWebControlThemedProperties::GetName(int index) const { return NameAt(ControlValueNames, index); }
int TWebControlThemedProperties::Count() const { return int(ControlValueNames.size()); }

void TWebControlThemedProperties::Changed(const std::string &name) {
  TStyleThemedProperties::Changed(name);
  TBRControl *control = Control();
  // During a collection update the control is not refreshed for single values.
  if (control && !control->GetControlStyles()->IsUpdating())
    control->RefreshThemedValue(name);
}

std::string TWebControlThemedProperties::GetState() const {
  const TBRControl *control = Control();
  return control ? control->GetCurrentState() : FItem->RuntimeState();
}

themes::TStyleItem *TWebControlThemedProperties::FindStateItem(const std::string &state) const {
  const TBRControl *control = Control();
  if (!control)
    return TStyleThemedProperties::FindStateItem(state);
  // The default item is kept under an empty state name, so "Normal" has to be translated.
  return control->FindStyleItem(rtl::SameText(state, "Normal") ? std::string() : state);
}

bool TWebControlThemedProperties::ApplyStyle(const std::string &styleName, const std::string &state) {
  const TBRControl *control = Control();
  std::vector<std::pair<std::string, std::string>> before;
  // Copies the lines, since applying the style below can replace them.
  for (const themes::TThemedLine &line : Lines())
    before.emplace_back(line.Name, line.Value);
  const bool applied = TStyleThemedProperties::ApplyStyle(styleName, state);
  // An item that held nothing before has no values to protect, so the style's values all stay.
  if (control && !before.empty())
    KeepUnthemedValues(*control, before);
  // A state item keeps the style name even when the style could not be applied for that state.
  if (!applied && !state.empty())
    SetValue("Style", styleName);
  return applied;
}

// Goes through the lines as they stand after the style was applied. A line stays if the control
// counts its value as themed or if it did not change. Otherwise the earlier value returns: with an
// unthemed "Color" of 5 before, a new colour from the style is put back to 5.
void TWebControlThemedProperties::KeepUnthemedValues(const TBRControl &control,
                                                     const std::vector<std::pair<std::string, std::string>> &before) {
  const auto valueBefore = [&](const std::string &name) -> const std::string * {
    // The result points into the list passed in, which must outlive its use.
    for (const auto &[key, value] : before)
      if (rtl::SameText(key, name))
        return &value;
    return nullptr;
  };
  std::vector<std::string> pairs;
  bool changed = false;
  for (const themes::TThemedLine &line : Lines()) {
    const std::string *old = valueBefore(line.Name);
    if (control.IsThemedValue(before, line.Name) || (old && *old == line.Value)) {
      pairs.insert(pairs.end(), {line.Name, line.Value});
      continue;
    }
    changed = true;
    if (old) // the item's own value comes back; one it did not hold stays out
      pairs.insert(pairs.end(), {line.Name, *old});
  }
  // The list is rewritten only if a line was put back or dropped.
  if (changed)
    SetValuesFromPairs(pairs);
}

std::string TWebControlThemedProperties::GetControlClassName() const {
  const TBRControl *control = Control();
  return control ? control->QualifiedControlName() : std::string();
}

themes::TFontThemedProperties *TWebControlThemedProperties::CreateFontPart() {
  // Given no font, the part finds the control's font through its parent list when needed, see
  // Font().
  return new TBRFontThemedProperties(nullptr, this);
}

themes::TIconThemedProperties *TWebControlThemedProperties::CreateIconPart() {
  return new TControlIconThemedProperties(nullptr, this);
}

// ---- TBRFontThemedProperties ----

TBRFontThemedProperties::TBRFontThemedProperties(TBRFont *font, themes::TThemedProperties *parent)
    : TFontThemedProperties(font, parent), FFont(font) {}

// A font with its own store is known directly. For a part of a style item the way leads over the
// parent list to the control, and any missing step gives null.
TBRFont *TBRFontThemedProperties::Font() const {
  if (FFont)
    return FFont;
  const auto *list = dynamic_cast<const TWebControlThemedProperties *>(Parent());
  TBRControl *control = list ? list->Control() : nullptr;
  return control ? control->Font() : nullptr;
}

std::string TBRFontThemedProperties::GetValue(std::string_view name) const {
  std::string value = ReadStateReference(*this, name, TFontThemedProperties::GetValue(name));
  const TBRFont *font = Font();
  // A stored value that resolves to nothing is returned empty and not replaced by the platform's.
  // This also ends the loop in which Data() resolves a stored colour reference through Color(),
  // which reads here again.
  if (!value.empty() || HasValue(name) || !font)
    return value;
  const std::string key(name);
  const TFontData &data = font->Data();
  if (rtl::SameText(key, "Color"))
    return std::to_string(data.Color);
  if (rtl::SameText(key, "Name"))
    return data.Name;
  if (rtl::SameText(key, "Style"))
    return FontStylesToString(data.Style, false);
  if (rtl::SameText(key, "Size"))
    return std::to_string(font->PlatformSize());
  return value;
}

std::string TBRFontThemedProperties::GetName(int index) const { return NameAt(FontValueNames, index); }

bool TBRFontThemedProperties::ApplyStyle(const std::string &styleName, const std::string &state) {
  // Groups the writes below; EndUpdate() has to run on the exception path too, or the list would
  // stay in its updating state.
  BeginUpdate();
  bool applied = false;
  try {
    applied = TFontThemedProperties::ApplyStyle(styleName, state);
    // When the style has nothing for the font, it takes the theme's first colour and font as
    // references.
    if (!applied) {
      SetValue("Color", "Colors.Color0");
      SetValue("Name", "Fonts.Font0Name");
      SetValue("Style", "Fonts.Font0Style");
      // Asks first, because the size is refused while a style is being applied.
      if (AcceptValue("Size", {}))
        SetValue("Size", "Fonts.Font0Size");
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return applied;
}

bool TBRFontThemedProperties::AcceptValue(const std::string &name, const std::string &) const {
  // Applying a style never changes a font's size.
  return !(rtl::SameText(name, "Size") && IsApplyingStyle());
}

void TBRFontThemedProperties::Changed(const std::string &name) {
  TFontThemedProperties::Changed(name);
  TBRFont *font = Font();
  if (!font)
    return;
  const TBRControl *control = font->Owner();
  // Themed values reach the platform record here. While a control loads this is put off; a font
  // without an owner is always synced.
  if (!control || !control->Loading())
    SyncVCLFont(*font);
}

// ---- TControlIconThemedProperties ----

TControlIconThemedProperties::TControlIconThemedProperties(TControlIcon *icon, themes::TThemedProperties *parent)
    : TIconThemedProperties(icon, parent), FIcon(icon) {}

std::string TControlIconThemedProperties::GetValue(std::string_view name) const {
  std::string value = ReadStateReference(*this, name, TIconThemedProperties::GetValue(name));
  // The defaults below apply to missing and empty values alike. They name the first entries of the
  // alignment tables, which is also what TControlIcon reads from unknown text.
  if (!value.empty())
    return value;
  const std::string key(name);
  if (rtl::SameText(key, "VertAlign"))
    return "taAlignTop";
  if (rtl::SameText(key, "HorzAlign"))
    return "taLeftJustify";
  if (rtl::SameText(key, "VertMargin") || rtl::SameText(key, "HorzMargin"))
    return "0";
  return value;
}

std::string TControlIconThemedProperties::GetName(int index) const { return NameAt(IconValueNames, index); }

bool TControlIconThemedProperties::ApplyStyle(const std::string &styleName, const std::string &state) {
  BeginUpdate();
  bool applied = false;
  try {
    applied = TIconThemedProperties::ApplyStyle(styleName, state);
    if (!applied) {
      // As part of a running style change the picture is left alone, in line with AcceptValue(); a
      // direct call clears it.
      if (!IsApplyingStyle())
        SetValue("Picture", "");
      SetValue("VertAlign", "taAlignTop");
      SetValue("HorzAlign", "taLeftJustify");
      SetValue("VertMargin", "0");
      SetValue("HorzMargin", "0");
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return applied;
}

// Applying a style never replaces the picture, just as it leaves a font's size.
bool TControlIconThemedProperties::AcceptValue(const std::string &name, const std::string &) const {
  return !(rtl::SameText(name, "Picture") && IsApplyingStyle());
}

void TControlIconThemedProperties::Changed(const std::string &name) {
  TIconThemedProperties::Changed(name);
  // An icon object with its own list is told directly, unless its control is loading. FIcon is
  // null for the part of a style item, which is handled below.
  if (FIcon && (!FIcon->Control() || !FIcon->Control()->Loading()))
    FIcon->Changed();
  // The icon values of a control's style item: the control hears of them
  // (outside loading and style updates, as of its other values).
  const auto *values = FIcon ? nullptr : dynamic_cast<const TWebControlThemedProperties *>(Parent());
  TBRControl *control = values ? values->Control() : nullptr;
  if (control && !control->Loading() && !control->GetControlStyles()->IsUpdating()) {
    control->IconChanged();
    control->Invalidate();
  }
}

void RegisterControlStyleClasses() {
  // The theme's classes must be there first, as "TControlEffectItem" is looked up as the parent
  // class.
  themes::RegisterStyleClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TBRControlStyle"))
    return;
  registry.Register<TBRControlStyle>("TBRControlStyle", registry.FindClass("TControlEffectItem"),
                                     [](component::TComponent *) { return new TBRControlStyle; });
}

} // namespace bravel::controls
