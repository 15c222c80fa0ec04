// The container set: a ribbon carrying its pages side by side (or one above
// the other) moved to show the active page; the page verbs, the last page
// that cannot be deleted and the set's setup line.
#include "controls/ContainerSet.h"

#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Builds container sets through the class registry and checks how pages, ribbon and active index
// move together. NewSet goes through the steps of an insertion in the designer: create, name,
// parent, then InitializeInserted, which supplies the ribbon and the first page. Pages are 200 by
// 100 and lie in a row on the ribbon, and the ribbon is shifted so that the active page shows.
// Most expected positions are therefore an index times the page size. The last test leaves live
// sets aside and checks the emitted setup line.
TWebContainerSet &NewSet(test::TDesign &d) {
  RegisterContainerSetClasses();
  auto *set = dynamic_cast<TWebContainerSet *>(
      component::TClassRegistry::Instance().FindClass("ContainerSet")->Create(d.Root.get()));
  set->SetName("ContainerSet1");
  set->SetParentControl(d.Root.get());
  set->InitializeInserted();
  return *set;
}

TEST(TWebContainerSet, AnInsertedSetHasARibbonAndOnePageAndAddsPagesAtItsWidth) {
  test::TDesign d;
  TWebContainerSet &set = NewSet(d);
  ASSERT_NE(set.Ribbon(), nullptr);
  EXPECT_EQ(set.Ribbon()->Name(), "ContainerSetRibbon1");
  ASSERT_EQ(set.PageCount(), 1);
  EXPECT_EQ(set.Page(0)->Name(), "ContainerSetPage1");
  EXPECT_EQ(set.ActivePageIndex(), 0);
  set.AddPage();
  set.AddPage();
  TWebContainerSetPage *fourth = set.AddPage();
  EXPECT_EQ(fourth->Name(), "ContainerSetPage4");
  EXPECT_EQ(fourth->PageIndex(), 3);
  // The page has index 3, so it starts at 3 * 200 = 600. The ribbon spans four pages, 800, and is
  // moved to -600 to bring this page into view, as adding a page also makes it active.
  EXPECT_EQ(fourth->BoundsRect(), BoundsRect(600, 0, 200, 100));
  EXPECT_EQ(set.ActivePageIndex(), 3);
  EXPECT_EQ(set.Ribbon()->BoundsRect(), BoundsRect(-600, 0, 800, 100));
  // A page the user drags stays where the set placed it.
  fourth->SetBounds(10, 10, 50, 50);
  EXPECT_EQ(fourth->BoundsRect(), BoundsRect(600, 0, 200, 100));

  set.SetPageOrientation(TPageOrientation::poVertical);
  // Stacked pages use the height instead: the page starts at 3 * 100 = 300, and the ribbon is 400
  // high and moved up by 300.
  EXPECT_EQ(fourth->BoundsRect(), BoundsRect(0, 300, 200, 100));
  EXPECT_EQ(set.Ribbon()->BoundsRect(), BoundsRect(0, -300, 200, 400));
}

TEST(TWebContainerSet, TheVerbsStepThroughThePagesAndLoopOnlyWhenAsked) {
  const struct {
    const char *Name;
    bool Loop;
    int From;
    void (TWebContainerSet::*Verb)();
    int To;
  } cases[] = {
      {"next on the last, looping", true, 2, &TWebContainerSet::ShowNextPage, 0},
      {"next on the last, not looping", false, 2, &TWebContainerSet::ShowNextPage, 2},
      {"previous on the first, looping", true, 0, &TWebContainerSet::ShowPreviousPage, 2},
      {"previous on the first, not looping", false, 0, &TWebContainerSet::ShowPreviousPage, 0},
      {"next", false, 0, &TWebContainerSet::ShowNextPage, 1},
      {"first", false, 2, &TWebContainerSet::ShowFirstPage, 0},
      {"last", false, 0, &TWebContainerSet::ShowLastPage, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    test::TDesign d;
    TWebContainerSet &set = NewSet(d);
    // Two more pages make three, so index 2 is the last in the table above.
    set.AddPage();
    set.AddPage();
    set.SetInfiniteLoop(c.Loop);
    set.SetActivePage(c.From, true);
    (set.*c.Verb)();
    EXPECT_EQ(set.ActivePageIndex(), c.To);
    // The index alone would not prove that the page shows. For page 2 the ribbon has to stand at
    // -400.
    EXPECT_EQ(set.Ribbon()->TBRControl::Left(), -200 * c.To);
  }
  // Moving the last page forward or the first back does nothing; moving
  // the first forward swaps it with the second.
  test::TDesign d;
  TWebContainerSet &set = NewSet(d);
  TWebContainerSetPage *first = set.Page(0);
  set.AddPage();
  set.SetActivePage(1, true);
  set.MovePageForward();
  EXPECT_EQ(set.Page(0), first);
  set.SetActivePage(0, true);
  set.MovePageBack();
  EXPECT_EQ(set.Page(0), first);
  set.MovePageForward();
  // The active index follows the moved page, and the page is laid out again at its new place, 1 *
  // 200.
  EXPECT_EQ(set.Page(1), first);
  EXPECT_EQ(set.ActivePageIndex(), 1);
  EXPECT_EQ(first->BoundsRect(), BoundsRect(200, 0, 200, 100));
}

TEST(TWebContainerSet, TheLastPageIsNotDeleted) {
  test::TDesign d;
  TWebContainerSet &set = NewSet(d);
  // Caught by hand because the message is checked as well as the throw. Should nothing be thrown,
  // FAIL records it and leaves the test.
  try {
    set.RemoveActivePage();
    FAIL() << "the only page went";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), "Cannot delete last page");
  }
  EXPECT_EQ(set.PageCount(), 1);
  // The added page becomes the active one, so it is the page removed next, and the set returns to
  // page 0.
  set.AddPage();
  set.RemoveActivePage();
  EXPECT_EQ(set.PageCount(), 1);
  EXPECT_EQ(set.ActivePageIndex(), 0);
}

TEST(TWebContainerSet, TheSetupLineTakesTheStoredValuesOrTheDefaults) {
  RegisterContainerSetClasses();
  // Without attributes the line has page 0, looping on and a horizontal ribbon. Stored values
  // replace the first, third and fourth arguments. A name containing a space is written in double
  // quotes.
  const struct {
    const char *Name;
    std::vector<std::pair<const char *, const char *>> Attributes;
    const char *Line;
  } cases[] = {
      {"Set1", {}, "  Set1.SetupContainerSetAttrs(0,True,True,poHorizontal);"},
      {"Set 2",
       {{"ActivePageIndex", "2"}, {"InfiniteLoop", "False"}, {"PageOrientation", "poVertical"}},
       "  \"Set 2\".SetupContainerSetAttrs(2,True,False,poVertical);"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string name = "ContainerSet";
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
    ASSERT_NE(node, nullptr);
    node->SetName(c.Name);
    for (const auto &[attribute, value] : c.Attributes)
      node->SetAttribute(attribute, value);
    std::vector<std::string> lines;
    // The second argument is the indentation, which opens the written line.
    node->WriteSetupCode(lines, "  ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Line);
  }
}

} // namespace
} // namespace bravel::controls
