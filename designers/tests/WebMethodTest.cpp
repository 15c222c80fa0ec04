// Web actions rendered as statements, refreshed from their library action,
// and the web method item's facts and parameters, open and closed.
#include <algorithm>

#include <gtest/gtest.h>

#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "designers/DesignedForm.h"
#include "designers/WebMethod.h"
#include "platform/component/ClassRegistry.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers {
namespace {

// Leaves the parameter kind as the constructor sets it, which makes it an argument of the
// statement. The list takes over the parameter through the unique_ptr.
void AddMethodParameter(foundation::TWebParameterList &list, const std::string &name, const std::string &type,
                        const std::string &value) {
  auto parameter = std::make_unique<foundation::TWebParameter>();
  parameter->SetName(name);
  parameter->SetDataType(type);
  parameter->SetDefaultValue(value);
  list.Add(std::move(parameter));
}

// Without arguments Pascal and Basic drop the parentheses while C# keeps them, and Basic ends
// without a semicolon. Text values are quoted by the rule of the language: Pascal doubles an inner
// quote, Java puts a backslash before it.
TEST(WebAction, StatementsInEachLanguage) {
  struct TCase {
    const char *Title;
    std::vector<std::pair<std::string, std::string>> Arguments; // type, value
    int Language;
    // Asks for the brackets around an expression to be removed. With or without it, a value
    // enclosed in brackets is never quoted, whatever its declared type.
    bool Strip;
    const char *Statement;
  };
  const TCase cases[] = {
      {"no arguments, Pascal", {}, wlPascal, false, "Go;"},
      {"no arguments, C#", {}, wlCSharp, false, "Go();"},
      {"no arguments, Basic", {}, wlBasic, false, "Go"},
      {"two arguments, Basic", {{"String", "a"}, {"Integer", "2"}}, wlBasic, false, "Go(\"a\", 2)"},
      {"quote in Pascal", {{"String", "it's"}}, wlPascal, false, "Go('it''s');"},
      {"quote in Java", {{"string", "say \"hi\""}}, wlJava, false, "Go(\"say \\\"hi\\\"\");"},
      {"expression kept", {{"String", "[Edit1.Text]"}}, wlPascal, false, "Go([Edit1.Text]);"},
      {"expression stripped", {{"String", "[Edit1.Text]"}}, wlPascal, true, "Go(Edit1.Text);"},
      {"expression of another type", {{"Integer", "[Count + 1]"}}, wlCSharp, true, "Go(Count + 1);"},
      // Brackets that do not enclose the whole value are the text's own.
      {"brackets inside a text", {{"String", "a[1]"}}, wlPascal, true, "Go('a[1]');"},
      {"lone bracket", {{"String", "["}}, wlPascal, true, "Go('[');"},
      {"bracket at one end", {{"String", "[x"}}, wlCSharp, true, "Go(\"[x\");"},
      {"empty pair", {{"String", "[]"}}, wlPascal, true, "Go();"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Title);
    TWebAction action;
    action.SetActionName("Go");
    // The names P0, P1 and so on do not show up in the statement, which carries the values by
    // position.
    int n = 0;
    for (const auto &[type, value] : c.Arguments)
      AddMethodParameter(action.Parameters, "P" + std::to_string(n++), type, value);
    // For example, "[Edit1.Text]" gives Go([Edit1.Text]); as it stands and Go(Edit1.Text); when
    // stripped. "[x" lacks its closing bracket, so it is text and is quoted. "[]" stripped leaves
    // an empty argument, hence Go();.
    EXPECT_EQ(action.GetStatement(c.Language, c.Strip, false), c.Statement);
  }
}

TEST(WebAction, OnlyMethodParametersAreArgumentsAndCounted) {
  TWebAction action;
  action.SetActionName("Show");
  AddMethodParameter(action.Parameters, "Page", "String", "Home");
  auto other = std::make_unique<foundation::TWebParameter>();
  // Any kind other than a method parameter will do here. It is added between the two others so
  // that positions in the list and positions among the arguments differ.
  other->SetParamKind(foundation::wpkQuery);
  other->SetName("Hidden");
  action.Parameters.Add(std::move(other));
  AddMethodParameter(action.Parameters, "Count", "Integer", "3");
  // With the last argument true the result is the bare argument list, without name, parentheses or
  // semicolon.
  EXPECT_EQ(action.GetStatement(wlPascal, false, true), "'Home', 3");
  // GetParameter counts method parameters alone: "Count" is third in the list but has index 1.
  // Index 2 is past the end and gives null.
  EXPECT_EQ(action.GetParameter(1)->Name(), "Count");
  EXPECT_EQ(action.GetParameter(2), nullptr);
}

// A library with one action of code class 1, its values prepared per owner.
class TTestLibrary : public TWebActionLibrary {
public:
  TTestLibrary() {
    Show.ActionName = "ShowPage";
    Show.Description = "Shows a page";
    Show.Category = "Pages";
    Show.UnitIdentifier = "PageActions";
    Show.CodeClass = 1;
    AddMethodParameter(Show.Parameters, "Page", "String", "");
    // Works on the entry the line before has just added. Description and value list are set so
    // that the tests can see them arrive in an action's own parameters.
    Show.Parameters[0]->SetDescription("The page");
    Show.Parameters[0]->ParamValues().Add("Home");
  }
  // Hands out the address of the member, so the library stays the owner. Names are compared
  // exactly, and an unknown name gives null, which is the case of the action "Gone".
  TWebActionDefinition *FindAction(const std::string &name) override {
    return name == Show.ActionName ? &Show : nullptr;
  }
  // Leaves the definition as it is and only records the call. The owner is kept as an address and
  // not dereferenced.
  void PrepareValues(TWebActionDefinition &definition, const void *owner) override {
    (void)definition;
    ++Prepared;
    LastOwner = owner;
  }
  TWebActionDefinition Show;
  int Prepared = 0;
  const void *LastOwner = nullptr;
};

// Makes the library available as a service for the length of one test. It is unregistered in
// TearDown, while the member still exists, so the service registry never points to a destroyed
// library.
class WebActionLibraryTest : public ::testing::Test {
protected:
  void SetUp() override { foundation::RegisterService<designers::TWebActionLibrary>(&Library); }
  void TearDown() override { foundation::UnregisterService<designers::TWebActionLibrary>(); }
  TTestLibrary Library;
};

TEST_F(WebActionLibraryTest, ANewNameTakesTheDefinitionTheSameNameKeepsTheValues) {
  // Serves as an owner only by its address, which the library must be handed when values are
  // prepared.
  const int owner = 0;
  TWebAction action(&owner);
  action.SetActionName("ShowPage");
  EXPECT_EQ(action.Description, "Shows a page");
  EXPECT_EQ(action.UnitIdentifier, "PageActions");
  EXPECT_EQ(action.CallKind, 3);
  EXPECT_EQ(Library.LastOwner, &owner);
  ASSERT_EQ(action.Parameters.Count(), 1);
  EXPECT_EQ(action.Parameters[0]->Description(), "The page");
  EXPECT_EQ(action.Parameters[0]->ParamValues().Count(), 1);
  // The definition's default value is empty, so if setting the same name loaded the definition
  // again, "Shop" would be lost.
  action.Parameters[0]->SetDefaultValue("Shop");
  action.SetActionName("ShowPage");
  EXPECT_EQ(action.Parameters[0]->DefaultValue(), "Shop");
  // A new owner refreshes the descriptions and keeps the values.
  Library.Show.Parameters[0]->SetDescription("Where to go");
  // Here the definition has changed after the action took it over. The refresh replaces the
  // description but not the value, even though the definition's own value is empty.
  action.SetOwner(nullptr);
  EXPECT_EQ(action.Parameters[0]->Description(), "Where to go");
  EXPECT_EQ(action.Parameters[0]->DefaultValue(), "Shop");
  EXPECT_EQ(action.GetStatement(wlCSharp, false, false), "ShowPage(\"Shop\");");
  // An unknown action keeps its texts and loses its parameters.
  action.SetActionName("Gone");
  EXPECT_EQ(action.Description, "Shows a page");
  // Arguments of an action the library does not know can't be matched to a definition, so the list
  // ends up empty.
  EXPECT_EQ(action.Parameters.Count(), 0);
}

TEST_F(WebActionLibraryTest, ClonesAndCopiesByCodeClass) {
  TWebActionList list;
  TWebAction *first = list.Add(std::make_unique<TWebAction>());
  // The label and the code class are set after this call, because it fills the action from the
  // definition, whose code class is 1. The action ends up with code class 0.
  first->AssignFromDefinition(Library.Show);
  first->Label = "go";
  first->CodeClass = 0;
  list.Add(std::make_unique<TWebAction>())->CodeClass = 1;
  list.Add(std::make_unique<TWebAction>())->CodeClass = 9;
  TWebActionList copies;
  // The second argument is a set of bits, one for each code class. The value 1 has only bit 0, so
  // it picks the action of class 0, which is ShowPage, and not the one whose class is 1.
  copies.AddCopiesOf(list, 1);
  ASSERT_EQ(copies.Count(), 1);
  EXPECT_EQ(copies.Items(0)->ActionName(), "ShowPage");
  EXPECT_EQ(copies.Items(0)->Label, "go");
  ASSERT_EQ(copies.Items(0)->Parameters.Count(), 1);
  // The copy has parameter objects of its own, so changing it does not reach the action it was
  // made from.
  EXPECT_NE(copies.Items(0)->Parameters[0], first->Parameters[0]);
  // Copies are added to those already there. 0xFF covers classes 0 to 7, so classes 0 and 1 match
  // and 9 does not: 1 + 2 = 3.
  copies.AddCopiesOf(list, 0xFF);
  EXPECT_EQ(copies.Count(), 3);
  copies.ClearActions();
  EXPECT_EQ(copies.Count(), 0);
}

class WebMethodTest : public project::testing::ProjectFixture {
protected:
  // The project keeps the item and the caller gets a reference. The cast throws if
  // MakeDesignedItem made another class for this kind.
  TBRWebMethod &AddMethod(const std::string &name) {
    return dynamic_cast<TBRWebMethod &>(
        Project->AddItem(MakeDesignedItem(Project.get(), name, project::ikWebMethod)));
  }
  // Loads the record again before reading, so the answer comes from what was stored. "<missing>"
  // tells an absent key from one stored with an empty value.
  std::string Stored(project::TBRProjectItem &item, const std::string &section, const std::string &key) {
    item.Data->Load(false);
    return item.Data->GetHeader()->ReadString(section, key, "<missing>");
  }
};

TEST_F(WebMethodTest, ClosedMethodsReadTheSectionsOfTheirKind) {
  // The record is written through a plain item, which is then removed so that the method item can
  // be added under the same name and find the record already there.
  project::TBRProjectItem &plain = Add("Lookup", project::ikWebMethod);
  ASSERT_TRUE(plain.Data->CheckOut(true, true));
  foundation::TXMLIniFile &header = *plain.Data->GetHeader();
  header.WriteInteger("WebMacros", "WSParameterCount", 2);
  header.WriteString("WebMacroParam0", "Name", "City");
  header.WriteString("WebMacroParam1", "Name", "Zip");
  header.WriteString("WebMacroParam1", "DataType", "Integer");
  // A section of the other naming scheme, put there as a decoy. The count stands under
  // "WebMacros", so the parameters must come from the WebMacroParam sections and this one must be
  // passed over.
  header.WriteString("WebMethodParam0", "Name", "NotMine");
  header.WriteString("FastLookup", "RemoteHost", "example.test");
  plain.Data->CheckIn(false);
  Project->RemoveItem(plain);

  TBRWebMethod &method = AddMethod("Lookup");
  method.Data->Load(false);
  EXPECT_EQ(method.GetCategory(), "WebMethod");
  EXPECT_EQ(method.ImageIndex, 14);
  foundation::TWebParameterList list;
  method.GetParameters(list);
  // The sections are numbered from 0, so a count of 2 means WebMacroParam0 and WebMacroParam1.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->Name(), "City");
  EXPECT_EQ(list[1]->DataType(), "Integer");
  EXPECT_EQ(method.GetRemoteHost(), "example.test");
  EXPECT_EQ(method.GetWebMethod(), "");

  TBRWebMethod &empty = AddMethod("Empty");
  // The list still holds the two parameters from before. A count of 0 shows that GetParameters
  // replaces the contents instead of adding to them.
  empty.GetParameters(list);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(WebMethodTest, TheOpenFrameAnswersAndIsSavedWithTheRecord) {
  TBRWebMethod &method = AddMethod("Quote");
  method.Open(false, 0);
  TWebMethodDesignerFrame *frame = method.DesignerFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Design.Name(), "Quote");
  // These edits exist only in the frame so far. The answers checked before Save must therefore
  // come from the open frame and not from the record.
  frame->Design.RemoteHost = "quotes.test";
  frame->Design.WebMethod = "GetQuote";
  AddMethodParameter(frame->Parameters, "Symbol", "String", "ACME");
  AddMethodParameter(frame->Parameters, "Days", "Integer", "5");
  frame->SetModified(true);
  EXPECT_EQ(method.GetRemoteHost(), "quotes.test");
  foundation::TWebParameterList list;
  method.GetParameters(list);
  ASSERT_EQ(list.Count(), 2);
  // The caller gets copies and may change or keep them without touching the design.
  EXPECT_NE(list[0], frame->Parameters[0]);
  ASSERT_TRUE(method.Save());
  EXPECT_EQ(Stored(method, "FastLookup", "RemoteHost"), "quotes.test");
  EXPECT_EQ(Stored(method, "FastLookup", "WebMethod"), "GetQuote");
  EXPECT_EQ(Stored(method, "WebMethods", "WSParameterCount"), "2");
  // "Days" is the second parameter, and numbering starts at 0.
  EXPECT_EQ(Stored(method, "WebMethodParam1", "Name"), "Days");

  // One parameter fewer leaves no section of the old second one.
  frame->Parameters.Delete(0);
  // The parameter list was changed directly, so the test marks the frame as modified itself.
  frame->SetModified(true);
  ASSERT_TRUE(method.Save());
  EXPECT_EQ(Stored(method, "WebMethods", "WSParameterCount"), "1");
  EXPECT_EQ(Stored(method, "WebMethodParam0", "Name"), "Days");
  EXPECT_FALSE(method.Data->GetHeader()->SectionExists("WebMethodParam1"));

  method.Close(false);
  // The frame is gone after Close, so the local pointer must not be used any more. From here on
  // the same questions are answered from the record.
  ASSERT_EQ(method.DesignerFrame(), nullptr);
  method.GetParameters(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->DefaultValue(), "5");
  EXPECT_EQ(method.GetWebMethod(), "GetQuote");
  // Opened again, the frame reads what was saved.
  method.Open(false, 0);
  ASSERT_NE(method.DesignerFrame(), nullptr);
  EXPECT_EQ(method.DesignerFrame()->Design.RemoteHost, "quotes.test");
  EXPECT_EQ(method.DesignerFrame()->Parameters.Count(), 1);
}

TEST_F(WebMethodTest, AnOlderRecordIsSavedUnderWebMethods) {
  project::TBRProjectItem &plain = Add("Rates", project::ikWebMethod);
  ASSERT_TRUE(plain.Data->CheckOut(true, true));
  foundation::TXMLIniFile &header = *plain.Data->GetHeader();
  header.WriteInteger("WebMacros", "WSParameterCount", 2);
  header.WriteString("WebMacroParam0", "Name", "City");
  // Opening the method gives this parameter the name "StartingOffset", and saving writes it under
  // that name.
  header.WriteString("WebMacroParam1", "Name", "RecordOffset");
  header.WriteInteger("WebMacroParam1", "ParamKind", 0);
  plain.Data->CheckIn(false);
  Project->RemoveItem(plain);

  TBRWebMethod &method = AddMethod("Rates");
  method.Data->Load(false);
  method.Open(false, 0);
  TWebMethodDesignerFrame *frame = method.DesignerFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Parameters.Count(), 2);
  EXPECT_EQ(frame->Parameters[1]->Name(), "StartingOffset");
  // A row left without a name is not kept.
  AddMethodParameter(frame->Parameters, "", "String", "");
  frame->SetModified(true);
  ASSERT_TRUE(method.Save());
  // The frame now has three rows, but the nameless one is left out of the count as well as out of
  // the sections.
  EXPECT_EQ(Stored(method, "WebMethods", "WSParameterCount"), "2");
  EXPECT_EQ(Stored(method, "WebMethodParam0", "Name"), "City");
  EXPECT_EQ(Stored(method, "WebMethodParam1", "Name"), "StartingOffset");
  // The sections of the older scheme are removed on saving. If they stayed, the record would hold
  // two sets of parameters.
  EXPECT_FALSE(method.Data->GetHeader()->SectionExists("WebMacros"));
  EXPECT_FALSE(method.Data->GetHeader()->SectionExists("WebMacroParam0"));
  EXPECT_FALSE(method.Data->GetHeader()->SectionExists("WebMethodParam2"));
}

TEST(TWebWebMethod, TakesOnlyANameThatPassesTheNameCheck) {
  // Declared before the method, so it is destroyed after it. It is also where the name "Taken" is
  // already in use.
  component::TComponent form;
  TWebWebMethod method(&form);
  auto *other = new component::TComponent(&form);
  other->SetName("Taken");
  EXPECT_EQ(method.Name(), "WebMethod");
  const struct {
    const char *Name;
    const char *Result;
  } cases[] = {
      {"Quote", "Quote"},           {"", "Quote"},           {"1st", "Quote"},     {"a/b", "Quote"},
      {"Taken", "Quote"},           {"GetRate_2", "GetRate_2"}, {"@x y", "x y"},
  };
  // All rows act on the same object, so their order matters: "Quote" is accepted first, and the
  // four refused names after it must leave it in place. "@x y" is not refused but loses its first
  // character.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    method.SetName(c.Name);
    EXPECT_EQ(method.Name(), c.Result);
  }
}

TEST(RegisterWebMethodClasses, RegistersTheRunTimeClassWithoutEmitterKindsOrStylesAndHidesName) {
  component::RegisterComponentClasses();
  RegisterWebMethodClasses();
  // Registering a second time must be harmless; the count of entries below has to stay 1.
  RegisterWebMethodClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  const component::TClassInfo *runTime = registry.FindClass("WebMethod");
  ASSERT_NE(runTime, nullptr);
  EXPECT_TRUE(runTime->InheritsFrom(*registry.FindClass("TWebWebMethod")));
  std::string name = "WebMethod";
  const controls::TWebControlInfo *info = controls::WebControlFactory().FindControlClass(name);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ControlClass, runTime);
  // There is no emitter class, no document kind and no style for this control, so the factory
  // knows it by name without offering it for a document.
  EXPECT_EQ(info->EmitterClass, nullptr);
  EXPECT_EQ(info->DocumentKinds, 0);
  EXPECT_FALSE(info->ShownInStyleEditor);
  EXPECT_FALSE(info->SystemStyles);
  std::vector<const controls::TWebControlInfo *> all;
  controls::WebControlFactory().GetControls(all);
  EXPECT_EQ(std::count(all.begin(), all.end(), info), 1);
  EXPECT_TRUE(controls::IsPropertyHidden(*runTime, "Name"));
  EXPECT_FALSE(controls::IsPropertyHidden(*runTime, "RemoteHost"));

  // A stored object of the run-time class comes back with its host and method.
  std::unique_ptr<component::TPersistent> made(runTime->Create(nullptr));
  // The object was created without an owner, so the unique_ptr keeps it and this pointer merely
  // looks at it.
  auto *method = dynamic_cast<WebMethod *>(made.get());
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->Name(), "WebMethod");
  const component::TPropertyInfo *host = runTime->FindProperty("RemoteHost");
  const component::TPropertyInfo *call = runTime->FindProperty("WebMethod");
  // Both are checked together before they are dereferenced. The property "WebMethod" has the same
  // name as the class, but it is looked up among the properties.
  ASSERT_TRUE(host && call);
  // Values are written through the property information, as when a stored object is read, and must
  // arrive in the object's own field.
  host->Set(*method, std::string("rates.test"));
  call->Set(*method, std::string("GetRate"));
  EXPECT_EQ(method->RemoteHost, "rates.test");
  EXPECT_EQ(std::get<std::string>(call->Get(*method)), "GetRate");
}

} // namespace
} // namespace bravel::designers
