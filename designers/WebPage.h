// The page item: a page's published URLs and their parameters, its search
// engine texts and options, its page states and parent page. These live in
// the item (stored in the record's "FastLookup" facts), so they are known
// while the page is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designers/DesignedForm.h"
#include "platform/component/Component.h"

namespace bravel::project {
class TPageStates;
}

namespace bravel::designers {

enum TSEOOption : uint8_t { soIndexURL = 1, soIndexLinks = 2, soAllowArchive = 4, soAllowODP = 8 };
using TSEOOptions = uint8_t;

// Member names in order joined with ","; "none" when empty.
std::string SEOOptionsText(TSEOOptions options);
// The members named in a ","-separated text (ignoring case); other names
// are skipped.
TSEOOptions ParseSEOOptions(const std::string &text);

// Main thread only.
class TBRWebPage : public TBRDesignedForm {
public:
  TBRWebPage(project::TBRProject *project, std::string name);

  void LoadFromRecord() override;
  void SaveToRecord() override;
  bool Save() override;

  // The first URL, empty without URLs.
  std::string GetURL() const;
  void SetURL(const std::string &url);
  std::vector<std::string> GetParamList() const;
  // The first URL (or the page's name) then "/[param]" for each parameter.
  std::string GetURLPattern();
  // The same with "/param".
  std::string GetURLPath();
  // The designed item named WebDocName in the project, or nullptr.
  TBRDesignedForm *GetWebDocument();
  // The forms named by the page states, in order.
  std::vector<std::string> GetStateForms();
  // The page's own states merged with those of its parent pages: a state
  // a nearer page lacks is added, one it has without a form takes the
  // parent's form and value. Each page of the chain is read once, so a
  // chain that comes back to a page ends there.
  void GetInheritedStates(project::TPageStates &states);
  // The states of this page changed from oldText to newText: every page
  // below it (its children, theirs, ...) takes the changed and removed
  // states into its own, each stored under a check-out when it changed.
  // Each page is visited once. False when a child could not be stored
  // (the others still are).
  bool ApplyStateChanges(const std::string &oldText, const std::string &newText);
  // Under a check-out of the record; false when the record cannot be
  // checked out or written (the stored parent stays).
  bool SetParentPage(const std::string &name);
  // Why the page cannot take the parent page of the name (no page of that
  // name, the page itself, a page below it); empty when it can. The
  // parent's own spelling of the name goes to spelled.
  std::string ParentPageProblem(const std::string &name, std::string &spelled);

  std::vector<std::string> URLs;
  std::vector<std::string> URLParams;
  bool Saving = false;
  std::string States;
  std::string Params;
  std::string WebDocName;
  std::string ParentPage;
  std::string Title;
  std::string Description;
  TSEOOptions SEOOptions = 0;
};

// A page's published URLs as lines: each URL followed by its parameters
// in brackets ("Products/[ProductID]"); lines that would be blank are left
// out.
std::vector<std::string> PublishedURLLines(const std::vector<std::string> &urls,
                                           const std::vector<std::string> &urlParams);
// The non-blank lines split into the URLs and their parameter texts (each
// a backquote-separated list).
void SplitPublishedURLLines(const std::vector<std::string> &lines, std::vector<std::string> &urls,
                            std::vector<std::string> &urlParams);

// The page as the object inspector shows it: its title, description, URL
// parameters, search options and published URLs, read from and written to
// the page item (the item outlives it: whoever shows it frees it first).
// "PublishedURLs" is the lines of PublishedURLLines, joined by LF.
class TWebPage : public component::TComponent {
public:
  explicit TWebPage(TBRWebPage &page);
  TBRWebPage &Page() const { return FPage; }

private:
  TBRWebPage &FPage;
};
// Registers TWebPage with the reflection registry (start-up).
void RegisterWebPageClass();

} // namespace bravel::designers
