// File blob records written and read byte for byte, damaged records read
// without raising, and the names of linked fields' content files.
#include "database/FileBlob.h"

#include <gtest/gtest.h>

#include <set>

#include "database/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace bravel::database {
namespace {

// Reserved is set at indexes 0 and 15 so that an array written short or shifted shows up, and both
// dates have binary fractions that survive an exact comparison.
TFileBlobRecord Sample() {
  TFileBlobRecord record;
  record.Description = "report.pdf";
  record.FileName = "report(1).pdf";
  record.Extension = "pdf";
  record.Modified = 46000.5;
  record.Created = 45999.25;
  record.Reserved[0] = 7;
  record.Reserved[15] = -1;
  // The explicit length of 7 keeps the bytes from the embedded NUL onwards; a plain literal would
  // end after %PDF.
  record.Content = std::string("%PDF\0\x01\xff", 7);
  return record;
}

TEST(FileBlobRecord, WritesTheTaggedLayoutAndReadsItBack) {
  const std::string linked = EncodeFileBlob(Sample(), false);
  // Description, Extension, two dates, Reserved, FileName, end.
  EXPECT_EQ(linked.size(), size_t(5 + 10 + 5 + 3 + 13 + 13 + 69 + 5 + 13 + 1));
  // A field is one tag byte, a four-byte length with the low byte first, then the payload. That is
  // 5 + 10 bytes here, so the extension starts at 15 and the first date at 15 + 8 = 23.
  EXPECT_EQ(linked.substr(0, 15), std::string("\x01\x0a\0\0\0report.pdf", 15));
  EXPECT_EQ(linked.substr(15, 8), std::string("\x03\x03\0\0\0pdf", 8));
  EXPECT_EQ(linked.substr(23, 5), std::string("\x04\x08\0\0\0", 5));
  EXPECT_EQ(uint8_t(linked.back()), 255);
  for (const bool embedded : {false, true}) {
    SCOPED_TRACE(embedded);
    const std::string bytes = EncodeFileBlob(Sample(), embedded);
    TFileBlobRecord read;
    ASSERT_TRUE(DecodeFileBlob(bytes, read, 0));
    EXPECT_EQ(read.Description, "report.pdf");
    // The two forms exclude each other: an embedded record carries the content without a file
    // name, a linked one the file name without the content.
    EXPECT_EQ(read.FileName, embedded ? "" : "report(1).pdf");
    EXPECT_EQ(read.Content, embedded ? Sample().Content : "");
    EXPECT_EQ(read.Modified, 46000.5);
    EXPECT_EQ(read.Created, 45999.25);
    EXPECT_EQ(read.Reserved, Sample().Reserved);
    // Written again, the same bytes.
    EXPECT_EQ(EncodeFileBlob(read, embedded), bytes);
  }
}

TEST(FileBlobRecord, ReadsAnyOrderSkipsUnknownTagsAndDropsTheExtensionsDot) {
  // The length of 2 lets the reader step over the unknown tag 9 and its zz to the next field.
  std::string bytes("\x09\x02\0\0\0zz", 7);
  bytes += std::string("\x03\x04\0\0\0.jpg", 9);
  bytes += std::string("\x01\x05\0\0\0a.jpg", 10);
  bytes += char(255);
  TFileBlobRecord read;
  EXPECT_TRUE(DecodeFileBlob(bytes, read, 0));
  EXPECT_EQ(read.Extension, "jpg");
  EXPECT_EQ(read.Description, "a.jpg");
}

TEST(FileBlobRecord, DamagedRecordsKeepWhatWasReadAndNeverRaise) {
  const std::string whole = EncodeFileBlob(Sample(), true);
  // Every proper prefix, the empty one included, must return false. From length 15 on (5 header
  // bytes plus 10 of text) the description is complete and has to be kept.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    TFileBlobRecord read;
    EXPECT_FALSE(DecodeFileBlob(std::string_view(whole).substr(0, length), read, 12345));
    if (length >= 15) {
      EXPECT_EQ(read.Description, "report.pdf");
    }
  }
  // A date cut short reads as now; a length beyond the end is refused.
  TFileBlobRecord cut;
  EXPECT_FALSE(DecodeFileBlob(std::string("\x04\x08\0\0\0\x01\x02", 7), cut, 12345));
  EXPECT_EQ(cut.Modified, 12345);
  TFileBlobRecord huge;
  // The length claims 0xffffffff bytes where three follow. The literal is split because the hex
  // escape would otherwise take in abc as further digits.
  EXPECT_FALSE(DecodeFileBlob(std::string("\x07\xff\xff\xff\xff" "abc", 8), huge, 0));
  EXPECT_TRUE(huge.Content.empty());
}

TEST(FileBlobNames, FreeNamesNumberTheBaseBeforeTheLastDot) {
  const std::set<std::string> taken = {"report.pdf", "report(1).pdf", "my.photo.jpg", "notes"};
  const auto exists = [&](const std::string &name) { return taken.count(name) > 0; };
  const std::pair<const char *, const char *> cases[] = {
      {"report.pdf", "report(1)(2).pdf"},
      {"my.photo.jpg", "my.photo(1).jpg"},
      {"other.pdf", "other.pdf"},
      {"notes", "notes(1)"},
      {".hidden", ".hidden"},
  };
  // For report.pdf the name report(1).pdf is taken too, and the next number goes after the already
  // numbered base, giving report(1)(2).pdf. A free name comes back unchanged.
  for (const auto &[name, free] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FreeLinkedFileName(name, exists), free);
  }
}

TEST(FileBlobNames, LinkedPathsStayInsideTheirFolder) {
  EXPECT_EQ(LinkedFilePath("/p/files", "my.photo.jpg"), "/p/files/my.photo.jpg");
  EXPECT_EQ(LinkedFilePath("/p/files/", "sub\\a.pdf"), "/p/files/sub/a.pdf");
  // Both kinds of slash count as separators, and an empty segment is refused as well. a/../../b
  // starts inside the folder but ends above it.
  for (const char *name : {"../../etc/passwd", "/etc/passwd", "\\etc\\passwd", "a/../../b", "..", "", "a//b"}) {
    SCOPED_TRACE(name);
    try {
      LinkedFilePath("/p/files", name);
      ADD_FAILURE() << "taken";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), rtl::Format(msg::LinkedFileOutsideFolder, name));
    }
  }
}

} // namespace
} // namespace bravel::database
