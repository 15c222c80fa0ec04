// Forms' and reports' facts, open or closed, and the embedding graph.
#include "designers/WebDocumentItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/FormSection.h"
#include "controls/Startup.h"
#include "controls/SubForm.h"
#include "designers/DocumentBands.h"
#include "designers/WebDocument.h"
#include "designers/WebForm.h"
#include "designers/WebReport.h"
#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/DependencyManager.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::designers {

namespace {

// Answers questions about a form or report from one of two sources: the live design while a
// surface is attached, or the facts kept in the item's record header while it is closed. The Get
// methods choose between them, and the matching Open methods compute the answer from the design.
// SaveToRecord writes the same answers back, so the section names, keys and line formats must
// agree on both sides. Renames act on an open design only and mark it modified when something
// changed. The last part follows sub-forms from item to item, with flags that stop it on forms
// that embed each other.
constexpr const char *FastLookup = "FastLookup";
constexpr const char *ControlsSection = "FastLookup - Ctrls";
constexpr const char *BindingSectionPrefix = "FastLookup - Binding ";
constexpr const char *AdaptersSection = "Control Adapters";
constexpr const char *QueryPortsSection = "FastLookup - Query Ports";
// The parameters a form makes of its own settings: its view and, with a
// data source, its record paging.
constexpr const char *BuiltInParameterNames[] = {"ViewMode",       "ColumnCount", "ContentLayout",
                                                 "PageSize",       "StartingOffset", "SQLFilter",
                                                 "RecordCount",    "UIDField"};

// Names are compared without regard to case. A match means the parameter is made from the form's
// settings and must not also be kept in FOpenParameters, or OpenParameters would list it twice.
bool IsBuiltInParameter(const std::string &name) {
  return std::any_of(std::begin(BuiltInParameterNames), std::end(BuiltInParameterNames),
                     [&](const char *builtIn) { return rtl::SameText(name, builtIn); });
}

// A whole number written in full.
bool ParseWhole(const std::string &text, int32_t &value) {
  const char *end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

// The dialog sits in a static inside the function, so it is built on first use and does not depend
// on the order in which source files are initialized. It stays empty until
// SetDocumentParametersDialog is called, and until then EditParameters returns false.
TDocumentParametersDialog &ParametersDialog() {
  static TDocumentParametersDialog dialog;
  return dialog;
}

// The stored parameter list: "DocumentWebParameters" and its entries.
constexpr const char *ParametersPrefix = "Document";

// Splits at commas and drops empty parts: "a,,b," gives "a" and "b". Blanks around a part are
// kept.
std::vector<std::string> CommaParts(const std::string &text) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= text.size() && !text.empty()) {
    size_t end = text.find(',', from);
    if (end == std::string::npos)
      end = text.size();
    if (end > from)
      parts.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return parts;
}

// The design's sub-form controls, in component order.
std::vector<controls::TWebSubForm *> SubFormsOf(controls::TBRWinContainer *root) {
  std::vector<controls::TWebSubForm *> subForms;
  if (!root)
    return subForms;
  // Only what the root directly owns is looked at, unlike ForEachComponent, which goes down
  // through all owners.
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (auto *subForm = dynamic_cast<controls::TWebSubForm *>(root->Components(i)))
      subForms.push_back(subForm);
  return subForms;
}

// Micrometres as pixels at 96 dpi.
int Pixels(int microns) { return int(std::lround(microns * 96.0 / 25400.0)); }

// A control's bound (micrometres), as its design stores it.
int32_t DesignBound(const controls::TBRControl &control, const char *name) {
  const component::TPropertyInfo *property = controls::FindPublishedProperty(control, name);
  if (!property || !property->Get)
    return 0;
  const component::TValue value = property->Get(control);
  const int64_t *number = std::get_if<int64_t>(&value);
  return number ? int32_t(*number) : 0;
}

// Resets the flag when the walk ends, however it ends.
class TFlagScope {
public:
  explicit TFlagScope(bool &flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  bool &FFlag;
};

// Every component the design owns, depth first through owned components.
template <class F> void ForEachComponent(component::TComponent *owner, F visit) {
  if (!owner)
    return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    component::TComponent *child = owner->Components(i);
    visit(*child);
    ForEachComponent(child, visit);
  }
}

// A published text property of the component's class; empty when it has
// none.
std::string PublishedText(const component::TComponent &object, const char *name) {
  // The object's runtime class is preferred, and its static class information is used when there
  // is none.
  const component::TClassInfo *cls = object.RuntimeClass() ? object.RuntimeClass() : object.ClassInfo();
  const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  if (!property || !property->Get || property->Kind != component::TPropertyKind::pkString)
    return {};
  const component::TValue value = property->Get(object);
  const std::string *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

// The lines of a text, CR LF or LF between them; empty lines kept, none for
// an empty text.
std::vector<std::string> AllLines(const std::string &text) {
  std::vector<std::string> lines;
  if (text.empty())
    return lines;
  size_t from = 0;
  while (true) {
    size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos)
      break;
    from = end + 1;
  }
  return lines;
}

// A stored list: "Count" and key + n in the section.
std::vector<std::string> ReadList(foundation::TXMLIniFile &file, const std::string &section, const char *key,
                                  bool keepEmpty) {
  std::vector<std::string> lines;
  const int32_t count = file.ReadInteger(section, "Count", 0);
  for (int32_t n = 0; n < count; ++n) {
    std::string line = file.ReadString(section, key + std::to_string(n), "");
    if (keepEmpty || !line.empty())
      lines.push_back(std::move(line));
  }
  return lines;
}

void WriteList(foundation::TXMLIniFile &file, const std::string &section, const char *key,
               const std::vector<std::string> &lines) {
  // The section is erased first, so a list that got shorter leaves no old entries behind. An empty
  // list still writes a Count of 0.
  file.EraseSection(section);
  file.WriteInteger(section, "Count", int32_t(lines.size()));
  for (size_t n = 0; n < lines.size(); ++n)
    file.WriteString(section, key + std::to_string(n), lines[n]);
}

// The control name of a "Name|DataField|BandKind" line.
std::string ControlNameOf(const std::string &line) { return line.substr(0, line.find('|')); }

// The source of each "source=component" entry.
std::vector<std::string> LookupSourcesOf(const std::string &lookups) {
  std::vector<std::string> sources;
  for (const std::string &entry : CommaParts(lookups))
    sources.push_back(entry.substr(0, entry.find('=')));
  return sources;
}

} // namespace

void SetDocumentParametersDialog(TDocumentParametersDialog dialog) { ParametersDialog() = std::move(dialog); }

TBRWebDocument::TBRWebDocument(project::TBRProject *project, std::string name, uint8_t kind)
    : TBRDesignedForm(project, std::move(name), kind) {}

TBRWebDocument::~TBRWebDocument() = default;

void TBRWebDocument::SetSurface(TDesignSurfaceLink *surface) {
  // A different surface brings another design, so the document made here, its facts and the
  // parameters belong to the old one and are dropped; GetDocument reads them again when next
  // asked. Setting the same surface again keeps edits made in the meantime.
  if (surface != Surface()) {
    FDocument.reset();
    FDocumentRead = false;
    FOpenParameters.Clear();
  }
  TBRDesignedForm::SetSurface(surface);
}

namespace {

// A number of the record's facts; false when missing or not a whole
// number.
bool ReadFactNumber(foundation::TXMLIniFile &header, const char *key, int32_t &value) {
  return header.ValueExists(FastLookup, key) && ParseWhole(header.ReadString(FastLookup, key, ""), value);
}

} // namespace

// Fills the open document from the record header. The surface's own document is used if it has
// one; otherwise a form or report document is made here and kept in FDocument. GetDocument calls
// this once for each surface, on first need.
void TBRWebDocument::ReadDocumentFacts() {
  if (!Surface())
    return;
  TWebDocument *document = Surface()->WebDocument();
  if (!document) {
    if (!FDocument)
      FDocument = Kind == project::ikForm ? std::unique_ptr<TWebDocument>(std::make_unique<TWebForm>())
                                              : std::make_unique<TWebReport>();
    document = FDocument.get();
  }
  // Set before the header is looked at, so a record without one counts as read and the document
  // keeps its defaults instead of being asked for again on every call.
  FDocumentRead = true;
  FOpenParameters.Clear();
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header)
    return;
  // With the loading flag set, the setters store the values without acting as if the user had
  // changed them.
  document->SetLoading(true);
  document->SetDataSource(header->ReadString(FastLookup, "DataSource", ""));
  document->SpecialBinding() = ReadList(*header, QueryPortsSection, "Line", true);
  if (auto *form = dynamic_cast<TWebForm *>(document)) {
    int32_t value = 0;
    // The range check comes before the cast, since a number outside the enum would give a mode the
    // code does not know. A stored 7 is ignored and the form keeps its mode. The column count must
    // be at least 1 and the content layout lie from 0 to 4.
    if (ReadFactNumber(*header, "ViewMode", value) && value >= 0 && value <= 2)
      form->SetViewMode(TPageViewMode(value));
    if (ReadFactNumber(*header, "ColumnCount", value) && value >= 1)
      form->SetColumnCount(value);
    if (ReadFactNumber(*header, "ContentLayout", value) && value >= 0 && value <= 4)
      form->SetContentLayout(TContentLayout(value));
  }
  // The settings the stored parameters hold, and the document's own
  // parameters beside them.
  foundation::TWebParameterList stored;
  // The parameter list is read after the facts above. Settings found in it go to the document, and
  // the rest go to FOpenParameters.
  stored.LoadFromIni(*header, ParametersPrefix);
  for (int i = 0; i < stored.Count(); ++i) {
    const foundation::TWebParameter &parameter = *stored[i];
    if (rtl::SameText(parameter.Name(), "SQLFilter"))
      document->SetSQLFilter(parameter.DefaultValue());
    else if (int32_t records = 0;
             rtl::SameText(parameter.Name(), "PageSize") && ParseWhole(parameter.DefaultValue(), records))
      document->SetPageSize(records);
    else if (!IsBuiltInParameter(parameter.Name()))
      FOpenParameters.Add(foundation::CloneWebParameter(parameter));
  }
  document->SetLoading(false);
}

// Returns null while the item is closed, which callers use as their test for open or closed. The
// first call on a surface reads the facts. The result belongs to the surface or to this item, not
// to the caller.
TWebDocument *TBRWebDocument::GetDocument() {
  if (!Surface())
    return nullptr;
  if (!FDocumentRead)
    ReadDocumentFacts();
  TWebDocument *document = Surface()->WebDocument();
  if (!document)
    document = FDocument.get();
  // The root is set on each call, so the document's walks use the design the surface holds at this
  // moment.
  document->SetRoot(Surface()->DesignRoot());
  return document;
}

std::string TBRWebDocument::GetDataSourceName() {
  if (TWebDocument *document = GetDocument())
    return document->DataSource();
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, "DataSource", "") : std::string();
}

// Lists each component with a lookup source as "source=component", so a control Combo1 using
// Cities adds "Cities=Combo1". A source used by two components appears twice. It needs an attached
// surface, as do the other Open methods that walk the design.
std::string TBRWebDocument::OpenLookupDataSources() {
  std::string text;
  ForEachComponent(Surface()->DesignRoot(), [&](component::TComponent &object) {
    const std::string source = PublishedText(object, "LookupDataSource");
    if (!source.empty())
      text += (text.empty() ? "" : ",") + source + "=" + object.Name();
  });
  return text;
}

std::string TBRWebDocument::GetLookupDataSources() {
  return OpenOrStored("LookupDataSources", &TBRWebDocument::OpenLookupDataSources);
}

std::string TBRWebDocument::OpenHTMLHeaders() { return GetDocument()->GetHTMLHeaders(); }

std::string TBRWebDocument::GetHTMLHeaders() { return OpenOrStored("HTMLHeaders", &TBRWebDocument::OpenHTMLHeaders); }

void TBRWebDocument::OpenControlNames(std::vector<std::string> &list) {
  ForEachComponent(Surface()->DesignRoot(), [&](component::TComponent &object) {
    const std::string field = PublishedText(object, "DataField");
    if (field.empty())
      return;
    // A bound component with no band around it counts as lying in the detail band. This covers
    // non-visual components too, for which BandOfComponent returns the component itself and the
    // cast fails.
    int kind = controls::btDetail;
    if (auto *band = dynamic_cast<controls::TWebBand *>(BandOfComponent(&object)))
      kind = band->BandTypeValue();
    // A line reads as name, data field and band number, with bars between them. ControlNameOf
    // relies on the name coming first.
    list.push_back(object.Name() + "|" + field + "|" + std::to_string(kind));
  });
}

void TBRWebDocument::GetControlNames(std::vector<std::string> &list) {
  list.clear();
  if (Surface())
    OpenControlNames(list);
  else if (foundation::TXMLIniFile *header = Data->GetHeader())
    list = ReadList(*header, ControlsSection, "Ctrl", false);
}

void TBRWebDocument::OpenControlAdapters(std::vector<std::string> &list) {
  ForEachComponent(Surface()->DesignRoot(), [&](component::TComponent &object) {
    const std::string adapter = PublishedText(object, "AdapterName");
    // The adapter's name comes first and the control it adapts second. The second part may be
    // empty, but the bar is written all the same.
    if (!adapter.empty())
      list.push_back(adapter + "|" + PublishedText(object, "AdaptedControlName"));
  });
}

void TBRWebDocument::GetControlAdapters(std::vector<std::string> &list) {
  list.clear();
  if (Surface())
    OpenControlAdapters(list);
  else if (foundation::TXMLIniFile *header = Data->GetHeader())
    list = ReadList(*header, AdaptersSection, "AdpCtrl", false);
}

void TBRWebDocument::GetQueryPorts(std::vector<std::string> &list) {
  list.clear();
  if (TWebDocument *document = GetDocument())
    list = document->SpecialBinding();
  else if (foundation::TXMLIniFile *header = Data->GetHeader())
    list = ReadList(*header, QueryPortsSection, "Line", true);
}

// For an open design the answer comes from the live control alone. A name that is not found gives
// an empty list and does not fall back to the record, which may be older than the design.
void TBRWebDocument::GetControlBindings(const std::string &controlName, std::vector<std::string> &list) {
  list.clear();
  if (Surface()) {
    component::TComponent *found = nullptr;
    ForEachComponent(Surface()->DesignRoot(), [&](component::TComponent &object) {
      // The walk cannot be ended early, so the test on found keeps the first match and ignores
      // later ones.
      if (!found && rtl::SameText(object.Name(), controlName))
        found = &object;
    });
    if (found)
      list = AllLines(PublishedText(*found, "SpecialBinding"));
    return;
  }
  if (foundation::TXMLIniFile *header = Data->GetHeader())
    list = ReadList(*header, BindingSectionPrefix + controlName, "Line", true);
}

// Fills the groups the caller has already made, matching them by Number; empty slots are skipped.
// With no band set to ask, each group loads itself from the record, if there is a header. With
// one, a group that has no counterpart in the design stays as it was passed in.
void TBRWebDocument::GetGroups(const std::array<std::unique_ptr<TDocumentGroup>, 10> &groups) {
  TDocumentBandSet *bands = Surface() ? Surface()->DocumentBands() : nullptr;
  foundation::TXMLIniFile *header = Data->GetHeader();
  for (const std::unique_ptr<TDocumentGroup> &group : groups) {
    if (!group)
      continue;
    if (!bands) {
      if (header)
        group->LoadFrom(*header);
      continue;
    }
    for (const std::unique_ptr<TDocumentGroup> &own : bands->Groups)
      if (own && own->Number == group->Number) {
        group->SortStyle = own->SortStyle;
        group->ShowHeaderFooter = own->ShowHeaderFooter;
        group->KeepTogether = own->KeepTogether;
        group->SetDataField(own->DataField);
      }
  }
}

// A table is preferred when a query has the same name. An empty name finds nothing, nor does an
// item without a project.
project::TBRProjectItem *TBRWebDocument::FindQueryOrTable(const std::string &name) {
  if (!Project || name.empty())
    return nullptr;
  if (project::TBRProjectItem *table = Project->FindTable(name))
    return table;
  return Project->FindQuery(name);
}

// Does nothing when no editor or default frame is there to take the mark.
void TBRWebDocument::DocumentChanged() {
  if (Editor && Editor->DefaultFrame())
    Editor->DefaultFrame()->SetModified(true);
}

void TBRWebDocument::RenameDataSource(const std::string &oldName, const std::string &newName) {
  TWebDocument *document = GetDocument();
  if (!document)
    return;
  // The document's rename reports no result, so the name is compared before and after. The
  // comparison is exact while the rename matches without regard to case, so changing "orders" to
  // "Orders" also marks the design as modified.
  const std::string before = document->DataSource();
  document->RenameDataSource(oldName, newName);
  if (document->DataSource() != before)
    DocumentChanged();
}

void TBRWebDocument::RenameFormReferences(const std::string &oldName, const std::string &newName) {
  TWebDocument *document = GetDocument();
  if (!document)
    return;
  // A closed item returned above with its stored facts untouched; this method does not rewrite the
  // record.
  if (document->RenameFormReferences(oldName, newName))
    DocumentChanged();
}

void TBRWebDocument::PassToDesignedForm(const std::string &oldName, const std::string &newName) {
  TWebDocument *document = GetDocument();
  if (!document)
    return;
  // The joined list of links stands in for a result: if the text is the same after the rename, no
  // link was rewritten and the design is not marked.
  const std::string before = document->GetHyperLinks();
  document->RenameHyperLinks(oldName, newName);
  if (document->GetHyperLinks() != before)
    DocumentChanged();
}

void TBRWebDocument::RenameClass(const std::string &oldName, const std::string &newName) {
  TWebDocument *document = GetDocument();
  // Class names are compared exactly by ReplaceCustomControls, and its count decides whether the
  // design is marked as modified.
  if (document && document->ReplaceCustomControls(oldName, newName) > 0)
    DocumentChanged();
}

// Routes a rename by the kind of dependency through which this item refers to the renamed one.
// Kinds not handled here go to the base class.
void TBRWebDocument::CarryRename(int dependencyKind, const std::string &oldName, const std::string &newName) {
  switch (dependencyKind) {
  case project::dkDataSource:
    RenameDataSource(oldName, newName);
    break;
  case project::dkSubForm:
    RenameFormReferences(oldName, newName);
    break;
  case project::dkHyperlink:
    PassToDesignedForm(oldName, newName);
    break;
  default:
    TBRDesignedForm::CarryRename(dependencyKind, oldName, newName);
    break;
  }
}

void TBRWebDocument::ItemRenamed(const std::string &itemName) {
  TWebDocument *document = GetDocument();
  if (!document)
    return;
  // The document counts as having lost a source when its data source, or the source of one lookup,
  // no longer names a table or query in the project. An empty data source is not a loss.
  bool lost = !document->DataSource().empty() && !FindQueryOrTable(document->DataSource());
  for (const std::string &source : LookupSourcesOf(OpenLookupDataSources()))
    lost = lost || !FindQueryOrTable(source);
  if (lost)
    RenameDataSource(itemName, "");
}

// The one place where most of the simple facts choose between live and stored. The key must be the
// one SaveToRecord writes for the same open method, or the answer would change when the item is
// closed. Without a header a closed item answers with an empty text.
std::string TBRWebDocument::OpenOrStored(const char *key, std::string (TBRWebDocument::*open)()) {
  if (Surface())
    return (this->*open)();
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, key, "") : std::string();
}

// Each form is listed once, in the order of its first sub-form and with that spelling: controls
// showing "Lines", "lines" and "Items" give "Lines,Items". Sub-forms with no form set are left
// out.
std::string TBRWebDocument::OpenChildForms() {
  std::vector<std::string> names;
  for (controls::TWebSubForm *subForm : SubFormsOf(Surface()->DesignRoot())) {
    const std::string &form = subForm->Form();
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string &name) { return rtl::SameText(name, form); });
    if (!form.empty() && !known)
      names.push_back(form);
  }
  std::string text;
  for (const std::string &name : names)
    text += (text.empty() ? "" : ",") + name;
  return text;
}

std::string TBRWebDocument::OpenSubForms() {
  std::string text;
  for (controls::TWebSubForm *subForm : SubFormsOf(Surface()->DesignRoot())) {
    controls::TSubFormInfoRec record;
    record.Name = subForm->Name();
    record.Form = subForm->Form();
    // The containers' positions added (not yet the band's offset).
    int32_t left = DesignBound(*subForm, "Left"), top = DesignBound(*subForm, "Top");
    for (auto *parent = dynamic_cast<controls::TBRControl *>(subForm->DesignParent());
         parent && !dynamic_cast<controls::TWebBand *>(parent);
         parent = dynamic_cast<controls::TBRControl *>(parent->DesignParent())) {
      left += DesignBound(*parent, "Left");
      top += DesignBound(*parent, "Top");
    }
    record.Left = Pixels(left);
    record.Top = Pixels(top);
    record.Width = Pixels(subForm->Width());
    record.Height = Pixels(subForm->Height());
    record.CanGrow = subForm->CanGrow();
    record.CanShrink = subForm->CanShrink();
    record.Params = subForm->Parameters();
    // One record to a line; GetSubFormPlacements takes the text apart again with NonEmptyLines and
    // ParseSubFormInfo.
    text += (text.empty() ? "" : "\n") + controls::FormatSubFormInfo(record);
  }
  return text;
}

std::string TBRWebDocument::OpenHyperLinks() {
  // A plain temporary document is enough here, since the links are found from the root alone. It
  // does not own the root, so its end leaves the design as it is.
  TWebDocument document;
  document.SetRoot(Surface()->DesignRoot());
  return document.GetHyperLinks();
}

std::string TBRWebDocument::GetChildForms() { return OpenOrStored("ChildForms", &TBRWebDocument::OpenChildForms); }

std::string TBRWebDocument::GetSubForms() { return OpenOrStored("SubForms", &TBRWebDocument::OpenSubForms); }

std::string TBRWebDocument::GetHyperLinks() { return OpenOrStored("HyperLinks", &TBRWebDocument::OpenHyperLinks); }

// Puts the parameters made from the settings before the document's own. OpenBuiltInParameters adds
// none for a report.
void TBRWebDocument::OpenParameters(foundation::TWebParameterList &list) {
  OpenBuiltInParameters(list);
  // The document's own parameters, as the parameters dialog left them.
  if (GetDocument())
    list.AddParametersOfKind(FOpenParameters, ~foundation::TWebParameterKinds(0));
}

// Lets the user edit a working copy of the list and takes it over only when the dialog is
// confirmed. Returns false, with nothing changed, when the item is closed, no dialog is installed
// or the user cancels.
bool TBRWebDocument::EditParameters() {
  TWebDocument *document = GetDocument();
  const TDocumentParametersDialog &dialog = ParametersDialog();
  if (!document || !dialog)
    return false;
  foundation::TWebParameterList list;
  OpenParameters(list);
  if (!dialog(list, GetCodeLanguage()))
    return false;
  // The list built above already holds these parameters, so they can be cleared and filled again
  // from the result. One that the user deleted in the dialog is gone as well.
  FOpenParameters.Clear();
  for (int i = 0; i < list.Count(); ++i) {
    const foundation::TWebParameter &parameter = *list[i];
    const std::string &name = parameter.Name();
    int32_t records = 0;
    if (rtl::SameText(name, "SQLFilter"))
      document->SetSQLFilter(parameter.DefaultValue());
    else if (rtl::SameText(name, "PageSize")) {
      // A value that is not a whole number is ignored and the old page size stays. The test is
      // nested so that the name is dealt with here even then.
      if (ParseWhole(parameter.DefaultValue(), records))
        document->SetPageSize(records);
    } else if (auto *form = dynamic_cast<TWebForm *>(document); form && rtl::SameText(name, "ViewMode")) {
      // A text other than the two names tested gives vmContinuous, so a mistyped view mode does
      // not leave the old one in place.
      form->SetViewMode(parameter.DefaultValue() == "vmSingle"               ? TPageViewMode::vmSingle
                        : parameter.DefaultValue() == "vmContinuousEditable" ? TPageViewMode::vmContinuousEditable
                                                                             : TPageViewMode::vmContinuous);
    } else if (form && rtl::SameText(name, "ColumnCount")) {
      if (ParseWhole(parameter.DefaultValue(), records) && records >= 1)
        form->SetColumnCount(records);
    } else if (form && rtl::SameText(name, "ContentLayout")) {
      // Starts from the current layout and is passed on only when the name is known, so an unknown
      // name changes nothing.
      TContentLayout layout = form->ContentLayout();
      if (ContentLayoutOfName(parameter.DefaultValue(), layout))
        form->SetContentLayout(layout);
    } else if (!IsBuiltInParameter(name))
      FOpenParameters.Add(foundation::CloneWebParameter(parameter));
  }
  DocumentChanged();
  return true;
}

void TBRWebDocument::OpenBuiltInParameters(foundation::TWebParameterList &list) {
  // Reports have no view settings and leave at once.
  auto *form = dynamic_cast<TBRWebForm *>(this);
  if (!form)
    return;
  // The open form's view settings (the record's while closed).
  const TPageViewMode mode = form->GetViewMode();
  list.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", ViewModeName(mode),
                    "Form data display mode", "");
  // Column count and content layout are offered only in the two continuous modes; a form in
  // another mode lists just its view mode before the paging parameters.
  if (mode == TPageViewMode::vmContinuous || mode == TPageViewMode::vmContinuousEditable) {
    list.AddParameter(foundation::wpkDataSource, "ColumnCount", "Integer", "In",
                      std::to_string(form->GetColumnCount()), "Column Count", "");
    list.AddParameter(foundation::wpkDataSource, "ContentLayout", "String", "In",
                      ContentLayoutName(form->GetContentLayout()), "Form data content layout", "");
  }
  TWebDocument *document = GetDocument();
  // Paging makes sense only with a data source, so a form without one stops here. GetParameters
  // applies the same rule to the stored list of a closed form.
  if (Kind != project::ikForm || !document || document->DataSource().empty())
    return;
  // The record paging of a form with a data source.
  list.AddParameter(foundation::wpkDataSource, "PageSize", "Integer", "In", std::to_string(document->GetPageSize()),
                    "Number of records per request", "");
  list.AddParameter(foundation::wpkDataSource, "StartingOffset", "Integer", "In/Out", "0",
                    "Starting index of first record in current State", "");
  list.AddParameter(foundation::wpkDataSource, "SQLFilter", "String", "In", document->SQLFilter(),
                    "Dynamic filter applied to underlying dataset", "");
  list.AddParameter(foundation::wpkDataSource, "RecordCount", "Integer", "Out", "",
                    "Total number of records in data source", "");
  list.AddParameter(foundation::wpkDataSource, "UIDField", "String", "Out", "", "Field used to uniquely identify records",
                    "");
}

// While open the list is built from the settings; while closed it is loaded from the record. The
// list is cleared first, so on a missing header the caller gets an empty one and not its earlier
// contents.
void TBRWebDocument::GetParameters(foundation::TWebParameterList &list) {
  list.Clear();
  if (Surface()) {
    OpenParameters(list);
    return;
  }
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header)
    return;
  list.LoadFromIni(*header, ParametersPrefix);
  // A form without a data source has no record paging.
  if (Kind == project::ikForm && header->ReadString(FastLookup, "DataSource", "").empty())
    for (const char *name : {"PageSize", "StartingOffset", "SQLFilter", "RecordCount", "UIDField"})
      for (int i = list.Count() - 1; i >= 0; --i)
        if (rtl::SameText(list[i]->Name(), name))
          list.Delete(i);
}

// Brings the stored facts in line with the open design, after the base class has saved its part.
// Without a surface nothing more is written, so the facts of a closed item stay as they are.
// GetDocument cannot be null past that check.
void TBRWebDocument::SaveToRecord() {
  TBRDesignedForm::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header || !Surface())
    return;
  TWebDocument &document = *GetDocument();
  header->WriteString(FastLookup, "DataSource", document.DataSource());
  header->WriteString(FastLookup, "ChildForms", OpenChildForms());
  header->WriteString(FastLookup, "SubForms", OpenSubForms());
  header->WriteString(FastLookup, "HTMLHeaders", OpenHTMLHeaders());
  header->WriteString(FastLookup, "HyperLinks", OpenHyperLinks());
  header->WriteString(FastLookup, "LookupDataSources", OpenLookupDataSources());
  // The bound controls with a binding section each (the sections of
  // controls no longer bound go).
  for (const std::string &line : ReadList(*header, ControlsSection, "Ctrl", false))
    header->EraseSection(BindingSectionPrefix + ControlNameOf(line));
  std::vector<std::string> lines;
  OpenControlNames(lines);
  // An empty list removes the whole section instead of leaving one with a Count of 0. ReadList
  // gives an empty list either way.
  if (lines.empty())
    header->EraseSection(ControlsSection);
  else
    WriteList(*header, ControlsSection, "Ctrl", lines);
  for (const std::string &line : lines) {
    std::vector<std::string> bindings;
    // A surface is attached here, so the bindings come from the live control and not from the
    // sections just erased.
    GetControlBindings(ControlNameOf(line), bindings);
    WriteList(*header, BindingSectionPrefix + ControlNameOf(line), "Line", bindings);
  }
  lines.clear();
  OpenControlAdapters(lines);
  if (lines.empty())
    header->EraseSection(AdaptersSection);
  else
    WriteList(*header, AdaptersSection, "AdpCtrl", lines);
  WriteList(*header, QueryPortsSection, "Line", document.SpecialBinding());
  foundation::TWebParameterList parameters;
  // The settings are saved among the parameters as well, and ReadDocumentFacts takes the filter
  // and page size back from there.
  OpenParameters(parameters);
  parameters.SaveToIni(*header, ParametersPrefix);
}

// Reports are looked up among reports and other kinds among forms, so a form and a report of the
// same name are not mixed up. Null when there is no project or no such item.
TBRWebDocument *TBRWebDocument::FindItemOfOwnKind(const std::string &name) {
  if (!Project)
    return nullptr;
  return dynamic_cast<TBRWebDocument *>(Kind == project::ikReport ? Project->FindReport(name)
                                                                   : Project->FindForm(name));
}

// Lists the item's sub-forms and, after each, those of the form it shows. If Orders has Sub1
// showing Lines, and Lines has Sub2 showing Items, both without parameters, the result is
// "(Lines!Orders%3ASub1!)I(Items!Lines%3ASub2!)". The flag makes a form that embeds itself,
// directly or through others, answer with an empty text the second time, which ends the recursion.
std::string TBRWebDocument::GetSubFormPlacements() {
  if (FInSubFormPlacements)
    return {};
  TFlagScope guard(FInSubFormPlacements);
  std::string text;
  for (const std::string &line : NonEmptyLines(GetSubForms())) {
    controls::TSubFormInfoRec record;
    // A line that cannot be parsed is passed over and the rest still count.
    if (!controls::ParseSubFormInfo(line, record))
      continue;
    if (!text.empty())
      text += "I";
    // "%3A" is a colon in URL encoding, and the parameters are encoded too, so that they cannot be
    // mistaken for the marks that separate the parts.
    text += "(" + record.Form + "!" + GetName() + "%3A" + record.Name + "!" + foundation::URLEncode(record.Params) +
            ")";
    auto *form = Project ? dynamic_cast<TBRWebDocument *>(Project->FindForm(record.Form)) : nullptr;
    if (form) {
      const std::string inner = form->GetSubFormPlacements();
      // The separator is added only when the inner form has placements, so no two separators come
      // together. Once its call has ended a form can be expanded again, so one shown by two
      // sub-forms appears with its contents twice.
      if (!inner.empty())
        text += "I" + inner;
    }
  }
  return text;
}

// Tells whether the item shows the form, directly or at some depth. The graph is optional and is
// asked first, since a hit there saves the walk. On coming back to an item still being searched
// the answer is false; the outer call goes on with the remaining children, so the search ends
// without losing a match.
bool TBRWebDocument::UsesSubForm(const std::string &form, const TPagesFormsGraph *graph) {
  if (FInUsesSubForm)
    return false;
  if (graph && graph->Contains(form, GetName()))
    return true;
  TFlagScope guard(FInUsesSubForm);
  const std::vector<std::string> children = CommaParts(GetChildForms());
  // Direct children are all compared before one of them is entered, so a near match is found
  // without opening up the deeper forms.
  for (const std::string &child : children)
    if (rtl::SameText(child, form))
      return true;
  for (const std::string &child : children) {
    auto *document = Project ? dynamic_cast<TBRWebDocument *>(Project->FindForm(child)) : nullptr;
    // A child that names no form in the project is skipped and the others are still searched.
    if (!document)
      continue;
    if (document->UsesSubForm(form, graph) || (graph && graph->Contains(form, child)))
      return true;
  }
  return false;
}

// Puts the item itself, with its two other parts empty, before its placements. For Orders and the
// placement "(Lines!Orders%3ASub1!)" this gives "I(Orders!!)I(Lines!Orders%3ASub1!)". The second
// separator is written even when placements is empty.
std::string FormatItemState(const std::string &itemName, const std::string &placements) {
  return "I(" + itemName + "!!)I" + placements;
}

// Takes LF or CR LF as a break. The CR is removed before the test for emptiness, so a line holding
// just a CR is dropped as well: "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> NonEmptyLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

} // namespace bravel::designers
