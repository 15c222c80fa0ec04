// The compiler's database caches.
#include "compiler/build/DBCache.h"

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <mutex>

namespace bravel::compiler::build {

namespace {

// Finds the cache for a database and lets it supply or load a table definition. The list of
// registered caches and the run-wide cache share this lock, while each cache guards its own
// definitions with another. Lookups copy the cache's shared pointer under this lock and release it
// before resolving, so a slow database read does not block registration. A foreground run calls
// ResetRunDBCache before its lookups and FreeRunDBCache at the end.
std::mutex GCachesLock;
// Shared: a cache being read from stays alive when it is unregistered.
std::vector<std::shared_ptr<TCompilerDBCache>> GCaches;
std::shared_ptr<TCompilerDBCache> GRunCache;

// The caller must hold GCachesLock. The mutex is not recursive, so code already holding it calls
// this and not IndexOfDBCache.
int IndexLocked(database::TDatabase *database) {
  for (int i = int(GCaches.size()) - 1; i >= 0; --i)
    if (GCaches[size_t(i)]->Database() == database)
      return i;
  return -1;
}

} // namespace

TDBCacheError::TDBCacheError() : rtl::Exception("DBCache Error") {}

TDefinitionLoader DatabaseDefinitionLoader(bool withRelations) {
  return [withRelations](database::TDatabase *database, database::TDBTableDefinition &definition, bool option) {
    if (database)
      database->LoadTableDefinition(definition, option, withRelations);
  };
}

bool TCompilerDBCache::Holds(const database::TDBTableDefinition *definition) const {
  std::lock_guard lock(FLock);
  return HoldsLocked(definition);
}

size_t TCompilerDBCache::Count() const {
  std::lock_guard lock(FLock);
  return FDefinitions.size();
}

bool TCompilerDBCache::HoldsLocked(const database::TDBTableDefinition *definition) const {
  return std::any_of(FDefinitions.begin(), FDefinitions.end(),
                     [definition](const auto &cached) { return cached.get() == definition; });
}

void TCompilerDBCache::Resolve(database::TDatabase *database,
                               std::shared_ptr<database::TDBTableDefinition> &definition, bool option,
                               const TDefinitionLoader &load) {
  std::lock_guard lock(FLock);
  // The identity test must come before the search by name: a definition already cached would
  // otherwise match itself below and have its fields cleared.
  if (!definition || HoldsLocked(definition.get()))
    return;
  for (const auto &cached : FDefinitions)
    if (cached->Database == definition->Database && rtl::SameText(cached->Name, definition->Name)) {
      // The caller's own object is emptied, then its pointer is redirected to the cached one. With
      // "Orders" cached, a request for "ORDERS" of the same database ends here without a read.
      definition->ClearFields();
      definition = cached;
      return;
    }
  definition->ClearFields();
  // Loading comes before the insertion, so an exception leaves the list as it was. FLock stays
  // held meanwhile, so a second thread asking for the same table waits and then finds it cached.
  load(database, *definition, option);
  FDefinitions.push_back(definition);
}

void RegisterDBCache(database::TDatabase *database) {
  std::lock_guard lock(GCachesLock);
  // Search and insertion share one lock, so two threads cannot both add a cache for the same
  // database.
  if (IndexLocked(database) < 0)
    GCaches.push_back(std::make_shared<TCompilerDBCache>(database));
}

void UnregisterDBCache(database::TDatabase *database) {
  std::lock_guard lock(GCachesLock);
  const int index = IndexLocked(database);
  // Only the list's reference goes; a lookup that copied the pointer earlier finishes on its
  // cache.
  if (index >= 0)
    GCaches.erase(GCaches.begin() + index);
}

int IndexOfDBCache(database::TDatabase *database) {
  std::lock_guard lock(GCachesLock);
  return IndexLocked(database);
}

void FreeAllDBCaches() {
  std::lock_guard lock(GCachesLock);
  while (!GCaches.empty())
    GCaches.pop_back();
}

void ResetRunDBCache() {
  // Called before the lock is taken, because FreeRunDBCache locks the same mutex.
  FreeRunDBCache();
  std::lock_guard lock(GCachesLock);
  GRunCache = std::make_shared<TCompilerDBCache>(nullptr);
}

void FreeRunDBCache() {
  std::shared_ptr<TCompilerDBCache> cache;
  {
    std::lock_guard lock(GCachesLock);
    // Forgotten first: a failure below leaves no cache behind.
    cache = std::move(GRunCache);
  }
  try {
    cache.reset();
  } catch (...) {
    throw TDBCacheError();
  }
}

bool HasRunDBCache() {
  std::lock_guard lock(GCachesLock);
  return GRunCache != nullptr;
}

bool CachedTableDefinition(database::TDatabase *database, std::shared_ptr<database::TDBTableDefinition> &definition,
                           bool option, const TDefinitionLoader &load) {
  std::shared_ptr<TCompilerDBCache> cache;
  {
    std::lock_guard lock(GCachesLock);
    const int index = IndexLocked(database);
    // A registered cache takes precedence; the run-wide one serves only databases without their
    // own.
    cache = index >= 0 ? GCaches[size_t(index)] : GRunCache;
  }
  if (!cache)
    return false;
  cache->Resolve(database, definition, option, load);
  return true;
}

bool LookUpCachedTableDefinition(database::TDatabase &database, std::unique_ptr<database::TDBTableDefinition> &own,
                                 database::TDBTableDefinition *&shared, const TDefinitionLoader &load) {
  // Only a lookup made for a foreground run (on its thread, or in one of its
  // main-thread actions): a designer's model on the main thread meanwhile
  // reads its own.
  const TCompilationRun *run = TCompiler::CurrentRun();
  if (!own || !run || run->IsBackground() || !HasRunDBCache())
    return false;
  // Read with the relations (the loader's default), as the table units of
  // the build read theirs: whichever asks first, the cached definition
  // serves them all.
  std::shared_ptr<database::TDBTableDefinition> definition(std::move(own));
  if (!CachedTableDefinition(&database, definition, true, load))
    return false;
  // The raw pointer stays valid after the local shared pointer ends because the cache holds a
  // reference; own is empty from here on.
  shared = definition.get();
  return true;
}

} // namespace bravel::compiler::build
