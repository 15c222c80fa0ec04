// The loader base's expression and statement core for the dialects that
// parametrise it (Basic, C# and Java): infix levels from the dialect's
// operator tables, operands' frames and literals, set constructors, case
// labels, nesting, directive words, property accessors, a unit's frame, a
// routine header's owner and flags, and the dialects' shared helpers.
#include "compiler/loaders/ModuleLoader.h"

#include "compiler/loaders/DialectSupport.h"
#include "compiler/loaders/Messages.h"
#include "compiler/loaders/ProgrammeLoader.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/TypeEntities.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

namespace bravel::compiler::loaders {

using namespace model;
using frontend::TTokenKind;

namespace {

// Strips white space at both ends; a text of nothing but white space gives an empty string. The
// casts matter because std::isspace is undefined for negative char values.
std::string Trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
    ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
    --last;
  return std::string(text.substr(first, last - first));
}

} // namespace

// Lowers byte by byte through std::tolower, so a multi-byte character is not treated as a unit.
// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string LowerText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower;
}

// Binds a reference at load time and clears its need for later binding. A null declaration leaves
// the reference exactly as it was, so a failed lookup can still be bound afterwards.
void ResolveTo(TReference *reference, TCodeEntity *declaration, bool sameUnit) {
  if (!declaration)
    return;
  reference->SetDeclaration(declaration);
  reference->SetLinkKind(sameUnit ? TReference::LinkInUnit : TReference::LinkToOtherUnit);
  reference->SetNeedsBinding(false);
}

// Clears the flag on what ForEach visits. NewImplementation and NewAccessorHeaders run it on
// replicated headers, whose public flag would otherwise come from the declaring header.
void ClearPublic(TCodeEntity *entity) {
  entity->ForEach([](TCodeEntity *each) { each->SetPublic(false); });
}

// Keeps the comments of kind SecondMarker, in source order, and copies their lines into entries
// that do not refer back to the parser's comment objects.
std::vector<TLoaderComment> ScriptComments(const frontend::TAbstractParser &parser) {
  std::vector<TLoaderComment> comments;
  for (int i = 0; i < parser.CommentCount(); ++i) {
    const frontend::TComment *comment = parser.CommentAt(i);
    if (comment->Kind != frontend::TCommentKind::SecondMarker)
      continue;
    TLoaderComment entry;
    entry.Kind = LoaderCommentScript;
    entry.StartLine = comment->StartLine;
    for (int line = 0; line < comment->Lines.Count(); ++line)
      entry.Lines.push_back(comment->Lines.Get(line));
    comments.push_back(std::move(entry));
  }
  return comments;
}

// Keeps the table's order. The result is meant for the accepted argument of ExpectDirectiveWord,
// beside the same table.
std::vector<std::string> AcceptedDirectiveWords(std::span<const TDirectiveBits> table) {
  std::vector<std::string> words;
  for (const TDirectiveBits &entry : table)
    words.emplace_back(entry.Word);
  return words;
}

// ---- nesting ----

bool TModuleLoader::Enter() { return Enter(msg::NestedTooDeeply); }

// Raises the depth only on success, so a caller that gets false must not lower it again. The error
// is reported once per FDepthReported, because one deep construct can fail here many times over.
bool TModuleLoader::Enter(const char *message) {
  if (FDepth >= MaxNesting) {
    if (!FDepthReported) {
      FDepthReported = true;
      ReportError(message, NextPosition());
    }
    return false;
  }
  ++FDepth;
  return true;
}

// ---- expressions ----

bool TModuleLoader::IsOperatorOfLevelNext(int level) {
  // Levels run from loosest to tightest binding: 0 relational, 1 additive, and whatever else is
  // passed counts as multiplicative.
  switch (level) {
  case 0:
    return IsRelationalOperator();
  case 1:
    return IsAdditiveOperator();
  default:
    return IsMultiplicativeOperator();
  }
}

// Reads one precedence level by recursion: levels 0 and 1 take their operands from the next level,
// level 2 from ParseOperand. For a + b * c, level 1 reads a, meets +, and asks level 2 for its
// right operand, which returns b * c as one expression. Operators of the same level are appended
// to one flat list in source order, so a - b - c does not nest.
TExpression *TModuleLoader::ParseInfixLevel(TCodeEntity *parent, int level) {
  auto operand = [this, level](TCodeEntity *owner) {
    return level == 2 ? ParseOperand(owner) : ParseInfixLevel(owner, level + 1);
  };
  TExpression *first = operand(parent);
  // Without an operator the operand is returned unwrapped, so a single name passes up through the
  // three levels without gaining an expression at each.
  if (!IsOperatorOfLevelNext(level))
    return first;
  TExpression *expression = WrapTerm(parent, first);
  while (IsOperatorOfLevelNext(level)) {
    auto *op = NewEntity<TOperator>(expression);
    // The operator becomes the current token only by this skip; the next line reads its text from
    // there.
    SkipToken();
    op->SetOperatorKind(OperatorCodeOf(FSyntax->Levels[level], Parser().CurrentToken()->Text));
    SetEnd(op);
    expression->GetTerms()->Add(op);
    expression->GetTerms()->Add(operand(expression));
  }
  SetEnd(expression);
  // Only level 0 holds relational operators, so a chain such as a < b < c can show up only here.
  if (level == 0)
    CheckChainedComparison(expression, FSyntax->ChainedComparison);
  return expression;
}

// Adds the constant flag to those already set. Nothing here tests whether the expression really is
// constant; the flag only records that the place demands it.
TExpression *TModuleLoader::ParseConstantExpression(TCodeEntity *parent) {
  TExpression *expression = ParseExpression(parent);
  expression->SetFlags(expression->GetFlags() | TExpression::ConstantFlag);
  return expression;
}

// Consumes no token and yields a bare expression. ParseInfixLevel calls it for each operand at
// level 2.
TExpression *TModuleLoader::ParseOperand(TCodeEntity *parent) { return NewEntity<TExpression>(parent); }

// Returns false when one of the low four bits of the load state is set, meaning that reading has
// already begun; higher bits do not count. On true the state has been changed, so a second call
// for the same unit is turned away.
bool TModuleLoader::BeginUnitRead(TUnit *unit) {
  if (unit->GetLoadState() & 0x0F)
    return false;
  unit->SetLoadState(lsImplementationReading);
  if (Programme())
    AttachProjectItem(unit);
  return true;
}

// Code injected after the interface declarations must see the unit in its interface state, so the
// state is switched for that one injection and set to implementation before the second.
void TModuleLoader::InjectDeclarationsCode(TUnit *unit) {
  unit->SetLoadState(lsInterfaceReading);
  InjectGeneratedCode(ipAfterInterfaceDeclarations, unit);
  unit->SetLoadState(lsImplementationReading);
  InjectGeneratedCode(ipImplementationStart, unit);
}

// A header inside a class is public whatever its visibility. Directly in a block it must be in the
// unit's block with visibility 0; elsewhere it follows its parent unless it is private (1). With
// inPlace that last case leaves the flag untouched. The function type is updated last so that it
// mirrors the final value.
void TModuleLoader::SetHeaderPublic(TFunctionHeader *header, TCodeEntity *parent, bool inPlace) {
  if (parent->Is<TClassDeclaration>())
    header->SetPublic(true);
  else if (auto *block = EntityAs<TBlock>(parent))
    header->SetPublic(block->IsUnitBlock() && header->GetVisibility() == 0);
  else if (!inPlace)
    header->SetPublic(parent->IsPublic() && header->GetVisibility() != 1);
  if (TFunctionType *type = header->GetFunctionTypeField())
    type->SetPublic(header->IsPublic());
}

// Reads the owner name and the dot before a method name. The reference is attached to the header
// before the lookup, so an owner that is not a class of this unit keeps an unresolved reference.
// Only this unit's types are searched, hence the in-unit link.
void TModuleLoader::ParseMethodOwner(TFunctionHeader *header, std::string &ownerName) {
  ownerName = ExpectIdentifier();
  TReference *owner = NewReference(header, ownerName);
  header->SetOwnerReference(owner);
  if (TBlock *unitBlock = Unit() ? Unit()->GetBlock() : nullptr)
    if (auto *ownerClass = EntityAs<TClassDeclaration>(unitBlock->GetTypes()->FindByName(ownerName)))
      ResolveTo(owner, ownerClass, true);
  Expect(".");
}

// Creates the body on first use; later calls return the same statement, so callers can append to
// it without checking.
TCompoundStatement *TModuleLoader::EnsureBody(TBlock *block) {
  TCompoundStatement *body = block->GetBody();
  if (!body) {
    body = NewEntity<TCompoundStatement>(block);
    block->SetBody(body);
  }
  return body;
}

// Returns null without consuming a token when no literal follows, which lets the caller try other
// operand forms. The dialect's own nil word is stored under the common name "nil"; numbers and
// strings become references named by their token text.
TCodeEntity *TModuleLoader::ParseLiteralOperand(TExpression *expression, std::string_view nilWord) {
  const TTokenKind kind = PeekKind(1);
  if (kind == TTokenKind::ReservedWord && IsNext(nilWord)) {
    SkipToken();
    return NewReference(expression, "nil");
  }
  if (kind == TTokenKind::Number || kind == TTokenKind::String) {
    SkipToken();
    return NewReference(expression, Parser().CurrentToken()->Text);
  }
  if (IsNext(FSyntax->SetOpen))
    return WrapInReference(ParseSetConstructor(expression));
  return nullptr;
}

// The codes are 0 public, 1 private, 2 published and 3 protected. A missing word also gives 0 and
// consumes nothing, so the caller cannot tell it from an explicit "public".
uint8_t TModuleLoader::AcceptVisibilityWord() {
  if (Accept("public"))
    return 0;
  if (Accept("private"))
    return 1;
  if (Accept("published"))
    return 2;
  if (Accept("protected"))
    return 3;
  return 0;
}

// Creates the type and reads its word and "of". An empty name leaves the type unnamed. The end
// position is left to the caller, since the element type is still to be read.
template <class T>
T *TModuleLoader::ParseOfTypeHead(TCodeEntity *parent, std::string_view name, std::string_view word) {
  auto *type = NewEntity<T>(parent);
  if (!name.empty())
    type->SetName(name);
  type->SetPublic(parent->IsPublic());
  Expect(word);
  Expect("of");
  return type;
}

TDynaListTypeDeclaration *TModuleLoader::ParseListOfType(TCodeEntity *parent, std::string_view name) {
  auto *list = ParseOfTypeHead<TDynaListTypeDeclaration>(parent, name, "list");
  // The element type belongs to the list's member, so the reference is parsed with the member as
  // parent and not the list.
  auto *member = list->GetMember<TListMember>();
  member->SetTypeReference(ParseTypeReference(member));
  SetEnd(list);
  // Runs once the element type and end position are set, so injected code finds a complete list
  // type.
  InjectGeneratedCode(ipAfterListType, list);
  return list;
}

TFileTypeDeclaration *TModuleLoader::ParseFileOfType(TCodeEntity *parent, std::string_view name) {
  auto *file = ParseOfTypeHead<TFileTypeDeclaration>(parent, name, "file");
  file->SetElementType(ParseTypeReference(file));
  SetEnd(file);
  return file;
}

// Reads a value only if the nearest enclosing header is a function; in a procedure, or outside a
// routine, whatever follows "return" is left for the caller. The caller also sets the end
// position.
TReturnStatement *TModuleLoader::ParseReturnHead(TCodeEntity *parent) {
  auto *statement = NewEntity<TReturnStatement>(parent);
  Expect("return");
  auto *header = parent->FindOwner<TFunctionHeader>();
  if (header && header->GetFunctionKind() == TFunctionKind::Function)
    statement->SetValue(ParseExpression(statement));
  return statement;
}

// Reads at least one expression, so a caller that allows an empty list must test for it first.
void TModuleLoader::ParseExpressionList(TCodeEntity *owner, TCodeEntityList *list) {
  do
    list->Add(ParseExpression(owner));
  while (Accept(","));
}

// Wraps a bracketed value as an argument of a reference, creating a nameless one when none is
// passed. TokenNone marks that no name token stands behind it. The value moves under the
// reference, and its location becomes the opening bracket, also for a reference that was passed
// in.
TReference *TModuleLoader::HoldBracketedValue(TCodeEntity *parent, TExpression *value, const TSourcePosition &open,
                                              TReference *first) {
  if (!first)
    first = NewReference(parent, std::string_view());
  first->SetTokenKind(TReference::TokenNone);
  first->SetLocation(open);
  value->SetParent(first);
  first->EnsureArguments()->Add(value);
  SetEnd(first);
  return first;
}

TSetConstructor *TModuleLoader::ParseSetConstructor(TCodeEntity *parent) {
  auto *constructor = NewEntity<TSetConstructor>(parent);
  Expect(FSyntax->SetOpen);
  // Skips the loop for an empty set, where the closing mark follows at once. Otherwise each
  // element is a single value or a low and high pair, so a range 1 to 5 followed by 9 gives two
  // elements, the second without a high value.
  if (IsFactorStart()) {
    do {
      auto *element = NewEntity<TSetElement>(constructor);
      element->SetLowValue(ParseExpression(element));
      if (Accept(FSyntax->SetRange))
        element->SetHighValue(ParseExpression(element));
      SetEnd(element);
      constructor->GetElements()->Add(element);
    } while (Accept(","));
  }
  Expect(FSyntax->SetClose);
  SetEnd(constructor);
  // The first element alone decides the member type: its low value's result type is taken if it is
  // a declaration. An empty set, or a first element without a known type, leaves the member's type
  // reference as it was.
  if (EntityListCount(constructor->GetElements()) > 0)
    if (auto *setType = constructor->GetSetType<TListType>())
      if (auto *member = setType->GetMember<TContainerDeclaration>()) {
        auto *element = constructor->GetElements()->Item<TSetElement>(0);
        TCodeEntity *type = element->GetLowValue() ? element->GetLowValue()->GetResultType() : nullptr;
        if (auto *declaration = EntityAs<TDeclaration>(type)) {
          // Built by hand and not parsed, because no type name stands in the source. It already
          // has its declaration, so binding is switched off, and the element's position is used
          // for its location.
          auto *reference = new TReference(member, IsImplicitMode(), IsPublicContext(member));
          reference->SetLocation(element->GetSourcePosition());
          reference->SetName(declaration->GetName());
          reference->SetDeclaration(declaration);
          reference->SetLinkKind(declaration->GetUnit() == Unit() ? TReference::LinkInUnit
                                                                   : TReference::LinkToOtherUnit);
          reference->SetNeedsBinding(false);
          member->SetTypeReference(reference);
        }
      }
  return constructor;
}

// ---- statements ----

TStatement *TModuleLoader::ParseIfChain(TCodeEntity *parent) {
  // An "else if" chain is read arm by arm: its arms follow one another in
  // the source, so they do not count as nesting however many there are.
  auto *statement = NewEntity<TIf>(parent);
  // Arms are kept in source order so that their ends can be set after the whole chain is read. For
  // if a / else if b / else c, the second TIf is the else statement of the first, and c is the
  // else statement of the second.
  std::vector<TIf *> chain{statement};
  // The count is restored after the chain. While an arm's statement is read it still includes the
  // arms so far, so an inner chain shares the same limit with the outer one.
  const int outerArms = FElseIfArms;
  for (TIf *arm = statement;;) {
    ParseIfHead(arm);
    arm->SetStatement(ParseStatement(arm));
    if (!Accept("else"))
      break;
    // Past the limit a further "else if" is read by ParseStatement like any other else body, which
    // ends this loop.
    if (FElseIfArms >= MaxElseIfArms || !IsElseIfNext()) {
      arm->SetElseStatement(ParseStatement(arm));
      break;
    }
    auto *next = NewEntity<TIf>(arm);
    arm->SetElseStatement(next);
    chain.push_back(next);
    ++FElseIfArms;
    arm = next;
  }
  FElseIfArms = outerArms;
  // The arms are nested in one another and end at the same place, so they are closed together,
  // innermost first.
  for (auto at = chain.rbegin(); at != chain.rend(); ++at)
    SetEnd(*at);
  return statement;
}

// Consumes nothing and leaves the arm without a condition. ParseIfChain calls it once per arm,
// before reading the arm's statement.
void TModuleLoader::ParseIfHead(TIf *arm) { (void)arm; }

TStatement *TModuleLoader::ParseAssignment(TCodeEntity *parent, std::string_view symbol) {
  auto *assignment = NewEntity<TAssignment>(parent);
  assignment->SetTarget(ParseAssignmentTarget(assignment));
  Expect(symbol);
  assignment->SetValue(ParseExpression(assignment));
  SetEnd(assignment);
  return assignment;
}

// Returns the reference of the unit name, not of the member behind the dot; the member's reference
// is created with the unit's as its qualifier.
TReference *TModuleLoader::ParseUnitQualifiedReference(TCodeEntity *parent) {
  TReference *unit = NewReference(parent, ExpectIdentifier());
  Expect(".");
  NewReference(parent, ExpectIdentifier(), unit);
  return unit;
}

void TModuleLoader::FinishClass(TClassDeclaration *declaration, bool external) {
  if (external)
    DropBareExternal(declaration);
  ResolveForwardClass(declaration);
}

// Open may be empty but Close is expected in either case. With "(" and ")" this reads while (c) s;
// with an empty Open and "do" as Close it reads while c do s.
TStatement *TModuleLoader::ParseWhileLoop(TCodeEntity *parent, const THeadWords &head) {
  auto *statement = NewEntity<TWhile>(parent);
  Expect("while");
  if (!head.Open.empty())
    Expect(head.Open);
  statement->SetCondition(ParseExpression(statement));
  Expect(head.Close);
  statement->SetStatement(ParseStatement(statement));
  SetEnd(statement);
  return statement;
}

// The caller creates the statement, and at least one expression is required. They are stored in
// source order.
TStatement *TModuleLoader::ParseWithStatement(TWith *statement, const THeadWords &head) {
  Expect("with");
  if (!head.Open.empty())
    Expect(head.Open);
  do
    statement->GetExpressions()->Add(ParseExpression(statement));
  while (Accept(","));
  Expect(head.Close);
  statement->SetBody(ParseStatement(statement));
  SetEnd(statement);
  return statement;
}

// With ".." as rangeWord, the labels 1..3, 7 give two entries: low 1 with high 3, then low 7
// without a high value.
void TModuleLoader::ParseCaseLabels(TCaseSelector *selector, std::string_view rangeWord) {
  do {
    auto *label = NewEntity<TCaseLabel>(selector);
    label->SetLowValue(ParseConstantExpression(label));
    if (Accept(rangeWord))
      label->SetHighValue(ParseConstantExpression(label));
    SetEnd(label);
    selector->GetLabels()->Add(label);
  } while (Accept(","));
}

// ---- entities ----

TReference *TModuleLoader::NewNameReference(TCodeEntity *parent, std::string_view name) {
  TReference *reference = NewReference(parent, name);
  reference->SetTokenKind(TReference::TokenIdentifier);
  return reference;
}

// Replaces the target's attributes instead of merging them. If either declaration has no list,
// nothing changes.
void TModuleLoader::CopyAttributes(TDeclaration *from, TDeclaration *to) {
  TCodeEntityStrings *source = from->GetAttributes();
  TCodeEntityStrings *target = to->GetAttributes();
  if (source && target)
    target->AssignFrom(source);
}

void TModuleLoader::SetPublicTree(TCodeEntity *entity, bool isPublic) {
  entity->ForEach([isPublic](TCodeEntity *each) { each->SetPublic(isPublic); });
}

// Climbs from parent to the unit and gives up at a routine's block, at a statement, or at a
// private header whose owner reference index is 0. Only when none of these is met does the
// parent's own flag decide.
bool TModuleLoader::IsPublicOutsideRoutines(TCodeEntity *parent) {
  if (!parent)
    return false;
  for (TCodeEntity *entity = parent; entity && !entity->Is<TUnit>(); entity = entity->GetParent()) {
    if (auto *block = EntityAs<TBlock>(entity); block && !block->IsUnitBlock())
      return false;
    if (entity->Is<TStatement>())
      return false;
    if (auto *header = EntityAs<TFunctionHeader>(entity))
      if (header->GetOwnerReferenceFieldIndex() == 0 && header->GetVisibility() == 1)
        return false;
  }
  return parent->IsPublic();
}

// ---- units ----

void TModuleLoader::AttachProjectItem(TUnit *unit) {
  const TProgrammeProject *project = Programme()->GetProjectInfo();
  if (!project)
    return;
  // Held in a local because FindItem searches this list and the item it finds is still used after
  // the call.
  std::vector<TProgrammeItem> items = project->GetItems();
  if (const TProgrammeItem *item = project->FindItem(unit->GetName(), items))
    unit->SetName(item->Name);
}

// A module whose source this programme has itself is not server-only, even if the server has it
// too. Without a semantic map or a separate server programme the answer is false.
bool TModuleLoader::IsServerOnlyModule(std::string_view name) {
  if (Programme()->SourceExists(name))
    return false;
  TSemanticMap *map = OpenSemanticMap();
  auto *server = map ? static_cast<TProgramme *>(map->GetServerProgramme()) : nullptr;
  return server && server != Programme() && server->FindUnit(name);
}

void TModuleLoader::AddImplicitImports(TUnit *unit, const std::vector<std::string> &implicitUses) {
  TNamedEntityList *used = unit->GetUsedUnits();
  for (const std::string &name : implicitUses) {
    // Skips the unit itself and units already used. As each new entry joins the list at once, a
    // name repeated in implicitUses is added only once.
    if (rtl::SameText(name, unit->GetName()) || used->FindByName(LowerText(name)))
      continue;
    auto *entry = new TUsedUnitReference(unit, IsImplicitMode(), true);
    entry->SetUnitName(LowerText(name));
    entry->SetUnit(Programme()->FindUnit(name));
    entry->SetPublic(true);
    used->Add(entry);
  }
}

void TModuleLoader::AddImport(TUnit *unit, const std::string &name, const TSourcePosition &nameAt,
                              const TSourcePosition &reportAt, bool isPublic,
                              const std::vector<std::string> &implicitUses) {
  // A module from the wrong side is reported but still imported below, so the names it declares do
  // not cause further errors. Without a programme neither the check nor the unit lookup is done.
  if (Programme()) {
    uint8_t kind = 0;
    if (Programme()->IsServerSide()) {
      if (Programme()->GetModuleKind(name, kind) && kind == 1)
        ReportError("\"" + name + msg::BrowserModuleInServer, reportAt);
    } else if (IsServerOnlyModule(name)) {
      ReportError("\"" + name + msg::ServerModuleInBrowser, reportAt);
    }
  }
  // Names on the implicit list are left to AddImplicitImports. The comparison ignores case.
  if (std::any_of(implicitUses.begin(), implicitUses.end(),
                  [&name](const std::string &entry) { return rtl::SameText(entry, name); }))
    return;
  auto *entry = new TUsedUnitReference(unit, IsImplicitMode(), isPublic);
  entry->SetLocation(nameAt);
  entry->SetUnitName(LowerText(name));
  if (Programme())
    entry->SetUnit(Programme()->FindUnit(name));
  entry->SetPublic(isPublic);
  // An entry the list refuses has no owner, so it is released here.
  if (!unit->GetUsedUnits()->InsertNamed(-1, entry))
    entry->Release();
}

void TModuleLoader::ParseAttributeStrings(TDeclaration *declaration, std::string_view open, std::string_view close) {
  Expect(open);
  TCodeEntityStrings *attributes = declaration->GetAttributes();
  while (true) {
    std::string text = ExpectKind(frontend::KindBit(TTokenKind::String));
    // Taken right after the string is read, so that a duplicate is reported at the string and not
    // at the comma or closing mark.
    const TSourcePosition at = CurrentPosition();
    // Only the first "=" splits the text, so "Name = a=b" becomes "Name=a=b". Trimming comes
    // before the duplicate check, which therefore treats "k = v" and "k=v" as equal. A text
    // without "=" is kept untrimmed.
    if (const size_t equals = text.find('='); equals != std::string::npos)
      text = Trimmed(std::string_view(text).substr(0, equals)) + "=" + Trimmed(std::string_view(text).substr(equals + 1));
    bool present = false;
    // The comparison is exact, including case. With no attribute list the strings are still
    // consumed, but nothing is stored.
    for (int32_t i = 0; attributes && i < attributes->GetCount() && !present; ++i)
      present = attributes->GetString(i) == text;
    if (present)
      ReportError(msg::IdentifierRedeclared + text, at);
    else if (attributes)
      attributes->Add(text);
    if (!Accept(","))
      break;
  }
  Expect(close);
}

void TModuleLoader::DropEmptySections(TUnit *unit) {
  // Finalization goes first because an empty initialization is dropped only when no finalization
  // is left. An empty initialization before a filled finalization therefore stays. Each section is
  // detached from the unit before its release.
  if (TCompoundStatement *finalization = unit->GetFinalization();
      finalization && EntityListCount(finalization->GetStatements()) == 0) {
    unit->SetFinalization(nullptr);
    finalization->Release();
  }
  if (TCompoundStatement *initialization = unit->GetInitialization();
      initialization && EntityListCount(initialization->GetStatements()) == 0 && !unit->GetFinalization()) {
    unit->SetInitialization(nullptr);
    initialization->Release();
  }
}

// ---- routine headers ----

int32_t TModuleLoader::ExpectDirectiveWord(std::span<const TDirectiveBits> table,
                                           const std::vector<std::string> &accepted) {
  // Remembered to detect that ExpectText did not move on. Without the skip below, a caller reading
  // directives in a loop could meet the same token forever.
  frontend::TToken *before = Parser().NextTokenOrCurrent();
  std::string word;
  Parser().ExpectText(word, accepted, int(accepted.size()) - 1);
  // A word the reader does not accept stays after its stand-in: pass it.
  if (Parser().NextTokenOrCurrent() == before && !AtEndOfSource())
    SkipToken();
  // Stays 0 when the word matches no table entry. The comparison ignores case.
  int32_t bits = 0;
  for (const TDirectiveBits &entry : table)
    if (rtl::SameText(word, entry.Word))
      bits = entry.Bits;
  return bits;
}

void TModuleLoader::ApplyDirective(TFunctionHeader *header, int32_t bits) {
  // Bits accumulate over several directives, while the tests below look at the newly given word
  // alone.
  header->SetDirectives(header->GetDirectivesField() | bits);
  if (bits == fdExternal) {
    header->MarkExternal(true);
    if (PeekKind(1) == TTokenKind::String)
      SkipToken();
  } else if (bits == fdDispid) {
    // The value is parsed to move past it and then released; the header keeps only the directive
    // bit.
    if (TExpression *value = ParseConstantExpression(header))
      value->Release();
  }
}

TFunctionHeader *TModuleLoader::NewImplementation(TBlock *block, TClassDeclaration *declaration,
                                                  TFunctionHeader *header, bool strict, TFunctionHeader *&declaring) {
  // A public header stays as the declaration and a replica becomes the implementation. A header
  // that is not public is its own implementation, and declaring comes back null.
  declaring = header->IsPublic() ? header : nullptr;
  TFunctionHeader *implementing = header;
  if (declaring) {
    implementing = EntityAs<TFunctionHeader>(ReplicateFunction(declaring, true));
    ClearPublic(implementing);
  }
  // A method's implementation goes into the unit's block and names its class through an owner
  // reference; another routine stays in the block it was read in.
  TBlock *target = declaration ? Unit()->GetBlock() : block;
  if (declaration) {
    implementing->SetParent(target);
    TReference *owner = NewNameReference(implementing, declaration->GetName());
    owner->SetLocation(declaration->GetSourcePosition());
    ResolveTo(owner, declaration, true);
    if (TReference *old = implementing->GetOwnerReferenceField())
      old->Release();
    implementing->SetOwnerReference(owner);
    if (TFunctionType *type = implementing->GetFunctionTypeField())
      type->SetOfObject(true);
  }
  implementing->CreateBody();
  if (declaring)
    LinkImplementation(implementing);
  else
    TFunctionHeader::LinkDeclaration(implementing, nullptr);
  TFunctionHeader *primary = implementing->GetPrimaryHeader();
  // An implementation may omit its result type. It then borrows the primary header's reference and
  // gives up ownership, because otherwise both headers would release the same object.
  if (implementing->GetFunctionKind() == TFunctionKind::Function && !implementing->GetTypeReference() && primary &&
      !SameEntity(primary, implementing) && primary->GetTypeReference()) {
    implementing->SetTypeReference(primary->GetTypeReference());
    implementing->SetOwnsTypeReference(false);
  }
  AddFunctionHeader(target->GetFunctions(), implementing, strict);
  return implementing;
}

void TModuleLoader::SettleHeaderAttributes(TFunctionHeader *holder, TFunctionHeader *declaring,
                                           TFunctionHeader *implementing) {
  // The directives are completed on holder before being copied, so when holder is the declaring
  // header the implementation also receives the external bit.
  if (holder->IsExternal())
    holder->SetDirectives(holder->GetDirectivesField() | fdExternal);
  holder->ApplyCallingConventionAttribute(false);
  if (declaring) {
    CopyAttributes(declaring, implementing);
    implementing->SetDirectives(declaring->GetDirectivesField());
  }
}

void TModuleLoader::PlaceRoutineHeader(TFunctionHeader *header, const TSourcePosition &start, uint32_t end) {
  if (!header)
    return;
  header->SetLocation(start);
  header->SetEndPosition(end);
}

// ---- property accessors ----

TModuleLoader::TAccessorHeaders TModuleLoader::NewAccessorHeaders(TClassDeclaration *declaration,
                                                                  TProperty *property, bool setter,
                                                                  std::string_view prefix,
                                                                  const TSourcePosition &start, bool strict) {
  // Builds the declaring method and its implementation for one accessor. With prefix "Set", a
  // property Item with index i gives the procedure SetItem(i, value); the getter form is a
  // function with the property's type as result. The body is parsed afterwards, and FinishAccessor
  // then decides whether the pair is kept.
  auto *declaring = NewEntity<TFunctionHeader>(declaration);
  declaring->SetLocation(start);
  declaring->SetName(std::string(prefix) + property->GetName());
  declaring->SetPublic(true);
  // 3 is the code AcceptVisibilityWord gives for "protected".
  declaring->SetVisibility(3);
  if (TFunctionType *type = declaring->GetFunctionTypeField())
    type->SetOfObject(true);
  const TNamedEntityList *indexes = property->GetParameters();
  // Index parameters are added before the setter's value, which fixes the order of arguments. Each
  // gets a new reference by type name, leaving the property's own reference where it is.
  for (int32_t i = 0; i < EntityListCount(indexes); ++i) {
    auto *index = EntityAs<TPropertyParameter>(indexes->GetItem(i));
    if (!index)
      continue;
    auto *parameter = NewEntity<TFunctionParameter>(declaring);
    parameter->SetLocation(index->GetSourcePosition());
    parameter->SetName(index->GetName());
    if (TReference *type = index->GetTypeReference())
      parameter->SetTypeReference(NewNameReference(parameter, type->GetName()));
    declaring->GetParametersField()->InsertNamed(-1, parameter);
  }
  const std::string typeName = property->GetTypeReference() ? property->GetTypeReference()->GetName() : std::string();
  if (setter) {
    declaring->SetFunctionKind(TFunctionKind::Procedure);
    auto *value = NewEntity<TFunctionParameter>(declaring);
    value->SetLocation(start);
    value->SetName("value");
    if (!typeName.empty())
      value->SetTypeReference(NewNameReference(value, typeName));
    declaring->GetParametersField()->InsertNamed(-1, value);
  } else {
    declaring->SetFunctionKind(TFunctionKind::Function);
    if (!typeName.empty())
      declaring->SetTypeReference(NewNameReference(declaring, typeName));
  }

  // Replicated only now, when parameters and result type are complete, so that the copy has the
  // full signature.
  TFunctionHeader *implementing = EntityAs<TFunctionHeader>(ReplicateFunction(declaring, true));
  ClearPublic(implementing);
  implementing->SetParent(Unit()->GetBlock());
  TReference *owner = NewNameReference(implementing, declaration->GetName());
  owner->SetLocation(declaration->GetSourcePosition());
  ResolveTo(owner, declaration, true);
  implementing->SetOwnerReference(owner);
  // The result is kept for FinishAccessor, which must know whether to take the header out of the
  // method list or out of an overload list.
  const bool listed = AddFunctionHeader(declaration->GetMethods(), declaring, strict);
  implementing->CreateBody();
  LinkImplementation(implementing);
  return {declaring, implementing, listed};
}

// Call it once the accessor's body has been read. A body that IsSimpleSetterBody or
// IsSimpleGetterBody accepts needs no method: the property then refers straight to the name they
// put in accessor, and both headers are dropped.
void TModuleLoader::FinishAccessor(TClassDeclaration *declaration, TProperty *property, bool setter,
                                   const TAccessorHeaders &headers) {
  TFunctionHeader *declaring = headers.Declaring;
  TFunctionHeader *implementing = headers.Implementing;
  std::string accessor;
  TBlock *block = implementing->GetBody()->GetBlock();
  const bool direct = setter ? IsSimpleSetterBody(block, accessor) : IsSimpleGetterBody(block, accessor);
  if (direct) {
    // The declaring header must leave the list that holds it before its release, or that list
    // would keep a dangling entry.
    if (headers.Listed)
      declaration->GetMethods()->Remove(declaring);
    else if (TFunctionHeader *first = declaring->GetFirstOverload())
      if (TCodeEntityList *overloads = first->GetOverloadsField())
        overloads->Remove(declaring);
    declaring->Release();
    implementing->Release();
  } else {
    // The implementation joins the unit's functions only here, which is why the direct case can
    // release it without removing it from that list.
    AddFunctionHeader(Unit()->GetBlock()->GetFunctions(), implementing, true);
    // Swaps the numbers so that the accessor method comes before the property that uses it:
    // property 10 and method 14 become property 14 and method 10.
    if (property->GetSequenceNumber() < declaring->GetSequenceNumber()) {
      const int32_t number = property->GetSequenceNumber();
      property->SetSequenceNumber(declaring->GetSequenceNumber());
      declaring->SetSequenceNumber(number);
    }
    accessor = declaring->GetName();
  }
  TReference *reference = NewNameReference(property, accessor);
  if (setter)
    property->SetWriter(reference);
  else
    property->SetReader(reference);
}

} // namespace bravel::compiler::loaders
