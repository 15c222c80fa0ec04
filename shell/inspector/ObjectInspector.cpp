// The object inspector panels.
#include "shell/inspector/ObjectInspector.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/Band.h"
#include "controls/Control.h"
#include "controls/FormSection.h"
#include "controls/SubForm.h"
#include "controls/Startup.h"
#include "designers/DocumentBands.h"
#include "designers/WebForm.h"
#include "designers/WebMethod.h"
#include "designers/WebPage.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/FormDesigner.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/component/Component.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/Vapp.h"
#include "shell/inspector/DesignerVerbs.h"
#include "shell/inspector/InspectorModel.h"
#include "shell/inspector/PropertyEditors.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell::inspector {

using component::TComponent;
using component::TPersistent;
using designers::gui::TDCFormDesigner;

namespace {

// The designer of the item's open design, nullptr when it has none.
TDCFormDesigner *DesignerOfItem(project::TBRProjectItem *item) {
  if (!item || !item->Editor)
    return nullptr;
  auto *frame = dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(item->Editor->FindFrame("Designer"));
  return frame ? &frame->Designer() : nullptr;
}

bool OwnsDeep(const TComponent &owner, const TComponent *wanted) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    const TComponent *c = owner.Components(i);
    if (c == wanted || (c && OwnsDeep(*c, wanted)))
      return true;
  }
  return false;
}

void ListComponents(TComponent &owner, std::vector<TComponent *> &list) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (TComponent *c = owner.Components(i)) {
      list.push_back(c);
      ListComponents(*c, list);
    }
}

// Layout parts of a document are no choice of the drop-down, nor are
// controls hidden in the design.
bool IsListedComponent(TComponent &component) {
  if (component.Name().empty())
    return false;
  const component::TClassInfo *cls = component.ClassInfo();
  for (const char *part : {"TWebDocumentCaptionPanel", "TWebDocumentPanelResizer"})
    for (const component::TClassInfo *c = cls; c; c = c->Parent())
      if (c->Name() == part)
        return false;
  for (auto *control = dynamic_cast<controls::TBRControl *>(&component); control;
       control = dynamic_cast<controls::TBRControl *>(control->Owner()))
    if (!control->IsDesignVisible())
      return false;
  return true;
}

std::string ListText(TComponent &component) {
  if (auto *section = dynamic_cast<controls::TSubformInspectSection *>(&component))
    return section->GetInspectorPanelCaption();
  const component::TClassInfo *cls = component.ClassInfo();
  return component.Name() + ": " + (cls ? cls->Name() : std::string());
}

// The designer whose design the inspector edits (the last one that
// reported a selection to a panel).
QPointer<TDCFormDesigner> &EditedDesigner() {
  static QPointer<TDCFormDesigner> designer;
  return designer;
}

// The open project's application object, nullptr without one.
project::TVapp *OpenVapp() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  return project ? project->GetVapp() : nullptr;
}

// The application object whose change is under way.
project::TVapp *&EditedVapp() {
  static project::TVapp *vapp = nullptr;
  return vapp;
}

// The design frame of a web method item open in its editor, nullptr for
// any other item.
designers::TWebMethodDesignerFrame *WebMethodFrameOf(project::TBRProjectItem *item) {
  auto *editor = item ? dynamic_cast<designers::TWebMethodEditor *>(item->Editor.get()) : nullptr;
  return editor ? editor->DefaultFrame() : nullptr;
}

// The web method frame whose design object is being changed.
designers::TWebMethodDesignerFrame *&EditedWebMethod() {
  static designers::TWebMethodDesignerFrame *frame = nullptr;
  return frame;
}

// A page's design shows the page itself in place of its root: its title,
// description, URL parameters, search options and published URLs; the
// page's surface holds it (a surface without one has the panels make their
// own). The object of the design the panels last showed.
struct TShownPage {
  QPointer<TDCFormDesigner> Designer;
  const TComponent *Root = nullptr;
  designers::TWebPage *Object = nullptr;
  std::unique_ptr<designers::TWebPage> Own;
};

TShownPage &ShownPage() {
  static TShownPage page;
  return page;
}

designers::TWebPage *PageObjectOf(TDCFormDesigner &designer) {
  TShownPage &shown = ShownPage();
  if (shown.Object && shown.Designer == &designer && shown.Root == &designer.Root())
    return shown.Object;
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return nullptr;
  const project::TBRItemList &pages = project->ItemList(project::ItemListIndex(project::ikPage));
  for (int i = 0; i < pages.Count(); ++i)
    if (auto *page = dynamic_cast<designers::TBRWebPage *>(pages.GetItem(i)); page && DesignerOfItem(page) == &designer) {
      shown.Own.reset();
      shown.Object = page->Surface() ? page->Surface()->WebPage() : nullptr;
      if (!shown.Object) {
        shown.Own = std::make_unique<designers::TWebPage>(*page);
        shown.Object = shown.Own.get();
      }
      shown.Designer = &designer;
      shown.Root = &designer.Root();
      return shown.Object;
    }
  return nullptr;
}

bool IsShownPage(const TComponent *component, const TDCFormDesigner *designer) {
  const TShownPage &shown = ShownPage();
  return component && shown.Object && component == shown.Object && shown.Designer == designer &&
         designer && shown.Root == &designer->Root();
}

// The frame of the open design a designer works on.
designers::gui::TDesignedFormDesignerFrame *FrameOfDesigner(const TDCFormDesigner &designer) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return nullptr;
  std::vector<project::TBRProjectItem *> items;
  project->CollectItems(items);
  for (project::TBRProjectItem *item : items)
    if (DesignerOfItem(item) == &designer)
      return dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(item->Editor->FindFrame("Designer"));
  return nullptr;
}

// An editable list's detail and edit bands: the edit band shown or put
// away, and its controls made again from the detail band's.
void AddEditBandVerbs(std::vector<designers::gui::TVerbEntry> &entries, designers::gui::TDesignedFormDesignerFrame &frame,
                      const controls::TWebBand &band) {
  const controls::TBandType type = band.BandTypeValue();
  if ((type != controls::btDetail && type != controls::btDetailEditable) || !frame.IsEditableList())
    return;
  const designers::TDocumentBandSet *bands = frame.Bands();
  const bool open = bands && bands->ShowEditBand;
  entries.push_back({"Customize Edit Band", {}, true, open, [&frame] { frame.ToggleEditBand(); }});
  if (type == controls::btDetailEditable && open && frame.CanSyncEditControls())
    entries.push_back({"Synchronize Edit Controls", {}, true, false, [&frame] { frame.SyncEditControls(); }});
}

// The inspector object of the section picked in one of the design's
// sub-forms (a page's sections), nullptr when none but a root is picked.
controls::TSubformInspectSection *PickedSectionOf(const TComponent &root) {
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *form = dynamic_cast<controls::TWebSubForm *>(root.Components(i)))
      if (controls::TFormSection *section = form->SelectedSection(); section && !section->IsRoot())
        return form->InspectSection();
  return nullptr;
}

bool IsBoundsProperty(const std::string &name) {
  for (const char *bound : {"Left", "Top", "Width", "Height"})
    if (name == bound)
      return true;
  return false;
}

} // namespace

// ---- TBRObjectInspectorPanel ----

TBRObjectInspectorPanel::TBRObjectInspectorPanel(bool eventsOnly, int order, int group, int image, int site,
                                                 const std::string &caption, const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name), FEventsOnly(eventsOnly) {
  FRows.EventsOnly = eventsOnly;
  // What the controls hide for their class or for the very control, and
  // what the designer's limits hide for a component.
  FRows.Filter = [this](const TPersistent &object, const component::TPropertyInfo &property) {
    if (controls::IsPropertyHidden(object, property.Name))
      return false;
    if (const auto *form = dynamic_cast<const designers::TWebForm *>(&object))
      return designers::IsWebFormPropertyShown(*form, property.Name);
    if (const auto *vapp = dynamic_cast<const project::TVapp *>(&object); vapp && vapp->Project)
      return project::IsVappPropertyVisible(*vapp->Project, property.Name);
    if (const auto *component = dynamic_cast<const TComponent *>(&object); component && FDesigner)
      return FDesigner->IsPropertyVisible(component, property.Name);
    return true;
  };
  Build();
  FListenerId = designers::gui::AddSelectionListener([this](TDCFormDesigner &designer) {
    // Only the designer the panel follows or that of the active item feeds
    // the panel (a designer of a tab going away is not heard).
    if (&designer != FDesigner.data() && DesignerOfItem(CurrentItem()) != &designer)
      return;
    SelectionChanged(designer);
  });
  // A form's view mode decides which of its settings show: once the write
  // that changed it is over, the rows are built again.
  FDesignerListenerId = designers::gui::AddDesignerListener([this](int message) {
    if (message != designers::gui::ViewModeChangedMessage || !FRows.Document())
      return;
    QTimer::singleShot(0, this, [this] {
      if (FRows.Document() && SelectionAlive()) {
        FRows.Rebuild();
        Reload();
      }
    });
  });
}

TBRObjectInspectorPanel::~TBRObjectInspectorPanel() {
  designers::gui::RemoveSelectionListener(FListenerId);
  designers::gui::RemoveDesignerListener(FDesignerListenerId);
}

QWidget *TBRObjectInspectorPanel::GetMainControl() { return FGrid; }

void TBRObjectInspectorPanel::Build() {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FComponents = new QComboBox(this);
  FComponents->setObjectName("InspectorCompList");
  QFont listFont = FComponents->font();
  listFont.setBold(true);
  FComponents->setFont(listFont);
  FComponents->setMaxVisibleItems(12);
  layout->addWidget(FComponents);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  layout->addWidget(line);
  FFilter = new QLineEdit(this);
  FFilter->setObjectName("InspectorFilter");
  FFilter->setPlaceholderText("Filter");
  FFilter->setClearButtonEnabled(true);
  layout->addWidget(FFilter);
  FModel = new TInspectorModel(FRows, this);
  FModel->OnError = [this](const std::string &message) { ShowError(message); };
  FGrid = new QTreeView(this);
  FGrid->setObjectName(FEventsOnly ? "EventsInspector" : "ObjectInspector");
  FGrid->setModel(FModel);
  FDelegate = new TInspectorDelegate(*FModel, FGrid);
  FGrid->setItemDelegate(FDelegate);
  FGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  FGrid->setUniformRowHeights(true);
  FGrid->setAlternatingRowColors(false);
  FGrid->setIndentation(12);
  FGrid->header()->setStretchLastSection(true);
  FGrid->header()->resizeSection(0, 105);
  FGrid->header()->hide();
  layout->addWidget(FGrid, 1);

  QObject::connect(FComponents, qOverload<int>(&QComboBox::activated), this,
                   [this](int index) { ComponentChosen(index); });
  QObject::connect(FFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
    // The rows are built again from the inspected objects: they must live.
    if (!FRows.Selection().empty() && !SelectionAlive())
      ClearSelection();
    FRows.SetNameFilter(text.toStdString());
    Reload();
  });
  // A double click on a dialog row (an event: its handler) runs the row's
  // dialog.
  QObject::connect(FGrid, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
    TInspectorRow *row = FModel->RowOf(index);
    if (row && row->HasValue() && (row->Attributes & paDialog))
      FModel->RunEditor(*row);
  });
  FRows.OnWritten = [this](TInspectorRow &row) {
    // An event whose handler is or was a web action gains, loses or
    // changes its parameter rows: the rows are built again.
    // A section's form decides its parameter rows.
    const bool sectionForm = row.Property && row.Property->Name == "Form" && row.Objects.size() == 1 &&
                             dynamic_cast<controls::TSubformInspectSection *>(row.Objects.front());
    if (sectionForm || (row.Property && row.Property->Kind == component::TPropertyKind::pkMethod && row.Editor &&
                        ((row.Editor->Attributes(row) | row.Attributes) & paSubProperties)))
      QTimer::singleShot(0, this, [this] {
        if (SelectionAlive()) {
          FRows.Rebuild();
          Reload();
        }
      });
    // A form's settings are no component's: the edit bracket knows no
    // designer for them, the panel marks the design changed.
    if (FDesigner && FRows.Document() && row.Objects.size() == 1 && row.Objects.front() == FRows.Document()) {
      FDesigner->Modified();
      FDesigner->Form().update();
    }
    // The design changed: the drop-down shows renamed components.
    QTimer::singleShot(0, this, [this] { FillComponentList(); });
  };
  // Values change in the design too (moves, resizes): read them again
  // while the panel shows.
  FRefreshTimer = new QTimer(this);
  FRefreshTimer->setInterval(400);
  QObject::connect(FRefreshTimer, &QTimer::timeout, this, [this] {
    if (isVisible() && !FRows.Selection().empty())
      Refresh();
  });
  FRefreshTimer->start();
}

void TBRObjectInspectorPanel::ShowError(const std::string &message) { foundation::gui::ShowError(message); }

void TBRObjectInspectorPanel::Reload() {
  FModel->Reload();
  FGrid->expandToDepth(0);
  ++FReloads;
}

bool TBRObjectInspectorPanel::SelectionAlive() const {
  // The application object lives while its project is the open one.
  // A web method's design object while its editor is open.
  if (!FDesigner) {
    if (FInspected.size() != 1 || !FInspected.front() || FRows.Selection().size() != 1)
      return false;
    designers::TWebMethodDesignerFrame *frame = InspectedWebMethod();
    return FInspected.front() == OpenVapp() || (frame && FInspected.front() == &frame->Design);
  }
  const TComponent &root = FDesigner->Root();
  if (&root != FLastRoot || FInspected.size() != FRows.Selection().size())
    return false;
  const TDCFormDesigner *designer = FDesigner.data();
  return std::all_of(FInspected.begin(), FInspected.end(), [&root, designer](const TComponent *component) {
    return component && (component == &root || OwnsDeep(root, component) || IsShownPage(component, designer) ||
                         component == PickedSectionOf(root));
  });
}

designers::TWebMethodDesignerFrame *TBRObjectInspectorPanel::InspectedWebMethod() const {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager && !FWebMethodName.empty() ? manager->GetProject() : nullptr;
  project::TBRProjectItem *item = project ? project->FindItem(FWebMethodName) : nullptr;
  return item && item->Kind == project::ikWebMethod ? WebMethodFrameOf(item) : nullptr;
}

void TBRObjectInspectorPanel::Refresh() {
  if (!SelectionAlive()) {
    if (FDesigner)
      SelectionChanged(*FDesigner);
    else
      ClearSelection();
    return;
  }
  FModel->RefreshValues();
}

void TBRObjectInspectorPanel::LoadSelection(std::vector<TPersistent *> objects, bool force, TPersistent *document) {
  if (document != FRows.Document()) {
    FRows.SetDocument(document);
    force = true;
  }
  // Only live objects come here (the designer's selection or root).
  std::vector<const TComponent *> inspected;
  for (TPersistent *object : objects)
    inspected.push_back(dynamic_cast<const TComponent *>(object));
  FInspected = std::move(inspected);
  FLastRoot = FDesigner ? &FDesigner->Root() : nullptr;
  if (FRows.SetSelection(std::move(objects), force))
    Reload();
  FillComponentList();
}

TPersistent *TBRObjectInspectorPanel::FormSettingsOf(TDCFormDesigner &designer) const {
  designers::gui::TDesignedFormDesignerFrame *frame = FrameOfDesigner(designer);
  return frame ? dynamic_cast<designers::TWebForm *>(frame->WebDocument()) : nullptr;
}

void TBRObjectInspectorPanel::SelectionChanged(TDCFormDesigner &designer) {
  FInspectingVapp = false;
  FWebMethodName.clear();
  if (FDesigner.data() != &designer) {
    FDesigner = &designer;
    // A designer that goes takes its design along: nothing of it is shown.
    QObject::connect(&designer, &QObject::destroyed, this, [this] {
      if (!FInspectingVapp)
        ClearSelection();
    });
  }
  EditedDesigner() = &designer;
  std::vector<TPersistent *> objects;
  for (controls::TBRControl *control : designer.Selection())
    objects.push_back(control);
  // A form's background shows its settings beside the root's own rows, and
  // its events.
  TPersistent *document = nullptr;
  const controls::TFormSection *shownSection = nullptr;
  if (objects.empty()) {
    if (controls::TSubformInspectSection *section = PickedSectionOf(designer.Root())) {
      objects.push_back(section);
      shownSection = section->Section();
    } else if (designers::TWebPage *page = PageObjectOf(designer))
      objects.push_back(page);
    else {
      objects.push_back(&designer.Root());
      document = FormSettingsOf(designer);
    }
  }
  UpdateEventFilter(objects);
  // A new design (the designer took another root) always builds the rows
  // again: the old objects are gone.
  const bool newRoot = &designer.Root() != FLastRoot;
  // Another section picked: its form has rows of its own.
  const bool newSection = shownSection != FShownSection;
  FShownSection = shownSection;
  LoadSelection(std::move(objects), newRoot || newSection, document);
}

void TBRObjectInspectorPanel::ItemActivated(project::TBRProjectItem *previousItem, project::TBRProjectItem *item) {
  TBRPanel::ItemActivated(previousItem, item);
  if (TDCFormDesigner *designer = DesignerOfItem(item))
    SelectionChanged(*designer);
  else {
    // Another tab of the project (its code) keeps the application object.
    if (FInspectingVapp && item == previousItem && SelectionAlive())
      return;
    FDesigner = nullptr;
    ClearSelection();
    // An editor without a design offers its own components: the project's
    // tab the application object.
    std::vector<TComponent *> components, selected;
    if (item && item->Editor && item->Kind == project::ikProject)
      item->Editor->GetCompListForInspector(components, selected);
    project::TVapp *vapp = OpenVapp();
    if (vapp && vapp->Project == item && !selected.empty() && selected.front() == vapp) {
      FInspectingVapp = true;
      UpdateEventFilter({vapp});
      LoadSelection({vapp}, true);
    } else if (designers::TWebMethodDesignerFrame *frame = WebMethodFrameOf(item)) {
      // A web method shows its design object: the remote host and method.
      FWebMethodName = item->GetName();
      UpdateEventFilter({&frame->Design});
      LoadSelection({&frame->Design}, true);
    }
  }
}

void TBRObjectInspectorPanel::UpdateCategories() {
  if (!FEventsOnly)
    return;
  if (!SelectionAlive()) {
    ClearSelection();
    UpdateEventFilter({});
    return;
  }
  UpdateEventFilter(FRows.Selection());
  FRows.Rebuild();
  Reload();
}

void TBRObjectInspectorPanel::UpdateEventFilter(const std::vector<TPersistent *> &objects) {
  if (!FEventsOnly)
    return;
  project::TBRProjectItem *item = CurrentItem();
  const bool serverSide = !item || !item->Project || item->Project->HasServerSide();
  FRows.Categories = &EventCategories(serverSide);
  // Documents show the catalogued events; custom controls all of theirs.
  bool document = false;
  if (item)
    switch (item->Kind) {
    case project::ikForm:
    case project::ikReport:
    case project::ikPage:
    case project::ikWidget:
      document = true;
      break;
    default:
      break;
    }
  const bool allCustom = !objects.empty() && std::all_of(objects.begin(), objects.end(), [](TPersistent *object) {
                           for (const component::TClassInfo *c = object->ClassInfo(); c; c = c->Parent())
                             if (c->Name() == "TBRCustomControl")
                               return true;
                           return false;
                         });
  FRows.ShownNames = document && !allCustom ? CategoryPropertyNames(*FRows.Categories) : std::string();
}

void TBRObjectInspectorPanel::ClearSelection() {
  FInspectingVapp = false;
  FWebMethodName.clear();
  FInspected.clear();
  FLastRoot = nullptr;
  FShownSection = nullptr;
  FRows.SetSelection({});
  FListed.clear();
  FComponents->clear();
  Reload();
}

TPersistent *TBRObjectInspectorPanel::GetSingleSelection() const {
  return FRows.Selection().size() == 1 ? FRows.Selection().front() : nullptr;
}

void TBRObjectInspectorPanel::FillComponentList() {
  FUpdating = true;
  FComponents->clear();
  FListed.clear();
  if (FDesigner) {
    TComponent &root = FDesigner->Root();
    FListed.push_back(&root);
    ListComponents(root, FListed);
    std::erase_if(FListed, [&root](TComponent *c) { return c != &root && !IsListedComponent(*c); });
    // A picked section is listed under its own caption.
    if (controls::TSubformInspectSection *section = PickedSectionOf(root);
        section && GetSingleSelection() == section)
      FListed.push_back(section);
    for (TComponent *component : FListed)
      FComponents->addItem(QString::fromStdString(ListText(*component)));
    const TPersistent *single = GetSingleSelection();
    const auto at = std::find(FListed.begin(), FListed.end(), single);
    FComponents->setCurrentIndex(at == FListed.end() ? -1 : int(at - FListed.begin()));
  } else if (project::TBRProjectItem *item = CurrentItem(); FInspectingVapp && item && item->Editor) {
    std::vector<TComponent *> selected;
    item->Editor->GetCompListForInspector(FListed, selected);
    for (TComponent *component : FListed)
      FComponents->addItem(QString::fromStdString(ListText(*component)));
    const auto at = std::find(FListed.begin(), FListed.end(), GetSingleSelection());
    FComponents->setCurrentIndex(at == FListed.end() ? -1 : int(at - FListed.begin()));
  } else if (designers::TWebMethodDesignerFrame *frame = InspectedWebMethod();
             frame && GetSingleSelection() == &frame->Design) {
    FListed.push_back(&frame->Design);
    FComponents->addItem(QString::fromStdString(ListText(frame->Design)));
    FComponents->setCurrentIndex(0);
  }
  FUpdating = false;
}

void TBRObjectInspectorPanel::ComponentChosen(int index) {
  if (FUpdating || index < 0 || index >= int(FListed.size()))
    return;
  SelectObject(FListed[size_t(index)]);
}

void TBRObjectInspectorPanel::SelectObject(TPersistent *object) {
  if (!object)
    return;
  if (FDesigner) {
    if (auto *control = dynamic_cast<controls::TBRControl *>(object); control && FDesigner->CanSelect(control)) {
      FDesigner->SelectOnly(control);
      return;
    }
    if (object == &FDesigner->Root()) {
      FDesigner->ClearSelection();
      LoadSelection({object}, false, FormSettingsOf(*FDesigner));
      return;
    }
  }
  LoadSelection({object}, false);
}

bool TBRObjectInspectorPanel::SetPropertyText(const std::string &path, const std::string &text) {
  if (!SelectionAlive())
    return false;
  TInspectorRow *row = FRows.FindRow(path);
  return row && row->HasValue() && FModel->WriteText(*row, text);
}

bool TBRObjectInspectorPanel::EditProperty(const std::string &path) {
  if (!SelectionAlive())
    return false;
  TInspectorRow *row = FRows.FindRow(path);
  return row && row->HasValue() && FModel->RunEditor(*row);
}

std::string TBRObjectInspectorPanel::PropertyText(const std::string &path) {
  // The values as they are now, not as the last refresh read them.
  if (SelectionAlive())
    FModel->RefreshValues();
  TInspectorRow *row = SelectionAlive() ? FRows.FindRow(path) : nullptr;
  return row ? row->Text : std::string();
}

std::vector<std::string> TBRObjectInspectorPanel::PropertyValues(const std::string &path) {
  TInspectorRow *row = SelectionAlive() ? FRows.FindRow(path) : nullptr;
  return row && row->Editor && (row->Attributes & paValueList) ? row->Editor->Values(*row)
                                                                : std::vector<std::string>();
}

std::vector<std::string> TBRObjectInspectorPanel::InspectedNames() const {
  std::vector<std::string> names;
  if (SelectionAlive())
    for (const TComponent *component : FInspected)
      names.push_back(component->Name());
  return names;
}

// ---- installation ----

TBRObjectInspectorPanel *FindInspectorPanel(const std::string &name) {
  return dynamic_cast<TBRObjectInspectorPanel *>(FindDockPanel(name));
}

static void InstallInspectorEditHooks() {
  controls::TInspectorEditHooks hooks;
  hooks.BeginChange = [](const std::vector<TComponent *> &components, bool, const std::string &propertyName) {
    // The application object is written into the project's record.
    if (project::TVapp *vapp = OpenVapp(); vapp && components.size() == 1 && components.front() == vapp) {
      EditedVapp() = vapp;
      return true;
    }
    // A web method's design object marks its frame changed.
    for (const char *name : {"Form", "Events"})
      if (TBRObjectInspectorPanel *panel = FindInspectorPanel(name))
        if (designers::TWebMethodDesignerFrame *frame = panel->InspectedWebMethod();
            frame && components.size() == 1 && components.front() == &frame->Design) {
          EditedWebMethod() = frame;
          return true;
        }
    TDCFormDesigner *designer = EditedDesigner().data();
    if (!designer || components.empty())
      return false;
    const TComponent &root = designer->Root();
    const bool ours = std::all_of(components.begin(), components.end(), [&root, designer](TComponent *c) {
      return c == &root || OwnsDeep(root, c) || IsShownPage(c, designer);
    });
    if (!ours)
      return false;
    // A change of bounds is the designer's undo step.
    if (IsBoundsProperty(propertyName))
      for (TComponent *component : components)
        if (auto *control = dynamic_cast<controls::TBRControl *>(component); control && component != &root)
          designer->RecordBoundsOf(control);
    return true;
  };
  hooks.EndChange = [] {
    if (project::TVapp *vapp = EditedVapp()) {
      EditedVapp() = nullptr;
      if (vapp == OpenVapp() && vapp->Project)
        vapp->Project->SaveVappComponent();
    } else if (designers::TWebMethodDesignerFrame *frame = EditedWebMethod()) {
      EditedWebMethod() = nullptr;
      frame->SetModified(true);
      if (frame->OnLoaded)
        frame->OnLoaded();
    } else if (TDCFormDesigner *designer = EditedDesigner().data()) {
      designer->Modified();
      designer->Form().update();
    }
    // Changes made elsewhere (a designer verb) show in the panels once the
    // change is over.
    for (const char *name : {"Form", "Events"})
      if (TBRObjectInspectorPanel *panel = FindInspectorPanel(name))
        QTimer::singleShot(0, panel, [panel] { panel->Refresh(); });
  };
  controls::SetInspectorEditHooks(std::move(hooks));
}

namespace {

// The web controls' verbs on the designers' context menus.
class TInspectorVerbProvider final : public designers::gui::TVerbProvider {
public:
  std::vector<designers::gui::TVerbEntry> Verbs(designers::gui::TBRCompDesigner &designer,
                                                controls::TBRControl &control) override {
    EditedDesigner() = &designer;
    std::vector<designers::gui::TVerbEntry> entries;
    for (TVerbItem &item : VerbsOfControl(control, designer.IsReport)) {
      // A split goes through the designer: one undo step that takes the
      // panes back.
      if (auto *container = dynamic_cast<controls::TBRContainer *>(&control); container && item.Run &&
          (item.Caption == "Split Vertically" || item.Caption == "Split Horizontally")) {
        const auto direction = item.Caption == "Split Vertically" ? controls::TSplitDirection::sdVertical
                                                                  : controls::TSplitDirection::sdHorizontal;
        item.Run = [&designer, container, direction] { designer.SplitContainer(*container, direction); };
      }
      // A verb that fails says why and leaves the design as it was.
      if (item.Run)
        item.Run = [run = std::move(item.Run)] {
          try {
            run();
          } catch (const std::exception &error) {
            foundation::gui::ShowError(error.what());
          }
        };
      entries.push_back({item.Caption, item.Group, (item.State & vsEnabled) != 0, (item.State & vsTicked) != 0,
                         std::move(item.Run)});
    }
    if (auto *band = dynamic_cast<controls::TWebBand *>(&control))
      if (designers::gui::TDesignedFormDesignerFrame *frame = FrameOfDesigner(designer))
        AddEditBandVerbs(entries, *frame, *band);
    return entries;
  }
};

TInspectorVerbProvider GVerbProvider;

} // namespace

static void InstallObjectInspector() {
  RegisterEnvironmentEditors();
  InstallInspectorEditHooks();
  foundation::RegisterService<designers::gui::TVerbProvider>(&GVerbProvider);
  SetStandardPanelFactory("Form", [](int order, int group, int image, int site, const std::string &caption,
                                     const std::string &name) -> TBRPanel * {
    return new TBRObjectInspectorPanel(false, order, group, image, site, caption, name);
  });
  SetStandardPanelFactory("Events", [](int order, int group, int image, int site, const std::string &caption,
                                       const std::string &name) -> TBRPanel * {
    return new TBRObjectInspectorPanel(true, order, group, image, site, caption, name);
  });
}

static void UninstallObjectInspector() {
  ShownPage() = {};
  foundation::UnregisterService<designers::gui::TVerbProvider>(&GVerbProvider);
  SetStandardPanelFactory("Form", {});
  SetStandardPanelFactory("Events", {});
  controls::SetInspectorEditHooks({});
}

foundation::TStartupStep ObjectInspectorStep() { return {"ObjectInspector", InstallObjectInspector, UninstallObjectInspector, {}}; }

} // namespace bravel::shell::inspector
