// The form item's stored facts.
#include "designers/WebForm.h"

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

} // namespace

TBRWebForm::TBRWebForm(project::TBRProject *project, std::string name)
    : TBRWebDocument(project, std::move(name), project::ikForm) {
  ImageIndex = FormImageIndex;
}

TPageViewMode TBRWebForm::GetViewMode() {
  const int32_t value = FormFact(*this, "FastLookup", "ViewMode");
  return value >= 0 && value <= 2 ? TPageViewMode(value) : TPageViewMode::vmSingle;
}

int32_t TBRWebForm::GetColumnCount() { return FormFact(*this, "FastLookup", "ColumnCount"); }

TContentLayout TBRWebForm::GetContentLayout() {
  const int32_t value = FormFact(*this, "FastLookup", "ContentLayout");
  return value >= 0 && value <= 4 ? TContentLayout(value) : TContentLayout::clHorizontal;
}

std::string TBRWebForm::GetHeaderNavigationBar() { return FormText(*this, "NavigationBars", "HeaderNavigationBar"); }

std::string TBRWebForm::GetFooterNavigationBar() { return FormText(*this, "NavigationBars", "FooterNavigationBar"); }

TBRWebForm *TBRWebForm::FindItemOfOwnKind(const std::string &name) {
  return Project ? dynamic_cast<TBRWebForm *>(Project->FindForm(name)) : nullptr;
}

} // namespace bravel::designers
