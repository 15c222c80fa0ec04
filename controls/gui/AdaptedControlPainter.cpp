// Painting adapted controls through their adapter library.
#include "controls/gui/AdaptedControlPainter.h"

#include "controls/AdaptedControl.h"
#include "controls/ControlAdapters.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace bravel::controls::gui {

namespace {

// A colour of the model (red in the low byte); system colours and clNone
// read as the surface's white.
QColor SurfaceColor(TColor color) {
  if (color < 0 || color == clNone)
    return QColor(255, 255, 255);
  return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

// The colour with its HLS lightness (0..255) lowered by 50, or raised by 50
// when lowering gives black.
QColor PlaceholderPen(QColor color) {
  int h = 0, s = 0, l = 0;
  color.getHsl(&h, &s, &l);
  const int darker = std::max(l - 50, 0);
  return QColor::fromHsl(std::max(h, 0), s, darker == 0 ? std::min(l + 50, 255) : darker);
}

} // namespace

bool PaintAdaptedControl(const TAdaptedControl &control, QPainter &painter) {
  const int w = control.TBRControl::Width();
  const int h = control.TBRControl::Height();
  if (w <= 0 || h <= 0)
    return false;
  if (const TControlDefinition *definition = control.GetControlDefinition()) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    if (definition->Draw(reinterpret_cast<uint32_t *>(picture.bits()), w, h, int(picture.bytesPerLine()),
                         control.ConfigurationText())) {
      painter.drawImage(0, 0, picture);
      return true;
    }
  }
  const QColor background = SurfaceColor(GetParentBackgroundColor(control, control.Color()));
  painter.setPen(QPen(PlaceholderPen(background), 0));
  painter.fillRect(QRect(0, 0, w, h), Qt::white);
  painter.setBrush(QBrush(QColor(0xE9, 0xE9, 0xE9), Qt::DiagCrossPattern));
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  painter.setBrush(Qt::NoBrush);
  return false;
}

} // namespace bravel::controls::gui
