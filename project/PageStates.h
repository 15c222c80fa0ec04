// Page addresses (a page name with bracketed parameters) and the page-state
// text in which a page records which form each subform of its forms shows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

class TProjectManager;

// Page then each part, "/" put between unless the text already ends in one.
std::string JoinPageURL(const std::string &page, const std::vector<std::string> &parts);
// "Page/[a]/[b]" gives page "Page" and params "a`b"; backslashes read as
// "/"; without "/[" the whole text is the page.
void SplitPageURL(const std::string &url, std::string &page, std::string &params);
std::string MakePageURL(const std::string &page, const std::vector<std::string> &params);
// params: parameters joined by "`".
std::string MakePageURLFromText(const std::string &page, const std::string &params);
// The main form named by a page-state text of an older project: the text
// before "!!)I" without its first two characters; empty without "!!)I".
std::string DocumentOfOldPageURL(const std::string &pageURL);
bool IsSamePageURL(const std::string &name, const std::string &url);
// The page part replaced when it is oldName (ignoring case).
std::string RenamePageInURL(const std::string &url, const std::string &oldName, const std::string &newName);

// One subform assignment: in Form's subform control SubForm the form
// ShownForm is shown with Params.
class TPageStateInfo {
public:
  TPageStateInfo() = default;
  // Parses one entry "Shown!Form:SubForm!Params)"; any other text gives an
  // empty info.
  explicit TPageStateInfo(const std::string &entry);
  void Assign(const TPageStateInfo &other) { *this = other; }

  std::string Form, SubForm, ShownForm, Params;
};

// The entries of a page-state text in order; owns them. Main thread only
// (as the page items that keep the text).
class TPageStates {
public:
  int Count() const { return int(FItems.size()); }
  TPageStateInfo &Items(int index) { return *FItems[size_t(index)]; }
  // The first entry of the form and subform (ignoring case), or nullptr.
  TPageStateInfo *Find(const std::string &form, const std::string &subForm);
  bool GetPageURL(const std::string &form, const std::string &subForm, std::string &params, std::string &shownForm);
  void Delete(int index);
  // Takes the info.
  void Add(std::unique_ptr<TPageStateInfo> info);
  void Remove(TPageStateInfo *info);
  void Clear() { FItems.clear(); }
  // The whole text is percent-decoded before it is read.
  void LoadFromString(const std::string &text);
  // Each entry "I(" + shown + "!" + form + "%3A" + subform + "!" + the
  // parameters percent-encoded + ")"; an entry without form has nothing
  // between its two "!".
  std::string SaveToString() const;

private:
  std::vector<std::unique_ptr<TPageStateInfo>> FItems;
};

// The stored facts of a page as the merge of inherited states reads them:
// its states text and its parent page's name; false when no page has the
// name.
using TPageFactsLookup = std::function<bool(const std::string &name, std::string &states, std::string &parent)>;
// The states of a page (ownStates) merged with those of its parent pages,
// starting at parentPage: a parent's state that names a form is added when
// the nearer pages lack its (form, subform), and given to a nearer state
// that names no form. The walk ends at a name that is no page or at a page
// it read already (a chain that comes back to a page); pageName is the
// page itself.
void InheritPageStates(const std::string &pageName, const std::string &ownStates, const std::string &parentPage,
                       const TPageFactsLookup &lookup, TPageStates &states);

// Text with the removals' (form, subform) entries dropped and the updates
// applied (changed in place, or added at the end).
void MergePageStates(const std::string &text, TPageStates &updates, TPageStates &removals, std::string &result);

// The page list of an older project format (section "Pages" of the
// project options: "PagesCount", and per entry n the keys "Page",
// "PageURL", "PageParams", "Document", "Title", "Description", "PackageID"
// and "SEOOptions" with n right after the key name). Main thread.
struct TOldPageInfo {
  std::string Page, PageURL, PageParams, Document, Title, Description, PackageID, SEOOptions;
};

class TOldPages {
public:
  // Entries without "Page" are skipped; a given package identifier wins
  // over the entry's; an empty "Document" is taken from the state text.
  void LoadFromIni(foundation::TBRMemIniStream &ini, const std::string &packageID);
  int Count() const { return int(FItems.size()); }
  const TOldPageInfo &Items(int index) const { return FItems[size_t(index)]; }
  const TOldPageInfo *FindByPage(const std::string &name) const;
  // Makes a page item for each entry whose document is a form of the open
  // project, named after the page ("/" as "_", then "_2", "_3", ... while
  // taken); their names go to namesOut.
  void CreatePages(TProjectManager &manager, std::vector<std::string> *namesOut);

private:
  std::vector<TOldPageInfo> FItems;
};

} // namespace bravel::project
