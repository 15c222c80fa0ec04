// The web design document: column rules, renames, the design's links and
// bands.
#include "designers/WebDocument.h"
#include "designers/WebForm.h"

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Startup.h"

#include <gtest/gtest.h>

#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::designers {
namespace {

// A frame that answers with fixed sizes and counts calls, so a test can tell both which size the
// document took and whether it called its frame at all. The counters are public and never reset,
// so each test makes its own frame.
class TFakeFrame : public TWebDocumentFrame {
public:
  // Returning true reports that a detail band size was given. Width and height differ, so a mix-up
  // of the two would show in the column checks.
  bool DetailBandSize(int32_t &width, int32_t &height) const override {
    width = 50000;
    height = 20000;
    return true;
  }
  // The two flags are ignored: the tests pin how often the bands are rearranged, not with which
  // arguments.
  void RearrangeBands(bool, bool) override { ++Rearranged; }
  void Relayout() override { ++Relayouts; }
  int Rearranged = 0;
  int Relayouts = 0;
};

// These values matter beyond this test. The streaming test expects ColumnSpacing and
// GroupKeepTogether to be absent from the stream of a document that leaves them at their defaults.
TEST(TWebDocument, StartsWithItsDefaults) {
  TWebDocument document;
  EXPECT_EQ(document.ColumnSpacing(), 10000);
  EXPECT_EQ(document.GetPageSize(), 10);
  EXPECT_EQ(document.ColumnCount(), 1);
  EXPECT_TRUE(document.ColumnSameAsDetail());
  EXPECT_EQ(document.ColumnLayout(), TDocumentColumnLayout::clDownThenAcross);
  EXPECT_EQ(document.GroupKeepTogether(), TDocumentGroupKeepTogether::rktPerPage);
}

// ColumnSameAsDetail is cleared as a side effect of the size setters: on a new document setting 0
// leaves it on, while a width of 100 or a height of 7 turns it off. The second half turns it on
// again and watches the size come from the frame.
TEST(TWebDocument, ColumnSizeFollowsTheDetailBandUntilSetByHand) {
  struct TCase {
    const char *Name;
    // A pointer to the setter lets width and height run through the same loop.
    void (TWebDocument::*Set)(int32_t);
    int32_t Value;
    bool Follows;
  };
  const TCase cases[] = {
      {"same width", &TWebDocument::SetColumnWidth, 0, true},
      {"other width", &TWebDocument::SetColumnWidth, 100, false},
      {"same height", &TWebDocument::SetColumnHeight, 0, true},
      {"other height", &TWebDocument::SetColumnHeight, 7, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row needs a new document, because a flag cleared by one row would still be off in the
    // next.
    TWebDocument document;
    (document.*c.Set)(c.Value);
    EXPECT_EQ(document.ColumnSameAsDetail(), c.Follows);
  }

  TFakeFrame frame;
  TWebDocument document;
  document.SetFrame(&frame);
  // The sizes are set by hand first, so that 50000 and 20000 afterwards can only have come from
  // the frame and not from what the document already held.
  document.SetColumnWidth(100);
  document.SetColumnHeight(200);
  document.SetColumnSameAsDetail(true);
  EXPECT_EQ(document.ColumnWidth(), 50000);
  EXPECT_EQ(document.ColumnHeight(), 20000);
  EXPECT_TRUE(document.ColumnSameAsDetail());
  // Off changes nothing else.
  document.SetColumnSameAsDetail(false);
  EXPECT_EQ(document.ColumnWidth(), 50000);
  // While loading the stored size stays.
  document.SetColumnWidth(1);
  // The width is 1 at this point, unlike the band's 50000, so the check shows whether the frame
  // was asked when the flag is set during loading.
  document.SetLoading(true);
  document.SetColumnSameAsDetail(true);
  EXPECT_EQ(document.ColumnWidth(), 1);
  document.SetLoading(false);
  // A layout change takes the detail band's size again.
  document.LayoutChanged();
  // The width entered this step as 1, so 50000 shows that the band's size was fetched anew.
  EXPECT_EQ(document.ColumnWidth(), 50000);
}

// The same two calls are made once outside loading and once during it. Each counter must end at 1,
// so the second pair added nothing.
TEST(TWebDocument, FrameHooksRunOutsideLoading) {
  TFakeFrame frame;
  TWebDocument document;
  document.SetFrame(&frame);
  document.SizeChanged();
  document.ColorChanged();
  document.SetLoading(true);
  document.SizeChanged();
  document.ColorChanged();
  EXPECT_EQ(frame.Rearranged, 1);
  EXPECT_EQ(frame.Relayouts, 1);
}

// The -1 of MaxRecordsPerPage is what it reads when no such setting is held. It is also what
// remains after the setting has been moved into the page size of a list.
TEST(TWebForm, StartsAsASingleRecordFormOfTenRecordsAPage) {
  TWebForm form;
  EXPECT_EQ(form.ViewMode(), TPageViewMode::vmSingle);
  EXPECT_EQ(form.GetPageSize(), 10);
  EXPECT_EQ(form.MaxRecordsPerGroup(), 5);
  EXPECT_EQ(form.MaxRecordsPerPage(), -1);
  EXPECT_TRUE(form.BrowserHistory());
  EXPECT_EQ(form.ContentLayout(), TContentLayout::clHorizontal);
  EXPECT_FALSE(form.IsEditableList());
}

// The bands are rearranged when exactly one of the two modes is vmContinuousEditable. Single to
// list gives 0 calls, list to editable list gives 1, and editable list to itself gives 0.
TEST(TWebForm, OnlyChangesToOrFromTheEditableListRearrangeTheBands) {
  struct TCase {
    const char *Case;
    TPageViewMode From, To;
    bool Loading;
    int Rearranged;
  };
  const TCase cases[] = {
      {"single to list", TPageViewMode::vmSingle, TPageViewMode::vmContinuous, false, 0},
      {"list to editable list", TPageViewMode::vmContinuous, TPageViewMode::vmContinuousEditable, false, 1},
      {"editable list to single", TPageViewMode::vmContinuousEditable, TPageViewMode::vmSingle, false, 1},
      {"unchanged", TPageViewMode::vmContinuousEditable, TPageViewMode::vmContinuousEditable, false, 0},
      {"while loading", TPageViewMode::vmSingle, TPageViewMode::vmContinuousEditable, true, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    TFakeFrame frame;
    TWebForm form;
    // The starting mode is set while loading and before the frame is attached, so the counter sees
    // nothing but the change to c.To.
    form.SetLoading(true);
    form.SetViewMode(c.From);
    form.SetLoading(c.Loading);
    form.SetFrame(&frame);
    form.SetViewMode(c.To);
    // The mode is stored in every row, also while loading. Loading holds back the call to the
    // frame, not the change itself.
    EXPECT_EQ(form.ViewMode(), c.To);
    EXPECT_EQ(frame.Rearranged, c.Rearranged);
  }
}

// What the object inspector shows of a form, by view mode.
TEST(TWebForm, TheInspectorShowsTheColumnsAndDataModeEventsOnlyWhereTheViewModeHasThem) {
  // The three flags are the expected visibility in vmSingle, vmContinuous and
  // vmContinuousEditable, in that order. The row "contentlayout" is in lower case on purpose of
  // the lookup: property names are matched without regard to case. Rows with three times false are
  // hidden in all three modes.
  struct TCase {
    const char *Name;
    bool Single, List, Editable;
  };
  const TCase cases[] = {
      {"ViewMode", true, true, true},
      {"ColumnCount", false, true, true},
      {"contentlayout", false, true, true},
      {"OnBeforeDataModeChange", false, false, true},
      {"OnAfterDataModeChange", false, false, true},
      {"OnBeforeExecute", true, true, true},
      {"EditorForm", false, false, false},
      {"ColumnSpacing", false, false, false},
      {"ColumnSameAsDetail", false, false, false},
      {"GroupKeepTogether", false, false, false},
      {"Color", false, false, false},
  };
  // One form serves all rows. This works because the mode is set anew before each check, so no row
  // depends on the mode the previous one left.
  TWebForm form;
  for (const TCase &c : cases) {
    form.SetViewMode(TPageViewMode::vmSingle);
    EXPECT_EQ(IsWebFormPropertyShown(form, c.Name), c.Single) << c.Name;
    form.SetViewMode(TPageViewMode::vmContinuous);
    EXPECT_EQ(IsWebFormPropertyShown(form, c.Name), c.List) << c.Name;
    form.SetViewMode(TPageViewMode::vmContinuousEditable);
    EXPECT_EQ(IsWebFormPropertyShown(form, c.Name), c.Editable) << c.Name;
  }
  // The class the inspector reads: the document's settings and the form's.
  RegisterWebDocumentClass();
  const component::TClassInfo *cls = form.ClassInfo();
  // Asserted rather than expected, because the lines after it dereference the pointer.
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->Name(), "TWebForm");
  for (const char *name : {"ViewMode", "ContentLayout", "ColumnCount"})
    EXPECT_NE(cls->FindProperty(name), nullptr) << name;
}

// A view mode changed outside loading is told to the frame once; while
// loading, not at all.
TEST(TWebForm, AViewModeChangeIsToldToTheFrame) {
  // This frame counts ViewModeChanged alone. It returns false for the band size and leaves the two
  // output arguments untouched, so it has no size to offer.
  struct TFrame : TWebDocumentFrame {
    bool DetailBandSize(int32_t &, int32_t &) const override { return false; }
    void RearrangeBands(bool, bool) override {}
    void Relayout() override {}
    void ViewModeChanged() override { ++Told; }
    int Told = 0;
  } frame;
  TWebForm form;
  form.SetFrame(&frame);
  form.SetLoading(true);
  form.SetViewMode(TPageViewMode::vmContinuous);
  EXPECT_EQ(frame.Told, 0);
  form.SetLoading(false);
  // The mode was already stored as vmContinuous while loading, so setting it again is no change
  // and the frame hears nothing.
  form.SetViewMode(TPageViewMode::vmContinuous);
  EXPECT_EQ(frame.Told, 0);
  form.SetViewMode(TPageViewMode::vmContinuousEditable);
  EXPECT_EQ(frame.Told, 1);
  // The frame is a local object that the form knows by pointer, so the form lets go of it before
  // both are destroyed.
  form.SetFrame(nullptr);
}

// In both list modes the stored 20 becomes the page size and MaxRecordsPerPage goes back to -1. In
// single mode the page size stays 10 and the 20 is kept where it was.
TEST(TWebForm, AnOlderDesignsRecordsPerPageBecomeThePageSizeOfAList) {
  struct TCase {
    const char *Case;
    TPageViewMode Mode;
    int32_t PageSize, Left;
  };
  const TCase cases[] = {
      {"continuous", TPageViewMode::vmContinuous, 20, -1},
      {"editable list", TPageViewMode::vmContinuousEditable, 20, -1},
      {"single keeps its page size", TPageViewMode::vmSingle, 10, 20},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Case);
    TWebForm form;
    // Mode and records per page are both set under loading, as when a design is read, and the
    // results are checked after loading has ended.
    form.SetLoading(true);
    form.SetViewMode(c.Mode);
    form.SetMaxRecordsPerPage(20);
    form.SetLoading(false);
    EXPECT_EQ(form.GetPageSize(), c.PageSize);
    EXPECT_EQ(form.MaxRecordsPerPage(), c.Left);
  }
  // A page size given anew forgets the older setting.
  TWebForm form;
  // The form is still in single mode, so the 30 is held back here. SetPageSize drops it, and the
  // later switch to a list therefore keeps 15 instead of taking 30.
  form.SetMaxRecordsPerPage(30);
  form.SetPageSize(15);
  form.SetViewMode(TPageViewMode::vmContinuous);
  EXPECT_EQ(form.GetPageSize(), 15);
}

// The stored name is compared without regard to case, but the new name is written exactly as
// given. "CUSTOMERS" becomes "Clients", and a name that does not match stays as it is.
TEST(TWebDocument, RenamesItsDataSourceIgnoringCase) {
  struct TCase {
    const char *Stored;
    const char *Expected;
  };
  for (const TCase &c : {TCase{"Customers", "Clients"}, TCase{"CUSTOMERS", "Clients"}, TCase{"Orders", "Orders"}}) {
    SCOPED_TRACE(c.Stored);
    TWebDocument document;
    document.SetDataSource(c.Stored);
    document.RenameDataSource("customers", "Clients");
    EXPECT_EQ(document.DataSource(), c.Expected);
  }
}

TEST(TWebDocument, DesignQueriesAndHyperlinkRenames) {
  controls::Initialize({});
  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetName("Orders");
  // Every control here gets the root as its owner, and the test deletes none of them itself. The
  // parent is set separately: one button stands in the band, the other directly on the root,
  // though both have the same owner.
  auto *band = new controls::TWebBand(root.get());
  band->SetName("Detail");
  band->SetParentControl(root.get());
  auto *inBand = new controls::TWebButton(root.get());
  inBand->SetName("Button1");
  inBand->SetParentControl(band);
  // A link is a target name followed by a parameter part after the slash. The rename below has to
  // tell the two apart.
  inBand->SetHyperLink("Invoices/[id]");
  auto *onRoot = new controls::TWebButton(root.get());
  onRoot->SetName("Button2");
  onRoot->SetParentControl(root.get());
  onRoot->SetHyperLink("Customers");

  TWebDocument document;
  document.SetRoot(root.get());
  // The links are joined by commas without a space, from the button in the band as well as from
  // the one on the root.
  EXPECT_EQ(document.GetHyperLinks(), "Invoices/[id],Customers");
  EXPECT_EQ(document.GetHTMLHeaders(), "");
  // Only the part before the slash is compared, ignoring case, and the rest is kept:
  // "Invoices/[id]" turns into "Bills/[id]".
  document.RenameHyperLinks("invoices", "Bills");
  EXPECT_EQ(inBand->HyperLink(), "Bills/[id]");
  EXPECT_EQ(onRoot->HyperLink(), "Customers");
  // Renaming to an empty name removes the link altogether, so the list has one entry and no stray
  // comma.
  document.RenameHyperLinks("Customers", "");
  EXPECT_EQ(document.GetHyperLinks(), "Bills/[id]");

  // A control answers with the band it stands in, and a band answers with itself, so callers need
  // not check for a band first.
  EXPECT_EQ(BandOfComponent(inBand), band);
  EXPECT_EQ(BandOfComponent(band), band);

  int right = 0;
  int bottom = 0;
  // Both values go through one scale of about 264.58 document units to a client unit: 211667 /
  // 264.58 gives 800 and 105833 / 264.58 gives 400.
  TWebDocument::GetClientRect(211667, 105833, right, bottom);
  EXPECT_EQ(right, 800);
  EXPECT_EQ(bottom, 400);
}

TEST(TWebDocument, SettingsStreamAndReadBackWhileLoading) {
  TWebDocument document;
  document.SetDataSource("Orders");
  document.SetSQLFilter("Total > 10");
  document.SpecialBinding() = {"a=1", "b=2"};
  document.SetEventHandler("OnFirstRecord", "DocumentFirstRecord");
  document.SetColumnCount(3);
  document.SetColumnWidth(40000);
  document.SetColumnLayout(TDocumentColumnLayout::clAcrossThenDown);
  document.SetStates({{"Edit", "Form1"}});
  // The width of 40000 should have cleared the flag. Without this guard, the later check that the
  // flag reads back as off would prove nothing.
  ASSERT_FALSE(document.ColumnSameAsDetail());
  rtl::TMemoryStream stream;
  WriteWebDocument(stream, document);
  // The stream is searched as plain bytes for property names. "GroupKeep" is only the beginning of
  // a name, which is enough for a substring search.
  const std::string bytes(stream.Bytes());
  // The defaults, the states and the parameters are not written.
  for (const char *absent : {"ColumnSpacing", "RowSpacing", "States", "Parameters", "OnNextRecord", "GroupKeep"})
    EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;

  // The reader gets a frame that would answer 50000, so any question to the band would show as a
  // width other than the stored 40000.
  TFakeFrame frame;
  TWebDocument read;
  read.SetFrame(&frame);
  // Reading starts at the stream's position, which writing has moved on.
  stream.SetPosition(0);
  ReadWebDocument(stream, read);
  EXPECT_EQ(read.DataSource(), "Orders");
  EXPECT_EQ(read.SQLFilter(), "Total > 10");
  EXPECT_EQ(read.SpecialBinding(), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(read.EventHandler("OnFirstRecord"), "DocumentFirstRecord");
  EXPECT_EQ(read.ColumnCount(), 3);
  EXPECT_EQ(read.ColumnLayout(), TDocumentColumnLayout::clAcrossThenDown);
  EXPECT_TRUE(read.States().empty());
  // Read, the flag and the width are stored as they were: the detail band
  // was not asked.
  EXPECT_EQ(read.ColumnWidth(), 40000);
  EXPECT_FALSE(read.ColumnSameAsDetail());
  // Reading must leave loading mode again, or later changes would no longer reach the frame.
  EXPECT_FALSE(read.Loading());
  EXPECT_EQ(frame.Rearranged, 0);

  // The inspector never shows the document's height.
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass("TWebDocument");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(controls::IsPropertyHidden(*cls, "Height"));
  EXPECT_FALSE(controls::IsPropertyHidden(*cls, "DataSource"));
  EXPECT_EQ(TWebDocument::DesignHitTest(10, 10), 0);
}

TEST(TWebDocument, StreamsTheBandPanelsContentsAndReplacesCustomControls) {
  controls::Initialize({});
  auto root = std::make_unique<controls::TBRWinContainer>();
  root->SetName("Orders");
  auto *panel = new controls::TWebBandPanel(root.get());
  panel->SetName("DetailPanel");
  panel->SetParentWindow(root.get());
  auto *inPanel = new controls::TWebButton(root.get());
  inPanel->SetName("Button1");
  inPanel->SetParentControl(panel);
  inPanel->SetBounds(10, 20, 80, 24);
  // This button has an owner but no parent: it belongs to the root without standing anywhere on
  // it. GetChildren must still list it, or it would be missing from the stream.
  auto *loose = new controls::TWebButton(root.get());
  loose->SetName("Loose");
  auto *onRoot = new controls::TWebButton(root.get());
  onRoot->SetName("Button2");
  onRoot->SetParentControl(root.get());
  TWebDocument document;
  document.SetRoot(root.get());
  std::vector<std::string> names;
  const auto collect = [&names](component::TComponent &c) { names.push_back(c.Name()); };
  document.GetChildren(root.get(), collect);
  // Button1 is listed through its panel and Loose because it has no parent. The panel and Button2
  // stand on the root itself and are not part of this answer.
  EXPECT_EQ(names, (std::vector<std::string>{"Button1", "Loose"}));
  // Another streaming root gets no contents of panels it does not own.
  names.clear();
  const component::TComponent other;
  document.GetChildren(&other, collect);
  EXPECT_TRUE(names.empty());

  // The buttons become labels in place; an unknown class or a class name
  // in other letter case replaces nothing.
  const std::string buttonClass = component::TClassRegistry::Instance().ClassOf(*inPanel)->Name();
  // Both calls that must do nothing come first. The count of 3 from the last call then shows that
  // all three buttons were still there.
  EXPECT_EQ(document.ReplaceCustomControls(buttonClass, "NoSuchClass"), 0);
  EXPECT_EQ(document.ReplaceCustomControls(rtl::UpperCase(buttonClass), "TextLabel"), 0);
  // The three are Button1, Loose and Button2, so controls in a panel, without a parent and on the
  // root are all replaced.
  EXPECT_EQ(document.ReplaceCustomControls(buttonClass, "TextLabel"), 3);
  // The control is looked up again by name, because inPanel points to the object that was
  // replaced. Name, parent and bounds carry over to the new one.
  auto *replaced = dynamic_cast<controls::TBRControl *>(root->FindComponent("Button1"));
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(component::TClassRegistry::Instance().ClassOf(*replaced)->Name(), "TextLabel");
  EXPECT_EQ(replaced->DesignParent(), panel);
  EXPECT_EQ(replaced->Left(), 10);
  EXPECT_EQ(replaced->Top(), 20);
  EXPECT_EQ(replaced->Width(), 80);
  EXPECT_NE(root->FindComponent("Loose"), nullptr);
}

} // namespace
} // namespace bravel::designers
