// The user-defined type (domain) editor without a window: the database's
// domains edited as a list and handed back on Apply.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::database {
class TDatabase;
class TDataTypeDefinition;
} // namespace bravel::database

namespace bravel::dbdesign {

// The dialog's state: the types, the one shown and the values of its
// controls. A widget shows them and calls the commands. Main thread.
class TUDTEditor {
public:
  explicit TUDTEditor(database::TDatabase &database);
  ~TUDTEditor();

  // The built-in types by display name, with their codes.
  std::vector<std::string> BaseTypeNames;
  std::vector<std::string> TypeNames() const;
  // Selects the type of that name (ignoring case), else the position kept.
  void FillList(const std::string &name);
  int CurrentPosition() const;
  void SelectType(int position);
  // The base type shown: its sub-types refilled, sub-type 1 chosen.
  void SetBaseType(const std::string &displayName);
  // "Size" shows for these kinds, "Scale" for the second, "Default",
  // "Validation Rule" and the sub-types hide for the third.
  bool SizeShown() const;
  bool ScaleShown() const;
  bool DetailsShown() const;

  void NewType();
  // Asks through Confirm; a type in use is refused.
  void DeleteType();
  // Stores the controls and writes the types to the database; false when
  // the database refused them.
  bool Apply();

  // The controls. A number that does not read raises.
  std::string Name, BaseType, Size, Scale, Default, ValidationRule;
  std::vector<std::string> SubTypes;
  std::vector<int> SubTypeCodes;
  int SubType = -1;
  std::string Help;
  std::function<bool(const std::string &)> Confirm;
  std::function<void(const std::string &)> ShowError;

private:
  int BaseKind() const;
  void StoreControls();
  void ShowCurrent();
  void FillSubTypes(int code);

  database::TDatabase &FDatabase;
  std::vector<std::unique_ptr<database::TDataTypeDefinition>> FTypes;
  database::TDataTypeDefinition *FCurrent = nullptr;
};

} // namespace bravel::dbdesign
