// The New Page dialog.
#include "shell/dialogs/NewPageDialog.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "designers/WebPage.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/ProjectMainFrame.h"

namespace bravel::shell::dialogs {

namespace {

// Lets the user pick a page template and a name for a new page. PageTemplates gathers the
// candidates from the project's page classes, the dialog filters them by device and proposes a
// free name, and on OK TemplatePage turns the choice into a page, making one when a form was
// picked. The entries point to items the project holds, so they are good only while those items
// exist. The caller's page and name are set only on success.
bool EndsWithText(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && rtl::SameText(text.substr(text.size() - tail.size()), tail);
}

bool IsPageClass(project::TBRProjectItem &item) { return item.Data && item.Data->IsPageClass(); }

// Indexed by the number TemplateDevice returns; the dialog's lists and flags rely on the same
// order.
const char *const DeviceNames[] = {"Generic", "Apple iPhone", "Apple iPad"};

} // namespace

int TemplateDevice(const std::string &name) {
  if (EndsWithText(name, "_iphone_"))
    return 1;
  if (EndsWithText(name, "_ipad_"))
    return 2;
  return 0;
}

// At most one underscore goes from each end: "_Login_ipad_" shows as "Login_ipad". A name of a
// single "_" is empty after the first step, hence the second check for empty.
std::string TemplateDisplayName(const std::string &name) {
  std::string shown = name;
  if (!shown.empty() && shown.front() == '_')
    shown.erase(0, 1);
  if (!shown.empty() && shown.back() == '_')
    shown.pop_back();
  return shown;
}

std::vector<TPageTemplate> PageTemplates(project::TBRProject &project) {
  std::vector<TPageTemplate> templates;
  std::vector<std::string> shownForms;
  const project::TBRItemList &pages = project.ItemList(project::ItemListIndex(project::ikPage));
  for (int i = 0; i < pages.Count(); ++i) {
    project::TBRProjectItem *item = pages.GetItem(i);
    if (!item || !IsPageClass(*item))
      continue;
    // Remembers the form each page shows, so the second loop can leave that form out; this is why
    // pages are read first. Names are compared without regard to case.
    if (auto *page = dynamic_cast<designers::TBRWebPage *>(item))
      shownForms.push_back(page->WebDocName);
    templates.push_back({item, TemplateDisplayName(item->GetName()), TemplateDevice(item->GetName())});
  }
  const project::TBRItemList &forms = project.ItemList(project::ItemListIndex(project::ikForm));
  for (int i = 0; i < forms.Count(); ++i) {
    project::TBRProjectItem *item = forms.GetItem(i);
    if (!item || !IsPageClass(*item) ||
        std::any_of(shownForms.begin(), shownForms.end(),
                    [item](const std::string &form) { return rtl::SameText(form, item->GetName()); }))
      continue;
    templates.push_back({item, TemplateDisplayName(item->GetName()), TemplateDevice(item->GetName())});
  }
  return templates;
}

std::string DefaultNewPageName(project::TBRProject &project, const std::string &displayName) {
  const std::string base = rtl::Trim(displayName);
  // Counts up from 1 to the first free number: with "Login1" taken, "Login" gives "Login2".
  for (int n = 1;; ++n)
    if (!project.FindItem(base + std::to_string(n), true))
      return base + std::to_string(n);
}

std::string CheckNewPageName(project::TBRProject &project, const std::string &name) {
  // Trimmed as the dialog trims the name it returns, so the name checked is the name used.
  return project.FindItem(rtl::Trim(name), true) ? DuplicatePageNameMessage : std::string();
}

project::TBRProjectItem *TemplatePage(project::TBRProject &project, project::TBRProjectItem &item) {
  if (item.Kind == project::ikPage)
    return &item;
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager || item.Kind != project::ikForm)
    return nullptr;
  std::string name;
  // The empty name forces a first pass, giving "_Login_1" for the form "Login"; the loop ends at
  // the first number that is free.
  for (int n = 1; name.empty() || project.FindItem(name, true); ++n)
    name = "_" + item.GetName() + "_" + std::to_string(n);
  project::TBRProjectItem *made = manager->CreateProjectItem(project, project::ikPage, 0, name, false, false, true,
                                                             false, project.GetCodeLanguage(), 0, 0, false, "#", "");
  auto *page = dynamic_cast<designers::TBRWebPage *>(made);
  if (!page)
    return made;
  if (!page->Data->CheckOut(true, true))
    return page;
  page->States = PageContentText(item.GetName(), "");
  // Ties the page to its form: PageTemplates then lists the page and leaves the form out, so a
  // second use does not make another page.
  page->WebDocName = item.GetName();
  page->Data->SetIsPageClass(true);
  page->Data->SetSystem(true);
  page->Data->CheckIn(false);
  return page;
}

bool ShowNewPageDialog(project::TBRProjectItem *&templatePage, std::string &name) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  if (!project)
    return false;
  const std::vector<TPageTemplate> templates = PageTemplates(*project);
  // Generic is offered even when no template is for it; the other devices need at least one.
  bool devices[3] = {true, false, false};
  for (const TPageTemplate &entry : templates)
    devices[entry.Device] = true;

  class TNewPageForm : public QDialog {
  public:
    using QDialog::QDialog;
    std::function<bool()> Check;
    // The OK button and a double click both end here, as accept is virtual, so neither can close
    // the dialog past Check.
    void accept() override {
      if (!Check || Check())
        QDialog::accept();
    }
  } dialog(QApplication::activeWindow());
  dialog.setObjectName("NewPageDialog");
  dialog.setWindowTitle("New Page");
  dialog.resize(777, 600);
  auto *nameEdit = new QLineEdit(&dialog);
  nameEdit->setObjectName("PageNameEdit");
  auto *device = new QComboBox(&dialog);
  device->setObjectName("DeviceCombo");
  device->addItem(DeviceNames[0]);
  for (int d = 1; d < 3; ++d)
    if (devices[d])
      device->addItem(DeviceNames[d]);
  // With Generic alone the box is hidden and fill lists every template.
  const bool hasDevices = device->count() > 1;
  device->setVisible(hasDevices);
  auto *panel = new QGroupBox(" Available Page Templates", &dialog);
  auto *list = new QListWidget(panel);
  list->setObjectName("TemplateList");
  (new QVBoxLayout(panel))->addWidget(list);
  auto *info = new QLabel(&dialog);
  info->setObjectName("InfoLabel");
  QFont bold = info->font();
  bold.setBold(true);
  info->setFont(bold);
  info->setStyleSheet("color: navy;");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName("OKButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("New Page Name:", &dialog));
  layout->addWidget(nameEdit);
  layout->addWidget(device);
  layout->addWidget(panel);
  layout->addWidget(info);
  layout->addWidget(buttons);

  // Set by textEdited, which setText does not emit. Until the user types, each selection refreshes
  // the proposed name; afterwards the user's text is kept.
  bool typed = false;
  QObject::connect(nameEdit, &QLineEdit::textEdited, &dialog, [&typed] { typed = true; });
  const auto selected = [&]() -> const TPageTemplate * {
    QListWidgetItem *item = list->currentItem();
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    return index >= 0 && size_t(index) < templates.size() ? &templates[size_t(index)] : nullptr;
  };
  const auto selectionChanged = [&] {
    const TPageTemplate *entry = selected();
    ok->setEnabled(entry != nullptr);
    info->setText(entry ? QString::fromStdString(entry->DisplayName) : QString());
    if (entry && !typed)
      nameEdit->setText(QString::fromStdString(DefaultNewPageName(*project, entry->DisplayName)));
  };
  const auto fill = [&] {
    list->clear();
    const std::string chosen = device->currentText().toStdString();
    int wanted = 0;
    for (int d = 0; d < 3; ++d)
      if (chosen == DeviceNames[d])
        wanted = d;
    for (size_t i = 0; i < templates.size(); ++i)
      if (!hasDevices || templates[i].Device == wanted) {
        auto *item = new QListWidgetItem(QString::fromStdString(templates[i].DisplayName));
        // The filter makes rows and template indexes differ, so each row carries its own index.
        item->setData(Qt::UserRole, int(i));
        list->addItem(item);
      }
    list->setCurrentRow(list->count() ? 0 : -1);
    // Called outright because an empty list keeps row -1 and emits no change, yet OK must be
    // disabled.
    selectionChanged();
  };
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, selectionChanged);
  QObject::connect(device, &QComboBox::currentIndexChanged, &dialog, fill);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.accept(); });
  dialog.Check = [&] {
    if (!selected())
      return false;
    if (const std::string refusal = CheckNewPageName(*project, nameEdit->text().toStdString()); !refusal.empty()) {
      foundation::gui::ShowError(refusal);
      nameEdit->setFocus();
      return false;
    }
    return true;
  };
  fill();
  nameEdit->setFocus();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Runs only after OK, so Cancel leaves no new page behind. The selection cannot be null here, as
  // Check lets the dialog close with OK only when there is one.
  project::TBRProjectItem *page = TemplatePage(*project, *selected()->Item);
  if (!page)
    return false;
  templatePage = page;
  name = rtl::Trim(nameEdit->text().toStdString());
  return true;
}

// Returns -1 without asking when there is no open project or no template, 1 when a page and name
// were set, and 0 when the dialog gave none.
int AskNewPage(project::TBRProjectItem *&templatePage, std::string &name) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager || !manager->Project || PageTemplates(*manager->Project).empty())
    return -1;
  return ShowNewPageDialog(templatePage, name) ? 1 : 0;
}

} // namespace bravel::shell::dialogs
