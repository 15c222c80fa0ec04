// A connection to one Firebird database (attach or create, database
// information items) and the transactions on it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace bravel::firebird {

// What a connection is opened with.
struct TConnectParams {
  // A plain path opens the embedded engine; "host:path" asks a server.
  std::string Database;
  std::string User;
  std::string Password;
  // Empty: the client's default (NONE).
  std::string CharacterSet;
  int SQLDialect = 3;
  // Used when a database is created.
  int PageSize = 4096;
};

// The database information items this layer reads.
enum TDatabaseInfoItem : uint8_t {
  diPageSize = 14,
  diSweepInterval = 31,
  diODSVersion = 32,
  diODSMinorVersion = 33,
  diForcedWrites = 52,
  diSQLDialect = 62,
  diReadOnly = 63,
  diSizeInPages = 64,
};

// One attachment. Not copyable; one thread at a time. The destructor
// detaches (errors are dropped there).
class TConnection {
public:
  TConnection() = default;
  explicit TConnection(TConnectParams params) : FParams(std::move(params)) {}
  ~TConnection();
  TConnection(const TConnection &) = delete;
  TConnection &operator=(const TConnection &) = delete;

  TConnectParams &Params() { return FParams; }
  const TConnectParams &Params() const { return FParams; }

  // EFirebirdError with the server's reason when the database cannot be
  // opened; nothing is created.
  void Open();
  // Creates the database file (EFirebirdError when it exists), its default
  // character set the connection's, and stays attached to it.
  void Create();
  void Close();
  bool IsOpen() const { return FAttachment != nullptr; }

  // The integer values of the items; missing items are left out.
  std::map<int, int64_t> DatabaseInfo(std::initializer_list<TDatabaseInfoItem> items);
  // Runs one statement outside any transaction the caller holds (DDL such as
  // CREATE DATABASE is not allowed here); commits it.
  void ExecuteImmediate(const std::string &sql);

  Firebird::IAttachment *Attachment() const { return FAttachment; }

private:
  std::string BuildDPB(bool forCreate) const;

  TConnectParams FParams;
  Firebird::IAttachment *FAttachment = nullptr;
};

// A transaction on a connection. Read committed by default. With AutoCommit
// every statement that changes data commits (retaining the context) when it
// has run.
class TTransaction {
public:
  explicit TTransaction(TConnection &connection, bool autoCommit = true);
  // Rolls back a transaction still active (errors are dropped there).
  ~TTransaction();
  TTransaction(const TTransaction &) = delete;
  TTransaction &operator=(const TTransaction &) = delete;

  // Starts the transaction unless it is active: read committed, or with
  // the given transaction parameter block.
  void Start();
  void Start(const char *tpb, size_t length);
  void Commit();
  void CommitRetaining();
  void Rollback();
  bool IsActive() const { return FTransaction != nullptr; }
  bool AutoCommit() const { return FAutoCommit; }

  TConnection &Connection() const { return FConnection; }
  Firebird::ITransaction *Interface() const { return FTransaction; }

private:
  TConnection &FConnection;
  bool FAutoCommit;
  Firebird::ITransaction *FTransaction = nullptr;
};

} // namespace bravel::firebird
