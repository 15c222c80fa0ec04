// The web method designer's window and the parameters dialog.
#include "dbdesign/gui/WebMethodDesignerView.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dbdesign/gui/TableDesignView.h"
#include "designers/WebMethod.h"
#include "editor/CodeDesigner.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"
#include "shell/ModuleDesignerFrame.h"

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Column widths of the web method designer's grid.
constexpr int WebMethodColumnWidths[] = {18, 120, 120, 120, 80, 250};
// Read by position, so the order must match the grid's columns. They add up to 678 of the dialog's
// 756 pixels.
constexpr int DialogColumnWidths[] = {18, 120, 140, 60, 40, 300};

// The parameter is a reference to an array of exactly six, so a width list with a column too many
// or too few does not compile.
void SetWidths(TDesignGridView &view, const int (&widths)[6]) {
  for (int col = 0; col < 6; ++col)
    view.Table()->setColumnWidth(col, widths[col]);
}

} // namespace

// The view is both the window and the grid's host. The grid calls back into it for messages, for
// the modified mark and for changes to the method's source, while the frame reaches it through
// OnLoaded and OnFlush. The grid has to exist before FView, which is built on it, and Fill comes
// last because it uses the edits, the grid and the view.
TWebMethodDesignerView::TWebMethodDesignerView(designers::TWebMethodDesignerFrame &frame, QWidget *parent)
    : QWidget(parent), FFrame(frame) {
  setObjectName(QString::fromStdString(frame.Name));
  FGrid = std::make_unique<TWebActionParameterGrid>(*this);
  // A frame can come without an editor; the grid then keeps its own default language.
  if (frame.Editor)
    FGrid->Language = uint8_t(frame.Editor->Item.GetCodeLanguage());
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  FRemoteHost = new QLineEdit(this);
  FRemoteHost->setObjectName("RemoteHost");
  FWebMethod = new QLineEdit(this);
  FWebMethod->setObjectName("MethodName");
  form->addRow("Remote host", FRemoteHost);
  form->addRow("Web method", FWebMethod);
  layout->addLayout(form);
  FView = new TDesignGridView(*FGrid, this);
  FView->setObjectName("Parameters");
  SetWidths(*FView, WebMethodColumnWidths);
  FView->Table()->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(FView, 1);
  setFocusProxy(FRemoteHost);
  // textEdited fires for the user's typing only, not for setText, so Fill can load the box without
  // marking the frame modified.
  connect(FRemoteHost, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.RemoteHost = text.toStdString();
    FFrame.SetModified(true);
  });
  connect(FWebMethod, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.WebMethod = text.toStdString();
    FFrame.SetModified(true);
  });
  // Every change of the rows reaches the frame's list at once.
  FGrid->OnModified = [this] { SyncFrame(); };
  // The frame and this view go in either order when the editor closes.
  QPointer<TWebMethodDesignerView> self(this);
  // The frame keeps these two hooks after the view is gone, so they hold a QPointer, which turns
  // null with the widget, and not a bare this.
  FFrame.OnLoaded = [self] {
    if (self)
      self->Fill();
  };
  // With the view gone there is no open cell to commit, so the flush counts as done. Otherwise a
  // refused cell text gives false.
  FFrame.OnFlush = [self] { return !self || self->EndEdit(); };
  Fill();
}

// Members are destroyed before the QWidget base deletes its children. Left to Qt, FView would
// therefore still be there after FGrid had gone, which is why it is deleted by hand. OnModified is
// cleared first so that no change reported during the teardown runs SyncFrame.
TWebMethodDesignerView::~TWebMethodDesignerView() {
  FGrid->OnModified = nullptr;
  // The grid view goes before the grid it shows.
  delete FView;
  FView = nullptr;
}

// Copies from the frame to the controls, the opposite way to SyncFrame. It runs at the end of the
// constructor and again on each OnLoaded.
void TWebMethodDesignerView::Fill() {
  FRemoteHost->setText(Q(FFrame.Design.RemoteHost));
  FWebMethod->setText(Q(FFrame.Design.WebMethod));
  FGrid->LoadGrid(FFrame.Parameters, true);
  FGrid->CellEditor->EndEdit(true, true);
  if (FView)
    FView->Refresh();
}

// The view is refreshed whether or not the text was accepted; the result tells OnFlush's caller
// which it was.
bool TWebMethodDesignerView::EndEdit() {
  const bool ok = FGrid->CellEditor->EndEdit(true, false);
  FView->Refresh();
  return ok;
}

void TWebMethodDesignerView::SyncFrame() { FGrid->GetParameters(FFrame.Parameters); }

// A refused open cell stops the command before any row is added.
void TWebMethodDesignerView::AddParameter() {
  if (!FGrid->CellEditor->EndEdit(true, false))
    return;
  // The new row goes below a row that holds a parameter but takes the place of an empty one: from
  // current row 3 it is 4 if row 3 has a parameter, else 3. The lower bound keeps row 0 out, so an
  // empty row 0 gives 1.
  const int row = std::max(1, FGrid->CurrentRow + (FGrid->ParameterAt(FGrid->CurrentRow) ? 1 : 0));
  FGrid->InsertRowAt(row);
  FGrid->SetTextAt(TWebParameterGrid::colName, row, FGrid->AutoGenerateParameter());
  FGrid->MoveCurrentCellTo(TWebParameterGrid::colName, row, true);
  SyncFrame();
  FFrame.SetModified(true);
  FView->Refresh();
}

// The frame's list is taken from the rows after the delete, so it no longer holds the removed
// parameter.
void TWebMethodDesignerView::RemoveParameter() {
  FGrid->DeleteCurrentRow();
  SyncFrame();
  FView->Refresh();
}

bool TWebMethodDesignerView::CanRemoveParameter() { return FGrid->ParameterAt(FGrid->CurrentRow) != nullptr; }

void TWebMethodDesignerView::ShowError(const std::string &text) { foundation::gui::ShowError(text); }
void TWebMethodDesignerView::ShowInformation(const std::string &text) { foundation::gui::ShowInformation(text); }
bool TWebMethodDesignerView::ConfirmYesNo(const std::string &text) { return foundation::gui::ConfirmYesNo(text); }

// The rows are copied first, so the list is up to date by the time the frame is marked modified.
void TWebMethodDesignerView::SetFrameModified() {
  SyncFrame();
  FFrame.SetModified(true);
}

namespace {

// Null when the frame has no editor; the three callers below then leave the source alone.
editor::TAbstractCodeDesignerInterface *CodeOf(designers::TWebMethodDesignerFrame &frame) {
  return frame.Editor ? shell::CodeDesignerOf(*frame.Editor) : nullptr;
}

} // namespace

void TWebMethodDesignerView::AddParameterField(const std::string &name, const std::string &type) {
  if (editor::TAbstractCodeDesignerInterface *code = CodeOf(FFrame))
    code->AddField(name, type);
}

void TWebMethodDesignerView::RemoveParameterField(const std::string &name, const std::string &type) {
  if (editor::TAbstractCodeDesignerInterface *code = CodeOf(FFrame))
    code->DeleteField(name, type);
}

// The last two arguments change places: this method receives type before name, ChangeField is
// given name before type. All four are strings, so a mix-up would still compile. For x, int,
// string, y the call passes x, int, y, string.
void TWebMethodDesignerView::ChangeParameterField(const std::string &oldName, const std::string &oldType,
                                                  const std::string &newType, const std::string &newName) {
  if (editor::TAbstractCodeDesignerInterface *code = CodeOf(FFrame))
    code->ChangeField(oldName, oldType, newName, newType);
}

QWidget *CreateWebMethodDesignerView(project::TItemEditorFrame &frame, QWidget *parent) {
  auto *method = dynamic_cast<designers::TWebMethodDesignerFrame *>(&frame);
  return method ? new TWebMethodDesignerView(*method, parent) : nullptr;
}

// ---------------------------------------------------------------------------
// The parameters dialog

namespace {

// Only messages are needed here, as the dialog has no frame to mark and no source to keep in step.
class TDialogHost : public TWebParameterGridHost {
public:
  void ShowError(const std::string &text) override { foundation::gui::ShowError(text); }
  void ShowInformation(const std::string &text) override { foundation::gui::ShowInformation(text); }
  bool ConfirmYesNo(const std::string &text) override { return foundation::gui::ConfirmYesNo(text); }
};

} // namespace

// Editing happens in a grid local to this function, and list is written only after OK, so Cancel
// or Escape leaves it as it was.
bool ShowParametersDialog(QWidget *owner, foundation::TWebParameterList &list,
                          foundation::TWebParameterKinds editableKinds, uint8_t language, bool newRowsEditable,
                          uint32_t editableColumns) {
  TDialogHost host;
  TWebParameterGrid grid(host);
  grid.Language = language;
  grid.EditableKinds = editableKinds;
  grid.EditableColumns = editableColumns;
  grid.NewRowsEditable = newRowsEditable;
  LoadParameterList(grid, list);
  QDialog dialog(owner);
  dialog.setObjectName("ParametersForm");
  dialog.setWindowTitle("Parameters");
  dialog.resize(756, 391);
  auto *layout = new QVBoxLayout(&dialog);
  auto *view = new TDesignGridView(grid, &dialog);
  view->setObjectName("Parameters");
  SetWidths(*view, DialogColumnWidths);
  layout->addWidget(view, 1);
  auto *buttons = new QHBoxLayout;
  auto *ok = new QPushButton("OK");
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto *cancel = new QPushButton("Cancel");
  cancel->setObjectName("Button2");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // The grid's popup: the row commands (the clipboard ones are the cell
  // editor's own keys).
  auto *menu = new QMenu(&dialog);
  QAction *insert = menu->addAction("&Insert Row");
  insert->setObjectName("InsertRow");
  QAction *remove = menu->addAction("&Delete Row");
  remove->setObjectName("DeleteRow");
  dialog.addAction(insert);
  dialog.addAction(remove);
  // The lambdas hold locals by reference, which works because exec blocks until the dialog is
  // closed.
  QObject::connect(insert, &QAction::triggered, &dialog, [&] {
    // Inserts at the current row itself, not below it as AddParameter does, and never above row 1.
    grid.InsertRowAt(std::max(1, grid.CurrentRow));
    view->Refresh();
  });
  QObject::connect(remove, &QAction::triggered, &dialog, [&] {
    grid.DeleteCurrentRow();
    view->Refresh();
  });
  view->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this position in viewport coordinates. Mapping through the table instead
  // would shift the menu by the size of the headers.
  QObject::connect(view->Table(), &QWidget::customContextMenuRequested, &dialog,
                   [&](const QPoint &at) { menu->popup(view->Table()->viewport()->mapToGlobal(at)); });
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    // A refused cell keeps the dialog open.
    if (grid.CellEditor->EndEdit(true, false))
      dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (confirmed)
    StoreParameterList(grid, list);
  // Deleting a child takes it off its parent's list, so the dialog does not delete it again.
  delete view;
  return confirmed;
}

} // namespace bravel::dbdesign::gui
