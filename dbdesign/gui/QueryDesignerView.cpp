#include "dbdesign/gui/QueryDesignerView.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/gui/DataSourceDialog.h"
#include "dbdesign/gui/JoinPropertyForm.h"
#include "dbdesign/gui/SchemaDiagramView.h"
#include "dbdesign/gui/TableDesignView.h"

namespace bravel::dbdesign::gui {

TQueryDesignerView::TQueryDesignerView(TQueryDesignFrame &frame, QWidget *parent) : QWidget(parent), FFrame(frame) {
  setObjectName("QueryDesigner");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QHBoxLayout;
  auto *add = new QPushButton("Add Table...");
  add->setObjectName("AddTable");
  bar->addWidget(add);
  bar->addStretch();
  layout->addLayout(bar);
  FSplitter = new QSplitter(Qt::Vertical, this);
  FSplitter->setObjectName("QuerySplitter");
  FDiagram = new TSchemaDiagramView(frame.Diagram(), FSplitter);
  FDiagram->setObjectName("QueryDiagram");
  FGrid = new TDesignGridView(frame.Grid(), FSplitter);
  FGrid->setObjectName("QueryGrid");
  FGrid->MarkCurrentRow = false;
  FGrid->RowCaption = [](int row) {
    const std::string name = TQueryFieldGrid::GetRowName(row);
    return name.empty() ? name : name + ":";
  };
  FSplitter->addWidget(FDiagram);
  FSplitter->addWidget(FGrid);
  FSplitter->setStretchFactor(0, 3);
  FSplitter->setStretchFactor(1, 2);
  layout->addWidget(FSplitter, 1);

  connect(add, &QPushButton::clicked, this, [this] { AddTables(); });
  // Columns are selected and dragged in the header strip; a press in a
  // cell ends the column selection.
  FGrid->ColumnSelected = [this](int col) { return FFrame.Grid().IsColumnSelected(col); };
  FGrid->Table()->horizontalHeader()->viewport()->installEventFilter(this);
  FGrid->Table()->installEventFilter(this);
  connect(FGrid->Table(), &QTableWidget::cellPressed, this, [this] {
    FFrame.Grid().ClearColumnSelection();
    FGrid->Refresh();
  });
  // A click in the Show row of a used column shows or hides the column.
  connect(FGrid->Table(), &QTableWidget::cellClicked, this, [this](int row, int col) {
    TQueryFieldGrid &grid = FFrame.Grid();
    if (row + 1 != qrShow || !grid.IsColumnUsed(col))
      return;
    grid.ToggleShow(col);
    FFrame.SetModified(true);
    Refresh();
  });
  FDiagram->OnRowDblClick = [this](TSchemaTable *box, TSchemaField *row) { FFrame.AddField(box, row->Name); };
  // A box or line taken off the query only: the database keeps its keys.
  FDiagram->OnDeleteKey = [this] {
    TSchemaDesigner &diagram = FFrame.Diagram();
    if (TSchemaLink *link = diagram.SelectedLink()) {
      diagram.Select(nullptr);
      diagram.FreeRelation(link->Relation);
      FFrame.SetModified(true);
      Refresh();
    } else if (TSchemaTable *box = diagram.SelectedTable()) {
      FFrame.RemoveTable(box);
    }
  };
  FDiagram->OnContextMenu = [this](QPoint global) {
    QMenu menu(this);
    QAction *add = menu.addAction("Add Table...");
    add->setObjectName("AddTable");
    if (menu.exec(global) == add)
      AddTables();
  };
  frame.OnChanged = [this] { Refresh(); };
  // The item's editor frees its frames before its window: the view, whose
  // diagram and grid views hold the frame's diagram and grid, goes first.
  frame.OnFreed = [this] { delete this; };
  frame.OnShowTables = [this] { AddTables(); };
  frame.OnJoinProperties = [this] {
    if (TSchemaLink *link = FFrame.Diagram().SelectedLink())
      EditJoin(FFrame.Diagram(), link, this);
  };
  // A double click on a line shows its join.
  FDiagram->OnDiagramDblClick = [this](QPoint content) {
    for (const auto &relation : FFrame.Diagram().Relations)
      for (const auto &link : relation->Links)
        if (link->HitTest(content.x(), content.y())) {
          FFrame.Diagram().Select(link.get());
          EditJoin(FFrame.Diagram(), link.get(), this);
          return;
        }
  };
  // The layout the user gives the window is kept with the query: a moved
  // splitter is an edit, a column's width is saved with the next save.
  FGrid->Table()->horizontalHeader()->setDefaultSectionSize(TQueryDesignFrame::DefaultColumnWidth);
  connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
    if (FApplying)
      return;
    FFrame.SplitterTop = FSplitter->sizes().value(0);
    FFrame.SetModified(true);
  });
  connect(FGrid->Table()->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
    if (!FApplying)
      FFrame.ColumnWidths[col] = width;
  });
  frame.OnLoaded = [this] { ApplyLayout(); };
  frame.LoadFromRecord();
  ApplyLayout();
}

void TQueryDesignerView::ApplyLayout() {
  FApplying = true;
  QHeaderView *header = FGrid->Table()->horizontalHeader();
  for (int col = 0; col < header->count(); ++col) {
    const auto found = FFrame.ColumnWidths.find(col);
    header->resizeSection(col, found == FFrame.ColumnWidths.end() ? TQueryDesignFrame::DefaultColumnWidth
                                                                  : found->second);
  }
  FApplying = false;
  ApplySplitter();
}

void TQueryDesignerView::ApplySplitter() {
  // The diagram area keeps its height as the window's size changes (the
  // grid takes the rest), once the window is tall enough to hold it.
  const int total = FSplitter->height() - FSplitter->handleWidth();
  if (FFrame.SplitterTop < 0 || total <= FFrame.SplitterTop || FSplitter->sizes().value(0) == FFrame.SplitterTop)
    return;
  FApplying = true;
  FSplitter->setSizes({FFrame.SplitterTop, total - FFrame.SplitterTop});
  FApplying = false;
}

void TQueryDesignerView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  ApplySplitter();
}

TQueryDesignerView::~TQueryDesignerView() {
  FFrame.OnChanged = nullptr;
  FFrame.OnLoaded = nullptr;
  FFrame.OnFreed = nullptr;
  FFrame.OnShowTables = nullptr;
  FFrame.OnJoinProperties = nullptr;
}

void TQueryDesignerView::AddTables() {
  // The dialog offers the project's saved tables and queries, never the
  // query itself.
  const std::vector<std::string> exclude{FFrame.Query().GetName()};
  for (;;) {
    std::string name;
    if (!ShowDataSourceDialog("", &exclude, false, name, "", dsTables | dsQueries) || name.empty() ||
        !FFrame.AddTable(name))
      return;
  }
}

namespace {

// A press this close to a column's edge resizes the column.
bool NearSectionEdge(const QHeaderView &header, QPoint at) {
  constexpr int Grip = 4;
  const int col = header.logicalIndexAt(at);
  if (col < 0)
    return false;
  const int left = header.sectionViewportPosition(col), right = left + header.sectionSize(col);
  return at.x() - left < Grip || right - at.x() <= Grip;
}

} // namespace

bool TQueryDesignerView::eventFilter(QObject *watched, QEvent *event) {
  TQueryFieldGrid &grid = FFrame.Grid();
  QTableWidget *table = FGrid->Table();
  if (watched == table && event->type() == QEvent::KeyPress) {
    const auto &key = static_cast<QKeyEvent &>(*event);
    if (key.key() != Qt::Key_Delete || FGrid->EditorControl() || !grid.AnyColSelected())
      return false;
    FFrame.DeleteColumn();
    return true;
  }
  if (watched != table->horizontalHeader()->viewport())
    return QWidget::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  const auto &mouse = static_cast<QMouseEvent &>(*event);
  const int col = table->horizontalHeader()->logicalIndexAt(mouse.position().toPoint());
  if (type == QEvent::MouseButtonPress) {
    if (mouse.button() != Qt::LeftButton || NearSectionEdge(*table->horizontalHeader(), mouse.position().toPoint()))
      return false;
    grid.EndEditing(true);
    table->setFocus();
    grid.StripPress(col, mouse.modifiers() & Qt::ShiftModifier);
  } else if (type == QEvent::MouseMove) {
    if (!grid.StripSelecting() && !grid.StripDragging())
      return false;
    grid.StripMove(col);
  } else {
    if (mouse.button() != Qt::LeftButton || (!grid.StripSelecting() && !grid.StripDragging()))
      return false;
    if (grid.StripRelease())
      FFrame.SetModified(true);
  }
  FGrid->Refresh();
  return true;
}

void TQueryDesignerView::Refresh() {
  FDiagram->viewport()->update();
  FGrid->Refresh();
}

QWidget *CreateQueryDesignerView(project::TItemEditorFrame &frame, QWidget *parent) {
  auto *query = dynamic_cast<TQueryDesignFrame *>(&frame);
  return query ? new TQueryDesignerView(*query, parent) : nullptr;
}

} // namespace bravel::dbdesign::gui
