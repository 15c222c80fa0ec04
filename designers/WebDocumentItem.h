// The item of forms and reports: the facts others ask about a document
// (sub-forms, hyperlinks, parameters) answered from the open surface or the
// record's stored facts, and whether embedding a form would make a cycle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designers/DesignedForm.h"
#include "foundation/WebParameterList.h"

namespace bravel::designers {

// Which forms are shown inside which (from the pages' states). Main thread.
class TPagesFormsGraph {
public:
  // Records that `form` is shown inside `parent`; raises "Internal error in
  // TPagesFormsGraph.AddParentForm (form, parent)" when parent is already
  // shown inside form.
  void AddParentForm(const std::string &form, const std::string &parent);
  // Whether b is shown inside a, directly or through other forms (names
  // ignore case).
  bool Contains(const std::string &a, const std::string &b) const;

private:
  std::map<std::string, std::vector<std::string>> FInside; // upper-case name -> forms shown in it
};

// Forms and reports. The facts come from the open surface while the
// editor lives, else from the record's "FastLookup" facts (empty when
// missing); every save of the open item writes them. Main thread only.
class TBRWebDocument : public TBRDesignedForm {
public:
  TBRWebDocument(project::TBRProject *project, std::string name, uint8_t kind);

  void SaveToRecord() override;

  // The forms the sub-forms show, each once, joined by ",".
  std::string GetChildForms();
  // One sub-form record a line (controls/FormSection.h).
  std::string GetSubForms();
  // The controls' hyperlinks, joined by ",".
  std::string GetHyperLinks();
  // A form's own parameters (its view mode, and its column count and
  // content layout in the continuous modes); the stored list when closed.
  void GetParameters(foundation::TWebParameterList &list);
  // "(Form!Item%3ASubForm!params)" for every sub-form, "I" between them,
  // followed by the embedded forms' own placements; a cycle ends at the
  // repeated document.
  std::string GetSubFormPlacements();
  // Whether this document shows `form`: it is one of its child forms or of
  // theirs, or the graph records `form` containing one of them. Each
  // document is walked once, so forms that show each other end.
  bool UsesSubForm(const std::string &form, const TPagesFormsGraph *graph);
  // The project's document of that name and kind, or nullptr.
  virtual TBRWebDocument *FindItemOfOwnKind(const std::string &name);

private:
  std::string OpenOrStored(const char *key, std::string (TBRWebDocument::*open)());
  std::string OpenChildForms();
  std::string OpenSubForms();
  std::string OpenHyperLinks();
  void OpenParameters(foundation::TWebParameterList &list);
  bool FInUsesSubForm = false;
  bool FInSubFormPlacements = false;
};

// The state text of a document shown by itself.
std::string FormatItemState(const std::string &itemName, const std::string &placements);

// The non-empty lines of a stored list (one record a line, CR LF or LF).
std::vector<std::string> NonEmptyLines(const std::string &text);

} // namespace bravel::designers
