// Style groups: joining a group, passing an item to the siblings, the
// objects-changed message, and the groups in the design stream.
#include "controls/GroupStyles.h"
#include "controls/ControlStyle.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ComponentStreaming.h"
#include "themes/ControlStyles.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using test::Load;
using test::Save;
using test::TDesign;
using test::TTestPanel;

std::string RawColor(TBRControl &control, const std::string &state = {}) {
  const TBRControlStyle *item = control.FindStyleItem(state);
  return item ? item->Properties().RawValue("Color") : std::string("<none>");
}

// Box holds A and B in group "Head" and C in group "Foot"; Inner, inside
// Box, holds D in group "head"; Other, outside Box, holds E in "Head".
struct TGroups : TDesign {
  // The order of creation matters: A joins Head before B, so the group in Box starts with A's
  // colour 1. Inner and Other are containers with groups of their own, seeded by D with 4 and by E
  // with 5.
  TGroups() {
    Box = &Panel(Root.get(), "Box", BoundsRect(0, 0, 400, 300));
    A = &Member(Box, "A", "Head", 1);
    B = &Member(Box, "B", "Head", 2);
    C = &Member(Box, "C", "Foot", 3);
    Inner = &Panel(Box, "Inner", BoundsRect(0, 100, 200, 100));
    D = &Member(Inner, "D", "head", 4);
    Other = &Panel(Root.get(), "Other", BoundsRect(0, 320, 400, 100));
    E = &Member(Other, "E", "Head", 5);
  }
  // The colour is set before joining, so the first member has something to seed the group with and
  // a later member's colour is seen to be replaced. Set after joining, it would simply stay.
  TTestPanel &Member(TBRContainer *parent, const std::string &name, const std::string &group, int color) {
    TTestPanel &p = Panel(parent, name, BoundsRect(0, 0, 50, 20));
    p.SetColor(color);
    p.SetSharedStyle(group);
    return p;
  }
  TTestPanel *Box, *A, *B, *C, *Inner, *D, *Other, *E;
};

TEST(GroupStyles, TheFirstMemberSeedsTheGroupAndLaterOnesTakeIt) {
  TGroups g;
  // Group names are matched without regard to case: "head" finds the group made as "Head". The
  // false asks for a lookup only, so a missing group gives null.
  ASSERT_NE(g.Box->GetGroupStyles("head", false), nullptr);
  EXPECT_EQ(g.Box->GroupCount(), 2); // Head, Foot
  EXPECT_EQ(RawColor(*g.A), "1");
  EXPECT_EQ(RawColor(*g.B), "1"); // took the group's
  EXPECT_EQ(RawColor(*g.C), "3");
  EXPECT_EQ(g.Inner->GroupCount(), 1);
  EXPECT_EQ(RawColor(*g.E), "5");
  // A control that is already in the group joins nothing again.
  g.B->SetColor(9);
  // B has drifted from the group's 1 to 9. Naming its own group again must not apply the group's
  // styles, or local changes would be lost.
  g.B->SetSharedStyle("Head");
  EXPECT_EQ(RawColor(*g.B), "9");
  // Moving into a container applies that container's group.
  g.B->SetParentControl(g.Other);
  EXPECT_EQ(RawColor(*g.B), "5");
}

TEST(GroupStyles, AnItemReachesTheSameGroupInTheContainersSubtreeAndTheGroup) {
  TGroups g;
  TBRControlStyle given;
  given.Properties().SetValue("Color", "77");
  struct TCase {
    const char *Name;
    std::string Expected;
  };
  // The item reaches A, B and also D, which sits deeper in Inner under the name "head". C is in
  // another group and E is outside Box, so neither gets an item for the state, not even an empty
  // one.
  UpdateGroupSiblings(*g.A, "MouseOver", &given);
  const TCase cases[] = {{"A", "77"}, {"B", "77"}, {"D", "77"}, {"C", "<none>"}, {"E", "<none>"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto *control = dynamic_cast<TBRControl *>(g.Root->FindComponent(c.Name));
    EXPECT_EQ(RawColor(*control, "MouseOver"), c.Expected);
  }
  // The item is stored in the container's group as well, so it is there for controls that join
  // later.
  const themes::TStyleItem *groupItem = g.Box->GetGroupStyles("Head", false)->FindByState("MouseOver");
  ASSERT_NE(groupItem, nullptr);
  EXPECT_EQ(groupItem->Properties().RawValue("Color"), "77");
}

// Records the messages it is told, in a shared order.
struct TRecorder : INotifierTarget {
  TRecorder(std::vector<int> &order, int id) : Order(order), Id(id) {}
  void Notify(int message, const std::vector<component::TComponent *> &) override {
    // Packs the target and the message into one number: target 2 hearing message 7 gives 20007.
    // The messages recorded must stay below 10000.
    Order.push_back(Id * 10000 + message);
  }
  std::vector<int> &Order;
  int Id;
};

TEST(GroupStyles, TheUpdaterFollowsTheObjectsChangedMessageOnly) {
  TGroups g;
  CreateGroupSiblingsUpdater();
  // Changes A's item directly, which tells no sibling. That leaves the broadcasts below as the
  // only thing that can bring 42 to the others.
  g.A->GetDefaultThemedProperties().SetValue("Color", "42");
  TObjectNotifier::Instance().Broadcast(ObjectsChangedMessage + 1, {g.A});
  EXPECT_EQ(RawColor(*g.B), "1");
  // Root is in the list but was put in no group, so the updater has to pass over it and still
  // handle A.
  TObjectNotifier::Instance().Broadcast(ObjectsChangedMessage, {g.A, g.Root.get()});
  EXPECT_EQ(RawColor(*g.B), "42");
  EXPECT_EQ(RawColor(*g.D), "42");
  EXPECT_EQ(RawColor(*g.E), "5");
  // Once the updater is freed the same message has no effect: A has 43 while B stays at 42.
  FreeGroupSiblingsUpdater();
  g.A->GetDefaultThemedProperties().SetValue("Color", "43");
  TObjectNotifier::Instance().Broadcast(ObjectsChangedMessage, {g.A});
  EXPECT_EQ(RawColor(*g.B), "42");

  // The most recently registered target hears a message first.
  std::vector<int> order;
  TRecorder first(order, 1), second(order, 2);
  TObjectNotifier::Instance().Register(&first);
  TObjectNotifier::Instance().Register(&second);
  TObjectNotifier::Instance().Broadcast(7, {});
  // The notifier keeps the raw pointers it was given, so targets on the stack have to be taken out
  // before they go out of scope.
  TObjectNotifier::Instance().Unregister(&first);
  TObjectNotifier::Instance().Unregister(&second);
  EXPECT_EQ(order, (std::vector<int>{20007, 10007}));
}

// Records the objects of the objects-changed messages it hears.
struct TObjectsHeard : INotifierTarget {
  void Notify(int message, const std::vector<component::TComponent *> &objects) override {
    if (message == ObjectsChangedMessage)
      Heard.push_back(objects);
  }
  std::vector<std::vector<component::TComponent *>> Heard;
};

TEST(GroupStyles, OnlyAPreviewsPaddingChangeIsBroadcast) {
  TGroups g;
  TObjectsHeard heard;
  TObjectNotifier::Instance().Register(&heard);
  g.A->Padding()->SetLeft(4);
  EXPECT_TRUE(heard.Heard.empty());
  g.A->SetIsPreview(true);
  g.A->Padding()->SetLeft(6);
  // Unregistered before the checks, because a failing ASSERT_EQ leaves the test at once and would
  // leave the notifier with a pointer to a dead local.
  TObjectNotifier::Instance().Unregister(&heard);
  ASSERT_EQ(heard.Heard.size(), 1u);
  EXPECT_EQ(heard.Heard[0], (std::vector<component::TComponent *>{g.A}));
}

TEST(GroupStyles, GroupsTravelWithTheContainerAndMembersStoreNoStylesOfTheirOwn) {
  TGroups g;
  g.A->GetStyleItem("MouseOver")->Properties().SetValue("Color", "88");
  // With no item given, A's own item for the state is passed on, so B has 88 before the design is
  // saved.
  UpdateGroupSiblings(*g.A, "MouseOver", nullptr);
  const std::string first = Save(*g.Root);
  auto loaded = Load(first);
  auto member = [&](const char *name) { return dynamic_cast<TBRControl *>(loaded->FindComponent(name)); };
  // B was created with 2 but took 1 from the group, and both its default and its MouseOver colour
  // have to come back by way of the container's group.
  EXPECT_EQ(RawColor(*member("B")), "1");
  EXPECT_EQ(RawColor(*member("B"), "MouseOver"), "88");
  EXPECT_EQ(RawColor(*member("C")), "3");
  EXPECT_EQ(RawColor(*member("E")), "5");
  EXPECT_EQ(member("B")->GroupStyle(), "Head");
  // Equal bytes show that loading adds nothing of its own, such as group styles written a second
  // time for each member.
  EXPECT_EQ(Save(*loaded), first);
  // The XML form carries the same.
  rtl::TStringStream binary(first);
  rtl::TMemoryStream xml;
  foundation::ComponentStreamToXMLStream(binary, xml, "UTF-8");
  // The XML is copied into a new stream so that reading starts at its beginning and not where
  // writing ended.
  rtl::TStringStream xmlInput(std::string(xml.Bytes()));
  rtl::TMemoryStream back;
  foundation::XMLStreamToComponentStream(xmlInput, back);
  EXPECT_EQ(std::string(back.Bytes()), first);
  // A member's snapshot holds its own styles.
  TBRControl &b = *member("B");
  b.TakeSnapshot();
  b.SetColor(5);
  b.RestoreSnapshot();
  EXPECT_EQ(RawColor(b), "1");
}

TEST(GroupStyles, CopiedGroupsCompareEqualAndClearingEmptiesThem) {
  TGroups g;
  TTestPanel &copy = g.Panel(g.Root.get(), "Copy", BoundsRect(0, 450, 100, 100));
  // J is the first in Foot of this container, so it seeds that group with 8. Copy then differs
  // from Box both in its number of groups and in the colour of Foot.
  TTestPanel &joined = g.Member(&copy, "J", "Foot", 8);
  EXPECT_FALSE(SameGroupStyles(*g.Box, copy));
  copy.CopyGroupStylesFrom(*g.Box);
  EXPECT_TRUE(SameGroupStyles(*g.Box, copy));
  // Copying the groups also applies them to the members already there: J goes from its own 8 to 3,
  // the colour of Foot in Box.
  EXPECT_EQ(RawColor(joined), "3");
  // The copy is independent. Changing the item in Box does not reach Copy, and the comparison
  // looks at the values and not just at the group names.
  g.Box->GetGroupStyles("Foot", false)->GetItem(0)->Properties().SetValue("Color", "4");
  EXPECT_FALSE(SameGroupStyles(*g.Box, copy));
  copy.ClearStyles(true);
  EXPECT_EQ(copy.GroupCount(), 0);
}

} // namespace
} // namespace bravel::controls
