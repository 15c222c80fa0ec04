// The page item and its stored facts.
#include "designers/WebPage.h"

#include <set>

#include "controls/Startup.h"
#include "designers/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectServices.h"

namespace bravel::designers {

namespace {

// Moves a page's facts between the item and its record's header, and builds the texts derived from
// them: option lists, URL patterns and lines of published URLs. Loading and saving run the base
// class first, then use the same keys. Parent pages are linked by name, so changed states reach
// the pages below by a search of the project, and a new parent is first checked against a loop.
// The registered properties work directly on the item's fields, except that a new parent page is
// stored at once.
constexpr char PageFacts[] = "FastLookup";
constexpr int PageImageIndex = 73;

struct TSEOName {
  TSEOOption Option;
  const char *Name;
};
// The order here is the order of the names in the stored text. Renaming one would make records
// that hold the old name lose the option, as unknown names are skipped on reading.
constexpr TSEOName SEONames[] = {
    {soIndexURL, "IndexURL"}, {soIndexLinks, "IndexLinks"}, {soAllowArchive, "AllowArchive"}, {soAllowODP, "AllowODP"}};

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> SplitPageText(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t next = text.find(separator, start);
    parts.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
    if (next == std::string::npos)
      return parts;
    start = next + 1;
  }
}

} // namespace

std::string SEOOptionsText(TSEOOptions options) {
  std::string text;
  // Options 5 (1 + 4) become "IndexURL,AllowArchive". The "none" below matches no entry, so it
  // reads back as 0.
  for (const TSEOName &entry : SEONames)
    if (options & entry.Option)
      text += (text.empty() ? "" : ",") + std::string(entry.Name);
  return text.empty() ? "none" : text;
}

TSEOOptions ParseSEOOptions(const std::string &text) {
  TSEOOptions options = 0;
  for (const std::string &part : SplitPageText(text, ','))
    for (const TSEOName &entry : SEONames)
      if (foundation::IsSameText(part, entry.Name))
        options |= entry.Option;
  return options;
}

TBRWebPage::TBRWebPage(project::TBRProject *project, std::string name)
    : TBRDesignedForm(project, std::move(name), project::ikPage) {
  ImageIndex = PageImageIndex;
}

// Can run again over a filled item, so the URL lists are emptied before they are read. Without a
// header the fields keep what they had.
void TBRWebPage::LoadFromRecord() {
  TBRDesignedForm::LoadFromRecord();
  // A save reads its own check-out back: the values being saved stay.
  if (Saving)
    return;
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header)
    return;
  States = header->ReadString(PageFacts, "State", "");
  Params = header->ReadString(PageFacts, "Params", "");
  WebDocName = header->ReadString(PageFacts, "WebDocName", "");
  Title = header->ReadString(PageFacts, "Title", "");
  Description = header->ReadString(PageFacts, "Description", "");
  ParentPage = header->ReadString(PageFacts, "ParentPage", "");
  SEOOptions = ParseSEOOptions(header->ReadString(PageFacts, "SEOOptions", ""));
  URLs.clear();
  URLParams.clear();
  // A record without the count reads as 0 and takes the single URL below. URLParams then stays
  // empty, which is why its readers test its size before indexing.
  const int count = header->ReadInteger(PageFacts, "URLCount", 0);
  for (int i = 0; i < count; ++i) {
    URLs.push_back(header->ReadString(PageFacts, "URL" + std::to_string(i), ""));
    URLParams.push_back(header->ReadString(PageFacts, "URLParams" + std::to_string(i), ""));
  }
  if (count <= 0) {
    // The older form kept a single URL.
    const std::string single = header->ReadString(PageFacts, "URL", "");
    if (!single.empty())
      URLs.push_back(single);
  }
}

void TBRWebPage::SaveToRecord() {
  TBRDesignedForm::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header)
    return;
  header->WriteString(PageFacts, "State", States);
  header->WriteString(PageFacts, "Params", Params);
  header->WriteString(PageFacts, "WebDocName", WebDocName);
  header->WriteString(PageFacts, "Title", Title);
  header->WriteString(PageFacts, "Description", Description);
  header->WriteString(PageFacts, "ParentPage", ParentPage);
  header->WriteString(PageFacts, "SEOOptions", SEOOptionsText(SEOOptions));
  // The count bounds the numbered keys on reading: two URLs are stored as URL0 and URL1, with
  // URLParams0 and URLParams1.
  header->WriteInteger(PageFacts, "URLCount", int(URLs.size()));
  for (size_t i = 0; i < URLs.size(); ++i) {
    header->WriteString(PageFacts, "URL" + std::to_string(i), URLs[i]);
    header->WriteString(PageFacts, "URLParams" + std::to_string(i), i < URLParams.size() ? URLParams[i] : "");
  }
}

// The flag makes LoadFromRecord stop after the base part while the inherited save runs. It must be
// cleared on an exception too, or later loads would leave the page's own facts unread.
bool TBRWebPage::Save() {
  Saving = true;
  try {
    const bool result = TBRDesignedForm::Save();
    Saving = false;
    return result;
  } catch (...) {
    Saving = false;
    throw;
  }
}

std::string TBRWebPage::GetURL() const { return URLs.empty() ? std::string() : URLs.front(); }

void TBRWebPage::SetURL(const std::string &url) {
  if (URLs.empty())
    URLs.push_back(url);
  else
    URLs.front() = url;
}

// Params holds the names separated by backquotes. The test for an empty text keeps a page without
// parameters from getting one empty name.
std::vector<std::string> TBRWebPage::GetParamList() const {
  std::vector<std::string> list;
  if (!Params.empty())
    list = SplitPageText(Params, '`');
  return list;
}

// With the URL "Products" and the parameters "ID`Lang" the parts are "[ID]" and "[Lang]", giving
// "Products/[ID]/[Lang]". A page without URLs uses its name as the address.
std::string TBRWebPage::GetURLPattern() {
  std::vector<std::string> parts;
  for (const std::string &param : GetParamList())
    parts.push_back("[" + param + "]");
  return project::JoinPageURL(URLs.empty() ? GetName() : URLs.front(), parts);
}

std::string TBRWebPage::GetURLPath() {
  return project::JoinPageURL(URLs.empty() ? GetName() : URLs.front(), GetParamList());
}

TBRDesignedForm *TBRWebPage::GetWebDocument() {
  if (!Project || WebDocName.empty())
    return nullptr;
  return dynamic_cast<TBRDesignedForm *>(Project->FindItem(WebDocName));
}

// One entry for each state: a state without a form gives an empty string, and a form shown by two
// states comes twice.
std::vector<std::string> TBRWebPage::GetStateForms() {
  project::TPageStates states;
  states.LoadFromString(States);
  std::vector<std::string> forms;
  for (int i = 0; i < states.Count(); ++i)
    forms.push_back(states.Items(i).ShownForm);
  return forms;
}

void TBRWebPage::GetInheritedStates(project::TPageStates &states) {
  project::InheritPageStates(GetName(), States, ParentPage,
                             [this](const std::string &name, std::string &text, std::string &parent) {
                               // The other pages' fields are read as they stand in memory. A name
                               // that is no page, or a missing project, answers false.
                               auto *page = Project ? dynamic_cast<TBRWebPage *>(Project->FindItem(name)) : nullptr;
                               if (!page)
                                 return false;
                               text = page->States;
                               parent = page->ParentPage;
                               return true;
                             },
                             states);
}

bool TBRWebPage::ApplyStateChanges(const std::string &oldText, const std::string &newText) {
  project::TPageStates removals, updates;
  removals.LoadFromString(oldText);
  updates.LoadFromString(newText);
  // Reduces the two sets to what is gone and what is new or changed. With F1 showing A and F2
  // showing B before, and F1 showing C and F3 showing D after, removals keeps F2 and updates keeps
  // F1 and F3. It runs backwards so that a deletion does not shift the entries still to come, and
  // deletes last because old refers into removals.
  for (int i = removals.Count() - 1; i >= 0; --i) {
    const project::TPageStateInfo &old = removals.Items(i);
    project::TPageStateInfo *changed = updates.Find(old.Form, old.SubForm);
    if (!changed)
      continue;
    if (changed->ShownForm == old.ShownForm && changed->Params == old.Params)
      updates.Remove(changed);
    removals.Delete(i);
  }
  if (!Project || (removals.Count() == 0 && updates.Count() == 0))
    return true;
  bool stored = true;
  // Names are kept in lower case because parents are matched ignoring case. This page is entered
  // first, so a chain leading back to it does not change its own states.
  std::set<std::string> visited{rtl::LowerCase(GetName())};
  std::vector<TBRWebPage *> parents{this};
  while (!parents.empty()) {
    TBRWebPage *parent = parents.back();
    parents.pop_back();
    std::vector<project::TBRProjectItem *> items;
    Project->CollectItems(items);
    for (project::TBRProjectItem *item : items) {
      auto *child = dynamic_cast<TBRWebPage *>(item);
      if (!child || !foundation::IsSameText(child->ParentPage, parent->GetName()) ||
          !visited.insert(rtl::LowerCase(child->GetName())).second)
        continue;
      // Queued before the comparison, so the pages below are reached even when this child needs no
      // change or cannot be checked out.
      parents.push_back(child);
      std::string merged;
      // A trial merge: a child whose states stay the same is not checked out.
      project::MergePageStates(child->States, updates, removals, merged);
      if (merged == child->States)
        continue;
      try {
        if (!child->Data->CheckOut(true, true)) {
          stored = false;
          continue;
        }
        // The check-out can read the record again and replace States, so the merge is repeated on
        // the current text.
        project::MergePageStates(child->States, updates, removals, merged);
        child->States = merged;
        child->Data->CheckIn(false);
      } catch (const std::exception &error) {
        child->Data->CheckIn(true);
        project::ProjectServices().ShowError(project::ErrorText(error));
        stored = false;
      }
    }
  }
  return stored;
}

bool TBRWebPage::SetParentPage(const std::string &name) {
  // Comes before the assignment, as a check-out can read the record again and would then overwrite
  // the new name.
  if (!Data->CheckOut(true, true))
    return false;
  // Kept so that the field does not hold a parent that was never stored when the check-in throws.
  const std::string previous = ParentPage;
  ParentPage = name;
  try {
    Data->CheckIn(false);
  } catch (...) {
    ParentPage = previous;
    Data->CheckIn(true);
    throw;
  }
  return true;
}

std::string TBRWebPage::ParentPageProblem(const std::string &name, std::string &spelled) {
  spelled = rtl::Trim(name);
  // An empty name is accepted: it takes the parent away.
  if (spelled.empty())
    return {};
  auto *parent = Project ? dynamic_cast<TBRWebPage *>(Project->FindItem(spelled)) : nullptr;
  if (!parent || parent->Kind != project::ikPage)
    return rtl::Format(msg::ParentPageMissing, spelled);
  spelled = parent->GetName();
  if (parent == this)
    return msg::ParentPageSelf;
  // The chain above the new parent must not come back to this page.
  std::set<const TBRWebPage *> visited{parent};
  // If A has the parent B and B has the parent C, giving C the parent A walks up through B to C
  // and is refused there. The set ends the walk when the chain loops without this page; a name
  // that is no page ends it too.
  for (std::string above = parent->ParentPage; !above.empty();) {
    auto *page = dynamic_cast<TBRWebPage *>(Project->FindItem(above));
    if (!page || !visited.insert(page).second)
      break;
    if (page == this)
      return rtl::Format(msg::ParentPageBelow, spelled, GetName());
    above = page->ParentPage;
  }
  return {};
}

std::vector<std::string> PublishedURLLines(const std::vector<std::string> &urls,
                                           const std::vector<std::string> &urlParams) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < urls.size(); ++i) {
    std::string line = project::MakePageURLFromText(urls[i], i < urlParams.size() ? urlParams[i] : "");
    if (!rtl::Trim(line).empty())
      lines.push_back(std::move(line));
  }
  return lines;
}

void SplitPublishedURLLines(const std::vector<std::string> &lines, std::vector<std::string> &urls,
                            std::vector<std::string> &urlParams) {
  urls.clear();
  urlParams.clear();
  // Both lists get one entry for each line kept, so one index serves an address and its parameters
  // even when there are none.
  for (const std::string &line : lines) {
    if (rtl::Trim(line).empty())
      continue;
    std::string address, params;
    project::SplitPageURL(line, address, params);
    urls.push_back(address);
    urlParams.push_back(params);
  }
}

TWebPage::TWebPage(TBRWebPage &page) : component::TComponent(nullptr), FPage(page) { ChangeName(page.GetName()); }

namespace {

// Adds a string property backed by one field of the page item, reached through Page() and the
// captured member pointer. Stored answers false because the item writes these values to its record
// itself.
component::TPropertyInfo &PageText(component::TClassInfo &cls, const char *name, std::string TBRWebPage::*field) {
  component::TPropertyInfo info;
  info.Name = name;
  info.Kind = component::TPropertyKind::pkString;
  info.Get = [field](const component::TPersistent &o) {
    return component::TValue(static_cast<const TWebPage &>(o).Page().*field);
  };
  info.Set = [field](component::TPersistent &o, const component::TValue &v) {
    static_cast<TWebPage &>(o).Page().*field = std::get<std::string>(v);
  };
  info.Stored = [](const component::TPersistent &) { return false; };
  return cls.AddProperty(std::move(info));
}

} // namespace

void RegisterWebPageClass() {
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TWebPage"))
    return;
  // Listed in the order of the option bits, from 1 to 8. These names belong to the property; the
  // record uses those in SEONames.
  const component::TEnumInfo &options =
      registry.RegisterEnum("TSEOOption", {"seoIndexURL", "seoIndexLinks", "seoAllowArchive", "seoAllowODP"});
  component::TClassInfo &cls = registry.Register<TWebPage>("TWebPage", registry.FindClass("TComponent"), nullptr);
  PageText(cls, "Title", &TBRWebPage::Title);
  PageText(cls, "Description", &TBRWebPage::Description);
  PageText(cls, "Params", &TBRWebPage::Params);
  component::TPropertyInfo seo;
  seo.Name = "SEOOptions";
  seo.Kind = component::TPropertyKind::pkSet;
  seo.Enum = &options;
  seo.Get = [](const component::TPersistent &o) {
    return component::TValue(int64_t(static_cast<const TWebPage &>(o).Page().SEOOptions));
  };
  seo.Set = [](component::TPersistent &o, const component::TValue &v) {
    // Keeps the four known bits: 21 (16 + 4 + 1) is taken as 5.
    static_cast<TWebPage &>(o).Page().SEOOptions = TSEOOptions(std::get<int64_t>(v) & 15);
  };
  seo.Stored = [](const component::TPersistent &) { return false; };
  cls.AddProperty(std::move(seo));
  component::TPropertyInfo urls;
  urls.Name = "PublishedURLs";
  urls.Kind = component::TPropertyKind::pkString;
  urls.Get = [](const component::TPersistent &o) {
    const TBRWebPage &page = static_cast<const TWebPage &>(o).Page();
    std::string text;
    // The lines are never blank, so an empty text here means that this is the first one and needs
    // no separator.
    for (const std::string &line : PublishedURLLines(page.URLs, page.URLParams))
      text += (text.empty() ? "" : "\n") + line;
    return component::TValue(text);
  };
  urls.Set = [](component::TPersistent &o, const component::TValue &v) {
    TBRWebPage &page = static_cast<TWebPage &>(o).Page();
    std::vector<std::string> lines;
    const std::string &text = std::get<std::string>(v);
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Accepts CR LF line ends as well as LF. A closing line end leaves an empty last line, which
      // SplitPublishedURLLines drops.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(std::move(line));
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    SplitPublishedURLLines(lines, page.URLs, page.URLParams);
  };
  urls.Stored = [](const component::TPersistent &) { return false; };
  cls.AddProperty(std::move(urls));
  // The parent page is stored at once, as the pages below it read it.
  component::TPropertyInfo parent;
  parent.Name = "ParentPage";
  parent.Kind = component::TPropertyKind::pkString;
  parent.Get = [](const component::TPersistent &o) {
    return component::TValue(static_cast<const TWebPage &>(o).Page().ParentPage);
  };
  parent.Set = [](component::TPersistent &o, const component::TValue &v) {
    TBRWebPage &page = static_cast<TWebPage &>(o).Page();
    std::string name;
    // The check also fills name with the parent's own spelling, so it must run before the
    // comparison below. A problem is thrown, and the page keeps its parent.
    if (const std::string problem = page.ParentPageProblem(std::get<std::string>(v), name); !problem.empty())
      throw rtl::Exception(problem);
    if (name != page.ParentPage && !page.SetParentPage(name))
      throw rtl::Exception(rtl::Format(msg::ParentPageNotStored, page.GetName()));
  };
  parent.Stored = [](const component::TPersistent &) { return false; };
  cls.AddProperty(std::move(parent));
  // A page is renamed through the project.
  controls::HideProperties("TWebPage", {"Name", "Tag"});
}

} // namespace bravel::designers
