// Units, uses-list entries and programmes.
#include "compiler/model/UnitEntities.h"

#include "foundation/BRUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::compiler::model {

// TUnit

TUnit::TUnit(TProgramme *programme, TUnitItemKind itemKind, std::string_view itemDescription, bool looseFile,
             TUnitLanguage language, std::string_view name)
    : TTypeDeclaration(nullptr) {
  // Keeps what precedes the first dot, so "Main.Form" becomes "main" after lower-casing; a name
  // without a dot is kept whole.
  std::string unitName(name.substr(0, name.find('.')));
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // a plain char above 127 can have.
  std::transform(unitName.begin(), unitName.end(), unitName.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  SetName(unitName);
  FGuid = foundation::GUIDToText(foundation::NewGUID());
  FDisplayLeft = 100;
  FDisplayTop = 100;
  FDisplayHeight = 300;
  FDisplayWidth = 500;
  FAllocation = DefaultAllocation(uint8_t(itemKind));
  FNeedsGeneration = 1;
  FNeedsOptimizedGeneration = 1;
  FUsedUnits = IndexOf(new TNamedEntityList());
  // The block's parent is this unit, so ProgrammeOf, climbing from inside the block, arrives here
  // and reads the programme link. The unit itself has no parent.
  FBlock = IndexOf(new TBlock(this));
  FProgramme = IndexOf(programme);
  FNeedsValidation = 1;
  FNeedsBinding = 1;
  FLoadTime = rtl::Now();
  FLanguage = uint8_t(language);
  FLooseFile = looseFile ? 1 : 0;
  FItemDescription = std::string(itemDescription);
  FItemKind = uint8_t(itemKind);
  FExtraEntities = IndexOf(new TCodeEntityList());
}

uint8_t TUnit::DefaultAllocation(uint8_t itemKind) {
  // 0 is the allocation SetAllocationText calls DYNAMIC and 1 is STATIC.
  switch (TUnitItemKind(itemKind)) {
  case TUnitItemKind::Table:
  case TUnitItemKind::Query:
  case TUnitItemKind::Form:
  case TUnitItemKind::WebMethod:
    return 0;
  default:
    return 1;
  }
}

void TUnit::SetAllocationText(std::string_view word) {
  if (rtl::SameText(word, "STATIC"))
    SetAllocation(1);
  else if (rtl::SameText(word, "DYNAMIC"))
    SetAllocation(0);
  else
    SetAllocation(DefaultAllocation(GetItemKind()));
}

void TUnit::SetUnitKindText(std::string_view text) {
  constexpr std::string_view Interface = "interface";
  // Text that does not start with the word, in whatever case, leaves the unit unchanged.
  // "interface IOrders" marks it as an interface unit named "IOrders"; the bare word gives an
  // empty name.
  if (text.size() < Interface.size() || !rtl::SameText(text.substr(0, Interface.size()), Interface))
    return;
  SetInterfaceUnit(true);
  SetInterfaceName(rtl::Trim(text.substr(Interface.size())));
}

int32_t TUnit::GetUnitNumber() const {
  const TProgramme *programme = GetProgramme<TProgramme>();
  if (!programme || SameEntity(programme->GetProjectUnit(), this))
    return 0;
  const TNamedEntityList *units = programme->GetUnits();
  // The number is the position in Units, so it shifts when the list is reordered. An unlisted
  // unit's -1 becomes 0, which the first listed unit and the project unit also have.
  return units ? std::max(units->IndexOf(this), 0) : 0;
}

bool TUnit::NextDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber) {
  TProgramme *programme = GetProgramme<TProgramme>();
  // On false neither output is written, so callers must test the result before using the numbers.
  if (!programme)
    return false;
  programme->TakeDeclarationNumbers(sequenceNumber, shortNameNumber);
  return true;
}

TProgramme *ProgrammeOf(const TCodeEntity *entity) {
  // The walk starts at the entity itself, so a unit answers with its own programme. The nearest
  // unit decides, even when its programme is nil; a nil entity skips the loop.
  for (auto *at = const_cast<TCodeEntity *>(entity); at; at = at->GetParent())
    if (at->Is<TUnit>())
      return static_cast<TUnit *>(at)->GetProgramme<TProgramme>();
  return nullptr;
}

TProgramme *TCodeEntity::GetProgramme() const { return ProgrammeOf(this); }

bool IsUsedFilter(TCodeEntity *entity) {
  const TDeclaration *declaration = EntityAs<TDeclaration>(entity);
  // Entities that are not declarations carry no usage mark and always pass.
  return !declaration || declaration->GetUsage() == TDeclaration::Used;
}

// TProgramme

TProgramme::TProgramme(bool serverSide) { FServerSide = serverSide ? 1 : 0; }

TDeclaration *TProgramme::FindSystemDeclaration(std::string_view name) const {
  TUnit *system = GetSystemUnit();
  if (!system)
    return nullptr;
  // The cache is filled by whoever builds the System unit: a reader must
  // not write the programme, so a search never fills it.
  TDeclaration *cached = nullptr;
  if (rtl::SameText(name, "string"))
    cached = GetStringType<TDeclaration>();
  else if (rtl::SameText(name, "integer"))
    cached = GetIntegerType<TDeclaration>();
  else if (rtl::SameText(name, "real"))
    cached = GetRealType<TDeclaration>();
  // An empty cache slot is no failure: the name is then looked up among the System unit's public
  // types, as are names that have no slot.
  if (cached)
    return cached;
  TBlock *block = system->GetBlock();
  TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  return types ? EntityAs<TDeclaration>(types->FindPublicByName(name)) : nullptr;
}

void TProgramme::Reset(std::string_view projectName) {
  // The old project unit and units go first, before the setters below replace the links that lead
  // to them.
  ReleaseEntity(GetProjectUnit());
  ReleaseListWithItems(GetUnitsIndex());
  // Turns all ten switches on. ConfigureOptions later sets eight of them again, but leaves
  // SystemNames and NativeTypeNames as they are here.
  for (auto setSwitch : {&TProgramme::SetSystemNames, &TProgramme::SetCompactOutput, &TProgramme::SetObfuscate,
                         &TProgramme::SetUnitSuffixes, &TProgramme::SetNativeTypeNames,
                         &TProgramme::SetReservedSwitch1, &TProgramme::SetReservedSwitch2,
                         &TProgramme::SetLowerCaseNames, &TProgramme::SetOptimize, &TProgramme::SetReservedSwitch3})
    (this->*setSwitch)(1);
  SetProgram(true);
  SetLastGenerationOptimized(0);
  SetHexPrefix("0x");
  SetReservedText1("");
  SetReservedText2("");
  SetUnits(new TNamedEntityList());
  // With this link cleared, FindSystemDeclaration answers nil until a System unit is set again.
  SetSystemUnit(nullptr);
  SetStringType(nullptr);
  SetIntegerType(nullptr);
  SetRealType(nullptr);
  SetProjectUnit(new TUnit(this, TUnitItemKind::Project, "", false, TUnitLanguage::Pascal, projectName));
}

void TProgramme::ConfigureOptions(bool suppressA, bool suppressB, bool encrypt, bool scriptOptimization) {
  const bool server = IsServerSide();
  // Needs encrypt set and both suppress flags clear. On the browser side that also turns on unit
  // suffixes; on the server side they stay off.
  const uint8_t obfuscating = !suppressA && !suppressB && encrypt ? 1 : 0;
  SetCompactOutput(obfuscating);
  SetObfuscate(obfuscating);
  SetUnitSuffixes(server ? 0 : obfuscating);
  SetHexPrefix(server ? "$" : "0x");
  const uint8_t reserved = server ? 0 : 1;
  SetReservedSwitch1(reserved);
  SetReservedSwitch2(reserved);
  SetReservedSwitch3(reserved);
  SetLowerCaseNames(server || suppressB ? 0 : 1);
  SetOptimize(!server && scriptOptimization ? 1 : 0);
}

int32_t TProgramme::TakeDeclarationNumber() {
  int32_t number = GetDeclarationCounter();
  // The caller gets the value before the increment: a counter at 7 returns 7 and is left at 8.
  SetDeclarationCounter(number + 1);
  return number;
}

void TProgramme::TakeDeclarationNumbers(int32_t &sequenceNumber, int32_t &shortNameNumber) {
  sequenceNumber = TakeDeclarationNumber();
  // The short-name counter is separate, and TakeDeclarationNumber on its own does not advance it,
  // so the two numbers need not match.
  shortNameNumber = GetShortNameCounter();
  SetShortNameCounter(shortNameNumber + 1);
}

TSemanticMapHooks ProgrammeHooks(std::string projectName) {
  TSemanticMapHooks hooks;
  // Captures the project name by value, because the hook runs after ProgrammeHooks has returned
  // and its parameter is gone.
  hooks.CreateProgrammes = [projectName](TAbstractCodeEntity *&server, TAbstractCodeEntity *&browser) {
    auto *serverProgramme = new TServerProgramme();
    serverProgramme->Reset(projectName);
    auto *browserProgramme = new TBrowserProgramme();
    browserProgramme->Reset(projectName);
    server = serverProgramme;
    browser = browserProgramme;
  };
  return hooks;
}

void CopyEntityList(const TAbstractCodeEntityList *source, TCodeEntityList *target) {
  // Copying a list onto itself must stop here, or the loop below would empty the source before it
  // is read.
  if (!source || !target || SameEntity(source, target))
    return;
  const int32_t count = source->GetCount();
  while (target->GetCount() > 0)
    target->Delete(target->GetCount() - 1);
  for (int32_t i = 0; i < count; ++i)
    target->Add(source->GetItem(i));
}

namespace {

// Clears the entries of holder's uses list that resolve to unit (all of
// them for nil).
void ClearUsesOf(TUnit *holder, TUnit *unit) {
  if (!holder)
    return;
  TNamedEntityList *uses = holder->GetUsedUnits();
  for (int32_t i = 0; i < EntityListCount(uses); ++i) {
    TAbstractCodeEntity *item = uses->GetItem(i);
    if (!item->Is<TUsedUnitReference>())
      continue; // lists are checked only for entities on load
    auto *entry = static_cast<TUsedUnitReference *>(item);
    if (!unit || SameEntity(entry->GetUnit(), unit))
      entry->SetUnit(nullptr);
  }
}

} // namespace

void DetachUnit(TProgramme *programme, TUnit *unit) {
  if (!programme || !unit)
    return;
  // Handled apart from the loop below because Reset does not put the project unit into Units.
  ClearUsesOf(programme->GetProjectUnit(), unit);
  TNamedEntityList *units = programme->GetUnits();
  for (int32_t i = 0; i < EntityListCount(units); ++i)
    if (TAbstractCodeEntity *item = units->GetItem(i); item->Is<TUnit>())
      ClearUsesOf(static_cast<TUnit *>(item), unit);
  // Clears the unit's own links to others as well, ending references in both directions. The unit
  // itself is not taken out of Units here.
  ClearUsesOf(unit, nullptr);
}

} // namespace bravel::compiler::model
