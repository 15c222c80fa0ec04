// What file names and file contents tell of items: codes, kinds, companion
// files and text files.
#include <filesystem>

#include <gtest/gtest.h>

#include "project/ItemIterator.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project::testing {
namespace {

TEST(ItemFileCodeTest, CodesByKindAndType) {
  struct TCase {
    int Kind, Type;
    const char *Code; // nullptr: the output is left as it was
  };
  // A nonzero type decides the code in these rows, even for kind 9, which has none of its own.
  // Kind 130, which is 128 + 2, gives the code of kind 2, so the high bit is ignored.
  const TCase cases[] = {
      {0, 0, "Btb"}, {1, 0, "Bqr"}, {2, 0, "Bfr"}, {3, 0, "Brp"}, {4, 0, "Bws"},  {5, 0, "Bkd"},
      {6, 0, "Bvs"}, {7, 0, nullptr}, {8, 0, "Bpg"}, {9, 0, nullptr}, {10, 0, nullptr}, {128 + 2, 0, "Bfr"},
      {9, 1, "Cmp"}, {0, 2, "Dsm"}, {3, 3, "Dbm"}, {5, 7, "Ddm"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Kind << "," << c.Type);
    // Preset so that a failing call can be seen to leave the caller's string alone instead of
    // emptying it.
    std::string code = "untouched";
    EXPECT_EQ(ItemFileCode(c.Kind, c.Type, code), c.Code != nullptr);
    EXPECT_EQ(code, c.Code ? c.Code : "untouched");
  }
}

class ItemFilesTest : public ProjectFixture {
protected:
  // Returns the full path of the file it wrote, so a call can stand directly as the argument of
  // the function under test. The default content is one byte, for tests where only the name
  // matters.
  std::string Make(const std::string &name, const std::string &bytes = "x") {
    WriteFile(Folder + name, bytes);
    return Folder + name;
  }
};

TEST_F(ItemFilesTest, KindOfFile) {
  Make("Orders.Btb");
  Make("Orders.Dsm");
  Make("Lonely.Dbm");
  struct TCase {
    std::string File;
    bool AlsoCodes;
    int Kind;
  };
  // A companion file takes the kind of the item file beside it: Orders.Dsm is a table because
  // Orders.Btb exists. Lonely.Dbm has no such neighbour and falls back to a module, as does
  // Orders.Dsm given without its folder, where nothing can be found beside it. With AlsoCodes
  // false the companion codes are not recognised at all.
  const TCase cases[] = {
      {"a.dsm", false, ikNone},   {"a.BFR", true, ikForm},   {"a.txt", false, ikNone},
      {"a.txt", true, ikGeneric}, {"a.bvs", true, ikGeneric}, {Folder + "Orders.Dsm", true, ikTable},
      {Folder + "Lonely.Dbm", true, ikModule}, {"Orders.Dsm", true, ikModule},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(ItemKindOfFile(c.File, c.AlsoCodes), c.Kind);
  }
  // The lower-case item extensions of every kind with one.
  for (int kind : {ikTable, ikQuery, ikForm, ikReport, ikWebMethod, ikModule, ikPage, ikWidget}) {
    // The key is the name with the kind's extension, such as x.btb for a table, so this loop ties
    // the keys that items are stored under to the kinds read back from file names.
    std::string key = MakeStorageKey(kind, "x");
    SCOPED_TRACE(key);
    EXPECT_EQ(ItemKindOfFile(key, false), kind);
    EXPECT_TRUE(IsItemSourceFile(key, false));
    EXPECT_FALSE(IsLooseFileName(key));
  }
  EXPECT_TRUE(IsLooseFileName("notes.txt"));
  EXPECT_FALSE(IsLooseFileName("App.BVP"));
  // The function answers in the negative: false means that data.BVD is a project binary, and
  // App.bvp is not one.
  EXPECT_FALSE(IsNotProjectBinary("data.BVD"));
  EXPECT_TRUE(IsNotProjectBinary("App.bvp"));
}

TEST_F(ItemFilesTest, CompanionFiles) {
  const std::string form = Make("Main.Bfr");
  Make("Main.Dsm");
  const std::string page = Make("Home.Bpg");
  EXPECT_TRUE(IsCompanionFileSet(form));
  EXPECT_FALSE(IsCompanionFileSet(page)) << "no companion beside it";
  EXPECT_FALSE(IsCompanionFileSet(Make("Main.txt"))) << "not an item code";
  // Type 0 asks for the item file itself and returns it as spelled on disk, Main.Bfr.
  EXPECT_EQ(FindItemSourceFile(Folder + "Main.Dsm", 0), form);
  // Main.Cmp was not created, so for type 1 the path is built from the item's name without
  // requiring that file to exist. The item file itself is required: None.Dsm gives an empty
  // string.
  EXPECT_EQ(FindItemSourceFile(Folder + "Main.Dsm", 1), Folder + "Main.Cmp");
  EXPECT_EQ(FindItemSourceFile(Folder + "None.Dsm", 0), "");
  EXPECT_EQ(FindItemSourceFile(form, 4), "");
}

TEST_F(ItemFilesTest, TextFiles) {
  const std::string utf8Text = "Grüße aus Köln – ½ € 日本語 🙂\r\n";
  std::string utf8Long;
  // The text is repeated well past the part of the file that is examined, so the examined part
  // holds many multi-byte characters and has to end somewhere inside the repetition.
  while (utf8Long.size() < 3000)
    utf8Long += utf8Text;
  struct TCase {
    const char *Name;
    std::string Bytes;
    bool Text;
  };
  // Up to 30 binary bytes are tolerated and the 31st makes the file binary, but bytes behind 2001
  // plain ones no longer count. Bytes that form no valid UTF-8, such as a lone E9 or anything
  // built on C0, count as binary; the three-byte character starting at offset 2000 must not count
  // merely because it may be cut.
  const TCase cases[] = {
      {"empty", "", true},
      {"plain", std::string(5000, 'a'), true},
      {"30 binary", std::string(30, '\x01') + "abc", true},
      {"31 binary", std::string(31, '\x01') + "abc", false},
      {"31 binary after the sample", std::string(2001, 'a') + std::string(31, '\x01'), true},
      {"utf-8", utf8Long, true},
      {"latin-1", std::string(40, '\xe9'), false},
      {"overlong utf-8", std::string(40, '\xc0') + std::string(40, '\x80'), false},
      {"utf-8 cut at the sample end", std::string(2000, 'a') + "\xe2\x82\xac", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsTextFile(Make("sample.dat", c.Bytes)), c.Text);
  }
  EXPECT_FALSE(IsTextFile(Folder + "missing.txt"));
}

// A UTF-8 text file opened outside the project becomes a loose text item
// with the file's bytes as its source.
TEST_F(ItemFilesTest, Utf8TextFileOpensAsLooseItem) {
  const std::string text = "Überschrift: Grüße – 日本語\r\nzweite Zeile\r\n";
  const std::string file = Make("Notizen.txt", text);
  TBRMiscProject &misc = Manager.GetMiscProject();
  TBRProjectItem *item = misc.AddLooseFile(file);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Kind, ikModule);
  EXPECT_TRUE(item->IsLooseFile());
  foundation::TBRMemoryStream stream;
  // The comparison below is byte for byte, so the CRLF line ends and the multi-byte characters
  // have to pass through the item unchanged.
  item->SaveSourceToStream(&stream, 2);
  EXPECT_EQ(std::string(stream.Bytes()), text);
  EXPECT_EQ(misc.AddLooseFile(Folder + "NOTIZEN.TXT"), item) << "the same file opens the same item";
  // 64 control bytes are beyond the 30 that a text file may hold, so no item is made and null is
  // returned.
  EXPECT_EQ(misc.AddLooseFile(Make("blob.bin", std::string(64, '\x02'))), nullptr);
}

} // namespace
} // namespace bravel::project::testing

namespace bravel::project {
namespace {

// The thumbnail file of a designed item: where it goes, what it holds once
// inflated, and what a damaged or foreign file reads as.
class ThumbnailFileTest : public testing::ProjectFixture {};

TEST_F(ThumbnailFileTest, PicturesSurviveTheFileAndForeignFilesReadEmpty) {
  TBRProjectItem &form = Add("A.B", ikForm);
  TBRProjectItemMetaContent &content = *form.MetaContent;
  // The part after the last dot of the name is replaced like an extension, so A.B gives A.Btc and
  // not A.B.Btc.
  EXPECT_EQ(content.GetFileName(), Folder + "_AppCache/MetaContent/A.Btc");
  content.SaveToFile(); // empty: nothing written
  EXPECT_FALSE(std::filesystem::exists(Folder + "_AppCache"));

  // The length is given because the text has a zero byte inside: 4 + 1 + 4 = 9. Without it the
  // string would end at "snap".
  content.Snapshot = std::string("snap\0shot", 9);
  content.RenderedSnapshot = "rendered";
  content.SaveToFile();
  std::string inflated = content.WriteContent();
  EXPECT_EQ(inflated.substr(0, 18), "BRNMetaContent.1.1");
  // After the 18-character tag comes the first picture's length as four bytes, lowest first: 9 for
  // the nine bytes stored above.
  EXPECT_EQ(inflated.substr(18, 4), std::string("\x09\0\0\0", 4));
  // Emptied first, so that the values compared below can only have come from the file.
  content.Clear();
  content.LoadFromFile();
  ASSERT_FALSE(content.IsEmpty());
  EXPECT_EQ(*content.Snapshot, std::string("snap\0shot", 9));
  EXPECT_EQ(*content.RenderedSnapshot, "rendered");
  // The file is one zlib stream (default level header).
  std::string file = testing::FileBytes(content.GetFileName());
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(uint8_t(file[0]), 0x78);

  struct TCase {
    const char *What;
    std::string Content;
  };
  // The first content is well formed except for its tag. The second has 18 + 4 + 2 = 24 bytes: its
  // length field promises 9 bytes but only 2 follow.
  const TCase cases[] = {
      {"another tag", "BRNMetaContent.1.0" + std::string("\x01\0\0\0x\x01\0\0\0y", 10)},
      {"cut short", std::string("BRNMetaContent.1.1\x09\0\0\0sn", 24)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    content.ReadContent(c.Content);
    // Unreadable content sets both pictures to empty strings, which is not the same as having
    // none, so IsEmpty stays false and the pictures may be dereferenced.
    EXPECT_FALSE(content.IsEmpty());
    EXPECT_EQ(content.Snapshot->size() + content.RenderedSnapshot->size(), 0u);
  }
  // A file that is no zlib stream reads as two empty pictures.
  testing::WriteFile(content.GetFileName(), "not compressed");
  content.LoadFromFile();
  // The fallback "x" tells the two states apart: an absent picture would give "x", an empty one
  // gives "".
  EXPECT_EQ(content.Snapshot.value_or("x"), "");
  content.DeleteFile();
  EXPECT_FALSE(std::filesystem::exists(Folder + "_AppCache/MetaContent/A.Btc"));
  content.LoadFromFile();
  EXPECT_TRUE(content.IsEmpty());
}

// Services whose snapshot of a designed item is two short pictures.
class TSnapshotServices : public testing::TRecordingProjectServices {
public:
  // The item's name goes into both pictures, so the test can tell whose snapshot reached the file
  // and that the two were not swapped.
  void MakeSnapshot(TBRProjectItem &item) override {
    item.MetaContent->Snapshot = "recorded " + item.GetName();
    item.MetaContent->RenderedSnapshot = "rendered " + item.GetName();
  }
};

TEST_F(ThumbnailFileTest, SavingADesignedItemKeepsItsSnapshotInTheCacheFolder) {
  TSnapshotServices snapshots;
  TBRProjectItem &form = Add("Form1", ikForm);
  TBRProjectItem &module = Add("Util", ikModule);
  EXPECT_TRUE(form.Save()) << ::testing::PrintToString(snapshots.Errors);
  EXPECT_TRUE(module.Save());
  std::string file = Folder + "_AppCache/MetaContent/Form1.Btc";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(Folder + "_AppCache/MetaContent/Util.Btc"));
  // A second content object for the same form, so the pictures are read from disk and not from
  // what the snapshot left in memory.
  TBRProjectItemMetaContent read(form);
  read.LoadFromFile();
  EXPECT_EQ(read.Snapshot.value_or(""), "recorded Form1");
  EXPECT_EQ(read.RenderedSnapshot.value_or(""), "rendered Form1");
}

} // namespace
} // namespace bravel::project
