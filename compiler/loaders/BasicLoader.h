// The loader of the Basic dialect (language 1): a recursive-descent parser
// with unlimited look-ahead that builds the same code model as the Pascal
// loader from Basic units, whose statements end at line ends.
#pragma once

#include "compiler/loaders/ModuleLoader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::loaders {

// A run of tokens that closes a statement list ("end,if,:"), matched
// against the coming tokens ignoring case.
using TEndSequence = std::vector<std::string>;
// "end,if,:" as its tokens.
TEndSequence SplitEndSequence(std::string_view text);

// Reads Basic units. One loader per unit and load; used by one thread.
class TBravelBasicLoader : public TModuleLoader {
public:
  TBravelBasicLoader(model::TProgramme *programme, model::TUnit *unit);

  // Module structure (BasicLoader.cpp).
  void ParseModule(model::TUnit *unit) override;
  // "imports" and "using" clauses, once for the phase (4 or 5).
  void ParseImportClauses(model::TUnit *unit, int phase);
  // After an optional ":", "{" followed by a string.
  bool IsAttributeBlockAhead();
  // An optional ":", "{" strings "}" and, unless keepColon, one ":".
  void ParseAttributeBlock(model::TDeclaration *declaration, bool keepColon = false);
  // The ":" that ends a declaration's line, and the attribute block that
  // may follow it.
  void ExpectDeclarationLineEnd(model::TDeclaration *declaration);
  // A type its own reader read, declared in block: public only in a unit's
  // block (its parts alike), and its line's end.
  void EndTypeLine(model::TTypeDeclaration *type, model::TBlock *block);
  // The "initialization" or "finalization" section; an empty compound
  // statement when the section is absent.
  model::TCompoundStatement *ParseSection(model::TUnit *unit, std::string_view keyword);

  // Constants, variables and types (BasicLoaderDeclarations.cpp).
  // One step of a block's declaration loop.
  void ParseDeclaration(model::TBlock *block);
  void ParseConstant(model::TBlock *block);
  model::TConstantExpression *ParseConstantValue(model::TCodeEntity *parent);
  // The value of a constant or variable of the type: a value in brackets is
  // an array for an array type, else an expression ("(1 + 2) * 3").
  model::TConstantExpression *ParseTypedConstantValue(model::TCodeEntity *parent, model::TReference *type);
  void ParseConstantArray(model::TConstantExpression *value);
  bool ParenthesisedExpressionAhead(model::TReference *type);
  void ParseVariables(model::TBlock *block);
  // The type of a declaration named name: a generated "_t" + name type for
  // a form in place (of those forms allows), owned by the reference
  // answered; else a type reference.
  model::TReference *ParseDeclaredType(model::TCodeEntity *parent, std::string_view name, uint16_t forms);
  // Which of the in-place forms starts at the next token; 0 for a name.
  uint16_t TypeFormAhead(uint16_t forms);
  // A name, or a used unit's name, "." and a name; "string" may carry a
  // bracketed length, which is dropped.
  model::TReference *ParseTypeReference(model::TCodeEntity *parent) override;
  model::TTypeDeclaration *ParseTypeDeclaration(model::TCodeEntity *parent) override;
  model::TRecordDeclaration *ParseStructure(model::TCodeEntity *parent, std::string_view name, bool named);
  model::TEnumeratedTypeDeclaration *ParseEnum(model::TCodeEntity *parent, std::string_view name, bool named);
  model::TArrayTypeDeclaration *ParseArrayType(model::TCodeEntity *parent, std::string_view name);
  model::TSetTypeDeclaration *ParseSetType(model::TCodeEntity *parent, std::string_view name);
  model::TSubRangeType *ParseSubRange(model::TCodeEntity *parent, std::string_view name);
  model::TPointerTypeDeclaration *ParsePointerType(model::TCodeEntity *parent, std::string_view name);
  model::TFunctionType *ParseDelegateType(model::TCodeEntity *parent, std::string_view name, bool anonymous);
  // A reserved "to" lies ahead before ":", "=", "," or a reserved word
  // that cannot stand in an expression.
  bool IsRangeAhead();
  // An array form: an identifier or reserved word followed by "(".
  bool IsArrayFormAhead();
  bool IsBracketedOperandAhead();
  int ArrayElementEnd(int offset);

  // Classes, routines and properties (BasicLoaderRoutines.cpp).
  model::TClassDeclaration *ParseClass(model::TBlock *block);
  void ParseFieldLine(model::TClassDeclaration *declaration);
  // The header of a routine, a delegate type (delegate) or an anonymous
  // delegate (anonymous, which implies delegate).
  model::TFunctionHeader *ParseRoutineHeader(model::TCodeEntity *parent, bool delegate, bool anonymous);
  void ParseParameters(model::TFunctionHeader *header);
  void ParseDirectiveWord(model::TFunctionHeader *header);
  // A routine in a block or in a class (then declaration is that class);
  // answers the implementing header.
  model::TFunctionHeader *ParseRoutine(model::TBlock *block, model::TClassDeclaration *declaration);
  // The declarations and statements of a body up to its end sequence.
  void ParseBody(model::TBlock *block, const std::vector<TEndSequence> &ends);
  void ParseProperty(model::TClassDeclaration *declaration);

  // Statements (BasicLoaderStatements.cpp).
  // Statements up to one of the end sequences, appended to compound.
  void ParseStatementList(model::TCompoundStatement *compound, const std::vector<TEndSequence> &ends);
  // A compound statement under owner, read up to one of the end sequences,
  // whose closing tokens are checked and left unread.
  model::TCompoundStatement *ParseBlockStatements(model::TCodeEntity *owner, const std::vector<TEndSequence> &ends);
  // The "End <word>" line that closes a construct: the construct ends at
  // the word.
  void ExpectEndLine(model::TCodeEntity *construct, std::string_view word);
  // After the ":" that ends a construct's line, its block up to its own
  // "End <word>" line, which is left unread.
  model::TCompoundStatement *ParseLineBlock(model::TCodeEntity *construct, std::string_view word);
  // The same, and that line.
  model::TCompoundStatement *ParseBlockToEndLine(model::TCodeEntity *construct, std::string_view word);
  // The construct's else block, when its words are next, and its "End
  // <word>" line; nil without an else block.
  model::TCompoundStatement *ParseElseToEndLine(model::TCodeEntity *construct, std::string_view word,
                                                std::initializer_list<std::string_view> elseWords);
  // One statement; nil when the next token starts none (it is reported
  // and passed over).
  model::TStatement *ParseOneStatement(model::TCodeEntity *parent);
  model::TStatement *ParseSimpleStatement(model::TCodeEntity *parent);
  model::TStatement *ParseStructuredStatement(model::TCodeEntity *parent);
  // A routine, or the closing of an enclosing list, comes inside a
  // statement list: the list's closing is reported as missing once and
  // stood in, so that what follows is read as the source means it.
  void StandInMissingEnd(const std::vector<TEndSequence> &ends);
  // The scan that tells an assignment from a call.
  bool IsAssignmentAhead();
  bool IsEndSequenceAhead(const TEndSequence &sequence);

  // Expressions and designators (BasicLoaderExpressions.cpp).
  // The operator tables and set brackets the loader base reads the
  // dialect's expressions with.
  static const TExpressionSyntax Syntax;
  model::TExpression *ParseOperand(model::TCodeEntity *parent) override;
  model::TCodeEntity *ParseBracketed(model::TExpression *expression);
  // The first part of the chain read; with dereference a "^" part follows
  // the selectors.
  model::TReference *ParseDesignator(model::TCodeEntity *parent, bool dereference = false);
  // The ".", "[" and "(" selectors after last, which becomes the chain's
  // last part.
  void ParseSelectors(model::TCodeEntity *parent, model::TReference *&last);

  // Slots 4 to 38 with the dialect's words (BasicLoader.cpp).
  void ParseBlock(model::TBlock *block) override;
  BRAVEL_LOOKAHEAD_SLOT_OVERRIDES
  bool IsForwardClassStart() override;

  // False inside a routine's block, a statement or a private routine's
  // header; else the parent's own flag (the unit's block passes through).
  bool IsPublicContext(model::TCodeEntity *parent) override;

  // The token offset places ahead is the reserved word (ignoring case).
  bool IsReservedAhead(int offset, std::string_view word);
  bool IsReservedNext(std::string_view word) { return IsReservedAhead(1, word); }
  // The token offset places ahead is a plain (not escaped) word of the
  // list, ignoring case.
  bool IsWordAhead(int offset, std::initializer_list<std::string_view> words);

private:
  void ParseOrdinaryUnit(model::TUnit *unit);
  // The declarations of a unit's block; what starts none is reported and
  // passed over up to the sections or the unit's end.
  void ParseUnitDeclarations(model::TBlock *block);
  void ParseMainUnit(model::TUnit *unit);
  void ParseOneImport(model::TUnit *unit, const std::vector<std::string> &implicitUses);
  // Reads a run of optional words the routine-start scan passes over and
  // tells whether the reserved word keyword follows them.
  bool IsRoutineKeywordAhead(std::string_view keyword);
  // The visibility word ahead, consumed: 0 public (also none), 1 private,
  // 2 published, 3 protected.
  uint8_t ParseVisibility();
  // "public" or "private" before a type or constant: false for "private".
  bool ParseTypeVisibility();
  // The names of a declaration list, each with its position; a name
  // repeated in the list is reported.
  std::vector<std::pair<std::string, TSourcePosition>> ParseNameList();
  void ParseConstantRecord(model::TConstantRecord *record);
  void ParseArrayDimensions(model::TArrayTypeDeclaration *array, std::string_view name);
  void ParseFieldLines(model::TRecordFieldSection *section);
  void ParseEnumValues(model::TEnumeratedTypeDeclaration *declaration);
  model::TTypeDeclaration *ParseSetElementType(model::TCodeEntity *parent, std::string_view name);
  void ParseAccessor(model::TClassDeclaration *declaration, model::TProperty *property, bool setter);
  // The enclosing class of an entity under construction; nil outside one.
  static model::TClassDeclaration *EnclosingClass(model::TCodeEntity *entity);

  model::TStatement *ParseReturn(model::TCodeEntity *parent);
  model::TStatement *ParseIf(model::TCodeEntity *parent, bool elseIf);
  model::TStatement *ParseSelect(model::TCodeEntity *parent);
  model::TStatement *ParseWhile(model::TCodeEntity *parent);
  model::TStatement *ParseDo(model::TCodeEntity *parent);
  model::TStatement *ParseFor(model::TCodeEntity *parent);
  model::TStatement *ParseWith(model::TCodeEntity *parent);
  model::TStatement *ParseTry(model::TCodeEntity *parent);
  // The "(" designator ")" of an assignment target, with selectors after.
  model::TReference *ParseAssignmentTarget(model::TCodeEntity *parent) override;
  model::TReference *ParseNamePart(model::TCodeEntity *parent, model::TReference *previous);
  // Argument or index expressions up to close, into a new part named open.
  model::TReference *ParseArgumentPart(model::TCodeEntity *parent, model::TReference *previous,
                                       std::string_view open, std::string_view close);
  // Passes over the rest of the line, up to its ":".
  void PassOverLine();
  // Past the nesting limit: the statement of the next line and, when it
  // opens a block ("If ... Then" ending its line, "Select", "While", "Do",
  // "For", "With", "Try"), every line up to the one that closes it.
  void PassOverStatementLines();

  // The end sequences of the statement lists being read, innermost last.
  std::vector<const std::vector<TEndSequence> *> FOpenLists;
  // The token at which a missing closing was last reported.
  const frontend::TToken *FMissingEndAt = nullptr;
  // The routine header just read was written "Declare Sub" or "Declare
  // Function": it has no body.
  bool FDeclaredHeading = false;
};

} // namespace bravel::compiler::loaders
