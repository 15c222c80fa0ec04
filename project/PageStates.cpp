// Page addresses and page-state texts.
#include "project/PageStates.h"

#include "foundation/BRUtils.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"

#include <set>

namespace bravel::project {

namespace {

// Puts "/" before the part unless the text already ends in one. An empty text gets the "/" too, so
// JoinPageURL with an empty page and "a" gives "/a".
void AppendPart(std::string &text, const std::string &part) {
  if (text.empty() || text.back() != '/')
    text += "/";
  text += part;
}

// An empty text gives no parts. Any other text gives one part more than it has back quotes, so
// "a``b" gives "a", "" and "b", and an empty parameter between others keeps its place.
std::vector<std::string> SplitAtBackQuote(const std::string &text) {
  std::vector<std::string> parts;
  if (text.empty())
    return parts;
  size_t start = 0;
  for (;;) {
    size_t mark = text.find('`', start);
    parts.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
    if (mark == std::string::npos)
      return parts;
    start = mark + 1;
  }
}

} // namespace

std::string JoinPageURL(const std::string &page, const std::vector<std::string> &parts) {
  std::string text = page;
  for (const std::string &part : parts)
    AppendPart(text, part);
  return text;
}

// For "Shop/[a]/[b]" the cut falls at index 4: page is "Shop" and the remainder "a]/[b]". Dropping
// the last "]" and turning each "]/[" into a back quote leaves "a`b", the form MakePageURLFromText
// takes. "Shop/[]" and "Shop" both give empty params.
void SplitPageURL(const std::string &url, std::string &page, std::string &params) {
  std::string text = rtl::StringReplace(url, "\\", "/", rtl::rfReplaceAll);
  size_t bracket = text.find("/[");
  if (bracket == std::string::npos) {
    page = text;
    params.clear();
    return;
  }
  page = text.substr(0, bracket);
  params = text.substr(bracket + 2);
  if (!params.empty() && params.back() == ']')
    params.pop_back();
  params = rtl::StringReplace(params, "]/[", "`", rtl::rfReplaceAll);
}

std::string MakePageURL(const std::string &page, const std::vector<std::string> &params) {
  std::string text = page;
  for (const std::string &param : params)
    AppendPart(text, "[" + param + "]");
  return text;
}

std::string MakePageURLFromText(const std::string &page, const std::string &params) {
  return MakePageURL(page, SplitAtBackQuote(params));
}

std::string DocumentOfOldPageURL(const std::string &pageURL) {
  size_t mark = pageURL.find("!!)I");
  if (mark == std::string::npos)
    return {};
  // For "I(Main!!)I(..." the mark is at 6, so four characters from index 2 give "Main". The test
  // on mark keeps the unsigned mark - 2 from wrapping round to a huge length.
  return mark > 2 ? pageURL.substr(2, mark - 2) : std::string();
}

bool IsSamePageURL(const std::string &name, const std::string &url) {
  std::string page, params;
  SplitPageURL(url, page, params);
  return rtl::SameText(page, name);
}

std::string RenamePageInURL(const std::string &url, const std::string &oldName, const std::string &newName) {
  if (!IsSamePageURL(oldName, url))
    return url;
  // The length of oldName is a valid offset into the untouched url because SplitPageURL swaps
  // backslashes one for one. What follows the page stays as written: "Shop/[1]" becomes
  // "Store/[1]".
  return newName + url.substr(oldName.size());
}

// "Detail!Main:Panel!x" gives ShownForm "Detail", Form "Main", SubForm "Panel" and Params "x".
// Only the first two "!" separate, so Params may hold more of them. With fewer than two, all
// fields stay empty.
TPageStateInfo::TPageStateInfo(const std::string &entry) {
  size_t first = entry.find('!');
  size_t second = first == std::string::npos ? std::string::npos : entry.find('!', first + 1);
  if (second == std::string::npos)
    return;
  ShownForm = entry.substr(0, first);
  std::string middle = entry.substr(first + 1, second - first - 1);
  Params = entry.substr(second + 1);
  // The last entry of a text has no ")I" after it, so LoadFromString passes it on with its closing
  // ")".
  if (!Params.empty() && Params.back() == ')')
    Params.pop_back();
  // Without a colon, as in the main form's entry "Main!!", Form and SubForm stay empty while
  // ShownForm and Params are kept.
  size_t colon = middle.find(':');
  if (colon != std::string::npos) {
    Form = middle.substr(0, colon);
    SubForm = middle.substr(colon + 1);
  }
}

// The list keeps ownership. The pointer survives later calls of Add, since the infos are held by
// pointer, but not the removal of its entry.
TPageStateInfo *TPageStates::Find(const std::string &form, const std::string &subForm) {
  for (auto &item : FItems)
    if (rtl::SameText(item->Form, form) && rtl::SameText(item->SubForm, subForm))
      return item.get();
  return nullptr;
}

// The two output strings are left untouched when no entry matches.
bool TPageStates::GetPageURL(const std::string &form, const std::string &subForm, std::string &params,
                             std::string &shownForm) {
  TPageStateInfo *info = Find(form, subForm);
  if (!info)
    return false;
  params = info->Params;
  shownForm = info->ShownForm;
  return true;
}

// The index must lie between 0 and Count() - 1; it is not checked.
void TPageStates::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TPageStates::Add(std::unique_ptr<TPageStateInfo> info) { FItems.push_back(std::move(info)); }

// Compares addresses, not contents, and frees the info, so the caller's pointer is dead
// afterwards. A pointer that is not in the list changes nothing.
void TPageStates::Remove(TPageStateInfo *info) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == info) {
      FItems.erase(FItems.begin() + long(i));
      return;
    }
}

void TPageStates::LoadFromString(const std::string &text) {
  Clear();
  std::string rest = foundation::URLDecode(text);
  // Each round skips to just after the next "(" and takes the text up to ")I", or all that is
  // left. Stepping over both characters of ")I" leaves the next entry's "(" at the front.
  while (!rest.empty()) {
    size_t open = rest.find('(');
    rest = open == std::string::npos ? std::string() : rest.substr(open + 1);
    size_t end = rest.find(")I");
    std::string entry;
    if (end == std::string::npos) {
      entry = rest;
      rest.clear();
    } else {
      entry = rest.substr(0, end);
      rest = rest.substr(end + 2);
    }
    Add(std::make_unique<TPageStateInfo>(entry));
  }
}

std::string TPageStates::SaveToString() const {
  std::string text;
  for (const auto &item : FItems) {
    // "%3A" is the colon that LoadFromString gets back when it decodes the text. Without a Form
    // the SubForm is not written either.
    std::string middle = item->Form.empty() ? std::string() : item->Form + "%3A" + item->SubForm;
    text += "I(" + item->ShownForm + "!" + middle + "!" + foundation::URLEncode(item->Params) + ")";
  }
  return text;
}

// Works from the nearest parent outwards, so a state already filled by a nearer page is never
// overwritten. If the page's Main:Left shows nothing, the parent's "Menu" there is taken and a
// grandparent's "Other" is ignored. Without a lookup only the page's own states are loaded.
void InheritPageStates(const std::string &pageName, const std::string &ownStates, const std::string &parentPage,
                       const TPageFactsLookup &lookup, TPageStates &states) {
  states.LoadFromString(ownStates);
  // Lower case makes the loop check ignore case, as Find does; the page's own name is in from the
  // start, so a chain leading back to it ends there.
  std::set<std::string> visited{rtl::LowerCase(pageName)};
  std::string name = parentPage;
  std::string text, parent;
  while (lookup && !name.empty() && visited.insert(rtl::LowerCase(name)).second && lookup(name, text, parent)) {
    TPageStates inherited;
    inherited.LoadFromString(text);
    for (int i = 0; i < inherited.Count(); ++i) {
      const TPageStateInfo &state = inherited.Items(i);
      if (state.ShownForm.empty())
        continue;
      TPageStateInfo *own = states.Find(state.Form, state.SubForm);
      if (!own) {
        states.Add(std::make_unique<TPageStateInfo>(state));
      } else if (own->ShownForm.empty()) {
        // Both fields are taken together, because the parameters belong to the form shown.
        own->ShownForm = state.ShownForm;
        own->Params = state.Params;
      }
    }
    name = parent;
  }
}

void MergePageStates(const std::string &text, TPageStates &updates, TPageStates &removals, std::string &result) {
  TPageStates list;
  list.LoadFromString(text);
  // Removals run before updates, so an entry named in both ends up at the end of the list with the
  // update's values. The inner loop also drops repeated entries of the same form and subform.
  for (int i = 0; i < removals.Count(); ++i)
    while (TPageStateInfo *found = list.Find(removals.Items(i).Form, removals.Items(i).SubForm))
      list.Remove(found);
  for (int i = 0; i < updates.Count(); ++i) {
    TPageStateInfo &update = updates.Items(i);
    if (TPageStateInfo *found = list.Find(update.Form, update.SubForm)) {
      found->ShownForm = update.ShownForm;
      found->Params = update.Params;
    } else {
      list.Add(std::make_unique<TPageStateInfo>(update));
    }
  }
  result = list.SaveToString();
}

void TOldPages::LoadFromIni(foundation::TBRMemIniStream &ini, const std::string &packageID) {
  FItems.clear();
  int count = ini.ReadInteger("Pages", "PagesCount", 0);
  // Numbering starts at 0, giving keys such as "Page0" and "PageURL0". Skipped entries leave no
  // gap in FItems, so an index there can be lower than n.
  for (int n = 0; n < count; ++n) {
    auto read = [&](const char *key) { return ini.ReadString("Pages", key + std::to_string(n), ""); };
    TOldPageInfo info;
    info.Page = read("Page");
    if (info.Page.empty())
      continue;
    info.PageURL = read("PageURL");
    info.PageParams = read("PageParams");
    info.Document = read("Document");
    info.Title = read("Title");
    info.Description = read("Description");
    info.PackageID = packageID.empty() ? read("PackageID") : packageID;
    info.SEOOptions = read("SEOOptions");
    if (info.Document.empty())
      info.Document = DocumentOfOldPageURL(info.PageURL);
    FItems.push_back(std::move(info));
  }
}

const TOldPageInfo *TOldPages::FindByPage(const std::string &name) const {
  for (const TOldPageInfo &info : FItems)
    if (rtl::SameText(info.Page, name))
      return &info;
  return nullptr;
}

void TOldPages::CreatePages(TProjectManager &manager, std::vector<std::string> *namesOut) {
  TBRProject *project = manager.Project;
  if (!project)
    return;
  for (const TOldPageInfo &info : FItems) {
    // The form looked up is the one named in the state text; info.Document is only stored with the
    // page.
    std::string document = DocumentOfOldPageURL(info.PageURL);
    if (!project->FindForm(document))
      continue;
    std::string pageName, params;
    SplitPageURL(info.Page, pageName, params);
    TWaitMessage wait("Creating Page object: " + pageName);
    std::string base = rtl::StringReplace(pageName, "/", "_", rtl::rfReplaceAll);
    std::string name = base;
    // The number is always added to base, so a taken "Shop_List" leads to "Shop_List_2" and then
    // "Shop_List_3".
    for (int n = 2; project->FindItem(name); ++n)
      name = base + "_" + std::to_string(n);
    TBRProjectItem *page = manager.CreateProjectItem(*project, ikPage, 3, name, false, false, false, false,
                                                     project->GetCodeLanguage(), 0, 0, false, "#", info.PackageID);
    if (!page)
      continue;
    // The header is written only between a successful check-out and the check-in, and only then is
    // the name reported in namesOut.
    if (!page->Data->CheckOut(true, true))
      continue;
    foundation::TXMLIniFile &facts = *page->Data->GetHeader();
    facts.WriteString("FastLookup", "State", info.PageURL);
    facts.WriteString("FastLookup", "Params", info.PageParams);
    facts.WriteString("FastLookup", "WebDocName", info.Document);
    facts.WriteString("FastLookup", "Title", info.Title);
    facts.WriteString("FastLookup", "Description", info.Description);
    facts.WriteString("FastLookup", "SEOOptions",
                      foundation::SEOOptionsToText(foundation::TextToSEOOptions(info.SEOOptions)));
    // URL0 keeps the whole old address with its brackets, while URLParams0 gets the back-quoted
    // form: "List/[a]/[b]" is stored with "a`b".
    facts.WriteString("FastLookup", "URL0", info.Page);
    facts.WriteString("FastLookup", "URLParams0", params);
    page->Data->CheckIn(false);
    if (namesOut)
      namesOut->push_back(name);
  }
}

} // namespace bravel::project
