// Schema definitions: matching two lists with their statuses, the field,
// index, key and check comparisons, copying, names, scripts and extension
// blocks.
#include "database/Definitions.h"

#include <tuple>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/ExtensionBlock.h"
#include "database/SQLScript.h"
#include "database/tests/RecordingDriver.h"

namespace bravel::database {
namespace {

// Runs the schema definition classes against a recording driver, so no server is needed. Each test
// builds tables in memory on the fixture's Db, or on a database or driver of its own, then checks
// match results, difference remarks, copied fields or script text. Matching pairs the objects of
// two lists and gives each pair a status, and the tests fix both the rules of equality and the
// order of the results. The later tests follow original names into an extension block and read
// such blocks in their old and new text forms.
class TDefinitionsTest : public ::testing::Test {
protected:
  TDBFieldDefinition *AddField(TDBTableDefinition &table, const std::string &name) {
    TDBFieldDefinition *field = Db.GetDataTypeManager()->CreateField(&table);
    field->Name = name;
    return field;
  }

  // Members are built in this order and destroyed in reverse, so the services and the drivers are
  // in place before Db is constructed and remain until it is gone.
  testing::TRecordingServices Services;
  testing::TRecordingDriverScope Drivers;
  TDatabase Db{testing::RecordingAddress(), false, "", "", false, false, false, ""};
};

TEST_F(TDefinitionsTest, MatchingTwoListsGivesPairsThenTheUnmatchedOfEachSide) {
  TDBTableDefinition first(&Db, "T1"), second(&Db, "T2");
  TDBFieldDefinition *a = AddField(first, "A");
  TDBFieldDefinition *b1 = AddField(first, "B");
  TDBFieldDefinition *b2 = AddField(second, "B");
  TDBFieldDefinition *c = AddField(second, "C");
  Db.GetDataTypeManager()->SetConversion(0, 0, 3);

  struct TCase {
    const char *Change;
    void (*Apply)(TDBFieldDefinition &);
    uint8_t Status;
    const char *Remark;
  };
  // Each change is made to the first table's B alone, yet both fields of the pair must carry the
  // remark. A changed Scale adds nothing to the text: with Scale 4 and default "1" against an
  // empty default, only "[default] " is expected.
  const TCase cases[] = {
      {"nothing", [](TDBFieldDefinition &) {}, msUnchanged, ""},
      {"size", [](TDBFieldDefinition &f) { f.Options->Size = 40; }, msChanged, "[size] "},
      {"nullable", [](TDBFieldDefinition &f) { f.Options->Nullable = false; }, msChanged, "[nullable] "},
      {"size and default",
       [](TDBFieldDefinition &f) {
         f.Options->Scale = 4;
         f.Options->DefaultValue = "1";
       },
       msChanged, "[default] "},
      {"default case", [](TDBFieldDefinition &f) { f.Options->DefaultValue = "X"; }, msChanged, "[default] "},
  };
  for (const TCase &cs : cases) {
    SCOPED_TRACE(cs.Change);
    // Both option sets are replaced on each pass, so a change from one case can't leak into the
    // next.
    b2->Options = std::make_unique<TDBFieldOptions>();
    // The default case compares "X" with "x", which must count as a change: default values are
    // compared with case. The std::string on the right makes this a comparison of contents rather
    // than of pointers.
    b2->Options->DefaultValue = cs.Change == std::string("default case") ? "x" : "";
    b1->Options = std::make_unique<TDBFieldOptions>();
    cs.Apply(*b1);
    std::vector<std::unique_ptr<TMatchResult>> results;
    MatchLists(AsMatchable(first.Fields), AsMatchable(second.Fields), results);
    // An assertion and not an expectation, because the lines below index three results.
    ASSERT_EQ(results.size(), 3u);
    // The matched pair comes first although A stands before B in the first table. Then follow the
    // fields found only in the first list, then those only in the second.
    EXPECT_EQ(results[0]->First, b1);
    EXPECT_EQ(results[0]->Second, b2);
    EXPECT_EQ(results[0]->Status, cs.Status);
    // The fields live through all cases, so "[nullable] " right after the "[size] " case also
    // shows that a match replaces the old remark instead of adding to it.
    EXPECT_EQ(b1->Remark, cs.Remark);
    EXPECT_EQ(b2->Remark, cs.Remark);
    EXPECT_EQ(results[1]->First, a);
    EXPECT_EQ(results[1]->Status, msFirstOnly);
    EXPECT_EQ(results[2]->Second, c);
    EXPECT_EQ(results[2]->Status, msSecondOnly);
  }
}

TEST_F(TDefinitionsTest, FieldsMatchByCaptionWithCaseIndexesAndKeysByNameWithout) {
  TDBTableDefinition first(&Db, "T"), second(&Db, "T");
  TDBFieldDefinition *name = AddField(first, "Name");
  TDBFieldDefinition *upper = AddField(second, "NAME");
  // Fields match with case, so "Name" and "NAME" are two different fields.
  EXPECT_FALSE(name->Matches(*upper));

  // The test enters the index in the table's list itself, as it does with the keys below.
  auto *ix1 = new TDBIndexDefinition(&first);
  ix1->Name = "IX_A";
  first.Indexes.push_back(ix1);
  auto *ix2 = new TDBIndexDefinition(&second);
  ix2->Name = "ix_a";
  second.Indexes.push_back(ix2);
  EXPECT_TRUE(ix1->Matches(*ix2));
  // These two fields just failed to match as fields, but the indexes holding them must still count
  // as equal.
  ix1->Fields = {name};
  ix2->Fields = {upper};
  Db.GetDataTypeManager()->SetConversion(0, 0, 3);
  EXPECT_FALSE(ix1->Differences(*ix2)) << "index fields compare by name without case";
  ix2->Unique = true;
  EXPECT_TRUE(ix1->Differences(*ix2));

  auto *fk1 = new TDBForeignKeyConstraint(&first);
  fk1->Name = "FK";
  first.ForeignKeys.push_back(fk1);
  auto *fk2 = new TDBForeignKeyConstraint(&second);
  fk2->Name = "fk";
  second.ForeignKeys.push_back(fk2);
  // The referenced table and the delete rule differ only in case, which is no difference between
  // keys.
  fk1->ReferencedTable = "Orders";
  fk2->ReferencedTable = "ORDERS";
  fk1->DeleteRule = "cascade";
  fk2->DeleteRule = "CASCADE";
  EXPECT_TRUE(fk1->Matches(*fk2));
  EXPECT_FALSE(fk1->Differences(*fk2));
  // One key now lists a referenced field and the other none, which is enough to make them differ.
  fk2->ReferencedFields.Add("ID");
  EXPECT_TRUE(fk1->Differences(*fk2));
  delete fk2;
  EXPECT_TRUE(second.ForeignKeys.empty()) << "a key leaves its table when freed";

  // Freeing a field takes it out of the table's indexes.
  delete name;
  // The index held a plain pointer to the field. Had the pointer stayed in its list, the index
  // would now refer to freed memory.
  EXPECT_TRUE(ix1->Fields.empty());
  EXPECT_TRUE(first.Fields.empty());
}

TEST_F(TDefinitionsTest, IndexListsMatchByNameAndReportChangedIndexes) {
  TDBTableDefinition first(&Db, "T"), second(&Db, "T");
  TDBFieldDefinition *a1 = AddField(first, "A");
  TDBFieldDefinition *b1 = AddField(first, "B");
  TDBFieldDefinition *a2 = AddField(second, "a");
  Db.GetDataTypeManager()->SetConversion(0, 0, 3);
  // Enters a new index in the table's list and returns it, so the expected results can be written
  // as pointers.
  auto addIndex = [](TDBTableDefinition &table, const char *name, std::vector<TDBFieldDefinition *> fields,
                     bool unique) {
    auto *index = new TDBIndexDefinition(&table);
    index->Name = name;
    index->Fields = std::move(fields);
    index->Unique = unique;
    table.Indexes.push_back(index);
    return index;
  };
  // Each index of the first table stands for one outcome: the same but for case, another Unique
  // flag, another number of fields (one against two), and no partner.
  TDBIndexDefinition *same1 = addIndex(first, "IX_A", {a1}, false);
  TDBIndexDefinition *unique1 = addIndex(first, "IX_U", {a1}, false);
  TDBIndexDefinition *fields1 = addIndex(first, "IX_F", {a1}, false);
  TDBIndexDefinition *gone = addIndex(first, "IX_GONE", {b1}, false);
  TDBIndexDefinition *same2 = addIndex(second, "ix_a", {a2}, false);
  TDBIndexDefinition *unique2 = addIndex(second, "IX_U", {a2}, true);
  TDBIndexDefinition *fields2 = addIndex(second, "IX_F", {a2, a2}, false);
  TDBIndexDefinition *added = addIndex(second, "IX_NEW", {a2}, false);

  std::vector<std::unique_ptr<TMatchResult>> results;
  MatchLists(AsMatchable(first.Indexes), AsMatchable(second.Indexes), results);
  // Pairs keep the order of the first list, whatever their status. An index without a partner has
  // nullptr on its missing side.
  const std::vector<std::tuple<TDBMatchableObject *, TDBMatchableObject *, uint8_t>> expected = {
      {same1, same2, msUnchanged}, {unique1, unique2, msChanged}, {fields1, fields2, msChanged},
      {gone, nullptr, msFirstOnly}, {nullptr, added, msSecondOnly}};
  ASSERT_EQ(results.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i]->First, std::get<0>(expected[i]));
    EXPECT_EQ(results[i]->Second, std::get<1>(expected[i]));
    EXPECT_EQ(results[i]->Status, std::get<2>(expected[i]));
  }
}

TEST_F(TDefinitionsTest, CopyingAFieldLimitsPrecisionAndNamesFollowTheDatabaseLimits) {
  TDBTableDefinition source(&Db, "Orders"), target(&Db, "Copy");
  TDBFieldDefinition *field = AddField(source, "Amount");
  field->OriginalName = "Total";
  // Copying cuts the precision to 18, so 20 arrives as 18, while the name, original name and
  // default value arrive unchanged.
  field->Options->Precision = 20;
  field->Options->DefaultValue = "0";
  source.CopyFieldsTo(target);
  ASSERT_EQ(target.Fields.size(), 1u);
  EXPECT_EQ(target.Fields[0]->Name, "Amount");
  EXPECT_EQ(target.Fields[0]->OriginalName, "Total");
  EXPECT_EQ(target.Fields[0]->Options->Precision, 18);
  EXPECT_EQ(target.Fields[0]->Options->DefaultValue, "0");

  // The trailing "$" makes this a sync table. Its limit is 26 against 25 for a plain table, so a
  // name of the full 25 characters still has room for the "$".
  TDBTableDefinition sync(&Db, "Orders$");
  EXPECT_TRUE(sync.IsSyncTable());
  EXPECT_EQ(sync.GetMaxNameLength(), 26);
  EXPECT_EQ(source.GetMaxNameLength(), 25);
  // The name has 33 characters. GetDBName shortens it to 22 for the database, and Name itself
  // keeps the full text.
  TDBTableDefinition longName(&Db, "A very long table name for orders");
  EXPECT_EQ(longName.GetDBName().size(), 22u) << longName.GetDBName();
  EXPECT_EQ(longName.Name, "A very long table name for orders");
}

TEST_F(TDefinitionsTest, CreateTableScriptAlignsTheTypeColumn) {
  // Gives fixed answers for quoting and type text, so the expected script depends only on how
  // ScriptCreateTable lays out its lines.
  struct TTextDriver : testing::TRecordingDriver {
    using testing::TRecordingDriver::TRecordingDriver;
    std::string GetScriptTerminator() override { return ""; }
    std::string QuoteIdentifier(const std::string &name) override { return "\"" + name + "\""; }
    std::string GetTypeText(TDBDataTypeReference &, TDBFieldOptions &options, bool) override {
      return "VARCHAR(" + std::to_string(options.Size) + ")";
    }
  };
  TTextDriver driver(Db);
  TDBTableDefinition table(&Db, "T");
  AddField(table, "A");
  AddField(table, "LongName");
  TSQLScript script("t", "");
  driver.ScriptCreateTable(table, script);
  // The types start two blanks after the longest quoted name. "LongName" takes 10 characters with
  // its quotes and gets 2 blanks, "A" takes 3 and gets 9, so both types start after 12. No size is
  // set here, so 32 is what a new field carries.
  EXPECT_EQ(script.Text(), "//create table \"T\"\r\n"
                           "CREATE TABLE \"T\"(\r\n"
                           "   \"A\"         VARCHAR(32), \r\n"
                           "   \"LongName\"  VARCHAR(32)\r\n"
                           ");\r\n");
}

TEST(TSQLScript, EveryLineIsFollowedByTheTerminator) {
  TSQLScript script("t", "go");
  script.AddComment("first");
  script.Add("SELECT 1");
  script.AddComment("second");
  script.AddSeparator();
  // Four calls give five lines, each with its own "go". The extra one is the empty line that
  // AddComment puts before a comment when the script already has text, which is why "first" has
  // none.
  EXPECT_EQ(script.Text(), "//first\r\ngo\r\nSELECT 1\r\ngo\r\n\r\ngo\r\n//second\r\ngo\r\n###\r\ngo\r\n");
}

TEST_F(TDefinitionsTest, DependenciesAreScriptedLeavesFirstAndRestoredFromTheTop) {
  // A made-up dependency tree. Every node below Kind 2 reports two dependents of the next Kind, so
  // the tree ends after two levels and holds six nodes under the root. Without the Kind test the
  // collecting would never end.
  struct TNode : TDBDependency {
    using TDBDependency::TDBDependency;
    void CollectDependents(std::vector<TDBDependency *> &list) override {
      if (Kind < 2)
        for (const char *name : {"V1", "V2"})
          list.push_back(new TNode(Driver, this, ObjectName + "." + name, uint8_t(Kind + 1)));
    }
    void ScriptRemove(TSQLScript &script) override { script.Add("drop " + ObjectName); }
    void ScriptRestore(TSQLScript &script) override { script.Add("make " + ObjectName); }
  };
  struct TTreeDriver : testing::TRecordingDriver {
    using testing::TRecordingDriver::TRecordingDriver;
    std::string GetScriptTerminator() override { return ""; }
    // Supplies the root node, whose own dependents then come from TNode::CollectDependents.
    std::unique_ptr<TDBDependency> CreateDependency(TDBDependency *parent, std::string name, uint8_t kind) override {
      return std::make_unique<TNode>(this, parent, std::move(name), kind);
    }
  };
  // The driver is registered before db is constructed, so that db works with the tree driver. The
  // fixture's Db was built earlier and keeps the plain one.
  RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TTreeDriver>(db); });
  TDatabase db(testing::RecordingAddress(), false, "", "", false, false, false, "");
  TDBTableDefinition table(&db, "T");
  TSQLScript script("t", "");
  table.ScriptRemoveDependencies(script);
  table.ScriptRestoreDependencies(script);
  // Removal goes depth first with children before their parent: T.V1.V1, T.V1.V2, then T.V1.
  // Restoring puts each parent before its children, since a dependent can only be made once the
  // object it rests on exists. The root T is in neither part, because the table itself stays.
  EXPECT_EQ(script.Text(), "//remove dependencies\r\n"
                           "drop T.V1.V1\r\ndrop T.V1.V2\r\ndrop T.V1\r\ndrop T.V2.V1\r\ndrop T.V2.V2\r\ndrop T.V2\r\n"
                           "###\r\n\r\n//restore dependencies\r\n###\r\n"
                           "make T.V1\r\nmake T.V1.V1\r\nmake T.V1.V2\r\nmake T.V2\r\nmake T.V2.V1\r\nmake T.V2.V2\r\n");

  // With no dependents the script stays wholly empty, without even the comment or the separator.
  TDBTableDefinition plain(&Db, "P");
  TSQLScript empty("t", "");
  plain.ScriptRemoveDependencies(empty);
  plain.ScriptRestoreDependencies(empty);
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(TDefinitionsTest, TableUpdatesStoreNamesInTheExtensionBlock) {
  TDBTableDefinition table(&Db, "Orders");
  table.OriginalName = "OldOrders";
  TDBFieldDefinition *field = AddField(table, "Name$X");
  field->OriginalName = "#";
  // The update hands the extension block to the recording services, where its text can be read
  // back as the second part of the stored pair.
  ASSERT_TRUE(Db.UpdateTable(table, 0));
  ASSERT_EQ(Services.TableExtensions.size(), 1u);
  TTableExtensionBlock block;
  block.SetBlockText(Services.TableExtensions[0].second);
  EXPECT_EQ(block.GetOriginalName(), "OldOrders");
  EXPECT_EQ(block.GetFieldOriginalName("Name$X"), "#");

  // The test never sets OriginalName on this definition, so the value found can only come from the
  // stored block.
  TDBTableDefinition loaded(&Db, "Orders");
  Db.LoadTableDefinition(loaded, false, false);
  EXPECT_EQ(loaded.OriginalName, "OldOrders");
}

TEST(TExtensionBlock, ClassicIniTextLoadsLikeTheXMLForm) {
  TTableExtensionBlock classic;
  classic.SetBlockText("[$TEB_GENERAL]\r\nOriginalName=Orders\r\n[$TEB_LONGNAMES]\r\nNAME_1=Name 1\r\n");
  EXPECT_EQ(classic.GetOriginalName(), "Orders");
  EXPECT_EQ(classic.GetLocalName("NAME_1"), "Name 1");
  // A name without an entry is returned as it is.
  EXPECT_EQ(classic.GetLocalName("OTHER"), "OTHER");
  TTableExtensionBlock xml;
  // The block loaded from the old text is written out and loaded again. GetBlockText gives the XML
  // form, so old blocks turn into the new form when they are saved.
  xml.SetBlockText(classic.GetBlockText());
  EXPECT_EQ(xml.GetOriginalName(), "Orders");
  EXPECT_NE(xml.GetBlockText().find("<TableExtension"), std::string::npos);

  TQueryExtensionBlock query;
  query.SetFullSQL("SELECT \"A\"\r\nFROM T");
  EXPECT_EQ(query.GetFullSQL(), "SELECT \"A\"\r\nFROM T");
  // Count tells how many numbered lines follow. They are joined with line breaks, none after the
  // last, and the quotes around the first line stay part of the text.
  query.SetBlockText("[$QEB_FULLSQL]\r\nCount=2\r\n0=\"SELECT 1\"\r\n1=FROM T\r\n");
  EXPECT_EQ(query.GetFullSQL(), "\"SELECT 1\"\r\nFROM T") << "the old form keeps its lines as stored";
}

} // namespace
} // namespace bravel::database
