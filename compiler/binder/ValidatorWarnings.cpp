#include "compiler/binder/ValidatorWarnings.h"

namespace bravel::compiler::binder {

void WarnHeader(model::TFunctionHeader *header) { (void)header; }
void WarnField(model::TField *field) { (void)field; }
void WarnVariable(model::TVariable *variable) { (void)variable; }
void WarnBlock(model::TBlock *block) { (void)block; }
void WarnClassMethodCall(model::TReference *reference) { (void)reference; }

} // namespace bravel::compiler::binder
