// The graph of forms shown inside forms, and its making from the pages.
#include "project/PagesFormsGraph.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

#include <algorithm>

namespace bravel::project {

void TPagesFormsGraph::AddParentForm(const std::string &form, const std::string &parent) {
  if (Contains(form, parent))
    throw rtl::Exception("Internal error in TPagesFormsGraph.AddParentForm (" + form + ", " + parent + ")");
  const std::string key = rtl::UpperCase(form), parentKey = rtl::UpperCase(parent);
  FInside[key];
  std::vector<std::string> &inside = FInside[parentKey];
  if (std::find(inside.begin(), inside.end(), key) == inside.end())
    inside.push_back(key);
}

bool TPagesFormsGraph::Contains(const std::string &a, const std::string &b) const {
  const std::string from = rtl::UpperCase(a), target = rtl::UpperCase(b);
  if (!FInside.count(from) || !FInside.count(target))
    return false;
  // Breadth first, each node once (AddParentForm keeps the graph free of
  // cycles, but a walk never relies on it).
  std::vector<std::string> queue{from}, seen{from};
  for (size_t at = 0; at < queue.size(); ++at) {
    const auto found = FInside.find(queue[at]);
    if (found == FInside.end())
      continue;
    for (const std::string &inner : found->second) {
      if (inner == target)
        return true;
      if (std::find(seen.begin(), seen.end(), inner) == seen.end()) {
        seen.push_back(inner);
        queue.push_back(inner);
      }
    }
  }
  return false;
}

std::unique_ptr<TPagesFormsGraph> TBRProject::BuildPageFormsGraph() {
  auto graph = std::make_unique<TPagesFormsGraph>();
  const TBRItemList &pages = ItemList(ItemListIndex(ikPage));
  for (int i = 0; i < pages.Count(); ++i) {
    TBRProjectItem *page = pages.GetItem(i);
    // A page keeps its states with its stored facts (as its last save left
    // them).
    foundation::TXMLIniFile *header = page && page->Data ? page->Data->GetHeader() : nullptr;
    if (!header)
      continue;
    TPageStates states;
    states.LoadFromString(header->ReadString("FastLookup", "State", ""));
    for (int s = 0; s < states.Count(); ++s) {
      const TPageStateInfo &state = states.Items(s);
      if (!state.Form.empty() && !state.ShownForm.empty())
        graph->AddParentForm(state.Form, state.ShownForm);
    }
  }
  return graph;
}

} // namespace bravel::project
