// SamplePicture types, decoding into the bitmap form, and the samples the PDF
// image encoder reads from it.
#include "runtime/render/PdfImage.h"
#include "runtime/render/SystemGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace bravel::runtime::render;

// Feeds raw picture bytes through DetectImageType, TDeviceGraphic and TPdfImage::Samples and
// compares what comes out with hand-worked values. Bytes come either from files under
// BRAVEL_TEST_DATA, read whole and in binary mode, or from MakeBitmapFile when a test needs exact
// pixels. A file that cannot be opened reads as an empty string, so it shows up as a failed
// expectation and not as an exception. The last test leaves pictures aside and checks when a
// device context's font, pen and brush change.
std::string SamplePicture(const std::string &name) {
  std::ifstream file(std::string(BRAVEL_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(DetectImageType, TellsTypesFromFirstBytes) {
  std::string bmp = SamplePicture("sample24.bmp");
  // One surplus byte is enough to lose the bmp type, so detection depends on the data's length as
  // well as on its first letters.
  std::string wrongSize = bmp + "x";
  // Literals holding zero bytes need the explicit length, since construction from a plain literal
  // stops at the first zero. The short entries pin minimum lengths: two JPEG bytes are refused
  // while ten are accepted, and seven of the eight PNG signature bytes are not enough.
  const std::pair<std::string, std::string> cases[] = {
      {bmp, "bmp"},
      {wrongSize, ""},
      {SamplePicture("sample.jpg"), "jpg"},
      {std::string("\xFF\xD8", 2), ""},
      {std::string("\xFF\xD8\0\0\0\0\0\0\0\0", 10), "jpg"},
      {"GIF89a", "gif"},
      {"GIF87a....", "gif"},
      {"GIF88a", ""},
      {SamplePicture("alpha.png"), "png"},
      {std::string("\x89PNG\r\n\x1A", 7), ""},
      {"", ""},
      {"BM", ""},
  };
  for (const auto &[data, type] : cases) {
    SCOPED_TRACE(type + " of " + std::to_string(data.size()) + " bytes");
    EXPECT_EQ(DetectImageType(data), type);
  }
}

TEST(TDeviceGraphic, LoadsEveryPictureKind) {
  struct TCase {
    const char *File;
    const char *Type;
    int Bits;
    int ColorCount;
    bool HasAlpha;
  };
  // The type name is matched without regard to case. The GIF row shows that ColorCount is the real
  // table length: 8 bits a pixel, yet 8 colours and not 256.
  const TCase cases[] = {
      {"sample24.bmp", "bmp", 24, 0, false}, {"sample8.bmp", "BMP", 8, 256, false},
      {"sample4.bmp", "bmp", 4, 16, false},  {"sample1.bmp", "bmp", 1, 2, false},
      {"sample.jpg", "JPG", 24, 0, false},   {"sample.gif", "gif", 8, 8, true},
      {"alpha.png", "png", 32, 0, true},     {"opaque.png", "Png", 24, 0, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    TDeviceGraphic graphic;
    graphic.LoadFromStream(SamplePicture(c.File), c.Type);
    ASSERT_FALSE(graphic.IsEmpty());
    EXPECT_EQ(graphic.Width(), 48);
    EXPECT_EQ(graphic.Height(), 32);
    EXPECT_EQ(graphic.BitCount(), c.Bits);
    EXPECT_EQ(graphic.ColorCount, c.ColorCount);
    EXPECT_EQ(int(graphic.Palette.size()), c.ColorCount);
    EXPECT_EQ(graphic.HasAlpha, c.HasAlpha);
    // A 40-byte header is followed by four bytes for each colour, so the 8-colour GIF needs 40 +
    // 32 = 72.
    EXPECT_EQ(graphic.BitmapInfo.size(), 40u + size_t(c.ColorCount) * 4);
    // Rows are padded to whole 32-bit words: at 1 bit, (48 + 31) / 32 = 2 words, or 8 bytes a row
    // and 256 in total; at 24 bits a row takes 144 bytes.
    EXPECT_EQ(graphic.Bits.size(), size_t((48 * c.Bits + 31) / 32 * 4 * 32));
  }
}

TEST(TDeviceGraphic, BadDataLeavesItEmpty) {
  const std::string bmp = SamplePicture("sample24.bmp");
  std::string runLength = SamplePicture("sample8.bmp");
  // The compression field sits 16 bytes into the info header, which follows the 14-byte file
  // header.
  runLength[14 + 16] = 1; // run-length packed rows
  // The caller's type name decides the decoder, so good JPEG data under "jpeg" or an empty name
  // stays unloaded. The BMP cuts sit on the edges: 53 bytes is one short of the two headers, and
  // size - 1 loses the last pixel byte.
  const std::pair<std::string, std::string> cases[] = {
      {SamplePicture("sample.jpg"), "jpeg"},
      {SamplePicture("sample.jpg"), ""},
      {SamplePicture("sample.jpg").substr(0, 20), "jpg"},
      {SamplePicture("sample.gif").substr(0, 20), "gif"},
      {SamplePicture("alpha.png").substr(0, 60), "png"},
      {"not a picture at all", "png"},
      {"not a picture at all", "jpg"},
      {"not a picture at all", "gif"},
      {bmp.substr(0, 53), "bmp"},
      {bmp.substr(0, bmp.size() - 1), "bmp"},
      {runLength, "bmp"},
      {"", "bmp"},
  };
  for (const auto &[data, type] : cases) {
    SCOPED_TRACE(type + " of " + std::to_string(data.size()) + " bytes");
    TDeviceGraphic graphic;
    graphic.LoadFromStream(data, type);
    EXPECT_TRUE(graphic.IsEmpty());
    EXPECT_TRUE(graphic.Empty);
    EXPECT_EQ(graphic.Width(), 0);
    EXPECT_EQ(graphic.Height(), 0);
  }
}

TEST(TDeviceGraphic, RefusesClaimedSizesTheDataCannotHold) {
  // Small files whose headers claim huge pictures: each is refused before
  // its pixels are allocated, with the reason.
  struct TCase {
    const char *File;
    const char *Type;
    const char *Error;
  };
  // The limit 67108864 is 8192 x 8192, so the JPEG passes the size check exactly and fails on its
  // missing data instead; 8000 x 8000 does likewise. 92000 x 92000 is 8464000000, which a signed
  // 32-bit product would wrap to a negative number and let through.
  const TCase cases[] = {
      {"bmp-16000-claimed.bmp", "bmp", "Picture too large: 16000 x 16000 pixels (at most 67108864)"},
      {"bmp-92000-claimed.bmp", "bmp", "Picture too large: 92000 x 92000 pixels (at most 67108864)"},
      {"jpeg-8192-no-scan.jpg", "jpg", "Picture data too short for 8192 x 8192 pixels"},
      {"gif-frame-46000.gif", "gif", "Picture too large: 46000 x 46000 pixels (at most 67108864)"},
      {"png-8000-no-data.png", "png", "Picture data too short for 8000 x 8000 pixels"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    TDeviceGraphic graphic;
    graphic.LoadFromStream(SamplePicture(std::string("hostile/") + c.File), c.Type);
    EXPECT_TRUE(graphic.IsEmpty());
    EXPECT_EQ(graphic.Width(), 0);
    EXPECT_EQ(graphic.LoadError, c.Error);
  }
  // A BMP within the limit whose rows stop short of its height.
  const std::string rows(24 * 3 * 20, '\x40');
  // A row is 24 * 3 = 72 bytes, already a multiple of four, so there is no padding and the byte
  // cut off below is pixel data.
  const std::string whole = MakeBitmapFile(24, 20, 24, rows);
  const std::pair<std::string, std::string> bitmaps[] = {
      {whole, ""}, {whole.substr(0, whole.size() - 1), "Picture data too short for 24 x 20 pixels"}};
  for (const auto &[file, error] : bitmaps) {
    TDeviceGraphic graphic;
    graphic.LoadFromStream(file, "bmp");
    EXPECT_EQ(graphic.IsEmpty(), !error.empty());
    EXPECT_EQ(graphic.LoadError, error);
  }
}

TEST(TDeviceGraphic, InterlacedGifRowsComeInPictureOrder) {
  TDeviceGraphic graphic;
  graphic.LoadFromStream(SamplePicture("interlaced.gif"), "gif");
  ASSERT_FALSE(graphic.IsEmpty());
  ASSERT_EQ(graphic.Height(), 8);
  // Row r has colour r mod 4: black, red, green, blue.
  const std::string colours[4] = {std::string("\0\0\0", 3), std::string("\xFF\0\0", 3), std::string("\0\xFF\0", 3),
                                  std::string("\0\0\xFF", 3)};
  std::string expected;
  for (int r = 0; r < 8; ++r)
    expected += colours[r % 4];
  // An interlaced GIF of 8 rows stores them as 0, 4, 2, 6, 1, 3, 5, 7. Kept in file order, the
  // colours would run 0, 0, 2, 2, 1, 3, 1, 3 and differ from the expected cycle.
  EXPECT_EQ(TPdfImage::Samples(graphic, 1, 8, false), expected);
  EXPECT_FALSE(graphic.HasAlpha);
}

TEST(TDeviceGraphic, LoadsOnce) {
  TDeviceGraphic graphic;
  graphic.LoadFromStream(SamplePicture("opaque.png"), "png");
  graphic.LoadFromStream(SamplePicture("alpha.png"), "png");
  graphic.LoadBitmap(SamplePicture("sample8.bmp"));
  // Still the first picture: alpha.png would have given 32 bits with alpha, and sample8.bmp 8
  // bits.
  EXPECT_EQ(graphic.BitCount(), 24);
  EXPECT_FALSE(graphic.HasAlpha);
}

// A bitmap of 3 × 2 pixels given top row first.
TDeviceGraphic Small(int bits, const std::string &rows, const std::string &table = {}) {
  TDeviceGraphic graphic;
  graphic.LoadBitmap(MakeBitmapFile(3, 2, bits, rows, table));
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_FALSE(graphic.IsEmpty());
  return graphic;
}

TEST(TPdfImage, SamplesAreRgbTopRowFirst) {
  // Colour table: 0 black, 1 red, 2 green, 3 blue (blue, green, red, 0).
  const std::string table("\0\0\0\0" "\0\0\xFF\0" "\0\xFF\0\0" "\xFF\0\0\0", 16);
  const std::string rgb("\xFF\0\0" "\0\xFF\0" "\0\0\xFF"          // red green blue
                        "\0\0\0" "\xFF\xFF\xFF" "\x80\x80\x80", 18); // black white grey
  struct TCase {
    const char *Name;
    int Bits;
    std::string Rows, Table;
    std::string Colour, Mask;
  };
  const std::string opaque(6, '\xFF');
  // Direct pixels go in as blue, green, red and come out as red, green, blue. In the 4-bit case
  // 0x12 0x30 holds the indexes 1, 2, 3 and an unused nibble; in the 1-bit case 0xA0 starts with
  // bits 101, giving red, black, red. Without alpha the mask is 0xFF throughout.
  const TCase cases[] = {
      {"24 bits", 24, std::string("\0\0\xFF" "\0\xFF\0" "\xFF\0\0" "\0\0\0" "\xFF\xFF\xFF" "\x80\x80\x80", 18), "",
       rgb, opaque},
      {"32 bits with alpha", 32,
       std::string("\0\0\xFF\x10" "\0\xFF\0\x20" "\xFF\0\0\x30" "\0\0\0\x40" "\xFF\xFF\xFF\x50" "\x80\x80\x80\x60", 24),
       "", rgb, "\x10\x20\x30\x40\x50\x60"},
      {"8-bit indexes", 8, std::string("\1\2\3\0\0\0", 6), table,
       std::string("\xFF\0\0" "\0\xFF\0" "\0\0\xFF" "\0\0\0" "\0\0\0" "\0\0\0", 18), opaque},
      {"4-bit high nibble first", 4, std::string("\x12\x30" "\x00\x00", 4), table,
       std::string("\xFF\0\0" "\0\xFF\0" "\0\0\xFF" "\0\0\0" "\0\0\0" "\0\0\0", 18), opaque},
      {"1-bit most significant first", 1, std::string("\xA0" "\x40", 2), table.substr(0, 8),
       std::string("\xFF\0\0" "\0\0\0" "\xFF\0\0" "\0\0\0" "\xFF\0\0" "\0\0\0", 18), opaque},
      {"index beyond the table is black", 8, std::string("\7\1\1\1\1\1", 6), table,
       std::string("\0\0\0" "\xFF\0\0" "\xFF\0\0" "\xFF\0\0" "\xFF\0\0" "\xFF\0\0", 18), opaque},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TDeviceGraphic graphic = Small(c.Bits, c.Rows, c.Table);
    EXPECT_EQ(TPdfImage::Samples(graphic, 3, 2, false), c.Colour);
    EXPECT_EQ(TPdfImage::Samples(graphic, 3, 2, true), c.Mask);
  }
}

TEST(TPdfImage, PixelsOutsideTheBitmapAreBlackAndOpaque) {
  TDeviceGraphic graphic = Small(24, std::string(18, '\xFF'));
  // Asks for 4 x 3 pixels from a 3 x 2 bitmap: bytes 9 to 11 are the extra column of the top row,
  // and 24 to 35 the extra row.
  const std::string samples = TPdfImage::Samples(graphic, 4, 3, false);
  ASSERT_EQ(samples.size(), 36u);
  EXPECT_EQ(samples.substr(0, 9), std::string(9, '\xFF'));
  EXPECT_EQ(samples.substr(9, 3), std::string(3, '\0'));
  EXPECT_EQ(samples.substr(24), std::string(12, '\0'));
  EXPECT_EQ(TPdfImage::Samples(graphic, 4, 3, true), std::string(12, '\xFF'));
  // Rows cut short in the file: what is missing reads as black.
  graphic.Bits.resize(12);
  // Nine pixel bytes pad to 12, so the resize leaves exactly one stored row, the bottom one.
  const std::string cut = TPdfImage::Samples(graphic, 3, 2, false);
  EXPECT_EQ(cut.substr(0, 9), std::string(9, '\0')) << "the top row is stored last";
  EXPECT_EQ(cut.substr(9), std::string(9, '\xFF'));
}

TEST(TPdfImage, TopDownBitmapsKeepTheirOrder) {
  std::string file = MakeBitmapFile(1, 2, 24, std::string("\0\0\xFF" "\xFF\0\0", 6));
  // Turn the rows around and mark the height negative: the same picture.
  const std::string rows = file.substr(54);
  // Pixels start at 14 + 40 = 54, and a one-pixel row is 3 bytes plus 1 of padding, hence the swap
  // at 4. The height field lies at 14 + 8 = 22.
  file = file.substr(0, 54) + rows.substr(4) + rows.substr(0, 4);
  const int32_t negative = -2;
  std::memcpy(file.data() + 22, &negative, 4);
  TDeviceGraphic graphic;
  graphic.LoadBitmap(file);
  ASSERT_FALSE(graphic.IsEmpty());
  EXPECT_EQ(graphic.Height(), 2);
  EXPECT_EQ(TPdfImage::Samples(graphic, 1, 2, false), std::string("\xFF\0\0" "\0\0\xFF", 6));
}

TEST(DeviceContext, FontPenAndBrushRealiseOnlyChanges) {
  TMemoryDC dc;
  EXPECT_EQ(dc.DpiX, 96);
  EXPECT_EQ(dc.Font->Name, "Arial");
  EXPECT_EQ(dc.Font->Height, -13);
  const uint64_t font = dc.Font->Handle;
  dc.Font->SetFont("ARIAL", 0, 10, 0);
  EXPECT_EQ(dc.Font->Handle, font);
  dc.Font->SetFont("Arial", 0, 12, 1);
  EXPECT_NE(dc.Font->Handle, font);
  // At 96 dots an inch 12 points are 12 * 96 / 72 = 16 pixels, and 10 points 13.3, hence the -13
  // above.
  EXPECT_EQ(dc.Font->Height, -16);
  const uint64_t pen = dc.Pen->Handle;
  dc.Pen->SetPen(0, 0, 1);
  EXPECT_EQ(dc.Pen->Handle, pen);
  dc.Pen->SetPen(0, 1, 1);
  EXPECT_NE(dc.Pen->Handle, pen);
  // From style 2 on the hatch is the style minus 2, and lower styles give -1. 0x82 acts like 2, so
  // the top bit does not affect the hatch.
  const std::pair<uint8_t, int32_t> hatches[] = {{0, -1}, {1, -1}, {2, 0}, {7, 5}, {0x82, 0}};
  for (const auto &[style, hatch] : hatches) {
    dc.Brush->SetBrush(0x123456, style);
    EXPECT_EQ(dc.Brush->Hatch, hatch) << int(style);
  }
  EXPECT_EQ(DeviceColor(-2147483643), -2147483643);
}

} // namespace
