// The object model of SQL SELECT queries: operators, references and
// expressions, select-list fields, ORDER BY terms and sub-selects; the
// sources (table and query references, joins, selects) with their ports;
// ordinary and union selects. The model writes SQL in a display form (names
// as the user wrote them) and a database form (system names, quoted by the
// database).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/Definitions.h"
#include "database/query/SQLFunctionLibrary.h"
#include "foundation/BRClasses.h"

namespace bravel::database {
class TDatabase;
class TSQLReference;
} // namespace bravel::database

namespace bravel::database::query {

class TSQLReference;
class TSQLExpression;
class TSQLField;
class TSQLPort;
class TSQLAbstractTable;
class TSQLAbstractSelect;
class TSQLOrdinarySelect;

// The classes of the model in tree order, so that "is-a" is a range test.
enum class TSQLObjectKind : uint8_t {
  Object,
  Operator,
  Reference,
  SubSelect,
  Expression,
  OrderByExpression,
  Field,
  JoinLink,
  AbstractTable,
  Table,
  Query,
  Join,
  AbstractSelect,
  OrdinarySelect,
  UnionSelect
};

// The text and place of the parser token an object was made from.
struct TSQLSourceToken {
  std::string Text;
  int Line = 0;
  int Column = 0;
};

// Signs of expressions.
enum TSQLSign : uint8_t { sgMinus = 0, sgNone = 1, sgNot = 2 };
// Kinds of references.
// A parameter is an unresolved plain name, or a name the text marked as one
// (":NAME"), which never resolves to a column.
enum TSQLReferenceKind : uint8_t { rkString = 0, rkLiteral = 1, rkIdentifier = 2, rkParameter = 3 };
// Operator codes; the reader and the designers store them.
enum TSQLOperatorKind : uint8_t {
  opEqual = 0,
  opGreater = 1,
  opLess = 2,
  opLessEqual = 3,
  opGreaterEqual = 4,
  opNotEqual = 5,
  opPlus = 6,
  opConcat = 7,
  opMinus = 8,
  opOr = 9,
  opXor = 10,
  opMultiply = 11,
  opDivide = 12,
  opAnd = 13,
  opBetween = 14,
  opIs = 15,
  opLike = 16,
  opNotLike = 17,
  opContaining = 18,
  opNotContaining = 19,
  opStartingWith = 20,
  opNotStartingWith = 21,
  LastOperatorKind = opNotStartingWith
};
// Kinds of expressions, from their first operator.
enum TSQLExpressionKind : uint8_t { ekDisjunction = 0, ekConjunction = 1, ekComparison = 2, ekAdditive = 3, ekMultiplicative = 4 };
// Aggregate classes of expressions.
enum TSQLAggregateKind : uint8_t { akAggregate = 0, akPlain = 1, akInvalid = 2, akConstant = 3 };
// Join kinds, as stored wherever a join is kept.
enum TSQLJoinKind : uint8_t { jkInner = 0, jkLeft = 1, jkRight = 2 };

// The base of every object of the model. Owner is the object this one
// belongs to (not owned). Main thread, or the one thread that loads a model.
class TSQLObject : public foundation::TBRObject {
public:
  using TVisitor = std::function<void(TSQLObject &)>;

  explicit TSQLObject(TSQLObjectKind kind = TSQLObjectKind::Object) : FObjectKind(kind) {}

  // The base writes the class name, then the token's text in "(" ")".
  virtual std::string GetSQL(bool expandQueries, bool systemNames);
  // Adds every parameter reference below the object.
  virtual void CollectParameters(std::vector<TSQLReference *> &list) { (void)list; }
  // The object, then its parts depth first (their parts only when deep).
  virtual void Visit(const TVisitor &visitor, bool deep);
  // Visit with a callback that is a method of another object.
  template <class T> void VisitMethod(T *target, void (T::*method)(TSQLObject &), bool deep) {
    Visit([target, method](TSQLObject &object) { (target->*method)(object); }, deep);
  }
  // Sets Database here and in every part.
  virtual void SetDatabase(TDatabase *database);
  virtual const TSQLSourceToken *SourceToken() const { return Token.get(); }
  // A copy made by the object's own class; nil for classes that have none.
  virtual std::unique_ptr<TSQLObject> CloneObject() const { return nullptr; }
  virtual std::string ClassName() const;

  // A new reference with this object as Owner and this object's Database.
  std::unique_ptr<TSQLReference> NewReference(const std::string &name, const std::string &qualifier,
                                              TSQLReferenceKind kind);
  // The nearest object up the Owner chain of the kind (or of a kind derived
  // from it when inherited is set); nil when there is none.
  TSQLObject *FindOwner(TSQLObjectKind kind, bool inherited) const;
  TSQLObjectKind ObjectKind() const { return FObjectKind; }
  // The object's kind is the kind or derives from it.
  bool IsA(TSQLObjectKind kind) const;
  void SetToken(const TSQLSourceToken &token) { Token = std::make_unique<TSQLSourceToken>(token); }

  TSQLObject *Owner = nullptr;
  TDatabase *Database = nullptr;
  std::unique_ptr<TSQLSourceToken> Token;

private:
  TSQLObjectKind FObjectKind;
};

// A reference made without an owning object: no Database.
std::unique_ptr<TSQLReference> NewReference(const std::string &name, const std::string &qualifier,
                                            TSQLReferenceKind kind);

class TSQLOperator : public TSQLObject {
public:
  explicit TSQLOperator(uint8_t kind = opPlus) : TSQLObject(TSQLObjectKind::Operator), Kind(kind) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  std::unique_ptr<TSQLObject> CloneObject() const override { return Clone(); }
  std::string ClassName() const override { return "TSQLOperator"; }
  std::unique_ptr<TSQLOperator> Clone() const;
  bool SameAs(const TSQLOperator &other) const { return Kind == other.Kind; }

  uint8_t Kind;
};

// The operator's text; "unknown" for a kind outside the list.
std::string OperatorText(uint8_t kind);
// A minus sign and a blank, nothing, or "NOT ".
std::string SignText(uint8_t sign);

// A name, a literal or a function call.
class TSQLReference : public TSQLObject {
public:
  TSQLReference() : TSQLObject(TSQLObjectKind::Reference) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::unique_ptr<TSQLObject> CloneObject() const override;
  std::string ClassName() const override { return "TSQLReference"; }

  std::unique_ptr<TSQLReference> Clone() const;
  virtual bool SameAs(const TSQLReference &other) const;
  // The source a column reference comes from, nil when none.
  TSQLAbstractTable *GetSource() const;
  TSQLPort *GetPort() const;
  bool IsLiteral() const { return Kind == rkString || Kind == rkLiteral; }
  bool IsParameter() const;
  bool IsFunctionCall() const;
  // 0, 1 or 2 (TFunctionCallCheck) and the message.
  int CheckFunction(TSQLFunctionKinds kinds, std::string &message) const;
  // 0 valid aggregate, 1 not aggregate, 2 invalid; and the message.
  int CheckAggregate(std::string &message) const;
  bool IsStarOrNull() const;
  // Appends the argument, owned by this reference.
  TSQLExpression *AddArgument(std::unique_ptr<TSQLExpression> argument);

  std::string Name;
  std::string Qualifier;
  uint8_t Kind = rkIdentifier;
  std::vector<std::unique_ptr<TSQLExpression>> Arguments;

protected:
  explicit TSQLReference(TSQLObjectKind kind) : TSQLObject(kind) {}
  void CopyReferenceTo(TSQLReference &target) const;
};

// Operands and the operators between them (operator i stands between
// operands i and i + 1).
class TSQLExpression : public TSQLObject {
public:
  TSQLExpression() : TSQLObject(TSQLObjectKind::Expression) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::unique_ptr<TSQLObject> CloneObject() const override { return Clone(); }
  std::string ClassName() const override { return "TSQLExpression"; }

  std::unique_ptr<TSQLExpression> Clone() const;
  bool SameAs(const TSQLExpression &other) const;
  bool IsSingleReference() const;
  bool IsReferenceChain() const;
  TSQLReference *SingleReference() const;
  // Raises "Unknown Expression Kind" for an operator beyond the list.
  TSQLExpressionKind ExpressionKind() const;
  bool AllLiterals() const;
  TSQLAggregateKind AggregateKind() const;
  // Moves the expression's NOT in or out, keeping its meaning.
  void Negate();

  // Appends an operand (expression, reference or sub-select) or an
  // operator, owned by this expression.
  TSQLObject *AddOperand(std::unique_ptr<TSQLObject> operand);
  TSQLOperator *AddOperator(uint8_t kind);

  std::vector<std::unique_ptr<TSQLObject>> Operands;
  std::vector<std::unique_ptr<TSQLOperator>> Operators;
  uint8_t Sign = sgNone;
  bool Parenthesised = false;
};

class TSQLOrderByExpression : public TSQLObject {
public:
  TSQLOrderByExpression() : TSQLObject(TSQLObjectKind::OrderByExpression) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLOrderByExpression"; }
  void SetExpression(std::unique_ptr<TSQLExpression> expression);

  // 0 ascending, 1 descending.
  uint8_t Direction = 0;
  std::unique_ptr<TSQLExpression> Expression;
};

// A column: of a table reference (its field definition, which the table's
// definition owns) or of a select list (its expression, owned).
class TSQLField : public TSQLObject {
public:
  TSQLField() : TSQLObject(TSQLObjectKind::Field) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLField"; }

  void SetSource(TDBFieldDefinition *definition);
  void SetSource(std::unique_ptr<TSQLExpression> expression);
  bool IsPlainField() const { return !Expression; }
  TSQLExpression *GetExpression() const { return Expression.get(); }
  // The table field behind the column, or nil.
  TDBFieldDefinition *GetSourceField() const;
  bool IsPrimaryKey() const;
  bool IsStar() const;

  std::string Alias;
  TDBFieldDefinition *FieldDefinition = nullptr;
  std::unique_ptr<TSQLExpression> Expression;
};

// A reference whose value is a select.
class TSQLSubSelect : public TSQLReference {
public:
  TSQLSubSelect();
  ~TSQLSubSelect() override;

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::unique_ptr<TSQLObject> CloneObject() const override;
  std::string ClassName() const override { return "TSQLSubSelect"; }
  bool SameAs(const TSQLReference &other) const override;

  // False when an enclosing expression is already parenthesised.
  bool NeedsParentheses() const;
  void SetSelect(std::unique_ptr<TSQLAbstractSelect> select);

  std::unique_ptr<TSQLAbstractSelect> Select;
};

// A named output column of a source. Name and OriginalName ("#": equal to
// Name) come from the schema's named object.
class TSQLPort : public TDBNamedObject {
public:
  TSQLPort(std::string name, TSQLField *field) : Field(field) { Name = std::move(name); }

  int GetMaxNameLength() override;
  std::string GetDBName() override;

  TSQLField *Field;
};

// The base of every source: table and query references, joins, selects.
class TSQLAbstractTable : public TSQLObject {
public:
  explicit TSQLAbstractTable(TSQLObjectKind kind) : TSQLObject(kind) {}

  // 0 table, 1 query, 2 join, 3 ordinary select, 4 union.
  int SourceKind() const;
  // " AS ", or one blank where plain aliases are allowed and the database
  // writes them so.
  std::string AliasKeyword(bool plainAllowed) const;
  virtual std::string SourceName() const { return {}; }
  std::string AliasOrName(bool systemForm) const;
  // The alias the user gave, also while a generated one is in place.
  const std::string &UserAlias() const { return AliasReplaced ? SavedAlias : Alias; }
  TSQLPort *FindPort(const std::string &name) const;
  // From this object up the Owner chain, the last object before target or
  // before the chain ends.
  TSQLObject *TopmostBelow(const TSQLObject *target);
  // Names the ports anew from the source's candidates.
  void BuildPorts();
  // The alias keyword and the quoted alias; empty without an alias.
  std::string AliasSQL(bool systemNames) const;
  // Table columns: loads the definition's fields (table references only).
  virtual void LoadFields(bool load) { (void)load; }

  std::vector<std::unique_ptr<TSQLPort>> Ports;
  std::string Alias;
  std::string SavedAlias;
  bool AliasReplaced = false;
};

class TSQLJoinLink : public TSQLObject {
public:
  TSQLJoinLink() : TSQLObject(TSQLObjectKind::JoinLink) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLJoinLink"; }

  std::unique_ptr<TSQLReference> Left;
  std::unique_ptr<TSQLReference> Right;
  uint8_t JoinKind = jkInner;
};

class TSQLJoin : public TSQLAbstractTable {
public:
  TSQLJoin() : TSQLAbstractTable(TSQLObjectKind::Join) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLJoin"; }

  std::vector<std::unique_ptr<TSQLJoinLink>> Links;
  std::unique_ptr<TSQLAbstractTable> LeftSource;
  std::unique_ptr<TSQLAbstractTable> RightSource;
};

class TSQLAbstractSelect : public TSQLAbstractTable {
public:
  explicit TSQLAbstractSelect(TSQLObjectKind kind) : TSQLAbstractTable(kind) {}

  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  virtual int FieldCount() const { return 0; }
  // The select of a stored query used as a source inside another select.
  bool IsInline() const;

  std::vector<std::unique_ptr<TSQLOrderByExpression>> OrderBy;
  bool SingleLine = false;

protected:
  // The ORDER BY clause with the line break BR and the indent of its terms.
  std::string OrderBySQL(bool expandQueries, bool systemNames, const std::string &br, const std::string &indent0,
                         const std::string &indent1);
};

class TSQLOrdinarySelect : public TSQLAbstractSelect {
public:
  TSQLOrdinarySelect() : TSQLAbstractSelect(TSQLObjectKind::OrdinarySelect) {}
  ~TSQLOrdinarySelect() override;

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLOrdinarySelect"; }
  int FieldCount() const override { return int(Fields.size()); }

  // The table and query references of Sources in order, joins opened.
  void ListSources(std::vector<TSQLAbstractTable *> &list) const;
  TSQLField *AddField(std::unique_ptr<TSQLExpression> expression, const std::string &alias);
  TSQLAbstractTable *AddSource(std::unique_ptr<TSQLAbstractTable> source);

  // 1 DISTINCT, anything else ALL.
  uint8_t Distinct = 0;
  std::vector<std::unique_ptr<TSQLField>> Fields;
  std::vector<std::unique_ptr<TSQLAbstractTable>> Sources;
  std::unique_ptr<TSQLExpression> Where;
  std::unique_ptr<TSQLExpression> Having;
  std::vector<std::unique_ptr<TSQLExpression>> GroupBy;

private:
  void ReplaceAliases();
  void RestoreAliases();
};

class TSQLUnionSelect : public TSQLAbstractSelect {
public:
  TSQLUnionSelect() : TSQLAbstractSelect(TSQLObjectKind::UnionSelect) {}

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLUnionSelect"; }
  int FieldCount() const override { return Members.empty() ? 0 : Members.front()->FieldCount(); }

  std::vector<std::unique_ptr<TSQLOrdinarySelect>> Members;
};

// A database table used as a source: one field per column.
class TSQLTable : public TSQLAbstractTable {
public:
  // A new table definition of the database named after the table.
  TSQLTable(TDatabase *database, const std::string &tableName, TSQLObject *owner);
  ~TSQLTable() override;

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  std::string ClassName() const override { return "TSQLTable"; }
  std::string SourceName() const override;
  void LoadFields(bool load) override;
  // The definition in use: the table's own or a shared one of the cache.
  TDBTableDefinition *Definition() const { return FShared ? FShared : FDefinition.get(); }
  bool HasSharedDefinition() const { return FShared != nullptr; }

  std::vector<std::unique_ptr<TSQLField>> Fields;

private:
  std::unique_ptr<TDBTableDefinition> FDefinition;
  TDBTableDefinition *FShared = nullptr;
};

// A stored query: the root through which a query loads, or a source inside
// another select.
class TSQLQuery : public TSQLAbstractTable {
public:
  TSQLQuery(TDatabase *database, const std::string &queryName, TSQLObject *owner);
  ~TSQLQuery() override;

  std::string GetSQL(bool expandQueries, bool systemNames) override;
  void CollectParameters(std::vector<TSQLReference *> &list) override;
  void Visit(const TVisitor &visitor, bool deep) override;
  void SetDatabase(TDatabase *database) override;
  std::string ClassName() const override { return "TSQLQuery"; }
  std::string SourceName() const override;

  bool IsNested() const { return Owner != nullptr; }
  void SetSelect(std::unique_ptr<TSQLAbstractSelect> select, bool freeOld);
  TSQLOrdinarySelect *NewSelect(bool freeOld);
  TSQLAbstractSelect *GetSelect() const { return Select.get(); }
  bool HasNoSelect() const { return !Select; }
  bool IsOrdinary() const;
  bool IsUnion() const;
  bool HasParameters() const { return !Parameters.empty(); }
  void RefreshParameters();

  // An empty sql takes the SQL of the open project's query item of the
  // definition's name.
  void Load(std::string sql, bool describe);
  // A syntax error raises before anything changes.
  void LoadParsed(const std::string &sql);
  void LoadDescribed(const std::string &sql);
  // Never raises: false with the message of the first failing check.
  bool Validate(std::string &message);
  // Hands the select's sources (or union members) back, unowned and
  // detached, without freeing them.
  std::vector<std::unique_ptr<TSQLAbstractTable>> ClearFields();

  std::string SQLText;
  std::unique_ptr<TSQLAbstractSelect> Select;
  std::unique_ptr<TDBQueryDefinition> Definition;
  std::vector<TSQLReference *> Parameters;
  // The parameter names the database found in a described statement.
  std::vector<std::string> DescribedParameterNames() const;

private:
  // The fields behind the ports of a described query, and the parameter
  // names its description found.
  std::vector<std::unique_ptr<TSQLField>> FDescribedFields;
  std::vector<std::unique_ptr<database::TSQLReference>> FDescribedParameters;
};

// Whether the database takes a column-name list after a derived table's
// alias.
bool DerivedColumnList(TDatabase *database);

} // namespace bravel::database::query
