// The query model dump.
#include "dbdesign/SQLModelDump.h"

namespace bravel::dbdesign {

using namespace database::query;

namespace {

// A value other than the two named signs prints as "none", so an unsigned expression needs no
// case.
const char *SignName(uint8_t sign) {
  switch (sign) {
  case sgMinus:
    return "minus";
  case sgNot:
    return "not";
  default:
    return "none";
  }
}

void Line(std::string &out, int depth, const std::string &text) { out += std::string(size_t(depth) * 2, ' ') + text + "\n"; }

// Names stand in brackets so that an empty name or one with spaces can still be seen. A source
// without ports prints just "ports:".
void DumpPorts(std::string &out, int depth, TSQLAbstractTable &source) {
  std::string text = "ports:";
  for (const auto &port : source.Ports)
    text += " [" + port->Name + "]";
  Line(out, depth, text);
}

std::string AliasText(const TSQLAbstractTable &source) {
  return source.Alias.empty() ? std::string() : " alias=[" + source.Alias + "]";
}

// Declared ahead because DumpSelectParts and Dump call each other.
void Dump(std::string &out, int depth, TSQLObject &object);

// Holds what a plain select and a union have in common; both cases call it after their own parts.
void DumpSelectParts(std::string &out, int depth, TSQLAbstractSelect &select) {
  for (const auto &term : select.OrderBy) {
    Line(out, depth, std::string("order by ") + (term->Direction == 1 ? "desc" : "asc"));
    if (term->Expression)
      Dump(out, depth + 1, *term->Expression);
  }
}

// Each case casts without a further test because ObjectKind has already named the type. Children
// are written deeper than their parent and in a fixed order, on which a comparison of two dumps
// depends. Optional parts are tested for null and then leave no line.
void Dump(std::string &out, int depth, TSQLObject &object) {
  switch (object.ObjectKind()) {
  case TSQLObjectKind::Reference:
  case TSQLObjectKind::SubSelect: {
    auto &reference = static_cast<TSQLReference &>(object);
    // A sub-select shares the case but returns here, before the name, kind and arguments of a
    // plain reference are printed.
    if (object.ObjectKind() == TSQLObjectKind::SubSelect) {
      Line(out, depth, "sub-select");
      if (auto &select = static_cast<TSQLSubSelect &>(object).Select)
        Dump(out, depth + 1, *select);
      return;
    }
    static const char *const Kinds[] = {"string", "literal", "name", "parameter"};
    // The kind is the index into Kinds, so the order of the names must follow the numbers of the
    // reference kinds. A kind above 3 prints "?" and does not read past the table.
    std::string text = std::string(reference.Kind <= 3 ? Kinds[reference.Kind] : "?") + " ";
    if (!reference.Qualifier.empty())
      text += "[" + reference.Qualifier + "].";
    text += "[" + reference.Name + "]";
    // The number tells how many arguments follow one level deeper; a call with none still differs
    // from a plain name by its call(0).
    if (reference.IsFunctionCall())
      text += " call(" + std::to_string(reference.Arguments.size()) + ")";
    Line(out, depth, text);
    for (const auto &argument : reference.Arguments)
      Dump(out, depth + 1, *argument);
    return;
  }
  case TSQLObjectKind::Expression: {
    auto &expression = static_cast<TSQLExpression &>(object);
    std::string text = "expression sign=" + std::string(SignName(expression.Sign));
    if (expression.Parenthesised)
      text += " parenthesised";
    // Operators go on the expression's own line and the operands below it in order. As the reader
    // builds it, a between 1 and 2 lists two operators and has three operands.
    if (!expression.Operators.empty()) {
      text += " operators:";
      for (const auto &op : expression.Operators)
        text += " [" + OperatorText(op->Kind) + "]";
    }
    Line(out, depth, text);
    for (const auto &operand : expression.Operands)
      Dump(out, depth + 1, *operand);
    return;
  }
  case TSQLObjectKind::Table: {
    auto &table = static_cast<TSQLTable &>(object);
    Line(out, depth, "table [" + table.SourceName() + "]" + AliasText(table));
    DumpPorts(out, depth + 1, table);
    return;
  }
  case TSQLObjectKind::Query: {
    auto &query = static_cast<TSQLQuery &>(object);
    Line(out, depth, "query [" + query.SourceName() + "]" + AliasText(query));
    if (query.Select)
      Dump(out, depth + 1, *query.Select);
    DumpPorts(out, depth + 1, query);
    return;
  }
  case TSQLObjectKind::Join: {
    auto &join = static_cast<TSQLJoin &>(object);
    Line(out, depth, "join" + AliasText(join));
    if (join.LeftSource)
      Dump(out, depth + 1, *join.LeftSource);
    if (join.RightSource)
      Dump(out, depth + 1, *join.RightSource);
    for (const auto &link : join.Links) {
      // The link takes a line of its own, so its two sides go two levels below the join while the
      // joined sources go one.
      Line(out, depth + 1, "link kind=" + std::to_string(link->JoinKind));
      if (link->Left)
        Dump(out, depth + 2, *link->Left);
      if (link->Right)
        Dump(out, depth + 2, *link->Right);
    }
    return;
  }
  case TSQLObjectKind::OrdinarySelect: {
    auto &select = static_cast<TSQLOrdinarySelect &>(object);
    Line(out, depth, std::string("select ") + (select.Distinct == 1 ? "distinct" : "all") + AliasText(select));
    for (const auto &field : select.Fields) {
      Line(out, depth + 1, "field" + (field->Alias.empty() ? std::string() : " alias=[" + field->Alias + "]"));
      if (field->Expression)
        Dump(out, depth + 2, *field->Expression);
    }
    // Each source gets its own "from" line, as each grouped expression below gets its own "group
    // by", so two sources cannot be taken for one nested source.
    for (const auto &source : select.Sources) {
      Line(out, depth + 1, "from");
      Dump(out, depth + 2, *source);
    }
    if (select.Where) {
      Line(out, depth + 1, "where");
      Dump(out, depth + 2, *select.Where);
    }
    for (const auto &expression : select.GroupBy) {
      Line(out, depth + 1, "group by");
      Dump(out, depth + 2, *expression);
    }
    if (select.Having) {
      Line(out, depth + 1, "having");
      Dump(out, depth + 2, *select.Having);
    }
    DumpSelectParts(out, depth + 1, select);
    DumpPorts(out, depth + 1, select);
    return;
  }
  case TSQLObjectKind::UnionSelect: {
    auto &select = static_cast<TSQLUnionSelect &>(object);
    Line(out, depth, "union");
    for (const auto &member : select.Members)
      Dump(out, depth + 1, *member);
    DumpSelectParts(out, depth + 1, select);
    DumpPorts(out, depth + 1, select);
    return;
  }
  default:
    // A kind without a case of its own is shown by its SQL, and its children are not visited.
    Line(out, depth, object.GetSQL(false, false));
    return;
  }
}

} // namespace

std::string DumpSQLModel(TSQLObject &object) {
  std::string out;
  Dump(out, 0, object);
  return out;
}

} // namespace bravel::dbdesign
