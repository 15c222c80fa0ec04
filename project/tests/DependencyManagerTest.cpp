// Who uses whom among the items of a small project on the folder store, and
// how the users follow a rename or a removal.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "project/DependencyManager.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

using testing::ProjectFixture;
using testing::TRecordingProjectServices;

// Adds a log of the robot events to the recording services, so a test can check both the kind and
// the project of each one.
class TRobotServices : public TRecordingProjectServices {
public:
  void SendRobotEvent(int kind, TBRProject *project) override { Events.emplace_back(kind, project); }
  std::vector<std::pair<int, TBRProject *>> Events;
};

// "section/key" -> value, written into the item's record header.
using TFacts = std::map<std::string, std::string>;

class DependencyManagerTest : public ProjectFixture {
protected:
  // The references differ on purpose in letter case and blanks, name items more than once, or name
  // items that do not exist. The tests below depend on these exact spellings.
  void SetUp() override {
    ProjectFixture::SetUp();
    Item("Orders", ikTable, {});
    Item("Customers", ikTable, {});
    // Two fields come from Orders, one of them spelled in lower case with blanks around it. Both
    // have to count as the same table, and QOrders as one user of it.
    Item("QOrders", ikQuery,
         {{"Original Tables/ID", "Orders"}, {"Original Tables/Total", " orders "}, {"Original Tables/Name", "Customers"}});
    Item("QSelf", ikQuery, {{"Original Tables/ID", "QSelf"}});
    // Orders is used here in two ways, as data source and as lookup source, so it gets one entry
    // for each label. Missing is no item of the project.
    Item("Form1", ikForm,
         {{"FastLookup/DataSource", "orders"},
          {"FastLookup/LookupDataSources", "Customers=CustID,Orders=OrderID,Missing=X"},
          {"FastLookup/ChildForms", "Form2"}});
    Item("Form2", ikForm, {{"FastLookup/DataSource", "QOrders"}});
    Item("Report1", ikReport, {{"FastLookup/ChildForms", "Form2,Form1"}});
    // An entry counts as a use of Clock only with three parts, the widget's name in the middle.
    // Bad.Clock has two parts and stays untouched when Clock is renamed.
    Item("Form3", ikForm, {{"FastLookup/WidgetsUsed", "Ctl1.Clock.3,Ctl2.Clock.4,Bad.Clock,Ctl3.Other.1"}});
    Item("Master", ikPage, {});
    Item("Page1", ikPage, {{"FastLookup/WebDocName", "Form1"}, {"FastLookup/ParentPage", "Master"}});
    // The parent page is spelled in lower case here, and parent pages are compared by exact case:
    // Page2 is no user of Master and keeps its text when Master is renamed.
    Item("Page2", ikPage, {{"FastLookup/ParentPage", "master"}});
    // Form2 shown in Form1's Sub1, another form in its Sub2.
    Item("Page3", ikPage, {{"FastLookup/State", "I(Form2!Form1%3ASub1!)I(Other!Form1%3ASub2!)"}});
    Item("Clock", ikWidget, {});
  }

  // Adds the item and writes its facts between a check-out and a check-in, so that they are in the
  // record before the manager reads it.
  TBRProjectItem &Item(const std::string &name, uint8_t kind, const TFacts &facts) {
    TBRProjectItem &item = Add(name, kind);
    EXPECT_TRUE(item.Data->CheckOut(true, false));
    for (const auto &[path, value] : facts) {
      // Splits at the first slash: "Original Tables/ID" becomes the section "Original Tables" and
      // the key "ID".
      size_t slash = path.find('/');
      item.Data->GetHeader()->WriteString(path.substr(0, slash), path.substr(slash + 1), value);
    }
    item.Data->CheckIn(false);
    return item;
  }
  // The name must belong to an item of the project, since the result is a reference. The check
  // puts the name into the failure text.
  TBRProjectItem &Find(const std::string &name) {
    TBRProjectItem *item = Project->FindItem(name);
    EXPECT_NE(item, nullptr) << name;
    return *item;
  }
  static std::string Fact(TBRProjectItem &item, const std::string &path) {
    size_t slash = path.find('/');
    return item.Data->GetHeader()->ReadString(path.substr(0, slash), path.substr(slash + 1), "");
  }
  // "label: name" per entry.
  static std::vector<std::string> Lines(const rtl::TStrings &list) {
    std::vector<std::string> lines;
    // The string of an entry is its label and the object its project item, so the cast holds only
    // for lists that the manager has filled.
    for (int i = 0; i < list.Count(); ++i)
      lines.push_back(list[i] + ": " + static_cast<TBRProjectItem *>(list.Objects(i))->GetName());
    return lines;
  }

  TRobotServices Robot;
  TDependencyManager Manager;
};

TEST_F(DependencyManagerTest, UsersAreLabelledByTheKindOfReference) {
  struct TCase {
    const char *Item;
    int Mask;
    std::vector<std::string> Users;
  };
  // The vectors are compared in order, so the order of the users counts too. QSelf reads from
  // itself but is not listed as its own user, and Page3 is listed once for Form1 although its
  // states name that form twice.
  const TCase cases[] = {
      {"Orders",
       dkAll,
       {"Base Table/Query: QOrders", "Assigned To DataSource: Form1", "Assigned To LookupSource: Form1"}},
      {"Orders", dkDataSource, {"Assigned To DataSource: Form1"}},
      {"Customers", dkAll, {"Base Table/Query: QOrders", "Assigned To LookupSource: Form1"}},
      {"QOrders", dkAll, {"Assigned To DataSource: Form2"}},
      {"QSelf", dkAll, {}},
      // A page whose states show the form, or place forms in it, uses it.
      {"Form2", dkAll, {"SubForm/SubReport: Report1", "SubForm/SubReport: Form1", "Page Section: Page3"}},
      {"Form1", dkAll, {"SubForm/SubReport: Report1", "Page Section: Page1", "Page Section: Page3"}},
      {"Form1", dkSubForm, {"SubForm/SubReport: Report1"}},
      {"Master", dkAll, {"Page Section: Page1"}},
      {"Clock", dkAll, {"Widget: Form3"}},
      {"Page1", dkAll, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Item) + " mask " + std::to_string(c.Mask));
    rtl::TStringList users;
    // The list is handed over with an entry in it, so the expected lines match only if GetUsers
    // clears it first.
    users.Add("left over");
    Manager.GetUsers(Find(c.Item), c.Item, users, c.Mask);
    EXPECT_EQ(Lines(users), c.Users);
  }
}

TEST_F(DependencyManagerTest, DependenciesAreFoundItemsEachOncePerLabel) {
  struct TCase {
    const char *Item;
    int Mask;
    std::vector<std::string> Dependencies;
  };
  // QSelf does appear among its own dependencies, unlike among its users. The lookup entry Missing
  // is dropped because no item has that name, and Page1 has nothing here because its form is
  // reported by GetPageSections.
  const TCase cases[] = {
      {"QOrders", dkAll, {"Base Table/Query: Customers", "Base Table/Query: Orders"}},
      {"QSelf", dkAll, {"Base Table/Query: QSelf"}},
      {"Form1",
       dkAll,
       {"Assigned To DataSource: Orders", "Assigned To LookupSource: Customers", "Assigned To LookupSource: Orders",
        "SubForm/SubReport: Form2"}},
      {"Form1", dkLookupSource | dkSubForm,
       {"Assigned To LookupSource: Customers", "Assigned To LookupSource: Orders", "SubForm/SubReport: Form2"}},
      {"Report1", dkAll, {"SubForm/SubReport: Form2", "SubForm/SubReport: Form1"}},
      {"Orders", dkAll, {}},
      {"Page1", dkAll, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Item);
    rtl::TStringList list;
    Manager.GetDependencies(Find(c.Item), c.Mask, list);
    std::vector<std::string> lines = Lines(list);
    // The order of a query's tables is left open, so these lines are sorted before the comparison.
    // For the other items the order is part of the check.
    if (std::string(c.Item) == "QOrders")
      std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.Dependencies);
  }
  rtl::TStringList sections;
  // Only the form shown in the page is a section. Its parent page Master is not listed.
  Manager.GetPageSections(Find("Page1"), dkAll, sections);
  EXPECT_EQ(Lines(sections), std::vector<std::string>{"Page Section: Form1"});
  // Emptied by hand, so that a count of zero below comes from the mask and not from an entry of
  // the first call.
  sections.Clear();
  Manager.GetPageSections(Find("Page1"), dkSubForm, sections);
  EXPECT_EQ(sections.Count(), 0);
}

TEST_F(DependencyManagerTest, RenamesCarryIntoTheUsersRecordsAndAreAnnounced) {
  struct TCase {
    const char *OldName;
    const char *NewName;
    std::vector<std::pair<std::string, std::string>> Facts; // item, "section/key=value"
  };
  // The cases share one project and build on each other, so their order matters. Form2 is already
  // Detail when Form1 becomes Main, which is why Report1 ends with "Detail,Main".
  const TCase cases[] = {
      {"Orders",
       "SalesOrders",
       {{"Form1", "FastLookup/DataSource=SalesOrders"},
        {"Form1", "FastLookup/LookupDataSources=Customers=CustID,SalesOrders=OrderID,Missing=X"},
        {"QOrders", "Original Tables/ID=SalesOrders"},
        {"QOrders", "Original Tables/Total=SalesOrders"},
        {"QOrders", "Original Tables/Name=Customers"}}},
      {"Form2",
       "Detail",
       {{"Form1", "FastLookup/ChildForms=Detail"},
        {"Report1", "FastLookup/ChildForms=Detail,Form1"},
        {"Page3", "FastLookup/State=I(Detail!Form1%3ASub1!)I(Other!Form1%3ASub2!)"}}},
      {"Form1",
       "Main",
       {{"Page1", "FastLookup/WebDocName=Main"},
        {"Report1", "FastLookup/ChildForms=Detail,Main"},
        {"Page3", "FastLookup/State=I(Detail!Main%3ASub1!)I(Other!Main%3ASub2!)"}}},
      {"Master",
       "Top",
       {{"Page1", "FastLookup/ParentPage=Top"}, {"Page2", "FastLookup/ParentPage=master"}}},
      {"Clock",
       "Timer",
       {{"Form3", "FastLookup/WidgetsUsed=Ctl1.Timer.3,Ctl2.Timer.4,Bad.Clock,Ctl3.Other.1"}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.OldName);
    // Cleared for each case, so the count below is that of a single rename.
    Robot.Events.clear();
    TBRProjectItem &item = Find(c.OldName);
    // The item takes its new name first and the manager is told afterwards. It gets the old name
    // as an argument, because the item no longer knows it.
    item.Data->Rename(c.NewName);
    Manager.ItemRenamed(item, c.OldName);
    for (const auto &[name, fact] : c.Facts) {
      // Only the first equals sign parts key and value, since values hold more of them.
      // "FastLookup/LookupDataSources=Customers=CustID,..." gives the value
      // "Customers=CustID,...".
      size_t equals = fact.find('=');
      EXPECT_EQ(Fact(Find(name), fact.substr(0, equals)), fact.substr(equals + 1)) << name << " " << fact;
    }
    // A rename is announced once, however many users were rewritten: the first case changes Form1
    // and QOrders but sends one event.
    ASSERT_EQ(Robot.Events.size(), 1u);
    EXPECT_EQ(Robot.Events[0].first, 5225);
    EXPECT_EQ(Robot.Events[0].second, Project.get());
  }

  // What was written is in the store: a project opened anew reads it.
  std::unique_ptr<TBRProject> reopened = OpenProject();
  // The form goes by its new name here, since the third case renamed Form1 to Main.
  TBRProjectItem &form = Add("Main", ikForm, reopened.get());
  form.Data->Load(false);
  EXPECT_EQ(Fact(form, "FastLookup/DataSource"), "SalesOrders");
  EXPECT_EQ(Fact(form, "FastLookup/ChildForms"), "Detail");
}

// A renamed table is renamed in its queries' own SQL texts too: as a bare
// word in any case or as a quoted identifier, not inside literals,
// comments, after a "." or as part of a longer name.
TEST_F(DependencyManagerTest, RenamedTableIsRenamedInItsQueriesText) {
  TBRProjectItem &query = Find("QOrders");
  // Each pair is a line before and after the rename. The bare lower-case orders matches and comes
  // back quoted, while the quoted "ORDERS" in the last line stays, because a quoted identifier has
  // to match in case as well.
  const std::pair<const char *, const char *> lines[] = {
      {"SELECT O.ID, 'Orders' AS Label, X.Orders FROM Orders O", //
       "SELECT O.ID, 'Orders' AS Label, X.Orders FROM \"SalesOrders\" O"},
      {"JOIN \"Orders\" P ON P.ID = O.ID -- Orders", "JOIN \"SalesOrders\" P ON P.ID = O.ID -- Orders"},
      {"JOIN orders Q ON Q.ID = O.ID /* Orders */ JOIN OrdersX R", //
       "JOIN \"SalesOrders\" Q ON Q.ID = O.ID /* Orders */ JOIN OrdersX R"},
      {"WHERE \"ORDERS\".ID > 'It''s Orders'", "WHERE \"ORDERS\".ID > 'It''s Orders'"},
  };
  ASSERT_TRUE(query.Data->CheckOut(true, true));
  foundation::TXMLIniFile &config = *query.Data->GetConfig();
  // The number of stored lines, which has to agree with the pairs above and with the bound of both
  // loops.
  config.WriteInteger("$QEB_FULLSQL", "NewCount", 4);
  for (int i = 0; i < 4; ++i) {
    // This section keeps each line wrapped in an extra pair of quotes, the next one keeps it bare.
    // The wrapping must not be taken for a quoted identifier, or no name inside the line would be
    // found.
    config.WriteString("$QEB_FULLSQL", std::to_string(i), std::string("\"") + lines[i].first + "\"");
    config.WriteString("$QEB_SYSTEMSQL", std::to_string(i), lines[i].first);
  }
  // The texts are checked in before the rename, so the manager works on the record and not on a
  // copy that the test still holds open.
  query.Data->CheckIn(false);
  TBRProjectItem &orders = Find("Orders");
  orders.Data->Rename("SalesOrders");
  Manager.ItemRenamed(orders, "Orders");
  ASSERT_TRUE(query.Data->CheckOut(true, true));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i].first);
    EXPECT_EQ(query.Data->GetConfig()->ReadString("$QEB_FULLSQL", std::to_string(i), ""),
              std::string("\"") + lines[i].second + "\"");
    EXPECT_EQ(query.Data->GetConfig()->ReadString("$QEB_SYSTEMSQL", std::to_string(i), ""), lines[i].second);
  }
  // The rename changes the lines only, so their count has to be the same as before.
  EXPECT_EQ(query.Data->GetConfig()->ReadString("$QEB_FULLSQL", "NewCount", ""), "4");
  query.Data->CheckIn(true);
}

TEST_F(DependencyManagerTest, SuspendedUpdatesLeaveUsersAloneUntilTheyEnd) {
  TBRProjectItem &orders = Find("Orders");
  // Suspensions nest: after two begins, the first end still leaves the manager inactive, and only
  // the second switches it on again.
  Manager.BeginSuspend();
  Manager.BeginSuspend();
  orders.Data->Rename("SalesOrders");
  Manager.ItemRenamed(orders, "Orders");
  Manager.EndSuspend();
  EXPECT_FALSE(Manager.IsActive());
  // Form1 still has the spelling written by the fixture, so the suspended rename did not touch its
  // record.
  EXPECT_EQ(Fact(Find("Form1"), "FastLookup/DataSource"), "orders");
  EXPECT_EQ(Robot.Events.size(), 1u) << "the rename is announced all the same";

  Manager.EndSuspend();
  EXPECT_TRUE(Manager.IsActive());
  // With updates on again the table is renamed twice more, and the last name has to arrive in
  // Form1's record.
  orders.Data->Rename("Orders");
  Manager.ItemRenamed(orders, "SalesOrders");
  orders.Data->Rename("Sales");
  Manager.ItemRenamed(orders, "Orders");
  EXPECT_EQ(Fact(Find("Form1"), "FastLookup/DataSource"), "Sales");
}

TEST_F(DependencyManagerTest, RemovalDropsTheReferencesButNotTheQueryText) {
  // The manager is told while the item is still in the project, so it can read the item's name and
  // kind.
  Manager.ItemRemoved(Find("Orders"));
  Manager.ItemRemoved(Find("Form2"));
  TBRProjectItem &form1 = Find("Form1");
  EXPECT_EQ(Fact(form1, "FastLookup/DataSource"), "");
  // Only the entry for Orders is cut out of the middle of the list, together with its comma.
  // Missing stays, though it names no item either.
  EXPECT_EQ(Fact(form1, "FastLookup/LookupDataSources"), "Customers=CustID,Missing=X");
  EXPECT_EQ(Fact(form1, "FastLookup/ChildForms"), "");
  EXPECT_EQ(Fact(Find("Report1"), "FastLookup/ChildForms"), "Form1");
  // A query keeps the origin of its fields when the table goes, unlike the form's references,
  // which are emptied.
  EXPECT_EQ(Fact(Find("QOrders"), "Original Tables/ID"), "Orders");
  // One event for each of the two removals, with another kind than the one a rename sends.
  ASSERT_EQ(Robot.Events.size(), 2u);
  EXPECT_EQ(Robot.Events[0].first, 5227);
}

TEST_F(DependencyManagerTest, DependentQueriesOpenedForAChangeAreTheOnlyOnesClosed) {
  TBRProjectItem &open = Item("QOpen", ikQuery, {{"Original Tables/ID", "Orders"}});
  // QOpen has an editor before the manager comes in. This is what sets it apart from QOrders,
  // which the manager opens itself.
  open.Open(true, 0);
  ASSERT_TRUE(open.HasEditor());
  rtl::TStringList list;
  Manager.OpenDependentQueries(Find("Orders"), list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Base Table/Query: QOrders", "Base Table/Query: QOpen"}));
  EXPECT_TRUE(Find("QOrders").HasEditor());
  // The list holds both queries, yet only those opened by OpenDependentQueries may be closed. The
  // manager therefore has to tell them apart.
  Manager.CloseOpenedQueries(list);
  EXPECT_FALSE(Find("QOrders").HasEditor());
  EXPECT_TRUE(open.HasEditor()) << "a query the developer opened stays open";
  // A second call with the same list is allowed, even though QOrders is closed by now.
  Manager.CloseOpenedQueries(list);
  // The test opened this editor, and the manager leaves it alone, so the test has to close it.
  open.Close(false);
}

TEST_F(DependencyManagerTest, WidgetCustomControlAndStyleUsersOfTheOpenProject) {
  Item("Form4", ikForm,
       {{"FastLookup/CustomControlsUsed", "Grid1.TChart,Grid2.TChart,A.B.TChart"},
        {"FastLookup/StylesUsed", "Buttons.Big,Plain"},
        {"FastLookup/WidgetsUsed", "Ctl.Clock.1"}});
  // Names the same style in two spellings, which must still give one entry. It is also the one
  // item here with a package, and so the one left out when SkipOwnPackage is set.
  Item("Widget2", ikWidget, {{"FastLookup/StylesUsed", "buttons.big,Buttons.Big"}}).PackageID = "BigPack.Widgets";
  Item("Report2", ikReport,
       {{"FastLookup/CustomControlsUsed", "G.TChart"}, {"FastLookup/StylesUsed", "Buttons.Big"}});
  Item("Page3", ikPage, {{"FastLookup/WidgetsUsed", "Ctl.Clock.1"}});

  rtl::TStringList list;
  list.Add("left over");
  // The widget is found in any letter case. Page3 uses Clock as well but is not listed, and each
  // label is simply the form's name.
  Manager.GetWidgetUsers("clock", list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Form3: Form3", "Form4: Form4"}));
  // The same list is used again, so the forms of the widget search must be gone. Report2 has the
  // control too but is not listed.
  Manager.GetCustomControlUsers("tchart", list);
  EXPECT_EQ(Lines(list), std::vector<std::string>{"Form4: Form4"});

  struct TCase {
    const char *FullName;
    bool SkipOwnPackage;
    std::vector<std::string> Names;
  };
  // Style names are compared by exact case, so "buttons.big" finds only Widget2. A name with no
  // dot, or with nothing before it, finds nobody, even though Form4 does list Plain.
  const TCase cases[] = {
      {"Buttons.Big", false, {"Form4", "Widget2"}},
      {"Buttons.Big", true, {"Form4"}},
      {"buttons.big", false, {"Widget2"}},
      {"Plain", false, {}},
      {".Plain", false, {}},
      {"Buttons", false, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.FullName);
    rtl::TStringList names;
    Manager.GetStyleUsersOf(c.FullName, names, c.SkipOwnPackage);
    std::vector<std::string> got;
    for (int i = 0; i < names.Count(); ++i)
      got.push_back(names[i]);
    EXPECT_EQ(got, c.Names);
  }
}

TEST(TDependencyManager, EntryValuesAndLabels) {
  // The value is what follows the first equals sign, with the blanks around it cut off. An entry
  // without that sign has an empty value.
  EXPECT_EQ(TDependencyManager::ValueOfEntry("Orders= ID "), "ID");
  EXPECT_EQ(TDependencyManager::ValueOfEntry("a=b=c"), "b=c");
  EXPECT_EQ(TDependencyManager::ValueOfEntry("Orders"), "");
  // A label stands for one kind of reference, so two kinds combined have none.
  EXPECT_EQ(DependencyLabel(dkDataSource | dkSubForm), "");
  EXPECT_EQ(&GetDependencyManager(), &GetDependencyManager());
}

} // namespace
} // namespace bravel::project
