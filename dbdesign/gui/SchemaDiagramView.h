// The surface of a schema diagram: the boxes with their rows and the links
// between them, on a 4000 by 4000 scrolled content. It paints the model
// (dbdesign/SchemaDesigner.h) and hands presses, drags and drops to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QPoint>

#include "dbdesign/SchemaDesigner.h"

namespace bravel::dbdesign::gui {

// Main thread; the owner of the designer keeps it alive longer than the view.
class TSchemaDiagramView : public QAbstractScrollArea {
public:
  TSchemaDiagramView(TSchemaDesigner &designer, QWidget *parent);

  TSchemaDesigner &Designer() const { return FDesigner; }
  // Content coordinates of a point of the viewport, and back.
  QPoint ClientToContent(QPoint point) const;
  QPoint ContentToClient(QPoint point) const;
  // The box drawn topmost at a content point.
  TSchemaTable *BoxAt(QPoint content) const;
  // The row of a box at a content point; nullptr outside its list.
  TSchemaField *RowAt(TSchemaTable *box, QPoint content) const;
  // The content point in the middle of a listed row.
  QPoint RowCentre(TSchemaTable *box, TSchemaField *row) const;
  // A double click on the empty surface or a line.
  std::function<void(QPoint content)> OnDiagramDblClick;
  std::function<void(QPoint global)> OnContextMenu;
  // A double click on a listed row of a box.
  std::function<void(TSchemaTable *box, TSchemaField *row)> OnRowDblClick;
  // The Delete key; when set, it replaces the designer's own removal.
  std::function<void()> OnDeleteKey;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void PaintBox(class QPainter &painter, TSchemaTable &box);
  void PaintLink(class QPainter &painter, TSchemaLink &link);
  void BringToFront(TSchemaTable *box);
  std::vector<TSchemaTable *> ZOrder() const;

  TSchemaDesigner &FDesigner;
  // Boxes brought to the front, last on top.
  std::vector<TSchemaTable *> FFront;
  TSchemaTable *FTracked = nullptr;
  int FZone = -1;
  QPoint FLastCursor;
  // A press on a row that may become a drag onto another box.
  TSchemaTable *FDragBox = nullptr;
  TSchemaField *FDragRow = nullptr;
  QPoint FPressAt;
  bool FDragging = false;
};

} // namespace bravel::dbdesign::gui
