// Units, uses-list entries and the server and browser programmes, with the
// map hooks that make the programmes of a new map.
#pragma once

#include "compiler/model/BlockEntities.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/OwnershipFieldKinds.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TypeEntities.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {

class TUnit;
class TProgramme;
// What the layers above attach to units and programmes; the map never
// versions them.
class TFormObject;
class TProgrammeProject;
class TDeclaration;
// The loader reading a unit, attached while it reads: the loaders' module
// loader derives from it, so the link is made and followed without a cast
// of unrelated types. Never freed through this class.
class TUnitLoader {
protected:
  TUnitLoader() = default;
  ~TUnitLoader() = default;
};

// Item kinds and languages of units.
enum class TUnitItemKind : uint8_t {
  Table = 0,
  Query = 1,
  Form = 2,
  Report = 3,
  WebMethod = 4,
  Module = 5,
  Project = 6,
  Generic = 7,
  Page = 8,
  Widget = 9
};
enum class TUnitLanguage : uint8_t { Pascal = 0, Basic = 1, CSharp = 2, Java = 3 };

// Load-state bits of a unit.
inline constexpr uint8_t lsInterfaceReading = 1;
inline constexpr uint8_t lsInterfaceRead = 2;
inline constexpr uint8_t lsImplementationReading = 4;
inline constexpr uint8_t lsImplementationRead = 8;

// A source unit. The form object and the loader are not streamed: a copy
// shares the form object and starts without a loader. The programme link is
// typed by the root class (the programme's fields name units):
// GetProgramme<TProgramme>().
#define BRAVEL_FIELDS_TUnit(X)                                                                             \
  X(Guid, String, void)                                                                                    \
  X(DisplayLeft, Plain, int32_t)                                                                           \
  X(DisplayTop, Plain, int32_t)                                                                            \
  X(DisplayHeight, Plain, int32_t)                                                                         \
  X(DisplayWidth, Plain, int32_t)                                                                          \
  X(InterfaceUnit, Flag, void)                                                                             \
  X(InterfaceName, String, void)                                                                           \
  X(DocumentClassName, String, void)                                                                       \
  X(Allocation, Plain, uint8_t)                                                                            \
  X(OutputName, String, void)                                                                              \
  X(NeedsGeneration, Plain, uint8_t)                                                                       \
  X(NeedsOptimizedGeneration, Plain, uint8_t)                                                              \
  X(Changed, Flag, void)                                                                                   \
  X(UsedUnits, Items, TNamedEntityList)                                                                    \
  X(Block, Child, TBlock)                                                                                  \
  X(Initialization, Child, TCompoundStatement)                                                             \
  X(Finalization, Child, TCompoundStatement)                                                               \
  X(Programme, ProgrammeLink, TAbstractCodeEntity)                                                         \
  X(ReservedTime, DateTime, void)                                                                          \
  X(LoadState, Plain, uint8_t)                                                                             \
  X(NeedsValidation, Plain, uint8_t)                                                                       \
  X(NeedsBinding, Plain, uint8_t)                                                                          \
  X(LoadedWithoutErrors, Plain, uint8_t)                                                                   \
  X(LoadTime, DateTime, void)                                                                              \
  X(Language, Plain, uint8_t)                                                                              \
  X(LooseFile, Flag, void)                                                                                 \
  X(ItemDescription, String, void)                                                                         \
  X(ItemKind, Plain, uint8_t)                                                                              \
  X(ExtraEntities, KeptItems, TCodeEntityList)                                                             \
  X(FormObject, Shared, TFormObject)                                                                       \
  X(Loader, Transient, TUnitLoader)

class TUnit : public TTypeDeclaration {
  BRAVEL_CONCRETE_ENTITY(TUnit, TTypeDeclaration, BRAVEL_FIELDS_TUnit)

public:
  // The name is cut at its first "." and kept in lower case; a new GUID,
  // the window 100, 100, 300, 500, the item kind's allocation, empty uses
  // and extra lists, a new block, to be generated, validated and bound,
  // loaded now.
  TUnit(TProgramme *programme, TUnitItemKind itemKind, std::string_view itemDescription, bool looseFile,
        TUnitLanguage language, std::string_view name);

  // 0 dynamic for tables, queries, forms and web methods, 1 static else.
  static uint8_t DefaultAllocation(uint8_t itemKind);
  // One word of the allocation directive or attribute: "STATIC" sets 1,
  // "DYNAMIC" 0 (any case), any other word the item kind's default.
  void SetAllocationText(std::string_view word);
  // The unit-kind directive or attribute: a text beginning with
  // "interface" (any case) makes an interface unit named by the rest,
  // trimmed; any other text changes nothing.
  void SetUnitKindText(std::string_view text);

  // 0 for the project unit and a unit outside a programme, else the
  // unit's position in its programme's unit list.
  int32_t GetUnitNumber() const;
  std::string GetUnitNumberText() const { return std::to_string(GetUnitNumber()); }

  // The side of its programme; the server side without one.
  bool IsServerSide() const;
  // The project unit of its programme.
  bool IsMainUnit() const;
  // "STATIC" 1, "DYNAMIC" 0 (any case), else the item kind's default.
  void SetModuleMode(std::string_view text) { SetAllocationText(text); }
  uint8_t GetModuleMode() const { return GetAllocation(); }

  // The unit's global names: constants, variables, types, and the values
  // of the enumerations declared with them, later names hiding earlier
  // ones. Kept as the unit's side object while the scratch arrays are held
  // (until ClearGlobalTable); looked up afresh otherwise.
  TDeclaration *FindGlobal(foundation::TSymbol name) const;
  void ClearGlobalTable() const;
  // Clears the scratch byte of every entity of the unit.
  void ClearMarks();
  bool HasLocalizableConstants() const;
  // A type of the block is a class that descends from "tserializable".
  bool HasSerializableClass() const;
  // "{$packrecords V}" and "{$mode V}" from the attributes, for Free
  // Pascal only; empty otherwise.
  std::vector<std::string> GetCompilerDirectives() const;
  // The first explicit routine of the block whose lines enclose line.
  TFunctionHeader *FindFunctionAtLine(uint16_t line) const;

  // Kinds of units, by name (ignoring case).
  bool IsControlsSTDUnit() const;
  bool HasSystemPrefix() const;
  bool IsFrameworkUnit() const;
  bool IsVappUnit() const;
  bool IsStaticModule() const;
  bool IsLinkedStatically() const;
  bool IsLoadedOnDemand() const;
  // The project has an item of the unit's name.
  bool IsProjectItem() const;
  // Not a table unit, or the project has a server side.
  bool NeedsBrowserCode() const;

  // A server unit other than the main unit is written "_" + its name.
  std::string GetTargetName(bool quote, bool dbFieldPrefix) const override;
  // 3 (never written) when its block is empty, else 2.
  uint8_t GetUsage() const override;

  // Units hand out the numbers of their programme.
  bool NextDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber) override;
};

// One entry of a uses list: the name as written and the unit it resolves to.
#define BRAVEL_FIELDS_TUsedUnitReference(X)                                                                \
  X(UnitName, Symbol, void)                                                                                \
  X(Unit, Link, TUnit)

BRAVEL_PLAIN_ENTITY_CLASS(TUsedUnitReference, TCodeEntity)

// The programme of the unit that entity lies in; nil outside a programme.
TProgramme *ProgrammeOf(const TCodeEntity *entity);

// A reference linked within or across units loses its declaration and
// must be bound again.
void UnlinkReference(TReference *reference);
// Every reference to the declaration loses it; the references' units must
// be bound again. Both reference lists are emptied.
void UnlinkDeclarationReferences(TDeclaration *declaration);
// "SystemCatalogBrowser" or "SystemInternalServices", ignoring case.
bool IsCatalogUnitName(std::string_view name);

// A server or browser programme: its units, the cached System types, the
// two counters and the switches of the generators. Not a syntax entity:
// no code-entity level, no traversal.
#define BRAVEL_FIELDS_TProgramme(X)                                                                        \
  X(ProjectUnit, Owned, TUnit)                                                                             \
  X(SystemUnit, Link, TUnit)                                                                               \
  X(Units, KeptItems, TNamedEntityList)                                                                    \
  X(StringType, Link, TDeclaration)                                                                        \
  X(IntegerType, Link, TDeclaration)                                                                       \
  X(RealType, Link, TDeclaration)                                                                          \
  X(ReservedText1, String, void)                                                                           \
  X(ReservedText2, String, void)                                                                           \
  X(ShortNameCounter, Plain, int32_t)                                                                      \
  X(DeclarationCounter, Plain, int32_t)                                                                    \
  X(SystemNames, Plain, uint8_t)                                                                           \
  X(Program, Flag, void)                                                                                   \
  X(CompactOutput, Plain, uint8_t)                                                                         \
  X(Obfuscate, Plain, uint8_t)                                                                             \
  X(UnitSuffixes, Plain, uint8_t)                                                                          \
  X(NativeTypeNames, Plain, uint8_t)                                                                       \
  X(HexPrefix, String, void)                                                                               \
  X(ReservedSwitch1, Plain, uint8_t)                                                                       \
  X(ReservedSwitch2, Plain, uint8_t)                                                                       \
  X(LowerCaseNames, Plain, uint8_t)                                                                        \
  X(Optimize, Plain, uint8_t)                                                                              \
  X(ReservedSwitch3, Plain, uint8_t)                                                                       \
  X(ServerSide, Flag, void)                                                                                \
  X(LastGenerationOptimized, Plain, uint8_t)                                                               \
  X(Project, Shared, TProgrammeProject)

class TProgramme : public TAbstractCodeEntity {
  BRAVEL_ABSTRACT_ENTITY(TProgramme, TAbstractCodeEntity, BRAVEL_FIELDS_TProgramme)

public:
  // Every switch 1, "0x", empty reserved texts, an empty unit list, a new
  // project unit of the project's name, no System unit, no cached types.
  // The old project unit and units are released.
  void Reset(std::string_view projectName);

  // The options step: sets the switches of the side. Output is obfuscated
  // when neither suppress flag is set and the project encrypts.
  void ConfigureOptions(bool suppressA, bool suppressB, bool encrypt, bool scriptOptimization);

  // The public declaration of that name in the System unit's block; the
  // cached "string", "integer" and "real" types answer for those names
  // when set. Nil without System unit or such declaration.
  TDeclaration *FindSystemDeclaration(std::string_view name) const;

  static std::string GetSystemUnitName() { return "System"; }
  // The unit named name, or name + "Vapp"; when none and the project has
  // no server side, the project unit of that name; nil otherwise.
  TUnit *FindUnit(std::string_view name) const;
  // FindUnit of the server programme of the map the calling thread works
  // on (its transaction's, else the open map); nil without one.
  static TUnit *FindServerUnit(std::string_view name);
  // The unit gets Changed so that the next compilation parses it again.
  void MarkUnitChanged(std::string_view name);
  void MarkProjectUnitChanged();
  // Frees the global tables of units and the member tables of classes that
  // the current context built (those of the other programme's units too).
  void ClearLookupTables();
  // The units the loaders add to the unit's uses list without its naming
  // them.
  std::vector<std::string> GetImplicitUses(const TUnit *unit) const;
  // The project the programme was built for; nil when detached.
  const TProgrammeProject *GetProjectInfo() const { return GetProject(); }
  // Forgets the project: a copy of the programme kept apart from it.
  void DetachProject() { SetProject(nullptr); }

  // Source queries of the loaders, answered by the project (which asks the
  // main thread). False without a project.
  bool SourceExists(std::string_view name) const;
  bool GetSourceCode(std::string_view name, std::string &text) const;
  bool GetModuleKind(std::string_view name, uint8_t &kind) const;

  // Hands a generated source text to the project (see
  // TProgrammeProject::StoreGeneratedSource); nothing without a project.
  void StoreGeneratedSource(uint8_t side, std::string_view name, const std::string &text, int32_t number) const;
  // The files of the generated catalog units, in the project's build
  // folder; the first three carry the module extension.
  std::string GetCatalogDocumentFile() const;
  std::string GetCatalogConnectorsFile() const;
  std::string GetCatalogRootDirectoryFile() const;
  std::string GetCatalogBrowserFile() const;
  std::string GetInternalServicesFile() const;
  // The designed component data of the unit's item and its document data
  // lines; false (both empty) when the project has none.
  bool FetchComponentData(const TUnit *unit, std::string &data, std::vector<std::string> &lines) const;
  // The component data, with the lines as one trimmed text.
  std::string GetComponentDataText(const TUnit *unit, std::string &linesText) const;
  // The form source of a document unit: its component data as the project
  // holds it now.
  bool GetFormSource(const TUnit *unit, std::string &text) const;

  // A new unit of that name with the kind, language, loose-file flag and
  // description of the project's item (or module file) of that name,
  // listed in Units; the project's name makes the project unit, which is
  // not listed.
  TUnit *CreateUnit(std::string_view name);
  // The source of the unit changed after time.
  bool IsSourceNewer(std::string_view name, double time) const;
  // Listed out of date by the compiler cache, or its source is newer than
  // its last parse.
  bool IsOutOfDate(const TUnit *unit) const;
  // Not changed, parsed without errors and not out of date.
  bool IsUnitCurrent(const TUnit *unit) const;
  // A new project unit in place of the old one, whose dependants are
  // marked as for a removed unit.
  void ReplaceProjectUnit();
  // Replaces the project unit when it is not current and removes every
  // unit that is not; with the optimiser newly on every unit's output is
  // written again.
  void RemoveOutdatedUnits();

  // Removes a unit whose source changed: whatever depends on it is marked
  // to be bound, checked, parsed or written again, references into it are
  // unlinked, and the unit is released.
  void RemoveUnit(TUnit *unit, bool keepReferences);

  // The text of the side's main program.
  virtual std::string MainSource() const = 0;
  // Writes the main program through a temporary file in the project's
  // folder, read back and deleted (also when writing fails; the error is
  // raised). Answers the text.
  std::string WriteMainSource() const;

  // The next declaration number (the counter then goes up by one).
  int32_t TakeDeclarationNumber();
  // The next sequence and short-name numbers of a new declaration.
  void TakeDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber);

protected:
  // Both counters 0, registered in the current context.
  explicit TProgramme(bool serverSide);
};

#define BRAVEL_FIELDS_TServerProgramme(X)

class TServerProgramme : public TProgramme {
  BRAVEL_CONCRETE_ENTITY(TServerProgramme, TProgramme, BRAVEL_FIELDS_TServerProgramme)

public:
  TServerProgramme() : TProgramme(true) {}
  std::string MainSource() const override;
};

#define BRAVEL_FIELDS_TBrowserProgramme(X)

class TBrowserProgramme : public TProgramme {
  BRAVEL_CONCRETE_ENTITY(TBrowserProgramme, TProgramme, BRAVEL_FIELDS_TBrowserProgramme)

public:
  TBrowserProgramme() : TProgramme(false) {}
  std::string MainSource() const override;
};

// Map hooks whose CreateProgrammes makes a reset server and browser
// programme for the project; the other hooks are left to the project layer.
TSemanticMapHooks ProgrammeHooks(std::string projectName);

// Gives target the entries of source (the same map indexes); nothing when
// both are the same list.
void CopyEntityList(const TAbstractCodeEntityList *source, TCodeEntityList *target);
// The generators' traversal filter that skips unused declarations: true for
// an entity that is not a declaration and for a declaration whose usage is
// 2 (used).
bool IsUsedFilter(TCodeEntity *entity);
// Clears every uses-list entry of the programme that resolves to unit, then
// the entries of the unit's own uses list.
void DetachUnit(TProgramme *programme, TUnit *unit);

} // namespace bravel::compiler::model
