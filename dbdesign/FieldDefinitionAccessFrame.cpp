// The Access field panel: its controls, what each type enables, and the
// settings shown and read back.
#include "dbdesign/FieldDefinitionAccessFrame.h"

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/drivers/ODBCDialects.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDBFieldDefinition;

namespace {

// Fills a fixed set of named controls from a field's options, enables them by the capability bits
// of the field's type, and reads a part of them back. AccessControls drives both the constructor
// and UpdateControlStates, while the other methods reach the controls by the same names through
// FindControl and use its result unchecked, so a name has to change in the table and in the code
// together. Controls start hidden: SetState_FieldDef puts in the values, and UpdateControlStates
// makes them visible.
constexpr const char *IndexedItems[] = {"No", "Yes (Duplicates OK)", "Yes (No Duplicates)"};

// Ties one control to the rule that enables it. A Bit of zero or more is a bit position, not a
// mask: 9 tests 1u << 9, which is 512. A label and its edit or combo box carry the same Bit so
// that they switch together.
struct TAccessControlRow {
  const char *Name;
  TFrameControlKind Kind;
  const char *Caption;
  // The type's property bit that enables it; -1: always, -2: the input
  // mask (enabled while its bit is clear), -3: keeps its state.
  int Bit;
};

const TAccessControlRow AccessControls[] = {
    {"FieldSizeLable", fcLabel, "Field Size", 1},
    {"FieldSizeEdit", fcEdit, "", 1},
    {"FormatLable", fcLabel, "Format", 4},
    {"FormatEdit", fcEdit, "", 4},
    {"InputMaskLable", fcLabel, "Input Mask", -2},
    {"InputMaskEdit", fcEdit, "", -2},
    {"CaptionLable", fcLabel, "Caption", -3},
    {"CaptionEdit", fcEdit, "", -3},
    {"DefaultValueLable", fcLabel, "Default Value", 5},
    {"DefaultValueEdit", fcEdit, "", 5},
    {"ValidationRuleLable", fcLabel, "Validation Rule", 7},
    {"ValidationRuleEdit", fcEdit, "", 7},
    {"ValidationTextLable", fcLabel, "Validation Text", 10},
    {"ValidationTextEdit", fcEdit, "", 10},
    {"RequiredCB", fcCheckBox, "Required", 6},
    {"AllowZeroLengthCB", fcCheckBox, "Allow Zero Length", 21},
    {"UniCodeCompCB", fcCheckBox, "Unicode Compression", 19},
    {"Indexed", fcLabel, "Indexed", 9},
    {"IndexedComboBox", fcComboBox, "", 9},
    {"DecimalLable", fcLabel, "Decimal Places", 3},
    {"DecimalEdit", fcEdit, "", 3},
    {"NewValuesLable", fcLabel, "New Values", 20},
    {"NewValuesCombo", fcComboBox, "", 20},
    {"IsPrimaryCB", fcCheckBox, "Is Primary", 8},
};

// Yields 0 when the database, its type manager or the field's type is absent. In
// UpdateControlStates a 0 disables the controls tied to a bit, yet enables the input mask, whose
// test is for a clear bit.
uint32_t TypeBits(database::TDatabase *database, TDBFieldDefinition &field) {
  database::TDBDataTypeManager *manager = database ? database->GetDataTypeManager() : nullptr;
  return manager && field.DataType ? manager->GetCapabilities(*field.DataType) : 0;
}

} // namespace

TFieldDefinitionAccessFrame::TFieldDefinitionAccessFrame(database::TDatabase *database)
    : TFieldDefinitionFrame(database) {
  for (const TAccessControlRow &row : AccessControls) {
    TFrameControl control;
    control.Name = row.Name;
    control.Kind = row.Kind;
    control.Caption = row.Caption;
    control.Visible = false;
    Controls.push_back(std::move(control));
  }
  FindControl("IndexedComboBox")->Items = {IndexedItems[0], IndexedItems[1], IndexedItems[2]};
  FindControl("NewValuesCombo")->Items = {"Increment", "Random"};
}

// A null field leaves the shown values as they were. Visibility and enabling are not touched here,
// so UpdateControlStates has to be called as well.
void TFieldDefinitionAccessFrame::SetState_FieldDef(TDBFieldDefinition *field) {
  if (!field)
    return;
  database::TDBFieldOptions &options = *field->Options;
  // Null for a field of another class; the Access settings then show as unchecked or empty.
  auto *access = dynamic_cast<database::TAccessDBFieldDefinition *>(field);
  FindControl("FieldSizeEdit")->Text = std::to_string(options.Size);
  FindControl("DefaultValueEdit")->Text = options.DefaultValue;
  FindControl("RequiredCB")->Checked = !options.Nullable;
  FindControl("AllowZeroLengthCB")->Checked = access && access->AllowZeroLength;
  FindControl("UniCodeCompCB")->Checked = access && access->UnicodeCompression;
  FindControl("ValidationRuleEdit")->Text = access ? access->ValidationRule : std::string();
  FindControl("ValidationTextEdit")->Text = access ? access->ValidationText : std::string();
  // Either flag is enough, since the Access definition keeps its own besides the general one.
  const bool increments = options.AutoIncrement || (access && access->AutoIncrement);
  FindControl("NewValuesCombo")->Text = increments ? "Increment" : "";
  FindControl("DecimalEdit")->Text = std::to_string(options.Scale);
  FindControl("IsPrimaryCB")->Checked = options.PrimaryKey;
  database::TDBIndexDefinition *index = field->GetIndex();
  FindControl("IndexedComboBox")->Text = !index ? IndexedItems[0] : index->Unique ? IndexedItems[2] : IndexedItems[1];
  Changed();
}

// Nothing is written unless the base accepts the field.
bool TFieldDefinitionAccessFrame::GetState_FieldDef(TDBFieldDefinition *field) {
  if (!TFieldDefinitionFrame::GetState_FieldDef(field))
    return false;
  database::TDBFieldOptions &options = *field->Options;
  options.DefaultValue = FindControl("DefaultValueEdit")->Text;
  int32_t size = 0;
  // Text that is no integer, such as "" or "12a", keeps the field's former size.
  if (rtl::TryStrToInt(FindControl("FieldSizeEdit")->Text, size))
    options.Size = size;
  options.Nullable = !FindControl("RequiredCB")->Checked;
  if (auto *access = dynamic_cast<database::TAccessDBFieldDefinition *>(field)) {
    access->AllowZeroLength = FindControl("AllowZeroLengthCB")->Checked;
    access->UnicodeCompression = FindControl("UniCodeCompCB")->Checked;
    access->ValidationRule = FindControl("ValidationRuleEdit")->Text;
    access->ValidationText = FindControl("ValidationTextEdit")->Text;
  }
  // Unlike the size, a scale that is no integer stops the read.
  options.Scale = rtl::StrToInt(FindControl("DecimalEdit")->Text);
  // Reached only when the scale above was converted.
  options.PrimaryKey = FindControl("IsPrimaryCB")->Checked;
  return true;
}

void TFieldDefinitionAccessFrame::UpdateControlStates(TDBFieldDefinition *field) {
  DescriptionIsNotice = true;
  Description = ExternalTableNotice;
  const uint32_t bits = field ? TypeBits(Database, *field) : 0;
  for (const TAccessControlRow &row : AccessControls) {
    TFrameControl &control = *FindControl(row.Name);
    control.Visible = field != nullptr;
    // With no field, hiding is enough and Enabled keeps its last value; -3 rows also keep theirs,
    // but follow the field's visibility.
    if (!field || row.Bit == -3)
      continue;
    if (row.Bit == -2)
      control.Enabled = (bits & database::odbcCapNoInputMask) == 0;
    else
      control.Enabled = (bits & (1u << row.Bit)) != 0;
  }
  Changed();
}

} // namespace bravel::dbdesign
