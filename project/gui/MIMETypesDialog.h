// The project's MIME table dialogs: "MIME Types" lists the entries and adds,
// changes and deletes them on a copy of the table; "MIME Type" edits one
// entry's extension and type.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bravel::project {
class TBRProject;
class TMIMEType;
class TMIMETypes;
} // namespace bravel::project

namespace bravel::project::gui {

// One entry's extension and type. OK refuses an invalid or taken extension
// (information box, the dialog stays open); after OK the edits are written
// into the entry.
class TMIMETypeEditDlg : public QDialog {
public:
  // entry is the one being edited; a new entry is not in table yet.
  TMIMETypeEditDlg(QWidget *parent, const TMIMETypes &table, TMIMEType &entry);
  void Button1Click();

  QLineEdit *ExtEdit = nullptr;
  QLineEdit *MimeEdit = nullptr;
  QPushButton *Button1 = nullptr;

private:
  const TMIMETypes &FTable;
  TMIMEType &FEntry;
};

// The table's entries, one row each (extension, MIME type). Works on the
// table it is given.
class TMIMETypesDlg : public QDialog {
public:
  TMIMETypesDlg(QWidget *parent, TMIMETypes &table);
  void ChangeButtonClick();
  void NewButtonClick();
  void DeleteBtnClick();
  // The selected entry, nullptr when none.
  TMIMEType *Selected() const;
  void Select(int row);

  QTabWidget *PageControl1 = nullptr;
  QTreeWidget *MIMETypeListView = nullptr;
  QGroupBox *MIMEGroupBox = nullptr;
  QLabel *MimeLabel = nullptr;
  QPushButton *ChangeButton = nullptr;
  QPushButton *NewButton = nullptr;
  QPushButton *DeleteBtn = nullptr;

private:
  void ShowSelection();
  void FillRow(QTreeWidgetItem &row, const TMIMEType &entry);
  TMIMETypes &FTable;
};

// Runs "MIME Types" on a copy of the project's table; OK copies it back and
// answers true (the project's options are then modified), Cancel false.
bool EditMIMETypes(QWidget *owner, TBRProject &project);

} // namespace bravel::project::gui
