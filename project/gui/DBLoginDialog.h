// The database login dialog "Bravel Login": user name, password (never
// shown), whether to keep the login as the environment's default, and the
// prompt above them.
#pragma once

#include <functional>
#include <string>

#include "foundation/gui/MessageDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bravel::project::gui {

// Main thread.
class TDBLoginDialog : public foundation::gui::TDialogForm {
public:
  explicit TDBLoginDialog(QWidget *parent = nullptr);

  // Shows the dialog with the login; a prompt that is not empty replaces
  // "Please enter your username and password:". The please-wait window is
  // put away meanwhile and comes back with its text. On "Login" the
  // entered values come back and the answer is true; Cancel keeps the
  // login and clears remember.
  static bool Execute(std::string &user, std::string &password, const std::string &prompt, bool &remember);

  QLineEdit *UserEdit;
  QLineEdit *PasswordEdit;
  QCheckBox *RememberBox;
  QLabel *MessageLabel;
  QPushButton *LoginButton;
};

// Answers the dialog in place of the user (tests and scripted runs): called
// with the filled dialog, it returns the modal result (1 OK). An empty
// script shows the dialog.
using TLoginDialogScript = std::function<int(TDBLoginDialog &dialog)>;
void SetLoginDialogScript(TLoginDialogScript script);

} // namespace bravel::project::gui
