/*
 * Shows a scheme's colours as a grid of swatches and lets a click change one. The grid's
 * rectangles are stored in the palette entries themselves, and both painting and hit testing read
 * them, so the layout has to run before either; the constructor does that. A left press is turned
 * into a slot and a state, the colour goes through PickColor, and an accepted colour is written
 * straight into the scheme before Changed runs. The view holds the scheme by reference, so the
 * scheme must outlive it.
 */
#include "themes/gui/ColorSchemeView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "platform/windowing/Canvas.h"
#include "themes/gui/ColorDialogs.h"

namespace bravel::themes::gui {

namespace fg = foundation::gui;

namespace {

// Widget pixels. The slot with index 30 is the second row of the second column: x = 50 + 375 =
// 425, y = 50 + 23 = 73.
constexpr int StartX = 50, StartY = 50;
constexpr int RowHeight = 20, RowStep = 23;
constexpr int SlotsPerColumn = 29, ColumnStep = 375;
constexpr int NameOffset = 130;

} // namespace

void LayOutColorScheme(std::vector<TPaletteColor> &palette) {
  int x = StartX, y = StartY;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (i > 0 && i % SlotsPerColumn == 0) {
      x += ColumnStep;
      y = StartY;
    }
    TPaletteColor &slot = palette[i];
    for (int state = 0; state < fg::VisualStateCount; ++state) {
      fg::TPaletteStateEntry &entry = slot.States[size_t(state)];
      // With x = 50, state 0 covers 50 to 70, state 1 starts at 72 and state 2 at 83, which leaves
      // a one-pixel gap between the narrow swatches.
      entry.Left = state == 0 ? x : x + 11 * state + 11;
      entry.Top = y;
      entry.Width = state == 0 ? 20 : 10;
      entry.Height = RowHeight;
    }
    slot.NameX = x + NameOffset;
    slot.NameY = y;
    y += RowStep;
  }
}

// Slot and state are written only on a hit. The first swatch, 50 to 70 across, is hit from 51 to
// 69.
bool FindSchemeSwatch(const std::vector<TPaletteColor> &palette, int x, int y, int &slot, int &state) {
  for (size_t i = 0; i < palette.size(); ++i)
    for (int s = 0; s < fg::VisualStateCount; ++s) {
      const fg::TPaletteStateEntry &entry = palette[i].States[size_t(s)];
      if (x > entry.Left && x < entry.Left + entry.Width && y > entry.Top && y < entry.Top + entry.Height) {
        slot = int(i);
        state = s;
        return true;
      }
    }
  return false;
}

TColorSchemeView::TColorSchemeView(fg::TColorScheme &scheme, QWidget *parent) : QWidget(parent), FScheme(scheme) {
  LayOutColorScheme(FScheme.Palette());
  // Options 0 leaves the system colours out of the dialog.
  PickColor = [this](int32_t &color) { return ShowWebColorDialog(color, 0, this); };
  // The gradient fills every pixel: nothing is erased beneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TColorSchemeView::EditAt(int x, int y) {
  int slot = 0, state = 0;
  if (!FindSchemeSwatch(FScheme.Palette(), x, y, slot, state) || !PickColor)
    return false;
  // The dialog works on a copy, so a cancelled choice leaves the stored colour as it was even if
  // the dialog changed its argument.
  int32_t color = FScheme.Palette()[size_t(slot)].States[size_t(state)].Color;
  if (!PickColor(color))
    return false;
  FScheme.Palette()[size_t(slot)].States[size_t(state)].Color = color;
  update();
  if (Changed)
    Changed();
  return true;
}

void TColorSchemeView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, windowing::ToQColor(fg::SchemeColor(fg::SlotDocumentClientTop, fg::vsNormal)));
  gradient.setColorAt(1, windowing::ToQColor(fg::SchemeColor(fg::SlotDocumentClientBottom, fg::vsNormal)));
  painter.fillRect(rect(), gradient);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(painter.font());
  // drawText takes the baseline, so the ascent is added to make the given y the top of the text.
  painter.drawText(200, 10 + metrics.ascent(), QString::fromLatin1(fg::VisualStateLegend));
  for (const TPaletteColor &slot : FScheme.Palette()) {
    painter.drawText(slot.NameX, slot.NameY + metrics.ascent(), QString::fromStdString(slot.Name));
    for (const fg::TPaletteStateEntry &entry : slot.States)
      painter.fillRect(entry.Left, entry.Top, entry.Width, entry.Height, windowing::ToQColor(entry.Color));
  }
}

void TColorSchemeView::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    EditAt(int(event->position().x()), int(event->position().y()));
}

// The first press of a double click has opened the dialog already.
void TColorSchemeView::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

} // namespace bravel::themes::gui
