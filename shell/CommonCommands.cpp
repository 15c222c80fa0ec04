// The common command module's editing, Close All and location commands.
#include "shell/CommonCommands.h"

#include "shell/RibbonActions.h"

#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectTheme.h"
#include "project/Vapp.h"
#include "shell/DocumentTabs.h"
#include "shell/EnvironmentOptions.h"
#include "shell/Messages.h"
#include "shell/ItemEditorForm.h"
#include "shell/ProjectCommands.h"
#include "foundation/ServiceRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace bravel::shell {

namespace {

namespace gui = foundation::gui;

// A template because QPlainTextEdit and QTextEdit share these member names but no base class that
// declares them.
template <typename TEdit> void RunOnTextEdit(TEdit &edit, TFocusedEditCommand command) {
  switch (command) {
  case TFocusedEditCommand::Cut:
    edit.cut();
    break;
  case TFocusedEditCommand::Copy:
    edit.copy();
    break;
  case TFocusedEditCommand::Paste:
    edit.paste();
    break;
  case TFocusedEditCommand::Delete:
    // textCursor() returns a copy, yet removing through it changes the document itself. Without a
    // selection nothing happens.
    edit.textCursor().removeSelectedText();
    break;
  case TFocusedEditCommand::SelectAll:
    edit.selectAll();
    break;
  }
}

// With no focused widget the casts yield null, and so does the result.
QLineEdit *FocusedLineEdit() {
  QWidget *focus = QApplication::focusWidget();
  if (auto *edit = qobject_cast<QLineEdit *>(focus))
    return edit;
  // A drop-down list has no text to edit.
  if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->isEditable())
    return combo->lineEdit();
  return nullptr;
}

// True only for an item editor opened on the project itself; a missing item or any other form
// gives false. Close All uses it to leave that tab open.
bool IsProjectEditorTab(TDocumentTabItem *item) {
  auto *form = item ? dynamic_cast<TItemEditorForm *>(item->Form) : nullptr;
  return form && form->Item().Kind == project::ikProject;
}

} // namespace

void RunFocusedEditCommand(TFocusedEditCommand command) {
  QWidget *focus = QApplication::focusWidget();
  if (QLineEdit *edit = FocusedLineEdit()) {
    switch (command) {
    case TFocusedEditCommand::Cut:
      edit->cut();
      break;
    case TFocusedEditCommand::Copy:
      edit->copy();
      break;
    case TFocusedEditCommand::Paste:
      edit->paste();
      break;
    case TFocusedEditCommand::Delete:
      // Unlike the text edits' Delete, del() without a selection removes the character to the
      // right of the cursor. CanRunFocusedEditCommand reports Delete as unavailable in that state.
      edit->del();
      break;
    case TFocusedEditCommand::SelectAll:
      edit->selectAll();
      break;
    }
  } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
    RunOnTextEdit(*plain, command);
  } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
    RunOnTextEdit(*rich, command);
  }
}

// Looks for the edit in the same order as RunFocusedEditCommand; a kind of edit added to one must
// be added to the other. The selection and read-only state are gathered first, so the rules below
// are the same for every kind.
bool CanRunFocusedEditCommand(TFocusedEditCommand command) {
  QWidget *focus = QApplication::focusWidget();
  bool hasSelection = false;
  bool readOnly = false;
  if (QLineEdit *edit = FocusedLineEdit()) {
    hasSelection = edit->hasSelectedText();
    readOnly = edit->isReadOnly();
  } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
    hasSelection = plain->textCursor().hasSelection();
    readOnly = plain->isReadOnly();
  } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
    hasSelection = rich->textCursor().hasSelection();
    readOnly = rich->isReadOnly();
  } else {
    return false;
  }
  switch (command) {
  case TFocusedEditCommand::Copy:
    return hasSelection;
  case TFocusedEditCommand::Cut:
  case TFocusedEditCommand::Delete:
    return hasSelection && !readOnly;
  case TFocusedEditCommand::Paste:
    // Only text counts: a clipboard that holds just a picture leaves Paste unavailable.
    return !readOnly && !QApplication::clipboard()->text().isEmpty();
  case TFocusedEditCommand::SelectAll:
    return true;
  }
  return false;
}

// Works in two passes, first asking and then closing, so that a refusal at the last tab leaves
// every tab open.
void CloseAllDocuments() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  if (!tabs)
    return;
  // Asked fresh, as a single close asks; a refusal gives every form its
  // earlier decision back.
  std::vector<std::pair<TDocumentForm *, uint8_t>> asked;
  for (int i = 0; i < tabs->TabCount(); ++i) {
    TDocumentTabItem *item = tabs->TabItem(i);
    TDocumentForm *form = item ? item->Form : nullptr;
    if (!form || IsProjectEditorTab(item))
      continue;
    // Stored before the question, so the form that refuses is in the list too and gets its earlier
    // action back with the others.
    asked.emplace_back(form, form->GetCloseAction());
    form->SetCloseAction(caAsk);
    if (!form->QueryCloseSaveAction()) {
      for (const auto &[done, action] : asked)
        done->SetCloseAction(action);
      return;
    }
  }
  // Shown only after all the questions are answered, and taken down again once the loop below is
  // done.
  gui::ShowWaitMessage("Close all documents. Please wait...", true, false);
  for (int i = 0; i < tabs->TabCount(); ++i)
    if (IsProjectEditorTab(tabs->TabItem(i)))
      tabs->SelectForm(tabs->TabItem(i)->Form);
  // Goes backwards because closing a tab moves the ones behind it forward; the indexes still to
  // come stay valid. The count is read afresh on each turn, and an index that is no longer there
  // is skipped.
  for (int i = tabs->TabCount() - 1; i >= 0; --i) {
    if (i >= tabs->TabCount())
      continue;
    TDocumentTabItem *item = tabs->TabItem(i);
    // Each was asked above: it closes as its answer decided.
    if (item && !IsProjectEditorTab(item))
      CloseTabItem(item);
  }
  gui::HideWaitWindow(true, true);
}

bool CanCloseAllDocuments() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  return tabs && tabs->TabCount() > 1;
}

namespace {

// Null as soon as one link is missing: manager, open project or its editor. The callers fetch it
// for each command instead of keeping it, since it depends on which project is open.
project::TCodeNavigationHistory *History() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  project::TProjectEditor *editor = open ? open->GetEditor() : nullptr;
  return editor ? &editor->History() : nullptr;
}

} // namespace

void GoToLastLocation(bool back) {
  project::TCodeNavigationHistory *history = History();
  if (!history)
    return;
  // Called for an empty list as well; HasLastLocation is the separate test for whether there is
  // anything to go to.
  if (back)
    history->Back();
  else
    history->Forward();
}

bool HasLastLocation(bool back) {
  project::TCodeNavigationHistory *history = History();
  return history && !(back ? history->BackList() : history->ForwardList()).empty();
}

// Checks in order of cost to the user: a default page that is found passes, a project without
// pages and forms has nothing to choose and passes, and only then is a question asked. One page
// without a default page form is enough to ask.
bool CheckDefaultPage(project::TBRProject &project) {
  if (project.GetDefaultPageForm())
    return true;
  const bool noPages = project.ItemList(project::ItemListIndex(project::ikPage)).Count() == 0;
  const bool noForms = project.ItemList(project::ItemListIndex(project::ikForm)).Count() == 0;
  if (noPages && noForms)
    return true;
  // No stops the run. After Yes, the options command must succeed and the default page is looked
  // up once more, because confirming the options does not prove that a page was chosen.
  if (!gui::ConfirmYesNo(messages::DefaultPageNotSet))
    return false;
  // The run goes on once the application page was closed with OK.
  return RunOptionsCommand("TApplicationOptionsForm") && project.GetDefaultPageForm();
}

// Does nothing without an open project or without compiler commands, and gives no message in
// either case.
void RunProjectCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager || !manager->Project)
    return;
  if (!CheckDefaultPage(*manager->Project))
    return;
  if (TCompilerCommands *commands = CompilerCommands())
    commands->Run(*manager->Project);
}

// The command is looked up on each call, so one registered later is found. Unlike a run, deploying
// does not check the default page here.
void DeployProjectCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager || !manager->Project)
    return;
  if (TDeployCommand *command = foundation::FindService<TDeployCommand>())
    command->Deploy(*manager->Project);
}

} // namespace bravel::shell
