// The themed scroll bar.
#include "shell/ThemedScrollBar.h"

#include <algorithm>
#include <tuple>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "foundation/gui/BackgroundPainter.h"
#include "foundation/gui/ColorSchemes.h"
#include "platform/windowing/Bitmap.h"
#include "platform/windowing/Canvas.h"

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

// Paints a scroll bar from the colour scheme's bitmaps, turns mouse input into scroll codes, and
// moves a container's children as the bars change. The mouse handlers record a state per part in
// FPartState, which paintEvent uses to pick bitmaps and the repeat timer uses to see what is held.
// Each scroll goes through a TScrollBarModel built afresh from the QScrollBar, then setValue,
// whose valueChanged signal makes the scroll box call ScrollContent. A range change shows or hides
// a bar and places both again. CenterPanelInScrollBox sets page, range and value in that order and
// moves the panel last.
constexpr int Thickness = 17;
constexpr int SlotScrollbarBorder = 1014, SlotScrollbar = 1015;
// Scroll codes of the parts that repeat: first arrow, track before, -,
// track after, last arrow.
constexpr int PartCodes[5] = {0, 2, -1, 3, 1};

// One of the scheme's 42 bitmaps: kind x 21 + state x 7 + piece.
QImage SchemeImage(bool vertical, int state, int piece) {
  std::array<const windowing::TBitmap *, 2 * gui::ScrollImageCount> images{};
  gui::ColorSchemeManager().GetScrollImages(images);
  // For example, a vertical bar's piece 6 in state 2 is 21 + 14 + 6 = 41, the last of the 42.
  const windowing::TBitmap *bitmap = images[size_t((vertical ? 21 : 0) + state * 7 + piece)];
  // The scheme's bitmaps are only read here.
  return bitmap && !bitmap->Empty() ? const_cast<windowing::TBitmap *>(bitmap)->Image() : QImage();
}

} // namespace

TThemedScrollBar::TThemedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {
  // Hover states depend on move events that arrive with no button held.
  setMouseTracking(true);
  // paintEvent fills the whole rectangle itself, so Qt need not erase it first.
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
  // QScrollBar's maximum is the highest position, while the model's Max is the end of the content.
  // With maximum 80 and pageStep 20 the model gets 100.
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

// Tests half-open intervals, so a part of zero length is never returned. The outermost pixel at
// each end is the border and belongs to no part. The bounds come from the current value, so the
// answer for a fixed coordinate changes as the thumb moves.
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
  // setValue keeps the result within the range and signals only a real change, so a step at the
  // end of the range moves nothing.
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
  // The thumb takes state 1 even when pressed; state 2 marks a held arrow or track, and Repeat
  // acts only on that.
  FPartState[size_t(part)] = part == 2 ? 1 : 2;
  FLastCoordinate = c;
  if (part == 2) {
    FDragging = true;
    // Remembers where in the thumb it was taken. Pressed at 50 with the thumb starting at 40, the
    // offset is 10, so a move to 65 asks for a thumb start of 55 and the thumb does not jump.
    FGrabOffset = c - Model().Parts(Length()).ThumbStart;
  } else {
    // The first step happens at once; the next follows after 300 ms, and Repeat then shortens the
    // interval to 20 ms.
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
  // Scrolling goes on only over the part that was pressed. Once the thumb arrives under the cursor
  // PartAt gives 2 and the steps pause, though the timer runs until Stop.
  if (part >= 0 && part != 2 && FPartState[size_t(part)] == 2)
    ScrollByCode(PartCodes[part]);
}

void TThemedScrollBar::mouseMoveEvent(QMouseEvent *event) {
  const int c = Along(event->position().toPoint());
  if (FDragging) {
    // Movement across the bar leaves the coordinate unchanged and needs no scroll.
    if (c != FLastCoordinate) {
      FLastCoordinate = c;
      ScrollByCode(4, Model().PositionAt(Length(), c - FGrabOffset));
    }
    return;
  }
  const int part = PartAt(c);
  // Highlights a newly entered part only while the left button is up, so a held part keeps its
  // state 2 when the cursor slides off it.
  if (part >= 0 && FPartState[size_t(part)] == 0 && !(event->buttons() & Qt::LeftButton)) {
    FPartState.fill(0);
    FPartState[size_t(part)] = 1;
    update();
  }
}

// Ends holding, dragging and highlighting together; both button release and leaving the bar come
// here.
void TThemedScrollBar::Stop() {
  FRepeat.stop();
  FPartState.fill(0);
  FDragging = false;
  update();
}

void TThemedScrollBar::mouseReleaseEvent(QMouseEvent *) { Stop(); }

void TThemedScrollBar::leaveEvent(QEvent *) {
  // A drag goes on outside the bar; clearing FDragging here would make the following moves count
  // as hovering.
  if (!FDragging)
    Stop();
}

void TThemedScrollBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const bool vertical = orientation() == Qt::Vertical;
  const TScrollBarParts p = Model().Parts(Length());
  // Rectangles along the bar, 1 to 16 across it.
  const auto span = [&](int from, int to) {
    // A negative length becomes 0, which gives an invalid QRect that the piece lambda below skips.
    return vertical ? QRect(1, from, 15, std::max(0, to - from)) : QRect(from, 1, std::max(0, to - from), 15);
  };
  const int thumbState = FPartState[2];
  // The base colour goes down first; track sections, border and bitmaps are painted over it in
  // turn.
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
    // Centres a 12 px grip. A thumb from 40 to 80 has its grip at 54 to 66, caps at 40 to 43 and
    // 77 to 80, and stretched fillers between. At 18 px or less the fillers are empty.
    const int grip = (p.ThumbStart + p.ThumbEnd) / 2 - 6;
    piece(thumbState, 2, span(p.ThumbStart, p.ThumbStart + 3));
    piece(thumbState, 5, span(p.ThumbStart + 3, grip));
    piece(thumbState, 3, span(grip, grip + 12));
    piece(thumbState, 6, span(grip + 12, p.ThumbEnd - 3));
    piece(thumbState, 4, span(p.ThumbEnd - 3, p.ThumbEnd));
  }
}

// ---- TScrollbarCornerPanel ----

TScrollbarCornerPanel::TScrollbarCornerPanel(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScrollbarCornerPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), windowing::ToQColor(gui::SchemeColor(SlotScrollbar, gui::vsNormal)));
}

// ---- TThemedScrollBox ----

TThemedScrollBox::TThemedScrollBox(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  resize(185, 41);
  FHorizontal = new TThemedScrollBar(Qt::Horizontal, this);
  FVertical = new TThemedScrollBar(Qt::Vertical, this);
  FCorner = new TScrollbarCornerPanel(this);
  for (TThemedScrollBar *bar : {FHorizontal, FVertical}) {
    // Set before the signals are connected, so neither handler runs during construction; hence the
    // explicit hide.
    bar->setRange(0, 0);
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      // valueChanged gives only the new value, so the previous one is kept per bar to work out the
      // distance.
      int &last = bar == FHorizontal ? FLastH : FLastV;
      const int old = last;
      last = value;
      ScrollContent(bar->orientation(), old, value);
    });
    // A bar shows exactly while it has a range.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int min, int max) {
      // Visibility must change before PlaceBars, which reads it to share out the space.
      bar->setVisible(max > min);
      PlaceBars();
    });
  }
  FCorner->hide();
}

QRect TThemedScrollBox::ClientArea() const {
  // isVisibleTo counts a bar as showing even while the box itself is still hidden, so the layout
  // is right before the first show.
  return QRect(0, 0, width() - (FVertical->isVisibleTo(this) ? Thickness : 0),
               height() - (FHorizontal->isVisibleTo(this) ? Thickness : 0));
}

void TThemedScrollBox::PlaceBars() {
  const bool h = FHorizontal->isVisibleTo(this), v = FVertical->isVisibleTo(this);
  // Each bar stops short of the other when both show, leaving the square that the corner panel
  // fills.
  FVertical->setGeometry(width() - Thickness, 0, Thickness, height() - (h ? Thickness : 0));
  FHorizontal->setGeometry(0, height() - Thickness, width() - (v ? Thickness : 0), Thickness);
  FCorner->setGeometry(width() - Thickness, height() - Thickness, Thickness, Thickness);
  FCorner->setVisible(h && v);
  update();
}

void TThemedScrollBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  PlaceBars();
}

std::vector<QWidget *> TThemedScrollBox::ContentChildren() const {
  std::vector<QWidget *> children;
  for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (child != FHorizontal && child != FVertical && child != FCorner)
      children.push_back(child);
  return children;
}

void TThemedScrollBox::ScrollContent(Qt::Orientation kind, int oldPosition, int newPosition) {
  // Content moves against the bar: going from 10 to 30 shifts the children by -20.
  const int delta = oldPosition - newPosition;
  const int dx = kind == Qt::Horizontal ? delta : 0, dy = kind == Qt::Vertical ? delta : 0;
  if (dx == 0 && dy == 0)
    return;
  // Called before the children move, so an override still sees their old positions.
  ContentScrolled(dx, dy);
  for (QWidget *child : ContentChildren())
    child->move(child->pos() + QPoint(dx, dy));
  // The uncovered background and the shadows are painted again.
  update();
}

void TThemedScrollBox::ScrollInView(QWidget *control) {
  if (!control)
    return;
  const QRect area = ClientArea();
  // This rectangle is in the coordinates of the control's parent, so comparing it with the area
  // fits direct children of the box.
  const QRect r = control->geometry();
  const auto axis = [](TThemedScrollBar *bar, int nearEdge, int farEdge, int length) {
    if (nearEdge < 0)
      bar->setValue(bar->value() + nearEdge);
    else if (farEdge > length) {
      // A control larger than the area shows its start.
      const int by = farEdge - nearEdge > length ? nearEdge - 8 : farEdge - length;
      // With a length of 200, a child from 150 to 250 scrolls by 50. One from 50 to 300 is too
      // long and scrolls by 42, which leaves 8 px before its start.
      bar->setValue(bar->value() + by);
    }
  };
  // QRect's right and bottom are the last pixels inside, so 1 is added to get the far edge.
  axis(FHorizontal, r.left(), r.right() + 1, area.width());
  axis(FVertical, r.top(), r.bottom() + 1, area.height());
}

void TThemedScrollBox::wheelEvent(QWheelEvent *event) {
  // A usual wheel notch is 120 units, so 240 gives two single steps towards the start.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0)
    FVertical->setValue(FVertical->value() - steps * FVertical->singleStep());
  event->accept();
}

void TThemedScrollBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The gradient spans the box and not the content, so it stays still while the children scroll.
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, windowing::ToQColor(gui::SchemeColor(gui::SlotDocumentClientTop, gui::vsNormal)));
  gradient.setColorAt(1, windowing::ToQColor(gui::SchemeColor(gui::SlotDocumentClientBottom, gui::vsNormal)));
  painter.fillRect(rect(), gradient);
  // A drop shadow under every window that scrolls.
  for (QWidget *child : ContentChildren())
    if (child->isVisible()) {
      // Shadows are painted by the box, and Qt paints children after their parent, so they lie
      // beneath the windows.
      const QRect g = child->geometry();
      gui::PaintRectShadow(painter, windowing::Bounds(g.left(), g.top(), g.width(), g.height()), 6, 3);
    }
}

void CenterPanelInScrollBox(TThemedScrollBox &box, QWidget &panel) {
  // Read before the bars change, because their signals move the panel.
  const QPoint at = panel.pos();
  const TPanelPlacement p = CenterPanelPlacement(box.width(), box.height(), at.x(), at.y(), panel.width(),
                                                 panel.height());
  // The bars move the content as they change; the panel then takes its
  // place.
  for (auto [bar, max, position, page] :
       {std::tuple{box.HorizontalBar(), p.HorizontalMax, p.HorizontalPosition, p.HorizontalPage},
        std::tuple{box.VerticalBar(), p.VerticalMax, p.VerticalPosition, p.VerticalPage}}) {
    bar->setPageStep(std::max(1, page));
    // The model adds the page back, so the range stops one page early: content of 450 with a page
    // of 300 gives 0 to 150.
    bar->setRange(0, std::max(0, max - page));
    bar->setValue(std::clamp(position, 0, std::max(0, max - page)));
  }
  // Sets the final place outright, whatever the signals above shifted.
  panel.move(p.Left, p.Top);
  box.update();
}

TPanelPlacement CenterPanelPlacement(int frameWidth, int frameHeight, int panelLeft, int panelTop, int panelWidth,
                                     int panelHeight, int bar) {
  TPanelPlacement placement;
  // In a frame of 500 a panel of 400 is centred at 50. In a frame of 300 it does not fit, and its
  // offset is held between -125 and 25.
  const auto axis = [](int frame, int offset, int size) {
    if (size + 50 <= frame)
      return std::max(25, (frame - size) / 2);
    // No more than 25 px of margin before or after the panel.
    return std::min(25, std::max(offset, frame - size - 25));
  };
  placement.Left = axis(frameWidth, panelLeft, panelWidth);
  placement.Top = axis(frameHeight, panelTop, panelHeight);
  placement.HorizontalMax = panelWidth + 50;
  // Position 0 matches a panel at 25, and -125 gives 150. A centred panel at 50 gives -25, which
  // CenterPanelInScrollBox clamps to 0.
  placement.HorizontalPosition = 25 - placement.Left;
  // The page loses a bar's thickness when the other direction does not fit beside a bar. In a 300
  // x 200 frame a panel 160 high needs 210, more than 183, so the horizontal page is 283.
  placement.HorizontalPage = frameWidth - (frameHeight - bar < panelHeight + 50 ? bar : 0);
  placement.VerticalMax = panelHeight + 50;
  placement.VerticalPosition = 25 - placement.Top;
  placement.VerticalPage = frameHeight - (frameWidth - bar < panelWidth + 50 ? bar : 0);
  return placement;
}

} // namespace bravel::shell
