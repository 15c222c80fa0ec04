// The program's wiring of the code views: designed items get their code
// beside their design, a double click on a control writes its handler, and
// the code editor's ribbon tab.
#pragma once

namespace bravel::app {

void InstallCodeViews();
void UninstallCodeViews();

} // namespace bravel::app
