// The Basic printer: the line-oriented dialect with "End" blocks that the
// Basic loader reads ("Structure", "Delegate", "Set Of", "List Of",
// "Ref" pointers, "(Deref" dereferences).
#include "compiler/codegen/PrintCodeGenerator.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Decides whether an operand counts as text for IsStringConcatenation. An expression qualifies
// through its single reference, and a bare reference is used directly; anything else, such as a
// nested sum with no single reference, answers false.
bool IsStringTyped(TCodeEntity *term) {
  auto *expression = EntityAs<TExpression>(term);
  TReference *single = expression ? expression->GetSingleReference() : EntityAs<TReference>(term);
  if (!single)
    return false;
  // The type is taken at the end of the chain, so for Person.Name the type of Name decides, not
  // that of Person. The match is on the type name, ignoring case, and no names other than String
  // and Char pass.
  auto *type = EntityAs<TDeclaration>(single->GetChainEnd()->GetResolvedType(true));
  return type && (rtl::SameText(type->GetName(), "String") || rtl::SameText(type->GetName(), "Char"));
}

} // namespace

// Brackets let a name with a space or a reserved word stand as an identifier: My Unit becomes [My
// Unit]. An empty name comes back unchanged, so no empty brackets are printed.
std::string TBasicCodeGenerator::QuoteIdentifier(const std::string &name) const {
  if (name.empty())
    return name;
  if (name.find(' ') != std::string::npos || frontend::GetBasicSyntax()->IsReservedWord(name))
    return "[" + name + "]";
  return name;
}

// Maps the numeric visibility from GetMemberVisibility to the Basic keyword; codes outside 1 to 3
// fall through to Public.
std::string TBasicCodeGenerator::GetVisibilityKeyword(const TDeclaration *declaration) const {
  uint8_t code = GetMemberVisibility(declaration);
  // Code 0 would print Public. A declaration outside a class that is not public is moved to code
  // 1, so it prints Private instead.
  if (code == 0 && !declaration->FindOwner<TClassDeclaration>() && !declaration->IsPublic())
    code = 1;
  switch (code) {
  case 1:
    return "Private";
  case 2:
    return "Published";
  case 3:
    return "Protected";
  default:
    return "Public";
  }
}

// Units

void TBasicCodeGenerator::WriteUnit(TUnit *unit) {
  // The reset comes first, before any text of this unit is written, because the writer keeps state
  // such as FIndentLevel between calls.
  ResetUnit(unit);
  WriteDescription(unit);
  if (unit->IsInterfaceUnit() && !unit->GetInterfaceName().empty()) {
    WriteLine("/*");
    WriteLine("%UK Interface" + unit->GetInterfaceName());
    WriteLine("*/");
  }
  // Each entry pairs a unit name with a flag: public uses print as "Imports", the others as
  // "Using". The blank line after them appears only when there was at least one.
  const auto names = CollectUsedUnits(unit);
  for (const auto &[name, isPublic] : names)
    WriteLine(IndentText() + (isPublic ? "Imports " : "Using ") + QuoteIdentifier(name));
  if (!names.empty())
    NewLine();
  WriteLine(IndentText() + "Namespace " + GetDeclarationName(unit));
  ++FIndentLevel;
  WriteBlock(unit->GetBlock());
  // A program's own statements are its initialization part.
  TCompoundStatement *main = unit->IsMainUnit() && unit->GetBlock() ? unit->GetBlock()->GetBody() : nullptr;
  // The main body takes the Initialization slot when there is one; otherwise the unit's own
  // initialization fills it. The array order fixes the output order, with Finalization last.
  const std::pair<const char *, TCompoundStatement *> sections[] = {
      {"Initialization", main ? main : unit->GetInitialization()},
                                                                    {"Finalization", unit->GetFinalization()}};
  for (const auto &[word, section] : sections) {
    // A section without statements is dropped whole, so no empty "Initialization" and "End
    // Initialization" pair is printed.
    if (!HasStatements(section))
      continue;
    WriteLine(IndentText() + word);
    ++FIndentLevel;
    WriteStatement(section);
    --FIndentLevel;
    WriteLine(IndentText() + "End " + word);
  }
  --FIndentLevel;
  // The unit's own attributes (an external unit's implementing unit).
  Write(IndentText() + "End Namespace");
  // "End Namespace" was written without a line break so that the attributes can follow on the same
  // line; the NewLine after this closes it.
  WriteAttributes(unit, false, false);
  NewLine();
}

// Prints just the opening and closing lines for a unit of which only the name is known. ResetUnit
// gets null because there is no unit object to print from.
void TBasicCodeGenerator::WriteEmptyUnit(const std::string &name) {
  ResetUnit(nullptr);
  WriteLine("Namespace " + QuoteIdentifier(name));
  WriteLine("End Namespace");
}

// Declarations

bool TBasicCodeGenerator::WriteDirectives(TFunctionHeader *header) {
  // The index is the bit number in GetDirectives, so entries must keep their places. For example,
  // bits 0 and 10 set give "Cdecl Overloads ".
  static const char *const Names[] = {"Cdecl",    "Register",      "Overridable", "Overridable", "Export",
                                      "",         "Far",           "",     "Message",     "Overrides",
                                      "Overloads", "Pascal",       "Reintroduce", "Safecall",    "Stdcall",
                                      "Mustoverride", "Assembler", "Dispid",      "Openparameter", "Inline",
                                      "",         "Javascript"};
  std::string words;
  // "External" goes ahead of the table words. A method of a class gets it only when its header
  // sits inside a function body.
  if (header->IsExternal() && (!header->GetOwnerClass() || header->FindOwner<TFunctionBody>()))
    words = "External";
  const int32_t directives = header->GetDirectives();
  for (int code = 0; code < 22; ++code) {
    if (code == 5 || code == 20)
      continue;
    // Code 21 is also taken when the header reports JavaScript without having the bit set. The
    // test for an empty name keeps blank slots from adding a stray space.
    if ((directives & (1 << code)) || (code == 21 && header->IsJavaScript()))
      if (*Names[code])
        words += (words.empty() ? "" : " ") + std::string(Names[code]);
  }
  if (words.empty())
    return false;
  Write(words + " ");
  return true;
}

// Prints the bracketed parameter list, or nothing at all when there are no parameters, so a plain
// "Sub Run" has no empty brackets.
void TBasicCodeGenerator::WriteParameters(TFunctionHeader *header) {
  const TNamedEntityList *parameters = header->GetParameters();
  if (EntityListCount(parameters) == 0)
    return;
  Write("(");
  // A flag rather than the index decides the comma, because parameters skipped by SharesType still
  // advance the index.
  bool first = true;
  for (int32_t i = 0; i < EntityListCount(parameters); ++i) {
    auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(i));
    // A parameter that shares its type is not printed on its own; its name comes out with its
    // group. A and B of one type and C of another give "(A, B As Integer, C As String)".
    if (!parameter || SharesType(parameter))
      continue;
    if (!first)
      Write(", ");
    first = false;
    // The mode word is written once, ahead of the grouped names, so it stands for the whole group.
    // By-value parameters get no word.
    switch (parameter->GetParameterMode()) {
    case TFunctionParameter::ModeVar:
      Write("ByRef ");
      break;
    case TFunctionParameter::ModeConst:
      Write("Const ");
      break;
    case TFunctionParameter::ModeOut:
      Write("Out ");
      break;
    default:
      break;
    }
    // "A, B As Integer": the parameters that share the type come first.
    Write(GroupNames(SharedGroup(parameter, parameters)));
    if (parameter->GetTypeReference())
      Write(" As " + TypeText(parameter->GetTypeReference()));
    if (TExpression *value = parameter->GetDefaultValue()) {
      Write(" = ");
      WriteExpression(value, true, 0);
    }
  }
  Write(")");
}

// Writes the attribute strings in braces; two attributes a and b give :{"a", "b"}. With
// atLineStart the text is indented and ends its own line; otherwise it continues the current line,
// and the caller must end it. A null declaration or an empty list prints nothing.
void TBasicCodeGenerator::WriteAttributes(TDeclaration *declaration, bool suppress, bool atLineStart) {
  const TCodeEntityStrings *attributes = declaration ? declaration->GetAttributes() : nullptr;
  if (suppress || !attributes || attributes->GetCount() == 0)
    return;
  std::string text = atLineStart ? IndentText() + "{\"" : " :{\"";
  for (int32_t i = 0; i < attributes->GetCount(); ++i)
    text += (i > 0 ? "\", \"" : "") + attributes->GetLine(i);
  Write(text + "\"}");
  if (atLineStart)
    NewLine();
}

// Writes the heading in a fixed word order: visibility, "Shared", directives, "Declare", kind and
// name, parameters, result type. The line is left open so that WriteOneFunction can add attributes
// or a script body.
void TBasicCodeGenerator::WriteFunctionHeader(TFunctionHeader *header) {
  // A method its class does not declare is handled as a free function: owner becomes null, and
  // visibility then comes from the header alone.
  TClassDeclaration *owner = IsUndeclaredMethod(header) ? nullptr : header->GetOwnerClass();
  if (owner)
    Write(IndentText() + GetVisibilityKeyword(header) + " ");
  else
    Write(IndentText() + (header->IsPublic() || ImplementsDeclaredHeader(header) ? "Public " : "Private "));
  if (header->IsClassMethod())
    Write("Shared ");
  WriteDirectives(header);
  // A heading implemented nowhere that is no abstract method: "Declare".
  TFunctionBody *body = header->GetBody();
  const TCodeEntityStrings *script = header->GetJavaScriptCode();
  // "Declare" needs all of these to hold: no body block, not external, no script lines, and
  // neither the abstract nor the web method flag.
  if (!(body && body->GetBlock()) && !header->IsExternal() && !(script && script->GetCount() > 0) &&
      !(header->GetDirectives() & (fdAbstract | fdWebMethod)))
    Write("Declare ");
  const std::string name = GetFunctionName(header);
  switch (header->GetFunctionKind()) {
  case TFunctionKind::Function:
    Write("Function " + name);
    break;
  case TFunctionKind::Destructor:
    // The declared name of a destructor or constructor is dropped for "Dispose" or "New".
    // WriteReference prints the same words at the places that call them, so the two must stay in
    // step.
    Write("Sub Dispose");
    break;
  case TFunctionKind::Procedure:
    Write("Sub " + name);
    break;
  case TFunctionKind::Constructor: {
    // "Overloads" is added when the class has more than one constructor and this one lacks the
    // overload directive. With two unmarked constructors both print "Overloads Sub New"; with a
    // null owner the count stays 0 and plain "Sub New" results.
    int constructors = 0;
    const TNamedEntityList *methods = owner ? owner->GetMethods() : nullptr;
    for (int32_t i = 0; i < EntityListCount(methods); ++i)
      if (auto *method = EntityAs<TFunctionHeader>(methods->GetItem(i));
          method && method->GetFunctionKind() == TFunctionKind::Constructor)
        ++constructors;
    const bool overloads = !(header->GetDirectives() & fdOverload) && constructors > 1;
    Write(overloads ? "Overloads Sub New" : "Sub New");
    break;
  }
  }
  WriteParameters(header);
  if (header->GetFunctionKind() == TFunctionKind::Function)
    Write(" As " + TypeText(header->GetTypeReference()));
  // The web method flag is written as attribute text at the end of the heading, apart from the
  // attributes that WriteOneFunction adds afterwards.
  if (header->GetDirectives() & fdWebMethod)
    Write(" :{\"Webmethod=True\"}");
}

// Prints description, heading and attributes, then the body if there is one. A null header is
// ignored.
void TBasicCodeGenerator::WriteOneFunction(TFunctionHeader *header) {
  if (!header)
    return;
  WriteDescription(header);
  WriteFunctionHeader(header);
  WriteAttributes(AttributesHolder(header), false, false);
  // When WriteScriptBody reports that it handled the function, nothing more is written here, not
  // even the line break.
  if (WriteScriptBody(header))
    return;
  TFunctionBody *body = header->GetBody();
  TBlock *block = body ? body->GetBlock() : nullptr;
  NewLine();
  // An external function, or one without a block, ends after its heading line and gets no "End
  // Function" or "End Sub".
  if (!block || header->IsExternal())
    return;
  WriteFunctionBlock(header, block);
  WriteLine(IndentText() + (header->GetFunctionKind() == TFunctionKind::Function ? "End Function " : "End Sub "));
}

// The inline form writes just "Name As Type" with no indent or line break; the exception handler
// in WriteStatementForm uses it after "Catch". The full form is a complete "Dim" line.
void TBasicCodeGenerator::WriteVariable(TVariable *variable, bool isInline) {
  if (!variable)
    return;
  const TBlock *block = variable->FindOwner<TBlock>();
  // Inline output names this variable alone, while the full form lists the whole group sharing its
  // type, looked up in the block that owns the variable. Without such a block SharedGroup gets a
  // null list.
  const std::string form =
      (isInline ? GetDeclarationName(variable) : GroupNames(SharedGroup(variable, block ? block->GetVariables() : nullptr))) +
      " As " + TypeText(variable->GetTypeReference());
  if (isInline) {
    Write(form);
    return;
  }
  WriteDescription(variable);
  Write(IndentText());
  // Locals take a bare "Dim". Outside a function the line also carries the visibility and, for a
  // thread variable, "Thread".
  if (IsInsideFunction(variable))
    Write("Dim ");
  else
    Write(std::string(variable->IsPublic() ? "Public " : "Private ") + (variable->IsThreadVar() ? "Thread Dim " : "Dim "));
  Write(form);
  // An initial value object may exist without having been assigned, so both tests are needed
  // before " = " is written.
  if (TConstantExpression *value = variable->GetInitialValue(); value && value->IsAssigned()) {
    Write(" = ");
    WriteConstantValue(value);
  }
  WriteAttributes(variable, false, false);
  NewLine();
}

void TBasicCodeGenerator::WriteConstant(TConstant *constant) {
  if (!constant)
    return;
  WriteDescription(constant);
  Write(IndentText());
  if (!IsInsideFunction(constant))
    Write(constant->IsPublic() ? "Public " : "Private ");
  // Localizable constants share this path and differ only in the keyword, "ResourceString" instead
  // of "Const".
  Write(constant->Is<TLocalizableConstant>() ? "ResourceString " : "Const ");
  Write(GetDeclarationName(constant));
  // An implicit type is left out, so a constant declared without a type prints as "Const Max = 10"
  // and not with a type the source never stated.
  if (TReference *type = constant->GetTypeReference(); type && !type->IsImplicit())
    Write(" As " + TypeText(type));
  Write(" = ");
  WriteConstantValue(constant->GetValue());
  WriteAttributes(constant, false, false);
  NewLine();
}

// Types

void TBasicCodeGenerator::WriteTypeForm(TTypeDeclaration *type, bool isInline) {
  const std::string name = GetDeclarationName(type);
  const std::string prefix = IndentText() + GetVisibilityKeyword(type) + " Type " + name + " ";
  // Finishes a form that fits on one line: inline gives the bare form, otherwise it gets the "Type
  // Name" prefix, the attributes and a line break.
  auto typeLine = [&](const std::string &form) {
    if (isInline)
      Write(form);
    else {
      Write(prefix + form);
      WriteAttributes(type, false, false);
      NewLine();
    }
  };
  // The words are matched by position in TTypeSpelling, so their order must not change.
  static constexpr TTypeSpelling kTypeWords{"Class Of ", " To ", "Set Of ", "(", ")", "Const", "List Of ", "File Of ",
                                            "Ref ", ""};
  // ContainerTypeForm gets the first try. An empty result means it has no spelling for this kind,
  // and the switch below takes over.
  if (std::optional<std::string> form = ContainerTypeForm(type, kTypeWords)) {
    typeLine(*form);
    return;
  }
  switch (type->GetEntityKind()) {
  case TEntityKind::EnumeratedTypeDeclaration: {
    auto *enumeration = static_cast<TEnumeratedTypeDeclaration *>(type);
    const TNamedEntityList *list = enumeration->GetValues();
    // An inline enumeration still spans several lines: "Enum :" opens it, the values follow one
    // per line, and "End Enum" leaves the last line open for the surrounding text.
    if (isInline) {
      Write("Enum :");
      NewLine();
    } else {
      WriteLine(IndentText() + GetVisibilityKeyword(type) + " Enum " + name);
    }
    ++FIndentLevel;
    for (int32_t i = 0; i < EntityListCount(list); ++i)
      if (auto *value = EntityAs<TDeclaration>(list->GetItem(i)))
        WriteLine(IndentText() + GetDeclarationName(value));
    --FIndentLevel;
    Write(IndentText() + "End Enum");
    if (!isInline)
      NewLine();
    return;
  }
  case TEntityKind::FunctionType: {
    auto *procedural = static_cast<TFunctionType *>(type);
    // The header may be missing; the type then prints as a plain "Delegate Sub" without directives
    // or parameters.
    auto *header = EntityAs<TFunctionHeader>(procedural->GetHeader());
    if (!isInline)
      Write(IndentText() + GetVisibilityKeyword(type) + " ");
    Write("Delegate ");
    if (header)
      WriteDirectives(header);
    const bool function = header && header->GetFunctionKind() == TFunctionKind::Function;
    Write(function ? "Function" : "Sub");
    if (!isInline)
      Write(" " + name);
    if (header)
      WriteParameters(header);
    if (function)
      Write(" As " + TypeText(header->GetTypeReference()));
    // The suffix comes after the result type, as in "Delegate Function Check(A As Integer) As
    // Boolean Of Object".
    if (procedural->IsOfObject())
      Write(" Of Object");
    if (!isInline)
      NewLine();
    return;
  }
  case TEntityKind::RecordDeclaration: {
    auto *record = static_cast<TRecordDeclaration *>(type);
    if (!isInline)
      Write(IndentText() + (type->IsPublic() ? "Public " : "Private "));
    Write(record->IsPacked() ? "Packed Structure" : "Structure");
    if (!isInline)
      Write(" " + name);
    NewLine();
    ++FIndentLevel;
    // The fields of the sections are printed as one flat list. Fields sharing a type are joined on
    // one line, as in "X, Y As Integer", and the ones that share it are skipped on their own turn.
    for (TRecordFieldSection *section : RecordSections(record)) {
      const TNamedEntityList *fields = section ? section->GetFields() : nullptr;
      for (int32_t i = 0; i < EntityListCount(fields); ++i)
        if (auto *field = EntityAs<TContainerDeclaration>(fields->GetItem(i)); field && !SharesType(field))
          WriteLine(IndentText() + GroupNames(SharedGroup(field, fields)) + " As " +
                    TypeText(field->GetTypeReference()));
    }
    --FIndentLevel;
    Write(IndentText() + "End Structure");
    if (!isInline)
      NewLine();
    return;
  }
  case TEntityKind::TypeAssignmentDeclaration: {
    // A distinct type repeats the word: "Type Count Type Integer" is a new type, while "Type Count
    // Integer" is only another name for it.
    auto *alias = static_cast<TTypeAssignmentDeclaration *>(type);
    if (isInline)
      Write(TypeText(alias->GetTypeReference()));
    else
      WriteLine(IndentText() + "Type " + name + " " + (alias->IsDistinctType() ? "Type " : "") +
                TypeText(alias->GetTypeReference()));
    return;
  }
  case TEntityKind::ForwardRecordDeclaration:
    if (isInline)
      Write("Structure");
    else
      WriteLine(IndentText() + GetVisibilityKeyword(type) + " Forward Structure " + name);
    return;
  case TEntityKind::ForwardClassDeclaration:
    if (isInline)
      Write("Class");
    else
      WriteLine(IndentText() + GetVisibilityKeyword(type) + " Forward Class " + name);
    return;
  case TEntityKind::ClassDeclaration:
    WriteClass(static_cast<TClassDeclaration *>(type));
    return;
  // Kinds without a form of their own print by name, inline as the name alone and otherwise as a
  // "Primitive" declaration.
  default:
    if (isInline)
      Write(name);
    else
      WriteLine(IndentText() + GetVisibilityKeyword(type) + " Type " + name + " Primitive");
    return;
  }
}

// Writes the class as a block: heading, an "Inherits" line if there are ancestors, members one
// level deeper, then "End Class" with the attributes on that same line.
void TBasicCodeGenerator::WriteClass(TClassDeclaration *type) {
  std::string heading = IndentText() + (type->IsPublic() ? "Public" : "Private");
  if (type->IsExternal())
    heading += " External";
  WriteLine(heading + " Class " + GetDeclarationName(type));
  ++FIndentLevel;
  if (const std::string ancestors = AncestorsText(type); !ancestors.empty())
    WriteLine(IndentText() + "Inherits " + ancestors);
  WriteClassMembers(type);
  --FIndentLevel;
  Write(IndentText() + "End Class");
  WriteAttributes(type, false, false);
  NewLine();
}

// Joins the names of the fields that share this type into one declaration. The line is left open
// after the attributes, unlike in WriteVariable, which ends its own.
void TBasicCodeGenerator::WriteField(TField *field, TClassDeclaration *type) {
  Write(IndentText() + GetVisibilityKeyword(field) + " " + GroupNames(SharedGroup(field, type->GetFields())) +
        " As " + TypeText(field->GetTypeReference()));
  WriteAttributes(field, false, false);
}

// Basic needs accessor blocks, so the reader and writer references are turned into "Get" and "Set"
// bodies. A property of an external class gets only its heading and "End Property".
void TBasicCodeGenerator::WriteProperty(TProperty *property) {
  auto *owner = property->FindOwner<TClassDeclaration>();
  const bool external = owner && owner->IsExternal();
  Write(IndentText() + GetVisibilityKeyword(property));
  if (!external) {
    // The word follows from which accessor is missing. With both present, or neither, no word is
    // written.
    if (property->GetReader() && !property->GetWriter())
      Write(" ReadOnly");
    else if (property->GetWriter() && !property->GetReader())
      Write(" WriteOnly");
  }
  if (property->IsDefault())
    Write(" Default");
  Write(" Property " + GetDeclarationName(property));
  const TNamedEntityList *parameters = property->GetParameters();
  // Collects the index names while the parameter list is printed, such as "Row, Col", so the
  // accessor calls below can pass them on.
  std::string names;
  if (EntityListCount(parameters) > 0) {
    Write("(");
    for (int32_t i = 0; i < EntityListCount(parameters); ++i)
      if (auto *parameter = EntityAs<TContainerDeclaration>(parameters->GetItem(i))) {
        Write((i > 0 ? ", " : "") + GetDeclarationName(parameter) + " As " + TypeText(parameter->GetTypeReference()));
        names += (i > 0 ? ", " : "") + GetDeclarationName(parameter);
      }
    Write(")");
  }
  if (property->GetTypeReference())
    Write(" As " + TypeText(property->GetTypeReference()));
  NewLine();
  if (!external) {
    ++FIndentLevel;
    if (TReference *reader = property->GetReader()) {
      WriteLine(IndentText() + "Get");
      std::string call = GetReferenceText(reader);
      // The index names become arguments: a reader GetCell with Row and Col gives "Return
      // GetCell(Row, Col)". Without indexes the reader text stands alone, for a field and a
      // function alike.
      if (!names.empty())
        call += "(" + names + ")";
      WriteLine(IndentText() + IndentUnit() + "Return " + call);
      WriteLine(IndentText() + "End Get");
    }
    if (TReference *writer = property->GetWriter()) {
      WriteLine(IndentText() + "Set");
      std::string call = GetReferenceText(writer);
      // A writer that is a method, or any indexed property, is called with Value as the last
      // argument, as in "SetCell(Row, Col, Value)" or "SetName(Value)". A plain field is assigned
      // instead: "FName = Value".
      if (EntityAs<TFunctionHeader>(writer->GetDeclaration()) || !names.empty())
        call += "(" + (names.empty() ? std::string() : names + ", ") + "Value)";
      else
        call += " = Value";
      WriteLine(IndentText() + IndentUnit() + call);
      WriteLine(IndentText() + "End Set");
    }
    --FIndentLevel;
  }
  WriteLine(IndentText() + "End Property");
}

// Statements

void TBasicCodeGenerator::WriteBody(TStatement *statement) {
  ++FIndentLevel;
  WriteStatement(statement);
  --FIndentLevel;
}

// Prints one statement. Simple ones go through the shared WriteSimpleStatement with the Basic
// words; the switch below covers the block forms, and a kind found in neither prints nothing.
void TBasicCodeGenerator::WriteStatementForm(TStatement *statement) {
  // Matched by position like the type words, so the order has to agree with TStatementSpelling.
  static constexpr TStatementSpelling kWords{"", "Return ", "Return Result", "Return", "Throw ", "Throw ", "Break",
                                             "Continue"};
  if (WriteSimpleStatement(statement, kWords))
    return;
  switch (statement->GetEntityKind()) {
  case TEntityKind::With: {
    auto *with = static_cast<TWith *>(statement);
    // The lambda lets WriteHeadedBody place the expressions between the opening word and the body,
    // so the shared code handles layout and the closing line.
    WriteHeadedBody("With ", [&] { WriteExpressionList(with->GetExpressions()); }, "", with->GetBody(), "End With");
    return;
  }
  case TEntityKind::While: {
    auto *loop = static_cast<TWhile *>(statement);
    WriteHeadedBody("While ", [&] { WriteExpression(loop->GetCondition(), true, 0); }, "", loop->GetStatement(),
                    "End While");
    return;
  }
  case TEntityKind::DoUntil: {
    auto *loop = static_cast<TDoUntil *>(statement);
    // Here the condition is tested at the top and the block closes with a bare "Loop". The forms
    // that test at the bottom are handled in the next case.
    WriteHeadedBody("Do Until ", [&] { WriteExpression(loop->GetCondition(), true, 0); }, "", loop->GetStatement(),
                    "Loop");
    return;
  }
  case TEntityKind::Repeat:
  case TEntityKind::DoWhile: {
    // Both loops run the body before the test, so they share this layout. The kind picks the
    // closing word and the cast used to reach the condition.
    const bool repeat = statement->Is<TRepeat>();
    WriteLine(IndentText() + "Do");
    WriteBody(static_cast<TControlStatement *>(statement)->GetStatement());
    Write(IndentText() + (repeat ? "Loop Until " : "Loop While "));
    WriteExpression(repeat ? static_cast<TRepeat *>(statement)->GetCondition()
                           : static_cast<TDoWhile *>(statement)->GetCondition(),
                    true, 0);
    NewLine();
    return;
  }
  case TEntityKind::For: {
    auto *loop = static_cast<TFor *>(statement);
    // The variable is captured as text because it is needed twice, in the "For" line and again
    // after "Next".
    const std::string variable = Capture([&] { WriteReference(loop->GetVariable(), true, 0); });
    Write(IndentText() + "For " + variable + " = ");
    WriteExpression(loop->GetStart(), true, 0);
    Write(" To ");
    WriteExpression(loop->GetFinish(), true, 0);
    if (!loop->IsAscending())
      Write(" Step - 1 ");
    NewLine();
    WriteBody(loop->GetStatement());
    WriteLine(IndentText() + "Next " + variable);
    return;
  }
  case TEntityKind::If:
    WriteIf(statement, false);
    return;
  case TEntityKind::Case: {
    auto *choice = static_cast<TCase *>(statement);
    Write(IndentText() + "Select Case ");
    WriteExpression(choice->GetExpression(), true, 0);
    NewLine();
    ++FIndentLevel;
    const TCodeEntityList *selectors = choice->GetSelectors();
    for (int32_t i = 0; i < EntityListCount(selectors); ++i) {
      auto *selector = selectors->Item<TCaseSelector>(i);
      Write(IndentText() + "Case ");
      // Label ranges are joined with " To ", so a range from 1 to 5 reads "Case 1 To 5".
      WriteCaseLabels(selector->GetLabels(), " To ");
      NewLine();
      WriteBody(selector->GetStatement());
    }
    // "Case Else" is printed only if the else part holds statements, so an empty one leaves no
    // trace.
    if (HasStatements(choice->GetElseStatement())) {
      WriteLine(IndentText() + "Case Else ");
      WriteBody(choice->GetElseStatement());
    }
    --FIndentLevel;
    WriteLine(IndentText() + "End Select");
    return;
  }
  case TEntityKind::TryStatement: {
    auto *attempt = static_cast<TTryStatement *>(statement);
    WriteLine(IndentText() + "Try");
    WriteBody(attempt->GetBody());
    // One statement holds either the finally part or the exception part; IsFinally tells which it
    // is.
    TCompoundStatement *rest = attempt->GetFinallyStatement();
    if (attempt->IsFinally()) {
      WriteLine(IndentText() + "Finally");
      WriteBody(rest);
    } else {
      const TCodeEntityList *items = rest ? rest->GetStatements() : nullptr;
      // The whole list is searched first. If it contains no typed handler, its statements belong
      // together under a single "Catch"; otherwise each item is placed separately.
      bool handlers = false;
      for (int32_t i = 0; i < EntityListCount(items); ++i)
        if (items->Item<TStatement>(i) && items->Item<TStatement>(i)->Is<TOnException>())
          handlers = true;
      if (!handlers) {
        WriteLine(IndentText() + "Catch ");
        WriteBody(rest);
      } else {
        for (int32_t i = 0; i < EntityListCount(items); ++i) {
          auto *item = items->Item<TStatement>(i);
          if (item && item->Is<TOnException>()) {
            WriteStatement(item);
          } else if (HasStatements(item)) {
            // Next to typed handlers, a statement that is not a handler is the fallback, so it
            // goes under a "Catch" without a type. Empty ones are skipped.
            WriteLine(IndentText() + "Catch");
            WriteBody(item);
          }
        }
      }
    }
    WriteLine(IndentText() + "End Try");
    return;
  }
  case TEntityKind::OnException: {
    auto *handler = static_cast<TOnException *>(statement);
    // Reached through WriteStatement from the try case, which also writes the closing "End Try". A
    // variable without a name prints just its type, "Catch EError"; a named one prints "Catch E As
    // EError".
    if (auto *variable = EntityAs<TVariable>(handler->GetExceptionVariable())) {
      Write(IndentText() + "Catch ");
      if (variable->GetName().empty())
        Write(TypeText(variable->GetTypeReference()));
      else
        WriteVariable(variable, true);
      NewLine();
    } else {
      WriteLine(IndentText() + "Catch");
    }
    WriteBody(handler->GetHandler());
    return;
  }
  default:
    return;
  }
}

// Writes an If and, by calling itself with elseIf set, the chain hanging from its else part. Only
// the outermost call prints "End If", so a chain of any length closes once.
void TBasicCodeGenerator::WriteIf(TStatement *statement, bool elseIf) {
  auto *branch = static_cast<TIf *>(statement);
  TStatement *otherwise = branch->GetElseStatement();
  // The one-line form needs simple statements in both branches, or no else part. It is barred
  // inside a chain, where an "ElseIf" must stay in block form.
  if (!elseIf && IsSimpleStatement(branch->GetStatement()) && (!otherwise || IsSimpleStatement(otherwise))) {
    // One line: the block form would make each branch a block of its own.
    Write(IndentText() + "If ");
    WriteExpression(branch->GetCondition(), true, 0);
    Write(" Then ");
    const int32_t level = FIndentLevel;
    // The branch statements are written after "Then" on the same line, so their indent must be
    // empty.
    FIndentLevel = 0;
    // Puts the indent level back on every way out of this branch, including the early return
    // without an else part.
    struct TRestore {
      int32_t &Level;
      int32_t Saved;
      ~TRestore() { Level = Saved; }
    } restore{FIndentLevel, level};
    if (!otherwise) {
      WriteStatement(branch->GetStatement());
      return;
    }
    // Both statements on the one line.
    std::string then = Capture([&] { WriteStatement(branch->GetStatement()); });
    // The captured statement brings its own line break, which must go before " Else " can follow
    // on the same line. The else statement keeps its break and so ends the line.
    while (!then.empty() && (then.back() == '\n' || then.back() == '\r'))
      then.pop_back();
    Write(then + " Else ");
    WriteStatement(otherwise);
    return;
  }
  Write(IndentText() + (elseIf ? "ElseIf " : "If "));
  WriteExpression(branch->GetCondition(), true, 0);
  WriteLine(" Then");
  WriteBody(branch->GetStatement());
  // An If in the else position continues as "ElseIf" at the same level instead of nesting, so it
  // needs no "Else" block around it.
  if (otherwise && otherwise->Is<TIf>()) {
    WriteIf(otherwise, true);
  } else if (otherwise) {
    WriteLine(IndentText() + "Else");
    WriteBody(otherwise);
  }
  if (!elseIf)
    WriteLine(IndentText() + "End If");
}

// Expressions

bool TBasicCodeGenerator::IsStringConcatenation(TExpression *expression) {
  if (!expression || expression->GetTermCount() != 3)
    return false;
  auto *op = EntityAs<TOperator>(expression->GetTerm(1));
  return op && op->GetCode() == TOperator::Plus && IsStringTyped(expression->GetTerm(0)) &&
         IsStringTyped(expression->GetTerm(2));
}

// The holder is the expression the operator belongs to. It is needed because a plus sign prints as
// "&" between strings and as the operator's own Basic text elsewhere.
void TBasicCodeGenerator::WriteOperator(TCodeEntity *term, TExpression *holder) {
  auto *op = EntityAs<TOperator>(term);
  if (!op)
    return;
  if (IsStringConcatenation(holder)) {
    Write(" & ");
    return;
  }
  Write(" " + op->GetBasicText() + " ");
}

// Returns the text to put before and after the operand. Dereferencing needs both, since its
// bracket has to be closed; an unlisted prefix yields two empty texts.
TLanguageBaseCodeGenerator::TUnaryText TBasicCodeGenerator::GetUnaryText(uint8_t prefix) const {
  if (prefix == TExpression::UnaryMinus)
    return {"-", ""};
  if (prefix == TExpression::UnaryNot)
    return {"Not ", ""};
  if (prefix == TExpression::UnaryDereference)
    return {"(Deref ", ")"};
  return {};
}

std::string TBasicCodeGenerator::StringLiteral(std::string_view value) const {
  return QuoteString(value, '"', "\"\"");
}

// Walks the chain of parts and writes it as a dotted Basic expression. The loop tracks whether
// something is already written and whether the next part still needs a dot.
void TBasicCodeGenerator::WriteReference(TReference *reference, bool call, int depth) {
  if (!reference)
    return;
  (void)call;
  MarkStartLine(reference);
  if (reference->IsAddressOf())
    Write("Ref ");
  // A literal at the start is written by the shared code. It returns the part to continue from, or
  // null when the reference is finished.
  TReference *part = WriteLiteralStart(reference, depth);
  if (!part)
    return;
  if (depth > 0)
    Write("[");
  if (part->IsSetConstructorReference()) {
    WriteSetConstructor(part);
    part = part->GetNext();
  }
  // The old value is kept and put back at the end, because arguments can contain references that
  // run through this method again.
  const bool flag = FInReferenceChain;
  FInReferenceChain = true;
  // Each dereference opens a "(Deref " before the chain and closes at its
  // part.
  for (TReference *scan = part; scan; scan = scan->GetNext())
    if (scan->IsDereference())
      Write("(Deref ");
  bool written = false;
  bool separator = true;
  for (; part; part = part->GetNext()) {
    if (part->IsDereference()) {
      Write(")");
      continue;
    }
    // Argument lists attach directly to the text before them, so this test has to come before the
    // dot is written.
    if (part->IsSymbolChar('(') || part->IsSymbolChar('[') ||
        (part->HasNoName() && part->GetArgumentCount() > 0)) {
      WriteArguments(part, "(", ")");
      written = true;
      continue;
    }
    if (written && separator)
      Write(".");
    separator = true;
    if (part->IsInherited()) {
      Write("MyBase");
      if (part->GetNext())
        Write(".");
      // The dot after "MyBase" has just been written here, so the next part must not add a second
      // one.
      separator = false;
      written = true;
      continue;
    }
    const bool afterInherited = part->GetPrevious() && part->GetPrevious()->IsInherited();
    TReference *next = part->GetNext();
    // A type followed by its constructor turns around into "New": TList.Create gives "New
    // TList()". The constructor's own name is not printed, and the empty brackets are left out
    // when an argument part follows to supply them.
    if (next && IsConstructorPart(next) && !IsConstructorPart(part) && !part->IsInherited()) {
      Write("New " + GetReferenceText(part));
      part = next;
      if (!(part->GetNext() && part->GetNext()->IsSymbolChar('(')))
        Write("()");
      written = true;
      continue;
    }
    if (part->IsSelf())
      Write("Me");
    else if (afterInherited && IsConstructorPart(part))
      Write("New");
    else if (IsDestructorPart(part))
      Write("Dispose");
    else
      Write(GetReferenceText(part));
    if (part->GetArgumentCount() > 0) {
      WriteArguments(part, "(", ")");
    }
    written = true;
  }
  FInReferenceChain = flag;
  if (depth > 0)
    Write("]");
}

} // namespace bravel::compiler::codegen
