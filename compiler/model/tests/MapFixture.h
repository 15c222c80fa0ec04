// A map with its own symbol table and a running collector, for the tests.
#pragma once

#include "compiler/model/SemanticMap.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace bravel::compiler::model::test {

// Collects until a pass frees nothing: a released primary waits for the
// pass after the one that freed its last replica.
inline void CollectAll() {
  while (CollectSemanticMapsNow() > 0) {
  }
}

// Stops the collector before the process ends.
class CollectorEnvironment : public ::testing::Environment {
public:
  void TearDown() override { StopSemanticMapCollector(); }
};
inline ::testing::Environment *const GCollectorEnvironment =
    ::testing::AddGlobalTestEnvironment(new CollectorEnvironment);

class MapFixture : public ::testing::Test {
protected:
  void SetUp() override {
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    FSymbols = std::make_unique<foundation::TSymbolTable>();
    FMap = std::make_unique<TSemanticMap>(TSemanticMapHooks{}, FSymbols.get());
    SetOpenSemanticMap(FMap.get());
  }
  void TearDown() override {
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    FMap.reset();
    CollectAll();
    FSymbols.reset();
  }

  std::unique_ptr<foundation::TSymbolTable> FSymbols;
  std::unique_ptr<TSemanticMap> FMap;
};

} // namespace bravel::compiler::model::test
