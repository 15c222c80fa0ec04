// The query model's common base, operators, references, expressions,
// ORDER BY terms, select-list fields and sub-selects.
#include "database/query/SQLObjects.h"

#include <algorithm>
#include <set>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/query/Messages.h"
#include "database/query/QueryServices.h"
#include "database/query/SQLText.h"
#include "foundation/BRUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"

namespace bravel::database::query {

using foundation::IsSameText;

namespace detail {

namespace {
// Without a database or its driver, the helpers below fall back to plain SQL rules.
bool HasDriver(TDatabase *database) { return database && database->Driver(); }

// Accepts ASCII-style names that need no quotes: "a1" passes, "1a" and the empty name do not. The
// casts to uint8_t matter because isalpha and isalnum are undefined for negative char values.
bool IsPlainIdentifier(const std::string &name) {
  if (name.empty() || !(std::isalpha(uint8_t(name[0])) || name[0] == '_'))
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}
} // namespace

// The driver decides when there is one. Otherwise plain identifiers stay bare and the rest are put
// in double quotes with inner quotes doubled, so a"b becomes "a""b".
std::string QuoteIdentifier(TDatabase *database, const std::string &name) {
  if (HasDriver(database))
    return database->QuoteIdentifier(name);
  if (IsPlainIdentifier(name))
    return name;
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"')
      quoted += '"';
  }
  return quoted + "\"";
}

// Without a driver, single quotes inside the text are doubled: it's becomes 'it''s'.
std::string StringLiteral(TDatabase *database, const std::string &text) {
  if (HasDriver(database))
    return database->GetStringLiteral(text);
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'')
      quoted += '\'';
  }
  return quoted + "'";
}

// Folds the cases of no driver and of a driver limit of zero or less into -1, which stands for no
// limit.
int NameLimit(TDatabase *database, int kind) {
  if (!HasDriver(database))
    return -1;
  const int limit = database->GetMaxNameLength(kind);
  return limit > 0 ? limit : -1;
}

std::string SystemName(const std::string &name, int limit) { return foundation::MakeSystemName(name, true, limit); }

// A limit of zero or less returns the name unchanged, which keeps -1 from reaching the unsigned
// cast.
std::string ShortenedName(const std::string &name, int limit) {
  return limit > 0 ? foundation::ShortenSystemName(name, uint16_t(limit)) : name;
}

} // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// TSQLObject

std::string TSQLObject::GetSQL(bool, bool) {
  // Fallback text for objects that do not write SQL of their own: the class name, followed by the
  // token's text in parentheses when there is a token.
  std::string text = ClassName();
  if (Token)
    text += "(" + Token->Text + ")";
  return text;
}

std::string TSQLObject::ClassName() const { return "TSQLObject"; }

void TSQLObject::Visit(const TVisitor &visitor, bool) { visitor(*this); }

void TSQLObject::SetDatabase(TDatabase *database) { Database = database; }

// Sets the owner and database but puts the reference in no list; the caller must still attach it.
std::unique_ptr<TSQLReference> TSQLObject::NewReference(const std::string &name, const std::string &qualifier,
                                                        TSQLReferenceKind kind) {
  // The query:: prefix is needed: inside the class the plain name would find this method and not
  // the free function.
  auto reference = query::NewReference(name, qualifier, kind);
  reference->Owner = this;
  reference->Database = Database;
  return reference;
}

// The result has no owner or database yet. Until it is attached below a select, GetSource finds
// nothing for it.
std::unique_ptr<TSQLReference> NewReference(const std::string &name, const std::string &qualifier,
                                            TSQLReferenceKind kind) {
  auto reference = std::make_unique<TSQLReference>();
  reference->Name = name;
  reference->Qualifier = qualifier;
  reference->Kind = kind;
  return reference;
}

// Decides kinds by ranges of the enumeration, so the order of the enumerators carries the
// inheritance. A new kind of reference, table or select must be declared inside the matching
// range, and given a case here, or these tests miss it.
bool TSQLObject::IsA(TSQLObjectKind kind) const {
  auto within = [this](TSQLObjectKind first, TSQLObjectKind last) {
    return FObjectKind >= first && FObjectKind <= last;
  };
  switch (kind) {
  case TSQLObjectKind::Object:
    return true;
  case TSQLObjectKind::Reference:
    return within(TSQLObjectKind::Reference, TSQLObjectKind::SubSelect);
  case TSQLObjectKind::AbstractTable:
    return within(TSQLObjectKind::AbstractTable, TSQLObjectKind::UnionSelect);
  case TSQLObjectKind::AbstractSelect:
    return within(TSQLObjectKind::AbstractSelect, TSQLObjectKind::UnionSelect);
  case TSQLObjectKind::Operator:
  case TSQLObjectKind::SubSelect:
  case TSQLObjectKind::Expression:
  case TSQLObjectKind::OrderByExpression:
  case TSQLObjectKind::Field:
  case TSQLObjectKind::JoinLink:
  case TSQLObjectKind::Table:
  case TSQLObjectKind::Query:
  case TSQLObjectKind::Join:
  case TSQLObjectKind::OrdinarySelect:
  case TSQLObjectKind::UnionSelect:
    return FObjectKind == kind;
  }
  return false;
}

// Starts at the owner, so the object itself is not a candidate, and returns the nearest match.
// With inherited set, derived kinds count too; otherwise the kind must be exactly the one asked
// for.
TSQLObject *TSQLObject::FindOwner(TSQLObjectKind kind, bool inherited) const {
  for (TSQLObject *owner = Owner; owner; owner = owner->Owner)
    if (inherited ? owner->IsA(kind) : owner->ObjectKind() == kind)
      return owner;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Operators and signs

std::string OperatorText(uint8_t kind) {
  // Indexed by operator kind, so the order must match the operator constants. The table has 22
  // entries, so LastOperatorKind may not exceed 21.
  static const char *const Texts[] = {"=",   ">",   "<",       "<=",     ">=",   "<>",
                                      "+",   "||",  "-",       "OR",     "XOR",  "*",
                                      "/",   "AND", "Between", "IS",     "Like", "Not Like",
                                      "Containing", "Not Containing", "Starting With", "Not Starting With"};
  return kind <= LastOperatorKind ? Texts[kind] : "unknown";
}

std::string SignText(uint8_t sign) {
  // The trailing space lets callers put the sign straight in front of an operand. No sign gives an
  // empty text.
  switch (sign) {
  case sgMinus:
    return "- ";
  case sgNot:
    return "NOT ";
  default:
    return {};
  }
}

std::string TSQLOperator::GetSQL(bool, bool) { return OperatorText(Kind); }

// The copy has no owner; TSQLExpression::Clone sets it.
std::unique_ptr<TSQLOperator> TSQLOperator::Clone() const {
  auto copy = std::make_unique<TSQLOperator>(Kind);
  copy->Database = Database;
  return copy;
}

// ---------------------------------------------------------------------------
// TSQLReference

void TSQLReference::CopyReferenceTo(TSQLReference &target) const {
  // The owner is left for whoever attaches the copy. Arguments are cloned deeply and appended, so
  // the target should start without any.
  target.Name = Name;
  target.Qualifier = Qualifier;
  target.Kind = Kind;
  target.Database = Database;
  for (const auto &argument : Arguments)
    target.AddArgument(argument->Clone());
}

std::unique_ptr<TSQLReference> TSQLReference::Clone() const {
  auto copy = std::make_unique<TSQLReference>();
  CopyReferenceTo(*copy);
  return copy;
}

std::unique_ptr<TSQLObject> TSQLReference::CloneObject() const { return Clone(); }

// Takes ownership. The returned pointer stays valid when the list grows, because the list moves
// only the unique_ptrs and not the arguments.
TSQLExpression *TSQLReference::AddArgument(std::unique_ptr<TSQLExpression> argument) {
  argument->Owner = this;
  Arguments.push_back(std::move(argument));
  return Arguments.back().get();
}

// Names compare ignoring case. The qualifier counts only when the other reference has one, so the
// test is one-sided: T.A is the same as A, but A is not the same as T.A.
bool TSQLReference::SameAs(const TSQLReference &other) const {
  if (Kind != other.Kind || !IsSameText(Name, other.Name))
    return false;
  if (!other.Qualifier.empty() && !IsSameText(Qualifier, other.Qualifier))
    return false;
  if (Arguments.size() != other.Arguments.size())
    return false;
  for (size_t i = 0; i < Arguments.size(); ++i)
    if (!Arguments[i]->SameAs(*other.Arguments[i]))
      return false;
  return true;
}

// Resolves the name against the sources of the nearest enclosing ordinary select. Only identifiers
// resolve; strings, literals and marked parameters have no source.
TSQLAbstractTable *TSQLReference::GetSource() const {
  if (Kind != rkIdentifier)
    return nullptr;
  auto *select = static_cast<TSQLOrdinarySelect *>(FindOwner(TSQLObjectKind::OrdinarySelect, false));
  if (!select)
    return nullptr;
  std::vector<TSQLAbstractTable *> sources;
  select->ListSources(sources);
  if (!Qualifier.empty())
    for (TSQLAbstractTable *source : sources) {
      // An alias hides the source's own name: a source Orders with the alias O is found by O, not
      // by Orders.
      const std::string &alias = source->UserAlias();
      if (IsSameText(alias.empty() ? source->SourceName() : alias, Qualifier))
        return source;
    }
  // Reached without a qualifier, or when no source answers to it. The first source in list order
  // that has the column wins, so the order of ListSources settles names that several sources
  // share.
  for (TSQLAbstractTable *source : sources)
    if (source->FindPort(Name))
      return source;
  return nullptr;
}

// Can be null although GetSource found a source: a matching qualifier picks the source without
// checking that it has the column.
TSQLPort *TSQLReference::GetPort() const {
  TSQLAbstractTable *source = GetSource();
  return source ? source->FindPort(Name) : nullptr;
}

bool TSQLReference::IsStarOrNull() const { return Name == "*" || IsSameText(Name, "null"); }

bool TSQLReference::IsParameter() const {
  // A qualified name is always a column, also when it does not resolve.
  if (Kind == rkParameter)
    return true;
  // An unqualified identifier that is neither a function nor a column of a source is taken as a
  // parameter. The answer therefore depends on the enclosing select and can change when its
  // sources do.
  return Kind == rkIdentifier && Qualifier.empty() && !IsStarOrNull() && !IsFunctionCall() && !GetPort();
}

// Any answer but fcUnknown counts, so a bare Sum without its argument is still a call, if an
// invalid one. An unqualified name from the library is a call even where a source has a column of
// that name. Arguments make any name a call.
bool TSQLReference::IsFunctionCall() const {
  std::string message;
  return CheckFunction(AnyFunction, message) != fcUnknown || !Arguments.empty();
}

// Answers with a TFunctionCallCheck value. The message is left untouched for an unknown name
// without arguments, since that is an ordinary column or parameter and no error.
int TSQLReference::CheckFunction(TSQLFunctionKinds kinds, std::string &message) const {
  if (Kind != rkIdentifier || !Qualifier.empty() || IsA(TSQLObjectKind::SubSelect))
    return fcUnknown;
  const TFunctionCallCheck result = SQLFunctionLibrary().CheckFunctionCall(Name, int(Arguments.size()), kinds);
  switch (result) {
  case fcUnknown:
    if (!Arguments.empty())
      message = msg::FunctionNotRecognised;
    break;
  case fcMismatch:
    message = msg::InvalidFunctionCall;
    break;
  case fcValid:
    message = msg::ValidFunction;
    break;
  }
  return result;
}

// AggregateKind casts these numbers to TSQLAggregateKind, so the two must stay in step: 0 for a
// valid aggregate, 1 for none, 2 for an invalid one. Sum(a) gives 0, a column a gives 1 and
// Sum(Sum(a)) gives 2. A scalar call such as CCur(a) also gives 2, because the library reports it
// as a mismatch.
int TSQLReference::CheckAggregate(std::string &message) const {
  switch (CheckFunction(AggregateFunctions, message)) {
  case fcUnknown:
    message = msg::NotAggregate;
    return 1;
  case fcMismatch:
    message = msg::InvalidAggregate;
    return 2;
  default:
    break;
  }
  // Plain and constant arguments pass. An argument that is itself invalid is reported with the
  // same message as a nested aggregate.
  for (const auto &argument : Arguments) {
    const TSQLAggregateKind kind = argument->AggregateKind();
    if (kind == akAggregate || kind == akInvalid) {
      message = msg::NestedAggregate;
      return 2;
    }
  }
  message = msg::ValidAggregate;
  return 0;
}

namespace {

// A parameter: the display form its name in double quotes where needed (a
// name the text marked with ":" keeps the mark, so that it reads back as a
// parameter); the database form ":" and the driver's parameter name of the
// plain name (quoting it first would put the quotes inside the name).
std::string ParameterSQL(TDatabase *database, const std::string &name, bool systemNames, bool marked) {
  if (!systemNames)
    return (marked ? ":" : "") + foundation::QuoteName(name, '"', '"');
  return ":" + (database && database->Driver() ? database->GetParameterName(name) : name);
}

} // namespace

std::string TSQLReference::GetSQL(bool expandQueries, bool systemNames) {
  // These kinds are written without looking at the select, so they also work on a reference that
  // has no owner.
  switch (Kind) {
  case rkString:
    return StringLiteral(Database, Name);
  case rkLiteral:
    return Name;
  case rkParameter:
    return ParameterSQL(Database, Name, systemNames, true);
  default:
    break;
  }
  // Must come before the column lookup, as a call's name is neither quoted nor turned into a
  // system name. Without arguments no parentheses are written: GetDate stays GetDate.
  if (IsFunctionCall()) {
    std::string text = Name;
    if (!Arguments.empty()) {
      text += "(";
      for (size_t i = 0; i < Arguments.size(); ++i)
        text += (i ? ", " : "") + Arguments[i]->GetSQL(expandQueries, systemNames);
      text += ")";
    }
    return text;
  }
  TSQLAbstractTable *source = GetSource();
  TSQLPort *port = source ? source->FindPort(Name) : nullptr;
  // The same test as IsParameter, with calls already ruled out above and the port at hand, which
  // saves a second lookup. The name had no ":" in the text, so the display form gets none.
  if (Kind == rkIdentifier && Qualifier.empty() && !IsStarOrNull() && !port)
    return ParameterSQL(Database, Name, systemNames, false);
  const int limit = NameLimit(Database, nkField);
  std::string column;
  // Star and null stay bare, since quoting would turn them into column names. In the database form
  // a resolved column takes its port's database name, and an unresolved one a system name made
  // from its own.
  if (IsStarOrNull())
    column = Name;
  else if (!systemNames)
    column = QuoteIdentifier(Database, Name);
  else
    column = QuoteIdentifier(Database, port ? port->GetDBName() : SystemName(Name, limit));
  if (Qualifier.empty())
    return column;
  // The source's current alias or name stands for the qualifier only when
  // the qualifier names it: a name that fell back to another source (an
  // outer table of a correlated sub-select) keeps its own qualifier.
  std::string qualifier;
  if (!systemNames)
    qualifier = Qualifier;
  else if (source && IsSameText(source->UserAlias().empty() ? source->SourceName() : source->UserAlias(), Qualifier))
    qualifier = source->AliasOrName(true);
  else
    qualifier = SystemName(Qualifier, limit);
  // For example, without a driver the display form of qualifier O and name My Col is O."My Col".
  return QuoteIdentifier(Database, qualifier) + "." + column;
}

// Appends in text order and keeps repeats: a parameter used twice gives two entries. The pointers
// lead into the tree and do not outlive it.
void TSQLReference::CollectParameters(std::vector<TSQLReference *> &list) {
  if (IsParameter()) {
    list.push_back(this);
    return;
  }
  if (IsFunctionCall())
    for (const auto &argument : Arguments)
      argument->CollectParameters(list);
}

// Visits the reference before its arguments. Having arguments already makes IsFunctionCall true,
// so none are skipped.
void TSQLReference::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (IsFunctionCall())
    for (const auto &argument : Arguments)
      argument->Visit(visitor, deep);
}

// Arguments write their SQL with their own Database, so they must change along with the reference.
void TSQLReference::SetDatabase(TDatabase *database) {
  Database = database;
  for (const auto &argument : Arguments)
    argument->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// TSQLExpression

TSQLObject *TSQLExpression::AddOperand(std::unique_ptr<TSQLObject> operand) {
  // Only the owner is set here; the operand keeps the database it came with, unlike an operator
  // made by AddOperator.
  operand->Owner = this;
  Operands.push_back(std::move(operand));
  return Operands.back().get();
}

// The operator at index i stands between operands i and i + 1, so calls must follow the order of
// the text.
TSQLOperator *TSQLExpression::AddOperator(uint8_t kind) {
  auto op = std::make_unique<TSQLOperator>(kind);
  op->Owner = this;
  op->Database = Database;
  Operators.push_back(std::move(op));
  return Operators.back().get();
}

// Copies the whole tree below the expression; the copy itself has no owner until it is attached.
std::unique_ptr<TSQLExpression> TSQLExpression::Clone() const {
  auto copy = std::make_unique<TSQLExpression>();
  copy->Database = Database;
  copy->Sign = Sign;
  copy->Parenthesised = Parenthesised;
  for (const auto &operand : Operands)
    if (auto cloned = operand->CloneObject())
      copy->AddOperand(std::move(cloned));
  for (const auto &op : Operators) {
    // Added directly, because AddOperator would make a new operator and not take this copy.
    auto cloned = op->Clone();
    cloned->Owner = copy.get();
    copy->Operators.push_back(std::move(cloned));
  }
  return copy;
}

// A sub-select counts as a reference here too. Looks one level down only; SingleReference follows
// nested expressions.
bool TSQLExpression::IsSingleReference() const {
  return Operands.size() == 1 && Operands[0]->IsA(TSQLObjectKind::Reference);
}

bool TSQLExpression::IsReferenceChain() const { return SingleReference() != nullptr; }

// Steps down through expressions of one operand each: ((a)) leads to a, while a + b gives null.
// Function calls and sub-selects are references and are returned as such.
TSQLReference *TSQLExpression::SingleReference() const {
  const TSQLExpression *expression = this;
  while (expression->Operands.size() == 1) {
    TSQLObject *operand = expression->Operands[0].get();
    if (operand->IsA(TSQLObjectKind::Reference))
      return static_cast<TSQLReference *>(operand);
    if (operand->ObjectKind() != TSQLObjectKind::Expression)
      return nullptr;
    expression = static_cast<const TSQLExpression *>(operand);
  }
  return nullptr;
}

// Compares shape and content in order, so a + b differs from b + a, and a lone reference equals
// only another lone reference. References below compare with the one-sided qualifier rule of
// TSQLReference::SameAs.
bool TSQLExpression::SameAs(const TSQLExpression &other) const {
  if (IsSingleReference())
    return other.IsSingleReference() &&
           static_cast<TSQLReference &>(*Operands[0]).SameAs(static_cast<TSQLReference &>(*other.Operands[0]));
  if (other.IsSingleReference() || Operands.size() != other.Operands.size() ||
      Operators.size() != other.Operators.size())
    return false;
  for (size_t i = 0; i < Operands.size(); ++i) {
    TSQLObject &a = *Operands[i];
    TSQLObject &b = *other.Operands[i];
    if (a.IsA(TSQLObjectKind::Reference) && b.IsA(TSQLObjectKind::Reference)) {
      if (!static_cast<TSQLReference &>(a).SameAs(static_cast<TSQLReference &>(b)))
        return false;
    } else if (a.ObjectKind() == TSQLObjectKind::Expression && b.ObjectKind() == TSQLObjectKind::Expression) {
      if (!static_cast<TSQLExpression &>(a).SameAs(static_cast<TSQLExpression &>(b)))
        return false;
    } else {
      // A reference never equals a nested expression, even one that holds just that reference.
      return false;
    }
  }
  for (size_t i = 0; i < Operators.size(); ++i)
    if (!Operators[i]->SameAs(*other.Operators[i]))
      return false;
  return true;
}

// The first operator speaks for the whole level, which relies on one level holding operators of
// one precedence.
TSQLExpressionKind TSQLExpression::ExpressionKind() const {
  // With no operator the kind is ekDisjunction, whose branch in Negate passes the negation down to
  // a nested operand.
  if (Operators.empty())
    return ekDisjunction;
  const uint8_t kind = Operators[0]->Kind;
  // Raises for an operator kind outside the known range, which the default case below would
  // otherwise take for a comparison.
  if (kind > LastOperatorKind)
    throw rtl::Exception(msg::UnknownExpressionKind);
  switch (kind) {
  case opOr:
  case opXor:
    return ekDisjunction;
  case opAnd:
    return ekConjunction;
  case opPlus:
  case opConcat:
  case opMinus:
    return ekAdditive;
  case opMultiply:
  case opDivide:
    return ekMultiplicative;
  // Everything left compares or tests, such as =, Between, IS, Like and Containing.
  default:
    return ekComparison;
  }
}

// One operand that is not a literal is enough for false. An expression without operands counts as
// all literals.
bool TSQLExpression::AllLiterals() const {
  if (IsSingleReference())
    return static_cast<TSQLReference &>(*Operands[0]).IsLiteral();
  for (const auto &operand : Operands) {
    if (operand->ObjectKind() == TSQLObjectKind::Expression) {
      if (!static_cast<TSQLExpression &>(*operand).AllLiterals())
        return false;
    } else if (operand->IsA(TSQLObjectKind::Reference)) {
      if (!static_cast<TSQLReference &>(*operand).IsLiteral())
        return false;
    }
  }
  return true;
}

// Classifies each operand and combines the results. Constants mix with either side: a + 1 is plain
// and Sum(a) + 1 is an aggregate, but Sum(a) + b mixes both and is invalid.
TSQLAggregateKind TSQLExpression::AggregateKind() const {
  // Must come first: CheckAggregate does not know literals and would report a lone one as not an
  // aggregate.
  if (AllLiterals())
    return akConstant;
  std::string message;
  if (IsSingleReference())
    return TSQLAggregateKind(static_cast<TSQLReference &>(*Operands[0]).CheckAggregate(message));
  // A set, because only which kinds occur matters, not how often.
  std::set<int> kinds;
  for (const auto &operand : Operands) {
    if (operand->ObjectKind() == TSQLObjectKind::Expression)
      kinds.insert(static_cast<TSQLExpression &>(*operand).AggregateKind());
    else if (operand->IsA(TSQLObjectKind::Reference)) {
      auto &reference = static_cast<TSQLReference &>(*operand);
      kinds.insert(reference.IsLiteral() ? int(akConstant) : reference.CheckAggregate(message));
    }
  }
  auto only = [&kinds](int a, int b) {
    return std::all_of(kinds.begin(), kinds.end(), [a, b](int k) { return k == a || k == b; });
  };
  if (kinds == std::set<int>{akConstant})
    return akConstant;
  if (kinds.count(akPlain) && only(akPlain, akConstant))
    return akPlain;
  if (kinds.count(akAggregate) && only(akAggregate, akConstant))
    return akAggregate;
  return akInvalid;
}

void TSQLExpression::Negate() {
  if (!IsSingleReference() && !Operators.empty() && Operators[0]->Kind == opBetween)
    return;
  if (Sign == sgNone)
    Sign = sgNot;
  else if (Sign == sgNot)
    Sign = sgNone;
  // For a lone reference the sign is all there is to change, and there is no operator for the code
  // below to read.
  if (IsSingleReference())
    return;
  auto negateOperands = [this] {
    for (const auto &operand : Operands)
      if (operand->ObjectKind() == TSQLObjectKind::Expression)
        static_cast<TSQLExpression &>(*operand).Negate();
  };
  switch (ExpressionKind()) {
  case ekDisjunction:
    negateOperands();
    for (const auto &op : Operators)
      op->Kind = opAnd;
    break;
  case ekConjunction:
    negateOperands();
    for (const auto &op : Operators)
      op->Kind = opOr;
    break;
  case ekComparison: {
    // Each pair is listed once and read in both directions, so negating a comparison twice
    // restores its operator.
    static const std::pair<uint8_t, uint8_t> Opposites[] = {{opEqual, opNotEqual},
                                                            {opGreater, opLessEqual},
                                                            {opLess, opGreaterEqual},
                                                            {opLike, opNotLike},
                                                            {opContaining, opNotContaining},
                                                            {opStartingWith, opNotStartingWith}};
    uint8_t &kind = Operators[0]->Kind;
    for (const auto &[a, b] : Opposites) {
      if (kind == a) {
        kind = b;
        // The break is needed: without it the second test would see the new kind and swap it
        // straight back.
        break;
      }
      if (kind == b) {
        kind = a;
        break;
      }
    }
    break;
  }
  case ekAdditive:
  case ekMultiplicative:
    break;
  }
}

// The sign goes outside the parentheses, as in NOT (a OR b).
std::string TSQLExpression::GetSQL(bool expandQueries, bool systemNames) {
  std::string text = SignText(Sign);
  if (Parenthesised)
    text += "(";
  for (size_t i = 0; i < Operands.size(); ++i) {
    text += Operands[i]->GetSQL(expandQueries, systemNames);
    // The last operand normally has no operator after it, so the index is checked first.
    if (i < Operators.size())
      text += " " + Operators[i]->GetSQL(expandQueries, systemNames) + " ";
  }
  if (Parenthesised)
    text += ")";
  return text;
}

// Goes from left to right, so parameters come out in the order of the text.
void TSQLExpression::CollectParameters(std::vector<TSQLReference *> &list) {
  for (const auto &operand : Operands)
    operand->CollectParameters(list);
}

// Calls the visitor for the expression, then for its operands in order. Operators are not visited.
void TSQLExpression::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  for (const auto &operand : Operands)
    operand->Visit(visitor, deep);
}

void TSQLExpression::SetDatabase(TDatabase *database) {
  Database = database;
  for (const auto &operand : Operands)
    operand->SetDatabase(database);
  for (const auto &op : Operators)
    op->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// TSQLOrderByExpression

void TSQLOrderByExpression::SetExpression(std::unique_ptr<TSQLExpression> expression) {
  // Null is allowed and clears the term. The former expression is destroyed, and pointers into it
  // with it.
  if (expression)
    expression->Owner = this;
  Expression = std::move(expression);
}

std::string TSQLOrderByExpression::GetSQL(bool expandQueries, bool systemNames) {
  // A term without an expression yields a visible marker in the SQL text and raises nothing.
  if (!Expression)
    return msg::OrderByWithoutExpression;
  // The direction is always written out; 1 means descending and any other value ascending.
  return Expression->GetSQL(expandQueries, systemNames) + (Direction == 1 ? " DESC" : " ASC");
}

void TSQLOrderByExpression::CollectParameters(std::vector<TSQLReference *> &list) {
  if (Expression)
    Expression->CollectParameters(list);
}

void TSQLOrderByExpression::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (Expression)
    Expression->Visit(visitor, deep);
}

void TSQLOrderByExpression::SetDatabase(TDatabase *database) {
  Database = database;
  if (Expression)
    Expression->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// TSQLField

void TSQLField::SetSource(TDBFieldDefinition *definition) {
  // A field has either a definition or an expression, so setting one clears the other. The
  // definition is stored as a plain pointer and must outlive its use here.
  Expression.reset();
  FieldDefinition = definition;
}

void TSQLField::SetSource(std::unique_ptr<TSQLExpression> expression) {
  // Passing null leaves the field with neither a definition nor an expression.
  FieldDefinition = nullptr;
  if (expression)
    expression->Owner = this;
  Expression = std::move(expression);
}

// Follows a column through nested selects to the table column it comes from. For SELECT X.A FROM
// (SELECT T.A FROM T) X, the outer field leads to X's port A, on to the inner field, then to T's
// port and its field, which holds the definition.
TDBFieldDefinition *TSQLField::GetSourceField() const {
  const TSQLField *field = this;
  // Ports lead from select to select; a bound keeps a malformed tree from
  // looping.
  for (int depth = 0; field && depth < 256; ++depth) {
    if (field->IsPlainField())
      return field->FieldDefinition;
    // A computed column such as A + 1 has no single reference and therefore no source field.
    TSQLReference *reference = field->Expression->SingleReference();
    if (!reference)
      return nullptr;
    TSQLPort *port = reference->GetPort();
    // Stops where the name does not resolve, and where the port leads straight back to the same
    // field.
    if (!port || port->Field == field)
      return nullptr;
    field = port->Field;
  }
  return nullptr;
}

// Looks at this field's own definition only. A select column that merely leads to a key column
// answers false; GetSourceField is the way to that definition.
bool TSQLField::IsPrimaryKey() const {
  return IsPlainField() && FieldDefinition && FieldDefinition->Options && FieldDefinition->Options->PrimaryKey;
}

// The qualifier is not looked at, so T.* is a star as well, and so is one wrapped in nested
// expressions.
bool TSQLField::IsStar() const {
  if (!Expression)
    return false;
  TSQLReference *reference = Expression->SingleReference();
  return reference && reference->Name == "*";
}

std::string TSQLField::GetSQL(bool expandQueries, bool systemNames) {
  std::string text;
  if (Expression) {
    text = Expression->GetSQL(expandQueries, systemNames);
    // Keeps the alias attached to the whole expression: a + b named Total becomes (a + b) AS
    // Total.
    if (Expression->Operands.size() > 1)
      text = "(" + text + ")";
  }
  if (!Alias.empty()) {
    // Only the database form is shortened to the driver's alias limit; the display form keeps the
    // alias as given.
    const std::string alias = systemNames ? ShortenedName(Alias, NameLimit(Database, nkFieldAlias)) : Alias;
    text += " AS " + QuoteIdentifier(Database, alias);
  }
  return text;
}

void TSQLField::CollectParameters(std::vector<TSQLReference *> &list) {
  if (Expression)
    Expression->CollectParameters(list);
}

void TSQLField::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (Expression)
    Expression->Visit(visitor, deep);
}

void TSQLField::SetDatabase(TDatabase *database) {
  Database = database;
  if (Expression)
    Expression->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// TSQLSubSelect

TSQLSubSelect::TSQLSubSelect() : TSQLReference(TSQLObjectKind::SubSelect) {}
TSQLSubSelect::~TSQLSubSelect() = default;

// The owner link lets FindOwner climb from inside the sub-select to the selects around it.
void TSQLSubSelect::SetSelect(std::unique_ptr<TSQLAbstractSelect> select) {
  if (select)
    select->Owner = this;
  Select = std::move(select);
}

// Climbs only while the owners are expressions. One that already writes parentheses supplies them,
// which avoids ((SELECT ...)); the climb ends at the first owner of another kind.
bool TSQLSubSelect::NeedsParentheses() const {
  for (TSQLObject *owner = Owner; owner && owner->ObjectKind() == TSQLObjectKind::Expression; owner = owner->Owner)
    if (static_cast<TSQLExpression *>(owner)->Parenthesised)
      return false;
  return true;
}

std::string TSQLSubSelect::GetSQL(bool expandQueries, bool systemNames) {
  if (!Select)
    return {};
  const std::string text = Select->GetSQL(expandQueries, systemNames);
  return NeedsParentheses() ? "(" + text + ")" : text;
}

// Copies the select by writing its SQL and reading that text again. Without an installed reader
// ParseSelect returns null, and the copy then has no select.
std::unique_ptr<TSQLObject> TSQLSubSelect::CloneObject() const {
  auto copy = std::make_unique<TSQLSubSelect>();
  CopyReferenceTo(*copy);
  if (Select) {
    // The display form is used so that names are read back as written and not as shortened
    // database names. The copy is passed as the owner, since the parsed select belongs to it.
    copy->SetSelect(QueryServices().ParseSelect(Database, copy.get(), Select->GetSQL(false, false)));
    // The flag is a property of the object and is carried over separately from the text.
    if (copy->Select)
      copy->Select->SingleLine = Select->SingleLine;
  }
  return copy;
}

// Compares the display texts exactly, so a difference in letter case counts here, unlike in the
// names of plain references. Two sub-selects without a select are equal.
bool TSQLSubSelect::SameAs(const TSQLReference &other) const {
  if (!other.IsA(TSQLObjectKind::SubSelect))
    return false;
  const auto &select = static_cast<const TSQLSubSelect &>(other).Select;
  if (!Select || !select)
    return !Select && !select;
  return Select->GetSQL(false, false) == select->GetSQL(false, false);
}

// Unlike Visit, this does enter the select, so the outer query also lists the parameters used
// inside it.
void TSQLSubSelect::CollectParameters(std::vector<TSQLReference *> &list) {
  if (Select)
    Select->CollectParameters(list);
}

// The select is not entered: its references resolve in their own select.
void TSQLSubSelect::Visit(const TVisitor &visitor, bool) { visitor(*this); }

void TSQLSubSelect::SetDatabase(TDatabase *database) {
  // The base call covers this object and its arguments; the select is a separate tree and needs
  // its own call.
  TSQLReference::SetDatabase(database);
  if (Select)
    Select->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// TSQLPort

int TSQLPort::GetMaxNameLength() { return Field ? NameLimit(Field->Database, nkField) : -1; }

std::string TSQLPort::GetDBName() {
  // Columns of an external database keep their original name. Otherwise the name is derived from
  // the port's name within the driver's field limit, or with no limit when the port has no field.
  if (Field && Field->Database && Field->Database->External())
    return GetOriginalName();
  return SystemName(Name, GetMaxNameLength());
}

} // namespace bravel::database::query
