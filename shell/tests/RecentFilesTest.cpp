// The recent projects and files: their lines, limits, the stored sections
// and the application menu's pane.
#include "shell/RecentFiles.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

// Each case runs both ways, so writing and reading must agree. The record {"/p/Shop.bvp", 12, 6,
// true, 3, "Code"} becomes "/p/Shop.bvp#12#Project#1#3#Code": kind 6 is written as a word, the
// flag as 1. Kind 10 leaves its field empty. A "#" inside a name would split the line in the wrong
// place, so it turns into %23, and "%" into %25 to keep the escape itself readable.
TEST(RecentLine, WritesAndReadsTheFieldsWithHashesEscaped) {
  struct {
    const char *Name;
    TRecentFileRec Entry;
    const char *Line;
  } cases[] = {
      {"project", {"/p/Shop.bvp", 12, 6, true, 3, "Code"}, "/p/Shop.bvp#12#Project#1#3#Code"},
      {"unknown kind", {"/p/a.txt", -1, 10, false, -1, ""}, "/p/a.txt#-1##0#-1#"},
      {"hash and percent", {"/p/C#%/x.pas", 1, 5, false, -1, "Code"}, "/p/C%23%25/x.pas#1#Module#0#-1#Code"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RecentLine(c.Entry), c.Line);
    EXPECT_EQ(ParseRecentLine(c.Line), c.Entry);
  }
  // Older and damaged lines.
  EXPECT_EQ(ParseRecentLine("/p/Old.bvp#7#project#1#x#Design#More"),
            (TRecentFileRec{"/p/Old.bvp", 7, 6, true, -1, "Design#More"}));
  // A field that cannot be read falls back on its own: "x" gives line -1, the word "Nothing" gives
  // kind 10, and the fields that are absent give false, -1 and "".
  EXPECT_EQ(ParseRecentLine("/p/a.pas#x#Nothing"), (TRecentFileRec{"/p/a.pas", -1, 10, false, -1, ""}));
  EXPECT_EQ(ParseRecentLine("/p/no-fields.pas").FileName, "");
}

TEST(TRecentlyUsedFiles, KeepsTheNewestTenFilesAndUpdatesKnownEntries) {
  TRecentlyUsedFiles recent;
  // Eleven names go into a list of ten, so "/f/0.pas" drops off the front; the newest entry stands
  // at the back.
  for (int i = 0; i < 11; ++i)
    recent.Add("/f/" + std::to_string(i) + ".pas", i, false, 5, "Code", -1);
  ASSERT_EQ(recent.Files.size(), 10u);
  EXPECT_EQ(recent.Files.front().FileName, "/f/1.pas");
  EXPECT_EQ(recent.Files.back().FileName, "/f/10.pas");
  recent.Add("/p/A.bvp", -1, true, 6, "", -1);
  recent.Add("/p/B.bvp", -1, true, 6, "", -1);
  // Closing a listed project keeps its place and takes the new lines.
  recent.Add("/P/a.BVP", 40, true, 6, "Design", 2);
  ASSERT_EQ(recent.Projects.size(), 2u);
  // The match ignored case, yet the entry keeps its first spelling "/p/A.bvp" and its place before
  // B.
  EXPECT_EQ(recent.Projects.front(), (TRecentFileRec{"/p/A.bvp", 40, 6, true, 2, "Design"}));
  // With true as second argument Find also takes the entry out of the list: ten files become nine,
  // and the next search for it comes back empty.
  EXPECT_EQ(recent.Find("/f/5.PAS", true).CodeLine, 5);
  EXPECT_EQ(recent.Files.size(), 9u);
  EXPECT_TRUE(recent.Find("/f/5.pas", false).FileName.empty());
  // The menu: projects newest first, "-", then files newest first.
  const std::vector<TRecentMenuEntry> menu = recent.MenuEntries();
  // Two projects, one separator and the nine files left make twelve.
  ASSERT_EQ(menu.size(), 12u);
  EXPECT_EQ(menu[0].Caption, "B.bvp");
  EXPECT_EQ(menu[1].FileName, "/p/A.bvp");
  EXPECT_TRUE(menu[2].IsSeparator);
  EXPECT_EQ(menu[3].Caption, "/f/10.pas");
  EXPECT_FALSE(recent.MenuDirty());
  TRecentlyUsedFiles empty;
  EXPECT_EQ(empty.MenuEntries().size(), 1u); // the separator stands alone
}

class RecentFilesStoreTest : public testing::TUserDataTest {};

TEST_F(RecentFilesStoreTest, LoadReadsAtMostTheLimitsAndDropsMissingFiles) {
  const std::string folder = foundation::UserDataFolder();
  const std::string kept = folder + "Kept.bvp";
  // Loading drops a project whose file is not on disk, so this one needs a real file, if an empty
  // one.
  std::ofstream(kept) << "";
  {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    ini->WriteInteger("RecentlyUsedFiles", "Count", 25);
    for (int i = 0; i < 25; ++i)
      ini->WriteString("RecentlyUsedFiles", "File" + std::to_string(i), "/f/" + std::to_string(i) + ".pas#1#Module#0#-1#Code");
    ini->WriteInteger("RecentlyUsedProjects", "Count", 25);
    for (int i = 0; i < 25; ++i)
      ini->WriteString("RecentlyUsedProjects", "Project" + std::to_string(i),
                       i == 1 ? folder + "Deleted.bvp#-1#Project#1#-1#" : i == 2 ? "no hash at all" : kept + "#-1#Project#1#-1#");
    ini->UpdateFile();
  }
  TRecentlyUsedFiles recent;
  {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true);
    recent.Load(*ini);
  }
  EXPECT_EQ(recent.Files.size(), 10u);
  // Entries are read from File0 upwards and stop at File9. The "/f/" paths were never created
  // here, yet they stay: the check for missing files shows only on projects.
  EXPECT_EQ(recent.Files.back().FileName, "/f/9.pas");
  // Of the first four: the deleted project and the line without "#" go.
  EXPECT_EQ(recent.Projects.size(), 2u);
  {
    const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    recent.Save(*ini);
    ini->UpdateFile();
  }
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true);
  EXPECT_EQ(ini->ReadInteger("RecentlyUsedFiles", "Count", 0), 10);
  // Count was 25 before, so an old File10 left in the section would be found here.
  EXPECT_EQ(ini->ReadString("RecentlyUsedFiles", "File10", "none"), "none");
  // The survivors were stored as Project0 and Project3; saving numbers them anew without gaps.
  // Both name the same file, so loading does not merge duplicates.
  EXPECT_EQ(ini->ReadString("RecentlyUsedProjects", "Project1", ""), kept + "#-1#Project#1#-1#");
}

} // namespace
} // namespace bravel::shell
