// What the Basic and the C#/Java loaders share below the loader base:
// resolved references, directive words and the inline
// script comments of a routine body. Private to the library.
#pragma once

#include "compiler/frontend/SimpleParser.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/BlockEntities.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bravel::compiler::loaders {

// A reference to the declaration, resolved at once (nothing without one).
void ResolveTo(model::TReference *reference, model::TCodeEntity *declaration, bool sameUnit);

// The implementation made from a declaring header is not public, nor is
// anything under it.
void ClearPublic(model::TCodeEntity *entity);

// The comments of the parser that hold inline script ("/*!" ... "!*/").
std::vector<model::TLoaderComment> ScriptComments(const frontend::TAbstractParser &parser);

// The text in lower case (ASCII letters).
std::string LowerText(std::string_view text);

// The words of a directive table, in its order: what the header reader
// accepts.
std::vector<std::string> AcceptedDirectiveWords(std::span<const TDirectiveBits> table);

} // namespace bravel::compiler::loaders
