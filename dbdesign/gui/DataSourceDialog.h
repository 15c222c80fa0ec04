// "Data Sources": one saved item of the open project picked as a data
// source (a table or query; a form or a report), listed on tabs by kind,
// filtered by the environment's visibility options and by the database
// (the project's, or a connector's) it lives in; "New" runs the new-table
// or new-query wizard, which makes the item in the background.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::dbdesign::gui {

// The kinds a dialog offers: the item kind codes as bits.
enum TDataSourceKinds : uint16_t {
  dsTables = 1 << 0,
  dsQueries = 1 << 1,
  dsForms = 1 << 2,
  dsReports = 1 << 3,
};

// Whether the item is offered under the connector filter: "all" (any
// case) offers every item, a connector's name the items of that connector,
// an empty filter those of the project's database (and of connectors that
// are no database's). Never-saved items are never offered; system and
// hidden tables and queries only with the options.
bool OfferedAsDataSource(project::TBRProjectItem &item, const std::string &connectorFilter, bool showSystem,
                         bool showHidden);

// Modal; main thread. The exclude list is the caller's.
class TDataSourceDialog : public QDialog {
public:
  TDataSourceDialog(QWidget *owner, uint16_t kinds, const std::vector<std::string> *exclude,
                    std::string connectorFilter);
  ~TDataSourceDialog() override;

  // The lists filled again, the preselected name's entry selected.
  void Fill(const std::string &preselected);
  // The selected entry of the active tab; empty when none.
  std::string Picked() const;

  void accept() override;

private:
  QListWidget *ActiveList() const;
  void UpdateButtons();
  void NewItem();

  uint16_t FKinds;
  const std::vector<std::string> *FExclude;
  std::string FConnectorFilter;
  QTabWidget *FPages;
  QListWidget *FTables, *FQueries, *FBoth;
  QPushButton *FOK, *FNew;
};

// Tables (and queries with a server side; kinds overrides the set when not
// 0) of the open project: false, picked unchanged, without a project;
// otherwise picked is emptied and on OK is the chosen entry's name.
bool ShowDataSourceDialog(const std::string &preselected, const std::vector<std::string> *exclude, bool flag,
                          std::string &picked, const std::string &connectorFilter, uint16_t kinds = 0);
// The same over forms ("WebForms") or reports ("WebReports").
bool ShowFormsDialog(const std::string &preselected, const std::vector<std::string> *exclude, std::string &picked);
bool ShowReportsDialog(const std::string &preselected, const std::vector<std::string> *exclude, std::string &picked);

} // namespace bravel::dbdesign::gui
