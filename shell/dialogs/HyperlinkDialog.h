// "Edit Hyperlink": a control's link address, its title and the window it
// opens in.
#pragma once

#include <string>

namespace bravel::shell::dialogs {

struct THyperlinkValues {
  std::string Link, Title, Target;
};

// The dialog on the values; true on OK with the edited values. The target
// offers the usual window names and takes any other text. Main thread.
bool ShowHyperlinkDialog(THyperlinkValues &values);

} // namespace bravel::shell::dialogs
