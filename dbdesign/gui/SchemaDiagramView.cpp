// The schema diagram surface.
#include "dbdesign/gui/SchemaDiagramView.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include "dbdesign/Messages.h"

namespace bravel::dbdesign::gui {

namespace {

// Draws the schema diagram and turns mouse, wheel and key input into changes on the designer,
// which owns the boxes and relations. Box bounds and link points are in content coordinates; input
// arrives in viewport coordinates and is shifted by the scroll position before any hit test. A
// press decides what follows: tracking a box to move or size it, arming a row drag that may end in
// DropRows, or selecting a link. The later move and release handlers act on the state that press
// left behind. Double clicks and the context menu go out through optional callbacks, and so does
// Delete when its callback is set.
constexpr int ContentSize = 4000;
const QColor RelationColor(0x20, 0x30, 0x60);
const QColor CaptionTop(0xdc, 0xe6, 0xf4);
const QColor CaptionBottom(0xa8, 0xbc, 0xdc);
const QColor CaptionText(0x10, 0x20, 0x40);
const QColor SelectedCaption(0x00, 0x40, 0xc0);

QRect BoxRect(const TSchemaTable &box) {
  return QRect(box.Bounds.Left, box.Bounds.Top, box.Bounds.Width, box.Bounds.Height);
}

QPoint Q(TSchemaPoint point) { return QPoint(point.X, point.Y); }

// The list area inside a box, in content coordinates.
QRect ListRect(const TSchemaTable &box) {
  return QRect(box.Bounds.Left + BoxListLeft, box.Bounds.Top + BoxListTop, box.Bounds.Width - 2 * BoxListLeft,
               box.Bounds.Height - BoxListTop - 4);
}

} // namespace

// The scroll ranges are fixed and do not follow the boxes.
TSchemaDiagramView::TSchemaDiagramView(TSchemaDesigner &designer, QWidget *parent)
    : QAbstractScrollArea(parent), FDesigner(designer) {
  setObjectName("DiagramControl");
  // The Delete key reaches the view only while it has the focus, which it can take by click or by
  // Tab.
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setRange(0, ContentSize);
  horizontalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setPageStep(40);
  verticalScrollBar()->setRange(0, ContentSize);
  verticalScrollBar()->setSingleStep(20);
  // Without tracking, moves are reported only while a button is held, and the cursor could not
  // show the grab zones on hover.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Button);
}

// Adds the scroll offset: with the bars at 100 and 40, the viewport point (10, 20) is the content
// point (110, 60).
QPoint TSchemaDiagramView::ClientToContent(QPoint point) const {
  return point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TSchemaDiagramView::ContentToClient(QPoint point) const {
  return point - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Lists the boxes from back to front: first those never brought forward, in the designer's order,
// then those in FFront. With tables A, B, C and only B in FFront, the result is A, C, B. Entries
// of FFront are compared by address with the live tables before use, so a deleted box drops out
// without being touched.
std::vector<TSchemaTable *> TSchemaDiagramView::ZOrder() const {
  std::vector<TSchemaTable *> order;
  for (const auto &box : FDesigner.Tables)
    if (std::find(FFront.begin(), FFront.end(), box.get()) == FFront.end())
      order.push_back(box.get());
  for (TSchemaTable *box : FFront)
    if (std::any_of(FDesigner.Tables.begin(), FDesigner.Tables.end(),
                    [&](const std::unique_ptr<TSchemaTable> &entry) { return entry.get() == box; }))
      order.push_back(box);
  return order;
}

// The old entry is removed first, so a box stands in the list at most once; the last entry is the
// topmost box.
void TSchemaDiagramView::BringToFront(TSchemaTable *box) {
  FFront.erase(std::remove(FFront.begin(), FFront.end(), box), FFront.end());
  FFront.push_back(box);
}

// Walks the paint order backwards, so where boxes overlap the visible one is hit. The area is one
// pixel larger at the right and bottom: a box at left 10 with width 100 covers 10 to 109 and is
// still hit at 110.
TSchemaTable *TSchemaDiagramView::BoxAt(QPoint content) const {
  std::vector<TSchemaTable *> order = ZOrder();
  for (auto at = order.rbegin(); at != order.rend(); ++at)
    if ((*at)->Placed && BoxRect(**at).adjusted(0, 0, 1, 1).contains(content))
      return *at;
  return nullptr;
}

// Turns a point into a row, counting from the first visible one: one and a half rows below the top
// of the list, with TopIndex 3, gives row 1 + 3 = 4. A null box, a point outside the list or the
// space below the last row gives nullptr.
TSchemaField *TSchemaDiagramView::RowAt(TSchemaTable *box, QPoint content) const {
  if (!box || !ListRect(*box).contains(content))
    return nullptr;
  const int index = (content.y() - box->Bounds.Top - BoxListTop) / BoxRowHeight + box->TopIndex;
  return index >= 0 && index < int(box->Rows.size()) ? box->Rows[size_t(index)] : nullptr;
}

// The reverse of RowAt. A row scrolled out of view gives a point outside the list, for instance
// above it when its index is below TopIndex.
QPoint TSchemaDiagramView::RowCentre(TSchemaTable *box, TSchemaField *row) const {
  const int index = box->RowIndex(row) - box->TopIndex;
  return QPoint(box->Bounds.Left + box->Bounds.Width / 2,
                box->Bounds.Top + BoxListTop + index * BoxRowHeight + BoxRowHeight / 2);
}

// A repaint is enough, since the boxes are painted rather than child widgets and paintEvent reads
// the scroll position itself.
void TSchemaDiagramView::scrollContentsBy(int, int) { viewport()->update(); }

void TSchemaDiagramView::paintEvent(QPaintEvent *) {
  QPainter painter(viewport());
  // From here on all painting uses content coordinates, the same ones the hit tests use.
  painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  // Links come before boxes, so a line that passes behind a box is covered by it.
  for (const auto &relation : FDesigner.Relations)
    for (const auto &link : relation->Links)
      PaintLink(painter, *link);
  for (TSchemaTable *box : ZOrder())
    if (box->Placed)
      PaintBox(painter, *box);
}

// Paints the gradient over the whole box and the list on top of it, so the gradient stays visible
// as caption and border.
void TSchemaDiagramView::PaintBox(QPainter &painter, TSchemaTable &box) {
  const QRect rect = BoxRect(box);
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, CaptionTop);
  gradient.setColorAt(1, CaptionBottom);
  painter.fillRect(rect, gradient);
  painter.setPen(QColor(0x70, 0x80, 0xa0));
  // A one-pixel pen draws the right and bottom edges just outside the given rectangle; taking one
  // off each keeps the frame inside the box.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  const bool selected = FDesigner.Selected() == &box;
  QFont caption = font();
  caption.setPointSize(10);
  caption.setBold(selected);
  painter.setFont(caption);
  painter.setPen(selected ? SelectedCaption : CaptionText);
  std::string text = box.Caption();
  if (!box.IsTableSource())
    text += msg::MissingTableMark;
  painter.drawText(QRect(rect.left() + 10, rect.top() + 2, rect.width() - 12, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(text));
  const QRect list = ListRect(box);
  painter.fillRect(list, box.IsTableSource() ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
  // The last visible row may be cut off by the list's edge and long names may be wider than it;
  // the clip holds both inside, and the restore below lifts it again.
  painter.save();
  painter.setClipRect(list);
  QFont rowFont = font();
  rowFont.setPointSize(9);
  for (size_t i = size_t(std::max(0, box.TopIndex)); i < box.Rows.size(); ++i) {
    TSchemaField *row = box.Rows[i];
    const QRect line(list.left(), list.top() + (int(i) - box.TopIndex) * BoxRowHeight, list.width(), BoxRowHeight);
    // Rows run downwards, so once one starts below the list no later one can be visible.
    if (line.top() > list.bottom())
      break;
    if (row->Selected) {
      painter.fillRect(line.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
      painter.setPen(palette().color(QPalette::HighlightedText));
    } else
      painter.setPen(palette().color(QPalette::Text));
    rowFont.setBold(row->IsPrimaryKey());
    painter.setFont(rowFont);
    painter.drawText(line.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(row->Name));
  }
  painter.restore();
}

// A link is three segments through four points: start, two bends, end. If the link has no points
// to give, nothing is drawn.
void TSchemaDiagramView::PaintLink(QPainter &painter, TSchemaLink &link) {
  TLinkPoints points;
  if (!link.GetLinkPoints(points))
    return;
  const QPoint start = Q(points[0]), bend1 = Q(points[1]), bend2 = Q(points[2]), end = Q(points[3]);
  // Selection shows in the thin segments only; the thick ends keep their width of 3.
  const int width = FDesigner.Selected() == &link ? 2 : 1;
  const int kind = link.Relation->GetRelationKind();
  auto line = [&](QPoint a, QPoint b, int penWidth) {
    painter.setPen(QPen(RelationColor, penWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(a, b);
  };
  if (kind == rkIndeterminate) {
    // For an indeterminate relation only two pixels at each end are thick, while for the other
    // kinds the whole outer segments are.
    const QPoint afterStart(start.x() + 2, start.y()), beforeEnd(end.x() - 2, end.y());
    line(start, afterStart, 3);
    line(afterStart, bend1, width);
    line(bend1, bend2, width);
    line(bend2, beforeEnd, width);
    line(beforeEnd, end, 3);
  } else {
    line(start, bend1, 3);
    line(bend1, bend2, width);
    line(bend2, end, 3);
  }
  // The join arrow points at the side whose rows are all kept's partner.
  auto arrow = [&](QPoint tip, int d) {
    // The sign of d sets the direction. With the tip at (100, 50) and d = 3 the base runs from
    // (97, 47) to (97, 53), so the arrow points right; a negative d mirrors it.
    const QPoint a(tip.x() - d, tip.y() - d), b(tip.x() - d, tip.y() + d);
    line(tip, a, 1);
    line(a, b, 2);
    line(b, tip, 1);
  };
  if (link.JoinKind == 1)
    arrow(end, bend2.x() < end.x() ? 3 : -3);
  else if (link.JoinKind == 2)
    arrow(start, start.x() < bend1.x() ? 3 : -3);
  if (kind == rkIndeterminate)
    return;
  // The marks: "1" for a unique side, the infinity sign for a many side.
  QFont marks = font();
  marks.setPointSize(8);
  marks.setBold(true);
  painter.setFont(marks);
  painter.setPen(RelationColor);
  const QFontMetrics metrics(marks);
  auto mark = [&](QPoint at, bool unique) {
    const QString text = unique ? QStringLiteral("1") : QString(QChar(0x221E));
    painter.drawText(QPoint(at.x() + 2, at.y() - 2), text);
    (void)metrics;
  };
  // The mark goes to the left end of the outer segment, because its text runs to the right. With
  // start at x 200 and the bend at 180, the bend is taken and the text begins at 182, above the
  // line.
  mark(start.x() < bend1.x() ? start : bend1, link.Relation->IsPrimaryUnique());
  mark(end.x() < bend2.x() ? end : bend2, link.Relation->IsRelatedUnique());
}

void TSchemaDiagramView::mousePressEvent(QMouseEvent *event) {
  setFocus();
  const QPoint content = ClientToContent(event->position().toPoint());
  // Whatever an earlier press armed is dropped first, also for the other buttons. Those then
  // return, so a right click leaves the selection as it is.
  FDragBox = nullptr;
  FDragRow = nullptr;
  FDragging = false;
  if (event->button() != Qt::LeftButton)
    return;
  TSchemaTable *box = BoxAt(content);
  if (!box) {
    FDesigner.Select(FDesigner.LinkAt(content.x(), content.y()));
    viewport()->update();
    return;
  }
  FDesigner.Select(box);
  // The zone is found from coordinates relative to the box and is tested before the rows, so a
  // grab wins where both would match.
  const int zone = GrabZone(content.x() - box->Bounds.Left, content.y() - box->Bounds.Top, box->Bounds.Width,
                            box->Bounds.Height);
  BringToFront(box);
  if (zone >= 0) {
    FTracked = box;
    FZone = zone;
    FLastCursor = event->globalPosition().toPoint();
  } else if (TSchemaField *row = RowAt(box, content)) {
    // Ctrl toggles one row. A plain press on an unselected row makes it the only selected one,
    // while on a selected row it keeps the selection, so several rows can be dragged together.
    if (event->modifiers() & Qt::ControlModifier)
      row->Selected = !row->Selected;
    else if (!row->Selected) {
      box->ClearRowSelection();
      row->Selected = true;
    }
    // This only arms the drag; it begins in mouseMoveEvent once the cursor has gone far enough
    // from FPressAt.
    FDragBox = box;
    FDragRow = row;
    FPressAt = event->position().toPoint();
  }
  viewport()->update();
}

void TSchemaDiagramView::mouseMoveEvent(QMouseEvent *event) {
  const QPoint content = ClientToContent(event->position().toPoint());
  if (FTracked) {
    const QPoint cursor = event->globalPosition().toPoint();
    const TBoxBounds bounds = TrackBounds(FTracked->Bounds, FZone, cursor.x() - FLastCursor.x(),
                                          cursor.y() - FLastCursor.y());
    FDesigner.SetModified();
    if (bounds == FTracked->Bounds)
      return;
    // The reference point advances only on an axis where the bounds changed, so refused movement
    // adds up. If a move of 5 pixels changes nothing sideways, a further 3 pixels are passed on as
    // 8.
    if (bounds.Left != FTracked->Bounds.Left || bounds.Width != FTracked->Bounds.Width)
      FLastCursor.setX(cursor.x());
    if (bounds.Top != FTracked->Bounds.Top || bounds.Height != FTracked->Bounds.Height)
      FLastCursor.setY(cursor.y());
    FTracked->Bounds = bounds;
    viewport()->update();
    return;
  }
  if (FDragRow && (event->buttons() & Qt::LeftButton)) {
    // Once set, the flag stays until release or the next press, so moving back to the start does
    // not turn the drag into a click.
    if ((event->position().toPoint() - FPressAt).manhattanLength() >= QApplication::startDragDistance())
      FDragging = true;
    if (FDragging) {
      TSchemaTable *target = BoxAt(content);
      TSchemaField *row = RowAt(target, content);
      // This governs the cursor only. The release passes its target on without the test, so
      // DropRows must cope with a null target or row itself.
      const bool accepts = target && target != FDragBox && row && row->Name != "*";
      viewport()->setCursor(accepts ? Qt::DragLinkCursor : Qt::ForbiddenCursor);
    }
    return;
  }
  // The cursor shows what a press would grab.
  TSchemaTable *box = BoxAt(content);
  const int zone = box ? GrabZone(content.x() - box->Bounds.Left, content.y() - box->Bounds.Top, box->Bounds.Width,
                                  box->Bounds.Height)
                       : -1;
  // Zones that size along the same direction share a cursor. The numbers come from GrabZone, so a
  // change there must be repeated here; -1 restores the normal cursor.
  switch (zone) {
  case 0:
  case 3:
    viewport()->setCursor(Qt::SizeHorCursor);
    break;
  case 1:
  case 5:
    viewport()->setCursor(Qt::SizeVerCursor);
    break;
  case 2:
  case 6:
    viewport()->setCursor(Qt::SizeFDiagCursor);
    break;
  case 4:
  case 7:
    viewport()->setCursor(Qt::SizeBDiagCursor);
    break;
  case 8:
    viewport()->setCursor(Qt::SizeAllCursor);
    break;
  default:
    viewport()->unsetCursor();
  }
}

void TSchemaDiagramView::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint content = ClientToContent(event->position().toPoint());
  if (FTracked) {
    FDesigner.Select(FTracked);
    FTracked = nullptr;
    viewport()->update();
    return;
  }
  // The drag state is copied and cleared before DropRows runs, so mouse events that arrive during
  // the call, say while a dialog is open, find no drag in progress.
  TSchemaTable *source = FDragBox;
  TSchemaField *row = FDragRow;
  const bool dragging = FDragging;
  FDragBox = nullptr;
  FDragRow = nullptr;
  FDragging = false;
  viewport()->unsetCursor();
  // A press and release without enough movement is a plain click, and its selection was already
  // made on the press.
  if (!dragging || !source)
    return;
  TSchemaTable *target = BoxAt(content);
  FDesigner.DropRows(source, row, target, RowAt(target, content));
  viewport()->update();
}

// A double click on a box counts only on a row; the caption and the empty part of the list do
// nothing. Outside the boxes the callback gets content coordinates, as the designer's link test
// does.
void TSchemaDiagramView::mouseDoubleClickEvent(QMouseEvent *event) {
  const QPoint content = ClientToContent(event->position().toPoint());
  if (TSchemaTable *box = BoxAt(content)) {
    if (TSchemaField *row = RowAt(box, content); row && OnRowDblClick)
      OnRowDblClick(box, row);
    return;
  }
  if (OnDiagramDblClick)
    OnDiagramDblClick(content);
}

void TSchemaDiagramView::wheelEvent(QWheelEvent *event) {
  const QPoint content = ClientToContent(event->position().toPoint());
  TSchemaTable *box = BoxAt(content);
  // Only the list under the cursor scrolls by itself; anywhere else the base class scrolls the
  // whole surface.
  if (!box || !ListRect(*box).contains(content)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  const int visible = std::max(1, ListRect(*box).height() / BoxRowHeight);
  // The highest useful TopIndex leaves the last page full: 10 rows with 4 visible give 6. A list
  // that fits gives 0 and does not scroll.
  const int last = std::max(0, int(box->Rows.size()) - visible);
  box->TopIndex = std::clamp(box->TopIndex + (event->angleDelta().y() < 0 ? 1 : -1), 0, last);
  // The links follow the rows.
  viewport()->update();
}

// A set OnDeleteKey replaces the designer's own deletion, so the owner can take over the command;
// the view repaints in both cases.
void TSchemaDiagramView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Delete) {
    if (OnDeleteKey)
      OnDeleteKey();
    else
      FDesigner.DeleteSelected();
    viewport()->update();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TSchemaDiagramView::contextMenuEvent(QContextMenuEvent *event) {
  // The position is in screen coordinates, which is what a popup menu expects, not in content
  // coordinates.
  if (OnContextMenu)
    OnContextMenu(event->globalPos());
}

} // namespace bravel::dbdesign::gui
