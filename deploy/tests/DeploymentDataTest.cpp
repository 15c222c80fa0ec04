// The deployment data without a network: the space check, the account's
// servers and nodes, progress, the error log, the direct-deployment
// question, the space-name rules, the bytes of the update package, the
// names and checksums a node may report, and the transfer's local rules.
#include "deploy/AgentTransfer.h"
#include "deploy/DeploymentThread.h"
#include "deploy/FileSynchronization.h"
#include "deploy/Messages.h"

#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace bravel::deploy {
namespace {

using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::TScopedEnv;
using foundation::testing::WriteTextFile;

// The list in options owns the new node; the returned pointer is for setting or comparing it. All
// nodes made here share one address, which the counting by address below relies on.
TADS_NodeAllocation *AddNode(TADS_DeploymentOptions &options, const std::string &id, const std::string &project,
                             const std::string &domain, const std::string &description, bool deallocated = false) {
  TADS_NodeAllocation *node = options.Nodes.AddItem();
  node->NodeID = id;
  node->ProjectName = project;
  node->DomainName = domain;
  node->Description = description;
  node->IsDeallocated = deallocated;
  node->IPAddress = "192.0.2.1";
  return node;
}

// The constructor empties the source's node and server lists and keeps the same objects, so
// pointers obtained before it stay usable. The four nodes cover the cases that matter: N-1 has no
// description, N-2 no project, N-3 is deallocated, and N-4 differs in letter case and has a domain
// ending in a dot.
TEST(DeploymentServerOptions, TakesTheRecordsOverSortedAndFindsOnlyUsableNodes) {
  foundation::TSerializablePtr<TADS_DeploymentOptions> source =
      foundation::TSerializable::Create<TADS_DeploymentOptions>();
  AddNode(*source, "N-1", "Shop", "shop.ada.bravelspace.net", "");
  AddNode(*source, "N-2", "", "blog.ada.bravelspace.net", "A blog");
  AddNode(*source, "N-3", "shop", "old.ada.bravelspace.net", "Old shop", true);
  AddNode(*source, "N-4", "SHOP", "www.example.org.", "Beta shop");
  TADS_ServerAllocation *server = source->Servers.AddItem();
  server->ServerName = "zeta";
  server->DomainName = "Agent1.Example";
  source->Servers.AddItem()->IPAddress = "192.0.2.9";
  source->Locations.Add("Europe");
  source->NodesAssetCount = "0|0|0|0|1";

  TDeploymentServerOptions options(*source, "bravelspace.net");
  EXPECT_EQ(source->Nodes.Count(), 0);
  EXPECT_EQ(source->Servers.Count(), 0);
  ASSERT_EQ(options.Nodes.size(), 4u);
  std::vector<std::string> order;
  for (const auto &node : options.Nodes)
    order.push_back(TDeploymentServerOptions::NodeDisplayName(*node));
  // The order follows the displayed text, which is the description or, for N-1 without one, the
  // domain name.
  EXPECT_EQ(order, (std::vector<std::string>{"A blog", "Beta shop", "Old shop", "shop.ada.bravelspace.net"}));
  // The second server added has no name, so its address is displayed, and it sorts ahead of
  // "zeta".
  EXPECT_EQ(TDeploymentServerOptions::ServerDisplayName(*options.Servers[0]), "192.0.2.9");
  // Comparing with the pointer taken before the constructor shows that the record was moved over,
  // not copied, and that domains match regardless of letter case.
  EXPECT_EQ(options.FindServerByDomain("agent1.example"), server);
  EXPECT_EQ(options.FindNodeByID("N-2"), nullptr) << "a node without project is not usable";
  EXPECT_EQ(options.FindNodeByID("n-3"), nullptr) << "a deallocated node is not usable";
  ASSERT_NE(options.FindNodeByID("n-4"), nullptr);
  EXPECT_NE(options.FindNodeByDomain("SHOP.ADA.bravelspace.net"), nullptr);
  EXPECT_TRUE(options.HasProjectNode("sHoP"));
  // "Blog" occurs in the domain and description of N-2, but that node has no project, and the
  // project name is what is compared.
  EXPECT_FALSE(options.HasProjectNode("Blog"));
  // N-1 and N-4 count, since the project matches in whatever letter case; N-3 does not, being
  // deallocated. With an address that no node has, the count drops to zero.
  EXPECT_EQ(options.CountProjectNodes("shop", ""), 2);
  EXPECT_EQ(options.CountProjectNodes("shop", "192.0.2.2"), 0);
  // The account's base domain is cut off the end where it matches. N-4 lies outside that domain,
  // so its name stays whole except for the trailing dot.
  EXPECT_EQ(options.NodeSubdomain(*options.FindNodeByID("N-1")), "shop.ada");
  EXPECT_EQ(options.NodeSubdomain(*options.FindNodeByID("N-4")), "www.example.org");
  EXPECT_EQ(options.Locations.Count(), 1);
  EXPECT_EQ(options.NodesAssetCount, "0|0|0|0|1");
}

// Both count strings hold one number per kind of space, separated by bars. A request passes when
// its own field has more allocated than in use.
TEST(DeploymentServerOptions, SpaceCheckByModeAndGrade) {
  struct TCase {
    const char *Allocated;
    const char *InUse;
    const char *Mode;
    const char *Grade;
    bool Allowed;
    std::string Refusal;
  };
  const std::string noSpace = messages::NoSpaceAllocated;
  // Production with Plus reads the second field: "1|2|0|0|0" with "0|1" in use leaves 2 - 1 = 1
  // space, so it passes. Demonstration reads the fifth, where 1 allocated and 1 used leave none.
  // Shorter lists and an "x" in a field the request does not need are tolerated, but the grade is
  // case-sensitive, so "plus" finds nothing.
  const TCase cases[] = {
      {"0|0|0|0|1", "0|0|0|0|0", "Demonstration", "", true, ""},
      {"0|0|0|0|1", "0|0|0|0|1", "Demonstration", "", false,
       rtl::Format(messages::NoMoreSpace, std::string("Demonstration, "))},
      {"0|0|0|0|1", "", "Development", "Plus", false, noSpace},
      {"1|0|0|0|0", "", "Production", "Plus", false,
       rtl::Format(messages::NoSpaceForType, std::string("Production, Plus"))},
      {"1|2|0|0|0", "0|1", "Production", "Plus", true, ""},
      {"1|x|3", "", "Production", "Standard", true, ""},
      {"1|1|1|1|1", "", "Production", "plus", false, noSpace},
      {"", "", "Production", "Business", false, noSpace},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Allocated) + " " + c.Mode + " " + c.Grade);
    // A new source is built for each case, because the constructor takes its content over.
    foundation::TSerializablePtr<TADS_DeploymentOptions> source =
        foundation::TSerializable::Create<TADS_DeploymentOptions>();
    source->NodesAssetCount = c.Allocated;
    source->NodesInUseCount = c.InUse;
    TDeploymentServerOptions options(*source, "bravelspace.net");
    // For an allowed request the text has to stay empty, as the expected value in those cases is
    // empty too.
    std::string refusal;
    EXPECT_EQ(options.CheckSpace(c.Mode, c.Grade, "Europe", refusal), c.Allowed);
    EXPECT_EQ(refusal, c.Refusal);
  }
}

// The store file gives the project a folder of its own to work in, and the redirected data home
// keeps the tests away from the user's settings. Folder comes first among the members because
// Project is initialized from it.
class DeploymentData : public ::testing::Test {
protected:
  void SetUp() override {
    Home.Set("XDG_DATA_HOME", (Folder / "home").c_str());
    WriteTextFile(Folder / "Shop/Shop.bvp", "store");
  }
  TScratchFolder Folder;
  TScopedEnv Home;
  TPlainDeploymentProject Project{Folder / "Shop/Shop.bvp"};
};

// Values outside 0 to 1 are pulled to the nearer end. NaN compares false with everything, so plain
// limits would let it through; it has to come out as 0.
TEST_F(DeploymentData, ProgressIsClampedAndShownInWholePercents) {
  TDeploymentData data(Project, {});
  struct TCase {
    double Value;
    double Expected;
  };
  for (const TCase &c : {TCase{-0.5, 0}, TCase{std::nan(""), 0}, TCase{1.5, 1}, TCase{0.25, 0.25}}) {
    data.SetProgress("x", c.Value);
    EXPECT_EQ(data.Progress.load(), c.Expected);
  }
  // The percentage is rounded first, with halves going to the even number, and then 0 and 100 are
  // shown as nothing. So 5 of 1000 is 0.5, rounds to 0 and gives no text; 35 is 3.5 and gives 4%;
  // 995 is 99.5, rounds to 100 and again gives no text.
  EXPECT_EQ(ProgressText(5, 1000), "");
  EXPECT_EQ(ProgressText(25, 1000), "2%") << "halves go to the even number";
  EXPECT_EQ(ProgressText(35, 1000), "4%");
  EXPECT_EQ(ProgressText(995, 1000), "");
  EXPECT_EQ(ProgressText(500, 1000), "50%");
  data.BeginStep(8);
  EXPECT_EQ(data.CurrentStatusText(), "Uploading");
  // Ending the step both marks it as done and sets the current step back to 0, which means no step
  // is running.
  data.EndStep(8);
  EXPECT_TRUE(data.IsDone(8));
  EXPECT_EQ(data.CurrentStep.load(), 0);
}

// The step running at the time decides where a failure goes: in step 13 it becomes the start
// error, and otherwise the general one. Neither overwrites the other. Step 1 loses its done mark
// through a failure, while step 5 keeps its own.
TEST_F(DeploymentData, EveryFailureAppendsOneErrorLogBlock) {
  TDeploymentData data(Project, {});
  data.DoneSteps = Steps(1, 5);
  data.SessionAgentDomain = "agent.example";
  data.ReportError("first failure");
  data.CurrentStep = 13;
  data.ReportError("start failure");
  EXPECT_EQ(data.ErrorText, "first failure");
  EXPECT_EQ(data.StartErrorText, "start failure");
  EXPECT_FALSE(data.IsDone(1));
  EXPECT_TRUE(data.IsDone(5));
  const std::string log = ReadTextFile(Folder / "Shop/_ShopDeployment/error.log");
  const std::string rule(62, '-');
  // This head is the same for both failures, so finding it a second time beyond the first position
  // proves that the log is appended to.
  const std::string block = "IDE Version:\tBravel\r\nWizard Action:\tUpdate an Existing Site, multi-page\r\n"
                            "Project Name:\tShop\r\nProject Kind:\tPalvo Vapp\r\nAgent Domain:\tagent.example\r\n"
                            "Agent Version:\t\r\n\r\n" + rule + "\r\n";
  size_t first = log.find(block);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(block, first + 1), std::string::npos) << log;
  // Between the rules stand the start error and then the general error, each on its own line. In
  // the first block the start error is still empty, which leaves the blank line before "first
  // failure"; the second block has both texts.
  EXPECT_NE(log.find(rule + "\r\n\r\nfirst failure\r\n" + rule + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(rule + "\r\nstart failure\r\nfirst failure\r\n" + rule), std::string::npos) << log;
}

// The constructor itself reads the stored options and asks the question, so the options must be
// set before the data is made. Without the key the stored choice is taken silently; with it, a No
// also clears the option in the project.
TEST_F(DeploymentData, CtrlShiftAsksForDirectDeploymentAndStoresTheAnswer) {
  Project.Options().AutoDeployDirect = true;
  Project.Options().AutoDeployNodeID = "N-7";
  std::vector<std::string> asked;
  {
    TDeploymentData data(Project, {}, false, [&](const std::string &q) {
      asked.push_back(q);
      return false;
    });
    EXPECT_TRUE(data.DirectDeployment);
    EXPECT_EQ(data.NodeID, "N-7");
    EXPECT_EQ(data.Action.load(), 1);
  }
  EXPECT_TRUE(asked.empty());
  TDeploymentData data(Project, {}, true, [&](const std::string &q) {
    asked.push_back(q);
    return false;
  });
  EXPECT_EQ(asked, std::vector<std::string>{messages::ConfirmDirectDeployment});
  EXPECT_FALSE(data.DirectDeployment);
  EXPECT_FALSE(Project.Options().AutoDeployDirect);
  // The URL is put together from the current fields at each call. Without a domain the host part
  // is simply empty, and a port appears once one is set.
  EXPECT_EQ(data.AgentBaseURL(), "https:///Agent.Dll/");
  data.AgentDomain = "agent.example";
  data.Settings.AgentPort = 8443;
  EXPECT_EQ(data.AgentBaseURL(), "https://agent.example:8443/Agent.Dll/");
  data.AppDomain = "shop.ada";
  EXPECT_EQ(data.AppDomainName(), "shop.ada.bravelspace.net");
  EXPECT_EQ(data.MetadataFileName(), Folder / "Shop/_ShopDeployment/Shop._gb");
}

// The checks run in an order: a domain that is already set refuses even the valid name "ada".
// After that come the empty name, the leading hyphen and the first character that is not
// permitted, which the message quotes. Hyphens inside the name, digits and capitals pass.
TEST(DeploymentPipelineRules, SpaceNames) {
  struct TCase {
    const char *Domain;
    const char *Name;
    std::string Message;
  };
  const TCase cases[] = {
      {"taken", "ada", messages::SpaceNameAlreadySet},
      {"", "", messages::SpaceNameEmpty},
      {"", "-ada", messages::SpaceNameHyphen},
      {"", "ada lovelace", std::string("Character  ") + messages::NotPermittedInSpaceName},
      {"", "ada.space", std::string("Character .") + messages::NotPermittedInSpaceName},
      {"", "ada-1-Space", ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(CheckSpaceName(c.Domain, c.Name), c.Message) << c.Name;
}

// A name must start with ".\" and go on in non-empty parts separated by backslashes, none of them
// "." or "..". The name ".\a..b" passes because its dots are within a part. Forward slashes are
// refused, since on this platform they would separate folders too.
TEST(DeploymentPipelineRules, NodeNamesAndChecksumsThatMayBecomePaths) {
  for (const char *good : {".\\libshop.so", ".\\_ShopResources\\img\\a.png", ".\\a..b"})
    EXPECT_TRUE(IsNodeRelativeName(good)) << good;
  for (const char *bad : {"libshop.so", ".\\..\\etc\\passwd", ".\\a\\..\\..\\b", ".\\a/b", ".\\a\\\\b", ".\\", ".\\.",
                          "..\\x"})
    EXPECT_FALSE(IsNodeRelativeName(bad)) << bad;
  // The explicit length of 5 keeps the zero byte inside the string; built from the bare literal it
  // would end there and be the valid name ".\a".
  EXPECT_FALSE(IsNodeRelativeName(std::string(".\\a\0b", 5)));
  EXPECT_TRUE(IsDigestText("9e5ee84b390e02ffd2454ca9403827a6"));
  EXPECT_TRUE(IsDigestText("9E107D9D372BB6826BD81D3542A419D6"));
  // The second entry has the right length of 32 characters but is not hexadecimal, and the third
  // is one digit short.
  for (const char *bad : {"unknown", "../../../../etc/passwd/aaaaaaaaa", "9e5ee84b390e02ffd2454ca9403827a", ""})
    EXPECT_FALSE(IsDigestText(bad)) << bad;
}

// A package is a sequence of entries, each a code and a name, with upload and delta followed by a
// length and the bytes. The old and new file share 2000 bytes and differ in the last three, which
// gives xdelta3 something to work on.
TEST(UpdatePackage, EntriesThenTheEndMarkerThenTheFileList) {
  TScratchFolder folder;
  WriteTextFile(folder / "a.txt", "AB");
  WriteTextFile(folder / "old.bin", std::string(2000, 'x') + "old");
  WriteTextFile(folder / "new.bin", std::string(2000, 'x') + "new");
  // The actions hold plain pointers into this list and to gone, so both have to stay alive until
  // the last package is written.
  std::vector<std::unique_ptr<TResourceFileAttributes>> local;
  local.push_back(std::make_unique<TResourceFileAttributes>(".\\a.txt", false, "c1"));
  local.push_back(std::make_unique<TResourceFileAttributes>(".\\new.bin", false, "c2"));
  TResourceFileAttributes gone(".\\gone.txt", false, "c3");
  std::vector<std::unique_ptr<TResourceFileMacro>> actions;
  actions.push_back(std::make_unique<TResourceFileMacro>(saUpload, "", nullptr, local[0].get()));
  actions.push_back(std::make_unique<TResourceFileMacro>(saNone, "", nullptr, local[0].get()));
  actions.push_back(std::make_unique<TResourceFileMacro>(saDelete, "", &gone, nullptr));
  actions.push_back(std::make_unique<TResourceFileMacro>(saDelta, folder / "old.bin", nullptr, local[1].get()));
  WriteUpdatePackage(folder / "package", actions, local, folder.Path(), "xdelta3");
  const std::string bytes = rtl::ReadFileBytes(folder / "package");
  // Numbers are four bytes with the lowest first, and a text is its length followed by its bytes.
  const auto integer = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const auto text = [&](const std::string &s) { return integer(uint32_t(s.size())) + s; };
  // The first 2 is the code of an upload, while the 2 after the name is the length of "AB". A
  // delete is code 1 with a name alone, a delta is code 3, and the action with nothing to do
  // leaves no bytes.
  std::string expectedHead = integer(2) + text(".\\a.txt") + integer(2) + "AB" + integer(1) + text(".\\gone.txt") +
                             integer(3) + text(".\\new.bin");
  ASSERT_EQ(bytes.substr(0, expectedHead.size()), expectedHead);
  // The delta, which xdelta3 applies to the old file to give the new one.
  const uint32_t deltaSize = uint8_t(bytes[expectedHead.size()]) | uint8_t(bytes[expectedHead.size() + 1]) << 8;
  const std::string delta = bytes.substr(expectedHead.size() + 4, deltaSize);
  WriteTextFile(folder / "delta", delta);
  // The delta's bytes are not compared directly; decoding it against the old file must reproduce
  // the new one.
  ASSERT_EQ(foundation::RunProcess("xdelta3", {"-d", "-s", folder / "old.bin", folder / "delta", folder / "out"}, "",
                                   false)
                .ExitCode,
            0);
  EXPECT_EQ(ReadTextFile(folder / "out"), ReadTextFile(folder / "new.bin"));
  // After the end marker 0 comes the list of the local files, here two, as name*checksum. The
  // deleted file is not among them.
  EXPECT_EQ(bytes.substr(expectedHead.size() + 4 + deltaSize),
            integer(0) + integer(2) + text(".\\a.txt*c1") + text(".\\new.bin*c2"));

  // Nothing to do: the end marker and the file list only.
  WriteUpdatePackage(folder / "empty", {}, {}, folder.Path(), "xdelta3");
  EXPECT_EQ(rtl::ReadFileBytes(folder / "empty"), integer(0) + integer(0));
  // A delta tool that fails fails the package.
  try {
    // The program named "false" exits with 1, the number expected in the message. It is reached
    // after the upload and the delete, so entries come before the failing one.
    WriteUpdatePackage(folder / "failed", actions, local, folder.Path(), "false");
    ADD_FAILURE() << "no failure";
  } catch (const rtl::Exception &e) {
    EXPECT_EQ(e.Message(), rtl::Format(messages::XDeltaFailed, folder / "new.bin", 1));
  }
  // ... and leaves no part of one behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "failed"));
}

// CompressFile returns true when a compressed file is there to send. Empty, missing and hardly
// compressible inputs give false.
TEST(AgentTransfer, CompressionAndTheRulesCheckedBeforeSending) {
  TScratchFolder folder;
  WriteTextFile(folder / "empty", "");
  EXPECT_FALSE(CompressFile(folder / "empty", folder / "empty.compressed"));
  EXPECT_FALSE(CompressFile(folder / "missing", folder / "missing.compressed"));
  const std::string text(10000, 'z');
  WriteTextFile(folder / "text", text);
  ASSERT_TRUE(CompressFile(folder / "text", folder / "text.compressed"));
  const std::string packed = rtl::ReadFileBytes(folder / "text.compressed");
  // uncompress needs a buffer large enough beforehand, and size goes in as the capacity and comes
  // out as the length written.
  std::string unpacked(text.size(), '\0');
  uLongf size = uLongf(unpacked.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &size,
                       reinterpret_cast<const Bytef *>(packed.data()), uLong(packed.size())),
            Z_OK);
  EXPECT_EQ(unpacked, text);
  // A short file's zlib form does not fit into 1.1 times its size: it is
  // sent as it is.
  WriteTextFile(folder / "short", "abcdefghij");
  EXPECT_FALSE(CompressFile(folder / "short", folder / "short.compressed"));

  try {
    // The refusal is raised from the URL's scheme, before a connection is tried, so nothing has to
    // listen there.
    PostFile("http://127.0.0.1:9/Agent.Dll/filetransfer.htm", folder / "text", {}, {});
    ADD_FAILURE() << "plain http was sent";
  } catch (const ETransferError &e) {
    EXPECT_EQ(e.Message(), rtl::Format(messages::PlainHttpRefused, std::string("http://127.0.0.1:9/Agent.Dll/filetransfer.htm")));
  }
  // A space becomes %20 and not a plus sign, and the accented letter is encoded byte by byte from
  // its UTF-8 form.
  EXPECT_EQ(EncodeQueryValue("K 1&x=é"), "K%201%26x%3D%C3%A9");
}

} // namespace
} // namespace bravel::deploy
