/*
 * Asks for the name under which a control's look is saved. The constructor fills an editable list
 * with the current theme's styles for the control's class and proposes a name that already carries
 * the package prefix. OK goes through the overridden accept, which keeps the dialog open while the
 * prefix is missing. ShowControlStyleDialog runs this modally and hands the name and the system
 * flag back only after OK.
 */
#include "themes/gui/ControlStyleDialog.h"

#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace bravel::themes::gui {

namespace {

bool StartsWithText(const std::string &text, const std::string &prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

} // namespace

// The containers are cut first, up to the last colon, so a dash inside a container's name does no
// harm; then everything from the first remaining dash goes. "Panel-1:Button-Ok" becomes
// "Button-Ok" and then "Button". A name with neither mark comes back whole.
std::string StyleClassOf(const std::string &styleClassName) {
  std::string name = styleClassName;
  if (const size_t colon = name.find_last_of(':'); colon != std::string::npos)
    name.erase(0, colon + 1);
  if (const size_t dash = name.find('-'); dash != std::string::npos)
    name.erase(dash);
  return name;
}

TControlStyleDlg::TControlStyleDlg(QWidget *parent, TThemedControl &control, const std::string &styleName,
                                   const std::string &packagePrefix)
    : TDialogForm(parent), FPrefix(packagePrefix) {
  setObjectName("ControlStyleDlg");
  setWindowTitle("Create Control Style");
  auto *layout = new QVBoxLayout(this);
  auto *file = new QLabel("File Name", this);
  file->setObjectName("FileLabel");
  layout->addWidget(file);
  auto *tab = new QGroupBox(this);
  tab->setObjectName("TabControl2");
  auto *tabLayout = new QVBoxLayout(tab);
  auto *label = new QLabel("Save Control Style As", tab);
  label->setObjectName("Label1");
  tabLayout->addWidget(label);
  FCombo = new QComboBox(tab);
  FCombo->setObjectName("ThemeStylesComboBox");
  FCombo->setEditable(true);
  tabLayout->addWidget(FCombo);
  layout->addWidget(tab);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OkButton");
  FOk->setDefault(true);
  auto *cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // An empty name cannot be confirmed: OK follows the text at each edit.
  connect(FCombo, &QComboBox::editTextChanged, this,
          [this](const QString &text) { FOk->setEnabled(!text.isEmpty()); });
  ShowError = [this](const std::string &text) {
    QMessageBox::critical(this, "Error", QString::fromStdString(text));
  };

  std::string proposed = styleName;
  // With the prefix "My", "Button" is proposed as "MyButton", while "MyButton" stays as it is. An
  // empty name becomes the bare prefix.
  if (!FPrefix.empty() && !StartsWithText(proposed, FPrefix))
    proposed = FPrefix + proposed;
  // Without a theme manager or a current theme the list stays empty and a name can still be typed.
  if (ThemeManagerExists())
    if (TDesignTheme *theme = ThemeManager().GetCurrentTheme()) {
      rtl::TStringList styles;
      theme->Styles().ListStylesOfClass(StyleClassOf(control.StyleClassName()), styles);
      for (int i = 0; i < styles.Count(); ++i)
        FCombo->addItem(QString::fromStdString(styles.Get(i)));
    }
  // Set after the items, because adding the first item to an empty combo box selects it and would
  // replace the text. "Default" appears only when both the name and the prefix are empty.
  FCombo->setEditText(QString::fromStdString(proposed.empty() ? "Default" : proposed));
  FOk->setEnabled(!FCombo->currentText().isEmpty());
}

std::string TControlStyleDlg::StyleName() const { return FCombo->currentText().toStdString(); }

// The OK button arrives here through the virtual accept. A refused name stays in the box for
// correction, as QDialog::accept is not reached. A replacement for ShowError must be callable,
// since calling an empty std::function throws.
void TControlStyleDlg::accept() {
  if (!FPrefix.empty() && !StartsWithText(StyleName(), FPrefix)) {
    ShowError("All names in this package must start with \"" + FPrefix + "\"");
    return;
  }
  QDialog::accept();
}

// On Cancel both output arguments keep the values they came with.
bool ShowControlStyleDialog(QWidget *parent, TThemedControl &control, std::string &styleName, bool &system,
                            const std::string &packagePrefix) {
  TControlStyleDlg dialog(parent, control, styleName, packagePrefix);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  styleName = dialog.StyleName();
  system = IsSystemControlClass(control);
  return true;
}

} // namespace bravel::themes::gui
