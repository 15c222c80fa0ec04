// The "Application" page of the open project and the "Default Page"
// dialog.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/LocaleInfo.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/options/OptionPages.h"

namespace bravel::shell::options {

namespace {

// Shows and stores the options of the open project, on a tab page and in a smaller dialog for
// per-device start pages. The tab page takes its project pointer once, builds its controls in
// LoadPageState and copies them back in ApplyChanges, so loading must come before applying. The
// dialog is opened from a button on that page and writes straight into the same project object
// when accepted. Both fill their page lists through DefaultPageChoices and preselect entries
// through Choose, so names are matched as text, not by item identity.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

// The captions of the project's pages that are not page classes, or the
// names of its forms.
QStringList DefaultPageChoices(project::TBRProject &project, bool forms) {
  // Forms are listed by name and pages by caption, and the chosen text is what later goes into the
  // project. Null items are skipped. A page without Data counts as an ordinary page and is listed,
  // while the page class test is not applied to forms.
  QStringList names;
  const project::TBRItemList &list =
      project.ItemList(project::ItemListIndex(forms ? project::ikForm : project::ikPage));
  for (int i = 0; i < list.Count(); ++i) {
    project::TBRProjectItem *item = list.GetItem(i);
    if (!item || (!forms && item->Data && item->Data->IsPageClass()))
      continue;
    names << QString::fromStdString(forms ? item->GetName() : item->GetCaption());
  }
  return names;
}

// Selects the entry equal to the name, ignoring case, since MatchFixedString compares that way by
// default. With the entries "Home" and "News", "news" gives index 1, and the unknown "Shop" falls
// back to index 0. An empty combo gets -1, which the storing code tests for before it reads the
// text.
void Choose(QComboBox *combo, const std::string &name) {
  const int at = combo->findText(QString::fromStdString(name), Qt::MatchFixedString);
  combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

// The state is set before the caller can connect a handler, so creating a ticked box triggers no
// toggled code. The parent owns the box.
QCheckBox *Check(QWidget *parent, const char *name, const char *caption, bool checked) {
  auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

QComboBox *Combo(QWidget *parent, const char *name) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  return combo;
}

// "Default Page": the start page, and those of mobile devices.
class TDefaultPageForm : public foundation::gui::TDialogForm {
public:
  TDefaultPageForm(QWidget *parent, project::TBRProject &project) : TDialogForm(parent), FProject(project) {
    setObjectName(QStringLiteral("TDefaultPageForm"));
    setWindowTitle(QStringLiteral("Default Page"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Below you can specify the page to be used when the user visits your "
                                           "website from a mobile device."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *form = new QFormLayout();
    FPages = Combo(this, "ComboPages");
    form->addRow(QStringLiteral("Default page:"), FPages);
    FiPhone = Check(this, "chkiPhone", "Apple iPhone/iPod Touch:", project.UseIPhonePage);
    FiPhonePage = Combo(this, "ComboiPhone");
    form->addRow(FiPhone, FiPhonePage);
    FiPad = Check(this, "chkiPad", "Apple iPad:", project.UseIPadPage);
    FiPadPage = Combo(this, "ComboiPad");
    form->addRow(FiPad, FiPadPage);
    FMobile = Check(this, "chkMobile", "All mobile devices:", project.UseMobilePage);
    FMobilePage = Combo(this, "ComboMobile");
    form->addRow(FMobile, FMobilePage);
    layout->addLayout(form);
    // Page choices are used here whatever UseFormAsDefaultPage says, and they are sorted, unlike
    // the list on the tab page. All four combos share this one list.
    QStringList pages = DefaultPageChoices(project, false);
    pages.sort(Qt::CaseInsensitive);
    for (QComboBox *combo : {FPages, FiPhonePage, FiPadPage, FMobilePage})
      combo->addItems(pages);
    // Selection has to follow addItems, because Choose can find a name among existing entries
    // alone.
    Choose(FPages, project.MainFormName);
    Choose(FiPhonePage, project.DefaultiPhonePage);
    Choose(FiPadPage, project.DefaultiPadPage);
    Choose(FMobilePage, project.DefaultMobilePage);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The three boxes share one handler that recomputes every combo, so it doesn't matter which
    // box was toggled.
    for (QCheckBox *box : {FiPhone, FiPad, FMobile})
      connect(box, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    // The boxes got their initial state before the handler was connected, so the combos need this
    // first call to match them.
    UpdateStates();
  }

  // Called after the dialog was accepted. The three flags are written unconditionally, but a page
  // name is written when its combo has a selection, so a project without pages keeps its stored
  // names.
  void Store() {
    project::TBRProject &p = FProject;
    p.UseIPhonePage = FiPhone->isChecked();
    p.UseIPadPage = FiPad->isChecked();
    p.UseMobilePage = FMobile->isChecked();
    if (FPages->currentIndex() >= 0)
      p.MainFormName = FPages->currentText().toStdString();
    // An unticked device keeps its stored page.
    if (FiPhone->isChecked() && FiPhonePage->currentIndex() >= 0)
      p.DefaultiPhonePage = FiPhonePage->currentText().toStdString();
    if (FiPad->isChecked() && FiPadPage->currentIndex() >= 0)
      p.DefaultiPadPage = FiPadPage->currentText().toStdString();
    if (FMobile->isChecked() && FMobilePage->currentIndex() >= 0)
      p.DefaultMobilePage = FMobilePage->currentText().toStdString();
  }

private:
  void UpdateStates() {
    FiPhonePage->setEnabled(FiPhone->isChecked());
    FiPadPage->setEnabled(FiPad->isChecked());
    FMobilePage->setEnabled(FMobile->isChecked());
  }

  // A reference, so the project has to outlive the dialog; the caller keeps the dialog on the
  // stack for one exec() call.
  project::TBRProject &FProject;
  QComboBox *FPages, *FiPhonePage, *FiPadPage, *FMobilePage;
  QCheckBox *FiPhone, *FiPad, *FMobile;
};

// "Application": the open project's default page, locale, alignment,
// domain and version information.
class TApplicationOptionsPage : public TTabForm {
public:
  // The project is looked up once, here. The page doesn't follow a later change of the open
  // project, so the object must stay alive as long as the page is used.
  explicit TApplicationOptionsPage(QWidget *parent) : TTabForm(parent), FProject(OpenProject()) {}

  void LoadPageState() override {
    auto *layout = new QVBoxLayout(this);
    // Without an open project the page stays blank and the control pointers stay null;
    // ApplyChanges tests the same pointer and returns before touching them.
    if (!FProject) {
      layout->addStretch(1);
      return;
    }
    project::TBRProject &p = *FProject;
    // Runs before any option is read, so the controls show the project as this call leaves it.
    p.ResolveDefaultPage();
    auto *pageGroup = new QGroupBox(QStringLiteral("  Page Options"), this);
    auto *pageForm = new QFormLayout(pageGroup);
    auto *defaultRow = new QHBoxLayout();
    FPages = Combo(pageGroup, "PagesComboBox");
    defaultRow->addWidget(FPages, 1);
    FUseForm = Check(pageGroup, "chkUseDefaultForm", "Use a form", p.UseFormAsDefaultPage);
    defaultRow->addWidget(FUseForm);
    FDefaultPage = new QPushButton(QStringLiteral("..."), pageGroup);
    FDefaultPage->setObjectName(QStringLiteral("DefaultPageButton"));
    FDefaultPage->setAutoDefault(false);
    // Visibility is decided once, at load, from the pages and not the forms, because the dialog
    // behind the button offers pages.
    FDefaultPage->setVisible(!DefaultPageChoices(p, false).isEmpty());
    defaultRow->addWidget(FDefaultPage);
    pageForm->addRow(QStringLiteral("Default URL"), defaultRow);
    FAlign = Combo(pageGroup, "AlignComboBox");
    // The position in this list is the stored WebPageAlignment value, as ApplyChanges saves
    // currentIndex(). Reordering or inserting entries would change the meaning of saved projects.
    FAlign->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center"),
                      QStringLiteral("Stretched "), QStringLiteral("Stretched (horizontal direction only)")});
    // A stored value outside the list is pulled to the nearest end: 7 selects index 4 and -3
    // selects index 0.
    FAlign->setCurrentIndex(std::clamp(p.WebPageAlignment, 0, 4));
    pageForm->addRow(QStringLiteral("Page Alignment"), FAlign);
    layout->addWidget(pageGroup);
    auto *projectGroup = new QGroupBox(QStringLiteral("  Project Options"), this);
    auto *projectForm = new QFormLayout(projectGroup);
    FLocales = Combo(projectGroup, "LocalesComboBox");
    // Index 0 stands for "no locale of its own": ApplyChanges stores it as an empty string. An
    // empty DefaultLocale finds no match below, because empty names are left out, and so falls
    // back to this entry.
    FLocales->addItem(QStringLiteral("Bravel2 Locale"));
    const foundation::TLocales &locales = foundation::Locales();
    for (int i = 0; i < locales.Count(); ++i)
      if (!locales[i].empty())
        FLocales->addItem(QString::fromStdString(locales[i]));
    Choose(FLocales, p.DefaultLocale);
    projectForm->addRow(QStringLiteral("Default Locale"), FLocales);
    FDomain = new QLineEdit(QString::fromStdString(p.Domain), projectGroup);
    FDomain->setObjectName(QStringLiteral("Edit_Domain"));
    projectForm->addRow(QStringLiteral("Domain"), FDomain);
    layout->addWidget(projectGroup);
    auto *versionGroup = new QGroupBox(QStringLiteral("  Version"), this);
    auto *versionForm = new QVBoxLayout(versionGroup);
    FInclude = Check(versionGroup, "chkVersionInclude", "Include Version Info", p.IncludeVersionInfo);
    FAutoInc = Check(versionGroup, "chkVersionAutoInc", "Autoincrement version number", p.AutoIncVersionInfo);
    versionForm->addWidget(FInclude);
    versionForm->addWidget(FAutoInc);
    auto *numbers = new QHBoxLayout();
    // The order here fixes the meaning of FVersion: index 0 is major, 1 minor, 2 release and 3
    // build, and ApplyChanges reads them by those indexes.
    const std::pair<const char *, int> fields[] = {{"EditVersionMajor", p.VersionMajor},
                                                   {"EditVersionMinor", p.VersionMinor},
                                                   {"EditVersionRelease", p.VersionRelease},
                                                   {"EditVersionBuild", p.VersionBuild}};
    for (const auto &[name, value] : fields) {
      auto *number = new QSpinBox(versionGroup);
      number->setObjectName(QString::fromLatin1(name));
      number->setRange(0, 32767);
      // The value is brought into the spin box range, so a stored 40000 appears as 32767 and is
      // saved as that on the next apply.
      number->setValue(std::clamp(value, 0, 32767));
      numbers->addWidget(number);
      FVersion.push_back(number);
    }
    versionForm->addLayout(numbers);
    layout->addWidget(versionGroup);
    layout->addStretch(1);
    // Needs FPages and FUseForm to exist, and comes before the connections because the initial
    // tick of FUseForm raised no signal to fill the list.
    FillPages();
    connect(FUseForm, &QCheckBox::toggled, this, [this] { FillPages(); });
    // Accepting the dialog changes the project object at once, without waiting for ApplyChanges;
    // cancelling leaves it untouched.
    connect(FDefaultPage, &QPushButton::clicked, this, [this] {
      TDefaultPageForm dialog(this, *FProject);
      if (dialog.exec() != QDialog::Accepted)
        return;
      dialog.Store();
      FillPages();
    });
  }

  void ApplyChanges() override {
    if (!FProject)
      return;
    project::TBRProject &p = *FProject;
    // With an empty list there is no text to take, so the stored default name is kept.
    if (FPages->count() > 0 && FPages->currentIndex() >= 0)
      p.MainFormName = FPages->currentText().toStdString();
    p.DefaultLocale = FLocales->currentIndex() <= 0 ? std::string() : FLocales->currentText().toStdString();
    p.UseFormAsDefaultPage = FUseForm->isChecked();
    p.WebPageAlignment = FAlign->currentIndex();
    p.Domain = rtl::Trim(FDomain->text().toStdString());
    p.IncludeVersionInfo = FInclude->isChecked();
    p.AutoIncVersionInfo = FAutoInc->isChecked();
    p.VersionMajor = FVersion[0]->value();
    p.VersionMinor = FVersion[1]->value();
    p.VersionRelease = FVersion[2]->value();
    p.VersionBuild = FVersion[3]->value();
    // The fields are assigned first because WriteOptions is handed nothing but the config and
    // takes the values from the project. The config is fetched inside the callback, while the
    // writable copy is in effect, and a null config skips the writing.
    p.Data->WithWritableCopy([&p](database::TStorageRecord *) {
      if (foundation::TXMLIniFile *config = p.Data->GetConfig())
        p.WriteOptions(*config);
    });
  }

private:
  // The forms with "Use a form", else the pages; the current default stays
  // chosen when it is in the list.
  void FillPages() {
    // Read before clear() wipes the combo. On the first call the combo has no entries, so the
    // project's stored name is used.
    const std::string current = FPages->count() > 0 ? FPages->currentText().toStdString() : FProject->MainFormName;
    FPages->clear();
    FPages->addItems(DefaultPageChoices(*FProject, FUseForm->isChecked()));
    Choose(FPages, current.empty() ? FProject->MainFormName : current);
  }

  project::TBRProject *FProject;
  QComboBox *FPages = nullptr, *FAlign = nullptr, *FLocales = nullptr;
  QCheckBox *FUseForm = nullptr, *FInclude = nullptr, *FAutoInc = nullptr;
  QPushButton *FDefaultPage = nullptr;
  QLineEdit *FDomain = nullptr;
  // Filled by LoadPageState in the order major, minor, release, build; empty when no project is
  // open.
  std::vector<QSpinBox *> FVersion;
};

} // namespace

const TPageClass &ApplicationOptionsForm() {
  // One descriptor is built on the first call and shared by reference afterwards. Its lambda makes
  // a new page on each call, with the given owner as its Qt parent.
  static const TPageClass page{"TApplicationOptionsForm", "Application",
                               "Options related to application's browser-side behaviour", 55,
                               [](QWidget *owner) -> TTabForm * { return new TApplicationOptionsPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
