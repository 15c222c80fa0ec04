// A query's parameter list made from the names its statement holds and the
// values given to them before.
#include "dbdesign/QueryDesignFrame.h"

#include <gtest/gtest.h>

using namespace bravel;
using namespace bravel::dbdesign;

namespace {

// Runs MergeQueryParameters over a table of cases. A case gives the names a statement holds and
// the parameters known before, and the merged list is flattened by Described to one string per
// parameter and compared with Expected in order. Kind and direction are checked in the loop, since
// those strings don't carry them.
struct TGiven {
  const char *Name, *Value, *Type, *Description;
  bool Set;
};

struct TMergeCase {
  const char *Case;
  std::vector<std::string> Names;
  std::vector<TGiven> Given;
  // Name=value:type:description per parameter, in order.
  std::vector<std::string> Expected;
};

std::string Described(const foundation::TWebParameter &p) {
  return p.Name() + "=" + p.DefaultValue() + ":" + p.DataType() + ":" + p.Description();
}

} // namespace

TEST(QueryParameters, TheStatementsNamesTakeTheValuesGivenBefore) {
  // A name without an earlier value gets type String, an empty value and this text. The quoted
  // word is the query name handed to the merge below, so the two must agree.
  const std::string fresh = "Query parameter defined in \"Towns\"";
  const TMergeCase cases[] = {
      {"new names", {"TOWN", "SINCE"}, {}, {"TOWN=:String:" + fresh, "SINCE=:String:" + fresh}},
      {"a name twice is listed once, as first written", {"Town", "TOWN", "town"}, {}, {"Town=:String:" + fresh}},
      {"a given value, type and description follow the name, whatever its case",
       {"TOWN"},
       {{"town", "London", "Integer", "Town", true}},
       {"TOWN=London:Integer:Town"}},
      {"a parameter without a value set gives nothing",
       {"TOWN"},
       {{"TOWN", "", "Integer", "Old", false}},
       {"TOWN=:String:" + fresh}},
      {"an empty value set is a value", {"TOWN"}, {{"TOWN", "", "String", "Empty", true}}, {"TOWN=:String:Empty"}},
      {"a parameter the statement no longer names goes",
       {"SINCE"},
       {{"TOWN", "London", "String", "Town", true}},
       {"SINCE=:String:" + fresh}},
      {"no names, no parameters", {}, {{"TOWN", "London", "String", "Town", true}}, {}},
  };
  for (const TMergeCase &c : cases) {
    SCOPED_TRACE(c.Case);
    foundation::TWebParameterList given, list;
    for (const TGiven &g : c.Given) {
      // Added with an empty value first; SetDefaultValue runs just for Set. That separates "set to
      // empty", which keeps the description Empty, from "not set", where even the given type
      // Integer is dropped for String.
      foundation::TWebParameter *p = given.AddParameter(foundation::wpkQuery, g.Name, g.Type, "In", "", g.Description, "");
      if (g.Set)
        p->SetDefaultValue(g.Value);
    }
    // What the list held before is replaced.
    list.AddParameter(foundation::wpkMethod, "STALE", "String", "In", "x", "", "");
    MergeQueryParameters(c.Names, "Towns", given, list);
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i) {
      // TOWN with London, Integer and Town reads "TOWN=London:Integer:Town".
      got.push_back(Described(*list[i]));
      EXPECT_EQ(list[i]->ParamKind(), foundation::wpkQuery);
      EXPECT_EQ(list[i]->InOut(), "In");
    }
    EXPECT_EQ(got, c.Expected);
  }
}
