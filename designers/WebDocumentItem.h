// The item of forms and reports: the facts others ask about a document
// (data source, sub-forms, hyperlinks, data-bound controls, bindings,
// groups, parameters) answered from the open surface or the record's stored
// facts, the renames passed into the open document, and whether embedding
// a form would make a cycle.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designers/DesignedForm.h"
#include "foundation/WebParameterList.h"
#include "project/PagesFormsGraph.h"

namespace bravel::designers {

class TDocumentGroup;
class TWebDocument;

using project::TPagesFormsGraph;

// Forms and reports. The facts come from the open surface while the
// editor lives, else from the record's "FastLookup" facts (empty when
// missing); every save of the open item writes them. Main thread only.
// The parameters dialog the program installs (a list edited in place, the
// item's code language): true when confirmed.
using TDocumentParametersDialog = std::function<bool(foundation::TWebParameterList &, int language)>;
void SetDocumentParametersDialog(TDocumentParametersDialog dialog);

class TBRWebDocument : public TBRDesignedForm {
public:
  TBRWebDocument(project::TBRProject *project, std::string name, uint8_t kind);
  ~TBRWebDocument() override;

  void SaveToRecord() override;
  // A new or no surface lets go of the open document.
  void SetSurface(TDesignSurfaceLink *surface) override;

  // The open item's document, the one its surface holds (a form's is a
  // TWebForm): its design is the surface's; its settings start from the
  // record's facts when the editor opens (ReadDocumentFacts) and are
  // written back at every save (data source, SQL filter, query ports,
  // page size; a form's view mode, column count and content layout, which
  // the design's root may also hold). nullptr while closed.
  TWebDocument *GetDocument();
  // The open document takes the record's facts again; the designer frame
  // calls it before it reads the design, whose root may hold settings of
  // its own.
  void ReadDocumentFacts();

  std::string GetDataSourceName();
  // "LookupSource=Control" for every control with a lookup data source,
  // joined by ",".
  std::string GetLookupDataSources();
  // The controls' HTML header texts, a line each.
  std::string GetHTMLHeaders();
  // "Name|DataField|BandKind" for every control bound to a field (depth
  // first; band kind 12 for a control in no band).
  void GetControlNames(std::vector<std::string> &list);
  // "AdapterName|AdaptedControlName" for every adapted control.
  void GetControlAdapters(std::vector<std::string> &list);
  // The document's query-port lines (empty lines kept).
  void GetQueryPorts(std::vector<std::string> &list);
  // The binding lines of the named control (its "SpecialBinding").
  void GetControlBindings(const std::string &controlName, std::vector<std::string> &list);
  // Each given group takes the sort style, show flag, keep-together flag
  // and data field of the open design's group of its level; closed (or a
  // form showing no bands), each reads its stored section.
  void GetGroups(const std::array<std::unique_ptr<TDocumentGroup>, 10> &groups);
  // The project's table of that name, else its query; nullptr without.
  project::TBRProjectItem *FindQueryOrTable(const std::string &name);
  project::TBRProjectItem *GetDataSourceQuery() { return FindQueryOrTable(GetDataSourceName()); }

  // Passed into the open document (nothing while closed); each marks the
  // item changed when it changed something.
  void RenameDataSource(const std::string &oldName, const std::string &newName);
  void RenameFormReferences(const std::string &oldName, const std::string &newName);
  // A page renamed: the controls' hyperlinks follow.
  void PassToDesignedForm(const std::string &oldName, const std::string &newName);
  // A custom control class renamed: its controls become the new class.
  void RenameClass(const std::string &oldName, const std::string &newName);
  // Another item of the project was renamed or removed (itemName is its
  // old name): when the data source or a lookup source is no longer found,
  // the open document lets go of a data source of that name.
  void ItemRenamed(const std::string &itemName);
  void Rename(const std::string &otherItemName) override { ItemRenamed(otherItemName); }
  // Data and lookup sources, sub-forms and hyperlinks follow a renamed
  // table or query, form or report, page into the open document.
  void CarryRename(int dependencyKind, const std::string &oldName, const std::string &newName) override;

  // The forms the sub-forms show, each once, joined by ",".
  std::string GetChildForms();
  // One sub-form record a line (controls/FormSection.h).
  std::string GetSubForms();
  // The controls' hyperlinks, joined by ",".
  std::string GetHyperLinks();
  // A form's own parameters (its view mode, and its column count and
  // content layout in the continuous modes); the stored list when closed.
  void GetParameters(foundation::TWebParameterList &list);
  // The parameters dialog on the open document's parameters (its built-in
  // ones and its own); on OK "SQLFilter" and "PageSize" (a number) become
  // the document's, "ViewMode" the form's ("vmSingle" single,
  // "vmContinuousEditable" the editable list, anything else continuous),
  // as do "ColumnCount" (a number of at least 1) and "ContentLayout" (a
  // layout's name), the others its own parameters, and the item is
  // changed. False when closed or not confirmed.
  bool EditParameters();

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
  void OpenBuiltInParameters(foundation::TWebParameterList &list);
  void OpenControlNames(std::vector<std::string> &list);
  void OpenControlAdapters(std::vector<std::string> &list);
  std::string OpenLookupDataSources();
  std::string OpenHTMLHeaders();
  // Marks the open item changed.
  void DocumentChanged();
  // The document of a surface that holds none.
  std::unique_ptr<TWebDocument> FDocument;
  // The open document took the record's facts.
  bool FDocumentRead = false;
  // The open document's own parameters, read from the record with it.
  foundation::TWebParameterList FOpenParameters;
  bool FInUsesSubForm = false;
  bool FInSubFormPlacements = false;
};

// The state text of a document shown by itself.
std::string FormatItemState(const std::string &itemName, const std::string &placements);

// The non-empty lines of a stored list (one record a line, CR LF or LF).
std::vector<std::string> NonEmptyLines(const std::string &text);

} // namespace bravel::designers
