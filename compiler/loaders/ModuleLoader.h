// The base of the source loaders: the load protocol, the table of parse
// operations and look-ahead predicates every dialect answers, and the
// services the dialects share while they build code entities.
#pragma once

#include "compiler/frontend/ParserErrors.h"
#include "compiler/frontend/SimpleParser.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/BRClasses.h"
#include "foundation/StartupStep.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TCaseSelector;
class TIf;
class TSetConstructor;
} // namespace bravel::compiler::model

namespace bravel::compiler::loaders {

using frontend::TTokenKind;
using model::TSourcePosition;

// Language codes of units and loaders.
inline constexpr int LanguagePascal = 0;
inline constexpr int LanguageBasic = 1;
inline constexpr int LanguageCSharp = 2;
inline constexpr int LanguageJava = 3;

// Points in a unit where a per-document generator may add code.
enum TInjectionPhase : int {
  ipAfterInterfaceDeclarations = 0,
  ipImplementationStart = 1,
  ipBeforeInitialization = 2,
  ipBeforeFinalization = 3,
  ipAfterInterfaceUses = 4,
  ipAfterImplementationUses = 5,
  ipAfterListType = 6,
};

// The per-document generator of a unit: writes the Pascal source that a
// loader parses into the unit (in implicit mode) at the injection points.
// Made by the factory that code generation installs; owned by the loader.
class TInlineCodeGenerator {
public:
  virtual ~TInlineCodeGenerator() = default;
  // Whether the generator writes anything at phases 0 to 3 and 5.
  virtual bool HasInlineCode() = 0;
  // The Pascal text for the phase; subject is the unit, or the list type
  // for phase 6. Empty for nothing.
  virtual std::string Generate(int phase, model::TCodeEntity *subject) = 0;
};
// Makes the generator that fits the unit's item kind and the programme's
// side; nil when none fits. Code generation offers one, registered through
// foundation/ServiceRegistry.h; without a factory no code is injected. Any
// thread.
class TInlineGeneratorFactory {
public:
  virtual ~TInlineGeneratorFactory() = default;
  virtual std::unique_ptr<TInlineCodeGenerator> MakeGenerator(model::TProgramme *programme, model::TUnit *unit) = 0;
};
// The Pascal text of the class that implements a typed list of the server
// programme ("_" + element + "List", a TAbstractList with typed Add,
// Insert, IndexOf, Items); empty on the browser side, for a list already
// implemented and for an element not written as a plain (dotted) name.
std::string TypedListClassText(const model::TProgramme *programme, model::TDynaListTypeDeclaration *list);
// The registered factory; nullptr when none is.
TInlineGeneratorFactory *InlineGeneratorFactory();


// One operator of an expression level of a dialect: its text and operator
// code.
struct TOperatorCode {
  const char *Text;
  uint8_t Code;
};

// The expression syntax of a dialect that reads its expressions through
// the loader base: the operators of its three infix levels, loosest first
// (comparisons, sums, products), the warning at a chained comparison, and
// the brackets and range word of a set constructor.
struct TExpressionSyntax {
  std::span<const TOperatorCode> Levels[3];
  const char *ChainedComparison;
  std::string_view SetOpen, SetRange, SetClose;
};

// The type forms a declaration may write in place of a type name, a bit
// per form; a dialect says which it accepts where, and each form read
// becomes a generated "_t" type.
enum TTypeForm : uint16_t {
  tfArray = 1 << 0,
  tfList = 1 << 1,
  tfRecord = 1 << 2,
  tfSet = 1 << 3,
  tfFile = 1 << 4,
  tfPointer = 1 << 5,
  tfProcedural = 1 << 6,
  tfSubRange = 1 << 7,
  tfEnumeration = 1 << 8,
  tfAll = 0x1FF,
};

// A directive word a dialect's routine headers accept, with the bits it
// sets.
struct TDirectiveBits {
  const char *Word;
  int32_t Bits;
};

// The look-ahead slots every dialect answers, as one table: the base
// declares them, each dialect's header overrides them all with
// BRAVEL_LOOKAHEAD_SLOT_OVERRIDES.
#define BRAVEL_LOOKAHEAD_SLOTS(X) \
  X(IsBlockStart) \
  X(IsDeclarationStart) \
  X(IsConstSectionStart) \
  X(IsConstantStart) \
  X(IsConstantValueStart) \
  X(IsTypeSectionStart) \
  X(IsTypeDeclarationStart) \
  X(IsRoutineStart) \
  X(IsFieldStart) \
  X(IsClassTypeStart) \
  X(IsAncestorListStart) \
  X(IsPropertyStart) \
  X(IsPropertyIndexStart) \
  X(IsEnumerationStart) \
  X(IsVarSectionStart) \
  X(IsVariableStart) \
  X(IsFactorStart) \
  X(IsDesignatorStart) \
  X(IsRelationalOperator) \
  X(IsAdditiveOperator) \
  X(IsMultiplicativeOperator) \
  X(IsSimpleStatementStart) \
  X(IsStructuredStatementStart) \
  X(IsExceptionHandlerStart) \
  X(IsCaseBranchStart) \
  X(IsCaseStart) \
  X(IsCaseLabelStart) \
  X(IsLoopStart) \
  X(IsWhileStart) \
  X(IsMethodStart) \
  X(IsFunctionStart) \
  X(IsProcedureStart) \
  X(IsDirectiveStart)
#define BRAVEL_PURE_LOOKAHEAD_SLOT(Name) virtual bool Name() = 0;
#define BRAVEL_LOOKAHEAD_SLOT_OVERRIDE(Name) bool Name() override;
#define BRAVEL_LOOKAHEAD_SLOT_OVERRIDES BRAVEL_LOOKAHEAD_SLOTS(BRAVEL_LOOKAHEAD_SLOT_OVERRIDE)

// The abstract loader. Created per unit and load, used by one thread (the
// thread of a compilation run, or the main thread for standalone loads),
// inside that thread's semantic-map transaction.
class TModuleLoader : public foundation::TBRObject, public model::TUnitLoader {
public:
  // Stores the three; no parser and no generator yet.
  TModuleLoader(model::TProgramme *programme, model::TUnit *unit, int language);
  ~TModuleLoader() override;

  // The loader that is reading unit now; nil when none.
  static TModuleLoader *OfUnit(const model::TUnit *unit);

  // The load protocol.
  // The normal path: the unit's source from the programme, parsed unless
  // it is empty.
  void Load(model::TUnit *unit);
  // As Load with the given text as the source; parsed even when empty.
  void LoadFromText(model::TUnit *unit, const std::string &text);
  // Takes parser over (reset; its source and events already set by the
  // caller), or makes one and fetches the source: the given text, else the
  // programme's source of the unit. False when no source was found (the
  // error is reported).
  bool BeginLoad(std::unique_ptr<frontend::TSimpleParser> parser, const std::string *text);
  // Reads what is left, hands the tokens to the code editor (with a
  // programme, outside implicit mode, unless the run was stopped), frees
  // the parser.
  void EndLoad();

  // Slots 0 to 3: parsing. The base does nothing (0, 3) or answers nil.
  virtual void ParseModule(model::TUnit *unit);
  virtual model::TStatement *ParseStatement(model::TCodeEntity *parent);
  virtual model::TTypeDeclaration *ParseTypeDeclaration(model::TCodeEntity *parent);
  // A reference to a type by its name in the dialect's spelling; the base
  // reads none and answers nil.
  virtual model::TReference *ParseTypeReference(model::TCodeEntity *parent);
  // The target of an assignment in the dialect's syntax; the base reads
  // none and answers nil.
  virtual model::TReference *ParseAssignmentTarget(model::TCodeEntity *parent);
  virtual void ParseBlock(model::TBlock *block);
  // Slots 4 to 38: look-ahead, never consuming a token. Every dialect
  // answers those of the table; the two below it have defaults.
  BRAVEL_LOOKAHEAD_SLOTS(BRAVEL_PURE_LOOKAHEAD_SLOT)
  virtual bool IsInitializationStart();
  virtual bool IsForwardClassStart();

  // Services of the dialects.
  // A located error (TCompilerError unless errorClass says otherwise) of
  // the programme's side and the unit; nothing without a programme.
  void ReportError(const std::string &message, const TSourcePosition &location,
                   model::TDiagnosticFactory errorClass = nullptr);
  // A directive the tokenizer does not handle itself ($MA, $UK, $EXTERNAL,
  // %...).
  virtual void HandleDirective(const std::string &name, const std::string &argument,
                               const TSourcePosition &location);
  // The public flag of a new entity under parent.
  virtual bool IsPublicContext(model::TCodeEntity *parent);
  // The parser reads generated source: new entities are implicit.
  bool IsImplicitMode() const;
  // A reference under parent, flagged and placed at the current token,
  // linked after previous (nil: a chain's first part).
  model::TReference *NewReference(model::TCodeEntity *parent, std::string_view name,
                                  model::TReference *previous = nullptr);
  model::TReference *NewReference(model::TCodeEntity *parent, foundation::TSymbol name,
                                  model::TReference *previous);
  // An assignment target read as a value ("(Sender as TButton).Caption"):
  // its one designator, moved under parent, the value released; anything
  // else is reported and an empty reference stands in.
  model::TReference *TargetOfValue(model::TCodeEntity *parent, model::TExpression *value);
  // An unnamed reference under the entity's parent that owns the entity:
  // the holder of a type written in place.
  model::TReference *WrapInReference(model::TDeclaration *entity);
  // A forward declaration of the unit's block of that name and exact class
  // is pointed at the full declaration.
  void ResolveForwardClass(model::TClassDeclaration *declaration);
  void ResolveForwardInterface(model::TInterfaceDeclaration *declaration);
  void ResolveForwardRecord(model::TRecordDeclaration *declaration);
  // Finds the header that declared the implementation ahead and attaches
  // the body to it.
  void LinkImplementation(model::TFunctionHeader *header);
  // Lists the header by its key; a second header of the key joins the
  // first's overload group (strict: only when both say "overload"), else
  // the overload error is reported and the header is not listed.
  bool AddFunctionHeader(model::TNamedEntityList *list, model::TFunctionHeader *header, bool strict);
  // Has the unit's generator write code for the phase and parses it into
  // the unit; subject is the unit, or the list type for phase 6.
  void InjectGeneratedCode(int phase, model::TCodeEntity *subject = nullptr);
  // Runs read, the reading of a whole unit; the end-of-file error,
  // reported when it was raised, ends the read there, so that a load never
  // raises.
  template <class TRead> static void ReadToEndOfFile(TRead read) {
    try {
      read();
    } catch (const frontend::EEndOfFileError &) {
    }
  }
  // Begins reading a unit that is not the main one: false when it is read
  // or being read; else it is marked as being read and, with a programme,
  // attached to its project item.
  bool BeginUnitRead(model::TUnit *unit);
  // The generated code after the declarations of a unit read in one part
  // and at the start of its implementation, each in its load state.
  void InjectDeclarationsCode(model::TUnit *unit);
  // Whether a routine's header is public decides the flags of what is read
  // under it: a class's members are, a routine of the unit's block is
  // unless it is private, a nested routine never is; a header read in
  // place keeps its flag.
  static void SetHeaderPublic(model::TFunctionHeader *header, model::TCodeEntity *parent, bool inPlace);
  // The "Owner." before the name of a method implemented outside its
  // class: the owner's reference, resolved to the unit's class of that
  // name when there is one; ownerName is set to the name read.
  void ParseMethodOwner(model::TFunctionHeader *header, std::string &ownerName);
  // The block's body, made when it has none.
  model::TCompoundStatement *EnsureBody(model::TBlock *block);
  // A break or continue statement under parent; outside every loop the
  // message is reported unless errors are suppressed.
  model::TStatement *NewLoopControlStatement(model::TCodeEntity *parent, const std::string &message,
                                             model::TEntityKind statementClass);
  // With "break" or "continue" next, its statement; otherwise nil.
  model::TStatement *ParseLoopControl(model::TCodeEntity *parent);
  void BeginSuppressErrors() { ++FSuppressionCount; }
  void EndSuppressErrors() { --FSuppressionCount; }
  bool IsSuppressingErrors() const { return FSuppressionCount > 0; }
  // Trivial property accessors: "Result := Name" style bodies.
  static bool IsSimpleGetterBody(const model::TBlock *block, std::string &name);
  static bool IsSimpleSetterBody(const model::TBlock *block, std::string &name);
  // The "uk" and "ma" attributes of a module heading.
  void ApplyUnitAttributes(model::TUnit *unit);
  // An "external" class whose attribute list, read after its body, names
  // its implementing unit keeps that attribute only, not also the bare
  // "External" the word gave it while its members were read.
  void DropBareExternal(model::TDeclaration *declaration);

  // The expression and statement core of the dialects that parametrise it
  // (ModuleLoaderSyntax.cpp); the Pascal loader reads its own.
  // Statements, expressions and types nest through recursion: past this
  // depth the dialect reports once and passes the input over.
  static constexpr int MaxNesting = 400;
  // Enters one level; false (reported once a load, with the message when
  // one is given) past MaxNesting.
  bool Enter();
  bool Enter(const char *message);
  void Leave() { --FDepth; }
  // Leaves the level entered when it goes out of scope.
  struct TNestingLevel {
    TModuleLoader *Loader;
    ~TNestingLevel() { Loader->Leave(); }
  };
  // An expression of the dialect's syntax: operands (ParseOperand) joined
  // by the operators of its levels, each level one flat chain of terms.
  // by the operators of its levels, each level one flat chain of terms. A
  // dialect with a grammar of its own reads its own.
  virtual model::TExpression *ParseExpression(model::TCodeEntity *parent) { return ParseInfixLevel(parent, 0); }
  model::TExpression *ParseConstantExpression(model::TCodeEntity *parent);
  // One operand of the tightest level: prefix operators, literals, values
  // in brackets, designators. The base answers an empty expression.
  virtual model::TExpression *ParseOperand(model::TCodeEntity *parent);
  // The next token is an operator of the level (0 to 2) of the syntax.
  bool IsOperatorOfLevelNext(int level);
  // The set constructor in the syntax's brackets; a member type of the set
  // type is resolved to the first element's type.
  model::TSetConstructor *ParseSetConstructor(model::TCodeEntity *parent);
  // An operand's frame: a new expression under parent that holds the one
  // term readTerm(expression) reads; past MaxNesting the nested input is
  // passed over and the expression stays empty.
  template <class TReadTerm> model::TExpression *ParseOperandFrame(model::TCodeEntity *parent, TReadTerm readTerm) {
    auto *expression = NewEntity<model::TExpression>(parent);
    if (!Enter()) {
      PassOverNested(true);
      return expression;
    }
    TNestingLevel level{this};
    expression->GetTerms()->Add(readTerm(expression));
    SetEnd(expression);
    return expression;
  }
  // The operands every dialect reads alike but for its nil word: that
  // word, a number or string literal, a set constructor in the syntax's
  // brackets; nil when none of them is next.
  model::TCodeEntity *ParseLiteralOperand(model::TExpression *expression, std::string_view nilWord);
  // A member's visibility word, when one is next: 0 public (also without
  // one), 1 private, 2 published, 3 protected.
  uint8_t AcceptVisibilityWord();
  // "list of" and "file of" a type, named name unless it is empty; a
  // list's generated code follows it.
  model::TDynaListTypeDeclaration *ParseListOfType(model::TCodeEntity *parent, std::string_view name);
  model::TFileTypeDeclaration *ParseFileOfType(model::TCodeEntity *parent, std::string_view name);
  // The head of a "<word> of" type form: the new type under parent, named
  // name unless it is empty, public as parent is, and the two words.
  template <class T> T *ParseOfTypeHead(model::TCodeEntity *parent, std::string_view name, std::string_view word);
  // "return" and, inside a function, its value; the end is the dialect's.
  model::TReturnStatement *ParseReturnHead(model::TCodeEntity *parent);
  // One or more expressions separated by commas, each under owner.
  void ParseExpressionList(model::TCodeEntity *owner, model::TCodeEntityList *list);
  // The unnamed part (first, or a new one under parent) that holds a value
  // in brackets, opened at open, as its only argument: the first part of
  // a designator that goes on after the brackets.
  model::TReference *HoldBracketedValue(model::TCodeEntity *parent, model::TExpression *value,
                                        const TSourcePosition &open, model::TReference *first = nullptr);
  // The arms of an "else if" chain are read one after another; the code
  // model still holds each as the else branch of the one before, so past
  // this many (with those of chains inside their branches) the rest of a
  // chain counts as nesting again.
  static constexpr int MaxElseIfArms = 8000;
  // An if statement whose "else if" arms are read one after another, not
  // as nesting (up to MaxElseIfArms): each arm's head (ParseIfHead), its
  // statement (ParseStatement), and after "else" another arm where
  // IsElseIfNext says one starts, else the else branch.
  model::TStatement *ParseIfChain(model::TCodeEntity *parent);
  // The words around the head of a "while" or "with": Pascal's "while E
  // do", C#'s and Java's "while (E)" (an empty Open: none).
  struct THeadWords {
    std::string_view Open, Close;
  };
  // "while", its condition in the head's words, and its statement.
  // An assignment: its target, the dialect's symbol, its value.
  model::TStatement *ParseAssignment(model::TCodeEntity *parent, std::string_view symbol);
  // "unit.name" where IsUnitQualifiedName: the unit's reference under
  // parent, the name's after it; answers the first.
  model::TReference *ParseUnitQualifiedReference(model::TCodeEntity *parent);
  // A class once read: the bare "External" dropped where its attributes
  // name the implementing unit, and the forward declarations of it
  // resolved.
  void FinishClass(model::TClassDeclaration *declaration, bool external);
  model::TStatement *ParseWhileLoop(model::TCodeEntity *parent, const THeadWords &head);
  // "with", its expressions separated by "," in the head's words, and its
  // body, into statement.
  model::TStatement *ParseWithStatement(model::TWith *statement, const THeadWords &head);
  // The words and condition of an arm up to its statement; the base reads
  // nothing.
  virtual void ParseIfHead(model::TIf *arm);
  virtual bool IsElseIfNext() { return false; }
  // The labels of a case branch, separated by ",": constants, or ranges
  // with rangeWord between their bounds.
  void ParseCaseLabels(model::TCaseSelector *selector, std::string_view rangeWord);
  // A reference to a name the source does not spell where it stands (an
  // implied ancestor, owner or accessor): an identifier, at the current
  // token.
  model::TReference *NewNameReference(model::TCodeEntity *parent, std::string_view name);
  // The later names of a declaration list take the first one's attributes.
  static void CopyAttributes(model::TDeclaration *from, model::TDeclaration *to);
  // The declaration and everything under it take its public flag.
  static void SetPublicTree(model::TCodeEntity *entity, bool isPublic);
  // False inside a routine's block, a statement or a private routine's
  // header; else the parent's own flag (the unit's block passes through).
  bool IsPublicOutsideRoutines(model::TCodeEntity *parent);
  // The next word as one of the accepted directive words of table (a word
  // not accepted is reported and passed over); its bits, 0 for none.
  int32_t ExpectDirectiveWord(std::span<const TDirectiveBits> table, const std::vector<std::string> &accepted);
  // Sets the bits on header; "external" takes its optional library string,
  // "dispid" its value.
  void ApplyDirective(model::TFunctionHeader *header, int32_t bits);
  // The implementing header of a routine whose header was just read: the
  // header itself, or for a public one (then declaring) its copy; a
  // method's implementation goes to the unit's block with its class as
  // owner. Its body is created, it is linked to its declaration and
  // listed with the routines of its block (strictly or not).
  model::TFunctionHeader *NewImplementation(model::TBlock *block, model::TClassDeclaration *declaration,
                                            model::TFunctionHeader *header, bool strict,
                                            model::TFunctionHeader *&declaring);
  // After a routine header's attributes were read into holder: an
  // implementing unit named there makes it external, a calling convention
  // named there applies, and an implementation takes its declaring
  // header's attributes and directives.
  void SettleHeaderAttributes(model::TFunctionHeader *holder, model::TFunctionHeader *declaring,
                              model::TFunctionHeader *implementing);
  // A routine header (nil: nothing) starts at start and ends at end.
  static void PlaceRoutineHeader(model::TFunctionHeader *header, const TSourcePosition &start, uint32_t end);
  // A property's accessor: a declaring method of the class named prefix +
  // the property's name (visibility 3, of object, listed strictly or not)
  // with the property's index parameters and, for a setter, "value" (a
  // getter answers the property's type), and its implementing header in
  // the unit's block, linked, its body created and not yet read.
  struct TAccessorHeaders {
    model::TFunctionHeader *Declaring;
    model::TFunctionHeader *Implementing;
    bool Listed;
  };
  TAccessorHeaders NewAccessorHeaders(model::TClassDeclaration *declaration, model::TProperty *property,
                                      bool setter, std::string_view prefix, const TSourcePosition &start,
                                      bool strict);
  // Once the body is read: one that only reads or writes a field makes the
  // property use that field (the two headers are dropped), else the
  // implementation joins the unit's routines; the property's reader or
  // writer is set.
  void FinishAccessor(model::TClassDeclaration *declaration, model::TProperty *property, bool setter,
                      const TAccessorHeaders &headers);

  // With a programme: the unit takes the letter case of its project item.
  void AttachProjectItem(model::TUnit *unit);
  // A browser unit names a module that has no browser source but is a
  // unit of the server programme.
  bool IsServerOnlyModule(std::string_view name);
  // The programme's implicit uses of the unit, listed as public used units
  // unless listed already.
  void AddImplicitImports(model::TUnit *unit, const std::vector<std::string> &implicitUses);
  // An imported module: a browser module in a server unit and a server
  // module in a browser unit are reported at reportAt; a module among the
  // implicit uses is not listed again, a module listed already only once.
  void AddImport(model::TUnit *unit, const std::string &name, const TSourcePosition &nameAt,
                 const TSourcePosition &reportAt, bool isPublic, const std::vector<std::string> &implicitUses);
  // The attribute strings between open and close, separated by ",", each
  // "key = value" written "key=value"; a repeated one is reported.
  void ParseAttributeStrings(model::TDeclaration *declaration, std::string_view open, std::string_view close);
  // An empty finalization is dropped, then an empty initialization with no
  // finalization after it.
  static void DropEmptySections(model::TUnit *unit);

  // Look-ahead helpers; none consumes a token.
  bool IsUnitQualifiedName();
  bool IsQualifiedIdentifierStart();
  bool IsDottedName();
  bool IsLabelPrefix();
  bool IsVisibilityStart();
  bool IsIdentifierNext();
  bool IsNumberNext();
  bool IsStringNext();
  bool IsTryStart();
  bool IsIfStart();
  bool IsForStart();
  bool IsWithStart();
  bool IsOpenParenNext();
  bool IsConditionalStart();

  // While set, the words the parse tests for or expects at the token that
  // begins at (line, column) are added to expected (those beginning with a
  // letter; an empty entry where it takes an identifier): what the code
  // editor offers when completion is asked for there. Not owned; nil ends
  // it.
  void SetExpectationProbe(int32_t line, int32_t column, std::vector<std::string> *expected);

  // Token access for the dialects.
  frontend::TSimpleParser &Parser() const { return *FParser; }
  bool HasParser() const { return FParser != nullptr; }
  // The next token is the word or symbol (ignoring case, never a string,
  // never an escaped identifier).
  bool IsNext(std::string_view word);
  bool IsNextOneOf(std::initializer_list<std::string_view> words);
  // The next token is one of the operators of a level's table.
  bool IsNextOperatorIn(std::span<const TOperatorCode> codes);
  // The token offset places ahead (1 is the next) is the word or symbol.
  bool IsAhead(int offset, std::string_view word);
  TTokenKind PeekKind(int offset);
  std::string PeekText(int offset);
  bool AtEndOfSource();
  // Consumes the next token when it is the word; answers whether it did.
  bool Accept(std::string_view word);
  // The expectations of the parser: they report and recover.
  void Expect(std::string_view word);
  std::string ExpectOneOf(std::initializer_list<std::string_view> words);
  std::string ExpectIdentifier();
  std::string ExpectKind(frontend::TTokenKindSet kinds);
  // Consumes one token, whatever it is.
  void SkipToken();
  // Past the nesting limit: consumes the next token and, when it opens a
  // group (brackets, and in Pascal "begin", "case", "try", "record", "asm"
  // ... "end" and "repeat" ... "until"), the whole group, then goes on up
  // to a ";", "," (in Basic also the statement end ":"), or a closer that
  // belongs to an enclosing construct. The
  // deep input is passed over without recursion and without follow-up
  // errors at each enclosing level. An expression also ends at the Pascal
  // and Basic words that follow one ("then", "do", "of", "to", ...).
  void PassOverNested(bool expression = false);
  // How a look-ahead walks over a bracketed group: the one-character
  // brackets that open and close its levels, the symbols that end the walk
  // without a group (at the group's own level, or at any level when
  // StopsNested), and the offset it looks no further than.
  struct TGroupScan {
    std::string_view Opens;
    std::string_view Closes;
    std::string_view Stops;
    bool StopsNested = false;
    int Limit = 4095;
  };
  // The offset of the bracket that closes the group opening at `from`, or
  // 0 when the source ends, a stop symbol comes or the limit passes first.
  int GroupCloseAhead(int from, const TGroupScan &scan);
  // Where the next token starts (the current one when there is none after
  // it), and where the current one ends.
  TSourcePosition NextPosition();
  TSourcePosition CurrentPosition() const;
  // Start and end of a new entity.
  void PlaceAtNext(model::TCodeEntity *entity);
  // Sets the entity's end at the current token; a declaration also gets its
  // documentation comment.
  void SetEnd(model::TCodeEntity *entity);
  // A new entity under parent with the implicit and public flags, placed at
  // the next token.
  template <class T> T *NewEntity(model::TCodeEntity *parent) {
    T *entity = new T(parent, IsImplicitMode(), IsPublicContext(parent));
    PlaceAtNext(entity);
    return entity;
  }

  model::TProgramme *Programme() const { return FProgramme; }
  model::TUnit *Unit() const { return FUnit; }
  // The module a bare "External" attribute names at this point of the
  // source: the one the last {$EXTERNAL name} gave, else (none, or
  // {$EXTERNAL} alone) the unit's own External; empty when neither names one.
  std::string BareExternalModule() const;
  int Language() const { return FLanguage; }
  bool IsServerSide() const;
  // The unit's generator, made on first use; nil without programme or
  // factory, or when none fits.
  TInlineCodeGenerator *GetInlineGenerator();

protected:
  // The code of an operator text in a level's table; Plus when absent.
  static uint8_t OperatorCodeOf(std::span<const TOperatorCode> codes, const std::string &text);
  // The reference an expression stands for when it is one reference,
  // looking through nested expressions; the expression that holds it, and
  // whether any of them has the dereference prefix.
  static model::TReference *SingleReference(model::TExpression *expression, model::TExpression *&holder,
                                            bool &dereference);
  // A new expression under parent with term as its only term, over the
  // term's range.
  model::TExpression *WrapTerm(model::TCodeEntity *parent, model::TCodeEntity *term);
  // Warns with message at an expression that chains two comparisons or
  // more (it parses as one chain, not as comparisons joined).
  void CheckChainedComparison(model::TExpression *expression, const char *message);

  // The dialect's expression syntax (kept by the dialect), set by its
  // constructor before the core reads an expression.
  void SetExpressionSyntax(const TExpressionSyntax &syntax) { FSyntax = &syntax; }
  // The chain of level (0 to 2) and the levels below it.
  model::TExpression *ParseInfixLevel(model::TCodeEntity *parent, int level);

  // Parses injected source into the unit at the phase; the Pascal loader
  // does it for every dialect.
  void ParseInjectedCode(int phase, model::TCodeEntity *subject, const std::string &text);
  // Gives a list type of the server programme without a class of its own
  // the class of the typed
  // list unit the server generator writes for its element type ("_" +
  // element + "List" of "_" + element + "ListUnit"): Add,
  // Insert, IndexOf, the items as default property and the members of the
  // framework's TAbstractList (Count, Delete, Clear, ...).
  void BuildListClass(model::TDynaListTypeDeclaration *list);
  // Parses text as the class that implements the list and links it.
  void ParseListClass(model::TDynaListTypeDeclaration *list, const std::string &text);

private:
  // After BeginLoad: the module read with the unit linked to this loader,
  // then EndLoad; with passEmptySource, a source without tokens is not read.
  void ReadBegunModule(model::TUnit *unit, bool passEmptySource);
  // The probe's words for the next token, when it begins at the probe. An
  // expectation there ends the probe: the parse either takes the token or
  // recovers, and what recovery tries is not what the grammar expects.
  void Probe(std::string_view word, bool expectation = false);
  int32_t FProbeLine = -1, FProbeColumn = -1;
  std::vector<std::string> *FProbeWords = nullptr;
  void InstallParserEvents();
  void AttachDescription(model::TDeclaration *declaration);

  std::unique_ptr<frontend::TSimpleParser> FParser;
  // What {$EXTERNAL name} set; empty for the unit's own module.
  std::string FExternalModule;
  model::TProgramme *FProgramme;
  model::TUnit *FUnit;
  int FLanguage;
  std::unique_ptr<TInlineCodeGenerator> FInlineGenerator;
  bool FInlineGeneratorMade = false;
  int32_t FSuppressionCount = 0;
  const TExpressionSyntax *FSyntax = nullptr;
  int FDepth = 0;
  bool FDepthReported = false;
  // The else-if arms read so far by the chains being read (a chain inside
  // an arm's branch counts on from its own).
  int FElseIfArms = 0;
};

// Registers what the code model asks of the loaders (where the loader of a
// unit stands now) and takes it out again.
foundation::TStartupStep ParserLocationsStep();

// Creates the loader of a language code: 0 Pascal; the other dialects are
// registered by their folders. Nil for a code without a loader.
using TLoaderFactory = std::unique_ptr<TModuleLoader> (*)(model::TProgramme *programme, model::TUnit *unit);
void SetLoaderFactory(int language, TLoaderFactory factory);
std::unique_ptr<TModuleLoader> CreateLoader(int language, model::TProgramme *programme, model::TUnit *unit);

} // namespace bravel::compiler::loaders
