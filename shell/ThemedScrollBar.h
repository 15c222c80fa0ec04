// Scroll bars drawn in the colours and bitmaps of the colour scheme, and the
// placement of a design panel in a scroll box.
#pragma once

#include <array>
#include <vector>

#include <QScrollBar>
#include <QTimer>

#include "shell/ButtonsViewLayout.h"

namespace bravel::shell {

// A scroll bar with the behaviour of the system's, painted from the
// scheme: arrows, track and a thumb of caps and grip; 17 px thick. The
// parts follow TScrollBarModel (Min = minimum, Max = maximum + pageStep).
// Main thread.
class TThemedScrollBar : public QScrollBar {
public:
  explicit TThemedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
  TScrollBarModel Model() const;
  // The part under a coordinate along the bar: 0 first arrow, 1 track
  // before the thumb, 2 thumb, 3 track after, 4 last arrow; -1 none.
  int PartAt(int coordinate) const;
  int PartState(int part) const { return FPartState[size_t(part)]; }
  bool Dragging() const { return FDragging; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  int Along(const QPoint &point) const;
  int Length() const;
  void ScrollByCode(int code, int trackPosition = 0);
  void Repeat();
  void Stop();

  std::array<int, 5> FPartState{};
  QTimer FRepeat;
  bool FFirstRepeat = false;
  bool FDragging = false;
  int FGrabOffset = 0;
  int FLastCoordinate = 0;
};

// The square where the two bars meet, in the scheme's "Scrollbar" colour.
class TScrollbarCornerPanel : public QWidget {
public:
  explicit TScrollbarCornerPanel(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// A container that scrolls its child windows with two themed bars and
// paints drop shadows under them; the designers derive their scroll boxes
// from it. The bars' ranges are the owner's (CenterPanelInScrollBox sets
// them for a design panel). Main thread.
class TThemedScrollBox : public QWidget {
public:
  explicit TThemedScrollBox(QWidget *parent = nullptr);
  TThemedScrollBar *HorizontalBar() const { return FHorizontal; }
  TThemedScrollBar *VerticalBar() const { return FVertical; }
  QWidget *CornerPanel() const { return FCorner; }
  // The client area left of and above the bars that show.
  QRect ClientArea() const;
  // Scrolls so that the child is visible (see the bars' rules).
  virtual void ScrollInView(QWidget *control);
  // Moves the content by the bar's change: the children are moved by the
  // difference of the old and the new position.
  virtual void ScrollContent(Qt::Orientation kind, int oldPosition, int newPosition);
  // Told of every move of the content (empty here).
  virtual void ContentScrolled(int dx, int dy) { (void)dx, (void)dy; }
  // The children that scroll: windows that are not bars or the corner.
  std::vector<QWidget *> ContentChildren() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void PlaceBars();
  TThemedScrollBar *FHorizontal = nullptr, *FVertical = nullptr;
  TScrollbarCornerPanel *FCorner = nullptr;
  int FLastH = 0, FLastV = 0;
};

// Places panel in box with 25 px margins (CenterPanelPlacement) and sets
// both bars.
void CenterPanelInScrollBox(TThemedScrollBox &box, QWidget &panel);

// Where a design panel of the given size goes in a frame, and the bars'
// settings: centred with at least 25 px when it fits with 50 to spare,
// else kept where it is but showing at most 25 px of margin either side.
struct TPanelPlacement {
  int Left = 0, Top = 0;
  int HorizontalMax = 0, HorizontalPosition = 0, HorizontalPage = 0;
  int VerticalMax = 0, VerticalPosition = 0, VerticalPage = 0;
};
TPanelPlacement CenterPanelPlacement(int frameWidth, int frameHeight, int panelLeft, int panelTop, int panelWidth,
                                     int panelHeight, int barThickness = 17);

} // namespace bravel::shell
