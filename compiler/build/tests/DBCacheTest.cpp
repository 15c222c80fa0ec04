// Tests of the compiler's database caches: one definition per table name
// whatever its case, the database asked once, shared definitions, and which
// cache answers.
#include "compiler/build/DBCache.h"

#include <gtest/gtest.h>

#include "database/Definitions.h"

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

} // namespace
} // namespace bravel::compiler::build::testing
