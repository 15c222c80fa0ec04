// The new-item wizards' windows: new table (with its field and primary-key
// dialogs), new web method (with its parameter dialog), new module and new
// package, and the entry functions the ribbon's commands run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "project/ItemWizards.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace bravel::database {
class TDBFieldDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::project::gui {

// Each wizard owns its result object; its pages reach it through the
// wizard. Created, run once and freed by its caller. Main thread.
class TNewTableWizard : public TWizard {
public:
  explicit TNewTableWizard(TBRProject *project);
  ~TNewTableWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewTableData &TableData() { return *FData; }
  // The new item once finished (nullptr when none was made).
  TBRProjectItem *Created = nullptr;

private:
  std::unique_ptr<TNewTableData> FData;
};

class TNewWebMethodWizard : public TWizard {
public:
  // actionsOnly: the web method's own pages are left out (only the pages
  // a subclass adds run) and Finish creates nothing.
  explicit TNewWebMethodWizard(TBRProject *project, bool actionsOnly = false);
  ~TNewWebMethodWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewWebMethodData &MethodData() { return *FData; }
  bool ActionsOnly() const { return FActionsOnly; }
  TBRProjectItem *Created = nullptr;

protected:
  // A page of a subclass, placed before "Wizard Complete" in every mode.
  void InsertFrameBeforeFinish(std::string frameClass, TFrameFactory create);

private:
  std::unique_ptr<TNewWebMethodData> FData;
  bool FActionsOnly = false;
};

class TNewFormWizard : public TWizard {
public:
  explicit TNewFormWizard(TBRProject *project);
  ~TNewFormWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewFormData &FormData() { return *FData; }
  TBRProjectItem *Created = nullptr;

private:
  std::unique_ptr<TNewFormData> FData;
};

class TNewReportWizard : public TWizard {
public:
  explicit TNewReportWizard(TBRProject *project);
  ~TNewReportWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewReportData &ReportData() { return *FData; }
  TBRProjectItem *Created = nullptr;

private:
  std::unique_ptr<TNewReportData> FData;
};

class TNewQueryWizard : public TWizard {
public:
  explicit TNewQueryWizard(TBRProject *project);
  ~TNewQueryWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewQueryData &QueryData() { return *FData; }
  TBRProjectItem *Created = nullptr;

private:
  std::unique_ptr<TNewQueryData> FData;
};

class TNewModuleWizard : public TWizard {
public:
  explicit TNewModuleWizard(TBRProject *project);
  ~TNewModuleWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewModuleData &ModuleData() { return *FData; }

private:
  std::unique_ptr<TNewModuleData> FData;
};

class TNewPackageWizard : public TWizard {
public:
  TNewPackageWizard();
  ~TNewPackageWizard() override;
  void DataChanged() override;
  void DoFinish() override;
  TNewPackageData &PackageData() { return *FData; }

private:
  std::unique_ptr<TNewPackageData> FData;
};

// "Field": one field of a new table, on the table's driver types. OK
// stores the controls into the field after its name passed the checks.
class TForm_EditTableField : public QDialog {
public:
  TForm_EditTableField(QWidget *parent, database::TDBFieldDefinition &field, database::TDBTableDefinition &table);
  void done(int result) override;
  // Shows the rows of the selected type; reset: the type's default values.
  void LayoutOptions(bool reset);
  void SetExpanded(bool expanded);
  bool Expanded() const { return FExpanded; }

  QLineEdit *Edit_FieldName, *Edit_Description, *Edit_Default;
  QComboBox *ComboBox_Type;
  QListWidget *ListBox_SubType;
  QLabel *Label_Option[3];
  QLineEdit *Edit_Option[3];
  QLabel *Label_Default;
  QCheckBox *CheckBox_Required;
  QPushButton *Button_MoreOrLess, *OKButton, *CancelButton;

private:
  void TypeChanged();
  void FillSubTypes();
  QLineEdit *OptionEdit(const char *caption) const;
  void Store();
  std::string TypeName() const;
  database::TDBFieldDefinition &FField;
  database::TDBTableDefinition &FTable;
  std::vector<QLabel *> FExtraLabels;
  bool FExpanded = true;
  bool FLoading = false;
};

bool EditTableField(QWidget *owner, database::TDBFieldDefinition &field, database::TDBTableDefinition &table);
// "Define Primary Key" preselecting the fields named in keyText; OK
// (checked with CheckPrimaryKey) replaces it.
bool ChoosePrimaryKey(QWidget *owner, TNewTableData &data, std::string &keyText);
// "Parameter": one parameter of a new web method, checked against list.
bool EditWebMethodParameter(QWidget *owner, foundation::TWebParameter &parameter,
                            const foundation::TWebParameterList &list);

// "Sorting and Grouping" for a wizard: ten rows, the first editing level 9
// and the last level 0, over the fields of the data source; kind 2 (a
// form) has no keep-together column. OK overwrites the groups.
class TDocumentGroupingDialog : public QDialog {
public:
  TDocumentGroupingDialog(QWidget *parent, TBRProject *project, const std::string &dataSource, int kind,
                          const TWizardGroups &groups);
  void done(int result) override;
  TWizardGroups Groups;
  QComboBox *FieldCombo[10], *SortCombo[10], *KeepTogetherComboBox[10];
  QCheckBox *ShowGroupHeaderFooterChkbox[10];
  // Whether the level's header or footer band holds controls (an open
  // design's); clearing its box then asks first. None for a wizard.
  std::function<bool(int level)> LevelHasControls;
};
// "Controls": the fields of the data source and the controls chosen for
// them. editMode: the choice is the editable band's control; labelsOnly:
// only the kinds a report can show. OK replaces the list.
class TForm_EditControlList : public QDialog {
public:
  TForm_EditControlList(QWidget *parent, const std::vector<TWizardControlInfo> &controls, TBRProject *project,
                        const std::string &dataSource, bool editMode, bool labelsOnly);
  // Appends an entry for every selected available field.
  void AddSelected();
  void RemoveSelected();
  void Clear();
  void Default();
  // The choice of the entry at row, as the type menu sets it.
  void SetChoice(int row, const std::string &text);
  // The type menu's entries for the selected entry.
  std::vector<std::string> MenuEntries() const;
  std::vector<TWizardControlInfo> Controls;
  QTreeWidget *ListView_FieldList, *ListView_ControlList;

private:
  void Fill();
  std::vector<std::pair<std::string, int>> FFields;
  std::vector<std::string> FTypeNames;
  bool FEditMode, FLabelsOnly;
};
bool EditControlList(QWidget *owner, std::vector<TWizardControlInfo> &controls, TBRProject *project,
                     const std::string &dataSource, bool editMode, bool labelsOnly);

bool EditDocumentGroups(QWidget *owner, TBRProject *project, const std::string &dataSource, int kind,
                        TWizardGroups &groups, std::function<bool(int level)> levelHasControls = {});

// The entry functions: true when the wizard finished.
bool RunNewTableWizard(TBRProject *project);
bool RunNewWebMethodWizard(TBRProject *project);
bool RunNewModuleWizard(TBRProject *project);
bool RunNewFormWizard(TBRProject *project);
// Asks "Select Database" first when the project has database connectors;
// a cancel runs nothing.
bool RunNewQueryWizard(TBRProject *project);
// "Field": one field of a new query from one of its data sources.
bool EditQueryField(QWidget *owner, TWizardQueryField &field, TNewQueryData &data);
bool RunNewReportWizard(TBRProject *project);
bool RunNewPackageWizard();
// A new table or query for another tool (the "Data Sources" dialog's New):
// the wizard from its second page, the name staying the default one; the
// item is made in the background (saved and closed, no tab), hidden when
// asked. True when it was made, with its name and whether the Data view was
// asked for.
bool NewDataSourceWizard(TBRProject *project, bool query, bool hidden, std::string &name, bool &openInDataView);

} // namespace bravel::project::gui
