// The main window's documents and their tabs.
#include "shell/DocumentTabs.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "project/ProjectManager.h"
#include "shell/Messages.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/StatusbarManager.h"

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

// Set by the TDocumentTabs constructor and cleared by its destructor. Forms reach their tabs only
// through it and do nothing tab-related while it is null.
TDocumentTabs *GTabs = nullptr;
TDocumentTabs::TIsProjectForm GIsProjectForm = nullptr;

project::TBRProject *CurrentProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// An empty name, or one with no matching ribbon action, is ignored, so a form without a view
// action can pass its ViewActionID() unchecked.
void CheckViewAction(const std::string &name, bool checked) {
  if (!name.empty() && RibbonActions().FindAction(name))
    RibbonActions().SetActionChecked(name, checked);
}

} // namespace

int GetTabId(const TDocumentTabItem *item) { return item ? item->TabId : -1; }
TDocumentForm *GetTabForm(const TDocumentTabItem *item) { return item ? item->Form : nullptr; }
int GetTabImageIndex(const TDocumentTabItem *item) { return item ? item->Form->ImageIndex() : 0; }
// A null item counts as the main tab. Tab id 0 marks the main tab of a form; other ids are further
// tabs of the same form.
bool IsMainTab(const TDocumentTabItem *item) { return !item || item->TabId == 0; }
void CloseTabItem(TDocumentTabItem *item) { item->Form->CloseTab(item); }

// ---- TDocumentForm ----

TDocumentForm::TDocumentForm(QWidget *parent) : QWidget(parent) { hide(); }

// Takes the form's tabs out before its memory goes, since the tab items hold plain pointers to it.
// RemoveForm never picks another tab of the same form as the next one, so the dying form is not
// activated again.
TDocumentForm::~TDocumentForm() {
  if (GTabs) {
    GTabs->RemoveForm(this);
    if (GTabs->Panel()->CurrentForm() == this)
      GTabs->Panel()->SetCurrentForm(nullptr);
  }
}

// The form is put in front before its commands and ribbon context are set, and focus comes last
// because a hidden widget cannot take it.
void TDocumentForm::Activate(TDocumentTabItem *, int) {
  if (!GTabs)
    return;
  GTabs->Panel()->SetCurrentForm(this);
  RibbonActions().SetCommandModule(CommandModule());
  if (TRibbonManager *ribbon = RibbonManagerIfMade())
    ribbon->SelectContext(GetRibbonContext(), "Home");
  gui::SafeSetFocus(GetMainControlToFocus());
}

// Blanks the panel only while this form is still the one shown, so a late call cannot hide a form
// that has replaced it.
void TDocumentForm::Deactivate(TDocumentTabItem *) {
  if (GTabs && GTabs->Panel()->CurrentForm() == this)
    GTabs->Panel()->SetCurrentForm(nullptr);
}

// Only records the decision in the close action; CloseTab carries it out. It returns true without
// asking when the form is unmodified or a decision other than caAsk is already set.
bool TDocumentForm::QueryCloseSaveAction() {
  if (!CanClose())
    return false;
  if (GetCloseAction() != caAsk || !IsModified())
    return true;
  switch (gui::ConfirmSaveChanges(windowTitle().toStdString())) {
  case gui::mrYes:
    SetCloseAction(caSave);
    return true;
  case gui::mrNo:
    SetCloseAction(caDiscard);
    return true;
  default:
    // Any answer but yes or no keeps the form open, and the refusal is announced as a robot event.
    TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::CloseRefused, CurrentProject()));
    return false;
  }
}

// A form that survives closing is reloaded unless it is saved, which drops its unsaved edits
// before it can be opened again. The tab item is gone after RemoveTab, and with FreeOnClose the
// form is too, so callers must use neither afterwards.
void TDocumentForm::CloseTab(TDocumentTabItem *tabItem) {
  if (GetCloseAction() == caSave)
    Save();
  else if (!FreeOnClose)
    Load();
  CheckViewAction(ViewActionID(), false);
  if (GTabs)
    GTabs->RemoveTab(tabItem);
  if (FreeOnClose)
    delete this;
}

void TDocumentForm::UpdateStatusBar() { if (TStatusbarManager *bar = StatusbarManager())
    bar->Clear(); }

bool TDocumentForm::IsOpen() { return GTabs && GTabs->IndexOfForm(this) >= 0; }

// An open form is only brought to the front, not loaded again. A new one gets its tab first, then
// its content, and is selected once loaded.
void TDocumentForm::OpenTab() {
  if (!GTabs)
    return;
  if (IsOpen()) {
    GTabs->SelectForm(this);
    return;
  }
  GTabs->AddTab(this, 0);
  Load();
  GTabs->SelectForm(this);
  gui::SafeSetFocus(GetMainControlToFocus());
  CheckViewAction(ViewActionID(), true);
}

void TDocumentForm::Toggle() {
  if (!GTabs)
    return;
  const int index = GTabs->IndexOfForm(this);
  if (index < 0)
    OpenTab();
  else
    CloseTab(GTabs->TabItem(index));
}

// ---- TDocumentFormPanel ----

TDocumentFormPanel::TDocumentFormPanel(QWidget *parent) : TBRFormPanel(parent) {
  setObjectName("DocumentFormPanel");
  // Without a document the panel says how to begin.
  auto *empty = new QLabel(QString::fromUtf8(messages::NoDocumentHint), this);
  empty->setObjectName("EmptyPage");
  empty->setAlignment(Qt::AlignCenter);
  empty->setWordWrap(true);
  FEmpty = empty;
  addWidget(FEmpty);
}

// Null brings up the hint page, while FCurrent stays null so that the hint is never taken for a
// document.
void TDocumentFormPanel::SetCurrentForm(TDocumentForm *form) {
  FCurrent = form;
  TBRFormPanel::SetCurrentForm(form ? static_cast<QWidget *>(form) : FEmpty);
}

// ---- TDocumentTabs ----

TDocumentTabs::TDocumentTabs(QWidget *parent) : QWidget(parent) {
  setObjectName("DocumentTabs");
  GTabs = this;
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FBar = new QTabBar(this);
  FBar->setObjectName("DocumentTabBar");
  FBar->setTabsClosable(true);
  FBar->setDocumentMode(true);
  FBar->setExpanding(false);
  // Without tracking, Qt sends mouse moves only while a button is held, and the preview could not
  // follow the pointer from tab to tab.
  FBar->setMouseTracking(true);
  FBar->installEventFilter(this);
  layout->addWidget(FBar);
  FPanel = new TDocumentFormPanel(this);
  layout->addWidget(FPanel, 1);
  connect(FBar, &QTabBar::currentChanged, this, [this](int index) { BarChanged(index); });
  connect(FBar, &QTabBar::tabCloseRequested, this, [this](int index) { CloseTabAt(index); });
}

TDocumentTabs::~TDocumentTabs() {
  // This runs before QWidget's destructor deletes the child widgets, so a form destroyed among
  // them finds GTabs null and leaves the tab list, already gone by then, alone.
  if (GTabs == this)
    GTabs = nullptr;
}

TDocumentTabs *TDocumentTabs::Instance() { return GTabs; }
void TDocumentTabs::SetProjectFormTest(TIsProjectForm test) { GIsProjectForm = test; }

int TDocumentTabs::TabIndex() const { return FCurrentIndex; }

TDocumentTabItem *TDocumentTabs::TabItem(int index) const {
  return index >= 0 && index < TabCount() ? FItems[size_t(index)].get() : nullptr;
}

// A tabId of -1 matches any tab of the form. The current tab is tried first: for a form with tabs
// 1 and 3 while 3 is current, the result is 3, not 1.
int TDocumentTabs::IndexOfForm(const TDocumentForm *form, int tabId) const {
  auto matches = [&](int i) {
    const TDocumentTabItem *item = TabItem(i);
    return item && item->Form == form && (tabId == -1 || item->TabId == tabId);
  };
  if (matches(FCurrentIndex))
    return FCurrentIndex;
  for (int i = 0; i < TabCount(); ++i)
    if (matches(i))
      return i;
  return -1;
}

// QTabBar reports changes made by code as well as by the user; FSilent makes BarChanged ignore
// this one, so no form is activated or deactivated.
void TDocumentTabs::SelectSilently(int index) {
  FSilent = true;
  FBar->setCurrentIndex(index);
  FSilent = false;
  FCurrentIndex = index;
}

// Adds the tab without selecting it; the caller does that.
void TDocumentTabs::AddTab(TDocumentForm *form, int tabId) {
  auto item = std::make_unique<TDocumentTabItem>();
  item->TabId = tabId;
  item->Form = form;
  FPanel->Embed(form);
  const QString caption = QString::fromStdString(form->GetDisplayName());
  int at;
  if (tabId == 0 && GIsProjectForm && GIsProjectForm(form))
    at = 0;
  else if (FCurrentIndex >= 0 && FCurrentIndex < TabCount() - 1)
    at = std::max(2, FCurrentIndex + 1);
  else
    at = TabCount();
  at = std::min(at, TabCount());
  const int selected = FCurrentIndex;
  FItems.insert(FItems.begin() + at, std::move(item));
  FSilent = true;
  FBar->insertTab(at, caption);
  // Inserting at or before the selected tab moves that tab right by one: selected 1 becomes 2 for
  // an insert at 0, and stays 1 for an insert at 2.
  FBar->setCurrentIndex(selected >= at && selected >= 0 ? selected + 1 : selected);
  FSilent = false;
  if (selected >= 0)
    FCurrentIndex = selected >= at ? selected + 1 : selected;
}

// Looks left from the nearest tab to the first, then right, passing over hidden tabs; -1 when none
// fits.
int TDocumentTabs::FindNeighbourTab(int index, bool skipSameForm) const {
  const TDocumentForm *form = GetTabForm(TabItem(index));
  auto fits = [&](int i) { return FBar->isTabVisible(i) && (!skipSameForm || FItems[size_t(i)]->Form != form); };
  for (int i = index - 1; i >= 0; --i)
    if (fits(i))
      return i;
  for (int i = index + 1; i < TabCount(); ++i)
    if (fits(i))
      return i;
  return -1;
}

void TDocumentTabs::DeleteTab(int index, bool skipSameForm) {
  if (index < 0 || index >= TabCount())
    return;
  TDocumentTabItem *item = TabItem(index);
  // The switch happens while the item still exists, because SwitchTab calls Deactivate through it.
  if (index == FCurrentIndex) {
    const int next = FindNeighbourTab(index, skipSameForm);
    if (next != -1)
      SwitchTab(index, next, false);
    else
      item->Form->Deactivate(nullptr);
  }
  FItems.erase(FItems.begin() + index);
  FSilent = true;
  // Removing a tab can make the bar choose a new current one itself, so its signal is muted here
  // and FCurrentIndex is put back into the bar below.
  FBar->removeTab(index);
  FSilent = false;
  // Closing current tab 0 first switches to 1, which becomes 0 once the item is erased.
  if (FCurrentIndex > index)
    --FCurrentIndex;
  else if (FCurrentIndex == index)
    FCurrentIndex = -1;
  SelectSilently(FCurrentIndex);
  if (FPreviewTab >= 0)
    ShowPreview(-1);
  FBar->update();
}

// The main tab goes last, after the form's other tabs. Both loops run backwards, so a removal does
// not shift the positions still to be visited.
void TDocumentTabs::RemoveForm(TDocumentForm *form) {
  for (int i = TabCount() - 1; i >= 0; --i)
    if (FItems[size_t(i)]->Form == form && FItems[size_t(i)]->TabId != 0)
      DeleteTab(i, true);
  for (int i = TabCount() - 1; i >= 0; --i)
    if (FItems[size_t(i)]->Form == form)
      DeleteTab(i, true);
}

// Removing the main tab removes all tabs of its form. Another tab goes alone, and selection may
// then fall to a tab of the same form.
void TDocumentTabs::RemoveTab(TDocumentTabItem *tabItem) {
  if (!tabItem)
    return;
  if (IsMainTab(tabItem)) {
    RemoveForm(tabItem->Form);
    return;
  }
  for (int i = TabCount() - 1; i >= 0; --i)
    if (FItems[size_t(i)].get() == tabItem) {
      DeleteTab(i, false);
      return;
    }
}

void TDocumentTabs::RefreshCaption(int index) {
  TDocumentTabItem *item = TabItem(index);
  if (!item)
    return;
  // A document with unsaved changes is marked after its name.
  const QString caption =
      QString::fromStdString(item->Form->GetDisplayName() + (item->Form->IsModified() ? " *" : ""));
  if (FBar->tabText(index) != caption)
    FBar->setTabText(index, caption);
}

void TDocumentTabs::RefreshCaptions() {
  for (int i = 0; i < TabCount(); ++i)
    RefreshCaption(i);
}

void TDocumentTabs::RefreshFormCaption(TDocumentForm *form) {
  for (int i = 0; i < TabCount(); ++i)
    if (FItems[size_t(i)]->Form == form)
      RefreshCaption(i);
}

void TDocumentTabs::CloseTabAt(int index) {
  TDocumentTabItem *item = TabItem(index);
  if (!item)
    return;
  TDocumentForm *form = item->Form;
  const uint8_t remembered = form->GetCloseAction();
  // An earlier decision would make QueryCloseSaveAction skip its question, so it is set aside and
  // put back if the tab stays.
  form->SetCloseAction(caAsk);
  bool freed = false;
  if (form->QueryCloseSaveAction()) {
    // Read before closing, as the form may no longer exist afterwards.
    freed = form->FreeOnClose;
    CloseTabItem(item);
  }
  // A refused or cancelled close leaves no decision behind.
  if (!freed && TabItem(index) == item)
    form->SetCloseAction(remembered);
}

// The new tab is selected first, so Deactivate and Activate already see it as current. Deactivate
// must precede Activate: between two tabs of one form, the reverse order would blank the panel
// just filled. An invalid target only deactivates the old form.
void TDocumentTabs::SwitchTab(int from, int to, bool repaint) {
  if (TabCount() == 0)
    return;
  TDocumentTabItem *toItem = TabItem(to);
  if (from == to && toItem && FPanel->CurrentForm() == toItem->Form)
    return;
  if (toItem) {
    SelectSilently(to);
    if (repaint)
      FBar->repaint();
  }
  if (TDocumentTabItem *fromItem = TabItem(from))
    fromItem->Form->Deactivate(toItem);
  if (toItem)
    toItem->Form->Activate(TabItem(from), toItem->TabId);
  if (repaint)
    FBar->repaint();
}

// The bar has already moved when this runs, so the old index is kept to tell SwitchTab which form
// to leave.
void TDocumentTabs::BarChanged(int index) {
  if (FSilent)
    return;
  const int previous = FCurrentIndex;
  FCurrentIndex = index;
  SwitchTab(previous, index, false);
}

void TDocumentTabs::SelectForm(TDocumentForm *form) {
  const int index = IndexOfForm(form);
  if (index >= 0)
    SwitchTab(FCurrentIndex, index, true);
}

void TDocumentTabs::SelectFormTab(TDocumentForm *form, int tabId) {
  const int index = IndexOfForm(form, tabId);
  if (index >= 0)
    SwitchTab(FCurrentIndex, index, false);
}

bool TDocumentTabs::NextTab() {
  if (TabCount() <= 1)
    return false;
  // Wraps round: with three tabs, 2 is followed by 0.
  SwitchTab(FCurrentIndex, FCurrentIndex + 1 < TabCount() ? FCurrentIndex + 1 : 0, true);
  return true;
}

bool TDocumentTabs::PreviousTab() {
  if (TabCount() <= 1)
    return false;
  SwitchTab(FCurrentIndex, FCurrentIndex > 0 ? FCurrentIndex - 1 : TabCount() - 1, true);
  return true;
}

void TDocumentTabs::FirstTab() { SwitchTab(FCurrentIndex, 0, true); }
void TDocumentTabs::LastTab() { SwitchTab(FCurrentIndex, TabCount() - 1, true); }

// Gives screen coordinates that centre the 200 pixel wide preview under the tab, 8 pixels below
// it. A tab at x 300, 120 wide, gives 300 + (120 - 200) / 2 = 260.
void TDocumentTabs::HintPosition(int tab, int &x, int &y) const {
  const QRect rect = FBar->tabRect(tab);
  const QPoint topLeft = FBar->mapToGlobal(rect.topLeft());
  x = topLeft.x() + (rect.width() - 200) / 2;
  y = topLeft.y() + rect.height() + 8;
}

// A form with an empty size is drawn at preview size, since an empty pixmap cannot be painted on.
// The white fill matters because a new pixmap's content is undefined.
QPixmap RenderTabPreview(QWidget *form) {
  const QSize size = form->size().isEmpty() ? QSize(200, 160) : form->size();
  QPixmap full(size);
  full.fill(Qt::white);
  form->render(&full);
  return full.scaled(200, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// No tab, or the current tab, hides the preview.
void TDocumentTabs::ShowPreview(int tab) {
  if (tab < 0 || tab >= TabCount() || tab == FCurrentIndex) {
    if (FPreview)
      FPreview->hide();
    FPreviewTab = -1;
    return;
  }
  if (!FPreview) {
    FPreview = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FPreview->setObjectName("TabHintWindow");
    FPreview->setAttribute(Qt::WA_ShowWithoutActivating);
    FPreview->setFixedSize(200, 160);
  }
  // The form is rendered only when the preview moves to another tab; hiding resets FPreviewTab, so
  // the next showing draws afresh.
  if (tab != FPreviewTab)
    FPreview->setPixmap(RenderTabPreview(FItems[size_t(tab)]->Form));
  int x = 0, y = 0;
  HintPosition(tab, x, y);
  FPreview->move(x, y);
  FPreview->show();
  FPreviewTab = tab;
}

bool TDocumentTabs::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FBar) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      // Middle click closes the tab under the mouse, only with no modifier
      // and no other button held.
      auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() == Qt::MiddleButton && mouse->modifiers() == Qt::NoModifier &&
          mouse->buttons() == Qt::NoButton) {
        // tabAt gives -1 beside the tabs, which CloseTabAt ignores.
        CloseTabAt(FBar->tabAt(mouse->position().toPoint()));
        return true;
      }
      break;
    }
    case QEvent::ToolTip:
      ShowPreview(FBar->tabAt(static_cast<QHelpEvent *>(event)->pos()));
      return true;
    // Moves only carry along a preview that a tooltip event has opened; once hidden, it waits for
    // the next such event.
    case QEvent::MouseMove:
      if (FPreviewTab >= 0)
        ShowPreview(FBar->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
      break;
    case QEvent::Leave:
      ShowPreview(-1);
      break;
    default:
      break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace bravel::shell
