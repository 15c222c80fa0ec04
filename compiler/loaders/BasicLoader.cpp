// The Basic loader's module structure (ordinary and main units, import
// clauses, sections, attribute blocks) and its answers to the look-ahead
// slots of the loader base.
#include "compiler/loaders/BasicLoader.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/model/ProgrammeProject.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace bravel::compiler::loaders {

using namespace model;
using frontend::KindBit;
using frontend::TTokenKind;

namespace {

// Reads the outer frame of a Basic unit in one forward pass: import clauses, the "Namespace" line,
// declarations, sections, the closing words and an attribute block after them. ParseModule picks
// the ordinary or the main reader, and both hand declarations to ParseUnitDeclarations, which
// calls ParseDeclaration wherever IsDeclarationStart says yes. A ":" token ends a line, so a
// reader must take the one that belongs to it or the next reader starts on it. The Is... tests
// look at coming tokens by offset, 1 being the next one, and take none of them.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Trims blanks, tabs and line ends at both ends.
} // namespace

// Empty pieces are dropped and the order is kept: "end,if,:" gives three tokens, "end,,if" gives
// two and empty text gives none. After a trailing comma start equals the text's size, where no
// further comma is found, so the loop ends without adding a piece.
TEndSequence SplitEndSequence(std::string_view text) {
  TEndSequence sequence;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end > start)
      sequence.emplace_back(text.substr(start, end - start));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  return sequence;
}

TBravelBasicLoader::TBravelBasicLoader(TProgramme *programme, TUnit *unit)
    : TModuleLoader(programme, unit, LanguageBasic) {
  SetExpressionSyntax(Syntax);
}

// ---- token tests ----

bool TBravelBasicLoader::IsReservedAhead(int offset, std::string_view word) {
  // The kind test keeps an identifier or a string with the same spelling from passing as the
  // keyword.
  return PeekKind(offset) == TTokenKind::ReservedWord && IsAhead(offset, word);
}

// Identifiers and reserved words both count, so callers need not know how the dialect classes a
// word such as "private"; strings, numbers and symbols are refused whatever their text.
bool TBravelBasicLoader::IsWordAhead(int offset, std::initializer_list<std::string_view> words) {
  const TTokenKind kind = PeekKind(offset);
  if (kind != TTokenKind::Identifier && kind != TTokenKind::ReservedWord)
    return false;
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return IsAhead(offset, word); });
}

// Stops in front of the ":" and leaves it for the caller. The end of the source also ends the
// loop, as the last line may have no ":".
void TBravelBasicLoader::PassOverLine() {
  while (!AtEndOfSource() && !IsNext(":"))
    SkipToken();
}

// Counts open blocks by the first words of each line. For "While A", "X()", "End While" the depth
// after each line is 1, 1 and 0, so three lines are passed over; a plain statement leaves it at 0
// and the loop runs once. "For" and "Do" are closed by "Next" and "Loop", which is why the "End"
// list does not name them.
void TBravelBasicLoader::PassOverStatementLines() {
  auto blockIf = [this] {
    if (!IsNext("if"))
      return false;
    // An "If" opens a block when "Then" is the last word before the line's ":". In "If A Then :"
    // the scan stops at 4 and finds "then" at 3. In "If A Then B()" the token before ":" is ")",
    // so the statement ends on its own line and must not raise the depth.
    int at = 2;
    while (PeekKind(at) != TTokenKind::EndOfFile && PeekKind(at) != TTokenKind::None && !IsAhead(at, ":"))
      ++at;
    return at > 2 && IsAhead(at - 1, "then");
  };
  int depth = 0;
  do {
    if (AtEndOfSource())
      return;
    if (blockIf() || IsNextOneOf({"select", "while", "do", "for", "with", "try"}))
      ++depth;
    else if (IsNextOneOf({"next", "loop", "wend"}) ||
             (IsNext("end") && IsWordAhead(2, {"if", "select", "while", "with", "try"})))
      --depth;
    if (!IsNext(":"))
      PassOverLine();
    // Taken here so that the next pass starts at a line's first word, where openers and closers
    // are looked for.
    Accept(":");
  } while (depth > 0);
}

// ---- module structure ----

void TBravelBasicLoader::ParseModule(TUnit *unit) {
  ReadToEndOfFile([this, unit] { unit->IsMainUnit() ? ParseMainUnit(unit) : ParseOrdinaryUnit(unit); });
}

void TBravelBasicLoader::ParseOrdinaryUnit(TUnit *unit) {
  if (!BeginUnitRead(unit))
    return;

  // Basic has one place for imports, so both phases run there in turn: the first call takes the
  // clauses of the source, the second those that its own phase's injected code may put next.
  ParseImportClauses(unit, ipAfterInterfaceUses);
  ParseImportClauses(unit, ipAfterImplementationUses);

  Expect("namespace");
  const std::string name = ExpectIdentifier();
  // The comparison ignores case and the source's spelling wins: a unit known as "utils" that
  // declares "Utils" is renamed, and the programme's unit list is told of it. On a real mismatch
  // the unit keeps its old name and reading goes on after the report.
  if (SameWord(name, unit->GetName())) {
    unit->SetName(name);
    if (Programme())
      Programme()->GetUnits()->NameChanged(unit);
  } else
    ReportError(msg::ModuleNameMismatchPrefix + unit->GetName() + ", " + name + "]", CurrentPosition());
  Expect(":");
  ParseUnitDeclarations(unit->GetBlock());

  InjectDeclarationsCode(unit);

  // ParseSection answers an empty section when the keyword is absent, so the unit has a section to
  // work with when code is injected. DropEmptySections must therefore wait until both injections
  // are done.
  unit->SetInitialization(ParseSection(unit, "initialization"));
  InjectGeneratedCode(ipBeforeInitialization, unit);
  unit->SetFinalization(ParseSection(unit, "finalization"));
  InjectGeneratedCode(ipBeforeFinalization, unit);

  DropEmptySections(unit);

  Expect("end");
  Expect("namespace");
  if (IsAttributeBlockAhead()) {
    ParseAttributeBlock(unit);
    ApplyUnitAttributes(unit);
  }
  unit->SetLoadState(lsInterfaceRead | lsImplementationRead);
}

// Takes its name from the source without a check, unlike ParseOrdinaryUnit, and runs one import
// phase only.
void TBravelBasicLoader::ParseMainUnit(TUnit *unit) {
  ParseImportClauses(unit, ipAfterInterfaceUses);
  Expect("namespace");
  unit->SetName(ExpectIdentifier());
  Expect(":");
  TBlock *block = unit->GetBlock();
  ParseUnitDeclarations(block);
  if (IsNext("initialization")) {
    Expect("initialization");
    Expect(":");
    // The main unit's "Initialization" statements go into the body of the unit's block, not into a
    // section set on the unit. ParseStatementList leaves the closing words unread, so they are
    // taken by the Expect calls that follow.
    TCompoundStatement *body = EnsureBody(block);
    ParseStatementList(body, {SplitEndSequence("end,initialization")});
    SetEnd(body);
    Expect("end");
    Expect("initialization");
    Expect(":");
  }
  Expect("end");
  Expect("namespace");
  if (IsAttributeBlockAhead()) {
    ParseAttributeBlock(unit);
    ApplyUnitAttributes(unit);
  }
}

void TBravelBasicLoader::ParseUnitDeclarations(TBlock *block) {
  while (!AtEndOfSource()) {
    if (IsDeclarationStart()) {
      ParseDeclaration(block);
      continue;
    }
    // "End" counts as the unit's end only with "namespace" after it. A stray "End Sub" is thus
    // reported and passed over instead of cutting off the declarations behind it.
    if (IsNext("initialization") || IsNext("finalization") || (IsNext("end") && IsAhead(2, "namespace")))
      return;
    // What starts no declaration is reported and passed over, so that the
    // declarations after it are still read; a line end needs no report.
    SkipToken();
    // After SkipToken the current token is the one just passed over, so the report names that
    // token and its position.
    const frontend::TToken *token = Parser().CurrentToken();
    if (token && !(token->Kind == TTokenKind::Symbol && token->Text == ":"))
      ReportError(msg::UnexpectedTokenPrefix + token->Text + "\"", CurrentPosition());
  }
}

void TBravelBasicLoader::ParseImportClauses(TUnit *unit, int phase) {
  std::vector<std::string> implicitUses;
  if (Programme()) {
    implicitUses = Programme()->GetImplicitUses(unit);
    AddImplicitImports(unit, implicitUses);
  }
  while (IsNext("imports") || IsNext("using"))
    ParseOneImport(unit, implicitUses);
  // Injected code may itself begin with import clauses, hence the second loop after it; the first
  // loop has already used up those of the source.
  InjectGeneratedCode(phase, unit);
  if (Programme())
    AddImplicitImports(unit, implicitUses);
  while (IsNext("imports") || IsNext("using"))
    ParseOneImport(unit, implicitUses);
}

void TBravelBasicLoader::ParseOneImport(TUnit *unit, const std::vector<std::string> &implicitUses) {
  const bool isPublic = IsNext("imports");
  SkipToken();
  unit->SetPublic(isPublic);
  const std::string name = ExpectIdentifier();
  const TSourcePosition at = CurrentPosition();
  // In "Imports A, B" the "," makes Expect report, and the loop then passes over "B" and takes the
  // line's ":". "A" is still imported.
  if (!IsNext(":")) {
    // One module per clause: the rest of the line is passed over.
    Expect(":");
    while (!AtEndOfSource() && !Accept(":"))
      SkipToken();
  } else {
    SkipToken();
  }
  // Tested after the line has been taken, so the early return leaves the parser at the next
  // clause.
  if (SameWord(name, unit->GetName())) {
    ReportError("\"" + name + msg::CannotReferenceItself, at);
    return;
  }
  AddImport(unit, name, at, at, isPublic, implicitUses);
}

// An absent keyword takes no token and gives an empty compound statement, never nil. With the
// keyword, the closing "End" and the same keyword are both needed to end the list, so an inner
// "End If" does not close the section.
TCompoundStatement *TBravelBasicLoader::ParseSection(TUnit *unit, std::string_view keyword) {
  auto *section = NewEntity<TCompoundStatement>(unit);
  if (!IsNext(keyword))
    return section;
  SkipToken();
  Expect(":");
  ParseStatementList(section, {TEndSequence{"end", std::string(keyword)}});
  SetEnd(section);
  Expect("end");
  Expect(keyword);
  Expect(":");
  return section;
}

// The string after "{" is part of the test because "{" can also start an expression, as
// IsFactorStart shows.
bool TBravelBasicLoader::IsAttributeBlockAhead() {
  const int at = IsNext(":") ? 2 : 1;
  return IsAhead(at, "{") && PeekKind(at + 1) == TTokenKind::String;
}

// With or without an attribute block, the parser ends up at the start of the next line, since
// ParseAttributeBlock takes the ":" after "}" itself.
void TBravelBasicLoader::ExpectDeclarationLineEnd(TDeclaration *declaration) {
  Expect(":");
  if (IsAttributeBlockAhead())
    ParseAttributeBlock(declaration);
}

// A type in a routine's block loses its public flag even when "Public" was written. SetPublicTree
// comes second because it hands the corrected flag to the parts that were read under the old one.
void TBravelBasicLoader::EndTypeLine(TTypeDeclaration *type, TBlock *block) {
  type->SetPublic(type->IsPublic() && block->IsUnitBlock());
  SetPublicTree(type, type->IsPublic());
  ExpectDeclarationLineEnd(type);
}

void TBravelBasicLoader::ParseAttributeBlock(TDeclaration *declaration, bool keepColon) {
  Accept(":");
  ParseAttributeStrings(declaration, "{", "}");
  if (!keepColon)
    Accept(":");
}

bool TBravelBasicLoader::IsPublicContext(TCodeEntity *parent) { return IsPublicOutsideRoutines(parent); }

// ---- the look-ahead slots ----

void TBravelBasicLoader::ParseBlock(TBlock *block) {
  // The body of the routine header that encloses the block.
  auto *header = block->FindOwner<TFunctionHeader>();
  std::string end = "end,sub,:";
  // Property accessors are known by the first six characters of the header's name: "__Get_Count"
  // is closed by "End Get". This is tested before the function kind, so that an accessor that is a
  // function does not wait for "End Function". Without a header the block ends at "End Sub".
  if (header) {
    const std::string name = header->GetName();
    if (rtl::SameText(std::string_view(name).substr(0, 6), "__Set_"))
      end = "end,set,:";
    else if (rtl::SameText(std::string_view(name).substr(0, 6), "__Get_"))
      end = "end,get,:";
    else if (header->GetFunctionKind() == TFunctionKind::Function)
      end = "end,function,:";
  }
  ParseBody(block, {SplitEndSequence(end)});
}

bool TBravelBasicLoader::IsBlockStart() { return IsDeclarationStart(); }

bool TBravelBasicLoader::IsDeclarationStart() {
  return IsConstSectionStart() || IsTypeSectionStart() || IsVarSectionStart() || IsMethodStart();
}

bool TBravelBasicLoader::IsConstSectionStart() {
  // The keyword is looked for behind an optional visibility word: in "Private Const A" it stands
  // at 2, in "Const A" at 1. The type, class and enumeration tests shift in the same way.
  const int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  return IsReservedAhead(at, "const") || IsReservedAhead(at, "resourcestring");
}

bool TBravelBasicLoader::IsConstantStart() { return IsConstSectionStart(); }

bool TBravelBasicLoader::IsConstantValueStart() { return IsFactorStart(); }

bool TBravelBasicLoader::IsTypeSectionStart() { return IsTypeDeclarationStart(); }

bool TBravelBasicLoader::IsTypeDeclarationStart() {
  const int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  if (IsAhead(at, "structure") || (IsAhead(at, "packed") && IsAhead(at + 1, "structure")))
    return true;
  if (IsAhead(at, "enum") || IsAhead(at, "type") || IsAhead(at, "delegate"))
    return true;
  if (IsAhead(at, "forward") && IsReservedAhead(at + 1, "class"))
    return true;
  return IsClassTypeStart();
}

bool TBravelBasicLoader::IsRoutineStart() { return IsProcedureStart() || IsFunctionStart(); }

// Visibility and "Dim" are both optional, so the name is recognised by what follows it. In "Public
// Count As Integer" the name is at 2 and "as" at 3, which makes a field; "Private Sub Run" fails
// because "sub" is no identifier.
bool TBravelBasicLoader::IsFieldStart() {
  int at = 1;
  if (IsWordAhead(at, {"public", "private", "published", "protected"}))
    ++at;
  if (IsReservedAhead(at, "dim"))
    ++at;
  if (PeekKind(at) != TTokenKind::Identifier)
    return false;
  return IsAhead(at + 1, ",") || IsReservedAhead(at + 1, "as");
}

bool TBravelBasicLoader::IsClassTypeStart() {
  int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  if (IsWordAhead(at, {"external"}))
    ++at;
  return IsReservedAhead(at, "class");
}

bool TBravelBasicLoader::IsForwardClassStart() {
  const int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  return IsWordAhead(at, {"forward"}) && IsReservedAhead(at + 1, "class");
}

bool TBravelBasicLoader::IsAncestorListStart() { return IsNext("inherits"); }

bool TBravelBasicLoader::IsPropertyStart() {
  int at = 1;
  // Modifiers may come in any number and order: "Public Default Property" moves the keyword's
  // offset to 3.
  while (PeekKind(at) == TTokenKind::Identifier &&
         IsWordAhead(at, {"published", "public", "protected", "private", "readonly", "writeonly", "default"}))
    ++at;
  return IsReservedAhead(at, "property");
}

bool TBravelBasicLoader::IsPropertyIndexStart() { return IsNext("("); }

bool TBravelBasicLoader::IsEnumerationStart() {
  const int at = IsWordAhead(1, {"public", "private"}) ? 2 : 1;
  return IsAhead(at, "enum");
}

bool TBravelBasicLoader::IsVarSectionStart() {
  int at = 1;
  if (IsWordAhead(at, {"public", "private", "published", "protected"}))
    ++at;
  if (PeekKind(at) == TTokenKind::Identifier && IsAhead(at, "thread"))
    ++at;
  return IsReservedAhead(at, "dim");
}

bool TBravelBasicLoader::IsVariableStart() { return IsReservedNext("dim"); }

bool TBravelBasicLoader::IsFactorStart() {
  switch (PeekKind(1)) {
  case TTokenKind::Number:
  case TTokenKind::String:
    return true;
  case TTokenKind::Symbol:
    return IsNextOneOf({"(", "{", "-", "+"});
  case TTokenKind::ReservedWord:
    if (IsNextOneOf({"not", "nothing"}))
      return true;
    return IsDesignatorStart();
  case TTokenKind::Identifier:
    return true;
  default:
    return false;
  }
}

bool TBravelBasicLoader::IsDesignatorStart() {
  const TTokenKind kind = PeekKind(1);
  if (kind == TTokenKind::Identifier)
    return true;
  // A member of the object of an enclosing "With".
  if (IsNext(".") && PeekKind(2) == TTokenKind::Identifier)
    return true;
  return kind == TTokenKind::ReservedWord && IsNextOneOf({"mybase", "new", "ref", "deref", "ctype", "me"});
}

// Levels 0, 1 and 2 of the operator table answer for relational, additive and multiplicative
// operators, so the table's order must match these three tests.
bool TBravelBasicLoader::IsRelationalOperator() { return IsNextOperatorIn(Syntax.Levels[0]); }

bool TBravelBasicLoader::IsAdditiveOperator() { return IsNextOperatorIn(Syntax.Levels[1]); }

bool TBravelBasicLoader::IsMultiplicativeOperator() { return IsNextOperatorIn(Syntax.Levels[2]); }

bool TBravelBasicLoader::IsSimpleStatementStart() {
  // An assignment's target may be a designator in parentheses.
  return IsNextOneOf({"throw", "return", "break", "continue", "("}) || IsDesignatorStart();
}

bool TBravelBasicLoader::IsStructuredStatementStart() {
  return IsNextOneOf({"if", "select", "while", "do", "for", "with", "try"});
}

bool TBravelBasicLoader::IsExceptionHandlerStart() { return IsNext("catch"); }

// "Case Else" is no branch here, while IsCaseLabelStart accepts it.
bool TBravelBasicLoader::IsCaseBranchStart() { return IsNext("case") && !IsAhead(2, "else"); }

bool TBravelBasicLoader::IsCaseStart() { return IsNext("select"); }

bool TBravelBasicLoader::IsCaseLabelStart() { return IsNext("case"); }

bool TBravelBasicLoader::IsLoopStart() { return IsNextOneOf({"while", "do", "for"}); }

bool TBravelBasicLoader::IsWhileStart() { return IsNext("while"); }

bool TBravelBasicLoader::IsMethodStart() { return IsRoutineStart(); }

// Walks over the words in front of "Sub" or "Function", however many there are. In "Public Shared
// Function" the visibility word is at 1, "shared" at 2 and the keyword matches at 3. The end of
// the source is neither an identifier nor a reserved word, so the walk stops there with false.
bool TBravelBasicLoader::IsRoutineKeywordAhead(std::string_view keyword) {
  for (int at = 1;; ++at) {
    const TTokenKind kind = PeekKind(at);
    if (kind == TTokenKind::ReservedWord) {
      if (IsAhead(at, keyword))
        return true;
      // "Declare" marks a heading without a body.
      if (!IsAhead(at, "shared") && !IsAhead(at, "declare"))
        return false;
      continue;
    }
    if (kind != TTokenKind::Identifier)
      return false;
    if (IsWordAhead(at, {"public", "private", "protected", "published"}))
      continue;
    int index = 0;
    if (!Parser().Syntax()->GetDirectives().Find(LowerText(PeekText(at)), index))
      return false;
    // The argument a directive word takes is passed over with it: the
    // library of "external", the message of "message", the number of
    // "dispid".
    const TTokenKind next = PeekKind(at + 1);
    // The extra step covers the argument and the loop's own step the directive, so from "external"
    // at 1 with its string at 2 the walk goes on at 3. A directive right after "message" is not
    // its argument and is judged on the next pass.
    if ((IsAhead(at, "external") && next == TTokenKind::String) ||
        (IsAhead(at, "message") && next == TTokenKind::Identifier &&
         !Parser().Syntax()->GetDirectives().Find(LowerText(PeekText(at + 1)), index)) ||
        (IsAhead(at, "dispid") && next == TTokenKind::Number))
      ++at;
  }
}

bool TBravelBasicLoader::IsFunctionStart() { return IsRoutineKeywordAhead("function"); }

bool TBravelBasicLoader::IsProcedureStart() { return IsRoutineKeywordAhead("sub"); }

bool TBravelBasicLoader::IsDirectiveStart() {
  // A token compared with its own text fails when it is an escaped word, which IsAhead refuses, so
  // an escaped name spelled like a directive starts none.
  if (PeekKind(1) != TTokenKind::Identifier || !IsAhead(1, PeekText(1)))
    return false;
  int index = 0;
  return Parser().Syntax()->GetDirectives().Find(LowerText(PeekText(1)), index);
}

} // namespace bravel::compiler::loaders
