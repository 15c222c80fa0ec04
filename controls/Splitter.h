// Split containers: the splitter bar between two panes, splitting, pane
// geometry, merging when a pane goes, and the set-up after loading.
#pragma once

#include "controls/Container.h"
#include "controls/SplitGeometry.h"

#include <functional>

namespace bravel::controls {

// The form designer's size hints, shown while a splitter is dragged;
// registered in the service registry (foundation/ServiceRegistry.h).
class TSizeHintService {
public:
  virtual ~TSizeHintService() = default;
  // Clears the hints shown so far.
  virtual void BeginHintUpdate() = 0;
  // A hint text over a rectangle in host-window pixels; vertical for the
  // panes of a vertical split (side by side).
  virtual void ShowSizeHint(const TRect &rect, const std::string &text, bool vertical) = 0;
  virtual void EndHintUpdate() = 0;
};
// The designer's service; nullptr (the default) shows no hints.

// The bar between the two panes of a split container; the container owns it
// as its Splitter. Main thread only.
class TBRSplitter : public TBRControl {
public:
  explicit TBRSplitter(component::TComponent *owner);
  // A destroyed splitter no longer holds the mouse.
  ~TBRSplitter() override;

  TBRContainer *SplitContainer() const { return FSplitContainer; }
  // Also takes the sizing cursor across the split's direction.
  void SetSplitContainer(TBRContainer *container);
  bool UsesOwnDesignCursor() const override { return true; }
  TSplitMode SplitMode() const { return FSplitMode; }
  // Recomputes Position from the panes in the new mode, so the panes stay.
  void SetSplitMode(TSplitMode value);
  int Position() const { return FPosition; }
  void SetPosition(int value);
  bool Dragging() const { return FDragging; }
  // The mouse is over the bar: it and its container repaint.
  bool Hover() const { return FHover; }
  void MouseEnter() override;
  void MouseLeave() override;
  // Selection handles never show while dragging.
  void SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) override;
  // Moves the bar along the split axis by delta (kept 8 pixels inside the
  // container), resizing the panes and the panes nested in them; then
  // stores the position the panes now give.
  void DragBy(int delta);
  // Position from the current panes for a mode.
  int PositionFromPanes(TSplitMode mode) const;
  void Loaded() override;
  std::function<void()> OnChange;

  // Mouse input in the split container's client coordinates (design units).
  // A left press starts a drag; moves follow it, clamped; the release
  // stores the position the panes give.
  void MouseDown(TPoint point, bool leftButton);
  void MouseMove(TPoint point);
  void MouseUp();
  // Selection changes the designer makes when a drag starts and ends.
  std::function<void()> OnDragStart;
  std::function<void()> OnDragEnd;

private:
  void ShowHints();
  TPoint FDragStart;
  TBRContainer *FSplitContainer = nullptr;
  bool FDragging = false;
  bool FHover = false;
  TSplitMode FSplitMode = TSplitMode::smRatio;
  int FPosition = 0;
};

// The class split containers create and store.
class ContainerSplitter : public TBRSplitter {
public:
  using TBRSplitter::TBRSplitter;
};

// The splitter holding the mouse, at most one; nullptr when none.
TBRSplitter *GetCapturedSplitter();
void SetCapturedSplitter(TBRSplitter *splitter);

bool IsSplitContainer(const TBRControl *control);
// For a splitter or container whose design parent is split: the outermost
// split container reached through split design parents; else nullptr.
TBRContainer *GetOuterSplitContainer(const TBRControl *control);
// A container inside a split container.
bool IsInSplitContainer(const TBRControl *control);
// Runs action on the control, then on every design child, depth first.
void WalkDesignTree(TBRControl &control, const std::function<void(TBRControl &)> &action);
// Splits an unsplit container into two panes with a splitter between them;
// its children move into the first pane. Nothing when already split.
void Split(TBRContainer &container, TSplitDirection direction);
// Places the panes and the splitter for a container of that size.
void LayoutSplit(TBRContainer &container, int width, int height);
void RealignSplit(TBRContainer &container);
// Recomputes the splitter positions of a split tree from its pane sizes.
void RealignSplitTree(TBRContainer &container);
// Removes a pane and its splitter; the other pane's children and split move
// into the container. Nothing when the container is not split.
void RemoveSplitPane(TBRContainer &container, TBRContainer &pane);
// After loading: children 0, 1, 2 become the panes and the splitter; a split
// container without children falls back to unsplit.
void SetupSplitAfterLoad(TBRContainer &container);

} // namespace bravel::controls
