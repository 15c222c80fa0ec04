// What the page designer reads from and writes into a page: the page-state
// text its form's sections make, the chain of master pages above it, the
// sections a master decides, and the names of its sections.
#pragma once

#include <string>
#include <vector>

namespace bravel::controls {
class TWebSubForm;
}
namespace bravel::designers {
class TBRWebPage;
}

namespace bravel::dbdesign {

// "I(" + the root section's form + "!!" + its parameters URL-encoded + ")I",
// then the nested sections' states as the root section writes them.
std::string PageStateText(const controls::TWebSubForm &pageForm);

// The page's masters, nearest first, while each name is a page of the
// project; a chain that comes back to a page ends there.
std::vector<designers::TBRWebPage *> MasterPages(designers::TBRWebPage &page);

// The chain from the outermost master to the page, names joined by " > ".
std::string PageChainText(designers::TBRWebPage &page);

// Marks (fixed) every nested section for which a master's states hold an
// entry of its container form and its own name that shows a form; the
// others are unmarked. Only sections whose parent shows a form or report
// are looked at, depth first. Answers the number marked.
int MarkMasterSections(controls::TWebSubForm &pageForm, designers::TBRWebPage &page);

// The root section's name, then every nested section's, depth first; a
// section's name is its container form and control ("Main.Body").
void CollectSectionNames(const controls::TWebSubForm &pageForm, std::vector<std::string> &names);

} // namespace bravel::dbdesign
