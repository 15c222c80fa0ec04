// TBRContainer, the design-time control that holds and lays out children,
// TBRWinContainer, the model of the window that hosts a design tree, and the
// free functions over both: anchoring, hit testing, creation by class name.
#pragma once

#include "controls/Control.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bravel::controls {

class TBRSplitter;

// Where the children of an absolute container go when it changes from the
// old size to the new: right-justified children move, justified ones grow,
// centred ones re-centre, relative ones scale their position.
TRect AnchorBounds(const TRect &bounds, THorizontalPlacement horizontal, TVerticalPlacement vertical, int newWidth,
                   int newHeight, int oldWidth, int oldHeight);
void AnchorRealign(const std::vector<TBRControl *> &children, int newWidth, int newHeight, int oldWidth, int oldHeight);

// The placement a control reports to its parent's anchoring: a preview
// control's own, else that of a published "HorizontalPlacement" /
// "VerticalPlacement" property, else none.
THorizontalPlacement GetHorizontalPlacementOf(const TBRControl &control);
TVerticalPlacement GetVerticalPlacementOf(const TBRControl &control);

// Both containers have the same groups (by name) with equal collections.
bool SameGroupStyles(const TBRContainer &a, const TBRContainer &b);

// A design-time control that keeps design children, lays them out and may be
// split into two panes. Main thread only.
class TBRContainer : public TBRControl, public TControlList {
public:
  explicit TBRContainer(component::TComponent *owner);
  // Frees the children, last first.
  ~TBRContainer() override;
  // A split pane lights up under the mouse.
  bool HighlightOnHover() const override;

  TBRContainer *AsContainer() override { return this; }
  bool AcceptsChildren() const override { return FAcceptsControls; }
  void SetAcceptsControls(bool value) { FAcceptsControls = value; }
  bool DrawsMoveHandle() const override { return true; }

  // --- layout
  TLayout Layout() const { return FLayout; }
  void SetLayout(TLayout value);
  bool HasLayout() const { return FLayout != TLayout::lAbsolute; }
  virtual void Realign(int newWidth, int newHeight, int oldWidth, int oldHeight);
  void RequestLayout();
  virtual void ChildChanged(TBRControl &child);
  void LockLayout() { ++FLayoutLock; }
  void UnlockLayout() { --FLayoutLock; }
  int LayoutLock() const { return FLayoutLock; }
  bool ChildNamesAsIDs() const { return FChildNamesAsIDs; }
  void SetChildNamesAsIDs(bool value) { FChildNamesAsIDs = value; }
  void SetBounds(int left, int top, int width, int height) override;
  void Loaded() override;

  // --- children
  void AddChild(TBRControl &control);
  void RemoveChild(TBRControl &control);
  TBRControl *FindChildByName(const std::string &name) const;
  // A new control of a registered class as the last child; raises
  // "Class %s not found" for an unknown name.
  TBRControl *CreateChildByClassName(const std::string &className);
  virtual bool ChildrenAreParts() const { return false; }

  // --- split panes
  TSplitDirection SplitDirection() const { return FSplitDirection; }
  void SetSplitDirection(TSplitDirection value) { FSplitDirection = value; }
  TBRContainer *FirstPane() const { return FFirstPane; }
  TBRContainer *SecondPane() const { return FSecondPane; }
  TBRSplitter *Splitter() const { return FSplitter; }
  void SetPanes(TBRContainer *first, TBRContainer *second, TBRSplitter *splitter);
  virtual bool CanBeSplit() const { return false; }
  // The class used for panes when splitting: the container's own.
  virtual const component::TClassInfo *GetPaneClass() const { return ClassInfo(); }

  // --- drop marker, in client coordinates; side 0 when none
  void SetDropMarker(int x, int y, uint8_t side);
  void ClearDropMarker();
  TPoint DropMarker() const { return FDropMarker; }
  uint8_t DropMarkerSide() const { return FDropMarkerSide; }

  // The area of the container and of the children that stick out of it
  // (shown popup parts and floating popups; every child when full), in the
  // parent's coordinates when local, zoomed like GetBoundsRect.
  void GetRegion(bool local, bool full, std::vector<TRect> &region) const;

  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  void DefineProperties(component::TFiler &filer) override;

  // --- style groups of the children, by group name (compared without case)
  themes::TControlStyles *GetGroupStyles(const std::string &name, bool create);
  int GroupCount() const { return int(FGroupStyles.size()); }
  const std::string &GroupName(int index) const { return FGroupStyles.at(size_t(index)).first; }
  themes::TControlStyles &Group(int index) const { return *FGroupStyles.at(size_t(index)).second; }
  void ClearGroupStyles() { FGroupStyles.clear(); }
  // The groups become copies of the source's; then every child takes its
  // group's styles.
  void CopyGroupStylesFrom(const TBRContainer &source);

private:
  std::vector<std::pair<std::string, std::unique_ptr<themes::TControlStyles>>> FGroupStyles;
  int FLayoutLock = 0;
  TSplitDirection FSplitDirection = TSplitDirection::sdNone;
  TBRContainer *FFirstPane = nullptr;
  TBRContainer *FSecondPane = nullptr;
  TBRSplitter *FSplitter = nullptr;
  bool FAcceptsControls = false;
  TLayout FLayout = TLayout::lAbsolute;
  bool FLayoutPending = false;
  TPoint FDropMarker{-1, -1};
  uint8_t FDropMarkerSide = 0;
  bool FChildNamesAsIDs = false;
};

// The model of the window that hosts a design tree: its top-level controls,
// its size and zoom, the anchoring of its children and the repaint requests
// it passes on to the widget that shows it. The root of every design; it
// owns the design's controls. Main thread only.
class TBRWinContainer : public component::TComponent, public TControlList {
public:
  explicit TBRWinContainer(component::TComponent *owner = nullptr);
  ~TBRWinContainer() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int v) { SetBounds(v, FHeight); }
  void SetHeight(int v) { SetBounds(FWidth, v); }
  void SetBounds(int width, int height);
  virtual void Realign(int newWidth, int newHeight, int oldWidth, int oldHeight);
  bool KeepChildrenOffLeftEdge() const { return FKeepChildrenOffLeftEdge; }
  void SetKeepChildrenOffLeftEdge(bool value) { FKeepChildrenOffLeftEdge = value; }
  int UpdateLock() const { return FUpdateLock; }

  // The identifier of the designed document the window shows; controls
  // whose ControlID is set and whose OriginalOwnerID differs are parts.
  const std::string &DocumentID() const { return FDocumentID; }
  void SetDocumentID(const std::string &id) { FDocumentID = id; }

  double ZoomFactor() const { return FZoomFactor; }
  void SetZoomFactor(double zoom) { FZoomFactor = zoom; }

  // Repaint requests in window pixels; the host widget binds it.
  std::function<void(const TRect &)> OnInvalidate;
  void InvalidateRect(const TRect &rect);

  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  void Loaded() override;

  // Properties the design's host keeps on the root of the design (a
  // report's page); the designer sets it before the design is read or
  // written.
  std::function<void(component::TFiler &)> OnDefineProperties;
  void DefineProperties(component::TFiler &filer) override;

protected:
  // Takes the size and repaints, without realigning the children.
  void Resize(int width, int height);

private:
  int FWidth = 0;
  int FHeight = 0;
  double FZoomFactor = 1.0;
  std::string FDocumentID;
  int FUpdateLock = 0;
  bool FKeepChildrenOffLeftEdge = false;
};

// The design control under a point in the window's client pixels: shown
// popup parts first, then the top-level children from last to first, inside
// containers recursively; nullptr when none.
TBRControl *FindControlAtPoint(const TBRWinContainer &window, TPoint point);

bool IsLayoutLocked(const component::TComponent *control);
bool HasFlowLayout(const component::TComponent *control);
void RelayoutDesignParent(component::TComponent *control);

// What the form designer tells the controls it designs; registered
// through foundation/ServiceRegistry.h by whoever designs them. Without one
// the answers below are given. Main thread.
class TDesignerQueries {
public:
  virtual ~TDesignerQueries() = default;
  // Whether containers write "ChildPositions".
  virtual bool StoresChildPositions() { return false; }
  // Whether streaming leaves out design-time-only controls (copy, save for
  // running).
  virtual bool ExcludesDesignTimeOnly() { return false; }
  // While a resizer's bounds change: whether the change comes from the
  // designer itself.
  virtual bool DesignerMovesResizer() { return true; }
};
// The registered queries, else the answers of none.
TDesignerQueries &DesignerQueries();

} // namespace bravel::controls
