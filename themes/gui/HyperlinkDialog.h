// The hyperlink dialog ("Edit Hyperlink"): a control's hyperlink address,
// title and target. Main thread only.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace bravel::themes::gui {

// The three texts (in and out); true when closed with OK, otherwise they
// stay as they were. pages: the addresses the drop-down offers.
bool ShowHyperlinkDialog(std::string &address, std::string &title, std::string &target,
                         const std::vector<std::string> &pages, QWidget *parent = nullptr);

} // namespace bravel::themes::gui
