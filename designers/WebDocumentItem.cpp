// Forms' and reports' facts, open or closed, and the embedding graph.
#include "designers/WebDocumentItem.h"

#include <algorithm>
#include <cmath>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/FormSection.h"
#include "controls/Startup.h"
#include "controls/SubForm.h"
#include "designers/WebDocument.h"
#include "designers/WebForm.h"
#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::designers {

namespace {

constexpr const char *FastLookup = "FastLookup";
// The stored parameter list: "DocumentWebParameters" and its entries.
constexpr const char *ParametersPrefix = "Document";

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
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (auto *subForm = dynamic_cast<controls::TWebSubForm *>(root->Components(i)))
      subForms.push_back(subForm);
  return subForms;
}

const char *ViewModeName(TPageViewMode mode) {
  switch (mode) {
  case TPageViewMode::vmSingle:
    return "vmSingle";
  case TPageViewMode::vmContinuous:
    return "vmContinuous";
  case TPageViewMode::vmContinuousEditable:
    return "vmContinuousEditable";
  }
  return "vmSingle";
}

const char *ContentLayoutName(TContentLayout layout) {
  switch (layout) {
  case TContentLayout::clHorizontal:
    return "clHorizontal";
  case TContentLayout::clHorizontalFixed:
    return "clHorizontalFixed";
  case TContentLayout::clVertical:
    return "clVertical";
  case TContentLayout::clVerticalFixed:
    return "clVerticalFixed";
  case TContentLayout::clFlow:
    return "clFlow";
  }
  return "clHorizontal";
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

} // namespace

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

TBRWebDocument::TBRWebDocument(project::TBRProject *project, std::string name, uint8_t kind)
    : TBRDesignedForm(project, std::move(name), kind) {}

std::string TBRWebDocument::OpenOrStored(const char *key, std::string (TBRWebDocument::*open)()) {
  if (Surface())
    return (this->*open)();
  foundation::TXMLIniFile *header = Data->GetHeader();
  return header ? header->ReadString(FastLookup, key, "") : std::string();
}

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
    text += (text.empty() ? "" : "\n") + controls::FormatSubFormInfo(record);
  }
  return text;
}

std::string TBRWebDocument::OpenHyperLinks() {
  TWebDocument document;
  document.SetRoot(Surface()->DesignRoot());
  return document.GetHyperLinks();
}

std::string TBRWebDocument::GetChildForms() { return OpenOrStored("ChildForms", &TBRWebDocument::OpenChildForms); }

std::string TBRWebDocument::GetSubForms() { return OpenOrStored("SubForms", &TBRWebDocument::OpenSubForms); }

std::string TBRWebDocument::GetHyperLinks() { return OpenOrStored("HyperLinks", &TBRWebDocument::OpenHyperLinks); }

void TBRWebDocument::OpenParameters(foundation::TWebParameterList &list) {
  auto *form = dynamic_cast<TBRWebForm *>(this);
  if (!form)
    return;
  // No surface holds the view settings yet: they are the record's.
  const TPageViewMode mode = form->GetViewMode();
  list.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", ViewModeName(mode),
                    "Form data display mode", "");
  if (mode == TPageViewMode::vmContinuous || mode == TPageViewMode::vmContinuousEditable) {
    list.AddParameter(foundation::wpkDataSource, "ColumnCount", "Integer", "In",
                      std::to_string(form->GetColumnCount()), "Column Count", "");
    list.AddParameter(foundation::wpkDataSource, "ContentLayout", "String", "In",
                      ContentLayoutName(form->GetContentLayout()), "Form data content layout", "");
  }
}

void TBRWebDocument::GetParameters(foundation::TWebParameterList &list) {
  list.Clear();
  if (Surface()) {
    OpenParameters(list);
    return;
  }
  if (foundation::TXMLIniFile *header = Data->GetHeader())
    list.LoadFromIni(*header, ParametersPrefix);
}

void TBRWebDocument::SaveToRecord() {
  TBRDesignedForm::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  if (!header || !Surface())
    return;
  header->WriteString(FastLookup, "ChildForms", OpenChildForms());
  header->WriteString(FastLookup, "SubForms", OpenSubForms());
  header->WriteString(FastLookup, "HyperLinks", OpenHyperLinks());
  foundation::TWebParameterList parameters;
  OpenParameters(parameters);
  parameters.SaveToIni(*header, ParametersPrefix);
}

TBRWebDocument *TBRWebDocument::FindItemOfOwnKind(const std::string &name) {
  if (!Project)
    return nullptr;
  return dynamic_cast<TBRWebDocument *>(Kind == project::ikReport ? Project->FindReport(name)
                                                                   : Project->FindForm(name));
}

std::string TBRWebDocument::GetSubFormPlacements() {
  if (FInSubFormPlacements)
    return {};
  TFlagScope guard(FInSubFormPlacements);
  std::string text;
  for (const std::string &line : NonEmptyLines(GetSubForms())) {
    controls::TSubFormInfoRec record;
    if (!controls::ParseSubFormInfo(line, record))
      continue;
    if (!text.empty())
      text += "I";
    text += "(" + record.Form + "!" + GetName() + "%3A" + record.Name + "!" + foundation::URLEncode(record.Params) +
            ")";
    auto *form = Project ? dynamic_cast<TBRWebDocument *>(Project->FindForm(record.Form)) : nullptr;
    if (form) {
      const std::string inner = form->GetSubFormPlacements();
      if (!inner.empty())
        text += "I" + inner;
    }
  }
  return text;
}

bool TBRWebDocument::UsesSubForm(const std::string &form, const TPagesFormsGraph *graph) {
  if (FInUsesSubForm)
    return false;
  if (graph && graph->Contains(form, GetName()))
    return true;
  TFlagScope guard(FInUsesSubForm);
  const std::vector<std::string> children = CommaParts(GetChildForms());
  for (const std::string &child : children)
    if (rtl::SameText(child, form))
      return true;
  for (const std::string &child : children) {
    auto *document = Project ? dynamic_cast<TBRWebDocument *>(Project->FindForm(child)) : nullptr;
    if (!document)
      continue;
    if (document->UsesSubForm(form, graph) || (graph && graph->Contains(form, child)))
      return true;
  }
  return false;
}

std::string FormatItemState(const std::string &itemName, const std::string &placements) {
  return "I(" + itemName + "!!)I" + placements;
}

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
