// The grids in which parameter lists are edited: one row per parameter
// (name, default value, type, direction, description) on the design grid,
// the names checked, new rows given a type and a direction. The action
// grid of the web method designer tells its host (the code designer) about
// every parameter that comes, goes or changes. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbdesign/DesignGrid.h"
#include "foundation/WebParameterList.h"

namespace bravel::dbdesign {

// What the grids show and ask. The defaults answer as a headless tool would.
class TWebParameterGridHost {
public:
  virtual ~TWebParameterGridHost() = default;
  virtual void ShowError(const std::string &text) { (void)text; }
  virtual void ShowInformation(const std::string &text) { (void)text; }
  virtual bool ConfirmYesNo(const std::string &text) {
    (void)text;
    return false;
  }
};

// Code languages of the type names offered.
enum : uint8_t { plPascal = 0, plBasic = 1, plCSharp = 2, plJava = 3 };

class TWebParameterGrid : public TDesignGrid {
public:
  enum : int { colMarker = 0, colName = 1, colDefault = 2, colType = 3, colInOut = 4, colDescription = 5 };

  explicit TWebParameterGrid(TWebParameterGridHost &host, int rowCount = 100);
  ~TWebParameterGrid() override;

  // A cell of a parameter row changed.
  virtual void OnFieldChange(int col, int row, const std::string &newText, const std::string &oldText,
                             const std::string &newType, const std::string &newName, const std::string &oldType,
                             const std::string &oldName) {
    (void)col, (void)row, (void)newText, (void)oldText, (void)newType, (void)newName, (void)oldType, (void)oldName;
  }

  // The parameter of a row, nullptr for a row without one.
  foundation::TWebParameter *ParameterAt(int row) const;
  // Attaches p to the row (-1: the row after the last one that holds a
  // parameter); the row's old parameter is freed. nullptr empties the row.
  void SetParameterAt(int row, std::unique_ptr<foundation::TWebParameter> parameter);
  // Copies of the rows' parameters, in row order.
  void GetParameters(foundation::TWebParameterList &list) const;
  foundation::TWebParameter *GetWebParameterByName(const std::string &name) const;
  foundation::TWebParameter *GetProperty_CurrentWebParameter() const { return ParameterAt(CurrentRow); }
  // "Param1", "Param2" ... the first no row's parameter has.
  std::string AutoGenerateParameter() const;
  bool IsBlankRow(int row) const { return GetCellText(colName, row).empty(); }
  // Empties columns 0 and 1 of every row: every parameter goes.
  void Clear();
  // The grid's parameter list follows a row move.
  void GridRowMoved(int from, int to);

  bool SetTextAt(int col, int row, const std::string &text) override;
  bool ValidateEditText(int col, int row, std::string &text) override;
  bool AllowEdit(int col, int row) override;
  void DeleteCurrentRow() override;
  void DeleteRow(int row) override;
  void MoveStart() override;
  int GetProperty_RowIndex(const std::string &name) override;
  int GetProperty_ColIndex(const std::string &name) override;
  std::string GetHeaderText(int col) override;

  // Bit n for parameter kind n; {0, 1, 2} at creation.
  foundation::TWebParameterKinds EditableKinds = 0x7;
  // Bit n for column n; columns 1 to 5 at creation.
  uint32_t EditableColumns = 0x3E;
  bool NewRowsEditable = true;

protected:
  TWebParameterGridHost &FHost;
  // The type names offered in the type column.
  virtual std::vector<std::string> TypeNames() const;
  friend class TWebMethodGridCellEditor;

private:
  std::vector<std::unique_ptr<foundation::TWebParameter>> FParameters;
};

// The cell editor: edit boxes for name, default value and description,
// drop-downs for the type and the direction.
class TWebMethodGridCellEditor : public TCellEditor {
public:
  explicit TWebMethodGridCellEditor(TWebParameterGrid &grid) : TCellEditor(grid), FGrid(grid) {}
  uint8_t GetEditorKind() override;
  void FillItems() override;
  bool CanEdit(int col, int row) override;

protected:
  TWebParameterGrid &FGrid;
};

// What the web method designer's grid tells about parameter fields.
class TWebActionParameterGridHost : public TWebParameterGridHost {
public:
  virtual void SetFrameModified() {}
  virtual void AddParameterField(const std::string &name, const std::string &type) { (void)name, (void)type; }
  virtual void RemoveParameterField(const std::string &name, const std::string &type) { (void)name, (void)type; }
  virtual void ChangeParameterField(const std::string &oldName, const std::string &oldType,
                                    const std::string &newType, const std::string &newName) {
    (void)oldName, (void)oldType, (void)newType, (void)newName;
  }
};

// The web method designer's grid: rows are dragged, a removal is asked
// first, and the source follows every parameter change.
class TWebActionParameterGrid : public TWebParameterGrid {
public:
  explicit TWebActionParameterGrid(TWebActionParameterGridHost &host);

  void OnFieldChange(int col, int row, const std::string &newText, const std::string &oldText,
                     const std::string &newType, const std::string &newName, const std::string &oldType,
                     const std::string &oldName) override;
  void DeleteCurrentRow() override;
  bool CanDragRow(int row) override { return ParameterAt(row) != nullptr; }
  // Where a row dragged from origin may land: false when the drag is refused;
  // a row dragged past the last parameter row lands on it.
  bool CheckRowDrag(int origin, int &destination) const;
  // Fills the rows from the list (stored directly, no checks).
  void LoadGrid(const foundation::TWebParameterList &list, bool moveToStart);
  // Declares every parameter in the source again.
  void RegenerateParameterCode();

protected:
  std::vector<std::string> TypeNames() const override;

private:
  TWebActionParameterGridHost &FActionHost;
};

// The parameters dialog's load and store: built-in parameters of kind 0,
// then of kind 2, then the user's (kind 1), as copies; other kinds are not
// shown.
void LoadParameterList(TWebParameterGrid &grid, const foundation::TWebParameterList &list);
void StoreParameterList(TWebParameterGrid &grid, foundation::TWebParameterList &list);

} // namespace bravel::dbdesign
