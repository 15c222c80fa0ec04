// A 1,000-row report of about 40 pages (customer groups with repeated
// headers, totals, page header and footer) printed to PDF by the report
// run time over an embedded Firebird database, next to headless Chromium
// printing the same rows as an HTML table. Both run as a process from start
// to the written file.
#include "bench/LoadRunner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using bravel::bench::Capture;

// Both benchmarks time whole shell commands through Capture and share the scratch folder that
// Input() builds on its first call, ahead of the timed loops. One loop there writes the same rows
// as SQL inserts and as HTML cells, so the two sides print equal data. The report side needs the
// Firebird database and the catalog and is skipped when Ready is false; the Chromium side needs
// only table.html. Page counts are taken from the written PDFs once timing is over.
const int RowCount = 1000;

// Single quotes keep spaces and shell characters in a path literal; the path itself must hold no
// single quote, which would end the quoting early.
std::string Quoted(const fs::path &path) { return "'" + path.string() + "'"; }

// The database, the catalog, the report's description and the HTML table,
// made once for the run.
class TInput {
public:
  TInput() {
    Root = fs::temp_directory_path() / ("bravel-report-bench-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would still hold orders.fdb, and CREATE
    // DATABASE fails on a file that exists.
    fs::remove_all(Root);
    // Makes Root as well as engine, so this has to come before the streams below open their files
    // in Root.
    fs::create_directories(Root / "engine");
    std::ofstream rows(Root / "rows.sql");
    std::ofstream html(Root / "table.html");
    rows << "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
            "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMERID INTEGER, REGION VARCHAR(20), "
            "AMOUNT NUMERIC(10,2), QUANTITY INTEGER);\n";
    html << "<!DOCTYPE html><html><body><h3>Orders</h3><table>";
    for (int i = 1; i <= RowCount; ++i) {
      // The fraction is padded to two digits: row 7 gives 259 and 7, so 259.07, and row 123 gives
      // 4551 % 500 = 51 and 23, so 51.23.
      std::string amount = std::to_string(i * 37 % 500) + "." + (i % 100 < 10 ? "0" : "") + std::to_string(i % 100);
      // Integer division puts 50 consecutive rows under each customer: rows 1 to 50 go to customer
      // 1, rows 951 to 1000 to customer 20. The rows are thus already in group order.
      rows << "INSERT INTO ORDERS VALUES (" << i << ", " << (i - 1) / 50 + 1 << ", 'R" << i % 7 << "', " << amount
           << ", " << i % 9 << ");\n";
      html << "<tr><td>" << i << "</td><td>R" << i % 7 << "</td><td>" << amount << "</td><td>" << i % 9
           << "</td></tr>";
    }
    rows << "COMMIT;\n";
    html << "</table></body></html>\n";
    // Closing flushes the buffers; isql reads rows.sql while this constructor is still running, so
    // an open stream could leave it a cut-off script.
    rows.close();
    html.close();
    // The unnamed stream is destroyed at the end of this statement, so make.sql is complete on
    // disk before isql starts. Its INPUT line runs rows.sql inside the database just created.
    std::ofstream(Root / "make.sql") << "SET SQL DIALECT 3;\nCREATE DATABASE '" << (Root / "orders.fdb").string()
                                     << "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\nINPUT '"
                                     << (Root / "rows.sql").string() << "';\n";
    std::string engine = (Root / "engine").string();
    // The two variables keep Firebird's lock and temporary files inside the scratch folder. The
    // captured output is dropped; Ready is what tells whether the step worked.
    Capture("FIREBIRD_LOCK=" + engine + " FIREBIRD_TMP=" + engine + " isql-fb -q -i " + Quoted(Root / "make.sql") +
            " 2>&1");
    Capture(std::string("'") + BVRTOOL + "' write '" + ORDERS_JSON + "' " + Quoted(Root / "orders.Bvr"));
    // The DataField values ID, REGION, AMOUNT, QUANTITY and CUSTOMERID repeat column names of the
    // ORDERS table above, so a renamed column must change in both places. Total is no column of
    // that table.
    std::ofstream(Root / "Invoices.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<brn:object brn:name=\"Invoices\" brn:class=\"TInvoices\" DataSource=\"Orders\" PageSize=\"psA4\" "
         "LeftMargin=\"10000\" TopMargin=\"10000\" RightMargin=\"10000\" BottomMargin=\"10000\">"
         "<brn:object brn:name=\"PageHeader\" brn:class=\"Band\" Height=\"10000\"><brn:object brn:name=\"Heading\" "
         "brn:class=\"TextLabel\" Width=\"100000\" Height=\"6000\" Caption=\"Orders\"/></brn:object>"
         "<brn:object brn:name=\"GHeader0\" brn:class=\"Band\" Height=\"8000\" RepeatBand=\"True\">"
         "<brn:object brn:name=\"GL\" brn:class=\"TextLabel\" Width=\"30000\" Height=\"6000\" Caption=\"Customer\"/>"
         "<brn:object brn:name=\"GC\" brn:class=\"TextLabel\" Left=\"35000\" Width=\"30000\" Height=\"6000\" "
         "DataField=\"CUSTOMERID\"/></brn:object>"
         "<brn:object brn:name=\"Detail\" brn:class=\"Band\" Height=\"9000\">"
         "<brn:object brn:name=\"OrderId\" brn:class=\"TextLabel\" Width=\"20000\" Height=\"5000\" DataField=\"ID\"/>"
         "<brn:object brn:name=\"Region\" brn:class=\"TextLabel\" Left=\"25000\" Width=\"30000\" Height=\"5000\" "
         "DataField=\"REGION\"/><brn:object brn:name=\"Amount\" brn:class=\"TextLabel\" Left=\"60000\" "
         "Width=\"30000\" Height=\"5000\" DataField=\"AMOUNT\"/><brn:object brn:name=\"Quantity\" "
         "brn:class=\"TextLabel\" Left=\"95000\" Width=\"30000\" Height=\"5000\" DataField=\"QUANTITY\"/>"
         "</brn:object>"
         "<brn:object brn:name=\"GFooter0\" brn:class=\"Band\" Height=\"8000\"><brn:object brn:name=\"Total\" "
         "brn:class=\"TextLabel\" Left=\"60000\" Width=\"30000\" Height=\"6000\" DataField=\"Total\"/></brn:object>"
         "<brn:object brn:name=\"PageFooter\" brn:class=\"Band\" Height=\"8000\"><brn:object brn:name=\"Foot\" "
         "brn:class=\"TextLabel\" Width=\"100000\" Height=\"6000\" Caption=\"Order list\"/></brn:object>"
         "</brn:object>\n";
    Ready = fs::exists(Root / "orders.fdb") && fs::exists(Root / "orders.Bvr");
  }
  // Runs at process exit, since the one instance is a static; the PDFs and Chromium's profile lie
  // under Root and go with it.
  ~TInput() { fs::remove_all(Root); }

  fs::path Root;
  bool Ready = false;
};

TInput &Input() {
  static TInput input;
  return input;
}

// Reads the number after the label in pdfinfo's output; 6 is the length of "Pages:" and atoi skips
// the blanks that follow. A missing tool or an unreadable PDF gives no label and so 0.
int PdfPages(const fs::path &pdf) {
  std::string info = Capture("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The report run time: catalog read, database opened, three passes, file
// written.
void BM_Report_Ours(benchmark::State &state) {
  if (!Input().Ready) {
    state.SkipWithError("isql-fb or the catalog failed");
    return;
  }
  fs::path out = Input().Root / "ours.pdf";
  std::string command = std::string("'") + REPORTPDF_PROGRAM + "' " + Quoted(Input().Root / "orders.Bvr") + " " +
                        Quoted(Input().Root / "orders.fdb") + " " + Quoted(Input().Root / "engine") + " " +
                        Quoted(Input().Root / "Invoices.xml") + " " + Quoted(out);
  std::string pages;
  for (auto _ : state)
    pages = Capture(command);
  // The program's own printed count from the last iteration, shown beside the count pdfinfo finds
  // in the file, so that a disagreement between the two is visible.
  state.counters["pages"] = std::atoi(pages.c_str());
  state.counters["pdf_pages"] = PdfPages(out);
}

// Chromium printing the rows as an HTML table.
void BM_Report_Chromium(benchmark::State &state) {
  // The shell prints nothing for a command it cannot find, so empty output means there is no
  // Chromium to time.
  if (Capture("command -v chromium").empty()) {
    state.SkipWithError("chromium is missing");
    return;
  }
  fs::path out = Input().Root / "chromium.pdf";
  // The profile folder is the same for each iteration, so only the first run starts from an empty
  // one. The path is absolute, which gives the URL its third slash.
  std::string command = "chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                        Quoted(Input().Root / "profile") + " --print-to-pdf=" + Quoted(out) + " " +
                        Quoted("file://" + (Input().Root / "table.html").string()) + " >/dev/null 2>&1";
  for (auto _ : state)
    Capture(command);
  state.counters["pdf_pages"] = PdfPages(out);
}

} // namespace

// MinTime is in seconds and sets how long iterations are repeated; Unit changes only how the times
// are shown.
BENCHMARK(BM_Report_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Report_Chromium)->Unit(benchmark::kMillisecond)->MinTime(5);

BENCHMARK_MAIN();
