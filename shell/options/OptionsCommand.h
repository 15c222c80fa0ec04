// The options commands: the page lists the open project asks for, the
// robot events around the dialog, and the program's installation of the
// options, the help and the settings they restore.
#pragma once

#include "foundation/StartupStep.h"

#include <string>

#include "shell/options/OptionsDialog.h"

namespace bravel::shell::options {

// The pages offered: without a project, for a project with a server side,
// and for one without.
TPageList OptionPages(bool projectOpen, bool serverSide);
// The page an options command opens first (none for ACT_BravelOptions).
const TPageClass *FirstPageOf(const std::string &actionName);
// Broadcasts 5124, shows the dialog, broadcasts 5125 after OK and 5126
// otherwise; the open project no longer counts as built. True after OK.
bool ShowOptionsCommand(const std::string &actionName);

// The start-up: the designers, the debugger and the database layer take
// the stored settings; the options commands and F1 are installed. Main
// thread.
foundation::TStartupStep OptionsStep();

} // namespace bravel::shell::options
