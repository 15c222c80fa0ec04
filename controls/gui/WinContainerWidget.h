// The one window that shows a design: it paints the design tree of its
// TBRWinContainer through the canvas and repaints what the model asks for.
#pragma once

#include "controls/gui/DesignPainter.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace bravel::controls {
class TBRSplitter;
}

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

  // The design control under a point of the widget (window pixels): design
  // controls are no widgets, so hit tests, drag and drop and the mouse find
  // them here; nullptr when none.
  TBRControl *ControlAt(QPoint point) const;
  // The selected control whose handle lies under the point, with the handle
  // position (1 to 10); nullptr and 0 when none. Later controls first.
  TBRControl *HandleAt(QPoint point, uint8_t &position) const;

  // A press the window does not handle itself (anything but a splitter):
  // the control under it (nullptr for the window's own area), the handle
  // under it when the press is on a selected control's handle, and the
  // point in window pixels. The designer selects.
  std::function<void(TBRControl *control, uint8_t handle, QPoint point, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers)>
      OnDesignMouseDown;

protected:
  void paintEvent(QPaintEvent *event) override;
  // A splitter takes the press, moves and release in its split container's
  // coordinates; the window holds the mouse meanwhile. Hot handles follow
  // the mouse.
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  // The point in a control's split container's client coordinates (design
  // units).
  TPoint SplitContainerPoint(const TBRSplitter &splitter, QPoint point) const;
  // The control the mouse is over: it leaves, the new one enters.
  void SetHovered(TBRControl *control);
  // A control under the mouse that shows its own cursor sets the window's;
  // elsewhere the window's cursor is unset.
  void UpdateDesignCursor(TBRControl *control);
  TBRControl *FHovered = nullptr;
  TBRWinContainer &FWindow;
  TPaintOptions FOptions;
};

} // namespace bravel::controls::gui

namespace bravel::controls::gui {

// What a drag finds under a screen point: the widget there and, when that
// is a design window, the design control under the point (nullptr for the
// window's own area). Design controls are no widgets, so drag and drop
// asks here rather than Qt alone. Main thread.
struct TDragTarget {
  QWidget *Widget = nullptr;
  TBRControl *Control = nullptr;
};
TDragTarget FindDragTarget(QPoint globalPoint);

// The Qt shape of a control's cursor; none for crDefault and for numbers
// that are no built-in cursor.
std::optional<Qt::CursorShape> DesignCursorShape(int cursor);

// AltGr pressed: Qt reports the key as the group-switch modifier, the
// keyboard layout's own answer (there is no layout table to read here).
inline bool IsAltGrDown(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::GroupSwitchModifier); }

} // namespace bravel::controls::gui
