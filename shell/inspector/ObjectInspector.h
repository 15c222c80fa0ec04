// The object inspector panels ("Properties" and "Events"): the component
// drop-down, the name filter and the grid, following the selection of the
// active item's form designer; and their installation.
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

#include <QPointer>

#include "shell/DockPanels.h"
#include "shell/inspector/InspectorRows.h"

class QComboBox;
class QLineEdit;
class QTimer;
class QTreeView;

namespace bravel::component {
class TComponent;
class TPersistent;
} // namespace bravel::component

namespace bravel::controls {
class TFormSection;
}
namespace bravel::designers {
class TWebMethodDesignerFrame;
}
namespace bravel::designers::gui {
class TDCFormDesigner;
}

namespace bravel::shell::inspector {

class TInspectorModel;
class TInspectorDelegate;

// One inspector panel; the events panel shows events only. Made by the
// dock layout in place of the empty standard panels "Form" and "Events";
// owned by its dock panel. Main thread.
class TBRObjectInspectorPanel : public TBRPanel {
public:
  TBRObjectInspectorPanel(bool eventsOnly, int order, int group, int image, int site, const std::string &caption,
                          const std::string &name);
  ~TBRObjectInspectorPanel() override;

  QWidget *GetMainControl() override;
  void ItemActivated(project::TBRProjectItem *previousItem, project::TBRProjectItem *item) override;

  // The designer's selection (its design root when nothing is selected);
  // the same objects in the same order do not reload the grid.
  void SelectionChanged(designers::gui::TDCFormDesigner &designer);
  // Makes one object the inspected one (and the designer's selection when
  // it is a control of the design).
  void SelectObject(component::TPersistent *object);
  void ClearSelection();
  // The one inspected object, nullptr unless exactly one.
  component::TPersistent *GetSingleSelection() const;
  // Loads the category table of the open project (events panel).
  void UpdateCategories();
  // Reads every value again.
  void Refresh();

  TInspectorRows &Rows() { return FRows; }
  TInspectorModel &Model() { return *FModel; }
  QTreeView &Grid() const { return *FGrid; }
  QComboBox &ComponentList() const { return *FComponents; }
  QLineEdit &NameFilter() const { return *FFilter; }
  designers::gui::TDCFormDesigner *Designer() const { return FDesigner.data(); }
  // How many times the grid's rows were built (a re-broadcast of the same
  // selection does not build them).
  int Reloads() const { return FReloads; }

  // Writes a text into the row of a dotted property path, as the grid's
  // in-place editor does; false when the row is missing or refused (the
  // refusal shown).
  bool SetPropertyText(const std::string &path, const std::string &text);
  // Runs the row's dialog (ellipsis or double click).
  bool EditProperty(const std::string &path);
  // The value text shown in a row, empty when none.
  std::string PropertyText(const std::string &path);
  // The entries a row's drop-down offers, empty when none.
  std::vector<std::string> PropertyValues(const std::string &path);
  // The inspected components' names; empty once they are gone.
  std::vector<std::string> InspectedNames() const;

private:
  void Build();
  // The events panel's category table and shown names for objects about
  // to be inspected (live ones).
  void UpdateEventFilter(const std::vector<component::TPersistent *> &objects);
  // document: what a lone design root stands for (a form's settings),
  // whose rows join the root's.
  void LoadSelection(std::vector<component::TPersistent *> objects, bool force,
                     component::TPersistent *document = nullptr);
  // The form's document the panels show beside the root of the designer's
  // design (its settings, or its events in the events panel); nullptr for
  // other designs.
  component::TPersistent *FormSettingsOf(designers::gui::TDCFormDesigner &designer) const;
  void FillComponentList();
  void ComponentChosen(int index);
public:
  // The inspected objects still belong to the designer's design.
  bool SelectionAlive() const;

private:
  void ShowError(const std::string &message);
  void Reload();
  bool FEventsOnly;
  TInspectorRows FRows;
  TInspectorModel *FModel = nullptr;
  TInspectorDelegate *FDelegate = nullptr;
  QComboBox *FComponents = nullptr;
  QLineEdit *FFilter = nullptr;
  QTreeView *FGrid = nullptr;
  QTimer *FRefreshTimer = nullptr;
  QPointer<designers::gui::TDCFormDesigner> FDesigner;
  std::vector<component::TComponent *> FListed;
  // The inspected components as they were when selected (compared by
  // address only: one of them may be gone) and the design root then.
  std::vector<const component::TComponent *> FInspected;
  const component::TComponent *FLastRoot = nullptr;
  // The section a sub-form's inspector object stood for when shown (one
  // object serves every section of its sub-form).
  const controls::TFormSection *FShownSection = nullptr;
  int FListenerId = 0;
  int FDesignerListenerId = 0;
  // The application object is shown (no designer feeds the panel).
  bool FInspectingVapp = false;
  // The web method item whose design object is shown (looked up by name:
  // the item may be gone).
  std::string FWebMethodName;
public:
  // The design frame of the web method whose object the panel shows,
  // nullptr when it shows none or its editor is closed.
  designers::TWebMethodDesignerFrame *InspectedWebMethod() const;

private:
  int FReloads = 0;
  bool FUpdating = false;
};

// The panel of a name ("Form" or "Events"), nullptr when there is none.
TBRObjectInspectorPanel *FindInspectorPanel(const std::string &name);

// The inspector: its panels in place of the empty standard panels, the
// editors, and its edits as design changes of the inspected designer
// (bounds recorded for its undo, the design marked modified). The start-up
// installs it before the main window is built.
foundation::TStartupStep ObjectInspectorStep();

} // namespace bravel::shell::inspector
