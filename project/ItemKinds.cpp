// Kind tables and storage keys.
#include "project/ItemKinds.h"

#include <array>

#include "database/FileSystemStorage.h"
#include "foundation/SystemNames.h"

namespace bravel::project {

namespace {
// Turns item kind numbers into texts, project list indexes and storage keys. The four text
// functions read one table through Texts, whose nullptr for a kind out of range they turn into an
// empty string. MakeStorageKey checks the name before it joins the extension to it.
struct TKindTexts {
  const char *Name, *Caption, *Plural, *Frame;
};
// Indexed by TItemKind, so the rows must follow the enum. A kind counted in ItemKindCount without
// a row here would hold null pointers, from which no std::string can be made.
constexpr std::array<TKindTexts, ItemKindCount> KindTexts{{
    {"Table", "Table", "Tables", "Table"},
    {"Query", "Query", "Queries", "Query"},
    {"Form", "Form", "Forms", "Form"},
    {"Report", "Report", "Reports", "Report"},
    {"WebMethod", "Web Method", "Web Methods", "WebMethod"},
    {"Module", "Module", "Modules", "Code"},
    {"Project", "Project", "Projects", "Project"},
    {"Generic", "Generic", "Generic", ""},
    {"Page", "Page", "Pages", ""},
    {"Widget", "Widget", "Widgets", "Widget"},
    {"", "", "", ""},
}};

const TKindTexts *Texts(int kind) {
  return kind >= 0 && kind < ItemKindCount ? &KindTexts[size_t(kind)] : nullptr;
}
} // namespace

std::string ItemKindNames(int kind) { return Texts(kind) ? Texts(kind)->Name : ""; }
std::string ItemKindCaptions(int kind) { return Texts(kind) ? Texts(kind)->Caption : ""; }
std::string ItemKindPluralCaptions(int kind) { return Texts(kind) ? Texts(kind)->Plural : ""; }
std::string ItemKindFrameName(int kind) { return Texts(kind) ? Texts(kind)->Frame : ""; }

int ItemListIndex(int kind) {
  // List numbers differ from kind numbers: ikReport is kind 3 in list 2, ikForm kind 2 in list 3.
  switch (kind) {
  case ikTable: return 0;
  case ikQuery: return 1;
  case ikReport: return 2;
  case ikForm: return 3;
  case ikPage: return 4;
  case ikModule: return 5;
  case ikWebMethod: return 6;
  case ikWidget: return 7;
  default: return -1;
  }
}

std::string MakeStorageKey(int kind, const std::string &name) {
  // The key names the item's file in the project folder: a name that would
  // climb out of it never becomes one.
  database::CheckItemKey(name);
  std::string extension;
  foundation::ItemKindExtension(uint8_t(kind), extension);
  return name + "." + extension;
}

} // namespace bravel::project
