// Side objects: a process-wide table of handles. An entity's scratch word
// holds the handle; the table checks that the handle was given for that
// entity in that context, so a word reused for generated lines or left from
// a former context finds nothing.
#include "compiler/model/SideObjects.h"

#include "compiler/model/CodeEntity.h"
#include "compiler/model/SemanticMap.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace bravel::compiler::model {

namespace {

struct TKept {
  const TSemanticMapContext *Context;
  int32_t Index;
  std::unique_ptr<TSideObject> Object;
  const void *Group;
};

struct TSideTable {
  std::mutex Lock;
  std::unordered_map<uint32_t, TKept> Kept;
  uint32_t NextHandle = 1;
};

TSideTable &Table() {
  static TSideTable table;
  return table;
}

// The handle in the entity's scratch word when it names a kept object of
// that entity in the current context; 0 otherwise. Called under the lock.
uint32_t KeptHandle(TSideTable &table, const TAbstractCodeEntity *entity) {
  const uint32_t handle = entity->ScratchWord();
  auto found = table.Kept.find(handle);
  if (found == table.Kept.end() || found->second.Context != CurrentSemanticMapContext() ||
      found->second.Index != entity->GetIndex())
    return 0;
  return handle;
}

} // namespace

TSideObject *GetSideObject(const TAbstractCodeEntity *entity) {
  if (!entity || !HasScratchTables())
    return nullptr;
  TSideTable &table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  const uint32_t handle = KeptHandle(table, entity);
  return handle ? table.Kept[handle].Object.get() : nullptr;
}

bool SetSideObject(const TAbstractCodeEntity *entity, std::unique_ptr<TSideObject> object, const void *group) {
  if (!entity || !HasScratchTables())
    return false;
  std::unique_ptr<TSideObject> replaced;
  TSideTable &table = Table();
  {
    std::lock_guard<std::mutex> guard(table.Lock);
    if (const uint32_t old = KeptHandle(table, entity)) {
      replaced = std::move(table.Kept[old].Object);
      table.Kept.erase(old);
    }
    uint32_t handle = 0;
    if (object) {
      do
        handle = table.NextHandle++;
      while (handle == 0 || table.Kept.count(handle));
      table.Kept.emplace(handle, TKept{CurrentSemanticMapContext(), entity->GetIndex(), std::move(object), group});
    }
    const_cast<TAbstractCodeEntity *>(entity)->SetScratchWord(handle);
  }
  return true;
}

void FreeSideObject(const TAbstractCodeEntity *entity) { SetSideObject(entity, nullptr); }

namespace {

// Frees, outside the lock, the current context's objects that which picks.
template <class TWhich> void FreeKeptOfCurrentContext(TWhich which) {
  std::vector<std::unique_ptr<TSideObject>> freed;
  TSideTable &table = Table();
  {
    std::lock_guard<std::mutex> guard(table.Lock);
    const TSemanticMapContext *context = CurrentSemanticMapContext();
    for (auto at = table.Kept.begin(); at != table.Kept.end();) {
      if (at->second.Context == context && which(at->second)) {
        freed.push_back(std::move(at->second.Object));
        at = table.Kept.erase(at);
      } else {
        ++at;
      }
    }
  }
}

} // namespace

void FreeSideObjectsOfCurrentContext() {
  FreeKeptOfCurrentContext([](const TKept &) { return true; });
}

void FreeSideObjectsOfGroup(const void *group) {
  if (group)
    FreeKeptOfCurrentContext([group](const TKept &kept) { return kept.Group == group; });
}

size_t SideObjectCount() {
  TSideTable &table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  return table.Kept.size();
}

} // namespace bravel::compiler::model
