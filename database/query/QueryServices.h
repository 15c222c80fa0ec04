// What the query model asks of the rest of the environment: the SQL reader
// (which stands above the model), the open project's stored queries and the
// compiler's table-definition cache. The program installs its own at
// start-up; until then the reader is missing, no project is open and there
// is no cache.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <memory>
#include <string>

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::database::query {

class TSQLObject;
class TSQLAbstractSelect;

// Threads: called from whichever thread loads a model.
class TQueryServices {
public:
  virtual ~TQueryServices();

  // A new select read from the text, owned by owner; nil for an empty text
  // and when no reader is installed. A syntax error raises.
  virtual std::unique_ptr<TSQLAbstractSelect> ParseSelect(TDatabase *database, TSQLObject *owner,
                                                          const std::string &text);
  // True when the open project has a query item of that name (trimmed,
  // ignoring case), with its SQL text and its stored query kind (2: the SQL
  // goes to the database unread).
  virtual bool FindProjectQuery(const std::string &name, std::string &sql, int &queryKind) {
    (void)name, (void)sql, (void)queryKind;
    return false;
  }
  // The compiler's table-definition cache of the database: false when there
  // is none. Otherwise definition is the cached one of the same name (the
  // caller's is freed) or the caller's, loaded and now kept by the cache;
  // either way the cache owns it afterwards.
  virtual bool LookupTableDefinition(TDatabase &database, std::unique_ptr<TDBTableDefinition> &own,
                                     TDBTableDefinition *&shared);
};

// The installed services; a do-nothing instance until one is installed. The
// caller keeps ownership; nullptr puts the do-nothing instance back.
TQueryServices &QueryServices();

} // namespace bravel::database::query
