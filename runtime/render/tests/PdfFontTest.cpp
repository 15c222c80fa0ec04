// Faces and their PDF objects: keys, registration order, embedding, widths
// and damaged font files.
#include "runtime/render/FontSubset.h"
#include "runtime/render/PdfDoc.h"
#include "runtime/render/PdfFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <vector>
#include <regex>
#include <sstream>

namespace {

using namespace bravel::runtime::render;

// Reads the whole file that the shared manager locates for the regular style of a face. Binary
// mode keeps the byte count exact, which the tests compare with /Length1 and FontDataSize. A file
// that can't be opened gives an empty string, not an error.
std::string FontFileBytes(const char *face) {
  TPdfFontManager &manager = PdfFontManager();
  std::ifstream file(manager.LocateFontFile(face, 0), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The text of object n of the file.
std::string ObjectText(const std::string &pdf, int n) {
  // The line break in front keeps a search for object 6 from stopping inside "16 0 obj".
  const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
  const size_t start = pdf.find(head);
  if (start == std::string::npos)
    return "";
  // The length runs from the end of the head up to "endobj". With the head at 100 and 11
  // characters long, and "endobj" at 150, that is 150 - 100 - 11 = 39. Without an "endobj" the
  // huge count is cut by substr to the rest of the file.
  return pdf.substr(start + head.size(), pdf.find("endobj", start) - start - head.size());
}

// An entry holds the face key, '=' and then the object number of the font dictionary. stoi stops
// at the first character after the digits, so whatever follows the number does no harm.
int DictionaryOf(const TPdfDoc &doc, int index) {
  const std::string &entry = doc.Fonts()[size_t(index)].first;
  return std::stoi(entry.substr(entry.find('=') + 1));
}

// Underline and strike-out are drawn as bars on the page, so they must not reach the key;
// otherwise an underlined text would register a second copy of the same face.
TEST(PdfFont, KeysNameBoldAndItalicOnly) {
  const std::pair<int, std::string> cases[] = {{0, "Arial"},
                                               {PdfBold, "Arial,Bold"},
                                               {PdfItalic, "Arial,Italic"},
                                               {PdfBold | PdfItalic, "Arial,BoldItalic"},
                                               {PdfBold | PdfUnderline, "Arial,Bold"},
                                               {PdfUnderline | PdfStrikeOut, "Arial"}};
  for (const auto &[style, key] : cases) {
    SCOPED_TRACE(style);
    EXPECT_EQ(FontKey("Arial", style), key);
  }
}

TEST(PdfFont, MulDivRoundsHalvesAwayFromZero) {
  // 10 * 72 / 96 is 7.5 and gives 8, and -7.5 gives -8, so the sign does not change the size of
  // the result. 1000 * 96 / 72 is 1333.33 and goes down to 1333. A divisor of zero gives -1.
  const std::tuple<int, int, int, int> cases[] = {
      {10, 72, 96, 8}, {1000, 96, 72, 1333}, {-10, 72, 96, -8}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 5, 0, -1}};
  for (const auto &[a, b, c, expected] : cases)
    EXPECT_EQ(MulDiv(a, b, c), expected) << a << " " << b << " " << c;
}

TEST(TPdfFontManager, StandardFacesHaveMetricsAndWidths) {
  TPdfFontManager &manager = PdfFontManager();
  const TPdfFont &arial = manager.GetFont("Arial", 0);
  // Compares addresses, not contents: both calls must return the same cached object.
  EXPECT_EQ(&arial, &manager.GetFont("arial", PdfUnderline)) << "one cached font per key, case ignored";
  EXPECT_EQ(arial.FirstChar, 32);
  EXPECT_EQ(arial.LastChar, 255);
  EXPECT_EQ(arial.CharSet, 0);
  EXPECT_GT(arial.Ascent, 800);
  EXPECT_LT(arial.Ascent, 1000);
  EXPECT_GT(arial.Descent, 150);
  // Ascent and descent are turned into pixels and rounded one by one, then added. Rounding the sum
  // instead could differ by one: 10.4 and 10.4 give 20 here, but 20.8 would give 21.
  EXPECT_EQ(arial.Height, int32_t(std::lround(arial.Ascent / manager.Scale())) +
                              int32_t(std::lround(arial.Descent / manager.Scale())));
  // Widths at 1000 points on a 96 dpi screen: "i" narrower than "W", the
  // space a quarter of an em or so, the ABC sum equal to the advance.
  EXPECT_LT(arial.CharWidths['i'], arial.CharWidths['W']);
  // Scale() turns font pixels into thousandths of the em. 1000 points at 96 dpi are about 1333
  // pixels, so the factor is near 0.75 and a space of 371 pixels comes to about 278.
  EXPECT_NEAR(arial.CharWidths[' '] * manager.Scale(), 278, 2);
  // CharWidths is indexed by the character code itself, ABCWidths from FirstChar on. 'W' is 87, so
  // its entry here is 87 - 32 = 55.
  const TPdfFont::TABC &w = arial.ABCWidths['W' - arial.FirstChar];
  EXPECT_EQ(w.A + int32_t(w.B) + w.C, arial.CharWidths['W']);
  const TPdfFont &courier = manager.GetFont("Courier New", 0);
  EXPECT_EQ(courier.CharWidths['i'], courier.CharWidths['W']);
  const TPdfFont &italic = manager.GetFont("Arial", PdfItalic);
  EXPECT_LT(italic.ItalicAngle, 0);

  EXPECT_EQ(manager.MeasureText(arial, "iW").first, arial.CharWidths['i'] + arial.CharWidths['W']);
  // Empty text has no width but still the height of a line.
  EXPECT_EQ(manager.MeasureText(arial, "").second, arial.Height);
  // An exact fit counts, while one pixel less drops the last character. The result never exceeds
  // the length of the text, however wide the space, as the 1 << 20 case shows.
  EXPECT_EQ(manager.CharsThatFit(arial, "iiii", arial.CharWidths['i'] * 2), 2u);
  EXPECT_EQ(manager.CharsThatFit(arial, "iiii", arial.CharWidths['i'] * 2 - 1), 1u);
  EXPECT_EQ(manager.CharsThatFit(arial, "iiii", 0), 0u);
  EXPECT_EQ(manager.CharsThatFit(arial, "ii", 1 << 20), 2u);
  // 10 pixels at 96 dpi are 7.5 points, rounded to 8; the result carries a minus sign.
  EXPECT_EQ(manager.FontHeightToPoints(10), -8);
}

TEST(TPdfDoc, FontsAreRegisteredOnceInOrderOfFirstUse) {
  TPdfDoc doc;
  std::string pdf;
  // The stream has to be set before BeginDoc, and FontIndex needs a begun document because
  // registering a face is refused outside one.
  doc.SetMemoryStream(&pdf);
  doc.BeginDoc();
  EXPECT_EQ(doc.FontIndex("Arial", 0), 0);
  EXPECT_EQ(doc.FontIndex("Arial", PdfBold), 1);
  EXPECT_EQ(doc.FontIndex("Arial", PdfBold | PdfUnderline), 1);
  EXPECT_EQ(doc.FontIndex("ARIAL", 0), 0);
  EXPECT_EQ(doc.FontIndex("Times New Roman", PdfBold), 2);
  // Widths, descriptor and dictionary take consecutive numbers from 4 on.
  EXPECT_EQ(DictionaryOf(doc, 0), 6);
  // Each face that is not embedded takes three objects, so the second has 7 to 9 and the third 10
  // to 12. The resource list checked below repeats the dictionary numbers 6, 9 and 12.
  EXPECT_EQ(DictionaryOf(doc, 1), 9);
  doc.EndDoc();
  const std::string times = ObjectText(pdf, DictionaryOf(doc, 2));
  EXPECT_NE(times.find("/BaseFont /Times#20New#20Roman,Bold\r\n"), std::string::npos) << times;
  EXPECT_NE(times.find("/Name /F2\r\n"), std::string::npos);
  // The descriptor is written just before its dictionary, hence the number less one. Its /FontName
  // leaves out the ",Bold" that /BaseFont carries; in both, a space becomes #20 because a PDF name
  // can't hold a plain space.
  const std::string descriptor = ObjectText(pdf, DictionaryOf(doc, 2) - 1);
  EXPECT_NE(descriptor.find("/FontName /Times#20New#20Roman\r\n"), std::string::npos) << descriptor;
  EXPECT_NE(pdf.find("/Font <<\r\n/F0 6 0 R\r\n/F1 9 0 R\r\n/F2 12 0 R\r\n>>"), std::string::npos);
  // The document's list starts over; the process keeps the faces.
  doc.BeginDoc();
  EXPECT_TRUE(doc.Fonts().empty());
}

TEST(TPdfDoc, EmbedsOnlyNonStandardFacesWhenAsked) {
  struct TCase {
    const char *Face;
    bool EmbedFonts;
    bool Embedded;
  };
  const TCase cases[] = {{"Arial", true, false},
                         {"Courier New", true, false},
                         {"Times New Roman", true, false},
                         {"DejaVu Sans", true, true},
                         {"DejaVu Sans", false, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Face) + (c.EmbedFonts ? " embedding" : ""));
    TPdfDoc doc;
    std::string pdf;
    doc.SetMemoryStream(&pdf);
    doc.EmbedFonts = c.EmbedFonts;
    doc.BeginDoc();
    // Registering the face is enough to get its objects written; no text has to be drawn with it.
    doc.FontIndex(c.Face, 0);
    doc.EndDoc();
    const int dictionary = DictionaryOf(doc, 0);
    const std::string descriptor = ObjectText(pdf, dictionary - 1);
    EXPECT_EQ(descriptor.find("/FontFile2 ") != std::string::npos, c.Embedded) << descriptor;
    // Without a font file the face takes 4 for widths, 5 for the descriptor and 6 for the
    // dictionary. An embedded file takes 4 itself and moves the others up by one, so the
    // dictionary becomes 7.
    if (!c.Embedded) {
      EXPECT_EQ(dictionary, 6);
      continue;
    }
    EXPECT_EQ(dictionary, 7);
    const std::string file = ObjectText(pdf, 4);
    EXPECT_NE(file.find("/Filter [/ASCII85Decode /FlateDecode]\r\n"), std::string::npos);
    // /Length1 is the size before compression and text encoding, and it equals that of the
    // complete file on disk.
    EXPECT_NE(file.find("/Length1 " + std::to_string(FontFileBytes(c.Face).size()) + "\r\n"), std::string::npos);
    EXPECT_NE(file.find("~>endstream"), std::string::npos) << "no line break before endstream";
  }
}

TEST(TPdfDoc, FontObjectsFromMetrics) {
  // A face described by hand: the symbol character set, no font file.
  TPdfFont font;
  font.Name = "Sym Bol";
  font.Style = PdfItalic;
  font.CharSet = 2;
  font.FirstChar = 32;
  font.LastChar = 255;
  font.Ascent = 905.4;
  font.Descent = 211.5;
  // The angle is kept in tenths of a degree, so -120 is written as -12. Ascent and descent are
  // rounded to whole numbers, and the descent changes sign: 211.5 becomes -212.
  font.ItalicAngle = -120;
  for (auto &abc : font.ABCWidths)
    abc = {10, 380, 10}; // 400 font pixels, 300 thousandths at 96 dpi
  TPdfDoc doc;
  std::string pdf;
  doc.SetMemoryStream(&pdf);
  doc.BeginDoc();
  // The first argument becomes the resource name, /F3 here, and the result is the number of the
  // dictionary, the last of the three objects.
  const int dictionary = doc.WriteFontObjects(3, font, 0);
  doc.EndDoc();
  EXPECT_EQ(dictionary, 6);
  // Characters 32 to 255 are 224 widths, written as 14 rows of 16. Each row ends in a space and a
  // line break, and one more line break stands before the closing bracket.
  std::string row;
  for (int i = 0; i < 16; ++i)
    row += "300 ";
  std::string widths;
  for (int i = 0; i < 14; ++i)
    widths += row + "\r\n";
  EXPECT_EQ(ObjectText(pdf, 4), "[\r\n" + widths + "\r\n]\r\n");
  const std::string descriptor = ObjectText(pdf, 5);
  for (const char *line : {"/FontName /Sym#20Bol\r\n", "/Ascent 905\r\n", "/Descent -212\r\n",
                           "/ItalicAngle -12\r\n", "/CapHeight 905\r\n", "/Flags 4\r\n", "/FontBBox [0 0 0 0]\r\n"})
    EXPECT_NE(descriptor.find(line), std::string::npos) << line;
  const std::string dictionaryText = ObjectText(pdf, 6);
  for (const char *line : {"/Subtype /TrueType\r\n", "/Name /F3\r\n", "/BaseFont /Sym#20Bol,Italic\r\n",
                           "/Encoding /WinAnsiEncoding\r\n", "/FirstChar 32\r\n", "/LastChar 255\r\n",
                           "/Widths 4 0 R\r\n", "/FontDescriptor 5 0 R\r\n"})
    EXPECT_NE(dictionaryText.find(line), std::string::npos) << line;
  // /Flags follows the character set: 4 marks a symbolic font, 32 a nonsymbolic one. ObjectText
  // finds the first object 5 in the string, so the check after this also needs the second document
  // to replace the first one's text.
  font.CharSet = 0;
  doc.BeginDoc();
  doc.WriteFontObjects(0, font, 0);
  doc.EndDoc();
  EXPECT_NE(ObjectText(pdf, 5).find("/Flags 32\r\n"), std::string::npos);
}

// The font file with the OS/2 table's embedding field (fsType) set.
std::string WithEmbeddingType(std::string font, uint16_t fsType) {
  // TrueType numbers are stored high byte first. The cast to uint8_t keeps bytes from 0x80 up from
  // turning negative and spoiling the upper bits.
  auto read16 = [&](size_t at) { return unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
  auto read32 = [&](size_t at) { return size_t(read16(at)) << 16 | read16(at + 2); };
  const unsigned tables = read16(4);
  for (unsigned i = 0; i < tables; ++i) {
    // The table directory starts after a header of 12 bytes and has 16 bytes a record: tag,
    // checksum, offset and length, four bytes each. So the third record is at 12 + 2 * 16 = 44 and
    // its offset field at 52.
    const size_t record = 12 + size_t(i) * 16;
    if (font.compare(record, 4, "OS/2") != 0)
      continue;
    // fsType follows four 16-bit fields of the OS/2 table, which puts it 8 bytes in. Only these
    // two bytes change; the length of the file and the checksum in the record stay as they were.
    const size_t field = read32(record + 8) + 8;
    font[field] = char(fsType >> 8);
    font[field + 1] = char(fsType & 0xFF);
    return font;
  }
  ADD_FAILURE() << "no OS/2 table";
  return font;
}

TEST(TPdfFontManager, LicenceDecidesWhetherAFaceMayBeEmbedded) {
  const std::string font = FontFileBytes("DejaVu Sans");
  // 0 installable, 2 restricted, 4 print and preview, 8 editable.
  const std::pair<uint16_t, bool> cases[] = {{0, true}, {2, false}, {4, true}, {8, true}, {0x0202, false}};
  TPdfFontManager manager;
  for (const auto &[fsType, embeddable] : cases) {
    SCOPED_TRACE(fsType);
    const auto loaded = manager.LoadFontFromData("DejaVu Sans", 0, WithEmbeddingType(font, fsType), "f.ttf");
    EXPECT_EQ(loaded->Embeddable, embeddable);
    // The size of the whole file is reported even when the licence forbids embedding.
    EXPECT_EQ(loaded->FontDataSize, int32_t(font.size()));
  }
}

TEST(TPdfFontManager, DamagedFontFilesAreRefusedWithAClearError) {
  const std::string good = FontFileBytes("DejaVu Sans");
  // Stops here if the face was not found or is tiny, since the cuts below would then test nothing.
  ASSERT_GT(good.size(), 10000u);
  std::string scrambled = good;
  // Starting at 12 leaves the header with its table count intact, so the loader gets as far as the
  // directory and has to cope with senseless offsets there.
  for (size_t i = 12; i < 400 && i < scrambled.size(); ++i)
    scrambled[i] = char(0xA5);
  const std::pair<const char *, std::string> cases[] = {{"empty", ""},
                                                        {"not a font", "this is not a font file at all"},
                                                        {"header only", good.substr(0, 12)},
                                                        {"table directory scrambled", scrambled}};
  TPdfFontManager manager;
  for (const auto &[name, data] : cases) {
    SCOPED_TRACE(name);
    try {
      manager.LoadFontFromData("Broken Face", 0, data, "/fonts/broken.ttf");
      ADD_FAILURE() << "loaded";
    } catch (const EPdfError &error) {
      // rfind with position 0 can match at the start alone, so this checks a prefix. The text
      // after the colon is left open.
      EXPECT_EQ(error.Message().rfind("Can't load font \"Broken Face\" from /fonts/broken.ttf: ", 0), 0u)
          << error.Message();
    }
  }
  // Cut short, a face may still open and read what is there; it must not
  // crash and, when it loads, keeps no font file to embed that differs.
  for (size_t length : {good.size() / 2, good.size() - 1, size_t(2000)}) {
    SCOPED_TRACE(length);
    // Both outcomes are accepted, a loaded face or an EPdfError. An exception of another type is
    // not caught here and fails the test.
    try {
      auto font = manager.LoadFontFromData("Short", 0, good.substr(0, length), "short.ttf");
      EXPECT_LE(font->FontData.size(), length);
    } catch (const EPdfError &error) {
      EXPECT_EQ(error.Message().rfind("Can't load font \"Short\"", 0), 0u);
    }
  }
}

// The outline of each glyph of a TrueType file, read from its tables.
std::vector<std::string> Outlines(const std::string &font) {
  auto get16 = [&](size_t at) { return unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
  auto get32 = [&](size_t at) { return get16(at) << 16 | get16(at + 2); };
  std::map<std::string, std::pair<size_t, size_t>> tables;
  for (unsigned i = 0; i < get16(4); ++i)
    tables[font.substr(12 + i * 16, 4)] = {get32(12 + i * 16 + 8), get32(12 + i * 16 + 12)};
  // The field at 50 in head tells whether loca holds 32-bit offsets or 16-bit ones. The short form
  // stores half the offset, so an entry of 50 means byte 100.
  const bool longOffsets = get16(tables["head"].first + 50) != 0;
  const unsigned count = get16(tables["maxp"].first + 4);
  const size_t loca = tables["loca"].first, glyf = tables["glyf"].first;
  std::vector<std::string> outlines;
  for (unsigned g = 0; g < count; ++g) {
    const size_t start = longOffsets ? get32(loca + g * 4) : get16(loca + g * 2) * 2;
    // A glyph ends where the next one starts, so loca has one entry more than there are glyphs.
    // Equal offsets give an empty string, the form of a glyph without an outline.
    const size_t end = longOffsets ? get32(loca + g * 4 + 4) : get16(loca + g * 2 + 2) * 2;
    outlines.push_back(font.substr(glyf + start, end - start));
  }
  return outlines;
}

TEST(SubsetTrueType, KeepsGlyphIdsAndTheOutlinesAskedFor) {
  const std::string file = FontFileBytes("DejaVu Sans");
  const TPdfFont &font = PdfFontManager().GetFont("DejaVu Sans", 0);
  const std::vector<std::string> original = Outlines(file);
  // A composite glyph (a letter with an accent built from parts) and a
  // simple one are asked for; a glyph not asked for goes empty.
  uint16_t composite = 0;
  // A negative contour count, seen as the high bit of the first byte, marks a composite glyph. The
  // size is checked first because an outline without the 10-byte header has no such byte to read.
  // If several letters qualify, the last one is used.
  for (uint32_t code : {0x0107u, 0x00C1u, 0x0119u, 0x00E9u})
    if (const uint16_t glyph = font.GlyphOf(code); glyph && original[glyph].size() >= 10 &&
                                                   (uint8_t(original[glyph][0]) & 0x80))
      composite = glyph;
  ASSERT_NE(composite, 0) << "the face builds no accented letter from parts";
  const uint16_t simple = font.GlyphOf(U'\u03A9'), unused = font.GlyphOf(U'Z');
  const std::string subset = SubsetTrueType(file, {composite, simple});
  ASSERT_FALSE(subset.empty());
  EXPECT_LT(subset.size(), file.size() / 4);
  const std::vector<std::string> kept = Outlines(subset);
  ASSERT_EQ(kept.size(), original.size()) << "glyph ids stay as they were";
  EXPECT_EQ(kept[simple], original[simple]);
  // Compared over the original length, so extra bytes after the outline in the subset are allowed.
  EXPECT_EQ(kept[composite].substr(0, original[composite].size()), original[composite]);
  EXPECT_EQ(kept[0].substr(0, original[0].size()), original[0]) << "the missing-glyph shape stays";
  EXPECT_TRUE(kept[unused].empty());
  // The parts of the composite glyph stay too.
  const uint16_t part = uint16_t(uint8_t(original[composite][12]) << 8 | uint8_t(original[composite][13]));
  EXPECT_FALSE(kept[part].empty());
  EXPECT_EQ(kept[part].substr(0, original[part].size()), original[part]);
  // A subset reads as a face again, and bytes that are no TrueType file give
  // nothing.
  EXPECT_NO_THROW(PdfFontManager().LoadFontFromData("Subset", 0, subset, "subset.ttf"));
  // "OTTO" opens an OpenType file with another kind of outlines. This case and the one cut to 200
  // bytes must end in an empty string, which a caller can test for, not in an exception.
  EXPECT_TRUE(SubsetTrueType("OTTO and more bytes", {1}).empty());
  EXPECT_TRUE(SubsetTrueType(file.substr(0, 200), {1}).empty());
}

} // namespace
