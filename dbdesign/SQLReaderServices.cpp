// The query model's services as the environment gives them.
#include "dbdesign/SQLReaderServices.h"

#include <functional>
#include <mutex>

#include "database/Database.h"
#include "database/Definitions.h"
#include "database/query/QueryModel.h"
#include "database/query/QueryServices.h"
#include "database/query/SQLFunctionLibrary.h"
#include "dbdesign/SQLReader.h"
#include "foundation/MainThread.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

// Adapts a callable to the main-thread action interface, so a lambda with captured locals can be
// passed to RunInMainThread.
class TAction final : public foundation::TMainThreadAction {
public:
  explicit TAction(std::function<void()> work) : FWork(std::move(work)) {}
  void Execute() override { FWork(); }

private:
  std::function<void()> FWork;
};


// Project items belong to the main thread; readers on other threads ask it.
class TReaderServices final : public query::TQueryServices {
public:
  // Finds the lookup service anew on each call. With none registered it returns false and leaves
  // own and shared as the caller set them.
  bool LookupTableDefinition(database::TDatabase &database, std::unique_ptr<database::TDBTableDefinition> &own,
                             database::TDBTableDefinition *&shared) override {
    TTableDefinitionLookup *lookup = foundation::FindService<TTableDefinitionLookup>();
    return lookup && lookup->LookUp(database, own, shared);
  }

  // Uses the overload without a warnings list, so notes on unquoted table names do not reach the
  // model.
  std::unique_ptr<query::TSQLAbstractSelect> ParseSelect(TDatabase *database, query::TSQLObject *owner,
                                                         const std::string &text) override {
    return ParseSQLSelect(database, owner, text);
  }

  // True means the project has the query, not that sql was filled: without an application
  // database, queryKind is set but sql keeps the caller's value.
  bool FindProjectQuery(const std::string &name, std::string &sql, int &queryKind) override {
    bool found = false;
    // Captures by reference, so the action must have finished before this method returns; found is
    // read straight after the run.
    TAction action([&] {
      project::TProjectManager *manager = project::ProjectManager();
      project::TBRProject *project = manager ? manager->Project : nullptr;
      project::TBRProjectItem *item = project ? project->FindQuery(rtl::Trim(name)) : nullptr;
      if (!item)
        return;
      found = true;
      queryKind = item->Data ? item->Data->GetQueryKind() : 0;
      TDatabase *database = project->AppDatabase();
      if (!database)
        return;
      // Loads under the item's own name, not the untrimmed name passed in.
      database::TDBQueryDefinition definition(database, item->GetName());
      database->LoadQueryDefinition(definition, false);
      sql = definition.SQL;
    });
    foundation::RunInMainThread(action);
    return found;
  }
};

// Static storage keeps the registered pointer valid between install and uninstall.
TReaderServices Services;

} // namespace


static void InstallSQLReader() {
  query::CreateSQLFunctionLibrary();
  foundation::RegisterService<database::query::TQueryServices>(&Services);
  query::QueryModelStep().Install();
}

// Undoes the install steps in reverse order.
static void UninstallSQLReader() {
  query::QueryModelStep().Uninstall();
  // Unregisters only this object, so a service registered later in its place stays.
  if (&query::QueryServices() == &Services)
    foundation::UnregisterService<database::query::TQueryServices>();
  query::FreeSQLFunctionLibrary();
}

foundation::TStartupStep SQLReaderStep() { return {"SQLReader", InstallSQLReader, UninstallSQLReader, {}}; }

} // namespace bravel::dbdesign
