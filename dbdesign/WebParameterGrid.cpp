// The parameter grids and the stored parameters of web methods.
#include "dbdesign/WebParameterGrid.h"

#include <algorithm>

#include "compiler/frontend/BravelSyntax.h"
#include "dbdesign/Messages.h"
#include "foundation/XMLIniFile.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using foundation::TWebParameter;

namespace {

// One marker column and the five from colName (1) to colDescription (5). A new column needs this
// count, the enum and EditableColumns changed together.
constexpr int ColumnCount = 6;

std::unique_ptr<TWebParameter> NewUserParameter() {
  auto parameter = std::make_unique<TWebParameter>();
  parameter->SetParamKind(foundation::wpkMethod);
  parameter->SetDataType("String");
  parameter->SetInOut("In");
  return parameter;
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. With EditableColumns at 0x3E (binary 111110), column 0 gives false and columns 1
// to 5 give true.
bool HasBit(uint32_t set, int bit) { return bit >= 0 && bit < 32 && (set >> bit) & 1u; }

} // namespace

// ---------------------------------------------------------------------------
// The plain grid

TWebParameterGrid::TWebParameterGrid(TWebParameterGridHost &host, int rowCount)
    : TDesignGrid(ColumnCount, rowCount), FHost(host) {
  HeaderRow = true;
  HeaderColumn = true;
  CellEditor = std::make_unique<TWebMethodGridCellEditor>(*this);
}

// The rows hold raw pointers to objects that FParameters owns. FParameters is destroyed before the
// base grid, so the pointers are cleared here, while the objects still live.
TWebParameterGrid::~TWebParameterGrid() {
  for (int row = 0; row < RowCount(); ++row)
    SetRowObject(row, nullptr);
}

// Rows outside the grid give nullptr, so callers may probe a row before they check its range. The
// cast relies on row objects being TWebParameter only, as SetParameterAt attaches them.
TWebParameter *TWebParameterGrid::ParameterAt(int row) const {
  return row < 0 || row >= RowCount() ? nullptr : static_cast<TWebParameter *>(GetRowObject(row));
}

// The row gets the raw pointer and FParameters the ownership, so both must change together. For -1
// the last filled row counts, not the first gap: with parameters in rows 1, 2 and 5 the new one
// goes to row 6, and in an empty grid to row 1.
void TWebParameterGrid::SetParameterAt(int row, std::unique_ptr<TWebParameter> parameter) {
  if (row == -1) {
    row = 1;
    for (int at = 1; at < RowCount(); ++at)
      if (ParameterAt(at))
        row = at + 1;
  }
  // Also catches a full grid asked for -1: with 100 rows and a parameter in row 99, row becomes
  // 100 and this raises before anything is changed.
  if (row >= RowCount())
    throw rtl::Exception(msg::MaxRowCount);
  // Erasing the entry frees the old object while the row still points to it, so SetRowObject has
  // to follow at once. The row's object must have its owner in FParameters, or the search would
  // hand the end iterator to erase.
  if (TWebParameter *old = ParameterAt(row))
    FParameters.erase(std::find_if(FParameters.begin(), FParameters.end(),
                                   [&](const std::unique_ptr<TWebParameter> &entry) { return entry.get() == old; }));
  SetRowObject(row, parameter.get());
  // Only emptying a row clears its cells; the marker column is left alone. After attaching a
  // parameter the caller fills the cells, as LoadGrid and LoadParameterList do.
  if (parameter)
    FParameters.push_back(std::move(parameter));
  else
    for (int col = colName; col <= colDescription; ++col)
      SetCellText(col, row, {});
}

// Blank rows are skipped, so a list index need not be the row less one: parameters in rows 1 and 3
// become entries 0 and 1. The list gets clones and stays valid when rows are changed or freed
// later.
void TWebParameterGrid::GetParameters(foundation::TWebParameterList &list) const {
  list.Clear();
  for (int row = 1; row < RowCount(); ++row)
    if (TWebParameter *parameter = ParameterAt(row))
      list.Add(foundation::CloneWebParameter(*parameter));
}

TWebParameter *TWebParameterGrid::GetWebParameterByName(const std::string &name) const {
  for (int row = 0; row < RowCount(); ++row)
    if (TWebParameter *parameter = ParameterAt(row); parameter && rtl::SameText(parameter->Name(), name))
      return parameter;
  return nullptr;
}

// The search ignores case and takes the first gap: with "param1" and "Param3" in the grid the
// result is "Param2". It ends because a finite number of rows can hold only so many names.
std::string TWebParameterGrid::AutoGenerateParameter() const {
  for (int n = 1;; ++n)
    if (!GetWebParameterByName("Param" + std::to_string(n)))
      return "Param" + std::to_string(n);
}

// SetParameterAt blanks colName to colDescription along with the parameter, but not the marker,
// which therefore needs its own call.
void TWebParameterGrid::Clear() {
  for (int row = 0; row < RowCount(); ++row) {
    SetParameterAt(row, nullptr);
    SetCellText(colMarker, row, {});
  }
}

// FParameters needs no reordering, since its order carries no meaning: GetParameters walks the
// rows.
void TWebParameterGrid::GridRowMoved(int from, int to) {
  if (from != to)
    NotifyModified();
}

// The text goes to the parameter first and then to the cell. After that come the defaults, the
// notice to OnFieldChange and, for a row left without a name, the removal of its parameter. A
// blank row gets a parameter at the start, so the steps below can count on one.
bool TWebParameterGrid::SetTextAt(int col, int row, const std::string &rawText) {
  const std::string text = rtl::Trim(rawText);
  if (!ParameterAt(row))
    SetParameterAt(row, NewUserParameter());
  TWebParameter &parameter = *ParameterAt(row);
  // Read before anything is stored, because OnFieldChange needs the old values beside the new
  // ones. They come from the cells: a parameter just made already has a type, though its type cell
  // is still empty.
  const std::string oldName = GetCellText(colName, row);
  const std::string oldType = GetCellText(colType, row);
  const std::string oldText = GetCellText(col, row);
  // Sets the property and reports a modification only if the trimmed text differs. The comparison
  // is exact, so a change of case counts as a change.
  auto take = [&](const std::string &current, auto set) {
    if (current == text)
      return;
    set();
    NotifyModified();
  };
  switch (col) {
  case colName:
    take(parameter.Name(), [&] { parameter.SetName(text); });
    break;
  case colDefault:
    take(parameter.DefaultValue(), [&] { parameter.SetDefaultValue(text); });
    break;
  case colType:
    take(parameter.DataType(), [&] { parameter.SetDataType(text); });
    break;
  case colInOut:
    take(parameter.InOut(), [&] { parameter.SetInOut(text); });
    break;
  case colDescription:
    take(parameter.Description(), [&] { parameter.SetDescription(text); });
    break;
  default:
    break;
  }
  if (!StoreCellText(col, row, text))
    return false;
  // A named row gets a type and a direction.
  if (!Updating && !GetCellText(colName, row).empty()) {
    // The cell is tested, not the parameter, which NewUserParameter has already given "String".
    // Typing Total into a blank row of a Pascal grid finds the type cell empty, shows "Integer"
    // and replaces "String" in the parameter too.
    if (GetCellText(colType, row).empty()) {
      const std::string type = Language == plCSharp || Language == plJava ? "int" : "Integer";
      StoreCellText(colType, row, type);
      parameter.SetDataType(type);
    }
    if (GetCellText(colInOut, row).empty()) {
      StoreCellText(colInOut, row, "In");
      parameter.SetInOut("In");
    }
  }
  // Comes after the defaults, so the new type is the one filled in, and before the removal below,
  // which clears the cells read here. It is called during Updating as well; an override has to
  // test that itself.
  OnFieldChange(col, row, GetCellText(col, row), oldText, GetCellText(colType, row), GetCellText(colName, row),
                oldType, oldName);
  // Has to stay last, as it frees the object that the reference parameter names. A default value
  // typed into a row without a name is therefore cleared again. During Updating nameless
  // parameters are kept, so a loaded list stays complete.
  if (!Updating && GetCellText(colName, row).empty())
    SetParameterAt(row, nullptr);
  return true;
}

// Only names are checked. An empty one passes, because clearing the name is how a row gives up its
// parameter.
bool TWebParameterGrid::ValidateEditText(int col, int row, std::string &text) {
  const std::string name = rtl::Trim(text);
  if (col != colName || name.empty())
    return true;
  std::string message;
  // The two checks answer in opposite senses: the first returns true for a good name, the second
  // for a reserved one. The second runs only if the first passed, so message belongs to the check
  // that failed.
  if (!foundation::ValidateIdentifier(name, message, false) ||
      compiler::frontend::IsReservedIdentifier(name, message, Language)) {
    FHost.ShowError(message);
    return false;
  }
  std::string duplicate, similar;
  const std::string systemName = foundation::MakeSystemName(name);
  // All rows are scanned before anything is reported, so an exact duplicate further down takes
  // precedence over a merely similar name above it. The edited row is skipped, which lets a name
  // be changed in case only.
  for (int other = 0; other < RowCount(); ++other) {
    TWebParameter *parameter = other == row ? nullptr : ParameterAt(other);
    if (!parameter)
      continue;
    if (rtl::SameText(parameter->Name(), name))
      duplicate = parameter->Name();
    else if (rtl::SameText(foundation::MakeSystemName(parameter->Name()), systemName))
      similar = parameter->Name();
  }
  if (!duplicate.empty()) {
    FHost.ShowError(rtl::Format(msg::ParameterExists, name));
    return false;
  }
  if (!similar.empty()) {
    FHost.ShowError(rtl::Format(msg::ParameterTooSimilar, name, similar));
    return false;
  }
  return true;
}

// A row without a parameter is open in every column. Otherwise both the column and the parameter's
// kind must have their bit set: with EditableKinds at 0x7, kinds 0 to 2 can be edited and kind 3
// cannot.
bool TWebParameterGrid::AllowEdit(int col, int row) {
  TWebParameter *parameter = ParameterAt(row);
  if (!parameter)
    return true;
  return HasBit(EditableColumns, col) && HasBit(EditableKinds, parameter->ParamKind());
}

void TWebParameterGrid::DeleteCurrentRow() {
  TWebParameter *parameter = ParameterAt(CurrentRow);
  if (CurrentRow < 1 || CurrentRow >= RowCount())
    return;
  // Only parameters of kind wpkMethod may go. A blank row has no kind to protect and passes on to
  // the base method.
  if (parameter && parameter->ParamKind() != foundation::wpkMethod) {
    FHost.ShowInformation(msg::SystemParametersCannotBeRemoved);
    return;
  }
  TDesignGrid::DeleteCurrentRow();
}

// With A, B and C in rows 1 to 3, deleting row 1 swaps A down to give B, C, A and then removes row
// 3. The walk stops at the first blank row, so parameters beyond a gap are not passed.
void TWebParameterGrid::DeleteRow(int row) {
  if (row < 1 || row >= RowCount())
    return;
  // The row goes down past the parameter rows below it first, so that the
  // rows keep their order.
  while (row + 1 < RowCount() && ParameterAt(row + 1)) {
    SwapRows(row, row + 1);
    ++row;
  }
  // The parameter is released while its row still exists, since SetParameterAt finds the object
  // through the row index.
  SetParameterAt(row, nullptr);
  RemoveGridRow(row);
  SetRowCount(RowCount() + 1);
  // The loop has advanced row, so the focus goes to the end of the block, not to where the
  // deletion began.
  FocusCell(colName, std::min(row, RowCount() - 1));
  NotifyModified();
}

void TWebParameterGrid::MoveStart() {
  CellEditor->EndEdit(true, true);
  MoveCurrentCellTo(colName, 1, false);
}

// Names are matched with their case, and an unknown one raises. Only the closing quote is added
// here, so the message text has to bring the opening one.
int TWebParameterGrid::GetProperty_RowIndex(const std::string &name) {
  if (name == "Fixed" || name == "MinHeader" || name == "MaxHeader")
    return 0;
  if (name == "FirstScrollable" || name == "FirstRow")
    return 1;
  throw rtl::Exception(std::string(msg::InvalidRowName) + name + "\"");
}

int TWebParameterGrid::GetProperty_ColIndex(const std::string &name) {
  if (name == "FirstCol")
    return 1;
  throw rtl::Exception(std::string(msg::InvalidColName) + name + "\"");
}

std::string TWebParameterGrid::GetHeaderText(int col) {
  switch (col) {
  case colName:
    return "Parameter Name";
  case colDefault:
    return "Default Value";
  case colType:
    return "Type";
  case colInOut:
    return "In/Out";
  case colDescription:
    return "Description";
  default:
    return {};
  }
}

std::vector<std::string> TWebParameterGrid::TypeNames() const {
  switch (Language) {
  case plCSharp:
    return {"int", "string", "bool", "double", "currency"};
  case plJava:
    return {"int", "String", "boolean", "double", "currency"};
  // Basic shares the Pascal names by falling through to here.
  default:
    return {"Integer", "String", "Boolean", "Double", "Currency"};
  }
}

// Raises for the header row and the marker column. CanEdit refuses the same cells, so it should be
// asked first.
uint8_t TWebMethodGridCellEditor::GetEditorKind() {
  if (Col <= 0 || Row <= 0)
    throw rtl::Exception(msg::NoEditorForRow);
  return Col == TWebParameterGrid::colName || Col == TWebParameterGrid::colDefault ||
                 Col == TWebParameterGrid::colDescription
             ? ekEdit
             : ekComboBox;
}

// TypeNames is virtual, so the action grid's date and time types reach this list without an
// override here. For the edit box columns the list stays empty.
void TWebMethodGridCellEditor::FillItems() {
  Items.clear();
  if (Col == TWebParameterGrid::colType)
    Items = FGrid.TypeNames();
  else if (Col == TWebParameterGrid::colInOut)
    Items = {"In", "Out", "In/Out"};
}

bool TWebMethodGridCellEditor::CanEdit(int col, int row) {
  if (col <= 0 || row <= 0)
    return false;
  // Blank rows are decided here, because AllowEdit would accept them whatever NewRowsEditable
  // says.
  if (!FGrid.ParameterAt(row))
    return FGrid.NewRowsEditable;
  return FGrid.AllowEdit(col, row);
}

// ---------------------------------------------------------------------------
// The web method designer's grid

namespace {

// Leaves out NewRowsEditable: blank rows below the header can be edited in this grid regardless,
// as AllowEdit accepts rows without a parameter.
class TWebActionParameterGridCellEditor : public TWebMethodGridCellEditor {
public:
  using TWebMethodGridCellEditor::TWebMethodGridCellEditor;
  bool CanEdit(int col, int row) override { return col > 0 && row > 0 && FGrid.AllowEdit(col, row); }
};

} // namespace

TWebActionParameterGrid::TWebActionParameterGrid(TWebActionParameterGridHost &host)
    : TWebParameterGrid(host, 100), FActionHost(host) {
  // Replaces the editor made by the base constructor. FHost and FActionHost refer to the same host
  // object, the second with the calls for parameter fields.
  CellEditor = std::make_unique<TWebActionParameterGridCellEditor>(*this);
}

std::vector<std::string> TWebActionParameterGrid::TypeNames() const {
  std::vector<std::string> names = TWebParameterGrid::TypeNames();
  names.insert(names.end(), {"TDate", "TTime", "TDateTime"});
  return names;
}

void TWebActionParameterGrid::OnFieldChange(int col, int row, const std::string &newText, const std::string &oldText,
                                            const std::string &newType, const std::string &newName,
                                            const std::string &oldType, const std::string &oldName) {
  (void)col, (void)row;
  if (Updating || (newName == oldName && newType == oldType && newText == oldText))
    return;
  FActionHost.SetFrameModified();
  // The names decide the call: none before and one now adds a field, one before and none now
  // removes it, and a new name or type on a named row changes it. An edited default value or
  // description only marks the frame modified.
  if (oldName.empty() && !newName.empty())
    FActionHost.AddParameterField(newName, newType);
  else if (!oldName.empty() && newName.empty())
    FActionHost.RemoveParameterField(oldName, oldType);
  else if (!oldName.empty() && (oldName != newName || oldType != newType))
    FActionHost.ChangeParameterField(oldName, oldType, newType, newName);
}

void TWebActionParameterGrid::DeleteCurrentRow() {
  TWebParameter *parameter = ParameterAt(CurrentRow);
  if (!parameter)
    return;
  if (!FHost.ConfirmYesNo(rtl::Format(msg::DeleteParameterQuestion, parameter->Name())))
    return;
  CellEditor->EndEdit(true, false);
  // An empty name drops the parameter and clears the row, which stays.
  SetTextAt(colName, CurrentRow, "");
}

// Counts the unbroken run of parameter rows from row 1 and limits the target to it. With rows 1 to
// 4 and 8 filled, row 2 dragged to 9 lands on 4, and row 8 dragged to 6 lands on 5, right after
// the run.
bool TWebActionParameterGrid::CheckRowDrag(int origin, int &destination) const {
  if (destination == origin || !ParameterAt(origin))
    return false;
  int filled = 0;
  while (filled + 1 < RowCount() && ParameterAt(filled + 1))
    ++filled;
  if (destination > origin)
    destination = std::min(destination, std::max(filled, 1));
  else
    destination = std::min(destination, filled == 0 ? 1 : filled + 1);
  // The limit can bring the target back to the start: row 4 of four dragged to 9 ends at 4, which
  // is no move.
  return destination != origin;
}

void TWebActionParameterGrid::LoadGrid(const foundation::TWebParameterList &list, bool moveToStart) {
  // Set before the editor is closed, so that a text stored on closing is not passed to the host as
  // a field change.
  Updating = true;
  CellEditor->EndEdit(true, false);
  for (int row = 1; row < RowCount(); ++row) {
    // Done for rows past the end of the list too, so nothing of the former list remains.
    SetParameterAt(row, nullptr);
    if (row - 1 < list.Count()) {
      const TWebParameter &parameter = *list[row - 1];
      SetParameterAt(row, foundation::CloneWebParameter(parameter));
      SetCellText(colName, row, parameter.Name());
      SetCellText(colDefault, row, parameter.DefaultValue());
      SetCellText(colType, row, parameter.DataType());
      SetCellText(colInOut, row, parameter.InOut());
      SetCellText(colDescription, row, parameter.Description());
    }
  }
  Updating = false;
  if (moveToStart)
    MoveStart();
  Changed();
}

// All fields are removed before the first is added, so the new declarations are made in row order
// with no old one left among them. The work is done on copies of the parameters.
void TWebActionParameterGrid::RegenerateParameterCode() {
  foundation::TWebParameterList list;
  GetParameters(list);
  for (int i = 0; i < list.Count(); ++i)
    FActionHost.RemoveParameterField(list[i]->Name(), list[i]->DataType());
  for (int i = 0; i < list.Count(); ++i)
    FActionHost.AddParameterField(list[i]->Name(), list[i]->DataType());
  FActionHost.SetFrameModified();
}

// ---------------------------------------------------------------------------
// The parameters dialog's list

void LoadParameterList(TWebParameterGrid &grid, const foundation::TWebParameterList &list) {
  // While this is set, SetTextAt neither fills in a type or direction nor drops nameless
  // parameters, so the list is shown as it is.
  grid.Updating = true;
  grid.Clear();
  int row = 1;
  // One pass for each kind groups the rows and keeps the list's order within a kind: entries of
  // kinds 1, 0, 2, 1 appear as second, third, first, fourth.
  for (uint8_t kind : {foundation::wpkDataSource, foundation::wpkQuery, foundation::wpkMethod})
    for (int i = 0; i < list.Count(); ++i) {
      const TWebParameter &parameter = *list[i];
      if (parameter.ParamKind() != kind)
        continue;
      // Attached before the texts, or SetTextAt would make a user parameter and the kind would be
      // lost. As the clone already holds the same values, setting them again reports no
      // modification unless trimming alters a text.
      grid.SetParameterAt(row, foundation::CloneWebParameter(parameter));
      grid.SetTextAt(TWebParameterGrid::colName, row, parameter.Name());
      grid.SetTextAt(TWebParameterGrid::colDefault, row, parameter.DefaultValue());
      grid.SetTextAt(TWebParameterGrid::colType, row, parameter.DataType());
      grid.SetTextAt(TWebParameterGrid::colInOut, row, parameter.InOut());
      grid.SetTextAt(TWebParameterGrid::colDescription, row, parameter.Description());
      ++row;
    }
  grid.Updating = false;
}

void StoreParameterList(TWebParameterGrid &grid, foundation::TWebParameterList &list) {
  // GetParameters reads the parameters, not the open editor, so a text still being typed has to be
  // stored first.
  grid.CellEditor->EndEdit(true, false);
  grid.GetParameters(list);
}

} // namespace bravel::dbdesign
