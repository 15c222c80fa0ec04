// The SQL function library: the function names the query model recognises
// in query text, with their kinds and argument counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::database::query {

// Function kinds; callers pass sets of them as bit masks (FunctionKindBit).
enum TSQLFunctionKind : uint8_t { fkAggregate = 0, fkScalar = 1 };
using TSQLFunctionKinds = uint8_t;
constexpr TSQLFunctionKinds FunctionKindBit(TSQLFunctionKind kind) { return TSQLFunctionKinds(1u << kind); }
inline constexpr TSQLFunctionKinds AggregateFunctions = FunctionKindBit(fkAggregate);
inline constexpr TSQLFunctionKinds AnyFunction = FunctionKindBit(fkAggregate) | FunctionKindBit(fkScalar);

class TSQLFunction : public foundation::TBRObject {
public:
  TSQLFunction(std::string name, int argumentCount, TSQLFunctionKind kind)
      : Name(std::move(name)), ArgumentCount(argumentCount), Kind(kind) {}

  std::string Name;
  int ArgumentCount;
  TSQLFunctionKind Kind;
};

// Answers of CheckFunctionCall.
enum TFunctionCallCheck : int { fcUnknown = 0, fcMismatch = 1, fcValid = 2 };

// The fixed list. It holds no state beyond the list, so any thread may ask.
class TSQLFunctionLibrary : public foundation::TBRObject {
public:
  TSQLFunctionLibrary();

  // Names compare ignoring case; the first qualifying entry decides.
  bool IsFunctionOfKind(std::string_view name, TSQLFunctionKinds kinds) const;
  TFunctionCallCheck CheckFunctionCall(std::string_view name, int argumentCount, TSQLFunctionKinds kinds) const;
  const TSQLFunction *FindFunction(std::string_view name) const;
  const std::vector<std::unique_ptr<TSQLFunction>> &Functions() const { return FFunctions; }

private:
  std::vector<std::unique_ptr<TSQLFunction>> FFunctions;
};

// The process-wide library. The program makes it at start-up and frees it at
// shut-down; until then (tools, tests) the first use makes it.
TSQLFunctionLibrary &SQLFunctionLibrary();
void CreateSQLFunctionLibrary();
void FreeSQLFunctionLibrary();

} // namespace bravel::database::query
