// What units and programmes answer of themselves: sides, kinds of units,
// global-name tables, compiler directives, implicit uses, unit lookup, the
// upkeep when a unit is replaced, and the main programs of both sides.
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/GlobalDeclarations.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace bravel::compiler::model {

// The returned pointer points into items, which is overwritten with a fresh copy of the project's
// list. The caller must keep that vector alive and must not pass it to a second call while still
// using the first result. Names compare without regard to case, and the first match wins.
const TProgrammeItem *TProgrammeProject::FindItem(std::string_view name, std::vector<TProgrammeItem> &items) const {
  items = GetItems();
  for (const TProgrammeItem &item : items)
    if (rtl::SameText(item.Name, name))
      return &item;
  return nullptr;
}

// The language is that of the item carrying the project's own name; without such an item it is 0.
uint8_t TProgrammeProject::GetProjectLanguage() const {
  std::vector<TProgrammeItem> items;
  const TProgrammeItem *item = FindItem(GetName(), items);
  return item ? item->Language : 0;
}

bool TProgrammeProject::SourceExists(std::string_view name, bool serverSide) const {
  std::vector<TProgrammeItem> items;
  // A listed item settles the question alone, and module files are searched only for unlisted
  // names. ModuleSide 2 means both sides, 0 the server, and other values the browser: with
  // ModuleSide 1 and serverSide false, the comparison is false == false, so the source exists.
  if (const TProgrammeItem *item = FindItem(name, items))
    return item->ModuleSide == 2 || (item->ModuleSide == 0) == serverSide;
  uint8_t kind = 0, language = 0;
  return FindModuleFile(name, serverSide, kind, language);
}

// Units

bool TUnit::IsServerSide() const {
  // A unit outside any programme counts as server side, so callers that need a real programme must
  // test for one themselves, as GetTargetName does.
  const TProgramme *programme = GetProgramme<TProgramme>();
  return !programme || programme->IsServerSide();
}

bool TUnit::IsMainUnit() const {
  const TProgramme *programme = GetProgramme<TProgramme>();
  return programme && SameEntity(programme->GetProjectUnit(), this);
}

// Returns the enumeration itself, or the one declared in place as the element type of a set or
// array, as in a set of (a, b). An element type that merely names an enumeration yields null,
// since that enumeration is declared elsewhere and its values belong to that declaration.
const TEnumeratedTypeDeclaration *EmbeddedEnumeration(const TAbstractCodeEntity *type) {
  if (const auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type))
    return enumeration;
  if (!type || !(type->Is<TSetTypeDeclaration>() || type->Is<TArrayTypeDeclaration>()))
    return nullptr;
  // The static_cast checks nothing at run time; it relies on the test above having let through
  // only sets and arrays.
  const auto *member = EntityAs<TContainerDeclaration>(static_cast<const TListType *>(type)->GetMember());
  const TReference *reference = member ? member->GetTypeReference() : nullptr;
  if (!reference || !reference->OwnsDeclaration())
    return nullptr;
  return EntityAs<TEnumeratedTypeDeclaration>(reference->GetDeclaration());
}

namespace {

// Gathers constants, variables, types and the values of enumerations, including those embedded in
// sets and arrays, so that an enumeration value is found like any other global. Functions are not
// entered. A unit without a block gives an empty table.
std::unique_ptr<TGlobalDeclarationsList> BuildGlobalTable(const TUnit *unit) {
  auto table = std::make_unique<TGlobalDeclarationsList>();
  const TBlock *block = unit->GetBlock();
  if (!block)
    return table;
  table->AddList(block->GetConstants());
  table->AddList(block->GetVariables());
  const TNamedEntityList *types = block->GetTypes();
  table->AddList(types);
  for (int32_t at = 0; at < EntityListCount(types); ++at)
    if (const TEnumeratedTypeDeclaration *enumeration = EmbeddedEnumeration(types->GetItem(at)))
      table->AddList(enumeration->GetValues());
  return table;
}

} // namespace

// With scratch tables the table is built on the first lookup and kept as the unit's side object;
// without them it is built, searched and dropped on each call. A kept table does not follow later
// changes to the block, so it has to be discarded through ClearGlobalTable or ClearLookupTables
// before new declarations can be found.
TDeclaration *TUnit::FindGlobal(foundation::TSymbol name) const {
  if (!HasScratchTables())
    return EntityAs<TDeclaration>(BuildGlobalTable(this)->Find(name));
  auto *table = dynamic_cast<TGlobalDeclarationsList *>(GetSideObject(this));
  if (!table) {
    std::unique_ptr<TGlobalDeclarationsList> built = BuildGlobalTable(this);
    // The raw pointer is taken before the move, because built is null afterwards.
    table = built.get();
    // The group is what lets TProgramme::ClearLookupTables drop the tables of all units at once,
    // without visiting the units.
    SetSideObject(this, std::move(built), TGlobalDeclarationsList::LookupTableGroup());
  }
  return EntityAs<TDeclaration>(table->Find(name));
}

void TUnit::ClearGlobalTable() const { FreeSideObject(this); }

void TUnit::ClearMarks() {
  if (!HasScratchTables())
    return;
  ForEach([](TCodeEntity *entity) { entity->SetMark(0); });
}

bool TUnit::HasLocalizableConstants() const {
  const TNamedEntityList *constants = GetBlock() ? GetBlock()->GetConstants() : nullptr;
  for (int32_t at = 0; at < EntityListCount(constants); ++at)
    if (constants->GetItem(at)->Is<TLocalizableConstant>())
      return true;
  return false;
}

bool TUnit::HasSerializableClass() const {
  const TNamedEntityList *types = GetBlock() ? GetBlock()->GetTypes() : nullptr;
  for (int32_t at = 0; at < EntityListCount(types); ++at)
    if (const auto *type = EntityAs<TClassDeclaration>(types->GetItem(at)); type && type->IsSerializable())
      return true;
  return false;
}

std::vector<std::string> TUnit::GetCompilerDirectives() const {
  std::vector<std::string> directives;
  // Directives are produced for the FPC platform compiler alone. An attribute that is missing or
  // empty adds nothing; packrecords with the value 1 gives {$packrecords 1}.
  if (!rtl::SameText(TargetOptionsOf(GetProgramme<TProgramme>()).PlatformCompiler, "FPC"))
    return directives;
  std::string value;
  if (GetAttribute("packrecords", value) && !value.empty())
    directives.push_back("{$packrecords " + value + "}");
  if (GetAttribute("mode", value) && !value.empty())
    directives.push_back("{$mode " + value + "}");
  return directives;
}

TFunctionHeader *TUnit::FindFunctionAtLine(uint16_t line) const {
  const TNamedEntityList *functions = GetBlock() ? GetBlock()->GetFunctions() : nullptr;
  for (int32_t at = 0; at < EntityListCount(functions); ++at) {
    auto *header = EntityAs<TFunctionHeader>(functions->GetItem(at));
    if (header && !header->IsImplicit() && header->GetStartLine() <= line && line <= header->GetEndLine())
      return header;
  }
  return nullptr;
}

bool TUnit::IsControlsSTDUnit() const { return rtl::SameText(GetName(), "SystemControlsSTD"); }

bool TUnit::HasSystemPrefix() const {
  const std::string name = GetName();
  // The length test keeps names shorter than six characters out of the comparison. The name System
  // itself passes, as does any longer name beginning with it in any case.
  return name.size() >= 6 && rtl::SameText(std::string_view(name).substr(0, 6), "System");
}

// Whole names are compared, not prefixes, so SystemControlsSTD is not a framework unit here;
// IsStaticModule takes care of it separately.
bool TUnit::IsFrameworkUnit() const {
  const std::string name = GetName();
  for (const char *framework :
       {"SystemControls", "SystemForm", "SystemClasses", "System", "SystemCatalog", "Globals", "brlCatalog"})
    if (rtl::SameText(name, framework))
      return true;
  return false;
}

namespace {

// The project's name comes first; a programme without project information falls back on the name
// of its project unit, and without that on an empty string.
std::string ProjectNameOf(const TProgramme *programme) {
  if (!programme)
    return {};
  if (const TProgrammeProject *project = programme->GetProjectInfo())
    return project->GetName();
  const TUnit *main = programme->GetProjectUnit();
  return main ? main->GetName() : std::string();
}

bool ProjectHasServerSide(const TProgramme *programme) {
  const TProgrammeProject *project = programme ? programme->GetProjectInfo() : nullptr;
  return project && project->HasServerSide();
}

} // namespace

bool TUnit::IsVappUnit() const {
  const std::string project = ProjectNameOf(GetProgramme<TProgramme>());
  // Without the test for an empty project name, a unit called just Vapp would match in a programme
  // that has no name.
  return !project.empty() && rtl::SameText(GetName(), project + "Vapp");
}

bool TUnit::IsStaticModule() const {
  // Framework and Vapp units are excluded first, so a unit falls under only one of the three
  // groups that IsLinkedStatically joins, even when its module mode is 1.
  return !IsFrameworkUnit() && !IsVappUnit() && (IsControlsSTDUnit() || GetModuleMode() == 1);
}

bool TUnit::IsLinkedStatically() const { return IsFrameworkUnit() || IsStaticModule() || IsVappUnit(); }

bool TUnit::IsLoadedOnDemand() const { return !IsInterfaceUnit() && !IsLinkedStatically(); }

bool TUnit::IsProjectItem() const {
  const TProgramme *programme = GetProgramme<TProgramme>();
  const TProgrammeProject *project = programme ? programme->GetProjectInfo() : nullptr;
  std::vector<TProgrammeItem> items;
  // The pointer into items is used only as a yes or no, so it does no harm that the vector ends
  // with this function.
  return project && project->FindItem(GetName(), items);
}

bool TUnit::NeedsBrowserCode() const {
  // The answer is no in one case alone: a Table unit whose project has no server side, or whose
  // programme has no project. Every other kind needs browser code.
  return GetItemKind() != uint8_t(TUnitItemKind::Table) || ProjectHasServerSide(GetProgramme<TProgramme>());
}

std::string TUnit::GetTargetName(bool quote, bool dbFieldPrefix) const {
  // The programme is tested separately because IsServerSide also answers true for a unit without
  // one. The underscore goes to server units other than the main unit, so Orders is passed on as
  // _Orders; dbFieldPrefix plays no part on this path.
  if (NamingSwitches().TargetNaming && IsServerSide() && GetProgramme<TProgramme>() && !IsMainUnit())
    return TargetNameFor("_" + GetName(), quote, true);
  return TTypeDeclaration::GetTargetName(quote, dbFieldPrefix);
}

uint8_t TUnit::GetUsage() const {
  const TBlock *block = GetBlock();
  // A missing or empty block reports usage 3, whatever Used holds.
  return !block || block->IsEmpty() ? 3 : Used;
}

// Unlinking

void UnlinkReference(TReference *reference) {
  if (!reference)
    return;
  // Only links within a unit or to another unit are undone; references of other link kinds keep
  // their declaration and are not marked for binding.
  const uint32_t link = reference->GetLinkKind();
  if (link != TReference::LinkInUnit && link != TReference::LinkToOtherUnit)
    return;
  reference->SetDeclaration(nullptr);
  reference->SetNeedsBinding(true);
}

// Detaches everything that refers to the declaration, whatever the link kind, unlike
// UnlinkReference. The references are copied out of both lists before the lists are cleared,
// because the second loop still needs them; this relies on Clear leaving the references themselves
// alive.
void UnlinkDeclarationReferences(TDeclaration *declaration) {
  if (!declaration)
    return;
  std::vector<TReference *> references;
  for (TCodeEntityList *list : {declaration->GetExternalReferences(), declaration->GetReferences()}) {
    for (int32_t at = 0; at < EntityListCount(list); ++at)
      if (auto *reference = EntityAs<TReference>(list->GetItem(at)))
        references.push_back(reference);
    if (list)
      list->Clear();
  }
  for (TReference *reference : references) {
    try {
      reference->StoreDeclaration(nullptr);
      reference->SetNeedsBinding(true);
      // The unit holding the reference must be bound again too, not just the reference.
      if (TUnit *unit = reference->GetUnit())
        unit->SetNeedsBinding(1);
    } catch (const std::exception &) {
      // One broken reference does not stop the others.
    }
  }
}

bool IsCatalogUnitName(std::string_view name) {
  return rtl::SameText(name, "SystemCatalogBrowser") || rtl::SameText(name, "SystemInternalServices");
}

// Programmes

TUnit *TProgramme::FindUnit(std::string_view name) const {
  // A unit matches by its own name or by the name with Vapp appended, so asking for Shop can
  // return ShopVapp; the first match in list order wins. The project unit is tried last, and only
  // when the project has no server side, so with a server side a search for the project's name
  // ends at the Vapp unit or at null.
  const TNamedEntityList *units = GetUnits();
  const std::string vapp = std::string(name) + "Vapp";
  for (int32_t at = 0; at < EntityListCount(units); ++at)
    if (auto *unit = EntityAs<TUnit>(units->GetItem(at));
        unit && (rtl::SameText(unit->GetName(), name) || rtl::SameText(unit->GetName(), vapp)))
      return unit;
  TUnit *main = GetProjectUnit();
  if (!ProjectHasServerSide(this) && main && rtl::SameText(main->GetName(), name))
    return main;
  return nullptr;
}

TUnit *TProgramme::FindServerUnit(std::string_view name) {
  // A running transaction's map takes precedence over the open map, so that a lookup inside the
  // transaction sees the units it is working on. Without a map or a server programme the result is
  // null.
  const TSemanticMapTransaction *transaction = TSemanticMap::GetCurrentTransaction();
  const TSemanticMap *map = transaction ? transaction->Map() : OpenSemanticMap();
  const auto *server = map ? EntityAs<TProgramme>(map->GetServerProgramme()) : nullptr;
  return server ? server->FindUnit(name) : nullptr;
}

void TProgramme::MarkUnitChanged(std::string_view name) {
  // Unlike FindUnit, this needs the exact name, does not stop at the first match and does not look
  // at the project unit, which MarkProjectUnitChanged handles.
  const TNamedEntityList *units = GetUnits();
  for (int32_t at = 0; at < EntityListCount(units); ++at)
    if (auto *unit = EntityAs<TUnit>(units->GetItem(at)); unit && rtl::SameText(unit->GetName(), name))
      unit->SetChanged(true);
}

void TProgramme::MarkProjectUnitChanged() {
  if (TUnit *main = GetProjectUnit())
    main->SetChanged(true);
}

namespace {

// The project unit, then every unit of the list.
std::vector<TUnit *> AllUnits(const TProgramme *programme) {
  std::vector<TUnit *> units;
  if (TUnit *main = programme->GetProjectUnit())
    units.push_back(main);
  const TNamedEntityList *list = programme->GetUnits();
  for (int32_t at = 0; at < EntityListCount(list); ++at)
    if (auto *unit = EntityAs<TUnit>(list->GetItem(at)))
      units.push_back(unit);
  return units;
}

} // namespace

void TProgramme::ClearLookupTables() {
  // The tables built meanwhile, not the entities: a bind of one unit frees
  // what it built, whatever the size of the programme.
  if (HasScratchTables())
    FreeSideObjectsOfGroup(TGlobalDeclarationsList::LookupTableGroup());
}

// Builds the list in order: names for every unit, then those for the side and the kind, then
// Globals. A name can occur twice: a server Form gets SystemClasses from the general group and
// again from its own case. The system unit gets an empty list, so it never implicitly uses itself.
std::vector<std::string> TProgramme::GetImplicitUses(const TUnit *unit) const {
  std::vector<std::string> uses;
  if (!unit || rtl::SameText(unit->GetName(), GetSystemUnitName()))
    return uses;
  const bool server = IsServerSide();
  const TProgrammeProject *project = GetProjectInfo();
  std::vector<TProgrammeItem> items;
  bool globalsExist = false;
  // The result is reduced to a flag at once, because dataSourceUnit fills items again and the
  // pointer would then be stale. A side of 2 serves both programmes, 0 the server and 1 the
  // browser; any other value counts as absent.
  if (const TProgrammeItem *globals = project ? project->FindItem("Globals", items) : nullptr)
    globalsExist = globals->ModuleSide == 2 || (globals->ModuleSide == 0 && server) || (globals->ModuleSide == 1 && !server);
  auto add = [&](std::initializer_list<const char *> names) {
    for (const char *name : names)
      uses.emplace_back(name);
  };
  add({"System", "SystemHelperMethods"});
  if (server && !unit->HasSystemPrefix())
    add({"SystemConnectorsIBO"});
  // The top bit is masked off so that a kind carrying it reaches the same case as the plain kind:
  // 0x85 is treated as 0x05.
  const uint8_t kind = unit->GetItemKind() & 0x7F;
  if (kind != uint8_t(TUnitItemKind::Module)) {
    if (!server)
      add({"SystemDOM", "SystemDOMHtml"});
    add({"SystemUtilities", "SystemClasses", "SystemActions"});
    if (server)
      add({"SystemDatabase", "SystemConnectors"});
  }
  // The unit of the query a document shows: on the browser side the part
  // before the point of a qualified name, on the server side a plain name.
  auto dataSourceUnit = [&]() {
    const TProgrammeItem *item = project ? project->FindItem(unit->GetName(), items) : nullptr;
    if (!item || !item->DataSourceIsQuery || item->DataSource.empty())
      return;
    // A data source Orders.List makes a browser unit use Orders and adds nothing on the server; a
    // plain OrderList is added on the server and adds nothing in the browser.
    const size_t point = item->DataSource.find('.');
    if (point != std::string::npos && !server)
      uses.push_back(item->DataSource.substr(0, point));
    else if (point == std::string::npos && server)
      uses.push_back(item->DataSource);
  };
  switch (TUnitItemKind(kind)) {
  // On the browser side a Table or Query unit gets nothing beyond the general names above.
  case TUnitItemKind::Table:
  case TUnitItemKind::Query:
    if (server)
      add({"SystemServer", "SystemServerRPC", "SystemWebMethod", "SystemSerialiser", "SystemCatalog"});
    break;
  case TUnitItemKind::Form:
  case TUnitItemKind::Widget:
    if (server)
      add({"SystemServer", "SystemClasses", "SystemControls", "SystemControlsSTD", "SystemServerDocForm",
           "SystemCatalog"});
    else
      add({"SystemControls", "SystemForm", "SystemData", "SystemControlsSTD"});
    dataSourceUnit();
    break;
  case TUnitItemKind::Report:
    // A Report follows its data source on the server only, whereas a Form or Widget calls
    // dataSourceUnit on both sides.
    if (server) {
      add({"SystemClasses", "SystemServer", "SystemControls", "SystemControlsSTD", "SystemServerDocReport",
           "SystemCatalog"});
      dataSourceUnit();
    }
    break;
  case TUnitItemKind::WebMethod:
    if (server)
      add({"SystemClasses", "SystemServer", "SystemServerRPC", "SystemWebMethod"});
    else
      add({"SystemControls", "SystemWebMethod"});
    break;
  case TUnitItemKind::Project:
    add({server ? "SystemServer" : "SystemControls"});
    if (server)
      add({"SystemCatalog"});
    break;
  default:
    break;
  }
  // Existence on this side is not enough: only units that are themselves items of the project get
  // Globals.
  if (globalsExist && unit->IsProjectItem())
    add({"Globals"});
  return uses;
}

// Upkeep

namespace {

// The units of the programme (project unit included) other than unit with
// a uses entry resolved to it.
std::vector<TUnit *> DependantsOf(const TProgramme *programme, const TUnit *unit) {
  std::vector<TUnit *> dependants;
  for (TUnit *candidate : AllUnits(programme)) {
    if (SameEntity(candidate, unit))
      continue;
    const TNamedEntityList *uses = candidate->GetUsedUnits();
    for (int32_t at = 0; at < EntityListCount(uses); ++at)
      if (const auto *entry = EntityAs<TUsedUnitReference>(uses->GetItem(at));
          entry && SameEntity(entry->GetUnit(), unit)) {
        dependants.push_back(candidate);
        // One resolved entry is enough; without the break, a unit naming the other twice would be
        // listed twice.
        break;
      }
  }
  return dependants;
}

// Walks up the uses graph from a cause to all its direct and indirect dependants and marks them
// for generation. One marker serves a whole removal: FVisited is shared by its Mark calls, so
// circular uses come to an end and a unit reached by two paths is handled once. The two catalog
// units are looked up once, at construction, and may be null.
class TDependantMarker {
public:
  TDependantMarker(const TProgramme *programme)
      : FProgramme(programme), FCatalog(programme->FindUnit("SystemCatalogBrowser")),
        FServices(programme->FindUnit("SystemInternalServices")) {}

  void Mark(const TUnit *cause, TUnit *unit) {
    if (!unit)
      return;
    // A visited unit returns before the cause is examined, so the first cause to reach a unit
    // decides whether it is marked changed.
    for (const TUnit *visited : FVisited)
      if (SameEntity(visited, unit))
        return;
    FVisited.push_back(unit);
    // The cause is the immediate neighbour, not the unit the walk began with. If a Form uses a
    // Table and a Module uses the Form, removing the Table marks the Form changed as well as for
    // generation, but the Module only for generation. The changed mark matters because
    // IsUnitCurrent then fails.
    const uint8_t causeKind = cause->GetItemKind();
    if ((causeKind == uint8_t(TUnitItemKind::Table) || causeKind == uint8_t(TUnitItemKind::Query)) &&
        !unit->IsMainUnit())
      unit->SetChanged(true);
    unit->SetNeedsGeneration(1);
    unit->SetNeedsOptimizedGeneration(1);
    const auto kind = TUnitItemKind(unit->GetItemKind());
    // It is the kind of the unit being marked that counts here, not that of the cause. The catalog
    // units are reached this way even when they have no uses entry for it; a null one is ignored
    // by Mark.
    if (kind == TUnitItemKind::Table || kind == TUnitItemKind::Query || kind == TUnitItemKind::Report ||
        kind == TUnitItemKind::Page)
      Mark(unit, FCatalog);
    if (kind == TUnitItemKind::Table || kind == TUnitItemKind::Query || kind == TUnitItemKind::WebMethod ||
        kind == TUnitItemKind::Page)
      Mark(unit, FServices);
    for (TUnit *dependant : DependantsOf(FProgramme, unit))
      Mark(unit, dependant);
  }

private:
  const TProgramme *FProgramme;
  TUnit *FCatalog;
  TUnit *FServices;
  std::vector<const TUnit *> FVisited;
};

// Every reference below entity that is linked within or across units.
void UnlinkReferencesIn(TCodeEntity *entity) {
  std::vector<TReference *> references;
  // References are collected before any is changed, so the walk does not run over entities being
  // altered. The static_cast rests on the kind filter given as the second argument.
  entity->ForEach([&](TCodeEntity *found) { references.push_back(static_cast<TReference *>(found)); },
                  [](TCodeEntity *found) { return found->GetEntityKind() == TEntityKind::Reference; });
  for (TReference *reference : references)
    UnlinkReference(reference);
}

// The unit and every unit it uses, transitively, get their output written
// again.
void MarkUsedOutput(TUnit *unit, std::vector<const TUnit *> &visited) {
  // Uses may be circular: with A using B and B using A, this test stops the second visit to A. The
  // walk goes down to the used units, the opposite direction to TDependantMarker.
  for (const TUnit *seen : visited)
    if (SameEntity(seen, unit))
      return;
  visited.push_back(unit);
  unit->SetNeedsOptimizedGeneration(1);
  const TNamedEntityList *uses = unit->GetUsedUnits();
  for (int32_t at = 0; at < EntityListCount(uses); ++at)
    if (auto *entry = EntityAs<TUsedUnitReference>(uses->GetItem(at)); entry && entry->GetUnit())
      MarkUsedOutput(entry->GetUnit(), visited);
}

} // namespace

// Dependants are marked and unbound first, then the unit's own links and the links into it are
// cut, and only then is it detached and released. Finding dependants depends on their uses entries
// still resolving to the unit, so that step cannot move behind the unlinking. A null unit is
// ignored.
void TProgramme::RemoveUnit(TUnit *unit, bool keepReferences) {
  if (!unit)
    return;
  TDependantMarker marker(this);
  unit->SetNeedsGeneration(1);
  unit->SetNeedsOptimizedGeneration(1);
  // The list of dependants is complete before the loop unlinks anything. With keepReferences a
  // dependant keeps its links to other declarations, but those into the removed unit are still cut
  // by the walk over its declarations below.
  for (TUnit *dependant : DependantsOf(this, unit)) {
    if (!keepReferences)
      UnlinkReferencesIn(dependant);
    dependant->SetNeedsBinding(1);
    dependant->SetNeedsValidation(1);
    marker.Mark(unit, dependant);
  }
  if (GetOptimize()) {
    std::vector<const TUnit *> visited;
    MarkUsedOutput(unit, visited);
  }
  UnlinkReferencesIn(unit);
  // References elsewhere that still point at the unit's declarations are cleared while those
  // declarations exist; after the release they would be left dangling.
  unit->ForEach([](TCodeEntity *entity) {
    if (auto *declaration = EntityAs<TDeclaration>(entity))
      UnlinkDeclarationReferences(declaration);
  });
  DetachUnit(this, unit);
  // The project unit is held in its own slot, not necessarily in the list, hence the test before
  // removing and the separate clearing of the slot.
  if (TNamedEntityList *units = GetUnits(); units && units->IndexOf(unit) >= 0)
    units->Remove(unit);
  if (SameEntity(GetProjectUnit(), unit))
    SetProjectUnit(nullptr);
  ReleaseEntity(unit);
}

// Units from the project

bool TProgramme::SourceExists(std::string_view name) const {
  const TProgrammeProject *project = GetProjectInfo();
  return project && project->SourceExists(name, IsServerSide());
}

bool TProgramme::GetSourceCode(std::string_view name, std::string &text) const {
  const TProgrammeProject *project = GetProjectInfo();
  if (!project)
    return false;
  // The browser catalog unit is the build's own: the build folder's file.
  if (!IsServerSide() && rtl::SameText(name, "SystemCatalogBrowser")) {
    std::error_code error;
    const std::string file = GetCatalogBrowserFile();
    // The error_code overload makes a failed check count as a missing file instead of throwing;
    // the project's own source is then used.
    if (!file.empty() && std::filesystem::exists(file, error)) {
      text = rtl::ReadFileBytes(file);
      return true;
    }
  }
  return project->GetSourceCode(name, IsServerSide(), text);
}

bool TProgramme::GetModuleKind(std::string_view name, uint8_t &kind) const {
  const TProgrammeProject *project = GetProjectInfo();
  return project && project->GetSourceModuleKind(name, IsServerSide(), kind);
}

void TProgramme::StoreGeneratedSource(uint8_t side, std::string_view name, const std::string &text,
                                      int32_t number) const {
  // Sides other than 0 and 1 are ignored without an error, as is a programme without a project.
  if (side > 1)
    return;
  if (const TProgrammeProject *project = GetProjectInfo())
    project->StoreGeneratedSource(side, name, text, number);
}

namespace {

std::string ModuleExtension() {
  std::string extension = "bkd";
  // The preset bkd is what remains if the call leaves the string untouched.
  foundation::ItemKindExtension(uint8_t(TUnitItemKind::Module), extension);
  return extension;
}

// A file of the build folder; the folder is empty without a project.
std::string BuildFile(const TProgramme *programme, const std::string &name) {
  const TProgrammeProject *project = programme->GetProjectInfo();
  std::string folder = project ? project->GetBuildFolder() : std::string();
  // Trailing slashes are dropped so that just one separates folder and file: out// with A.bkd
  // gives out/A.bkd. The size test keeps a folder that is only a slash.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder + "/" + name;
}

} // namespace

std::string TProgramme::GetCatalogDocumentFile() const {
  return BuildFile(this, "SystemCatalogDocument." + ModuleExtension());
}

std::string TProgramme::GetCatalogConnectorsFile() const {
  return BuildFile(this, "SystemCatalogConnectors." + ModuleExtension());
}

std::string TProgramme::GetCatalogRootDirectoryFile() const {
  return BuildFile(this, "SystemCatalogRootDirectory." + ModuleExtension());
}

std::string TProgramme::GetCatalogBrowserFile() const { return BuildFile(this, "SystemCatalogBrowser.bkd"); }

std::string TProgramme::GetInternalServicesFile() const { return BuildFile(this, "SystemInternalServices.bkd"); }

bool TProgramme::FetchComponentData(const TUnit *unit, std::string &data, std::vector<std::string> &lines) const {
  // Both outputs are emptied before anything can fail, so a caller that ignores the result, as
  // GetComponentDataText does, sees empty data rather than old content.
  data.clear();
  lines.clear();
  const TProgrammeProject *project = GetProjectInfo();
  return unit && project && project->GetComponentData(unit->GetName(), IsServerSide(), data, lines);
}

std::string TProgramme::GetComponentDataText(const TUnit *unit, std::string &linesText) const {
  std::string data;
  std::vector<std::string> lines;
  FetchComponentData(unit, data, lines);
  linesText.clear();
  for (const std::string &line : lines)
    linesText += line + "\n";
  // Trimming removes the newline the loop puts after the last line, and also blanks at the very
  // start and end of the joined text.
  linesText = rtl::Trim(linesText);
  return data;
}

bool TProgramme::GetFormSource(const TUnit *unit, std::string &text) const {
  std::vector<std::string> lines;
  return FetchComponentData(unit, text, lines);
}

// Creates an empty unit from what the project knows of the name and registers it with the
// programme. Kind and language are settled separately, each from the first source that applies:
// special names, then the listed item, then a module file on this side. With none of these the
// unit is a Module of language 0.
TUnit *TProgramme::CreateUnit(std::string_view name) {
  const TProgrammeProject *project = GetProjectInfo();
  const std::string projectName = project ? project->GetName() : ProjectNameOf(this);
  std::vector<TProgrammeItem> items;
  const TProgrammeItem *item = project ? project->FindItem(name, items) : nullptr;
  uint8_t kind = uint8_t(TUnitItemKind::Module);
  uint8_t language = 0;
  uint8_t fileKind = 0, fileLanguage = 0;
  const bool vapp = rtl::SameText(name, projectName + "Vapp");
  if (vapp)
    kind = uint8_t(TUnitItemKind::Project);
  else if (item)
    kind = item->Kind;
  else if (project && project->FindModuleFile(name, IsServerSide(), fileKind, fileLanguage))
    kind = fileKind;
  // The project unit always gets language 0, even if an item of that name says otherwise; the Vapp
  // unit takes the project's language instead.
  if (rtl::SameText(name, projectName))
    language = 0;
  else if (vapp)
    language = project ? project->GetProjectLanguage() : 0;
  else if (item)
    language = item->Language;
  else if (project && project->FindModuleFile(name, IsServerSide(), fileKind, fileLanguage))
    language = fileLanguage;
  // The mask keeps the two low bits, so the cast receives a value from 0 to 3. A name not listed
  // in the project counts as a loose file with an empty description.
  auto *unit = new TUnit(this, TUnitItemKind(kind), item ? item->Description : std::string(), item ? item->LooseFile : true,
                         TUnitLanguage(language & 3), name);
  // A unit bearing the project's name goes into the project unit slot, and only if that is free;
  // it never enters the unit list. ReplaceProjectUnit therefore empties the slot before creating
  // the new unit.
  if (rtl::SameText(name, projectName) || rtl::SameText(unit->GetName(), ProjectNameOf(this))) {
    if (!GetProjectUnit())
      SetProjectUnit(unit);
  } else {
    GetUnits()->Add(unit, unit->GetNameSymbol());
  }
  return unit;
}

bool TProgramme::IsSourceNewer(std::string_view name, double time) const {
  const TProgrammeProject *project = GetProjectInfo();
  double source = 0;
  if (!project || !project->GetSourceTimeStamp(name, IsServerSide(), source))
    return false;
  // Equal times count as not newer, and so does a source without a time stamp.
  return time < source;
}

bool TProgramme::IsOutOfDate(const TUnit *unit) const {
  const TProgrammeProject *project = GetProjectInfo();
  // An explicit mark in the project outweighs the time comparison. The unit must not be null here;
  // IsUnitCurrent tests that first.
  if (project && project->IsMarkedOutOfDate(unit->GetName(), IsServerSide()))
    return true;
  return IsSourceNewer(unit->GetName(), unit->GetLoadTime());
}

bool TProgramme::IsUnitCurrent(const TUnit *unit) const {
  // Null is not current, which is how RemoveOutdatedUnits comes to create a project unit when
  // there is none yet.
  return unit && !unit->IsChanged() && unit->GetLoadedWithoutErrors() && !IsOutOfDate(unit);
}

void TProgramme::ReplaceProjectUnit() {
  // The name has to be read before the removal, since without project information it comes from
  // the very unit being removed.
  const std::string name = ProjectNameOf(this);
  RemoveUnit(GetProjectUnit(), false);
  SetProjectUnit(nullptr);
  SetProjectUnit(CreateUnit(name));
}

void TProgramme::RemoveOutdatedUnits() {
  // The project unit is dealt with first, so units that its replacement marks as changed are
  // already seen by the scan below.
  if (!IsUnitCurrent(GetProjectUnit()))
    ReplaceProjectUnit();
  // Outdated units are collected before any is removed, because RemoveUnit shortens the list being
  // indexed. Units that these removals mark as changed are not part of this pass; they fail
  // IsUnitCurrent at the next one.
  std::vector<TUnit *> outdated;
  const TNamedEntityList *units = GetUnits();
  for (int32_t at = 0; at < EntityListCount(units); ++at)
    if (auto *unit = EntityAs<TUnit>(units->GetItem(at)); unit && !IsUnitCurrent(unit))
      outdated.push_back(unit);
  // If the last generation was not optimized, no unit's existing output can serve an optimized
  // one, so every unit is marked.
  if (GetOptimize() && !GetLastGenerationOptimized())
    for (TUnit *unit : AllUnits(this))
      unit->SetNeedsOptimizedGeneration(1);
  for (TUnit *unit : outdated)
    RemoveUnit(unit, false);
}

// Main programs

namespace {

std::string Quoted(const std::string &name) { return foundation::QuoteName(name, '"', '"'); }

// The project's items as the main programs list them: those open in an
// editor first, then the others; within each pass by the kinds in order,
// each kind in the project's order.
std::vector<const TProgrammeItem *> ItemUnits(const std::vector<TProgrammeItem> &items,
                                              std::initializer_list<uint8_t> kinds, bool server) {
  std::vector<const TProgrammeItem *> listed;
  for (bool open : {true, false})
    for (uint8_t kind : kinds)
      for (const TProgrammeItem &item : items) {
        if (item.HasEditor != open || item.Kind != kind)
          continue;
        // The side restricts modules alone: the server takes sides 0 and 2, the browser 1 and 2.
        // Items of other kinds are listed whatever their side.
        if (kind == uint8_t(TUnitItemKind::Module) && item.ModuleSide != 2 && item.ModuleSide != (server ? 0 : 1))
          continue;
        listed.push_back(&item);
      }
  return listed;
}

// Guards the fixed names in the uses clauses: a project item of the same name is left to
// ItemUnits, so that the clause does not name a unit twice, which Pascal rejects.
bool Absent(const std::vector<TProgrammeItem> &items, std::string_view name) {
  for (const TProgrammeItem &item : items)
    if (rtl::SameText(item.Name, name))
      return false;
  return true;
}

const TProgrammeProject &RequireProject(const TProgramme *programme) {
  const TProgrammeProject *project = programme->GetProjectInfo();
  if (!project)
    throw std::runtime_error("The programme has no project");
  return *project;
}

} // namespace

std::string TServerProgramme::MainSource() const {
  const TProgrammeProject &project = RequireProject(this);
  const std::vector<TProgrammeItem> items = project.GetItems();
  const std::string name = project.GetName();
  const runtime::TVappType vappType = project.GetVappType();
  const bool apache = vappType == runtime::TVappType::wvApachePlugIn;
  const std::string platform = project.GetTargetPlatform();
  std::ostringstream out;
  // The mode attribute is written only for an Apache plug-in on Linux, where it follows the
  // heading's semicolon. Its name is one that TUnit::GetCompilerDirectives looks up.
  const std::string mode = rtl::SameText(platform, "Linux") && apache ? " ['mode=objfpc'];" : "";
  out << (runtime::IsLibraryVapp(vappType) ? "Library " : "Program ") << Quoted(name) << ';' << mode << '\n';
  out << "\nUses\n";
  // The Vapp unit comes first and without a comma, so every later entry can open with one,
  // whichever of them are left out.
  out << "    " << Quoted(name + "Vapp") << '\n';
  for (const char *unit : {"SystemHelperMethods", "SystemServerRPC", "SystemCatalog", "SystemServer"})
    if (Absent(items, unit))
      out << "    ," << unit << '\n';
  for (const TProgrammeItem *item : ItemUnits(items, {5, 0, 1, 2, 3, 4}, true))
    out << "     ," << Quoted(item->Name) << '\n';
  const char *host = apache ? "SystemServerImpApache2" : "SystemServerImpISAPI";
  if (Absent(items, host))
    out << "    ," << host << '\n';
  out << ";\n\n\n{&H-}\n\n";
  // Three outcomes: hosts other than Apache export the fixed entry points, Apache on WIN32 exports
  // one lower-case symbol (Shop gives shop_module), and Apache on Linux exports nothing. Other
  // platforms get no section at all.
  if (rtl::SameText(platform, "WIN32") || rtl::SameText(platform, "Linux")) {
    if (!apache)
      out << "Exports\n    StartupProc,\n    ShutdownProc,\n    EntryProc,\n    PluginConfProc,\n"
             "    GetExtensionVersion,\n    HttpExtensionProc,\n    TerminateExtension;\n";
    else if (rtl::SameText(platform, "WIN32"))
      out << "Exports\n    " << rtl::LowerCase(name) << "_module;\n";
    out << '\n';
  }
  out << "Begin\n";
  if (vappType != runtime::TVappType::wvBravelPlugIn)
    out << "    StartupProc();\n";
  out << "End.\n";
  return out.str();
}

std::string TBrowserProgramme::MainSource() const {
  const TProgrammeProject &project = RequireProject(this);
  const std::vector<TProgrammeItem> items = project.GetItems();
  const std::string name = project.GetName();
  std::ostringstream out;
  out << "Program " << Quoted(name) << ";\n\n";
  // Without a Form, Query or Table the browser has nothing to start, so an empty program without a
  // uses clause is returned; Reports or WebMethods alone do not change that.
  bool hasData = false;
  for (const TProgrammeItem &item : items)
    hasData = hasData || item.Kind == uint8_t(TUnitItemKind::Form) || item.Kind == uint8_t(TUnitItemKind::Query) ||
              item.Kind == uint8_t(TUnitItemKind::Table);
  if (!hasData) {
    out << "Begin\nEnd.\n";
    return out.str();
  }
  out << "Uses\n     " << Quoted(name + "Vapp") << '\n';
  for (const char *unit :
       {"SystemHelperMethods", "SystemDOM", "SystemDOMHtml", "SystemCatalog", "SystemCatalogBrowser", "SystemControls"})
    if (Absent(items, unit))
      out << "     ," << unit << '\n';
  // Items of kind 0 are listed, after the others, only when the project has no server side.
  const bool tables = !project.HasServerSide();
  for (const TProgrammeItem *item : tables ? ItemUnits(items, {5, 2, 4, 0}, false) : ItemUnits(items, {5, 2, 4}, false))
    out << "     ," << Quoted(item->Name) << '\n';
  std::string mainForm = project.GetOption("MainFormName");
  // If the option names a Page with a first URL, that URL takes its place: a Page Start with
  // FirstURL Home makes the program assign 'Home'. The break is needed because mainForm has just
  // been overwritten and later items would be compared with the URL.
  for (const TProgrammeItem &item : items)
    if (rtl::SameText(item.Name, mainForm) && item.Kind == uint8_t(TUnitItemKind::Page) && !item.FirstURL.empty()) {
      mainForm = item.FirstURL;
      break;
    }
  // The generated program assigns the main form only while gvMainFormID is empty, so a value set
  // earlier is kept.
  out << "     ;\nBegin\n     If gvMainFormID = '' Then\n";
  out << "          gvMainFormID := '" << mainForm << "';\n";
  out << "     _InitVapp();\nEnd.\n";
  return out.str();
}

// Returns the main program as read back from a temporary file in the project folder. The file is
// removed on success and on failure alike, and its name differs by side, so the two programmes do
// not overwrite each other's.
std::string TProgramme::WriteMainSource() const {
  const TProgrammeProject &project = RequireProject(this);
  const std::string extension = ModuleExtension();
  const std::filesystem::path file =
      std::filesystem::path(project.GetProjectFolder()) / ((IsServerSide() ? "ServerMain." : "BrowserMain.") + extension);
  std::error_code ignored;
  try {
    rtl::WriteFileBytes(file.string(), MainSource());
    std::string read = rtl::ReadFileBytes(file.string());
    std::filesystem::remove(file, ignored);
    return read;
  } catch (...) {
    // Removal through the error_code overload reports failure without throwing, so the exception
    // passed on is still the one that stopped the write or the read.
    std::filesystem::remove(file, ignored);
    throw;
  }
}

} // namespace bravel::compiler::model
