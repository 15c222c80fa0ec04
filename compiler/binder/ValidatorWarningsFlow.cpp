/*
 * Judges whether a local variable or a function's result has a value by the time it is needed, and
 * warns where that cannot be shown. AssignedBefore climbs from a read through its parents and asks
 * Assigns at each enclosing statement; Assigns walks down and ignores what starts after the read.
 * Calls inside expressions are followed by AssigningCall and ChainAssigns, which step into nested
 * routines through RoutineAssigns. A read inside a nested routine is judged at that routine's
 * calls instead. Both directions share FEntered, which stops recursion, while FRoutines keeps
 * answers for the life of one flow object.
 */
#include "compiler/binder/ValidatorWarningsFlow.h"

#include "compiler/binder/ValidatorWarnings.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <string>

namespace bravel::compiler::binder {

using namespace model;

namespace {

// Must agree with the code the model gives this operator, since AssigningCall compares GetCode
// with it.
constexpr uint8_t OperatorOr = 11;

// The entity starts after the reference: line, then column.
bool StartsAfter(const TCodeEntity *entity, const TReference *reference) {
  // With a null reference nothing counts as later, so a walk that asks about a whole body looks at
  // every statement. An equal position is not later either.
  if (!entity || !reference)
    return false;
  const TSourcePosition at = entity->GetSourcePosition();
  const TSourcePosition read = reference->GetSourcePosition();
  return at.Line > read.Line || (at.Line == read.Line && at.StartColumn > read.StartColumn);
}

// A null reference is inside nothing. In Assigns this means that a loop body that may not run does
// not count when a whole routine is examined.
bool Inside(const TReference *reference, const TCodeEntity *entity) {
  return reference && entity && reference->IsInside(entity);
}

// The routine whose body holds block; nil for a unit's block.
TFunctionHeader *RoutineOf(const TBlock *block) {
  const auto *body = EntityAs<TFunctionBody>(block ? block->GetParent() : nullptr);
  if (!body)
    return nullptr;
  // The header that the body says it implements is preferred; the body's parent serves only when
  // there is none.
  if (auto *implementing = body->GetImplementingHeader<TFunctionHeader>())
    return implementing;
  return EntityAs<TFunctionHeader>(body->GetParent());
}

// The block whose lists hold the routine's implementation (or declaration).
const TBlock *DeclaringBlock(const TFunctionHeader *header) {
  // Null when the header's parent is no block, as for a method declared in a class.
  return EntityAs<TBlock>(header ? header->GetParent() : nullptr);
}

// The one-part target of an assignment.
const TAssignment *AssignmentWithTarget(const TReference *reference) {
  // In a.b := 1 neither part qualifies, since a has a next part and b a previous one. Writing to a
  // member therefore does not count as assigning the whole.
  if (!reference || reference->HasPrevious() || reference->GetNextIndex() != 0)
    return nullptr;
  const auto *assignment = EntityAs<TAssignment>(reference->GetParent());
  return assignment && SameEntity(assignment->GetTarget(), reference) ? assignment : nullptr;
}

// A one-part argument passed to a var or out parameter or to a parameter
// of a pointer-like type, or taken with the address-of operator.
bool PassedByReference(const TReference *reference) {
  // A yes has two effects: AnalyseVariable does not treat the reference as an early read, and
  // PassesSubjectByReference takes the call as an assignment. Taking the address counts however
  // many parts the reference has; the parameter rules need a single part.
  if (IsAddressTaken(reference))
    return true;
  if (reference->HasPrevious() || reference->GetNextIndex() != 0)
    return false;
  bool open = false;
  // FormalParameterOf requires the second argument, but its result is not used here. Where no
  // formal parameter is found, the reference counts as an ordinary read.
  const TFunctionParameter *formal = FormalParameterOf(reference, open);
  if (!formal)
    return false;
  const uint8_t mode = formal->GetParameterMode();
  return mode == TFunctionParameter::ModeVar || mode == TFunctionParameter::ModeOut ||
         TypeIsPointerLike(ResolvedTypeOf(formal->GetTypeReference()));
}

bool IsForControl(const TReference *reference) {
  const auto *loop = EntityAs<TFor>(reference->GetParent());
  return loop && SameEntity(loop->GetVariable(), reference);
}

// The part is followed by "Init" on a dynamic list.
bool FollowedByListInit(const TReference *reference) {
  const TReference *next = reference->GetNext();
  return next && next->IsListTypeInit();
}

// Every reference the declaration recorded from its own unit, in source
// order.
std::vector<TReference *> OwnUnitReferences(const TDeclaration *declaration) {
  std::vector<TReference *> references;
  const TCodeEntityList *list = declaration ? declaration->GetReferences() : nullptr;
  for (int32_t at = 0; at < EntityListCount(list); ++at)
    if (auto *reference = EntityAs<TReference>(list->GetItem(at)))
      references.push_back(reference);
  // Uses the same line and column order as StartsAfter, so warnings come out in source order. The
  // stable sort keeps the recorded order for references at the same position.
  std::stable_sort(references.begin(), references.end(), [](const TReference *a, const TReference *b) {
    const TSourcePosition x = a->GetSourcePosition();
    const TSourcePosition y = b->GetSourcePosition();
    return x.Line != y.Line ? x.Line < y.Line : x.StartColumn < y.StartColumn;
  });
  return references;
}

bool ResultIsRecord(const TFunctionHeader *header) {
  const TFunctionHeader *primary = header->GetPrimaryHeader();
  return EntityAs<TRecordDeclaration>(ResolvedTypeOf(primary->GetTypeReference())) != nullptr;
}

// The type may be named on the declaration or on the implementation, so either header is enough.
bool HasResultType(const TFunctionHeader *header) {
  const TFunctionHeader *primary = header->GetPrimaryHeader();
  return header->GetFunctionKind() == TFunctionKind::Function &&
         (primary->GetTypeReferenceIndex() != 0 || header->GetTypeReferenceIndex() != 0);
}

} // namespace

std::string FillIn(std::string_view format, std::initializer_list<std::string> names) {
  std::string text(format);
  size_t from = 0;
  for (const std::string &name : names) {
    // Searching on from the end of the inserted name keeps a "%s" within a name from being filled.
    // HidesVirtualMethod with TB.Run and TA gives: Method "TB.Run" hides virtual method in the
    // base class "TA". Surplus names are dropped, and surplus slots stay as they are.
    const size_t at = text.find("%s", from);
    if (at == std::string::npos)
      break;
    text.replace(at, 2, name);
    from = at + name.size();
  }
  return text;
}

// The constructor chosen decides the subject: IsSubject looks at FVariable first and applies the
// rules for a function's result only when it is null. The pointers are merely kept, so the
// entities must outlive the flow object.
TAssignmentFlow::TAssignmentFlow(const TVariable *variable, const TBlock *block)
    : FVariable(variable), FBlock(block) {}

TAssignmentFlow::TAssignmentFlow(const TFunctionHeader *function, const TBlock *block)
    : FFunction(function), FBlock(block) {}

// Callers pass the primary header, which is also what both pushes onto FEntered store, so a
// declaration and its implementation count as one routine.
bool TAssignmentFlow::Entered(const TFunctionHeader *header) const {
  return std::any_of(FEntered.begin(), FEntered.end(),
                     [&](const TFunctionHeader *entered) { return SameEntity(entered, header); });
}

bool TAssignmentFlow::IsSubject(const TReference *part) const {
  // Only the first part of a chain can be the subject. In a.x the x is a member, even if its name
  // is that of the variable or is "result".
  if (!part || part->HasPrevious())
    return false;
  if (FVariable)
    return SameEntity(part->GetDeclaration(), FVariable);
  // A function's result: "Result", or the function's own name as the
  // target of an assignment.
  if (part->IsResultReference() || rtl::SameText(part->GetName(), "result"))
    return true;
  // Anywhere but as a target, the function's own name is a call to itself and says nothing about
  // the result.
  return FFunction && AssignmentWithTarget(part) && rtl::SameText(part->GetName(), FFunction->GetName());
}

bool TAssignmentFlow::PassesSubjectByReference(const TExpression *argument) const {
  const TReference *single = argument ? argument->GetSingleReference() : nullptr;
  return single && single->GetNextIndex() == 0 && IsSubject(single) && PassedByReference(single);
}

// Tells whether a call to this routine gives the subject a value, by walking the routine's body as
// a whole.
bool TAssignmentFlow::RoutineAssigns(const TFunctionHeader *header) {
  const TFunctionHeader *primary = header->GetPrimaryHeader();
  const TFunctionHeader *implementation = primary->GetImplementationHeader();
  // A routine that is already being walked answers no. That ends the recursion, and the assignment
  // then has to be found elsewhere in its body.
  if (!implementation || !primary->HasBody() || Entered(primary))
    return false;
  // Only routines declared directly in the subject's block are followed; calls to others are taken
  // as not assigning.
  if (!SameEntity(DeclaringBlock(primary), FBlock) && !SameEntity(DeclaringBlock(implementation), FBlock))
    return false;
  // Inside a nested function "Result" is that function's own.
  if (FFunction && implementation->GetFunctionKind() == TFunctionKind::Function)
    return false;
  const TBlock *block = implementation->GetBlock();
  if (!block)
    return false;
  // The answer holds for every call: kept, so that each read of the
  // subject does not walk the routine's body again.
  for (const auto &[known, assigns] : FRoutines)
    if (SameEntity(known, primary))
      return assigns;
  // The routine stays on the stack only while its body is read, so the push and the pop must
  // remain paired. The null reference asks about the body up to its end.
  FEntered.push_back(primary);
  const bool assigns = Assigns(block->GetBody(), nullptr);
  FEntered.pop_back();
  FRoutines.emplace_back(primary, assigns);
  return assigns;
}

bool TAssignmentFlow::ChainAssigns(const TReference *first) {
  // A bare "inherited" calls the inherited method with the same arguments,
  // and the function takes its result.
  if (FFunction && first && !first->HasPrevious() && first->GetNextIndex() == 0 &&
      rtl::SameText(first->GetName(), "inherited"))
    return true;
  // Goes through a chain such as a.b(c).d from left to right. Init on the subject, an argument
  // that writes to it, or a call to a nested routine that assigns it each settles the answer.
  for (const TReference *part = first; part; part = part->GetNext()) {
    if (part->HasPrevious() && IsSubject(part->GetPrevious()) && part->IsListTypeInit())
      return true;
    for (int32_t at = 0; at < part->GetArgumentCount(); ++at) {
      const TExpression *argument = part->GetArgument(at);
      if (PassesSubjectByReference(argument) || AssigningCall(argument))
        return true;
    }
    if (const auto *header = EntityAs<TFunctionHeader>(part->GetDeclaration()); header && RoutineAssigns(header))
      return true;
  }
  return false;
}

bool TAssignmentFlow::AssigningCall(const TExpression *expression) {
  if (!expression)
    return false;
  for (int32_t at = 0; at < expression->GetTermCount(); ++at) {
    const TCodeEntity *term = expression->GetTerm(at);
    if (const auto *operation = EntityAs<TOperator>(term)) {
      // The right side of an "or" may be skipped when the left side is true, so the terms after it
      // prove nothing. In "Fill(x) or Get(x)", Fill can count, but Get is not looked at. Other
      // operators are passed over and the search goes on.
      if (operation->GetCode() == OperatorOr)
        return false;
      continue;
    }
    if (const auto *inner = EntityAs<TExpression>(term)) {
      if (AssigningCall(inner))
        return true;
    } else if (const auto *reference = EntityAs<TReference>(term); reference && ChainAssigns(reference)) {
      return true;
    }
  }
  return false;
}

// True when control is known not to run on past the statement. A no only means that this was not
// shown, so callers must not read it as "continues".
bool TAssignmentFlow::AlwaysLeaves(const TStatement *statement) const {
  if (!statement)
    return false;
  switch (statement->GetEntityKind()) {
  case TEntityKind::ReturnStatement:
  case TEntityKind::RaiseStatement:
    return true;
  // One statement that leaves is enough, because the ones after it are not reached.
  case TEntityKind::CompoundStatement: {
    const TCodeEntityList *list = static_cast<const TCompoundStatement *>(statement)->GetStatements();
    for (int32_t at = 0; at < EntityListCount(list); ++at)
      if (AlwaysLeaves(EntityAs<TStatement>(list->GetItem(at))))
        return true;
    return false;
  }
  case TEntityKind::With:
    return AlwaysLeaves(static_cast<const TWith *>(statement)->GetBody());
  // These loops run their body before the first test, so a body that leaves makes the loop leave.
  // A while loop may skip its body and falls to the default.
  case TEntityKind::Repeat:
  case TEntityKind::DoWhile:
    return AlwaysLeaves(static_cast<const TControlStatement *>(statement)->GetStatement());
  case TEntityKind::If: {
    const auto *branch = static_cast<const TIf *>(statement);
    // Without an else part the second call gets null and answers no, so both branches must be
    // there and both must leave.
    return AlwaysLeaves(branch->GetStatement()) && AlwaysLeaves(branch->GetElseStatement());
  }
  case TEntityKind::Case: {
    const auto *selection = static_cast<const TCase *>(statement);
    const TCodeEntityList *selectors = selection->GetSelectors();
    for (int32_t at = 0; at < EntityListCount(selectors); ++at) {
      const auto *selector = EntityAs<TCaseSelector>(selectors->GetItem(at));
      if (!selector || !AlwaysLeaves(selector->GetStatement()))
        return false;
    }
    // Every selector has left by this point. A case without an else part still answers no, since a
    // value may match none of the labels.
    return AlwaysLeaves(selection->GetElseStatement());
  }
  case TEntityKind::TryStatement:
    return AlwaysLeaves(static_cast<const TTryStatement *>(statement)->GetBody());
  default:
    return false;
  }
}

// Tells whether the subject has a value when control reaches the reference or, with a null
// reference, when the statement is done. A no means that it could not be shown. Except where a
// case needs the reference's place, the walk relies on source order alone.
bool TAssignmentFlow::Assigns(const TStatement *statement, const TReference *reference) {
  if (!statement || StartsAfter(statement, reference))
    return false;
  switch (statement->GetEntityKind()) {
  case TEntityKind::Assignment: {
    const auto *assignment = static_cast<const TAssignment *>(statement);
    // A read inside the assignment happens before its store.
    const TReference *target = assignment->GetTarget();
    // In x := x + 1 the read of x lies inside the assignment, so this store does not count for it;
    // only what came before does.
    if (target && target->GetNextIndex() == 0 && IsSubject(target) && !Inside(reference, assignment))
      return true;
    return AssigningCall(assignment->GetValue());
  }
  case TEntityKind::ReturnStatement:
    // Returning a value sets the function's result. For a variable the statement changes nothing.
    return FFunction && static_cast<const TReturnStatement *>(statement)->GetValueIndex() != 0;
  case TEntityKind::CompoundStatement: {
    const TCodeEntityList *list = static_cast<const TCompoundStatement *>(statement)->GetStatements();
    for (int32_t at = 0; at < EntityListCount(list); ++at) {
      const auto *inner = EntityAs<TStatement>(list->GetItem(at));
      if (!inner)
        continue;
      if (StartsAfter(inner, reference))
        return false;
      // This test must come before the one for leaving. A return with a value both assigns the
      // result and leaves, and the other order would answer no.
      if (Assigns(inner, reference))
        return true;
      if (AlwaysLeaves(inner))
        return false;
    }
    return false;
  }
  case TEntityKind::With: {
    const auto *with = static_cast<const TWith *>(statement);
    const TCodeEntityList *objects = with->GetExpressions();
    // The objects are evaluated before the body runs, so a call among them that assigns the
    // subject settles the matter first.
    for (int32_t at = 0; at < EntityListCount(objects); ++at)
      if (AssigningCall(EntityAs<TExpression>(objects->GetItem(at))))
        return true;
    return Assigns(with->GetBody(), reference);
  }
  case TEntityKind::While: {
    const auto *loop = static_cast<const TWhile *>(statement);
    // The condition runs at least once, so a call in it counts. The body may run zero times, so
    // what it assigns counts only for a read within that same body.
    if (AssigningCall(loop->GetCondition()))
      return true;
    return Inside(reference, loop->GetStatement()) && Assigns(loop->GetStatement(), reference);
  }
  case TEntityKind::DoUntil: {
    // Tested before each pass, as a while loop: the body may never run.
    const auto *loop = static_cast<const TDoUntil *>(statement);
    if (AssigningCall(loop->GetCondition()))
      return true;
    return Inside(reference, loop->GetStatement()) && Assigns(loop->GetStatement(), reference);
  }
  case TEntityKind::Repeat:
  case TEntityKind::DoWhile:
    // The body runs at least once, so its assignments also hold for reads after the loop.
    return Assigns(static_cast<const TControlStatement *>(statement)->GetStatement(), reference);
  case TEntityKind::For: {
    const auto *loop = static_cast<const TFor *>(statement);
    // Inside the body the control variable has its value. After the loop neither it nor anything
    // the body assigned is taken as set, since the body may not have run.
    if (!Inside(reference, loop->GetStatement()))
      return false;
    return IsSubject(loop->GetVariable()) || Assigns(loop->GetStatement(), reference);
  }
  case TEntityKind::If: {
    const auto *branch = static_cast<const TIf *>(statement);
    if (AssigningCall(branch->GetCondition()))
      return true;
    const bool thenAssigns = Assigns(branch->GetStatement(), reference);
    const bool elseAssigns = Assigns(branch->GetElseStatement(), reference);
    if (thenAssigns && elseAssigns)
      return true;
    if (!thenAssigns && !elseAssigns)
      return false;
    // With only one branch assigning, a read inside the statement gets no answer from here.
    // AssignedBefore has already asked the statements nearer to the read on its way up.
    if (Inside(reference, branch))
      return false;
    // One assigning branch is enough when the other always leaves. After "if a then x := 1 else
    // raise", x has a value wherever control goes on.
    return (thenAssigns && AlwaysLeaves(branch->GetElseStatement())) ||
           (elseAssigns && AlwaysLeaves(branch->GetStatement()));
  }
  case TEntityKind::Case: {
    const auto *selection = static_cast<const TCase *>(statement);
    if (AssigningCall(selection->GetExpression()))
      return true;
    // A read inside one branch is not reached through the others.
    if (Inside(reference, selection))
      return false;
    bool someAssigns = false;
    const TCodeEntityList *selectors = selection->GetSelectors();
    for (int32_t at = 0; at < EntityListCount(selectors); ++at) {
      const auto *selector = EntityAs<TCaseSelector>(selectors->GetItem(at));
      const TStatement *body = selector ? selector->GetStatement() : nullptr;
      const bool assigns = Assigns(body, reference);
      // A single branch that neither assigns nor leaves lets control pass without a value, which
      // decides the answer.
      if (!assigns && !AlwaysLeaves(body))
        return false;
      someAssigns = someAssigns || assigns;
    }
    // Without an else part, a value that matches no label goes past every branch.
    const TStatement *otherwise = selection->GetElseStatement();
    if (!otherwise)
      return false;
    // When the else part leaves, at least one branch must really have assigned; branches that all
    // leave give no value to anyone.
    return Assigns(otherwise, reference) || (someAssigns && AlwaysLeaves(otherwise));
  }
  case TEntityKind::FunctionCall:
    return AssigningCall(static_cast<const TFunctionCall *>(statement)->GetExpression());
  case TEntityKind::OnException: {
    const TStatement *handler = static_cast<const TOnException *>(statement)->GetHandler();
    // A handler runs only when its exception is raised, so its assignments count for a read within
    // it and for nothing after it.
    return Inside(reference, handler) && Assigns(handler, reference);
  }
  case TEntityKind::TryStatement: {
    const auto *attempt = static_cast<const TTryStatement *>(statement);
    const TStatement *guarded = attempt->GetBody();
    const TStatement *handler = attempt->GetFinallyStatement();
    const bool handlerAssigns = Assigns(handler, reference);
    // The protected part can break off before its assignment. For a read after the try it
    // therefore counts only if the handler also assigns or always leaves, or if the handler is a
    // finally part, past which control goes on only when the protected part was completed.
    if (Assigns(guarded, reference))
      return !reference || handlerAssigns || Inside(reference, guarded) || AlwaysLeaves(handler) ||
             (attempt->IsFinally() && !Inside(reference, handler));
    if (!handlerAssigns)
      return false;
    // A finally part runs on every way out of the protected part.
    if (attempt->IsFinally() && !Inside(reference, guarded))
      return true;
    // Only the handler assigns here, and it may not have run, so the answer is yes just for a read
    // inside it.
    return Inside(reference, handler);
  }
  default:
    return false;
  }
}

// Judges a read in a nested routine by the state at each of that routine's calls. A routine
// without any calls answers yes, because the loop finds nothing against it, and so its reads give
// no warning.
bool TAssignmentFlow::AssignedBeforeEveryCall(const TFunctionHeader *routine) {
  const TFunctionHeader *primary = routine->GetPrimaryHeader();
  if (Entered(primary))
    return true; // a call from inside the routine comes after the call that entered it
  std::vector<TReference *> calls = OwnUnitReferences(primary);
  // Calls may be bound to either header, so both lists are needed. The comparison keeps one list
  // from being added twice when both are the same entity.
  if (const TFunctionHeader *implementation = primary->GetImplementationHeader();
      implementation && !SameEntity(implementation, primary)) {
    std::vector<TReference *> more = OwnUnitReferences(implementation);
    calls.insert(calls.end(), more.begin(), more.end());
  }
  // While the calls are examined the routine is on the stack, so a call from its own body gets the
  // early yes above instead of recursing without end.
  FEntered.push_back(primary);
  bool assigned = true;
  for (const TReference *call : calls)
    if (!AssignedBefore(call)) {
      assigned = false;
      break;
    }
  FEntered.pop_back();
  return assigned;
}

// Climbs from the read towards the subject's block. In "begin x := 1; if a then Show(x) end" the
// call and the if find nothing, and the enclosing compound then finds x := 1 before the read.
bool TAssignmentFlow::AssignedBefore(const TReference *reference) {
  for (const TCodeEntity *at = reference->GetParent(); at; at = at->GetParent()) {
    if (const auto *statement = EntityAs<TStatement>(at)) {
      if (Assigns(statement, reference))
        return true;
      continue;
    }
    const auto *block = EntityAs<TBlock>(at);
    if (!block)
      continue;
    // Reaching the subject's own block means that no statement around the read could show an
    // assignment. A block that does not lie inside it ends the climb in the same way.
    if (SameEntity(block, FBlock) || !block->IsInside(FBlock))
      return false;
    // A routine nested in the subject's block: what matters is the state
    // at each of its calls.
    const TFunctionHeader *routine = RoutineOf(block);
    // Where no routine is found for the block, the answer is yes and no warning follows.
    return !routine || AssignedBeforeEveryCall(routine);
  }
  return false;
}

void AnalyseVariable(TVariable *variable, TBlock *block) {
  const std::vector<TReference *> references = OwnUnitReferences(variable);
  // A variable without references is the business of WarnVariable, which reports it as unused.
  if (references.empty())
    return;
  // One flow object serves all the references, so the answers kept for nested routines are worked
  // out once for the variable.
  TAssignmentFlow flow(variable, block);
  bool onlyWritten = true;
  for (TReference *reference : references) {
    if (AssignmentWithTarget(reference))
      continue;
    // Cleared before the exemptions below, so use as a loop counter or as a var argument also
    // rules out the "never used" report.
    onlyWritten = false;
    // A loop's control variable is set by the loop, and a counter that
    // nothing reads is no wasted value.
    if (IsForControl(reference))
      continue;
    if (PassedByReference(reference) || FollowedByListInit(reference))
      continue;
    if (!flow.AssignedBefore(reference))
      reference->Warning(FillIn(msg::VariableMightNotBeInitialized, {variable->GetName()}),
                         reference->GetSourcePosition());
  }
  // Past this point every reference is a plain assignment target. Each one gets its own warning,
  // so three assignments without a read give three.
  if (!onlyWritten)
    return;
  for (TReference *reference : references)
    reference->Warning(FillIn(msg::ValueNeverUsed, {variable->GetName()}), reference->GetSourcePosition());
}

void AnalyseResult(TFunctionHeader *header) {
  // The body hangs on the implementation header; a routine without a separate one serves as its
  // own implementation.
  TFunctionHeader *implementation = header->GetImplementationHeader();
  if (!implementation)
    implementation = header;
  TBlock *block = implementation->GetBlock();
  if (!block || implementation->IsJavaScript())
    return;
  // Records are left out because Result.X := 1 has a target of two parts, which Assigns does not
  // count, so a result filled field by field would be reported.
  if (HasResultType(header) && !ResultIsRecord(header)) {
    TAssignmentFlow flow(header->GetPrimaryHeader(), block);
    if (!flow.Assigns(block->GetBody(), nullptr))
      implementation->Warning(FillIn(msg::ResultMightNotBeInitialized, {implementation->GetName()}),
                              implementation->GetSourcePosition());
  }
  // Nested routines are visited whether or not the outer one has a result, and the recursion
  // reaches those nested deeper.
  const TNamedEntityList *nested = block->GetFunctions();
  for (int32_t at = 0; at < EntityListCount(nested); ++at)
    if (auto *routine = EntityAs<TFunctionHeader>(nested->GetItem(at)); routine && routine->OwnsBody())
      AnalyseResult(routine);
}

} // namespace bravel::compiler::binder
