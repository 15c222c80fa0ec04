// The fixed vocabulary of generated JavaScript: helper functions and object
// members, each with its readable and its obfuscated form.
#pragma once

#include <cstdint>
#include <string_view>

namespace bravel::compiler::codegen {

// Roles of the name table, in table order.
enum class TJsName : uint8_t {
  Separator,
  SetterPrefix,
  GetVal,
  SetVal,
  RegisterPrefix,
  InitPrefix,
  Self,
  DataSuffix,
  MethodObject,
  MethodName,
  WrapperValue,
  Result,
  CreatePrefix,
  IsRegisteredPrefix,
  ClassNameMember,
  ClassFunctionMember,
  DestructorMember,
  Free,
  RegClasses,
  SMthod,
  IMthod,
  DSet,
  SSet,
  ISet,
  InSet,
  DiffSet,
  UnionSet,
  IntSet,
  SubSet,
  ISetC,
  GetSetVal,
  SupSet,
  EquSet,
  ParentClass,
  AddWrapper,
  As,
  Is,
  LastName = Is
};

// The form of a role for the naming variant: obfuscated or readable.
std::string_view JsName(TJsName role, bool obfuscated);

} // namespace bravel::compiler::codegen
