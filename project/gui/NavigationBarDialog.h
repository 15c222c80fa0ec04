// "Navigation Bar": the buttons, look and spacing of a record and page
// navigation bar, edited as its description text.
#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace bravel::project {
class TBRProject;
}

namespace bravel::project::gui {

// The dialog over one description; main thread.
class TNavigationButtonsForm : public QDialog {
public:
  TNavigationButtonsForm(QWidget *parent, const std::string &parentColor, const std::string &description);
  // The description with the dialog's values; raises the length parser's
  // "Invalid Property Value" error for a length it cannot read.
  std::string Description() const;

  QCheckBox *VisibleCheckBox, *LargeButtonsCheckBox, *TransparentCheckBox, *AutoFontCheckBox;
  QListWidget *NavigationButtonsListView, *NavigationBarListView;
  QPushButton *AddBtn, *RemoveBtn, *UpBtn, *DownBtn, *ClearAllBtn, *DefaultBtn;
  QComboBox *StyleComboBox, *BorderStyleComboBox, *AlignmentComboBox;
  QLineEdit *ColorCombobox, *BorderColorCombobox, *SpacingEdit, *MarginEdit, *OffsetEdit, *BorderWidthEdit;

private:
  void Add();
  void Remove();
  void MoveSelected(int delta);
  void EnabledChanged();
  std::string FDescription;
  std::string FParentColor;
};

// Runs the dialog on the description; OK replaces it. The lengths are read
// once the dialog has closed, so a length it cannot read raises and the
// description stays as it was.
bool EditNavigationBar(QWidget *owner, TBRProject *project, const std::string &parentColor,
                       std::string &description);

} // namespace bravel::project::gui
