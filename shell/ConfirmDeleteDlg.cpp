// The confirm-delete question and dialog.
#include "shell/ConfirmDeleteDlg.h"

#include <algorithm>
#include <set>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "project/DependencyManager.h"
#include "project/ProjectItem.h"

namespace bravel::shell {

namespace {

// When set, it is called with the finished form in place of exec(), and its return value is read
// as a dialog result.
TConfirmDeleteScript GScript;

constexpr int DependencyPanelHeight = 176;
// The top margin plus the height of the icon.
constexpr int WarningIconBottom = 16 + 32;

} // namespace

// Replaces the earlier script; an empty one brings the modal dialog back.
void SetConfirmDeleteScript(TConfirmDeleteScript script) { GScript = std::move(script); }

// Gathers what uses the items and words the question. Dependents are counted by object and rows by
// content, so the two numbers may differ: a user found through two of the items adds one to the
// count however many rows it gets.
TDeleteQuestion BuildDeleteQuestion(const std::vector<project::TBRProjectItem *> &items) {
  TDeleteQuestion q;
  std::set<project::TBRProjectItem *> dependents;
  project::TDependencyManager &manager = project::GetDependencyManager();
  for (project::TBRProjectItem *item : items) {
    rtl::TStringList users;
    // Fills users with one entry per use: the string goes into the row beside the user's name, and
    // the object is the item that uses this one. Entries without an object are skipped below.
    manager.GetUsers(*item, item->GetName(), users, project::dkAll);
    for (int i = 0; i < users.Count(); ++i) {
      auto *user = static_cast<project::TBRProjectItem *>(users.Objects(i));
      if (!user)
        continue;
      // Comes before the row test, so a dependent with an empty name is still counted although it
      // gets no row.
      dependents.insert(user);
      TDependentRow row{user->GetName(), users[i], user->Kind};
      if (row.Caption.empty() || std::find(q.Rows.begin(), q.Rows.end(), row) != q.Rows.end())
        continue;
      q.Rows.push_back(row);
    }
  }
  q.DependentCount = int(dependents.size());
  // Grouped by kind, then by caption without regard to case. The sort is stable, so rows with
  // equal captions stay in the order they were found.
  std::stable_sort(q.Rows.begin(), q.Rows.end(), [](const TDependentRow &a, const TDependentRow &b) {
    if (a.Kind != b.Kind)
      return a.Kind < b.Kind;
    return QString::fromStdString(a.Caption).compare(QString::fromStdString(b.Caption), Qt::CaseInsensitive) < 0;
  });
  q.Text = "Do you want to delete ";
  // A single item is named by its caption, several only by their number. Without dependents the
  // text ends after this question.
  if (items.size() == 1)
    q.Text += "\"" + items.front()->GetCaption() + "\"?";
  else
    q.Text += std::to_string(items.size()) + " items?";
  if (q.DependentCount == 1)
    q.Text += "\n\nThere is one dependent item.";
  else if (q.DependentCount > 1)
    q.Text += "\n\nThere are " + std::to_string(q.DependentCount) + " dependent items.";
  return q;
}

// Builds the whole dialog at once, dependency list included, and leaves that part hidden until
// Details is clicked.
TConfirmDeleteForm::TConfirmDeleteForm(const TDeleteQuestion &question, QWidget *parent) : QDialog(parent) {
  setObjectName("ConfirmDeleteForm");
  setWindowTitle(QStringLiteral("Confirm Delete"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 16, 8, 0);
  auto *top = new QHBoxLayout();
  auto *icon = new QLabel(this);
  icon->setObjectName("imgWarning");
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  icon->setFixedSize(32, 32);
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(16);
  FWarning = new QLabel(QString::fromStdString(question.Text), this);
  FWarning->setObjectName("lblWarning");
  top->addWidget(FWarning, 1, Qt::AlignTop);
  outer->addLayout(top);

  FDependencyPanel = new QWidget(this);
  FDependencyPanel->setObjectName("pnlDependency");
  FDependencyPanel->setFixedHeight(DependencyPanelHeight);
  auto *panel = new QVBoxLayout(FDependencyPanel);
  panel->setContentsMargins(0, 4, 0, 4);
  panel->addWidget(new QLabel(QStringLiteral("Dependent items:"), FDependencyPanel));
  auto *line = new QFrame(FDependencyPanel);
  line->setFrameShape(QFrame::HLine);
  panel->addWidget(line);
  FView = new QTreeWidget(FDependencyPanel);
  FView->setObjectName("DependencyView");
  FView->setHeaderHidden(true);
  FView->setColumnCount(2);
  FView->setColumnWidth(0, 185);
  FView->setRootIsDecorated(false);
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (const TDependentRow &row : question.Rows)
    new QTreeWidgetItem(FView, {QString::fromStdString(row.Caption), QString::fromStdString(row.Reason)});
  panel->addWidget(FView, 1);
  FClear = new QCheckBox(QStringLiteral("Clear References"), FDependencyPanel);
  FClear->setObjectName("chkClearRefernces");
  // Checked from the start, so a Yes given without opening the details clears the references.
  FClear->setChecked(true);
  panel->addWidget(FClear);
  FDependencyPanel->hide();
  outer->addWidget(FDependencyPanel);

  auto *buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 4, 0, 4);
  FDetails = new QPushButton(QStringLiteral("Details >>"), this);
  FDetails->setObjectName("btnDetails");
  buttons->addWidget(FDetails);
  buttons->addStretch(1);
  auto *yes = new QPushButton(QStringLiteral("Yes"), this);
  yes->setObjectName("OkButton");
  // Enter answers Yes unless another button has the focus.
  yes->setDefault(true);
  auto *no = new QPushButton(QStringLiteral("No"), this);
  no->setObjectName("CancelBtn");
  buttons->addWidget(yes);
  buttons->addWidget(no);
  outer->addLayout(buttons);
  connect(FDetails, &QPushButton::clicked, this, [this] { ToggleDetails(); });
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);

  // As designed: 284 wide at least, as wide as the question needs, and as
  // high as the icon (or the question) plus the buttons while the details
  // are hidden; the layout keeps the window at that size.
  setFixedWidth(std::max(284, 64 + FWarning->sizeHint().width() + 8));
  // At least the 32 pixels of the icon, plus 8 of space: a question 16 high gives 40, one 45 high
  // gives 53.
  FWarning->setMinimumHeight(std::max(WarningIconBottom - 16, FWarning->sizeHint().height()) + 8);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  outer->activate();
  adjustSize();
}

bool TConfirmDeleteForm::ClearReferences() const { return FClear->isChecked(); }

// The order matters: the panel's visibility changes first, then the layout is recalculated, and
// only then does the window take the new size. Sizing earlier would use the old contents.
void TConfirmDeleteForm::ToggleDetails() {
  FDetailsShown = !FDetailsShown;
  FDependencyPanel->setVisible(FDetailsShown);
  FDetails->setText(FDetailsShown ? QStringLiteral("<< Details") : QStringLiteral("Details >>"));
  layout()->activate();
  adjustSize();
}

// Sets clearReferences to true before anything else, so it has a value on every path. It means
// something only when the result is true; after a No it is still true. An empty list counts as
// confirmed without a question.
bool ConfirmDelete(const std::vector<project::TBRProjectItem *> &items, bool &clearReferences) {
  clearReferences = true;
  if (items.empty())
    return true;
  const TDeleteQuestion question = BuildDeleteQuestion(items);
  // With nothing depending on the items there are no references to decide about, so a plain yes/no
  // box is enough.
  if (question.DependentCount == 0)
    return foundation::gui::ConfirmYesNo(question.Text);
  TConfirmDeleteForm form(question, foundation::gui::MainForm());
  const int result = GScript ? GScript(form) : form.exec();
  if (result != QDialog::Accepted)
    return false;
  // Read from the form after it has closed; the form is a local object and lives until the return.
  clearReferences = form.ClearReferences();
  return true;
}

} // namespace bravel::shell
