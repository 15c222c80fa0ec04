// TrueType subsets that keep glyph ids: unused outlines are emptied, the
// location table rebuilt in its long form.
#include "runtime/render/FontSubset.h"

#include <map>
#include <vector>

namespace bravel::runtime::render {

namespace {

// Every number in a TrueType file is big-endian.
uint32_t Get32(std::string_view data, size_t at) {
  // The caller must make sure four bytes exist at this offset. The unsigned cast keeps bytes above
  // 0x7F from being sign-extended.
  const auto *b = reinterpret_cast<const uint8_t *>(data.data()) + at;
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

uint16_t Get16(std::string_view data, size_t at) {
  const auto *b = reinterpret_cast<const uint8_t *>(data.data()) + at;
  return uint16_t(b[0] << 8 | b[1]);
}

void Put32(std::string &out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += char((value >> shift) & 0xFF);
}

void Put16(std::string &out, uint16_t value) {
  out += char(value >> 8);
  out += char(value & 0xFF);
}

void Set16(std::string &out, size_t at, uint16_t value) {
  out[at] = char(value >> 8);
  out[at + 1] = char(value & 0xFF);
}

// Sums the table as big-endian words modulo 2^32, a short last word filled with zero bytes just as
// the file pads it: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
uint32_t Checksum(std::string_view table) {
  uint32_t sum = 0;
  for (size_t at = 0; at < table.size(); at += 4) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
      word = word << 8 | (at + i < table.size() ? uint8_t(table[at + i]) : 0u);
    sum += word;
  }
  return sum;
}

// The tables a CIDFontType2 font file keeps, besides the rebuilt loca and glyf.
constexpr const char *KeptTables[] = {"head", "hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"};

// Flags of a composite glyph's component.
constexpr uint16_t ArgsAreWords = 0x0001, HaveScale = 0x0008, MoreComponents = 0x0020, HaveXYScale = 0x0040,
                   HaveTwoByTwo = 0x0080;

} // namespace

std::string SubsetTrueType(std::string_view font, const std::set<uint16_t> &glyphs) {
  if (font.size() < 12 || (Get32(font, 0) != 0x00010000 && font.substr(0, 4) != "true"))
    return "";
  const uint16_t tableCount = Get16(font, 4);
  if (12 + size_t(tableCount) * 16 > font.size())
    return "";
  std::map<std::string, std::string_view> tables;
  for (uint16_t i = 0; i < tableCount; ++i) {
    const size_t record = 12 + size_t(i) * 16;
    const uint32_t offset = Get32(font, record + 8), length = Get32(font, record + 12);
    // Added in 64 bits, since two large 32-bit values could wrap round and pass the test.
    if (uint64_t(offset) + length > font.size())
      return "";
    // These are views into the caller's font, not copies; a repeated tag leaves its last record in
    // force.
    tables[std::string(font.substr(record, 4))] = font.substr(offset, length);
  }
  const auto head = tables.find("head"), maxp = tables.find("maxp"), loca = tables.find("loca"),
             glyf = tables.find("glyf");
  if (head == tables.end() || maxp == tables.end() || loca == tables.end() || glyf == tables.end() ||
      head->second.size() < 54 || maxp->second.size() < 6)
    return "";
  const bool longOffsets = Get16(head->second, 50) != 0;
  const uint16_t glyphCount = Get16(maxp->second, 4);
  const std::string_view locations = loca->second, outlines = glyf->second;
  // The table needs one entry more than there are glyphs, because a glyph ends where the next
  // entry starts. This check covers the reads in outline for ids below glyphCount.
  if (locations.size() < (size_t(glyphCount) + 1) * (longOffsets ? 4 : 2))
    return "";
  // Short entries hold half the byte offset, so an entry of 50 means byte 100. An empty, reversed
  // or overlong range gives an empty outline instead of failing the font.
  auto outline = [&](uint16_t glyph) -> std::string_view {
    const uint32_t start =
        longOffsets ? Get32(locations, size_t(glyph) * 4) : uint32_t(Get16(locations, size_t(glyph) * 2)) * 2;
    const uint32_t end = longOffsets ? Get32(locations, (size_t(glyph) + 1) * 4)
                                     : uint32_t(Get16(locations, (size_t(glyph) + 1) * 2)) * 2;
    if (end <= start || end > outlines.size())
      return {};
    return outlines.substr(start, end - start);
  };

  // The glyphs asked for, glyph 0 and, through composite glyphs, their parts.
  std::vector<bool> kept(glyphCount, false);
  std::vector<uint16_t> pending{0};
  for (uint16_t glyph : glyphs)
    pending.push_back(glyph);
  while (!pending.empty()) {
    const uint16_t glyph = pending.back();
    pending.pop_back();
    // Ids beyond the font are dropped here, and the kept test ends the loop even when composite
    // glyphs refer to each other.
    if (glyph >= glyphCount || kept[glyph])
      continue;
    kept[glyph] = true;
    const std::string_view shape = outline(glyph);
    // A negative contour count marks a composite glyph; its component records follow the ten-byte
    // header.
    if (shape.size() < 10 || int16_t(Get16(shape, 0)) >= 0)
      continue;
    for (size_t at = 10; at + 4 <= shape.size();) {
      const uint16_t flags = Get16(shape, at);
      pending.push_back(Get16(shape, at + 2));
      // Steps over flags, glyph id and arguments, then over the scale: flags 0x0021 move at from
      // 10 to 18 (4 + 4).
      at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
      at += (flags & HaveScale) ? 2 : (flags & HaveXYScale) ? 4 : (flags & HaveTwoByTwo) ? 8 : 0;
      if (!(flags & MoreComponents))
        break;
    }
  }

  std::string newGlyf, newLoca;
  newLoca.reserve((size_t(glyphCount) + 1) * 4);
  for (uint16_t glyph = 0; glyph < glyphCount; ++glyph) {
    // The offset is written before the outline, so a skipped glyph starts where the next one does,
    // which means it has no outline.
    Put32(newLoca, uint32_t(newGlyf.size()));
    if (!kept[glyph])
      continue;
    newGlyf.append(outline(glyph));
    while (newGlyf.size() % 4 != 0)
      newGlyf += '\0';
  }
  Put32(newLoca, uint32_t(newGlyf.size()));
  std::string newHead(head->second);
  Set16(newHead, 50, 1); // long location offsets
  // The whole-file checksum adjustment is left 0: PDF readers do not check it.
  newHead[8] = newHead[9] = newHead[10] = newHead[11] = '\0';

  // Holds views only: newHead, newLoca and newGlyf must stay unchanged until the file is put
  // together.
  std::map<std::string, std::string_view> output;
  for (const char *tag : KeptTables) {
    const auto found = tables.find(tag);
    if (found != tables.end())
      output[tag] = found->second;
  }
  output["head"] = newHead;
  output["loca"] = newLoca;
  output["glyf"] = newGlyf;

  const uint16_t count = uint16_t(output.size());
  uint16_t power = 1, log2 = 0;
  // Finds the largest power of two up to count for the header's search fields: nine tables give 8
  // and 3, so the header gets 128, 3 and 144 - 128 = 16.
  while (power * 2 <= count) {
    power = uint16_t(power * 2);
    ++log2;
  }
  std::string file;
  Put32(file, 0x00010000);
  Put16(file, count);
  Put16(file, uint16_t(power * 16));
  Put16(file, log2);
  Put16(file, uint16_t(count * 16 - power * 16));
  size_t offset = 12 + size_t(count) * 16;
  for (const auto &[tag, table] : output) { // a map: tags in ascending order
    file += tag;
    Put32(file, Checksum(table));
    Put32(file, uint32_t(offset));
    Put32(file, uint32_t(table.size()));
    // The record keeps the true length while the offset moves on by the padded one: 54 bytes take
    // 56. The loop below must append in the same order with the same padding.
    offset += (table.size() + 3) / 4 * 4;
  }
  for (const auto &[tag, table] : output) {
    file.append(table);
    file.append((4 - table.size() % 4) % 4, '\0');
  }
  return file;
}

} // namespace bravel::runtime::render
