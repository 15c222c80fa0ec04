// The query model's services as the environment gives them: the SQL reader,
// the stored queries of the open project, the function library, and the
// model as the parser of stored query definitions.
#pragma once

namespace bravel::dbdesign {

// Installs the services (start-up) and takes them out again (shut-down).
void InstallSQLReader();
void UninstallSQLReader();

} // namespace bravel::dbdesign
