// The form item's stored facts.
#include "designers/WebForm.h"

#include <utility>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/NavigationBar.h"
#include "designers/WebDocument.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::designers {

namespace {

constexpr int FormImageIndex = 10;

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
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (auto *band = dynamic_cast<const controls::TWebBand *>(root.Components(i));
        band && band->BandTypeValue() == kind)
      return band->NavigationBar() == controls::TNavigationBarBuilder::DefaultSettings() ? std::string()
                                                                                         : band->NavigationBar();
  return {};
}

} // namespace

TBRWebForm::TBRWebForm(project::TBRProject *project, std::string name)
    : TBRWebDocument(project, std::move(name), project::ikForm) {
  ImageIndex = FormImageIndex;
}

TPageViewMode TBRWebForm::GetViewMode() {
  const int32_t value = Surface() && OpenViewMode() >= 0 ? OpenViewMode() : FormFact(*this, "FastLookup", "ViewMode");
  return value >= 0 && value <= 2 ? TPageViewMode(value) : TPageViewMode::vmSingle;
}

int32_t TBRWebForm::GetColumnCount() {
  if (TWebDocument *document = Surface() ? GetDocument() : nullptr)
    return document->ColumnCount();
  return FormFact(*this, "FastLookup", "ColumnCount");
}

TContentLayout TBRWebForm::GetContentLayout() {
  const int32_t value = FormFact(*this, "FastLookup", "ContentLayout");
  return value >= 0 && value <= 4 ? TContentLayout(value) : TContentLayout::clHorizontal;
}

void TBRWebForm::SaveToRecord() {
  TBRWebDocument::SaveToRecord();
  foundation::TXMLIniFile *header = Data->GetHeader();
  controls::TBRWinContainer *root = Surface() ? Surface()->DesignRoot() : nullptr;
  if (!header || !root)
    return;
  if (TWebDocument *document = GetDocument())
    header->WriteInteger("FastLookup", "ColumnCount", document->ColumnCount());
  // The view mode the parameters dialog gave.
  if (OpenViewMode() >= 0)
    header->WriteInteger("FastLookup", "ViewMode", OpenViewMode());
  const std::pair<const char *, controls::TBandType> bars[] = {{HeaderBarKey, controls::btDocumentHeader},
                                                                {FooterBarKey, controls::btDocumentFooter}};
  for (auto [key, kind] : bars) {
    const std::string bar = DesignBar(*root, kind);
    if (bar.empty())
      header->DeleteKey(BarsSection, key);
    else
      header->WriteString(BarsSection, key, bar);
  }
}

std::string TBRWebForm::GetHeaderNavigationBar() {
  if (controls::TBRWinContainer *root = Surface() ? Surface()->DesignRoot() : nullptr)
    return DesignBar(*root, controls::btDocumentHeader);
  return FormText(*this, BarsSection, HeaderBarKey);
}

std::string TBRWebForm::GetFooterNavigationBar() {
  if (controls::TBRWinContainer *root = Surface() ? Surface()->DesignRoot() : nullptr)
    return DesignBar(*root, controls::btDocumentFooter);
  return FormText(*this, BarsSection, FooterBarKey);
}

TBRWebForm *TBRWebForm::FindItemOfOwnKind(const std::string &name) {
  return Project ? dynamic_cast<TBRWebForm *>(Project->FindForm(name)) : nullptr;
}

} // namespace bravel::designers
