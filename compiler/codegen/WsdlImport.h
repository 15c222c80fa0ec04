// The import of an outside web service: a WSDL 1.1 document (or a plain XML
// Schema file) read with its included schemas and analysed into tables of
// types, members, SOAP headers, web methods and data sources, from which the
// client units are generated.
// Threads: one import runs on one thread; the reserved-word table is built
// once and only read after.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace bravel::foundation {
struct TDownloadOptions;
}

namespace bravel::compiler::codegen {

// Kinds are named in generated code and dumps: keep the order.
enum class TWsdlTypeKind : uint8_t { Undefined = 0, Simple = 1, Strings = 2, Enumeration = 3, Object = 4, Array = 5 };

// Operation styles; their names appear in generated code.
enum class TSoapStyle : uint8_t { Unspecified = 0, Document = 1, DocumentWrapped = 2, Rpc = 3 };
const char *SoapStyleName(TSoapStyle style);

// Direction bits of a member or parameter.
constexpr uint8_t DirectionInput = 1;
constexpr uint8_t DirectionOutput = 2;

struct TWsdlType;

struct TWsdlSymbol {
  std::string Name;    // the code name
  std::string XmlName; // the name in the document
};

struct TWsdlField : TWsdlSymbol {
  TWsdlType *Type = nullptr;
  uint8_t Direction = 0;
  bool Optional = false, Nillable = false, IsAttribute = false;
  std::string Comment, Default;
};

struct TWsdlType : TWsdlSymbol {
  bool HasElement = false; // defined by an element of a schema
  bool BuiltIn = false;
  TWsdlTypeKind Kind = TWsdlTypeKind::Undefined;
  std::vector<TWsdlField> Fields;
  std::vector<TWsdlSymbol> EnumValues;
  TWsdlType *ItemType = nullptr;
  std::string ArrayItemName;
  std::string BaseName;
  TWsdlType *BaseType = nullptr;
  bool IsBase = false, HasBase = false;
  std::string Length;
  bool Qualified = false;
  std::string Documentation;
  bool UsedAsMessage = false;
  bool EncodedArray = false;

  // Values of these kinds are objects the generated code creates and frees.
  bool IsObjectLike() const {
    return Kind == TWsdlTypeKind::Strings || Kind == TWsdlTypeKind::Object || Kind == TWsdlTypeKind::Array;
  }
  // The name in server code: list-of-strings types are the run time's class.
  std::string ServerName(bool own = false) const;
  // The name in browser code: lists are the browser's list classes.
  std::string BrowserName(bool own = false) const;
};

struct TWsdlHeader : TWsdlSymbol {
  TWsdlType *Type = nullptr;
  bool Encoded = false;
  uint8_t IsOutput = 0;
  std::string EncodingStyle, Namespace;
};

struct TWebMethodDef {
  std::string Name, SoapAction;
  bool Qualified = false;
  TSoapStyle Style = TSoapStyle::Unspecified;
  std::string RequestElement, ResponseElement;
  std::vector<TWsdlField> Parameters;
  std::vector<TWsdlHeader *> InputHeaders, OutputHeaders;
  bool RequestEncoded = false, ResponseEncoded = false;
  std::string RequestNamespace, ResponseNamespace, RequestEncodingStyle, ResponseEncodingStyle;
  std::string Documentation;

  // "create" and "destroy" are the class's own: the method gets "_" first.
  std::string CodeName() const;
};

struct TWsDataSource {
  std::string Name;
  TWebMethodDef *ReadMethod = nullptr;
  TWebMethodDef *UpdateMethod = nullptr;
  TWsdlType *RecordType = nullptr;
};

// Limits of an import: a larger document or schema, or more schemas, end
// with an error.
struct TWsdlLimits {
  int64_t MaxDocumentBytes = int64_t(64) << 20;
  int32_t MaxSchemas = 256;
  // Every download of one import together, in milliseconds.
  int64_t DownloadTimeoutMs = 120000;
};

class TWsdlImportDocument {
public:
  explicit TWsdlImportDocument(bool prefixTypeNames = true);
  ~TWsdlImportDocument();
  TWsdlImportDocument(const TWsdlImportDocument &) = delete;
  TWsdlImportDocument &operator=(const TWsdlImportDocument &) = delete;

  // Reads and analyses the document at a file name, a "file://" address or
  // an http or https address (downloaded to a temporary file). Failures are
  // collected in Errors; what was read before them stays.
  void LoadFromLocation(const std::string &location);

  // The document's tables as text, one line per entry (the import tool's
  // --dump and its expected dumps).
  std::string Dump() const;

  // The first service element's name attribute of the document last read.
  const std::string &ReadServiceName() const { return FFirstServiceName; }

  TWsdlType *FindType(const std::string &xmlName) const;
  TWsdlType *GetOrAddType(const std::string &xmlName, TWsdlTypeKind kind);
  TWsDataSource *FindDataSource(const std::string &name) const;

  void AddError(const std::string &message) { Errors.push_back(message); }

  std::vector<std::string> Errors;
  std::vector<std::unique_ptr<TWsdlType>> Types; // the built-in types first
  std::vector<std::unique_ptr<TWsdlHeader>> Headers;
  std::vector<std::unique_ptr<TWebMethodDef>> WebMethods;
  std::vector<TWsdlField> Elements;
  std::vector<std::unique_ptr<TWsDataSource>> DataSources;
  std::string ServiceName, ModuleName, Location, Description, TargetNamespace, Transport, ServiceAddress;
  TSoapStyle DefaultStyle = TSoapStyle::Document;
  bool InternalServices = false;
  bool UsesKnownClasses = false;
  bool PrefixTypeNames = true;
  TWsdlLimits Limits;

  // Naming -------------------------------------------------------------------
  // The code name of a schema type name.
  std::string MapTypeName(const std::string &xmlName) const;
  // The identifier of an enumeration value.
  std::string ValueIdentifier(const std::string &xmlName) const;
  // A member or parameter name: not a reserved word, unique in the list.
  static std::string MemberName(const std::string &xmlName, const std::string &typeXmlName,
                                const std::vector<TWsdlField> &fields);
  // The name, or the name with "_1", "_2", ... when taken (no case).
  std::string UniqueEnumValueName(const std::string &name);
  // Adds a field, merging it into one of the same XML name and type.
  static TWsdlField &AddField(std::vector<TWsdlField> &fields, TWsdlField field);

  size_t BuiltInCount() const { return FBuiltInCount; }

private:
  friend class TWsdlSemanticAnalyzer;
  // Reads one file into a tree and analyses it; the analyser calls it for
  // each included schema.
  void Load(const std::string &location, const std::string &fileName);
  // An include's or import's schemaLocation: read once per import,
  // relative to the document that names it; files stay inside the folder
  // of the document the import began with.
  void LoadIncluded(const std::string &schemaLocation);
  std::string UniqueTypeName(const std::string &name) const;
  // The options of the import's next download: what is left of its time.
  foundation::TDownloadOptions DownloadOptions() const;

  std::unordered_map<std::string, TWsdlType *> FTypesByXmlName;   // XML names are exact
  std::unordered_map<std::string, int> FTypeNames;                 // lower-case code names
  std::unordered_map<std::string, int> FEnumValueNames;            // lower-case code names
  std::vector<std::string> FLoaded;                                // locations read in this import
  std::string FRootFolder;                                         // files stay below it
  std::string FFirstServiceName;
  size_t FBuiltInCount = 0;
  int32_t FSchemaCount = 0;
  std::chrono::steady_clock::time_point FDeadline; // of the import's downloads
};

// True when the word is reserved in one of the dialects or is one of the
// words the generated code uses for itself (no case).
bool IsWsdlReservedWord(const std::string &word);

} // namespace bravel::compiler::codegen
