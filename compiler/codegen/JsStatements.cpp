// JavaScript for routines and statements.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsTypes.h"
#include "compiler/codegen/PascalCodeGenerator.h"
#include "compiler/codegen/Messages.h"
#include "compiler/model/Diagnostics.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeChecker.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/TypeEntities.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <cctype>
#include <optional>

namespace bravel::compiler::codegen {

using namespace model;

// Returns true when the body's last written statement has already left the routine, so that
// WriteOneRoutine adds no closing return. A block without a body, or one asked for its
// declarations alone, gives false. Nested routines are written before the statements, inside the
// text of the routine that holds them.
bool TJScriptCodeGenerator::WriteBlock(const std::string &indent, TBlock *block, bool withStatements) {
  if (!block)
    return false;
  const TNamedEntityList *types = block->GetTypes();
  for (int32_t i = 0; i < EntityListCount(types); ++i)
    WriteTypeSupport(indent, EntityAs<TTypeDeclaration>(types->GetItem(i)));
  // Constants first: a variable's initialiser may use them (array bounds),
  // and they never use variables.
  WriteConstants(indent, block);
  WriteVariables(indent, block);
  const TNamedEntityList *functions = block->GetFunctions();
  for (int32_t i = 0; i < EntityListCount(functions); ++i)
    WriteRoutine(indent, EntityAs<TFunctionHeader>(functions->GetItem(i)));
  if (!withStatements || !block->GetBody())
    return false;
  return WriteStatement(indent, block->GetBody());
}

// Writes the header's overloads first and the header itself last. An overload is taken when it
// agrees with the header on being a mere declaration or not, so a routine with a body does not
// bring in overloads that have none.
void TJScriptCodeGenerator::WriteRoutine(const std::string &indent, TFunctionHeader *header) {
  if (!header)
    return;
  if (TCodeEntityList *overloads = header->GetOverloads())
    for (int32_t i = 0; i < overloads->GetCount(); ++i) {
      auto *overload = EntityAs<TFunctionHeader>(overloads->GetItem(i));
      if (overload && overload->IsDeclarationOnly() == header->IsDeclarationOnly())
        WriteOneRoutine(indent, overload);
    }
  WriteOneRoutine(indent, header);
}

// The text is gathered in a buffer of its own and handed on when the routine is complete, because
// whether the lines that declare the result and Self are needed is known only after the body has
// been written. A routine that is unused, external or merely declared writes nothing.
void TJScriptCodeGenerator::WriteOneRoutine(const std::string &indent, TFunctionHeader *header) {
  if (header->GetUsage() != TDeclaration::Used || header->IsExternal() || header->IsDeclarationOnly())
    return;
  // Top level here means not inside another routine's body. It decides whether the count of Self
  // uses starts afresh and whether the end of the routine is reported through EndOfRoutine.
  const bool topLevel = !header->FindOwner<TFunctionBody>();
  const int32_t savedResult = FResultUses, savedSelf = FSelfUses;
  FResultUses = 0;
  if (topLevel)
    FSelfUses = 0;
  // The enclosing routine's buffer and unfinished line are set aside here and put back by finish.
  // For a nested routine finish then appends to the enclosing buffer, behind the enclosing
  // prologue, so the positions already kept in the outer selfLine and resultLine still hold.
  auto savedBuffer = std::move(FLineBuffer);
  const std::string savedLine = std::move(FCurrentLine);
  FCurrentLine.clear();
  FLineBuffer = std::make_unique<std::vector<std::string>>();
  const int32_t lineBefore = LineCount();
  FRoutines.push_back(header);
  bool resultWrapped = false;
  // A result that is handed to a var parameter anywhere in the block must live in a holder object,
  // since a script passes plain values by value and the callee's change would be lost. This has to
  // be settled before the first line is written, because it shapes the declaration and each later
  // use through ResultValue.
  if (header->GetFunctionKind() == TFunctionKind::Function && header->GetBlock())
    resultWrapped = header->GetBlock()->FindFirst([](TCodeEntity *entity) {
      auto *reference = EntityAs<TReference>(entity);
      return reference && reference->IsResultReference() && PassedToVarParameter(reference);
    }) != nullptr;
  FResultWrapped.push_back(resultWrapped);
  int32_t selfLine = -1, resultLine = -1;

  // Undoes the state set up above and passes the buffered lines on. It has to run on success and
  // on failure alike: otherwise the entries pushed on FRoutines and FResultWrapped would remain,
  // and later output would still land in this routine's buffer.
  auto finish = [&] {
    FRoutines.pop_back();
    FResultWrapped.pop_back();
    std::unique_ptr<std::vector<std::string>> lines = std::move(FLineBuffer);
    if (!FCurrentLine.empty())
      lines->push_back(FCurrentLine);
    if (FOptions.Optimize) {
      // The declaration itself counts as one use, so a count of 1 means nothing else mentions the
      // result. This is the case when the whole body is Result := 5 and becomes "return 5;". The
      // line is emptied, not removed, so the lines after it keep the numbers already recorded for
      // them.
      if (resultLine >= 0 && FResultUses == 1)
        (*lines)[size_t(resultLine)].clear();
      if (topLevel && selfLine >= 0 && FSelfUses == 1)
        (*lines)[size_t(selfLine)].clear();
    }
    FResultUses = savedResult;
    FSelfUses = savedSelf;
    FLineBuffer = std::move(savedBuffer);
    FCurrentLine = savedLine;
    const int32_t count = LineCount();
    // The lines were counted once while they were buffered. The count is put back to the routine's
    // start for the replay and then set to the value reached before, so nothing is counted twice
    // and the empty lines dropped from compact output make no difference.
    SetLineCount(lineBefore);
    for (size_t i = 0; i < lines->size(); ++i) {
      // The last text has no line end of its own when the routine ended
      // inside a packed line.
      const std::string &text = (*lines)[i];
      if (FCompactOutput && text.empty())
        continue;
      WriteLn(text);
    }
    SetLineCount(count);
  };

  try {
    // A method of a record or another value type is a routine of its own
    // that takes the receiver first.
    const bool valueMethod = ValueMethodOwner(header) != nullptr;
    std::string name = JsIdentifier(header->GetTargetName(false, false));
    if (valueMethod) {
      name = JsValueMethodName(header);
      // The receiver of a plain value arrives by value: the new value
      // would not reach the caller (a record is copied into its receiver
      // object). Reported at the first assignment.
      if (!ValueMethodOwner(header)->Is<TRecordDeclaration>() && AssignsSelf(header))
        if (TFunctionBody *body = header->GetBody())
          if (TCodeEntity *assignment = body->FindFirst([](TCodeEntity *entity) {
                auto *statement = EntityAs<TAssignment>(entity);
                TReference *target = statement ? statement->GetTarget() : nullptr;
                // Only an assignment to Self as a whole is looked for. In Self.X := 1 the target
                // has a next part, so it does not match.
                return target && target->IsSelf() && !target->GetNext();
              }))
            assignment->Error(FillIn(messages::ValueSelfAssigned, header->GetName()),
                              assignment->GetSourcePosition(), &MakeDiagnostic<TGeneratorError>);
    } else if (TReference *owner = header->GetOwnerReference()) {
      auto *ownerType = EntityAs<TDeclaration>(owner->GetChainEnd()->GetDeclaration());
      name = (ownerType ? JsIdentifier(ownerType->GetTargetName(false, false)) : JsIdentifier(owner->GetName())) + Name(TJsName::Separator) + name;
    }
    // The receiver takes the first place in the parameter list, so the declared parameters each
    // move one place to the right. A class method has no receiver and keeps its list as it is.
    std::string parameters = valueMethod && !header->IsClassMethod() ? std::string(ValueSelfName) : std::string();
    const TNamedEntityList *list = header->GetParameters();
    for (int32_t i = 0; i < EntityListCount(list); ++i) {
      auto *parameter = EntityAs<TFunctionParameter>(list->GetItem(i));
      if (parameter)
        parameters += (parameters.empty() ? "" : ",") + JsIdentifier(parameter->GetTargetName(false, false));
    }
    Write(indent + "function " + name + "(" + parameters + "){");
    // A body given in JavaScript is copied as it stands: no Self or result is declared, no
    // parameter is copied and no return is added, so that code has to do all of this itself.
    if (header->IsJavaScript() && header->GetJavaScriptCode()) {
      NewLine();
      const TCodeEntityStrings *code = header->GetJavaScriptCode();
      for (int32_t i = 0; i < code->GetCount(); ++i) {
        if (!FPackLines) {
          WriteLn(Indent(indent, 1) + code->GetString(i));
          continue;
        }
        // Packed: a line comment still needs its line end.
        const std::string line = rtl::Trim(code->GetString(i));
        if (!line.empty())
          Write(line + (line.find("//") != std::string::npos ? std::string(LineEnd) : std::string(" ")));
      }
    } else {
      const std::string inner = Indent(indent, 1);
      const TFunctionKind kind = header->GetFunctionKind();
      // The debugger's lines: where the body's statements start (the last
      // prologue line, else the header's) and end (the closing brace).
      int32_t bodyLine = LineCount() - 1;
      NewLine();
      // The object is kept in a variable because a script gives "this" a new meaning inside a
      // nested function. The position in the buffer is remembered so that finish can empty the
      // line if the count stays at this single use.
      if (header->IsMethod()) {
        selfLine = int32_t(FLineBuffer->size());
        ++FSelfUses;
        WriteLn(inner + "var " + Name(TJsName::Self) + "=this;");
        bodyLine = LineCount() - 1;
      }
      if (kind == TFunctionKind::Function) {
        // InitialiserCall returns its text with the equals sign in front, so it is joined directly
        // to the name. The result therefore starts with its type's initial value even when the
        // body never assigns it.
        resultLine = int32_t(FLineBuffer->size());
        ++FResultUses;
        WriteLn(inner + "var " + Name(TJsName::Result) + InitialiserCall(DeclaredType(header), resultWrapped, true) +
                ";");
        bodyLine = LineCount() - 1;
      }
      // Parameters passed by value are given a copy of their own before the body runs, since
      // records and arrays are script objects that the caller still holds. Var and out parameters
      // are left alone, because the routine must change the caller's variable, and so are untyped
      // ones, which have no type to copy by.
      for (int32_t i = 0; i < EntityListCount(list); ++i) {
        auto *parameter = EntityAs<TFunctionParameter>(list->GetItem(i));
        if (!parameter || parameter->GetParameterMode() == TFunctionParameter::ModeVar ||
            parameter->GetParameterMode() == TFunctionParameter::ModeOut || !parameter->GetTypeReference())
          continue;
        TTypeDeclaration *type = DeclaredType(parameter);
        const bool wrapped = IsWrapped(parameter);
        const bool ownInitialiser = type && (IsRecordType(type) || IsStaticArrayType(type) || IsDynamicArrayType(type) ||
                                             IsMethodPointerType(type));
        const std::string p = JsIdentifier(parameter->GetTargetName(false, false));
        if (IsDynamicArrayType(type) && IsDeclaredInPlace(type)) {
          // An open array: the array handed over, copied for a value
          // parameter; its type has no initialiser of its own.
          const bool copied = parameter->GetParameterMode() != TFunctionParameter::ModeConst;
          // A value parameter p becomes "p=p.slice();". A const one is not copied and gets a line
          // only when it needs a holder object, which then refers to the caller's own array.
          if (copied || wrapped) {
            const std::string value = copied ? p + ".slice()" : p;
            WriteLn(inner + p + "=" + (wrapped ? "{" + Name(TJsName::WrapperValue) + ":" + value + "}" : value) + ";");
            bodyLine = LineCount() - 1;
          }
          continue;
        }
        // A simple value that needs no holder, such as a plain number, gets no line at all, as the
        // script has already passed it by value. A const record does come through here, unlike a
        // const open array.
        if (ownInitialiser || wrapped) {
          // A set object handed over stays the caller's: the routine
          // changes a copy.
          const bool setObject = IsSetType(type) && !BitSetShape(type);
          const std::string source = setObject ? Name(TJsName::DSet) + "(false," + p + ")" : p;
          WriteLn(inner + p + InitialiserCall(type, wrapped, true, source) + ";");
          bodyLine = LineCount() - 1;
        }
      }
      TCompoundStatement *statements = header->GetBlock() ? header->GetBlock()->GetBody() : nullptr;
      if (statements)
        statements->SetGeneratedLine(uint16_t(bodyLine));
      // Raises the depth for as long as the object lives. The destructor lowers it again even when
      // writing the body throws, which a plain decrement after the call would not do.
      struct TDepth {
        int32_t &Depth;
        explicit TDepth(int32_t &depth) : Depth(depth) { ++Depth; }
        ~TDepth() { --Depth; }
      };
      // The optional is filled only for a method of a value type. For other routines it stays
      // empty, and the depth is left as it was.
      std::optional<TDepth> inValueMethod;
      if (valueMethod)
        inValueMethod.emplace(FValueMethodDepth);
      const bool terminal = WriteBlock(inner, header->GetBlock(), true);
      inValueMethod.reset();
      // A closing return is needed only when control can still reach the end. A function gives
      // back its result and a constructor its object, while the other kinds simply run off the end
      // of the script function.
      if (!terminal) {
        if (kind == TFunctionKind::Function) {
          WriteLn(inner + "return " + ResultValue() + ";");
        } else if (kind == TFunctionKind::Constructor) {
          ++FSelfUses;
          WriteLn(inner + "return " + Name(TJsName::Self) + ";");
        }
      }
    }
    Write(indent + "}");
    if (TBlock *block = header->GetBlock(); block && block->GetBody() && !header->IsJavaScript())
      block->GetBody()->SetGeneratedEndLine(uint16_t(LineCount()));
    if (topLevel)
      EndOfRoutine(false);
    else
      NewLine();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// A double or single value is written in fpc's exponent form even when it
// holds a whole number, which the script's numbers cannot tell apart.
int RealKind(TExpression *value) {
  const TCodeEntity *type = value ? TTypeChecker::Unalias(value->GetResultType()) : nullptr;
  const auto *declaration = EntityAs<TDeclaration>(type);
  if (!declaration || !TTypeChecker::IsReal(type))
    return 0;
  const std::string name = rtl::LowerCase(declaration->GetName());
  if (name == "double" || name == "real")
    return 1;
  return name == "single" ? 2 : 0;
}

namespace {

// The operators whose results, taken modulo 2^32, depend only on their
// operands modulo 2^32.
bool OnlyRingOperators(const TExpression *expression) {
  for (int32_t i = 0; i < expression->GetTermCount(); ++i) {
    TCodeEntity *term = expression->GetTerm(i);
    if (const auto *op = EntityAs<TOperator>(term)) {
      const int code = op->GetCode();
      if (code != 9 && code != 10 && code != 11 && code != 12 && code != 13 && code != 18 && code != 19)
        return false;
    } else if (const auto *inner = EntityAs<TExpression>(term)) {
      if (!OnlyRingOperators(inner))
        return false;
    }
  }
  return true;
}

} // namespace

// A value for a variable of an integer type of 32 bits or less is cut to
// the type's bits, as fpc stores it; products of such values keep their low
// 32 bits exact.
std::string TJScriptCodeGenerator::WrappedValue(TTypeDeclaration *type, TExpression *value) {
  if (IsSetType(type) && value) {
    // The target's form decides how the set is written, not the value's own. A set constructor or
    // a call's result counts as a new object and is not copied again; only one held by a variable
    // or another such place is.
    const TSetForm form = SetFormOfType(type);
    std::string text = SetText(value, form);
    // A set object is copied when it comes from another holder: Include
    // and Exclude change it in place.
    TReference *single = value->GetSingleReference();
    const TSetForm natural = SetFormOfTerm(value);
    const bool held = single && !single->IsSetConstructorReference() && value->GetTermCount() == 1 &&
                      !EntityAs<TFunctionHeader>(single->GetChainEnd()->GetDeclaration());
    if (!form.Bits && natural.Known && !natural.Bits && held)
      text = Name(TJsName::DSet) + "(false," + text + ")";
    return text;
  }
  const TIntegerStore store = IntegerStoreOf(type);
  if (!value || store.Cut.empty())
    return ExpressionText(value);
  // A single value that fits the target's range needs no cut: a constant in
  // range, or a value of a type no wider than the target's.
  if (value->GetTermCount() < 2 && value->GetUnaryOperator() == TExpression::UnaryNone) {
    // For a Byte target the constant 200 lies within 0 to 255 and is written as it is, while 300
    // fails this test and goes on to the ones below.
    if (const std::optional<int64_t> constant = OrdinalConstant(value))
      if (*constant >= store.Low && *constant <= store.High)
        return ExpressionText(value);
    // The whole range of the source type must lie inside the target's. A Byte put into an Integer
    // passes; an Integer put into a Byte does not, nor does a Shortint, whose lower bound of -128
    // is below 0.
    const TIntegerStore from = IntegerStoreOf(TTypeChecker::Unalias(value->GetResultType()));
    if (!from.Cut.empty() && from.Low >= store.Low && from.High <= store.High)
      return ExpressionText(value);
    // A single value that is not an integer, such as a character, is left alone, since a numeric
    // cut would change what it is.
    if (!TTypeChecker::IsInteger(TTypeChecker::Unalias(value->GetResultType())))
      return ExpressionText(value);
  }
  // A script number is exact only up to 2^53, and a product such as 2147483647 * 2147483647 goes
  // beyond that, so cutting the finished result would be too late. The flag is raised only while
  // this value's text is made and then returns to its former state, as the call may itself come
  // from within another value.
  const bool saved = FWrap32;
  FWrap32 = OnlyRingOperators(value);
  const std::string text = "(" + ExpressionText(value) + ")" + store.Cut;
  FWrap32 = saved;
  return text;
}

bool TJScriptCodeGenerator::IsRealValue(TExpression *value) { return RealKind(value) != 0; }

// Only double and single values go through _FloatText, the single ones with two further arguments.
// The type decides, not the number, so a Double that holds 2 is converted too.
std::string TJScriptCodeGenerator::WrittenValue(TExpression *value) {
  switch (RealKind(value)) {
  case 1:
    return "_FloatText(" + ExpressionText(value) + ")";
  case 2:
    return "_FloatText(" + ExpressionText(value) + ",9,2)";
  default:
    return ExpressionText(value);
  }
}

// Each call counts as a use of the result and so keeps its declaration from being emptied by
// finish. Call it only when the text is really written. A wrapped result is reached through the
// holder's value member.
std::string TJScriptCodeGenerator::ResultValue() {
  ++FResultUses;
  const bool wrapped = !FResultWrapped.empty() && FResultWrapped.back();
  return Name(TJsName::Result) + (wrapped ? "." + Name(TJsName::WrapperValue) : std::string());
}

// In comma mode the statement stands inside the head of a for loop, where a semicolon would end
// the step part. The commas between such statements are written by the compound statement instead.
void TJScriptCodeGenerator::StatementEnd() {
  if (!FCommaMode)
    WriteLn(";");
}

namespace {

// A break that leaves a loop around the statement, not one inside it.
bool BreaksOutOf(TCodeEntity *statement) {
  return statement->FindFirst([statement](TCodeEntity *entity) {
    if (!entity->Is<TBreakStatement>())
      return false;
    TCodeEntity *loop = entity->FindEnclosingLoop();
    return !loop || !loop->IsInside(statement);
  }) != nullptr;
}

// Two chains name the same thing: the same names resolving to the same
// declarations, with no arguments or indexes.
bool SameChain(TReference *a, TReference *b) {
  for (; a && b; a = a->GetNext(), b = b->GetNext()) {
    if (a->GetArgumentCount() > 0 || b->GetArgumentCount() > 0 || a->IsSymbolChar('(') || a->IsSymbolChar('['))
      return false;
    if (!rtl::SameText(a->GetName(), b->GetName()) || !SameEntity(a->GetDeclaration(), b->GetDeclaration()))
      return false;
  }
  return !a && !b;
}

// Gives the reference a term consists of, directly or as an expression around it, and null for
// anything else. A sign rules the term out, since -x is not x.
TReference *SingleReferenceTerm(TCodeEntity *term) {
  if (auto *expression = EntityAs<TExpression>(term))
    return expression->GetUnaryOperator() == TExpression::UnaryNone ? expression->GetSingleReference() : nullptr;
  return EntityAs<TReference>(term);
}

// The assignment is the last thing its routine does: last in every
// enclosing compound statement (or followed only by an exit), inside
// branches of if and case statements only, up to the routine's block.
bool IsLastInRoutine(TStatement *statement) {
  TCodeEntity *at = statement;
  for (TCodeEntity *parent = at->GetParent(); parent; at = parent, parent = parent->GetParent()) {
    if (parent->Is<TBlock>())
      return parent->GetParent() && parent->GetParent()->Is<TFunctionBody>();
    if (auto *compound = EntityAs<TCompoundStatement>(parent)) {
      const TCodeEntityList *statements = compound->GetStatements();
      const int32_t position = statements->IndexOf(at);
      for (int32_t i = position + 1; i < statements->GetCount(); ++i) {
        auto *later = EntityAs<TReturnStatement>(statements->GetItem(i));
        if (!later || later->GetValue())
          return false;
      }
      continue;
    }
    if (parent->Is<TIf>() || parent->Is<TCaseSelector>() || parent->Is<TCase>())
      continue;
    return false;
  }
  return false;
}

// The one assignment of a branch: the branch itself, or the only statement
// of a compound branch.
TAssignment *OnlyAssignment(TStatement *branch) {
  if (auto *assignment = EntityAs<TAssignment>(branch))
    return assignment;
  auto *compound = EntityAs<TCompoundStatement>(branch);
  if (!compound || EntityListCount(compound->GetStatements()) != 1)
    return nullptr;
  return EntityAs<TAssignment>(compound->GetStatements()->GetItem(0));
}

bool IsEmptyCompound(TStatement *statement) {
  auto *compound = EntityAs<TCompoundStatement>(statement);
  while (compound) {
    if (EntityListCount(compound->GetStatements()) == 0)
      return true;
    compound = EntityAs<TCompoundStatement>(compound->GetStatements()->GetItem(0));
  }
  return false;
}

} // namespace

// Pairs the statement's source line with the present output line, under the name of the unit that
// encloses it. It has to be called before the statement's text is written, while LineCount still
// stands at the line where that text begins.
void TJScriptCodeGenerator::RecordStatementLine(TStatement *statement) {
  // Text taken as a value has no line of its own, packed lines are not
  // the lines counted, and a compound statement is its statements' lines.
  // A routine's lines held back until it ends are counted as written.
  if (FNoBreakDepth > 0 || FCompactOutput || statement->IsImplicit() || statement->Is<TCompoundStatement>())
    return;
  for (TCodeEntity *holder = statement->GetParent(); holder; holder = holder->GetParent())
    if (auto *unit = EntityAs<TUnit>(holder)) {
      FStatementLines.push_back({FOutputName, unit->GetName(), statement->GetStartLine(), LineCount()});
      return;
    }
}

// Returns true when control surely does not go past the statement because a return was written.
// The callers then leave out what would follow: a break in a switch, the routine's closing return.
// False is the cautious answer and costs at most an unreachable line, which is why raise, break
// and the loops give it.
bool TJScriptCodeGenerator::WriteStatement(const std::string &indent, TStatement *statement) {
  if (!statement || statement->IsSuppressed())
    return false;
  RecordStatementLine(statement);
  const bool simple = statement->Is<TFunctionCall>() || statement->Is<TAssignment>() ||
                      statement->Is<TReturnStatement>() || statement->Is<TCompoundStatement>();
  if (!simple)
    MarkStartLine(statement);
  switch (statement->GetEntityKind()) {
  case TEntityKind::CompoundStatement: {
    const TCodeEntityList *statements = static_cast<TCompoundStatement *>(statement)->GetStatements();
    for (int32_t i = 0; i < EntityListCount(statements); ++i) {
      // Comma mode is set for the step of a while loop, where statements a and b must come out as
      // "a,b".
      if (i > 0 && FCommaMode)
        Write(",");
      // What follows a statement that has left the routine can never run, so the rest of the list
      // is not written.
      if (WriteStatement(indent, statements->Item<TStatement>(i)))
        return true;
    }
    return false;
  }
  case TEntityKind::RaiseStatement: {
    TExpression *value = static_cast<TRaiseStatement *>(statement)->GetException();
    if (value) {
      Write(indent + "throw ");
      WriteExpression(value);
      WriteLn(";");
    } else {
      // A raise without a value throws the caught exception again. ExceptObject is the catch
      // variable written by WriteTry and exists only inside such a handler, so outside one null is
      // thrown.
      WriteLn(indent + (FExceptDepth > 0 ? "throw ExceptObject;" : "throw null;"));
    }
    return false;
  }
  case TEntityKind::GotoStatement:
    // Scripts have no jump to a label: the statement is reported where it
    // stands and nothing is written.
    statement->Error(messages::GotoNotSupported, statement->GetSourcePosition(), &MakeDiagnostic<TGeneratorError>);
    return false;
  case TEntityKind::BreakStatement:
    WriteLn(indent + "break;");
    return false;
  case TEntityKind::ContinueStatement:
    WriteLn(indent + "continue;");
    return false;
  case TEntityKind::Assignment:
    return WriteAssignment(indent, statement, nullptr, nullptr);
  case TEntityKind::ReturnStatement:
    WriteReturn(indent, statement);
    return true;
  case TEntityKind::FunctionCall:
    return WriteCall(indent, statement);
  case TEntityKind::With: {
    auto *with = static_cast<TWith *>(statement);
    const TCodeEntityList *objects = with->GetExpressions();
    // Optimised: the objects are held in variables of the routine and the
    // members reached through them, which scripts run far faster than a
    // script "with". Only where no other with statement encloses this one
    // or lies inside it, so that a member's object index names this one's.
    if (FOptions.Optimize && Programme() && Programme()->GetOptimize() && !with->FindOwner<TWith>() &&
        !with->GetBody()->FindFirst([](TCodeEntity *entity) { return entity->Is<TWith>(); }) &&
        EntityListCount(objects) > 0 && !with->GetBody()->Is<TWith>()) {
      // An object after the first may be a member of the ones before it.
      std::vector<std::string> &names = FWithObjects[with];
      for (int32_t i = 0; i < EntityListCount(objects); ++i) {
        const std::string value = ExpressionText(objects->Item<TExpression>(i));
        names.push_back("$W" + std::to_string(++FTemporaries));
        WriteLn(indent + "var " + names.back() + "=" + value + ";");
      }
      const bool terminal = WriteStatement(indent, with->GetBody());
      FWithObjects.erase(with);
      return terminal;
    }
    // One script "with" is opened for each object, in the order of the source. The last object is
    // therefore the innermost, and its members are found before those of the objects ahead of it.
    for (int32_t i = 0; i < EntityListCount(objects); ++i) {
      Write(indent + "with(");
      WriteExpression(objects->Item<TExpression>(i));
      WriteLn("){");
    }
    WriteStatement(Indent(indent, 1), with->GetBody());
    for (int32_t i = 0; i < EntityListCount(objects); ++i)
      Write(indent + "}");
    NewLine();
    // Whether the body returned is not passed on here, unlike in the optimised form above. At
    // worst a return that is never reached follows.
    return false;
  }
  // Written as a for loop so that the step also runs after a continue, which in a script's while
  // loop would skip anything placed at the end of the body.
  case TEntityKind::While: {
    auto *loop = static_cast<TWhile *>(statement);
    Write(indent + "for(;");
    WriteExpression(loop->GetCondition());
    Write(";");
    if (TCompoundStatement *step = loop->GetIncrement()) {
      // The step is written as part of the loop's head: the raised depth keeps RecordStatementLine
      // from giving it a line of its own, and comma mode keeps StatementEnd from ending it. The
      // former mode is restored afterwards, since the body needs its semicolons.
      ++FNoBreakDepth;
      const bool comma = FCommaMode;
      FCommaMode = true;
      WriteStatement("", step);
      FCommaMode = comma;
      --FNoBreakDepth;
    }
    WriteLn("){");
    WriteStatement(Indent(indent, 1), loop->GetStatement());
    WriteLn(indent + "}");
    return false;
  }
  // The condition says when to stop, so it is negated, and it is tested before the first pass.
  // Repeat below negates it as well but tests after the body, which therefore runs at least once.
  case TEntityKind::DoUntil: {
    auto *loop = static_cast<TDoUntil *>(statement);
    Write(indent + "while(!(");
    WriteExpression(loop->GetCondition());
    WriteLn(")){");
    WriteStatement(Indent(indent, 1), loop->GetStatement());
    WriteLn(indent + "}");
    return false;
  }
  case TEntityKind::Repeat: {
    auto *loop = static_cast<TRepeat *>(statement);
    WriteLn(indent + "do{");
    WriteStatement(Indent(indent, 1), loop->GetStatement());
    Write(indent + "}while(!(");
    WriteExpression(loop->GetCondition());
    WriteLn("));");
    return false;
  }
  case TEntityKind::DoWhile: {
    auto *loop = static_cast<TDoWhile *>(statement);
    WriteLn(indent + "do{");
    WriteStatement(Indent(indent, 1), loop->GetStatement());
    Write(indent + "}while(");
    WriteExpression(loop->GetCondition());
    WriteLn(");");
    return false;
  }
  case TEntityKind::For:
    WriteFor(indent, statement);
    return false;
  case TEntityKind::If:
    return WriteIf(indent, statement);
  case TEntityKind::Case:
    return WriteCase(indent, statement);
  case TEntityKind::TryStatement:
    WriteTry(indent, statement);
    return false;
  default:
    return false;
  }
}

// Writes a counting loop whose bound is held fixed. With a variable n as the end, "for i := 1 to
// n" becomes "for(i=1,$T1=n;i<=$T1;i++){", so changes to n in the body do not alter the number of
// passes.
void TJScriptCodeGenerator::WriteFor(const std::string &indent, TStatement *statement) {
  auto *loop = static_cast<TFor *>(statement);
  const std::string variable = ReferenceText(loop->GetVariable(), true, false);
  const std::string start = ExpressionText(loop->GetStart());
  std::string finish = ExpressionText(loop->GetFinish());
  // The end is evaluated once, before the first pass, unless it is a plain
  // number.
  bool number = !finish.empty();
  for (const char c : finish)
    number = number && (std::isdigit(static_cast<unsigned char>(c)) || c == '-');
  std::string init = variable + "=" + start;
  if (!number) {
    const std::string temporary = "$T" + std::to_string(++FTemporaries);
    WriteLn(indent + "var " + temporary + ";");
    init += "," + temporary + "=" + finish;
    finish = temporary;
  }
  const bool up = loop->IsAscending();
  // A character counts through its code.
  const bool character = IsStringPart(loop->GetVariable()->GetChainEnd());
  // Adding 1 to a string would append to it, so the step goes by way of the code: "a" has code 97,
  // and 98 gives "b".
  const std::string step = character ? variable + "=String.fromCharCode(" + variable + ".charCodeAt(0)" +
                                           (up ? "+1)" : "-1)")
                                     : variable + (up ? "++" : "--");
  WriteLn(indent + "for(" + init + ";" + variable + (up ? "<=" : ">=") + finish + ";" + step + "){");
  WriteStatement(Indent(indent, 1), loop->GetStatement());
  WriteLn(indent + "}");
}

// Sets the flag of each try-finally body that the return is about to leave. Flags recorded at
// another routine depth are skipped, because a return in a nested routine does not leave the
// enclosing routine's try. With two open flags the line reads "$X1=$X2=true;", and both finally
// parts then return the result again.
void TJScriptCodeGenerator::RaiseExitFlags(const std::string &indent) {
  std::string flags;
  for (const auto &[depth, name] : FExitFlags)
    if (depth == FRoutines.size())
      flags += name + "=";
  if (!flags.empty())
    WriteLn(indent + flags + "true;");
}

// The value is first stored in the result and then returned from there, so that a finally part on
// the way out sees it and may still change it. The flags have to be raised between the two steps,
// as nothing after the return would run.
void TJScriptCodeGenerator::WriteReturn(const std::string &indent, TStatement *statement) {
  TExpression *value = static_cast<TReturnStatement *>(statement)->GetValue();
  if (value) {
    TReference *single = value->GetSingleReference();
    // For exit(Result) the assignment is left out, since it would only store the result in itself.
    // Result.X is another value and is assigned.
    if (!(single && single->IsResultReference() && !single->GetNext())) {
      TFunctionHeader *routine = FRoutines.empty() ? nullptr : FRoutines.back();
      Write(indent + ResultValue() + "=");
      Write(WrappedValue(routine ? DeclaredType(routine) : nullptr, value));
      WriteLn(";");
    }
    RaiseExitFlags(indent);
    WriteLn(indent + "return " + ResultValue() + ";");
    return;
  }
  // Only the innermost routine decides, since the loop ends after its first pass. A constructor
  // raises no exit flags because WriteTry creates them for functions alone.
  for (auto routine = FRoutines.rbegin(); routine != FRoutines.rend(); ++routine) {
    const TFunctionKind kind = (*routine)->GetFunctionKind();
    if (kind == TFunctionKind::Function) {
      RaiseExitFlags(indent);
      WriteLn(indent + "return " + ResultValue() + ";");
      return;
    }
    if (kind == TFunctionKind::Constructor) {
      ++FSelfUses;
      WriteLn(indent + "return " + Name(TJsName::Self) + ";");
      return;
    }
    break;
  }
  WriteLn(indent + "return;");
}

// Tries the standard routines that need a script form of their own, then a procedural variable,
// and finally writes the expression as a plain call. Each special form asks for an external
// header, or leaves the matter to a helper that says whether it wrote the statement, so a
// programme's own routine named Inc is called normally. The answer is false throughout, since a
// call does not end the routine.
bool TJScriptCodeGenerator::WriteCall(const std::string &indent, TStatement *statement) {
  TExpression *expression = static_cast<TFunctionCall *>(statement)->GetExpression();
  TReference *call = expression ? expression->GetSingleReference() : nullptr;
  // SetLength of a typed array puts a new array of the new length in its
  // place: the old elements kept, the new ones zero.
  if (call && !call->HasPrevious() && rtl::SameText(call->GetName(), "SetLength")) {
    auto *header = EntityAs<TFunctionHeader>(call->GetDeclaration());
    // The argument list is the part of the chain after the name. It must hold exactly a target and
    // one length; calls with more lengths are left to WriteSetLengths below.
    TReference *arguments = call->GetNext();
    TExpression *target = arguments && arguments->IsSymbolChar('(') && arguments->GetArgumentCount() == 2
                              ? arguments->GetArgument(0)
                              : nullptr;
    TReference *single = target ? target->GetSingleReference() : nullptr;
    const std::string typed =
        single ? TypedArrayName(BaseType(single->GetChainEnd()->GetResolvedType(true))) : std::string();
    if (header && header->IsExternal() && !typed.empty() && !arguments->GetNext()) {
      // The text stands on the left of an assignment as well as inside the call, so it must name
      // the variable's value and not the holder object a var parameter would otherwise be given.
      // The flag is put back before the length is written, as that is an ordinary value.
      const bool saved = FForceUnwrap;
      FForceUnwrap = true;
      const std::string text = ExpressionText(target);
      FForceUnwrap = saved;
      Write(indent + text + "=_TypedLength(" + text + "," + ExpressionText(arguments->GetArgument(1)) + "," + typed +
            ")");
      StatementEnd();
      return false;
    }
    // Any other array of the programme: a new script array whose new
    // elements start as the element type's own value (an empty string, a
    // new record), never a zero shared by every type.
    TTypeDeclaration *arrayType = single ? BaseType(single->GetChainEnd()->GetResolvedType(true)) : nullptr;
    const auto *array = EntityAs<TArrayTypeDeclaration>(arrayType);
    TTypeDeclaration *element =
        array && IsDynamicArrayType(arrayType) && !arrayType->IsExternal() && EntityListCount(array->GetDimensions()) <= 1
            ? BaseType(array->GetElementType())
            : nullptr;
    if (header && header->IsExternal() && typed.empty() && element && !arguments->GetNext()) {
      // InitialiserCall puts an equals sign in front of its text, which is cut off here. A literal
      // such as 0 can be shared and is passed as it is. Anything else is passed as a function that
      // makes a new value, for otherwise all new elements of an array of records would be one and
      // the same object.
      const std::string made = InitialiserCall(element, false, true).substr(1);
      const bool literal = !made.empty() && (made == "null" || made == "false" || made == "\"\"" || made == "''" ||
                                             std::isdigit(static_cast<unsigned char>(made[0])) || made[0] == '-');
      const std::string make = literal ? made : "function(){return " + made + "}";
      // Structured elements bring along a function that makes a copy of one element through the
      // type's initialiser. For other elements the argument is left out.
      const std::string copy = IsStructuredType(element) ? ",function(e){return " + InitialiserName(element) + "(false,e)}"
                                                         : std::string();
      const bool saved = FForceUnwrap;
      FForceUnwrap = true;
      const std::string text = ExpressionText(target);
      FForceUnwrap = saved;
      Write(indent + text + "=_ArrayLength(" + text + "," + ExpressionText(arguments->GetArgument(1)) + "," + make +
            copy + ")");
      StatementEnd();
      return false;
    }
  }
  // SetLength with a length per dimension: a new array of arrays down to
  // the last dimension given, whose arrays are made as SetLength of one
  // dimension makes them; the elements already there are kept.
  if (call && !call->HasPrevious() && rtl::SameText(call->GetName(), "SetLength") && WriteSetLengths(indent, call))
    return false;
  // Include and Exclude of a set held as bits change its variable in place.
  if (call && !call->HasPrevious() && WriteIncludeExclude(indent, call))
    return false;
  // Inc and Dec change their variable in place.
  if (call && !call->HasPrevious() && (rtl::SameText(call->GetName(), "Inc") || rtl::SameText(call->GetName(), "Dec"))) {
    auto *header = EntityAs<TFunctionHeader>(call->GetDeclaration());
    TReference *arguments = call->GetNext();
    if (header && header->IsExternal() && arguments && arguments->IsSymbolChar('(') &&
        arguments->GetArgumentCount() >= 1) {
      const bool saved = FForceUnwrap;
      FForceUnwrap = true;
      const std::string target = ExpressionText(arguments->GetArgument(0));
      FForceUnwrap = saved;
      // The amount is put in brackets in the form with a cut: Dec(x, a - b) must give x-(a-b),
      // while x-a-b would subtract b as well. The "-=" form needs none, because it takes
      // everything to its right as one value.
      const std::string op = rtl::SameText(call->GetName(), "Inc") ? "+" : "-";
      TReference *single = arguments->GetArgument(0)->GetSingleReference();
      const TIntegerStore store =
          single ? IntegerStoreOf(single->GetChainEnd()->GetResolvedType(true)) : TIntegerStore{};
      // An ordinal wraps around at its type's bounds.
      if (!store.Cut.empty() && !IsStringPart(single->GetChainEnd()))
        Write(indent + target + "=(" + target + op +
              (arguments->GetArgumentCount() >= 2 ? "(" + ExpressionText(arguments->GetArgument(1)) + ")" : "1") +
              ")" + store.Cut);
      else if (arguments->GetArgumentCount() >= 2)
        Write(indent + target + op + "=" + ExpressionText(arguments->GetArgument(1)));
      else
        Write(indent + target + op + op);
      StatementEnd();
      return false;
    }
  }
  // Write and WriteLn write each value as soon as it is evaluated: a value
  // that raises leaves the ones before it written.
  if (call && !call->HasPrevious() && (rtl::SameText(call->GetName(), "Write") || rtl::SameText(call->GetName(), "WriteLn"))) {
    auto *header = EntityAs<TFunctionHeader>(call->GetDeclaration());
    TReference *arguments = call->GetNext();
    if (header && header->IsExternal() && arguments && arguments->IsSymbolChar('(') && !arguments->GetNext() &&
        (arguments->GetArgumentCount() > 1 || IsRealValue(arguments->GetArgument(0)))) {
      const int32_t count = arguments->GetArgumentCount();
      std::string text = indent;
      // WriteLn(a, b, c) becomes "Write(a);Write(b);WriteLn(c);", so only the last call ends the
      // line. A single value that is not a real needs no such treatment and goes on to the plain
      // call at the end.
      for (int32_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        text += (last ? JsIdentifier(call->GetTargetName(false, false)) : std::string("Write")) + "(" +
                WrittenValue(arguments->GetArgument(i)) + ")" + (last ? "" : ";");
      }
      Write(text);
      StatementEnd();
      return false;
    }
  }
  // A procedural variable named alone as a statement is called.
  TReference *end = call ? call->GetChainEnd() : nullptr;
  const auto *holder = end ? EntityAs<TContainerDeclaration>(end->GetDeclaration()) : nullptr;
  if (holder && !holder->Is<TFunctionHeader>() && !end->IsSymbolChar('(') && expression->GetTermCount() == 1 &&
      expression->GetUnaryOperator() == TExpression::UnaryNone) {
    auto *procedural = EntityAs<TFunctionType>(BaseType(end->GetPartType()));
    if (procedural) {
      const std::string text = ReferenceText(call, true, false);
      // A method pointer holds an object and the name of a method. Calling through the object with
      // the name as index makes that object "this" inside the method, which calling a function
      // taken out of it would not do.
      if (procedural->IsOfObject())
        Write(indent + text + "." + Name(TJsName::MethodObject) + "[" + text + "." + Name(TJsName::MethodName) + "]()");
      else
        Write(indent + text + "()");
      StatementEnd();
      return false;
    }
  }
  Write(indent);
  WriteExpression(expression);
  StatementEnd();
  return false;
}

// Returns false, with nothing written, unless the call has at least two lengths and the target has
// that many levels of dynamic arrays. WriteCall then goes on to its other forms.
bool TJScriptCodeGenerator::WriteSetLengths(const std::string &indent, TReference *call) {
  auto *header = EntityAs<TFunctionHeader>(call->GetDeclaration());
  TReference *arguments = call->GetNext();
  if (!header || !header->IsExternal() || !arguments || !arguments->IsSymbolChar('(') ||
      arguments->GetArgumentCount() < 3 || arguments->GetNext())
    return false;
  TExpression *target = arguments->GetArgument(0);
  TReference *single = target->GetSingleReference();
  TTypeDeclaration *level = single ? BaseType(single->GetChainEnd()->GetResolvedType(true)) : nullptr;
  // Every dimension but the last holds dynamic arrays.
  for (int32_t i = 2; i < arguments->GetArgumentCount(); ++i) {
    auto *array = EntityAs<TArrayTypeDeclaration>(level);
    if (!array || !IsDynamicArrayType(level) || level->IsExternal() || EntityListCount(array->GetDimensions()) > 1)
      return false;
    level = BaseType(array->GetElementType());
  }
  auto *last = EntityAs<TArrayTypeDeclaration>(level);
  if (!last || !IsDynamicArrayType(level) || level->IsExternal() || EntityListCount(last->GetDimensions()) > 1)
    return false;
  // The script function that makes one innermost array of length n out of an old one. It calls
  // _TypedLength or _ArrayLength just as WriteCall does for a single length, so both ways give new
  // elements the same starting value.
  std::string make;
  if (const std::string typed = TypedArrayName(level); !typed.empty()) {
    make = "function(a,n){return _TypedLength(a,n," + typed + ")}";
  } else {
    TTypeDeclaration *element = BaseType(last->GetElementType());
    const std::string made = InitialiserCall(element, false, true).substr(1);
    const bool literal = !made.empty() && (made == "null" || made == "false" || made == "\"\"" || made == "''" ||
                                           std::isdigit(static_cast<unsigned char>(made[0])) || made[0] == '-');
    const std::string copy = IsStructuredType(element)
                                 ? ",function(e){return " + InitialiserName(element) + "(false,e)}"
                                 : std::string();
    make = "function(a,n){return _ArrayLength(a,n," + (literal ? made : "function(){return " + made + "}") + copy +
           ")}";
  }
  std::string lengths;
  for (int32_t i = 1; i < arguments->GetArgumentCount(); ++i)
    lengths += (i > 1 ? "," : "") + ExpressionText(arguments->GetArgument(i));
  // For SetLength(a, 2, 3) the statement becomes "a=_ArrayLengths(a,[2,3],0,...);" with the
  // function from above as the last argument.
  const bool saved = FForceUnwrap;
  FForceUnwrap = true;
  const std::string text = ExpressionText(target);
  FForceUnwrap = saved;
  Write(indent + text + "=_ArrayLengths(" + text + ",[" + lengths + "],0," + make + ")");
  StatementEnd();
  return true;
}

// Returns true only when the assignment was written as a return. A condition and an alternative
// come from WriteIf when it merges two branches; otherwise both are null. The special forms are
// tested in order from properties to copied objects to characters of strings, and they must come
// before the optimised forms, which would write a plain script assignment to the target.
bool TJScriptCodeGenerator::WriteAssignment(const std::string &indent, TStatement *statement,
                                            TExpression *condition, TExpression *alternative) {
  auto *assignment = static_cast<TAssignment *>(statement);
  TReference *target = assignment->GetTarget();
  std::string value = ExpressionText(assignment->GetValue());
  if (condition)
    value = "(" + ExpressionText(condition) + ")?" + value + ":" + ExpressionText(alternative);
  TReference *last = target ? target->GetChainEnd() : nullptr;
  TTypeDeclaration *type = last ? BaseType(last->GetResolvedType(true)) : nullptr;
  // A set value takes the target's form.
  if (IsSetType(type)) {
    value = WrappedValue(type, assignment->GetValue());
    if (condition)
      value = "(" + ExpressionText(condition) + ")?" + value + ":" + WrappedValue(type, alternative);
  }
  // A method pointer is copied member by member, never shared.
  if (IsMethodPointerType(type) && !condition)
    value = MethodPointerText(assignment->GetValue());
  // An indexed property is written by a call with its indexes and the
  // value: the writer method of a class of the programme, the property's
  // own method on a framework class.
  if (TReference *named = IndexedPropertyPart(last)) {
    std::string object;
    // The object's text is needed without the index, so the chain is cut for the moment and joined
    // again at once; later steps and other readers of the model need it whole. For a default
    // property, as in list[2] := v, the cut lies before the bracket and the writer's name is
    // added: with a writer Put the result is "list.Put(2,v)". A named property keeps its name and
    // loses only the index.
    TReference *cut = named == last ? last->GetPrevious() : named;
    const int32_t next = cut->GetNextRaw();
    cut->SetNextRaw(0);
    object = ReferenceText(target, true, false);
    cut->SetNextRaw(next);
    if (named == last) {
      TProperty *indexed = WrittenDefaultProperty(last);
      TReference *writer = IsFrameworkMember(indexed) ? nullptr : indexed->GetEffectiveWriter();
      auto *accessed = writer ? EntityAs<TDeclaration>(writer->GetChainEnd()->GetDeclaration()) : nullptr;
      auto *method = EntityAs<TFunctionHeader>(accessed);
      object += "." + (method ? MethodMemberName(method)
                              : JsIdentifier((accessed ? accessed : indexed)->GetTargetName(false, false)));
    }
    std::string arguments;
    for (int32_t i = 0; i < last->GetArgumentCount(); ++i)
      arguments += ExpressionText(last->GetArgument(i)) + ",";
    Write(indent + object + "(" + arguments + value + ")");
    StatementEnd();
    return false;
  }
  // A framework class's property is a property of the script object (its
  // setter runs); a programme class's writer method is called.
  TProperty *property = nullptr;
  if (assignment->AssignsPropertyWithSetter(property) && !IsFrameworkMember(property)) {
    Write(indent + ReferenceText(target, true, false) + "(" + value + ")");
    StatementEnd();
    return false;
  }
  // The value is copied into the object the target already has. A plain script assignment would
  // make both variables share one object, and a later change to one would show in the other. The
  // source comes first and the target second.
  if (IsStructuredType(type) || IsMethodPointerType(type)) {
    Write(indent + SetterName(type) + "(" + value + "," + ReferenceText(target, true, false) + ")");
    StatementEnd();
    return false;
  }
  if (last && last->IsSymbolChar('[') && last->GetPrevious()) {
    // A character of a string: the string is built again around it.
    TReference *before = last->GetPrevious();
    // Script strings cannot be changed in place. For s[2] := c the chain is cut before the bracket
    // to get the text "s", and the statement becomes "s=_SetChar(s,2,c)".
    if (IsStringPart(before)) {
      const int32_t next = before->GetNextRaw();
      before->SetNextRaw(0);
      const std::string text = ReferenceText(target, true, false);
      before->SetNextRaw(next);
      const std::string index = ExpressionText(last->GetArgument(0));
      Write(indent + text + "=" + "_SetChar(" + text + "," + index + "," + value + ")");
      StatementEnd();
      return false;
    }
  }
  const bool optimize = FOptions.Optimize && Programme() && Programme()->GetOptimize();
  // Return of the result: the value is returned at once.
  if (optimize && !FRoutines.empty() && FRoutines.back()->GetFunctionKind() == TFunctionKind::Function &&
      target->IsResultReference() && !target->GetNext() && !(!FResultWrapped.empty() && FResultWrapped.back()) &&
      !FCommaMode && IsLastInRoutine(assignment)) {
    Write(indent + "return " + (condition ? value : WrappedValue(type, assignment->GetValue())));
    StatementEnd();
    return true;
  }
  // Compound assignment: x := x + y is written x+=y, x := x + 1 as x++.
  TExpression *expression = assignment->GetValue();
  if (optimize && !condition && expression && expression->GetUnaryOperator() == TExpression::UnaryNone &&
      expression->GetTermCount() >= 3 && !expression->IsSetOperation()) {
    auto *op = EntityAs<TOperator>(expression->GetTerm(1));
    TReference *first = SingleReferenceTerm(expression->GetTerm(0));
    const int code = op ? op->GetCode() : -1;
    // With more than three terms only sums are shortened: x := x + a + b can be x+=a+b, but x := x
    // - a + b written as x-=a+b would subtract b instead of adding it.
    bool allPlus = true;
    for (int32_t i = 1; i < expression->GetTermCount(); i += 2) {
      auto *later = EntityAs<TOperator>(expression->GetTerm(i));
      allPlus = allPlus && later && later->GetCode() == 9;
    }
    // A script division keeps the fraction, 7/2 being 3.5, so a division with an integer result is
    // not shortened.
    const bool integerDivision = code == 14 && TTypeChecker::IsInteger(TTypeChecker::Unalias(expression->GetResultType()));
    // A value cut to the target's bits has no compound form.
    const bool cut = WrappedValue(type, expression) != ExpressionText(expression);
    if (!cut && first && SameChain(first, target) && (code == 9 || code == 10 || code == 13 || code == 14) &&
        !integerDivision && (expression->GetTermCount() == 3 || allPlus)) {
      const std::string opText = code == 9 ? "+" : code == 10 ? "-" : code == 13 ? "*" : "/";
      TReference *third = SingleReferenceTerm(expression->GetTerm(2));
      const std::string targetText = ReferenceText(target, true, false);
      if (expression->GetTermCount() == 3 && (code == 9 || code == 10) && third && third->IsLiteral() &&
          third->GetName() == "1") {
        Write(indent + targetText + opText + opText);
      } else {
        std::string rest;
        for (int32_t i = 2; i < expression->GetTermCount(); ++i) {
          TCodeEntity *term = expression->GetTerm(i);
          if (auto *later = EntityAs<TOperator>(term))
            rest += ReferenceOperatorText(later);
          else if (auto *reference = EntityAs<TReference>(term))
            rest += ReferenceText(reference, true, false);
          else if (auto *inner = EntityAs<TExpression>(term))
            rest += inner->GetTermCount() > 1 ? "(" + ExpressionText(inner) + ")" : ExpressionText(inner);
        }
        Write(indent + targetText + opText + "=" + rest);
      }
      StatementEnd();
      return false;
    }
  }
  if (!condition)
    value = WrappedValue(type, expression);
  Write(indent + ReferenceText(target, true, false) + "=" + value);
  StatementEnd();
  return false;
}

// Returns true only when both branches have left the routine. In optimised output, "if c then
// Result := 1 else Result := 2" at the end of a function is merged and comes out as "return
// (c)?1:2;", and the answer then comes from WriteAssignment.
bool TJScriptCodeGenerator::WriteIf(const std::string &indent, TStatement *statement) {
  auto *branch = static_cast<TIf *>(statement);
  // Conditional assignment: both branches assign the same target.
  if (FOptions.Optimize && Programme() && Programme()->GetOptimize()) {
    TAssignment *then = OnlyAssignment(branch->GetStatement());
    TAssignment *otherwise = OnlyAssignment(branch->GetElseStatement());
    TProperty *property = nullptr;
    if (then && otherwise && then->GetTarget() && otherwise->GetTarget() &&
        SameChain(then->GetTarget(), otherwise->GetTarget()) && !then->AssignsPropertyWithSetter(property)) {
      TReference *last = then->GetTarget()->GetChainEnd();
      TTypeDeclaration *type = BaseType(last->GetResolvedType(true));
      // Records, method pointers, characters of strings and properties with a setter are assigned
      // through a call, which the merged form does not provide for, so they keep the ordinary if.
      // Indexed targets never get here, as SameChain refuses them.
      if (!IsStructuredType(type) && !IsMethodPointerType(type) && !(last->IsSymbolChar('[') && last->GetPrevious() &&
                                                                     IsStringPart(last->GetPrevious())))
        return WriteAssignment(indent, then, branch->GetCondition(), otherwise->GetValue());
    }
  }
  Write(indent + "if(");
  WriteExpression(branch->GetCondition());
  WriteLn("){");
  const bool thenTerminal = WriteStatement(Indent(indent, 1), branch->GetStatement());
  TStatement *otherwise = branch->GetElseStatement();
  // Without an else part control can pass by when the condition is false, so whether the branch
  // returned does not matter.
  if (!otherwise) {
    WriteLn(indent + "}");
    return false;
  }
  Write(indent + "}else ");
  bool elseTerminal;
  if (otherwise->Is<TCompoundStatement>()) {
    WriteLn("{");
    elseTerminal = WriteStatement(indent + IndentUnit(), otherwise);
    WriteLn(indent + "}");
  } else if (otherwise->Is<TIf>()) {
    // The inner if begins on a new line at the same indent, which keeps a long chain of else-ifs
    // from moving further to the right.
    NewLine();
    elseTerminal = WriteStatement(indent, otherwise);
  } else {
    // Braced: one statement of the source may be several of the script
    // (a Write of many values, a copied record).
    WriteLn("{");
    elseTerminal = WriteStatement(indent + IndentUnit(), otherwise);
    WriteLn(indent + "}");
  }
  return thenTerminal && elseTerminal;
}

// Writes a switch, or a chain of ifs when a label is a range or a break has to reach a loop
// outside. The chain always answers false. The switch answers true only if it has an else part and
// all of its parts have left the routine.
bool TJScriptCodeGenerator::WriteCase(const std::string &indent, TStatement *statement) {
  auto *choice = static_cast<TCase *>(statement);
  const TCodeEntityList *selectors = choice->GetSelectors();
  const std::string selector = ExpressionText(choice->GetExpression());
  // A break inside a switch would end the switch, not the loop: such a case
  // is written as an if chain too.
  if (choice->HasRangeLabels() || BreaksOutOf(choice)) {
    Write(indent);
    for (int32_t i = 0; i < EntityListCount(selectors); ++i) {
      auto *entry = selectors->Item<TCaseSelector>(i);
      Write("if(");
      const TCodeEntityList *labels = entry->GetLabels();
      for (int32_t k = 0; k < EntityListCount(labels); ++k) {
        auto *label = labels->Item<TCaseLabel>(k);
        if (k > 0)
          Write("||");
        // A range 1..5 becomes "((n>=1)&&(n<=5))" and a single label "(n==1)". The labels of one
        // entry are joined by "||", hence the brackets around each.
        if (label->GetHighValue())
          Write("((" + selector + ">=" + ExpressionText(label->GetLowValue()) + ")&&(" + selector +
                "<=" + ExpressionText(label->GetHighValue()) + "))");
        else
          Write("(" + selector + "==" + ExpressionText(label->GetLowValue()) + ")");
      }
      WriteLn(")");
      WriteLn(indent + "{");
      WriteStatement(Indent(indent, 1), entry->GetStatement());
      WriteLn(indent + "}");
      // Each entry leaves an open "else " that the next entry's if completes. The block after the
      // loop completes the last one, so its braces are written even when there is no else part.
      Write(indent + "else ");
    }
    NewLine();
    WriteLn(indent + "{");
    WriteStatement(Indent(indent, 1), choice->GetElseStatement());
    WriteLn(indent + "}");
    return false;
  }
  WriteLn(indent + "switch(" + selector + "){");
  // Without an else part a value that matches no label passes the switch by, so the statement
  // cannot count as ended however its entries end.
  bool terminal = choice->GetElseStatement() != nullptr;
  const int32_t count = EntityListCount(selectors);
  for (int32_t i = 0; i < count; ++i) {
    auto *entry = selectors->Item<TCaseSelector>(i);
    if (!entry->GetStatement()) {
      terminal = false;
      continue;
    }
    const TCodeEntityList *labels = entry->GetLabels();
    for (int32_t k = 0; k < EntityListCount(labels); ++k) {
      auto *label = labels->Item<TCaseLabel>(k);
      const bool lastLabel = k + 1 == EntityListCount(labels);
      // The labels of one entry follow each other without a break, so the earlier ones fall
      // through to the statement after the last.
      WriteLn(Indent(indent, 1) + "case " + ExpressionText(label->GetLowValue()) + (lastLabel ? ":" : ":;"));
    }
    const bool entryTerminal = WriteStatement(Indent(indent, 1), entry->GetStatement());
    terminal = terminal && entryTerminal;
    const bool lastBeforeEnd = i + 1 == count && !choice->GetElseStatement();
    // The break is left out where it could not be reached, after a return, and where nothing
    // follows that the entry could fall into.
    if (!entryTerminal && !lastBeforeEnd)
      WriteLn(Indent(indent, 1) + "break;");
  }
  if (TStatement *otherwise = choice->GetElseStatement()) {
    WriteLn(indent + "default:");
    // The statement is written on the left of the operator on purpose: with terminal first, a
    // false value would skip the call and the else part would be missing from the output.
    terminal = WriteStatement(Indent(indent, 1), otherwise) && terminal;
  }
  WriteLn(indent + "}");
  return terminal;
}

// Always counts as a statement that control can pass, so WriteStatement answers false for it. With
// a finally part the body's returns need help: for "try exit(1) finally Result := 2 end" the body
// stores 1, raises $X1 and returns, then the finally part stores 2 and its "if($X1)return" hands
// back 2 instead of the 1 already taken.
void TJScriptCodeGenerator::WriteTry(const std::string &indent, TStatement *statement) {
  auto *attempt = static_cast<TTryStatement *>(statement);
  TCompoundStatement *handler = attempt->GetFinallyStatement();
  // A script's return takes the result's value before the finally part
  // runs; a function's exit from the body returns it again afterwards.
  const bool exits = attempt->IsFinally() && !FRoutines.empty() &&
                     FRoutines.back()->GetFunctionKind() == TFunctionKind::Function && attempt->GetBody() &&
                     attempt->GetBody()->FindFirst([](TCodeEntity *entity) {
                       return entity->Is<TReturnStatement>();
                     }) != nullptr;
  std::string flag;
  if (exits) {
    flag = "$X" + std::to_string(++FTemporaries);
    WriteLn(indent + "var " + flag + "=false;");
    // The flag is recorded with the present routine depth, which RaiseExitFlags compares. It stays
    // open only while the body is written, so a return inside the finally part does not set it.
    FExitFlags.emplace_back(FRoutines.size(), flag);
  }
  WriteLn(indent + "try{");
  WriteStatement(Indent(indent, 1), attempt->GetBody());
  if (exits)
    FExitFlags.pop_back();
  if (attempt->IsFinally()) {
    WriteLn(indent + "}finally{");
    WriteStatement(Indent(indent, 1), handler);
    if (exits)
      WriteLn(Indent(indent, 1) + "if(" + flag + ")return " + ResultValue() + ";");
    WriteLn(indent + "}");
    return;
  }
  // An empty handler swallows the exception: the catch is written with nothing in it, and the
  // exception is not thrown again as it would be after unmatched "on" handlers.
  if (IsEmptyCompound(handler)) {
    WriteLn(indent + "}catch(e){");
    WriteLn(indent + "}");
    return;
  }
  WriteLn(indent + "}catch(ExceptObject){");
  // While this is above zero, a raise without a value throws ExceptObject again. It is lowered
  // once the whole handler has been written.
  ++FExceptDepth;
  const std::string inner = Indent(indent, 1);
  // "on" handlers test the exception's class in order; the statements
  // after them are the else part, and without one the exception goes on.
  std::vector<TOnException *> handlers;
  std::vector<TStatement *> others;
  const TCodeEntityList *statements = handler->GetStatements();
  for (int32_t i = 0; i < EntityListCount(statements); ++i) {
    auto *item = statements->Item<TStatement>(i);
    if (auto *on = EntityAs<TOnException>(item))
      handlers.push_back(on);
    else
      others.push_back(item);
  }
  if (handlers.empty()) {
    WriteStatement(inner, handler);
  } else {
    Write(inner);
    // Builds a chain of ifs in source order, so the first class that matches takes the exception
    // and a handler for a base class hides later ones for its descendants. A handler whose type
    // does not resolve is tested against Exception. Each link ends in an open "else ", and the
    // braces after the loop close the chain.
    for (TOnException *on : handlers) {
      auto *variable = EntityAs<TContainerDeclaration>(on->GetExceptionVariable());
      TTypeDeclaration *type = DeclaredType(variable);
      Write("if(" + Name(TJsName::Is) + "(ExceptObject," + (type ? JsIdentifier(type->GetTargetName(false, false)) : "Exception") +
            ")){");
      NewLine();
      // A named exception variable becomes a variable of its own that refers to the caught object,
      // so the handler's references by that name find it.
      if (variable && !variable->GetName().empty())
        WriteLn(Indent(inner, 1) + "var " + ExceptionVariableName(variable) + "=ExceptObject;");
      WriteStatement(Indent(inner, 1), on->GetHandler());
      Write(inner + "}else ");
    }
    WriteLn("{");
    if (others.empty())
      WriteLn(Indent(inner, 1) + "throw ExceptObject;");
    for (TStatement *other : others)
      WriteStatement(Indent(inner, 1), other);
    WriteLn(inner + "}");
  }
  --FExceptDepth;
  WriteLn(indent + "}");
}

} // namespace bravel::compiler::codegen
