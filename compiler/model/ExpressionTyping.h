// Types of expressions: the type tests the typing rules use, the type of a
// reference part, and the folding of constant expressions.
#pragma once

#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/TypeChecker.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace bravel::compiler::model {

class TProgramme;

// A type declared by the System unit of the programme, by name ignoring
// case; nil without programme or System unit.
TCodeEntity *FindSystemType(const TProgramme *programme, std::string_view name);

// The type of a reference over its whole chain by the built-in rules: they
// type literals (numbers, strings, True and False), parts bound to
// constants, variables, fields, parameters and other containers (their
// declared type), to types, and to set constructors (their set type).
TCodeEntity *GetReferenceType(const TReference *reference);
TCodeEntity *LiteralAndDeclaredType(const TReference *reference);
// The type of one part alone by the built-in rules.
TCodeEntity *GetPartType(const TReference *part);
// The type of a call of Low or High (declarations with the attribute
// "LowHigh") or of an intrinsic with the attribute "Ordinal", from its
// first argument: Low and High of an ordinal type or value give that type
// (a sub-range its bounds' type), of an array with index ranges its first
// index type, of anything else (a string, an open or dynamic array) an
// integer; an "Ordinal" intrinsic gives its argument's type. Answers
// whether the part (the call's argument part or the called name) is such a
// call; type is nil when its argument has no type.
bool OrdinalCallType(const TReference *part, TCodeEntity *&type);

// The value of a constant expression.
struct TFoldedValue {
  enum class TKind : uint8_t { Integer, Real, String, Boolean, Set };
  TKind Kind = TKind::Integer;
  int64_t Integer = 0;
  double Real = 0;
  std::string String;
  bool Boolean = false;
  std::set<int64_t> Set;
};

// Folds a constant expression: number, string and boolean literals,
// constants, set constructors of ordinal values, the unary minus and not,
// and the operators of every group. Nothing when a term is not constant or
// an operation does not apply (a division by zero included).
std::optional<TFoldedValue> FoldConstant(const TExpression *expression);

} // namespace bravel::compiler::model
