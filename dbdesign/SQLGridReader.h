// Between the query field grid and the select of the query model: the
// writer puts a select into the grid when a query opens, the reader builds
// the select's fields, GROUP BY, ORDER BY, WHERE and HAVING from the grid
// (the designer has written the sources and joins before), and the
// auto-correct checks a typed Field cell and names its expression.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bravel::database::query {
class TSQLExpression;
class TSQLObject;
class TSQLQuery;
class TSQLOrdinarySelect;
} // namespace bravel::database::query

namespace bravel::dbdesign {

class TQueryFieldGrid;

// The SQL text of a column (the Field cell, or text when given) and its
// alias: "Alias : text" splits at the first ":", a plain name is quoted
// when it needs it, the Table cell qualifies it while the Table row shows,
// and an aggregate Total wraps it while the Total row shows.
std::string ColumnSQLText(TQueryFieldGrid &grid, int col, std::string &alias, const std::string *text = nullptr);

// The Field cell's text of an expression: the name alone for a qualified
// column, else the expression's SQL; "Alias : " before it with an alias.
std::string GetExpressionDisplayText(database::query::TSQLExpression &expression, const std::string &alias);

// An aggregate function name of the SQL function library, in the library's
// spelling; empty for any other text.
std::string AggregateName(const std::string &text);

class TSQLGridWriter {
public:
  TSQLGridWriter(TQueryFieldGrid &grid, database::query::TSQLQuery &query) : Grid(grid), Query(query) {}
  ~TSQLGridWriter();

  // A union or a query without an ordinary select leaves the grid empty.
  void Execute();

private:
  enum TFindMode { fmGroup, fmOrder, fmWhere, fmHaving };
  int AddColumn(const database::query::TSQLExpression &expression, const std::string &alias, bool shown);
  int FindColumn(const database::query::TSQLExpression &expression, TFindMode mode);
  int AddCriterion(database::query::TSQLObject &factor, int row, TFindMode mode);
  void AddCriteria(database::query::TSQLExpression *condition, TFindMode mode);
  bool IsAggregateColumn(int col) const;
  bool IsGroupColumn(int col) const;

  TQueryFieldGrid &Grid;
  database::query::TSQLQuery &Query;
  std::vector<std::unique_ptr<database::query::TSQLExpression>> FColumns;
};

class TSQLGridReader {
public:
  TSQLGridReader(TQueryFieldGrid &grid, database::query::TSQLQuery &query) : Grid(grid), Query(query) {}
  virtual ~TSQLGridReader() = default;

  // Raises the SQL reader's error; the select's grid clauses are rebuilt
  // only when every column read.
  void Execute();

protected:
  // Reader step 2: every used, shown column (the column edited with its new
  // text) read into fields of the select.
  void ReadFields(database::query::TSQLOrdinarySelect &select, int editedCol, const std::string *editedText,
                  bool ignoreOthersErrors);

  TQueryFieldGrid &Grid;
  database::query::TSQLQuery &Query;
};

namespace detail {
// The checker's own model, made before the reader that fills it.
struct TOwnQueryHolder {
  std::unique_ptr<database::query::TSQLQuery> FQuery;
};
} // namespace detail

class TSQLGridCellAutoCorrect : private detail::TOwnQueryHolder, public TSQLGridReader {
public:
  explicit TSQLGridCellAutoCorrect(TQueryFieldGrid &grid);
  ~TSQLGridCellAutoCorrect() override;

  // False with message when the edited Field cell does not read; a literal
  // or expression without an alias gets "Const"n or "Expr"n.
  bool Check(int col, int row, std::string &text, std::string &message);
};

} // namespace bravel::dbdesign
