// The SQL function library's checks.
#include "database/query/SQLFunctionLibrary.h"

#include <gtest/gtest.h>

namespace bravel::database::query {
namespace {

// Names match without regard to case, so "count" and "GETDATE" are found. A known name with the
// wrong number of arguments or outside the kinds asked for gives fcMismatch: "count" with 2, or
// GetDate among the aggregates. An unknown name gives fcUnknown even for AnyFunction, as "Upper"
// does.
TEST(TSQLFunctionLibrary, ChecksCallsByNameKindAndArgumentCount) {
  struct TCase {
    const char *Name;
    int Arguments;
    TSQLFunctionKinds Kinds;
    TFunctionCallCheck Expected;
  };
  const TCase cases[] = {
      {"count", 1, AggregateFunctions, fcValid},   {"count", 2, AggregateFunctions, fcMismatch},
      {"GetDate", 0, AggregateFunctions, fcMismatch}, {"GETDATE", 0, AnyFunction, fcValid},
      {"CCur", 1, FunctionKindBit(fkScalar), fcValid}, {"Upper", 1, AnyFunction, fcUnknown},
      {"StDev", 1, AnyFunction, fcValid},            {"GenerateGUIDEx", 1, AnyFunction, fcMismatch},
  };
  TSQLFunctionLibrary library;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(library.CheckFunctionCall(c.Name, c.Arguments, c.Kinds), c.Expected);
  }
}

TEST(TSQLFunctionLibrary, TellsAggregatesFromScalarsAndFindsByName) {
  TSQLFunctionLibrary library;
  EXPECT_TRUE(library.IsFunctionOfKind("sum", AggregateFunctions));
  EXPECT_FALSE(library.IsFunctionOfKind("GetDate", AggregateFunctions));
  EXPECT_TRUE(library.IsFunctionOfKind("GetDate", AnyFunction));
  // ASSERT rather than EXPECT, since the next line dereferences the result.
  ASSERT_NE(library.FindFunction("var"), nullptr);
  EXPECT_EQ(library.FindFunction("var")->Name, "Var");
  EXPECT_EQ(library.FindFunction("Nothing"), nullptr);
  // Stops the test on a wrong count before front and back are read; those two pin the library's
  // order.
  ASSERT_EQ(library.Functions().size(), 12u);
  EXPECT_EQ(library.Functions().front()->Name, "Sum");
  EXPECT_EQ(library.Functions().back()->Name, "GenerateGUIDEx");
}

} // namespace
} // namespace bravel::database::query
