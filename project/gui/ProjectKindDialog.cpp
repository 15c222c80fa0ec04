// The dialog of the project's target and kinds.
#include "project/gui/ProjectKindDialog.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/gui/NewProjectWizard.h"

namespace bravel::project::gui {

namespace {

// Entries are added in table order, so the index shown is the stored value and Store() can write
// it back without a lookup.
QComboBox *Combo(QWidget *parent, const char *name, const std::vector<std::string> &entries, int value) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const std::string &text : entries)
    combo->addItem(QString::fromStdString(text));
  // A value out of range shows the first entry.
  combo->setCurrentIndex(value >= 0 && size_t(value) < entries.size() ? value : 0);
  return combo;
}

} // namespace

// The project is only read here, to preselect the controls, and no reference to it is kept;
// Store() is handed the project to change. Layouts and controls are children of the dialog and are
// deleted with it.
TProjectKindDlg::TProjectKindDlg(QWidget *parent, const TBRProject &project) : QDialog(parent) {
  setObjectName(QStringLiteral("ProjectKindDlg"));
  setWindowTitle(QStringLiteral("Project Options"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Target platform and compiler:"), this));
  PlatformListBox = new QListWidget(this);
  PlatformListBox->setObjectName(QStringLiteral("PlatformListBox"));
  // Row 0 stays selected when the project's target isn't in the table. Store() then writes row 0's
  // target if the dialog is accepted without another pick.
  int selected = 0;
  const std::vector<TCompilerTarget> &targets = CompilerTargets();
  for (size_t i = 0; i < targets.size(); ++i) {
    PlatformListBox->addItem(QString::fromLatin1(targets[i].DisplayName));
    if (rtl::SameText(targets[i].Platform, project.TargetPlatform) &&
        rtl::SameText(targets[i].Compiler, project.PlatformCompiler) &&
        rtl::SameText(targets[i].Processor, project.TargetProcessor))
      selected = int(i);
  }
  PlatformListBox->setCurrentRow(selected);
  layout->addWidget(PlatformListBox);
  layout->addWidget(new QLabel(QStringLiteral("Binary Kind"), this));
  ServerModeComboBox = Combo(this, "ServerModeComboBox", BinaryKindNames(), project.VappType);
  layout->addWidget(ServerModeComboBox);
  layout->addWidget(new QLabel(QStringLiteral("Application Kind"), this));
  ApplicationKindComboBox = Combo(this, "ApplicationKindComboBox", ApplicationKindNames(), project.VappKind);
  layout->addWidget(ApplicationKindComboBox);
  auto *buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  // OK only closes the dialog; EditProjectKinds calls Store() after exec() has returned, so Cancel
  // leaves the project untouched.
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TProjectKindDlg::Store(TBRProject &project) const {
  bool changed = false;
  // Assigns only on a difference, so that changed tells whether there is anything to save. The
  // comparison is exact, unlike the constructor's SameText: a stored "linux" preselects the
  // "Linux" row and is then rewritten as "Linux", which counts as a change.
  const auto set = [&changed](auto &field, const auto &value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  // Without a current row, or with a combo box index of -1, the fields concerned keep their
  // values.
  const int row = PlatformListBox->currentRow();
  if (row >= 0 && size_t(row) < CompilerTargets().size()) {
    const TCompilerTarget &target = CompilerTargets()[size_t(row)];
    set(project.TargetPlatform, std::string(target.Platform));
    set(project.PlatformCompiler, std::string(target.Compiler));
    set(project.TargetProcessor, std::string(target.Processor));
  }
  if (ServerModeComboBox->currentIndex() >= 0)
    set(project.VappType, int32_t(ServerModeComboBox->currentIndex()));
  if (ApplicationKindComboBox->currentIndex() >= 0)
    set(project.VappKind, int32_t(ApplicationKindComboBox->currentIndex()));
  return changed;
}

bool EditProjectKinds(QWidget *owner, TBRProject &project) {
  TProjectKindDlg dialog(owner, project);
  // The order of the two tests matters: Store() changes the project, so it may run only after the
  // dialog was accepted. Accepting without a change also returns false and writes nothing.
  if (dialog.exec() != QDialog::Accepted || !dialog.Store(project))
    return false;
  // Store() has already updated the project's fields; this carries them into its record. The
  // configuration is fetched inside the callback, while WithWritableCopy is at work, and the
  // options aren't written when there is none.
  project.Data->WithWritableCopy([&project](database::TStorageRecord *) {
    if (foundation::TXMLIniFile *config = project.Data->GetConfig())
      project.WriteOptions(*config);
  });
  return true;
}

} // namespace bravel::project::gui
