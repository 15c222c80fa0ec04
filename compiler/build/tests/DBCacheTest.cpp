// Tests of the compiler's database caches: one definition per table name
// whatever its case, the database asked once, shared definitions, and which
// cache answers.
#include "compiler/build/DBCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <vector>

#include "database/Definitions.h"
#include "CompilerFixture.h"

namespace bravel::compiler::build::testing {
namespace {

using database::TDBTableDefinition;

std::shared_ptr<TDBTableDefinition> Definition(const std::string &name) {
  return std::make_shared<TDBTableDefinition>(nullptr, name);
}

struct TCountingLoader {
  int Calls = 0;
  TDefinitionLoader Loader() {
    return [this](database::TDatabase *, TDBTableDefinition &, bool) { ++Calls; };
  }
};

class DBCache : public ::testing::Test {
protected:
  void TearDown() override {
    FreeRunDBCache();
    FreeAllDBCaches();
  }
};

TEST_F(DBCache, OneDefinitionPerTableIgnoringCaseAndTheDatabaseAskedOnce) {
  TCountingLoader load;
  auto first = Definition("Customers");
  EXPECT_FALSE(CachedTableDefinition(nullptr, first, false, load.Loader())) << "no cache: the caller reads";
  EXPECT_EQ(load.Calls, 0);

  ResetRunDBCache();
  EXPECT_TRUE(CachedTableDefinition(nullptr, first, false, load.Loader()));
  auto second = Definition("CUSTOMERS");
  EXPECT_TRUE(CachedTableDefinition(nullptr, second, false, load.Loader()));
  EXPECT_EQ(second, first);
  EXPECT_EQ(load.Calls, 1);
  // A cached definition passes through untouched.
  auto same = first;
  EXPECT_TRUE(CachedTableDefinition(nullptr, same, false, load.Loader()));
  EXPECT_EQ(same, first);
  EXPECT_EQ(load.Calls, 1);

  // What a caller holds outlives the cache.
  FreeRunDBCache();
  EXPECT_FALSE(HasRunDBCache());
  EXPECT_EQ(first->Name, "Customers");
}

TEST_F(DBCache, DatabaseCachesComeBeforeTheRunCacheAndRegisterOnce) {
  auto *database = reinterpret_cast<database::TDatabase *>(0x1000);
  TCountingLoader load;
  RegisterDBCache(database);
  RegisterDBCache(database);
  EXPECT_EQ(IndexOfDBCache(database), 0);
  ResetRunDBCache();
  auto table = Definition("Orders");
  EXPECT_TRUE(CachedTableDefinition(database, table, true, load.Loader()));
  // The run cache did not get it: another database reads it again.
  auto other = Definition("orders");
  EXPECT_TRUE(CachedTableDefinition(nullptr, other, true, load.Loader()));
  EXPECT_NE(other, table);
  EXPECT_EQ(load.Calls, 2);
  UnregisterDBCache(database);
  EXPECT_EQ(IndexOfDBCache(database), -1);
}

// The run-wide cache serves every database of a build: the definition is
// read from the caller's database, and a table of another database with the
// same name (an outside source's) is another table.
TEST_F(DBCache, TheRunCacheReadsFromTheCallersDatabaseAndKnowsTablesByTheirDatabase) {
  auto *application = reinterpret_cast<database::TDatabase *>(0x100);
  auto *outside = reinterpret_cast<database::TDatabase *>(0x200);
  std::vector<database::TDatabase *> asked;
  const TDefinitionLoader load = [&](database::TDatabase *database, TDBTableDefinition &, bool) {
    asked.push_back(database);
  };
  ResetRunDBCache();
  const struct {
    database::TDatabase *Database;
    const char *Name;
    size_t Asked;
  } rows[] = {{application, "Orders", 1}, {outside, "ORDERS", 2}, {application, "orders", 2}, {outside, "Orders", 2}};
  std::vector<std::shared_ptr<TDBTableDefinition>> got;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.Name);
    auto definition = std::make_shared<TDBTableDefinition>(row.Database, row.Name);
    ASSERT_TRUE(CachedTableDefinition(row.Database, definition, true, load));
    EXPECT_EQ(definition->Database, row.Database);
    EXPECT_EQ(asked.size(), row.Asked);
    got.push_back(definition);
  }
  EXPECT_EQ(asked, (std::vector<database::TDatabase *>{application, outside}));
  EXPECT_NE(got[0], got[1]);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(got[3], got[1]);
}

TEST_F(DBCache, AFailedReadIsNotCached) {
  ResetRunDBCache();
  auto table = Definition("Broken");
  EXPECT_THROW(CachedTableDefinition(nullptr, table, false,
                                     [](database::TDatabase *, TDBTableDefinition &, bool) {
                                       throw std::runtime_error("no such table");
                                     }),
               std::runtime_error);
  TCountingLoader load;
  auto again = Definition("Broken");
  EXPECT_TRUE(CachedTableDefinition(nullptr, again, false, load.Loader()));
  EXPECT_EQ(load.Calls, 1);
}

// A database registers and drops its cache while it holds its own lock,
// which a read of a definition takes too: reading never holds the caches'
// list, so another database may come and go meanwhile, even the one read.
TEST_F(DBCache, DatabasesComeAndGoWhileADefinitionIsRead) {
  auto *database = reinterpret_cast<database::TDatabase *>(0x10);
  auto *other = reinterpret_cast<database::TDatabase *>(0x20);
  RegisterDBCache(database);
  auto definition = Definition("Orders");
  int calls = 0;
  ASSERT_TRUE(CachedTableDefinition(database, definition, false,
                                    [&](database::TDatabase *, TDBTableDefinition &, bool) {
                                      ++calls;
                                      RegisterDBCache(other);
                                      UnregisterDBCache(database);
                                    }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(IndexOfDBCache(database), -1);
  EXPECT_GE(IndexOfDBCache(other), 0);
  EXPECT_EQ(definition->Name, "Orders");
}

// The query model shares the run-wide cache only for a foreground run that
// loads and binds; a model made outside one (a designer's) or for a
// background run reads its own table.
class QueryModelLookUp : public TCompilerTest {
protected:
  void TearDown() override {
    FreeRunDBCache();
    TCompilerTest::TearDown();
  }
};

TEST_F(QueryModelLookUp, OnlyAForegroundRunsModelsShareTheRunCache) {
  auto *database = reinterpret_cast<database::TDatabase *>(0x300);
  int reads = 0;
  const TDefinitionLoader load = [&](database::TDatabase *, TDBTableDefinition &, bool) { ++reads; };
  auto lookUp = [&](const char *name, TDBTableDefinition *&shared) {
    auto own = std::make_unique<TDBTableDefinition>(database, name);
    shared = nullptr;
    const bool found = LookUpCachedTableDefinition(*database, own, shared, load);
    EXPECT_EQ(own == nullptr, found) << "the cache keeps the model's own definition only when it answers";
    return found;
  };
  TDBTableDefinition *shared = nullptr;
  ResetRunDBCache();
  EXPECT_FALSE(lookUp("Orders", shared)) << "no run";
  {
    TCompilationRun run(Project.get(), true, twBuild, nullptr, Compiler.get());
    FreeRunDBCache();
    EXPECT_FALSE(lookUp("Orders", shared)) << "no run-wide cache";
    ResetRunDBCache();
    ASSERT_TRUE(lookUp("Orders", shared));
    TDBTableDefinition *first = shared;
    ASSERT_TRUE(lookUp("ORDERS", shared));
    EXPECT_EQ(shared, first);
    EXPECT_EQ(reads, 1);
  }
  // The run asks the main thread as it starts and ends: it is served.
  std::atomic<bool> found{true}, done{false};
  std::thread background([&] {
    {
      TCompilationRun run(Project.get(), true, twLoadAndBind, nullptr, Compiler.get());
      TDBTableDefinition *ignored = nullptr;
      found = lookUp("Orders", ignored);
    }
    done = true;
  });
  ServeUntil([&] { return done.load(); });
  background.join();
  EXPECT_FALSE(found) << "a background run";
  EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace bravel::compiler::build::testing
