// The "New Page" dialog: a new page from one of the project's page
// templates (pages and forms flagged as page classes), filtered by device,
// under a proposed unique name.
#pragma once

#include <string>
#include <vector>

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::shell::dialogs {

inline constexpr char DuplicatePageNameMessage[] = "Error: The project already contains an item with the same name";

// 0 generic, 1 "Apple iPhone" (a name ending in "_iphone_"), 2 "Apple
// iPad" ("_ipad_"), without regard to case.
int TemplateDevice(const std::string &name);
// The name without one leading and one trailing "_".
std::string TemplateDisplayName(const std::string &name);

struct TPageTemplate {
  project::TBRProjectItem *Item = nullptr;
  std::string DisplayName;
  int Device = 0;
};
// The page-class pages in project order, then the page-class forms that no
// such page shows.
std::vector<TPageTemplate> PageTemplates(project::TBRProject &project);
// The display name, trimmed, followed by the smallest number from 1 that
// no item of the project has.
std::string DefaultNewPageName(project::TBRProject &project, const std::string &displayName);
// The refusal of a typed name (any item's, the project's own included);
// empty when it may be taken.
std::string CheckNewPageName(project::TBRProject &project, const std::string &name);
// The page a template stands for: a page as it is; for a form, a new page
// class system page "_" + form + "_" + the first free number showing it.
// nullptr when it cannot be made.
project::TBRProjectItem *TemplatePage(project::TBRProject &project, project::TBRProjectItem &item);

// Modal, over the open project; true with the template page and the typed
// name when closed with OK.
bool ShowNewPageDialog(project::TBRProjectItem *&templatePage, std::string &name);
// New Page's dialog in the shell (TPageDialogs::NewPage): the dialog when
// the open project has page templates (1 with a template and a name chosen,
// 0 when cancelled), else -1 for the shell's own name prompt.
int AskNewPage(project::TBRProjectItem *&templatePage, std::string &name);

} // namespace bravel::shell::dialogs
