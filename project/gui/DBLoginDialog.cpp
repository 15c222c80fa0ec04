// The database login dialog.
#include "project/gui/DBLoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/gui/WaitWindow.h"
#include "project/Messages.h"

namespace bravel::project::gui {

namespace {
// The static is built on first use, so a script can be set at any time, even during static
// initialisation. It is shared by all dialogs and stays until it is replaced.
TLoginDialogScript &Script() {
  static TLoginDialogScript script;
  return script;
}

// The please-wait window is put away while the dialog shows and comes back
// with the text it had.
class TWaitWindowAside {
public:
  // FShown is fixed here and tested again in the destructor, so a window that was not up before
  // the dialog is not brought up after it.
  TWaitWindowAside() : FShown(foundation::gui::IsWaitWindowShown()) {
    if (!FShown)
      return;
    // The text is saved before the window is hidden, ready for the destructor to show it again.
    FText = foundation::gui::GetWaitWindowText();
    foundation::gui::HideWaitWindow(true, false);
  }
  // As a destructor this also runs when the dialog or a script throws.
  ~TWaitWindowAside() {
    if (FShown)
      foundation::gui::ShowWaitWindow(FText, true, false);
  }
  // A copy would have its own destructor and bring the window up a second time.
  TWaitWindowAside(const TWaitWindowAside &) = delete;
  TWaitWindowAside &operator=(const TWaitWindowAside &) = delete;

private:
  bool FShown;
  std::string FText;
};
} // namespace

void SetLoginDialogScript(TLoginDialogScript script) { Script() = std::move(script); }

// The widgets get the dialog as parent, so Qt deletes them with it. LoginButton stays null until
// the button box creates it further down.
TDBLoginDialog::TDBLoginDialog(QWidget *parent)
    : TDialogForm(parent), UserEdit(new QLineEdit(this)), PasswordEdit(new QLineEdit(this)),
      RememberBox(new QCheckBox(QStringLiteral("Remember password"), this)),
      MessageLabel(new QLabel(QString::fromUtf8(msg::LoginPrompt), this)), LoginButton(nullptr) {
  setWindowTitle(QStringLiteral("Bravel Login"));
  setObjectName(QStringLiteral("DBLoginDialog"));
  UserEdit->setObjectName(QStringLiteral("UserEdit"));
  PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
  PasswordEdit->setEchoMode(QLineEdit::Password);
  RememberBox->setObjectName(QStringLiteral("RememberBox"));
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("User Name"), UserEdit);
  form->addRow(QStringLiteral("Password"), PasswordEdit);
  auto *buttons = new QDialogButtonBox(this);
  // The roles make the button box emit accepted or rejected; the connections below turn these into
  // the modal result that Execute tests.
  LoginButton = buttons->addButton(QStringLiteral("&Login"), QDialogButtonBox::AcceptRole);
  LoginButton->setObjectName(QStringLiteral("LoginButton"));
  // As the default button it also answers the Enter key.
  LoginButton->setDefault(true);
  QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MessageLabel);
  layout->addLayout(form);
  layout->addWidget(RememberBox);
  layout->addWidget(buttons);
}

bool TDBLoginDialog::Execute(std::string &user, std::string &password, const std::string &prompt,
                             bool &remember) {
  TDBLoginDialog dialog(foundation::gui::MainForm());
  dialog.UserEdit->setText(QString::fromStdString(user));
  dialog.PasswordEdit->setText(QString::fromStdString(password));
  if (!prompt.empty())
    dialog.MessageLabel->setText(QString::fromStdString(prompt));
  (password.empty() && !user.empty() ? dialog.PasswordEdit : dialog.UserEdit)->setFocus();
  int result;
  {
    // The inner block ends the aside's life as soon as the dialog closes, so the wait window is
    // back before the caller continues.
    TWaitWindowAside aside;
    // The first call fetches the stored function and the second runs it on the filled dialog;
    // without a script the dialog runs modally.
    result = Script() ? Script()(dialog) : dialog.exec();
  }
  // Anything but Accepted counts as a cancel, so a script returning 2 leaves user and password as
  // they were.
  if (result != QDialog::Accepted) {
    remember = false;
    return false;
  }
  user = dialog.UserEdit->text().toStdString();
  password = dialog.PasswordEdit->text().toStdString();
  // The box starts unticked whatever remember held on entry, so this is purely the user's or the
  // script's choice.
  remember = dialog.RememberBox->isChecked();
  return true;
}

} // namespace bravel::project::gui
