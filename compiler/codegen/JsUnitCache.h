// The texts of units written by earlier JavaScript generation runs.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
}

namespace bravel::compiler::codegen {

// One unit's text of one naming variant: its lines and the optimisation
// setting it was written with.
struct TJsCachedUnit {
  std::string Text;
  int32_t Lines = 0;
  bool Optimized = false;
  // The line map's entries of its statements: source line and script line
  // counted from the unit's first line.
  std::vector<std::pair<int32_t, int32_t>> StatementLines;
};

// All a unit's entry holds, as the compiler cache's file keeps it between
// sessions.
struct TJsUnitRecord {
  std::string Unit;
  TJsCachedUnit Variants[2];
  bool Present[2] = {false, false};
  int32_t StartLine = -1;
};

// Per unit (by name, ignoring case) a text for readable and one for
// obfuscated names, and the line at which the unit last started. Owned by
// the project's compiler cache and kept across runs; any thread may ask,
// one lock guards it.
class TJsUnitCache {
public:
  bool Find(const std::string &unit, bool obfuscated, TJsCachedUnit &entry) const;
  void Store(const std::string &unit, bool obfuscated, TJsCachedUnit entry);
  // -1 when unknown.
  int32_t StartLine(const std::string &unit) const;
  void SetStartLine(const std::string &unit, int32_t line);
  void Forget(const std::string &unit);
  void Clear();
  // Every unit's entry, by its name in lower case.
  std::vector<TJsUnitRecord> Records() const;
  // How many unit texts the runs took from the cache.
  int64_t Hits() const;

private:
  struct TEntry {
    TJsCachedUnit Variants[2];
    bool Present[2] = {false, false};
    int32_t StartLine = -1;
  };
  mutable std::mutex FLock;
  std::map<std::string, TEntry> FEntries;
  mutable int64_t FHits = 0;
};

// What the code-generation task does after a successful run: every unit of
// the programme counts as written (both of its changed flags cleared), with
// the programme's optimize switch as it stands.
void MarkUnitsGenerated(model::TProgramme *programme);

} // namespace bravel::compiler::codegen
