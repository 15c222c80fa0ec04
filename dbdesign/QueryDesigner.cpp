/*
 * Translates between a query's statement and the designer's two halves, the diagram of boxes and
 * lines and the field grid. Loading turns the FROM entries into boxes and the join links into
 * lines, then lets the grid read the query. Saving goes the other way into a new select: one
 * source per box, sources folded into joins line by line, then the grid's part. The removal
 * methods keep the halves in step, so no column or line refers to a box that is gone.
 */
#include "dbdesign/QueryDesigner.h"

#include <algorithm>
#include <map>

#include "database/query/SQLObjects.h"
#include "dbdesign/QueryFieldGrid.h"
#include "dbdesign/SchemaDesigner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::query::TSQLAbstractTable;
using database::query::TSQLJoin;
using database::query::TSQLJoinLink;
using database::query::TSQLObject;
using database::query::TSQLObjectKind;
using database::query::TSQLOrdinarySelect;
using database::query::TSQLQuery;
using database::query::TSQLReference;
using database::query::TSQLTable;

TQueryDesigner::TQueryDesigner(TSchemaDesigner &diagram, TQueryFieldGrid &grid) : Diagram(diagram), Grid(grid) {
  Grid.Designer = &Diagram;
  // The grid calls this when it needs the diagram's part of a query; true leaves the grid out, so
  // it is not called back into itself.
  Grid.WriteDiagram = [this](TSQLQuery &query) { SaveToSQLQuery(query, true); };
}

// Both members lead to objects the grid does not own, and the callback captures this. The grid
// must therefore still exist here.
TQueryDesigner::~TQueryDesigner() {
  Grid.Designer = nullptr;
  Grid.WriteDiagram = nullptr;
}

namespace {

void AddBoxes(TSchemaDesigner &diagram, TSQLAbstractTable &entry, std::vector<std::string> &missing) {
  if (entry.ObjectKind() == TSQLObjectKind::Join) {
    auto &join = static_cast<TSQLJoin &>(entry);
    // Both sides are added before the links are read, since a link finds its boxes by alias and
    // they may lie in joins nested deeper.
    if (join.LeftSource)
      AddBoxes(diagram, *join.LeftSource, missing);
    if (join.RightSource)
      AddBoxes(diagram, *join.RightSource, missing);
    for (const auto &link : join.Links) {
      if (!link->Left || !link->Right)
        continue;
      TSchemaTable *left = diagram.FindTable(link->Left->Qualifier);
      TSchemaTable *right = diagram.FindTable(link->Right->Qualifier);
      // No line is drawn when a side has no box, as for a missing source, or when both ends are
      // the same box.
      if (left && right && left != right)
        diagram.CreateLinkByNames(left, right, link->JoinKind, link->Right->Name, link->Left->Name);
    }
    return;
  }
  const std::string name = entry.SourceName();
  const bool source = entry.ObjectKind() == TSQLObjectKind::Table || entry.ObjectKind() == TSQLObjectKind::Query;
  // A source that is neither a table nor a stored query has no box; it is reported by name, or by
  // alias when it has none.
  if (!source || name.empty()) {
    missing.push_back(name.empty() ? entry.Alias : name);
    return;
  }
  TSchemaTable *box = nullptr;
  try {
    box = diagram.AddTable(name);
  } catch (const rtl::Exception &) {
    missing.push_back(name);
    return;
  }
  // Alias is what links and grid columns look boxes up by, and SourceAlias is what saving writes
  // back, so both take the statement's alias.
  if (!entry.Alias.empty()) {
    box->SourceAlias = entry.Alias;
    box->Alias = entry.Alias;
  }
}

// The FROM entry (directly under the select) that holds the source.
int EntryOf(TSQLOrdinarySelect &select, TSQLObject *source) {
  TSQLObject *entry = source;
  // Climbs from the source to the entry directly under the select. A table already folded into a
  // join leads to the outermost join around it, which is how later lines find it.
  while (entry && entry->Owner != &select)
    entry = entry->Owner;
  for (size_t i = 0; entry && i < select.Sources.size(); ++i)
    if (select.Sources[i].get() == entry)
      return int(i);
  return -1;
}

} // namespace

namespace {

// Empties the columns that match, then closes them up in the order found.
template <class TPredicate> void ClearColumns(TQueryFieldGrid &grid, TPredicate matches) {
  std::vector<int> cleared;
  for (int col = 0; col <= grid.GetMaxColumnUsed(); ++col)
    if (matches(col)) {
      for (int row = qrField; row < grid.RowCount(); ++row)
        grid.SetCellText(col, row, {});
      cleared.push_back(col);
    }
  // Removed from the right, so the column numbers still waiting stay valid: with 1 and 3 cleared,
  // 3 goes first and 1 has not moved.
  for (auto it = cleared.rbegin(); it != cleared.rend(); ++it)
    grid.RemoveEmptyColumn(*it);
  if (!cleared.empty())
    grid.NotifyModified();
}

} // namespace

void TQueryDesigner::RemoveTable(TSchemaTable *table) {
  if (!table)
    return;
  // Columns belong to a box by alias, so another box of the same table keeps its own.
  const std::string alias = table->Alias;
  ClearColumns(Grid, [&](int col) { return rtl::SameText(Grid.GetCellText(col, qrTable), alias); });
  // Walked from the end, so freeing a relation does not make the loop skip the one after it.
  for (size_t i = Diagram.Relations.size(); i-- > 0;) {
    TSchemaRelation *relation = Diagram.Relations[i].get();
    if (relation->PrimaryTable == table || relation->RelatedTable == table)
      Diagram.FreeRelation(relation);
  }
  // Erasing the box below destroys it, so the selection and the relations must have let go of it
  // by then.
  if (Diagram.Selected() == table)
    Diagram.Select(nullptr);
  Diagram.Tables.erase(std::remove_if(Diagram.Tables.begin(), Diagram.Tables.end(),
                                      [table](const auto &box) { return box.get() == table; }),
                       Diagram.Tables.end());
  Diagram.SetModified();
  Diagram.Host().Invalidate();
}

void TQueryDesigner::RenameField(const std::string &oldName, const std::string &newName) {
  for (int col = 0; col <= Grid.GetMaxColumnUsed(); ++col)
    if (rtl::SameText(Grid.GetCellText(col, qrField), oldName))
      Grid.SetTextAt(col, qrField, newName);
}

void TQueryDesigner::RemoveFieldByName(const std::string &name) {
  ClearColumns(Grid, [&](int col) { return rtl::SameText(Grid.GetCellText(col, qrField), name); });
}

void TQueryDesigner::LoadFromSQLQuery(TSQLQuery &query, std::vector<std::string> &missing) {
  if (!query.IsOrdinary()) {
    Grid.ClearAllCells();
    return;
  }
  // Relations go before the tables, because they point to them.
  Diagram.Relations.clear();
  Diagram.Tables.clear();
  Diagram.Select(nullptr);
  auto &select = static_cast<TSQLOrdinarySelect &>(*query.GetSelect());
  for (const auto &entry : select.Sources)
    AddBoxes(Diagram, *entry, missing);
  // Read after the boxes are made, so the sources the columns name are already in the diagram.
  Grid.LoadFromSQLQuery(query);
  Diagram.RebuildControls();
}

void TQueryDesigner::SaveToSQLQuery(TSQLQuery &query, bool skipGrid) {
  TSQLOrdinarySelect &select = *query.NewSelect(true);
  database::TDatabase *database = Diagram.GetDatabase();
  // Remembers which source stands for which box, since the boxes are joined by identity and not by
  // name.
  std::map<const TSchemaTable *, TSQLAbstractTable *> sources;
  for (const auto &box : Diagram.Tables) {
    if (box->IsQuery) {
      // A stored query of the project, read again from its item.
      auto nested = std::make_unique<TSQLQuery>(database, box->SourceName, &select);
      nested->Alias = box->SourceAlias;
      nested->Load("", false);
      sources[box.get()] = select.AddSource(std::move(nested));
      continue;
    }
    auto table = std::make_unique<TSQLTable>(database, box->SourceName, &select);
    table->Alias = box->SourceAlias;
    table->LoadFields(false);
    sources[box.get()] = select.AddSource(std::move(table));
  }
  for (const auto &relation : Diagram.Relations)
    for (const auto &link : relation->Links) {
      // Looked up again for every link, as each new join takes two entries out of the list and
      // adds one, which shifts the positions.
      const int left = EntryOf(select, sources[relation->PrimaryTable]);
      const int right = EntryOf(select, sources[relation->RelatedTable]);
      if (left < 0 && right < 0)
        continue;
      auto joinLink = std::make_unique<TSQLJoinLink>();
      joinLink->Database = database;
      joinLink->JoinKind = link->JoinKind;
      joinLink->Left = database::query::NewReference(link->PrimaryField->Name, relation->PrimaryTable->Alias,
                                                     database::query::rkIdentifier);
      joinLink->Right = database::query::NewReference(link->RelatedField->Name, relation->RelatedTable->Alias,
                                                      database::query::rkIdentifier);
      for (TSQLReference *reference : {joinLink->Left.get(), joinLink->Right.get()}) {
        reference->Owner = joinLink.get();
        reference->Database = database;
      }
      // Two separate entries become one join. For boxes A, B and C with lines A-B and B-C, the
      // list goes from A, B, C to C, (A,B) and then to one join holding all three.
      if (left >= 0 && right >= 0 && left != right) {
        auto join = std::make_unique<TSQLJoin>();
        join->Database = database;
        join->LeftSource = std::move(select.Sources[size_t(left)]);
        join->RightSource = std::move(select.Sources[size_t(right)]);
        // EntryOf climbs these owners, so without them the next line could not find the tables
        // inside the join.
        join->LeftSource->Owner = join.get();
        join->RightSource->Owner = join.get();
        joinLink->Owner = join.get();
        join->Links.push_back(std::move(joinLink));
        // The two moved entries left null slots, which must go before the list is used again.
        select.Sources.erase(std::remove(select.Sources.begin(), select.Sources.end(), nullptr),
                             select.Sources.end());
        select.AddSource(std::move(join));
        continue;
      }
      TSQLAbstractTable *entry = select.Sources[size_t(left >= 0 ? left : right)].get();
      // Both ends already lie in the same join, as with a second field pair or a line closing a
      // triangle, so the link becomes one more condition of it.
      if (entry->ObjectKind() == TSQLObjectKind::Join) {
        joinLink->Owner = entry;
        static_cast<TSQLJoin *>(entry)->Links.push_back(std::move(joinLink));
      }
    }
  // Runs once all sources are in their final joins and before the grid adds its part.
  select.BuildPorts();
  if (!skipGrid)
    Grid.SaveToSQLQuery(query);
}

} // namespace bravel::dbdesign
