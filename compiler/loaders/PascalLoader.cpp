// The Pascal loader's module frame, uses clauses, declaration sections,
// constants and attribute lists, and its answers to the look-ahead slots.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::loaders {

using namespace model;

TPascalLoader::TPascalLoader(TProgramme *programme, TUnit *unit) : TModuleLoader(programme, unit, LanguagePascal) {}

void TPascalLoader::ParseModule(TUnit *) {}
void TPascalLoader::ParseBlock(TBlock *) {}
void TPascalLoader::ParseUsesClause(TUnit *, int) {}
void TPascalLoader::ParseInterfaceDeclarations(TBlock *) {}
void TPascalLoader::ParseDeclaration(TBlock *) {}
void TPascalLoader::ParseAttributes(TDeclaration *) {}
bool TPascalLoader::IsAttributeListStart() { return false; }
void TPascalLoader::ParseLabelSection(TBlock *) {}
void TPascalLoader::ParseConstSection(TBlock *) {}
void TPascalLoader::ParseConstant(TBlock *, bool) {}
TConstantExpression *TPascalLoader::ParseTypedConstantValue(TCodeEntity *, TContainerDeclaration *) { return nullptr; }
TConstantExpression *TPascalLoader::ParseConstantExpression(TCodeEntity *) { return nullptr; }
TConstantExpression *TPascalLoader::ParseStructuredConstant(TCodeEntity *) { return nullptr; }
void TPascalLoader::ParseVarSection(TBlock *) {}
void TPascalLoader::ParseVariableDeclaration(TBlock *, bool) {}
void TPascalLoader::ParseExportsClause(TBlock *) {}
TReference *TPascalLoader::ParseDeclaredType(TCodeEntity *, std::string_view, uint16_t) { return nullptr; }
uint16_t TPascalLoader::InPlaceTypeFormAhead() { return 0; }
bool TPascalLoader::IsPublicContext(TCodeEntity *parent) { return TModuleLoader::IsPublicContext(parent); }

bool TPascalLoader::IsBlockStart() { return IsDeclarationStart() || IsNext("begin"); }
bool TPascalLoader::IsDeclarationStart() { return false; }
bool TPascalLoader::IsConstSectionStart() { return IsNextOneOf({"const", "resourcestring"}); }
bool TPascalLoader::IsConstantStart() { return IsIdentifierNext(); }
bool TPascalLoader::IsConstantValueStart() { return IsNext("(") || IsFactorStart(); }
bool TPascalLoader::IsTypeSectionStart() { return IsNext("type"); }
bool TPascalLoader::IsTypeDeclarationStart() { return IsIdentifierNext() && IsAhead(2, "="); }
bool TPascalLoader::IsRoutineStart() { return false; }
bool TPascalLoader::IsFieldStart() { return IsIdentifierNext(); }
bool TPascalLoader::IsClassTypeStart() { return false; }
bool TPascalLoader::IsAncestorListStart() { return IsNext("("); }
bool TPascalLoader::IsPropertyStart() { return IsNext("property"); }
bool TPascalLoader::IsPropertyIndexStart() { return IsNext("["); }
bool TPascalLoader::IsEnumerationStart() { return IsNext("(") && PeekKind(2) == TTokenKind::Identifier; }
bool TPascalLoader::IsVarSectionStart() { return IsNextOneOf({"var", "threadvar"}); }
bool TPascalLoader::IsVariableStart() { return IsIdentifierNext(); }
bool TPascalLoader::IsFactorStart() { return false; }
bool TPascalLoader::IsDesignatorStart() { return false; }
bool TPascalLoader::IsRelationalOperator() { return IsNextOneOf({"=", ">", "<", "<=", ">=", "<>", "in"}); }
bool TPascalLoader::IsAdditiveOperator() { return IsNextOneOf({"+", "-", "or", "xor"}); }
bool TPascalLoader::IsMultiplicativeOperator() {
  return IsNextOneOf({"*", "/", "div", "mod", "and", "shl", "shr", "is", "as"});
}
bool TPascalLoader::IsSimpleStatementStart() { return false; }
bool TPascalLoader::IsStructuredStatementStart() { return false; }
bool TPascalLoader::IsExceptionHandlerStart() { return IsNextOneOf({"on", "else"}); }
bool TPascalLoader::IsCaseBranchStart() { return IsCaseLabelStart(); }
bool TPascalLoader::IsCaseStart() { return IsNext("case"); }
bool TPascalLoader::IsCaseLabelStart() { return IsFactorStart(); }
bool TPascalLoader::IsLoopStart() { return IsNextOneOf({"repeat", "while", "for"}); }
bool TPascalLoader::IsWhileStart() { return IsNext("while"); }
bool TPascalLoader::IsMethodStart() { return IsRoutineStart(); }
bool TPascalLoader::IsFunctionStart() { return false; }
bool TPascalLoader::IsProcedureStart() { return false; }
bool TPascalLoader::IsDirectiveStart() { return false; }

} // namespace bravel::compiler::loaders
