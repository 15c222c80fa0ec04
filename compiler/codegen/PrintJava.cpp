// The Java and C# printers: the curly-brace dialects the C# and Java
// loaders read, with their typedefs, structs, sets and delegates.
#include "compiler/codegen/PrintCodeGenerator.h"

#include "compiler/frontend/BravelSyntax.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

#include <cstdio>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// A declaration's attributes as the loaders read them after it, with a
// leading space; empty without attributes.
std::string AttributeListText(TDeclaration *declaration) {
  // A null declaration is accepted and counts as one without attributes. Two attributes A and B
  // come out as ["A", "B"] after the leading space, ready to be appended to a line that is already
  // complete.
  const TCodeEntityStrings *attributes = declaration ? declaration->GetAttributes() : nullptr;
  if (!attributes || attributes->GetCount() == 0)
    return {};
  std::string text = " [\"";
  // The separator closes one quoted text and opens the next, so the outer quotes are written just
  // once, before and after the loop.
  for (int32_t i = 0; i < attributes->GetCount(); ++i)
    text += (i > 0 ? "\", \"" : "") + attributes->GetLine(i);
  return text + "\"]";
}

// Builds a double-quoted literal with backslash escapes. The value a"b followed by a line break
// becomes "a\"b\n". Bytes from 32 up, other than the quote and the backslash, are copied as they
// stand.
std::string CString(std::string_view value) {
  std::string text = "\"";
  for (char c : value) {
    switch (c) {
    case '\b':
      text += "\\b";
      break;
    case '\t':
      text += "\\t";
      break;
    case '\n':
      text += "\\n";
      break;
    case '\r':
      text += "\\r";
      break;
    // A single quote needs no escape inside double quotes.
    case '"':
    case '\\':
      text += '\\';
      text += c;
      break;
    default:
      // The cast matters where char is signed: a byte of 128 or more would be negative there,
      // compare below 32 and be escaped by mistake. Code 1 becomes \x01, four characters and a
      // terminator, which fit the buffer of 8.
      if (static_cast<unsigned char>(c) < 32) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
        text += code;
      } else {
        text += c;
      }
    }
  }
  return text + "\"";
}

} // namespace

// The Java dialect's strings double the quote and take no backslash
// escape: a line break or another control character joins the text as
// Chr(code).
std::string TJavaCodeGenerator::StringLiteral(std::string_view value) const {
  // The text is built as pieces joined by " + ", and open tells whether a quoted piece still lacks
  // its closing quote. The value ab, line feed, cd gives "ab" + Chr(10) + "cd".
  std::string text;
  bool open = false;
  for (char c : value) {
    const auto code = static_cast<unsigned char>(c);
    // A tab is the one control character that stays inside the quotes. The others first close an
    // open piece, because Chr(...) has to stand outside the string.
    if (code < 32 && c != '\t') {
      if (open)
        text += "\"";
      // Empty text means this is the first piece, which takes no " + " before it. A run of control
      // characters such as 13 and 10 gives Chr(13) + Chr(10), with no empty strings between them.
      text += (text.empty() ? "Chr(" : " + Chr(") + std::to_string(code) + ")";
      open = false;
      continue;
    }
    // Reopens the quotes after a Chr piece, or opens them for the first ordinary character.
    if (!open)
      text += text.empty() ? "\"" : " + \"";
    open = true;
    text += c == '"' ? "\"\"" : std::string(1, c);
  }
  if (open)
    text += "\"";
  // An empty value never enters the loop and leaves no text, so the empty literal has to be
  // supplied here.
  return text.empty() ? "\"\"" : text;
}

// C# strings know backslash escapes, so control characters stay inside one literal instead of
// being split off as Chr pieces.
std::string TCSharpCodeGenerator::StringLiteral(std::string_view value) const { return CString(value); }

// Wraps the name in "@" on both sides when it holds a space or is a reserved word of the Java
// dialect. The C# printer overrides this because it has to ask its own word list.
std::string TJavaCodeGenerator::QuoteIdentifier(const std::string &name) const {
  if (name.find(' ') != std::string::npos || frontend::GetJavaSyntax()->IsReservedWord(name))
    return "@" + name + "@";
  return name;
}

// The code is both the index into this table and the bit number WriteDirectives tests. An empty
// string marks a code without a word in this dialect, and WriteDirectives leaves it out, so
// entries must keep their positions. Codes outside 0 to 21 give an empty string too.
std::string TJavaCodeGenerator::GetDirectiveName(int code) const {
  static const char *const Names[] = {"cdecl",    "register",  "dynamic", "",        "export",    "",
                                      "far",      "",          "message", "",         "overload", "pascal",
                                      "reintroduce", "safecall", "stdcall", "abstract", "assembler", "dispid",
                                      "openparameter", "inline", "",      "javascript"};
  return code >= 0 && code < 22 ? Names[code] : "";
}

// This dialect has a single import word, so the public flag that WriteUsesClause passes makes no
// difference here; the C# override does use it.
std::string TJavaCodeGenerator::GetImportKeyword(bool) const { return "import"; }

// Any visibility value other than 1, 2 or 3 is written as public.
std::string TJavaCodeGenerator::GetVisibilityKeyword(const TDeclaration *declaration) const {
  switch (GetMemberVisibility(declaration)) {
  case 1:
    return "private";
  case 2:
    return "published";
  case 3:
    return "protected";
  default:
    return "public";
  }
}

// Units

void TJavaCodeGenerator::WriteUsesClause(TUnit *unit) {
  // Writes one line per used unit, with the keyword chosen by the dialect's override. The blank
  // line after the clause appears only when there was something to import.
  const auto names = CollectUsedUnits(unit);
  for (const auto &[name, isPublic] : names)
    WriteLine(IndentText() + GetImportKeyword(isPublic) + " " + QuoteIdentifier(name) + ";");
  if (!names.empty())
    NewLine();
}

void TJavaCodeGenerator::WriteUnitSections(TUnit *unit) {
  // The declarations come first, then the initialization and finalization sections, which are
  // plain words followed by a braced block.
  WriteBlock(unit->GetBlock());
  // A program's own statements are its initialization part.
  TCompoundStatement *main = unit->IsMainUnit() && unit->GetBlock() ? unit->GetBlock()->GetBody() : nullptr;
  // A main unit whose block has a body uses that body; without one, the unit's initialization part
  // is taken instead. The finalization part comes from the unit in both cases.
  const std::pair<const char *, TCompoundStatement *> sections[] = {
      {"initialization", main ? main : unit->GetInitialization()},
                                                                    {"finalization", unit->GetFinalization()}};
  for (const auto &[word, section] : sections) {
    // A section without statements is dropped together with its heading, so no empty braces are
    // written for it.
    if (!HasStatements(section))
      continue;
    WriteLine(IndentText() + word);
    WriteLine(IndentText() + "{");
    ++FIndentLevel;
    WriteStatement(section);
    --FIndentLevel;
    WriteLine(IndentText() + "}");
  }
}

// The package line has no braces, so the unit's contents stay at the outer indent level. ResetUnit
// comes before any output, and the unit's attributes follow the ";" on the package line.
void TJavaCodeGenerator::WriteUnit(TUnit *unit) {
  ResetUnit(unit);
  WriteDescription(unit);
  WriteLine("package " + GetDeclarationName(unit) + ";" + AttributeListText(unit));
  WriteUsesClause(unit);
  WriteUnitSections(unit);
}

// Writes the package line alone. There is no unit object here, so the name comes in as text and is
// quoted directly.
void TJavaCodeGenerator::WriteEmptyUnit(const std::string &name) {
  ResetUnit(nullptr);
  WriteLine("package " + QuoteIdentifier(name) + ";");
}

std::string TCSharpCodeGenerator::QuoteIdentifier(const std::string &name) const {
  // The loader's escape: "@" on both sides, for a name with a space or one
  // that is a word of the language (in any case).
  if (name.find(' ') != std::string::npos || frontend::GetCSharpSyntax()->IsReservedWord(name))
    return "@" + name + "@";
  return name;
}

// Supplies words for codes 3 and 9, which the Java table leaves empty; other codes share that
// table. WriteDirectives is inherited and calls this override, so virtual and override appear in
// C# output only.
std::string TCSharpCodeGenerator::GetDirectiveName(int code) const {
  if (code == 3)
    return "virtual";
  if (code == 9)
    return "override";
  return TJavaCodeGenerator::GetDirectiveName(code);
}

// Public imports and private ones have different words here, so the flag collected with each unit
// name survives in the text.
std::string TCSharpCodeGenerator::GetImportKeyword(bool isPublic) const { return isPublic ? "imports" : "using"; }

// Unlike the Java form, the uses clause stands before the namespace, and the contents go one level
// deeper inside its braces. The sections themselves are written by the inherited
// WriteUnitSections.
void TCSharpCodeGenerator::WriteUnit(TUnit *unit) {
  ResetUnit(unit);
  WriteDescription(unit);
  // The interface name is kept in a comment block ahead of the uses clause, and only for an
  // interface unit that has such a name.
  if (unit->IsInterfaceUnit() && !unit->GetInterfaceName().empty()) {
    WriteLine("/*");
    WriteLine("$UK Interface " + unit->GetInterfaceName());
    WriteLine("*/");
  }
  WriteUsesClause(unit);
  WriteLine("namespace " + GetDeclarationName(unit));
  WriteLine("{");
  ++FIndentLevel;
  WriteUnitSections(unit);
  --FIndentLevel;
  // The unit's own attributes (an external unit's implementing unit).
  WriteLine("}" + AttributeListText(unit));
}

void TCSharpCodeGenerator::WriteEmptyUnit(const std::string &name) {
  // An empty C# unit is still a C# unit.
  ResetUnit(nullptr);
  WriteLine("namespace " + QuoteIdentifier(name));
  WriteLine("{");
  WriteLine("}");
}

// Declarations

bool TJavaCodeGenerator::WriteDirectives(TFunctionHeader *header) {
  // Collects the words in ascending code order, whatever order they were declared in. Bits 0 and
  // 10 set, a mask of 1 + 1024 = 1025, give "cdecl overload " with a trailing space, so the caller
  // can go straight on. The result tells whether anything was written.
  std::string words;
  const int32_t directives = header->GetDirectives();
  for (int code = 0; code < 22; ++code) {
    // Code 21 is also taken when the header says it is JavaScript, even if its bit is not set.
    if (!(directives & (1 << code)) && !(code == 21 && header->IsJavaScript()))
      continue;
    // External is left to WriteFunctionHeader, which puts it in its own place. Code 15, abstract,
    // is written only for a header that has an owner class.
    if (code == fdExternal || (code == 15 && !header->GetOwnerClass()))
      continue;
    const std::string name = GetDirectiveName(code);
    if (!name.empty())
      words += (words.empty() ? "" : " ") + name;
  }
  if (words.empty())
    return false;
  Write(words + " ");
  return true;
}

// Writes the parentheses even when there are no parameters. Two integer parameters that share a
// type come out as (int a, b), since the second is written as its name alone.
void TJavaCodeGenerator::WriteParameters(TFunctionHeader *header) {
  const TNamedEntityList *parameters = header->GetParameters();
  Write("(");
  // The flag decides about the comma instead of the index, so a list item that is not a parameter
  // leaves no stray comma behind.
  bool first = true;
  for (int32_t i = 0; i < EntityListCount(parameters); ++i) {
    auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(i));
    if (!parameter)
      continue;
    if (!first)
      Write(", ");
    first = false;
    // A parameter that shares the type of the one before it is its name.
    if (!SharesType(parameter)) {
      // The mode belongs to the whole group and is written once, before the type. A by-value
      // parameter has no mode word.
      switch (parameter->GetParameterMode()) {
      case TFunctionParameter::ModeVar:
        Write("ref ");
        break;
      case TFunctionParameter::ModeConst:
        Write(GetConstKeyword() + " ");
        break;
      case TFunctionParameter::ModeOut:
        Write("out ");
        break;
      default:
        break;
      }
      // An untyped parameter has no type reference and is left with its mode and name, as in "ref
      // Buffer".
      if (parameter->GetTypeReference())
        Write(TypeText(parameter->GetTypeReference()) + " ");
    }
    Write(GetDeclarationName(parameter));
    if (TExpression *value = parameter->GetDefaultValue()) {
      Write(" = ");
      WriteExpression(value, true, 0);
    }
  }
  Write(")");
}

// Writes the list as a piece of its own with the current indent, where AttributeListText gives a
// text to append to a line. With lineEnd false the line stays open, so the caller can add a ";" or
// end it itself.
void TJavaCodeGenerator::WriteAttributes(TDeclaration *declaration, bool suppress, bool lineEnd) {
  const TCodeEntityStrings *attributes = declaration ? declaration->GetAttributes() : nullptr;
  if (suppress || !attributes || attributes->GetCount() == 0)
    return;
  std::string text = IndentText() + "[\"";
  for (int32_t i = 0; i < attributes->GetCount(); ++i)
    text += (i > 0 ? "\", \"" : "") + attributes->GetLine(i);
  Write(text + "\"]");
  if (lineEnd)
    NewLine();
}

void TJavaCodeGenerator::WriteFunctionHeader(TFunctionHeader *header) {
  // A method its class does not declare is treated as if it had no owner. It then gets the public
  // or private of a unit-level function and keeps its own name, even for a constructor or
  // destructor.
  TClassDeclaration *owner = IsUndeclaredMethod(header) ? nullptr : header->GetOwnerClass();
  if (owner) {
    Write(IndentText() + GetVisibilityKeyword(header) + " ");
    if (header->IsClassMethod())
      Write("shared ");
  } else {
    // A function that implements a declared header counts as public even if its own header is not
    // marked so.
    Write(IndentText() + (header->IsPublic() || ImplementsDeclaredHeader(header) ? "public " : "private "));
    if (header->IsExternal())
      Write("external ");
    // With no owner to print under, a class method still needs "shared" when it belongs to a value
    // type's methods, or the word would be lost.
    if (header->IsClassMethod() && ValueMethodOwner(header))
      Write("shared ");
  }
  // The directives stand between the visibility and the return type, as in "public cdecl int
  // Name()".
  WriteDirectives(header);
  const std::string name = GetFunctionName(header);
  // Only a function writes a return type; a procedure writes void. Constructors and destructors
  // have neither and are named after the class, so one of class TFoo reads TFoo() or ~TFoo().
  switch (header->GetFunctionKind()) {
  case TFunctionKind::Function:
    Write(TypeText(header->GetTypeReference()) + " " + name);
    break;
  case TFunctionKind::Constructor:
    Write(owner ? GetDeclarationName(owner) : name);
    break;
  case TFunctionKind::Destructor:
    Write("~" + (owner ? GetDeclarationName(owner) : name));
    break;
  case TFunctionKind::Procedure:
    Write("void " + name);
    break;
  }
  WriteParameters(header);
}

void TJavaCodeGenerator::WriteOneFunction(TFunctionHeader *header) {
  // Only headers whose usage is 2 are printed; WriteConstant applies the same test.
  if (!header || header->GetUsage() != 2)
    return;
  WriteDescription(header);
  WriteFunctionHeader(header);
  // The attributes may belong to another declaration than this header, so the code below asks the
  // holder for them and not the header.
  TDeclaration *holder = AttributesHolder(header);
  const bool attributes = holder->GetAttributes() && holder->GetAttributes()->GetCount() > 0;
  TFunctionBody *body = header->GetBody();
  TBlock *block = body ? body->GetBlock() : nullptr;
  // A heading implemented nowhere (an abstract method, a declaration
  // without a body) ends at its ";"; its attributes follow.
  const TCodeEntityStrings *script = header->GetJavaScriptCode();
  // All three must be missing for the short form: a block, the external mark and script lines. A
  // header with any of them is finished further down.
  if (!block && !header->IsExternal() && !(script && script->GetCount() > 0)) {
    WriteLine(";");
    // The attributes get a ";" of their own on the same line, after the one that ended the
    // heading.
    if (attributes) {
      WriteAttributes(holder, false, false);
      WriteLine(";");
    }
    return;
  }
  // When a body or an external ending follows, the attributes go between the heading and that
  // ending, on a line left open for what comes next.
  if (attributes) {
    NewLine();
    WriteAttributes(holder, false, false);
  }
  // The script body is tried before the ordinary block. When it has been written, the function is
  // complete and nothing more may follow.
  if (WriteScriptBody(header))
    return;
  // An external function ends with ";" even if it has a block, so its body is not printed.
  if (!block || header->IsExternal()) {
    WriteLine(";");
    return;
  }
  NewLine();
  WriteLine(IndentText() + "{");
  WriteFunctionBlock(header, block);
  WriteLine(IndentText() + "}");
}

// The inline form is only the type and the name, with no indent, initial value or ";", for use
// inside another construct.
void TJavaCodeGenerator::WriteVariable(TVariable *variable, bool isInline) {
  if (!variable)
    return;
  if (isInline) {
    Write(TypeText(variable->GetTypeReference()) + " " + GetDeclarationName(variable));
    return;
  }
  WriteDescription(variable);
  Write(IndentText());
  // Variables inside a function take no visibility word.
  if (!IsInsideFunction(variable))
    Write(variable->IsPublic() ? "public " : "private ");
  if (variable->IsThreadVar())
    Write("thread ");
  // Variables declared together share one line, such as "int a, b;". The group is looked up in the
  // variable list of the enclosing block; outside a block there is no list to search.
  const TBlock *block = variable->FindOwner<TBlock>();
  Write(TypeText(variable->GetTypeReference()) + " " +
        GroupNames(SharedGroup(variable, block ? block->GetVariables() : nullptr)));
  // The initial value object can exist without having been assigned, so both conditions are needed
  // before " = " is written.
  if (TConstantExpression *value = variable->GetInitialValue(); value && value->IsAssigned()) {
    Write(" = ");
    WriteConstantValue(value);
  }
  WriteLine(";");
  WriteAttributes(variable, false, true);
}

void TJavaCodeGenerator::WriteConstant(TConstant *constant) {
  if (!constant || constant->GetUsage() != 2)
    return;
  WriteDescription(constant);
  Write(IndentText());
  if (!IsInsideFunction(constant))
    Write(constant->IsPublic() ? "public " : "private ");
  // For a localizable constant, resourcestring takes the place of the const keyword.
  Write((constant->Is<TLocalizableConstant>() ? std::string("resourcestring") : GetConstKeyword()) + " ");
  // An implicit type was not written in the source, so it is left out and the constant reads as
  // name and value only.
  if (TReference *type = constant->GetTypeReference(); type && !type->IsImplicit())
    Write(TypeText(type) + " ");
  Write(GetDeclarationName(constant) + " = ");
  WriteConstantValue(constant->GetValue());
  WriteLine(";");
  WriteAttributes(constant, false, true);
}

// Types

void TJavaCodeGenerator::WriteTypeForm(TTypeDeclaration *type, bool isInline) {
  // Each kind of type has two forms. Inline, it is just the type's text, to stand inside another
  // declaration; otherwise it is a complete, indented line or block with visibility and name.
  const std::string name = GetDeclarationName(type);
  // A unit's own type is public when its interface declares it, as its
  // classes are: the writers keep a unit's private types after its public
  // ones, so a public type naming a private one would come first.
  const std::string visibility = type->FindOwner<TClassDeclaration>() ? GetVisibilityKeyword(type)
                                 : type->IsPublic()                   ? "public"
                                                                      : "private";
  // In a typedef the form comes before the name, as in "public typedef set of TColor TColors;".
  // Visibility comes from the member rules inside a class and from the unit's public mark outside
  // one.
  const std::string prefix = IndentText() + visibility + " typedef ";
  auto typedefLine = [&](const std::string &form) {
    if (isInline)
      Write(form);
    else
      WriteLine(prefix + form + " " + name + ";" + AttributeListText(type));
  };
  // These are the dialect's own words for the type forms that ContainerTypeForm composes.
  static constexpr TTypeSpelling kTypeWords{"class of ", "..", "set of ", "[", "]", "const", "list of ", "file of ",
                                            "", "*"};
  // The container forms are tried first. A kind that gives no form falls through to the switch,
  // which handles the types with a syntax of their own.
  if (std::optional<std::string> form = ContainerTypeForm(type, kTypeWords)) {
    typedefLine(*form);
    return;
  }
  switch (type->GetEntityKind()) {
  // The values stand on one line, and items that are not declarations are skipped without leaving
  // a comma. The named form puts "enum" before the name and ends at the brace, without typedef or
  // ";".
  case TEntityKind::EnumeratedTypeDeclaration: {
    auto *enumeration = static_cast<TEnumeratedTypeDeclaration *>(type);
    std::string values;
    const TNamedEntityList *list = enumeration->GetValues();
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *value = EntityAs<TDeclaration>(list->GetItem(i)))
        values += (values.empty() ? "" : ", ") + GetDeclarationName(value);
    if (isInline)
      Write("enum { " + values + " }");
    else
      WriteLine(IndentText() + visibility + " enum " + name + " { " + values + " }");
    return;
  }
  // Reads like a function heading: directives, "delegate", the return type or void, the name and
  // the parameters. A method type adds " of object", as in "public delegate void TNotify(TObject
  // Sender) of object;". Without a header it is void and has no parameter list.
  case TEntityKind::FunctionType: {
    auto *procedural = static_cast<TFunctionType *>(type);
    auto *header = EntityAs<TFunctionHeader>(procedural->GetHeader());
    if (!isInline)
      Write(IndentText() + visibility + " ");
    if (header)
      WriteDirectives(header);
    Write("delegate ");
    if (header && header->GetFunctionKind() == TFunctionKind::Function)
      Write(TypeText(header->GetTypeReference()) + " ");
    else
      Write("void ");
    if (!isInline)
      Write(name);
    if (header)
      WriteParameters(header);
    if (procedural->IsOfObject())
      Write(" of object");
    if (!isInline)
      WriteLine(";");
    return;
  }
  // The anonymous form stays on one line, as in "struct { int X, Y; }", while the named one puts
  // each field group on a line of its own.
  case TEntityKind::RecordDeclaration: {
    auto *record = static_cast<TRecordDeclaration *>(type);
    const bool anonymous = isInline;
    if (!anonymous)
      Write(IndentText() + visibility + " ");
    Write(record->IsPacked() ? "packed struct " : "struct ");
    if (!anonymous) {
      WriteLine(name);
      WriteLine(IndentText() + "{");
    } else {
      Write("{ ");
    }
    ++FIndentLevel;
    // The sections are flattened into one field list. The first field of a group prints the whole
    // group, so the fields that share its type are skipped: for X and Y declared together, X
    // writes "int X, Y;" and Y writes nothing.
    for (TRecordFieldSection *section : RecordSections(record)) {
      const TNamedEntityList *fields = section ? section->GetFields() : nullptr;
      for (int32_t i = 0; i < EntityListCount(fields); ++i)
        if (auto *field = EntityAs<TContainerDeclaration>(fields->GetItem(i)); field && !SharesType(field)) {
          const std::string line =
              TypeText(field->GetTypeReference()) + " " + GroupNames(SharedGroup(field, fields)) + ";";
          if (anonymous)
            Write(line + " ");
          else
            WriteLine(IndentText() + line);
        }
    }
    --FIndentLevel;
    if (anonymous)
      Write("}");
    else
      WriteLine(IndentText() + "}");
    return;
  }
  // A distinct type keeps the word "type" before its base. Over int, a name TId gives "public
  // typedef type int TId;", and a plain alias gives "public typedef int TId;".
  case TEntityKind::TypeAssignmentDeclaration: {
    auto *alias = static_cast<TTypeAssignmentDeclaration *>(type);
    typedefLine((alias->IsDistinctType() ? "type " : "") + TypeText(alias->GetTypeReference()));
    return;
  }
  case TEntityKind::ForwardRecordDeclaration:
    if (isInline)
      Write("struct");
    else
      WriteLine(IndentText() + visibility + " forward struct " + name + ";");
    return;
  case TEntityKind::ForwardClassDeclaration:
    if (isInline)
      Write("class");
    else
      WriteLine(IndentText() + visibility + " forward class " + name + ";");
    return;
  case TEntityKind::ClassDeclaration:
    WriteClass(static_cast<TClassDeclaration *>(type));
    return;
  // A kind with no case above is written by name alone when inline, and as a primitive typedef
  // when declared.
  default:
    if (isInline)
      Write(name);
    else
      WriteLine(IndentText() + visibility + " typedef primitive " + name + ";");
    return;
  }
}

// The extends part appears only when there are ancestors to name. The attributes follow the
// closing brace, as they do for a C# namespace.
void TJavaCodeGenerator::WriteClass(TClassDeclaration *type) {
  std::string heading = IndentText() + (type->IsPublic() ? "public" : "private");
  if (type->IsExternal())
    heading += " external";
  heading += " class " + GetDeclarationName(type);
  if (const std::string ancestors = AncestorsText(type); !ancestors.empty())
    heading += " " + GetExtendsKeyword() + " " + ancestors;
  WriteLine(heading);
  WriteLine(IndentText() + "{");
  ++FIndentLevel;
  WriteClassMembers(type);
  --FIndentLevel;
  WriteLine(IndentText() + "}" + AttributeListText(type));
}

// Writes the field's whole shared group after one type. The line is left open, even after
// attributes, so the caller has to end it.
void TJavaCodeGenerator::WriteField(TField *field, TClassDeclaration *type) {
  Write(IndentText() + GetVisibilityKeyword(field) + " " + TypeText(field->GetTypeReference()) + " " +
        GroupNames(SharedGroup(field, type->GetFields())) + ";");
  WriteAttributes(field, false, false);
}

// Writes the property as a heading and a braced block with get and set bodies made from its reader
// and writer. For Items[int Index] over GetItem and SetItem the bodies are "return
// GetItem(Index);" and "SetItem(Index, value);".
void TJavaCodeGenerator::WriteProperty(TProperty *property) {
  Write(IndentText() + GetVisibilityKeyword(property) + " ");
  if (property->IsDefault())
    Write("default ");
  if (property->GetTypeReference())
    Write(TypeText(property->GetTypeReference()) + " ");
  Write(GetDeclarationName(property));
  const TNamedEntityList *parameters = property->GetParameters();
  // Gathers the index names while the brackets are written, so both accessors below can pass them
  // on as arguments.
  std::string names;
  if (EntityListCount(parameters) > 0) {
    Write("[");
    for (int32_t i = 0; i < EntityListCount(parameters); ++i)
      if (auto *parameter = EntityAs<TContainerDeclaration>(parameters->GetItem(i))) {
        Write((i > 0 ? ", " : "") + TypeText(parameter->GetTypeReference()) + " " + GetDeclarationName(parameter));
        names += (i > 0 ? ", " : "") + GetDeclarationName(parameter);
      }
    Write("]");
  }
  NewLine();
  WriteLine(IndentText() + "{");
  auto *owner = property->FindOwner<TClassDeclaration>();
  // A property of an external class keeps its braces, but nothing is written between them.
  if (!(owner && owner->IsExternal())) {
    ++FIndentLevel;
    if (TReference *reader = property->GetReader()) {
      // The kind of reader decides the form: a field FCount gives "return FCount;", while a
      // function needs parentheses even without an index, as in "return GetCount();".
      const bool function = EntityAs<TFunctionHeader>(reader->GetDeclaration()) != nullptr;
      WriteLine(IndentText() + "get");
      WriteLine(IndentText() + "{");
      std::string call = GetReferenceText(reader);
      if (!names.empty() || function)
        call += "(" + names + ")";
      WriteLine(IndentText() + IndentUnit() + "return " + call + ";");
      WriteLine(IndentText() + "}");
    }
    if (TReference *writer = property->GetWriter()) {
      WriteLine(IndentText() + "set");
      WriteLine(IndentText() + "{");
      std::string call = GetReferenceText(writer);
      // A writer that is a function, or one with indexes, is called with value as its last
      // argument. A plain field is assigned instead, as in "FCount = value;".
      if (EntityAs<TFunctionHeader>(writer->GetDeclaration()) || !names.empty())
        call += "(" + (names.empty() ? std::string() : names + ", ") + "value)";
      else
        call += " = value";
      WriteLine(IndentText() + IndentUnit() + call + ";");
      WriteLine(IndentText() + "}");
    }
    --FIndentLevel;
  }
  WriteLine(IndentText() + "}");
}

// Statements

void TJavaCodeGenerator::WriteBody(TStatement *statement) {
  // A compound statement is a braced block; one statement stands alone,
  // one level deeper.
  if (auto *compound = EntityAs<TCompoundStatement>(statement)) {
    WriteLine(IndentText() + "{");
    ++FIndentLevel;
    WriteCompound(compound);
    --FIndentLevel;
    WriteLine(IndentText() + "}");
    return;
  }
  // A heading such as "while (...)" needs something after it, so a missing body is written as a
  // lone ";" one level deeper. Without it the next statement would be read as the body.
  if (!statement) {
    ++FIndentLevel;
    WriteLine(IndentText() + ";");
    --FIndentLevel;
    return;
  }
  ++FIndentLevel;
  WriteStatement(statement);
  --FIndentLevel;
}

void TJavaCodeGenerator::WriteStatementForm(TStatement *statement) {
  // The dialect's spellings of the statements that differ only in words. WriteSimpleStatement
  // returns true when it has written one of these; the rest need the layouts below.
  static constexpr TStatementSpelling kWords{";", "return ", "return Result;", "return;", "throw ", "throw;", "break;",
                                             "continue;"};
  if (WriteSimpleStatement(statement, kWords))
    return;
  switch (statement->GetEntityKind()) {
  case TEntityKind::With: {
    auto *with = static_cast<TWith *>(statement);
    WriteHeadedBody("with (", [&] { WriteExpressionList(with->GetExpressions()); }, ")", with->GetBody());
    return;
  }
  case TEntityKind::While: {
    auto *loop = static_cast<TWhile *>(statement);
    WriteHeadedBody("while (", [&] { WriteExpression(loop->GetCondition(), true, 0); }, ")", loop->GetStatement());
    return;
  }
  // The condition says when to stop, so it is negated, and it is tested before the body. "Until x
  // > 5" becomes "while (!(x > 5))"; the inner parentheses keep "!" from applying to x alone.
  case TEntityKind::DoUntil: {
    auto *loop = static_cast<TDoUntil *>(statement);
    WriteHeadedBody("while (!(", [&] { WriteExpression(loop->GetCondition(), true, 0); }, "))",
                    loop->GetStatement());
    return;
  }
  case TEntityKind::Repeat:
  case TEntityKind::DoWhile: {
    // The body of a repeat runs until its condition holds: a do loop
    // while it does not.
    const bool repeat = statement->Is<TRepeat>();
    TExpression *condition = repeat ? static_cast<TRepeat *>(statement)->GetCondition()
                                    : static_cast<TDoWhile *>(statement)->GetCondition();
    WriteLine(IndentText() + "do");
    TStatement *body = static_cast<TControlStatement *>(statement)->GetStatement();
    // A single statement gets braces here, unlike in WriteBody, so the text between "do" and
    // "while" is a block. A compound or missing body goes to WriteBody.
    if (body && !body->Is<TCompoundStatement>()) {
      WriteLine(IndentText() + "{");
      ++FIndentLevel;
      WriteStatement(body);
      --FIndentLevel;
      WriteLine(IndentText() + "}");
    } else {
      WriteBody(body);
    }
    // A repeat's condition is negated and closes one more parenthesis than a do-while's, so this
    // line and the ending two lines down have to match.
    Write(IndentText() + (repeat ? "while (!(" : "while ("));
    WriteExpression(condition, true, 0);
    WriteLine(repeat ? "));" : ");");
    return;
  }
  case TEntityKind::For: {
    auto *loop = static_cast<TFor *>(statement);
    // The variable's text is captured once because the heading repeats it in the start, the test
    // and the step. Counting i up from 1 to 10 gives "for (i = 1; i <= 10; i++)".
    const std::string variable = Capture([&] { WriteReference(loop->GetVariable(), true, 0); });
    Write(IndentText() + "for (" + variable + " = ");
    WriteExpression(loop->GetStart(), true, 0);
    Write("; " + variable + (loop->IsAscending() ? " <= " : " >= "));
    WriteExpression(loop->GetFinish(), true, 0);
    // "++" loads back as an addition of 1, which only integers take: a
    // loop over characters or enumerations steps with Succ and Pred.
    const model::TCodeEntity *type = model::GetReferenceType(loop->GetVariable());
    // A variable whose type is not known falls to the "++" or "--" form. Going down over an
    // enumeration from Last to First gives "for (e = Last; e >= First; e = Pred(e))".
    if (type && !model::TTypeChecker::IsIntegerType(type))
      WriteLine("; " + variable + " = " + (loop->IsAscending() ? "Succ(" : "Pred(") + variable + "))");
    else
      WriteLine("; " + variable + (loop->IsAscending() ? "++)" : "--)"));
    WriteBody(loop->GetStatement());
    return;
  }
  case TEntityKind::If:
    WriteIf(statement);
    return;
  case TEntityKind::Case:
    WriteCase(statement);
    return;
  case TEntityKind::TryStatement:
    WriteTry(statement);
    return;
  case TEntityKind::OnException:
    WriteHandler(static_cast<TOnException *>(statement));
    return;
  default:
    return;
  }
}

void TJavaCodeGenerator::WriteIf(TStatement *statement) {
  auto *branch = static_cast<TIf *>(statement);
  Write(IndentText() + "if (");
  WriteExpression(branch->GetCondition(), true, 0);
  WriteLine(")");
  WriteBody(branch->GetStatement());
  TStatement *otherwise = branch->GetElseStatement();
  if (!otherwise)
    return;
  WriteLine(IndentText() + "else");
  // An if in the else branch is written at the same level as its "else", so a long chain of
  // conditions does not move further right with each link.
  if (otherwise->Is<TIf>())
    WriteStatement(otherwise);
  else
    WriteBody(otherwise);
}

// Each selector and the default end with a "break;" added here, which closes the branch and is not
// a statement of the program.
void TJavaCodeGenerator::WriteCase(TStatement *statement) {
  auto *choice = static_cast<TCase *>(statement);
  Write(IndentText() + "switch (");
  WriteExpression(choice->GetExpression(), true, 0);
  WriteLine(")");
  WriteLine(IndentText() + "{");
  ++FIndentLevel;
  const TCodeEntityList *selectors = choice->GetSelectors();
  for (int32_t i = 0; i < EntityListCount(selectors); ++i) {
    auto *selector = selectors->Item<TCaseSelector>(i);
    Write(IndentText() + "case ");
    // The labels may include ranges, which this dialect writes with "..", as in "case 1..3:".
    WriteCaseLabels(selector->GetLabels(), "..");
    WriteLine(":");
    ++FIndentLevel;
    WriteCaseBranch(selector->GetStatement());
    WriteLine(IndentText() + "break;");
    --FIndentLevel;
  }
  // An else part without statements writes no default at all.
  if (HasStatements(choice->GetElseStatement())) {
    WriteLine(IndentText() + "default:");
    ++FIndentLevel;
    WriteCaseBranch(choice->GetElseStatement());
    WriteLine(IndentText() + "break;");
    --FIndentLevel;
  }
  --FIndentLevel;
  WriteLine(IndentText() + "}");
}

namespace {

// Whether a Break of the enclosing loop stands among the branch's own
// statements, where "break" would end the switch instead.
bool BreaksAtTopLevel(const TStatement *statement) {
  // A missing statement holds no break, so branches without a body can be passed in directly.
  if (!statement)
    return false;
  if (statement->Is<TBreakStatement>())
    return true;
  // The search goes down through nested compound statements only. For any other statement the list
  // is null, its count serves as 0 and the loop does not run.
  const auto *compound = EntityAs<TCompoundStatement>(statement);
  const TCodeEntityList *statements = compound ? compound->GetStatements() : nullptr;
  for (int32_t i = 0; i < EntityListCount(statements); ++i)
    if (BreaksAtTopLevel(statements->Item<TStatement>(i)))
      return true;
  return false;
}

} // namespace

// A branch whose own statements leave the loop goes in braces: inside them
// "break" is the loop's.
void TJavaCodeGenerator::WriteCaseBranch(TStatement *statement) {
  // Without a loop break the branch needs no braces. With one, the text is "{ break; }" followed
  // by the "break;" WriteCase adds: the first leaves the loop, the second ends the branch.
  if (!BreaksAtTopLevel(statement)) {
    WriteStatement(statement);
    return;
  }
  WriteLine(IndentText() + "{");
  ++FIndentLevel;
  WriteStatement(statement);
  --FIndentLevel;
  WriteLine(IndentText() + "}");
}

void TJavaCodeGenerator::WriteTry(TStatement *statement) {
  auto *attempt = static_cast<TTryStatement *>(statement);
  WriteLine(IndentText() + "try");
  WriteBody(attempt->GetBody());
  TCompoundStatement *rest = attempt->GetFinallyStatement();
  // A finally part is written whole, as one body, and is not searched for handlers.
  if (attempt->IsFinally()) {
    WriteLine(IndentText() + "finally");
    WriteBody(rest);
    return;
  }
  const TCodeEntityList *items = rest ? rest->GetStatements() : nullptr;
  // A first pass finds out whether any typed handler is present. Without one, the whole except
  // part becomes the body of a single "catch" and is not split into its statements.
  bool handlers = false;
  for (int32_t i = 0; i < EntityListCount(items); ++i)
    if (items->Item<TStatement>(i) && items->Item<TStatement>(i)->Is<TOnException>())
      handlers = true;
  if (!handlers) {
    WriteLine(IndentText() + "catch");
    WriteBody(rest);
    return;
  }
  // The handlers are written in their stored order, which matters because a more general class
  // placed earlier would take the exceptions of a later one. Items without statements write
  // nothing.
  for (int32_t i = 0; i < EntityListCount(items); ++i) {
    auto *item = items->Item<TStatement>(i);
    if (auto *handler = EntityAs<TOnException>(item)) {
      WriteHandler(handler);
    } else if (HasStatements(item)) {
      // What follows the typed handlers catches the rest.
      WriteLine(IndentText() + "catch");
      WriteBody(item->Is<TCompoundStatement>() ? item : item);
    }
  }
}

void TJavaCodeGenerator::WriteHandler(TOnException *handler) {
  // Both WriteTry and the OnException case of WriteStatementForm come here. A handler without an
  // exception variable has no type to name and becomes a bare "catch".
  auto *variable = EntityAs<TVariable>(handler->GetExceptionVariable());
  if (variable) {
    Write(IndentText() + "catch (" + TypeText(variable->GetTypeReference()));
    // The handler of a class without a variable names none: "catch (EAbort)".
    if (!variable->GetName().empty())
      Write(" " + GetDeclarationName(variable));
    WriteLine(")");
  } else {
    WriteLine(IndentText() + "catch");
  }
  // A handler's body is always a block; an empty one is written as "{ }".
  if (!handler->GetHandler()) {
    WriteLine(IndentText() + "{");
    WriteLine(IndentText() + "}");
    return;
  }
  WriteBody(handler->GetHandler());
}

// Expressions

void TJavaCodeGenerator::WriteOperator(TCodeEntity *term, TExpression *) {
  // The spaces are part of each operator's text, so the caller writes operands directly on both
  // sides. A term that is not an operator, or a code not listed, writes nothing.
  auto *op = EntityAs<TOperator>(term);
  if (!op)
    return;
  // The loaders read "||", "^" and "&&" for both integers and booleans.
  switch (op->GetCode()) {
  case 0:
    Write(" == ");
    return;
  case 1:
    Write(" > ");
    return;
  case 2:
    Write(" < ");
    return;
  case 3:
    Write(" <= ");
    return;
  case 4:
    Write(" >= ");
    return;
  case 5:
    Write(" != ");
    return;
  case 6:
    Write(" in ");
    return;
  case 7:
    Write(" is ");
    return;
  case 8:
    Write(" as ");
    return;
  case 9:
    Write(" + ");
    return;
  case 10:
    Write(" - ");
    return;
  case 11:
    Write(" || ");
    return;
  case 12:
    Write(" ^ ");
    return;
  case 18:
    Write(" && ");
    return;
  case 13:
    Write(" * ");
    return;
  // Between integers "/" divides without remainder here and a backslash
  // gives the quotient as a real.
  case 14:
    Write(" \\ ");
    return;
  // This code stands for the division without remainder whatever the unit's language, so it needs
  // no look at the context, unlike code 16 below.
  case 15:
    Write(" / ");
    return;
  case 16: {
    // The C-style "/" divides integers without remainder only in a C-style
    // unit; elsewhere it is the real quotient.
    const TUnit *unit = op->GetUnit();
    const bool curly = unit && (unit->GetLanguage() == uint8_t(TUnitLanguage::CSharp) ||
                                unit->GetLanguage() == uint8_t(TUnitLanguage::Java));
    // For 7 and 2, code 16 in a C# or Java unit with an integer context prints "/", which gives 3.
    // In any other case it prints the backslash, which gives 3.5, so the meaning survives a change
    // of language.
    Write(curly && op->IsIntegerContext() ? " / " : " \\ ");
    return;
  }
  case 17:
    Write(" % ");
    return;
  case 19:
    Write(" << ");
    return;
  case 20:
    Write(" >> ");
    return;
  default:
    return;
  }
}

// The pair holds the text before and after the operand; these operators all stand in front, so the
// second is empty. An unlisted prefix gives an empty pair. The address-of sign is written by
// WriteReference instead.
TLanguageBaseCodeGenerator::TUnaryText TJavaCodeGenerator::GetUnaryText(uint8_t prefix) const {
  if (prefix == TExpression::UnaryMinus)
    return {"-", ""};
  if (prefix == TExpression::UnaryNot)
    return {"!", ""};
  if (prefix == TExpression::UnaryDereference)
    return {"*", ""};
  return {};
}

void TJavaCodeGenerator::WriteReference(TReference *reference, bool call, int depth) {
  if (!reference)
    return;
  // The reference is a chain of parts linked by GetNext: names, argument lists, index brackets and
  // dereferences. A dereference follows its operand in the chain but is written before it, so the
  // opening signs must be worked out before the parts are printed.
  MarkStartLine(reference);
  if (reference->IsAddressOf())
    Write("&");
  // The literal start, if there is one, is written first and the chain continues with the part
  // returned. Null means nothing is left, and returning before the "[" below keeps the brackets
  // paired.
  TReference *part = WriteLiteralStart(reference, depth);
  if (!part)
    return;
  if (depth > 0)
    Write("[");
  // The set constructor can be the whole chain, which leaves part null; the loops below then
  // simply do not run.
  if (part->IsSetConstructorReference()) {
    WriteSetConstructor(part);
    part = part->GetNext();
  }
  // A dereference after the first part closes a bracketed start: "*(a.b).c".
  int dereferences = 0;
  for (TReference *scan = part; scan; scan = scan->GetNext())
    if (scan->IsDereference())
      ++dereferences;
  // The flag is saved and restored rather than cleared, so a reference written inside another
  // one's arguments leaves the outer chain's state as it was.
  const bool flag = FInReferenceChain;
  FInReferenceChain = true;
  // A chain that starts with a value in brackets brackets each dereference,
  // the first too ("*((a)).b"): "*(a).b" would read as "a^.b".
  const bool bracketedStart = part && part->HasNoName() && part->GetArgumentCount() > 0;
  std::string open;
  // A dereference right after the first part opens with "*" alone, any other with "*(". So a^.b
  // gives "*a.b", and a.b^.c gives "*(a.b).c".
  for (TReference *scan = part; scan; scan = scan->GetNext())
    if (scan->IsDereference())
      open += scan->GetPrevious() && scan->GetPrevious() == part && !bracketedStart ? "*" : "*(";
  Write(open);
  bool written = false;
  bool separator = true;
  for (; part; part = part->GetNext()) {
    // Nothing is printed for the dereference itself, only the bracket that closes its operand.
    // This test has to agree with the one that chose "*(" above, or the brackets would not
    // balance.
    if (part->IsDereference()) {
      if (part->GetPrevious() && (part->GetPrevious()->GetPrevious() || bracketedStart))
        Write(")");
      continue;
    }
    // Arguments and indexes attach directly to what precedes them, so these two cases come before
    // the dot is written.
    if (part->IsSymbolChar('(') || (part->HasNoName() && part->GetArgumentCount() > 0)) {
      WriteArguments(part, "(", ")");
      written = true;
      continue;
    }
    if (part->IsSymbolChar('[')) {
      WriteArguments(part, "[", "]");
      written = true;
      continue;
    }
    // A dot goes between two parts, so the first part, with nothing written before it, gets none.
    if (written && separator)
      Write(".");
    separator = true;
    if (part->IsInherited()) {
      Write(GetInheritedKeyword());
      // The dot is written here already, so separator suppresses the one the next part would add.
      // When inherited stands alone, no dot follows it.
      if (part->GetNext()) {
        Write(".");
        separator = false;
      }
      written = true;
      continue;
    }
    TReference *next = part->GetNext();
    // Only a class followed by its constructor becomes "new". After inherited the constructor is
    // an ordinary call on the same object, so it keeps its name.
    if (next && !part->IsInherited() && IsConstructorPart(next) && !(part->GetPrevious() && part->GetPrevious()->IsInherited()) &&
        !IsConstructorPart(part)) {
      // A class and its constructor: "new" and the class's name.
      Write("new " + GetReferenceText(part));
      // Steps over the constructor's own name. TFoo.Create(x) gives "new TFoo", and the argument
      // part that follows adds "(x)"; without one, "()" is added here.
      part = next;
      if (!(part->GetNext() && part->GetNext()->IsSymbolChar('(')))
        Write("()");
      written = true;
      continue;
    }
    if (part->IsSelf())
      Write("this");
    else if (IsDestructorPart(part) && !(part->GetPrevious() && part->GetPrevious()->IsInherited()))
      Write("dispose");
    else
      Write(GetReferenceText(part));
    // Covers a named part that carries its arguments itself instead of having them in a separate
    // part after it.
    if (part->GetArgumentCount() > 0) {
      WriteArguments(part, "(", ")");
    }
    written = true;
  }
  FInReferenceChain = flag;
  (void)dereferences;
  (void)call;
  // Closes the bracket opened for a depth above 0; nothing between the two returns early.
  if (depth > 0)
    Write("]");
}

} // namespace bravel::compiler::codegen
