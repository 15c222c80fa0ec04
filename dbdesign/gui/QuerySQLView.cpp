/*
 * Shows a query's SQL text in a code editor and hands the rest of the program the dialogs that
 * queries, data views and documents ask for. Text travels both ways: the frame's change callback
 * makes the view reload the editor, and an edit in the editor goes back to the frame, with a
 * loading flag keeping the first path from triggering the second. While the editor is read-only,
 * an editing key, cut or paste first makes the frame offer an SQL query. The view hooks itself
 * into the frame's callbacks and unhooks on destruction unless the frame has gone first. The
 * startup step installs the dialog callbacks and clears them at shutdown.
 */
#include "dbdesign/gui/QuerySQLView.h"

#include "dbdesign/TableQueryViewFrame.h"
#include "dbdesign/gui/FieldEditorDialogs.h"

#include <memory>

#include <QKeyEvent>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>

#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/QuerySQLDesignerFrame.h"
#include "dbdesign/gui/WebMethodDesignerView.h"
#include "designers/WebDocumentItem.h"
#include "editor/HighlightParser.h"
#include "editor/gui/EditorLook.h"
#include "foundation/gui/GuiUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/ItemEditorHost.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"

namespace bravel::dbdesign::gui {

TQueryBRMemo::TQueryBRMemo(TQuerySQLDesignerFrame &frame, QWidget *parent) : TBRMemo(parent), FFrame(frame) {}

// Only Shift, Ctrl and Alt are looked at, so the keypad modifier does not matter. Shift+A counts
// as an edit, Ctrl+A does not, and Shift+Delete does not either because the second group wants no
// modifier at all. The text test catches letters outside A to Z, such as accented ones.
bool TQueryBRMemo::KeyEdits(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool letterOrDigit =
      (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
      (text.size() == 1 && text.at(0).isLetterOrNumber());
  if (letterOrDigit && !(held & (Qt::ControlModifier | Qt::AltModifier)))
    return true;
  switch (key) {
  case Qt::Key_Space:
  case Qt::Key_Tab:
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
    return held == Qt::NoModifier;
  default:
    return false;
  }
}

// The offer comes before the base class acts, so cut and paste then work with whatever read-only
// state the offer has left.
void TQueryBRMemo::OfferWhenReadOnly() {
  if (isReadOnly())
    FFrame.OfferSQLQuery();
}

void TQueryBRMemo::cut() {
  OfferWhenReadOnly();
  TBRMemo::cut();
}

void TQueryBRMemo::paste() {
  OfferWhenReadOnly();
  TBRMemo::paste();
}

void TQueryBRMemo::keyPressEvent(QKeyEvent *event) {
  // KeyEdits refuses keys held with Ctrl, so the platform's cut and paste shortcuts are matched
  // separately. The key goes on to the base editor whatever comes of the offer.
  if (isReadOnly() &&
      (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
       KeyEdits(event->key(), event->modifiers(), event->text())))
    FFrame.OfferSQLQuery();
  TBRMemo::keyPressEvent(event);
}

TQuerySQLView::TQuerySQLView(TQuerySQLDesignerFrame &frame, QWidget *parent) : QWidget(parent), FFrame(frame) {
  setObjectName("QuerySQL");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  auto *panel = new QWidget(this);
  panel->setObjectName("QuerySQLEditorPanel");
  auto *inner = new QVBoxLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);
  FSource = new editor::gui::TBRMemoSource(this);
  FSource->SetHighlightParser(std::make_shared<editor::TSQLVisualParser>());
  FMemo = new TQueryBRMemo(frame, panel);
  FMemo->setObjectName("QuerySQLMemo");
  FMemo->SetSource(FSource);
  inner->addWidget(FMemo);
  layout->addWidget(panel);
  // Only inserted or deleted text counts; style and marker notifications come through the same
  // handler and must not reach the frame. FLoading holds back the changes that Refresh itself
  // makes, which would otherwise be written back as user edits.
  FSource->AddChangeHandler([this](editor::gui::TBRMemoSource &source, int type) {
    using Sci = QsciScintillaBase;
    if (FLoading || !(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
      return;
    FFrame.SetText(source.Text());
  });
  // Both callbacks are set before the frame is asked to load, so a change it announces while
  // loading already reaches this view.
  frame.OnChanged = [this] { Refresh(); };
  frame.OnFreed = [this] { FFrameFreed = true; };
  if (frame.Loaded())
    Refresh();
  else
    frame.LoadFromRecord();
}

// The callbacks capture this view, so they must be cleared while the frame lives on. Once OnFreed
// has run, FFrame refers to a destroyed object and must not be touched.
TQuerySQLView::~TQuerySQLView() {
  if (FFrameFreed)
    return;
  FFrame.OnChanged = nullptr;
  FFrame.OnFreed = nullptr;
}

// Scintilla ignores text changes in a read-only document, so the lock is lifted first and set from
// the frame only after the text is in. The whole sequence runs under FLoading.
void TQuerySQLView::Refresh() {
  FLoading = true;
  FMemo->setReadOnly(false);
  // Equal text is not set again, because replacing it would lose the caret and scroll position
  // when the change came from this very editor.
  if (FSource->Text() != FFrame.Text())
    FSource->SetText(FFrame.Text());
  FSource->SetSavePoint();
  FMemo->setReadOnly(FFrame.IsReadOnly());
  FLoading = false;
  editor::gui::ApplyEditorSettings(*FMemo, editor::EditorSettings());
}

QWidget *CreateQuerySQLView(project::TItemEditorFrame &frame, QWidget *parent) {
  auto *sql = dynamic_cast<TQuerySQLDesignerFrame *>(&frame);
  return sql ? new TQuerySQLView(*sql, parent) : nullptr;
}

static void InstallQueryViews() {
  TQueryViewServices services;
  services.IgnoreSyntaxError = [](const std::string &text) {
    return foundation::gui::ShowMessageDialog(text, foundation::gui::mtError,
                                              foundation::gui::mbCancel | foundation::gui::mbIgnore) ==
           foundation::gui::mrIgnore;
  };
  // Creates a uniquely named query item in the current project and puts the text into its SQL
  // frame. It returns false when there is no open project, no item was created, or the item's
  // editor is not a TQueryEditor.
  services.OpenNewSQLQuery = [](TBRQuery &from, const std::string &text) {
    project::TProjectManager *manager = project::ProjectManager();
    project::TBRProject *open = manager ? manager->Project : nullptr;
    if (!open)
      return false;
    std::string name;
    open->MakeUniqueItemName(project::ikQuery, "Query", name, 0);
    (void)from;
    project::TBRProjectItem *item = manager->CreateProjectItem(
        *open, project::ikQuery, 0, name, true, false, false, false, open->GetCodeLanguage(), 0, 1, false, "", "");
    auto *editor = item ? dynamic_cast<TQueryEditor *>(item->Editor.get()) : nullptr;
    if (!editor)
      return false;
    editor->SQLFrame().SetText(text);
    // OnChanged is called by hand so that a view already attached to the new frame shows the text;
    // it is empty when no view is attached.
    if (editor->SQLFrame().OnChanged)
      editor->SQLFrame().OnChanged();
    return true;
  };
  // A query's parameters come from its statement: their values, types and
  // descriptions are edited, no row is added.
  services.EditParameters = [](foundation::TWebParameterList &list, int language) {
    // Each bit of the mask stands for one grid column, built by shifting 1 by the column's index;
    // here default, type and description are named.
    return ShowParametersDialog(foundation::gui::MainFormHandle(), list, foundation::WebParameterKindBit(foundation::wpkQuery),
                                uint8_t(language), false,
                                (1u << TWebParameterGrid::colDefault) | (1u << TWebParameterGrid::colType) |
                                    (1u << TWebParameterGrid::colDescription));
  };
  services.ConfirmYesNoCancel = [](const std::string &text) { return foundation::gui::ConfirmYesNoCancel(text); };
  services.ShowWaitMessage = [](const std::string &text) {
    // The host is looked up at each call, so a message sent while there is none is simply dropped.
    if (project::TItemEditorHost *host = project::ItemEditorHost())
      host->ShowWaitMessage(text);
  };
  services.HideWaitMessage = [] {
    if (project::TItemEditorHost *host = project::ItemEditorHost())
      host->HideWaitMessage();
  };
  SetQueryViewServices(std::move(services));
  TDataViewServices data;
  data.ChooseColumns = [](const std::vector<std::string> &fields, std::vector<bool> &shown) {
    return ChooseShownColumns(foundation::gui::MainFormHandle(), fields, shown);
  };
  data.EditFilter = [](const std::vector<std::string> &fields, std::vector<TFilterCondition> &conditions) {
    return EditDataFilter(foundation::gui::MainFormHandle(), fields, conditions);
  };
  SetDataViewServices(std::move(data));
  // The same dialog edits a form's or report's parameters: the built-in
  // ones' values and the document's own, which may be added.
  designers::SetDocumentParametersDialog([](foundation::TWebParameterList &list, int language) {
    return ShowParametersDialog(foundation::gui::MainFormHandle(), list,
                                foundation::WebParameterKindBit(foundation::wpkDataSource) |
                                    foundation::WebParameterKindBit(foundation::wpkMethod),
                                uint8_t(language), true, 0x3E);
  });
}

// Replaces every callback installed above with an empty one, including the document parameters
// dialog, which belongs to the designers module.
static void UninstallQueryViews() {
  SetQueryViewServices({});
  SetDataViewServices({});
  designers::SetDocumentParametersDialog(nullptr);
}

foundation::TStartupStep QueryViewsStep() { return {"QueryViews", InstallQueryViews, UninstallQueryViews, {}}; }

} // namespace bravel::dbdesign::gui
