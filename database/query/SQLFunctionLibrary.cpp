// The SQL function library.
#include "database/query/SQLFunctionLibrary.h"

#include <mutex>

#include "foundation/BRUtils.h"

namespace bravel::database::query {

namespace {

struct TFunctionRow {
  const char *Name;
  TSQLFunctionKind Kind;
  int Arguments;
};

// Searched in this order: keep it.
constexpr TFunctionRow FunctionTable[] = {
    {"Sum", fkAggregate, 1},    {"Avg", fkAggregate, 1},     {"Min", fkAggregate, 1},
    {"Max", fkAggregate, 1},    {"Count", fkAggregate, 1},   {"StDev", fkAggregate, 1},
    {"Var", fkAggregate, 1},    {"No", fkScalar, 0},         {"GetDate", fkScalar, 0},
    {"CCur", fkScalar, 1},      {"GenerateGUID", fkScalar, 0}, {"GenerateGUIDEx", fkScalar, 0},
};

// Guards the Library pointer only. The list behind it is not changed after construction, so
// lookups run without the lock.
std::mutex LibraryMutex;
std::unique_ptr<TSQLFunctionLibrary> Library;

// Tests one kind's bit in the set: fkScalar is 1, so its bit is 2, and AggregateFunctions (1) does
// not contain it.
bool InKinds(TSQLFunctionKind kind, TSQLFunctionKinds kinds) { return (kinds & FunctionKindBit(kind)) != 0; }

} // namespace

TSQLFunctionLibrary::TSQLFunctionLibrary() {
  for (const TFunctionRow &row : FunctionTable)
    FFunctions.push_back(std::make_unique<TSQLFunction>(row.Name, row.Arguments, row.Kind));
}

bool TSQLFunctionLibrary::IsFunctionOfKind(std::string_view name, TSQLFunctionKinds kinds) const {
  for (const auto &function : FFunctions)
    if (foundation::IsSameText(function->Name, name) && InKinds(function->Kind, kinds))
      return true;
  return false;
}

// A mismatch does not end the search, because a later entry of the same name could still fit. Sum
// with one argument gives fcValid and with two fcMismatch. A known name of a kind not asked for is
// also a mismatch: CCur checked against AggregateFunctions gives fcMismatch, not fcUnknown.
TFunctionCallCheck TSQLFunctionLibrary::CheckFunctionCall(std::string_view name, int argumentCount,
                                                          TSQLFunctionKinds kinds) const {
  TFunctionCallCheck result = fcUnknown;
  for (const auto &function : FFunctions) {
    if (!foundation::IsSameText(function->Name, name))
      continue;
    if (InKinds(function->Kind, kinds) && function->ArgumentCount == argumentCount)
      return fcValid;
    result = fcMismatch;
  }
  return result;
}

// The result belongs to the library and dies with it in FreeSQLFunctionLibrary.
const TSQLFunction *TSQLFunctionLibrary::FindFunction(std::string_view name) const {
  for (const auto &function : FFunctions)
    if (foundation::IsSameText(function->Name, name))
      return function.get();
  return nullptr;
}

// The lock ends on return while the reference lives on, so the library may be freed only when no
// caller still uses it. A call after that makes a new one.
TSQLFunctionLibrary &SQLFunctionLibrary() {
  std::lock_guard lock(LibraryMutex);
  if (!Library)
    Library = std::make_unique<TSQLFunctionLibrary>();
  return *Library;
}

// Keeps an existing library, so references already handed out stay valid.
void CreateSQLFunctionLibrary() {
  std::lock_guard lock(LibraryMutex);
  if (!Library)
    Library = std::make_unique<TSQLFunctionLibrary>();
}

void FreeSQLFunctionLibrary() {
  std::lock_guard lock(LibraryMutex);
  Library.reset();
}

} // namespace bravel::database::query
