// The upgrade script of a site's database: the node's backup restored into
// a scratch database and compared with the local application database.
#include "deploy/DatabaseUpgrade.h"
#include "deploy/FirebirdTools.h"
#include "deploy/Messages.h"

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBTableUpdater.h"
#include "foundation/FileUtils.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::deploy {

namespace {

// Builds the script that brings a node's database to the local structure. BuildUpgradeScript
// restores the backup into a scratch file, opens it and the local database through OpenAppData,
// and walks the node's tables against the local names. ColumnSignature decides whether a table
// needs the updater, and Description whether its comment has changed. All statements gather in one
// vector, in the order in which they are to run, and are filtered and written at the end.
std::unique_ptr<database::TDatabase> OpenAppData(const std::string &file, const std::string &user,
                                                 const std::string &password) {
  auto address = std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, user, password);
  return std::make_unique<database::TBVDDatabase>(std::move(address), false, false, "utf-8");
}

std::vector<std::string> TableNames(database::TDatabase &database) {
  rtl::TStringList list;
  database.GetTableNames(list, true, false);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i)
    names.push_back(list[i]);
  // Sorting by lower case puts names that differ only in case side by side, which std::unique
  // needs because it removes only neighbours. It also gives the script the same table order on
  // each run.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    return rtl::LowerCase(a) < rtl::LowerCase(b);
  });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string &a, const std::string &b) { return rtl::SameText(a, b); }),
              names.end());
  return names;
}

// The columns of a table as the database stores them: name, type, length,
// scale, sub-type, nullability and default, one line each in name order.
std::string ColumnSignature(database::TDatabase &database, const std::string &table) {
  // An empty signature means that the database has no Firebird driver or no transaction to read
  // with.
  auto *driver = dynamic_cast<database::TDBFireBird_IBO *>(database.GetImplementation());
  if (!driver || !driver->Transaction())
    return "";
  // The table name is compared exactly here, so each database must be asked with its own spelling.
  // Ordering by column name means that a different column position alone does not count as a
  // change. The column's own null flag and default take precedence over those of its domain.
  firebird::TStatement statement(
      *driver->Transaction(),
      "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
      "F.RDB$FIELD_SUB_TYPE, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
      "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(8000)) "
      "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_NAME");
  statement.SetString(0, table);
  statement.Execute();
  std::string signature;
  while (statement.Fetch()) {
    // A null value is written as "-" and every value ends with a tab, so that neighbouring values
    // cannot run together and look equal: "1" and "23" stay distinct from "12" and "3".
    for (int i = 0; i < statement.ColumnCount(); ++i)
      signature += (statement.IsNull(i) ? std::string("-") : statement.AsString(i)) + "\t";
    signature += "\n";
  }
  return signature;
}

std::string Description(database::TDatabase &database, const std::string &table) {
  auto *driver = dynamic_cast<database::TDBFireBird_IBO *>(database.GetImplementation());
  return driver ? driver->ReadTableDescription(table) : std::string();
}

} // namespace

// Splits the tables into three groups: those on both sides are updated where they differ, those
// only on the node are offered for dropping, and those only in the local database are created. The
// local name list does the bookkeeping: each match is erased from it, so what remains after the
// first loop is what the node lacks.
void BuildUpgradeScript(TDeploymentData &data, const std::string &backupFile, const std::string &localDatabase,
                        const std::string &scriptFile) {
  if (foundation::AbsoluteFileExists(scriptFile) && !foundation::DeleteFolder(scriptFile))
    throw rtl::Exception(rtl::Format(messages::UnableToDelete, scriptFile));
  // The restore below creates a new database and would fail on an existing file, so a scratch file
  // left by an earlier run has to go first.
  const std::string scratch = data.Project.DeploymentDir() + "/" + data.Project.Name() + "._bvd";
  if (foundation::AbsoluteFileExists(scratch) && !foundation::DeleteFolder(scratch))
    throw rtl::Exception(rtl::Format(messages::UnableToDelete, scratch));
  std::string user, password;
  data.Project.AppDatabaseLogin(user, password);
  RunGbak(data.Settings, {"-c"}, user, password, backupFile, scratch);

  std::vector<std::string> statements;
  // Cleared because the list lives in data and would otherwise still hold the tables of an earlier
  // run.
  data.NodeOnlyTables.clear();
  {
    std::unique_ptr<database::TDatabase> node = OpenAppData(scratch, user, password);
    std::unique_ptr<database::TDatabase> local = OpenAppData(localDatabase, user, password);
    auto *nodeDriver = dynamic_cast<database::TDBFireBird_IBO *>(node->GetImplementation());
    if (!nodeDriver)
      throw rtl::Exception("Cannot open database \"" + scratch + "\".");
    std::vector<std::string> localNames = TableNames(*local);
    // The description goes through DescriptionLiteral, as a single quote in it would otherwise end
    // the SQL literal early.
    const auto describe = [&](const std::string &name, const std::string &localDescription) {
      statements.push_back("COMMENT ON TABLE " + local->QuoteIdentifier(name) + " IS '" +
                           DescriptionLiteral(localDescription) + "';");
    };
    // TableNames returns its own copy, so the loop is not affected by the changes to localNames.
    for (const std::string &name : TableNames(*node)) {
      // Names are matched without regard to case, so a table spelled "Orders" on one side and
      // "ORDERS" on the other is one table, not a drop and a create.
      const auto at = std::find_if(localNames.begin(), localNames.end(),
                                   [&](const std::string &other) { return rtl::SameText(other, name); });
      if (at == localNames.end()) {
        data.NodeOnlyTables.push_back(name);
        continue;
      }
      // Columns stored alike need no statements; only a table that changed
      // goes through the updater (which would also add the environment's
      // own columns to a table that has none on either side).
      if (ColumnSignature(*node, name) != ColumnSignature(*local, *at)) {
        // The target structure comes from the local database while the updater works on the node's
        // driver, so the statements lead from the node's state to the local one. Swapping the two
        // would reverse the upgrade.
        database::TDBTableDefinition localTable(local.get(), *at);
        local->LoadTableDefinition(localTable, false, true);
        database::TFBTableUpdater updater(*nodeDriver, {}, false, database::tumUpdate, true, localTable);
        updater.Execute(&statements);
      }
      // Compared apart from the columns, because a changed description does not show in the
      // signature.
      const std::string localDescription = Description(*local, *at);
      if (Description(*node, name) != localDescription)
        describe(*at, localDescription);
      // Erasing invalidates the iterator, so this must stay the last use of it in the loop.
      localNames.erase(at);
    }
    // Dropping a table loses its rows: only with the user's consent.
    for (const std::string &name : data.NodeOnlyTables)
      if (data.Question && data.Question(rtl::Format(messages::DropNodeTable, name)))
        statements.push_back("DROP TABLE " + node->QuoteIdentifier(name) + ";");
    // Only tables unknown to the node are left here. Statements kept by the project are preferred;
    // the updater is used when the project has none for the table.
    for (const std::string &name : localNames) {
      std::vector<std::string> metadata;
      if (data.Project.TableMetadataStatements(name, metadata)) {
        statements.insert(statements.end(), metadata.begin(), metadata.end());
      } else {
        database::TDBTableDefinition localTable(local.get(), name);
        local->LoadTableDefinition(localTable, false, true);
        database::TFBTableUpdater updater(*nodeDriver, {}, false, database::tumUpdate, true, localTable);
        updater.Execute(&statements);
      }
      // Issued without a comparison, since a new table has no earlier description on the node.
      describe(name, Description(*local, name));
    }
  }
  // The script runner's comment and separator lines are not SQL.
  std::string text;
  // An empty statement list still gives a file, only an empty one, so UpgradeDatabase has
  // something to upload when nothing differs.
  for (const std::string &statement : statements)
    if (statement.compare(0, 2, "//") != 0 && statement != "###" && !rtl::Trim(statement).empty())
      text += statement + "\n";
  rtl::WriteFileBytes(scriptFile, text);
}

} // namespace bravel::deploy
