/*
 * Turns an ini project file, plus the Firebird database it may name, into the TCatalogInput that
 * the catalog generator works from. The text is first split into sections, and three passes then
 * run over them. The first takes options and MIME types, so the database path is known before a
 * table section asks for it. The second turns "Kind:Name" sections into pages, tables, queries,
 * documents and connectors, opening one shared connection on demand. The last compares the
 * documents found with the "Items" sections and the project folder to list those without a
 * generated class, so it must follow the second.
 */
#include "compiler/codegen/CatalogProjectFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "compiler/loaders/LoaderDump.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/catalog/CatalogCodec.h"

namespace bravel::compiler::codegen {

namespace fs = std::filesystem;

namespace {

// The sections of an ini text in file order, each with its keys in order.
struct TIniSection {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Values;
  // The first entry with the key wins, ignoring case. The fallback stands in for a missing key,
  // not for an empty one: "Title=" yields an empty text.
  std::string Get(std::string_view key, std::string_view fallback = {}) const {
    for (const auto &[name, value] : Values)
      if (rtl::SameText(name, key))
        return value;
    return std::string(fallback);
  }
  // A missing key reads as false, and so does a text other than "1" or "true" in whatever case.
  bool Flag(std::string_view key) const {
    const std::string value = Get(key);
    return value == "1" || rtl::SameText(value, "true");
  }
  // The fallback serves both a missing key and a text that is no number, so callers that must tell
  // "not set" from 0 pass -1.
  int32_t Int(std::string_view key, int32_t fallback = 0) const {
    return rtl::StrToIntDef(Get(key), fallback);
  }
};

// Lines before the first section header, lines without "=" and lines starting with ";" are dropped
// without an error. Sections of the same name stay separate entries, and the callers visit them in
// file order.
std::vector<TIniSection> ParseIni(const std::string &text) {
  std::vector<TIniSection> sections;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line break ends at the text's end; start then lies one past it, which
    // stops the loop.
    if (end == std::string::npos)
      end = text.size();
    const std::string line = rtl::Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || sections.empty())
      continue;
    // The key is trimmed, but the value keeps blanks that follow the "=": "Kind = 2" gives the key
    // "Kind" and the value " 2". Further "=" signs belong to the value, as the split is at the
    // first one.
    sections.back().Values.emplace_back(rtl::Trim(std::string_view(line).substr(0, equals)),
                                        line.substr(equals + 1));
  }
  return sections;
}

// "Kind:Name" sections: the name after the kind, or empty for another kind.
std::string ItemName(const TIniSection &section, std::string_view kind) {
  // The length test comes first because it keeps the look at the colon's position inside the name.
  // With the kind "Page", "Page:Home" passes and gives "Home", while "Page:" has no name and
  // counts as another kind.
  if (section.Name.size() <= kind.size() + 1 || !rtl::SameText(section.Name.substr(0, kind.size()), kind) ||
      section.Name[kind.size()] != ':')
    return {};
  return section.Name.substr(kind.size() + 1);
}

// Collects key0, key1 and so on, in number order whatever their order in the file, up to the first
// gap: with URL0, URL1 and URL3 the result holds two values. Whole names are compared, so
// "URLParams0" is not taken for a "URL" entry.
std::vector<std::string> Indexed(const TIniSection &section, const std::string &key) {
  std::vector<std::string> values;
  for (int i = 0;; ++i) {
    bool found = false;
    for (const auto &[name, value] : section.Values)
      if (rtl::SameText(name, key + std::to_string(i))) {
        values.push_back(value);
        found = true;
        break;
      }
    if (!found)
      return values;
  }
}

// The columns of the database's tables, by table name (upper case as stored).
class TDatabaseColumns {
public:
  // The connection is opened here, so an object that exists has had its Open succeed; a failure
  // leaves the constructor as an exception and no object is made.
  explicit TDatabaseColumns(const std::string &database) {
    firebird::TConnectParams params;
    params.Database = database;
    params.User = "SYSDBA";
    FConnection = std::make_unique<firebird::TConnection>(params);
    FConnection->Open();
  }

  // Columns come in table order. The table name is compared exactly as the system tables store it,
  // and a name they don't hold gives an empty list rather than an error.
  std::vector<runtime::TDBFieldInfo> Fields(const std::string &table) {
    firebird::TTransaction transaction(*FConnection);
    std::vector<runtime::TDBFieldInfo> fields;
    {
      // A column's type is stored with its domain, hence the join through RDB$FIELD_SOURCE. TRIM
      // removes the padding of the system tables' fixed-length names, which would spoil later
      // comparisons. The inner block ends this statement before the key query starts on the same
      // transaction.
      firebird::TStatement columns(
          transaction,
          "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
          "COALESCE(F.RDB$FIELD_SCALE, 0) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
          "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION");
      columns.SetString(0, table);
      columns.Execute();
      while (columns.Fetch()) {
        runtime::TDBFieldInfo field;
        // The three names start out equal. The project file may later replace Name, while SQLName
        // keeps the column's own name for the key match below and for the per-column settings.
        field.Name = field.SQLName = field.ThirdText = columns.AsString(0);
        field.DataType = static_cast<uint8_t>(GenericTypeOfColumn(
            int(columns.AsInt64(1)), int(columns.AsInt64(2)), int(columns.AsInt64(3)), field.Name));
        fields.push_back(std::move(field));
      }
    }
    firebird::TStatement keys(transaction,
                              "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S "
                              "ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE C.RDB$RELATION_NAME = ? AND "
                              "C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
    keys.SetString(0, table);
    keys.Execute();
    // A primary key over several columns gives one row per column, so each of them is marked.
    while (keys.Fetch()) {
      const std::string key = keys.AsString(0);
      for (runtime::TDBFieldInfo &field : fields)
        if (field.SQLName == key)
          field.IsKeyField = true;
    }
    return fields;
  }

  // Every row of the table, each column as text (NULL as empty).
  std::vector<std::vector<std::string>> Rows(const std::string &table) {
    // Quoting lets names with blanks or reserved words through, and an embedded quote is doubled.
    // It also makes the name case-sensitive, so the caller must pass it as stored.
    std::string quoted = "\"";
    for (char c : table)
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    firebird::TTransaction transaction(*FConnection);
    firebird::TStatement rows(transaction, "SELECT * FROM " + quoted);
    rows.Execute();
    std::vector<std::vector<std::string>> result;
    while (rows.Fetch()) {
      std::vector<std::string> row;
      // In the result a NULL can't be told from an empty text. The inner list has one entry per
      // selected column, so positions stay aligned.
      for (int i = 0; i < rows.ColumnCount(); ++i)
        row.push_back(rows.IsNull(i) ? std::string() : rows.AsString(i));
      result.push_back(std::move(row));
    }
    return result;
  }

private:
  std::unique_ptr<firebird::TConnection> FConnection;
};

} // namespace

// Firebird keeps NUMERIC and DECIMAL columns as scaled integers with a negative scale. A
// NUMERIC(9,2) arrives as type 8 with scale -2 and gives 7, while a plain INTEGER with scale 0
// gives 2. A column type not listed gets 1, the same code as CHAR.
int32_t GenericTypeOfColumn(int fieldType, int subType, int scale, const std::string &name) {
  switch (fieldType) {
  case 7: return scale < 0 ? 7 : 3;   // SMALLINT
  case 8: return scale < 0 ? 7 : 2;   // INTEGER
  case 16: return scale < 0 ? 7 : 4;  // BIGINT
  case 10: return 5;                  // FLOAT
  case 27: return 6;                  // DOUBLE PRECISION
  case 12: return 9;                  // DATE
  case 13: return 11;                 // TIME
  case 35: return 10;                 // TIMESTAMP
  case 23: return 0;                  // BOOLEAN
  case 14:                            // CHAR
  case 37:                            // VARCHAR
    return rtl::SameText(name, "BRN$GUID") ? 15 : 1;
  case 261: return subType == 1 ? 17 : 18; // BLOB: text or binary
  default: return 1;
  }
}

TCatalogInput ReadCatalogProjectFile(const std::string &projectFile, const std::string &projectName) {
  const std::vector<TIniSection> sections = ParseIni(rtl::ReadFileBytes(projectFile));
  const fs::path folder = fs::path(projectFile).parent_path();
  TCatalogInput input;
  input.ProjectName = projectName;
  input.Title = projectName;
  // The database is opened by the first table that needs its columns.
  std::string databaseFile;
  std::unique_ptr<TDatabaseColumns> database;
  // Gives null when the options name no database; the table is then still added, without fields or
  // rows. Once made, the same connection serves the later tables.
  auto columns = [&]() -> TDatabaseColumns * {
    if (!database && !databaseFile.empty())
      database = std::make_unique<TDatabaseColumns>(databaseFile);
    return database.get();
  };
  // This pass must finish before the next one, since an "Options" section may stand after the
  // tables in the file.
  for (const TIniSection &section : sections) {
    if (rtl::SameText(section.Name, "Options")) {
      // The options are also passed on as raw texts, including those that are interpreted just
      // below.
      for (const auto &[key, value] : section.Values)
        input.Options[key] = value;
      input.VappType = runtime::VappTypeOf(section.Int("VappType", 3));
      input.Title = section.Get("Title", projectName);
      input.BaseURL = section.Get("BaseURL");
      input.RootDirectory = section.Get("RootDirectory");
      input.Background.Color = section.Get("BackgroundColor", input.Background.Color);
      input.ThemeName = section.Get("Theme");
      const std::string file = section.Get("Database");
      if (!file.empty()) {
        input.HasDatabase = input.HasDatabaseAddress = true;
        input.Address.DBDriverID = "firebird";
        // This address goes into the catalog, while databaseFile is what the build itself opens.
        // Without "DatabaseConnection" the address is the "Database" text as written, not the
        // resolved path.
        input.Address.DBConnectionString = section.Get("DatabaseConnection", file);
        input.Address.DBUserID = section.Get("DatabaseUser");
        input.Address.DBCharSet = section.Get("DatabaseCharSet", "UTF8");
        // The path is taken relative to the project's folder and ".." steps are folded: the folder
        // "a/b" with "../c.fdb" gives "a/c.fdb". An absolute path replaces the folder, as the path
        // operator "/" defines.
        databaseFile = (folder / file).lexically_normal().string();
      }
    } else if (rtl::SameText(section.Name, "MIMETypes")) {
      for (const auto &[extension, type] : section.Values)
        input.MIMETypes.push_back({type, extension});
    }
  }
  for (const TIniSection &section : sections) {
    // The kinds are tried in turn, and a section whose name fits none of them adds nothing here.
    if (std::string name = ItemName(section, "Page"); !name.empty()) {
      runtime::TPageData page;
      page.Name = name;
      page.State = section.Get("State");
      page.Params = section.Get("Params");
      page.WebDocName = section.Get("WebDocName");
      page.Title = section.Get("Title");
      page.Description = section.Get("Description");
      page.URLs = Indexed(section, "URL");
      page.URLParams = Indexed(section, "URLParams");
      input.Pages.push_back(std::move(page));
    } else if (std::string table = ItemName(section, "Table"); !table.empty()) {
      TCatalogTable item;
      item.Data.Name = table;
      // Firebird stores unquoted names in upper case and Fields compares exactly, so the default
      // is the upper-case name. A table created with a quoted mixed-case name needs its "SQLName"
      // given.
      item.Data.SQLName = section.Get("SQLName", rtl::UpperCase(table));
      item.Data.ThirdText = item.Data.SQLName;
      item.Data.ConnectorID = section.Get("Description");
      item.KindField = section.Int("Kind");
      item.Published = section.Flag("Published");
      if (TDatabaseColumns *database = columns()) {
        item.Data.Fields = database->Fields(item.Data.SQLName);
        // Row contents are read just for tables of kind 1 or published ones; the others contribute
        // their columns alone.
        if (item.KindField == 1 || item.Published)
          item.Rows = database->Rows(item.Data.SQLName);
      }
      // The project's definition of each column: its logical name, its
      // generic type where the column's own type says less (a picture, a
      // linked document) and the folder of a linked type's files.
      for (runtime::TDBFieldInfo &field : item.Data.Fields) {
        field.FifthText = section.Get("Default." + field.SQLName);
        field.Name = section.Get("Field." + field.SQLName, field.SQLName);
        // The fallback is -1 because 0 is a valid type code, the one a BOOLEAN column gets. A
        // missing or out-of-range value leaves the type derived from the database.
        const int32_t type = section.Int("Type." + field.SQLName, -1);
        if (type >= 0 && type <= 27)
          field.DataType = static_cast<uint8_t>(type);
        field.BlobFolder = section.Get("Path." + field.SQLName);
        // A media field's caching: by browsers (as stored: 0 cache, 1 do
        // not cache, 2 automatic) and by the server (seconds; 0 never).
        const int32_t cacheStyle = section.Int("CacheStyle." + field.SQLName, -1);
        if (cacheStyle >= 0 && cacheStyle <= 2)
          field.BrowserCacheStyle = runtime::CacheStyleFromStored(cacheStyle);
        // A missing, zero or negative number of seconds switches server caching off.
        field.ServerCacheFreq = section.Int("ServerCache." + field.SQLName);
        field.AllowServerCaching = field.ServerCacheFreq > 0;
      }
      input.Tables.push_back(std::move(item));
    } else if (std::string query = ItemName(section, "Query"); !query.empty()) {
      TCatalogQuery item;
      item.Data.Name = query;
      item.Data.SQLName = query;
      item.Data.ConnectorID = section.Get("Description");
      item.SQL = section.Get("SQL");
      // The extension block: the text as written and the text with the
      // system columns the run time runs (the same text when the query
      // adds none).
      item.Data.ExtensionBlock = {"[$QEB_FULLSQL]", "Count=1", "0=" + item.SQL, "[$QEB_SYSTEMSQL]", "Count=1",
                                  "0=" + section.Get("SystemSQL", item.SQL)};
      item.KindField = section.Int("Kind");
      input.Queries.push_back(std::move(item));
    } else if (std::string form = ItemName(section, "Form"); !form.empty()) {
      runtime::TWebDocumentData document;
      document.Name = form;
      document.ConnectorID = section.Get("Description");
      document.DataConnectorID = section.Get("DataSource");
      input.Documents.push_back(std::move(document));
    } else if (std::string report = ItemName(section, "Report"); !report.empty()) {
      runtime::TWebDocumentData document;
      document.IsReport = true;
      document.Name = report;
      document.ConnectorID = section.Get("Description");
      document.DataConnectorID = section.Get("DataSource");
      input.Documents.push_back(std::move(document));
    } else if (std::string connector = ItemName(section, "Connector"); !connector.empty()) {
      TCatalogConnectorType type;
      type.ClassName = section.Get("TypeClass", "TDatabaseServiceConnectorType");
      type.DisplayName = section.Get("TypeName");
      type.TypeID = section.Get("TypeID");
      type.MultiInstance = section.Flag("MultiInstance");
      // Connectors with equal TypeIDs, ignoring case, share one type entry, and the first
      // section's class and display names stand for it. When none matches, index equals the list's
      // size, which is exactly where the new entry lands, so c.Type is valid either way.
      size_t index = 0;
      while (index < input.ConnectorTypes.size() && !rtl::SameText(input.ConnectorTypes[index].TypeID, type.TypeID))
        ++index;
      if (index == input.ConnectorTypes.size())
        input.ConnectorTypes.push_back(type);
      TCatalogConnector c;
      c.Type = index;
      c.ID = connector;
      c.ClassName = section.Get("Class", "TDatabaseServiceConnector");
      c.UnitName = section.Get("Unit");
      c.ReadableID = section.Get("ReadableID", connector);
      c.DisplayName = section.Get("DisplayName", connector);
      c.IsDatabase = section.Flag("Database");
      c.DriverID = section.Get("Driver");
      c.DBName = section.Get("DBName");
      c.Location = section.Get("Location");
      c.UserName = section.Get("User");
      c.ConnectionString = section.Get("ConnectionString");
      c.CharSet = section.Get("CharSet");
      input.Connectors.push_back(std::move(c));
    }
  }
  // A document has a generated class when the project's items name it a
  // form or report and its source and design lie beside the project file.
  std::vector<std::string> classes;
  // The value is trimmed before conversion because ParseIni keeps blanks after the "=". A text
  // that is no number becomes -1 and is passed over.
  for (const TIniSection &section : sections)
    if (rtl::SameText(section.Name, "Items"))
      for (const auto &[name, kind] : section.Values)
        if (const int value = rtl::StrToIntDef(rtl::Trim(kind), -1); value == 2 || value == 3)
          classes.push_back(name);
  // With an error code, a missing design file or a folder that can't be opened doesn't throw here;
  // the document then counts as having no class.
  std::error_code error;
  for (const runtime::TWebDocumentData &document : input.Documents) {
    bool coded = false;
    if (std::any_of(classes.begin(), classes.end(),
                    [&](const std::string &name) { return rtl::SameText(name, document.Name); }) &&
        fs::is_regular_file(folder / (document.Name + ".dfm"), error))
      for (const auto &entry : fs::directory_iterator(folder, error))
        if (entry.path().stem().string() == document.Name && entry.is_regular_file(error) &&
            loaders::LanguageOfFile(entry.path().string()) >= 0)
          coded = true;
    if (!coded)
      input.DocumentsWithoutClass.push_back(document.Name);
  }
  return input;
}

} // namespace bravel::compiler::codegen
