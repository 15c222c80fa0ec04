// The built BRNUDF.so as the engine sees it: its exports against the
// declaration script, and the functions declared in a database and called
// through isql-fb by the embedded engine.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/firebird/EmbeddedEngine.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> DeclaredEntryPoints() {
  std::string script = ReadText(BRNUDF_SCRIPT);
  std::regex entry("ENTRY_POINT '([A-Za-z0-9_]+)' MODULE_NAME 'BRNUDF'");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), entry); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// A Firebird root folder of this test process whose UdfAccess allows only
// its own UDF folder, holding a fresh copy of the library.
class TUdfEngine {
public:
  TUdfEngine() {
    FBase = fs::path(BRAVEL_BINARY_DIR) / "temp" / "udf" / ("engine-" + std::to_string(getpid()));
    fs::remove_all(FBase);
    fs::path root = FBase / "root";
    fs::create_directories(root / "UDF");
    WriteText(root / "firebird.conf", "ServerMode = SuperClassic\nUdfAccess = Restrict " + (root / "UDF").string() + "\n");
    bravel::firebird::PrepareRootFolder(root.string());
    fs::copy_file(BRNUDF_LIBRARY, root / "UDF" / "BRNUDF.so", fs::copy_options::overwrite_existing);
    fs::create_directories(FBase / "lock");
    fs::create_directories(FBase / "tmp");
    fs::create_directories(FBase / "db");
  }
  ~TUdfEngine() {
    std::error_code ignored;
    fs::remove_all(FBase, ignored);
  }
  TUdfEngine(const TUdfEngine &) = delete;
  TUdfEngine &operator=(const TUdfEngine &) = delete;

  fs::path Base() const { return FBase; }
  std::string Database() const { return (FBase / "db" / "udf.fdb").string(); }

  // Starts isql-fb on a script, its output into a file; answers the child.
  pid_t StartIsql(const fs::path &script, const fs::path &output) const {
    std::vector<std::string> env = {"FIREBIRD=" + (FBase / "root").string(), "FIREBIRD_LOCK=" + (FBase / "lock").string(),
                                    "FIREBIRD_TMP=" + (FBase / "tmp").string(), "LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"};
    std::vector<char *> envp;
    for (std::string &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "isql-fb", quiet = "-q", input = "-i", scriptPath = script.string();
    std::vector<char *> argv = {program.data(), quiet.data(), input.data(), scriptPath.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    int error = posix_spawnp(&child, "isql-fb", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
  }

  static int Wait(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string RunIsql(const std::string &name, const std::string &script, bool succeeds = true) const {
    fs::path input = FBase / (name + ".sql"), output = FBase / (name + ".out");
    WriteText(input, script);
    int code = Wait(StartIsql(input, output));
    EXPECT_EQ(code == 0, succeeds) << name;
    return ReadText(output);
  }

  std::string Connect() const { return "CONNECT '" + Database() + "' USER 'SYSDBA';\n"; }

  void CreateDatabase() const {
    std::string script = "CREATE DATABASE '" + Database() + "' USER 'SYSDBA';\n" + ReadText(BRNUDF_SCRIPT) + "\nCOMMIT;\n";
    EXPECT_EQ(RunIsql("create", script), "");
  }

private:
  fs::path FBase;
};

} // namespace

TEST(BRNUDFLibrary, ExportsExactlyTheDeclaredEntryPoints) {
  std::vector<std::string> names = DeclaredEntryPoints();
  EXPECT_EQ(names.size(), 149u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  void *library = dlopen(BRNUDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string &name : names)
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  // The frame stays private: the engine sees the entry points only.
  EXPECT_EQ(dlsym(library, "_ZN6bravel3udf10ResultTextEPKcPcm"), nullptr);
  dlclose(library);
}

TEST(BRNUDFLibrary, DeclaredInADatabaseTheCasesGiveTheExpectedOutput) {
  TUdfEngine engine;
  engine.CreateDatabase();
  std::string output = engine.RunIsql("cases", engine.Connect() + ReadText(fs::path(BRAVEL_TEST_DATA) / "cases.sql"));
  EXPECT_EQ(output, ReadText(fs::path(BRAVEL_TEST_DATA) / "cases.expected"));
}

TEST(BRNUDFLibrary, RefusesAModuleOutsideTheAllowedFolder) {
  TUdfEngine engine;
  engine.CreateDatabase();
  fs::path outside = engine.Base() / "elsewhere";
  fs::create_directories(outside);
  fs::copy_file(BRNUDF_LIBRARY, outside / "BRNUDF.so");
  std::string output = engine.RunIsql(
      "outside", engine.Connect() + "DECLARE EXTERNAL FUNCTION OUTSIDE_UPCASE CSTRING(10) RETURNS CSTRING(10) ENTRY_POINT "
                                    "'UpCase' MODULE_NAME '" + (outside / "BRNUDF").string() + "';\nCOMMIT;\n"
                                    "SELECT OUTSIDE_UPCASE('a') FROM RDB$DATABASE;\n",
      false);
  EXPECT_NE(output.find("is not allowed by server configuration"), std::string::npos) << output;
}

TEST(BRNUDFLibrary, ParallelSessionsGiveTheSameResultsAsOne) {
  TUdfEngine engine;
  engine.CreateDatabase();
  // Text and timestamp results over a generated table, folded into sums so
  // that any mixed-up buffer shows.
  std::string script = engine.Connect() + R"(SET LIST ON;
SELECT COUNT(*) ROWS_SEEN,
       SUM(MOD(HASH(UPCASE('row ' || N.I || ' of the table')), 1000000)) UPPER_SUM,
       SUM(MOD(HASH(PROPERCASE('some text ' || N.I)), 1000000)) PROPER_SUM,
       SUM(MOD(HASH(REPLACESTRING('a-b-c-' || N.I, '-', '::')), 1000000)) REPLACE_SUM,
       SUM(DATEDIFF(DAY FROM TIMESTAMP '2000-01-01' TO ADDMONTH(TIMESTAMP '2000-01-31 12:00', N.I))) ADDMONTH_SUM,
       SUM(DATEDIFF(SECOND FROM TIMESTAMP '2000-01-01' TO STRIPTIME(DATEADD(N.I HOUR TO TIMESTAMP '2000-01-01')))) STRIP_SUM,
       SUM(CHAR_LENGTH(DATEFORMAT(DATEADD(N.I DAY TO TIMESTAMP '2000-01-01'), 0, 'Long Date'))) FORMAT_SUM
  FROM (SELECT A.I * 100 + B.I I
          FROM (WITH RECURSIVE R AS (SELECT 0 I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM R WHERE I < 99)
                SELECT I FROM R) A
         CROSS JOIN (WITH RECURSIVE R AS (SELECT 0 I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM R WHERE I < 99)
                SELECT I FROM R) B) N;
)";
  std::string single = engine.RunIsql("single", script);
  ASSERT_NE(single.find("ROWS_SEEN                       10000"), std::string::npos) << single;
  fs::path input = engine.Base() / "parallel.sql";
  WriteText(input, script);
  std::vector<pid_t> children;
  for (int i = 0; i < 8; ++i)
    children.push_back(engine.StartIsql(input, engine.Base() / ("parallel-" + std::to_string(i) + ".out")));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(TUdfEngine::Wait(children[size_t(i)]), 0) << i;
    EXPECT_EQ(ReadText(engine.Base() / ("parallel-" + std::to_string(i) + ".out")), single) << i;
  }
  // The engine still answers afterwards.
  EXPECT_NE(engine.RunIsql("after", engine.Connect() + "SET LIST ON;\nSELECT UPCASE('still up') S FROM RDB$DATABASE;\n")
                .find("STILL UP"),
            std::string::npos);
}
