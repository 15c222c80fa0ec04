// The query model behind stored query definitions.
#include "database/query/QueryModel.h"

#include "database/query/SQLObjects.h"

namespace bravel::database::query {

namespace {

// Adapts one TSQLQuery to the interface the definitions hold. The query starts without SQL;
// MakeQueryModel loads it before anyone else sees the model.
class TStoredQueryModel final : public TSQLQueryModel {
public:
  explicit TStoredQueryModel(TDatabase &database) : FQuery(&database, {}, nullptr) {}

  // Gives one entry for each port, in port order, so positions match the output columns. An entry
  // is null where the port has no field or its field does not trace back to a table column, as
  // with a computed column.
  std::vector<TDBFieldDefinition *> ResultTableFields() override {
    std::vector<TDBFieldDefinition *> fields;
    for (const auto &port : FQuery.Ports)
      fields.push_back(port->Field ? port->Field->GetSourceField() : nullptr);
    return fields;
  }
  std::string FullSQLText() override { return FQuery.GetSQL(false, false); }
  std::string SystemSQLText() override { return FQuery.GetSQL(true, true); }
  std::vector<std::string> ParameterNames() override {
    std::vector<std::string> names;
    for (TSQLReference *parameter : FQuery.Parameters)
      names.push_back(parameter->Name);
    return names;
  }

  TSQLQuery FQuery;
};

} // namespace

std::unique_ptr<TSQLQueryModel> MakeQueryModel(TDatabase &database, const std::string &sql, bool native) {
  auto model = std::make_unique<TStoredQueryModel>(database);
  // If Load raises, the unique_ptr frees the half-made model on the way out.
  model->FQuery.Load(sql, native);
  return model;
}

namespace {

class TStoredQueryParser final : public TSQLQueryParser {
public:
  std::unique_ptr<TSQLQueryModel> ParseQuery(TDatabase &database, const std::string &sql, bool native) override {
    return MakeQueryModel(database, sql, native);
  }
};

// Holds no data of its own, so this single static instance serves all parses.
TStoredQueryParser GQueryParser;

} // namespace

foundation::TStartupStep QueryModelStep() { return foundation::ServiceStep<TSQLQueryParser>("QueryModel", GQueryParser); }

} // namespace bravel::database::query
