// The web method's designer window.
#include "designers/gui/WebMethodView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "designers/WebMethod.h"

namespace bravel::designers::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The grid, telling whether a cell editor is open.
class TParameterGrid : public QTableWidget {
public:
  using QTableWidget::QTableWidget;
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
};

} // namespace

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
  auto *buttons = new QHBoxLayout;
  auto *add = new QPushButton("Add Parameter", this);
  add->setObjectName("AddParameter");
  auto *remove = new QPushButton("Remove Parameter", this);
  remove->setObjectName("RemoveParameter");
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  layout->addLayout(buttons);
  FGrid = new TParameterGrid(0, colCount, this);
  FGrid->setObjectName("Parameters");
  FGrid->setHorizontalHeaderLabels({"Name", "Type", "In/Out", "Default value", "Description"});
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(FGrid, 1);
  setFocusProxy(FRemoteHost);

  connect(FRemoteHost, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.RemoteHost = text.toStdString();
    FFrame.SetModified(true);
  });
  connect(FWebMethod, &QLineEdit::textEdited, this, [this](const QString &text) {
    FFrame.Design.WebMethod = text.toStdString();
    FFrame.SetModified(true);
  });
  connect(add, &QPushButton::clicked, this, [this] { AddParameter(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveParameter(); });
  connect(FGrid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellChanged(row, column); });
  // The frame and this view go in either order when the editor closes:
  // the frame's hooks check that the view is still there, and the view
  // never reaches back into the frame as it goes.
  QPointer<TWebMethodView> self(this);
  FFrame.OnLoaded = [self] {
    if (self)
      self->Fill();
  };
  // Moving off the cell commits what its editor holds.
  FFrame.OnFlush = [self] {
    if (self && static_cast<TParameterGrid *>(self->FGrid)->Editing())
      self->FGrid->setCurrentIndex(QModelIndex());
  };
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
    const std::string texts[colCount] = {parameter.Name(), parameter.DataType(), parameter.InOut(),
                                         parameter.DefaultValue(), parameter.Description()};
    for (int column = 0; column < colCount; ++column)
      FGrid->setItem(row, column, new QTableWidgetItem(Q(texts[column])));
  }
  FFilling = false;
}

void TWebMethodView::CellChanged(int row, int column) {
  if (FFilling || row < 0 || row >= FFrame.Parameters.Count())
    return;
  foundation::TWebParameter &parameter = *FFrame.Parameters[row];
  std::string text = FGrid->item(row, column)->text().toStdString();
  switch (column) {
  case colName:
    parameter.SetName(text);
    break;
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
  while (FFrame.Parameters.FindByName("Param" + std::to_string(number)))
    ++number;
  auto parameter = std::make_unique<foundation::TWebParameter>();
  parameter->SetName("Param" + std::to_string(number));
  FFrame.Parameters.Add(std::move(parameter));
  FFrame.SetModified(true);
  Fill();
  FGrid->selectRow(FFrame.Parameters.Count() - 1);
}

void TWebMethodView::RemoveParameter() {
  const int row = FGrid->currentRow();
  if (row < 0 || row >= FFrame.Parameters.Count())
    return;
  FFrame.Parameters.Delete(row);
  FFrame.SetModified(true);
  Fill();
}

} // namespace bravel::designers::gui
