// The one window that shows a design: it paints the design tree of its
// TBRWinContainer through the canvas and repaints what the model asks for.
#pragma once

#include "controls/gui/DesignPainter.h"

#include <QWidget>

namespace bravel::controls::gui {

// Hosts a window container's design; the model stays the container's owner's.
// Main thread only.
class TWinContainerWidget : public QWidget {
public:
  TWinContainerWidget(TBRWinContainer &window, QWidget *parent = nullptr);
  ~TWinContainerWidget() override;

  TBRWinContainer &Window() const { return FWindow; }
  TPaintOptions &Options() { return FOptions; }
  // Takes the window container's zoomed size.
  void UpdateSize();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TBRWinContainer &FWindow;
  TPaintOptions FOptions;
};

} // namespace bravel::controls::gui
