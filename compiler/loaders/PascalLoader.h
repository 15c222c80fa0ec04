// The loader of the Pascal dialect (language 0): a recursive-descent parser
// over the tokens of its code parser that builds the code model of a unit.
#pragma once

#include "compiler/loaders/ModuleLoader.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::loaders {

// Reads Pascal units, and the Pascal text that generators and rewrite
// passes hand to it. One loader per unit and load; one thread.
class TPascalLoader : public TModuleLoader {
public:
  TPascalLoader(model::TProgramme *programme, model::TUnit *unit);

  // Module frame and declaration sections (PascalLoader.cpp).
  void ParseModule(model::TUnit *unit) override;
  void ParseBlock(model::TBlock *block) override;
  // "uses" or "import" with its entries; phase 4 for the interface part,
  // 5 for the implementation part.
  void ParseUsesClause(model::TUnit *unit, int phase);
  // Const, type and var sections, exports clauses and routine headings of
  // an interface part.
  void ParseInterfaceDeclarations(model::TBlock *block);
  // One declaration section, or one routine with its body.
  void ParseDeclaration(model::TBlock *block);
  // A const, type or var section or an exports clause; false when none
  // starts here.
  bool ParseSharedSection(model::TBlock *block);
  // An optional ";", then "[" strings "]" added to the declaration.
  void ParseAttributes(model::TDeclaration *declaration);
  // After an optional ";": "[" followed by a string.
  bool IsAttributeListStart();
  void ParseLabelSection(model::TBlock *block);
  void ParseConstSection(model::TBlock *block);
  void ParseConstant(model::TBlock *block, bool localizable);
  // A typed constant's or initialised variable's value: structured when
  // it begins with "(" and the declared type is structured (or unknown),
  // else a constant expression.
  model::TConstantExpression *ParseTypedConstantValue(model::TCodeEntity *parent, model::TContainerDeclaration *owner);
  // A constant expression in a TConstantExpression.
  model::TConstantExpression *ParseConstantExpression(model::TCodeEntity *parent);
  // "(" ... ")": a record constant when an identifier and ":" follow the
  // "(", else an array constant. Values nest.
  model::TConstantExpression *ParseStructuredConstant(model::TCodeEntity *parent);
  void ParseVarSection(model::TBlock *block);
  void ParseVariableDeclaration(model::TBlock *block, bool threadLocal);
  void ParseExportsClause(model::TBlock *block);
  // The type of a constant, variable, field, parameter or record field
  // named name: a generated "_t" + name type when one of the forms is
  // written in place, owned by the returned reference; else a type
  // reference.
  model::TReference *ParseDeclaredType(model::TCodeEntity *parent, std::string_view name, uint16_t inPlaceForms);
  // Which in-place form starts at the next token (one TTypeForm
  // bit); 0 for a type name.
  uint16_t InPlaceTypeFormAhead();

  // Routine headings and bodies (PascalLoaderRoutines.cpp).
  // Optional "class", the routine word, the name (none when anonymous),
  // parameters, result type.
  model::TFunctionHeader *ParseRoutineHeading(model::TCodeEntity *parent, bool anonymous);
  void ParseParameters(model::TFunctionHeader *header);
  void ParseDirective(model::TFunctionHeader *header);
  // Heading, directives and ";" of a routine without body, listed among
  // the block's function declarations.
  void ParseRoutineDeclaration(model::TBlock *block);
  // A routine with its body (or a forward or external one).
  void ParseRoutineWithBody(model::TBlock *block);
  // The method headings of a class or interface body, from the heading
  // ahead on while another follows; each gets the visibility and goes to
  // the type's method list.
  void ParseMethodHeadings(model::TTypeDeclaration *type, model::TNamedEntityList *methods, uint8_t visibility);

  // Type declarations (PascalLoaderTypes.cpp).
  // ---- type declarations: helper "k2b" owns PascalLoaderTypes.cpp ----
  model::TTypeDeclaration *ParseTypeDeclaration(model::TCodeEntity *parent) override;
  void ParseTypeSection(model::TBlock *block);
  // A name, or a used unit's name, "." and a name; "string" may carry a
  // bracketed length.
  model::TReference *ParseTypeReference(model::TCodeEntity *parent) override;
  // The type form after "=" (or in place of a type name), as a declaration
  // named name under parent.
  model::TTypeDeclaration *ParseTypeForm(model::TCodeEntity *parent, std::string_view name);
  model::TClassDeclaration *ParseClassType(model::TCodeEntity *parent, std::string_view name);
  model::TInterfaceDeclaration *ParseInterfaceType(model::TCodeEntity *parent, std::string_view name);
  model::TFunctionType *ParseProceduralType(model::TCodeEntity *parent, std::string_view name);
  model::TArrayTypeDeclaration *ParseArrayType(model::TCodeEntity *parent, std::string_view name);
  model::TDynaListTypeDeclaration *ParseListType(model::TCodeEntity *parent, std::string_view name);
  model::TSetTypeDeclaration *ParseSetType(model::TCodeEntity *parent, std::string_view name);
  model::TFileTypeDeclaration *ParseFileType(model::TCodeEntity *parent, std::string_view name);
  model::TRecordDeclaration *ParseRecordType(model::TCodeEntity *parent, std::string_view name);
  model::TRecordFieldSection *ParseRecordFieldSection(model::TCodeEntity *parent);
  model::TEnumeratedTypeDeclaration *ParseEnumeratedType(model::TCodeEntity *parent, std::string_view name);
  model::TPointerTypeDeclaration *ParsePointerType(model::TCodeEntity *parent, std::string_view name);
  model::TSubRangeType *ParseSubRangeType(model::TCodeEntity *parent, std::string_view name);
  // A ".." lies ahead before ";", "=", "," or a reserved word that cannot
  // stand in a constant expression.
  bool IsSubRangeAhead();
  void ParseClassFields(model::TClassDeclaration *declaration, uint8_t visibility);
  void ParseProperty(model::TTypeDeclaration *type, model::TNamedEntityList *properties, uint8_t visibility,
                     bool dispInterface);
  // The type declaration goes to the block's forward or ordinary types.
  void AddTypeDeclaration(model::TBlock *block, model::TTypeDeclaration *declaration);
  // The class of a designed-document unit that bears the unit's name: its
  // fields listed before any section keyword are published.
  bool IsDocumentClassName(std::string_view name) const;
  // A constant expression read only to be passed over.
  void SkipConstantExpression(model::TCodeEntity *parent);
  // ---- end of helper "k2b"'s type declarations ----

  // Statements and expressions (PascalLoaderStatements.cpp).
  // ---- statements and expressions: helper "k2b" owns PascalLoaderStatements.cpp ----
  model::TStatement *ParseStatement(model::TCodeEntity *parent) override;
  // Statements separated by ";" up to endWord (or secondEndWord).
  void ParseStatementList(model::TCompoundStatement *compound, std::string_view endWord, bool endOfFileAllowed,
                          std::string_view secondEndWord = {});
  model::TCompoundStatement *ParseCompoundStatement(model::TCodeEntity *parent);
  model::TExpression *ParseExpression(model::TCodeEntity *parent) override;
  model::TExpression *ParseSimpleExpression(model::TCodeEntity *parent);
  model::TExpression *ParseTerm(model::TCodeEntity *parent);
  model::TExpression *ParseFactor(model::TCodeEntity *parent);
  model::TReference *ParseDesignator(model::TCodeEntity *parent);
  // The ".name", "[...]", "(...)" and "^" parts that follow part.
  void ParseSelectors(model::TCodeEntity *parent, model::TReference *part);
  model::TReference *HoldParenthesised(model::TCodeEntity *parent, model::TExpression *inner,
                                      const model::TSourcePosition &open);
  model::TReference *ParseStatementDesignator(model::TCodeEntity *parent);
  // "[name :] type" into a variable or field that may go unnamed (an
  // exception handler's variable, a variant part's selector).
  template <class T> void ParseOptionallyNamedType(T *entity) {
    if (IsAhead(2, ":")) {
      entity->SetName(ExpectIdentifier());
      Expect(":");
    }
    entity->SetTypeReference(ParseTypeReference(entity));
    SetEnd(entity);
  }
  model::TReference *ParseAssignmentTarget(model::TCodeEntity *parent) override {
    return ParseStatementDesignator(parent);
  }
  model::TCodeEntity *ParseSetConstructor(model::TCodeEntity *parent);
  // The end-of-file error of a statement list was reported in this load.
  bool EndOfFileReported() const { return FEndOfFileReported; }
  void SetEndOfFileReported(bool value) { FEndOfFileReported = value; }
  // Statements, expressions and types nest through recursion: past this
  // depth the loader reports once and passes tokens over instead, so that
  // hostile input cannot exhaust the stack.
  static constexpr int MaxNesting = 400;
  // Enters one level; false (after the report) when the limit is reached.
  bool EnterNesting();
  void LeaveNesting() { Leave(); }
  model::TStatement *ParseStructuredStatement(model::TCodeEntity *parent);
  model::TStatement *ParseSimpleStatement(model::TCodeEntity *parent);
  model::TStatement *ParseIf(model::TCodeEntity *parent) { return ParseIfChain(parent); }
  void ParseIfHead(model::TIf *arm) override;
  bool IsElseIfNext() override { return IsIfStart(); }
  model::TStatement *ParseCase(model::TCodeEntity *parent);
  model::TStatement *ParseRepeat(model::TCodeEntity *parent);
  model::TStatement *ParseFor(model::TCodeEntity *parent);
  model::TStatement *ParseTry(model::TCodeEntity *parent);
  model::TStatement *ParseOnException(model::TCodeEntity *parent);
  model::TStatement *ParseRaise(model::TCodeEntity *parent);
  model::TStatement *ParseAsm(model::TCodeEntity *parent);
  // Whether the statement ahead is an assignment: ":=" comes before ";",
  // the end of the source or a reserved word that cannot stand in a
  // designator.
  bool IsAssignmentAhead();
  // Whether the symbol found comes ahead before any of the stops, the end
  // of the source or a reserved word that may not stand there; comments,
  // strings, names, numbers and blanks are passed over.
  bool IsSymbolAhead(std::string_view found, std::initializer_list<std::string_view> stops,
                     bool (*mayStand)(std::string_view word));
  // The label of a block that encloses parent, by name.
  bool IsLabelDeclared(model::TCodeEntity *parent, std::string_view name);
  // Puts end1 and ";" before the next token, as if they had been written.
  void InsertMissingEnd(std::string_view endWord);
  // A reference chain's arguments: expressions up to close (")" drops
  // ":" width and precision parts).
  void ParseArguments(model::TReference *part, std::string_view close);
  // The current nesting depth, and whether its limit was reported in this
  // load.
  // The token before which a missing end word was last reported: nested
  // lists that all miss theirs report it there once.
  int64_t FMissingEndAt = -1;
  // ---- end of helper "k2b"'s statements and expressions ----

  // Slots 4 to 38 with Pascal words (PascalLoader.cpp).
  BRAVEL_LOOKAHEAD_SLOT_OVERRIDES

  bool IsPublicContext(model::TCodeEntity *parent) override;

private:
  void ParseMainUnit(model::TUnit *unit);
  void ParseOtherUnit(model::TUnit *unit);
  void ParseOneUsesClause(model::TUnit *unit, int phase, const std::vector<std::string> &implicitUses,
                          bool isPublic);
  // The identifier list of a declaration: names with their start position.
  std::vector<std::pair<std::string, TSourcePosition>> ParseIdentifierList();
  bool ParenthesisedExpressionAhead();
  void SkipStrayTokens(model::TBlock *block, bool implementationPart);
  bool ClosingSemicolonOptional(const model::TFunctionHeader *header) const;

  bool FEndOfFileReported = false;
  // The heading being read carries the word "external": it sets no
  // directive bit, but the routine has no body.
  bool FExternalWord = false;
};

} // namespace bravel::compiler::loaders
