// Expressions and their terms: operators, references (dotted chains of named
// parts), typed constants, and documentation comments.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/EntityFieldKinds.h"

#include <cstdint>

namespace bravel::compiler::model {

class TDeclaration;

// One operator term of an expression. Codes 0 "=" to 20 "SHR"; readers take
// the low seven bits.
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
};

// One part of a reference to a declared name. A dotted name is a chain of
// parts linked by Next and Previous; a call or an index is a part named "("
// or "[" holding the arguments, "^" a dereference. A traversal offers a part
// after its arguments (and its own declaration), then goes on with the next
// part; it never goes back along Previous. Declaration holds a declaration
// (GetDeclaration<TDeclaration>()); the table names the base class because
// declarations are built on expressions.
#define BRAVEL_FIELDS_TReference(X)                                                                        \
  X(Name, Symbol, void)                                                                                    \
  X(ArgumentList, Items, TCodeEntityList)                                                                  \
  X(Declaration, OwnedIf, TCodeEntity)                                                                     \
  X(Previous, Link, TReference)                                                                            \
  X(Next, After, TReference)

class TReference : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TReference, TCodeEntity, BRAVEL_FIELDS_TReference)

public:
  // Flag bits.
  static constexpr uint32_t UnboundFlag = 1u << 3;
  static constexpr uint32_t ResultFlag = 1u << 4;
  static constexpr uint32_t AddressOfFlag = 1u << 5;
  static constexpr int TokenKindShift = 8; // 3 bits
  static constexpr int LinkKindShift = 11; // 2 bits
  static constexpr uint32_t LinkKindMask = 3u << LinkKindShift;
  static constexpr uint32_t TypeNameFlag = 1u << 18;
  // Link kinds: 0 and 1 the declaration belongs to the reference.
  static constexpr uint32_t LinkInUnit = 2;
  static constexpr uint32_t LinkToOtherUnit = 3;

  explicit TReference(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}

  uint32_t GetLinkKind() const { return (GetFlags() & LinkKindMask) >> LinkKindShift; }
  void SetLinkKind(uint32_t kind) { SetFlags((GetFlags() & ~LinkKindMask) | ((kind & 3u) << LinkKindShift)); }
  // The plain store of the declaration; binding keeps the declarations'
  // reference lists up to date around it.
  void StoreDeclaration(const TDeclaration *declaration);

  bool Walk(TEntityWalk &walk) override;

  // Link kinds 0 and 1: the declaration belongs to the reference.
  bool OwnsDeclaration() const { return ((Self()->FFlags & LinkKindMask) >> LinkKindShift) < LinkInUnit; }
};

// A flat list of terms: operands and operators in source order. Bits 13-14
// of the flag word hold a unary prefix of the whole expression.
#define BRAVEL_FIELDS_TExpression(X) X(Terms, Items, TCodeEntityList)

class TExpression : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TExpression, TCodeEntity, BRAVEL_FIELDS_TExpression)

public:
  static constexpr int PrefixShift = 13; // 2 bits
  explicit TExpression(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
};

// A typed array constant.
#define BRAVEL_FIELDS_TConstantArray(X) X(Elements, Items, TCodeEntityList)

class TConstantArray : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TConstantArray, TCodeEntity, BRAVEL_FIELDS_TConstantArray)

public:
  explicit TConstantArray(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
};

// A typed record constant: values in the order of the named fields.
#define BRAVEL_FIELDS_TConstantRecord(X)                                                                   \
  X(Values, Items, TCodeEntityList)                                                                        \
  X(Fields, Items, TNamedEntityList)

class TConstantRecord : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TConstantRecord, TCodeEntity, BRAVEL_FIELDS_TConstantRecord)

public:
  explicit TConstantRecord(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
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
};

} // namespace bravel::compiler::model
