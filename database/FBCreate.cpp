// The Firebird driver's new databases and the upgrade of their standard
// objects: the storage table, the declarations of the function library and
// the storage of GUID columns.
#include "database/DBFireBird_IBO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/FBScript.h"
#include "database/FBStorage.h"
#include "database/FBTableExtensionBlock.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace fs = std::filesystem;

namespace {

// Creates Firebird databases and brings the standard objects of existing ones up to date. Creation
// closes the current connection, builds the storage table and function declarations through one
// script, and reopens the database under its final name. The function declarations come from a
// script file whose place can be set for the process, adapted to the database's character set.
// Upgrading GUID columns rewrites the table descriptions and drops the triggers first, then
// redeclares the functions, then makes the triggers again, because the engine refuses to drop a
// function that is in use.
constexpr int RobotDatabaseClosing = 5220;
constexpr int RobotDatabaseOpened = 5221;

// Set is kept apart from File so that readers can tell a chosen path from none. Lock guards both,
// since they must change as a pair.
struct TScriptFileSetting {
  std::mutex Lock;
  bool Set = false;
  std::string File;
};

// The static is made on the first call, which C++ guarantees happens once even when threads race
// for it.
TScriptFileSetting &ScriptFileSetting() {
  static TScriptFileSetting setting;
  return setting;
}

// Shows a wait message for a scope and hides it on leaving, also when an exception passes. Copying
// is forbidden because a copy would hide the message a second time.
class TWait {
public:
  explicit TWait(const char *text) : FShown(DatabaseServices().ShowWaitMessage(text)) {}
  ~TWait() {
    if (FShown)
      DatabaseServices().HideWaitMessage(true);
  }
  TWait(const TWait &) = delete;
  TWait &operator=(const TWait &) = delete;

private:
  // What ShowWaitMessage answered; on false the destructor leaves the message display alone.
  bool FShown;
};

// Sets the flag for a scope; cleared on every path.
class TInternalScript {
public:
  explicit TInternalScript(bool &flag) : FFlag(flag) { FFlag = true; }
  // The flag goes to false, not back to its earlier value, so two of these scopes must not be
  // nested on one flag.
  ~TInternalScript() { FFlag = false; }
  TInternalScript(const TInternalScript &) = delete;
  TInternalScript &operator=(const TInternalScript &) = delete;

private:
  bool &FFlag;
};

// The statements of the four GUID functions the data access and the
// triggers call. The module is the library's name in the engine's UDF
// folder.
struct TGUIDFunction {
  const char *Name;
  const char *Declaration;
};

// The declarations carry no closing semicolon because ExecuteStatement sends them singly and not
// as part of a script.
const TGUIDFunction GUIDFunctions[] = {
    {"GENERATEGUIDEX", "DECLARE EXTERNAL FUNCTION GENERATEGUIDEX RETURNS CHAR(16) CHARACTER SET OCTETS ENTRY_POINT "
                       "'GenerateGUIDEx' MODULE_NAME 'BRNUDF'"},
    {"STRINGTOGUID", "DECLARE EXTERNAL FUNCTION STRINGTOGUID CSTRING(38) RETURNS CHAR(16) CHARACTER SET OCTETS "
                     "ENTRY_POINT 'StringToGUID' MODULE_NAME 'BRNUDF'"},
    {"GUIDTOSTRING", "DECLARE EXTERNAL FUNCTION GUIDTOSTRING CHAR(16) CHARACTER SET OCTETS RETURNS CSTRING(38) "
                     "ENTRY_POINT 'GUIDToString' MODULE_NAME 'BRNUDF'"},
    {"EQUALGUIDS", "DECLARE EXTERNAL FUNCTION EQUALGUIDS CHAR(152) CHARACTER SET OCTETS, CHAR(152) CHARACTER SET "
                   "OCTETS RETURNS SMALLINT BY VALUE ENTRY_POINT 'EqualGUIDs' MODULE_NAME 'BRNUDF'"},
};

// Kept out of the table above because UpgradeGUIDColumns drops and declares this one again even
// when it is already there, while the others are declared just when missing.
constexpr const char *GenerateGUIDDeclaration =
    "DECLARE EXTERNAL FUNCTION GENERATEGUID RETURNS CSTRING(36) ENTRY_POINT 'GenerateGUID' MODULE_NAME 'BRNUDF'";

bool Contains(const std::vector<std::string> &names, const std::string &name) {
  for (const std::string &candidate : names)
    if (foundation::IsSameText(candidate, name))
      return true;
  return false;
}

// The word after "DECLARE EXTERNAL FUNCTION" at the start of a statement,
// upper-cased; empty for any other statement.
std::string DeclaredFunction(const std::string &statement) {
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < 4 && i < statement.size()) {
    while (i < statement.size() && std::isspace(static_cast<unsigned char>(statement[i])))
      ++i;
    size_t start = i;
    while (i < statement.size() && !std::isspace(static_cast<unsigned char>(statement[i])))
      ++i;
    if (i > start)
      words.push_back(statement.substr(start, i - start));
  }
  if (words.size() < 4 || !foundation::IsSameText(words[0], "DECLARE") ||
      !foundation::IsSameText(words[1], "EXTERNAL") || !foundation::IsSameText(words[2], "FUNCTION"))
    return {};
  std::string name = words[3];
  // A quoted name keeps its case and loses its quotes, as the catalog stores it: "Foo" gives Foo,
  // while an unquoted Foo gives FOO.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return name.substr(1, name.size() - 2);
  return rtl::UpperCase(name);
}

// The text from "ENTRY_POINT" to the end of the statement.
std::string ExternalPart(const std::string &statement) {
  // The search runs on an upper-cased copy but the cut is made in the original, so the quoted
  // entry point and module names keep their case.
  size_t at = rtl::UpperCase(statement).find("ENTRY_POINT");
  return at == std::string::npos ? std::string() : statement.substr(at);
}

// Links the finished file in under the path, refusing to replace a file
// there; the aside file goes either way.
void MoveInPlace(const std::string &aside, const std::string &path, bool replace) {
  std::error_code error;
  if (replace) {
    rtl::RenameFile(aside, path, error);
  } else if (::link(aside.c_str(), path.c_str()) != 0) {
    // link fails when the path exists, so the check and the placing are one step and a file that
    // appears meanwhile is not overwritten.
    int code = errno;
    // errno was saved first because removing the file may change it.
    fs::remove(aside, error);
    if (code == EEXIST)
      throw rtl::Exception(rtl::Format(msg::DatabaseFileExists, path));
    throw rtl::Exception(rtl::Format(msg::CannotPlaceDatabase, path, std::strerror(code)));
  } else {
    // After the link both names lead to the same file, so removing the aside name leaves the
    // database under its path.
    fs::remove(aside, error);
    return;
  }
  // Reached from the replacing branch alone; the other two throw or return.
  if (error) {
    std::error_code ignored;
    fs::remove(aside, ignored);
    throw rtl::Exception(rtl::Format(msg::CannotPlaceDatabase, path, error.message()));
  }
}

} // namespace

// An empty name takes the setting back, and FunctionLibraryScriptFile searches the folders again.
void SetFunctionLibraryScriptFile(const std::string &fileName) {
  std::lock_guard lock(ScriptFileSetting().Lock);
  ScriptFileSetting().Set = !fileName.empty();
  ScriptFileSetting().File = fileName;
}

// Answers the set path first, unchecked, then looks in the system folder, and last returns a path
// there even if no such file exists. FunctionLibraryLines then cannot open it and gives no lines.
std::string FunctionLibraryScriptFile() {
  {
    std::lock_guard lock(ScriptFileSetting().Lock);
    if (ScriptFileSetting().Set)
      return ScriptFileSetting().File;
  }
  std::error_code error;
  for (const char *name : {"/BRNUDF.SQL", "/BRNUDF.sql"}) {
    std::string candidate = foundation::SystemFolder() + name;
    // The overload with an error code does not throw, so a folder that cannot be read counts as
    // having no script.
    if (fs::is_regular_file(candidate, error))
      return candidate;
  }
#ifdef BRAVEL_BRNUDF_SCRIPT
  // Run from the build tree: the library's own script.
  if (fs::is_regular_file(BRAVEL_BRNUDF_SCRIPT, error))
    return BRAVEL_BRNUDF_SCRIPT;
#endif
  return foundation::SystemFolder() + "/BRNUDF.SQL";
}

namespace {

// The most bytes one character takes in the character set.
int BytesPerCharacter(const std::string &characterSet) {
  // Just these two sets count as multi-byte here; for the rest the answer is 1, and FitTextTypes
  // returns their lines unchanged.
  if (foundation::IsSameText(characterSet, "UTF8"))
    return 4;
  if (foundation::IsSameText(characterSet, "UNICODE_FSS"))
    return 3;
  return 1;
}

// A text type wider than Firebird's 32765 bytes in a database of a
// multi-byte character set keeps its width as bytes: the functions and the
// storage work on the bytes anyway.
std::string FitTextTypes(std::string line, int bytesPerCharacter) {
  if (bytesPerCharacter <= 1)
    return line;
  for (const char *type : {"CSTRING(", "VARCHAR("}) {
    size_t at = 0;
    // Upper-casing the copy finds the type in either case, and moving on to the closing bracket
    // each time handles several types on one line.
    while ((at = rtl::UpperCase(line).find(type, at)) != std::string::npos) {
      size_t open = at + std::strlen(type), close = line.find(')', open);
      if (close == std::string::npos)
        break;
      int width = std::atoi(line.substr(open, close - open).c_str());
      std::string rest = rtl::UpperCase(line.substr(close + 1));
      // A type that already names its character set is left alone, since a second clause would be
      // a syntax error.
      bool hasSet = rtl::Trim(rest).rfind("CHARACTER SET", 0) == 0;
      // The two types have different limits. In UTF8, CSTRING(8191) needs 32764 bytes and stays,
      // while CSTRING(8192) needs 32768 and is marked. VARCHAR is marked from 1024 characters on,
      // although VARCHAR(1024) needs just 4096 bytes.
      bool wide = std::string(type) == "VARCHAR(" ? width >= 1024 : width * bytesPerCharacter > 32765;
      if (wide && !hasSet)
        line.insert(close + 1, " CHARACTER SET NONE");
      at = close;
    }
  }
  return line;
}

} // namespace

// Gives the script with line ends stripped and types fitted. A script that cannot be opened gives
// an empty list and no error, so the callers carry on without the library.
std::vector<std::string> TDBFireBird_IBO::FunctionLibraryLines(const std::string &characterSet) {
  std::vector<std::string> lines;
  std::ifstream file(FunctionLibraryScriptFile(), std::ios::binary);
  if (!file)
    return lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(FitTextTypes(line, BytesPerCharacter(characterSet)));
  }
  return lines;
}

std::vector<std::string> TDBFireBird_IBO::DeclaredFunctionNames() {
  std::vector<std::string> names;
  firebird::TStatement statement(*Transaction(), "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS");
  statement.Execute();
  // Catalog names are blank-padded CHAR values, so they are trimmed before they are compared.
  while (statement.Fetch())
    names.push_back(rtl::Trim(statement.AsString(0)));
  return names;
}

// Committing makes a declaration take effect for the next statement, and the retaining form keeps
// the same transaction usable.
void TDBFireBird_IBO::ExecuteStatement(const std::string &sql) {
  firebird::TStatement statement(*Transaction(), sql);
  statement.Execute();
  Transaction()->CommitRetaining();
}

// Leaves the driver connected to the new database with fresh storage. When creation fails, the
// driver stays closed, without transaction or storage, and the earlier connection is not reopened.
void TDBFireBird_IBO::CreateDatabase(bool withStoreTable, const std::string &characterSet) {
  TWait wait(msg::CreatingNewDatabase);
  std::string server, path;
  SplitServerPath(Address().GetFullPath(), server, path);
  bool local = IsFileDatabase() && server.empty();
  path = GetConnectionText();
  std::error_code error;
  // Refuses early, before the current connection is closed. MoveInPlace tests again at the end,
  // for a file that turned up in between.
  if (local && fs::exists(path, error) && !ReplaceExisting)
    throw rtl::Exception(rtl::Format(msg::DatabaseFileExists, path));

  // A local database is made beside its place and moved there once it is
  // complete, so a failure leaves no half-made file and replacing keeps the
  // old one until the new one is whole.
  std::string aside = local ? path + ".new-" + std::to_string(::getpid()) : path;
  // A process that once had the same number may have left a file of this name.
  if (local)
    fs::remove(aside, error);
  // Storage and transaction are let go before the connection they work through is closed.
  SetStorage(nullptr);
  FTransaction.reset();
  if (FConnection && FConnection->IsOpen()) {
    if (SendsNotices())
      DatabaseServices().SendRobotEvent(RobotDatabaseClosing);
    FConnection->Close();
  }
  FConnection = BuildConnection(characterSet);
  FConnection->Params().Database = aside;
  try {
    FConnection->Create();
    FTransaction = std::make_unique<firebird::TTransaction>(*FConnection, true);
    std::unique_ptr<TSQLScript> script = CreateScript(msg::InitialisingNewDatabase);
    if (withStoreTable) {
      const std::string &table = Database().StorageTable();
      script->Add("CREATE TABLE \"" + table + "\" ");
      script->Add("(");
      // Pads the quoted name to 15 characters, so "ID" with its quotes gets 11 blanks; a longer
      // name keeps its length but must then bring its own gap. The last column goes without a
      // comma.
      auto column = [&](const std::string &name, const std::string &type, bool last = false) {
        std::string quoted = "\"" + name + "\"";
        quoted.resize(std::max<size_t>(quoted.size(), 15), ' ');
        script->Add("  " + quoted + FitTextTypes(type, BytesPerCharacter(characterSet)) + (last ? "" : ","));
      };
      // In a UTF8 or UNICODE_FSS database FitTextTypes marks a column of this width CHARACTER SET
      // NONE, so its 1024 then counts bytes.
      column("ID", "VARCHAR(1024)");
      for (int i = 1; i <= 5; ++i)
        column("Data" + std::to_string(i), "BLOB SUB_TYPE 0 SEGMENT SIZE 32000");
      for (int i = 1; i <= 5; ++i)
        column("Link" + std::to_string(i), "VARCHAR(1024)");
      column("Created", "TIMESTAMP");
      column("Modified", "TIMESTAMP");
      column("Description", "VARCHAR(1024)");
      column("Size", "INTEGER");
      for (int i = 0; i <= 9; ++i)
        column("tf" + std::to_string(i), "VARCHAR(1024)");
      column("Memo", "BLOB SUB_TYPE 0 SEGMENT SIZE 32000", true);
      script->Add(");");
      script->Add(StorageKeyIndexSQL(table) + ";");
    }
    // Databases of another kind get no function declarations.
    if (Database().Kind() == "BVD")
      for (const std::string &line : FunctionLibraryLines(characterSet))
        script->Add(line);
    if (script->Count() > 0) {
      TInternalScript internal(InternalScript);
      RunScript(*script, false, false);
    }
    // The file may move under its final name once nothing holds it open, so the transaction ends
    // first and then the connection.
    FTransaction.reset();
    FConnection->Close();
    if (local)
      MoveInPlace(aside, path, ReplaceExisting);
  } catch (...) {
    FTransaction.reset();
    if (FConnection->IsOpen())
      FConnection->Close();
    // For a database that is not local, aside equals path, so nothing is removed there.
    if (local)
      fs::remove(aside, error);
    // Takes the aside name out of the parameters, so that a later open goes to the real path.
    FConnection->Params().Database = path;
    throw;
  }
  FConnection->Params().Database = path;
  FConnection->Open();
  FTransaction = std::make_unique<firebird::TTransaction>(*FConnection, true);
  if (SendsNotices())
    DatabaseServices().SendRobotEvent(RobotDatabaseOpened);
  CreateStorage();
}

// Lends ReplaceExisting the caller's choice for one call and puts the old value back on success
// and on failure alike.
void TDBFireBird_IBO::CreateNewDatabase(bool withStoreTable, const std::string &characterSet, bool replace) {
  bool saved = ReplaceExisting;
  ReplaceExisting = replace;
  try {
    CreateDatabase(withStoreTable, characterSet);
  } catch (...) {
    ReplaceExisting = saved;
    throw;
  }
  ReplaceExisting = saved;
}

void TDBFireBird_IBO::RebuildStandardObjects() {
  TWait wait(msg::UpdatingDatabase);
  std::unique_ptr<TSQLScript> script = CreateScript(msg::RebuildStandardObjectsScript);
  std::vector<std::string> lines =
      Database().Kind() == "BVD" ? FunctionLibraryLines(GetCharacterSet()) : std::vector<std::string>();
  if (!lines.empty()) {
    // Firebird 3 keeps its catalog read-only and refuses to drop a function
    // that triggers call, so a function the database already declares is
    // pointed at the library's entry point in place and only the others are
    // declared.
    std::vector<std::string> declared = DeclaredFunctionNames();
    // A declaration may run over several lines, so the lines are joined again before the text is
    // split into statements.
    std::string text;
    for (const std::string &line : lines)
      text += line + "\n";
    for (const std::string &statement : SplitFirebirdScript(text)) {
      std::string name = DeclaredFunction(statement);
      // ALTER EXTERNAL FUNCTION accepts a new entry point and module but no parameter list, so
      // just the part from ENTRY_POINT on is carried over.
      if (!name.empty() && Contains(declared, name))
        script->Add("ALTER EXTERNAL FUNCTION " + QuoteIdentifier(name) + " " + ExternalPart(statement) + ";");
      else
        script->Add(statement + ";");
    }
  }
  TInternalScript internal(InternalScript);
  RunScript(*script, false, true);
}

void TDBFireBird_IBO::DeclareGUIDFunctions() {
  std::vector<std::string> declared = DeclaredFunctionNames();
  for (const TGUIDFunction &function : GUIDFunctions)
    if (!Contains(declared, function.Name))
      ExecuteStatement(function.Declaration);
}

void TDBFireBird_IBO::UpgradeGUIDColumns() {
  foundation::TBRStringList names;
  GetTableNames(names, true, true);
  std::vector<std::string> tables;
  // System tables are left out, as their descriptions and triggers belong to the engine.
  for (int i = 0; i < names.Count(); ++i)
    if (names[i].compare(0, 4, "RDB$") != 0)
      tables.push_back(names[i]);

  for (const std::string &name : tables) {
    TDBTableDefinition definition(&Database(), name);
    LoadTableDefinition(definition, false, true);
    TFBTableExtensionBlock block;
    block.SetBlockText(ReadTableDescription(name));
    for (TDBFieldDefinition *field : definition.Fields) {
      int code = field->DataType->Code;
      // Sub type 1 is VARCHAR for text and INTEGER for an auto-number; neither is a GUID column.
      if ((code != fbtAutoNumber && code != fbtText) || field->Options->SubType == 1)
        continue;
      std::string fieldName = field->GetDBName();
      int variant = FBReadSubType(block, fieldName);
      // A size of 16 marks the binary form and selects GenerateGUIDEx. Variant 1 then becomes 8,
      // and variant 2 becomes 10; at other sizes 1 stays 1 and 2 becomes 9. Variants 8 to 10 match
      // neither test, so a second run leaves them as they are.
      bool octets = field->Options->Size == 16;
      if (variant == 1) {
        FBWriteSubType(block, fieldName, octets ? 8 : 1);
        FBWriteDefaultValue(block, fieldName, octets ? "GenerateGUIDEx()" : "GenerateGUID()");
      } else if (variant == 2) {
        FBWriteSubType(block, fieldName, octets ? 10 : 9);
      }
    }
    WriteTableDescription(name, block.GetBlockText());
    std::unique_ptr<TSQLScript> script = CreateScript(name);
    DropTriggersSQL(definition, *script);
    RunScript(*script, false, false);
  }

  // The triggers that called the functions are gone, so GENERATEGUID can be
  // declared again with the result it has now; the others only when missing.
  std::vector<std::string> declared = DeclaredFunctionNames();
  if (Contains(declared, "GENERATEGUID"))
    ExecuteStatement("DROP EXTERNAL FUNCTION GENERATEGUID");
  ExecuteStatement(GenerateGUIDDeclaration);
  // Of the table's functions just these two are looked after here; DeclareGUIDFunctions goes
  // through the full table.
  for (const TGUIDFunction &function : GUIDFunctions)
    if ((std::string(function.Name) == "GENERATEGUIDEX" || std::string(function.Name) == "EQUALGUIDS") &&
        !Contains(declared, function.Name))
      ExecuteStatement(function.Declaration);

  // The definitions are loaded afresh because the first pass changed the stored descriptions. The
  // list of tables is the one gathered at the start.
  for (const std::string &name : tables) {
    TDBTableDefinition definition(&Database(), name);
    LoadTableDefinition(definition, false, true);
    std::unique_ptr<TSQLScript> script = CreateScript(name);
    CreateTriggersSQL(definition, *script);
    if (script->Count() > 0)
      RunScript(*script, false, false);
  }
}

void TDBFireBird_IBO::UpgradeDatabase() {
  UpgradeGUIDColumns();
  // Skipped when no storage table is named or the named one does not exist in this database.
  if (!Database().StorageTable().empty() && RelationExists(Database().StorageTable()))
    EnsureStorageIndex(Database().StorageTable());
}

} // namespace bravel::database
