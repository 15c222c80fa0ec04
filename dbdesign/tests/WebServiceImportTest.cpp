// The web service import wizard's choices: the sides a project starts
// with, a re-imported module's sides, the module kind, the module's name
// and the replace question.
#include "dbdesign/WebServiceImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace bravel::dbdesign;

TEST(WebServiceImportChoices, ProjectsAndModulesGiveTheSidesAndTheKind) {
  struct TCase {
    const char *Name;
    bool Server, Browser;
    int ModuleKind; // the module imported into, -1 for a new one
    // The flags stand, in order, for browser code, server code and the proxy, as the case names
    // show.
    TWebServiceChoices Expected;
    int Kind;
  };
  const TCase cases[] = {
      {"browser-only project: browser code", false, true, -1, {true, false, false}, 1},
      {"server-only project: server code", true, false, -1, {false, true, false}, 0},
      {"both sides: server code and the proxy", true, true, -1, {false, true, true}, 0},
      {"a browser module of a server project", true, false, 1, {true, false, false}, 1},
      {"a module of both sides", true, true, 2, {true, true, true}, 2},
      {"a server module of a browser project", false, true, 0, {false, true, false}, 0},
      {"another kind leaves the choices", true, true, 7, {false, true, true}, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TWebServiceChoices choices = InitialWebServiceChoices(c.Server, c.Browser);
    // The module's kind replaces the project's choices: a server project starts with {false, true,
    // false}, and module kind 1 turns that into {true, false, false}. Kind 7 changes nothing.
    if (c.ModuleKind >= 0)
      ChoicesOfModuleKind(c.ModuleKind, choices);
    EXPECT_EQ(choices, c.Expected);
    // The kind follows from the choices alone. Server code with the proxy is still 0; only browser
    // and server code together give 2.
    EXPECT_EQ(WebServiceModuleKind(choices), c.Kind);
  }
}

TEST(WebServiceImportChoices, NamesLocationsAndTheReplaceQuestion) {
  EXPECT_EQ(WebServiceModuleName("ShopService", ""), "ShopService");
  EXPECT_EQ(WebServiceModuleName("ShopService", "Pk_"), "Pk_ShopService");
  // A prefix already there in another case is not added again, and the name keeps its own
  // spelling.
  EXPECT_EQ(WebServiceModuleName("pk_ShopService", "Pk_"), "pk_ShopService");
  EXPECT_EQ(ReplaceItemQuestion(5), "Project already contains a Module with the same name.\r\nDo you want to replace it?");
  EXPECT_EQ(ReplaceItemQuestion(0), "Project already contains a Table with the same name.\r\nDo you want to replace it?");
  // An address passes unchecked; a file must be there.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("WebServiceImportTest-" + std::to_string(::getpid()));
  // The process id in the folder's name keeps test runs at the same time apart.
  std::filesystem::create_directories(folder);
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // checked.
  std::ofstream(folder / "shop.wsdl") << "<definitions/>";
  EXPECT_TRUE(IsWebServiceLocation("https://nowhere.invalid/shop?wsdl"));
  EXPECT_TRUE(IsWebServiceLocation((folder / "shop.wsdl").string()));
  EXPECT_FALSE(IsWebServiceLocation((folder / "gone.wsdl").string()));
  // The folder exists, so existence alone is not enough: the location must be a file.
  EXPECT_FALSE(IsWebServiceLocation(folder.string()));
  EXPECT_FALSE(IsWebServiceLocation(""));
  std::filesystem::remove_all(folder);
}
