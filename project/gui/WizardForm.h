// The window every wizard runs in, and the base of the wizards' Qt pages.
#pragma once

#include <QDialog>
#include <QPointer>

#include "foundation/StartupStep.h"
#include "project/Wizard.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bravel::project::gui {

// A page whose controls live in one widget, placed in the window's page
// area while the page is current. The page owns its widget.
class TWizardPage : public TWizardFrame {
public:
  explicit TWizardPage(TWizard &wizard);
  ~TWizardPage() override;
  QWidget *Widget() const { return FWidget; }

private:
  QPointer<QWidget> FWidget;
};

// "Wizard": a picture on the left, the page's title, the page area, and
// Advanced, Finish (in Next's place on the last page), "< Prev", "Next >"
// and Cancel. Closes only when the wizard's CloseQuery agrees.
class TWizardForm : public QDialog, public TWizardWindow {
public:
  TWizardForm(QWidget *parent, TWizard &wizard);

  void SetFrameTitle(const std::string &title) override;
  void AttachFrame(TWizardFrame &frame) override;
  void DetachFrame(TWizardFrame &frame) override;
  void SetPreviousEnabled(bool enabled) override;
  void SetNextEnabled(bool enabled) override;
  void ShowFinishButton(bool value) override;
  void SetAdvancedVisible(bool visible) override;
  void SetControlsEnabled(bool enabled) override;
  bool ShowModal() override;
  void done(int result) override;

  QLabel *WizardImage = nullptr;
  QLabel *FrameTitleLabel = nullptr;
  QWidget *FramePanel = nullptr;
  QCheckBox *AdvancedOptionsCheckBox = nullptr;
  QPushButton *FinishButton = nullptr;
  QPushButton *PreviousButton = nullptr;
  QPushButton *NextButton = nullptr;
  QPushButton *CancelButton = nullptr;

private:
  TWizard &FWizard;
  QVBoxLayout *FFrameLayout = nullptr;
};

// TWizardForm as the window of every wizard (owned by the main window).
class TWizardForms : public TWizardWindowFactory {
public:
  std::unique_ptr<TWizardWindow> MakeWizardWindow(TWizard &wizard) override;
};

// Registers TWizardForms for the program's run.
foundation::TStartupStep WizardFormsStep();

} // namespace bravel::project::gui
