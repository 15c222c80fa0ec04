/*
 * Moves a select between the query model and the designer's field grid. TSQLGridWriter copies the
 * model's expressions into grid columns and keeps a clone of each in FColumns under the same
 * index, so that GROUP BY, ORDER BY and criteria can find a column already written. TSQLGridReader
 * goes the other way: it builds SQL text from the cells, parses it into a scratch select and moves
 * the finished clauses into the target. TSQLGridCellAutoCorrect runs the reader's ReadFields on a
 * query of its own to test one edited cell and to find a free name for it.
 */
#include "dbdesign/SQLGridReader.h"

#include "database/Database.h"
#include "database/query/SQLFunctionLibrary.h"
#include "database/query/SQLObjects.h"
#include "database/query/SQLText.h"
#include "dbdesign/LogicMinimizer.h"
#include "dbdesign/QueryFieldGrid.h"
#include "dbdesign/SQLReader.h"
#include "foundation/BRUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::query::TSQLExpression;
using database::query::TSQLObject;
using database::query::TSQLObjectKind;
using database::query::TSQLOrderByExpression;
using database::query::TSQLOrdinarySelect;
using database::query::TSQLQuery;
using database::query::TSQLReference;

namespace {

// The loop stops only at the null pointer that ends the array, so a list passed here must have
// one.
bool ContainsAny(const std::string &text, const char *const *parts) {
  for (; *parts; ++parts)
    if (text.find(*parts) != std::string::npos)
      return true;
  return false;
}

// An operand as an expression of its own (a copy).
std::unique_ptr<TSQLExpression> AsExpression(const TSQLObject &operand) {
  // An expression is cloned as it is; any other operand, such as a bare reference, becomes the
  // single operand of a new expression, so that FindColumn and AddColumn can take both alike.
  if (operand.ObjectKind() == TSQLObjectKind::Expression)
    return static_cast<const TSQLExpression &>(operand).Clone();
  auto expression = std::make_unique<TSQLExpression>();
  expression->Owner = operand.Owner;
  expression->Database = operand.Database;
  expression->AddOperand(operand.CloneObject());
  return expression;
}

std::string SQLOf(TSQLObject &object) { return object.GetSQL(false, false); }

// A cell whose text is wrapped in one pair of parentheses that close each
// other loses them.
std::string WithoutOuterParentheses(const std::string &cell) {
  // Trimmed for the test only: a cell that keeps its parentheses is returned with its spaces.
  const std::string text = rtl::Trim(cell);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')')
    return cell;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The first ")" that brings the depth back to 0 decides. In "(a)+(b)" it stands at index 2 of
    // 7 characters, so the cell stays; in "(a+b)" it is the last character and "a+b" is left. One
    // call removes one pair: "((a))" gives "(a)".
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth == 0)
      return i == text.size() - 1 ? rtl::Trim(text.substr(1, text.size() - 2)) : cell;
  }
  // Reached when the depth does not return to 0, as in "((a)".
  return cell;
}

// The cast rests on IsOrdinary. Callers must handle null: the writer leaves the grid empty, the
// reader makes a new select.
TSQLOrdinarySelect *OrdinarySelectOf(TSQLQuery &query) {
  if (!query.IsOrdinary())
    return nullptr;
  return static_cast<TSQLOrdinarySelect *>(query.GetSelect());
}

} // namespace

std::string AggregateName(const std::string &text) {
  if (text.empty())
    return {};
  // The result is the library's own name and not the text passed in, so the Total cell and the SQL
  // built from it agree. A function of another kind counts as no aggregate.
  const auto *function = database::query::SQLFunctionLibrary().FindFunction(text);
  if (!function || function->Kind != database::query::fkAggregate)
    return {};
  return function->Name;
}

std::string ColumnSQLText(TQueryFieldGrid &grid, int col, std::string &alias, const std::string *given) {
  std::string text = given ? *given : grid.GetCellText(col, qrField);
  alias.clear();
  // "Cost : Price*2" gives the alias "Cost" and the text "Price*2". Without a colon the alias
  // stays empty.
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    alias = rtl::Trim(text.substr(0, colon));
    text = rtl::Trim(text.substr(colon + 1));
  }
  if (text.empty())
    return {};
  static const char *const Operators[] = {"+", "-", "*", "/", "||", ")", "(", ",", "\"", ".", nullptr};
  // Text with one of these marks is taken as SQL and passes untouched; any other text goes to
  // QuoteName as one name.
  if (!ContainsAny(text, Operators))
    text = foundation::QuoteName(text, '"', '"');
  const std::string table = grid.GetCellText(col, qrTable);
  // The table goes on before the aggregate is wrapped around: table T, field Price and total Sum
  // give Sum(T.Price), apart from quoting, and not T.Sum(Price).
  if (grid.TableNamesVisible() && !table.empty())
    text = database::query::detail::QuoteIdentifier(grid.Database, table) + "." + text;
  if (grid.TotalsVisible()) {
    const std::string aggregate = AggregateName(grid.GetCellText(col, qrTotal));
    if (!aggregate.empty())
      text = aggregate + "(" + text + ")";
  }
  return text;
}

std::string GetExpressionDisplayText(TSQLExpression &expression, const std::string &alias) {
  std::string text;
  TSQLReference *reference = expression.SingleReference();
  // Only a plain qualified column is cut to its name, because the writer puts the qualifier into
  // the Table cell. A call keeps its full SQL, as the name alone would lose the arguments.
  if (reference && reference->Kind == database::query::rkIdentifier && !reference->Qualifier.empty() &&
      reference->Arguments.empty())
    text = reference->Name;
  else
    text = SQLOf(expression);
  return alias.empty() ? text : alias + " : " + text;
}

// ---------------------------------------------------------------------------
// Writer

TSQLGridWriter::~TSQLGridWriter() = default;

// A column counts as an aggregate by its Total cell or by the expression written for it. The
// second test catches an aggregate whose Total cell holds another text, such as TotalExpression.
bool TSQLGridWriter::IsAggregateColumn(int col) const {
  if (!AggregateName(Grid.GetCellText(col, qrTotal)).empty())
    return true;
  if (col < 0 || size_t(col) >= FColumns.size())
    return false;
  const auto kind = FColumns[size_t(col)]->AggregateKind();
  return kind == database::query::akAggregate || kind == database::query::akInvalid;
}

bool TSQLGridWriter::IsGroupColumn(int col) const { return Grid.GetCellText(col, qrTotal) == TotalGroupBy; }

// The index of the clone in FColumns is also the grid column, so the two must grow together from
// 0. The index is returned even when the grid has no such column; callers compare it with ColCount
// before they write cells.
int TSQLGridWriter::AddColumn(const TSQLExpression &expression, const std::string &alias, bool shown) {
  const int col = int(FColumns.size());
  FColumns.push_back(expression.Clone());
  TSQLExpression &written = *FColumns.back();
  TSQLExpression *shownExpression = &written;
  std::unique_ptr<TSQLExpression> argument;
  if (Grid.TotalsVisible()) {
    const auto kind = written.AggregateKind();
    if (kind == database::query::akInvalid) {
      Grid.SetCellText(col, qrTotal, TotalExpression);
    } else if (kind == database::query::akAggregate) {
      TSQLReference *call = written.IsSingleReference() ? written.SingleReference() : nullptr;
      const std::string name = call ? AggregateName(call->Name) : std::string();
      if (!name.empty()) {
        // A lone aggregate call is split over the cells: for Sum(T.Price) the Total cell gets the
        // function name, Field shows Price and Table shows T. FColumns keeps the whole call, so
        // ORDER BY Sum(T.Price) still finds this column.
        Grid.SetCellText(col, qrTotal, name);
        if (!call->Arguments.empty())
          shownExpression = call->Arguments.front().get();
      } else {
        Grid.SetCellText(col, qrTotal, TotalExpression);
      }
    }
  }
  if (col >= Grid.ColCount())
    return col;
  Grid.SetCellText(col, qrField, GetExpressionDisplayText(*shownExpression, alias));
  TSQLReference *reference = shownExpression->SingleReference();
  // Only a reference without arguments names a table; for a call or a compound expression the cell
  // is set to empty text.
  Grid.SetCellText(col, qrTable, reference && reference->Arguments.empty() ? reference->Qualifier : std::string());
  if (shown)
    Grid.SetCellText(col, qrShow, "true");
  return col;
}

// Returns the first column with the same expression that the clause may use, or -1, after which
// the callers add a hidden column. GROUP BY passes over aggregates. With totals on, ORDER BY and
// HAVING accept only aggregate or grouped columns, and WHERE accepts only the others.
int TSQLGridWriter::FindColumn(const TSQLExpression &expression, TFindMode mode) {
  database::TDatabase *database = Grid.Database;
  if (mode == fmOrder && database && database->OrderByPosition()) {
    TSQLReference *number = expression.SingleReference();
    if (number && number->Kind == database::query::rkLiteral && number->Arguments.empty()) {
      // atoi gives 0 for a literal without leading digits, such as CURRENT_DATE; the item is then
      // searched for as an expression below.
      const int n = std::atoi(number->Name.c_str());
      if (n > 0) {
        if (database->OrderByHiddenColumns())
          return n;
        // Positions count shown columns from 1: with columns 0 and 2 shown and 1 hidden, position
        // 2 is column 2.
        int seen = 0;
        for (int col = 0; col < int(FColumns.size()); ++col)
          if (Grid.IsColumnShown(col) && ++seen == n)
            return col;
        return n;
      }
    }
  }
  const bool totals = Grid.TotalsVisible();
  for (int col = 0; col < int(FColumns.size()); ++col) {
    const bool aggregate = IsAggregateColumn(col), group = IsGroupColumn(col);
    if (mode == fmGroup && aggregate)
      continue;
    if (totals) {
      if (mode == fmOrder && !aggregate && !group)
        continue;
      if (mode == fmWhere && (aggregate || group))
        continue;
      if (mode == fmHaving && !aggregate && !group)
        continue;
    }
    if (FColumns[size_t(col)]->SameAs(expression))
      return col;
  }
  return -1;
}

int TSQLGridWriter::AddCriterion(TSQLObject &factor, int row, TFindMode mode) {
  if (factor.ObjectKind() != TSQLObjectKind::Expression)
    return -1;
  auto &comparison = static_cast<TSQLExpression &>(factor);
  if (comparison.Operators.empty() || comparison.ExpressionKind() != database::query::ekComparison)
    return -1;
  // The left operand picks the column: T.Price > 5 looks for T.Price under the rules of the mode
  // and adds it hidden when no column fits.
  std::unique_ptr<TSQLExpression> left = AsExpression(*comparison.Operands[0]);
  int col = FindColumn(*left, mode);
  if (col < 0)
    col = AddColumn(*left, {}, false);
  std::string text;
  const uint8_t op = comparison.Operators[0]->Kind;
  // The operands of BETWEEN are value, low and high, as the SQL reader stores them. An equality
  // drops its operator because ParseSQLCriteria reads a bare value as equal: T.Price = 5 shows as
  // "5", T.Price > 5 as "> 5".
  if (comparison.Operands.size() == 3 && op == database::query::opBetween)
    text = "Between " + SQLOf(*comparison.Operands[1]) + " AND " + SQLOf(*comparison.Operands[2]);
  else if (op == database::query::opEqual)
    text = SQLOf(*comparison.Operands[1]);
  else
    text = database::query::OperatorText(op) + " " + SQLOf(*comparison.Operands[1]);
  if (comparison.Sign == database::query::sgNot)
    text = "NOT " + text;
  if (col >= Grid.ColCount() || row >= Grid.RowCount())
    return col;
  const std::string old = Grid.GetCellText(col, row);
  // Two factors on one column share the cell: "> 5" and "< 9" become "> 5 and < 9", which the
  // criteria parser reads back as two comparisons of that column.
  Grid.SetCellText(col, row, old.empty() ? text : old + " and " + text);
  return col;
}

void TSQLGridWriter::AddCriteria(TSQLExpression *condition, TFindMode mode) {
  if (!condition)
    return;
  // The operands of the result are alternatives, one grid row each, and the factors within an
  // alternative belong together by AND. The alternatives a = 1 and b = 2, then a = 3, put 1 and 2
  // side by side in the first row and 3 under a in the next.
  std::unique_ptr<TSQLExpression> normal = MinimizeExpression(condition);
  if (!normal)
    return;
  int row = qrCriteria;
  for (auto &alternative : normal->Operands) {
    std::vector<TSQLObject *> factors;
    // A conjunction, or an expression without operators, is opened into its factors; anything
    // else, such as a lone comparison, is a single factor.
    if (alternative->ObjectKind() == TSQLObjectKind::Expression &&
        (static_cast<TSQLExpression &>(*alternative).Operators.empty() ||
         static_cast<TSQLExpression &>(*alternative).ExpressionKind() == database::query::ekConjunction)) {
      for (auto &factor : static_cast<TSQLExpression &>(*alternative).Operands)
        factors.push_back(factor.get());
    } else {
      factors.push_back(alternative.get());
    }
    for (TSQLObject *factor : factors) {
      const int col = AddCriterion(*factor, row, mode);
      if (col >= 0 && col < Grid.ColCount() && mode == fmWhere && Grid.TotalsVisible())
        Grid.SetCellText(col, qrTotal, TotalWhere);
    }
    ++row;
  }
}

void TSQLGridWriter::Execute() {
  // Both are cleared together, since column numbers in FColumns and in the grid must match.
  Grid.ClearAllCells();
  FColumns.clear();
  TSQLOrdinarySelect *select = OrdinarySelectOf(Query);
  if (!select)
    return;
  // Must come before the first AddColumn, which splits an aggregate into Total and Field cells
  // only while the Total row shows.
  if (!select->GroupBy.empty())
    Grid.SetRowVisible(qrTotal, true);
  // Fields come first and take the columns from 0 in select order; later clauses reuse them and
  // add hidden columns only where none matches.
  for (auto &field : select->Fields)
    if (field->Expression && !field->IsStar())
      AddColumn(*field->Expression, field->Alias, true);
  // Grouping comes before ORDER BY and the criteria because FindColumn looks for TotalGroupBy in
  // the Total cell to accept or refuse a column.
  for (auto &item : select->GroupBy) {
    int col = FindColumn(*item, fmGroup);
    if (col < 0)
      col = AddColumn(*item, {}, false);
    if (col < Grid.ColCount())
      Grid.SetCellText(col, qrTotal, TotalGroupBy);
  }
  for (auto &item : select->OrderBy) {
    if (!item->Expression)
      continue;
    int col = FindColumn(*item->Expression, fmOrder);
    if (col < 0) {
      col = AddColumn(*item->Expression, {}, false);
      if (col < Grid.ColCount())
        Grid.SetCellText(col, qrTotal, TotalExpression);
    }
    if (col < Grid.ColCount())
      Grid.SetCellText(col, qrSort, item->Direction == 1 ? SortDescending : SortAscending);
  }
  AddCriteria(select->Where.get(), fmWhere);
  if (Grid.TotalsVisible())
    AddCriteria(select->Having.get(), fmHaving);
  // Runs last, since a criteria cell can still grow by " and " until then, and parentheses can be
  // judged only on the finished text.
  for (int col = 0; col < Grid.ColCount(); ++col)
    for (int row = qrField; row < Grid.RowCount(); ++row) {
      const std::string cell = Grid.GetCellText(col, row);
      const std::string stripped = WithoutOuterParentheses(cell);
      if (stripped != cell)
        Grid.SetCellText(col, row, stripped);
    }
}

// ---------------------------------------------------------------------------
// Reader

void TSQLGridReader::ReadFields(TSQLOrdinarySelect &select, int editedCol, const std::string *editedText,
                                bool ignoreOthersErrors) {
  const int last = Grid.GetMaxColumnUsed();
  // The second test lets the loop reach an edited column that stands just behind the last used
  // one. With editedCol -1 no column counts as edited.
  for (int col = 0; col <= last || col == editedCol; ++col) {
    const bool edited = col == editedCol && editedText && !editedText->empty();
    if (!edited && (!Grid.IsColumnUsed(col) || !Grid.IsColumnShown(col)))
      continue;
    std::string alias;
    const std::string text = ColumnSQLText(Grid, col, alias, edited ? editedText : nullptr);
    if (text.empty())
      continue;
    try {
      // Level 2 reads one comparison or arithmetic expression. An "and" or "or" behind it is left
      // over and raises an error in the parser's end check.
      std::unique_ptr<TSQLExpression> expression = ParseSQLExpression(Grid.Database, &select, text, 2);
      if (expression)
        select.AddField(std::move(expression), alias);
    } catch (const rtl::Exception &) {
      // While one cell is being checked, errors in other columns do not block it; its own error
      // still goes out.
      if (!ignoreOthersErrors || col == editedCol)
        throw;
    }
  }
}

void TSQLGridReader::Execute() {
  Grid.EndEditing(true);
  TSQLOrdinarySelect *target = OrdinarySelectOf(Query);
  if (!target)
    target = Query.NewSelect(true);
  // Everything is read into a scratch select first, so that a column that
  // does not read leaves the model as it was.
  TSQLOrdinarySelect scratch;
  scratch.Owner = target->Owner;
  scratch.Database = Query.Database;
  ReadFields(scratch, -1, nullptr, false);
  database::TDatabase *database = Grid.Database;
  const bool totals = Grid.TotalsVisible();
  const int last = Grid.GetMaxColumnUsed();
  // Gives the column's SQL with table and aggregate but without the alias. An empty Field cell
  // gives null, and the callers skip the column.
  auto read = [&](int col, int level) {
    std::string alias;
    const std::string text = ColumnSQLText(Grid, col, alias);
    return text.empty() ? nullptr : ParseSQLExpression(database, &scratch, text, level);
  };
  // Hidden columns are grouped too: IsColumnShown is not asked here, so a select can group by a
  // column it does not return.
  if (totals)
    for (int col = 0; col <= last; ++col)
      if (Grid.IsColumnUsed(col) && Grid.GetCellText(col, qrTotal) == TotalGroupBy)
        if (auto item = read(col, 0))
          scratch.GroupBy.push_back(std::move(item));
  // Without a database, hidden columns and free expressions may be sorted by, and positions are
  // not used.
  const bool unselected = !database || database->OrderByHiddenColumns();
  const bool expressions = !database || database->OrderByExpression();
  const bool positions = database && database->OrderByPosition();
  for (int col = 0; col <= last; ++col) {
    if (!Grid.IsColumnUsed(col) || (!unselected && !Grid.IsColumnShown(col)))
      continue;
    const std::string sort = Grid.GetCellText(col, qrSort);
    if (sort != SortAscending && sort != SortDescending)
      continue;
    std::unique_ptr<TSQLExpression> item = read(col, 0);
    if (!item)
      continue;
    // A compound expression that the database does not take in ORDER BY is replaced by its
    // position. With columns 0 and 2 shown and 1 hidden, sorting column 2 gives position 2. A
    // hidden column has no position and is left out.
    if (!expressions && !item->IsSingleReference()) {
      if (!positions || !Grid.IsColumnShown(col))
        continue;
      int position = 0;
      for (int c = 0; c <= col; ++c)
        if (Grid.IsColumnUsed(c) && Grid.IsColumnShown(c))
          ++position;
      item = ParseSQLExpression(database, &scratch, std::to_string(position), 0);
    }
    auto order = std::make_unique<TSQLOrderByExpression>();
    order->Owner = &scratch;
    order->Database = Query.Database;
    order->Direction = sort == SortDescending ? 1 : 0;
    order->SetExpression(std::move(item));
    scratch.OrderBy.push_back(std::move(order));
  }
  // Builds WHERE for false and HAVING for true: cells of a row are joined by AND, rows by OR. An
  // aggregate column, or with totals on a grouped one, belongs to HAVING, any other to WHERE, so
  // no cell is used in both.
  auto condition = [&](bool having) -> std::unique_ptr<TSQLExpression> {
    std::vector<std::unique_ptr<TSQLExpression>> rows;
    for (int row = qrCriteria; row < Grid.RowCount(); ++row) {
      auto rowExpression = std::make_unique<TSQLExpression>();
      rowExpression->Database = Query.Database;
      for (int col = 0; col <= last; ++col) {
        if (!Grid.IsColumnUsed(col))
          continue;
        const std::string total = Grid.GetCellText(col, qrTotal);
        const bool whereColumn =
            AggregateName(total).empty() && !(totals && total == TotalGroupBy);
        if (whereColumn == having)
          continue;
        const std::string criteria = Grid.GetCellText(col, row);
        if (criteria.empty())
          continue;
        std::string alias;
        std::unique_ptr<TSQLExpression> criterion =
            ParseSQLCriteria(database, rowExpression.get(), criteria, ColumnSQLText(Grid, col, alias));
        if (!criterion)
          continue;
        // A cell such as "1 or 2" is parenthesised before it is joined to its neighbours, since
        // AND binds tighter than its OR.
        if (criterion->Operators.empty() || criterion->ExpressionKind() != database::query::ekComparison)
          criterion->Parenthesised = true;
        if (!rowExpression->Operands.empty())
          rowExpression->AddOperator(database::query::opAnd);
        rowExpression->AddOperand(std::move(criterion));
      }
      if (!rowExpression->Operands.empty())
        rows.push_back(std::move(rowExpression));
    }
    if (rows.empty())
      return nullptr;
    if (rows.size() == 1) {
      if (rows[0]->Operands.size() == 1) {
        // A single cell needs no row around it: the criterion, which ParseSQLCriteria returned as
        // an expression, is released from the row and becomes the clause.
        std::unique_ptr<TSQLExpression> single(static_cast<TSQLExpression *>(rows[0]->Operands[0].release()));
        return single;
      }
      return std::move(rows[0]);
    }
    auto result = std::make_unique<TSQLExpression>();
    result->Database = Query.Database;
    // With 1 under a and 2 under b in one row and 3 under a in the next, the result is ((a = 1)
    // AND (b = 2)) OR (a = 3).
    for (auto &row : rows) {
      row->Parenthesised = true;
      if (row->Operands.size() > 1)
        for (auto &criterion : row->Operands)
          if (criterion->ObjectKind() == TSQLObjectKind::Expression)
            static_cast<TSQLExpression &>(*criterion).Parenthesised = true;
      if (!result->Operands.empty())
        result->AddOperator(database::query::opOr);
      result->AddOperand(std::move(row));
    }
    return result;
  };
  std::unique_ptr<TSQLExpression> where = condition(false);
  std::unique_ptr<TSQLExpression> having = condition(true);

  // Everything read: the grid's clauses replace the select's.
  auto adopt = [target](TSQLObject *object) {
    // Moving an object does not change its Owner link. Without this the moved items would still
    // point to the scratch select, which ends with this call.
    if (object)
      object->Owner = target;
  };
  target->Fields.clear();
  target->GroupBy.clear();
  target->OrderBy.clear();
  for (auto &field : scratch.Fields) {
    adopt(field.get());
    target->Fields.push_back(std::move(field));
  }
  for (auto &item : scratch.GroupBy) {
    adopt(item.get());
    target->GroupBy.push_back(std::move(item));
  }
  for (auto &item : scratch.OrderBy) {
    adopt(item.get());
    target->OrderBy.push_back(std::move(item));
  }
  // A lone criterion was parsed with its row expression as owner, and that row is gone by now.
  adopt(where.get());
  adopt(having.get());
  target->Where = std::move(where);
  target->Having = std::move(having);
  scratch.Fields.clear();
  target->BuildPorts();
  Query.BuildPorts();
}

// ---------------------------------------------------------------------------
// Auto-correct

namespace {

std::unique_ptr<TSQLQuery> CheckerQuery(TQueryFieldGrid &grid) {
  auto query = std::make_unique<TSQLQuery>(grid.Database, "QueryCheck", nullptr);
  if (grid.WriteDiagram)
    grid.WriteDiagram(*query);
  // Check uses the result of OrdinarySelectOf without a null test, so the query must have an
  // ordinary select from the start.
  if (!query->IsOrdinary())
    query->NewSelect(true);
  return query;
}

} // namespace

TSQLGridCellAutoCorrect::TSQLGridCellAutoCorrect(TQueryFieldGrid &grid)
    : detail::TOwnQueryHolder{CheckerQuery(grid)}, TSQLGridReader(grid, *FQuery) {}

TSQLGridCellAutoCorrect::~TSQLGridCellAutoCorrect() {
  FQuery->ClearFields();
}

// Works on the checker's own query and leaves the designer's model alone. text goes in as typed
// and may come back with a name before it.
bool TSQLGridCellAutoCorrect::Check(int col, int row, std::string &text, std::string &message) {
  if (row != qrField)
    return true;
  auto &select = *OrdinarySelectOf(*FQuery);
  // ReadFields only adds, so the fields of the last check must go first.
  select.Fields.clear();
  try {
    ReadFields(select, col, &text, true);
  } catch (const rtl::Exception &error) {
    message = error.Message();
    return false;
  }
  // The search for a free name reads the select's ports, so they must match the fields just read.
  select.BuildPorts();
  FQuery->BuildPorts();
  std::string alias;
  const std::string sql = ColumnSQLText(Grid, col, alias, &text);
  if (!alias.empty() || sql.empty())
    return true;
  std::unique_ptr<TSQLExpression> expression = ParseSQLExpression(Grid.Database, &select, sql, 2);
  if (!expression)
    return true;
  std::string prefix;
  TSQLReference *single = expression->SingleReference();
  if (expression->IsSingleReference() && single->IsLiteral())
    prefix = "Const";
  else if (!expression->IsSingleReference())
    prefix = "Expr";
  else
    return true;
  auto taken = [&](const std::string &name) {
    for (auto &port : select.Ports)
      if (foundation::IsSameText(port->Name, name))
        return true;
    return false;
  };
  int n = 1;
  // Takes the first free number: with ports Expr1 and Expr3 the new name is Expr2.
  while (taken(prefix + std::to_string(n)))
    ++n;
  // A table left in the cell would be put before the whole expression by ColumnSQLText.
  Grid.SetCellText(col, qrTable, {});
  // "Price*2" comes back as "Expr1:Price*2". A later check finds the alias before the colon and
  // leaves the text as it is.
  text = prefix + std::to_string(n) + ":" + rtl::Trim(text);
  return true;
}

} // namespace bravel::dbdesign
