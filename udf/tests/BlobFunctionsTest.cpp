// Blob functions through their entry points, over blobs held in memory.
#include <gtest/gtest.h>

#include <string>

#include "udf/BRNUDF.h"
#include "udf/tests/UdfTestSupport.h"

using namespace bravel::udf::testing;

// Runs the blob entry points against in-memory blobs, covering reading, line extraction, writing
// and comparison. Each test builds TMemoryBlob objects from a list of segments and passes their
// Record() as the engine's blob argument. The text "abcdefgh" is split into two segments in
// several tests, so a result must join segments to be right. Missing blobs are tried both as a
// null record and as a record whose handle is null.
TEST(BlobFunctions, SizesAndMissingBlobs) {
  TMemoryBlob blob({"abc", "defgh"});
  EXPECT_EQ(BlobSize(blob.Record()), 8);
  EXPECT_EQ(BlobSegmentCount(blob.Record()), 2);
  EXPECT_EQ(BlobMaxSegmentLength(blob.Record()), 5);
  blobcallback noHandle = *blob.Record();
  noHandle.blob_handle = nullptr;
  // Both forms of a missing blob must behave alike. The results differ by function, though:
  // BlobAsPChar, BlobLeft and BlobLine give null, while BlobMid and BlobRight give empty text.
  for (const blobcallback *missing : {static_cast<const blobcallback *>(nullptr), static_cast<const blobcallback *>(&noHandle)}) {
    EXPECT_EQ(BlobSize(missing), 0);
    EXPECT_EQ(BlobSegmentCount(missing), 0);
    EXPECT_EQ(BlobMaxSegmentLength(missing), 0);
    EXPECT_EQ(BlobAsPChar(missing), nullptr);
    int32_t two = 2, one = 1;
    EXPECT_EQ(BlobLeft(missing, &two), nullptr);
    EXPECT_STREQ(BlobMid(missing, &one, &two), "");
    EXPECT_STREQ(BlobRight(missing, &two), "");
    EXPECT_EQ(BlobLine(missing, &one), nullptr);
  }
}

TEST(BlobFunctions, TextOfTheWholeAndOfItsParts) {
  // Start counts from 0: 5 with count 3 gives "fgh", and a count past the end is cut. A start at
  // the end gives empty text, a negative start or count gives null, and the INT32_MAX pair catches
  // an overflow in start plus count.
  struct {
    int32_t Start, Count;
    const char *Mid;
  } mids[] = {{5, 3, "fgh"}, {6, 5, "gh"}, {0, 0, ""}, {8, 2, ""}, {-1, 2, "<null>"}, {2, -1, "<null>"},
              {INT32_MAX, INT32_MAX, ""}};
  for (auto m : mids) {
    TMemoryBlob blob({"abc", "defgh"});
    EXPECT_EQ(Text(BlobMid(blob.Record(), &m.Start, &m.Count)), m.Mid) << m.Start << " " << m.Count;
  }
  // A count of 0 is where the two sides differ: BlobLeft gives null and BlobRight empty text. A
  // count above the length gives the whole content.
  struct {
    int32_t N;
    const char *Left, *Right;
  } ends[] = {{0, "<null>", ""}, {3, "abc", "fgh"}, {20, "abcdefgh", "abcdefgh"}, {-1, "<null>", "<null>"}};
  for (auto e : ends) {
    // Separate blobs keep one read from depending on what the other left behind.
    TMemoryBlob forLeft({"abc", "defgh"}), forRight({"abc", "defgh"});
    EXPECT_EQ(Text(BlobLeft(forLeft.Record(), &e.N)), e.Left) << e.N;
    EXPECT_EQ(Text(BlobRight(forRight.Record(), &e.N)), e.Right) << e.N;
  }
  // The explicit length keeps the zero byte and "cd" in the blob; read as zero-terminated text it
  // ends at "ab".
  TMemoryBlob whole({"abc", "defgh"}), empty, zeroByte({std::string("ab\0cd", 5)});
  EXPECT_EQ(Text(BlobAsPChar(whole.Record())), "abcdefgh");
  EXPECT_EQ(BlobAsPChar(empty.Record()), nullptr);
  EXPECT_EQ(Text(BlobAsPChar(zeroByte.Record())), "ab");
}

TEST(BlobFunctions, ReadsMoreThanOneRequestHolds) {
  // 65536 bytes take two requests of at most 65535.
  std::string big(65536, 'x');
  // This last byte is the only one the second request has to fetch, so a reader that stops after
  // the first one fails.
  big[65535] = 'y';
  TMemoryBlob blob({big.substr(0, 40000), big.substr(40000)});
  // Comparing inside EXPECT_TRUE avoids printing 64 KB of text on failure.
  EXPECT_TRUE(std::string(BlobAsPChar(blob.Record())) == big);
}

TEST(BlobFunctions, LinesEndAtEitherBreak) {
  struct {
    std::string Content;
    int32_t N;
    const char *Line;
  } cases[] = {
      {"a\nb", 1, "b"},       {"a\r\nb", 1, "b"},     {"a\nb", 2, ""},     {"a\r\nb", 2, ""},
      {"a\nb", -1, "a\nb"},   {"a\r\nb", 0, "a"},     {"a\n\rb", 1, ""},   {"a\n\rb", 2, "b"},
      {"a\rb", 1, "b"},       {"a\nb", -2, ""},       {"a\n", 1, ""},      {"abc", 0, "abc"},
  };
  for (const auto &c : cases) {
    TMemoryBlob blob({c.Content});
    EXPECT_EQ(Text(BlobLine(blob.Record(), &c.N)), c.Line) << c.N;
  }
}

TEST(BlobFunctions, StrBlobWritesEverythingInPieces) {
  TMemoryBlob blob;
  // 70000 bytes split into a full piece of 65535 and a second one of 4465.
  std::string text(70000, 'z');
  EXPECT_EQ(StrBlob(text.c_str(), blob.Record()), blob.Record());
  EXPECT_EQ(blob.Content(), text);
  // ASSERT stops the test here, since the next line indexes the segments.
  ASSERT_EQ(blob.Segments().size(), 2u);
  EXPECT_EQ(blob.Segments()[0].size(), 65535u);
  EXPECT_EQ(StrBlob("x", nullptr), nullptr);
  TMemoryBlob untouched;
  blobcallback noHandle = *untouched.Record();
  noHandle.blob_handle = nullptr;
  // Without a handle the same record comes back and nothing is written.
  EXPECT_EQ(StrBlob("x", &noHandle), &noHandle);
  EXPECT_TRUE(untouched.Content().empty());
}

TEST(BlobFunctions, BinaryComparisonGivesTheFirstDifference) {
  // The result is the 1-based position of the first difference, or 0 for equal content. Ten bytes
  // against twelve with the same start give 11, the first position only one blob has. Segment
  // boundaries do not matter, and a zero byte does not end the comparison.
  struct {
    std::vector<std::string> A, B;
    int32_t Result;
  } cases[] = {
      {{"0123456789"}, {"012345678901"}, 11},
      {{"abcdef"}, {"abcdef"}, 0},
      {{"abcdef"}, {"abXdef"}, 3},
      {{"ab", "cd", "ef"}, {"abcdef"}, 0},
      {{"abc", "def"}, {"a", "bcdeX"}, 6},
      {{}, {}, 0},
      {{std::string("a\0b", 3)}, {std::string("a\0c", 3)}, 3},
  };
  for (const auto &c : cases) {
    TMemoryBlob a(c.A), b(c.B);
    EXPECT_EQ(BlobBinCmp(a.Record(), b.Record()), c.Result);
  }
  TMemoryBlob present({"abc"});
  // A missing blob on either side gives -1, which no position can equal.
  EXPECT_EQ(BlobBinCmp(present.Record(), nullptr), -1);
  EXPECT_EQ(BlobBinCmp(nullptr, present.Record()), -1);
}
