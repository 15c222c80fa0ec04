// The validator's checks, one per entity class it examines; shared by the
// validator's sources only.
#pragma once

#include <string>
#include <vector>

namespace bravel::compiler::model {
class TAssignment;
class TCase;
class TClassDeclaration;
class TCodeEntity;
class TExpression;
class TFor;
class TFunctionCall;
class TFunctionHeader;
class TProperty;
class TReference;
class TReturnStatement;
class TSetElement;
struct TSourcePosition;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

class TValidator;

namespace checks {

// Reports: a TValidatorError, a TCompilerError, a TCompilerWarning.
void ValidatorError(model::TCodeEntity *at, const std::string &text);
void ValidatorErrorAt(model::TCodeEntity *entity, const std::string &text, const model::TSourcePosition &location);
void CompilerError(model::TCodeEntity *at, const std::string &text);
void CompilerWarning(model::TCodeEntity *at, const std::string &text);
// The format with each %s replaced by the next value.
std::string Fill(const std::string &format, const std::vector<std::string> &values);
// A declaration's name; the entity class name for a type without one.
std::string TypeName(const model::TCodeEntity *type);

void ValidateCall(model::TReference *reference);
void ValidateOperands(model::TExpression *expression);
void ValidateFunctionHeader(model::TFunctionHeader *header);
void ValidateSetElement(model::TSetElement *element);
void ValidateClass(model::TClassDeclaration *declaration);
void ValidateAssignment(model::TAssignment *assignment);
void ValidateCallStatement(model::TFunctionCall *call);
void ValidateCondition(model::TExpression *condition, const char *message);
void ValidateFor(model::TFor *loop);
void ValidateCase(model::TCase *statement);
void ValidateReturn(model::TReturnStatement *statement);
void ValidateUnit(model::TUnit *unit, TValidator &validator);
void ValidateProperty(model::TProperty *property);

// The checks against project data, after the unit's own.
void ValidateProjectData(model::TUnit *unit);
void ValidateEventHandlers(model::TUnit *unit);

} // namespace checks
} // namespace bravel::compiler::binder
