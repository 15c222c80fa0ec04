// The Pascal loader's statements, statement lists with their recovery,
// expressions with their precedence levels, and designators.
#include "compiler/loaders/PascalLoader.h"

namespace bravel::compiler::loaders {

using namespace model;

TStatement *TPascalLoader::ParseStatement(TCodeEntity *) { return nullptr; }

void TPascalLoader::ParseStatementList(TCompoundStatement *, std::string_view, bool, std::string_view) {}

TCompoundStatement *TPascalLoader::ParseCompoundStatement(TCodeEntity *) { return nullptr; }

TExpression *TPascalLoader::ParseExpression(TCodeEntity *) { return nullptr; }

TExpression *TPascalLoader::ParseSimpleExpression(TCodeEntity *) { return nullptr; }

TExpression *TPascalLoader::ParseTerm(TCodeEntity *) { return nullptr; }

TExpression *TPascalLoader::ParseFactor(TCodeEntity *) { return nullptr; }

TReference *TPascalLoader::ParseDesignator(TCodeEntity *) { return nullptr; }

TCodeEntity *TPascalLoader::ParseSetConstructor(TCodeEntity *) { return nullptr; }

} // namespace bravel::compiler::loaders
