// The options dialog and its categories.
#include "shell/options/OptionsDialog.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/Folders.h"
#include "platform/rtl/ScopeExit.h"

namespace bravel::shell::options {

namespace {

// Shows option pages in one modal dialog and makes each page only when its category is first
// selected. ShowPages turns the page list into sheets, FillCategories maps the visible ones to
// list rows, and a change of the current row leads through SelectSheet to CreatePage. When the
// dialog closes, the visible pages that were made are applied or cancelled. GShown points to the
// dialog while ShowOptions runs, which keeps a second one from opening.
TOptionsMainForm *GShown = nullptr;

// Marks a category row that is a separator: it is neither selectable nor
// reached by the arrow keys.
constexpr int SeparatorRole = Qt::UserRole + 1;

} // namespace

TOptionsMainForm::TOptionsMainForm(QWidget *parent) : TDialogForm(parent) {
  setObjectName(QStringLiteral("TOptionsMainForm"));
  setWindowTitle(QStringLiteral("Bravel Options"));
  setStyleSheet(QStringLiteral("TOptionsMainForm { background: white; }"));
  auto *layout = new QVBoxLayout(this);
  auto *body = new QHBoxLayout();
  FCategories = new QListWidget(this);
  FCategories->setObjectName(QStringLiteral("CategoryList"));
  FCategories->setFrameShape(QFrame::NoFrame);
  FCategories->setFixedWidth(180);
  FCategories->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 14px; }"));
  body->addWidget(FCategories);
  auto *main = new QVBoxLayout();
  FDescription = new QLabel(this);
  FDescription->setObjectName(QStringLiteral("DescriptionLabel"));
  QFont font = FDescription->font();
  font.setBold(true);
  FDescription->setFont(font);
  main->addWidget(FDescription);
  FStack = new QStackedWidget(this);
  FStack->setObjectName(QStringLiteral("MainArea"));
  main->addWidget(FStack, 1);
  body->addLayout(main, 1);
  layout->addLayout(body, 1);
  auto *buttons = new QHBoxLayout();
  FBuild = new QLabel(
      QStringLiteral("Build ") + QString::fromStdString(foundation::BravelVersionInfo::ProgramVersion()), this);
  FBuild->setObjectName(QStringLiteral("lblBuidNumber"));
  buttons->addWidget(FBuild);
  buttons->addStretch(1);
  FOK = new QPushButton(QStringLiteral("OK"), this);
  FOK->setObjectName(QStringLiteral("OkButton"));
  FOK->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("CancelButton"));
  buttons->addWidget(FOK);
  buttons->addWidget(FCancel);
  layout->addLayout(buttons);
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Row is -1 when the list has no current entry, and a separator's FRows entry is -1; both leave
  // the shown page as it is. The size check covers a row whose FRows entry has not been added yet.
  connect(FCategories, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && size_t(row) < FRows.size() && FRows[size_t(row)] >= 0)
      SelectSheet(size_t(FRows[size_t(row)]));
  });
  resize(760, 540);
}

TOptionsMainForm::~TOptionsMainForm() = default;

// Rows and sheet indexes drift apart as soon as a sheet is skipped, so FRows must get exactly one
// entry for each row added. With the sheets page, separator, page and the first page hidden, the
// separator is dropped as leading and FRows becomes {2}: row 0 opens sheet 2.
void TOptionsMainForm::FillCategories(const TPageClass *selected) {
  FCategories->clear();
  FRows.clear();
  int select = -1;
  for (size_t i = 0; i < FSheets.size(); ++i) {
    const TSheet &sheet = FSheets[i];
    if (!sheet.Class) {
      // A leading separator never shows.
      if (FCategories->count() == 0)
        continue;
      auto *item = new QListWidgetItem(QString(), FCategories);
      item->setFlags(Qt::NoItemFlags);
      item->setData(SeparatorRole, true);
      item->setSizeHint(QSize(10, 10));
      // A grey line across the row.
      auto *line = new QFrame(FCategories);
      line->setFrameShape(QFrame::HLine);
      line->setStyleSheet(QStringLiteral("color: #C0C0C0; margin: 0 5px;"));
      FCategories->setItemWidget(item, line);
      FRows.push_back(-1);
      continue;
    }
    if (!sheet.Visible)
      continue;
    auto *item = new QListWidgetItem(QString::fromStdString(sheet.Class->Caption), FCategories);
    item->setSizeHint(QSize(10, 30));
    // The item was added to the list by its constructor, so its row is count() - 1. If the same
    // class is listed twice, its first visible row wins.
    if (sheet.Class == selected && select < 0)
      select = FCategories->count() - 1;
    FRows.push_back(int(i));
  }
  // No page was asked for, or it has no visible row: take the first row that is not a separator.
  if (select < 0)
    for (size_t row = 0; row < FRows.size() && select < 0; ++row)
      if (FRows[row] >= 0)
        select = int(row);
  if (select >= 0)
    FCategories->setCurrentRow(select);
}

void TOptionsMainForm::CreatePage(TSheet &sheet) {
  // A class without a Create function gets an empty base page, so its category still opens.
  TTabForm *page = sheet.Class->Create ? sheet.Class->Create(sheet.Holder) : new TTabForm(sheet.Holder);
  page->setObjectName(QString::fromStdString(sheet.Class->Name));
  auto *layout = new QVBoxLayout(sheet.Holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  sheet.Page = page;
  // Cleared before the load, so the change signals that LoadPageState causes are no longer marked
  // as ones to ignore.
  page->Creating = false;
  page->LoadPageState();
}

void TOptionsMainForm::SelectSheet(size_t index) {
  // The reference stays valid while the page is created because FSheets grows only in ShowPages,
  // before the first selection.
  TSheet &sheet = FSheets[index];
  if (!sheet.Page)
    CreatePage(sheet);
  FStack->setCurrentWidget(sheet.Holder);
  FDescription->setText(QString::fromStdString(sheet.Class->Description));
}

// Sheets are appended and never cleared, so a dialog object serves one call; ShowOptions makes a
// new one each time.
bool TOptionsMainForm::ShowPages(const TPageList &pages, const TPageList &visible, const TPageClass *selected) {
  for (const TPageClass *page : pages) {
    TSheet sheet;
    sheet.Class = page;
    if (page) {
      sheet.Holder = new QWidget(FStack);
      sheet.Holder->setObjectName(QStringLiteral("Sheet_") + QString::fromStdString(page->Name));
      FStack->addWidget(sheet.Holder);
      sheet.Visible = visible.empty() || std::find(visible.begin(), visible.end(), page) != visible.end();
    }
    FSheets.push_back(sheet);
  }
  FillCategories(selected);
  const bool ok = exec() == QDialog::Accepted;
  for (TSheet &sheet : FSheets) {
    // A page that was never opened has no controls holding edits, so it is neither applied nor
    // cancelled.
    if (!sheet.Page || !sheet.Visible)
      continue;
    if (ok)
      sheet.Page->ApplyChanges();
    else
      sheet.Page->CancelChanges();
  }
  return ok;
}

void TOptionsMainForm::NotifyPages(int param) {
  for (TSheet &sheet : FSheets)
    if (sheet.Page)
      sheet.Page->Notify(param);
}

std::string TOptionsMainForm::SelectedCategory() const {
  const QListWidgetItem *item = FCategories->currentItem();
  return item ? item->text().toStdString() : std::string();
}

TTabForm *TOptionsMainForm::PageOf(const std::string &className) const {
  for (const TSheet &sheet : FSheets)
    if (sheet.Class && sheet.Class->Name == className)
      return sheet.Page;
  return nullptr;
}

bool ShowOptions(const TPageList &pages, const TPageClass *selected) {
  if (GShown)
    return false;
  TOptionsMainForm dialog(foundation::gui::MainForm());
  GShown = &dialog;
  // Declared after the dialog and therefore destroyed before it: GShown is null again before the
  // dialog goes, also when an exception leaves ShowPages.
  rtl::TScopeExit clear([] { GShown = nullptr; });
  return dialog.ShowPages(pages, {}, selected);
}

bool IsOptionsDialogShown() { return GShown != nullptr; }

TOptionsMainForm *ShownOptionsDialog() { return GShown; }

} // namespace bravel::shell::options
