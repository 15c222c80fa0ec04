// The design document of forms and reports.
#include "designers/WebDocument.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Startup.h"
#include "controls/WebControl.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/rtl/SysUtils.h"
#include "project/PageStates.h"

#include <cmath>

namespace bravel::designers {

TWebDocument::TWebDocument() = default;
TWebDocument::~TWebDocument() = default;

void TWebDocument::SetColumnWidth(int32_t value) {
  if (value == FColumnWidth)
    return;
  FColumnWidth = value;
  FColumnSameAsDetail = false;
}

void TWebDocument::SetColumnHeight(int32_t value) {
  if (value == FColumnHeight)
    return;
  FColumnHeight = value;
  FColumnSameAsDetail = false;
}

void TWebDocument::SetColumnSameAsDetail(bool value) {
  if (value == FColumnSameAsDetail)
    return;
  FColumnSameAsDetail = value;
  int32_t width = 0;
  int32_t height = 0;
  if (!value || FLoading || !FFrame || !FFrame->DetailBandSize(width, height))
    return;
  // Stored directly: going through the writers would clear the flag again.
  FColumnWidth = width;
  FColumnHeight = height;
}

void TWebDocument::RenameDataSource(const std::string &oldName, const std::string &newName) {
  if (rtl::SameText(FDataSource, oldName))
    SetDataSource(newName);
}

namespace {

// The design-time controls the document's design owns, in component order.
template <class F> void ForEachOwnedControl(const controls::TBRWinContainer *root, F visit) {
  if (!root)
    return;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (auto *control = dynamic_cast<controls::TBRControl *>(root->Components(i)))
      visit(*control);
}

// A control's HTML header text, for the controls that publish one.
std::string HTMLHeaderOf(const controls::TBRControl &control) {
  const component::TPropertyInfo *property = controls::FindPublishedProperty(control, "HTMLHeader");
  if (!property || !property->Get)
    return {};
  const component::TValue value = property->Get(control);
  const std::string *text = std::get_if<std::string>(&value);
  return text ? *text : std::string();
}

} // namespace

void TWebDocument::RenameHyperLinks(const std::string &oldName, const std::string &newName) {
  ForEachOwnedControl(FRoot, [&](controls::TBRControl &control) {
    if (!project::IsSamePageURL(oldName, control.HyperLink()))
      return;
    control.SetHyperLink(newName.empty() ? std::string() : project::RenamePageInURL(control.HyperLink(), oldName, newName));
  });
}

void TWebDocument::GetClientRect(int32_t designWidth, int32_t designHeight, int &right, int &bottom) {
  right = int(std::nearbyint(designWidth * 96.0 / 25400.0));
  bottom = int(std::nearbyint(designHeight * 96.0 / 25400.0));
}

void TWebDocument::LayoutChanged() {
  if (!FColumnSameAsDetail)
    return;
  SetColumnSameAsDetail(false);
  SetColumnSameAsDetail(true);
}

void TWebDocument::SizeChanged() {
  if (!FLoading && FFrame)
    FFrame->RearrangeBands(false, false);
}

void TWebDocument::ColorChanged() {
  if (!FLoading && FFrame)
    FFrame->Relayout();
}

std::string TWebDocument::GetHyperLinks() const {
  std::string links;
  ForEachOwnedControl(FRoot, [&](const controls::TBRControl &control) {
    if (!control.HyperLink().empty())
      links += (links.empty() ? "" : ",") + control.HyperLink();
  });
  return links;
}

std::string TWebDocument::GetHTMLHeaders() const {
  std::string headers;
  ForEachOwnedControl(FRoot, [&](const controls::TBRControl &control) {
    const std::string header = HTMLHeaderOf(control);
    if (!header.empty())
      headers += (headers.empty() ? "" : "\n") + header;
  });
  return headers;
}

component::TComponent *BandOfComponent(component::TComponent *component) {
  component::TComponent *current = component;
  while (auto *control = dynamic_cast<controls::TBRControl *>(current)) {
    if (const auto *container = dynamic_cast<const controls::TBRCustomContainer *>(control);
        container && container->IsBand())
      return current;
    component::TComponent *parent = control->DesignParent();
    if (!parent)
      return nullptr;
    current = parent;
  }
  return current;
}

} // namespace bravel::designers
