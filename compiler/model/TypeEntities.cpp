// Type declarations: the constructors that create owned parts, and the
// names a primitive type answers to.
#include "compiler/model/TypeEntities.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

// Creates the lists and members that type declarations own, and works out their names, sizes and
// default values. Names start from attributes or the source name, then pass through the
// programme's naming switches. Defaults come from asking TTypeChecker about one family after
// another, where the first match wins. Sub-ranges and list-like types hold no size of their own:
// they pass the cardinality question on to the type behind them.
TPrimitiveType::TPrimitiveType(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FReservedList1 = IndexOf(new TCodeEntityStrings(this));
  FReservedList2 = IndexOf(new TCodeEntityStrings(this));
  FReservedList3 = IndexOf(new TCodeEntityStrings(this));
}

std::string TPrimitiveType::GetMappedName() const {
  std::string mapped;
  // An attribute that is present but empty counts as missing, so the source name is used.
  if (GetAttribute("MappedTo", mapped) && !mapped.empty())
    return mapped;
  return GetName();
}

bool TPrimitiveType::IsCompatibleWith(std::string_view typeName) const {
  if (AttributeValueContains("Compatibility", typeName))
    return true;
  // Compares the mapped name, not the source name: a type with a "MappedTo" value answers to its
  // own differing source name only if "Compatibility" lists it.
  return rtl::SameText(GetMappedName(), typeName);
}

bool TPrimitiveType::IsForLanguage(uint8_t code) const {
  static constexpr std::string_view Names[] = {"Pascal", "Basic", "CSharp", "Java"};
  // Drops the top bit, so 0x81 and 0x01 both mean Basic. Codes 4 to 127 have no entry in the table
  // and ask with an empty name, which a type without "Language" still accepts.
  const uint8_t language = code & 0x7F;
  return language < 4 ? IsAvailableIn(Names[language]) : IsAvailableIn("");
}

bool TPrimitiveType::IsAvailableIn(std::string_view languageName) const {
  if (!HasAttribute("Language"))
    return true;
  return AttributeValueContains("Language", languageName);
}

std::string TPrimitiveType::GetTargetName(bool quote, bool dbFieldPrefix) const {
  std::string name = TTypeDeclaration::GetTargetName(quote, dbFieldPrefix);
  if (IsExternal() || KeepsName() || NamingSwitches().CompactNames || !NamingSwitches().TargetNaming)
    return name;
  const TProgramme *programme = GetProgramme();
  if (!programme || !programme->IsServerSide())
    return name;
  std::string mapped;
  // "MapTo" is a different attribute from the "MappedTo" that GetMappedName reads; a non-empty
  // value keeps the base class's name.
  if (GetAttribute("MapTo", mapped) && !mapped.empty())
    return name;
  // The base name was built from the source name; rebuild it from the
  // mapped one the same way.
  name = programme->GetNativeTypeNames() ? GetMappedName() : GetName();
  const TUnit *unit = GetUnit();
  // The number goes on before lower-casing and quoting, so it ends up inside the quotes: "Money"
  // in unit 3 becomes "Money3", then "money3".
  if (unit && programme->GetUnitSuffixes())
    name += std::to_string(unit->GetUnitNumber());
  if (programme->GetLowerCaseNames())
    name = rtl::LowerCase(name);
  // System names take precedence: quote has no effect once that switch is on.
  if (programme->GetSystemNames())
    name = foundation::MakeSystemName(name, false, -1);
  else if (quote)
    name = foundation::QuoteName(name, '"', '"');
  return name;
}

// Defaults by the type checker's families.

std::string TTypeDeclaration::GetServerDefault(bool) const {
  if (TTypeChecker::IsInteger(this))
    return "-1";
  // Characters get the string default too, because IsString accepts them.
  if (TTypeChecker::IsString(this))
    return "''";
  if (TTypeChecker::IsBoolean(this))
    return "False";
  return "Nil";
}

std::string TTypeDeclaration::GetScriptDefault() const {
  if (TTypeChecker::IsInteger(this) || TTypeChecker::IsEnumeration(this))
    return "0";
  if (TTypeChecker::IsReal(this))
    return "0.0";
  if (TTypeChecker::IsString(this))
    return "\"\"";
  if (TTypeChecker::IsBoolean(this))
    return "false";
  if (TTypeChecker::IsSet(this))
    return "{}";
  return "null";
}

bool IsForwardTypeDeclaration(const TAbstractCodeEntity *entity) {
  if (!entity)
    return false;
  const TEntityKind kind = entity->GetEntityKind();
  return kind == TEntityKind::ForwardClassDeclaration || kind == TEntityKind::ForwardInterfaceDeclaration ||
         kind == TEntityKind::ForwardRecordDeclaration;
}

int64_t TSubRangeType::GetCardinality() const {
  const TExpression *low = GetLowBound();
  const auto *type = low ? EntityAs<TTypeDeclaration>(low->GetResultType()) : nullptr;
  // Only the low bound's type counts, not the width of the range: a bound typed by a primitive
  // gives 256 even for a range of ten values. The test against this stops a sub-range typed by
  // itself from recursing.
  return type && type != this ? type->GetCardinality() : 0;
}

TEnumeratedTypeDeclaration::TEnumeratedTypeDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FValues = IndexOf(new TNamedEntityList());
}

TListType::TListType(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FMember = IndexOf(new TListMember(this, implicit, isPublic));
}

TTypeDeclaration *TListType::GetElementType() const {
  const auto *member = EntityAs<TContainerDeclaration>(GetMember());
  return member ? ResolvedTypeOf(member->GetTypeReference()) : nullptr;
}

int64_t TListType::GetCardinality() const {
  const TTypeDeclaration *element = GetElementType();
  // For an array this is the element type's count, not the number of elements. A type that is its
  // own element gives 0 instead of recursing.
  return element && element != this ? element->GetCardinality() : 0;
}

bool TArrayTypeDeclaration::IsDynamic() const {
  // Tested before the dimensions, since a string or character pointer type without index ranges
  // would otherwise count as an open array.
  if (TTypeChecker::IsPCharLike(this) || TTypeChecker::IsString(this))
    return false;
  return EntityListCount(GetDimensions()) == 0;
}

std::string TDynaListTypeDeclaration::GetListClassName(bool quote) const {
  const TTypeDeclaration *element = GetElementType();
  if (!element)
    return {};
  // Uses the resolved type's name: element type Customer gives "_CustomerList".
  const std::string name = "_" + element->GetName() + "List";
  return quote ? foundation::QuoteName(name, '"', '"') : foundation::MakeSystemName(name, false, -1);
}

std::string TDynaListTypeDeclaration::GetListUnitName() const {
  const TTypeDeclaration *element = GetElementType();
  if (!element)
    return {};
  return foundation::MakeSystemName("_" + element->GetName() + "ListUnit", false, -1);
}

std::string TDynaListTypeDeclaration::GetListSortCompareName(bool quote, bool raw) const {
  const auto *member = EntityAs<TContainerDeclaration>(GetMember());
  const TReference *reference = member ? member->GetTypeReference() : nullptr;
  // Takes the name from the reference, so an element type that does not resolve still yields a
  // name; without a reference it is "_ListSortCompare".
  const std::string name = "_" + (reference ? reference->GetName() : std::string()) + "ListSortCompare";
  if (!raw)
    return foundation::MakeSystemName(name, false, -1);
  return quote ? foundation::QuoteName(name, '"', '"') : name;
}

std::string TDynaListTypeDeclaration::GetIdentifierName() const { return MakeIdentifier(GetListClassName(false)); }

TArrayTypeDeclaration::TArrayTypeDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TListType(parent, implicit, isPublic) {
  // Until a dimension is added, IsDynamic sees a count of 0.
  FDimensions = IndexOf(new TCodeEntityList());
}

} // namespace bravel::compiler::model
