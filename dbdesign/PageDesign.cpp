// The page designer's reading and writing of a page's states.
#include "dbdesign/PageDesign.h"

#include <algorithm>

#include "controls/FormSection.h"
#include "controls/SubForm.h"
#include "designers/WebPage.h"
#include "foundation/BRUtils.h"
#include "project/PageStates.h"
#include "project/Project.h"

namespace bravel::dbdesign {

using controls::TFormSection;

// Without a root section the text falls back to the page form's own Form() with nothing after
// "!!", so a reader still finds both markers.
std::string PageStateText(const controls::TWebSubForm &pageForm) {
  const TFormSection *root = pageForm.RootSection();
  if (!root)
    return "I(" + pageForm.Form() + "!!)I";
  return "I(" + root->FormName() + "!!" + foundation::URLEncode(root->FormParams()) + ")I" +
         root->GetPageStateText();
}

std::vector<designers::TBRWebPage *> MasterPages(designers::TBRWebPage &page) {
  std::vector<designers::TBRWebPage *> masters;
  // The page itself counts as seen, so a loop ends before it is listed as its own master: for A
  // with parent B and B with parent A the answer is B alone.
  std::vector<designers::TBRWebPage *> seen{&page};
  std::string name = page.ParentPage;
  while (!name.empty() && page.Project) {
    // The cast gives nullptr both for a name not found and for an item that is no web page; either
    // ends the chain.
    auto *master = dynamic_cast<designers::TBRWebPage *>(page.Project->FindItem(name));
    if (!master || std::find(seen.begin(), seen.end(), master) != seen.end())
      break;
    seen.push_back(master);
    masters.push_back(master);
    name = master->ParentPage;
  }
  return masters;
}

std::string PageChainText(designers::TBRWebPage &page) {
  std::string text = page.GetName();
  // Masters come nearest first, so each goes in front: Home with masters Layout, then Base, gives
  // "Base > Layout > Home".
  for (designers::TBRWebPage *master : MasterPages(page))
    text = master->GetName() + " > " + text;
  return text;
}

namespace {

// True when one of the masters' states shows a form in the section.
bool DecidedByMaster(std::vector<project::TPageStates> &masters, const TFormSection &section) {
  // One master with a shown form is enough, whatever its place in the chain; an entry with an
  // empty ShownForm decides nothing.
  for (project::TPageStates &states : masters)
    if (project::TPageStateInfo *info = states.Find(section.ContainerFormName(), section.ControlName());
        info && !info->ShownForm.empty())
      return true;
  return false;
}

int MarkSections(std::vector<project::TPageStates> &masters, TFormSection &parent) {
  int marked = 0;
  const bool showsDocument = parent.ShowsDocument();
  for (TFormSection *section : parent.Sections()) {
    const bool decided = showsDocument && DecidedByMaster(masters, *section);
    // Set on every section visited, decided or not, so a mark left by an earlier run is cleared.
    section->SetFixed(decided);
    marked += decided ? 1 : 0;
    // The walk goes on below undecided sections too, each level asking its own parent whether it
    // shows a document.
    marked += MarkSections(masters, *section);
  }
  return marked;
}

void CollectNames(const TFormSection &parent, std::vector<std::string> &names) {
  for (const TFormSection *section : parent.Sections()) {
    names.push_back(section->ContainerFormName() + "." + section->ControlName());
    CollectNames(*section, names);
  }
}

} // namespace

int MarkMasterSections(controls::TWebSubForm &pageForm, designers::TBRWebPage &page) {
  TFormSection *root = pageForm.RootSection();
  if (!root)
    return 0;
  // Each master's states are parsed once here and then serve the whole walk.
  std::vector<project::TPageStates> masters;
  for (designers::TBRWebPage *master : MasterPages(page)) {
    masters.emplace_back();
    masters.back().LoadFromString(master->States);
  }
  return MarkSections(masters, *root);
}

void CollectSectionNames(const controls::TWebSubForm &pageForm, std::vector<std::string> &names) {
  const TFormSection *root = pageForm.RootSection();
  if (!root)
    return;
  names.push_back(root->InspectorPanelCaption());
  CollectNames(*root, names);
}

} // namespace bravel::dbdesign
