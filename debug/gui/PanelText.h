// The Save and Copy of the debugger's panels: their text lines to a file
// the user picks or to the clipboard. Main thread.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace bravel::debug::gui {

// "Save as" (text files): the lines, each ended by CR LF, saved whole or
// not at all; a failed save is shown and leaves the file as it was.
void SaveLinesWithDialog(QWidget *parent, const std::vector<std::string> &lines);
// The lines joined by CR LF on the clipboard; nothing without lines.
void CopyLines(const std::vector<std::string> &lines);

} // namespace bravel::debug::gui
