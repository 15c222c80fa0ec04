// "Create Control Style": the name a control's look is saved under as a
// theme style, offering the names the control's class already has. Main
// thread.
#pragma once

#include "foundation/gui/MessageDialogs.h"

#include <functional>
#include <string>

class QComboBox;
class QPushButton;

namespace bravel::themes {
class TThemedControl;
}

namespace bravel::themes::gui {

// Form "ControlStyleDlg". The package prefix is the open package
// project's identifier (empty without one): every name must begin with it.
class TControlStyleDlg : public foundation::gui::TDialogForm {
public:
  TControlStyleDlg(QWidget *parent, TThemedControl &control, const std::string &styleName,
                   const std::string &packagePrefix);

  std::string StyleName() const;
  QComboBox *ThemeStylesComboBox() const { return FCombo; }
  QPushButton *OkButton() const { return FOk; }
  // OK refuses a name without the package prefix with the error shown
  // through this (a message box unless replaced).
  std::function<void(const std::string &text)> ShowError;
  void accept() override;

private:
  std::string FPrefix;
  QComboBox *FCombo;
  QPushButton *FOk;
};

// The class of a style class name: after the containers, before the
// identifier.
std::string StyleClassOf(const std::string &styleClassName);

// Shows the dialog modally; on OK the name and the system flag (whether
// the control's class is a system control class) are returned.
bool ShowControlStyleDialog(QWidget *parent, TThemedControl &control, std::string &styleName, bool &system,
                            const std::string &packagePrefix);

} // namespace bravel::themes::gui
