// "New Project Item": the quick way of adding an item to the open project,
// asking its name and, by kind, the module's side or the table's or query's
// kind; and the New Item command that runs it and creates the item.
#pragma once

#include <array>
#include <string>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
}

namespace bravel::project::gui {

// The dialog's answers, one record for the process. Kind: 0 table, 1 query,
// 2 form, 3 report, 4 web method, 5 module, 8 page, 9 widget, 10 none.
// ModuleKind: 0 server, 1 browser, 2 both (remembered in the configuration
// file, "NewProjectItemDialog"/"ModuleKind"). QueryKind: for a table 0
// standard, 1 custom; for a query 0 visual, 2 pass-through.
struct TNewItemInfo {
  int Kind = 10;
  std::string Name;
  TBRProject *Project = nullptr;
  int ModuleKind = 0;
  int QueryKind = 0;
};

// Made on first use with the open project and the remembered module kind.
TNewItemInfo &NewItemInfo();
// Writes the module kind back to the configuration file.
void SaveNewItemSettings();
// The base of a new item's proposed name, by kind ("Table", ...).
std::string NewItemBaseName(int kind);

class TNewItemForm : public QDialog {
public:
  // language: the code language the item gets (0 Pascal, 1 Basic, 2 C#,
  // 3 Java); carried, never chosen here.
  TNewItemForm(QWidget *parent, int language);
  void done(int result) override;
  int Language() const { return FLanguage; }

  QLabel *NameLabel = nullptr;
  QLineEdit *NameEdit = nullptr;
  QComboBox *ModuleKindComboBox = nullptr;
  QComboBox *LanguageComboBox = nullptr;
  QComboBox *QueryKindComboBox = nullptr;
  QPushButton *OKButton = nullptr;
  QPushButton *CancelButton = nullptr;

private:
  void FormShow();
  void UpdateControls();
  void ProposeName();
  void CopyToInfo();
  std::array<std::string, 12> FTypedNames;
  int FLanguage;
  bool FProposing = false;
};

// Runs the dialog; on OK the answers are in NewItemInfo(), language holds
// the item's code language, and the answer is true.
bool ShowNewItemDialog(int &language);

// The New Item command for a kind: refused for the project kind or without
// an open project; on OK the item is created in the open project and its
// editor opened. Answers the item, nullptr when none was made.
TBRProjectItem *RunNewItemCommand(int kind);

} // namespace bravel::project::gui
