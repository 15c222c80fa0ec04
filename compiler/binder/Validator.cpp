/*
 * Runs the checks that fit an entity's exact kind and turns an escaping exception into a finding
 * at that entity. The programme binder walks a unit with ValidateEntity, which passes each entity
 * to the one shared TValidatorEx; its Validate runs the base switch first and adds warnings
 * afterwards. The checks themselves are free functions in the checks namespace, and they report
 * through the entity. The sole state is the per-thread warnings switch, so SetWarningsEnabled has
 * to be called on the validating thread before the walk starts.
 */
#include "compiler/binder/Validator.h"

#include "compiler/binder/ValidatorChecks.h"
#include "compiler/binder/ValidatorMessages.h"
#include "compiler/binder/ValidatorWarnings.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"

namespace bravel::compiler::binder {

using namespace model;

namespace {

// Per binding run: the compiler thread and intellisense bind at once.
thread_local bool TWarningsEnabled = false;

} // namespace

void TValidator::Validate(TCodeEntity *entity) {
  if (!entity)
    return;
  switch (entity->GetEntityKind()) {
  case TEntityKind::Reference:
    // A virtual call, so TValidatorEx can add its warning after the same check.
    ValidateReference(static_cast<TReference *>(entity));
    break;
  case TEntityKind::Expression:
    checks::ValidateOperands(static_cast<TExpression *>(entity));
    break;
  case TEntityKind::FunctionHeader:
    checks::ValidateFunctionHeader(static_cast<TFunctionHeader *>(entity));
    break;
  case TEntityKind::SetElement:
    checks::ValidateSetElement(static_cast<TSetElement *>(entity));
    break;
  case TEntityKind::ClassDeclaration:
    checks::ValidateClass(static_cast<TClassDeclaration *>(entity));
    break;
  case TEntityKind::Assignment:
    checks::ValidateAssignment(static_cast<TAssignment *>(entity));
    break;
  case TEntityKind::FunctionCall:
    checks::ValidateCallStatement(static_cast<TFunctionCall *>(entity));
    break;
  case TEntityKind::While:
    // The loop forms and If share one check and differ in the message; an absent condition passes
    // there.
    checks::ValidateCondition(static_cast<TWhile *>(entity)->GetCondition(), msg::WhileNotBoolean);
    break;
  case TEntityKind::DoUntil:
    checks::ValidateCondition(static_cast<TDoUntil *>(entity)->GetCondition(), msg::DoUntilNotBoolean);
    break;
  case TEntityKind::Repeat:
    checks::ValidateCondition(static_cast<TRepeat *>(entity)->GetCondition(), msg::RepeatNotBoolean);
    break;
  case TEntityKind::DoWhile:
    checks::ValidateCondition(static_cast<TDoWhile *>(entity)->GetCondition(), msg::DoWhileNotBoolean);
    break;
  case TEntityKind::If:
    checks::ValidateCondition(static_cast<TIf *>(entity)->GetCondition(), msg::IfNotBoolean);
    break;
  case TEntityKind::For:
    checks::ValidateFor(static_cast<TFor *>(entity));
    break;
  case TEntityKind::Case:
    checks::ValidateCase(static_cast<TCase *>(entity));
    break;
  case TEntityKind::GotoStatement:
    checks::ValidatorError(entity, msg::GotoNotSupported);
    break;
  case TEntityKind::ReturnStatement:
    checks::ValidateReturn(static_cast<TReturnStatement *>(entity));
    break;
  case TEntityKind::Unit:
    // Passes this object along so that the header hook called for the unit's methods and routines
    // reaches the override in TValidatorEx.
    checks::ValidateUnit(static_cast<TUnit *>(entity), *this);
    break;
  case TEntityKind::Property:
    checks::ValidateProperty(static_cast<TProperty *>(entity));
    break;
  default:
    break;
  }
}

void TValidator::ValidateHeader(TFunctionHeader *header) { (void)header; }

void TValidator::ValidateReference(TReference *reference) { checks::ValidateCall(reference); }

void TValidatorEx::Validate(TCodeEntity *entity) {
  TValidator::Validate(entity);
  // The base accepts null and returns, so the null test is needed again before the kind is read.
  if (!entity || !WarningsEnabled())
    return;
  switch (entity->GetEntityKind()) {
  case TEntityKind::Field:
    WarnField(static_cast<TField *>(entity));
    break;
  case TEntityKind::Variable:
    WarnVariable(static_cast<TVariable *>(entity));
    break;
  case TEntityKind::Block:
    WarnBlock(static_cast<TBlock *>(entity));
    break;
  default:
    break;
  }
}

void TValidatorEx::ValidateHeader(TFunctionHeader *header) {
  TValidator::ValidateHeader(header);
  if (WarningsEnabled())
    WarnHeader(header);
}

void TValidatorEx::ValidateReference(TReference *reference) {
  TValidator::ValidateReference(reference);
  // Comes after the base check because that may rebind the reference to another overload; the
  // warning then looks at the routine finally chosen.
  if (WarningsEnabled())
    WarnClassMethodCall(reference);
}

// Affects the calling thread alone; a thread that has not called it reads false.
void SetWarningsEnabled(bool enabled) { TWarningsEnabled = enabled; }
bool WarningsEnabled() { return TWarningsEnabled; }

TValidator &ProcessValidator() {
  // No state of its own (the warnings switch is per thread), so nothing
  // orders its making or freeing against start-up and shut-down.
  static TValidatorEx validator;
  return validator;
}

void ValidateEntity(TCodeEntity *entity) {
  try {
    ProcessValidator().Validate(entity);
  } catch (...) {
    // With a null entity there is no place to report at, so the exception ends here without a
    // finding.
    if (entity)
      checks::ValidatorError(entity, msg::UnknownValidationError);
  }
}

} // namespace bravel::compiler::binder
