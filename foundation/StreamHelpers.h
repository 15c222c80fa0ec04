// Little-endian writers and readers of the environment's binary files:
// 32-bit integers, bytes, length-prefixed strings, blocks and nested streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStream;
class TStrings;
} // namespace bravel::rtl

namespace bravel::foundation {

// Every reader and writer moves exactly the bytes it needs: a short read
// raises rtl::EReadError, a failed write rtl::EWriteError. Any thread; one
// thread per stream.

void WriteInt32ToStream(rtl::TStream &stream, int32_t value);
void WriteByteToStream(rtl::TStream &stream, uint8_t value);
// A 32-bit length, then the bytes up to the first zero byte of text (a text
// holding a zero byte is cut there). No terminator.
void WriteStrToStream(rtl::TStream &stream, std::string_view text);
// A 32-bit length, then that many bytes.
void WriteBlockToStream(rtl::TStream &stream, const void *buffer, int32_t length);

int32_t ReadInt32FromStream(rtl::TStream &stream);
uint8_t ReadByteFromStream(rtl::TStream &stream);
// Reads the length, then that many bytes; a negative length is a read error.
void ReadStrFromStream(rtl::TStream &stream, std::string &text);
// Reads a length L; L > 0 copies the next L bytes into target at its
// position, L = 0 empties target.
void ReadStreamFromStream(rtl::TStream &source, rtl::TStream &target);

// A string list whose objects are 32-bit integers: the count, then per entry
// the string and the integer. Reading clears the list first, then appends.
void WriteStringListWithObjects(rtl::TStream &stream, const rtl::TStrings &list);
void ReadStringListWithObjects(rtl::TStream &stream, rtl::TStrings &list);

} // namespace bravel::foundation
