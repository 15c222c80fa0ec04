// TrueType faces for the PDF writer: metrics, character widths and the font
// file of each face and style, read once per process and cached.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bravel::runtime::render {

// Style bits of a face: 1 bold, 2 italic, 4 underline, 8 strike-out.
inline constexpr int32_t PdfBold = 1, PdfItalic = 2, PdfUnderline = 4, PdfStrikeOut = 8;

// One face and style as realised at 1000 points on the screen: widths in font
// pixels of that realisation. Owned by the font manager, never dropped.
class TPdfFont {
public:
  struct TABC {
    int32_t A = 0;
    uint32_t B = 0;
    int32_t C = 0;
  };

  uint8_t FirstChar = 32, LastChar = 255;
  uint8_t CharSet = 0;
  double Ascent = 0, Descent = 0; // font pixels × Scale
  int32_t ItalicAngle = 0;        // tenths of a degree
  int32_t UnderscoreSize = 0, UnderscorePosition = 0;
  bool Embeddable = false;
  std::string FontData; // the whole TrueType file; empty when it has none
  int32_t FontDataSize = 0;
  std::string Name;
  int32_t UnitsPerEm = 1000;
  int32_t Style = 0;
  int32_t Height = 0; // ascent + descent, font pixels
  std::array<int32_t, 256> CharWidths{};
  std::array<TABC, 256> ABCWidths{}; // entry 0 for FirstChar
  std::string FileName;               // where the face was read from

  // Unicode text (drawn through an embedded subset): the glyph of each
  // character of the face's Unicode map, every glyph's advance in the font
  // file's units, and the glyph box in thousandths of the em.
  std::unordered_map<uint32_t, uint16_t> UnicodeGlyphs;
  std::vector<uint16_t> GlyphAdvances;
  int32_t FileUnitsPerEm = 1000;
  int32_t PixelsPerEm = 0; // of the realisation at 1000 points
  std::array<int32_t, 4> GlyphBox{};
  // Glyph 0 (the missing-glyph shape) for characters the face lacks.
  uint16_t GlyphOf(uint32_t code) const;
  // Advance in thousandths of the em, and in font pixels.
  int32_t GlyphWidth(uint16_t glyph) const;
  int64_t GlyphPixels(uint16_t glyph) const;
  // Whether Unicode text can be drawn in it: a TrueType file that may be
  // embedded and a Unicode map.
  bool CanDrawUnicode() const { return Embeddable && !FontData.empty() && !UnicodeGlyphs.empty(); }
};

// Whether Windows-1252, the encoding of the writer's simple fonts, has the
// character.
bool IsWinAnsiCharacter(uint32_t code);

// The face name followed by ",BoldItalic", ",Bold" or ",Italic".
std::string FontKey(std::string_view face, int32_t style);

// The process-wide cache of faces. Lookups and loads are serialised by its
// own lock; a font once returned stays valid until the process ends.
class TPdfFontManager {
public:
  TPdfFontManager();
  ~TPdfFontManager();

  double Scale() const { return FScale; }
  int32_t DpiX() const { return FDpiX; }
  int32_t DpiY() const { return FDpiY; }

  TPdfFont &GetFont(std::string_view face, int32_t style);
  std::unique_ptr<TPdfFont> LoadFont(std::string_view face, int32_t style);
  // A face read from its font file's bytes (the second half of LoadFont).
  std::unique_ptr<TPdfFont> LoadFontFromData(std::string_view face, int32_t style, std::string data,
                                             std::string_view fileName);
  // The file of the installed face best matching the name and style.
  std::string LocateFontFile(std::string_view face, int32_t style);
  // Whether a face of that name is installed (fontconfig finds its family,
  // or a family its configuration puts in that name's place before the
  // generic ones); the answer is kept per name.
  bool IsInstalledFace(std::string_view face);
  void Clear();

  int32_t FontHeightToPoints(int32_t value) const;
  // Width and height of the text in font pixels.
  std::pair<int64_t, int32_t> MeasureText(const TPdfFont &font, std::string_view text) const;
  int32_t AscentPixels(const TPdfFont &font) const;
  size_t CharsThatFit(const TPdfFont &font, std::string_view text, int64_t width) const;

private:
  struct TLess {
    bool operator()(const std::string &a, const std::string &b) const;
  };

  int32_t FDpiX = 96, FDpiY = 96;
  double FScale;
  std::mutex FLock;
  std::map<std::string, std::unique_ptr<TPdfFont>, TLess> FFonts;
  std::map<std::string, bool, TLess> FInstalled;
};

// The manager of the process, made on first use.
TPdfFontManager &PdfFontManager();

// MulDiv as the system knows it: a × b / c rounded to the nearest integer,
// halves away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

} // namespace bravel::runtime::render
