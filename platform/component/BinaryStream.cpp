// The buffered reader and writer of the binary component stream.
#include "platform/component/BinaryStream.h"

#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"

#include <cstring>
#include <exception>
#include <limits>

namespace bravel::component {

// Moves the primitive values of a component stream between a TStream and memory, with a buffer on
// each side. Reads drain FBuffer and call Fill once FPos has reached FCount, so the stream itself
// runs ahead of the reader until the destructor seeks back. Writes collect in FBuffer until it
// holds 4096 bytes or Flush is called. Numbers are copied just as they lie in memory, and an
// Extended as the first 10 bytes of a long double, which hold the whole value only with the 64-bit
// mantissa checked here.
static_assert(std::numeric_limits<long double>::digits == 64, "Extended values need the x87 80-bit format");

TBinaryReader::TBinaryReader(rtl::TStream &stream) : FStream(stream) {}

// Gives back what was buffered but not consumed, so the stream's next user starts at the first
// unread byte: with FCount 4096 and FPos 100 it seeks back 3996 bytes.
TBinaryReader::~TBinaryReader() {
  if (FPos < FCount) {
    try {
      FStream.Seek(-int64_t(FCount - FPos), rtl::TSeekOrigin::soCurrent);
    } catch (...) {
      // A stream that cannot seek back keeps its position.
    }
  }
}

// Call only when FPos equals FCount, since unread bytes would be overwritten. At the end of the
// stream both are 0 before the throw, so the destructor has nothing to seek back over.
void TBinaryReader::Fill() {
  FCount = size_t(FStream.Read(FBuffer, sizeof FBuffer));
  FPos = 0;
  if (FCount == 0)
    throw rtl::EReadError(rtl::msg::ReadError);
}

// Copies across buffer boundaries, refilling as often as needed. If the stream ends midway, the
// bytes copied so far are already consumed and the caller's buffer is partly filled. A count of 0
// never touches the stream.
void TBinaryReader::Read(void *buffer, size_t count) {
  char *out = static_cast<char *>(buffer);
  while (count > 0) {
    if (FPos == FCount)
      Fill();
    const size_t n = std::min(count, FCount - FPos);
    std::memcpy(out, FBuffer + FPos, n);
    FPos += n;
    out += n;
    count -= n;
  }
}

uint8_t TBinaryReader::ReadByte() {
  if (FPos == FCount)
    Fill();
  return uint8_t(FBuffer[FPos++]);
}

// May refill the buffer and so move the underlying stream, but FPos stays, and the next ReadByte
// returns the same byte.
uint8_t TBinaryReader::PeekByte() {
  if (FPos == FCount)
    Fill();
  return uint8_t(FBuffer[FPos]);
}

// Only peeks: the terminator stays in the stream, so a loop that stops on this must still call
// ReadListEnd.
bool TBinaryReader::EndOfList() { return PeekKindByte() == uint8_t(TValueKind::vaNull); }

void TBinaryReader::ReadListEnd() {
  if (ReadKindByte() != uint8_t(TValueKind::vaNull))
    throw rtl::EReadError(msg::InvalidPropertyValue);
}

void TBinaryReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::string_view(signature, 4) != ComponentSignature)
    throw rtl::EReadError(msg::InvalidImage);
}

std::string TBinaryReader::ReadShortString() {
  std::string text(ReadByte(), '\0');
  Read(text.data(), text.size());
  return text;
}

int32_t TBinaryReader::ReadInt32() {
  int32_t value;
  Read(&value, 4);
  return value;
}

int64_t TBinaryReader::ReadInt64() {
  int64_t value;
  Read(&value, 8);
  return value;
}

// The kind byte is consumed even when the value is refused. Kinds such as vaTrue or vaNil carry no
// text and are refused too.
std::string TBinaryReader::ReadIdentOrString() {
  const auto kind = TValueKind(ReadKindByte());
  if (kind == TValueKind::vaIdent || kind == TValueKind::vaString)
    return ReadShortString();
  if (kind == TValueKind::vaLString || kind == TValueKind::vaUTF8String)
    return ReadLongString();
  throw rtl::EReadError(msg::InvalidPropertyValue);
}

std::string TBinaryReader::ReadLongString() {
  const int32_t length = ReadInt32();
  // Must come before the conversion to size_t, which would turn a negative length into a huge one.
  if (length < 0)
    throw rtl::EReadError(rtl::msg::ReadError);
  std::string text;
  // Grows with what the stream really holds, so a damaged length cannot ask
  // for gigabytes up front.
  size_t left = size_t(length);
  while (left > 0) {
    // A length of 70000 is read as 65536 bytes and then 4464; a stream that ends early throws
    // before the text grows further.
    const size_t n = std::min<size_t>(left, 65536);
    const size_t at = text.size();
    text.resize(at + n);
    Read(text.data() + at, n);
    left -= n;
  }
  return text;
}

std::string TBinaryReader::ReadWideString() {
  const int32_t count = ReadInt32();
  // The count is in UTF-16 units, so half the int32_t range is the most whose byte length still
  // fits an int32_t.
  if (count < 0 || count > std::numeric_limits<int32_t>::max() / 2)
    throw rtl::EReadError(rtl::msg::ReadError);
  std::string units;
  size_t left = size_t(count) * 2;
  while (left > 0) {
    const size_t n = std::min<size_t>(left, 65536);
    const size_t at = units.size();
    units.resize(at + n);
    Read(units.data() + at, n);
    left -= n;
  }
  return Utf16ToUtf8(units);
}

long double TBinaryReader::ReadExtended() {
  // Read fills only 10 bytes of the long double; starting from 0 gives the padding behind them a
  // defined content.
  long double value = 0;
  Read(&value, 10);
  return value;
}

float TBinaryReader::ReadSingle() {
  float value;
  Read(&value, 4);
  return value;
}

double TBinaryReader::ReadDouble() {
  double value;
  Read(&value, 8);
  return value;
}

void TBinaryReader::ReadPrefix(uint8_t &flags, int64_t &position) {
  flags = 0;
  position = -1;
  // A byte whose high half is not F belongs to what follows the prefix and is left unread. The
  // bytes F2 02 05 give flags 2 (ffChildPos) and position 5, the 02 being vaInt8.
  if ((PeekByte() & 0xF0) != 0xF0)
    return;
  flags = ReadByte() & 0x0F;
  if (flags & ffChildPos)
    position = ReadInteger();
}

int64_t TBinaryReader::ReadInteger() {
  switch (TValueKind(ReadKindByte())) {
  case TValueKind::vaInt8:
    // The cast restores the sign: a stored FF comes back as -1, not 255.
    return int8_t(ReadByte());
  case TValueKind::vaInt16: {
    int16_t value;
    Read(&value, 2);
    return value;
  }
  case TValueKind::vaInt32:
    return ReadInt32();
  case TValueKind::vaInt64:
    return ReadInt64();
  default:
    throw rtl::EReadError(msg::InvalidPropertyValue);
  }
}

// The stream stands at the end of the buffered block, so the unread rest is subtracted: 4096 bytes
// buffered from position 0 with 10 used gives 10.
int64_t TBinaryReader::Position() const { return FStream.Position() - int64_t(FCount - FPos); }

TBinaryWriter::~TBinaryWriter() {
  // While an exception unwinds, the pending bytes are dropped, not added to output that was left
  // incomplete.
  if (std::uncaught_exceptions() == 0 && !FBuffer.empty()) {
    try {
      Flush();
    } catch (...) {
      // A failing stream was the caller's to see through Flush.
    }
  }
}

// A single large write is not split: the buffer grows to take it and goes out in one piece, which
// keeps the bytes in order.
void TBinaryWriter::Write(const void *buffer, size_t count) {
  FBuffer.append(static_cast<const char *>(buffer), count);
  if (FBuffer.size() >= 4096)
    Flush();
}

void TBinaryWriter::Flush() {
  std::string out;
  // Emptied before the write, so that if WriteBuffer throws, the destructor does not send the same
  // bytes again.
  out.swap(FBuffer);
  FStream.WriteBuffer(out.data(), int32_t(out.size()));
}

void TBinaryWriter::WriteShortString(std::string_view text) {
  // WriteString never reaches this cut, since it sends longer text as vaLString; WriteIdent can.
  const size_t n = std::min<size_t>(text.size(), 255);
  WriteByte(uint8_t(n));
  Write(text.data(), n);
}

void TBinaryWriter::WritePrefix(uint8_t flags, int64_t position) {
  if (flags == 0)
    return;
  // ReadPrefix keeps only the low four bits, so flags must stay below 16.
  WriteByte(0xF0 | flags);
  if (flags & ffChildPos)
    WriteInteger(position);
}

void TBinaryWriter::WriteInteger(int64_t value) {
  // Sizes include the kind byte: 127 takes two bytes, 128 takes three as vaInt16, and 40000 takes
  // five as vaInt32.
  if (value >= -128 && value <= 127) {
    WriteKind(TValueKind::vaInt8);
    WriteByte(uint8_t(int8_t(value)));
  } else if (value >= -32768 && value <= 32767) {
    WriteKind(TValueKind::vaInt16);
    const int16_t v = int16_t(value);
    Write(&v, 2);
  } else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    WriteKind(TValueKind::vaInt32);
    WriteInt32(int32_t(value));
  } else {
    WriteKind(TValueKind::vaInt64);
    WriteInt64(value);
  }
}

void TBinaryWriter::WriteString(std::string_view text) {
  if (text.size() <= 255) {
    WriteKind(TValueKind::vaString);
    WriteShortString(text);
    return;
  }
  WriteKind(TValueKind::vaLString);
  WriteInt32(int32_t(text.size()));
  Write(text.data(), text.size());
}

void TBinaryWriter::WriteWideString(std::string_view text) {
  const std::string units = Utf8ToUtf16(text);
  WriteKind(TValueKind::vaWString);
  // The stored count is in units, not bytes: "ab" is written as 2, followed by four bytes.
  WriteInt32(int32_t(units.size() / 2));
  Write(units.data(), units.size());
}

namespace {
// Folds only A to Z and compares other bytes exactly, so the result does not depend on the locale.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = char(x + 32);
    if (y >= 'A' && y <= 'Z')
      y = char(y + 32);
    if (x != y)
      return false;
  }
  return true;
}
} // namespace

void TBinaryWriter::WriteIdent(std::string_view ident) {
  if (SameAscii(ident, "False"))
    WriteKind(TValueKind::vaFalse);
  else if (SameAscii(ident, "True"))
    WriteKind(TValueKind::vaTrue);
  else if (SameAscii(ident, "Null"))
    WriteKind(TValueKind::vaNull);
  else if (SameAscii(ident, "nil"))
    WriteKind(TValueKind::vaNil);
  else {
    WriteKind(TValueKind::vaIdent);
    WriteShortString(ident);
  }
}

void TBinaryWriter::WriteExtended(long double value) {
  WriteKind(TValueKind::vaExtended);
  Write(&value, 10);
}

void TBinaryWriter::WriteSingle(float value) {
  WriteKind(TValueKind::vaSingle);
  Write(&value, 4);
}

void TBinaryWriter::WriteCurrency(int64_t scaled) {
  WriteKind(TValueKind::vaCurrency);
  WriteInt64(scaled);
}

void TBinaryWriter::WriteDate(double value) {
  WriteKind(TValueKind::vaDate);
  Write(&value, 8);
}

void TBinaryWriter::WriteBinary(std::string_view bytes) {
  WriteKind(TValueKind::vaBinary);
  WriteInt32(int32_t(bytes.size()));
  Write(bytes.data(), bytes.size());
}

TNestingGuard::TNestingGuard(int &depth) : FDepth(depth) {
  if (++FDepth > MaxNesting) {
    // The destructor does not run for an object whose constructor throws, so the count is undone
    // here. Depth 500 still passes and 501 is refused.
    --FDepth;
    throw rtl::EReadError(msg::InvalidPropertyValue);
  }
}

// Unpaired surrogates travel as their own three-byte forms, so that any
// sequence of units survives the way to UTF-8 and back.
std::string Utf16ToUtf8(std::string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  // An odd byte at the end is ignored.
  const size_t n = utf16.size() / 2;
  // The casts to uint8_t keep bytes from 0x80 up from being sign-extended into the upper bits.
  auto unit = [&](size_t i) { return uint32_t(uint8_t(utf16[2 * i])) | uint32_t(uint8_t(utf16[2 * i + 1])) << 8; };
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment then skips the
      // second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&](uint32_t u) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  };
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t b = uint8_t(utf8[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks one that cannot start a
    // sequence.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + size_t(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const uint8_t t = uint8_t(utf8[i + size_t(k)]);
      if ((t & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (t & 0x3F);
    }
    if (!ok || c > 0x10FFFF) {
      // Only one byte is skipped, so decoding resumes at the very next one: a text ending in E2 82
      // yields two U+FFFD.
      put(0xFFFD);
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    if (c >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, which splits into D83D and DE00.
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      // Surrogate values decoded from three-byte forms pass unchanged; refusing them would break
      // the round trip of unpaired units.
      put(c);
    }
  }
  return out;
}

} // namespace bravel::component
