// Expressions and their terms: operators, references (dotted chains of named
// parts), typed constants, and documentation comments.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/EntityFieldKinds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::compiler::model {

class TDeclaration;

// One operator term of an expression, with a dialect-independent kind: 0
// "=" to 20 "SHR" (OperatorKinds.h). Readers take the low seven bits.
#define BRAVEL_FIELDS_TOperator(X) X(OperatorKind, Plain, uint8_t)

class TOperator : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TOperator, TCodeEntity, BRAVEL_FIELDS_TOperator)

public:
  static constexpr uint8_t Plus = 9;
  explicit TOperator(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {
    FOperatorKind = Plus;
  }
  uint8_t GetCode() const { return GetOperatorKind() & 0x7F; }

  bool IsRelational() const { return GetCode() < 7; }
  bool IsAdditive() const { return GetCode() >= 9 && GetCode() <= 12; }
  bool IsMultiplicative() const { return GetCode() == 7 || GetCode() == 8 || (GetCode() >= 13 && GetCode() <= 20); }
  // The parent is an expression whose result type is an integer type.
  bool IsIntegerContext() const;
  // The written forms: Pascal (generators, messages, dumps), Basic, C.
  std::string GetPascalText() const;
  std::string GetBasicText() const;
  std::string GetCText() const;
  // The type of left <operator> right.
  TCodeEntity *GetResultType(TCodeEntity *left, TCodeEntity *right) const;
};

// The declaration a reference part denotes: walked and released with the
// part only while the link kind is 0 (embedded); releasing the part first
// takes it out of its declaration's reference list.
#define BRAVEL_ENTITY_STORAGE_DeclarationLink(Name, Type) BRAVEL_ENTITY_STORAGE_Child(Name, Type)
#define BRAVEL_ENTITY_ACCESSORS_DeclarationLink(Name, Type) BRAVEL_ENTITY_ACCESSORS_Child(Name, Type)
#define BRAVEL_ENTITY_COPY_DeclarationLink(Name) BRAVEL_ENTITY_COPY_Child(Name)
#define BRAVEL_ENTITY_WRITE_DeclarationLink(Name, Type) BRAVEL_ENTITY_WRITE_Child(Name, Type)
#define BRAVEL_ENTITY_READ_DeclarationLink(Name, Type) BRAVEL_ENTITY_READ_Child(Name, Type)
#define BRAVEL_ENTITY_CHECK_DeclarationLink(Name, Type) BRAVEL_ENTITY_CHECK_Child(Name, Type)
#define BRAVEL_ENTITY_WALK_DeclarationLink(Name) BRAVEL_ENTITY_WALK_OwnedIf(Name)
#define BRAVEL_ENTITY_RELEASE_DeclarationLink(Name) const_cast<TSelf *>(self)->ReleaseDeclarationLink();
#define BRAVEL_ENTITY_CHILDREN_DeclarationLink(Name) BRAVEL_ENTITY_CHILDREN_OwnedIf(Name)

// One part of a reference to a declared name: an identifier, a literal, a
// reserved word used as a value, or a symbol part that stands for an
// argument list ("("), an index ("[") or a dereference ("^"); a part
// without a name holds one parenthesised expression. A dotted name is a
// chain of parts linked by Next and Previous. A traversal offers a part
// after its arguments (and its embedded declaration), then goes on with the
// next part; it never goes back along Previous.
#define BRAVEL_FIELDS_TReference(X)                                                                        \
  X(Name, Symbol, void)                                                                                    \
  X(ArgumentList, Items, TCodeEntityList)                                                                  \
  X(DeclarationField, DeclarationLink, TCodeEntity)                                                        \
  X(Previous, Link, TReference)                                                                            \
  X(Next, After, TReference)

class TReference : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TReference, TCodeEntity, BRAVEL_FIELDS_TReference)

public:
  // Flag bits.
  static constexpr uint32_t NeedsBindingFlag = 1u << 3;
  static constexpr uint32_t ResultFlag = 1u << 4;
  static constexpr uint32_t AddressOfFlag = 1u << 5;
  static constexpr int TokenKindShift = 8; // 3 bits
  static constexpr uint32_t TokenKindMask = 7u << TokenKindShift;
  static constexpr int LinkKindShift = 11; // 2 bits: the link kind plus 1
  static constexpr uint32_t LinkKindMask = 3u << LinkKindShift;
  static constexpr uint32_t TypeReferenceFlag = 1u << 18;
  static constexpr uint32_t SharedDeclarationFlag = 1u << 19;
  // The with index plus 1 in six bits: the low three in bits 28-30, where
  // older maps keep the whole value, the high three in bits 31, 16 and 17.
  static constexpr int WithLowShift = 28;
  static constexpr uint32_t WithLowMask = 7u << WithLowShift;
  static constexpr uint32_t WithHighMask = (1u << 31) | (3u << 16);
  static constexpr int32_t MaxWithIndex = 62;

  // Link kinds of a resolved part.
  static constexpr uint32_t LinkEmbedded = 0;    // "faEmbedded": the declaration belongs to the part
  static constexpr uint32_t LinkInUnit = 1;      // "faInternalLink": in the part's own unit
  static constexpr uint32_t LinkToOtherUnit = 2; // "faExternalLink": in another unit

  // Token kinds of the name.
  static constexpr uint32_t TokenNone = 0;
  static constexpr uint32_t TokenString = 1;
  static constexpr uint32_t TokenIdentifier = 2;
  static constexpr uint32_t TokenSymbol = 3;
  static constexpr uint32_t TokenReservedWord = 4;
  static constexpr uint32_t TokenNumber = 5;

  // No name, link kind 1, unresolved and needing binding, token kind 2, no
  // with object; a type reference when the parent chain says so.
  explicit TReference(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  // The class name, " Value=" and the name.
  std::string GetKindName() const override;

  bool HasNoName() const { return GetNameSymbol() == 0; }
  // Whether the name is the one-character symbol c.
  bool IsSymbolChar(char c) const;

  // The chain.
  bool HasPrevious() const { return GetPreviousIndex() != 0; }
  TReference *GetChainStart() const;
  TReference *GetChainEnd() const;
  // From this part along Next, the last part that ends before line and
  // column (a part ending on that line when its end column is not greater
  // than column); nil when this part already ends later.
  TReference *FindPartBefore(uint16_t column, uint16_t line) const;
  // The Next field of this very object, without resolving or copying: the
  // generators cut a chain for a moment and restore it.
  int32_t GetNextRaw() const { return FNext; }
  void SetNextRaw(int32_t next) { FNext = next; }

  // Arguments: the list as stored (nil when absent), or made on first use.
  TCodeEntityList *EnsureArguments();
  TCodeEntityList *GetArguments() { return EnsureArguments(); }
  int32_t GetArgumentCount() const;
  int32_t GetParamCount() const { return GetArgumentCount(); }
  // Nil without list; a position outside the list raises the list error.
  TExpression *GetArgument(int32_t index) const;
  TExpression *GetParam(int32_t index) const { return GetArgument(index); }

  // The declaration.
  template <class T = TCodeEntity> T *GetDeclaration() const { return GetDeclarationField<T>(); }
  int32_t GetDeclarationIndex() const { return GetDeclarationFieldIndex(); }
  bool IsResolved() const { return GetDeclarationFieldIndex() != 0; }
  // Links the part to declaration, keeping both declarations' reference
  // lists true: out of the old one's list, into the new one's.
  void SetDeclaration(TCodeEntity *declaration);
  // The plain store, for releases that already unlink.
  void StoreDeclaration(const TCodeEntity *declaration) { SetDeclarationField(declaration); }
  // Resolved with link kind 0.
  bool OwnsDeclaration() const { return IsResolved() && GetLinkKind() == LinkEmbedded; }

  // Flags.
  bool NeedsBinding() const { return GetFlags() & NeedsBindingFlag; }
  void SetNeedsBinding(bool value) { SetFlag(NeedsBindingFlag, value); }
  bool IsResultReference() const { return GetFlags() & ResultFlag; }
  void SetResultReference(bool value) { SetFlag(ResultFlag, value); }
  bool IsAddressOf() const { return GetFlags() & AddressOfFlag; }
  void SetAddressOf(bool value) { SetFlag(AddressOfFlag, value); }
  uint32_t GetTokenKind() const { return (GetFlags() & TokenKindMask) >> TokenKindShift; }
  void SetTokenKind(uint32_t kind) { SetFlags((GetFlags() & ~TokenKindMask) | ((kind & 7u) << TokenKindShift)); }
  // 0, 1 or 2; a stored 0 reads as 0.
  uint32_t GetLinkKind() const;
  void SetLinkKind(uint32_t kind);
  bool IsTypeReference() const { return GetFlags() & TypeReferenceFlag; }
  void SetTypeReference(bool value) { SetFlag(TypeReferenceFlag, value); }
  bool IsSharedDeclaration() const { return GetFlags() & SharedDeclarationFlag; }
  void SetSharedDeclaration(bool value) { SetFlag(SharedDeclarationFlag, value); }
  // The index of the with statement's object that supplies the member; -1
  // for none. Indexes above MaxWithIndex read back as MaxWithIndex.
  int32_t GetWithIndex() const;
  void SetWithIndex(int32_t index);
  bool HasWithIndex() const { return GetWithIndex() != -1; }

  // A part without a name holding one argument sorts after that argument;
  // a later part never sorts before the part before it.
  TSourcePosition GetSourcePosition() const override;
  // One line per part of the chain from here.
  void Dump(rtl::TStrings &lines) const override;
  bool Walk(TEntityWalk &walk) override;

  // Release's step for the declaration: out of its list; an embedded one
  // that is not shared is released.
  void ReleaseDeclarationLink();

  // Typing. The type one part denotes; nil when unresolved. With
  // wholeChain, "pointer" for a chain taken with "@", else the type of the
  // chain's last part.
  TCodeEntity *GetPartType() const;
  TCodeEntity *GetResolvedType(bool wholeChain) const;
  // Whether the part calls something; strict answers false where the
  // callee is unknown.
  bool IsInvocation(bool strict) const;
  // The types the position of the reference expects: the formal
  // parameter's type (or "metatype" for an untyped one), the type of the
  // reference a constant expression initialises, or the target of an
  // assignment.
  std::vector<TCodeEntity *> GetExpectedTypes() const;

  // Classification.
  bool IsLiteral() const;
  bool IsConstantToken() const;
  bool IsTypeName() const;
  bool IsUnitReference() const;
  bool IsEnumValue() const;
  bool IsFunctionReference() const;
  bool IsMethodReference() const;
  bool IsPropertyReference() const;
  bool IsIndexedProperty() const;
  bool HasReaderMethod() const;
  bool HasWriterMethod() const;
  bool IsBandIndexReference() const;
  bool IsSetConstructorReference() const;
  bool IsSelf() const;
  bool IsInherited() const;
  bool IsLoopControl() const;
  bool IsSpecialName() const;
  bool IsIndexer() const;
  bool IsCStyleCast() const;
  bool IsDereference() const { return IsSymbolChar('^'); }
  bool IsTypeCast() const;
  bool IsConstructorCall() const;
  bool IsClassTypeName() const;
  bool IsClassReferenceValue() const;
  bool IsConstructorCallOnClass() const;
  bool IsDestructorCallOnClass() const;
  bool IsNewWithOneArgument() const;
  bool IsNewWithTwoArguments() const;
  bool IsListTypeInit() const;
  bool IsDynaListValue() const;
  bool IsFreeCall() const;
  bool IsMethodPointerCall() const;
  bool IsExternal() const;
  bool IsImplicitSelfMember() const;
  bool IsDefaultPropertyAccess() const;
  // The default property an indexer reaches through the class (or list
  // class) of the part before; nil when none.
  TCodeEntity *GetDefaultProperty() const;

  // The text of the part in generated code, by the naming switches and the
  // programme's switches; string literals expand the application macros
  // with expandMacros.
  std::string GetTargetName(bool quote, bool expandMacros) const;
  // "$Application", "$ApplicationFilename" and "$ApplicationName" for the
  // reference's programme and target platform; any other text unchanged.
  std::string ExpandApplicationMacros(const std::string &text) const;

private:
  bool OwnsDeclarationField() const { return OwnsDeclaration(); }
  void SetFlag(uint32_t flag, bool value) { SetFlags(value ? GetFlags() | flag : GetFlags() & ~flag); }
  // Takes the part out of the declaration's reference list.
  void Unlink(TCodeEntity *declaration);
};

// A flat list of terms: operands and operators in source order, as the
// loaders nest them by precedence. Bits 13-14 of the flag word hold a unary
// operator of the whole expression.
#define BRAVEL_FIELDS_TExpression(X) X(Terms, Items, TCodeEntityList)

class TExpression : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TExpression, TCodeEntity, BRAVEL_FIELDS_TExpression)

public:
  static constexpr int PrefixShift = 13; // 2 bits
  static constexpr uint32_t PrefixMask = 3u << PrefixShift;
  static constexpr uint32_t ConstantFlag = 1u << 15;
  // Unary operators.
  static constexpr uint8_t UnaryMinus = 0;
  static constexpr uint8_t UnaryNone = 1;
  static constexpr uint8_t UnaryNot = 2;
  static constexpr uint8_t UnaryDereference = 3;

  // An empty term list, no unary operator.
  explicit TExpression(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  uint8_t GetUnaryOperator() const;
  // 3, and any value above, clears both bits.
  void SetUnaryOperator(uint8_t value);
  int32_t GetTermCount() const { return EntityListCount(GetTerms()); }
  TCodeEntity *GetTerm(int32_t index) const { return GetTerms()->Item<TCodeEntity>(index); }

  // Folded from left to right over the terms; nil for an expression
  // without terms or with a malformed term list (reported).
  TCodeEntity *GetResultType() const;
  bool IsSingleTerm() const;
  TReference *GetSingleReference() const;
  bool IsNilLiteral() const;
  bool IsInTest() const;
  bool IsTypeTest() const;
  bool IsSetOperation() const;
  bool GetEventNilComparison(TReference *&reference, uint8_t &operatorKind) const;
  bool IsOperandOfLargerExpression() const;
  bool NeedsParentheses() const;

  // The location of the first term; the expression's own without terms.
  TSourcePosition GetSourcePosition() const override;
  void Dump(rtl::TStrings &lines) const override;

private:
  void DumpIndented(rtl::TStrings &lines, const std::string &indent) const;
};

// A typed array constant.
#define BRAVEL_FIELDS_TConstantArray(X) X(Elements, Items, TCodeEntityList)

class TConstantArray : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TConstantArray, TCodeEntity, BRAVEL_FIELDS_TConstantArray)

public:
  // An empty element list.
  explicit TConstantArray(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// A typed record constant: values in the order of the named fields.
#define BRAVEL_FIELDS_TConstantRecord(X)                                                                   \
  X(Values, Items, TCodeEntityList)                                                                        \
  X(Fields, Items, TNamedEntityList)

class TConstantRecord : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TConstantRecord, TCodeEntity, BRAVEL_FIELDS_TConstantRecord)

public:
  // Empty value and field-name lists.
  explicit TConstantRecord(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// The value of a constant: a plain value, a record or an array.
#define BRAVEL_FIELDS_TConstantExpression(X)                                                               \
  X(Expression, Child, TExpression)                                                                        \
  X(RecordConstant, Child, TConstantRecord)                                                                \
  X(ArrayConstant, Child, TConstantArray)

class TConstantExpression : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TConstantExpression, TCodeEntity, BRAVEL_FIELDS_TConstantExpression)

public:
  explicit TConstantExpression(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
  TConstantRecord *GetRecord() const { return GetRecordConstant(); }
  void SetRecord(const TConstantRecord *value) { SetRecordConstant(value); }
  TConstantArray *GetArray() const { return GetArrayConstant(); }
  void SetArray(const TConstantArray *value) { SetArrayConstant(value); }
  // Any of the three forms set.
  bool IsAssigned() const {
    return GetExpressionIndex() != 0 || GetRecordConstantIndex() != 0 || GetArrayConstantIndex() != 0;
  }
};

// A documentation comment attached to a declaration. Its lines are no
// syntax: a traversal offers only the description.
#define BRAVEL_FIELDS_TDescription(X)                                                                      \
  X(Text, Owned, TCodeEntityStrings)                                                                       \
  X(Kind, Plain, uint16_t)

class TDescription : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TDescription, TCodeEntity, BRAVEL_FIELDS_TDescription)

public:
  explicit TDescription(TCodeEntity *parent, bool implicit = false, bool isPublic = false);

  static constexpr uint16_t KindSource = 1;   // a documentation comment of the source
  static constexpr uint16_t KindExternal = 2; // an entry of the outside documentation files

  bool IsDocumentation() const { return GetKind() == KindSource || GetKind() == KindExternal; }
  // The lines without comment markers and common indentation, joined with
  // CR LF; an "@import Name.Name" line gives the cleaned text of that
  // declaration's description (nothing when it does not resolve, and a
  // warning when the imports come back to a description being cleaned).
  std::string GetCleanText() const;
  // The cleaned text without its "param", "see", "return", "remarks" and
  // "summary" sections, which are added to tags as name=text ("param.X",
  // "see.X" with the word after the tag).
  std::string ExtractTags(const std::string &pattern, std::vector<std::string> &tags) const;
};

// Resolves one part of a reference chain for the documentation imports;
// the binder offers its rules (compiler/binder/DeclarationBinder.h),
// registered through foundation/ServiceRegistry.h. Without it a part is
// looked up among the unit's globals and routines, the programme's units
// and the System unit's globals, and a later part among the members of the
// class, the fields of the record or the globals of the unit that the part
// before names. Any thread.
class TImportBinder {
public:
  virtual ~TImportBinder() = default;
  // Whether the part is now resolved.
  virtual bool BindPart(TReference *part) = 0;
};

} // namespace bravel::compiler::model
