// The query model's sources, ports, joins, ordinary selects and unions.
#include "database/query/SQLObjects.h"

#include "database/Database.h"
#include "database/query/SQLText.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database::query {

using foundation::IsSameText;
using namespace detail;

namespace {

// Writes the query tree out as SQL text and works out the output columns, or ports, that a source
// offers to others. Each GetSQL writes its own clause and asks its children for theirs. BuildPorts
// gathers the columns of nested sources and then settles clashes between their names. Writing a
// select changes the tree for a moment, as sources get a borrowed owner and, in inlined selects,
// generated aliases; both are put back before the call returns or throws. CollectParameters, Visit
// and SetDatabase walk the same children.
const char *const CRLF = "\r\n";

// One output column on its way to becoming a port.
struct TCandidatePortName {
  TSQLAbstractTable *Source = nullptr;
  // Exactly one of Field and Port is set: Field for a column defined in the source itself, Port
  // for one taken over from ports already built. CandidateName tests Port first and then relies on
  // Field.
  TSQLField *Field = nullptr;
  TSQLPort *Port = nullptr;
  std::string Name;
};

void CollectCandidates(TSQLAbstractTable &source, std::vector<TCandidatePortName> &list, int depth);

// Adds an ordinary field as it stands and expands a star to the ports of the source it names, so
// T.* over a source with three ports gives three candidates in its place.
void CollectSelectCandidates(TSQLOrdinarySelect &select, std::vector<TCandidatePortName> &list, int depth) {
  for (const auto &field : select.Fields) {
    if (!field->IsStar()) {
      list.push_back({&select, field.get(), nullptr, {}});
      continue;
    }
    TSQLReference *reference = field->Expression->SingleReference();
    // Only a qualified star is expanded; a bare one, or one whose source isn't found, adds no
    // candidates.
    if (reference->Qualifier.empty())
      continue;
    TSQLAbstractTable *source = reference->GetSource();
    if (!source)
      continue;
    // Ports are built here on first need. An existing list is used as it is, so later changes to
    // the source show up only after its ports are rebuilt.
    if (source->Ports.empty())
      source->BuildPorts();
    for (const auto &port : source->Ports)
      list.push_back({source, nullptr, port.get(), {}});
  }
  (void)depth;
}

void CollectCandidates(TSQLAbstractTable &source, std::vector<TCandidatePortName> &list, int depth) {
  // Queries built on queries: a bound keeps a malformed tree from looping.
  if (depth > 64)
    return;
  switch (source.ObjectKind()) {
  case TSQLObjectKind::Table:
    for (const auto &field : static_cast<TSQLTable &>(source).Fields)
      list.push_back({&source, field.get(), nullptr, {}});
    break;
  case TSQLObjectKind::Query: {
    auto &query = static_cast<TSQLQuery &>(source);
    // A parsed query takes its columns from the select below it; without a select, as after
    // LoadDescribed, its own ports supply them.
    if (query.Select)
      CollectCandidates(*query.Select, list, depth + 1);
    else
      for (const auto &port : query.Ports)
        list.push_back({&source, nullptr, port.get(), {}});
    break;
  }
  case TSQLObjectKind::Join: {
    auto &join = static_cast<TSQLJoin &>(source);
    if (join.LeftSource)
      CollectCandidates(*join.LeftSource, list, depth + 1);
    if (join.RightSource)
      CollectCandidates(*join.RightSource, list, depth + 1);
    break;
  }
  case TSQLObjectKind::OrdinarySelect:
    CollectSelectCandidates(static_cast<TSQLOrdinarySelect &>(source), list, depth);
    break;
  case TSQLObjectKind::UnionSelect: {
    auto &members = static_cast<TSQLUnionSelect &>(source).Members;
    // A union's columns are named by its first member, as in SQL, so the others aren't looked at.
    if (!members.empty())
      CollectSelectCandidates(*members.front(), list, depth);
    break;
  }
  default:
    break;
  }
}

std::string Qualify(const std::string &qualifier, const std::string &name) {
  return qualifier.empty() ? name : qualifier + "." + name;
}

// An alias is returned unchanged even when the qualified form is asked for, and so is Exp, the
// name given to computed columns and literals. Qualifying can't tell two such equal names apart,
// which is why BuildPorts also numbers them.
std::string CandidateName(const TCandidatePortName &candidate, bool qualified) {
  if (candidate.Port)
    return qualified ? Qualify(candidate.Source->AliasOrName(false), candidate.Port->Name) : candidate.Port->Name;
  const TSQLField &field = *candidate.Field;
  if (!field.Alias.empty())
    return field.Alias;
  if (field.IsPlainField()) {
    const std::string name = field.FieldDefinition ? field.FieldDefinition->Name : std::string();
    if (!qualified)
      return name;
    auto *owner = static_cast<TSQLAbstractTable *>(field.FindOwner(TSQLObjectKind::AbstractTable, true));
    return Qualify(owner ? owner->AliasOrName(false) : std::string(), name);
  }
  TSQLReference *reference = field.Expression->SingleReference();
  if (!reference || reference->IsLiteral())
    return "Exp";
  return qualified ? Qualify(reference->Qualifier, reference->Name) : reference->Name;
}

} // namespace

// ---------------------------------------------------------------------------
// TSQLAbstractTable

int TSQLAbstractTable::SourceKind() const {
  switch (ObjectKind()) {
  case TSQLObjectKind::Query:
    return 1;
  case TSQLObjectKind::Join:
    return 2;
  case TSQLObjectKind::OrdinarySelect:
    return 3;
  case TSQLObjectKind::UnionSelect:
    return 4;
  default:
    return 0;
  }
}

// The result carries its own spaces, so it fits straight between name and alias. A plain space
// needs the caller's consent and a database with a driver that doesn't use the keyword; otherwise
// AS is written.
std::string TSQLAbstractTable::AliasKeyword(bool plainAllowed) const {
  if (!plainAllowed || !Database || !Database->Driver() || Database->UsesAliasKeyword())
    return " AS ";
  return " ";
}

// The alias wins over the stored name. Joins and selects have no definition here, so without an
// alias they give an empty string, and Qualify then leaves out the dot.
std::string TSQLAbstractTable::AliasOrName(bool systemForm) const {
  if (!Alias.empty())
    return systemForm ? SystemName(Alias, NameLimit(Database, nkField)) : Alias;
  TDBTableDefinition *definition = nullptr;
  if (ObjectKind() == TSQLObjectKind::Table)
    definition = static_cast<const TSQLTable *>(this)->Definition();
  else if (ObjectKind() == TSQLObjectKind::Query)
    definition = static_cast<const TSQLQuery *>(this)->Definition.get();
  if (!definition)
    return {};
  return systemForm ? definition->GetDBName() : definition->Name;
}

TSQLPort *TSQLAbstractTable::FindPort(const std::string &name) const {
  for (const auto &port : Ports)
    if (IsSameText(port->Name, name))
      return port.get();
  return nullptr;
}

// Climbs to the owner that sits directly under target. If target isn't among the owners, the climb
// ends at the root, so the result is never null but may not lie below target.
TSQLObject *TSQLAbstractTable::TopmostBelow(const TSQLObject *target) {
  TSQLObject *object = this;
  while (object->Owner && object->Owner != target)
    object = object->Owner;
  return object;
}

std::string TSQLAbstractTable::AliasSQL(bool systemNames) const {
  if (Alias.empty())
    return {};
  const std::string alias = systemNames ? ShortenedName(Alias, NameLimit(Database, nkFieldAlias)) : Alias;
  return AliasKeyword(true) + QuoteIdentifier(Database, alias);
}

// Names start in their short form and are qualified only when they clash. Tables A and B that both
// have a column Id end up with A.Id and B.Id.
void TSQLAbstractTable::BuildPorts() {
  std::vector<TCandidatePortName> candidates;
  CollectCandidates(*this, candidates, 0);
  for (TCandidatePortName &candidate : candidates)
    candidate.Name = CandidateName(candidate, false);
  // Equal names take their qualified forms; names still equal keep the
  // first unqualified and number the other.
  const size_t count = candidates.size();
  // With three unnamed expressions, all start as Exp. The first clashes with the second, which
  // becomes Exp_1, then with the third, which becomes Exp_2 because counter has moved on. The
  // first stays Exp.
  for (size_t i = 0; i < count; ++i) {
    int counter = 0;
    // A new name can clash with yet another candidate, so the search starts over after each
    // change. The bound, 2 * count + 1 passes, ends the loop even if names keep clashing.
    for (size_t rounds = 0; rounds <= count * 2; ++rounds) {
      size_t j = 0;
      while (j < count && (j == i || !IsSameText(candidates[j].Name, candidates[i].Name)))
        ++j;
      if (j == count)
        break;
      candidates[i].Name = CandidateName(candidates[i], true);
      candidates[j].Name = CandidateName(candidates[j], true);
      if (IsSameText(candidates[i].Name, candidates[j].Name)) {
        ++counter;
        candidates[i].Name = CandidateName(candidates[i], false);
        candidates[j].Name += "_" + std::to_string(counter);
      }
    }
  }
  Ports.clear();
  for (const TCandidatePortName &candidate : candidates)
    Ports.push_back(
        std::make_unique<TSQLPort>(candidate.Name, candidate.Port ? candidate.Port->Field : candidate.Field));
}

// ---------------------------------------------------------------------------
// Joins

std::string TSQLJoinLink::GetSQL(bool expandQueries, bool systemNames) {
  return "(" + (Left ? Left->GetSQL(expandQueries, systemNames) : std::string()) + "=" +
         (Right ? Right->GetSQL(expandQueries, systemNames) : std::string()) + ")";
}

void TSQLJoinLink::CollectParameters(std::vector<TSQLReference *> &list) {
  if (Left)
    Left->CollectParameters(list);
  if (Right)
    Right->CollectParameters(list);
}

void TSQLJoinLink::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (Left)
    Left->Visit(visitor, deep);
  if (Right)
    Right->Visit(visitor, deep);
}

void TSQLJoinLink::SetDatabase(TDatabase *database) {
  Database = database;
  if (Left)
    Left->SetDatabase(database);
  if (Right)
    Right->SetDatabase(database);
}

std::string TSQLJoin::GetSQL(bool expandQueries, bool systemNames) {
  // The designer makes only the three kinds; any other reads as inner.
  std::string kind = "INNER JOIN";
  // The first link sets the kind for the whole join; the kinds of later links aren't read.
  if (!Links.empty() && Links.front()->JoinKind == jkLeft)
    kind = "LEFT JOIN";
  else if (!Links.empty() && Links.front()->JoinKind == jkRight)
    kind = "RIGHT JOIN";
  // The parentheses let a join be one side of another, as in ((A INNER JOIN B ON ...) LEFT JOIN C
  // ON ...).
  std::string text = "(" + (LeftSource ? LeftSource->GetSQL(expandQueries, systemNames) : std::string()) + " " +
                     kind + " " + (RightSource ? RightSource->GetSQL(expandQueries, systemNames) : std::string()) +
                     " ON ";
  for (size_t i = 0; i < Links.size(); ++i)
    text += (i ? " AND " : "") + Links[i]->GetSQL(expandQueries, systemNames);
  return text + ")" + AliasSQL(systemNames);
}

void TSQLJoin::CollectParameters(std::vector<TSQLReference *> &list) {
  if (LeftSource)
    LeftSource->CollectParameters(list);
  if (RightSource)
    RightSource->CollectParameters(list);
  for (const auto &link : Links)
    link->CollectParameters(list);
}

// The join is visited before its sides and links. The deep flag is only handed on here;
// TSQLQuery::Visit uses it to decide whether to enter its select.
void TSQLJoin::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  if (LeftSource)
    LeftSource->Visit(visitor, deep);
  if (RightSource)
    RightSource->Visit(visitor, deep);
  for (const auto &link : Links)
    link->Visit(visitor, deep);
}

void TSQLJoin::SetDatabase(TDatabase *database) {
  Database = database;
  if (LeftSource)
    LeftSource->SetDatabase(database);
  if (RightSource)
    RightSource->SetDatabase(database);
  for (const auto &link : Links)
    link->SetDatabase(database);
}

// ---------------------------------------------------------------------------
// Selects

bool TSQLAbstractSelect::IsInline() const {
  // True when the query that owns this select has an owner itself, so it is nested in something
  // else. The select of a top-level query gives false.
  return Owner && Owner->ObjectKind() == TSQLObjectKind::Query && Owner->Owner;
}

std::string TSQLAbstractSelect::OrderBySQL(bool expandQueries, bool systemNames, const std::string &br,
                                           const std::string &indent0, const std::string &indent1) {
  if (OrderBy.empty())
    return {};
  std::string text = indent0 + "ORDER BY" + br;
  for (size_t i = 0; i < OrderBy.size(); ++i)
    text += indent1 + OrderBy[i]->GetSQL(expandQueries, systemNames) + (i + 1 < OrderBy.size() ? ", " : "") + br;
  return text + br;
}

void TSQLAbstractSelect::CollectParameters(std::vector<TSQLReference *> &list) {
  for (const auto &term : OrderBy)
    term->CollectParameters(list);
}

void TSQLAbstractSelect::Visit(const TVisitor &visitor, bool deep) {
  visitor(*this);
  for (const auto &term : OrderBy)
    term->Visit(visitor, deep);
}

void TSQLAbstractSelect::SetDatabase(TDatabase *database) {
  Database = database;
  for (const auto &term : OrderBy)
    term->SetDatabase(database);
}

TSQLOrdinarySelect::~TSQLOrdinarySelect() = default;

// The select owns the new field. The returned pointer stays valid while Fields grows, since the
// vector moves the unique_ptr and not the field.
TSQLField *TSQLOrdinarySelect::AddField(std::unique_ptr<TSQLExpression> expression, const std::string &alias) {
  auto field = std::make_unique<TSQLField>();
  field->Owner = this;
  field->Database = Database;
  field->Alias = alias;
  field->SetSource(std::move(expression));
  Fields.push_back(std::move(field));
  return Fields.back().get();
}

// The source must not be null. It gets a new owner but keeps the database it came with.
TSQLAbstractTable *TSQLOrdinarySelect::AddSource(std::unique_ptr<TSQLAbstractTable> source) {
  source->Owner = this;
  Sources.push_back(std::move(source));
  return Sources.back().get();
}

// Flattens joins to their tables and queries in reading order. Selects standing directly in the
// FROM list are left out, so ReplaceAliases doesn't rename them.
void TSQLOrdinarySelect::ListSources(std::vector<TSQLAbstractTable *> &list) const {
  list.clear();
  std::vector<TSQLAbstractTable *> pending;
  // The stack gives back its last entry first, so sources are pushed in reverse. For a join of A
  // and B followed by C, the join is popped first and replaced by B and A, and the list becomes A,
  // B, C.
  for (auto it = Sources.rbegin(); it != Sources.rend(); ++it)
    pending.push_back(it->get());
  while (!pending.empty()) {
    TSQLAbstractTable *source = pending.back();
    pending.pop_back();
    switch (source->ObjectKind()) {
    case TSQLObjectKind::Table:
    case TSQLObjectKind::Query:
      list.push_back(source);
      break;
    case TSQLObjectKind::Join: {
      auto *join = static_cast<TSQLJoin *>(source);
      if (join->RightSource)
        pending.push_back(join->RightSource.get());
      if (join->LeftSource)
        pending.push_back(join->LeftSource.get());
      break;
    }
    default:
      break;
    }
  }
}

// Numbers the sources T0, T1 and so on in ListSources order. RestoreAliases must run before the
// next call, since a second replacement would save the generated alias over the original.
void TSQLOrdinarySelect::ReplaceAliases() {
  std::vector<TSQLAbstractTable *> sources;
  ListSources(sources);
  for (size_t i = 0; i < sources.size(); ++i) {
    sources[i]->SavedAlias = sources[i]->Alias;
    sources[i]->Alias = "T" + std::to_string(i);
    sources[i]->AliasReplaced = true;
  }
}

void TSQLOrdinarySelect::RestoreAliases() {
  std::vector<TSQLAbstractTable *> sources;
  ListSources(sources);
  for (TSQLAbstractTable *source : sources) {
    // The flag lets this run twice, or after a partial replacement, without overwriting aliases
    // that were never replaced.
    if (!source->AliasReplaced)
      continue;
    source->Alias = source->SavedAlias;
    source->SavedAlias.clear();
    source->AliasReplaced = false;
  }
}

namespace {

// A select in the FROM list is a derived table: its text goes in
// parentheses, and its alias after them.
std::string SourceSQL(TSQLAbstractTable &source, bool expandQueries, bool systemNames) {
  if (!source.IsA(TSQLObjectKind::AbstractSelect))
    return source.GetSQL(expandQueries, systemNames);
  std::string alias;
  // An ordinary select would write its alias inside the parentheses, so the alias is hidden during
  // the call and put back on both ways out. Alias X then gives, for instance, (SELECT ...) AS X.
  alias.swap(source.Alias);
  std::string text;
  try {
    text = source.GetSQL(expandQueries, systemNames);
  } catch (...) {
    source.Alias.swap(alias);
    throw;
  }
  source.Alias.swap(alias);
  return "(" + rtl::Trim(text) + ")" + source.AliasSQL(systemNames);
}

} // namespace

std::string TSQLOrdinarySelect::GetSQL(bool expandQueries, bool systemNames) {
  if (Fields.empty() || Sources.empty())
    return {};
  const bool inlined = IsInline();
  const std::string br = SingleLine ? " " : CRLF;
  // An inlined select is indented by 4 spaces and its items by 8; SingleLine drops the extra step
  // for the items.
  const std::string i0 = inlined ? "    " : "";
  const std::string i1 = SingleLine ? i0 : i0 + "    ";
  std::string text;
  if (inlined)
    text += i0 + "(" + br;
  text += i0 + "SELECT " + (Distinct == 1 ? "DISTINCT" : "ALL");
  // Generated aliases live for this call only, also when writing fails.
  rtl::TScopeExit scope([this, inlined] {
    if (inlined)
      RestoreAliases();
  });
  // Runs after the guard is set up, so a failure halfway through is undone as well. Numbering
  // starts at T0 again in each inlined select.
  if (inlined)
    ReplaceAliases();
  text += br;
  for (size_t i = 0; i < Fields.size(); ++i)
    text += i1 + Fields[i]->GetSQL(expandQueries, systemNames) + (i + 1 < Fields.size() ? ", " : "") + br;
  text += i0 + "FROM" + br;
  for (size_t i = 0; i < Sources.size(); ++i) {
    TSQLAbstractTable *source = Sources[i].get();
    TSQLObject *owner = source->Owner;
    // With this select as owner, a select used as a source doesn't count as inlined, because
    // IsInline asks for a query as owner. It then adds no parentheses of its own and leaves them
    // to SourceSQL.
    source->Owner = this;
    std::string sourceText;
    try {
      sourceText = SourceSQL(*source, expandQueries, systemNames);
    } catch (...) {
      source->Owner = owner;
      throw;
    }
    source->Owner = owner;
    text += i1 + sourceText + (i + 1 < Sources.size() ? ", " : "") + br;
  }
  if (Where)
    text += i0 + "WHERE" + br + i1 + Where->GetSQL(expandQueries, systemNames) + br;
  if (!GroupBy.empty()) {
    text += i0 + "GROUP BY" + br;
    for (size_t i = 0; i < GroupBy.size(); ++i)
      text += i1 + GroupBy[i]->GetSQL(expandQueries, systemNames) + (i + 1 < GroupBy.size() ? ", " : "") + br;
    text += br;
  }
  if (Having)
    text += i0 + "HAVING" + br + i1 + Having->GetSQL(expandQueries, systemNames) + br;
  text += OrderBySQL(expandQueries, systemNames, br, i0, i1);
  if (inlined) {
    // The clauses that can name a source are written by now, so the aliases go back, and the guard
    // is released as it has nothing left to undo.
    RestoreAliases();
    scope.Release();
  }
  if (!Alias.empty())
    text += br + AliasSQL(systemNames);
  if (inlined)
    text += i0 + ")" + br;
  return rtl::Trim(text);
}

// The list order differs from the text: ORDER BY terms come first, through the base class, and
// HAVING comes before GROUP BY. Entries therefore can't be matched to the SQL by position.
void TSQLOrdinarySelect::CollectParameters(std::vector<TSQLReference *> &list) {
  TSQLAbstractSelect::CollectParameters(list);
  for (const auto &field : Fields)
    field->CollectParameters(list);
  for (const auto &source : Sources)
    source->CollectParameters(list);
  if (Where)
    Where->CollectParameters(list);
  if (Having)
    Having->CollectParameters(list);
  for (const auto &expression : GroupBy)
    expression->CollectParameters(list);
}

void TSQLOrdinarySelect::Visit(const TVisitor &visitor, bool deep) {
  TSQLAbstractSelect::Visit(visitor, deep);
  for (const auto &field : Fields)
    field->Visit(visitor, deep);
  for (const auto &source : Sources)
    source->Visit(visitor, deep);
  if (Where)
    Where->Visit(visitor, deep);
  if (Having)
    Having->Visit(visitor, deep);
  for (const auto &expression : GroupBy)
    expression->Visit(visitor, deep);
}

// Quoting, name limits and the alias keyword depend on the database, so each part has to get the
// same one for the text to be consistent.
void TSQLOrdinarySelect::SetDatabase(TDatabase *database) {
  TSQLAbstractSelect::SetDatabase(database);
  for (const auto &field : Fields)
    field->SetDatabase(database);
  for (const auto &source : Sources)
    source->SetDatabase(database);
  if (Where)
    Where->SetDatabase(database);
  if (Having)
    Having->SetDatabase(database);
  for (const auto &expression : GroupBy)
    expression->SetDatabase(database);
}

std::string TSQLUnionSelect::GetSQL(bool expandQueries, bool systemNames) {
  const bool inlined = IsInline();
  const std::string br = SingleLine ? " " : CRLF;
  std::string text = inlined ? "(" : "";
  for (size_t i = 0; i < Members.size(); ++i) {
    // SingleLine is read from the union here, while each member follows its own flag, so a
    // one-line text needs it set on both.
    if (i)
      text += SingleLine ? " UNION " : std::string(CRLF) + "UNION" + CRLF;
    text += Members[i]->GetSQL(expandQueries, systemNames);
  }
  // Separates the last member from ORDER BY, which sorts the whole union. Unlike an ordinary
  // select the text isn't trimmed, so a union that isn't inlined ends in white space.
  text += br;
  text += OrderBySQL(expandQueries, systemNames, br, "", SingleLine ? "" : "    ");
  if (inlined)
    text += ")";
  return text;
}

void TSQLUnionSelect::CollectParameters(std::vector<TSQLReference *> &list) {
  TSQLAbstractSelect::CollectParameters(list);
  for (const auto &member : Members)
    member->CollectParameters(list);
}

void TSQLUnionSelect::Visit(const TVisitor &visitor, bool deep) {
  TSQLAbstractSelect::Visit(visitor, deep);
  for (const auto &member : Members)
    member->Visit(visitor, deep);
}

void TSQLUnionSelect::SetDatabase(TDatabase *database) {
  TSQLAbstractSelect::SetDatabase(database);
  for (const auto &member : Members)
    member->SetDatabase(database);
}

} // namespace bravel::database::query
