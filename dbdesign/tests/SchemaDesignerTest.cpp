// The relationship designer's model on a Firebird application database:
// boxes and aliases, relationships that become named foreign keys (read
// back with isql-fb), keys the engine refuses, removal that asks first, and
// the stored diagram with a table that went missing.
#include "dbdesign/SchemaDesigner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace bravel::dbdesign {
namespace {

// Drives the designer against a real Firebird database, with a host that answers questions from
// preset fields and records what it is asked or told. The database is made once; SetUp rebuilds
// the tables and opens a fresh handle for each test. Draw puts an editor into the host, starts a
// drop between two boxes and applies the given edit as a dialog would. Results are then checked in
// the model and, through isql-fb, in the database. Host.Handle is a plain pointer, so a new handle
// must come from Open, which renews it.
class TSchemaTestHost : public TSchemaDesignerHost {
public:
  database::TDatabase *Database() override { return Handle; }
  bool AskYesNo(const std::string &text) override {
    Questions.push_back(text);
    return Yes;
  }
  int AskYesNoCancel(const std::string &text) override {
    Questions.push_back(text);
    return Answer;
  }
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void Note(const std::string &text) override { Notes.push_back(text); }
  bool EditRelationship(TSchemaRelation *relation, bool createMode) override {
    Edits.push_back(createMode);
    return Editor ? Editor(relation) : false;
  }
  void SetModified(bool value) override { Modified = value; }
  bool GetModified() override { return Modified; }

  database::TDatabase *Handle = nullptr;
  bool Yes = true;
  int Answer = 2;
  bool Modified = false;
  std::function<bool(TSchemaRelation *)> Editor;
  std::vector<std::string> Questions, Errors, Notes;
  std::vector<bool> Edits;
};

class SchemaDesigner : public ::testing::Test {
protected:
  // The local database object is never used again: constructing it makes the file that Open later
  // expects. The drivers must be registered before that.
  static void SetUpTestSuite() {
    Folder = new std::string(database::testing::PrepareEngineWithFunctions("schemadesign"));
    database::testing::RegisterTestDrivers();
    database::testing::TRecordingServices services;
    database::TDatabase made(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, File(), "SYSDBA", ""), true,
        "BRN$RESOURCES", "BVD", false, false, false, "UTF8");
    database::ClearDriverRegistry();
  }
  static void TearDownTestSuite() {
    // Takes the database file along with whatever the tests left in it.
    std::filesystem::remove_all(*Folder);
    delete Folder;
  }
  // The order matters: drivers, a handle for the statements, the tables, then a second handle that
  // hasn't seen the old tables, and the designer last, on the handle that stays.
  void SetUp() override {
    database::testing::RegisterTestDrivers();
    Open();
    // Tables of the test before are still in the shared file. Orders goes before Customers, since
    // a foreign key left on Orders would keep the engine from dropping Customers.
    for (const char *table : {"\"Orders\"", "\"Customers\"", "\"Notes\""})
      try {
        // A table that isn't there makes this fail, as in the first test, and that is ignored. If
        // a drop failed for another reason, the CREATE below would report it.
        Execute(std::string("DROP TABLE ") + table);
      } catch (const std::exception &) {
      }
    Execute("CREATE TABLE \"Customers\" (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    Execute("CREATE TABLE \"Orders\" (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER, NOTE VARCHAR(10))");
    // Customer 1 is the only one, so orders for customer 42 or 77 in the tests below are orphans.
    Execute("INSERT INTO \"Customers\" (ID, NAME) VALUES (1, 'one')");
    // The designer's handle reads the tables made above.
    Open();
    Designer = std::make_unique<TSchemaDesigner>(Host);
  }
  void TearDown() override {
    // The designer works through the host and its handle, so it goes first; the registry is
    // emptied when nothing uses a driver any more.
    Designer.reset();
    Handle.reset();
    database::ClearDriverRegistry();
  }
  void Open() {
    // The old handle is closed before the new one opens, so table definitions it has read can't be
    // carried over.
    Handle.reset();
    Handle = std::make_unique<database::TBVDDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, File(), "SYSDBA", ""), false, false, "");
    // The old pointer died with the handle above; without this line the host would give the
    // designer a destroyed object.
    Host.Handle = Handle.get();
  }
  static std::string File() { return *Folder + "/schema.Bvd"; }
  // Runs over a connection of its own, so what it shows has really reached the database and isn't
  // just in the designer's model.
  std::string Isql(const std::string &sql) { return database::testing::IsqlScript(File(), sql); }
  void Execute(const std::string &sql) {
    // A cast to a reference throws if the handle runs on another driver, so a wrong setup fails
    // here and not later.
    dynamic_cast<database::TDBFireBird_IBO &>(*Handle->GetImplementation()).ExecuteStatement(sql);
  }
  // Draws Orders.CUSTOMER_ID onto Customers.ID; the editor applies edit.
  TSchemaRelation *Draw(const TRelationEdit &edit) {
    TSchemaTable *customers = Designer->FindTable("Customers");
    TSchemaTable *orders = Designer->FindTable("Orders");
    TSchemaRelation *result = nullptr;
    // The lambda holds references to locals of Draw and is good only until Draw returns. A test
    // that needs the editor again afterwards sets its own.
    Host.Editor = [&](TSchemaRelation *relation) {
      // The key side became the primary side; the grid starts from the
      // rows selected in both boxes.
      EXPECT_EQ(relation->PrimaryTable, customers);
      EXPECT_EQ(relation->PrimaryTable->SelectedRows().size(), 1u);
      result = ApplyRelationship(*Designer, relation, edit);
      return true;
    };
    EXPECT_TRUE(Designer->DropRows(orders, orders->FindFieldRow("CUSTOMER_ID"), customers,
                                   customers->FindFieldRow("ID")));
    // Filled by the editor during the drop; it stays null if the editor was never opened or the
    // edit left no relation.
    return result;
  }
  static TRelationEdit Edit(bool enforce, bool cascadeUpdate, bool cascadeDelete = false) {
    TRelationEdit edit;
    // The blank second row is like the empty last row of a grid and must not become a link.
    edit.Rows = {{"ID", "CUSTOMER_ID"}, {"", ""}};
    edit.Enforce = enforce;
    edit.CascadeUpdate = cascadeUpdate;
    edit.CascadeDelete = cascadeDelete;
    return edit;
  }

  TSchemaTestHost Host;
  database::testing::TRecordingServices Services;
  std::unique_ptr<database::TBVDDatabase> Handle;
  std::unique_ptr<TSchemaDesigner> Designer;
  static std::string *Folder;
};
std::string *SchemaDesigner::Folder = nullptr;

TEST_F(SchemaDesigner, BoxesGetNumberedAliasesCascadeAndFollowRenames) {
  TSchemaTable *first = Designer->AddTable("Orders");
  TSchemaTable *second = Designer->AddTable("Orders");
  TSchemaTable *third = Designer->AddTable("Orders");
  // The first box keeps the plain name and numbering starts at the second, so three boxes give
  // Orders, Orders_1 and Orders_2.
  EXPECT_EQ(first->Alias, "Orders");
  EXPECT_EQ(second->Alias, "Orders_1");
  EXPECT_EQ(third->Alias, "Orders_2");
  EXPECT_EQ(first->Bounds, (TBoxBounds{22, 10, 100, 100}));
  EXPECT_EQ(second->Bounds, (TBoxBounds{42, 30, 100, 100}));
  // Boxes at (22, 10) and (42, 30): the candidate (60, 50), shown at 62.
  EXPECT_EQ(third->Bounds, (TBoxBounds{62, 50, 100, 100}));
  EXPECT_TRUE(Host.Modified);
  // The box carries its number along: it becomes Sales_1 although no box is called Sales yet.
  Designer->RenameTable(second, "Sales");
  EXPECT_EQ(second->Alias, "Sales_1");
  EXPECT_EQ(second->SourceName, "Sales");
  Designer->RenameTable(first, "Sales");
  EXPECT_EQ(first->Alias, "Sales");
  // The rows are the table's fields; nothing of the system's shows.
  std::vector<std::string> rows;
  for (TSchemaField *row : third->Rows)
    rows.push_back(row->Name);
  EXPECT_EQ(rows, (std::vector<std::string>{"ID", "CUSTOMER_ID", "NOTE"}));
  // Adding a box needs an existing table. Loading a stored diagram is more lenient, as the last
  // test shows.
  EXPECT_THROW(Designer->AddTable("Nowhere"), rtl::Exception);
  Designer->RebuildControls();
  // Rebuilding lays the boxes out again: the third moves from 62 to 262, so positions read before
  // the call no longer hold.
  EXPECT_EQ(third->Bounds.Left, 262);
}

TEST_F(SchemaDesigner, ARelationshipBecomesANamedForeignKeyAndGoesWhenUnchecked) {
  Designer->AddTable("Customers");
  Designer->AddTable("Orders");
  TSchemaRelation *relation = Draw(Edit(true, true));
  ASSERT_NE(relation, nullptr);
  // Two rows went into the edit, but the blank one made no link.
  ASSERT_EQ(relation->Links.size(), 1u);
  // ID is the primary key on one side and CUSTOMER_ID is not unique on the other, hence one to
  // many. The kind shows only while the key is enforced; without enforcement it is indeterminate.
  EXPECT_EQ(relation->GetRelationKind(), rkOneToMany);
  std::string shown = Isql("SHOW TABLE \"Orders\";\n");
  EXPECT_NE(shown.find("CONSTRAINT FK_Orders_Customers:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Foreign key (CUSTOMER_ID)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("References Customers (ID) On Update Cascade\n"), std::string::npos) << shown;
  // No delete rule was asked for, so none may appear in the key.
  EXPECT_EQ(shown.find("On Delete"), std::string::npos) << shown;
  // Customer 42 doesn't exist, so the insert shows that the engine enforces the key and doesn't
  // merely list it.
  std::string orphan = Isql("INSERT INTO \"Orders\" (ID, CUSTOMER_ID) VALUES (1, 42);\n");
  EXPECT_NE(orphan.find("FOREIGN KEY"), std::string::npos) << orphan;

  // Unchecked: the key goes, the relation stays without marks.
  relation = ApplyRelationship(*Designer, relation, Edit(false, false));
  // Go on with the returned pointer: the call gives null when the edit has removed the relation.
  ASSERT_NE(relation, nullptr);
  EXPECT_EQ(relation->GetRelationKind(), rkIndeterminate);
  shown = Isql("SHOW TABLE \"Orders\";\n");
  EXPECT_EQ(shown.find("Foreign key"), std::string::npos) << shown;

  // Enforced again with both rules and an outer join for every line, then
  // the grid emptied: the relation and its key go.
  TRelationEdit outer = Edit(true, false, true);
  // The join kind is set once in the edit and must reach all links of the relation.
  outer.JoinKind = 2;
  relation = ApplyRelationship(*Designer, relation, outer);
  ASSERT_NE(relation, nullptr);
  for (const auto &link : relation->Links)
    EXPECT_EQ(link->JoinKind, 2);
  shown = Isql("SHOW TABLE \"Orders\";\n");
  EXPECT_NE(shown.find("References Customers (ID) On Delete Cascade\n"), std::string::npos) << shown;
  // An edit without rows leaves nothing to link, so the relation is deleted and the pointer in
  // relation is no longer valid after the next line.
  TRelationEdit empty;
  EXPECT_EQ(ApplyRelationship(*Designer, relation, empty), nullptr);
  EXPECT_TRUE(Designer->Relations.empty());
  shown = Isql("SHOW TABLE \"Orders\";\n");
  EXPECT_EQ(shown.find("Foreign key"), std::string::npos) << shown;
  // The part after << is evaluated only when the check fails, so front is never called on an empty
  // list.
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
}

TEST_F(SchemaDesigner, AKeyTheEngineRefusesKeepsTheOldLinks) {
  // Written before any key exists, so the engine accepts it; it gets in the way when the key is to
  // be made.
  Execute("INSERT INTO \"Orders\" (ID, CUSTOMER_ID) VALUES (5, 77)");
  Designer->AddTable("Customers");
  Designer->AddTable("Orders");
  // Not enforced, so no key is made and the orphan does no harm yet.
  TSchemaRelation *relation = Draw(Edit(false, false));
  ASSERT_NE(relation, nullptr);
  // Kept and selected so that the checks after the refusal can tell the old link from a new one
  // with the same fields.
  TSchemaLink *link = relation->Links.front().get();
  Designer->Select(link);
  // The orphan order keeps the engine from making the key.
  TRelationEdit edit = Edit(true, false);
  // A second pair makes the edit differ from the present links. If the refused edit had been kept,
  // the relation would have two links and not one.
  edit.Rows.push_back({"NAME", "NOTE"});
  EXPECT_EQ(ApplyRelationship(*Designer, relation, edit), relation);
  // The engine's refusal arrives through the services, and ApplyRelationship still returns the
  // relation instead of throwing.
  ASSERT_FALSE(Services.Errors.empty());
  EXPECT_NE(Services.Errors.back().find("Cannot update table 'Orders'"), std::string::npos) << Services.Errors.back();
  ASSERT_EQ(relation->Links.size(), 1u);
  // The same address proves that the old link was kept or put back, so pointers held elsewhere,
  // such as the selection, remain good.
  EXPECT_EQ(relation->Links.front().get(), link);
  EXPECT_EQ(Designer->SelectedLink(), link);
  EXPECT_EQ(relation->GetRelationKind(), rkIndeterminate);
  // A row naming a field the table lacks, or one side only, is refused.
  EXPECT_EQ(FindIncompleteKeyRow(*relation, {{"ID", "CUSTOMER_ID"}, {"", "NOTE"}}), 1);
  // The result is the index of the first bad row, counted from 0, or -1 if there is none. A row
  // with just a space counts as empty and is passed over.
  EXPECT_EQ(FindIncompleteKeyRow(*relation, {{"NOPE", "CUSTOMER_ID"}}), 0);
  EXPECT_EQ(FindIncompleteKeyRow(*relation, {{"ID", "CUSTOMER_ID"}, {" ", ""}}), -1);
  EXPECT_EQ(IncompleteKeyRowText(1), "A field name is missing in row 1.\ryou haven't selected a matching field for "
                                     "this relationship in each row of the grid.");
}

TEST_F(SchemaDesigner, RemovingABoxAsksBeforeItsKeysLeaveTheDatabase) {
  Designer->AddTable("Customers");
  TSchemaTable *orders = Designer->AddTable("Orders");
  ASSERT_NE(Draw(Edit(true, false)), nullptr);
  // The answer No must stop the removal before anything changes: both boxes stay, and so does the
  // key in the database.
  Host.Yes = false;
  EXPECT_FALSE(Designer->RemoveTable(orders));
  ASSERT_EQ(Host.Questions.size(), 1u);
  // The question names the key that would go, so the user knows what is at stake.
  EXPECT_NE(Host.Questions[0].find("FK_Orders_Customers"), std::string::npos) << Host.Questions[0];
  EXPECT_EQ(Designer->Tables.size(), 2u);
  EXPECT_NE(Isql("SHOW TABLE \"Orders\";\n").find("Foreign key"), std::string::npos);
  Host.Yes = true;
  // With Yes the box, its relation and the foreign key go together; orders is not valid after this
  // call.
  EXPECT_TRUE(Designer->RemoveTable(orders));
  EXPECT_EQ(Designer->Tables.size(), 1u);
  EXPECT_TRUE(Designer->Relations.empty());
  EXPECT_EQ(Isql("SHOW TABLE \"Orders\";\n").find("Foreign key"), std::string::npos);
}

TEST_F(SchemaDesigner, ASecondRelationshipBetweenTheSameTablesGetsANewBox) {
  Designer->AddTable("Customers");
  Designer->AddTable("Orders");
  // A first relation has to exist, because the question comes up only when the two tables are
  // already linked.
  ASSERT_NE(Draw(Edit(false, false)), nullptr);
  TSchemaTable *customers = Designer->FindTable("Customers");
  TSchemaTable *orders = Designer->FindTable("Orders");
  // Cancel makes nothing; No adds Customers_1 for the new relationship.
  Host.Answer = 2;
  // The host answers 2 for Cancel, and the caller gets null and must expect it.
  EXPECT_EQ(Designer->CreateLink(customers, orders), nullptr);
  EXPECT_EQ(Designer->Relations.size(), 1u);
  Host.Answer = 1;
  // Replaces the editor left by Draw, whose captured locals are gone by now.
  Host.Editor = [&](TSchemaRelation *relation) {
    TRelationEdit edit;
    edit.Rows = {{"ID", "ID"}};
    return ApplyRelationship(*Designer, relation, edit) != nullptr;
  };
  TSchemaLink *link = Designer->CreateLink(customers, orders);
  ASSERT_NE(link, nullptr);
  // A pair of boxes holds one relation, so the second one gets a further box of the primary table,
  // with the next alias.
  EXPECT_EQ(link->Relation->PrimaryTable->Alias, "Customers_1");
  EXPECT_EQ(Designer->Relations.size(), 2u);
  EXPECT_EQ(Host.Questions.back(), "A relationship already exist.\rDo you want to edit the existing "
                                   "relationship?\rTo create a new relationship , click No");
  // Rows of neither box make no link.
  try {
    // Both rows belong to Orders, but the first has to come from the primary box, Customers_1. The
    // error names the two boxes of the relation.
    link->Relation->AddLink(orders->FindFieldRow("ID"), orders->FindFieldRow("NOTE"), 0);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Cannot create schema link between Customers_1 Orders");
  }
  // Removing a line removes its whole relation.
  EXPECT_TRUE(Designer->RemoveLink(link));
  // The relation drawn first is the one left; link was deleted with its own relation.
  EXPECT_EQ(Designer->Relations.size(), 1u);
}

TEST_F(SchemaDesigner, ChangesMadeElsewhereReachTheBoxes) {
  Designer->AddTable("Customers");
  Designer->AddTable("Orders");
  // The second box of Orders shows that a change reaches each box of a table, not just the first
  // one found.
  Designer->AddTable("Orders");
  ASSERT_NE(Draw(Edit(true, false)), nullptr);
  // A column added to Orders elsewhere: its rows are read again, the line
  // and its key stay; the diagram is not marked modified.
  Execute("ALTER TABLE \"Orders\" ADD SHIPPED DATE");
  // The old handle read Orders before the column was added. The designer lives on and gets the new
  // handle through the host.
  Open();
  // Adding boxes and drawing had set the flag; it is cleared so that the check below sees just the
  // effect of reading again.
  Host.Modified = false;
  // Every box reads its table through the new handle.
  Designer->TableChanged("Customers");
  // Written in lower case on purpose: the table is matched whatever the case of its name.
  Designer->TableChanged("orders");
  TSchemaTable *orders = Designer->FindTable("Orders");
  EXPECT_NE(orders->FindFieldRow("SHIPPED"), nullptr);
  EXPECT_NE(Designer->FindTable("Orders_1")->FindFieldRow("SHIPPED"), nullptr);
  ASSERT_EQ(Designer->Relations.size(), 1u);
  // Reading again may replace the row objects, so the link must point to the row the box holds now
  // and not to one that is gone.
  EXPECT_EQ(Designer->Relations[0]->Links.front()->RelatedField, orders->FindFieldRow("CUSTOMER_ID"));
  EXPECT_EQ(Designer->Relations[0]->GetRelationKind(), rkOneToMany);
  EXPECT_FALSE(Host.Modified);
  // Renamed: both boxes follow, the second keeps its number.
  Designer->TableRenamed("Orders", "Sales");
  // The test renames nothing in the database; the designer is just told of it and changes its
  // boxes.
  EXPECT_EQ(Designer->Tables[1]->Alias, "Sales");
  EXPECT_EQ(Designer->Tables[2]->Alias, "Sales_1");
  // A rename alters what the diagram stores and marks it modified, while reading the fields again
  // does not.
  EXPECT_TRUE(Host.Modified);
  // Removed: its boxes and lines go.
  Designer->TableRemoved("Sales");
  ASSERT_EQ(Designer->Tables.size(), 1u);
  // The relation can't outlive a box at one of its ends.
  EXPECT_TRUE(Designer->Relations.empty());
}

TEST_F(SchemaDesigner, TheStoredDiagramComesBackAndKeepsMissingTables) {
  Designer->AddTable("Customers");
  Designer->AddTable("Orders");
  ASSERT_NE(Draw(Edit(true, true)), nullptr);
  // Added after the drawing, so it is the third box, index 2 in the stored settings, and has no
  // lines.
  Designer->AddTable("Orders");
  // Set by hand to values the cascade wouldn't give, so that the check after loading proves they
  // were stored.
  Designer->FindTable("Orders")->Bounds = {300, 120, 140, 90};
  foundation::TXMLIniFile settings("", "Schema");
  // Stale sections of an earlier, longer diagram go.
  settings.WriteString("Schema Relation7", "PrimaryTable", "Old");
  // This diagram has one relation, numbered 0, so saving must also clear higher numbered sections,
  // or a later load could find old ones.
  Designer->SaveModel(settings);
  EXPECT_FALSE(settings.SectionExists("Schema Relation7"));
  EXPECT_EQ(settings.ReadInteger("Schema Tables", "Count", -1), 3);
  EXPECT_EQ(settings.ReadString("Schema Tables", "Alias2", "?"), "Orders_1");
  // The two literals join to LinkF10, which means first field of link 0, not field ten. LinkF20 is
  // the other side of the same link.
  EXPECT_EQ(settings.ReadString("Schema Relation0", "LinkF1" "0", ""), "ID");
  EXPECT_EQ(settings.ReadString("Schema Relation0", "LinkF2" "0", ""), "CUSTOMER_ID");

  // A box of a table the database no longer holds, a relation naming it and
  // a damaged entry.
  settings.WriteInteger("Schema Tables", "Count", 4);
  // Index 3 is the fourth box, which is why the count above was raised to 4.
  settings.WriteString("Schema Tables", "Name3", "Gone");
  // Relation 0 is sound, 1 names the missing table and 2 has no related table or links.
  settings.WriteInteger("Schema Relations", "Count", 3);
  settings.WriteString("Schema Relation1", "PrimaryTable", "Gone");
  settings.WriteString("Schema Relation1", "RelatedTable", "Orders");
  settings.WriteInteger("Schema Relation1", "Count", 1);
  settings.WriteString("Schema Relation1", "LinkF10", "ID");
  settings.WriteString("Schema Relation1", "LinkF20", "CUSTOMER_ID");
  settings.WriteString("Schema Relation2", "PrimaryTable", "Nobody");

  // A second designer on the same host starts empty, so what it holds after loading comes from the
  // settings alone.
  TSchemaDesigner again(Host);
  again.LoadModel(settings);
  ASSERT_EQ(again.Tables.size(), 4u);
  EXPECT_EQ(again.Tables[2]->Alias, "Orders_1");
  EXPECT_EQ(again.FindTable("Orders")->Bounds, (TBoxBounds{300, 120, 140, 90}));
  // The missing table keeps its box but has no table behind it, so code that needs fields must ask
  // IsTableSource first.
  EXPECT_FALSE(again.FindTable("Gone")->IsTableSource());
  // Only relation 0 becomes a live one. Relation 1 is held back for the next save, because its
  // table has no fields to link.
  ASSERT_EQ(again.Relations.size(), 1u);
  EXPECT_EQ(again.Relations[0]->GetRelationKind(), rkOneToMany);
  // The damaged entry is noted; the missing table is not, since nothing of it is lost.
  ASSERT_EQ(Host.Notes.size(), 1u);
  EXPECT_NE(Host.Notes[0].find("Schema Relation2"), std::string::npos);
  foundation::TXMLIniFile resaved("", "Schema");
  again.SaveModel(resaved);
  EXPECT_EQ(resaved.ReadString("Schema Tables", "Name3", ""), "Gone");
  // The live relation and the one held back are written again, and the damaged one is dropped. A
  // diagram saved while a table is away thus keeps that table's box and lines.
  EXPECT_EQ(resaved.ReadInteger("Schema Relations", "Count", 0), 2);
  EXPECT_EQ(resaved.ReadString("Schema Relation1", "PrimaryTable", ""), "Gone");
  EXPECT_EQ(resaved.ReadString("Schema Relation1", "LinkF20", ""), "CUSTOMER_ID");
}

} // namespace
} // namespace bravel::dbdesign
