// The MIME table dialogs.
#include "project/gui/MIMETypesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "project/MIMETypes.h"
#include "project/Project.h"
#include "project/ProjectServices.h"

namespace bravel::project::gui {

namespace {

// Edits the project's table of extensions and MIME types through two dialogs, one listing the
// entries and one changing a single entry. EditMIMETypes clones the table and hands the clone to
// the list dialog, so the project is touched just when the list is accepted. Rows carry the
// address of their entry, which is how the selection leads back to the data, and an entry must
// therefore stay in place as long as its row exists. The entry dialog writes straight into the
// entry it was given, and the list then redraws that row. Selection changes end in ShowSelection,
// which keeps the group box below the list in step.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// The entry a row shows.
TMIMEType *EntryOfRow(const QTreeWidgetItem *row) {
  // Column 0's user data holds the address FillRow stored there. A null row, as when nothing is
  // current, gives nullptr instead of being dereferenced.
  return row ? static_cast<TMIMEType *>(row->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

} // namespace

// ---- one entry

TMIMETypeEditDlg::TMIMETypeEditDlg(QWidget *parent, const TMIMETypes &table, TMIMEType &entry)
    : QDialog(parent), FTable(table), FEntry(entry) {
  setObjectName("MIMETypeEditDlg");
  setWindowTitle(QStringLiteral("MIME Type"));
  auto *layout = new QFormLayout(this);
  ExtEdit = new QLineEdit(Q(entry.Ext), this);
  ExtEdit->setObjectName("ExtEdit");
  MimeEdit = new QLineEdit(Q(entry.MimeType), this);
  MimeEdit->setObjectName("MimeEdit");
  layout->addRow(QStringLiteral("Extension"), ExtEdit);
  layout->addRow(QStringLiteral("MIME Type"), MimeEdit);
  auto *buttons = new QDialogButtonBox(this);
  Button1 = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelButton");
  // OK goes through Button1Click and not directly to accept, because the extension has to be
  // checked before the dialog may close.
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addRow(buttons);
}

void TMIMETypeEditDlg::Button1Click() {
  const std::string ext = ExtEdit->text().toStdString();
  // An empty string means the extension is accepted. Otherwise the text is shown and the function
  // returns before either field is written, so a Cancel after a refusal leaves the entry
  // unchanged.
  const std::string refusal = CheckMIMETypeEdit(FTable, &FEntry, ext);
  if (!refusal.empty()) {
    ProjectServices().ShowInformation(refusal);
    return;
  }
  FEntry.Ext = ext;
  FEntry.MimeType = MimeEdit->text().toStdString();
  accept();
}

// ---- the table

TMIMETypesDlg::TMIMETypesDlg(QWidget *parent, TMIMETypes &table) : QDialog(parent), FTable(table) {
  setObjectName("MIMETypesDlg");
  setWindowTitle(QStringLiteral("MIME Types"));
  resize(480, 420);
  auto *layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  auto *page = new QWidget(PageControl1);
  PageControl1->addTab(page, QStringLiteral("Registered MIME Types"));
  auto *pageLayout = new QVBoxLayout(page);
  MIMETypeListView = new QTreeWidget(page);
  MIMETypeListView->setObjectName("MIMETypeListView");
  MIMETypeListView->setRootIsDecorated(false);
  MIMETypeListView->setHeaderLabels({QStringLiteral("Extension"), QStringLiteral("MIME Type")});
  MIMETypeListView->header()->setStretchLastSection(true);
  pageLayout->addWidget(MIMETypeListView, 1);
  MIMEGroupBox = new QGroupBox(page);
  MIMEGroupBox->setObjectName("MIMEGroupBox");
  auto *groupLayout = new QVBoxLayout(MIMEGroupBox);
  auto *explanation = new QLabel(QStringLiteral("MIME is a communications protocol used to send non-HTML document "
                                                "files to Web Browser such as MS Office document, graphics and "
                                                "multimedia files."),
                                 MIMEGroupBox);
  explanation->setWordWrap(true);
  groupLayout->addWidget(explanation);
  auto *typeRow = new QHBoxLayout();
  typeRow->addWidget(new QLabel(QStringLiteral("MIME Type: "), MIMEGroupBox));
  MimeLabel = new QLabel(MIMEGroupBox);
  MimeLabel->setObjectName("MimeLabel");
  typeRow->addWidget(MimeLabel, 1);
  ChangeButton = new QPushButton(QStringLiteral("Change..."), MIMEGroupBox);
  ChangeButton->setObjectName("ChangeButton");
  typeRow->addWidget(ChangeButton);
  groupLayout->addLayout(typeRow);
  pageLayout->addWidget(MIMEGroupBox);
  layout->addWidget(PageControl1, 1);

  auto *buttons = new QHBoxLayout();
  NewButton = new QPushButton(QStringLiteral("New"), this);
  NewButton->setObjectName("NewButton");
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
  DeleteBtn->setObjectName("DeleteBtn");
  buttons->addWidget(NewButton);
  buttons->addWidget(DeleteBtn);
  buttons->addStretch(1);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("OKButton");
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Constructing a row with the list as parent appends it and gives the list ownership, so rows
  // start out in table order.
  for (int i = 0; i < FTable.Count(); ++i)
    FillRow(*new QTreeWidgetItem(MIMETypeListView), FTable.Item(i));
  connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(); });
  connect(NewButton, &QPushButton::clicked, this, [this] { NewButtonClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A row's state changed by the user; a selection made here shows itself.
  connect(MIMETypeListView, &QTreeWidget::currentItemChanged, this, [this] { ShowSelection(); });
  connect(MIMETypeListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeButtonClick(); });
  // Starts on the first entry. With an empty table there is no row 0, topLevelItem gives nullptr
  // and the group box shows its disabled state.
  Select(0);
}

// Used for new rows and to refresh existing ones, so texts and entry address are set in one place.
void TMIMETypesDlg::FillRow(QTreeWidgetItem &row, const TMIMEType &entry) {
  row.setText(0, Q(entry.Ext));
  row.setText(1, Q(entry.MimeType));
  // The cast drops const because the stored pointer is later used to edit the entry. It must be
  // given an entry of the table, not a temporary, since the row keeps the address.
  row.setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(const_cast<TMIMEType *>(&entry))));
}

TMIMEType *TMIMETypesDlg::Selected() const { return EntryOfRow(MIMETypeListView->currentItem()); }

// Makes a row current, or clears the selection when row is negative or past the end.
void TMIMETypesDlg::Select(int row) {
  QTreeWidgetItem *item = row >= 0 ? MIMETypeListView->topLevelItem(row) : nullptr;
  {
    // With the list's signals blocked, currentItemChanged does not run ShowSelection here. The
    // explicit call below does it once, even when the item was already current and no signal would
    // come.
    const QSignalBlocker quiet(MIMETypeListView);
    MIMETypeListView->setCurrentItem(item);
    if (item)
      MIMETypeListView->scrollToItem(item);
  }
  ShowSelection();
}

// Brings the group box and the current row in line with the selected entry; without one, the box
// is emptied and disabled, which also disables Change.
void TMIMETypesDlg::ShowSelection() {
  TMIMEType *entry = Selected();
  if (!entry) {
    MIMEGroupBox->setTitle(QStringLiteral("MIME mapping"));
    MimeLabel->clear();
    MIMEGroupBox->setEnabled(false);
    return;
  }
  MIMEGroupBox->setEnabled(true);
  MimeLabel->setText(Q(entry->MimeType));
  MIMEGroupBox->setTitle(Q("MIME mapping for '" + entry->Ext + "' file types"));
  // Rewrites the row's texts because Change may just have edited the entry behind it. This does
  // not change the current item, so it does not lead back here.
  FillRow(*MIMETypeListView->currentItem(), *entry);
}

void TMIMETypesDlg::ChangeButtonClick() {
  TMIMEType *entry = Selected();
  if (!entry)
    return;
  // The dialog edits the table's entry in place, so after OK there is nothing to copy back, only
  // the display to refresh.
  TMIMETypeEditDlg edit(this, FTable, *entry);
  if (edit.exec() != QDialog::Accepted)
    return;
  MIMETypeListView->setFocus();
  ShowSelection();
}

void TMIMETypesDlg::NewButtonClick() {
  // The new entry lives outside the table while it is edited, so Cancel leaves the table as it
  // was.
  TMIMEType fresh("", "");
  TMIMETypeEditDlg edit(this, FTable, fresh);
  if (edit.exec() != QDialog::Accepted)
    return;
  // The row must point to the entry Add returns, not to the local one, which is gone when this
  // function ends.
  TMIMEType &added = FTable.Add(fresh.Ext, fresh.MimeType);
  FillRow(*new QTreeWidgetItem(MIMETypeListView), added);
  Select(MIMETypeListView->topLevelItemCount() - 1);
}

void TMIMETypesDlg::DeleteBtnClick() {
  TMIMEType *entry = Selected();
  if (!entry)
    return;
  // The position is taken before the row is removed, as it decides what is selected afterwards.
  const int row = MIMETypeListView->indexOfTopLevelItem(MIMETypeListView->currentItem());
  {
    // Taking out the current row makes the list pick another one; blocking the signal keeps
    // ShowSelection from running halfway through the deletion. The row goes before its entry, so
    // no row is left pointing to a removed entry.
    const QSignalBlocker quiet(MIMETypeListView);
    delete MIMETypeListView->takeTopLevelItem(row);
  }
  FTable.Remove(entry);
  // Selects the row that moved up, or the new last one. Deleting row 2 of three gives min(2, 1) =
  // 1; deleting the only row gives min(0, -1) = -1, which clears the selection.
  Select(std::min(row, MIMETypeListView->topLevelItemCount() - 1));
  MIMETypeListView->setFocus();
}

bool EditMIMETypes(QWidget *owner, TBRProject &project) {
  // Declared before the dialog, so it is destroyed after it and the dialog's reference to the
  // table stays valid throughout. On Cancel the copy is dropped with all its edits.
  std::unique_ptr<TMIMETypes> copy = project.MimeTypes.Clone();
  TMIMETypesDlg dialog(owner, *copy);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  copy->AssignTo(project.MimeTypes);
  return true;
}

} // namespace bravel::project::gui
