// The layout of containers with a layout: stacks computed here, free flow
// through the flow-layout service of the browser host when one is
// installed (else floating blocks computed here), and dropping a control
// into such a container.
#pragma once

#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"

#include <functional>

namespace bravel::controls {

class TBRContainer;
class TBRControl;

// The browser host's flow-layout measuring service. Init is called once;
// the service calls ready when it can lay out. Layout fills Left and Top of
// the visible records for an area of width x height and answers success.
class TFlowLayoutService {
public:
  virtual ~TFlowLayoutService() = default;
  virtual void Init(std::function<void()> ready) = 0;
  virtual bool Layout(TLayoutItem *items, int count, int width, int height) = 0;
};

// Lays out containers with a layout; one per process. Main thread only.
class TLayoutManager {
public:
  // Installs the flow-layout service (nullptr: floating blocks computed
  // here, ready at once). The program's start-up chooses.
  void SetFlowService(TFlowLayoutService *service);
  bool Ready() const { return FReady; }
  TBRContainer *PendingContainer() const { return FPendingContainer; }

  // Lays the container's children out for a container of that size; false
  // when the flow service is not ready yet or failed (nothing moved).
  bool DoLayout(TBRContainer &container, int width, int height);
  void RequestFlowService(TBRContainer &container);
  void FlowServiceReady();
  // A container going away stops waiting.
  void ContainerDestroyed(const TBRContainer &container);

private:
  TFlowLayoutService *FService = nullptr;
  bool FReady = false;
  bool FInitRequested = false;
  TBRContainer *FPendingContainer = nullptr;
};

TLayoutManager &LayoutManager();
// Frees the process-wide manager (shut-down).
void FreeLayoutManager();
// Tells the manager, when there is one, that a container goes away.
void NotifyContainerDestroyed(const TBRContainer &container);

// Where a dragged control would land among a container's children; see
// FindDropPosition. index holds the dragged control's index on entry.
bool GetDropPosition(const TBRControl *dragged, const TBRContainer &container, TPoint &point, bool reordering,
                     uint8_t &side, int &index);
// The same with the rectangle's top-left corner in designer pixels.
bool GetDropPositionZoomed(const TBRControl *dragged, const TBRContainer &container, TRect &rect, bool reordering,
                           uint8_t &side, int &index);
// Moves a control of a flow-layout parent to the drop position of point and
// lays the parent out again; false with nothing changed when the parent has
// no layout, is locked, or the control is a shadow copy.
bool DropIntoFlowParent(TBRControl &control, TPoint point, bool moveInList, bool reordering);
// Moves the control to an index of its design parent's child list.
void MoveToIndex(TBRControl &control, int newIndex);

} // namespace bravel::controls
