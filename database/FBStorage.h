// Project item records kept as rows of one table of a Firebird database.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/StorageRecord.h"

namespace bravel::firebird {
class TTransaction;
class TStatement;
} // namespace bravel::firebird

namespace bravel::database {

class TDBFireBird_IBO;

// How many leading characters of an item identifier the storage table's
// index holds: a key that short fits the index key limit of every page size
// and character set, so stores of any age can have it.
inline constexpr int StorageKeyPrefix = 200;

// The index that finds a stored item by its identifier without scanning the
// table, and the statement that makes it.
std::string StorageKeyIndexName(const std::string &tableName);
std::string StorageKeyIndexSQL(const std::string &tableName);

// The rows of "BRN$BVS_PRJITEMS" (project stores, local times) or
// "BRN$RESOURCES" (application databases, UTC). Columns are used by their
// position in "SELECT *": 0 ID, 1-5 the data streams, 6 the record's path,
// 11 created, 12 modified, 13 description, 14 size, 15-24 slots 0-9, 25 the
// header. Identifiers compare without regard to case. Made by the driver
// while the database is open; called under the database lock.
class TFBStorage : public TStorageImplementation {
public:
  TFBStorage(TDBFireBird_IBO *driver, std::string tableName, bool useLocalTime);
  ~TFBStorage() override;

  bool Load(const std::string &package, const std::string &key, TStorageRecord &record) override;
  // One pass over the table for all the records.
  void LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) override;
  void Save(const std::string &package, const std::string &key, TStorageRecord &record) override;
  bool Exists(const std::string &package, const std::string &key) override;
  void Delete(const std::string &package, const std::string &key) override;
  // Raises when another row already has the new identifier.
  void Rename(const std::string &package, const std::string &key, const std::string &newKey) override;
  void Clear() override;
  void List(rtl::TStrings &packages, rtl::TStrings &keys) override;
  void BackupTo(const std::string &fileName) override;
  void RestoreFrom(const std::string &fileName) override;
  void DeleteFile(const std::string &fileName) override;
  // True when this call opened the storage's own transaction.
  bool Open() override;
  void Close() override;

private:
  class TAccess;
  TDBFireBird_IBO &FB() const;
  std::string QuotedTable() const;
  const std::vector<std::string> &Columns();
  // The condition "the row's identifier may be the parameter's": the
  // indexed, upper-cased prefix of the identifier (StorageKeyIndexSQL).
  std::string KeyFilter() const;
  // The stored identifier equal to the key without regard to case.
  std::optional<std::string> Locate(const std::string &key);
  // The record's values from the current row of a "SELECT *".
  void ReadRow(firebird::TStatement &row, TStorageRecord &record);
  void CloseTransaction(bool commit);

  std::unique_ptr<firebird::TTransaction> FTransaction;
  std::vector<std::string> FColumns;
};

} // namespace bravel::database
