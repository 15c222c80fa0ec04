// The query field grid against a Firebird database: the SQL its reader
// writes runs on the engine and returns the rows of the same query written
// by hand, and the driver's ORDER BY rules (positions for computed columns,
// nothing for hidden ones) shape what is written.
#include "dbdesign/QueryFieldGrid.h"

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/QueryDesigner.h"
#include "dbdesign/SchemaDesigner.h"
#include "dbdesign/tests/ReaderFixture.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using namespace database::query;

struct TDesignedCell {
  int Col;
  int Row;
  const char *Text;
};

// The suite shares one database file, filled once. Each test gets its own TDatabase on it for the
// designer, while statements are run over a separate connection, so the written SQL is judged by
// the rows the engine returns.
class QueryGridFirebird : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const std::string folder = firebird::testing::PrepareTestEngine("querygrid");
    File = new std::string(folder + "/grid.fdb");
    firebird::TConnection connection({*File, "SYSDBA", "", "UTF8"});
    connection.Create();
    // Firebird folds unquoted names to upper case, so names such as "Name" and "Qty" exist only in
    // this exact spelling. SQL run against these tables has to quote them.
    connection.ExecuteImmediate("CREATE TABLE \"Customers\" (\"ID\" INTEGER, \"Name\" VARCHAR(20))");
    connection.ExecuteImmediate("CREATE TABLE \"Orders\" (\"ID\" INTEGER, \"CUSTOMER_ID\" INTEGER, "
                                "\"Item\" VARCHAR(20), \"Qty\" INTEGER, \"Price\" INTEGER)");
    for (const char *row : {"1, 'Ann'", "2, 'Bob'", "3, 'Cy'"})
      connection.ExecuteImmediate(std::string("INSERT INTO \"Customers\" VALUES (") + row + ")");
    // The values are ID, customer, item, quantity and price. The expectations below rest on them:
    // the prices add up to 9 for Ann, 5 for Bob and 6 for Cy.
    for (const char *row : {"1, 1, 'Pen', 5, 2", "2, 1, 'Ink', 1, 7", "3, 2, 'Pad', 9, 3", "4, 2, 'Pen', 2, 2",
                            "5, 3, 'Cup', 4, 6"})
      connection.ExecuteImmediate(std::string("INSERT INTO \"Orders\" VALUES (") + row + ")");
  }
  static void TearDownTestSuite() {
    delete File;
    File = nullptr;
  }
  void SetUp() override {
    // The registry is global, so it is emptied before the Firebird driver is entered, and the
    // driver must be there before a database is made with its ID.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    Handle = std::make_unique<database::TDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, *File, "", ""), false, "", "", false,
        true, false, "");
  }
  void TearDown() override {
    // The database is released first, while the driver it was made with is still registered.
    Handle.reset();
    database::ClearDriverRegistry();
  }
  // The rows of a statement, one "a|b" text per row.
  std::vector<std::string> Rows(const std::string &sql) {
    // Each call opens a connection of its own beside Handle, so a statement can be run without
    // touching the designer's database object.
    firebird::TConnection connection({*File, "SYSDBA", "", "UTF8"});
    connection.Open();
    firebird::TTransaction transaction(connection);
    firebird::TStatement statement(transaction, sql);
    statement.Execute();
    std::vector<std::string> rows;
    while (statement.Fetch()) {
      std::string row;
      // A null is written as "<null>", which keeps it apart from an empty string when rows are
      // compared as text.
      for (int i = 0; i < statement.ColumnCount(); ++i)
        row += (i ? "|" : "") + (statement.IsNull(i) ? std::string("<null>") : statement.AsString(i));
      rows.push_back(row);
    }
    return rows;
  }
  // The grid filled with cells and written into a query over the sources.
  std::string Designed(const std::vector<TDesignedCell> &cells, bool totals, TSQLQuery &query) {
    // The loaded text supplies the joined sources C and O; the fields, criteria and sorts come
    // from the grid when it is saved into the query.
    query.Load("SELECT * FROM Customers C INNER JOIN Orders O ON C.ID = O.CUSTOMER_ID", false);
    TQueryFieldGrid grid(Handle.get());
    // Whether the Total row is visible decides if the query is written with grouping, so it is set
    // before the save.
    grid.SetRowVisible(qrTotal, totals);
    for (const TDesignedCell &cell : cells)
      grid.SetCellText(cell.Col, cell.Row, cell.Text);
    grid.SaveToSQLQuery(query);
    // This form of the text is the one meant for the engine. With both arguments false, the query
    // gives the designer's own notation instead.
    return query.GetSQL(true, true);
  }

  // Set for the whole suite by SetUpTestSuite and deleted after its last test, so tests may read
  // it but must not replace it.
  static std::string *File;
  std::unique_ptr<database::TDatabase> Handle;
  testing::TReaderScope Scope;
};

std::string *QueryGridFirebird::File = nullptr;

TEST_F(QueryGridFirebird, DesignedQueriesReturnTheRowsOfTheirHandWrittenSQL) {
  const char *const from = " FROM \"Customers\" C JOIN \"Orders\" O ON C.\"ID\" = O.\"CUSTOMER_ID\"";
  struct TCase {
    std::vector<TDesignedCell> Cells;
    bool Totals;
    std::string Reference;
    size_t Count;
  };
  // Quantities above 1 leave orders 1, 3, 4 and 5, so 4 rows. In the second case Ink, Pad and both
  // Pens lie between 'I' and 'Pz', and the alternative on Cy adds Cup, giving 5. In the third, the
  // sums are 9, 5 and 6, and only Ann's 9 is above 6, so 1 row is left.
  const TCase cases[] = {
      {{{0, qrField, "Name"}, {0, qrTable, "C"}, {0, qrShow, "true"}, {0, qrSort, "Ascending"},
        {1, qrField, "Qty"}, {1, qrTable, "O"}, {1, qrShow, "true"}, {1, qrSort, "Descending"},
        {1, qrCriteria, "> 1"}},
       false,
       std::string("SELECT C.\"Name\", O.\"Qty\"") + from + " WHERE O.\"Qty\" > 1 ORDER BY 1, 2 DESC", 4},
      {{{0, qrField, "Item"}, {0, qrTable, "O"}, {0, qrShow, "true"}, {0, qrSort, "Ascending"},
        {0, qrCriteria, "between 'I' and 'Pz'"}, {1, qrField, "Name"}, {1, qrTable, "C"}, {1, qrOr, "'Cy'"},
        {2, qrField, "ID"}, {2, qrTable, "O"}, {2, qrShow, "true"}, {2, qrSort, "Ascending"}},
       false,
       std::string("SELECT O.\"Item\", O.\"ID\"") + from +
           " WHERE O.\"Item\" BETWEEN 'I' AND 'Pz' OR C.\"Name\" = 'Cy' ORDER BY 1, 2", 5},
      {{{0, qrField, "Name"}, {0, qrTable, "C"}, {0, qrTotal, "Group By"}, {0, qrShow, "true"},
        {0, qrSort, "Ascending"}, {1, qrField, "Price"}, {1, qrTable, "O"}, {1, qrTotal, "Sum"},
        {1, qrShow, "true"}, {1, qrCriteria, "> 6"}},
       true,
       std::string("SELECT C.\"Name\", SUM(O.\"Price\")") + from +
           " GROUP BY C.\"Name\" HAVING SUM(O.\"Price\") > 6 ORDER BY 1", 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Reference);
    TSQLQuery query(Handle.get(), "Q", nullptr);
    const std::string sql = Designed(c.Cells, c.Totals, query);
    const std::vector<std::string> expected = Rows(c.Reference);
    // The row count of the reference is checked too, since two empty results would otherwise
    // compare as equal.
    EXPECT_EQ(expected.size(), c.Count);
    EXPECT_EQ(Rows(sql), expected) << sql;
  }
}

TEST_F(QueryGridFirebird, ComputedSortsGoByPositionOrNotAtAll) {
  // Item and Cost are shown and ID is hidden. Both Cost and ID ask for a sort, which sets a
  // computed column against a plain hidden one.
  const std::vector<TDesignedCell> shown = {{0, qrField, "Item"},           {0, qrTable, "O"},
                                    {0, qrShow, "true"},            {1, qrField, "Cost : Qty * Price"},
                                    {1, qrShow, "true"},            {1, qrSort, "Descending"},
                                    {2, qrField, "ID"},             {2, qrTable, "O"},
                                    {2, qrSort, "Ascending"}};
  TSQLQuery query(Handle.get(), "Q", nullptr);
  const std::string sql = Designed(shown, false, query);
  auto &select = static_cast<TSQLOrdinarySelect &>(*query.GetSelect());
  // The hidden plain column cannot be sorted on by this engine's rules.
  ASSERT_EQ(select.OrderBy.size(), 1u);
  // Cost is the second shown column, so its descending sort is written as position 2.
  EXPECT_EQ(select.OrderBy[0]->GetSQL(false, false), "2 DESC");
  // Quantity times price gives 10, 7, 27, 4 and 24 for the five orders, so the descending sort
  // puts Pad with 9 * 3 = 27 first.
  EXPECT_EQ(Rows(sql).front(), "Pad|27");

  std::vector<TDesignedCell> hidden = shown;
  // Entry 4 of the list is the Show cell of the Cost column, so inserting or removing a cell
  // before it would shift this index. With Cost hidden there is no position left to sort by, and
  // ID stays hidden as before.
  hidden[4] = {1, qrShow, "false"};
  TSQLQuery other(Handle.get(), "Q", nullptr);
  Designed(hidden, false, other);
  EXPECT_TRUE(static_cast<TSQLOrdinarySelect &>(*other.GetSelect()).OrderBy.empty());
}

// Supplies the schema designer with the fixture's database. It keeps a plain pointer and does not
// delete it, so the database must outlive the host.
class TDiagramHost : public TSchemaDesignerHost {
public:
  explicit TDiagramHost(database::TDatabase *database) : FDatabase(database) {}
  database::TDatabase *Database() override { return FDatabase; }

private:
  database::TDatabase *FDatabase;
};

TEST_F(QueryGridFirebird, DropDownsOfferTheDiagramsBoxesAndFields) {
  TDiagramHost host(Handle.get());
  TSchemaDesigner designer(host);
  designer.AddTable("Customers");
  designer.AddTable("Orders");
  // The same table may be added twice. The second box gets a name of its own, Orders_1, which the
  // grid then uses to tell the two apart.
  designer.AddTable("Orders");
  TQueryFieldGrid grid(Handle.get());
  // The table and field lists come from the boxes of this diagram, so the grid must know the
  // designer before a cell is opened.
  grid.Designer = &designer;
  TCellEditor &editor = *grid.CellEditor;
  // Opens a cell, copies the list the editor offers and closes the cell again. The copy is taken
  // while the cell is open, because the next edit fills the same Items.
  auto items = [&](int col, int row) {
    editor.BeginEdit(col, row, true);
    std::vector<std::string> list = editor.Items;
    editor.EndEdit(true, true);
    return list;
  };
  EXPECT_EQ(items(0, qrTable), (std::vector<std::string>{"Customers", "Orders", "Orders_1"}));
  grid.SetCellText(0, qrTable, "Orders_1");
  // With a table chosen in the column, its fields are listed by bare name.
  EXPECT_EQ(items(0, qrField), (std::vector<std::string>{"ID", "CUSTOMER_ID", "Item", "Qty", "Price"}));
  const std::vector<std::string> all = items(1, qrField);
  // With no table chosen, the fields of each box are listed with the box name in front: 2 from
  // Customers and 5 from each of the two Orders boxes, 12 in all.
  EXPECT_EQ(all.size(), 2u + 5 + 5);
  EXPECT_EQ(all.front(), "Customers.ID");
  EXPECT_EQ(all.back(), "Orders_1.Price");
  // A text the list lacks stays selectable.
  grid.SetCellText(1, qrTable, "Gone");
  EXPECT_EQ(items(1, qrTable).back(), "Gone");
  EXPECT_EQ(items(1, qrSort), (std::vector<std::string>{"Ascending", "Descending", "(not sorted)"}));
  const std::vector<std::string> totals = items(1, qrTotal);
  EXPECT_EQ(totals.front(), "Group By");
  EXPECT_EQ(totals[1], "Sum");
  EXPECT_EQ(totals.back(), "Where");
  // The editor is still on the Total cell opened last, so its kind can be asked after the edit has
  // ended.
  EXPECT_EQ(editor.GetEditorKind(), ekComboBox);
  // Criteria are typed; the Show row is toggled, not edited.
  editor.BeginEdit(1, qrOr, true);
  EXPECT_EQ(editor.GetEditorKind(), ekEdit);
  editor.EndEdit(true, true);
  EXPECT_FALSE(editor.BeginEdit(1, qrShow, true));
  // BeginEdit has refused the Show row, so the row is set directly to reach the kind check, which
  // throws for a row without an editor.
  editor.Row = qrShow;
  EXPECT_THROW(editor.GetEditorKind(), rtl::Exception);
  grid.ToggleShow(1);
  EXPECT_TRUE(grid.IsColumnShown(1));
}

// A two-table query designed from nothing: boxes, the join drawn between
// them, fields double-clicked into the grid and a criterion typed.
TEST_F(QueryGridFirebird, ADiagramAndGridDesignAJoinThatRuns) {
  TDiagramHost host(Handle.get());
  TSchemaDesigner diagram(host);
  TQueryFieldGrid grid(Handle.get());
  // The designer works on the diagram and the grid passed to it, and both are declared before it
  // so that they outlive it.
  TQueryDesigner designer(diagram, grid);
  TSchemaTable *customers = diagram.AddTable("Customers");
  TSchemaTable *orders = diagram.AddTable("Orders");
  // The first field name belongs to the second table and the second name to the first: CUSTOMER_ID
  // is a field of Orders, ID here is that of Customers. Kind 1 makes a left join that keeps every
  // customer.
  ASSERT_NE(diagram.CreateLinkByNames(customers, orders, 1, "CUSTOMER_ID", "ID"), nullptr);
  // Position -1 puts the field behind the columns in use, so Name lands in column 0 and Item in
  // column 1, where the sorts and the criterion below expect them.
  grid.SetState_InsertFieldAt("Customers", "Name", true, -1);
  grid.SetState_InsertFieldAt("Orders", "Item", true, -1);
  grid.SetCellText(0, qrSort, SortAscending);
  grid.SetCellText(1, qrSort, SortAscending);
  grid.SetCellText(1, qrCriteria, "<> 'Ink'");
  // A typed expression is read against the diagram's sources.
  std::string typed = "Qty * Price";
  grid.SetCellText(2, qrShow, "true");
  // Validation rewrites the passed text and adds the alias Expr1. The caller then has to store the
  // rewritten text in the cell, as is done below.
  ASSERT_TRUE(grid.ValidateEditText(2, qrField, typed));
  EXPECT_EQ(typed, "Expr1:Qty * Price");
  grid.SetCellText(2, qrField, typed);

  TSQLQuery query(Handle.get(), "Q", nullptr);
  designer.SaveToSQLQuery(query, false);
  const std::string sql = query.GetSQL(true, true);
  // The reference is a left join with the criterion on Item. Each customer has orders, so the rows
  // alone would be the same for an inner join; the kind is checked separately after reading back.
  EXPECT_EQ(Rows(sql), Rows("SELECT C.\"Name\", O.\"Item\", O.\"Qty\" * O.\"Price\" FROM \"Customers\" C "
                            "LEFT JOIN \"Orders\" O ON C.\"ID\" = O.\"CUSTOMER_ID\" WHERE O.\"Item\" <> 'Ink' "
                            "ORDER BY 1, 2"))
      << sql;

  // Read back, the diagram and the grid write the same statement again.
  std::vector<std::string> missing;
  // Loading replaces what the diagram and the grid held. Otherwise the two boxes and the link
  // would be there twice.
  designer.LoadFromSQLQuery(query, missing);
  EXPECT_TRUE(missing.empty());
  ASSERT_EQ(diagram.Tables.size(), 2u);
  ASSERT_EQ(diagram.Relations.size(), 1u);
  EXPECT_EQ(diagram.Relations[0]->Links[0]->JoinKind, 1);
  TSQLQuery again(Handle.get(), "Q", nullptr);
  designer.SaveToSQLQuery(again, false);
  EXPECT_EQ(again.GetSQL(true, true), sql);
}

// A stored query of the project as a box: its result columns are the rows,
// a join to a table runs with the query written out, and the design read
// back gives the query's box again. A stored query that does not read is
// no source.
TEST_F(QueryGridFirebird, AStoredQueryIsASourceOfItsResultColumns) {
  // Stored queries are looked up by name when a box is added, so both are entered in the reader's
  // services first.
  Scope.Services.Queries["BigOrders"] = "SELECT O.CUSTOMER_ID, O.Item AS Thing FROM Orders O WHERE O.Qty > 3";
  Scope.Services.Queries["Broken"] = "SELECT FROM";
  TDiagramHost host(Handle.get());
  TSchemaDesigner diagram(host);
  TQueryFieldGrid grid(Handle.get());
  TQueryDesigner designer(diagram, grid);
  TSchemaTable *customers = diagram.AddTable("Customers");
  // The database has no table of this name, so the name is resolved to the stored query and the
  // box is marked IsQuery.
  TSchemaTable *big = diagram.AddTable("BigOrders");
  ASSERT_TRUE(big->IsQuery);
  EXPECT_FALSE(customers->IsQuery);
  std::vector<std::string> rows;
  for (const TSchemaField *row : big->Rows)
    rows.push_back(row->Name);
  // The rows are the names of the query's result columns, so Item appears under its alias Thing,
  // and Qty, used only in the condition, does not appear.
  EXPECT_EQ(rows, (std::vector<std::string>{"CUSTOMER_ID", "Thing"}));
  EXPECT_THROW(diagram.AddTable("Broken"), rtl::Exception);
  ASSERT_NE(diagram.CreateLinkByNames(customers, big, 0, "CUSTOMER_ID", "ID"), nullptr);
  grid.SetState_InsertFieldAt("Customers", "Name", true, -1);
  grid.SetState_InsertFieldAt("BigOrders", "Thing", true, -1);
  grid.SetCellText(1, qrSort, SortAscending);

  TSQLQuery query(Handle.get(), "Q", nullptr);
  designer.SaveToSQLQuery(query, false);
  // The designer's notation refers to the stored query by its name; only the text for the engine
  // has its statement written out.
  EXPECT_NE(query.GetSQL(false, false).find("\"BigOrders\""), std::string::npos);
  const std::string sql = query.GetSQL(true, true);
  // Quantities above 3 leave Ann's Pen, Bob's Pad and Cy's Cup. The sort is on Thing, the second
  // column, hence Cup, Pad, Pen.
  EXPECT_EQ(Rows(sql), (std::vector<std::string>{"Cy|Cup", "Bob|Pad", "Ann|Pen"})) << sql;

  std::vector<std::string> missing;
  designer.LoadFromSQLQuery(query, missing);
  EXPECT_TRUE(missing.empty());
  ASSERT_EQ(diagram.Tables.size(), 2u);
  EXPECT_TRUE(diagram.FindTable("BigOrders") && diagram.FindTable("BigOrders")->IsQuery);
  TSQLQuery again(Handle.get(), "Q", nullptr);
  // Saving again must give the same text, which it only can if the box was read back as the query
  // and not as the statement written out for it.
  designer.SaveToSQLQuery(again, false);
  EXPECT_EQ(again.GetSQL(true, true), sql);
}

TEST_F(QueryGridFirebird, RemovedTablesAndFieldsTakeTheirColumnsAlong) {
  TDiagramHost host(Handle.get());
  TSchemaDesigner diagram(host);
  TQueryFieldGrid grid(Handle.get());
  TQueryDesigner designer(diagram, grid);
  TSchemaTable *customers = diagram.AddTable("Customers");
  TSchemaTable *orders = diagram.AddTable("Orders");
  // This second box, Orders_1, shows the same table as the one removed below, so it tells whether
  // columns are matched by box name or by table.
  diagram.AddTable("Orders");
  diagram.CreateLinkByNames(customers, orders, 0, "CUSTOMER_ID", "ID");
  // The second entry spells the box name in lower case. Its column must still go when Orders is
  // removed, so names are compared without regard to case.
  const std::pair<const char *, const char *> fields[] = {
      {"Customers", "Name"}, {"orders", "Item"}, {"Customers", "ID"}, {"Orders_1", "Qty"}, {"Orders", "Price"}};
  for (const auto &[table, field] : fields)
    grid.SetState_InsertFieldAt(table, field, true, -1);
  auto fieldRow = [&] {
    std::vector<std::string> texts;
    // GetMaxColumnUsed gives the last used column, or -1 for an empty grid, in which case the loop
    // does not run.
    for (int col = 0; col <= grid.GetMaxColumnUsed(); ++col)
      texts.push_back(grid.GetCellText(col, qrField));
    return texts;
  };
  // Item and Price go with their box, the link to Customers goes too, and Qty stays because it
  // belongs to Orders_1. Customers and Orders_1 are the two boxes left.
  designer.RemoveTable(orders);
  EXPECT_EQ(fieldRow(), (std::vector<std::string>{"Name", "ID", "Qty"}));
  EXPECT_TRUE(diagram.Relations.empty());
  EXPECT_EQ(diagram.Tables.size(), 2u);
  // The field is found without regard to case, and the column keeps its place under the new name.
  designer.RenameField("id", "Ident");
  EXPECT_EQ(fieldRow(), (std::vector<std::string>{"Name", "Ident", "Qty"}));
  designer.RemoveFieldByName("QTY");
  EXPECT_EQ(fieldRow(), (std::vector<std::string>{"Name", "Ident"}));
}

TEST_F(QueryGridFirebird, MissingSourcesAreNamedEmptyGridsRefusedAndUnionsShowNothing) {
  TDiagramHost host(Handle.get());
  TSchemaDesigner diagram(host);
  TQueryFieldGrid grid(Handle.get());
  TQueryDesigner designer(diagram, grid);
  TSQLQuery query(Handle.get(), "Q", nullptr);
  query.Load("SELECT O.Item, N.A FROM Orders O INNER JOIN Nowhere N ON O.ID = N.ID", false);
  std::vector<std::string> missing;
  designer.LoadFromSQLQuery(query, missing);
  // A source that cannot be found does not stop the load: its name is handed back in the list, and
  // the diagram and the grid take what belongs to Orders.
  EXPECT_EQ(missing, (std::vector<std::string>{"Nowhere"}));
  EXPECT_EQ(diagram.Tables.size(), 1u);
  EXPECT_EQ(grid.GetCellText(0, qrField), "Item");

  // A grid without shown fields makes a query the model refuses.
  grid.ClearAllCells();
  TSQLQuery empty(Handle.get(), "Q", nullptr);
  designer.SaveToSQLQuery(empty, false);
  std::string message;
  // Saving an empty grid does not throw. The refusal comes from Validate, which returns false and
  // puts the reason in its argument.
  EXPECT_FALSE(empty.Validate(message));
  EXPECT_EQ(message, "Query must have at least one destination field.");

  query.Load("SELECT Item FROM Orders UNION SELECT Name FROM Customers", false);
  missing.clear();
  designer.LoadFromSQLQuery(query, missing);
  // A union has no single list of fields to lay out in columns, so the grid stays empty, which -1
  // stands for.
  EXPECT_EQ(grid.GetMaxColumnUsed(), -1);
}

} // namespace
} // namespace bravel::dbdesign
