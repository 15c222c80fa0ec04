// Picture sizes from file headers.
#include "controls/PictureFiles.h"

#include "foundation/Hooks.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace bravel::controls {

namespace {

// The caller must have checked that at + bytes lies inside b, and bytes may be 4 at most. The
// bytes 01 2C give 1 * 256 + 44 = 300.
uint32_t BigEndian(std::string_view b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value = value << 8 | uint8_t(b[at + size_t(i)]);
  return value;
}

// Walks from the last byte down, so 2C 01 gives 300 here.
uint32_t LittleEndian(std::string_view b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | uint8_t(b[at + size_t(i)]);
  return value;
}

// Takes sizes from 1 to 65535 on both sides, which also keeps the casts to int in range. A refused
// size leaves width and height untouched.
bool Accept(uint32_t w, uint32_t h, int &width, int &height) {
  if (w == 0 || h == 0 || w > 65535 || h > 65535)
    return false;
  width = int(w);
  height = int(h);
  return true;
}

// The frame header of a JPEG: the markers are walked by their lengths up
// to the first start-of-frame.
bool JpegSize(std::string_view b, int &width, int &height) {
  // The first two bytes are the start-of-image marker, which has no length field.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF)
      return false;
    const uint8_t marker = uint8_t(b[at + 1]);
    // An extra FF is padding before a marker. Moving on by one byte lets the second FF serve as
    // the marker's start.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const uint32_t length = BigEndian(b, at + 2, 2);
    // C4, C8 and CC lie in the same range but are not frame headers.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // After marker and length come one precision byte, the height at offset 5 and the width at
    // offset 7, so nine bytes must be present.
    if (frame)
      return at + 9 <= b.size() && Accept(BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2), width, height);
    // The length counts its own two bytes, so a smaller value means damage.
    if (length < 2)
      return false;
    at += 2 + length;
  }
  return false;
}

} // namespace

bool ReadPictureSize(std::string_view b, int &width, int &height) {
  width = height = 0;
  int w = 0, h = 0;
  bool ok = false;
  if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR")
    ok = Accept(BigEndian(b, 16, 4), BigEndian(b, 20, 4), w, h);
  else if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    ok = Accept(LittleEndian(b, 6, 2), LittleEndian(b, 8, 2), w, h);
  else if (b.size() >= 26 && b.substr(0, 2) == "BM") {
    // A negative height marks a bitmap stored top row first. It is negated in 64 bits, because the
    // lowest 32-bit value has no positive counterpart.
    const int32_t rawHeight = int32_t(LittleEndian(b, 22, 4));
    ok = Accept(LittleEndian(b, 18, 4), uint32_t(rawHeight < 0 ? -int64_t(rawHeight) : rawHeight), w, h);
  } else if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8)
    ok = JpegSize(b, w, h);
  if (ok) {
    width = w;
    height = h;
  }
  return ok;
}

std::string ProjectPicturePath(const std::string &name) {
  if (name.empty())
    return {};
  return foundation::ResolveProjectFileName(name);
}

bool ProjectPictureSize(const std::string &name, int &width, int &height) {
  width = height = 0;
  const std::string path = ProjectPicturePath(name);
  if (path.empty())
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  // The headers lie at the start; a JPEG's frame header may follow
  // metadata, so up to 1 MB is read.
  std::string bytes(1 << 20, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // A file shorter than the buffer ends the read early; gcount tells how many bytes are real, and
  // the rest is cut off.
  bytes.resize(size_t(in.gcount()));
  return ReadPictureSize(bytes, width, height);
}

} // namespace bravel::controls
