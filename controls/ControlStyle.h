// The look of a control as themed values: the style item of one run-time
// state, the value lists of a control, its font and its icon, and the text
// forms of font styles, border sides and border-style names.
#pragma once

#include "controls/HTMLBorder.h"

#include "themes/ControlStyles.h"
#include "themes/ThemedProperties.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::controls {

class TBRControl;
class TBRFont;
class TControlIcon;

// Stored by name: append, never reorder.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TVerticalAlignment : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// Font styles as bits: bold 0, italic 1, underline 2, strike-out 3.
using TFontStyles = uint8_t;

// A style is in the set when its word occurs anywhere in the text, in any
// case, so that "Bold,Underline" and "[fsBold,fsUnderline]" read alike.
TFontStyles StringToFontStyles(std::string_view text);
std::string FontStylesToString(TFontStyles styles, bool bracketed);
inline int FontStylesToInt(TFontStyles styles) { return styles; }
THTMLBorderSides StringToBorderSides(std::string_view text);
std::string BorderSidesToString(THTMLBorderSides sides, bool bracketed);
inline int BorderSidesToInt(THTMLBorderSides sides) { return sides; }
// Also the names of the older border enumeration; bsNone for any other.
THTMLBorderStyle BorderStyleFromName(std::string_view name);
const char *BorderStyleName(THTMLBorderStyle style);

// The style item of one run-time state of a control. A temporary item only
// shows a display state and is dropped before the styles are written.
class TBRControlStyle : public themes::TControlEffectItem {
public:
  TBRControlStyle();
  bool IsTemporary() const { return FIsTemporary; }
  void SetIsTemporary(bool value) { FIsTemporary = value; }
  // The control whose styles hold this item, if any.
  TBRControl *Control() const;
  void TransformationsChanged() override;

private:
  bool FIsTemporary = false;
};

// The themed values of one style item of a control. Its parts are the
// control's font values and icon values.
class TWebControlThemedProperties : public themes::TStyleThemedProperties {
public:
  explicit TWebControlThemedProperties(TBRControlStyle *item);
  TBRControl *Control() const;

  std::string GetValue(std::string_view name) const override;
  std::string GetName(int index) const override;
  int Count() const override;
  void Changed(const std::string &name) override;
  std::string GetState() const override;
  themes::TStyleItem *FindStateItem(const std::string &state) const override;
  bool ApplyStyle(const std::string &styleName, const std::string &state) override;
  std::string GetControlClassName() const override;
  themes::TFontThemedProperties *CreateFontPart() override;
  themes::TIconThemedProperties *CreateIconPart() override;

private:
  // Puts back the values the control does not take from a theme style.
  void KeepUnthemedValues(const TBRControl &control, const std::vector<std::pair<std::string, std::string>> &before);
  TBRControlStyle *FItem;
};

// The font values of a style item, or a font's own store.
class TBRFontThemedProperties : public themes::TFontThemedProperties {
public:
  // font: the owning font of an own store; nullptr for a style item's part.
  TBRFontThemedProperties(TBRFont *font, themes::TThemedProperties *parent);
  TBRFont *Font() const;
  std::string GetValue(std::string_view name) const override;
  std::string GetName(int index) const override;
  int Count() const override { return 4; }
  bool ApplyStyle(const std::string &styleName, const std::string &state) override;
  bool AcceptValue(const std::string &name, const std::string &value) const override;
  void Changed(const std::string &name) override;

private:
  TBRFont *FFont;
};

// The icon values of a style item, or an icon's own store.
class TControlIconThemedProperties : public themes::TIconThemedProperties {
public:
  TControlIconThemedProperties(TControlIcon *icon, themes::TThemedProperties *parent);
  std::string GetValue(std::string_view name) const override;
  std::string GetName(int index) const override;
  int Count() const override { return 5; }
  bool ApplyStyle(const std::string &styleName, const std::string &state) override;
  bool AcceptValue(const std::string &name, const std::string &value) const override;
  void Changed(const std::string &name) override;
  void SetIcon(TControlIcon *icon) { FIcon = icon; }

private:
  TControlIcon *FIcon;
};

// A new state item: the default item's style and values as references to
// the base state ("States.Normal..."), then its named style applied.
void InitStyleItemFromBase(TBRControlStyle &item, TBRControlStyle &base);

// Registers TBRControlStyle. Part of the control classes' registration.
void RegisterControlStyleClasses();

} // namespace bravel::controls
