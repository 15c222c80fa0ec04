// The "Query" frame's window: the diagram of the query's sources above its
// field grid, split; a double click on a box's row adds the field as a
// column, "Add Table..." shows the "Show Table" dialog.
#pragma once

#include <QWidget>

namespace bravel::project {
class TItemEditorFrame;
}
namespace bravel::dbdesign {
class TQueryDesignFrame;
}

class QSplitter;

namespace bravel::dbdesign::gui {

class TDesignGridView;
class TSchemaDiagramView;

// The frame outlives the window.
class TQueryDesignerView : public QWidget {
public:
  TQueryDesignerView(TQueryDesignFrame &frame, QWidget *parent);
  ~TQueryDesignerView() override;

  // "Show Table" again and again until it is cancelled.
  void AddTables();
  void Refresh();

  TSchemaDiagramView &Diagram() const { return *FDiagram; }
  TDesignGridView &GridView() const { return *FGrid; }

protected:
  // The grid's header is the column strip; Delete empties the selected
  // columns.
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  TQueryDesignFrame &FFrame;
  TSchemaDiagramView *FDiagram;
  TDesignGridView *FGrid;
  QSplitter *FSplitter;
  bool FApplying = false;

  // The query's stored splitter position and column widths, applied.
  void ApplyLayout();
  void ApplySplitter();
};

// The window of a query's frame; nullptr for any other frame.
QWidget *CreateQueryDesignerView(project::TItemEditorFrame &frame, QWidget *parent);

} // namespace bravel::dbdesign::gui
