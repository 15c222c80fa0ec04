// Serialisation methods, web-method entry code and typed list units of
// server units.
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::codegen {

using namespace model;

void TPascalCodeGenerator::MarkSerialisableTypes() {}

void TPascalCodeGenerator::MarkType(TTypeDeclaration *) {}

void TPascalCodeGenerator::WriteSerialisation(TUnit *) {}

void TPascalCodeGenerator::WriteWebMethodEntries(TUnit *) {}

bool TPascalCodeGenerator::WriteListUnit(TDynaListTypeDeclaration *) { return false; }

} // namespace bravel::compiler::codegen
