// The index editor's working copies and commands.
#include "dbdesign/IndexEditor.h"

#include <algorithm>

#include "database/Database.h"
#include "database/Definitions.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"

namespace bravel::dbdesign {

using database::TDBFieldDefinition;
using database::TDBIndexDefinition;

// Edits copies of a table's indexes, so the table keeps its own until Apply swaps the copies in.
// FCurrent points at the copy on show, while Name, Unique, Ascending and Fields hold its values as
// edited. StoreControls writes those values back and ShowCurrent loads them, so a change of index
// goes through SelectIndex, which does both in that order. The field commands change only the
// shown values, which reach the copy with the next store.
TIndexEditor::TIndexEditor(database::TDBTableDefinition &table) : FTable(table) {
  for (TDBFieldDefinition *field : table.Fields)
    if (!table.Database || table.Database->IsIndexable(*field))
      TableFields.push_back(field);
  for (TDBIndexDefinition *index : table.Indexes)
    FWorking.push_back(index->Clone());
  FillList(0);
}

TIndexEditor::~TIndexEditor() = default;

bool TIndexEditor::CanEdit(database::TDBTableDefinition &table) { return !table.Fields.empty(); }

std::vector<std::string> TIndexEditor::IndexNames() const {
  std::vector<std::string> names;
  // The current copy may still hold its old name, because an edit stays in Name until the next
  // StoreControls.
  for (const auto &index : FWorking)
    names.push_back(index.get() == FCurrent ? Name : index->Name);
  return names;
}

int TIndexEditor::CurrentIndexPosition() const {
  for (size_t i = 0; i < FWorking.size(); ++i)
    if (FWorking[i].get() == FCurrent)
      return int(i);
  return -1;
}

void TIndexEditor::StoreControls() {
  // An index bound to a constraint is shown but never written back, whatever the controls hold.
  if (!FCurrent || FCurrent->IsConstraintBound())
    return;
  FCurrent->Name = Name;
  FCurrent->Ascending = Ascending;
  FCurrent->Unique = Unique;
  FCurrent->Fields = Fields;
}

void TIndexEditor::ShowCurrent() {
  Name.clear();
  Fields.clear();
  Ascending = true;
  Unique = false;
  SelectedField = -1;
  if (!FCurrent)
    return;
  Name = FCurrent->Name;
  Fields = FCurrent->Fields;
  SelectedField = Fields.empty() ? -1 : 0;
  Ascending = FCurrent->Ascending;
  Unique = FCurrent->Unique;
}

void TIndexEditor::SelectIndex(int position) {
  StoreControls();
  FCurrent = position >= 0 && position < int(FWorking.size()) ? FWorking[size_t(position)].get() : nullptr;
  ShowCurrent();
}

void TIndexEditor::FillList(int position) {
  // A position past the end falls back to the first index: deleting the last of three passes 2
  // with two left, so 0 is selected.
  if (position <= 0 || position >= int(FWorking.size()))
    position = 0;
  SelectIndex(FWorking.empty() ? -1 : position);
}

bool TIndexEditor::ControlsEnabled() const { return FCurrent && !FCurrent->IsConstraintBound(); }

bool TIndexEditor::CanAddField() const { return ControlsEnabled() && Fields.size() < TableFields.size(); }

bool TIndexEditor::CanRemoveField() const { return ControlsEnabled() && Fields.size() > 1; }

void TIndexEditor::NewIndex() {
  // Storing first lets the name search below see the shown index under its edited name.
  StoreControls();
  auto index = std::make_unique<TDBIndexDefinition>(&FTable);
  index->Ascending = true;
  index->Unique = false;
  if (!TableFields.empty())
    index->Fields.push_back(TableFields.front());
  // The database's proposal, made unique among the working copies.
  std::string name = FTable.Database ? FTable.Database->GetIndexName(FTable, index->Fields) : std::string();
  if (name.empty())
    name = FTable.Name + "_INDEX";
  std::string candidate = name;
  // Numbers are added to the proposed name, not to the last candidate: with X and X1 taken, the
  // result is X2.
  for (int n = 1; std::any_of(FWorking.begin(), FWorking.end(),
                              [&](const auto &other) { return foundation::IsSameText(other->Name, candidate); });
       ++n)
    candidate = name + std::to_string(n);
  index->Name = candidate;
  FWorking.push_back(std::move(index));
  FCurrent = nullptr;
  SelectIndex(int(FWorking.size()) - 1);
}

void TIndexEditor::DeleteIndex() {
  if (!FCurrent)
    return;
  if (FCurrent->IsConstraintBound()) {
    if (ShowInformation)
      ShowInformation(msg::CannotDeleteKindIndex + FCurrent->ConstraintKind + "\" kind index");
    return;
  }
  const int position = CurrentIndexPosition();
  FWorking.erase(FWorking.begin() + position);
  // The erase destroyed the object FCurrent pointed at. FillList reaches StoreControls, which
  // would write into it if the pointer were not cleared first.
  FCurrent = nullptr;
  FillList(position);
}

void TIndexEditor::AddField(int tableFieldPosition) {
  if (!ControlsEnabled() || tableFieldPosition < 0 || tableFieldPosition >= int(TableFields.size()))
    return;
  TDBFieldDefinition *field = TableFields[size_t(tableFieldPosition)];
  // An index holds a field name once, so a repeated add only moves the selection.
  for (size_t i = 0; i < Fields.size(); ++i)
    if (foundation::IsSameText(Fields[i]->Name, field->Name)) {
      SelectedField = int(i);
      return;
    }
  Fields.push_back(field);
  SelectedField = int(Fields.size()) - 1;
}

void TIndexEditor::RemoveField(int indexFieldPosition) {
  if (!ControlsEnabled() || indexFieldPosition < 0 || indexFieldPosition >= int(Fields.size()))
    return;
  if (Fields.size() == 1) {
    if (ShowInformation)
      ShowInformation(msg::IndexNeedsAField);
    return;
  }
  Fields.erase(Fields.begin() + indexFieldPosition);
  // The selection moves to the field before the removed one: removing position 2 selects 1, and
  // removing 0 selects the new first field.
  SelectedField = std::max(0, indexFieldPosition - 1);
}

void TIndexEditor::Promote(int indexFieldPosition) {
  if (!ControlsEnabled() || indexFieldPosition <= 0 || indexFieldPosition >= int(Fields.size()))
    return;
  std::swap(Fields[size_t(indexFieldPosition)], Fields[size_t(indexFieldPosition - 1)]);
  SelectedField = indexFieldPosition - 1;
}

void TIndexEditor::Demote(int indexFieldPosition) {
  // The last field has nothing below it to swap with.
  if (!ControlsEnabled() || indexFieldPosition < 0 || indexFieldPosition >= int(Fields.size()) - 1)
    return;
  std::swap(Fields[size_t(indexFieldPosition)], Fields[size_t(indexFieldPosition + 1)]);
  SelectedField = indexFieldPosition + 1;
}

// The table's previous definitions are deleted, so pointers to them become invalid. Ownership of
// the copies passes to the table's raw pointers, and the editor is left without copies, which
// makes this the last step of an edit.
void TIndexEditor::Apply() {
  StoreControls();
  for (TDBIndexDefinition *index : FTable.Indexes)
    delete index;
  FTable.Indexes.clear();
  for (auto &index : FWorking)
    FTable.Indexes.push_back(index.release());
  FWorking.clear();
  FCurrent = nullptr;
}

} // namespace bravel::dbdesign
