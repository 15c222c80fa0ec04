// The SQL Server field panel: its pages and controls, what each type
// enables, the settings shown and read back, and the index page's clicks.
#include "dbdesign/FieldDefinitionMSSQLFrame.h"

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/drivers/ODBCDialects.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDBFieldDefinition;

namespace {

// One row of the table from which the constructor builds Controls. Page is an index into Pages, so
// 2 means the check constraint page. Name is the key for C(), which dereferences what it finds
// without a test, so each name passed to C() needs a row here.
struct TMSSQLControlRow {
  const char *Name;
  TFrameControlKind Kind;
  const char *Caption;
  int Page;
};

// In the order they show on their pages. The index page's "New" and
// "Delete" buttons are not offered: indexes are not designed here.
const TMSSQLControlRow MSSQLControls[] = {
    {"LengthLable", fcLabel, "Length", 0},
    {"LengthEdit", fcEdit, "", 0},
    {"PrecisionLable", fcLabel, "Precision", 0},
    {"PrecisionEdit", fcEdit, "", 0},
    {"ScaleLable", fcLabel, "Scale", 0},
    {"ScaleEdit", fcEdit, "", 0},
    {"DefaultValueLable", fcLabel, "Default Value", 0},
    {"DefaultValEdit", fcEdit, "", 0},
    {"IdentityCheckBox", fcCheckBox, "Identity", 0},
    {"IdentitySeededLable", fcLabel, "ID Seeded-Increment", 0},
    {"IdentitySeededEdit", fcEdit, "", 0},
    {"IdentityIncEdit", fcEdit, "", 0},
    {"AllowNullsCB", fcCheckBox, "Allow Nulls", 0},
    {"IsRowGuidCB", fcCheckBox, "Is RowGuid", 0},
    {"IsPrimaryCB", fcCheckBox, "Is Primary", 0},
    {"Label1", fcLabel, "Index Name:", 1},
    {"IndexNameCombo", fcComboBox, "", 1},
    {"IndexedCheckbox", fcCheckBox, "Indexed", 1},
    {"ClusteredCheckBox", fcCheckBox, "Create as CLUSTERED", 1},
    {"UniqueCheckBox", fcCheckBox, "Create UNIQUE", 1},
    {"ConstraintRB", fcRadioButton, "Constraint", 1},
    {"IndexRB", fcRadioButton, "Index", 1},
    {"CkConstNameLable", fcLabel, "Constraint Name:", 2},
    {"CkConstNameEdit", fcEdit, "", 2},
    {"CConExprLable", fcLabel, "Constraint Expression:", 2},
    {"CkConstExprEdit", fcEdit, "", 2},
    {"FKeysNameCB", fcComboBox, "", 3},
    {"FKPKTableLable", fcLabel, "Primary Key Table", 3},
    {"FKPKTableEdit", fcEdit, "", 3},
    {"FKForeignKeyLable", fcLabel, "Foreign key Column", 3},
    {"FKForeignKeyEdit", fcEdit, "", 3},
    {"FKPKLable", fcLabel, "Primary Key Column", 3},
    {"FKPKeyEdit", fcEdit, "", 3},
};

} // namespace

TFieldDefinitionMSSQLFrame::TFieldDefinitionMSSQLFrame(database::TDatabase *database)
    : TFieldDefinitionFrame(database) {
  Pages = {{"TabSheet_General", "Main"},
           {"TabSheet_IndexesKeys", "Indexes/Keys"},
           {"TabSheet_CheckConstraints", "Check Constraints for Table and Columns"},
           {"TabSheet_Relationships", "Relationships"}};
  PagesVisible = false;
  for (const TMSSQLControlRow &row : MSSQLControls) {
    TFrameControl control;
    control.Name = row.Name;
    control.Kind = row.Kind;
    control.Caption = row.Caption;
    control.Page = row.Page;
    Controls.push_back(std::move(control));
  }
}

// Fills the controls from the field. A null field returns at once and leaves the previous field's
// values in the controls; hiding them is the work of UpdateControlStates.
void TFieldDefinitionMSSQLFrame::SetState_FieldDef(TDBFieldDefinition *field) {
  if (!field)
    return;
  database::TDBFieldOptions &options = *field->Options;
  auto *mssql = dynamic_cast<database::TMSSQLDBFieldDefinition *>(field);
  // The index page starts from nothing for every field.
  for (const char *name : {"UniqueCheckBox", "ConstraintRB", "IndexRB", "IndexedCheckbox"}) {
    C(name).Enabled = true;
    C(name).Checked = false;
  }
  // Length and precision have separate sources: with ColumnLength 9 and Size 18 the panel shows 9
  // and 18. A field that is no TMSSQLDBFieldDefinition has only Size, which then appears in both
  // edits.
  C("LengthEdit").Text = std::to_string(mssql ? mssql->ColumnLength : options.Size);
  C("PrecisionEdit").Text = std::to_string(options.Size);
  C("DefaultValEdit").Text = options.DefaultValue;
  C("AllowNullsCB").Checked = options.Nullable;
  C("ScaleEdit").Text = std::to_string(options.Scale);
  C("IsRowGuidCB").Checked = mssql && mssql->IsRowGuid;
  C("IsPrimaryCB").Checked = options.PrimaryKey;
  // Must follow the reset above. The index part below tests PrimaryKey again so that it does not
  // enable these controls for a key.
  if (options.PrimaryKey)
    for (const char *name : {"UniqueCheckBox", "ConstraintRB", "IndexRB", "IndexedCheckbox"})
      C(name).Enabled = false;

  const bool identity = mssql && mssql->IsIdentity;
  C("IdentityCheckBox").Checked = identity;
  C("IdentitySeededEdit").Text = identity ? mssql->IdentitySeed : std::string();
  C("IdentityIncEdit").Text = identity ? mssql->IdentityIncrement : std::string();

  C("IndexNameCombo").Items.clear();
  C("ClusteredCheckBox").Checked = false;
  // For a field that is no primary key, a plain index leaves UniqueCheckBox enabled but unchecked
  // and the radio buttons disabled. A unique index checks UniqueCheckBox and IndexRB and enables
  // both radio buttons. Without an index all three are disabled.
  if (database::TDBIndexDefinition *index = field->GetIndex()) {
    C("IndexedCheckbox").Checked = true;
    C("IndexNameCombo").Text = index->Name;
    if (!index->Unique || options.PrimaryKey) {
      C("ConstraintRB").Enabled = C("IndexRB").Enabled = false;
    } else {
      C("UniqueCheckBox").Enabled = C("UniqueCheckBox").Checked = true;
      C("ConstraintRB").Enabled = C("IndexRB").Enabled = true;
      C("IndexRB").Checked = true;
    }
  } else {
    C("IndexedCheckbox").Checked = false;
    C("IndexNameCombo").Text.clear();
    C("UniqueCheckBox").Enabled = C("ConstraintRB").Enabled = C("IndexRB").Enabled = false;
  }

  C("FKeysNameCB").Items.clear();
  for (const char *name : {"FKeysNameCB", "FKPKeyEdit", "FKPKTableEdit", "FKForeignKeyEdit"})
    C(name).Text.clear();
  // The first key that contains the field is shown; the filled FKeysNameCB list then keeps later
  // keys out. The position in Fields also picks the referenced column: for a key on (A, B) that
  // refers to (X, Y), field B has i = 1 and shows Y. When the referenced list is shorter,
  // FKPKeyEdit stays empty.
  if (field->Table)
    for (database::TDBForeignKeyConstraint *key : field->Table->ForeignKeys)
      for (size_t i = 0; i < key->Fields.size(); ++i)
        if (key->Fields[i] == field && C("FKeysNameCB").Items.empty()) {
          C("FKeysNameCB").Items.push_back(key->Name);
          C("FKeysNameCB").Text = key->Name;
          C("FKPKTableEdit").Text = key->ReferencedTable;
          C("FKForeignKeyEdit").Text = field->Name;
          if (int(i) < key->ReferencedFields.Count())
            C("FKPKeyEdit").Text = key->ReferencedFields[int(i)];
        }

  C("CkConstNameEdit").Text.clear();
  C("CkConstExprEdit").Text.clear();
  if (database::TDBCheckConstraint *check = field->GetCheck()) {
    C("CkConstNameEdit").Text = check->GetName();
    C("CkConstExprEdit").Text = check->Rule;
  }
  Changed();
}

bool TFieldDefinitionMSSQLFrame::GetState_FieldDef(TDBFieldDefinition *field) {
  if (!TFieldDefinitionFrame::GetState_FieldDef(field))
    return false;
  database::TDBFieldOptions &options = *field->Options;
  auto *mssql = dynamic_cast<database::TMSSQLDBFieldDefinition *>(field);
  // Converted before the first write, even when there is no ColumnLength to store it in, so a
  // length that is no integer raises while the field is still unchanged.
  const int length = rtl::StrToInt(C("LengthEdit").Text);
  if (mssql)
    mssql->ColumnLength = length;
  options.DefaultValue = C("DefaultValEdit").Text;
  options.Nullable = C("AllowNullsCB").Checked;
  options.Size = rtl::StrToInt(C("PrecisionEdit").Text);
  options.Scale = rtl::StrToInt(C("ScaleEdit").Text);
  options.PrimaryKey = C("IsPrimaryCB").Checked;
  if (!mssql)
    return true;
  mssql->IsRowGuid = C("IsRowGuidCB").Checked;
  if (C("IdentityCheckBox").Checked) {
    // Turned on now: the seed and increment are taken on the next read.
    if (mssql->IsIdentity) {
      mssql->IdentitySeed = C("IdentitySeededEdit").Text;
      mssql->IdentityIncrement = C("IdentityIncEdit").Text;
    } else {
      mssql->IsIdentity = true;
    }
  } else if (mssql->IsIdentity) {
    // The texts go with the flag, so an identity turned on again later does not start from the old
    // seed and increment.
    mssql->IsIdentity = false;
    mssql->IdentitySeed.clear();
    mssql->IdentityIncrement.clear();
  }
  return true;
}

// Sets the notice in every case, but enables controls only when there is a field. Without one they
// keep their last states behind the hidden pages.
void TFieldDefinitionMSSQLFrame::UpdateControlStates(TDBFieldDefinition *field) {
  DescriptionIsNotice = true;
  Description = ExternalTableNotice;
  PagesVisible = field != nullptr;
  if (field) {
    database::TDBDataTypeManager *manager = Database ? Database->GetDataTypeManager() : nullptr;
    // Without a database, a type manager or a data type no bit is set, and the controls that
    // depend on the type are all disabled. With only odbcCapSize set, LengthEdit is enabled and
    // the others that depend on the type are not.
    const uint32_t bits = manager && field->DataType ? manager->GetCapabilities(*field->DataType) : 0;
    auto has = [bits](uint32_t bit) { return (bits & bit) != 0; };
    C("LengthEdit").Enabled = has(database::odbcCapSize);
    C("PrecisionEdit").Enabled = C("ScaleEdit").Enabled = has(database::odbcCapScale);
    C("DefaultValEdit").Enabled = has(database::odbcCapDefault);
    C("IdentityCheckBox").Enabled = C("IdentitySeededEdit").Enabled = C("IdentityIncEdit").Enabled =
        has(database::odbcCapIdentity);
    C("IsRowGuidCB").Enabled = has(database::odbcCapRowGuid);
    // The type has no say in these three. SetState_FieldDef also sets the state of
    // IndexedCheckbox, so the later of the two calls decides it.
    C("IndexedCheckbox").Enabled = C("AllowNullsCB").Enabled = C("IsPrimaryCB").Enabled = true;
  }
  Changed();
}

// The handlers read Checked as the result of the click. For a radio button the partner gets the
// opposite value: when IndexRB is now checked, ConstraintRB becomes unchecked.
void TFieldDefinitionMSSQLFrame::ControlClicked(const std::string &name) {
  if (name == "UniqueCheckBox")
    UniqueCheckBoxClick();
  else if (name == "IndexedCheckbox")
    IndexedCheckboxClick();
  else if (name == "IsPrimaryCB")
    IsPrimaryCBClick();
  else if (name == "ConstraintRB" || name == "IndexRB")
    // One of the two.
    C(name == "ConstraintRB" ? "IndexRB" : "ConstraintRB").Checked = !C(name.c_str()).Checked;
  Changed();
}

// Ticking presets ConstraintRB, whereas SetState_FieldDef presets IndexRB for an existing unique
// index. Allow Nulls is switched off as well and does not come back when the box is cleared.
void TFieldDefinitionMSSQLFrame::UniqueCheckBoxClick() {
  if (C("UniqueCheckBox").Checked) {
    C("ConstraintRB").Checked = true;
    C("IndexRB").Checked = false;
    C("ConstraintRB").Enabled = C("IndexRB").Enabled = true;
    C("AllowNullsCB").Checked = false;
  } else {
    C("ConstraintRB").Checked = C("IndexRB").Checked = false;
    C("ConstraintRB").Enabled = C("IndexRB").Enabled = false;
  }
}

// The index settings unlock in steps: this box enables UniqueCheckBox, and UniqueCheckBoxClick
// then enables the two radio buttons.
void TFieldDefinitionMSSQLFrame::IndexedCheckboxClick() {
  if (C("IndexedCheckbox").Checked && !C("IsPrimaryCB").Checked) {
    C("UniqueCheckBox").Enabled = true;
    C("IndexRB").Enabled = C("ConstraintRB").Enabled = false;
    return;
  }
  // Reached when the box was cleared, but also when it was ticked for a primary key, which gets
  // none of these choices.
  for (const char *name : {"UniqueCheckBox", "ConstraintRB", "IndexRB", "ClusteredCheckBox"})
    C(name).Checked = false;
  C("UniqueCheckBox").Enabled = C("IndexRB").Enabled = C("ConstraintRB").Enabled = false;
}

// A primary key column cannot hold nulls. Clearing the box again leaves Allow Nulls off.
void TFieldDefinitionMSSQLFrame::IsPrimaryCBClick() {
  if (C("IsPrimaryCB").Checked)
    C("AllowNullsCB").Checked = false;
}

} // namespace bravel::dbdesign
