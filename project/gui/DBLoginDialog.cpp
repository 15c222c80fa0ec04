// The database login dialog.
#include "project/gui/DBLoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bravel::project::gui {

namespace {
TLoginDialogScript &Script() {
  static TLoginDialogScript script;
  return script;
}
} // namespace

void SetLoginDialogScript(TLoginDialogScript script) { Script() = std::move(script); }

TDBLoginDialog::TDBLoginDialog(QWidget *parent)
    : TDialogForm(parent), UserEdit(new QLineEdit(this)), PasswordEdit(new QLineEdit(this)),
      RememberBox(new QCheckBox(QStringLiteral("Remember this login"), this)), MessageLabel(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Database Login"));
  setObjectName(QStringLiteral("DBLoginDialog"));
  UserEdit->setObjectName(QStringLiteral("UserEdit"));
  PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
  PasswordEdit->setEchoMode(QLineEdit::Password);
  RememberBox->setObjectName(QStringLiteral("RememberBox"));
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("User name:"), UserEdit);
  form->addRow(QStringLiteral("Password:"), PasswordEdit);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MessageLabel);
  layout->addLayout(form);
  layout->addWidget(RememberBox);
  layout->addWidget(buttons);
}

bool TDBLoginDialog::Execute(std::string &user, std::string &password, const std::string &message,
                             bool &remember) {
  TDBLoginDialog dialog(foundation::gui::MainForm());
  dialog.UserEdit->setText(QString::fromStdString(user));
  dialog.PasswordEdit->setText(QString::fromStdString(password));
  dialog.MessageLabel->setText(QString::fromStdString(message));
  dialog.MessageLabel->setVisible(!message.empty());
  (password.empty() && !user.empty() ? dialog.PasswordEdit : dialog.UserEdit)->setFocus();
  int result = Script() ? Script()(dialog) : dialog.exec();
  if (result != QDialog::Accepted)
    return false;
  user = dialog.UserEdit->text().toStdString();
  password = dialog.PasswordEdit->text().toStdString();
  remember = dialog.RememberBox->isChecked();
  return true;
}

} // namespace bravel::project::gui
