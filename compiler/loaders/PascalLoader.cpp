// The Pascal loader's module frame, uses clauses, declaration sections,
// constants and attribute lists, and its answers to the look-ahead slots.
#include "compiler/loaders/PascalLoader.h"

#include "compiler/frontend/BravelSyntax.h"
#include "compiler/loaders/Messages.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/StatementEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::compiler::loaders {

using namespace model;

namespace {

// Guards a parsing loop: an iteration that consumed nothing would repeat
// for ever, so the caller skips the token that stopped it.
class TProgress {
public:
  // The position is taken here, at construction, so the guard must be created inside the loop body
  // and before the parse call. One created outside the loop would go on reporting movement after
  // the first successful iteration.
  explicit TProgress(TModuleLoader &loader) : FLoader(loader), FAt(loader.Parser().Current()) {}
  bool Moved() const { return FLoader.Parser().Current() != FAt; }

private:
  TModuleLoader &FLoader;
  int FAt;
};

// Strips one pair of quotes, and only when both ends carry the same one: 'abc' gives abc, while a
// lone quote, being shorter than two characters, comes back unchanged. Quotes inside the text are
// left as they are.
std::string Unquote(const std::string &text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

// "Name = Value" becomes "Name=Value".
std::string NormaliseAttribute(const std::string &text) {
  // Only the first "=" splits, so a value may hold further ones: "Name = a = b" becomes "Name=a =
  // b". Text without "=" is returned untrimmed.
  const size_t equals = text.find('=');
  if (equals == std::string::npos)
    return text;
  return rtl::Trim(text.substr(0, equals)) + "=" + rtl::Trim(text.substr(equals + 1));
}

// A null declaration counts as not structured, so callers may pass a type reference's declaration
// without testing it first.
bool IsStructuredDeclaration(const TCodeEntity *declaration) {
  return declaration && (declaration->Is<TArrayTypeDeclaration>() || declaration->Is<TRecordDeclaration>() ||
                         declaration->Is<TDynaListTypeDeclaration>());
}

// Type names whose values are never structured constants.
bool IsSimpleTypeName(const std::string &name) {
  static const char *const names[] = {
      "integer", "cardinal", "shortint", "smallint", "longint", "int64", "byte", "word", "longword", "qword",
      "uint64", "nativeint", "nativeuint", "real", "double", "single", "extended", "currency", "comp", "boolean",
      "bytebool", "wordbool", "longbool", "char", "ansichar", "widechar", "string", "ansistring", "widestring",
      "unicodestring", "shortstring", "pointer", "variant", "tdatetime", "ptrint", "ptruint", "sizeint", "sizeuint"};
  return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return rtl::SameText(name, n); });
}

} // namespace

TPascalLoader::TPascalLoader(TProgramme *programme, TUnit *unit) : TModuleLoader(programme, unit, LanguagePascal) {}

// The answer comes from the load state of the unit around parent, not from the block itself. It
// therefore changes while one unit is being read: true between the two SetLoadState calls in
// ParseOtherUnit, false once the implementation has begun.
bool TPascalLoader::IsPublicContext(TCodeEntity *parent) {
  if (!parent)
    return false;
  TUnit *unit = parent->GetUnit();
  return unit && (unit->GetLoadState() & lsInterfaceReading) != 0;
}

// Module frame.

void TPascalLoader::ParseModule(TUnit *unit) {
  FEndOfFileReported = false;
  // Without a programme to ask, the first word decides, and only "program" selects the main form.
  // A "library" is then read by ParseOtherUnit, which accepts that word too, unless the unit
  // itself says it is the main one.
  const bool mainUnit = unit->IsMainUnit() || (!Programme() && IsNextOneOf({"program"}));
  if (mainUnit)
    ParseMainUnit(unit);
  else
    ParseOtherUnit(unit);
}

void TPascalLoader::ParseMainUnit(TUnit *unit) {
  const std::string word = ExpectOneOf({"program", "library"});
  // Anything but "library" marks the programme as a program, so a missing or wrong first word is
  // treated as "program" after its error.
  if (Programme())
    Programme()->SetProgram(!rtl::SameText(word, "library"));
  PlaceAtNext(unit);
  ExpectIdentifier();
  // The names in parentheses after the program name, as in "program Demo(Input, Output);", are
  // checked for form and then dropped. The end-of-source test keeps an unclosed list from running
  // on.
  if (Accept("(")) {
    while (!AtEndOfSource() && !IsNext(")")) {
      ExpectIdentifier();
      if (!Accept(","))
        break;
    }
    Expect(")");
  }
  // The list may come before or after a ";", because ParseAttributes takes a ";" in front of it.
  // The Expect below then needs the one that follows the list, as in "program Demo;
  // ['Name=Value'];".
  if (IsAttributeListStart())
    ParseAttributes(unit);
  ApplyUnitAttributes(unit);
  Expect(";");
  // The main unit's used units are entered in the project unit when the programme has one.
  // Self-reference and duplicate checks in the clause then run against that unit, not against the
  // one being parsed.
  TUnit *usesUnit = unit;
  if (Programme() && Programme()->GetProjectUnit())
    usesUnit = Programme()->GetProjectUnit();
  ParseUsesClause(usesUnit, ipAfterInterfaceUses);
  ParseBlock(unit->GetBlock());
  Expect(".");
  SetEnd(unit);
}

void TPascalLoader::ParseOtherUnit(TUnit *unit) {
  // Units can lead back to each other through their uses clauses, so a unit whose interface is
  // being read, or has been read, is left alone. The later state changes keep lsInterfaceRead set,
  // which makes a second call a no-op at those stages as well.
  if (unit->GetLoadState() & (lsInterfaceReading | lsInterfaceRead))
    return;
  // Set before anything is parsed: IsPublicContext looks at this bit, and the guard above relies
  // on it if the unit is reached again during its own uses clause.
  unit->SetLoadState(lsInterfaceReading);
  PlaceAtNext(unit);
  ExpectOneOf({"servermodule", "browsermodule", "unit", "library"});
  const std::string name = ExpectIdentifier();
  const std::string unitName = unit->GetName();
  // A unit known as "_Foo" may call itself "Foo" in its source. The unit then takes the spelling
  // of the source, and the programme's unit list is told, since it is searched by name. Any other
  // difference is an error, but parsing goes on under the old name.
  if (rtl::SameText(name, unitName) || rtl::SameText("_" + name, unitName)) {
    unit->SetName(name);
    if (Programme())
      Programme()->GetUnits()->NameChanged(unit);
  } else
    ReportError(msg::ModuleNameMismatchPrefix + unitName + ", " + name + "]", CurrentPosition());
  if (IsAttributeListStart())
    ParseAttributes(unit);
  ApplyUnitAttributes(unit);
  Expect(";");
  Accept("interface");

  ParseUsesClause(unit, ipAfterInterfaceUses);
  TBlock *block = unit->GetBlock();
  ParseInterfaceDeclarations(block);
  InjectGeneratedCode(ipAfterInterfaceDeclarations, unit);
  // Reading resumes after the injection, so declarations that stand next at that point still
  // belong to the interface. When there are none, the call returns without consuming anything.
  ParseInterfaceDeclarations(block);
  SkipStrayTokens(block, false);

  Expect("implementation");
  // Both changes are made in one step: declarations from here on are no longer public, and
  // ParseUsesClause sees lsImplementationReading and does not enter the implicit units a second
  // time.
  unit->SetLoadState(uint8_t((unit->GetLoadState() & ~lsInterfaceReading) | lsInterfaceRead |
                             lsImplementationReading));
  ParseUsesClause(unit, ipAfterImplementationUses);
  InjectGeneratedCode(ipImplementationStart, unit);
  while (IsDeclarationStart()) {
    TProgress progress(*this);
    ParseDeclaration(block);
    if (!progress.Moved())
      SkipToken();
  }
  SkipStrayTokens(block, true);

  // The compound statement is created even when the source has no initialization section, because
  // generated statements may be placed in it. An empty one is removed again below, after both
  // sections have been read.
  auto *initialization = NewEntity<TCompoundStatement>(unit);
  unit->SetInitialization(initialization);
  if (IsInitializationStart())
    SkipToken();
  InjectGeneratedCode(ipBeforeInitialization, unit);
  // This list may end at "finalization" as well as at "end". The one for the finalization section
  // below ends at "end" alone.
  ParseStatementList(initialization, "end", false, "finalization");
  SetEnd(initialization);

  auto *finalization = NewEntity<TCompoundStatement>(unit);
  unit->SetFinalization(finalization);
  Accept("finalization");
  InjectGeneratedCode(ipBeforeFinalization, unit);
  ParseStatementList(finalization, "end", false);
  SetEnd(finalization);

  if (EntityListCount(finalization->GetStatements()) == 0) {
    // The unit lets go of the pointer before the entity is released, so it does not keep a
    // reference to a freed statement. The local is cleared too, because the next test uses it to
    // see whether a finalization remains.
    unit->SetFinalization(nullptr);
    ReleaseEntity(finalization);
    finalization = nullptr;
  }
  // An empty initialization is dropped only when there is no finalization either. A unit with
  // statements only after "finalization" thus keeps an empty initialization beside it.
  if (!finalization && EntityListCount(initialization->GetStatements()) == 0) {
    unit->SetInitialization(nullptr);
    ReleaseEntity(initialization);
  }
  Expect("end");
  Expect(".");
  SetEnd(unit);
  unit->SetLoadState(uint8_t((unit->GetLoadState() & ~lsImplementationReading) | lsImplementationRead));
}

// Tokens that start nothing of the part being read (what is left of a
// declaration the parser could not make sense of): the first is reported
// as where the part's end was expected, and they are passed over up to the
// next declaration, which is read, or the part's end. One broken
// declaration so costs one error, not one per token of the rest of the unit.
void TPascalLoader::SkipStrayTokens(TBlock *block, bool implementationPart) {
  // Stays false while the stray tokens already carry an error, so the first one without an error
  // is the one reported. After that the rest are skipped silently.
  bool reported = false;
  while (!AtEndOfSource()) {
    if (!implementationPart) {
      if (IsNext("implementation"))
        return;
      if (IsConstSectionStart() || IsTypeSectionStart() || IsVarSectionStart() || IsNext("exports") ||
          IsFunctionStart() || IsProcedureStart()) {
        TProgress progress(*this);
        ParseInterfaceDeclarations(block);
        if (!progress.Moved())
          SkipToken();
        continue;
      }
    } else {
      // A bare "end" may be left over from a broken declaration, so it closes the part only when
      // "." follows. The other three words end it by themselves.
      if (IsNextOneOf({"initialization", "begin", "finalization"}) || (IsNext("end") && IsAhead(2, ".")))
        return;
      if (IsDeclarationStart()) {
        TProgress progress(*this);
        ParseDeclaration(block);
        if (!progress.Moved())
          SkipToken();
        continue;
      }
    }
    frontend::TToken *stray = Parser().NextTokenOrCurrent();
    if (!reported && stray && !stray->IsErrorReported()) {
      // Reported through the expectation, which stands in the word it
      // wanted before the stray token; both are passed over.
      Expect(implementationPart ? "begin" : "implementation");
      reported = true;
    }
    SkipToken();
  }
}

void TPascalLoader::ParseBlock(TBlock *block) {
  PlaceAtNext(block);
  // Declarations may come in any order and repeat. ParseDeclaration can return without consuming
  // anything, which is why each round is guarded.
  while (IsDeclarationStart()) {
    TProgress progress(*this);
    ParseDeclaration(block);
    if (!progress.Moved())
      SkipToken();
  }
  if (IsNext("asm")) {
    // An assembler block: read and dropped, the block keeps no statement
    // part.
    TProgress progress(*this);
    if (TStatement *statement = ParseStatement(block))
      ReleaseEntity(statement);
    if (!progress.Moved())
      SkipToken();
  } else {
    // Whatever follows the declarations, unless it is "asm", is handed to the compound statement
    // parser, so a missing "begin" is dealt with there.
    block->SetBody(ParseCompoundStatement(block));
  }
  SetEnd(block);
}

// Uses clauses.

void TPascalLoader::ParseUsesClause(TUnit *unit, int phase) {
  std::vector<std::string> implicitUses;
  if (Programme())
    implicitUses = Programme()->GetImplicitUses(unit);
  // A clause inside generated code is read once and returns before the injection below, which
  // would otherwise start again from within itself. Its visibility follows the phase and not the
  // unit's load state.
  if (IsImplicitMode()) {
    ParseOneUsesClause(unit, phase, implicitUses, phase == ipAfterInterfaceDeclarations || phase == ipAfterInterfaceUses);
    return;
  }
  const bool isPublic = IsPublicContext(unit);
  // Implicit units go in ahead of the written clause and only outside the implementation, so each
  // is entered once. A unit does not use itself, and a name already in the list is skipped. The
  // unit pointer is filled in only if the programme knows the unit by now; otherwise the entry has
  // just its name.
  if (!(unit->GetLoadState() & lsImplementationReading)) {
    TNamedEntityList *uses = unit->GetUsedUnits();
    for (const std::string &name : implicitUses) {
      const std::string lower = rtl::LowerCase(name);
      if (rtl::SameText(lower, unit->GetName()) || uses->FindByName(lower))
        continue;
      auto *entry = new TUsedUnitReference(unit, IsImplicitMode(), isPublic);
      entry->SetUnitName(lower);
      if (Programme())
        if (TUnit *used = Programme()->FindUnit(lower))
          entry->SetUnit(used);
      uses->Add(entry);
    }
  }
  ParseOneUsesClause(unit, phase, implicitUses, isPublic);
  InjectGeneratedCode(phase, unit);
  // A second clause is accepted after the injection point. When no "uses" or "import" stands
  // there, this call returns at once.
  ParseOneUsesClause(unit, phase, implicitUses, isPublic);
}

namespace {

// Entries are stored under lower-case names, so the name is lowered before the search. A missing
// entry gives false.
bool NamedByGeneratedCode(const TNamedEntityList &uses, std::string_view name) {
  const auto *entry = EntityAs<TUsedUnitReference>(uses.FindByName(rtl::LowerCase(name)));
  return entry && entry->IsImplicit();
}

} // namespace

void TPascalLoader::ParseOneUsesClause(TUnit *unit, int, const std::vector<std::string> &implicitUses,
                                       bool isPublic) {
  if (!IsNextOneOf({"uses", "import"}))
    return;
  SkipToken();
  TNamedEntityList *uses = unit->GetUsedUnits();
  while (true) {
    // Taken before the name is consumed, so that the entry's location is that of the name itself
    // and not of the token after it.
    const TSourcePosition at = NextPosition();
    const std::string name = ExpectIdentifier();
    bool keep = true;
    // A unit naming itself is reported and gets no entry, but the loop goes on so that the rest of
    // the clause is still read. The wrong-side errors below leave keep set, and those units are
    // entered all the same.
    if (rtl::SameText(name, unit->GetName())) {
      ReportError("\"" + name + msg::CannotReferenceItself, CurrentPosition());
      keep = false;
    } else if (Programme() && !name.empty()) {
      if (Programme()->IsServerSide()) {
        uint8_t kind = 0;
        // On the server side the module kind alone decides. On the browser side the server
        // programme is consulted only when no source exists under that name, so a unit with a
        // source is accepted even if the server also has one of that name.
        if (Programme()->GetModuleKind(name, kind) && kind == 1)
          ReportError("\"" + name + msg::BrowserModuleInServer, CurrentPosition());
      } else if (!Programme()->SourceExists(name)) {
        TSemanticMap *map = OpenSemanticMap();
        auto *server = map ? static_cast<TProgramme *>(map->GetServerProgramme()) : nullptr;
        if (server && server != Programme() && server->FindUnit(name))
          ReportError("\"" + name + msg::ServerModuleInBrowser, CurrentPosition());
      }
    }
    // The file name in "Name in 'path'" is consumed and not stored; the unit is found by its name
    // alone.
    if (Accept("in"))
      ExpectKind(frontend::KindBit(TTokenKind::String));
    // Implicit units have their entries from ParseUsesClause already, so one that the source names
    // as well is read over without adding a duplicate.
    const bool isImplicit = std::any_of(implicitUses.begin(), implicitUses.end(),
                                        [&](const std::string &used) { return rtl::SameText(used, name); });
    // A unit the generated code named already (a placed widget's, which the
    // interface needs) may be named again by the unit's own code: once is
    // enough.
    const bool generated = !IsImplicitMode() && NamedByGeneratedCode(*uses, name);
    if (keep && !isImplicit && !generated) {
      auto *entry = new TUsedUnitReference(unit, IsImplicitMode(), isPublic);
      TSourcePosition place = at;
      place.Generated = IsImplicitMode() ? 1 : 0;
      entry->SetLocation(place);
      SetEnd(entry);
      entry->SetUnitName(rtl::LowerCase(name));
      if (Programme())
        if (TUnit *used = Programme()->FindUnit(name))
          entry->SetUnit(used);
      uses->Add(entry);
    }
    if (Accept(","))
      continue;
    if (Accept(";"))
      break;
    // Neither: reported by the expectation, which stands in a ",". A clause
    // that is followed by anything but a name ended without its ";".
    ExpectOneOf({",", ";"});
    // In "uses A B;" the missing separator is reported and B is read as the next name. In "uses A"
    // followed by "type" the clause ends there, which leaves the section word for the caller.
    if (PeekKind(1) != TTokenKind::Identifier)
      break;
  }
}

// Declaration sections.

// The sections an interface and an implementation both have; false when
// none starts here.
bool TPascalLoader::ParseSharedSection(TBlock *block) {
  if (IsConstSectionStart())
    ParseConstSection(block);
  else if (IsTypeSectionStart())
    ParseTypeSection(block);
  else if (IsVarSectionStart())
    ParseVarSection(block);
  else if (IsNext("exports"))
    ParseExportsClause(block);
  else
    return false;
  return true;
}

// Reads routine headings without bodies, in contrast to ParseDeclaration. It stops at the first
// token that opens neither a shared section nor a procedure or function, and leaves that token
// unread, so it can be called again after an injection.
void TPascalLoader::ParseInterfaceDeclarations(TBlock *block) {
  while (true) {
    TProgress progress(*this);
    if (!ParseSharedSection(block)) {
      if (!IsFunctionStart() && !IsProcedureStart())
        break;
      ParseRoutineDeclaration(block);
    }
    if (!progress.Moved())
      SkipToken();
  }
}

// Consumes nothing when no declaration starts here; the calling loops detect that through
// TProgress.
void TPascalLoader::ParseDeclaration(TBlock *block) {
  if (IsNext("label"))
    ParseLabelSection(block);
  else if (!ParseSharedSection(block) && IsRoutineStart())
    ParseRoutineWithBody(block);
}

std::vector<std::pair<std::string, TSourcePosition>> TPascalLoader::ParseIdentifierList() {
  std::vector<std::pair<std::string, TSourcePosition>> names;
  do {
    // The position needs a statement of its own: reading the name moves the parser on, and the
    // order in which call arguments are evaluated is not fixed. The list holds at least one entry
    // even after an error, which ParseVariableDeclaration depends on when it takes the front.
    const TSourcePosition at = NextPosition();
    names.emplace_back(ExpectIdentifier(), at);
  } while (Accept(","));
  return names;
}

void TPascalLoader::ParseLabelSection(TBlock *block) {
  Expect("label");
  do {
    auto *label = NewEntity<TLabelEntity>(block);
    // Both numeric and named labels are allowed, as in "label 10, done;". The number is kept as
    // text, in the label's name.
    label->SetName(ExpectKind(frontend::KindBit(TTokenKind::Identifier) | frontend::KindBit(TTokenKind::Number)));
    SetEnd(label);
    block->GetLabels()->Add(label);
  } while (Accept(","));
  Expect(";");
}

void TPascalLoader::ParseConstSection(TBlock *block) {
  const std::string word = ExpectOneOf({"const", "resourcestring"});
  const bool localizable = rtl::SameText(word, "resourcestring");
  // The error does not stop the section: its constants are still created as localizable ones in
  // the local block.
  if (localizable && !block->IsUnitBlock())
    ReportError(msg::LocalizableMustBeGlobal, CurrentPosition());
  // Any identifier continues the section, so it ends at the first reserved word or symbol, such as
  // the next "type" or "begin".
  while (IsConstantStart()) {
    ParseConstant(block, localizable);
    Expect(";");
  }
}

void TPascalLoader::ParseConstant(TBlock *block, bool localizable) {
  TConstant *constant = localizable ? NewEntity<TLocalizableConstant>(block) : NewEntity<TConstant>(block);
  const std::string name = ExpectIdentifier();
  constant->SetName(name);
  if (Accept("=")) {
    constant->SetValue(ParseConstantExpression(constant));
  } else {
    Expect(":");
    // The type has to be set before the value is read, because ParseTypedConstantValue looks at
    // the constant's type reference to tell a structured value from an expression. List, pointer
    // and file forms are not in the mask, so those go to ParseTypeReference.
    constant->SetTypeReference(
        ParseDeclaredType(constant, name, tfArray | tfRecord | tfSet | tfProcedural | tfSubRange | tfEnumeration));
    Expect("=");
    constant->SetValue(ParseTypedConstantValue(constant, constant));
  }
  SetEnd(constant);
  if (IsAttributeListStart())
    ParseAttributes(constant);
  // Added last, so the constant is not yet in the block's list while its own type and value are
  // being parsed.
  block->GetConstants()->Add(constant);
}

TConstantExpression *TPascalLoader::ParseConstantExpression(TCodeEntity *parent) {
  auto *value = NewEntity<TConstantExpression>(parent);
  // If no expression could be read, the holder is still returned, without an expression in it, so
  // callers get a non-null value.
  if (TExpression *expression = ParseExpression(value)) {
    expression->SetFlags(expression->GetFlags() | TExpression::ConstantFlag);
    value->SetExpression(expression);
  }
  SetEnd(value);
  return value;
}

namespace {

// The declaration a type name stands for: the blocks around parent, then
// the programme's System unit; aliases are followed a few steps.
TCodeEntity *FindTypeByName(TCodeEntity *parent, std::string name, TProgramme *programme) {
  // Each step searches again from parent outwards, so the innermost block wins and System comes
  // last. The limit of eight stops aliases that name each other, as in "A = B; B = A"; the result
  // is then null, as for an unknown name.
  for (int step = 0; step < 8 && !name.empty(); ++step) {
    TCodeEntity *found = nullptr;
    for (TCodeEntity *entity = parent; entity && !found; entity = entity->GetParent())
      if (auto *block = EntityAs<TBlock>(entity))
        if (TNamedEntityList *types = block->GetTypes())
          found = EntityAs<TCodeEntity>(types->FindByName(name));
    if (!found && programme)
      found = programme->FindSystemDeclaration(name);
    auto *alias = EntityAs<TTypeAssignmentDeclaration>(found);
    if (!alias || !alias->GetTypeReference())
      return found;
    name = alias->GetTypeReference()->GetName();
  }
  return nullptr;
}

} // namespace

TConstantExpression *TPascalLoader::ParseTypedConstantValue(TCodeEntity *parent, TContainerDeclaration *owner) {
  if (!IsNext("("))
    return ParseConstantExpression(parent);
  // A value in parentheses is structured for a structured type; for a
  // simple type it is an expression, as in "(1 + 2) * 3".
  bool structured = true;
  if (TReference *type = owner ? owner->GetTypeReference() : nullptr) {
    // A type written in place is judged directly: an array, record or dynamic list is structured,
    // while a set or subrange in place makes the parentheses part of an expression.
    if (type->OwnsDeclaration()) {
      structured = IsStructuredDeclaration(type->GetDeclaration());
    } else if (type->GetNextIndex() == 0) {
      const std::string name = type->GetName();
      // Declarations are consulted before the list of simple names, so a record that the source
      // declares under the name Real is still structured. A found entity that is not a type
      // declaration says nothing about the value, and the structured reading is kept.
      if (TCodeEntity *declaration = FindTypeByName(parent, name, Programme()))
        structured = IsStructuredDeclaration(declaration) || !declaration->Is<TTypeDeclaration>();
      else if (IsSimpleTypeName(name))
        structured = false;
      else
        structured = !ParenthesisedExpressionAhead();
    }
  }
  if (!structured)
    return ParseConstantExpression(parent);
  return ParseStructuredConstant(parent);
}

// For a value of an unknown type: "(" ... ")" is a part of an expression
// when it holds no "," or ";" of its own and an operator follows it.
bool TPascalLoader::ParenthesisedExpressionAhead() {
  // For "(1 + 2) * 3" the group closes at token 5 and token 6 is "*", so it is an expression. For
  // "(1 + 2);" the token after the group is ";", and the value is taken as structured. A result of
  // 0 means no usable close was found.
  const int close = GroupCloseAhead(1, {"([", ")]", ",;"});
  if (close == 0)
    return false;
  const std::string after = rtl::LowerCase(PeekText(close + 1));
  static const char *const operators[] = {"+", "-", "*", "/", "=", "<", ">", "<=", ">=", "<>", "div", "mod",
                                          "and", "or", "xor", "shl", "shr", "in", ".", "^", "["};
  return std::any_of(std::begin(operators), std::end(operators), [&](const char *op) { return after == op; });
}

TConstantExpression *TPascalLoader::ParseStructuredConstant(TCodeEntity *parent) {
  auto *value = NewEntity<TConstantExpression>(parent);
  // A name followed by ":" right after the parenthesis marks a record, as in "(X: 1; Y: 2)". "(A,
  // B)" has a "," in third place and is read as an array.
  const bool isRecord = PeekKind(2) == TTokenKind::Identifier && IsAhead(3, ":");
  // A nested value in parentheses is structured again.
  auto element = [this](TCodeEntity *holder) {
    return IsNext("(") ? ParseStructuredConstant(holder) : ParseConstantExpression(holder);
  };
  if (isRecord) {
    auto *record = NewEntity<TConstantRecord>(value);
    value->SetRecord(record);
    Expect("(");
    while (true) {
      const std::string field = ExpectIdentifier();
      TReference *name = NewReference(record, field);
      // Fields and values are parallel lists: the name is added here and its value just below, so
      // the same index in both belongs together.
      record->GetFields()->Add(name);
      Expect(":");
      record->GetValues()->Add(element(record));
      // A ";" before the closing parenthesis is allowed, so "(X: 1; Y: 2;)" has two fields and not
      // a third, empty one.
      if (!Accept(";") || IsNext(")") || AtEndOfSource())
        break;
    }
    Expect(")");
    SetEnd(record);
  } else {
    auto *array = NewEntity<TConstantArray>(value);
    value->SetArray(array);
    Expect("(");
    do {
      // Nesting comes from the recursion in element: "((1, 2), (3, 4))" gives an array of two
      // elements, each holding an array of two.
      array->GetElements()->Add(element(array));
    } while (Accept(",") && !AtEndOfSource());
    Expect(")");
    SetEnd(array);
  }
  SetEnd(value);
  return value;
}

void TPascalLoader::ParseVarSection(TBlock *block) {
  const std::string word = ExpectOneOf({"var", "threadvar"});
  const bool threadLocal = rtl::SameText(word, "threadvar");
  while (IsVariableStart()) {
    ParseVariableDeclaration(block, threadLocal);
    Expect(";");
  }
}

void TPascalLoader::ParseVariableDeclaration(TBlock *block, bool threadLocal) {
  const TSourcePosition start = NextPosition();
  const auto names = ParseIdentifierList();
  std::vector<TVariable *> variables;
  for (const auto &[name, at] : names) {
    auto *variable = NewEntity<TVariable>(block);
    TSourcePosition place = start;
    place.Generated = IsImplicitMode() ? 1 : 0;
    variable->SetLocation(place);
    variable->SetName(name);
    variable->SetThreadVar(threadLocal);
    variables.push_back(variable);
  }
  // The type, initial value and attributes are parsed once, with the first variable as their
  // parent, and shared out at the end. An in-place type is also named after it: "a, b: record ...
  // end" gives a type named "_ta".
  TVariable *first = variables.front();
  Expect(":");
  first->SetTypeReference(ParseDeclaredType(first, names.front().first,
                                            tfArray | tfList | tfRecord | tfProcedural | tfPointer | tfSet | tfFile |
                                                tfSubRange | tfEnumeration));
  if (Accept("absolute")) {
    ExpectIdentifier();
    // ExpectIdentifier has just consumed the name, so the current token is the one that holds it.
    first->SetAbsoluteReference(NewReference(first, Parser().CurrentToken()->Text));
  } else if (Accept("=")) {
    first->SetInitialValue(ParseTypedConstantValue(first, first));
  }
  if (IsAttributeListStart())
    ParseAttributes(first);
  for (TVariable *variable : variables) {
    SetEnd(variable);
    if (variable != first) {
      // The other variables point to the same type reference as the first. Ownership is switched
      // off before the pointer is set, so that the shared reference keeps a single owner.
      // Attributes, in contrast, are copied into each variable's own list.
      variable->SetOwnsTypeReference(false);
      variable->SetTypeReference(first->GetTypeReference());
      variable->SetAbsoluteReference(first->GetAbsoluteReference());
      variable->SetInitialValue(first->GetInitialValue());
      if (TCodeEntityStrings *attributes = first->GetAttributes(); attributes && attributes->GetCount() > 0)
        variable->GetAttributes()->AssignFrom(attributes);
    }
    block->GetVariables()->Add(variable);
  }
}

void TPascalLoader::ParseExportsClause(TBlock *block) {
  Expect("exports");
  do {
    auto *entry = NewEntity<TExportsClauseEntry>(block);
    TReference *routine = nullptr;
    // The qualified form is tested first; otherwise only the unit's name would be consumed and the
    // "." would be left in the way of the rest of the entry.
    if (IsUnitQualifiedName()) {
      routine = ParseUnitQualifiedReference(entry);
    } else {
      ExpectIdentifier();
      routine = NewReference(entry, Parser().CurrentToken()->Text);
    }
    entry->SetRoutine(routine);
    // The index number and the word "resident" are accepted and dropped; only the routine and the
    // export name are kept in the entry.
    if (Accept("index"))
      ExpectKind(frontend::KindBit(TTokenKind::Number));
    if (Accept("name"))
      entry->SetExportName(Unquote(ExpectKind(frontend::KindBit(TTokenKind::String))));
    Accept("resident");
    SetEnd(entry);
    block->GetExports()->Add(entry);
  } while (Accept(","));
  Expect(";");
}

// Attribute lists.

bool TPascalLoader::IsAttributeListStart() {
  // Looks past one ";" without consuming it. The string after "[" is required, so a bracket that
  // opens something else is not mistaken for attributes. ParseAttributes depends on this test
  // having succeeded.
  const int at = IsNext(";") ? 2 : 1;
  return IsAhead(at, "[") && PeekKind(at + 1) == TTokenKind::String;
}

void TPascalLoader::ParseAttributes(TDeclaration *declaration) {
  Accept(";");
  Expect("[");
  TCodeEntityStrings *attributes = declaration->GetAttributes();
  do {
    std::string text = NormaliseAttribute(Unquote(ExpectKind(frontend::KindBit(TTokenKind::String))));
    // A declaration's bare External names the module its unit names (or
    // the one {$EXTERNAL name} gave), so that declarations both sides share
    // are written once.
    if (rtl::SameText(text, "External") && !declaration->Is<TUnit>())
      if (const std::string module = BareExternalModule(); !module.empty())
        text = "External=" + module;
    // Without a list to fill, the strings are still consumed, so the parser ends up behind the "]"
    // either way.
    if (attributes)
      attributes->Add(text);
  } while (Accept(",") && !AtEndOfSource());
  Expect("]");
}

// Types written in place.

uint16_t TPascalLoader::InPlaceTypeFormAhead() {
  // With "packed" in front the form word is the second token, so "packed array" and "array" give
  // the same answer. Nothing is consumed here.
  const int at = IsNext("packed") ? 2 : 1;
  if (IsAhead(at, "array"))
    return tfArray;
  if (IsAhead(at, "record"))
    return tfRecord;
  if (IsAhead(at, "set") && IsAhead(at + 1, "of"))
    return tfSet;
  if (IsAhead(at, "file") && IsAhead(at + 1, "of"))
    return tfFile;
  // After "packed" only the four forms above count. The tests below look at the next token, which
  // would be "packed" itself.
  if (at == 2)
    return 0;
  if (IsNext("list") && IsAhead(2, "of"))
    return tfList;
  if (IsNext("^"))
    return tfPointer;
  if (IsNextOneOf({"procedure", "function"}))
    return tfProcedural;
  if (IsEnumerationStart())
    return tfEnumeration;
  if (IsSubRangeAhead())
    return tfSubRange;
  return 0;
}

TReference *TPascalLoader::ParseDeclaredType(TCodeEntity *parent, std::string_view name, uint16_t inPlaceForms) {
  const uint16_t form = InPlaceTypeFormAhead();
  // A form the caller does not allow is not parsed in place but passed on to ParseTypeReference,
  // as is a plain type name.
  if (form & inPlaceForms) {
    TProgress progress(*this);
    if (TTypeDeclaration *type = ParseTypeForm(parent, "_t" + std::string(name)))
      return WrapInReference(type);
    // If the form failed after consuming tokens, a type reference would start in the middle of the
    // broken type, so null is returned. If nothing was consumed, the reference parser gets its
    // try.
    if (progress.Moved())
      return nullptr;
  }
  return ParseTypeReference(parent);
}

// Look-ahead slots.

bool TPascalLoader::IsBlockStart() { return IsDeclarationStart() || IsNext("begin"); }

bool TPascalLoader::IsDeclarationStart() {
  return IsNextOneOf({"label", "const", "resourcestring", "type", "var", "threadvar", "exports"}) || IsMethodStart();
}

bool TPascalLoader::IsConstSectionStart() { return IsNextOneOf({"const", "resourcestring"}); }
bool TPascalLoader::IsConstantStart() { return IsIdentifierNext(); }
bool TPascalLoader::IsConstantValueStart() { return IsNext("(") || IsFactorStart(); }
bool TPascalLoader::IsTypeSectionStart() { return IsNext("type"); }
// The System unit names its string type with the reserved word.
bool TPascalLoader::IsTypeDeclarationStart() { return (IsIdentifierNext() || IsNext("string")) && IsAhead(2, "="); }

bool TPascalLoader::IsRoutineStart() {
  if (IsNextOneOf({"procedure", "function", "constructor", "destructor"}))
    return true;
  // The word "class" alone is not enough, since it also opens class types; it counts only directly
  // before "procedure" or "function".
  return IsNext("class") && (IsAhead(2, "procedure") || IsAhead(2, "function"));
}

bool TPascalLoader::IsFieldStart() { return IsIdentifierNext(); }

bool TPascalLoader::IsClassTypeStart() {
  if (IsNext("object"))
    return true;
  // "class of" is a class reference type and "class;" a forward declaration; neither has a body to
  // read.
  return IsNext("class") && !IsAhead(2, "of") && !IsAhead(2, ";");
}

bool TPascalLoader::IsAncestorListStart() { return IsNext("("); }
bool TPascalLoader::IsPropertyStart() { return IsNext("property"); }
bool TPascalLoader::IsPropertyIndexStart() { return IsNext("["); }
bool TPascalLoader::IsEnumerationStart() { return IsNext("(") && PeekKind(2) == TTokenKind::Identifier; }
bool TPascalLoader::IsVarSectionStart() { return IsNextOneOf({"var", "threadvar"}); }
bool TPascalLoader::IsVariableStart() { return IsIdentifierNext(); }

bool TPascalLoader::IsFactorStart() {
  const TTokenKind kind = PeekKind(1);
  switch (kind) {
  case TTokenKind::String:
  case TTokenKind::Number:
    return true;
  case TTokenKind::Symbol:
    // Signs count as the start of a factor here, so that a case label or constant value such as
    // "-1" is recognised by the slots that reuse this test.
    return IsNextOneOf({"(", "[", "+", "-", "@", "@@"});
  case TTokenKind::ReservedWord:
    if (IsNextOneOf({"nil", "not"}))
      return true;
    return IsDesignatorStart();
  case TTokenKind::Comment:
  case TTokenKind::Identifier:
  case TTokenKind::WhiteSpace:
  case TTokenKind::EndOfFile:
  case TTokenKind::None:
    return IsDesignatorStart();
  }
  return false;
}

bool TPascalLoader::IsDesignatorStart() { return IsNext("inherited") || IsIdentifierNext(); }
bool TPascalLoader::IsRelationalOperator() { return IsNextOneOf({"=", ">", "<", "<=", ">=", "<>", "in"}); }
bool TPascalLoader::IsAdditiveOperator() { return IsNextOneOf({"+", "-", "or", "xor"}); }

bool TPascalLoader::IsMultiplicativeOperator() {
  // "is" and "as" bind as tightly as "*", so "a + b as T" applies the cast to b alone. Moving a
  // word between the three operator slots changes how expressions group.
  return IsNextOneOf({"*", "/", "div", "mod", "and", "shl", "shr", "is", "as"});
}

bool TPascalLoader::IsSimpleStatementStart() {
  // The "(" admits statements that begin with a parenthesised expression, such as "(Sender as
  // TButton).Click".
  return IsDesignatorStart() || IsNextOneOf({"raise", "exit", "break", "continue", "("});
}

bool TPascalLoader::IsStructuredStatementStart() {
  return IsNextOneOf({"begin", "if", "repeat", "while", "for", "with", "try", "asm"}) || IsCaseStart();
}

// "else" is included so that the default branch of an except part is taken for part of the handler
// list.
bool TPascalLoader::IsExceptionHandlerStart() { return IsNextOneOf({"on", "else"}); }
bool TPascalLoader::IsCaseBranchStart() { return IsCaseLabelStart(); }
bool TPascalLoader::IsCaseStart() { return IsNext("case"); }
bool TPascalLoader::IsCaseLabelStart() { return IsFactorStart(); }
bool TPascalLoader::IsLoopStart() { return IsNextOneOf({"repeat", "while", "for"}); }
bool TPascalLoader::IsWhileStart() { return IsNext("while"); }
bool TPascalLoader::IsMethodStart() { return IsRoutineStart(); }
bool TPascalLoader::IsFunctionStart() { return IsNext("function") || (IsNext("class") && IsAhead(2, "function")); }
bool TPascalLoader::IsProcedureStart() { return IsNext("procedure") || (IsNext("class") && IsAhead(2, "procedure")); }

bool TPascalLoader::IsDirectiveStart() {
  // Directives may follow the ";" of a routine heading, as in "procedure P; overload;", so the
  // test looks one token further when a ";" is next. It only looks, and leaves the ";" to the code
  // that reads the directive.
  const int at = IsNext(";") ? 2 : 1;
  if (IsAhead(at, "[") && PeekKind(at + 1) == TTokenKind::String)
    return true;
  const TTokenKind kind = PeekKind(at);
  // A directive may arrive as an identifier or as a reserved word, so both kinds go on to the
  // lookup in the syntax's directive list; numbers, strings and symbols are ruled out first.
  if (kind != TTokenKind::Identifier && kind != TTokenKind::ReservedWord)
    return false;
  int index = 0;
  // The word is lowered first, so directives match in any letter case. The index is filled only
  // because Find asks for it; the result is what counts.
  return Parser().Syntax()->GetDirectives().Find(rtl::LowerCase(PeekText(at)), index);
}

} // namespace bravel::compiler::loaders
