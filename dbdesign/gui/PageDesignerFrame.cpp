// The page designer frame and what it installs.
#include "dbdesign/gui/PageDesignerFrame.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include "controls/gui/WinContainerWidget.h"

#include "controls/FormSection.h"
#include "controls/SubForm.h"
#include "dbdesign/PageDesign.h"
#include "designers/WebPage.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectItemData.h"

namespace bravel::dbdesign::gui {

namespace {

// LoadFromRecord gives the sub-form this name and PageForm looks for it, so both must use the same
// constant.
constexpr char PageFormName[] = "PageForm";

// The sub-form services are plain callbacks that receive only a component; this list lets
// OfDocument get from there to the frame. The constructor adds a frame and the destructor removes
// it, so no entry outlives its frame.
std::vector<TPageDesignerFrame *> &OpenFrames() {
  static std::vector<TPageDesignerFrame *> frames;
  return frames;
}

// The sub-form services the start-up installed before the page designer.
controls::TSubFormServices &FormerServices() {
  static controls::TSubFormServices services;
  return services;
}

// Hands the design window's left-button presses to the page's sections
// before the form designer sees them.
class TSectionClicks : public QObject {
public:
  explicit TSectionClicks(TPageDesignerFrame &frame) : FFrame(frame) {}
  // Returning true swallows the event, false lets it go on to the form designer. Delete is
  // swallowed only when a section really was cleared, and presses with Shift, Ctrl or another
  // button are passed on untouched.
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Delete on a selected section takes its form away (the page's choice).
    if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && FFrame.ClearSelectedSection();
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
      return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
      return false;
    const QPoint at = mouse->position().toPoint();
    return FFrame.SectionPressed(at.x(), at.y(), event->type() == QEvent::MouseButtonDblClick);
  }

private:
  TPageDesignerFrame &FFrame;
};

} // namespace

TPageDesignerFrame::TPageDesignerFrame(designers::TBRWebPage &page) : TDesignedFormDesignerFrame(page), FPage(page) {
  OpenFrames().push_back(this);
}

TPageDesignerFrame::~TPageDesignerFrame() { std::erase(OpenFrames(), this); }

// Matches by address: only the design root itself is recognised, not a control inside it.
TPageDesignerFrame *TPageDesignerFrame::OfDocument(const component::TComponent &owner) {
  for (TPageDesignerFrame *frame : OpenFrames())
    if (&frame->Surface().Root() == &owner)
      return frame;
  return nullptr;
}

// Searched for on each call instead of being kept as a pointer, since the sub-form is an ordinary
// child of the design and can be deleted there. Callers must expect nullptr.
controls::TWebSubForm *TPageDesignerFrame::PageForm() const {
  for (controls::TBRControl *child : Surface().Root().Children())
    if (auto *form = dynamic_cast<controls::TWebSubForm *>(child); form && form->Name() == PageFormName)
      return form;
  return nullptr;
}

void TPageDesignerFrame::LoadFromRecord() {
  // Both copies are set before the sub-form is made, because the PageChoice service answers from
  // FCurrentStates. FSavedStates remains the base against which the next save is compared.
  FSavedStates = FCurrentStates = FPage.States;
  // The page's stored size stands until its form gives one.
  int32_t width = 0, height = 0;
  if (foundation::TXMLIniFile *header = FPage.Data ? FPage.Data->GetHeader() : nullptr) {
    width = header->ReadInteger("FastLookup", "ContentWidth", 0);
    height = header->ReadInteger("FastLookup", "ContentHeight", 0);
  }
  // The base reads the page's own design; it is never shown or written.
  TDesignedFormDesignerFrame::LoadFromRecord();
  controls::TBRWinContainer &root = Surface().Root();
  // The list is copied so that deleting the controls cannot disturb the loop, whatever it does to
  // the root's own list.
  const std::vector<controls::TBRControl *> stored = root.Children();
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    delete *it;
  if (auto *form = dynamic_cast<designers::TBRDesignedForm *>(
          FPage.Project && !FPage.WebDocName.empty() ? FPage.Project->FindItem(FPage.WebDocName) : nullptr)) {
    int32_t formWidth = 0, formHeight = 0;
    form->GetContentSize(formWidth, formHeight);
    // Width and height are taken as a pair. With 640x480 stored, a form of 800x600 gives 800x600,
    // while a form of 800x0 leaves 640x480; if the stored pair is not positive either, the surface
    // keeps the size it has.
    if (formWidth > 0 && formHeight > 0)
      width = formWidth, height = formHeight;
  }
  if (width <= 0 || height <= 0)
    width = Surface().ContentWidth(), height = Surface().ContentHeight();
  Surface().SetContentSize(width, height);
  auto *pageForm = new controls::TWebSubForm(&root);
  pageForm->SetName(PageFormName);
  pageForm->SetParentControl(&root);
  pageForm->SetBounds(0, 0, width, height);
  pageForm->AssignForm(FPage.WebDocName);
  RefreshMasterMarks();
  // The design window is made again with every load.
  if (!FSectionClicks)
    FSectionClicks = std::make_unique<TSectionClicks>(*this);
  // One filter object serves every load. Qt calls the filter installed last first, and installing
  // it again on the same object does not make it run twice.
  if (controls::gui::TWinContainerWidget *window = Surface().View())
    window->installEventFilter(FSectionClicks.get());
  Surface().installEventFilter(FSectionClicks.get());
  if (View())
    View()->UpdateSurfaceLayout();
  // Building the sub-form is not an edit by the user, so the flag is reset as the last step.
  Modified = false;
}

bool TPageDesignerFrame::SectionPressed(int x, int y, bool doubleClick) {
  controls::gui::TWinContainerWidget *window = Surface().View();
  controls::TBRControl *control = window ? window->ControlAt(QPoint(x, y)) : nullptr;
  // The innermost section under the point (a caption stands for its own).
  controls::TFormSection *section = nullptr;
  // Climbs from the control hit through its design parents until a section is found. A caption
  // without a section does not stop the climb; reaching a parent of null does.
  for (component::TComponent *at = control; at && !section;) {
    if (auto *tooltip = dynamic_cast<controls::TFormSectionTooltip *>(at))
      section = tooltip->Section();
    else
      section = dynamic_cast<controls::TFormSection *>(at);
    auto *asControl = dynamic_cast<controls::TBRControl *>(at);
    at = asControl ? asControl->DesignParent() : nullptr;
  }
  controls::TWebSubForm *pageForm = PageForm();
  if (!section || section->IsRoot()) {
    // Elsewhere the design's own selection is shown again.
    if (pageForm && pageForm->SelectedSection()) {
      pageForm->ClearSelectedSection();
      Designer().NotifySelectionChanged();
    }
    // The press is passed on, so the form designer can select what lies there.
    return false;
  }
  section->DesignMouseDown(doubleClick);
  // The inspector shows the section picked.
  if (pageForm && pageForm->SelectedSection() == section) {
    // The designer's own selection is dropped before the notification, so that listeners find only
    // the section selected.
    Designer().ClearSelection();
    Designer().NotifySelectionChanged();
  }
  return true;
}

bool TPageDesignerFrame::SaveToRecord() {
  const std::string text = GetPageStateText();
  FPage.States = text;
  FCurrentStates = text;
  // Only a difference from the last save is handed down. After loading S0 and changing to S1, the
  // first save applies S0 to S1; a second save finds S1 equal to FSavedStates and applies nothing.
  if (text != FSavedStates) {
    // The pages below this one take the changed and removed states.
    FPage.ApplyStateChanges(FSavedStates, text);
    FSavedStates = text;
  }
  return true;
}

std::string TPageDesignerFrame::GetPageStateText() const {
  controls::TWebSubForm *pageForm = PageForm();
  // Without the sub-form the last known states are returned, so a save then does not wipe the
  // page's choices.
  return pageForm ? PageStateText(*pageForm) : FCurrentStates;
}

void TPageDesignerFrame::SectionsChanged() {
  const std::string text = GetPageStateText();
  // A notification that leaves the text the same does not mark the page modified.
  if (text == FCurrentStates)
    return;
  FCurrentStates = text;
  SetModified(true);
}

void TPageDesignerFrame::RefreshMasterMarks() {
  if (controls::TWebSubForm *pageForm = PageForm())
    MarkMasterSections(*pageForm, FPage);
}

bool TPageDesignerFrame::ClearSelectedSection() {
  controls::TWebSubForm *pageForm = PageForm();
  controls::TFormSection *section = pageForm ? pageForm->SelectedSection() : nullptr;
  // The root, locked sections and an empty selection are refused; the false result lets the Delete
  // key travel on to the form designer.
  if (!section || section->IsRoot() || section->IsLocked())
    return false;
  section->SetSectionForm("");
  return true;
}

void TPageDesignerFrame::CollectSectionNames(std::vector<std::string> &names) const {
  // The qualifier is needed: inside this method the plain name would find the member, not the free
  // function.
  if (controls::TWebSubForm *pageForm = PageForm())
    dbdesign::CollectSectionNames(*pageForm, names);
}

void TPageDesignerFrame::SyncPageSize() {
  auto *form = dynamic_cast<designers::TBRDesignedForm *>(
      FPage.Project && !FPage.WebDocName.empty() ? FPage.Project->FindItem(FPage.WebDocName) : nullptr);
  controls::TWebSubForm *pageForm = PageForm();
  if (!form || !pageForm)
    return;
  int32_t width = 0, height = 0;
  form->GetContentSize(width, height);
  // An unusable or unchanged size leaves the page alone. Otherwise the surface and the sub-form
  // are resized together, so the sub-form goes on filling the page; the page is not marked
  // modified for it.
  if (width <= 0 || height <= 0 || (width == Surface().ContentWidth() && height == Surface().ContentHeight()))
    return;
  Surface().SetContentSize(width, height);
  pageForm->SetBounds(0, 0, width, height);
  if (View())
    View()->UpdateSurfaceLayout();
}

std::string TPageDesignerFrame::ChainText() const { return PageChainText(FPage); }

static void InstallPageDesigner() {
  designers::gui::SetDesignerFrameFactory(
      [](designers::TBRDesignedForm &item) -> std::unique_ptr<designers::gui::TDesignedFormDesignerFrame> {
        // A page stored without a form of its own keeps its design.
        auto *page = dynamic_cast<designers::TBRWebPage *>(&item);
        if (!page || page->WebDocName.empty())
          return nullptr;
        return std::make_unique<TPageDesignerFrame>(*page);
      });
  // Saved before anything is replaced, as the uninstall step puts this set back. Working on a copy
  // keeps the services that are not overridden below.
  FormerServices() = controls::SubFormServices();
  controls::TSubFormServices services = FormerServices();
  services.IsPage = [](const component::TComponent &owner) { return TPageDesignerFrame::OfDocument(owner) != nullptr; };
  services.DocumentName = [](const component::TComponent &owner) {
    if (TPageDesignerFrame *frame = TPageDesignerFrame::OfDocument(owner))
      return frame->Page().GetName();
    // Components that are not an open page's root are answered by the earlier service, or with an
    // empty name if there was none.
    return FormerServices().DocumentName ? FormerServices().DocumentName(owner) : std::string();
  };
  // A section of the page shows what the page's states choose for it.
  services.PageChoice = [](const component::TComponent &page, const std::string &containerForm,
                           const std::string &control, std::string &form, std::string &params) {
    TPageDesignerFrame *frame = TPageDesignerFrame::OfDocument(page);
    if (!frame)
      return false;
    // The state text is parsed anew on each call, so the answer follows the latest section change.
    // When the page has no entry for this container and control, the result is false and form and
    // params stay as the caller passed them.
    project::TPageStates states;
    states.LoadFromString(frame->CurrentStates());
    project::TPageStateInfo *info = states.Find(containerForm, control);
    if (!info)
      return false;
    form = info->ShownForm;
    params = info->Params;
    return true;
  };
  // A double click on a section that shows a form opens that form.
  if (!services.EditForm)
    services.EditForm = [](const std::string &form, bool) {
      project::TBRProject *project = project::ProjectManager() ? project::ProjectManager()->Project : nullptr;
      if (project::TBRProjectItem *item = project && !form.empty() ? project->FindItem(form) : nullptr)
        item->Open(false, 0);
    };
  services.PageChanged = [](const component::TComponent &page) {
    if (TPageDesignerFrame *frame = TPageDesignerFrame::OfDocument(page))
      frame->SectionsChanged();
  };
  controls::SetSubFormServices(std::move(services));
}

static void UninstallPageDesigner() {
  designers::gui::SetDesignerFrameFactory(nullptr);
  // The earlier services must be put back before the stored set is emptied, or an empty set would
  // be installed.
  controls::SetSubFormServices(FormerServices());
  FormerServices() = {};
}

foundation::TStartupStep PageDesignerStep() { return {"PageDesigner", InstallPageDesigner, UninstallPageDesigner, {}}; }

} // namespace bravel::dbdesign::gui
