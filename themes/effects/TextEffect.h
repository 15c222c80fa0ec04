// The text part of an image effect (a caption that belongs to a control's
// look) and the drawing of effect text: alignment, word break, letter
// spacing, supersampled into coverage.
#pragma once

#include "themes/effects/Paths.h"
#include "themes/raster/Text32.h"
#include "platform/component/Persistent.h"

#include <memory>
#include <string>

namespace bravel::themes::effects {

class TImageEffect;

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
enum TVerticalAlignment : int { taAlignTop = 0, taAlignBottom = 1, taVerticalCenter = 2 };
// Pitch of a font.
enum TFontPitch : int { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

// The font of a text effect.
struct TEffectFont {
  std::string Name = "Arial";
  int Size = 8;
  int PixelsPerInch = 96;
  // Bits 1 bold, 2 italic, 4 underline, 8 strike-out.
  int Style = 0;
  int Charset = 1;
  int Pitch = fpDefault;
  TColor Color = 0;
  // The platform height at 2^e times the size: the negative em height.
  int HeightAt(int e) const;
  friend bool operator==(const TEffectFont &, const TEffectFont &) = default;
};

// The platform font a text effect draws with at exponent e; the name
// "Default" becomes "MS Sans Serif".
raster::TFontSpec CreateAntialiasedFont(const TEffectFont &font, int e);

// The font of a text effect as the stream and the inspector see it: a
// view of the effect's font values.
class TTextEffectFont : public component::TPersistent {
public:
  explicit TTextEffectFont(TEffectFont &font) : Font(font) {}
  TEffectFont &Font;
};

// The base of text parts, without values of its own.
class TCustomTextEffect : public component::TPersistent {};

// Owned by one image effect. One thread at a time (the effect's).
class TTextEffect : public TCustomTextEffect {
public:
  explicit TTextEffect(TImageEffect *owner = nullptr)
      : FOwner(owner), FFontObject(std::make_unique<TTextEffectFont>(Font)) {}

  TEffectFont Font;
  int TextAlignment = taLeftJustify;
  int VerticalAlign = taAlignTop;
  int LetterSpacing = 0;
  std::string Text;
  bool WordWrap = false;
  bool Multiline = false;

  // What is drawn, measured and signed: the text and font values above
  // here; a text part of a control's effect reads its control's instead.
  // The stream keeps the values above.
  virtual std::string GetText() const { return Text; }
  virtual TEffectFont GetFont() const { return Font; }

  TImageEffect *Owner() const { return FOwner; }
  TTextEffectFont *FontObject() const { return FFontObject.get(); }
  void Assign(const TTextEffect &source);
  std::string GetSignature() const;
  // The font colour is a theme reference.
  bool IsThemed() const;
  // Re-reads the themed font values ("Font.Name", "Font.Size",
  // "Font.Style", "Font.Color") of the owning effect.
  void RefreshFont();
  virtual TRect GetTextRect(const TRect &rect) const { return rect; }

private:
  TImageEffect *FOwner;
  std::unique_ptr<TTextEffectFont> FFontObject;
};

// Draws the text effect's text at exponent level into the rectangle (given
// at level 0) in the colour.
void DrawEffectText(TBitmap32 &bitmap, const TRect &rect, int level, TColor32 colour, const raster::TFontSpec &font,
                    const TTextEffect &textEffect);
// With coverage: drawn in pure blue, then folded in place at the level into
// the colour's RGB with alpha = coverage; without: drawn in the colour.
void DrawEffectTextAntialiased(TBitmap32 &bitmap, const TRect &rect, bool useCoverage, int level, TColor32 colour,
                               const raster::TFontSpec &font, const TTextEffect &textEffect);
inline void TextEffectDraw(TBitmap32 &bitmap, const TRect &rect, int level, TColor32 colour,
                           const raster::TFontSpec &font, const TTextEffect &textEffect) {
  DrawEffectText(bitmap, rect, level, colour, font, textEffect);
}

} // namespace bravel::themes::effects
