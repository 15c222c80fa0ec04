// The Pascal loader's routines: headings, parameter lists, directives, and
// routine declarations with and without body.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/loaders/Messages.h"

namespace bravel::compiler::loaders {

using namespace model;

TFunctionHeader *TPascalLoader::ParseRoutineHeading(TCodeEntity *, bool) { return nullptr; }
void TPascalLoader::ParseParameters(TFunctionHeader *) {}
void TPascalLoader::ParseDirective(TFunctionHeader *) {}
void TPascalLoader::ParseRoutineDeclaration(TBlock *) {}
void TPascalLoader::ParseRoutineWithBody(TBlock *) {}
void TPascalLoader::ParseMethodHeadings(TTypeDeclaration *, TNamedEntityList *, uint8_t) {}

} // namespace bravel::compiler::loaders
