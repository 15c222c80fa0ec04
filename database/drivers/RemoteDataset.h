// The data set a driver library opens: every cursor, buffer, field-data,
// bookmark, filter and editing step is carried out by the library's data
// set object; this side keeps only the window of record buffers (memory of
// the library) that the user moves through, the field definitions and the
// editing state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/DBImplementation.h"
#include "database/drivers/RemoteDBImplementation.h"

namespace bravel::database {

class TRemoteDataset;

// A field definition as the library describes it.
struct TRemoteFieldDef {
  std::string Name;
  int DataType = BRV_FT_UNKNOWN; // a brv_field_type
  int Size = 0;
  int Precision = 0;
  uint8_t Attributes = 0; // bit n: brv_field_attribute n
  bool HasAttribute(int attribute) const { return (Attributes >> attribute) & 1; }
  bool ReadOnly() const { return HasAttribute(BRV_FA_READ_ONLY); }
  bool Required() const { return HasAttribute(BRV_FA_REQUIRED); }
};

// A blob field's stream of the library; destroyed with this object. A
// stream opened for writing tells its data set that the field changed when
// it goes.
class TRemoteBlobStream {
public:
  TRemoteBlobStream(brv_remote_blob_stream *inner, int mode, TRemoteDataset &dataSet, std::string field);
  ~TRemoteBlobStream();
  TRemoteBlobStream(const TRemoteBlobStream &) = delete;
  TRemoteBlobStream &operator=(const TRemoteBlobStream &) = delete;

  int64_t Size();
  void SetSize(int32_t size);
  void SetSize64(int64_t size);
  int32_t Read(void *buffer, int32_t count);
  int32_t Write(const void *buffer, int32_t count);
  int32_t Seek(int32_t offset, uint16_t origin);
  int64_t Seek64(int64_t offset, uint16_t origin);
  int Mode() const { return FMode; }
  const std::string &Field() const { return FField; }

private:
  brv_remote_blob_stream *FInner;
  int FMode;
  TRemoteDataset &FDataSet;
  std::string FField;
};

enum class TRemoteState { Inactive, Browse, Edit, Insert };

class TRemoteDataset : public TDataSet {
public:
  // Takes a reference to dataSet; the bookmark size is read at once. The
  // library stays loaded while the data set holds library.
  explicit TRemoteDataset(brv_remote_dataset *dataSet, std::shared_ptr<void> library = {});
  // Shuts the library's data set down and drops the reference.
  ~TRemoteDataset() override;

  // Opens the library's cursor and, when it is open, builds the field
  // definitions and moves to the first record.
  void Open();
  // Closes the cursor; the field definitions go.
  void Close() override;
  TRemoteState State() const { return FState; }
  bool Active() const { return FState != TRemoteState::Inactive; }

  const std::vector<TRemoteFieldDef> &FieldDefs() const { return FFieldDefs; }
  // -1 when there is no field of that name (case ignored).
  int FieldIndex(const std::string &name) const;

  // Moving. Eof is true after a move past the last record and after Last;
  // Bof after First and after a move before the first record.
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  bool IsEmpty() const { return FCount == 0; }
  // 0 while the cursor is closed, else the active record's place in the
  // window of buffers plus 1.
  int RecNo();
  void SetRecNo(int value);
  // 0 while the cursor is closed.
  int RecordCount();
  void Refresh();

  // Values of the active record; NULL without one.
  remote::TValue FieldValue(const std::string &field, bool nativeFormat = false);
  // Only while editing or inserting; Modified follows the library.
  void SetFieldValue(const std::string &field, const remote::TValue &value, bool nativeFormat = false);
  bool Modified() const { return FModified; }

  // Editing.
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // The library adds the active buffer's record (inserting or appending).
  void AddRecord(bool append);
  bool CanModify();
  bool IsSequenced();
  int UpdateStatus();
  // The editing notifications now in progress.
  int EditDepth() const { return FEditDepth; }

  // Bookmarks of the active record.
  std::vector<uint8_t> GetBookmark();
  void GotoBookmark(const std::vector<uint8_t> &bookmark);
  int CompareBookmarks(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
  bool BookmarkValid(const std::vector<uint8_t> &bookmark);
  int GetBookmarkFlag();
  void SetBookmarkFlag(int flag);

  // Searching and filtering.
  bool Locate(const std::string &keyFields, const std::vector<remote::TValue> &keyValues, bool caseInsensitive,
              bool partialKey);
  remote::TValue Lookup(const std::string &keyFields, const std::vector<remote::TValue> &keyValues,
                        const std::string &resultFields);
  void SetFiltered(bool value);
  void SetFilter(const std::string &text);
  // The next or prior record the filter lets through, from the start or
  // the end when restart.
  bool FindRecord(bool restart, bool goForward);

  // Blobs; nil when the library gives no stream.
  std::unique_ptr<TRemoteBlobStream> CreateBlobStream(const std::string &field, int mode);
  void CloseBlob(const std::string &field);
  void CheckFieldCompatibility(const std::string &field, const std::string &fieldDefName);
  void ClearCalcFields();
  void HandleException();
  std::string Translate(const std::string &text, bool toOem);

  // Parameters of a parametric query, before Open.
  void PrepareParams();
  int ParamCount();
  std::string ParamName(int index);
  void SetParamValue(int index, const remote::TValue &value);

  // Notifications around editing, and a field's change (a written blob).
  std::function<void(TRemoteDataset &)> BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeInsert, AfterInsert;
  std::function<void(TRemoteDataset &, const std::string &field)> OnFieldChange;
  void FieldChanged(const std::string &field);

  // How many record buffers the window holds at most.
  int WindowSize = 10;
  brv_remote_dataset *LibraryDataSet() const { return FDataSet.Get(); }

private:
  void Check(bool ok, brv_text &error);
  void *ActiveBuffer() const { return FCount > 0 ? FBuffers[size_t(FActive)] : nullptr; }
  void *NewBuffer();
  void FreeBuffers();
  void ClearWindow();
  // After the library moved its cursor: the window holds its current record.
  void ReadCurrent();
  void BuildFieldDefs();
  void EnterNotification(const std::function<void(TRemoteDataset &)> &handler);
  void LeaveNotification(const std::function<void(TRemoteDataset &)> &handler);

  // Declared first: it goes last, after the library's objects.
  std::shared_ptr<void> FLibrary;
  remote::TRef<brv_remote_dataset> FDataSet;
  std::vector<TRemoteFieldDef> FFieldDefs;
  std::vector<void *> FBuffers; // the window's buffers; the first FCount hold records
  std::vector<void *> FSpare;   // buffers kept for later
  int FCount = 0;
  int FActive = 0;
  int FBookmarkSize = 0;
  int FEditDepth = 0;
  bool FEof = true;
  bool FBof = true;
  bool FModified = false;
  TRemoteState FState = TRemoteState::Inactive;
};

} // namespace bravel::database
