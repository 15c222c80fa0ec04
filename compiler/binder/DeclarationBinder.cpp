// The declaration binder: the dispatch by the form of a reference part and
// the searches of the scopes, in the order that decides which declaration
// a name denotes.
#include "compiler/binder/DeclarationBinder.h"

#include "compiler/binder/DeclarationBinderMessages.h"
#include "compiler/model/BlockEntities.h"
#include "foundation/ServiceRegistry.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace bravel::compiler::binder {

using namespace model;

namespace {

// Member visibility codes (1 is private).
constexpr uint8_t VisibilityPublic = 0;
constexpr uint8_t VisibilityPublished = 2;
// MemberVisible treats published like public, and lets protected through for methods of the
// declaring class and its descendants. Private has no constant here because it is what remains
// when the other codes are ruled out.
constexpr uint8_t VisibilityProtected = 3;

// Bounds the walks along alias and forward links, which a faulty source
// can make circular.
constexpr int MaxTypeSteps = 32;

// Compares through the symbol table. With no table installed it answers false, so special names
// such as "result", "self" and "nil" are then not recognised and go through the ordinary searches.
bool NameIs(const TReference *reference, std::string_view text) {
  const foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols ? symbols->SymbolIs(reference->GetNameSymbol(), text) : false;
}

// Two different symbols can still count as one name when the table says so. Equal symbols are
// settled before the table is asked, so that case works even without a table.
bool SameName(foundation::TSymbol a, foundation::TSymbol b) {
  if (a == b)
    return true;
  const foundation::TSymbolTable *symbols = foundation::SymbolTable();
  return symbols && symbols->SameSymbol(a, b);
}

bool Named(const TReference *reference, const TDeclaration *declaration) {
  return declaration && SameName(reference->GetNameSymbol(), declaration->GetNameSymbol());
}

// The reference is the first ancestor written in the class it found.
bool NamesItsOwnParent(const TReference *reference, const TCodeEntity *found) {
  const auto *type = EntityAs<TClassDeclaration>(found);
  return type && SameEntity(type->GetParentReference(), reference);
}

// Answers null for a missing list and for an entry of another kind than T. The searches can
// therefore chain over blocks that lack a section without testing each list first.
template <class T = TDeclaration> T *FindIn(const TNamedEntityList *list, foundation::TSymbol name) {
  return list ? EntityAs<T>(list->FindBySymbol(name)) : nullptr;
}

template <class T = TDeclaration> T *FindPublicIn(const TNamedEntityList *list, foundation::TSymbol name) {
  return list ? EntityAs<T>(list->FindPublicBySymbol(name)) : nullptr;
}

// A reference outside a unit counts as Pascal. AvailableIn and the declare-before-use rule of
// BindUnitDeclaration both rest on this answer.
uint8_t LanguageOf(const TUnit *unit) { return unit ? unit->GetLanguage() : uint8_t(TUnitLanguage::Pascal); }

bool IsPascalUnit(const TUnit *unit) { return LanguageOf(unit) == uint8_t(TUnitLanguage::Pascal); }

// The function headers that enclose the reference, innermost first.
std::vector<TFunctionHeader *> EnclosingHeaders(const TCodeEntity *entity) {
  // For a name in Inner, nested in Outer, the result is {Inner, Outer}. The local searches walk it
  // front to back, and that order is what makes an inner declaration hide an outer one.
  std::vector<TFunctionHeader *> headers;
  for (TCodeEntity *at = entity->GetParent(); at; at = at->GetParent())
    if (auto *header = EntityAs<TFunctionHeader>(at))
      headers.push_back(header);
  return headers;
}

// A header without a body has no local declarations to search, so null tells the callers to go on
// to the next enclosing header.
TBlock *BlockWithBody(const TFunctionHeader *header) { return header->HasBody() ? header->GetBlock() : nullptr; }

// A type with forward declarations and aliases seen through: what a member
// after a dot is looked up in.
TCodeEntity *SeeThrough(TCodeEntity *type) {
  // Takes one link a round: an alias to a forward class goes alias, forward, full class, and the
  // next round returns. An alias whose target is unresolved ends with null, and a circular chain
  // ends after 32 rounds on whatever it has reached, so callers still have to test the kind of the
  // result.
  for (int step = 0; type && step < MaxTypeSteps; ++step) {
    auto *declaration = EntityAs<TTypeDeclaration>(type);
    if (TTypeDeclaration *full = FullDeclarationOf(declaration); full != declaration)
      type = full;
    else if (const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type))
      type = ResolvedTypeOf(alias->GetTypeReference());
    else
      return type;
  }
  return type;
}

// Enumeration values hang on their type and not on a list of the block, so the types are tried in
// list order and the first one holding the name wins. With publicOnly a type that is not public is
// passed over together with its values.
TEnumeratedTypeValue *FindEnumValue(const TNamedEntityList *types, foundation::TSymbol name, bool publicOnly) {
  for (int32_t at = 0; at < EntityListCount(types); ++at) {
    const TAbstractCodeEntity *type = types->GetItem(at);
    if (publicOnly && !static_cast<const TCodeEntity *>(type)->IsPublic())
      continue;
    if (const TEnumeratedTypeDeclaration *enumeration = EmbeddedEnumeration(type))
      if (auto *value = FindIn<TEnumeratedTypeValue>(enumeration->GetValues(), name))
        return value;
  }
  return nullptr;
}

// A primitive type is offered only in the languages its attribute names.
bool AvailableIn(const TDeclaration *type, const TUnit *unit) {
  const auto *primitive = EntityAs<TPrimitiveType>(type);
  return !primitive || primitive->IsForLanguage(LanguageOf(unit));
}

// Fields, properties and function headers carry a visibility; a declaration of another kind counts
// as public.
uint8_t VisibilityOf(const TDeclaration *member) {
  if (const auto *field = EntityAs<TField>(member))
    return field->GetVisibility();
  if (const auto *property = EntityAs<TProperty>(member))
    return property->GetVisibility();
  if (const auto *header = EntityAs<TFunctionHeader>(member))
    return header->GetVisibility();
  return VisibilityPublic;
}

// Whether the reference sees members of that visibility declared in type.
bool MemberVisible(const TReference *reference, const TClassDeclaration *type, uint8_t visibility) {
  if (visibility == VisibilityPublic || visibility == VisibilityPublished)
    return true;
  // Within the declaring unit even private members are visible. This test has to come before the
  // next one, which turns away whatever is not protected.
  const TUnit *unit = reference->GetUnit();
  if (unit && SameEntity(type->GetUnit(), unit))
    return true;
  if (visibility != VisibilityProtected)
    return false;
  // Protected access is judged by the class that owns the nearest enclosing function header. From
  // another unit, a method of TChild sees the protected members of its ancestor TBase, while a
  // plain routine there has no owner class and does not.
  const auto *header = reference->FindOwner<TFunctionHeader>();
  const TClassDeclaration *owner = header ? header->GetOwnerClass() : nullptr;
  if (!owner)
    return false;
  if (SameEntity(owner, type))
    return true;
  std::vector<const TClassDeclaration *> ancestors{owner};
  owner->CollectAncestors(ancestors);
  for (const TClassDeclaration *ancestor : ancestors)
    if (SameEntity(ancestor, type))
      return true;
  return false;
}

// A field that stands for a control of the unit's designed form answers
// implicit references only.
bool TakesMember(const TReference *reference, TDeclaration *member) {
  auto *field = EntityAs<TField>(member);
  return !field || reference->IsImplicit() || !field->IsImplicitFormControl();
}

// The class itself comes first, so its own declarations are tried before inherited ones.
std::vector<const TClassDeclaration *> ClassAndAncestors(const TClassDeclaration *type) {
  std::vector<const TClassDeclaration *> chain{type};
  type->CollectAncestors(chain);
  return chain;
}

// The with statements around the reference, innermost first, each with the
// position of the object expression that holds the reference (-1 when the
// reference lies in the body).
struct TEnclosingWith {
  TWith *With;
  int32_t Inside;
};

std::vector<TEnclosingWith> EnclosingWiths(const TReference *reference) {
  std::vector<TEnclosingWith> withs;
  // Trails one level below the walk, so that at a with statement it is the direct child the
  // reference came from. That child can then be compared with the statement's object expressions.
  const TCodeEntity *child = reference;
  for (TCodeEntity *at = reference->GetParent(); at; child = at, at = at->GetParent()) {
    auto *with = EntityAs<TWith>(at);
    if (!with)
      continue;
    // In "with A, B do", a reference inside B gets 1, one inside A gets 0 and one in the body
    // keeps -1. BindWithMember uses this to look only in objects written before the reference.
    int32_t inside = -1;
    const TCodeEntityList *objects = with->GetExpressions();
    for (int32_t index = 0; index < EntityListCount(objects); ++index)
      if (SameEntity(objects->GetItem(index), child))
        inside = index;
    withs.push_back({with, inside});
  }
  return withs;
}

bool IsUnitItself(const TUnit *unit, const TReference *reference) { return SameEntity(unit, reference->GetUnit()); }

} // namespace

// Entry

TDeclarationBinder &ThreadBinder() {
  // The binder keeps the state of the running search in its fields (report flag, unlisted flag,
  // cached headers), so each compiling thread needs its own instance.
  thread_local TDeclarationBinder binder;
  return binder;
}

// Mind the order of the arguments: Bind takes the report flag before the mode.
bool BindReference(TReference *reference, uint8_t mode, bool report) {
  return ThreadBinder().Bind(reference, report, mode);
}

bool BindImportReference(TReference *part) { return ThreadBinder().BindUnlisted(part); }

namespace {

// Offers BindUnlisted under an interface declared in the model, which lets model code have a part
// bound without depending on the binder.
class TBinderImports final : public model::TImportBinder {
public:
  bool BindPart(TReference *part) override { return BindImportReference(part); }
};

TBinderImports GImports;

} // namespace

foundation::TStartupStep ImportBinderStep() {
  // The second action withdraws the same object the first one registered. The object is a static
  // without state, so its address stays valid as long as the registration does.
  return {"ImportBinder", [] { foundation::RegisterService<model::TImportBinder>(&GImports); },
          [] { foundation::UnregisterService<model::TImportBinder>(&GImports); }, {}};
}

bool TDeclarationBinder::BindUnlisted(TReference *reference) {
  // The flag is saved and restored instead of cleared, because this call may happen while another
  // search of the same thread is running. Bind lets no exception out of its search, so the
  // restoring line is reached.
  const bool outer = FUnlisted;
  FUnlisted = true;
  const bool resolved = Bind(reference, false, bmAll);
  FUnlisted = outer;
  return resolved;
}

bool TDeclarationBinder::Bind(TReference *reference, bool report, uint8_t mode) {
  if (!reference)
    return false;
  // Searches may lower FReport on the way, as "inherited" does in BindSpecialNames. Restoring the
  // outer value afterwards keeps such a silence to the one reference it was meant for.
  const bool outerReport = FReport;
  bool resolved = false;
  // The cached headers belong to one run of Bind. Dropping them at the start and the end keeps a
  // later search from using headers collected for a tree that has changed since, or for another
  // reference at the same address.
  FHeadersOf = nullptr;
  try {
    FReport = report;
    // Implicit references to these two names fail silently, since the source did not write them.
    // They are still searched like other names, and the caller still gets false when nothing is
    // found.
    if (reference->IsImplicit() && (NameIs(reference, "TSerializable") || NameIs(reference, "TSerializer")))
      FReport = false;
    resolved = Dispatch(reference, mode);
  } catch (...) {
    // A fault inside a search leaves the part as if nothing was found.
    try {
      // Unbinding may fail as well. Its exception is swallowed too, so that the report flag and
      // the header cache are still reset below.
      Unbind(reference);
    } catch (...) {
    }
    resolved = false;
  }
  FReport = outerReport;
  FHeadersOf = nullptr;
  return resolved;
}

// One name runs through several local searches that need the same headers, so they are collected
// once per reference. The vector is overwritten as soon as another reference asks, as the inner
// name of a C-style cast does, so do not keep it across a nested binding.
const std::vector<TFunctionHeader *> &TDeclarationBinder::Headers(const TReference *reference) {
  if (FHeadersOf != reference) {
    FHeaders = EnclosingHeaders(reference);
    FHeadersOf = reference;
  }
  return FHeaders;
}

bool TDeclarationBinder::Dispatch(TReference *reference, uint8_t mode) {
  // A part that owns its declaration (a type written in place) is bound
  // by construction.
  if (reference->OwnsDeclaration())
    return true;
  // Drops the earlier result before searching again; without this, a name whose declaration has
  // gone would keep pointing at it when the new search fails.
  if (reference->IsResolved())
    Unbind(reference);
  // The element type of a set constructor's own set type.
  if (const TCodeEntity *member = reference->GetParent(); member && member->Is<TListMember>())
    if (const auto *setType = EntityAs<TSetConstructorType>(member->GetParent())) {
      // The set's element type is read from the low value of its first element: [1..5, 9] takes
      // the type of 1. An empty constructor gives no type, and the part stays unbound without a
      // report.
      const auto *constructor = EntityAs<TSetConstructor>(setType->GetParent());
      const TCodeEntityList *elements = constructor ? constructor->GetElements() : nullptr;
      if (EntityListCount(elements) == 0)
        return false;
      const auto *first = elements->Item<TSetElement>(0);
      const TExpression *low = first ? first->GetLowValue() : nullptr;
      return Store(reference, low ? low->GetResultType() : nullptr);
    }
  // The other dialects write "nil" as a word of their own, which their
  // loaders name "nil" whatever its token.
  if (reference->GetTokenKind() == TReference::TokenString || reference->GetTokenKind() == TReference::TokenNumber ||
      (!reference->HasPrevious() && NameIs(reference, "nil")))
    return BindLiteralType(reference);
  // A part without a name and with one argument takes the type of that argument, as a
  // parenthesised expression does.
  if (reference->HasNoName() && reference->GetArgumentCount() == 1)
    return BindUnnamed(reference);
  // What follows another part is looked up in that part's type, so this test comes before the
  // searches of the scopes. In A.B, a local variable B is therefore never considered for the
  // second part.
  if (reference->HasPrevious())
    return BindMember(reference);
  if (reference->IsTypeReference())
    return BindTypeName(reference, mode);
  return BindName(reference, mode);
}

bool TDeclarationBinder::BindLiteralType(TReference *reference) {
  // The system type is chosen from the literal's text: "A" and a doubled quote give char, "#13"
  // gives char, "#13#10" gives string because its second "#" is not a digit, and empty text gives
  // string. Nil keeps the initial "pointer".
  const std::string text = reference->GetName();
  const char *typeName = "pointer";
  if (reference->GetTokenKind() == TReference::TokenString) {
    bool character = text.size() == 1 || text == "''";
    if (text.size() > 1 && text[0] == '#') {
      character = true;
      for (size_t at = 1; at < text.size(); ++at)
        character = character && text[at] >= '0' && text[at] <= '9';
    }
    typeName = character ? "char" : "string";
  } else if (reference->GetTokenKind() == TReference::TokenNumber) {
    typeName = "integer";
    for (char c : text) {
      // Stopping at "$" keeps hexadecimal digits from being read as an exponent: "$1e" stays
      // integer, while "2e3" and "1.5" become real.
      if (c == '$')
        break;
      if (c == '.' || c == 'e') {
        typeName = "real";
        break;
      }
    }
  }
  const TProgramme *programme = reference->GetProgramme();
  return Store(reference, programme ? programme->FindSystemDeclaration(typeName) : nullptr);
}

bool TDeclarationBinder::BindUnnamed(TReference *reference) {
  const TExpression *argument = reference->GetArgument(0);
  return Store(reference, argument ? argument->GetResultType() : nullptr);
}

// Members

bool TDeclarationBinder::BindMember(TReference *reference) {
  TReference *previous = reference->GetPrevious();
  // A member is searched in the type of the part before it, so the parts of a reference have to be
  // bound from left to right.
  TCodeEntity *type = previous->GetPartType();
  // An indexed property is indexed through its array property type.
  if (reference->IsIndexer() && previous->IsIndexedProperty())
    if (TCodeEntity *arrayType = EntityAs<TProperty>(previous->GetDeclaration())->GetArrayPropertyType())
      type = arrayType;
  // BindMemberOfType chooses by the concrete kind of the type, so aliases and forward declarations
  // have to be gone before the call. An alias of a class would otherwise miss the class branch and
  // its members.
  type = SeeThrough(type);
  if (type && BindMemberOfType(reference, type))
    return true;
  // Also marks the part as still needing binding. The next part tests that mark, so in X.Foo.Bar
  // with an unknown Foo only Foo is reported.
  Unbind(reference);
  // A part after one that failed is not reported again: the failure is
  // the earlier part's.
  if (!FReport || (previous->NeedsBinding() && !previous->IsResolved()))
    return false;
  // A symbol part that fails means the type cannot be called, indexed or dereferenced, so it is
  // reported as unexpected. A written name is reported as undeclared.
  if (reference->IsSymbolChar('(') || reference->IsSymbolChar('[') || reference->IsSymbolChar('^'))
    ReportUnexpected(reference);
  else
    ReportUndeclared(reference);
  return false;
}

// First replaces a pointer, class reference or list type by the type that holds the members, then
// deals with calls, and finally tries the searches that fit the kind of type. In those chains the
// type's own members come before extension methods, so a real member wins over an extension of the
// same name.
bool TDeclarationBinder::BindMemberOfType(TReference *reference, TCodeEntity *type) {
  TReference *previous = reference->GetPrevious();
  const TDynaListTypeDeclaration *fromList = nullptr;
  if (auto *pointer = EntityAs<TPointerTypeDeclaration>(type)) {
    if (reference->IsDereference())
      return BindDereference(reference, pointer);
    // A member written directly after a pointer is looked up in the target type, so P.X finds the
    // same field as P^.X. An explicit dereference has returned above, since it yields the target
    // itself.
    type = SeeThrough(ResolvedTypeOf(pointer->GetTargetType()));
  } else if (const auto *classRef = EntityAs<TClassRefType>(type)) {
    type = SeeThrough(ResolvedTypeOf(classRef->GetClassReference()));
  } else if (const auto *list = EntityAs<TDynaListTypeDeclaration>(type)) {
    // The list type is remembered because its members come from its list class, while extension
    // methods may be attached to either. The list's own are tried last.
    fromList = list;
    type = list->GetListClass();
  }
  if (!type)
    return false;

  if (reference->IsSymbolChar('(')) {
    if (!previous->IsTypeCast() && !previous->IsCStyleCast()) {
      // A call binds to what the call yields. The header is the called routine itself or, for a
      // variable of a procedural type, the header that type describes.
      const TFunctionHeader *header = EntityAs<TFunctionHeader>(type);
      if (const auto *procedural = EntityAs<TFunctionType>(type))
        header = procedural->GetHeader<TFunctionHeader>();
      if (header) {
        switch (header->GetFunctionKind()) {
        case TFunctionKind::Destructor:
        case TFunctionKind::Procedure:
          // A procedure or destructor yields no value, so the part stays without a declaration and
          // still counts as bound. Unbind sets the needs-binding mark, so it has to run before the
          // mark is cleared.
          Unbind(reference);
          reference->SetNeedsBinding(false);
          return true;
        case TFunctionKind::Constructor:
          // A constructor makes an object of its class.
          if (!header->GetTypeReference())
            return Store(reference, header->GetPrimaryHeader()->GetOwnerClass());
          return Store(reference, ResolvedTypeOf(header->GetTypeReference()));
        case TFunctionKind::Function:
          return Store(reference, ResolvedTypeOf(header->GetTypeReference()));
        }
      }
    } else {
      // In a cast the parenthesis takes the type cast to. A function type is replaced by its
      // header, the form in which a further call part finds what it calls.
      TCodeEntity *declaration = previous->GetDeclaration();
      if (declaration && declaration->GetEntityKind() == TEntityKind::FunctionType)
        declaration = static_cast<TFunctionType *>(declaration)->GetHeader<TCodeEntity>();
      return Store(reference, declaration);
    }
    // Basic writes indexes in parentheses as well, so there a "(" that is no call goes on to the
    // index searches below. In the other languages it ends here.
    if (LanguageOf(reference->GetUnit()) != uint8_t(TUnitLanguage::Basic))
      return false;
  }

  // Null when the type is no type declaration, as for a unit. The branches below go from special
  // kinds to the general one: the last test accepts any type declaration, so a new kind has to be
  // handled above it.
  auto *typeDeclaration = EntityAs<TTypeDeclaration>(type);
  if (const auto *classType = EntityAs<TClassDeclaration>(type)) {
    return BindDefaultPropertyIndex(reference, classType) || BindClassMember(reference, classType) ||
           BindExtensionMethod(reference, classType) || (fromList && BindExtensionMethod(reference, fromList));
  }
  if (const auto *interfaceType = EntityAs<TInterfaceDeclaration>(type))
    return BindInterfaceProperty(reference, interfaceType) || BindInterfaceMethod(reference, interfaceType) ||
           BindExtensionMethod(reference, interfaceType);
  if (const auto *record = EntityAs<TRecordDeclaration>(type))
    return BindRecordField(reference, record) || BindExtensionMethod(reference, record);
  if (auto *unit = EntityAs<TUnit>(type)) {
    // Unit.Name sees the declarations of the reference's own unit whether public or not, but just
    // the public ones of another unit.
    const bool external = !IsUnitItself(unit, reference);
    return BindUnitFunction(reference, unit, external) || BindUnitDeclaration(reference, unit, true, external);
  }
  if (type->Is<TArrayTypeDeclaration>())
    return BindArrayIndex(reference, typeDeclaration) || BindCharPointerIndex(reference, typeDeclaration) ||
           BindExtensionMethod(reference, typeDeclaration);
  if (type->Is<TVariantType>())
    return BindVariantIndex(reference, typeDeclaration) || BindExtensionMethod(reference, typeDeclaration);
  if (type->Is<TArrayPropertyType>())
    return BindArrayPropertyIndex(reference, typeDeclaration) || BindExtensionMethod(reference, typeDeclaration);
  if (typeDeclaration)
    return BindStringIndex(reference, typeDeclaration) || BindExtensionMethod(reference, typeDeclaration);
  return false;
}

bool TDeclarationBinder::BindDereference(TReference *reference, TTypeDeclaration *pointer) {
  const auto *pointerType = EntityAs<TPointerTypeDeclaration>(pointer);
  return Store(reference, pointerType ? ResolvedTypeOf(pointerType->GetTargetType()) : nullptr);
}

bool TDeclarationBinder::BindDefaultPropertyIndex(TReference *reference, const TClassDeclaration *type) {
  // For a class with a default property, List[0] takes that property's type. After a named indexed
  // property, as in List.Items[0], the index belongs to Items, so this search steps aside.
  const TReference *previous = reference->GetPrevious();
  if (!reference->IsIndexer() || !previous || previous->IsIndexedProperty())
    return false;
  const TProperty *property = type->FindDefaultProperty();
  return property && Store(reference, ResolvedTypeOf(property->GetTypeReference()));
}

bool TDeclarationBinder::BindClassMember(TReference *reference, const TClassDeclaration *type) {
  const foundation::TSymbol name = reference->GetNameSymbol();
  // The member table answers the nearest declaration of the name; when
  // that one is hidden from the reference, the classes are walked.
  if (HasScratchTables())
    if (TDeclaration *member = type->FindMember(name)) {
      // Visibility is judged against the class that declares the member, which may be an ancestor
      // of the type searched.
      const auto *owner = member->FindOwner<TClassDeclaration>();
      if (owner && MemberVisible(reference, owner, VisibilityOf(member)) && TakesMember(reference, member))
        return Store(reference, member);
    }
  // Each class is searched completely, properties, then fields, then methods, before the next one.
  // A member the reference may not see is skipped and does not end the search, so an ancestor can
  // still supply a visible one of the same name.
  for (const TClassDeclaration *at : ClassAndAncestors(type))
    for (const TNamedEntityList *list : {at->GetProperties(), at->GetFields(), at->GetMethods()})
      if (TDeclaration *member = FindIn(list, name))
        if (MemberVisible(reference, at, VisibilityOf(member)) && TakesMember(reference, member))
          return Store(reference, member);
  return false;
}

// Looks at methods alone and applies no visibility test. BindSpecialNames uses it for the second
// argument of New and Dispose.
bool TDeclarationBinder::BindClassMethod(TReference *reference, const TClassDeclaration *type) {
  for (const TClassDeclaration *at : ClassAndAncestors(type))
    if (TDeclaration *method = FindIn(at->GetMethods(), reference->GetNameSymbol()))
      return Store(reference, method);
  return false;
}

bool TDeclarationBinder::BindInterfaceProperty(TReference *reference, const TInterfaceDeclaration *type) {
  std::vector<const TInterfaceDeclaration *> seen;
  for (const TInterfaceDeclaration *at = type; at && seen.size() < MaxTypeSteps; at = at->GetAncestor()) {
    seen.push_back(at);
    if (TDeclaration *property = FindIn(at->GetProperties(), reference->GetNameSymbol()))
      return Store(reference, property);
  }
  return false;
}

bool TDeclarationBinder::BindInterfaceMethod(TReference *reference, const TInterfaceDeclaration *type) {
  int steps = 0;
  // Like the property walk, this stops after 32 interfaces, so a circular ancestry ends. Callers
  // run the property walk over the whole chain first, so an inherited property wins over a nearer
  // method of the same name.
  for (const TInterfaceDeclaration *at = type; at && steps < MaxTypeSteps; at = at->GetAncestor(), ++steps)
    if (TDeclaration *method = FindIn(at->GetMethods(), reference->GetNameSymbol()))
      return Store(reference, method);
  return false;
}

// Searches the fixed fields, then the selector of the variant part, then the field section of each
// variant, which may have variants of its own. In "case Kind: Integer of 0: (A: Byte); 1: (B:
// Word)", Kind is found as the selector and B in the second variant.
bool TDeclarationBinder::BindFieldOfSection(TReference *reference, const TRecordFieldSection *section) {
  if (!section)
    return false;
  if (TDeclaration *field = FindIn(section->GetFields(), reference->GetNameSymbol()))
    return Store(reference, field);
  if (const TRecordField *selector = section->GetSelectorField(); selector && Named(reference, selector))
    return Store(reference, const_cast<TRecordField *>(selector));
  const TCodeEntityList *variants = section->GetVariants();
  for (int32_t at = 0; at < EntityListCount(variants); ++at)
    if (const auto *variant = variants->Item<TRecordVariant>(at))
      if (BindFieldOfSection(reference, variant->GetFieldSection()))
        return true;
  return false;
}

bool TDeclarationBinder::BindRecordField(TReference *reference, const TRecordDeclaration *type) {
  return BindFieldOfSection(reference, type->GetFieldSection());
}

bool TDeclarationBinder::BindArrayIndex(TReference *reference, TTypeDeclaration *type) {
  const auto *array = EntityAs<TListType>(type);
  if (!array || !reference->IsIndexer())
    return false;
  // One index per dimension; the indexes beyond them index the element, so
  // A[I, J] of an array of arrays is A[I][J].
  auto dimensions = [](const TListType *list) {
    const auto *arrayType = EntityAs<TArrayTypeDeclaration>(list);
    // An array without listed dimensions still takes one index.
    return std::max<int32_t>(1, arrayType ? EntityListCount(arrayType->GetDimensions()) : 1);
  };
  TCodeEntity *member = array->GetMember();
  // Counts the indexes the first array does not use. For array[0..2] of array[0..4] of Integer,
  // A[1, 2] has 2 - 1 = 1 left, one step into the element array brings it to 0, and the result is
  // that array's member. For array[0..2, 0..4] nothing is left and the loop does not run.
  int32_t left = EntityListCount(reference->GetArguments()) - dimensions(array);
  for (int step = 0; left > 0 && step < MaxTypeSteps; ++step) {
    const auto *element = EntityAs<TArrayTypeDeclaration>(SeeThrough(array->GetElementType()));
    if (!element)
      break;
    array = element;
    member = array->GetMember();
    left -= dimensions(array);
  }
  return Store(reference, member);
}

bool TDeclarationBinder::BindCharPointerIndex(TReference *reference, TTypeDeclaration *type) {
  const auto *array = EntityAs<TListType>(type);
  if (!array || !reference->IsDereference())
    return false;
  // The character pointer types are list types here, so P^ yields the member of the list. The
  // check by name keeps other arrays from being dereferenced this way.
  const foundation::TSymbolTable *symbols = foundation::SymbolTable();
  const foundation::TSymbol name = type->GetNameSymbol();
  if (!symbols || !(symbols->SymbolIs(name, "pchar") || symbols->SymbolIs(name, "pwidechar") ||
                    symbols->SymbolIs(name, "pansichar")))
    return false;
  return Store(reference, array->GetMember());
}

bool TDeclarationBinder::BindStringIndex(TReference *reference, TTypeDeclaration *type) {
  // A character of a string: the string types are primitive, with no
  // member to index.
  if (!reference->IsIndexer() || !TTypeChecker::IsStringType(type))
    return false;
  // An index into a string gives the system type "char", whichever string type is indexed. A
  // reference outside a programme has no system types and stays unbound.
  const TProgramme *programme = reference->GetProgramme();
  return programme && Store(reference, programme->FindSystemDeclaration("char"));
}

bool TDeclarationBinder::BindVariantIndex(TReference *reference, TTypeDeclaration *type) {
  // An element of a variant is a variant again, so the same type is stored and V[1][2] binds part
  // by part.
  return reference->IsSymbolChar('[') && Store(reference, type);
}

bool TDeclarationBinder::BindArrayPropertyIndex(TReference *reference, TTypeDeclaration *type) {
  if (!reference->IsDefaultPropertyAccess())
    return false;
  // The array property type sits below its property, whose declared type is what the index yields.
  // With "property Items[I: Integer]: TItem", BindMember supplies this type for the bracket and
  // the result is TItem.
  const auto *property = EntityAs<TProperty>(type->GetParent());
  return property && Store(reference, ResolvedTypeOf(property->GetTypeReference()));
}

bool TDeclarationBinder::BindExtensionMethod(TReference *reference, const TTypeDeclaration *type) {
  if (!type)
    return false;
  // Extension methods are listed under type and method joined by an underscore: Add for TPoint is
  // sought as "TPoint_Add".
  const std::string key = type->GetName() + "_" + reference->GetName();
  const TNamedEntityList *methods = type->GetExtensionMethods();
  if (EntityListCount(methods) > 0)
    if (auto *method = EntityAs<TDeclaration>(methods->FindByName(key)))
      return Store(reference, method);
  // A routine written Type.Method for a record or another value type: the
  // units of the programme list it under that key.
  const TProgramme *programme = ProgrammeOf(reference);
  // Classes stop here, so the walk through the programme's units serves records, interfaces and
  // other value types.
  if (!programme || type->Is<TClassDeclaration>())
    return false;
  std::vector<TUnit *> units;
  for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
    if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
      units.push_back(unit);
  // The project unit is searched after the listed units. It may be missing, which the loop below
  // allows for.
  units.push_back(programme->GetProjectUnit());
  for (TUnit *unit : units) {
    const TBlock *block = unit ? unit->GetBlock() : nullptr;
    if (!block)
      continue;
    for (const TNamedEntityList *list : {block->GetFunctionDeclarations(), block->GetFunctions()}) {
      auto *header = EntityAs<TFunctionHeader>(list ? list->FindByName(key) : nullptr);
      // The owner reference tells a routine written as Type.Method from a plain routine that
      // happens to be called TPoint_Add. The primary header is stored, so calls do not depend on
      // which of the two lists matched.
      if (header && header->GetOwnerReference())
        return Store(reference, header->GetPrimaryHeader());
    }
  }
  return false;
}

// Type names

bool TDeclarationBinder::BindTypeName(TReference *reference, uint8_t mode) {
  TUnit *unit = reference->GetUnit();
  if (mode & bmLocalScopes) {
    // Type references also cover names that are no types, such as property accessors, exported
    // routines and constants, hence the mixed searches. What the enclosing routines declare as a
    // type is tried first, and the unit's own declarations come after this whole group.
    if (BindLocalType(reference) || BindPropertyAccessor(reference) || BindExportsEntry(reference, unit, false) ||
        BindLocalEnumValue(reference) || BindLocalConstant(reference) || BindForwardType(reference))
      return true;
    if (unit && BindUnitDeclaration(reference, unit, false, false)) {
      TCodeEntity *found = reference->GetDeclaration();
      // A class, record or interface may be named inside itself, as a node naming its own type
      // does. Another type, an enumeration value or a constant is kept only when the reference
      // lies outside it.
      const bool encloses = reference->IsInside(found);
      const bool keeps = found->Is<TRecordDeclaration>() || found->Is<TClassDeclaration>() ||
                         found->Is<TInterfaceDeclaration>() ||
                         ((found->Is<TTypeDeclaration>() || found->Is<TEnumeratedTypeValue>() ||
                           found->Is<TConstant>()) &&
                          !encloses);
      if (keeps && !NamesItsOwnParent(reference, found))
        return true;
      // type T = array of T: the inner T names an outer T. So does the
      // parent of T = class(T), the class of a used unit it extends under
      // the same name (an item named after its framework base).
      Unbind(reference);
    }
  }
  if ((mode & bmUsedUnits) && BindInUsedUnits(reference, true))
    return true;
  // Unit names come last, so a type wins over a unit of the same name. The first part of
  // Unit1.TFoo ends up here.
  if (BindUnitName(reference))
    return true;
  if (FReport)
    ReportUndeclared(reference);
  return false;
}

// The units the reference's unit uses, the last first; a unit used by the
// implementation part is invisible to the interface part.
bool TDeclarationBinder::BindInUsedUnits(TReference *reference, bool typeName) {
  const TUnit *unit = reference->GetUnit();
  const TNamedEntityList *uses = unit ? unit->GetUsedUnits() : nullptr;
  const bool publicReference = reference->IsPublic();
  // Walking backwards lets later units hide earlier ones: with "uses A, B" and Foo public in both,
  // B's Foo is taken.
  for (int32_t at = EntityListCount(uses) - 1; at >= 0; --at) {
    const auto *entry = EntityAs<TUsedUnitReference>(uses->GetItem(at));
    TUnit *used = entry ? entry->GetUnit() : nullptr;
    if (!used || (!entry->IsPublic() && publicReference))
      continue;
    if (typeName) {
      // Type names skip the routines of a used unit, except inside an exports clause. Other names
      // try routines before the remaining declarations.
      if (BindExportsEntry(reference, used, true) || BindUnitDeclaration(reference, used, false, true))
        return true;
    } else if (BindUnitFunction(reference, used, true) || BindUnitDeclaration(reference, used, true, true)) {
      return true;
    }
  }
  return false;
}

// Names

bool TDeclarationBinder::BindName(TReference *reference, uint8_t mode) {
  // (Type)(value) in the C-style dialects: the type name decides.
  if (reference->IsCStyleCast()) {
    const TExpression *argument = reference->GetArgument(0);
    if (TReference *inner = argument ? argument->GetSingleReference() : nullptr;
        inner && !inner->HasPrevious() && !SameEntity(inner, reference)) {
      // A type of the name wins over a routine of the same name, as C#'s
      // and Java's int over the System unit's Int; anything else binds as
      // a name.
      const bool report = FReport;
      // The first attempt is silent because the name may still bind as an ordinary one. If that
      // fails too, Dispatch reports under the restored flag, so an unknown name gives one error
      // and not two.
      FReport = false;
      bool resolved = BindTypeName(inner, mode);
      FReport = report;
      if (!resolved)
        resolved = Dispatch(inner, mode);
      return resolved ? Store(reference, inner->GetDeclaration()) : false;
    }
  }
  TUnit *unit = reference->GetUnit();
  const bool local = mode & bmLocalScopes;
  // The order of the searches from here on is the hiding rule of the language, so moving one
  // changes which declaration a name denotes. Members of an enclosing with come before locals: in
  // "with R do X := 1", a field X of R wins over a local X.
  if (BindSpecialNames(reference) || BindWithMember(reference))
    return true;
  if (local && (BindRecordConstantField(reference) || BindExceptionVariable(reference) ||
                BindLocalVariable(reference) || BindLocalLabel(reference) || BindLocalConstant(reference) ||
                BindLocalType(reference) || BindLocalEnumValue(reference)))
    return true;
  // Must run before the search for functions: inside function Foo, "Foo := 1" sets the result,
  // while Foo in another place denotes the function and may be a recursive call.
  if (BindResultAssignment(reference))
    return true;
  if (local && BindLocalFunction(reference))
    return true;
  // The members of the method's class come after whatever its routine declares locally, so a
  // parameter hides a field of the same name. They come before the unit's own declarations.
  if (BindMethodMember(reference))
    return true;
  if (local && unit && (BindUnitFunction(reference, unit, false) || BindUnitDeclaration(reference, unit, true, false)))
    return true;
  if ((mode & bmUsedUnits) && BindInUsedUnits(reference, false))
    return true;
  if (BindUnitName(reference))
    return true;
  if (FReport)
    ReportUndeclared(reference);
  return false;
}

// Handles names whose meaning depends on where they stand. A false answer does not end the search:
// "result" outside any function, for example, goes on as an ordinary name.
bool TDeclarationBinder::BindSpecialNames(TReference *reference) {
  // A method named in New(P, Init) or Dispose(P, Done) of an object type.
  if (const auto *expression = EntityAs<TExpression>(reference->GetParent()))
    if (auto *call = EntityAs<TReference>(expression->GetParent());
        call && call->IsSymbolChar('(') && call->GetArgumentCount() > 1 && !SameEntity(call->GetArgument(0), expression))
      if (const TReference *callee = call->GetPrevious(); callee && (NameIs(callee, "new") || NameIs(callee, "dispose")))
        if (const auto *pointer = EntityAs<TPointerTypeDeclaration>(SeeThrough(call->GetArgument(0)->GetResultType())))
          if (const auto *object = EntityAs<TClassDeclaration>(SeeThrough(ResolvedTypeOf(pointer->GetTargetType())));
              object && object->IsObjectType() && BindClassMethod(reference, object))
            return true;
  if (NameIs(reference, "result")) {
    // Headers without a result type are passed over, so Result in a procedure nested in a function
    // means the function's result. The reference gets the result type as its declaration, and the
    // mark set below tells it from a mention of the type itself.
    for (const TFunctionHeader *header : Headers(reference))
      if (header->GetTypeReference()) {
        if (!Store(reference, ResolvedTypeOf(header->GetTypeReference())))
          return false;
        reference->SetResultReference(true);
        return true;
      }
    return false;
  }
  if (NameIs(reference, "self")) {
    const auto *header = reference->FindOwner<TFunctionHeader>();
    if (!header)
      return false;
    // Self binds to the owner class, or to the owner value type when the routine belongs to a
    // record or another value type. With neither, Store is given null and answers false.
    if (TClassDeclaration *owner = header->GetOwnerClass())
      return Store(reference, owner);
    return Store(reference, header->GetOwnerValueType());
  }
  if (NameIs(reference, "inherited")) {
    const auto *header = reference->FindOwner<TFunctionHeader>();
    const TClassDeclaration *owner = header ? header->GetOwnerClass() : nullptr;
    if (owner && Store(reference, owner->GetParentClass()))
      return true;
    // A parent nobody declares is reported where the class names it.
    if (FReport && owner && owner->HasUnresolvedAncestor())
      FReport = false;
    if (FReport) {
      reference->Error(messages::AncestorClassNotFound, reference->GetSourcePosition(),
                       &MakeDiagnostic<TBinderError>);
      // Reported once: the name search that follows stays silent.
      FReport = false;
    }
  }
  return false;
}

bool TDeclarationBinder::BindWithMember(TReference *reference) {
  for (const TEnclosingWith &enclosing : EnclosingWiths(reference)) {
    const TCodeEntityList *objects = enclosing.With->GetExpressions();
    // In the body of "with A, B do" the search starts at B and falls back to A. For a reference
    // inside B it starts at A, and for one inside A there is nothing to search and the next outer
    // with is tried.
    const int32_t last = enclosing.Inside >= 0 ? enclosing.Inside - 1 : EntityListCount(objects) - 1;
    for (int32_t index = last; index >= 0; --index) {
      const auto *object = objects->Item<TExpression>(index);
      TCodeEntity *type = object ? SeeThrough(object->GetResultType()) : nullptr;
      if (const auto *pointer = EntityAs<TPointerTypeDeclaration>(type))
        type = SeeThrough(ResolvedTypeOf(pointer->GetTargetType()));
      bool found = false;
      if (const auto *classType = EntityAs<TClassDeclaration>(type))
        found = BindClassMember(reference, classType);
      else if (const auto *interfaceType = EntityAs<TInterfaceDeclaration>(type))
        found = BindInterfaceProperty(reference, interfaceType) || BindInterfaceMethod(reference, interfaceType);
      else if (const auto *record = EntityAs<TRecordDeclaration>(type))
        found = BindRecordField(reference, record);
      if (!found)
        found = BindExtensionMethod(reference, EntityAs<TTypeDeclaration>(type));
      if (found) {
        // Records which object of the with supplied the member, since the reference itself does
        // not name it.
        reference->SetWithIndex(index);
        return true;
      }
    }
  }
  return false;
}

bool TDeclarationBinder::BindRecordConstantField(TReference *reference) {
  const auto *value = reference->FindOwner<TConstantExpression>();
  if (!value)
    return false;
  TCodeEntity *type = nullptr;
  // The names of a structured value are fields of the type being filled: in "const P: TPoint = (X:
  // 1; Y: 2)", X is looked up in TPoint. The walk goes up to the constant or variable that owns
  // the value and takes its type.
  for (TCodeEntity *at = value->GetParent(); at && !type; at = at->GetParent()) {
    if (const auto *constant = EntityAs<TConstant>(at)) {
      type = ResolvedTypeOf(constant->GetTypeReference());
      // A constant without a declared type lends the type of its own value.
      if (!type && constant->GetValue() && constant->GetValue()->GetExpression())
        type = constant->GetValue()->GetExpression()->GetResultType();
      break;
    }
    if (const auto *variable = EntityAs<TVariable>(at)) {
      type = ResolvedTypeOf(variable->GetTypeReference());
      break;
    }
  }
  type = SeeThrough(type);
  // An initialised array of records lists its records one after another, so the array levels are
  // removed until the element record is reached, at most 32 of them.
  for (int step = 0; step < MaxTypeSteps; ++step) {
    const auto *array = EntityAs<TArrayTypeDeclaration>(type);
    if (!array)
      break;
    type = SeeThrough(array->GetElementType());
  }
  const auto *record = EntityAs<TRecordDeclaration>(type);
  return record && BindRecordField(reference, record);
}

bool TDeclarationBinder::BindExceptionVariable(TReference *reference) {
  // Handlers are met from the inside out, so in nested handlers that both name their variable E
  // the inner one is taken.
  for (TCodeEntity *at = reference->GetParent(); at; at = at->GetParent())
    if (const auto *handler = EntityAs<TOnException>(at))
      if (TDeclaration *variable = handler->GetExceptionVariable(); variable && Named(reference, variable))
        return Store(reference, variable);
  return false;
}

bool TDeclarationBinder::BindLocalVariable(TReference *reference) {
  // Each routine is searched completely, variables and then parameters, before the one around it.
  // A parameter of the inner routine therefore hides a variable of the outer one.
  for (const TFunctionHeader *header : Headers(reference)) {
    if (const TBlock *block = BlockWithBody(header))
      if (auto *variable = FindIn<TVariable>(block->GetVariables(), reference->GetNameSymbol())) {
        // A use on an earlier line than the declaration is a warning, and the name is still bound.
        // The unit-level rule in BindUnitDeclaration differs: there such a declaration is not
        // taken.
        if (variable->GetStartLine() > reference->GetStartLine()) {
          char text[512];
          std::snprintf(text, sizeof text, messages::VariableUsedBeforeDeclaration, variable->GetName().c_str());
          reference->Warning(text, reference->GetSourcePosition(), &MakeDiagnostic<TCompilerWarning>);
        }
        return Store(reference, variable);
      }
    if (TDeclaration *parameter = FindIn(header->GetParameters(), reference->GetNameSymbol()))
      return Store(reference, parameter);
  }
  return false;
}

bool TDeclarationBinder::BindLocalLabel(TReference *reference) {
  for (const TFunctionHeader *header : Headers(reference))
    if (const TBlock *block = BlockWithBody(header))
      if (TDeclaration *label = FindIn(block->GetLabels(), reference->GetNameSymbol()))
        return Store(reference, label);
  return false;
}

bool TDeclarationBinder::BindLocalConstant(TReference *reference) {
  // A constant is not visible in its own value, so in a local "const N = N + 1" the inner N goes
  // on to an outer N instead of referring to itself.
  for (const TFunctionHeader *header : Headers(reference))
    if (const TBlock *block = BlockWithBody(header))
      if (TDeclaration *constant = FindIn(block->GetConstants(), reference->GetNameSymbol());
          constant && !reference->IsInside(constant))
        return Store(reference, constant);
  return false;
}

bool TDeclarationBinder::BindLocalType(TReference *reference) {
  // A name inside a record that is the record's own name denotes that record, ahead of a type the
  // enclosing routines declare under the same name.
  if (auto *record = reference->FindOwner<TRecordDeclaration>(); record && Named(reference, record))
    return Store(reference, record);
  const TUnit *unit = reference->GetUnit();
  for (const TFunctionHeader *header : Headers(reference))
    if (const TBlock *block = BlockWithBody(header))
      if (TDeclaration *type = FindIn(block->GetTypes(), reference->GetNameSymbol()); type && AvailableIn(type, unit))
        return Store(reference, type);
  return false;
}

bool TDeclarationBinder::BindLocalEnumValue(TReference *reference) {
  for (const TFunctionHeader *header : Headers(reference))
    if (const TBlock *block = BlockWithBody(header))
      if (TEnumeratedTypeValue *value = FindEnumValue(block->GetTypes(), reference->GetNameSymbol(), false))
        return Store(reference, value);
  return false;
}

bool TDeclarationBinder::BindResultAssignment(TReference *reference) {
  // Applies just to a reference that is itself the target of the assignment; the same name on the
  // right-hand side is left to the searches that follow.
  const auto *assignment = EntityAs<TAssignment>(reference->GetParent());
  if (!assignment || !SameEntity(assignment->GetTarget(), reference))
    return false;
  // Any enclosing function may be meant, so a nested routine can set the result of the outer
  // function by its name. Procedures have no result type and are passed over.
  for (const TFunctionHeader *header : Headers(reference))
    if (Named(reference, header) && header->GetTypeReference()) {
      if (!Store(reference, ResolvedTypeOf(header->GetTypeReference())))
        return false;
      reference->SetResultReference(true);
      return true;
    }
  return false;
}

bool TDeclarationBinder::BindLocalFunction(TReference *reference) {
  for (const TFunctionHeader *header : Headers(reference)) {
    // A routine sees its own name, which makes recursion work. The primary header is stored, so
    // the call does not depend on whether it stands below a separate declaration.
    if (Named(reference, header))
      return Store(reference, header->GetPrimaryHeader());
    if (const TBlock *block = BlockWithBody(header)) {
      if (TDeclaration *function = FindIn(block->GetFunctions(), reference->GetNameSymbol()))
        return Store(reference, function);
      if (TDeclaration *declaration = FindIn(block->GetFunctionDeclarations(), reference->GetNameSymbol()))
        return Store(reference, declaration);
    }
  }
  return false;
}

bool TDeclarationBinder::BindMethodMember(TReference *reference) {
  const auto *header = reference->FindOwner<TFunctionHeader>();
  if (!header)
    return false;
  if (const TClassDeclaration *owner = header->GetOwnerClass())
    if (BindClassMember(reference, owner))
      return true;
  const TTypeDeclaration *valueType = header->GetOwnerValueType();
  // A routine owned by a record sees the fields of that record first and then the other extension
  // methods of the type, both without writing Self.
  if (const auto *record = EntityAs<TRecordDeclaration>(SeeThrough(const_cast<TTypeDeclaration *>(valueType))))
    if (BindRecordField(reference, record))
      return true;
  return valueType && BindExtensionMethod(reference, valueType);
}

bool TDeclarationBinder::BindUnitFunction(TReference *reference, TUnit *unit, bool external) {
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return false;
  const foundation::TSymbol name = reference->GetNameSymbol();
  if (external) {
    // From outside, a function that is not public is treated as absent, and the list of
    // declarations is asked next. Functions are tried before bare declarations here and in the
    // unit's own search below.
    if (TDeclaration *function = FindPublicIn(block->GetFunctions(), name))
      return Store(reference, function);
    TDeclaration *declaration = FindPublicIn(block->GetFunctionDeclarations(), name);
    return declaration && Store(reference, declaration);
  }
  // A name of an enclosing routine stands for that routine before the unit's lists are asked, and
  // is stored by its primary header.
  for (const TFunctionHeader *header : Headers(reference))
    if (Named(reference, header))
      return Store(reference, header->GetPrimaryHeader());
  if (TDeclaration *function = FindIn(block->GetFunctions(), name))
    return Store(reference, function);
  TDeclaration *declaration = FindIn(block->GetFunctionDeclarations(), name);
  return declaration && Store(reference, declaration);
}

bool TDeclarationBinder::BindUnitVariable(TReference *reference, TUnit *unit, bool external) {
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return false;
  TDeclaration *variable = external ? FindPublicIn(block->GetVariables(), reference->GetNameSymbol())
                                    : FindIn(block->GetVariables(), reference->GetNameSymbol());
  return variable && Store(reference, variable);
}

// Searches one unit's block. The switches say whether variables count and whether just public
// declarations do; BindTypeName turns variables off so that a variable cannot stand for a type.
bool TDeclarationBinder::BindUnitDeclaration(TReference *reference, TUnit *unit, bool searchVariables,
                                             bool publicOnly) {
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  if (!block)
    return false;
  const foundation::TSymbol name = reference->GetNameSymbol();
  const TUnit *ownUnit = reference->GetUnit();
  // Pascal declares before use: a unit-level name of the reference's own
  // unit written on a later line is not yet declared. The initialization
  // and finalization come after every declaration of the unit, also the
  // statements a generator puts there, whose lines count in their own text.
  auto inside = [&](const TCodeEntity *section) { return section && reference->IsInside(section); };
  const bool inSections =
      ownUnit && (inside(ownUnit->GetInitialization()) || inside(ownUnit->GetFinalization()));
  const bool lineRule = IsPascalUnit(ownUnit) && SameEntity(unit, ownUnit) && !inSections;
  auto declaredLater = [&](const TDeclaration *found) {
    return lineRule && reference->GetStartLine() < found->GetStartLine();
  };
  // The type rule: inside a class, interface or record of the name the
  // name is that declaration. A primitive type of a used unit is offered
  // by the language of the unit that names it.
  auto takeType = [&](TDeclaration *type) {
    if (publicOnly)
      return type->IsPublic() && AvailableIn(type, ownUnit ? ownUnit : unit) && Store(reference, type);
    // Goes outwards from the reference, so inside a nested class of the same name the innermost
    // one is taken and not the unit-level type that was found.
    for (TCodeEntity *at = reference->GetParent(); at; at = at->GetParent())
      if (at->Is<TClassDeclaration>() || at->Is<TInterfaceDeclaration>() || at->Is<TRecordDeclaration>())
        if (Named(reference, static_cast<TDeclaration *>(at)))
          return Store(reference, at);
    // In the own-unit search a primitive type passes when either the searched unit's language or
    // that of the reference's unit offers it.
    if (!AvailableIn(type, unit) && !AvailableIn(type, ownUnit))
      return false;
    return Store(reference, type);
  };

  if (HasScratchTables()) {
    // With tables present the unit answers one declaration per name. If the rules below refuse it,
    // the search ends with false, and the list searches further down are not tried as a second
    // chance.
    TDeclaration *found = unit->FindGlobal(name);
    if (!found)
      return false;
    // Types leave before the line test, here as well as in the list search, so a type may be named
    // above the line that declares it.
    if (found->Is<TTypeDeclaration>())
      return takeType(found);
    if (found->Is<TConstant>() && reference->IsInside(found))
      return false;
    if (found->Is<TVariable>() && !searchVariables)
      return false;
    if ((publicOnly && !found->IsPublic()) || declaredLater(found))
      return false;
    return Store(reference, found);
  }

  // Without tables the lists are searched one by one: variables, constants, types, then
  // enumeration values. A refused candidate here lets the next list have its turn.
  auto take = [&](TDeclaration *found) { return found && (!publicOnly || found->IsPublic()); };
  if (searchVariables)
    if (TDeclaration *variable = FindIn(block->GetVariables(), name); take(variable) && !declaredLater(variable))
      return Store(reference, variable);
  if (TDeclaration *constant = FindIn(block->GetConstants(), name);
      take(constant) && !reference->IsInside(constant) && !declaredLater(constant))
    return Store(reference, constant);
  if (TDeclaration *type = FindIn(block->GetTypes(), name); take(type) && takeType(type))
    return true;
  // Public access needs no further test: FindEnumValue has already left out the values of types
  // that are not public.
  if (TEnumeratedTypeValue *value = FindEnumValue(block->GetTypes(), name, publicOnly);
      value && !declaredLater(value))
    return Store(reference, value);
  return false;
}

bool TDeclarationBinder::BindUnitName(TReference *reference) {
  TUnit *unit = reference->GetUnit();
  if (!unit)
    return false;
  const TNamedEntityList *uses = unit->GetUsedUnits();
  const bool publicReference = reference->IsPublic();
  for (int32_t at = 0; at < EntityListCount(uses); ++at) {
    const auto *entry = EntityAs<TUsedUnitReference>(uses->GetItem(at));
    if (!entry || !entry->GetUnit() || (!entry->IsPublic() && publicReference))
      continue;
    // A unit answers to the name written in the uses clause and to its own name, since the two can
    // differ. The reference's own unit is tried after the used ones.
    if (SameName(reference->GetNameSymbol(), entry->GetUnitNameSymbol()) ||
        SameName(reference->GetNameSymbol(), entry->GetUnit()->GetNameSymbol()))
      return Store(reference, entry->GetUnit());
  }
  return Named(reference, unit) && Store(reference, unit);
}

bool TDeclarationBinder::BindPropertyAccessor(TReference *reference) {
  const auto *property = reference->FindOwner<TProperty>();
  if (!property)
    return false;
  // The property's own type is an ordinary type name. In "property Size: TSize", TSize must not be
  // matched against the fields and methods of the class.
  if (const TReference *type = property->GetTypeReference();
      type && (SameEntity(type, reference) || reference->IsInside(type)))
    return false;
  const foundation::TSymbol name = reference->GetNameSymbol();
  if (const auto *classType = property->FindOwner<TClassDeclaration>()) {
    // What "read FItem" or "write SetItem" names is a field or method of the class or an ancestor.
    // No visibility test is made, and a property is not accepted as an accessor.
    for (const TClassDeclaration *at : ClassAndAncestors(classType))
      for (const TNamedEntityList *list : {at->GetFields(), at->GetMethods()})
        if (TDeclaration *member = FindIn(list, name))
          return Store(reference, member);
    return false;
  }
  if (const auto *interfaceType = property->FindOwner<TInterfaceDeclaration>())
    return BindInterfaceMethod(reference, interfaceType);
  return false;
}

bool TDeclarationBinder::BindExportsEntry(TReference *reference, TUnit *unit, bool external) {
  // Applies only inside an entry of an exports clause, which may name a routine or a variable.
  // Elsewhere it declines and the caller's ordinary searches go on.
  if (!unit || !reference->FindOwner<TExportsClauseEntry>())
    return false;
  return BindUnitFunction(reference, unit, external) || BindUnitVariable(reference, unit, external);
}

bool TDeclarationBinder::BindForwardType(TReference *reference) {
  const TUnit *unit = reference->GetUnit();
  const TBlock *block = unit ? unit->GetBlock() : nullptr;
  // Forward declarations are kept in a list of their own. A name bound to one still reaches the
  // members of the full type, because SeeThrough replaces it when a member is looked up.
  TDeclaration *forward = block ? FindIn(block->GetForwardTypes(), reference->GetNameSymbol()) : nullptr;
  return forward && Store(reference, forward);
}

// Storing and reporting

bool TDeclarationBinder::Store(TReference *reference, TCodeEntity *declaration) {
  // Null means the search found nothing, so callers may pass the result of a lookup straight on
  // and return the answer.
  if (!declaration)
    return false;
  if (FUnlisted) {
    // The unlisted way sets the declaration directly and has to clear the needs-binding mark
    // itself; a later part of the same reference would otherwise take this one for failed.
    reference->StoreDeclaration(declaration);
    reference->SetNeedsBinding(false);
    return true;
  }
  reference->SetDeclaration(declaration);
  // The answer is read back from the reference instead of assumed, so a declaration it did not
  // take counts as not found.
  return reference->IsResolved();
}

void TDeclarationBinder::Unbind(TReference *reference) {
  // A declaration the reference owns is never cleared. The needs-binding mark is set in every
  // case, so a caller that wants the part to count as done has to clear the mark afterwards, as
  // the procedure call does.
  if (FUnlisted && !reference->OwnsDeclaration())
    reference->StoreDeclaration(nullptr);
  else if (!reference->OwnsDeclaration() && reference->IsResolved())
    reference->SetDeclaration(nullptr);
  reference->SetNeedsBinding(true);
}

namespace {

// A name the parser's recovery made in place of a missing one: its
// substitute, or a symbol taken as a name. Its syntax error is reported
// already.
bool IsRecoveryName(const std::string &name) {
  if (rtl::SameText(name, messages::SyntaxErrorName))
    return true;
  // The unsigned conversion is needed because isalnum is undefined for negative values, which
  // bytes from 0x80 up would be where char is signed. Such bytes count as letters of a name, so an
  // undeclared "é" is reported, while "(" or an empty name is taken as the parser's substitute.
  const auto first = static_cast<unsigned char>(name.empty() ? ' ' : name[0]);
  return name.empty() || (first < 0x80 && first != '_' && !std::isalnum(first));
}

} // namespace

void TDeclarationBinder::ReportUndeclared(TReference *reference) {
  if (IsRecoveryName(reference->GetName()))
    return;
  // A name in a method of a class whose ancestry is unknown may be an
  // inherited member: the unresolved ancestor is the error.
  if (const auto *header = reference->FindOwner<TFunctionHeader>())
    if (const TClassDeclaration *owner = header->GetOwnerClass(); owner && owner->HasUnresolvedAncestor())
      return;
  // Reached for a name the source really wrote and whose class, if it has one, has known
  // ancestors; the error is placed at the reference itself.
  reference->Error(messages::UndeclaredIdentifier + reference->GetName(), reference->GetSourcePosition(),
                   &MakeDiagnostic<TBinderError>);
}

void TDeclarationBinder::ReportUnexpected(TReference *reference) {
  // Tests just the parser's substitute name. IsRecoveryName would not do here, because it also
  // accepts symbols, and "(", "[" and "^" are exactly what this message is about.
  if (rtl::SameText(reference->GetName(), messages::SyntaxErrorName))
    return;
  reference->Error("\"" + reference->GetName() + "\"" + messages::IsNotExpected, reference->GetSourcePosition(),
                   &MakeDiagnostic<TBinderError>);
}

} // namespace bravel::compiler::binder
