// The format painter's format: copying and applying.
#include "designers/gui/FormatPainter.h"

#include <algorithm>
#include <cstdlib>

#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/ControlStyle.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ThemedProperties.h"

namespace bravel::designers::gui {

using component::TPropertyInfo;
using component::TPropertyKind;

namespace {

// Copies a control's look as text and puts it onto another control. CopyFrom reads stored
// published properties whose names are on a fixed list and keeps them as "Name=value:TypeName",
// with fonts packed by FontText, then records the themed values as name and value pairs. ApplyTo
// takes the entries apart, looks the names up on the target's class and sets those of the same
// type name through SetFromText or, for fonts, directly. The text layout binds the two sides, so
// they must change together. The copied format is shared process-wide through FormatObject and
// stays until the next CopyFrom.
bool InNames(const std::string &name) {
  const std::vector<std::string> &names = TFormatObject::PropertyNames();
  return std::any_of(names.begin(), names.end(), [&](const std::string &n) { return rtl::SameText(n, name); });
}

// Packs a font as "name;size;styles", so bold italic Arial of size 10 becomes
// "Arial;10;fsBold,fsItalic". Position i in names stands for style bit i, and the array in ApplyTo
// must keep the same order.
std::string FontText(const controls::TBRFont &font) {
  std::string styles;
  static const char *const names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  for (int i = 0; i < 4; ++i)
    if (font.Style() & (1u << i))
      styles += std::string(styles.empty() ? "" : ",") + names[i];
  return font.Name() + ";" + std::to_string(font.Size()) + ";" + styles;
}

// The result has at least one part: empty text gives one empty string, and a trailing separator
// gives an empty last part. ApplyTo relies on this for a font without styles, where "Arial;10;"
// still splits into three parts.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// Sets a property from the text GetPropertyAsText writes; false when the
// text does not fit.
bool SetFromText(component::TPersistent &object, const TPropertyInfo &property, const std::string &text) {
  if (!property.Set)
    return false;
  switch (property.Kind) {
  case TPropertyKind::pkInteger:
  case TPropertyKind::pkInt64: {
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "12px" stops at "p" and is refused. Empty text needs its
    // own test because strtoll leaves end at the terminator there too.
    if (text.empty() || *end)
      return false;
    property.Set(object, int64_t(v));
    return true;
  }
  case TPropertyKind::pkBoolean:
    property.Set(object, int64_t(rtl::SameText(text, "True") ? 1 : 0));
    return true;
  case TPropertyKind::pkEnum: {
    // FromName takes precedence over ValueOf when the enum type supplies it; -1 stands for a
    // property without enum information.
    const int ordinal = property.Enum ? (property.Enum->FromName ? property.Enum->FromName(text)
                                                                 : property.Enum->ValueOf(text))
                                      : -1;
    if (ordinal < 0)
      return false;
    property.Set(object, int64_t(ordinal));
    return true;
  }
  // Each known member sets the bit of its ordinal, so ordinals 0 and 2 give 5. Unknown members are
  // skipped rather than failing the whole set, and empty text sets the empty set.
  case TPropertyKind::pkSet: {
    int64_t bits = 0;
    if (!text.empty())
      for (const std::string &member : Split(text, ','))
        if (const int ordinal = property.Enum ? property.Enum->ValueOf(member) : -1; ordinal >= 0)
          bits |= int64_t(1) << ordinal;
    property.Set(object, bits);
    return true;
  }
  case TPropertyKind::pkCurrency:
    // Currency is held as an integer count of ten-thousandths: "12.5" becomes 125000. Rounding
    // absorbs the binary error of the double.
    property.Set(object, int64_t(std::llround(std::strtod(text.c_str(), nullptr) * 10000)));
    return true;
  case TPropertyKind::pkFloat:
  case TPropertyKind::pkSingle:
  case TPropertyKind::pkDateTime:
    property.Set(object, static_cast<long double>(std::strtod(text.c_str(), nullptr)));
    return true;
  case TPropertyKind::pkString:
  case TPropertyKind::pkWideString:
    property.Set(object, text);
    return true;
  // These kinds have no text form here; ApplyTo handles fonts itself before it would get this far.
  case TPropertyKind::pkClass:
  case TPropertyKind::pkComponent:
  case TPropertyKind::pkMethod:
    return false;
  }
  return false;
}

} // namespace

TFormatObject::TFormatObject() = default;
TFormatObject::~TFormatObject() = default;

const std::vector<std::string> &TFormatObject::PropertyNames() {
  // InNames scans the list from the front and ignores case, so neither the order nor the casing of
  // a name affects the match.
  static const std::vector<std::string> names = {
      "Align",         "Alignment",   "BackgndImage",      "BorderColor",      "Borderoptions", "BorderStyle",
      "BorderStyles",  "BorderWidth", "Color",             "Cursor",           "Font",          "Format",
      "HideTabs",      "IsPassword",  "MultiLine",         "NavigationBar",    "Opacity",       "ParentBorderColor",
      "ParentColor",   "Picture",     "RichText",          "ShowSubmitButton", "Stretch",       "StretchMode",
      "Style",         "SubmitButtonWidth", "Transparent", "UseDefaultStyle",  "ViewMode",      "WantReturns",
      "WordWrap",      "Url"};
  return names;
}

void TFormatObject::CopyFrom(const controls::TBRControl &source) {
  // The previous format is dropped even when the source's class is not registered; FValues then
  // stays empty, but themed values are still copied below.
  FValues.clear();
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(source);
  FSourceClass = cls;
  if (cls)
    for (const TPropertyInfo *property : cls->Properties()) {
      // A property that reports itself as not stored leaves no entry, so ApplyTo keeps the
      // target's own value for it instead of resetting it.
      if (!property->Get || !InNames(property->Name) || (property->Stored && !property->Stored(source)))
        continue;
      std::string text;
      if (property->Kind == TPropertyKind::pkClass) {
        // Fonts are the only class-typed properties that are copied; for another object the cast
        // gives null and the property is passed over.
        auto *font = dynamic_cast<const controls::TBRFont *>(std::get<component::TPersistent *>(property->Get(source)));
        if (!font)
          continue;
        // The type name is appended by hand because ApplyTo skips an entry without a ":TypeName"
        // tail.
        text = FontText(*font) + ":" + component::PropertyTypeName(*property);
      } else
        component::GetPropertyAsText(source, *property, true, text, rtl::TFormatSettings{});
      if (!text.empty())
        FValues.push_back(property->Name + "=" + text);
    }
  FThemed.clear();
  if (const controls::TWebControlThemedProperties *themed = source.FindThemedProperties()) {
    for (int i = 0; i < themed->Count(); ++i) {
      const std::string name = themed->GetName(i);
      FThemed.emplace_back(name, themed->RawValue(name));
    }
    if (const themes::TThemedProperties *font = themed->FontPart())
      for (int i = 0; i < font->Count(); ++i) {
        const std::string name = font->GetName(i);
        // The prefix keeps the font part's names apart from the control's own in the one list;
        // ApplyTo strips it again.
        FThemed.emplace_back("Font." + name, font->RawValue(name));
      }
  }
}

void TFormatObject::ApplyTo(controls::TBRControl &target) const {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(target);
  if (!cls)
    return;
  for (const std::string &entry : FValues) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos)
      continue;
    const std::string name = entry.substr(0, eq), rest = entry.substr(eq + 1);
    if (rtl::SameText(name, "Style") && cls != FSourceClass)
      continue;
    // The name ends at the first "=" and the type starts after the last ":", so the value may hold
    // both characters. "Format=h:mm:T" gives the name "Format", the value "h:mm" and the type "T".
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos)
      continue;
    const std::string value = rest.substr(0, colon), typeName = rest.substr(colon + 1);
    const TPropertyInfo *property = cls->FindProperty(name);
    if (!property)
      continue;
    if (property->Kind == TPropertyKind::pkClass) {
      // The target's font object is changed in place through the pointer its getter returns; the
      // property's setter is not called.
      auto *font = property->Get ? dynamic_cast<controls::TBRFont *>(std::get<component::TPersistent *>(property->Get(target)))
                                 : nullptr;
      if (!font || !rtl::SameText(component::PropertyTypeName(*property), typeName))
        continue;
      const std::vector<std::string> parts = Split(value, ';');
      if (parts.size() < 3)
        continue;
      font->SetName(parts[0]);
      char *end = nullptr;
      const long size = std::strtol(parts[1].c_str(), &end, 10);
      // A size that is not wholly a number leaves the target's size alone, while name and styles
      // are still applied.
      if (!parts[1].empty() && !*end)
        controls::SetSizeStored(*font, int(size));
      // Built up from zero, so styles missing from the text are switched off on the target. An
      // empty style list splits into one empty string, which matches no name.
      controls::TFontStyles style = 0;
      static const char *const names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
      for (const std::string &member : Split(parts[2], ','))
        for (int i = 0; i < 4; ++i)
          if (rtl::SameText(member, names[i]))
            style |= controls::TFontStyles(1u << i);
      font->SetStyle(style);
      continue;
    }
    // A property of the same name but another type is left alone, since its text could be read as
    // something else.
    if (!rtl::SameText(component::PropertyTypeName(*property), typeName))
      continue;
    // The result is ignored on purpose of the loop: a value that does not fit leaves that property
    // unchanged and the next entry is still tried.
    SetFromText(target, *property, value);
  }
  if (FThemed.empty())
    return;
  controls::TWebControlThemedProperties &themed = target.ThemedProperties();
  for (const auto &[name, value] : FThemed) {
    // "Font.Color" goes to the font part as "Color", the 5 being the length of the prefix. Without
    // a font part the value is dropped.
    if (name.rfind("Font.", 0) == 0) {
      if (themes::TThemedProperties *font = themed.FontPart())
        font->SetValue(name.substr(5), value);
    } else
      themed.SetValue(name, value);
  }
}

TFormatObject &FormatObject() {
  static TFormatObject object;
  return object;
}

} // namespace bravel::designers::gui
