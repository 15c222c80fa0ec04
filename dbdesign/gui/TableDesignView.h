// The windows of the table designer: the design grid over a table widget
// with its floating cell editor, the field property panel, the index editor
// and the user-defined type editor dialogs, and their installation.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <string>

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::project {
class TItemEditorFrame;
}

namespace bravel::dbdesign {
class TDesignGrid;
class TFieldDefinitionFrame;
class TIndexEditor;
class TTableDesignFrame;
class TUDTEditor;
} // namespace bravel::dbdesign

namespace bravel::dbdesign::gui {

// Realises a design grid: paints its cells, floats its edit box or
// drop-down over the editor's cell and hands keys and text to the grid.
// The grid outlives the widget.
class TDesignGridView : public QWidget {
public:
  TDesignGridView(TDesignGrid &grid, QWidget *parent);
  ~TDesignGridView() override;
  void Refresh();
  // Grids whose first column is data, not a row indicator, set both: the
  // current row is not marked in the first column, and each row's caption
  // shows at its left.
  bool MarkCurrentRow = true;
  std::function<std::string(int row)> RowCaption;
  // Grids that select whole columns: the selected ones are highlighted.
  std::function<bool(int col)> ColumnSelected;
  QTableWidget *Table() const { return FTable; }
  // The cell editor's controls, named "CellEdit" and "CellCombo".
  QLineEdit *Edit() const { return FEdit; }
  QComboBox *Combo() const { return FCombo; }
  QWidget *EditorControl() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void SyncEditorState();
  TDesignGrid &FGrid;
  QTableWidget *FTable;
  QLineEdit *FEdit;
  QComboBox *FCombo;
  bool FRefreshing = false;
};

// The field property panel: a caption and a control per shown property,
// or the panel's named controls (on a page control when it has pages).
// Edits go to the panel's values at once.
class TFieldPropertyView : public QWidget {
public:
  TFieldPropertyView(TFieldDefinitionFrame &panel, QLabel *description, QWidget *parent);
  void Refresh();

private:
  void BuildControls(QGridLayout &layout);
  void RefreshControls();
  TFieldDefinitionFrame &FPanel;
  QLabel *FDescription;
  QTabWidget *FPages = nullptr;
  bool FRefreshing = false;
};

// The "Table" frame's window.
class TTableDesignView : public QWidget {
public:
  TTableDesignView(TTableDesignFrame &frame, QWidget *parent);
  ~TTableDesignView() override;
  TDesignGridView &GridView() const { return *FGridView; }

private:
  TTableDesignFrame &FFrame;
  TDesignGridView *FGridView;
  TFieldPropertyView *FProperties = nullptr;
};

// "Table Indices".
class TIndexEditorDialog : public QDialog {
public:
  TIndexEditorDialog(TIndexEditor &editor, QWidget *parent);
  void Refresh();

private:
  TIndexEditor &FEditor;
  QListWidget *FIndices, *FIndexFields, *FTableFields;
  QLineEdit *FName;
  QCheckBox *FUnique;
  QRadioButton *FAscending, *FDescending;
  QWidget *FAdd, *FRemove, *FPromote, *FDemote;
  bool FRefreshing = false;
};

// "User Defined Type Editor".
class TUDTEditorDialog : public QDialog {
public:
  TUDTEditorDialog(TUDTEditor &editor, QWidget *parent);
  void Refresh();
  void Store();

private:
  TUDTEditor &FEditor;
  QListWidget *FList;
  QLineEdit *FName, *FSize, *FScale, *FDefault, *FRule;
  QComboBox *FDataType, *FSubType;
  QLabel *FHelp;
  bool FRefreshing = false;
};

// The window of a frame of the table designer, nullptr for other frames.
QWidget *CreateTableDesignerView(project::TItemEditorFrame &frame, QWidget *parent);
// Installs the message boxes and the modal editors the designer uses.
foundation::TStartupStep TableDesignerStep();

} // namespace bravel::dbdesign::gui
