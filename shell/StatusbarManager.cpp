// The status bar manager.
#include "shell/StatusbarManager.h"

#include <memory>

#include <QFrame>
#include <QLabel>
#include <QStatusBar>

namespace bravel::shell {

namespace {

std::unique_ptr<TStatusbarManager> GManager;

QLabel *Panel(QStatusBar *bar, int n) {
  if (!bar)
    return nullptr;
  return bar->findChild<QLabel *>(QString("StatusPanel%1").arg(n));
}

} // namespace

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
  if (!GManager)
    GManager = std::make_unique<TStatusbarManager>();
}
void FreeStatusbarManager() { GManager.reset(); }

} // namespace bravel::shell
