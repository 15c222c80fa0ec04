// The name-hash table: the fixed 16-bit values the name hash mixes in, filled
// once per process on the first hash.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace bravel::foundation {

// Positions 0 to 65,536; 1 to 61,440 receive the fixed values, the others
// stay 0. Entry 0 lets the hash look up its starting value 0.
inline constexpr int NameHashTableSize = 65537;
inline constexpr int32_t NameHashValueCount = 61440;

// Zero-initialised process storage: nothing touches it at start-up. It is
// written only by the fill and only read afterwards, without a lock.
extern uint16_t NameHashTable[NameHashTableSize];

// False until the fill's last store is visible; set once, never reset.
// Readers load it with acquire order.
extern std::atomic<bool> NameHashTableFilled;

// The one-time fill of NameHashTable. Any thread may call it; the first runs
// the fill, the others wait until it has finished, and later calls do
// nothing. On return every entry is visible to the caller.
void FillNameHashTable();

// One step of a fill: for each value in order, advances the running position
// by 1 and stores the value there. An empty sequence changes nothing.
void AddNameHashValues(std::span<const uint16_t> values, int32_t &position,
                       uint16_t *table);

// One complete run of the fill into the given table (NameHashTableSize
// entries): writes positions 1 to 61,440 in ascending order, each once, and
// returns the running position at the end. Unsynchronised; FillNameHashTable
// runs it once on NameHashTable.
int32_t RunNameHashFill(uint16_t *table);

} // namespace bravel::foundation
