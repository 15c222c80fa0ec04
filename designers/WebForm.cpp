// The form's design document and the form item's stored facts.
#include "designers/WebForm.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>
#include <utility>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/NavigationBar.h"
#include "designers/DocumentEvents.h"
#include "designers/ReportPage.h"
#include "designers/WebDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Messages.h"
#include "platform/component/Persistent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::designers {

namespace {

// Gives a form's design document its paging, view-mode and navigation-bar behaviour, and lets the
// project item answer the same questions whether or not the form is open. Every getter of the item
// asks the open surface's form first and falls back to the record's header, where saving has put
// the same facts. The settings travel to and from a design's root through property definers shared
// by the form, by readers that discard them and by readers that write them back. The name tables
// are indexed by enumerator value, so tables, enumerations and the range checks on stored numbers
// have to change together.
constexpr int FormImageIndex = 10;

// Answers 0 both for a record without a header and for a header without the key, so callers cannot
// tell the two apart and must treat 0 as a valid reading.
int32_t FormFact(project::TBRProjectItem &item, const char *section, const char *key) {
  foundation::TXMLIniFile *header = item.Data->GetHeader();
  return header ? header->ReadInteger(section, key, 0) : 0;
}

std::string FormText(project::TBRProjectItem &item, const char *section, const char *key) {
  foundation::TXMLIniFile *header = item.Data->GetHeader();
  return header ? header->ReadString(section, key, "") : std::string();
}

constexpr char BarsSection[] = "NavigationBars";
constexpr char HeaderBarKey[] = "HeaderNavigationBar";
constexpr char FooterBarKey[] = "FooterNavigationBar";

// The bar settings of the design's first band of that kind; empty for the
// default bar or without such a band.
std::string DesignBar(controls::TBRWinContainer &root, controls::TBandType kind) {
  // Walks the root's component list in order and stops at the first match, even when its bar is
  // the default one; a later band of the same kind is not consulted.
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *band = dynamic_cast<const controls::TWebBand *>(root.Components(i));
        band && band->BandTypeValue() == kind)
      return band->NavigationBar() == controls::TNavigationBarBuilder::DefaultSettings() ? std::string()
                                                                                         : band->NavigationBar();
  return {};
}

// Registered one by one as document events in RegisterWebFormClass. IsWebFormPropertyShown
// compares against some of these spellings, so a renamed event must be renamed there too.
constexpr const char *FormEventNames[] = {
    "OnFocus",          "OnBlur",           "OnMouseOut",         "OnMouseOver",           "OnClick",
    "OnDblClick",       "OnMouseDown",      "OnMouseUp",          "OnMouseMove",           "OnContextMenu",
    "OnResize",         "OnScroll",         "OnKeyDown",          "OnKeyUp",               "OnReady",
    "OnShow",           "OnAfterShow",      "OnWriteHistory",     "OnReadHistory",         "OnBeforeDataChange",
    "OnAfterDataChange", "OnBeforeDBNavigate", "OnAfterDBNavigate", "OnBeforeSubmit",      "OnAfterSubmit",
    "OnBeforeRefresh",  "OnAfterRefresh",   "OnBeforeDataModeChange", "OnAfterDataModeChange", "OnClose"};

// Indexed by TPageViewMode, so the order must match the enumeration. RegisterWebFormClass lists
// the same three names again and must be kept in step.
constexpr const char *ViewModeNames[] = {"vmSingle", "vmContinuous", "vmContinuousEditable"};
// Indexed by TContentLayout and used for writing, parsing and registering the enumeration, so a
// new layout needs its name here at the same position.
constexpr const char *ContentLayoutNames[] = {"clHorizontal", "clHorizontalFixed", "clVertical", "clVerticalFixed",
                                              "clFlow"};

// A fact written when it holds something other than the default or the
// record already has the key, so that the header of a form never given
// the setting stays as it was.
void WriteFact(foundation::TXMLIniFile &header, const char *key, int32_t value, int32_t defaultValue) {
  // The existing key matters when a setting returns to its default: with ViewMode stored as 2 and
  // the form set back to 0, skipping the write would leave the 2 for the closed form to read.
  if (value != defaultValue || header.ValueExists("FastLookup", key))
    header.WriteInteger("FastLookup", key, value);
}

} // namespace

// A value beyond the table gives the first name instead of reading past the end.
std::string ViewModeName(TPageViewMode mode) {
  return size_t(mode) < std::size(ViewModeNames) ? ViewModeNames[size_t(mode)] : ViewModeNames[0];
}

std::string ContentLayoutName(TContentLayout layout) {
  return size_t(layout) < std::size(ContentLayoutNames) ? ContentLayoutNames[size_t(layout)] : ContentLayoutNames[0];
}

// Letter case is ignored. On an unknown name the caller's layout is left untouched.
bool ContentLayoutOfName(const std::string &name, TContentLayout &layout) {
  for (size_t i = 0; i < std::size(ContentLayoutNames); ++i)
    if (rtl::SameText(name, ContentLayoutNames[i])) {
      layout = TContentLayout(i);
      return true;
    }
  return false;
}

TWebForm::TWebForm() = default;

void TWebForm::SetViewMode(TPageViewMode mode) {
  // The old mode is kept for the comparisons below, and the field is set first so that the frame
  // already sees the new mode when it is called.
  const TPageViewMode old = FViewMode;
  FViewMode = mode;
  if (Loading() || old == mode)
    return;
  // From vmSingle to vmContinuous neither side is the editable list, so only ViewModeChanged runs;
  // from vmContinuous to vmContinuousEditable the bands are rearranged first and the change is
  // announced after.
  if ((old == TPageViewMode::vmContinuousEditable || mode == TPageViewMode::vmContinuousEditable) && Frame())
    Frame()->RearrangeBands(false, false);
  if (Frame())
    Frame()->ViewModeChanged();
}

void TWebForm::SetPageSize(int32_t records) {
  TWebDocument::SetPageSize(records);
  if (!Loading())
    FMaxRecordsPerPage = -1;
}

int32_t TWebForm::GetPageSize() {
  // With 20 in FMaxRecordsPerPage and a list mode, the first read sets the page size to 20, and
  // SetPageSize then puts the field back to -1, so later reads go straight to the base. During
  // loading the field is not reset, and the value is applied again on the next read.
  if (FViewMode != TPageViewMode::vmSingle && FMaxRecordsPerPage != -1)
    SetPageSize(FMaxRecordsPerPage);
  return TWebDocument::GetPageSize();
}

std::string TWebForm::HeaderNavigationBar() const {
  return Root() ? DesignBar(*Root(), controls::btDocumentHeader) : std::string();
}

std::string TWebForm::FooterNavigationBar() const {
  return Root() ? DesignBar(*Root(), controls::btDocumentFooter) : std::string();
}

// Reading and writing share one definition, so a name cannot differ between the two. The last
// argument of each call decides whether the value is written at all.
void DefineWebFormProperties(component::TFiler &filer, TWebForm &form) {
  filer.DefineProperty(
      "ColumnCount",
      [&form](component::TBinaryReader &reader) { form.SetColumnCount(int32_t(reader.ReadInteger())); },
      [&form](component::TBinaryWriter &writer) { writer.WriteInteger(form.ColumnCount()); },
      form.ColumnCount() != 1);
  filer.DefineProperty(
      "ContentLayout",
      [&form](component::TBinaryReader &reader) {
        TContentLayout layout = TContentLayout::clHorizontal;
        // An unknown name raises a read error before the setter is reached, so the form never
        // takes a layout the design did not spell correctly.
        if (!ContentLayoutOfName(reader.ReadIdentOrString(), layout))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        form.SetContentLayout(layout);
      },
      [&form](component::TBinaryWriter &writer) { writer.WriteIdent(ContentLayoutName(form.ContentLayout())); },
      form.ContentLayout() != TContentLayout::clHorizontal);
}

void SkipDesignRootProperties(component::TFiler &filer) {
  // Throwaway receivers for the settings of forms and reports alike: the values are read into them
  // and vanish when the function returns.
  TWebForm form;
  DefineWebFormProperties(filer, form);
  DefineWebDocumentProperties(filer, form);
  TReportPageSettings page;
  bool stored = false;
  DefineReportPageProperties(filer, page, stored);
  TDocumentEventHandlers handlers;
  DefineDocumentEvents(filer, handlers);
}

void RegisterWebFormClass() {
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TWebForm"))
    return;
  // The base class has to be registered first, because it is looked up below as the parent of
  // TWebForm.
  RegisterWebDocumentClass();
  const component::TEnumInfo &modes =
      registry.RegisterEnum("TPageViewMode", {"vmSingle", "vmContinuous", "vmContinuousEditable"});
  // A copy of the table, since the registry takes the vector over by move.
  std::vector<std::string> layouts(std::begin(ContentLayoutNames), std::end(ContentLayoutNames));
  const component::TEnumInfo &layout = registry.RegisterEnum("TContentLayout", std::move(layouts));
  component::TClassInfo &cls =
      registry.Register<TWebForm>("TWebForm", registry.FindClass("TWebDocument"), nullptr);
  component::TPropertyInfo &mode = component::AddProperty(cls, "ViewMode", component::TPropertyKind::pkEnum,
                                                          &TWebForm::ViewMode, &TWebForm::SetViewMode, &modes);
  mode.HasDefault = true;
  component::TPropertyInfo &content = component::AddProperty(
      cls, "ContentLayout", component::TPropertyKind::pkEnum, &TWebForm::ContentLayout, &TWebForm::SetContentLayout,
      &layout);
  content.HasDefault = true;
  // The form's own events in the browser: their handlers are the root's in
  // the design.
  for (const char *event : FormEventNames)
    AddDocumentEvent(cls, event);
}

bool IsWebFormPropertyShown(const TWebForm &form, std::string_view name) {
  // Never shown: the column geometry follows the detail band, the editor
  // form and the colour are the environment's.
  static constexpr const char *Never[] = {"EditorForm",  "ColumnSpacing",      "ColumnWidth",       "ColumnHeight",
                                          "ColumnLayout", "ColumnSameAsDetail", "GroupKeepTogether", "Color"};
  // Settings a save does not keep yet (neither the record's facts nor the
  // design's root hold them): typed in, they would be lost.
  static constexpr const char *NotKept[] = {"SQLFilter", "SpecialBinding", "States",          "Parameters",
                                            "MaxRecordsPerGroup", "MaxRecordsPerPage",
                                            "BrowserHistory", "HorizontalPlacement", "VerticalPlacement"};
  // The data source is chosen through the data-source action.
  if (rtl::SameText(name, "DataSource"))
    return false;
  // Compares without regard to letter case, as the property names themselves are compared.
  const auto holds = [name](const auto &names) {
    return std::any_of(std::begin(names), std::end(names), [name](const char *n) { return rtl::SameText(n, name); });
  };
  if (holds(Never) || holds(NotKept))
    return false;
  // Columns and the data mode's events belong to the list modes; the data
  // mode only changes in an editable list.
  static constexpr const char *ListOnly[] = {"ColumnCount", "ContentLayout"};
  static constexpr const char *EditableOnly[] = {"OnBeforeDataModeChange", "OnAfterDataModeChange"};
  // Reached only by names that passed the lists above, which hold in every mode. ColumnCount, for
  // example, is hidden in vmSingle alone, OnBeforeDataModeChange in both modes that are not
  // editable.
  switch (form.ViewMode()) {
  case TPageViewMode::vmSingle:
    return !holds(ListOnly) && !holds(EditableOnly);
  case TPageViewMode::vmContinuous:
    return !holds(EditableOnly);
  case TPageViewMode::vmContinuousEditable:
    break;
  }
  // A name in none of the lists is shown, so a new property appears in the inspector unless it is
  // added to one of them.
  return true;
}

TDesignRootSettings::TDesignRootSettings() {
  // Taken as stored: a paper size sets no lengths, an orientation swaps none.
  Page.Loading = true;
  Form.SetLoading(true);
}

// The calls stand in the order the groups are written, so swapping two of them changes the bytes
// of a saved design in which nothing was edited.
void TDesignRootSettings::DefineProperties(component::TFiler &filer) {
  DefineReportPageProperties(filer, Page, PageStored);
  DefineDocumentEvents(filer, Handlers);
  DefineWebDocumentProperties(filer, Form);
  DefineWebFormProperties(filer, Form);
}

TBRWebForm::TBRWebForm(project::TBRProject *project, std::string name)
    : TBRWebDocument(project, std::move(name), project::ikForm) {
  ImageIndex = FormImageIndex;
}

// The surface is tested first, so the document is asked for only while an editor has one; a
// document of another class also gives nullptr.
TWebForm *TBRWebForm::GetForm() { return Surface() ? dynamic_cast<TWebForm *>(GetDocument()) : nullptr; }

TPageViewMode TBRWebForm::GetViewMode() {
  if (TWebForm *form = GetForm())
    return form->ViewMode();
  const int32_t value = FormFact(*this, "FastLookup", "ViewMode");
  // The 2 is the number of the last view mode. A stored 3 reads as vmSingle, and a mode appended
  // to the enumeration needs this bound raised.
  return value >= 0 && value <= 2 ? TPageViewMode(value) : TPageViewMode::vmSingle;
}

int32_t TBRWebForm::GetColumnCount() {
  if (TWebForm *form = GetForm())
    return form->ColumnCount();
  // A closed form whose record lacks the key answers 0 columns, not 1, so callers have to accept
  // 0.
  return FormFact(*this, "FastLookup", "ColumnCount");
}

TContentLayout TBRWebForm::GetContentLayout() {
  if (TWebForm *form = GetForm())
    return form->ContentLayout();
  const int32_t value = FormFact(*this, "FastLookup", "ContentLayout");
  // The 4 is the number of clFlow, the last layout; the bound moves with the enumeration.
  return value >= 0 && value <= 4 ? TContentLayout(value) : TContentLayout::clHorizontal;
}

void TBRWebForm::SaveToRecord() {
  TBRWebDocument::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  TWebForm *form = GetForm();
  // Without an open form and its root there is nothing newer than the record, so the stored facts
  // stay as they are.
  if (!header || !form || !form->Root())
    return;
  WriteFact(*header, "ViewMode", int32_t(form->ViewMode()), 0);
  // Written every time, unlike its neighbours, so a record saved with its form open holds a column
  // count even when it is 1.
  header->WriteInteger("FastLookup", "ColumnCount", form->ColumnCount());
  WriteFact(*header, "ContentLayout", int32_t(form->ContentLayout()), 0);
  const std::pair<const char *, std::string> bars[] = {{HeaderBarKey, form->HeaderNavigationBar()},
                                                        {FooterBarKey, form->FooterNavigationBar()}};
  for (const auto &[key, bar] : bars) {
    // Deleting the key keeps a bar that was reset to the default, or whose band was removed, from
    // being reported once the form is closed.
    if (bar.empty())
      header->DeleteKey(BarsSection, key);
    else
      header->WriteString(BarsSection, key, bar);
  }
}

std::string TBRWebForm::GetHeaderNavigationBar() {
  if (TWebForm *form = GetForm())
    return form->HeaderNavigationBar();
  return FormText(*this, BarsSection, HeaderBarKey);
}

std::string TBRWebForm::GetFooterNavigationBar() {
  if (TWebForm *form = GetForm())
    return form->FooterNavigationBar();
  return FormText(*this, BarsSection, FooterBarKey);
}

TBRWebForm *TBRWebForm::FindItemOfOwnKind(const std::string &name) {
  // An item found under the name but of another class gives nullptr, as does a form item without a
  // project.
  return Project ? dynamic_cast<TBRWebForm *>(Project->FindForm(name)) : nullptr;
}

} // namespace bravel::designers
