// The loader of the two C-style dialects, C# (language 2) and Java
// (language 3): one recursive-descent parser that builds the same code
// model as the Pascal loader from units written with braces, semicolons,
// C operators and the type-before-name declaration order. The Java byte
// chooses the dialect's words where the two differ.
#pragma once

#include "compiler/loaders/ModuleLoader.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::loaders {

// How far the "_t" name of a type written in place reaches.
enum class TAnonymousNaming : uint8_t {
  TypeOnly,        // parameters
  ArrayDimensions, // constants and struct fields
  AllParts,        // variables, class fields, typedefs
};

// Reads C# and Java units. One loader per unit and load; used by one thread.
class TCSharpAndJavaLoader : public TModuleLoader {
public:
  // Header modes of ParseFunctionHeader.
  enum class THeaderMode : uint8_t { Routine, Delegate, InPlaceDelegate };

  // True for Java, false for C#.
  uint8_t Java = 0;

  TCSharpAndJavaLoader(model::TProgramme *programme, model::TUnit *unit, bool java);

  // Module structure (CSharpJavaLoader.cpp).
  void ParseModule(model::TUnit *unit) override;
  void ParseImportStatements(model::TUnit *unit, int phase);
  // After an optional ";", "[" followed by a string.
  bool IsAttributeListAhead();
  void ParseAttributeList(model::TDeclaration *declaration);
  // Statements up to "}" or the end of the source, appended to compound;
  // unless silent the end of the source reports the missing "}".
  void ParseStatementList(model::TCompoundStatement *compound, bool silentAtEnd);

  // Constants, variables and types (CSharpJavaLoaderDeclarations.cpp).
  void ParseDeclaration(model::TBlock *block);
  void ParseConstant(model::TBlock *block);
  model::TConstantExpression *ParseConstantValue(model::TCodeEntity *parent);
  void ParseVariable(model::TBlock *block);
  model::TTypeDeclaration *ParseTypeDeclaration(model::TCodeEntity *parent) override;
  model::TTypeDeclaration *ParseNamedType(model::TBlock *block);
  model::TRecordDeclaration *ParseStructType(model::TCodeEntity *parent, bool named);
  model::TEnumeratedTypeDeclaration *ParseEnumeration(model::TCodeEntity *parent, bool named);
  model::TTypeDeclaration *ParseTypedef(model::TBlock *block);
  model::TFunctionType *ParseDelegateType(model::TCodeEntity *parent, bool inPlace);
  model::TForwardClassDeclaration *ParseForwardClass(model::TBlock *block);
  model::TClassDeclaration *ParseClass(model::TBlock *block);
  void ParseField(model::TClassDeclaration *declaration);
  // The type of a declaration: a form in place (of those forms allows),
  // owned by the reference answered, else a type reference. The type and
  // the parts that take its "_t" name are noted until NameAnonymousType.
  model::TReference *ParseDeclaredType(model::TCodeEntity *parent, uint16_t forms);
  void NameAnonymousType(std::string_view name, TAnonymousNaming naming);
  // Which of the in-place forms starts at offset; 0 for a type name.
  uint16_t TypeFormAhead(int offset, uint16_t forms);
  model::TReference *ParseTypeReference(model::TCodeEntity *parent) override;
  model::TArrayTypeDeclaration *ParseArrayType(model::TCodeEntity *parent);
  model::TSetTypeDeclaration *ParseSetType(model::TCodeEntity *parent);
  model::TPointerTypeDeclaration *ParsePointerType(model::TCodeEntity *parent);
  model::TClassRefType *ParseClassRefType(model::TCodeEntity *parent);
  model::TSubRangeType *ParseSubrange(model::TCodeEntity *parent, bool boundsRequired);
  // Names of a declaration list, each with its position.
  std::vector<std::pair<std::string, TSourcePosition>> ParseNameList();
  // The entities a declaration's list of names makes alike: the first one
  // given, the others new under owner, each placed over the whole
  // declaration (start to end) with its name and the type the first one
  // owns; each then goes to settle(entity, index).
  template <class T, class TSettle>
  void DeclareEachName(T *first, model::TCodeEntity *owner,
                       const std::vector<std::pair<std::string, TSourcePosition>> &names, const TSourcePosition &start,
                       uint32_t end, model::TReference *type, TSettle settle) {
    for (size_t i = 0; i < names.size(); ++i) {
      T *each = i == 0 ? first : NewEntity<T>(owner);
      each->SetLocation(start);
      each->SetEndPosition(end);
      each->SetName(names[i].first);
      each->SetTypeReference(type);
      each->SetOwnsTypeReference(i == 0);
      settle(each, i);
    }
  }

  // Routines and properties (CSharpJavaLoaderRoutines.cpp).
  model::TFunctionHeader *ParseFunctionHeader(model::TCodeEntity *parent, THeaderMode mode);
  void ParseParameterList(model::TFunctionHeader *header);
  void ParseParameterGroup(model::TFunctionHeader *header);
  void ParseDirective(model::TFunctionHeader *header);
  // A routine in a block or in a class (then declaration is that class);
  // answers the implementing header.
  model::TFunctionHeader *ParseRoutine(model::TBlock *block, model::TClassDeclaration *declaration);
  void ParseProperty(model::TClassDeclaration *declaration);
  void ParsePropertyIndex(model::TProperty *property);
  void BuildAccessor(model::TClassDeclaration *declaration, model::TProperty *property, bool setter);

  // Statements (CSharpJavaLoaderStatements.cpp).
  model::TStatement *ParseStatement(model::TCodeEntity *parent) override;
  model::TStatement *ParseStructuredStatement(model::TCodeEntity *parent);
  model::TStatement *ParseSimpleStatement(model::TCodeEntity *parent, bool withSemicolon);
  model::TCompoundStatement *ParseCompoundStatement(model::TCodeEntity *parent);
  model::TReference *ParseAssignmentTarget(model::TCodeEntity *parent) override;
  bool IsAssignmentAhead();

  // Expressions and designators (CSharpJavaLoaderExpressions.cpp).
  // The operator tables and set brackets the loader base reads the
  // dialects' expressions with.
  static const TExpressionSyntax Syntax;
  model::TExpression *ParseOperand(model::TCodeEntity *parent) override;
  model::TReference *ParseDesignator(model::TCodeEntity *parent);
  model::TReference *ParseNew(model::TCodeEntity *parent);
  // The ".", "[" and "(" selectors after last, which becomes the chain's
  // last part.
  void ParseSelectors(model::TCodeEntity *parent, model::TReference *&last);
  void ParseArgumentList(model::TCodeEntity *owner, model::TCodeEntityList *list);

  // The look-ahead slots.
  void ParseBlock(model::TBlock *block) override;
  BRAVEL_LOOKAHEAD_SLOT_OVERRIDES
  bool IsResourceStringAhead(int at);
  bool IsInitializationStart() override;
  bool IsForwardClassStart() override;
  bool IsConstructorStart();
  bool IsDestructorStart();
  bool IsQualifiedRoutineStart();

  // False inside a routine's block, a statement or a private routine's
  // header; else the parent's own flag.
  bool IsPublicContext(model::TCodeEntity *parent) override;

  // The token offset places ahead is the reserved word (ignoring case).
  bool IsReservedAhead(int offset, std::string_view word);
  // ... is a plain identifier of the list, ignoring case.
  bool IsIdentifierAhead(int offset, std::initializer_list<std::string_view> words);
  bool IsDirectiveAhead(int offset);
  // The offset after a run of visibility and directive words (and
  // "shared" when withShared).
  int SkipModifiers(int offset, bool withShared);
  // A type name (identifier, or identifier "." identifier) at offset;
  // answers the offset after it, 0 when none.
  int TypeNameEnd(int offset);

private:
  void ParseOrdinaryUnit(model::TUnit *unit);
  void ParseMainUnit(model::TUnit *unit);
  void ParseUnitHeaderName(model::TUnit *unit);
  void ParseUnitOpening(model::TUnit *unit, bool afterImports);
  void ParseNamespaceClose(model::TUnit *unit);
  void ParseUnitDeclarations(model::TBlock *block);
  model::TCompoundStatement *ParseSection(model::TUnit *unit, std::string_view keyword, int phase);
  bool IsImportNext();
  void ParseOneImport(model::TUnit *unit, const std::vector<std::string> &implicitUses);
  uint8_t ParseVisibility();
  bool ParseTypeVisibility();
  model::TExpression *NumberExpression(model::TCodeEntity *parent, std::string_view number);
  bool IsSubrangeAhead(int offset);
  bool IsArrayFormAhead(int offset);
  int ArrayElementEnd(int offset);
  int ClosingAhead(int offset, std::string_view open, std::string_view close);
  void ParseArrayDimensions(model::TArrayTypeDeclaration *array);
  bool IsPointerFormAhead(int offset);
  bool IsInlineDelegateAhead(int offset);
  bool IsNamedDelegateAhead();
  std::string MappedName(std::string name);
  model::TReference *ParseNamePart(model::TCodeEntity *parent, model::TReference *previous);
  model::TReference *ParseArgumentPart(model::TCodeEntity *parent, model::TReference *previous);
  void ParseCastForm(model::TCodeEntity *parent, model::TReference *&last);
  model::TCodeEntity *ParseBracketed(model::TExpression *expression, model::TCodeEntity *parent);
  bool IsBracketedDesignatorAhead(int offset);
  model::TStatement *ParseReturn(model::TCodeEntity *parent);
  model::TStatement *ParseIf(model::TCodeEntity *parent) { return ParseIfChain(parent); }
  void ParseIfHead(model::TIf *arm) override;
  bool IsElseIfNext() override { return IsNext("if"); }
  model::TStatement *ParseSwitch(model::TCodeEntity *parent);
  model::TStatement *ParseDoWhile(model::TCodeEntity *parent);
  model::TStatement *ParseFor(model::TCodeEntity *parent);
  model::TStatement *ParseTry(model::TCodeEntity *parent);
  void ParseBranchStatements(model::TCompoundStatement *compound);
  // Expects the "}" that closes a list; once the end of the source was
  // reported inside a list, the closings still open there report nothing.
  void ExpectClosingBrace();
  // The keywords of the dialect.
  std::string_view ConstWord() const { return Java ? "final" : "const"; }
  std::string_view InheritedWord() const { return Java ? "super" : "base"; }

  // The type written in place last, and its parts that take its name.
  model::TDeclaration *FAnonymous = nullptr;
  std::vector<model::TDeclaration *> FAnonymousDimensions;
  std::vector<model::TDeclaration *> FAnonymousMembers;
  bool FEndOfSourceReported = false;
  // The token position at which a missing "}" was last reported.
  int64_t FMissingBraceAt = -1;
};

// C# units (language 2).
class TCSharpLoader : public TCSharpAndJavaLoader {
public:
  TCSharpLoader(model::TProgramme *programme, model::TUnit *unit) : TCSharpAndJavaLoader(programme, unit, false) {}
};

// Java units (language 3).
class TJavaLoader : public TCSharpAndJavaLoader {
public:
  TJavaLoader(model::TProgramme *programme, model::TUnit *unit) : TCSharpAndJavaLoader(programme, unit, true) {}
};

} // namespace bravel::compiler::loaders
