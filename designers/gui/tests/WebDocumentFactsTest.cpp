// A form's or report's facts from its open designer: what a save writes
// into the record is what the closed item answers, and renames reach the
// open document.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/Band.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ListControls.h"
#include "controls/Startup.h"
#include "designers/DocumentBands.h"
#include "designers/WebDocument.h"
#include "designers/WebDocumentItem.h"
#include "designers/WebForm.h"
#include "designers/WebReport.h"
#include "designers/WebPage.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/DesignedFormDocument.h"
#include "foundation/BRClasses.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::designers::gui {
namespace {

// Takes forms and reports through the cycle of record, open designer, save and closed item, and
// asks the same questions on both sides. The item answers from its document while an editor is
// open and from the record's header once it is closed, so a fact the save misses shows up as a
// difference. Store puts header values into the record, Open builds an editor and loads that
// record into its frame, Place adds controls to the open design, and Facts gathers the answers for
// comparison. The order matters: what Store writes has to be there before Open, and a frame, its
// bands and its document must not be used after Close.
class WebDocumentFactsTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    static bool registered = false;
    // The flag is static, so the registration runs for the first test and holds for the later ones
    // in the same process. Place depends on it: it looks its classes up by name in the registry.
    if (!registered)
      controls::Initialize({});
    registered = true;
    DesignersStep().Install();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the designers' step goes first, while the project it
    // was installed over still exists.
    DesignersStep().Uninstall();
    ProjectFixture::TearDown();
  }
  TBRWebDocument &AddDocument(const std::string &name, uint8_t kind) {
    // Casting to a reference throws std::bad_cast when the kind makes no web document, so a wrong
    // kind ends the test here instead of passing a null pointer on.
    return dynamic_cast<TBRWebDocument &>(Project->AddItem(MakeDesignedItem(Project.get(), name, kind)));
  }
  TDesignedFormDesignerFrame &Open(TBRWebDocument &item) {
    // The editor belongs to the item and the frame to the editor. Creating the editor does not
    // replace the load: the tests call LoadFromRecord before they look at the design.
    item.CreateEditor(nullptr);
    auto &frame = static_cast<TBRDesignedFormEditor &>(*item.Editor).DesignerFrame();
    frame.LoadFromRecord();
    return frame;
  }
  // Writes header values into the stored record.
  void Store(TBRWebDocument &item, const std::vector<std::array<std::string, 3>> &values) {
    // The header is written between CheckOut and CheckIn. ASSERT_TRUE leaves this helper only, so
    // after a failed check-out the calling test goes on with the record as it was.
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[section, key, value] : values)
      item.Data->GetHeader()->WriteString(section, key, value);
    item.Data->CheckIn(false);
  }
  controls::TBRControl &Place(TDesignedFormDesignerFrame &frame, const char *cls, const std::string &name,
                              component::TComponent *parent,
                              const std::vector<std::pair<const char *, std::string>> &texts) {
    // The class name has to be one the registry knows, and a descendant of TBRControl, as the cast
    // is unchecked. The control is created on the design root even when its parent will be a band
    // or a container.
    auto *control = static_cast<controls::TBRControl *>(
        component::TClassRegistry::Instance().FindClass(cls)->Create(frame.DesignRoot()));
    control->SetName(name);
    // A null parent places the control directly on the design root. The parent is set before the
    // properties, so these are applied to a control already in its place.
    control->SetParentControl(parent ? parent : static_cast<component::TComponent *>(frame.DesignRoot()));
    // Properties are set by name from text, as in {"DataField", "Name"}; a name has to be one the
    // control's class has.
    for (const auto &[property, value] : texts)
      control->ClassInfo()->FindProperty(property)->Set(*control, value);
    return *control;
  }
  // A snapshot whose defaulted comparison covers the members one after another, so a fact added
  // here takes part in the open against closed check without further code.
  struct TFacts {
    std::string DataSource, Lookups, HTMLHeaders;
    std::vector<std::string> Controls, Adapters, QueryPorts, Bindings;
    std::array<std::string, 10> Groups;
    bool operator==(const TFacts &) const = default;
  };
  // Goes through the item's own getters and never asks the designer, so the same call works with
  // the editor open or closed. Bindings are read for the control named NameEdit alone.
  static TFacts Facts(TBRWebDocument &item) {
    TFacts facts;
    facts.DataSource = item.GetDataSourceName();
    facts.Lookups = item.GetLookupDataSources();
    facts.HTMLHeaders = item.GetHTMLHeaders();
    item.GetControlNames(facts.Controls);
    item.GetControlAdapters(facts.Adapters);
    item.GetQueryPorts(facts.QueryPorts);
    item.GetControlBindings("NameEdit", facts.Bindings);
    std::array<std::unique_ptr<TDocumentGroup>, 10> groups;
    // The groups are made here with their level and then filled by GetGroups. A level nobody set
    // keeps its defaults and reads "/0/0" below.
    for (int i = 0; i < 10; ++i)
      groups[size_t(i)] = std::make_unique<TDocumentGroup>(i);
    item.GetGroups(groups);
    // One text for each level: field, header and footer flag, sort style. Level 2 with Country,
    // true and 1 becomes "Country/1/1".
    for (int i = 0; i < 10; ++i)
      facts.Groups[size_t(i)] = groups[size_t(i)]->DataField + "/" +
                                std::to_string(groups[size_t(i)]->ShowHeaderFooter) + "/" +
                                std::to_string(groups[size_t(i)]->SortStyle);
    return facts;
  }
};

// Runs two rounds on one report: first the bound controls replace the stale lists, then the
// controls are deleted and the lists have to disappear.
TEST_F(WebDocumentFactsTest, TheSavedFactsAreTheOpenDocumentsAndStaleSectionsGo) {
  TBRWebDocument &report = AddDocument("Invoice", project::ikReport);
  // As an older save left them: a data source, query ports (an empty line
  // among them), and a bound control and adapter that are gone since.
  Store(report, {{"FastLookup", "DataSource", "Orders"},
                 {"FastLookup - Query Ports", "Count", "3"},
                 {"FastLookup - Query Ports", "Line0", "Customer=Name"},
                 {"FastLookup - Query Ports", "Line2", "Total=Sum"},
                 {"FastLookup - Ctrls", "Count", "1"},
                 {"FastLookup - Ctrls", "Ctrl0", "OldEdit|Gone|12"},
                 {"FastLookup - Binding OldEdit", "Count", "1"},
                 {"Control Adapters", "Count", "1"},
                 {"Control Adapters", "AdpCtrl0", "Old|Gone"}});
  TDesignedFormDesignerFrame &frame = Open(report);
  ASSERT_NE(frame.Bands(), nullptr);
  controls::TWebBand *pageHeader = frame.Bands()->PageHeaderBand.Band;
  ASSERT_NE(pageHeader, nullptr);
  // The five controls cover the cases of the lists: three are bound to a field, Plain is bound to
  // nothing and must not be listed, and Map has an adapter instead of a field.
  Place(frame, "TextEdit", "NameEdit", frame.Bands()->DetailBand.Band, {{"DataField", "Name"}});
  Place(frame, "TextLabel", "Title", pageHeader, {{"DataField", "Title"}});
  Place(frame, "TextLabel", "Plain", pageHeader, {});
  Place(frame, "ComboBox", "CountryBox", nullptr, {{"DataField", "Country"}, {"LookupDataSource", "Countries"}});
  Place(frame, "AdaptedControl", "Map", nullptr, {{"AdapterName", "MapAdapter"}, {"AdaptedControlName", "Map1"}});
  frame.Bands()->Groups[2]->ShowHeaderFooter = true;
  frame.Bands()->Groups[2]->SortStyle = 1;
  frame.Bands()->Groups[2]->SetDataField("Country");

  // Taken while the designer is open and nothing is saved yet. OldEdit is still in the header but
  // not in the design, so its absence from Controls shows that the list comes from the document.
  TFacts open = Facts(report);
  EXPECT_EQ(open.DataSource, "Orders");
  EXPECT_EQ(open.Lookups, "Countries=CountryBox");
  EXPECT_EQ(open.Controls,
            (std::vector<std::string>{"NameEdit|Name|12", "Title|Title|1", "CountryBox|Country|12"}));
  EXPECT_EQ(open.Adapters, std::vector<std::string>{"MapAdapter|Map1"});
  // Line1 was never stored, but Count says 3: the gap is read as an empty entry, and Total=Sum
  // keeps its position as the third.
  EXPECT_EQ(open.QueryPorts, (std::vector<std::string>{"Customer=Name", "", "Total=Sum"}));
  EXPECT_EQ(open.Groups[2], "Country/1/1");
  EXPECT_EQ(open.Groups[0], "/0/0");

  // Place works on the controls directly, so the test marks the frame modified itself before
  // saving.
  frame.SetModified(true);
  ASSERT_TRUE(report.Editor->Save());
  report.Close(false);
  ASSERT_EQ(report.GetDocument(), nullptr);
  // The document is gone by now, so this second snapshot can come from the record alone and must
  // match the open one in every member.
  EXPECT_EQ(Facts(report), open);
  // This reference is used again after the second save, so it counts on the record keeping the
  // same header object through the reopening.
  foundation::TXMLIniFile &header = *report.Data->GetHeader();
  EXPECT_FALSE(header.SectionExists("FastLookup - Binding OldEdit"));
  // A bound control gets its binding section even without a binding, with a count of 0; the
  // section goes only with the control, as the second round shows.
  EXPECT_EQ(header.ReadString("FastLookup - Binding NameEdit", "Count", ""), "0");
  EXPECT_EQ(header.ReadString("FastLookup - Query Ports", "Count", ""), "3");

  // Nothing bound any more: the lists' sections go, the query ports stay
  // (written also when there are none).
  TDesignedFormDesignerFrame &again = Open(report);
  // Deleting a component also takes it out of its owner, so the design root no longer holds it
  // when the save walks the design.
  for (const char *name : {"NameEdit", "Title", "CountryBox", "Map"})
    delete again.DesignRoot()->FindComponent(name);
  // The query ports of the open document are held in its special binding. With this emptied, the
  // save writes a count of 0 where 3 stood before.
  report.GetDocument()->SpecialBinding().clear();
  again.SetModified(true);
  ASSERT_TRUE(report.Editor->Save());
  report.Close(false);
  EXPECT_FALSE(header.SectionExists("FastLookup - Ctrls"));
  EXPECT_FALSE(header.SectionExists("Control Adapters"));
  EXPECT_FALSE(header.SectionExists("FastLookup - Binding NameEdit"));
  EXPECT_EQ(header.ReadString("FastLookup - Query Ports", "Count", ""), "0");
  EXPECT_EQ(report.GetLookupDataSources(), "");
}

// Follows one form through three states: closed, where a rename has no effect, open with the
// changes dropped, and open with the changes saved.
TEST_F(WebDocumentFactsTest, RenamesReachOnlyTheOpenDocument) {
  TBRWebDocument &form = AddDocument("Orders", project::ikForm);
  Store(form, {{"FastLookup", "DataSource", "Customers"}});
  // Closed: nothing to pass a rename to.
  form.RenameDataSource("Customers", "Clients");
  EXPECT_EQ(form.GetDataSourceName(), "Customers");

  // Dropped changes: the next editor starts from the record again.
  Open(form);
  form.RenameDataSource("Customers", "Clients");
  EXPECT_EQ(form.GetDataSourceName(), "Clients");
  // With CloseAction at 1 the Close below gives up the unsaved rename, so the name falls back from
  // Clients to the record's Customers.
  form.Editor->CloseAction = 1;
  form.Close(false);
  EXPECT_EQ(form.GetDataSourceName(), "Customers");

  TDesignedFormDesignerFrame &frame = Open(form);
  EXPECT_EQ(form.GetDataSourceName(), "Customers");
  Place(frame, "TextLabel", "Link", nullptr, {{"HyperLink", "Shop/[id]"}});
  // The old name is given in lower case on purpose: the data source is stored as Customers and
  // still has to match.
  form.RenameDataSource("customers", "Clients");
  EXPECT_EQ(form.GetDataSourceName(), "Clients");
  EXPECT_TRUE(frame.Modified);
  // Only the page part of the hyperlink changes: "Shop/[id]" becomes "Store/[id]", with the
  // parameter after the slash kept.
  form.PassToDesignedForm("Shop", "Store");
  EXPECT_EQ(form.GetHyperLinks(), "Store/[id]");
  // The data source is no table or query of the project: a rename of
  // another item of that name lets it go; one of another name keeps it.
  form.ItemRenamed("Other");
  EXPECT_EQ(form.GetDataSourceName(), "Clients");
  form.ItemRenamed("Clients");
  EXPECT_EQ(form.GetDataSourceName(), "");
  // No SetModified is needed here, since the rename has already marked the frame, as checked
  // above.
  ASSERT_TRUE(form.Editor->Save());
  form.Close(false);
  EXPECT_EQ(form.GetDataSourceName(), "");
  EXPECT_EQ(form.GetHyperLinks(), "Store/[id]");
}

// The project's rename and removal reach an open form: a renamed page's
// hyperlinks and a renamed sub-form's placements follow; a removed data
// source is let go.
TEST_F(WebDocumentFactsTest, TheProjectsRenamesReachTheOpenForm) {
  // Unlike the test before, nothing is called on the form itself: the changes go through the
  // project's manager and have to arrive at the open editor from there.
  TBRWebDocument &form = AddDocument("Orders", project::ikForm);
  AddDocument("Lines", project::ikForm);
  project::TBRProjectItem &shop = Add("Shop", project::ikPage);
  project::TBRProjectItem &customers = Add("Customers", project::ikTable);
  Store(form, {{"FastLookup", "DataSource", "Customers"}});
  TDesignedFormDesignerFrame &frame = Open(form);
  Place(frame, "TextLabel", "Link", nullptr, {{"HyperLink", "Shop/[id]"}});
  Place(frame, "SubForm", "LinesBox", nullptr, {{"Form", "Lines"}});
  // Checks the starting point, so that OrderLines further down can only come from the rename of
  // the sub-form's item.
  ASSERT_EQ(form.GetChildForms(), "Lines");

  std::string name = "Store";
  ASSERT_TRUE(Manager.RenameProjectItem(shop, name));
  EXPECT_EQ(form.GetHyperLinks(), "Store/[id]");
  name = "OrderLines";
  ASSERT_TRUE(Manager.RenameProjectItem(*Project->FindItem("Lines"), name));
  EXPECT_EQ(form.GetChildForms(), "OrderLines");
  // Neither rename concerned the data source, so it must still be there before its table is
  // removed.
  EXPECT_EQ(form.GetDataSourceName(), "Customers");
  project::TBRProjectItem *gone = &customers;
  // The customers reference must not be used after this call, as the item it names has been
  // removed from the project.
  ASSERT_TRUE(Manager.RemoveProjectItem(gone, true, false, true));
  EXPECT_EQ(form.GetDataSourceName(), "");
  // The renames have changed the open form, and the test is about the open state alone, so the
  // changes are dropped rather than saved.
  form.Editor->CloseAction = 1;
  form.Close(false);
}

// The document's own parameters are the record's while it is open, and a
// save keeps them beside the parameters of the form's settings.
TEST_F(WebDocumentFactsTest, OwnParametersSurviveOpeningAndSaving) {
  // The record gets one parameter of each sort: ViewMode belongs to the form's settings,
  // CustomerID is the document's own.
  TBRWebDocument &form = AddDocument("Orders", project::ikForm);
  ASSERT_TRUE(form.Data->CheckOut(true, true));
  foundation::TWebParameterList stored;
  stored.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", "vmSingle", "", "");
  stored.AddParameter(1, "CustomerID", "Integer", "In", "7", "The customer shown", "");
  stored.SaveToIni(*form.Data->GetHeader(), "Document");
  form.Data->CheckIn(false);
  // Joins the parameters as "Name=Value " in list order, so one comparison catches a lost, doubled
  // or reordered parameter.
  auto names = [&] {
    foundation::TWebParameterList list;
    form.GetParameters(list);
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
      text += list[i]->Name() + "=" + list[i]->DefaultValue() + " ";
    return text;
  };
  Open(form);
  EXPECT_EQ(names(), "ViewMode=vmSingle CustomerID=7 ");
  form.Editor->DefaultFrame()->SetModified(true);
  ASSERT_TRUE(form.Editor->Save());
  form.Close(false);
  // ViewMode is both stored and supplied by the form's settings. It must still appear once after
  // the save, not a second time beside the stored one.
  EXPECT_EQ(names(), "ViewMode=vmSingle CustomerID=7 ");
}

// A form with a data source pages its records; stored without one, the
// paging parameters an older save kept are dropped.
TEST_F(WebDocumentFactsTest, OnlyAFormWithADataSourceHasPagingParameters) {
  TBRWebDocument &form = AddDocument("Orders", project::ikForm);
  Store(form, {{"FastLookup", "DataSource", "Customers"}});
  Open(form);
  foundation::TWebParameterList list;
  form.GetParameters(list);
  std::string names;
  for (int i = 0; i < list.Count(); ++i)
    names += list[i]->Name() + "=" + list[i]->DefaultValue() + "/" + list[i]->InOut() + " ";
  // The direction is part of the text because the paging parameters differ in it: PageSize goes
  // in, RecordCount comes out, and StartingOffset does both.
  EXPECT_EQ(names, "ViewMode=vmSingle/In PageSize=10/In StartingOffset=0/In/Out SQLFilter=/In RecordCount=/Out "
                   "UIDField=/Out ");
  // A rename to an empty name takes the data source away, which leaves the form in the state the
  // second half needs.
  form.RenameDataSource("Customers", "");
  form.Editor->DefaultFrame()->SetModified(true);
  ASSERT_TRUE(form.Editor->Save());
  form.Close(false);
  // An older record: the paging parameters stored, the data source not.
  ASSERT_TRUE(form.Data->CheckOut(true, true));
  foundation::TWebParameterList stored;
  stored.AddParameter(foundation::wpkDataSource, "ViewMode", "String", "In", "vmSingle", "", "");
  stored.AddParameter(foundation::wpkDataSource, "PageSize", "Integer", "In", "10", "", "");
  stored.AddParameter(foundation::wpkDataSource, "UIDField", "String", "Out", "", "", "");
  stored.SaveToIni(*form.Data->GetHeader(), "Document");
  form.Data->CheckIn(false);
  // The list still holds the six parameters from above. A count of 1 therefore also shows that
  // GetParameters replaces the contents instead of adding to them.
  form.GetParameters(list);
  // PageSize and UIDField are dropped although they are stored; ViewMode stays, as a form has a
  // view mode without a data source too.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->Name(), "ViewMode");
}

// The parameters dialog's rows: the filter, the page size (a number only)
// and the view mode become the open form's and reach the record with the
// save, the others are its own parameters; Cancel changes nothing.
TEST_F(WebDocumentFactsTest, TheParametersDialogsRowsBecomeTheFormsSettings) {
  // The texts are what the dialog's rows receive; the Stored members are what the record must hold
  // after the save.
  struct TCase {
    const char *Case, *ViewMode, *PageSize, *Columns, *Layout;
    int32_t StoredViewMode;
    const char *StoredPageSize;
    int32_t StoredColumns, StoredLayout;
  };
  // View modes are stored as 0 for single, 2 for the editable list and 1 for any other text.
  // Layout names match without regard to case, so "clverticalfixed" gives 3. In the last row
  // "lots" leaves the page size at 10, a column count of 0 leaves 1, and "clDiagonal" leaves the
  // layout at 0.
  const TCase cases[] = {
      {"single", "vmSingle", "25", "2", "clFlow", 0, "25", 2, 4},
      {"editable list", "vmContinuousEditable", "5", "3", "clverticalfixed", 2, "5", 3, 3},
      {"anything else is continuous", "vmWhatever", "7", "1", "clVertical", 1, "7", 1, 2},
      {"a number that is none or too small and an unknown layout are left", "vmSingle", "lots", "0", "clDiagonal", 0,
       "10", 1, 0},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case gets a form under a name of its own, Orders0 and upwards, so none starts from the
    // record another case has saved.
    TBRWebDocument &form = AddDocument("Orders" + std::to_string(n++), project::ikForm);
    // View mode 1 makes the form a continuous list at first. A single form has no ColumnCount
    // parameter, so without this the dialog would have no such row to fill in.
    Store(form, {{"FastLookup", "DataSource", "Customers"}, {"FastLookup", "ViewMode", "1"}});
    Open(form);
    bool confirm = false;
    // Stands in for the dialog and is called once for each EditParameters. It edits the rows even
    // when it then answers false, so the Cancel run shows that edited rows are not taken over.
    SetDocumentParametersDialog([&](foundation::TWebParameterList &list, int) {
      for (int i = 0; i < list.Count(); ++i) {
        foundation::TWebParameter &p = *list[i];
        if (p.Name() == "ViewMode")
          p.SetDefaultValue(c.ViewMode);
        else if (p.Name() == "PageSize")
          p.SetDefaultValue(c.PageSize);
        else if (p.Name() == "SQLFilter")
          p.SetDefaultValue("AMOUNT > 100");
        else if (p.Name() == "ColumnCount")
          p.SetDefaultValue(c.Columns);
        else if (p.Name() == "ContentLayout")
          p.SetDefaultValue(c.Layout);
      }
      list.AddParameter(foundation::wpkMethod, "Since", "Integer", "In", "2020", "", "");
      return confirm;
    });
    // First run, with confirm still false: neither the filter nor the modified mark may change.
    EXPECT_FALSE(form.EditParameters());
    EXPECT_EQ(form.GetDocument()->SQLFilter(), "");
    EXPECT_FALSE(form.Editor->DefaultFrame()->Modified);
    confirm = true;
    EXPECT_TRUE(form.EditParameters());
    // The function holds references to confirm and to the current case, which end with this pass
    // of the loop, so it is taken out before they do.
    SetDocumentParametersDialog(nullptr);
    EXPECT_TRUE(form.Editor->DefaultFrame()->Modified);
    EXPECT_EQ(form.GetDocument()->SQLFilter(), "AMOUNT > 100");
    ASSERT_TRUE(form.Editor->Save());
    form.Close(false);
    // The default of -1 is none of the expected values, so a value missing from the record fails
    // here. The layout is read with 0 instead, because a layout that was left alone counts as 0
    // whether it is stored or not.
    EXPECT_EQ(form.Data->GetHeader()->ReadInteger("FastLookup", "ViewMode", -1), c.StoredViewMode);
    EXPECT_EQ(form.Data->GetHeader()->ReadInteger("FastLookup", "ColumnCount", -1), c.StoredColumns);
    EXPECT_EQ(form.Data->GetHeader()->ReadInteger("FastLookup", "ContentLayout", 0), c.StoredLayout);
    foundation::TWebParameterList list;
    form.GetParameters(list);
    ASSERT_NE(list.FindByName("Since"), nullptr);
    EXPECT_EQ(list.FindByName("Since")->DefaultValue(), "2020");
    // A single form has no column count.
    EXPECT_EQ(list.FindByName("ColumnCount") != nullptr, c.StoredViewMode != 0);
    ASSERT_NE(list.FindByName("PageSize"), nullptr);
    EXPECT_EQ(list.FindByName("PageSize")->DefaultValue(), c.StoredPageSize);
    // Opened again, the document starts from what was saved.
    Open(form);
    EXPECT_EQ(form.GetDocument()->SQLFilter(), "AMOUNT > 100");
    EXPECT_EQ(std::to_string(form.GetDocument()->GetPageSize()), c.StoredPageSize);
    form.Close(false);
  }
}

TEST_F(WebDocumentFactsTest, AFormSavesItsColumnCountAndTheBarsThatAreNotTheDefault) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  // The same item seen as a form, for the getters a document in general does not have. It stays
  // valid through opening and closing.
  auto &form = dynamic_cast<TBRWebForm &>(item);
  // An older save's header bar: the design's default bar replaces it.
  Store(item, {{"NavigationBars", "HeaderNavigationBar", "visible:true;"}, {"FastLookup", "ColumnCount", "1"}});
  EXPECT_EQ(form.GetHeaderNavigationBar(), "visible:true;");
  TDesignedFormDesignerFrame &frame = Open(item);
  // A plain form has no document header and footer; this call creates both bands, and with them
  // the default header bar that replaces the stored one.
  ASSERT_TRUE(frame.ToggleFormHeaderFooter());
  controls::TWebBand *footer = frame.Bands()->DocumentFooterBand.Band;
  ASSERT_NE(footer, nullptr);
  footer->SetNavigationBar("visible:true;Buttons:Refresh,Submit;");
  // Read back instead of repeating the literal, since the band may hold the bar's text in another
  // form than it was given. The record has to match what the band says.
  const std::string bar = footer->NavigationBar();
  item.GetDocument()->SetColumnCount(3);
  // A default bar is answered as an empty text, so the older save's "visible:true;" is gone as
  // soon as the form is open.
  EXPECT_EQ(form.GetHeaderNavigationBar(), "");
  EXPECT_EQ(form.GetFooterNavigationBar(), bar);
  EXPECT_EQ(form.GetColumnCount(), 3);

  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  foundation::TXMLIniFile &header = *item.Data->GetHeader();
  // The default bar's entry is removed from the header, not stored empty; the closed item then
  // answers an empty text for the missing value.
  EXPECT_FALSE(header.ValueExists("NavigationBars", "HeaderNavigationBar"));
  EXPECT_EQ(header.ReadString("NavigationBars", "FooterNavigationBar", ""), bar);
  EXPECT_EQ(form.GetHeaderNavigationBar(), "");
  EXPECT_EQ(form.GetFooterNavigationBar(), bar);
  EXPECT_EQ(form.GetColumnCount(), 3);
}

// The stored design's text.
std::string StoredDesign(TBRWebDocument &item) {
  foundation::TBRMemoryStream stream;
  item.SaveSourceToStream(&stream, DesignStream);
  return std::string(stream.Bytes());
}

// Whether a stored design reads into a container that knows no document
// settings (SkipDesignRootProperties lets them go) and holds the control.
bool ReadsIntoAPlainRoot(const std::string &design, const char *control, bool skip = true) {
  rtl::TStringStream xml(design);
  rtl::TMemoryStream binary;
  // The design is stored as XML while the component reader takes the binary form, so it is
  // converted first. This stands outside the try: a design that cannot be converted fails the test
  // instead of counting as unreadable.
  foundation::XMLStreamToComponentStream(xml, binary);
  // Writing has left the stream at its end. Without going back to the start the reader would find
  // no data.
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  controls::TBRWinContainer plain;
  if (skip)
    plain.OnDefineProperties = SkipDesignRootProperties;
  // A root property the plain container does not know makes the reader throw, which is the answer
  // false here and not an error of the test.
  try {
    component::ReadComponent(binary, plain);
  } catch (const std::exception &) {
    return false;
  }
  // Reading without an exception is not enough: the named control must also have arrived in the
  // container.
  return plain.FindComponent(control) != nullptr;
}

TEST_F(WebDocumentFactsTest, AReportsPageOnItsRootIsLetGoByAReaderOfItsControls) {
  TBRWebDocument &report = AddDocument("Invoice", project::ikReport);
  TDesignedFormDesignerFrame &frame = Open(report);
  // The settings are copied, changed and handed back as a whole, so the change passes through the
  // frame's setter.
  TReportPageSettings page = *frame.PageSettings();
  page.SetPageSize(TReportPageType::psLetter);
  frame.SetPageSettings(page);
  ASSERT_TRUE(report.Editor->Save());
  report.Close(false);
  const std::string design = StoredDesign(report);
  // Makes sure the design carries the page size. Without it the next check, which expects the
  // plain reader to fail, would prove nothing.
  ASSERT_NE(design.find("PageSize"), std::string::npos) << design;
  // The two calls differ in the skip argument alone, so the handler is what makes the second one
  // succeed.
  EXPECT_FALSE(ReadsIntoAPlainRoot(design, "Detail", false));
  EXPECT_TRUE(ReadsIntoAPlainRoot(design, "Detail"));
}

TEST_F(WebDocumentFactsTest, TheFormsViewSettingsAreItsSurfacesAndComeBackWhenOpenedAgain) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  auto &form = dynamic_cast<TBRWebForm &>(item);
  TDesignedFormDesignerFrame &frame = Open(item);
  auto *document = dynamic_cast<TWebForm *>(frame.Surface().Document());
  ASSERT_NE(document, nullptr);
  // The item and the surface must give out the same object, not equal copies: a setting changed
  // through one would otherwise be missed by the other.
  EXPECT_EQ(item.GetDocument(), document);
  EXPECT_EQ(document->ViewMode(), TPageViewMode::vmSingle);
  // A form never given the settings stores none of them: its design and
  // header stay as a form's always were.
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  EXPECT_EQ(StoredDesign(item).find("ColumnCount"), std::string::npos);
  EXPECT_EQ(StoredDesign(item).find("ContentLayout"), std::string::npos);
  EXPECT_FALSE(item.Data->GetHeader()->ValueExists("FastLookup", "ViewMode"));
  EXPECT_FALSE(item.Data->GetHeader()->ValueExists("FastLookup", "ContentLayout"));

  TDesignedFormDesignerFrame &again = Open(item);
  // Reopening makes a new document, so the pointer is fetched again; the one from the first
  // opening ended with its editor.
  auto *open = dynamic_cast<TWebForm *>(item.GetDocument());
  ASSERT_NE(open, nullptr);
  open->SetViewMode(TPageViewMode::vmContinuous);
  open->SetColumnCount(3);
  open->SetContentLayout(TContentLayout::clVertical);
  ASSERT_TRUE(again.ToggleFormHeaderFooter());
  again.Bands()->DocumentHeaderBand.Band->SetNavigationBar("visible:true;Buttons:Refresh;");
  const std::string bar = again.Bands()->DocumentHeaderBand.Band->NavigationBar();
  EXPECT_EQ(form.GetViewMode(), TPageViewMode::vmContinuous);
  EXPECT_EQ(form.GetColumnCount(), 3);
  EXPECT_EQ(form.GetContentLayout(), TContentLayout::clVertical);
  EXPECT_EQ(form.GetHeaderNavigationBar(), bar);
  again.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  // Closed, the record answers the same; the design's root carries what
  // the built form's template reads.
  EXPECT_EQ(form.GetViewMode(), TPageViewMode::vmContinuous);
  EXPECT_EQ(form.GetColumnCount(), 3);
  EXPECT_EQ(form.GetContentLayout(), TContentLayout::clVertical);
  EXPECT_EQ(form.GetHeaderNavigationBar(), bar);
  const std::string design = StoredDesign(item);
  EXPECT_NE(design.find("ColumnCount=\"3\""), std::string::npos) << design;
  EXPECT_NE(design.find("ContentLayout=\"clVertical\""), std::string::npos) << design;
  // A reader that wants the controls only lets the settings go.
  EXPECT_TRUE(ReadsIntoAPlainRoot(design, "DocumentHeader"));

  // Opened again the surface holds them; the design's root decides over a
  // fact changed behind the closed form.
  Store(item, {{"FastLookup", "ColumnCount", "1"}});
  Open(item);
  auto *reopened = dynamic_cast<TWebForm *>(item.GetDocument());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->ViewMode(), TPageViewMode::vmContinuous);
  // The header now says 1 and the design's root still says 3, so 3 here shows which of the two
  // wins on loading.
  EXPECT_EQ(reopened->ColumnCount(), 3);
  EXPECT_EQ(reopened->ContentLayout(), TContentLayout::clVertical);
  EXPECT_EQ(reopened->HeaderNavigationBar(), bar);
  // An unchanged design keeps its stored bytes.
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  EXPECT_EQ(StoredDesign(item), design);
}

TEST_F(WebDocumentFactsTest, EachKindsSurfaceHoldsItsDocumentOrItsPage) {
  // The flags say which objects the frame must hold for the kind: a form or report has a document,
  // a page has its page object, and a widget has neither.
  struct TCase {
    const char *Case;
    uint8_t Kind;
    bool Form, Report, Document, Page;
  };
  const TCase cases[] = {
      {"form", project::ikForm, true, false, true, false},
      {"report", project::ikReport, false, true, true, false},
      {"page", project::ikPage, false, false, false, true},
      {"widget", project::ikWidget, false, false, false, false},
  };
  // The page class has to be in the registry before its Title property can be looked up there
  // further down.
  RegisterWebPageClass();
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    // Cast to the base that the four kinds share, which is why this test does not use AddDocument
    // and Open with their web documents.
    auto &item = dynamic_cast<TBRDesignedForm &>(
        Project->AddItem(MakeDesignedItem(Project.get(), "Item" + std::to_string(n++), c.Kind)));
    item.CreateEditor(nullptr);
    auto &frame = static_cast<TBRDesignedFormEditor &>(*item.Editor).DesignerFrame();
    frame.LoadFromRecord();
    EXPECT_EQ(frame.WebDocument() != nullptr, c.Document);
    EXPECT_EQ(dynamic_cast<TWebForm *>(frame.WebDocument()) != nullptr, c.Form);
    EXPECT_EQ(frame.WebDocument(), frame.Surface().Document());
    // A report's page is its document's.
    auto *report = dynamic_cast<TWebReport *>(frame.WebDocument());
    ASSERT_EQ(report != nullptr, c.Report);
    if (report) {
      // Addresses are compared, not values: the frame has to work on the report's own page, so
      // that a change of the settings is a change of the document.
      EXPECT_EQ(frame.PageSettings(), &report->Page);
    }
    ASSERT_EQ(frame.WebPage() != nullptr, c.Page);
    // Setting Title through its property information takes the way of a property row. The value
    // must land in the item itself, as the page object refers to it.
    if (c.Page) {
      // The page's rows write the page item.
      EXPECT_EQ(&frame.WebPage()->Page(), &item);
      const component::TPropertyInfo *title =
          component::TClassRegistry::Instance().ClassOf(*frame.WebPage())->FindProperty("Title");
      ASSERT_NE(title, nullptr);
      title->Set(*frame.WebPage(), std::string("Welcome"));
      EXPECT_EQ(dynamic_cast<TBRWebPage &>(item).Title, "Welcome");
    }
    item.Close(false);
  }
}

TEST_F(WebDocumentFactsTest, OnlyTheEditableListsViewModeChangesLayTheBandsOutAgain) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  TDesignedFormDesignerFrame &frame = Open(item);
  auto &form = dynamic_cast<TWebForm &>(*item.GetDocument());
  form.SetViewMode(TPageViewMode::vmContinuous);
  // A continuous list needs no bands while it has no header, so the change from single to
  // continuous creates none.
  EXPECT_EQ(frame.Bands(), nullptr);
  form.SetViewMode(TPageViewMode::vmContinuousEditable);
  ASSERT_NE(frame.Bands(), nullptr);
  EXPECT_NE(frame.Bands()->EditBand.Band, nullptr);
  // From here on the frame has an edit band, which exists for this view mode alone.
  EXPECT_TRUE(frame.IsEditableList());
  // Back to a plain list: the edit band goes with nothing of it selected.
  frame.Designer().SelectOnly(frame.Bands()->EditBand.Band);
  // Going back destroys the edit band while it is selected. The selection has to let go of it
  // first, or it would keep a pointer to a deleted control. The bands object and its detail band
  // stay.
  form.SetViewMode(TPageViewMode::vmContinuous);
  EXPECT_EQ(frame.Bands()->EditBand.Band, nullptr);
  EXPECT_TRUE(frame.Designer().Selection().empty());
  EXPECT_NE(frame.Bands()->DetailBand.Band, nullptr);
  item.Close(false);
}

TEST_F(WebDocumentFactsTest, RemovingAClassOpensAClosedFormOnceAndSavesItWithout) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  TDesignedFormDesignerFrame &frame = Open(item);
  Place(frame, "TextLabel", "First", nullptr, {});
  Place(frame, "TextEdit", "Kept", nullptr, {});
  // A container with a label inside, so the removal has to look below the top level and not just
  // at the root's direct children.
  controls::TBRControl &panel = Place(frame, "Container", "Box", nullptr, {});
  Place(frame, "TextLabel", "Inner", &panel, {});
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);

  // Nested brackets open the closed item once and close it at the last end.
  item.BeginItemUpdate(true);
  ASSERT_NE(item.Editor, nullptr);
  // Kept for comparing addresses: the same editor after the removal shows that the inner bracket
  // did not close the item and open it again.
  project::TProjectItemEditor *editor = item.Editor.get();
  // The two are First and Inner. The second call finds 0, because the removal took effect in the
  // open design at once and not with the save.
  EXPECT_EQ(item.RemoveControlsOfClass("TextLabel"), 2);
  EXPECT_EQ(item.Editor.get(), editor);
  EXPECT_EQ(item.RemoveControlsOfClass("TextLabel"), 0);
  // The outermost end: it saves the changed design, closes the editor it opened and brings the
  // count back to 0.
  item.EndItemUpdate();
  EXPECT_EQ(item.Editor, nullptr);
  EXPECT_EQ(item.UpdateCount(), 0);

  // Saved without them: the other controls kept, the class name exact.
  TDesignedFormDesignerFrame &again = Open(item);
  controls::TBRWinContainer &root = *again.DesignRoot();
  EXPECT_EQ(root.FindComponent("First"), nullptr);
  EXPECT_EQ(root.FindComponent("Inner"), nullptr);
  EXPECT_NE(root.FindComponent("Kept"), nullptr);
  EXPECT_NE(root.FindComponent("Box"), nullptr);
  // The class is registered as TextEdit. The lower case name matches nothing, so Kept is still
  // there for the next removal.
  EXPECT_EQ(item.RemoveControlsOfClass("textedit"), 0);
  // An item the user has open stays open, marked modified.
  again.SetModified(false);
  EXPECT_EQ(item.RemoveControlsOfClass("TextEdit"), 1);
  EXPECT_NE(item.Editor, nullptr);
  EXPECT_TRUE(again.Modified);
}

TEST_F(WebDocumentFactsTest, ASaveDropsTheKeptDesignsOfWidgetsNoLongerPlaced) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  ASSERT_TRUE(item.Data->CheckOut(true, true));
  foundation::TXMLElement &config = item.Data->GetConfig()->Document();
  // No widget named Gone is placed in the form, so its kept design has to go. Other lacks the
  // Widget_ prefix and shows that the save leaves foreign entries of the configuration alone.
  config.AddChild("Widget_Gone")->AddChild("brn:object");
  config.AddChild("Other");
  item.Data->CheckIn(false);
  TDesignedFormDesignerFrame &frame = Open(item);
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  ASSERT_TRUE(item.Data->CheckOut(false, true));
  // Read from the record after closing, inside a check-out of its own, since the earlier reference
  // belongs to the check-out that has ended.
  foundation::TXMLElement &saved = item.Data->GetConfig()->Document();
  EXPECT_EQ(saved.FindChild("Widget_Gone"), nullptr);
  EXPECT_NE(saved.FindChild("Other"), nullptr);
  item.Data->CheckIn(false);
}

TEST_F(WebDocumentFactsTest, LanguageDataHoldsTheTranslatableTextsOpenAndClosed) {
  TBRWebDocument &item = AddDocument("Orders", project::ikForm);
  TDesignedFormDesignerFrame &frame = Open(item);
  // Title is the one label whose texts count. Short has a caption of a single letter, Same has its
  // own name as its caption, Bound takes its text from a field, and Foreign belongs to another
  // document.
  Place(frame, "TextLabel", "Title", nullptr, {{"Caption", "Hello, you"}, {"Hint", "Greets"}});
  Place(frame, "TextLabel", "Short", nullptr, {{"Caption", "A"}});
  Place(frame, "TextLabel", "Same", nullptr, {{"Caption", "Same"}});
  Place(frame, "TextLabel", "Bound", nullptr, {{"Caption", "Customer"}, {"DataField", "Name"}});
  Place(frame, "TextLabel", "Foreign", nullptr, {{"Caption", "Elsewhere"}})
      .SetOriginalOwnerID("{another-document}");
  auto &list = dynamic_cast<controls::TWebListBox &>(Place(frame, "ListBox", "Colours", nullptr, {}));
  // The one-letter "B" is left out, but the numbering follows the list's lines, so "Sea green"
  // stays Item2 and does not move up to Item1.
  list.ItemList()->SetLines({"Red", "B", "Sea green"});
  const std::vector<std::string> expected = {"Orders.Title.Hint=Greets", "Orders.Title.Caption=Hello, you",
                                             "Orders.Colours.Item0=Red", "Orders.Colours.Item2=Sea green"};
  // Collects the entries in the order they are delivered, so the comparison also fixes that order:
  // the hint comes before the caption, and the controls follow one another as placed.
  const auto entries = [&item] {
    rtl::TStringList texts;
    item.GetLanguageData(texts);
    std::vector<std::string> lines;
    for (int i = 0; i < texts.Count(); ++i)
      lines.push_back(texts[i]);
    return lines;
  };
  EXPECT_EQ(entries(), expected);
  frame.SetModified(true);
  ASSERT_TRUE(item.Editor->Save());
  item.Close(false);
  // The same call with the editor gone: the texts now have to come from the saved item, with the
  // same entries left out and in the same order.
  EXPECT_EQ(entries(), expected);
}

} // namespace
} // namespace bravel::designers::gui
