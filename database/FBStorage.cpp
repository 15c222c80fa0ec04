// Item records as rows of the storage table of a Firebird database.
#include "database/FBStorage.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "database/DBFireBird_IBO.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/FileUtils.h"
#include "foundation/XMLIniFile.h"
#include "foundation/XmlParser.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace fs = std::filesystem;

namespace {

// Column positions of the storage table.
enum : int {
  // These positions index both the rows of a "SELECT *" and the names Columns() returns, so they
  // must follow the table's own column order.
  colID = 0,
  colData = 1, // 1 to 5
  colPath = 6,
  colCreated = 11,
  colModified = 12,
  colDescription = 13,
  colSize = 14,
  colSlots = 15, // 15 to 24
  colHeader = 25,
  // The least number of columns Columns() accepts; a table with further columns after these still
  // passes.
  ColumnCount = 26
};
// Slots 0 to 9 fill columns 15 to 24; one more would run into the header at 25.
constexpr int StoredSlotCount = 10;

// One column value Save has gathered but not yet bound. Kind tells which member counts and which
// setter binds it; Text carries both character text and the raw bytes of a blob.
struct TValue {
  enum TKind { vkText, vkTime, vkInteger, vkBytes } Kind = vkText;
  std::string Text;
  rtl::TDateTime Time = 0;
  int64_t Integer = 0;
};

// Copies the whole buffer whatever the stream's position, so the result outlives a Clear of the
// stream. ConvertDescriptionToXML depends on that.
std::string StreamBytes(foundation::TBRMemoryStream &stream) {
  return std::string(static_cast<const char *>(stream.Memory()), size_t(stream.Size()));
}

// Replaces the stream's content and leaves it at the start for the next reader. Empty bytes give
// an empty stream.
void FillStream(foundation::TBRMemoryStream &stream, const std::string &bytes) {
  stream.Clear();
  if (!bytes.empty())
    stream.Write(bytes.data(), int32_t(bytes.size()));
  stream.SetPosition(0);
}

// Older rows hold plain ini text where XML settings are expected now.
void ConvertSettingsToXML(foundation::TBRMemoryStream &stream, const std::string &rootName) {
  stream.SetPosition(0);
  // An empty stream stays empty instead of becoming an XML document with nothing but a root.
  if (stream.Size() == 0 || foundation::IsXMLStream(stream)) {
    stream.SetPosition(0);
    return;
  }
  stream.SetPosition(0);
  // Serves only as a converter between the two forms. The old text must be loaded before the
  // stream is cleared, because the same stream then receives the XML.
  foundation::TXMLIniFile settings("", rootName, true);
  settings.LoadFromStream(stream);
  stream.Clear();
  settings.SaveToStream(stream);
  stream.SetPosition(0);
}

// Older rows hold a component description in its text or binary form where
// its XML form is expected now. A description that fails to convert leaves
// the stream empty and the error passes on.
void ConvertDescriptionToXML(foundation::TBRMemoryStream &stream, const std::string &encoding,
                             const std::string &key) {
  stream.SetPosition(0);
  if (stream.Size() == 0 || foundation::IsXMLStream(stream)) {
    stream.SetPosition(0);
    return;
  }
  // Source and target of the conversion are the same stream, so the old description is copied out
  // before the stream is emptied.
  const std::string description = StreamBytes(stream);
  stream.Clear();
  TVisualPropertiesConverter *converter = VisualPropertiesConverter();
  // The stream is already empty here, so the caller never takes the unconverted form for XML.
  if (!converter)
    throw rtl::Exception(rtl::Format(msg::NoComponentConverter, key));
  try {
    converter->Convert(description, encoding, stream);
  } catch (...) {
    stream.Clear();
    throw;
  }
  stream.SetPosition(0);
}

// Copies the file over the target through the save seam: the copy is
// written beside it, flushed and renamed over it. The reason of a failure
// goes to error.
void CopyOver(const std::string &source, const std::string &target, std::string &error) {
  // Only an rtl::Exception becomes text in error; exceptions of other types still leave this
  // function. An error left empty means the copy succeeded, which is how the callers test it.
  try {
    rtl::WriteFileBytes(target, [&](rtl::TStream &aside) {
      rtl::TFileStream input(source, rtl::fmOpenRead);
      aside.CopyFrom(input, 0);
    });
  } catch (const rtl::Exception &e) {
    error = e.Message();
  }
}

// What identifiers compare as: without regard to case or trailing blanks.
std::string FoldedID(const std::string &id) {
  // "Main  " folds to "MAIN". An identifier of blanks alone finds no last character and folds to
  // the empty string.
  size_t end = id.find_last_not_of(' ');
  return rtl::UpperCase(end == std::string::npos ? std::string() : id.substr(0, end + 1));
}

// Accepts both kinds of slash, as "C:\data\a.fdb" gives "C:\data". A bare file name gives ".".
std::string FolderOf(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : fileName.substr(0, slash);
}

} // namespace

std::string StorageKeyIndexName(const std::string &tableName) { return tableName + "_IDX"; }

// The indexed expression must stay the same as the left side of KeyFilter's condition, since
// Firebird uses an expression index only for a matching expression.
std::string StorageKeyIndexSQL(const std::string &tableName) {
  return "CREATE INDEX \"" + StorageKeyIndexName(tableName) + "\" ON \"" + tableName +
         "\" COMPUTED BY (UPPER(SUBSTRING(\"ID\" FROM 1 FOR " + std::to_string(StorageKeyPrefix) + ")))";
}

// Opens the storage for one operation unless a caller holds it open.
class TFBStorage::TAccess {
public:
  // FOpened is true only for the access that started the transaction. Nested ones, such as the one
  // Columns makes inside Load, find it open and leave it to the outer one.
  explicit TAccess(TFBStorage &storage) : FStorage(storage), FOpened(storage.Open()) {}
  ~TAccess() {
    // Commits on a normal exit and rolls back while an exception is in flight.
    if (FOpened)
      FStorage.CloseTransaction(std::uncaught_exceptions() == 0);
  }
  // A copy would end the same transaction a second time, perhaps while the first access still
  // reads through it.
  TAccess(const TAccess &) = delete;
  TAccess &operator=(const TAccess &) = delete;

private:
  TFBStorage &FStorage;
  bool FOpened;
};

TFBStorage::TFBStorage(TDBFireBird_IBO *driver, std::string tableName, bool useLocalTime)
    : TStorageImplementation(driver, std::move(tableName), useLocalTime) {}

// Ends a transaction that Open left to its caller. CloseTransaction swallows the engine's errors,
// which keeps them from escaping a destructor.
TFBStorage::~TFBStorage() { CloseTransaction(true); }

// The constructor takes nothing but a TDBFireBird_IBO, which is what allows the unchecked
// downcast.
TDBFireBird_IBO &TFBStorage::FB() const { return *static_cast<TDBFireBird_IBO *>(Driver); }

std::string TFBStorage::QuotedTable() const { return FB().QuoteIdentifier(TableName); }

// Returns false when a transaction is already held, which tells the caller that ending it is not
// its business.
bool TFBStorage::Open() {
  if (FTransaction)
    return false;
  if (!FB().Connection() || !FB().Connection()->IsOpen())
    throw rtl::Exception(std::string(msg::CannotOpenDatabase) + " \"" + FB().GetConnectionText() + "\"");
  // The transaction becomes the member only after it has started, so a failed Start leaves
  // FTransaction null and the next Open tries again.
  auto transaction = std::make_unique<firebird::TTransaction>(*FB().Connection(), true);
  transaction->Start();
  FTransaction = std::move(transaction);
  return true;
}

void TFBStorage::Close() { CloseTransaction(true); }

void TFBStorage::CloseTransaction(bool commit) {
  if (!FTransaction)
    return;
  // Taken out of the member first: whatever the commit or rollback does, the storage counts as
  // closed and the next Open starts afresh.
  std::unique_ptr<firebird::TTransaction> transaction = std::move(FTransaction);
  try {
    if (commit)
      transaction->Commit();
    else
      transaction->Rollback();
  } catch (const std::exception &) {
    // Every change was committed when it was made; ending the transaction
    // can only lose the read context.
  }
}

// The names come from the prepared statement, which is never executed, so an empty table works
// too. They are read once and kept for the life of the storage.
const std::vector<std::string> &TFBStorage::Columns() {
  if (FColumns.empty()) {
    TAccess access(*this);
    firebird::TStatement statement(*FTransaction, "SELECT * FROM " + QuotedTable());
    for (int i = 0; i < statement.ColumnCount(); ++i)
      FColumns.push_back(statement.ColumnName(i));
    // The short list is dropped before raising, as a list that is not empty would pass for a
    // checked one at the next call.
    if (FColumns.size() < size_t(ColumnCount)) {
      FColumns.clear();
      throw rtl::Exception("The table " + TableName + " is no item storage table");
    }
  }
  return FColumns;
}

// Takes one parameter and only narrows the search: two identifiers that share their first 200
// characters both pass. Callers must therefore compare the full identifier as well. The CAST gives
// the parameter a type and length of its own, so keys longer than the prefix can be bound.
std::string TFBStorage::KeyFilter() const {
  return std::string("UPPER(SUBSTRING(\"ID\" FROM 1 FOR ") + std::to_string(StorageKeyPrefix) +
         ")) = UPPER(SUBSTRING(CAST(? AS VARCHAR(1024)) FROM 1 FOR " + std::to_string(StorageKeyPrefix) + "))";
}

// Needs an open transaction. Returns the identifier as stored, which callers then use in an exact
// "ID" = ? condition. With rows "Main" and "MAIN", the key "MAIN" gives "MAIN", while "main" gives
// whichever of the two is fetched first.
std::optional<std::string> TFBStorage::Locate(const std::string &key) {
  // The indexed prefix narrows the rows to those that may match; the exact
  // identifier wins over one in another letter case.
  firebird::TStatement candidates(*FTransaction, "SELECT \"ID\" FROM " + QuotedTable() + " WHERE " + KeyFilter());
  candidates.SetString(0, key);
  candidates.Execute();
  std::optional<std::string> folded;
  while (candidates.Fetch()) {
    std::string id = candidates.AsString(0);
    if (id == key) {
      candidates.CloseCursor();
      return id;
    }
    if (!folded && rtl::SameText(id, key))
      folded = id;
  }
  return folded;
}

// The row must come from a "SELECT *" and stand on a fetched record. Conversions to XML change
// only the record in memory; the row keeps its old form until a Save writes it.
void TFBStorage::ReadRow(firebird::TStatement &row, TStorageRecord &record) {
  record.Created = row.AsDateTime(colCreated);
  record.Modified = row.AsDateTime(colModified);
  record.Description = row.AsString(colDescription);
  record.Size = int(row.AsInt64(colSize));
  for (int slot = 0; slot < StoredSlotCount; ++slot)
    record.SetField(slot, row.AsString(colSlots + slot));
  if (foundation::TBRMemoryStream *header = record.Header()) {
    FillStream(*header, row.AsBlob(colHeader));
    ConvertSettingsToXML(*header, "brn:header");
  }
  record.LinkedFile = row.AsString(colPath);
  if (!record.LinkedFile.empty()) {
    // A relative path is taken from the folder of the database file.
    std::string resolved = foundation::ExpandRelativePath(FolderOf(FB().Address().GetFullPath()),
                                                          foundation::SlashesFromBackslashes(record.LinkedFile));
    rtl::TDateTime creation, lastWrite;
    // The linked file's own write time replaces the stored one. When the path is still relative or
    // the file's times can't be read, the stored time stays.
    if (!foundation::IsRelativePath(resolved) && foundation::GetFileTimes(resolved, creation, lastWrite))
      record.Modified = lastWrite;
  }
  if (record.LoadData) {
    for (int index = 0; index < StorageDataCount; ++index) {
      // Relies on the order of the mode values: from smReadWriteConfigOnly upwards only stream 0
      // is filled.
      if (index > 0 && record.Mode >= smReadWriteConfigOnly)
        break;
      foundation::TBRMemoryStream *stream = record.Data(index);
      // A record without this stream does not stop the loop; the later ones are still read.
      if (!stream)
        continue;
      FillStream(*stream, row.AsBlob(colData + index));
      if (index == sdConfig)
        ConvertSettingsToXML(*stream, "brn:config");
      else if (index == sdProperties)
        ConvertDescriptionToXML(*stream, record.GetEncoding(), record.Key);
    }
  }
}

bool TFBStorage::Load(const std::string &package, const std::string &key, TStorageRecord &record) {
  (void)package;
  TAccess access(*this);
  Columns();
  // The row stored under the key itself is read in the same pass that finds
  // it; only a key stored in another letter case needs the search first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string id = key;
    if (attempt == 1) {
      // For the key "MAIN" stored as "Main", the first attempt finds nothing, Locate gives "Main"
      // and the second attempt reads that row. If Locate gives the key itself, the first attempt
      // has already missed it, so repeating it is pointless.
      std::optional<std::string> found = Locate(key);
      if (!found || *found == key)
        return false;
      id = *found;
    }
    firebird::TStatement row(*FTransaction,
                             "SELECT * FROM " + QuotedTable() + " WHERE " + KeyFilter() + " AND \"ID\" = ?");
    // The identifier is bound twice, first for the indexed prefix and then for the exact
    // comparison.
    row.SetString(0, id);
    row.SetString(1, id);
    row.Execute();
    if (row.Fetch()) {
      ReadRow(row, record);
      row.CloseCursor();
      return true;
    }
  }
  return false;
}

void TFBStorage::LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) {
  // The flags run parallel to records: loaded[i] tells about records[i].
  loaded.assign(records.size(), false);
  if (records.empty())
    return;
  TAccess access(*this);
  Columns();
  // Records by their key as given; the first row stored under a key is the
  // one the key reads, as with Load.
  std::unordered_map<std::string, std::vector<size_t>> byKey;
  // Several records may ask for one key, so each key keeps the positions of all of them.
  for (size_t i = 0; i < records.size(); ++i)
    byKey[records[i]->Key].push_back(i);
  // Collects each identifier in the table, so that a key with no counterpart costs no further
  // query.
  std::unordered_set<std::string> foldedIds;
  {
    firebird::TStatement rows(*FTransaction, "SELECT * FROM " + QuotedTable());
    rows.Execute();
    while (rows.Fetch()) {
      std::string id = rows.AsString(colID);
      foldedIds.insert(FoldedID(id));
      auto match = byKey.find(id);
      // Records of one key are filled together, so the flag of the first speaks for the group, and
      // a later row with the same identifier is passed over.
      if (match == byKey.end() || loaded[match->second.front()])
        continue;
      for (size_t i : match->second) {
        ReadRow(rows, *records[i]);
        loaded[i] = true;
      }
    }
  }
  // A key stored only in another letter case, or with other trailing
  // blanks, takes the single-record path.
  for (size_t i = 0; i < records.size(); ++i)
    if (!loaded[i] && foldedIds.count(FoldedID(records[i]->Key)))
      loaded[i] = Load(records[i]->Package, records[i]->Key, *records[i]);
}

void TFBStorage::Save(const std::string &package, const std::string &key, TStorageRecord &record) {
  (void)package;
  // A read-only record is skipped silently, before any transaction is opened.
  if (record.Mode == smReadOnly)
    return;
  TAccess access(*this);
  const std::vector<std::string> &columns = Columns();
  // Decides between UPDATE and INSERT. An existing row is found in any letter case and keeps its
  // stored spelling, since colID is set only for a new row.
  std::optional<std::string> id = Locate(key);
  rtl::TDateTime now = UseLocalTime ? rtl::Now() : foundation::NowUTC();
  // The map is walked twice, once to build the SQL and once to bind. Its fixed order by column
  // makes the n-th value meet the n-th placeholder.
  std::map<int, TValue> values;
  auto text = [&](int column, const std::string &value) { values[column] = TValue{TValue::vkText, value, 0, 0}; };
  auto time = [&](int column, rtl::TDateTime value) { values[column] = TValue{TValue::vkTime, {}, value, 0}; };
  if (!id) {
    text(colID, key);
    if (!record.KeepTimes) {
      time(colCreated, now);
      time(colModified, now);
    }
    values[colSize] = TValue{TValue::vkInteger, {}, 0, 0};
  }
  // Description, slots, header and path are written by each save, even one that leaves the data
  // streams alone.
  text(colDescription, record.Description);
  for (int slot = 0; slot < StoredSlotCount; ++slot)
    text(colSlots + slot, record.Field(slot));
  values[colHeader] = TValue{TValue::vkBytes, record.Header() ? StreamBytes(*record.Header()) : std::string(), 0, 0};
  text(colPath, record.LinkedFile);
  if (record.KeepTimes) {
    time(colCreated, record.Created);
    time(colModified, record.Modified);
  }
  // Without LoadData or KeepTimes an existing row keeps its modification time, as only a save of
  // the data counts as a change.
  if (record.LoadData) {
    if (!record.KeepTimes)
      time(colModified, now);
    // A stream the record lacks is left out of the statement, so an update keeps what that column
    // holds.
    for (int index = 0; index < StorageDataCount; ++index)
      if (foundation::TBRMemoryStream *stream = record.Data(index))
        values[colData + index] = TValue{TValue::vkBytes, StreamBytes(*stream), 0, 0};
  }

  std::string sql;
  if (id) {
    sql = "UPDATE " + QuotedTable() + " SET ";
    bool first = true;
    for (const auto &[column, value] : values) {
      sql += (first ? "" : ", ") + FB().QuoteIdentifier(columns[size_t(column)]) + " = ?";
      first = false;
    }
    sql += " WHERE " + KeyFilter() + " AND \"ID\" = ?";
  } else {
    std::string names, marks;
    for (const auto &[column, value] : values) {
      names += (names.empty() ? "" : ", ") + FB().QuoteIdentifier(columns[size_t(column)]);
      marks += marks.empty() ? "?" : ", ?";
    }
    sql = "INSERT INTO " + QuotedTable() + " (" + names + ") VALUES (" + marks + ")";
  }
  firebird::TStatement statement(*FTransaction, sql);
  int parameter = 0;
  for (const auto &[column, value] : values) {
    switch (value.Kind) {
    case TValue::vkText:
      statement.SetString(parameter, value.Text);
      break;
    case TValue::vkTime:
      statement.SetDateTime(parameter, value.Time);
      break;
    case TValue::vkInteger:
      statement.SetInt64(parameter, value.Integer);
      break;
    case TValue::vkBytes:
      statement.SetBlob(parameter, value.Text);
      break;
    }
    ++parameter;
  }
  // The two placeholders of the WHERE clause follow those of the SET list. An update without data
  // or kept times sets 13 columns, parameters 0 to 12, so the identifier goes to 13 and 14.
  if (id) {
    statement.SetString(parameter, *id);
    statement.SetString(parameter + 1, *id);
  }
  statement.Execute();
}

bool TFBStorage::Exists(const std::string &package, const std::string &key) {
  (void)package;
  TAccess access(*this);
  return Locate(key).has_value();
}

void TFBStorage::Delete(const std::string &package, const std::string &key) {
  (void)package;
  TAccess access(*this);
  // The row is deleted by its stored spelling; an unknown key is no error.
  std::optional<std::string> id = Locate(key);
  if (!id)
    return;
  firebird::TStatement statement(*FTransaction,
                                 "DELETE FROM " + QuotedTable() + " WHERE " + KeyFilter() + " AND \"ID\" = ?");
  statement.SetString(0, *id);
  statement.SetString(1, *id);
  statement.Execute();
}

void TFBStorage::Rename(const std::string &package, const std::string &key, const std::string &newKey) {
  (void)package;
  TAccess access(*this);
  std::optional<std::string> id = Locate(key);
  if (!id)
    return;
  // A change of letter case alone finds the row itself, as "main" to "Main" does, and is allowed.
  // Only a different row counts as a conflict.
  std::optional<std::string> other = Locate(newKey);
  if (other && *other != *id)
    throw rtl::Exception(rtl::Format(msg::StoredItemExists, key, newKey));
  firebird::TStatement statement(*FTransaction, "UPDATE " + QuotedTable() + " SET \"ID\" = ? WHERE " + KeyFilter() +
                                                    " AND \"ID\" = ?");
  statement.SetString(0, newKey);
  statement.SetString(1, *id);
  statement.SetString(2, *id);
  statement.Execute();
}

// Works in the driver's transaction instead of the storage's own, so it opens no TAccess and does
// not commit here.
void TFBStorage::Clear() {
  firebird::TStatement statement(*FB().Transaction(), "DELETE FROM \"" + TableName + "\";");
  statement.Execute();
}

void TFBStorage::List(rtl::TStrings &packages, rtl::TStrings &keys) {
  packages.Clear();
  keys.Clear();
  {
    // The inner block ends the access before ListPackages gets the lists.
    TAccess access(*this);
    firebird::TStatement statement(*FTransaction, "SELECT \"ID\" FROM \"" + TableName + "\";");
    statement.Execute();
    while (statement.Fetch()) {
      // Both lists grow together, so entry i of packages belongs to entry i of keys; rows carry no
      // package, hence the empty text.
      keys.Add(statement.AsString(0));
      packages.Add("");
    }
  }
  ListPackages(packages, keys);
}

void TFBStorage::BackupTo(const std::string &fileName) {
  std::string database = FB().Address().GetFullPath();
  std::error_code status;
  // Does nothing when the path is not a regular file on this machine.
  if (!fs::is_regular_file(database, status))
    return;
  std::string error;
  CopyOver(database, fileName, error);
  if (!error.empty())
    throw rtl::EFCreateError(rtl::Format(msg::CannotReplaceStore, fileName, database, error));
}

void TFBStorage::RestoreFrom(const std::string &fileName) {
  std::error_code error;
  if (!fs::is_regular_file(fileName, error))
    return;
  std::string database = FB().Address().GetFullPath();
  // The storage's own transaction has to end before Reconnect takes the connection down.
  CloseTransaction(true);
  // The restored file is copied over the old one, which stays whole until
  // the copy is complete; the restored file then goes. A failed copy is
  // reported once the store is open again.
  std::string copyError;
  FB().Reconnect([&] {
    CopyOver(fileName, database, copyError);
    // The restored file goes only after a successful copy, so a failure leaves it for another try.
    // An error while removing it is ignored.
    if (copyError.empty())
      fs::remove(fileName, error);
  });
  if (!copyError.empty())
    throw rtl::Exception(rtl::Format(msg::CannotReplaceStore, database, fileName, copyError));
}

void TFBStorage::DeleteFile(const std::string &fileName) {
  std::error_code error;
  // A file that is already gone is no error; one that can't be removed raises with the system's
  // reason.
  if (fs::exists(fileName, error) && !fs::remove(fileName, error))
    throw rtl::Exception(rtl::Format(msg::CannotDeleteStoredItem, fileName, error.message()));
}

} // namespace bravel::database
