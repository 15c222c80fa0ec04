// The debugger's own rules: script names of URLs, the engine's URL pattern
// of a breakpoint, the cut of results, the state changes the environment
// is told of, and the neutral answers of callbacks the host lacks. The test
// program is the host: its IDEAPI_ functions record what the library calls.
#include "browserhost/Debugger.h"

#include "browserhost/Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> GCalls;

// The environment's execution point a trace-into starts from.
struct TExecutionPoint {
  uint8_t Domain = 0;
  std::string Source;
  int32_t Line = 0;
} GExecutionPoint;

} // namespace

extern "C" {
__attribute__((visibility("default"))) void IDEAPI_DebuggerStateChange(uint8_t engine, uint8_t oldState,
                                                                       uint8_t newState) {
  GCalls.push_back("state " + std::to_string(engine) + " " + std::to_string(oldState) + " " +
                   std::to_string(newState));
}
__attribute__((visibility("default"))) void IDEAPI_ResetExecutionLine(uint8_t domain) {
  GCalls.push_back("reset " + std::to_string(domain));
}
__attribute__((visibility("default"))) void IDEAPI_AddStackFrame(uint8_t domain, const char *fileName, int32_t line,
                                                                 const char *caption) {
  GCalls.push_back("frame " + std::to_string(domain) + " " + fileName + " " + std::to_string(line) + " " + caption);
}
__attribute__((visibility("default"))) void IDEAPI_RecalculateWatches() { GCalls.push_back("watches"); }
__attribute__((visibility("default"))) void IDEAPI_GetCurrentExecutionPoint(uint8_t *kind, char *fileName,
                                                                            int32_t *line) {
  *kind = GExecutionPoint.Domain;
  std::strcpy(fileName, GExecutionPoint.Source.c_str());
  *line = GExecutionPoint.Line;
}
__attribute__((visibility("default"))) void IDEAPI_SetBreakpointAsInvalid(uint32_t handle) {
  GCalls.push_back("invalid " + std::to_string(handle));
}
}

namespace bravel::browserhost {
namespace {

TEST(TDebugger, ScriptFileOfURLTakesTheNameBeforeTheFirstScriptExtension) {
  const struct {
    const char *Url;
    const char *File;
  } cases[] = {
      {"http://127.0.0.1:9119/My%20App.js?v=2", "My App.js"},
      {"http://127.0.0.1:9119/scripts/app.js", "app.js"},
      {"http://127.0.0.1:9119/a_b-c.js#top", "a_b-c.js"},
      {"http://127.0.0.1:9119/index.htm", ""},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Url);
    EXPECT_EQ(ScriptFileOfURL(c.Url), c.File);
  }
}

// The engine reads the pattern as a script regular expression; for this
// subset PCRE reads it the same way.
TEST(TDebugger, BreakpointPatternMatchesTheWholeFileNameOnly) {
  const struct {
    const char *File;
    const char *Url;
    bool Matches;
  } cases[] = {
      {"app.js", "http://127.0.0.1:9119/app.js", true},
      {"app.js", "http://127.0.0.1:9119/lib/APP.JS?v=3", true},
      {"app.js", "http://127.0.0.1:9119/app.js#part", true},
      {"app.js", "app.js", true},
      {"app.js", "http://127.0.0.1:9119/myapp.js", false},
      {"app.js", "http://127.0.0.1:9119/app.jsx", false},
      {"app.js", "http://127.0.0.1:9119/app.js.map", false},
      {"app.js", "http://127.0.0.1:9119/appxjs", false},
      {"My App.js", "http://127.0.0.1:9119/My%20App.js", true},
      {"My App.js", "http://127.0.0.1:9119/My App.js", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.File) + " in " + c.Url);
    const QRegularExpression pattern(QString::fromStdString(ScriptURLPattern(c.File)));
    ASSERT_TRUE(pattern.isValid());
    EXPECT_EQ(pattern.match(QString::fromUtf8(c.Url)).hasMatch(), c.Matches);
  }
}

TEST(TDebugger, ResultIsCutAtACharacterBoundary) {
  const struct {
    std::string Text;
    size_t Size;
    std::string Expected;
  } cases[] = {
      {"abc", 8, "abc"},
      {"abcdefgh", 8, "abcdefg"},
      {"abcde\xC3\xA9", 7, "abcde"},           // the two bytes of é do not fit
      {"abcd\xC3\xA9", 7, "abcd\xC3\xA9"},     // they do
      {"ab\xE2\x82\xAC" "c", 5, "ab"},         // nor do the three of €
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Expected);
    std::vector<char> buffer(c.Size + 4, 'x');
    CopyResult(c.Text, buffer.data(), c.Size);
    EXPECT_EQ(std::string(buffer.data()), c.Expected);
    EXPECT_EQ(buffer[c.Size], 'x') << "written past the buffer";
  }
}

class TDebuggerStates : public testing::Test {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "browserhost_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
      new QCoreApplication(argc, argv);
    TDebugger::Release();
    GCalls.clear();
  }
  void TearDown() override { TDebugger::Release(); }
};

TEST_F(TDebuggerStates, StartReportsTheSessionAndAnEmptyStack) {
  TDebugger &debugger = TDebugger::Instance();
  ASSERT_EQ(debugger.State(), TDebuggerState::Idle);
  debugger.Start();
  EXPECT_EQ(debugger.State(), TDebuggerState::Started);
  const std::vector<std::string> expected{"reset 1", "frame 1  1 ", std::string("frame 1 Unknown 0 ") + NoStackText,
                                          "state 1 1 2"};
  EXPECT_EQ(GCalls, expected);
}

TEST_F(TDebuggerStates, PauseWithoutPositionAndItsEndAreNotReported) {
  TDebugger &debugger = TDebugger::Instance();
  debugger.SetState(TDebuggerState::Running);
  GCalls.clear();
  debugger.SetState(TDebuggerState::PausedUnmapped);
  debugger.SetState(TDebuggerState::Running);
  EXPECT_TRUE(GCalls.empty());
  debugger.SetState(TDebuggerState::Running);
  EXPECT_TRUE(GCalls.empty()) << "the same state again is no change";
}

TEST_F(TDebuggerStates, EndingTheSessionRecalculatesWatches) {
  TDebugger &debugger = TDebugger::Instance();
  debugger.Start();
  GCalls.clear();
  debugger.SetState(TDebuggerState::Idle);
  ASSERT_FALSE(GCalls.empty());
  EXPECT_EQ(GCalls[GCalls.size() - 2], "watches");
  EXPECT_EQ(GCalls.back(), "state 1 2 1");
}

TEST_F(TDebuggerStates, CommandsAndEvaluationOutsideAPauseDoNothing) {
  TDebugger &debugger = TDebugger::Instance();
  debugger.Start();
  GCalls.clear();
  debugger.StepOver();
  debugger.TraceInto();
  debugger.RunUntilReturn();
  debugger.Resume();
  EXPECT_EQ(debugger.State(), TDebuggerState::Started);
  EXPECT_TRUE(GCalls.empty());
  EXPECT_EQ(debugger.Evaluate("a+b", 100), NotAccessibleText);
}

TEST_F(TDebuggerStates, BreakpointsWithoutAPageAreKeptNotRefused) {
  TDebugger &debugger = TDebugger::Instance();
  EXPECT_TRUE(debugger.AddBreakPoint({"app.js", 12, "", true}, 7));
  EXPECT_TRUE(debugger.AddBreakPoint({"app.js", 12, "", true}, 7));
  debugger.RemoveBreakPoint({"APP.JS", 12, "", true});
  EXPECT_TRUE(GCalls.empty());
}

// A trace-into from a line of the environment's browser source steps on
// through positions without a source line of their own (this host maps
// none), until 128 steps are used or 100 ms have passed; from the script
// view it stops at the next pause. The engine's side is scripted: each
// step sent is answered by a pause, the clock moving on by the row's
// milliseconds at each.
TEST_F(TDebuggerStates, TraceIntoStopsAfterItsStepBudgetOrItsTime) {
  const struct {
    const char *Name;
    uint8_t Domain;
    int64_t MsPerPause;
    int Pauses; // until the debugger stops
  } cases[] = {
      {"the step budget", 2, 0, 129},
      {"the time, 1 ms a pause", 2, 1, 100},
      {"the time, 10 ms a pause", 2, 10, 10},
      {"the time at the first pause", 2, 100, 1},
      {"from the script view", 1, 0, 1},
  };
  const QString pause = R"({"method":"Debugger.paused","params":{"reason":"other","callFrames":[)"
                        R"({"functionName":"f","url":"http://127.0.0.1:9119/app.js",)"
                        R"("location":{"scriptId":"1","lineNumber":11}}]}})";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TDebugger::Release();
    TDebugger &debugger = TDebugger::Instance();
    int steps = 0;
    debugger.SetTransport([&steps](const QString &message) {
      if (message.contains("\"Debugger.stepInto\""))
        ++steps;
    });
    int64_t now = 5000;
    debugger.SetClock([&now] { return now; });
    debugger.Start();
    debugger.Receive(pause);
    ASSERT_EQ(debugger.State(), TDebuggerState::PausedUnmapped);
    GExecutionPoint = {c.Domain, "Main", 19};
    debugger.TraceInto();
    ASSERT_EQ(steps, 1);
    int pauses = 0;
    while (debugger.State() == TDebuggerState::Running && pauses < 1000) {
      now += c.MsPerPause;
      debugger.Receive(pause);
      ++pauses;
      if (debugger.State() == TDebuggerState::Running) {
        ASSERT_EQ(steps, pauses + 1) << "each pause within the line steps again";
      }
    }
    EXPECT_EQ(pauses, c.Pauses);
    EXPECT_EQ(steps, c.Pauses) << "the last pause stops without a step";
    EXPECT_EQ(debugger.State(), TDebuggerState::PausedUnmapped);
    GExecutionPoint = {};
  }
}

// The host program exports only the callbacks above: every other one
// answers neutrally.
TEST(LibraryCallbacks, CallbacksTheHostLacksGiveNeutralAnswers) {
  EXPECT_EQ(IdeGetCurrentDomain(), 2);
  EXPECT_EQ(IdeFindBrowserBravelSourceLine("app.js", 3), -1);
  EXPECT_FALSE(IdeGetDbgAutoSwitchFlag());
  EXPECT_FALSE(IdeGetDbgStopOnScriptErrorsFlag());
  EXPECT_EQ(IdeGetConfigPath(), "");
  EXPECT_EQ(IdeGetCurrentColorSchemeName(), "");
  EXPECT_EQ(IdeGetBreakpointCount(), 0);
  uint32_t handle = 77;
  EXPECT_FALSE(IdeGetBreakpointHandle(0, handle));
  EXPECT_EQ(handle, 77u);
  TBreakPoint breakPoint{"kept.js", 5, "x > 1", false};
  EXPECT_FALSE(FillBreakPoint(breakPoint, 3));
  EXPECT_EQ(breakPoint.FileName, "kept.js");
  EXPECT_EQ(breakPoint.Line, 5);
  EXPECT_EQ(breakPoint.Condition, "x > 1");
  std::string source = "untouched";
  int32_t line = 9;
  IdeGetExecutionPoint("app.js", 3, source, line);
  EXPECT_EQ(source, "untouched");
  EXPECT_EQ(line, 9);
}

} // namespace
} // namespace bravel::browserhost
