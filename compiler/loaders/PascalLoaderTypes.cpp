// The Pascal loader's type declarations: type sections, the type forms,
// class, interface and record bodies with their members.
#include "compiler/loaders/PascalLoader.h"

namespace bravel::compiler::loaders {

using namespace model;

TTypeDeclaration *TPascalLoader::ParseTypeDeclaration(TCodeEntity *) { return nullptr; }

void TPascalLoader::ParseTypeSection(TBlock *) {}

TReference *TPascalLoader::ParseTypeReference(TCodeEntity *) { return nullptr; }

TTypeDeclaration *TPascalLoader::ParseTypeForm(TCodeEntity *, std::string_view) { return nullptr; }

TClassDeclaration *TPascalLoader::ParseClassType(TCodeEntity *, std::string_view) { return nullptr; }

TInterfaceDeclaration *TPascalLoader::ParseInterfaceType(TCodeEntity *, std::string_view) { return nullptr; }

TFunctionType *TPascalLoader::ParseProceduralType(TCodeEntity *, std::string_view) { return nullptr; }

TArrayTypeDeclaration *TPascalLoader::ParseArrayType(TCodeEntity *, std::string_view) { return nullptr; }

TDynaListTypeDeclaration *TPascalLoader::ParseListType(TCodeEntity *, std::string_view) { return nullptr; }

TSetTypeDeclaration *TPascalLoader::ParseSetType(TCodeEntity *, std::string_view) { return nullptr; }

TFileTypeDeclaration *TPascalLoader::ParseFileType(TCodeEntity *, std::string_view) { return nullptr; }

TRecordDeclaration *TPascalLoader::ParseRecordType(TCodeEntity *, std::string_view) { return nullptr; }

TRecordFieldSection *TPascalLoader::ParseRecordFieldSection(TCodeEntity *) { return nullptr; }

TEnumeratedTypeDeclaration *TPascalLoader::ParseEnumeratedType(TCodeEntity *, std::string_view) { return nullptr; }

TPointerTypeDeclaration *TPascalLoader::ParsePointerType(TCodeEntity *, std::string_view) { return nullptr; }

TSubRangeType *TPascalLoader::ParseSubRangeType(TCodeEntity *, std::string_view) { return nullptr; }

bool TPascalLoader::IsSubRangeAhead() { return false; }

void TPascalLoader::ParseClassFields(TClassDeclaration *, uint8_t) {}

void TPascalLoader::ParseProperty(TTypeDeclaration *, TNamedEntityList *, uint8_t, bool) {}

} // namespace bravel::compiler::loaders
