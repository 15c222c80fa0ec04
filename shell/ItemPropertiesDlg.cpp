// The item properties dialog.
#include "shell/ItemPropertiesDlg.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/DependencyManager.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "shell/RobotEvents.h"

namespace bravel::shell {

namespace {

constexpr int UsesMask = 127;

bool SameForAll(const std::vector<project::TBRProjectItem *> &items,
                const std::function<std::string(project::TBRProjectItem &)> &value, std::string &shared) {
  shared = value(*items.front());
  for (project::TBRProjectItem *item : items)
    if (!rtl::SameText(value(*item), shared))
      return false;
  return true;
}

void AddRows(std::vector<TPropertiesRow> &rows, const rtl::TStringList &list) {
  for (int i = 0; i < list.Count(); ++i) {
    auto *other = static_cast<project::TBRProjectItem *>(list.Objects(i));
    TPropertiesRow row{other ? other->GetName() : list[i], list[i], other ? int(other->Kind) : -1};
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
      rows.push_back(row);
  }
}

void SortRows(std::vector<TPropertiesRow> &rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const TPropertiesRow &a, const TPropertiesRow &b) {
    if (a.Kind != b.Kind)
      return a.Kind < b.Kind;
    return QString::fromStdString(a.Item).compare(QString::fromStdString(b.Item), Qt::CaseInsensitive) < 0;
  });
}

std::string RecordPath(project::TBRProjectItem &item) {
  const project::TProjectFiles names = item.Project->Files();
  return names.ProjectFolder() + "/_" + names.BaseName() + " Source/" + item.GetStorageKey();
}

} // namespace

TItemPropertiesView LoadItemProperties(const std::vector<project::TBRProjectItem *> &items) {
  TItemPropertiesView view;
  if (items.empty())
    return view;
  for (project::TBRProjectItem *item : items)
    item->Data->Load(false);
  project::TBRProjectItem &first = *items.front();
  project::TBRProject *project = first.Project;
  if (items.size() == 1) {
    view.Name = first.GetName();
    if (rtl::SameText(std::filesystem::path(project->FileName).extension().string(), ".bvs")) {
      view.LocationHint = "Embedded";
    } else {
      view.Location = view.LocationHint = RecordPath(first);
      view.LocationEnabled = true;
    }
  } else {
    for (project::TBRProjectItem *item : items)
      view.Name += (view.Name.empty() ? "\"" : ", \"") + item->GetName() + "\"";
  }
  std::string shared;
  if (SameForAll(items, [](project::TBRProjectItem &item) { return item.Data->GetDescription(); }, shared))
    view.Description = shared;
  if (SameForAll(items, [](project::TBRProjectItem &item) { return std::string(item.Data->IsHidden() ? "1" : "0"); },
                 shared))
    view.Hidden = shared == "1" ? 1 : 0;
  view.IncludeVisible = project->IsPackageProject();
  view.IncludeEnabled = first.Kind != project::ikTable;
  view.IncludeChecked = first.Kind == project::ikTable || first.Data->IsPublished();
  if (std::all_of(items.begin(), items.end(), [](project::TBRProjectItem *item) { return item->Data->IsSystemItem(); }))
    view.SystemText = "System Item";
  const auto format = [](rtl::TDateTime time) { return rtl::DateTimeToStr(time); };
  if (SameForAll(items, [&](project::TBRProjectItem &item) { return format(item.Data->GetCreationTime()); }, shared))
    view.Created = shared;
  if (SameForAll(items, [&](project::TBRProjectItem &item) { return format(item.Data->GetModifiedTime()); }, shared))
    view.Modified = shared;
  view.PageClassVisible = items.size() == 1 && (first.Kind == project::ikForm || first.Kind == project::ikPage);
  view.PageClassChecked = view.PageClassVisible && first.Data->IsPageClass();
  project::TDependencyManager &dependencies = project::GetDependencyManager();
  for (project::TBRProjectItem *item : items) {
    rtl::TStringList users, uses;
    dependencies.GetUsers(*item, item->GetName(), users, UsesMask);
    AddRows(view.UsedBy, users);
    if (item->Kind == project::ikPage)
      dependencies.GetPageSections(*item, UsesMask, uses);
    else
      dependencies.GetDependencies(*item, UsesMask, uses);
    AddRows(view.Uses, uses);
  }
  SortRows(view.UsedBy);
  SortRows(view.Uses);
  return view;
}

void ApplyItemProperties(const std::vector<project::TBRProjectItem *> &items, const TItemPropertiesEdit &edit) {
  if (items.empty())
    return;
  const bool single = items.size() == 1;
  {
    project::TWaitMessage wait("Updating project database...");
    for (project::TBRProjectItem *item : items) {
      if (!item->Data->CheckOut(true, false)) {
        project::ProjectServices().ShowError("Cannot change \"" + item->GetName() + "\".");
        continue;
      }
      bool failed = false;
      try {
        if (single || edit.DescriptionTouched)
          item->Data->SetDescription(edit.Description);
        if (single || edit.HiddenTouched)
          item->Data->SetHidden(edit.Hidden);
        if ((single || edit.IncludeTouched) && item->Project->IsPackageProject() && item->Kind != project::ikTable)
          item->Data->SetPublished(edit.Include);
        if (edit.PageClassTouched && single && (item->Kind == project::ikForm || item->Kind == project::ikPage))
          item->Data->SetIsPageClass(edit.PageClass);
      } catch (const std::exception &e) {
        project::ProjectServices().ShowError(project::ErrorText(e));
        failed = true;
      }
      item->Data->CheckIn(failed);
    }
  }
  for (project::TBRProjectItem *item : items) {
    item->Data->Load(false);
    TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(rk::ItemModified, item->Project, item));
  }
  if (project::TProjectEditor *editor = items.front()->Project->GetEditor())
    editor->Command(0, nullptr);
}

TItemPropertiesForm::TItemPropertiesForm(const std::vector<project::TBRProjectItem *> &items, QWidget *parent)
    : QDialog(parent), FItems(items) {
  setObjectName("ItemPropertiesForm");
  setWindowTitle(QStringLiteral("Properties"));
  setFont(QFont(QStringLiteral("Segoe UI")));
  const TItemPropertiesView view = LoadItemProperties(items);
  FLoading = true;
  auto *layout = new QVBoxLayout(this);
  auto *tabs = new QTabWidget(this);
  layout->addWidget(tabs);

  auto *general = new QWidget(tabs);
  auto *form = new QFormLayout(general);
  FName = new QLineEdit(QString::fromStdString(view.Name), general);
  FName->setObjectName("NameEdit");
  FName->setReadOnly(true);
  form->addRow(QStringLiteral("Name"), FName);
  FLocation = new QLineEdit(QString::fromStdString(view.Location), general);
  FLocation->setObjectName("LocationEdit");
  FLocation->setReadOnly(true);
  FLocation->setEnabled(view.LocationEnabled);
  FLocation->setToolTip(QString::fromStdString(view.LocationHint));
  form->addRow(QStringLiteral("Location"), FLocation);
  FHidden = new QCheckBox(QStringLiteral("Hidden"), general);
  FHidden->setObjectName("HiddenCheckBox");
  FHidden->setTristate(view.Hidden < 0);
  FHidden->setCheckState(view.Hidden < 0 ? Qt::PartiallyChecked : view.Hidden ? Qt::Checked : Qt::Unchecked);
  form->addRow(FHidden);
  FDescription = new QPlainTextEdit(QString::fromStdString(view.Description), general);
  FDescription->setObjectName("DescriptionMemo");
  form->addRow(QStringLiteral("Description:"), FDescription);
  FInclude = new QCheckBox(QStringLiteral("Include in package"), general);
  FInclude->setObjectName("IncludeCheckBox");
  FInclude->setVisible(view.IncludeVisible);
  FInclude->setEnabled(view.IncludeEnabled);
  FInclude->setChecked(view.IncludeChecked);
  form->addRow(FInclude);
  FPageClass = new QCheckBox(QStringLiteral("Defines page class"), general);
  FPageClass->setObjectName("PageClassCheckBox");
  FPageClass->setVisible(view.PageClassVisible);
  FPageClass->setChecked(view.PageClassChecked);
  form->addRow(FPageClass);
  auto *system = new QLabel(QString::fromStdString(view.SystemText), general);
  system->setObjectName("SystemLabel");
  form->addRow(system);
  auto *created = new QLabel(QString::fromStdString(view.Created), general);
  created->setObjectName("CreatedLabel");
  form->addRow(QStringLiteral("Created:"), created);
  auto *modified = new QLabel(QString::fromStdString(view.Modified), general);
  modified->setObjectName("ModifiedLabel");
  form->addRow(QStringLiteral("Modified:"), modified);
  tabs->addTab(general, QStringLiteral("General"));

  auto *dependency = new QWidget(tabs);
  auto *lists = new QVBoxLayout(dependency);
  const auto addList = [&](const char *caption, const char *name, const std::vector<TPropertiesRow> &rows) {
    lists->addWidget(new QLabel(QString::fromUtf8(caption), dependency));
    auto *tree = new QTreeWidget(dependency);
    tree->setObjectName(name);
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Notes")});
    tree->header()->resizeSection(0, 130);
    tree->header()->resizeSection(1, 145);
    for (const TPropertiesRow &row : rows)
      tree->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(row.Item), QString::fromStdString(row.Notes)}));
    lists->addWidget(tree);
  };
  addList("Used By", "UsedByList", view.UsedBy);
  addList("Uses", "UsesList", view.Uses);
  tabs->addTab(dependency, QStringLiteral("Dependency"));

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  FApply = buttons->button(QDialogButtonBox::Apply);
  FApply->setObjectName("ApplyButton");
  FApply->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    ApplyChanges();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
  connect(FDescription, &QPlainTextEdit::textChanged, this, [this] {
    FEdit.DescriptionTouched = true;
    Changed();
  });
  connect(FHidden, &QCheckBox::stateChanged, this, [this] {
    FEdit.HiddenTouched = true;
    Changed();
  });
  connect(FInclude, &QCheckBox::toggled, this, [this] {
    FEdit.IncludeTouched = true;
    Changed();
  });
  connect(FPageClass, &QCheckBox::toggled, this, [this] {
    FEdit.PageClassTouched = true;
    Changed();
  });
  layout->addWidget(buttons);
  FLoading = false;
}

void TItemPropertiesForm::Changed() {
  if (!FLoading)
    FApply->setEnabled(true);
}

void TItemPropertiesForm::ApplyChanges() {
  FEdit.Description = FDescription->toPlainText().toStdString();
  FEdit.Hidden = FHidden->checkState() == Qt::Checked;
  FEdit.Include = FInclude->isChecked();
  FEdit.PageClass = FPageClass->isChecked();
  // A mixed hidden box that was never settled writes nothing.
  if (FHidden->checkState() == Qt::PartiallyChecked)
    FEdit.HiddenTouched = false;
  ApplyItemProperties(FItems, FEdit);
  FEdit = TItemPropertiesEdit();
  FApply->setEnabled(false);
}

bool ShowItemPropertiesDialog(const std::vector<project::TBRProjectItem *> &items) {
  if (items.empty())
    return false;
  TItemPropertiesForm form(items, foundation::gui::MainForm());
  return form.exec() == QDialog::Accepted;
}

} // namespace bravel::shell
