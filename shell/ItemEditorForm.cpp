// The window of an item editor and the shell's item editor host.
#include "shell/ItemEditorForm.h"

#include <algorithm>
#include <cstdlib>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/Messages.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "shell/Actions.h"
#include "shell/DockPanels.h"
#include "shell/Messages.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectMainFrame.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/ShellHost.h"

namespace bravel::shell {

namespace gui = foundation::gui;

// View is a void pointer, so this cast is right only because CreateEditorView stores exactly a
// TItemEditorForm pointer there. Storing a pointer to a base class would break it.
TItemEditorForm *EditorFormOf(project::TBRProjectItem &item) {
  return item.Editor ? static_cast<TItemEditorForm *>(item.Editor->View.get()) : nullptr;
}

// The form keeps a reference to the item, so the item must outlive it. FreeOnClose is off because
// the editor's View owns the form and deletes it; closing a tab must not do so as well.
TItemEditorForm::TItemEditorForm(project::TBRProjectItem &item) : FItem(item) {
  setObjectName(QString::fromStdString("Editor:" + item.GetName()));
  setWindowTitle(QString::fromStdString(item.GetName()));
  FreeOnClose = false;
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// A hidden item shows neither image nor caption on its tab unless it was opened with ooShowTab;
// GetDisplayName applies the same test, and the two should stay in step.
int TItemEditorForm::ImageIndex() {
  const bool shown = !FItem.Hidden || (FItem.OpenOptions & project::ooShowTab);
  return shown ? FItem.GetImageIndex() : -1;
}

std::string TItemEditorForm::GetDisplayName() {
  const bool shown = !FItem.Hidden || (FItem.OpenOptions & project::ooShowTab);
  return shown ? FItem.GetCaption() : std::string();
}

// A code view shown makes the code editor's commands the current ones.
std::string TItemEditorForm::CommandModule() {
  if (VisibleCodeFrame(FItem))
    return "Module";
  // A table's or query's data view and a query's SQL view have command
  // modules (and ribbons) of their own.
  if (project::TItemEditorFrame *frame = FItem.Editor ? FItem.Editor->VisibleFrame() : nullptr)
    if (frame->Name == "DataView" || frame->Name == "QuerySQL")
      return frame->Name;
  return FItem.GetCategory();
}

void TItemEditorForm::Activate(TDocumentTabItem *previousTab, int tabId) {
  // The project's first tab is its project view, the second its code views:
  // the code view shown goes with the second tab and comes back with it.
  if (FItem.Kind == project::ikProject && FItem.Editor) {
    // Leaving for tab 0 stores the frame's name and hides the widgets; another tab restores that
    // frame only if none is visible, so a view chosen in the meantime is not replaced. The name is
    // kept rather than a pointer, and FindFrame may no longer know it.
    project::TItemEditorFrame *visible = FItem.Editor->VisibleFrame();
    if (tabId == 0 && visible) {
      FProjectCodeFrame = visible->Name;
      visible->Visible = false;
      for (auto &[frame, widget] : FFrameWidgets)
        if (widget)
          widget->hide();
    } else if (tabId != 0 && !visible && !FProjectCodeFrame.empty())
      if (project::TItemEditorFrame *frame = FItem.Editor->FindFrame(FProjectCodeFrame)) {
        frame->Visible = true;
        ShowFrameWidget(*frame);
      }
  }
  // The frames are switched before this call, so both the base class and the item's Activated
  // already meet the view that belongs to the tab.
  TDocumentForm::Activate(previousTab, tabId);
  project::TBRProjectItem *previous = nullptr;
  if (auto *form = dynamic_cast<TItemEditorForm *>(GetTabForm(previousTab)))
    previous = &form->Item();
  FItem.Activated(previous, tabId);
}

// The order mirrors Activate: the item hears of the change first, the base class last. A next tab
// that is not an item editor is passed on as null.
void TItemEditorForm::Deactivate(TDocumentTabItem *nextTab) {
  project::TBRProjectItem *next = nullptr;
  if (auto *form = dynamic_cast<TItemEditorForm *>(GetTabForm(nextTab)))
    next = &form->Item();
  FItem.Deactivated(next);
  TDocumentForm::Deactivate(nextTab);
}

bool TItemEditorForm::CanClose() { return FItem.Editor ? FItem.Editor->CanClose() : true; }

bool TItemEditorForm::QueryCloseSaveAction() { return FItem.Editor ? FItem.Editor->QueryCloseSaveAction() : true; }

bool TItemEditorForm::Save() { return FItem.Editor ? FItem.Editor->Save() : true; }

// The second argument is true once a close action other than caAsk has been set on the editor.
void TItemEditorForm::CloseTab(TDocumentTabItem *tabItem) {
  if (FItem.Editor)
    FItem.Editor->CloseTab(GetTabId(tabItem), GetCloseAction() != caAsk);
}

bool TItemEditorForm::IsModified() { return FItem.Editor && FItem.Editor->AnyFrameModified(); }

uint8_t TItemEditorForm::GetCloseAction() { return FItem.Editor ? FItem.Editor->CloseAction : uint8_t(caAsk); }

// Without an editor the value is dropped, and GetCloseAction goes on answering caAsk.
void TItemEditorForm::SetCloseAction(uint8_t value) {
  if (FItem.Editor)
    FItem.Editor->CloseAction = value;
}

// Returns the widget of a frame, made on first use and then found by the frame's address. Three
// sources are tried in order: the code frame's own view, the shell host, and finally a label, so
// the result is not null. New widgets start hidden; ShowFrameWidget brings one forward.
QWidget *TItemEditorForm::FrameWidget(project::TItemEditorFrame &frame) {
  // The map holds QPointers, so an entry turns null when Qt deletes its widget, and the next call
  // makes a new one.
  QPointer<QWidget> &widget = FFrameWidgets[&frame];
  if (!widget)
    if (auto *code = dynamic_cast<TModuleDesignerFrame *>(&frame)) {
      widget = code->CreateView(this);
      widget->hide();
      layout()->addWidget(widget);
    }
  // The window of a frame the shell does not make itself (a designer's).
  if (TShellHost *host = ShellHost(); !widget && host)
    if ((widget = host->MakeFrameView(frame, this))) {
      widget->hide();
      layout()->addWidget(widget);
    }
  if (!widget) {
    // Frames of kinds whose editor is still to come show what they are.
    auto *label = new QLabel(this);
    label->setObjectName(QString::fromStdString(frame.Name));
    label->setAlignment(Qt::AlignCenter);
    if (auto *placeholder = dynamic_cast<project::TPlaceholderFrame *>(&frame))
      label->setText(QString::fromStdString(placeholder->Message()));
    else
      label->setText(QString::fromStdString(frame.Caption.empty() ? frame.Name : frame.Caption));
    label->hide();
    layout()->addWidget(label);
    widget = label;
  }
  return widget;
}

// The widgets share one layout, so the others are hidden to leave the whole area to this one. For
// a frame that is not a code view the focus proxy is cleared, otherwise focus would still go to
// the hidden code view.
void TItemEditorForm::ShowFrameWidget(project::TItemEditorFrame &frame) {
  QWidget *shown = FrameWidget(frame);
  for (auto &[key, widget] : FFrameWidgets)
    if (widget && widget != shown)
      widget->hide();
  shown->show();
  shown->raise();
  // The editor's focus goes to the code editor of a code view.
  setFocusProxy(dynamic_cast<TModuleDesignerFrame *>(&frame) ? shown : nullptr);
}

editor::gui::TBRMemo *ActiveCodeMemo() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  TModuleDesignerFrame *frame = form ? VisibleCodeFrame(form->Item()) : nullptr;
  return frame ? frame->GetMemo() : nullptr;
}

editor::gui::TBRMemo *ActiveTextMemo() {
  if (editor::gui::TBRMemo *memo = ActiveCodeMemo())
    return memo;
  // A view of a designer's own that is a text editor (a query's SQL view).
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  // Reached when no code view is visible. The frame's widget is made here if it did not exist yet.
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  project::TItemEditorFrame *frame = form && form->Item().Editor ? form->Item().Editor->VisibleFrame() : nullptr;
  QWidget *view = frame ? form->FrameWidget(*frame) : nullptr;
  if (!view)
    return nullptr;
  // The visibility test is relative to the view, so a memo on a hidden page inside it is passed
  // over, while the view itself need not be on screen.
  for (editor::gui::TBRMemo *memo : view->findChildren<editor::gui::TBRMemo *>())
    if (memo->isVisibleTo(view))
      return memo;
  return nullptr;
}

namespace {
// Gives the named frame of the current item editor, or null if it is missing or not available.
// CanShowItemFrame and ShowItemFrame share it, so a command is enabled under the same conditions
// in which it acts.
project::TItemEditorFrame *CurrentItemFrame(const std::string &name) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  project::TItemEditorFrame *frame = form->Item().Editor->FindFrame(name);
  return frame && frame->IsAvailable() ? frame : nullptr;
}
} // namespace

bool CanShowItemFrame(const std::string &name) { return CurrentItemFrame(name) != nullptr; }

void ShowItemFrame(const std::string &name) {
  if (project::TItemEditorFrame *frame = CurrentItemFrame(name))
    frame->Editor->ShowFrame(frame->Name, false);
}

void FindDeclarationCommand() {
  // The cast accepts a null pointer, so without an active code view, or with a memo of another
  // class, the command does nothing.
  if (auto *memo = dynamic_cast<editor::gui::TBRCodeMemo *>(ActiveCodeMemo()))
    memo->FindDeclaration();
}

namespace {

// "Convert To Language": the document's name and the two dialects; C# is
// offered first for a Basic document, Basic for any other. 0 when
// cancelled.
int AskConversionLanguage(const std::string &name, int language) {
  QDialog dialog(gui::MainForm());
  dialog.setObjectName("ConvertToLanguageForm");
  dialog.setWindowTitle("Convert To Language");
  auto *layout = new QVBoxLayout(&dialog);
  auto *label = new QLabel(QString::fromStdString("Convert \"" + name + "\" to:"), &dialog);
  label->setObjectName("Label1");
  layout->addWidget(label);
  auto *basic = new QRadioButton("Bravel &Basic", &dialog);
  basic->setObjectName("BravelBasicRadioButton");
  auto *csharp = new QRadioButton("Bravel &C#", &dialog);
  csharp->setObjectName("BravelCSharpRadioButton");
  (language == 1 ? csharp : basic)->setChecked(true);
  layout->addWidget(basic);
  layout->addWidget(csharp);
  layout->addWidget(new QLabel("Note: this operation cannot be undone", &dialog));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.setFixedSize(dialog.sizeHint());
  if (dialog.exec() != QDialog::Accepted)
    return 0;
  // The results are language numbers, 1 for Basic and 2 for C#, which leaves 0 free to mean
  // cancelled.
  return csharp->isChecked() ? 2 : 1;
}

} // namespace

// Converts the code views of the current document in three steps: gather the frames with code,
// check that they can all be converted, then convert them one by one. The language comes from the
// action's Language parameter, or from the dialog when the parameter gives no number from 1 to 3.
void ConvertToLanguageCommand(TAction &sender) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form) {
    gui::ShowInformation(messages::NoDocumentToConvert);
    return;
  }
  project::TBRProjectItem &item = form->Item();
  if (!item.Editor) {
    gui::ShowInformation(messages::DocumentNotOpenToConvert);
    return;
  }
  // Each code view with code must have its unit bound: printed in the
  // target dialect, which the conversion does again.
  std::vector<TModuleDesignerFrame *> frames;
  // Frames that are absent, not available or empty are left out, so an item with server code alone
  // is judged and converted by that code.
  for (const char *name : {"Code", "BrowserCode"})
    if (auto *frame = dynamic_cast<TModuleDesignerFrame *>(item.Editor->FindFrame(name));
        frame && frame->IsAvailable() && !frame->Source().Text().empty())
      frames.push_back(frame);
  const auto bound = [&frames](int language) {
    // all_of is true for an empty list, which is why the caller tests for no frames separately.
    return std::all_of(frames.begin(), frames.end(),
                       [language](TModuleDesignerFrame *frame) { return frame->CanConvertTo(language); });
  };
  int language = 0;
  // A missing or non-numeric value becomes 0 here. Thus "2" converts to C# without a question,
  // while an empty value or "5" leads to the dialog.
  if (auto *run = dynamic_cast<TParameterAction *>(&sender))
    language = std::atoi(run->GetParameterValue("Language").c_str());
  // When the language is not known yet, 2 serves as the trial language, so a document that fails
  // the check is refused before the user is asked to choose.
  if (frames.empty() || !bound(language >= 1 && language <= 3 ? language : 2)) {
    gui::ShowInformation(messages::CannotConvertHead + item.GetName() + messages::CannotConvertTail);
    return;
  }
  if (language < 1 || language > 3)
    language = AskConversionLanguage(item.GetName(), item.GetCodeLanguage());
  if (language == 0)
    return;
  // Conversion stops at the first frame that returns false.
  for (TModuleDesignerFrame *frame : frames)
    if (!frame->ConvertToLanguage(language))
      return;
}

void RunCodeSearchCommand(editor::gui::TSearchCommand command) {
  editor::gui::TBRMemo *memo = ActiveTextMemo();
  if (!memo)
    return;
  editor::TEditorSearchSettings &settings = editor::EditorSearchSettings();
  // The outcome is examined only for NotFound, and the message appears only if the settings ask
  // for it.
  const editor::gui::TSearchOutcome outcome = editor::gui::RunSearchCommand(*memo, command, gui::MainForm(), settings);
  if (outcome == editor::gui::TSearchOutcome::NotFound && settings.ShowNotFound) {
    std::string text = editor::msg::SearchTextNotFound;
    // The message text must contain "%s": without it find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%s"), 2, settings.TextToFind);
    gui::ShowInformation(text);
  }
}

// ---- TShellItemEditorHost ----

void TShellItemEditorHost::CreateEditorView(project::TBRProjectItem &item) {
  auto *form = new TItemEditorForm(item);
  // The project's own document opens on its project view; the application
  // unit's code views live in its second tab.
  if (item.Kind == project::ikProject)
    if (auto *owner = dynamic_cast<project::TBRProject *>(&item)) {
      form->layout()->addWidget(new TProjectMainFrame(*owner, form));
      // The project's code frames are created once; an editor that already has a "Code" frame
      // keeps the ones it has.
      if (!item.Editor->FindFrame("Code"))
        CreateCodeFrames(*item.Editor);
    }
  // Two owners can delete the form: the editor through View and a Qt parent once it is embedded.
  // The guard turns null if Qt comes first, and the deleter then deletes nothing. View is set
  // before Embed, so EditorFormOf already finds the form while it is being embedded.
  QPointer<TItemEditorForm> guard(form);
  item.Editor->View = std::shared_ptr<void>(form, [guard](void *) { delete guard.data(); });
  if (TDocumentTabs *tabs = TDocumentTabs::Instance())
    tabs->Panel()->Embed(form);
}

void TShellItemEditorHost::AddEditorTab(project::TBRProjectItem &item, int tabId) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  TItemEditorForm *form = EditorFormOf(item);
  // An existing tab with this number is left alone, so repeated calls add no duplicates.
  if (tabs && form && tabs->IndexOfForm(form, tabId) < 0)
    tabs->AddTab(form, tabId);
}

bool TShellItemEditorHost::HasEditorTab(project::TBRProjectItem &item, int tabId) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  TItemEditorForm *form = EditorFormOf(item);
  return tabs && form && tabs->IndexOfForm(form, tabId) >= 0;
}

void TShellItemEditorHost::SelectEditorTab(project::TBRProjectItem &item, int tabId) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  TItemEditorForm *form = EditorFormOf(item);
  if (!tabs || !form)
    return;
  // A negative number stands for the form as a whole, here and in RemoveEditorTabs; from 0 upwards
  // it names a single tab.
  if (tabId < 0)
    tabs->SelectForm(form);
  else
    tabs->SelectFormTab(form, tabId);
}

void TShellItemEditorHost::EmbedEditor(project::TBRProjectItem &item) {
  if (TDocumentTabs *tabs = TDocumentTabs::Instance())
    if (TItemEditorForm *form = EditorFormOf(item))
      tabs->Panel()->Embed(form);
}

void TShellItemEditorHost::RemoveEditorTabs(project::TBRProjectItem &item, int tabId) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  TItemEditorForm *form = EditorFormOf(item);
  if (!tabs || !form)
    return;
  if (tabId < 0) {
    tabs->RemoveForm(form);
    return;
  }
  // The tab number belongs to the form, whereas RemoveTab needs the tab object, so the position in
  // the tab bar is looked up in between. A tab that is not there is ignored.
  const int index = tabs->IndexOfForm(form, tabId);
  if (index >= 0)
    tabs->RemoveTab(tabs->TabItem(index));
}

void TShellItemEditorHost::FrameShown(project::TBRProjectItem &item, project::TItemEditorFrame &frame) {
  TItemEditorForm *form = EditorFormOf(item);
  if (!form)
    return;
  form->ShowFrameWidget(frame);
  // The current document's commands and ribbon follow the view shown.
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  // A frame can be shown in a form that is not the current one; commands and ribbon then stay with
  // the current document. The ribbon is skipped while there is no manager.
  if (tabs && tabs->Panel()->CurrentForm() == form) {
    RibbonActions().SetCommandModule(form->CommandModule());
    if (TRibbonManager *ribbon = RibbonManagerIfMade())
      ribbon->SelectContext(form->GetRibbonContext(), "Home");
  }
}

void TShellItemEditorHost::PostEditorFocus(project::TBRProjectItem &item) {
  TItemEditorForm *form = EditorFormOf(item);
  if (!form)
    return;
  QPointer<TItemEditorForm> guard(form);
  // A zero delay postpones the focus change until control returns to the event loop. By then the
  // form may be hidden or gone, so both are tested again, and the visible code view is looked up
  // at that moment rather than now.
  QTimer::singleShot(0, form, [guard] {
    if (!guard || !guard->isVisible())
      return;
    // The code editor of a code view shown, else the editor.
    TModuleDesignerFrame *code = VisibleCodeFrame(guard->Item());
    gui::SafeSetFocus(code && code->GetMemo() ? static_cast<QWidget *>(code->GetMemo()) : guard.data());
  });
}

int TShellItemEditorHost::ConfirmSaveChanges(const std::string &name) { return gui::ConfirmSaveChanges(name); }

void TShellItemEditorHost::SendItemEvent(int kind, project::TBRProjectItem *item) {
  // An event may come without an item; its project is then null as well.
  project::TBRProject *project = item ? item->Project : nullptr;
  if (kind == project::ie::CloseRefused) {
    TRobotEvent::Send(std::make_unique<TRobotEvent>(uint16_t(kind), project));
    return;
  }
  if (kind == project::ie::ItemModified) {
    // The change carries the frame it happened in (the one shown).
    project::TItemEditorFrame *frame = item && item->Editor ? item->Editor->VisibleFrame() : nullptr;
    TRobotEvent::Send(std::make_unique<TModifiedEvent>(uint16_t(kind), project, frame));
    return;
  }
  // The remaining kinds travel as an item change with an empty string and no further object.
  TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(uint16_t(kind), project, item, std::string(), nullptr, true));
}

void TShellItemEditorHost::ItemActivated(project::TBRProjectItem *previousItem, project::TBRProjectItem *item) {
  for (TBRPanel *panel : RegisteredPanels())
    panel->ItemActivated(previousItem, item);
}

void TShellItemEditorHost::ItemDeactivated(project::TBRProjectItem *item, project::TBRProjectItem *nextItem) {
  for (TBRPanel *panel : RegisteredPanels())
    panel->ItemDeactivated(item, nextItem);
}

void TShellItemEditorHost::ShowWaitMessage(const std::string &text) {
  // The result is kept because HideWaitMessage needs it to undo this particular call; clearing it
  // there makes a second hide pass false.
  FWaitShown = gui::ShowWaitMessage(text, false, false);
}

void TShellItemEditorHost::HideWaitMessage() {
  gui::HideWaitMessage(FWaitShown, FWaitShown);
  FWaitShown = false;
}

} // namespace bravel::shell
