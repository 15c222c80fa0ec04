// Statements of all four source dialects: one family of classes for the
// loops, branches, handlers and simple statements.
#pragma once

#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/EntityFieldKinds.h"
#include "compiler/model/ExpressionEntities.h"

#include <cstdint>

namespace bravel::compiler::model {

class TFunctionParameter;
class TProperty;

// Base of the statements: a label written in front ("name:") and the
// switch that keeps the script generator from writing the statement.
#define BRAVEL_FIELDS_TStatement(X)                                                                        \
  X(Label, Child, TReference)                                                                              \
  X(Suppressed, Plain, uint8_t)

class TStatement : public TCodeEntity {
  BRAVEL_ABSTRACT_ENTITY(TStatement, TCodeEntity, BRAVEL_FIELDS_TStatement)

public:
  bool IsSuppressed() const { return GetSuppressed() != 0; }
  explicit TStatement(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TCodeEntity(parent, implicit, isPublic) {}
};

// Base of the statements that control one statement: a loop body, the
// then-branch of an if. It comes before the class's own children.
#define BRAVEL_FIELDS_TControlStatement(X) X(Statement, Child, TStatement)

class TControlStatement : public TStatement {
  BRAVEL_ABSTRACT_ENTITY(TControlStatement, TStatement, BRAVEL_FIELDS_TControlStatement)

public:
  explicit TControlStatement(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TStatement(parent, implicit, isPublic) {}
};

#define BRAVEL_FIELDS_TCompoundStatement(X) X(Statements, Items, TCodeEntityList)
class TCompoundStatement : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TCompoundStatement, TStatement, BRAVEL_FIELDS_TCompoundStatement)

public:
  explicit TCompoundStatement(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// The raised value, or none for a re-raise.
#define BRAVEL_FIELDS_TRaiseStatement(X) X(Expression, Child, TExpression)
class TRaiseStatement : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TRaiseStatement, TStatement, BRAVEL_FIELDS_TRaiseStatement)

public:
  explicit TRaiseStatement(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TStatement(parent, implicit, isPublic) {}
  // The raised value; nil to raise again.
  TExpression *GetException() const { return GetExpression(); }
  void SetException(const TExpression *value) { SetExpression(value); }
};

#define BRAVEL_FIELDS_TGotoStatement(X)
BRAVEL_PLAIN_ENTITY_CLASS(TGotoStatement, TStatement)

#define BRAVEL_FIELDS_TBreakStatement(X)
BRAVEL_PLAIN_ENTITY_CLASS(TBreakStatement, TStatement)

#define BRAVEL_FIELDS_TContinueStatement(X)
BRAVEL_PLAIN_ENTITY_CLASS(TContinueStatement, TStatement)

#define BRAVEL_FIELDS_TAssignment(X)                                                                       \
  X(Target, Child, TReference)                                                                             \
  X(Value, Child, TExpression)
class TAssignment : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TAssignment, TStatement, BRAVEL_FIELDS_TAssignment)

public:
  explicit TAssignment(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TStatement(parent, implicit, isPublic) {}
  // The target's location when there is one.
  TSourcePosition GetSourcePosition() const override;
  // The target's last part writes a property: answered in property.
  bool AssignsProperty(TProperty *&property) const;
  // ... whose writer is a method.
  bool AssignsPropertyWithSetter(TProperty *&property) const;
  bool AssignsParameter(TFunctionParameter *&parameter) const;
  // The last part is bound to a constant without a declared type.
  bool AssignsUntypedConstant() const;
  // The last part indexes a string: Text[2] := 'x'.
  bool AssignsStringCharacter() const;
  // The last part is a call (strictly an invocation).
  bool TargetIsCall() const;
  // A method pointer assigned to an event: the target's resolved type is a
  // function type "of object" and the value one reference that names a
  // member through a previous part, a member of the enclosing method's own
  // class (or its ancestors) without one, or "nil".
  bool IsEventAssignment() const;
};

// Value is none when the statement returns no value.
#define BRAVEL_FIELDS_TReturnStatement(X) X(Value, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TReturnStatement, TStatement)

// A call used as a statement: the expression holds the call.
#define BRAVEL_FIELDS_TFunctionCall(X) X(Expression, Child, TExpression)
class TFunctionCall : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TFunctionCall, TStatement, BRAVEL_FIELDS_TFunctionCall)

public:
  explicit TFunctionCall(TCodeEntity *parent, bool implicit = false, bool isPublic = false)
      : TStatement(parent, implicit, isPublic) {}
  // The expression's location when there is one.
  TSourcePosition GetSourcePosition() const override;
};

// Body first, then the object expressions.
#define BRAVEL_FIELDS_TWith(X)                                                                             \
  X(Body, Child, TStatement)                                                                               \
  X(Expressions, Items, TCodeEntityList)
class TWith : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TWith, TStatement, BRAVEL_FIELDS_TWith)

public:
  explicit TWith(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// Increment: the part run after each pass of a C-style for loop that the
// C# and Java loaders turn into a while loop; none otherwise.
#define BRAVEL_FIELDS_TWhile(X)                                                                            \
  X(Condition, Child, TExpression)                                                                         \
  X(Increment, Child, TCompoundStatement)
BRAVEL_PLAIN_ENTITY_CLASS(TWhile, TControlStatement)

// Tested before each pass: the loop runs while the condition is false.
#define BRAVEL_FIELDS_TDoUntil(X) X(Condition, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TDoUntil, TControlStatement)

// Tested after each pass: the loop repeats while the condition is true.
#define BRAVEL_FIELDS_TDoWhile(X) X(Condition, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TDoWhile, TControlStatement)

// The until condition, tested after each pass.
#define BRAVEL_FIELDS_TRepeat(X) X(Condition, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TRepeat, TControlStatement)

// Ascending 1 counts up, 0 down.
#define BRAVEL_FIELDS_TFor(X)                                                                              \
  X(Ascending, Plain, uint8_t)                                                                             \
  X(Variable, Child, TReference)                                                                           \
  X(Start, Child, TExpression)                                                                             \
  X(Finish, Child, TExpression)
class TFor : public TControlStatement {
  BRAVEL_CONCRETE_ENTITY(TFor, TControlStatement, BRAVEL_FIELDS_TFor)

public:
  explicit TFor(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
  bool IsAscending() const { return GetAscending() != 0; }
};

// The then-branch is the inherited Statement, so a traversal visits it
// before the condition.
#define BRAVEL_FIELDS_TIf(X)                                                                               \
  X(Condition, Child, TExpression)                                                                         \
  X(ElseStatement, Child, TStatement)
BRAVEL_PLAIN_ENTITY_CLASS(TIf, TControlStatement)

// One value, or a range LowValue..HighValue, of a case branch.
#define BRAVEL_FIELDS_TCaseLabel(X)                                                                        \
  X(LowValue, Child, TExpression)                                                                          \
  X(HighValue, Child, TExpression)
BRAVEL_PLAIN_ENTITY_CLASS(TCaseLabel, TCodeEntity)

// One branch of a case statement: its labels and its statement.
#define BRAVEL_FIELDS_TCaseSelector(X)                                                                     \
  X(Labels, Items, TCodeEntityList)                                                                        \
  X(Statement, Child, TStatement)
class TCaseSelector : public TCodeEntity {
  BRAVEL_CONCRETE_ENTITY(TCaseSelector, TCodeEntity, BRAVEL_FIELDS_TCaseSelector)

public:
  explicit TCaseSelector(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

#define BRAVEL_FIELDS_TCase(X)                                                                             \
  X(Expression, Child, TExpression)                                                                        \
  X(Selectors, Items, TCodeEntityList)                                                                     \
  X(ElseStatement, Child, TCompoundStatement)
class TCase : public TControlStatement {
  BRAVEL_CONCRETE_ENTITY(TCase, TControlStatement, BRAVEL_FIELDS_TCase)

public:
  explicit TCase(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
  // Some label of some selector is a range.
  bool HasRangeLabels() const;
};

// An "on" handler of a try-except part; ExceptionVariable is the variable
// the handler declares, or none.
#define BRAVEL_FIELDS_TOnException(X)                                                                      \
  X(Handler, Child, TStatement)                                                                            \
  X(ExceptionVariable, Child, TDeclaration)
class TOnException : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TOnException, TStatement, BRAVEL_FIELDS_TOnException)

public:
  explicit TOnException(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
};

// IsFinally 1: try-finally, FinallyStatement the finally part; 0:
// try-except, FinallyStatement the except part.
#define BRAVEL_FIELDS_TTryStatement(X)                                                                     \
  X(Body, Child, TCompoundStatement)                                                                       \
  X(IsFinally, Plain, uint8_t)                                                                             \
  X(FinallyStatement, Child, TCompoundStatement)
class TTryStatement : public TStatement {
  BRAVEL_CONCRETE_ENTITY(TTryStatement, TStatement, BRAVEL_FIELDS_TTryStatement)

public:
  explicit TTryStatement(TCodeEntity *parent, bool implicit = false, bool isPublic = false);
  bool IsFinally() const { return GetIsFinally() != 0; }
};

#define BRAVEL_FIELDS_TASMStatement(X)
BRAVEL_PLAIN_ENTITY_CLASS(TASMStatement, TControlStatement)

} // namespace bravel::compiler::model
