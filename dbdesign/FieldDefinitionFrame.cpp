// The Firebird field property panel: which properties a type shows, how
// they are filled from a field and read back into it.
#include "dbdesign/FieldDefinitionFrame.h"

#include <algorithm>
#include <cstdint>

#include "database/DataTypeManager.h"
#include "database/DBImplementation.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "dbdesign/FieldDefinitionAccessFrame.h"
#include "dbdesign/FieldDefinitionMSSQLFrame.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDBFieldDefinition;
using database::TDBIndexDefinition;

namespace {

// Keeps a field's settings as a list of numbered properties, each with a text value and a state,
// and picks the panel that suits a database. In the Firebird panel SetState_FieldDef fills the
// values, and UpdateControlStates then asks StateOf which of them are hidden, read-only or
// editable. SetPropertyValue takes one edit and works the states out again, and GetState_FieldDef
// writes the values back, guided by those states. The field class has to be filled before the
// states are computed, because they depend on its position in the list. The external panel shows
// three properties read-only.
constexpr const char *IndexChoices[] = {"No", "Yes (Duplicates OK)", "Yes (No Duplicates)"};

// Kind is the number that FindProperty looks up and that is handed to the type manager, so it is
// independent of the display order. Choice rows without Items get their list for each field when
// it is shown.
struct TPropertyRow {
  int Kind;
  const char *Caption;
  bool Choice;
  std::vector<std::string> Items;
};

// The properties in display order.
const std::vector<TPropertyRow> &PropertyRows() {
  // Built once, on the first call. Each Firebird panel copies the rows, so lists filled for one
  // field never reach this shared table.
  static const std::vector<TPropertyRow> rows = {
      {0, "Field Class", true, {}},
      {1, "Field Size", false, {}},
      {2, "Precision", false, {}},
      {3, "Decimal Places", false, {}},
      {6, "Required", true, {"Yes", "No"}},
      {4, "Format", false, {}},
      {11, "URL Root", false, {}},
      {5, "Default Value", false, {}},
      {7, "Validation Rule", false, {}},
      {10, "Validation Text", false, {}},
      {9, "Indexed", true, {IndexChoices[0], IndexChoices[1], IndexChoices[2]}},
      {12, "Start", false, {}},
      {13, "Increment", false, {}},
      {14, "Browser Cache", true, {"Cache", "Do Not Cache", "Auto"}},
      {15, "Proxy", true, {"Yes", "No"}},
      {16, "Server Cache", true, {"Yes", "No"}},
      {17, "Cache Freq", false, {}},
      {25, "Type", true, {"Relationship", "Lookup"}},
      {26, "Related Table", true, {}},
      {27, "Related Key Field", true, {}},
      {28, "Related Label Field", true, {}},
  };
  return rows;
}

// The properties of a relationship field: "Required" and the relation.
bool IsRelationshipKind(int kind) { return kind == 6 || (kind >= 25 && kind <= 28); }

// Accepts a whole integer with blanks around it: " 12 " gives 12, while "12a" fails because only 2
// of its 3 characters are used. An overflow makes stoi throw and also returns false. On failure
// value is untouched, and the callers keep the field's former setting.
bool ReadNumber(const std::string &text, int &value) {
  const std::string trimmed = rtl::Trim(text);
  if (trimmed.empty())
    return false;
  size_t used = 0;
  try {
    const int number = std::stoi(trimmed, &used);
    if (used != trimmed.size())
      return false;
    value = number;
    return true;
  } catch (...) {
    return false;
  }
}

// Takes off one matching outer pair: 'abc' becomes abc. A lone quote or a mixed pair stays, and
// doubled quotes inside are not reduced.
std::string StripQuotes(const std::string &text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

// Whether the field is the only field of the table's key.
bool IsSingleKeyField(TDBFieldDefinition &field) {
  return field.Options->PrimaryKey && field.Table && field.Table->CountKeyFields() == 1;
}

} // namespace

// Looks for the pointer among the table's present fields without following it, so a field that has
// left the table gives null instead of being used.
database::TDBFieldDefinition *TFieldDefinitionFrame::CurrentDBField() const {
  if (!FField || !DBTable)
    return nullptr;
  return std::find(DBTable->Fields.begin(), DBTable->Fields.end(), FField) != DBTable->Fields.end() ? FField
                                                                                                      : nullptr;
}

// Returns a pointer into Properties, or null for a kind this panel does not have. The panels use
// the result unchecked for the kinds their own constructor adds, so dropping a row there breaks
// them.
TFieldProperty *TFieldDefinitionFrame::FindProperty(int kind) {
  for (TFieldProperty &property : Properties)
    if (property.Kind == kind)
      return &property;
  return nullptr;
}

TFrameControl *TFieldDefinitionFrame::FindControl(const std::string &name) {
  for (TFrameControl &control : Controls)
    if (control.Name == name)
      return &control;
  return nullptr;
}

void TFieldDefinitionFrame::SetControlText(const std::string &name, const std::string &text) {
  if (TFrameControl *control = FindControl(name))
    control->Text = text;
}

// The type manager's class decides first, the frame name the database gives comes second, and the
// default frame takes the rest, including a null database.
std::unique_ptr<TFieldDefinitionFrame> CreateFieldDefinitionFrame(database::TDatabase *database) {
  database::TDBDataTypeManager *manager = database ? database->GetDataTypeManager() : nullptr;
  if (dynamic_cast<database::TFireBird_IBODataTypeManager *>(manager))
    return std::make_unique<TFieldDefinitionFireBirdFrame>(database);
  const std::string name = database ? database->GetFieldDefinitionFrameClass() : std::string();
  if (name == "TFieldDefinitionAccessFrame")
    return std::make_unique<TFieldDefinitionAccessFrame>(database);
  if (name == "TFieldDefinitionMSSQLFrame")
    return std::make_unique<TFieldDefinitionMSSQLFrame>(database);
  if (name == database::FieldDefinitionExternalFrame)
    return std::make_unique<TFieldDefinitionExternalFrame>(database);
  return std::make_unique<TFieldDefinitionDefaultFrame>(database);
}

// ---- TFieldDefinitionExternalFrame

TFieldDefinitionExternalFrame::TFieldDefinitionExternalFrame(database::TDatabase *database)
    : TFieldDefinitionFrame(database) {
  // The same kind numbers as in PropertyRows; SetState_FieldDef below relies on these three being
  // present.
  for (const auto &[kind, caption] : {std::pair{1, "Field Size"}, {5, "Default Value"}, {3, "Decimal Places"}}) {
    TFieldProperty property;
    property.Kind = kind;
    property.Caption = caption;
    Properties.push_back(std::move(property));
  }
}

// Values are cleared first, so a null field leaves them empty, and UpdateControlStates then hides
// them.
void TFieldDefinitionExternalFrame::SetState_FieldDef(TDBFieldDefinition *field) {
  TFieldDefinitionFrame::SetState_FieldDef(field);
  for (TFieldProperty &property : Properties)
    property.Value.clear();
  if (field) {
    FindProperty(1)->Value = std::to_string(field->Options->Size);
    FindProperty(5)->Value = field->Options->DefaultValue;
    FindProperty(3)->Value = std::to_string(field->Options->Scale);
  }
  UpdateControlStates(field);
}

void TFieldDefinitionExternalFrame::UpdateControlStates(TDBFieldDefinition *field) {
  for (TFieldProperty &property : Properties)
    property.State = field ? psReadOnly : psHidden;
  Changed();
}

TFieldDefinitionFireBirdFrame::TFieldDefinitionFireBirdFrame(database::TDatabase *database)
    : TFieldDefinitionFrame(database) {
  for (const TPropertyRow &row : PropertyRows()) {
    TFieldProperty property;
    property.Kind = row.Kind;
    property.Caption = row.Caption;
    property.Choice = row.Choice;
    property.Items = row.Items;
    Properties.push_back(std::move(property));
  }
}

// Gives the position of the chosen class in the list, not its code. An empty or unknown value
// counts as position 0.
int TFieldDefinitionFireBirdFrame::SubTypePosition() {
  TFieldProperty *classes = FindProperty(0);
  for (size_t i = 0; classes && i < classes->Items.size(); ++i)
    if (classes->Items[i] == classes->Value)
      return int(i);
  return 0;
}

// The order of the tests matters. A relationship field is settled first and needs neither a
// manager nor a type; for other fields the relation kinds are hidden before the manager is asked.
// With a domain, just format (4), default value (5), required (6) and indexed (9) go on to the
// manager, so field size (1) is hidden.
int TFieldDefinitionFireBirdFrame::StateOf(TDBFieldDefinition &field, int kind) {
  auto *manager = dynamic_cast<database::TFireBird_IBODataTypeManager *>(
      Database ? Database->GetDataTypeManager() : nullptr);
  if (field.LookupKind != database::frkNone)
    return IsRelationshipKind(kind) ? psEditable : psHidden;
  if (kind >= 25)
    return psHidden;
  if (!manager || !field.DataType)
    return psHidden;
  // A type with a domain takes its shape from the domain.
  if (field.DataType->HasDomain() && kind != 6 && kind != 9 && kind != 5 && kind != 4)
    return psHidden;
  // The manager expects the place of the class in its own name list, which is the order
  // SetState_FieldDef filled Items in.
  return manager->GetPropertyState(*field.DataType, kind, SubTypePosition());
}

// Fills the values, then computes the states from them. With a database set, the field needs a
// type, as its code is used for the class names and the help text.
void TFieldDefinitionFireBirdFrame::SetState_FieldDef(TDBFieldDefinition *field) {
  TFieldDefinitionFrame::SetState_FieldDef(field);
  for (TFieldProperty &property : Properties)
    property.Value.clear();
  if (!field) {
    Description.clear();
    Changed();
    return;
  }
  database::TDBFieldOptions &options = *field->Options;
  TFieldProperty &classes = *FindProperty(0);
  classes.Items.clear();
  classes.Codes.clear();
  if (database::TDBDataTypeManager *manager = Database ? Database->GetDataTypeManager() : nullptr) {
    rtl::TStringList names;
    manager->GetSubTypeNames(field->DataType->Code, names);
    for (int i = 0; i < names.Count(); ++i) {
      classes.Items.push_back(names[i]);
      // The list carries the class code as an integer stored in the object pointer. Codes runs
      // parallel to Items, so GetState_FieldDef can turn the chosen name back into its code.
      classes.Codes.push_back(int(reinterpret_cast<intptr_t>(names.Objects(i))));
      // When no code matches, the value stays empty and reading back leaves the field's class as
      // it is.
      if (classes.Codes.back() == options.SubType)
        classes.Value = names[i];
    }
  }
  FindProperty(1)->Value = std::to_string(options.Size);
  FindProperty(2)->Value = std::to_string(options.Precision);
  FindProperty(3)->Value = std::to_string(options.Scale);
  FindProperty(6)->Value = options.Nullable ? "No" : "Yes";
  FindProperty(4)->Value = options.Format;
  FindProperty(11)->Value = options.Path;
  FindProperty(5)->Value = options.DefaultValue;
  // Without a check, the rule and its text stay empty from the clearing above.
  if (database::TDBCheckConstraint *check = field->GetCheck()) {
    FindProperty(7)->Value = check->Rule;
    FindProperty(10)->Value = check->Message;
  }
  TDBIndexDefinition *index = field->GetIndex();
  FindProperty(9)->Value = !index ? IndexChoices[0] : index->Unique ? IndexChoices[2] : IndexChoices[1];
  FindProperty(12)->Value = std::to_string(options.Start);
  FindProperty(13)->Value = std::to_string(options.Increment);
  // The stored number is the position in the list. Capping it at 2 keeps the access in range, so a
  // stored 5 shows as "Auto".
  FindProperty(14)->Value = FindProperty(14)->Items[std::min<size_t>(options.BrowserCache, 2)];
  FindProperty(15)->Value = options.PublicProxy ? "Yes" : "No";
  FindProperty(16)->Value = options.ServerCache ? "Yes" : "No";
  FindProperty(17)->Value = std::to_string(options.Frequency);
  FindProperty(25)->Value = field->LookupKind == database::frkLookup ? "Lookup" : "Relationship";
  TFieldProperty &related = *FindProperty(26);
  related.Items.clear();
  // Table names are fetched just for relationship fields; for others the list stays empty and its
  // property is hidden.
  if (field->LookupKind != database::frkNone && Database) {
    rtl::TStringList names;
    Database->GetTableNames(names, true, false);
    for (int i = 0; i < names.Count(); ++i)
      related.Items.push_back(names[i]);
  }
  related.Value = field->RelatedTable;
  FillRelatedFields(field->LookupKind != database::frkNone ? field->RelatedTable : std::string());
  FindProperty(27)->Value = field->RelatedKeyField;
  FindProperty(28)->Value = field->RelatedLabelField;
  Description = Database ? Database->GetTypeHelp(field->DataType->Code, options.SubType, 24) : std::string();
  // Comes last, since StateOf reads the class value and the index rule reads the index value set
  // above.
  UpdateControlStates(field);
}

// Writes the panel's values into the field. FReading is set for the time of the read and has to be
// cleared on both ways out.
bool TFieldDefinitionFireBirdFrame::GetState_FieldDef(TDBFieldDefinition *field) {
  if (!TFieldDefinitionFrame::GetState_FieldDef(field))
    return false;
  FReading = true;
  database::TDBFieldOptions &options = *field->Options;
  // Hidden properties are not written, so the field keeps settings its type does not show. The
  // states are those of the last UpdateControlStates.
  auto applies = [&](int kind) { return FindProperty(kind)->State != psHidden; };
  auto value = [&](int kind) -> const std::string & { return FindProperty(kind)->Value; };
  // Just the relation and Required are taken for such a field. A type other than "Lookup" makes it
  // a relationship, so reading never turns it into a plain field.
  if (field->LookupKind != database::frkNone) {
    options.Nullable = value(6) == "No";
    field->LookupKind = value(25) == "Lookup" ? database::frkLookup : database::frkRelationship;
    field->RelatedTable = value(26);
    field->RelatedKeyField = value(27);
    field->RelatedLabelField = value(28);
    FReading = false;
    return true;
  }
  if (applies(0)) {
    const TFieldProperty &classes = *FindProperty(0);
    for (size_t i = 0; i < classes.Items.size(); ++i)
      if (classes.Items[i] == classes.Value)
        options.SubType = classes.Codes[i];
  }
  int number = 0;
  if (applies(1) && ReadNumber(value(1), number))
    options.Size = number;
  // Out-of-range input is limited, not refused: 25 is stored as 18 and -1 as 0.
  if (applies(2) && ReadNumber(value(2), number))
    options.Precision = std::clamp(number, 0, 18);
  if (applies(3) && ReadNumber(value(3), number))
    options.Scale = number;
  // Limited before the cast to one byte; without that, 300 would wrap to 44 instead of becoming
  // 255.
  if (applies(17) && ReadNumber(value(17), number))
    options.Frequency = uint8_t(std::clamp(number, 0, 255));
  // Start and Increment are written only while editable, so values shown read-only are not stored.
  // An increment of 0 or less becomes 1.
  if (FindProperty(12)->State == psEditable && ReadNumber(value(12), number))
    options.Start = number;
  if (FindProperty(13)->State == psEditable && ReadNumber(value(13), number))
    options.Increment = std::max(number, 1);
  if (applies(4))
    options.Format = value(4);
  if (applies(11))
    options.Path = value(11);
  if (applies(5)) {
    // Without a database, the default is treated as plain text.
    const int kind = Database ? Database->GetFieldKind(field) : 1;
    if (kind != database::gdtYesNo) {
      options.DefaultValue = StripQuotes(value(5));
    } else {
      // A yes/no default is stored as "0" or "1": "true" gives "1", "No" gives "0". Empty text
      // clears it, and other text keeps the former default.
      const std::string text = rtl::Trim(value(5));
      if (text.empty())
        options.DefaultValue.clear();
      else if (foundation::IsSameText(text, "No") || foundation::IsSameText(text, "False") || text == "0")
        options.DefaultValue = "0";
      else if (foundation::IsSameText(text, "Yes") || foundation::IsSameText(text, "True") || text == "1")
        options.DefaultValue = "1";
    }
  }
  if (applies(6))
    options.Nullable = value(6) == "No";
  // An empty rule takes the check away, an existing check is changed in place, and otherwise a new
  // one is made for the field. The validation text is read along with the rule, so it has no
  // effect without one.
  if (applies(7)) {
    const std::string rule = rtl::Trim(value(7));
    if (rule.empty()) {
      field->SetCheck(nullptr);
    } else if (database::TDBCheckConstraint *check = field->GetCheck()) {
      check->Rule = rule;
      check->Message = value(10);
    } else {
      auto *made = new database::TDBCheckConstraint(field);
      made->Kind = "Trigger";
      made->Rule = rule;
      made->Message = value(10);
      field->SetCheck(made);
    }
  }
  if (applies(9) && field->Table) {
    database::TDBTableDefinition &table = *field->Table;
    const std::string &choice = value(9);
    if (choice == IndexChoices[0]) {
      // Walks a copy of the list because the loop erases from the original. Indexes over several
      // fields and those bound to a constraint stay.
      for (TDBIndexDefinition *index : std::vector<TDBIndexDefinition *>(table.Indexes))
        if (index->Fields.size() == 1 && index->Fields[0] == field && !index->IsConstraintBound()) {
          // Taken out of the table before it is deleted, so the list never holds a dead pointer.
          std::erase(table.Indexes, index);
          delete index;
        }
    } else if (TDBIndexDefinition *own = field->GetIndex()) {
      own->Unique = choice == IndexChoices[2];
    } else {
      // The table's list takes the raw pointer; the branch for "No" deletes indexes from that same
      // list.
      auto *index = new TDBIndexDefinition(&table);
      index->Ascending = true;
      index->Unique = choice == IndexChoices[2];
      index->Fields.push_back(field);
      // The field has to be in the index by now, as the name is made from the index's fields.
      // Without a database, a field AGE gives AGE_INX.
      index->Name = Database ? Database->GetIndexName(table, index->Fields) : field->Name + "_INX";
      table.Indexes.push_back(index);
    }
  }
  if (applies(14)) {
    const auto &items = FindProperty(14)->Items;
    // Stores the position of the chosen text, the reverse of SetState_FieldDef: "Do Not Cache" is
    // stored as 1.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == value(14))
        options.BrowserCache = uint8_t(i);
  }
  if (applies(15))
    options.PublicProxy = value(15) == "Yes";
  if (applies(16))
    options.ServerCache = value(16) == "Yes";
  FReading = false;
  return true;
}

void TFieldDefinitionFireBirdFrame::UpdateControlStates(TDBFieldDefinition *field) {
  if (!field) {
    for (TFieldProperty &property : Properties)
      property.State = psHidden;
    Description.clear();
    Changed();
    return;
  }
  // States are computed afresh before the index rule below is applied. That is how Required
  // becomes editable again once the index is no longer unique.
  for (TFieldProperty &property : Properties)
    property.State = StateOf(*field, property.Kind);
  // A unique index makes the field required.
  if (TFieldProperty &indexed = *FindProperty(9); indexed.State != psHidden && indexed.Value == IndexChoices[2]) {
    // The value turns to "Yes" even where the property is hidden, but only an editable one is made
    // read-only, so a hidden one stays hidden.
    TFieldProperty &required = *FindProperty(6);
    required.Value = "Yes";
    if (required.State == psEditable)
      required.State = psReadOnly;
  }
  Changed();
}

// Sets the lists for the key and label fields and leaves their chosen values to the caller. An
// empty table name empties both lists without asking the database. Names containing "BRN$" are
// left out.
void TFieldDefinitionFireBirdFrame::FillRelatedFields(const std::string &table) {
  std::vector<std::string> names;
  if (!table.empty() && Database) {
    // A name that is not a table of the database offers no fields.
    try {
      database::TDBTableDefinition related(Database, table);
      if (Database->TableExists(related)) {
        Database->LoadTableDefinition(related, false, true);
        for (TDBFieldDefinition *other : related.Fields)
          if (other->Name.find("BRN$") == std::string::npos)
            names.push_back(other->Name);
      }
    } catch (const std::exception &) {
      // Drops names gathered before the error, so the lists are never half filled.
      names.clear();
    }
  }
  FindProperty(27)->Items = names;
  FindProperty(28)->Items = names;
}

// Takes one edit from the panel. It is ignored for a kind the panel lacks, a field no longer in
// the table, a property that is not editable, or an unchanged value; OnModified is not called
// then.
void TFieldDefinitionFireBirdFrame::SetPropertyValue(int kind, const std::string &value) {
  TFieldProperty *property = FindProperty(kind);
  TDBFieldDefinition *field = CurrentDBField();
  if (!property || !field || property->State != psEditable || property->Value == value)
    return;
  // The only key field of a table keeps its unique index: whatever was chosen, the value goes back
  // to "Yes (No Duplicates)", and OnModified is not called.
  if (kind == 9 && IsSingleKeyField(*field)) {
    property->Value = IndexChoices[2];
    if (ShowInformation)
      ShowInformation(msg::PrimaryKeyIndexed);
    Changed();
    return;
  }
  property->Value = value;
  if (kind == 26) {
    // Another related table: its fields are offered, none chosen yet.
    FillRelatedFields(value);
    FindProperty(27)->Value.clear();
    FindProperty(28)->Value.clear();
  }
  // Required follows each new index choice: a unique index sets "Yes", and the other two set "No"
  // even if it was "Yes" before.
  if (kind == 9) {
    TFieldProperty &required = *FindProperty(6);
    required.Value = value == IndexChoices[2] ? "Yes" : "No";
  }
  // Called with the new values in place but before the states are recomputed, so a
  // GetState_FieldDef made from it still goes by the former states.
  if (OnModified)
    OnModified();
  UpdateControlStates(field);
  // The help goes by the class stored in the field, not the one shown in the panel, so a newly
  // chosen class counts only once it has been read back.
  if (Database)
    Description = Database->GetTypeHelp(field->DataType->Code, field->Options->SubType, kind);
  Changed();
}

} // namespace bravel::dbdesign
