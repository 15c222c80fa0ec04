// The validator's warnings: declarations never used, overrides that lower
// visibility and methods that hide virtual ones, functions without a result
// type, object methods called through a class, and the definite-assignment
// analysis of local variables and function results. Each reports through
// TCodeEntity::Warning; none stops a build.
#pragma once

namespace bravel::compiler::model {
class TBlock;
class TField;
class TFunctionHeader;
class TReference;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::compiler::binder {

void WarnHeader(model::TFunctionHeader *header);
void WarnField(model::TField *field);
void WarnVariable(model::TVariable *variable);
// The variable analysis of every variable of the block.
void WarnBlock(model::TBlock *block);
// After the call checks of a reference.
void WarnClassMethodCall(model::TReference *reference);

} // namespace bravel::compiler::binder
