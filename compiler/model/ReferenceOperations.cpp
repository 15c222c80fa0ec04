// Reference parts: chains, arguments, flags and the links between parts and
// the declarations they denote.
#include "compiler/model/ExpressionEntities.h"

#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/StringList.h"

#include <cstdio>

namespace bravel::compiler::model {

namespace {

// Whether a new part under parent names a type inside a declaration.
bool NamesTypeInDeclaration(const TCodeEntity *parent) {
  // A part without a parent is never taken for a type name.
  if (!parent)
    return false;
  // This search runs first because it overrides the rest: anywhere inside a subrange type the part
  // is one of the bounds, a value, even when a type declaration stands further out.
  for (const TCodeEntity *at = parent; at; at = at->GetParent())
    if (at->Is<TSubRangeType>())
      return false;
  if (parent->Is<TTypeDeclaration>() || parent->Is<TContainerDeclaration>())
    return true;
  for (const TCodeEntity *at = parent; at; at = at->GetParent()) {
    if (at->Is<TExportsClauseEntry>())
      return true;
    // Coming upwards, a constant's value is met before the constant itself. Stopping here keeps
    // names in the value from counting as types, while a name outside the value still reaches the
    // TConstant test below.
    if (at->Is<TConstantExpression>())
      break;
    if (at->Is<TConstant>() || at->Is<TVariable>() || at->Is<TRecordDeclaration>())
      return true;
  }
  return false;
}

// Gives a column of exactly width characters. With width 5, "Button" becomes "Butt~" and "Box"
// gets two fill characters. Width must be at least 1, as one place is kept for the "~".
std::string Fit(std::string text, size_t width, char fill = ' ') {
  if (text.size() > width)
    return text.substr(0, width - 1) + "~";
  text.append(width - text.size(), fill);
  return text;
}

// Aligns to the right. A number wider than its column is kept whole and pushes the later columns
// along.
std::string Number(long value, int width) {
  std::string text = std::to_string(value);
  if (text.size() < size_t(width))
    text.insert(0, size_t(width) - text.size(), ' ');
  return text;
}

const char *TokenDumpName(uint32_t kind) {
  switch (kind) {
  case TReference::TokenString:
    return "ttString";
  case TReference::TokenIdentifier:
    return "ttIdentifier";
  case TReference::TokenSymbol:
    return "ttSymbol";
  case TReference::TokenNumber:
    return "ttNumber";
  // Kinds without a dump name, reserved words among them, leave the column blank.
  default:
    return "";
  }
}

const char *LinkDumpName(uint32_t kind) {
  switch (kind) {
  case TReference::LinkEmbedded:
    return "faEmbedded";
  case TReference::LinkInUnit:
    return "faInternalLink";
  default:
    return "faExternalLink";
  }
}

} // namespace

TReference::TReference(TCodeEntity *parent, bool implicit, bool isPublic) : TCodeEntity(parent, implicit, isPublic) {
  // The link kind is kept plus one, so that zero bits mean that none was stored; GetLinkKind and
  // SetLinkKind apply the same shift. A part starts as an unbound identifier linked inside its
  // unit.
  FFlags |= NeedsBindingFlag | (TokenIdentifier << TokenKindShift) | ((LinkInUnit + 1) << LinkKindShift);
  // Decided once, from the parent given here; the ancestors must already be in place.
  if (NamesTypeInDeclaration(parent))
    FFlags |= TypeReferenceFlag;
}

std::string TReference::GetKindName() const { return std::string(GetClassName()) + " Value=" + GetName(); }

bool TReference::IsSymbolChar(char c) const {
  const std::string name = GetName();
  return name.size() == 1 && name[0] == c;
}

TReference *TReference::GetChainStart() const {
  auto *part = const_cast<TReference *>(static_cast<const TReference *>(Self()));
  while (TReference *previous = part->GetPrevious())
    part = previous;
  return part;
}

TReference *TReference::GetChainEnd() const {
  auto *part = const_cast<TReference *>(static_cast<const TReference *>(Self()));
  while (TReference *next = part->GetNext())
    part = next;
  return part;
}

// Searches from this part to the end of its chain for the last part that ends at or before the
// place. With parts ending at columns 5, 9 and 14 of one line, column 10 gives the second and
// column 14 the third. Null when this part itself ends later.
TReference *TReference::FindPartBefore(uint16_t column, uint16_t line) const {
  TReference *found = nullptr;
  for (auto *part = const_cast<TReference *>(static_cast<const TReference *>(Self())); part; part = part->GetNext()) {
    const uint16_t endLine = part->GetEndLine();
    if (endLine > line || (endLine == line && part->GetEndColumn() > column))
      break;
    found = part;
  }
  return found;
}

TCodeEntityList *TReference::EnsureArguments() {
  if (TCodeEntityList *list = GetArgumentList())
    return list;
  auto *list = new TCodeEntityList();
  SetArgumentList(list);
  return list;
}

int32_t TReference::GetArgumentCount() const { return EntityListCount(GetArgumentList()); }

TExpression *TReference::GetArgument(int32_t index) const {
  TCodeEntityList *list = GetArgumentList();
  return list ? list->Item<TExpression>(index) : nullptr;
}

uint32_t TReference::GetLinkKind() const {
  const uint32_t stored = (GetFlags() & LinkKindMask) >> LinkKindShift;
  return stored == 0 ? 0 : stored - 1;
}

void TReference::SetLinkKind(uint32_t kind) {
  // A kind above the range is cut to LinkToOtherUnit, so the plus-one value cannot spill into
  // neighbouring flags.
  SetFlags((GetFlags() & ~LinkKindMask) | (((kind > LinkToOtherUnit ? LinkToOtherUnit : kind) + 1) << LinkKindShift));
}

// The index is kept plus one in six scattered flag bits: three together, then bits 31, 16 and 17
// for the values 8, 16 and 32. Index 20 is kept as 21, that is 5 in the low bits and bit 16 set.
// Nothing set reads as -1, no index.
int32_t TReference::GetWithIndex() const {
  const uint32_t flags = GetFlags();
  uint32_t value = (flags & WithLowMask) >> WithLowShift;
  if (flags & (1u << 31))
    value |= 8;
  if (flags & (1u << 16))
    value |= 16;
  if (flags & (1u << 17))
    value |= 32;
  return int32_t(value) - 1;
}

void TReference::SetWithIndex(int32_t index) {
  // Any negative index clears the entry; one that is too large is cut to MaxWithIndex.
  const uint32_t value = index < 0 ? 0 : uint32_t((index > MaxWithIndex ? MaxWithIndex : index) + 1);
  uint32_t flags = GetFlags() & ~(WithLowMask | WithHighMask);
  flags |= (value & 7u) << WithLowShift;
  if (value & 8)
    flags |= 1u << 31;
  if (value & 16)
    flags |= 1u << 16;
  if (value & 32)
    flags |= 1u << 17;
  SetFlags(flags);
}

// The current link kind picks the list to remove from, so this must run before the kind changes;
// otherwise the part would stay in the other list of the declaration.
void TReference::Unlink(TCodeEntity *declaration) {
  auto *target = EntityAs<TDeclaration>(declaration);
  if (!target)
    return;
  TCodeEntityList *list = GetLinkKind() == LinkToOtherUnit ? target->GetExternalReferences() : target->GetReferences();
  if (list)
    list->Remove(this);
}

// Moves the part from the old declaration's reference list to the new one's. For a declaration the
// part is to own, the link kind must be LinkEmbedded before the call, since that kind is kept and
// the other two are worked out anew.
void TReference::SetDeclaration(TCodeEntity *declaration) {
  if (TCodeEntity *old = GetDeclaration()) {
    Unlink(old);
    // An embedded declaration belongs to this part and goes with the link, unless it is marked as
    // shared.
    if (GetLinkKind() == LinkEmbedded && !IsSharedDeclaration())
      ReleaseEntity(old);
  }
  TUnit *unit = GetUnit();
  // Without a unit there is no telling inside from outside, so no link is kept.
  if (!unit) {
    StoreDeclaration(nullptr);
    return;
  }
  StoreDeclaration(declaration);
  // Clearing the link leaves the needs-binding flag as it was.
  if (!declaration)
    return;
  SetNeedsBinding(false);
  if (GetLinkKind() != LinkEmbedded) {
    // A reference to the unit itself counts as outside, although the unit is the part's own.
    const bool outside = SameEntity(declaration, unit) || !declaration->IsInside(unit);
    SetLinkKind(outside ? LinkToOtherUnit : LinkInUnit);
  }
  auto *target = EntityAs<TDeclaration>(declaration);
  if (!target)
    return;
  // Embedded declarations list the part among their internal references, which is also where
  // Unlink looks for it.
  const bool external = GetLinkKind() == LinkToOtherUnit;
  TCodeEntityList *list = external ? target->GetExternalReferences() : target->GetReferences();
  if (!list) {
    list = new TCodeEntityList();
    if (external)
      target->SetExternalReferences(list);
    else
      target->SetReferences(list);
  }
  list->Add(this);
}

// Undoes the link as SetDeclaration does, but leaves the stored declaration as it is.
void TReference::ReleaseDeclarationLink() {
  TCodeEntity *declaration = GetDeclaration();
  if (!declaration)
    return;
  Unlink(declaration);
  if (GetLinkKind() == LinkEmbedded && !IsSharedDeclaration())
    ReleaseEntity(declaration);
}

TSourcePosition TReference::GetSourcePosition() const {
  TSourcePosition location = TCodeEntity::GetSourcePosition();
  // A nameless part with a single argument has no text of its own to point at, so it takes the
  // place just after its argument's position: an argument at 40 gives 41.
  if (HasNoName() && GetArgumentCount() == 1) {
    if (TExpression *argument = GetArgument(0))
      location.Position = argument->GetSourcePosition().Position + 1;
    return location;
  }
  if (TReference *previous = GetPrevious()) {
    const uint32_t before = previous->GetSourcePosition().Position;
    // Keeps a part behind the one before it. Three named parts all stored at 10 report 10, 11 and
    // 12, because the previous position is itself already adjusted.
    if (before >= location.Position)
      location.Position = before + 1;
  }
  return location;
}

void TReference::Dump(rtl::TStrings &lines) const {
  TCodeEntity *parent = GetParent();
  std::string line = Number(GetPosition(), 6) + "," + Number(GetStartLine(), 5) + "," + Number(GetStartColumn(), 3) +
                     "," + Fit(TokenDumpName(GetTokenKind()), 14) + "," +
                     Fit(parent ? parent->GetClassName() : "", 20) + "|";
  std::string name;
  // Two dots for each part before this one show the depth in the chain, so a third part prints as
  // "....Name".
  for (TReference *previous = GetPrevious(); previous; previous = previous->GetPrevious())
    name += "..";
  line += Fit(name + GetName(), 30, '.');
  if (!IsResolved()) {
    line += " -> Nil";
  } else if (TCodeEntity *declaration = GetDeclaration()) {
    const auto *named = EntityAs<TDeclaration>(declaration);
    const TUnit *unit = declaration->GetUnit();
    line += " -> " + Fit(named ? named->GetName() : std::string(), 30, '.') + "|" +
            Fit(LinkDumpName(GetLinkKind()), 14) + ", " + (unit ? unit->GetName() : std::string()) + "." +
            declaration->GetClassName();
  } else {
    // The part has a declaration index but no entity comes back for it; the raw index is printed
    // to help find it.
    char handle[16];
    std::snprintf(handle, sizeof handle, "%08X", unsigned(GetDeclarationIndex()));
    line += std::string(" -> ERROR") + handle;
  }
  lines.Add(line);
  // Each part dumps the next, so a call on the chain's start lists the whole chain and a call
  // further on only the rest.
  if (TReference *next = GetNext())
    next->Dump(lines);
}

} // namespace bravel::compiler::model
