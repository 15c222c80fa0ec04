// The designer hooks: the application event filter and the designer verbs.
#include "designers/gui/DesignerHooks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "designers/DesignGeometry.h"
#include "designers/gui/ArrangeDialogs.h"
#include "designers/gui/FormDesigner.h"

namespace bravel::designers::gui {

namespace {

// Application-wide filter. Returning true after accepting the event ends its delivery, so the
// accepted state is what Qt sees when it decides between shortcut and key press. Other events
// leave with false and travel on unchanged.
class TDesignerHookFilter : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ShortcutOverride && KeepsEditKey(watched, event)) {
      // Accepted, the key goes to the edit box as a key press and no
      // command's shortcut takes it.
      event->accept();
      return true;
    }
    return false;
  }
};

// A guarded pointer, because the filter is a child of qApp: if the application deletes it first,
// the pointer turns null and neither the installed test nor the uninstall step touches a dead
// object.
QPointer<TDesignerHookFilter> &HookFilter() {
  static QPointer<TDesignerHookFilter> filter;
  return filter;
}

struct TVerb {
  const char *Name;
  std::function<void(TDCFormDesigner &)> Execute;
};

const std::vector<TVerb> &Verbs() {
  static const std::vector<TVerb> verbs = {
      {"Designer.AlignLeftEdges", [](TDCFormDesigner &d) { d.Align(acLeftSides, acNone); }},
      {"Designer.AlignHorzCenters", [](TDCFormDesigner &d) { d.Align(acCentres, acNone); }},
      {"Designer.CenterHorz", [](TDCFormDesigner &d) { d.Align(acCentreInWindow, acNone); }},
      {"Designer.SpaceEquallyHorz", [](TDCFormDesigner &d) { d.Align(acSpaceEqually, acNone); }},
      {"Designer.AlignRightEdges", [](TDCFormDesigner &d) { d.Align(acRightSides, acNone); }},
      {"Designer.AlignTops", [](TDCFormDesigner &d) { d.Align(acNone, acTops); }},
      {"Designer.AlignVertCenters", [](TDCFormDesigner &d) { d.Align(acNone, acCentres); }},
      {"Designer.CenterVert", [](TDCFormDesigner &d) { d.Align(acNone, acCentreInWindow); }},
      {"Designer.SpaceEquallyVert", [](TDCFormDesigner &d) { d.Align(acNone, acSpaceEqually); }},
      {"Designer.AlignBottoms", [](TDCFormDesigner &d) { d.Align(acNone, acBottoms); }},
      {"Designer.AlignToGrid", [](TDCFormDesigner &d) { d.AlignToGrid(); }},
      {"Designer.BringToFront", [](TDCFormDesigner &d) { d.SetStackOrder(3); }},
      {"Designer.SendToBack", [](TDCFormDesigner &d) { d.SetStackOrder(0); }},
      {"Designer.AlignControls", [](TDCFormDesigner &d) { d.RunEditCommand("&Align..."); }},
      {"Designer.SizeControls", [](TDCFormDesigner &d) { d.RunEditCommand("&Size..."); }},
      {"Designer.ChangeLockControls",
       [](TDCFormDesigner &d) {
         d.LockAll = !d.LockAll;
         d.RefreshSelectionMarks();
       }},
  };
  return verbs;
}

} // namespace

bool KeepsEditKey(QObject *watched, QEvent *event) {
  // The cast is unchecked, so the caller must pass a key event; the filter tests for
  // ShortcutOverride before it calls.
  auto *key = static_cast<QKeyEvent *>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Ctrl must be the sole one of the three modifiers. Ctrl+Shift+Z and Ctrl+Alt+C fail here and
  // stay with the commands, while a keypad flag is masked out beforehand and does not matter.
  if (mods != Qt::ControlModifier)
    return false;
  const int code = key->key();
  if (code != Qt::Key_C && code != Qt::Key_V && code != Qt::Key_X && code != Qt::Key_Z)
    return false;
  // A combo box without an edit line has no text to copy or undo, so its keys stay with the
  // commands.
  if (auto *combo = qobject_cast<QComboBox *>(watched))
    return combo->isEditable();
  return qobject_cast<QLineEdit *>(watched) || qobject_cast<QAbstractSpinBox *>(watched) ||
         qobject_cast<QTextEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched);
}

static void InstallDesignerHooks() {
  // A second call finds the filter and does nothing, and without an application object there is
  // nowhere to install it.
  if (HookFilter() || !qApp)
    return;
  HookFilter() = new TDesignerHookFilter();
  HookFilter()->setParent(qApp);
  qApp->installEventFilter(HookFilter());
}

static void UninstallDesignerHooks() {
  if (!HookFilter())
    return;
  if (qApp)
    qApp->removeEventFilter(HookFilter());
  // Deleting through the guarded pointer also nulls it, so DesignerHooksInstalled turns false and
  // a later install makes a new filter.
  delete HookFilter().data();
}

bool DesignerHooksInstalled() { return !HookFilter().isNull(); }

TDCFormDesigner *GetActiveDesigner() {
  TDCFormDesigner *shown = nullptr;
  // The list is in order of creation, so "first" means the oldest. A match in the active window
  // returns at once; the oldest visible one is only remembered as the fallback.
  for (TDCFormDesigner *designer : TDCFormDesigner::AllDesigners()) {
    QWidget *form = designer->FormWidget();
    if (!designer->Active() || !form || !form->isVisible())
      continue;
    if (form->window() == QApplication::activeWindow())
      return designer;
    if (!shown)
      shown = designer;
  }
  return shown;
}

const std::vector<std::string> &DesignerVerbNames() {
  // Built once, on the first call, from the verb table, so names and actions cannot drift apart.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const TVerb &verb : Verbs())
      list.push_back(verb.Name);
    return list;
  }();
  return names;
}

bool DesignerVerbEnabled(const std::string &name, bool *checked) {
  TDCFormDesigner *designer = GetActiveDesigner();
  // Written even when the verb is unknown or no designer is in front, so the caller does not read
  // a stale value.
  if (checked)
    *checked = designer && name == "Designer.ChangeLockControls" && designer->LockAll;
  const bool known = std::any_of(Verbs().begin(), Verbs().end(), [&name](const TVerb &v) { return name == v.Name; });
  return known && designer;
}

bool ExecuteDesignerVerb(const std::string &name) {
  TDCFormDesigner *designer = GetActiveDesigner();
  if (!designer)
    return false;
  // The names are compared exactly, case included. True means that the verb was found and run, not
  // that it changed the design.
  for (const TVerb &verb : Verbs())
    if (name == verb.Name) {
      verb.Execute(*designer);
      return true;
    }
  return false;
}

foundation::TStartupStep DesignerHooksStep() { return {"DesignerHooks", InstallDesignerHooks, UninstallDesignerHooks, {}}; }

} // namespace bravel::designers::gui
