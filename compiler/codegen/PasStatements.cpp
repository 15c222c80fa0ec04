// Object Pascal for statements, expressions, references and literals, and
// the line layout of generated server source.
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/ExpressionTyping.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// The words fpc reserves in Delphi mode, and those it reserves in any mode.
constexpr std::array<std::string_view, 67> ReservedWords = {
    "and",        "array",          "as",          "asm",       "begin",          "case",      "class",
    "const",      "constructor",    "destructor",  "dispinterface", "div",        "do",        "downto",
    "else",       "end",            "except",      "exports",   "file",           "finalization", "finally",
    "for",        "function",       "goto",        "if",        "implementation", "in",        "inherited",
    "initialization", "inline",     "interface",   "is",        "label",          "library",   "mod",
    "nil",        "not",            "object",      "of",        "operator",       "or",        "packed",
    "procedure",  "program",        "property",    "raise",     "record",         "repeat",    "resourcestring",
    "set",        "shl",            "shr",         "string",    "then",           "threadvar", "to",
    "try",        "type",           "unit",        "until",     "uses",           "var",       "while",
    "with",       "xor",            "absolute",    "self"};

// Used by WriteIf for the else branch: these kinds are written at the indent of the "Else" itself.
// Compound statements are absent because WriteIf tests for them first.
bool IsControlStatement(const TStatement *statement) {
  return statement->Is<TWhile>() || statement->Is<TDoUntil>() || statement->Is<TDoWhile>() ||
         statement->Is<TRepeat>() || statement->Is<TFor>() || statement->Is<TIf>() || statement->Is<TCase>() ||
         statement->Is<TWith>() || statement->Is<TTryStatement>();
}

// Tells WriteAssignment and WriteArguments when a nil value has to be written as "Null". A type
// without a base type counts as no variant.
bool IsVariantType(TCodeEntity *type) {
  TTypeDeclaration *base = BaseType(type);
  return base && (base->Is<TVariantType>() || TTypeChecker::IsVariant(base));
}

bool IsEnumerationType(TCodeEntity *type) { return EntityAs<TEnumeratedTypeDeclaration>(BaseType(type)) != nullptr; }

// "Inherited" is a reserved word too, but it is left out here so that WriteParts handles it,
// together with the member name that follows it.
bool IsReservedLiteral(const TReference *part) {
  if (part->GetTokenKind() != TReference::TokenReservedWord || part->IsInherited())
    return false;
  return true;
}

} // namespace

// The comparison ignores case and the result keeps it: "Begin" becomes "&Begin". "self" is in the
// table, yet it is passed through without "&".
std::string PascalIdentifier(std::string_view name) {
  const std::string lower = rtl::LowerCase(std::string(name));
  for (std::string_view word : ReservedWords)
    if (lower == word && word != "self")
      return "&" + std::string(name);
  return std::string(name);
}

// Layout

void TPascalCodeGenerator::Reset() {
  TCodeGenerator::Reset();
  FColumn = 0;
}

// A positive level appends indent units to the end of the text, a negative one strips them from
// its front. The stripping stops as soon as the text no longer starts with a full unit, so level
// -3 on a text of one unit removes just that one.
std::string TPascalCodeGenerator::Indent(std::string_view text, int level) const {
  std::string result(text);
  const std::string &unit = IndentUnit();
  if (level >= 0) {
    for (int i = 0; i < level; ++i)
      result += unit;
    return result;
  }
  for (int i = 0; i < -level && !unit.empty() && result.compare(0, unit.size(), unit) == 0; ++i)
    result.erase(0, unit.size());
  return result;
}

// Text that does not fit is cut after a bracket, comma or semicolon. The search for such a
// character starts at the limit and runs forward, so a line may end up longer than MaxLineLength,
// but no name is cut in two. Without FLineBreaking the text goes out whole, whatever its length.
void TPascalCodeGenerator::Write(std::string_view text) {
  if (text.empty())
    return;
  const int32_t length = int32_t(text.size());
  if (!FLineBreaking || FColumn + length <= MaxLineLength) {
    WriteText(text, false);
    FColumn += length;
    return;
  }
  auto isBreak = [](char c) {
    return c == '(' || c == ')' || c == ',' || c == ';' || c == '[' || c == ']' || c == '{' || c == '}';
  };
  std::string_view rest = text;
  // The width left on the current line. With a limit of 100 and the column at 90 the search starts
  // at 10. The lower bound of 1 matters once the column has passed the limit, because the code
  // below reads rest[at - 1].
  size_t start = size_t(std::max(1, MaxLineLength - FColumn));
  while (!rest.empty()) {
    // True for a short remainder after at least one cut: start equals the full width on a fresh
    // line. The line is ended after it, so the next Write starts on a new one.
    if (rest.size() < size_t(MaxLineLength) && start == size_t(MaxLineLength)) {
      WriteText(rest, false);
      NewLine();
      return;
    }
    size_t at = std::min(start, rest.size());
    while (at < rest.size() && !isBreak(rest[at - 1]))
      ++at;
    // Either no break character was found, or it is the last character of the text. Both ways
    // nothing remains to be cut, and the remainder goes out as one line.
    if (at >= rest.size() || !isBreak(rest[at - 1])) {
      WriteText(rest, false);
      NewLine();
      return;
    }
    // The break character is part of the piece written, so a line ends with the bracket or comma
    // and the next one starts after it.
    WriteText(rest.substr(0, at), false);
    NewLine();
    rest.remove_prefix(at);
    start = size_t(MaxLineLength);
  }
}

// The column restarts at 2 and not at 0, which leaves the first Write on the new line two
// characters less than the limit. Without FLineBreaking the call does nothing, and the text before
// and after it runs on in one line.
void TPascalCodeGenerator::NewLine() {
  if (!FLineBreaking)
    return;
  WriteText("", true);
  FColumn = 2;
}

// Statements

void TPascalCodeGenerator::WriteStatements(const std::string &indent, TCompoundStatement *statements) {
  if (!statements)
    return;
  const TCodeEntityList *list = statements->GetStatements();
  for (int32_t i = 0; i < EntityListCount(list); ++i)
    WriteStatement(indent, list->Item<TStatement>(i));
}

// Returns the index of the new entry in FStatementLines, or -1 when the statement is not noted. An
// index stays valid while nested statements append their own entries, which a pointer into the
// vector would not.
int32_t TPascalCodeGenerator::NoteStatementStart(TStatement *statement) {
  // A compound statement is its statements' lines; implicit code has no
  // line of the user's.
  if (FCaptureDepth > 0 || FMode != TMode::UnitCode || statement->IsImplicit() ||
      statement->Is<TCompoundStatement>())
    return -1;
  // The end line equals the start line for the moment; the TEndNote in WriteStatement replaces it
  // once the statement is written.
  FStatementLines.push_back(
      {LineCount(), LineCount(), int32_t(statement->GetStartLine()), int32_t(statement->GetStartColumn())});
  return int32_t(FStatementLines.size() - 1);
}

// Writes one statement with its line ends, and calls itself for nested ones through
// WriteStatements, WriteIf, WriteCase and WriteBeginEnd. The indent is the text put before the
// statement's own lines; a nested body gets one unit more. A null statement writes nothing, which
// callers rely on for empty bodies and absent else parts.
void TPascalCodeGenerator::WriteStatement(const std::string &indent, TStatement *statement) {
  if (!statement)
    return;
  // The statement's generated lines end where the next line starts once it
  // is written, whichever way the writing below returns.
  struct TEndNote {
    TPascalCodeGenerator &Generator;
    int32_t Entry;
    // The destructor runs on each of the returns below. A line that has been started but not ended
    // still belongs to the statement, hence the extra 1 when the column is above 0.
    ~TEndNote() {
      if (Entry >= 0)
        Generator.FStatementLines[size_t(Entry)].GeneratedEndLine =
            Generator.LineCount() + (Generator.Column() > 0 ? 1 : 0);
    }
  } endNote{*this, NoteStatementStart(statement)};
  // These kinds are not marked here: the references they write mark their own start line in
  // WriteReference, and a compound statement leaves it to the statements inside it.
  const bool simple = statement->Is<TFunctionCall>() || statement->Is<TAssignment>() ||
                      statement->Is<TReturnStatement>() || statement->Is<TCompoundStatement>();
  if (!simple)
    MarkStartLine(statement);
  const std::string inner = Indent(indent, 1);
  switch (statement->GetEntityKind()) {
  case TEntityKind::CompoundStatement:
    WriteStatements(indent, static_cast<TCompoundStatement *>(statement));
    return;
  case TEntityKind::Assignment:
    WriteAssignment(indent, statement);
    return;
  case TEntityKind::FunctionCall:
    Write(indent);
    WriteExpression(static_cast<TFunctionCall *>(statement)->GetExpression());
    Write(";");
    NewLine();
    return;
  case TEntityKind::ReturnStatement:
    // Pascal's Exit is a separate step from setting Result, so the pair is wrapped in a block and
    // stays a single statement. Returning a + 1 gives "Begin Result:=a + 1; Exit; End;".
    if (TExpression *value = static_cast<TReturnStatement *>(statement)->GetValue()) {
      Write(indent + "Begin Result:=");
      WriteExpression(value);
      Write("; Exit; End;");
    } else {
      Write(indent + "Exit;");
    }
    NewLine();
    return;
  case TEntityKind::BreakStatement:
    Write(indent + "Break;");
    NewLine();
    return;
  case TEntityKind::ContinueStatement:
    // The increment of a while loop stands at the end of its body, where Continue would jump over
    // it, so a copy is written before the Continue. Only the innermost loop counts: a For or
    // Repeat inside the While is on top of FLoops and adds no increment.
    if (!FLoops.empty())
      if (auto *loop = EntityAs<TWhile>(FLoops.back()); loop && loop->GetIncrement())
        WriteStatement(indent, loop->GetIncrement());
    Write(indent + "Continue;");
    NewLine();
    return;
  // This case relies on Fail not returning, as it has no return of its own and the next case casts
  // the statement to TRaiseStatement.
  case TEntityKind::GotoStatement:
    // Labels are not carried into server code: a jump would silently
    // vanish, so it is reported where it stands.
    Fail(statement, messages::GotoNotSupportedServer);
  case TEntityKind::RaiseStatement:
    if (TExpression *value = static_cast<TRaiseStatement *>(statement)->GetException()) {
      Write(indent + "Raise ");
      WriteExpression(value);
      Write(";");
    } else {
      Write(indent + "Raise;");
    }
    NewLine();
    return;
  case TEntityKind::With: {
    auto *with = static_cast<TWith *>(statement);
    const TCodeEntityList *objects = with->GetExpressions();
    // Each object gets a With line of its own, and one block follows them: objects a and b give
    // "With a Do", "With b Do" and then "Begin".
    for (int32_t i = 0; i < EntityListCount(objects); ++i) {
      auto *object = objects->Item<TExpression>(i);
      // A value of another type (an enumeration, ...) only lends its
      // methods, whose calls carry it as their receiver: fpc takes no
      // with over it.
      TTypeDeclaration *type = object ? BaseType(object->GetResultType()) : nullptr;
      // An object whose type is unknown is still written. If every object is skipped, the body
      // remains as a plain Begin and End block.
      if (type && !type->Is<TRecordDeclaration>() && !type->Is<TClassDeclaration>() &&
          !type->Is<TPointerTypeDeclaration>() && !type->Is<TInterfaceDeclaration>())
        continue;
      Write(indent + "With ");
      WriteExpression(object);
      Write(" Do");
      NewLine();
    }
    WriteBeginEnd(indent, with->GetBody());
    return;
  }
  case TEntityKind::While: {
    auto *loop = static_cast<TWhile *>(statement);
    Write(indent + "While ");
    WriteExpression(loop->GetCondition());
    Write(" Do");
    NewLine();
    WriteBeginEnd(indent, loop->GetStatement(), statement, loop->GetIncrement());
    return;
  }
  case TEntityKind::DoUntil: {
    auto *loop = static_cast<TDoUntil *>(statement);
    // The condition is tested before the first pass, so this becomes a While with the condition
    // negated. The brackets are needed because Not binds tighter than comparisons: "Not a = b"
    // would negate a alone.
    Write(indent + "While Not (");
    WriteExpression(loop->GetCondition());
    Write(") Do");
    NewLine();
    WriteBeginEnd(indent, loop->GetStatement(), statement);
    return;
  }
  case TEntityKind::Repeat:
  case TEntityKind::DoWhile: {
    const bool repeat = statement->Is<TRepeat>();
    Write(indent + "Repeat");
    NewLine();
    // The loop is put on FLoops by hand because Repeat and Until enclose their statements without
    // a Begin, so WriteBeginEnd is not used. Without the entry, a Continue in the body would write
    // the increment of an enclosing While.
    FLoops.push_back(statement);
    WriteStatement(inner, static_cast<TControlStatement *>(statement)->GetStatement());
    FLoops.pop_back();
    // Until names the condition for stopping. A TRepeat holds just that, while a TDoWhile holds
    // the condition for going on and is negated in brackets.
    Write(indent + (repeat ? "Until " : "Until Not ("));
    WriteExpression(repeat ? static_cast<TRepeat *>(statement)->GetCondition()
                           : static_cast<TDoWhile *>(statement)->GetCondition());
    Write(repeat ? ";" : ");");
    NewLine();
    return;
  }
  case TEntityKind::For: {
    auto *loop = static_cast<TFor *>(statement);
    Write(indent + "For ");
    WriteReference(loop->GetVariable());
    Write(":=");
    WriteExpression(loop->GetStart());
    Write(loop->IsAscending() ? " To " : " downto ");
    WriteExpression(loop->GetFinish());
    Write(" Do");
    NewLine();
    // The loop is passed so that a Continue in the body finds the For on FLoops; no increment is
    // passed, since a Pascal For steps its variable itself.
    WriteBeginEnd(indent, loop->GetStatement(), statement);
    return;
  }
  case TEntityKind::If:
    WriteIf(indent, statement);
    return;
  case TEntityKind::Case:
    WriteCase(indent, statement);
    return;
  case TEntityKind::OnException: {
    auto *handler = static_cast<TOnException *>(statement);
    Write(indent + "On ");
    if (auto *variable = EntityAs<TVariable>(handler->GetExceptionVariable())) {
      // Without a variable name the handler consists of the type alone, as in "On EAbort Do".
      if (variable->GetName().empty()) {
        Write(TypeText(variable));
      } else {
        bool pending = false;
        WriteVariable(indent, variable, pending, true);
      }
    }
    Write(" Do");
    NewLine();
    // No loop is passed, so a Continue in the handler still refers to the loop around the Try.
    WriteBeginEnd(indent, handler->GetHandler());
    return;
  }
  case TEntityKind::TryStatement: {
    auto *attempt = static_cast<TTryStatement *>(statement);
    Write(indent + "Try");
    NewLine();
    WriteStatement(inner, attempt->GetBody());
    Write(indent + (attempt->IsFinally() ? "Finally" : "Except"));
    NewLine();
    // The statements after the "on" handlers of an except part are its
    // else part.
    const TCodeEntityList *handlers =
        attempt->GetFinallyStatement() ? attempt->GetFinallyStatement()->GetStatements() : nullptr;
    // Set by the first "on" handler. While it is false, the statements directly follow Except or
    // Finally and no Else is written.
    bool handled = false;
    for (int32_t i = 0; i < EntityListCount(handlers); ++i) {
      auto *item = handlers->Item<TStatement>(i);
      if (item && item->Is<TOnException>()) {
        handled = true;
      } else if (handled && item && item->Is<TCompoundStatement>()) {
        Write(indent + "Else");
        NewLine();
      }
      WriteStatement(inner, item);
    }
    Write(indent + "End;");
    NewLine();
    return;
  }
  // A kind without a case above writes no text and raises no error, so a new statement kind needs
  // a case here to reach the output.
  default:
    return;
  }
}

// Two assignments have a form of their own: stepping an enumeration, which Pascal arithmetic does
// not allow on the value itself, and giving nil to a variant. For an enumeration, C := C + 1
// becomes "Inc(C);" and C := C - 2 becomes "Dec(C, 2);". Anything else is written as target, ":="
// and value.
void TPascalCodeGenerator::WriteAssignment(const std::string &indent, TStatement *statement) {
  auto *assignment = static_cast<TAssignment *>(statement);
  TReference *target = assignment->GetTarget();
  TExpression *value = assignment->GetValue();
  TCodeEntity *targetType = target ? GetReferenceType(target) : nullptr;
  // Three terms are a left operand, an operator and a right operand. Longer sums and single values
  // take the plain form further down.
  if (target && value && value->GetTermCount() == 3 && IsEnumerationType(targetType)) {
    TCodeEntity *term = value->GetTerm(0);
    // The left operand may be a reference or an expression that holds just one reference. With a
    // unary operator, as in -C, it is no step of the target and first stays null.
    auto *first = EntityAs<TReference>(term);
    if (auto *inner = EntityAs<TExpression>(term); inner && inner->GetUnaryOperator() == TExpression::UnaryNone)
      first = inner->GetSingleReference();
    auto *op = EntityAs<TOperator>(value->GetTerm(1));
    // Code 9 is written as Inc and code 10 as Dec. The operand is compared with the target by
    // generated text, so that a chain such as a.b matches a.b. Only the left operand is looked at:
    // C := 1 + C does not match.
    if (first && op && (op->GetCode() == 9 || op->GetCode() == 10) && ReferenceText(first) == ReferenceText(target)) {
      // A step of an enumeration: by one, or by the amount added.
      Write(indent + (op->GetCode() == 9 ? "Inc(" : "Dec("));
      WriteReference(target);
      TCodeEntity *step = value->GetTerm(2);
      auto *one = EntityAs<TReference>(step);
      if (auto *inner = EntityAs<TExpression>(step); inner && inner->GetUnaryOperator() == TExpression::UnaryNone)
        one = inner->GetSingleReference();
      // The amount is left out when it is exactly the literal 1. A literal with further parts
      // after it is written as a term like any other amount.
      if (!(one && one->IsLiteral() && one->GetName() == "1" && !one->GetNext())) {
        Write(", ");
        WriteTerm(step);
      }
      Write(");");
      NewLine();
      return;
    }
  }
  Write(indent);
  WriteReference(target);
  Write(":=");
  // In Pascal nil is a pointer value, whereas an empty variant is Null; the type of the target
  // decides which one is meant.
  if (value && value->IsNilLiteral() && IsVariantType(targetType))
    Write("Null");
  else
    WriteExpression(value);
  Write(";");
  NewLine();
}

// The Then branch is put in Begin and End even for a single statement. An Else can therefore not
// attach itself to an If nested in that branch.
void TPascalCodeGenerator::WriteIf(const std::string &indent, TStatement *statement) {
  auto *branch = static_cast<TIf *>(statement);
  const std::string inner = Indent(indent, 1);
  Write(indent + "If ");
  WriteExpression(branch->GetCondition());
  Write(" Then");
  NewLine();
  Write(indent + "Begin");
  NewLine();
  WriteStatement(inner, branch->GetStatement());
  TStatement *otherwise = branch->GetElseStatement();
  if (!otherwise) {
    Write(indent + "End;");
    NewLine();
    return;
  }
  // No semicolon here: in Pascal it would end the whole If, and the Else after it would not
  // compile.
  Write(indent + "End");
  NewLine();
  Write(indent + "Else");
  NewLine();
  if (auto *compound = EntityAs<TCompoundStatement>(otherwise)) {
    Write(indent + "Begin");
    NewLine();
    WriteStatements(inner, compound);
    Write(indent + "End;");
    NewLine();
  } else if (IsControlStatement(otherwise)) {
    // Keeping the indent of the outer If stops a long chain of else-ifs from moving one step to
    // the right with each link.
    WriteStatement(indent, otherwise);
  } else {
    WriteStatement(inner, otherwise);
  }
}

// The common block for loop bodies, With, On handlers and case branches. A loop is passed only by
// the loop kinds, an increment only by While.
void TPascalCodeGenerator::WriteBeginEnd(const std::string &indent, TStatement *body, TStatement *loop,
                                         TStatement *increment) {
  const std::string inner = Indent(indent, 1);
  Write(indent + "Begin");
  NewLine();
  // The loop is on the stack just while its body is written. When none is passed, the enclosing
  // loop stays on top, so a Continue inside a With or a case branch still finds it.
  if (loop)
    FLoops.push_back(loop);
  WriteStatement(inner, body);
  if (loop)
    FLoops.pop_back();
  // Closes the body of a While so that a pass reaching the end takes the step; passes cut short by
  // Continue have the copy written in WriteStatement.
  if (increment)
    WriteStatement(inner, increment);
  Write(indent + "End;");
  NewLine();
}

// Each label stands on a line of its own, followed by the block of its selector. The labels 1 and
// 3 to 5 are written as "1," and "3..5:".
void TPascalCodeGenerator::WriteCase(const std::string &indent, TStatement *statement) {
  auto *choice = static_cast<TCase *>(statement);
  const std::string inner = Indent(indent, 1);
  Write(indent + "Case ");
  WriteExpression(choice->GetExpression());
  Write(" Of");
  NewLine();
  const TCodeEntityList *selectors = choice->GetSelectors();
  for (int32_t i = 0; i < EntityListCount(selectors); ++i) {
    auto *selector = selectors->Item<TCaseSelector>(i);
    const TCodeEntityList *labels = selector->GetLabels();
    const int32_t count = EntityListCount(labels);
    for (int32_t k = 0; k < count; ++k) {
      auto *label = labels->Item<TCaseLabel>(k);
      Write(inner);
      WriteExpression(label->GetLowValue());
      if (label->GetHighValue()) {
        Write("..");
        WriteExpression(label->GetHighValue());
      }
      // The colon comes after the last label and opens the branch; the labels before it are
      // separated by commas.
      Write(k + 1 < count ? "," : ":");
      NewLine();
    }
    WriteBeginEnd(inner, selector->GetStatement());
  }
  // Written even when the statement has no else part. WriteStatement then adds nothing for the
  // null statement and the part stays empty.
  Write(indent + "Else");
  NewLine();
  WriteStatement(inner, choice->GetElseStatement());
  Write(indent + "End;");
  NewLine();
}

// Expressions

std::string TPascalCodeGenerator::ExpressionText(TExpression *expression) {
  // Uses the same writer as the output, so the captured text has the same form as the written one.
  // WriteValueMethodCall needs it for a receiver taken from a with.
  return CaptureText([&] { WriteExpression(expression); });
}

// Serves to compare two references in WriteAssignment and to take part of a chain in ChainText.
std::string TPascalCodeGenerator::ReferenceText(TReference *reference) {
  return CaptureText([&] { WriteReference(reference); });
}

// The prefix goes outside the brackets, so a negated sum becomes "-(a + b)". A dereference is the
// exception among the unary operators: Pascal writes it behind its operand, and so it comes after
// the closing bracket.
void TPascalCodeGenerator::WriteExpression(TExpression *expression) {
  if (!expression)
    return;
  const uint8_t prefix = expression->GetUnaryOperator();
  if (prefix == TExpression::UnaryMinus)
    Write("-");
  else if (prefix == TExpression::UnaryNot)
    Write("Not ");
  const bool parentheses = expression->NeedsParentheses();
  if (parentheses)
    Write("(");
  for (int32_t i = 0; i < expression->GetTermCount(); ++i)
    WriteTerm(expression->GetTerm(i));
  if (parentheses)
    Write(")");
  if (prefix == TExpression::UnaryDereference)
    Write("^");
}

// The spaces around an operator are required for the ones that are words, such as div or and,
// which would otherwise merge with their operands. A term of another kind writes nothing.
void TPascalCodeGenerator::WriteTerm(TCodeEntity *term) {
  if (auto *op = EntityAs<TOperator>(term))
    Write(" " + op->GetPascalText() + " ");
  else if (auto *reference = EntityAs<TReference>(term))
    WriteReference(reference);
  else if (auto *expression = EntityAs<TExpression>(term))
    WriteExpression(expression);
}

// Without arguments no brackets are written, as Pascal calls such a routine by its bare name.
void TPascalCodeGenerator::WriteArguments(TReference *part) {
  const int32_t count = part->GetArgumentCount();
  if (count == 0)
    return;
  Write("(");
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0)
      Write(",");
    TExpression *argument = part->GetArgument(i);
    // The formal parameter is looked up through the argument's single reference. A compound
    // argument has none, and is written as it stands.
    TReference *single = argument ? argument->GetSingleReference() : nullptr;
    bool open = false;
    TFunctionParameter *formal = single ? FormalParameterOf(single, open) : nullptr;
    if (argument && argument->IsNilLiteral() && formal && IsVariantType(DeclaredType(formal)))
      Write("Null");
    else
      WriteExpression(argument);
  }
  Write(")");
}

// The key test for methods of records, enumerations and other types that are neither class nor
// interface. These are generated as plain routines that take the receiver as an argument. Null
// means that the header is absent, names no owner, counts as a method already or belongs to a
// class or interface, and callers then leave the call in its usual form.
TTypeDeclaration *ValueMethodOwner(const TFunctionHeader *header) {
  if (!header)
    return nullptr;
  TReference *owner = header->GetOwnerReference();
  if (!owner || header->IsMethod())
    return nullptr;
  TTypeDeclaration *type = BaseType(ResolvedTypeOf(owner));
  if (!type || type->Is<TClassDeclaration>() || type->Is<TInterfaceDeclaration>())
    return nullptr;
  return type;
}

// Looks through the body for an assignment to Self as a whole. "Self := x" counts; "Self.X := x"
// does not, because its target has a next part.
bool AssignsSelf(const TFunctionHeader *header) {
  TFunctionBody *body = header ? header->GetBody() : nullptr;
  if (!body)
    return false;
  bool assigns = false;
  body->ForEach([&assigns](TCodeEntity *entity) {
    if (auto *assignment = EntityAs<TAssignment>(entity))
      if (TReference *target = assignment->GetTarget(); target && target->IsSelf() && !target->GetNext())
        assigns = true;
  });
  return assigns;
}

// True for an unqualified name that stands for a field of the record whose method encloses it.
// Names reached through a with, parameters and declarations inside a routine body are ruled out
// first. The search goes outward from the part and is settled by the first value-type method it
// meets, so routines nested in that method are covered too.
bool IsValueSelfField(const TReference *part) {
  if (!part || part->HasPrevious() || !part->IsResolved() || part->HasNoName() || part->HasWithIndex())
    return false;
  TCodeEntity *declaration = part->GetDeclaration();
  if (!declaration || declaration->Is<TFunctionParameter>() || declaration->FindOwner<TFunctionBody>())
    return false;
  const auto *record = declaration->FindOwner<TRecordDeclaration>();
  if (!record)
    return false;
  // The innermost enclosing routine that is a value-type method.
  for (const TFunctionHeader *header = part->FindOwner<TFunctionHeader>(); header;
       header = header->FindOwner<TFunctionHeader>())
    if (TTypeDeclaration *owner = ValueMethodOwner(header))
      return BaseType(owner) == record;
  return false;
}

// The text handed to MakeSystemName joins type and method: for a type TSpan, an instance method
// Grow gives "__TSpan_Grow" and a class method gives "___TSpan_Grow". The declaration and its
// calls must use the same name, so both have to be built the same way.
std::string ValueMethodName(const TFunctionHeader *header) {
  TTypeDeclaration *owner = ValueMethodOwner(header);
  const std::string type = owner ? owner->GetTargetName(false, false) : std::string();
  return foundation::MakeSystemName(std::string(header->IsClassMethod() ? "___" : "__") + type + "_" + header->GetName(),
                                    false, -1);
}

std::string TPascalCodeGenerator::ChainText(TReference *start, TReference *end) {
  // The chain from start up to (not including) end, cut there for the
  // moment.
  TReference *before = end ? end->GetPrevious() : nullptr;
  // The link is kept as its raw value, and 0 marks the end of the chain. It must be put back after
  // writing, because the chain belongs to the program tree. When end is null or has no previous
  // part, nothing is cut and the chain is written to its end.
  const int32_t next = before ? before->GetNextRaw() : 0;
  if (before)
    before->SetNextRaw(0);
  std::string text = ReferenceText(start);
  if (before)
    before->SetNextRaw(next);
  return text;
}

// Turns a method call on a value into a routine call with the receiver as first argument:
// a.b.Grow(2).c becomes "__T_Grow(a.b,2).c" for an owner type T. Returns false, with nothing
// written, when the chain has no such call; WriteReference then goes on with its other forms.
// Source printing keeps the call as the user wrote it.
bool TPascalCodeGenerator::WriteValueMethodCall(TReference *chain) {
  if (FMode == TMode::SourcePrinting)
    return false;
  // The last part of the chain that calls a value-type method.
  TReference *method = nullptr;
  // Taking the last call makes the earlier ones part of the receiver. ChainText writes that
  // through WriteReference, which comes back here with a shorter chain, so calls nest from the
  // inside out.
  for (TReference *part = chain; part; part = part->GetNext())
    if (ValueMethodOwner(EntityAs<TFunctionHeader>(part->GetDeclaration())))
      method = part;
  if (!method)
    return false;
  auto *header = EntityAs<TFunctionHeader>(method->GetDeclaration());
  std::string receiver;
  // A class method has no receiver, and its argument list starts with the first real argument.
  if (!header->IsClassMethod()) {
    if (method->HasPrevious()) {
      // A receiver passed by reference must be a variable: fpc takes no
      // function result there.
      TTypeDeclaration *owner = ValueMethodOwner(header);
      TReference *before = method->GetPrevious();
      // The arguments of a call may stand in a "(" part of their own; the routine called is then
      // the part before it.
      TReference *called = before->IsSymbolChar('(') ? before->GetPrevious() : before;
      // Records go by reference in any case, other types only when the method assigns Self. A type
      // cast also looks like a call but is let through by the check below.
      const bool byReference = owner->Is<TRecordDeclaration>() || AssignsSelf(header);
      if (byReference && called && EntityAs<TFunctionHeader>(called->GetDeclaration()) && !called->IsTypeCast())
        Fail(method, FillIn(messages::ReceiverNotVariableServer, header->GetName()));
      receiver = ChainText(chain, method);
    } else if (method->HasWithIndex()) {
      // The receiver is an object of the enclosing with, chosen by the index the reference
      // carries. Its expression is written again as the first argument.
      auto *with = method->FindOwner<TWith>();
      const TCodeEntityList *objects = with ? with->GetExpressions() : nullptr;
      if (objects && method->GetWithIndex() < EntityListCount(objects))
        receiver = ExpressionText(objects->Item<TExpression>(method->GetWithIndex()));
    } else {
      // A bare call from within a method of the same kind passes on that method's own receiver,
      // which WriteParts names "__self" as well.
      receiver = "__self";
    }
  }
  Write(ValueMethodName(header) + "(" + receiver);
  // The arguments are held either by a "(" part after the method or by the method part itself; the
  // rest of the chain starts after whichever holds them.
  TReference *arguments = method->GetNext() && method->GetNext()->IsSymbolChar('(') ? method->GetNext() : method;
  for (int32_t i = 0; i < arguments->GetArgumentCount(); ++i) {
    if (i > 0 || !receiver.empty())
      Write(",");
    WriteExpression(arguments->GetArgument(i));
  }
  Write(")");
  // The dot is written here and WriteParts is told that nothing precedes the part, or it would add
  // a second one. Brackets and "^" follow the call without a dot.
  if (TReference *rest = arguments->GetNext()) {
    if (!rest->IsSymbolChar('(') && !rest->IsSymbolChar('[') && !rest->IsDereference())
      Write(".");
    WriteParts(rest, false);
  }
  return true;
}

// Reaches a member or item of a typed list through the class generated for that list type: for a
// list variable L, L.Count becomes the class name, "(L)" and ".Count". Returns false, with nothing
// written, when no list is accessed this way.
bool TPascalCodeGenerator::WriteListMemberAccess(TReference *chain) {
  if (FMode == TMode::SourcePrinting)
    return false;
  // The last part of a list type whose members or items the chain goes on
  // to reach.
  TReference *list = nullptr;
  TDynaListTypeDeclaration *type = nullptr;
  // The loop stops before the last part, since a list at the end of the chain is used as a value
  // and needs no cast. A later list replaces an earlier one, which ChainText then handles within
  // the shorter chain.
  for (TReference *part = chain; part && part->GetNext(); part = part->GetNext()) {
    // Passing over the bracket of a type cast leaves the type name as the part found. The class
    // name then takes its place, and WriteParts writes the bracket and its operand after it.
    if (part->IsSymbolChar('(') && part->GetPrevious() && part->GetPrevious()->IsTypeCast())
      continue;
    auto *found = EntityAs<TDynaListTypeDeclaration>(BaseType(part->IsTypeName() ? part->GetDeclaration()
                                                                                 : part->GetPartType()));
    if (found) {
      list = part;
      type = found;
    }
  }
  if (!list)
    return false;
  TReference *rest = list->GetNext();
  // A list type at the start of the chain is simply replaced by its class name. A qualified one is
  // refused below and written in the ordinary way.
  if (list->IsTypeName() && !list->HasPrevious()) {
    Write(TypedListClassName(type));
  } else if (list->IsTypeName()) {
    return false;
  } else {
    Write(TypedListClassName(type) + "(" + ChainText(chain, rest) + ")");
  }
  if (!rest->IsSymbolChar('(') && !rest->IsSymbolChar('[') && !rest->IsDereference())
    Write(".");
  WriteParts(rest, false);
  return true;
}

// Writes a whole chain of parts. The order of the tests matters: "@" comes before whatever form
// follows, the two rewriting forms take over the complete chain, and literals and set constructors
// write their first part before WriteParts does the rest.
void TPascalCodeGenerator::WriteReference(TReference *reference) {
  if (!reference)
    return;
  TReference *part = reference;
  MarkStartLine(part);
  if (part->IsAddressOf())
    Write("@");
  if (WriteValueMethodCall(part) || WriteListMemberAccess(part))
    return;
  if (part->IsLiteral() || IsReservedLiteral(part)) {
    WriteLiteral(part);
    if (!part->GetNext())
      return;
    part = part->GetNext();
    if (!part->IsSymbolChar('(') && !part->IsSymbolChar('[') && !part->IsDereference())
      Write(".");
  } else if (part->IsSetConstructorReference()) {
    // A set constructor writes its elements in square brackets, single values or ranges, as in
    // "[1,3..5]". An empty one gives "[]".
    auto *constructor = part->GetDeclaration<TSetConstructor>();
    const TCodeEntityList *elements = constructor->GetElements();
    Write("[");
    for (int32_t i = 0; i < EntityListCount(elements); ++i) {
      auto *element = elements->Item<TSetElement>(i);
      if (i > 0)
        Write(",");
      WriteExpression(element->GetLowValue());
      if (element->GetHighValue()) {
        Write("..");
        WriteExpression(element->GetHighValue());
      }
    }
    Write("]");
    part = part->GetNext();
    if (part && !part->IsSymbolChar('(') && !part->IsSymbolChar('[') && !part->IsDereference())
      Write(".");
  }
  WriteParts(part, false);
}

namespace {

// Basic indexes an array variable with parentheses: the arguments (of the
// part itself or of the "(" part after it) are indexes when the part names
// a variable, field, parameter, constant or function result of an array or
// string type (a routine or a procedural variable takes arguments).
bool IndexedWithParentheses(const TReference *part, const TReference *arguments) {
  // Without a resolved declaration the type is not known, and the arguments keep their round
  // brackets.
  if (arguments->GetArgumentCount() == 0 || !part->IsResolved())
    return false;
  TTypeDeclaration *type = nullptr;
  // The function result has no data declaration of its own to look at, so its type is taken from
  // the part.
  if (part->IsResultReference()) {
    type = BaseType(GetPartType(part));
  } else {
    auto *data = EntityAs<TContainerDeclaration>(part->GetDeclaration());
    // A routine is a container declaration too, but what follows it are call arguments, even when
    // it returns an array.
    if (!data || data->Is<TFunctionHeader>())
      return false;
    type = DeclaredType(data);
  }
  return type && (IsStaticArrayType(type) || IsDynamicArrayType(type) || IsStringType(type));
}

} // namespace

void TPascalCodeGenerator::WriteIndexes(TReference *part) {
  Write("[");
  for (int32_t i = 0; i < part->GetArgumentCount(); ++i) {
    if (i > 0)
      Write(",");
    WriteExpression(part->GetArgument(i));
  }
  Write("]");
}

// Writes the parts of a chain from left to right. The flag written tells whether a name needs a
// dot before it; callers that have put the dot themselves pass false. Dereferences, brackets and
// parts without a name go without a dot.
void TPascalCodeGenerator::WriteParts(TReference *part, bool written) {
  bool afterInherited = false;
  for (; part; part = part->GetNext()) {
    if (part->IsDereference()) {
      Write("^");
    } else if (part->IsSymbolChar('(')) {
      // The decision depends on the part before the bracket: A(1) is written as "A[1]" when A is
      // an array or string variable, and as a call when it is a routine.
      if (part->HasPrevious() && IndexedWithParentheses(part->GetPrevious(), part))
        WriteIndexes(part);
      else
        WriteArguments(part);
    } else if (part->IsSymbolChar('[')) {
      Write("[");
      for (int32_t i = 0; i < part->GetArgumentCount(); ++i) {
        if (i > 0)
          Write(",");
        WriteExpression(part->GetArgument(i));
      }
      Write("]");
    } else if (part->HasNoName()) {
      // A part without a name that has one argument is an expression in brackets. With any other
      // number of arguments nothing is written for it.
      if (part->GetArgumentCount() == 1) {
        Write("(");
        WriteExpression(part->GetArgument(0));
        Write(")");
      }
    } else {
      if (written && !afterInherited)
        Write(".");
      afterInherited = false;
      // The word is followed by a space and then by the method name, so afterInherited suppresses
      // the dot for the next name.
      if (part->IsInherited()) {
        Write("Inherited ");
        afterInherited = true;
        written = true;
        continue;
      }
      auto *declaration = EntityAs<TDeclaration>(part->GetDeclaration());
      if (part->IsUnitReference()) {
        auto *unit = EntityAs<TUnit>(declaration);
        TReference *next = part->GetNext();
        auto *member = next ? EntityAs<TDeclaration>(next->GetDeclaration()) : nullptr;
        // For a unit prefix an external member comes first, with its own external name in the
        // unit's place. Next come the external name of the unit and then its target name. A prefix
        // without a unit declaration keeps the name as written.
        if (member && member->IsExternal())
          Write(member->GetExternalName());
        else if (unit && unit->IsExternal() && !unit->GetExternalName().empty())
          Write(unit->GetExternalName());
        else
          Write(unit ? unit->GetTargetName(false, false) : part->GetName());
      } else if (FValueMethodDepth > 0 && part->IsSelf()) {
        // Inside a value-type method Self is the parameter that carries the receiver, not the Self
        // of a class.
        Write("__self");
      } else {
        // A field of the receiver from a routine nested in the method,
        // which the method's with over its receiver does not reach.
        if (FValueMethodDepth > 0 && IsValueSelfField(part) && !ValueMethodOwner(part->FindOwner<TFunctionHeader>()))
          Write("__self.");
        // A record's database fields and a document's data-field accessors
        // are declared under their own names.
        const bool dbField = declaration && (declaration->Is<TField>() || declaration->Is<TFunctionHeader>()) &&
                             declaration->HasAttribute("DBField");
        const std::string name = dbField ? declaration->GetTargetName(false, false) : part->GetTargetName(false, true);
        const bool keep = declaration && declaration->IsExternal();
        // External names must match a declaration made elsewhere and are written unchanged. Other
        // names get "&" when they clash with a reserved word.
        Write(keep ? name : PascalIdentifier(name));
      }
      // Here the arguments belong to the named part itself and not to a separate "(" part, so the
      // part is passed in both roles.
      if (IndexedWithParentheses(part, part))
        WriteIndexes(part);
      else
        WriteArguments(part);
    }
    written = true;
  }
}

// Literals do not go through Write, except for the line breaks placed around them. A long string
// is split into quoted pieces joined by "+", anything else stays in one piece.
void TPascalCodeGenerator::WriteLiteral(TReference *reference) {
  std::string text = reference->GetName();
  if (reference->GetTokenKind() == TReference::TokenString)
    text = reference->ExpandApplicationMacros(text);
  const uint32_t token = reference->GetTokenKind();
  // Writes a piece without looking for break characters. Write could end the line at a comma or
  // bracket inside the quotes. The column is kept up to date by hand.
  auto raw = [this](const std::string &piece) {
    WriteText(piece, false);
    FColumn += int32_t(piece.size());
  };
  if (token != TReference::TokenString) {
    if (token == TReference::TokenReservedWord && !text.empty())
      text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    // A number or reserved word cannot be cut, so it moves to the next line as a whole when it
    // does not fit.
    if (FLineBreaking && FColumn + int32_t(text.size()) > MaxLineLength)
      NewLine();
    raw(text);
    return;
  }
  std::string quoted = QuoteString(text, '\'', "''");
  if (FLineBreaking && FColumn + int32_t(quoted.size()) > MaxLineLength)
    NewLine();
  // Splitting needs line breaking, and the quoted length decides, because doubled quotes and
  // control characters make the output longer than the text.
  if (!FLineBreaking || int32_t(quoted.size()) < LiteralSplitLength) {
    raw(quoted);
    return;
  }
  // Long literals go in pieces of at most LiteralSplitLength characters,
  // each a literal of its own, so that no quote, control character or
  // 8-bit byte is cut in two. A piece's quoted length is counted as it
  // grows, so the whole takes time linear in the literal.
  if (text.size() > MaxLiteralLength)
    Fail(reference, FillIn(messages::LiteralTooLong, std::to_string(text.size())));
  std::vector<std::string> pieces;
  std::string_view rest = text;
  while (!rest.empty()) {
    // An upper bound on the source characters of a piece; the quoted length usually ends the piece
    // no later than this.
    const size_t limit = std::min(rest.size(), size_t(LiteralSplitLength - 1));
    size_t take = 0, length = 0;
    bool open = false;
    // Returns how many characters c adds to the quoted form and keeps track of whether a quote is
    // open. For a, character 10 and b the costs are 2, 4 and 2; with the closing quote that makes
    // the 9 characters of 'a'#10'b'.
    auto quotedWith = [&](char c, bool &isOpen) {
      // Where char is signed, a byte above 127 is negative and without the cast would pass for a
      // control character.
      const auto code = static_cast<unsigned char>(c);
      size_t cost;
      if (code < 32) {
        cost = (isOpen ? 1 : 0) + 1 + std::to_string(code).size();
        isOpen = false;
      } else if (c == '\'') {
        cost = isOpen ? 2 : 3;
      } else {
        cost = isOpen ? 1 : 2;
        isOpen = true;
      }
      return cost;
    };
    // The rest fits in one piece: the last one.
    if (rest.size() < size_t(LiteralSplitLength)) {
      // A remainder that is short in source characters may still be too long once quoted, so it is
      // measured before it is taken as the last piece.
      for (const char c : rest)
        length += quotedWith(c, open);
      if (length + (open ? 1 : 0) < size_t(LiteralSplitLength)) {
        pieces.push_back(QuoteString(rest, '\'', "''"));
        break;
      }
      // The remainder did not fit after all, and the loop below counts it again from its first
      // character.
      length = 0;
      open = false;
    }
    while (take < limit) {
      bool nextOpen = open;
      const size_t next = length + quotedWith(rest[take], nextOpen);
      // The closing quote still due is counted in. The test on take lets the first character
      // through whatever its cost, so each piece takes at least one character and the outer loop
      // ends.
      if (take > 0 && next + (nextOpen ? 1 : 0) > size_t(LiteralSplitLength + 1))
        break;
      length = next;
      open = nextOpen;
      ++take;
    }
    pieces.push_back(QuoteString(rest.substr(0, take), '\'', "''"));
    rest.remove_prefix(take);
  }
  // The pieces are joined by "+" as a balanced tree of bracketed sums: fpc
  // folds a long chain of "+" in time that grows with its square and runs
  // out of stack on a very long one.
  std::function<void(size_t, size_t)> join = [&](size_t low, size_t high) {
    // The range runs from low up to but not including high, and a single piece is written without
    // brackets. The range must not be empty: middle would equal low and the recursion would not
    // end.
    if (high - low == 1) {
      raw(pieces[low]);
      return;
    }
    // Halving keeps the nesting shallow: four pieces p0 to p3 become ((p0+p1)+(p2+p3)), with a
    // depth of two instead of three.
    const size_t middle = low + (high - low) / 2;
    raw("(");
    join(low, middle);
    raw("+");
    // Each "+" ends its line, so the piece that follows starts on a line of its own.
    NewLine();
    join(middle, high);
    raw(")");
  };
  if (!pieces.empty())
    join(0, pieces.size());
}

} // namespace bravel::compiler::codegen
