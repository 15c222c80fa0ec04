// Serializer methods and JSON conversions by type.
#include "compiler/model/SerialiserFragments.h"

#include "compiler/model/ClassEntities.h"
#include "compiler/model/TypeChecker.h"
#include "platform/rtl/SysUtils.h"

#include <initializer_list>

namespace bravel::compiler::model {

namespace {

// Picks the names and builds the text of generated code that moves a value of a given type through
// the serializer or JSON. Serializer methods are looked up first by the type's name, in a table,
// and then by its entity kind. The JSON functions don't use that table: they run their own chain
// of name, type-checker and kind tests, where the first match wins. Nothing here changes an entity
// or keeps state; the results are plain strings for the caller to place in its output.
struct TSerializerRow {
  std::initializer_list<const char *> Names;
  const char *Write;
  const char *Read;
};

// Names must stay unique across the rows, since the search stops at the first match. Case doesn't
// matter.
const TSerializerRow SerializerRows[] = {
    {{"tdatetime"}, "WriteDateTime", "ReadDateTime"},
    {{"tdate"}, "WriteDate", "ReadDate"},
    {{"ttime"}, "WriteTime", "ReadTime"},
    {{"integer", "int", "cardinal", "shortint", "smallint", "longint", "byte", "word", "smallword", "longword"},
     "WriteInteger",
     "ReadInteger"},
    {{"int64"}, "WriteInt64", "ReadInt64"},
    {{"char", "widechar", "tstring", "string", "shortstring", "ansistring", "widestring"}, "WriteString", "ReadString"},
    {{"real", "double", "extended", "comp"}, "WriteDouble", "ReadDouble"},
    {{"real48", "single"}, "WriteFloat", "ReadFloat"},
    {{"currency"}, "WriteCurrency", "ReadCurrency"},
    {{"bool", "boolean", "bytebool", "wordbool", "longbool"}, "WriteBoolean", "ReadBoolean"},
};

std::string NameOf(const TCodeEntity *type) {
  const auto *declaration = EntityAs<TDeclaration>(type);
  return declaration ? declaration->GetName() : std::string();
}

bool Named(const TCodeEntity *type, std::string_view name) { return rtl::SameText(NameOf(type), name); }

// The result points into the static table, so it stays valid and needs no freeing. A type without
// a name matches no row.
const TSerializerRow *RowOf(const TCodeEntity *type) {
  const std::string name = NameOf(type);
  for (const TSerializerRow &row : SerializerRows)
    for (const char *known : row.Names)
      if (rtl::SameText(name, known))
        return &row;
  return nullptr;
}

// Compares the kind for equality, so an entity with another kind doesn't match even if its class
// derives from the wanted one. Nil gives false.
bool IsExactly(const TCodeEntity *type, TEntityKind kind) { return type && type->GetEntityKind() == kind; }

std::string Method(const TCodeEntity *type, bool write) {
  // The name goes before the kind: a class declaration named "Currency" gets WriteCurrency, not
  // WriteObject.
  if (const TSerializerRow *row = RowOf(type))
    return write ? row->Write : row->Read;
  if (IsExactly(type, TEntityKind::ClassDeclaration))
    return Named(type, "TStringList") ? (write ? "WriteStrings" : "ReadStrings")
                                      : (write ? "WriteObject" : "ReadObject");
  if (IsExactly(type, TEntityKind::EnumeratedTypeDeclaration))
    return write ? "WriteEnum" : "ReadEnum";
  if (IsExactly(type, TEntityKind::DynaListTypeDeclaration))
    return write ? "WriteEncodedArray" : "ReadEncodedArray";
  return {};
}

// The text with each "%s" replaced by the next argument.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (size_t at = 0; at < pattern.size(); ++at) {
    // Only the pattern is scanned, so a "%s" inside an argument is copied as it stands. Once the
    // arguments run out, a further "%s" stays in the text.
    if (pattern.substr(at, 2) == "%s" && next != arguments.end()) {
      text += *next++;
      // Skips the "s"; the loop's own step skips the "%".
      ++at;
    } else {
      text += pattern[at];
    }
  }
  return text;
}

} // namespace

// Accepts the same cases as Method. A kind added to one must be added to the other, or a type
// reported as serializable would get an empty method name.
bool IsSerializableType(const TCodeEntity *type) {
  return RowOf(type) || IsExactly(type, TEntityKind::ClassDeclaration) ||
         IsExactly(type, TEntityKind::EnumeratedTypeDeclaration) ||
         IsExactly(type, TEntityKind::DynaListTypeDeclaration);
}

// Tests the one name only: "bytebool" answers true here although its table row uses WriteBoolean.
bool IsNotBooleanTypeName(const TCodeEntity *type) { return !Named(type, "boolean"); }

std::string GetSerializerWriteMethod(const TCodeEntity *type) { return Method(type, true); }

std::string GetSerializerReadMethod(const TCodeEntity *type) { return Method(type, false); }

std::string GetJSONWriteExpression(const TCodeEntity *type, std::string_view value) {
  std::string function;
  if (Named(type, "tdatetime"))
    function = "DateTimeToJSONString";
  else if (Named(type, "tdate"))
    function = "DateToJSONString";
  else if (Named(type, "ttime"))
    function = "TimeToJSONString";
  else if (IsExactly(type, TEntityKind::ClassDeclaration))
    function = Named(type, "TStringList") ? "CreateJSONStrings" : "CreateJSONObject";
  else if (IsExactly(type, TEntityKind::EnumeratedTypeDeclaration))
    function = "Ord";
  else if (IsExactly(type, TEntityKind::DynaListTypeDeclaration))
    function = "CreateJSONList";
  // Numbers, strings and booleans get here without a function, and the value goes out unchanged.
  if (function.empty())
    return std::string(value);
  return function + "(" + std::string(value) + ")";
}

std::string GetJSONReadStatement(const TCodeEntity *type, std::string_view target, std::string_view source) {
  // The guard ends in a line break and indent, so the one statement appended to it becomes the
  // body of the If.
  const std::string guard = "If " + std::string(source) + " <> Nil Then\r\n    ";
  const char *plain = nullptr;
  if (Named(type, "tdatetime"))
    plain = "%s := JSONObjectToDateTime(TJSONObject(%s));";
  else if (Named(type, "tdate"))
    plain = "%s := JSONObjectToDate(TJSONObject(%s));";
  else if (Named(type, "ttime"))
    plain = "%s := JSONObjectToTime(TJSONObject(%s));";
  else if (TTypeChecker::IsChar(type))
    plain = "%s := JSONObjectToChar(TJSONObject(%s));";
  else if (TTypeChecker::IsString(type) || Named(type, "string"))
    plain = "%s := JSONObjectToString(TJSONObject(%s));";
  else if (TTypeChecker::IsBoolean(type))
    plain = "%s := JSONObjectToBoolean(TJSONObject(%s));";
  else if (TTypeChecker::IsReal(type))
    plain = "%s := JSONObjectToDouble(TJSONObject(%s));";
  else if (TTypeChecker::IsInteger(type))
    plain = "%s := JSONObjectToInteger(TJSONObject(%s));";
  // These conversions get no nil guard: the call is generated even for a nil source.
  if (plain)
    return Format(plain, {target, source});
  // The reader procedures take the source first, the reverse of the assignments. With target FItem
  // and source V, a class gives "ReadJSONObject(V As TJSONObject, FItem);" after the guard.
  if (IsExactly(type, TEntityKind::ClassDeclaration))
    return guard + Format(Named(type, "TStringList") ? "ReadJSONStrings(%s As TJSONList, %s);"
                                                     : "ReadJSONObject(%s As TJSONObject, %s);",
                          {source, target});
  // Casts the stored number back to the enumeration, the counterpart of the Ord written by
  // GetJSONWriteExpression.
  if (IsExactly(type, TEntityKind::EnumeratedTypeDeclaration))
    return guard + Format("%s := %s(%s.Value);",
                          {target, static_cast<const TDeclaration *>(type)->GetTargetName(true, false), source});
  if (IsExactly(type, TEntityKind::DynaListTypeDeclaration))
    return guard + Format("ReadJSONList(%s As TJSONList, %s);", {source, target});
  return guard + Format("%s := %s.Value;", {target, source});
}

} // namespace bravel::compiler::model
