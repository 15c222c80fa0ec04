// The file package container: a round trip through a package file, single
// files by name, and damaged or hostile packages that must write nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "foundation/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "project/FilePackager.h"
#include "project/Messages.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Drives the packager through real files in a temporary folder that is fresh for each test.
// Well-formed packages are made with the packaging calls and read back, while damaged or hostile
// ones are built from a hand-made body that RawPackage compresses behind the normal header. The
// refusal tests extract into a target below Folder and then list what exists there, so a
// half-finished extraction shows up as well as a missing error.
class FilePackagerTest : public ::testing::Test {
protected:
  // Names are appended to Folder with no separator in between, so the path has to end in one for
  // files to land inside it and go away with it in TearDown.
  void SetUp() override { Folder = foundation::CreateUniqueTempFolder(); }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Write(const std::string &relative, const std::string &bytes) {
    const std::string path = Folder + relative;
    fs::create_directories(fs::path(path).parent_path());
    rtl::WriteFileBytes(path, bytes);
    return path;
  }
  // A package file made from raw body bytes, as a hostile writer would.
  std::string RawPackage(const std::string &body) {
    // compressBound gives the worst-case length for the buffer. compress2 then overwrites size
    // with the length it really used, and the resize cuts the unused tail, which would otherwise
    // follow the stream as zero bytes.
    uLongf size = compressBound(uLong(body.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(body.data()),
              uLong(body.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    // The file name is fixed, so each call replaces the package of the call before. The header
    // goes in front uncompressed.
    return Write("raw.BRPackage", FilePackageHeader + out);
  }
  // Lists folders as well as files, so an empty result means that not even a subfolder was
  // created. A missing folder counts as empty.
  static std::vector<std::string> FilesBelow(const std::string &folder) {
    std::vector<std::string> files;
    if (fs::exists(folder))
      for (const auto &entry : fs::recursive_directory_iterator(folder))
        files.push_back(entry.path().string());
    return files;
  }

  std::string Folder;
};

TEST_F(FilePackagerTest, RoundTripKeepsNamesBytesAndDates) {
  // The s suffix keeps the zero byte inside the picture data. A plain literal would end at it and
  // store four bytes instead of six.
  const std::vector<std::string> files = {Write("src/Theme.xml", "<theme/>"), Write("src/Pics/a.png", "\x89PNG\0\1"s),
                                          Write("src/Pics/empty.png", "")};
  fs::last_write_time(files[0], fs::file_time_type::clock::now() - std::chrono::hours(48));
  TFilePackager packager;
  packager.CreatePackageRelative(files, Folder + "src", Folder + "one.BRPackage");

  const std::string bytes = rtl::ReadFileBytes(Folder + "one.BRPackage");
  // The header is plain text of 26 characters, checked here in full so that a change of format or
  // version number is noticed.
  EXPECT_EQ(bytes.substr(0, 26), "Bravel Files Package.01.01");
  EXPECT_TRUE(TFilePackager::IsPackage(Folder + "one.BRPackage"));

  const auto entries = TFilePackager::ReadEntries(Folder + "one.BRPackage");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "Theme.xml");
  EXPECT_EQ(entries[1].Name, "Pics\\a.png");
  EXPECT_EQ(entries[1].Data, "\x89PNG\0\1"s);
  EXPECT_EQ(entries[2].Data, "");
  // Dates count in days: the theme file was set back 48 hours, so it lies about 2.0 below the
  // picture, and 1.5 leaves half a day of slack.
  EXPECT_LT(entries[0].Date, entries[1].Date - 1.5);

  std::vector<std::string> names;
  packager.ExtractAll(Folder + "one.BRPackage", Folder + "out", &names);
  EXPECT_EQ(names, (std::vector<std::string>{"Theme.xml", "Pics\\a.png", "Pics\\empty.png"}));
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "out/Pics/a.png"), "\x89PNG\0\1"s);
  EXPECT_TRUE(fs::exists(Folder + "out/Pics/empty.png"));

  // Unpacked files carry the stored dates, so packing them again gives the
  // same bytes.
  std::vector<std::string> again;
  // Stored names use backslashes, so they are turned into paths of the host before the unpacked
  // files can be opened.
  for (const std::string &name : names)
    again.push_back(Folder + "out/" + StoredNameToPath(name));
  packager.CreatePackage(again, names, Folder + "two.BRPackage");
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "two.BRPackage"), bytes);
}

TEST_F(FilePackagerTest, ExtractFileFindsFirstEntryByNameWithoutFolderOrCase) {
  const std::vector<std::string> files = {Write("a.txt", "one"), Write("b.txt", "two")};
  // Both packages hold the same two files under different stored names, so the text that comes
  // back, "one" or "two", tells which entry was chosen.
  CreatePackageFile(files, {"A\\Read.ME", "B\\readme"}, Folder + "p.BRPackage");
  CreatePackageFile(files, {"Left\\Pic.png", "Right\\pic.PNG"}, Folder + "q.BRPackage");
  TFilePackager packager;
  std::string data;
  // Both entries match once folder and case are ignored, and the first one wins.
  EXPECT_TRUE(packager.ExtractFile(Folder + "q.BRPackage", "PIC.png", data));
  EXPECT_EQ(data, "one");
  EXPECT_FALSE(packager.ExtractFile(Folder + "p.BRPackage", "missing", data));
  // The extension counts: "Read.ME" is not "readme", so the second entry is the match.
  EXPECT_TRUE(packager.ExtractFileToFile(Folder + "p.BRPackage", "readme", Folder + "got"));
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "got"), "two");
  EXPECT_FALSE(packager.ExtractFileToFile(Folder + "p.BRPackage", "none", Folder + "none"));
}

TEST_F(FilePackagerTest, FileWithoutHeaderIsNotAPackageAndUnpacksNothing) {
  Write("plain.xml", "<theme/>");
  Write("short", "Bravel Files");
  // Differs from the real header in the last digit alone, while "short" ends before the header is
  // complete.
  Write("near", "Bravel Files Package.01.02 and more");
  for (const char *name : {"plain.xml", "short", "near", "absent"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TFilePackager::IsPackage(Folder + name));
  }
  TFilePackager packager;
  // A file without the header is skipped without an error, whereas a file that cannot be opened
  // raises one below.
  packager.ExtractAll(Folder + "plain.xml", Folder + "out/");
  EXPECT_TRUE(FilesBelow(Folder + "out").empty());
  EXPECT_THROW(packager.ExtractAll(Folder + "absent", Folder + "out/"), rtl::EFOpenError);
}

TEST_F(FilePackagerTest, UnsafeNamesRefuseTheWholePackageBeforeWriting) {
  const char *names[] = {"..\\..\\x", "../x", "/etc/x", "\\x", "C:\\x", "a\\..\\..\\x", "a\\\\x", "", ".", "a/./x"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsSafeStoredName(name));
    // The harmless entry comes first, so an extractor that checked names while writing would leave
    // first.txt behind.
    const std::string file = RawPackage(EncodeFilePackageBody({{"first.txt", 0, "ok"}, {name, 0, "bad"}}));
    TFilePackager packager;
    try {
      packager.ExtractAll(file, Folder + "deep/out");
      ADD_FAILURE() << "no error";
    } catch (const EFilePackageError &error) {
      EXPECT_EQ(error.Message(), FormatMessage(msg::PackageUnsafeName, {file, name}));
    }
    EXPECT_TRUE(FilesBelow(Folder + "deep").empty());
    // From deep/out two steps up lead to Folder itself, which is where "..\\..\\x" would land. One
    // step up stays below deep and is caught by the line before.
    EXPECT_FALSE(fs::exists(Folder + "x"));
  }
  // Dots are refused as a whole path component, not as part of a longer name.
  for (const char *name : {"a", "Units\\sub\\u.pas", "Resources/x..y", "..a"})
    EXPECT_TRUE(IsSafeStoredName(name)) << name;
}

TEST_F(FilePackagerTest, LinkInsideTargetFolderDoesNotLeadOutside) {
  fs::create_directories(Folder + "out");
  fs::create_directories(Folder + "elsewhere");
  // The stored name is harmless by itself and passes the name check; the link already present in
  // the target is what would carry the file outside.
  fs::create_directory_symlink(Folder + "elsewhere", Folder + "out/Units");
  const std::string file = RawPackage(EncodeFilePackageBody({{"Units\\u.pas", 0, "unit u;"}}));
  TFilePackager packager;
  EXPECT_THROW(packager.ExtractAll(file, Folder + "out"), EFilePackageError);
  EXPECT_TRUE(FilesBelow(Folder + "elsewhere").empty());
}

TEST_F(FilePackagerTest, DamagedPackagesRaiseAndWriteNothing) {
  const std::string good = EncodeFilePackageBody({{"a.txt", 0, "hello"}, {"b\\c.txt", 0, "world"}});
  // Takes the body by value, so good stays intact for the next case. The value is written low byte
  // first: 0x80000000 becomes 00 00 00 80.
  auto withInt = [](std::string body, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      body[at + i] = char((value >> (8 * i)) & 0xFF);
    return body;
  };
  struct TCase {
    const char *Name;
    std::string Body;
  };
  // The patched integers are the entry count at offset 0, the first entry's data size at 4 and its
  // name length at 8. Several values sit at the edges of 32 bits: 0x80000000 and 0xFFFFFFFF turn
  // negative when read as signed, and 0x7FFFFFFF is the largest positive one.
  const std::vector<TCase> cases = {
      {"declared size of 2 GB", withInt(good, 4, 0x80000000u)},
      {"size just past the data", withInt(good, 4, uint32_t(good.size() - 25 + 1))},
      {"count beyond the entries", withInt(good, 0, 3)},
      {"huge count", withInt(good, 0, 0xFFFFFFFFu)},
      {"name length beyond the data", withInt(good, 8, 0x7FFFFFFFu)},
      {"empty body", ""},
  };
  TFilePackager packager;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The compressed stream itself is valid here, so the error has to come from reading the body.
    const std::string file = RawPackage(c.Body);
    EXPECT_THROW(packager.ExtractAll(file, Folder + "out"), EFilePackageError);
    EXPECT_TRUE(FilesBelow(Folder + "out").empty());
  }

  // Every truncation of a real package file, and a flipped byte in its
  // compressed data.
  const std::string whole = rtl::ReadFileBytes(RawPackage(good));
  // Starts with the bare header and no data. Anything shorter would not count as a package and
  // would unpack nothing without an error.
  for (size_t length = FilePackageHeaderSize; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    Write("cut.BRPackage", whole.substr(0, length));
    try {
      packager.ExtractAll(Folder + "cut.BRPackage", Folder + "out");
      ADD_FAILURE() << "no error";
    } catch (const EFilePackageError &error) {
      EXPECT_EQ(error.Message(), FormatMessage(msg::PackageDamaged, {Folder + "cut.BRPackage"}));
    }
    // Stops at the first leftover, since the folder is shared and each later length would fail for
    // the same file.
    ASSERT_TRUE(FilesBelow(Folder + "out").empty());
  }
  std::string flipped = whole;
  flipped[FilePackageHeaderSize + 4] ^= 0x55;
  Write("flip.BRPackage", flipped);
  EXPECT_THROW(packager.ExtractAll(Folder + "flip.BRPackage", Folder + "out"), EFilePackageError);
  EXPECT_TRUE(FilesBelow(Folder + "out").empty());
}

} // namespace
} // namespace bravel::project
