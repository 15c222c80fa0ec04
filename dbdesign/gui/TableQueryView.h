// The "DataView" frame's window: the item's rows in a table view over the
// frame (rows fetched as they scroll into view in virtual mode), the record
// navigator (first, prior, next, last, the record-number box and the count)
// and "No Dataset Available." while no data set is open.
#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QModelIndex;
class QLineEdit;
class QTableView;
class QTabWidget;

namespace bravel::project {
class TItemEditorFrame;
}
namespace bravel::dbdesign {
class TTableQueryViewFrame;
}

namespace bravel::dbdesign::gui {

class TDataViewModel;
class TDetailModel;

// The frame outlives the window.
class TTableQueryView : public QWidget {
public:
  TTableQueryView(TTableQueryViewFrame &frame, QWidget *parent);
  ~TTableQueryView() override;

  // The frame's rows, columns, current record and labels shown again.
  void Refresh();
  // The current record selected and the labels shown again.
  void ShowCurrent();
  QTableView &Grid() const { return *FGrid; }
  // The detail levels' grids, one tab each (hidden without levels).
  QTabWidget &Details() const { return *FDetails; }
  // A blob, file or hyperlink cell's editor (a double click opens it); true
  // when a value was written.
  bool EditCell(const QModelIndex &index);

private:
  TTableQueryViewFrame &FFrame;
  TDataViewModel *FModel;
  QTableView *FGrid;
  void RebuildDetails();
  void ShowDetails();

  QLabel *FNoData, *FCountLabel, *FFilterLabel;
  QTabWidget *FDetails;
  std::vector<TDetailModel *> FDetailModels;
  QLineEdit *FRecNumEdit;
  QWidget *FNavigator;
  bool FUpdating = false;
  bool FFrameFreed = false;
};

// The window of a table's or query's data frame; nullptr for any other frame.
QWidget *CreateTableQueryView(project::TItemEditorFrame &frame, QWidget *parent);

} // namespace bravel::dbdesign::gui
