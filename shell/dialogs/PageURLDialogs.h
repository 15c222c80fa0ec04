// The page address dialogs: "URL Parameters" (which of the page's form
// parameters its address carries, in order), "Rename Page" (one address),
// "Page URLs" (every address of one page) and "Manage URLs" (every page of
// the project with its search-engine texts). An address is written
// "Products/[ProductID]": the address part, then each URL parameter in
// brackets.
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

#include "designers/WebPage.h"

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
}

namespace bravel::shell::dialogs {

inline constexpr char PageNameEmptyMessage[] = "Page name cannot be empty.";

// A page's published settings, edited apart from the page and stored only
// when a dialog closes with OK.
struct TPageURLValues {
  std::vector<std::string> URLs, URLParams;
  std::string Params, Title, Description;
  designers::TSEOOptions SEOOptions = 0;
  friend bool operator==(const TPageURLValues &, const TPageURLValues &) = default;
};

TPageURLValues PageURLValuesOf(const designers::TBRWebPage &page);
// Writes the values into the page and its record under a check-out; false
// when the record cannot be checked out (the page keeps its values).
bool StorePageURLValues(designers::TBRWebPage &page, const TPageURLValues &values);

// The "Page URLs" lines: each address with its parameters in brackets;
// empty addresses are left out.
std::vector<std::string> PageURLLines(const TPageURLValues &values);
// The first refusal among the lines that are not blank, in order (an empty
// address part, or an address part another page of the project publishes:
// "URL \"x\" is already published by page \"P\""); empty when all pass.
std::string CheckPageURLLines(project::TBRProject &project, const designers::TBRWebPage &page,
                              const std::vector<std::string> &lines);
// The addresses and parameter texts become those of the non-blank lines.
void SetPageURLLines(TPageURLValues &values, const std::vector<std::string> &lines);

// The refusal of an address text for the page (its address part empty, or
// naming another item of the project); empty when it may be taken.
std::string CheckRenamePageText(project::TBRProject &project, const designers::TBRWebPage *page,
                                const std::string &text);

// The application's address: the project's "Domain", else the local web
// server's address; with a final "/" when withSlash.
std::string ApplicationAddress(project::TBRProject &project, bool withSlash);
// A page's "Manage URLs" entry: the address with its parameters plain
// (the page's name without an address), after the application's address
// when showDomain.
std::string ManageURLsEntry(project::TBRProject &project, const std::string &pageName, const TPageURLValues &values,
                            bool showDomain);
// The "Full URL:" text of the URL Parameters dialog.
std::string FullURLText(project::TBRProject &project, const std::string &pageName,
                        const std::vector<std::string> &params);
// The parameters the page's address may carry: those of kind other than 0
// of the page's form, the forms its states show and the forms shown inside
// them (each form read once), not already in urlParams; sorted ignoring
// case.
std::vector<std::string> AvailableURLParameters(project::TBRProject &project, designers::TBRWebPage &page,
                                                const std::vector<std::string> &urlParams);

// Each runs modally on the main thread and answers true when it closed with
// OK. The URL Parameters and Page URLs dialogs change only values.
bool ShowURLParametersDialog(designers::TBRWebPage &page, TPageURLValues &values);
bool ShowRenamePageDialog(const std::string &title, std::string &text, designers::TBRWebPage *page);
bool ShowPageURLsDialog(designers::TBRWebPage &page, TPageURLValues &values);
// Over the open project (nothing without one). Every change is made on
// copies of the pages' settings; OK stores the changed pages and marks the
// system catalog for rebuilding, Cancel leaves every page as it was.
bool ShowManageURLsDialog();

// A page's Edit URL: the "Rename page" dialog on its name and URL
// parameters; OK renames the page to the address part (through the
// project's rename, which may refuse) and stores the parameters. False
// when nothing changed.
bool EditPageAddress(project::TBRProjectItem &item);
// A page's URL Parameters dialog; OK stores the parameters.
bool EditPageParameters(project::TBRProjectItem &item);
// "Page SEO Options": the title, the description and the four search
// options (bit 0 "Index this page" ... bit 3 "Allow ODP description");
// true on OK with the edited values.
bool ShowSEOOptionsDialog(std::string &title, std::string &description, designers::TSEOOptions &options);
// A page's Page SEO: the dialog on its search texts and options; OK puts
// them into the page and marks its editor modified (its save stores them).
bool EditPageSEO(project::TBRProjectItem &item);
// The page dialogs of the shell (New Page's with this unit's, ItemActions.h
// TPageDialogs), registered by the start-up.
foundation::TStartupStep PageDialogsStep();

// The "Show domain" choice of Manage URLs, kept in the configuration.
bool ManageURLsShowDomain();
void SetManageURLsShowDomain(bool show);

} // namespace bravel::shell::dialogs
