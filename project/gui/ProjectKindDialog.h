// The project's target and kinds: the platform and compiler it builds for,
// the server program's kind and the application's sides, changed after the
// project was made.
#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace bravel::project {
class TBRProject;
} // namespace bravel::project

namespace bravel::project::gui {

// Shows the project's target and kinds with the new project wizard's
// choices; main thread only.
class TProjectKindDlg : public QDialog {
public:
  TProjectKindDlg(QWidget *parent, const TBRProject &project);
  // Copies the choices into the project; true when one changed.
  bool Store(TBRProject &project) const;

  QListWidget *PlatformListBox = nullptr;
  QComboBox *ServerModeComboBox = nullptr;
  QComboBox *ApplicationKindComboBox = nullptr;
  QPushButton *OKButton = nullptr;
  QPushButton *CancelButton = nullptr;
};

// Runs the dialog on the project; a confirmed change is written into the
// project's record at once. True when something changed.
bool EditProjectKinds(QWidget *owner, TBRProject &project);

} // namespace bravel::project::gui
