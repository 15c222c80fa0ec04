// The project's document window.
#include "shell/ProjectEditorView.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/Hooks.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/Vapp.h"

namespace bravel::shell {

// Shows the project's own texts read-only above a tree of its items grouped by kind, and opens an
// item when its row is activated. Refresh rebuilds both parts from the project and notes the item
// count it has shown. showEvent calls it directly, while paintEvent compares that count with the
// present one and queues a Refresh when they differ. The rows carry item names rather than
// pointers, so OpenItem looks the item up anew and a row whose item has gone does nothing.
TProjectEditorView::TProjectEditorView(project::TBRProject &project, QWidget *parent)
    : QWidget(parent), FProject(project) {
  setObjectName("ProjectEditor");
  auto *layout = new QVBoxLayout(this);
  auto *heading = new QLabel(this);
  heading->setObjectName("ProjectHeading");
  QFont font = heading->font();
  // A font set in pixels reports a point size of -1, so its pixel size is scaled instead: 20 px
  // becomes 20 * 14 / 10 = 28.
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.4);
  else
    font.setPixelSize(font.pixelSize() * 14 / 10);
  font.setBold(true);
  heading->setFont(font);
  heading->setText(QString::fromStdString(project.GetDisplayName()));
  layout->addWidget(heading);
  FProperties = new QFormLayout();
  layout->addLayout(FProperties);
  FItems = new QTreeWidget(this);
  FItems->setObjectName("ProjectItems");
  FItems->setHeaderLabels({QStringLiteral("Project items (double-click to open)")});
  FItems->header()->setStretchLastSection(true);
  layout->addWidget(FItems, 1);
  connect(FItems, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *row, int) {
    const QVariant name = row->data(0, Qt::UserRole);
    // Group rows have no name in UserRole, so activating one opens nothing.
    if (name.isValid())
      OpenItem(name.toString().toStdString());
  });
  Refresh();
  // The project reads its items once its editor and this window exist.
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

int TProjectEditorView::ItemCount() const {
  int count = 0;
  for (int list = 0; list < project::ItemListCount; ++list)
    count += FProject.ItemList(list).Count();
  return count;
}

void TProjectEditorView::paintEvent(QPaintEvent *event) {
  // Queued, because Refresh replaces child widgets and must not do so in the middle of painting.
  if (ItemCount() != FShownCount)
    QTimer::singleShot(0, this, [this] { Refresh(); });
  QWidget::paintEvent(event);
}

void TProjectEditorView::showEvent(QShowEvent *event) {
  Refresh();
  QWidget::showEvent(event);
}

void TProjectEditorView::Refresh() {
  // removeRow also deletes the row's label and field, so old edits don't pile up from one refresh
  // to the next.
  while (FProperties->rowCount() > 0)
    FProperties->removeRow(0);
  if (project::TVapp *vapp = FProject.GetVapp()) {
    const std::pair<const char *, std::string> texts[] = {{"Title", vapp->Title()},
                                                          {"Description", vapp->Description()},
                                                          {"Base URL", vapp->BaseURL()},
                                                          {"Root directory", vapp->RootDirectory()}};
    for (const auto &[caption, value] : texts) {
      auto *field = new QLineEdit(QString::fromStdString(value), this);
      field->setReadOnly(true);
      FProperties->addRow(QString::fromUtf8(caption), field);
    }
  }
  FItems->clear();
  FShownCount = ItemCount();
  for (int list = 0; list < project::ItemListCount; ++list) {
    const project::TBRItemList &items = FProject.ItemList(list);
    if (items.Count() == 0)
      continue;
    // The caption comes from the list's first item, which is why empty lists are skipped before
    // this line.
    const int kind = items.GetItem(0)->Kind;
    auto *group = new QTreeWidgetItem(FItems, {QString::fromStdString(project::ItemKindPluralCaptions(kind))});
    for (int i = 0; i < items.Count(); ++i) {
      project::TBRProjectItem *item = items.GetItem(i);
      auto *row = new QTreeWidgetItem(group, {QString::fromStdString(item->GetName())});
      row->setData(0, Qt::UserRole, QString::fromStdString(item->GetName()));
    }
  }
  FItems->expandAll();
}

void TProjectEditorView::OpenItem(const std::string &name) {
  project::TBRProjectItem *item = FProject.FindItem(name);
  if (!item)
    return;
  // A failed opening is reported here, so that the exception doesn't travel on into Qt's signal
  // delivery.
  try {
    item->Open(false, 0);
  } catch (const std::exception &e) {
    foundation::ReportError(project::ErrorText(e));
  }
}

} // namespace bravel::shell
