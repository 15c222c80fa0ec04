// The debugger's panels on the offscreen platform: the breakpoints panel and
// its dialog over the controller's list, the call stack's order, the Log, and
// the monitors over the controller's monitor models.
#include "debug/gui/DebugPanels.h"

#include "debug/BreakPoints.h"
#include "debug/Debugger.h"
#include "debug/MonitorRouting.h"
#include "debug/SourceDomains.h"
#include "platform/windowing/tests/OffscreenApplication.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace bravel::debug::gui {
namespace {

using TLines = std::vector<std::string>;

// Drives the panels through their actions and commands and reads them back as text rows, so that
// both ways are checked: from the controller's data to the panel and from the panel to the
// controller. The tests share one global controller, which SetUp obtains and TearDown frees.
// Panels are locals of a test body, so they are gone before the controller is. Modal dialogs are
// answered by a timer queued beforehand, and the monitors need turns of the event loop before they
// show their records.
class DebugPanels : public ::testing::Test {
protected:
  void SetUp() override { Debugger(); }
  void TearDown() override { FreeDebugger(); }

  // Answers the next modal dialog: the edits by object name, then OK.
  static void AnswerProperties(std::vector<std::pair<std::string, std::string>> values, bool ok = true) {
    // The timer fires only when an event loop runs, here the modal dialog's own, so the answer has
    // to be queued before the action is triggered. The values are captured by copy because this
    // function has returned by then.
    QTimer::singleShot(0, [values, ok] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      // ASSERT_NE returns from the lambda only: without a dialog the test is marked failed, but
      // its body goes on.
      ASSERT_NE(dialog, nullptr);
      for (const auto &[name, value] : values)
        dialog->findChild<QLineEdit *>(QString::fromStdString(name))->setText(QString::fromStdString(value));
      // OK may be refused, so the dialog is closed by reject afterwards if it is still open;
      // otherwise its modal loop, and with it the triggered action, would not end.
      if (ok)
        dialog->accept();
      // A refused OK leaves the dialog open.
      if (dialog->isVisible())
        dialog->reject();
    });
  }
  // The line is the stored one, counted from zero; the panel shows it one higher, so 30 reads as
  // Pricing:31.
  static void AddBreakpoint(const std::string &file, int32_t line, bool enabled) {
    auto point = std::make_unique<TBRBreakPoint>();
    point->SetCoord({dkBravelSvr, file, line, 0});
    point->SetEnabled(enabled);
    Debugger().BreakPoints().Add(std::move(point));
  }
};

// The typed line counts from one and the stored one from zero: 10 is kept as 9 and shown as 10
// again.
TEST_F(DebugPanels, BreakpointAddedFromThePanelIsStoredAtTheLineBeforeInTheBrowserSource) {
  TBreakPointsPanel panel(11, 3, 28, 5, "Breakpoints", "BreakPts");
  AnswerProperties({{"FileNameEdit", "Unit1"}, {"LineEdit", "10"}});
  panel.Action("AddSourceBreakPoint")->trigger();
  ASSERT_EQ(Debugger().BreakPoints().Count(), 1);
  TDebugTextCoord coord;
  Debugger().BreakPoints().Items(0).GetOwnCoord(coord);
  EXPECT_EQ(coord.Kind, dkBravelBwr);
  EXPECT_EQ(coord.FileName, "Unit1");
  EXPECT_EQ(coord.Line, 9);
  // A row is file, line, condition and state between colons; the empty place is the condition not
  // yet given.
  EXPECT_EQ(panel.Rows(), (TLines{"Unit1:10::enabled"}));

  // Cancelled, or with a line, pass count or thread id that is not a whole
  // number, nothing is added or changed.
  AnswerProperties({{"FileNameEdit", "Unit2"}, {"LineEdit", "3"}}, false);
  panel.Action("AddSourceBreakPoint")->trigger();
  for (const char *edit : {"LineEdit", "PassCountEdit", "ThreadIDEdit"}) {
    SCOPED_TRACE(edit);
    // The edits are filled in order, so when the edit under test is LineEdit itself, the later
    // "x1" replaces the "3".
    AnswerProperties({{"FileNameEdit", "Unit2"}, {"LineEdit", "3"}, {edit, "x1"}});
    panel.Action("AddSourceBreakPoint")->trigger();
  }
  EXPECT_EQ(Debugger().BreakPoints().Count(), 1);
  panel.List().setCurrentItem(panel.List().topLevelItem(0));
  // The refusal covers the whole dialog: because 7.5 is not a whole number, the valid condition
  // beside it is not taken over either.
  AnswerProperties({{"LineEdit", "7.5"}, {"ConditionEdit", "x > 1"}});
  panel.Action("Properties")->trigger();
  EXPECT_EQ(Debugger().BreakPoints().Items(0).Condition(), "");
  AnswerProperties({{"LineEdit", "12"}, {"ConditionEdit", "x > 1"}});
  panel.Action("Properties")->trigger();
  EXPECT_EQ(panel.Rows(), (TLines{"Unit1:12:x > 1:enabled"}));
}

TEST_F(DebugPanels, EnableAllAnnouncesEachChangeAndDeleteAllEmptiesListAndPanel) {
  AddBreakpoint("Pricing", 30, false);
  AddBreakpoint("Pricing", 32, false);
  TBreakPointsPanel panel(11, 3, 28, 5, "Breakpoints", "BreakPts");
  EXPECT_EQ(panel.Rows(), (TLines{"Pricing:31::disabled", "Pricing:33::disabled"}));
  panel.Action("EnableAll")->trigger();
  // The panel was made after both breakpoints, and each goes from disabled to enabled, so it hears
  // one change for each of them.
  EXPECT_EQ(panel.ChangesHeard(), 2);
  EXPECT_EQ(panel.Rows(), (TLines{"Pricing:31::enabled", "Pricing:33::enabled"}));
  panel.List().setCurrentItem(panel.List().topLevelItem(1));
  // This switches the current row only, here the second one, which EnableAll had just enabled.
  panel.Action("ChangeEnabled")->trigger();
  EXPECT_FALSE(Debugger().BreakPoints().Items(1).Enabled());
  panel.Action("DeleteAll")->trigger();
  EXPECT_EQ(Debugger().BreakPoints().Count(), 0);
  EXPECT_TRUE(panel.Rows().empty());
  EXPECT_FALSE(panel.Action("DeleteAll")->isEnabled());
}

// Frames are added outermost first and the panel turns them round: C, B, A go in and the rows read
// A, B, C.
TEST_F(DebugPanels, CallStackReadsInnermostFirstWithTheOutermostSelected) {
  TCallStackPanel panel(12, 3, 28, 5, "Call Stack", "CallStack");
  ASSERT_EQ(CallStackPanel(), &panel);
  panel.BeginUpdate();
  panel.AddFrame(0, "c.pas", "C", 1);
  // This frame has no name and yields no row: four frames go in and three rows come out.
  panel.AddFrame(0, "b.pas", "", 2);
  panel.AddFrame(0, "b.pas", "B", 2);
  panel.AddFrame(0, "a.pas", "A", 3);
  panel.EndUpdate();
  EXPECT_EQ(panel.Rows(), (TLines{"A", "B", "C"}));
  EXPECT_EQ(panel.Tree().currentItem()->text(0), "C");
  // An update without frames in between clears the rows of the previous one.
  panel.BeginUpdate();
  panel.EndUpdate();
  EXPECT_TRUE(panel.Rows().empty());
}

TEST_F(DebugPanels, LogLinesGoToThePanelOnlyWhileItExists) {
  // Without a panel the line is dropped, not kept for later: the rows of the panel made next start
  // with "one".
  AddToLogPanel("before");
  {
    TLogPanel panel(8, 2, 17, 5, "Log", "Log");
    AddToLogPanel("one");
    AddToLogPanel("two");
    EXPECT_EQ(panel.Rows(), (TLines{"one", "two"}));
    ClearLogPanel();
    EXPECT_TRUE(panel.Rows().empty());
  }
  // The panel was destroyed at the end of the block, so this call has to cope with its absence.
  AddToLogPanel("after");
}

TEST_F(DebugPanels, MonitorsShowTheRecordsTheChannelRouted) {
  std::unique_ptr<shell::TBRPanel> http(MakeMonitorPanel("HTTPMonitor", 16, 4, 25, 5, "HTTP"));
  std::unique_ptr<shell::TBRPanel> soap(MakeMonitorPanel("XMLMonitor", 13, 4, 25, 5, "XML"));
  std::unique_ptr<shell::TBRPanel> json(MakeMonitorPanel("JSONMonitor", 14, 4, 25, 5, "JSON"));
  std::unique_ptr<shell::TBRPanel> sql(MakeMonitorPanel("SQLMonitor", 15, 4, 25, 5, "SQL"));
  TMonitorRouter &router = Debugger().Monitors();
  // The text before the first ~$!@$^ picks the monitor, and @@@@ divides the request from the
  // response.
  router.RouteMonitorText("HTTP~$!@$^\"REQ_URL: /Main.js\",\"RES_Status: 200 OK\",\"REQ_Cookie: s=secret\""
                          "~$!@$^@@@@var x;",
                          false);
  // The request is well formed, while the response breaks off at an opening bracket after its
  // element b.
  router.RouteMonitorText("XML~$!@$^<soap-env:Envelope xmlns:soap-env=\"urn:e\"><soap-env:Body><Add><a>1</a></Add>"
                          "</soap-env:Body></soap-env:Envelope>@@@@<broken><b>2</b><",
                          false);
  router.RouteMonitorText("JSON~$!@$^Echo@@@@{\"a\":1}@@@@{not json", false);
  // The statement has 101 letters, one more than a row shows, so the row below ends after 100 of
  // them with three dots.
  router.RouteMonitorText("SQL~$!@$^[App]\nPREPARE STATEMENT\nSTMT_HANDLE=5\nSTATEMENT=" + std::string(101, 's'),
                          false);
  // Nothing is shown before the event loop's next turn.
  EXPECT_TRUE(dynamic_cast<TMonitorPanel &>(*http).Rows().empty());
  QApplication::processEvents();
  // The row joins the status and the address from the header list, and the address loses its
  // leading slash.
  EXPECT_EQ(dynamic_cast<TMonitorPanel &>(*http).Rows(),
            (TLines{"HTTP Request:HTTP 1.1 200 OK, URL:Main.js"}));
  EXPECT_EQ(dynamic_cast<TMonitorPanel &>(*sql).Rows(),
            (TLines{"Event:PREPARE STATEMENT, Statement:5, Info:" + std::string(100, 's') + "..."}));
  const TLines xml = dynamic_cast<TMonitorPanel &>(*soap).Rows();
  // Stops the test before the fixed indexes below could read past the end.
  ASSERT_GE(xml.size(), 7u);
  EXPECT_EQ(xml[0], "SOAP: Add");
  EXPECT_EQ(xml[1], "  Request");
  // The malformed response keeps what was read before the error.
  EXPECT_NE(std::find(xml.begin(), xml.end(), "  Response"), xml.end());
  EXPECT_NE(std::find(xml.begin(), xml.end(), "      b"), xml.end());
  auto &jsonPanel = dynamic_cast<TMonitorPanel &>(*json);
  EXPECT_EQ(jsonPanel.Rows(), (TLines{"JSON: Echo"}));
  std::string error;
  // The numbers are child indexes from the top: 0 is the record, 0.0 its request, 0.0.0 the member
  // a and 0.1 the response. Children count as rows only after their parent has been expanded.
  ASSERT_TRUE(RunPanelCommand("JSONMonitor", {"expand", "0"}, error)) << error;
  ASSERT_TRUE(RunPanelCommand("JSONMonitor", {"expand", "0.0"}, error)) << error;
  ASSERT_TRUE(RunPanelCommand("JSONMonitor", {"expand", "0.0.0"}, error)) << error;
  ASSERT_TRUE(RunPanelCommand("JSONMonitor", {"expand", "0.1"}, error)) << error;
  EXPECT_EQ(jsonPanel.Rows(), (TLines{"JSON: Echo", "  Request", "    a", "      1", "  Response"}));
  auto *memo = json->findChild<QPlainTextEdit *>("MemoPanel");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->toPlainText().contains("Response : Response Error: ")) << memo->toPlainText().toStdString();
  // The response that did not read has no members: no expand mark.
  auto *tree = json->findChild<QTreeWidget *>("TreeView");
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

  // A new session's clear empties the panels at the next turn.
  router.Monitor(mkHTTP).Clear();
  QApplication::processEvents();
  EXPECT_TRUE(dynamic_cast<TMonitorPanel &>(*http).Rows().empty());
}

// Adds 100000 records without a turn of the event loop in between, so the model has to drop what
// is above its limit before the panel shows anything.
TEST_F(DebugPanels, AFloodOfRecordsIsShownInBatchesWithADroppedRow) {
  std::unique_ptr<shell::TBRPanel> panel(MakeMonitorPanel("SQLMonitor", 15, 4, 25, 5, "SQL"));
  auto &monitor = dynamic_cast<TMonitorPanel &>(*panel);
  TMonitorModel &model = Debugger().Monitors().Monitor(mkSQL);
  for (int i = 0; i < 100000; ++i)
    model.Add("", "x\nCOMMIT");
  auto *list = panel->findChild<QTreeWidget *>("SQLListView");
  ASSERT_NE(list, nullptr);
  // One turn shows one batch; the rest follows turn by turn.
  QApplication::processEvents();
  EXPECT_LT(list->topLevelItemCount(), TMonitorModel::MaxRecords);
  EXPECT_GT(list->topLevelItemCount(), 0);
  // The list is complete once it holds one row more than MaxRecords, the extra one being the
  // dropped row. The limit of 100 turns lets the test fail instead of running forever.
  for (int turn = 0; turn < 100 && list->topLevelItemCount() <= TMonitorModel::MaxRecords; ++turn)
    QApplication::processEvents();
  const TLines rows = monitor.Rows();
  ASSERT_EQ(rows.size(), size_t(TMonitorModel::MaxRecords) + 1);
  // Of the 100000 records MaxRecords stay, which is 10000, and the other 90000 are counted in the
  // last row.
  EXPECT_EQ(rows.back(), "90000 records dropped");
}

} // namespace
} // namespace bravel::debug::gui

namespace bravel::debug::gui {
namespace {

// The scripts' tree follows the domain's list; a name in other letter case
// is found; the node already selected, without open, stays as it was.
TEST_F(DebugPanels, ScriptTreeFollowsTheDomainAndSelectsByNameIgnoringCase) {
  const foundation::TStartupStep panels = DebugSourcePanelsStep();
  // Connects the domain's changes to the panel; it is taken back at the end of the test so that it
  // does not outlast it.
  panels.Install();
  TSourcePanelForm panel(dkScript, 3, 5, 28, 2, "Debug Scripts", "DbgScripts");
  auto *domain = dynamic_cast<TScriptDbgDomain *>(Debugger().Sources().GetDomain(dkScript));
  ASSERT_NE(domain, nullptr);
  // The listener finds the panel by its registered name.
  ASSERT_EQ(shell::FindDockPanel("DbgScripts"), &panel);
  domain->RefreshFromResources({"/b/Main.js", "/b/_Catalog.js", "/b/notes.txt", "/b/Aux.JS"});
  // The text file gets no row, an extension in capitals is accepted, and the leading underscore is
  // not shown. Catalog.js comes after Main.js, so the order is not that of the shown names.
  EXPECT_EQ(panel.Rows(), (TLines{"Browser Scripts", "  Aux.JS", "  Main.js", "  Catalog.js"}));
  int changes = 0;
  QObject::connect(&panel.Tree(), &QTreeWidget::currentItemChanged, [&] { ++changes; });
  EXPECT_TRUE(panel.SelectByName("MAIN.JS", false));
  EXPECT_EQ(panel.Rows()[2], "  Main.js *");
  // The row is marked as selected, yet the tree's currentItemChanged did not reach the listener:
  // selecting by name stays silent.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(panel.SelectByName("main.js", false));
  EXPECT_EQ(panel.Rows()[2], "  Main.js *");
  EXPECT_FALSE(panel.SelectByName("Other.js", false));
  domain->ClearDocuments();
  EXPECT_EQ(panel.Rows(), TLines{"Browser Scripts"});
  panels.Uninstall();
}

} // namespace
} // namespace bravel::debug::gui
