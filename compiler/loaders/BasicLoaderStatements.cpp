// The Basic loader's statements: statement lists closed by end sequences,
// the recognition of one statement, and each statement form.
#include "compiler/loaders/BasicLoader.h"

#include "compiler/loaders/Messages.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// Raises the suppression count of loop-control errors for its lifetime.
class TSuppressErrors {
public:
  // The begin and end calls are tied to a scope, so leaving it early by return or exception still
  // ends the suppression. Copying is deleted because a second destructor would end it twice.
  explicit TSuppressErrors(TModuleLoader &loader) : FLoader(loader) { FLoader.BeginSuppressErrors(); }
  ~TSuppressErrors() { FLoader.EndSuppressErrors(); }
  TSuppressErrors(const TSuppressErrors &) = delete;
  TSuppressErrors &operator=(const TSuppressErrors &) = delete;

private:
  TModuleLoader &FLoader;
};

} // namespace

// Compares the coming tokens with the sequence without consuming them. Look-ahead positions start
// at 1, so the word at index 0 is compared with position 1.
bool TBravelBasicLoader::IsEndSequenceAhead(const TEndSequence &sequence) {
  // An empty sequence would otherwise match at any token and close its list at once.
  if (sequence.empty())
    return false;
  for (size_t i = 0; i < sequence.size(); ++i)
    if (!IsAhead(int(i) + 1, sequence[i]))
      return false;
  return true;
}

// Fills the compound until one of its closings is ahead, and leaves that closing unread. Nested
// blocks come back here through ParseOneStatement, so FOpenLists holds the closings of the lists
// being read, innermost last. It stores pointers, so the vector must outlive the call.
void TBravelBasicLoader::ParseStatementList(TCompoundStatement *compound, const std::vector<TEndSequence> &ends) {
  FOpenLists.push_back(&ends);
  rtl::TScopeExit pop([this] { FOpenLists.pop_back(); });
  auto closes = [this](const std::vector<TEndSequence> &list) {
    return std::any_of(list.begin(), list.end(), [this](const TEndSequence &end) { return IsEndSequenceAhead(end); });
  };
  while (!AtEndOfSource()) {
    // This list's closings are tested before those around it. With two nested Ifs, "End If"
    // matches both lists and must go to the inner one.
    if (closes(ends))
      return;
    // No statement starts a routine, and the closing of a list around this
    // one ends it too: this list's own closing is missing.
    if (IsRoutineStart() ||
        std::any_of(FOpenLists.begin(), FOpenLists.end() - 1, [&](const auto *list) { return closes(*list); })) {
      // The inserted tokens are then read by the caller as if they stood in the source, and the
      // token that stopped the list stays behind them for the outer list or the routine.
      StandInMissingEnd(ends);
      return;
    }
    // A null result means the tokens were passed over or reported, so there is nothing to add.
    if (TStatement *statement = ParseOneStatement(compound))
      compound->GetStatements()->Add(statement);
  }
}

void TBravelBasicLoader::StandInMissingEnd(const std::vector<TEndSequence> &ends) {
  // The closing that lets reading go on best: one that ends the line, else
  // an "End" line, else the first.
  const TEndSequence *chosen = nullptr;
  // The three passes run in order of preference, and a later one does nothing once a closing is
  // chosen. If's list gives "end if :" here, Select's gives "end select" in the second pass, and
  // Try's "finally" and "catch" fall to the third, which takes "finally".
  for (const TEndSequence &end : ends)
    if (!chosen && !end.empty() && end.back() == ":")
      chosen = &end;
  for (const TEndSequence &end : ends)
    if (!chosen && !end.empty() && rtl::SameText(end.front(), "end"))
      chosen = &end;
  for (const TEndSequence &end : ends)
    if (!chosen && !end.empty())
      chosen = &end;
  if (!chosen)
    return;
  // Reported once per place: the lists around this one stand in their own
  // closings at the same token without a report.
  frontend::TToken *next = Parser().NextTokenOrCurrent();
  if (next != FMissingEndAt) {
    FMissingEndAt = next;
    // The line end is left out of the message, so the sequence "end", "if", ":" is reported as
    // "end if".
    std::string words;
    for (const std::string &word : *chosen)
      if (word != ":")
        words += (words.empty() ? "" : " ") + word;
    ReportError(msg::ExpectedPrefix + words + "\"", NextPosition());
  }
  // A closing that takes a condition gets a stand-in for it.
  if (chosen->back() != ":" && rtl::SameText(chosen->front(), "loop"))
    Parser().InsertBeforeNext("_SyntaxError_", TTokenKind::Identifier);
  for (auto word = chosen->rbegin(); word != chosen->rend(); ++word)
    Parser().InsertBeforeNext(*word, *word == ":" ? TTokenKind::Symbol : TTokenKind::ReservedWord);
}

// Reads a block and checks its closing, but steps back over it, so the caller must consume the
// closing itself. The result is a compound even when an error was reported.
TCompoundStatement *TBravelBasicLoader::ParseBlockStatements(TCodeEntity *owner, const std::vector<TEndSequence> &ends) {
  auto *compound = new TCompoundStatement(owner, IsImplicitMode(), IsPublicContext(owner));
  TSourcePosition start = CurrentPosition();
  start.Generated = IsImplicitMode() ? 1 : 0;
  compound->SetLocation(start);
  // In the main unit block the word "initialization" may come before the statements and is not one
  // itself.
  if (auto *block = EntityAs<TBlock>(owner); block && block->IsMainUnitBlock() && IsNext("initialization"))
    SkipToken();
  size_t longest = 0;
  for (const TEndSequence &end : ends)
    longest = std::max(longest, end.size());
  // With no usable closing the list could not tell where to stop, so nothing is read and an empty
  // compound is returned.
  if (longest == 0) {
    ReportError(msg::InternalError, NextPosition());
    return compound;
  }
  ParseStatementList(compound, ends);
  // The block ends where its closing begins, since the next token is now the first of that
  // closing.
  compound->SetEndPosition(NextPosition().PackedStart());

  // The closing tokens are checked one position at a time, then left for
  // the statement that owns the block.
  std::vector<const TEndSequence *> inPlay;
  for (const TEndSequence &end : ends)
    if (!end.empty())
      inPlay.push_back(&end);
  size_t read = 0;
  while (true) {
    if (read >= longest) {
      ReportError(msg::InternalError, CurrentPosition());
      break;
    }
    // Gathers the distinct words the remaining closings allow at this position. For a loop over I,
    // "next I :" and "next :" give "next" once, and then "I" or ":".
    std::vector<std::string> expected;
    for (const TEndSequence *end : inPlay)
      if (end->size() > read &&
          std::none_of(expected.begin(), expected.end(), [&](const std::string &t) { return rtl::SameText(t, (*end)[read]); }))
        expected.push_back((*end)[read]);
    std::string text;
    Parser().ExpectText(text, expected, int(expected.size()) - 1);
    ++read;
    // Keeps the closings that agree with the word just read. The size test comes first because it
    // guards the index.
    std::erase_if(inPlay, [&](const TEndSequence *end) { return end->size() < read || !rtl::SameText((*end)[read - 1], text); });
    if (inPlay.empty()) {
      ReportError(msg::InternalError, CurrentPosition());
      break;
    }
    // The first closing to be complete ends the check, so a closing that is a prefix of another
    // would win over it. Select stops after one token on "case" and after two on "end select".
    if (std::any_of(inPlay.begin(), inPlay.end(), [read](const TEndSequence *end) { return end->size() == read; }))
      break;
  }
  // Gives back as many tokens as were read, so that the owner finds its closing next.
  for (size_t i = 0; i < read; ++i)
    Parser().StepBack();
  return compound;
}

// The end is set before the ":" is read, so that the line end stays outside the construct.
void TBravelBasicLoader::ExpectEndLine(TCodeEntity *construct, std::string_view word) {
  Expect("end");
  Expect(word);
  SetEnd(construct);
  Expect(":");
}

// Reads the line end after the construct's head and then its block. The "End" line is still unread
// on return, while ParseBlockToEndLine consumes it too.
TCompoundStatement *TBravelBasicLoader::ParseLineBlock(TCodeEntity *construct, std::string_view word) {
  Expect(":");
  return ParseBlockStatements(construct, {TEndSequence{"end", std::string(word), ":"}});
}

TCompoundStatement *TBravelBasicLoader::ParseBlockToEndLine(TCodeEntity *construct, std::string_view word) {
  TCompoundStatement *block = ParseLineBlock(construct, word);
  ExpectEndLine(construct, word);
  return block;
}

// Reads the last part of a construct, with or without an else block. The "End" line is consumed
// either way, so callers must not read it again. Null means there was no else block.
TCompoundStatement *TBravelBasicLoader::ParseElseToEndLine(TCodeEntity *construct, std::string_view word,
                                                           std::initializer_list<std::string_view> elseWords) {
  // All the words are checked before any is skipped. "Case" without "Else" therefore leaves the
  // tokens untouched for ExpectEndLine.
  int at = 1;
  for (std::string_view elseWord : elseWords)
    if (!IsAhead(at++, elseWord)) {
      ExpectEndLine(construct, word);
      return nullptr;
    }
  for (size_t i = 0; i < elseWords.size(); ++i)
    SkipToken();
  return ParseBlockToEndLine(construct, word);
}

// Structured statements consume their own line end, while simple ones leave it to be read here.
// Null is returned when Enter refuses another level or when no statement starts at the next token.
TStatement *TBravelBasicLoader::ParseOneStatement(TCodeEntity *parent) {
  if (!Enter()) {
    PassOverStatementLines();
    return nullptr;
  }
  TNestingLevel level{this};
  if (IsStructuredStatementStart())
    return ParseStructuredStatement(parent);
  if (IsSimpleStatementStart()) {
    TStatement *statement = ParseSimpleStatement(parent);
    Expect(":");
    return statement;
  }
  // Skipping a token is what lets ParseStatementList move on; otherwise it would meet the same
  // token forever. The skipped token is now the current one, which the message quotes.
  SkipToken();
  const frontend::TToken *token = Parser().CurrentToken();
  ReportError(msg::UnexpectedTokenPrefix + (token ? token->Text : std::string()) + "\"", CurrentPosition());
  return nullptr;
}

// Scans ahead, consuming nothing, for an "=" outside parentheses before the line ends. "X(I) = 3"
// is an assignment, because the depth is back at 0 when "=" is met. "Foo(A = B)" is a call,
// because its "=" lies at depth 1.
bool TBravelBasicLoader::IsAssignmentAhead() {
  int depth = 0;
  for (int at = 1;; ++at) {
    switch (PeekKind(at)) {
    case TTokenKind::Symbol:
      if (IsAhead(at, "("))
        ++depth;
      else if (IsAhead(at, ")"))
        --depth;
      else if (IsAhead(at, "=") && depth <= 0)
        return true;
      else if (IsAhead(at, ":"))
        return false;
      break;
    case TTokenKind::ReservedWord:
      // These words may occur within a target. Another reserved word ends the scan, so in "If A
      // Then Foo Else X = 1" the "=" after Else does not turn Foo into an assignment.
      if (!IsWordAhead(at, {"mybase", "nothing", "or", "xor", "and", "mod", "as", "not", "ref", "deref"}))
        return false;
      break;
    // The loop has no bound of its own, so running out of tokens must end it.
    case TTokenKind::EndOfFile:
    case TTokenKind::None:
      return false;
    default:
      break;
    }
  }
}

// Reads a statement without its ":", because ParseIf also uses it for one-line forms where "Else"
// may follow. What is not a throw, return, loop control or assignment is taken as a call.
TStatement *TBravelBasicLoader::ParseSimpleStatement(TCodeEntity *parent) {
  if (IsNext("throw")) {
    auto *statement = NewEntity<TRaiseStatement>(parent);
    SkipToken();
    // "Throw New E(...)" names its exception with a constructor call.
    if (PeekKind(1) == TTokenKind::Identifier || IsDesignatorStart())
      statement->SetException(ParseExpression(statement));
    SetEnd(statement);
    return statement;
  }
  if (IsNext("return"))
    return ParseReturn(parent);
  if (TStatement *control = ParseLoopControl(parent))
    return control;
  if (IsAssignmentAhead())
    return ParseAssignment(parent, "=");
  auto *call = NewEntity<TFunctionCall>(parent);
  if (IsFactorStart())
    call->SetExpression(ParseExpression(call));
  SetEnd(call);
  return call;
}

TReference *TBravelBasicLoader::ParseAssignmentTarget(TCodeEntity *parent) {
  if (!IsNext("("))
    return ParseDesignator(parent);
  // "(Sender As TButton).Caption = ...": the target is read as a value, and
  // it must come out as one designator.
  return TargetOfValue(parent, ParseOperand(parent));
}

TStatement *TBravelBasicLoader::ParseReturn(TCodeEntity *parent) {
  TReturnStatement *statement = ParseReturnHead(parent);
  SetEnd(statement);
  return statement;
}

TStatement *TBravelBasicLoader::ParseStructuredStatement(TCodeEntity *parent) {
  if (IsNext("if"))
    return ParseIf(parent, false);
  if (IsNext("select"))
    return ParseSelect(parent);
  if (IsNext("while"))
    return ParseWhile(parent);
  if (IsNext("do"))
    return ParseDo(parent);
  if (IsNext("for"))
    return ParseFor(parent);
  if (IsNext("with"))
    return ParseWith(parent);
  // The fallback relies on IsStructuredStatementStart having been true, as ParseOneStatement makes
  // sure before calling.
  return ParseTry(parent);
}

// With elseIf set, the caller has already consumed "elseif" and reading starts at the condition.
// Each ElseIf becomes a nested TIf in the else part of the one before it.
TStatement *TBravelBasicLoader::ParseIf(TCodeEntity *parent, bool elseIf) {
  auto *statement = NewEntity<TIf>(parent);
  if (!elseIf)
    Expect("if");
  statement->SetCondition(ParseExpression(statement));
  Expect("then");
  if (!IsNext(":")) {
    // One line: a simple statement, optionally "else" and another.
    statement->SetStatement(ParseSimpleStatement(statement));
    if (Accept("else"))
      statement->SetElseStatement(ParseSimpleStatement(statement));
    SetEnd(statement);
    Expect(":");
    return statement;
  }
  Expect(":");
  statement->SetStatement(ParseBlockStatements(
      statement, {SplitEndSequence("end,if,:"), SplitEndSequence("else"), SplitEndSequence("elseif")}));
  // One "End If" closes the whole chain and the innermost call consumes it. The outer statements
  // therefore read no closing and copy the inner end position.
  if (IsNext("elseif")) {
    SkipToken();
    TStatement *inner = ParseIf(statement, true);
    statement->SetElseStatement(inner);
    statement->SetEndPosition(inner->GetEndPosition());
    return statement;
  }
  if (TCompoundStatement *otherwise = ParseElseToEndLine(statement, "if", {"else"}))
    statement->SetElseStatement(otherwise);
  return statement;
}

TStatement *TBravelBasicLoader::ParseSelect(TCodeEntity *parent) {
  auto *statement = NewEntity<TCase>(parent);
  Expect("select");
  Expect("case");
  statement->SetExpression(ParseExpression(statement));
  Expect(":");
  bool first = true;
  // The first pass runs unconditionally, so a Select without branches is reported by the Expect
  // below. Where IsCaseBranchStart refuses, ParseElseToEndLine takes over with "Case Else" or "End
  // Select".
  while (first || IsCaseBranchStart()) {
    first = false;
    auto *selector = NewEntity<TCaseSelector>(statement);
    Expect("case");
    ParseCaseLabels(selector, "to");
    Expect(":");
    // "case" closes the block before a further branch as well as before "Case Else".
    TCompoundStatement *block =
        ParseBlockStatements(selector, {SplitEndSequence("end,select"), SplitEndSequence("case")});
    selector->SetStatement(block);
    selector->SetEndPosition(block->GetEndPosition());
    statement->GetSelectors()->Add(selector);
  }
  if (TCompoundStatement *otherwise = ParseElseToEndLine(statement, "select", {"case", "else"}))
    statement->SetElseStatement(otherwise);
  return statement;
}

TStatement *TBravelBasicLoader::ParseWhile(TCodeEntity *parent) {
  auto *statement = NewEntity<TWhile>(parent);
  Expect("while");
  statement->SetCondition(ParseExpression(statement));
  statement->SetStatement(ParseBlockToEndLine(statement, "while"));
  return statement;
}

// The place and word of the test pick the node: "Do Until" gives TDoUntil, "Do While" TWhile,
// "Loop Until" TRepeat and "Loop While" TDoWhile. The start is saved first because the node is
// created after "do" has been read.
TStatement *TBravelBasicLoader::ParseDo(TCodeEntity *parent) {
  const TSourcePosition start = NextPosition();
  Expect("do");
  // "Break" and "Continue" in a body read before its loop exists.
  TSuppressErrors suppress(*this);
  if (IsNext("until") || IsNext("while")) {
    const bool until = IsNext("until");
    SkipToken();
    TControlStatement *loop = nullptr;
    TExpression *condition = nullptr;
    if (until) {
      auto *doUntil = NewEntity<TDoUntil>(parent);
      condition = ParseExpression(doUntil);
      doUntil->SetCondition(condition);
      loop = doUntil;
    } else {
      auto *whileLoop = NewEntity<TWhile>(parent);
      condition = ParseExpression(whileLoop);
      whileLoop->SetCondition(condition);
      loop = whileLoop;
    }
    loop->SetLocation(start);
    Expect(":");
    // The ":" is part of the closing, so a "Loop" followed by a condition does not close a loop
    // that was tested at its head.
    loop->SetStatement(ParseBlockStatements(loop, {SplitEndSequence("loop,:")}));
    Expect("loop");
    SetEnd(loop);
    Expect(":");
    return loop;
  }
  Expect(":");
  // Which loop this is shows only after the body, so the body is first owned by the parent and
  // moved to the loop once that exists.
  TCompoundStatement *body =
      ParseBlockStatements(parent, {SplitEndSequence("loop,until"), SplitEndSequence("loop,while")});
  Expect("loop");
  const bool until = rtl::SameText(ExpectOneOf({"until", "while"}), "until");
  TControlStatement *loop = nullptr;
  if (until) {
    auto *repeat = NewEntity<TRepeat>(parent);
    repeat->SetCondition(ParseExpression(repeat));
    loop = repeat;
  } else {
    auto *doWhile = NewEntity<TDoWhile>(parent);
    doWhile->SetCondition(ParseExpression(doWhile));
    loop = doWhile;
  }
  // Taken before the ":" is read, while the current token is still the last of the condition.
  const uint32_t end = CurrentPosition().PackedEnd();
  loop->SetLocation(start);
  loop->SetEndPosition(end);
  body->SetParent(loop);
  loop->SetStatement(body);
  Expect(":");
  return loop;
}

TStatement *TBravelBasicLoader::ParseFor(TCodeEntity *parent) {
  auto *statement = NewEntity<TFor>(parent);
  Expect("for");
  TReference *variable = ParseDesignator(statement);
  statement->SetVariable(variable);
  Expect("=");
  statement->SetStart(ParseExpression(statement));
  Expect("to");
  statement->SetAscending(1);
  statement->SetFinish(ParseExpression(statement));
  // The direction is all that is kept of the step: "Step -1" clears the ascending flag, "Step 1"
  // leaves it set, and another number fails at the Expect.
  if (Accept("step")) {
    if (Accept("-"))
      statement->SetAscending(0);
    Expect("1");
  }
  Expect(":");
  const std::string name = variable->GetName();
  // Both "Next" and "Next I" may close the loop. The named form goes in front, so
  // StandInMissingEnd picks it when the closing is missing. Without a name there is just the plain
  // form.
  std::vector<TEndSequence> ends{SplitEndSequence("next,:")};
  if (!name.empty())
    ends.insert(ends.begin(), TEndSequence{"next", name, ":"});
  statement->SetStatement(ParseBlockStatements(statement, ends));
  Expect("next");
  if (!name.empty() && IsNext(name))
    SkipToken();
  SetEnd(statement);
  Expect(":");
  return statement;
}

TStatement *TBravelBasicLoader::ParseWith(TCodeEntity *parent) {
  auto *statement = new TWith(parent, false, false);
  PlaceAtNext(statement);
  Expect("with");
  // "With A, B" puts both expressions into one TWith, in source order.
  do
    statement->GetExpressions()->Add(ParseExpression(statement));
  while (Accept(","));
  statement->SetBody(ParseBlockToEndLine(statement, "with"));
  return statement;
}

TStatement *TBravelBasicLoader::ParseTry(TCodeEntity *parent) {
  auto *statement = NewEntity<TTryStatement>(parent);
  Expect("try");
  Expect(":");
  // The closings carry no ":" because a type or a name may follow "catch" on its line.
  statement->SetBody(ParseBlockStatements(statement, {SplitEndSequence("finally"), SplitEndSequence("catch")}));
  const std::string word = ExpectOneOf({"finally", "catch"});
  if (rtl::SameText(word, "finally")) {
    statement->SetIsFinally(1);
    Expect(":");
    statement->SetFinallyStatement(ParseBlockStatements(statement, {SplitEndSequence("end,try")}));
  } else {
    const frontend::TToken *token = Parser().CurrentToken();
    if (!token || token->IsEscaped() || token->Kind != TTokenKind::ReservedWord)
      ReportError(msg::TryWithoutHandler, statement->GetSourcePosition());
    // "catch" goes back so that the loop below meets the first handler in the same way as later
    // ones.
    Parser().StepBack();
    auto *handlers = NewEntity<TCompoundStatement>(statement);
    statement->SetFinallyStatement(handlers);
    // Typed handlers, each "Catch [Name As] Type", then the one that
    // catches the rest.
    while (IsNext("catch") && PeekKind(2) == TTokenKind::Identifier) {
      SkipToken();
      auto *handler = NewEntity<TOnException>(handlers);
      auto *variable = NewEntity<TVariable>(handler);
      // "catch" is already skipped, so position 2 is the token after the identifier. "Catch E As
      // EError" names the variable E, while "Catch EError" gives just a type and leaves it
      // unnamed.
      if (IsReservedAhead(2, "as")) {
        variable->SetName(ExpectIdentifier());
        SkipToken();
      }
      variable->SetTypeReference(ParseTypeReference(variable));
      SetEnd(variable);
      handler->SetExceptionVariable(variable);
      Expect(":");
      // A handler ends at the next "catch" or at "End Try", and both stay unread for the code that
      // follows.
      handler->SetHandler(ParseBlockStatements(handler, {SplitEndSequence("catch"), SplitEndSequence("end,try")}));
      SetEnd(handler);
      handlers->GetStatements()->Add(handler);
    }
    if (IsNext("catch")) {
      SkipToken();
      Expect(":");
      if (EntityListCount(handlers->GetStatements()) == 0) {
        // Without typed handlers the block is the handling part itself.
        handlers->Release();
        handlers = ParseBlockStatements(statement, {SplitEndSequence("end,try")});
        // Replaces the compound set earlier, which has just been released.
        statement->SetFinallyStatement(handlers);
      } else {
        // After typed handlers the catch-all is added last, as a plain compound among the
        // TOnException entries.
        handlers->GetStatements()->Add(ParseBlockStatements(handlers, {SplitEndSequence("end,try")}));
      }
    }
    SetEnd(handlers);
  }
  // The finally and catch paths both leave "End Try" unread, so it is consumed once here, together
  // with its line end.
  ExpectEndLine(statement, "try");
  return statement;
}

} // namespace bravel::compiler::loaders
