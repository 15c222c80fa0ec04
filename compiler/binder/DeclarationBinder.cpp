#include "compiler/binder/DeclarationBinder.h"

namespace bravel::compiler::binder {

bool BindReference(model::TReference *reference, uint8_t mode, bool report) {
  (void)reference, (void)mode, (void)report;
  return false;
}

} // namespace bravel::compiler::binder
