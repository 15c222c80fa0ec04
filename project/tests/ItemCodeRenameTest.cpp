// A renamed item's code follows its name: its unit and class in every
// dialect, and the imports of the units that name it.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/CodeDesigner.h"
#include "foundation/BRClasses.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "project/DependencyManager.h"
#include "project/ItemClipboard.h"
#include "project/Messages.h"
#include "project/ItemSourceRename.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

// One dialect's sources: the form's server unit before and after the rename
// Form1 -> OrderForm, and a module Util used by the form before and after
// the rename Util -> Helpers.
struct TDialectCase {
  const char *Name;
  // The language number stored with the item: 0 Pascal, 1 Basic, 2 C#, 3 Java.
  int Language;
  // Stored on both the server and the browser side, and both must come out as RenamedForm.
  const char *Form;
  const char *RenamedForm;
  const char *Module;
  const char *RenamedModule;
  // The source of a third unit, Page1, which imports Util. It is not renamed itself, so just its
  // import entries may differ in RenamedUser.
  const char *User;
  const char *RenamedUser;
};

// Each source mixes names that must follow with lookalikes that must stay. In the Pascal form,
// Form1Caption and the string 'Form1' keep their text while the unit, the class and both method
// headings change. In the units that import Util, UtilExtra and the mention in a comment stay, as
// does Util.Parts in the Pascal one; the lower-case util in the Pascal clause changes because that
// language ignores case.
const TDialectCase DialectCases[] = {
    {"Pascal", 0,
     "Unit Form1;\r\n\r\nInterface\r\n\r\nType\r\nForm1 = Class(Form)\r\n  Button1 : Button;\r\n"
     "  Procedure Button1Click(Sender : TObject);\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
     "Procedure Form1.Button1Click(Sender : TObject);\r\nBegin\r\n  Form1Caption := 'Form1';\r\nEnd;\r\n\r\n"
     "Function Form1.Total : Integer;\r\nBegin\r\nEnd;\r\n\r\nEnd.",
     "Unit OrderForm;\r\n\r\nInterface\r\n\r\nType\r\nOrderForm = Class(Form)\r\n  Button1 : Button;\r\n"
     "  Procedure Button1Click(Sender : TObject);\r\nEnd;\r\n\r\nImplementation\r\n\r\n"
     "Procedure OrderForm.Button1Click(Sender : TObject);\r\nBegin\r\n  Form1Caption := 'Form1';\r\nEnd;\r\n\r\n"
     "Function OrderForm.Total : Integer;\r\nBegin\r\nEnd;\r\n\r\nEnd.",
     "Unit Util;\r\n\r\nInterface\r\n\r\nImplementation\r\n\r\nEnd.",
     "Unit Helpers;\r\n\r\nInterface\r\n\r\nImplementation\r\n\r\nEnd.",
     "Unit Page1;\r\n\r\nInterface\r\n\r\nUses\r\n    util, UtilExtra { Util }, Util.Parts;\r\n\r\n"
     "Implementation\r\n\r\nUses Util;\r\n\r\nConst Name = 'Util';\r\n\r\nEnd.",
     "Unit Page1;\r\n\r\nInterface\r\n\r\nUses\r\n    Helpers, UtilExtra { Util }, Util.Parts;\r\n\r\n"
     "Implementation\r\n\r\nUses Helpers;\r\n\r\nConst Name = 'Util';\r\n\r\nEnd."},
    {"Basic", 1,
     "Namespace Form1\r\n\r\n    Public Class Form1\r\n        Inherits Form\r\n\r\n    End Class\r\n\r\nEnd Namespace",
     "Namespace OrderForm\r\n\r\n    Public Class OrderForm\r\n        Inherits Form\r\n\r\n    End Class\r\n\r\n"
     "End Namespace",
     "Namespace Util\r\n\r\nEnd Namespace", "Namespace Helpers\r\n\r\nEnd Namespace",
     "Imports Util\r\nImports UtilExtra\r\n' Imports Util\r\nNamespace Page1\r\nEnd Namespace",
     "Imports Helpers\r\nImports UtilExtra\r\n' Imports Util\r\nNamespace Page1\r\nEnd Namespace"},
    {"CSharp", 2, "namespace Form1\r\n{\r\n\r\n    public class Form1 : Form\r\n    {\r\n    }\r\n\r\n}",
     "namespace OrderForm\r\n{\r\n\r\n    public class OrderForm : Form\r\n    {\r\n    }\r\n\r\n}",
     "namespace Util\r\n{\r\n}", "namespace Helpers\r\n{\r\n}",
     "using Util;\r\nusing UtilExtra;\r\nnamespace Page1\r\n{\r\n    // using Util;\r\n}",
     "using Helpers;\r\nusing UtilExtra;\r\nnamespace Page1\r\n{\r\n    // using Util;\r\n}"},
    {"Java", 3, "package Form1;\r\n\r\npublic class Form1 extends Form\r\n{\r\n}",
     "package OrderForm;\r\n\r\npublic class OrderForm extends Form\r\n{\r\n}", "package Util;",
     "package Helpers;", "package Page1;\r\n\r\nimport Util.*;\r\nimport UtilExtra;\r\n",
     "package Page1;\r\n\r\nimport Helpers.*;\r\nimport UtilExtra;\r\n"},
};

// The program's renamer: the languages' code designers.
class ItemCodeRenameTest : public testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The renamer is shared state outside the fixture, so TearDown clears it again before the base
    // takes the project apart.
    SetSourceRenamer(&editor::RenameModuleAndClass);
  }
  void TearDown() override {
    SetSourceRenamer(nullptr);
    ProjectFixture::TearDown();
  }
  // An item stored with its language and its code on the given sides.
  TBRProjectItem &Stored(const std::string &name, uint8_t kind, int language,
                         std::vector<std::pair<int, std::string>> sources) {
    TBRProjectItem &item = Add(name, kind);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a reference.
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->SetCodeLanguage(language);
    for (const auto &[side, text] : sources) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(side);
      // The stream is emptied first, as old text longer than the new would otherwise leave its
      // tail behind.
      stream->Clear();
      stream->WriteBuffer(text.data(), int32_t(text.size()));
    }
    // False stores the edited streams. Source passes true, since it just reads and has nothing to
    // keep.
    item.Data->CheckIn(false);
    return item;
  }
  // Reads a side through a check-out of its own, so the item must not be in the middle of an edit.
  // The text is copied into a string while the record is still checked out.
  static std::string Source(TBRProjectItem &item, int side) {
    EXPECT_TRUE(item.Data->CheckOut(false, true));
    std::string text(item.Data->GetEditStream(side)->Bytes());
    item.Data->CheckIn(true);
    return text;
  }
};

TEST_F(ItemCodeRenameTest, RenamedFormAndModuleKeepTheirCodeInStepInEveryDialect) {
  for (const TDialectCase &c : DialectCases) {
    SCOPED_TRACE(c.Name);
    // Starts each dialect in a fresh project, because the rows use the same item names. The order
    // leaves a set-up fixture for the framework's own TearDown at the end.
    TearDown();
    SetUp();
    TBRProjectItem &form = Stored("Form1", ikForm, c.Language, {{ssServer, c.Form}, {ssBrowser, c.Form}});
    TBRProjectItem &util = Stored("Util", ikModule, c.Language, {{ssServer, c.Module}});
    Stored("Page1", ikModule, c.Language, {{ssServer, c.User}});

    // The name is passed by reference and may be changed by the call, so it needs a variable and
    // is set again before the second rename.
    std::string newName = "OrderForm";
    ASSERT_TRUE(Manager.RenameProjectItem(form, newName)) << ::testing::PrintToString(Services.Errors);
    newName = "Helpers";
    ASSERT_TRUE(Manager.RenameProjectItem(util, newName)) << ::testing::PrintToString(Services.Errors);

    // What is stored, as a new process opening the folder sees it.
    std::unique_ptr<TBRProject> reopened = OpenProject();
    // Adding an item under the new name to the reopened project makes Source read the stored
    // record instead of the objects that were just renamed in memory.
    TBRProjectItem &storedForm = Add("OrderForm", ikForm, reopened.get());
    TBRProjectItem &storedUtil = Add("Helpers", ikModule, reopened.get());
    TBRProjectItem &storedUser = Add("Page1", ikModule, reopened.get());
    EXPECT_EQ(Source(storedForm, ssServer), c.RenamedForm);
    EXPECT_EQ(Source(storedForm, ssBrowser), c.RenamedForm);
    EXPECT_EQ(Source(storedUtil, ssServer), c.RenamedModule);
    // Page1 was never passed to a rename; it has to change because it imports Util.
    EXPECT_EQ(Source(storedUser, ssServer), c.RenamedUser);
  }
}

TEST_F(ItemCodeRenameTest, RefusedRenameLeavesTheCodeAsItWas) {
  const TDialectCase &c = DialectCases[0];
  TBRProjectItem &form = Stored("Form1", ikForm, 0, {{ssServer, c.Form}});
  Stored("Util", ikModule, 0, {{ssServer, c.Module}});
  TBRProjectItem &user = Stored("Page1", ikModule, 0, {{ssServer, c.User}});
  // The name belongs to the module already. The form is of another kind, yet the rename is still
  // refused.
  std::string newName = "Util";
  EXPECT_FALSE(Manager.RenameProjectItem(form, newName));
  // A refused rename puts the old name back into the caller's variable.
  EXPECT_EQ(newName, "Form1");
  EXPECT_EQ(Source(form, ssServer), c.Form);
  EXPECT_EQ(Source(user, ssServer), c.User);
}

TEST_F(ItemCodeRenameTest, TableProviderClassTakesTheNewName) {
  const std::string unit = "Unit Orders;\r\n\r\nInterface\r\n\r\nType\r\nOrdersProvider = Class(TableProvider)\r\n"
                           "End; ['WSRead=true','WSWrite=true'];\r\n\r\nImplementation\r\n\r\nEnd.";
  TBRProjectItem &orders = Stored("Orders", ikTable, 0, {{ssServer, unit}});
  // A table's class is its item name plus "Provider", so the unit becomes SalesOrders and the
  // class SalesOrdersProvider.
  EXPECT_EQ(orders.GetClassName(), "OrdersProvider");
  std::string newName = "SalesOrders";
  ASSERT_TRUE(Manager.RenameProjectItem(orders, newName)) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(Source(orders, ssServer),
            "Unit SalesOrders;\r\n\r\nInterface\r\n\r\nType\r\nSalesOrdersProvider = Class(TableProvider)\r\n"
            "End; ['WSRead=true','WSWrite=true'];\r\n\r\nImplementation\r\n\r\nEnd.");
}

TEST_F(ItemCodeRenameTest, OpenEditorIsSavedFirstAndShowsTheRenamedCode) {
  const TDialectCase &c = DialectCases[0];
  TBRProjectItem &form = Stored("Form1", ikForm, 0, {{ssServer, c.Form}});
  form.Editor = std::make_unique<testing::TTestEditor>(form);
  int saves = 0;
  // The raw pointer stays here for the checks while AddFrame takes ownership, so frame may be used
  // until Editor.reset() and no later. The callback counts the save and then reports success.
  auto *frame = new testing::TTestFrame("Code", [&] { return ++saves, true; });
  form.Editor->AddFrame(std::unique_ptr<TItemEditorFrame>(frame));
  // Marks unsaved work, so that the rename has a reason to save the frame before it touches the
  // stored code.
  frame->Modified = true;
  std::string newName = "OrderForm";
  ASSERT_TRUE(Manager.RenameProjectItem(form, newName)) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(saves, 1);
  // The frame must load again after the rename, or it would go on showing the old code.
  EXPECT_GE(frame->Loads, 1);
  form.Editor.reset();
  EXPECT_EQ(Source(form, ssServer), c.RenamedForm);
}

TEST_F(ItemCodeRenameTest, PastedItemTakesItsNewNameInItsCodeOnly) {
  // The paste's name input answers "Tools".
  struct TNamingServices : testing::TRecordingProjectServices {
    bool InputName(const std::string &, const std::string &, std::string &name,
                   const std::function<std::string(const std::string &)> &check) override {
      name = "Tools";
      // check returns an error text, and an empty one means the name is acceptable, so the result
      // tells the caller whether to go on with "Tools".
      return check(name).empty();
    }
  } naming;
  const std::string unit = "Unit Util;\r\n\r\nInterface\r\n\r\nType\r\nUtil = Class(TObject)\r\n  Procedure Run;\r\nEnd;\r\n\r\n"
                           "Implementation\r\n\r\nProcedure Util.Run;\r\nBegin\r\nEnd;\r\n\r\nEnd.";
  const std::string user = "Unit Billing;\r\n\r\nInterface\r\n\r\nUses Util;\r\n\r\nImplementation\r\n\r\nEnd.";
  TBRProjectItem &util = Stored("Util", ikModule, 0, {{ssServer, unit}});
  TBRProjectItem &billing = Stored("Billing", ikModule, 0, {{ssServer, user}});
  TBRClipboard &clipboard = GetClipboard();
  // The clipboard is used in two sessions: one that writes the item and is closed, then one that
  // reads it. The paste takes its item from Items and so has to happen before the second Close.
  clipboard.Open(cmWriting);
  clipboard.CreateItem().FillFromItem(util);
  clipboard.Close();
  clipboard.Open(cmReading);
  ASSERT_EQ(clipboard.Items.size(), 1u);
  TBRProjectItem *pasted = Manager.PasteItem(*clipboard.Items[0], true);
  clipboard.Close();
  ASSERT_NE(pasted, nullptr) << ::testing::PrintToString(naming.Errors);
  EXPECT_EQ(pasted->GetName(), "Tools");
  // The unit, the class and the qualifier of Run all take the new name, though the copied code
  // said Util in each place.
  EXPECT_EQ(Source(*pasted, ssServer),
            "Unit Tools;\r\n\r\nInterface\r\n\r\nType\r\nTools = Class(TObject)\r\n  Procedure Run;\r\nEnd;\r\n\r\n"
            "Implementation\r\n\r\nProcedure Tools.Run;\r\nBegin\r\nEnd;\r\n\r\nEnd.");
  // The source and its users still name the original.
  EXPECT_EQ(Source(util, ssServer), unit);
  EXPECT_EQ(Source(billing, ssServer), user);
}

// Answers the places and used units the test gives, as the compiler would
// from the bound map.
class TFixedReferences : public TItemReferenceServices {
public:
  std::vector<TItemCodeReference> FindItemReferences(TBRProjectItem &item) override {
    // Noted before the failure is raised, so a test can see the request even when the lookup
    // fails.
    Asked.push_back(item.GetName());
    if (Fails)
      throw rtl::Exception("The project's code could not be compiled.");
    // Returns the same places whichever item is asked about; a test has to fill in those that fit
    // its rename.
    return Places;
  }
  std::vector<std::string> UsedUnits(TBRProjectItem &item) override {
    const auto found = Uses.find(item.GetName());
    return found == Uses.end() ? std::vector<std::string>() : found->second;
  }
  std::vector<TItemCodeReference> Places;
  // Keyed by item name. An item without an entry uses no units.
  std::map<std::string, std::vector<std::string>> Uses;
  std::vector<std::string> Asked;
  bool Fails = false;
};

class ItemReferencesTest : public ItemCodeRenameTest {
protected:
  void SetUp() override {
    ItemCodeRenameTest::SetUp();
    // Registers a member of the fixture, which outlives the registration because TearDown removes
    // it first. When a test calls TearDown and SetUp itself the same object is registered again,
    // with its old Places and Fails still set.
    foundation::RegisterService<project::TItemReferenceServices>(&References);
  }
  void TearDown() override {
    foundation::UnregisterService<project::TItemReferenceServices>();
    ItemCodeRenameTest::TearDown();
  }
  TFixedReferences References;
};

const char BillingServer[] = "Unit Billing;\r\n\r\nInterface\r\n\r\nUses Form1;\r\n\r\nImplementation\r\n\r\n"
                             "Procedure Show;\r\nVar F : Form1; // Form1\r\nBegin\r\n"
                             "  F := Form1.Form1.Create(Nil);\r\n  F.Caption := 'Form1';\r\nEnd;\r\n\r\nEnd.";
const char BillingBrowser[] = "Unit Billing;\r\nUses Form1;\r\nVar\r\n\tLast : form1;\r\nEnd.";

TEST_F(ItemReferencesTest, OtherUnitsNamingTheRenamedClassFollowIt) {
  const TDialectCase &c = DialectCases[0];
  TBRProjectItem &form = Stored("Form1", ikForm, 0, {{ssServer, c.Form}});
  TBRProjectItem &billing = Stored("Billing", ikModule, 0, {{ssServer, BillingServer}, {ssBrowser, BillingBrowser}});
  // Line and column of each bound reference (the comment and the string
  // are no references); the browser line starts with a tab.
  References.Places = {{&billing, ssServer, 9, 8, "Form1"},
                       {&billing, ssServer, 11, 7, "Form1"},
                       {&billing, ssServer, 11, 13, "Form1"},
                       {&billing, ssBrowser, 3, 8, "form1"},
                       {&form, ssServer, 5, 0, "Form1"}};
  std::string newName = "OrderForm";
  ASSERT_TRUE(Manager.RenameProjectItem(form, newName)) << ::testing::PrintToString(Services.Errors);
  // The references are asked for once and under the old name, so before the item itself is
  // renamed.
  EXPECT_EQ(References.Asked, std::vector<std::string>{"Form1"});

  std::unique_ptr<TBRProject> reopened = OpenProject();
  TBRProjectItem &stored = Add("Billing", ikModule, reopened.get());
  EXPECT_EQ(Source(stored, ssServer),
            "Unit Billing;\r\n\r\nInterface\r\n\r\nUses OrderForm;\r\n\r\nImplementation\r\n\r\n"
            "Procedure Show;\r\nVar F : OrderForm; // Form1\r\nBegin\r\n"
            "  F := OrderForm.OrderForm.Create(Nil);\r\n  F.Caption := 'Form1';\r\nEnd;\r\n\r\nEnd.");
  EXPECT_EQ(Source(stored, ssBrowser), "Unit Billing;\r\nUses OrderForm;\r\nVar\r\n\tLast : OrderForm;\r\nEnd.");
  // The form's unit must match the plain rename exactly, even though one of its lines was also
  // among the places.
  EXPECT_EQ(Source(Add("OrderForm", ikForm, reopened.get()), ssServer), c.RenamedForm);
}

TEST_F(ItemReferencesTest, ClassSuffixedNamesTakeTheNewClassName) {
  const std::string user = "Unit Billing;\r\nVar P : OrdersProvider;\r\nEnd.";
  TBRProjectItem &orders = Stored("Orders", ikTable, 0, {});
  TBRProjectItem &billing = Stored("Billing", ikModule, 0, {{ssServer, user}});
  // The place holds the class name, not the item name, so the replacement must be the new class
  // name: OrdersProvider becomes SalesOrdersProvider.
  References.Places = {{&billing, ssServer, 1, 8, "OrdersProvider"}};
  std::string newName = "SalesOrders";
  ASSERT_TRUE(Manager.RenameProjectItem(orders, newName)) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(Source(billing, ssServer), "Unit Billing;\r\nVar P : SalesOrdersProvider;\r\nEnd.");
}

// A place that no longer holds the name (the code changed after it was
// bound), or code that cannot be bound, refuses the rename before anything
// changes: the item, its code and the other units keep the old name.
TEST_F(ItemReferencesTest, UnfoundReferencesRefuseTheRenameAndKeepTheOldNameEverywhere) {
  const TDialectCase &c = DialectCases[0];
  struct TCase {
    const char *Name;
    int Line, Column;
    bool Fails;
    const char *Reason;
  } cases[] = {
      {"moved place", 9, 9, false, "The code of \"Billing\" changed since the project was compiled (line 10)."},
      {"line past the end", 40, 0, false, "(line 41)"},
      {"part of a longer word", 16, 8, false, "(line 17)"},
      {"binding failed", 9, 8, true, "The project's code could not be compiled."},
  };
  for (const TCase &k : cases) {
    SCOPED_TRACE(k.Name);
    TearDown();
    SetUp();
    const std::string user = std::string(BillingServer) + "\r\nFormsAndForm1";
    TBRProjectItem &form = Stored("Form1", ikForm, 0, {{ssServer, c.Form}});
    TBRProjectItem &billing = Stored("Billing", ikModule, 0, {{ssServer, user}});
    // The first place is valid on purpose. If edits were made as places are checked, this one
    // would already have changed the unit before the second is found wrong.
    References.Places = {{&billing, ssServer, 11, 7, "Form1"}, {&billing, ssServer, k.Line, k.Column, "Form1"}};
    // Services keeps its list over the restart of the fixture, so errors of the previous case are
    // dropped before the count below.
    Services.Errors.clear();
    References.Fails = k.Fails;
    std::string newName = "OrderForm";
    EXPECT_FALSE(Manager.RenameProjectItem(form, newName));
    EXPECT_EQ(newName, "Form1");
    EXPECT_EQ(form.GetName(), "Form1");
    ASSERT_EQ(Services.Errors.size(), 1u);
    // rfind with position 0 can match at the start alone, so this checks that the message begins
    // with the text.
    EXPECT_EQ(Services.Errors[0].rfind("Cannot rename project object \"Form1\".", 0), 0u) << Services.Errors[0];
    EXPECT_NE(Services.Errors[0].find(k.Reason), std::string::npos) << Services.Errors[0];
    EXPECT_EQ(Source(form, ssServer), c.Form);
    EXPECT_EQ(Source(billing, ssServer), user);
    std::unique_ptr<TBRProject> reopened = OpenProject();
    // Looks up the stored form under its old name, so a rename that changed the store and was
    // undone just in memory would fail here.
    EXPECT_EQ(Source(Add("Form1", ikForm, reopened.get()), ssServer), c.Form);
  }
}

TEST_F(ItemReferencesTest, UsesSectionsAreDependenciesOfCodeUnits) {
  Stored("Orders", ikTable, 0, {});
  TBRProjectItem &util = Stored("Util", ikModule, 0, {});
  TBRProjectItem &billing = Stored("Billing", ikModule, 0, {});
  TBRProjectItem &form = Stored("Form1", ikForm, 0, {});
  Stored("Page1", ikPage, 0, {});
  // Billing names a unit that is no item (System), a table, itself, and Util twice in different
  // case. Of these, Util alone may remain, and once.
  References.Uses = {{"Billing", {"System", "Util", "Orders", "Billing", "util"}},
                     {"Form1", {"Billing"}},
                     {"Page1", {"Util"}}};
  // Joins each entry's label with the name of the item attached to it as the list object, so a
  // wrong label and a wrong item both show.
  auto labelled = [](const rtl::TStrings &list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.Count(); ++i)
      entries.push_back(list[i] + " " + static_cast<TBRProjectItem *>(list.Objects(i))->GetName());
    return entries;
  };
  rtl::TStringList list;
  TDependencyManager &manager = GetDependencyManager();
  // A table named in a uses clause is no dependency; each item once.
  manager.GetDependencies(billing, dkAll, list);
  EXPECT_EQ(labelled(list), std::vector<std::string>{"Uses Section Util"});
  // Clearing the one bit leaves the other kinds of dependency. The list still holds the previous
  // result, so the empty outcome also shows that the call clears it first.
  manager.GetDependencies(billing, dkAll & ~dkUsesSection, list);
  EXPECT_TRUE(labelled(list).empty());
  // A page's code does not count.
  manager.GetUsers(util, "Util", list, dkAll);
  EXPECT_EQ(labelled(list), std::vector<std::string>{"Uses Section Billing"});
  // Asks for uses sections alone. Billing lists itself among its units, but it must not appear as
  // its own user.
  manager.GetUsers(billing, "Billing", list, dkUsesSection);
  EXPECT_EQ(labelled(list), std::vector<std::string>{"Uses Section Form1"});
  manager.GetUsers(form, "Form1", list, dkAll);
  EXPECT_TRUE(labelled(list).empty());
}

TEST(RenameModuleInImports, OnlyWholeEntriesOfImportsChange) {
  struct TCase {
    int Language;
    const char *Text;
    const char *Expected;
  };
  // Each row changes an entry that is exactly Util and leaves the rest: longer names, dotted
  // names, comments, a variable of that name and "using static Util". The replacement takes the
  // case of the new name, so UTIL becomes Helpers, and the layout around it stays.
  const TCase cases[] = {
      {0, "uses Util;", "uses Helpers;"},
      {0, "Uses Other,\r\n  UTIL,\r\n  (* Util *) Last;", "Uses Other,\r\n  Helpers,\r\n  (* Util *) Last;"},
      {0, "// uses Util;\r\nvar Util : Integer;", "// uses Util;\r\nvar Util : Integer;"},
      {0, "uses Util2, MyUtil;", "uses Util2, MyUtil;"},
      {1, "  Imports Util ' the helpers", "  Imports Helpers ' the helpers"},
      {1, "Imports Util.Parts", "Imports Util.Parts"},
      {2, "using Util;\nusing static Util;", "using Helpers;\nusing static Util;"},
      {3, "import Util;\nimport Util.Parts;", "import Helpers;\nimport Util.Parts;"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(RenameModuleInImports(c.Text, c.Language, "Util", "Helpers"), c.Expected);
  }
}

} // namespace
} // namespace bravel::project
