// The debug panels' texts: HTTP records, SQL entries, Output lines and
// positions, threads' columns, watch formats and their settings.
#include "debug/MonitorTexts.h"

#include "debug/MonitorRouting.h"
#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

namespace bravel::debug {
namespace {

using TLines = std::vector<std::string>;

TEST(HttpRecord, RowTakesItsColumnsFromTheNamedEntries) {
  // Entries are found by name and the first one wins, so the status is 200 and not 500. In the
  // bodies "@@@@" parts request from response. The URL "/_AUTO.HTM" is shown as "/".
  const THttpRecord record = ParseHttpRecord(
      "\"REQ_URL: /_AUTO.HTM\",\"REQ_Query: http://h/?a=1\",NoColon,\"RES_Status: 200 OK\",\"RES_Time: 3 ms\","
      "\"RES_Status: 500 second\",\"RES_Cache-Control: no-cache\"",
      "ping@@@@pong");
  EXPECT_EQ(record.RequestBody, "ping");
  EXPECT_EQ(record.ResponseBody, "pong");
  EXPECT_EQ(HttpRowTexts(record), (TLines{"HTTP 1.1 200 OK", "3 ms", "no-cache", "", "/", "http://h/?a=1"}));
  // An entry without ":" never matches, not even its own name.
  EXPECT_EQ(HttpEntryValue(record.Headers, "NoColon"), "");
  // The fourth column is empty here and is left out of the line together with its caption.
  EXPECT_EQ(MonitorRowLine(HttpColumnCaptions(), HttpRowTexts(record)),
            "HTTP Request:HTTP 1.1 200 OK, Time:3 ms, Cache Control:no-cache, URL:/, Parameters:http://h/?a=1");

  // Without the separator the whole text counts as the response. Column 4 is the URL, which loses
  // its leading slash.
  const THttpRecord other = ParseHttpRecord("\"REQ_URL: /Main.js\"", "only the response");
  EXPECT_EQ(HttpRowTexts(other)[4], "Main.js");
  EXPECT_EQ(other.RequestBody, "");
  EXPECT_EQ(other.ResponseBody, "only the response");
}

// Entries are sorted to their side by the REQ_ or RES_ prefix, which is then removed, and listed
// backwards: B before A. An empty line parts them from the body, whose lines are indented one by
// one.
TEST(HttpRecord, TextViewListsEachSideLastEntryFirst) {
  const THttpRecord record =
      ParseHttpRecord("\"REQ_A: 1\",\"RES_S: 200\",\"REQ_B: 2\"", "line1\r\nline2@@@@<html>");
  EXPECT_EQ(HttpTextView(record), (TLines{"//HTTP", "  //REQUEST", "    |B: 2", "    |A: 1", "", "    |line1",
                                          "    |line2", "  //END_REQUEST", "", "  //RESPONSE", "    |S: 200", "",
                                          "    |<html>", "  //END_RESPONSE", "//END_HTTP", ""}));
}

// Cookie names and the authorization scheme stay readable while their values become "***". A
// credential without a scheme is masked whole, and Set-Cookie keeps only its first pair, dropping
// the attributes. Masking twice changes nothing.
TEST(HttpRecord, CookiesAndCredentialsAreMasked) {
  struct TCase {
    const char *Entry, *Shown;
  } cases[] = {
      {"REQ_Cookie: session=abc; theme=dark", "REQ_Cookie: session=***; theme=***"},
      {"REQ_Authorization: Basic dXNlcjpwYXNz", "REQ_Authorization: Basic ***"},
      {"REQ_Authorization: token", "REQ_Authorization: ***"},
      {"RES_Set-Cookie: id=42; Path=/; HttpOnly", "RES_Set-Cookie: id=***"},
      // What the run time masked already stays as it is.
      {"REQ_Cookie: session=***", "REQ_Cookie: session=***"},
      {"REQ_Host: 127.0.0.1", "REQ_Host: 127.0.0.1"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Entry);
    EXPECT_EQ(MaskHttpEntry(c.Entry), c.Shown);
  }
  // Checks that the text view itself applies the mask, not just the function tested above.
  const THttpRecord record = ParseHttpRecord("\"REQ_Cookie: s=secret\"", "");
  for (const std::string &line : HttpTextView(record))
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(MonitorParts, SoapAndJsonTextsSplitAtTheirSeparators) {
  std::string title, request, response;
  SplitSoapText("<a/>@@@@<b/>", request, response);
  EXPECT_EQ(request + "|" + response, "<a/>|<b/>");
  // The same strings are passed again, so a missing part must be cleared: response still holds
  // "<b/>" from the call before.
  SplitSoapText("<a/>", request, response);
  EXPECT_EQ(request + "|" + response, "<a/>|");
  SplitJsonText("Echo@@@@{\"a\":1}@@@@[1]", title, request, response);
  EXPECT_EQ(title + "|" + request + "|" + response, "Echo|{\"a\":1}|[1]");
  SplitJsonText("Echo@@@@{}", title, request, response);
  EXPECT_EQ(title + "|" + request + "|" + response, "Echo|{}|");
  SplitJsonText("Echo", title, request, response);
  EXPECT_EQ(title + "|" + request + "|" + response, "Echo||");
}

// In an entry of several lines the first is a heading and the second names the event; a single
// line is the event itself. The "NAME=value" lines after it fill columns 1 and 2 with the handles,
// 4 with the error code and 5 with the seconds. The last column depends on the entry: statement,
// file name, or both blob numbers as "7,9". It holds 100 characters; the 101st turns into "...".
TEST(SqlEntry, RowShowsTheEventItsHandlesAndInfo) {
  const std::string hundred(100, 's');
  struct TCase {
    const char *Name;
    std::string Entry;
    TLines Row;
  } cases[] = {
      {"statement", "[App]\nPrepare Statement\nDB_HANDLE=1\n TR_HANDLE = 2 \nSTATEMENT = select 1",
       {"Prepare Statement", "1", "2", "", "", "", "select 1"}},
      {"100 characters whole", "x\nEXECUTE IMMEDIATE\nSTATEMENT=" + hundred,
       {"EXECUTE IMMEDIATE", "", "", "", "", "", hundred}},
      {"101 characters cut", "x\nEXECUTE IMMEDIATE\nSTATEMENT=" + hundred + "t",
       {"EXECUTE IMMEDIATE", "", "", "", "", "", hundred + "..."}},
      {"blob", "x\nopen blob handle\nBLOB HANDLE=7\nBLOB ID=9\nSECONDS=0.01",
       {"open blob handle", "", "", "", "", "0.01", "7,9"}},
      {"connect", "x\nCONNECT DATABASE\nFILE NAME=/db/a.fdb\nERRCODE=335544344",
       {"CONNECT DATABASE", "", "", "", "335544344", "", "/db/a.fdb"}},
      {"one line", "COMMIT", {"COMMIT", "", "", "", "", "", ""}},
      {"the database layer's line", "[Statement] Prepare: " + hundred + "t",
       {"[Statement] Prepare", "", "", "", "", "", hundred + "..."}},
      {"the database layer's line without text", "[Connection] Attach", {"[Connection] Attach", "", "", "", "", "", ""}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SqlRowTexts(SqlEntryLines(c.Entry)), c.Row);
  }
}

// A closing CR LF ends the last line and doesn't start an empty one, but an empty text still gives
// one line. A lone LF doesn't split.
TEST(OutputText, SplitsAtEachLineBreakPair) {
  struct TCase {
    const char *Text;
    TLines Lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}}, {"a\r\nb", {"a", "b"}}, {"", {""}},
      {"\r\n", {""}},             {"a\nb", {"a\nb"}},     {"a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitOutputText(c.Text), c.Lines);
  }
}

// The item name is the file name without its folder, up to the first dot: "Main.js.map" gives
// Main. The letter before the number tells the side, S meaning the server.
TEST(OutputText, PositionsNameFileSideAndLine) {
  TOutputPosition position;
  ASSERT_TRUE(ParseOutputPosition("/p/src/Form1.pas [S120]: Identifier expected", position));
  EXPECT_EQ(position.ItemName, "Form1");
  EXPECT_TRUE(position.ServerSide);
  EXPECT_EQ(position.Line, 120);
  // The record is reused, so the parse must also turn ServerSide back to false.
  ASSERT_TRUE(ParseOutputPosition("Main.js.map [b7]: x", position));
  EXPECT_EQ(position.ItemName, "Main");
  EXPECT_FALSE(position.ServerSide);
  for (const char *line : {"Form1.pas [S]: no number", "Form1.pas [Sx1]: bad", "no position", "[S1]: no file",
                           "Form1.pas S12]: no bracket"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseOutputPosition(line, position));
  }
}

// Runs of spaces count as one separator. Words after the sixth are dropped and missing columns are
// filled with empty texts, so callers can index six columns without checking.
TEST(ThreadText, SplitsIntoSixColumns) {
  EXPECT_EQ(SplitThreadText("  1 main running  Unit1.pas 12 0x401000 extra words "),
            (TLines{"1", "main", "running", "Unit1.pas", "12", "0x401000"}));
  EXPECT_EQ(SplitThreadText("2 worker"), (TLines{"2", "worker", "", "", "", ""}));
  EXPECT_EQ(SplitThreadText(""), TLines(6));
}

// A suffix is a last comma followed by h, or by f with optional digits, in either case. A bare f
// means 11 digits, f4 means 4. Anything else stays part of the expression: "x,h4" because h takes
// no digits, "a[1,2]" because its comma belongs to the index.
TEST(WatchFormat, SuffixesGiveTheirFormat) {
  struct TCase {
    const char *Text, *Expression;
    TWatchFormatKind Format;
    int Digits;
  } cases[] = {
      {"x,h", "x", wfHexadecimal, 0}, {"x,H", "x", wfHexadecimal, 0}, {"x,f", "x", wfFloat, 11},
      {"x,f4", "x", wfFloat, 4},      {"x,h4", "x,h4", wfDefault, 0}, {"x", "x", wfDefault, 0},
      {"a[1,2]", "a[1,2]", wfDefault, 0}, {"Total,F2", "Total", wfFloat, 2}, {"x,", "x,", wfDefault, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    const TWatchFormat format = TakeWatchFormat(c.Text);
    EXPECT_EQ(format.Expression, c.Expression);
    EXPECT_EQ(format.Format, c.Format);
    EXPECT_EQ(format.Digits, c.Digits);
  }
  EXPECT_EQ(WatchExpressionWithFormat({"x", wfHexadecimal, 0}), "x,h");
  EXPECT_EQ(WatchExpressionWithFormat({"x", wfFloat, 4}), "x,f4");
  // Zero digits are written as a bare f, which reads back as 11 digits and not as 0.
  EXPECT_EQ(WatchExpressionWithFormat({"x", wfFloat, 0}), "x,f");
  EXPECT_EQ(WatchExpressionWithFormat({"x", wfDefault, 4}), "x");
}

// Digits count significant figures, not decimals: 3.14159265 with 4 gives 3.142. Hexadecimal puts
// the sign before the "$", so -16 becomes "-$10". Values that aren't numbers, such as strings and
// error texts, pass unchanged.
TEST(WatchFormat, ValuesShowInTheirFormat) {
  struct TCase {
    const char *Value;
    TWatchFormat Format;
    const char *Shown;
  } cases[] = {
      {"255", {"x", wfHexadecimal, 0}, "$FF"},   {"-16", {"x", wfHexadecimal, 0}, "-$10"},
      {"'ab'", {"x", wfHexadecimal, 0}, "'ab'"}, {"3.14159265", {"x", wfFloat, 4}, "3.142"},
      {"200", {"x", wfDefault, 0}, "200"},       {"Unknown name : y", {"y", wfFloat, 11}, "Unknown name : y"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(FormatWatchValue(c.Value, c.Format), c.Shown);
  }
}

TEST(WatchSettings, SaveWritesCountAndOneSectionEachAndLoadReadsThemBack) {
  foundation::TBRMemIniStream settings;
  // Four watches are saved first and three over them, to show that a shorter save leaves no
  // section of the longer one. Sections count from 0, so Watch1 is the second watch.
  SaveWatchSettings(settings, {{true, "A"}, {false, "B,h"}, {true, "c.D"}, {true, "E"}});
  SaveWatchSettings(settings, {{true, "Amount"}, {false, "Rate,f2"}, {true, "Items.Count"}});
  EXPECT_EQ(settings.ReadInteger("Watches", "Count", -1), 3);
  EXPECT_EQ(settings.ReadString("Watch1", "Expression", ""), "Rate,f2");
  EXPECT_FALSE(settings.ReadBool("Watch1", "Enabled", true));
  // The fourth watch of the earlier save is gone.
  EXPECT_EQ(settings.ReadString("Watch3", "Expression", "none"), "none");
  const std::vector<TWatchSetting> loaded = LoadWatchSettings(settings);
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[2].Expression, "Items.Count");
  EXPECT_FALSE(loaded[1].Enabled);
}

TEST(MonitorModel, AFloodKeepsTheFirstRecordsAndCountsTheRest) {
  TMonitorModel model;
  int told = 0;
  model.SetListener([&told] { ++told; });
  // Five more than fit: the first MaxRecords stay and the rest are only counted as dropped.
  for (int i = 0; i < TMonitorModel::MaxRecords + 5; ++i)
    model.Add("h", "b");
  EXPECT_EQ(model.Count(), TMonitorModel::MaxRecords);
  EXPECT_EQ(model.Dropped(), 5);
  const uint32_t generation = model.Generation();
  model.Clear();
  EXPECT_EQ(model.Dropped(), 0);
  // Clear changes the generation, so a viewer can tell new records from old ones even when the
  // count is the same again.
  EXPECT_NE(model.Generation(), generation);
  // The listener hears of each Add, the five dropped ones included, and once of Clear: MaxRecords
  // + 5 + 1.
  EXPECT_EQ(told, TMonitorModel::MaxRecords + 6);
}

TEST(MonitorRouter, TheFilterKeepsRecordsFromSwitchedOffMonitors) {
  TMonitorRouter router;
  // The filter is asked with the record's kind, and false keeps the record out of its monitor;
  // here that holds for HTTP alone.
  router.SetFilter([](TMonitorKind kind) { return kind != mkHTTP; });
  router.RouteMonitorText("HTTP~$!@$^h~$!@$^b", false);
  router.RouteMonitorText("JSON~$!@$^t@@@@{}", false);
  EXPECT_EQ(router.Monitor(mkHTTP).Count(), 0);
  EXPECT_EQ(router.Monitor(mkJSON).Count(), 1);
}

} // namespace
} // namespace bravel::debug
