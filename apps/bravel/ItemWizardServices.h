// The program's answers to the new-item wizards: the table designer that
// takes a new table's fields, the web method's parameter grid and the code
// views that a new web method opens on.
#pragma once

namespace bravel::app {

void InstallItemWizardServices();
void UninstallItemWizardServices();

} // namespace bravel::app
