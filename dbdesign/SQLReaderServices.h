// The query model's services as the environment gives them: the SQL reader,
// and the stored queries of the open project.
#pragma once

namespace bravel::dbdesign {

// Installs the services (start-up) and takes them out again (shut-down).
void InstallSQLReader();
void UninstallSQLReader();

} // namespace bravel::dbdesign
