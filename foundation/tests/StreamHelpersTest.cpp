// Binary stream helpers, the buffered file stream and the drawing state.
#include "foundation/BufferedFileStream.h"
#include "foundation/GlobalDrawingState.h"
#include "foundation/StreamHelpers.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace bravel;
using namespace bravel::foundation;

namespace {

std::string Bytes(rtl::TStringStream &stream) { return stream.DataString(); }

// Puts the process id in the name, so two test processes running at once don't write to the same
// file. It returns a path and creates nothing; the test that uses it must remove the file.
std::string TempPath(const std::string &name) {
  return (std::filesystem::temp_directory_path() / ("bravel-" + std::to_string(getpid()) + "-" + name)).string();
}

} // namespace

TEST(StreamHelpers, WritesLittleEndianValuesAndReadsThemBack) {
  rtl::TStringStream stream;
  WriteInt32ToStream(stream, 0x12345678);
  WriteInt32ToStream(stream, -2);
  WriteByteToStream(stream, 0xAB);
  WriteStrToStream(stream, "");
  // The string holds five bytes, but the expected output stores length 2 and "ab":
  // WriteStrToStream stops at the first NUL.
  WriteStrToStream(stream, std::string("ab\0cd", 5));
  // A block gets the same four-byte length in front as a string, which is why ReadStrFromStream
  // can read it back below as "xyz".
  WriteBlockToStream(stream, "xyz", 3);
  EXPECT_EQ(Bytes(stream), std::string("\x78\x56\x34\x12"
                                       "\xFE\xFF\xFF\xFF"
                                       "\xAB"
                                       "\0\0\0\0"
                                       "\2\0\0\0ab"
                                       "\3\0\0\0xyz",
                                       4 + 4 + 1 + 4 + 6 + 7));
  // Writing left the position at the end, so the reads need a rewind. They must then follow the
  // order of the writes, because nothing in the stream marks the type of a value.
  stream.SetPosition(0);
  EXPECT_EQ(ReadInt32FromStream(stream), 0x12345678);
  EXPECT_EQ(ReadInt32FromStream(stream), -2);
  EXPECT_EQ(ReadByteFromStream(stream), 0xAB);
  // Starts non-empty to show that reading a zero length clears the variable instead of leaving the
  // old text in it.
  std::string text = "old";
  ReadStrFromStream(stream, text);
  EXPECT_EQ(text, "");
  ReadStrFromStream(stream, text);
  EXPECT_EQ(text, "ab");
  ReadStrFromStream(stream, text);
  EXPECT_EQ(text, "xyz");
}

TEST(StreamHelpers, ShortReadsRaiseTheStreamReadError) {
  // Paired by index with the stored values below: readers[r] gets stored[r], so a new reader needs
  // its sample at the same place.
  const std::pair<const char *, std::function<void(rtl::TStream &)>> readers[] = {
      {"int", [](rtl::TStream &s) { ReadInt32FromStream(s); }},
      {"byte", [](rtl::TStream &s) { ReadByteFromStream(s); }},
      {"string", [](rtl::TStream &s) { std::string t; ReadStrFromStream(s, t); }},
      {"stream", [](rtl::TStream &s) { rtl::TStringStream t; ReadStreamFromStream(s, t); }},
      {"list", [](rtl::TStream &s) { rtl::TStringList l; ReadStringListWithObjects(s, l); }},
  };
  // Each stored value cut at every length short of complete.
  const std::string stored[] = {std::string("\1\0\0\0", 4), std::string("\1", 1), std::string("\5\0\0\0abcde", 9),
                                std::string("\5\0\0\0abcde", 9), std::string("\1\0\0\0\2\0\0\0ab\7\0\0\0", 14)};
  for (size_t r = 0; r < std::size(readers); ++r) {
    // Stops one byte short of the whole value. For the nine-byte string, cuts 0 to 3 break the
    // length and cuts 4 to 8 break the text after it; both must raise the same error.
    for (size_t cut = 0; cut < stored[r].size(); ++cut) {
      SCOPED_TRACE(std::string(readers[r].first) + " cut at " + std::to_string(cut));
      rtl::TStringStream stream(stored[r].substr(0, cut));
      try {
        readers[r].second(stream);
        ADD_FAILURE() << "no error";
      } catch (const rtl::EReadError &e) {
        EXPECT_EQ(e.Message(), "Stream read error");
      }
    }
    // The uncut sample must load, which proves that the errors above came from the cut and not
    // from a malformed sample.
    rtl::TStringStream whole(stored[r]);
    EXPECT_NO_THROW(readers[r].second(whole)) << readers[r].first;
  }
  // A negative length can only be damage.
  rtl::TStringStream negative(std::string("\xFF\xFF\xFF\xFF", 4));
  std::string text;
  EXPECT_THROW(ReadStrFromStream(negative, text), rtl::EReadError);
}

TEST(StreamHelpers, ReadStreamFromStreamEmptiesOrWritesAtThePosition) {
  rtl::TStringStream target("0123456789ABCDEF");
  target.SetPosition(4);
  // Two values in a row: a count of 10 with ten bytes, then a count of 0. That makes 4 + 10 + 4 =
  // 18 bytes.
  rtl::TStringStream source(std::string("\x0A\0\0\0abcdefghij\0\0\0\0", 18));
  // Overwrites bytes 4 to 13 of the target and leaves "0123" before them and "EF" after them.
  ReadStreamFromStream(source, target);
  EXPECT_EQ(target.DataString(), "0123abcdefghijEF");
  // A zero count doesn't mean "write nothing": it empties the whole target, including the bytes in
  // front of its position.
  ReadStreamFromStream(source, target);
  EXPECT_EQ(target.Size(), 0);
}

TEST(StreamHelpers, StringListWithObjectsRoundTrip) {
  rtl::TStringList list;
  // The object slots carry plain integers, not addresses, and each is stored as four bytes.
  // Nothing here may dereference them.
  list.AddObject("first", reinterpret_cast<void *>(intptr_t(7)));
  list.AddObject("", reinterpret_cast<void *>(intptr_t(-1)));
  rtl::TStringStream stream;
  WriteStringListWithObjects(stream, list);
  EXPECT_EQ(stream.DataString(), std::string("\2\0\0\0"
                                             "\5\0\0\0first\7\0\0\0"
                                             "\0\0\0\0\xFF\xFF\xFF\xFF",
                                             4 + 13 + 8));
  rtl::TStringList read;
  // Reading replaces the content of the list, so this entry must be gone and the count must be 2,
  // not 3.
  read.Add("dropped");
  stream.SetPosition(0);
  ReadStringListWithObjects(stream, read);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Get(0), "first");
  EXPECT_EQ(reinterpret_cast<intptr_t>(read.GetObject(0)), 7);
  EXPECT_EQ(read.Get(1), "");
  // The stored FF FF FF FF must be sign-extended to pointer width; widened as unsigned it would
  // give 4294967295 on a 64-bit platform.
  EXPECT_EQ(reinterpret_cast<intptr_t>(read.GetObject(1)), -1);
}

TEST(TBufferedFileStream, KeepsManySmallWritesInOrderAndReadsThemBack) {
  const std::string path = TempPath("buffered.bin");
  std::string expected;
  {
    // The inner block destroys the writer before the file is read, so bytes still held in its
    // buffer have reached the file by then.
    TBufferedFileStream stream(path, true);
    for (int i = 0; i < 100000; ++i) {
      const char c = char('a' + i % 26);
      stream.WriteBuffer(&c, 1);
      expected += c;
    }
    const std::string big(70000, 'Z');
    stream.WriteBuffer(big.data(), int32_t(big.size()));
    expected += big;
    // The position counts every byte accepted so far, here 100000 + 70000, whether or not it has
    // left the buffer.
    EXPECT_EQ(stream.Position(), int64_t(expected.size()));
  }
  EXPECT_EQ(rtl::ReadFileBytes(path), expected);

  TBufferedFileStream reader(path, false);
  std::string read;
  // The steps add up to exactly 170000, the size of the file, and mix tiny reads with large ones.
  // The next single byte is therefore past the end and must raise.
  for (const int32_t step : {1, 7, 40000, 3, 100000, 29989}) {
    std::string part(size_t(step), '\0');
    EXPECT_EQ(reader.Read(part.data(), step), step);
    read += part;
  }
  EXPECT_EQ(read, expected);
  char extra = 0;
  EXPECT_THROW(reader.Read(&extra, 1), rtl::EReadError);
  EXPECT_THROW(reader.Seek(0, rtl::TSeekOrigin::soBeginning), rtl::EStreamError);
  std::filesystem::remove(path);
}

TEST(TBufferedFileStream, OpeningAndFlushingFailuresReachTheCaller) {
  EXPECT_THROW(TBufferedFileStream(TempPath("missing/none.bin"), false), rtl::EFOpenError);
  EXPECT_THROW(TBufferedFileStream(TempPath("missing/none.bin"), true), rtl::EFCreateError);
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  // Every write to this Linux device fails as if the disk were full. The three bytes fit in the
  // buffer, so WriteBuffer succeeds and the error first shows in FlushBuffer.
  TBufferedFileStream full("/dev/full", true);
  full.WriteBuffer("abc", 3);
  EXPECT_THROW(full.FlushBuffer(), rtl::EWriteError);
}

TEST(TGlobalDrawingState, NestedBracketsHoldUntilTheLastEnd) {
  TGlobalDrawingState &state = GlobalDrawingState();
  // Both calls answer the same object, so its state outlives this test. Each Begin needs its End,
  // or later code in the process starts inside a bracket.
  EXPECT_EQ(&state, &GlobalDrawingState());
  EXPECT_FALSE(state.IsOffscreenPainting());
  state.BeginOffscreenPainting();
  state.BeginOffscreenPainting();
  state.BeginMetafilePainting();
  // Two offscreen brackets are open and this closes one, so the state still holds. The metafile
  // bracket is counted apart and isn't touched by it.
  state.EndOffscreenPainting();
  EXPECT_TRUE(state.IsOffscreenPainting());
  EXPECT_TRUE(state.IsMetafilePainting());
  state.EndOffscreenPainting();
  state.EndMetafilePainting();
  EXPECT_FALSE(state.IsOffscreenPainting());
  EXPECT_FALSE(state.IsMetafilePainting());
}
