/* A SQLite extension that answers the catalog functions the SQL Server
   dialect asks of a server (OBJECT_ID, COLUMNPROPERTY, IDENT_SEED,
   IDENT_INCR, COL_LENGTH) from a table of the file itself:
     sqlserver_columns(tbl, col, rowguid, isidentity, length, seed, incr)
   so that tests can run the dialect on a SQLite file through the SQLite
   ODBC driver (connection option "LoadExt"). A column the table does not
   list has no properties. */
#include <sqlite3ext.h>
#include <string.h>

SQLITE_EXTENSION_INIT1

/* The value of one column of the row of (table, column); NULL for none.
   An empty column name takes the table's identity column. */
static void Answer(sqlite3_context *context, const char *what, const unsigned char *table,
                   const unsigned char *column) {
  sqlite3 *db = sqlite3_context_db_handle(context);
  char sql[200];
  sqlite3_snprintf(sizeof sql, sql,
                   column ? "SELECT %s FROM sqlserver_columns WHERE tbl = ?1 AND col = ?2"
                          : "SELECT %s FROM sqlserver_columns WHERE tbl = ?1 AND isidentity = 1",
                   what);
  sqlite3_stmt *statement = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, 0) != SQLITE_OK) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_bind_text(statement, 1, (const char *)table, -1, SQLITE_TRANSIENT);
  if (column)
    sqlite3_bind_text(statement, 2, (const char *)column, -1, SQLITE_TRANSIENT);
  if (sqlite3_step(statement) == SQLITE_ROW)
    sqlite3_result_value(context, sqlite3_column_value(statement, 0));
  else
    sqlite3_result_null(context);
  sqlite3_finalize(statement);
}

static void ObjectId(sqlite3_context *context, int argc, sqlite3_value **argv) {
  (void)argc;
  sqlite3_result_value(context, argv[0]);
}

static void ColumnProperty(sqlite3_context *context, int argc, sqlite3_value **argv) {
  (void)argc;
  const char *property = (const char *)sqlite3_value_text(argv[2]);
  const char *what = property && strcmp(property, "IsRowGuidCol") == 0 ? "rowguid"
                     : property && strcmp(property, "IsIdentity") == 0 ? "isidentity"
                                                                         : 0;
  if (!what) {
    sqlite3_result_null(context);
    return;
  }
  Answer(context, what, sqlite3_value_text(argv[0]), sqlite3_value_text(argv[1]));
}

static void IdentSeed(sqlite3_context *context, int argc, sqlite3_value **argv) {
  (void)argc;
  Answer(context, "seed", sqlite3_value_text(argv[0]), 0);
}

static void IdentIncr(sqlite3_context *context, int argc, sqlite3_value **argv) {
  (void)argc;
  Answer(context, "incr", sqlite3_value_text(argv[0]), 0);
}

static void ColLength(sqlite3_context *context, int argc, sqlite3_value **argv) {
  (void)argc;
  Answer(context, "length", sqlite3_value_text(argv[0]), sqlite3_value_text(argv[1]));
}

int sqlite3_extension_init(sqlite3 *db, char **error, const sqlite3_api_routines *api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "OBJECT_ID", 1, flags, 0, ObjectId, 0, 0);
  sqlite3_create_function(db, "COLUMNPROPERTY", 3, flags, 0, ColumnProperty, 0, 0);
  sqlite3_create_function(db, "IDENT_SEED", 1, flags, 0, IdentSeed, 0, 0);
  sqlite3_create_function(db, "IDENT_INCR", 1, flags, 0, IdentIncr, 0, 0);
  sqlite3_create_function(db, "COL_LENGTH", 2, flags, 0, ColLength, 0, 0);
  return SQLITE_OK;
}
