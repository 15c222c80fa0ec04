// The C# and Java loader's module structure (ordinary and main units, the
// package or namespace header, import statements, sections, attribute
// lists, statement lists) and its answers to the look-ahead slots.
#include "compiler/loaders/CSharpJavaLoader.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/model/ProgrammeProject.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

} // namespace

TCSharpAndJavaLoader::TCSharpAndJavaLoader(TProgramme *programme, TUnit *unit, bool java)
    : TModuleLoader(programme, unit, java ? LanguageJava : LanguageCSharp), Java(java ? 1 : 0) {
  SetExpressionSyntax(Syntax);
}

// ---- token tests ----

bool TCSharpAndJavaLoader::IsReservedAhead(int offset, std::string_view word) {
  return PeekKind(offset) == TTokenKind::ReservedWord && IsAhead(offset, word);
}

bool TCSharpAndJavaLoader::IsIdentifierAhead(int offset, std::initializer_list<std::string_view> words) {
  if (PeekKind(offset) != TTokenKind::Identifier)
    return false;
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return IsAhead(offset, word); });
}

bool TCSharpAndJavaLoader::IsDirectiveAhead(int offset) {
  if (PeekKind(offset) != TTokenKind::Identifier || !IsAhead(offset, PeekText(offset)))
    return false;
  int index = 0;
  return Parser().Syntax()->GetDirectives().Find(LowerText(PeekText(offset)), index);
}

int TCSharpAndJavaLoader::SkipModifiers(int offset, bool withShared) {
  while (true) {
    if (IsIdentifierAhead(offset, {"private", "protected", "public", "published"}) || IsDirectiveAhead(offset) ||
        (withShared && IsIdentifierAhead(offset, {"shared"})))
      ++offset;
    else
      return offset;
  }
}

int TCSharpAndJavaLoader::TypeNameEnd(int offset) {
  if (PeekKind(offset) != TTokenKind::Identifier)
    return 0;
  if (IsAhead(offset + 1, ".") && PeekKind(offset + 2) == TTokenKind::Identifier)
    return offset + 3;
  return offset + 1;
}

// ---- module structure ----

void TCSharpAndJavaLoader::ParseModule(TUnit *unit) {
  ReadToEndOfFile([this, unit] { unit->IsMainUnit() ? ParseMainUnit(unit) : ParseOrdinaryUnit(unit); });
}

void TCSharpAndJavaLoader::ParseUnitHeaderName(TUnit *unit) {
  std::string name = ExpectKind(frontend::KindBit(TTokenKind::Identifier) | frontend::KindBit(TTokenKind::ReservedWord));
  if (!rtl::SameText(name, unit->GetName()))
    ReportError(msg::ModuleNameMismatchPrefix + unit->GetName() + ", " + name + "]", CurrentPosition());
  unit->SetName(name);
  if (Programme())
    Programme()->GetUnits()->NameChanged(unit);
}

// A Java unit opens with its package line (before the imports), a C# unit
// with its namespace (after them).
void TCSharpAndJavaLoader::ParseUnitOpening(TUnit *unit, bool afterImports) {
  if (Java == afterImports)
    return;
  if (Java) {
    Expect("package");
    ParseUnitHeaderName(unit);
    Expect(";");
    if (IsAttributeListAhead()) {
      ParseAttributeList(unit);
      ApplyUnitAttributes(unit);
    }
    return;
  }
  Expect("namespace");
  ParseUnitHeaderName(unit);
  Expect("{");
}

// The brace that closes a C# namespace, and the unit's attributes after it.
void TCSharpAndJavaLoader::ParseNamespaceClose(TUnit *unit) {
  ExpectClosingBrace();
  if (IsAttributeListAhead()) {
    ParseAttributeList(unit);
    ApplyUnitAttributes(unit);
  }
}

void TCSharpAndJavaLoader::ParseOrdinaryUnit(TUnit *unit) {
  if (!BeginUnitRead(unit))
    return;
  ParseUnitOpening(unit, false);
  ParseImportStatements(unit, ipAfterInterfaceUses);
  ParseImportStatements(unit, ipAfterImplementationUses);
  ParseUnitOpening(unit, true);
  ParseUnitDeclarations(unit->GetBlock());

  InjectDeclarationsCode(unit);

  unit->SetInitialization(ParseSection(unit, "initialization", ipBeforeInitialization));
  unit->SetFinalization(ParseSection(unit, "finalization", ipBeforeFinalization));
  DropEmptySections(unit);

  if (!Java) {
    ParseNamespaceClose(unit);
  } else if (!AtEndOfSource()) {
    ReportError(msg::StatementNotRecognized, CurrentPosition());
    while (!AtEndOfSource())
      SkipToken();
  }
  unit->SetLoadState(lsInterfaceRead | lsImplementationRead);
}

void TCSharpAndJavaLoader::ParseMainUnit(TUnit *unit) {
  ParseUnitOpening(unit, false);
  if (Programme())
    ParseImportStatements(unit, ipAfterInterfaceUses);
  ParseUnitOpening(unit, true);
  TBlock *block = unit->GetBlock();
  ParseUnitDeclarations(block);
  if (IsNext("initialization")) {
    Expect("initialization");
    Expect("{");
    TCompoundStatement *body = EnsureBody(block);
    ParseStatementList(body, false);
    SetEnd(body);
    ExpectClosingBrace();
  }
  if (!Java)
    ParseNamespaceClose(unit);
}

void TCSharpAndJavaLoader::ParseUnitDeclarations(TBlock *block) {
  while (!AtEndOfSource()) {
    if (IsDeclarationStart()) {
      frontend::TToken *before = Parser().NextTokenOrCurrent();
      ParseDeclaration(block);
      // A declaration that took no token of the source would be read forever.
      if (Parser().NextTokenOrCurrent() == before)
        SkipToken();
      continue;
    }
    // A Java unit ends at the first text that starts no declaration.
    if (Java || IsNext("initialization") || IsNext("finalization") || IsNext("}"))
      return;
    // What starts no declaration is reported and passed over, so that the
    // declarations after it are still read.
    SkipToken();
    const frontend::TToken *token = Parser().CurrentToken();
    ReportError(msg::UnexpectedTokenPrefix + (token ? token->Text : std::string()) + "\"", CurrentPosition());
  }
}

TCompoundStatement *TCSharpAndJavaLoader::ParseSection(TUnit *unit, std::string_view keyword, int phase) {
  auto *section = NewEntity<TCompoundStatement>(unit);
  if (!IsNext(keyword)) {
    InjectGeneratedCode(phase, unit);
    return section;
  }
  Expect(keyword);
  Expect("{");
  InjectGeneratedCode(phase, unit);
  ParseStatementList(section, true);
  SetEnd(section);
  ExpectClosingBrace();
  return section;
}

bool TCSharpAndJavaLoader::IsImportNext() { return Java ? IsNext("import") : (IsNext("imports") || IsNext("using")); }

void TCSharpAndJavaLoader::ParseImportStatements(TUnit *unit, int phase) {
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> implicitUses;
    if (Programme()) {
      implicitUses = Programme()->GetImplicitUses(unit);
      AddImplicitImports(unit, implicitUses);
    }
    while (IsImportNext())
      ParseOneImport(unit, implicitUses);
    if (round == 0)
      InjectGeneratedCode(phase, unit);
  }
}

void TCSharpAndJavaLoader::ParseOneImport(TUnit *unit, const std::vector<std::string> &implicitUses) {
  if (Java) {
    Expect("import");
  } else {
    SkipToken();
    unit->SetPublic(rtl::SameText(Parser().CurrentToken()->Text, "imports"));
  }
  const std::string name = ExpectIdentifier();
  const TSourcePosition nameAt = CurrentPosition();
  if (!IsNext(";")) {
    // One module per statement: the rest up to its ";" is passed over.
    Expect(";");
    while (!AtEndOfSource() && !IsNext(";") && !IsImportNext() && !IsNext("namespace"))
      SkipToken();
  }
  Accept(";");
  const TSourcePosition at = CurrentPosition();
  AddImport(unit, name, nameAt, at, unit->IsPublic(), implicitUses);
}

bool TCSharpAndJavaLoader::IsAttributeListAhead() {
  const int at = IsNext(";") ? 2 : 1;
  return IsAhead(at, "[") && PeekKind(at + 1) == TTokenKind::String;
}

void TCSharpAndJavaLoader::ParseAttributeList(TDeclaration *declaration) {
  Accept(";");
  ParseAttributeStrings(declaration, "[", "]");
  Accept(";");
}

void TCSharpAndJavaLoader::ParseStatementList(TCompoundStatement *compound, bool silentAtEnd) {
  while (!IsNext("}")) {
    if (AtEndOfSource()) {
      if (!silentAtEnd && !FEndOfSourceReported) {
        FEndOfSourceReported = true;
        ReportError(msg::ExpectedPrefix + std::string("}\"") + msg::ButEndOfFile, CurrentPosition());
      }
      return;
    }
    // A method header where a statement belongs: the lists still open lack
    // their "}". The fault is reported once and a "}" stood in for each
    // list, so that the method is read as a member, not swallowed.
    if (IsProcedureStart() || IsFunctionStart()) {
      const TSourcePosition at = NextPosition();
      if (FMissingBraceAt != int64_t(at.Position)) {
        FMissingBraceAt = int64_t(at.Position);
        ReportError(msg::ExpectedPrefix + std::string("}\""), at);
      }
      Parser().InsertBeforeNext("}", TTokenKind::Symbol);
      return;
    }
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    if (TStatement *statement = ParseStatement(compound))
      compound->GetStatements()->Add(statement);
    if (Parser().NextTokenOrCurrent() == before && !AtEndOfSource())
      SkipToken();
  }
}

void TCSharpAndJavaLoader::ExpectClosingBrace() {
  if (FEndOfSourceReported && AtEndOfSource())
    return;
  Expect("}");
}

bool TCSharpAndJavaLoader::IsPublicContext(TCodeEntity *parent) { return IsPublicOutsideRoutines(parent); }

// ---- the look-ahead slots ----

void TCSharpAndJavaLoader::ParseBlock(TBlock *block) {
  PlaceAtNext(block);
  Expect("{");
  if (!Enter()) {
    auto *body = NewEntity<TCompoundStatement>(block);
    ParseStatementList(body, false);
    SetEnd(body);
    ExpectClosingBrace();
    block->SetBody(body);
    return;
  }
  TNestingLevel level{this};
  while (IsDeclarationStart() && !AtEndOfSource()) {
    frontend::TToken *before = Parser().NextTokenOrCurrent();
    ParseDeclaration(block);
    if (Parser().NextTokenOrCurrent() == before)
      SkipToken();
  }
  // The body's statements follow the declarations directly; its closing
  // brace is the block's own.
  auto *body = NewEntity<TCompoundStatement>(block);
  ParseStatementList(body, false);
  ExpectClosingBrace();
  SetEnd(body);
  block->SetBody(body);
  block->SetEndPosition(body->GetEndPosition());
}

bool TCSharpAndJavaLoader::IsBlockStart() { return IsDeclarationStart(); }

bool TCSharpAndJavaLoader::IsDeclarationStart() {
  return IsConstSectionStart() || IsTypeSectionStart() || IsVarSectionStart() || IsMethodStart();
}

bool TCSharpAndJavaLoader::IsConstSectionStart() {
  const int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  return IsReservedAhead(at, ConstWord()) || IsResourceStringAhead(at);
}

// "resourcestring Name = ...": a string constant kept for translation; the
// word is no reserved word of these dialects, so a variable of a type of
// that name still reads as one.
bool TCSharpAndJavaLoader::IsResourceStringAhead(int at) {
  return PeekKind(at) == TTokenKind::Identifier && IsIdentifierAhead(at, {"resourcestring"}) &&
         PeekKind(at + 1) == TTokenKind::Identifier && IsAhead(at + 2, "=");
}

bool TCSharpAndJavaLoader::IsConstantStart() { return IsConstSectionStart(); }

bool TCSharpAndJavaLoader::IsConstantValueStart() { return IsFactorStart(); }

bool TCSharpAndJavaLoader::IsTypeSectionStart() { return IsTypeDeclarationStart(); }

bool TCSharpAndJavaLoader::IsNamedDelegateAhead() {
  const int at = SkipModifiers(1, false);
  if (!IsAhead(at, "delegate"))
    return false;
  int after = IsAhead(at + 1, "void") ? at + 2 : TypeNameEnd(at + 1);
  return after > 0 && PeekKind(after) == TTokenKind::Identifier;
}

bool TCSharpAndJavaLoader::IsTypeDeclarationStart() {
  const int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  // "enum { ... } Name;" declares a variable of an enumeration in place.
  if ((IsReservedAhead(at, "enum") && !IsAhead(at + 1, "{")) || IsAhead(at, "typedef"))
    return true;
  const int structAt = IsAhead(at, "packed") ? at + 1 : at;
  if (IsAhead(structAt, "struct") && PeekKind(structAt + 1) == TTokenKind::Identifier)
    return true;
  if (IsAhead(at, "forward") && IsAhead(at + 1, "class"))
    return true;
  return IsNamedDelegateAhead() || IsClassTypeStart();
}

bool TCSharpAndJavaLoader::IsRoutineStart() {
  return IsProcedureStart() || IsFunctionStart() || IsConstructorStart() || IsDestructorStart();
}

bool TCSharpAndJavaLoader::IsFieldStart() { return IsVariableStart(); }

bool TCSharpAndJavaLoader::IsInitializationStart() { return IsNext("initialization"); }

bool TCSharpAndJavaLoader::IsClassTypeStart() {
  int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  if (IsIdentifierAhead(at, {"external"}))
    ++at;
  return IsAhead(at, "class");
}

bool TCSharpAndJavaLoader::IsForwardClassStart() {
  const int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  return IsAhead(at, "forward") && IsAhead(at + 1, "class");
}

bool TCSharpAndJavaLoader::IsAncestorListStart() { return Java ? IsNext("extends") : IsNext(":"); }

bool TCSharpAndJavaLoader::IsPropertyStart() {
  int at = 1;
  while (IsIdentifierAhead(at, {"published", "public", "protected", "private", "default"}))
    ++at;
  if (PeekKind(at) != TTokenKind::Identifier)
    return false;
  const int after = PeekKind(at + 1) == TTokenKind::Identifier ? at + 2 : at + 1;
  return IsAhead(after, "{") || IsAhead(after, "[");
}

bool TCSharpAndJavaLoader::IsPropertyIndexStart() { return IsNext("["); }

bool TCSharpAndJavaLoader::IsEnumerationStart() {
  const int at = IsIdentifierAhead(1, {"public", "private"}) ? 2 : 1;
  return IsReservedAhead(at, "enum") && !IsAhead(at + 1, "{");
}

bool TCSharpAndJavaLoader::IsVarSectionStart() { return IsVariableStart(); }

bool TCSharpAndJavaLoader::IsVariableStart() {
  int at = 1;
  if (IsIdentifierAhead(at, {"public", "private", "protected", "published"}))
    ++at;
  if (IsIdentifierAhead(at, {"thread"}))
    ++at;
  if (IsAhead(at, "typedef"))
    return false;
  if (TypeFormAhead(at, tfAll) != 0)
    return true;
  const int after = TypeNameEnd(at);
  if (after == 0 || PeekKind(after) != TTokenKind::Identifier)
    return false;
  return IsAhead(after + 1, ",") || IsAhead(after + 1, ";") || IsAhead(after + 1, "=");
}

bool TCSharpAndJavaLoader::IsFactorStart() {
  switch (PeekKind(1)) {
  case TTokenKind::Number:
  case TTokenKind::String:
    return true;
  case TTokenKind::Symbol:
    return IsNextOneOf({"(", "[", "+", "-", "&", "&&", "!", "*"});
  case TTokenKind::ReservedWord:
    return IsNext("null") || IsNext(InheritedWord());
  default:
    return IsDesignatorStart();
  }
}

bool TCSharpAndJavaLoader::IsDesignatorStart() {
  if (IsReservedAhead(1, InheritedWord()))
    return true;
  return PeekKind(1) == TTokenKind::Identifier || IsNext("*") || IsNext("(");
}

bool TCSharpAndJavaLoader::IsRelationalOperator() { return IsNextOperatorIn(Syntax.Levels[0]); }

bool TCSharpAndJavaLoader::IsAdditiveOperator() { return IsNextOperatorIn(Syntax.Levels[1]); }

bool TCSharpAndJavaLoader::IsMultiplicativeOperator() {
  // A compound assignment ("*=", "<<=") is not an operator here.
  if (IsAhead(2, "=") && IsNextOneOf({"*", "/", "%", "<<", ">>"}))
    return false;
  return IsNextOperatorIn(Syntax.Levels[2]);
}

bool TCSharpAndJavaLoader::IsSimpleStatementStart() {
  return IsDesignatorStart() || IsNextOneOf({"throw", "break", "continue"});
}

bool TCSharpAndJavaLoader::IsStructuredStatementStart() {
  return IsNextOneOf({"{", "return", "if", "with", "try"}) || IsCaseStart() || IsLoopStart();
}

bool TCSharpAndJavaLoader::IsExceptionHandlerStart() { return IsNext("catch"); }

bool TCSharpAndJavaLoader::IsCaseBranchStart() {
  return PeekKind(1) != TTokenKind::String && rtl::SameText(PeekText(1), "case");
}

bool TCSharpAndJavaLoader::IsCaseStart() { return IsNext("switch"); }

bool TCSharpAndJavaLoader::IsCaseLabelStart() { return IsNext("case"); }

bool TCSharpAndJavaLoader::IsLoopStart() { return IsWhileStart() || IsNext("do") || IsNext("for"); }

bool TCSharpAndJavaLoader::IsWhileStart() { return IsNext("while"); }

bool TCSharpAndJavaLoader::IsMethodStart() {
  return IsProcedureStart() || IsFunctionStart() || IsQualifiedRoutineStart();
}

bool TCSharpAndJavaLoader::IsFunctionStart() {
  const int at = SkipModifiers(1, true);
  return PeekKind(at) == TTokenKind::Identifier && !IsIdentifierAhead(at, {"void", "dispose", "new"}) &&
         PeekKind(at + 1) == TTokenKind::Identifier && IsAhead(at + 2, "(");
}

bool TCSharpAndJavaLoader::IsProcedureStart() {
  const int at = SkipModifiers(1, true);
  return IsIdentifierAhead(at, {"void"}) && PeekKind(at + 1) == TTokenKind::Identifier && IsAhead(at + 2, "(");
}

bool TCSharpAndJavaLoader::IsQualifiedRoutineStart() {
  const int at = SkipModifiers(1, true);
  return PeekKind(at) == TTokenKind::Identifier && !IsIdentifierAhead(at, {"dispose", "new"}) &&
         PeekKind(at + 1) == TTokenKind::Identifier && IsAhead(at + 2, ".") &&
         PeekKind(at + 3) == TTokenKind::Identifier && IsAhead(at + 4, "(");
}

bool TCSharpAndJavaLoader::IsConstructorStart() {
  const int at = SkipModifiers(1, false);
  return PeekKind(at) == TTokenKind::Identifier && IsAhead(at + 1, "(");
}

bool TCSharpAndJavaLoader::IsDestructorStart() {
  const int at = SkipModifiers(1, false);
  return IsAhead(at, "~") && PeekKind(at + 1) == TTokenKind::Identifier && IsAhead(at + 2, "(");
}

bool TCSharpAndJavaLoader::IsDirectiveStart() { return IsDirectiveAhead(1); }

} // namespace bravel::compiler::loaders
