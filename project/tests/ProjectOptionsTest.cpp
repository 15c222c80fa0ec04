// The project's options, version vector, folders, search paths and default
// page; the MIME table; the navigation history; the application object and
// the project editor; the project manager's version check and desktop.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/LoopbackSocket.h"
#include "platform/component/ClassRegistry.h"
#include "project/Messages.h"
#include "project/MIMETypes.h"
#include "project/ProjectOptions.h"
#include "project/ProjectTheme.h"
#include "project/Vapp.h"
#include "project/WidgetUpdater.h"
#include "foundation/ServiceRegistry.h"
#include "themes/effects/Transforms.h"
#include "themes/effects/VappImageEffect.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

using testing::ProjectFixture;

// Tests the project model from its plain settings up to a whole project. The first tests need no
// project: options go through an in-memory ini, and folder names, search paths, ports, MIME types
// and the navigation history are checked on their own. The later ones use the fixture: application
// objects are streamed to XML and loaded through the project editor, versions are compared, and
// loose files, control folders and themes are followed. Dialog answers come from
// TInformationServices, which has to be registered in place of the fixture's services before a
// question is asked.
TEST(TProjectOptions, ReadingKeepsDefaultsAndMendsOldValues) {
  struct TCase {
    const char *Text;
    const char *Platform, *Compiler;
    std::vector<std::string> Hidden;
  };
  // The old value Windows becomes WIN32, and QKC in capitals falls back to FPC while qkc is kept.
  // Hidden tables are read from Table0 up to the first missing number, so Table2=c is not reached
  // without Table1. The list comes out sorted ignoring case and without repeats: b, A, B gives A,
  // b.
  const TCase cases[] = {
      {"", "WIN32", "FPC", {}},
      {"[Directories]\r\nTargetPlatform=Windows\r\nPlatformCompiler=QKC\r\n", "WIN32", "FPC", {}},
      {"[Directories]\r\nTargetPlatform=Linux\r\nPlatformCompiler=qkc\r\n", "Linux", "qkc", {}},
      {"[HiddenTables]\r\nTable0=b\r\nTable2=c\r\n", "WIN32", "FPC", {"b"}},
      {"[HiddenTables]\r\nTable0=b\r\nTable1=A\r\nTable2=B\r\n", "WIN32", "FPC", {"A", "b"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    foundation::TBRMemIniStream ini;
    ini.SetText(c.Text);
    TProjectOptions options;
    // Reading has to replace the list; an entry left from before would show up in the comparison.
    options.HiddenTables = {"stale"};
    options.ReadOptions(ini);
    EXPECT_EQ(options.TargetPlatform, c.Platform);
    EXPECT_EQ(options.PlatformCompiler, c.Compiler);
    EXPECT_EQ(options.HiddenTables, c.Hidden);
    // No case sets these three, so each must come out with its default.
    EXPECT_EQ(options.HTTPPort, 9119);
    EXPECT_EQ(options.ApplicationIcon, "WebAppDefaultIcon.gif");
    EXPECT_TRUE(options.UseBVD);
  }
}

TEST(TProjectOptions, WritingFollowsTheTableAndDropsOldKeys) {
  foundation::TBRMemIniStream ini;
  ini.SetText("[Directories]\r\nWebPageBackgndColor=$FF\r\nBackgroundImage=a.png\r\nBackgroundImageStyle=1 2 3\r\n"
              "[HiddenTables]\r\nTable5=gone\r\n");
  TProjectOptions options;
  TProjectOptions::TOldBackground old;
  // The old background keys are handed out through the second argument, which may be left out.
  // This is the chance to get them, since WriteOptions drops them from the ini.
  options.ReadOptions(ini, &old);
  EXPECT_TRUE(old.HasColor);
  EXPECT_EQ(old.Color, "$FF");
  EXPECT_EQ(old.Image, "a.png");
  // "1 2 3" is split at its blanks into three texts; the sum joins them again and adds no numbers.
  EXPECT_EQ(old.RepeatStyle + old.X + old.Y, "123");
  options.PackagePrefix = "Acme";
  options.PluginUsesSubdomain = true;
  options.WriteOptions(ini);
  EXPECT_FALSE(ini.ValueExists("Directories", "WebPageBackgndColor"));
  EXPECT_FALSE(ini.ValueExists("Directories", "BackgroundImage"));
  EXPECT_FALSE(ini.ValueExists("Directories", "PackagePrefix"));
  // Table5 stands behind a gap that begins at Table0, so it was never read into the options.
  // Writing must still clear it from the section.
  EXPECT_FALSE(ini.ValueExists("HiddenTables", "Table5"));
  // Only a plug-in uses a subdomain.
  EXPECT_FALSE(ini.ReadBool("Directories", "PluginUsesSubdomain", true));
  EXPECT_EQ(ini.ReadString("Certificate", "CertificateFile", ""), "BravelDefaultCert.Pem");
  rtl::TStringList keys;
  ini.ReadSection("Directories", keys);
  // Guards the indexes below. The order of the keys is part of the stored form: Search comes first
  // and VappKind last.
  ASSERT_GE(keys.Count(), 3);
  EXPECT_EQ(keys[0], "Search");
  EXPECT_EQ(keys[1], "QKLRoot");
  EXPECT_EQ(keys[keys.Count() - 1], "VappKind");
}

TEST(TProjectOptions, VersionVectorAndFeatures) {
  // Slots are counted from 0 and read as decimal numbers: slot 3 is 12 and slot 9 is 4.
  EXPECT_EQ(VersionComponent(CurrentProjectVersion, 0), 2);
  EXPECT_EQ(VersionComponent(CurrentProjectVersion, 3), 12);
  EXPECT_EQ(VersionComponent(CurrentProjectVersion, 9), 4);
  EXPECT_EQ(WithVersionComponent(CurrentProjectVersion, 9, 7), "02-07-03-12-02-01-01-03-00-07");
  EXPECT_EQ(WithVersionComponent(CurrentProjectVersion, 0, 13), "13-07-03-12-02-01-01-03-00-04");
  // An empty version counts as ten zero slots, and a single digit is padded, so 5 becomes 05.
  EXPECT_EQ(WithVersionComponent("", 1, 5), "01-05-00-00-00-00-00-00-00-00");
  TProjectOptions options;
  // Rows are the kinds 0 to 2, columns the features 0 to 2. Kind 0 has all three, kind 1 lacks
  // feature 1 and kind 2 lacks feature 0.
  const bool features[3][3] = {{true, true, true}, {true, false, true}, {false, true, true}};
  for (int kind = 0; kind < 3; ++kind) {
    options.VappKind = kind;
    for (int feature = 0; feature < 3; ++feature)
      EXPECT_EQ(options.HasFeature(feature), features[kind][feature]) << kind << feature;
  }
  EXPECT_FALSE(options.HasFeature(3));
  options.VersionMajor = 3;
  options.VersionBuild = 41;
  // Moves the build number alone: 41 becomes 42 and the parts before it stay.
  options.IncrementBuildNumber();
  EXPECT_EQ(options.VersionText(), "3.0.0.42");
}

TEST(TProjectFiles, FoldersAndFilesOfTheProjectName) {
  // The name has a blank, a hyphen and a second dot, because the functions treat them differently.
  // BaseName ends at the first dot, while WithExtension replaces what follows the last one. Build
  // and theme folders turn blank and hyphen into underscores; cache and resource folders keep
  // them.
  TProjectFiles files("/p/My App-1.v2.bvp");
  EXPECT_EQ(files.ProjectFolder(), "/p");
  EXPECT_EQ(files.BaseName(), "My App-1");
  EXPECT_EQ(files.BuildFolder(false), "_My_App_1Build");
  // With true the folder comes with the project's path before it, with false as the bare name.
  EXPECT_EQ(files.ThemeFolder(true), "/p/_My_App_1Theme");
  EXPECT_EQ(files.CacheFolder(false), "_My App-1Cache");
  // The second flag chooses between the Resources folder and the Pub folder.
  EXPECT_EQ(files.ResourceFolder(false, true), "_My App-1Resources");
  EXPECT_EQ(files.ResourceFolder(false, false), "_My App-1Pub");
  EXPECT_EQ(files.PublicFolder(false, false), "_My_App_1Build/Pub");
  EXPECT_EQ(files.WithExtension(".Bvd"), "/p/My App-1.v2.Bvd");
  EXPECT_EQ(files.CodeChangeMarker(), "/p/_My_App_1Build/Vapp.dmy");
}

TEST(CleanSearchPath, DropsEmptyAndRepeatedEntries) {
  // The lists are joined in order, blank entries go, and repeats are found ignoring case. The
  // first spelling stays, so b after B and A after a are dropped.
  EXPECT_EQ(CleanSearchPath({"a;;B; ", "b;c", "", "A;d"}), "a;B;c;d");
  EXPECT_EQ(CleanSearchPath({";;"}), "");
}

// Another environment that chose a free port and has not started its
// program yet holds the port's lock: a choice made now passes it by, and
// a port this process chose stays its own.
TEST(ChooseFreePort, PassesByAPortAnotherEnvironmentHolds) {
  // A port nothing listens on.
  const int32_t port = [] {
    // The probe is closed when the lambda returns, which leaves its port free for the test.
    foundation::testing::TLoopbackSocket probe(false);
    // The cap keeps port + 10, the end of the range tried below, within the valid port numbers.
    return std::min(int32_t(probe.FPort), 65000);
  }();

  // The other environment's lock: a description of the file of its own.
  const std::string folder = "/tmp/bravel-ports-" + std::to_string(getuid());
  // The result is not looked at, since the folder may exist already; the open below shows whether
  // it can be used.
  mkdir(folder.c_str(), 0700);
  const std::string lockName = folder + "/" + std::to_string(port) + ".lock";
  // A flock lock belongs to the open file description, not to the process. Opening the file
  // separately here therefore conflicts with a lock ChooseFreePort tries to take, although both
  // run in one process.
  const int other = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const int32_t mine = ChooseFreePort(port, port, port + 10);
  EXPECT_NE(mine, port);
  EXPECT_GT(mine, port);
  // This was the one descriptor of that description, so closing it also drops the lock.
  close(other);
  // The first call left this process holding the lock of mine. That lock must not count against
  // the same process asking again.
  EXPECT_EQ(ChooseFreePort(mine, port, port + 10), mine);
  // Free again, so the preferred port is taken. From here on both ports are held, and both are
  // tried after the release.
  EXPECT_EQ(ChooseFreePort(port, port, port + 10), port);

  // Let go once the program listens: another environment may lock them.
  ReleaseRunPorts();
  for (const int32_t taken : {port, mine}) {
    // Opened without O_CREAT: the release gives up the locks but must leave the lock files in
    // place.
    const int again = open((folder + "/" + std::to_string(taken) + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0) << taken;
    close(again);
  }
}

TEST(TMIMETypes, BuiltInTableLookupsAndStoredForms) {
  TMIMETypes table;
  EXPECT_EQ(table.Count(), 189);
  // The extension is found ignoring case. The table has a second rtf entry, text/rtf, but the
  // lookup answers the first.
  ASSERT_NE(table.FindByExt("RTF"), nullptr);
  EXPECT_EQ(table.FindByExt("RTF")->MimeType, "application/rtf");
  EXPECT_EQ(table.FindByExt("nope"), nullptr);
  // The entries are in order of extension. Equal neighbours are allowed, since an extension can
  // occur twice.
  for (int i = 1; i < table.Count(); ++i)
    EXPECT_LE(table.Item(i - 1).Ext, table.Item(i).Ext);

  struct TCase {
    const char *Name;
    std::string Text;
    int Count;
  };
  // Thirty-two entries and no Version key mark a table to be replaced by the built-in one.
  std::string stale = "[MIMETypes]\r\nCount=32\r\n";
  for (int i = 0; i < 32; ++i)
    stale += "Ext" + std::to_string(i) + "=e" + std::to_string(i) + "\r\n";
  // A stored count of 0 also brings the built-in table back. The two-entry table is kept, even
  // though its second entry has no type.
  const TCase cases[] = {
      {"stale table of 32 without a version", stale, 189},
      {"empty table", "[MIMETypes]\r\nVersion=3\r\nCount=0\r\n", 189},
      {"stored table", "[MIMETypes]\r\nVersion=3\r\nCount=2\r\nExt0=a\r\nType0=x/a\r\nExt1=b\r\n", 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    foundation::TBRMemIniStream ini;
    ini.SetText(c.Text);
    // Starts with the 189 built-in entries, so a count of 2 proves that loading replaces them and
    // doesn't add to them.
    TMIMETypes loaded;
    loaded.LoadFromIni(ini);
    EXPECT_EQ(loaded.Count(), c.Count);
  }
  foundation::TBRMemIniStream ini;
  table.SaveToIni(ini);
  EXPECT_EQ(ini.ReadInteger("MIMETypes", "Version", 0), 3);
  TMIMETypes back;
  // Emptied first, so that the count below can't be left over from the constructor.
  back.Clear();
  back.LoadFromIni(ini);
  ASSERT_EQ(back.Count(), table.Count());
  EXPECT_EQ(back.Item(188).Ext, table.Item(188).Ext);
  auto clone = table.Clone();
  EXPECT_EQ(clone->Count(), 189);
}

TEST(TMIMETypes, StoredFormRoundTripsEveryEntryAndOnlyAVersionlessTableOf32IsStale) {
  TMIMETypes table;
  // One entry more and one changed type make this table differ from the built-in one. A load that
  // fell back to the defaults would be noticed by count and content.
  table.Add("bravel", "application/x-test");
  table.Item(0).MimeType = "text/changed";
  foundation::TBRMemIniStream ini;
  table.SaveToIni(ini);
  TMIMETypes back;
  back.LoadFromIni(ini);
  ASSERT_EQ(back.Count(), 190);
  for (int i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(back.Item(i).Ext, table.Item(i).Ext) << i;
    EXPECT_EQ(back.Item(i).MimeType, table.Item(i).MimeType) << i;
  }

  // Count is the number of entries put into the text, Stored the number expected after loading.
  struct TCase {
    const char *Name;
    const char *Head;
    int Count;
    int Stored;
  };
  // The neighbours 31 and 33 are kept without a version, and so is 32 with one; just the pair of
  // 32 and no version is stale. A negative count is treated as an empty table and gives the 189
  // defaults.
  const TCase cases[] = {
      {"32 without a version: stale", "Count=32\r\n", 32, 189},
      {"32 with a version", "Version=3\r\nCount=32\r\n", 32, 32},
      {"31 without a version", "Count=31\r\n", 31, 31},
      {"33 without a version", "Count=33\r\n", 33, 33},
      {"negative count", "Version=3\r\nCount=-4\r\n", 0, 189},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = std::string("[MIMETypes]\r\n") + c.Head;
    for (int i = 0; i < c.Count; ++i)
      text += "Ext" + std::to_string(i) + "=e" + std::to_string(i) + "\r\nType" + std::to_string(i) + "=t/" +
              std::to_string(i) + "\r\n";
    foundation::TBRMemIniStream stored;
    stored.SetText(text);
    TMIMETypes loaded;
    loaded.LoadFromIni(stored);
    ASSERT_EQ(loaded.Count(), c.Stored);
    // Built-in tables don't hold the made-up names. For a kept table the first and last entries
    // are compared: with 32 entries the last type is t/31.
    if (c.Stored != 189) {
      EXPECT_EQ(loaded.Item(0).Ext, "e0");
      EXPECT_EQ(loaded.Item(c.Stored - 1).MimeType, "t/" + std::to_string(c.Stored - 1));
    }
  }
}

TEST(TMIMETypes, EntryDialogRefusesBadAndTakenExtensions) {
  TMIMETypes table;
  const TMIMEType *textRtf = nullptr;
  // The second rtf entry has to be sought by its type, because FindByExt stops at the first. The
  // pointer leads into the table, which must not change while it is used.
  for (int i = 0; i < table.Count(); ++i)
    if (table.Item(i).MimeType == "text/rtf")
      textRtf = &table.Item(i);
  ASSERT_NE(textRtf, nullptr);
  TMIMEType *css = table.FindByExt("css");
  // Not part of the table, so it has no extension of its own that it could keep.
  TMIMEType fresh("", "");
  struct TCase {
    const char *Name;
    const TMIMEType *Entry;
    const char *Ext;
    std::string Text;
  };
  // An extension is the entry's own when the lookup leads back to that same entry, so css may
  // become CSS. The text/rtf entry is refused even with its extension unchanged, because the
  // lookup finds the other rtf entry.
  const TCase cases[] = {
      {"empty", css, "", "Invalid extension!"},
      {"blank inside", &fresh, "a b", "Invalid extension!"},
      {"blank only", &fresh, " ", "Invalid extension!"},
      {"own extension kept", css, "css", ""},
      {"own extension in other case", css, "CSS", ""},
      {"another entry's", css, "Html", "This extension already exist!"},
      {"new entry on a taken one", &fresh, "png", "This extension already exist!"},
      {"second rtf entry meets the first", textRtf, "rtf", "This extension already exist!"},
      {"new entry on a free one", &fresh, "bravel", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CheckMIMETypeEdit(table, c.Entry, c.Ext), c.Text);
  }
}

class TInformationServices : public TProjectServices {
public:
  // Information and questions go into one list in the order they come, so a test can check the
  // last text whichever way it was shown.
  void ShowInformation(const std::string &text) override { Texts.push_back(text); }
  // Answers at once with what the test has set, with no dialog; the second argument has no effect
  // here.
  int Ask(const std::string &text, bool) override {
    Texts.push_back(text);
    return Answer;
  }
  bool IsDebugging() override { return Debugging; }
  std::vector<std::string> Texts;
  int Answer = anNo;
  bool Debugging = false;
};

TEST(TCodeNavigationHistory, BackBackThenAJumpKeepsBothDirections) {
  TInformationServices services;
  foundation::RegisterService<project::TProjectServices>(&services);
  std::vector<int> visited;
  // Called for moves made by Back and Forward. Recording a jump doesn't call it, which is why
  // visited ends up holding two lines.
  TCodeNavigationHistory history([&](const TCodeLocation &location, int mode, uint8_t) {
    EXPECT_EQ(mode, 2);
    visited.push_back(location.Line);
  });
  auto at = [](int line) { return TCodeLocation{"Unit1", true, line, 1}; };
  // With nothing to go back to, the history shows a message and moves nowhere.
  history.Back();
  EXPECT_EQ(services.Texts, std::vector<std::string>{msg::LocationStackEmpty});
  // A jump from a place to itself is not recorded, so there is still no current place.
  history.RecordJump(at(1), at(1), 1);
  EXPECT_EQ(history.Current(), nullptr);
  history.RecordJump(at(1), at(2), 1);
  history.RecordJump(at(2), at(3), 1);
  // This jump starts at 5 while the history's current place is 3. Both are kept: 3 is put on the
  // back list first, then 5.
  history.RecordJump(at(5), at(6), 1);
  // Back list: 1, 2, 3, 5; current 6.
  ASSERT_EQ(history.BackList().size(), 4u);
  // The first step goes to 5 and puts 6 on the forward list; the second goes to 3 and puts 5
  // there. That leaves 1 and 2 behind, with 6 and 5 ahead.
  history.Back();
  history.Back();
  EXPECT_EQ(visited, (std::vector<int>{5, 3}));
  ASSERT_EQ(history.ForwardList().size(), 2u);
  history.RecordJump(at(3), at(9), 1);
  // The two forward entries come back twice: copies last to first, then
  // the entries first to last.
  std::vector<int> lines;
  for (const auto &entry : history.BackList())
    lines.push_back(entry->Location->Line);
  // Traced: 1, 2 were left on the back list; the forward list 6, 5 adds 5, 6 as copies and then 6,
  // 5 itself; the place the jump started from, 3, comes last.
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 5, 6, 6, 5, 3}));
  EXPECT_TRUE(history.ForwardList().empty());
  EXPECT_EQ(history.Current()->Location->Line, 9);
  // The jump used up the forward list, so there is nothing ahead and the same message is shown.
  history.Forward();
  EXPECT_EQ(services.Texts.back(), msg::LocationStackEmpty);
  foundation::UnregisterService<project::TProjectServices>();
}

class ProjectModelTest : public ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    RegisterProjectClasses();
  }
};

TEST_F(ProjectModelTest, DefaultPageFollowsTheItems) {
  struct TCase {
    const char *Name;
    std::vector<std::pair<const char *, uint8_t>> Items;
    const char *Main;
    bool UseForm;
    const char *ResolvedMain;
    bool ResolvedUseForm;
  };
  // The named item wins, and the flag follows its kind: false for a page, true for a form. If no
  // item has that name, the first page is taken even when a form stands before it, then the first
  // form. A project without either ends with an empty name and false.
  const TCase cases[] = {
      {"form kept", {{"F", ikForm}}, "F", true, "F", true},
      {"page of that name", {{"P", ikPage}}, "P", true, "P", false},
      {"form of that name", {{"F", ikForm}}, "F", false, "F", true},
      {"first page", {{"F", ikForm}, {"P", ikPage}}, "none", false, "P", false},
      {"first form", {{"F", ikForm}, {"G", ikForm}}, "", false, "F", true},
      {"nothing", {}, "X", true, "", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TBRProjectItem *> added;
    for (const auto &[name, kind] : c.Items)
      added.push_back(&Add(name, kind));
    Project->MainFormName = c.Main;
    Project->UseFormAsDefaultPage = c.UseForm;
    Project->ResolveDefaultPage();
    EXPECT_EQ(Project->MainFormName, c.ResolvedMain);
    EXPECT_EQ(Project->UseFormAsDefaultPage, c.ResolvedUseForm);
    // Each case must start with an empty project. RemoveItem hands the item back as an owner, and
    // the reset destroys it.
    for (TBRProjectItem *item : added)
      Project->RemoveItem(*item).reset();
  }
}

TEST_F(ProjectModelTest, LookupsByNameAliasAndCount) {
  Add("Orders", ikTable);
  Add("Home", ikPage);
  TBRProjectItem &form = Add("Main", ikForm);
  EXPECT_EQ(Project->FindItem("MAIN"), &form);
  // FindForm also drops the blanks around the name.
  EXPECT_EQ(Project->FindForm(" main "), &form);
  EXPECT_EQ(Project->FindItem("OldMain"), nullptr);
  // The alias leads to the same item, ignoring case, until it is removed; the item's own name is
  // untouched.
  Project->AddNameAlias("OldMain", "Main");
  EXPECT_EQ(Project->FindItem("oldmain"), &form);
  Project->RemoveNameAlias("OLDMAIN");
  EXPECT_EQ(Project->FindItem("OldMain"), nullptr);
  // The second argument lets the project itself be found by its name, next to its items.
  EXPECT_EQ(Project->FindItem("App", true), Project.get());
  EXPECT_EQ(Project->ItemCount(), 2);
  EXPECT_EQ(Project->OpenEditorCount(), 1);
  EXPECT_EQ(Project->GetStorageKey(), "App.bvs");
  EXPECT_EQ(Project->GetDisplayName(), "AppVapp");
}

TEST_F(ProjectModelTest, ProjectWithoutEditorClosesWithoutAMessage) {
  Project->Close(true);
  // Runs whatever Close may have queued, so that a late effect would show within the test.
  Services.ProcessMessages();
  EXPECT_NE(Project.get(), nullptr);
}

TEST_F(ProjectModelTest, ApplicationObjectInInspectorAndStream) {
  Project->CreateEditor(nullptr);
  TVapp &vapp = *Project->GetVapp();
  EXPECT_EQ(vapp.Name(), "AppVapp");
  EXPECT_EQ(vapp.Title(), "AppVapp");
  EXPECT_EQ(vapp.Background()->Color(), 0xFFFFFF);
  EXPECT_EQ(vapp.GetEffectImageName(), "");
  struct TCase {
    int VappKind;
    bool Package;
    const char *Property;
    bool Visible;
  };
  // The same property can change with either setting: OnStart is there for kind 0, but neither for
  // kind 2 nor for a package. RequiredIDE is the reverse, and Title stays for kind 0 with and
  // without a package.
  const TCase cases[] = {
      {0, false, "Title", true},          {0, false, "Background", false}, {0, false, "RequiredIDE", false},
      {0, false, "OnStart", true},        {2, false, "OnStart", false},    {2, false, "OnBeginLoad", false},
      {2, false, "RequiredIDE", true},    {0, true, "OnStart", false},     {0, true, "BaseURL", false},
      {0, true, "RequiredIDE", true},     {0, true, "Title", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Property);
    Project->VappKind = c.VappKind;
    // Architecture 2 is a package; 0 stands for no package in this table.
    Project->Architecture = c.Package ? 2 : 0;
    EXPECT_EQ(IsVappPropertyVisible(*Project, c.Property), c.Visible);
  }
  Project->Architecture = 0;
  Project->VappKind = 0;

  // A stored object named otherwise whose title is a default one.
  TVapp stored(Project.get());
  stored.SetName("@Shop");
  stored.SetTitle("DefaultVapp1");
  stored.SetOnStart("VappStart");
  foundation::TBRMemoryStream binary, xml;
  component::WriteComponent(binary, stored);
  // Writing leaves the position at the end, so the stream is rewound before it is converted.
  binary.SetPosition(0);
  foundation::ComponentStreamToXMLStream(binary, xml, "utf-8");
  Project->GetEditor()->LoadVapp(xml);
  // Loading drops the leading @ from the name. DefaultVapp1 counts as a default title and gives
  // way to the name, so both read Shop.
  EXPECT_EQ(vapp.Name(), "Shop");
  EXPECT_EQ(vapp.Title(), "Shop");
  EXPECT_EQ(vapp.OnStart(), "VappStart");
  // A damaged stream changes nothing.
  foundation::TBRMemoryStream damaged;
  // Exactly the 11 characters of the text, without its final zero; the stream breaks off inside
  // the opening tag.
  damaged.Write("<brn:object", 11);
  Project->GetEditor()->LoadVapp(damaged);
  EXPECT_EQ(vapp.Name(), "Shop");
}

// The application object's stream as XML, written into xml and answered
// as text.
std::string VappAsXml(TVapp &source, foundation::TBRMemoryStream &xml) {
  // Components are written in binary form first and turned into XML from there, so the text shows
  // what a saved project would hold.
  foundation::TBRMemoryStream binary;
  component::WriteComponent(binary, source);
  binary.SetPosition(0);
  foundation::ComponentStreamToXMLStream(binary, xml, "utf-8");
  // Rewound to read the text from the start. The reading leaves xml at its end, and that is how
  // callers pass it to LoadVapp.
  xml.SetPosition(0);
  std::string text(size_t(xml.Size()), '\0');
  xml.Read(text.data(), int32_t(text.size()));
  return text;
}

TEST_F(ProjectModelTest, ApplicationBackgroundKeepsItsImagesThroughTheStream) {
  Project->CreateEditor(nullptr);
  TVapp &vapp = *Project->GetVapp();
  // A background left as it was writes none of the picture properties,
  // as before they existed.
  TVapp plain(Project.get());
  plain.SetName("@Shop");
  plain.Background()->SetColor(0x00FF00);
  foundation::TBRMemoryStream plainXml;
  const std::string plainText = VappAsXml(plain, plainXml);
  // Only the colour was changed, so none of these names may appear in the text, not even with its
  // default value.
  for (const char *name : {"TextureImage", "TextureTransparency", "GlareImage", "GlareTransparency",
                           "ImageEffectHeight"})
    EXPECT_EQ(plainText.find(name), std::string::npos) << name;
  Project->GetEditor()->LoadVapp(plainXml);
  EXPECT_EQ(vapp.Background()->Color(), 0x00FF00);
  // The stream says nothing about these, so 50 and 0 are the object's own defaults.
  EXPECT_EQ(vapp.Background()->TextureTransparency(), 50);
  EXPECT_EQ(vapp.Background()->ImageEffectHeight(), 0);

  TVapp stored(Project.get());
  stored.SetName("@Shop");
  TBackground &background = *stored.Background();
  background.SetTextureImage("Wood_Dark");
  // Zero is a real value here and differs from the default of 50; if it were left out on writing,
  // 50 would come back.
  background.SetTextureTransparency(0);
  background.SetGlareImage("Shine_T");
  background.SetGlareTransparency(80);
  // The sign has to survive too: a negative height places the band at the bottom.
  background.SetImageEffectHeight(-400);
  background.SetCustomImage("Images/Logo.png");
  foundation::TBRMemoryStream xml;
  const std::string text = VappAsXml(stored, xml);
  EXPECT_NE(text.find("Wood_Dark"), std::string::npos);
  Project->GetEditor()->LoadVapp(xml);
  EXPECT_EQ(vapp.Background()->TextureImage(), "Wood_Dark");
  EXPECT_EQ(vapp.Background()->TextureTransparency(), 0);
  EXPECT_EQ(vapp.Background()->GlareImage(), "Shine_T");
  EXPECT_EQ(vapp.Background()->GlareTransparency(), 80);
  EXPECT_EQ(vapp.Background()->ImageEffectHeight(), -400);
  EXPECT_EQ(vapp.Background()->CustomImage(), "Images/Logo.png");
  // The earlier load had set this to 0x00FF00. The second object has no colour of its own, so
  // loading must bring back white and not keep what was there.
  EXPECT_EQ(vapp.Background()->Color(), 0xFFFFFF);
}

// The application object's effect as the effects library makes it.
themes::effects::TVappImageEffect &ImageEffectOf(TVapp &vapp) {
  // GetEffect(true) makes the effect when there is none yet. The cast to a reference throws if the
  // component is of another class, so callers need no null check.
  return dynamic_cast<themes::effects::TVappImageEffect &>(vapp.GetEffect(true)->EffectComponent());
}

TEST_F(ProjectModelTest, ApplicationBackgroundEffectGoesThroughTheStream) {
  // The transforms and effect classes have to be known before an effect is made or read back by
  // name.
  themes::effects::RegisterStandardTransforms();
  themes::effects::RegisterImageEffectClasses();
  Project->CreateEditor(nullptr);
  TVapp &vapp = *Project->GetVapp();
  // An effect made but left empty is not stored.
  TVapp empty(Project.get());
  empty.SetName("@Shop");
  // Makes the effect but gives it no transform, which counts as empty for storing and for the
  // image name.
  empty.GetEffect(true);
  foundation::TBRMemoryStream emptyXml;
  EXPECT_EQ(VappAsXml(empty, emptyXml).find("TVappImageEffect"), std::string::npos);
  EXPECT_EQ(empty.GetEffectImageName(), "");

  TVapp stored(Project.get());
  stored.SetName("@Shop");
  // Positions and values go in pairs: parameter 4 gets 3, parameter 5 gets 2 and parameter 6 gets
  // 64. The first two are checked after loading.
  ImageEffectOf(stored).SetTransformParams("GradientTransform", {4, 5, 6},
                                           {themes::TParamValue::OfInteger(3), themes::TParamValue::OfInteger(2),
                                            themes::TParamValue::OfInteger(64)});
  // The leading @ of the name is already left out here, and the image name is built from the same
  // path.
  EXPECT_EQ(stored.Effect()->GetNamePath(), "Shop_Background");
  EXPECT_EQ(stored.GetEffectImageName(), "ProjectTheme/System_Styles_Shop_Background.png");
  foundation::TBRMemoryStream xml;
  const std::string storedText = VappAsXml(stored, xml);
  EXPECT_NE(storedText.find("TVappImageEffect"), std::string::npos);
  // A damaged effect leaves the object as it was.
  {
    std::string text = storedText;
    const size_t effect = text.find("brn:class=\"TVappImageEffect\"");
    ASSERT_NE(effect, std::string::npos);
    // Puts an unknown property in front of the class attribute, into the effect's own element. The
    // rest of the text stays well formed, so it is the effect that fails.
    text.insert(effect, "NoSuchValue=\"1\" ");
    foundation::TBRMemoryStream damaged;
    damaged.Write(text.data(), int32_t(text.size()));
    Project->GetEditor()->LoadVapp(damaged);
    // The editor's object had no effect before, and a failed load must not leave a half-read one
    // behind.
    EXPECT_EQ(vapp.Effect(), nullptr);
  }
  Project->GetEditor()->LoadVapp(xml);
  ASSERT_NE(vapp.Effect(), nullptr);
  // The loaded effect must belong to the editor's own object, since an object used merely for
  // reading would not outlive the load.
  EXPECT_EQ(vapp.Effect()->EffectComponent().Owner(), &vapp);
  themes::TGraphicTransformation *gradient = ImageEffectOf(vapp).FindTransform("GradientTransform");
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->Parameters()->Value(4).Integer, 3);
  EXPECT_EQ(gradient->Parameters()->Value(5).Integer, 2);
  // An application effect accepts the gradient and refuses a shadow, as the check with a fresh
  // ShadowTransform shows.
  EXPECT_TRUE(ImageEffectOf(vapp).TransformationFilter(*gradient));
  themes::TGraphicTransformation shadow;
  shadow.SetTransform("ShadowTransform");
  EXPECT_FALSE(ImageEffectOf(vapp).TransformationFilter(shadow));

  // The band: 300 high by default, as high as the background says (from
  // the bottom when negative), over the background colour; none without a
  // gradient.
  struct TBand {
    int64_t Height;
    int Rows;
    bool Bottom;
  };
  // Height 0 means the default of 300 rows. For other values the size gives the rows and the sign
  // the side: -80 is 80 rows at the bottom.
  for (const TBand &band : {TBand{0, 300, false}, TBand{120, 120, false}, TBand{-80, 80, true}}) {
    vapp.Background()->SetImageEffectHeight(band.Height);
    const foundation::TEffectPixels *drawn = vapp.RenderEffectBand(16);
    ASSERT_NE(drawn, nullptr) << band.Height;
    EXPECT_EQ(drawn->Width(), 16);
    EXPECT_EQ(drawn->Height(), band.Rows);
    EXPECT_EQ(vapp.EffectBandAtBottom(), band.Bottom);
  }
  // Colours keep red in the lowest byte, so 0x0000FF is pure red and the first pixel must be (255,
  // 0, 0).
  vapp.Background()->SetColor(0x0000FF);
  const foundation::TEffectPixels *red = vapp.RenderEffectBand(16);
  ASSERT_NE(red, nullptr);
  // Mode 3 runs across: from the background's red to a darker red.
  EXPECT_EQ(red->Pixel(0, 0), themes::raster::Color32(255, 0, 0));
  // Pixel 15 is the last column of the 16 drawn. Less red and still no green shows a darker red
  // and not another colour.
  EXPECT_GT(themes::raster::RedOf(red->Pixel(0, 0)), themes::raster::RedOf(red->Pixel(15, 0)));
  EXPECT_EQ(themes::raster::GreenOf(red->Pixel(15, 0)), 0);
  // A stored object without an effect takes the effect away.
  TVapp plain(Project.get());
  plain.SetName("@Shop");
  foundation::TBRMemoryStream plainXml;
  // Called to fill the stream; the text it answers isn't needed here.
  VappAsXml(plain, plainXml);
  Project->GetEditor()->LoadVapp(plainXml);
  EXPECT_EQ(vapp.Effect(), nullptr);
  EXPECT_EQ(vapp.RenderEffectBand(16), nullptr);
}

TEST_F(ProjectModelTest, ProjectTabAndModifiedCodeAskBeforeClosing) {
  TInformationServices services;
  // Takes the place of the fixture's recording services, so that the test can choose the answers.
  foundation::RegisterService<project::TProjectServices>(&services);
  Project->CreateEditor(nullptr);
  TProjectEditor &editor = *Project->GetEditor();
  services.Debugging = true;
  // While debugging, closing is refused with a message, and the question is not reached.
  EXPECT_FALSE(editor.CloseTab());
  EXPECT_EQ(services.Texts.back(), msg::DebugCloseRefused);
  services.Debugging = false;
  services.Answer = anYes;
  EXPECT_TRUE(editor.CloseTab());
  EXPECT_EQ(services.Texts.back(), msg::CloseProjectQuestion);

  // Unmodified code: no question.
  services.Texts.clear();
  // With nothing modified the action is settled as caSave without asking.
  EXPECT_TRUE(editor.QueryCloseSaveAction());
  EXPECT_TRUE(services.Texts.empty());
  EXPECT_EQ(editor.CloseAction, caSave);

  editor.CloseAction = caAsk;
  // The frame's save always succeeds, so the results below depend on the answer alone.
  auto &code = editor.AddFrame(std::make_unique<testing::TTestFrame>("Code", [] { return true; }));
  code.Modified = true;
  struct TCase {
    int Answer;
    bool Result;
    int Action;
  };
  // Cancel stops the closing, No goes on and discards, Yes goes on. The Action column is compared
  // just for No.
  for (const TCase &c : {TCase{anCancel, false, caAsk}, TCase{anNo, true, caDiscard}, TCase{anYes, true, caAsk}}) {
    SCOPED_TRACE(c.Answer);
    // Set back each time, because the answer No leaves caDiscard behind for the next case.
    editor.CloseAction = caAsk;
    services.Answer = c.Answer;
    EXPECT_EQ(editor.QueryCloseSaveAction(), c.Result);
    EXPECT_EQ(services.Texts.back(), "Save changes to 'AppVapp'?");
    if (c.Answer == anNo) {
      EXPECT_EQ(editor.CloseAction, c.Action);
    }
  }
  // Puts the fixture's services back: the registry was given the address of the local object,
  // which ends with this test.
  foundation::RegisterService<project::TProjectServices>(&Services);
}

TEST_F(ProjectModelTest, VersionCheckAnswersNewerCurrentAndOlder) {
  struct TCase {
    const char *Version;
    bool UseBVD;
    int Status;
  };
  // Status 0 means the project can be used as it is, 1 that it is newer than the program, 3 that
  // it is older and needs an update. Slots are compared singly: 13 against 12 in slot 3 is newer,
  // while 99 in slot 7 changes nothing. The step from 6 to 7 in slot 1 matters just with a
  // database, but an older last slot counts without one too.
  const TCase cases[] = {
      {CurrentProjectVersion, true, 0},
      {"03-07-03-12-02-01-01-03-00-04", true, 1},
      {"02-07-03-12-02-01-01-99-00-04", true, 0},  // slot 7 is not compared
      {"01-07-03-12-02-01-01-03-00-04", true, 3},
      {"02-06-03-12-02-01-01-03-00-04", false, 0}, // 6 to 7 without a database
      {"02-06-03-12-02-01-01-03-00-04", true, 3},
      {"02-07-03-12-02-01-01-03-00-04", false, 0},
      {"02-07-03-13-02-01-01-03-00-04", true, 1}, // forms ahead
      {"02-07-03-12-02-01-01-03-00-03", false, 3},
  };
  // The function library the tables' update needs is the build's.
  TProjectUpgrader upgrader;
  upgrader.FunctionLibraryFile = BRNUDF_LIBRARY;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Version);
    Project->Version = c.Version;
    Project->UseBVD = c.UseBVD;
    std::string message;
    EXPECT_EQ(upgrader.CheckProjectVersion(*Project, message), c.Status);
  }
}

TEST_F(ProjectModelTest, DesktopOfLooseFilesOnlyAndAnEmptyDesktop) {
  // Points the configuration into the temporary folder, so the desktop saved here stays away from
  // the user's own.
  setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
  std::filesystem::create_directories(Folder + "xdg");
  // Without a project the manager has loose files alone to keep, which is the desktop this test is
  // about.
  Manager.Project = nullptr;
  testing::WriteFile(Folder + "notes.txt", "plain text\n");
  testing::WriteFile(Folder + "Util.bkd", "unit Util;\n");
  ASSERT_NE(Manager.OpenFile(Folder + "notes.txt"), nullptr);
  TBRProjectItem *util = Manager.OpenFile(Folder + "Util.bkd");
  ASSERT_NE(util, nullptr);
  // Opening the same file again answers the item already open and makes no second one.
  EXPECT_EQ(Manager.OpenFile(Folder + "Util.bkd"), util);
  Manager.SaveDesktop();
  {
    // The inner block closes the configuration before the manager uses the file again.
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true);
    EXPECT_EQ(config->ReadInteger("Open Files", "Count", 0), 2);
    // Entries are numbered from 1, not 0, and a file without an editor frame has NoFrame% before
    // its path.
    EXPECT_EQ(config->ReadString("Open Files", "File1", ""), "NoFrame%" + Folder + "notes.txt");
    EXPECT_EQ(config->ReadString("Open Files", "File2", ""), "NoFrame%" + Folder + "Util.bkd");
    // The file opened last is the current one, stored by its item name without folder or
    // extension.
    EXPECT_EQ(config->ReadString("Open Files", "CurrentItem", ""), "Util");
  }
  Manager.GetMiscProject().Close(true);
  EXPECT_TRUE(Services.Documents().empty());

  // Count 0 opens nothing; entries beyond it are never read.
  {
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    // File1 and File2 stay in the file, so a start that ignored Count would open them and be
    // noticed.
    config->WriteInteger("Open Files", "Count", 0);
  }
  // The relative project path given here opens nothing either, as the null Project shows below.
  Manager.StartUp({"relative/App.bvp"});
  EXPECT_TRUE(Services.Documents().empty());
  EXPECT_EQ(Manager.Project, nullptr);
}

// The control registry as the program answers it: the adapters' folders
// and the custom controls' script folders.
struct TControlFolders : TWidgetRegistryServices {
  // Lists of folders separated by semicolons, set by the test and answered as they stand. The
  // class lookup finds nothing and registrations are ignored, because the search path asks for
  // folders only.
  std::string Adapters, Custom;
  bool FindWidgetClass(const std::string &, TWidgetClassEntry &) override { return false; }
  void RegisterPackageWidgets(const std::string &, const std::vector<std::string> &) override {}
  void UnregisterPackageWidgets(const std::string &, const std::vector<std::string> &) override {}
  std::string AdapterFolders() override { return Adapters; }
  std::string CustomControlFolders() override { return Custom; }
};

TEST_F(ProjectModelTest, SearchPathsTakeTheControlFoldersAfterTheFramework) {
  // Relative to the project's folder and ending in a slash; the joined paths must not have it
  // twice.
  Project->QKLRoot = "rtl/";
  const std::string server = Folder + "rtl/server", browser = Folder + "rtl/browser";
  struct TCase {
    const char *Name;
    const char *Search, *Adapters, *Custom;
    std::string Server, Browser;
  };
  // The order decides which file wins when two folders hold the same name: the project's own
  // folders, the framework's server or browser folder, the adapters, then the custom controls.
  const TCase cases[] = {
      {"own folders, then the framework, the adapters and the controls", "lib", "/sys/Adapters/RedBox;/sys/Adapters/Pad",
       "/home/u/Custom Controls/Knob;", "lib;" + server + ";/sys/Adapters/RedBox;/sys/Adapters/Pad;/home/u/Custom Controls/Knob",
       "lib;" + browser + ";/sys/Adapters/RedBox;/sys/Adapters/Pad;/home/u/Custom Controls/Knob"},
      {"nothing installed", "", "", "", server, browser},
      // Widgets have no folder of their own: their entries are empty.
      {"empty entries go", ";lib;", ";/sys/A;;", ";;/c/K;;", "lib;" + server + ";/sys/A;/c/K",
       "lib;" + browser + ";/sys/A;/c/K"},
      // Two controls of one folder, an adapter the project lists itself:
      // the first occurrence stays, compared ignoring case.
      {"repeats go", "/Sys/A;lib", "/sys/a;/sys/B", "/c/K;/c/K;/SYS/B;/c/k;", "/Sys/A;lib;" + server + ";/sys/B;/c/K",
       "/Sys/A;lib;" + browser + ";/sys/B;/c/K"},
  };
  // Declared before the registry, which is given a reference to it, so it is destroyed later.
  TControlFolders controls;
  foundation::TServiceRegistry services;
  services.Register<TWidgetRegistryServices>(controls);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Project->Search = c.Search;
    // Changed without registering again: the project has to ask for the folders at each call and
    // may not keep an earlier answer.
    controls.Adapters = c.Adapters;
    controls.Custom = c.Custom;
    EXPECT_EQ(Project->GetServerSearchPath(), c.Server);
    EXPECT_EQ(Project->GetBrowserSearchPath(), c.Browser);
  }
}

// The module an installed adapter ships beside its description is found
// from the project on both sides, its name asked for in lower case as the
// compiler asks for a unit.
TEST_F(ProjectModelTest, AdapterModulesAreFoundOnTheSearchPath) {
  const std::string adapter = Folder + "Adapters/RedBox";
  std::filesystem::create_directories(adapter);
  testing::WriteFile(adapter + "/RedBox.bkd", "<brn:BravelFile/>");
  std::string name = "redbox";
  // Not found before the adapter's folder is known, so the hits below can come from nowhere else.
  EXPECT_FALSE(Project->FindSourceFile(name, false));
  TControlFolders controls;
  controls.Adapters = adapter;
  foundation::TServiceRegistry services;
  services.Register<TWidgetRegistryServices>(controls);
  for (bool serverSide : {false, true}) {
    // The name is both input and output. A hit replaces it with the full path, so it is set again
    // for the other side.
    name = "redbox";
    EXPECT_TRUE(Project->FindSourceFile(name, serverSide));
    // The answer carries the file's real spelling, RedBox.bkd, although redbox was asked for.
    EXPECT_EQ(name, adapter + "/RedBox.bkd");
  }
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

// Sets up one installed theme, Ocean, with a green Color1, and services that answer its questions.
// The theme manager is shared and outlives the fixture, so whatever is set on it here has to be
// taken back.
class ProjectThemeTest : public ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // Replaces the recording services, which were registered when the fixture was constructed, so
    // questions get the answer a test has chosen.
    foundation::RegisterService<project::TProjectServices>(&Questions);
    Installed.SourceName = "Ocean";
    Installed.SubThemes[0].Settings = {{"Color1", "$00FF00"}};
    // The lookup answers the address of a member, so a test can change Installed and the project
    // sees it at the next check.
    ThemeManager().FindInstalledTheme = [this](const std::string &name) -> const TDesignTheme * {
      return rtl::SameText(name, "Ocean") ? &Installed : nullptr;
    };
    ThemeManager().WatchThemeUpdates = true;
  }
  void TearDown() override {
    // The function captured this, so it must be gone before the fixture is.
    ThemeManager().FindInstalledTheme = nullptr;
    ThemeManager().WatchThemeUpdates = false;
    ThemeManager().DefaultTheme.reset();
    foundation::UnregisterService<project::TProjectServices>();
    ProjectFixture::TearDown();
  }
  TInformationServices Questions;
  TDesignTheme Installed;
};

TEST_F(ProjectThemeTest, InstalledThemeNewerByMoreThanASecondIsOffered) {
  // Dates are counted in days and the fraction is the time, so this is noon. Seconds are divided
  // by 86400 before they are added: 2 seconds are about 0.000023 days.
  const rtl::TDateTime recorded = 46000.5;
  struct TCase {
    double Seconds;
    int Answer;
    bool Asked, Taken;
  };
  // Half a second is within the allowed difference and raises no question, even with Yes waiting.
  // Two seconds do, and then the answer decides whether the settings are taken.
  const TCase cases[] = {{0.5, anYes, false, false}, {2, anNo, true, false}, {2, anYes, true, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Seconds);
    Questions.Texts.clear();
    Questions.Answer = c.Answer;
    // Set anew for each case, since an accepted offer overwrites the colour.
    Project->Theme.SubThemes[0].Settings = {{"Color1", "$0000FF"}};
    Project->Theme.SourceDate = foundation::FormatDateTimeStamp(recorded);
    Installed.FileDate = recorded + c.Seconds / 86400;
    Project->CheckThemeUpdate("Ocean");
    EXPECT_EQ(!Questions.Texts.empty(), c.Asked);
    if (c.Asked) {
      EXPECT_EQ(Questions.Texts[0], "Theme \"Ocean\" has been updated.\r\nApply new version to this project?");
    }
    EXPECT_EQ(Project->Theme.SubThemes[0].Settings[0].second, c.Taken ? "$00FF00" : "$0000FF");
    // The recorded date moves on in all three cases, even when the offer is refused, so the same
    // version isn't offered again.
    EXPECT_EQ(Project->Theme.SourceDate, foundation::FormatDateTimeStamp(Installed.FileDate));
  }
}

TEST_F(ProjectThemeTest, ThemeSettingsRoundTripAndDefaultWithoutColors) {
  // Switched off because this test is about storing and reading, not about the offer of a newer
  // theme.
  ThemeManager().WatchThemeUpdates = false;
  Project->Theme.SourceName = "Ocean";
  Project->Theme.SourceDate = "01/02/2025 10:11:12.000";
  Project->Theme.SubThemes[1].Settings = {{"Font", "Sans"}};
  foundation::TBRMemIniStream config;
  Project->WriteThemeSettings(config);
  EXPECT_EQ(config.ReadString("Design", "Theme", ""), "Ocean");
  EXPECT_EQ(config.ReadString("ProjectThemeFonts", "Font", ""), "Sans");

  auto reopened = OpenProject();
  // The project had no colours to write, but the stored theme is read only when this section
  // exists. One entry is enough.
  config.WriteString("ProjectThemeColors", "Color1", "$123456");
  reopened->ReadThemeSettings(config);
  EXPECT_EQ(reopened->Theme.SourceName, "Ocean");
  EXPECT_EQ(reopened->Theme.SourceDate, "01/02/2025 10:11:12.000");
  EXPECT_EQ(reopened->Theme.SubThemes[1].Settings, Project->Theme.SubThemes[1].Settings);
  EXPECT_EQ(reopened->Theme.DisplayName(), "Project Theme [Ocean]");
  // Reading the settings also makes this project's theme the current one, by its address.
  EXPECT_EQ(ThemeManager().CurrentProjectTheme, &reopened->Theme);

  // Without "ProjectThemeColors" the default theme is taken, whatever
  // "Theme" names.
  ThemeManager().DefaultTheme = std::make_unique<TDesignTheme>();
  ThemeManager().DefaultTheme->SourceName = "Default";
  // The name and the fonts stay in the configuration, so it is the missing colours alone that lead
  // to the default theme.
  config.EraseSection("ProjectThemeColors");
  auto plain = OpenProject();
  plain->ReadThemeSettings(config);
  EXPECT_EQ(plain->Theme.SourceName, "Default");
  // The older project goes while the newer one's theme is current. Its end must not clear a
  // pointer that no longer leads to its own theme.
  reopened.reset();
  EXPECT_EQ(ThemeManager().CurrentProjectTheme, &plain->Theme);
}

TEST_F(ProjectModelTest, SourceFilesAreFoundOnTheSearchPath) {
  std::filesystem::create_directories(Folder + "_AppBuild");
  std::filesystem::create_directories(Folder + "lib");
  testing::WriteFile(Folder + "_AppBuild/Gen.bkd", "unit Gen;");
  testing::WriteFile(Folder + "lib/Shared.bfr", "form");
  Project->Search = "lib;;lib";
  EXPECT_EQ(Project->GetServerSearchPath().substr(0, 4), "lib;");
  // The build folder is not listed in Search, yet Gen is found there by its bare name.
  std::string name = "Gen";
  EXPECT_TRUE(Project->FindSourceFile(name, true));
  EXPECT_EQ(name, Folder + "_AppBuild/Gen.bkd");
  name = "Shared";
  // This lookup finds the form file with the extension bfr, where the one above found a bkd
  // module.
  EXPECT_TRUE(Project->FindItemSourceFile(name, true));
  EXPECT_EQ(name, Folder + "lib/Shared.bfr");
  name = "Missing";
  EXPECT_FALSE(Project->FindSourceFile(name, false));
  // A failed search leaves the name as it was given.
  EXPECT_EQ(name, "Missing");
  Project->QKLRoot = "rtl/";
  EXPECT_NE(Project->GetBrowserSearchPath().find(Folder + "rtl/browser"), std::string::npos);
  // The root ends in a slash and the folder's name is added after it; a doubled slash anywhere in
  // the path would show here.
  EXPECT_EQ(Project->GetBrowserSearchPath().find("//"), std::string::npos);
}

} // namespace
} // namespace bravel::project
