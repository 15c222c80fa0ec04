// The places in the items' code that name another item, from the bound map.
#include "project/compilation/ItemReferences.h"

#include "compiler/build/CompilationRun.h"
#include "compiler/build/Compiler.h"
#include "project/compilation/ProjectProgrammes.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemSourceRename.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

namespace bravel::compiler::build {

namespace {

// Holds the semantic-map lock for a scope.
struct TMapLock {
  // Taking the lock in a constructor means each return, and an exception too, gives it back
  // through the destructor.
  TMapLock() { model::LockSemanticMaps(); }
  ~TMapLock() { model::UnlockSemanticMaps(); }
  // A copy would unlock a second time for one lock taken.
  TMapLock(const TMapLock &) = delete;
  TMapLock &operator=(const TMapLock &) = delete;
};

// Reads the map's own entities, so both callers take TMapLock first; they also test the result for
// null before using it.
model::TProgramme *ProgrammeOf(model::TSemanticMap &map, bool serverSide) {
  return model::EntityAs<model::TProgramme>(serverSide ? map.GetServerProgramme() : map.GetBrowserProgramme());
}

// Whether the reference names, and is bound to, a declaration of the unit
// unitName (the unit itself included) under one of the two names.
bool NamesDeclarationOf(const model::TReference &reference, const std::string &unitName,
                        const std::string &className) {
  if (reference.IsImplicit() || !reference.IsResolved())
    return false;
  const std::string name = reference.GetName();
  // The written name is compared first, ignoring case, then the unit of the bound declaration. For
  // an item with unit Orders and class TOrders, the text torders bound into Orders counts; TOrders
  // bound to a class of another unit fails the last test, and TOrderLine declared in Orders fails
  // this one.
  if (!rtl::SameText(name, className) && !rtl::SameText(name, unitName))
    return false;
  const model::TCodeEntity *declaration = reference.GetDeclaration();
  const model::TUnit *unit = declaration ? declaration->GetUnit() : nullptr;
  return unit && rtl::SameText(unit->GetName(), unitName);
}

class TCompilerItemReferences final : public project::TItemReferenceServices {
public:
  std::vector<project::TItemCodeReference> FindItemReferences(project::TBRProjectItem &item) override;
  std::vector<std::string> UsedUnits(project::TBRProjectItem &item) override;
};

} // namespace

std::vector<project::TItemCodeReference> TCompilerItemReferences::FindItemReferences(project::TBRProjectItem &item) {
  project::TBRProject *project = item.Project;
  TProjectProgrammes *programmes = project ? GetProjectProgrammes(project) : nullptr;
  if (!programmes)
    return {};
  // Code with errors still binds what it can; each place found is checked
  // against the stored text before anything is renamed.
  GetCompiler().Compile(project, nullptr, true, twLoadAndBind);
  const std::string unitName = item.GetName();
  const std::string className = item.GetClassName();
  std::vector<project::TItemCodeReference> found;
  // Taken only after Compile has returned and held to the end, because the units and references
  // below are pointers into the map. The result keeps names, positions and item pointers, none of
  // the map's entities.
  TMapLock lock;
  // Server places come first, then browser ones; an owner with code on both sides can appear in
  // both groups.
  for (bool serverSide : {true, false}) {
    model::TProgramme *programme = ProgrammeOf(programmes->Map(), serverSide);
    if (!programme)
      continue;
    const model::TNamedEntityList *units = programme->GetUnits();
    for (int32_t at = 0; at < model::EntityListCount(units); ++at) {
      auto *unit = model::EntityAs<model::TUnit>(units->GetItem(at));
      if (!unit || rtl::SameText(unit->GetName(), unitName))
        continue;
      // Leads from a unit back to the item whose text holds the code. A unit without such an item
      // has no item text in which a name could be replaced, so it is skipped.
      project::TBRProjectItem *owner = sources::FindItem(*project, unit->GetName(), serverSide);
      // The project's own units are written by the build.
      if (!owner || owner == project || owner == &item)
        continue;
      std::vector<model::TReference *> references;
      unit->CollectReferences(references);
      for (const model::TReference *reference : references) {
        if (!NamesDeclarationOf(*reference, unitName, className))
          continue;
        const model::TSourcePosition position = reference->GetSourcePosition();
        found.push_back({owner, serverSide ? project::ssServer : project::ssBrowser, int(position.Line),
                         int(position.StartColumn), reference->GetName()});
      }
    }
  }
  return found;
}

// An item whose unit is not in the map on a side adds nothing for that side. A unit used on both
// sides is listed twice, since the names of the second side are simply appended.
std::vector<std::string> TCompilerItemReferences::UsedUnits(project::TBRProjectItem &item) {
  project::TBRProject *project = item.Project;
  TProjectProgrammes *programmes = project ? GetProjectProgrammes(project) : nullptr;
  if (!programmes)
    return {};
  TMapLock lock;
  std::vector<std::string> names;
  for (bool serverSide : {true, false}) {
    if (!(serverSide ? project->HasServerSide() : project->HasBrowserSide()))
      continue;
    model::TProgramme *programme = ProgrammeOf(programmes->Map(), serverSide);
    model::TUnit *unit = programme ? programme->FindUnit(item.GetName()) : nullptr;
    const model::TNamedEntityList *uses = unit ? unit->GetUsedUnits() : nullptr;
    for (int32_t at = 0; at < model::EntityListCount(uses); ++at)
      if (const auto *entry = model::EntityAs<model::TUsedUnitReference>(uses->GetItem(at)))
        names.push_back(entry->GetUnitName());
  }
  return names;
}

// The static is built on the first call and lives until the program ends, so the pointer given to
// the registry stays valid between install and uninstall.
project::TItemReferenceServices &CompilerItemReferences() {
  static TCompilerItemReferences instance;
  return instance;
}

static void InstallItemReferences() { foundation::RegisterService<project::TItemReferenceServices>(&CompilerItemReferences()); }
static void UninstallItemReferences() { foundation::UnregisterService<project::TItemReferenceServices>(); }

foundation::TStartupStep ItemReferencesStep() { return {"ItemReferences", InstallItemReferences, UninstallItemReferences, {}}; }

} // namespace bravel::compiler::build
