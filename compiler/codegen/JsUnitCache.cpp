// The unit texts of earlier JavaScript generation runs.
#include "compiler/codegen/JsUnitCache.h"

#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::codegen {

// Keeps the generated texts of units between runs, in two variants per unit, and clears the
// model's generation marks after a run. Entries are keyed by lower-cased unit name, and each cache
// method holds the lock while it works. An entry may exist with only one variant or just a start
// line, so Find checks Present as well as the key; a miss leaves the caller's entry untouched and
// is not counted as a hit.
bool TJsUnitCache::Find(const std::string &unit, bool obfuscated, TJsCachedUnit &entry) const {
  std::lock_guard<std::mutex> hold(FLock);
  const auto found = FEntries.find(rtl::LowerCase(unit));
  if (found == FEntries.end() || !found->second.Present[obfuscated ? 1 : 0])
    return false;
  entry = found->second.Variants[obfuscated ? 1 : 0];
  ++FHits;
  return true;
}

void TJsUnitCache::Store(const std::string &unit, bool obfuscated, TJsCachedUnit entry) {
  std::lock_guard<std::mutex> hold(FLock);
  TEntry &target = FEntries[rtl::LowerCase(unit)];
  // Only this variant is replaced; the other one and the start line stay as they were.
  target.Variants[obfuscated ? 1 : 0] = std::move(entry);
  target.Present[obfuscated ? 1 : 0] = true;
}

int32_t TJsUnitCache::StartLine(const std::string &unit) const {
  std::lock_guard<std::mutex> hold(FLock);
  const auto found = FEntries.find(rtl::LowerCase(unit));
  // Here -1 means that the unit has no entry at all.
  return found == FEntries.end() ? -1 : found->second.StartLine;
}

void TJsUnitCache::SetStartLine(const std::string &unit, int32_t line) {
  std::lock_guard<std::mutex> hold(FLock);
  // Indexing creates the entry if the unit has none yet.
  FEntries[rtl::LowerCase(unit)].StartLine = line;
}

void TJsUnitCache::Forget(const std::string &unit) {
  std::lock_guard<std::mutex> hold(FLock);
  // Both variants and the start line go together; an unknown name changes nothing.
  FEntries.erase(rtl::LowerCase(unit));
}

void TJsUnitCache::Clear() {
  std::lock_guard<std::mutex> hold(FLock);
  // The hit count is kept.
  FEntries.clear();
}

std::vector<TJsUnitRecord> TJsUnitCache::Records() const {
  std::lock_guard<std::mutex> hold(FLock);
  // The records are copies made under the lock, so the caller can go on reading them while other
  // threads change the cache. Their unit names are the lower-cased keys.
  std::vector<TJsUnitRecord> records;
  for (const auto &[name, entry] : FEntries) {
    TJsUnitRecord record;
    record.Unit = name;
    for (int i = 0; i < 2; ++i) {
      record.Variants[i] = entry.Variants[i];
      record.Present[i] = entry.Present[i];
    }
    record.StartLine = entry.StartLine;
    records.push_back(std::move(record));
  }
  return records;
}

int64_t TJsUnitCache::Hits() const {
  std::lock_guard<std::mutex> hold(FLock);
  return FHits;
}

void MarkUnitsGenerated(model::TProgramme *programme) {
  const model::TNamedEntityList *units = programme->GetUnits();
  for (int32_t i = 0; i < model::EntityListCount(units); ++i)
    if (auto *unit = model::EntityAs<model::TUnit>(units->GetItem(i))) {
      unit->SetNeedsGeneration(0);
      unit->SetNeedsOptimizedGeneration(0);
    }
  // The project unit is fetched apart from the list, so its marks are cleared whether or not the
  // loop met it.
  if (model::TUnit *project = programme->GetProjectUnit()) {
    project->SetNeedsGeneration(0);
    project->SetNeedsOptimizedGeneration(0);
  }
  // The next run writes every unit again only when the switch is turned on.
  programme->SetLastGenerationOptimized(programme->GetOptimize() ? 1 : 0);
}

} // namespace bravel::compiler::codegen
