// The table validator on a project whose application database holds a table
// with a self-referencing key: names refused with their texts, changes that
// would break the relationship refused (and only for tables of the
// project), and automatic renaming with its bound.
#include "dbdesign/TableValidator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/FirebirdStore.h"
#include "dbdesign/Messages.h"
#include "platform/rtl/Format.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"

namespace bravel::dbdesign {
namespace {

namespace fs = std::filesystem;
using database::TDBFieldDefinition;
using database::TDBTableDefinition;

// Collects error texts in a list, so a test run never waits on a message box.
class TQuietServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// The bytes of é fall out like punctuation, while an inner blank, $ and ~ stay. A first character
// that cannot start a name goes, and an underscore steps in where a digit would then lead: "$1x"
// gives "_1x". With nothing usable left the form is "__", never empty.
TEST(TableValidatorNames, IdentifierFormDropsWhatANameMayNotHold) {
  const std::pair<const char *, const char *> cases[] = {
      {"1st", "st"},          {"Order Date", "Order Date"}, {"a-b.c", "abc"},  {"x ", "x"},
      {"9", "__"},            {"_", "__"},                  {"###", "__"},     {"\xc3\xa9t\xc3\xa9", "t"},
      {"$1x", "_1x"},         {"a$~", "a$~"},               {"_9", "_9"},
  };
  for (const auto &[name, form] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IdentifierForm(name), form);
  }
}

class TableValidatorTest : public ::testing::Test {
protected:
  // The engine is prepared once for the suite; the tests then work in folders of their own below
  // Work.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("tablevalidator"); }
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    project::RegisterProjectClasses();
    // The running test's name makes the folder, so no test meets another's project or database.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Points the user data folder into the test's own one, replacing a value already set, before
    // any project is opened.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    // Both services are registered before the project is created and opened. They are fixture
    // members registered by address, so TearDown has to take them out again before the fixture is
    // destroyed.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    Project = new project::TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
    // A fatal failure here keeps the test body from running; Execute and the helpers dereference
    // this database.
    ASSERT_NE(Project->AppDatabase(), nullptr);
    // One table covers both ends of a relationship: BOSS_ID is the referring field, ID the
    // referenced key, and NAME belongs to neither.
    Execute("CREATE TABLE STAFF (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
            "BOSS_ID INTEGER REFERENCES STAFF (ID))");
    // Passing this item to Validate is what marks a definition as a table of the project; a null
    // item means it is not one.
    Staff = &Project->AddItem(project::MakeProjectItem(Project, "STAFF", project::ikTable));
  }
  // The validator manager is a single instance that outlives the fixture, so its batch ends first.
  // The project closes while the services and drivers are still registered.
  void TearDown() override {
    TTableValidatorManager::Instance().EndBatch();
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  void Execute(const std::string &sql) {
    dynamic_cast<database::TDBFireBird_IBO &>(*Project->AppDatabase()->GetImplementation()).ExecuteStatement(sql);
    // The statement went straight to the driver, so the schema is read again before a test loads
    // the table.
    Project->AppDatabase()->RefreshSchema();
  }
  // The stored table as the designer loads it.
  std::unique_ptr<TDBTableDefinition> LoadStaff() {
    auto definition = std::make_unique<TDBTableDefinition>(Project->AppDatabase(), "STAFF");
    Project->AppDatabase()->LoadTableDefinition(*definition, true, true);
    EXPECT_EQ(definition->Fields.size(), 3u);
    return definition;
  }
  // A new definition with fields of these names.
  std::unique_ptr<TDBTableDefinition> NewTable(const std::string &name, std::initializer_list<const char *> fields) {
    auto definition = std::make_unique<TDBTableDefinition>(Project->AppDatabase(), name);
    for (const char *field : fields) {
      // The field joins the table's Fields through its constructor, so no separate add follows.
      auto *made = new TDBFieldDefinition(definition.get(), Project->AppDatabase());
      made->Name = field;
    }
    return definition;
  }
  // A rename as the designer makes it: the loaded name is kept.
  static void Rename(TDBFieldDefinition &field, const std::string &name) {
    // Only the first rename records the loaded name. After BOSS_ID, MANAGER_ID and BOSS_ID again,
    // OriginalName is still BOSS_ID and the field counts as unchanged.
    if (field.OriginalName == "#")
      field.OriginalName = field.Name;
    field.Name = name;
  }
  // As a table that is not in the project.
  bool ValidateOutside(TDBTableDefinition &definition, std::string &message) {
    const std::string name = definition.Name;
    // The name STAFF would be refused without its item, because the project already has one of
    // that name. The definition gets its own name back afterwards, so it can be validated as STAFF
    // again.
    definition.Name = "CREW";
    const bool valid = Validate(definition, nullptr, message);
    definition.Name = name;
    return valid;
  }
  bool Validate(TDBTableDefinition &definition, project::TBRProjectItem *item, std::string &message,
                const std::vector<TDBTableDefinition *> *batch = nullptr) {
    return TTableValidatorManager::Instance().Validate(*Project, definition, batch, item, message);
  }

  static inline std::string Work;
  std::string Folder;
  TQuietServices Services;
  project::TProjectManager Manager;
  project::TBRProject *Project = nullptr;
  project::TBRProjectItem *Staff = nullptr;
};

TEST_F(TableValidatorTest, NamesAreRefusedWithTheirTexts) {
  // An empty Message expects the table to be accepted; "?" expects a refusal without comparing its
  // text.
  struct TCase {
    const char *Table;
    std::vector<const char *> Fields;
    std::string Message;
  };
  const std::string similar = rtl::Format(msg::NameTooSimilar, "Unit Price", "Unit_Price");
  // Both fields of a clashing pair are reported, in field order and joined by a line break, and
  // each text puts the field's own name first.
  const TCase cases[] = {
      {"Parts", {"ID", "Name"}, ""},
      {"", {"ID"}, msg::TableNameMissing},
      {"Parts", {"ID", "id"}, rtl::Format(msg::FieldNameTaken, "ID") + "\r\n" + rtl::Format(msg::FieldNameTaken, "id")},
      {"Parts", {"Unit_Price", "Unit Price"},
       rtl::Format(msg::NameTooSimilar, "Unit_Price", "Unit Price") + "\r\n" + similar},
      {"Parts", {"ID", ""}, msg::ValidatorFieldNameMissing},
      // The project's own item names are checked too.
      {"STAFF", {"ID"}, "?"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Table);
    // The fields are added in the loop below because NewTable takes an initializer list, not a
    // vector.
    auto definition = NewTable(c.Table, {});
    for (const char *field : c.Fields)
      (new TDBFieldDefinition(definition.get(), Project->AppDatabase()))->Name = field;
    std::string message;
    const bool valid = Validate(*definition, nullptr, message);
    EXPECT_EQ(valid, c.Message.empty()) << message;
    if (c.Message != "?") {
      EXPECT_EQ(message, c.Message);
    }
  }
}

TEST_F(TableValidatorTest, DefinitionsOfABatchRefuseEachOther) {
  auto upper = NewTable("Orders", {"ID"}), lower = NewTable("orders", {"ID"});
  auto spaced = NewTable("My Table", {"ID"}), joined = NewTable("My_Table", {"ID"});
  const std::vector<TDBTableDefinition *> batch = {upper.get(), lower.get(), spaced.get(), joined.get()};
  // The batch is opened before the first Validate and closed after the last, and the same list
  // goes along with each call.
  TTableValidatorManager::Instance().BeginBatch(*Project, *Project->AppDatabase());
  std::string message;
  EXPECT_FALSE(Validate(*upper, nullptr, message, &batch));
  EXPECT_EQ(message, rtl::Format(msg::TableNameTaken, "Orders"));
  EXPECT_FALSE(Validate(*lower, nullptr, message, &batch));
  // Names that differ only in case count as taken, and the earlier definition is refused just like
  // the later one.
  EXPECT_EQ(message, rtl::Format(msg::TableNameTaken, "orders"));
  EXPECT_FALSE(Validate(*joined, nullptr, message, &batch));
  EXPECT_EQ(message, rtl::Format(msg::NameTooSimilar, "My_Table", "My Table"));
  TTableValidatorManager::Instance().EndBatch();
}

TEST_F(TableValidatorTest, ChangesThatBreakTheRelationshipAreRefusedForProjectTablesOnly) {
  // The foreign key's own field and the referenced key are relationship
  // fields.
  {
    auto stored = LoadStaff();
    TTableValidator validator(*Project, *stored, nullptr, Staff, nullptr);
    validator.CollectRelationshipFields();
    // NAME is not among them, which is why the key can be moved to it further down.
    EXPECT_EQ(validator.RelationshipFields().Names(), (std::vector<std::string>{"BOSS_ID", "ID"}));
  }
  auto staff = LoadStaff();
  std::string message;
  // The untouched table passes first, so the refusals that follow come from the edits alone.
  ASSERT_TRUE(Validate(*staff, Staff, message)) << message;

  TDBFieldDefinition *boss = staff->FindField("BOSS_ID");
  ASSERT_NE(boss, nullptr);
  Rename(*boss, "MANAGER_ID");
  EXPECT_FALSE(Validate(*staff, Staff, message));
  EXPECT_EQ(message, rtl::Format(msg::RelationshipFieldRenamed, "BOSS_ID", "MANAGER_ID"));
  // Without a project item nothing is a relationship field.
  EXPECT_TRUE(ValidateOutside(*staff, message)) << message;
  Rename(*boss, "BOSS_ID");
  EXPECT_TRUE(Validate(*staff, Staff, message)) << message;
  // A passing validation also clears the text that the refused one left on the field.
  EXPECT_TRUE(boss->ValidationMessage.empty());

  // Retyped.
  boss->DataType->Code = staff->FindField("NAME")->DataType->Code;
  boss->DataType->Name = staff->FindField("NAME")->DataType->Name;
  // Code, name and size together turn the integer BOSS_ID into the same type as NAME, VARCHAR(40).
  boss->Options->Size = 40;
  EXPECT_FALSE(Validate(*staff, Staff, message));
  EXPECT_NE(message.find("You are trying to change the type of field \"BOSS_ID\" from \""), std::string::npos)
      << message;

  // Deleted: the field takes itself out of its table.
  auto without = LoadStaff();
  delete without->FindField("BOSS_ID");
  EXPECT_FALSE(Validate(*without, Staff, message));
  EXPECT_EQ(message, rtl::Format(msg::RelationshipFieldDeleted, "BOSS_ID"));
  EXPECT_TRUE(ValidateOutside(*without, message)) << message;

  // The key moved to another field.
  auto rekeyed = LoadStaff();
  database::TDBIndexDefinition *key = rekeyed->GetPrimaryKeyIndex();
  ASSERT_NE(key, nullptr);
  // ID keeps its name and type but is no longer the key that BOSS_ID refers to, so the refusal
  // names the table instead of a field.
  key->Fields = {rekeyed->FindField("NAME")};
  EXPECT_FALSE(Validate(*rekeyed, Staff, message));
  EXPECT_EQ(message, rtl::Format(msg::RelationshipKeyReassigned, "STAFF"));
  EXPECT_TRUE(ValidateOutside(*rekeyed, message)) << message;
}

TEST_F(TableValidatorTest, AutoRenameNumbersImportedNamesAndGivesUpWhereNoNumberHelps) {
  auto imported = NewTable("2024Sales", {"1st", "###", "Amount", "amount", "ok"});
  std::string message;
  ASSERT_TRUE(TTableValidatorManager::Instance().AutoRename(*Project, *imported, nullptr, nullptr, message))
      << message;
  // The leading 2 gives way to an underscore and the first number, 1, is appended.
  EXPECT_EQ(imported->Name, "_024Sales_1");
  EXPECT_EQ(imported->OutsideName, "2024Sales");
  std::vector<std::pair<std::string, std::string>> names;
  for (TDBFieldDefinition *field : imported->Fields)
    names.emplace_back(field->Name, field->OutsideName);
  // "###" becomes "__" and then "___1". Amount is renamed first, so amount no longer clashes and
  // stays as it is; OutsideName is filled only for renamed fields.
  EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                       {"st_1", "1st"}, {"___1", "###"}, {"Amount_1", "Amount"}, {"amount", ""}, {"ok", ""}}));
  EXPECT_TRUE(Validate(*imported, nullptr, message)) << message;

  // A renamed relationship field stays refused whatever its number.
  auto staff = LoadStaff();
  // CHIEF with any number appended still differs from BOSS_ID, so the tries run up to MaxRenames.
  Rename(*staff->FindField("BOSS_ID"), "CHIEF");
  EXPECT_FALSE(TTableValidatorManager::Instance().AutoRename(*Project, *staff, nullptr, Staff, message));
  // Only the first line is compared, so the reason can be passed as an empty text; the check below
  // looks for it.
  EXPECT_EQ(message.substr(0, message.find('\r')),
            rtl::Format(msg::AutoRenameGaveUp, "CHIEF", TTableValidator::MaxRenames, "").substr(0, message.find('\r')));
  EXPECT_NE(message.find("You are trying to change the name of this field from \"BOSS_ID\""), std::string::npos)
      << message;
  // After giving up, the field has the name it came with, not the last numbered try.
  EXPECT_EQ(staff->FindField("CHIEF")->Name, "CHIEF");
}

} // namespace
} // namespace bravel::dbdesign
