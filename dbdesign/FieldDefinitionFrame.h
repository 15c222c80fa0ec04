// The field property panels of the table designer without a window: the
// properties of the current field that the grid's columns do not hold, as
// captions, values, choices and states that a widget shows and edits.
#pragma once

#include <functional>
#include <memory>
#include <string>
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

// The base of the panels: the edited table, its database, the field shown.
// Owned by the table design frame; main thread.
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

  database::TDBTableDefinition *DBTable = nullptr;
  database::TDatabase *Database;
  std::vector<TFieldProperty> Properties;
  // The help text shown below the panel.
  std::string Description;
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

// The panel the database's driver names.
std::unique_ptr<TFieldDefinitionFrame> CreateFieldDefinitionFrame(database::TDatabase *database);

} // namespace bravel::dbdesign
