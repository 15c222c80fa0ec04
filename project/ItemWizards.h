// What the new-item wizards share below their windows: default names, the
// name check, item creation (also in the background for other tools), data
// sources, and the result objects of the table, web method, module and
// package wizards with their checks. The windows are project/gui's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WebParameterList.h"
#include "project/DocumentLayout.h"
#include "project/Wizard.h"

namespace bravel::database {
class TDBFieldDefinition;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::project {

class TBRProject;
class TBRProjectItem;

// The kind's base name behind the project's package prefix with the lowest
// free number from 1 ("Table1", ...); empty without a project.
std::string MakeDefaultItemName(TBRProject *project, int kind);
// The project's item-name check in its source language; a refusal is shown
// with ShowError. True when acceptable or without a project.
bool ValidateNewItemName(TBRProject *project, const std::string &name);
// A new item of the kind through the project manager, in the project's
// source language. Without openEditor the item is opened without a tab
// (background creation for another tool); FinishBackgroundItem then saves
// and closes it. nullptr when refused (the manager has said why).
TBRProjectItem *CreateWizardItem(TBRProject *project, int kind, const std::string &name, bool openEditor,
                                 bool hidden);
// A code module with its side (0 server, 1 browser, 2 both), opened.
TBRProjectItem *CreateWizardModule(TBRProject *project, const std::string &name, int moduleKind);
void FinishBackgroundItem(TBRProjectItem &item);
// A table, else a query of the project by that name.
bool DataSourceExists(TBRProject *project, const std::string &name);
// The definition of the query of that name with the fields its statement
// reads, else of the table of that name loaded with its fields and indexes
// from its database; nullptr when none. The caller owns it.
std::unique_ptr<database::TDBTableDefinition> LoadDataSourceDefinition(TBRProject *project,
                                                                       const std::string &name);

// The list pages: the first base + n (from 1) that no caption equals,
// ignoring case.
std::string MakeListDefaultName(const std::vector<std::string> &captions, const std::string &base);
// Where an entry dragged from index from onto the entry at index to lands:
// after the target when moved down, before it when moved up. -1 when
// nothing moves (onto itself or outside the list).
int ListDropIndex(int from, int to, int count);

// What a new form or report is given through its open designer, in this
// order: view mode, size and data source, the bands, the generated
// controls, the band captions (a navigation bar, a label), the editable
// band shown.
struct TDocumentCaption {
  TLayoutBand Band = lbDocumentHeader;
  bool WithNavigationBar = false;
  std::string NavigationBar;
  std::string Caption;
  bool WithLabel = false;
};
// One sorting and grouping level (0 next to the detail band, 9 outermost).
struct TWizardGroup {
  std::string DataField;
  bool Descending = false;
  bool ShowHeaderFooter = false;
  // 0 none, 1 whole group, 2 with the first detail.
  uint8_t KeepTogether = 0;
};
using TWizardGroups = std::array<TWizardGroup, 10>;

struct TDocumentPlan {
  // 0 single, 1 continuous, 2 continuous editable (forms).
  int ViewMode = 0;
  int Width = 0, Height = 0;
  std::string DataSource;
  bool DocumentHeader = false, DocumentFooter = false, PageHeader = false, PageFooter = false;
  bool Generate = false;
  std::vector<TWizardControlInfo> Controls;
  bool Continuous = false, Editable = false;
  bool ApplyGroups = false;
  TWizardGroups Groups;
  std::vector<TDocumentCaption> Captions;
};

// What the wizards ask of the designers that fill the new items: the
// start-up installs the program's; a missing one does nothing.
class TNewTableData;
class TNewWebMethodData;
struct TItemWizardServices {
  // Lays out the new form or report in its open designer.
  std::function<void(TBRProjectItem &, const TDocumentPlan &)> FillDocument;
  // Builds the project and shows the form or report in the browser.
  std::function<void(TBRProjectItem &)> OpenInBrowser;
  // Writes the fields and the key into the new table item's "Table" frame.
  std::function<void(TBRProjectItem &, TNewTableData &)> FillTable;
  // Rebuilds the open web method's parameter grid from the item.
  std::function<void(TBRProjectItem &, const foundation::TWebParameterList &)> SetWebMethodParameters;
  // Shows the item's server ("Code") or browser ("BrowserCode") frame at
  // the method of that name.
  std::function<void(TBRProjectItem &, bool serverSide, const std::string &method)> ShowCodeAt;
  // Saves a table and shows its "Data" frame.
  std::function<void(TBRProjectItem &)> OpenInDataView;
  // Reads the new query's stored statement into its open designer: its
  // sources with their joins and its fields, the sources' boxes placed in
  // a row in the order given.
  std::function<void(TBRProjectItem &, const std::vector<std::string> &sources)> LoadQueryDesign;
  // The "Data Sources" dialog over the project's tables and queries under a
  // connector filter ("all": every database's; a connector's readable name:
  // its items; empty: the project database's), the preselected name
  // chosen; true with the chosen name. Without it the pages list the
  // project's tables and queries themselves.
  std::function<bool(const std::string &preselected, const std::string &connectorFilter, std::string &picked)>
      ChooseDataSource;
};
TItemWizardServices &ItemWizardServices();
void SetItemWizardServices(TItemWizardServices services);

// ---------------------------------------------------------------------------
// New table

// The result of the new table wizard. The definition is of the project's
// application database (none without one); its fields are created by the
// fields page and owned by it.
class TNewTableData : public TWizardData {
public:
  explicit TNewTableData(TBRProject *project);
  ~TNewTableData() override;

  TBRProject *Project;
  std::unique_ptr<database::TDBTableDefinition> Definition;
  bool OpenInDataView = false;
  bool OpenEditor = true;
  bool Hidden = false;
  std::string Name() const;
  void SetName(const std::string &name);
  // A new field of the driver's default type, in the table, size 64; owned
  // by the definition (freeing it takes it out again).
  database::TDBFieldDefinition *NewField(const std::string &name);
};

// The field dialog's checks of a name, in order: another field of the
// table has it, not an identifier (space, "$", "-", "." and "~" allowed
// after the first character), begins with "BRN$". False with the message.
bool CheckTableFieldName(const database::TDBTableDefinition &table, const database::TDBFieldDefinition *field,
                         const std::string &name, std::string &message);
// The key fields' names in table order, "," between.
std::string GetPrimaryKeyText(const TNewTableData &data);
// Each field's key flag: whether its name is in the comma list; a text
// that cannot be parsed clears all.
void SetPrimaryKeyFields(TNewTableData &data, const std::string &keyText);
bool CheckPrimaryKey(const TNewTableData &data, const std::string &keyText, std::string &message);
// The comma text's names (quotes allowed); false when it cannot be parsed.
bool ParseCommaText(const std::string &text, std::vector<std::string> &names);

// ---------------------------------------------------------------------------
// New form and report

// One default entry per field of the data source's definition (names
// beginning with "BRN$" left out); empty when the source has none.
std::vector<TWizardControlInfo> DefaultControlList(TBRProject *project, const std::string &dataSource, bool labels,
                                                   bool *found = nullptr);

class TNewFormData : public TWizardData {
public:
  explicit TNewFormData(TBRProject *project);
  TBRProject *Project;
  std::string Name;
  std::string DataSource;
  uint8_t ViewMode = 0;
  bool Header = true, Footer = true;
  bool NavigationBar = true;
  std::string NavigationBarText;
  bool AddControls = true;
  std::vector<TWizardControlInfo> Controls;
  bool SortingGrouping = false;
  TWizardGroups Groups;
  bool OpenInBrowser = false;
  bool Subform = false;
  int Width = 0, Height = 0;
  // A new view mode also decides the navigation bar: on for single forms
  // or a custom bar.
  void SetViewMode(uint8_t mode);
  // The controls of the source's fields; AddControls off without one.
  void RebuildControlList();
  // The custom bar, else the one of the view mode.
  std::string CurrentNavigationBarText() const;
  TDocumentPlan Plan() const;
};

class TNewReportData : public TWizardData {
public:
  explicit TNewReportData(TBRProject *project);
  TBRProject *Project;
  std::string Name;
  std::string DataSource;
  bool DocumentHeader = false, DocumentFooter = false;
  bool PageHeader = true, PageFooter = true;
  bool AddControls = false;
  std::vector<TWizardControlInfo> Controls;
  bool SortingGrouping = false;
  TWizardGroups Groups;
  bool OpenInBrowser = false;
  bool Subreport = false;
  void RebuildControlList();
  TDocumentPlan Plan() const;
};

// ---------------------------------------------------------------------------
// New query

// One field of the new query. Field: the field name, or alias + ":" +
// field; Total: one of the total choices or empty; Sorting: "Ascending",
// "Descending" or empty.
struct TWizardQueryField {
  std::string Field, DataSource, Total, Sorting, Criteria;
  bool Hide = false;
  std::string FieldName() const;
  std::string Alias() const;
};

class TNewQueryData : public TWizardData {
public:
  explicit TNewQueryData(TBRProject *project);
  TBRProject *Project;
  std::string Name;
  // The connector's id; empty for the project's own database.
  std::string ConnectorName;
  std::vector<std::string> DataSources;
  std::vector<TWizardQueryField> Fields;
  bool OpenInDataView = false, OpenEditor = true, Hidden = false;
};

// False with the message when fields of the query use the source.
bool CanRemoveDataSource(const TNewQueryData &data, const std::string &name, std::string &message);
// The query's SQL: its sources joined along the relationships of the
// project's database (a source without one to those before it is a cross
// join), the visible fields (an alias as AS, a total as its aggregate, the
// other visible fields grouped when there is one), each field's criteria
// (an operator first, else "="), and the sort order. Names are quoted.
std::string BuildQuerySQL(const TNewQueryData &data);
// A new query on the data's connector through the project manager, its SQL
// in its extension block. nullptr when refused.
TBRProjectItem *CreateWizardQuery(TNewQueryData &data);

// ---------------------------------------------------------------------------
// New web method

class TNewWebMethodData : public TWizardData {
public:
  explicit TNewWebMethodData(TBRProject *project);
  TBRProject *Project;
  std::string Name;
  foundation::TWebParameterList Parameters;
  // 0 edit server code, 1 edit browser code, 3 view parameters.
  uint8_t AfterFinish = 3;
  bool Background = false;
  // 1 three choices offered; 3 set when the last page is entered; 2 the
  // code editor; 0 none.
  uint8_t FinishMode = 1;
};

// The parameter dialog's checks: an identifier, no other parameter of the
// list with the name.
bool CheckWebMethodParameterName(const foundation::TWebParameterList &list,
                                 const foundation::TWebParameter *parameter, const std::string &name,
                                 std::string &message);
// Fills the new web method with its parameters.
void FillNewWebMethod(TBRProjectItem &item, TNewWebMethodData &data);
// Shows the code asked for after Finish: the server code at "Execute", the
// browser code at "HandleResponse", else the parameters.
void ShowNewWebMethod(TBRProjectItem &item, const TNewWebMethodData &data);

// ---------------------------------------------------------------------------
// New module and package

class TNewModuleData : public TWizardData {
public:
  explicit TNewModuleData(TBRProject *project);
  TBRProject *Project;
  std::string Name;
  // 0 server code, 1 browser code, 2 both.
  uint8_t ModuleKind = 0;
};

class TNewPackageData : public TWizardData {
public:
  TNewPackageData();
  std::string FileName;
  bool CreateDirectory = true;
  std::string PackagePrefix;
};

// The location page's file name: folder (a "/" added when it has none) +
// file, its extension changed to ".bvp".
std::string ComposePackageFileName(const std::string &folder, const std::string &file);
// The prefix every item name of the package begins with: an identifier.
bool CheckPackagePrefix(const std::string &prefix, std::string &message);
// Creates the package project (kind 2, Basic, blank) at the
// data's file name, puts the prefix before every item name that lacks it,
// records the prefix and saves. False when no project was made.
bool CreatePackageProject(const TNewPackageData &data);

} // namespace bravel::project
