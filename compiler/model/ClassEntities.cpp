// Records, interfaces, classes and forward declarations; ancestor walks.
#include "compiler/model/ClassEntities.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/GlobalDeclarations.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::model {

// Builds record, interface and class declarations with empty member lists, links forward
// declarations to their full ones, and answers questions about a class by walking its ancestors.
// References go through ResolvedTypeOf, which replaces a linked forward declaration by the full
// one, so ResolveForwardDeclaration has to run before walks that cross a forward class. Source may
// contain inheritance cycles, so the walks keep a list of classes already met or filter out the
// starting class. Member lookup, the web-method and provider tests and the parameter list all rest
// on CollectAncestors or GetParentClass.
TRecordVariant::TRecordVariant(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FCaseValues = IndexOf(new TCodeEntityList());
}

// The members hold the index that IndexOf returns for the new list, not a pointer to it.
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

// FAncestors holds references, not classes. Its first item is the parent class reference that
// GetParentReference reads.
TClassDeclaration::TClassDeclaration(TCodeEntity *parent, bool implicit, bool isPublic)
    : TTypeDeclaration(parent, implicit, isPublic) {
  FFields = IndexOf(new TNamedEntityList());
  FMethods = IndexOf(new TNamedEntityList());
  FProperties = IndexOf(new TNamedEntityList());
  FAncestors = IndexOf(new TNamedEntityList());
}

// Links a forward declaration in the block to the full declaration of the same name symbol.
// Nothing happens for a null argument, a nameless type (symbol 0) or a name without a forward
// entry.
void ResolveForwardDeclaration(TBlock *block, TTypeDeclaration *full) {
  if (!block || !full || full->GetNameSymbol() == 0)
    return;
  TAbstractCodeEntity *found = block->GetForwardTypes()->FindBySymbol(full->GetNameSymbol());
  if (!found)
    return;
  // Exactly the forward class of the full declaration's kind.
  const TEntityKind forward = found->GetEntityKind();
  // Both kinds must pair up before the casts below. A forward class that meets a record of the
  // same name stays unlinked.
  const TEntityKind kind = full->GetEntityKind();
  if (forward == TEntityKind::ForwardClassDeclaration && kind == TEntityKind::ClassDeclaration)
    static_cast<TForwardClassDeclaration *>(found)->SetClassDeclaration(static_cast<TClassDeclaration *>(full));
  else if (forward == TEntityKind::ForwardInterfaceDeclaration && kind == TEntityKind::InterfaceDeclaration)
    static_cast<TForwardInterfaceDeclaration *>(found)->SetInterfaceDeclaration(
        static_cast<TInterfaceDeclaration *>(full));
  else if (forward == TEntityKind::ForwardRecordDeclaration && kind == TEntityKind::RecordDeclaration)
    static_cast<TForwardRecordDeclaration *>(found)->SetRecordDeclaration(static_cast<TRecordDeclaration *>(full));
}

// Follows a qualified reference to its last part and takes that part's declaration. The result is
// null without a reference, and also when the name is undeclared or declares something other than
// a type. A forward type that is not linked yet comes back as itself, so a non-null result may
// still be a forward declaration.
TTypeDeclaration *ResolvedTypeOf(const TReference *reference) {
  if (!reference)
    return nullptr;
  const TReference *end = reference->GetChainEnd();
  return FullDeclarationOf(end ? EntityAs<TTypeDeclaration>(end->GetDeclaration()) : nullptr);
}

// Takes one step from a forward declaration to its full one. An unlinked forward, any other type
// and null come back unchanged.
TTypeDeclaration *FullDeclarationOf(TTypeDeclaration *type) {
  if (const auto *forward = EntityAs<TForwardClassDeclaration>(type))
    return forward->GetClassDeclaration() ? forward->GetClassDeclaration() : type;
  if (const auto *forward = EntityAs<TForwardInterfaceDeclaration>(type))
    return forward->GetInterfaceDeclaration() ? forward->GetInterfaceDeclaration() : type;
  if (const auto *forward = EntityAs<TForwardRecordDeclaration>(type))
    return forward->GetRecordDeclaration() ? forward->GetRecordDeclaration() : type;
  return type;
}

// Writes the fields as "(name:default; name:default)", asking each field's type for its own
// default, so nested records nest in the text. Fields held in the section's variants are not
// included. A record without fields gives "()".
std::string TRecordDeclaration::GetServerDefault(bool quote) const {
  const TRecordFieldSection *section = GetFieldSection();
  const TNamedEntityList *fields = section ? section->GetFields() : nullptr;
  std::vector<const TRecordField *> ordered;
  for (int32_t at = 0; at < EntityListCount(fields); ++at)
    if (const auto *field = EntityAs<TRecordField>(fields->GetItem(at)))
      ordered.push_back(field);
  // Fields are written by sequence number, not by list position. The stable sort keeps list order
  // among equal numbers.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TRecordField *a, const TRecordField *b) {
    return a->GetSequenceNumber() < b->GetSequenceNumber();
  });
  std::string text = "(";
  for (size_t at = 0; at < ordered.size(); ++at) {
    const TTypeDeclaration *type = ResolvedTypeOf(ordered[at]->GetTypeReference());
    // A record holding itself would never end; its field starts empty.
    const std::string value = type && type != this ? type->GetServerDefault(quote) : "Nil";
    text += (at ? "; " : "") + ordered[at]->GetTargetName(quote, true) + ":" + value;
  }
  return text + ")";
}

// Once linked, the forward declaration answers with the full record's name, so references through
// either one produce the same text.
std::string TForwardRecordDeclaration::GetTargetName(bool quote, bool dbFieldPrefix) const {
  std::string name = TTypeDeclaration::GetTargetName(quote, dbFieldPrefix);
  const TRecordDeclaration *full = GetRecordDeclaration();
  return full ? full->GetTargetName(quote, dbFieldPrefix) : name;
}

std::string TForwardClassDeclaration::GetTargetName(bool quote, bool dbFieldPrefix) const {
  std::string name = TTypeDeclaration::GetTargetName(quote, dbFieldPrefix);
  const TClassDeclaration *full = GetClassDeclaration();
  return full ? full->GetTargetName(quote, dbFieldPrefix) : name;
}

// Being external is settled by the full class once it is linked; until then the forward's own
// answer counts.
bool TForwardClassDeclaration::IsExternal() const {
  const TClassDeclaration *full = GetClassDeclaration();
  return full ? full->IsExternal() : TTypeDeclaration::IsExternal();
}

std::string TForwardInterfaceDeclaration::GetTargetName(bool quote, bool dbFieldPrefix) const {
  std::string name = TTypeDeclaration::GetTargetName(quote, dbFieldPrefix);
  const TInterfaceDeclaration *full = GetInterfaceDeclaration();
  return full ? full->GetTargetName(quote, dbFieldPrefix) : name;
}

TInterfaceDeclaration *TInterfaceDeclaration::GetAncestor() const {
  return EntityAs<TInterfaceDeclaration>(ResolvedTypeOf(GetAncestorReference()));
}

// Null when the class names no ancestor. The reference may exist although its type does not
// resolve, which HasUnresolvedAncestor and IsWebMethod rely on.
TReference *TClassDeclaration::GetParentReference() const {
  const TNamedEntityList *ancestors = GetAncestors();
  return ancestors && ancestors->GetCount() > 0 ? EntityAs<TReference>(ancestors->GetItem(0)) : nullptr;
}

// Hides only a class that names itself as parent. Longer cycles, such as A under B under A, still
// come through, so a loop over this method must remember the classes it has met.
TClassDeclaration *TClassDeclaration::GetParentClass() const {
  auto *parent = EntityAs<TClassDeclaration>(ResolvedTypeOf(GetParentReference()));
  return parent == this ? nullptr : parent;
}

// Tells a missing parent from an unresolved one: no reference at all ends the chain normally,
// while a reference without a type answers true. Only the first ancestor of each class is checked.
bool TClassDeclaration::HasUnresolvedAncestor() const {
  std::vector<const TClassDeclaration *> seen;
  for (const TClassDeclaration *at = this; at;) {
    // A cycle of parent links ends the walk.
    if (std::find(seen.begin(), seen.end(), at) != seen.end())
      return false;
    seen.push_back(at);
    const TReference *parent = at->GetParentReference();
    if (!parent)
      return false;
    if (!ResolvedTypeOf(parent))
      return true;
    at = at->GetParentClass();
  }
  return false;
}

// Appends ancestors depth first, the parent and its line before the next listed ancestor;
// unresolved entries and those that are not classes are skipped. With C under B under A, C
// collects B, A. The class itself is not added up front, so in a cycle of A and B a walk from A
// with an empty list gives B, A. Callers must filter out the starting class or put it in the list
// beforehand.
void TClassDeclaration::CollectAncestors(std::vector<const TClassDeclaration *> &list) const {
  const TNamedEntityList *ancestors = GetAncestors();
  const int32_t count = ancestors ? ancestors->GetCount() : 0;
  for (int32_t at = 0; at < count; ++at) {
    const auto *ancestor = EntityAs<TClassDeclaration>(ResolvedTypeOf(EntityAs<TReference>(ancestors->GetItem(at))));
    if (!ancestor)
      continue;
    // Meeting a class already in the list ends this level, which also stops the recursion on a
    // cycle.
    for (const TClassDeclaration *listed : list)
      if (listed == ancestor)
        return;
    list.push_back(ancestor);
    ancestor->CollectAncestors(list);
  }
}

// Searches this class alone, not its ancestors, and ignores case. Among overloaded constructors in
// the list the first one is returned.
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

// Compares the names of resolved ancestors only; an ancestor whose reference does not resolve
// cannot match. The class itself is excluded because a cycle can put it in the list.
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

// Judged by ancestor names, so a class whose link to TPersistent or TComponent is unresolved
// counts as non-persistent.
bool TClassDeclaration::IsNonPersistent() const {
  return !IsOrDescendsFrom("TComponent") && !IsOrDescendsFrom("TPersistent");
}

// Looks at the enclosing entity in the tree, not at the parent class.
bool TClassDeclaration::IsListClass() const {
  const TCodeEntity *parent = GetParent();
  return parent && parent->Is<TDynaListTypeDeclaration>();
}

// One own field with a visibility other than 1 is enough; inherited fields are not considered.
bool TClassDeclaration::HasPublicSerializableFields() const {
  if (!IsSerializable())
    return false;
  const TNamedEntityList *fields = GetFields();
  for (int32_t at = 0; at < EntityListCount(fields); ++at)
    if (const auto *field = EntityAs<TField>(fields->GetItem(at)); field && field->GetVisibility() != 1)
      return true;
  return false;
}

namespace {

// The class, then its ancestors nearest first, each once.
std::vector<const TClassDeclaration *> ClassAndAncestors(const TClassDeclaration *type) {
  // Starting with the class in the list makes CollectAncestors stop when a cycle returns to it, so
  // it is not listed twice.
  std::vector<const TClassDeclaration *> chain{type};
  type->CollectAncestors(chain);
  return chain;
}

} // namespace

// The nearest class wins, so a default property declared here hides an inherited one.
TProperty *TClassDeclaration::FindDefaultProperty() const {
  for (const TClassDeclaration *type : ClassAndAncestors(this)) {
    const TNamedEntityList *properties = type->GetProperties();
    for (int32_t at = 0; at < EntityListCount(properties); ++at)
      if (auto *property = EntityAs<TProperty>(properties->GetItem(at)); property && property->IsDefault())
        return property;
  }
  return nullptr;
}

// Looks for the ancestor method that the header would override, by name symbol and parameters. The
// nearest ancestor with matching parameters decides, whether virtual or not. If A has a virtual
// Run, B under A redeclares it with the same parameters and no directive, and C under B asks, the
// answer is false because B's Run is met first. On false, found is null.
bool TClassDeclaration::FindVirtualAncestorMethod(const TFunctionHeader *header, TFunctionHeader *&found) const {
  found = nullptr;
  if (!header)
    return false;
  std::vector<const TClassDeclaration *> ancestors;
  CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors) {
    if (ancestor == this)
      continue; // a cycle brought the class back
    const TNamedEntityList *methods = ancestor->GetMethods();
    auto *method = methods ? EntityAs<TFunctionHeader>(methods->FindBySymbol(header->GetNameSymbol())) : nullptr;
    if (!method)
      continue;
    // The name lookup gives one header, and its later overloads hang on it as links, so both have
    // to be tried.
    std::vector<TFunctionHeader *> candidates{method};
    const TCodeEntityList *overloads = method->GetOverloadsField();
    for (int32_t at = 0; at < EntityListCount(overloads); ++at)
      if (auto *later = EntityAs<TFunctionHeader>(overloads->GetItem(at)))
        candidates.push_back(later);
    for (TFunctionHeader *candidate : candidates) {
      if (!candidate->SameParameters(header))
        continue;
      // An override counts as virtual too, since it continues a virtual method from further up.
      // The dynamic directive does not count here.
      const bool isVirtual = candidate->GetDirectives() & (fdVirtual | fdOverride);
      if (isVirtual)
        found = candidate;
      return isVirtual;
    }
  }
  return false;
}

// Adds the farthest ancestor first and this class last, and within a class methods, then fields,
// then properties. FindMember depends on this order: later entries take precedence, so nearer
// classes hide farther ones and a property hides a field or method of the same name.
std::unique_ptr<TGlobalDeclarationsList> TClassDeclaration::BuildMemberTable() const {
  auto table = std::make_unique<TGlobalDeclarationsList>();
  std::vector<const TClassDeclaration *> chain;
  CollectAncestors(chain);
  // A cycle can list the class among its own ancestors; its members must go in last, not at an
  // ancestor's place.
  std::erase(chain, this);
  for (auto type = chain.rbegin(); type != chain.rend(); ++type)
    for (const TNamedEntityList *list : {(*type)->GetMethods(), (*type)->GetFields(), (*type)->GetProperties()})
      table->AddList(list);
  for (const TNamedEntityList *list : {GetMethods(), GetFields(), GetProperties()})
    table->AddList(list);
  return table;
}

// Uses a member table kept as this class's side object when scratch tables are available, and
// otherwise searches the lists directly. Both ways must give the same answer, so a change to the
// precedence here has to be made in BuildMemberTable as well.
TDeclaration *TClassDeclaration::FindMember(foundation::TSymbol name) const {
  if (HasScratchTables()) {
    auto *table = dynamic_cast<TGlobalDeclarationsList *>(GetSideObject(this));
    if (!table) {
      std::unique_ptr<TGlobalDeclarationsList> built = BuildMemberTable();
      // The raw pointer is taken before the move, because built is empty once the side object owns
      // the table.
      table = built.get();
      SetSideObject(this, std::move(built), TGlobalDeclarationsList::LookupTableGroup());
    }
    return EntityAs<TDeclaration>(table->Find(name));
  }
  // The table's answer without the table: the nearest class that has the
  // name, its property before its field before its method.
  for (const TClassDeclaration *type : ClassAndAncestors(this))
    for (const TNamedEntityList *list : {type->GetProperties(), type->GetFields(), type->GetMethods()})
      if (auto *found = list ? EntityAs<TDeclaration>(list->FindBySymbol(name)) : nullptr)
        return found;
  return nullptr;
}

// Drops the cached table; the next FindMember with scratch tables builds a new one.
void TClassDeclaration::ClearMemberTable() const { FreeSideObject(this); }

std::string TClassDeclaration::GetScriptDefault() const {
  return IsOrDescendsFrom("TArray") ? "[]" : TTypeDeclaration::GetScriptDefault();
}

// The parent's written name is compared first, so a class directly under WebMethod qualifies even
// when that reference does not resolve. Deeper descent needs resolved ancestors. A class without a
// parent is no web method, whatever its own name.
bool TClassDeclaration::IsWebMethod() const {
  const TReference *parent = GetParentReference();
  if (!parent)
    return false;
  return rtl::SameText(parent->GetName(), "WebMethod") || InheritsFromName("WebMethod");
}

// The parent's name must fit the kind of unit: TableProvider counts in a table unit and
// QueryProvider in a query unit, not the other way round. Only the direct parent is compared, so a
// class derived from a provider class is not one itself.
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

// Reading is allowed unless WSRead says "false"; writing works the same way with WSWrite.
bool TClassDeclaration::IsProviderReadable() const {
  return IsDataProvider() && !AttributeValueContains("WSRead", "false");
}

bool TClassDeclaration::IsProviderWritable() const {
  return IsDataProvider() && !AttributeValueContains("WSWrite", "false");
}

bool TClassDeclaration::IsWSAbstract() const {
  return (IsWebMethod() || IsDataProvider()) && AttributeValueContains("WSAbstract", "true");
}

// A web method has to ask for publication with WSPublished and must not be abstract. A provider is
// published by default and drops out only when both reading and writing are switched off.
bool TClassDeclaration::IsWSPublished() const {
  if (IsWebMethod())
    return AttributeValueContains("WSPublished", "true") && !IsWSAbstract();
  return IsProviderReadable() || IsProviderWritable();
}

namespace {

// The published fields of the web-method classes from type up its parents.
std::vector<TField *> WebMethodParameters(const TClassDeclaration *type) {
  // Own fields come first, then those of each parent in turn. If a class publishes two fields and
  // its web-method parent one, the parent's field has position 2. The walk ends at the first class
  // that is not a web method, or at one already met, keeping what was gathered so far.
  std::vector<TField *> parameters;
  std::vector<const TClassDeclaration *> seen;
  for (const TClassDeclaration *at = type; at && at->IsWebMethod(); at = at->GetParentClass()) {
    for (const TClassDeclaration *met : seen)
      if (met == at)
        return parameters;
    seen.push_back(at);
    const TNamedEntityList *fields = at->GetFields();
    for (int32_t index = 0; index < EntityListCount(fields); ++index)
      if (auto *field = EntityAs<TField>(fields->GetItem(index)); field && field->IsWSPublished())
        parameters.push_back(field);
  }
  return parameters;
}

} // namespace

int32_t TClassDeclaration::GetWebMethodParameterCount() const { return int32_t(WebMethodParameters(this).size()); }

// Positions start at 0 and follow the order of WebMethodParameters; a position out of range gives
// null. The list is rebuilt on each call.
TField *TClassDeclaration::GetWebMethodParameter(int32_t n) const {
  std::vector<TField *> parameters = WebMethodParameters(this);
  return n >= 0 && size_t(n) < parameters.size() ? parameters[size_t(n)] : nullptr;
}

} // namespace bravel::compiler::model
