// The themed scroll bar.
#include "shell/ThemedScrollBar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

constexpr int Thickness = 17;
constexpr int SlotScrollbarBorder = 1014, SlotScrollbar = 1015;
// Scroll codes of the parts that repeat: first arrow, track before, -,
// track after, last arrow.
constexpr int PartCodes[5] = {0, 2, -1, 3, 1};

// One of the scheme's 42 bitmaps: kind x 21 + state x 7 + piece.
QImage SchemeImage(bool vertical, int state, int piece) {
  std::array<const windowing::TBitmap *, 2 * gui::ScrollImageCount> images{};
  gui::ColorSchemeManager().GetScrollImages(images);
  const windowing::TBitmap *bitmap = images[size_t((vertical ? 21 : 0) + state * 7 + piece)];
  // The scheme's bitmaps are only read here.
  return bitmap && !bitmap->Empty() ? const_cast<windowing::TBitmap *>(bitmap)->Image() : QImage();
}

} // namespace

TThemedScrollBar::TThemedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&FRepeat, &QTimer::timeout, this, [this] { Repeat(); });
}

QSize TThemedScrollBar::sizeHint() const {
  return orientation() == Qt::Vertical ? QSize(Thickness, 100) : QSize(100, Thickness);
}

TScrollBarModel TThemedScrollBar::Model() const {
  TScrollBarModel model;
  model.Position = value();
  model.Min = minimum();
  model.Max = maximum() + pageStep();
  model.PageSize = pageStep();
  model.SmallChange = singleStep();
  model.LargeChange = pageStep();
  return model;
}

int TThemedScrollBar::Length() const { return orientation() == Qt::Vertical ? height() : width(); }

int TThemedScrollBar::Along(const QPoint &point) const {
  return orientation() == Qt::Vertical ? point.y() : point.x();
}

int TThemedScrollBar::PartAt(int c) const {
  const TScrollBarParts p = Model().Parts(Length());
  const int bounds[6] = {1, p.FirstArrowEnd, p.ThumbStart, p.ThumbEnd, p.LastArrowStart, p.Length - 1};
  for (int part = 0; part < 5; ++part)
    if (c >= bounds[part] && c < bounds[part + 1])
      return part;
  return -1;
}

void TThemedScrollBar::ScrollByCode(int code, int trackPosition) {
  const TScrollBarModel model = Model();
  setValue(model.Scrolled(code, trackPosition));
}

void TThemedScrollBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  const int c = Along(event->position().toPoint());
  const int part = PartAt(c);
  FPartState.fill(0);
  if (part < 0)
    return;
  FPartState[size_t(part)] = part == 2 ? 1 : 2;
  FLastCoordinate = c;
  if (part == 2) {
    FDragging = true;
    FGrabOffset = c - Model().Parts(Length()).ThumbStart;
  } else {
    ScrollByCode(PartCodes[part]);
    FFirstRepeat = true;
    FRepeat.start(300);
  }
  update();
}

void TThemedScrollBar::Repeat() {
  if (FFirstRepeat) {
    FFirstRepeat = false;
    FRepeat.start(20);
  }
  // Each repeat acts as a new press where the cursor is now.
  const int part = PartAt(Along(mapFromGlobal(QCursor::pos())));
  if (part >= 0 && part != 2 && FPartState[size_t(part)] == 2)
    ScrollByCode(PartCodes[part]);
}

void TThemedScrollBar::mouseMoveEvent(QMouseEvent *event) {
  const int c = Along(event->position().toPoint());
  if (FDragging) {
    if (c != FLastCoordinate) {
      FLastCoordinate = c;
      ScrollByCode(4, Model().PositionAt(Length(), c - FGrabOffset));
    }
    return;
  }
  const int part = PartAt(c);
  if (part >= 0 && FPartState[size_t(part)] == 0 && !(event->buttons() & Qt::LeftButton)) {
    FPartState.fill(0);
    FPartState[size_t(part)] = 1;
    update();
  }
}

void TThemedScrollBar::Stop() {
  FRepeat.stop();
  FPartState.fill(0);
  FDragging = false;
  update();
}

void TThemedScrollBar::mouseReleaseEvent(QMouseEvent *) { Stop(); }

void TThemedScrollBar::leaveEvent(QEvent *) {
  if (!FDragging)
    Stop();
}

void TThemedScrollBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const bool vertical = orientation() == Qt::Vertical;
  const TScrollBarParts p = Model().Parts(Length());
  // Rectangles along the bar, 1 to 16 across it.
  const auto span = [&](int from, int to) {
    return vertical ? QRect(1, from, 15, std::max(0, to - from)) : QRect(from, 1, std::max(0, to - from), 15);
  };
  const int thumbState = FPartState[2];
  painter.fillRect(rect(), windowing::ToQColor(gui::SchemeColor(SlotScrollbar, gui::vsNormal)));
  painter.fillRect(span(p.FirstArrowEnd, p.ThumbStart),
                   windowing::ToQColor(gui::SchemeColor(SlotScrollbar, FPartState[1] == 2 ? gui::vsActive : 0)));
  painter.fillRect(span(p.ThumbEnd, p.LastArrowStart),
                   windowing::ToQColor(gui::SchemeColor(SlotScrollbar, FPartState[3] == 2 ? gui::vsActive : 0)));
  painter.setPen(windowing::ToQColor(gui::SchemeColor(SlotScrollbarBorder, gui::vsNormal)));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const auto piece = [&](int state, int index, const QRect &target) {
    const QImage image = SchemeImage(vertical, state, index);
    if (!image.isNull() && target.isValid())
      painter.drawImage(target, image);
  };
  piece(FPartState[0], 0, span(1, p.FirstArrowEnd));
  piece(FPartState[4], 1, span(p.LastArrowStart, p.Length - 1));
  if (p.ThumbEnd > p.ThumbStart) {
    const int grip = (p.ThumbStart + p.ThumbEnd) / 2 - 6;
    piece(thumbState, 2, span(p.ThumbStart, p.ThumbStart + 3));
    piece(thumbState, 5, span(p.ThumbStart + 3, grip));
    piece(thumbState, 3, span(grip, grip + 12));
    piece(thumbState, 6, span(grip + 12, p.ThumbEnd - 3));
    piece(thumbState, 4, span(p.ThumbEnd - 3, p.ThumbEnd));
  }
}

TPanelPlacement CenterPanelPlacement(int frameWidth, int frameHeight, int panelLeft, int panelTop, int panelWidth,
                                     int panelHeight, int bar) {
  TPanelPlacement placement;
  const auto axis = [](int frame, int offset, int size) {
    if (size + 50 <= frame)
      return std::max(25, (frame - size) / 2);
    // No more than 25 px of margin before or after the panel.
    return std::min(25, std::max(offset, frame - size - 25));
  };
  placement.Left = axis(frameWidth, panelLeft, panelWidth);
  placement.Top = axis(frameHeight, panelTop, panelHeight);
  placement.HorizontalMax = panelWidth + 50;
  placement.HorizontalPosition = 25 - placement.Left;
  placement.HorizontalPage = frameWidth - (frameHeight - bar < panelHeight + 50 ? bar : 0);
  placement.VerticalMax = panelHeight + 50;
  placement.VerticalPosition = 25 - placement.Top;
  placement.VerticalPage = frameHeight - (frameWidth - bar < panelWidth + 50 ? bar : 0);
  return placement;
}

} // namespace bravel::shell
