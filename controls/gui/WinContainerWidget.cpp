// The design window: paint and repaint requests.
#include "controls/gui/WinContainerWidget.h"

#include "platform/windowing/Canvas.h"

#include <QPaintEvent>
#include <QPainter>

namespace bravel::controls::gui {

TWinContainerWidget::TWinContainerWidget(TBRWinContainer &window, QWidget *parent) : QWidget(parent), FWindow(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  FWindow.OnInvalidate = [this](const TRect &r) { update(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r))); };
  UpdateSize();
}

TWinContainerWidget::~TWinContainerWidget() { FWindow.OnInvalidate = nullptr; }

void TWinContainerWidget::UpdateSize() {
  resize(ZoomToPixels(FWindow.Width(), FWindow.ZoomFactor()), ZoomToPixels(FWindow.Height(), FWindow.ZoomFactor()));
  update();
}

void TWinContainerWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  windowing::TCanvas canvas(painter);
  PaintDesign(FWindow, canvas, FOptions);
}

} // namespace bravel::controls::gui
