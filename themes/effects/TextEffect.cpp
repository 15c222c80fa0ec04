// Text effects and the drawing of effect text.
#include "themes/effects/TextEffect.h"

#include "themes/effects/ImageEffect.h"

#include "themes/ThemeReferences.h"
#include "themes/ThemedProperties.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::themes::effects {

using raster::MulDiv;

// Size is scaled before the division to pixels, so rounding happens once, at the larger scale.
// Size 9 at 96 pixels per inch gives 9 * 96 / 72 = 12, hence -12; at e = 2 it is 36 * 96 / 72 =
// 48, hence -48.
int TEffectFont::HeightAt(int e) const { return -MulDiv(Size << e, PixelsPerInch, 72); }

raster::TFontSpec CreateAntialiasedFont(const TEffectFont &font, int e) {
  raster::TFontSpec spec;
  spec.Name = rtl::SameText(font.Name, "Default") ? "MS Sans Serif" : font.Name;
  spec.Height = font.HeightAt(e);
  spec.Style = font.Style;
  return spec;
}

// Copies values but neither the owner nor the font object. FFontObject refers to this object's own
// Font, so overwriting Font in place keeps that view valid.
void TTextEffect::Assign(const TTextEffect &source) {
  Font = source.Font;
  TextAlignment = source.TextAlignment;
  VerticalAlign = source.VerticalAlign;
  LetterSpacing = source.LetterSpacing;
  Text = source.Text;
  WordWrap = source.WordWrap;
  Multiline = source.Multiline;
}

// Reads through the virtual GetFont and GetText, so a derived part signs what it draws rather than
// what it stores. Size and pixels per inch enter together as the height at level 0. Charset and
// Pitch are left out; CreateAntialiasedFont does not pass them on either.
std::string TTextEffect::GetSignature() const {
  auto n = [](int64_t v) { return std::to_string(v); };
  const TEffectFont font = GetFont();
  return "FontName:" + font.Name + ";FontHeight" + n(font.HeightAt(0)) + ";FontStyle" + n(font.Style) +
         ";FontColor" + n(font.Color) + ";TextAlignment:" + n(TextAlignment) + ";VerticalAlign:" + n(VerticalAlign) +
         ";LetterSpacing:" + n(LetterSpacing) + ";Text:" + GetText() + ";MultiLine:" + (Multiline ? "1" : "0") +
         ";WordWrap" + (WordWrap ? "1" : "0");
}

namespace {

TThemedProperties *FontPartOf(const TImageEffect *effect) {
  if (!effect)
    return nullptr;
  TThemedProperties &properties = effect->GetThemedProperties();
  return properties.FindPart("Font");
}

} // namespace

// Looks at the raw value, since the question is whether a reference is stored, not which colour it
// yields.
bool TTextEffect::IsThemed() const {
  TThemedProperties *font = FontPartOf(FOwner);
  return font && IsThemeReference(font->RawValue("Color"));
}

// An empty value leaves its field as it was, and a size or colour that is not a number keeps the
// old one.
void TTextEffect::RefreshFont() {
  TThemedProperties *font = FontPartOf(FOwner);
  if (!font)
    return;
  if (const std::string name = font->GetValue("Name"); !name.empty())
    Font.Name = name;
  if (const std::string size = font->GetValue("Size"); !size.empty())
    Font.Size = rtl::StrToIntDef(size, Font.Size);
  if (const std::string color = font->GetValue("Color"); !color.empty())
    Font.Color = rtl::StrToIntDef(color, Font.Color);
  // Style words are found as substrings in any letter case, so "[fsBold,fsItalic]" sets bold and
  // italic. A non-empty value replaces the whole style: "[]" clears all four bits.
  if (const std::string style = font->GetValue("Style"); !style.empty()) {
    int bits = 0;
    const std::string upper = rtl::UpperCase(style);
    if (upper.find("BOLD") != std::string::npos)
      bits |= raster::FontBold;
    if (upper.find("ITALIC") != std::string::npos)
      bits |= raster::FontItalic;
    if (upper.find("UNDERLINE") != std::string::npos)
      bits |= raster::FontUnderline;
    if (upper.find("STRIKEOUT") != std::string::npos)
      bits |= raster::FontStrikeOut;
    Font.Style = bits;
  }
}

void DrawEffectText(TBitmap32 &bitmap, const TRect &rect, int level, TColor32 colour, const raster::TFontSpec &font,
                    const TTextEffect &textEffect) {
  // The text rectangle is asked for at level 0 and scaled afterwards: at level 2 an edge at 10
  // moves to 40.
  const TRect given = textEffect.GetTextRect(rect);
  const TRect r{given.Left << level, given.Top << level, given.Right << level, given.Bottom << level};
  const std::string text = textEffect.GetText();
  // Spaced text takes its own path, which passes on the horizontal alignment and the spacing,
  // scaled like the rectangle.
  if (textEffect.LetterSpacing != 0) {
    const raster::TTextAlign align = textEffect.TextAlignment == taRightJustify ? raster::TTextAlign::Right
                                     : textEffect.TextAlignment == taCenter     ? raster::TTextAlign::Center
                                                                                : raster::TTextAlign::Left;
    raster::DrawTextWithSpacing(bitmap, font, text, r, align, textEffect.LetterSpacing << level, colour);
    return;
  }
  // NoPrefix keeps an ampersand in the caption as a plain character.
  unsigned flags = raster::dt::NoPrefix | raster::dt::NoClip;
  if (textEffect.TextAlignment == taRightJustify)
    flags |= raster::dt::Right;
  else if (textEffect.TextAlignment == taCenter)
    flags |= raster::dt::Center;
  if (textEffect.VerticalAlign == taAlignBottom)
    flags |= raster::dt::Bottom;
  else if (textEffect.VerticalAlign == taVerticalCenter)
    flags |= raster::dt::VCenter;
  // Word wrap takes precedence over Multiline, which is looked at only when wrapping is off.
  if (textEffect.WordWrap)
    flags |= raster::dt::WordBreak;
  else if (!textEffect.Multiline)
    flags |= raster::dt::SingleLine;
  raster::DrawText(bitmap, font, text, r, flags, colour);
}

void DrawEffectTextAntialiased(TBitmap32 &bitmap, const TRect &rect, bool useCoverage, int level, TColor32 colour,
                               const raster::TFontSpec &font, const TTextEffect &textEffect) {
  if (!useCoverage) {
    DrawEffectText(bitmap, rect, level, colour, font, textEffect);
    return;
  }
  // The blue channel carries the coverage here, and the real colour enters in the fold. The font
  // must have been created for this same level, as nothing here rescales it.
  DrawEffectText(bitmap, rect, level, raster::Color32(0, 0, 255), font, textEffect);
  raster::DownsampleCoverage(bitmap, bitmap, colour, level, 0);
}

} // namespace bravel::themes::effects
