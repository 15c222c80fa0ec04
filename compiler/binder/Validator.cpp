#include "compiler/binder/Validator.h"

#include "compiler/binder/ValidatorWarnings.h"

namespace bravel::compiler::binder {

namespace {

thread_local bool TWarningsEnabled = false;

} // namespace

void TValidator::Validate(model::TCodeEntity *entity) { (void)entity; }
void TValidator::ValidateHeader(model::TFunctionHeader *header) { (void)header; }
void TValidator::ValidateReference(model::TReference *reference) { (void)reference; }

void TValidatorEx::Validate(model::TCodeEntity *entity) { TValidator::Validate(entity); }
void TValidatorEx::ValidateHeader(model::TFunctionHeader *header) { TValidator::ValidateHeader(header); }
void TValidatorEx::ValidateReference(model::TReference *reference) { TValidator::ValidateReference(reference); }

void SetWarningsEnabled(bool enabled) { TWarningsEnabled = enabled; }
bool WarningsEnabled() { return TWarningsEnabled; }

void ValidateEntity(model::TCodeEntity *entity) { (void)entity; }

} // namespace bravel::compiler::binder
