// TDCFormDesigner: the interactive designer of one design surface. It sits
// on the surface's widgets as an event filter and turns their mouse and
// key events into selection, rubber band, insertion, moving, resizing,
// nudging and context menus, with an undo record of each change.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QLabel>
#include <QRect>
#include <QRubberBand>

#include "controls/Geometry.h"
#include "controls/LayoutTypes.h"
#include "editor/CodeDesignerBase.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"

class QMenu;
class QTimer;
class QWidget;

namespace bravel::editor {
class TAbstractCodeDesignerInterface;
}

namespace bravel::rtl {
class TStream;
}

namespace bravel::controls {
class TBRControl;
class TBRContainer;
class TBRWinContainer;
namespace gui {
class TWinContainerWidget;
}
} // namespace bravel::controls

namespace bravel::designers::gui {

// Rounds value to the nearest multiple of step, halves to the even multiple
// (with 8: 12 -> 16, 13 -> 16, 20 -> 16, 28 -> 32).
int SnapToGridStep(int value, int step);

// What a designer may do with a component; the designer-wide set and each
// component's limit item hold a set of these.
enum TActionType : uint8_t { atSelect, atMove, atResize, atDelete, atInsertInto, atShow, atEdit, atPaste };
using TActionSet = uint16_t;
constexpr TActionSet ActionBit(TActionType action) { return TActionSet(1u << action); }
inline constexpr TActionSet AllActions = 0xFF;

// A component's limits: the actions allowed on it and the properties the
// inspector hides or shows read-only for it.
struct TLimitInfoItem {
  TActionSet Allowed = AllActions;
  std::set<std::string> HiddenProps;
  std::set<std::string> ReadOnlyProps;
};

// One recorded property value of a grouped change: the component's path,
// the property ("Font.Size" inside an owned object) and its value (a
// component reference as the referenced component's name).
struct TPropertyState {
  std::string Path;
  std::string Property;
  component::TValue Value;
};

// One undo record: 0 bounds (Name, Bounds left, top, right, bottom in its
// parent), 1 deleted (Name of the design parent, Stream the component),
// 2 inserted (Name), 3 property state (Name the change's name, Paths the
// recorded components, States their values before the change), 4 split
// (Name the container), 5 merge (Name the container, SplitState its split
// direction, the component streams of its splitter and two panes). Records
// sharing a serial undo together; a property state is a step of its own.
struct TUndoInfo {
  int Kind = 0;
  std::string Name;
  int Serial = 0;
  controls::TRect Bounds{};
  // Kind 0 of a control with a popup part: the popup's bounds as well.
  bool HasPopupBounds = false;
  controls::TRect PopupBounds{};
  bool LayoutChange = false;
  std::string Stream;
  std::vector<std::string> Paths;
  std::vector<TPropertyState> States;
  uint8_t SplitState = 0;
  std::string SplitterStream, FirstPaneStream, SecondPaneStream;
  // Kinds 4 and 5: the pane a merge removes (1 the first, 2 the second).
  int MergedPane = 2;
};

// The published values of components and the components they own (owned
// objects such as fonts by "Object.Property"), taken and put back for undo.
// Component references are kept by name and found again from the root.
std::vector<TPropertyState> TakePropertyStates(const component::TComponent &root,
                                               const std::vector<component::TComponent *> &components);
// Puts recorded values back; components or properties gone are skipped.
void RestorePropertyStates(component::TComponent &root, const std::vector<TPropertyState> &states);
// Puts one recorded value into the given component (references found from
// the root).
void RestorePropertyState(component::TComponent &root, component::TComponent &component, const TPropertyState &state);
// A component's path from the root: the names from the root's child down,
// joined by ","; an unnamed one as its index among its owner's components.
std::string ComponentPath(const component::TComponent &root, const component::TComponent &component);
component::TComponent *FindComponentByPath(component::TComponent &root, const std::string &path);
// The placeholder a space in a component's name stands as on the clipboard.
inline constexpr char NameSpacePlaceholder[] = "ZjXqK";

// The outline of a control being moved, in window pixels, with its ghost
// while the designer moves live.
struct TRectClass {
  QRect Current;
  controls::TBRControl *Control = nullptr;
  QRect Initial;
  controls::TBRControl *Ghost = nullptr;
};

// The colours of what a live move or resize shows (red in the low byte):
// a moved control's ghost and a resized control's shadow, both at 40 %.
inline constexpr int GhostFillColor = 140 | (160 << 8) | (220 << 16);
inline constexpr int ShadowFillColor = 100 | (130 << 8) | (220 << 16);
inline constexpr int GhostBorderColor = 0x800000;
inline constexpr int GhostOpacity = 40;

// The process-wide insertion state the ribbon's insert actions set and
// every designer reads: the class waiting to be inserted (run-time class
// name), the base of its name, the style it gets, the zoom-area mode and
// the adapted control to insert.
struct TInsertionState {
  std::string InsertClassName;
  std::string InsertAltName;
  std::string InsertStyleName;
  bool ZoomArea = false;
  std::string AdapterName;
  std::string AdaptedControlName;
};
TInsertionState &InsertionState();

// The clipboard format of designs copied in a designer (a MIME type of
// our own): one zero-terminated text. A copy puts the same text as plain
// text beside it.
inline constexpr char DesignClipboardFormat[] = "application/x-bravel-objects";

class TDCFormDesigner;
// Those who hear every designer's selection changes (the object
// inspector), process-wide: after the designer's own OnSelectionChanged,
// and when a designer takes a new design. Main thread. Answers an id for
// RemoveSelectionListener.
using TSelectionListener = std::function<void(TDCFormDesigner &designer)>;
int AddSelectionListener(TSelectionListener listener);
void RemoveSelectionListener(int id);

// The designer of one surface: created by the host, given the design root
// and the surface's widget (the designed form) and activated; it filters
// the events of the form and every widget inside it while active.
// Coordinates named "screen" in its operations are pixels of the design
// window (controls::gui::TWinContainerWidget). Main thread only.
class TDCFormDesigner : public QObject {
public:
  TDCFormDesigner(controls::TBRWinContainer &root, QWidget &form);
  ~TDCFormDesigner() override;

  controls::TBRWinContainer &Root() const { return *FRoot; }
  QWidget &Form() const { return *FForm; }
  // The form, nullptr once it is gone (its going deactivates the designer).
  QWidget *FormWidget() const { return FForm; }
  // Every designer of the process, oldest first.
  static const std::vector<TDCFormDesigner *> &AllDesigners();
  // Draws the selection marks and handles again (after LockAll changed).
  void RefreshSelectionMarks() { ShowSingleHandles(); }
  // The design window inside the form (the surface makes a new one when it
  // takes a new design: SetRoot follows it).
  controls::gui::TWinContainerWidget *View() const;
  void SetRoot(controls::TBRWinContainer &root);
  double ZoomFactor() const;

  bool Active() const { return FActive; }
  void SetActive(bool value);

  // --- update bracket: the selection event fires once, at the outermost end
  bool IsUpdating() const { return FUpdateCount > 0; }
  void BeginUpdate();
  bool EndUpdate();

  // --- selection, in the order selected
  // Controls freed behind the designer's back (a band put away) have left
  // it by the time it is read.
  const std::vector<controls::TBRControl *> &Selection() const {
    DropGoneFromSelection();
    return FSelection;
  }
  bool IsSelected(const controls::TBRControl *control) const;
  void SelectOnly(controls::TBRControl *control);
  void SelectList(const std::vector<controls::TBRControl *> &list);
  void AddToSelection(controls::TBRControl *control);
  void AddSilently(controls::TBRControl *control);
  void RemoveFromSelection(controls::TBRControl *control);
  void ClearSelection();
  bool CanSelect(const controls::TBRControl *control) const;
  // Tells the selection's listeners again: a part of the design changed
  // what they show without a change of the selection (a sub-form's
  // section picked on a page).
  void NotifySelectionChanged();

  // --- targets
  controls::TBRControl *ResolveTarget(controls::TBRControl *control) const;
  // The design parent that receives children (a container that accepts
  // them, else the root).
  component::TComponent *FindContainerFor(controls::TBRControl *control) const;
  controls::TBRControl *FindMovableAncestor(controls::TBRControl *control) const;
  bool IsLocked(const controls::TBRControl *control) const;
  static bool IsLockedByProperty(const controls::TBRControl *control);
  static controls::TBRControl *NavigationPanelOf(controls::TBRControl *control);
  // A container or splitter inside flow layouts: the outermost of the flow
  // containers around it (what moves); anything else: itself.
  static controls::TBRControl *OutermostFlowContainer(controls::TBRControl *control);
  // The handle 1 to 10 under a window point and its control; 0 for none.
  int HitTestHandle(QPoint point, controls::TBRControl *&control) const;

  // --- limits (the permission model): designer-wide and per component
  TActionSet AllowedActions = AllActions;
  // Also refused: moving a control that cannot move at design time, and
  // sizing one that cannot be sized.
  bool ActionAllowed(const component::TComponent *component, TActionType action) const;
  static bool RefusedByControl(const component::TComponent *component, TActionSet actions);
  TLimitInfoItem *FindLimit(const component::TComponent *component);
  TLimitInfoItem &AddLimit(const component::TComponent *component);
  void RemoveLimit(const component::TComponent *component);
  virtual bool IsPropertyVisible(const component::TComponent *component, const std::string &propName) const;
  bool CanEditProperty(const component::TComponent *component, const std::string &propName) const;
  // Properties no component may change or show in the inspector (names
  // compare ignoring case), the host's veto and the name's own lock.
  std::vector<std::string> ReadOnlyProperties, HiddenProperties;
  bool NameReadOnly = false;
  std::function<void(const TDCFormDesigner &, const component::TComponent *, bool &, const std::string &)>
      OnCanEditProperty;
  // An empty name is allowed; else the host's veto, the designer's list and
  // the component's limit item decide.
  bool PropertyEditAllowedByLimits(const component::TComponent *component, const std::string &propName) const;

  // --- input (window pixels)
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y);
  virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // Sets key to 0 when handled.
  virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
  virtual void DropSelection(bool &moved);
  virtual void SelectByRectangle();
  void EndRubberBand();
  // Ends a move or rubber band without changing anything.
  void CancelDrag();
  virtual void ShowContextMenu(int x, int y);
  // A press on a control's action handle: the control alone selected, its
  // context menu at the point.
  void ShowComponentMenu(controls::TBRControl *control, int x, int y);
  virtual void ZoomToRectangle(const QRect &) {}
  virtual void AdjustSelectTarget(component::TComponent *&) {}
  virtual void ClearSizingDimensions() {}
  virtual void AddSizingDimensions(int, const QRect &) {}

  // --- insertion
  controls::TBRControl *InsertComponent(bool center);
  controls::TBRControl *InsertAt(const std::string &className, component::TComponent *parent, int x, int y);
  controls::TBRControl *CreateComponent(const std::string &className, component::TComponent *parent,
                                        const QRect &bounds);
  void ResolveInsertParent();

  // --- undo record
  void RecordBounds(controls::TBRControl *control, const controls::TRect &rect);
  void RecordBoundsOf(controls::TBRControl *control);
  void RecordInsertion(controls::TBRControl *control);
  // Recorded before a container is split in two panes or merged back:
  // undoing a split merges its second pane away, undoing a merge brings
  // the panes (with what they held) and the splitter back.
  void RecordSplit(controls::TBRContainer *container, int mergedPane = 2);
  void RecordMerge(controls::TBRContainer *container, int mergedPane = 2);
  // Splits the container in two panes as one undo step; nothing when it is
  // split already.
  void SplitContainer(controls::TBRContainer &container, controls::TSplitDirection direction);
  const std::vector<TUndoInfo> &UndoList() const { return FUndoList; }
  const std::vector<TUndoInfo> &RedoList() const { return FRedoList; }
  // Undo and redo act only while enabled (the component designer enables
  // them); each takes back the last step: the records sharing its serial.
  bool UndoEnabled = false;
  bool CanUndo() const { return !FUndoList.empty(); }
  bool CanRedo() const { return !FRedoList.empty(); }
  void Undo();
  void Redo();
  // A grouped change: the components' published values before it are
  // recorded at the outermost BeginChange and kept at its EndChange when
  // something changed. With merge, a change of the same name in the same
  // update bracket joins the last step.
  void BeginChange(const std::vector<component::TComponent *> &components, bool merge, const std::string &name);
  void BeginChangeOf(component::TComponent *component) { BeginChange({component}, false, {}); }
  void EndChange();
  // The undo list never holds more records than the limit (the oldest go).
  int UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(int limit);
  void ClearUndo() {
    FUndoList.clear();
    FRedoList.clear();
  }

  // --- clipboard and deletion
  // The selected top-level components (a part as its composite, a child of
  // a selected control with it) as the designer's clipboard document.
  std::string SelectionAsText();
  void CopySelection();
  // Copy, then delete.
  void CutSelection();
  // The clipboard's design (the designer's format, else plain text) read
  // into the insert parent.
  void PasteSelection();
  // Reads the objects of a design text (the clipboard document or component
  // text) into the insert parent: a taken name becomes the class's name and
  // the first free number, the first object of a repeated paste steps by a
  // grid step, each is selected, reported and recorded; OnPasted then
  // decides whether they stay. A failure ends the paste silently, keeping
  // what was read. The pasted top-level controls.
  std::vector<controls::TBRControl *> PasteText(const std::string &text);
  // The deletable selection: parts as their composites, nothing inside
  // another entry twice.
  void DeleteSelection();
  void DeleteComponents(const std::vector<controls::TBRControl *> &list, bool record);
  void RecordDeletion(controls::TBRControl *control);
  // The clipboard's design text, empty when it holds none.
  static std::string ClipboardText();
  bool Pasting() const { return FPasting; }

  void Modified();
  bool IsModified = false;
  // Bit 0: deletion allowed; bit 1: insertion and paste allowed.
  uint8_t Options = 3;

  // --- hints: "W x H" while a band is dragged, "L, T" while moving
  bool ShowHints = true;
  std::string InfoHintText() const;
  void HideInfoHint();

  // --- options
  int GridX() const { return FGridX; }
  int GridY() const { return FGridY; }
  // The step never falls below 2.
  void SetGridX(int value) { FGridX = std::max(2, value); }
  void SetGridY(int value) { FGridY = std::max(2, value); }
  bool SnapToGrid = false;
  bool LockAll = false;
  // While controls are moved or resized, a translucent ghost of each (a
  // copy of its kind when it asks for one, else a plain panel) shows where
  // it will land; the controls take their place at the drop.
  bool LiveMove = false;
  // The ghosts shown now (moving) and the resize's shadow (or null).
  std::vector<controls::TBRControl *> Ghosts() const;
  controls::TBRControl *SizeShadow() const { return FSizeShadow; }
  // The environment's option that swaps the meaning of Ctrl with the arrows.
  bool CtrlResizeMoveShortcuts = false;
  bool UseStandardEditMenu = false;
  // The host's menu, used when UseStandardEditMenu is off.
  QMenu *PopupMenu = nullptr;
  // The menu last popped up (the standard edit menu or the host's).
  QMenu *LastContextMenu() const { return FLastContextMenu; }
  // The standard edit items, made on first use.
  QMenu *EditMenu();
  // How many context menus popped up.
  int ContextMenuCount = 0;

  // --- state
  bool RubberBanding() const { return FRubberBanding; }
  bool Moving() const { return FMoving; }
  bool SizingHandle() const { return FSizeHandle != 0; }
  const QRect &DragRect() const { return FDragRect; }
  component::TComponent *InsertParent() const { return FInsertParent; }
  void SetInsertParent(component::TComponent *parent) { FInsertParent = parent; }

  // --- events
  std::function<void(TDCFormDesigner &)> OnSelectionChanged;
  std::function<void(TDCFormDesigner &)> OnModified;
  std::function<void(TDCFormDesigner &, component::TComponent *&)> OnGetInsertParent;
  std::function<void(TDCFormDesigner &, controls::TBRControl &)> OnComponentCreated;
  std::function<void(TDCFormDesigner &, Qt::MouseButton, int, int, Qt::KeyboardModifiers)> OnMouseDown;
  std::function<void(TDCFormDesigner &, Qt::KeyboardModifiers, int, int)> OnMouseMove;
  std::function<void(TDCFormDesigner &, Qt::MouseButton, int, int, Qt::KeyboardModifiers)> OnMouseUp;
  std::function<void(TDCFormDesigner &, int &, Qt::KeyboardModifiers)> OnKeyDown;
  // May veto the context menu (allow starts true).
  std::function<void(TDCFormDesigner &, Qt::KeyboardModifiers, bool &, int, int)> OnContextPopup;
  // After a paste, with the pasted components and everything nested in
  // them: false discards the paste.
  std::function<bool(TDCFormDesigner &, const std::vector<component::TComponent *> &)> OnPasted;
  // A control about to be deleted.
  std::function<void(TDCFormDesigner &, controls::TBRControl &)> OnRemoveNotify;
  // A double click on a control other than the limit: the component
  // editor's default action (for web controls, the default event handler).
  std::function<void(TDCFormDesigner &, controls::TBRControl &)> OnEditComponent;
  // The edit menu's "&Align..." and "&Size..." dialogs; "Scal&e..." has
  // no action.
  std::function<void(TDCFormDesigner &, const std::string &)> OnEditCommand;
  // A standard edit item by its caption: align to grid, bring to front and
  // send to back run here, the dialogs through OnEditCommand.
  void RunEditCommand(const std::string &command);

  // --- arrangement (each move or resize recorded as one undo step)
  // Align codes of designers/DesignGeometry.h per direction; the first
  // selected control is the reference, the selection first kept to its
  // parent.
  void Align(int horz, int vert);
  // Size codes of designers/DesignGeometry.h for width and height.
  void MakeSameSize(int widthCode, int heightCode);
  void AlignToGrid();
  // 0 send to back, 1 send backward, 2 bring forward, 3 bring to front.
  void SetStackOrder(int code);
  void SelectAll();
  // Every control of the form, children before their parents, takes its
  // width and height times the factor (rounded); positions stay; one step.
  void ScaleDesign(double factor);
  // The controls with a tab order inside the first selected control's
  // container (else the form), in their tab order; ApplyTabOrder numbers
  // them from 0 in the order given, one undo step. EditTabOrder asks the
  // order in the "Edit Tab Order" dialog.
  std::vector<controls::TBRControl *> TabOrderControls() const;
  void ApplyTabOrder(const std::vector<controls::TBRControl *> &ordered);
  void EditTabOrder();
  // Unselects every control whose container differs from the given one's
  // (with at least two selected).
  void LimitSelectionToParentOf(controls::TBRControl *control);
  void LimitSelectionToFirstParent();

  // --- names: a component (nullptr: the form) given a new name. The name
  // must be free and a valid name ("Form name can not be empty" for the
  // form); ComponentRenamed then carries it into the code with the handlers
  // named after the component. A refused name raises with the checker's
  // text and the old name stays.
  void RenameComponent(component::TComponent *component, const std::string &newName);
  // A component got a name for the first time (old name empty), lost it
  // (new name empty) or took another one; nothing while loading. A new name
  // must be valid and no reserved word of CodeLanguage; the code designer
  // then adds, drops or renames its field and renames the handlers named
  // after it, and the events follow (without a code designer only the
  // events). Raises with the checker's text, changing nothing.
  void ComponentRenamed(component::TComponent *component, const std::string &oldName, const std::string &newName);
  // The same for a component of any item's code (a module's controls);
  // true when events took new handler names.
  static bool CarryRename(editor::TAbstractCodeDesignerInterface *code, int language, component::TComponent &component,
                          const std::string &oldName, const std::string &newName);
  // The code designer of the item the design belongs to (none: the handler
  // names live in the design's events only) and the item's language
  // (0 Pascal, 1 Basic, 2 C#, 3 Java).
  std::function<editor::TAbstractCodeDesignerInterface *()> OnGetCodeDesigner;
  editor::TAbstractCodeDesignerInterface *CodeDesigner() const { return OnGetCodeDesigner ? OnGetCodeDesigner() : nullptr; }
  int CodeLanguage = 0;
  // After the designer changed the code (a rename, a new handler).
  std::function<void(TDCFormDesigner &)> OnCodeChanged;
  // While loading, renames reach neither the code nor the handler names.
  void BeginLoading() { ++FLoadingCount; }
  void EndLoading() { FLoadingCount = std::max(0, FLoadingCount - 1); }
  bool IsLoading() const { return FLoadingCount > 0; }
  // A control as the code designer sees it.
  static editor::TDesignedComponent DescribeComponent(const controls::TBRControl &control);

  // --- handlers: the code's when there is a code designer, else the names
  // the design's events hold.
  bool MethodExists(const std::string &name) const;
  // The name a new handler of the component's event gets: its name and the
  // event's without "On" ("Button1" and "OnClick": "Button1Click").
  static std::string DefaultHandlerName(const component::TComponent &component, const std::string &eventName);
  // Writes the handler's stub into the code when it lacks it (the event's
  // side, Sender: TObject); show places the caret in it. True when the
  // handler exists afterwards.
  bool CreateMethod(const std::string &name, component::TComponent *component, const std::string &eventName,
                    bool show);
  void ShowMethod(const std::string &name);
  // Every handler an event of the root or of a component it owns names,
  // with that component and event, in the registry's property order.
  struct TAssignedEventInfo {
    component::TComponent *Component = nullptr;
    std::string EventName;
  };
  std::vector<std::pair<std::string, TAssignedEventInfo>> GetEventMethods() const;
  // The handlers an event may name, sorted, each once: those of the
  // component's event's type (the sender's without one).
  std::vector<std::string> GetMethods(const component::TComponent *component = nullptr,
                                      const std::string &eventName = {}) const;
  // A component of the design as its component stream.
  void WriteComponent(component::TComponent &component, rtl::TStream &stream) const;
  // The handlers of the component's events whose names begin with the old
  // name (ignoring case) take the new name in its place.
  static void RenameEventHandlers(component::TComponent &component, const std::string &oldName,
                                  const std::string &newName);

  // --- permissions: the host's veto, the limit item, the designer's set;
  // moving and resizing are refused while everything or the control is
  // locked, or the control refuses them. The designed form ignores limit
  // items.
  bool AreActionsAllowed(const component::TComponent *component, TActionSet actions) const;
  bool IsActionAllowed(const component::TComponent *component, TActionType action) const;
  std::function<void(const TDCFormDesigner &, const component::TComponent *, bool &, TActionType)> OnActionAllowed;

  // --- the smart grid: while a move or resize is dragged (without
  // SnapToGrid, Alt not held) the rectangle snaps to its neighbours' edges
  // within the threshold (keeping a gap of KeepAway beside them) and guide
  // lines show where, above the design window.
  int SmartGridThreshold = 15;
  int SmartGridKeepAway = 6;
  // The guide lines shown (X alignment, Y alignment, X gap, Y gap); hidden
  // or null when not needed.
  std::vector<QWidget *> GuideLines() const;

  // --- auto-scroll: while controls are moved, the host is asked to bring
  // the drag point (widened by 5 pixels on each side, design-window pixels)
  // into view; it answers by how far the design window moved. Once it
  // scrolled, the move goes on every 200 ms at the last mouse point (the
  // timer calls AutoScrollTick) until the move ends.
  std::function<QPoint(TDCFormDesigner &, const QRect &)> OnScrollRequest;
  bool AutoScrolling() const;
  void AutoScrollTick();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // An editor the designer lays over the design (the in-place editor): its
  // keys and mouse events are its own, not the design's.
  void SetOwnEditor(QWidget *editor) { FOwnEditor = editor; }
  bool IsInOwnEditor(const QWidget *widget) const;
  // Installs the filter on a widget and everything inside it.
  void Watch(QObject *object);
  // Routes one event; true when the designer consumed it.
  bool FilterDesignMessage(QWidget *widget, QEvent *event);
  QPoint WindowPoint(QWidget *widget, QPoint local) const;
  // Window pixels to design units and back.
  int ToDesign(int pixels) const;
  QRect ControlRect(const controls::TBRControl &control) const;
  controls::TPoint ClientOrigin(const component::TComponent *parent) const;
  void ShowSelectionState(controls::TBRControl *control, bool selected);
  void ShowSingleHandles();
  void HideSingleHandles();
  void BuildDragRects();
  void ShowOutlines();
  void FreeOutlines();
  void ShowInfoHint(const std::string &text, QPoint at);
  void StartSizeDrag(controls::TBRControl *control, int handle, QPoint at);
  void SizeDragTo(QPoint at);
  void EndSizeDrag(bool apply);
  void Nudge(int key, bool move, int step);
  void SelectNearest(int key);
  void BuildEditMenu();
  // The form's cursor at a window point: a cross while a class waits or in
  // zoom-area mode, the sizing cursor over a handle, else none.
  void UpdateFormCursor(QPoint at);
  // While controls are dragged inside a flow container, its marker shows
  // where the first of them would land; cleared when the drag ends.
  void ShowDropMarker();
  void ClearDropMarker();
  // Snaps a window rectangle by the smart grid (edges: designers'
  // TSnapEdges) and shows its guide lines; answers the snapped rectangle.
  QRect SnapToNeighbours(const QRect &rect, controls::TBRControl *moved, uint8_t edges);
  void HideGuideLines();
  void FreeGuideLines();

  controls::TBRWinContainer *FRoot;
  QPointer<QWidget> FForm;
  bool FActive = false;
  int FUpdateCount = 0;
  int FChangeSerial = 0;
  mutable std::vector<controls::TBRControl *> FSelection;
  // Weak references of the controls selected, which tell the ones freed
  // since without a walk of the design; one of a control no longer
  // selected is forgotten at the next drop.
  mutable std::vector<component::TComponentRef<controls::TBRControl>> FSelectionRefs;
  std::vector<controls::TBRControl *> FSelectionAtBegin;
  void DropGoneFromSelection() const;
  void AppendToSelection(controls::TBRControl *control);
  QRect FDragRect;
  QPoint FBandStart;
  component::TComponent *FInsertParent = nullptr;
  std::vector<TRectClass> FDragRects;
  int FMouseDownX = 0, FMouseDownY = 0;
  int FGridX = 8, FGridY = 8;
  std::vector<TUndoInfo> FUndoList, FRedoList;
  std::map<const component::TComponent *, TLimitInfoItem> FLimits;
  bool FRubberBanding = false;
  bool FMoving = false;
  bool FDragRectsReady = false;
  bool FDropRefused = false;
  bool FMoveCancelled = false;
  bool FClickedWasSelected = false;
  bool FInOwnMessage = false;
  bool FInserting = false;
  bool FInUndoRedo = false;
  bool FPasting = false;
  std::string FLastPastedName;
  int FPasteCascadeCount = 0;
  bool FUndoSuspended = false;
  int FUndoLimit = 32;
  int FChangeNesting = 0;
  std::vector<component::TComponent *> FChangeComponents;
  std::vector<TPropertyState> FChangeBefore;
  bool FChangeJoins = false;
  // Appends a record, dropping the oldest beyond the limit; a record made
  // outside undo and redo empties the redo list.
  void PushUndo(TUndoInfo step);
  void ApplyUndoRecords(std::vector<TUndoInfo> &list);
  // Reads one component stream into parent (a taken name becomes the
  // class's name and a free number); the control read, never null.
  controls::TBRControl *ReadControlStream(const std::string &bytes, component::TComponent *parent,
                                          std::set<std::string> &taken, std::string &readingName,
                                          bool parentFirst = false);
  // A control and what it holds as a component stream, names with spaces
  // as the placeholder.
  static std::string ControlStream(controls::TBRControl &control);
  // The upper-cased names the design holds.
  std::set<std::string> TakenNames() const;
  // The merged container split again as the record says.
  void RestoreSplit(controls::TBRContainer &container, const TUndoInfo &step);
  // A control about to go (deep: with what it holds) leaves the selection,
  // the limits and the designer's pointers.
  void ForgetControl(component::TComponent *component, bool deep);
  // The sizing handle being dragged (1 to 8) on its control.
  int FSizeHandle = 0;
  controls::TBRControl *FSizeControl = nullptr;
  QRect FSizeInitial, FSizeCurrent;
  // The handle being dragged resizes the control's open popup.
  bool FSizePopup = false;
  QPoint FSizeStart;
  // The control under the event being routed (nullptr: the form).
  controls::TBRControl *FMessageTarget = nullptr;
  // The global point and buttons of the mouse event being routed.
  QPoint FGlobalPoint;
  Qt::MouseButtons FButtons;
  // Children of the design window: gone with it when the surface takes a
  // new design.
  std::vector<QPointer<QRubberBand>> FOutlines;
  QPointer<QLabel> FInfoHint;
  QMenu *FEditMenu = nullptr;
  QMenu *FLastContextMenu = nullptr;
  controls::TBRContainer *FMarkedContainer = nullptr;
  QPointer<QWidget> FOwnEditor;
  std::vector<QPointer<QWidget>> FGuideLines;
  QTimer *FAutoScrollTimer = nullptr;
  int FLoadingCount = 0;
  controls::TBRControl *FSizeShadow = nullptr;
  // A ghost of the control in its design parent, in front; fill its colour.
  controls::TBRControl *MakeGhost(controls::TBRControl &control, int fill);
  // Places a ghost at a window rectangle of its parent.
  void PlaceGhost(controls::TBRControl &ghost, const QRect &rect);
  void FreeGhosts();
  // Asks the host to scroll towards a drag point; starts the timer when it did.
  void RequestScroll(int x, int y);
  // The keys held at the mouse event being routed.
  Qt::KeyboardModifiers FModifiers;
};

} // namespace bravel::designers::gui
