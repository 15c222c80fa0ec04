// Placed widgets brought up to their widget's current definition: the
// three-way merge of properties and children, the revisions recorded, and
// a failing document that keeps its own state while the others go on.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "foundation/BRClasses.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/WidgetUpdater.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project {
namespace {

// The widget Card as the documents took it over (revision 1) and as it is
// now (revision 2): its caption and colour changed, its child "a" changed
// its text, "b" was removed and "c" added.
constexpr char OldCard[] = R"(<brn:object brn:class="Card" Caption="Old" Color="1">)"
                           R"(<brn:object brn:class="TLabel" brn:name="L1" ControlID="a" Text="A"/>)"
                           R"(<brn:object brn:class="TLabel" brn:name="L2" ControlID="b" Text="B"/>)"
                           R"(</brn:object>)";
constexpr char NewCard[] = R"(<brn:object brn:class="Card" Caption="New" Color="2">)"
                           R"(<brn:object brn:class="TLabel" brn:name="L1" ControlID="a" Text="A2"/>)"
                           R"(<brn:object brn:class="TLabel" brn:name="L3" ControlID="c" Text="C"/>)"
                           R"(</brn:object>)";

// Two instances: one whose caption the developer changed, one left as the
// widget had it.
std::string FormWithCards() {
  std::string cards;
  for (const char *caption : {"Mine", "Old"})
    cards += std::string(R"(<brn:object brn:class="Card" brn:name="Card_)") + caption +
             R"(" _Revision="1" Caption=")" + caption + R"(" Color="1">)" +
             R"(<brn:object brn:class="TLabel" brn:name="L1" ControlID="a" Text="A"/>)"
             R"(<brn:object brn:class="TLabel" brn:name="L2" ControlID="b" Text="B"/>)"
             R"(</brn:object>)";
  return R"(<?xml version="1.0" encoding="utf-8"?><brn:object brn:class="TWebForm" brn:name="Form1">)" + cards +
         "</brn:object>";
}

// The widget classes a test registers, by name.
struct TNamedWidgetClasses : TWidgetRegistryServices {
  std::map<std::string, TWidgetClassEntry> Entries;
  bool FindWidgetClass(const std::string &name, TWidgetClassEntry &entry) override {
    const auto found = Entries.find(name);
    if (found == Entries.end())
      return false;
    entry = found->second;
    return true;
  }
  void RegisterPackageWidgets(const std::string &, const std::vector<std::string> &) override {}
  void UnregisterPackageWidgets(const std::string &, const std::vector<std::string> &) override {}
};

class WidgetUpdaterTest : public testing::ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    foundation::RegisterService<TWidgetRegistryServices>(&Classes);
    Registry["Card"] = {"Card", 2, NewCard};
    Add("Card", ikWidget);
  }
  void TearDown() override {
    foundation::UnregisterService<TWidgetRegistryServices>(&Classes);
    ProjectFixture::TearDown();
  }
  // A document placing the widgets, with its stored form and the old
  // definition of Card kept in its settings.
  TBRProjectItem &Document(const std::string &name, const std::string &used, const std::string &form) {
    TBRProjectItem &item = Add(name, ikForm);
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->GetHeader()->WriteString("FastLookup", "WidgetsUsed", used);
    foundation::TBRMemoryStream *stream = item.Data->GetEditStream(1);
    stream->Clear();
    stream->WriteBuffer(form.data(), int32_t(form.size()));
    for (const char *widget : {"Card", "Badge"})
      item.Data->GetConfig()->Document().AddChild(std::string("Widget_") + widget)->AddChild("brn:object")->LoadFromXML(
          OldCard);
    item.Data->CheckIn(false);
    return item;
  }
  static std::string Stored(TBRProjectItem &item) {
    foundation::TBRMemoryStream bytes;
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    item.Data->CopyStream(bytes, 1);
    item.Data->CheckIn(true);
    return std::string(static_cast<const char *>(bytes.Memory()), size_t(bytes.Size()));
  }
  static std::string Used(TBRProjectItem &item) { return item.Data->GetHeader()->ReadString("FastLookup", "WidgetsUsed", ""); }
  // The placed Card of that name, read back from the stored form.
  static std::string Instance(TBRProjectItem &item, const std::string &name) {
    foundation::TXMLElement form("Form");
    form.LoadFromXML(Stored(item));
    foundation::TXMLElement *card = form.FindChildByAttribute("brn:object", "brn:name", name);
    return card ? card->AsXML() : "<none>";
  }
  TNamedWidgetClasses Classes;
  std::map<std::string, TWidgetClassEntry> &Registry = Classes.Entries;
};

TEST_F(WidgetUpdaterTest, NeedsUpdateSkipsUnregisteredClassesAndGoesOn) {
  Registry["Badge"] = {"Badge", 5, NewCard};
  TBRProjectItem &form = Add("Form1", ikForm);
  const std::pair<const char *, bool> cases[] = {
      {"pk.Card.1", true},
      {"pk.Card.2", false},
      {"pk.Gone.1,pk.Card.1", true}, // the unregistered class does not end the walk
      {"pk.Gone.1", false},
      {"pk.Badge.5,pk.Card.3", false},
      {"", false},
  };
  TWidgetUpdater updater;
  for (const auto &[used, needed] : cases) {
    SCOPED_TRACE(used);
    ASSERT_TRUE(form.Data->CheckOut(true, true));
    form.Data->GetHeader()->WriteString("FastLookup", "WidgetsUsed", used);
    form.Data->CheckIn(false);
    EXPECT_EQ(updater.NeedsUpdate(form), needed);
  }
}

TEST_F(WidgetUpdaterTest, InstancesKeepTheirOwnValuesAndFollowTheWidget) {
  TBRProjectItem &form = Document("Form1", "pk.Gone.1,pk.Card.1", FormWithCards());
  TWidgetUpdater updater;
  ASSERT_TRUE(updater.UpdateItem(form)) << ::testing::PrintToString(Services.Errors);
  EXPECT_TRUE(Services.Errors.empty());

  const std::string mine = Instance(form, "Card_Mine");
  // The developer's caption stays; the colour follows the widget.
  EXPECT_NE(mine.find(R"(Caption="Mine")"), std::string::npos) << mine;
  EXPECT_NE(mine.find(R"(Color="2")"), std::string::npos) << mine;
  EXPECT_NE(mine.find(R"(_Revision="2")"), std::string::npos) << mine;
  // Child a merged, b removed, c added.
  EXPECT_NE(mine.find(R"(ControlID="a" Text="A2")"), std::string::npos) << mine;
  EXPECT_EQ(mine.find(R"(ControlID="b")"), std::string::npos) << mine;
  EXPECT_NE(mine.find(R"(ControlID="c" Text="C")"), std::string::npos) << mine;
  const std::string kept = Instance(form, "Card_Old");
  EXPECT_NE(kept.find(R"(Caption="New")"), std::string::npos) << kept;
  // The unregistered entry is left as it was; Card is current.
  EXPECT_EQ(Used(form), "pk.Gone.1,pk.Card.2");
  // Up to date now: nothing more to do.
  EXPECT_FALSE(updater.UpdateItem(form));
}

TEST_F(WidgetUpdaterTest, WithoutTheOldDefinitionAnInstanceKeepsEverything) {
  TBRProjectItem &form = Add("Form1", ikForm);
  ASSERT_TRUE(form.Data->CheckOut(true, true));
  form.Data->GetHeader()->WriteString("FastLookup", "WidgetsUsed", "pk.Card.1");
  const std::string stored = FormWithCards();
  form.Data->GetEditStream(1)->WriteBuffer(stored.data(), int32_t(stored.size()));
  form.Data->CheckIn(false);
  TWidgetUpdater updater;
  updater.UpdateItem(form);
  const std::string old = Instance(form, "Card_Old");
  EXPECT_NE(old.find(R"(Caption="Old")"), std::string::npos) << old;
  EXPECT_NE(old.find(R"(_Revision="1")"), std::string::npos) << old;
}

TEST_F(WidgetUpdaterTest, AFailingDocumentKeepsItsStateAndTheOthersGoOn) {
  // Badge's current definition cannot be read: the document placing it
  // after its Cards keeps everything, Cards included.
  Registry["Badge"] = {"Badge", 2, "<brn:object brn:class=\"Badge\""};
  std::string withBadge = FormWithCards();
  withBadge.insert(withBadge.rfind("</brn:object>"), R"(<brn:object brn:class="Badge" brn:name="B1" _Revision="1"/>)");
  TBRProjectItem &broken = Document("Broken", "pk.Card.1,pk.Badge.1", withBadge);
  TBRProjectItem &form = Document("Form1", "pk.Card.1", FormWithCards());
  const std::string brokenBefore = Stored(broken);
  UpdateWidgetUsers(Project->FindItem("Card"));
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Used(broken), "pk.Card.1,pk.Badge.1");
  EXPECT_EQ(Stored(broken), brokenBefore);
  EXPECT_EQ(Used(form), "pk.Card.2");
  EXPECT_NE(Instance(form, "Card_Old").find(R"(Caption="New")"), std::string::npos);
}

} // namespace
} // namespace bravel::project
