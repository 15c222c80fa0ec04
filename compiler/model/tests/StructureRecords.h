// Helpers of the container, class, block and unit tests: named
// declarations, walk dumps, and own-part record cases.
#pragma once

#include "EntityRecords.h"
#include "compiler/model/ContainerEntities.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model::test {

// Levels written before a class's own part: the code level, then the
// declaration level, then the type or container level.
inline constexpr size_t CodeOnlyLevel = 20;
inline constexpr size_t DeclarationLevel = 20 + 29;
inline constexpr size_t TypeOrContainerLevel = 20 + 29 + 4;

template <class T> T *Named(T *declaration, const char *name) {
  declaration->SetName(name);
  return declaration;
}

inline void AddNamed(TNamedEntityList *list, TDeclaration *declaration) {
  list->Add(declaration, declaration->GetNameSymbol());
}

// Declarations by name (the kind when unnamed), references with a "^".
inline std::string StructureLabel(TCodeEntity *entity) {
  if (entity->Is<TReference>())
    return "^" + static_cast<TReference *>(entity)->GetName();
  if (entity->Is<TDeclaration>() && !static_cast<TDeclaration *>(entity)->GetName().empty())
    return static_cast<TDeclaration *>(entity)->GetName();
  return std::string(entity->GetClassName()).substr(1);
}

inline std::string StructureWalk(TCodeEntity *root) {
  std::string dump;
  root->ForEach([&](TCodeEntity *entity) { dump += (dump.empty() ? "" : " ") + StructureLabel(entity); });
  return dump;
}

// One record: its tag, the levels before the class's own part, and how to
// make the entity under a parent together with that own part's bytes.
struct TOwnPartCase {
  const char *What;
  uint8_t Tag;
  size_t Level;
  std::function<TCodeEntity *(TCodeEntity *parent, std::string &own)> Make;
};

// Each record has its tag and its own part after the levels (the levels
// are the entity's own, checked by their classes' tests), and reads back
// into the same bytes.
inline void ExpectOwnParts(const std::vector<TOwnPartCase> &cases) {
  std::vector<TRecordCase> records;
  for (const TOwnPartCase &c : cases)
    records.push_back({c.What, [&c](TCodeEntity *parent, std::string &expected) {
                         std::string own;
                         TCodeEntity *entity = c.Make(parent, own);
                         expected = std::string(1, char(c.Tag)) + RecordBytes(*entity, false).substr(0, c.Level) + own;
                         return entity;
                       }});
  ExpectRecords(records, new TLabelEntity(nullptr));
}

} // namespace bravel::compiler::model::test
