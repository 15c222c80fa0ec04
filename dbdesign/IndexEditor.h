// The index editor without a window: copies of a table definition's
// indexes edited one at a time and put back only on OK.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::database {
class TDBFieldDefinition;
class TDBIndexDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::dbdesign {

// The dialog's state: the working copies, the index shown and the values of
// its controls. A widget shows them and calls the commands. Main thread.
class TIndexEditor {
public:
  explicit TIndexEditor(database::TDBTableDefinition &table);
  ~TIndexEditor();

  // Whether the table has a field, else the information to show.
  static bool CanEdit(database::TDBTableDefinition &table);

  std::vector<std::string> IndexNames() const;
  int CurrentIndexPosition() const;
  void SelectIndex(int position);
  // The controls are enabled (an index is current and not a key's).
  bool ControlsEnabled() const;
  bool CanAddField() const;
  bool CanRemoveField() const;

  void NewIndex();
  void DeleteIndex();
  // Appends the table field of that position; an index already holding a
  // field of that name selects it.
  void AddField(int tableFieldPosition);
  void RemoveField(int indexFieldPosition);
  void Promote(int indexFieldPosition);
  void Demote(int indexFieldPosition);
  // Stores the controls and puts the copies into the table.
  void Apply();

  // The controls.
  std::string Name;
  bool Unique = false;
  bool Ascending = true;
  std::vector<database::TDBFieldDefinition *> Fields;
  int SelectedField = -1;
  // The table's fields the database can index.
  std::vector<database::TDBFieldDefinition *> TableFields;
  std::function<void(const std::string &)> ShowInformation;

private:
  void StoreControls();
  void ShowCurrent();
  void FillList(int position);

  database::TDBTableDefinition &FTable;
  std::vector<std::unique_ptr<database::TDBIndexDefinition>> FWorking;
  database::TDBIndexDefinition *FCurrent = nullptr;
};

} // namespace bravel::dbdesign
