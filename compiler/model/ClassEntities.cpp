// Records, interfaces, classes and forward declarations; ancestor walks.
#include "compiler/model/ClassEntities.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

TRecordVariant::TRecordVariant(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FCaseValues = IndexOf(new TCodeEntityList());
}

TRecordFieldSection::TRecordFieldSection(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FFields = IndexOf(new TNamedEntityList());
  FVariants = IndexOf(new TCodeEntityList());
}

TInterfaceDeclaration::TInterfaceDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FMethods = IndexOf(new TNamedEntityList());
  FProperties = IndexOf(new TNamedEntityList());
}

TClassDeclaration::TClassDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FFields = IndexOf(new TNamedEntityList());
  FMethods = IndexOf(new TNamedEntityList());
  FProperties = IndexOf(new TNamedEntityList());
  FAncestors = IndexOf(new TNamedEntityList());
}

void ResolveForwardDeclaration(TBlock *block, TTypeDeclaration *full) {
  if (!block || !full || full->GetNameSymbol() == 0)
    return;
  TAbstractCodeEntity *found = block->GetForwardTypes()->FindBySymbol(full->GetNameSymbol());
  if (!found)
    return;
  // Exactly the forward class of the full declaration's kind.
  const TEntityKind forward = found->GetEntityKind();
  const TEntityKind kind = full->GetEntityKind();
  if (forward == TEntityKind::ForwardClassDeclaration && kind == TEntityKind::ClassDeclaration)
    static_cast<TForwardClassDeclaration *>(found)->SetClassDeclaration(static_cast<TClassDeclaration *>(full));
  else if (forward == TEntityKind::ForwardInterfaceDeclaration && kind == TEntityKind::InterfaceDeclaration)
    static_cast<TForwardInterfaceDeclaration *>(found)->SetInterfaceDeclaration(
        static_cast<TInterfaceDeclaration *>(full));
  else if (forward == TEntityKind::ForwardRecordDeclaration && kind == TEntityKind::RecordDeclaration)
    static_cast<TForwardRecordDeclaration *>(found)->SetRecordDeclaration(static_cast<TRecordDeclaration *>(full));
}

TTypeDeclaration *ResolvedTypeOf(const TReference *reference) {
  if (!reference)
    return nullptr;
  const TReference *end = reference->GetChainEnd();
  auto *type = end ? EntityAs<TTypeDeclaration>(end->GetDeclaration()) : nullptr;
  if (const auto *forward = EntityAs<TForwardClassDeclaration>(type))
    return forward->GetClassDeclaration() ? forward->GetClassDeclaration() : type;
  if (const auto *forward = EntityAs<TForwardInterfaceDeclaration>(type))
    return forward->GetInterfaceDeclaration() ? forward->GetInterfaceDeclaration() : type;
  if (const auto *forward = EntityAs<TForwardRecordDeclaration>(type))
    return forward->GetRecordDeclaration() ? forward->GetRecordDeclaration() : type;
  return type;
}

TInterfaceDeclaration *TInterfaceDeclaration::GetAncestor() const {
  return EntityAs<TInterfaceDeclaration>(ResolvedTypeOf(GetAncestorReference()));
}

TReference *TClassDeclaration::GetParentReference() const {
  const TNamedEntityList *ancestors = GetAncestors();
  return ancestors && ancestors->GetCount() > 0 ? EntityAs<TReference>(ancestors->GetItem(0)) : nullptr;
}

TClassDeclaration *TClassDeclaration::GetParentClass() const {
  auto *parent = EntityAs<TClassDeclaration>(ResolvedTypeOf(GetParentReference()));
  return parent == this ? nullptr : parent;
}

void TClassDeclaration::CollectAncestors(std::vector<const TClassDeclaration *> &list) const {
  const TNamedEntityList *ancestors = GetAncestors();
  const int32_t count = ancestors ? ancestors->GetCount() : 0;
  for (int32_t at = 0; at < count; ++at) {
    const auto *ancestor = EntityAs<TClassDeclaration>(ResolvedTypeOf(EntityAs<TReference>(ancestors->GetItem(at))));
    if (!ancestor)
      continue;
    for (const TClassDeclaration *listed : list)
      if (listed == ancestor)
        return;
    list.push_back(ancestor);
    ancestor->CollectAncestors(list);
  }
}

TFunctionHeader *TClassDeclaration::FindConstructor(std::string_view name) const {
  const TNamedEntityList *methods = GetMethods();
  const int32_t count = methods ? methods->GetCount() : 0;
  for (int32_t at = 0; at < count; ++at) {
    auto *header = EntityAs<TFunctionHeader>(methods->GetItem(at));
    if (header && header->GetFunctionKind() == TFunctionKind::Constructor && rtl::SameText(header->GetName(), name))
      return header;
  }
  return nullptr;
}

bool TClassDeclaration::InheritsFromName(std::string_view name) const {
  std::vector<const TClassDeclaration *> ancestors;
  CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors)
    if (ancestor != this && rtl::SameText(ancestor->GetName(), name))
      return true;
  return false;
}

bool TClassDeclaration::IsOrDescendsFrom(std::string_view name) const {
  return rtl::SameText(GetName(), name) || InheritsFromName(name);
}

bool TClassDeclaration::IsNonPersistent() const {
  return !IsOrDescendsFrom("TComponent") && !IsOrDescendsFrom("TPersistent");
}

bool TClassDeclaration::IsListClass() const {
  const TCodeEntity *parent = GetParent();
  return parent && parent->Is<TDynaListTypeDeclaration>();
}

bool TClassDeclaration::IsWebMethod() const {
  const TReference *parent = GetParentReference();
  if (!parent)
    return false;
  return rtl::SameText(parent->GetName(), "WebMethod") || InheritsFromName("WebMethod");
}

bool TClassDeclaration::IsDataProvider() const {
  const TReference *parent = GetParentReference();
  const TUnit *unit = GetUnit();
  if (!parent || !unit)
    return false;
  switch (TUnitItemKind(unit->GetItemKind())) {
  case TUnitItemKind::Table:
    return rtl::SameText(parent->GetName(), "TableProvider");
  case TUnitItemKind::Query:
    return rtl::SameText(parent->GetName(), "QueryProvider");
  default:
    return false;
  }
}

bool TClassDeclaration::IsProviderReadable() const {
  return IsDataProvider() && !AttributeValueContains("WSRead", "false");
}

bool TClassDeclaration::IsProviderWritable() const {
  return IsDataProvider() && !AttributeValueContains("WSWrite", "false");
}

bool TClassDeclaration::IsWSAbstract() const {
  return (IsWebMethod() || IsDataProvider()) && AttributeValueContains("WSAbstract", "true");
}

bool TClassDeclaration::IsWSPublished() const {
  if (IsWebMethod())
    return AttributeValueContains("WSPublished", "true") && !IsWSAbstract();
  return IsProviderReadable() || IsProviderWritable();
}

} // namespace bravel::compiler::model
