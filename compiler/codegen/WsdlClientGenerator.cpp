// The client units of an imported web service (see WsdlClientGenerator.h).
// Every text that comes from the document (addresses, actions, namespaces,
// XML names) reaches the unit only inside a Pascal string literal.
#include "compiler/codegen/WsdlClientGenerator.h"

#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace bravel::compiler::codegen {

namespace {

// The two halves of a section heading in the generated unit. The callers put a name between them,
// so a service named Orders gives a Pascal comment in braces with OrdersSoapIntf in the middle.
constexpr const char *Separator = "{.................... ";
constexpr const char *SeparatorEnd = " ....................}";
// Name of the local Integer that an enumeration read needs in the generated routine. ReadCall
// writes the statements that use it, while Procedure and WriteMethod write its declaration, so
// these places must go on sharing this constant.
constexpr const char *OrdinalVariable = "_Ordinal";

// A code name as a name of the unit: quoted when it holds characters that
// no identifier does.
std::string QuoteName(const std::string &name) {
  // Order-Line comes back in double quotes, OrderLine unchanged. Braces are not in the set, so an
  // annotated name such as String{base64Binary} stays unquoted, and CastName can later cut it at
  // the brace.
  if (name.find_first_of(" $-.~") == std::string::npos)
    return name;
  return "\"" + name + "\"";
}

// Fills with blanks on the right and never shortens the text. The comparison comes before the
// subtraction because both sizes are unsigned: a text longer than the width would otherwise wrap
// round to a huge count. Pad("Id", 5) gives Id and three blanks.
std::string Pad(const std::string &text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Int64 is missing from the list on purpose of the callers: SimpleWord gives it a word of its own,
// and NilValue adds it back beside the integers.
bool IsInteger(const std::string &code) {
  static const char *const Names[] = {"byte", "shortint", "word", "smallint", "integer", "longint", "cardinal"};
  return std::any_of(std::begin(Names), std::end(Names), [&code](const char *name) { return rtl::SameText(code, name); });
}

// The word of the serializer calls for a simple code type; empty for none.
std::string SimpleWord(const std::string &code) {
  const std::string lower = rtl::LowerCase(code);
  if (IsInteger(lower))
    return "Integer";
  if (lower.rfind("double", 0) == 0)
    return "Double";
  if (lower == "single")
    return "Float";
  if (lower == "boolean")
    return "Boolean";
  if (lower == "int64")
    return "Int64";
  if (lower == "tdatetime")
    return "DateTime";
  if (lower == "tdate")
    return "Date";
  if (lower == "ttime")
    return "Time";
  // The brace is part of the prefix, so String{base64Binary} is a string while a name such as
  // StringTable is not. The test for double above has no such brace and accepts whatever follows
  // the word.
  if (lower == "string" || lower.rfind("string{", 0) == 0)
    return "String";
  return {};
}

// Gives the word that WriteCall and ReadCall append to Write or Read. A simple type is looked up
// by its own name first and then by its base: a type TAmount based on Double is unknown by name
// and yields Double through the base. A null type, an undefined one and a simple type unknown by
// both names end as String, so the result is never empty.
std::string KindWord(const TWsdlType *type) {
  if (!type)
    return "String";
  switch (type->Kind) {
  case TWsdlTypeKind::Undefined: return "String";
  case TWsdlTypeKind::Strings: return "Strings";
  case TWsdlTypeKind::Enumeration: return "Enum";
  case TWsdlTypeKind::Object: return "Object";
  case TWsdlTypeKind::Array: return "Array";
  case TWsdlTypeKind::Simple: break;
  }
  std::string word = SimpleWord(type->Name);
  if (word.empty())
    word = SimpleWord(type->BaseName);
  return word.empty() ? "String" : word;
}

// The value that marks an absent value of a simple type; empty for none.
std::string NilValue(const std::string &code) {
  const std::string lower = rtl::LowerCase(code);
  // The groups are wider than those of SimpleWord: all integer widths and Int64 share one marker,
  // as do Single with Double and the three date and time types. The result is Pascal source text
  // that goes unchanged to the right of an assignment.
  if (IsInteger(lower) || lower == "int64")
    return "NilInteger";
  if (lower.rfind("double", 0) == 0 || lower == "single")
    return "NilReal";
  if (lower == "boolean")
    return "Boolean(NilBoolean)";
  if (lower == "tdatetime" || lower == "tdate" || lower == "ttime")
    return "NilDateTime";
  if (lower == "string" || lower.rfind("string{", 0) == 0)
    return "NilString";
  return {};
}

// The type must not be null; the caller skips fields without one. The own name is tried before the
// base name, as in KindWord. When neither is known the result is empty and the caller writes no
// assignment.
std::string NilValueOf(const TWsdlType *type) {
  std::string value = NilValue(type->Name);
  return value.empty() ? NilValue(type->BaseName) : value;
}

// Common base of the two unit writers. A derived Generate walks the document once per section and
// appends lines to FOut from top to bottom; Text then returns what has been gathered. The document
// is held by reference and the type pointers passed around point into it, so it has to outlive the
// writer and stay unchanged while the unit is written. A writer serves one unit, since nothing
// clears FOut.
class TClientWriter {
public:
  explicit TClientWriter(const TWsdlImportDocument &document) : FDoc(document) {}

  std::string Text() const { return FOut.str(); }

protected:
  const TWsdlImportDocument &FDoc;
  std::ostringstream FOut;
  // Nesting depth of the generated code, four blanks a step. Calls of Indent and Outdent have to
  // balance: Line converts the level to an unsigned size, so a negative level would ask for an
  // enormous string.
  int FLevel = 0;

  // An empty text gives a bare line end without trailing blanks, whatever the level. Line ends are
  // written as CR LF here, so texts passed in should not bring their own.
  void Line(const std::string &text = std::string()) {
    if (!text.empty())
      FOut << std::string(size_t(FLevel) * 4, ' ') << text;
    FOut << "\r\n";
  }
  void Indent() { ++FLevel; }
  void Outdent() { --FLevel; }

  // The built-in types come first in FDoc.Types, so starting at BuiltInCount leaves just those of
  // the imported document, in their stored order. The pointers are borrowed from the document.
  // With built-in types alone the list is empty.
  std::vector<const TWsdlType *> UserTypes() const {
    std::vector<const TWsdlType *> types;
    for (size_t i = FDoc.BuiltInCount(); i < FDoc.Types.size(); ++i)
      types.push_back(FDoc.Types[i].get());
    return types;
  }

  // Web methods count as well, because the client classes are themselves declarations of the Type
  // section. Both Generate methods ask this for the interface and again for the implementation, so
  // the two halves are written or left out together.
  bool HasTypes() const { return FDoc.Types.size() > FDoc.BuiltInCount() || !FDoc.WebMethods.empty(); }

  static size_t Longest(const std::vector<std::string> &names) {
    size_t longest = 0;
    for (const std::string &name : names)
      longest = std::max(longest, name.size());
    return longest;
  }

  // Each line of the text gets its own comment mark, because such a comment ends with its line.
  // Trimming also removes the CR that getline leaves from a CR LF ending. An empty text writes
  // nothing.
  void WriteDocumentation(const TWsdlType *type) {
    std::istringstream lines(type->Documentation);
    for (std::string line; std::getline(lines, line);)
      Line("// " + rtl::Trim(line));
  }

  // Steps the browser side shares -----------------------------------------------

  void WriteUndefinedTypes() {
    bool wrote = false;
    for (const TWsdlType *type : UserTypes())
      if (type->Kind == TWsdlTypeKind::Undefined) {
        Line("// undefined Type \"" + type->Name + "\"");
        // A plain undefined name becomes an alias of String, which fits the WriteString and
        // ReadString calls made for this kind. An annotated name that begins with string and a
        // brace gets the remark alone, since it is already a form of String.
        if (rtl::LowerCase(type->Name).rfind("string{", 0) != 0)
          Line(QuoteName(type->Name) + " = String;");
        wrote = true;
      }
    if (wrote)
      Line();
  }

  // The result tells the server's Generate whether to write the constants of XML names later;
  // without it a Const heading could stand with nothing below it.
  bool WriteEnumTypes() {
    bool wrote = false;
    for (const TWsdlType *type : UserTypes()) {
      // WriteEnumValueConsts applies the same filter. Change both together, or a type loses the
      // _EnumValues constant that its serializer calls name.
      if (type->Kind != TWsdlTypeKind::Enumeration || rtl::SameText(type->Name, "tboolean"))
        continue;
      WriteDocumentation(type);
      Line(QuoteName(type->Name) + " =");
      Indent();
      Line("(");
      for (size_t i = 0; i < type->EnumValues.size(); ++i)
        Line(type->EnumValues[i].Name + (i + 1 < type->EnumValues.size() ? "," : ""));
      Line(");");
      Outdent();
      wrote = true;
    }
    if (wrote)
      Line();
    return wrote;
  }

  // Names are measured after quoting, because the quotes take up width too. With the names TId and
  // TAmount the width is 7, so both equals signs stand in the same column. Simple types without an
  // element or without a base name get no alias.
  void WriteSimpleTypes() {
    std::vector<const TWsdlType *> simple;
    for (const TWsdlType *type : UserTypes())
      if (type->Kind == TWsdlTypeKind::Simple && type->HasElement && !type->BaseName.empty())
        simple.push_back(type);
    std::vector<std::string> names;
    for (const TWsdlType *type : simple)
      names.push_back(QuoteName(type->Name));
    const size_t width = Longest(names);
    for (const TWsdlType *type : simple)
      Line(Pad(QuoteName(type->Name), width) + " = " + type->BaseName + ";");
    if (!simple.empty())
      Line();
  }

  // The object types that become classes, ordered by their base chains.
  std::vector<const TWsdlType *> ClassTypes(bool leaveDataSourceTypes) const {
    std::vector<std::pair<int, const TWsdlType *>> ordered;
    for (const TWsdlType *type : UserTypes()) {
      // Leaves out objects without a base name, types that only wrap a message, and TDBObject. The
      // server's forward lines, declarations and implementations all pass false here and so work
      // on the same list, which keeps each declared class matched with its body.
      if (type->Kind != TWsdlTypeKind::Object || type->BaseName.empty() || type->UsedAsMessage ||
          rtl::SameText(type->Name, "TDBObject") || (leaveDataSourceTypes && IsDataSourceType(type)))
        continue;
      // The depth is the number of base types above this one. The limit of 64 ends the walk should
      // a chain of bases lead back to itself.
      int depth = 0;
      for (const TWsdlType *base = type->BaseType; base && depth < 64; base = base->BaseType)
        ++depth;
      ordered.emplace_back(depth, type);
    }
    // A Pascal class must be fully declared before another class derives from it, so smaller
    // depths go first. With TItem at depth 0 and TBook derived from it at depth 1, TItem is
    // written first even if the document lists TBook earlier. The stable sort keeps document order
    // among equal depths, so the output does not vary between runs.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const TWsdlType *> types;
    for (const auto &[depth, type] : ordered)
      types.push_back(type);
    return types;
  }

  // The record type of a data source may be the record itself or a list of records; the second
  // test catches the record inside the list. A data source without a record type is passed over by
  // the null check.
  bool IsDataSourceType(const TWsdlType *type) const {
    for (const auto &source : FDoc.DataSources)
      if (source->RecordType == type || (source->RecordType && source->RecordType->ItemType == type))
        return true;
    return false;
  }

  // Compares addresses, not names, so the method has to be the document's own object and not a
  // copy of it.
  bool IsDataSourceMethod(const TWebMethodDef *method) const {
    for (const auto &source : FDoc.DataSources)
      if (source->ReadMethod == method || source->UpdateMethod == method)
        return true;
    return false;
  }
};

// Server side --------------------------------------------------------------------

class TServerWriter : public TClientWriter {
public:
  using TClientWriter::TClientWriter;

  // Writes the server unit in the order Pascal reads it. Forward lines come before the full
  // classes so that fields may name classes declared further down, and the client class comes last
  // because its signatures use the types above. The enums flag carries the outcome of the
  // interface part over to the implementation part.
  void Generate() {
    Line("Unit " + FDoc.ModuleName + ";");
    Line();
    Line("Interface");
    Line();
    Line("Uses");
    Indent();
    Line("SystemClasses,");
    Line("SystemSerialiser,");
    Line("SystemSoapClient;");
    Outdent();
    Line();
    bool enums = false;
    if (HasTypes()) {
      Line("Type");
      Indent();
      WriteUndefinedTypes();
      WriteListTypes();
      enums = WriteEnumTypes();
      WriteSimpleTypes();
      WriteForwardClasses();
      WriteClassDeclarations();
      WriteSoapInterface();
      Outdent();
    }
    Line("Implementation");
    Line();
    if (HasTypes()) {
      if (enums)
        WriteEnumValueConsts();
      WriteClassImplementations();
      WriteSoapImplementation();
    }
    Line("Begin");
    Indent();
    // These calls stand in the unit's initialization part and therefore run at program start. They
    // tie the XML name of an object type that has a base to its Pascal class.
    for (const TWsdlType *type : UserTypes())
      if (type->Kind == TWsdlTypeKind::Object && type->HasBase)
        Line("RegisterSerializable(" + PascalLiteral(type->XmlName) + ", " + QuoteName(type->Name) + ");");
    Outdent();
    Line("End.");
  }

private:
  // A missing type counts as String, as it does in KindWord and XsiType, so the declaration of a
  // field agrees with the serializer calls written for it.
  std::string TypeName(const TWsdlType *type) const { return type ? QuoteName(type->ServerName()) : "String"; }

  // ns1 is the same prefix that NamespacePrefix binds for methods that are not qualified; the two
  // spellings have to stay equal.
  std::string Prefix(const TWsdlType *type) const { return type->Qualified ? "" : "ns1:"; }

  // HasElement is tested before the kind, because a simple type declared in the document belongs
  // to the service's namespace and not to xsd. A simple type without an element and with the XML
  // name int gives xsd:int, while an unqualified document type Price gives ns1:Price. String lists
  // without an element are described by their items, hence xsd:string.
  std::string XsiType(const TWsdlType *type) const {
    std::string value;
    if (!type)
      value = "xsd:string";
    else if (type->HasElement)
      value = Prefix(type) + type->XmlName;
    else if (type->Kind == TWsdlTypeKind::Simple || type->Kind == TWsdlTypeKind::Undefined)
      value = "xsd:" + type->XmlName;
    else if (type->Kind == TWsdlTypeKind::Strings)
      value = "xsd:string";
    else
      value = Prefix(type) + type->XmlName;
    return "xsi:type=\"" + value + "\"";
  }

  // Describes a list by the type of its items: an unqualified field Lines whose items have the XML
  // name Line gives Lines xsi:type="ns1:Line". A list with no known item type is described by
  // itself. Writing and reading both build their text here, so a change affects both directions.
  std::string ElementSpec(const TWsdlField &field) const {
    const TWsdlType *type = field.Type;
    if (type && type->Kind == TWsdlTypeKind::Array && type->ItemType)
      type = type->ItemType;
    return field.XmlName + " " + XsiType(type);
  }

  // A line reads TItems = List Of TItem, so an array without a known item type cannot be declared
  // this way and is left out.
  void WriteListTypes() {
    std::vector<const TWsdlType *> lists;
    for (const TWsdlType *type : UserTypes())
      if (type->Kind == TWsdlTypeKind::Array && type->ItemType && type->Name != "TSerializableList" &&
          (type->ItemType->Kind != TWsdlTypeKind::Simple || type->ItemType->HasElement == false ||
           !KindWord(type->ItemType).empty()))
        lists.push_back(type);
    std::vector<std::string> names;
    for (const TWsdlType *type : lists)
      names.push_back(QuoteName(type->Name));
    const size_t width = Longest(names);
    for (const TWsdlType *type : lists)
      Line(Pad(QuoteName(type->Name), width) + " = List Of " + TypeName(type->ItemType) + ";");
    if (!lists.empty())
      Line();
  }

  // Announces the same classes that WriteClassDeclarations completes, so that two classes can have
  // fields of each other's type.
  void WriteForwardClasses() {
    const std::vector<const TWsdlType *> types = ClassTypes(false);
    std::vector<std::string> names;
    for (const TWsdlType *type : types)
      names.push_back(QuoteName(type->Name));
    const size_t width = Longest(names);
    for (const TWsdlType *type : types)
      Line(Pad(QuoteName(type->Name), width) + " = Class;");
    if (!types.empty())
      Line();
  }

  // This test and the next decide which overrides a class declares. WriteClassImplementations asks
  // them again before writing the bodies; if the conditions drift apart, the unit gets a declared
  // method without a body or a body without a declaration.
  static bool AnyObjectLike(const TWsdlType *type) {
    return std::any_of(type->Fields.begin(), type->Fields.end(),
                       [](const TWsdlField &f) { return f.Type && f.Type->IsObjectLike(); });
  }
  static bool AnyOptional(const TWsdlType *type) {
    return std::any_of(type->Fields.begin(), type->Fields.end(), [](const TWsdlField &f) { return f.Optional; });
  }

  void WriteClassDeclarations() {
    for (const TWsdlType *type : ClassTypes(false)) {
      // A class without fields has nothing of its own to serialize, so it is written on one line
      // with no overrides. WriteClassImplementations skips the same types.
      if (type->Fields.empty()) {
        Line(QuoteName(type->Name) + " = Class(" + type->BaseName + ");");
        Line();
        continue;
      }
      WriteDocumentation(type);
      Line(QuoteName(type->Name) + " = Class(" + type->BaseName + ")");
      Indent();
      std::vector<std::string> names, types;
      for (const TWsdlField &field : type->Fields) {
        names.push_back(field.Name);
        types.push_back(TypeName(field.Type));
      }
      const size_t width = Longest(names), typeWidth = Longest(types);
      // The semicolon is padded together with the type name, which is why the cell is one wider.
      // With String and Integer the type width is 7 and the cell 8, so the field comments start in
      // one column.
      for (size_t i = 0; i < type->Fields.size(); ++i)
        Line(Pad(names[i], width) + ": " + Pad(types[i] + ";", typeWidth + 1) + type->Fields[i].Comment);
      if (AnyObjectLike(type) || AnyOptional(type))
        Line("Procedure AutoInitialize; Override;");
      if (AnyObjectLike(type))
        Line("Procedure AutoFinalize; Override;");
      Line("Procedure Serialize  (Serializer: TSerializer); Override;");
      Line("Procedure DeSerialize(Serializer: TSerializer); Override;");
      Outdent();
      Line("End;");
      Line();
    }
  }

  // Methods --------------------------------------------------------------------

  static bool IsFunction(const TWebMethodDef &method, const TWsdlField **result = nullptr) {
    // Points at the last output seen, inside method.Parameters. Callers compare this address with
    // those of the parameters to recognise the result, so they must work on the same method
    // object.
    const TWsdlField *output = nullptr;
    int outputs = 0;
    for (const TWsdlField &parameter : method.Parameters)
      if (parameter.Direction & DirectionOutput) {
        ++outputs;
        output = &parameter;
      }
    // One pure output makes a function. Two outputs, or a single one that is also an input, make a
    // procedure with parameters. The count is tested first, so the pointer is not followed when
    // there is no output.
    const bool function = outputs == 1 && !(output->Direction & DirectionInput);
    if (result)
      *result = function ? output : nullptr;
    return function;
  }

  std::string ParameterList(const TWebMethodDef &method) const {
    const TWsdlField *result = nullptr;
    IsFunction(method, &result);
    std::string list;
    for (const TWsdlField &parameter : method.Parameters) {
      if (&parameter == result)
        continue;
      // An object passed in both directions needs no Var, because the instance the caller supplies
      // is filled in place. A pure output object does need it, as the method creates the instance
      // and hands back the reference. An Integer in both directions is Var too.
      const bool in = parameter.Direction & DirectionInput, out = parameter.Direction & DirectionOutput;
      const bool plain = (in && !out) || (in && out && parameter.Type && parameter.Type->IsObjectLike());
      if (!list.empty())
        list += "; ";
      list += (plain ? "" : "Var ") + parameter.Name + " : " + TypeName(parameter.Type);
    }
    // Without parameters the parentheses are dropped as well. Otherwise the text looks like (ID :
    // Integer; Var Name : String).
    return list.empty() ? list : "(" + list + ")";
  }

  std::string Signature(const TWebMethodDef &method) const {
    const TWsdlField *result = nullptr;
    const bool function = IsFunction(method, &result);
    return ParameterList(method) + (function ? ": " + TypeName(result->Type) : std::string());
  }

  std::string ClientName() const { return "T" + FDoc.ServiceName + "SoapIntf"; }

  void WriteSoapInterface() {
    Line(ClientName() + " = Class(TSoapHttpClient)");
    Indent();
    std::vector<std::string> names;
    for (const auto &header : FDoc.Headers)
      names.push_back(header->Name);
    const size_t width = Longest(names);
    // Set when a header is an object or a list, which the client then has to create and free
    // itself. WriteSoapImplementation works out the same flag for the bodies, so both loops must
    // use the same test.
    bool objectHeaders = false;
    for (const auto &header : FDoc.Headers) {
      Line(Pad(header->Name, width) + ": " + TypeName(header->Type) + ";");
      objectHeaders = objectHeaders || (header->Type && header->Type->IsObjectLike());
    }
    if (objectHeaders) {
      Line("Constructor Create; Override;");
      Line("Destructor  Destroy; Override;");
    }
    std::vector<std::string> methodNames, signatures;
    for (const auto &method : FDoc.WebMethods) {
      methodNames.push_back(method->CodeName());
      signatures.push_back(Signature(*method));
    }
    const size_t nameWidth = Longest(methodNames);
    size_t longest = 0;
    for (size_t i = 0; i < signatures.size(); ++i)
      longest = std::max(longest, nameWidth + signatures[i].size());
    for (size_t i = 0; i < FDoc.WebMethods.size(); ++i) {
      const std::string head = (IsFunction(*FDoc.WebMethods[i]) ? "Function    " : "Procedure   ") +
                               Pad(methodNames[i], nameWidth) + signatures[i] + ";";
      // The 13 is the 12 characters of the padded word Function or Procedure plus the semicolon.
      // With names up to 8 wide and a longest signature of 20, longest is 28 and a head has at
      // most 41 characters, so the word Virtual lines up on each line.
      Line(Pad(head, longest + 13) + " Virtual;");
    }
    Outdent();
    Line("End;");
    Line();
  }

  void WriteEnumValueConsts() {
    Line("Const");
    Indent();
    for (const TWsdlType *type : UserTypes()) {
      if (type->Kind != TWsdlTypeKind::Enumeration || rtl::SameText(type->Name, "tboolean"))
        continue;
      Line(QuoteName(type->Name) + "_EnumValues = ");
      Indent();
      // An enumeration without values still needs a complete constant, so it gets an empty
      // literal.
      if (type->EnumValues.empty())
        Line("'';");
      // Builds one string from a literal per line: the XML names red and green become 'red|'+ and
      // 'green'; and together red|green. The names stand in the same order as the values in
      // WriteEnumTypes. The serializer calls pass Ord of the value along with this string, so the
      // order of the two lists must stay the same.
      for (size_t i = 0; i < type->EnumValues.size(); ++i) {
        const bool last = i + 1 == type->EnumValues.size();
        Line(PascalLiteral(type->EnumValues[i].XmlName + (last ? "" : "|")) + (last ? ";" : "+"));
      }
      Outdent();
    }
    Outdent();
    Line();
  }

  // A list is created with its item class, as in TItems.Create(TItem,True); other types take no
  // arguments. The type must not be null.
  std::string CreationText(const TWsdlType *type) const {
    if (type->Kind == TWsdlTypeKind::Array && type->ItemType)
      return TypeName(type) + ".Create(" + TypeName(type->ItemType) + ",True)";
    return TypeName(type) + ".Create";
  }

  // A list whose items are the children of one element: a SOAP-encoded
  // array, or a named schema type of one repeated element. Any other list
  // (a repeated member) is its repeated elements.
  static bool IsWrappedList(const TWsdlType *type) { return type->EncodedArray || type->HasElement; }

  // Returns one Pascal statement that writes a field to the target, which is Serializer,
  // RequestHeader or RequestBody. For an Integer field Id the call is Serializer.WriteInteger with
  // the element text as a literal, then Id. With soapMethod set, objects and unwrapped lists whose
  // type is a base go through the Poly calls, so a derived object can be passed; inside class
  // bodies the plain calls are used.
  std::string WriteCall(const std::string &target, const TWsdlField &field, const std::string &spec,
                        bool soapMethod) const {
    const TWsdlType *type = field.Type;
    const std::string quoted = PascalLiteral(spec);
    // A null type is treated as undefined, which lets the other cases follow the type pointer
    // without a check. ReadCall relies on the same step.
    const TWsdlTypeKind kind = type ? type->Kind : TWsdlTypeKind::Undefined;
    switch (kind) {
    case TWsdlTypeKind::Strings:
      return target + (IsWrappedList(type) ? ".WriteEncoded" : ".Write") + "Strings(" + quoted + "," + field.Name +
             ");";
    case TWsdlTypeKind::Enumeration:
      return target + ".WriteEnum(" + quoted + ",Ord(" + field.Name + ")," + QuoteName(type->Name) + "_EnumValues);";
    case TWsdlTypeKind::Object:
      if (soapMethod)
        return target + (type->IsBase ? ".WritePolyObject(" : ".WriteObject(") + quoted + ", " + field.Name + ");";
      return target + ".WriteObject(" + quoted + "," + field.Name + ");";
    case TWsdlTypeKind::Array:
      // Wrapping is decided first, so a wrapped list of a base type uses the encoded call and not
      // the Poly one.
      return target +
             (IsWrappedList(type)                                              ? ".WriteEncodedArray("
              : soapMethod && type->ItemType && type->ItemType->IsBase ? ".WritePolyList("
                                                                              : ".WriteList(") +
             quoted + "," + field.Name + ");";
    case TWsdlTypeKind::Undefined:
    case TWsdlTypeKind::Simple:
      break;
    }
    return target + ".Write" + KindWord(type) + "(" + quoted + "," + field.Name + ");";
  }

  // The counterpart of WriteCall, with as many lines as the read needs; callers write them one by
  // one at their own level. The destination is a field, a parameter or the word result. inClass is
  // set for the DeSerialize bodies alone, whose target is Serializer, the name the ChildExist test
  // spells out.
  std::vector<std::string> ReadCall(const std::string &target, const TWsdlField &field, const std::string &spec,
                                    const std::string &destination, bool inClass) const {
    const TWsdlType *type = field.Type;
    const std::string quoted = PascalLiteral(spec);
    const TWsdlTypeKind kind = type ? type->Kind : TWsdlTypeKind::Undefined;
    switch (kind) {
    case TWsdlTypeKind::Undefined:
      return {target + ".ReadString(" + quoted + ", " + destination + ");"};
    case TWsdlTypeKind::Simple:
      return {target + ".Read" + KindWord(type) + "(" + quoted + "," + destination + ");"};
    case TWsdlTypeKind::Strings:
      return {target + (IsWrappedList(type) ? ".ReadEncoded" : ".Read") + "Strings(" + quoted + "," + destination +
              ");"};
    case TWsdlTypeKind::Enumeration:
      // Through an integer of the routine: fpc takes no cast of a smaller
      // enumeration as a variable.
      return {std::string(OrdinalVariable) + " := Ord(" + destination + ");",
              target + ".ReadEnum(" + quoted + "," + OrdinalVariable + "," + QuoteName(type->Name) + "_EnumValues);",
              destination + " := " + QuoteName(type->Name) + "(" + OrdinalVariable + ");"};
    case TWsdlTypeKind::Object:
      // Such a field starts as Nil in AutoInitialize, so an instance has to be made before
      // ReadObject can fill it, and just when the element is present. An absent element leaves the
      // field Nil.
      if (inClass && field.Optional && field.Nillable)
        return {"If Serializer.ChildExist(" + quoted + ") Then", "Begin",
                "    " + destination + " := " + CreationText(type) + ";",
                "    " + target + ".ReadObject(" + quoted + "," + destination + ");", "End;"};
      // The Poly call returns the object instead of filling an existing one, so its result is cast
      // to the declared type and assigned.
      if (type->IsBase)
        return {destination + " := " + TypeName(type) + "(" + target + ".ReadPolyObject(" + quoted + "," +
                TypeName(type) + "));"};
      return {target + ".ReadObject(" + quoted + "," + destination + ");"};
    case TWsdlTypeKind::Array:
      return {target +
              (IsWrappedList(type)                                  ? ".ReadEncodedArray("
               : type->ItemType && type->ItemType->IsBase ? ".ReadPolyList("
                                                                   : ".ReadList(") +
              quoted + "," + destination + ");"};
    }
    return {};
  }

  // An enumeration read goes through the routine's ordinal variable.
  static bool ReadsEnumeration(const std::vector<std::string> &body) {
    // Recognises the first of the three lines that ReadCall makes for an enumeration by its exact
    // beginning. If that text changes in ReadCall, it must change here too, or the generated
    // routine lacks its Var section.
    return std::any_of(body.begin(), body.end(), [](const std::string &line) {
      return line.rfind(std::string(OrdinalVariable) + " := Ord(", 0) == 0;
    });
  }

  // The head comes with the class name, the parameters and the closing semicolon. The body lines
  // are complete statements and are indented here.
  void Procedure(const std::string &head, const std::vector<std::string> &body) {
    Line("Procedure " + head);
    if (ReadsEnumeration(body)) {
      Line("Var");
      Line(std::string("    ") + OrdinalVariable + " : Integer;");
    }
    Line("Begin");
    Indent();
    for (const std::string &line : body)
      Line(line);
    Outdent();
    Line("End;");
    Line();
  }

  void WriteClassImplementations() {
    for (const TWsdlType *type : ClassTypes(false)) {
      if (type->Fields.empty())
        continue;
      const std::string name = QuoteName(type->Name);
      Line(Separator + type->Name + SeparatorEnd);
      Line();
      std::vector<std::string> names;
      for (const TWsdlField &field : type->Fields)
        names.push_back(field.Name);
      const size_t width = Longest(names);
      // Members are freed before the inherited call. The generated Nil test matters because
      // optional nillable fields may never have been given an object.
      if (AnyObjectLike(type)) {
        std::vector<std::string> body;
        for (const TWsdlField &field : type->Fields)
          if (field.Type && field.Type->IsObjectLike())
            body.push_back("If " + Pad(field.Name, width) + " <> Nil Then " + Pad(field.Name, width) + ".Free;");
        body.push_back("Inherited AutoFinalize;");
        Procedure(name + ".AutoFinalize;", body);
      }
      if (!rtl::SameText(type->Name, "TDBObject") && (AnyObjectLike(type) || AnyOptional(type))) {
        // The inherited part runs first, then objects are created so that ReadObject has an
        // instance to fill. Fields both optional and nillable begin as Nil instead, which marks
        // them as absent.
        std::vector<std::string> body{"Inherited AutoInitialize;"};
        for (const TWsdlField &field : type->Fields)
          if (field.Type && field.Type->IsObjectLike())
            body.push_back(Pad(field.Name, width) +
                           (field.Optional && field.Nillable ? " := Nil;" : " := " + CreationText(field.Type) + ";"));
        for (const TWsdlField &field : type->Fields) {
          if (!field.Type || field.Type->IsObjectLike())
            continue;
          // Optional simple values start with the marker for absent, so an optional Integer Count
          // gets Count := NilInteger. Undefined types are looked up whether optional or not;
          // enumerations get no marker.
          if ((field.Optional && field.Type->Kind == TWsdlTypeKind::Simple) ||
              field.Type->Kind == TWsdlTypeKind::Undefined)
            if (const std::string value = NilValueOf(field.Type); !value.empty())
              body.push_back(Pad(field.Name, width) + " := " + value + ";");
        }
        Procedure(name + ".AutoInitialize;", body);
      }
      // Both bodies are built in one loop, in the same field order and with the same element text,
      // so what Serialize writes DeSerialize can find. The inherited call at the start puts the
      // fields of the base class ahead of the class's own.
      std::vector<std::string> write{"Inherited Serialize(Serializer);"};
      std::vector<std::string> read{"Inherited DeSerialize(Serializer);"};
      for (const TWsdlField &field : type->Fields) {
        write.push_back(WriteCall("Serializer", field, ElementSpec(field), false));
        for (const std::string &line : ReadCall("Serializer", field, ElementSpec(field), field.Name, true))
          read.push_back(line);
      }
      Procedure(name + ".Serialize(Serializer: TSerializer);", write);
      Procedure(name + ".DeSerialize(Serializer: TSerializer);", read);
    }
  }

  // The prefix comes in two forms: ns1: in front of an element name and :ns1 after the word xmlns.
  // A qualified method gets neither and so uses the default namespace. Both forms must name the
  // same prefix, or the element would refer to one that is not declared.
  std::string NamespacePrefix(const TWebMethodDef &method, bool afterXmlns) const {
    if (method.Qualified)
      return "";
    return afterXmlns ? ":ns1" : "ns1:";
  }

  std::string WrapperText(const TWebMethodDef &method, bool response) const {
    // For an element GetPrice in the namespace urn:x the text is ns1:GetPrice xmlns:ns1="urn:x",
    // or GetPrice xmlns="urn:x" when the method is qualified. A method without its own namespace
    // takes the target namespace of the document. Without an element the text is empty, and
    // BeginInvoke gets an empty literal in that place.
    const std::string &element = response ? method.ResponseElement : method.RequestElement;
    if (element.empty())
      return {};
    std::string ns = response ? method.ResponseNamespace : method.RequestNamespace;
    if (ns.empty())
      ns = FDoc.TargetNamespace;
    return NamespacePrefix(method, false) + element + " xmlns" + NamespacePrefix(method, true) + "=\"" + ns + "\"";
  }

  std::string Endpoint(const TWebMethodDef &method) const {
    // The address of the service applies to all its methods; the method's SOAP action stands in
    // when the document gives no address.
    return FDoc.ServiceAddress.empty() ? method.SoapAction : FDoc.ServiceAddress;
  }

  void WriteSoapImplementation() {
    bool objectHeaders = false;
    for (const auto &header : FDoc.Headers)
      objectHeaders = objectHeaders || (header->Type && header->Type->IsObjectLike());
    if (!FDoc.WebMethods.empty() || !FDoc.Headers.empty())
      Line(Separator + FDoc.ServiceName + "SoapIntf" + SeparatorEnd);
    // The bodies for the pair declared in WriteSoapInterface. Header objects are created after the
    // inherited constructor and freed before the inherited destructor, so they live inside the
    // lifetime of the base.
    if (objectHeaders) {
      Line();
      Line("Constructor " + ClientName() + ".Create;");
      Line("Begin");
      Indent();
      Line("Inherited Create;");
      for (const auto &header : FDoc.Headers)
        if (header->Type && header->Type->IsObjectLike())
          Line(header->Name + " := " + CreationText(header->Type) + ";");
      Outdent();
      Line("End;");
      Line();
      Line("Destructor " + ClientName() + ".Destroy;");
      Line("Begin");
      Indent();
      for (const auto &header : FDoc.Headers)
        if (header->Type && header->Type->IsObjectLike())
          Line(header->Name + ".Free;");
      Line("Inherited Destroy;");
      Outdent();
      Line("End;");
      Line();
    }
    for (const auto &method : FDoc.WebMethods)
      WriteMethod(*method);
  }

  // Writes one client method: BeginInvoke, the request headers and body, Invoke, then the reply
  // headers and body. BeginInvoke stands before the Try, so EndInvoke in the Finally part runs for
  // calls that were really begun. With outputs, a second Try inside the first frees the created
  // objects when a step fails.
  void WriteMethod(const TWebMethodDef &method) {
    const TWsdlField *result = nullptr;
    const bool function = IsFunction(method, &result);
    Line();
    if (function)
      Line("Function  " + ClientName() + "." + method.CodeName() + ParameterList(method) + ": " +
           TypeName(result->Type) + ";");
    else
      Line("Procedure " + ClientName() + "." + method.CodeName() + ParameterList(method) + ";");
    // The Var section comes before the body, so the need for the ordinal variable is worked out
    // from the parameters and output headers in advance, not from finished lines as in Procedure.
    // It has to cover each enumeration read further down.
    bool readsEnumeration = false;
    for (const TWsdlField &parameter : method.Parameters)
      readsEnumeration = readsEnumeration || ((parameter.Direction & DirectionOutput) && parameter.Type &&
                                              parameter.Type->Kind == TWsdlTypeKind::Enumeration);
    for (const TWsdlHeader *header : method.OutputHeaders)
      readsEnumeration = readsEnumeration || (header->Type && header->Type->Kind == TWsdlTypeKind::Enumeration);
    if (readsEnumeration) {
      Line("Var");
      Line(std::string("    ") + OrdinalVariable + " : Integer;");
    }
    Line("Begin");
    Indent();
    Line("BeginInvoke(" + PascalLiteral(Endpoint(method)) + ",");
    Indent();
    Line(PascalLiteral(WrapperText(method, false)) + ",");
    Line(PascalLiteral(WrapperText(method, true)) + ",");
    Line(PascalLiteral(method.SoapAction) + "," + SoapStyleName(method.Style) + ");");
    Outdent();
    Line("Try");
    Indent();
    // Objects the generated method makes itself: pure outputs, the function result included. An
    // object passed in both directions belongs to the caller, so it is neither created here nor
    // freed after a failure.
    std::vector<const TWsdlField *> created;
    bool hasOutput = false;
    for (const TWsdlField &parameter : method.Parameters) {
      hasOutput = hasOutput || (parameter.Direction & DirectionOutput);
      if (parameter.Direction == DirectionOutput && parameter.Type && parameter.Type->IsObjectLike())
        created.push_back(&parameter);
    }
    std::vector<std::string> names;
    for (const TWsdlField *parameter : created)
      names.push_back(parameter->Name);
    const size_t width = Longest(names);
    // The function result is named result in the generated code, whatever the parameter is called.
    // Creation comes before the inner Try, so the Except part works on variables that have been
    // assigned.
    if (hasOutput) {
      for (const TWsdlField *parameter : created)
        Line((parameter == result ? std::string("result") : Pad(parameter->Name, width)) + " := " +
             CreationText(parameter->Type) + ";");
      Line("Try");
      Indent();
      for (const TWsdlField *parameter : created)
        if (parameter->Type->Kind != TWsdlTypeKind::Strings)
          Line("RegisterObject(" + (parameter == result ? std::string("result") : parameter->Name) + ");");
    }
    // Remembers the state last written, so a switch appears just where it changes. Flags of false,
    // true, true, false give a line before the second header and one before the fourth. Starting
    // at false takes it that RequestHeader.Encoded is False at the beginning.
    bool encoded = false;
    for (const TWsdlHeader *header : method.InputHeaders) {
      if (header->Encoded != encoded)
        Line(std::string("RequestHeader.Encoded := ") + (header->Encoded ? "True;" : "False;"));
      encoded = header->Encoded;
      // A header is dressed up as a field so that WriteCall can serve it. Only the name, XML name
      // and type are filled in, as the call uses no more than these.
      TWsdlField field;
      field.Name = header->Name;
      field.XmlName = header->XmlName;
      field.Type = header->Type;
      const std::string ns = header->Namespace.empty() ? FDoc.TargetNamespace : header->Namespace;
      Line(WriteCall("RequestHeader", field, ElementSpec(field) + " xmlns" + NamespacePrefix(method, true) + "=\"" + ns + "\"",
                     true));
    }
    if (method.RequestEncoded)
      Line("RequestBody.Encoded := True;");
    for (const TWsdlField &parameter : method.Parameters) {
      if (!(parameter.Direction & DirectionInput))
        continue;
      std::string spec = ElementSpec(parameter);
      // In document style each input element carries its own namespace declaration after the
      // xsi:type text; in other styles nothing is added here.
      if (method.Style == TSoapStyle::Document) {
        const std::string ns = method.RequestNamespace.empty() ? FDoc.TargetNamespace : method.RequestNamespace;
        spec += " xmlns" + NamespacePrefix(method, true) + "=\"" + ns + "\"";
      }
      Line(WriteCall("RequestBody", parameter, spec, true));
    }
    Line();
    // Divides the method: what is written to the request must stand before this call, and the
    // reply can be read only after it.
    Line("Invoke();");
    Line();
    encoded = false;
    for (const TWsdlHeader *header : method.OutputHeaders) {
      if (header->Encoded != encoded)
        Line(std::string("ReplyHeader.Encoded := ") + (header->Encoded ? "True;" : "False;"));
      encoded = header->Encoded;
      // Output headers are read into the fields of the client object, not into parameters, so the
      // caller finds them there after the call.
      TWsdlField field;
      field.Name = header->Name;
      field.XmlName = header->XmlName;
      field.Type = header->Type;
      for (const std::string &line : ReadCall("ReplyHeader", field, ElementSpec(field), header->Name, false))
        Line(line);
    }
    if (method.ResponseEncoded)
      Line("ReplyBody.Encoded := True;");
    for (const TWsdlField &parameter : method.Parameters) {
      if (!(parameter.Direction & DirectionOutput))
        continue;
      for (const std::string &line : ReadCall("ReplyBody", parameter, ElementSpec(parameter),
                                              &parameter == result ? "result" : parameter.Name, false))
        Line(line);
    }
    // The condition must be the same as the one that opened the inner Try above, or the generated
    // blocks do not match.
    if (hasOutput) {
      Outdent();
      Line("Except");
      Indent();
      for (const TWsdlField *parameter : created)
        Line(parameter == result ? std::string("result.Free;") : Pad(parameter->Name, width) + ".Free;");
      // After freeing, the references are set to Nil before the exception goes on, so the caller's
      // Var parameters do not point at freed objects.
      for (const TWsdlField *parameter : created)
        Line(parameter == result ? std::string("result := Nil;") : Pad(parameter->Name, width) + ":= Nil;");
      Line("Raise;");
      Outdent();
      Line("End");
    }
    Outdent();
    Line("Finally");
    Indent();
    Line("EndInvoke();");
    Outdent();
    Line("End");
    Outdent();
    Line("End;");
    Line();
  }
};

// Browser side -------------------------------------------------------------------

class TBrowserWriter : public TClientWriter {
public:
  using TClientWriter::TClientWriter;

  // Writes the browser unit. Unlike the server unit it has no constants of XML names and no
  // registration, so the result of WriteEnumTypes is not needed and the unit closes with End
  // alone. Lists are declared as array classes among the forward lines.
  void Generate() {
    Line("Unit " + FDoc.ModuleName + ";");
    Line();
    Line("Interface");
    Line();
    Line("Uses");
    Indent();
    Line("SystemUtilities,");
    Line("SystemClasses,");
    Line("SystemCatalog,");
    Line("SystemWebMethod;");
    Outdent();
    Line();
    if (HasTypes()) {
      Line("Type");
      Indent();
      WriteUndefinedTypes();
      WriteEnumTypes();
      WriteSimpleTypes();
      WriteForwardClasses();
      WriteClassDeclarations();
      WriteSoapInterface();
      Outdent();
    }
    Line("Implementation");
    Line();
    if (HasTypes())
      WriteSoapImplementation();
    Line("End.");
  }

private:
  // This form names the fields of declared classes and the items of lists. The next one serves
  // headers, parameters and casts, which must agree with each other because CastName builds on it.
  std::string TypeName(const TWsdlType *type) const { return type ? QuoteName(type->BrowserName(true)) : "String"; }
  std::string ParameterTypeName(const TWsdlType *type) const {
    return type ? QuoteName(type->BrowserName()) : "String";
  }

  // For internal services the read and update methods of data sources get no class. The interface
  // and the implementation both take their methods from here, so a class and its bodies appear or
  // vanish together.
  std::vector<const TWebMethodDef *> Methods() const {
    std::vector<const TWebMethodDef *> methods;
    for (const auto &method : FDoc.WebMethods)
      if (!(FDoc.InternalServices && IsDataSourceMethod(method.get())))
        methods.push_back(method.get());
    return methods;
  }

  void WriteForwardClasses() {
    std::vector<std::string> names;
    std::vector<const TWsdlType *> objects, lists;
    for (const TWsdlType *type : UserTypes()) {
      if (type->UsedAsMessage || IsDataSourceType(type))
        continue;
      if (type->Kind == TWsdlTypeKind::Object && !type->BaseName.empty() && !rtl::SameText(type->Name, "TDBObject"))
        objects.push_back(type);
      else if ((type->Kind == TWsdlTypeKind::Strings || type->Kind == TWsdlTypeKind::Array) && type->ItemType)
        lists.push_back(type);
    }
    for (const TWsdlType *type : objects)
      names.push_back(QuoteName(type->Name));
    for (const TWsdlType *type : lists)
      names.push_back(QuoteName(type->Name));
    const size_t width = Longest(names);
    for (const TWsdlType *type : objects)
      Line(Pad(QuoteName(type->Name), width) + " = Class;");
    // A list becomes an array class whose default property has the item type, so that an indexed
    // element is typed in the generated code. This needs a known item type, which the filter above
    // requires.
    for (const TWsdlType *type : lists) {
      Line(Pad(QuoteName(type->Name), width) + " = Class(TArray)");
      Line("    Property default_[i : Metatype] : " + TypeName(type->ItemType) + "; default;");
      Line("End;['External='];");
    }
    if (!names.empty())
      Line();
  }

  void WriteClassDeclarations() {
    for (const TWsdlType *type : ClassTypes(FDoc.InternalServices)) {
      if (type->Fields.empty()) {
        Line(QuoteName(type->Name) + " = Class End;");
        Line();
        continue;
      }
      // TSerializable is the base used on the server side; the browser class derives from TJObject
      // in its place. Other base names are kept as they are.
      const std::string base = rtl::SameText(type->BaseName, "tserializable") ? "TJObject" : type->BaseName;
      Line(QuoteName(type->Name) + " = Class(" + base + ")");
      Indent();
      std::vector<std::string> names, types;
      for (const TWsdlField &field : type->Fields) {
        names.push_back(field.Name);
        types.push_back(TypeName(field.Type));
      }
      const size_t width = Longest(names), typeWidth = Longest(types);
      for (size_t i = 0; i < type->Fields.size(); ++i)
        Line(Pad(names[i], width) + ": " + Pad(types[i] + ";", typeWidth + 1) + type->Fields[i].Comment);
      Outdent();
      Line("End;");
      Line();
    }
  }

  std::string BaseClass() const { return "T" + FDoc.ServiceName + "Method"; }

  void WriteSoapInterface() {
    // Headers are fields of one common class, and the method classes derive from it. For a service
    // Orders and a method GetPrice that gives TOrdersMethod and TGetPrice = Class(TOrdersMethod),
    // so header values are handled once and inherited.
    Line(BaseClass() + " = Class(WebMethod)");
    Indent();
    std::vector<std::string> names;
    for (const auto &header : FDoc.Headers)
      names.push_back(header->Name);
    const size_t width = Longest(names);
    for (const auto &header : FDoc.Headers)
      Line(Pad(header->Name, width) + ": " + ParameterTypeName(header->Type) + ";");
    Line("Function  CreateRequestObject : TObject;     Override;");
    Line("Procedure ParseResponse(Response : TObject); Override;");
    Outdent();
    Line("End;");
    Line();
    for (const TWebMethodDef *method : Methods()) {
      Line("T" + method->CodeName() + " = Class(" + BaseClass() + ")");
      Indent();
      std::vector<std::string> parameterNames;
      for (const TWsdlField &parameter : method->Parameters)
        parameterNames.push_back(parameter.Name);
      const size_t parameterWidth = Longest(parameterNames);
      for (const TWsdlField &parameter : method->Parameters)
        Line(Pad(parameter.Name, parameterWidth) + " : " + ParameterTypeName(parameter.Type) + ";");
      Line("Constructor Create;");
      Line("Function  CreateRequestObject : TObject;     Override;");
      Line("Procedure ParseResponse(Response : TObject); Override;");
      Outdent();
      Line("End;");
      Line();
    }
  }

  // One value to take from the response: its key in the response object, the Pascal field that
  // receives it, and the type for the cast. The type may be null, which casts to String.
  struct TResponseValue {
    std::string Xml, Name;
    const TWsdlType *Type;
  };

  // A value read from the response object is a Variant: typed by a cast
  // (the annotation of a simple type, as in "String{base64Binary}", is not
  // part of a cast).
  std::string CastName(const TWsdlType *type) const {
    std::string name = ParameterTypeName(type);
    if (const size_t brace = name.find('{'); brace != std::string::npos)
      name.erase(brace);
    return name;
  }

  // Objects and enumerations go into the request object as Variants.
  static std::string RequestValue(const std::string &name, const TWsdlType *type) {
    if (!type || type->Kind == TWsdlTypeKind::Simple || type->Kind == TWsdlTypeKind::Undefined)
      return name;
    return "Variant(" + name + ")";
  }

  // Writes the two overrides for the common class and for the method classes alike. Through the
  // inherited calls the headers are handled first and a method's own parameters after them. An
  // input Id gives TArray(Result)['Id'] := Id, and an output Price of type Double gives Price :=
  // Double(TArray(Response)['Price']). The second part of an input pair is a finished expression
  // from RequestValue.
  void WriteRequestAndResponse(const std::string &className, const std::vector<std::pair<std::string, std::string>> &in,
                               const std::vector<TResponseValue> &out) {
    Line("Function  " + className + ".CreateRequestObject : TObject;");
    Line("Begin");
    Line("Result := Inherited CreateRequestObject;");
    for (const auto &[xml, name] : in)
      Line("TArray(Result)[" + PascalLiteral(xml) + "] := " + name + ";");
    Line("End;");
    Line();
    Line("Procedure " + className + ".ParseResponse(Response : TObject);");
    Line("Begin");
    Line("    Inherited ParseResponse(Response);");
    for (const TResponseValue &value : out)
      Line("    " + value.Name + " := " + CastName(value.Type) + "(TArray(Response)[" + PascalLiteral(value.Xml) + "]);");
    Line("End;");
    Line();
  }

  void WriteSoapImplementation() {
    if (!FDoc.WebMethods.empty() || !FDoc.Headers.empty())
      Line(Separator + FDoc.ServiceName + "SoapIntf" + SeparatorEnd);
    std::vector<std::pair<std::string, std::string>> in;
    std::vector<TResponseValue> out;
    // A header goes to one side only: output headers are read from the response, the others are
    // sent with the request.
    for (const auto &header : FDoc.Headers)
      if (header->IsOutput)
        out.push_back({header->XmlName, header->Name, header->Type});
      else
        in.emplace_back(header->XmlName, RequestValue(header->Name, header->Type));
    // Written even without headers, because WriteSoapInterface declares both overrides of the
    // common class in any case.
    WriteRequestAndResponse(BaseClass(), in, out);
    for (const TWebMethodDef *method : Methods()) {
      const std::string className = "T" + method->CodeName();
      Line("Constructor " + className + ".Create;");
      Line("Begin");
      Line("Inherited Create(" + PascalLiteral(method->RequestElement) + ");");
      std::vector<std::string> names;
      for (const TWsdlField &parameter : method->Parameters)
        names.push_back(parameter.Name);
      const size_t width = Longest(names);
      // Object parameters are created for outputs as well as inputs, so the caller can fill them
      // straight away. Those both optional and nillable start as Nil.
      for (const TWsdlField &parameter : method->Parameters)
        if (parameter.Type && parameter.Type->IsObjectLike())
          Line(Pad(parameter.Name, width) + (parameter.Optional && parameter.Nillable
                                                 ? " := Nil;"
                                                 : " := " + ParameterTypeName(parameter.Type) + ".Create;"));
      Line("End;");
      Line();
      std::vector<std::pair<std::string, std::string>> request;
      std::vector<TResponseValue> response;
      for (const TWsdlField &parameter : method->Parameters) {
        // Two separate tests, not alternatives: a parameter passed in both directions is sent with
        // the request and read back from the response.
        if (parameter.Direction & DirectionInput)
          request.emplace_back(parameter.XmlName, RequestValue(parameter.Name, parameter.Type));
        if (parameter.Direction & DirectionOutput)
          response.push_back({parameter.XmlName, parameter.Name, parameter.Type});
      }
      WriteRequestAndResponse(className, request, response);
    }
  }
};

} // namespace

// The writer lives for this call alone and only reads the document, so the same document can
// afterwards be given to GenerateWsdlBrowserCode. Generate has to run before Text, which returns
// what has been written so far.
std::string GenerateWsdlServerCode(const TWsdlImportDocument &document) {
  TServerWriter writer(document);
  writer.Generate();
  return writer.Text();
}

std::string GenerateWsdlBrowserCode(const TWsdlImportDocument &document) {
  TBrowserWriter writer(document);
  writer.Generate();
  return writer.Text();
}

} // namespace bravel::compiler::codegen
