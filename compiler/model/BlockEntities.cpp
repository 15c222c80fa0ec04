// Blocks, function bodies, function headers and exports entries.
#include "compiler/model/BlockEntities.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::compiler::model {

namespace {

// The procedural type a header makes for itself: its header is the header,
// which the type does not own.
TFunctionType *NewHeaderFunctionType(TFunctionHeader *header, bool implicit, bool isPublic) {
  auto *type = new TFunctionType(header, implicit, isPublic);
  type->SetHeader(header);
  type->SetOwnsHeader(false);
  return type;
}

} // namespace

TBlock::TBlock(TCodeEntity *parent, bool implicit, bool isPublic) : TCodeEntity(parent, implicit, isPublic) {
  for (int32_t *list : {&FTypes, &FConstants, &FForwardTypes, &FVariables, &FLabels, &FExports,
                        &FFunctionDeclarations, &FFunctions})
    *list = IndexOf(new TNamedEntityList());
}

TFunctionBody::TFunctionBody(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FBlock = IndexOf(new TBlock(this));
}

TFunctionHeader::TFunctionHeader(TCodeEntity *parent, bool implicit, bool isPublic)
    : TContainerDeclaration(parent, implicit, isPublic) {
  FFlags |= uint32_t(TFunctionKind::Function) << FunctionKindShift;
  FParametersField = IndexOf(new TNamedEntityList());
  FFunctionTypeField = IndexOf(NewHeaderFunctionType(this, implicit, isPublic));
}

void TFunctionHeader::SetFunctionKind(TFunctionKind kind) {
  SetFlags((GetFlags() & ~FunctionKindMask) | (uint32_t(kind) << FunctionKindShift));
}

bool TFunctionHeader::IsMethod() const {
  const TCodeEntity *parent = GetParent();
  if (parent && (parent->Is<TClassDeclaration>() || parent->Is<TInterfaceDeclaration>()))
    return true;
  const auto *owner = EntityAs<TClassDeclaration>(ResolvedTypeOf(GetOwnerReferenceField()));
  return owner && owner->GetUnit() == GetUnit();
}

void TFunctionHeader::SetVisibility(uint8_t visibility) {
  SetFlags((GetFlags() & ~VisibilityMask) | ((uint32_t(visibility) & 3u) << VisibilityShift));
}

TFunctionBody *TFunctionHeader::CreateBody() {
  auto *body = new TFunctionBody(this);
  body->SetImplementingHeader(this);
  SetBodyField(body);
  SetFlags(GetFlags() | OwnsBodyFlag);
  return body;
}

void TFunctionHeader::AttachDeclaringHeader(TFunctionHeader *declaring) {
  TFunctionBody *body = GetBodyField();
  if (!body)
    return;
  if (!declaring) {
    body->SetDeclaringHeader(this);
    return;
  }
  declaring->SetBodyField(body);
  declaring->SetFlags(declaring->GetFlags() & ~OwnsBodyFlag);
  body->SetDeclaringHeader(declaring);
}

void TFunctionHeader::AddOverload(TFunctionHeader *later) {
  TFunctionHeader *first = this;
  if (TFunctionBody *body = GetBodyField(); body && OwnsBodyField()) {
    auto *declaring = body->GetDeclaringHeader<TFunctionHeader>();
    if (declaring && !SameEntity(declaring, this))
      first = declaring;
  }
  TCodeEntityList *overloads = first->GetOverloadsField();
  if (!overloads) {
    overloads = new TCodeEntityList();
    first->SetOverloadsField(overloads);
  }
  overloads->Add(later);
  later->SetOverloadedHeaderField(first);
  first->SetDirectivesField(first->GetDirectivesField() | fdOverload);
  later->SetDirectivesField(later->GetDirectivesField() | fdOverload);
}

TExportsClauseEntry::TExportsClauseEntry(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  if (TProgramme *programme = ProgrammeOf(parent))
    FSequenceNumber = programme->TakeDeclarationNumber();
}

} // namespace bravel::compiler::model
