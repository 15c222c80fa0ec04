// GUID functions: new GUIDs from the kernel's random source, the raw 16-byte
// form, the braced text form and the library's own 35-character text form.
#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

using namespace bravel::udf;

namespace {

constexpr size_t GuidSize = 16;
// The raw arguments of EqualGUIDs are declared CHAR(152): at most that many
// bytes are ever read from them.
constexpr size_t EqualGuidsArgumentSize = 152;

struct TGuid {
  uint8_t Bytes[GuidSize] = {};
};

bool FillRandom(uint8_t *target, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = getrandom(target + done, size - done, 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += size_t(got);
  }
  if (done == size)
    return true;
  int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (file < 0)
    return false;
  while (done < size) {
    ssize_t got = read(file, target + done, size - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += size_t(got);
  }
  close(file);
  return done == size;
}

// A version-4 GUID in memory order: the version sits in the high nibble of
// the third field (byte 7, little-endian), the variant in byte 8.
TGuid NewGuid() {
  TGuid guid;
  if (!FillRandom(guid.Bytes, GuidSize))
    return TGuid{};
  guid.Bytes[7] = uint8_t((guid.Bytes[7] & 0x0F) | 0x40);
  guid.Bytes[8] = uint8_t((guid.Bytes[8] & 0x3F) | 0x80);
  return guid;
}

uint64_t LittleEndian(const uint8_t *bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;)
    value = (value << 8) | bytes[i];
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view text, uint64_t &value) {
  value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0)
      return false;
    value = (value << 4) | uint64_t(digit);
  }
  return true;
}

// The braced standard form, 38 characters, digits in either case; braces
// are added where missing.
std::optional<TGuid> ParseGuidText(std::string_view source) {
  std::string text(source);
  if (text.empty() || text.front() != '{')
    text.insert(text.begin(), '{');
  if (text.back() != '}')
    text.push_back('}');
  if (text.size() != 38 || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
    return std::nullopt;
  std::string_view t(text);
  uint64_t d1 = 0, d2 = 0, d3 = 0, d4a = 0, d4b = 0;
  if (!ParseHex(t.substr(1, 8), d1) || !ParseHex(t.substr(10, 4), d2) || !ParseHex(t.substr(15, 4), d3) ||
      !ParseHex(t.substr(20, 4), d4a) || !ParseHex(t.substr(25, 12), d4b))
    return std::nullopt;
  TGuid guid;
  for (int i = 0; i < 4; ++i)
    guid.Bytes[i] = uint8_t(d1 >> (8 * i));
  guid.Bytes[4] = uint8_t(d2), guid.Bytes[5] = uint8_t(d2 >> 8);
  guid.Bytes[6] = uint8_t(d3), guid.Bytes[7] = uint8_t(d3 >> 8);
  guid.Bytes[8] = uint8_t(d4a >> 8), guid.Bytes[9] = uint8_t(d4a);
  for (int i = 0; i < 6; ++i)
    guid.Bytes[10 + i] = uint8_t(d4b >> (8 * (5 - i)));
  return guid;
}

// The raw form with its trailing zero byte.
char *RawResult(const TGuid &guid) {
  char bytes[GuidSize + 1];
  std::memcpy(bytes, guid.Bytes, GuidSize);
  bytes[GuidSize] = 0;
  return ResultText(bytes, nullptr, GuidSize + 1);
}

std::optional<TGuid> GuidArgument(const char *argument) {
  if (!argument)
    return TGuid{};
  size_t length = strnlen(argument, EqualGuidsArgumentSize);
  if (length <= GuidSize) {
    TGuid guid;
    std::memcpy(guid.Bytes, argument, GuidSize);
    return guid;
  }
  return ParseGuidText(std::string_view(argument, length));
}

} // namespace

BRNUDF_API char *GenerateGUIDEx() { return RawResult(NewGuid()); }

BRNUDF_API char *GenerateRawGUID() { return GenerateGUIDEx(); }

BRNUDF_API char *GenerateGUID() {
  // Each value's digits run from the least significant to the most
  // significant: stored keys were written this way and must keep matching.
  static const char Digits[] = "0123456789ABCDEF";
  TGuid guid = NewGuid();
  std::string text;
  auto put = [&](uint64_t value, int digits) {
    for (int i = 0; i < digits; ++i)
      text += Digits[(value >> (4 * i)) & 0xF];
  };
  put(LittleEndian(guid.Bytes, 4), 8);
  put(LittleEndian(guid.Bytes + 4, 2), 4);
  text += '-';
  put(LittleEndian(guid.Bytes + 6, 2), 4);
  text += '-';
  put(LittleEndian(guid.Bytes + 8, 2), 4);
  text += '-';
  put(LittleEndian(guid.Bytes + 10, 2), 4);
  put(LittleEndian(guid.Bytes + 12, 4), 8);
  return ResultText(text);
}

BRNUDF_API char *StringToGUID(const char *text) {
  return RawResult(ParseGuidText(text ? std::string_view(text) : std::string_view()).value_or(TGuid{}));
}

BRNUDF_API char *GUIDToString(const char *guid) {
  TGuid value;
  if (guid)
    std::memcpy(value.Bytes, guid, GuidSize);
  const uint8_t *b = value.Bytes;
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(LittleEndian(b, 4)), unsigned(LittleEndian(b + 4, 2)), unsigned(LittleEndian(b + 6, 2)), b[8],
                b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return ResultText(std::string_view(text));
}

BRNUDF_API int16_t EqualGUIDs(const char *a, const char *b) {
  std::optional<TGuid> first = GuidArgument(a), second = GuidArgument(b);
  if (!first || !second)
    return 0;
  return std::memcmp(first->Bytes, second->Bytes, GuidSize) == 0 ? 1 : 0;
}
