// The semantic validator: finds what parsing and binding let through, and
// completes overload resolution by argument types.
#pragma once

namespace bravel::compiler::model {
class TCodeEntity;
class TFunctionHeader;
class TReference;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

// Stateless: any compiling thread may use it, inside its binder's
// semantic-map transaction. Findings go to the entity concerned
// (TCodeEntity::Error and Warning).
class TValidator {
public:
  virtual ~TValidator() = default;
  // The checks of the entity's exact class.
  virtual void Validate(model::TCodeEntity *entity);
  // Nothing here; the warnings of a header in TValidatorEx.
  virtual void ValidateHeader(model::TFunctionHeader *header);
  // A call: the overload its arguments fit, rebinding the reference to it.
  virtual void ValidateReference(model::TReference *reference);
};

// The validator with the warnings of the project option to display
// compiler warnings; with them off it behaves as TValidator.
class TValidatorEx : public TValidator {
public:
  void Validate(model::TCodeEntity *entity) override;
  void ValidateHeader(model::TFunctionHeader *header) override;
  void ValidateReference(model::TReference *reference) override;
};

// The warnings switch of the calling thread's binding run.
void SetWarningsEnabled(bool enabled);
bool WarningsEnabled();
// The process's validator (a TValidatorEx, made on first use and kept until
// the process ends; it holds no state of its own).
TValidator &ProcessValidator();
// The entity walk's check: Validate of the process's validator; an escaping
// exception becomes a validator error at the entity.
void ValidateEntity(model::TCodeEntity *entity);

} // namespace bravel::compiler::binder
