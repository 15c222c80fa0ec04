// The WSDL import: the document's tables, the reader of documents and
// schemas, and the semantic analysis (see WsdlImport.h).
#include "compiler/codegen/WsdlImport.h"

#include "compiler/frontend/BravelSyntax.h"
#include "foundation/Network.h"
#include "platform/rtl/SysUtils.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <unordered_set>

namespace bravel::compiler::codegen {

namespace fs = std::filesystem;

namespace {

// Both are compared as whole strings. The SOAP one is the WSDL 1.1 binding for SOAP 1.1, so a SOAP
// 1.2 binding, whose namespace differs, is passed over when the analysis looks for a binding.
constexpr const char *WsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char *WsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";

std::string Lower(const std::string &text) { return rtl::LowerCase(text); }

// XML helpers over libxml2's tree --------------------------------------------

std::string LocalName(const xmlNode *node) { return node && node->name ? reinterpret_cast<const char *>(node->name) : ""; }

// An element without a namespace gives empty text, so it fails a comparison with either constant
// above instead of dereferencing a null pointer.
std::string NamespaceOf(const xmlNode *node) {
  return node && node->ns && node->ns->href ? reinterpret_cast<const char *>(node->ns->href) : "";
}

// Without a namespace argument the local name alone decides. The schema reading relies on that and
// takes "schema", "element" and the like under whatever prefix or namespace they come. Text and
// comment nodes fail the node type test.
bool Is(const xmlNode *node, const char *localName, const char *ns = nullptr) {
  return node && node->type == XML_ELEMENT_NODE && LocalName(node) == localName && (!ns || NamespaceOf(node) == ns);
}

// libxml2 hands out an allocated copy, which has to be freed here after it is copied. An absent
// attribute, an empty one and a null node all give empty text; callers that must tell absent from
// empty ask HasAttribute first.
std::string Attribute(const xmlNode *node, const char *name) {
  xmlChar *value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(name));
  if (!value)
    return {};
  std::string text(reinterpret_cast<const char *>(value));
  xmlFree(value);
  return text;
}

// True also for an attribute that is present but empty. ReadOccurrence needs that difference: an
// absent minOccurs stays -1, while an empty one is read as 0.
bool HasAttribute(const xmlNode *node, const char *name) {
  return xmlHasNsProp(node, reinterpret_cast<const xmlChar *>(name), nullptr) != nullptr;
}

// The element children in document order, without text and comments. A null node gives an empty
// list, so callers can pass on the result of a failed lookup without testing it.
std::vector<xmlNode *> Children(const xmlNode *node) {
  std::vector<xmlNode *> children;
  for (xmlNode *child = node ? node->children : nullptr; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE)
      children.push_back(child);
  return children;
}

// Looks at direct children only and returns the first match in document order. A null parent gives
// null, which lets lookups be chained.
xmlNode *FirstChild(const xmlNode *node, const char *localName, const char *ns = nullptr) {
  for (xmlNode *child : Children(node))
    if (Is(child, localName, ns))
      return child;
  return nullptr;
}

// The content libxml2 returns joins the text of all descendants, so markup inside a documentation
// element is dropped and its words are kept. The returned buffer is owned here and freed after the
// copy.
std::string TextOf(const xmlNode *node) {
  if (!node)
    return {};
  xmlChar *content = xmlNodeGetContent(node);
  if (!content)
    return {};
  std::string text(reinterpret_cast<const char *>(content));
  xmlFree(content);
  return rtl::Trim(text);
}

// The part of a qualified name after its prefix.
std::string StripPrefix(const std::string &name) {
  // "xsd:string" gives "string" and a name without a colon is returned whole. The prefix is not
  // resolved: types are looked up by local name alone.
  const size_t colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The trimmed text of a declaration's documentation (inside an annotation).
std::string DocumentationOf(const xmlNode *node) {
  // A documentation child standing directly under the node, as WSDL has it, wins over one inside
  // an annotation, as schemas have it, even when its text is empty.
  if (xmlNode *documentation = FirstChild(node, "documentation"))
    return TextOf(documentation);
  if (xmlNode *annotation = FirstChild(node, "annotation"))
    return TextOf(FirstChild(annotation, "documentation"));
  return {};
}

// The names that count as content written in place. An annotation is not among them, so an element
// that holds only documentation and a type attribute is still read as a reference to that type.
bool IsStructure(const xmlNode *node) {
  static const std::array<const char *, 9> Names{"all",          "sequence",       "complexType",
                                                 "simpleType",   "simpleContent",  "complexContent",
                                                 "restriction",  "enumeration",    "extension"};
  for (const char *name : Names)
    if (Is(node, name))
      return true;
  return false;
}

bool HasInlineStructure(const xmlNode *element) {
  for (xmlNode *child : Children(element))
    if (IsStructure(child))
      return true;
  return false;
}

// Digits only: "12" is a number, while "-5", "1.5" and empty text are not. The lambda takes an
// unsigned char because isdigit is undefined for negative values.
bool IsNumber(const std::string &text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The whole text must be a number in the 32-bit range. Empty text, "12x" and a value beyond the
// range give 0, which the caller cannot tell from a written zero.
int32_t IntOf(const std::string &text) {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
    return 0;
  return int32_t(value);
}

// Built-in schema types and their code names ----------------------------------

struct TMappedName {
  // The type's local name in a schema, compared with its case. An entry with an empty name is
  // padding of the fixed-size table.
  const char *Xml;
  const char *Code;
};

// Several code names keep the XML name in braces, which Pascal reads as a comment, so the name
// still compiles there and shows which schema type it came from.
constexpr std::array<TMappedName, 24> TypeMapping{{
    {"string", "string"},   {"integer", "integer"}, {"boolean", "boolean"},         {"double", "double"},
    {"byte", "shortint"},   {"unsignedByte", "byte"}, {"short", "smallint"},        {"unsignedShort", "word"},
    {"int", "longint"},     {"unsignedInt", "cardinal"}, {"long", "int64"},         {"unsignedLong", "int64"},
    {"hexBinary", "String{hexBinary}"}, {"base64Binary", "String{base64Binary}"}, {"duration", "String{duration}"},
    {"dateTime", "tdatetime"}, {"date", "tdate"},   {"time", "ttime"},              {"float", "single"},
    {"decimal", "double{decimal}"}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
}};

const char *BuiltInCodeName(const std::string &xmlName) {
  // The test for an empty name skips the padding entries. Without it an empty XML name would match
  // one of them and be mapped to an empty code name.
  for (const TMappedName &entry : TypeMapping)
    if (entry.Xml[0] && xmlName == entry.Xml)
      return entry.Code;
  return nullptr;
}

// Occurrence of an element: how often it may appear.
struct TOccurrence {
  // -1 means that the attribute was not given, and INT32_MAX stands for "unbounded". Zero is a
  // real value, so it cannot serve as the mark for an absent attribute.
  int32_t MinOccurs = -1, MaxOccurs = -1;
  bool Nillable = false, IsList = false, Optional = false;
  std::string Comment, Default;
};

// Turns the occurrence attributes into flags and a ready-made source comment. minOccurs="0" alone
// gives Optional and " // optional"; minOccurs="0" with maxOccurs="5" gives IsList and " //
// minoccurs:0 maxoccurs:5"; maxOccurs="unbounded" alone gives IsList too. With neither attribute
// both flags stay false and the comment stays empty.
TOccurrence ReadOccurrence(const xmlNode *element) {
  TOccurrence o;
  if (HasAttribute(element, "minOccurs"))
    o.MinOccurs = std::max(0, IntOf(Attribute(element, "minOccurs")));
  if (HasAttribute(element, "maxOccurs")) {
    const std::string max = Attribute(element, "maxOccurs");
    // Negative or unreadable numbers are raised to 0, so they do not fall back to the -1 that
    // stands for an absent attribute.
    o.MaxOccurs = max == "unbounded" ? INT32_MAX : std::max(0, IntOf(max));
  }
  o.Nillable = Attribute(element, "nillable") == "true";
  if (o.MinOccurs >= 0 || o.MaxOccurs >= 0) {
    auto text = [](int32_t value) {
      return value == INT32_MAX ? std::string("unbounded") : value < 0 ? std::string() : std::to_string(value);
    };
    // The general wording comes first, and the common combinations below replace it with a single
    // word. A bound that was not given is left blank after its colon.
    o.Comment = "minoccurs:" + text(o.MinOccurs) + " maxoccurs:" + text(o.MaxOccurs);
    if (o.MinOccurs == 0) {
      if (o.MaxOccurs == 1 || o.MaxOccurs < 0) {
        o.Comment = "optional";
        o.Optional = true;
      } else if (o.MaxOccurs == INT32_MAX) {
        o.Comment = "list";
        o.IsList = true;
      } else {
        o.IsList = true;
      }
    } else if (o.MinOccurs == 1) {
      if (o.MaxOccurs == 1 || o.MaxOccurs < 0) {
        o.Comment = "required";
      } else if (o.MaxOccurs == INT32_MAX) {
        o.Comment = "list (1+)";
        o.IsList = true;
      }
    } else if (o.MaxOccurs == INT32_MAX) {
      o.IsList = true;
    }
    // The comment carries its own leading blank and slashes, so it can be put straight behind a
    // line of code. With nillable added it becomes " // optional nillable", or " // nillable" when
    // no occurrence was given.
    o.Comment = " // " + o.Comment;
  }
  if (o.Nillable)
    o.Comment = (o.Comment.empty() ? std::string(" //") : o.Comment) + " nillable";
  o.Default = Attribute(element, "default");
  return o;
}

// Ignores case. Analyse uses it on the document's location, so a downloaded schema is judged by
// its address and not by the name of the temporary file.
bool EndsWithXsd(const std::string &location) {
  return location.size() >= 4 && rtl::SameText(location.substr(location.size() - 4), ".xsd");
}

// The length test comes first, so a text shorter than the prefix is refused before the two are
// compared.
bool StartsWithNoCase(const std::string &text, const char *prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && rtl::SameText(text.substr(0, n), prefix);
}

bool IsWebAddress(const std::string &location) {
  return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://");
}

// The folder part of a location: up to its last slash, colon or backslash.
std::string FolderOf(const std::string &location) {
  const size_t at = location.find_last_of("/\\:");
  return at == std::string::npos ? std::string() : location.substr(0, at + 1);
}

// A temporary file for a download, removed when the import is done with it.
class TTempFile {
public:
  // mkstemp replaces the X characters in the buffer, creates the file and opens it. Only the
  // reserved name is wanted, so the handle is closed at once. On failure the name stays empty,
  // which callers test before they download.
  TTempFile() {
    char name[] = "/tmp/bravel-wsdl-XXXXXX";
    const int handle = mkstemp(name);
    if (handle >= 0) {
      close(handle);
      FName = name;
    }
  }
  ~TTempFile() {
    if (!FName.empty())
      std::remove(FName.c_str());
  }
  // Copying is ruled out because two owners would both remove the file, the first while the second
  // may still be reading it.
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;
  const std::string &Name() const { return FName; }

private:
  std::string FName;
};

} // namespace

const char *SoapStyleName(TSoapStyle style) {
  switch (style) {
  case TSoapStyle::Unspecified: return "ssUnspecified";
  case TSoapStyle::Document: return "ssDocument";
  case TSoapStyle::DocumentWrapped: return "ssDocumentWrapped";
  case TSoapStyle::Rpc: return "ssRPC";
  }
  return "ssUnspecified";
}

// Unless the caller says the type is its own, string lists go by the one shared class, whatever
// name the type got in the document's table. Other kinds keep their name.
std::string TWsdlType::ServerName(bool own) const {
  if (Kind == TWsdlTypeKind::Strings && !own)
    return "TSerializableStrings";
  return Name;
}

std::string TWsdlType::BrowserName(bool own) const {
  // Lists are script arrays in the browser: a list the unit declares is
  // one of TArray's outside descendants, any other list TArray itself.
  if ((Kind == TWsdlTypeKind::Array || Kind == TWsdlTypeKind::Strings) && (!own || BuiltIn || !ItemType))
    return "TArray";
  return Name;
}

// "Create" becomes "_Create", whatever the case, so that a method does not take the usual names of
// a class's constructor and destructor. Name keeps the operation's own spelling for the XML side.
std::string TWebMethodDef::CodeName() const {
  if (rtl::SameText(Name, "create") || rtl::SameText(Name, "destroy"))
    return "_" + Name;
  return Name;
}

// A word counts as reserved when one of the three languages reserves it or it stands in the list
// here, so one chosen name serves all of them. The list must stay in lower case, since the word is
// lowered before the lookup.
bool IsWsdlReservedWord(const std::string &word) {
  static const std::unordered_set<std::string> Own{"string", "integer", "boolean", "double", "byte",
                                                   "shortint", "smallint", "word", "longint", "cardinal",
                                                   "int64", "date", "single", "read", "write",
                                                   "result", "status", "inline", "return", "private"};
  const std::string lower = Lower(word);
  if (Own.count(lower))
    return true;
  for (frontend::TBravelSyntax *syntax :
       {frontend::GetPascalSyntax(), frontend::GetBasicSyntax(), frontend::GetCSharpSyntax()})
    if (syntax && syntax->IsReservedWord(lower))
      return true;
  return false;
}

// The document's tables ---------------------------------------------------------

TWsdlImportDocument::TWsdlImportDocument(bool prefixTypeNames) {
  // Built-in types are named with prefixing on; their code names come from
  // the mapping, so prefixing never reaches them.
  PrefixTypeNames = true;
  // Registers a built-in type in the three places that must agree: the lookup by XML name, the
  // count of code names in use and the owning list. The raw pointer in the lookup stays valid
  // while Types grows, because the list holds owning pointers and not the types themselves.
  auto add = [this](const char *xml, const std::string &code, TWsdlTypeKind kind) {
    auto type = std::make_unique<TWsdlType>();
    type->XmlName = xml;
    type->Name = code;
    type->Kind = kind;
    type->BuiltIn = true;
    FTypesByXmlName.emplace(xml, type.get());
    FTypeNames[Lower(code)]++;
    Types.push_back(std::move(type));
  };
  for (const char *name : {"string", "boolean", "integer", "decimal", "float", "double", "dateTime", "date", "time",
                           "int", "long", "short", "byte", "unsignedLong", "unsignedInt", "unsignedShort",
                           "unsignedByte"})
    add(name, MapTypeName(name), TWsdlTypeKind::Simple);
  // These names and the next group are not in the mapping. MapTypeName would treat them as types
  // of the document and give, for example, "Ttoken", so their code names are written out here.
  for (const char *name : {"negativeInteger", "nonNegativeInteger", "nonPositiveInteger", "positiveInteger"})
    add(name, "integer", TWsdlTypeKind::Simple);
  for (const char *name : {"normalizedString", "token", "anyURI", "anyType"})
    add(name, "string", TWsdlTypeKind::Simple);
  add("base64Binary", MapTypeName("base64Binary"), TWsdlTypeKind::Simple);
  // Being built in, these two are not overwritten when a schema declares types of the same XML
  // names: AnalyseGlobal stops at a built-in entry.
  add("SerializableStrings", "TSerializableStrings", TWsdlTypeKind::Strings);
  add("SerializableList", "TSerializableList", TWsdlTypeKind::Array);
  // Marks the border between built-in types and those a document adds. Dump starts from it, so
  // nothing may be put in front of it later.
  FBuiltInCount = Types.size();
  PrefixTypeNames = prefixTypeNames;
}

TWsdlImportDocument::~TWsdlImportDocument() = default;

// A mapped name wins with prefixing on or off: "int" gives "longint" in both cases. Any other name
// is the document's own: "Customer" gives "TCustomer" with prefixing and stays "Customer" without.
std::string TWsdlImportDocument::MapTypeName(const std::string &xmlName) const {
  if (const char *code = BuiltInCodeName(xmlName))
    return code;
  return PrefixTypeNames ? "T" + xmlName : xmlName;
}

// Makes an enumeration value usable as an identifier. With prefixing on, a value named like a
// mapped type is caught because its code name lacks the capital T: "string" becomes "_string".
// Otherwise "12" becomes "_12" and "end" becomes "_end". Other characters turn into underscores,
// so "in-stock" becomes "in_stock". Uniqueness is left to UniqueEnumValueName.
std::string TWsdlImportDocument::ValueIdentifier(const std::string &xmlName) const {
  std::string name = xmlName;
  const std::string mapped = MapTypeName(xmlName);
  if (PrefixTypeNames && !mapped.empty() && mapped[0] != 'T')
    name = "_" + name;
  else if (IsNumber(name) || IsWsdlReservedWord(name))
    name = "_" + name;
  // "-" and ":", and anything else no identifier holds.
  for (char &c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      c = '_';
  return name;
}

// Compares without case: if "TOrder" is in use, "Torder" becomes "Torder_1", and if that is in use
// too, "Torder_2". It only proposes a name; GetOrAddType enters it in the table.
std::string TWsdlImportDocument::UniqueTypeName(const std::string &name) const {
  if (!FTypeNames.count(Lower(name)))
    return name;
  for (int i = 1;; ++i)
    if (const std::string candidate = name + "_" + std::to_string(i); !FTypeNames.count(Lower(candidate)))
      return candidate;
}

// One table serves the enumerations of the whole document, so a second type with the value "Red"
// gets "Red_1" while its XML name stays "Red". The name is taken at once, so calling this twice
// for one value uses up two names.
std::string TWsdlImportDocument::UniqueEnumValueName(const std::string &name) {
  std::string unique = name;
  for (int i = 1; FEnumValueNames.count(Lower(unique)); ++i)
    unique = name + "_" + std::to_string(i);
  FEnumValueNames[Lower(unique)]++;
  return unique;
}

// The lookup minds case and takes a name already stripped of its prefix.
TWsdlType *TWsdlImportDocument::FindType(const std::string &xmlName) const {
  const auto found = FTypesByXmlName.find(xmlName);
  return found == FTypesByXmlName.end() ? nullptr : found->second;
}

// The kind applies only to a type added now; one found keeps the kind it has. That is how forward
// references work: the first mention adds an Undefined entry, and the later declaration finds the
// same object and fills it in, so pointers handed out before stay right.
TWsdlType *TWsdlImportDocument::GetOrAddType(const std::string &xmlName, TWsdlTypeKind kind) {
  if (TWsdlType *found = FindType(xmlName))
    return found;
  auto type = std::make_unique<TWsdlType>();
  type->XmlName = xmlName;
  // The name has to be made unique before it is counted three lines down. In the other order the
  // type would find its own name taken and be called "TOrder_1".
  type->Name = UniqueTypeName(MapTypeName(xmlName));
  type->Kind = kind;
  FTypesByXmlName.emplace(xmlName, type.get());
  FTypeNames[Lower(type->Name)]++;
  Types.push_back(std::move(type));
  return Types.back().get();
}

// Ignoring case lets a read and an update method whose names differ only in case meet in one data
// source.
TWsDataSource *TWsdlImportDocument::FindDataSource(const std::string &name) const {
  for (const auto &source : DataSources)
    if (rtl::SameText(source->Name, name))
      return source.get();
  return nullptr;
}

// An element without a name is called after its type, "fCustomer" for Customer. "2nd" becomes
// "_2nd", and a reserved word or a name in use gets a number, as in "end_1". Characters are
// replaced before the test for uniqueness, since "a-b" and "a.b" both become "a_b" and the second
// must then be "a_b_1".
std::string TWsdlImportDocument::MemberName(const std::string &xmlName, const std::string &typeXmlName,
                                            const std::vector<TWsdlField> &fields) {
  std::string name = xmlName.empty() ? "f" + typeXmlName : xmlName;
  for (char &c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      c = '_';
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
    name = "_" + name;
  auto taken = [&fields](const std::string &candidate) {
    return IsWsdlReservedWord(candidate) ||
           std::any_of(fields.begin(), fields.end(),
                       [&candidate](const TWsdlField &field) { return rtl::SameText(field.Name, candidate); });
  };
  if (!taken(name))
    return name;
  for (int i = 1;; ++i)
    if (const std::string candidate = name + "_" + std::to_string(i); !taken(candidate))
      return candidate;
}

// Adds a field or merges it into one with the same XML name and type. A parameter on both sides of
// a call thus becomes a single in/out one. It stays optional or nillable only if both are, and the
// first comment and default that are not empty win. The same name with another type is a field of
// its own. The returned reference lasts only until the next field is added to that list.
TWsdlField &TWsdlImportDocument::AddField(std::vector<TWsdlField> &fields, TWsdlField field) {
  for (TWsdlField &existing : fields)
    if (existing.XmlName == field.XmlName && existing.Type == field.Type) {
      existing.Direction |= field.Direction;
      existing.Optional = existing.Optional && field.Optional;
      existing.Nillable = existing.Nillable && field.Nillable;
      if (existing.Comment.empty())
        existing.Comment = field.Comment;
      if (existing.Default.empty())
        existing.Default = field.Default;
      return existing;
    }
  // The name is worked out before the field joins the list, or it would collide with itself. A
  // Name the caller had set is replaced.
  field.Name = MemberName(field.XmlName, field.Type ? field.Type->XmlName : std::string(), fields);
  fields.push_back(std::move(field));
  return fields.back();
}

// The semantic analysis --------------------------------------------------------

class TWsdlSemanticAnalyzer {
public:
  // Both arguments are borrowed. Load makes one analyser for each document it reads, and an
  // included schema gets its own over the same tables. The tree is freed when Load returns, so the
  // tables must hold copied text and not nodes.
  TWsdlSemanticAnalyzer(TWsdlImportDocument &document, xmlNode *root) : FDoc(document), FRoot(root) {}

  // The order matters. Schemas come first, because operations copy their parameters from the
  // fields of types already read. Data sources come last, since they are recognised by the
  // finished parameter lists. A bare schema has neither services nor operations and ends after its
  // types.
  void Analyse() {
    if (EndsWithXsd(FDoc.Location) || Is(FRoot, "schema")) {
      AnalyseSchema(FRoot);
      return;
    }
    if (Is(FRoot, "definitions", WsdlNs)) {
      FDoc.TargetNamespace = Attribute(FRoot, "targetNamespace");
      // Kept apart from ServiceName, which comes from the service that offers the chosen binding.
      // The first service in the document may be a different one.
      if (xmlNode *service = FirstChild(FRoot, "service", WsdlNs); service && FDoc.FFirstServiceName.empty())
        FDoc.FFirstServiceName = Attribute(service, "name");
    }
    if (xmlNode *types = FirstChild(FRoot, "types", WsdlNs))
      for (xmlNode *schema : Children(types))
        if (Is(schema, "schema"))
          AnalyseSchema(schema);
    xmlNode *binding = nullptr;
    // Only the first binding with a SOAP binding element inside is imported. HTTP bindings, and
    // further SOAP bindings after it, are not read.
    for (xmlNode *child : Children(FRoot))
      if (Is(child, "binding", WsdlNs) && FirstChild(child, "binding", WsdlSoapNs)) {
        binding = child;
        break;
      }
    if (!binding) {
      // The error is recorded and the analysis goes on, so the types read above stay in the
      // tables.
      FDoc.AddError("No SOAP binding found");
    } else {
      const std::string bindingName = Attribute(binding, "name");
      xmlNode *found = nullptr;
      // The service wanted is the first with a port that refers to the chosen binding. The port's
      // reference is qualified, so its prefix is cut off before the comparison.
      for (xmlNode *service : Children(FRoot)) {
        if (!Is(service, "service", WsdlNs))
          continue;
        for (xmlNode *port : Children(service))
          if (Is(port, "port", WsdlNs) && StripPrefix(Attribute(port, "binding")) == bindingName) {
            found = service;
            break;
          }
        if (found)
          break;
      }
      if (found)
        AnalyseService(found, bindingName);
      else
        FDoc.AddError("No SOAP service found");
      // Runs even if no service was found: the methods are then still imported, next to the error
      // and without an address.
      AnalyseBinding(binding);
    }
    FindDataSources();
  }

private:
  TWsdlImportDocument &FDoc;
  xmlNode *FRoot;
  // The elementFormDefault of the schema last read in the tree of this analyser. AnalyseOperation
  // hands it to the methods, which is another reason for reading schemas before bindings.
  bool FQualified = false;
  // The list that a wrapper element was last replaced by. AnalyseElement checks it so that the
  // enclosing wrapper is not folded into the same list again.
  TWsdlType *FGuard = nullptr;

  void AnalyseService(xmlNode *service, const std::string &bindingName) {
    // The service's name names classes of the client units: an identifier.
    if (FDoc.ServiceName.empty()) {
      // "My Service" becomes "My_Service" and "3D" becomes "_3D". A name set by an earlier
      // document is kept.
      std::string name = Attribute(service, "name");
      for (char &c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
          c = '_';
      if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        name.insert(0, "_");
      FDoc.ServiceName = name;
    }
    FDoc.Description = TextOf(FirstChild(service, "documentation"));
    // The first port of this binding that has an address gives the service address; ports of other
    // bindings are passed over.
    for (xmlNode *port : Children(service))
      if (Is(port, "port", WsdlNs) && StripPrefix(Attribute(port, "binding")) == bindingName)
        if (xmlNode *address = FirstChild(port, "address")) {
          FDoc.ServiceAddress = Attribute(address, "location");
          break;
        }
  }

  void AnalyseSchema(xmlNode *schema) {
    FQualified = Attribute(schema, "elementFormDefault") == "qualified";
    const bool qualified = FQualified;
    // Globals are read in the order they are written. A reference to a type declared further down
    // gets an Undefined entry, which that declaration fills in later.
    for (xmlNode *child : Children(schema)) {
      if (Is(child, "include") || Is(child, "import"))
        LoadIncludedSchema(child);
      else
        AnalyseGlobal(child, qualified);
    }
    FQualified = qualified;
    // Whether a list holds plain values or objects was decided while its item type might still
    // have changed. After the whole schema is read, the lists whose items turned out to be objects
    // are corrected. The loop covers the document's full table, types from included schemas among
    // them.
    for (const auto &type : FDoc.Types)
      if (type->Kind == TWsdlTypeKind::Strings && type->ItemType && type->ItemType->IsObjectLike())
        type->Kind = TWsdlTypeKind::Array;
  }

  void LoadIncludedSchema(xmlNode *include) {
    // An import may name a namespace only, without a place to read it from. There is nothing to
    // load then, and no error is raised.
    const std::string schemaLocation = Attribute(include, "schemaLocation");
    if (schemaLocation.empty())
      return;
    FDoc.LoadIncluded(schemaLocation);
  }

  // A type named by a QName attribute: got, or added as undefined.
  TWsdlType *NamedType(const std::string &qualifiedName) {
    // Empty text leads to "anyType", a built-in type with the code name "string", so a declaration
    // without a type is treated as text.
    std::string name = StripPrefix(qualifiedName);
    if (name.empty())
      name = "anyType";
    // A name that no schema declares keeps this Undefined kind to the end and shows as "undefined"
    // in the dump.
    return FDoc.GetOrAddType(name, TWsdlTypeKind::Undefined);
  }

  // The type of a global element of that name, else the type of the name.
  TWsdlType *ElementOrNamedType(const std::string &qualifiedName) {
    // A global element that points to a type stands in Elements, while one with its content in
    // place is itself in the type table under its own name. Both are covered: with element
    // "GetOrder" of type "tns:OrderQuery" the result is OrderQuery; without an entry in Elements
    // the name is looked up as a type.
    const std::string name = StripPrefix(qualifiedName);
    for (const TWsdlField &element : FDoc.Elements)
      if (element.XmlName == name)
        return element.Type;
    return NamedType(name);
  }

  void AnalyseGlobal(xmlNode *declaration, bool qualified) {
    // Children of a schema without a name, such as an annotation, declare nothing that could be
    // referred to.
    const std::string name = Attribute(declaration, "name");
    if (name.empty())
      return;
    // An element that only points to a type becomes an entry in Elements and no type of its own.
    // Everything below handles declarations that bring their own content.
    if (Is(declaration, "element") && !HasInlineStructure(declaration) &&
        (HasAttribute(declaration, "type") || HasAttribute(declaration, "ref"))) {
      const TOccurrence o = ReadOccurrence(declaration);
      TWsdlField field;
      field.XmlName = name;
      field.Name = name;
      field.Type = NamedType(HasAttribute(declaration, "type") ? Attribute(declaration, "type")
                                                               : Attribute(declaration, "ref"));
      field.Default = o.Default;
      field.Comment = o.Comment;
      field.Nillable = o.Nillable;
      field.Optional = o.Optional;
      FDoc.Elements.push_back(std::move(field));
      return;
    }
    TWsdlType *type = FDoc.GetOrAddType(name, TWsdlTypeKind::Object);
    // A schema cannot redefine a built-in name. The entry found is left as it is.
    if (type->BuiltIn)
      return;
    if (type->Kind == TWsdlTypeKind::Undefined)
      type->Kind = TWsdlTypeKind::Object;
    type->HasElement = true;
    type->Qualified = qualified;
    // The default base, set before the content is read because AnalyseContent writes the name it
    // is given back into the type. An extension inside replaces it with the real base.
    if (type->BaseName.empty())
      type->BaseName = "TSerializable";
    AnalyseContent(type, declaration, qualified, std::string(), type->BaseName);
    // A named type of one repeated element and nothing else is a list of
    // that element's type (the form a list of ours is published in).
    if (Is(declaration, "complexType") && type->Kind == TWsdlTypeKind::Object && !type->HasBase &&
        type->Fields.size() == 1 &&
        !type->Fields[0].IsAttribute && type->Fields[0].Type &&
        (type->Fields[0].Type->Kind == TWsdlTypeKind::Strings || type->Fields[0].Type->Kind == TWsdlTypeKind::Array)) {
      // Copied, because the field is cleared below. A complexType "OrderList" with one repeated
      // element "Order" had a member of type "ArrayOf__Order"; now OrderList itself is the list,
      // with items of type Order and item name "Order". A global element with its content in place
      // is not folded, so a message wrapper keeps its single member as a parameter.
      const TWsdlField member = type->Fields[0];
      type->Kind = member.Type->Kind;
      type->ItemType = member.Type->ItemType;
      type->ArrayItemName = member.XmlName;
      type->Fields.clear();
    }
  }

  // Members start out as output. AnalyseOperation sets the real direction on its own copies when
  // it turns them into parameters. AddField chooses the member's name.
  void AddMember(TWsdlType *type, const std::string &xmlName, TWsdlType *memberType, const TOccurrence &o,
                 bool attribute = false) {
    TWsdlField field;
    field.XmlName = xmlName;
    field.Type = memberType;
    field.Direction = DirectionOutput;
    field.Default = o.Default;
    field.Comment = o.Comment;
    field.Nillable = o.Nillable;
    field.Optional = o.Optional;
    field.IsAttribute = attribute;
    TWsdlImportDocument::AddField(type->Fields, std::move(field));
  }

  void AnalyseChildren(TWsdlType *type, xmlNode *element, bool qualified, const std::string &memberName) {
    // The base name is read again for each child. AnalyseContent stores the name it receives, so a
    // value taken once before the loop would undo a base that an extension had just set.
    for (xmlNode *child : Children(element))
      AnalyseContent(type, child, qualified, memberName, type->BaseName);
  }

  void AnalyseContent(TWsdlType *type, xmlNode *element, bool qualified, const std::string &memberName,
                      const std::string &parentName) {
    // Stops content from being added to a built-in type, which documents and their schemas share.
    if (type->BuiltIn)
      return;
    type->BaseName = parentName;
    // The first text found stays. Since a parent is visited before its children, the outermost
    // documentation wins.
    if (type->Documentation.empty())
      type->Documentation = DocumentationOf(element);
    // Dispatches by local name. Names not listed, such as annotation, add nothing, and their
    // children are not visited.
    const std::string kind = LocalName(element);
    if (kind == "element")
      AnalyseElement(type, element, qualified, memberName);
    else if (kind == "all" || kind == "sequence" || kind == "choice") {
      // A choice is read like a sequence, so each alternative becomes a member. Reaching such a
      // group also settles the kind of a type that was only referred to so far.
      type->Kind = TWsdlTypeKind::Object;
      AnalyseChildren(type, element, qualified, memberName);
    } else if (kind == "complexType" || kind == "simpleType" || kind == "simpleContent" || kind == "complexContent")
      AnalyseChildren(type, element, qualified, memberName);
    else if (kind == "restriction")
      AnalyseRestriction(type, element);
    else if (kind == "extension")
      AnalyseExtension(type, element, qualified, memberName);
    else if (kind == "attribute")
      AnalyseAttribute(type, element);
  }

  // Adds one element to the type. A reference gives a member of the named type, or of a list of
  // it. Content written in place goes to the type itself for a global element, to an item type for
  // a repeated one, and otherwise to a new type named after parent and element.
  void AnalyseElement(TWsdlType *type, xmlNode *element, bool qualified, const std::string &memberName) {
    const TOccurrence o = ReadOccurrence(element);
    const bool inlineStructure = HasInlineStructure(element);
    const std::string elementName = Attribute(element, "name");
    TWsdlType *memberType = nullptr;
    TWsdlType *structureType = nullptr;
    // Needs a type by name, either because the element refers to one or because a repeated element
    // needs an item type. A repeated "Line" with content in place inside "Order" gives the item
    // type "Order_Line", the list "ArrayOf__Order_Line" and the member "Line".
    if (!inlineStructure || o.IsList) {
      std::string xmlName;
      if (!inlineStructure)
        xmlName = StripPrefix(HasAttribute(element, "type") ? Attribute(element, "type") : Attribute(element, "ref"));
      else
        xmlName = type->XmlName + "_" + elementName;
      if (xmlName.empty())
        xmlName = "anyType";
      memberType = FDoc.GetOrAddType(xmlName, TWsdlTypeKind::Undefined);
      structureType = memberType;
      if (o.IsList) {
        // Repeated elements of one item type share the list type made here, since it is found by
        // the item's XML name. Its kind is set again because the entry may already exist with
        // another one.
        TWsdlType *array = FDoc.GetOrAddType("ArrayOf__" + xmlName, TWsdlTypeKind::Array);
        if (!array->BuiltIn) {
          array->Kind = TWsdlTypeKind::Array;
          array->ItemType = memberType;
          if (memberType->BuiltIn && memberType->XmlName == "string")
            array->Kind = TWsdlTypeKind::Strings;
          array->ArrayItemName = elementName;
        }
        memberType = array;
      }
    }
    // An element given by ref has no name of its own and takes the one handed down from the
    // enclosing element.
    const std::string name = elementName.empty() ? memberName : elementName;
    if (memberType && memberType != type)
      AddMember(type, name, memberType, o);
    if (!inlineStructure)
      return;
    const std::vector<xmlNode *> children = Children(element);
    // AnalyseGlobal has already made the type for an element directly under the schema, so the
    // content belongs to that type and no anonymous one is added.
    const bool topLevel = element->parent && Is(element->parent, "schema");
    // Exactly one structure child, and that one a complexType. Otherwise, as with a simpleType,
    // the new type starts as Undefined and its restriction or extension settles the kind.
    const bool onlyComplexType =
        std::count_if(children.begin(), children.end(), [](xmlNode *child) { return IsStructure(child); }) == 1 &&
        std::any_of(children.begin(), children.end(), [](xmlNode *child) { return Is(child, "complexType"); });
    // The list member of a repeated element was added above, so only the item type's content is
    // left to read. structureType is null for a global element that is not repeated; its content
    // then goes to the type itself.
    if (o.IsList || topLevel) {
      AnalyseChildren(structureType ? structureType : type, element, qualified, name);
      return;
    }
    // An anonymous type of its own: a class, or a simple type.
    TWsdlType *anonymous = FDoc.GetOrAddType(type->XmlName + "_" + elementName,
                                             onlyComplexType ? TWsdlTypeKind::Object : TWsdlTypeKind::Undefined);
    anonymous->HasElement = true;
    anonymous->Qualified = qualified;
    if (anonymous->BaseName.empty() && onlyComplexType)
      anonymous->BaseName = "TSerializable";
    // The content must be read before the test below, which depends on the fields it produced.
    AnalyseChildren(anonymous, element, qualified, name);
    if (onlyComplexType && anonymous->Fields.size() == 1 && FGuard != anonymous->Fields[0].Type &&
        (anonymous->Fields[0].Type->Kind == TWsdlTypeKind::Strings ||
         anonymous->Fields[0].Type->Kind == TWsdlTypeKind::Array)) {
      // A wrapper of one repeated member is that member's list.
      TWsdlType *list = anonymous->Fields[0].Type;
      // Take "Outer" around "Inner" around a repeated "Item". Inner is folded first and leaves
      // Outer with the list as its one field. Without the guard Outer would be folded as well,
      // which would overwrite the item name with "Inner" and lose a level of the XML.
      FGuard = list;
      list->ArrayItemName = anonymous->Fields[0].XmlName;
      // The anonymous type stays in the table without fields. The member added next carries the
      // outer element's name and occurrence, but refers to the list.
      anonymous->Fields.clear();
      AddMember(type, name, list, o);
      return;
    }
    AddMember(type, name, anonymous, o);
  }

  // Three forms are told apart: a SOAP-encoded array, an enumeration, and any other restriction,
  // which becomes a simple type based on the restricted one.
  void AnalyseRestriction(TWsdlType *type, xmlNode *restriction) {
    const std::string base = StripPrefix(Attribute(restriction, "base"));
    const std::vector<xmlNode *> children = Children(restriction);
    if (base == "Array") {
      // Lists made from maxOccurs do not get this mark. IsRecordPage asks for it when it looks for
      // data sources.
      type->EncodedArray = true;
      std::string item;
      for (xmlNode *attribute : children) {
        if (!Is(attribute, "attribute"))
          continue;
        // The arrayType attribute carries the WSDL namespace, and Attribute finds only those
        // without one. So the raw properties are walked and compared by local name.
        for (xmlAttr *property = attribute->properties; property; property = property->next)
          if (property->name && std::string(reinterpret_cast<const char *>(property->name)) == "arrayType") {
            // Returns an allocated string that has to be freed after the copy; null when the
            // attribute has no value, which leaves the item name as it was.
            xmlChar *value = xmlNodeListGetString(attribute->doc, property->children, 1);
            if (value) {
              item = reinterpret_cast<const char *>(value);
              xmlFree(value);
            }
          }
      }
      // "tns:Order[]" loses its prefix and then everything from the bracket on, leaving "Order".
      // Without a bracket the find yields npos and the whole name stays.
      item = StripPrefix(item);
      item = item.substr(0, item.find('['));
      if (item.empty())
        item = "anyType";
      type->ItemType = FDoc.GetOrAddType(item, TWsdlTypeKind::Undefined);
      // An item type not declared yet is taken for an object, because it may still follow further
      // down. Simple and enumerated items make a Strings list.
      type->Kind = type->ItemType->IsObjectLike() || type->ItemType->Kind == TWsdlTypeKind::Undefined
                       ? TWsdlTypeKind::Array
                       : TWsdlTypeKind::Strings;
      if (type->ItemType->BuiltIn && type->ItemType->XmlName == "string")
        type->Kind = TWsdlTypeKind::Strings;
      return;
    }
    if (children.empty() || !Is(children[0], "enumeration")) {
      type->Kind = TWsdlTypeKind::Simple;
      // The base is kept as a code name, "longint" for "xsd:int", and not as a link to a type. The
      // length facet stays text as written.
      type->BaseName = FDoc.MapTypeName(base);
      for (xmlNode *child : children)
        if (rtl::SameText(LocalName(child), "length"))
          type->Length = Attribute(child, "value");
      return;
    }
    type->Kind = TWsdlTypeKind::Enumeration;
    for (xmlNode *child : children) {
      if (!Is(child, "enumeration"))
        continue;
      const std::string value = Attribute(child, "value");
      if (value.empty())
        continue;
      // The identifier may differ from the value, as "in_stock" does from "in-stock", so both are
      // kept: the first for code, the second for the XML.
      type->EnumValues.push_back({FDoc.UniqueEnumValueName(FDoc.ValueIdentifier(value)), value});
    }
  }

  void AnalyseExtension(TWsdlType *type, xmlNode *extension, bool qualified, const std::string &memberName) {
    // Without a base there is nothing to derive from, and the extension is read as a plain
    // container.
    if (!HasAttribute(extension, "base")) {
      AnalyseChildren(type, extension, qualified, memberName);
      return;
    }
    TWsdlType *base = NamedType(Attribute(extension, "base"));
    // A type that names itself as its base is not linked, which would make a cycle. The base may
    // still be Undefined, yet its Name can be copied already, since GetOrAddType fixes it on
    // creation. HasBase later keeps AnalyseGlobal from folding the type into a list and losing the
    // base.
    if (base != type) {
      type->BaseType = base;
      type->BaseName = base->Name;
      base->IsBase = true;
      type->HasBase = true;
    }
    // A type that extends a simple one is treated as that simple value; the attributes the
    // extension adds are not read.
    if (base->Kind == TWsdlTypeKind::Simple) {
      type->Kind = TWsdlTypeKind::Simple;
      return;
    }
    // An extension that adds nothing still makes a class, one that differs from its base by name
    // only.
    if (Children(extension).empty()) {
      type->Kind = TWsdlTypeKind::Object;
      return;
    }
    AnalyseChildren(type, extension, qualified, memberName);
  }

  void AnalyseAttribute(TWsdlType *type, xmlNode *attribute) {
    const std::string name = Attribute(attribute, "name");
    // An attribute given by ref has no name and adds no member.
    if (name.empty())
      return;
    const TOccurrence o = ReadOccurrence(attribute);
    AddMember(type, name, NamedType(Attribute(attribute, "type")), o, true);
    // A type that has attributes and no child elements would otherwise stay Undefined.
    if (type->Kind == TWsdlTypeKind::Undefined)
      type->Kind = TWsdlTypeKind::Object;
  }

  // Binding and operations -------------------------------------------------------

  xmlNode *FindTopLevel(const char *kind, const std::string &name) const {
    // Searches the direct children of the definitions for a WSDL element of the kind with exactly
    // this name. Messages and port types of other documents are not found.
    for (xmlNode *child : Children(FRoot))
      if (Is(child, kind, WsdlNs) && Attribute(child, "name") == name)
        return child;
    return nullptr;
  }

  void AnalyseBinding(xmlNode *binding) {
    // Not null here: Analyse picks only a binding that has this child. Its style is the default
    // for operations that name none.
    xmlNode *soapBinding = FirstChild(binding, "binding", WsdlSoapNs);
    FDoc.Transport = Attribute(soapBinding, "transport");
    if (rtl::SameText(Attribute(soapBinding, "style"), "rpc"))
      FDoc.DefaultStyle = TSoapStyle::Rpc;
    std::string portTypeName = Attribute(binding, "type");
    // The prefix is removed only when it stands for the document's target namespace. Otherwise the
    // qualified name is kept, the lookup below fails, and the error shows the name with its
    // prefix.
    if (const size_t colon = portTypeName.find(':'); colon != std::string::npos) {
      const std::string prefix = portTypeName.substr(0, colon);
      // Prefixes may be declared on the binding or on an element around it; libxml2 searches
      // outwards from the binding.
      xmlNs *ns = xmlSearchNs(binding->doc, binding, reinterpret_cast<const xmlChar *>(prefix.c_str()));
      if (ns && ns->href && FDoc.TargetNamespace == reinterpret_cast<const char *>(ns->href))
        portTypeName = portTypeName.substr(colon + 1);
    }
    xmlNode *portType = FindTopLevel("portType", portTypeName);
    if (!portType) {
      FDoc.AddError("SOAP PortType \"" + portTypeName + "\" not found");
      return;
    }
    // Methods come out in the order of the port type. An operation is taken only if the binding
    // has one of the same name; a documentation child has no name and is skipped.
    for (xmlNode *operation : Children(portType)) {
      const std::string name = Attribute(operation, "name");
      xmlNode *bound = nullptr;
      for (xmlNode *candidate : Children(binding))
        if (Is(candidate, "operation") && Attribute(candidate, "name") == name) {
          bound = candidate;
          break;
        }
      if (bound && !name.empty())
        AnalyseOperation(operation, bound);
    }
  }

  xmlNode *MessageOf(xmlNode *operation, const char *direction) const {
    // Null for a one-way operation that has no such side. Parts accepts that and gives an empty
    // list.
    xmlNode *io = FirstChild(operation, direction);
    return io ? FindTopLevel("message", StripPrefix(Attribute(io, "message"))) : nullptr;
  }

  std::vector<xmlNode *> Parts(xmlNode *message) const {
    std::vector<xmlNode *> parts;
    for (xmlNode *part : Children(message))
      if (Is(part, "part"))
        parts.push_back(part);
    return parts;
  }

  void AnalyseOperation(xmlNode *operation, xmlNode *bound) {
    // The method is owned through a pointer, so its address holds while further methods are added.
    // Data sources keep such addresses.
    FDoc.WebMethods.push_back(std::make_unique<TWebMethodDef>());
    TWebMethodDef &method = *FDoc.WebMethods.back();
    method.Name = Attribute(operation, "name");
    method.Qualified = FQualified;
    method.Documentation = TextOf(FirstChild(operation, "documentation"));
    xmlNode *soapOperation = FirstChild(bound, "operation", WsdlSoapNs);
    method.SoapAction = Attribute(soapOperation, "soapAction");
    const std::string style = Attribute(soapOperation, "style");
    // The operation's own style wins; an absent or unknown one falls back to the binding's.
    method.Style = rtl::SameText(style, "rpc")        ? TSoapStyle::Rpc
                   : rtl::SameText(style, "document") ? TSoapStyle::Document
                                                      : FDoc.DefaultStyle;
    xmlNode *input = MessageOf(operation, "input");
    xmlNode *output = MessageOf(operation, "output");
    // Empty unless the message has exactly one part and that part refers to an element, which is
    // the shape a wrapped message needs.
    auto singleElement = [this](xmlNode *message) -> std::string {
      const std::vector<xmlNode *> parts = Parts(message);
      return parts.size() == 1 ? StripPrefix(Attribute(parts[0], "element")) : std::string();
    };
    // Wrapped means that the request's one element resolves to a type with the operation's name.
    // Operation "GetOrder" with an element "GetOrder" whose content stands in place qualifies. If
    // that element points to a type "OrderQuery" instead, the method stays plain document style
    // and keeps one parameter.
    if (method.Style == TSoapStyle::Document) {
      const std::string element = singleElement(input);
      if (!element.empty() && ElementOrNamedType(element)->XmlName == method.Name)
        method.Style = TSoapStyle::DocumentWrapped;
    }
    if (method.Style == TSoapStyle::DocumentWrapped) {
      method.RequestElement = singleElement(input);
      method.ResponseElement = singleElement(output);
    } else if (method.Style == TSoapStyle::Rpc) {
      // In RPC style the elements are not declared in the schema but follow from the operation:
      // "GetOrder" and "GetOrderResponse".
      method.RequestElement = method.Name;
      method.ResponseElement = method.Name + "Response";
    }
    // Encoding, namespaces and headers come from the binding's operation, while the messages come
    // from the port type's. A side that is absent simply adds nothing.
    for (const bool out : {false, true}) {
      xmlNode *side = FirstChild(bound, out ? "output" : "input");
      for (xmlNode *header : Children(side))
        if (Is(header, "header"))
          AddHeader(method, header, out);
      if (xmlNode *body = FirstChild(side, "body")) {
        (out ? method.ResponseEncoded : method.RequestEncoded) = Attribute(body, "use") == "encoded";
        (out ? method.ResponseNamespace : method.RequestNamespace) = Attribute(body, "namespace");
        (out ? method.ResponseEncodingStyle : method.RequestEncodingStyle) = Attribute(body, "encodingStyle");
      }
    }
    // Input goes first, so parameters keep the request's order, and one that returns in the
    // response merges into its input entry as in/out.
    for (const bool out : {false, true}) {
      xmlNode *message = out ? output : input;
      const uint8_t direction = out ? DirectionOutput : DirectionInput;
      if (method.Style == TSoapStyle::DocumentWrapped) {
        const std::string wrapper = out ? method.ResponseElement : method.RequestElement;
        if (wrapper.empty())
          continue;
        TWsdlType *type = ElementOrNamedType(wrapper);
        type->UsedAsMessage = true;
        // The wrapper's members become the parameters. Each is copied because the direction is set
        // per method, while the type's own field must stay unchanged.
        for (const TWsdlField &member : type->Fields) {
          TWsdlField parameter = member;
          parameter.Direction = direction;
          TWsdlImportDocument::AddField(method.Parameters, std::move(parameter));
        }
        continue;
      }
      for (xmlNode *part : Parts(message)) {
        TWsdlField parameter;
        parameter.XmlName = Attribute(part, "name");
        // A part may name a type or an element, and both go through the same lookup. With neither
        // it is taken as anyType.
        parameter.Type = HasAttribute(part, "type")      ? ElementOrNamedType(Attribute(part, "type"))
                         : HasAttribute(part, "element") ? ElementOrNamedType(Attribute(part, "element"))
                                                         : NamedType(std::string());
        parameter.Default = Attribute(part, "default");
        parameter.Direction = direction;
        TWsdlImportDocument::AddField(method.Parameters, std::move(parameter));
      }
    }
  }

  void AddHeader(TWebMethodDef &method, xmlNode *header, bool out) {
    // A message that is not in this document gives null, thus no parts, and the header is left out
    // without an error.
    xmlNode *message = FindTopLevel("message", StripPrefix(Attribute(header, "message")));
    const std::string partName = Attribute(header, "part");
    xmlNode *part = nullptr;
    for (xmlNode *candidate : Parts(message))
      if (Attribute(candidate, "name") == partName)
        part = candidate;
    if (!part || partName.empty())
      return;
    const std::string typeName =
        StripPrefix(HasAttribute(part, "element") ? Attribute(part, "element") : Attribute(part, "type"));
    TWsdlHeader *found = nullptr;
    // Operations that use a header part of the same name share one entry, and their lists point to
    // the same object.
    for (const auto &existing : FDoc.Headers)
      if (existing->XmlName == partName)
        found = existing.get();
    if (!found) {
      auto added = std::make_unique<TWsdlHeader>();
      added->XmlName = partName;
      // When part and type have the same name, the header would be named like its type: part
      // "Login" of type "Login" becomes "LoginValue". A number is added if that is in use too.
      std::string name = partName;
      if (rtl::SameText(partName, typeName))
        name += "Value";
      std::string unique = name;
      for (int i = 1; std::any_of(FDoc.Headers.begin(), FDoc.Headers.end(),
                                  [&unique](const auto &h) { return rtl::SameText(h->Name, unique); });
           ++i)
        unique = name + "_" + std::to_string(i);
      added->Name = unique;
      added->Type = ElementOrNamedType(typeName);
      FDoc.Headers.push_back(std::move(added));
      found = FDoc.Headers.back().get();
    }
    // Written on each use, so a shared entry holds the attributes of the use read last. Which
    // methods send or receive it is told by their own lists.
    found->Encoded = Attribute(header, "use") == "encoded";
    found->Namespace = Attribute(header, "namespace");
    found->EncodingStyle = Attribute(header, "encodingStyle");
    found->IsOutput = out ? 1 : 0;
    (out ? method.OutputHeaders : method.InputHeaders).push_back(found);
  }

  // Data sources: a read method (a page of records) and an update method.
  static const TWsdlField *Parameter(const TWebMethodDef &method, const char *name) {
    // Goes by the XML name, case included. The code name may have been changed to avoid a reserved
    // word.
    for (const TWsdlField &parameter : method.Parameters)
      if (parameter.XmlName == name)
        return &parameter;
    return nullptr;
  }

  static bool IsRecordPage(const TWsdlField *page) {
    // A page is a SOAP-encoded array whose items are objects. Lists made from repeated elements
    // lack the encoded mark and do not count.
    return page && page->Type && page->Type->Kind == TWsdlTypeKind::Array && page->Type->EncodedArray &&
           page->Type->ItemType && page->Type->ItemType->Kind == TWsdlTypeKind::Object;
  }

  void FindDataSources() {
    for (const auto &method : FDoc.WebMethods) {
      // The direction must be exactly the one asked for; an in/out parameter does not pass as
      // input or output.
      const auto plain = [&](const char *name, uint8_t direction) {
        const TWsdlField *parameter = Parameter(*method, name);
        return parameter && parameter->Direction == direction;
      };
      const TWsdlField *page = Parameter(*method, "DataPage");
      // The count is part of the pattern: with a seventh parameter the method is an ordinary one.
      // The update form likewise has exactly two.
      const bool read = method->Parameters.size() == 6 && plain("SQLFilter", DirectionInput) &&
                        plain("Parameters", DirectionInput) && plain("StartingOffset", DirectionInput) &&
                        plain("PageSize", DirectionInput) && plain("RecordCount", DirectionOutput) &&
                        page && page->Direction == DirectionOutput && IsRecordPage(page);
      const bool update = method->Parameters.size() == 2 && plain("ForceSubmit", DirectionInput) && page &&
                          page->Direction == DirectionInput && IsRecordPage(page);
      if ((!read && !update) || method->Name.size() <= 3)
        continue;
      // The first three letters are taken for a verb: "GetOrders" and "SetOrders" both give
      // "Orders" and so share one source. The length test above ensures that at least one letter
      // is left.
      const std::string name = method->Name.substr(3);
      TWsDataSource *source = FDoc.FindDataSource(name);
      if (!source) {
        FDoc.DataSources.push_back(std::make_unique<TWsDataSource>());
        source = FDoc.DataSources.back().get();
        source->Name = name;
      }
      if (read) {
        source->ReadMethod = method.get();
        // The page's array type, not the item type inside it. Only a read method sets it, so a
        // source with just an update method has none.
        source->RecordType = page->Type;
      } else {
        source->UpdateMethod = method.get();
      }
    }
  }
};

// Reading ------------------------------------------------------------------------

namespace {

// What a read produced: the tree, or the reason there is none.
struct TParsed {
  // Owned here and freed by the destructor. The struct is passed by reference, since a copy would
  // free the same tree twice.
  xmlDoc *Document = nullptr;
  std::string Error;
  ~TParsed() {
    if (Document)
      xmlFreeDoc(Document);
  }
};

// Entities are never expanded nor outside ones loaded, and the parser's
// own limits (depth, text node sizes) stay on.
void ParseFile(const std::string &fileName, int64_t maxBytes, TParsed &parsed) {
  // Leaves either a tree or an error text behind, and not both. The size is tested first, so a
  // file over the limit is refused before the parser opens it.
  std::error_code error;
  const auto size = fs::file_size(fileName, error);
  if (error) {
    parsed.Error = "The file cannot be read: " + error.message();
    return;
  }
  if (int64_t(size) > maxBytes) {
    parsed.Error = "The file has " + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) +
                   " are read";
    return;
  }
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context) {
    parsed.Error = "Out of memory";
    return;
  }
  // The parser prints nothing (NOERROR, NOWARNING): the read collects its
  // error instead.
  parsed.Document = xmlCtxtReadFile(context, fileName.c_str(), nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // libxml2 may return a tree although it found errors, such as an undeclared namespace prefix.
  // Such a document is refused too; mere warnings are let through.
  const xmlError *failure = xmlCtxtGetLastError(context);
  if (!parsed.Document || (failure && failure->level >= XML_ERR_ERROR)) {
    // The text belongs to the context, so it is copied before the context is freed at the end.
    // Trimming takes off the line break libxml2 puts behind its messages.
    std::string message = failure && failure->message ? rtl::Trim(failure->message) : "not a well-formed document";
    if (failure && failure->line > 0)
      message += " (line " + std::to_string(failure->line) + ")";
    parsed.Error = message;
    if (parsed.Document) {
      xmlFreeDoc(parsed.Document);
      // Cleared so that the destructor does not free the tree again and Load does not analyse it.
      parsed.Document = nullptr;
    }
  } else if (parsed.Document->intSubset) {
    // Declared entities would have to be expanded to read the document as
    // meant; such a document is refused rather than read in part.
    for (xmlNode *node = parsed.Document->intSubset->children; node; node = node->next)
      if (node->type == XML_ENTITY_DECL) {
        parsed.Error = "The document declares entities, which are not read";
        xmlFreeDoc(parsed.Document);
        parsed.Document = nullptr;
        break;
      }
  }
  // Frees the parser state only. The tree does not depend on it and lives on in parsed.
  xmlFreeParserCtxt(context);
}

// The location's file path, when it names a file ("file://" or a plain path).
std::string FilePathOf(const std::string &location) {
  if (StartsWithNoCase(location, "file://"))
    return location.substr(7);
  return location;
}

} // namespace

// The location says where the document belongs, the file name where its bytes lie; for a download
// the second is a temporary file.
void TWsdlImportDocument::Load(const std::string &location, const std::string &fileName) {
  // Loads nest, since the analysis loads included schemas. While one runs, Location names its
  // document, from which relative includes are resolved, and the including document's location
  // must be back afterwards.
  const std::string previous = Location;
  Location = location;
  TParsed parsed;
  ParseFile(fileName, Limits.MaxDocumentBytes, parsed);
  if (parsed.Document) {
    try {
      // Exceptions derived from std::exception become an error of the document, so the line that
      // restores Location is still reached. What was entered in the tables before the failure
      // stays there.
      TWsdlSemanticAnalyzer(*this, xmlDocGetRootElement(parsed.Document)).Analyse();
    } catch (const std::exception &failure) {
      parsed.Error = failure.what();
    }
  }
  if (!parsed.Error.empty())
    AddError("Cannot Load WSDL file \"" + location + "\".\r\n" + parsed.Error);
  Location = previous;
}

foundation::TDownloadOptions TWsdlImportDocument::DownloadOptions() const {
  foundation::TDownloadOptions options;
  options.MaxBytes = Limits.MaxDocumentBytes;
  // One deadline covers the whole import. With a limit of 30000 ms and 12000 spent, the next
  // download gets 18000. Once the time is used up it gets 1 ms, not zero or a negative number.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(FDeadline - std::chrono::steady_clock::now()).count();
  options.TimeoutMs = std::max<int64_t>(left, 1);
  return options;
}

void TWsdlImportDocument::LoadFromLocation(const std::string &location) {
  // Starts the bookkeeping of a new import: the locations read, the number of schemas and the
  // deadline. The tables of types and methods are not cleared, so a second call adds to them.
  FLoaded.clear();
  FSchemaCount = 0;
  FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limits.DownloadTimeoutMs);
  std::string reason;
  // A location without "://" is taken as a file path. One with another scheme is refused here
  // instead of being tried as a path.
  if (location.find("://") != std::string::npos && !IsWebAddress(location) &&
      !StartsWithNoCase(location, "file://")) {
    AddError("Cannot Load WSDL file \"" + location + "\".\r\nOnly http, https and file locations are read");
    return;
  }
  if (IsWebAddress(location)) {
    // With no root folder the test in LoadIncluded fails for each file, so a document from the web
    // cannot include files of this machine.
    FRootFolder.clear();
    TTempFile file;
    const foundation::TDownloadOptions options = DownloadOptions();
    if (file.Name().empty() || !foundation::DownloadURLToFile(location, file.Name(), options, reason)) {
      AddError("Cannot Load WSDL file \"" + location + "\".\r\n" + (reason.empty() ? "The download failed" : reason));
      return;
    }
    // Entered before loading, because includes are followed during Load and one may point back to
    // this document.
    FLoaded.push_back(location);
    Load(location, file.Name());
    return;
  }
  const std::string path = FilePathOf(location);
  std::error_code error;
  // Links and ".." are resolved here and again for each included file, so the later comparison of
  // folders works on paths of the same form.
  const fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
  FRootFolder = absolute.parent_path().string();
  if (!fs::is_regular_file(absolute, error)) {
    AddError("Cannot Load WSDL file \"" + location + "\".\r\nThe file does not exist");
    return;
  }
  FLoaded.push_back(absolute.string());
  Load(absolute.string(), absolute.string());
}

void TWsdlImportDocument::LoadIncluded(const std::string &schemaLocation) {
  auto notFound = [&] { AddError("Included schema file \"" + schemaLocation + "\" not found"); };
  // Taken from the including document and not from the root, since a schema's relative includes
  // start from its own place.
  const bool fromWeb = IsWebAddress(Location);
  std::string resolved;
  if (schemaLocation.find("://") != std::string::npos) {
    if (!IsWebAddress(schemaLocation) && !StartsWithNoCase(schemaLocation, "file://")) {
      notFound();
      return;
    }
    resolved = schemaLocation;
  } else if (fromWeb) {
    if (schemaLocation.empty() || schemaLocation[0] == '/') {
      const size_t authority = Location.find('/', Location.find("://") + 3);
      resolved = Location.substr(0, authority) + schemaLocation;
    } else {
      resolved = FolderOf(Location) + schemaLocation;
    }
  } else {
    // An absolute schemaLocation replaces the folder, as joining paths does; the folder test below
    // still applies to it.
    resolved = (fs::path(Location).parent_path() / schemaLocation).string();
  }
  if (IsWebAddress(resolved)) {
    // Each address is read once. This also ends the recursion when schemas include each other.
    if (std::find(FLoaded.begin(), FLoaded.end(), resolved) != FLoaded.end())
      return;
    // Counted before the download, so failed attempts use up the limit as well. The document the
    // import began with is not counted.
    if (++FSchemaCount > Limits.MaxSchemas) {
      AddError("More than " + std::to_string(Limits.MaxSchemas) + " schemas are included");
      return;
    }
    TTempFile file;
    const foundation::TDownloadOptions options = DownloadOptions();
    std::string reason;
    if (file.Name().empty() || !foundation::DownloadURLToFile(resolved, file.Name(), options, reason)) {
      notFound();
      return;
    }
    FLoaded.push_back(resolved);
    Load(resolved, file.Name());
    return;
  }
  // A file: kept inside the folder of the document the import began with.
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(FilePathOf(resolved), error), error);
  const std::string text = path.string();
  // The character after the folder must be a slash, or a sibling with the same beginning would
  // pass. With root "/w/in", "/w/in/a.xsd" is inside, while "/w/inner/a.xsd" has an "n" there and
  // is not. A root that already ends in a slash needs no such check.
  const bool inside = !FRootFolder.empty() && text.size() > FRootFolder.size() &&
                      text.compare(0, FRootFolder.size(), FRootFolder) == 0 &&
                      (FRootFolder.back() == '/' || text[FRootFolder.size()] == '/');
  // A file outside the folder gets the same message as one that does not exist.
  if (!inside || !fs::is_regular_file(path, error)) {
    notFound();
    return;
  }
  // The resolved path is compared, so two spellings of one file count as the same.
  if (std::find(FLoaded.begin(), FLoaded.end(), text) != FLoaded.end())
    return;
  if (++FSchemaCount > Limits.MaxSchemas) {
    AddError("More than " + std::to_string(Limits.MaxSchemas) + " schemas are included");
    return;
  }
  FLoaded.push_back(text);
  Load(text, text);
}

// The dump ---------------------------------------------------------------------

namespace {

const char *KindName(TWsdlTypeKind kind) {
  switch (kind) {
  case TWsdlTypeKind::Undefined: return "undefined";
  case TWsdlTypeKind::Simple: return "simple";
  case TWsdlTypeKind::Strings: return "strings";
  case TWsdlTypeKind::Enumeration: return "enumeration";
  case TWsdlTypeKind::Object: return "object";
  case TWsdlTypeKind::Array: return "array";
  }
  return "undefined";
}

std::string DirectionText(uint8_t direction) {
  // Only the two direction bits are looked at; with neither set the field shows as "none".
  switch (direction & 3) {
  case DirectionInput: return "in";
  case DirectionOutput: return "out";
  case DirectionInput | DirectionOutput: return "in/out";
  default: return "none";
  }
}

// One line per field, with marks only for what is set. An optional int element "qty" reads: qty
// (qty) : longint out optional comment=" // optional".
std::string FieldLine(const TWsdlField &field) {
  std::string line = field.Name + " (" + field.XmlName + ") : " + (field.Type ? field.Type->Name : std::string("?"));
  line += " " + DirectionText(field.Direction);
  if (field.Optional)
    line += " optional";
  if (field.Nillable)
    line += " nillable";
  if (field.IsAttribute)
    line += " attribute";
  if (!field.Default.empty())
    line += " default=\"" + field.Default + "\"";
  if (!field.Comment.empty())
    line += " comment=\"" + field.Comment + "\"";
  return line;
}

} // namespace

// Writes the tables as plain text in the order they were filled, so the same document gives the
// same dump.
std::string TWsdlImportDocument::Dump() const {
  std::string out;
  auto line = [&out](const std::string &text) {
    out += text;
    out += '\n';
  };
  line("service: " + ServiceName);
  line("address: " + ServiceAddress);
  line("targetNamespace: " + TargetNamespace);
  line("transport: " + Transport);
  line("defaultStyle: " + std::string(SoapStyleName(DefaultStyle)));
  if (!Description.empty())
    line("description: " + Description);
  // Starts behind the built-in types, which are the same for each document.
  for (size_t i = FBuiltInCount; i < Types.size(); ++i) {
    const TWsdlType &type = *Types[i];
    std::string head = "type " + type.Name + " (" + type.XmlName + ") " + KindName(type.Kind);
    if (!type.BaseName.empty())
      head += " base=" + type.BaseName;
    if (type.ItemType)
      head += " item=" + type.ItemType->Name;
    if (!type.ArrayItemName.empty())
      head += " itemName=" + type.ArrayItemName;
    if (!type.Length.empty())
      head += " length=" + type.Length;
    // The first pair fixes the element type of the list, and the bare braces after it are
    // converted to it. A new flag needs only one more pair.
    for (const auto &[flag, word] : {std::pair{type.HasElement, "element"}, {type.Qualified, "qualified"},
                                     {type.IsBase, "isBase"}, {type.HasBase, "hasBase"},
                                     {type.UsedAsMessage, "message"}, {type.EncodedArray, "encoded"}})
      if (flag)
        head += std::string(" ") + word;
    line(head);
    if (!type.Documentation.empty())
      line("  doc: " + type.Documentation);
    for (const TWsdlSymbol &value : type.EnumValues)
      line("  value " + value.Name + " (" + value.XmlName + ")");
    for (const TWsdlField &field : type.Fields)
      line("  member " + FieldLine(field));
  }
  for (const TWsdlField &element : Elements)
    line("element " + FieldLine(element));
  for (const auto &header : Headers)
    line("header " + header->Name + " (" + header->XmlName + ") : " + (header->Type ? header->Type->Name : "?") +
         (header->IsOutput ? " out" : " in") + (header->Encoded ? " encoded" : ""));
  for (const auto &method : WebMethods) {
    // Shows the code name and the operation's own name, which differ for a method called "create"
    // or "destroy".
    line("method " + method->CodeName() + " (" + method->Name + ") " + SoapStyleName(method->Style) +
         " action=\"" + method->SoapAction + "\" request=\"" + method->RequestElement + "\" response=\"" +
         method->ResponseElement + "\"" + (method->Qualified ? " qualified" : ""));
    for (const TWsdlField &parameter : method->Parameters)
      line("  parameter " + FieldLine(parameter));
    for (const TWsdlHeader *header : method->InputHeaders)
      line("  inputHeader " + header->Name);
    for (const TWsdlHeader *header : method->OutputHeaders)
      line("  outputHeader " + header->Name);
  }
  for (const auto &source : DataSources)
    line("datasource " + source->Name + " read=" + (source->ReadMethod ? source->ReadMethod->Name : "") +
         " update=" + (source->UpdateMethod ? source->UpdateMethod->Name : "") +
         " record=" + (source->RecordType ? source->RecordType->Name : ""));
  for (const std::string &error : Errors) {
    std::string text = error;
    // Messages built by Load hold a CR LF before the reason. It becomes a line break with an
    // indent, so the rest reads as part of the same error. The replacement contains no CR LF, so
    // the search moves on and ends.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.replace(at, 2, "\n  ");
    line("error: " + text);
  }
  return out;
}

} // namespace bravel::compiler::codegen
