// Statements: what their constructors make, their locations, and the
// questions the validator and the generators ask of assignments and case
// statements.
#include "compiler/model/StatementEntities.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::model {

// Creates the child entities that statements own from birth and answers questions about
// assignments and case statements. A constructor makes each child list or child statement empty
// and keeps its index, so later code adds to a list that is already there. The assignment
// questions start from the last part of the target's reference chain, since that part is what gets
// written, and look at the declaration it is bound to. They therefore give useful answers only
// after references have been bound. A missing target or declaration answers false.
TCompoundStatement::TCompoundStatement(TCodeEntity *parent, bool implicit, bool isPublic)
    : TStatement(parent, implicit, isPublic) {
  FStatements = IndexOf(new TCodeEntityList());
}

TWith::TWith(TCodeEntity *parent, bool implicit, bool isPublic) : TStatement(parent, implicit, isPublic) {
  FExpressions = IndexOf(new TCodeEntityList());
}

TFor::TFor(TCodeEntity *parent, bool implicit, bool isPublic) : TControlStatement(parent, implicit, isPublic) {
  // A new loop counts upward until something clears this.
  FAscending = 1;
}

TCaseSelector::TCaseSelector(TCodeEntity *parent, bool implicit, bool isPublic)
    : TCodeEntity(parent, implicit, isPublic) {
  FLabels = IndexOf(new TCodeEntityList());
}

TCase::TCase(TCodeEntity *parent, bool implicit, bool isPublic) : TControlStatement(parent, implicit, isPublic) {
  FSelectors = IndexOf(new TCodeEntityList());
}

TOnException::TOnException(TCodeEntity *parent, bool implicit, bool isPublic)
    : TStatement(parent, implicit, isPublic) {
  // The handler always owns a variable: its name (possibly empty) and type
  // name the exception class caught.
  FExceptionVariable = IndexOf(new TVariable(this, implicit, isPublic));
}

TTryStatement::TTryStatement(TCodeEntity *parent, bool implicit, bool isPublic)
    : TStatement(parent, implicit, isPublic) {
  // The finally block exists as soon as the try does, so right after construction its presence
  // does not show that the source has a finally part.
  FFinallyStatement = IndexOf(new TCompoundStatement(this, implicit, isPublic));
}

// An assignment is located at its target, and at the statement's own position only while it has no
// target.
TSourcePosition TAssignment::GetSourcePosition() const {
  if (const TReference *target = GetTarget())
    return target->GetSourcePosition();
  return TStatement::GetSourcePosition();
}

TSourcePosition TFunctionCall::GetSourcePosition() const {
  if (const TExpression *expression = GetExpression())
    return expression->GetSourcePosition();
  return TStatement::GetSourcePosition();
}

namespace {

// For a target A.B.C this is C, the part that is written; A and B only lead to it. Null without a
// target.
TReference *LastPart(const TAssignment &assignment) {
  const TReference *target = assignment.GetTarget();
  return target ? target->GetChainEnd() : nullptr;
}

// An index part: "[", or "(" in a Basic unit.
bool IsIndexPart(const TReference *part) {
  if (part->IsSymbolChar('['))
    return true;
  // The unit matters only for "(": without a unit, or in a language other than Basic, a closing
  // "(" part is not taken as an index.
  const TUnit *unit = part->GetUnit();
  return part->IsSymbolChar('(') && unit && TUnitLanguage(unit->GetLanguage()) == TUnitLanguage::Basic;
}

} // namespace

// Sets property only when it returns true; on false the caller's pointer keeps its old value.
bool TAssignment::AssignsProperty(TProperty *&property) const {
  TReference *part = LastPart(*this);
  if (!part)
    return false;
  if (IsIndexPart(part)) {
    // The default property of an indexed class is bound to the index part
    // itself by the binder; otherwise the part before the index is written.
    if (auto *indexed = EntityAs<TProperty>(part->GetDeclaration())) {
      property = indexed;
      return true;
    }
    // For Items[3] := X the chain ends at the "[" part, so one step back reaches Items. The result
    // is null when nothing precedes the index.
    part = part->GetPrevious();
  }
  auto *found = part ? EntityAs<TProperty>(part->GetDeclaration()) : nullptr;
  if (!found)
    return false;
  property = found;
  return true;
}

// Works on a local pointer first, so that property stays untouched when the property is found but
// its writer is not a function.
bool TAssignment::AssignsPropertyWithSetter(TProperty *&property) const {
  TProperty *found = nullptr;
  if (!AssignsProperty(found))
    return false;
  const TReference *writer = found->GetWriter();
  // The end of the writer's chain decides: a writer that ends at a field, such as FInner.FValue,
  // gives false.
  if (!writer || !EntityAs<TFunctionHeader>(writer->GetChainEnd()->GetDeclaration()))
    return false;
  property = found;
  return true;
}

// With P a parameter, P := 1 qualifies but P.X := 1 does not, because the last part is then X.
bool TAssignment::AssignsParameter(TFunctionParameter *&parameter) const {
  TReference *part = LastPart(*this);
  auto *found = part ? EntityAs<TFunctionParameter>(part->GetDeclaration()) : nullptr;
  if (!found)
    return false;
  parameter = found;
  return true;
}

bool TAssignment::AssignsUntypedConstant() const {
  TReference *part = LastPart(*this);
  const auto *constant = part ? EntityAs<TConstant>(part->GetDeclaration()) : nullptr;
  // Index 0 means no type was given: const A = 5 answers true, const A: Integer = 5 answers false.
  return constant && constant->GetTypeReferenceIndex() == 0;
}

bool TAssignment::AssignsStringCharacter() const {
  TReference *part = LastPart(*this);
  if (!part || !part->IsSymbolChar('['))
    return false;
  TReference *indexed = part->GetPrevious();
  if (!indexed)
    return false;
  // The type of the indexed part alone, not of the whole chain.
  TCodeEntity *type = GetPartType(indexed);
  return TTypeChecker::IsStringType(type);
}

bool TAssignment::TargetIsCall() const {
  TReference *part = LastPart(*this);
  return part && part->IsInvocation(true);
}

namespace {

// The declaration is a member of the class of the method that holds the
// statement, or of one of that class's ancestors.
bool IsOwnClassMember(const TCodeEntity &statement, const TDeclaration *declaration) {
  if (!declaration)
    return false;
  // Both ends are needed: a declaration outside a class, or a statement outside a function body,
  // gives false.
  const auto *memberClass = EntityAs<TClassDeclaration>(declaration->FindOwnerExact(TEntityKind::ClassDeclaration));
  const TFunctionBody *body = statement.FindOwner<TFunctionBody>();
  if (!memberClass || !body)
    return false;
  // The bound ends the walk if the parent links form a cycle.
  int guard = 0;
  for (const TClassDeclaration *own = body->GetOwnerClass(); own && guard < 1000; own = own->GetParentClass(), ++guard)
    if (SameEntity(own, memberClass))
      return true;
  return false;
}

} // namespace

bool TAssignment::IsEventAssignment() const {
  const TReference *target = GetTarget();
  TCodeEntity *type = target ? target->GetResolvedType(true) : nullptr;
  // The kind test must come before the cast, which is unchecked.
  if (!type || type->GetEntityKind() != TEntityKind::FunctionType || !static_cast<TFunctionType *>(type)->IsOfObject())
    return false;
  const TExpression *value = GetValue();
  if (!value || value->GetTermCount() != 1)
    return false;
  const auto *reference = EntityAs<TReference>(value->GetTerm(0));
  const TReference *last = reference ? reference->GetChainEnd() : nullptr;
  if (!last)
    return false;
  // A qualified name such as Form.Click passes without looking at its declaration, and so does
  // nil.
  if (last->HasPrevious() || rtl::SameText(last->GetName(), "nil"))
    return true;
  // A bare name counts only as a member of the method's own class or an ancestor, so a local
  // variable holding a handler gives false.
  return IsOwnClassMember(*this, EntityAs<TDeclaration>(last->GetDeclaration()));
}

bool TCase::HasRangeLabels() const {
  const TCodeEntityList *selectors = GetSelectors();
  for (int32_t i = 0, n = EntityListCount(selectors); i < n; ++i) {
    const auto *selector = selectors->Item<TCaseSelector>(i);
    const TCodeEntityList *labels = selector ? selector->GetLabels() : nullptr;
    for (int32_t j = 0, m = EntityListCount(labels); j < m; ++j) {
      const auto *label = labels->Item<TCaseLabel>(j);
      // A label 1..5 has a high value; a single label 7 leaves the index at 0.
      if (label && label->GetHighValueIndex() != 0)
        return true;
    }
  }
  return false;
}

} // namespace bravel::compiler::model
