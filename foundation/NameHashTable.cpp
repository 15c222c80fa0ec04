// The name-hash table's constants and its one-time fill.
#include "foundation/NameHashTable.h"

#include <mutex>

namespace bravel::foundation {

uint16_t NameHashTable[NameHashTableSize];
std::atomic<bool> NameHashTableFilled{false};

namespace {

constexpr int GroupSize = 16;
constexpr int GroupCount = NameHashValueCount / GroupSize;

// Constants of the program; never read from a file or computed.
constexpr uint16_t NameHashGroups[GroupCount][GroupSize] = {
#include "foundation/NameHashValues.inc"
};

std::once_flag NameHashFillOnce;

} // namespace

void AddNameHashValues(std::span<const uint16_t> values, int32_t &position,
                       uint16_t *table) {
  for (uint16_t value : values) {
    ++position;
    table[position] = value;
  }
}

int32_t RunNameHashFill(uint16_t *table) {
  int32_t position = 0;
  for (const auto &group : NameHashGroups)
    AddNameHashValues(group, position, table);
  return position;
}

void FillNameHashTable() {
  // call_once makes the stores of the one run visible to every caller that
  // returns from it; the release store publishes them to readers of the flag.
  std::call_once(NameHashFillOnce, [] {
    RunNameHashFill(NameHashTable);
    NameHashTableFilled.store(true, std::memory_order_release);
  });
}

} // namespace bravel::foundation
