// File blob records and linked file names.
#include "database/FileBlob.h"

#include <cstring>

#include "database/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace bravel::database {

namespace {

// Turns a TFileBlobRecord into tagged bytes and back, and works out the names of linked content
// files. EncodeFileBlob builds the bytes through the Put helpers, and DecodeFileBlob walks them
// with a single offset, checking how many bytes are left before each read. Only the end tag makes
// decoding succeed. The name functions stand apart from the record: FreeLinkedFileName numbers the
// base that SplitLinkedFileName cuts off, and LinkedFilePath checks a name part by part before
// joining it to a folder.
enum : uint8_t {
  tagDescription = 1,
  tagFileName = 2,
  tagExtension = 3,
  tagModified = 4,
  tagCreated = 5,
  tagReserved = 6,
  tagContent = 7,
  tagEnd = 255
};

// Shifting sends the low byte first whatever the byte order of the machine: 258 becomes 02 01 00
// 00.
void PutInteger(std::string &bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes += char((value >> (8 * i)) & 0xFF);
}

// The length counts bytes, not characters. Tag 3 with "jpg" gives 03, then 03 00 00 00, then the
// three letters.
void PutText(std::string &bytes, uint8_t tag, const std::string &text) {
  bytes += char(tag);
  PutInteger(bytes, uint32_t(text.size()));
  bytes += text;
}

void PutDate(std::string &bytes, uint8_t tag, double value) {
  bytes += char(tag);
  PutInteger(bytes, 8);
  uint64_t bits = 0;
  // Copies the bit pattern of the double; a cast would convert the number and lose the time of
  // day.
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i)
    bytes += char((bits >> (8 * i)) & 0xFF);
}

// The caller must have checked that four bytes are left. The cast to uint8_t matters where char is
// signed: a byte FF would otherwise widen to all ones and spoil the higher bytes.
uint32_t GetInteger(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
  return value;
}

} // namespace

std::string EncodeFileBlob(const TFileBlobRecord &record, bool embedded) {
  std::string bytes;
  PutText(bytes, tagDescription, record.Description);
  PutText(bytes, tagExtension, record.Extension);
  PutDate(bytes, tagModified, record.Modified);
  PutDate(bytes, tagCreated, record.Created);
  bytes += char(tagReserved);
  // Sixteen words of four bytes make 64. The decoder steps over exactly 64 here whatever the
  // length says, so the two must stay equal.
  PutInteger(bytes, 64);
  for (int32_t word : record.Reserved)
    PutInteger(bytes, uint32_t(word));
  if (embedded)
    PutText(bytes, tagContent, record.Content);
  else
    PutText(bytes, tagFileName, record.FileName);
  bytes += char(tagEnd);
  return bytes;
}

// Fields whose tags are absent keep what the record held on entry, and a repeated tag overwrites
// the earlier one. Empty input answers false.
bool DecodeFileBlob(std::string_view bytes, TFileBlobRecord &record, double now) {
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t tag = uint8_t(bytes[at++]);
    if (tag == tagEnd)
      return true;
    if (bytes.size() - at < 4)
      return false;
    const uint32_t length = GetInteger(bytes, at);
    at += 4;
    const size_t left = bytes.size() - at;
    // Bodies of fixed size are handled here and continue past the length-based reading below.
    switch (tag) {
    case tagModified:
    case tagCreated: {
      // The length word is not used: a date is eight bytes.
      double value = now;
      if (left >= 8) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
          bits |= uint64_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
        std::memcpy(&value, &bits, 8);
      }
      (tag == tagModified ? record.Modified : record.Created) = value;
      if (left < 8)
        return false;
      at += 8;
      continue;
    }
    case tagReserved:
      if (left < 64)
        return false;
      for (size_t i = 0; i < 16; ++i)
        record.Reserved[i] = int32_t(GetInteger(bytes, at + 4 * i));
      at += 64;
      continue;
    default:
      break;
    }
    // Comparing with what is left, rather than adding the length to the offset, keeps a huge
    // length from overflowing.
    if (left < length)
      return false;
    const std::string body(bytes.substr(at, length));
    at += length;
    switch (tag) {
    case tagDescription:
      record.Description = body;
      break;
    case tagFileName:
      record.FileName = body;
      break;
    case tagExtension:
      record.Extension = !body.empty() && body[0] == '.' ? body.substr(1) : body;
      break;
    case tagContent:
      record.Content = body;
      break;
    default:
      // A tag of a later version: skipped by its length.
      break;
    }
  }
  // The bytes ran out at a tag boundary without an end tag, so the answer is false although each
  // field was read.
  return false;
}

void SplitLinkedFileName(const std::string &fileName, std::string &base, std::string &extension) {
  const size_t dot = fileName.rfind('.');
  // A name such as ".profile" counts as all base. In both cases base plus extension gives the name
  // back. The string passed as base must not be fileName itself, since it is written before the
  // extension is cut.
  if (dot == std::string::npos || dot == 0) {
    base = fileName;
    extension.clear();
    return;
  }
  base = fileName.substr(0, dot);
  extension = fileName.substr(dot);
}

std::string FreeLinkedFileName(const std::string &fileName, const std::function<bool(const std::string &)> &exists) {
  std::string base, extension;
  SplitLinkedFileName(fileName, base, extension);
  // The number is added to base itself, so it grows with each round; the loop ends only when
  // exists answers false.
  for (int n = 1; exists(base + extension); ++n)
    base += "(" + std::to_string(n) + ")";
  return base + extension;
}

std::string LinkedFilePath(const std::string &folder, const std::string &fileName) {
  std::string name = fileName;
  for (char &c : name)
    if (c == '\\')
      c = '/';
  bool inside = !name.empty() && name[0] != '/' && name.find('\0') == std::string::npos;
  // Running up to start == size makes a trailing slash show as an empty last part: "a/" yields "a"
  // and then "", which is refused, as is "a//b".
  for (size_t start = 0; inside && start <= name.size();) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == ".." || part.empty())
      inside = false;
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  if (!inside)
    throw rtl::Exception(rtl::Format(msg::LinkedFileOutsideFolder, fileName));
  return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
}

} // namespace bravel::database
