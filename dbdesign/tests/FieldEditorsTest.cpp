// The field editors' values: linked files written under free names and
// deleted only once a save was stored, names from the database kept inside
// the field's folder, damaged values read without raising, hyperlink texts
// and blob sizes.
#include "dbdesign/FieldEditors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/DataTypeManager.h"
#include "platform/rtl/Stream.h"

namespace bravel::dbdesign {
namespace {

namespace fs = std::filesystem;

class FieldEditorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Root = fs::path(::testing::TempDir()) /
           ("fieldeditors_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Root);
    fs::create_directories(Root / "source");
    Folder = (Root / "files").string() + "/";
  }
  void TearDown() override { fs::remove_all(Root); }
  std::string Source(const std::string &name, const std::string &bytes) {
    const std::string path = (Root / "source" / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void Put(const std::string &name, const std::string &bytes) {
    fs::create_directories(Folder);
    std::ofstream(Folder + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string &name) { return rtl::ReadFileBytes(Folder + name); }

  fs::path Root;
  std::string Folder;
};

TEST_F(FieldEditorsTest, ALoadedFileTakesAFreeNameAndTheOldFileGoesOnlyAfterTheSave) {
  Put("report.pdf", "old");
  Put("report(1).pdf", "older");
  // The stored value names report.pdf.
  TDBFileBlob stored(false, Folder);
  stored.Record.Description = stored.Record.FileName = "report.pdf";
  stored.Record.Extension = "pdf";
  const std::string value = database::EncodeFileBlob(stored.Record, false);

  TDBFileBlob blob(false, Folder), snapshot(false, Folder), original(false, Folder);
  std::string error;
  blob.Load(value, false, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(blob.Record.Content, "old");
  blob.AssignTo(snapshot);
  blob.AssignTo(original);

  // Loading a new report.pdf (and clearing the snapshot, as the editor
  // does) touches no file of the folder.
  ASSERT_TRUE(blob.LoadFromFile(Source("report.pdf", "new"), error));
  snapshot.Clear();
  EXPECT_EQ(Read("report.pdf"), "old");
  EXPECT_EQ(blob.Record.Extension, "pdf");

  const std::optional<std::string> saved = blob.Save(snapshot);
  ASSERT_TRUE(saved);
  EXPECT_EQ(blob.Record.FileName, "report(1)(2).pdf");
  EXPECT_EQ(Read("report(1)(2).pdf"), "new");
  EXPECT_EQ(Read("report.pdf"), "old");
  database::TFileBlobRecord written;
  EXPECT_TRUE(database::DecodeFileBlob(*saved, written, 0));
  EXPECT_EQ(written.FileName, "report(1)(2).pdf");
  EXPECT_EQ(written.Content, "");

  // Once the value is stored, the replaced file goes; the others stay.
  EXPECT_TRUE(blob.DropReplaced(original, error)) << error;
  EXPECT_FALSE(fs::exists(Folder + "report.pdf"));
  EXPECT_TRUE(fs::exists(Folder + "report(1).pdf"));
  EXPECT_TRUE(fs::exists(Folder + "report(1)(2).pdf"));
}

TEST_F(FieldEditorsTest, SavesOverItsOwnFileKeepDottedNamesAndClearsDeleteOnlyAfterTheSave) {
  TDBFileBlob blob(false, Folder), snapshot(false, Folder);
  std::string error;
  ASSERT_TRUE(blob.LoadFromFile(Source("my.photo.jpg", "one"), error));
  // The folder is made by the first save; the name stays whole.
  ASSERT_TRUE(blob.Save(snapshot));
  EXPECT_EQ(blob.Record.FileName, "my.photo.jpg");
  EXPECT_EQ(Read("my.photo.jpg"), "one");

  // Only the description changed: the same file is written again.
  blob.AssignTo(snapshot);
  blob.Record.Description = "Holiday";
  EXPECT_TRUE(blob.Differs(snapshot));
  blob.Record.Content = "two";
  ASSERT_TRUE(blob.Save(snapshot));
  EXPECT_EQ(blob.Record.FileName, "my.photo.jpg");
  EXPECT_EQ(Read("my.photo.jpg"), "two");
  EXPECT_FALSE(fs::exists(Folder + "my.photo(1).jpg"));

  // Cleared: the value is null, and the file goes with the stored save.
  TDBFileBlob original(false, Folder);
  blob.AssignTo(original);
  blob.Clear();
  EXPECT_TRUE(blob.IsEmpty());
  EXPECT_TRUE(fs::exists(Folder + "my.photo.jpg"));
  EXPECT_FALSE(blob.Save(snapshot));
  EXPECT_TRUE(blob.DropReplaced(original, error));
  EXPECT_FALSE(fs::exists(Folder + "my.photo.jpg"));
}

TEST_F(FieldEditorsTest, NamesFromTheDatabaseStayInsideTheFolder) {
  Put("inside.txt", "mine");
  std::ofstream((Root / "secret.txt").string()) << "secret";
  for (const std::string name : {"../secret.txt", "../../etc/passwd", "/etc/passwd", "sub/../../secret.txt"}) {
    SCOPED_TRACE(name);
    TDBFileBlob stored(false, Folder);
    stored.Record.FileName = name;
    TDBFileBlob blob(false, Folder), original(false, Folder);
    std::string error;
    blob.Load(database::EncodeFileBlob(stored.Record, false), false, error);
    EXPECT_NE(error.find("is not inside its folder"), std::string::npos) << error;
    EXPECT_EQ(blob.Record.Content, "");
    // Saved back as it is, nothing is written; dropped, nothing is deleted.
    blob.AssignTo(original);
    EXPECT_THROW(blob.Save(original), std::exception);
    blob.Clear();
    error.clear();
    EXPECT_FALSE(blob.DropReplaced(original, error));
    EXPECT_TRUE(fs::exists(Root / "secret.txt"));
  }
  // A linked file that is missing: the header, no content, the reason.
  TDBFileBlob stored(false, Folder);
  stored.Record.Description = stored.Record.FileName = "gone.pdf";
  TDBFileBlob blob(false, Folder);
  std::string error;
  blob.Load(database::EncodeFileBlob(stored.Record, false), false, error);
  EXPECT_EQ(blob.Record.Description, "gone.pdf");
  EXPECT_EQ(blob.Record.Content, "");
  EXPECT_NE(error, "");
  EXPECT_FALSE(blob.IsEmpty());
}

TEST_F(FieldEditorsTest, DamagedValuesNeverRaiseOutOfLoad) {
  TDBFileBlob stored(true, "");
  stored.Record.Description = "a.png";
  stored.Record.Extension = "png";
  stored.Record.Content = std::string("\x89PNG\0\x01", 6);
  const std::string whole = database::EncodeFileBlob(stored.Record, true);
  for (size_t length = 0; length < whole.size(); ++length) {
    TDBFileBlob blob(true, "");
    std::string error;
    EXPECT_NO_THROW(blob.Load(whole.substr(0, length), false, error)) << length;
    EXPECT_EQ(FileBlobCellText(whole.substr(0, length)), length >= 10 ? "a.png" : "(BLOB)") << length;
  }
  TDBFileBlob blob(true, "");
  std::string error;
  blob.Load(whole, false, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(blob.Record.Content, stored.Record.Content);
  TDBFileBlob snapshot(true, "");
  EXPECT_EQ(blob.Save(snapshot), whole);
  EXPECT_EQ(FileBlobCellText(std::nullopt), "");
}

TEST(FieldEditors, HyperlinksSizesAndEditorKinds) {
  const struct {
    const char *Text, *Description, *Address;
  } links[] = {
      {"Home#http://example.org/", "Home", "http://example.org/"},
      {"Home#", "Home", ""},
      {"http://example.org/", "", "http://example.org/"},
      {"a#b#c", "a", "b#c"},
      {"", "", ""},
  };
  for (const auto &link : links) {
    std::string description, address;
    SplitHyperLink(link.Text, description, address);
    EXPECT_EQ(description, link.Description) << link.Text;
    EXPECT_EQ(address, link.Address) << link.Text;
  }
  EXPECT_EQ(JoinHyperLink("Home", ""), "Home#");
  EXPECT_EQ(JoinHyperLink("", "x"), "#x");
  EXPECT_EQ(JoinHyperLink("", ""), std::nullopt);

  EXPECT_EQ(BlobSizeText(0), "Size= 0 byte");
  EXPECT_EQ(BlobSizeText(1), "Size= 1 byte");
  EXPECT_EQ(BlobSizeText(2), "Size= 2 bytes");

  EXPECT_EQ(FieldEditorKindOf(database::gdtBlob), TFieldEditorKind::Blob);
  EXPECT_EQ(FieldEditorKindOf(database::gdtHyperLink), TFieldEditorKind::HyperLink);
  EXPECT_EQ(FieldEditorKindOf(database::gdtMemo), TFieldEditorKind::None);
  for (const int kind : {database::gdtPicture, database::gdtLinkedPicture, database::gdtMultiMedia,
                         database::gdtLinkedMultiMedia, database::gdtDocument, database::gdtLinkedDocument}) {
    EXPECT_EQ(FieldEditorKindOf(kind), TFieldEditorKind::FileBlob) << kind;
    EXPECT_EQ(IsEmbeddedFileKind(kind), kind == database::gdtPicture || kind == database::gdtMultiMedia ||
                                            kind == database::gdtDocument)
        << kind;
  }
}

TEST(FieldEditors, ThePopupMemoAsksBeforeCharactersTheCharacterSetLacks) {
  const struct {
    const char *Text, *Charset;
    bool Fits;
    const char *Stored;
  } cases[] = {
      {"Gr\xc3\xbc\xc3\x9f" "e", "WIN1252", true, "Gr\xc3\xbc\xc3\x9f" "e"},
      // Omega is not in WIN1252: going on stores what the set makes of it.
      {"\xce\xa9 ok", "WIN1252", false, "? ok"},
      {"\xce\xa9 ok", "utf-8", true, "\xce\xa9 ok"},
      {"\xce\xa9", "", true, "\xce\xa9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in " + c.Charset);
    EXPECT_EQ(TextFitsCharset(c.Text, c.Charset), c.Fits);
    EXPECT_EQ(c.Fits ? std::string(c.Text) : ThroughCharset(c.Text, c.Charset), c.Stored);
  }
  EXPECT_EQ(CharsetQuestion("WIN1252"),
            "The text cannot be saved because it contains characters outside of the WIN1252 character set.\r\n\r\n"
            "(Character set options are located in the New Project wizard.). Continue Anyway?");
  EXPECT_TRUE(IsMemoCellKind(database::gdtText));
  EXPECT_TRUE(IsMemoCellKind(database::gdtMemo));
  EXPECT_FALSE(IsMemoCellKind(database::gdtInteger));
  EXPECT_FALSE(IsMemoCellKind(database::gdtHyperLink));
  EXPECT_EQ(MemoMaxLength(database::gdtManualGUIDOctets), 38);
  EXPECT_EQ(MemoMaxLength(database::gdtText), 0);
}

} // namespace
} // namespace bravel::dbdesign
