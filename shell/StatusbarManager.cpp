// The status bar manager.
#include "shell/StatusbarManager.h"

#include <memory>

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace bravel::shell {

namespace {

// Finds the status bar's text panels by object name and writes, reads, clears or hands over the
// drawing of a panel. CreatePanels makes the labels StatusPanel1 to StatusPanel3; the other
// methods look them up at call time, so no label pointer is kept here. Without a status bar, or
// for a number with no label, a write does nothing and PanelText gives an empty string. The one
// instance lives in GManager from CreateStatusbarManager to FreeStatusbarManager.
std::unique_ptr<TStatusbarManager> GManager;

QLabel *Panel(QStatusBar *bar, int n) {
  if (!bar)
    return nullptr;
  return bar->findChild<QLabel *>(QString("StatusPanel%1").arg(n));
}

// Paints a panel through its owner's painter when that painter takes it.
class TPanelPaintFilter : public QObject {
public:
  // The panel is the filter's parent, so the filter is freed with its label.
  TPanelPaintFilter(QLabel *panel, TStatusbarManager::TPanelPainter painter)
      : QObject(panel), FPainter(std::move(painter)) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint)
      return false;
    auto *panel = static_cast<QLabel *>(watched);
    QPainter painter(panel);
    painter.setFont(panel->font());
    painter.setPen(panel->palette().color(QPalette::WindowText));
    const bool painted = FPainter(painter, panel->contentsRect());
    // The label paints its text with a painter of its own.
    painter.end();
    // True ends the event here and the label's own text is not drawn; false lets the label paint
    // as usual.
    return painted;
  }

private:
  TStatusbarManager::TPanelPainter FPainter;
};

} // namespace

void TStatusbarManager::SetPanelPainter(int n, TPanelPainter painter) {
  QLabel *panel = Panel(FStatusBar, n);
  if (!panel)
    return;
  // The old filter goes before a new one is installed; otherwise two painters would draw on one
  // panel.
  for (auto *filter : panel->findChildren<TPanelPaintFilter *>(Qt::FindDirectChildrenOnly)) {
    panel->removeEventFilter(filter);
    delete filter;
  }
  if (painter)
    panel->installEventFilter(new TPanelPaintFilter(panel, std::move(painter)));
  panel->update();
}

void TStatusbarManager::CreatePanels(QStatusBar &statusBar) {
  const int widths[3] = {80, 80, 600};
  for (int i = 0; i < 3; ++i) {
    auto *label = new QLabel(&statusBar);
    label->setObjectName(QString("StatusPanel%1").arg(i + 1));
    label->setFixedWidth(widths[i]);
    // Only the first panel has a bevel.
    label->setFrameStyle(i == 0 ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    statusBar.addWidget(label);
  }
}

void TStatusbarManager::SetPanelText(int n, const std::string &text) {
  QLabel *panel = Panel(FStatusBar, n);
  if (!panel)
    return;
  panel->setText(QString::fromStdString(" " + text + " "));
  Repaint(true);
}

std::string TStatusbarManager::PanelText(int n) const {
  const QLabel *panel = Panel(FStatusBar, n);
  // The text comes back with the blanks SetPanelText put around it.
  return panel ? panel->text().toStdString() : std::string();
}

void TStatusbarManager::Clear() {
  for (int n = 1; n <= 3; ++n)
    if (QLabel *panel = Panel(FStatusBar, n))
      panel->clear();
}

void TStatusbarManager::Repaint(bool now) {
  if (!FStatusBar)
    return;
  if (now)
    FStatusBar->repaint();
  else
    FStatusBar->update();
}

TStatusbarManager *StatusbarManager() { return GManager.get(); }
void CreateStatusbarManager() {
  // A second call keeps the existing instance and the status bar it was given.
  if (!GManager)
    GManager = std::make_unique<TStatusbarManager>();
}
void FreeStatusbarManager() { GManager.reset(); }

} // namespace bravel::shell
