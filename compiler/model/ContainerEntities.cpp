// Container declarations: aliasing, local and parameter numbering,
// property accessors, form controls and the fields of web-method classes.
#include "compiler/model/ContainerEntities.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/WebParameterList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace bravel::compiler::model {

namespace {
// Answers questions about typed declarations by walking the entity graph: whether one must be
// addressable, which number a variable or parameter gets, whose accessors a property uses, and how
// a class field relates to a form or web method. Aliasing runs from IsAliased over the
// declaration's references to FormalParameterOf and IsAddressTaken. The web-service questions look
// at source attributes first and then fall back on GetWebParameter, which calls the function held
// in this atomic pointer. That function must be installed before fields are asked, because a field
// keeps its first answer, even an empty one.
std::atomic<TWebParameterLookup> GWebParameterLookup{nullptr};
}

void SetWebParameterLookup(TWebParameterLookup lookup) { GWebParameterLookup.store(lookup); }
TWebParameterLookup GetWebParameterLookup() { return GWebParameterLookup.load(); }

TCachedWebParameter::TCachedWebParameter() = default;

TCachedWebParameter::TCachedWebParameter(std::unique_ptr<foundation::TWebParameter> parameter)
    : FParameter(std::move(parameter)) {}

// Defined where TWebParameter is a complete type, which unique_ptr needs in order to delete it.
TCachedWebParameter::~TCachedWebParameter() = default;

TContainerDeclaration::TContainerDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TDeclaration(parent, implicit, isPublic) {
  FFlags |= OwnsTypeReferenceFlag;
}

void TContainerDeclaration::SetOwnsTypeReference(bool value) {
  uint32_t flags = GetFlags();
  SetFlags(value ? flags | OwnsTypeReferenceFlag : flags & ~OwnsTypeReferenceFlag);
}

// Aliasing

TFunctionParameter *FormalParameterOf(const TReference *reference, bool &open) {
  // Reset first, so that every early return reports a routine without open parameters.
  open = false;
  if (!reference)
    return nullptr;
  // The outermost operand: up from the chain's first part through the
  // expressions (and parenthesised parts) that hold it.
  const TCodeEntity *operand = reference->GetChainStart();
  TCodeEntity *parent = operand->GetParent();
  // A reference that has a name or a previous part ends the climb, since it is a candidate for the
  // call and not a wrapper around the operand. For P(a.b) the climb starts at a and stops at P,
  // with operand left on the expression that P's argument list holds.
  while (parent && (parent->Is<TExpression>() || (parent->Is<TReference>() &&
                                                   static_cast<TReference *>(parent)->HasNoName() &&
                                                   !static_cast<TReference *>(parent)->HasPrevious()))) {
    operand = parent;
    parent = parent->GetParent();
  }
  // The call whose argument list holds that operand.
  auto *call = EntityAs<TReference>(parent);
  if (!call || !operand->Is<TExpression>())
    return nullptr;
  const TCodeEntityList *arguments = call->GetArgumentList();
  // The position is that of the whole argument, so a reference deep inside an expression is
  // matched to the same formal parameter as the expression itself.
  const int32_t position = arguments ? arguments->IndexOf(operand) : -1;
  if (position < 0)
    return nullptr;
  // An argument list on a later part of a chain belongs to what the part before it names.
  const TReference *called = call->HasPrevious() ? call->GetPrevious() : call;
  TCodeEntity *declaration = called->GetDeclaration();
  const TFunctionHeader *header = EntityAs<TFunctionHeader>(declaration);
  // Without a header of its own, the declaration may still lead to one: it is a function type, or
  // a variable, field or parameter whose resolved type is one.
  if (!header) {
    const TCodeEntity *type = EntityAs<TFunctionType>(declaration);
    if (!type)
      if (const auto *container = EntityAs<TContainerDeclaration>(declaration);
          container && (container->Is<TVariable>() || container->Is<TField>() || container->Is<TFunctionParameter>()))
        type = EntityAs<TFunctionType>(ResolvedTypeOf(container->GetTypeReference()));
    if (const auto *procedural = EntityAs<TFunctionType>(type))
      header = procedural->GetHeader<TFunctionHeader>();
    // Index arguments of a property are matched against the parameters of the routine that reads
    // it, found at the end of the reader's chain. This also works for a property that only
    // redeclares an inherited one, as the effective reader is used.
    if (const auto *property = EntityAs<TProperty>(declaration); property && property->HasParameters())
      if (const TReference *reader = property->GetEffectiveReader())
        header = EntityAs<TFunctionHeader>(reader->GetChainEnd()->GetDeclaration());
  }
  if (!header)
    return nullptr;
  if (header->GetDirectives() & fdOpenParameter) {
    open = true;
    return nullptr;
  }
  const TNamedEntityList *parameters = header->GetParameters();
  if (position >= EntityListCount(parameters))
    return nullptr;
  return EntityAs<TFunctionParameter>(parameters->GetItem(position));
}

bool IsAddressTaken(const TReference *reference) {
  // Only the last part of a chain can count, although the "@" sits on the first: in @a.b the
  // address taken is that of b, so a answers false.
  if (!reference || reference->GetNextIndex() != 0)
    return false;
  const TReference *first = reference->GetChainStart();
  if (first->IsAddressOf())
    return true;
  TCodeEntity *holder = first->GetParent();
  // Skips the expressions around the chain to reach a form such as @(a.b), where the "@" belongs
  // to an enclosing one-part reference.
  while (holder && holder->Is<TExpression>())
    holder = holder->GetParent();
  const auto *single = EntityAs<TReference>(holder);
  return single && single->IsAddressOf() && !single->HasPrevious() && single->GetNextIndex() == 0;
}

namespace {

// Some reference of the list is passed to a var parameter or has its
// address taken.
bool AnyAliasingReference(const TCodeEntityList *list) {
  for (int32_t at = 0; at < EntityListCount(list); ++at) {
    const auto *reference = EntityAs<TReference>(list->GetItem(at));
    if (!reference)
      continue;
    // Required by the call but not used afterwards: an argument of a routine with open parameters
    // has no formal here, so it counts only when its address is taken.
    bool open = false;
    const TFunctionParameter *formal = FormalParameterOf(reference, open);
    if ((formal && formal->GetParameterMode() == TFunctionParameter::ModeVar) || IsAddressTaken(reference))
      return true;
  }
  return false;
}

} // namespace

bool TContainerDeclaration::IsAliased() const {
  if (Is<TFunctionHeader>() || IsExternal())
    return false;
  if (const auto *parameter = EntityAs<TFunctionParameter>(this);
      parameter && parameter->GetParameterMode() == TFunctionParameter::ModeVar)
    return true;
  // The external references are scanned only when the first list has no aliasing use; one such use
  // anywhere is enough.
  return AnyAliasingReference(GetReferences()) || AnyAliasingReference(GetExternalReferences());
}

// Constants and variables

int32_t GetUnitConstantIndex(const TConstant *constant) {
  const TUnit *unit = constant ? constant->GetUnit() : nullptr;
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  return block ? block->GetConstants()->IndexOf(constant) : -1;
}

bool TVariable::IsLocal() const {
  const TBlock *block = FindOwner<TBlock>();
  // A variable outside any block is not local either.
  return block && !block->IsUnitBlock();
}

int32_t TVariable::GetLocalIndex() const {
  const TBlock *block = FindOwner<TBlock>();
  if (!block)
    return 0;
  // A variable that is not in its block's list counts as position 0 instead of -1, which keeps the
  // sum from falling below the enclosing counts.
  int32_t index = std::max(block->GetVariables()->IndexOf(this), 0);
  if (block->IsUnitBlock())
    return index;
  // With 3 unit variables and 2 in the outer routine, position 1 in a nested routine becomes 1 + 2
  // + 3 = 6. The outer routine's own variables take 3 and 4. Routines side by side start from the
  // same number, so an index is unique only along one line of nesting.
  for (const TBlock *outer = block->FindOwner<TBlock>(); outer; outer = outer->FindOwner<TBlock>()) {
    index += EntityListCount(outer->GetVariables());
    if (outer->IsUnitBlock())
      break;
  }
  return index;
}

bool TVariable::GetPublicName(std::string &name) const {
  name.clear();
  return GetAttribute("publicname", name);
}

void TVariable::Warning(const std::string &text, const TSourcePosition &location, TDiagnosticFactory warningClass) {
  TSourcePosition at = location;
  // Works on a copy, so the caller's location stays as it was. A name of 5 characters at column 8
  // ends at column 13.
  at.EndColumn = uint16_t(at.StartColumn + GetName().size());
  TContainerDeclaration::Warning(text, at, warningClass);
}

// Properties

TProperty::TProperty(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  FAccess = AccessRead | AccessWrite;
  // The list is an entity of its own, referred to by index, and exists from the start even for a
  // property that never gets parameters.
  FParameters = IndexOf(new TNamedEntityList());
}

void TProperty::SetVisibility(uint8_t visibility) {
  // Visibility takes two bits of the shared flag word. They are cleared before the new value is
  // merged in, and the mask keeps a larger value from spilling into neighbouring flags.
  SetFlags((GetFlags() & ~(3u << VisibilityShift)) | ((uint32_t(visibility) & 3u) << VisibilityShift));
}

namespace {

// The first property of that name with a type reference in the list.
const TProperty *TypedPropertyIn(const TNamedEntityList *properties, foundation::TSymbol name) {
  const auto *property = properties ? EntityAs<TProperty>(properties->FindBySymbol(name)) : nullptr;
  // A property found without a type answers nil, so the caller goes on to the next ancestor
  // instead of stopping at a mere redeclaration.
  return property && property->GetTypeReferenceIndex() != 0 ? property : nullptr;
}

} // namespace

const TProperty *TProperty::GetAccessorSource() const {
  if (GetTypeReferenceIndex() != 0 || HasParameters())
    return this;
  const TCodeEntity *owner = GetParent();
  if (const auto *type = EntityAs<TClassDeclaration>(owner)) {
    std::vector<const TClassDeclaration *> ancestors;
    type->CollectAncestors(ancestors);
    // The first typed match wins, so the order in which CollectAncestors lists the classes decides
    // the result.
    for (const TClassDeclaration *ancestor : ancestors)
      if (const TProperty *found = TypedPropertyIn(ancestor->GetProperties(), GetNameSymbol()))
        return found;
  } else if (const auto *face = EntityAs<TInterfaceDeclaration>(owner)) {
    // Remembers the interfaces already visited, so a circular ancestry such as A, B, A ends with
    // nil instead of looping forever.
    std::vector<const TInterfaceDeclaration *> seen{face};
    for (const TInterfaceDeclaration *at = face->GetAncestor(); at; at = at->GetAncestor()) {
      for (const TInterfaceDeclaration *met : seen)
        if (met == at)
          return nullptr;
      seen.push_back(at);
      if (const TProperty *found = TypedPropertyIn(at->GetProperties(), GetNameSymbol()))
        return found;
    }
  }
  return nullptr;
}

TReference *TProperty::GetEffectiveReader() const {
  const TProperty *source = GetAccessorSource();
  // Nil can mean two things: no source was found, or the source has no reader.
  return source ? source->GetReader() : nullptr;
}

TReference *TProperty::GetEffectiveWriter() const {
  const TProperty *source = GetAccessorSource();
  return source ? source->GetWriter() : nullptr;
}

TCodeEntity *TProperty::GetEffectiveType() const {
  const TProperty *source = GetAccessorSource();
  if (!source)
    return nullptr;
  if (source->HasParameters())
    return GetArrayPropertyType();
  return source->GetTypeReference();
}

bool TProperty::IsInDispInterface() const {
  const auto *face = FindOwner<TInterfaceDeclaration>();
  return face && face->IsDispInterface();
}

// Fields

void TField::SetVisibility(uint8_t visibility) {
  SetFlags((GetFlags() & ~(3u << VisibilityShift)) | ((uint32_t(visibility) & 3u) << VisibilityShift));
}

const TFormObject *TField::FindFormControl() const {
  const TUnit *unit = GetUnit();
  const TFormObject *form = unit ? unit->GetFormObject() : nullptr;
  if (!form)
    return nullptr;
  const auto *owner = EntityAs<TDeclaration>(FindOwnerExact(TEntityKind::ClassDeclaration));
  // The form describes only the unit's document class, so a field of the same name in another
  // class of the unit must not match.
  if (!owner || !rtl::SameText(owner->GetName(), unit->GetDocumentClassName()))
    return nullptr;
  return form->FindObject(GetName());
}

bool TField::IsFormControl() {
  const TUnit *unit = GetUnit();
  if (!unit || !unit->GetFormObject())
    return IsKnownFormControl();
  const bool found = FindFormControl() != nullptr;
  // Both outcomes are stored, so a control that has gone from the form also clears the answer used
  // while no form is attached.
  SetKnownFormControl(found);
  return found;
}

bool TField::IsWebMethodField() const {
  const auto *owner = EntityAs<TClassDeclaration>(GetParent());
  return owner && owner->IsWebMethod();
}

const foundation::TWebParameter *TField::GetWebParameter() {
  // Kept by the object that stands for the field now; threads reading one
  // version look up one after the other.
  auto *self = static_cast<TField *>(Resolved());
  // One mutex serves all fields. It covers the check and the store, so the flag and the pointer
  // are seen together.
  static std::mutex lock;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (self->FWebParameterLookedUp)
      return self->FWebParameter ? self->FWebParameter->Parameter() : nullptr;
  }
  // The lookup waits for the main thread, which may ask for a parameter
  // itself meanwhile: it runs outside the lock, and the first answer stays.
  std::unique_ptr<foundation::TWebParameter> found;
  const TUnit *unit = GetUnit();
  TWebParameterLookup lookup = GWebParameterLookup.load();
  // When one of these conditions fails, the empty result is still kept below, and the field is not
  // looked up again.
  if (lookup && unit && unit->GetItemKind() == uint8_t(TUnitItemKind::WebMethod) && IsWebMethodField())
    found = lookup(GetProgramme(), unit->GetName(), GetName());
  std::lock_guard<std::mutex> guard(lock);
  // Two threads may both have run the lookup. The later one drops its result, because replacing
  // the kept object would invalidate pointers already handed out. The returned parameter belongs
  // to the field's cache, not to the caller.
  if (!self->FWebParameterLookedUp)
    self->SetCachedWebParameter(found ? std::make_unique<TCachedWebParameter>(std::move(found)) : nullptr);
  return self->FWebParameter ? self->FWebParameter->Parameter() : nullptr;
}

bool TField::GetWebParameterAttribute(std::string_view name, std::string &value) {
  value.clear();
  const foundation::TWebParameter *parameter = GetWebParameter();
  if (!parameter)
    return false;
  const TUnit *unit = GetUnit();
  // A field without a unit is treated as Pascal. The language decides both delimiters: Basic uses
  // braces and double quotes, Pascal square brackets and single quotes, and the others square
  // brackets with double quotes.
  const uint8_t language = unit ? unit->GetLanguage() : uint8_t(TUnitLanguage::Pascal);
  const bool basic = language == uint8_t(TUnitLanguage::Basic);
  const char open = basic ? '{' : '[';
  const char close = basic ? '}' : ']';
  const char quote = language == uint8_t(TUnitLanguage::Pascal) ? '\'' : '"';
  const std::string &description = parameter->Description();
  const size_t from = description.find(open);
  const size_t to = from == std::string::npos ? std::string::npos : description.find(close, from + 1);
  if (to == std::string::npos)
    return false;
  const std::string_view inside = std::string_view(description).substr(from + 1, to - from - 1);
  // Text outside quotes is skipped, so in ['WSHeader=true'] only the entry WSHeader=true is
  // compared, giving the value "true".
  for (size_t at = 0; at < inside.size();) {
    if (inside[at] != quote) {
      ++at;
      continue;
    }
    // One quoted entry; a doubled quote stands for itself.
    std::string entry;
    for (++at; at < inside.size(); ++at) {
      if (inside[at] == quote) {
        // In Pascal quoting, 'Doc=It''s' yields the entry Doc=It's; the extra step passes the
        // second quote of the pair.
        if (at + 1 < inside.size() && inside[at + 1] == quote) {
          entry += quote;
          ++at;
          continue;
        }
        // Moves past the closing quote, which the outer loop would otherwise take for the start of
        // another entry.
        ++at;
        break;
      }
      entry += inside[at];
    }
    const size_t equals = entry.find('=');
    const std::string entryName = entry.substr(0, equals);
    if (rtl::SameText(entryName, name)) {
      // An entry without '=' is all name: it is found, with an empty value.
      value = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
      return true;
    }
  }
  return false;
}

bool TField::IsWSPublished() {
  if (!IsWebMethodField())
    return false;
  // An attribute in the source settles the matter, whatever its value; the web parameter is
  // consulted only when there is none.
  if (HasAttribute("WSPublished"))
    return AttributeValueContains("WSPublished", "true");
  if (!GetWebParameter())
    return false;
  std::string value;
  // A field with a web parameter is published unless its description says "false", so a missing
  // entry means yes.
  return !(GetWebParameterAttribute("WSPublished", value) && rtl::SameText(value, "false"));
}

uint8_t TField::GetWSFieldKind() {
  if (!IsWebMethodField())
    return 0;
  std::string value;
  // The two sources treat unknown text differently. In the attribute, anything but "IN/OUT" or
  // "OUT" means in (0); in the web parameter, anything but "IN" or "OUT" means in/out (1).
  if (HasAttribute("WSFieldKind")) {
    GetAttribute("WSFieldKind", value);
    if (rtl::SameText(value, "IN/OUT"))
      return 1;
    if (rtl::SameText(value, "OUT"))
      return 3;
    return 0;
  }
  if (const foundation::TWebParameter *parameter = GetWebParameter()) {
    if (rtl::SameText(parameter->InOut(), "IN"))
      return 0;
    if (rtl::SameText(parameter->InOut(), "OUT"))
      return 3;
    return 1;
  }
  return 0;
}

bool TField::IsWSHeader() {
  if (!IsWebMethodField())
    return false;
  if (HasAttribute("WSHeader"))
    return AttributeValueContains("WSHeader", "true");
  std::string value;
  // Here a missing entry means no, the reverse of the default in IsWSPublished.
  return GetWebParameterAttribute("WSHeader", value) && rtl::SameText(value, "true");
}

bool TField::IsAliased() const {
  const auto *owner = EntityAs<TClassDeclaration>(GetParent());
  if (owner && owner->IsJObject())
    return false;
  return TContainerDeclaration::IsAliased();
}

// Parameters

void TFunctionParameter::SetPassingMode(uint8_t mode) {
  SetFlags((GetFlags() & ~(3u << PassingModeShift)) | ((uint32_t(mode) & 3u) << PassingModeShift));
}

int32_t TFunctionParameter::GetParameterIndex() const {
  const auto *header = EntityAs<TFunctionHeader>(GetParent());
  // A parameter whose parent is no function header has no list position to count from, hence the
  // name serial.
  if (!header)
    return GetNameSerial();
  int32_t index = std::max(header->GetParametersField()->IndexOf(this), 0);
  // Position 1 in a routine nested in one with 2 parameters becomes 1 + 2 = 3, while the outer
  // parameters keep 0 and 1. Unlike the numbering of variables, nothing is added for the unit.
  for (const TFunctionHeader *outer = header->FindOwner<TFunctionHeader>(); outer;
       outer = outer->FindOwner<TFunctionHeader>())
    index += EntityListCount(outer->GetParametersField());
  return index;
}

std::string TFunctionParameter::GetTargetName(bool quote, bool dbFieldPrefix) const {
  const auto *header = EntityAs<TFunctionHeader>(GetParent());
  // The plain name is returned here whatever quote and dbFieldPrefix ask for, so it stays the one
  // written in the source.
  if (header && header->GetJavaScriptCode())
    return GetName();
  return TContainerDeclaration::GetTargetName(quote, dbFieldPrefix);
}

TListMember::TListMember(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  SetName("Member");
}

} // namespace bravel::compiler::model
