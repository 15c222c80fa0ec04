/*
 * Presents a driver library's data set as a scrolling cursor over a small window of record
 * buffers, and wraps the library's blob streams. Open, moves, edits and searches call slots of the
 * library's operation table, and failures come back as RemoteException through Check. FBuffers
 * holds the window, FCount its length and FActive the current record in it, while FSpare keeps
 * buffers for reuse. Jumps such as SetRecNo, Refresh, Locate and GotoBookmark move the library's
 * cursor first and then rebuild the window with ReadCurrent. Insert, Append, Post and Cancel run
 * between notifications counted in FEditDepth.
 */
#include "database/drivers/RemoteDataset.h"

#include <algorithm>

#include "foundation/BRUtils.h"

namespace bravel::database {

using remote::TakeText;
using remote::TValue;

namespace {

// Marked noreturn because BRV_CALL relies on it: the default value written after it in the macro's
// comma expression is there for its type and is not reached.
[[noreturn]] void Missing(const char *name) {
  throw RemoteException(std::string("The driver library's data set does not offer ") + name + ".");
}

// Calls a slot with the data set as first argument, or raises when the slot is empty. The decltype
// branch gives both sides of the conditional the same type, void included, and its arguments are
// not evaluated, so an argument with side effects runs once. FDataSet must hold an object, since
// V() dereferences it without a test.
#define BRV_CALL(slot, ...)                                                                                          \
  (FDataSet.V().slot ? FDataSet.V().slot(FDataSet.Get(), __VA_ARGS__) : (Missing(#slot), decltype(FDataSet.V().slot( \
                                                                                             FDataSet.Get(),         \
                                                                                             __VA_ARGS__))()))
// The same for slots that take nothing but the data set; a separate macro avoids the trailing
// comma an empty argument list would leave.
#define BRV_CALL0(slot)                                                                                              \
  (FDataSet.V().slot ? FDataSet.V().slot(FDataSet.Get()) : (Missing(#slot), decltype(FDataSet.V().slot(FDataSet.Get()))()))

} // namespace

// ---------------------------------------------------------------------------
// Blob stream

TRemoteBlobStream::TRemoteBlobStream(brv_remote_blob_stream *inner, int mode, TRemoteDataset &dataSet,
                                     std::string field)
    : FInner(inner), FMode(mode), FDataSet(dataSet), FField(std::move(field)) {}

// The library's stream is destroyed before the data set hears of the change, so the modified state
// is asked for after the stream has finished. FDataSet is a reference, so the data set has to
// outlive its streams.
TRemoteBlobStream::~TRemoteBlobStream() {
  if (FInner && FInner->vtbl && FInner->vtbl->destroy)
    FInner->vtbl->destroy(FInner);
  // A stream opened for reading alone changes nothing, so no field change is announced for it.
  if (FMode == BRV_BLOB_WRITE || FMode == BRV_BLOB_READ_WRITE) {
    try {
      FDataSet.FieldChanged(FField);
    } catch (...) {
      // A destructor reports nothing; the next write or post shows it.
    }
  }
}

// Unlike the data set's BRV_CALL, the stream methods treat an empty slot as a do-nothing operation
// that answers 0. They use FInner->vtbl untested; CreateBlobStream has checked it before making
// the stream.
int64_t TRemoteBlobStream::Size() { return FInner->vtbl->get_size ? FInner->vtbl->get_size(FInner) : 0; }
void TRemoteBlobStream::SetSize(int32_t size) {
  if (FInner->vtbl->set_size32)
    FInner->vtbl->set_size32(FInner, size);
}
void TRemoteBlobStream::SetSize64(int64_t size) {
  if (FInner->vtbl->set_size64)
    FInner->vtbl->set_size64(FInner, size);
}
int32_t TRemoteBlobStream::Read(void *buffer, int32_t count) {
  if (count <= 0 || !FInner->vtbl->read)
    return 0;
  const int32_t read = FInner->vtbl->read(FInner, buffer, count);
  // A library answering more than it was given room for is not believed.
  if (read < 0 || read > count)
    throw RemoteException("The driver library's blob stream answered an impossible length.");
  return read;
}
int32_t TRemoteBlobStream::Write(const void *buffer, int32_t count) {
  return count > 0 && FInner->vtbl->write ? FInner->vtbl->write(FInner, buffer, count) : 0;
}
int32_t TRemoteBlobStream::Seek(int32_t offset, uint16_t origin) {
  return FInner->vtbl->seek32 ? FInner->vtbl->seek32(FInner, offset, origin) : 0;
}
int64_t TRemoteBlobStream::Seek64(int64_t offset, uint16_t origin) {
  return FInner->vtbl->seek64 ? FInner->vtbl->seek64(FInner, offset, origin) : 0;
}

// ---------------------------------------------------------------------------
// Data set

TRemoteDataset::TRemoteDataset(brv_remote_dataset *dataSet, std::shared_ptr<void> library)
    : FLibrary(std::move(library)) {
  // Checked before anything else because V(), and with it each later call, dereferences this
  // table.
  if (!dataSet || !dataSet->vtbl)
    throw RemoteException("The driver library gave a data set without operations.");
  // FDataSet gives up one reference when it goes, so one is taken for it here; the caller's own
  // reference stays the caller's.
  if (dataSet->vtbl->add_ref)
    dataSet->vtbl->add_ref(dataSet);
  FDataSet = remote::TRef<brv_remote_dataset>(dataSet);
  FBookmarkSize = FDataSet.V().get_bookmark_size ? FDataSet.V().get_bookmark_size(dataSet) : 0;
  // The size becomes the length of the vector in GetBookmark, where a negative number would turn
  // into a huge size_t. Raising here skips the destructor body, but FDataSet is already set and
  // still releases its reference.
  if (FBookmarkSize < 0 || FBookmarkSize > 4096)
    throw RemoteException("The driver library's data set answered an impossible bookmark size.");
}

// Buffers go back first, while the library's data set is still in working order; shutdown comes
// next, and the reference is released afterwards with the members.
TRemoteDataset::~TRemoteDataset() {
  FreeBuffers();
  if (FDataSet && FDataSet.V().shutdown) {
    brv_text text{};
    FDataSet.V().shutdown(FDataSet.Get(), &text);
    // TakeText runs even though the text is dropped, because it frees the library's memory. It can
    // raise, for instance on a text over the limit, and an exception leaving a destructor would
    // end the program.
    try {
      (void)TakeText(text, true);
    } catch (...) {
      // The text is ignored, whatever it is.
    }
  }
}

// Callers pass the slot's answer and the error text it filled in one expression; that works
// because error is a reference and is read after the call. The text is taken before ok is looked
// at, so it is freed on success too, and a text that TakeText refuses raises even when ok is true.
void TRemoteDataset::Check(bool ok, brv_text &error) {
  std::string text = TakeText(error);
  if (!ok)
    throw RemoteException(text);
}

// The caller must put the buffer into FBuffers or FSpare, as FreeBuffers finds nothing outside
// those two lists.
void *TRemoteDataset::NewBuffer() {
  if (!FSpare.empty()) {
    void *buffer = FSpare.back();
    FSpare.pop_back();
    return buffer;
  }
  void *buffer = BRV_CALL0(alloc_record_buffer);
  if (!buffer)
    throw RemoteException("The driver library gave no record buffer.");
  return buffer;
}

// The library allocated the buffers, so they are handed back to it and not deleted here.
// Afterwards no pointer from ActiveBuffer taken earlier may be used.
void TRemoteDataset::FreeBuffers() {
  if (!FDataSet || !FDataSet.V().free_record_buffer)
    return;
  for (void *buffer : FBuffers)
    FDataSet.V().free_record_buffer(FDataSet.Get(), &buffer);
  for (void *buffer : FSpare)
    FDataSet.V().free_record_buffer(FDataSet.Get(), &buffer);
  FBuffers.clear();
  FSpare.clear();
  FCount = 0;
  FActive = 0;
}

// Moves the buffers to FSpare instead of freeing them, so the next fetch needs no new allocation.
// FEof and FBof are left alone; the caller sets them.
void TRemoteDataset::ClearWindow() {
  for (void *buffer : FBuffers)
    FSpare.push_back(buffer);
  FBuffers.clear();
  FCount = 0;
  FActive = 0;
}

// Rebuilds the window as the single record under the library's cursor, for use after the library
// has moved by itself. When there is no such record the window stays empty, and both FEof and FBof
// are true.
void TRemoteDataset::ReadCurrent() {
  ClearWindow();
  void *buffer = NewBuffer();
  if (BRV_CALL(get_record, buffer, BRV_GET_CURRENT, false) == BRV_GET_OK) {
    FBuffers.push_back(buffer);
    FCount = 1;
    FEof = FBof = false;
  } else {
    FSpare.push_back(buffer);
    FEof = FBof = true;
  }
}

void TRemoteDataset::BuildFieldDefs() {
  FFieldDefs.clear();
  brv_text error{};
  Check(BRV_CALL(init_field_defs, &error), error);
  const int count = BRV_CALL0(get_field_count);
  for (int i = 0; i < count; ++i) {
    // Declared inside the loop so that each definition's reference is released before the next one
    // is fetched.
    remote::TRef<brv_remote_field_def> def;
    BRV_CALL(get_field_def, i, def.Out());
    // A definition the library does not give is skipped, so positions in FFieldDefs can be lower
    // than the library's own field indexes.
    if (!def)
      continue;
    TRemoteFieldDef field;
    brv_text name{};
    if (def.V().get_name)
      def.V().get_name(def.Get(), &name);
    field.Name = TakeText(name);
    field.DataType = def.V().get_data_type ? def.V().get_data_type(def.Get()) : BRV_FT_UNKNOWN;
    field.Size = def.V().get_size ? def.V().get_size(def.Get()) : 0;
    // Attribute n becomes bit n: a field with attributes 0 and 2 gets 1 | 4 = 5.
    for (int attribute = 0; attribute <= BRV_FA_FIXED; ++attribute)
      if (def.V().has_attribute && def.V().has_attribute(def.Get(), attribute))
        field.Attributes = uint8_t(field.Attributes | (1u << attribute));
    field.Precision = def.V().get_precision ? def.V().get_precision(def.Get()) : 0;
    FFieldDefs.push_back(std::move(field));
  }
}

void TRemoteDataset::Open() {
  if (Active())
    return;
  brv_text error{};
  Check(BRV_CALL(open, &error), error);
  // A library may report success without a cursor; the data set then does not enter Browse and no
  // field definitions are read.
  if (!BRV_CALL0(is_cursor_open))
    return;
  BuildFieldDefs();
  FState = TRemoteState::Browse;
  FModified = false;
  // The cursor stands before the first record.
  ClearWindow();
  FBof = true;
  FEof = false;
  Next();
  // Next cleared FBof when it fetched a record, yet the data set now stands on the first one, so
  // the flag is set again. With no records Next has set FEof, and both flags are true.
  FBof = true;
}

void TRemoteDataset::Close() {
  if (!Active())
    return;
  brv_text error{};
  // The answer is kept and checked at the very end, so buffers, definitions and state are reset
  // even when the library reports that closing failed.
  const bool ok = BRV_CALL(close, &error);
  FreeBuffers();
  FFieldDefs.clear();
  FState = TRemoteState::Inactive;
  FEof = FBof = true;
  Check(ok, error);
}

// When two definitions match the name the first one wins; -1 means none does.
int TRemoteDataset::FieldIndex(const std::string &name) const {
  for (size_t i = 0; i < FFieldDefs.size(); ++i)
    if (foundation::IsSameText(FFieldDefs[i].Name, name))
      return int(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Moving

void TRemoteDataset::First() {
  // The flag tells the library whether the move comes from inside a notification or an edit step:
  // a BeforePost handler calling First passes true, an AfterPost handler outside any other
  // notification passes false.
  brv_text error{};
  Check(BRV_CALL(first, FEditDepth > 0, &error), error);
  ClearWindow();
  FEof = false;
  // The window is empty here, so Next skips set_to_record and fetches the record that follows the
  // library's new position.
  Next();
  FBof = true;
}

void TRemoteDataset::Last() {
  brv_text error{};
  Check(BRV_CALL(last, FEditDepth > 0, &error), error);
  ClearWindow();
  FBof = false;
  // The mirror of First: with an empty window Prior fetches the record before the library's
  // position, and FEof is set afterwards because Prior clears it.
  Prior();
  FEof = true;
}

// Steps inside the window when it can and asks the library only at its end. If the library has no
// further record, the window and FActive stay as they are and FEof alone tells the caller.
void TRemoteDataset::Next() {
  if (FActive + 1 < FCount) {
    ++FActive;
    FBof = false;
    return;
  }
  // The library's cursor goes to the window's last record before it moves.
  if (FCount > 0) {
    brv_text error{};
    Check(BRV_CALL(set_to_record, FBuffers[size_t(FCount - 1)], &error), error);
  }
  void *buffer = NewBuffer();
  if (BRV_CALL(get_record, buffer, BRV_GET_NEXT, true) != BRV_GET_OK) {
    FSpare.push_back(buffer);
    FEof = true;
    return;
  }
  // A full window drops its oldest record. With WindowSize 3 and FCount 3, the front goes to
  // FSpare, FCount falls to 2, the new record lands at index 2 and FCount is 3 again. A WindowSize
  // below 1 counts as 1.
  if (FCount >= std::max(1, WindowSize)) {
    FSpare.push_back(FBuffers.front());
    FBuffers.erase(FBuffers.begin());
    --FCount;
  }
  FBuffers.push_back(buffer);
  FActive = FCount++;
  FEof = FBof = false;
}

void TRemoteDataset::Prior() {
  if (FActive > 0) {
    --FActive;
    FEof = false;
    return;
  }
  // The library's cursor may stand at the window's other end after earlier Next calls, so it is
  // set to the first record before stepping back.
  if (FCount > 0) {
    brv_text error{};
    Check(BRV_CALL(set_to_record, FBuffers.front(), &error), error);
  }
  void *buffer = NewBuffer();
  if (BRV_CALL(get_record, buffer, BRV_GET_PRIOR, true) != BRV_GET_OK) {
    FSpare.push_back(buffer);
    FBof = true;
    return;
  }
  // Here the far end is dropped, since the new record goes in at the front. Those later records
  // are fetched again when Next reaches the window's end.
  if (FCount >= std::max(1, WindowSize)) {
    FSpare.push_back(FBuffers.back());
    FBuffers.pop_back();
    --FCount;
  }
  FBuffers.insert(FBuffers.begin(), buffer);
  ++FCount;
  FActive = 0;
  FEof = FBof = false;
}

int TRemoteDataset::RecNo() {
  if (!FDataSet || !FDataSet.V().is_cursor_open || !FDataSet.V().is_cursor_open(FDataSet.Get()))
    return 0;
  return FActive + 1;
}

void TRemoteDataset::SetRecNo(int value) {
  brv_text error{};
  Check(BRV_CALL(set_rec_no, value, &error), error);
  ReadCurrent();
}

int TRemoteDataset::RecordCount() {
  if (!FDataSet || !FDataSet.V().is_cursor_open || !FDataSet.V().is_cursor_open(FDataSet.Get()))
    return 0;
  return BRV_CALL0(get_record_count);
}

void TRemoteDataset::Refresh() {
  brv_text error{};
  Check(BRV_CALL(refresh, &error), error);
  ReadCurrent();
}

// ---------------------------------------------------------------------------
// Values

TValue TRemoteDataset::FieldValue(const std::string &field, bool nativeFormat) {
  void *active = ActiveBuffer();
  if (!active)
    return TValue::Null();
  brv_variant value{};
  const bool present = nativeFormat ? BRV_CALL(get_field_data_native, field.c_str(), active, &value, true)
                                    : BRV_CALL(get_field_data, field.c_str(), active, &value);
  // Taken whether or not the field is present, because this is what frees text the library may
  // have put in the variant.
  TValue taken = remote::TakeValue(value);
  return present ? taken : TValue::Null();
}

void TRemoteDataset::SetFieldValue(const std::string &field, const TValue &value, bool nativeFormat) {
  if (FState != TRemoteState::Edit && FState != TRemoteState::Insert)
    throw rtl::Exception("Dataset not in edit or insert mode");
  // Refused before the library sees it, so that a text the library gets from here is well-formed.
  if (value.Kind == BRV_VT_TEXT && !remote::IsValidUTF8(value.Text))
    throw rtl::Exception("The value of " + field + " is not valid UTF-8.");
  // The variant borrows value's text and is valid for this call alone; value must stay unchanged
  // until the call returns.
  brv_variant lent = remote::LendValue(value);
  brv_text error{};
  const bool ok = nativeFormat ? BRV_CALL(set_field_data_native, field.c_str(), ActiveBuffer(), &lent, true, &error)
                               : BRV_CALL(set_field_data, field.c_str(), ActiveBuffer(), &lent, &error);
  Check(ok, error);
  FModified = BRV_CALL0(get_modified);
}

// Tests the slot by hand instead of using BRV_CALL0, so a library without get_modified does not
// stop the OnFieldChange handler from running.
void TRemoteDataset::FieldChanged(const std::string &field) {
  if (FDataSet && FDataSet.V().get_modified)
    FModified = FDataSet.V().get_modified(FDataSet.Get());
  if (OnFieldChange)
    OnFieldChange(*this, field);
}

// ---------------------------------------------------------------------------
// Editing

void TRemoteDataset::EnterNotification(const std::function<void(TRemoteDataset &)> &handler) {
  // Raised before the handler runs, so moves the handler makes already count as inside the
  // notification.
  ++FEditDepth;
  if (handler)
    handler(*this);
}

void TRemoteDataset::LeaveNotification(const std::function<void(TRemoteDataset &)> &handler) {
  // Lowered before the handler runs, so an after handler finds the depth it had before the
  // operation began.
  --FEditDepth;
  if (handler)
    handler(*this);
}

namespace {
// Runs body between the before and after notifications; the depth falls
// again when body or the before notification fails.
template <class Body> void Notified(int &depth, const std::function<void()> &enter, Body body) {
  // On success the depth stays one higher than kept, and the caller's LeaveNotification takes it
  // down. On failure that call is not reached, so the depth is put back here; otherwise First and
  // Last would go on passing true.
  const int kept = depth;
  try {
    enter();
    body();
  } catch (...) {
    depth = kept;
    throw;
  }
}
} // namespace

void TRemoteDataset::Insert() {
  if (!Active())
    throw rtl::Exception("Cannot perform this operation on a closed dataset");
  Notified(FEditDepth, [&] { EnterNotification(BeforeInsert); }, [&] {
    void *buffer = NewBuffer();
    brv_text error{};
    bool ok = BRV_CALL(init_record, buffer, &error);
    if (!ok) {
      // The buffer is not in the window yet, so it goes to the spares before Check raises;
      // otherwise it would belong to no list.
      FSpare.push_back(buffer);
      Check(ok, error);
    }
    (void)TakeText(error, true);
    // The new record takes the active one's place and pushes it back: with FActive 1 of 3, it sits
    // at index 1, the old record at 2, and FCount becomes 4. The window is not trimmed to
    // WindowSize here.
    const int place = FCount > 0 ? FActive : 0;
    FBuffers.insert(FBuffers.begin() + place, buffer);
    ++FCount;
    FActive = place;
    BRV_CALL(set_bookmark_flag, buffer, BRV_BM_INSERTED);
    Check(BRV_CALL(insert, buffer, &error), error);
    Check(BRV_CALL(on_new_record, &error), error);
    FState = TRemoteState::Insert;
    FModified = false;
  });
  LeaveNotification(AfterInsert);
}

void TRemoteDataset::Append() {
  if (!Active())
    throw rtl::Exception("Cannot perform this operation on a closed dataset");
  Notified(FEditDepth, [&] { EnterNotification(BeforeInsert); }, [&] {
    brv_text error{};
    Check(BRV_CALL(last, true, &error), error);
    // The new record follows the last one, which need not be in the present window, so the window
    // starts over with the new record alone.
    ClearWindow();
    void *buffer = NewBuffer();
    bool ok = BRV_CALL(init_record, buffer, &error);
    if (!ok) {
      FSpare.push_back(buffer);
      Check(ok, error);
    }
    (void)TakeText(error, true);
    FBuffers.push_back(buffer);
    FCount = 1;
    FActive = 0;
    BRV_CALL(set_bookmark_flag, buffer, BRV_BM_EOF);
    Check(BRV_CALL(insert, buffer, &error), error);
    Check(BRV_CALL(on_new_record, &error), error);
    FState = TRemoteState::Insert;
    FModified = false;
    FEof = FBof = false;
  });
  LeaveNotification(AfterInsert);
}

void TRemoteDataset::Edit() {
  if (FState == TRemoteState::Edit || FState == TRemoteState::Insert)
    return;
  // Asking for the buffer also covers an open data set without records, which has nothing to edit.
  if (!ActiveBuffer())
    throw rtl::Exception("There is no record to edit");
  brv_text error{};
  Check(BRV_CALL(edit, ActiveBuffer(), &error), error);
  FState = TRemoteState::Edit;
  FModified = false;
}

void TRemoteDataset::Post() {
  if (FState != TRemoteState::Edit && FState != TRemoteState::Insert)
    return;
  Notified(FEditDepth, [&] { EnterNotification(BeforePost); }, [&] {
    brv_text error{};
    // The state falls back to Browse after the library has accepted the record. If it refuses,
    // Check raises first and the data set stays in Edit or Insert, so the caller can correct the
    // values or cancel.
    Check(BRV_CALL(post, ActiveBuffer(), &error), error);
    FState = TRemoteState::Browse;
    FModified = false;
  });
  LeaveNotification(AfterPost);
}

void TRemoteDataset::Cancel() {
  if (FState != TRemoteState::Edit && FState != TRemoteState::Insert)
    return;
  Notified(FEditDepth, [&] { EnterNotification(BeforeCancel); }, [&] {
    brv_text error{};
    // Remembered up front because an inserted record has to leave the window, while an edited one
    // keeps its place.
    const bool inserting = FState == TRemoteState::Insert;
    Check(BRV_CALL(cancel, ActiveBuffer(), &error), error);
    if (inserting && FCount > 0) {
      FSpare.push_back(FBuffers[size_t(FActive)]);
      FBuffers.erase(FBuffers.begin() + FActive);
      --FCount;
      // Keeps FActive inside the shortened window. Cancelling at index 2 of 3 leaves FCount 2 and
      // gives min(2, 1) = 1; cancelling the sole record gives min(0, -1) = -1, raised to 0.
      FActive = std::max(0, std::min(FActive, FCount - 1));
    }
    FState = TRemoteState::Browse;
    FModified = false;
  });
  LeaveNotification(AfterCancel);
}

void TRemoteDataset::Delete() {
  if (!ActiveBuffer())
    throw rtl::Exception("There is no record to delete");
  brv_text error{};
  Check(BRV_CALL(delete_record, ActiveBuffer(), &error), error);
  FState = TRemoteState::Browse;
  ReadCurrent();
}

void TRemoteDataset::AddRecord(bool append) {
  brv_text error{};
  Check(BRV_CALL(add_record, ActiveBuffer(), ActiveBuffer(), append, &error), error);
}

bool TRemoteDataset::CanModify() { return BRV_CALL0(get_can_modify); }
bool TRemoteDataset::IsSequenced() { return BRV_CALL0(is_sequenced); }
int TRemoteDataset::UpdateStatus() { return BRV_CALL0(update_status); }

// ---------------------------------------------------------------------------
// Bookmarks

std::vector<uint8_t> TRemoteDataset::GetBookmark() {
  // Without an active record the answer is still FBookmarkSize bytes long, all zero.
  std::vector<uint8_t> data(static_cast<size_t>(FBookmarkSize));
  if (ActiveBuffer() && FBookmarkSize > 0)
    BRV_CALL(get_bookmark_data, ActiveBuffer(), data.data());
  return data;
}

void TRemoteDataset::GotoBookmark(const std::vector<uint8_t> &bookmark) {
  // The library gets a pointer without a length and would read past the end of a shorter vector,
  // so the size has to match exactly. CompareBookmarks keeps the same rule.
  if (int(bookmark.size()) != FBookmarkSize)
    throw rtl::Exception("The bookmark is not one of this data set");
  brv_text error{};
  Check(BRV_CALL(goto_bookmark, bookmark.data(), &error), error);
  ReadCurrent();
}

int TRemoteDataset::CompareBookmarks(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  if (int(a.size()) != FBookmarkSize || int(b.size()) != FBookmarkSize)
    throw rtl::Exception("The bookmark is not one of this data set");
  return BRV_CALL(compare_bookmarks, a.data(), b.data());
}

bool TRemoteDataset::BookmarkValid(const std::vector<uint8_t> &bookmark) {
  // A bookmark of the wrong size is answered with false and not passed on to the library.
  return int(bookmark.size()) == FBookmarkSize && BRV_CALL(bookmark_valid, bookmark.data());
}

int TRemoteDataset::GetBookmarkFlag() { return ActiveBuffer() ? BRV_CALL(get_bookmark_flag, ActiveBuffer()) : 0; }

void TRemoteDataset::SetBookmarkFlag(int flag) {
  if (ActiveBuffer())
    BRV_CALL(set_bookmark_flag, ActiveBuffer(), flag);
}

// ---------------------------------------------------------------------------
// Searching and filtering

namespace {
// The key values as one variant: a single value, or an array of several.
struct TKeyValues {
  std::vector<brv_variant> Items;
  brv_variant Whole{};
  explicit TKeyValues(const std::vector<TValue> &values) {
    for (const TValue &value : values)
      Items.push_back(remote::LendValue(value));
    // One value is passed bare and several as an array: two keys give BRV_VT_ARRAY with count 2.
    // An empty list becomes an array with count 0.
    if (Items.size() == 1) {
      Whole = Items.front();
    } else {
      Whole.kind = BRV_VT_ARRAY;
      Whole.items = Items.data();
      Whole.count = int32_t(Items.size());
    }
  }
};
} // namespace

bool TRemoteDataset::Locate(const std::string &keyFields, const std::vector<TValue> &keyValues, bool caseInsensitive,
                            bool partialKey) {
  TKeyValues keys(keyValues);
  const bool found = BRV_CALL(locate, keyFields.c_str(), &keys.Whole, caseInsensitive, partialKey);
  // When nothing is found the window stays as it was, and the next fetch at its edge sets the
  // library's cursor back to a window record first.
  if (found)
    ReadCurrent();
  return found;
}

TValue TRemoteDataset::Lookup(const std::string &keyFields, const std::vector<TValue> &keyValues,
                              const std::string &resultFields) {
  TKeyValues keys(keyValues);
  brv_variant result{};
  BRV_CALL(lookup, keyFields.c_str(), &keys.Whole, resultFields.c_str(), &result);
  return remote::TakeValue(result);
}

void TRemoteDataset::SetFiltered(bool value) {
  brv_text error{};
  Check(BRV_CALL(set_filtered, value, &error), error);
}

void TRemoteDataset::SetFilter(const std::string &text) {
  brv_text error{};
  Check(BRV_CALL(set_filter, text.c_str(), &error), error);
}

bool TRemoteDataset::FindRecord(bool restart, bool goForward) {
  const bool found = BRV_CALL(find_record, restart, goForward);
  if (found)
    ReadCurrent();
  return found;
}

// ---------------------------------------------------------------------------
// Blobs and the rest

std::unique_ptr<TRemoteBlobStream> TRemoteDataset::CreateBlobStream(const std::string &field, int mode) {
  brv_remote_blob_stream *stream = BRV_CALL(create_blob_stream, field.c_str(), ActiveBuffer(), mode);
  if (!stream)
    return nullptr;
  // Checked here because the stream's methods use the table without testing it.
  if (!stream->vtbl)
    throw RemoteException("The driver library gave a blob stream without operations.");
  return std::make_unique<TRemoteBlobStream>(stream, mode, *this, field);
}

void TRemoteDataset::CloseBlob(const std::string &field) {
  brv_text error{};
  Check(BRV_CALL(close_blob, field.c_str(), &error), error);
}

void TRemoteDataset::CheckFieldCompatibility(const std::string &field, const std::string &fieldDefName) {
  brv_text error{};
  Check(BRV_CALL(check_field_compatibility, field.c_str(), fieldDefName.c_str(), &error), error);
}

void TRemoteDataset::ClearCalcFields() {
  brv_text error{};
  Check(BRV_CALL(clear_calc_fields, ActiveBuffer(), &error), error);
}

void TRemoteDataset::HandleException() {
  brv_text error{};
  Check(BRV_CALL(handle_exception, &error), error);
}

std::string TRemoteDataset::Translate(const std::string &text, bool toOem) {
  // Leaves room for text that grows: a text of 10 bytes gets 10 * 4 + 16 = 56, and an empty one
  // still gets 16. The library is told this size as its limit.
  std::string destination(text.size() * 4 + 16, '\0');
  const int32_t written = BRV_CALL(translate, text.c_str(), destination.data(), int32_t(destination.size()), toOem);
  // The length is tested before resize, which would turn a negative count into a huge size and pad
  // a too large one with zero bytes.
  if (written < 0 || size_t(written) > destination.size())
    throw RemoteException("The driver library's translation answered an impossible length.");
  destination.resize(size_t(written));
  return destination;
}

void TRemoteDataset::PrepareParams() {
  brv_text error{};
  Check(BRV_CALL(prepare_params, &error), error);
}

int TRemoteDataset::ParamCount() { return BRV_CALL0(get_param_count); }

std::string TRemoteDataset::ParamName(int index) {
  brv_text name{};
  BRV_CALL(get_param_name, index, &name);
  return TakeText(name);
}

void TRemoteDataset::SetParamValue(int index, const TValue &value) {
  // Lent for the length of the call, as in SetFieldValue; the text still belongs to value.
  brv_variant lent = remote::LendValue(value);
  BRV_CALL(set_param_value, index, &lent);
}

} // namespace bravel::database
