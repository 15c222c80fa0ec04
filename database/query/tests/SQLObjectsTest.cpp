// The query model built by hand: aggregate classes, negation, SQL layout,
// port naming and the validation of a query's output columns.
#include "database/query/SQLObjects.h"

#include <gtest/gtest.h>

#include "database/query/Messages.h"
#include "platform/rtl/Exception.h"

namespace bravel::database::query {
namespace {

// An expression holding one reference, as the reader makes operands.
std::unique_ptr<TSQLExpression> Term(const std::string &name, TSQLReferenceKind kind = rkIdentifier,
                                     const std::string &qualifier = {}) {
  auto expression = std::make_unique<TSQLExpression>();
  expression->AddOperand(NewReference(name, qualifier, kind));
  return expression;
}

// The list comes by value because its expressions are moved out one by one. The arguments go into
// the reference before the reference itself moves into the expression.
std::unique_ptr<TSQLExpression> Call(const std::string &name, std::vector<std::unique_ptr<TSQLExpression>> args) {
  auto reference = NewReference(name, {}, rkIdentifier);
  for (auto &arg : args)
    reference->AddArgument(std::move(arg));
  auto expression = std::make_unique<TSQLExpression>();
  expression->AddOperand(std::move(reference));
  return expression;
}

// Each side stays an expression of its own, so nested calls build a tree and not one flat list of
// operands.
std::unique_ptr<TSQLExpression> Binary(std::unique_ptr<TSQLExpression> a, uint8_t op,
                                       std::unique_ptr<TSQLExpression> b) {
  auto expression = std::make_unique<TSQLExpression>();
  expression->AddOperand(std::move(a));
  expression->AddOperator(op);
  expression->AddOperand(std::move(b));
  return expression;
}

// A braced initializer would have to copy its elements, which unique_ptr forbids. The fold over
// the comma operator moves them in one at a time, from left to right, so argument order is kept.
template <class... T> std::vector<std::unique_ptr<TSQLExpression>> Args(T... args) {
  std::vector<std::unique_ptr<TSQLExpression>> list;
  (list.push_back(std::move(args)), ...);
  return list;
}

// Code 0 is a good aggregate call, 1 a name that is no function call at all, and 2 a call that is
// wrong. GetDate gets 2 and not 1 because the library knows it, though not as an aggregate.
TEST(TSQLReference, ChecksAggregateCalls) {
  struct TCase {
    const char *Trace;
    std::unique_ptr<TSQLExpression> Expression;
    int Code;
    const char *Message;
  };
  TCase cases[] = {
      {"Sum(Price)", Call("Sum", Args(Term("Price"))), 0, msg::ValidAggregate},
      {"Sum(a, b)", Call("Sum", Args(Term("a"), Term("b"))), 2, msg::InvalidAggregate},
      {"Sum(Sum(Price))", Call("Sum", Args(Call("Sum", Args(Term("Price"))))), 2, msg::NestedAggregate},
      {"GetDate", Term("GetDate"), 2, msg::InvalidAggregate},
      {"Price", Term("Price"), 1, msg::NotAggregate},
  };
  for (TCase &c : cases) {
    SCOPED_TRACE(c.Trace);
    std::string message;
    EXPECT_EQ(c.Expression->SingleReference()->CheckAggregate(message), c.Code);
    EXPECT_EQ(message, c.Message);
  }
}

// A constant beside an aggregate leaves it an aggregate, but a bare column beside one is invalid:
// Sum(Price) + 1 against Sum(Price) + Price. Only literals make a constant here; GetDate() + 1 is
// invalid although it reads no column.
TEST(TSQLExpression, ClassifiesAggregateUse) {
  struct TCase {
    const char *Trace;
    std::unique_ptr<TSQLExpression> Expression;
    TSQLAggregateKind Kind;
  };
  TCase cases[] = {
      {"Price * Quantity", Binary(Term("Price"), opMultiply, Term("Quantity")), akPlain},
      {"Sum(Price) + 1", Binary(Call("Sum", Args(Term("Price"))), opPlus, Term("1", rkLiteral)), akAggregate},
      {"Sum(Price) + Price", Binary(Call("Sum", Args(Term("Price"))), opPlus, Term("Price")), akInvalid},
      {"1 + 2", Binary(Term("1", rkLiteral), opPlus, Term("2", rkLiteral)), akConstant},
      {"GetDate() + 1", Binary(Term("GetDate"), opPlus, Term("1", rkLiteral)), akInvalid},
  };
  for (TCase &c : cases) {
    SCOPED_TRACE(c.Trace);
    EXPECT_EQ(c.Expression->AggregateKind(), c.Kind);
  }
}

TEST(TSQLExpression, NegatesConjunctionsAndComesBackWhenNegatedTwice) {
  auto expression = Binary(Binary(Term("a"), opGreater, Term("1", rkLiteral)), opAnd,
                           Binary(Term("b"), opEqual, Term("'x'", rkLiteral)));
  const std::string original = expression->GetSQL(false, false);
  EXPECT_EQ(original, "a > 1 AND b = 'x'");
  expression->Negate();
  EXPECT_EQ(expression->GetSQL(false, false), "NOT NOT a <= 1 OR NOT b <> 'x'");
  EXPECT_EQ(expression->ExpressionKind(), ekDisjunction);
  // The second negation must give back the exact starting text, so the swapped comparisons, the OR
  // and the NOT marks all have to be undone.
  expression->Negate();
  EXPECT_EQ(expression->GetSQL(false, false), original);

  // A range is one flat expression of three operands and two operators. The opAnd added next
  // separates the bounds and does not join two conditions.
  auto between = Binary(Term("x"), opBetween, Term("1", rkLiteral));
  between->AddOperator(opAnd);
  between->AddOperand(Term("5", rkLiteral));
  between->Negate();
  EXPECT_EQ(between->GetSQL(false, false), "x Between 1 AND 5");

  // 22 is no operator the model knows. Classifying such an expression throws, while writing it
  // still gives text with "unknown" in the operator's place.
  auto bad = Binary(Term("a"), 22, Term("b"));
  EXPECT_THROW(bad->ExpressionKind(), rtl::Exception);
  EXPECT_EQ(bad->GetSQL(false, false), "a unknown b");
}

// The second argument of GetSQL decides how a parameter is written: false gives the quoted name,
// true gives a colon and the bare name. Literals, null and * are not turned into parameters by it.
TEST(TSQLReference, WritesParametersLiteralsAndCalls) {
  auto parameter = NewReference("Start Date", {}, rkIdentifier);
  EXPECT_TRUE(parameter->IsParameter());
  EXPECT_EQ(parameter->GetSQL(false, false), "\"Start Date\"");
  EXPECT_EQ(parameter->GetSQL(false, true), ":Start Date");
  EXPECT_EQ(NewReference("O'Brien", {}, rkString)->GetSQL(false, false), "'O''Brien'");
  EXPECT_EQ(NewReference("1.5e3", {}, rkLiteral)->GetSQL(false, true), "1.5e3");
  EXPECT_EQ(NewReference("null", {}, rkIdentifier)->GetSQL(false, true), "null");
  EXPECT_FALSE(NewReference("*", {}, rkIdentifier)->IsParameter());
  auto count = Call("Count", Args(Term("*")));
  EXPECT_EQ(count->GetSQL(false, true), "Count(*)");
  std::vector<TSQLReference *> parameters;
  count->CollectParameters(parameters);
  EXPECT_TRUE(parameters.empty());
  // A function the library does not know still passes with code 0, and only the message tells of
  // it. Its arguments are searched all the same: City is collected, Upper itself is not.
  auto upper = Call("Upper", Args(Term("City")));
  std::string message;
  EXPECT_EQ(upper->SingleReference()->CheckFunction(AnyFunction, message), 0);
  EXPECT_EQ(message, msg::FunctionNotRecognised);
  upper->CollectParameters(parameters);
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters[0]->Name, "City");
}

// A term without an expression writes a visible marker instead of failing.
TEST(TSQLOrderByExpression, WritesDirectionAndMarksAMissingExpression) {
  TSQLOrderByExpression term;
  EXPECT_EQ(term.GetSQL(false, false), "**ERROR**");
  term.SetExpression(Term("a"));
  term.Direction = 1;
  EXPECT_EQ(term.GetSQL(false, false), "a DESC");
}

// A select over one table whose columns are not loaded (no database): the
// layout does not depend on them.
std::unique_ptr<TSQLOrdinarySelect> ProductsSelect() {
  auto select = std::make_unique<TSQLOrdinarySelect>();
  select->AddField(Term("Name"), {});
  select->AddField(Term("Price"), {});
  select->AddSource(std::make_unique<TSQLTable>(nullptr, "Products", nullptr));
  select->Where = Binary(Term("Price"), opGreater, Term("10", rkLiteral));
  // Where is assigned directly as a member, so its back pointer to the select is set by hand.
  select->Where->Owner = select.get();
  return select;
}

TEST(TSQLOrdinarySelect, WritesOneClausePerLine) {
  auto select = ProductsSelect();
  EXPECT_EQ(select->GetSQL(false, false),
            "SELECT ALL\r\n    Name, \r\n    Price\r\nFROM\r\n    Products\r\nWHERE\r\n    Price > 10");
  // On a single line each break with its indent becomes one space. The list separator already ends
  // in a space, hence the two spaces between "Name," and "Price".
  select->SingleLine = true;
  select->Distinct = 1;
  EXPECT_EQ(select->GetSQL(false, false), "SELECT DISTINCT Name,  Price FROM Products WHERE Price > 10");
  // Without a source the whole text is empty, even though a field is present.
  TSQLOrdinarySelect empty;
  empty.AddField(Term("a"), {});
  EXPECT_EQ(empty.GetSQL(false, false), "");
}

TEST(TSQLUnionSelect, JoinsItsMembers) {
  TSQLUnionSelect select;
  for (int i = 0; i < 2; ++i) {
    auto member = ProductsSelect();
    // Members is a plain list, so the caller sets each member's owner before pushing it.
    member->Owner = &select;
    member->SingleLine = true;
    select.Members.push_back(std::move(member));
  }
  select.SingleLine = true;
  EXPECT_EQ(select.GetSQL(false, false), "SELECT ALL Name,  Price FROM Products WHERE Price > 10 UNION SELECT ALL "
                                         "Name,  Price FROM Products WHERE Price > 10 ");
  // The union is as wide as one member: two members of two fields give 2, not 4.
  EXPECT_EQ(select.FieldCount(), 2);
}

// Two tables sharing a column name get qualified ports on both sides. Where the same column comes
// twice, the first keeps the short name and the second takes the qualifier and a number. An alias
// is used as it stands, and unnamed computed columns become Exp, then Exp_1.
TEST(TSQLAbstractTable, NamesPortsUniquely) {
  struct TCase {
    const char *Trace;
    std::vector<std::pair<std::string, std::string>> Columns; // qualifier, name or "=alias"
    std::vector<std::string> Ports;
  };
  const TCase cases[] = {
      {"two tables", {{"Customers", "Name"}, {"Orders", "Name"}}, {"Customers.Name", "Orders.Name"}},
      {"same column twice", {{"Customers", "Name"}, {"Customers", "Name"}}, {"Name", "Customers.Name_1"}},
      {"alias", {{"Customers", "Name"}, {"", "=Total"}}, {"Name", "Total"}},
      {"computed", {{"", "1"}, {"", "2"}}, {"Exp", "Exp_1"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Trace);
    TSQLOrdinarySelect select;
    // The first character picks the kind of field: "=Total" adds an expression under the alias
    // Total, a digit makes a literal and so a computed column, and anything else is a column with
    // its qualifier. The cast keeps the argument of isdigit from being negative.
    for (const auto &[qualifier, name] : c.Columns) {
      if (name[0] == '=')
        select.AddField(Term("x"), name.substr(1));
      else if (std::isdigit(uint8_t(name[0])))
        select.AddField(Term(name, rkLiteral), {});
      else
        select.AddField(Term(name, rkIdentifier, qualifier), {});
    }
    select.BuildPorts();
    std::vector<std::string> ports;
    for (const auto &port : select.Ports)
      ports.push_back(port->Name);
    EXPECT_EQ(ports, c.Ports);
  }
}

// Validate writes the message only on failure, which the "untouched" text checks. A query with no
// select yet is valid too.
TEST(TSQLQuery, ValidatesOutputColumns) {
  TSQLQuery query(nullptr, "Q", nullptr);
  std::string message = "untouched";
  EXPECT_TRUE(query.Validate(message));
  TSQLOrdinarySelect *select = query.NewSelect(true);
  select->AddField(Term("a"), {});
  EXPECT_TRUE(query.Validate(message)) << "a select without sources is valid";
  // With a source present the query now needs output columns, and its port list is still empty.
  select->AddSource(std::make_unique<TSQLTable>(nullptr, "T", nullptr));
  EXPECT_FALSE(query.Validate(message));
  EXPECT_EQ(message, msg::NoDestinationField);

  // Ports are added by hand so that the test controls their names. Duplicates are found without
  // regard to case, and the message names the later one, "total".
  query.Ports.push_back(std::make_unique<TSQLPort>("Total", nullptr));
  query.Ports.push_back(std::make_unique<TSQLPort>("x", nullptr));
  query.Ports.push_back(std::make_unique<TSQLPort>("total", nullptr));
  EXPECT_FALSE(query.Validate(message));
  EXPECT_EQ(message.rfind("\"total is a duplicate Identifier.\r\n", 0), 0u) << message;
  // An empty name is reported by its column number, counted from 1, so index 2 becomes column 3.
  query.Ports[2]->Name.clear();
  EXPECT_FALSE(query.Validate(message));
  EXPECT_EQ(message, std::string("The text you entered in column 3, requires a unique name.\r\n") +
                         "You can specify a unique name for a query column by inserting the unique name at the "
                         "start of the first row of the column followed by \":\".");
  query.Ports[2]->Name = "y";
  message = "untouched";
  EXPECT_TRUE(query.Validate(message));
  EXPECT_EQ(message, "untouched");
}

// The members have 2 and 3 fields, and a union needs equal widths. BuildPorts runs first because a
// query without ports can fail for that reason instead.
TEST(TSQLQuery, RejectsUnionsOfMismatchedWidth) {
  TSQLQuery query(nullptr, "Q", nullptr);
  auto select = std::make_unique<TSQLUnionSelect>();
  for (int width : {2, 3}) {
    auto member = std::make_unique<TSQLOrdinarySelect>();
    for (int i = 0; i < width; ++i)
      member->AddField(Term("c" + std::to_string(i)), {});
    member->Owner = select.get();
    select->Members.push_back(std::move(member));
  }
  query.SetSelect(std::move(select), true);
  query.BuildPorts();
  std::string message;
  EXPECT_FALSE(query.Validate(message));
  EXPECT_EQ(message, msg::MismatchedFieldCounts);
}

TEST(TSQLQuery, ClearFieldsHandsSourcesBackAlive) {
  auto query = std::make_unique<TSQLQuery>(nullptr, "Q", nullptr);
  TSQLOrdinarySelect *select = query->NewSelect(true);
  select->AddField(Term("a"), {});
  auto join = std::make_unique<TSQLJoin>();
  // Moving the unique_ptr later does not move the join itself, so the owner pointers taken here
  // stay valid after AddSource.
  join->LeftSource = std::make_unique<TSQLTable>(nullptr, "A", join.get());
  join->RightSource = std::make_unique<TSQLTable>(nullptr, "B", join.get());
  select->AddSource(std::move(join));
  select->AddSource(std::make_unique<TSQLTable>(nullptr, "C", nullptr));
  auto sources = query->ClearFields();
  // The query is destroyed before the sources are looked at, which shows that they now belong to
  // the caller alone.
  query.reset();
  // The join is taken apart: its two tables come back in order, followed by C, and the join itself
  // is not among them. Each owner must be cleared, as the former owners are gone.
  ASSERT_EQ(sources.size(), 3u);
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(sources[i]->Owner, nullptr);
    EXPECT_EQ(sources[i]->SourceName(), std::string(1, char('A' + i)));
  }
}

} // namespace
} // namespace bravel::database::query
