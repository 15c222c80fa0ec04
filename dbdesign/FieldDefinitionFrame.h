// The field property panels of the table designer without a window: the
// properties of the current field that the grid's columns do not hold, as
// captions, values, choices and states that a widget shows and edits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bravel::database {
class TDatabase;
class TDBFieldDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::dbdesign {

// States of a property: shown and editable, shown read-only, hidden.
enum TPropertyState : int { psEditable = 0, psReadOnly = 1, psHidden = 2 };

// One property of the panel, in display order.
struct TFieldProperty {
  int Kind = 0;
  std::string Caption;
  // A choice list (the value is one of Items) or free text.
  bool Choice = false;
  std::vector<std::string> Items;
  // The sub-type codes of the "Field Class" items.
  std::vector<int> Codes;
  std::string Value;
  int State = psHidden;
};

// One control of a panel laid out by its driver (the outside databases'
// panels): a widget realises it by kind under its name.
enum TFrameControlKind : int { fcLabel, fcEdit, fcCheckBox, fcComboBox, fcRadioButton, fcButton };

struct TFrameControl {
  std::string Name;
  TFrameControlKind Kind = fcLabel;
  std::string Caption;
  // The page of the panel's page control, -1 on the panel itself.
  int Page = -1;
  std::vector<std::string> Items;
  std::string Text;
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
};

// The base of the panels: the edited table, its database, the field shown.
// A panel shows either property rows (Properties) or named controls
// (Controls, optionally on pages). Owned by the table design frame; main
// thread.
class TFieldDefinitionFrame {
public:
  explicit TFieldDefinitionFrame(database::TDatabase *database) : Database(database) {}
  virtual ~TFieldDefinitionFrame() = default;

  // Shows a field (nullptr: none).
  virtual void SetState_FieldDef(database::TDBFieldDefinition *field) { FField = field; }
  // Copies the panel into the field when it is the field shown.
  virtual bool GetState_FieldDef(database::TDBFieldDefinition *field) {
    return field && field == CurrentDBField();
  }
  virtual void UpdateControlStates(database::TDBFieldDefinition *field) { (void)field; }
  // The field shown while it still belongs to the edited table.
  database::TDBFieldDefinition *CurrentDBField() const;
  // A value the user gave a property (a choice's text or the edit's text).
  virtual void SetPropertyValue(int kind, const std::string &value) { (void)kind, (void)value; }
  TFieldProperty *FindProperty(int kind);
  // The control of that name; nullptr when the panel has none.
  TFrameControl *FindControl(const std::string &name);
  // The user typed into an edit or a combo box, or chose a combo box's item.
  virtual void SetControlText(const std::string &name, const std::string &text);
  // The user clicked a check box, radio button or button; a check box or
  // radio button holds its new state already.
  virtual void ControlClicked(const std::string &name) { (void)name; }

  database::TDBTableDefinition *DBTable = nullptr;
  database::TDatabase *Database;
  std::vector<TFieldProperty> Properties;
  std::vector<TFrameControl> Controls;
  // The page control's pages, names and captions (none: no page control),
  // and whether it shows.
  std::vector<std::pair<std::string, std::string>> Pages;
  bool PagesVisible = true;
  // The help text shown below the panel; a notice shows in red, centred.
  std::string Description;
  bool DescriptionIsNotice = false;
  // The widget shows the properties again.
  std::function<void()> OnChanged;
  // A property changed: the table design is modified.
  std::function<void()> OnModified;
  std::function<void(const std::string &)> ShowInformation;

protected:
  void Changed() {
    if (OnChanged)
      OnChanged();
  }
  database::TDBFieldDefinition *FField = nullptr;
};

// The Firebird driver's panel: the properties its type manager names for
// each type and sub-type.
class TFieldDefinitionFireBirdFrame : public TFieldDefinitionFrame {
public:
  explicit TFieldDefinitionFireBirdFrame(database::TDatabase *database);

  void SetState_FieldDef(database::TDBFieldDefinition *field) override;
  bool GetState_FieldDef(database::TDBFieldDefinition *field) override;
  void UpdateControlStates(database::TDBFieldDefinition *field) override;
  void SetPropertyValue(int kind, const std::string &value) override;

private:
  int StateOf(database::TDBFieldDefinition &field, int kind);
  // The position of the chosen sub-type in the type's sub-type list.
  int SubTypePosition();
  // The related key and label field lists: the fields of that table.
  void FillRelatedFields(const std::string &table);
  bool FReading = false;
};

// A panel without properties (a driver without one of its own).
class TFieldDefinitionDefaultFrame : public TFieldDefinitionFrame {
public:
  using TFieldDefinitionFrame::TFieldDefinitionFrame;
};

// The panel of an outside database without one of its own: the field's
// size, default value and decimal places, read-only.
class TFieldDefinitionExternalFrame : public TFieldDefinitionFrame {
public:
  explicit TFieldDefinitionExternalFrame(database::TDatabase *database);
  void SetState_FieldDef(database::TDBFieldDefinition *field) override;
  void UpdateControlStates(database::TDBFieldDefinition *field) override;
};

// What the outside databases' own panels write into the description: the
// table is shown, not designed here.
inline constexpr char ExternalTableNotice[] =
    "This table belongs to an external database.\r\nTo edit the design of this table, use the application that "
    "created it.";

// The panel the database's driver names (its GetFieldDefinitionFrameClass).
std::unique_ptr<TFieldDefinitionFrame> CreateFieldDefinitionFrame(database::TDatabase *database);

} // namespace bravel::dbdesign
