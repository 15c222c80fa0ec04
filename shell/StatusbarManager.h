// The main window's status bar as editors and designers write to it.
#pragma once

#include <functional>
#include <string>

#include "foundation/BRClasses.h"

class QPainter;
class QRect;
class QStatusBar;

namespace bravel::shell {

// The one access point to the status bar's three text panels. One process-
// wide instance, made during start-up; the main window gives it its status
// bar. Main thread.
class TStatusbarManager : public foundation::TBRObject {
public:
  // The main window's status bar; nullptr while there is none.
  void SetStatusBar(QStatusBar *statusBar) { FStatusBar = statusBar; }
  QStatusBar *StatusBar() const { return FStatusBar; }

  // Panel n (1-based) shows the text with one blank before and after it, and
  // the bar repaints at once.
  void SetPanelText(int n, const std::string &text);
  std::string PanelText(int n) const;
  void Clear();
  void Repaint(bool now);

  // A panel's owner may paint it: the painter answers whether it painted
  // (else the panel shows its text). An empty painter gives the panel back.
  using TPanelPainter = std::function<bool(QPainter &painter, const QRect &rect)>;
  void SetPanelPainter(int n, TPanelPainter painter);

  // The panels of a status bar made for the main window: widths 80, 80, 600.
  static void CreatePanels(QStatusBar &statusBar);

private:
  QStatusBar *FStatusBar = nullptr;
};

TStatusbarManager *StatusbarManager();
void CreateStatusbarManager();
void FreeStatusbarManager();

} // namespace bravel::shell
