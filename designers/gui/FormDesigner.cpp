// The form designer: update brackets, selection, targets, input, insertion
// and the undo record.
#include "designers/gui/FormDesigner.h"
#include "designers/gui/GridDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <QWidget>

#include "controls/AdaptedControl.h"
#include "controls/Container.h"
#include "controls/ContainerSet.h"
#include "controls/Menus.h"
#include "controls/CompositeShape.h"
#include "controls/CustomControl.h"
#include "controls/Control.h"
#include "controls/Handles.h"
#include "controls/LayoutManager.h"
#include "controls/Splitter.h"
#include "controls/WebControlFactory.h"
#include "controls/Widget.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/DesignGeometry.h"
#include "designers/gui/ArrangeDialogs.h"
#include "platform/component/ClassRegistry.h"
#include "project/ProjectServices.h"

namespace bravel::designers::gui {

using controls::TBRContainer;
using controls::TBRControl;
using controls::TBRWinContainer;

// With a step of 8, 12 gives q = 1 and r = 4, a half on an odd multiple, so it goes up to 16; 20
// gives q = 2 and r = 4 and stays at 16. For -3 the remainder becomes 5 and q -1, then q rises to
// 0. A step of zero or less switches snapping off.
int SnapToGridStep(int value, int step) {
  if (step <= 0)
    return value;
  // Floor division, then the remainder decides; a half goes to the even
  // multiple.
  int q = value / step;
  int r = value % step;
  if (r < 0) {
    r += step;
    --q;
  }
  if (2 * r > step || (2 * r == step && (q % 2 != 0)))
    ++q;
  return q * step;
}

// One state for the whole process: whichever designer takes the next press reads the class waiting
// here. InsertAt leaves its class name set, while CreateComponent puts the former one back.
TInsertionState &InsertionState() {
  static TInsertionState state;
  return state;
}

namespace {

// The surface's own owned-component walk: whether a pointer still names a
// component of the design (no component is touched through the pointer).
bool OwnsDeep(const component::TComponent &owner, const component::TComponent *wanted) {
  // Depth first, comparing addresses. The starting owner itself is not compared, so asking whether
  // the root owns the root gives false.
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    const component::TComponent *c = owner.Components(i);
    if (c == wanted || OwnsDeep(*c, wanted))
      return true;
  }
  return false;
}

QRect ToQRect(const controls::TRect &r) {
  return QRect(r.Left, r.Top, controls::RectWidth(r), controls::RectHeight(r));
}

bool IsArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

// Bits 1 to 8 add up to 2 + 4 + ... + 256 = 510. ShowSelectionState masks with this, so the move
// and action handles appear only through its own tests.
constexpr controls::TPositionSet SizingPositions = 0x1FE; // 1 to 8

std::vector<std::pair<int, TSelectionListener>> &SelectionListeners() {
  static std::vector<std::pair<int, TSelectionListener>> listeners;
  return listeners;
}

void NotifySelectionListeners(TDCFormDesigner &designer) {
  // A listener may remove itself while it is told.
  const auto listeners = SelectionListeners();
  // The loop runs over a copy, so a listener removed by an earlier one is still called in this
  // round, and one added meanwhile is first called in the next.
  for (const auto &[id, listener] : listeners)
    if (listener)
      listener(designer);
}

} // namespace

int AddSelectionListener(TSelectionListener listener) {
  // Ids count up from 1 and are not used again, so removing an old id twice cannot hit a newer
  // listener.
  static int lastId = 0;
  SelectionListeners().emplace_back(++lastId, std::move(listener));
  return lastId;
}

void RemoveSelectionListener(int id) {
  std::erase_if(SelectionListeners(), [id](const auto &entry) { return entry.first == id; });
}

namespace {
// The constructor appends and the destructor erases, so the list holds the living designers in
// order of creation. Callers get a reference to it and must not create or destroy designers while
// looping over it.
std::vector<TDCFormDesigner *> &DesignerList() {
  static std::vector<TDCFormDesigner *> list;
  return list;
}
} // namespace

const std::vector<TDCFormDesigner *> &TDCFormDesigner::AllDesigners() { return DesignerList(); }

namespace {
TGridDefaults &GridSetting() {
  static TGridDefaults grid;
  return grid;
}

void TakeGrid(TDCFormDesigner &designer, const TGridDefaults &grid) {
  designer.SnapToGrid = grid.SnapToGrid;
  designer.SetGridX(grid.GridX);
  designer.SetGridY(grid.GridY);
  designer.SmartGridKeepAway = grid.KeepAway;
  designer.SmartGridThreshold = grid.Threshold;
}
} // namespace

void SetGridDefaults(const TGridDefaults &grid, bool existing) {
  // Stored before the existing designers are touched; a designer constructed later takes these
  // values even when existing is false.
  GridSetting() = grid;
  if (existing)
    for (TDCFormDesigner *designer : DesignerList())
      TakeGrid(*designer, grid);
}

const TGridDefaults &GridDefaults() { return GridSetting(); }

// Neither the root nor the form is owned: the destructor deletes just the designer's own menu,
// hint, outlines and guide lines.
TDCFormDesigner::TDCFormDesigner(TBRWinContainer &root, QWidget &form) : FRoot(&root), FForm(&form) {
  DesignerList().push_back(this);
  TakeGrid(*this, GridSetting());
  FAutoScrollTimer = new QTimer(this);
  // Five ticks a second once started. RequestScroll starts the timer during a move; CancelDrag,
  // DropSelection and an idle tick stop it.
  FAutoScrollTimer->setInterval(200);
  QObject::connect(FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
  // A form going away deactivates its designer first: nothing of it is
  // touched afterwards.
  QObject::connect(&form, &QObject::destroyed, this, [this] {
    // The flag is cleared directly instead of through SetActive(false), which would redraw
    // selection handles and walk the form's children while the form is already being destroyed. No
    // selection listener is told on this path.
    FActive = false;
    FSelection.clear();
    FSelectionAtBegin.clear();
    FDragRects.clear();
    FRubberBanding = FMoving = false;
    FSizeHandle = 0;
    FSizeControl = nullptr;
    FSizeShadow = nullptr;
  });
}

TDCFormDesigner::~TDCFormDesigner() {
  // Taken off the list first: SetActive(false) below can tell selection listeners, and one that
  // looks for the active designer must not find this one half gone.
  std::erase(DesignerList(), this);
  if (FActive)
    SetActive(false);
  delete FEditMenu;
  delete FInfoHint.data();
  FreeOutlines();
  FreeGuideLines();
}

controls::gui::TWinContainerWidget *TDCFormDesigner::View() const {
  if (!FForm)
    return nullptr;
  // Looked up on each call, since the form can replace its design window. The result is null while
  // the form has none, so callers have to test it.
  return FForm->findChild<controls::gui::TWinContainerWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void TDCFormDesigner::SetRoot(TBRWinContainer &root) {
  // The old design's controls are gone: nothing of them is touched.
  FRubberBanding = FMoving = false;
  FSizeHandle = 0;
  FSizeControl = nullptr;
  FMessageTarget = nullptr;
  FreeOutlines();
  HideInfoHint();
  FSelection.clear();
  FSelectionAtBegin.clear();
  FDragRects.clear();
  FSizeShadow = nullptr;
  FLimits.clear();
  FInsertParent = nullptr;
  FRoot = &root;
  // The selection was emptied without an update bracket, so the listeners are told here directly,
  // even if nothing had been selected.
  NotifySelectionListeners(*this);
  // The new design may have brought new widgets, so the filter is put on the whole tree again;
  // Watch copes with those that already have it.
  if (FActive && FForm)
    Watch(FForm);
}

// A root zoom of zero or less counts as 1, which keeps the division in ToDesign defined.
double TDCFormDesigner::ZoomFactor() const { return FRoot->ZoomFactor() > 0 ? FRoot->ZoomFactor() : 1.0; }

// Turns pixels of the design window into design units. Halves go to the even number under the
// default rounding mode: at zoom 2, 5 pixels give 2.5 and so 2, while 7 pixels give 3.5 and so 4.
int TDCFormDesigner::ToDesign(int pixels) const { return int(std::nearbyint(pixels / ZoomFactor())); }

// The result is in pixels of the design window; code that writes bounds passes it through ToDesign
// and then subtracts the parent's ClientOrigin.
QRect TDCFormDesigner::ControlRect(const TBRControl &control) const {
  return ToQRect(control.GetBoundsRect(false, false));
}

// The parent's offset in design units, zero for a parent that is no control. At zoom 2 with an
// offset of 30, pixel 100 becomes 50 in the design and 50 - 30 = 20 within the parent.
controls::TPoint TDCFormDesigner::ClientOrigin(const component::TComponent *parent) const {
  if (const auto *control = dynamic_cast<const TBRControl *>(parent))
    return control->GetDesignOffset();
  return {0, 0};
}

// ---- activation and the event filter ----

void TDCFormDesigner::SetActive(bool value) {
  if (value == FActive || !FForm)
    return;
  // The bracket joins the changes below, so dropping a selection of many controls tells the
  // listeners once.
  BeginUpdate();
  FActive = value;
  // Both lists are emptied on switching on as well as off, so no undo step survives a change of
  // the active state.
  FUndoList.clear();
  FRedoList.clear();
  if (value) {
    Watch(FForm);
    FForm->setFocusPolicy(Qt::StrongFocus);
  } else {
    // The drag ends before the selection goes, since outlines and ghosts belong to selected
    // controls. After that the filters come off the form and its descendants, the reverse of
    // Watch.
    CancelDrag();
    ClearSelection();
    FForm->removeEventFilter(this);
    for (QWidget *child : FForm->findChildren<QWidget *>())
      child->removeEventFilter(this);
  }
  EndUpdate();
  if (FForm)
    FForm->update();
}

void TDCFormDesigner::Watch(QObject *object) {
  // Removing first keeps one registration per object however often Watch runs, and puts this
  // filter ahead of those installed earlier, as Qt asks the latest first.
  object->removeEventFilter(this);
  object->installEventFilter(this);
  // The walk covers widgets only and leaves out the designer's own hint and outlines, which lie
  // over the design and take no input.
  for (QObject *child : object->children())
    if (child->isWidgetType() && child != FInfoHint &&
        std::find(FOutlines.begin(), FOutlines.end(), child) == FOutlines.end())
      Watch(child);
}

QPoint TDCFormDesigner::WindowPoint(QWidget *widget, QPoint local) const {
  controls::gui::TWinContainerWidget *view = View();
  if (!view || widget == view)
    return local;
  // Goes by way of the top-level window, because mapTo needs an ancestor and the watched widget
  // can be the form around the design window as well as a child in it. Without a design window the
  // point comes back unchanged.
  return view->mapFrom(widget->window(), widget->mapTo(widget->window(), local));
}

bool TDCFormDesigner::eventFilter(QObject *watched, QEvent *event) {
  // Handled ahead of the other tests. The child's own constructor may not have finished yet, so
  // nothing beyond its widget flag and its address is looked at, and the event always goes on to
  // the parent.
  if (event->type() == QEvent::ChildAdded && FActive) {
    // A new design window (the surface took a new design) is watched too.
    auto *added = static_cast<QChildEvent *>(event)->child();
    if (added->isWidgetType() && added != FInfoHint)
      Watch(added);
    return false;
  }
  auto *widget = qobject_cast<QWidget *>(watched);
  // FInOwnMessage is set while InsertComponent and MakeGhost put a control into its parent; events
  // raised by that are not user input and pass unfiltered.
  if (!widget || !FActive || FInOwnMessage || IsInOwnEditor(widget))
    return false;
  // Handlers and property code run below, and an exception must not travel through Qt's event
  // dispatch, so it ends here.
  try {
    return FilterDesignMessage(widget, event);
  } catch (const std::exception &error) {
    // Shown through the program's handler; the event goes on to the widget.
    project::ProjectServices().ShowError(error.what());
    return false;
  }
}

bool TDCFormDesigner::IsInOwnEditor(const QWidget *widget) const {
  // While the designer has an editor of its own open, events of that editor and the widgets in it
  // pass by. Otherwise KeyDown would take Delete, the arrows or Ctrl+C away from the text being
  // edited.
  const QWidget *editor = FOwnEditor;
  return editor && (widget == editor || editor->isAncestorOf(widget));
}

// True keeps the event from the widget, false passes it on. The first switch lets through just the
// event types the designer handles, so paint and layout traffic skips the selection check below.
bool TDCFormDesigner::FilterDesignMessage(QWidget *widget, QEvent *event) {
  switch (event->type()) {
  case QEvent::FocusOut:
  case QEvent::KeyPress:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
  case QEvent::ContextMenu:
    break;
  default:
    return false;
  }
  controls::gui::TWinContainerWidget *view = View();
  // The surface shows another design than the one given (its host has not
  // passed it on yet): nothing of the old one is touched.
  if (view && &view->Window() != FRoot)
    return false;
  // Controls freed since the last event leave the selection.
  DropGoneFromSelection();
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
      event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Kept beyond this event: AutoScrollTick replays the screen point and modifiers when no mouse
    // event comes, SizeDragTo reads the modifiers and UpdateFormCursor the buttons.
    FGlobalPoint = mouse->globalPosition().toPoint();
    FButtons = mouse->buttons();
    FModifiers = mouse->modifiers();
  }
  switch (event->type()) {
  case QEvent::FocusOut:
    if (widget == FForm || widget == view)
      CancelDrag();
    return false;
  case QEvent::KeyPress: {
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = keyEvent->key();
    // Escape during a handle drag is taken before KeyDown, so OnKeyDown does not hear of it and
    // the control keeps its bounds.
    if (key == Qt::Key_Escape && FSizeHandle != 0) {
      EndSizeDrag(false);
      return true;
    }
    // KeyDown gets the key by reference and sets it to 0 once it is used up; just those keys are
    // withheld from the widget.
    KeyDown(key, keyEvent->modifiers());
    return key == 0;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = WindowPoint(widget, mouse->position().toPoint());
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    if (!view)
      return false;
    // The form takes the focus on a press, so that the following key presses reach the designer
    // through it.
    FForm->setFocus(Qt::MouseFocusReason);
    uint8_t handle = 0;
    // Handles are asked before controls, so a handle that lies over a neighbouring control still
    // counts as the handle.
    TBRControl *control = view->HandleAt(at, handle);
    if (!control)
      control = view->ControlAt(at);
    // A splitter drags itself at design time.
    if (dynamic_cast<controls::TBRSplitter *>(control) && handle == 0 && !FRubberBanding && !FMoving)
      return false;
    // Handles work for a left single press with fewer than two controls selected. Otherwise the
    // press falls through to MouseDown and counts as a click on the control.
    if (mouse->button() == Qt::LeftButton && !dbl && handle != 0 && FSelection.size() < 2) {
      if (handle >= 1 && handle <= 8) {
        // The press is used up even when StartSizeDrag refuses, so pulling at a handle of a locked
        // control neither selects nor moves anything.
        StartSizeDrag(control, handle, at);
        return true;
      }
      if (handle == controls::HandleSmartTag) {
        ShowComponentMenu(control, at.x(), at.y());
        return true;
      }
      if (handle == controls::HandleMove) {
        // This starts a move without MouseDown. The control has to be selected before
        // BuildDragRects runs, as that reads the selection, and the press point is what MouseMove
        // measures its distance from.
        BeginUpdate();
        SelectOnly(control);
        FMoving = true;
        FDropRefused = FMoveCancelled = false;
        BuildDragRects();
        FMouseDownX = at.x();
        FMouseDownY = at.y();
        EndUpdate();
        return true;
      }
    }
    // MouseDown has no parameter for the control under the mouse; it reads this field, which may
    // be null for a press on empty ground.
    FMessageTarget = control;
    MouseDown(mouse->button(), mouse->modifiers(), dbl, at.x(), at.y());
    return true;
  }
  case QEvent::MouseMove: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A splitter that holds the mouse runs its own drag, so the designer stays out of both moves
    // and the release.
    if (controls::GetCapturedSplitter())
      return false;
    const QPoint at = WindowPoint(widget, mouse->position().toPoint());
    if (FSizeHandle != 0) {
      SizeDragTo(at);
      return true;
    }
    MouseMove(mouse->modifiers(), at.x(), at.y());
    UpdateFormCursor(at);
    // The design window still lights its hot handles and hovered control.
    return false;
  }
  case QEvent::MouseButtonRelease: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (controls::GetCapturedSplitter())
      return false;
    const QPoint at = WindowPoint(widget, mouse->position().toPoint());
    if (FSizeHandle != 0 && mouse->button() == Qt::LeftButton) {
      // The release point is applied once more before the drag ends, so the final size belongs to
      // where the button came up and not to the last move event.
      SizeDragTo(at);
      EndSizeDrag(true);
      return true;
    }
    MouseUp(mouse->button(), mouse->modifiers(), at.x(), at.y());
    return true;
  }
  case QEvent::ContextMenu:
    return true; // the designer opens its menus at the right button's release
  default:
    return false;
  }
}

void TDCFormDesigner::UpdateFormCursor(QPoint at) {
  // During a drag, or with the right button down, the cursor stays as it was when the drag began.
  if (!FForm || FRubberBanding || FMoving || FSizeHandle != 0 || (FButtons & Qt::RightButton))
    return;
  // The design window's own cursor (a control showing its own) comes
  // first; where it has none, the form's shows.
  std::optional<Qt::CursorShape> shape;
  const TInsertionState &insertion = InsertionState();
  if (!insertion.InsertClassName.empty() || insertion.ZoomArea)
    shape = Qt::CrossCursor;
  else {
    TBRControl *control = nullptr;
    // Handles are numbered row by row: 1 to 3 along the top, 4 left, 5 right, 6 to 8 along the
    // bottom. Opposite corners such as 1 and 8 therefore share a diagonal cursor. Zero, for no
    // handle, ends in the default and removes the form's cursor.
    switch (HitTestHandle(at, control)) {
    case 1:
    case 8:
      shape = Qt::SizeFDiagCursor;
      break;
    case 3:
    case 6:
      shape = Qt::SizeBDiagCursor;
      break;
    case 2:
    case 7:
      shape = Qt::SizeVerCursor;
      break;
    case 4:
    case 5:
      shape = Qt::SizeHorCursor;
      break;
    case controls::HandleMove:
      shape = Qt::SizeAllCursor;
      break;
    default:
      break;
    }
  }
  if (shape)
    FForm->setCursor(*shape);
  else
    FForm->unsetCursor();
}

// ---- update bracket ----

void TDCFormDesigner::BeginUpdate() {
  // Every record made inside the outermost bracket shares its serial: they
  // are one undo step.
  if (FUpdateCount == 0) {
    // The selection as it stood before the outermost bracket; EndUpdate compares with it to decide
    // whether anyone is told. Inner brackets leave it alone.
    FSelectionAtBegin = FSelection;
    ++FChangeSerial;
  }
  ++FUpdateCount;
}

bool TDCFormDesigner::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0)
    return false;
  if (--FUpdateCount > 0)
    return false;
  // Compared as sets: equal size and each member found in the old list. Going from A, B to B, A
  // counts as unchanged and stays silent.
  const bool same = FSelection.size() == FSelectionAtBegin.size() &&
                    std::all_of(FSelection.begin(), FSelection.end(), [this](TBRControl *c) {
                      return std::find(FSelectionAtBegin.begin(), FSelectionAtBegin.end(), c) !=
                             FSelectionAtBegin.end();
                    });
  if (same)
    return false;
  // The count is back at zero here, so a handler may open a bracket of its own. The designer's
  // handler hears of the change before the global listeners do.
  if (OnSelectionChanged)
    OnSelectionChanged(*this);
  NotifySelectionListeners(*this);
  return true;
}

void TDCFormDesigner::Modified() {
  // The flag is set first, so a handler that reads it sees the design as modified.
  IsModified = true;
  if (OnModified)
    OnModified(*this);
}

// ---- selection ----

void TDCFormDesigner::DropGoneFromSelection() const {
  // FSelection holds bare pointers; the references beside it know when their control was freed.
  // The freed addresses leave the selection first, and then the references go that are dead or
  // whose control is no longer selected. Because of this, removing and clearing need not tend the
  // references. Nobody is told.
  for (const auto &ref : FSelectionRefs)
    if (ref.Freed())
      std::erase(FSelection, ref.Address());
  std::erase_if(FSelectionRefs, [this](const auto &ref) { return ref.Freed() || !IsSelected(ref.Address()); });
}

void TDCFormDesigner::AppendToSelection(TBRControl *control) {
  // An old reference to the same address goes first. If a new control was made where a freed one
  // stood, the dead reference would make DropGoneFromSelection throw the new control out of the
  // selection.
  std::erase_if(FSelectionRefs, [control](const auto &ref) { return ref.Address() == control; });
  FSelection.push_back(control);
  FSelectionRefs.emplace_back(control);
}

bool TDCFormDesigner::IsSelected(const TBRControl *control) const {
  return std::find(FSelection.begin(), FSelection.end(), control) != FSelection.end();
}

bool TDCFormDesigner::CanSelect(const TBRControl *control) const {
  // Null, already selected and foreign controls are refused. The ownership walk compares
  // addresses, so it must pass before anything is asked of the control itself.
  if (!control || IsSelected(control) || !OwnsDeep(*FRoot, control))
    return false;
  // Either right is enough; a control is refused here just when both selecting and showing are
  // denied.
  if (!ActionAllowed(control, atSelect) && !ActionAllowed(control, atShow))
    return false;
  return control->IsSelectableAtDesignTime();
}

void TDCFormDesigner::ShowSelectionState(TBRControl *control, bool selected) {
  if (!selected) {
    control->SetHandles(0, 0, control->HandleStyle());
    return;
  }
  // One selected control shows its sizing handles (and the move handle of
  // a movable ancestor); each of several shows grey corners only.
  const bool alone = FSelection.size() == 1;
  const bool inactive = LockAll || IsLocked(control) || !ActionAllowed(control, atResize);
  controls::TPositionSet positions = control->GetResizeHandles(true) & SizingPositions;
  if (alone && FindMovableAncestor(control))
    positions |= controls::PositionBit(controls::HandleMove);
  // The action handle opens the control's context menu.
  if (alone && control->OffersActions())
    positions |= controls::PositionBit(controls::HandleSmartTag);
  // A locked control keeps its marks but gets state 2, the same as a member of a multiple
  // selection; state 1 is kept for a single control that may be resized.
  control->SetHandles(alone && !inactive ? 1 : 2, positions, control->HandleStyle());
}

// In spite of its name it redraws the marks of each selected control. It has to run after the
// number changes: when a second control joins, the first must give up its sizing handles, and when
// one leaves, the last gets them back.
void TDCFormDesigner::ShowSingleHandles() {
  for (TBRControl *c : FSelection)
    ShowSelectionState(c, true);
}

void TDCFormDesigner::HideSingleHandles() {
  if (FSelection.size() == 1)
    ShowSelectionState(FSelection.front(), false);
}

void TDCFormDesigner::AddSilently(TBRControl *control) {
  // A control made where a freed one stood is not taken for it.
  DropGoneFromSelection();
  component::TComponent *target = control;
  AdjustSelectTarget(target);
  // Appends without a bracket, handles or notice, and without the tests of CanSelect. Inside a
  // caller's bracket the change is still found by the comparison in EndUpdate.
  if (auto *c = dynamic_cast<TBRControl *>(target); c && !IsSelected(c))
    AppendToSelection(c);
}

void TDCFormDesigner::AddToSelection(TBRControl *control) {
  DropGoneFromSelection();
  component::TComponent *target = control;
  AdjustSelectTarget(target);
  // Cast again because AdjustSelectTarget works on the component pointer; a result that is no
  // control becomes null, which CanSelect refuses.
  auto *c = dynamic_cast<TBRControl *>(target);
  if (!CanSelect(c))
    return;
  BeginUpdate();
  AppendToSelection(c);
  ShowSingleHandles();
  EndUpdate();
}

void TDCFormDesigner::RemoveFromSelection(TBRControl *control) {
  if (!IsSelected(control))
    return;
  BeginUpdate();
  // Taken off the list first and unmarked second, then the remaining controls are redrawn with the
  // new count.
  FSelection.erase(std::find(FSelection.begin(), FSelection.end(), control));
  ShowSelectionState(control, false);
  ShowSingleHandles();
  EndUpdate();
}

void TDCFormDesigner::ClearSelection() {
  if (FSelection.empty())
    return;
  BeginUpdate();
  // The marks go while the list still names the controls. An empty selection returned earlier, so
  // it opens no bracket and uses up no serial.
  for (TBRControl *c : FSelection)
    ShowSelectionState(c, false);
  FSelection.clear();
  EndUpdate();
}

// Tells the global listeners without any comparison; OnSelectionChanged is not called on this
// path.
void TDCFormDesigner::NotifySelectionChanged() { NotifySelectionListeners(*this); }

void TDCFormDesigner::SelectOnly(TBRControl *control) {
  // The outer bracket turns clearing and adding into one change, and selecting the control that
  // was already the single selection tells nobody. A null control just clears.
  BeginUpdate();
  ClearSelection();
  if (control) {
    control->ShowInDesigner();
    AddToSelection(control);
  }
  EndUpdate();
}

void TDCFormDesigner::SelectList(const std::vector<TBRControl *> &list) {
  BeginUpdate();
  ClearSelection();
  // Controls that AddToSelection refuses are left out, and the order is kept. The first one
  // matters: the arrow keys, Escape and ResolveInsertParent start from the front of the selection.
  for (TBRControl *c : list)
    AddToSelection(c);
  EndUpdate();
}

// ---- targets and limits ----

TBRControl *TDCFormDesigner::NavigationPanelOf(TBRControl *control) {
  // The walk starts at the control itself, so the panel is found from within as well as from its
  // own surface.
  for (auto *c = control; c; c = dynamic_cast<TBRControl *>(c->DesignParent()))
    if (c->Name() == "__NavigationPanel" || c->Name() == "__HNavigationPanel")
      return c;
  return nullptr;
}

TBRControl *TDCFormDesigner::ResolveTarget(TBRControl *control) const {
  // A click inside a navigation panel counts for the control that holds the panel. From there the
  // walk climbs to the nearest selectable control and gives null when there is none.
  if (TBRControl *panel = NavigationPanelOf(control))
    control = dynamic_cast<TBRControl *>(panel->DesignParent());
  while (control && !control->IsSelectableAtDesignTime())
    control = dynamic_cast<TBRControl *>(control->DesignParent());
  return control;
}

component::TComponent *TDCFormDesigner::FindContainerFor(TBRControl *control) const {
  // The control itself is tried first, so a container answers with itself; MouseDown corrects for
  // that where it needs the parent. A null control, or a chain without a container, ends at the
  // root.
  for (auto *c = control; c; c = dynamic_cast<TBRControl *>(c->DesignParent()))
    if (c->AcceptsChildren())
      return c;
  return FRoot;
}

TBRControl *TDCFormDesigner::FindMovableAncestor(TBRControl *control) const {
  // Other controls are dragged by their surface and get no move handle. The search begins with the
  // control itself and takes the nearest one that passes every test, with locks inherited from
  // ancestors counted by IsLocked.
  if (!control || !(control->AsContainer() || control->IsCompositePart()))
    return nullptr;
  for (auto *c = control; c; c = dynamic_cast<TBRControl *>(c->DesignParent()))
    if (c->NeedsMovingHandle() && c->IsSelectableAtDesignTime() && !c->IsCompositePart() && !IsLocked(c) &&
        !LockAll && ActionAllowed(c, atMove) && ActionAllowed(c, atSelect))
      return c;
  return nullptr;
}

TBRControl *TDCFormDesigner::OutermostFlowContainer(TBRControl *control) {
  if (!control || !(control->AsContainer() || dynamic_cast<controls::TBRSplitter *>(control)))
    return control;
  // Climbs as long as the parent lays its children out in a flow. With C in flow container B, B in
  // flow container A and A in a plain root, the result goes from C to B to A and stops there, so
  // dragging C moves A.
  TBRControl *result = control;
  for (auto *p = dynamic_cast<TBRControl *>(control->DesignParent()); p && controls::HasFlowLayout(p);
       p = dynamic_cast<TBRControl *>(p->DesignParent()))
    result = p;
  return result;
}

bool TDCFormDesigner::IsLockedByProperty(const TBRControl *control) {
  if (!control)
    return false;
  // A preview counts as locked whatever its properties say.
  if (control->IsPreview())
    return true;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*control);
  const component::TPropertyInfo *locked = cls ? cls->FindProperty("Locked") : nullptr;
  // A class that is not registered, or has no readable boolean property "Locked", is simply not
  // locked. The kind is tested first because std::get throws when the value does not hold an
  // int64_t.
  if (!locked || locked->Kind != component::TPropertyKind::pkBoolean || !locked->Get)
    return false;
  return std::get<int64_t>(locked->Get(*control)) != 0;
}

bool TDCFormDesigner::IsLocked(const TBRControl *control) const {
  // A lock on any ancestor holds for the controls inside it too.
  for (auto *c = control; c; c = dynamic_cast<const TBRControl *>(c->DesignParent()))
    if (IsLockedByProperty(c))
      return true;
  return false;
}

int TDCFormDesigner::HitTestHandle(QPoint point, TBRControl *&control) const {
  // Cleared first, so the caller gets null and 0 when there is no design window.
  control = nullptr;
  controls::gui::TWinContainerWidget *view = View();
  if (!view)
    return 0;
  uint8_t handle = 0;
  control = view->HandleAt(point, handle);
  return handle;
}

bool TDCFormDesigner::RefusedByControl(const component::TComponent *component, TActionSet actions) {
  const auto *control = dynamic_cast<const TBRControl *>(component);
  if (!control)
    return false;
  // The control has a say in moving and resizing alone; other actions, and components that are no
  // controls, are not refused here.
  return ((actions & ActionBit(atMove)) && !control->CanMoveAtDesignTime()) ||
         ((actions & ActionBit(atResize)) && !control->CanResizeAtDesignTime());
}

bool TDCFormDesigner::ActionAllowed(const component::TComponent *component, TActionType action) const {
  // Three parties must agree: the designer's general setting, the control, and the component's own
  // limit entry if it has one. A null component is not refused by the second, so MouseDown can ask
  // about a click on nothing.
  if (!(AllowedActions & ActionBit(action)) || RefusedByControl(component, ActionBit(action)))
    return false;
  const auto it = FLimits.find(component);
  return it == FLimits.end() || (it->second.Allowed & ActionBit(action));
}

TLimitInfoItem *TDCFormDesigner::FindLimit(const component::TComponent *component) {
  const auto it = FLimits.find(component);
  return it == FLimits.end() ? nullptr : &it->second;
}

// Returns the entry there is, or a new one with default values. Entries are keyed by address and
// SetRoot drops them all, so a limit has to be set again for a new design.
TLimitInfoItem &TDCFormDesigner::AddLimit(const component::TComponent *component) { return FLimits[component]; }

void TDCFormDesigner::RemoveLimit(const component::TComponent *component) { FLimits.erase(component); }

namespace {
template <class TList> bool ListsName(const TList &list, const std::string &name) {
  return std::any_of(list.begin(), list.end(), [&name](const std::string &entry) {
    // The sizes are compared first because this form of std::equal reads name for as long as entry
    // lasts. The casts are needed since std::tolower is undefined for negative char values.
    return entry.size() == name.size() && std::equal(entry.begin(), entry.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}
} // namespace

bool TDCFormDesigner::IsPropertyVisible(const component::TComponent *component, const std::string &propName) const {
  if (ListsName(HiddenProperties, propName))
    return false;
  const auto it = FLimits.find(component);
  return it == FLimits.end() || !ListsName(it->second.HiddenProps, propName);
}

bool TDCFormDesigner::PropertyEditAllowedByLimits(const component::TComponent *component,
                                                  const std::string &propName) const {
  // An empty name asks whether the component may be edited at all, as the double click in
  // MouseDown does, and so skips the handler and both lists.
  if (propName.empty())
    return true;
  // The handler can forbid but not permit: a true result still has to pass the designer's list and
  // the component's own.
  if (OnCanEditProperty) {
    bool allowed = true;
    OnCanEditProperty(*this, component, allowed, propName);
    if (!allowed)
      return false;
  }
  if (ListsName(ReadOnlyProperties, propName))
    return false;
  const auto it = FLimits.find(component);
  return it == FLimits.end() || !ListsName(it->second.ReadOnlyProps, propName);
}

bool TDCFormDesigner::CanEditProperty(const component::TComponent *component, const std::string &propName) const {
  if (!component || component == FRoot || !ActionAllowed(component, atEdit))
    return false;
  // The list of one entry is there to borrow the comparison of ListsName, which ignores case.
  if (NameReadOnly && ListsName(std::vector<std::string>{"Name"}, propName))
    return false;
  return PropertyEditAllowedByLimits(component, propName);
}

// ---- mouse ----

void TDCFormDesigner::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x,
                                int y) {
  if (OnMouseDown)
    OnMouseDown(*this, button, x, y, shift);
  TInsertionState &insertion = InsertionState();
  BeginUpdate();
  try {
    // While a zoom area is being drawn there is no target, so the press goes on to start a band
    // wherever it lands.
    TBRControl *target = insertion.ZoomArea ? nullptr : ResolveTarget(FMessageTarget);
    // The control under the mouse may hand the click to another one, depending on what is
    // selected; a waiting insertion needs the real target and skips this.
    if (target && insertion.InsertClassName.empty())
      target = target->ClickSelects([this](const TBRControl *c) { return IsSelected(c); });
    // With nothing selected there is nothing to extend, so Shift is dropped and the press acts as
    // a plain click, which can start a move.
    if (FSelection.empty())
      shift &= ~Qt::ShiftModifier;
    const bool withShift = shift & Qt::ShiftModifier;
    const bool withCtrl = shift & Qt::ControlModifier;
    bool startBand = false;
    if (button == Qt::RightButton) {
      CancelDrag();
      if (!target)
        ClearSelection();
      else if (FSelection.size() > 1 && IsSelected(target)) {
        // The selection keeps the target's siblings, the target first.
        std::vector<TBRControl *> list{target};
        for (TBRControl *c : FSelection)
          if (c != target && c->DesignParent() == target->DesignParent())
            list.push_back(c);
        SelectList(list);
      } else
        SelectOnly(target);
    } else if (button == Qt::LeftButton) {
      // Noted before the selection may be cleared below; afterwards it could no longer be told
      // whether a Shift click should remove the target.
      FClickedWasSelected = IsSelected(target);
      FInsertParent = FindContainerFor(target);
      const bool waiting = !insertion.InsertClassName.empty();
      const bool allowed = ActionAllowed(target, atSelect);
      const bool dbl = doubleClick && !withShift;
      // A plain click on a control that is already selected keeps the selection, so a whole group
      // can be dragged by any member. Ctrl clears in every case.
      if ((!dbl && allowed && !FClickedWasSelected && !withShift) || withCtrl)
        ClearSelection();
      // A double click without Shift goes no further than the edit handler and starts neither a
      // band nor a move.
      if (dbl) {
        if (target && CanEditProperty(target, {}) && OnEditComponent)
          OnEditComponent(*this, *target);
      } else if (target && !insertion.ZoomArea) {
        const bool movable = ActionAllowed(target, atMove);
        // Targets that cannot be moved as such. A plain one is selected and the press ends there;
        // one that takes children is selected and also starts a band, so its contents can be
        // picked or a new control drawn in it. With an insertion waiting over a control that takes
        // no children, the selection stays and a band starts.
        if ((!movable && !withShift && !withCtrl) || target->IsCompositePart()) {
          bool handles = false;
          if (!waiting || target->AcceptsChildren()) {
            if (allowed && !IsSelected(target))
              ClearSelection();
            AddToSelection(target);
            handles = !target->AcceptsChildren();
          }
          startBand = !handles;
        } else if (!withCtrl && allowed && !waiting) {
          // One locked control in the selection is enough to turn the move into a band, since the
          // group would be dragged together.
          bool band = LockAll || !movable || IsLocked(target) ||
                      std::any_of(FSelection.begin(), FSelection.end(), [this](TBRControl *c) { return IsLocked(c); });
          if (withShift && FClickedWasSelected) {
            RemoveFromSelection(target);
          } else {
            AddToSelection(target);
            if (!FSelection.empty()) {
              // For a control being selected the band works among its siblings. A container would
              // find itself here, so its parent is taken instead.
              FInsertParent = FindContainerFor(target);
              if (FInsertParent == target)
                FInsertParent = target->DesignParent();
              // A container in a flow moves with the outermost flow
              // container around it.
              if (TBRControl *outer = OutermostFlowContainer(target); outer != target)
                band = band || !ActionAllowed(outer, atMove) || IsLocked(outer);
              // A locked or unmovable target gets a band instead of a move.
              startBand = band && !withShift;
              if (!band && !withShift) {
                FMoving = true;
                FDropRefused = FMoveCancelled = false;
                BuildDragRects();
                FMouseDownX = x;
                FMouseDownY = y;
              }
            }
          }
        } else
          startBand = true;
      } else
        startBand = true;
      if (startBand) {
        // The band starts with no size. If the mouse is released without moving, InsertComponent
        // finds a rectangle of at most 10 pixels and uses the control's own size at this point.
        FBandStart = QPoint(x, y);
        FDragRect = QRect(FBandStart, QSize(0, 0));
        FRubberBanding = true;
      }
    }
  } catch (...) {
    // The drag and the bracket are closed before the exception goes on, or the designer would keep
    // ignoring keys, as KeyDown does while an update is open.
    CancelDrag();
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDCFormDesigner::BuildDragRects() {
  FDragRects.clear();
  for (TBRControl *c : FSelection) {
    if (!ActionAllowed(c, atMove))
      continue;
    TBRControl *moved = c;
    // A part that cannot be selected by itself is moved through the control that owns it.
    if (moved->IsCompositePart() && !moved->IsSelectableAtDesignTime())
      moved = moved->GetOwnerControl();
    moved = OutermostFlowContainer(moved);
    // Several selected controls can lead to the same moved one, for example two children of one
    // flow container. It gets one outline, so the drop moves and records it once.
    if (!moved || std::any_of(FDragRects.begin(), FDragRects.end(),
                              [moved](const TRectClass &r) { return r.Control == moved; }))
      continue;
    const QRect r = ControlRect(*moved);
    // Both rectangles start equal; Initial stays fixed for the whole drag and Current follows the
    // mouse. The first entry leads the snapping and the others copy its distance.
    FDragRects.push_back(TRectClass{r, moved, r});
  }
  FDragRectsReady = true;
}

void TDCFormDesigner::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseMove)
    OnMouseMove(*this, shift, x, y);
  if (FRubberBanding) {
    QPoint a = FBandStart, b(x, y);
    // A band that draws a new control has both corners on the grid; a band for selecting or
    // zooming follows the mouse exactly.
    if (!InsertionState().InsertClassName.empty() && SnapToGrid) {
      a = QPoint(SnapToGridStep(a.x(), FGridX), SnapToGridStep(a.y(), FGridY));
      b = QPoint(SnapToGridStep(b.x(), FGridX), SnapToGridStep(b.y(), FGridY));
    }
    // The corners are sorted, so a band can be drawn in any direction: from (40, 30) to (10, 50)
    // it is at (10, 30) and 30 by 20 in size.
    const QRect band(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    if (band == FDragRect)
      return;
    FDragRect = band;
    ShowOutlines();
    ShowInfoHint(std::to_string(band.width()) + " x " + std::to_string(band.height()), QPoint(x, y));
    return;
  }
  if (FMoving && !FDragRects.empty()) {
    // Qt does not confine the cursor: the point is kept inside the design
    // window instead.
    if (QWidget *view = View(); view && view->width() > 0 && view->height() > 0) {
      x = std::clamp(x, 0, view->width() - 1);
      y = std::clamp(y, 0, view->height() - 1);
    }
    // Measured from the press and not from the last event, so rounding in the snapping cannot add
    // up over a long drag.
    int dx = x - FMouseDownX, dy = y - FMouseDownY;
    // A press and release without a move in between moves nothing.
    const bool dragged = dx != 0 || dy != 0;
    if (dragged && SnapToGrid) {
      // The first outline's corner lands on the grid of its parent's client
      // area; the others keep their distance to it.
      const TRectClass &first = FDragRects.front();
      const controls::TPoint origin = ClientOrigin(first.Control->DesignParent());
      const double zoom = ZoomFactor();
      // At zoom 2 with an origin of 10, a step of 8, a start at pixel 100 and dx = 13: pixel 113
      // is 56.5, rounded to 56, less 10 gives 46. That snaps to 48, and (48 + 10) * 2 = 116 makes
      // dx 16.
      const int left = ToDesign(first.Initial.x() + dx) - origin.X;
      const int top = ToDesign(first.Initial.y() + dy) - origin.Y;
      dx = int(std::lround((SnapToGridStep(left, FGridX) + origin.X) * zoom)) - first.Initial.x();
      dy = int(std::lround((SnapToGridStep(top, FGridY) + origin.Y) * zoom)) - first.Initial.y();
    } else if (dragged && !controls::HasFlowLayout(FDragRects.front().Control->DesignParent())) {
      // The smart grid: the first outline snaps to its neighbours.
      const TRectClass &first = FDragRects.front();
      const QRect snapped = SnapToNeighbours(first.Initial.translated(dx, dy), first.Control, seAll);
      dx = snapped.x() - first.Initial.x();
      dy = snapped.y() - first.Initial.y();
    }
    // Ctrl keeps the drag horizontal, Shift vertical.
    if (shift & Qt::ControlModifier)
      dy = 0;
    if (shift & Qt::ShiftModifier)
      dx = 0;
    int minLeft = INT32_MAX, minTop = INT32_MAX;
    for (TRectClass &outline : FDragRects) {
      outline.Current = outline.Initial.translated(dx, dy);
      const controls::TPoint origin = ClientOrigin(outline.Control->DesignParent());
      // The hint shows the smallest left and the smallest top among the outlines, each in its own
      // parent's coordinates, so the two numbers can come from different controls.
      minLeft = std::min(minLeft, ToDesign(outline.Current.x()) - origin.X);
      minTop = std::min(minTop, ToDesign(outline.Current.y()) - origin.Y);
      // Made on the first move that moves: a click makes none.
      if (LiveMove && outline.Current != outline.Initial && !outline.Ghost)
        outline.Ghost = MakeGhost(*outline.Control, GhostFillColor);
      if (outline.Ghost)
        PlaceGhost(*outline.Ghost, outline.Current);
    }
    ShowOutlines();
    ShowDropMarker();
    ShowInfoHint(std::to_string(minLeft) + ", " + std::to_string(minTop), QPoint(x, y));
    RequestScroll(x, y);
  }
}

void TDCFormDesigner::RequestScroll(int x, int y) {
  // Without a handler a move does not scroll, and the timer is not started.
  if (!OnScrollRequest)
    return;
  // A square of 11 pixels centred on the mouse is asked to be in view. A null point as the answer
  // means nothing was scrolled; otherwise the timer takes over, so scrolling goes on while the
  // mouse rests.
  const QPoint scrolled = OnScrollRequest(*this, QRect(x - 5, y - 5, 11, 11));
  if (!scrolled.isNull() && FMoving && !FAutoScrollTimer->isActive())
    FAutoScrollTimer->start();
}

bool TDCFormDesigner::AutoScrolling() const { return FAutoScrollTimer->isActive(); }

void TDCFormDesigner::AutoScrollTick() {
  QWidget *view = View();
  // The move may have ended or the design window gone since the last tick, so the timer stops
  // itself.
  if (!FMoving || !view) {
    FAutoScrollTimer->stop();
    return;
  }
  // The mouse stays where it was while the design moved under it: the
  // same screen point is a new point of the design window.
  const QPoint at = view->mapFromGlobal(FGlobalPoint);
  // A replayed mouse move: it shifts the outlines to the new point and asks for scrolling again.
  MouseMove(FModifiers, at.x(), at.y());
}

void TDCFormDesigner::ShowDropMarker() {
  const TRectClass *first = FDragRects.empty() ? nullptr : &FDragRects.front();
  // Only the first outline decides. A marker makes sense in a flow layout, where the drop picks a
  // place in the order; elsewhere the outline itself shows the new position.
  auto *container = first ? dynamic_cast<controls::TBRContainer *>(first->Control->DesignParent()) : nullptr;
  if (!container || !controls::HasFlowLayout(container)) {
    ClearDropMarker();
    return;
  }
  // The marker is kept in the container, so the one left behind has to be cleared before another
  // is marked.
  if (container != FMarkedContainer)
    ClearDropMarker();
  const controls::TPoint origin = ClientOrigin(container);
  // The outline's corner in the container's own design units, as GetDropPosition and SetDropMarker
  // both take it.
  controls::TPoint point{ToDesign(first->Current.x()) - origin.X, ToDesign(first->Current.y()) - origin.Y};
  uint8_t side = 0;
  int index = first->Control->GetIndexInParent();
  if (!controls::GetDropPosition(first->Control, *container, point, true, side, index) || side == 0) {
    ClearDropMarker();
    return;
  }
  container->SetDropMarker(point.X, point.Y, side);
  FMarkedContainer = container;
}

void TDCFormDesigner::ClearDropMarker() {
  if (FMarkedContainer)
    FMarkedContainer->ClearDropMarker();
  FMarkedContainer = nullptr;
}

void TDCFormDesigner::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  bool moved = false;
  bool popup = false;
  BeginUpdate();
  try {
    if (OnMouseUp)
      OnMouseUp(*this, button, x, y, shift);
    if (FRubberBanding) {
      // Run once more with the release point, so the band or the outlines match where the button
      // came up. The same goes for a move below.
      MouseMove(shift, x, y);
      EndRubberBand();
    } else if (FMoving) {
      MouseMove(shift, x, y);
      DropSelection(moved);
    }
    if (button == Qt::RightButton) {
      popup = true;
      if (OnContextPopup)
        OnContextPopup(*this, shift, popup, x, y);
    }
  } catch (...) {
    CancelDrag();
    EndUpdate();
    throw;
  }
  // Closed before the menu opens and before Modified is told, so both meet a settled selection and
  // keys that work again.
  EndUpdate();
  if (popup)
    ShowContextMenu(x, y);
  if (moved)
    Modified();
}

void TDCFormDesigner::CancelDrag() {
  FAutoScrollTimer->stop();
  // Before the outlines are cleared: they hold the sole pointers to the ghosts of a move.
  FreeGhosts();
  ClearDropMarker();
  FreeGuideLines();
  // Remembered for a move alone, so that a DropSelection still to come moves nothing. The next
  // press on a movable control resets it.
  if (FMoving)
    FMoveCancelled = true;
  FRubberBanding = false;
  FMoving = false;
  FDragRects.clear();
  FDragRectsReady = false;
  FreeOutlines();
  HideInfoHint();
}

void TDCFormDesigner::EndRubberBand() {
  // Cleared before the action, so an insertion or selection that follows runs without a drag. A
  // zoom area goes before a waiting insertion, and the band selects when neither is pending.
  FRubberBanding = false;
  HideInfoHint();
  FreeOutlines();
  FDragRect = FDragRect.normalized();
  if (InsertionState().ZoomArea)
    ZoomToRectangle(FDragRect);
  else if (!InsertionState().InsertClassName.empty())
    InsertComponent(false);
  else
    SelectByRectangle();
}

void TDCFormDesigner::SelectByRectangle() {
  BeginUpdate();
  bool first = true;
  const controls::TControlList *list = controls::ChildListOf(FInsertParent ? FInsertParent : FRoot);
  // A band over the form selects nothing: only a container's children are
  // picked by a band that starts inside it.
  if (list && FInsertParent && FInsertParent != FRoot) {
    for (TBRControl *child : list->Children()) {
      // A child that cannot be selected itself stands for its nearest selectable ancestor, so
      // several children can lead to one control.
      TBRControl *c = ResolveTarget(child);
      if (!c || c->Loading() || IsSelected(c) || !c->IsSelectableAtDesignTime())
        continue;
      // Touching is enough; the control need not lie wholly inside the band.
      if (!ControlRect(*c).intersects(FDragRect))
        continue;
      if (first) {
        // The old selection goes when the first control is hit, so a band that hits nothing leaves
        // it as it is.
        ClearSelection();
        first = false;
      }
      AddToSelection(c);
    }
  }
  EndUpdate();
}

void TDCFormDesigner::DropSelection(bool &moved) {
  FAutoScrollTimer->stop();
  // Ghosts share the parent of the controls they stand for, so they are removed before the real
  // controls take their new places in it.
  FreeGhosts();
  FreeOutlines();
  FreeGuideLines();
  HideInfoHint();
  ClearDropMarker();
  moved = false;
  if (!FDragRects.empty() && !FDropRefused && !FMoveCancelled) {
    const TRectClass &first = FDragRects.front();
    // Judged by the first outline, since the others moved by the same distance. A press and
    // release in place records nothing and does not mark the design as modified.
    moved = first.Current.topLeft() != ControlRect(*first.Control).topLeft();
  }
  if (moved)
    for (const TRectClass &outline : FDragRects) {
      TBRControl *control = outline.Control;
      // Must come before ApplyDragRect, as it stores the bounds the control has now. MouseUp's
      // bracket gives the records of all moved controls one serial, so they are undone together.
      RecordBoundsOf(control);
      const controls::TPoint origin = ClientOrigin(control->DesignParent());
      const int left = ToDesign(outline.Current.x()) - origin.X;
      const int top = ToDesign(outline.Current.y()) - origin.Y;
      // The position comes from the outline and the size from the control, so zoom rounding cannot
      // change the size during a move.
      const controls::TRect rect = controls::BoundsRect(left, top, control->Width(), control->Height());
      control->ApplyDragRect(rect, controls::HasFlowLayout(control->DesignParent()) ? 2 : 1);
    }
  FDragRects.clear();
  FDragRectsReady = false;
  FMoving = FDropRefused = FMoveCancelled = false;
  ShowSingleHandles();
}

// ---- handle drags ----

void TDCFormDesigner::StartSizeDrag(TBRControl *control, int handle, QPoint at) {
  // A refusal leaves the handle at 0, so the moves that follow are treated as plain mouse moves.
  if (LockAll || IsLocked(control) || !ActionAllowed(control, atResize))
    return;
  FSizeHandle = handle;
  FSizeControl = control;
  FSizePopup = false;
  FSizeInitial = FSizeCurrent = ControlRect(*control);
  // A handle of an open popup resizes the popup's frame.
  auto *shape = dynamic_cast<controls::TCompositeShapeControl *>(control);
  if (shape && shape->GetPopupPart() && control->IsHandleInPopup(uint8_t(handle))) {
    controls::TRect own, popup;
    shape->GetShapeRects(own, popup, false, false);
    const controls::TPoint offset = control->GetDesignOffset();
    // The popup's rectangle is given beside the shape's own; subtracting the own corner and adding
    // the design offset puts it in place. An own left of 5, a popup left of 25 and an offset of 40
    // give 60, which is then zoomed if the control uses zoom.
    popup = controls::OffsetRect(popup, offset.X - own.Left, offset.Y - own.Top);
    if (control->UsesZoom())
      popup = controls::ZoomRect(popup, control->GetDesignZoom());
    FSizePopup = true;
    FSizeInitial = FSizeCurrent = ToQRect(popup);
  }
  FSizeStart = at;
}

void TDCFormDesigner::SizeDragTo(QPoint at) {
  if (!FSizeControl)
    return;
  const int dx = at.x() - FSizeStart.x(), dy = at.y() - FSizeStart.y();
  // Without a move of the mouse nothing is resized.
  if (dx == 0 && dy == 0) {
    // Back at the starting point the size is the initial one again, and EndSizeDrag sees no
    // change.
    FSizeCurrent = FDragRect = FSizeInitial;
    return;
  }
  int l = FSizeInitial.left(), t = FSizeInitial.top();
  // r and b lie one past the last pixel, unlike QRect::right() and bottom(). Left 10 and width 50
  // give r = 60; the call to SnapToNeighbours below therefore takes r - 1 = 59 to keep the width
  // at 50.
  int r = l + FSizeInitial.width(), b = t + FSizeInitial.height();
  // A corner handle moves two edges, a side handle one; the other edges keep their initial place.
  const bool left = FSizeHandle == 1 || FSizeHandle == 4 || FSizeHandle == 6;
  const bool right = FSizeHandle == 3 || FSizeHandle == 5 || FSizeHandle == 8;
  const bool top = FSizeHandle >= 1 && FSizeHandle <= 3;
  const bool bottom = FSizeHandle >= 6 && FSizeHandle <= 8;
  if (left)
    l += dx;
  if (right)
    r += dx;
  if (top)
    t += dy;
  if (bottom)
    b += dy;
  if (SnapToGrid) {
    // Only the moving edges snap.
    if (left)
      l = SnapToGridStep(l, FGridX);
    if (right)
      r = SnapToGridStep(r, FGridX);
    if (top)
      t = SnapToGridStep(t, FGridY);
    if (bottom)
      b = SnapToGridStep(b, FGridY);
  } else {
    const uint8_t edges = (left ? seLeft : 0) | (right ? seRight : 0) | (top ? seTop : 0) | (bottom ? seBottom : 0);
    const QRect snapped = SnapToNeighbours(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), FSizeControl, edges);
    l = snapped.left();
    t = snapped.top();
    r = snapped.left() + snapped.width();
    b = snapped.top() + snapped.height();
  }
  controls::TRect sized{l, t, r, b};
  // Ctrl keeps the control's aspect ratio.
  if ((FModifiers & Qt::ControlModifier) && FSizeControl->Width() > 0)
    sized = KeepAspectRatio(FSizeHandle, sized, double(FSizeControl->Height()) / FSizeControl->Width(),
                            FSizeInitial.width(), FSizeInitial.height());
  // Never below a grid step (or the control's own minimum).
  int minWidth = 0, minHeight = 0;
  // The larger of the control's minimum and the grid step counts, scaled to pixels: a minimum of
  // 20 with a step of 8 at zoom 1.5 gives 30. It comes after snapping and the ratio, so the limit
  // has the last word.
  FSizeControl->GetMinimumSize(minWidth, minHeight);
  const double zoom = ZoomFactor();
  sized = ApplySizeLimits(FSizeHandle, sized, int(std::lround(std::max(minWidth, FGridX) * zoom)),
                          int(std::lround(std::max(minHeight, FGridY) * zoom)));
  l = sized.Left;
  t = sized.Top;
  r = sized.Right;
  b = sized.Bottom;
  // Sorted, so the rectangle stays valid even if an edge was pulled past the opposite one.
  FSizeCurrent = QRect(QPoint(std::min(l, r), std::min(t, b)), QSize(std::abs(r - l), std::abs(b - t)));
  // Made on the first real move and then just placed again. A popup frame gets none, as the shadow
  // copies the control and not its popup.
  if (LiveMove && !FSizePopup) {
    if (!FSizeShadow)
      FSizeShadow = MakeGhost(*FSizeControl, ShadowFillColor);
    if (FSizeShadow)
      PlaceGhost(*FSizeShadow, FSizeCurrent);
  }
  // ShowOutlines draws this rectangle while a handle is held.
  FDragRect = FSizeCurrent;
  ShowOutlines();
  AddSizingDimensions(FSizeHandle, FSizeCurrent);
  ShowInfoHint(std::to_string(ToDesign(FSizeCurrent.width())) + " x " + std::to_string(ToDesign(FSizeCurrent.height())),
               at);
}

void TDCFormDesigner::EndSizeDrag(bool apply) {
  TBRControl *control = FSizeControl;
  const int handle = FSizeHandle;
  // The state is reset before any early return, so the drag is over whether or not its result is
  // applied; the copies above carry what is still needed.
  FSizeHandle = 0;
  FSizeControl = nullptr;
  FreeGhosts();
  FreeOutlines();
  FreeGuideLines();
  HideInfoHint();
  ClearSizingDimensions();
  if (!apply || !control || FSizeCurrent == FSizeInitial)
    return;
  BeginUpdate();
  // Stores the bounds before the change; a later call would record the new size as the old one.
  RecordBoundsOf(control);
  const controls::TPoint origin = ClientOrigin(control->DesignParent());
  if (FSizePopup) {
    // The control sizes its popup (and, at an aligned corner, itself) from
    // the dragged frame in its parent's pixels.
    FSizePopup = false;
    // Set before ApplyDragRect, which is given the frame but not the handle it was dragged by.
    control->SetHotHandle(uint8_t(handle));
    control->ApplyDragRect(controls::BoundsRect(ToDesign(FSizeCurrent.x()) - origin.X,
                                                ToDesign(FSizeCurrent.y()) - origin.Y,
                                                ToDesign(FSizeCurrent.width()), ToDesign(FSizeCurrent.height())),
                           1);
    ShowSingleHandles();
    EndUpdate();
    Modified();
    return;
  }
  // Each of the four numbers is rounded to design units separately, and only the position is taken
  // relative to the parent.
  control->SetBounds(ToDesign(FSizeCurrent.x()) - origin.X, ToDesign(FSizeCurrent.y()) - origin.Y,
                     ToDesign(FSizeCurrent.width()), ToDesign(FSizeCurrent.height()));
  ShowSingleHandles();
  EndUpdate();
  Modified();
}

// ---- ghosts of a live move ----

TBRControl *TDCFormDesigner::MakeGhost(TBRControl &control, int fill) {
  const component::TClassRegistry &registry = component::TClassRegistry::Instance();
  // A true copy is made just for controls that ask for it; otherwise a plain "Container" panel
  // stands in.
  const component::TClassInfo *copied = control.ShadowCopyRequired() ? registry.ClassOf(control) : nullptr;
  const component::TClassInfo *panel = registry.FindClass("Container");
  std::unique_ptr<component::TPersistent> made;
  // The copy is tried first and the panel second. A class that is missing, throws while being
  // created or makes no control is passed over, and when both fail no ghost is shown and the drag
  // goes on without one.
  for (const component::TClassInfo *cls : {copied, panel}) {
    if (!cls)
      continue;
    try {
      // Created without an owner, so the walk over the design's components does not find the ghost
      // and it cannot be selected.
      made.reset(cls->Create(nullptr));
    } catch (const std::exception &) {
      made.reset();
    }
    if (dynamic_cast<TBRControl *>(made.get()))
      break;
    made.reset();
  }
  auto *ghost = dynamic_cast<TBRControl *>(made.get());
  if (!ghost)
    return nullptr;
  // Not part of the design: no owner, no name, out of every layout.
  ghost->SetIsShadowCopy(true);
  if (made.get() && copied && registry.ClassOf(*ghost) == copied) {
    const std::string path = ComponentPath(*FRoot, control);
    // Copies the control's property values to the ghost. States of other paths, the name and the
    // bounds are left out, as the ghost must stay unnamed and is placed by PlaceGhost. Method
    // properties are skipped too, so the ghost calls none of the design's event handlers.
    for (const TPropertyState &state : TakePropertyStates(*FRoot, {&control})) {
      if (state.Path != path || state.Property == "Name" || state.Property == "Left" || state.Property == "Top" ||
          state.Property == "Width" || state.Property == "Height")
        continue;
      if (const component::TPropertyInfo *property = copied->FindProperty(state.Property);
          property && property->Kind == component::TPropertyKind::pkMethod)
        continue;
      RestorePropertyState(*FRoot, *ghost, state);
    }
  }
  ghost->SetColor(fill);
  ghost->SetBorderColor(GhostBorderColor);
  ghost->SetOpacity(GhostOpacity);
  // Parenting raises child and layout events in the watched widgets; the flag keeps eventFilter
  // from acting on them. It has to be reset on the failing path as well, where the ghost is still
  // held by made and is deleted on return.
  FInOwnMessage = true;
  try {
    ghost->SetParentControl(control.DesignParent());
  } catch (const std::exception &) {
    FInOwnMessage = false;
    return nullptr;
  }
  FInOwnMessage = false;
  // From here the ghost belongs to the outline or to FSizeShadow, and FreeGhosts deletes it.
  made.release();
  ghost->SetBounds(control.Left(), control.Top(), control.Width(), control.Height());
  ghost->ChangeZOrder(3);
  return ghost;
}

void TDCFormDesigner::PlaceGhost(TBRControl &ghost, const QRect &rect) {
  // The outline is in window pixels and the ghost's bounds are in its parent's design units, so
  // the same conversion is used as for the final drop.
  const controls::TPoint origin = ClientOrigin(ghost.DesignParent());
  ghost.SetBounds(ToDesign(rect.x()) - origin.X, ToDesign(rect.y()) - origin.Y, ToDesign(rect.width()),
                  ToDesign(rect.height()));
}

std::vector<TBRControl *> TDCFormDesigner::Ghosts() const {
  std::vector<TBRControl *> ghosts;
  for (const TRectClass &outline : FDragRects)
    if (outline.Ghost)
      ghosts.push_back(outline.Ghost);
  return ghosts;
}

void TDCFormDesigner::FreeGhosts() {
  for (TRectClass &outline : FDragRects) {
    delete outline.Ghost;
    // Nulled after the delete, because the outlines can live on and Ghosts would otherwise hand
    // out dead pointers.
    outline.Ghost = nullptr;
  }
  delete FSizeShadow;
  FSizeShadow = nullptr;
}

// ---- outlines and hints ----

void TDCFormDesigner::ShowOutlines() {
  QWidget *view = View();
  if (!view)
    return;
  std::vector<QRect> rects;
  // A band and a handle drag have one rectangle, a move has one for each moved control.
  if (FRubberBanding || FSizeHandle != 0)
    rects.push_back(FDragRect);
  else
    for (const TRectClass &outline : FDragRects)
      rects.push_back(outline.Current);
  // Outlines of a design window that went are made again.
  FOutlines.erase(std::remove_if(FOutlines.begin(), FOutlines.end(),
                                 [view](const QPointer<QRubberBand> &o) { return !o || o->parentWidget() != view; }),
                  FOutlines.end());
  // The outlines are a pool: more are made when there are too few, and those left over are hidden
  // for later use.
  while (FOutlines.size() < rects.size()) {
    auto *outline = new QRubberBand(QRubberBand::Rectangle, view);
    // Without this the outline under the cursor would take the mouse events and the drag would
    // stop following.
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    FOutlines.push_back(outline);
  }
  for (size_t i = 0; i < FOutlines.size(); ++i) {
    if (i < rects.size()) {
      FOutlines[i]->setGeometry(rects[i]);
      FOutlines[i]->show();
    } else
      FOutlines[i]->hide();
  }
}

void TDCFormDesigner::FreeOutlines() {
  // The pointers are guarded: an outline deleted along with its design window reads as null here,
  // and deleting null does nothing.
  for (QPointer<QRubberBand> &outline : FOutlines)
    delete outline.data();
  FOutlines.clear();
}

void TDCFormDesigner::ShowInfoHint(const std::string &text, QPoint at) {
  if (!ShowHints)
    return;
  QWidget *view = View();
  if (!view)
    return;
  // A hint left in a former design window is deleted; that nulls the guarded pointer, and the next
  // block makes one in the current window.
  if (FInfoHint && FInfoHint->parentWidget() != view)
    delete FInfoHint.data();
  if (!FInfoHint) {
    FInfoHint = new QLabel(view);
    FInfoHint->setObjectName("InfoHint");
    FInfoHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    FInfoHint->setStyleSheet("QLabel { background: #FFFFE1; border: 1px solid #767676; padding: 1px 3px; }");
  }
  FInfoHint->setText(QString::fromStdString(text));
  FInfoHint->adjustSize();
  FInfoHint->move(at + QPoint(12, 16));
  FInfoHint->show();
  FInfoHint->raise();
}

std::string TDCFormDesigner::InfoHintText() const {
  // Asks isHidden and not isVisible, so the text is also given while the window around the hint is
  // not on screen.
  return FInfoHint && !FInfoHint->isHidden() ? FInfoHint->text().toStdString() : std::string();
}

void TDCFormDesigner::HideInfoHint() {
  if (FInfoHint)
    FInfoHint->hide();
}

// ---- keys ----

void TDCFormDesigner::Nudge(int key, bool move, int step) {
  std::vector<TBRControl *> list;
  // Controls that may not be moved or resized are left out and the rest go on, whereas one locked
  // control among the rest stops the whole step.
  for (TBRControl *c : FSelection)
    if (ActionAllowed(c, move ? atMove : atResize))
      list.push_back(c);
  if (list.empty() || LockAll ||
      std::any_of(list.begin(), list.end(), [this](TBRControl *c) { return IsLocked(c); }))
    return;
  BeginUpdate();
  for (TBRControl *c : list) {
    // Before SetBounds, so the old place is kept. The bracket gives all controls one serial and so
    // one undo step.
    RecordBoundsOf(c);
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    if (move) {
      l += dx;
      t += dy;
    } else {
      // Left and Up shrink, Right and Down grow, and the size stops at 0.
      w = std::max(0, w + dx);
      h = std::max(0, h + dy);
    }
    c->SetBounds(l, t, w, h);
  }
  ShowSingleHandles();
  EndUpdate();
  Modified();
}

void TDCFormDesigner::SelectNearest(int key) {
  if (FSelection.empty())
    return;
  TBRControl *from = FSelection.front();
  const controls::TControlList *siblings = controls::ChildListOf(from->DesignParent());
  if (!siblings)
    return;
  // The nearest edge beyond the control's own on that side; comparisons
  // are strict, so of equal candidates the first in child order wins.
  const int left = from->Left(), top = from->Top(), right = left + from->Width(), bottom = top + from->Height();
  TBRControl *best = nullptr;
  // The start value lies at the far end of the direction, so the first candidate on the right side
  // beats it. For Up and Left it is 0, so a control whose far edge is at or below 0 is not found.
  int bestEdge = key == Qt::Key_Up || key == Qt::Key_Left ? 0 : 100000;
  for (TBRControl *c : siblings->Children()) {
    if (c == from || !c->IsSelectableAtDesignTime() || !c->IsShownAtDesignTime())
      continue;
    // Just the axis of the key counts, not how far a sibling is off to the side. With a top of 100
    // and siblings ending at 40 and 80, Up takes the one ending at 80, the nearer edge.
    int edge = 0;
    bool nearer = false;
    switch (key) {
    case Qt::Key_Up:
      edge = c->Top() + c->Height();
      nearer = edge < top && edge > bestEdge;
      break;
    case Qt::Key_Down:
      edge = c->Top();
      nearer = edge > bottom && edge < bestEdge;
      break;
    case Qt::Key_Left:
      edge = c->Left() + c->Width();
      nearer = edge < left && edge > bestEdge;
      break;
    default:
      edge = c->Left();
      nearer = edge > right && edge < bestEdge;
      break;
    }
    if (nearer) {
      best = c;
      bestEdge = edge;
    }
  }
  if (best && CanSelect(best))
    SelectOnly(best);
}

void TDCFormDesigner::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  // A key that arrives while an update is open is left alone, as the selection may be half
  // changed.
  if (IsUpdating())
    return;
  if (OnKeyDown)
    OnKeyDown(*this, key, shift);
  // The handler can use up the key by setting it to 0, and nothing further happens.
  if (key == 0)
    return;
  const bool dragging = FRubberBanding || FMoving || FSizeHandle != 0;
  if (dragging && key != Qt::Key_Escape)
    return;
  // Compared as a whole, so Ctrl+Shift+C is not taken as a copy.
  const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) {
    if (key == Qt::Key_C)
      CopySelection();
    else if (key == Qt::Key_V)
      PasteSelection();
    else
      CutSelection();
    key = 0;
    return;
  }
  if (IsArrow(key)) {
    // Normally an arrow selects the neighbour, Ctrl moves by 1, Shift resizes by 1 and Ctrl+Shift
    // moves by a grid step. CtrlResizeMoveShortcuts reverses the meaning of Ctrl: the plain arrow
    // then moves by 1 and Ctrl+arrow selects.
    bool step = shift & Qt::ControlModifier;
    if (CtrlResizeMoveShortcuts)
      step = !step;
    if (!(shift & Qt::ShiftModifier)) {
      if (step)
        Nudge(key, true, 1);
      else
        SelectNearest(key);
    } else if (step)
      Nudge(key, true, key == Qt::Key_Left || key == Qt::Key_Right ? FGridX : FGridY);
    else
      Nudge(key, false, 1);
    key = 0;
    return;
  }
  switch (key) {
  case Qt::Key_Escape:
    // Escape undoes one level at a time: a handle drag, then a band or move, and with no drag it
    // selects the nearest selectable parent, clearing the selection when there is none.
    if (FSizeHandle != 0)
      EndSizeDrag(false);
    else if (FRubberBanding || FMoving)
      CancelDrag();
    else if (!FSelection.empty()) {
      auto *parent = dynamic_cast<TBRControl *>(FSelection.front()->DesignParent());
      TBRControl *target = ResolveTarget(parent);
      if (target)
        SelectOnly(target);
      else
        ClearSelection();
    }
    key = 0;
    break;
  case Qt::Key_Delete:
    if (shift & Qt::ShiftModifier)
      CutSelection();
    else if (!FSelection.empty())
      DeleteSelection();
    key = 0;
    break;
  case Qt::Key_Insert:
    if (shift & Qt::ShiftModifier)
      PasteSelection();
    else if (shift & Qt::ControlModifier)
      CopySelection();
    key = 0;
    break;
  // Used up without an action, so the focused widget does not react to them in the design.
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Backspace:
    key = 0;
    break;
  default:
    break;
  }
}

// ---- context menu ----

void TDCFormDesigner::BuildEditMenu() {
  // Built on first use and kept until the destructor deletes it. The lambdas capture this, which
  // is sound because the menu goes with the designer.
  if (FEditMenu)
    return;
  FEditMenu = new QMenu();
  FEditMenu->setObjectName("EditMenu");
  for (const char *caption : {"Align To &Grid", "Bring To &Front", "Send To &Back", "-", "&Align...", "&Size...",
                              "Scal&e..."}) {
    if (std::string(caption) == "-") {
      FEditMenu->addSeparator();
      continue;
    }
    QAction *action = FEditMenu->addAction(QString::fromUtf8(caption));
    // The caption is also the command. RunEditCommand compares it exactly, ampersand and dots
    // included, so a changed caption must be changed there and in the designer verbs that pass it.
    const std::string command = caption;
    QObject::connect(action, &QAction::triggered, [this, command] { RunEditCommand(command); });
  }
}

void TDCFormDesigner::RunEditCommand(const std::string &command) {
  // A handler, if set, takes over the three commands that open a dialog; the built-in dialogs are
  // the fallback.
  if (OnEditCommand && (command == "&Align..." || command == "&Size..." || command == "Scal&e...")) {
    OnEditCommand(*this, command);
    return;
  }
  if (command == "&Align...") {
    int horz = 0, vert = 0;
    if (ShowAlignDialog(FForm ? FForm->window() : nullptr, horz, vert))
      Align(horz, vert);
  } else if (command == "&Size...") {
    int width = -1, height = -1;
    if (ShowSizeDialog(FForm ? FForm->window() : nullptr, width, height))
      MakeSameSize(width, height);
  } else if (command == "Scal&e...") {
    bool ok = false;
    // Starts at 100 and accepts 25 to 400 per cent; 150 is passed on as a factor of 1.5.
    // Cancelling leaves ok false and the design alone.
    const int percent = QInputDialog::getInt(FForm ? FForm->window() : nullptr, "Scale", "Scaling factor (%):", 100, 25,
                                             400, 1, &ok);
    if (ok)
      ScaleDesign(percent / 100.0);
  } else if (command == "Align To &Grid")
    AlignToGrid();
  else if (command == "Bring To &Front")
    SetStackOrder(3);
  else if (command == "Send To &Back")
    SetStackOrder(0);
  else if (OnEditCommand)
    OnEditCommand(*this, command);
}

QMenu *TDCFormDesigner::EditMenu() {
  BuildEditMenu();
  return FEditMenu;
}

void TDCFormDesigner::ShowComponentMenu(TBRControl *control, int x, int y) {
  if (!control)
    return;
  // The menu's commands work on the selection, so the control has to be the single one selected
  // before the menu opens.
  if (!IsSelected(control) || FSelection.size() != 1)
    SelectOnly(control);
  ShowContextMenu(x, y);
  // The handle shows pressed while its menu is open.
  if (QMenu *menu = FLastContextMenu; menu && menu->isVisible()) {
    controls::SetSmartTagMenuOpen(true);
    control->InvalidateHandleArea(controls::HandleSmartTag);
    // The menu can be the same object each time, so the connection ends after one use; otherwise
    // each opening would add another. With the menu as context it also ends when the menu is
    // deleted.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] {
      controls::SetSmartTagMenuOpen(false);
      if (FForm)
        FForm->update();
    }, Qt::SingleShotConnection);
  }
}

void TDCFormDesigner::ShowContextMenu(int x, int y) {
  QMenu *menu = PopupMenu;
  // The standard edit menu takes the place of PopupMenu, and is made here if it does not exist
  // yet.
  if (UseStandardEditMenu) {
    BuildEditMenu();
    menu = FEditMenu;
  }
  FLastContextMenu = menu;
  QWidget *view = View();
  if (!menu || !view)
    return;
  ++ContextMenuCount;
  // popup returns at once and does not wait for a choice, which is why ShowComponentMenu can test
  // afterwards whether the menu is visible.
  menu->popup(view->mapToGlobal(QPoint(x, y)));
}

// ---- insertion ----

void TDCFormDesigner::ResolveInsertParent() {
  // The first selected control decides: itself if it takes children, else the nearest ancestor
  // that does. The handler is asked last and can change the result.
  if (!FSelection.empty())
    FInsertParent = FindContainerFor(FSelection.front());
  else
    FInsertParent = FRoot;
  if (OnGetInsertParent)
    OnGetInsertParent(*this, FInsertParent);
}

TBRControl *TDCFormDesigner::InsertComponent(bool center) {
  TInsertionState &insertion = InsertionState();
  component::TComponent *parent = FInsertParent ? FInsertParent : FRoot;
  std::string className = insertion.InsertClassName;
  const controls::TWebControlInfo *info = controls::WebControlFactory().FindControlClass(className);
  // A refused or unknown class returns null before anything has changed, while a failure during
  // creation is thrown to the caller.
  if (!(Options & 2) || !ActionAllowed(parent, atInsertInto) || !info || !info->ControlClass)
    return nullptr;
  BeginUpdate();
  FInserting = true;
  TBRControl *control = nullptr;
  try {
    const controls::TPoint origin = ClientOrigin(parent);
    // The root becomes the owner whatever the parent is, so OwnsDeep finds the control and it can
    // be selected.
    component::TPersistent *made = info->ControlClass->Create(FRoot);
    control = dynamic_cast<TBRControl *>(made);
    if (!control) {
      delete made;
      throw std::runtime_error("Class " + className + " is no control");
    }
    // The waiting style, else the "Default" one the theme gives the class,
    // before the control's own initialisation.
    if (!insertion.InsertStyleName.empty() || control->HasNamedStyle({}))
      control->ApplyStyleRecursive(insertion.InsertStyleName, false);
    // An adapted control made here takes the adapter being inserted.
    if (auto *adapted = dynamic_cast<controls::TAdaptedControl *>(control)) {
      adapted->SetAdapterName(insertion.AdapterName);
      adapted->SetAdaptedControlName(insertion.AdaptedControlName);
    }
    // A control written as a script takes its class's defaults file; a
    // widget its design's controls.
    auto *widget = dynamic_cast<controls::TWidgetControl *>(control);
    if (auto *custom = dynamic_cast<controls::TBRCustomControl *>(control))
      custom->LoadDefaults();
    // A container set starts with its ribbon and first page.
    if (auto *set = dynamic_cast<controls::TWebContainerSet *>(control))
      set->InitializeInserted();
    // A menu bar starts with its first menu.
    if (auto *bar = dynamic_cast<controls::TWebMenuBar *>(control))
      bar->InitializeInserted();
    std::string base = insertion.InsertAltName.empty() ? className : insertion.InsertAltName;
    // A leading T goes only when a capital follows: "TButton" gives "Button", while "Table" stays
    // whole.
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't') && std::isupper(static_cast<unsigned char>(base[1])))
      base.erase(0, 1);
    std::string name;
    // Counts up until MakeUniqueName returns the proposal unchanged, so the first free number is
    // taken: with Button1 in use the control becomes Button2.
    for (int n = 1; name.empty() || controls::MakeUniqueName(*control, name) != name; ++n)
      name = base + std::to_string(n);
    control->SetName(name);
    ClearSelection();
    const double zoom = ZoomFactor();
    int left, top, width = control->Width(), height = control->Height();
    // A rectangle of 10 pixels or less in either direction counts as a click: the control keeps
    // its own size and just the corner is used.
    if (FDragRect.width() <= 10 || FDragRect.height() <= 10) {
      left = int(std::lround(FDragRect.x() / zoom)) - origin.X;
      top = int(std::lround(FDragRect.y() / zoom)) - origin.Y;
    } else {
      left = ToDesign(FDragRect.x()) - origin.X;
      top = ToDesign(FDragRect.y()) - origin.Y;
      width = ToDesign(FDragRect.width());
      height = ToDesign(FDragRect.height());
    }
    if (center) {
      int clientWidth = FRoot->Width(), clientHeight = FRoot->Height();
      if (auto *p = dynamic_cast<TBRControl *>(parent)) {
        clientWidth = p->Width();
        clientHeight = p->Height();
      }
      // Half of the space left over: in a parent 400 wide a control 100 wide starts at 150. One
      // larger than its parent starts at 0 and not at a negative place.
      left = std::max(0, (clientWidth - width) / 2);
      top = std::max(0, (clientHeight - height) / 2);
    }
    // Events raised by placing the control are not the user's, so the filter is held off; the
    // catch block resets the flag as well.
    FInOwnMessage = true;
    control->SetBounds(left, top, width, height);
    control->SetParentControl(parent);
    control->ChangeZOrder(3);
    FInOwnMessage = false;
    // The document keeps the design its widget was placed with.
    if (widget)
      widget->AfterDesignerCreation();
    AddToSelection(ResolveTarget(control));
  } catch (...) {
    FInOwnMessage = false;
    // No half-made control stays in the design.
    if (control) {
      // The address leaves the selection before the control is deleted, so closing the bracket
      // does not hand a dead pointer to the listeners.
      FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), control), FSelection.end());
      delete control;
    }
    FInserting = false;
    EndUpdate();
    throw;
  }
  FInserting = false;
  EndUpdate();
  if (OnComponentCreated)
    OnComponentCreated(*this, *control);
  // Recorded once the control has its final name, as the undo step refers to it by name.
  RecordInsertion(control);
  Modified();
  return control;
}

TBRControl *TDCFormDesigner::InsertAt(const std::string &className, component::TComponent *parent, int x, int y) {
  InsertionState().InsertClassName = className;
  if (parent) {
    FInsertParent = parent;
    const controls::TPoint origin = ClientOrigin(parent);
    const double zoom = ZoomFactor();
    // An empty rectangle makes InsertComponent use the control's own size. The point is turned
    // into pixels and back there: x = 20 with an origin of 10 at zoom 2 gives 60, and 60 / 2 - 10
    // is 20 again.
    FDragRect = QRect(int(std::lround((x + origin.X) * zoom)), int(std::lround((y + origin.Y) * zoom)), 0, 0);
  } else {
    const int w = int(std::lround(FRoot->Width() * ZoomFactor()));
    const int h = int(std::lround(FRoot->Height() * ZoomFactor()));
    FDragRect = QRect(w / 2 - 28, h / 2 - 28, 0, 0);
    // Without a given parent the rectangle lies near the middle of the root, and the parent comes
    // from the selection or the handler.
    ResolveInsertParent();
  }
  return InsertComponent(false);
}

TBRControl *TDCFormDesigner::CreateComponent(const std::string &className, component::TComponent *parent,
                                             const QRect &bounds) {
  TInsertionState &insertion = InsertionState();
  // The insertion state and the drag fields are borrowed as parameters for InsertComponent, so an
  // insertion the user has waiting must be put back on both the normal and the failing path.
  const std::string savedClass = insertion.InsertClassName, savedAlt = insertion.InsertAltName;
  component::TComponent *savedParent = FInsertParent;
  const QRect savedRect = FDragRect;
  insertion.InsertClassName = className;
  insertion.InsertAltName.clear();
  FInsertParent = parent;
  // With a null parent the given bounds are not used: the rectangle stays as it was and
  // InsertComponent falls back to the root.
  if (parent) {
    const controls::TPoint origin = ClientOrigin(parent);
    const double zoom = ZoomFactor();
    // Scaled to pixels because InsertComponent expects a dragged band. Bounds that come to 10
    // pixels or less in a direction are therefore read as a click and give way to the control's
    // own size.
    FDragRect = QRect(int(std::lround((bounds.x() + origin.X) * zoom)), int(std::lround((bounds.y() + origin.Y) * zoom)),
                      int(std::lround(bounds.width() * zoom)), int(std::lround(bounds.height() * zoom)));
  }
  TBRControl *made = nullptr;
  try {
    made = InsertComponent(false);
  } catch (...) {
    insertion.InsertClassName = savedClass;
    insertion.InsertAltName = savedAlt;
    FInsertParent = savedParent;
    FDragRect = savedRect;
    throw;
  }
  insertion.InsertClassName = savedClass;
  insertion.InsertAltName = savedAlt;
  FInsertParent = savedParent;
  FDragRect = savedRect;
  return made;
}

// ---- undo record ----

void TDCFormDesigner::RecordBounds(TBRControl *control, const controls::TRect &rect) {
  // A step finds its control by name and not by pointer, so a control without a name cannot be
  // recorded. The rectangle passed in is the one to return to.
  if (FUndoSuspended || !control || control->Name().empty())
    return;
  TUndoInfo step;
  step.Kind = 0;
  step.Name = control->Name();
  step.Serial = FChangeSerial;
  step.Bounds = rect;
  PushUndo(std::move(step));
}

void TDCFormDesigner::RecordBoundsOf(TBRControl *control) {
  if (!control)
    return;
  RecordBounds(control, control->BoundsRect());
  // A popup part is sized through its control: one step holds both.
  auto *composite = dynamic_cast<controls::TCompositeControl *>(control);
  TBRControl *popup = composite ? composite->GetPopupPart() : nullptr;
  // RecordBounds may have recorded nothing, so the last step is checked to be a bounds step of
  // this very control; otherwise the popup's bounds could be attached to another control's step.
  if (popup && !FUndoSuspended && !FUndoList.empty() && FUndoList.back().Kind == 0 && FUndoList.back().Name == control->Name()) {
    FUndoList.back().HasPopupBounds = true;
    FUndoList.back().PopupBounds = popup->BoundsRect();
  }
}

// Holds just the kind and the name, as there are no earlier bounds to keep for a control that is
// new.
void TDCFormDesigner::RecordInsertion(TBRControl *control) {
  if (FUndoSuspended || !control || control->Name().empty())
    return;
  TUndoInfo step;
  step.Kind = 2;
  step.Name = control->Name();
  step.Serial = FChangeSerial;
  PushUndo(std::move(step));
}

} // namespace bravel::designers::gui
