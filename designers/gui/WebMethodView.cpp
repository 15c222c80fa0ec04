// The web method's designer window.
#include "designers/gui/WebMethodView.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "designers/WebMethod.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The grid, telling whether a cell editor is open.
class TParameterGrid : public QTableWidget {
public:
  using QTableWidget::QTableWidget;
  // state() is protected in QAbstractItemView, which is why the grid needs a class of its own.
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
};

} // namespace

// Builds the widgets, connects them, installs the frame's hooks and fills the window last. Grid
// row n stands for the frame's parameter n throughout, so each change to the list itself is
// followed by Fill.
TWebMethodView::TWebMethodView(TWebMethodDesignerFrame &frame, QWidget *parent) : QWidget(parent), FFrame(frame) {
  setObjectName(QString::fromStdString(frame.Name));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  FRemoteHost = new QLineEdit(this);
  FRemoteHost->setObjectName("RemoteHost");
  FWebMethod = new QLineEdit(this);
  FWebMethod->setObjectName("MethodName");
  form->addRow("Remote host", FRemoteHost);
  form->addRow("Web method", FWebMethod);
  layout->addLayout(form);
  // EndEdit casts FGrid to TParameterGrid without a check, so the grid must be created as that
  // class.
  FGrid = new TParameterGrid(0, colCount, this);
  FGrid->setObjectName("Parameters");
  FGrid->setHorizontalHeaderLabels({"Name", "Type", "In/Out", "Default value", "Description"});
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(FGrid, 1);
  setFocusProxy(FRemoteHost);

  // textEdited is emitted for the user's typing but not for setText, so Fill doesn't mark the
  // frame modified through the two edits.
  connect(FRemoteHost, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.RemoteHost = text.toStdString();
    FFrame.SetModified(true);
  });
  connect(FWebMethod, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.WebMethod = text.toStdString();
    FFrame.SetModified(true);
  });
  // Unlike textEdited, cellChanged is also emitted when code sets a cell; FFilling tells the two
  // apart.
  connect(FGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellChanged(row, column); });
  // The frame and this view go in either order when the editor closes:
  // the frame's hooks check that the view is still there, and the view
  // never reaches back into the frame as it goes.
  QPointer<TWebMethodView> self(this);
  FFrame.OnLoaded = [self] {
    if (self)
      self->Fill();
  };
  // Reports success when the view is gone, as no edit can be open then.
  FFrame.OnFlush = [self] { return !self || self->EndEdit(); };
  Fill();
}

TWebMethodView::~TWebMethodView() = default;

void TWebMethodView::Fill() {
  FFilling = true;
  FRemoteHost->setText(Q(FFrame.Design.RemoteHost));
  FWebMethod->setText(Q(FFrame.Design.WebMethod));
  FGrid->setRowCount(FFrame.Parameters.Count());
  for (int row = 0; row < FFrame.Parameters.Count(); ++row) {
    const foundation::TWebParameter &parameter = *FFrame.Parameters[row];
    // The texts must be in the order of the column enum, which indexes them.
    const std::string texts[colCount] = {parameter.Name(), parameter.DataType(), parameter.InOut(),
                                         parameter.DefaultValue(), parameter.Description()};
    for (int column = 0; column < colCount; ++column)
      FGrid->setItem(row, column, new QTableWidgetItem(Q(texts[column])));
  }
  FFilling = false;
}

// The result comes back through a member: closing the editor makes the grid emit cellChanged, and
// CellChanged sets FRefused when it rejects the name.
bool TWebMethodView::EndEdit() {
  auto *grid = static_cast<TParameterGrid *>(FGrid);
  if (!grid->Editing())
    return true;
  // Remembered before the current index is cleared, so that a refused cell can be opened again.
  const QModelIndex at = FGrid->currentIndex();
  FRefused = false;
  // Moving off the cell commits what its editor holds.
  FGrid->setCurrentIndex(QModelIndex());
  if (!FRefused)
    return true;
  FGrid->setCurrentIndex(at);
  FGrid->edit(at);
  return false;
}

void TWebMethodView::CellChanged(int row, int column) {
  // Ignores changes made by Fill and rows that have no parameter behind them.
  if (FFilling || row < 0 || row >= FFrame.Parameters.Count())
    return;
  foundation::TWebParameter &parameter = *FFrame.Parameters[row];
  std::string text = FGrid->item(row, column)->text().toStdString();
  switch (column) {
  case colName: {
    // A parameter needs a name of its own.
    const foundation::TWebParameter *other = FFrame.Parameters.FindByName(text);
    // Comparing addresses lets a parameter keep its own name. With parameters A and B, renaming B
    // to "A" finds the other one and is refused.
    if (rtl::Trim(text).empty() || (other && other != &parameter)) {
      FRefused = true;
      // Putting the old name back emits cellChanged again; the flag stops that nested call. The
      // return skips SetModified, since nothing was changed.
      FFilling = true;
      FGrid->item(row, column)->setText(Q(parameter.Name()));
      FFilling = false;
      return;
    }
    parameter.SetName(text);
    break;
  }
  case colType:
    parameter.SetDataType(text);
    break;
  case colInOut:
    parameter.SetInOut(text);
    break;
  case colValue:
    parameter.SetDefaultValue(text);
    break;
  case colDescription:
    parameter.SetDescription(text);
    break;
  }
  FFrame.SetModified(true);
}

void TWebMethodView::AddParameter() {
  int number = 1;
  // Takes the lowest free number: with Param1 and Param3 present the new one is Param2.
  while (FFrame.Parameters.FindByName("Param" + std::to_string(number)))
    ++number;
  auto parameter = std::make_unique<foundation::TWebParameter>();
  parameter->SetName("Param" + std::to_string(number));
  FFrame.Parameters.Add(std::move(parameter));
  FFrame.SetModified(true);
  // The new row exists only after Fill, so it is selected afterwards.
  Fill();
  FGrid->selectRow(FFrame.Parameters.Count() - 1);
}

void TWebMethodView::RemoveParameter() {
  const int row = FGrid->currentRow();
  // currentRow is -1 when no cell is current, and then nothing is removed.
  if (row < 0 || row >= FFrame.Parameters.Count())
    return;
  FFrame.Parameters.Delete(row);
  FFrame.SetModified(true);
  Fill();
}

} // namespace bravel::designers::gui
