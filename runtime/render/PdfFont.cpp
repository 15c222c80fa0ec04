// Faces of the PDF writer read through fontconfig (which file) and FreeType
// (metrics and widths), the font file kept whole for embedding.
#include "runtime/render/PdfFont.h"

#include "runtime/render/Messages.h"
#include "runtime/render/PdfDoc.h"

#include "platform/rtl/SysUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bravel::runtime::render {

namespace {

// Windows-1252 codes 0x80-0x9F as Unicode; 0 where the code page has none.
constexpr uint16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes outside 0x80-0x9F are their own Unicode value, so 0xE9 stays 0xE9, while 0x80 becomes
// 0x20AC. A result of 0 for a high code such as 0x81 means the code page has no character there,
// and callers have to test for it.
uint32_t WinAnsiToUnicode(int code) {
  if (code >= 0x80 && code < 0xA0)
    return Cp1252High[code - 0x80];
  return uint32_t(code);
}

// FT_Error_String gives null when FreeType is built without its message table, and a std::string
// must not be built from null.
const char *FreeTypeError(FT_Error error) {
  const char *text = FT_Error_String(error);
  return text ? text : "not a readable font file";
}

// Library stays null after a failed start, which both the destructor and LoadFontFromData test
// for.
struct TFreeType {
  FT_Library Library = nullptr;
  TFreeType() {
    if (FT_Init_FreeType(&Library) != 0)
      Library = nullptr;
  }
  ~TFreeType() {
    if (Library)
      FT_Done_FreeType(Library);
  }
};

// Closes the face on each way out of LoadFontFromData, the throwing ones included.
struct TFace {
  FT_Face Face = nullptr;
  ~TFace() {
    if (Face)
      FT_Done_Face(Face);
  }
};

// The glyph-space advance scaled to font pixels at ppem, rounded.
int32_t ToPixels(FT_Long units, int32_t ppem, FT_UShort unitsPerEm) {
  // For example, 1024 units of a 2048-unit em at ppem 1333 give 666.5, which rounds away from zero
  // to 667.
  return int32_t(std::lround(double(units) * ppem / unitsPerEm));
}

// The explicit length 4 matters because the signature starts with a zero byte, where a plain
// literal would end. Files with other signatures, such as OpenType with CFF outlines ("OTTO") or
// collections ("ttcf"), are measured but not kept for embedding.
bool IsTrueTypeFile(std::string_view data) {
  return data.size() >= 12 && (data.substr(0, 4) == std::string_view("\x00\x01\x00\x00", 4) ||
                               data.substr(0, 4) == "true");
}

} // namespace

// Codes 0x80-0x9F do not pass as themselves: as Unicode they are control characters, and
// Windows-1252 uses those positions for others. So 0x20AC is accepted through the table and 0x85
// is not.
bool IsWinAnsiCharacter(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
    return true;
  for (uint16_t high : Cp1252High)
    if (high != 0 && high == code)
      return true;
  return false;
}

// Glyph 0 is the font's missing-glyph shape, so an unmapped character still yields a drawable id.
// For a symbol face the map is left empty and every code gives 0.
uint16_t TPdfFont::GlyphOf(uint32_t code) const {
  const auto found = UnicodeGlyphs.find(code);
  return found == UnicodeGlyphs.end() ? 0 : found->second;
}

// Width in thousandths of the em, the unit of PDF glyph widths: an advance of 1139 in a 2048-unit
// em gives 556. Glyphs beyond the advance table give 0.
int32_t TPdfFont::GlyphWidth(uint16_t glyph) const {
  if (glyph >= GlyphAdvances.size() || FileUnitsPerEm <= 0)
    return 0;
  return int32_t(std::lround(double(GlyphAdvances[glyph]) * 1000.0 / FileUnitsPerEm));
}

// The same advance on the pixel scale of CharWidths, so widths of Unicode and single-byte text can
// be added or compared.
int64_t TPdfFont::GlyphPixels(uint16_t glyph) const {
  if (glyph >= GlyphAdvances.size() || FileUnitsPerEm <= 0)
    return 0;
  return std::lround(double(GlyphAdvances[glyph]) * PixelsPerEm / FileUnitsPerEm);
}

// The product is formed in double, so it cannot overflow 32 bits. Halves round away from zero on
// both sides: MulDiv(5, 1, 2) is 3 and MulDiv(-5, 1, 2) is -3. A zero divisor yields -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0)
    return -1;
  const double value = double(a) * double(b) / double(c);
  return int32_t(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// Only the bold and italic bits count: "Arial" with both becomes "Arial,BoldItalic", and styles
// differing in other bits share one key.
std::string FontKey(std::string_view face, int32_t style) {
  std::string key(face);
  const bool bold = style & PdfBold, italic = style & PdfItalic;
  if (bold && italic)
    key += ",BoldItalic";
  else if (bold)
    key += ",Bold";
  else if (italic)
    key += ",Italic";
  return key;
}

// Keys that CompareText finds equal are equivalent here, so a map ordered this way holds one entry
// for them.
bool TPdfFontManager::TLess::operator()(const std::string &a, const std::string &b) const {
  return rtl::CompareText(a, b) < 0;
}

// Points per screen pixel, 0.75 if FDpiX is 96. LoadFontFromData multiplies by it and AscentPixels
// divides by it.
TPdfFontManager::TPdfFontManager() : FScale(72.0 / FDpiX) {}

TPdfFontManager::~TPdfFontManager() { Clear(); }

// Ends the life of the fonts, so references obtained from GetFont must no longer be in use. The
// answers cached by IsInstalledFace stay.
void TPdfFontManager::Clear() {
  std::lock_guard lock(FLock);
  FFonts.clear();
}

// The lock is held while loading, so threads asking for the same face load it once. The lock order
// is FLock, then the FreeType lock inside LoadFontFromData. A load that throws caches nothing, and
// the next call tries again.
TPdfFont &TPdfFontManager::GetFont(std::string_view face, int32_t style) {
  const std::string key = FontKey(face, style);
  std::lock_guard lock(FLock);
  auto found = FFonts.find(key);
  if (found != FFonts.end())
    return *found->second;
  std::unique_ptr<TPdfFont> font = LoadFont(face, style);
  TPdfFont &result = *font;
  FFonts.emplace(key, std::move(font));
  return result;
}

// Fontconfig returns the nearest match, so an unknown face normally yields a substitute's file;
// the exception is for no match at all. IsInstalledFace tells the two cases apart.
std::string TPdfFontManager::LocateFontFile(std::string_view face, int32_t style) {
  static std::once_flag started;
  std::call_once(started, [] { FcInit(); });
  const std::string name(face);
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, style & PdfBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, style & PdfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to run before FcFontMatch, which otherwise compares against an
  // incomplete pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern *match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8 *path = nullptr;
  // The path belongs to the match, so it is copied before the match is destroyed. The throw comes
  // after both patterns are released.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char *>(path);
  if (match)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  if (file.empty())
    throw EPdfError(messages::Filled(messages::NoFontFound, {FontKey(face, style)}));
  return file;
}

// The lock is not held during the fontconfig query. Two threads may work out the same name at
// once; each then stores its own result under it.
bool TPdfFontManager::IsInstalledFace(std::string_view face) {
  const std::string name(face);
  {
    std::lock_guard lock(FLock);
    auto found = FInstalled.find(name);
    if (found != FInstalled.end())
      return found->second;
  }
  static std::once_flag started;
  std::call_once(started, [] { FcInit(); });
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern *match = FcFontMatch(nullptr, pattern, &result);
  bool installed = false;
  FcChar8 *family = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    // The families the configuration puts in the name's place with a
    // strong binding (metric aliases such as Arial's); weak ones are the
    // generic defaults any name falls back to.
    const std::string matched = reinterpret_cast<const char *>(family);
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    // This walks the request pattern, which the substitution has extended with alternative
    // families, not the match. The requested name itself was added with a strong binding, so a
    // face present under its own name is found too.
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
      if (value.type != FcTypeString || binding == FcValueBindingWeak)
        continue;
      if (rtl::SameText(reinterpret_cast<const char *>(value.u.s), matched)) {
        installed = true;
        break;
      }
    }
  }
  if (match)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  std::lock_guard lock(FLock);
  FInstalled[name] = installed;
  return installed;
}

std::unique_ptr<TPdfFont> TPdfFontManager::LoadFont(std::string_view face, int32_t style) {
  const std::string file = LocateFontFile(face, style);
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    throw EPdfError(messages::Filled(messages::CantLoadFont, {std::string(face), file, "the file cannot be read"}));
  std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return LoadFontFromData(face, style, std::move(data), file);
}

// Needs neither fontconfig nor the disk; fileName is kept in the font and used in error messages.
// It returns a filled font or throws EPdfError.
std::unique_ptr<TPdfFont> TPdfFontManager::LoadFontFromData(std::string_view face, int32_t style, std::string data,
                                                            std::string_view fileName) {
  // One FreeType library for the process, used by one thread at a time.
  static TFreeType freeType;
  static std::mutex freeTypeLock;
  std::lock_guard lock(freeTypeLock);
  auto fail = [&](const std::string &why) {
    return EPdfError(messages::Filled(messages::CantLoadFont, {std::string(face), std::string(fileName), why}));
  };
  if (!freeType.Library)
    throw fail("the font engine is not available");
  auto font = std::make_unique<TPdfFont>();
  font->Name = face;
  font->Style = style;
  font->FileName = fileName;
  font->UnitsPerEm = 1000;

  TFace handle;
  // FreeType reads from this buffer without copying it, so the bytes must outlive the face.
  const FT_Error error = FT_New_Memory_Face(freeType.Library, reinterpret_cast<const FT_Byte *>(data.data()),
                                            FT_Long(data.size()), 0, &handle.Face);
  if (error != 0)
    throw fail(FreeTypeError(error));
  FT_Face ftFace = handle.Face;
  // The conversions below divide by units_per_EM, so zero has to be refused here.
  if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0)
    throw fail("not an outline font");

  // The face realised at 1000 points on the screen.
  const int32_t ppem = MulDiv(1000, FDpiY, 72);
  const FT_UShort unitsPerEm = ftFace->units_per_EM;
  const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
  const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_POST));
  int32_t ascent = 0, descent = 0;
  // FreeType marks an absent OS/2 table with version 0xFFFF. The Windows descent is a positive
  // distance, whereas descender is negative below the baseline, hence the sign change in the other
  // branch.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    ascent = ToPixels(os2->usWinAscent, ppem, unitsPerEm);
    descent = ToPixels(os2->usWinDescent, ppem, unitsPerEm);
  } else {
    ascent = ToPixels(ftFace->ascender, ppem, unitsPerEm);
    descent = ToPixels(-ftFace->descender, ppem, unitsPerEm);
  }
  // Ascent and Descent are stored in points, Height in pixels.
  font->Ascent = ascent * FScale;
  font->Descent = descent * FScale;
  font->Height = ascent + descent;

  // A face with only a symbol map reports the symbol character set and is
  // addressed through the private-use codes its map holds.
  bool symbol = false;
  if (FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0)
    symbol = FT_Select_Charmap(ftFace, FT_ENCODING_MS_SYMBOL) == 0;
  font->CharSet = symbol ? 2 : 0;
  auto glyphOf = [&](int code) -> FT_UInt {
    if (symbol) {
      // Code 0x41 is looked up as 0xF041 first, then as plain 0x41.
      const FT_UInt glyph = FT_Get_Char_Index(ftFace, FT_ULong(0xF000 + code));
      return glyph ? glyph : FT_Get_Char_Index(ftFace, FT_ULong(code));
    }
    const uint32_t unicode = WinAnsiToUnicode(code);
    return unicode ? FT_Get_Char_Index(ftFace, unicode) : 0;
  };

  // The whole Unicode map and every glyph's advance, for text beyond the
  // simple encoding.
  font->FileUnitsPerEm = unitsPerEm;
  font->PixelsPerEm = ppem;
  font->GlyphBox = {int32_t(std::lround(ftFace->bbox.xMin * 1000.0 / unitsPerEm)),
                    int32_t(std::lround(ftFace->bbox.yMin * 1000.0 / unitsPerEm)),
                    int32_t(std::lround(ftFace->bbox.xMax * 1000.0 / unitsPerEm)),
                    int32_t(std::lround(ftFace->bbox.yMax * 1000.0 / unitsPerEm))};
  // Glyph ids are stored in 16 bits, hence the limit. If the advances cannot be read, the
  // character map stays empty as well.
  if (!symbol && ftFace->num_glyphs > 0 && ftFace->num_glyphs <= 65535) {
    std::vector<FT_Fixed> advances(size_t(ftFace->num_glyphs));
    if (FT_Get_Advances(ftFace, 0, FT_UInt(ftFace->num_glyphs), FT_LOAD_NO_SCALE, advances.data()) == 0) {
      font->GlyphAdvances.reserve(advances.size());
      for (FT_Fixed advance : advances)
        font->GlyphAdvances.push_back(uint16_t(std::clamp<FT_Fixed>(advance, 0, 65535)));
      FT_UInt glyph = 0;
      for (FT_ULong code = FT_Get_First_Char(ftFace, &glyph); glyph != 0; code = FT_Get_Next_Char(ftFace, code, &glyph))
        if (glyph < 65536)
          font->UnicodeGlyphs.emplace(uint32_t(code), uint16_t(glyph));
    }
  }

  if (post) {
    // The angle is 16.16 fixed point and is stored in tenths of a degree: -12 degrees becomes
    // -120.
    font->ItalicAngle = int32_t(std::lround(double(post->italicAngle) / 65536.0 * 10.0));
    font->UnderscoreSize = ToPixels(post->underlineThickness, ppem, unitsPerEm);
    font->UnderscorePosition = ToPixels(post->underlinePosition, ppem, unitsPerEm);
  }
  // The embedding-type field as the outline metrics report it: bit 0 set for
  // a face whose licence restricts embedding.
  const unsigned embeddingType = os2 && (os2->fsType & 0x0002) ? 1u : 0u;
  font->Embeddable = (embeddingType & 1u) == 0;
  if (IsTrueTypeFile(data)) {
    font->FontDataSize = int32_t(data.size());
  }

  int first = -1, last = -1;
  for (int code = 32; code <= 255; ++code) {
    if (glyphOf(code) == 0)
      continue;
    if (first < 0)
      first = code;
    last = code;
  }
  // A face with none of these codes still gets a valid range of one character.
  if (first < 0)
    first = last = 32;
  font->FirstChar = uint8_t(first);
  font->LastChar = uint8_t(last);

  // Codes the face lacks take the width of its missing-glyph shape.
  for (int code = 0; code < 256; ++code) {
    const FT_UInt glyph = glyphOf(code);
    if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
      continue;
    const FT_Glyph_Metrics &metrics = ftFace->glyph->metrics;
    const int32_t advance = ToPixels(metrics.horiAdvance, ppem, unitsPerEm);
    font->CharWidths[size_t(code)] = advance;
    if (code >= first && code <= last) {
      TPdfFont::TABC &abc = font->ABCWidths[size_t(code - first)];
      abc.A = ToPixels(metrics.horiBearingX, ppem, unitsPerEm);
      abc.B = uint32_t(std::max<int32_t>(0, ToPixels(metrics.width, ppem, unitsPerEm)));
      // C takes the remainder, so A + B + C equals the advance despite rounding: an advance of 741
      // with A 50 and B 600 leaves C 91.
      abc.C = advance - abc.A - int32_t(abc.B);
    }
  }
  // Moved only now, since loading glyphs above still reads the bytes through the face.
  if (font->FontDataSize > 0)
    font->FontData = std::move(data);
  return font;
}

// A negative height gives positive points: -16 at 96 dpi becomes 12.
int32_t TPdfFontManager::FontHeightToPoints(int32_t value) const { return -MulDiv(value, 72, FDpiY); }

// Takes one byte per character, in Windows-1252. Widths and height are those of the face at 1000
// points, so callers scale them to the size drawn.
std::pair<int64_t, int32_t> TPdfFontManager::MeasureText(const TPdfFont &font, std::string_view text) const {
  int64_t width = 0;
  for (unsigned char c : text)
    width += font.CharWidths[c];
  return {width, font.Height};
}

int32_t TPdfFontManager::AscentPixels(const TPdfFont &font) const {
  return int32_t(rtl::Round(font.Ascent / FScale));
}

// An exact fit counts: with widths 4, 3, 3, 1 and room for 10, the rest falls to 0 after three
// characters and to -1 at the fourth, giving 3.
size_t TPdfFontManager::CharsThatFit(const TPdfFont &font, std::string_view text, int64_t width) const {
  for (size_t i = 0; i < text.size(); ++i) {
    width -= font.CharWidths[static_cast<unsigned char>(text[i])];
    if (width < 0)
      return i;
  }
  return text.size();
}

// Built on the first call, which C++ makes thread-safe, and shared by the whole process.
TPdfFontManager &PdfFontManager() {
  static TPdfFontManager manager;
  return manager;
}

} // namespace bravel::runtime::render
