// The query field grid and its reader and writer over the query model,
// without a database: selects written into the grid and read back, the
// clauses the cells make, the automatic aliases of typed fields and the
// column moves of the grid.
#include "dbdesign/QueryFieldGrid.h"

#include <gtest/gtest.h>

#include "database/query/SQLObjects.h"
#include "dbdesign/SQLGridReader.h"
#include "dbdesign/tests/ReaderFixture.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using namespace database::query;

struct TCell {
  int Col;
  int Row;
  const char *Text;
};

// The fixture holds a grid and a query that have no database behind them. A test usually loads the
// sources, fills cells, saves the grid into the query and compares the text of the clause it is
// after.
class QueryGrid : public ::testing::Test {
protected:
  QueryGrid() : Query(nullptr, "Q", nullptr) {}

  // The sources of the text stay; the grid makes the rest.
  void Sources(const std::string &from) { Query.LoadParsed("SELECT * FROM " + from); }
  // The cast is unchecked, so this may be used only while the query holds a plain select and not a
  // union.
  TSQLOrdinarySelect &Select() { return static_cast<TSQLOrdinarySelect &>(*Query.GetSelect()); }
  std::string Clause(TSQLExpression *expression) { return expression ? expression->GetSQL(false, false) : "<none>"; }
  std::string SQL() { return Select().GetSQL(false, false); }
  void Fill(std::initializer_list<TCell> cells) {
    for (const TCell &cell : cells)
      Grid.SetCellText(cell.Col, cell.Row, cell.Text);
  }
  // Gives the texts of the first columns of a row. Asking for one column more than expected shows
  // that the next one is empty.
  std::vector<std::string> Row(int row, int count) {
    std::vector<std::string> texts;
    for (int col = 0; col < count; ++col)
      texts.push_back(Grid.GetCellText(col, row));
    return texts;
  }

  testing::TReaderScope Scope;
  TQueryFieldGrid Grid;
  TSQLQuery Query;
};

TEST_F(QueryGrid, CriteriaJoinByAndInARowAndByOrBetweenRows) {
  struct TCase {
    std::vector<TCell> Cells;
    const char *Where;
  };
  // A bare value means equality, so 5 becomes O.Qty = 5, and a criterion that starts with an
  // operator gets the field put before it. The field is repeated for each part: "> 1 and < 9"
  // becomes O.Qty > 1 AND O.Qty < 9. Without a table cell, the field is written unqualified.
  const TCase cases[] = {
      {{{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}, {0, qrCriteria, "5"}}, "O.Qty = 5"},
      {{{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}, {0, qrCriteria, "> 5"},
        {1, qrField, "Item"}, {1, qrTable, "O"}, {1, qrCriteria, "'A'"}},
       "O.Qty > 5 AND O.Item = 'A'"},
      {{{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}, {0, qrCriteria, "> 5"},
        {1, qrField, "Item"}, {1, qrTable, "O"}, {1, qrOr, "'A'"}},
       "(O.Qty > 5) OR (O.Item = 'A')"},
      {{{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}, {0, qrCriteria, "> 1 and < 9"},
        {1, qrField, "Item"}, {1, qrTable, "O"}, {1, qrCriteria, "'A'"}, {1, qrOr, "'B'"}},
       "((O.Qty > 1 AND O.Qty < 9) AND (O.Item = 'A')) OR (O.Item = 'B')"},
      {{{0, qrField, "Qty"}, {0, qrShow, "true"}, {0, qrCriteria, "between 1 and 9"}}, "Qty Between 1 AND 9"},
      {{{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}}, "<none>"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Where);
    // The sources are loaded anew for each case, so a Where written by the case before cannot
    // remain. The last case, which has no criteria, depends on this.
    Sources("Orders O");
    Grid.ClearAllCells();
    for (const TCell &cell : c.Cells)
      Grid.SetCellText(cell.Col, cell.Row, cell.Text);
    Grid.SaveToSQLQuery(Query);
    EXPECT_EQ(Clause(Select().Where.get()), c.Where);
  }
}

TEST_F(QueryGrid, SelectsSurviveTheGridAndBack) {
  // Criteria of a row come back in the order of their columns, the rows
  // (the alternatives) in the order they were written.
  struct TCase {
    const char *Text;
    // Set only where the grid writes the query in another order than it was read; null means the
    // text comes back as it stands in Text.
    const char *Written = nullptr;
  };
  // In the case with two texts, Item is selected and takes column 0, and its criterion is put into
  // that column. Qty occurs only in the condition and gets a column behind it, so Item comes first
  // when the row is written back.
  const TCase texts[] = {
      {"SELECT ALL O.Qty, O.Item FROM Orders AS O WHERE O.Qty Between 1 AND 9"},
      {"SELECT ALL O.Item, Sum(O.Price) FROM Orders AS O GROUP BY O.Item"},
      {"SELECT ALL O.Item FROM Orders AS O ORDER BY O.Qty DESC"},
      {"SELECT ALL O.Item FROM Orders AS O WHERE (O.Qty > 5) OR (O.Item = 'A')"},
      {"SELECT ALL O.Item FROM Orders AS O WHERE (O.Item = 'A') OR (O.Qty > 5) OR (O.Qty < 2)"},
      {"SELECT ALL O.Item FROM Orders AS O WHERE O.Qty > 5 AND O.Item = 'A'",
       "SELECT ALL O.Item FROM Orders AS O WHERE O.Item = 'A' AND O.Qty > 5"},
      {"SELECT ALL O.Item FROM Orders AS O WHERE O.Qty = :MINQTY"},
      {"SELECT ALL C.Name, O.Qty FROM Customers AS C INNER JOIN Orders AS O ON C.ID = O.CUSTOMER_ID"},
      {"SELECT ALL O.Item, Sum(O.Price) FROM Orders AS O GROUP BY O.Item HAVING Sum(O.Price) > 10"},
      {"SELECT ALL O.Price * O.Qty AS Total FROM Orders AS O"},
  };
  for (const TCase &c : texts) {
    SCOPED_TRACE(c.Text);
    // The expected text is parsed and printed by the same model, so the comparison is about the
    // content and not about spacing or spelling.
    Query.LoadParsed(c.Written ? c.Written : c.Text);
    const std::string before = SQL();
    Query.LoadParsed(c.Text);
    Grid.ClearAllCells();
    // Each case starts from empty cells and a hidden Total row, whatever the case before it left
    // behind.
    Grid.SetRowVisible(qrTotal, false);
    Grid.LoadFromSQLQuery(Query);
    Grid.SaveToSQLQuery(Query);
    EXPECT_EQ(SQL(), before);
  }
}

TEST_F(QueryGrid, TheWriterShowsTotalsAndHiddenColumns) {
  // Item and the sum of Price are selected, Region is only grouped by and Qty only sorted by. The
  // last two need columns to be kept at all, so they get hidden ones after the selected fields.
  Query.LoadParsed("SELECT O.Item, Sum(O.Price) FROM Orders O GROUP BY O.Item, O.Region ORDER BY O.Qty");
  Grid.LoadFromSQLQuery(Query);
  EXPECT_TRUE(Grid.TotalsVisible());
  EXPECT_EQ(Row(qrField, 5), (std::vector<std::string>{"Item", "Price", "Region", "Qty", ""}));
  EXPECT_EQ(Row(qrTable, 4), (std::vector<std::string>{"O", "O", "O", "O"}));
  // Qty is neither grouped nor aggregated, so its Total cell says Expression.
  EXPECT_EQ(Row(qrTotal, 4), (std::vector<std::string>{"Group By", "Sum", "Group By", "Expression"}));
  // A hidden column has an empty Show cell here, not the text "false".
  EXPECT_EQ(Row(qrShow, 4), (std::vector<std::string>{"true", "true", "", ""}));
  EXPECT_EQ(Row(qrSort, 4), (std::vector<std::string>{"", "", "", "Ascending"}));

  // AND binds tighter than OR, so the first alternative is the pair of limits on Qty and the
  // second is the comparison on Item.
  Query.LoadParsed("SELECT O.Item FROM Orders O WHERE O.Qty > 1 AND O.Qty < 9 OR O.Item = 'B'");
  Grid.SetRowVisible(qrTotal, false);
  Grid.LoadFromSQLQuery(Query);
  EXPECT_EQ(Row(qrField, 3), (std::vector<std::string>{"Item", "Qty", ""}));
  // Both limits are on the same field and in the same alternative, so they share one cell and the
  // field name is left out of it.
  EXPECT_EQ(Row(qrCriteria, 2), (std::vector<std::string>{"", "> 1 and < 9"}));
  // The second alternative goes one row down, in the column that Item already has as a selected
  // field.
  EXPECT_EQ(Row(qrOr, 2), (std::vector<std::string>{"'B'", ""}));

  // A union has no grid.
  Query.LoadParsed("SELECT a FROM T UNION SELECT b FROM U");
  Grid.LoadFromSQLQuery(Query);
  EXPECT_EQ(Grid.GetMaxColumnUsed(), -1);
}

TEST_F(QueryGrid, HidingTheTableRowWritesUnqualifiedFields) {
  Sources("Orders O");
  Fill({{0, qrField, "Qty"}, {0, qrTable, "O"}, {0, qrShow, "true"}});
  Grid.SaveToSQLQuery(Query);
  EXPECT_EQ(Select().Fields[0]->GetSQL(false, false), "O.Qty");
  // The cells are not filled again. Hiding the table row is enough for the next save to write Qty
  // without its source.
  Grid.ToggleTableNames();
  Grid.SaveToSQLQuery(Query);
  EXPECT_EQ(Select().Fields[0]->GetSQL(false, false), "Qty");
}

TEST_F(QueryGrid, AFieldThatDoesNotReadLeavesTheModel) {
  Query.LoadParsed("SELECT O.Qty FROM Orders O");
  const std::string before = SQL();
  // The plus lacks its right operand, so reading the cell fails during the save. The query must
  // then still hold the select loaded above, with nothing of the grid written into it.
  Fill({{0, qrField, "Qty +"}, {0, qrShow, "true"}});
  EXPECT_THROW(Grid.SaveToSQLQuery(Query), rtl::Exception);
  EXPECT_EQ(SQL(), before);
}

TEST_F(QueryGrid, TypedFieldsGetAutomaticAliases) {
  struct TCase {
    const char *Typed;
    const char *Stored;
  };
  // A constant and an expression get different prefixes, each with the next free number: no Const
  // is taken, so 1 becomes Const1:1, while Expr1 is in use and the product becomes Expr2. A plain
  // field needs no alias, and a typed one is kept as it is.
  const TCase cases[] = {
      {"1", "Const1:1"},
      {"'x'", "Const1:'x'"},
      {"Price * 2", "Expr2:Price * 2"}, // Expr1 is column 0's
      {"Qty", "Qty"},
      {"Cost : Price * 2", "Cost : Price * 2"},
  };
  Sources("Orders O");
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    Grid.ClearAllCells();
    // Column 0 occupies Expr1 before column 1 is validated.
    Fill({{0, qrField, "Expr1:Qty + 1"}, {0, qrShow, "true"}, {1, qrShow, "true"}});
    std::string text = c.Typed;
    // The text is passed by reference, and the alias is added to it in place.
    EXPECT_TRUE(Grid.ValidateEditText(1, qrField, text));
    EXPECT_EQ(text, c.Stored);
  }
  // Other rows pass as typed; a field that does not read is refused with
  // the reader's message.
  std::string criteria = "> +";
  EXPECT_TRUE(Grid.ValidateEditText(1, qrCriteria, criteria));
  std::string reported;
  // The return value only says that the text was refused; the reason arrives through OnError.
  Grid.OnError = [&](const std::string &message) { reported = message; };
  std::string bad = "Price *";
  EXPECT_FALSE(Grid.ValidateEditText(1, qrField, bad));
  EXPECT_FALSE(reported.empty());
}

TEST_F(QueryGrid, ColumnsInsertCloseUpAndMove) {
  int modified = 0;
  Grid.OnModified = [&] { ++modified; };
  Grid.SetRowVisible(qrTotal, false);
  // Position -1 appends, so the letters fill columns 0 to 5 in order and each can be told by its
  // name after a move.
  for (const char *field : {"A", "B", "C", "D", "E", "F"})
    Grid.SetState_InsertFieldAt("O", field, true, -1);
  EXPECT_EQ(Row(qrField, 7), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", ""}));
  // The Total cell is filled although its row is hidden, so the column is ready if totals are
  // shown later.
  EXPECT_EQ(Grid.GetCellText(5, qrTotal), "Group By");
  EXPECT_EQ(Grid.CurrentCol, 5);

  // A block of three dragged right ends at the drop; dragged left, starts there.
  Grid.SelectColumns(0, 2);
  // Columns 0 to 2 are dropped on 4: D and E close up to the left, and the block now takes 2 to 4
  // with C on the drop column. The selection moves with the block.
  Grid.MoveSelectionTo(4);
  EXPECT_EQ(Row(qrField, 6), (std::vector<std::string>{"D", "E", "A", "B", "C", "F"}));
  EXPECT_EQ(Grid.SelLeft, 2);
  EXPECT_EQ(Grid.SelRight, 4);
  // The selected block, now at 2 to 4, is dropped on 0 and begins there, which restores the first
  // order.
  Grid.MoveSelectionTo(0);
  EXPECT_EQ(Row(qrField, 6), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  // Dropped inside itself, the block stays; the drop still counts as an edit.
  modified = 0;
  Grid.MoveSelectionTo(1);
  EXPECT_EQ(Row(qrField, 6), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  EXPECT_EQ(modified, 1);

  // Emptied columns close up, the rest in order.
  Grid.SelectColumns(1, 1);
  // Removing column 1 takes B out and moves the others left, so D is at column 2 for the second
  // removal.
  Grid.DeleteSelectedCells();
  Grid.SelectColumns(2, 2);
  Grid.DeleteSelectedCells();
  EXPECT_EQ(Row(qrField, 5), (std::vector<std::string>{"A", "C", "E", "F", ""}));
  EXPECT_FALSE(Grid.AnyColSelected());
  // Inserting had filled these cells, so they are emptied by hand before the column is closed up.
  // C goes, and E and F move one to the left.
  Grid.SetCellText(1, qrField, "");
  Grid.SetCellText(1, qrTable, "");
  Grid.SetCellText(1, qrTotal, "");
  Grid.RemoveEmptyColumn(1);
  EXPECT_EQ(Row(qrField, 4), (std::vector<std::string>{"A", "E", "F", ""}));

  // The same text again changes nothing; only the alias part does.
  modified = 0;
  Grid.SetTextAt(0, qrField, "A");
  EXPECT_EQ(modified, 0);
  Grid.SetTextAt(0, qrField, "X : A");
  EXPECT_EQ(modified, 1);
}

TEST_F(QueryGrid, TheColumnStripSelectsAndDragsBlocks) {
  int modified = 0;
  Grid.OnModified = [&] { ++modified; };
  for (const char *field : {"A", "B", "C", "D", "E"})
    Grid.SetState_InsertFieldAt("O", field, true, -1);
  // The count starts here, so that the inserts above do not enter into it.
  modified = 0;

  // Shift without a selection reaches from column 0; with one, from its edge.
  Grid.StripPress(2, true);
  EXPECT_TRUE(Grid.StripSelecting());
  // Release returns true when a drag of columns ended and false when the press was only selecting.
  EXPECT_FALSE(Grid.StripRelease());
  EXPECT_EQ(std::make_pair(Grid.SelLeft, Grid.SelRight), std::make_pair(0, 2));
  // Column 4 is outside the selection 0 to 2, so the press starts a new one there, and moving to 3
  // stretches it to the left.
  Grid.StripPress(4, false);
  Grid.StripMove(3);
  EXPECT_EQ(std::make_pair(Grid.SelLeft, Grid.SelRight), std::make_pair(3, 4));
  Grid.StripMove(-1); // over no column: the selection stays
  EXPECT_FALSE(Grid.StripRelease());
  // Shift keeps the present selection and stretches it to the pressed column: 3 to 4 becomes 1 to
  // 4.
  Grid.StripPress(1, true);
  Grid.StripRelease();
  EXPECT_EQ(std::make_pair(Grid.SelLeft, Grid.SelRight), std::make_pair(1, 4));
  EXPECT_EQ(modified, 0) << "selecting is no edit";

  // A press on a selected column drags the block; released inside itself
  // nothing moves but the design counts as edited.
  Grid.StripPress(2, false);
  EXPECT_TRUE(Grid.StripDragging());
  // Column 3 is inside the selected block 1 to 4, so the release has nowhere to move it.
  Grid.StripMove(3);
  EXPECT_TRUE(Grid.StripRelease());
  EXPECT_EQ(Row(qrField, 5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(modified, 1);
  // Dropped on column 0: the block starts there.
  Grid.StripPress(4, false);
  // The move only records the drop column; the columns themselves change places at the release.
  Grid.StripMove(0);
  EXPECT_EQ(Grid.DropCol(), 0);
  EXPECT_TRUE(Grid.StripRelease());
  // B to E, dropped on 0, now come first, and A is pushed behind them. The selection follows the
  // block to 0 to 3, and the drag is over.
  EXPECT_EQ(Row(qrField, 5), (std::vector<std::string>{"B", "C", "D", "E", "A"}));
  EXPECT_EQ(std::make_pair(Grid.SelLeft, Grid.SelRight), std::make_pair(0, 3));
  EXPECT_FALSE(Grid.StripDragging());
}

TEST_F(QueryGrid, NamedRowsAndTheirErrors) {
  // MaxHeader is the last row before the criteria: 5, with Criteria following at 6 and the first
  // alternative at 7.
  EXPECT_EQ(Grid.GetProperty_RowIndex("Criteria"), 6);
  EXPECT_EQ(Grid.GetProperty_RowIndex("MaxHeader"), 5);
  EXPECT_EQ(Grid.GetProperty_ColIndex("FirstCol"), 0);
  EXPECT_EQ(TQueryFieldGrid::GetRowName(7), "or");
  // A row number without a name gives an empty text, whereas looking up an unknown name, as below,
  // throws.
  EXPECT_EQ(TQueryFieldGrid::GetRowName(8), "");
  try {
    Grid.GetProperty_RowIndex("Nope");
    ADD_FAILURE();
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Invalid row name \"Nope\"");
  }
  EXPECT_THROW(Grid.GetProperty_ColIndex("X"), rtl::Exception);
}

} // namespace
} // namespace bravel::dbdesign
