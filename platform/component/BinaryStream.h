// The binary component stream's value kinds and the buffered reader and
// writer of its primitive values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TStream;
}

namespace bravel::component {

// Value kinds of the binary component stream; the codes are stored bytes:
// append, never reorder.
enum class TValueKind : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  LastValueKind = vaUTF8String
};

// The four bytes a binary component stream starts with.
inline constexpr std::string_view ComponentSignature{"TPF0", 4};

// Prefix flags of an object.
enum : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// Reads the stream's primitives through a 4096-byte buffer; freeing the
// reader seeks the stream back over what it buffered but did not use. A
// stream that ends early raises EReadError "Stream read error". One thread.
class TBinaryReader {
public:
  explicit TBinaryReader(rtl::TStream &stream);
  TBinaryReader(const TBinaryReader &) = delete;
  TBinaryReader &operator=(const TBinaryReader &) = delete;
  ~TBinaryReader();

  void Read(void *buffer, size_t count);
  uint8_t ReadByte();
  // The next byte without taking it.
  uint8_t PeekByte();
  // The next value kind, its top bit ignored; kinds beyond the table are
  // returned as they are for the caller to refuse.
  uint8_t ReadKindByte() { return ReadByte() & 0x7F; }
  uint8_t PeekKindByte() { return PeekByte() & 0x7F; }
  bool EndOfList();
  void ReadListEnd();
  void ReadSignature();
  std::string ReadShortString();
  int32_t ReadInt32();
  int64_t ReadInt64();
  // Payloads of the value kinds, after the kind byte.
  std::string ReadLongString();
  // UTF-16 units as UTF-8.
  std::string ReadWideString();
  // A value written as an identifier or as a short or long string, kind
  // byte first (a stored enumeration's name, whichever way it was written).
  std::string ReadIdentOrString();
  long double ReadExtended();
  float ReadSingle();
  double ReadDouble();
  // The object prefix: flags and child position (-1 without one; a stream
  // may carry -1 itself, so ffChildPos in flags tells whether it has one).
  void ReadPrefix(uint8_t &flags, int64_t &position);
  // An integer value of kind Int8, Int16, Int32 or Int64 (kind byte included);
  // EReadError "Invalid property value" for any other kind.
  int64_t ReadInteger();
  // Position of the next unread byte in the stream.
  int64_t Position() const;

private:
  void Fill();
  rtl::TStream &FStream;
  char FBuffer[4096];
  size_t FCount = 0;
  size_t FPos = 0;
};

// Writes the stream's primitives through a 4096-byte buffer; Flush (also
// run when the writer is freed without an exception in flight) puts the
// buffer out. One thread.
class TBinaryWriter {
public:
  explicit TBinaryWriter(rtl::TStream &stream) : FStream(stream) {}
  TBinaryWriter(const TBinaryWriter &) = delete;
  TBinaryWriter &operator=(const TBinaryWriter &) = delete;
  ~TBinaryWriter();

  void Write(const void *buffer, size_t count);
  void WriteByte(uint8_t byte) { Write(&byte, 1); }
  void WriteKind(TValueKind kind) { WriteByte(uint8_t(kind)); }
  void WriteListEnd() { WriteByte(0); }
  void WriteSignature() { Write(ComponentSignature.data(), 4); }
  // Cut to 255 bytes.
  void WriteShortString(std::string_view text);
  void WriteInt32(int32_t value) { Write(&value, 4); }
  void WriteInt64(int64_t value) { Write(&value, 8); }
  // The position follows when flags hold ffChildPos; nothing at all is
  // written for no flags.
  void WritePrefix(uint8_t flags, int64_t position);
  // Values with their kind byte.
  // The smallest of Int8, Int16, Int32, else Int64.
  void WriteInteger(int64_t value);
  // String up to 255 bytes, else LString.
  void WriteString(std::string_view text);
  // UTF-8 text as a WString of UTF-16 units.
  void WriteWideString(std::string_view text);
  // "False", "True", "Null", "nil" (any case) as their kinds, else Ident.
  void WriteIdent(std::string_view ident);
  void WriteExtended(long double value);
  void WriteSingle(float value);
  void WriteCurrency(int64_t scaled);
  void WriteDate(double value);
  void WriteBinary(std::string_view bytes);
  void Flush();

private:
  rtl::TStream &FStream;
  std::string FBuffer;
};

// Bounds the nesting of objects and values that a reader of outside bytes
// follows, so that a damaged stream cannot exhaust the stack: past the
// limit it raises EReadError "Invalid property value".
class TNestingGuard {
public:
  static constexpr int MaxNesting = 500;
  explicit TNestingGuard(int &depth);
  TNestingGuard(const TNestingGuard &) = delete;
  TNestingGuard &operator=(const TNestingGuard &) = delete;
  ~TNestingGuard() { --FDepth; }

private:
  int &FDepth;
};

// UTF-8 and UTF-16 units (little-endian bytes), as the stream holds wide
// strings. Malformed input becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::string_view utf16);

} // namespace bravel::component
