// The table designer's logic on a Firebird application database: fields
// typed into the grid, keys, an index from the index editor and a domain
// from the type editor applied through the table updater, then a change
// that keeps the rows and one the engine refuses; the grid's refusals.
#include "dbdesign/TableGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "dbdesign/FieldDefinitionFrame.h"
#include "dbdesign/IndexEditor.h"
#include "dbdesign/Messages.h"
#include "dbdesign/UDTEditor.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using database::TDBFieldDefinition;

class TTestHost : public TTableGridHost {
public:
  database::TDatabase *Database() override { return Handle; }
  std::string TableName() override { return Name; }
  void SetFrameModified() override { ++Modified; }
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }

  database::TDatabase *Handle = nullptr;
  std::string Name = "T";
  int Modified = 0;
  std::vector<std::string> Errors, Informations;
};

class TableDesign : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = new std::string(database::testing::PrepareEngineWithFunctions("tabledesign"));
    database::testing::RegisterTestDrivers();
    database::testing::TRecordingServices services;
    database::TDatabase made(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, *Folder + "/design.Bvd", "SYSDBA", ""),
        true, "BRN$RESOURCES", "BVD", false, false, false, "UTF8");
    database::ClearDriverRegistry();
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*Folder);
    delete Folder;
  }
  void SetUp() override {
    database::testing::RegisterTestDrivers();
    Open();
  }
  void TearDown() override {
    Grid.reset();
    Panel.reset();
    Handle.reset();
    database::ClearDriverRegistry();
  }
  void Open() {
    Grid.reset();
    Panel.reset();
    Handle = std::make_unique<database::TBVDDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, File(), "SYSDBA", ""), false, false, "");
    Host.Handle = Handle.get();
    Panel = CreateFieldDefinitionFrame(Handle.get());
    Grid = std::make_unique<TTableGrid>(Host, Panel.get());
  }
  static std::string File() { return *Folder + "/design.Bvd"; }
  std::string Isql(const std::string &sql) { return database::testing::IsqlScript(File(), sql); }
  void Execute(const std::string &sql) {
    dynamic_cast<database::TDBFireBird_IBO &>(*Handle->GetImplementation()).ExecuteStatement(sql);
  }
  // Types text into a cell through its editor and leaves it with Tab.
  void Type(int col, int row, const std::string &text) {
    Grid->MoveCurrentCellTo(col, row, true);
    ASSERT_TRUE(Grid->IsEditingCell(col, row));
    Grid->CellEditor->SetEditorState(text, int(text.size()), 0);
    Grid->KeyDown(gkTab, 0);
  }
  void SetProperty(int row, int kind, const std::string &value) {
    Grid->MoveCurrentCellTo(1, row, true);
    Panel->SetPropertyValue(kind, value);
  }

  TTestHost Host;
  database::testing::TRecordingServices Services;
  std::unique_ptr<database::TBVDDatabase> Handle;
  std::unique_ptr<TFieldDefinitionFrame> Panel;
  std::unique_ptr<TTableGrid> Grid;
  static std::string *Folder;
};
std::string *TableDesign::Folder = nullptr;

TEST_F(TableDesign, DesignReachesTheDatabaseAndKeepsRows) {
  // The table is brought under the environment's control (its system
  // fields) while empty, then gets a row.
  Execute("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))");
  {
    database::TDBTableDefinition table(Handle.get(), "T");
    Handle->LoadTableDefinition(table, true, true);
    ASSERT_TRUE(Handle->UpdateTable(table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
    Services.TableEvents.clear();
  }
  Execute("INSERT INTO T (ID, NAME) VALUES (7, 'seven')");
  ASSERT_TRUE(Grid->LoadFromStorage());
  EXPECT_EQ(Grid->GetCellText(1, 1), "ID");
  EXPECT_EQ(Grid->GetCellText(1, 2), "NAME");

  // A domain from the type editor.
  {
    TUDTEditor types(*Handle);
    types.NewType();
    EXPECT_EQ(types.Name, "Domain1");
    types.Name = "D_MONEY";
    types.SetBaseType("Currency");
    types.Size = "15";
    types.Scale = "2";
    ASSERT_TRUE(types.Apply()) << (Services.Errors.empty() ? "" : Services.Errors.back());
  }
  ASSERT_TRUE(Grid->LoadFromStorage());

  // The new key fields get defaults: the table holds a row already.
  Type(1, 3, "F1");
  Type(2, 3, "Number");
  SetProperty(3, 5, "1");
  Type(1, 4, "F2");
  EXPECT_EQ(Grid->GetCellText(2, 4), "Text");
  SetProperty(4, 1, "40");
  SetProperty(4, 5, "'x'");
  Type(1, 5, "F3");
  Type(2, 5, "D_MONEY");
  Grid->SetPrimaryKeyField(Grid->GetFieldDef(3), true);
  Grid->SetPrimaryKeyField(Grid->GetFieldDef(4), true);
  Grid->MoveCurrentCellTo(1, 4, true);
  EXPECT_TRUE(Grid->IsComposeKeyChecked());
  {
    TIndexEditor indexes(*Grid->DBTable());
    std::vector<std::string> informations;
    indexes.ShowInformation = [&](const std::string &text) { informations.push_back(text); };
    // The key's index is listed but stays as it is.
    const std::vector<std::string> names = indexes.IndexNames();
    ASSERT_EQ(names.back(), "T_PRIMARYINX");
    indexes.SelectIndex(int(names.size()) - 1);
    EXPECT_FALSE(indexes.ControlsEnabled());
    indexes.DeleteIndex();
    EXPECT_EQ(informations, std::vector<std::string>{"Cannot delete a \"PRIMARY KEY\" kind index"});
    EXPECT_EQ(indexes.IndexNames(), names);
    indexes.NewIndex();
    indexes.Name = "T_F2_DESC";
    const auto &fields = indexes.TableFields;
    indexes.AddField(int(std::find(fields.begin(), fields.end(), Grid->GetFieldByName("F2")) - fields.begin()));
    indexes.RemoveField(0);
    indexes.Ascending = false;
    indexes.Apply();
  }
  // As the design frame does after the editor: the panel shows the current
  // field's index again.
  Grid->WriteToPanel(Grid->GetProperty_CurrentFieldDef());
  ASSERT_TRUE(Grid->WriteToStorage()) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_EQ(std::count(Services.TableEvents.begin(), Services.TableEvents.end(), "5232 T "), 1);

  const std::string shape = Isql("SHOW TABLE T; SHOW INDEX T; SHOW DOMAIN D_MONEY;");
  EXPECT_NE(shape.find("F1                              INTEGER Not Null"), std::string::npos) << shape;
  EXPECT_NE(shape.find("F2                              VARCHAR(40)"), std::string::npos) << shape;
  EXPECT_NE(shape.find("F3                              (D_MONEY) NUMERIC(15, 2)"), std::string::npos) << shape;
  EXPECT_NE(shape.find("T_PRIMARYINX UNIQUE INDEX ON T(F1, F2)"), std::string::npos) << shape;
  EXPECT_NE(shape.find("T_F2_DESC DESCENDING INDEX ON T(F2)"), std::string::npos) << shape;
  EXPECT_NE(shape.find("D_MONEY                         NUMERIC(15, 2)"), std::string::npos) << shape;
  const std::string row = Isql("SELECT 'row:' || ID || NAME || F1 || F2 FROM T;");
  EXPECT_NE(row.find("row:7seven1x"), std::string::npos) << row;

  // A wider text and a renamed field keep the rows.
  Open();
  ASSERT_TRUE(Grid->LoadFromStorage());
  TDBFieldDefinition *f2 = Grid->GetFieldByName("F2");
  ASSERT_NE(f2, nullptr);
  SetProperty(Grid->GetFieldDefRow(f2), 1, "80");
  Type(1, Grid->GetFieldDefRow(Grid->GetFieldByName("F3")), "AMOUNT");
  ASSERT_TRUE(Grid->WriteToStorage()) << (Services.Errors.empty() ? "" : Services.Errors.back());
  const std::string changed = Isql("SHOW TABLE T;");
  EXPECT_NE(changed.find("F2                              VARCHAR(80)"), std::string::npos) << changed;
  EXPECT_NE(changed.find("AMOUNT                          (D_MONEY)"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("F3 "), std::string::npos) << changed;
  EXPECT_NE(Isql("SELECT 'rows:' || COUNT(*) FROM T WHERE F2 = 'x';").find("rows:1"), std::string::npos);

  // Text rows cannot become numbers: the engine's refusal, no event, the
  // table as it was.
  Open();
  Services.TableEvents.clear();
  ASSERT_TRUE(Grid->LoadFromStorage());
  const int nameRow = Grid->GetFieldDefRow(Grid->GetFieldByName("NAME"));
  Type(2, nameRow, "Number");
  EXPECT_FALSE(Grid->WriteToStorage());
  EXPECT_TRUE(Services.TableEvents.empty());
  ASSERT_FALSE(Services.Errors.empty());
  EXPECT_NE(Services.Errors.back().find("Cannot update table 'T'"), std::string::npos) << Services.Errors.back();
  EXPECT_NE(Isql("SHOW TABLE T;").find("NAME                            VARCHAR(20)"), std::string::npos);
  EXPECT_NE(Isql("SELECT 'row:' || NAME FROM T;").find("row:seven"), std::string::npos);
}

TEST_F(TableDesign, NewTypesTakeTheFirstFreeNumber) {
  TUDTEditor types(*Handle);
  std::vector<std::string> base;
  for (const std::string &name : types.TypeNames())
    if (name.rfind("Domain", 0) == 0)
      base.push_back(name);
  ASSERT_TRUE(base.empty());
  types.NewType();
  types.NewType();
  EXPECT_EQ(types.Name, "Domain2");
  types.SelectType(types.CurrentPosition() - 1);
  EXPECT_EQ(types.Name, "Domain1");
  types.Name = "D_RATE";
  types.NewType();
  EXPECT_EQ(types.Name, "Domain1");
  // Text that is not a number is refused when the controls are stored.
  types.Size = "wide";
  EXPECT_THROW(types.SelectType(0), rtl::Exception);
}

TEST_F(TableDesign, ADesignThatCouldNotBeReadIsNotWritten) {
  // A database that cannot be reached: the load fails with the cause, and
  // the empty grid is never applied (no event, the reason shown).
  auto missing = database::TBVDDatabase::CreateQuiet(
      std::make_unique<database::TDBAddress>(database::FirebirdDriverID, *Folder + "/missing.Bvd", "SYSDBA", ""),
      false, false, "");
  Host.Handle = missing.get();
  Grid = std::make_unique<TTableGrid>(Host, nullptr);
  std::string error;
  EXPECT_FALSE(Grid->LoadFromStorage(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Grid->GetMaxRowUsed(), -1);
  Type(1, 1, "Lost");
  EXPECT_FALSE(Grid->WriteToStorage());
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], msg::DesignNotLoaded + error);
  EXPECT_TRUE(Services.TableEvents.empty());
  Grid.reset();
}

TEST_F(TableDesign, NamesWithQuotesBlanksAndReservedWordsStayNames) {
  // Each name reaches the engine as one quoted identifier: none of them
  // changes what the statements do.
  Host.Name = "Odd \"T\" Order";
  ASSERT_TRUE(Grid->LoadFromStorage());
  const std::vector<std::string> names = {"Order", "two words", "say \"hi\"", "X\"; DROP TABLE T; --"};
  for (size_t i = 0; i < names.size(); ++i)
    Type(1, int(i) + 1, names[i]);
  Grid->SetPrimaryKeyField(Grid->GetFieldDef(1), false);
  ASSERT_TRUE(Grid->WriteToStorage()) << (Services.Errors.empty() ? "" : Services.Errors.back());
  const std::string shape = Isql("SHOW TABLE \"Odd \"\"T\"\" Order\";");
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(shape.find(name + " "), std::string::npos) << shape;
  }
  EXPECT_NE(shape.find("Primary key (Order)"), std::string::npos) << shape;

  // Renamed and read again, the names come back as typed.
  Open();
  Host.Name = "Odd \"T\" Order";
  ASSERT_TRUE(Grid->LoadFromStorage());
  Type(1, Grid->GetFieldDefRow(Grid->GetFieldByName("two words")), "three more words");
  ASSERT_TRUE(Grid->WriteToStorage()) << (Services.Errors.empty() ? "" : Services.Errors.back());
  Open();
  Host.Name = "Odd \"T\" Order";
  ASSERT_TRUE(Grid->LoadFromStorage());
  EXPECT_NE(Grid->GetFieldByName("three more words"), nullptr);
  EXPECT_EQ(Grid->GetFieldByName("two words"), nullptr);
  EXPECT_NE(Grid->GetFieldByName("X\"; DROP TABLE T; --"), nullptr);
}

TEST_F(TableDesign, ARelationshipFieldNamesItsTableAndFields) {
  Execute("CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(20))");
  Host.Name = "R";
  ASSERT_TRUE(Grid->LoadFromStorage());
  Type(1, 1, "ID");
  Type(1, 2, "PARENT");
  Type(2, 2, "Number");
  Type(2, 2, "Relationship");
  EXPECT_EQ(Grid->GetCellText(2, 2), "Relationship");
  // Only "Required" and the relation are shown.
  std::vector<std::string> shown;
  for (const TFieldProperty &property : Panel->Properties)
    if (property.State != psHidden)
      shown.push_back(property.Caption);
  EXPECT_EQ(shown, (std::vector<std::string>{"Required", "Type", "Related Table", "Related Key Field",
                                             "Related Label Field"}));
  const std::vector<std::string> &tables = Panel->FindProperty(26)->Items;
  EXPECT_NE(std::find(tables.begin(), tables.end(), "P"), tables.end());
  SetProperty(2, 26, "P");
  EXPECT_EQ(Panel->FindProperty(27)->Items, (std::vector<std::string>{"ID", "TITLE"}));
  SetProperty(2, 27, "ID");
  SetProperty(2, 28, "TITLE");
  SetProperty(2, 25, "Lookup");
  ASSERT_TRUE(Grid->WriteToStorage()) << (Services.Errors.empty() ? "" : Services.Errors.back());

  Open();
  Host.Name = "R";
  ASSERT_TRUE(Grid->LoadFromStorage());
  TDBFieldDefinition *parent = Grid->GetFieldByName("PARENT");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(Grid->GetCellText(2, Grid->GetFieldDefRow(parent)), "Relationship");
  EXPECT_EQ(parent->LookupKind, database::frkLookup);
  EXPECT_EQ(parent->RelatedTable, "P");
  EXPECT_EQ(parent->RelatedKeyField, "ID");
  EXPECT_EQ(parent->RelatedLabelField, "TITLE");
  EXPECT_NE(Isql("SHOW TABLE R;").find("PARENT                          INTEGER"), std::string::npos);
}

TEST_F(TableDesign, GridRefusalsAndKeys) {
  Host.Name = "K";
  ASSERT_TRUE(Grid->LoadFromStorage());
  // A type that is not in the list keeps the editor open.
  Type(1, 1, "A");
  Grid->MoveCurrentCellTo(2, 1, true);
  Grid->CellEditor->SetEditorState("Nothing", 7, 0);
  Grid->KeyDown(gkTab, 0);
  EXPECT_TRUE(Grid->IsEditingCell(2, 1));
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(Host.Errors[0], msg::NotInList);
  Grid->KeyDown(gkEscape, 0);

  Type(1, 2, "B");
  TDBFieldDefinition *a = Grid->GetFieldDef(1), *b = Grid->GetFieldDef(2);
  // Single mode moves the key; compose mode joins them; the last key
  // field going drops the index.
  Grid->SetPrimaryKeyField(a, false);
  Grid->SetPrimaryKeyField(b, false);
  EXPECT_FALSE(a->Options->PrimaryKey);
  ASSERT_NE(Grid->DBTable()->GetPrimaryKeyIndex(), nullptr);
  EXPECT_EQ(Grid->DBTable()->GetPrimaryKeyIndex()->Fields, std::vector<TDBFieldDefinition *>{b});
  // The only key field's index cannot change.
  SetProperty(2, 9, "No");
  EXPECT_EQ(Panel->FindProperty(9)->Value, "Yes (No Duplicates)");
  EXPECT_EQ(Host.Informations, std::vector<std::string>{msg::PrimaryKeyIndexed});
  Grid->SetPrimaryKeyField(a, true);
  EXPECT_EQ(Grid->DBTable()->GetPrimaryKeyIndex()->Fields, (std::vector<TDBFieldDefinition *>{a, b}));
  Grid->SetPrimaryKeyField(a, true);
  Grid->SetPrimaryKeyField(b, true);
  EXPECT_EQ(Grid->DBTable()->GetPrimaryKeyIndex(), nullptr);

  // Numbers: precision clamped, an increment of at least 1, text ignored.
  Type(2, 1, "Number");
  SetProperty(1, 0, "Fixed Decimal");
  SetProperty(1, 2, "25");
  SetProperty(1, 3, "x");
  Grid->ReadFromPanel(a);
  EXPECT_EQ(a->Options->Precision, 18);
  EXPECT_EQ(a->Options->Scale, 2);
  SetProperty(1, 2, "-3");
  Grid->ReadFromPanel(a);
  EXPECT_EQ(a->Options->Precision, 0);
  // A counter steps by at least 1.
  Type(2, 1, "AutoNumber");
  ASSERT_EQ(Panel->FindProperty(13)->State, psEditable);
  SetProperty(1, 13, "0");
  SetProperty(1, 12, "100");
  Grid->ReadFromPanel(a);
  EXPECT_EQ(a->Options->Increment, 1);
  EXPECT_EQ(a->Options->Start, 100);

  // Clearing a row's cells removes its field; deleting closes the gap.
  Type(1, 3, "C");
  Grid->MoveCurrentCellTo(1, 2, true);
  Grid->DeleteRow(2);
  EXPECT_EQ(Grid->GetCellText(1, 2), "C");
  EXPECT_EQ(Grid->DBTable()->Fields.size(), 2u);

  EXPECT_THROW(Grid->GetProperty_RowIndex("X"), rtl::Exception);
  try {
    Grid->GetProperty_RowIndex("X");
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Invalid row name \"X\"");
  }

  // A field past row 4999 is refused; the fields there stay.
  try {
    Grid->SetTextAt(1, TTableGrid::MaxRows, "Z");
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), msg::MaxRowCount);
  }
  EXPECT_EQ(Grid->DBTable()->Fields.size(), 2u);
  EXPECT_EQ(Grid->GetFieldByName("Z"), nullptr);
}

} // namespace
} // namespace bravel::dbdesign
