// The deployment wizard's lists and texts as tables of cases, and the file
// synchronisation dialog offscreen: actions changed in place, refused ones
// with one error box each.
#include "deploy/gui/DeploymentSyncManager.h"
#include "deploy/gui/DeploymentWizard.h"
#include "deploy/gui/Messages.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gui/MessageDialogs.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Format.h"
#include "platform/windowing/tests/OffscreenApplication.h"

namespace bravel::deploy::gui {
namespace {

using foundation::testing::TScopedEnv;
using foundation::testing::TScratchFolder;

// Checks the wizard's pure functions by comparing their results with tables of expected lists,
// texts and step sets, then drives the synchronisation dialog through its own list widget. The
// table tests need no project and no dialog; a row's trace or message names the case that failed.
// The dialog tests share a fixture whose four records live in the deployment data, so a test can
// act on the dialog and read the outcome both from the visible rows and from the records behind
// them. Message boxes are answered by a script, which collects their texts for the assertions.
void Fill(rtl::TStringList &list, const std::vector<const char *> &entries) {
  for (const char *entry : entries)
    list.Add(entry);
}

TEST(DeploymentWizardLists, ModesAndGradesFollowWhatTheRegionOffers) {
  using TList = std::vector<std::string>;
  struct TCase {
    const char *Name;
    std::vector<const char *> Locations;
    std::string Region;
    TList Modes;
    TList ProductionGrades;
    TList DevelopmentGrades;
  };
  // An entry is a location, a bar and its comma-separated grades. Standard brings both Development
  // and Production, while Business and Plus bring Production alone, so the third row expects
  // Unavailable for Development. That row also pins the clean-up: "business" comes back as
  // "Business" and " Plus " without its spaces, and the American Standard must not leak into
  // Europe. Demonstration by itself yields no mode.
  const std::vector<TCase> cases = {
      {"only Demonstration: nothing is available", {"Europe|Demonstration"}, "Europe", {"Unavailable"},
       {"Unavailable"}, {"Unavailable"}},
      {"Standard and Demonstration", {"Europe|Standard,Demonstration"}, "Europe",
       {"Development", "Production", "Demonstration"}, {"Standard"}, {"Standard"}},
      {"grades of every location of the region, without regard to case",
       {"EUROPE West|business", "Europe North| Plus ", "America|Standard"}, "Europe", {"Production"},
       {"Business", "Plus"}, {"Unavailable"}},
      {"a region no location begins with", {"Europe|Standard"}, "Asia", {"Unavailable"},
       {"Unavailable"}, {"Unavailable"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    rtl::TStringList locations;
    Fill(locations, c.Locations);
    EXPECT_EQ(RegionModes(locations, c.Region), c.Modes);
    EXPECT_EQ(RegionGrades(locations, c.Region, "Production"), c.ProductionGrades);
    EXPECT_EQ(RegionGrades(locations, c.Region, "Development"), c.DevelopmentGrades);
  }
  rtl::TStringList two;
  Fill(two, {"Europe|Standard", "Asia"});
  // An entry without a bar, such as "Asia", is a region as a whole.
  EXPECT_EQ(LocationRegions(two), (TList{"Europe", "Asia"}));
}

TEST(DeploymentWizardLists, ANewSitesProposalsCountTheProjectsSites) {
  foundation::TSerializablePtr<TADS_DeploymentOptions> source =
      foundation::TSerializable::Create<TADS_DeploymentOptions>();
  for (const char *project : {"Shop", "shop", "Blog"}) {
    TADS_NodeAllocation *node = source->Nodes.AddItem();
    node->ProjectName = project;
    node->NodeID = std::string("N-") + project;
  }
  // A closed-down site is not counted.
  TADS_NodeAllocation *gone = source->Nodes.AddItem();
  gone->ProjectName = "Shop";
  // Were this site counted, the number proposed for Shop below would be 3 instead of 2.
  gone->IsDeallocated = true;
  TDeploymentServerOptions options(*source, "bravelspace.net");
  // A project with no site yet, like Wiki, gets no number at all, and neither does any project
  // when there are no options to count in. The description carries the number in brackets, the
  // subdomain after a hyphen.
  EXPECT_EQ(ProposedDescription(&options, "Shop", "BravelSpace"), "Shop (2) on BravelSpace");
  EXPECT_EQ(ProposedDescription(&options, "Wiki", "Server 1"), "Wiki on Server 1");
  EXPECT_EQ(ProposedDescription(nullptr, "Shop", "BravelSpace"), "Shop on BravelSpace");
  EXPECT_EQ(ProposedSubdomain(&options, "Shop"), "Shop-2");
  EXPECT_EQ(ProposedSubdomain(&options, "Wiki"), "Wiki");
}

TEST(DeploymentWizardFinish, TicksFollowTheActionsSteps) {
  struct TCase {
    uint8_t Action;
    bool Database;
    std::vector<int> Shown;
    TStepSet Steps;
  };
  // For action 1 a database adds tick 4 and steps 9 and 10; without one both disappear together.
  // Action 2 keeps its single tick 2 even with a database.
  const std::vector<TCase> cases = {
      {0, false, {0, 1, 3, 5}, Steps(3, 4, 5, 7, 8, 12)},
      {1, true, {0, 1, 3, 4, 5}, Steps(3, 5, 6, 7, 8, 9, 10, 12)},
      {1, false, {0, 1, 3, 5}, Steps(3, 5, 6, 7, 8, 12)},
      {2, true, {2}, Steps(5, 14)},
  };
  for (const TCase &c : cases) {
    // The cast makes the trace print a number, since a uint8_t would be streamed as a character.
    SCOPED_TRACE(int(c.Action));
    const TFinishTicks ticks = FinishTicksOf(c.Action, c.Database);
    EXPECT_EQ(ticks.Shown, c.Shown);
    EXPECT_EQ(ticks.Steps, c.Steps);
  }
  // The current tick and the ticks done as a launch and an update go on.
  EXPECT_EQ(CurrentTickAt(0, 3), 0);
  EXPECT_EQ(CurrentTickAt(0, 5), 1);
  EXPECT_EQ(CurrentTickAt(0, 8), 3);
  EXPECT_EQ(CurrentTickAt(0, 12), 5);
  EXPECT_EQ(CurrentTickAt(1, 9), 4);
  EXPECT_EQ(CurrentTickAt(2, 14), 2);
  // A tick can be current and done at once: at step 8 of action 0, tick 3 is the current one and
  // already counts as done, but at step 7 it does not. Tick 4 of action 1 is current at step 9 and
  // done only from step 10.
  EXPECT_FALSE(TickDoneAt(0, 3, 7));
  EXPECT_TRUE(TickDoneAt(0, 3, 8));
  EXPECT_FALSE(TickDoneAt(1, 4, 9));
  EXPECT_TRUE(TickDoneAt(1, 4, 10));
  EXPECT_FALSE(TickDoneAt(2, 2, 14));
}

TEST(DeploymentWizardFinish, StatusSuffixesAndTheFailuresTexts) {
  struct TCase {
    int Step;
    const char *Status;
    const char *Suffix;
  };
  // Step 8 shows nothing but a percentage, in brackets, and drops other statuses. The other steps
  // here append the status after a comma and add three dots, unless it ends in dots already, as
  // "Connecting.." does.
  const std::vector<TCase> cases = {
      {8, "37%", " (37%)"},  {8, "Packing", ""},           {3, "Compilation", ", Compilation..."},
      {3, "", "..."},        {5, "Connecting..", ", Connecting.."},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(TickSuffix(c.Step, c.Status), c.Suffix) << c.Step << " " << c.Status;
  EXPECT_EQ(FailureSummary("Disk full", ""), "Your Site was not Launched.\r\n\r\n\r\nDisk full");
  // A non-empty second text means the launch itself worked and just the start failed, so the first
  // text is not shown.
  EXPECT_EQ(FailureSummary("ignored", "No start"),
            "Your Site was Launched Successfully.\r\nYour Site could not be started.\r\n\r\n\r\nNo start");
  // The log entry has to stay on one line: the run of line breaks in the middle becomes a single
  // space and the trailing one vanishes.
  EXPECT_EQ(FailureLogLine("The following error occurred:\r\n\r\nDisk full\r\n", ""),
            "<Deployment Waizrd> The following error occurred: Disk full");
}

TEST(DeploymentWizardLists, ServerLogNamesBecomePlainFilesOfTheDeploymentFolder) {
  // What follows the last slash or backslash is kept, and a name with nothing usable left, such as
  // "..", becomes "server.log". In the last row the NUL, the semicolon, the dollar sign and the
  // bar each turn into an underscore; its length of 21 is given because a plain literal would end
  // at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Mar 5, 2009 access.log", "Mar 5, 2009 access.log"},
      {"../../x", "x"},
      {"logs/2009/vapp.log", "vapp.log"},
      {"..\\evil.log", "evil.log"},
      {"..", "server.log"},
      {"", "server.log"},
      {std::string("a\0b;rm -rf $HOME|.log", 21), "a_b_rm -rf _HOME_.log"},
  };
  for (const auto &[name, safe] : cases)
    EXPECT_EQ(SafeLocalName(name), safe) << name;
}

// A project of a scratch folder for the data the dialog works on.
class SyncManager : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the project and its data are made, so that whatever they look up under this
    // variable lands in the scratch folder.
    Home.Set("XDG_DATA_HOME", (Scratch / "home").c_str());
    Project = std::make_unique<TPlainDeploymentProject>(Scratch / "Shop.bvp");
    Data = std::make_unique<TDeploymentData>(*Project, TDeploymentSettings{});
    Local = std::make_unique<TResourceFileAttributes>(".\\local.txt", false, "aa");
    Server = std::make_unique<TResourceFileAttributes>(".\\server.txt", false, "bb");
    Both = std::make_unique<TResourceFileAttributes>(".\\both.txt", false, "cc");
    // The third argument is the server's file and the fourth the local one: an upload has no
    // server file and a delete no local file, which is what the refusals below depend on. The
    // records hold plain pointers to attributes owned by the fixture.
    Data->SyncActions.push_back(std::make_unique<TResourceFileMacro>(saUpload, "", nullptr, Local.get()));
    Data->SyncActions.push_back(std::make_unique<TResourceFileMacro>(saDelete, "", Server.get(), nullptr));
    Data->SyncActions.push_back(std::make_unique<TResourceFileMacro>(saDelta, "", Both.get(), Both.get()));
    Data->SyncActions.push_back(std::make_unique<TResourceFileMacro>(saNone, "", Both.get(), Both.get()));
    // Answers each box with OK at once, as nobody is there to press a button, and keeps its text.
    foundation::gui::SetDialogScript([this](foundation::gui::TDialogRequest &request) {
      Boxes.push_back(request.Text);
      return foundation::gui::mrOk;
    });
  }
  // The script captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { foundation::gui::SetDialogScript({}); }
  std::vector<std::string> Actions(TDeploymentSyncManager &dialog) {
    std::vector<std::string> rows;
    for (int i = 0; i < dialog.List().topLevelItemCount(); ++i)
      rows.push_back(dialog.List().topLevelItem(i)->text(0).toStdString() + ":" +
                     dialog.List().topLevelItem(i)->text(3).toStdString());
    return rows;
  }

  TScratchFolder Scratch;
  TScopedEnv Home;
  std::unique_ptr<TPlainDeploymentProject> Project;
  std::unique_ptr<TDeploymentData> Data;
  std::unique_ptr<TResourceFileAttributes> Local, Server, Both;
  std::vector<std::string> Boxes;
};

TEST_F(SyncManager, UploadOverMixedItemsRefusesEachOneWithoutALocalFile) {
  TDeploymentSyncManager dialog(nullptr, *Data);
  // The delta shows as what it is not: neither upload nor delete.
  EXPECT_EQ(Actions(dialog),
            (std::vector<std::string>{".\\local.txt:upload", ".\\server.txt:delete", ".\\both.txt:none"}));
  dialog.List().selectAll();
  // The selection spans three rows and one refusal does not stop the others: the server-only file
  // keeps its delete while the delta behind it is still changed.
  dialog.SetAction(saUpload);
  EXPECT_EQ(Boxes, std::vector<std::string>{rtl::Format(messages::CannotUpload, std::string(".\\server.txt"))});
  EXPECT_EQ(Data->SyncActions[1]->Action, saDelete);
  // The delta is now sent whole.
  EXPECT_EQ(Data->SyncActions[2]->Action, saUpload);
  Boxes.clear();
  // The rows are still selected from before, so the same three items are tried again, and this
  // time the local-only file is the one refused.
  dialog.SetAction(saDelete);
  EXPECT_EQ(Boxes, std::vector<std::string>{rtl::Format(messages::CannotDelete, std::string(".\\local.txt"))});
  EXPECT_EQ(Data->SyncActions[2]->Action, saDelete);
}

TEST_F(SyncManager, NoneRemovesTheItemsFromTheListButKeepsTheirRecords) {
  TDeploymentSyncManager dialog(nullptr, *Data);
  dialog.List().topLevelItem(0)->setSelected(true);
  dialog.SetAction(saNone);
  EXPECT_EQ(Actions(dialog), (std::vector<std::string>{".\\server.txt:delete", ".\\both.txt:none"}));
  EXPECT_EQ(Data->SyncActions.size(), 4u);
  EXPECT_EQ(Data->SyncActions[0]->Action, saNone);
  dialog.ShowAllFiles().setChecked(true);
  // The rows follow the order of the records. "both.txt" appears twice because the delta also
  // reads as "none", next to the record whose action really is none.
  EXPECT_EQ(Actions(dialog), (std::vector<std::string>{".\\local.txt:none", ".\\server.txt:delete",
                                                       ".\\both.txt:none", ".\\both.txt:none"}));
  EXPECT_TRUE(Boxes.empty());
}

} // namespace
} // namespace bravel::deploy::gui
