// The design window: paint and repaint requests.
#include "controls/gui/WinContainerWidget.h"

#include "controls/Cursors.h"
#include "controls/Handles.h"
#include "controls/gui/QtFont.h"
#include "controls/Splitter.h"
#include "foundation/ServiceRegistry.h"
#include "platform/windowing/Canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace bravel::controls::gui {

// The container is held by reference and must outlive the widget, whose destructor still writes to
// it. It has one OnInvalidate slot, so it can serve one widget at a time.
TWinContainerWidget::TWinContainerWidget(TBRWinContainer &window, QWidget *parent) : QWidget(parent), FWindow(window) {
  // Qt no longer erases the background before paintEvent, so PaintDesign has to cover everything
  // in the clip region.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true); // hot handles follow the mouse without a button
  if (!GetTextMeasure())
    foundation::RegisterService<TTextMeasure>(&QtTextMeasure());
  // The rectangle is used as widget pixels. update() only queues it, and Qt merges waiting
  // requests into a later paintEvent.
  FWindow.OnInvalidate = [this](const TRect &r) { update(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r))); };
  UpdateSize();
}

// The callback captures this, so it must go before the widget does; the model may live on and ask
// for repaints.
TWinContainerWidget::~TWinContainerWidget() { FWindow.OnInvalidate = nullptr; }

// Nothing here watches the model's zoom or size, so whoever changes them calls this afterwards. A
// 300 x 200 design at zoom 2 gives a 600 x 400 widget. resize() to an unchanged size repaints
// nothing, hence the update().
void TWinContainerWidget::UpdateSize() {
  resize(ZoomToPixels(FWindow.Width(), FWindow.ZoomFactor()), ZoomToPixels(FWindow.Height(), FWindow.ZoomFactor()));
  update();
}

void TWinContainerWidget::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  // Only what the event asks for is painted: controls outside it are
  // skipped (a drag repaints a small area of a large design).
  painter.setClipRegion(event->region());
  windowing::TCanvas canvas(painter);
  PaintDesign(FWindow, canvas, FOptions);
}

TBRControl *TWinContainerWidget::ControlAt(QPoint point) const {
  return FindControlAtPoint(FWindow, TPoint{point.x(), point.y()});
}

// The walk doesn't stop at a hit: a later control overwrites an earlier one, so the last one
// walked wins.
TBRControl *TWinContainerWidget::HandleAt(QPoint point, uint8_t &position) const {
  TBRControl *found = nullptr;
  position = 0;
  for (TBRControl *child : FWindow.Children())
    WalkDesignTree(*child, [&](TBRControl &control) {
      if (control.HandleKind() == 0 || control.HandleStyle() == HandleStyleNone)
        return;
      if (const uint8_t at = control.HandleAt(TPoint{point.x(), point.y()}); at != 0) {
        found = &control;
        position = at;
      }
    });
  return found;
}

// Zoom comes off first because the container's offset is in design units. At zoom 2 with an offset
// of 100, pixel 300 becomes 150 and then 50.
TPoint TWinContainerWidget::SplitContainerPoint(const TBRSplitter &splitter, QPoint point) const {
  const double zoom = FWindow.ZoomFactor();
  TPoint p{PixelsToDesign(point.x(), zoom), PixelsToDesign(point.y(), zoom)};
  if (const TBRContainer *container = splitter.SplitContainer()) {
    const TPoint origin = container->GetDesignOffset();
    p.X -= origin.X;
    p.Y -= origin.Y;
  }
  return p;
}

void TWinContainerWidget::mousePressEvent(QMouseEvent *event) {
  const QPoint point = event->position().toPoint();
  uint8_t handle = 0;
  // Handles go before controls: they reach past their control's edge, where ControlAt would find a
  // neighbour or nothing.
  TBRControl *control = HandleAt(point, handle);
  if (!control)
    control = ControlAt(point);
  // A press on a selected splitter's own handle goes to the designer instead of starting a split.
  if (auto *splitter = dynamic_cast<TBRSplitter *>(control); splitter && handle == 0) {
    splitter->MouseDown(SplitContainerPoint(*splitter, point), event->button() == Qt::LeftButton);
    return;
  }
  if (OnDesignMouseDown)
    OnDesignMouseDown(control, handle, point, event->button(), event->modifiers());
}

void TWinContainerWidget::mouseMoveEvent(QMouseEvent *event) {
  const QPoint point = event->position().toPoint();
  // While a splitter holds the mouse, hover, cursor and hot handles stay as they are.
  if (TBRSplitter *splitter = GetCapturedSplitter()) {
    splitter->MouseMove(SplitContainerPoint(*splitter, point));
    return;
  }
  TBRControl *under = ControlAt(point);
  SetHovered(under);
  UpdateDesignCursor(under);
  // The hot handle of every selected control follows the mouse.
  for (TBRControl *child : FWindow.Children())
    WalkDesignTree(*child, [&](TBRControl &control) {
      // HandleAt gives 0 away from the handles, which also clears a handle that was hot before.
      if (control.HandleKind() != 0)
        control.SetHotHandle(control.HandleAt(TPoint{point.x(), point.y()}));
    });
}

void TWinContainerWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (TBRSplitter *splitter = GetCapturedSplitter()) {
    // The release point is applied before MouseUp, so the split ends where the button came up even
    // if no move event reported that point.
    splitter->MouseMove(SplitContainerPoint(*splitter, event->position().toPoint()));
    splitter->MouseUp();
  }
}

void TWinContainerWidget::leaveEvent(QEvent *) { SetHovered(nullptr); }

void TWinContainerWidget::SetHovered(TBRControl *control) {
  if (control == FHovered)
    return;
  // The control once under the mouse may have gone since: only one still in
  // the design leaves.
  bool present = false;
  if (FHovered)
    for (TBRControl *child : FWindow.Children())
      WalkDesignTree(*child, [&](TBRControl &c) { present = present || &c == FHovered; });
  if (present)
    FHovered->MouseLeave();
  // Set before MouseEnter runs, so a nested call for the same control returns at once.
  FHovered = control;
  if (FHovered)
    FHovered->MouseEnter();
}

void TWinContainerWidget::UpdateDesignCursor(TBRControl *control) {
  // No control, a control without its own cursor and a number without a Qt shape all end in
  // unsetCursor(), which brings back the inherited cursor.
  const std::optional<Qt::CursorShape> shape =
      control && control->UsesOwnDesignCursor() ? DesignCursorShape(control->Cursor()) : std::nullopt;
  if (shape)
    setCursor(*shape);
  else
    unsetCursor();
}

std::optional<Qt::CursorShape> DesignCursorShape(int cursor) {
  switch (cursor) {
  case crNone:
    return Qt::BlankCursor;
  case crArrow:
    return Qt::ArrowCursor;
  case crCross:
    return Qt::CrossCursor;
  case crIBeam:
    return Qt::IBeamCursor;
  case crSizeNESW:
    // Qt names diagonals by their lean: BDiag rises to the right (NE-SW), FDiag falls to the right
    // (NW-SE).
    return Qt::SizeBDiagCursor;
  case crSizeNS:
    return Qt::SizeVerCursor;
  case crSizeNWSE:
    return Qt::SizeFDiagCursor;
  case crSizeWE:
    return Qt::SizeHorCursor;
  case crUpArrow:
    return Qt::UpArrowCursor;
  case crHourGlass:
  case crSQLWait:
    return Qt::WaitCursor;
  case crDrag:
  case crMultiDrag:
    return Qt::DragCopyCursor;
  case crNoDrop:
  case crNo:
    return Qt::ForbiddenCursor;
  case crHSplit:
    return Qt::SplitHCursor;
  case crVSplit:
    return Qt::SplitVCursor;
  case crAppStart:
    return Qt::BusyCursor;
  case crHelp:
    return Qt::WhatsThisCursor;
  case crHandPoint:
    return Qt::PointingHandCursor;
  case crSizeAll:
    return Qt::SizeAllCursor;
  default:
    return std::nullopt;
  }
}

TDragTarget FindDragTarget(QPoint globalPoint) {
  TDragTarget target;
  target.Widget = QApplication::widgetAt(globalPoint);
  // Climbs from the innermost widget to the nearest design window. Widget stays the innermost one;
  // over no widget of this application both fields stay null.
  for (QWidget *w = target.Widget; w; w = w->parentWidget())
    if (auto *window = dynamic_cast<TWinContainerWidget *>(w)) {
      target.Control = window->ControlAt(window->mapFromGlobal(globalPoint));
      break;
    }
  return target;
}

} // namespace bravel::controls::gui
