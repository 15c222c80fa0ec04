// The PDF 1.3 document writer: object bookkeeping, the file skeleton, the
// output and the stream encoders used by fonts and images.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::runtime::render {

class TDeviceGraphic;
class TPdfFont;
class TPdfImage;
class TPdfPage;

// A failure of the writer the caller must see (file names, fonts).
class EPdfError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// Process-wide settings of the writer: the folder put before an output file
// name that has none, and the charset of the texts handed to the writer
// ("utf-8" until set). Written at start-up and by the catalog loader; read
// under a lock by any report thread.
std::string PdfDefaultFolder();
void SetPdfDefaultFolder(std::string_view folder);
std::string PdfSourceCharset();
void SetPdfSourceCharset(std::string_view charset);

// A real number with at most three decimals, trailing zeros dropped, "."
// as the decimal separator whatever the locale.
std::string FormatNumber(double value);
// ASCII base-85 as the ASCII85Decode filter reads it, ending with "~>".
void Ascii85Encode(std::string_view source, std::string &target);
// zlib format (header and Adler-32 trailer) at the default level, then
// ASCII base-85. Nothing for a null buffer.
void FlateAscii85Encode(const void *bytes, size_t count, std::string &target);
// Blanks become #20; nothing else changes.
std::string PdfName(std::string_view text);
// The text converted from the source charset to Windows-1252, the encoding
// of every font the writer registers.
std::string ToWinAnsi(std::string_view text);
// The text converted to Windows-1252 and escaped for a literal string.
std::string PdfString(std::string_view text);
// The text's characters, converted from the source charset (bytes that do
// not decode become U+FFFD).
std::u32string PdfCodePoints(std::string_view text);
// Whether Windows-1252 has every character of the text (in the source
// charset).
bool FitsWinAnsi(std::string_view text);

// One PDF file written in one forward pass. Created, drawn on and ended by
// one thread at a time (the thread rendering a report).
class TPdfDoc {
public:
  TPdfDoc();
  ~TPdfDoc();
  TPdfDoc(const TPdfDoc &) = delete;
  TPdfDoc &operator=(const TPdfDoc &) = delete;

  // 0 points, 1 tenths of a millimetre; converts the page size.
  uint8_t Units() const { return FUnits; }
  void SetUnits(uint8_t units);
  const std::string &FileName() const { return FFileName; }
  void SetFileName(std::string_view name);
  // Caller-supplied output: every byte goes here (complete once EndDoc has
  // run) and no file is opened. The document never frees it; nullptr
  // switches back to the file.
  std::string *MemoryStream() const { return FMemoryStream; }
  void SetMemoryStream(std::string *stream) { FMemoryStream = stream; }
  bool HasMemoryStream() const { return FMemoryStream != nullptr; }

  std::string Title, Subject, Author, Keywords;
  int32_t PageWidth = 0, PageHeight = 0;
  // Encoding of image data: 0 ASCII85 only, 1 zlib then ASCII85.
  uint8_t Compression = 1;
  bool EmbedFonts = false;
  std::vector<std::string> StandardFonts;

  double Scale() const { return FScale; }
  const std::string &FileID() const { return FFileID; }
  // Document units per screen pixel.
  double PixelScale() const;
  TPdfPage &Page() { return *FPage; }

  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Between BeginDoc and EndDoc; drawing is refused outside (CheckOpen).
  bool Begun() const { return FBegun; }
  void CheckOpen() const;

  // The object bookkeeping, for fonts and images.
  void WriteLine(std::string_view text);
  // Bytes without a line end (stream data).
  void WriteRaw(std::string_view bytes);
  int BeginObject(std::string_view firstLine);
  void BeginReservedObject(int number, std::string_view firstLine);
  void EndObject(std::string_view lastLine);
  static std::string ObjectRef(int number);
  uint64_t Position() const { return FPosition; }
  int ObjectCount() const { return int(FOffsets.size()); }
  int PageCount() const { return int(FPages.size()); }
  // The order of the first order.size() pages in the file's page tree (a
  // report printed in horizontal slices draws the slices of its pages one
  // after the other): a permutation of 0 .. order.size() - 1, at most
  // PageCount() entries. Pages beyond it follow in the order drawn.
  void SetPageOrder(std::vector<int> order);

  // The face drawn when none is named.
  static constexpr const char *DefaultFace = "Arial";
  // The resource index of a face and style, writing its objects on first use.
  // An empty face name stands for DefaultFace.
  int FontIndex(std::string_view face, int32_t style);
  TPdfFont &GetFont(std::string_view face, int32_t style);
  // Writes a font's objects (used by FontIndex; public for the font tests).
  int WriteFontFile(const TPdfFont &font);
  int WriteFontObjects(int index, const TPdfFont &font, int fontFile);
  const std::vector<std::pair<std::string, TPdfFont *>> &Fonts() const { return FFonts; }
  // Text beyond Windows-1252 is drawn in a face's Unicode form: a Type0 font
  // (Identity-H, glyph ids as codes) over the embedded subset of the glyphs
  // the document uses, with a ToUnicode map; its objects are written by
  // EndDoc. The resource index of that form, and the text as the hex string
  // of its glyphs (which the subset then holds).
  int UnicodeFontIndex(std::string_view face, int32_t style);
  std::string GlyphString(int index, std::u32string_view text);

  // One entry per placement on any page: text empty until the page is
  // flushed, then " /Im<index> <reference>". Entries of the same picture
  // point at one shared image, stored and written once.
  std::vector<std::pair<std::string, TPdfImage *>> &Images() { return FImages; }
  // The document's image of the picture at w × h pixels, encoded on its
  // first use; the same picture (the same load, or the same pixels) gives
  // the same image.
  TPdfImage &SharedImage(const TDeviceGraphic &graphic, int32_t w, int32_t h, bool isMask, bool hasSMask);

private:
  int RegisterFont(std::string_view face, int32_t style);
  void MakeFileID();
  void OpenOutput();
  void Flush();
  void FlushPage();
  void WriteImage(TPdfImage &image);
  void WriteUnicodeFonts();
  void WriteCatalog();
  void WritePages();
  void WriteResources();
  void WriteXref();
  void WriteTrailer();

  uint8_t FUnits = 0;
  double FScale = 1;
  std::string FFileName, FFileID;
  std::string *FMemoryStream = nullptr;
  std::FILE *FFile = nullptr;
  std::string FBuffer; // output not yet in the file or the memory stream
  std::vector<std::string> FChunks; // memory output before EndDoc
  uint64_t FPosition = 0;
  bool FBegun = false, FEnded = false;
  std::vector<int> FPages;
  std::vector<int> FPageOrder;
  std::vector<uint64_t> FOffsets;
  std::vector<std::pair<std::string, TPdfFont *>> FFonts;
  std::vector<std::pair<std::string, TPdfImage *>> FImages;
  std::vector<std::unique_ptr<TPdfImage>> FImageStore;
  // Stored images by load (serial, size, kind, compression) and by a digest
  // of the same with the pixels.
  using TImageUse = std::tuple<uint64_t, int32_t, int32_t, bool, bool, uint8_t>;
  std::map<TImageUse, TPdfImage *> FImagesByLoad;
  std::map<std::array<unsigned char, 32>, TPdfImage *> FImagesByContent;
  std::unique_ptr<TPdfPage> FPage;
  std::string FLastFontFace;
  int32_t FLastFontStyle = 0;
  int FLastFontIndex = -1;
  // Unicode forms: resource index, reserved dictionary object, and the
  // glyphs used with the character each stands for.
  struct TUnicodeFont {
    int Index = 0, Dictionary = 0;
    std::map<uint16_t, uint32_t> Glyphs;
  };
  std::vector<TUnicodeFont> FUnicodeFonts;
  int FCatalog = 0;
  uint64_t FXref = 0;
};

} // namespace bravel::runtime::render
