// Which forms are shown inside which, as the project's pages record it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bravel::project {

// Which forms are shown inside which (from the pages' states). Each form's
// node lists the forms that show it, so a walk from a form reaches every
// form that holds it at any depth. Main thread.
class TPagesFormsGraph {
public:
  // Records that `form` shows `parent` inside it; raises "Internal error in
  // TPagesFormsGraph.AddParentForm (form, parent)" when parent already
  // shows form (directly or through other forms).
  void AddParentForm(const std::string &form, const std::string &parent);
  // Whether b shows a inside it, directly or through other forms (names
  // ignore case).
  bool Contains(const std::string &a, const std::string &b) const;

private:
  std::map<std::string, std::vector<std::string>> FInside; // upper-case name -> forms that show it
};

} // namespace bravel::project
