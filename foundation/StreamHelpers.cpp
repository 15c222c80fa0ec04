// Little-endian writers and readers of the environment's binary files.
#include "foundation/StreamHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

namespace bravel::foundation {

namespace {

// Moves integers, strings, blocks and string lists between memory and streams, with the byte order
// fixed by shifts rather than by the machine. Strings, blocks and lists carry a 32-bit count in
// front, written through WriteInt32ToStream. Nothing in the data tells its type, so values must be
// read back with the matching calls in the order they were written.
void PutInt32(unsigned char *p, int32_t value) {
  const auto v = uint32_t(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

int32_t GetInt32(const unsigned char *p) {
  // The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not
  // overflow a signed int. FE FF FF FF gives -2.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Reads a stored length; a negative one can only come from damaged data.
int32_t ReadLength(rtl::TStream &stream) {
  const int32_t length = ReadInt32FromStream(stream);
  if (length < 0)
    throw rtl::EReadError(rtl::msg::ReadError);
  return length;
}

// Damaged lengths must not allocate what the stream does not hold: large
// payloads are read in steps, so a short stream fails before memory grows.
constexpr int32_t ReadStep = 1 << 16;

} // namespace

void WriteInt32ToStream(rtl::TStream &stream, int32_t value) {
  unsigned char bytes[4];
  PutInt32(bytes, value);
  stream.WriteBuffer(bytes, 4);
}

void WriteByteToStream(rtl::TStream &stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

void WriteStrToStream(rtl::TStream &stream, std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos)
    text = text.substr(0, zero);
  WriteBlockToStream(stream, text.data(), int32_t(text.size()));
}

void WriteBlockToStream(rtl::TStream &stream, const void *buffer, int32_t length) {
  WriteInt32ToStream(stream, length);
  // For an empty block the buffer is not touched.
  if (length > 0)
    stream.WriteBuffer(buffer, length);
}

int32_t ReadInt32FromStream(rtl::TStream &stream) {
  unsigned char bytes[4];
  stream.ReadBuffer(bytes, 4);
  return GetInt32(bytes);
}

uint8_t ReadByteFromStream(rtl::TStream &stream) {
  uint8_t value = 0;
  stream.ReadBuffer(&value, 1);
  return value;
}

void ReadStrFromStream(rtl::TStream &stream, std::string &text) {
  const int32_t length = ReadLength(stream);
  text.clear();
  int32_t done = 0;
  while (done < length) {
    // A length of 100,000 is read as 65,536 and then 34,464 bytes. If the stream ends early, text
    // keeps the steps grown so far.
    const int32_t step = std::min(length - done, ReadStep);
    text.resize(size_t(done + step));
    stream.ReadBuffer(text.data() + done, step);
    done += step;
  }
}

void ReadStreamFromStream(rtl::TStream &source, rtl::TStream &target) {
  const int32_t length = ReadLength(source);
  if (length == 0) {
    target.SetSize(0);
    return;
  }
  char buffer[ReadStep];
  for (int32_t done = 0; done < length;) {
    const int32_t step = std::min(length - done, ReadStep);
    source.ReadBuffer(buffer, step);
    target.WriteBuffer(buffer, step);
    done += step;
  }
}

void WriteStringListWithObjects(rtl::TStream &stream, const rtl::TStrings &list) {
  const int count = list.Count();
  WriteInt32ToStream(stream, count);
  for (int i = 0; i < count; ++i) {
    WriteStrToStream(stream, list.Get(i));
    // The object slot carries a number, not a pointer: only its low 32 bits are stored.
    WriteInt32ToStream(stream, int32_t(reinterpret_cast<intptr_t>(list.GetObject(i))));
  }
}

void ReadStringListWithObjects(rtl::TStream &stream, rtl::TStrings &list) {
  list.Clear();
  const int32_t count = ReadInt32FromStream(stream);
  std::string text;
  // A count of zero or less leaves the list empty. When a read fails midway, the entries added
  // before it remain.
  for (int32_t i = 0; i < count; ++i) {
    ReadStrFromStream(stream, text);
    const int32_t value = ReadInt32FromStream(stream);
    // Widening through intptr_t keeps the sign, so -1 comes back as -1.
    list.AddObject(text, reinterpret_cast<void *>(intptr_t(value)));
  }
}

} // namespace bravel::foundation
