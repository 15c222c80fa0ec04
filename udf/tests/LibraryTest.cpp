// The built BRNUDF.so as the engine sees it: its exports against the
// declaration script, and the functions declared in a database and called
// through isql-fb by the embedded engine.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "udf/tests/UdfEngine.h"

using namespace bravel::udf::testing;

namespace {

// Checks the built library from outside, first by its exported symbols and then through the
// engine. The declaration script is the reference: this function pulls the entry point names from
// it for the symbol test, and TTestEngine creates its database from the same script. The engine
// tests then run SQL through isql-fb and compare whole outputs or look for an expected message.
std::vector<std::string> DeclaredEntryPoints() {
  std::string script = ReadText(BRNUDF_SCRIPT);
  // The pattern accepts exactly one space between the words, so a declaration laid out differently
  // is not found and shows up as a wrong count.
  std::regex entry("ENTRY_POINT '([A-Za-z0-9_]+)' MODULE_NAME 'BRNUDF'");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), entry); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

class TTestEngine : public TUdfEngine {
public:
  // The process number in the folder name keeps test processes that run at the same time out of
  // each other's files.
  TTestEngine()
      : TUdfEngine(BRNUDF_LIBRARY, fs::path(BRAVEL_BINARY_DIR) / "temp" / "udf" / ("engine-" + std::to_string(getpid()))) {
    EXPECT_EQ(CreateDatabase(BRNUDF_SCRIPT), "");
  }

  // A script that is meant to fail passes false, and then an exit code of zero counts as the
  // failure.
  std::string Run(const std::string &name, const std::string &script, bool succeeds = true) const {
    std::string output;
    EXPECT_EQ(RunIsql(name, script, output) == 0, succeeds) << name;
    return output;
  }
};

} // namespace

// The count is fixed, so a function added to the script needs a new number here. The mangled name
// checked at the end stands for ResultText(const char *, char *, unsigned long) and must follow
// that signature, because dlsym also returns null for a name that does not exist.
TEST(BRNUDFLibrary, ExportsExactlyTheDeclaredEntryPoints) {
  std::vector<std::string> names = DeclaredEntryPoints();
  EXPECT_EQ(names.size(), 149u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // RTLD_NOW resolves undefined functions at load time, so a missing one fails here and not at its
  // first call.
  void *library = dlopen(BRNUDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string &name : names)
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  // The frame stays private: the engine sees the entry points only.
  EXPECT_EQ(dlsym(library, "_ZN6bravel3udf10ResultTextEPKcPcm"), nullptr);
  dlclose(library);
}

TEST(BRNUDFLibrary, DeclaredInADatabaseTheCasesGiveTheExpectedOutput) {
  TTestEngine engine;
  std::string output = engine.Run("cases", engine.Connect() + ReadText(fs::path(BRAVEL_TEST_DATA) / "cases.sql"));
  EXPECT_EQ(output, ReadText(fs::path(BRAVEL_TEST_DATA) / "cases.expected"));
}

TEST(BRNUDFLibrary, RefusesAModuleOutsideTheAllowedFolder) {
  TTestEngine engine;
  fs::path outside = engine.Base() / "elsewhere";
  fs::create_directories(outside);
  // The copy is the same library that works elsewhere, so its folder is what makes the difference.
  // The message is checked as well, since a mistake in the SQL would also give a failing exit
  // code.
  fs::copy_file(BRNUDF_LIBRARY, outside / "BRNUDF.so");
  std::string output = engine.Run(
      "outside", engine.Connect() + "DECLARE EXTERNAL FUNCTION OUTSIDE_UPCASE CSTRING(10) RETURNS CSTRING(10) ENTRY_POINT "
                                    "'UpCase' MODULE_NAME '" + (outside / "BRNUDF").string() + "';\nCOMMIT;\n"
                                    "SELECT OUTSIDE_UPCASE('a') FROM RDB$DATABASE;\n",
      false);
  EXPECT_NE(output.find("is not allowed by server configuration"), std::string::npos) << output;
}

TEST(BRNUDFLibrary, ParallelSessionsGiveTheSameResultsAsOne) {
  TTestEngine engine;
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
  std::string single = engine.Run("single", script);
  // Two lists of 0 to 99 combine as A.I * 100 + B.I into 0 to 9999, hence 10000 rows. Without this
  // check, sessions that all failed with the same error text would still compare equal.
  ASSERT_NE(single.find("ROWS_SEEN                       10000"), std::string::npos) << single;
  fs::path input = engine.Base() / "parallel.sql";
  WriteText(input, script);
  // All eight sessions are started before the first wait, so they can overlap; they share the
  // input file, but each has its own output file.
  std::vector<pid_t> children;
  for (int i = 0; i < 8; ++i)
    children.push_back(engine.StartIsql(input, engine.Base() / ("parallel-" + std::to_string(i) + ".out")));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(TUdfEngine::Wait(children[size_t(i)]), 0) << i;
    EXPECT_EQ(ReadText(engine.Base() / ("parallel-" + std::to_string(i) + ".out")), single) << i;
  }
  // The engine still answers afterwards.
  EXPECT_NE(engine.Run("after", engine.Connect() + "SET LIST ON;\nSELECT UPCASE('still up') S FROM RDB$DATABASE;\n")
                .find("STILL UP"),
            std::string::npos);
}
