// The inline generators' texts handed to the loaders at a unit's injection
// points.
#pragma once

#include <memory>

namespace bravel::compiler::loaders {
class TInlineCodeGenerator;
}

namespace bravel::compiler::codegen {

class TInlineCodeGenerator;

// Wraps a document's inline generator as the loaders' generator of the
// unit: each injection phase asks the magic kind of the same number
// (RunInlineMagic). Owned by the loader that asked for it; used on the
// loader's thread.
std::unique_ptr<loaders::TInlineCodeGenerator> MakeInlineMagic(std::unique_ptr<TInlineCodeGenerator> generator);

} // namespace bravel::compiler::codegen
