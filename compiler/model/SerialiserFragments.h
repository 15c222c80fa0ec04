// The pieces of generated code that convert a published parameter or field
// of a type: the serializer's write and read methods, and the JSON
// conversions.
#pragma once

#include <string>
#include <string_view>

namespace bravel::compiler::model {

class TCodeEntity;

// A primitive the serializer knows (by name), a class, an enumerated type
// or a dynamic list type.
bool IsSerializableType(const TCodeEntity *type);
bool IsNotBooleanTypeName(const TCodeEntity *type);
// "WriteInteger", "WriteObject", ...; empty for a type without one.
std::string GetSerializerWriteMethod(const TCodeEntity *type);
std::string GetSerializerReadMethod(const TCodeEntity *type);
// The JSON value of value: a conversion function applied to it, or value
// itself.
std::string GetJSONWriteExpression(const TCodeEntity *type, std::string_view value);
// The statement that reads the JSON value source into target; classes,
// enumerations, lists and other types are read only when source is not
// nil.
std::string GetJSONReadStatement(const TCodeEntity *type, std::string_view target, std::string_view source);

} // namespace bravel::compiler::model
