// The query designer's model: the schema diagram of a visual query's
// sources and the joins between them, kept with its field grid, and both
// written into and read from the query model.
#pragma once

#include <string>
#include <vector>

namespace bravel::database::query {
class TSQLQuery;
}

namespace bravel::dbdesign {

class TSchemaDesigner;
class TSchemaTable;
class TQueryFieldGrid;

// Binds a diagram and a grid (neither owned): the grid's drop-downs offer
// the diagram's boxes and its field checks read the diagram's sources.
// Main thread.
class TQueryDesigner {
public:
  TQueryDesigner(TSchemaDesigner &diagram, TQueryFieldGrid &grid);
  ~TQueryDesigner();

  // Rebuilds diagram and grid from the model: a box per table of the FROM
  // list (joins walked left then right), a relation per join link between
  // two boxes. Nothing for a union. Sources the database lacks are left out
  // and named in missing.
  void LoadFromSQLQuery(database::query::TSQLQuery &query, std::vector<std::string> &missing);
  // A new select: the boxes' tables as sources, joined by the relations'
  // links (the first link that joins two entries decides the join kind),
  // then, unless skipped, the grid's columns.
  void SaveToSQLQuery(database::query::TSQLQuery &query, bool skipGrid);

  // A box taken off the diagram with its joins (the database keeps its
  // keys: a query's joins are not foreign keys); the grid's columns of its
  // alias go and the rest close up in order.
  void RemoveTable(TSchemaTable *table);
  // Field cells naming the field (any table, ignoring case) follow a
  // rename; RemoveFieldByName empties and closes up their columns.
  void RenameField(const std::string &oldName, const std::string &newName);
  void RemoveFieldByName(const std::string &name);

  TSchemaDesigner &Diagram;
  TQueryFieldGrid &Grid;
};

} // namespace bravel::dbdesign
