// The WSDL document of the web methods (see WsdlGenerator.h).
#include "compiler/codegen/WsdlGenerator.h"

#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationNames.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// XML readers compare these names character by character, so the trailing slashes that some have
// and others lack must stay exactly as they are.
constexpr const char *XsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char *WsdlSoapNamespace = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char *SoapEncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char *WsdlNamespace = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char *SoapHttpTransport = "http://schemas.xmlsoap.org/soap/http";

// Web-method parameter kinds.
constexpr uint8_t KindIn = 0;
// A parameter of this kind is written to both the request and the response. InRequest accepts 0
// and 1, InResponse 1 and 3, so a parameter of another kind is written to neither.
constexpr uint8_t KindInOut = 1;
constexpr uint8_t KindOut = 3;

// Searched from the top by name, ignoring case. The size is spelled out, so a new row needs the
// count raised with it.
constexpr std::array<std::pair<const char *, const char *>, 21> BuiltInTypes{{
    {"Integer", "xsd:int"},      {"Longint", "xsd:int"},         {"SmallInt", "xsd:short"},
    {"Byte", "xsd:unsignedByte"}, {"Word", "xsd:unsignedShort"}, {"Cardinal", "xsd:unsignedInt"},
    {"ShortInt", "xsd:byte"},    {"Int64", "xsd:long"},          {"Single", "xsd:float"},
    {"Double", "xsd:double"},    {"Currency", "xsd:double"},     {"Boolean", "xsd:boolean"},
    {"Char", "xsd:string"},      {"String", "xsd:string"},       {"ShortString", "xsd:string"},
    {"WideString", "xsd:string"}, {"TDateTime", "xsd:dateTime"}, {"TDate", "xsd:date"},
    {"TTime", "xsd:time"},       {"Real", "xsd:double"},         {"Extended", "xsd:double"},
}};

// Case-insensitive order of the document's lists.
struct TNoCaseLess {
  // Names that differ only in case are one key. The maps are filled with emplace, so the first
  // entry met under a key stays and later ones are dropped.
  bool operator()(const std::string &a, const std::string &b) const { return rtl::CompareText(a, b) < 0; }
};

// The parameter is unsigned because isalpha and isalnum are undefined for negative values, which a
// plain char above 127 may give.
bool IsXmlNameStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsXmlNameChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == ':' || c == '_'; }

// Works in place, so the length stays the same and an empty name stays empty: "2nd Name" becomes
// "_nd_Name". Colons pass, which is why WriteWsdl replaces them separately in the service name.
// Two different names can end up equal, such as "A B" and "A_B".
std::string XmlName(std::string name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i == 0 ? !IsXmlNameStart(c) : !IsXmlNameChar(c))
      name[i] = '_';
  }
  return name;
}

// The declared type of a container: the declaration its type reference
// names, aliases kept (a TDateTime stays a TDateTime).
TTypeDeclaration *NamedType(const TContainerDeclaration *declaration) {
  // A container without a type reference gives null, which AddType ignores and XsdType turns into
  // an empty string.
  if (!declaration || !declaration->GetTypeReference())
    return nullptr;
  return FullDeclarationOf(ResolvedTypeOf(declaration->GetTypeReference()->GetChainEnd()));
}

// Matches by name only, wherever the type is declared, and gives null when the name is not in the
// table. Callers use null as the sign to go on along an alias chain or to describe the type
// themselves.
const char *BuiltInSchemaType(const TTypeDeclaration *type) {
  for (const auto &[name, schema] : BuiltInTypes)
    if (rtl::SameText(type->GetName(), name))
      return schema;
  return nullptr;
}

// OwnFields and Parameters both leave such fields out, so they become neither elements nor header
// parts.
bool IsPrivateOrProtected(const TField *field) { return field->GetVisibility() == 1 || field->GetVisibility() == 3; }

// Inherited fields are not included; WriteComplexType brings those in through an extension of the
// parent type. The sort is stable, so fields with equal sequence numbers keep their declaration
// order.
std::vector<TField *> OwnFields(const TClassDeclaration *type) {
  std::vector<TField *> fields;
  const TNamedEntityList *list = type->GetFields();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    if (auto *field = EntityAs<TField>(list->GetItem(i)); field && !IsPrivateOrProtected(field))
      fields.push_back(field);
  std::stable_sort(fields.begin(), fields.end(),
                   [](const TField *a, const TField *b) { return a->GetSequenceNumber() < b->GetSequenceNumber(); });
  return fields;
}

// Attribute values and the service's name and address go into the
// document between double quotes.
std::string AttributeText(const std::string &text) {
  // Each input character is handled once, so an ampersand written here is not escaped again, but
  // passing a text through twice would escape it twice. "R&D" grows from three characters to
  // seven. The greater-than sign and the apostrophe may stand as they are between double quotes.
  std::string out;
  for (char c : text)
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  return out;
}

// Gathers first and writes afterwards. The collecting step fills the maps of web methods, types
// and header classes, and the writing step only reads them, so a type must be registered before
// writing starts to be described in the schema. The maps are ordered by name, which keeps the
// output the same however the units are arranged, apart from names that occur twice.
class TWsdlWriter {
public:
  TWsdlWriter(TProgramme *programme, const TWsdlOptions &options) : FProgramme(programme), FOptions(options) {}

  // The units of the types can only be added once collecting has filled the maps. The results are
  // moved out of the members, so a writer is good for one run.
  TWsdlDocument Run() {
    CollectWebMethods();
    AddTypeUnits();
    WriteDocument();
    return {std::move(FText), std::move(FUnits)};
  }

private:
  TProgramme *FProgramme;
  // Held by reference, so the options must outlive the writer. The service name, address and
  // encoding are put into the text as they are and must arrive already escaped, as WriteWsdl
  // prepares them.
  const TWsdlOptions &FOptions;
  std::string FText;
  int FLevel = 0;
  // Keyed by the declared name, while FTypes is keyed by the XML name, because that key is written
  // out as the type's name.
  std::map<std::string, TClassDeclaration *, TNoCaseLess> FWebMethods;
  std::map<std::string, TTypeDeclaration *, TNoCaseLess> FTypes;
  // The classes that declare header parameters, which need not be the web methods using them. Each
  // gets one header message.
  std::map<std::string, TClassDeclaration *, TNoCaseLess> FHeaderClasses;
  std::vector<std::string> FUnits;

  // Indents by four blanks a level, also for an empty text: at level 2 an empty line is eight
  // blanks and the line end.
  void WriteLine(const std::string &text) {
    FText.append(size_t(FLevel) * 4, ' ');
    FText += text;
    FText += "\r\n";
  }

  static std::string Quoted(const std::string &value) { return "\"" + value + "\""; }

  // The XML name of a declaration; an implicit list, set or array type is
  // named after its element type.
  std::string WsdlName(const TDeclaration *declaration) const {
    // For an implicit list of Integer the text handed to TargetNameFor is "ListOfInteger". Without
    // a known kind or an element type the ordinary target name is used.
    if (declaration->HasInternalPrefix()) {
      const char *prefix = nullptr;
      if (declaration->Is<TDynaListTypeDeclaration>())
        prefix = "ListOf";
      else if (declaration->Is<TSetConstructorType>())
        prefix = "SetConstOf";
      else if (declaration->Is<TSetTypeDeclaration>())
        prefix = "SetOf";
      else if (declaration->Is<TArrayTypeDeclaration>())
        prefix = "ArrayOf";
      if (prefix)
        if (const TTypeDeclaration *element = static_cast<const TListType *>(declaration)->GetElementType())
          return XmlName(declaration->TargetNameFor(prefix + element->GetName(), false, false));
    }
    return XmlName(declaration->GetTargetName(false, false));
  }

  std::string XsdType(const TTypeDeclaration *type) const {
    if (!type)
      return {};
    // An alias of a built-in type is described as that type.
    for (const TTypeDeclaration *step = type; step; step = NextAlias(step))
      if (const char *schema = BuiltInSchemaType(step))
        return schema;
    // The name is that of the type asked for, not of the last alias reached, so it matches the key
    // under which Register stores that same type.
    return "tns:" + WsdlName(type);
  }

  // One step along an alias chain; null means that the type is no alias or that its reference is
  // missing.
  static const TTypeDeclaration *NextAlias(const TTypeDeclaration *type) {
    const auto *alias = EntityAs<TTypeAssignmentDeclaration>(type);
    if (!alias || !alias->GetTypeReference())
      return nullptr;
    const TTypeDeclaration *next = FullDeclarationOf(ResolvedTypeOf(alias->GetTypeReference()->GetChainEnd()));
    // An alias that resolves to itself ends the chain here, otherwise the loops in XsdType and
    // AddType would not stop.
    return next == type ? nullptr : next;
  }

  std::string XsdTypeOf(const TContainerDeclaration *declaration) const { return XsdType(NamedType(declaration)); }

  // Web methods ------------------------------------------------------------

  bool Takes(const TClassDeclaration *type, uint8_t marks) const {
    // One matching side is enough. With both sides switched off no class is taken, and the
    // document has no operations.
    const bool marked = (FOptions.ServerSide && (marks & WebMethodUnitMark)) ||
                        (FOptions.BrowserSide && (marks & SerializableMark));
    return marked && type->IsWebMethod() && !type->IsWSAbstract() && (FOptions.Internal || type->IsWSPublished());
  }

  void CollectWebMethods() {
    const TGeneratorMarks marks = MarkWebMethodTypes(FProgramme);
    // The order of this list sets the order of FUnits and decides which of two web methods with
    // the same name is kept.
    std::vector<TUnit *> units;
    for (int32_t i = 0; i < EntityListCount(FProgramme->GetUnits()); ++i)
      if (auto *unit = EntityAs<TUnit>(FProgramme->GetUnits()->GetItem(i)))
        units.push_back(unit);
    units.push_back(FProgramme->GetProjectUnit());
    for (TUnit *unit : units) {
      TBlock *block = unit->GetBlock();
      const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
      // Lists a unit once, however many web methods it declares.
      bool gave = false;
      for (int32_t i = 0; i < EntityListCount(types); ++i) {
        auto *type = EntityAs<TClassDeclaration>(types->GetItem(i));
        if (!type || !Takes(type, marks.MarkOf(type)))
          continue;
        AddWebMethod(type);
        gave = true;
      }
      if (gave)
        FUnits.push_back(unit->GetName());
    }
  }

  // A change to a unit that only declares a parameter's type changes the
  // document too: those units are listed after the web methods' units.
  void AddTypeUnits() {
    // Skips declarations that belong to no unit, and units already listed under the same name in
    // any case.
    auto add = [this](TDeclaration *declaration) {
      TUnit *unit = declaration ? declaration->GetUnit() : nullptr;
      if (!unit)
        return;
      const std::string name = unit->GetName();
      if (std::none_of(FUnits.begin(), FUnits.end(), [&name](const std::string &listed) {
            return rtl::SameText(listed, name);
          }))
        FUnits.push_back(name);
    };
    for (const auto &entry : FTypes)
      add(entry.second);
    for (const auto &entry : FHeaderClasses)
      add(entry.second);
  }

  // Gives header and body parameters together, in the order the class holds them. Callers that
  // write a sequence split them and sort by sequence number themselves.
  std::vector<TField *> Parameters(const TClassDeclaration *type) const {
    std::vector<TField *> parameters;
    for (int32_t k = 0; k < type->GetWebMethodParameterCount(); ++k)
      if (TField *parameter = type->GetWebMethodParameter(k); parameter && !IsPrivateOrProtected(parameter))
        parameters.push_back(parameter);
    return parameters;
  }

  void AddWebMethod(TClassDeclaration *type) {
    FWebMethods.emplace(type->GetName(), type);
    for (TField *parameter : Parameters(type)) {
      // The header belongs to the class that declares the parameter, its parent. WriteHeaderLines
      // names the message after the same parent, so both places must pick the owner alike.
      if (parameter->IsWSHeader())
        if (auto *owner = EntityAs<TClassDeclaration>(parameter->GetParent()))
          FHeaderClasses.emplace(owner->GetName(), owner);
      AddType(NamedType(parameter));
    }
  }

  // Nameless types are left out, as they would have no key and no name to be referred to by.
  void Register(TTypeDeclaration *type) {
    if (!type->GetName().empty())
      FTypes.emplace(WsdlName(type), type);
  }

  void AddType(TTypeDeclaration *type) {
    // The test for a registered type also ends recursion. With a class TNode holding a list of
    // TNode, the class is registered, then the list, and the list's element type returns here.
    if (!type || BuiltInSchemaType(type) || FTypes.count(WsdlName(type)))
      return;
    if (auto *list = EntityAs<TDynaListTypeDeclaration>(type)) {
      // Registered before its element type is followed, so that a type leading back to this list
      // finds it already there.
      Register(list);
      AddType(FullDeclarationOf(list->GetElementType()));
      return;
    }
    if (const TTypeDeclaration *aliased = NextAlias(type)) {
      // Aliases of built-in types are described as those types.
      for (const TTypeDeclaration *step = aliased; step; step = NextAlias(step))
        if (BuiltInSchemaType(step))
          return;
    }
    if (auto *type2 = EntityAs<TClassDeclaration>(type)) {
      // These are registered by name alone; neither their fields nor their parent classes are
      // followed.
      if (type2->IsWebMethod() || type2->IsListClass()) {
        Register(type);
        return;
      }
      // Climbs from the class to its ancestors, registering each one and the types of its own
      // fields, and stops at the first class already registered.
      for (TClassDeclaration *step = type2; step;) {
        if (FTypes.count(WsdlName(step)))
          break;
        Register(step);
        for (TField *field : OwnFields(step))
          AddType(NamedType(field));
        step = step->GetParentClass();
        std::string serializable;
        // An ancestor is added only if it inherits from tserializable or has the Serializable
        // attribute set to True. The class the walk starts from is not tested. When the walk stops
        // here and nothing else registers the ancestor, WriteComplexType writes no extension for
        // it.
        if (step && !step->InheritsFromName("tserializable") &&
            !(step->GetAttribute("Serializable", serializable) && rtl::SameText(serializable, "True")))
          break;
      }
      return;
    }
    Register(type);
  }

  // The document -------------------------------------------------------------

  void WriteDocument() {
    // Thirteen blanks line the attributes up under the first one: the opening bracket, the eleven
    // letters of "definitions" and one blank.
    const std::string blanks(13, ' ');
    // The encoding is only declared here. The names and values are appended without conversion, so
    // the declaration has to fit the bytes they already hold.
    WriteLine("<?xml version=\"1.0\" encoding=\"" + FOptions.Encoding + "\"?>");
    WriteLine("<definitions name = \"" + FOptions.ServiceName + "\"");
    WriteLine(blanks + "targetNamespace=" + Quoted(DefaultSoapNamespace));
    WriteLine(blanks + "xmlns:tns=" + Quoted(DefaultSoapNamespace));
    WriteLine(blanks + "xmlns:xsd=" + Quoted(XsdNamespace));
    WriteLine(blanks + "xmlns:soap=" + Quoted(WsdlSoapNamespace));
    WriteLine(blanks + "xmlns:soapenc=" + Quoted(SoapEncodingNamespace));
    WriteLine(blanks + "xmlns:wsdl=" + Quoted(WsdlNamespace));
    WriteLine(blanks + "xmlns=" + Quoted(WsdlNamespace) + ">");
    FLevel = 1;
    WriteLine("");
    WriteTypes();
    WriteMessages();
    WritePortType();
    WriteBinding();
    WriteService();
    FLevel = 0;
    WriteLine("</definitions>");
  }

  // Walks FTypes three times to group the output: enumerations, then the request and response
  // elements, then classes, then lists. A schema may refer to a type defined further down, so this
  // grouping is a matter of layout.
  void WriteTypes() {
    WriteLine("<wsdl:types>");
    WriteLine("");
    ++FLevel;
    WriteLine("<xsd:schema xmlns=" + Quoted(XsdNamespace));
    WriteLine(std::string(12, ' ') + "targetNamespace=" + Quoted(DefaultSoapNamespace));
    // The prefixes the schema's references use are declared on it too, so
    // that the schema stands alone when it is taken out of the document.
    WriteLine(std::string(12, ' ') + "xmlns:xsd=" + Quoted(XsdNamespace) + " xmlns:tns=" + Quoted(DefaultSoapNamespace));
    WriteLine(std::string(12, ' ') + "xmlns:soapenc=" + Quoted(SoapEncodingNamespace) + " xmlns:wsdl=" +
              Quoted(WsdlNamespace));
    WriteLine("            elementFormDefault=\"qualified\">");
    ++FLevel;
    WriteLine("");
    // Boolean is an enumeration to the compiler but is described by the schema's own boolean type,
    // so it is kept out here.
    for (const auto &[name, type] : FTypes)
      if (auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(type); enumeration && !TTypeChecker::IsBoolean(type))
        WriteEnumeration(name, enumeration);
    for (const auto &[declared, method] : FWebMethods) {
      WriteMethodElement(method, false);
      WriteMethodElement(method, true);
    }
    for (const auto &[name, type] : FTypes)
      if (auto *type2 = EntityAs<TClassDeclaration>(type); type2 && !type2->IsListClass())
        WriteComplexType(name, type2);
    for (const auto &[name, type] : FTypes)
      if (auto *list = EntityAs<TDynaListTypeDeclaration>(type))
        WriteArrayType(name, list);
    --FLevel;
    WriteLine("</xsd:schema>");
    WriteLine("");
    --FLevel;
    WriteLine("</wsdl:types>");
    WriteLine("");
  }

  // Values are described by their names, not their ordinal numbers, so renaming a value changes
  // what clients have to send.
  void WriteEnumeration(const std::string &name, const TEnumeratedTypeDeclaration *type) {
    WriteLine("<xsd:simpleType name=\"" + name + "\">");
    WriteLine("  <xsd:restriction base=\"xsd:string\">");
    const TNamedEntityList *values = type->GetValues();
    for (int32_t i = 0; i < EntityListCount(values); ++i)
      if (const auto *value = EntityAs<TDeclaration>(values->GetItem(i)))
        WriteLine("    <xsd:enumeration value=\"" + WsdlName(value) + "\"/>");
    WriteLine("  </xsd:restriction>");
    WriteLine("</xsd:simpleType>");
    WriteLine("");
  }

  static bool InRequest(uint8_t kind) { return kind == KindIn || kind == KindInOut; }
  static bool InResponse(uint8_t kind) { return kind == KindInOut || kind == KindOut; }

  // With parameters A of kind 0, B of kind 1 and C of kind 3, the request element holds A and B
  // and the response element B and C. Header parameters are left out, since they travel in the
  // SOAP header. A method with nothing to list still gets its element with an empty sequence,
  // because its message refers to it.
  void WriteMethodElement(const TClassDeclaration *method, bool response) {
    std::vector<TField *> body;
    for (TField *parameter : Parameters(method))
      if (!parameter->IsWSHeader())
        body.push_back(parameter);
    // A schema sequence fixes the order of its elements, so changing the sequence numbers changes
    // the contract for clients.
    std::stable_sort(body.begin(), body.end(),
                     [](const TField *a, const TField *b) { return a->GetSequenceNumber() < b->GetSequenceNumber(); });
    // WriteMessages refers to these two elements by the same names, with and without "Response",
    // so the names must change together.
    WriteLine("<xsd:element name=\"" + WsdlName(method) + (response ? "Response" : "") + "\">");
    ++FLevel;
    WriteLine("<xsd:complexType>");
    ++FLevel;
    WriteLine("<xsd:sequence>");
    ++FLevel;
    for (TField *parameter : body) {
      const uint8_t kind = parameter->GetWSFieldKind();
      if (response ? InResponse(kind) : InRequest(kind))
        WriteLine("<xsd:element name=\"" + WsdlName(parameter) + "\" type=\"" + XsdTypeOf(parameter) + "\" />");
    }
    --FLevel;
    WriteLine("</xsd:sequence>");
    --FLevel;
    WriteLine("</xsd:complexType>");
    --FLevel;
    WriteLine("</xsd:element>");
    WriteLine("");
  }

  // The field's default value; a value holding a double quote is dropped
  // with a warning.
  bool FieldDefault(TField *field, const std::string &className, std::string &value) const {
    // The value may have been filled in even when the result is false; the caller uses it only on
    // true.
    if (!field->GetAttribute("DBFieldDefaultValue", value))
      return false;
    if (value.find('"') == std::string::npos)
      return true;
    if (FOptions.ReportStatus)
      FOptions.ReportStatus("Warning: " + className + "." + field->GetName() + " default value was ignored.");
    return false;
  }

  void WriteComplexType(const std::string &name, TClassDeclaration *type) {
    TClassDeclaration *parent = type->GetParentClass();
    // Looks for the parent itself and not just its name: another class registered under the same
    // XML name must not become the base.
    const bool withParent = parent && FTypes.count(WsdlName(parent)) && FTypes.at(WsdlName(parent)) == parent;
    WriteLine("<xsd:complexType name=\"" + name + "\">");
    const int start = FLevel;
    if (withParent) {
      FLevel = start + 1;
      WriteLine("<complexContent>");
      FLevel = start + 2;
      WriteLine("<extension base=\"" + XsdType(parent) + "\">");
    }
    // An extension puts two more levels around the sequence. Starting at level 3, the sequence is
    // indented to level 6 with a parent and to level 4 without one.
    FLevel = withParent ? start + 3 : start + 1;
    WriteLine("<xsd:sequence>");
    ++FLevel;
    // Only the class's own fields are written. Those of a parent come through the extension, and
    // repeating them would define them twice in the derived type.
    for (TField *field : OwnFields(type)) {
      std::string value;
      // Double quotes have been ruled out by now, but an ampersand or a less-than sign in the
      // default still needs escaping.
      if (FieldDefault(field, name, value))
        WriteLine("<xsd:element name=\"" + WsdlName(field) + "\" type=\"" + XsdTypeOf(field) + "\" default=\"" +
                  AttributeText(value) + "\"/>");
      else
        WriteLine("<xsd:element name=\"" + WsdlName(field) + "\" type=\"" + XsdTypeOf(field) + "\"/>");
    }
    --FLevel;
    WriteLine("</xsd:sequence>");
    if (withParent) {
      FLevel = start + 2;
      WriteLine("</extension>");
      FLevel = start + 1;
      WriteLine("</complexContent>");
    }
    FLevel = start;
    WriteLine("</xsd:complexType>");
    WriteLine("");
  }

  // A list is a sequence of its items, each an "item" element as the run
  // time writes them. Literal, it needs no SOAP-encoding schema: a client
  // reading the document never has to fetch one.
  void WriteArrayType(const std::string &name, const TDynaListTypeDeclaration *list) {
    WriteLine("<xsd:complexType name=\"" + name + "\">");
    ++FLevel;
    WriteLine("<xsd:sequence>");
    ++FLevel;
    // A minimum of zero admits an empty list. For a list of lists the type named here is the inner
    // list, which AddType registered when it followed the element type.
    WriteLine("<xsd:element name=\"item\" type=\"" + XsdType(FullDeclarationOf(list->GetElementType())) +
              "\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
    --FLevel;
    WriteLine("</xsd:sequence>");
    --FLevel;
    WriteLine("</xsd:complexType>");
    WriteLine("");
  }

  void WriteMessages() {
    WriteLine("<!-- Header Message -->");
    // One message for each declaring class, with one part for each of its header parameters. The
    // binding finds a header by this message name and part name together.
    for (const auto &[declared, type] : FHeaderClasses) {
      WriteLine("<message name=\"" + WsdlName(type) + "Header\">");
      ++FLevel;
      for (TField *parameter : Parameters(type))
        if (parameter->IsWSHeader())
          WriteLine("<part name=\"" + WsdlName(parameter) + "\" type=\"" + XsdTypeOf(parameter) + "\"/>");
      --FLevel;
      WriteLine("</message>");
      WriteLine("");
    }
    WriteLine("<!-- Method Messages -->");
    // Each message has a single part that points to the whole wrapper element, as the document
    // style with literal use expects, so the parameters themselves are listed only in the schema.
    for (const auto &[declared, method] : FWebMethods) {
      const std::string name = WsdlName(method);
      WriteLine("<message name=\"" + name + "\">");
      WriteLine("    <part name = \"parameters\" element=\"tns:" + name + "\"/>");
      WriteLine("</message>");
      WriteLine("<message name=\"" + name + "Response\">");
      WriteLine("    <part name = \"parameters\" element=\"tns:" + name + "Response\"/>");
      WriteLine("</message>");
      WriteLine("");
    }
    WriteLine("");
  }

  // The service's parts are tied together by name. For a service "Shop" the port type is
  // "ShopPort", the binding "ShopBinding" refers to it, and the service "ShopService" refers to
  // the binding. A change of suffix must be made in all three methods.
  void WritePortType() {
    WriteLine("<portType name=\"" + FOptions.ServiceName + "Port\">");
    WriteLine("");
    ++FLevel;
    for (const auto &[declared, method] : FWebMethods) {
      const std::string name = WsdlName(method);
      WriteLine("<operation name=\"" + name + "\">");
      WriteLine("    <input message=\"tns:" + name + "\"/>");
      WriteLine("    <output message=\"tns:" + name + "Response\"/>");
      WriteLine("</operation>");
      WriteLine("");
    }
    --FLevel;
    WriteLine("</portType>");
    WriteLine("");
  }

  // Called once for the input and once for the output of an operation; a header parameter of kind
  // 1 is therefore written in both.
  void WriteHeaderLines(const TClassDeclaration *method, bool output) {
    std::vector<TField *> headers;
    for (TField *parameter : Parameters(method))
      if (parameter->IsWSHeader())
        headers.push_back(parameter);
    std::stable_sort(headers.begin(), headers.end(),
                     [](const TField *a, const TField *b) { return a->GetSequenceNumber() < b->GetSequenceNumber(); });
    for (TField *parameter : headers) {
      const uint8_t kind = parameter->GetWSFieldKind();
      if (!(output ? InResponse(kind) : InRequest(kind)))
        continue;
      const auto *owner = EntityAs<TClassDeclaration>(parameter->GetParent());
      WriteLine("<soap:header use=\"literal\" message=\"tns:" + (owner ? WsdlName(owner) : std::string()) +
                "Header\" part=\"" + WsdlName(parameter) + "\" />");
    }
  }

  void WriteBinding() {
    const std::string &service = FOptions.ServiceName;
    WriteLine("<binding name=\"" + service + "Binding\" type=\"tns:" + service + "Port\">");
    ++FLevel;
    WriteLine("<soap:binding transport=" + Quoted(SoapHttpTransport) + " style=\"document\" />");
    for (const auto &[declared, method] : FWebMethods) {
      const std::string name = WsdlName(method);
      WriteLine("<operation name=\"" + name + "\">");
      ++FLevel;
      // The action is the bare XML name of the method, the same text as the operation's name.
      WriteLine("<soap:operation soapAction=\"" + name + "\"/>");
      // The input is written before the output, the order that marks a request and response
      // operation in WSDL.
      for (bool output : {false, true}) {
        WriteLine(output ? "<output>" : "<input>");
        ++FLevel;
        WriteHeaderLines(method, output);
        WriteLine("<soap:body use=\"literal\" />");
        --FLevel;
        WriteLine(output ? "</output>" : "</input>");
      }
      --FLevel;
      WriteLine("</operation>");
    }
    --FLevel;
    WriteLine("</binding>");
  }

  void WriteService() {
    const std::string &service = FOptions.ServiceName;
    WriteLine("<service name=\"" + service + "Service\">");
    ++FLevel;
    WriteLine("<port name=\"" + service + "Port\" binding=\"tns:" + service + "Binding\">");
    WriteLine("    <soap:address location=\"" + FOptions.ServiceAddress + "\"/>");
    WriteLine("</port>");
    --FLevel;
    WriteLine("</service>");
    WriteLine("");
  }
};

} // namespace

std::string PublishedServiceAddress(int32_t httpPort) { return PublishedServiceAddress(std::string(), httpPort); }

// With base "app" the path and query become "/app/?cls=soap", with "plugin.dll"
// "/plugin.dll?cls=soap", and with "app?x=1" "/app?x=1&cls=soap". An empty base gives the root of
// the local host.
std::string PublishedServiceAddress(const std::string &baseURL, int32_t httpPort) {
  const std::string local = "http://localhost:" + std::to_string(httpPort);
  const bool absolute = rtl::SameText(baseURL.substr(0, 7), "http://") || rtl::SameText(baseURL.substr(0, 8), "https://");
  // The port counts only for a relative base; an absolute one is taken as it is, with whatever
  // port it names. The search from position 0 tests for a leading slash, so that exactly one is
  // put in.
  std::string address = absolute ? baseURL : local + (baseURL.rfind('/', 0) == 0 ? baseURL : "/" + baseURL);
  if (address.find('?') != std::string::npos)
    return address + "&cls=soap";
  // A program named in the path (a plug-in's library) takes the query
  // itself; a folder gets its slash.
  const size_t slash = address.rfind('/');
  // The two slashes of the scheme end at the position of "://" plus 2. A last slash no further
  // than that means a bare host, whose dots must not be taken for a file extension, so it gets its
  // closing slash.
  const bool named = slash != std::string::npos && slash > address.find("://") + 2 &&
                     address.find('.', slash) != std::string::npos;
  if (!named && address.back() != '/')
    address += '/';
  return address + "?cls=soap";
}

// The naming scope has to last until the writer is done, because the names are asked for while the
// document is being written.
TWsdlDocument WriteWsdl(TProgramme *programme, const TWsdlOptions &options) {
  // The names the server code has: target names, never compact ones.
  TNamingSwitchesScope naming({true, false});
  // Escaping works on a copy, so the caller's options keep their raw values. OptionsLine compares
  // those raw values.
  TWsdlOptions escaped = options;
  // The service's name names the definitions, port type, binding and
  // service: a name without a colon.
  std::string service = XmlName(options.ServiceName);
  // For example, "2 My:Shop" becomes "__My_Shop": XmlName replaces the digit and the blank, and
  // this line the colon.
  std::replace(service.begin(), service.end(), ':', '_');
  escaped.ServiceName = service;
  escaped.ServiceAddress = AttributeText(options.ServiceAddress);
  escaped.Encoding = AttributeText(options.Encoding.empty() ? std::string("utf-8") : options.Encoding);
  return TWsdlWriter(programme, escaped).Run();
}

namespace {

// A fingerprint of the options a document was written with. Published methods only, server side on
// and browser side off gives "#PS-", followed by the name, address and encoding. A change in one
// of these fields changes the line and so calls for a new document.
std::string OptionsLine(const TWsdlOptions &options) {
  return std::string("#") + (options.Internal ? "I" : "P") + (options.ServerSide ? "S" : "-") +
         (options.BrowserSide ? "B" : "-") + " " + options.ServiceName + " " + options.ServiceAddress + " " +
         options.Encoding;
}

std::vector<TUnit *> ProgrammeUnits(TProgramme *programme) {
  std::vector<TUnit *> units;
  for (int32_t i = 0; i < EntityListCount(programme->GetUnits()); ++i)
    if (auto *unit = EntityAs<TUnit>(programme->GetUnits()->GetItem(i)))
      units.push_back(unit);
  if (TUnit *project = programme->GetProjectUnit())
    units.push_back(project);
  return units;
}

} // namespace

// The options come first and then one unit a line. WsdlIsUpToDate reads this same layout back, so
// the two must be changed together.
std::string WsdlUnitList(const TWsdlDocument &document, const TWsdlOptions &options) {
  std::string list = OptionsLine(options) + "\r\n";
  for (const std::string &unit : document.Units)
    list += unit + "\r\n";
  return list;
}

// True needs three things: the options line is the same, each listed unit is still in the
// programme and unchanged, and no changed unit off the list declares a web method that the options
// could admit.
bool WsdlIsUpToDate(TProgramme *programme, const TWsdlOptions &options, const std::string &unitList) {
  if (!programme)
    return false;
  std::vector<std::string> lines;
  size_t start = 0;
  // Takes line ends with or without a carriage return and a last line without an end, and drops
  // empty lines. After the last line the start lies beyond the size, which ends the loop.
  while (start < unitList.size()) {
    size_t end = unitList.find('\n', start);
    if (end == std::string::npos)
      end = unitList.size();
    std::string line = unitList.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      lines.push_back(line);
    start = end + 1;
  }
  // The options must match exactly, including case, while the unit names below are compared
  // without regard to case.
  if (lines.empty() || lines[0] != OptionsLine(options))
    return false;
  std::vector<TUnit *> units = ProgrammeUnits(programme);
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto found = std::find_if(units.begin(), units.end(),
                                    [&](TUnit *unit) { return rtl::SameText(unit->GetName(), lines[i]); });
    // A listed unit that has left the programme counts as a change too, since its methods or types
    // may still stand in the old document.
    if (found == units.end() || (*found)->GetNeedsGeneration())
      return false;
  }
  // A changed unit off the list must not declare a web method now.
  for (TUnit *unit : units) {
    // Changed units that are on the list have already led to a return above, so those passing this
    // test are off the list.
    if (!unit->GetNeedsGeneration())
      continue;
    TBlock *block = unit->GetBlock();
    const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
    // Tests the same conditions as Takes except for the generator marks. It can therefore ask for
    // a document that turns out the same, but does not miss a method on account of its marks.
    for (int32_t i = 0; i < EntityListCount(types); ++i)
      if (auto *type = EntityAs<TClassDeclaration>(types->GetItem(i)))
        if (type->IsWebMethod() && !type->IsWSAbstract() && (options.Internal || type->IsWSPublished()))
          return false;
  }
  return true;
}

// Clears the flag of every unit of the programme, not only of those in the document. Called before
// the document and its unit list are stored, it would hide the changes from the next
// WsdlIsUpToDate.
void MarkWsdlUnitsGenerated(TProgramme *programme) {
  if (!programme)
    return;
  for (TUnit *unit : ProgrammeUnits(programme))
    unit->SetNeedsGeneration(0);
}

TWsdlDocument GenerateWsdl(TProgramme *programme, const TWsdlOptions &options, const std::string &fileName) {
  TWsdlDocument document = WriteWsdl(programme, options);
  try {
    // The error is ignored on purpose: a bare file name has no parent folder to create, and a
    // folder that is really missing makes the write below fail.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), error);
    rtl::WriteFileBytes(fileName, document.Text);
  } catch (const rtl::Exception &failure) {
    // Only failures of the file step are turned into a generator error, with an empty code
    // location because no source line is to blame. Errors raised while the document is composed
    // pass through unchanged.
    throw TGeneratorError(failure.Message(), TCodeLocation());
  }
  // The caller needs the document's units as well as the file, to build the list that WsdlUnitList
  // returns.
  return document;
}

} // namespace bravel::compiler::codegen
