// The form sections of a sub-form: the tree built from the forms' records
// (nested, merged on rebuild, cut at a cycle), the page's choices and the
// page-state text, following moved and renamed sub-forms, and the records'
// text.
#include "controls/FormSection.h"

#include "controls/Handles.h"
#include "controls/LengthUnits.h"
#include "controls/SubForm.h"
#include "controls/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace bravel::controls {
namespace {

// A project of forms with their sub-form records, and a page's choices.
struct TSectionProject : test::TDesign {
  // The service lambdas capture this, so they are valid only while this object stays at its
  // address: don't copy or move a project. The services are installed for the whole process, and
  // they must be in place before Add creates a sub-form, since assigning a form already asks for
  // its records.
  TSectionProject() {
    RegisterSubFormClasses();
    TSubFormServices services;
    services.SubFormRecords = [this](const std::string &form, std::vector<std::string> &records) {
      const auto found = Forms.find(form);
      // Tells a missing form from an empty one. A name absent from Forms gives false, while a name
      // mapped to an empty list gives true with no records, so its section simply has no children.
      if (found == Forms.end())
        return false;
      records = found->second;
      return true;
    };
    services.IsPage = [this](const component::TComponent &) { return OnPage; };
    services.PageChoice = [this](const component::TComponent &, const std::string &containerForm,
                                 const std::string &control, std::string &form, std::string &params) {
      // The key joins the container form and the control, as in "Master:Body". Without an entry
      // the answer is false and form and params stay as the caller passed them.
      const auto found = Choices.find(containerForm + ":" + control);
      if (found == Choices.end())
        return false;
      form = found->second.first;
      params = found->second.second;
      return true;
    };
    services.SetEmbeddedProperty = [this](const std::string &containerForm, const std::string &control,
                                          const std::string &property, const std::string &value) {
      // Edits are only written down, as in "Orders.Lines1.Form=Customer"; Forms is not changed by
      // them. A rebuild after an edit would therefore still read the old record.
      Embedded.push_back(containerForm + "." + control + "." + property + "=" + value);
    };
    services.PageChanged = [this](const component::TComponent &) { ++PageChanges; };
    SetSubFormServices(services);
  }
  // Puts empty services back before the maps and the base's Root are destroyed, because a derived
  // destructor's body runs first. Otherwise a control going down with Root, or the next test,
  // could call a lambda whose project is gone.
  ~TSectionProject() { SetSubFormServices({}); }

  // Creates a sub-form the way a designer would: named, placed under Root, and only then given its
  // form. The section tree exists when AssignForm returns, so a test must fill Forms, Choices and
  // OnPage before calling this. The size is left at the control's own 400 x 80 pixels, which is
  // where the root's bounds in the expected trees come from.
  SubForm &Add(const std::string &name, const std::string &form) {
    auto *sub = new SubForm(Root.get());
    sub->SetName(name);
    sub->SetParentControl(Root.get());
    sub->AssignForm(form);
    return *sub;
  }

  // Maps a form's name to its record lines. Changing an entry tells no section about it; a test
  // has to call Rebuild to have the records read again.
  std::map<std::string, std::vector<std::string>> Forms;
  std::map<std::string, std::pair<std::string, std::string>> Choices;
  std::vector<std::string> Embedded;
  bool OnPage = false;
  int PageChanges = 0;
};

// The tree as text: each section's form, its control name and its pixel
// bounds, nested in brackets.
std::string Tree(const TFormSection &section) {
  // The root section stands for no control, so its text begins with a bare colon:
  // ":Orders@0,0,400x80". A nested one reads "Lines1:Lines@10,20,300x100", giving left, top, width
  // and height as its record holds them, relative to the section around it.
  std::string text = section.ControlName() + ":" + section.FormName() + "@" + std::to_string(section.Left()) + "," +
                     std::to_string(section.Top()) + "," + std::to_string(section.Width()) + "x" +
                     std::to_string(section.Height());
  if (section.Cyclic())
    text += "!cycle";
  // The recursion ends at sections without children. It relies on the sections themselves having
  // cut a cycle, as nothing here counts the depth.
  const std::vector<TFormSection *> children = section.Sections();
  if (!children.empty()) {
    text += "[";
    for (size_t i = 0; i < children.size(); ++i)
      text += (i ? " " : "") + Tree(*children[i]);
    text += "]";
  }
  return text;
}

TEST(FormSection, TreeFollowsTheRecordsOfTheShownForms) {
  struct TCase {
    const char *Name;
    std::map<std::string, std::vector<std::string>> Forms;
    const char *Form;
    const char *Tree;
    const char *Caption; // of the deepest first section's tooltip
  };
  // A record lists the control, its form, left, top, width and height, then growth, shrinking and
  // parameters. So "Lines1,Lines,10,20,300,100,Yes,True,id=1" becomes
  // "Lines1:Lines@10,20,300x100", and the last three fields leave no trace in the tree. In the
  // cyclic pair A shows B and B shows A again: that second A keeps its bounds but gets the cycle
  // mark and no children.
  const TCase cases[] = {
      {"two levels",
       {{"Orders", {"Lines1,Lines,10,20,300,100,Yes,True,id=1"}}, {"Lines", {"Cust1,Customer,5,5,100,40"}},
        {"Customer", {}}},
       "Orders",
       ":Orders@0,0,400x80[Lines1:Lines@10,20,300x100[Cust1:Customer@5,5,100x40]]",
       "Customer"},
      {"a cyclic pair stops where a form comes again",
       {{"A", {"B1,B,0,0,200,60"}}, {"B", {"A1,A,2,2,100,30"}}},
       "A",
       ":A@0,0,400x80[B1:B@0,0,200x60[A1:A@2,2,100x30!cycle]]",
       "Form \"A\" recursively uses itself"},
      {"a form showing itself", {{"Self", {"Me,Self,1,1,50,20"}}}, "Self", ":Self@0,0,400x80[Me:Self@1,1,50x20!cycle]",
       "Form \"Self\" recursively uses itself"},
      {"a missing form shows its name", {{"Orders", {"Lines1,Gone,0,0,10,10"}}}, "Orders",
       ":Orders@0,0,400x80[Lines1:Gone@0,0,10x10]", "Gone"},
      {"an empty name", {{"Orders", {"Lines1,,0,0,10,10"}}}, "Orders", ":Orders@0,0,400x80[Lines1:@0,0,10x10]",
       "<empty>"},
      {"damaged records are left out",
       {{"Orders", {"Lines1,Lines,x,0,10,10", ",Lines,0,0,1,1", "Ok,Lines,1,2,3,4"}}, {"Lines", {}}},
       "Orders",
       ":Orders@0,0,400x80[Ok:Lines@1,2,3x4]",
       "Lines"},
  };
  // Each case gets a project of its own, so neither its forms nor its services reach the next one.
  // The forms are set before Add because Add builds the tree.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSectionProject project;
    project.Forms = c.Forms;
    SubForm &sub = project.Add("SubForm1", c.Form);
    ASSERT_NE(sub.RootSection(), nullptr);
    EXPECT_EQ(Tree(*sub.RootSection()), c.Tree);
    const TFormSection *deepest = sub.RootSection();
    // Follows the first child down to a leaf. For the cyclic cases that leaf is the section where
    // the form comes again, so the caption checked is the recursion message and not a form name.
    while (!deepest->Sections().empty())
      deepest = deepest->Sections()[0];
    EXPECT_EQ(deepest->Tooltip()->Caption(), c.Caption);
  }
}

TEST(FormSection, RebuildKeepsMatchingSectionsAndReplacesTheOthers) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}, {"Other", {}}};
  SubForm &sub = project.Add("SubForm1", "Orders");
  // The pointer is kept to compare identity: equal text alone would not show whether a rebuild
  // reused the section or made a new one. It must not be followed after the last rebuild below,
  // which destroys that section.
  TFormSection *kept = sub.RootSection()->Sections().at(0);

  // Moved: the same section takes the new bounds.
  project.Forms["Orders"] = {"Lines1,Lines,7,8,90,40"};
  sub.RootSection()->Rebuild();
  ASSERT_EQ(sub.RootSection()->Sections().size(), 1u);
  EXPECT_EQ(sub.RootSection()->Sections()[0], kept);
  EXPECT_EQ(Tree(*sub.RootSection()), ":Orders@0,0,400x80[Lines1:Lines@7,8,90x40]");

  // Two records of one name: the first is matched, the second is new.
  project.Forms["Orders"] = {"Lines1,Other,1,1,10,10", "Lines1,Lines,2,2,20,20"};
  // The match goes by control name and not by form. The kept section showed Lines, yet it takes
  // the first record named Lines1 and now shows Other; the second record finds no unmatched
  // section left and gets a new one, although its form is the one shown before.
  sub.RootSection()->Rebuild();
  EXPECT_EQ(Tree(*sub.RootSection()), ":Orders@0,0,400x80[Lines1:Other@1,1,10x10 Lines1:Lines@2,2,20x20]");
  EXPECT_EQ(sub.RootSection()->Sections()[0], kept);

  // Renamed control: its section goes, a new one comes.
  project.Forms["Orders"] = {"Renamed,Lines,0,0,5,5"};
  sub.RootSection()->Rebuild();
  EXPECT_EQ(Tree(*sub.RootSection()), ":Orders@0,0,400x80[Renamed:Lines@0,0,5x5]");
}

TEST(FormSection, PageChoicesMakeThePageStateText) {
  TSectionProject project;
  // Set before Add, so the first build of the tree already runs as on a page.
  project.OnPage = true;
  project.Forms = {{"Master", {"Body,Orders,0,0,300,200"}},
                   {"Orders", {"Lines1,Lines,10,10,100,50,Yes,True,\"id=1\""}},
                   {"Lines", {}},
                   {"Invoices", {"Detail,Lines,0,0,50,50"}}};
  SubForm &sub = project.Add("SubForm1", "Master");
  // The reference stays good through the rebuilds below: Rebuild replaces nested sections, never
  // the root it is called on.
  TFormSection &root = *sub.RootSection();
  // No choices: the design's forms, all reverted, nothing in the text.
  EXPECT_EQ(Tree(root), ":Master@0,0,400x80[Body:Orders@0,0,300x200[Lines1:Lines@10,10,100x50]]");
  // Reverted means the section shows the form its record names and not one chosen by the page.
  // Such sections add nothing to the page-state text.
  EXPECT_TRUE(root.Sections()[0]->Reverted());
  EXPECT_EQ(root.GetPageStateText(), "");
  // A nested choice below a new choice is taken in the same rebuild.
  project.Choices["Invoices:Detail"] = {"Lines", "\"n=2\""};

  // The page chose Invoices for Body: its own sub-form follows.
  project.Choices["Master:Body"] = {"Invoices", "\"a=b c\""};
  // Body keeps the bounds 300 x 200 from Master's record, while the choice changes the form shown
  // and with it the children: Lines1 belongs to Orders and goes, Detail comes from the records of
  // Invoices.
  root.Rebuild();
  EXPECT_EQ(Tree(root), ":Master@0,0,400x80[Body:Invoices@0,0,300x200[Detail:Lines@0,0,50x50]]");
  // Each chosen section gives one bracket with its form, its container form and control, and its
  // parameters, parted by "!"; an "I" stands between brackets. Within a part special characters
  // are percent-escaped, so "Master:Body" becomes "Master%3ABody" and the quoted a=b c becomes
  // "%22a%3Db%20c%22". The outer section comes before the one nested in it.
  EXPECT_EQ(root.GetPageStateText(), "(Invoices!Master%3ABody!%22a%3Db%20c%22)I(Lines!Invoices%3ADetail!%22n%3D2%22)");
  EXPECT_FALSE(root.Sections()[0]->IsLocked());

  // The choice removed: back to the design form, out of the text, locked.
  project.Choices.erase("Master:Body");
  // The choice for "Invoices:Detail" is still in the map, but no section shows Invoices any more,
  // so nothing asks for it and the text ends up empty.
  root.Rebuild();
  EXPECT_EQ(Tree(root), ":Master@0,0,400x80[Body:Orders@0,0,300x200[Lines1:Lines@10,10,100x50]]");
  EXPECT_TRUE(root.Sections()[0]->Reverted());
  EXPECT_TRUE(root.Sections()[0]->IsLocked());
  EXPECT_EQ(root.GetPageStateText(), "");
}

TEST(FormSection, OnlyASelectedSectionOnAPageHasTheSmartTag) {
  TSectionProject project;
  project.OnPage = true;
  project.Forms = {{"Master", {"Body,Orders,20,10,300,60", "Side,Orders,330,10,60,60"}}, {"Orders", {}}};
  SubForm &sub = project.Add("SubForm1", "Master");
  TFormSection &body = *sub.RootSection()->Sections().at(0);
  TFormSection &side = *sub.RootSection()->Sections().at(1);
  // The handles come from the selection: selecting a section on a page gives it its handles
  // without a call to SetHandles.
  sub.SelectSection(&body);
  ASSERT_EQ(body.HandleKind(), 1);
  const TRect bounds = body.GetBoundsRect(false, false);
  const TRect tag = body.GetHandleRectAt(false, HandleSmartTag);
  // The tag is a 10 x 10 square at the top right corner that sticks out by one pixel above and to
  // the right. With a right edge of 320 and a top of 10 it begins at 311,9.
  EXPECT_EQ(tag, BoundsRect(bounds.Right - 9, bounds.Top - 1, 10, 10));
  // No other handle has a place; the selection's repaint covers the tag.
  for (uint8_t position = 1; position <= HandleMove; ++position)
    EXPECT_TRUE(IsRectEmpty(body.GetHandleRectAt(false, position))) << int(position);
  // The point lies well inside the tag; the section's top left corner, tried next, has no handle
  // and gives 0.
  EXPECT_EQ(body.HandleAt(TPoint{tag.Left + 5, tag.Top + 1}), HandleSmartTag);
  EXPECT_EQ(body.HandleAt(TPoint{bounds.Left, bounds.Top}), 0);
  // A union equals its first rectangle only if the second lies within it. The bounds taken with
  // true as second argument thus contain the tag, even the pixel outside the section; were they
  // smaller, a repaint would leave a bit of the tag behind.
  EXPECT_EQ(UnionRect(body.GetBoundsRect(false, true), tag), body.GetBoundsRect(false, true));

  // The next selection takes the tag away.
  sub.SelectSection(&side);
  EXPECT_EQ(body.HandleKind(), 0);
  EXPECT_EQ(body.HandleAt(TPoint{tag.Left + 5, tag.Top + 1}), 0);
  EXPECT_EQ(side.HandleKind(), 1);

  // Off a page a section shows no handles at all.
  project.OnPage = false;
  // Only the flag has changed, with no rebuild or new selection, so the section has to ask IsPage
  // anew. Even an explicit request for handles then leaves the kind at 0.
  side.SetHandles(1, PositionBit(HandleSmartTag), 0);
  EXPECT_EQ(side.HandleKind(), 0);
}

TEST(FormSection, SelectionAndInspectorCaptions) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}};
  SubForm &first = project.Add("SubForm1", "Orders");
  SubForm &second = project.Add("SubForm2", "Orders");
  TFormSection &nested = *first.RootSection()->Sections().at(0);
  // The root has no control in a container form to name, so it gets a fixed caption. A nested
  // section is captioned by container form and control, "Orders.Lines1", and not by Lines, the
  // form it shows.
  EXPECT_EQ(first.RootSection()->InspectorPanelCaption(), "<Root section>");
  EXPECT_EQ(nested.InspectorPanelCaption(), "Orders.Lines1");
  EXPECT_FALSE(nested.Tooltip()->IsDesignVisible());

  // Starts with a selection in the other sub-form, to show that a press in one sub-form also
  // clears the selection of its neighbour: the design has one selected section at a time.
  second.SelectSection(second.RootSection());
  nested.DesignMouseDown(false);
  EXPECT_EQ(first.SelectedSection(), &nested);
  EXPECT_EQ(second.SelectedSection(), nullptr); // the other sub-form lost its own
  EXPECT_EQ(nested.HighlightKind(), 2);
  EXPECT_TRUE(nested.Tooltip()->IsDesignVisible());
  EXPECT_EQ(nested.Tooltip()->Opacity(), 99);

  // Destroying the selected section clears the selection.
  project.Forms["Orders"] = {};
  // With no records left the rebuild destroys the nested section, so the reference to it is dead
  // from here on. The sub-form has to drop its pointer too, or SelectedSection would return a
  // destroyed object.
  first.RootSection()->Rebuild();
  EXPECT_EQ(first.SelectedSection(), nullptr);
}

TEST(FormSection, InspectorObjectEditsTheSelectedSection) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50,Yes,True,\"id=3\""}}, {"Lines", {}}};
  SubForm &sub = project.Add("SubForm1", "Orders");
  // The sub-form has one inspector object that stands for whichever section is selected. It is
  // fetched before any selection and used through all the changes below.
  TSubformInspectSection &inspect = *sub.InspectSection();
  EXPECT_EQ(inspect.Form(), "") << "nothing selected";
  // Without a selected section there is nothing to write to: the call is ignored and no edit
  // reaches the container form.
  inspect.SetForm("Elsewhere");
  EXPECT_TRUE(project.Embedded.empty());

  sub.SelectSection(sub.RootSection()->Sections().at(0));
  // The inspector works through the class info, finding properties by name and passing values as
  // variants, so the test takes the same way and not only the direct getters. std::get throws if a
  // property holds something other than a string.
  const component::TClassInfo *cls = inspect.ClassInfo();
  ASSERT_NE(cls, nullptr);
  const component::TPropertyInfo *form = cls->FindProperty("Form");
  const component::TPropertyInfo *parameters = cls->FindProperty("Parameters");
  ASSERT_TRUE(form && parameters);
  EXPECT_EQ(std::get<std::string>(form->Get(inspect)), "Lines");
  EXPECT_EQ(std::get<std::string>(parameters->Get(inspect)), "\"id=3\"");
  // The current form name is the form containing the selected control, Orders, while the Form
  // property above is the form that control shows, Lines.
  EXPECT_EQ(inspect.GetCurrentFormName(), "Orders");
  EXPECT_EQ(inspect.GetInspectorPanelCaption(), "Orders.Lines1");
  parameters->Set(inspect, component::TValue(std::string("\"id=4\"")));
  form->Set(inspect, component::TValue(std::string("Customer")));
  // The edits arrive in the order they were made and under the container form's name. The quotes
  // belong to the parameter text and are passed on with it.
  EXPECT_EQ(project.Embedded,
            (std::vector<std::string>{"Orders.Lines1.Parameters=\"id=4\"", "Orders.Lines1.Form=Customer"}));
  sub.SelectSection(sub.RootSection());
  EXPECT_EQ(inspect.GetInspectorPanelCaption(), "<Root section>");
}

TEST(FormSection, EditsGoToTheContainerFormOrToThePage) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}};
  SubForm &sub = project.Add("SubForm1", "Orders");
  TFormSection &nested = *sub.RootSection()->Sections().at(0);
  // Off a page an edit changes the design, so it goes to the container form's control. Setting a
  // single parameter writes the whole quoted parameter text, "id=7", and not just the one value.
  nested.SetFormParam("id", "7");
  nested.SetSectionForm("Customer");
  EXPECT_EQ(project.Embedded,
            (std::vector<std::string>{"Orders.Lines1.Parameters=\"id=7\"", "Orders.Lines1.Form=Customer"}));
  EXPECT_EQ(project.PageChanges, 0);

  project.OnPage = true;
  project.Embedded.clear();
  nested.SetSectionForm("Lines");
  // Two calls, but one page change. The earlier Customer edit was only written down by the
  // service, so the section still shows Lines, and setting Lines again changes nothing; Orders2
  // does. A form that has no records still keeps its name.
  nested.SetSectionForm("Orders2");
  EXPECT_TRUE(project.Embedded.empty());
  EXPECT_EQ(nested.FormName(), "Orders2");
  EXPECT_EQ(project.PageChanges, 1);
}

TEST(FormSection, ParametersGivenOnAPageMakeTheSectionThePagesChoice) {
  // A section showing its design's form is no choice of the page: given
  // parameters, it is, with the form it shows.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "the whole text" : "one parameter");
    TSectionProject project;
    project.OnPage = true;
    project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50,Yes,True,id=3"}}, {"Lines", {}}};
    SubForm &sub = project.Add("PageForm", "Orders");
    TFormSection &nested = *sub.RootSection()->Sections().at(0);
    ASSERT_TRUE(nested.Reverted());
    EXPECT_EQ(sub.RootSection()->GetPageStateText(), "");
    if (whole)
      nested.SetFormParams("id=7");
    else
      nested.SetFormParam("id", "7");
    EXPECT_FALSE(nested.Reverted());
    EXPECT_EQ(nested.FormName(), "Lines");
    // The record's id=3 is replaced, and the form is the one the section showed already, Lines.
    // The escaped quotes appear in both runs, although SetFormParams was given id=7 without them.
    EXPECT_EQ(sub.RootSection()->GetPageStateText(), "(Lines!Orders%3ALines1!%22id%3D7%22)");
    EXPECT_TRUE(project.Embedded.empty()) << "the container form is not changed";
    EXPECT_EQ(project.PageChanges, 1);
  }
}

TEST(FormSection, FollowsMovedAndRenamedSubForms) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}, {"Customer", {}}};
  SubForm &sub = project.Add("SubForm1", "Orders");
  // Another designer's control that the nested section stands for.
  SubForm &other = project.Add("Lines1", "Customer");
  // The qualified call runs the base's SetBounds, which takes pixels; the sub-form's own SetWidth
  // and SetHeight work in length units.
  other.TBRControl::SetBounds(3, 4, 60, 30);
  // A section is matched by container form and control name together, and then takes both the
  // bounds and the form from the control. The records in Forms still say Lines, so this does not
  // come from a rebuild.
  sub.RootSection()->SyncWithSubForm("Orders", other);
  EXPECT_EQ(Tree(*sub.RootSection()), ":Orders@0,0,400x80[Lines1:Customer@3,4,60x30]");
  sub.RootSection()->SyncWithSubForm("Elsewhere", other);
  // The new name has to reach the section showing the form, its tooltip and the children that name
  // it as their container. Forms has no entry for Sales, so the child checked below shows that
  // renaming keeps the sections and does not read the records again.
  sub.RootSection()->RenameForm("Orders", "Sales");
  EXPECT_EQ(sub.RootSection()->FormName(), "Sales");
  EXPECT_EQ(sub.RootSection()->Sections()[0]->ContainerFormName(), "Sales");
  EXPECT_EQ(sub.RootSection()->Tooltip()->Caption(), "Sales");
}

TEST(FormSection, OtherDesignersFollowAMovedSubForm) {
  TSectionProject main;
  main.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}, {"Customer", {}}};
  test::TDesign orders;
  // Starts from a copy of the services installed by the fixture, so that its records lookup stays
  // in place when the two document services are added.
  TSubFormServices services = SubFormServices();
  component::TComponent *ordersRoot = orders.Root.get(), *mainRoot = main.Root.get();
  // A design is told by its root's address: controls owned by ordersRoot belong to the document
  // Orders, those of the other root to Main.
  services.DocumentName = [ordersRoot](const component::TComponent &owner) {
    return std::string(&owner == ordersRoot ? "Orders" : "Main");
  };
  services.OpenFormDocuments = [ordersRoot, mainRoot]() {
    return std::vector<std::pair<std::string, component::TComponent *>>{{"Orders", ordersRoot}, {"Main", mainRoot}};
  };
  SetSubFormServices(services);
  SubForm &preview = main.Add("SubForm1", "Orders");
  ASSERT_EQ(Tree(*preview.RootSection()), ":Orders@0,0,400x80[Lines1:Lines@0,0,100x50]");

  // The form Orders is open in another designer: its Lines1 moves and
  // shows another form; the preview in Main follows.
  auto *lines = new SubForm(ordersRoot);
  lines->SetName("Lines1");
  lines->SetParentControl(ordersRoot);
  static_cast<TBRControl &>(*lines).SetBounds(7, 9, 120, 60);
  // The control has no form yet, so the section follows that too and shows an empty name in place
  // of the Lines from the record.
  EXPECT_EQ(Tree(*preview.RootSection()), ":Orders@0,0,400x80[Lines1:@7,9,120x60]");
  lines->AssignForm("Customer");
  EXPECT_EQ(Tree(*preview.RootSection()), ":Orders@0,0,400x80[Lines1:Customer@7,9,120x60]");
}

TEST(FormSection, SectionsAreNeverStored) {
  TSectionProject project;
  project.Forms = {{"Orders", {"Lines1,Lines,0,0,100,50"}}, {"Lines", {}}};
  SubForm &sub = project.Add("SubForm1", "Orders");
  // The size is given in length units and the root section follows it in pixels, giving 300x120 in
  // place of the default 400x80.
  sub.SetWidth(PixelsToUnits(300));
  sub.SetHeight(PixelsToUnits(120));
  EXPECT_EQ(Tree(*sub.RootSection()), ":Orders@0,0,300x120[Lines1:Lines@0,0,100x50]");
  const std::string bytes = test::Save(*project.Root);
  const std::unique_ptr<TBRWinContainer> copy = test::Load(bytes);
  auto *read = dynamic_cast<TWebSubForm *>(copy->FindComponent("SubForm1"));
  ASSERT_NE(read, nullptr);
  // The root section is itself a child of the sub-form. Had it been stored, the loaded sub-form
  // would hold the stored one beside the one it creates, and the count would be 2.
  EXPECT_EQ(read->Children().size(), 1u); // its own root section only
  // The nested sections are built anew from the records the services give, so those services must
  // still be installed while the copy is loaded.
  EXPECT_EQ(Tree(*read->RootSection()), ":Orders@0,0,300x120[Lines1:Lines@0,0,100x50]");
  EXPECT_EQ(test::Save(*copy), bytes);
}

TEST(FormSection, PendingFormNameIsTakenByTheNextSubForm) {
  TSectionProject project;
  project.Forms = {{"Orders", {}}, {"Unsaved", {}}};
  std::vector<std::pair<int, int>> wizards;
  TSubFormServices services = SubFormServices();
  // Orders was saved open at 640 x 280 pixels; Unsaved never was.
  services.FormContentSize = [](const std::string &form, int32_t &width, int32_t &height) {
    // There are three outcomes: true with a size for Orders, true with a size of 0 for Unsaved,
    // and false for a name that is no known form. The last is what keeps "Missing" from being
    // taken below.
    width = form == "Orders" ? PixelsToUnits(640) : 0;
    height = form == "Orders" ? PixelsToUnits(280) : 0;
    return form == "Orders" || form == "Unsaved";
  };
  services.NewFormWizard = [&wizards](int width, int height) {
    // The calls are recorded to show both how often the wizard runs and the size it is given,
    // which is in pixels. An empty name means it was cancelled.
    wizards.emplace_back(width, height);
    return wizards.size() == 1 ? std::string("Form7") : std::string(); // the second is cancelled
  };
  SetSubFormServices(services);
  project.Forms["Form7"] = {};

  // The pending name is one string shared by all sub-forms. The constructor of the next sub-form
  // takes the name and empties the string, so that the one after it does not get the same form.
  PendingSubFormName() = "Orders";
  auto *chosen = new SubForm(project.Root.get());
  EXPECT_EQ(chosen->Form(), "Orders");
  EXPECT_EQ(PendingSubFormName(), "");
  EXPECT_EQ(chosen->TBRControl::Width(), 640) << "the form's content size";
  EXPECT_EQ(chosen->TBRControl::Height(), 280);
  EXPECT_EQ(chosen->RootSection()->Width(), 640);
  PendingSubFormName() = "Unsaved";
  auto *unsaved = new SubForm(project.Root.get());
  EXPECT_EQ(unsaved->Form(), "Unsaved");
  EXPECT_EQ(unsaved->TBRControl::Width(), 400) << "no content size: the control's own";
  EXPECT_EQ(unsaved->TBRControl::Height(), 80);
  PendingSubFormName() = "Missing";
  auto *missing = new SubForm(project.Root.get());
  EXPECT_EQ(missing->Form(), "");
  // A name that is refused stays pending, so the next case has to overwrite it.
  EXPECT_EQ(PendingSubFormName(), "Missing") << "only a form or report is taken";

  PendingSubFormName() = "<New>";
  auto *made = new SubForm(project.Root.get());
  EXPECT_EQ(made->Form(), "") << "the wizard runs once the control is dropped";
  // The constructor only notes that a new form is wanted; this call, made after the drop, runs the
  // wizard with the control's size of 400 x 80.
  made->AfterDesignerCreation();
  EXPECT_EQ(made->Form(), "Form7");
  EXPECT_EQ(wizards, (std::vector<std::pair<int, int>>{{400, 80}}));
  EXPECT_EQ(PendingSubFormName(), "");
  PendingSubFormName() = "<New>";
  auto *cancelled = new SubForm(project.Root.get());
  cancelled->AfterDesignerCreation();
  EXPECT_EQ(cancelled->Form(), "");
  // The request is used up even when the wizard was cancelled: calling again must not open it a
  // third time, so the count stays at 2.
  cancelled->AfterDesignerCreation();
  EXPECT_EQ(wizards.size(), 2u) << "consumed by the first drop";
  // The string outlives the test, so a name left in it could be taken by the first sub-form of a
  // later test.
  PendingSubFormName().clear();
}

TEST(FormSection, RecordLinesReadBackAsWritten) {
  TSubFormInfoRec record;
  record.Name = "Sub1";
  record.Form = "Orders";
  record.Left = -3;
  record.Width = 10;
  record.CanGrow = TCanGrow::Yes;
  record.CanShrink = false;
  record.Params = "a=1,b=x y";
  // Top and Height were not set and are written as 0. Growth Yes is written as 1 and no shrinking
  // as 0; the parameters come last and unquoted, so everything after the eighth comma belongs to
  // them.
  EXPECT_EQ(FormatSubFormInfo(record), "Sub1,Orders,-3,0,10,0,1,0,a=1,b=x y");
  TSubFormInfoRec read;
  ASSERT_TRUE(ParseSubFormInfo(FormatSubFormInfo(record), read));
  EXPECT_EQ(FormatSubFormInfo(read), FormatSubFormInfo(record));
  // The parameters keep their commas.
  EXPECT_EQ(read.Params, "a=1,b=x y");
  // The lines fail for being empty, for having five fields, for an unreadable number in the
  // six-field form, and for an empty control name in both forms. A failed read must leave the
  // caller's record as it was, which the preset name shows.
  for (const char *bad : {"", "A,B,1,2,3", "A,B,1,2,3,four", ",B,1,2,3,4", ",B,1,2,3,4,1,1,"}) {
    SCOPED_TRACE(bad);
    TSubFormInfoRec untouched;
    untouched.Name = "kept";
    EXPECT_FALSE(ParseSubFormInfo(bad, untouched));
    EXPECT_EQ(untouched.Name, "kept");
  }
}

TEST(FormSection, RecordLinesOfBothFormsAreRead) {
  struct TCase {
    const char *Line;
    const char *Form;
    int Top, Width;
    TCanGrow Grow;
    bool Shrink;
    const char *Params;
  };
  // In these cases 0 or 1 as the seventh field marks the current form, and a word the older one.
  // So "1,yes" reads as growth Yes but no shrinking, because "yes" is not "1". A line with only
  // six fields gets growth Yes and shrinking true. In older lines quotes protect commas, so
  // "Orders, old" stays one field.
  const TCase cases[] = {
      // The current form: only "1" is true, a number that does not read is 0.
      {"S,Lines,1,2,3,4,0,1,", "Lines", 2, 3, TCanGrow::No, true, ""},
      {"S,Lines,1,x,3,4,1,yes,p=1", "Lines", 0, 3, TCanGrow::Yes, false, "p=1"},
      // Older lines: six fields, words for growth and shrinking, quoting.
      {"Lines1,Lines,10,10,210,120", "Lines", 10, 210, TCanGrow::Yes, true, ""},
      {"S,Lines,1,2,3,4,Scroll,False,p=1", "Lines", 2, 3, TCanGrow::Scroll, false, "p=1"},
      {"S,\"Orders, old\",1,2,3,4,No,True,\"a=1,b=2\"", "Orders, old", 2, 3, TCanGrow::No, true, "a=1,b=2"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    // A new record for each line, so that a value left from the line before cannot pass for one
    // that was read.
    TSubFormInfoRec read;
    ASSERT_TRUE(ParseSubFormInfo(c.Line, read));
    EXPECT_EQ(read.Form, c.Form);
    EXPECT_EQ(read.Top, c.Top);
    EXPECT_EQ(read.Width, c.Width);
    EXPECT_EQ(read.CanGrow, c.Grow);
    EXPECT_EQ(read.CanShrink, c.Shrink);
    EXPECT_EQ(read.Params, c.Params);
  }
}

} // namespace
} // namespace bravel::controls
