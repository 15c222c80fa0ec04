// Debug domains: names both ways, documents and their lists, the managers'
// routing by kind, and execution points of engine stops.
#include "debug/Messages.h"
#include "debug/SourceDomains.h"

#include "foundation/XMLIniFile.h"

#include "DebugTestServices.h"

#include <gtest/gtest.h>

using namespace bravel::debug;
using bravel::debug::testing::TRecordingServices;

namespace {

// Source views that have a text source for every document, and record what
// they are asked to show.
class TFakeViews : public TSourceViews {
public:
  // Registers itself for its own lifetime, so declaring one in a test is enough for the code under
  // test to find a view. The destructor removes it again, and the next test starts without one.
  TFakeViews() { bravel::foundation::RegisterService<bravel::debug::TSourceViews>(this); }
  ~TFakeViews() override { bravel::foundation::UnregisterService<bravel::debug::TSourceViews>(); }
  bool ShowDocumentLine(TDbgSourceDocument &document, int32_t line, int mode, bool, bool activate) override {
    FShown.push_back(std::to_string(document.Kind()) + ":" + document.Name() + ":" + std::to_string(line) + ":" +
                     std::to_string(mode) + (activate ? ":focused" : ""));
    return true;
  }
  // Knows a single project source, which lets a test tell a document added on demand from a name
  // that is refused.
  bool IsKnownSource(uint8_t kind, const std::string &name) override {
    return kind == dkBravelSvr && name == "Orders";
  }
  uint8_t ActiveDomain() override { return FActive; }
  bool AutoSwitch() override { return FAutoSwitch; }
  void PostContinue() override { ++FContinued; }

  std::vector<std::string> FShown;
  uint8_t FActive = dkNone;
  bool FAutoSwitch = false;
  int FContinued = 0;
};

// Keeps the list's own order, so comparing the result checks the sorting as well as the content.
std::vector<std::string> DisplayNames(const TDbgSourceDomain &domain) {
  std::vector<std::string> names;
  for (int i = 0; i < domain.DocumentCount(); ++i)
    names.push_back(domain.Document(i).DisplayName());
  return names;
}

} // namespace

TEST(DebugDomains, NamesAndKindsMapConsistentlyBothWays) {
  struct TCase {
    uint8_t Kind;
    const char *Name;
    uint8_t Back;
  };
  // The way back is not always the way there: kinds above 3 take the name BravelBwr and so return
  // as 2.
  const TCase cases[] = {
      {0, "QKPascal", 0}, {1, "Script", 1}, {2, "BravelBwr", 2}, {3, "BravelSvr", 3},
      {4, "BravelBwr", 2}, {200, "BravelBwr", 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Kind));
    EXPECT_EQ(DomainKindName(c.Kind), c.Name);
    EXPECT_EQ(DomainKindFromName(DomainKindName(c.Kind)), c.Back);
  }
  EXPECT_EQ(DomainKindFromName("qkpascal"), dkQKPascal);
  EXPECT_EQ(DomainKindFromName("BRAVELSVR"), dkBravelSvr);
  // An unknown name is not an error but falls back to the browser's own kind, as the kinds out of
  // range do.
  EXPECT_EQ(DomainKindFromName("Unknown"), dkBravelBwr);
  EXPECT_EQ(DomainKindFromName(""), dkBravelBwr);
}

TEST(TDbgSourceDomain, ListsDocumentsByDisplayNameWithUnderscoresLast) {
  TSvrDebugsourceManager server;
  server.SetProjectFileName("/p/Shop.bvp");
  auto &native = static_cast<TQKDbgDomain &>(*server.GetDomain(dkQKPascal));
  // Five files give four documents. orders.pas and ORDERS.pas share a name once case is ignored,
  // and the first one stays.
  native.RefreshFromUnitFiles({"/b/_system.pas", "/b/orders.pas", "/b/Shop.pas", "/c/ORDERS.pas", "/b/Basket.pas"});
  EXPECT_EQ(DisplayNames(native), (std::vector<std::string>{"Basket.pas", "orders.pas", "Shop.pas", "system.pas"}));
  ASSERT_NE(native.MainDocument(), nullptr);
  // The main document is the unit named like the project file, here Shop.pas for Shop.bvp.
  EXPECT_EQ(native.MainDocument()->Name(), "/b/Shop.pas");
  EXPECT_EQ(native.FindDocument("/B/ORDERS.PAS")->Name(), "/b/orders.pas");
  // Pascal documents are found by their whole path: Basket.pas is listed, but under another
  // folder.
  EXPECT_EQ(native.FindDocument("/elsewhere/Basket.pas"), nullptr);

  TBwrDebugsourceManager browser;
  auto &scripts = static_cast<TScriptDbgDomain &>(*browser.GetDomain(dkScript));
  // Only pages, forms and scripts are kept, by extension and without regard to case. The style
  // sheet and the image are left out.
  scripts.RefreshFromResources({"page.BWP", "style.css", "lib.js", "form.bwf", "image.png"});
  EXPECT_EQ(DisplayNames(scripts), (std::vector<std::string>{"form.bwf", "lib.js", "page.BWP"}));
  // Found by the file-name part of a path.
  EXPECT_EQ(scripts.FindDocument("/any/folder/lib.js")->Name(), "lib.js");
  // A bare file name finds the script of the build folder.
  scripts.RefreshFromResources({"/b/_ShopBuild/Main.js", "/b/_ShopBuild/web.js"});
  ASSERT_NE(scripts.FindDocument("main.js"), nullptr);
  EXPECT_EQ(scripts.FindDocument("main.js")->Name(), "/b/_ShopBuild/Main.js");
  // A folder in the request must agree once the stored name has one. The earlier lookup through a
  // foreign folder worked because lib.js was stored as a bare name.
  EXPECT_EQ(scripts.FindDocument("/elsewhere/Main.js"), nullptr);

  // The project's own sources are added when the project knows them.
  TFakeViews views;
  TDbgSourceDomain &source = *server.GetDomain(dkBravelSvr);
  EXPECT_EQ(source.FindDocument("Missing"), nullptr);
  EXPECT_EQ(source.FindDocument("Orders")->Name(), "Orders");
  // Looking up a document can add it. Orders was added because the view knows it, while the failed
  // lookup of Missing left nothing behind.
  EXPECT_EQ(source.DocumentCount(), 1);
  EXPECT_EQ(source.GetFrameName(), "Code");
  EXPECT_EQ(browser.GetDomain(dkBravelBwr)->GetFrameName(), "BrowserCode");
  // Scripts belong to the browser's manager, so the server's has no domain for them and answers
  // null.
  EXPECT_EQ(server.GetDomain(dkScript), nullptr);
}

TEST(TDbgSourceDomain, DocumentListsLiveInTheProjectSettings) {
  auto settings = bravel::foundation::OpenXMLIniFile("", "Configuration", false);
  TSvrDebugsourceManager server;
  server.SetProjectFileName("/p/Shop.bvp");
  static_cast<TQKDbgDomain &>(*server.GetDomain(dkQKPascal)).RefreshFromUnitFiles({"/b/a.pas", "/b/Shop.pas"});
  // An entry left from a longer list. Saving two documents writes L0 and L1, so this one would
  // survive unless the old entries are removed first.
  settings->WriteString("QK DbgSource", "L7", "stale");
  server.SaveDocuments(*settings);
  EXPECT_FALSE(settings->ValueExists("QK DbgSource", "L7"));
  // Blanks the entry of Shop.pas, second in the sorted list. Loading must skip it, which leaves
  // a.pas alone and the project without a main document.
  settings->WriteString("QK DbgSource", "L1", "");

  TSvrDebugsourceManager loaded;
  loaded.SetProjectFileName("/p/Shop.bvp");
  loaded.LoadDocuments(*settings);
  auto &native = static_cast<TQKDbgDomain &>(*loaded.GetDomain(dkQKPascal));
  EXPECT_EQ(DisplayNames(native), std::vector<std::string>{"a.pas"});
  EXPECT_EQ(native.MainDocument(), nullptr);

  TBwrDebugsourceManager browser;
  static_cast<TScriptDbgDomain &>(*browser.GetDomain(dkScript)).RefreshFromResources({"x.js", "y.js"});
  browser.SaveDocuments(*settings);
  // Entries count from 0, so with a count of 2 the last one is L1.
  EXPECT_EQ(settings->ReadString("Scripts DbgSource", "Count", ""), "2");
  EXPECT_EQ(settings->ReadString("Scripts DbgSource", "L1", ""), "y.js");
}

TEST(TDebugSources, ShowLineRoutesByKindAndModes) {
  TFakeViews views;
  TDebugSources sources;
  static_cast<TScriptDbgDomain &>(*sources.GetDomain(dkScript)).RefreshFromResources({"page.js"});
  EXPECT_EQ(sources.ManagerOf(dkScript), &sources.Browser());
  EXPECT_EQ(sources.ManagerOf(dkBravelSvr), &sources.Server());
  EXPECT_EQ(sources.ManagerOf(dkNone), nullptr);
  // Without a kind there is no manager to ask, so the request fails although a document of that
  // name is listed.
  EXPECT_FALSE(sources.ShowSourceLine({dkNone, "page.js", 3, 0}, slGoTo, false, true));
  EXPECT_FALSE(sources.ShowSourceLine({dkScript, "none.js", 3, 0}, slGoTo, false, true));
  EXPECT_TRUE(sources.ShowSourceLine({dkScript, "page.js", 3, 0}, slGoTo, false, true));
  EXPECT_FALSE(sources.ShowSourceLine({dkScript, "page.js", 0, 0}, slGoTo, false, true));
  EXPECT_TRUE(sources.ShowSourceLine({dkScript, "page.js", 0, 0}, slHighlight, false, false));
  // The result is false, yet the execution point is set, as the next check shows. A caller cannot
  // take false to mean that nothing changed.
  EXPECT_FALSE(sources.ShowSourceLine({dkScript, "page.js", 5, 0}, slExecutionPoint, false, false));
  EXPECT_TRUE(sources.IsExecutionPointAt({dkScript, "PAGE.JS", 5, 0}));
  EXPECT_FALSE(sources.IsExecutionPointAt({dkScript, "page.js", 4, 0}));
  // Without a text source nothing is shown and no execution point is set.
  bravel::foundation::UnregisterService<bravel::debug::TSourceViews>();
  EXPECT_FALSE(sources.ShowSourceLine({dkScript, "page.js", 7, 0}, slExecutionPoint, false, false));
  EXPECT_FALSE(sources.IsExecutionPointAt({dkScript, "page.js", 5, 0}));
  // Put back because the destructor of views unregisters the service at the end of the test.
  bravel::foundation::RegisterService<bravel::debug::TSourceViews>(&views);
}

// Runs a whole stop for each row: the stop is translated through the cross reference, both views
// are asked to show it, and the user is asked only when no project line is found and nothing else
// decides where to go.
TEST(TDebugSources, StopsInGeneratedCodeAreShownInTheProjectSource) {
  struct TCase {
    const char *Name;
    TDebugTextCoord Stop;
    uint8_t Active;
    bool AutoSwitch;
    // Any value but 0 suppresses the question: the generated line is shown without focus and the
    // program is not continued.
    uint8_t Quiet;
    bool AnswerYes;
    // The expected requests in order, in the format that TFakeViews records. The project's line
    // comes before the generated one.
    std::vector<std::string> Shown;
    size_t Questions;
    int Continued;
  };
  const TCase cases[] = {
      {"native stop that maps", {dkQKPascal, "/b/main.pas", 40, 0}, dkNone, false, 0, false,
       {"3:Main:4:0:focused", "0:/b/main.pas:40:0"}, 0, 0},
      {"native stop that maps to the nearer end", {dkQKPascal, "/b/main.pas", 52, 0}, dkBravelSvr, false, 0, false,
       {"3:Main:5:0:focused", "0:/b/main.pas:52:0"}, 0, 0},
      {"unmapped, answered No", {dkQKPascal, "/b/main.pas", 41, 0}, dkBravelSvr, false, 0, false,
       {"0:/b/main.pas:41:0"}, 1, 1},
      {"unmapped, answered Yes", {dkQKPascal, "/b/main.pas", 41, 0}, dkBravelSvr, false, 0, true,
       {"0:/b/main.pas:41:0:focused"}, 1, 0},
      {"unmapped with the generated view active", {dkQKPascal, "/b/main.pas", 41, 0}, dkQKPascal, false, 0, false,
       {"0:/b/main.pas:41:0:focused"}, 0, 0},
      {"unmapped with AutoSwitch", {dkQKPascal, "/b/main.pas", 41, 0}, dkNone, true, 0, false,
       {"0:/b/main.pas:41:0:focused"}, 0, 0},
      {"unmapped and quiet", {dkQKPascal, "/b/main.pas", 41, 0}, dkNone, false, 1, false, {"0:/b/main.pas:41:0"}, 0,
       0},
      {"script stop", {dkScript, "page.js", 20, 0}, dkScript, false, 0, false,
       {"2:Page:2:0", "1:page.js:20:0:focused"}, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew for each row, so that requests, questions and the count of continues start from
    // nothing.
    TFakeViews views;
    views.FActive = c.Active;
    views.FAutoSwitch = c.AutoSwitch;
    TRecordingServices services;
    services.FAnswerYes = c.AnswerYes;
    TDebugSources sources;
    sources.Server().CrossRef().RebuildUnit(
        {"Main", "/b/main.pas", {{4, 40, false, -1, -1, false}, {5, 50, true, 8, 60, false}}});
    sources.Browser().CrossRef().RebuildUnit({"Page", "/b/page.js", {{2, 20, false, -1, -1, false}}});
    static_cast<TQKDbgDomain &>(*sources.GetDomain(dkQKPascal)).RefreshFromUnitFiles({"/b/main.pas"});
    static_cast<TScriptDbgDomain &>(*sources.GetDomain(dkScript)).RefreshFromResources({"page.js"});
    sources.GetDomain(dkBravelSvr)->AddDocument("Main");
    sources.GetDomain(dkBravelBwr)->AddDocument("Page");

    // The stop is accepted in each row, including those where no project line is found.
    EXPECT_TRUE(sources.SetExecutionLine(c.Stop, c.Quiet));
    EXPECT_EQ(views.FShown, c.Shown);
    // Has to stop the test on a mismatch, because the first question is read just below.
    ASSERT_EQ(services.FQuestions.size(), c.Questions);
    if (c.Questions) {
      EXPECT_EQ(services.FQuestions[0], "Execution stopped due to encountering a breakpoint.\rCannot locate "
                                        "execution point in \"BravelSvr\". Switch to intermediate source?");
    }
    EXPECT_EQ(views.FContinued, c.Continued);
    // The generated position stays the execution point whatever was shown or answered, even when
    // the answer was No.
    EXPECT_TRUE(sources.IsExecutionPointAt(c.Stop));

    // Going back to the points: each domain's in turn, the active one's
    // focused.
    views.FShown.clear();
    TDebugSourceManager &manager = *sources.ManagerOf(c.Stop.Kind);
    EXPECT_EQ(manager.ShowExecutionPoints(c.Stop.Kind), true);
    // Compares only the number of requests, since the focus here need not be the one from the stop
    // itself.
    EXPECT_EQ(views.FShown.size(), c.Shown.size());
    uint8_t kind = 0;
    int32_t line = 0;
    std::string fileName;
    sources.GetExecutionPoint(kind, line, fileName);
    // The point reported is that of the active domain, not of the domain where the program
    // stopped. Where the two differ and a domain is active, only the kind is checked.
    EXPECT_EQ(kind, c.Active);
    if (c.Active == c.Stop.Kind) {
      EXPECT_EQ(line, c.Stop.Line);
      EXPECT_EQ(fileName, c.Stop.FileName);
    } else if (c.Active == dkNone) {
      // With no active domain the line is -1 and the name empty, so a caller has to look at the
      // kind first.
      EXPECT_EQ(line, -1);
      EXPECT_EQ(fileName, "");
    }
  }
  TDebugSources sources;
  // A stop named by a project source's own kind is refused here, on an object that has no
  // documents yet. The rows above give their stops in generated code.
  EXPECT_FALSE(sources.SetExecutionLine({dkBravelSvr, "Main", 4, 0}, 0));
}
