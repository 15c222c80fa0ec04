// Descriptions of declarations as rich text: kind, name, parameters, type in
// the edited dialect, then the documentation comment.
#include "editor/intellisense/IntellisenseModel.h"
#include "editor/intellisense/IntellisenseRepository.h"

#include "platform/rtl/SysUtils.h"

#include <array>

namespace bravel::editor::intellisense {

using namespace compiler::model;

namespace {

// Builds the rich-text description of a declaration in the edited dialect. DescribeDeclaration
// puts a kind word, the name, a parameter list for routines and a type in the dialect's order,
// then appends what DocumentationText finds in the declaration's own comment or in that of an
// ancestor class. Bold marks are written as control words while the pieces are built, and
// ConvertMarkup runs last over the whole text. A non-negative argument index moves the bold from
// the routine's name to that parameter and narrows the documentation to it.
const std::string CRLF = "\r\n";

// The base types in each dialect's own spelling. Pascal keeps every name;
// a name missing from a row stays as it is. Java has no unsigned types:
// those widen to the next signed one.
struct TDialectName {
  const char *Pascal;
  const char *Basic;
  const char *CSharp;
  const char *Java;
};
constexpr std::array<TDialectName, 18> DialectNames{{
    {"Integer", "Integer", "int", "int"},
    {"Longint", "Integer", "int", "int"},
    {"SmallInt", "Short", "short", "short"},
    {"ShortInt", "SByte", "sbyte", "byte"},
    {"Int64", "Long", "long", "long"},
    {"Cardinal", "UInteger", "uint", "long"},
    {"LongWord", "UInteger", "uint", "long"},
    {"Word", "UShort", "ushort", "int"},
    {"SmallWord", "UShort", "ushort", "int"},
    {"Byte", "Byte", "byte", "short"},
    {"Real", "Double", "double", "double"},
    {"Double", "Double", "double", "double"},
    {"Extended", "Double", "double", "double"},
    {"Comp", "Double", "double", "double"},
    {"Single", "Single", "float", "float"},
    {"Currency", "Decimal", "decimal", "double"},
    {"Boolean", "Boolean", "bool", "boolean"},
    {"String", "String", "string", "String"},
}};

// Joins the non-empty parts with separator.
std::string Join(const std::string &a, const std::string &separator, const std::string &b) {
  // An empty part takes its separator with it, so calls can be nested without testing the parts:
  // with an empty kind and an empty type, only the name is left.
  if (a.empty())
    return b;
  if (b.empty())
    return a;
  return a + separator + b;
}

// Blanks and control characters off both ends.

bool IsFunctionTypeDeclaration(const TCodeEntity *declaration) { return IsEvent(declaration); }

// The first matching test decides, so the general TTypeDeclaration test stands near the end and
// catches only what the class, interface, record and enumeration tests let through. An empty
// result means the description starts without a kind word.
std::string KindWord(const TCodeEntity *declaration, int32_t language) {
  if (declaration->Is<TClassDeclaration>() || declaration->Is<TForwardClassDeclaration>() ||
      declaration->Is<TClassRefType>())
    return "Class";
  if (declaration->Is<TInterfaceDeclaration>() || declaration->Is<TForwardInterfaceDeclaration>())
    return "Interface";
  if (declaration->Is<TRecordDeclaration>() || declaration->Is<TForwardRecordDeclaration>())
    return "Record";
  if (declaration->Is<TProperty>())
    return IsFunctionTypeDeclaration(declaration) ? "Event" : "Property";
  if (declaration->Is<TConstant>())
    return "Const";
  if (declaration->Is<TVariable>())
    return "Var";
  if (declaration->Is<TFunctionParameter>() || declaration->Is<TPropertyParameter>())
    return "Parameter";
  if (declaration->Is<TField>())
    return IsFunctionTypeDeclaration(declaration) ? "Event" : "Field";
  if (declaration->Is<TRecordField>())
    return "Field";
  if (declaration->Is<TEnumeratedTypeDeclaration>())
    return "Enum";
  // Only Pascal and Basic name the routine's kind; in the other dialects the return type, or void,
  // stands in that place. Constructors and destructors keep their word in every dialect.
  if (const auto *header = EntityAs<TFunctionHeader>(declaration)) {
    switch (header->GetFunctionKind()) {
    case TFunctionKind::Constructor:
      return "Constructor";
    case TFunctionKind::Destructor:
      return "Destructor";
    case TFunctionKind::Procedure:
      return language == LanguagePascal ? "Procedure" : language == LanguageBasic ? "Sub" : "";
    case TFunctionKind::Function:
      return language == LanguagePascal || language == LanguageBasic ? "Function" : "";
    }
    return {};
  }
  if (declaration->Is<TUsedUnitReference>() || declaration->Is<TUnit>())
    return "Unit";
  if (declaration->Is<TTypeDeclaration>())
    return "Type";
  return {};
}

// Guards the call of TypeText, which would otherwise answer "void" in C# and Java for a
// declaration that cannot carry a type.
bool HasTypePart(const TCodeEntity *declaration) { return declaration->Is<TContainerDeclaration>(); }

// Backslashes (not before "n") doubled, braces escaped.
std::string EscapeRichText(const std::string &text) {
  // A backslash before "n" passes through single, so a written \n survives, while a\b{c} becomes
  // a\\b\{c\}. Text that already holds control words of its own must not come through here, or
  // their backslashes would be doubled.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && !(i + 1 < text.size() && text[i + 1] == 'n'))
      out += "\\\\";
    else if (c == '{' || c == '}')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out;
}

// Markup entities and tags turned into rich text, each replacement followed
// by one blank.
std::string ConvertMarkup(const std::string &text) {
  static const std::array<std::pair<const char *, const char *>, 10> Markup{{
      {"&nbsp;", " "},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&amp;", "&"},
      {"&quot;", "\""},
      {"<b>", "\\b"},
      {"<i>", "\\i"},
      {"</b>", "\\b0"},
      {"</i>", "\\i0"},
      {"<br>", "\r\n"},
  }};
  std::string out;
  size_t i = 0;
  // A single pass over the source: replacements go straight to the output and are not scanned
  // again, so "&amp;lt;" gives "& lt;" and not "<".
  while (i < text.size()) {
    if (text[i] == '&' || text[i] == '<') {
      bool matched = false;
      for (const auto &[from, to] : Markup) {
        const size_t length = std::char_traits<char>::length(from);
        if (i + length <= text.size() && rtl::SameText(text.substr(i, length), from)) {
          // The blank ends a control word, so that "<b>Note" becomes "\b Note" and not "\bNote",
          // which would read as another control word. Plain characters get it too: "a&lt;b"
          // becomes "a< b".
          out += std::string(to) + " ";
          i += length;
          matched = true;
          break;
        }
      }
      if (matched)
        continue;
    }
    // An ampersand or angle bracket that starts no known markup is copied like any other
    // character.
    out += text[i++];
  }
  return out;
}

// Null stands both for a missing comment and for one that is not documentation, so the search
// through the ancestors passes over ordinary comments.
const TDescription *OwnComment(const TCodeEntity *declaration) {
  const auto *named = EntityAs<TDeclaration>(declaration);
  const TDescription *description = named ? named->GetDescription() : nullptr;
  return description && description->IsDocumentation() ? description : nullptr;
}

} // namespace

// Names are compared without regard to case and the first matching row wins: "cardinal" gives
// "UInteger" in Basic and "long" in Java. A name outside the table, such as a class, comes back
// unchanged.
std::string TIntellisenseRepository::DialectTypeName(const std::string &typeName, int32_t language) {
  if (language == LanguagePascal)
    return typeName;
  for (const TDialectName &row : DialectNames) {
    if (!rtl::SameText(typeName, row.Pascal))
      continue;
    switch (language) {
    case LanguageBasic:
      return row.Basic;
    case LanguageCSharp:
      return row.CSharp;
    case LanguageJava:
      return row.Java;
    default:
      return typeName;
    }
  }
  return typeName;
}

// Follows the declaration's type reference to the declared type and spells its name for the
// dialect. With primitiveTypes false a primitive type counts as no type at all. A missing type
// gives an empty text in Pascal and Basic but "void" in C# and Java, which is how a procedure gets
// its return type there.
std::string TIntellisenseRepository::TypeText(int32_t language, const TCodeEntity *declaration, bool primitiveTypes) {
  const auto *container = EntityAs<TContainerDeclaration>(declaration);
  const TReference *reference = container ? container->GetTypeReference() : nullptr;
  const auto *type = EntityAs<TDeclaration>(reference ? reference->GetDeclaration() : nullptr);
  std::string text;
  if (type && !(type->Is<TPrimitiveType>() && !primitiveTypes))
    text = DialectTypeName(type->GetName(), language);
  if (text.empty() && (language == LanguageCSharp || language == LanguageJava))
    text = "void";
  return text;
}

// For a var parameter A of type Integer and a value parameter B of type String, Pascal gives "(Var
// A: Integer; B: String)", Basic "(ByRef A As Integer, ByVal B As String)" and C# "(ref int A,
// string B)".
std::string TIntellisenseRepository::ParameterListText(int32_t language, const TFunctionHeader *header,
                                                       int32_t argumentIndex) {
  const bool cLike = language == LanguageCSharp || language == LanguageJava;
  std::string list;
  const TNamedEntityList *parameters = header ? header->GetParameters() : nullptr;
  for (int32_t i = 0; i < EntityListCount(parameters); ++i) {
    const auto *parameter = EntityAs<TContainerDeclaration>(parameters->GetItem(i));
    if (!parameter)
      continue;
    std::string name = parameter->GetName();
    // The index counts positions in the parameter list itself, from 0, and a negative one marks
    // nothing. The name is made bold before it is joined, so mode and type stay plain.
    if (i == argumentIndex)
      name = "\\b " + name + "\\b0 ";
    const auto *formal = EntityAs<TFunctionParameter>(parameter);
    // An entry that is not a TFunctionParameter is treated as passed by value.
    const uint8_t mode = formal ? formal->GetParameterMode() : TFunctionParameter::ModeValue;
    std::string modeWord;
    switch (language) {
    case LanguagePascal:
      modeWord = mode == TFunctionParameter::ModeVar     ? "Var"
                 : mode == TFunctionParameter::ModeConst ? "Const"
                 : mode == TFunctionParameter::ModeOut   ? "Out"
                                                         : "";
      break;
    case LanguageBasic:
      modeWord = mode == TFunctionParameter::ModeVar ? "ByRef" : mode == TFunctionParameter::ModeOut ? "Out" : "ByVal";
      break;
    default:
      modeWord = mode == TFunctionParameter::ModeVar ? "ref" : mode == TFunctionParameter::ModeOut ? "out" : "";
      break;
    }
    const std::string type = TypeText(language, parameter, true);
    std::string text;
    if (language == LanguagePascal)
      text = Join(Join(modeWord, " ", name), ": ", type);
    else if (language == LanguageBasic)
      text = Join(Join(modeWord, " ", name), " As ", type);
    else
      text = Join(Join(modeWord, " ", type), " ", name);
    list = Join(list, language == LanguagePascal ? "; " : ", ", text);
  }
  // Without parameters, C# and Java still show "()", while Pascal and Basic show nothing after the
  // name.
  if (!list.empty() || cLike)
    list = "(" + list + ")";
  return list;
}

// For a function Foo with one Integer parameter A and an Integer result, Pascal gives "Function
// Foo(A: Integer): Integer" and C# "int Foo(int A)", with Foo in bold. A null or nameless
// declaration gives an empty text.
std::string TIntellisenseRepository::DescribeDeclaration(int32_t language, const TCodeEntity *declaration,
                                                         int32_t argumentIndex) {
  if (!declaration)
    return {};
  std::string name;
  if (const auto *named = EntityAs<TDeclaration>(declaration))
    name = named->GetName();
  else if (const auto *used = EntityAs<TUsedUnitReference>(declaration))
    name = used->GetUnit() ? used->GetUnit()->GetName() : used->GetUnitName();
  if (name.empty())
    return {};
  const auto *header = EntityAs<TFunctionHeader>(declaration);
  // Must come before the parameter list is appended, so that the bold ends with the name.
  if (!(header && argumentIndex >= 0))
    name = "\\b " + name + "\\b0 ";
  if (header)
    name += ParameterListText(language, header, argumentIndex);
  const std::string kind = KindWord(declaration, language);
  const std::string type = HasTypePart(declaration) ? TypeText(language, declaration, true) : std::string();
  std::string text;
  switch (language) {
  case LanguagePascal:
    text = Join(Join(kind, " ", name), ": ", type);
    break;
  case LanguageBasic:
    text = Join(Join(kind, " ", name), " As ", type);
    break;
  default:
    text = Join(Join(kind, " ", type), " ", name);
    break;
  }
  if (declaration->Is<TDeclaration>()) {
    const std::string documentation = DocumentationText(declaration, argumentIndex);
    if (!documentation.empty())
      text += CRLF + " " + CRLF + documentation;
  }
  return ConvertMarkup(rtl::Trim(text));
}

// Without an argument index the result is the comment's body with its summary above and its
// remarks below; with one, it is the text of a single parameter when there is a matching tag.
std::string TIntellisenseRepository::DocumentationText(const TCodeEntity *declaration, int32_t argumentIndex) {
  const TDescription *comment = OwnComment(declaration);
  if (!comment) {
    // A class takes its nearest commented ancestor's; an alias or a typed
    // declaration moves to its type's parent class and on.
    const TClassDeclaration *cls = nullptr;
    if (const auto *own = EntityAs<TClassDeclaration>(declaration))
      cls = own->GetParentClass();
    else if (declaration->Is<TTypeAssignmentDeclaration>() || declaration->Is<TContainerDeclaration>()) {
      const TCodeEntity *type = declaration->Is<TContainerDeclaration>() ? DeclaredType(declaration)
                                                                          : UnaliasType(declaration);
      const auto *typeClass = EntityAs<TClassDeclaration>(type);
      cls = typeClass ? typeClass->GetParentClass() : nullptr;
    }
    // Remembers the visited classes, so a parent chain that runs in a circle, as half-typed code
    // can produce, ends the search instead of looping forever.
    std::vector<const TClassDeclaration *> seen;
    for (; cls && !comment; cls = cls->GetParentClass()) {
      if (std::find(seen.begin(), seen.end(), cls) != seen.end())
        break;
      seen.push_back(cls);
      comment = OwnComment(cls);
    }
  }
  if (!comment || !comment->GetText() || comment->GetText()->GetCount() == 0)
    return {};
  std::vector<std::string> tags;
  // The tags are taken out before escaping, so the body holds only the free text of the comment.
  const std::string body = EscapeRichText(comment->ExtractTags("@[a-z_A-Z][a-z_A-Z0-9]*", tags));
  // A tag "param.Value = New value" splits into the key "param.Value" and the value " New value".
  // Without an equals sign the whole tag is the key and the value is empty.
  auto keyOf = [](const std::string &tag) { return rtl::Trim(tag.substr(0, tag.find('='))); };
  auto valueOf = [](const std::string &tag) {
    const size_t equals = tag.find('=');
    return equals == std::string::npos ? std::string() : tag.substr(equals + 1);
  };
  if (argumentIndex >= 0) {
    int32_t count = 0;
    for (const std::string &tag : tags) {
      const std::string key = keyOf(tag);
      const size_t dot = key.find('.');
      if (dot == std::string::npos || !rtl::SameText(key.substr(0, dot), "param"))
        continue;
      // Parameter tags are matched by their order, not by name: for index 1 the first tag counts
      // to 1 and is passed over, the second counts to 2 and is taken. With too few tags the loop
      // runs out and the full documentation below is returned.
      if (++count > argumentIndex) {
        const std::string value = valueOf(tag);
        // A parameter tag without a value shows the comment's body after the parameter's name.
        return rtl::Trim("\\b " + rtl::Trim(key.substr(dot + 1)) + "\\b0 " + " " +
                    (value.empty() ? body : EscapeRichText(value)));
      }
    }
  }
  std::string text = body;
  // Each summary goes in front of the text so far and each remarks tag behind it, so the summary
  // leads whatever the order of the tags. Tags with other keys are left out.
  for (const std::string &tag : tags) {
    const std::string key = keyOf(tag);
    if (rtl::SameText(key, "summary"))
      text = "\\b Summary\\b0 " + CRLF + valueOf(tag) + CRLF + text;
    else if (rtl::SameText(key, "remarks"))
      text = text + CRLF + "\\b Remarks\\b0 " + CRLF + valueOf(tag);
  }
  return rtl::Trim(text);
}

} // namespace bravel::editor::intellisense
