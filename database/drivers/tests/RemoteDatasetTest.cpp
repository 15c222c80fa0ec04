// The remote data set over a library data set of the test's own, which
// records what it is asked: record numbers in the window of buffers, the
// editing flag of first and last moves during notifications, the modified
// state after writes, blob streams' field-change events, field attributes
// and refusals.
#include "database/drivers/RemoteDataset.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace bravel::database {
namespace {

// The library's side of the data set. Base comes first so that the pointer handed to the table's
// functions can be turned back into the whole set by Fake. Some members steer the answers, such as
// Rows, CursorOpen and OpenRefusal; the others record what was asked.
struct TFakeSet {
  brv_remote_dataset Base;
  int Rows = 5;
  // Zero-based row of the library's cursor: -1 stands before the first row and Rows after the
  // last.
  long Position = -1;
  bool CursorOpen = true;
  bool ModifiedAnswer = false;
  // When not empty, open fails with this text.
  std::string OpenRefusal;
  // One entry for each call of first or last, holding the editing flag it came with.
  std::vector<bool> FirstEditing, LastEditing;
  int Shutdowns = 0;
  int StreamsDestroyed = 0;
  // Record buffers allocated and not yet freed, so anything but 0 after closing is a leak or a
  // double release.
  int Buffers = 0;
};

// Valid only for a Base that lies inside a TFakeSet, as its first member.
TFakeSet *Fake(brv_remote_dataset *s) { return reinterpret_cast<TFakeSet *>(s); }

// Travels with each text, so that the receiver gives memory from malloc back to the matching free.
void FreeText(char *data) { std::free(data); }

// Fills a text the receiver has to free and returns false, so a failing operation can return the
// call itself. The length leaves out the terminating zero: "N" takes two bytes and has length 1.
// The field definition below uses it just to hand over a name and ignores the result.
bool Refuse(brv_text *error, const std::string &text) {
  error->data = static_cast<char *>(std::malloc(text.size() + 1));
  std::memcpy(error->data, text.c_str(), text.size() + 1);
  error->length = uint32_t(text.size());
  error->free_text = FreeText;
  return false;
}

// Owner lets the destroy function count on the set, since the stream itself is gone by the time a
// test looks.
struct TFakeStream {
  brv_remote_blob_stream Base;
  TFakeSet *Owner;
};

// The entries are matched by position, so each operation left out needs its nullptr. Reading gives
// no bytes, and writing claims the whole count without storing it.
const brv_remote_blob_stream_vtbl StreamVtbl = {
    [](brv_remote_blob_stream *s) {
      auto *stream = reinterpret_cast<TFakeStream *>(s);
      ++stream->Owner->StreamsDestroyed;
      delete stream;
    },
    [](brv_remote_blob_stream *) { return int64_t(0); },
    nullptr, nullptr,
    [](brv_remote_blob_stream *, void *, int32_t) { return int32_t(0); },
    [](brv_remote_blob_stream *, const void *, int32_t count) { return count; },
    nullptr, nullptr,
};

// Refs starts at 1 for the reference that get_field_def hands to its caller; the release that
// brings it to 0 deletes the object.
struct TFakeFieldDef {
  brv_remote_field_def Base;
  uint32_t Refs = 1;
};

// Every field is the same: named N, an integer, read-only and required. The plain numbers at the
// end arrive in the data set as precision 9 and size 4.
const brv_remote_field_def_vtbl FieldDefVtbl = {
    [](brv_remote_field_def *s) { return ++reinterpret_cast<TFakeFieldDef *>(s)->Refs; },
    [](brv_remote_field_def *s) {
      auto *def = reinterpret_cast<TFakeFieldDef *>(s);
      // Kept in a local because the count cannot be read from the object once it is deleted.
      const uint32_t left = --def->Refs;
      if (left == 0)
        delete def;
      return left;
    },
    [](brv_remote_field_def *, brv_text *name) { Refuse(name, "N"); },
    [](brv_remote_field_def *, int32_t attribute) {
      return attribute == BRV_FA_READ_ONLY || attribute == BRV_FA_REQUIRED;
    },
    [](brv_remote_field_def *) { return int32_t(BRV_FT_INTEGER); },
    [](brv_remote_field_def *) { return int32_t(9); },
    [](brv_remote_field_def *) { return int32_t(4); },
};

// Starts with every entry null and fills in the operations this library offers. Refresh stays
// null, which the last test relies on. The lambdas capture nothing, as a plain function pointer
// requires, so all state is reached through the set passed in.
brv_remote_dataset_vtbl MakeVtbl() {
  brv_remote_dataset_vtbl v{};
  v.add_ref = [](brv_remote_dataset *) { return uint32_t(2); };
  v.release = [](brv_remote_dataset *) { return uint32_t(1); }; // owned by the test
  v.on_new_record = [](brv_remote_dataset *, brv_text *) { return true; };
  v.post = [](brv_remote_dataset *, void *, brv_text *) { return true; };
  v.cancel = [](brv_remote_dataset *, void *, brv_text *) { return true; };
  v.edit = [](brv_remote_dataset *, void *, brv_text *) { return true; };
  v.insert = [](brv_remote_dataset *, void *, brv_text *) { return true; };
  // Goes before the first row, not onto it, so the next BRV_GET_NEXT reads row 0.
  v.first = [](brv_remote_dataset *s, bool editing, brv_text *) {
    Fake(s)->FirstEditing.push_back(editing);
    Fake(s)->Position = -1;
    return true;
  };
  v.last = [](brv_remote_dataset *s, bool editing, brv_text *) {
    Fake(s)->LastEditing.push_back(editing);
    Fake(s)->Position = Fake(s)->Rows;
    return true;
  };
  v.init_field_defs = [](brv_remote_dataset *, brv_text *) { return true; };
  // A record buffer is a single int holding its row number, which is enough to put the cursor back
  // on that row.
  v.set_to_record = [](brv_remote_dataset *s, void *buffer, brv_text *) {
    Fake(s)->Position = *static_cast<int *>(buffer);
    return true;
  };
  v.set_field_data = [](brv_remote_dataset *, const char *, void *, const brv_variant *, brv_text *) { return true; };
  // Reads relative to Position and moves it only on success. With five rows, going on from row 4
  // gives 5, which answers BRV_GET_EOF and leaves the cursor at 4; after last, at 5, BRV_GET_PRIOR
  // reads row 4.
  v.get_record = [](brv_remote_dataset *s, void *buffer, int32_t mode, bool) -> int32_t {
    TFakeSet *self = Fake(s);
    const long next = self->Position + (mode == BRV_GET_NEXT ? 1 : mode == BRV_GET_PRIOR ? -1 : 0);
    if (next < 0)
      return BRV_GET_BOF;
    if (next >= self->Rows)
      return BRV_GET_EOF;
    self->Position = next;
    *static_cast<int *>(buffer) = int(next);
    return BRV_GET_OK;
  };
  v.alloc_record_buffer = [](brv_remote_dataset *s) -> void * {
    ++Fake(s)->Buffers;
    return new int(-1);
  };
  v.free_record_buffer = [](brv_remote_dataset *s, void **buffer) {
    --Fake(s)->Buffers;
    delete static_cast<int *>(*buffer);
    *buffer = nullptr;
  };
  // The cursor goes back before the first row on every open, so a set opened a second time starts
  // again from row 0.
  v.open = [](brv_remote_dataset *s, brv_text *error) {
    Fake(s)->Position = -1;
    return Fake(s)->OpenRefusal.empty() ? true : Refuse(error, Fake(s)->OpenRefusal);
  };
  v.close = [](brv_remote_dataset *, brv_text *) { return true; };
  v.init_record = [](brv_remote_dataset *, void *buffer, brv_text *) {
    *static_cast<int *>(buffer) = -1;
    return true;
  };
  v.set_bookmark_flag = [](brv_remote_dataset *, void *, int32_t) {};
  v.get_record_count = [](brv_remote_dataset *s) { return int32_t(Fake(s)->Rows); };
  v.is_cursor_open = [](brv_remote_dataset *s) { return Fake(s)->CursorOpen; };
  v.get_modified = [](brv_remote_dataset *s) { return Fake(s)->ModifiedAnswer; };
  v.shutdown = [](brv_remote_dataset *s, brv_text *) { ++Fake(s)->Shutdowns; };
  // Whatever the field, the value is the row number in the active buffer, so a test can tell from
  // FieldValue which row it stands on.
  v.get_field_data = [](brv_remote_dataset *, const char *, void *active, brv_variant *value) {
    value->kind = BRV_VT_INT;
    value->integer = *static_cast<int *>(active);
    return true;
  };
  // The caller owns the new stream and ends it through the destroy entry of StreamVtbl.
  v.create_blob_stream = [](brv_remote_dataset *s, const char *, void *, int32_t) -> brv_remote_blob_stream * {
    auto *stream = new TFakeStream{{&StreamVtbl}, Fake(s)};
    return &stream->Base;
  };
  v.get_bookmark_size = [](brv_remote_dataset *) { return int32_t(4); };
  v.get_field_count = [](brv_remote_dataset *) { return int32_t(1); };
  // Makes a new definition at each call and passes its one reference to the caller, who must
  // release it.
  v.get_field_def = [](brv_remote_dataset *, int32_t, brv_remote_field_def **def) {
    *def = &(new TFakeFieldDef{{&FieldDefVtbl}})->Base;
  };
  return v;
}

const brv_remote_dataset_vtbl FakeVtbl = MakeVtbl();

class RemoteDataset : public ::testing::Test {
protected:
  RemoteDataset() { Library.Base.vtbl = &FakeVtbl; }
  // A fixture member, so it outlives the data sets the test bodies create over it, whose
  // destructors still call into it.
  TFakeSet Library;
};

// An open that succeeds without leaving a cursor raises nothing but keeps the set inactive. Its
// count is then 0, although the library would answer 5, and the same object can be opened again
// later.
TEST_F(RemoteDataset, ClosedCursorCountsNothing) {
  Library.CursorOpen = false;
  TRemoteDataset rows(&Library.Base);
  rows.Open();
  EXPECT_FALSE(rows.Active());
  EXPECT_EQ(rows.RecNo(), 0);
  EXPECT_EQ(rows.RecordCount(), 0);
  Library.CursorOpen = true;
  rows.Open();
  EXPECT_EQ(rows.RecordCount(), 5);
  EXPECT_EQ(rows.RecNo(), 1);
}

// Rows are counted from 0 in the field values and from 1 in RecNo, which is the place among the
// buffered records and not in the whole set.
TEST_F(RemoteDataset, RecordNumberIsThePlaceInTheWindow) {
  TRemoteDataset rows(&Library.Base);
  // Smaller than the five rows and set before opening, so that the moves below have to shift the
  // window.
  rows.WindowSize = 3;
  rows.Open();
  for (int i = 0; i < 4; ++i)
    rows.Next();
  // The fifth row, the window holding the third to the fifth.
  EXPECT_EQ(rows.FieldValue("N").Integer, 4);
  EXPECT_EQ(rows.RecNo(), 3);
  // Both moves stay inside the window of rows 2 to 4, so only the place in it changes, from 3 to
  // 1.
  rows.Prior();
  rows.Prior();
  EXPECT_EQ(rows.FieldValue("N").Integer, 2);
  EXPECT_EQ(rows.RecNo(), 1);
  // Before the window's first record the library's cursor goes to it first.
  rows.Prior();
  EXPECT_EQ(rows.FieldValue("N").Integer, 1);
  EXPECT_EQ(rows.RecNo(), 1);
  // Two steps reach row 3 in the window; the third shifts it again and reads row 4. Standing on
  // the last row is not yet the end: Eof needs one more Next that finds nothing, and the current
  // row then stays.
  rows.Next();
  rows.Next();
  rows.Next();
  EXPECT_FALSE(rows.Eof());
  EXPECT_EQ(rows.FieldValue("N").Integer, 4);
  rows.Next();
  EXPECT_TRUE(rows.Eof());
  EXPECT_EQ(rows.FieldValue("N").Integer, 4);
  rows.Close();
  EXPECT_EQ(Library.Buffers, 0);
}

TEST_F(RemoteDataset, MovesDuringEditingNotificationsSayTheyAreEditing) {
  // The notification is a pointer to a member, so one loop can hang the same handler on six
  // different events.
  struct TCase {
    const char *Name;
    std::function<void(TRemoteDataset &)> TRemoteDataset::*Notification;
    bool Editing;
    size_t Count; // of the notification below: two cancels
  };
  const TCase cases[] = {
      {"before post", &TRemoteDataset::BeforePost, true, 1},     {"after post", &TRemoteDataset::AfterPost, false, 1},
      {"before cancel", &TRemoteDataset::BeforeCancel, true, 2}, {"after cancel", &TRemoteDataset::AfterCancel, false, 2},
      {"before insert", &TRemoteDataset::BeforeInsert, true, 1}, {"after insert", &TRemoteDataset::AfterInsert, false, 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Library.FirstEditing.clear();
    Library.LastEditing.clear();
    TRemoteDataset rows(&Library.Base);
    rows.Open();
    // The handler makes one first and one last call each time it runs. As the counts are compared
    // exactly, opening, editing, posting and cancelling must not call the library's first or last
    // themselves.
    rows.*c.Notification = [](TRemoteDataset &set) {
      set.First();
      set.Last();
    };
    // One post, one insert and two cancels, which is where the counts in the table come from.
    rows.Edit();
    rows.Post();
    rows.Edit();
    rows.Cancel();
    rows.Insert();
    rows.Cancel();
    EXPECT_EQ(Library.FirstEditing, std::vector<bool>(c.Count, c.Editing));
    EXPECT_EQ(Library.LastEditing, Library.FirstEditing);
    // Back at zero, so each rise of the depth around a notification was matched by a fall.
    EXPECT_EQ(rows.EditDepth(), 0);
  }
  // Outside any notification.
  Library.FirstEditing.clear();
  TRemoteDataset rows(&Library.Base);
  rows.Open();
  rows.First();
  EXPECT_EQ(Library.FirstEditing, std::vector<bool>{false});
}

TEST_F(RemoteDataset, ModifiedFollowsTheLibraryAfterEveryWrite) {
  TRemoteDataset rows(&Library.Base);
  rows.Open();
  // A write outside editing is refused, which is why Edit comes only after this line.
  EXPECT_THROW(rows.SetFieldValue("N", remote::TValue::OfInteger(1)), rtl::Exception);
  rows.Edit();
  // Going back from true to false shows that the state is taken anew from the library after each
  // write and does not stick once set.
  for (bool answer : {false, true, false}) {
    Library.ModifiedAnswer = answer;
    rows.SetFieldValue("N", remote::TValue::OfInteger(7));
    EXPECT_EQ(rows.Modified(), answer);
  }
}

// The mode given at creation decides, not the bytes: nothing is written here, and the two writing
// modes still report one change.
TEST_F(RemoteDataset, OnlyAWrittenBlobTellsOfAFieldChange) {
  struct TCase {
    int Mode;
    int Events;
  };
  for (const TCase &c : {TCase{BRV_BLOB_READ, 0}, TCase{BRV_BLOB_WRITE, 1}, TCase{BRV_BLOB_READ_WRITE, 1}}) {
    SCOPED_TRACE(c.Mode);
    TRemoteDataset rows(&Library.Base);
    rows.Open();
    rows.Edit();
    std::vector<std::string> changed;
    rows.OnFieldChange = [&](TRemoteDataset &, const std::string &field) { changed.push_back(field); };
    // The counter runs on through all the cases, so each compares with its own starting value.
    const int destroyed = Library.StreamsDestroyed;
    std::unique_ptr<TRemoteBlobStream> stream = rows.CreateBlobStream("Picture", c.Mode);
    ASSERT_NE(stream, nullptr);
    // Destroying the wrapper is the step under test: it ends the library's stream and, for a
    // writing mode, raises the field change.
    stream.reset();
    EXPECT_EQ(Library.StreamsDestroyed, destroyed + 1);
    EXPECT_EQ(changed, std::vector<std::string>(size_t(c.Events), "Picture"));
  }
}

TEST_F(RemoteDataset, FieldDefinitionsCarryTheLibrarysAttributes) {
  TRemoteDataset rows(&Library.Base);
  rows.Open();
  ASSERT_EQ(rows.FieldDefs().size(), 1u);
  // Refers into the list that Close empties below, so it must not be used after that.
  const TRemoteFieldDef &field = rows.FieldDefs()[0];
  EXPECT_TRUE(field.ReadOnly());
  EXPECT_TRUE(field.Required());
  EXPECT_FALSE(field.HasAttribute(BRV_FA_HIDDEN_COLUMN));
  EXPECT_EQ(field.DataType, BRV_FT_INTEGER);
  EXPECT_EQ(field.Size, 4);
  EXPECT_EQ(field.Precision, 9);
  rows.Close();
  EXPECT_TRUE(rows.FieldDefs().empty());
}

TEST_F(RemoteDataset, RefusalsCarryTheLibrarysTextAndShutdownComesOnce) {
  Library.OpenRefusal = "no such table: Ordres";
  {
    // The inner block ends this data set's life, since the shutdown is counted after its
    // destructor has run.
    TRemoteDataset rows(&Library.Base);
    try {
      rows.Open();
      ADD_FAILURE() << "the refusal was not raised";
    } catch (const RemoteException &error) {
      EXPECT_EQ(error.Message(), "no such table: Ordres");
    }
    EXPECT_FALSE(rows.Active());
  }
  EXPECT_EQ(Library.Shutdowns, 1);
  EXPECT_EQ(Library.Buffers, 0);
  // Operations the library does not offer are refused, not called.
  Library.OpenRefusal.clear();
  // The refusal text has to be cleared before this second set opens, because its Open stands
  // outside the try block.
  TRemoteDataset rows(&Library.Base);
  rows.Open();
  try {
    rows.Refresh();
    ADD_FAILURE() << "a missing operation was called";
  } catch (const RemoteException &error) {
    // The message names the operation whose entry MakeVtbl left null.
    EXPECT_EQ(error.Message(), "The driver library's data set does not offer refresh.");
  }
}

} // namespace
} // namespace bravel::database
