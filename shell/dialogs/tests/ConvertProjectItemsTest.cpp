// The conversion of a project's items into another code language, on a
// folder store, with a converter that prints a known text.
#include "shell/dialogs/ProjectLanguageWizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/ProjectSaveAs.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::shell::dialogs {
namespace {

using project::testing::ProjectFixture;

// Prints "<side> <unit> in <language>" for every unit but "Lost", which no
// programme holds.
class TPrintingConverter : public project::TProjectConverter {
public:
  // Always succeeds, so a conversion gets as far as printing and writing the units.
  bool Compile(const std::vector<project::TSaveAsItem> &) override { return true; }
  // The text names the side, the unit and the language number, so a comparison such as "server
  // Tools in 2" shows that the right unit was printed for the right side. For "Lost" it returns
  // false and leaves text alone.
  bool PrintUnit(const std::string &name, bool serverSide, int targetLanguage, std::string &text) override {
    if (name == "Lost")
      return false;
    text = std::string(serverSide ? "server " : "browser ") + name + " in " + std::to_string(targetLanguage);
    return true;
  }
};

class ConvertProjectItemsTest : public ProjectFixture {
protected:
  // Adds an item and writes its code within one check-out. An empty string leaves that side
  // unwritten, which is how a module gets server code only. The check uses EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  project::TBRProjectItem &AddCoded(const std::string &name, uint8_t kind, const std::string &server,
                                    const std::string &browser) {
    project::TBRProjectItem &item = Add(name, kind);
    EXPECT_TRUE(item.Data->CheckOut(true, true));
    // The cast in the first pair fixes the element type of the list, so the second pair can be
    // written in plain braces.
    for (const auto &[side, text] : {std::pair{int(database::sdServerCode), server}, {database::sdBrowserCode, browser}})
      if (!text.empty())
        item.Data->GetEditStream(side)->WriteBuffer(text.data(), int32_t(text.size()));
    item.Data->CheckIn(false);
    return item;
  }
  // Reads one side back through the item's record. It checks the item out and in again, so nobody
  // else may hold the record when it is called, and the record is free again afterwards.
  static std::string Code(project::TBRProjectItem &item, int side) {
    foundation::TBRMemoryStream bytes;
    EXPECT_TRUE(item.Data->CheckOut(false, true));
    item.Data->CopyStream(bytes, side);
    item.Data->CheckIn(false);
    // The length is taken from the stream, so the bytes need no closing zero.
    return std::string(static_cast<const char *>(bytes.Memory()), size_t(bytes.Size()));
  }
};

TEST_F(ConvertProjectItemsTest, EveryItemGetsItsPrintedCodeAndTheLanguage) {
  project::TBRProjectItem &tools = AddCoded("Tools", project::ikModule, "unit Tools;", "");
  project::TBRProjectItem &badge = AddCoded("Badge", project::ikWidget, "", "unit Badge;");
  project::TBRProjectItem &lost = AddCoded("Lost", project::ikModule, "unit Lost;", "unit Lost;");
  TPrintingConverter converter;
  std::string error;
  std::vector<std::string> kept;
  ASSERT_TRUE(ConvertProjectItems(*Project, converter, 2, error, kept)) << error;
  // "Lost" has code on both sides and fails on both, yet it is listed once: kept holds item names,
  // not sides.
  EXPECT_EQ(kept, std::vector<std::string>{"Lost"});
  for (project::TBRProjectItem *item : {&tools, &badge, &lost})
    EXPECT_EQ(item->Data->GetCodeLanguage(), 2) << item->GetName();
  EXPECT_EQ(Code(tools, database::sdServerCode), "server Tools in 2");
  // An empty side stays empty; a widget is converted too.
  EXPECT_EQ(Code(tools, database::sdBrowserCode), "");
  EXPECT_EQ(Code(badge, database::sdServerCode), "");
  EXPECT_EQ(Code(badge, database::sdBrowserCode), "browser Badge in 2");
  // A unit no programme holds keeps its code under the target's comment.
  for (int side : {int(database::sdServerCode), int(database::sdBrowserCode)})
    EXPECT_EQ(Code(lost, side), NotConvertedLine("Lost", 2) + "unit Lost;");
}

TEST_F(ConvertProjectItemsTest, AFailedWritePutsBackEveryItemWritten) {
  project::TBRProjectItem &tools = AddCoded("Tools", project::ikModule, "unit Tools;", "");
  project::TBRProjectItem &quads = AddCoded("Quads", project::ikModule, "unit Quads;", "");
  project::TBRProjectItem &badge = AddCoded("Badge", project::ikWidget, "", "unit Badge;");
  // Someone holds the widget's record: modules go before widgets, so both
  // modules are written before the widget fails.
  ASSERT_TRUE(badge.Data->CheckOut(true, true));
  TPrintingConverter converter;
  std::string error;
  std::vector<std::string> kept;
  // Language 3 differs from the starting value 0, so an item that was not put back would show up
  // in the checks below.
  EXPECT_FALSE(ConvertProjectItems(*Project, converter, 3, error, kept));
  EXPECT_EQ(error, "The item Badge cannot be checked out.");
  // The test's own hold has to end first, because Code checks the badge out again further down.
  badge.Data->CheckIn(true);
  // The project is an item too, and its own language must also be 0 after the failure. The cast
  // gives the list one pointer type.
  for (project::TBRProjectItem *item : {static_cast<project::TBRProjectItem *>(Project.get()), &tools, &quads, &badge})
    EXPECT_EQ(item->Data->GetCodeLanguage(), 0) << item->GetName();
  EXPECT_EQ(Code(tools, database::sdServerCode), "unit Tools;");
  EXPECT_EQ(Code(quads, database::sdServerCode), "unit Quads;");
  EXPECT_EQ(Code(badge, database::sdBrowserCode), "unit Badge;");
}

} // namespace
} // namespace bravel::shell::dialogs
