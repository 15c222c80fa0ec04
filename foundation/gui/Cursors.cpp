// The environment's own cursors, drawn as 32 by 32 pictures with a black
// outline around white shapes, so that they show on light and dark surfaces.
#include "foundation/gui/Cursors.h"

#include "platform/windowing/Cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace bravel::foundation::gui {

namespace {

constexpr int CursorSize = 32;

void Outlined(QPainter &painter, const QPainterPath &path) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawPath(path);
}

QPainterPath Arrow() {
  QPainterPath path;
  path.moveTo(1, 1);
  path.lineTo(1, 17);
  path.lineTo(5, 13);
  path.lineTo(8, 19);
  path.lineTo(10, 18);
  path.lineTo(7, 12);
  path.lineTo(12, 12);
  path.closeSubpath();
  return path;
}

// A dock panel with its filled edge on the side the panel goes to.
void PanelCursor(QPainter &painter, int side) {
  Outlined(painter, Arrow());
  const QRect panel(13, 13, 16, 16);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(panel);
  QRect edge;
  switch (side) {
  case crPanelLeft:
    edge = QRect(panel.left(), panel.top(), 5, panel.height());
    break;
  case crPanelRight:
    edge = QRect(panel.right() - 4, panel.top(), 5, panel.height());
    break;
  case crPanelTop:
    edge = QRect(panel.left(), panel.top(), panel.width(), 5);
    break;
  case crPanelBottom:
    edge = QRect(panel.left(), panel.bottom() - 4, panel.width(), 5);
    break;
  default:
    // Floating: a small window inside the panel.
    edge = QRect(panel.left() + 4, panel.top() + 4, 9, 7);
    break;
  }
  painter.setBrush(QColor(0x30, 0x60, 0xB0));
  painter.drawRect(edge);
}

QCursor Draw(int id) {
  QPixmap picture(CursorSize, CursorSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  switch (id) {
  case crQueryJoin: {
    // Two linked boxes: dragging a field onto another joins the tables.
    Outlined(painter, Arrow());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(12, 20, 7, 6);
    painter.drawRect(23, 14, 7, 6);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(19, 23, 23, 17);
    break;
  }
  case crQueryFieldSelect: {
    // A field list with a mark: picking a field for the query.
    Outlined(painter, Arrow());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(13, 14, 16, 14);
    for (int y = 17; y <= 25; y += 4)
      painter.drawLine(16, y, 26, y);
    painter.setPen(QPen(QColor(0x20, 0x90, 0x30), 2));
    painter.drawLine(14, 21, 16, 24);
    painter.drawLine(16, 24, 20, 18);
    break;
  }
  default:
    PanelCursor(painter, id);
    break;
  }
  painter.end();
  return QCursor(picture, 1, 1);
}

} // namespace

void RegisterEnvironmentCursors() {
  for (const TCursorResource &cursor : EnvironmentCursors)
    windowing::SetScreenCursor(cursor.Id, Draw(cursor.Id));
}

} // namespace bravel::foundation::gui
