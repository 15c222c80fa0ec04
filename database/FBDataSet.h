// The data sets the Firebird driver hands out: a cursor over a table, a
// query or a plain name, on a transaction of its own.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/DBImplementation.h"

namespace bravel::firebird {
class TConnection;
class TTransaction;
class TStatement;
} // namespace bravel::firebird

namespace bravel::database {

class TDBTableDefinition;

// An open result on its own auto-commit, read-committed transaction, so it
// may be read after the call that made it returns. Freed through the
// driver's CloseDataSet. One thread at a time.
class TFBDataSet : public TDataSet {
public:
  explicit TFBDataSet(firebird::TConnection &connection);
  ~TFBDataSet() override;

  // Replaces ":name" parameters outside quotes by positional ones and runs
  // the SQL text; a named parameter found in values gets its value as text,
  // any other is null.
  void Open(const std::vector<std::pair<std::string, std::string>> &values);
  void Close() override;
  // Moves to the next row; false past the last one.
  bool Next();
  int FieldCount() const;
  std::string FieldName(int index) const;
  // -1 when there is no such column.
  int FieldIndex(const std::string &name) const;
  bool IsNull(int index) const;
  std::string AsString(int index) const;
  // The parameter names of the SQL text in order.
  const std::vector<std::string> &ParameterNames() const { return FParameterNames; }

  std::string SQL;
  // Key fields of the rows ("BRN$GUID" when the table has one).
  std::string KeyLinks;
  // "field=value" lines.
  std::vector<std::string> DefaultValues;
  std::vector<std::string> DisplayFormats;
  // The definition the data set was opened from (table or query), owned.
  std::unique_ptr<TDBTableDefinition> Definition;

private:
  std::unique_ptr<firebird::TTransaction> FTransaction;
  std::unique_ptr<firebird::TStatement> FStatement;
  std::vector<std::string> FParameterNames;
};

// The SQL text with every ":name" outside quotes replaced by "?", and the
// names in order.
std::string PositionalParameters(const std::string &sql, std::vector<std::string> &names);

} // namespace bravel::database
