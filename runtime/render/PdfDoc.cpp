// The PDF document writer.
#include "runtime/render/PdfDoc.h"

#include "runtime/render/FontSubset.h"
#include "runtime/render/Messages.h"
#include "runtime/render/PdfFont.h"
#include "runtime/render/PdfImage.h"
#include "runtime/render/PdfPage.h"
#include "runtime/render/SystemGraphics.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/server/RuntimeApi.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unistd.h>

namespace bravel::runtime::render {

namespace {

// Guards the two settings below, which are shared by every document in the process. The getters
// return copies made under the lock, so a caller holds no reference that a setter could change.
std::mutex SettingsLock;
std::string DefaultFolderSetting;
std::string SourceCharsetSetting = "utf-8";

constexpr std::string_view LineEnd = "\r\n";
// File output goes to the system in pieces of this size.
constexpr size_t FileBufferSize = 1 << 16;

} // namespace

std::string PdfDefaultFolder() {
  std::lock_guard lock(SettingsLock);
  return DefaultFolderSetting;
}

void SetPdfDefaultFolder(std::string_view folder) {
  std::lock_guard lock(SettingsLock);
  DefaultFolderSetting = folder;
}

std::string PdfSourceCharset() {
  std::lock_guard lock(SettingsLock);
  return SourceCharsetSetting;
}

void SetPdfSourceCharset(std::string_view charset) {
  std::lock_guard lock(SettingsLock);
  SourceCharsetSetting = charset;
}

// Writes a number with at most three decimals and no exponent, whatever the locale: 595.28 becomes
// "595.280" and then "595.28". Infinities and NaN, which PDF cannot express, become "0".
std::string FormatNumber(double value) {
  if (!std::isfinite(value))
    return "0";
  // Room for the longest fixed form of a double: a sign, 309 digits, the point and three decimals.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (error != std::errc())
    return "0";
  const char *last = end;
  // The point is present with three decimals asked for, so this loop stops there at the latest:
  // "100.000" shrinks to "100." and then to "100", keeping the zeros of the whole part.
  while (last[-1] == '0')
    --last;
  if (last[-1] == '.')
    --last;
  std::string text(buffer, size_t(last - buffer));
  // Small negative values round to this: -0.0004 gives "-0.000", trimmed to "-0".
  if (text == "-0")
    text = "0";
  return text;
}

// Appends to the target, leaving what it already holds. Each four bytes become five base-85
// digits, and the end marker is added even for empty input.
void Ascii85Encode(std::string_view source, std::string &target) {
  target.reserve(target.size() + source.size() / 4 * 5 + 7);
  const auto *bytes = reinterpret_cast<const unsigned char *>(source.data());
  const size_t full = source.size() / 4 * 4;
  char digits[5];
  for (size_t i = 0; i < full; i += 4) {
    uint32_t value = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                     uint32_t(bytes[i + 3]);
    // The one-letter form stands for a full group of zeros only; a short zero tail goes through
    // the digits below.
    if (value == 0) {
      target += 'z';
      continue;
    }
    // Digits come out lowest first, so they are filled from the back; adding 33 puts them in the
    // range '!' to 'u'. The bytes 00 00 00 01 give four '!' and one '"'.
    for (int d = 4; d >= 0; --d) {
      digits[d] = char(value % 85 + 33);
      value /= 85;
    }
    target.append(digits, 5);
  }
  const size_t tail = source.size() - full;
  // A tail of one to three bytes is filled up with zeros and only its first tail + 1 digits are
  // kept, from which a reader can tell the tail's length. A single zero byte gives "!!".
  if (tail > 0) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
      value = value << 8 | (i < tail ? bytes[full + i] : 0u);
    for (int d = 4; d >= 0; --d) {
      digits[d] = char(value % 85 + 33);
      value /= 85;
    }
    target.append(digits, tail + 1);
  }
  target += "~>";
}

// Deflates the bytes and appends them as ASCII85 text. Readers undo the two steps in the opposite
// order, which is why the stream dictionaries name ASCII85Decode before FlateDecode. A null
// pointer adds nothing, not even the end marker.
void FlateAscii85Encode(const void *bytes, size_t count, std::string &target) {
  if (!bytes)
    return;
  uLongf length = compressBound(uLong(count));
  std::string packed(length, '\0');
  if (compress2(reinterpret_cast<Bytef *>(packed.data()), &length, static_cast<const Bytef *>(bytes), uLong(count),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EPdfError("zlib compression failed");
  // compress2 has replaced the bound in length with the true size; the rest of the string is
  // unused room.
  packed.resize(length);
  Ascii85Encode(packed, target);
}

// A space would end a PDF name, so it is written as its hex code: "Courier New" becomes
// "Courier#20New".
std::string PdfName(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == ' ')
      result += "#20";
    else
      result += c;
  }
  return result;
}

// Gives the text in the single-byte charset that the simple fonts are declared with
// (WinAnsiEncoding). When the conversion fails the text comes back unchanged rather than stopping
// the document.
std::string ToWinAnsi(std::string_view text) {
  // Seven-bit text reads the same in every charset a web page may name.
  bool ascii = true;
  for (unsigned char c : text)
    ascii = ascii && c < 0x80;
  if (ascii)
    return std::string(text);
  const std::string charset = PdfSourceCharset();
  if (rtl::SameText(charset, "windows-1252") || rtl::SameText(charset, "WIN1252"))
    return std::string(text);
  char *out = nullptr;
  size_t length = 0;
  static constexpr std::string_view Target = "WIN1252";
  if (brv_convert_charset(text.data(), text.size(), charset.data(), charset.size(), Target.data(), Target.size(), 0,
                          &out, &length) != BRV_OK)
    return std::string(text);
  std::string converted(out, length);
  // The converter's buffer is released only after its bytes have been copied into converted.
  brv_free(out);
  return converted;
}

// Converts first and escapes afterwards, so the escapes apply to the bytes that end up in the
// file. The result has no surrounding parentheses; callers add them.
std::string PdfString(std::string_view text) {
  const std::string converted = ToWinAnsi(text);
  std::string result;
  result.reserve(converted.size() + 8);
  for (unsigned char c : converted) {
    switch (c) {
    case '\n':
    case '\r':
    case '(':
    case ')':
    case '\\':
      result += '\\';
      result += char(c);
      break;
    default:
      // Bytes above 'z' become a backslash and three octal digits, which keeps the file text
      // seven-bit: 0xE9 is written as \351 and '{' (0x7B) as \173.
      if (c > 'z') {
        result += '\\';
        result += char('0' + (c >> 6));
        result += char('0' + ((c >> 3) & 7));
        result += char('0' + (c & 7));
      } else {
        result += char(c);
      }
    }
  }
  return result;
}

// Turns text in the source charset into code points by way of UTF-8. Seven-bit text needs no
// conversion, and when a conversion fails the original bytes are read as if they were UTF-8.
std::u32string PdfCodePoints(std::string_view text) {
  std::string utf8;
  const std::string charset = PdfSourceCharset();
  bool ascii = true;
  for (unsigned char c : text)
    ascii = ascii && c < 0x80;
  if (!ascii && !rtl::SameText(charset, "utf-8") && !rtl::SameText(charset, "utf8")) {
    char *out = nullptr;
    size_t length = 0;
    static constexpr std::string_view Target = "UTF-8";
    if (brv_convert_charset(text.data(), text.size(), charset.data(), charset.size(), Target.data(), Target.size(), 0,
                            &out, &length) == BRV_OK) {
      utf8.assign(out, length);
      brv_free(out);
      // The view now points into utf8, which is declared outside this block so that it lasts for
      // the decoding below.
      text = utf8;
    }
  }
  std::u32string codes;
  codes.reserve(text.size());
  const auto *b = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = b[i];
    // The bytes that follow the lead byte of a sequence; -1 for a byte that
    // cannot lead one.
    const int extra = lead < 0x80                ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    // A byte that cannot lead, or a sequence cut off by the end of the text, gives one replacement
    // character and moves on by one byte. This test also keeps the reads below inside the text.
    if (extra < 0 || i + size_t(extra) >= text.size()) {
      codes += U'\uFFFD';
      ++i;
      continue;
    }
    // The mask leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      valid = valid && (b[i + size_t(k)] & 0xC0) == 0x80;
      code = code << 6 | (b[i + size_t(k)] & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is tried again as the
    // start of a character.
    if (!valid) {
      codes += U'\uFFFD';
      ++i;
      continue;
    }
    codes += char32_t(code);
    i += size_t(extra) + 1;
  }
  return codes;
}

// Tells whether the simple single-byte fonts can show the whole text. Text already in the Windows
// charset passes without being decoded; otherwise one character outside the set is enough to
// refuse it.
bool FitsWinAnsi(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text)
    ascii = ascii && c < 0x80;
  if (ascii)
    return true;
  const std::string charset = PdfSourceCharset();
  if (rtl::SameText(charset, "windows-1252") || rtl::SameText(charset, "WIN1252"))
    return true;
  for (char32_t code : PdfCodePoints(text))
    if (!IsWinAnsiCharacter(code))
      return false;
  return true;
}

TPdfDoc::TPdfDoc() : FPage(std::make_unique<TPdfPage>(*this)) {
  PageWidth = 596;
  PageHeight = 842;
  // Comes after the page size, because SetUnits converts the width and height it finds.
  SetUnits(1);
  // RegisterFont does not embed these faces, even when EmbedFonts is set.
  StandardFonts = {"Arial", "Courier New", "Symbol", "Times New Roman"};
}

// Closes the file without writing what is still in FBuffer; EndDoc is what brings a document fully
// to disk.
TPdfDoc::~TPdfDoc() {
  if (FFile)
    std::fclose(FFile);
}

// Unit 1 is a tenth of a millimetre, 254 to the inch; otherwise lengths are in points, 72 to the
// inch. The page size is carried over, so 596 points become 2103 units, while FScale turns units
// back into points for the file. The early return keeps a repeated call from converting the size
// twice.
void TPdfDoc::SetUnits(uint8_t units) {
  if (units == FUnits)
    return;
  FUnits = units;
  if (units == 1) {
    FScale = 72.0 / 254.0;
    PageHeight = int32_t(rtl::Round(PageHeight * 254.0 / 72.0));
    PageWidth = int32_t(rtl::Round(PageWidth * 254.0 / 72.0));
  } else {
    FScale = 1;
    PageHeight = int32_t(rtl::Round(PageHeight * 72.0 / 254.0));
    PageWidth = int32_t(rtl::Round(PageWidth * 72.0 / 254.0));
  }
}

void TPdfDoc::SetFileName(std::string_view name) {
  if (name == FFileName)
    return;
  FFileName = name;
  MakeFileID();
}

// The size of one screen pixel in the document's units: at 96 dots per inch that is 254 / 96,
// about 2.65 tenths of a millimetre, or 0.75 points.
double TPdfDoc::PixelScale() const {
  return (FUnits == 1 ? 254.0 : 72.0) / PdfFontManager().DpiX();
}

// Builds the identifier from the current time and every third character of the file name, starting
// with the third and leaving out spaces: "report.pdf" adds "ptd".
void TPdfDoc::MakeFileID() {
  FFileID = std::to_string(rtl::Round(rtl::Now() * 10000));
  for (size_t i = 2; i < FFileName.size(); i += 3)
    if (FFileName[i] != ' ')
      FFileID += FFileName[i];
}

// Makes the output empty and sets FPosition to 0, which the cross-reference offsets depend on. A
// memory stream takes precedence over a file, and a file still open from an earlier document is
// cut to nothing and used again.
void TPdfDoc::OpenOutput() {
  if (FMemoryStream) {
    FMemoryStream->clear();
    FBuffer.clear();
    FChunks.clear();
    FPosition = 0;
    return;
  }
  if (FFile) {
    // Begun again on the same file: start it over.
    FBuffer.clear();
    if (std::fflush(FFile) != 0 || ftruncate(fileno(FFile), 0) != 0 || std::fseek(FFile, 0, SEEK_SET) != 0)
      throw EPdfError(messages::Filled(messages::CantWriteFile, {FFileName}));
    FPosition = 0;
    return;
  }
  std::string name = FFileName.empty() ? std::string("File.pdf") : FFileName;
  // The default folder applies only to a name without a '/'. The setting counts up to its last
  // '/', so it needs a trailing one to be used in full: "/srv/out/" gives "/srv/out/File.pdf".
  if (name.find('/') == std::string::npos) {
    const std::string folder = PdfDefaultFolder();
    const size_t separator = folder.rfind('/');
    if (separator != std::string::npos)
      name = folder.substr(0, separator + 1) + name;
  }
  // The resolved name is kept, so later error messages and the identifier made by BeginDoc use it.
  FFileName = name;
  // Removing the old file first means a new one is created, and a process that still has the old
  // one open goes on reading its old contents. A file that does not exist is no error.
  if (::unlink(name.c_str()) != 0 && errno != ENOENT)
    throw EPdfError(messages::Filled(messages::FileLocked, {name}));
  FFile = std::fopen(name.c_str(), "wb");
  if (!FFile)
    throw EPdfError(messages::Filled(messages::CantOpenFile, {name}));
  FPosition = 0;
}

// Hands the buffered bytes on. For memory output that means the finished chunks in order and then
// the current buffer; for a file it is one write, after which the C library may still hold the
// data.
void TPdfDoc::Flush() {
  if (FMemoryStream) {
    // The pieces are joined once, into a stream of the final size.
    size_t total = FMemoryStream->size() + FBuffer.size();
    for (const std::string &chunk : FChunks)
      total += chunk.size();
    FMemoryStream->reserve(total);
    for (const std::string &chunk : FChunks)
      FMemoryStream->append(chunk);
    FMemoryStream->append(FBuffer);
    FChunks.clear();
    FBuffer.clear();
    return;
  }
  if (!FFile || FBuffer.empty())
    return;
  const size_t written = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
  const bool whole = written == FBuffer.size();
  // Cleared before the result is judged, so a later flush does not write the same bytes a second
  // time.
  FBuffer.clear();
  if (!whole)
    throw EPdfError(messages::Filled(messages::CantWriteFile, {FFileName}));
}

// All output passes through here, because FPosition must count every byte: object offsets and the
// cross-reference table are taken from it. Writing to the file in any other way would shift them.
void TPdfDoc::WriteRaw(std::string_view bytes) {
  if (FMemoryStream) {
    // Memory output grows in pieces: no copying of what is written as the
    // document grows.
    if (FBuffer.size() + bytes.size() > FBuffer.capacity() && FBuffer.size() >= FileBufferSize) {
      // A buffer that is full and holds at least 64 KB is set aside whole and a new one of 256 KB
      // begun. Smaller buffers simply grow. Flush joins the chunks in this order.
      FChunks.push_back(std::move(FBuffer));
      FBuffer = std::string();
      FBuffer.reserve(FileBufferSize * 4);
    }
    FBuffer.append(bytes);
  } else {
    if (!FFile)
      throw EPdfError(messages::NoDocumentOpen);
    FBuffer.append(bytes);
    if (FBuffer.size() >= FileBufferSize)
      Flush();
  }
  FPosition += bytes.size();
}

void TPdfDoc::WriteLine(std::string_view text) {
  WriteRaw(text);
  WriteRaw(LineEnd);
}

// Starts an object at the current position and returns its number, which is its place in FOffsets
// counted from 1. The offset must be noted before the number line is written.
int TPdfDoc::BeginObject(std::string_view firstLine) {
  FOffsets.push_back(FPosition);
  const int number = int(FOffsets.size());
  WriteLine(std::to_string(number) + " 0 obj");
  WriteLine(firstLine);
  return number;
}

// Writes an object whose number was taken earlier by pushing a 0 into FOffsets, so that others
// could refer to it first. A number that was not taken makes at() throw.
void TPdfDoc::BeginReservedObject(int number, std::string_view firstLine) {
  FOffsets.at(size_t(number - 1)) = FPosition;
  WriteLine(std::to_string(number) + " 0 obj");
  WriteLine(firstLine);
}

// The last line closes whatever the first line opened: ">>" for a dictionary, "]" for an array,
// "endstream" for a stream.
void TPdfDoc::EndObject(std::string_view lastLine) {
  WriteLine(lastLine);
  WriteLine("endobj");
}

std::string TPdfDoc::ObjectRef(int number) { return std::to_string(number) + " 0 R"; }

// Guards the calls that need a running document, with separate messages for one not yet begun and
// one already ended.
void TPdfDoc::CheckOpen() const {
  if (!FBegun)
    throw EPdfError(FEnded ? messages::DocumentEnded : messages::NoDocumentOpen);
}

// Starts a document afresh, dropping the fonts, images, pages and offsets of the one before.
// Object 1 is the information dictionary written here; 2 and 3 are set aside for the page tree and
// the resources, which can only be written at the end.
void TPdfDoc::BeginDoc() {
  // Cleared before the output is opened, so that a failure there leaves no document that accepts
  // drawing.
  FBegun = false;
  FEnded = false;
  OpenOutput();
  FFonts.clear();
  FUnicodeFonts.clear();
  // The remembered index pointed into FFonts, which has just been emptied.
  FLastFontIndex = -1;
  FImages.clear();
  FImagesByLoad.clear();
  FImagesByContent.clear();
  FImageStore.clear();
  FPages.clear();
  FPageOrder.clear();
  FOffsets.clear();
  FPage->Clear();
  MakeFileID();
  WriteLine("%PDF-1.3");
  BeginObject("<<");
  WriteLine("/CreationDate(D:" + rtl::FormatDateTime("yyyymmddhhnnss", rtl::Now()) + ")");
  WriteLine("/Title(" + PdfString(Title) + ")");
  const std::pair<const char *, const std::string *> optional[] = {
      {"/Author(", &Author}, {"/Subject(", &Subject}, {"/Keywords(", &Keywords}};
  for (const auto &[head, text] : optional)
    if (!text->empty())
      WriteLine(head + PdfString(*text) + ")");
  WriteLine("/Producer(Bravel version 1.0)");
  EndObject(">>");
  // These two entries become objects 2 and 3. Nothing may begin an object between the information
  // dictionary and here, since FlushPage, WritePages and WriteResources use the numbers 1 to 3 as
  // constants.
  FOffsets.push_back(0);
  FOffsets.push_back(0);
  // Must be set before NewPage, which calls CheckOpen.
  FBegun = true;
  NewPage();
}

// Writes out the page in progress, if there is one, and adds a 0 that FlushPage later replaces
// with the new page's object number.
void TPdfDoc::NewPage() {
  CheckOpen();
  if (!FPages.empty())
    FlushPage();
  FPages.push_back(0);
}

// Takes zero-based page indexes in the order they shall appear. The list may cover only the first
// pages: with three pages, {1, 0} gives second, first, third. It must be a permutation, so an
// index out of range or repeated is refused before the old order is replaced.
void TPdfDoc::SetPageOrder(std::vector<int> order) {
  CheckOpen();
  if (order.size() > FPages.size())
    throw EPdfError(messages::Filled(messages::BadPageOrder, {std::to_string(order.size())}));
  std::vector<bool> seen(order.size(), false);
  for (int index : order) {
    if (index < 0 || size_t(index) >= order.size() || seen[size_t(index)])
      throw EPdfError(messages::Filled(messages::BadPageOrder, {std::to_string(order.size())}));
    seen[size_t(index)] = true;
  }
  FPageOrder = std::move(order);
}

void TPdfDoc::FlushPage() {
  // Clips left open on the page end with it.
  FPage->CloseClips();
  const std::vector<std::string> &lines = FPage->Lines;
  // The length stands in front of the stream, so it is counted first; it includes the line end
  // that WriteLine adds to each line.
  size_t length = 0;
  for (const std::string &line : lines)
    length += line.size() + LineEnd.size();
  const int content = BeginObject("<<");
  try {
    WriteLine("/Length " + std::to_string(length));
    WriteLine(">>");
    WriteLine("stream");
    for (const std::string &line : lines)
      WriteLine(line);
  } catch (...) {
    WriteLine("endstream");
    WriteLine("endobj");
    throw;
  }
  WriteLine("endstream");
  WriteLine("endobj");

  // Entries of FImages without text have not been written yet. They are looked for from the end,
  // stopping at the first entry that has its text.
  size_t first = FImages.size();
  while (first > 0 && FImages[first - 1].first.empty())
    --first;
  for (size_t i = FImages.size(); i > first; --i) {
    auto &[text, image] = FImages[i - 1];
    WriteImage(*image);
    // The resource name comes from the entry's index. Two entries may refer to the same object, as
    // WriteImage leaves an image alone once it has one.
    text = " /Im" + std::to_string(i - 1) + " " + ObjectRef(image->Object);
  }

  // The page names no resources and no media box of its own; it inherits both from the page tree,
  // object 2.
  const int page = BeginObject("<<");
  FPages.back() = page;
  WriteLine("/Type /Page");
  WriteLine("/Parent " + ObjectRef(2));
  WriteLine("/Contents " + ObjectRef(content));
  EndObject(">>");
  FPage->Clear();
}

void TPdfDoc::WriteImage(TPdfImage &image) {
  if (image.Object != 0)
    return;
  // A colour image comes first and its soft mask, when new, right after it.
  TPdfImage *mask = image.HasSMask ? image.SoftMask : nullptr;
  // The mask's number has to be known before the mask is written. With ten objects so far the
  // image becomes 11 and a new mask 12, which holds only while Write begins exactly one object for
  // the image. A mask already written keeps its number.
  const int maskObject = mask ? (mask->Object != 0 ? mask->Object : ObjectCount() + 2) : 0;
  image.Write(*this, maskObject);
  if (mask && mask->Object == 0)
    mask->Write(*this, 0);
}

// Returns one image for equal pictures drawn in the same way, so their samples are stored once. It
// looks first by the serial of the load, which costs little, and then by a digest of the contents.
// A serial of 0 is not looked up or remembered.
TPdfImage &TPdfDoc::SharedImage(const TDeviceGraphic &graphic, int32_t w, int32_t h, bool isMask, bool hasSMask) {
  const TImageUse use{graphic.Serial, w, h, isMask, hasSMask, Compression};
  if (graphic.Serial != 0) {
    const auto found = FImagesByLoad.find(use);
    if (found != FImagesByLoad.end())
      return *found->second;
  }
  // Another load of the same picture (a report loads its pictures afresh for
  // every drawing) is known by a digest of everything the samples come from.
  std::array<unsigned char, 32> digest{};
  // Size, mask settings and compression go into the digest too, because the same picture with
  // other parameters is a different image.
  const int32_t parameters[] = {w, h, isMask, hasSMask, Compression};
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  unsigned length = 0;
  // If any step of the digest fails the picture still gets its own image; it is just not found by
  // its contents later.
  const bool hashed = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                      EVP_DigestUpdate(context, parameters, sizeof parameters) == 1 &&
                      EVP_DigestUpdate(context, graphic.BitmapInfo.data(), graphic.BitmapInfo.size()) == 1 &&
                      EVP_DigestUpdate(context, graphic.Bits.data(), graphic.Bits.size()) == 1 &&
                      EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (hashed) {
    const auto found = FImagesByContent.find(digest);
    if (found != FImagesByContent.end()) {
      // Remembering this load as well lets the next drawing of it return without computing a
      // digest.
      if (graphic.Serial != 0)
        FImagesByLoad.emplace(use, found->second);
      return *found->second;
    }
  }
  // FImageStore owns the images and the maps hold plain pointers. Each image is allocated on its
  // own, so those pointers stay good as the store grows, until BeginDoc clears all of them
  // together.
  TPdfImage &image =
      *FImageStore.emplace_back(std::make_unique<TPdfImage>(graphic, w, h, isMask, hasSMask, Compression));
  if (hashed)
    FImagesByContent.emplace(digest, &image);
  if (graphic.Serial != 0)
    FImagesByLoad.emplace(use, &image);
  return image;
}

void TPdfDoc::WriteCatalog() {
  // Kept for the trailer, which names the catalog as the root of the document.
  FCatalog = BeginObject("<<");
  WriteLine("/Type /Catalog");
  WriteLine("/Pages " + ObjectRef(2));
  EndObject(">>");
}

// Fills in object 2, the parent named by every page. Resources and media box stand here once and
// are inherited by the pages.
void TPdfDoc::WritePages() {
  BeginReservedObject(2, "<<");
  WriteLine("/Type /Pages");
  WriteLine("/Kids [");
  // Places covered by FPageOrder take the page it names; the places after it keep the order in
  // which the pages were made.
  for (size_t i = 0; i < FPages.size(); ++i)
    WriteLine(ObjectRef(FPages[i < FPageOrder.size() ? size_t(FPageOrder[i]) : i]));
  WriteLine("]");
  WriteLine("/Count " + std::to_string(FPages.size()));
  WriteLine("/Resources " + ObjectRef(3));
  // FScale turns the page size into points: a width of 2103 tenths of a millimetre is written as
  // 596.126.
  WriteLine("/MediaBox [ 0 0 " + FormatNumber(PageWidth * FScale) + " " + FormatNumber(PageHeight * FScale) + " ]");
  EndObject(">>");
}

// Fills in object 3, one dictionary shared by all pages. It comes at the end, when every font and
// image in use has its object number.
void TPdfDoc::WriteResources() {
  BeginReservedObject(3, "<<");
  WriteLine("/ProcSet [ /PDF/Text/ImageC ]");
  WriteLine("/Font <<");
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const std::string &entry = FFonts[i].first;
    // An entry reads "key=object number", the number added once the font's objects are written.
    // The font's resource name is its index in FFonts.
    const size_t equals = entry.find('=');
    const std::string number = equals == std::string::npos ? "0" : entry.substr(equals + 1);
    WriteLine("/F" + std::to_string(i) + " " + number + " 0 R");
  }
  WriteLine(">>");
  if (!FImages.empty()) {
    WriteLine("/XObject <<");
    for (const auto &entry : FImages)
      WriteLine(entry.first);
    WriteLine(" >>");
  }
  EndObject(">>");
}

void TPdfDoc::WriteXref() {
  // Taken before the keyword is written, because startxref must point at the keyword itself.
  FXref = FPosition;
  WriteLine("xref");
  // One more than the objects written, since the table opens with the free entry for object 0.
  WriteLine("0 " + std::to_string(FOffsets.size() + 1));
  WriteLine("0000000000 65535 f");
  char entry[32];
  for (uint64_t offset : FOffsets) {
    // Readers find entries by arithmetic, so each must be exactly 20 bytes: ten digits, a space,
    // five digits, a space, the letter and the two-byte line end.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n", static_cast<unsigned long long>(offset));
    WriteLine(entry);
  }
}

void TPdfDoc::WriteTrailer() {
  WriteLine("trailer");
  WriteLine("<<");
  WriteLine("/Size " + std::to_string(FOffsets.size() + 1));
  WriteLine("/Root " + ObjectRef(FCatalog));
  WriteLine("/Info " + ObjectRef(1));
  const std::string id = PdfString(FFileID);
  // The two parts stand for the first and the current state of a file; a newly written one has the
  // same for both.
  WriteLine("/ID [(" + id + ") (" + id + ")]");
  WriteLine(">>");
  WriteLine("startxref");
  WriteLine(std::to_string(FXref));
  WriteLine("%%EOF");
}

// Finishes the last page and writes what had to wait for the whole document. The cross-reference
// table must come after every object, including the reserved ones, because it lists their final
// offsets, and the trailer needs the position of that table.
void TPdfDoc::EndDoc() {
  CheckOpen();
  FlushPage();
  WriteUnicodeFonts();
  WriteCatalog();
  WritePages();
  WriteResources();
  WriteXref();
  WriteTrailer();
  // The state changes before the last flush, so the document counts as ended even when that write
  // fails.
  FBegun = false;
  FEnded = true;
  Flush();
  // Pushes the C library's buffer to the system. The file stays open, for a further BeginDoc to
  // start over or the destructor to close.
  if (FFile) {
    if (std::fflush(FFile) != 0)
      throw EPdfError(messages::Filled(messages::CantWriteFile, {FFileName}));
  }
}

// Returns the index behind a font's resource name, registering the font on first use. An empty
// face means DefaultFace, and only the bold and italic bits of the style count for the remembered
// last font.
int TPdfDoc::FontIndex(std::string_view face, int32_t style) {
  if (face.empty())
    face = DefaultFace;
  // Drawing asks for the same face many times in a row.
  const int32_t keyStyle = style & (PdfBold | PdfItalic);
  if (FLastFontIndex >= 0 && keyStyle == FLastFontStyle && face == FLastFontFace)
    return FLastFontIndex;
  const int index = RegisterFont(face, style);
  FLastFontFace = face;
  FLastFontStyle = keyStyle;
  FLastFontIndex = index;
  return index;
}

// Looks the font up by its key, ignoring case, and otherwise adds it and writes its objects at
// once, in between the page objects. A font already known is found even after the document has
// ended.
int TPdfDoc::RegisterFont(std::string_view face, int32_t style) {
  const std::string key = FontKey(face, style);
  for (size_t i = 0; i < FFonts.size(); ++i) {
    const std::string &entry = FFonts[i].first;
    if (rtl::SameText(std::string_view(entry).substr(0, entry.find('=')), key))
      return int(i);
  }
  // A new font writes objects: not into an ended document.
  CheckOpen();
  TPdfFont &font = PdfFontManager().GetFont(face, style);
  const int index = int(FFonts.size());
  // The entry is added before the objects are written, so the index is settled while the
  // dictionary that carries it is being made; the object number is appended afterwards.
  FFonts.emplace_back(key, &font);
  bool standard = false;
  for (const std::string &name : StandardFonts)
    standard = standard || rtl::SameText(name, face);
  // The whole file is embedded only when the font allows it, embedding is switched on and the face
  // is not a standard one. 0 means no file object.
  const int fontFile = font.Embeddable && EmbedFonts && !standard ? WriteFontFile(font) : 0;
  const int dictionary = WriteFontObjects(index, font, fontFile);
  FFonts[size_t(index)].first = key + "=" + std::to_string(dictionary);
  return index;
}

// The counterpart of FontIndex for text the simple fonts cannot show. Both kinds share FFonts and
// its numbering, and the suffix in the key keeps them apart when face and style are the same.
int TPdfDoc::UnicodeFontIndex(std::string_view face, int32_t style) {
  if (face.empty())
    face = DefaultFace;
  // ";" never appears in a face name the writer is given from a control.
  const std::string key = FontKey(face, style) + ";Identity-H";
  for (const TUnicodeFont &unicode : FUnicodeFonts) {
    const std::string &entry = FFonts[size_t(unicode.Index)].first;
    if (rtl::SameText(std::string_view(entry).substr(0, entry.find('=')), key))
      return unicode.Index;
  }
  CheckOpen();
  TPdfFont &font = PdfFontManager().GetFont(face, style);
  // The dictionary's number is taken now and its objects written at the end,
  // when the glyphs of the whole document are known.
  FOffsets.push_back(0);
  TUnicodeFont unicode;
  unicode.Index = int(FFonts.size());
  unicode.Dictionary = int(FOffsets.size());
  // The entry gets its object number at once, unlike a simple font's, because the dictionary's
  // number is already reserved.
  FFonts.emplace_back(key + "=" + std::to_string(unicode.Dictionary), &font);
  FUnicodeFonts.push_back(std::move(unicode));
  return FUnicodeFonts.back().Index;
}

// Writes text as a hex string of glyph ids, four digits each, as the Identity-H encoding expects.
// It also notes which glyphs are used; WriteUnicodeFonts builds the subset, the widths and the way
// back to characters from that list, so text must pass through here to be shown.
std::string TPdfDoc::GlyphString(int index, std::u32string_view text) {
  TUnicodeFont *unicode = nullptr;
  for (TUnicodeFont &candidate : FUnicodeFonts)
    if (candidate.Index == index)
      unicode = &candidate;
  if (!unicode)
    throw EPdfError("Not a Unicode font: /F" + std::to_string(index));
  const TPdfFont &font = *FFonts[size_t(index)].second;
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string result = "<";
  result.reserve(text.size() * 4 + 2);
  for (char32_t code : text) {
    const uint16_t glyph = font.GlyphOf(code);
    // Glyph 0 is drawn but not noted, as it stands for no particular character. The subset holds
    // it anyway, and its width is the default width.
    if (glyph != 0)
      unicode->Glyphs.emplace(glyph, uint32_t(code));
    for (int shift = 12; shift >= 0; shift -= 4)
      result += Hex[(glyph >> shift) & 0xF];
  }
  return result + ">";
}

// Writes five objects for each Unicode font: the font file, its descriptor, the CID font, the map
// back to characters and the reserved dictionary that ties them together. It runs from EndDoc,
// after the last text has been drawn.
void TPdfDoc::WriteUnicodeFonts() {
  for (size_t u = 0; u < FUnicodeFonts.size(); ++u) {
    const TUnicodeFont &unicode = FUnicodeFonts[u];
    const TPdfFont &font = *FFonts[size_t(unicode.Index)].second;
    // A subset's name starts with six capitals and "+".
    std::string tag = "BRV";
    // Three base-26 digits, lowest first, make the prefix differ between fonts: the first font
    // gets BRVAAA, the second BRVBAA and the 27th BRVABA.
    for (size_t n = u, i = 0; i < 3; ++i, n /= 26)
      tag += char('A' + n % 26);
    const std::string name = tag + "+" + PdfName(FontKey(font.Name, font.Style));

    std::set<uint16_t> glyphs;
    for (const auto &[glyph, code] : unicode.Glyphs)
      glyphs.insert(glyph);
    std::string file = SubsetTrueType(font.FontData, glyphs);
    if (file.empty())
      file = font.FontData; // a file the subsetter cannot read goes whole
    std::string encoded;
    FlateAscii85Encode(file.data(), file.size(), encoded);
    const int fontFile = BeginObject("<<");
    WriteLine("/Filter [/ASCII85Decode /FlateDecode]");
    WriteLine("/Length " + std::to_string(encoded.size()));
    // Length above counts the encoded bytes in the file, Length1 the font file once both filters
    // are undone.
    WriteLine("/Length1 " + std::to_string(file.size()));
    WriteLine(">>");
    WriteLine("stream");
    WriteRaw(encoded);
    EndObject("endstream");

    const int descriptor = BeginObject("<<");
    WriteLine("/Type /FontDescriptor");
    WriteLine("/FontName /" + name);
    WriteLine("/Flags 4");
    WriteLine("/FontBBox [" + std::to_string(font.GlyphBox[0]) + " " + std::to_string(font.GlyphBox[1]) + " " +
              std::to_string(font.GlyphBox[2]) + " " + std::to_string(font.GlyphBox[3]) + "]");
    WriteLine("/ItalicAngle " + std::to_string(rtl::Round(font.ItalicAngle / 10.0)));
    WriteLine("/Ascent " + std::to_string(rtl::Round(font.Ascent)));
    // PDF measures the descent upwards from the baseline, so a depth of 212 is written as -212.
    WriteLine("/Descent " + std::to_string(rtl::Round(-font.Descent)));
    WriteLine("/CapHeight " + std::to_string(rtl::Round(font.Ascent)));
    WriteLine("/StemV 80");
    WriteLine("/FontFile2 " + ObjectRef(fontFile));
    EndObject(">>");

    std::string widths;
    int column = 0;
    // Lists a width for each glyph drawn, in the form "36 [667]"; the others fall back on the
    // default width, that of glyph 0. A line is ended after eight glyphs to keep lines short.
    for (const auto &[glyph, code] : unicode.Glyphs) {
      widths += std::to_string(glyph) + " [" + std::to_string(font.GlyphWidth(glyph)) + "] ";
      if (++column % 8 == 0)
        widths += LineEnd;
    }
    const int cidFont = BeginObject("<<");
    WriteLine("/Type /Font");
    WriteLine("/Subtype /CIDFontType2");
    WriteLine("/BaseFont /" + name);
    WriteLine("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    WriteLine("/FontDescriptor " + ObjectRef(descriptor));
    // Codes in the text are used directly as glyph ids. This works only because SubsetTrueType
    // leaves the ids as they were.
    WriteLine("/CIDToGIDMap /Identity");
    WriteLine("/DW " + std::to_string(font.GlyphWidth(0)));
    WriteLine("/W [" + widths + "]");
    EndObject(">>");

    // The characters back from the glyphs, for copying and searching text.
    std::string map = "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
                      "/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def\r\n"
                      "1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
    static constexpr char Hex[] = "0123456789ABCDEF";
    auto hex16 = [&](uint32_t value) {
      std::string text;
      for (int shift = 12; shift >= 0; shift -= 4)
        text += Hex[(value >> shift) & 0xF];
      return text;
    };
    auto entries = unicode.Glyphs.begin();
    for (size_t left = unicode.Glyphs.size(); left > 0;) {
      // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100,
      // 100 and 50. The iterator runs on across the blocks.
      const size_t block = std::min<size_t>(left, 100);
      map += std::to_string(block) + " beginbfchar\r\n";
      for (size_t i = 0; i < block; ++i, ++entries) {
        const auto [glyph, code] = *entries;
        // Characters beyond the first plane as UTF-16 surrogate pairs.
        const std::string utf16 = code < 0x10000 ? hex16(code)
                                                 : hex16(0xD800 + ((code - 0x10000) >> 10)) +
                                                       hex16(0xDC00 + ((code - 0x10000) & 0x3FF));
        // Glyph and character both go in as hex: U+1F600 is split into D83D and DE00 and written
        // as D83DDE00.
        map += "<" + hex16(glyph) + "> <" + utf16 + ">\r\n";
      }
      map += "endbfchar\r\n";
      left -= block;
    }
    map += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
    const int toUnicode = BeginObject("<<");
    WriteLine("/Length " + std::to_string(map.size()));
    WriteLine(">>");
    WriteLine("stream");
    WriteRaw(map);
    EndObject("endstream");

    // Fills in the number that UnicodeFontIndex reserved and stored in FFonts, where
    // WriteResources reads it.
    BeginReservedObject(unicode.Dictionary, "<<");
    WriteLine("/Type /Font");
    WriteLine("/Subtype /Type0");
    WriteLine("/BaseFont /" + name);
    WriteLine("/Encoding /Identity-H");
    WriteLine("/DescendantFonts [" + ObjectRef(cidFont) + "]");
    WriteLine("/ToUnicode " + ObjectRef(toUnicode));
    EndObject(">>");
  }
}

// Registers the font as a side effect when it is new, so such a call needs an open document.
TPdfFont &TPdfDoc::GetFont(std::string_view face, int32_t style) {
  return *FFonts.at(size_t(FontIndex(face, style))).second;
}

// Embeds the complete font file and returns its object number. Without font data it returns 0, and
// WriteFontObjects then leaves the reference out.
int TPdfDoc::WriteFontFile(const TPdfFont &font) {
  if (font.FontData.empty())
    return 0;
  std::string encoded;
  FlateAscii85Encode(font.FontData.data(), font.FontData.size(), encoded);
  const int object = BeginObject("<<");
  WriteLine("/Filter [/ASCII85Decode /FlateDecode]");
  WriteLine("/Length " + std::to_string(encoded.size()));
  WriteLine("/Length1 " + std::to_string(font.FontDataSize));
  WriteLine(">>");
  WriteLine("stream");
  WriteRaw(encoded);
  EndObject("endstream");
  return object;
}

// Writes the widths, the descriptor and the font dictionary, each before the object that refers to
// it. The dictionary's number is returned for RegisterFont to store.
int TPdfDoc::WriteFontObjects(int index, const TPdfFont &font, int fontFile) {
  const double scale = PdfFontManager().Scale();
  std::string widths;
  int column = 0;
  for (int code = font.FirstChar; code <= font.LastChar; ++code) {
    // The table starts at FirstChar, so it needs an entry for each code up to LastChar. The three
    // parts together are the full advance of the character, scaled and rounded only after they are
    // added.
    const TPdfFont::TABC &abc = font.ABCWidths[size_t(code - font.FirstChar)];
    widths += std::to_string(rtl::Round((double(abc.A) + double(abc.B) + double(abc.C)) * scale));
    widths += ' ';
    if (++column % 16 == 0)
      widths += LineEnd;
  }
  const int widthsObject = BeginObject("[");
  WriteLine(widths);
  EndObject("]");

  const int descriptor = BeginObject("<<");
  WriteLine("/Type /FontDescriptor");
  WriteLine("/FontName /" + PdfName(font.Name));
  WriteLine("/Ascent " + std::to_string(rtl::Round(font.Ascent)));
  WriteLine("/Descent " + std::to_string(rtl::Round(-font.Descent)));
  WriteLine("/ItalicAngle " + std::to_string(rtl::Round(font.ItalicAngle / 10.0)));
  WriteLine("/CapHeight " + std::to_string(rtl::Round(font.Ascent)));
  // In a font descriptor 4 marks a symbolic font and 32 a nonsymbolic one.
  WriteLine("/Flags " + std::to_string(font.CharSet != 0 ? 4 : 32));
  WriteLine("/FontBBox [0 0 0 0]");
  // Without an embedded file the reader has to find a font by the name given above.
  if (fontFile != 0)
    WriteLine("/FontFile2 " + ObjectRef(fontFile));
  EndObject(">>");

  const int dictionary = BeginObject("<<");
  WriteLine("/Type /Font");
  WriteLine("/Subtype /TrueType");
  WriteLine("/Name /F" + std::to_string(index));
  WriteLine("/BaseFont /" + PdfName(FontKey(font.Name, font.Style)));
  WriteLine("/Encoding /WinAnsiEncoding");
  WriteLine("/FirstChar " + std::to_string(font.FirstChar));
  WriteLine("/LastChar " + std::to_string(font.LastChar));
  WriteLine("/Widths " + ObjectRef(widthsObject));
  WriteLine("/FontDescriptor " + ObjectRef(descriptor));
  EndObject(">>");
  return dictionary;
}

} // namespace bravel::runtime::render
