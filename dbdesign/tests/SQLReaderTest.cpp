// The SQL reader over texts without a database: the trees it builds, the
// criteria of design-grid columns and its errors with their exact texts.
#include "dbdesign/SQLReader.h"

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/query/QueryModel.h"
#include "dbdesign/SQLModelDump.h"
#include "dbdesign/tests/ReaderFixture.h"

namespace bravel::dbdesign {
namespace {

using namespace database::query;

// Checks the reader with a null database, so names stay as written and no columns are known. Texts
// go in through the parse functions for selects, expressions and criteria; the trees come back as
// an indented dump, as written SQL or by direct inspection, and failures as exact messages. The
// scope member installs the reserved words and the service that holds stored queries, which tests
// fill when they need them.
class SQLReader : public ::testing::Test {
protected:
  // An empty text gives no tree and is shown as "<null>". Parse errors aren't caught here, so they
  // fail the calling test.
  std::string Dump(const std::string &text) {
    auto select = ParseSQLSelect(nullptr, nullptr, text);
    return select ? DumpSQLModel(*select) : "<null>";
  }
  // Returns the message alone, which loses the exception's type and position; tests that need
  // those catch the error themselves.
  std::string Error(const std::string &text) {
    try {
      ParseSQLSelect(nullptr, nullptr, text);
    } catch (const std::exception &error) {
      return error.what();
    }
    return "<no error>";
  }
  testing::TReaderScope Scope;
};

TEST_F(SQLReader, BuildsSelectsFromTheirClauses) {
  struct TCase {
    const char *Text;
    const char *Dump;
  };
  // The brackets in the dumps are the dump's own marks round a name, while those in "[my a]" are
  // quotes in the SQL. The ports lists stay empty because no table columns are known. A closing
  // semicolon is accepted and leaves no trace in the tree.
  const TCase cases[] = {
      {"select a, b from t",
       "select all\n  field\n    expression sign=none\n      name [a]\n  field\n    expression sign=none\n"
       "      name [b]\n  from\n    table [t]\n      ports:\n  ports:\n"},
      {"select * from t", "select all\n  field\n    expression sign=none\n      name [*]\n  from\n    table [t]\n"
                          "      ports:\n  ports:\n"},
      {"select t.* from t as x", "select all\n  field\n    expression sign=none\n      name [t].[*]\n  from\n"
                                 "    table [t] alias=[x]\n      ports:\n  ports:\n"},
      {"SELECT DISTINCT a AS [my a] FROM t y",
       "select distinct\n  field alias=[my a]\n    expression sign=none\n      name [a]\n  from\n"
       "    table [t] alias=[y]\n      ports:\n  ports:\n"},
      {"select all a from t;", "select all\n  field\n    expression sign=none\n      name [a]\n  from\n"
                               "    table [t]\n      ports:\n  ports:\n"},
      {"select a from t order by a desc, b",
       "select all\n  field\n    expression sign=none\n      name [a]\n  from\n    table [t]\n      ports:\n"
       "  order by desc\n    expression sign=none\n      name [a]\n  order by asc\n    expression sign=none\n"
       "      name [b]\n  ports:\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Dump(c.Text), c.Dump);
  }
}

TEST_F(SQLReader, ReadsJoinChainsToTheLeft) {
  // The second join takes the whole join of t1 and t2 as its left side. Each equality in an ON
  // clause becomes a link of its own, so the first join has two, with kind 1 for left and 0 for
  // inner. A link keeps its sides as written: t3.id comes before t1.id.
  const std::string dump = Dump("select a from t1 left join t2 on (t1.id = t2.id) and (t1.k = t2.k) "
                                "inner join t3 on t3.id = t1.id");
  EXPECT_EQ(dump, "select all\n  field\n    expression sign=none\n      name [a]\n  from\n    join\n"
                  "      join\n        table [t1]\n          ports:\n        table [t2]\n          ports:\n"
                  "        link kind=1\n          name [t1].[id]\n          name [t2].[id]\n"
                  "        link kind=1\n          name [t1].[k]\n          name [t2].[k]\n"
                  "      table [t3]\n        ports:\n      link kind=0\n        name [t3].[id]\n"
                  "        name [t1].[id]\n  ports:\n");
}

TEST_F(SQLReader, ReadsOperatorsSignsAndParentheses) {
  struct TCase {
    const char *Where;
    const char *Display;
  };
  // Display is not always the input again: keywords get one spelling, != becomes <>, & becomes +,
  // and a doubled sign cancels, so "not (not a)" leaves "(a)". The sub-select is written over
  // several lines with CRLF breaks.
  const TCase cases[] = {
      {"x between 1 and 5 and y = 2", "x Between 1 AND 5 AND y = 2"},
      {"not a", "NOT a"},
      {"-(-a)", "(a)"},
      {"not (not a)", "(a)"},
      {"-(not a)", "NOT (a)"},
      {"a starting with 'x' or b not containing 'y'", "a Starting With 'x' OR b Not Containing 'y'"},
      {"a not starting with 'x' and b not like 'y%'", "a Not Starting With 'x' AND b Not Like 'y%'"},
      {"a + b * c - d / 2 || 'x' & e", "a + b * c - d / 2 || 'x' + e"},
      {"a != b and c <> d and e is null", "a <> b AND c <> d AND e IS null"},
      {"Sum(x) > 1.5e3 and f() = g(1, 'a')", "Sum(x) > 1.5e3 AND f() = g(1, 'a')"},
      {"a!b!c = x.y", "a!b!c = x.y"},
      {"a = (select max(b) from u)", "a = (SELECT ALL\r\n    max(b)\r\nFROM\r\n    u)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Where);
    auto select = ParseSQLSelect(nullptr, nullptr, std::string("select a from t where ") + c.Where);
    ASSERT_TRUE(select);
    // The cast holds because the fixed start of the text has no union, so the result is an
    // ordinary select.
    auto &ordinary = static_cast<TSQLOrdinarySelect &>(*select);
    ASSERT_TRUE(ordinary.Where);
    EXPECT_EQ(ordinary.Where->GetSQL(false, false), c.Display);
  }
}

TEST_F(SQLReader, BetweenKeepsItsAndInOneComparison) {
  auto expression = ParseSQLExpression(nullptr, nullptr, "x between 1 and 5", 0);
  ASSERT_TRUE(expression);
  // The operands are x, 1 and 5. The AND between the bounds stays an operator of this comparison;
  // taken as a logical AND it would split the expression, and the kind would no longer be a
  // comparison.
  ASSERT_EQ(expression->Operands.size(), 3u);
  ASSERT_EQ(expression->Operators.size(), 2u);
  EXPECT_EQ(expression->Operators[0]->Kind, opBetween);
  EXPECT_EQ(expression->Operators[1]->Kind, opAnd);
  EXPECT_EQ(expression->ExpressionKind(), ekComparison);
}

TEST_F(SQLReader, ReadsUnionsAndGroups) {
  auto select = ParseSQLSelect(nullptr, nullptr,
                               "select a from t union select b from u group by b having count(b) > 1 order by 1");
  ASSERT_TRUE(select);
  ASSERT_EQ(select->ObjectKind(), TSQLObjectKind::UnionSelect);
  // A reference into the tree, valid only while select lives.
  auto &members = static_cast<TSQLUnionSelect &>(*select).Members;
  ASSERT_EQ(members.size(), 2u);
  // A member points back to the union that holds it, not to a copy.
  EXPECT_EQ(members[1]->Owner, select.get());
  EXPECT_EQ(members[1]->GroupBy.size(), 1u);
  ASSERT_TRUE(members[1]->Having);
  EXPECT_EQ(members[1]->Having->GetSQL(false, false), "count(b) > 1");
  // The closing ORDER BY belongs to the union as a whole, whereas GROUP BY and HAVING stay with
  // the second member, where they were written.
  EXPECT_EQ(select->OrderBy.size(), 1u);
  // A PARAMETERS clause in front is read past and adds no fields: of p1, p2 and a, only a counts.
  EXPECT_EQ(ParseSQLSelect(nullptr, nullptr, "parameters p1 text(10), p2 long; select a from t")->FieldCount(), 1);
}

TEST_F(SQLReader, TurnsCriteriaIntoComparisonsOfTheColumn) {
  struct TCase {
    const char *Criteria;
    const char *Expected;
  };
  // The column is put before each comparison. A value without an operator gets an equals sign, so
  // "'A' or 'B'" gives "C = 'A' OR C = 'B'". The AND inside BETWEEN doesn't start a new
  // comparison, and a parenthesis at the start is read as part of a value.
  const TCase cases[] = {
      {"> 1 and < 9", "C > 1 AND C < 9"},
      {"5", "C = 5"},
      {"> 5", "C > 5"},
      {"between 1 and 9", "C Between 1 AND 9"},
      {"'A' or 'B'", "C = 'A' OR C = 'B'"},
      {"like 'A%' or is null", "C Like 'A%' OR C IS null"},
      {"not like 'x%'", "C Not Like 'x%'"},
      {"(1 + 2) * 3", "C = (1 + 2) * 3"},
      {">= t.x", "C >= t.x"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Criteria);
    auto expression = ParseSQLCriteria(nullptr, nullptr, c.Criteria, "C");
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->GetSQL(false, false), c.Expected);
  }
  // The column may carry its table; the dot stays a separator in the written text.
  auto qualified = ParseSQLCriteria(nullptr, nullptr, "< 3", "Orders.Price");
  EXPECT_EQ(qualified->GetSQL(false, false), "Orders.Price < 3");
}

TEST_F(SQLReader, ReportsBadInputWithItsText) {
  struct TCase {
    // A string and not a pointer, because the two deep cases are put together at run time.
    std::string Text;
    const char *Message;
  };
  // The exact texts fix where reading stops. A field needs AS before its alias, so "a x" asks for
  // a comma, though a table takes an alias without it. The two texts with 5000 parentheses test
  // the depth limit in an expression and in a source, as both can nest.
  const TCase cases[] = {
      {"select", "Invalid or incomplete SQL syntax"},
      {"select a from", "Invalid or incomplete SQL syntax"},
      {"select a x from t", "Expected \",\" but found \"x\""},
      {"select a from t1 left outer join t2 on t1.a = t2.a", "Expected \"join\" but found \"outer\""},
      {"select a from t union all select b from u", "Expected \"select\" but found \"all\""},
      {"select a from t where a in (1, 2)", "Unknown token:in"},
      {"select a from t where x between 1", "Syntax error (AND expected)"},
      {"select a from t where x not in (1)", "Syntax error (LIKE, CONTAINING or STARTING WITH expected)"},
      {"select a from t where - -a", "Expected \" \"Identifier\"\" but found \"-\""},
      {"select a from t where a = 1 b", "Unknown token:b"},
      {"select a from t where a = 'open", "Unterminated string"},
      {"select a from t where a = " + std::string(5000, '(') + "1" + std::string(5000, ')'),
       "The SQL text is nested too deeply"},
      {"select a from " + std::string(5000, '(') + "t" + std::string(5000, ')'), "The SQL text is nested too deeply"},
  };
  for (const TCase &c : cases) {
    // Cut to 60 characters, since the nested texts run to more than 10000 and would flood the log.
    SCOPED_TRACE(c.Text.substr(0, 60));
    EXPECT_EQ(Error(c.Text), c.Message);
  }
}

TEST_F(SQLReader, AnEmptyTextGivesNothing) {
  // Empty and blank texts are no error but give null, so a caller must test the result before
  // using it.
  EXPECT_EQ(ParseSQLSelect(nullptr, nullptr, ""), nullptr);
  EXPECT_EQ(ParseSQLSelect(nullptr, nullptr, "  \r\n "), nullptr);
  EXPECT_EQ(ParseSQLExpression(nullptr, nullptr, "", 0), nullptr);
  EXPECT_EQ(ParseSQLCriteria(nullptr, nullptr, "", "C"), nullptr);
  // Reading ends at an unmatched closing parenthesis and returns what came before it.
  EXPECT_NE(ParseSQLSelect(nullptr, nullptr, "select a from t)"), nullptr) << "the caller's parenthesis";
}

TEST_F(SQLReader, ChecksWhatFollowsALoneExpression) {
  // A sort direction may follow a lone expression; another operand may not, as the next case
  // shows.
  EXPECT_NE(ParseSQLExpression(nullptr, nullptr, "a DESC", 0), nullptr);
  // Caught by hand because the line number is checked along with the text; EXPECT_THROW would see
  // just the type.
  try {
    ParseSQLExpression(nullptr, nullptr, "a b", 0);
    FAIL() << "no error";
  } catch (const TSQLError &error) {
    EXPECT_STREQ(error.what(), "The expression you entered contains invalid syntax.\r\n"
                               "You may have entered an operand without an operator");
    EXPECT_EQ(error.Line(), 1);
  }
}

TEST_F(SQLReader, ExpandsStoredQueriesAndStopsAtCircles) {
  // Q1 and Q2 name each other and form the circle, while Q3 reads a plain table and can be
  // expanded.
  Scope.Services.Queries = {{"Q1", "select a from Q2"}, {"Q2", "select a from Q1"}, {"Q3", "select a, b from t"}};
  // Reading Q1 opens Q2, whose text names Q1 again while it is still being read. Without the check
  // this would go on for ever.
  EXPECT_EQ(Error("select a from Q1"), "Circular Query 'Q1'");
  TSQLQuery stored(nullptr, "Q1", nullptr);
  try {
    // Given an empty text, Load falls back on the text stored under the query's own name, which is
    // how this call gets into the circle.
    stored.Load("", false);
    ADD_FAILURE() << "no error";
  } catch (const std::exception &error) {
    EXPECT_STREQ(error.what(), "Circular Query 'Q2'");
  }
  auto select = ParseSQLSelect(nullptr, nullptr, "select q.a from Q3 q");
  ASSERT_TRUE(select);
  auto &source = *static_cast<TSQLOrdinarySelect &>(*select).Sources[0];
  // A source name found among the stored queries becomes a query, not a table. Its ports come from
  // the stored select list, so they are known even without a database.
  ASSERT_EQ(source.ObjectKind(), TSQLObjectKind::Query);
  EXPECT_EQ(source.Alias, "q");
  ASSERT_EQ(source.Ports.size(), 2u);
  EXPECT_EQ(source.Ports[1]->Name, "b");
  // The stored query's select is written inline with generated aliases
  // (its names do not resolve here: the table's columns are not loaded).
  EXPECT_EQ(select->GetSQL(true, false), "SELECT ALL\r\n    q.a\r\nFROM\r\n    (\r\n    SELECT ALL\r\n"
                                         "        a, \r\n        b\r\n    FROM\r\n        t AS T0\r\n"
                                         "    ) AS q");
  EXPECT_EQ(source.Alias, "q") << "the own alias is back";
  // With both flags false the source is written by its name, and the stored text stays out.
  EXPECT_EQ(select->GetSQL(false, false), "SELECT ALL\r\n    q.a\r\nFROM\r\n    Q3 AS q");
}

TEST_F(SQLReader, ALoadedQueryKeepsItsModelWhenTheTextIsBad) {
  TSQLQuery query(nullptr, "Q", nullptr);
  query.Load("select a, b from t where p = x", false);
  ASSERT_TRUE(query.Select);
  // Kept to show that a failed load leaves the very same object in place, not an equal one built
  // again.
  TSQLAbstractSelect *select = query.Select.get();
  EXPECT_EQ(query.Ports.size(), 2u);
  // The four are a, b, p and x.
  EXPECT_EQ(query.Parameters.size(), 4u) << "without columns every name is a parameter";
  // The new text has to parse in full before the old model is let go, or this failure would leave
  // the query empty.
  EXPECT_THROW(query.Load("select a from", false), TSQLError);
  EXPECT_EQ(query.Select.get(), select);
  EXPECT_EQ(query.Ports.size(), 2u);
  EXPECT_EQ(query.Parameters.size(), 4u);
  // An empty text here clears the query, unlike the bad text above, and its ports and parameters
  // go along with the select.
  query.LoadParsed("");
  EXPECT_FALSE(query.Select);
  EXPECT_TRUE(query.Ports.empty());
  EXPECT_TRUE(query.Parameters.empty());
}

TEST_F(SQLReader, SubSelectsCloneThroughTheReader) {
  auto expression = ParseSQLExpression(nullptr, nullptr, "a = (select max(b) from u)", 0);
  ASSERT_TRUE(expression);
  // The copy is compared by its text and by SameAs, so a sub-select lost or changed in copying
  // would show.
  auto copy = expression->Clone();
  EXPECT_EQ(copy->GetSQL(false, false), expression->GetSQL(false, false));
  EXPECT_TRUE(copy->SameAs(*expression));
}

} // namespace
} // namespace bravel::dbdesign

namespace bravel::dbdesign {
namespace {

TEST_F(SQLReader, StoredDefinitionsParseThroughTheModel) {
  // A handle without a driver: names stay unresolved, quoting is the model's.
  auto handle = database::TBVDDatabase::CreateQuiet(std::make_unique<database::TDBAddress>(), false, false, "");
  // The service registered by the fixture hands a definition's text to ParseSQLSelect, so the
  // scope must be in place before this call.
  auto model = database::query::MakeQueryModel(*handle, "select a, b as [Total] from t where a = p", false);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->ResultTableFields().size(), 2u);
  EXPECT_EQ(model->FullSQLText(), "SELECT ALL\r\n    a, \r\n    b AS Total\r\nFROM\r\n    t\r\nWHERE\r\n    a = p");
  // Names are listed in the order they are written and repeats are kept: a and b from the fields,
  // then a and p from the condition.
  EXPECT_EQ(model->ParameterNames(), (std::vector<std::string>{"a", "b", "a", "p"}));
  // The reader's own error type comes through the model unchanged, so callers can still read its
  // line and column.
  EXPECT_THROW(database::query::MakeQueryModel(*handle, "select a from", false), TSQLError);
}

} // namespace
} // namespace bravel::dbdesign
