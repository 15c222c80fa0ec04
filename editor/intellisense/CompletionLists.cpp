// The completion lists: scopes, visibility, expected types, images.
#include "editor/intellisense/IntellisenseModel.h"
#include "editor/intellisense/IntellisenseRepository.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <set>

namespace bravel::editor::intellisense {

using namespace compiler::model;

namespace {

// These must equal the numbers GetVisibility returns, because VisibilityOf passes them through and
// the member filter compares them directly.
constexpr uint8_t VisPublic = 0, VisPrivate = 1, VisPublished = 2, VisProtected = 3;

// The count is read once before the loop, so fn must not add to or remove from the list. Items
// that are not code entities are skipped.
template <class F> void ForEachItem(const TAbstractCodeEntityList *list, F fn) {
  const int32_t count = EntityListCount(list);
  for (int32_t i = 0; i < count; ++i)
    if (auto *entity = EntityAs<TCodeEntity>(list->GetItem(i)))
      fn(entity);
}

// Direction matters because TCandidates keeps the first entry for a name: walking backwards lets
// the later item win.
template <class F> void ForEachItemReversed(const TAbstractCodeEntityList *list, F fn) {
  for (int32_t i = EntityListCount(list) - 1; i >= 0; --i)
    if (auto *entity = EntityAs<TCodeEntity>(list->GetItem(i)))
      fn(entity);
}

// A used unit gives the name of the unit it resolved to, or the name held by the reference when it
// is unresolved. Anything else unnamed gives an empty string, which Add drops.
std::string NameOf(const TCodeEntity *entity) {
  if (const auto *declaration = EntityAs<TDeclaration>(entity))
    return declaration->GetName();
  if (const auto *used = EntityAs<TUsedUnitReference>(entity))
    return used->GetUnit() ? used->GetUnit()->GetName() : used->GetUnitName();
  return {};
}

const TFunctionBody *EnclosingBody(const TCodeEntity *entity) {
  return EntityAs<TFunctionBody>(entity ? entity->FindOwnerExact(TEntityKind::FunctionBody) : nullptr);
}

// Prefers the header the body implements and falls back to the body's parent when there is none.
const TFunctionHeader *HeaderOfBody(const TFunctionBody *body) {
  if (!body)
    return nullptr;
  if (auto *header = body->GetImplementingHeader<TFunctionHeader>())
    return header;
  return EntityAs<TFunctionHeader>(body->GetParent());
}

// Climbs through nested bodies, so code in a routine local to a method still gets the method's
// class. Each step starts at the body's parent to reach the next outer body. The result is null
// outside any method.
const TClassDeclaration *OwnerClassOf(const TCodeEntity *entity) {
  for (const TFunctionBody *body = EnclosingBody(entity); body; body = EnclosingBody(body->GetParent()))
    if (const TClassDeclaration *owner = body->GetOwnerClass())
      return owner;
  return nullptr;
}

bool IsFunctionLike(const TFunctionHeader *header) {
  return header->GetFunctionKind() == TFunctionKind::Function ||
         header->GetFunctionKind() == TFunctionKind::Constructor;
}

} // namespace

// Follows type aliases to the type behind them. An alias that cannot be resolved is returned
// itself, so the result is null only for null input. The limit of 16 steps ends cycles: with A = B
// and B = A, the walk starting at A stops on A again.
const TCodeEntity *UnaliasType(const TCodeEntity *type) {
  for (int steps = 0; type && steps < 16; ++steps) {
    const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type);
    if (!alias || !alias->GetTypeReference())
      return type;
    const TCodeEntity *next = alias->GetTypeReference()->GetDeclaration();
    if (!next || next == type)
      return type;
    type = next;
  }
  return type;
}

const TCodeEntity *DeclaredType(const TCodeEntity *declaration) {
  const auto *container = EntityAs<TContainerDeclaration>(declaration);
  if (!container || !container->GetTypeReference())
    return nullptr;
  return UnaliasType(container->GetTypeReference()->GetDeclaration());
}

// Tests the type exactly as declared. Unlike DeclaredType it does not follow aliases, so an alias
// of a function type does not count as an event.
bool IsEvent(const TCodeEntity *declaration) {
  const auto *container = EntityAs<TContainerDeclaration>(declaration);
  if (!container || !container->GetTypeReference())
    return false;
  const TCodeEntity *type = container->GetTypeReference()->GetDeclaration();
  return type && type->Is<TFunctionType>();
}

// Declarations that carry no visibility count as public, so the member filter keeps them.
int32_t VisibilityOf(const TCodeEntity *declaration) {
  if (const auto *header = EntityAs<TFunctionHeader>(declaration))
    return header->GetVisibility();
  if (const auto *property = EntityAs<TProperty>(declaration))
    return property->GetVisibility();
  if (const auto *field = EntityAs<TField>(declaration))
    return field->GetVisibility();
  return VisPublic;
}

// The first entry for a name wins and later ones are ignored, so callers must add inner scopes
// before outer ones. Keys are upper case: after "Foo", a later "FOO" is dropped and the list shows
// "Foo". The suffix lets overloads of one name stand side by side. A null entity is allowed and
// marks a word without a declaration.
void TIntellisenseRepository::TCandidates::Add(const std::string &name, const TCodeEntity *entity,
                                               const std::string &suffix) {
  if (name.empty())
    return;
  const std::string key = rtl::UpperCase(name) + suffix;
  if (ByKey.count(key))
    return;
  ByKey.emplace(key, entity);
  Shown.emplace(key, name);
}

namespace {

using TCandidates = TIntellisenseRepository::TCandidates;

void AddFunctions(TCandidates &list, const TNamedEntityList *functions, bool publicOnly) {
  ForEachItem(functions, [&](TCodeEntity *entity) {
    const auto *header = EntityAs<TFunctionHeader>(entity);
    // Methods are left out here because AddTypeMembers adds them with a visibility check.
    if (!header || header->IsMethod() || (publicOnly && !header->IsPublic()))
      return;
    list.Add(header->GetName(), header);
    const TCodeEntityList *overloads = header->GetOverloads();
    // Counts the first header's own place too, so the suffix is the position in the overload list:
    // with the header at 0, the next overload of Foo gets the key "FOO#1".
    int32_t index = 0;
    ForEachItem(overloads, [&](TCodeEntity *overload) {
      // The list holds the first header too; it is in already.
      if (const auto *other = EntityAs<TFunctionHeader>(overload); other && other != header)
        list.Add(other->GetName(), other, "#" + std::to_string(index));
      ++index;
    });
  });
}

void AddEnumValues(TCandidates &list, const TCodeEntity *type) {
  if (const auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type))
    ForEachItem(enumeration->GetValues(), [&](TCodeEntity *value) { list.Add(NameOf(value), value); });
}

// A block's declarations, all or the public ones.
void AddBlock(TCandidates &list, const TBlock *block, bool publicOnly) {
  if (!block)
    return;
  auto add = [&](TCodeEntity *entity) {
    if (!publicOnly || entity->IsPublic())
      list.Add(NameOf(entity), entity);
  };
  ForEachItem(block->GetVariables(), add);
  ForEachItem(block->GetConstants(), add);
  ForEachItem(block->GetTypes(), add);
  // From outside, the declarations are used and the function list serves only when there are none.
  // From inside, both are added, declarations first, so that they hold the plain name and
  // functions without a separate declaration still appear.
  if (publicOnly)
    AddFunctions(list, EntityListCount(block->GetFunctionDeclarations()) > 0 ? block->GetFunctionDeclarations()
                                                                             : block->GetFunctions(),
                 true);
  else {
    AddFunctions(list, block->GetFunctionDeclarations(), false);
    AddFunctions(list, block->GetFunctions(), false);
  }
  // Enumeration values are usable without their type's name, so they join the block's names. They
  // come last, so a variable or function of the same name wins.
  ForEachItem(block->GetTypes(), [&](TCodeEntity *type) {
    if (publicOnly && !type->IsPublic())
      return;
    AddEnumValues(list, type);
    // A list type over an enumeration written in place, such as a set of (Red, Green), brings
    // those values along. A separately declared element type is left alone, since it contributes
    // its values where it is declared.
    if (const auto *listType = EntityAs<TListType>(type)) {
      const TCodeEntity *element = listType->GetElementType();
      if (element && element->IsImplicit())
        AddEnumValues(list, element);
      else if (element && element->GetParent() == type)
        AddEnumValues(list, element);
    }
  });
}

void AddExtensionMethods(TCandidates &list, const TCodeEntity *type) {
  if (const auto *declared = EntityAs<TTypeDeclaration>(type))
    ForEachItem(declared->GetExtensionMethods(), [&](TCodeEntity *method) { list.Add(NameOf(method), method); });
}

// Fields of all variants, nested ones included, land in one flat list. The depth limit stops a
// section that contains itself.
void AddRecordSection(TCandidates &list, const TRecordFieldSection *section, int depth) {
  if (!section || depth > 32)
    return;
  ForEachItem(section->GetFields(), [&](TCodeEntity *field) { list.Add(NameOf(field), field); });
  ForEachItem(section->GetVariants(), [&](TCodeEntity *variant) {
    if (const auto *v = EntityAs<TRecordVariant>(variant))
      AddRecordSection(list, v->GetFieldSection(), depth + 1);
  });
}

} // namespace

// Adds the members of whatever type stands for: a variable leads to its type, and an alias, list
// type or forward declaration to the real one. With outsideAccess set, protected members of
// classes from other units are withheld.
void TIntellisenseRepository::AddTypeMembers(TCandidates &list, const TCodeEntity *requester, bool outsideAccess,
                                             const TCodeEntity *type) {
  if (!type)
    return;
  if (type->Is<TContainerDeclaration>()) {
    AddTypeMembers(list, requester, outsideAccess, DeclaredType(type));
    return;
  }
  type = UnaliasType(type);
  // The alias has to be resolved before this point, and the forward check has to follow, because a
  // list class may itself be a forward declaration.
  if (const auto *dynaList = EntityAs<TDynaListTypeDeclaration>(type); dynaList && dynaList->GetListClass())
    type = dynaList->GetListClass();
  if (const auto *forward = EntityAs<TForwardClassDeclaration>(type); forward && forward->GetClassDeclaration())
    type = forward->GetClassDeclaration();
  if (const auto *cls = EntityAs<TClassDeclaration>(type)) {
    // The class comes before its ancestors, so a redeclared member hides the inherited one of the
    // same name.
    std::vector<const TClassDeclaration *> chain{cls};
    cls->CollectAncestors(chain);
    const TClassDeclaration *owner = OwnerClassOf(requester);
    std::vector<const TClassDeclaration *> ownerChain;
    if (owner) {
      ownerChain.push_back(owner);
      owner->CollectAncestors(ownerChain);
    }
    const TUnit *requesterUnit = requester ? requester->GetUnit() : nullptr;
    for (const TClassDeclaration *at : chain) {
      // Visibility is decided anew for each class of the chain. Within the requester's own unit
      // even private members show. Elsewhere protected members show only if the requester's class
      // is that class or descends from it: a method of TChild sees the protected members of its
      // ancestor TBase, but not those of an unrelated class.
      std::set<int32_t> visible;
      // The extra test for null keeps two missing units from counting as the same unit, which
      // would expose private members.
      if (at->GetUnit() == requesterUnit && requesterUnit)
        visible = {VisPublic, VisPrivate, VisPublished, VisProtected};
      else if (outsideAccess)
        visible = {VisPublic, VisPublished};
      else if (std::find(ownerChain.begin(), ownerChain.end(), at) != ownerChain.end())
        visible = {VisPublic, VisPublished, VisProtected};
      else
        visible = {VisPublic, VisPublished};
      auto add = [&](TCodeEntity *member) {
        if (visible.count(VisibilityOf(member)))
          list.Add(NameOf(member), member);
      };
      ForEachItem(at->GetProperties(), add);
      ForEachItem(at->GetFields(), add);
      ForEachItem(at->GetMethods(), add);
      // Extension methods are added without the visibility filter.
      AddExtensionMethods(list, at);
    }
    return;
  }
  if (const auto *interface = EntityAs<TInterfaceDeclaration>(type)) {
    // Ends the walk if the ancestors form a cycle. Interface members need no visibility check.
    std::set<const TInterfaceDeclaration *> seen;
    for (const TInterfaceDeclaration *at = interface; at && seen.insert(at).second; at = at->GetAncestor()) {
      ForEachItem(at->GetProperties(), [&](TCodeEntity *member) { list.Add(NameOf(member), member); });
      ForEachItem(at->GetMethods(), [&](TCodeEntity *member) { list.Add(NameOf(member), member); });
    }
    return;
  }
  if (const auto *record = EntityAs<TRecordDeclaration>(type)) {
    AddRecordSection(list, record->GetFieldSection(), 0);
    AddExtensionMethods(list, record);
    return;
  }
  if (const auto *header = EntityAs<TFunctionHeader>(type)) {
    AddTypeMembers(list, requester, outsideAccess, DeclaredType(header));
    return;
  }
  AddExtensionMethods(list, type);
}

// Collects the names usable at entity. The order decides which declaration a name keeps: with
// objects, the owner class, then for flag 2 the exception variable, enclosing bodies and the
// unit's own block, then for flag 1 the public declarations of used units. Unit names come last
// and do not depend on the flags.
void TIntellisenseRepository::AddScope(TCandidates &list, TCodeEntity *entity, int32_t flags) {
  if (!entity)
    return;
  // with statements, innermost first, their objects from last to first.
  for (TCodeEntity *at = entity->GetParent(); at; at = at->GetParent()) {
    const auto *with = EntityAs<TWith>(at);
    if (!with)
      continue;
    ForEachItemReversed(with->GetExpressions(), [&](TCodeEntity *expression) {
      const auto *value = EntityAs<TExpression>(expression);
      const TCodeEntity *type = value ? UnaliasType(value->GetResultType()) : nullptr;
      if (!type)
        return;
      // Members reached through a with object are treated as outside access, as if written after a
      // dot.
      if (type->Is<TClassDeclaration>() || type->Is<TInterfaceDeclaration>() || type->Is<TRecordDeclaration>())
        AddTypeMembers(list, entity, true, type);
      else
        AddExtensionMethods(list, type);
    });
  }
  if (const TClassDeclaration *owner = OwnerClassOf(entity))
    AddTypeMembers(list, entity, false, owner);
  const TUnit *unit = entity->GetUnit();
  if (flags & 2) {
    if (const auto *handler = EntityAs<TOnException>(entity->FindOwnerExact(TEntityKind::OnException)))
      if (const TDeclaration *variable = handler->GetExceptionVariable(); variable && !variable->GetName().empty())
        list.Add(variable->GetName(), variable);
    bool offersResult = false;
    // Goes from the innermost body outwards, so a local name hides the same name in an outer
    // routine.
    for (const TFunctionBody *body = EnclosingBody(entity); body; body = EnclosingBody(body->GetParent())) {
      AddBlock(list, body->GetBlock(), false);
      const TFunctionHeader *header = HeaderOfBody(body);
      if (!header)
        continue;
      const TFunctionHeader *declaring = header->GetDeclaringHeader() ? header->GetDeclaringHeader() : header;
      // Pascal lets an implementation omit the parameter list that its declaration gave, so an
      // empty list here is replaced by the declaring header's.
      ForEachItem(EntityListCount(header->GetParameters()) ? header->GetParameters() : declaring->GetParameters(),
                  [&](TCodeEntity *parameter) { list.Add(NameOf(parameter), parameter); });
      // One enclosing function is enough: a procedure nested in a function can still use the outer
      // Result.
      offersResult = offersResult || IsFunctionLike(declaring);
    }
    // Result has no declaration of its own, so it goes in with a null entity and FillList shows it
    // without type matching.
    if (offersResult && unit && unit->GetLanguage() == LanguagePascal)
      list.Add("Result", nullptr);
    if (unit)
      AddBlock(list, unit->GetBlock(), false);
  }
  if (!unit)
    return;
  // Units are taken last to first because, of two used units that declare the same name, the later
  // one wins.
  if (flags & 1)
    ForEachItemReversed(unit->GetUsedUnits(), [&](TCodeEntity *item) {
      const auto *used = EntityAs<TUsedUnitReference>(item);
      if (!used || !used->GetUnit() || used->GetUnit() == unit)
        return;
      // Code in the public part sees only units that are used publicly, while other code sees them
      // all.
      if (used->IsPublic() || !entity->IsPublic())
        AddBlock(list, used->GetUnit()->GetBlock(), true);
    });
  ForEachItem(unit->GetUsedUnits(), [&](TCodeEntity *item) {
    const auto *used = EntityAs<TUsedUnitReference>(item);
    if (!used || !used->GetUnit())
      return;
    if (entity->IsPublic() && !used->GetUnit()->IsPublic())
      return;
    list.Add(used->GetUnit()->GetName(), used);
  });
}

namespace {

// An expression of one term: the last part of its chain that ends at or
// before the position.
TCodeEntity *SingleTermPart(TCodeEntity *reference, TTextPosition position) {
  const auto *expression = EntityAs<TExpression>(reference);
  if (!expression || !expression->IsSingleTerm())
    return reference;
  TReference *term = expression->GetSingleReference();
  if (!term)
    return reference;
  // Clamped before narrowing: a position of -1 would otherwise wrap to 65535 and match parts far
  // behind the caret.
  TReference *part = term->GetChainStart()->FindPartBefore(uint16_t(std::clamp(position.Column, 0, 0xFFFF)),
                                                           uint16_t(std::clamp(position.Line, 0, 0xFFFF)));
  return part ? part : reference;
}

// The other dialects' spellings of the base types are offered only to the
// dialects their Language attribute names.
bool OfferedInLanguage(const TCodeEntity *entity, int32_t language) {
  // Indexed by the language number, so the order is fixed. Entities without the attribute, and
  // languages outside 0 to 3, are not filtered.
  static const char *const Names[] = {"Pascal", "Basic", "CSharp", "Java"};
  const auto *declaration = EntityAs<TDeclaration>(entity);
  if (!declaration || !declaration->HasAttribute("Language") || language < 0 || language > 3)
    return true;
  return declaration->AttributeValueContains("Language", Names[language]);
}

bool IsOrInStatement(const TCodeEntity *entity) {
  return entity && (entity->Is<TStatement>() || entity->FindOwner<TStatement>());
}

} // namespace

// Lists what can follow the reference's last part before the caret. If that part has no known
// type, the names in scope are offered instead, but only within a statement.
void TIntellisenseRepository::BuildMemberList(TCodeEntity *reference, bool describeOnly) {
  TCandidates list;
  reference = SingleTermPart(reference, FPopup->StartPos);
  const auto *part = EntityAs<TReference>(reference);
  const TCodeEntity *type = part && part->GetDeclaration() ? part->GetPartType() : nullptr;
  if (part && part->GetDeclaration() && !type)
    type = DeclaredType(part->GetDeclaration());
  if (type) {
    AddTypeMembers(list, reference, true, type);
    if (FKind == TIntellisenseKind::MemberList)
      if (const auto *named = EntityAs<TDeclaration>(UnaliasType(type)))
        FPopup->Context = named->GetName();
  } else if (IsOrInStatement(reference))
    AddScope(list, reference, 3);
  // Called even when nothing was collected, because FillList also contributes the keywords.
  FillList(list, ExpectedType(reference), describeOnly);
}

// Lists the names that fit at the reference: members of the part before it if there is one,
// otherwise everything in scope.
void TIntellisenseRepository::BuildIdentifierList(TCodeEntity *reference, bool describeOnly) {
  // Keywords without an empty word among them are the complete answer. An empty word means
  // identifiers are wanted as well: {"do"} lists just "do", while {"", "do"} lists the identifiers
  // and lets FillList add "do".
  if (FKeywords && !FKeywords->empty() &&
      std::none_of(FKeywords->begin(), FKeywords->end(), [](const std::string &word) { return word.empty(); })) {
    if (describeOnly)
      return;
    // Sorted in a copy, so FKeywords keeps its order.
    std::vector<std::string> words(*FKeywords);
    std::sort(words.begin(), words.end(),
              [](const std::string &a, const std::string &b) { return rtl::UpperCase(a) < rtl::UpperCase(b); });
    for (const std::string &word : words)
      FPopup->AddItem(word, 1);
    return;
  }
  TCandidates list;
  reference = SingleTermPart(reference, FPopup->StartPos);
  auto *part = EntityAs<TReference>(reference);
  const TReference *before = part && part->HasPrevious() ? part->GetPrevious() : nullptr;
  if (before && before->GetDeclaration()) {
    const TCodeEntity *type = before->GetPartType();
    // Not treated as outside access, so protected members show when the requester's class inherits
    // them. If no type is found, nothing is added.
    AddTypeMembers(list, reference, false, type ? type : DeclaredType(before->GetDeclaration()));
  } else if (IsOrInStatement(reference))
    AddScope(list, reference, 3);
  FillList(list, ExpectedType(reference), describeOnly);
  // Moves the popup's start to the text being completed: one column past the previous part's end,
  // so an end column of 8 gives 9, or the start of the part itself. This must come last, because
  // SingleTermPart and ExpectedType may still read the old StartPos.
  if (!describeOnly && part) {
    if (before) {
      const TSourceRange range = before->GetRange();
      FPopup->StartPos = {range.EndColumn + 1, range.StartLine};
    } else {
      const TSourceRange range = part->GetRange();
      FPopup->StartPos = {range.StartColumn, range.StartLine};
    }
    FPopup->EndPos = {-1, -1};
  }
}

// Finds the type wanted at entity, either from the parameter a call argument belongs to or from
// the target of an assignment. Null means there is no expectation, and MatchesExpectedType then
// filters almost nothing.
const TCodeEntity *TIntellisenseRepository::ExpectedType(TCodeEntity *entity) {
  if (!entity)
    return nullptr;
  TReference *call = nullptr, *typeCast = nullptr;
  int32_t argumentIndex = 0;
  const TTextPosition caret = FEditor ? FEditor->Caret() : FPopup->StartPos;
  if (TCodeEntity *called = FindCallAt(entity, FKind, FEditor, caret, call, argumentIndex, typeCast)) {
    if (typeCast)
      return nullptr;
    if (const auto *header = EntityAs<TFunctionHeader>(called)) {
      const TNamedEntityList *parameters = header->GetParameters();
      // An argument beyond the declared parameters has no expected type.
      if (argumentIndex < 0 || argumentIndex >= EntityListCount(parameters))
        return nullptr;
      return DeclaredType(EntityAs<TCodeEntity>(parameters->GetItem(argumentIndex)));
    }
    if (called->Is<TFunctionParameter>() && IsEvent(called))
      return DeclaredType(called);
    // Stops here on purpose: within x := Foo(...), the type of x says nothing about the arguments
    // of Foo.
    return nullptr;
  }
  // Remembers which branch the climb came from. Only the value side of an assignment expects a
  // type, so arriving from the target gives null.
  const TCodeEntity *child = entity;
  for (const TCodeEntity *at = entity; at; child = at, at = at->GetParent()) {
    const auto *assignment = EntityAs<TAssignment>(at);
    if (!assignment)
      continue;
    if (at != entity && child != assignment->GetValue())
      return nullptr;
    const TReference *target = assignment->GetTarget();
    if (!target)
      return nullptr;
    // The last part of the target decides: for A.B.C := ... the type of C is expected.
    const TReference *last = target->GetChainEnd();
    const TCodeEntity *type = last ? last->GetPartType() : nullptr;
    return UnaliasType(type ? type : DeclaredType(last ? last->GetDeclaration() : nullptr));
  }
  return nullptr;
}

// Decides whether a declaration is worth offering where expected is wanted. A variable passes if
// its type is the expected one or if one of its members leads there, so a list with a Count
// function is offered for an integer.
bool TIntellisenseRepository::MatchesExpectedType(const TCodeEntity *declaration, const TCodeEntity *expected) {
  if (!declaration)
    return false;
  if (std::find(FExamined.begin(), FExamined.end(), declaration) != FExamined.end())
    return false;
  // Without an expectation everything passes except enumeration values, which would crowd the
  // list.
  if (!expected)
    return !declaration->Is<TEnumeratedTypeValue>();
  if (const auto *primitive = EntityAs<TPrimitiveType>(expected); primitive && rtl::SameText(primitive->GetName(), "metatype"))
    return true;
  if (declaration->Is<TContainerDeclaration>()) {
    if (const auto *header = EntityAs<TFunctionHeader>(declaration);
        header && header->GetFunctionKind() == TFunctionKind::Constructor)
      return true;
    const TCodeEntity *type = DeclaredType(declaration);
    if (!type || std::find(FExamined.begin(), FExamined.end(), type) != FExamined.end())
      return false;
    // Marks the type as being examined while its members are searched. A member of the same type
    // is then rejected instead of starting an endless search. Push and pop must stay paired.
    FExamined.push_back(type);
    const bool result = type == expected || TypeLeadsTo(type, expected);
    FExamined.pop_back();
    return result;
  }
  // Types match by identity alone; ancestors and descendants are not considered.
  if (declaration->Is<TTypeDeclaration>())
    return declaration == expected;
  if (declaration->Is<TEnumeratedTypeValue>())
    return declaration == expected || declaration->GetParent() == expected;
  return true;
}

// Searches a type's members for one that yields the expected type, calling back into
// MatchesExpectedType. The depth limit allows two levels: a variable A passes for A.B or A.B.C,
// but not if only A.B.C.D has the type.
bool TIntellisenseRepository::TypeLeadsTo(const TCodeEntity *type, const TCodeEntity *expected) {
  if (FDepth >= 2)
    return false;
  ++FDepth;
  // Restores the depth on every way out, so one search cannot shorten the next.
  rtl::TScopeExit leave([this] { --FDepth; });
  bool found = false;
  auto tryEach = [&](const TAbstractCodeEntityList *list, auto accept) {
    ForEachItem(list, [&](TCodeEntity *member) {
      if (!found && accept(member) && MatchesExpectedType(member, expected))
        found = true;
    });
  };
  // Procedures yield no value, so they cannot lead to a type.
  auto functionLike = [](TCodeEntity *member) {
    const auto *header = EntityAs<TFunctionHeader>(member);
    return header && IsFunctionLike(header);
  };
  if (const auto *declared = EntityAs<TTypeDeclaration>(type))
    tryEach(declared->GetExtensionMethods(), functionLike);
  if (const auto *cls = EntityAs<TClassDeclaration>(type)) {
    tryEach(cls->GetMethods(), functionLike);
    tryEach(cls->GetFields(), [](TCodeEntity *member) {
      const int32_t visibility = VisibilityOf(member);
      return visibility == VisPublic || visibility == VisPublished;
    });
  } else if (const auto *interface = EntityAs<TInterfaceDeclaration>(type))
    tryEach(interface->GetMethods(), functionLike);
  else if (const auto *record = EntityAs<TRecordDeclaration>(type); record && record->GetFieldSection())
    tryEach(record->GetFieldSection()->GetFields(), [](TCodeEntity *) { return true; });
  return found;
}

void TIntellisenseRepository::FillList(TCandidates &list, const TCodeEntity *expected, bool describeOnly) {
  // Added after the declarations, so a declaration with the same name as a keyword keeps its
  // entry.
  if (FKeywords && std::any_of(FKeywords->begin(), FKeywords->end(), [](const std::string &w) { return !w.empty(); })) {
    if (FLanguage == LanguagePascal || FLanguage == LanguageBasic)
      list.Add("End", nullptr);
    for (const std::string &word : *FKeywords)
      list.Add(word, nullptr);
  }
  // Only fills in the hint of the highlighted item and adds nothing to the popup. The lookup uses
  // the plain upper-case name, so for overloads it describes the entry stored without a suffix.
  if (describeOnly) {
    const int32_t index = FPopup->HintIndex;
    if (index < 0 || size_t(index) >= FPopup->Items.size() || size_t(index) >= FPopup->Hints.size())
      return;
    const std::string key = rtl::UpperCase(FPopup->Items[size_t(index)]);
    auto found = list.ByKey.find(key);
    if (found != list.ByKey.end() && found->second)
      FPopup->Hints[size_t(index)] = DescribeDeclaration(FLanguage, found->second, -1);
    return;
  }
  for (const auto &[key, entity] : list.ByKey) {
    // The name as first added, without the overload suffix, so overloads appear as separate lines
    // with the same text. Names starting with an underscore are hidden.
    const std::string &name = list.Shown[key];
    if (name.empty() || name[0] == '_')
      continue;
    // Keywords and Result have no declaration to check, so they skip the language and type
    // filters.
    if (!entity) {
      FPopup->AddItem(name, 1);
      continue;
    }
    // Units skip the type filter too, since they have no type and serve to qualify other names.
    if (entity->Is<TUsedUnitReference>()) {
      FPopup->AddItem(name, EntityImageIndex(entity));
      continue;
    }
    if (!entity->Is<TDeclaration>() || !OfferedInLanguage(entity, FLanguage) || !MatchesExpectedType(entity, expected))
      continue;
    FPopup->AddItem(name, EntityImageIndex(entity));
  }
}

// Moves a base image to the group for its visibility. Base 10 becomes 20 when private, 30 when
// protected and 40 when public or published. A negative base is raised by 10 only for the test and
// the default case, so -7 gives 23 when public. Bases above 12 are returned unchanged.
int32_t TIntellisenseRepository::ImageIndex(int32_t base, int32_t visibility) {
  const int32_t test = base < 0 ? base + 10 : base;
  if (test > 12)
    return test;
  switch (visibility) {
  case VisPublic:
  case VisPublished:
    return base + 30;
  case VisPrivate:
    return base + 10;
  case VisProtected:
    return base + 20;
  default:
    return test;
  }
}

// Order matters: the general TTypeDeclaration test must follow those for classes and records,
// which it would also match. The result is -1 when there is no image.
int32_t TIntellisenseRepository::EntityImageIndex(const TCodeEntity *entity) {
  if (!entity)
    return -1;
  if (entity->Is<TClassDeclaration>() || entity->Is<TForwardClassDeclaration>() || entity->Is<TClassRefType>())
    return ImageIndex(3, VisPublic);
  if (entity->Is<TInterfaceDeclaration>() || entity->Is<TForwardInterfaceDeclaration>())
    return ImageIndex(9, VisPublic);
  if (entity->Is<TRecordDeclaration>() || entity->Is<TForwardRecordDeclaration>())
    return ImageIndex(12, VisPublic);
  if (entity->Is<TFunctionType>())
    return ImageIndex(5, VisPublic);
  // Events get their own image, 7, in place of the one for ordinary properties; fields do the same
  // below.
  if (entity->Is<TProperty>())
    return ImageIndex(IsEvent(entity) ? 7 : 11, VisibilityOf(entity));
  if (entity->Is<TConstant>())
    return ImageIndex(4, VisPublic);
  if (entity->Is<TVariable>() || entity->Is<TFunctionParameter>() || entity->Is<TPropertyParameter>())
    return ImageIndex(8, VisPublic);
  if (entity->Is<TField>())
    return ImageIndex(IsEvent(entity) ? 7 : 8, VisibilityOf(entity));
  if (entity->Is<TRecordField>())
    return ImageIndex(8, VisPublic);
  if (entity->Is<TEnumeratedTypeDeclaration>())
    return ImageIndex(6, VisPublic);
  if (entity->Is<TFunctionHeader>())
    return ImageIndex(10, VisibilityOf(entity));
  if (entity->Is<TEnumeratedTypeValue>())
    return ImageIndex(1, VisPublic);
  if (entity->Is<TTypeDeclaration>())
    return ImageIndex(-7, VisPublic);
  // This image and the next are returned as they are, with no visibility group applied.
  if (entity->Is<TUsedUnitReference>())
    return 2;
  if (entity->Is<TReference>())
    return 5;
  return -1;
}

} // namespace bravel::editor::intellisense
