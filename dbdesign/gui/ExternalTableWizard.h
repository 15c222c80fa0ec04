// The import and export wizards of outside tables: the location of the
// outside source (or its ODBC connection string), the tables, and the copy.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <string>

class QWidget;

namespace bravel::project {
class TBRProject;
}

namespace bravel::dbdesign::gui {

// Runs the import (export false) or export wizard on the project for a
// source kind ("CSV-DataSource", "XML-DataSource", "IBO-FireBird", "ODBC",
// "Access"); true when it finished. Main thread.
bool RunExternalTableWizard(project::TBRProject &project, const std::string &typeID, bool exporting);

// "ODBC parameters": the connection string one parameter a line; OK joins
// the lines again. False when cancelled.
bool EditODBCParameters(QWidget *owner, std::string &connectionString);
// The driver manager's data sources and drivers; the one chosen starts the
// connection string. False when cancelled or nothing was chosen.
bool BuildODBCConnectionString(QWidget *owner, std::string &connectionString);

// Installs a Data tab command that runs on the open project while it has an
// application database (disabled otherwise); an empty run removes it.
void SetProjectDatabaseCommand(const std::string &action, std::function<void(project::TBRProject &)> run);

// The start-up installs the Import and Export commands of the Data tab.
foundation::TStartupStep ExternalTableWizardsStep();

} // namespace bravel::dbdesign::gui
