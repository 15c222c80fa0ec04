// Check-out, check-in, the record's fields and the save protocol of items.
#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "project/tests/ProjectFixture.h"

#include <utility>

namespace bravel::project::testing {
namespace {

using database::TStorageRecord;

// Adds nothing to ProjectFixture; it gives the tests below one suite name and serves as the base
// of ItemSaveTest, which builds an open editor on top of the same project.
class ItemRecordTest : public ProjectFixture {};

// Replaces the whole content of one edit stream of a checked-out item. ASSERT_NE needs a void
// function and leaves just this helper, so a test goes on after a null stream, with the failure
// recorded.
void WriteStream(TBRProjectItem &item, int index, const std::string &bytes) {
  foundation::TBRMemoryStream *stream = item.Data->GetEditStream(index);
  ASSERT_NE(stream, nullptr);
  // Clearing first matters when the new bytes are fewer than the old ones: without it the tail of
  // the earlier text would stay behind.
  stream->Clear();
  stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
}

// Reads a stream the way a save of the source does, not through the edit stream, so the item need
// not be checked out. With an editor open the bytes can come from that editor, which is why the
// save tests reset the editor before they compare with the store.
std::string StreamOf(TBRProjectItem &item, int index) {
  foundation::TBRMemoryStream stream;
  item.SaveSourceToStream(&stream, index);
  return std::string(stream.Bytes());
}

// Every part of a record written through a writable check-out comes back
// byte for byte from the store in a project opened anew.
TEST_F(ItemRecordTest, CommittedRecordReadsBackWhole) {
  // The designed component in the written form of the component streams.
  const std::string streams[5] = {"",
                                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<object class=\"TForm\" "
                                  "name=\"Form1\">\r\n    <Left>1</Left>\r\n</object>\r\n",
                                  "unit u;\r\n// \xc3\xa9t\xc3\xa9", "browser <code> & \"quotes\"", "design\ttext"};
  // The test keeps two project objects over one store: this item writes, and its namesake in the
  // reopened project reads with a cache of its own.
  TBRProjectItem &item = Add("Form1", ikForm);
  item.PackageID = "";
  // The first argument asks for a writable copy, the second for the configuration as well. The
  // test writes both the header and the configuration, and a refused check-out would make the
  // checks that follow meaningless, hence ASSERT.
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  // Every field gets its own number, so two swapped fields would show, and markup characters, so a
  // value stored without escaping would not come back. Field 3, for example, must read "value 3
  // <&>".
  for (int field = 1; field <= 9; ++field)
    item.Data->SetField(field, "value " + std::to_string(field) + " <&>");
  item.Data->SetDescription("A form\r\nwith two lines");
  item.Data->GetHeader()->WriteString("FastLookup", "Caption", "First");
  item.Data->GetConfig()->WriteString("Layout", "Width", "640");
  // Both stream loops start at 1. Entry 0 of the array is a filler that keeps the array index
  // equal to the stream index.
  for (int i = 1; i < 5; ++i)
    WriteStream(item, i, streams[i]);
  // False commits the writable copy to the store; true, as used in later tests, drops it.
  item.Data->CheckIn(false);

  // A new project object shares no cache with the first one, so what it reads must have come
  // through the store.
  std::unique_ptr<TBRProject> reopened = OpenProject();
  TBRProjectItem &again = Add("Form1", ikForm, reopened.get());
  // Loading alone is enough for the fields, the description and the header, which are compared
  // next without a check-out being held.
  again.Data->Load(false);
  for (int field = 1; field <= 9; ++field)
    EXPECT_EQ(again.Data->GetField(field), "value " + std::to_string(field) + " <&>") << field;
  EXPECT_EQ(again.Data->GetDescription(), "A form\r\nwith two lines");
  EXPECT_EQ(again.Data->GetHeader()->ReadString("FastLookup", "Caption", ""), "First");
  // The configuration is read under a check-out that asks for it. A read-only one is enough, as
  // nothing is written here.
  ASSERT_TRUE(again.Data->CheckOut(false, true));
  EXPECT_EQ(again.Data->GetConfig()->ReadString("Layout", "Width", ""), "640");
  again.Data->CheckIn(false);
  // The streams are compared after the check-in on purpose: StreamOf has to find them with nothing
  // checked out.
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(StreamOf(again, i), streams[i]) << i;
}

// Check-outs do not nest and are not counted: a second one is turned down, and one check-in ends
// the first whatever was attempted in between.
TEST_F(ItemRecordTest, SecondCheckOutIsRefusedAndOneCheckInEndsTheFirst) {
  TBRProjectItem &item = Add("Module1", ikModule);
  // The configuration is not asked for here, yet the next line expects it, because being writable
  // implies it.
  ASSERT_TRUE(item.Data->CheckOut(true, false));
  EXPECT_TRUE(item.Data->WithConfig) << "a writable check-out reads the configuration";
  // Even a read-only request is refused while a check-out is held, and it must not turn the held
  // copy into a read-only one.
  EXPECT_FALSE(item.Data->CheckOut(false, false));
  EXPECT_TRUE(item.Data->Writable) << "the refused check-out changed nothing";
  // Writing after the refusal shows that the first check-out is still usable and that its changes
  // are committed.
  item.Data->SetVersion("7");
  item.Data->CheckIn(false);
  EXPECT_FALSE(item.Data->IsCheckedOut());
  EXPECT_EQ(item.Data->GetVersion(), "7");
  // There is no check-out left to end here. The test passes only if the call returns normally, so
  // callers may check in once too often.
  item.Data->CheckIn(false);
}

// A discard has to be undone in two places, the cached record and the stored file, so the test
// compares both with their state after an earlier commit.
TEST_F(ItemRecordTest, DiscardedCheckInLeavesStoreAndCacheAsTheyWere) {
  TBRProjectItem &item = Add("Query1", ikQuery);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.Data->SetDescription("kept");
  item.Data->CheckIn(false);
  // The bytes are taken after the first commit, so they already hold "kept" and any write made by
  // the discarded check-in would differ from them.
  const std::string before = FileBytes(StoredFile(item));

  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.Data->SetDescription("dropped");
  // True drops the writable copy, so the description falls back from "dropped" to the committed
  // "kept".
  item.Data->CheckIn(true);
  EXPECT_EQ(item.Data->GetDescription(), "kept");
  EXPECT_EQ(FileBytes(StoredFile(item)), before);
}

// Setters need a writable check-out. The test covers both kinds of build: where assertions are on
// the setter must stop the program, and where they are off it must do nothing.
TEST_F(ItemRecordTest, SetterWithoutCheckOutChangesNothing) {
  TBRProjectItem &item = Add("Table1", ikTable);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.Data->SetDescription("stored");
  item.Data->CheckIn(false);
  const std::string before = FileBytes(StoredFile(item));
  // In a debug build the statement runs in a child process that is expected to die with this text,
  // so the item in this process is untouched. With NDEBUG defined the macro simply runs the
  // statement here, and then the checks below prove that the call had no effect.
  EXPECT_DEBUG_DEATH(item.Data->SetDescription("lost"), "without a check-out");
  EXPECT_DEBUG_DEATH(item.Data->SetServerCacheFreq(5), "without a check-out");
  EXPECT_DEBUG_DEATH(item.Data->SetSystem(true), "without a check-out");
  EXPECT_EQ(item.Data->GetDescription(), "stored");
  EXPECT_EQ(item.Data->GetServerCacheFreq(), 0);
  EXPECT_FALSE(item.Data->IsSystemItem());
  // Loading again replaces the cache by the stored record, so a change that had slipped into the
  // store would show now even if the cache looked right before.
  item.Data->Load(false);
  EXPECT_EQ(item.Data->GetDescription(), "stored");
  EXPECT_EQ(FileBytes(StoredFile(item)), before);
}

// Attributes are bracketed tags in one text field, and cache settings are name=value pairs in
// another. The test checks how the questions and setters of the record read and rewrite these
// texts.
TEST_F(ItemRecordTest, AttributesAndCacheSettings) {
  // One row gives an item name, its attribute text and the four answers expected from them.
  struct TCase {
    const char *Name;
    const char *Attributes;
    bool System, Hidden, Published, PageClass;
  };
  // The second row shows that the case of a tag does not matter. The third has the system tag but
  // is not a system item because of its name, so the answer depends on both. An item counts as
  // published unless its tag says otherwise.
  const TCase cases[] = {
      {"Form1", "", false, false, true, false},
      {"Form1", "[system][HIDDEN]", true, true, true, false},
      {"BRN$Users", "[System]", false, false, true, false},
      {"Page1", "[Unpublished][IsPageClass]", false, false, false, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + c.Attributes);
    TBRProjectItem &item = Add(c.Name, ikForm);
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    // The answers are asked for while the copy is still checked out, so they must follow the field
    // just written and not the committed record.
    item.Data->SetField(ifAttributes, c.Attributes);
    EXPECT_EQ(item.Data->IsSystemItem(), c.System);
    EXPECT_EQ(item.Data->IsHidden(), c.Hidden);
    EXPECT_EQ(item.Data->IsPublished(), c.Published);
    EXPECT_EQ(item.Data->IsPageClass(), c.PageClass);
    // For the "[Unpublished]" row this has to reverse the tag; for the others it must leave a
    // published item published.
    item.Data->SetPublished(true);
    EXPECT_TRUE(item.Data->IsPublished());
    item.Data->CheckIn(true);
    // The first two rows use the same name, so the item has to leave the project before the next
    // pass. Resetting the returned pointer destroys it at once.
    Project->RemoveItem(item).reset();
  }

  TBRProjectItem &item = Add("Web1", ikWebMethod);
  // A setting that was never written reads as 0, and asking for it needs no check-out.
  EXPECT_EQ(item.Data->GetCacheSetting("ServerCacheFreq"), 0);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.Data->SetServerCacheFreq(30);
  EXPECT_EQ(item.Data->GetField(ifCacheSettings), "ServerCacheFreq=30");
  item.Data->SetBrowserCacheStyle(2);
  // Setting a value again replaces it where it stands: ServerCacheFreq goes from 30 to 31 and
  // stays in front of BrowserCacheStyle, with no second entry.
  item.Data->SetServerCacheFreq(31);
  EXPECT_EQ(item.Data->GetField(ifCacheSettings), "ServerCacheFreq=31,BrowserCacheStyle=2");
  item.Data->SetField(ifLanguage, "x");
  EXPECT_EQ(item.Data->GetCodeLanguage(), 0) << "a bad number reads as 0";
  item.Data->CheckIn(true);
}

// The commit protocol with an open editor.
class ItemSaveTest : public ItemRecordTest {
protected:
  // Leaves a committed record with known content, an item editor with two frames, an editor on the
  // project, the unsaved mark set and nothing checked out. Each save test starts from there and
  // compares with "before" and "old server code".
  void SetUp() override {
    // The base has to run first, because the next line already adds an item to the project.
    ItemRecordTest::SetUp();
    Item = &Add("Form1", ikForm);
    ASSERT_TRUE(Item->Data->CheckOut(true, true));
    Item->Data->SetDescription("before");
    WriteStream(*Item, 2, "old server code");
    Item->Data->CheckIn(false);
    auto editor = std::make_unique<TTestEditor>(*Item);
    // The plain pointer is taken before the editor moves into the item below. It and the two frame
    // pointers are valid until Item->Editor is reset.
    Editor = editor.get();
    // The lambda looks at Code when the frame is saved, not when it is built, so it may name the
    // pointer this very statement assigns. It writes to stream 2 of the item, which needs a
    // writable check-out at that time.
    Code = static_cast<TTestFrame *>(&Editor->AddFrame(std::make_unique<TTestFrame>("Code", [this] {
      WriteStream(*Item, 2, Code->Source);
      return true;
    })));
    Browser = static_cast<TTestFrame *>(&Editor->AddFrame(std::make_unique<TTestFrame>("BrowserCode", [this] {
      WriteStream(*Item, 3, Browser->Source);
      return true;
    })));
    // Code is the frame on show, so a flush saves it even when it is not modified. Browser is
    // flushed only when its modified mark is set.
    Code->Visible = true;
    Item->Editor = std::move(editor);
    // The project has an editor of its own that records the commands sent to it; the save tests
    // use the list to see whether it was told.
    ProjectEditor = new TTestEditor(*Project);
    Project->Editor.reset(ProjectEditor);
    // Set last, after the commit above, so a test that finds the mark cleared knows that its own
    // save did it.
    Item->SetUnsaved(true);
  }

  // None of these pointers owns anything: the item belongs to the project, the editors to the item
  // and the project, and the frames to the editor.
  TBRProjectItem *Item = nullptr;
  TTestEditor *Editor = nullptr;
  TTestEditor *ProjectEditor = nullptr;
  TTestFrame *Code = nullptr;
  TTestFrame *Browser = nullptr;
};

// Code is left unmodified on purpose and must be written because it is visible, while Browser has
// to be marked to take part.
TEST_F(ItemSaveTest, SaveCommitsEveryFrameAndTellsTheProjectEditor) {
  Code->Source = "new server code\r\n";
  Browser->Source = "new browser code";
  Browser->Modified = true;
  // The language is held by the editor until the save; 2 must then be found in the committed
  // record as its code language.
  Editor->PendingLanguage = 2;
  Editor->LanguageChanged = true;
  EXPECT_TRUE(Item->Save());
  EXPECT_FALSE(Item->IsUnsaved());
  EXPECT_FALSE(Browser->Modified);
  EXPECT_FALSE(Item->Data->IsCheckedOut());
  EXPECT_EQ(Item->Data->GetCodeLanguage(), 2);
  // Closing the editor makes StreamOf read the stored text instead of the frames. Editor, Code and
  // Browser must not be used after this.
  Item->Editor.reset();
  EXPECT_EQ(StreamOf(*Item, 2), "new server code\r\n");
  EXPECT_EQ(StreamOf(*Item, 3), "new browser code");
  ASSERT_EQ(ProjectEditor->Commands.size(), 1u);
  // The pair holds the command number and the item it concerns, so both are compared at once.
  EXPECT_EQ(ProjectEditor->Commands[0], std::make_pair(4, Item));
  EXPECT_TRUE(Services.Errors.empty());
}

// An exception during the flush must undo everything: the half written stream, the changed
// description and the check-out itself. The text of the exception goes to the services and Save
// answers false instead of raising.
TEST_F(ItemSaveTest, RaisingFlushLeavesStoreUnchangedAndShowsTheError) {
  const std::string before = FileBytes(StoredFile(*Item));
  // Changes both a stream and a field before it raises, so a save that committed or kept a part of
  // the copy would be caught in the store or in the cache.
  Code->Save = [this] {
    WriteStream(*Item, 2, "half written");
    Item->Data->SetDescription("half");
    throw rtl::Exception("Disk full");
    // Gives the lambda its bool result; with the throw alone the return type would be deduced as
    // void.
    return true;
  };
  EXPECT_FALSE(Item->Save());
  EXPECT_EQ(Services.Errors, std::vector<std::string>{"Disk full"});
  EXPECT_EQ(FileBytes(StoredFile(*Item)), before);
  EXPECT_TRUE(Item->IsUnsaved());
  EXPECT_FALSE(Item->Data->IsCheckedOut());
  EXPECT_EQ(Item->Data->GetDescription(), "before") << "the cache is read again from the store";
  // The project editor is told once even though the save failed.
  ASSERT_EQ(ProjectEditor->Commands.size(), 1u);
}

// A frame that answers false is treated differently from one that raises: what was flushed before
// it is committed and no error is shown, but Save answers false and the item stays unsaved.
TEST_F(ItemSaveTest, FailedFrameSaveCommitsWhatWasFlushedAndKeepsUnsaved) {
  Code->Source = "flushed";
  // The mark is needed for the failure to count, because the failed save of an unmodified frame is
  // passed over.
  Browser->Modified = true;
  Browser->Save = [] { return false; };
  EXPECT_FALSE(Item->Save());
  EXPECT_TRUE(Item->IsUnsaved());
  EXPECT_TRUE(Browser->Modified);
  EXPECT_TRUE(Services.Errors.empty());
  Item->Editor.reset();
  EXPECT_EQ(StreamOf(*Item, 2), "flushed");
}

// A frame written before another one raised was never committed: it stays
// modified, so closing the item still asks to save it.
TEST_F(ItemSaveTest, FramesStayModifiedUntilTheRecordIsCommitted) {
  Code->Source = "new server code";
  Code->Modified = true;
  Browser->Modified = true;
  // Code comes first and its save succeeds, then this one raises. Code was therefore written to a
  // copy that is thrown away, and clearing its mark during the flush would lose the text.
  Browser->Save = []() -> bool { throw rtl::Exception("Disk full"); };
  EXPECT_FALSE(Item->Save());
  EXPECT_TRUE(Code->Modified);
  EXPECT_TRUE(Browser->Modified);
  EXPECT_TRUE(Item->IsUnsaved());
  EXPECT_TRUE(Editor->AnyFrameModified());

  // The next save that commits marks both saved.
  Browser->Save = [] { return true; };
  // Code still holds its source, so this save writes it again and the commit finally clears both
  // marks.
  EXPECT_TRUE(Item->Save());
  EXPECT_FALSE(Code->Modified || Browser->Modified);
  Item->Editor.reset();
  EXPECT_EQ(StreamOf(*Item, 2), "new server code");
}

// Calls FlushEditor directly to check which frames it visits and what it answers, without the
// commit around it.
TEST_F(ItemSaveTest, FlushSkipsFramesAfterTheFirstFailure) {
  // The first three members set up the frames; Result is the answer of the flush and BrowserSaves
  // the number of times the second frame was asked to save.
  struct TCase {
    bool CodeModified, CodeFails, BrowserModified;
    bool Result;
    int BrowserSaves;
  };
  const TCase cases[] = {
      {false, false, false, true, 0}, // the visible frame is always flushed; others only when modified
      {false, false, true, true, 1},
      {false, true, true, true, 1},  // an unmodified frame answers true even when its save fails
      {true, true, true, false, 0},  // a modified frame that fails stops the flush
      {true, false, true, true, 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.CodeModified << c.CodeFails << c.BrowserModified);
    int browserSaves = 0;
    Code->Modified = c.CodeModified;
    // These lambdas refer to locals of the current pass, so they may run only within it; the next
    // pass replaces them before it flushes.
    Code->Save = [&] { return !c.CodeFails; };
    Browser->Modified = c.BrowserModified;
    Browser->Save = [&] { return ++browserSaves, true; };
    // The flush is called without Save here, so the test opens the check-out itself and drops it
    // afterwards, leaving the store the same for every row.
    ASSERT_TRUE(Item->Data->CheckOut(true, true));
    EXPECT_EQ(Item->FlushEditor(), c.Result);
    Item->Data->CheckIn(true);
    EXPECT_EQ(browserSaves, c.BrowserSaves);
  }
}

// A reload reads the frames again and throws away their changes, so the modified marks must go as
// well and no check-out may be left.
TEST_F(ItemSaveTest, ReloadLoadsFramesAndClearsModified) {
  Code->Modified = Browser->Modified = true;
  Item->Reload();
  EXPECT_EQ(Code->Loads, 1);
  EXPECT_EQ(Browser->Loads, 1);
  EXPECT_FALSE(Code->Modified || Browser->Modified);
  EXPECT_FALSE(Item->Data->IsCheckedOut());

  // The second reload counts on top of the first: Code goes from 1 to 2, while Browser, which is
  // not visible, stays at 1.
  Item->Hidden = true;
  Item->Reload();
  EXPECT_EQ(Code->Loads, 2);
  EXPECT_EQ(Browser->Loads, 1) << "a hidden editor reloads its visible frame only";
}

TEST_F(ItemRecordTest, SourceOfAClosedItemComesFromTheStore) {
  TBRProjectItem &item = Add("Module1", ikModule);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  WriteStream(item, 2, "stored text");
  item.Data->CheckIn(false);
  // Another writer changes the store behind the cache.
  std::unique_ptr<TBRProject> other = OpenProject();
  // The twin has its own cache, so its commit reaches the store while the first item still
  // remembers the older record.
  TBRProjectItem &twin = Add("Module1", ikModule, other.get());
  ASSERT_TRUE(twin.Data->CheckOut(true, true));
  WriteStream(twin, 2, "newer text");
  twin.Data->CheckIn(false);

  // The stream must be read from the store at the time of the call. An answer taken from what the
  // item knew before would be "stored text".
  EXPECT_EQ(StreamOf(item, 2), "newer text");
  EXPECT_FALSE(item.Data->IsCheckedOut());
}

// The component designer writes stream 1 of an open item with its saving
// mark set, and the mark is down again afterwards, after a failure too.
TEST_F(ItemRecordTest, DesignedComponentsAreWrittenWithTheSavingMarkSet) {
  // Having a component designer makes stream 1 come from WriteComponents instead of the store. The
  // class notes the state of the mark during that call and can be told to fail.
  class TDesignerEditor : public TProjectItemEditor {
  public:
    using TProjectItemEditor::TProjectItemEditor;
    bool HasComponentDesigner() const override { return true; }
    void WriteComponents(rtl::TStream &stream, const std::string &charset) override {
      // Noted before the possible throw, so the failing call can be checked too.
      MarkWhileWriting = SavingMark;
      if (Fail)
        throw rtl::Exception("cannot write");
      stream.WriteText("<?xml version=\"1.0\"?><brn:object charset=\"" + charset + "\" />");
    }
    bool MarkWhileWriting = false;
    bool Fail = false;
  };
  TBRProjectItem &item = Add("Form1", ikForm);
  auto *editor = new TDesignerEditor(item);
  // The item takes ownership; the plain pointer is kept to read the marks while the editor is
  // open.
  item.Editor.reset(editor);
  EXPECT_EQ(StreamOf(item, 1), "<?xml version=\"1.0\"?><brn:object charset=\"utf-8\" />");
  EXPECT_TRUE(editor->MarkWhileWriting);
  EXPECT_FALSE(editor->SavingMark);
  editor->Fail = true;
  // Put back to false so that finding it true below proves that the second call set the mark
  // again.
  editor->MarkWhileWriting = false;
  EXPECT_THROW(StreamOf(item, 1), rtl::Exception);
  EXPECT_TRUE(editor->MarkWhileWriting);
  EXPECT_FALSE(editor->SavingMark);
  EXPECT_FALSE(item.MakingSnapshot);
}

TEST_F(ItemRecordTest, RenameAndDeleteMoveTheStoredRecord) {
  TBRProjectItem &item = Add("Report1", ikReport);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  // A commit with no changes is enough to create the stored file, which the rename and the delete
  // need.
  item.Data->CheckIn(false);
  // Taken before the rename, because the path is worked out from the item's present name.
  const std::string oldFile = StoredFile(item);
  // The blanks around the new name are cut off, so "  Sales " becomes "Sales" in the item as well
  // as in the store.
  item.Data->Rename("  Sales ");
  EXPECT_EQ(item.GetName(), "Sales");
  EXPECT_FALSE(std::filesystem::exists(oldFile));
  EXPECT_TRUE(std::filesystem::exists(StoredFile(item)));
  item.Data->DeleteRecord();
  EXPECT_FALSE(std::filesystem::exists(StoredFile(item)));
  // The record is already gone. The call has to return normally, so deleting twice does no harm.
  item.Data->DeleteRecord();
}

// The member and the header value are two copies of one fact: a commit writes the member into the
// header, and a load sets the member from it.
TEST_F(ItemRecordTest, PackageIDTravelsInTheHeader) {
  TBRProjectItem &item = Add("Widget1", ikWidget);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.PackageID = "{pkg}";
  item.Data->CheckIn(false);
  // Clears just the copy in memory, so only the load can bring the value back.
  item.PackageID.clear();
  item.Data->Load(false);
  EXPECT_EQ(item.PackageID, "{pkg}");

  ASSERT_TRUE(item.Data->CheckOut(true, true));
  item.PackageID.clear();
  item.Data->CheckIn(false);
  // An empty ID removes the key from the header instead of leaving an empty value there.
  EXPECT_FALSE(item.Data->GetHeader()->ValueExists("FastLookup", "PackageID"));
}

TEST_F(ItemRecordTest, LoadShowsTheWaitMessageUnlessHidden) {
  TBRProjectItem &item = Add("Form1", ikForm);
  // The first load shows the message and hides it again, which gives the two entries expected
  // below. The hidden item adds none.
  item.Data->Load(true);
  item.Hidden = true;
  item.Data->Load(true);
  EXPECT_EQ(Services.Waits, (std::vector<std::string>{"Loading \"Form1\"...", "<hide>"}));
}

// Loading the whole project leaves every item as loading it alone does: the
// stored ones with their header values, the unstored one empty, and one that
// is checked out already keeps its own copy.
TEST_F(ItemRecordTest, LoadItemsMatchesLoadingEachItem) {
  struct TCase {
    std::string Name;
    uint8_t Kind;
    std::string PackageID; // "-": never stored
  };
  // The order matters further down: the third item is checked out before the load, and the fourth
  // has no record.
  const std::vector<TCase> cases = {{"Form1", ikForm, ""},
                                    {"Page1", ikPage, "{pkg}"},
                                    {"Report1", ikReport, ""},
                                    {"Lost1", ikForm, "-"},
                                    {"Page2", ikPage, ""}};
  for (const TCase &c : cases) {
    if (c.PackageID == "-")
      continue;
    TBRProjectItem &item = Add(c.Name, c.Kind);
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    item.PackageID = c.PackageID;
    item.Data->SetDescription("about " + c.Name);
    item.Data->SetField(ifVersion, "v-" + c.Name);
    item.Data->GetHeader()->WriteString("FastLookup", "Caption", "caption " + c.Name);
    item.Data->CheckIn(false);
  }

  // Opens a project over the same store, adds an item for every case and loads them together or
  // one by one. The ASSERT inside leaves the lambda only, not the test.
  auto open = [&](bool together, std::unique_ptr<TBRProject> &project) {
    project = OpenProject();
    std::vector<TBRProjectItem *> items;
    for (const TCase &c : cases)
      items.push_back(&Add(c.Name, c.Kind, project.get()));
    // Report1 is held read-only before loading starts, to see that neither way of loading ends
    // that check-out or replaces its copy.
    ASSERT_TRUE(items[2]->Data->CheckOut(false, false));
    if (together) {
      project->LoadItems();
    } else {
      for (TBRProjectItem *item : items)
        item->Data->Load(false);
    }
  };
  std::unique_ptr<TBRProject> each, all;
  open(false, each);
  open(true, all);
  // Both projects got their items in the same order, so items at the same place in the same list
  // are the same record.
  for (int list = 0; list < ItemListCount; ++list) {
    ASSERT_EQ(all->ItemList(list).Count(), each->ItemList(list).Count());
    for (int i = 0; i < all->ItemList(list).Count(); ++i) {
      TBRProjectItem &a = *all->ItemList(list).GetItem(i);
      TBRProjectItem &e = *each->ItemList(list).GetItem(i);
      SCOPED_TRACE(a.GetName());
      EXPECT_EQ(a.PackageID, e.PackageID);
      EXPECT_EQ(a.Data->GetDescription(), e.Data->GetDescription());
      EXPECT_EQ(a.Data->GetVersion(), e.Data->GetVersion());
      EXPECT_EQ(a.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"),
                e.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"));
      EXPECT_EQ(a.Data->IsCheckedOut(), e.Data->IsCheckedOut());
      EXPECT_EQ(a.Data->IsCheckedOut(), a.GetName() == "Report1");
    }
  }
  // Checks against fixed values as well, since two loads that went wrong in the same way would
  // still agree with each other.
  TBRProjectItem &page1 = *all->ItemList(ItemListIndex(ikPage)).GetItem(0);
  EXPECT_EQ(page1.PackageID, "{pkg}");
  EXPECT_EQ(page1.Data->GetDescription(), "about Page1");
  EXPECT_EQ(page1.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"), "caption Page1");
  // The form list holds Form1 and then Lost1, so index 1 is the item without a record.
  TBRProjectItem &lost = *all->ItemList(ItemListIndex(ikForm)).GetItem(1);
  EXPECT_EQ(lost.Data->GetDescription(), "");
}

// An item whose reading of its record fails is left as a single load
// leaves it: checked out, its copy of the record whole.
TEST_F(ItemRecordTest, AnItemThatFailsToReadIsLeftAsASingleLoadLeavesIt) {
  // Raises where the item would take its values from the record, after the record itself has been
  // read.
  class TFailingItem : public TTestItem {
  public:
    using TTestItem::TTestItem;
    void LoadFromRecord() override { throw rtl::Exception("cannot read"); }
  };
  TBRProjectItem &stored = Add("Form1", ikForm);
  ASSERT_TRUE(stored.Data->CheckOut(true, true));
  // The texts are long enough to live outside a string's own buffer, so a copy whose text was
  // moved away would come back empty and be noticed.
  stored.Data->SetDescription("about Form1, a description too long to sit in place");
  stored.Data->SetField(ifVersion, "version of Form1, a text too long to sit in place");
  stored.Data->GetHeader()->WriteString("FastLookup", "Caption", "caption Form1");
  stored.Data->CheckIn(false);

  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "LoadItems" : "Load");
    std::unique_ptr<TBRProject> project = OpenProject();
    // Has the name and kind of the stored item, so the failing item finds that record.
    TBRProjectItem &item = project->AddItem(std::make_unique<TFailingItem>(project.get(), "Form1", ikForm));
    // Both branches are void calls, so one statement can cover the joint load and the single one.
    EXPECT_THROW(together ? project->LoadItems() : item.Data->Load(false), rtl::Exception);
    ASSERT_TRUE(item.Data->IsCheckedOut());
    EXPECT_EQ(item.Data->GetDescription(), "about Form1, a description too long to sit in place");
    EXPECT_EQ(item.Data->GetVersion(), "version of Form1, a text too long to sit in place");
    EXPECT_EQ(item.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"), "caption Form1");
    // Discarding ends the check-out that the failure left open. The cache must then still answer
    // with the stored texts.
    item.Data->CheckIn(true);
    EXPECT_EQ(item.Data->GetDescription(), "about Form1, a description too long to sit in place");
    EXPECT_EQ(item.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"), "caption Form1");
  }
}

// An item that keeps one of its stored facts in a member, as page items do:
// read at every check-out, written back at every check-in.
class TFactItem : public TTestItem {
public:
  using TTestItem::TTestItem;
  // Replaces Title on every read of the record; a header without the key gives an empty title.
  void LoadFromRecord() override {
    TTestItem::LoadFromRecord();
    Title = Data->GetHeader()->ReadString("Facts", "Title", "");
  }
  // Writes Title back whether it changed or not. A value that the holder of the check-out put
  // under the same key would be overwritten here, which is the clash the next test is about.
  void SaveToRecord() override {
    TTestItem::SaveToRecord();
    Data->GetHeader()->WriteString("Facts", "Title", Title);
  }
  std::string Title;
};

// What the holder of a writable copy writes into its header itself is
// committed even where the item writes its own state back over it; what the
// item changed itself is committed too. Read from the cache and from the
// store of a project opened anew.
TEST_F(ItemRecordTest, HeaderValuesWrittenByTheHolderOutliveTheItemsOwnSave) {
  struct TCase {
    std::string Name;
    std::string Stored;      // the title stored before, "-" for a new item
    std::string Written;     // the holder's header value, "-" none, "<del>" deleted
    std::string Member;      // the item's own new title, "-" unchanged
    std::string Title, Other; // committed, "-" for none
  };
  // Where both write the same key the holder wins: "Main" over the item's "Mine". Where they write
  // different keys both survive. In the delete row the member still holds "Old" and writes it
  // back, yet the key must stay deleted.
  const std::vector<TCase> cases = {
      {"NewItemHolderWrites", "-", "Main", "-", "Main", "-"},
      {"StoredItemHolderWrites", "Old", "Main", "-", "Main", "-"},
      {"HolderDeletes", "Old", "<del>", "-", "-", "-"},
      {"ItemChangesItsOwn", "Old", "-", "Mine", "Mine", "-"},
      {"BothWriteTheSameKey", "Old", "Main", "Mine", "Main", "-"},
      {"BothWriteOtherKeys", "Old", "-", "Mine", "Mine", "Kept"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto made = std::make_unique<TFactItem>(Project.get(), c.Name, ikPage);
    TFactItem &item = static_cast<TFactItem &>(Project->AddItem(std::move(made)));
    if (c.Stored != "-") {
      ASSERT_TRUE(item.Data->CheckOut(true, true));
      item.Title = c.Stored;
      item.Data->CheckIn(false);
    }
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    // The check-out has run LoadFromRecord, so the member already holds the stored title before
    // anything is changed.
    EXPECT_EQ(item.Title, c.Stored == "-" ? "" : c.Stored);
    // Belongs to the writable copy, so it is used only up to the check-in.
    foundation::TXMLIniFile &header = *item.Data->GetHeader();
    if (c.Written == "<del>")
      header.DeleteKey("Facts", "Title");
    else if (c.Written != "-")
      header.WriteString("Facts", "Title", c.Written);
    if (c.Other != "-")
      header.WriteString("Facts", "Other", c.Other);
    if (c.Member != "-")
      item.Title = c.Member;
    item.Data->CheckIn(false);

    // The fallback "-" keeps a missing key apart from a key with an empty value.
    auto read = [&](TBRProjectItem &from, const char *key) {
      return from.Data->GetHeader()->ReadString("Facts", key, "-");
    };
    EXPECT_EQ(read(item, "Title"), c.Title);
    EXPECT_EQ(read(item, "Other"), c.Other);
    EXPECT_EQ(item.Title, c.Title == "-" ? "" : c.Title) << "the item reads what was committed";
    std::unique_ptr<TBRProject> reopened = OpenProject();
    TBRProjectItem &again = Add(c.Name, ikPage, reopened.get());
    again.Data->Load(false);
    EXPECT_EQ(read(again, "Title"), c.Title);
    EXPECT_EQ(read(again, "Other"), c.Other);
  }
}

// Reading one item while the project loads may check out and commit
// another: the copy of that one read before is older than its record and
// does not replace what the commit left in its cache.
TEST_F(ItemRecordTest, LoadItemsKeepsACommitMadeWhileItLoads) {
  // Commits another item from inside its own reading, while the project is still loading.
  class TWritingItem : public TTestItem {
  public:
    using TTestItem::TTestItem;
    void LoadFromRecord() override {
      TTestItem::LoadFromRecord();
      if (!Other)
        return;
      // The pointer is cleared before the other item is touched, so reading this item again does
      // not repeat the commit.
      TBRProjectItem *other = std::exchange(Other, nullptr);
      ASSERT_TRUE(other->Data->CheckOut(true, true));
      other->Data->GetHeader()->WriteString("FastLookup", "Caption", "new");
      other->Data->CheckIn(false);
    }
    TBRProjectItem *Other = nullptr;
  };
  auto made = std::make_unique<TWritingItem>(Project.get(), "Form1", ikForm);
  TWritingItem &first = static_cast<TWritingItem &>(Project->AddItem(std::move(made)));
  TBRProjectItem &second = Add("Form2", ikForm);
  ASSERT_TRUE(second.Data->CheckOut(true, true));
  second.Data->GetHeader()->WriteString("FastLookup", "Caption", "old");
  second.Data->CheckIn(false);

  // Set after both items exist and "old" is committed, so the nested commit happens during
  // LoadItems and not earlier.
  first.Other = &second;
  Project->LoadItems();
  ASSERT_EQ(first.Other, nullptr) << "the first item was read before the second";
  // LoadItems may have read the second record while it still said "old"; that older copy must not
  // win over the commit.
  EXPECT_EQ(second.Data->GetHeader()->ReadString("FastLookup", "Caption", "-"), "new");
}

} // namespace
} // namespace bravel::project::testing
