/*
 * Compiles small unit texts with the loader fixture and checks how the smart-tag manager collects,
 * finds and stores web actions. Registering a parsed unit turns its marked procedures into
 * definitions, kept apart for browser and server code. Those definitions then drive the scan of
 * another parsed unit, which yields a temporary tag per matching call with its arguments and
 * source range. Definitions also travel through an ini configuration, which lets a test set up
 * overloads without compiling anything. A scan finds nothing until the called unit has been
 * registered for the side asked for.
 */
#include "designers/SmartTagManager.h"

#include "compiler/loaders/tests/LoaderFixture.h"
#include "foundation/XMLIniFile.h"

#include <gtest/gtest.h>

namespace bravel::designers {
namespace {

namespace model = compiler::model;

// Web actions declared by a module, and a module that calls them.
const char *const ActionsUnit = R"(unit Actions;
interface
(** Opens a form.
  @param FormName the form to open
  shown in the target frame
  @param Target *)
procedure OpenForm(FormName: String; Target: String = 'Top'); ['WebAction=True', 'WACategory=Forms', 'WAParam=name=FormName;editor=FormName;displayValue=Form'];
procedure RunWebMethod(const Name: String; var Answer: Integer); ['WebAction=True'];
procedure Helper(A: Integer);
implementation
procedure OpenForm(FormName: String; Target: String);
begin
end;
procedure RunWebMethod(const Name: String; var Answer: Integer);
begin
end;
procedure Helper(A: Integer);
begin
end;
end.
)";

// The expected ranges depend on the exact lines and indentation of this text, so an edit here
// moves them. Helper is declared without the web action mark and Unknown is declared nowhere, so
// neither call may give a tag.
const char *const CallerUnit = R"(unit Caller;
interface
implementation
uses Actions;
procedure Go(X: Integer);
begin
  OpenForm('Orders', 'Float');
  if X > 0 then
    RunWebMethod('Totals', X)
  else
    Helper(X);
  Unknown('x');
end;
end.
)";

class SmartTagManagerTest : public compiler::loaders::test::LoaderFixture {
protected:
  TSmartTagManager Manager;
};

// Covers one unit through its whole life in the manager: registered, registered again, registered
// for the other side and removed from one side.
TEST_F(SmartTagManagerTest, RegistersTheWebActionsOfAUnitAndReplacesThemOnTheNextCompile) {
  model::TUnit *actions = LoadText("Actions", ActionsUnit);
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  Manager.RegisterUnitActions(mcBrowserCode, *actions);
  // The unit declares three procedures, but Helper lacks the WebAction attribute and is left out.
  ASSERT_EQ(Manager.Actions().size(), 2u);
  // Action names are matched without regard to case, as the language itself does.
  const TSmartTagActionEditor *open = Manager.FindAction("openform");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->UnitIdentifier, "Actions");
  EXPECT_EQ(open->Category, "Forms");
  EXPECT_EQ(open->Description, "Opens a form.\r\n");
  ASSERT_EQ(open->Params.size(), 2u);
  EXPECT_EQ(open->Params[0].ParamName, "FormName");
  EXPECT_EQ(open->Params[0].EditorName, "FormName");
  EXPECT_EQ(open->Params[0].DisplayValue, "Form");
  // A comment line without a tag continues the parameter before it, so the second line belongs to
  // FormName. Each line of a description ends with a line break.
  EXPECT_EQ(open->Params[0].Description, "the form to open\r\nshown in the target frame\r\n");
  // The default is kept as source text, quotes included, so it can be put back into code
  // unchanged.
  EXPECT_EQ(open->Params[1].DefaultValue, "'Top'");
  EXPECT_EQ(open->Params[1].Description, "");
  const TSmartTagActionEditor *run = Manager.FindAction("RunWebMethod");
  ASSERT_NE(run, nullptr);
  // A var parameter is reported as going both ways.
  EXPECT_EQ(run->Params[1].ParamInout, "In/Out");
  EXPECT_EQ(run->Params[1].ParamType, "Integer");
  EXPECT_EQ(Manager.FindAction("Helper"), nullptr);
  // The same unit on the other side is defined apart; a new compile of it
  // replaces its definitions instead of adding to them.
  Manager.RegisterUnitActions(mcServerCode, *actions);
  Manager.RegisterUnitActions(mcBrowserCode, *actions);
  // Two definitions for each side make four. Had the second browser registration added instead of
  // replaced, there would be six.
  EXPECT_EQ(Manager.Actions().size(), 4u);
  EXPECT_EQ(Manager.FindActionFor("OpenForm", CodeClassBit(mcServerCode))->CodeClass, mcServerCode);
  // The unit name is matched without regard to case, and the removal touches the server side
  // alone, so the two browser definitions remain.
  Manager.RemoveUnitActions(mcServerCode, "ACTIONS");
  EXPECT_EQ(Manager.Actions().size(), 2u);
  EXPECT_EQ(Manager.FindActionFor("OpenForm", CodeClassBit(mcServerCode)), nullptr);
}

TEST_F(SmartTagManagerTest, FindsTheCallsOfWebActionsWithTheirArgumentsAndRanges) {
  Manager.RegisterUnitActions(mcBrowserCode, *LoadText("Actions", ActionsUnit));
  model::TUnit *caller = LoadText("Caller", CallerUnit);
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  TSmartTagActionList tags;
  TSmartTagManager::TProcessOptions options;
  options.ResolvedOnly = false;
  EXPECT_TRUE(Manager.ProcessStatement(caller, options, tags));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0]->ActionName(), "OpenForm");
  EXPECT_TRUE(tags[0]->Temporary);
  // In a found call the parameters hold the arguments written there in place of the declared
  // defaults, so 'Float' stands where the definition has 'Top'.
  EXPECT_EQ(tags[0]->Params[0].DefaultValue, "'Orders'");
  EXPECT_EQ(tags[0]->Params[1].DefaultValue, "'Float'");
  // Positions are column then line, both counted from zero: the call is on the seventh line of the
  // text, indented by two.
  EXPECT_EQ(tags[0]->StartPos, (TSmartTagPoint{2, 6}));
  EXPECT_EQ(tags[0]->EndPos.Y, 6);
  // Column 27 is the closing quote of 'Float', so the range has to reach at least the end of the
  // last argument.
  EXPECT_GE(tags[0]->EndPos.X, 27);
  // This call sits inside the if statement, so the scan has to go down into nested statements.
  EXPECT_EQ(tags[1]->ActionName(), "RunWebMethod");
  EXPECT_EQ(tags[1]->StartPos, (TSmartTagPoint{4, 8}));
  EXPECT_EQ(tags[1]->Params[1].DefaultValue, "X");
  // Names that resolve to nothing are passed over when only resolved calls
  // count (the units here are not bound).
  TSmartTagActionList resolved;
  options.ResolvedOnly = true;
  Manager.ProcessStatement(caller, options, resolved);
  EXPECT_TRUE(resolved.empty());
  // Only the definitions of the asked side count.
  TSmartTagActionList server;
  options.ResolvedOnly = false;
  options.CodeClasses = CodeClassBit(mcServerCode);
  Manager.ProcessStatement(caller, options, server);
  EXPECT_TRUE(server.empty());
}

TEST_F(SmartTagManagerTest, ALookupWithParametersPicksTheDefinitionWhoseNamesMatch) {
  // Builds a definition that serves just as a lookup key; it is never handed to the manager.
  auto add = [](std::vector<std::string> names) {
    TSmartTagActionEditor definition;
    definition.SetActionName("Show");
    for (const std::string &name : names) {
      TSmartTagActionEditorParam param;
      param.ParamName = name;
      definition.Params.push_back(param);
    }
    return definition;
  };
  // Definitions reach the manager through a stored configuration.
  foundation::TBRMemIniStream ini;
  {
    ini.WriteInteger("WebActions", "Count", 2);
    // Both actions are named Show and differ in unit and parameter: First takes Form, Second takes
    // Target.
    for (int i = 0; i < 2; ++i) {
      const std::string section = "WebActions\\Action" + std::to_string(i);
      ini.WriteString(section, "ActionName", "Show");
      ini.WriteString(section, "UnitIdentifier", i ? "Second" : "First");
      ini.WriteInteger(section, "ParamCount", 1);
      ini.WriteString(section + "\\Param0", "ParamName", i ? "Target" : "Form");
    }
  }
  Manager.Load(ini);
  ASSERT_EQ(Manager.Actions().size(), 2u);
  const TSmartTagActionEditor target = add({"target"});
  const TSmartTagActionEditor other = add({"Other"});
  // Parameter names are compared without regard to case, so "target" picks Second. When no
  // definition fits, as with "Other", the first one is returned rather than null.
  EXPECT_EQ(Manager.FindActionFor("show", BothCodeClasses, &target.Params)->UnitIdentifier, "Second");
  EXPECT_EQ(Manager.FindActionFor("show", BothCodeClasses, &other.Params)->UnitIdentifier, "First");
  // Without parameters to compare, the later definition is the one found.
  EXPECT_EQ(Manager.FindAction("show")->UnitIdentifier, "Second");
}

TEST_F(SmartTagManagerTest, DefinitionsSurviveTheConfigurationAndADamagedSectionLeavesNone) {
  Manager.RegisterUnitActions(mcServerCode, *LoadText("Actions", ActionsUnit));
  foundation::TBRMemIniStream ini;
  // A leftover section with a number above the new count. Saving has to clear it, since writing
  // two actions would not overwrite it.
  ini.WriteString("WebActions\\Action7", "ActionName", "Stale");
  Manager.Save(ini);
  TSmartTagManager reader;
  reader.Load(ini);
  ASSERT_EQ(reader.Actions().size(), 2u);
  const TSmartTagActionEditor *open = reader.FindActionFor("OpenForm", CodeClassBit(mcServerCode));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Params[0].Description, "the form to open\r\nshown in the target frame\r\n");
  EXPECT_EQ(open->Params[1].DefaultValue, "'Top'");
  EXPECT_FALSE(ini.SectionExists("WebActions\\Action7"));

  foundation::TBRMemIniStream damaged;
  // The count is not a number. Loading must also drop the two definitions the reader already
  // holds, not keep them beside a failed read.
  damaged.WriteString("WebActions", "Count", "many");
  reader.Load(damaged);
  EXPECT_TRUE(reader.Actions().empty());
}

TEST_F(SmartTagManagerTest, ParameterEditorsOfferTheFormTargets) {
  const TSmartTagActionParamEditor *targets = Manager.FindParamEditor("FormTarget");
  ASSERT_NE(targets, nullptr);
  std::vector<std::string> values;
  // The target list is fixed, so it can be filled without an action to refer to.
  targets->FillValues(nullptr, values);
  EXPECT_EQ(values, (std::vector<std::string>{"Blank", "None", "Top", "Float"}));
  ASSERT_NE(Manager.FindParamEditor("OpenParameters"), nullptr);
  EXPECT_TRUE(Manager.FindParamEditor("OpenParameters")->HasSubItems());
  // Unlike action names, parameter editor names are case sensitive.
  EXPECT_EQ(Manager.FindParamEditor("formtarget"), nullptr);
}

TEST(SmartTagEditorTest, ColourTextAndTemporaryRenames) {
  TSmartTagColorEditor colour;
  // The lowest byte is red, while the web text puts red first, so the bytes come out in reverse
  // order: 99, 66, 33.
  colour.Color = 0x00336699; // blue 33, green 66, red 99
  EXPECT_EQ(colour.GetDisplayText(), "#996633");
  EXPECT_EQ(colour.Clone()->GetDisplayText(), "#996633");

  TSmartTagActionEditor editor;
  editor.Temporary = true;
  editor.Params.emplace_back();
  // Renaming a temporary editor to an unknown action keeps the name but clears the parameters,
  // which belonged to the earlier action.
  editor.SetActionName("NoSuchAction");
  EXPECT_EQ(editor.ActionName(), "NoSuchAction");
  EXPECT_TRUE(editor.Params.empty());
  EXPECT_EQ(editor.GetEditorName(), "Web Actions Editor");
}

} // namespace
} // namespace bravel::designers
