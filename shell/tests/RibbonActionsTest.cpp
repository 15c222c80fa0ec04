/*
 * Checks the shell's shared set of ribbon actions: which are enabled, which shortcuts reach them
 * and what running them does. A test picks a command module, lets the set update itself, then
 * reads the Enabled flags or runs an action by shortcut, by Execute or with parameters. The set is
 * built on first use and freed after each fixture test, which is also when changed shortcuts are
 * written to the configuration. Compiler, project manager and debugger state come from services
 * that a test registers for a while, and a dialog script stands in for the user. The project
 * fixture adds an open project in a temporary folder.
 */
#include "shell/RibbonActions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/ServiceRegistry.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectSaveAs.h"
#include "project/ProjectServices.h"
#include "shell/ItemActions.h"
#include "shell/Messages.h"
#include "shell/ProjectCommands.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

// Compiler commands that count what the shell asks of them.
struct TRecordingCompilerCommands : TCompilerCommands {
  int Cleared = 0, Stopped = 0, ConvertersMade = 0;
  // What CanStop answers; a test flips it to pretend that a compilation is under way.
  bool LoadingAndBinding = false;
  void Build(bool) override {}
  void Run(project::TBRProject &) override {}
  void Preview(project::TBRProject &, project::TBRProjectItem &) override {}
  void ClearCache() override { ++Cleared; }
  void Stop() override { ++Stopped; }
  bool CanStop() override { return LoadingAndBinding; }
  // Counts the request and hands out no converter, so a change of language fails even though
  // compiler commands are registered.
  std::unique_ptr<project::TProjectConverter> MakeProjectConverter() override {
    ++ConvertersMade;
    return nullptr;
  }
  void RegisterDatabaseCache(database::TDatabase &) override {}
  void RemoveDatabaseCache(database::TDatabase &) override {}
};

// Common ground for the tests with and without a project. The user data fixture below it supplies
// the configuration file that the actions read and write.
class RibbonActionsTestBase : public testing::TUserDataTest {
protected:
  // The set is shared by the whole program. Freeing it makes the next test build a new one, with
  // that test's configuration and default states.
  void TearDown() override { FreeRibbonActions(); }

  // The name must be one from the action list; the check prints it when it is not.
  TAction &Action(const char *name) {
    TAction *action = RibbonActions().FindAction(name);
    EXPECT_NE(action, nullptr) << name;
    return *action;
  }

  // Enabled states are worked out by the update for whichever module is current then, so the
  // module has to be set first. A change to a project or a service shows only after another call.
  void UpdateIn(const char *module) {
    RibbonActions().SetCommandModule(module);
    RibbonActions().UpdateActions();
  }

  // Opens the same file the actions keep their shortcuts in, so a test can prepare it beforehand
  // or read it afterwards.
  static std::unique_ptr<foundation::TXMLIniFile> Config(bool readOnly) {
    return foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", readOnly);
  }
};
using RibbonActionsTest = RibbonActionsTestBase;

TEST_F(RibbonActionsTest, HoldsEveryActionAndFindsActionsAndModulesIgnoringCase) {
  TRibbonActions &actions = RibbonActions();
  // Exact totals: adding or removing an action or a module means changing these numbers.
  EXPECT_EQ(actions.Actions().size(), 297u);
  EXPECT_EQ(actions.Modules().size(), 14u);
  // Both spellings must give the same object, not merely an equal one.
  EXPECT_EQ(actions.FindAction("act_run"), actions.FindAction("ACT_Run"));
  EXPECT_EQ(actions.FindAction("ACT_Nothing"), nullptr);
  ASSERT_NE(actions.FindModule("webmethod"), nullptr);
  // The search ignores case, but the module keeps its own spelling.
  EXPECT_EQ(actions.FindModule("webmethod")->Name(), "WebMethod");
  EXPECT_EQ(actions.CommandModule(), "Common");
  EXPECT_EQ(Action("ACT_Exit").Caption, "E&xit");
  // The caption "E&xit" carries the "&" that marks its access key; the hint comes without it.
  EXPECT_EQ(Action("ACT_Exit").Hint, "Exit");
  EXPECT_TRUE(Action("ACT_ActivateMouseSelect").Checked);
}

// No project, design or editor is open here, so an action is on only if its module handles it and
// it needs none of these. ACT_Refresh passes in Project, Page and QuerySQL; ACT_Save in an unknown
// module is off since nothing handles it.
TEST_F(RibbonActionsTest, TheCurrentModuleDecidesWhichActionsAreEnabled) {
  struct Case {
    const char *Module, *Action;
    bool Enabled;
  };
  const Case cases[] = {
      {"Project", "ACT_Refresh", true},      // inherited from the common module
      {"Project", "ACT_Run", false},         // no project is open
      {"Project", "ACT_AlignLeft", false},   // only the document modules have it
      {"Form", "ACT_AlignLeft", false},      // no design with a movable selection shows
      {"Page", "ACT_InsertFlowLabel", false}, // needs a selection on a design
      {"Page", "ACT_Refresh", true},
      {"Table", "ACT_TableParameters", false}, // waits for the table designer
      {"Table", "ACT_PrimaryKey", false},    // no table design is shown
      {"Query", "ACT_PrimaryKey", false},
      {"QuerySQL", "ACT_QueryParameters", false}, // no SQL view shows
      {"QuerySQL", "ACT_Refresh", true},
      {"QuerySQL", "ACT_Find", false},        // no code editor is shown
      {"QuerySQL", "ACT_FindAgain", false},   // nor is a text to search
      {"Module", "ACT_Replace", false},       // no code editor is shown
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
      {"Page", "ACT_FormatPainter"},       {"Form", "ACT_SplitHorizontal"},  {"Page", "ACT_SplitVertical"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Module) + " " + c.Action);
    // Switched on by hand first, so that the false below can come only from the update and not
    // from the state the action started with.
    Action(c.Action).Enabled = true;
    UpdateIn(c.Module);
    EXPECT_FALSE(Action(c.Action).Enabled);
  }
}

// Asks the rule directly with a command name and a state number, so neither a debugger nor the
// action set is needed.
TEST(DebugCommandEnabled, FollowsTheDebuggersRunState) {
  // Run states: 0 no engine, 1 stopped, 2 started, 3 running, 4 at a break,
  // 5 paused where no source is known.
  struct Case {
    const char *Action;
    bool Enabled[6];
  };
  // The position in each row is the run state. ACT_Continue is on at 4 and 5, while ACT_StepOver
  // is on at 4 alone, since state 5 has no known source line to step from. ACT_PauseProgram is on
  // at 2 and 3, before the program has come to a halt.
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
  // The object registers itself, so a debug session lasts exactly as long as it lives; the
  // destructor ends it.
  TDebuggingServices() { foundation::RegisterService<project::TProjectServices>(this); }
  ~TDebuggingServices() override { foundation::UnregisterService<project::TProjectServices>(); }
  bool IsDebugging() override { return true; }
};

TEST_F(RibbonActionsTest, DeployIsRefusedWhileTheApplicationIsDebugged) {
  std::vector<std::string> shown;
  // The script receives each dialog's request and answers it in the user's place. It refers to the
  // local list, so it has to be taken out again before the test returns.
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    shown.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  {
    // Lives for one run only. The same command is repeated after the block, and the single text
    // expected at the end shows that the second run stayed silent.
    TDebuggingServices debugging;
    RibbonActions().RunParameterAction("ACT_InstallIntoBravelSpace", "Common", "");
  }
  // Without a project there is nothing to deploy and nothing to say.
  RibbonActions().RunParameterAction("ACT_InstallIntoBravelSpace", "Common", "");
  foundation::gui::SetDialogScript({});
  EXPECT_EQ(shown, std::vector<std::string>{messages::DeployWhileDebugging});
}

TEST_F(RibbonActionsTest, ClearCacheAndAbortGoToTheProgramsCompiler) {
  TRecordingCompilerCommands commands;
  {
    // The compiler commands are registered for this block only, which lets the end of the test
    // check what happens without them.
    foundation::TScopedService<TCompilerCommands> registered(commands);
    UpdateIn("Common");
    EXPECT_TRUE(Action("ACT_ClearCompilerCache").Enabled);
    // The compiler is there but CanStop still answers false, so there is nothing to abort.
    EXPECT_FALSE(Action("ACT_StopCompiler").Enabled);
    commands.LoadingAndBinding = true;
    // The flag alone changes nothing on the action; this update asks CanStop again. The Form
    // module offers the command as well.
    UpdateIn("Form");
    EXPECT_TRUE(Action("ACT_StopCompiler").Enabled);
    Action("ACT_StopCompiler").Execute();
    EXPECT_EQ(commands.Stopped, 1);
    // Without a project there is no cache to clear.
    Action("ACT_ClearCompilerCache").Execute();
    // The action is enabled and runs, yet the request never reaches the compiler, since no project
    // is open.
    EXPECT_EQ(commands.Cleared, 0);
  }
  // LoadingAndBinding is still true, so the command goes off solely because no compiler commands
  // are registered any more.
  UpdateIn("Common");
  EXPECT_FALSE(Action("ACT_StopCompiler").Enabled);
}

// Activating a group writes the Enabled flags directly. No update may run in between: it would
// work the flags out again from the module, and ACT_Run, on here, would go off for lack of a
// project.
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
  // Swaps the starting state for that of a halted program: Run goes off and Continue comes on,
  // while Pause stays off.
  actions.ActivateGroup("DebugStopped");
  EXPECT_FALSE(Action("ACT_Run").Enabled);
  EXPECT_TRUE(Action("ACT_Continue").Enabled);
  EXPECT_FALSE(Action("ACT_PauseProgram").Enabled);

  actions.ActivateGroup("ModuleCommands");
  EXPECT_TRUE(Action("ACT_GotoLineNumber").Enabled);
  // The two groups exclude each other: activating this one also switches off what ModuleCommands
  // had switched on.
  actions.ActivateGroup("FormCommands");
  EXPECT_FALSE(Action("ACT_GotoLineNumber").Enabled);
  EXPECT_TRUE(Action("ACT_AlignLeft").Enabled);
  // Both flags are set to the opposite of what FormCommands left behind, so that any effect of the
  // next group would show.
  Action("ACT_AlignLeft").Enabled = false;
  Action("ACT_GotoLineNumber").Enabled = true;
  actions.ActivateGroup("CommonCommands"); // its targets come later: nothing
  EXPECT_FALSE(Action("ACT_AlignLeft").Enabled);
  EXPECT_TRUE(Action("ACT_GotoLineNumber").Enabled);
  // An unknown group name is accepted and ignored.
  actions.ActivateGroup("NoSuchGroup");

  std::vector<TAction *> list;
  // The list comes in the order the group names its actions, hence the checks on both ends as well
  // as on the size.
  actions.GetGroupActions("DebugOff", list);
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front()->Name(), "ACT_ProgramReset");
  EXPECT_EQ(list.back()->Name(), "ACT_Threads");
}

// The stored text has the main shortcut before ";" and the others after it, separated by commas.
// "F6; Ctrl+A , Alt+B" gives F6 as main shortcut and two others, and prints without the blanks. A
// leading ";" means there is no main shortcut, only others.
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
  // The default has both parts, which is why each case below, even the empty one, counts as a
  // change.
  EXPECT_EQ(RibbonActions().GetShortcutText(cut), "Ctrl+X;SHIFT+DEL");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Stored);
    RibbonActions().SetShortcutText(cut, c.Stored);
    EXPECT_EQ(ShortCutToText(cut.ShortCut), c.Primary);
    EXPECT_EQ(cut.SecondaryShortCuts, c.Secondary);
    EXPECT_EQ(RibbonActions().GetShortcutText(cut), c.Printed);
    EXPECT_TRUE(RibbonActions().IsShortcutChanged(cut));
  }
  // Resetting brings back the default, main and secondary shortcut alike, as the list read next
  // confirms.
  RibbonActions().ResetShortcut(cut);
  EXPECT_FALSE(RibbonActions().IsShortcutChanged(cut));
  rtl::TStringList list;
  // The main shortcut comes first, then the others.
  RibbonActions().GetShortcutList(cut, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "Ctrl+X");
  EXPECT_EQ(list[1], "SHIFT+DEL");
  // Here "-" is the key itself, both on the number pad and on the main keyboard, and must survive
  // the printing.
  EXPECT_EQ(RibbonActions().GetShortcutText(Action("ACT_ZoomOut")), "Ctrl+Num -;Ctrl+-");
}

TEST_F(RibbonActionsTest, OnlyChangedShortcutsAreStoredAndUnknownKeysAreIgnored) {
  {
    // Has to be written before the first use of the actions in this test, because the shortcuts
    // are read when the set is built.
    auto config = Config(false);
    config->WriteString("ActionsShortcut", "ACT_NoSuchAction", "F2");
    config->WriteString("ActionsShortcut", "ACT_Save", "Ctrl+S");
    config->WriteString("ActionsShortcut", "ACT_Run", "");
    config->UpdateFile();
  }
  // An empty stored text is a choice of its own: it takes the shortcut away instead of leaving the
  // default.
  EXPECT_EQ(Action("ACT_Run").ShortCut, scNone);
  EXPECT_EQ(ShortCutToText(Action("ACT_Save").ShortCut), "Ctrl+S");
  RibbonActions().SetShortcutText(Action("ACT_Compile"), ";Ctrl+F9");
  // Freeing the set writes the shortcuts back, so the file can be checked only after this.
  FreeRibbonActions();

  auto config = Config(true);
  rtl::TStringList keys;
  // Two keys are left of the three stored and the one changed since. The unknown action is gone,
  // and so is ACT_Save, whose stored Ctrl+S is no change from its default.
  config->ReadSection("ActionsShortcut", keys);
  // In list order.
  ASSERT_EQ(keys.Count(), 2);
  // Compile comes first although Run was in the file before it: the section is rewritten in the
  // order of the action list.
  EXPECT_EQ(keys[0], "ACT_Compile");
  EXPECT_EQ(keys[1], "ACT_Run");
  // The fallback "?" tells a key stored with an empty value from a key that is absent.
  EXPECT_EQ(config->ReadString("ActionsShortcut", "ACT_Run", "?"), "");
  EXPECT_EQ(config->ReadString("ActionsShortcut", "ACT_Compile", ""), ";Ctrl+F9");
}

TEST_F(RibbonActionsTest, TheFirstEnabledActionWithTheShortcutTakesIt) {
  TRibbonActions &actions = RibbonActions();
  std::vector<std::string> executed;
  // The observer is told the module and the action of each run, which shows who took the shortcut.
  actions.SetExecuteObserver([&](const std::string &module, const std::string &action) {
    executed.push_back(module + ":" + action);
  });
  // ACT_Save comes before ACT_ClearCompilerCache in the list; with nothing
  // to save it is off, so the shortcut goes on to the next action that has
  // it. F9 is Run's and Continue's: without a project or a session neither
  // takes it.
  actions.SetShortcutText(Action("ACT_Save"), "Ctrl+Q");
  // A secondary shortcut, while ACT_Save has the same keys as its main one; both kinds must be
  // searched.
  actions.SetShortcutText(Action("ACT_ClearCompilerCache"), ";Ctrl+Q");
  const TShortCut ctrlQ = TextToShortCut("Ctrl+Q");
  std::vector<std::string> messages;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    messages.push_back(request.Text);
    return foundation::gui::mrOk;
  });

  UpdateIn("Project");
  // True means that some action took the keys. Saving is off, so they go on to the cache command,
  // which is enabled even without a project.
  EXPECT_TRUE(actions.ExecuteShortcut(ctrlQ));
  UpdateIn("Form");
  EXPECT_TRUE(actions.ExecuteShortcut(ctrlQ));
  EXPECT_FALSE(actions.ExecuteShortcut(TextToShortCut("F9")));
  // In an unknown module neither of the two actions is enabled, so the same keys now go unused.
  UpdateIn("NoSuchModule");
  EXPECT_FALSE(actions.ExecuteShortcut(ctrlQ));
  EXPECT_FALSE(actions.ExecuteShortcut(TextToShortCut("Ctrl+Shift+Alt+J")));
  // The module reported is the current one, Project and then Form, though the same command ran
  // both times.
  EXPECT_EQ(executed, (std::vector<std::string>{"Project:ACT_ClearCompilerCache", "Form:ACT_ClearCompilerCache"}));
  EXPECT_EQ(messages, std::vector<std::string>{});
  foundation::gui::SetDialogScript({});

  rtl::TStringList found;
  // Unlike running a shortcut, this search does not look at Enabled: it lists the disabled Save
  // too. The names come as plain captions, in list order.
  actions.FindActionsByShortcut(ctrlQ, found);
  ASSERT_EQ(found.Count(), 2);
  EXPECT_EQ(found[0], "Save");
  EXPECT_EQ(found[1], "Clear Compiler Cache");
}

TEST_F(RibbonActionsTest, CommandsWaitingForALaterFeatureAreDisabledAndNameIt) {
  TRibbonActions &actions = RibbonActions();
  std::vector<std::string> unnamed;
  // Walks through the handlers of every module. One without an execute part belongs to a command
  // still waiting for its feature, so it must be off and count as pending.
  for (const auto &module : actions.Modules())
    for (const std::string &name : module->HandlerNames()) {
      if (module->HasExecuteHandler(name))
        continue;
      SCOPED_TRACE(module->Name() + " " + name);
      TAction &action = Action(name.c_str());
      // Set by hand so that only the update can be what switches it off.
      action.Enabled = true;
      UpdateIn(module->Name().c_str());
      EXPECT_FALSE(action.Enabled);
      EXPECT_TRUE(actions.IsPending(name));
      // LaterVersion is the answer for a name the table does not know. Such names are collected
      // rather than checked one by one, so a failure prints them all together.
      if (LaterFeature(name) == messages::LaterVersion)
        unnamed.push_back(action.Name());
    }
  EXPECT_EQ(unnamed, std::vector<std::string>{});
  // The table keeps no line for a command that acts everywhere.
  for (const std::string &name : LaterNames()) {
    // The table may also hold names that are not ribbon actions; these are passed over.
    if (!actions.FindAction(name))
      continue;
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::any_of(actions.Modules().begin(), actions.Modules().end(), [&](const auto &module) {
      // The check in the other direction: a name may stay in the table only while some module has
      // a handler for it that cannot run at all or still waits in part. Once the command acts
      // everywhere, its line has to go.
      return module->HasHandler(name) && (!module->HasExecuteHandler(name) || module->WaitsInPart(name));
    }));
  }
  // A run with parameters still reaches such a command: it names the
  // feature instead of doing nothing.
  std::vector<std::string> shown;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    shown.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  UpdateIn("Report");
  // The command is disabled in this module, but a run with parameters does not depend on that and
  // gets as far as the message.
  actions.RunParameterAction("ACT_Navigator", "Report", "");
  foundation::gui::SetDialogScript({});
  EXPECT_EQ(shown, std::vector<std::string>{"Navigator comes with " + LaterFeature("ACT_Navigator") + "."});
  // A command that works is not pending, even while it is switched off.
  EXPECT_FALSE(actions.IsPending("ACT_Save"));
  EXPECT_EQ(LaterFeature("No Such Command"), messages::LaterVersion);
}

// Of the four runs two reach a handler. An unknown module and an unknown action end quietly,
// without a call to the observer.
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
  // The module is found in any case and reported by its own name, hence "Common" twice in the
  // list.
  actions.RunParameterAction("ACT_Open", "common", "");
  EXPECT_EQ(executed, (std::vector<std::string>{"Common:ACT_Open", "Common:ACT_Open"}));

  // The text is split at commas into name and value. Blanks inside a value stay, so the path
  // "/tmp/a b.txt" comes back whole.
  TParameterAction run("ACT_Open", "Mode=1,FileName=/tmp/a b.txt,Empty=");
  EXPECT_EQ(run.GetParameterValue("filename"), "/tmp/a b.txt");
  EXPECT_EQ(run.GetParameterValue("Mode"), "1");
  // A parameter with an empty value and one that is not there both give "", so a handler cannot
  // tell them apart this way.
  EXPECT_EQ(run.GetParameterValue("Empty"), "");
  // The whole name must match: "File" does not find "FileName".
  EXPECT_EQ(run.GetParameterValue("File"), "");
}

} // namespace
} // namespace bravel::shell

namespace bravel::shell {
namespace {

// The ribbon actions with an open project on a folder store of its own,
// whose sides each test chooses.
class RibbonActionsTestWithProject : public RibbonActionsTestBase {
protected:
  void SetUp() override {
    RibbonActionsTestBase::SetUp();
    // The project's store finds its driver by ID in a registry shared by the program. It is
    // emptied first, so that only the file system drivers are in it, and filled before the store
    // is made.
    database::ClearDriverRegistry();
    database::RegisterFileSystemDrivers();
    Folder = foundation::CreateUniqueTempFolder();
    // The project file itself can be empty, but its path serves as the address of the store and as
    // the project's file name.
    std::ofstream(Folder + "App.bvp") << "";
    foundation::RegisterService<project::TProjectManager>(&Manager);
    auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, Folder + "App.bvp");
    auto store = std::make_unique<database::TBVSDatabase>(std::move(address), false, false);
    Project = std::make_unique<project::TBRProject>("App", Folder + "App.bvp", "utf-8", std::move(store));
    // The manager gets a plain pointer; the fixture stays the owner of the project.
    Manager.Project = Project.get();
  }
  void TearDown() override {
    // The order matters: the actions go first, while project and manager still exist. The manager
    // then lets go of the project before it is destroyed, and the folder is removed only after the
    // project that stores its items there.
    FreeRibbonActions();
    Manager.Project = nullptr;
    Project.reset();
    foundation::UnregisterService<project::TProjectManager>();
    std::filesystem::remove_all(Folder);
    database::ClearDriverRegistry();
  }
  // 0 both sides, 1 server only, 2 browser only.
  void UseSides(int vappKind, bool appDatabase) {
    // Changes the project alone; the actions follow at the next update.
    Project->VappKind = vappKind;
    Project->UseBVD = appDatabase;
  }

  // Registered by its address, so it has to stay in place until TearDown has unregistered it.
  project::TProjectManager Manager;
  std::string Folder;
  std::unique_ptr<project::TBRProject> Project;
};

// One project is switched between the sides for each case, then updated. Browser only (2) turns
// reports, web methods, server modules and queries off; server only (1) turns forms and browser
// modules off.
TEST_F(RibbonActionsTestWithProject, NewAndInsertFollowTheProjectsSides) {
  struct Case {
    int VappKind;
    bool AppDatabase;
    const char *Action;
    bool Enabled;
  };
  // Queries need a server side as well as the application database: off for {2, true} and {1,
  // false}, on for {1, true}. ACT_InsertDualModule is on with either side, as such a module can
  // live on whichever there is.
  const Case cases[] = {
      {2, true, "ACT_InsertForm", true},           {2, true, "ACT_InsertReport", false},
      {2, true, "ACT_NewReport", false},           {2, true, "ACT_InsertWebMethod", false},
      {2, true, "ACT_NewWebMethod", false},        {2, true, "ACT_InsertServerModule", false},
      {2, true, "ACT_InsertBrowserModule", true},  {2, true, "ACT_InsertDualModule", true},
      {2, true, "ACT_InsertQuery", false},         {2, true, "ACT_InsertTable", true},
      {2, true, "ACT_InsertWidget", true},         {1, false, "ACT_InsertForm", false},
      {1, false, "ACT_NewForm", false},            {1, false, "ACT_InsertQuery", false},
      {1, false, "ACT_NewQuery", false},           {1, true, "ACT_InsertQuery", true},
      {1, false, "ACT_InsertReport", true},        {1, false, "ACT_InsertBrowserModule", false},
      {1, false, "ACT_InsertDualModule", true},    {0, true, "ACT_InsertServerModule", true},
      {0, true, "ACT_InsertBrowserModule", true},  {0, true, "ACT_NewModule", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.VappKind) + " " + c.Action);
    UseSides(c.VappKind, c.AppDatabase);
    UpdateIn("Common");
    EXPECT_EQ(Action(c.Action).Enabled, c.Enabled);
  }
  EXPECT_TRUE(Action("ACT_SaveProjectAs").Enabled);
  // Without a project nothing can be made.
  Manager.Project = nullptr;
  // The flags still hold the values from the open project until this update works them out again.
  UpdateIn("Common");
  for (const char *name : {"ACT_InsertTable", "ACT_InsertWidget", "ACT_InsertDualModule", "ACT_NewTable",
                           "ACT_SaveProjectAs", "ACT_SaveAs"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Action(name).Enabled);
  }
  // With no project open the answer is 2; the next test gets 1 from a browser-only project.
  EXPECT_EQ(DualModuleSide(), 2);
}

TEST_F(RibbonActionsTestWithProject, InsertMakesAnItemNamedAfterItsKindWithoutADialog) {
  // Browser side only, with the application database.
  UseSides(2, true);
  std::vector<std::string> dialogs;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    dialogs.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  EXPECT_EQ(DualModuleSide(), 1);
  // A browser-only project's "Insert Module" makes a browser module.
  for (const char *name : {"ACT_InsertForm", "ACT_InsertForm", "ACT_InsertDualModule", "ACT_InsertServerModule"})
    RibbonActions().RunParameterAction(name, "Common", "");
  foundation::gui::SetDialogScript({});
  EXPECT_TRUE(dialogs.empty());
  // ACT_InsertForm ran twice: the first item takes number 1, the second finds it used and takes 2.
  ASSERT_NE(Project->FindItem("Form1"), nullptr);
  EXPECT_EQ(Project->FindItem("Form1")->Kind, project::ikForm);
  ASSERT_NE(Project->FindItem("Form2"), nullptr);
  project::TBRProjectItem *module = Project->FindItem("Module1");
  ASSERT_NE(module, nullptr);
  // The dual module command stored the kind "Browser", the one side this project has.
  EXPECT_EQ(module->Data->GetField(project::ifModuleKind), "Browser");
  // The server module was refused: the project has no server side.
  EXPECT_EQ(Project->FindItem("Module2"), nullptr);
}

TEST_F(RibbonActionsTestWithProject, ProjectSaveAsRefusesALanguageItCannotConvertTo) {
  std::vector<std::string> errors;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    errors.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  const std::string target = Folder + "Other/Other.bvp";
  // No converter is installed here: a change of language fails before
  // anything is copied.
  const int own = Project->GetCodeLanguage();
  // Picks a language that surely differs from the project's own: 2 if that is 1, otherwise 1.
  const int other = own == 1 ? 2 : 1;
  // First attempt, with no compiler commands registered at all.
  EXPECT_FALSE(SaveOpenProjectAs(target, other));
  TRecordingCompilerCommands commands;
  {
    foundation::TScopedService<TCompilerCommands> registered(commands);
    // Second attempt: the commands are there and are asked for a converter once, but give none, so
    // this fails too.
    EXPECT_FALSE(SaveOpenProjectAs(target, other));
  }
  EXPECT_EQ(commands.ConvertersMade, 1);
  foundation::gui::SetDialogScript({});
  // One message for each attempt.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], project::msg::ConversionFailed);
  // The target folder must not even have been created, as the language is settled before any
  // writing starts.
  EXPECT_FALSE(std::filesystem::exists(Folder + "Other"));
}

TEST_F(RibbonActionsTest, NavigationAndHelpCommandsAct) {
  UpdateIn("Common");
  // Refresh does nothing but stays enabled (it takes F5 where no
  // breakpoint can be toggled); the others have their own handler now, on
  // with a project or another tab.
  for (const char *name : {"ACT_Refresh", "ACT_HelpAbout", "ACT_NextWindow", "ACT_PreviousWindow",
                           "ACT_ProjectViewTab", "ACT_PopupProjectMenu"}) {
    SCOPED_TRACE(name);
    // With neither a project nor a second tab, only Refresh and About are on.
    EXPECT_EQ(Action(name).Enabled, std::string(name) == "ACT_Refresh" || std::string(name) == "ACT_HelpAbout");
    // Having an execute part is what sets these apart from commands that wait for a later feature:
    // they are off for now, not pending.
    EXPECT_TRUE(RibbonActions().FindModule("Common")->HasExecuteHandler(name));
  }
  std::vector<std::string> shown;
  foundation::gui::SetDialogScript([&](foundation::gui::TDialogRequest &request) {
    shown.push_back(request.Text);
    return foundation::gui::mrOk;
  });
  // Run with parameters, these act although most of them are disabled. With no project or other
  // tab they find nothing to do and must end without a message.
  for (const char *name : {"ACT_Refresh", "ACT_NextWindow", "ACT_PreviousWindow", "ACT_ProjectViewTab",
                           "ACT_PopupProjectMenu", "ACT_SaveAs", "ACT_SaveProjectAs"})
    RibbonActions().RunParameterAction(name, "Common", "");
  foundation::gui::SetDialogScript({});
  EXPECT_TRUE(shown.empty());
}

TEST(AboutBox, ShowsTheProductAndItsVersion) {
  // The box is made but never shown. It gets no parent, so the pointer here is its only owner.
  std::unique_ptr<QDialog> box = MakeAboutBox(nullptr);
  // The labels are found by their object names, so renaming one in the box breaks this test. A
  // name that is not found gives null, which is why both are checked before their texts are read.
  auto *product = box->findChild<QLabel *>("AboutProduct");
  auto *version = box->findChild<QLabel *>("AboutVersion");
  ASSERT_NE(product, nullptr);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(product->text().toStdString(), messages::ProductName);
  EXPECT_EQ(version->text().toStdString(),
            std::string("Version ") + foundation::BravelVersionInfo::ProgramVersion());
  // An empty pixmap would mean that the picture could not be loaded.
  EXPECT_FALSE(box->findChild<QLabel *>("AboutPicture")->pixmap().isNull());
}

} // namespace
} // namespace bravel::shell
