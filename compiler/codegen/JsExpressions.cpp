// JavaScript for expressions and references.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/Messages.h"
#include "compiler/codegen/PascalCodeGenerator.h"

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

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// The result type is read through its aliases, and a missing expression counts as not integer. The
// answer picks "~" over "!" for a prefix and _IDiv over "/" for a division.
bool IsIntegerExpression(const TExpression *expression) {
  return expression && TTypeChecker::IsInteger(TTypeChecker::Unalias(expression->GetResultType()));
}

// Expects the "(" part of a call and looks one part back for the routine's header. It gives null
// when nothing precedes the bracket or when what precedes is not a routine, such as a variable
// that is called; WriteArguments then has no formal parameters to go by.
TFunctionHeader *CalledHeader(TReference *argumentsPart) {
  TReference *before = argumentsPart->GetPrevious();
  return before ? EntityAs<TFunctionHeader>(before->GetDeclaration()) : nullptr;
}

// The class whose method encloses the entity.
TClassDeclaration *EnclosingMethodClass(TCodeEntity *entity) {
  // The walk goes outward body by body, so code in a routine nested inside a method still finds
  // the method's class: the inner body has no owner class and the loop moves on to the one around
  // it.
  for (auto *body = entity->FindOwner<TFunctionBody>(); body; body = body->FindOwner<TFunctionBody>())
    if (TClassDeclaration *owner = body->GetOwnerClass())
      return owner;
  return nullptr;
}

// The same outward walk as EnclosingMethodClass, but it stops with the header the method's body
// implements. WriteChain needs that header's name and parameters to spell out a bare "inherited".
TFunctionHeader *EnclosingMethod(TCodeEntity *entity) {
  for (auto *body = entity->FindOwner<TFunctionBody>(); body; body = body->FindOwner<TFunctionBody>())
    if (body->GetOwnerClass())
      return body->GetImplementingHeader<TFunctionHeader>();
  return nullptr;
}

// True and False can be declared as values of an enumerated type, so they are known by the name of
// the type that holds them, in any letter case. WriteChain asks this before its test for
// enumerated values, which would write them as 0 and 1.
bool IsBooleanValue(const TCodeEntity *declaration) {
  const auto *value = EntityAs<TEnumeratedTypeValue>(declaration);
  const auto *type = value ? EntityAs<TEnumeratedTypeDeclaration>(value->GetParent()) : nullptr;
  return type && rtl::SameText(type->GetName(), "Boolean");
}

// A variable, field, parameter or property holding a method pointer.
bool IsMethodPointerValue(const TReference *part) {
  const auto *container = EntityAs<TContainerDeclaration>(part->GetDeclaration());
  // A routine's header passes the container cast as well, so it has to be turned away by name: a
  // routine is called directly and holds no pointer to call through.
  if (!container || container->Is<TFunctionHeader>())
    return false;
  return IsMethodPointerType(BaseType(part->GetPartType()));
}

// A list of terms inside another list of terms or under a prefix, also
// through the single-term expressions a parenthesised operand makes.
bool NestedOperand(const TExpression *expression) {
  const TCodeEntity *at = expression;
  // Climbs while the parent is still an expression. In (a + b) * c the climb from a + b meets the
  // list of three terms and answers true; a + b standing alone as an assigned value meets no such
  // parent and answers false.
  while (const auto *parent = EntityAs<TExpression>(at->GetParent())) {
    if (parent->GetTermCount() > 1 || parent->GetUnaryOperator() != TExpression::UnaryNone)
      return true;
    at = parent;
  }
  return false;
}

// The procedural type a value written at the chain's start goes to: the
// type of the parameter it is the whole argument of, or of the target of
// the assignment whose whole value it is; nil elsewhere.
TFunctionType *ProceduralTarget(TReference *start) {
  auto *expression = EntityAs<TExpression>(start->GetParent());
  // Only a value standing alone can be a routine taken as a value. With a second term or a prefix
  // the name is an operand, so it has to be called.
  if (!expression || expression->GetTermCount() != 1 || expression->GetUnaryOperator() != TExpression::UnaryNone)
    return nullptr;
  bool open = false;
  // The parameter is tried before the assignment. FormalParameterOf also fills "open", which has
  // no use here.
  if (const TFunctionParameter *formal = FormalParameterOf(start, open))
    return EntityAs<TFunctionType>(DeclaredType(formal));
  auto *assignment = EntityAs<TAssignment>(expression->GetParent());
  if (!assignment || assignment->GetValue() != expression || !assignment->GetTarget())
    return nullptr;
  // The type comes from the last part of the target, so in Button.OnRun := Start it is OnRun that
  // decides, not Button.
  return EntityAs<TFunctionType>(BaseType(assignment->GetTarget()->GetChainEnd()->GetResolvedType(true)));
}

// A primitive integer type of 64 bits, whose values a script number holds
// exactly only up to 2^53.
bool Is64BitInteger(const TCodeEntity *type) {
  const auto *primitive = EntityAs<TPrimitiveType>(TTypeChecker::Unalias(type));
  if (!primitive)
    return false;
  const std::string name = rtl::LowerCase(primitive->GetName());
  return name == "int64" || name == "uint64" || name == "qword";
}

// The text of a whole number literal (decimal, or hexadecimal after "$")
// is past 2^53, where script numbers stop holding every integer.
bool PastDoubles(const std::string &text) {
  const bool hex = !text.empty() && text[0] == '$';
  const std::string digits = hex ? text.substr(1) : text;
  if (digits.empty())
    return false;
  // The sum is kept in 128 bits and the loop leaves as soon as it passes 2^64. Before each step it
  // is therefore at most 2^64, and 16 times that plus 15 still fits, however long the literal is.
  // A character that is no digit, as the point in 1.5, ends the test with false.
  unsigned __int128 value = 0;
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && std::isxdigit(static_cast<unsigned char>(c)))
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    else
      return false;
    value = value * (hex ? 16 : 10) + unsigned(digit);
    if (value > (unsigned __int128)(1) << 64)
      return true;
  }
  // The limit itself is still exact: 9007199254740992 gives false and 9007199254740993 gives true.
  // A value between this limit and 2^64 is caught here, a larger one inside the loop.
  return value > (unsigned __int128)(1) << 53;
}

} // namespace

// Gives the script name standing for the object of the enclosing "with" that the part belongs to,
// picked by the part's index among that statement's objects. An empty result means there is no
// such name, and the caller then looks for another prefix.
std::string TJScriptCodeGenerator::WithObjectName(TReference *part) const {
  if (FWithObjects.empty() || !part->HasWithIndex())
    return {};
  auto *with = part->FindOwner<TWith>();
  const auto found = with ? FWithObjects.find(with) : FWithObjects.end();
  // The index is checked against the names recorded so far, as the list for a statement may hold
  // fewer names than the statement has objects.
  if (found == FWithObjects.end() || size_t(part->GetWithIndex()) >= found->second.size())
    return {};
  return found->second[size_t(part->GetWithIndex())];
}

// The set's insert succeeds only the first time, so an entity written repeatedly, as a default
// value is at each call that omits the argument, is reported once. The key is the entity and not
// the text: a second, different warning for the same entity is dropped.
void TJScriptCodeGenerator::WarnOnce(TCodeEntity *entity, const std::string &text) {
  if (FWarned.insert(entity).second)
    entity->Warning(text, entity->GetSourcePosition());
}

// Writes a method pointer as a script object with two members, the receiver and the method's
// member name. Three cases are told apart: nil, a method named directly, and any other expression,
// which already yields such an object and is written as it stands.
std::string TJScriptCodeGenerator::MethodPointerText(TExpression *value) {
  TReference *single = value ? value->GetSingleReference() : nullptr;
  const std::string o = Name(TJsName::MethodObject), m = Name(TJsName::MethodName);
  // Even nil becomes an object, with a null receiver and an empty name. The receiver member can
  // then be read without a test first, which is what the comparison with nil in WriteExpression
  // relies on.
  if (single && single->GetTokenKind() == TReference::TokenReservedWord && rtl::SameText(single->GetName(), "nil"))
    return "{" + o + ":null," + m + ":\"\"}";
  TReference *last = single ? single->GetChainEnd() : nullptr;
  auto *method = last ? EntityAs<TFunctionHeader>(last->GetDeclaration()) : nullptr;
  // A routine outside a class has no receiver to store, so it takes the ordinary path together
  // with variables and other values.
  if (!method || !method->FindOwner<TClassDeclaration>())
    return ExpressionText(value);
  std::string object;
  if (TReference *before = last->GetPrevious()) {
    // Cutting the link after the receiver makes ReferenceText stop there, so List.Owner.Changed
    // gives List.Owner as the object. The link must be put back straight after, since the tree
    // would otherwise lose the method for whatever reads it next.
    const int32_t next = before->GetNextRaw();
    before->SetNextRaw(0);
    object = ReferenceText(single, true, false);
    before->SetNextRaw(next);
  } else {
    // A method named without a receiver belongs to the current object, and this use of Self is
    // counted just as WriteArguments counts its own.
    ++FSelfUses;
    object = Name(TJsName::Self);
  }
  return "{" + o + ":" + object + "," + m + ":\"" + MethodMemberName(method) + "\"}";
}

// Gets the text by letting WriteExpression write into an empty line and then taking that line. The
// output in progress is held in locals and put back afterwards, so calls can nest: an argument's
// text may be asked for while another text is being built.
std::string TJScriptCodeGenerator::ExpressionText(TExpression *expression) {
  auto saved = std::move(FLineBuffer);
  const std::string savedLine = std::move(FCurrentLine);
  FLineBuffer = std::make_unique<std::vector<std::string>>();
  FCurrentLine.clear();
  // Only FCurrentLine is read back below, and what reached the temporary line buffer is discarded.
  // The text must therefore stay on one line while it is written.
  ++FNoBreakDepth;
  WriteExpression(expression);
  --FNoBreakDepth;
  std::string text = std::move(FCurrentLine);
  FLineBuffer = std::move(saved);
  FCurrentLine = savedLine;
  return text;
}

// The counterpart of ExpressionText for a reference, with the same exchange of buffers. With
// wholeChain false only one part is written; a caller that wants a chain up to some part cuts the
// link behind it first.
std::string TJScriptCodeGenerator::ReferenceText(TReference *part, bool wholeChain, bool nameOnly) {
  auto saved = std::move(FLineBuffer);
  const std::string savedLine = std::move(FCurrentLine);
  FLineBuffer = std::make_unique<std::vector<std::string>>();
  FCurrentLine.clear();
  ++FNoBreakDepth;
  WriteReference(part, wholeChain, nameOnly);
  --FNoBreakDepth;
  std::string text = std::move(FCurrentLine);
  FLineBuffer = std::move(saved);
  FCurrentLine = savedLine;
  return text;
}

// Writes the prefix, then tries the forms that need more than operators between terms: event tests
// against nil, set operations, calls to run time helpers and folded products. Each of these writes
// the whole expression and returns; what is left is written term by term. A null expression writes
// nothing.
void TJScriptCodeGenerator::WriteExpression(TExpression *expression) {
  if (!expression)
    return;
  const uint8_t prefix = expression->GetUnaryOperator();
  if (prefix == TExpression::UnaryMinus)
    Write("-");
  else if (prefix == TExpression::UnaryNot)
    Write(IsIntegerExpression(expression) ? "~" : "!");
  const int32_t count = expression->GetTermCount();
  TReference *nilTested = nullptr;
  uint8_t comparison = 0;
  // A method pointer is an object even when it is nil, so comparing it with null directly would
  // never match. The receiver inside it is compared instead; comparison 0 stands for equality and
  // any other value for inequality.
  if (expression->GetEventNilComparison(nilTested, comparison)) {
    Write("(" + ReferenceText(nilTested, true, false) + "." + Name(TJsName::MethodObject) +
          (comparison == 0 ? "==" : "!=") + "null)");
    return;
  }
  if (WriteSetOperation(expression))
    return;
  // Terms and operators alternate, so three terms are one operator with its left operand at 0 and
  // its right operand at 2.
  if (count == 3) {
    auto *op = EntityAs<TOperator>(expression->GetTerm(1));
    const int code = op ? op->GetCode() : -1;
    auto call = [&](const std::string &name) {
      Write(name + "(");
      WriteTerm(expression->GetTerm(0));
      Write(",");
      WriteTerm(expression->GetTerm(2));
      Write(")");
    };
    if (code == 7) {
      call(Name(TJsName::Is));
      return;
    }
    // The script's "/" keeps the fraction: 7 / 2 is 3.5 there, while an integer division has to
    // give 3. Code 14 is treated this way only when the result is an integer; otherwise it stays a
    // plain "/".
    if (code == 15 || (code == 14 && IsIntegerExpression(expression))) {
      call("_IDiv");
      return;
    }
  }
  // div inside a longer list of multiplicative terms, and products kept to
  // 32 bits: folded from the left.
  bool longDivision = false, product = false;
  // Operators sit at the odd positions. A division in a list of exactly three terms has already
  // been written above, hence the test for more than three; a product matters here at any length.
  for (int32_t i = 1; i < count; i += 2)
    if (auto *op = EntityAs<TOperator>(expression->GetTerm(i))) {
      longDivision = longDivision || (count > 3 && (op->GetCode() == 15 ||
                                                    (op->GetCode() == 14 && IsIntegerExpression(expression))));
      product = product || (FWrap32 && op->GetCode() == 13 && IsIntegerExpression(expression));
    }
  // A helper call cannot stand between terms as an operator can, so the text so far becomes the
  // left argument of the next step. In compact output a * b div c turns into _IDiv((a*b),c), or
  // _IDiv(Math.imul(a,b),c) when products are kept to 32 bits.
  if (longDivision || product) {
    std::string text;
    // Nested expressions get brackets of their own here, because the pieces are joined as text and
    // the fold doesn't go through WriteTerm.
    auto termText = [this](TCodeEntity *term) {
      if (auto *reference = EntityAs<TReference>(term))
        return ReferenceText(reference, true, false);
      if (auto *inner = EntityAs<TExpression>(term))
        return "(" + ExpressionText(inner) + ")";
      return std::string();
    };
    text = termText(expression->GetTerm(0));
    for (int32_t i = 1; i + 1 < count; i += 2) {
      auto *op = EntityAs<TOperator>(expression->GetTerm(i));
      const std::string right = termText(expression->GetTerm(i + 1));
      if (op && (op->GetCode() == 15 || op->GetCode() == 14)) {
        text = "_IDiv(" + text + "," + right + ")";
      } else if (op && op->GetCode() == 13 && product) {
        // Math.imul returns the low 32 bits of the product as a signed number: 65536 * 65536 gives
        // 0, where "*" would give 4294967296. Large products also keep their low bits this way,
        // which "*" would round off.
        text = "Math.imul(" + text + "," + right + ")";
      } else {
        const std::string opText = ReferenceOperatorText(op);
        text = "(" + text + opText + right + ")";
      }
    }
    Write(text);
    return;
  }
  // Operator 8 becomes a call of the run time's cast with both operands as arguments.
  // WriteOperator writes the comma between them.
  const bool cast = count == 3 && EntityAs<TOperator>(expression->GetTerm(1)) &&
                    EntityAs<TOperator>(expression->GetTerm(1))->GetCode() == 8;
  if (cast)
    Write(Name(TJsName::As) + "(");
  // The prefix has already been written, so without brackets it would bind to the first term
  // alone: minus over a + b must read -(a+b), not -a+b. A list used as an operand keeps the
  // source's grouping in the same way.
  const bool parentheses = count > 1 && (NestedOperand(expression) || prefix == TExpression::UnaryMinus ||
                                         prefix == TExpression::UnaryNot);
  if (parentheses)
    Write("(");
  for (int32_t i = 0; i < count; ++i)
    WriteTerm(expression->GetTerm(i));
  if (parentheses)
    Write(")");
  if (cast)
    Write(")");
  // Dereferencing is the one prefix that goes behind the operand in script, as a read of the
  // wrapper's value.
  if (prefix == TExpression::UnaryDereference)
    Write("." + Name(TJsName::WrapperValue));
}

void TJScriptCodeGenerator::WriteTerm(TCodeEntity *term) {
  if (auto *op = EntityAs<TOperator>(term)) {
    WriteOperator(op);
  } else if (auto *reference = EntityAs<TReference>(term)) {
    // An element read from a dynamic array of Booleans, which a typed
    // array holds as 0 and 1, is a Boolean again.
    TReference *last = reference->GetChainEnd();
    TReference *before = last ? last->GetPrevious() : nullptr;
    // An element passed to a var or out parameter is left bare, because the callee assigns to it
    // and a comparison cannot be assigned to. Indexed properties are left out too, as their
    // brackets are a call and not an element of the array.
    if (last && last->IsSymbolChar('[') && before && last->GetArgumentCount() == 1 && !PassedToVarParameter(last) &&
        !IndexedPropertyPart(last) && HasBooleanElements(BaseType(before->GetPartType()))) {
      Write("(");
      WriteReference(reference, true, false);
      Write("==1)");
    } else {
      WriteReference(reference, true, false);
    }
  } else if (auto *expression = EntityAs<TExpression>(term)) {
    WriteExpression(expression);
  }
}

// Takes an operator's text with the same exchange of buffers as ExpressionText. The spaces
// WriteOperator puts around it come along, so folded expressions follow the compact setting like
// the others.
std::string TJScriptCodeGenerator::ReferenceOperatorText(TCodeEntity *entity) {
  auto saved = std::move(FLineBuffer);
  const std::string savedLine = std::move(FCurrentLine);
  FLineBuffer = std::make_unique<std::vector<std::string>>();
  FCurrentLine.clear();
  WriteOperator(entity);
  std::string text = std::move(FCurrentLine);
  FLineBuffer = std::move(saved);
  FCurrentLine = savedLine;
  return text;
}

// The cast is unchecked, so the caller must pass an operator. WriteTerm makes sure of that before
// it calls.
void TJScriptCodeGenerator::WriteOperator(TCodeEntity *entity) {
  auto *op = static_cast<TOperator *>(entity);
  const int code = op->GetCode();
  if (code == 8) {
    Write(FCompactOutput ? "," : ", ");
    return;
  }
  const bool integer = op->IsIntegerContext();
  // A 64 bit product can exceed what a script number holds exactly, and its low digits are then
  // lost without an error, so the programmer is told. Products folded into Math.imul don't pass
  // through here.
  if (code == 13 && integer)
    if (const auto *holder = EntityAs<TExpression>(op->GetParent()); holder && Is64BitInteger(holder->GetResultType()))
      WarnOnce(op, messages::ProductPastDoubles);
  std::string text;
  // The words and, or and xor have two meanings, settled by the operator's context: bitwise on
  // integers, logical otherwise. So "or" gives "|" between integers and "||" between Booleans.
  switch (code) {
  case 0: text = "=="; break;
  case 1: text = ">"; break;
  case 2: text = "<"; break;
  case 3: text = "<="; break;
  case 4: text = ">="; break;
  case 5: text = "!="; break;
  case 6: text = "In"; break;
  case 7: text = "Is"; break;
  case 9: text = "+"; break;
  case 10: text = "-"; break;
  case 11: text = integer ? "|" : "||"; break;
  // The script has no logical xor, but on two Booleans inequality is the same thing: true with
  // true gives false, true with false gives true.
  case 12: text = integer ? "^" : "!="; break;
  case 13: text = "*"; break;
  case 14: case 15: case 16: text = "/"; break;
  case 17: text = "%"; break;
  case 18: text = integer ? "&" : "&&"; break;
  case 19: text = "<<"; break;
  // shr is a logical shift: the sign bit is not carried in.
  case 20: text = ">>>"; break;
  default: text = "unknown"; break;
  }
  Write(FCompactOutput ? text : " " + text + " ");
}

void TJScriptCodeGenerator::WriteLiteral(TReference *part) {
  // Strings are dealt with first, so that the text 'nil' or 'true' in quotes isn't taken for the
  // word.
  if (part->GetTokenKind() == TReference::TokenString) {
    Write(JsStringLiteral(part->GetName()));
    return;
  }
  if (rtl::SameText(part->GetName(), "nil")) {
    Write("null");
    return;
  }
  if (rtl::SameText(part->GetName(), "true") || rtl::SameText(part->GetName(), "false")) {
    Write(rtl::LowerCase(part->GetName()));
    return;
  }
  // Numbers are written as the source has them; hexadecimal ones with the
  // script's prefix.
  std::string text = part->GetName();
  // The test comes before the prefix is changed, since PastDoubles knows hexadecimal digits by the
  // "$" and the message shows the number as the programmer wrote it.
  if (PastDoubles(text))
    WarnOnce(part, FillIn(messages::IntegerPastDoubles, text));
  if (!text.empty() && text[0] == '$')
    text = "0x" + text.substr(1);
  Write(text);
}

// Decides whether the wrapper's value member has to follow a part just written. The order matters:
// the exception for an address is settled before the rule that a dereference always reads the
// value, and the kind of declaration is looked at last.
bool TJScriptCodeGenerator::NeedsUnwrapping(TReference *part) const {
  if (!part->IsResolved() || part->IsLiteral())
    return false;
  // The address of a procedural variable is its value, as "@" reads in
  // Delphi mode (a comparison with nil, an assignment); of anything else,
  // the wrapper.
  if (part->GetChainStart()->IsAddressOf() && !EntityAs<TFunctionType>(BaseType(part->GetPartType())))
    return false;
  if (part->IsDereference())
    return true;
  const auto *container = EntityAs<TContainerDeclaration>(part->GetDeclaration());
  if (!container || !IsWrapped(container))
    return false;
  // Of the wrapped containers only these four kinds are unwrapped here. Properties are not among
  // them: WriteChain follows a property to the field behind it and unwraps that itself.
  if (!container->Is<TVariable>() && !container->Is<TField>() && !container->Is<TFunctionParameter>() &&
      !container->Is<TConstant>())
    return false;
  // An argument for a var or out parameter keeps its wrapper, so that the callee's assignment
  // reaches the caller's variable. FForceUnwrap overrides this while WriteArguments builds the
  // accessors of a temporary wrapper.
  return FForceUnwrap || !PassedToVarParameter(part);
}

bool PassedToVarParameter(const TReference *part) {
  // Only the last part of a chain is what gets passed. In Swap(Node.Left, B) the part Node is read
  // as usual and Left is the one asked about.
  if (part->GetNext())
    return false;
  bool open = false;
  const TReference *start = part->GetChainStart();
  const auto *argument = EntityAs<TExpression>(start->GetParent());
  // The argument must consist of the reference alone; a part within a longer expression is read
  // for its value.
  if (!argument || argument->GetTermCount() != 1)
    return false;
  const TFunctionParameter *formal = FormalParameterOf(start, open);
  return formal && (formal->GetParameterMode() == TFunctionParameter::ModeVar ||
                    formal->GetParameterMode() == TFunctionParameter::ModeOut);
}

// With wholeChain set the parts after this one are written too. A call of the root class's Free is
// looked for first, as it turns the chain inside out: List.First.Free becomes a helper call with
// List.First as its argument. A Free declared by another class stays an ordinary method call.
void TJScriptCodeGenerator::WriteReference(TReference *part, bool wholeChain, bool nameOnly) {
  if (!part)
    return;
  MarkStartLine(part);
  // Free of the root class: the object is handed to the run time's free.
  TReference *freeCall = nullptr;
  if (wholeChain)
    for (TReference *p = part; p; p = p->GetNext())
      if (rtl::SameText(p->GetName(), "Free") && p->IsResolved()) {
        auto *header = EntityAs<TFunctionHeader>(p->GetDeclaration());
        TClassDeclaration *owner = header ? header->GetOwnerClass() : nullptr;
        if (owner && rtl::SameText(owner->GetName(), "tobject"))
          freeCall = p;
      }
  // FFreeDepth stays raised while the receiver is written, so a reference inside it isn't turned
  // into a second helper call.
  if (freeCall && FFreeDepth == 0) {
    Write(Name(TJsName::Free) + "(");
    ++FFreeDepth;
    if (freeCall == part)
      Write(Name(TJsName::Self));
    else {
      TReference *before = freeCall->GetPrevious();
      // The chain is cut before Free, so WriteChain writes just the receiver, and joined again
      // afterwards. As the function then returns, nothing that stands after Free, such as empty
      // brackets, is written.
      const int32_t next = before->GetNextRaw();
      before->SetNextRaw(0);
      WriteChain(part, true, nameOnly);
      before->SetNextRaw(next);
    }
    --FFreeDepth;
    Write(")");
    return;
  }
  WriteChain(part, wholeChain, nameOnly);
}

// Methods of value types become plain functions that take the value as their first argument:
// P.Move(2) is written as a function call with the arguments (P,2). The result is false, with
// nothing written, when the chain has no such call. Otherwise the whole chain has been written.
bool TJScriptCodeGenerator::WriteValueMethodCall(TReference *chain) {
  // The last part of the chain that calls a value-type method; the parts
  // before it are its receiver.
  TReference *method = nullptr;
  for (TReference *p = chain; p; p = p->GetNext())
    if (!p->IsSymbolChar('(') && ValueMethodOwner(EntityAs<TFunctionHeader>(p->GetDeclaration())))
      method = p;
  if (!method)
    return false;
  auto *header = EntityAs<TFunctionHeader>(method->GetDeclaration());
  std::string receiver;
  // A class method works on no value, so its receiver stays empty and WriteArguments starts with
  // the first real argument.
  if (!header->IsClassMethod()) {
    if (method->HasPrevious() && method != chain) {
      TReference *before = method->GetPrevious();
      // The parts in front of the method are written as text of their own. An earlier value method
      // among them is turned into a function call in the same way, so A.B.C nests as C(B(A)) when
      // B and C are both such methods.
      const int32_t next = before->GetNextRaw();
      before->SetNextRaw(0);
      receiver = ReferenceText(chain, true, false);
      before->SetNextRaw(next);
    } else if (method->HasWithIndex()) {
      auto *with = method->FindOwner<TWith>();
      const TCodeEntityList *objects = with ? with->GetExpressions() : nullptr;
      if (objects && method->GetWithIndex() < EntityListCount(objects))
        receiver = ExpressionText(objects->Item<TExpression>(method->GetWithIndex()));
    } else {
      // A bare call within another method of the value passes on the value that method itself
      // received.
      receiver = ValueSelfName;
    }
  }
  Write(JsValueMethodName(header));
  // Without brackets in the source the method's own part is passed. WriteArguments then counts no
  // written arguments but still adds the default values.
  TReference *arguments = method->GetNext() && method->GetNext()->IsSymbolChar('(') ? method->GetNext() : method;
  WriteArguments(arguments, false, receiver);
  // What follows works on the function's result. Brackets and dereferences attach directly, a name
  // needs a dot. The method found was the last of its kind, so WriteChain meets no further one in
  // the rest.
  if (TReference *rest = arguments->GetNext()) {
    if (!rest->IsSymbolChar('(') && !rest->IsSymbolChar('[') && !rest->IsDereference())
      Write(".");
    WriteChain(rest, true, false);
  }
  return true;
}

// Writes the bracketed list in a fixed order: Self or the receiver, the arguments of the source,
// then default values for parameters left out. Each argument takes the form its parameter needs.
// The part may be the "(" itself or, for a call without brackets, the routine's name.
void TJScriptCodeGenerator::WriteArguments(TReference *part, bool thisCall, const std::string &receiver) {
  TFunctionHeader *header = part->IsSymbolChar('(') ? CalledHeader(part) : EntityAs<TFunctionHeader>(part->GetDeclaration());
  Write("(");
  const int32_t count = part->IsSymbolChar('(') ? part->GetArgumentCount() : 0;
  bool any = false;
  // Self goes first when the method is reached through ".call", whose first argument is the object
  // to work on. A receiver is used only when this is not the case.
  if (thisCall) {
    ++FSelfUses;
    Write(Name(TJsName::Self));
    any = true;
  } else if (!receiver.empty()) {
    Write(receiver);
    any = true;
  }
  // An array constructor passed to an open array (array of const too) is a
  // script array of its values in order; the brackets alone would read as
  // a set. Empty for any other argument.
  auto OpenArrayText = [this](TExpression *argument, TFunctionParameter *formal) {
    if (!formal || !IsDynamicArrayType(DeclaredType(formal)) || !argument ||
        argument->GetUnaryOperator() != TExpression::UnaryNone)
      return std::string();
    TReference *single = argument->GetSingleReference();
    if (!single || single->GetNext() || !single->IsSetConstructorReference())
      return std::string();
    // An empty constructor still yields "[]", which differs from the empty string that means "not
    // an open array", so it is written as an array without elements.
    const TCodeEntityList *elements = single->GetDeclaration<TSetConstructor>()->GetElements();
    std::string text = "[";
    for (int32_t i = 0; i < EntityListCount(elements); ++i)
      text += (i > 0 ? "," : "") + ExpressionText(elements->Item<TSetElement>(i)->GetLowValue());
    return text + "]";
  };
  // A record's field or an array's element of a plain value type is held
  // as it is, never in a wrapper: passed to a var or out parameter it goes
  // as a wrapper of its own whose value reads and writes the place itself.
  auto PlaceWithoutWrapper = [](TExpression *argument) {
    TReference *single = argument && argument->GetUnaryOperator() == TExpression::UnaryNone
                             ? argument->GetSingleReference()
                             : nullptr;
    TReference *end = single ? single->GetChainEnd() : nullptr;
    // Values of structured types are left to the ordinary path; only plain ones need a wrapper
    // made for the call.
    if (!end || !end->IsResolved() || IsStructuredType(BaseType(end->GetResolvedType(true))))
      return false;
    if (end->IsSymbolChar('[')) {
      TReference *before = end->GetPrevious();
      const auto *holder = before ? EntityAs<TContainerDeclaration>(before->GetDeclaration()) : nullptr;
      return holder && EntityAs<TArrayTypeDeclaration>(BaseType(DeclaredType(holder))) != nullptr;
    }
    // Record fields are never wrapped, whatever they are passed to.
    return EntityAs<TRecordField>(end->GetDeclaration()) != nullptr;
  };
  const TNamedEntityList *parameters = header ? header->GetParameters() : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (any)
      Write(",");
    // An argument beyond the declared parameters, or of a call whose header isn't known, has no
    // formal and falls through to the plain WriteExpression below.
    auto *formal = i < EntityListCount(parameters) ? EntityAs<TFunctionParameter>(parameters->GetItem(i)) : nullptr;
    // A set goes to a value parameter in the parameter's form; anything
    // else is written without a set's form around it.
    TTypeDeclaration *formalType = formal ? DeclaredType(formal) : nullptr;
    // The set form wanted by the surrounding expression has no bearing on an argument, so it is
    // cleared for each one and put back once the argument is written.
    const TSetForm savedForm = FSetContext;
    FSetContext = {};
    const bool byReference = formal && (formal->GetParameterMode() == TFunctionParameter::ModeVar ||
                                         formal->GetParameterMode() == TFunctionParameter::ModeOut);
    if (const std::string values = OpenArrayText(part->GetArgument(i), formal); !values.empty())
      Write(values);
    else if (byReference && PlaceWithoutWrapper(part->GetArgument(i))) {
      const bool saved = FForceUnwrap;
      // The argument does go to a var parameter, which would make NeedsUnwrapping leave wrappers
      // in place. Forcing it gives the text of the value's place, which can both be returned and
      // assigned.
      FForceUnwrap = true;
      const std::string place = ExpressionText(part->GetArgument(i));
      FForceUnwrap = saved;
      const std::string v = Name(TJsName::WrapperValue);
      // With v for the wrapper's value member and R.X as the argument, this gives {get v(){return
      // R.X},set v($w){R.X=$w}}. The callee reads and assigns it like any other wrapper, and its
      // assignment lands in R.X.
      Write("{get " + v + "(){return " + place + "},set " + v + "($w){" + place + "=$w}}");
    }
    else if (IsMethodPointerType(formalType) && !byReference)
      Write(MethodPointerText(part->GetArgument(i)));
    else if (!byReference && !IntegerStoreOf(formalType).Cut.empty())
      // A value parameter of a narrow integer type takes the value cut to
      // its bits.
      Write(WrappedValue(formalType, part->GetArgument(i)));
    else if (IsSetType(formalType) && formal->GetParameterMode() != TFunctionParameter::ModeVar &&
             formal->GetParameterMode() != TFunctionParameter::ModeOut)
      Write(SetText(part->GetArgument(i), SetFormOfType(formalType)));
    else
      WriteExpression(part->GetArgument(i));
    FSetContext = savedForm;
    any = true;
  }
  // The script knows nothing of the declared defaults, so the call carries them. With B = 2 and C
  // = 3 as defaults, a call P(1) is written (1,2,3). The loop ends at the first parameter without
  // a default.
  for (int32_t i = count; i < EntityListCount(parameters); ++i) {
    auto *parameter = EntityAs<TFunctionParameter>(parameters->GetItem(i));
    if (!parameter || !parameter->GetDefaultValue())
      break;
    if (any)
      Write(",");
    if (TTypeDeclaration *formalType = DeclaredType(parameter); IsSetType(formalType))
      Write(SetText(parameter->GetDefaultValue(), SetFormOfType(formalType)));
    else
      WriteExpression(parameter->GetDefaultValue());
    any = true;
  }
  Write(")");
}

// Low and High are worked out here from the argument's type instead of being called, except that a
// string's or dynamic array's length is asked for at run time. False means that nothing was
// written and WriteChain should go on treating the part as an ordinary name.
bool TJScriptCodeGenerator::WriteLowHigh(TReference *part) {
  const bool low = rtl::SameText(part->GetName(), "Low");
  if (!low && !rtl::SameText(part->GetName(), "High"))
    return false;
  auto *declaration = EntityAs<TDeclaration>(part->GetDeclaration());
  TReference *arguments = part->GetNext();
  // The name alone is not enough: the declaration has to carry the attribute, so a routine of the
  // programme that happens to be called Low is still called.
  if (!declaration || !declaration->HasAttribute("LowHigh") || !arguments || !arguments->IsSymbolChar('(') ||
      arguments->GetArgumentCount() != 1)
    return false;
  TExpression *argument = arguments->GetArgument(0);
  TReference *single = argument->GetSingleReference();
  // Low(T) gives the type itself, Low(x) a value whose type has to be resolved. Anything longer
  // than one reference goes by the expression's result type.
  TCodeEntity *type = single ? (single->IsTypeName() ? single->GetDeclaration() : single->GetResolvedType(true))
                             : argument->GetResultType();
  TTypeDeclaration *base = BaseType(type);
  // Boolean is tested ahead of the enumerated types below, which would write its bounds as 0 and
  // 1.
  if (TTypeChecker::IsBoolean(base)) {
    Write(low ? "false" : "true");
    return true;
  }
  if (const auto *primitive = EntityAs<TPrimitiveType>(base)) {
    // The bounds of the ordinal types, by name.
    static const struct {
      const char *Name, *Low, *High;
    } Bounds[] = {{"integer", "-2147483648", "2147483647"}, {"longint", "-2147483648", "2147483647"},
                  {"cardinal", "0", "4294967295"},          {"longword", "0", "4294967295"},
                  {"shortint", "-128", "127"},              {"smallint", "-32768", "32767"},
                  {"byte", "0", "255"},                     {"word", "0", "65535"},
                  {"int64", "-9223372036854775808", "9223372036854775807"},
                  {"uint64", "0", "18446744073709551615"},  {"qword", "0", "18446744073709551615"},
                  {"char", "'\\x00'", "'\\xff'"},       {"ansichar", "'\\x00'", "'\\xff'"},
                  {"widechar", "'\\x00'", "'\\uffff'"}};
    // The table's names are in lower case, so the type's name is lowered to match. A primitive
    // type not listed goes on to the tests below.
    const std::string name = rtl::LowerCase(primitive->GetName());
    for (const auto &bound : Bounds)
      if (name == bound.Name) {
        const std::string value = low ? bound.Low : bound.High;
        // PastDoubles takes digits only and would answer false at a minus sign, so the sign is
        // removed first. The bounds of int64 and the upper bounds of uint64 and qword cause a
        // warning.
        if (PastDoubles(value[0] == '-' ? value.substr(1) : value))
          WarnOnce(part, FillIn(messages::IntegerPastDoubles, value));
        Write(value);
        return true;
      }
  }
  // Only the first dimension counts. For array[3..7] Low gives 3 and High gives (3+5-1), which is
  // 7; the brackets keep the sum whole inside a larger expression.
  if (auto *array = EntityAs<TArrayTypeDeclaration>(base); array && EntityListCount(array->GetDimensions()) > 0) {
    TCodeEntity *dimension = array->GetDimensions()->Item<TCodeEntity>(0);
    const std::string first = ArrayLowBound(dimension);
    Write(low ? first : "(" + first + "+" + ArrayLength(dimension) + "-1)");
    return true;
  }
  // Strings count from 1, so the highest index is the length itself. This holds for a string
  // value; a type name has no length to ask for.
  if (TTypeChecker::IsString(base) && !(single && single->IsTypeName())) {
    Write(low ? std::string("1") : "Length(" + ExpressionText(argument) + ")");
    return true;
  }
  if (auto *enumeration = EntityAs<TEnumeratedTypeDeclaration>(base)) {
    // Enumerated values are written as their position in the type, so with three values High is 2,
    // the same number WriteChain writes for the last of them.
    Write(std::to_string(low ? 0 : EntityListCount(enumeration->GetValues()) - 1));
    return true;
  }
  if (auto *range = EntityAs<TSubRangeType>(base)) {
    WriteExpression(low ? range->GetLowBound() : range->GetHighBound());
    return true;
  }
  // Dynamic arrays count from 0.
  Write(low ? std::string("0") : "(Length(" + ExpressionText(argument) + ")-1)");
  return true;
}

// Parts that stand for a complete value, such as literals, enumerated values, sets, bounds and
// type casts, are settled first and return. Then value-type method calls get their turn, and what
// remains is written part by part in the loop, where each part may depend on what the one before
// it left in the flags.
void TJScriptCodeGenerator::WriteChain(TReference *part, bool wholeChain, bool nameOnly) {
  // Unit qualifiers are dropped.
  while (part && part->IsUnitReference() && part->GetNext())
    part = part->GetNext();
  if (part->IsLiteral() || (part->GetTokenKind() == TReference::TokenReservedWord && !part->IsInherited() &&
                            (rtl::SameText(part->GetName(), "nil") || rtl::SameText(part->GetName(), "true") ||
                             rtl::SameText(part->GetName(), "false")))) {
    WriteLiteral(part);
    return;
  }
  // This has to come before the test for enumerated values, so that Booleans appear as true and
  // false and not as positions.
  if (part->IsResolved() && IsBooleanValue(part->GetDeclaration())) {
    Write(rtl::LowerCase(part->GetDeclaration<TDeclaration>()->GetName()));
    return;
  }
  if (part->IsEnumValue()) {
    auto *value = part->GetDeclaration<TEnumeratedTypeValue>();
    auto *type = EntityAs<TEnumeratedTypeDeclaration>(value->GetParent());
    // An enumerated value is its position in the declaration: of (Red, Green, Blue), Green is
    // written as 1. A value not found in its type is written as 0.
    Write(std::to_string(type ? std::max(type->GetValues()->IndexOf(value), 0) : 0));
    return;
  }
  if (part->IsSetConstructorReference()) {
    WriteSetConstructor(part);
    return;
  }
  if (WriteLowHigh(part))
    return;
  // A cast leaves no trace in the script but the brackets around its operand. They are needed
  // because the rest of the chain is attached to them: TNode(a).Next gives (a).Next.
  if (part->IsTypeCast() && !part->IsTypeReference()) {
    TReference *arguments = part->GetNext();
    for (int32_t i = 0; i < arguments->GetArgumentCount(); ++i) {
      if (i > 0)
        Write(",");
      Write("(");
      WriteExpression(arguments->GetArgument(i));
      Write(")");
    }
    TReference *rest = arguments->GetNext();
    if (!rest || !wholeChain)
      return;
    if (!rest->IsDereference() && !rest->IsSymbolChar('[') && !rest->IsSymbolChar('('))
      Write(".");
    WriteChain(rest, true, nameOnly);
    return;
  }

  // A value-type method anywhere in the chain rearranges the whole of it, so this has to be known
  // before the first part is written.
  if (wholeChain && !nameOnly && WriteValueMethodCall(part))
    return;

  // The flags describe the part before: dot asks for a separator, afterClass says a class name was
  // written and its members are found on the prototype, and thisCall says that the call has to
  // name its object, as after "inherited".
  bool dot = false, afterClass = false, thisCall = false;
  for (TReference *p = part; p; p = p->GetNext()) {
    bool nextThisCall = false;
    if (p->IsDereference()) {
      // The unwrapping below does the work.
    } else if (p->IsSymbolChar('(')) {
      TReference *before = p->GetPrevious();
      // The pointer's own text has already been written, so the call continues from it. With o and
      // m for the two members, a call through F reads F.o[F.m](x). Calling the method as a member
      // of its object is what gives it the right "this".
      if (before && !before->IsSymbolChar('(') && IsMethodPointerValue(before)) {
        Write("." + Name(TJsName::MethodObject) + "[");
        // The second copy of the pointer's text is made from the start of the chain. The link to
        // this "(" must be cut meanwhile, or the inner WriteChain would arrive here again without
        // end.
        const int32_t next = before->GetNextRaw();
        before->SetNextRaw(0);
        WriteChain(before->GetChainStart(), true, false);
        before->SetNextRaw(next);
        Write("." + Name(TJsName::MethodName) + "]");
      }
      WriteArguments(p, thisCall);
    } else if (p->IsSymbolChar('[')) {
      TReference *before = p->GetPrevious();
      // An indexed property is a call with its indexes, whatever its type;
      // so is the default property of a class of the programme (a framework
      // list's items are its own members, indexed as an array).
      const TProperty *indexed = ProgrammeDefaultProperty(p);
      // For a default property the source names no member, so the reader's name is added here:
      // List[3] with the reader GetItem becomes List.GetItem(3).
      if (indexed) {
        TReference *reader = indexed->GetEffectiveReader();
        auto *accessed = reader ? EntityAs<TDeclaration>(reader->GetChainEnd()->GetDeclaration()) : nullptr;
        auto *method = EntityAs<TFunctionHeader>(accessed);
        Write("." + (method ? MethodMemberName(method)
                            : JsIdentifier((accessed ? accessed : indexed)->GetTargetName(false, false))));
      }
      if (indexed || (before && before->IsIndexedProperty())) {
        Write("(");
        for (int32_t i = 0; i < p->GetArgumentCount(); ++i) {
          if (i > 0)
            Write(",");
          WriteExpression(p->GetArgument(i));
        }
        Write(")");
      } else if (before && IsStringPart(before)) {
        // Strings count from 1 in the source and from 0 in the script, so S[1] is written
        // S.charAt(1-1).
        Write(".charAt(");
        for (int32_t i = 0; i < p->GetArgumentCount(); ++i) {
          if (i > 0)
            Write(",");
          WriteExpression(p->GetArgument(i));
        }
        Write("-1)");
      } else {
        // Static arrays are stored from index 0: the low bound is taken
        // off each index.
        TTypeDeclaration *type = before ? BaseType(before->GetPartType()) : nullptr;
        for (int32_t i = 0; i < p->GetArgumentCount(); ++i) {
          auto *array = EntityAs<TArrayTypeDeclaration>(type);
          std::string low = "0";
          if (array && i < EntityListCount(array->GetDimensions()))
            low = ArrayLowBound(array->GetDimensions()->Item<TCodeEntity>(i));
          // Each index gets its own pair of brackets, as an array of several dimensions is an
          // array of arrays in script. For array[1..3, 0..4] the element A[i, j] is written
          // A[i-(1)][j].
          Write("[");
          WriteExpression(p->GetArgument(i));
          // The bound is bracketed because it may be negative: with a low bound of -2 the text is
          // i-(-2), whereas two minus signs in a row would read as a decrement.
          if (low != "0")
            Write("-(" + low + ")");
          Write("]");
          if (array && i + 1 >= EntityListCount(array->GetDimensions()))
            type = BaseType(array->GetElementType());
        }
      }
    } else if (p->HasNoName()) {
      if (p->GetArgumentCount() == 1) {
        Write("(");
        WriteExpression(p->GetArgument(0));
        Write(")");
      }
    } else {
      TCodeEntity *declaration = p->GetDeclaration();
      const bool implicitSelf = p->IsImplicitSelfMember();
      // Exactly one prefix is written, and the first that applies wins. The name for a "with"
      // object is considered for the first part only, since later parts are already attached to
      // what stands before them.
      if (const std::string object = p == part ? WithObjectName(p) : std::string(); !object.empty()) {
        Write(object + ".");
      } else if (implicitSelf) {
        ++FSelfUses;
        Write(Name(TJsName::Self) + ".");
      } else if (FValueMethodDepth > 0 && IsValueSelfField(p)) {
        Write(std::string(ValueSelfName) + ".");
      } else if (afterClass) {
        Write(".prototype.");
      } else if (dot) {
        Write(".");
      }
      afterClass = false;
      auto *header = EntityAs<TFunctionHeader>(declaration);
      auto *property = EntityAs<TProperty>(declaration);
      if (p->IsSelf() && FValueMethodDepth > 0) {
        Write(std::string(ValueSelfName));
      } else if (p->IsSelf()) {
        ++FSelfUses;
        Write(Name(TJsName::Self));
      } else if (p->IsResultReference()) {
        // The result variable is unwrapped on the spot, by the state of the innermost routine on
        // the FResultWrapped stack. A result passed on to a var or out parameter keeps its
        // wrapper, under the same rule as in NeedsUnwrapping.
        ++FResultUses;
        Write(Name(TJsName::Result));
        if (!FResultWrapped.empty() && FResultWrapped.back() && (FForceUnwrap || !PassedToVarParameter(p)))
          Write("." + Name(TJsName::WrapperValue));
      } else if (p->IsInherited()) {
        // An inherited method is fetched from the parent's prototype, as asking the object itself
        // would find the overriding one. A class without a parent falls back on the script's
        // Object.
        TClassDeclaration *parent = ParentClassOf(EnclosingMethodClass(p));
        Write((parent ? JsIdentifier(parent->GetTargetName(false, false)) : std::string("Object")) + ".prototype");
        if (!p->GetNext() || !wholeChain) {
          // A bare "inherited": the parent's method of the same name with
          // the method's own parameters.
          if (TFunctionHeader *method = EnclosingMethod(p)) {
            // In a method Paint(C) whose parent is TBase this gives
            // TBase.prototype.Paint.call(Self,C), where Paint stands for the method's member name.
            // Without ".call" the parent's method would run with the prototype as its object.
            Write("." + MethodMemberName(method) + ".call(" + Name(TJsName::Self));
            ++FSelfUses;
            const TNamedEntityList *parameters = method->GetParameters();
            for (int32_t i = 0; i < EntityListCount(parameters); ++i)
              Write("," + JsIdentifier(parameters->Item<TDeclaration>(i)->GetTargetName(false, false)));
            Write(")");
          }
          return;
        }
        // The method named next has to be called on Self, so the flag is handed to the following
        // part.
        nextThisCall = true;
      } else if (p->IsConstructorCallOnClass() && p->IsClassReferenceValue()) {
        // The class is found at run time by the name its prototype holds.
        Write("eval(\"" + Name(TJsName::CreatePrefix) + "\"+" + JsIdentifier(p->GetTargetName(false, false)) +
              (NeedsUnwrapping(p) ? "." + Name(TJsName::WrapperValue) : std::string()) + ".prototype." +
              Name(TJsName::ClassNameMember) + ")()");
        if (!wholeChain)
          break;
        // The unwrapping is already inside the text above, so "continue" skips the one at the end
        // of the loop. It also skips the lines that update the flags, which is why they are set
        // here.
        dot = true;
        thisCall = false;
        continue;
      } else if (p->IsConstructorCallOnClass()) {
        auto *type = p->GetDeclaration<TClassDeclaration>();
        // An external class descending from TArray is the script's own array, so an empty literal
        // is the whole creation and the constructor's name and arguments are not written.
        if (type && type->IsExternal() && type->IsOrDescendsFrom("TArray")) {
          Write("[]");
          return;
        }
        // Calling the class's creating function yields the object, and the constructor follows as
        // the next part of the chain, called on that object. For a JObject class the bare object
        // is all there is, and the chain ends.
        Write(Name(TJsName::CreatePrefix) + JsIdentifier(p->GetTargetName(false, false)) + "()");
        if (type && type->IsJObject())
          return;
      } else if (header) {
        // Methods of the programme's classes go by their member name. External ones and routines
        // outside a class keep their target name, which is what the script environment knows them
        // by.
        const bool member = header->FindOwner<TClassDeclaration>() && !header->IsExternal() &&
                            !p->IsExternal();
        Write(member ? MethodMemberName(header) : JsIdentifier(p->GetTargetName(false, false)));
        if (thisCall)
          Write(".call");
        const bool argumentsFollow = p->GetNext() && p->GetNext()->IsSymbolChar('(');
        // A routine named where a procedural value goes is the value, as
        // with "@".
        const bool routineValue = !argumentsFollow && !p->GetNext() && ProceduralTarget(p->GetChainStart());
        // Pascal calls a routine by its name alone, but in script the name would be the function
        // itself, so brackets are added here. They are left out when the source has them next,
        // when the routine is wanted as a value or address, and in a type reference. If brackets
        // do follow, thisCall is passed on so that Self still goes into them.
        if (!argumentsFollow && !routineValue && !p->GetChainStart()->IsAddressOf() && !p->IsTypeReference())
          WriteArguments(p, thisCall);
        else
          nextThisCall = thisCall;
      } else if (property) {
        if (p->IsExternal()) {
          Write(JsIdentifier(p->GetTargetName(false, false)));
        } else {
          // A property is being assigned only if it is the last part of the target. In A.B := x
          // the part B is written through its writer, while A, should it be a property, is read.
          auto *assignment = EntityAs<TAssignment>(p->GetChainStart()->GetParent());
          const bool target = assignment && assignment->GetTarget() &&
                              SameEntity(assignment->GetTarget()->GetChainEnd(), p);
          // Reading Size through a method GetSize gives GetSize(), while assigning to it gives the
          // writer's name. A property backed by a field becomes that field.
          TReference *accessor = target ? property->GetEffectiveWriter() : property->GetEffectiveReader();
          auto *accessed = accessor ? EntityAs<TDeclaration>(accessor->GetChainEnd()->GetDeclaration()) : nullptr;
          // A virtual accessor is the member its introducing method names.
          if (auto *method = EntityAs<TFunctionHeader>(accessed))
            Write(MethodMemberName(method));
          else
            Write(JsIdentifier(accessed ? accessed->GetTargetName(false, false) : p->GetTargetName(false, false)));
          if (auto *field = EntityAs<TContainerDeclaration>(accessed); field && !accessed->Is<TFunctionHeader>()) {
            if (IsWrapped(field))
              Write("." + Name(TJsName::WrapperValue));
          } else if (!target && accessed && !property->HasParameters()) {
            // The reader of a property with parameters gets its brackets from the indexes that
            // follow in the chain, so empty ones are added only for a property without any.
            Write("()");
          }
        }
      } else if (p->IsClassTypeName()) {
        Write(JsIdentifier(p->GetTargetName(false, false)));
        afterClass = true;
      } else if (const std::string caught = ExceptionVariableName(declaration); !caught.empty()) {
        Write(caught);
      } else {
        Write(JsIdentifier(p->GetTargetName(false, false)));
      }
    }
    // This comes after the name and before any further part, so a wrapped variable X followed by a
    // field F reads the value first and then the field. For a dereference this is the only text
    // written.
    if (NeedsUnwrapping(p))
      Write("." + Name(TJsName::WrapperValue));
    // The flag holds for one part only; a part that wants it to last longer has to set
    // nextThisCall again.
    thisCall = nextThisCall;
    if (!wholeChain)
      break;
    dot = true;
  }
}

} // namespace bravel::compiler::codegen
