// Item identity, lists, run URLs, name prefixes, new-item sources, the item
// iterator and the miscellaneous-files project.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "project/ItemIterator.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project::testing {
namespace {

// Checks what a project item is called, where it is stored and how it is found. The first test
// runs without a project, comparing the name tables by kind number; the others use the project and
// manager of ProjectFixture. Many tests are tables of cases whose rows add items, compare a result
// and remove the items again, so that the next row can reuse the names.
TEST(ItemKindsTest, NamesOfEveryKind) {
  struct TCase {
    int Kind;
    const char *Name, *Caption, *Plural, *Frame;
    int List;
  };
  // The list index follows its own order, not the kind number: forms are kind 2 but list 3,
  // reports kind 3 but list 2. Kind 11 lies past the last kind and must give empty texts and -1
  // like kind 10.
  const TCase cases[] = {
      {0, "Table", "Table", "Tables", "Table", 0},
      {1, "Query", "Query", "Queries", "Query", 1},
      {2, "Form", "Form", "Forms", "Form", 3},
      {3, "Report", "Report", "Reports", "Report", 2},
      {4, "WebMethod", "Web Method", "Web Methods", "WebMethod", 6},
      {5, "Module", "Module", "Modules", "Code", 5},
      {6, "Project", "Project", "Projects", "Project", -1},
      {7, "Generic", "Generic", "Generic", "", -1},
      {8, "Page", "Page", "Pages", "", 4},
      {9, "Widget", "Widget", "Widgets", "Widget", 7},
      {10, "", "", "", "", -1},
      {11, "", "", "", "", -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(ItemKindNames(c.Kind), c.Name);
    EXPECT_EQ(ItemKindCaptions(c.Kind), c.Caption);
    EXPECT_EQ(ItemKindPluralCaptions(c.Kind), c.Plural);
    EXPECT_EQ(ItemKindFrameName(c.Kind), c.Frame);
    EXPECT_EQ(ItemListIndex(c.Kind), c.List);
  }
}

class ItemBaseTest : public ProjectFixture {};

TEST_F(ItemBaseTest, NewItemAndEmptyLists) {
  TTestItem bare(nullptr, "", ikNone);
  EXPECT_EQ(bare.Kind, ikNone);
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(bare.GUID.size(), 38u);
  EXPECT_EQ(bare.GUID.front(), '{');
  // Nothing is ever added to this list, so the lookups must cope with one that is still in its
  // initial state.
  TBRItemList never;
  EXPECT_EQ(never.Count(), 0);
  EXPECT_EQ(never.FindByName("x"), nullptr);
  EXPECT_EQ(never.IndexOf(&bare), -1);
  Add("Customers", ikTable);
  EXPECT_EQ(Project->ItemList(0).FindByName("CUSTOMERS")->GetName(), "Customers");
}

TEST_F(ItemBaseTest, StorageKeyOfLooseFilesSurvivesRenames) {
  TBRProjectItem &item = Add("Form1", ikForm);
  // In an ordinary project the key is built from kind and name, so it changes as soon as the name
  // does.
  EXPECT_EQ(item.GetStorageKey(), MakeStorageKey(ikForm, "Form1"));
  item.Name = "Form2";
  EXPECT_EQ(item.GetStorageKey(), MakeStorageKey(ikForm, "Form2"));
  EXPECT_FALSE(item.IsLooseFile());

  TBRMiscProject &misc = Manager.GetMiscProject();
  TBRProjectItem &loose = Add("Unit1", ikModule, &misc);
  EXPECT_TRUE(loose.IsLooseFile());
  EXPECT_TRUE(misc.IsLooseFile());
  const std::string key = loose.GetStorageKey();
  // A loose file's key uses the GUID in place of the name, which is why the rename below leaves it
  // alone.
  EXPECT_EQ(key, MakeStorageKey(ikModule, loose.GUID));
  loose.Name = "Unit2";
  EXPECT_EQ(loose.GetStorageKey(), key);
}

TEST_F(ItemBaseTest, ItemNamesThatClimbOutOfTheFolderGiveNoStorageKey) {
  // The explicit length 3 keeps the zero byte in the name; without it the string would end after
  // "a" and be a valid name.
  const std::string names[] = {"../../escaped", "/etc/passwd", "a/../../x", std::string("a\0b", 3), "tab\tname"};
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    TBRProjectItem &item = Add("Form1", ikForm);
    // Sets the name directly instead of through the manager's rename, so the key function itself
    // has to refuse it.
    item.Name = name;
    EXPECT_THROW(item.GetStorageKey(), rtl::Exception);
    EXPECT_THROW(MakeStorageKey(ikModule, name), rtl::Exception);
  }
  // Two leading dots are fine as long as they are not a path component of their own.
  EXPECT_EQ(MakeStorageKey(ikModule, "..Unit1"), "..Unit1.bkd");
}

// The ribbon and editor slots reach the environment through the project
// services; a new item has an empty snapshot record of its own.
TEST_F(ItemBaseTest, RibbonAndEditorSlotsGoThroughTheServices) {
  class TShellServices : public TRecordingProjectServices {
  public:
    void ActivateRibbonGroup(const std::string &group) override { Groups.push_back(group); }
    void ShowItemEditor(TBRProjectItem &item) override { Shown.push_back(&item); }
    std::vector<std::string> Groups;
    std::vector<TBRProjectItem *> Shown;
  } shell;
  // Indexed by item kind, from ikTable at 0 to ikNone at 10.
  const char *groups[] = {"CommonCommands", "CommonCommands", "FormCommands",   "FormCommands",
                          "CommonCommands", "ModuleCommands", "CommonCommands", "CommonCommands",
                          "FormCommands",   "FormCommands",   "CommonCommands"};
  for (int kind = ikTable; kind <= ikNone; ++kind) {
    SCOPED_TRACE(kind);
    TTestItem item(Project.get(), "Item" + std::to_string(kind), uint8_t(kind));
    item.ActivateRibbon();
    // One call per kind is expected, so after kind 2 there are three entries. The assertion also
    // keeps back() from being called on an empty vector.
    ASSERT_EQ(shell.Groups.size(), size_t(kind + 1));
    EXPECT_EQ(shell.Groups.back(), groups[kind]);
  }

  TBRProjectItem &item = Add("Form1", ikForm);
  ASSERT_TRUE(item.MetaContent);
  // The record must refer back to the very item that owns it, not to a copy.
  EXPECT_EQ(&item.MetaContent->Item, &item);
  EXPECT_TRUE(item.MetaContent->IsEmpty());
  item.CreateEditor(nullptr);
  EXPECT_FALSE(item.HasEditor()) << "the base creates no editor";
  item.ShowEditor();
  EXPECT_TRUE(shell.Shown.empty()) << "nothing to show without an editor";
  item.Editor = std::make_unique<TTestEditor>(item);
  item.ShowEditor();
  EXPECT_EQ(shell.Shown, std::vector<TBRProjectItem *>{&item});
}

TEST_F(ItemBaseTest, RunURLs) {
  struct TCase {
    const char *Name;
    int Kind;
    bool ServerSide, BrowserSide, WithForm;
    int Port;
    const char *URL;
  };
  // Port 80 is left out of the URL. A module has no address of its own: it runs through the
  // project's form, so it gives an empty URL without a form or without a browser side. A project
  // without a server side gives App.html for the form.
  const TCase cases[] = {
      {"Order", ikForm, true, true, false, 80, "http://127.0.0.1/Order.htm?preview=Form"},
      {"Sales", ikReport, true, true, false, 8080, "http://127.0.0.1:8080/Sales.PDF?cls=Rep&sid="},
      {"Home", ikPage, true, true, false, 80, "http://127.0.0.1/Home"},
      {"Util", ikModule, true, true, false, 80, ""},
      {"Util", ikModule, true, true, true, 81, "http://127.0.0.1:81/"},
      {"Util", ikModule, true, false, true, 80, ""},
      {"Order", ikForm, false, true, false, 80, "http://127.0.0.1/App.html"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " " << c.URL);
    // VappKind is 0 for a project with both sides, 1 for server only and 2 for browser only.
    Project->VappKind = c.ServerSide ? (c.BrowserSide ? 0 : 1) : 2;
    Project->HTTPPort = c.Port;
    TBRProjectItem *form = c.WithForm ? &Add("Main", ikForm) : nullptr;
    TBRProjectItem &item = Add(c.Name, uint8_t(c.Kind));
    EXPECT_EQ(GetRunURL(item), c.URL);
    // RemoveItem hands over ownership, and reset destroys the item at once. "Util" and "Order"
    // occur in several rows, so they must be gone before the next one.
    Project->RemoveItem(item).reset();
    if (form)
      Project->RemoveItem(*form).reset();
  }
}

TEST_F(ItemBaseTest, PackagePrefixIsAppliedOnce) {
  EXPECT_EQ(ApplyPackagePrefix("Form1"), "Form1");
  // The data has to be checked out before it is changed, and CheckIn(false) keeps the change.
  ASSERT_TRUE(Project->Data->CheckOut(true, true));
  Project->Data->SetPackagePrefix("Acme");
  Project->Data->CheckIn(false);
  EXPECT_EQ(ApplyPackagePrefix("Form1"), "AcmeForm1");
  // The prefix is recognised without regard to case, so the name is not extended a second time.
  EXPECT_EQ(ApplyPackagePrefix("ACMEForm1"), "ACMEForm1");
  Manager.Project = nullptr;
  EXPECT_EQ(ApplyPackagePrefix("Form1"), "Form1");
}

// Puts its arguments into the text so that a result shows which template was asked for. Both
// placeholders are filled with the item's name.
std::string Template(int language, int kind, int side) {
  return "side " + std::to_string(side) + " of " + std::to_string(kind) + " in " + std::to_string(language) +
         ": %1 %2";
}

TEST_F(ItemBaseTest, SourceTemplatesBySide) {
  struct TTemplates : TSourceTemplates {
    std::string SourceTemplate(int language, int kind, int side) override { return Template(language, kind, side); }
  } templates;
  // Declared after templates, so the registration ends before the object it points to is
  // destroyed.
  foundation::TScopedService<TSourceTemplates> registered(templates);
  struct TCase {
    int Kind;
    bool ServerSide, BrowserSide;
    bool Server, Browser, Design;
  };
  // Reports and queries have server code even when the project has a browser side too. A table's
  // code moves to the browser side when there is no server, and a form has all three.
  const TCase cases[] = {
      {ikReport, true, true, true, false, false}, {ikQuery, true, true, true, false, false},
      {ikTable, true, false, true, false, false}, {ikTable, false, true, false, true, false},
      {ikForm, true, true, true, true, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Kind << c.ServerSide << c.BrowserSide);
    Project->VappKind = c.ServerSide ? (c.BrowserSide ? 0 : 1) : 2;
    TBRProjectItem &item = Add("Item1", uint8_t(c.Kind));
    const bool expected[] = {c.Server, c.Browser, c.Design};
    for (int side = ssServer; side <= ssDesign; ++side) {
      rtl::TStringList lines;
      item.WriteSourceTemplate(lines, side);
      // The sides are consecutive numbers from ssServer to ssDesign, so subtracting ssServer gives
      // the index 0 to 2.
      EXPECT_EQ(lines.Count() > 0, expected[side - ssServer]) << side;
    }
    Project->RemoveItem(item).reset();
  }
  TBRProjectItem &item = Add("Item1", ikForm);
  rtl::TStringList lines;
  item.WriteSourceTemplate(lines, ssServer);
  // The text reads side 2 (ssServer), kind 2 (ikForm), language 0, followed by the item name
  // twice.
  EXPECT_EQ(lines.Text(), "side 2 of 2 in 0: Item1 Item1\r\n");

  TBRProjectItem &module = Add("Mod1", ikModule);
  ASSERT_TRUE(module.Data->CheckOut(true, true));
  // Module kind 1 is a browser module, so new sources fill the browser stream and leave the server
  // stream empty.
  module.Data->SetModuleKind(1);
  module.InitNewSources();
  EXPECT_TRUE(module.Data->IsStreamEmpty(ssServer));
  EXPECT_FALSE(module.Data->IsStreamEmpty(ssBrowser));
  module.Data->CheckIn(true);
}

TEST_F(ItemBaseTest, IteratorWalksProjectsByKind) {
  Manager.Project = nullptr;
  // With no project given and none current there is nothing to walk, and Next must cope with that
  // as well as First.
  TBRItemIterator empty(nullptr, ksWithSource);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
  Manager.Project = Project.get();

  TBRProjectItem &form = Add("Form1", ikForm);
  TBRProjectItem &table = Add("Table1", ikTable);
  TBRProjectItem &report = Add("Report1", ikReport);
  TBRProjectItem &loose = Add("Loose", ikForm, &Manager.GetMiscProject());
  struct TCase {
    TBRProject *Project;
    TItemKinds Kinds;
    std::vector<TBRProjectItem *> Items;
  };
  // A null project means the current project followed by the miscellaneous one. Kinds is a bit
  // mask by kind number: 12 is 1 << 2 | 1 << 3, forms and reports. Items come in list order, so
  // the report precedes the form although the form was added first.
  const TCase cases[] = {
      {nullptr, ksAll, {Project.get(), &table, &report, &form, Manager.MiscProject(), &loose}},
      {nullptr, ksWithSource, {&table, &report, &form, &loose}},
      {Project.get(), 12, {&report, &form}},
      {Project.get(), 1 << 10 | 1 << 7, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Kinds);
    TBRItemIterator iterator(c.Project, c.Kinds);
    std::vector<TBRProjectItem *> walked;
    for (TBRProjectItem *item = iterator.First(); item; item = iterator.Next())
      walked.push_back(item);
    EXPECT_EQ(walked, c.Items);
  }
}

TEST_F(ItemBaseTest, MiscProjectFindsItemsAndEmptiesOnClose) {
  TBRMiscProject &misc = Manager.GetMiscProject();
  EXPECT_EQ(misc.GetName(), "Miscellaneous Files");
  // A second call must return the same project, not a new one.
  EXPECT_EQ(&Manager.GetMiscProject(), &misc);
  struct TCase {
    const char *Name;
    const char *Side;
  };
  const TCase modules[] = {{"Server1", "Server"}, {"Browser1", "Browser"}, {"Both1", "Dual"}};
  for (const TCase &c : modules) {
    TBRProjectItem &item = Add(c.Name, ikModule, &misc);
    item.Data->FileName = Folder + c.Name + ".bkd";
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    item.Data->SetField(ifModuleKind, c.Side);
    item.Data->CheckIn(false);
    item.Data->Load(false);
    // The first letter of the stored side picks the expected number: S gives 0, B gives 1, and
    // "Dual" falls through to 2.
    EXPECT_EQ(StoredModuleKind(item.Data->FileName), c.Side[0] == 'S' ? 0 : c.Side[0] == 'B' ? 1 : 2);
  }
  // The second argument chooses the side, true for server and false for browser. A dual module is
  // found on both, and names match without regard to case.
  EXPECT_NE(misc.FindItem("SERVER1", true), nullptr);
  EXPECT_EQ(misc.FindItem("Server1", false), nullptr);
  EXPECT_EQ(misc.FindItem("Browser1", true), nullptr);
  EXPECT_NE(misc.FindItem("Browser1", false), nullptr);
  EXPECT_NE(misc.FindItem("both1", true), nullptr);
  EXPECT_NE(misc.FindItem("both1", false), nullptr);
  // File names also match without regard to case, even though the file was set as "Both1.bkd".
  EXPECT_EQ(misc.FindItemByFileName(Folder + "BOTH1.BKD"), misc.FindItem("Both1", true));

  TBRProjectItem *open = misc.FindItem("Server1", true);
  open->Editor = std::make_unique<TTestEditor>(*open);
  EXPECT_EQ(misc.OpenEditorCount(), 1);
  misc.Close(true);
  EXPECT_EQ(misc.FindItem("Server1", true), nullptr) << "a closed open loose file leaves the project";
  EXPECT_NE(misc.FindItem("Both1", true), nullptr) << "items without an editor stay";
  // With the one open editor gone there is nothing left to flush.
  EXPECT_FALSE(misc.FlushEditor());
}

} // namespace
} // namespace bravel::project::testing
