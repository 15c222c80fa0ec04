// A small entity class built from a field table, for the storage tests.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"

#include <atomic>

namespace bravel::compiler::model::test {

// Live probe objects, to see what the collector freed.
inline std::atomic<int> LiveProbes{0};

#define BRAVEL_FIELDS_TProbeEntity(X)                                                                      \
  X(Code, Plain, uint8_t)                                                                                  \
  X(Name, Symbol, void)                                                                                    \
  X(Left, Child, TCodeEntity)                                                                              \
  X(Members, Items, TCodeEntityList)                                                                       \
  X(Target, Link, TCodeEntity)                                                                             \
  X(Done, Flag, void)                                                                                      \
  X(Width, Plain, uint16_t)

// Tag 7 is taken only to show the record; the factory does not know probes.
class TProbeEntity : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TProbeEntity, TCodeEntity, 7, BRAVEL_FIELDS_TProbeEntity)

public:
  explicit TProbeEntity(TCodeEntity *parent = nullptr) : TCodeEntity(parent, false, false) {}

private:
  struct TCounter {
    TCounter() { ++LiveProbes; }
    ~TCounter() { --LiveProbes; }
  } FCounter;
};

} // namespace bravel::compiler::model::test
