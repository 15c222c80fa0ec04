// Text drawing with fontconfig and FreeType.
#include "themes/raster/Text32.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace bravel::themes::raster {

namespace {

// One FreeType library and its faces, shared by every thread under a lock:
// FreeType objects are not to be used by two threads at once.
struct TFontCache {
  // Guards the maps and the faces. The public functions take it once and the helpers expect it
  // held, as the mutex is not recursive.
  std::mutex Lock;
  FT_Library Library = nullptr;
  // Name and style bits to font file; an empty string records a failed search.
  std::map<std::string, std::string> Files;
  // Font file to face, null when opening failed, so that it is not tried again. Names that resolve
  // to one file share a face.
  std::map<std::string, FT_Face> Faces;

  TFontCache() {
    FcInit();
    FT_Init_FreeType(&Library);
  }
  ~TFontCache() {
    // The faces go first: FT_Done_FreeType destroys those still open, and releasing them
    // afterwards would touch freed memory.
    for (auto &[file, face] : Faces)
      FT_Done_Face(face);
    if (Library)
      FT_Done_FreeType(Library);
  }
};

TFontCache &Cache() {
  static TFontCache cache;
  return cache;
}

std::string FindFile(TFontCache &cache, const TFontSpec &font) {
  // Underline and strike-out are drawn as bars by DrawLine and need no other file, so they are
  // masked out: styles 1 and 5 of Arial share the key Arial|1.
  const std::string key = font.Name + "|" + std::to_string(font.Style & (FontBold | FontItalic));
  if (auto found = cache.Files.find(key); found != cache.Files.end())
    return found->second;
  std::string file;
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(font.Name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (font.Style & FontBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (font.Style & FontItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects both substitutions to be done first; the configured aliases enter here, so
  // a missing family can resolve to its replacement.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8 *name = nullptr;
    // The string belongs to the match, so it is copied before that pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
      file = reinterpret_cast<const char *>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  cache.Files[key] = file;
  return file;
}

FT_Face OpenFace(TFontCache &cache, const TFontSpec &font) {
  const std::string file = FindFile(cache, font);
  if (file.empty() || !cache.Library)
    return nullptr;
  if (auto found = cache.Faces.find(file); found != cache.Faces.end())
    return found->second;
  FT_Face face = nullptr;
  if (FT_New_Face(cache.Library, file.c_str(), 0, &face) != 0)
    face = nullptr;
  cache.Faces[file] = face;
  return face;
}

// Sizes the face; false when it cannot be used.
bool SizeFace(FT_Face face, int height) {
  if (!face || height == 0)
    return false;
  int pixels = height < 0 ? -height : height;
  // A negative height is the em size itself. A positive one is a cell height and is converted:
  // with 2048 units per em and a cell of 2288 units, 20 becomes 17.
  if (height > 0 && face->units_per_EM > 0 && face->ascender - face->descender > 0)
    pixels = std::max(1, int(int64_t(height) * face->units_per_EM / (face->ascender - face->descender)));
  // Set on every use, because a shared face still has the size of its last caller.
  return FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::min(pixels, 4000))) == 0;
}

// Turns UTF-8 into code points: the lead byte gives the top bits and the number of continuation
// bytes, which add six bits each. The bytes C3 A9 give 3, then 3 * 64 + 41 = 233.
std::u32string Decode(const std::string &s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    int extra = 0;
    if (c >= 0xF0 && c < 0xF8) {
      cp = c & 7;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 15;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 31;
      extra = 1;
    } else if (c >= 0x80) {
      cp = 0xFFFD;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        // A broken sequence yields one replacement character, and the byte that broke it is read
        // again as a new start: C3 41 gives U+FFFD and then A.
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    out.push_back(cp);
  }
  return out;
}

struct TMetrics {
  int Ascent = 0;
  int LineHeight = 0;
};

TMetrics MetricsOf(FT_Face face) {
  // The metrics count 1/64 pixels and adding 63 rounds up, so 717 (11.2 pixels) becomes 12. The
  // descender is negative below the baseline.
  const int ascent = int((face->size->metrics.ascender + 63) >> 6);
  const int descent = int((-face->size->metrics.descender + 63) >> 6);
  return {ascent, ascent + descent};
}

int Advance(FT_Face face, char32_t cp) {
  if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0)
    return 0;
  // Rounded to the nearest pixel, 480 / 64 = 7.5 to 8, by the same formula that moves DrawLine on.
  return int((face->glyph->advance.x + 32) >> 6);
}

// The spacing is counted after the last character too; DrawTextWithSpacing takes that one off.
int LineWidth(FT_Face face, const std::u32string &line, int spacing) {
  int w = 0;
  for (char32_t cp : line)
    w += Advance(face, cp) + spacing;
  return w;
}

void Cover(TBitmap32 &bitmap, const TRect &clip, int x, int y, int coverage, TColor32 color) {
  // Callers pass a clip that lies within the bitmap, so this test also keeps the pixel access in
  // range.
  if (coverage <= 0 || x < clip.Left || y < clip.Top || x >= clip.Right || y >= clip.Bottom)
    return;
  const TColor32 p = bitmap.Pixel(x, y);
  // A channel moves from its old value towards the colour by coverage / 255. Blue 255 over a
  // cleared pixel thus leaves the coverage itself in blue and alpha.
  auto mix = [&](int a, int b) { return a + MulDiv(b - a, coverage, 255); };
  bitmap.SetPixel(x, y, Color32(mix(RedOf(p), RedOf(color)), mix(GreenOf(p), GreenOf(color)),
                                mix(BlueOf(p), BlueOf(color)), mix(AlphaOf(p), 255)));
}

// Draws one line with its left end at x and its baseline at y.
void DrawLine(TBitmap32 &bitmap, FT_Face face, const TFontSpec &font, const std::u32string &line, int x, int y,
              int spacing, const TRect &clip, TColor32 color) {
  const int start = x;
  for (char32_t cp : line) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
      continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap &b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        int coverage = 0;
        // Grey bitmaps hold a byte per pixel, mono ones a bit, highest first: column 10 is bit
        // 0x20 of byte 1. Other pixel modes draw nothing.
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
          coverage = b.buffer[row * unsigned(b.pitch) + col];
        else if (b.pixel_mode == FT_PIXEL_MODE_MONO)
          coverage = (b.buffer[row * unsigned(b.pitch) + col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
        // bitmap_top counts upwards from the baseline while y grows downwards, hence the
        // subtraction.
        Cover(bitmap, clip, x + g->bitmap_left + int(col), y - g->bitmap_top + int(row), coverage, color);
      }
    x += int((g->advance.x + 32) >> 6) + spacing;
  }
  if (font.Style & (FontUnderline | FontStrikeOut)) {
    const int thickness = std::max(1, int(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale) >> 6));
    const int under = y - int(FT_MulFix(face->underline_position, face->size->metrics.y_scale) >> 6);
    const int strike = y - MetricsOf(face).Ascent / 3;
    for (int k = 0; k < thickness; ++k)
      for (int px = start; px < x; ++px) {
        if (font.Style & FontUnderline)
          Cover(bitmap, clip, px, under + k, 255, color);
        if (font.Style & FontStrikeOut)
          Cover(bitmap, clip, px, strike + k, 255, color);
      }
  }
}

std::vector<std::u32string> BreakLines(FT_Face face, const std::u32string &text, unsigned flags, int width) {
  std::vector<std::u32string> paragraphs;
  // This returns early, so single line wins over word break.
  if (flags & dt::SingleLine) {
    std::u32string one;
    for (char32_t c : text)
      if (c != U'\r' && c != U'\n')
        one.push_back(c);
    paragraphs.push_back(one);
    return paragraphs;
  }
  std::u32string current;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r')
      continue;
    if (text[i] == U'\n') {
      paragraphs.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(text[i]);
  }
  // Pushed even when empty: empty text gives one line, and a final line feed adds an empty one.
  paragraphs.push_back(current);
  if (!(flags & dt::WordBreak))
    return paragraphs;
  std::vector<std::u32string> lines;
  for (const std::u32string &paragraph : paragraphs) {
    std::u32string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      // The next word with the blanks before it.
      size_t j = i;
      while (j < paragraph.size() && paragraph[j] == U' ')
        ++j;
      while (j < paragraph.size() && paragraph[j] != U' ')
        ++j;
      const std::u32string word = paragraph.substr(i, j - i);
      // An empty line takes a word of whatever width, so a long word overflows instead of being
      // split. Blanks at a break are dropped.
      if (!line.empty() && LineWidth(face, line + word, 0) > width) {
        lines.push_back(line);
        size_t k = 0;
        while (k < word.size() && word[k] == U' ')
          ++k;
        line = word.substr(k);
      } else {
        line += word;
      }
      i = j;
    }
    lines.push_back(line);
  }
  return lines;
}

} // namespace

std::string FontFileOf(const TFontSpec &font) {
  TFontCache &cache = Cache();
  std::lock_guard lock(cache.Lock);
  return FindFile(cache, font);
}

TTextExtent MeasureText(const TFontSpec &font, const std::string &utf8) {
  TFontCache &cache = Cache();
  std::lock_guard lock(cache.Lock);
  FT_Face face = OpenFace(cache, font);
  if (!SizeFace(face, font.Height))
    return {};
  return {LineWidth(face, Decode(utf8), 0), MetricsOf(face).LineHeight};
}

void DrawText(TBitmap32 &bitmap, const TFontSpec &font, const std::string &utf8, const TRect &rect, unsigned flags,
              TColor32 color) {
  TFontCache &cache = Cache();
  std::lock_guard lock(cache.Lock);
  FT_Face face = OpenFace(cache, font);
  if (!SizeFace(face, font.Height) || bitmap.Empty())
    return;
  const TMetrics metrics = MetricsOf(face);
  const std::vector<std::u32string> lines = BreakLines(face, Decode(utf8), flags, rect.Width());
  const int total = metrics.LineHeight * int(lines.size());
  int y = rect.Top;
  // Bottom wins over VCenter, as Right does over Center below. Two lines of 15 centred in a height
  // of 60 start 15 below the top.
  if (flags & dt::Bottom)
    y = rect.Bottom - total;
  else if (flags & dt::VCenter)
    y = rect.Top + (rect.Height() - total) / 2;
  // NoClip lets text leave the rectangle but not the bitmap, which Cover relies on.
  const TRect clip = (flags & dt::NoClip) ? bitmap.BoundsRect() : IntersectRect(rect, bitmap.BoundsRect());
  for (const std::u32string &line : lines) {
    const int w = LineWidth(face, line, 0);
    int x = rect.Left;
    if (flags & dt::Right)
      x = rect.Right - w;
    else if (flags & dt::Center)
      x = rect.Left + (rect.Width() - w) / 2;
    DrawLine(bitmap, face, font, line, x, y + metrics.Ascent, 0, clip, color);
    y += metrics.LineHeight;
  }
}

void DrawTextWithSpacing(TBitmap32 &bitmap, const TFontSpec &font, const std::string &utf8, const TRect &rect,
                         TTextAlign align, int spacing, TColor32 color) {
  TFontCache &cache = Cache();
  std::lock_guard lock(cache.Lock);
  FT_Face face = OpenFace(cache, font);
  if (!SizeFace(face, font.Height) || bitmap.Empty())
    return;
  std::u32string line;
  for (char32_t c : Decode(utf8))
    if (c != U'\r' && c != U'\n')
      line.push_back(c);
  // The spacing follows every character but the last.
  const int w = LineWidth(face, line, spacing) - (line.empty() ? 0 : spacing);
  int x = rect.Left;
  if (align == TTextAlign::Right)
    x = rect.Right - w;
  else if (align == TTextAlign::Center)
    x = rect.Left + (rect.Width() - w) / 2;
  DrawLine(bitmap, face, font, line, x, rect.Top + MetricsOf(face).Ascent, spacing, bitmap.BoundsRect(), color);
}

void DrawAlphaText(TBitmap32 &target, const TFontSpec &font, TColor fontColor, const TRect &rect, int dx, int dy,
                   const std::string &utf8, unsigned flags, bool transparentBackground) {
  if (rect.IsEmpty())
    return;
  TBitmap32 text(rect.Width(), rect.Height());
  if (!transparentBackground)
    text.Clear(0xFFFFFFFFu);
  // The rectangle moves by (dx, dy) but the temporary bitmap does not, so text pushed past its
  // edges is cut off. DrawText takes the cache lock itself, so it must not be held here.
  DrawText(text, font, utf8, {dx, dy, dx + rect.Width(), dy + rect.Height()}, flags, Color32(0, 0, 255));
  const TColor32 c = Color32Of(fontColor);
  ColorizeCoverage(text, RedOf(c), GreenOf(c), BlueOf(c));
  StretchAlphaBlend(text, text.BoundsRect(), target, rect);
}

} // namespace bravel::themes::raster
