// The field panels of outside tables, without a window: the base's current
// field, the Access and SQL Server panels' enabled controls per type, what
// they show and read back, and the SQL Server index page's clicks.
#include "dbdesign/FieldDefinitionAccessFrame.h"
#include "dbdesign/FieldDefinitionMSSQLFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/DBAddress.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/drivers/ODBCDialects.h"
#include "database/drivers/ODBCImplementation.h"
#include "database/tests/RecordingDriver.h"
#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

using database::TDBFieldDefinition;
using database::TDBTableDefinition;

// An outside database of a dialect, never connected: its type table is all
// the panels ask of it.
class OutsideFrames : public ::testing::Test {
protected:
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterODBCDrivers();
  }
  void TearDown() override {
    Tables.clear();
    Handles.clear();
    database::ClearDriverRegistry();
    database::ClearODBCDialects();
  }
  database::TDatabase &Handle(const std::string &dbmsName) {
    auto address = std::make_unique<database::TDBAddress>("ODBC", "", "", "", "DSN=none");
    address->DBMSName = dbmsName;
    Handles.push_back(std::make_unique<database::TDatabase>(std::move(address), false, "", "", false, false, true,
                                                            "", true));
    return *Handles.back();
  }
  TDBTableDefinition &Table(database::TDatabase &database) {
    Tables.push_back(std::make_unique<TDBTableDefinition>(&database, "Orders"));
    return *Tables.back();
  }
  // A field of the type, as the driver makes it.
  TDBFieldDefinition &Field(TDBTableDefinition &table, const std::string &type, int code, int size = 10) {
    TDBFieldDefinition *field = table.Database->GetDataTypeManager()->CreateField(&table);
    field->Name = field->Caption = type + "_FIELD";
    field->DataType->Name = type;
    field->DataType->Code = code;
    field->Options->Size = size;
    return *field;
  }
  // The names of the shown and enabled controls, in panel order.
  static std::string Enabled(TFieldDefinitionFrame &frame) {
    std::string names;
    for (const TFrameControl &control : frame.Controls)
      if (control.Visible && control.Enabled)
        names += (names.empty() ? "" : ",") + control.Name;
    return names;
  }
  static void Show(TFieldDefinitionFrame &frame, TDBFieldDefinition *field) {
    frame.SetState_FieldDef(field);
    frame.UpdateControlStates(field);
  }
  database::testing::TRecordingServices Services;
  std::vector<std::unique_ptr<database::TDatabase>> Handles;
  std::vector<std::unique_ptr<TDBTableDefinition>> Tables;
};

TEST_F(OutsideFrames, TheDriverNamesThePanel) {
  struct TCase {
    const char *DBMSName;
    bool (*Is)(TFieldDefinitionFrame *);
  } cases[] = {
      {"ACCESS", [](TFieldDefinitionFrame *f) { return dynamic_cast<TFieldDefinitionAccessFrame *>(f) != nullptr; }},
      {"Microsoft SQL Server",
       [](TFieldDefinitionFrame *f) { return dynamic_cast<TFieldDefinitionMSSQLFrame *>(f) != nullptr; }},
      {"SQLite", [](TFieldDefinitionFrame *f) { return dynamic_cast<TFieldDefinitionExternalFrame *>(f) != nullptr; }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.DBMSName);
    std::unique_ptr<TFieldDefinitionFrame> frame = CreateFieldDefinitionFrame(&Handle(c.DBMSName));
    EXPECT_TRUE(c.Is(frame.get()));
  }
  EXPECT_TRUE(dynamic_cast<TFieldDefinitionDefaultFrame *>(CreateFieldDefinitionFrame(nullptr).get()));
}

TEST_F(OutsideFrames, TheCurrentFieldBelongsToTheTable) {
  database::TDatabase &access = Handle("ACCESS");
  TDBTableDefinition &table = Table(access), &other = Table(access);
  TDBFieldDefinition &field = Field(table, "VARCHAR", 12);
  TDBFieldDefinition &stranger = Field(other, "VARCHAR", 12);
  TFieldDefinitionDefaultFrame frame(&access);
  EXPECT_FALSE(frame.GetState_FieldDef(nullptr));
  frame.SetState_FieldDef(&field);
  EXPECT_EQ(frame.CurrentDBField(), nullptr) << "no table yet";
  frame.DBTable = &table;
  frame.SetState_FieldDef(&stranger);
  EXPECT_EQ(frame.CurrentDBField(), nullptr);
  EXPECT_FALSE(frame.GetState_FieldDef(&stranger));
  frame.SetState_FieldDef(&field);
  EXPECT_EQ(frame.CurrentDBField(), &field);
  EXPECT_TRUE(frame.GetState_FieldDef(&field));
  EXPECT_FALSE(frame.GetState_FieldDef(nullptr));
  // Taken out of the table, the field is current no more.
  std::erase(table.Fields, &field);
  EXPECT_EQ(frame.CurrentDBField(), nullptr);
  EXPECT_FALSE(frame.GetState_FieldDef(&field));
  table.Fields.push_back(&field);
}

TEST_F(OutsideFrames, AccessControlsFollowTheType) {
  // Caption keeps its state (enabled from the start), the input mask is
  // offered unless the type says otherwise.
  struct TCase {
    const char *Type;
    int Code;
    const char *Enabled;
  } cases[] = {
      {"VARCHAR", 12,
       "FieldSizeLable,FieldSizeEdit,InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit,AllowZeroLengthCB,"
       "UniCodeCompCB"},
      {"COUNTER", 4, "InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit,NewValuesLable,NewValuesCombo"},
      {"DOUBLE", 8, "InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit,DecimalLable,DecimalEdit"},
      {"LONGCHAR", -1, "InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit,AllowZeroLengthCB,UniCodeCompCB"},
      {"BIT", -7, "InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit"},
      {"GUID", -11, "InputMaskLable,InputMaskEdit,CaptionLable,CaptionEdit"},
  };
  database::TDatabase &access = Handle("ACCESS");
  TDBTableDefinition &table = Table(access);
  TFieldDefinitionAccessFrame frame(&access);
  ASSERT_EQ(frame.Controls.size(), 24u);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Type);
    Show(frame, &Field(table, c.Type, c.Code));
    EXPECT_EQ(Enabled(frame), c.Enabled);
    EXPECT_EQ(frame.Description, ExternalTableNotice);
    EXPECT_TRUE(frame.DescriptionIsNotice);
  }
  // No field: every control hidden, the notice still written.
  frame.Description.clear();
  Show(frame, nullptr);
  for (const TFrameControl &control : frame.Controls)
    EXPECT_FALSE(control.Visible) << control.Name;
  EXPECT_EQ(frame.Description, ExternalTableNotice);
}

TEST_F(OutsideFrames, AccessShowsAndReadsBackTheCurrentFieldOnly) {
  database::TDatabase &access = Handle("ACCESS");
  TDBTableDefinition &table = Table(access);
  auto &field = dynamic_cast<database::TAccessDBFieldDefinition &>(Field(table, "VARCHAR", 12, 40));
  field.Options->Nullable = false;
  field.Options->DefaultValue = "none";
  field.AllowZeroLength = true;
  field.ValidationRule = "<> ''";
  field.AutoIncrement = true;
  TFieldDefinitionAccessFrame frame(&access);
  frame.DBTable = &table;
  struct TIndexCase {
    bool Index;
    bool Unique;
    const char *Shown;
  } indexes[] = {{false, false, "No"}, {true, false, "Yes (Duplicates OK)"}, {true, true, "Yes (No Duplicates)"}};
  for (const TIndexCase &c : indexes) {
    SCOPED_TRACE(c.Shown);
    if (c.Index && !field.GetIndex()) {
      auto *index = new database::TDBIndexDefinition(&table);
      index->Name = "IX_NOTE";
      index->Fields.push_back(&field);
      table.Indexes.push_back(index);
    }
    if (field.GetIndex())
      field.GetIndex()->Unique = c.Unique;
    Show(frame, &field);
    EXPECT_EQ(frame.FindControl("IndexedComboBox")->Text, c.Shown);
  }
  EXPECT_EQ(frame.FindControl("FieldSizeEdit")->Text, "40");
  EXPECT_EQ(frame.FindControl("DefaultValueEdit")->Text, "none");
  EXPECT_TRUE(frame.FindControl("RequiredCB")->Checked);
  EXPECT_TRUE(frame.FindControl("AllowZeroLengthCB")->Checked);
  EXPECT_TRUE(frame.FindControl("UniCodeCompCB")->Checked);
  EXPECT_EQ(frame.FindControl("ValidationRuleEdit")->Text, "<> ''");
  EXPECT_EQ(frame.FindControl("NewValuesCombo")->Text, "Increment");

  // Showing did not make the field current: nothing is read back.
  frame.SetControlText("DefaultValueEdit", "changed");
  EXPECT_FALSE(frame.GetState_FieldDef(&field));
  EXPECT_EQ(field.Options->DefaultValue, "none");
  // Once the base holds it, a size that is no integer is ignored, a scale
  // that is none raises.
  frame.TFieldDefinitionFrame::SetState_FieldDef(&field);
  frame.SetControlText("FieldSizeEdit", "wide");
  frame.FindControl("RequiredCB")->Checked = false;
  EXPECT_TRUE(frame.GetState_FieldDef(&field));
  EXPECT_EQ(field.Options->DefaultValue, "changed");
  EXPECT_EQ(field.Options->Size, 40);
  EXPECT_TRUE(field.Options->Nullable);
  frame.SetControlText("DecimalEdit", "two");
  EXPECT_THROW(frame.GetState_FieldDef(&field), rtl::EConvertError);
}

TEST_F(OutsideFrames, SQLServerControlsFollowTheType) {
  // The settings a type decides; Indexed, Allow Nulls and Is Primary are
  // always enabled, no type has a default value of its own.
  const char *typed[] = {"LengthEdit",         "PrecisionEdit",   "ScaleEdit",  "DefaultValEdit", "IdentityCheckBox",
                         "IdentitySeededEdit", "IdentityIncEdit", "IsRowGuidCB"};
  struct TCase {
    const char *Type;
    int Code;
    const char *Enabled;
  } cases[] = {
      {"UNIQUEIDENTIFIER", -11, "IsRowGuidCB"},
      {"INT", 4, "IdentityCheckBox,IdentitySeededEdit,IdentityIncEdit"},
      {"VARCHAR", 12, "LengthEdit"},
      {"DECIMAL", 3, "PrecisionEdit,ScaleEdit,IdentityCheckBox,IdentitySeededEdit,IdentityIncEdit"},
      {"MONEY", 3, ""},
      {"XML", -152, ""},
  };
  database::TDatabase &mssql = Handle("Microsoft SQL Server");
  TDBTableDefinition &table = Table(mssql);
  TFieldDefinitionMSSQLFrame frame(&mssql);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Type);
    Show(frame, &Field(table, c.Type, c.Code));
    std::string enabled;
    for (const char *name : typed)
      if (frame.FindControl(name)->Enabled)
        enabled += (enabled.empty() ? "" : ",") + std::string(name);
    EXPECT_EQ(enabled, c.Enabled);
    for (const char *name : {"IndexedCheckbox", "AllowNullsCB", "IsPrimaryCB"})
      EXPECT_TRUE(frame.FindControl(name)->Enabled) << name;
    EXPECT_TRUE(frame.PagesVisible);
    EXPECT_EQ(frame.Description, ExternalTableNotice);
  }
  // The "To be Coded..." buttons are not offered at all.
  EXPECT_EQ(frame.FindControl("NewIndxButton"), nullptr);
  EXPECT_EQ(frame.FindControl("DeleteIndxButton"), nullptr);
  frame.Description.clear();
  Show(frame, nullptr);
  EXPECT_FALSE(frame.PagesVisible);
  EXPECT_EQ(frame.Description, ExternalTableNotice);
}

TEST_F(OutsideFrames, SQLServerShowsIndexesChecksAndKeys) {
  database::TDatabase &mssql = Handle("Microsoft SQL Server");
  TDBTableDefinition &table = Table(mssql);
  auto &code = dynamic_cast<database::TMSSQLDBFieldDefinition &>(Field(table, "VARCHAR", 12, 20));
  code.ColumnLength = 40;
  auto *check = new database::TDBCheckConstraint(&code);
  check->Rule = "(CODE <> '')";
  code.SetCheck(check);
  auto *index = new database::TDBIndexDefinition(&table);
  index->Name = "IX_CODE";
  index->Unique = true;
  index->Fields.push_back(&code);
  table.Indexes.push_back(index);
  TFieldDefinitionMSSQLFrame frame(&mssql);
  frame.DBTable = &table;
  frame.SetState_FieldDef(&code);
  EXPECT_EQ(frame.FindControl("LengthEdit")->Text, "40");
  EXPECT_EQ(frame.FindControl("PrecisionEdit")->Text, "20");
  EXPECT_EQ(frame.FindControl("IndexNameCombo")->Text, "IX_CODE");
  EXPECT_TRUE(frame.FindControl("IndexedCheckbox")->Checked);
  EXPECT_TRUE(frame.FindControl("UniqueCheckBox")->Checked && frame.FindControl("UniqueCheckBox")->Enabled);
  EXPECT_TRUE(frame.FindControl("IndexRB")->Checked && frame.FindControl("IndexRB")->Enabled);
  EXPECT_FALSE(frame.FindControl("ConstraintRB")->Checked);
  EXPECT_EQ(frame.FindControl("CkConstNameEdit")->Text, check->GetName());
  EXPECT_EQ(frame.FindControl("CkConstExprEdit")->Text, "(CODE <> '')");
  EXPECT_EQ(frame.FindControl("FKPKTableEdit")->Text, "");

  // A key field: the index page's choices are not its own.
  code.Options->PrimaryKey = true;
  frame.SetState_FieldDef(&code);
  for (const char *name : {"UniqueCheckBox", "ConstraintRB", "IndexRB", "IndexedCheckbox"})
    EXPECT_FALSE(frame.FindControl(name)->Enabled) << name;
  // A field that a foreign key uses shows the key.
  code.Options->PrimaryKey = false;
  auto *key = new database::TDBForeignKeyConstraint(&table);
  key->Name = "FK_Orders_Codes";
  key->Fields.push_back(&code);
  key->ReferencedTable = "Codes";
  key->ReferencedFields.Add("ID");
  table.ForeignKeys.push_back(key);
  frame.SetState_FieldDef(&code);
  EXPECT_EQ(frame.FindControl("FKeysNameCB")->Text, "FK_Orders_Codes");
  EXPECT_EQ(frame.FindControl("FKPKTableEdit")->Text, "Codes");
  EXPECT_EQ(frame.FindControl("FKPKeyEdit")->Text, "ID");
  // Another field clears what the first one showed.
  TDBFieldDefinition &other = Field(table, "INT", 4);
  frame.SetState_FieldDef(&other);
  for (const char *name : {"FKeysNameCB", "FKPKTableEdit", "FKPKeyEdit", "CkConstNameEdit", "IndexNameCombo"})
    EXPECT_EQ(frame.FindControl(name)->Text, "") << name;
  for (const char *name : {"UniqueCheckBox", "ConstraintRB", "IndexRB"})
    EXPECT_FALSE(frame.FindControl(name)->Enabled) << name;
}

TEST_F(OutsideFrames, SQLServerIndexPageClicks) {
  database::TDatabase &mssql = Handle("Microsoft SQL Server");
  TDBTableDefinition &table = Table(mssql);
  TFieldDefinitionMSSQLFrame frame(&mssql);
  frame.DBTable = &table;
  Show(frame, &Field(table, "INT", 4));
  auto click = [&](const char *name, bool checked) {
    frame.FindControl(name)->Checked = checked;
    frame.ControlClicked(name);
  };
  auto state = [&](const char *name) {
    const TFrameControl &control = *frame.FindControl(name);
    return std::string(control.Enabled ? "E" : "-") + (control.Checked ? "X" : "-");
  };
  click("AllowNullsCB", true);
  click("IndexedCheckbox", true);
  EXPECT_EQ(state("UniqueCheckBox") + state("ConstraintRB") + state("IndexRB"), "E-----");
  click("UniqueCheckBox", true);
  EXPECT_EQ(state("ConstraintRB") + state("IndexRB") + state("AllowNullsCB"), "EXE-E-");
  click("IndexRB", true);
  EXPECT_EQ(state("ConstraintRB") + state("IndexRB"), "E-EX");
  click("UniqueCheckBox", false);
  EXPECT_EQ(state("ConstraintRB") + state("IndexRB"), "----");
  click("ClusteredCheckBox", true);
  click("UniqueCheckBox", true);
  click("IndexedCheckbox", false);
  EXPECT_EQ(state("UniqueCheckBox") + state("ConstraintRB") + state("IndexRB") + state("ClusteredCheckBox"),
            "------E-");
  click("AllowNullsCB", true);
  click("IsPrimaryCB", true);
  EXPECT_EQ(state("AllowNullsCB"), "E-");
}

TEST_F(OutsideFrames, SQLServerReadsBackIdentityAndNumbers) {
  database::TDatabase &mssql = Handle("Microsoft SQL Server");
  TDBTableDefinition &table = Table(mssql);
  auto &id = dynamic_cast<database::TMSSQLDBFieldDefinition &>(Field(table, "INT", 4));
  TFieldDefinitionMSSQLFrame frame(&mssql);
  frame.DBTable = &table;
  Show(frame, &id);
  EXPECT_FALSE(frame.GetState_FieldDef(&id)) << "shown, not current";
  frame.TFieldDefinitionFrame::SetState_FieldDef(&id);
  frame.FindControl("IdentityCheckBox")->Checked = true;
  frame.SetControlText("IdentitySeededEdit", "100");
  frame.SetControlText("IdentityIncEdit", "5");
  // Turned on: the first read takes the flag, the second the texts.
  ASSERT_TRUE(frame.GetState_FieldDef(&id));
  EXPECT_TRUE(id.IsIdentity);
  EXPECT_EQ(id.IdentitySeed + "/" + id.IdentityIncrement, "/");
  ASSERT_TRUE(frame.GetState_FieldDef(&id));
  EXPECT_EQ(id.IdentitySeed + "/" + id.IdentityIncrement, "100/5");
  frame.FindControl("IdentityCheckBox")->Checked = false;
  ASSERT_TRUE(frame.GetState_FieldDef(&id));
  EXPECT_FALSE(id.IsIdentity);
  EXPECT_EQ(id.IdentitySeed + "/" + id.IdentityIncrement, "/");
  // Length, precision and scale must be integers.
  for (const char *name : {"LengthEdit", "PrecisionEdit", "ScaleEdit"}) {
    SCOPED_TRACE(name);
    Show(frame, &id);
    frame.SetControlText(name, "12a");
    EXPECT_THROW(frame.GetState_FieldDef(&id), rtl::EConvertError);
  }
}

} // namespace
} // namespace bravel::dbdesign
