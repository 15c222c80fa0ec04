// The project's item renames reach the editor's code designers: a renamed
// item's unit and class follow its name in its own sources.
#pragma once

namespace bravel::app {

// Start-up and shut-down; main thread.
void InstallItemCodeRenaming();
void UninstallItemCodeRenaming();

} // namespace bravel::app
