#include "shell/RibbonActions.h"

#include <memory>

#include <gtest/gtest.h>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "project/ProjectServices.h"
#include "shell/Messages.h"
#include "shell/ProjectCommands.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

class RibbonActionsTest : public testing::TUserDataTest {
protected:
  void TearDown() override { FreeRibbonActions(); }

  TAction &Action(const char *name) {
    TAction *action = RibbonActions().FindAction(name);
    EXPECT_NE(action, nullptr) << name;
    return *action;
  }

  void UpdateIn(const char *module) {
    RibbonActions().SetCommandModule(module);
    RibbonActions().UpdateActions();
  }

  static std::unique_ptr<foundation::TXMLIniFile> Config(bool readOnly) {
    return foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", readOnly);
  }
};

TEST_F(RibbonActionsTest, HoldsEveryActionAndFindsActionsAndModulesIgnoringCase) {
  TRibbonActions &actions = RibbonActions();
  EXPECT_EQ(actions.Actions().size(), 297u);
  EXPECT_EQ(actions.Modules().size(), 14u);
  EXPECT_EQ(actions.FindAction("act_run"), actions.FindAction("ACT_Run"));
  EXPECT_EQ(actions.FindAction("ACT_Nothing"), nullptr);
  ASSERT_NE(actions.FindModule("webmethod"), nullptr);
  EXPECT_EQ(actions.FindModule("webmethod")->Name(), "WebMethod");
  EXPECT_EQ(actions.CommandModule(), "Common");
  EXPECT_EQ(Action("ACT_Exit").Caption, "E&xit");
  EXPECT_EQ(Action("ACT_Exit").Hint, "Exit");
  EXPECT_TRUE(Action("ACT_ActivateMouseSelect").Checked);
}

TEST_F(RibbonActionsTest, TheCurrentModuleDecidesWhichActionsAreEnabled) {
  struct Case {
    const char *Module, *Action;
    bool Enabled;
  };
  const Case cases[] = {
      {"Project", "ACT_Run", true},          // inherited from the common module
      {"Project", "ACT_AlignLeft", false},   // only the document modules have it
      {"Form", "ACT_AlignLeft", true},
      {"Page", "ACT_InsertFlowLabel", true},
      {"Table", "ACT_PrimaryKey", true},
      {"Query", "ACT_PrimaryKey", false},
      {"QuerySQL", "ACT_QueryParameters", true},
      {"Module", "ACT_Replace", true},
      {"Module", "ACT_GotoLineNumber", false}, // no code editor is shown
      {"Common", "ACT_NewBrowserVappProject", false}, // no module handles it
      {"Form", "ACT_ViewConfigFrame", false},
      {"NoSuchModule", "ACT_Save", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Module) + " " + c.Action);
    UpdateIn(c.Module);
    EXPECT_EQ(Action(c.Action).Enabled, c.Enabled);
  }
}

TEST_F(RibbonActionsTest, DebuggerAndDesignerCommandsAreOffWithoutASessionOrADesign) {
  struct Case {
    const char *Module, *Action;
  };
  const Case cases[] = {
      {"Common", "ACT_Continue"},          {"Common", "ACT_StepOver"},       {"Common", "ACT_TraceInto"},
      {"Common", "ACT_UntilReturn"},       {"Common", "ACT_ShowExecutionPoint"}, {"Common", "ACT_Inspect"},
      {"Common", "ACT_PauseProgram"},      {"Common", "ACT_ProgramReset"},   {"Module", "ACT_StepOver"},
      {"Form", "ACT_AlignToGrid"},         {"Form", "ACT_BringToFront"},     {"Form", "ACT_SendToBack"},
      {"Report", "ACT_BringForward"},      {"Widget", "ACT_SendBackward"},   {"Form", "ACT_FormatPainter"},
      {"Page", "ACT_FormatPainter"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Module) + " " + c.Action);
    Action(c.Action).Enabled = true;
    UpdateIn(c.Module);
    EXPECT_FALSE(Action(c.Action).Enabled);
  }
}

TEST(DebugCommandEnabled, FollowsTheDebuggersRunState) {
  // Run states: 0 no engine, 1 stopped, 2 started, 3 running, 4 at a break,
  // 5 paused where no source is known.
  struct Case {
    const char *Action;
    bool Enabled[6];
  };
  const Case cases[] = {
      {"ACT_Continue", {false, false, false, false, true, true}},
      {"ACT_StepOver", {false, false, false, false, true, false}},
      {"ACT_Inspect", {false, false, false, false, true, false}},
      {"ACT_PauseProgram", {false, false, true, true, false, false}},
      {"ACT_ProgramReset", {false, false, true, true, true, true}},
      {"ACT_Evaluate", {false, false, true, true, true, true}},
      {"ACT_GoToCursor", {false, false, false, false, true, false}},
  };
  for (const Case &c : cases)
    for (uint8_t state = 0; state < 6; ++state) {
      SCOPED_TRACE(std::string(c.Action) + " in state " + std::to_string(state));
      EXPECT_EQ(DebugCommandEnabled(c.Action, state), c.Enabled[state]);
    }
}

// The project layer reporting a debug session.
class TDebuggingServices : public project::TProjectServices {
public:
  TDebuggingServices() { project::SetProjectServices(this); }
  ~TDebuggingServices() override { project::SetProjectServices(nullptr); }
  bool IsDebugging() override { return true; }
};

TEST_F(RibbonActionsTest, DeployIsRefusedWhileTheApplicationIsDebugged) {
  std::vector<std::string> shown;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    shown.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  {
    TDebuggingServices debugging;
    RibbonActions().RunParameterAction("ACT_InstallIntoBravelSpace", "Common", "");
  }
  // Without a project there is nothing to deploy and nothing to say.
  RibbonActions().RunParameterAction("ACT_InstallIntoBravelSpace", "Common", "");
  foundation::gui::SetDialogScript({});
  EXPECT_EQ(shown, std::vector<std::string>{messages::DeployWhileDebugging});
}

TEST_F(RibbonActionsTest, ClearCacheAndAbortGoToTheProgramsCompiler) {
  int cleared = 0, stopped = 0;
  bool loadingAndBinding = false;
  SetCompilerControl({[&] { ++cleared; }, [&] { ++stopped; }, [&] { return loadingAndBinding; }});
  UpdateIn("Common");
  EXPECT_TRUE(Action("ACT_ClearCompilerCache").Enabled);
  EXPECT_FALSE(Action("ACT_StopCompiler").Enabled);
  loadingAndBinding = true;
  UpdateIn("Form");
  EXPECT_TRUE(Action("ACT_StopCompiler").Enabled);
  Action("ACT_StopCompiler").Execute();
  EXPECT_EQ(stopped, 1);
  // Without a project there is no cache to clear.
  Action("ACT_ClearCompilerCache").Execute();
  EXPECT_EQ(cleared, 0);
  SetCompilerControl({});
  UpdateIn("Common");
  EXPECT_FALSE(Action("ACT_StopCompiler").Enabled);
}

TEST_F(RibbonActionsTest, GroupsSwitchTheirTargetsAndSubgroups) {
  TRibbonActions &actions = RibbonActions();
  // "Standard" was activated at creation: debugging is off.
  for (const auto &[name, enabled] : std::initializer_list<std::pair<const char *, bool>>{
           {"ACT_ProgramReset", false}, {"ACT_PauseProgram", false}, {"ACT_Run", true},
           {"ACT_ToggleBreakpoint", true}, {"ACT_Continue", false}, {"ACT_StepOver", false},
           {"ACT_Threads", false}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Action(name).Enabled, enabled);
  }
  actions.ActivateGroup("DebugStopped");
  EXPECT_FALSE(Action("ACT_Run").Enabled);
  EXPECT_TRUE(Action("ACT_Continue").Enabled);
  EXPECT_FALSE(Action("ACT_PauseProgram").Enabled);

  actions.ActivateGroup("ModuleCommands");
  EXPECT_TRUE(Action("ACT_GotoLineNumber").Enabled);
  actions.ActivateGroup("FormCommands");
  EXPECT_FALSE(Action("ACT_GotoLineNumber").Enabled);
  EXPECT_TRUE(Action("ACT_AlignLeft").Enabled);
  Action("ACT_AlignLeft").Enabled = false;
  Action("ACT_GotoLineNumber").Enabled = true;
  actions.ActivateGroup("CommonCommands"); // its targets come later: nothing
  EXPECT_FALSE(Action("ACT_AlignLeft").Enabled);
  EXPECT_TRUE(Action("ACT_GotoLineNumber").Enabled);
  actions.ActivateGroup("NoSuchGroup");

  std::vector<TAction *> list;
  actions.GetGroupActions("DebugOff", list);
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front()->Name(), "ACT_ProgramReset");
  EXPECT_EQ(list.back()->Name(), "ACT_Threads");
}

TEST_F(RibbonActionsTest, StoredShortcutFormsApplyAndPrint) {
  struct Case {
    const char *Stored, *Primary;
    std::vector<std::string> Secondary;
    const char *Printed;
  };
  const Case cases[] = {
      {"Ctrl+K", "Ctrl+K", {}, "Ctrl+K"},
      {";Ctrl+K", "", {"Ctrl+K"}, ";Ctrl+K"},
      {"F6; Ctrl+A , Alt+B", "F6", {"Ctrl+A", "Alt+B"}, "F6;Ctrl+A,Alt+B"},
      {"", "", {}, ""},
  };
  TAction &cut = Action("ACT_Cut");
  EXPECT_EQ(RibbonActions().GetShortcutText(cut), "Ctrl+X;SHIFT+DEL");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Stored);
    RibbonActions().SetShortcutText(cut, c.Stored);
    EXPECT_EQ(ShortCutToText(cut.ShortCut), c.Primary);
    EXPECT_EQ(cut.SecondaryShortCuts, c.Secondary);
    EXPECT_EQ(RibbonActions().GetShortcutText(cut), c.Printed);
    EXPECT_TRUE(RibbonActions().IsShortcutChanged(cut));
  }
  RibbonActions().ResetShortcut(cut);
  EXPECT_FALSE(RibbonActions().IsShortcutChanged(cut));
  rtl::TStringList list;
  RibbonActions().GetShortcutList(cut, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "Ctrl+X");
  EXPECT_EQ(list[1], "SHIFT+DEL");
  EXPECT_EQ(RibbonActions().GetShortcutText(Action("ACT_ZoomOut")), "Ctrl+Num -;Ctrl+-");
}

TEST_F(RibbonActionsTest, OnlyChangedShortcutsAreStoredAndUnknownKeysAreIgnored) {
  {
    auto config = Config(false);
    config->WriteString("ActionsShortcut", "ACT_NoSuchAction", "F2");
    config->WriteString("ActionsShortcut", "ACT_Save", "Ctrl+S");
    config->WriteString("ActionsShortcut", "ACT_Run", "");
    config->UpdateFile();
  }
  EXPECT_EQ(Action("ACT_Run").ShortCut, scNone);
  EXPECT_EQ(ShortCutToText(Action("ACT_Save").ShortCut), "Ctrl+S");
  RibbonActions().SetShortcutText(Action("ACT_Compile"), ";Ctrl+F9");
  FreeRibbonActions();

  auto config = Config(true);
  rtl::TStringList keys;
  config->ReadSection("ActionsShortcut", keys);
  // In list order.
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], "ACT_Compile");
  EXPECT_EQ(keys[1], "ACT_Run");
  EXPECT_EQ(config->ReadString("ActionsShortcut", "ACT_Run", "?"), "");
  EXPECT_EQ(config->ReadString("ActionsShortcut", "ACT_Compile", ""), ";Ctrl+F9");
}

TEST_F(RibbonActionsTest, TheFirstEnabledActionWithTheShortcutTakesIt) {
  TRibbonActions &actions = RibbonActions();
  std::vector<std::string> executed;
  actions.SetExecuteObserver([&](const std::string &module, const std::string &action) {
    executed.push_back(module + ":" + action);
  });
  // ACT_AlignLeft comes before ACT_Find in the list.
  actions.SetShortcutText(Action("ACT_AlignLeft"), "Ctrl+Q");
  actions.SetShortcutText(Action("ACT_Find"), ";Ctrl+Q");
  const TShortCut ctrlQ = TextToShortCut("Ctrl+Q");
  // Commands without a handler of their own yet say so.
  std::vector<std::string> messages;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    messages.push_back(request.Text);
    return foundation::gui::mrOk;
  });

  UpdateIn("Project");
  EXPECT_TRUE(actions.ExecuteShortcut(ctrlQ));
  UpdateIn("Form");
  EXPECT_TRUE(actions.ExecuteShortcut(ctrlQ));
  EXPECT_TRUE(actions.ExecuteShortcut(TextToShortCut("F9")));
  UpdateIn("NoSuchModule");
  EXPECT_FALSE(actions.ExecuteShortcut(ctrlQ));
  EXPECT_FALSE(actions.ExecuteShortcut(TextToShortCut("Ctrl+Shift+Alt+J")));
  EXPECT_EQ(executed, (std::vector<std::string>{"Project:ACT_Find", "Form:ACT_AlignLeft", "Form:ACT_Run"}));
  EXPECT_EQ(messages, std::vector<std::string>{"Align Left is not available in this version yet."});
  foundation::gui::SetDialogScript({});

  rtl::TStringList found;
  actions.FindActionsByShortcut(ctrlQ, found);
  ASSERT_EQ(found.Count(), 2);
  EXPECT_EQ(found[0], "Align Left");
  EXPECT_EQ(found[1], "Find");
}

TEST_F(RibbonActionsTest, ParameterRunsReachTheCurrentModulesHandler) {
  TRibbonActions &actions = RibbonActions();
  std::vector<std::string> executed;
  actions.SetExecuteObserver([&](const std::string &module, const std::string &action) {
    executed.push_back(module + ":" + action);
  });
  actions.RunParameterAction("ACT_Open", "Common", "FileName=/tmp/a.txt");
  actions.RunParameterAction("ACT_Open", "NoSuchModule", "FileName=/tmp/a.txt");
  actions.RunParameterAction("ACT_NoSuchAction", "Common", "");
  // A disabled action still runs with parameters: the run makes its own.
  Action("ACT_Open").Enabled = false;
  actions.RunParameterAction("ACT_Open", "common", "");
  EXPECT_EQ(executed, (std::vector<std::string>{"Common:ACT_Open", "Common:ACT_Open"}));

  TParameterAction run("ACT_Open", "Mode=1,FileName=/tmp/a b.txt,Empty=");
  EXPECT_EQ(run.GetParameterValue("filename"), "/tmp/a b.txt");
  EXPECT_EQ(run.GetParameterValue("Mode"), "1");
  EXPECT_EQ(run.GetParameterValue("Empty"), "");
  EXPECT_EQ(run.GetParameterValue("File"), "");
}

} // namespace
} // namespace bravel::shell
