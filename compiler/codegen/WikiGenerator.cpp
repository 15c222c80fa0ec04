// The wiki pages of a programme's declarations (see WikiGenerator.h).
#include "compiler/codegen/WikiGenerator.h"

#include "compiler/codegen/CodeGenerator.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace bravel::compiler::codegen {

using namespace model;
namespace fs = std::filesystem;

namespace {

// Page kinds: the stored order of the table below.
enum TWikiKind : uint8_t {
  // Each value is an index into Kinds, and MemberTable counts from 0 up to wkModule. A new kind
  // therefore needs its row at the same place in the table, and wkModule has to stay last.
  wkConstant = 0,
  wkGeneralType,
  wkEnumeratedType,
  wkFunction,
  wkRecordField,
  wkField,
  wkProperty,
  wkMethod,
  wkHelperMethod,
  wkRecord,
  wkClass,
  wkModule,
};

// Label feeds the plural texts on the pages, Stem is the start of the file names, and Section is
// the page name used in links.
struct TKindText {
  const char *Label;
  const char *Stem;
  const char *Section;
};

// The unusual plurals are data, not labels for the reader of the code: a changed Stem renames the
// output files, and a changed Section moves the target of links.
constexpr std::array<TKindText, 12> Kinds{{
    {"Constant", "wkConstants", "Constants"},
    {"General Type", "wkGeneralTypes", "General Types"},
    {"Enumerated Type", "wkEnumeratedTypes", "Enumerated Types"},
    {"Function", "wkFunctions", "Procedures and Functions"},
    {"Record Field", "wkRecordFields", "wkRecordFields"},
    {"Field", "wkFields", "Classes Fields"},
    {"Property", "wkPropertys", "Classes Properties"},
    {"Method", "wkMethods", "Classes Methods"},
    {"Helper Method", "wkHelperMethods", "Helper Methods"},
    {"Record", "wkRecords", "Records"},
    {"Class", "wkClasss", "Classs"},
    {"Module", "wkModules", "Modules"},
}};

// Adding "s" does not work for Property, which has its own text, in lower case.
std::string PluralLabel(uint8_t kind) {
  return kind == wkProperty ? std::string("properties") : std::string(Kinds[kind].Label) + "s";
}

// The documented pages, in the order they are written.
constexpr std::array<uint8_t, 8> PageKinds{wkClass,  wkHelperMethod, wkField,         wkProperty,
                                           wkMethod, wkFunction,     wkConstant, wkEnumeratedType};

// A node of the documentation tree. The pointers own nothing: the writer's item list owns the
// nodes, and the entities belong to the programme. A module has a unit but no entity; the other
// kinds have both.
struct TWikiItem {
  uint8_t Kind = 0;
  TWikiItem *Parent = nullptr;
  std::vector<TWikiItem *> Children;
  TCodeEntity *Entity = nullptr;
  TUnit *Unit = nullptr;

  // Leaves the old parent before joining the new one, so an item is in at most one Children list.
  // Collect relies on this when it moves a class from its module to its parent class.
  void SetParent(TWikiItem *parent) {
    if (Parent)
      Parent->Children.erase(std::remove(Parent->Children.begin(), Parent->Children.end(), this),
                             Parent->Children.end());
    Parent = parent;
    if (Parent)
      Parent->Children.push_back(this);
  }

  TDeclaration *Declaration() const { return EntityAs<TDeclaration>(Entity); }
  // A module has no entity, so its name comes from the unit.
  std::string Name() const {
    if (TDeclaration *declaration = Declaration())
      return declaration->GetName();
    if (Unit && Kind == wkModule)
      return Unit->GetName();
    return {};
  }
  // A helper method hangs under its module, but belongs to the type named in its header, so that
  // name is used first. For other items the parent's name serves, and an item directly under a
  // module has no owner.
  std::string OwnerName() const {
    if (Kind == wkHelperMethod)
      if (auto *header = EntityAs<TFunctionHeader>(Entity))
        if (TReference *owner = header->GetOwnerReference())
          return owner->GetName();
    return Parent && Parent->Kind != wkModule ? Parent->Name() : std::string();
  }
  std::string QualifiedName() const {
    const std::string owner = OwnerName();
    return owner.empty() ? Name() : owner + "." + Name();
  }
  // A routine's comment stands on its declaration, the item is the header
  // that implements it: the declaration's comment serves.
  TDescription *Description() const {
    TDeclaration *declaration = Declaration();
    TDescription *description = declaration ? declaration->GetDescription() : nullptr;
    if (!description)
      if (auto *header = EntityAs<TFunctionHeader>(Entity))
        if (TFunctionHeader *declaring = header->GetPrimaryHeader(); declaring && declaring != header)
          description = declaring->GetDescription();
    return description;
  }
  // Decides which of the two pages of its kind an item goes to; a missing description or one that
  // is not documentation sends it to the undocumented page.
  bool Documented() const {
    TDescription *description = Description();
    return description && description->IsDocumentation();
  }
};

bool NoCaseLess(const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; }

// Type names ---------------------------------------------------------------------

struct TTypeNames {
  const char *Name;
  // A null entry means that the dialect keeps the name as the declaration spells it.
  const char *Basic;
  const char *CSharp;
};

constexpr std::array<TTypeNames, 18> DialectTypes{{
    {"Integer", nullptr, "int"},     {"Longint", "Integer", "int"},   {"SmallInt", "Short", "short"},
    {"Cardinal", "UInteger", "uint"}, {"Int64", "Long", "ulong"},     {"Word", "UShort", "ushort"},
    {"ShortInt", "SByte", "short"},  {"LongWord", "UInteger", "uint"}, {"SmallWord", "UShort", "ushort"},
    {"Real", "Float", "float"},      {"Extended", "Double", "double"}, {"Currency", "Double", "double"},
    {"Comp", "Double", "double"},    {"float", nullptr, "double"},   {"Double", nullptr, "double"},
    {"Boolean", nullptr, "bool"},    {"Byte", nullptr, "byte"},      {"String", nullptr, "string"},
}};

enum TDialect : uint8_t { dPascal = 0, dBasic = 1, dCSharp = 2 };

// Looks the name up without regard to case: Longint becomes Integer in Basic and int in C#. Pascal
// names and names not in the table, such as class names, pass unchanged.
std::string DialectType(const std::string &name, TDialect dialect) {
  if (dialect == dPascal)
    return name;
  for (const TTypeNames &entry : DialectTypes)
    if (rtl::SameText(name, entry.Name)) {
      const char *translated = dialect == dBasic ? entry.Basic : entry.CSharp;
      return translated ? translated : name;
    }
  return name;
}

// The declared type's name as written.
std::string TypeNameOf(const TContainerDeclaration *declaration) {
  // A missing declaration or type reference gives an empty text, which DeclarationText takes as
  // "no type to show".
  TReference *reference = declaration ? declaration->GetTypeReference() : nullptr;
  if (!reference)
    return {};
  // A list type written in place has no name of its own; it is owned by the reference and is
  // spelled from its element, as in "List Of Integer".
  if (reference->OwnsDeclaration())
    if (auto *list = EntityAs<TDynaListTypeDeclaration>(reference->GetDeclaration()))
      if (TTypeDeclaration *element = list->GetElementType())
        return "List Of " + element->GetName();
  std::string text = reference->GetName();
  // A qualified type is a chain of references, joined with points, so the unit or outer name in
  // front of the type is kept.
  for (TReference *part = reference->GetNext(); part; part = part->GetNext())
    text += "." + part->GetName();
  return text;
}

// Resolves the end of the reference chain to the full type behind it, so a property or field of a
// named function type is recognised too and shown as an Event.
bool IsFunctionType(const TContainerDeclaration *declaration) {
  TReference *reference = declaration ? declaration->GetTypeReference() : nullptr;
  return reference && EntityAs<TFunctionType>(FullDeclarationOf(ResolvedTypeOf(reference->GetChainEnd())));
}

// The declaration of an entity in a dialect.
std::string DeclarationText(const TWikiItem &item, TDialect dialect) {
  // Each branch only fills the keyword, the type and the parameters; the switch at the end puts
  // them in the dialect's order. An entity that fits no branch is shown by its name alone.
  TCodeEntity *entity = item.Entity;
  std::string name = item.Name();
  if (item.Kind == wkHelperMethod && !item.OwnerName().empty())
    name = item.OwnerName() + "." + name;
  std::string keyword, type, parameters;
  // Marks entities that have a place for a type. It keeps C# from putting "void" before a class,
  // record or other type declaration.
  bool typed = false;
  if (auto *header = EntityAs<TFunctionHeader>(entity)) {
    typed = true;
    switch (header->GetFunctionKind()) {
    case TFunctionKind::Constructor: keyword = "Constructor"; break;
    case TFunctionKind::Destructor: keyword = "Destructor"; break;
    case TFunctionKind::Procedure: keyword = dialect == dPascal ? "Procedure" : dialect == dBasic ? "Sub" : ""; break;
    case TFunctionKind::Function: keyword = dialect == dCSharp ? "" : "Function"; break;
    }
    // Only a function has a result type. For a procedure the type stays empty, which drops the
    // colon or "As" part and gives "void" in C#.
    if (header->GetFunctionKind() == TFunctionKind::Function)
      type = DialectType(TypeNameOf(header), dialect);
    std::string list, sinceBreak;
    const TNamedEntityList *list2 = header->GetParameters();
    const int32_t count = EntityListCount(list2);
    for (int32_t i = 0; i < count; ++i) {
      auto *parameter = EntityAs<TFunctionParameter>(list2->GetItem(i));
      if (!parameter)
        continue;
      const std::string parameterType = DialectType(TypeNameOf(parameter), dialect);
      // Mode 1 is Var, 2 is Const and 3 is Out. A Var parameter X of type Integer reads "Var X:
      // Integer", "ByRef X As Integer" or "ref int X"; in Basic modes 0 and 2 both become ByVal,
      // and in C# they get no word.
      const uint8_t mode = parameter->GetParameterMode();
      std::string text;
      if (dialect == dPascal) {
        const char *word = mode == 1 ? "Var " : mode == 2 ? "Const " : mode == 3 ? "Out " : "";
        text = word + parameter->GetName() + (parameterType.empty() ? "" : ": " + parameterType);
      } else if (dialect == dBasic) {
        text = std::string(mode == 1 ? "ByRef " : mode == 3 ? "Out " : "ByVal ") + parameter->GetName() +
               (parameterType.empty() ? "" : " As " + parameterType);
      } else {
        text = std::string(mode == 1 ? "ref " : mode == 3 ? "out " : "") +
               (parameterType.empty() ? "" : parameterType + " ") + parameter->GetName();
      }
      if (i > 0) {
        const std::string separator = dialect == dPascal ? "; " : ", ";
        list += separator;
        sinceBreak += separator;
      }
      list += text;
      sinceBreak += text;
      // A long list is broken once more than 80 characters have been written since the last break,
      // between parameters and not after the last. Basic needs " _" at the end of a line that
      // continues.
      if (sinceBreak.size() > 80 && i + 1 < count) {
        if (dialect == dBasic)
          list += " _";
        list += "\r\n";
        sinceBreak.clear();
      }
    }
    // Pascal and Basic drop empty parentheses, while C# keeps "()".
    if (!list.empty() || dialect == dCSharp)
      parameters = "(" + list + ")";
  } else if (auto *type2 = EntityAs<TClassDeclaration>(entity)) {
    (void)type2;
    keyword = "Class";
  } else if (EntityAs<TInterfaceDeclaration>(entity)) {
    keyword = "Interface";
  } else if (EntityAs<TRecordDeclaration>(entity)) {
    keyword = "Record";
  } else if (EntityAs<TEnumeratedTypeDeclaration>(entity)) {
    keyword = "Enum";
  } else if (auto *property = EntityAs<TProperty>(entity)) {
    typed = true;
    keyword = IsFunctionType(property) ? "Event" : "Property";
    type = DialectType(TypeNameOf(property), dialect);
  } else if (auto *field = EntityAs<TField>(entity)) {
    typed = true;
    keyword = IsFunctionType(field) ? "Event" : "Field";
    type = DialectType(TypeNameOf(field), dialect);
  } else if (auto *constant = EntityAs<TConstant>(entity)) {
    typed = true;
    keyword = "Const";
    type = DialectType(TypeNameOf(constant), dialect);
  } else if (auto *variable = EntityAs<TVariable>(entity)) {
    typed = true;
    keyword = "Var";
    type = DialectType(TypeNameOf(variable), dialect);
  } else if (EntityAs<TTypeDeclaration>(entity)) {
    // This test must stay last: classes, records and enumerated types are type declarations too
    // and would otherwise all be shown as "Type".
    keyword = "Type";
  }
  if (dialect == dCSharp && typed && type.empty())
    type = "void";
  // Joins with single spaces and skips empty parts, so the missing keyword of a C# method leaves
  // no leading space.
  auto joined = [](std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string &part : parts)
      if (!part.empty())
        out += (out.empty() ? "" : " ") + part;
    return out;
  };
  switch (dialect) {
  // A function Add with two Integer parameters A and B reads "Function Add(A: Integer; B:
  // Integer): Integer;" in Pascal, "Function Add(ByVal A As Integer, ByVal B As Integer) As
  // Integer" in Basic and "int Add(int A, int B)" in C#.
  case dPascal: return joined({keyword, name + parameters}) + (type.empty() ? "" : ": " + type) + ";";
  case dBasic: return joined({keyword, name + parameters}) + (type.empty() ? "" : " As " + type);
  case dCSharp: return joined({keyword, type, name + parameters});
  }
  return {};
}

// Documentation --------------------------------------------------------------------

std::string Paragraph(const TWikiItem &item) {
  // Only a description of the source kind becomes a paragraph; for others the text is empty and
  // the page gets a blank line in its place.
  TDescription *description = item.Description();
  if (!description || description->GetKind() != TDescription::KindSource)
    return {};
  std::vector<std::string> tags;
  // Backslashes (but "\\n") and braces are escaped, in the text and in the
  // sections taken from it alike.
  auto escape = [](const std::string &text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // The length test comes first, so a backslash at the very end is doubled without reading
      // past the text. With it "a\b" becomes "a\\b", "\n" stays, and "{x}" becomes "\{x\}".
      if (c == '\\' && (i + 1 >= text.size() || text[i + 1] != 'n'))
        escaped += "\\\\";
      else if (c == '{' || c == '}')
        escaped += std::string("\\") + c;
      else
        escaped += c;
    }
    return escaped;
  };
  std::string escaped = escape(description->ExtractTags("@[a-z_A-Z][a-z_A-Z0-9]*", tags));
  for (const std::string &tag : tags) {
    // The tag is split at its first "=", so a value may contain more of them: "summary=a=b" gives
    // the value "a=b". A tag without "=" has an empty value.
    const size_t equals = tag.find('=');
    const std::string name = tag.substr(0, equals);
    const std::string value = escape(equals == std::string::npos ? "" : tag.substr(equals + 1));
    // The summary goes before the text and the remarks after it; other tags are not shown. The
    // headings are added after escaping, because their own backslashes must not be doubled.
    if (rtl::SameText(name, "summary"))
      escaped = "\\b Summary\\b0 \r\n" + value + "\r\n" + escaped;
    else if (rtl::SameText(name, "remarks"))
      escaped += "\r\n\\b Remarks\\b0 \r\n" + value;
  }
  // Lines are trimmed, empty ones are dropped, and the rest is joined with spaces; a line that
  // ends in a full stop closes its paragraph. The lines "Opens." and "Closes." give
  // "<p>Opens.</p><p> Closes.</p><p></p>".
  std::string paragraph = "<p>";
  std::istringstream lines(escaped);
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    line = rtl::Trim(line);
    if (line.empty())
      continue;
    paragraph += (first ? "" : " ") + line;
    first = false;
    if (line.back() == '.')
      paragraph += "</p><p>";
  }
  return paragraph + "</p>";
}

// Makes one set of wiki files. Collect builds the items and their tree from the programme, and the
// page methods only read them afterwards, choosing by kind and by whether an item is documented.
class TWikiWriter {
public:
  TWikiWriter(TProgramme *programme, const TWikiOptions &options) : FProgramme(programme), FOptions(options) {}

  std::vector<std::string> Run() {
    // Old files go first, so no page of an earlier run is left if this one stops halfway. The
    // error code keeps these calls from throwing and is not looked at.
    std::error_code error;
    for (const std::string &file : WikiFileNames())
      fs::remove(fs::path(FOptions.Folder) / file, error);
    fs::create_directories(FOptions.Folder, error);
    // Must come before the pages, which are all drawn from the collected items.
    Collect();
    for (uint8_t kind : PageKinds)
      WriteDocumentedPage(kind);
    for (uint8_t kind : PageKinds)
      WriteUndocumentedPage(kind);
    WriteHierarchy();
    return FWritten;
  }

private:
  TProgramme *FProgramme;
  // A reference, not a copy: the options have to live as long as the writer.
  const TWikiOptions &FOptions;
  // Owns the items. They are held by pointer so that their addresses, kept in Parent, Children and
  // FByEntity, stay valid while the vector grows.
  std::vector<std::unique_ptr<TWikiItem>> FItems;
  // Leads from an entity to its item; Collect uses it to avoid adding an implementation twice and
  // to find the item of a parent class.
  std::map<const TCodeEntity *, TWikiItem *> FByEntity;
  std::vector<std::string> FWritten;

  // Creates an item, links it under its parent and registers its entity. Modules pass no entity
  // and so are not found through the map.
  TWikiItem *Add(uint8_t kind, TCodeEntity *entity, TWikiItem *parent, TUnit *unit) {
    FItems.push_back(std::make_unique<TWikiItem>());
    TWikiItem *item = FItems.back().get();
    item->Kind = kind;
    item->Entity = entity;
    item->Unit = unit;
    item->SetParent(parent);
    if (entity)
      FByEntity[entity] = item;
    return item;
  }

  // Copies the entries of the wanted type out of a mixed entity list, in list order, passing over
  // the others.
  template <class T> static std::vector<T *> Items(const TNamedEntityList *list) {
    std::vector<T *> items;
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *item = EntityAs<T>(list->GetItem(i)))
        items.push_back(item);
    return items;
  }

  // Members with any other visibility value are left out of both the documented and the
  // undocumented pages.
  static bool IsShown(uint8_t visibility) { return visibility == 0 || visibility == 2; }

  // Works in two passes. The first puts each item under its module, class or record; the second
  // moves classes under their parent classes, and has to wait for all units because a parent may
  // be collected after its child.
  void Collect() {
    std::vector<TUnit *> units;
    for (TUnit *unit : Items<TUnit>(FProgramme->GetUnits()))
      units.push_back(unit);
    // The project's own unit comes last; it may be null, which the loop below tests.
    units.push_back(FProgramme->GetProjectUnit());
    for (TUnit *unit : units) {
      // The callback chooses the units; when none is set, every unit is taken.
      if (!unit || (FOptions.Documents && !FOptions.Documents(unit)))
        continue;
      TWikiItem *module = Add(wkModule, nullptr, nullptr, unit);
      TBlock *block = unit->GetBlock();
      if (!block)
        continue;
      // Only the first header of an overloaded routine stands in the function list, so the others
      // are fetched from its overloads and handled alike.
      for (TFunctionHeader *first : Items<TFunctionHeader>(block->GetFunctions())) {
        std::vector<TFunctionHeader *> headers{first};
        const TCodeEntityList *overloads = first->GetOverloads();
        for (int32_t i = 0; i < EntityListCount(overloads); ++i)
          if (auto *overload = EntityAs<TFunctionHeader>(overloads->GetItem(i)))
            headers.push_back(overload);
        for (TFunctionHeader *header : headers) {
          TFunctionHeader *implementation = header->GetImplementationHeader();
          // A routine without an implementation header gets no item, and one implementation
          // reached through several headers gets only one.
          if (!implementation || FByEntity.count(implementation))
            continue;
          // A routine owned by a type from elsewhere is a helper method. An ordinary method is
          // skipped here, because it is collected with its class below.
          if (implementation->HasForeignOwnerReference())
            Add(wkHelperMethod, implementation, module, unit);
          else if (!implementation->IsMethod())
            Add(wkFunction, implementation, module, unit);
        }
      }
      for (TTypeDeclaration *type : Items<TTypeDeclaration>(block->GetTypes())) {
        if (auto *type2 = EntityAs<TClassDeclaration>(type)) {
          // A class that is not public is left out with all its members. Classes derived from it
          // then find no parent item and stay directly under their module.
          if (!type2->IsPublic())
            continue;
          TWikiItem *item = Add(wkClass, type2, module, unit);
          for (TField *field : Items<TField>(type2->GetFields()))
            if (IsShown(field->GetVisibility()))
              Add(wkField, field, item, unit);
          for (TProperty *property : Items<TProperty>(type2->GetProperties()))
            if (IsShown(property->GetVisibility()))
              Add(wkProperty, property, item, unit);
          for (TFunctionHeader *method : Items<TFunctionHeader>(type2->GetMethods()))
            if (IsShown(method->GetVisibility()))
              Add(wkMethod, method, item, unit);
        } else if (auto *record = EntityAs<TRecordDeclaration>(type)) {
          // Records, record fields and general types are collected although PageKinds names no
          // page for them.
          TWikiItem *item = Add(wkRecord, record, module, unit);
          if (TRecordFieldSection *section = record->GetFieldSection())
            for (TDeclaration *field : Items<TDeclaration>(section->GetFields()))
              Add(wkRecordField, field, item, unit);
        } else if (EntityAs<TEnumeratedTypeDeclaration>(type)) {
          Add(wkEnumeratedType, type, module, unit);
        } else {
          Add(wkGeneralType, type, module, unit);
        }
      }
      for (TConstant *constant : Items<TConstant>(block->GetConstants()))
        Add(wkConstant, constant, module, unit);
    }
    // The classes become a tree under their parent classes.
    for (const auto &item : FItems)
      if (item->Kind == wkClass)
        if (TClassDeclaration *parent = static_cast<TClassDeclaration *>(item->Entity)->GetParentClass())
          if (auto found = FByEntity.find(parent); found != FByEntity.end() && found->second != item.get())
            item->SetParent(found->second);
  }

  // Gives the items in the order they were collected, which the stable sorts keep for equal names.
  std::vector<TWikiItem *> ItemsOf(uint8_t kind) const {
    std::vector<TWikiItem *> items;
    for (const auto &item : FItems)
      if (item->Kind == kind)
        items.push_back(item.get());
    return items;
  }

  // Members of a type are headed and sorted as Owner.Name, since the same short name can occur in
  // many types.
  static bool Qualified(uint8_t kind) {
    return kind == wkHelperMethod || kind == wkField || kind == wkProperty || kind == wkMethod;
  }

  // The part after "#" has to equal the heading that WriteDocumentedPage writes. A method Add of
  // TList on the server side gives "Server Framework - Classes Methods#TList.Add".
  std::string PageLink(const TWikiItem &item) const {
    return std::string(FOptions.ServerSide ? "Server Framework - " : "Browser Framework - ") +
           Kinds[item.Kind].Section + "#" + item.QualifiedName();
  }

  // Ends every line with CR LF and writes the file in one go. The path is noted only after the
  // write, so a file that failed is not in the result.
  void Save(const std::string &file, const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
      text += line + "\r\n";
    const std::string path = (fs::path(FOptions.Folder) / file).string();
    rtl::WriteFileBytes(path, text);
    FWritten.push_back(path);
  }

  // The Pascal form is shown openly, the Basic and C# forms in tables that start collapsed. The
  // side is part of each source language name, so server and browser code are marked apart.
  void CodeBlock(const TWikiItem &item, std::vector<std::string> &lines) const {
    const std::string side = FOptions.ServerSide ? "server" : "browser";
    lines.push_back("<source  lang=\"pascal_" + side + "\">");
    lines.push_back(DeclarationText(item, dPascal));
    lines.push_back("</source>");
    lines.push_back("{|class=\"collapsible collapsed\"  width=\"100%\"");
    lines.push_back("!align=\"left\"| WQ Code");
    lines.push_back("|-");
    lines.push_back("|");
    lines.push_back("<source  lang=\"vb_" + side + "\">");
    lines.push_back(DeclarationText(item, dBasic));
    lines.push_back("</source>");
    lines.push_back("|}");
    lines.push_back("{|class=\"collapsible collapsed\" width=\"100%\"");
    lines.push_back("!align=\"left\"| ZK Code");
    lines.push_back("|-");
    lines.push_back("|");
    lines.push_back("<source  lang=\"csharp_" + side + "\">");
    lines.push_back(DeclarationText(item, dCSharp));
    lines.push_back("</source>");
    lines.push_back("|}");
  }

  // The page is saved even if no item is documented; it then holds only its two opening lines.
  void WriteDocumentedPage(uint8_t kind) {
    const bool qualified = Qualified(kind);
    std::vector<TWikiItem *> items;
    for (TWikiItem *item : ItemsOf(kind))
      if (item->Documented())
        items.push_back(item);
    // Sorts by the same text that becomes the heading, ignoring case.
    std::stable_sort(items.begin(), items.end(), [qualified](const TWikiItem *a, const TWikiItem *b) {
      return NoCaseLess(qualified ? a->QualifiedName() : a->Name(), qualified ? b->QualifiedName() : b->Name());
    });
    std::vector<std::string> lines{"Following is a list of " + PluralLabel(kind) + " in Bravel framework.",
                                   "__NOTOC__"};
    for (TWikiItem *item : items) {
      lines.push_back("==" + (qualified ? item->QualifiedName() : item->Name()) + "==");
      lines.push_back(Paragraph(*item));
      lines.push_back("''Defined in:'' " + (item->Unit ? item->Unit->GetName() : std::string()));
      CodeBlock(*item, lines);
      // The member table stands inside the class's own section, so it has to be written before the
      // next heading.
      if (kind == wkClass)
        MemberTable(*item, lines);
    }
    Save(std::string(Kinds[kind].Stem) + ".txt", lines);
  }

  // Writes one row for each kind that has documented members, with links to their own pages. Only
  // the members collected for this class are listed, not inherited ones.
  void MemberTable(const TWikiItem &item, std::vector<std::string> &lines) const {
    // The table's opening is put off until a first row exists, so a class without documented
    // members gets no empty table; the closing lines depend on the same flag.
    bool opened = false;
    for (uint8_t kind = 0; kind <= wkModule; ++kind) {
      // Derived classes are children in the tree but not members, and WriteHierarchy shows them.
      if (kind == wkClass)
        continue;
      std::vector<TWikiItem *> members;
      for (TWikiItem *child : item.Children)
        if (child->Kind == kind && child->Documented())
          members.push_back(child);
      if (members.empty())
        continue;
      std::stable_sort(members.begin(), members.end(),
                       [](const TWikiItem *a, const TWikiItem *b) { return NoCaseLess(a->Name(), b->Name()); });
      if (!opened) {
        lines.push_back("{|cellspacing=\"0\" style=\"vertical-align:top;\" border=\"1\" cellpadding = \"6px\" "
                        "width=\"80%\" align=\"center\"");
        lines.push_back("|-");
        lines.push_back("! bgcolor = \"#D9D9D9\" width=\"170px\" | Category");
        lines.push_back("! bgcolor = \"#D9D9D9\" | Members");
        opened = true;
      }
      std::string links;
      for (TWikiItem *member : members)
        links += (links.empty() ? "" : ", ") + std::string("[[") + PageLink(*member) + " | " + member->Name() + "]]";
      lines.push_back("|-");
      lines.push_back("|" + PluralLabel(kind));
      lines.push_back("|" + links);
    }
    if (opened) {
      lines.push_back("|}");
      lines.push_back("");
    }
  }

  // Writes a stub with an "Undocumented" mark for each item that the documented page of the same
  // kind passes over. Headings and order use the short name, even for members.
  void WriteUndocumentedPage(uint8_t kind) {
    std::vector<TWikiItem *> items;
    for (TWikiItem *item : ItemsOf(kind))
      if (!item->Documented())
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](const TWikiItem *a, const TWikiItem *b) { return NoCaseLess(a->Name(), b->Name()); });
    std::vector<std::string> lines{"__NOTOC__"};
    for (TWikiItem *item : items) {
      lines.push_back("==" + item->Name() + "==");
      lines.push_back("(**");
      lines.push_back("  * Undocumented");
      lines.push_back("  *)");
      lines.push_back("");
    }
    Save(std::string(Kinds[kind].Stem) + "_undoc.txt", lines);
  }

  void WriteClass(const TWikiItem &item, const std::string &prefix, std::vector<std::string> &lines) const {
    // The cast is unchecked and relies on the callers, WriteHierarchy and the recursion below,
    // passing only items of the class kind.
    const auto *type = static_cast<const TClassDeclaration *>(item.Entity);
    // An external class, or one without members or derived classes, gets no line of its own. Its
    // derived classes are still visited and indented one step further, so their depth in the list
    // shows the true depth in the tree.
    if (!item.Children.empty() && !type->IsExternal())
      lines.push_back(prefix + item.Name());
    std::vector<TWikiItem *> classes;
    for (TWikiItem *child : item.Children)
      if (child->Kind == wkClass)
        classes.push_back(child);
    std::stable_sort(classes.begin(), classes.end(),
                     [](const TWikiItem *a, const TWikiItem *b) { return NoCaseLess(a->Name(), b->Name()); });
    for (TWikiItem *child : classes)
      WriteClass(*child, prefix + "    ", lines);
  }

  // Starts from the classes that still hang under a module, those whose parent class was not
  // collected; the rest are reached through WriteClass.
  void WriteHierarchy() {
    std::vector<TWikiItem *> roots;
    for (TWikiItem *item : ItemsOf(wkClass))
      if (item->Parent && item->Parent->Kind == wkModule)
        roots.push_back(item);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const TWikiItem *a, const TWikiItem *b) { return NoCaseLess(a->Name(), b->Name()); });
    std::vector<std::string> lines;
    for (TWikiItem *root : roots)
      WriteClass(*root, "", lines);
    Save("ClassHierarchy.txt", lines);
  }
};

} // namespace

// Lists the bare names of every file that Run writes: two for each of the eight page kinds, and
// the hierarchy, 17 in all. Run deletes by this list, so a new page must be added here or its old
// file would survive.
std::vector<std::string> WikiFileNames() {
  std::vector<std::string> names;
  for (uint8_t kind : PageKinds) {
    names.push_back(std::string(Kinds[kind].Stem) + ".txt");
    names.push_back(std::string(Kinds[kind].Stem) + "_undoc.txt");
  }
  names.push_back("ClassHierarchy.txt");
  return names;
}

// Runs one writer and returns the paths written: documented pages, undocumented pages, then the
// hierarchy. A runtime library exception is passed on as a generator error with the same message
// and an empty location; other exceptions go through unchanged.
std::vector<std::string> GenerateWiki(TProgramme *programme, const TWikiOptions &options) {
  try {
    return TWikiWriter(programme, options).Run();
  } catch (const rtl::Exception &failure) {
    throw TGeneratorError(failure.Message(), TCodeLocation());
  }
}

} // namespace bravel::compiler::codegen
