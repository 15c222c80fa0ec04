// The form designer's arrangement commands (align, same size, grid,
// stacking, select all), its permission answers and the smart grid's guide
// lines.
#include "designers/gui/FormDesigner.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QApplication>
#include <QWidget>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/DesignGeometry.h"
#include "designers/gui/ArrangeDialogs.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers::gui {

using controls::TBRControl;

namespace {

// A control's container for the selection rule: its parent when that is a
// control, else the form.
const component::TComponent *ContainerOf(const TBRControl *control, const component::TComponent *root) {
  // The cast only tests the type. A control whose parent is no control gets root as its container,
  // so all such controls count as siblings.
  component::TComponent *parent = control->DesignParent();
  return dynamic_cast<TBRControl *>(parent) ? parent : root;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
// Bits above the third byte are dropped.
QColor GuideColor(uint32_t color) { return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)); }

// Built from position and size, because QRect's own right() and bottom() lie one pixel short of x
// + width and y + height.
QRect ToQRect(const controls::TRect &r) { return QRect(r.Left, r.Top, controls::RectWidth(r), controls::RectHeight(r)); }
controls::TRect ToTRect(const QRect &r) { return controls::BoundsRect(r.x(), r.y(), r.width(), r.height()); }

} // namespace

// ---- names ----

void TDCFormDesigner::RenameEventHandlers(component::TComponent &component, const std::string &oldName,
                                          const std::string &newName) {
  // An empty old name would match the start of every handler, and an empty new one would cut the
  // prefix off, so neither changes anything.
  if (oldName.empty() || newName.empty())
    return;
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(component);
  if (!cls)
    return;
  for (const component::TPropertyInfo *property : cls->Properties()) {
    // Handlers are held as method names in string values. A property that can't be both read and
    // written is passed over.
    if (property->Kind != component::TPropertyKind::pkMethod || !property->Get || !property->Set)
      continue;
    const component::TValue value = property->Get(component);
    const auto *handler = std::get_if<std::string>(&value);
    // The prefix is compared without regard to case, and the length test comes first so that a
    // handler shorter than the old name can't match.
    if (!handler || handler->size() < oldName.size() ||
        rtl::UpperCase(handler->substr(0, oldName.size())) != rtl::UpperCase(oldName))
      continue;
    // Only the prefix is replaced: with "Button1" renamed to "OkButton", "Button1Click" becomes
    // "OkButtonClick". The rest keeps its spelling.
    property->Set(component, component::TValue(newName + handler->substr(oldName.size())));
  }
}

void TDCFormDesigner::RenameComponent(component::TComponent *component, const std::string &newName) {
  // A null component stands for the form. Other components may have their name cleared; the form
  // may not.
  if (!component || component == FRoot) {
    if (newName.empty())
      throw rtl::Exception("Form name can not be empty");
    component = FRoot;
  }
  const std::string oldName = component->Name();
  // The comparison is exact, so a change of case alone still counts as a rename, while the same
  // name leaves the design unmodified.
  if (newName == oldName)
    return;
  if (!newName.empty()) {
    std::string message;
    if (!foundation::ValidateIdentifier(newName, message, false))
      throw rtl::Exception(message);
    // Finding the component itself is no clash; only a different holder of the name stops the
    // rename.
    for (const component::TComponent *c : {static_cast<const component::TComponent *>(FRoot)})
      if (const component::TComponent *other = c->FindComponent(newName); other && other != component)
        throw rtl::Exception("A component named " + newName + " already exists");
  }
  // Called after all checks and before SetName: a refused name has changed nothing yet, and the
  // component still carries its old name during this call.
  ComponentRenamed(component, oldName, newName);
  component->SetName(newName);
  Modified();
}

// ---- permissions ----

bool TDCFormDesigner::AreActionsAllowed(const component::TComponent *component, TActionSet actions) const {
  // The answer narrows in stages: the event handler, the component's own limits, the designer-wide
  // set, then the locks. A refusal at one stage is never lifted by a later one.
  bool allowed = true;
  if (OnActionAllowed)
    for (int a = 0; a < 8 && allowed; ++a)
      if (actions & (1u << a)) {
        // Starts as true, so a handler that doesn't touch the answer permits the action. Each
        // requested action is asked separately until one is refused.
        bool answer = true;
        OnActionAllowed(*this, component, answer, TActionType(a));
        allowed = answer;
      }
  // The form answers to the event handler alone; limits, AllowedActions and locks below apply to
  // other components.
  if (component == FRoot)
    return allowed;
  // Every requested bit must be in the allowed mask: a request of 5 against a mask of 1 leaves 4
  // and is refused. A component without an entry has no limits of its own.
  if (allowed)
    if (const auto it = FLimits.find(component); it != FLimits.end())
      allowed = (actions & ~it->second.Allowed) == 0;
  if (allowed)
    allowed = (actions & ~AllowedActions) == 0;
  // Locks concern moving and resizing only, but a request that combines one of these with other
  // actions is refused as a whole.
  if (allowed && (actions & (ActionBit(atMove) | ActionBit(atResize)))) {
    const auto *control = dynamic_cast<const TBRControl *>(component);
    if (LockAll || (control && IsLocked(control)) || RefusedByControl(component, actions))
      allowed = false;
  }
  return allowed;
}

bool TDCFormDesigner::IsActionAllowed(const component::TComponent *component, TActionType action) const {
  // These two refusals come from the control's own state and are final: OnActionAllowed isn't
  // asked about them.
  if (const auto *control = dynamic_cast<const TBRControl *>(component); control && component != FRoot) {
    if (action == atInsertInto && !control->AcceptsChildren())
      return false;
    if (action == atDelete && control->IsPreview())
      return false;
  }
  return AreActionsAllowed(component, ActionBit(action));
}

// ---- selection ----

void TDCFormDesigner::SelectAll() {
  // Goes through the form's direct children only, and adds to the present selection without
  // clearing it first.
  const controls::TControlList *list = controls::ChildListOf(FRoot);
  if (!list)
    return;
  BeginUpdate();
  for (TBRControl *child : list->Children())
    if (TBRControl *c = ResolveTarget(child); c && CanSelect(c))
      AddToSelection(c);
  EndUpdate();
}

namespace {
// Returns a property only when it is an integer that can be read and written. Callers rely on
// this: they call Get and Set unchecked and take the value with std::get<int64_t>, which throws on
// another type.
const component::TPropertyInfo *TabOrderProperty(const TBRControl &control) {
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(control);
  const component::TPropertyInfo *property = cls ? cls->FindProperty("TabOrder") : nullptr;
  return property && property->Get && property->Set && property->Kind == component::TPropertyKind::pkInteger
             ? property
             : nullptr;
}
} // namespace

std::vector<TBRControl *> TDCFormDesigner::TabOrderControls() const {
  // Without a selection the form's children are listed, otherwise those of the container found for
  // the first selected control's parent.
  component::TComponent *container = FRoot;
  if (!FSelection.empty())
    container = FindContainerFor(dynamic_cast<TBRControl *>(FSelection.front()->DesignParent()));
  std::vector<std::pair<int64_t, TBRControl *>> found;
  if (const controls::TControlList *children = controls::ChildListOf(container))
    for (TBRControl *c : children->Children())
      if (const component::TPropertyInfo *property = TabOrderProperty(*c))
        found.emplace_back(std::get<int64_t>(property->Get(*c)), c);
  // The sort is stable, so controls with equal tab orders keep their order in the child list.
  std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<TBRControl *> list;
  for (const auto &entry : found)
    list.push_back(entry.second);
  return list;
}

void TDCFormDesigner::ApplyTabOrder(const std::vector<TBRControl *> &ordered) {
  const std::vector<component::TComponent *> changed(ordered.begin(), ordered.end());
  BeginUpdate();
  // Opened before the first property is set and closed after the last, so the whole renumbering
  // lies inside one change.
  BeginChange(changed, false, {});
  // Numbers run from 0 without gaps. The index advances only when a property is set, so a control
  // without a usable TabOrder uses up no number.
  int64_t index = 0;
  for (TBRControl *c : ordered)
    if (const component::TPropertyInfo *property = TabOrderProperty(*c))
      property->Set(*c, component::TValue(index++));
  EndChange();
  EndUpdate();
  Modified();
}

void TDCFormDesigner::EditTabOrder() {
  const std::vector<TBRControl *> controls = TabOrderControls();
  std::vector<std::string> names;
  for (TBRControl *c : controls)
    names.push_back(c->Name());
  if (!ShowTabOrderDialog(FForm ? FForm->window() : nullptr, names))
    return;
  // The dialog deals in names only; its order is turned back into controls by looking each name up
  // in the original list.
  std::vector<TBRControl *> ordered;
  for (const std::string &name : names)
    for (TBRControl *c : controls)
      if (c->Name() == name)
        ordered.push_back(c);
  ApplyTabOrder(ordered);
}

void TDCFormDesigner::LimitSelectionToParentOf(TBRControl *control) {
  if (!control || FSelection.size() < 2)
    return;
  const component::TComponent *container = ContainerOf(control, FRoot);
  BeginUpdate();
  // Iterates over a copy, because RemoveFromSelection alters FSelection during the loop.
  const std::vector<TBRControl *> selection = FSelection;
  for (TBRControl *c : selection)
    if (ContainerOf(c, FRoot) != container)
      RemoveFromSelection(c);
  EndUpdate();
}

void TDCFormDesigner::LimitSelectionToFirstParent() {
  if (!FSelection.empty())
    LimitSelectionToParentOf(FSelection.front());
}

// ---- arrangement ----

void TDCFormDesigner::Align(int horz, int vert) {
  if (LockAll)
    return;
  // Narrowed before the rectangles are gathered, so that all the bounds compared belong to
  // controls in one container.
  LimitSelectionToFirstParent();
  std::vector<TBRControl *> list;
  // A control that may not be moved is left out of the calculation as well, so it doesn't serve as
  // a reference for the others.
  for (TBRControl *c : FSelection)
    if (IsActionAllowed(c, atMove))
      list.push_back(c);
  if (list.empty())
    return;
  int clientWidth = FRoot->Width(), clientHeight = FRoot->Height();
  if (auto *parent = dynamic_cast<TBRControl *>(list.front()->DesignParent())) {
    clientWidth = parent->Width();
    clientHeight = parent->Height();
  }
  // rects runs parallel to list: entry i holds the bounds of control i, and the loop below depends
  // on that when it writes the results back.
  std::vector<TArrangeRect> rects;
  for (TBRControl *c : list)
    rects.push_back(TArrangeRect{c->BoundsRect(), c->DesignParent()});
  AlignRects(rects, horz, vert, clientWidth, clientHeight);
  BeginUpdate();
  bool changed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    // A control already in place gets no record, and if none moves the design isn't marked as
    // modified.
    if (rects[i].Bounds == list[i]->BoundsRect())
      continue;
    // Must come before SetBounds, while the control still has its old bounds.
    RecordBoundsOf(list[i]);
    list[i]->SetBounds(rects[i].Bounds.Left, rects[i].Bounds.Top, controls::RectWidth(rects[i].Bounds),
                       controls::RectHeight(rects[i].Bounds));
    changed = true;
  }
  ShowSingleHandles();
  EndUpdate();
  if (changed)
    Modified();
}

void TDCFormDesigner::MakeSameSize(int widthCode, int heightCode) {
  if (LockAll)
    return;
  // Unlike Align, this leaves the selection whole: sizes can be matched across different
  // containers.
  std::vector<TBRControl *> list;
  for (TBRControl *c : FSelection)
    if (IsActionAllowed(c, atResize))
      list.push_back(c);
  if (list.empty())
    return;
  std::vector<controls::TRect> rects;
  for (TBRControl *c : list)
    rects.push_back(c->BoundsRect());
  SameSizeRects(rects, widthCode, heightCode);
  BeginUpdate();
  bool changed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (rects[i] == list[i]->BoundsRect())
      continue;
    RecordBoundsOf(list[i]);
    list[i]->SetBounds(rects[i].Left, rects[i].Top, controls::RectWidth(rects[i]), controls::RectHeight(rects[i]));
    changed = true;
  }
  ShowSingleHandles();
  EndUpdate();
  if (changed)
    Modified();
}

void TDCFormDesigner::AlignToGrid() {
  // LockAll needs no test of its own here, since IsActionAllowed then refuses atMove for every
  // control but the form.
  std::vector<TBRControl *> list;
  for (TBRControl *c : FSelection)
    if (IsActionAllowed(c, atMove))
      list.push_back(c);
  if (list.empty())
    return;
  BeginUpdate();
  for (TBRControl *c : list) {
    RecordBoundsOf(c);
    // Left and top are snapped independently, each with its own grid step; the size stays as it
    // is.
    c->SetBounds(SnapToGridStep(c->Left(), FGridX), SnapToGridStep(c->Top(), FGridY), c->Width(), c->Height());
  }
  ShowSingleHandles();
  EndUpdate();
  Modified();
}

void TDCFormDesigner::ScaleDesign(double factor) {
  if (factor <= 0)
    return;
  BeginUpdate();
  // Recurses through a std::function because a lambda can't otherwise name itself. A component
  // without a child list ends the descent.
  const std::function<void(component::TComponent *)> scale = [&](component::TComponent *parent) {
    const controls::TControlList *children = controls::ChildListOf(parent);
    if (!children)
      return;
    // A copy, so the loop doesn't depend on the child list staying unchanged while bounds are set.
    const std::vector<TBRControl *> list = children->Children();
    for (TBRControl *c : list) {
      scale(c);
      RecordBoundsOf(c);
      // Rounded to the nearest whole unit: a width of 75 at factor 1.25 is 93.75 and becomes 94.
      c->SetBounds(c->Left(), c->Top(), int(std::lround(c->Width() * factor)), int(std::lround(c->Height() * factor)));
    }
  };
  scale(FRoot);
  ShowSingleHandles();
  EndUpdate();
  Modified();
}

void TDCFormDesigner::SetStackOrder(int code) {
  if (FSelection.empty())
    return;
  // Works on a copy and in selection order, so the loop is unaffected by changes to FSelection.
  const std::vector<TBRControl *> selection = FSelection;
  for (TBRControl *c : selection)
    c->ChangeZOrder(code);
  if (selection.size() > 1)
    ShowSingleHandles();
  Modified();
}

// ---- the smart grid ----

std::vector<QWidget *> TDCFormDesigner::GuideLines() const {
  std::vector<QWidget *> lines;
  // An entry is null once its widget has been destroyed, so callers must check each pointer.
  for (const QPointer<QWidget> &line : FGuideLines)
    lines.push_back(line.data());
  return lines;
}

void TDCFormDesigner::HideGuideLines() {
  for (QPointer<QWidget> &line : FGuideLines)
    if (line)
      line->hide();
}

void TDCFormDesigner::FreeGuideLines() {
  // Deleting a null pointer does nothing, and a deleted child leaves its parent's list, so the
  // view won't delete it again.
  for (QPointer<QWidget> &line : FGuideLines)
    delete line.data();
  FGuideLines.clear();
}

QRect TDCFormDesigner::SnapToNeighbours(const QRect &rect, TBRControl *moved, uint8_t edges) {
  QWidget *view = View();
  // The fixed grid and a held Alt key both switch the smart grid off. The rectangle then comes
  // back unchanged, and lines from an earlier call are hidden.
  if (!view || !moved || SnapToGrid || (FModifiers & Qt::AltModifier)) {
    HideGuideLines();
    return rect;
  }
  const double zoom = ZoomFactor();
  // Both distances are scaled by the zoom to match the window pixels used below: a threshold of 5
  // at zoom 1.5 is 7.5 and becomes 8.
  const int threshold = int(std::lround(SmartGridThreshold * zoom));
  const int keepAway = int(std::lround(SmartGridKeepAway * zoom));
  component::TComponent *parent = moved->DesignParent();
  // The selected and dragged controls are no candidates (looked up in a
  // sorted list: a drag may carry hundreds of controls).
  std::vector<const TBRControl *> excluded(FSelection.begin(), FSelection.end());
  for (const TRectClass &r : FDragRects)
    excluded.push_back(r.Control);
  // binary_search below needs this order. A control that is both selected and dragged appears
  // twice, which does no harm.
  std::sort(excluded.begin(), excluded.end());
  std::vector<controls::TRect> candidates;
  if (const controls::TControlList *siblings = controls::ChildListOf(parent))
    for (TBRControl *c : siblings->Children()) {
      // A live move's ghosts are no neighbours.
      if (c == moved || std::binary_search(excluded.begin(), excluded.end(), c) || !c->IsShownAtDesignTime() ||
          c->IsShadowCopy())
        continue;
      candidates.push_back(ToTRect(ControlRect(*c)));
    }
  // The parent's inner edges, in window pixels.
  controls::TRect inner;
  if (auto *p = dynamic_cast<TBRControl *>(parent)) {
    const controls::TPoint origin = ClientOrigin(p);
    // Origin and size are zoomed together: origin 10,20 with size 100 x 50 at zoom 2 spans 20,40
    // to 220,140.
    inner = controls::ZoomRect(controls::BoundsRect(origin.X, origin.Y, p->Width(), p->Height()), zoom);
  } else
    inner = controls::ZoomRect(controls::BoundsRect(0, 0, FRoot->Width(), FRoot->Height()), zoom);
  const controls::TRect clip = ToTRect(view->rect());
  // An empty parent rectangle is passed as null, leaving the neighbours as the only things to snap
  // to.
  const TSmartSnap snap = SmartSnap(ToTRect(rect), candidates, controls::IsRectEmpty(inner) ? nullptr : &inner,
                                    threshold, keepAway, edges, clip);
  // Four lines: X alignment, Y alignment, X gap, Y gap.
  FGuideLines.erase(std::remove_if(FGuideLines.begin(), FGuideLines.end(),
                                   [view](const QPointer<QWidget> &l) { return !l || l->parentWidget() != view; }),
                    FGuideLines.end());
  // Lines belong to the view they were made in. After a change of view the old ones have just been
  // dropped, so a new set is made; otherwise the existing set is reused.
  if (FGuideLines.empty())
    for (int i = 0; i < 4; ++i) {
      auto *line = new QWidget(view);
      line->setObjectName(i == 0 ? "GuideX" : i == 1 ? "GuideY" : i == 2 ? "GapX" : "GapY");
      // Without this a line under the cursor would receive the mouse events meant for the view
      // during a drag.
      line->setAttribute(Qt::WA_TransparentForMouseEvents);
      // A plain child widget paints no background by itself; this fills it with the palette's
      // Window colour set below.
      line->setAutoFillBackground(true);
      QPalette palette = line->palette();
      palette.setColor(QPalette::Window, GuideColor(i < 2 ? AlignmentGuideColor : GapGuideColor));
      line->setPalette(palette);
      line->hide();
      FGuideLines.push_back(line);
    }
  const auto place = [this](int index, const TGuideLine &guide, int kind) {
    QWidget *line = FGuideLines[size_t(index)];
    // A guide is drawn only by the line made for its kind; any other line hides, which also clears
    // what the previous call showed.
    if (guide.Kind != kind || controls::IsRectEmpty(guide.Rect)) {
      line->hide();
      return;
    }
    line->setGeometry(ToQRect(guide.Rect));
    line->show();
    line->raise();
  };
  place(0, snap.X, 1);
  place(1, snap.Y, 1);
  place(2, snap.X, 2);
  place(3, snap.Y, 2);
  return ToQRect(snap.Rect);
}

} // namespace bravel::designers::gui
