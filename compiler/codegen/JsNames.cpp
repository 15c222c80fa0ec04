// The name table of generated JavaScript.
#include "compiler/codegen/JsNames.h"

#include <array>

namespace bravel::compiler::codegen {

namespace {

struct TJsNameEntry {
  TJsName Role;
  std::string_view Normal;
  std::string_view Obfuscated;
};

// One row per role, in the enumeration's order; the run-time library and
// module scripts of older builds call these names: never change a form.
constexpr std::array<TJsNameEntry, size_t(TJsName::LastName) + 1> Table{{
    // Obfuscated, "$": joined without it, a class's and a method's compact
    // names could spell another declaration's compact name.
    {TJsName::Separator, "_", "$"},
    {TJsName::SetterPrefix, "SetVal_", "g"},
    {TJsName::GetVal, "GetVal", "h"},
    {TJsName::SetVal, "SetVal", "i"},
    {TJsName::RegisterPrefix, "Register_", "j"},
    {TJsName::InitPrefix, "Init_", "k"},
    {TJsName::Self, "self", "l"},
    {TJsName::DataSuffix, "data", "o"},
    {TJsName::MethodObject, "_o", "_o"},
    {TJsName::MethodName, "_p", "_p"},
    {TJsName::WrapperValue, "v", "v"},
    {TJsName::Result, "result", "p"},
    {TJsName::CreatePrefix, "Create_", "q"},
    {TJsName::IsRegisteredPrefix, "IsRegistered", "za"},
    {TJsName::ClassNameMember, "zb", "zb"},
    {TJsName::ClassFunctionMember, "zc", "zc"},
    {TJsName::DestructorMember, "zd", "zd"},
    {TJsName::Free, "free", "free"},
    {TJsName::RegClasses, "RegClasses", "z1"},
    {TJsName::SMthod, "_SMthod", "z2"},
    {TJsName::IMthod, "_IMthod", "z3"},
    {TJsName::DSet, "_DSet", "zs2"},
    {TJsName::SSet, "_SSet", "zs3"},
    {TJsName::ISet, "_ISet", "zs4"},
    {TJsName::InSet, "_InSet", "zs5"},
    {TJsName::DiffSet, "_DiffSet", "zs6"},
    {TJsName::UnionSet, "_UnionSet", "zs7"},
    {TJsName::IntSet, "_IntSet", "zs8"},
    {TJsName::SubSet, "_SubSet", "zs9"},
    {TJsName::ISetC, "_ISetC", "zs0"},
    {TJsName::GetSetVal, "GetSetVal", "zsa"},
    {TJsName::SupSet, "_SupSet", "zt1"},
    {TJsName::EquSet, "_EquSet", "zt2"},
    {TJsName::ParentClass, "ParentClass", "zt3"},
    {TJsName::AddWrapper, "AddWrapper", "zt6"},
    {TJsName::As, "_AS", "zt8"},
    {TJsName::Is, "_IS", "zt9"},
}};

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < Table.size(); ++i)
    if (size_t(Table[i].Role) != i)
      return false;
  return true;
}
static_assert(RowsInOrder(), "the name table's rows follow TJsName");

} // namespace

std::string_view JsName(TJsName role, bool obfuscated) {
  const TJsNameEntry &entry = Table[size_t(role)];
  return obfuscated ? entry.Obfuscated : entry.Normal;
}

} // namespace bravel::compiler::codegen
