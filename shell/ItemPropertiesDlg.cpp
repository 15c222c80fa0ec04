// The item properties dialog.
#include "shell/ItemPropertiesDlg.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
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

// Shows the properties of one or more project items in a dialog and writes the edits back to the
// items. LoadItemProperties boils the selection down to one view, keeping a value only where the
// items agree, and the form fills its controls from that view. Signal handlers record in FEdit
// which fields the user touched. ApplyChanges adds the current control values and passes the whole
// to ApplyItemProperties, which checks each item out, writes it, checks it in and then announces
// the change. The touched flags decide what is written when several items are selected, so they
// must stay clear while the controls are being filled.
constexpr int UsesMask = 127;

// Compares each item's value with the first item's and stops at the first difference. The output
// receives the first item's value even when the result is false, so callers may use it only after
// a true result. The list must not be empty, because front() is taken unchecked.
bool SameForAll(const std::vector<project::TBRProjectItem *> &items,
                const std::function<std::string(project::TBRProjectItem &)> &value, std::string &shared) {
  shared = value(*items.front());
  for (project::TBRProjectItem *item : items)
    if (!rtl::SameText(value(*item), shared))
      return false;
  return true;
}

// Appends one row per list entry unless an equal row is already there. The caller passes the same
// vector for each selected item, so something two items share shows up once.
void AddRows(std::vector<TPropertiesRow> &rows, const rtl::TStringList &list) {
  for (int i = 0; i < list.Count(); ++i) {
    auto *other = static_cast<project::TBRProjectItem *>(list.Objects(i));
    // An entry with an object shows the object's name, with the list text as its note. An entry
    // without one shows the list text in both columns and gets kind -1, which sorts ahead of kinds
    // from zero up.
    TPropertiesRow row{other ? other->GetName() : list[i], list[i], other ? int(other->Kind) : -1};
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
      rows.push_back(row);
  }
}

// Orders by kind first and by name within a kind. The names are compared as QString so that case
// is also ignored for letters outside ASCII. The stable sort keeps rows that tie in the order they
// were collected.
void SortRows(std::vector<TPropertiesRow> &rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const TPropertiesRow &a, const TPropertiesRow &b) {
    if (a.Kind != b.Kind)
      return a.Kind < b.Kind;
    return QString::fromStdString(a.Item).compare(QString::fromStdString(b.Item), Qt::CaseInsensitive) < 0;
  });
}

// The description takes no line breaks: Return goes to the dialog's
// default button.
class TDescriptionMemo : public QPlainTextEdit {
public:
  using QPlainTextEdit::QPlainTextEdit;

protected:
  // Ignoring the event makes Qt pass it on to the parent widget, which is how the key gets to the
  // dialog; merely returning would leave it accepted and swallowed here. Modifiers are not looked
  // at, so Shift+Return is passed on as well.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

// Builds the path of the item's record from the project's file names. With folder "/p", base name
// "Shop" and storage key "k1" the result is "/p/_Shop Source/k1".
std::string RecordPath(project::TBRProjectItem &item) {
  const project::TProjectFiles names = item.Project->Files();
  return names.ProjectFolder() + "/_" + names.BaseName() + " Source/" + item.GetStorageKey();
}

} // namespace

// Gathers what the form shows. Where the items disagree, a field keeps the view's default, and the
// form reads a negative check box value as mixed. Project-wide answers come from the first item's
// project, and an empty selection returns the untouched default view.
TItemPropertiesView LoadItemProperties(const std::vector<project::TBRProjectItem *> &items) {
  TItemPropertiesView view;
  if (items.empty())
    return view;
  // Every item's data is loaded before anything is read, since the comparisons below go through
  // the whole selection.
  for (project::TBRProjectItem *item : items)
    item->Data->Load(false);
  project::TBRProjectItem &first = *items.front();
  project::TBRProject *project = first.Project;
  if (items.size() == 1) {
    view.Name = first.GetName();
    // Items of a .bvs project have no path to show, so the location stays disabled and only the
    // hint is filled.
    if (rtl::SameText(std::filesystem::path(project->FileName).extension().string(), ".bvs")) {
      view.LocationHint = "Embedded";
    } else {
      view.Location = view.LocationHint = RecordPath(first);
      view.LocationEnabled = true;
    }
  } else {
    // Several items share the name field as a quoted list: A and B become "A", "B".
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
  // Tables always show as included and cannot be switched; ApplyItemProperties leaves them out by
  // the same rule. Only the first item decides how the box looks, while the kind is tested per
  // item when writing.
  view.IncludeEnabled = first.Kind != project::ikTable;
  view.IncludeChecked = first.Kind == project::ikTable || first.Data->IsPublished();
  if (std::all_of(items.begin(), items.end(), [](project::TBRProjectItem *item) { return item->Data->IsSystemItem(); }))
    view.SystemText = "System Item";
  // Times are compared as formatted text, so two items agree when their displayed times are the
  // same.
  const auto format = [](rtl::TDateTime time) { return rtl::DateTimeToStr(time); };
  if (SameForAll(items, [&](project::TBRProjectItem &item) { return format(item.Data->GetCreationTime()); }, shared))
    view.Created = shared;
  if (SameForAll(items, [&](project::TBRProjectItem &item) { return format(item.Data->GetModifiedTime()); }, shared))
    view.Modified = shared;
  view.PageClassVisible = items.size() == 1 && (first.Kind == project::ikForm || first.Kind == project::ikPage);
  view.PageClassChecked = view.PageClassVisible && first.Data->IsPageClass();
  project::TDependencyManager &dependencies = project::GetDependencyManager();
  // The rows of all selected items are merged into the two lists. Pages ask for their sections
  // instead of their plain dependencies.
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
  view.CachingVisible = project->HasServerSide() && (first.Kind == project::ikForm || first.Kind == project::ikReport);
  // These values are read even when the Caching tab stays hidden, because ApplyItemProperties
  // writes them back for a single item whatever its kind. Left unread, the hidden controls would
  // overwrite the item's settings with defaults.
  if (project->HasServerSide()) {
    const auto number = [](int value) { return std::to_string(value); };
    if (SameForAll(items, [&](project::TBRProjectItem &item) { return number(item.Data->GetBrowserCacheStyle()); },
                   shared)) {
      const int style = std::stoi(shared);
      // The style doubles as the index in the form's combo box, which has three entries. Another
      // style becomes -1, which selects nothing and is not written back.
      view.BrowserCache = style >= 0 && style <= 2 ? style : -1;
    }
    // The flags are reduced to 0 or 1 first, so two items with different non-zero values still
    // count as equal.
    if (SameForAll(items, [&](project::TBRProjectItem &item) { return number(item.Data->GetAllowProxyCaching() != 0); },
                   shared))
      view.PublicProxy = std::stoi(shared);
    if (SameForAll(items, [&](project::TBRProjectItem &item) { return number(item.Data->GetAllowServerCaching() != 0); },
                   shared))
      view.ServerCache = std::stoi(shared);
    if (SameForAll(items, [&](project::TBRProjectItem &item) { return number(item.Data->GetServerCacheFreq()); }, shared))
      view.Frequency = shared;
  }
  return view;
}

// Turns an index of the form's unit list into seconds: 0 gives 1, 2 gives 3600. An index outside
// the table, such as -1 for no selection, counts as seconds. The table and the bound of 5 have to
// change together with that list.
int FrequencyUnitSeconds(int unit) {
  static constexpr int seconds[] = {1, 60, 3600, 86400, 604800};
  return unit >= 0 && unit < 5 ? seconds[unit] : 1;
}

// Writes the edit to each item in turn; one that fails is reported and the rest still go on. A
// single item gets nearly all fields whether touched or not, while several items get only the
// touched ones. Ticking Hidden for three items therefore leaves their three descriptions alone.
void ApplyItemProperties(const std::vector<project::TBRProjectItem *> &items, const TItemPropertiesEdit &edit) {
  if (items.empty())
    return;
  const bool single = items.size() == 1;
  {
    // The wait message lives only as long as this block, so it is gone before the change events go
    // out.
    project::TWaitMessage wait("Updating project database...");
    for (project::TBRProjectItem *item : items) {
      // An item that cannot be checked out is skipped whole, including the check-in below, which
      // belongs to a successful check-out.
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
        // The order matters here. The proxy flag is worked out from the style read back from the
        // item, so the style must be written first. The frequency comes last because its
        // conversion can throw, and by then the other fields have been set. An entry of 5 with
        // unit 1 (minutes) is stored as 5 * 60 = 300 seconds.
        if (item->Project->HasServerSide()) {
          if ((single || edit.BrowserCacheTouched) && edit.BrowserCache >= 0)
            item->Data->SetBrowserCacheStyle(edit.BrowserCache);
          // A page the browser may not cache is no proxy's either.
          if (single || edit.PublicProxyTouched)
            item->Data->SetAllowProxyCaching(edit.PublicProxy && item->Data->GetBrowserCacheStyle() != 1);
          if (single || edit.ServerCacheTouched)
            item->Data->SetAllowServerCaching(edit.ServerCache);
          // A frequency that is no number raises the conversion's message.
          if (single || edit.FrequencyTouched)
            item->Data->SetServerCacheFreq(rtl::StrToInt(edit.Frequency) * FrequencyUnitSeconds(edit.FrequencyUnit));
        }
      } catch (const std::exception &e) {
        // The exception is caught per item, so the check-in still runs, told of the failure, and
        // the loop moves on to the next item.
        project::ProjectServices().ShowError(project::ErrorText(e));
        failed = true;
      }
      item->Data->CheckIn(failed);
    }
  }
  // Events are sent only after all items have been written, so a listener never sees the selection
  // half changed. Items that could not be changed are reloaded and announced too.
  for (project::TBRProjectItem *item : items) {
    item->Data->Load(false);
    TRobotEvent::Send(std::make_unique<TProjectItemChangeEvent>(rk::ItemModified, item->Project, item));
  }
  // The project may have no editor open, so the pointer is tested first.
  if (project::TProjectEditor *editor = items.front()->Project->GetEditor())
    editor->Command(0, nullptr);
}

// Builds the three tabs from the view and connects the signals only after the controls have their
// values. Filling them therefore marks no field as touched.
TItemPropertiesForm::TItemPropertiesForm(const std::vector<project::TBRProjectItem *> &items, QWidget *parent)
    : QDialog(parent), FItems(items) {
  setObjectName("ItemPropertiesForm");
  setWindowTitle(QStringLiteral("Properties"));
  setFont(QFont(QStringLiteral("Segoe UI")));
  const TItemPropertiesView view = LoadItemProperties(items);
  // While this is set, Changed() does not enable the Apply button.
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
  // The third state is offered only when the items differ. The user can click back to it, and
  // ApplyChanges then treats the field as untouched.
  FHidden->setTristate(view.Hidden < 0);
  FHidden->setCheckState(view.Hidden < 0 ? Qt::PartiallyChecked : view.Hidden ? Qt::Checked : Qt::Unchecked);
  form->addRow(FHidden);
  FDescription = new TDescriptionMemo(QString::fromStdString(view.Description), general);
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

  auto *caching = new QWidget(tabs);
  auto *cacheLayout = new QVBoxLayout(caching);
  auto *browserBox = new QGroupBox(QStringLiteral("Browser"), caching);
  auto *browserLayout = new QVBoxLayout(browserBox);
  FBrowserCache = new QComboBox(browserBox);
  FBrowserCache->setObjectName("BrowserCacheCombo");
  // The position of an entry is the style that gets stored, and index 1 is tested by
  // UpdateControls and ApplyItemProperties. Reordering the entries would change the meaning of
  // stored values.
  FBrowserCache->addItems({QStringLiteral("Cache"), QStringLiteral("Do not cache"), QStringLiteral("Auto")});
  // Adding entries to an empty combo box selects the first one, so -1 has to be set explicitly to
  // show that no common style exists.
  FBrowserCache->setCurrentIndex(view.BrowserCache);
  browserLayout->addWidget(FBrowserCache);
  FProxy = new QCheckBox(QStringLiteral("Allow public domain proxies to cache this document"), browserBox);
  FProxy->setObjectName("ProxyCheckBox");
  FProxy->setTristate(view.PublicProxy < 0);
  FProxy->setCheckState(view.PublicProxy < 0 ? Qt::PartiallyChecked : view.PublicProxy ? Qt::Checked : Qt::Unchecked);
  browserLayout->addWidget(FProxy);
  browserLayout->addWidget(new QLabel(QStringLiteral("How the browser and the proxies between may keep the document."),
                                      browserBox));
  cacheLayout->addWidget(browserBox);
  auto *serverBox = new QGroupBox(QStringLiteral("Server"), caching);
  auto *serverLayout = new QGridLayout(serverBox);
  FServerCache = new QCheckBox(QStringLiteral("Cache"), serverBox);
  FServerCache->setObjectName("ServerCacheCheckBox");
  FServerCache->setTristate(view.ServerCache < 0);
  FServerCache->setCheckState(view.ServerCache < 0   ? Qt::PartiallyChecked
                              : view.ServerCache ? Qt::Checked
                                                 : Qt::Unchecked);
  serverLayout->addWidget(FServerCache, 0, 0, 1, 3);
  FFrequencyLabel = new QLabel(QStringLiteral("Frequency"), serverBox);
  serverLayout->addWidget(FFrequencyLabel, 1, 0);
  FFrequency = new QLineEdit(QString::fromStdString(view.Frequency), serverBox);
  FFrequency->setObjectName("FrequencyEdit");
  serverLayout->addWidget(FFrequency, 1, 1);
  FUnit = new QComboBox(serverBox);
  FUnit->setObjectName("FrequencyUnitCombo");
  // The order must match the table in FrequencyUnitSeconds.
  FUnit->addItems({QStringLiteral("Seconds"), QStringLiteral("Minutes"), QStringLiteral("Hours"), QStringLiteral("Days"),
                   QStringLiteral("Weeks")});
  // The frequency is loaded in seconds and never converted to a larger unit: a stored 7200 opens
  // as 7200 Seconds, not 2 Hours.
  FUnit->setCurrentIndex(0);
  serverLayout->addWidget(FUnit, 1, 2);
  serverLayout->addWidget(new QLabel(QStringLiteral("The server keeps the document it made for this long."), serverBox),
                          2, 0, 1, 3);
  cacheLayout->addWidget(serverBox);
  cacheLayout->addStretch();
  FCachingIndex = tabs->addTab(caching, QStringLiteral("Caching"));
  // The tab is hidden, not left out, so UpdateControls and ApplyChanges can use its controls
  // without testing for them.
  tabs->setTabVisible(FCachingIndex, view.CachingVisible);

  auto *dependency = new QWidget(tabs);
  auto *lists = new QVBoxLayout(dependency);
  // Adds a caption and a two-column tree to the tab. The tree takes ownership of its row items.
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
  // OK applies even when nothing was touched: a single item is then written again with the values
  // shown, while several items get no field changes.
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
  // The boxes that can be mixed listen to stateChanged, because going from partially checked to
  // checked does not emit toggled and the edit would be missed.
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
  connect(FBrowserCache, &QComboBox::currentIndexChanged, this, [this] {
    FEdit.BrowserCacheTouched = true;
    Changed();
  });
  connect(FProxy, &QCheckBox::stateChanged, this, [this] {
    FEdit.PublicProxyTouched = true;
    Changed();
  });
  connect(FServerCache, &QCheckBox::stateChanged, this, [this] {
    FEdit.ServerCacheTouched = true;
    Changed();
  });
  connect(FFrequency, &QLineEdit::textChanged, this, [this] {
    FEdit.FrequencyTouched = true;
    Changed();
  });
  // Number and unit together make one stored value, so a change of either marks the frequency as
  // touched.
  connect(FUnit, &QComboBox::currentIndexChanged, this, [this] {
    FEdit.FrequencyTouched = true;
    Changed();
  });
  layout->addWidget(buttons);
  // Loading ends here, and the explicit call then sets the first enabled states, since no signal
  // has done so yet.
  FLoading = false;
  UpdateControls();
}

// Common end of all the change handlers, run after they set their flag. The controls are refreshed
// on each change because some depend on others.
void TItemPropertiesForm::Changed() {
  if (!FLoading)
    FApply->setEnabled(true);
  UpdateControls();
}

// The frequency can be edited only when server caching is fully checked; a mixed box counts as
// off. The proxy box is disabled for "Do not cache", matching the rule by which
// ApplyItemProperties stores false for it.
void TItemPropertiesForm::UpdateControls() {
  const bool serverCache = FServerCache->checkState() == Qt::Checked;
  FFrequencyLabel->setEnabled(serverCache);
  FFrequency->setEnabled(serverCache);
  FUnit->setEnabled(serverCache);
  FProxy->setEnabled(FBrowserCache->currentIndex() != 1);
}

// Reads every control, touched or not, because a single item is written from all of them. A
// partially checked box reads as false here, which is why its touched flag is dropped before
// several items are written.
void TItemPropertiesForm::ApplyChanges() {
  FEdit.Description = FDescription->toPlainText().toStdString();
  FEdit.Hidden = FHidden->checkState() == Qt::Checked;
  FEdit.Include = FInclude->isChecked();
  FEdit.PageClass = FPageClass->isChecked();
  FEdit.BrowserCache = FBrowserCache->currentIndex();
  FEdit.PublicProxy = FProxy->checkState() == Qt::Checked;
  FEdit.ServerCache = FServerCache->checkState() == Qt::Checked;
  FEdit.Frequency = FFrequency->text().toStdString();
  FEdit.FrequencyUnit = FUnit->currentIndex();
  // A mixed box that was never settled writes nothing.
  if (FHidden->checkState() == Qt::PartiallyChecked)
    FEdit.HiddenTouched = false;
  if (FProxy->checkState() == Qt::PartiallyChecked)
    FEdit.PublicProxyTouched = false;
  if (FServerCache->checkState() == Qt::PartiallyChecked)
    FEdit.ServerCacheTouched = false;
  ApplyItemProperties(FItems, FEdit);
  // A fresh edit clears the touched flags, so a later Apply on the same open form does not write
  // this round's fields to several items again.
  FEdit = TItemPropertiesEdit();
  FApply->setEnabled(false);
}

// Runs the dialog modally and returns true only when it was closed with OK. Changes made with
// Apply are already written, so Cancel afterwards returns false without undoing them.
bool ShowItemPropertiesDialog(const std::vector<project::TBRProjectItem *> &items) {
  if (items.empty())
    return false;
  TItemPropertiesForm form(items, foundation::gui::MainForm());
  return form.exec() == QDialog::Accepted;
}

} // namespace bravel::shell
