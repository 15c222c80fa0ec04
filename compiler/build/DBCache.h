// The compiler's database cache: each table definition read once during a
// compilation is handed out again for every later request of the same table
// (its name compared without case). One run-wide cache for a foreground
// compilation, and one per database the database layer registers.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::compiler::build {

// "DBCache Error": freeing the run-wide cache failed; it is forgotten.
class TDBCacheError : public rtl::Exception {
public:
  TDBCacheError();
};

// Fills a definition from the database (option: the read option passed on).
using TDefinitionLoader = std::function<void(database::TDatabase *, database::TDBTableDefinition &, bool option)>;
// The database's own reading (TDatabase::LoadTableDefinition), without or
// with the tables' relations.
TDefinitionLoader DatabaseDefinitionLoader(bool withRelations = false);

class TCompilerDBCache {
public:
  explicit TCompilerDBCache(database::TDatabase *database) : FDatabase(database) {}
  database::TDatabase *Database() const { return FDatabase; }
  // A definition of the cache passes through. Otherwise the cached one of
  // the same table of the same database replaces it, or database fills it
  // through load (its fields emptied first) and it is kept. The run-wide
  // cache serves every database, so a table is known by its database as
  // well as its name: an outside source's table of an application table's
  // name is another table. The definitions are shared: whoever holds one
  // keeps it alive after the cache is gone. An error of load leaves it out.
  // Any thread: the cache's own lock is held while load reads the database.
  void Resolve(database::TDatabase *database, std::shared_ptr<database::TDBTableDefinition> &definition,
               bool option, const TDefinitionLoader &load);
  bool Holds(const database::TDBTableDefinition *definition) const;
  size_t Count() const;

private:
  bool HoldsLocked(const database::TDBTableDefinition *definition) const;
  mutable std::mutex FLock;
  database::TDatabase *FDatabase;
  std::vector<std::shared_ptr<database::TDBTableDefinition>> FDefinitions;
};

// Database-bound caches; registering twice keeps one. The database layer
// registers a cache while it holds the database's lock: no lock these take
// is ever held while a database is read.
void RegisterDBCache(database::TDatabase *database);
void UnregisterDBCache(database::TDatabase *database);
// -1 when the database has none.
int IndexOfDBCache(database::TDatabase *database);
void FreeAllDBCaches();

// The run-wide cache, from a foreground compilation's load-and-bind step to
// its end.
void ResetRunDBCache();
void FreeRunDBCache();
bool HasRunDBCache();

// Through the database's cache, else the run-wide one; false when there is
// neither (the caller reads the definition itself).
bool CachedTableDefinition(database::TDatabase *database, std::shared_ptr<database::TDBTableDefinition> &definition,
                           bool option, const TDefinitionLoader &load = DatabaseDefinitionLoader());

// The query model's way in (TQueryServices::LookupTableDefinition): for a
// model made for a foreground run while it loads and binds (a run-wide cache
// exists; the run is the calling thread's, also in one of its main-thread
// actions), the model's own definition is resolved through
// CachedTableDefinition and the cache keeps it; shared is the definition to
// read, which the model holds only while that step runs. Otherwise false
// (the model reads the table itself): a model that lives on, in a designer,
// would outlast the cache.
bool LookUpCachedTableDefinition(database::TDatabase &database, std::unique_ptr<database::TDBTableDefinition> &own,
                                 database::TDBTableDefinition *&shared,
                                 const TDefinitionLoader &load = DatabaseDefinitionLoader(true));

} // namespace bravel::compiler::build
