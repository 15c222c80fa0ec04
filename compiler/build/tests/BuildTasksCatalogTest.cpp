// The catalog of a stored project as the build reads it: options, forms and
// reports, tables with their fields from the application database, and
// queries.
#include "CompilerFixture.h"

#include "compiler/build/BuildTasks.h"
#include "project/compilation/ProjectBuildTarget.h"
#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "database/Database.h"
#include "database/DBFireBird_IBO.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"
#include "project/ItemKinds.h"
#include "project/ProjectTheme.h"
#include "project/ProjectItemData.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Transforms.h"

#include <fstream>
#include <unistd.h>

#include <map>

namespace bravel::compiler::build::testing {
namespace {

class TPlainItem : public project::TBRProjectItem {
public:
  TPlainItem(project::TBRProject *owner, std::string name, uint8_t kind) : TBRProjectItem(owner, std::move(name)) {
    Kind = kind;
  }
};

class ProjectCatalogTest : public TCompilerTest {
protected:
  static void SetUpTestSuite() { firebird::testing::PrepareTestEngine("projectcatalog"); }
  void SetUp() override {
    TCompilerTest::SetUp();
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
  }
  void TearDown() override {
    Project->FreeAppDatabase();
    database::ClearDriverRegistry();
    TCompilerTest::TearDown();
  }
};

TEST_F(ProjectCatalogTest, OptionsDocumentsAndTablesOfTheProject) {
  {
    firebird::TConnection connection({Folder + "/App.Bvd", "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE \"Customers\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, "
                                "\"Name\" VARCHAR(40), \"Born\" DATE)");
  }
  Project->OpenAppDatabase(false, true);
  ASSERT_NE(Project->AppDatabase(), nullptr);
  Project->VappType = 3;
  Project->HTTPPort = 8123;
  Project->MimeTypes.Add("svg", "image/svg+xml");
  for (const auto &[name, kind] : {std::pair<const char *, uint8_t>{"Front", project::ikForm},
                                   {"Invoice", project::ikReport},
                                   {"Customers", project::ikTable},
                                   {"Recent", project::ikQuery},
                                   {"Open", project::ikPage},
                                   {"Hidden", project::ikPage}})
    Project->AddItem(std::make_unique<TPlainItem>(Project.get(), name, kind));
  // A page that keeps robots from archiving and following its links; one
  // that stores no options lets them do everything.
  project::TBRProjectItem *hidden = Project->FindItem("Hidden");
  ASSERT_TRUE(hidden->Data->CheckOut(true, true));
  hidden->Data->GetHeader()->WriteString("FastLookup", "SEOOptions", "IndexURL,AllowODP");
  hidden->Data->CheckIn(false);
  // The key the query's designer stored, an empty line among it.
  project::TBRProjectItem *recent = Project->FindItem("Recent");
  ASSERT_TRUE(recent->Data->CheckOut(true, true));
  for (const auto &[key, value] : {std::pair<const char *, const char *>{"Count", "3"}, {"Line0", "Id"},
                                   {"Line1", ""}, {"Line2", "Name"}})
    recent->Data->GetHeader()->WriteString("Key Fields", key, value);
  recent->Data->CheckIn(false);

  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->ProjectName, "App");
  EXPECT_EQ(input->VappType, runtime::TVappType::wvApachePlugIn);
  EXPECT_EQ(input->Options.at("HTTPPort"), "8123");
  EXPECT_EQ(input->Options.at("CertificateKeyFile"), "BravelDefaultKey.Pem");
  // The project's own table, then the WSDL document's type, which the
  // table lacks.
  ASSERT_GE(input->MIMETypes.size(), 2u);
  EXPECT_EQ(input->MIMETypes.end()[-2].MIMEType, "image/svg+xml");
  EXPECT_EQ(input->MIMETypes.end()[-2].Extension, "svg");
  EXPECT_EQ(input->MIMETypes.back().MIMEType, "text/xml");
  EXPECT_EQ(input->MIMETypes.back().Extension, "wsdl");
  ASSERT_EQ(input->Documents.size(), 2u);
  // Every document has the template its pages are made from: its design,
  // else its empty root.
  ASSERT_EQ(input->DocumentTemplates.size(), 2u);
  EXPECT_EQ(input->DocumentTemplates[0].first, "Front");
  EXPECT_NE(input->DocumentTemplates[0].second.find("brn:name=\"Front\""), std::string::npos);
  EXPECT_EQ(input->Documents[0].Name, "Front");
  EXPECT_FALSE(input->Documents[0].IsReport);
  EXPECT_TRUE(input->Documents[1].IsReport);
  ASSERT_EQ(input->Tables.size(), 1u);
  const auto &fields = input->Tables[0].Data.Fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "Id");
  EXPECT_TRUE(fields[0].IsKeyField);
  EXPECT_FALSE(fields[1].IsKeyField);
  // Generic types: integer, text, date.
  EXPECT_EQ(int(fields[0].DataType), 2);
  EXPECT_EQ(int(fields[1].DataType), 1);
  EXPECT_EQ(int(fields[2].DataType), 9);
  // A query the database does not describe keeps its name, no fields.
  ASSERT_EQ(input->Queries.size(), 1u);
  EXPECT_EQ(input->Queries[0].Data.Name, "Recent");
  EXPECT_TRUE(input->Queries[0].Data.Fields.empty());
  EXPECT_EQ(input->Queries[0].KeyFields, (std::vector<std::string>{"Id", "Name"}));
  ASSERT_EQ(input->Pages.size(), 2u);
  for (const runtime::TPageData &page : input->Pages)
    EXPECT_EQ(page.SEOOptions, (page.Name == "Hidden" ? std::array<bool, 4>{true, false, false, true}
                                                      : std::array<bool, 4>{true, true, true, true}))
        << page.Name;
}

// A page below a parent page is served with the states it inherits along
// the chain; a page without a parent keeps its stored text as it stands.
TEST_F(ProjectCatalogTest, PagesCarryTheStatesTheyInherit) {
  const std::pair<const char *, std::vector<std::pair<const char *, const char *>>> pages[] = {
      {"Top", {{"State", "I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)"}}},
      {"Middle", {{"State", "I(Help!Orders%3ASub3!)"}, {"ParentPage", "top"}}},
      {"Child", {{"State", "I(!Orders%3ASub2!)"}, {"ParentPage", "Middle"}}},
  };
  for (const auto &[name, facts] : pages) {
    project::TBRProjectItem &item = Project->AddItem(std::make_unique<TPlainItem>(Project.get(), name, project::ikPage));
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      item.Data->GetHeader()->WriteString("FastLookup", key, value);
    item.Data->CheckIn(false);
  }
  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_NE(input, nullptr);
  std::map<std::string, std::string> states;
  for (const runtime::TPageData &page : input->Pages)
    states[page.Name] = page.State;
  EXPECT_EQ(states["Top"], "I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)");
  EXPECT_EQ(states["Middle"], "I(Help!Orders%3ASub3!)I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)");
  // Sub2 named no form on the child: it takes Top's.
  EXPECT_EQ(states["Child"], "I(Notes!Orders%3ASub2!)I(Help!Orders%3ASub3!)I(Lines!Orders%3ASub1!a%3D1)");
}

TEST_F(ProjectCatalogTest, ServiceConnectorsAndTheTablesOfTheirDatabases) {
  {
    firebird::TConnection connection({Folder + "/Suppliers.fdb", "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE SUPPLIERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
  }
  auto &connector = dynamic_cast<project::TDatabaseServiceConnector &>(
      project::ServiceManager().FindConnectorType(database::FirebirdDriverID)->CreateConnector(*Project));
  connector.ReadableID = "Suppliers";
  connector.Address.SetFileName(Folder + "/Suppliers.fdb");
  connector.Address.UserID = "SYSDBA";
  connector.Address.Password = "never-in-the-catalog";
  project::TBRProjectItem &table = Project->AddItem(std::make_unique<TPlainItem>(Project.get(), "SUPPLIERS", project::ikTable));
  ASSERT_TRUE(table.Data->CheckOut(true, true));
  table.Data->SetServiceConnectorID(connector.ConnectorID);
  table.Data->CheckIn(false);

  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_EQ(input->ConnectorTypes.size(), 1u);
  EXPECT_EQ(input->ConnectorTypes[0].TypeID, database::FirebirdDriverID);
  EXPECT_EQ(input->ConnectorTypes[0].ClassName, "TIBOServiceConnectorType");
  ASSERT_EQ(input->Connectors.size(), 1u);
  const codegen::TCatalogConnector &c = input->Connectors[0];
  EXPECT_EQ(c.ID, connector.ConnectorID);
  EXPECT_EQ(c.ClassName, "TIBOServiceConnector");
  EXPECT_EQ(c.ReadableID, "Suppliers");
  EXPECT_TRUE(c.IsDatabase);
  EXPECT_EQ(c.DriverID, database::FirebirdDriverID);
  EXPECT_EQ(c.DBName, "Suppliers.fdb");
  EXPECT_EQ(c.UserName, "SYSDBA");
  // The table is described by the connector's database and names it.
  ASSERT_EQ(input->Tables.size(), 1u);
  EXPECT_EQ(input->Tables[0].Data.ConnectorID, connector.ConnectorID);
  ASSERT_EQ(input->Tables[0].Data.Fields.size(), 2u);
  EXPECT_EQ(input->Tables[0].Data.Fields[1].Name, "NAME");
  // The generated connectors unit names the connector, never its password.
  codegen::TResourceGenerator resources({});
  codegen::TCatalogGenerator generator(*input, resources);
  const std::string unit = generator.ConnectorsUnit();
  EXPECT_NE(unit.find(connector.ConnectorID), std::string::npos) << unit;
  EXPECT_EQ(unit.find("never-in-the-catalog"), std::string::npos) << unit;
  connector.Disconnect();
}

// The whole background goes to the catalog: the pictures that are files of
// their folders with the placement their names code and their
// transparency, each with the file it is served from; a name that leaves
// its folder or names no file is left out with a notice.
TEST(CatalogBackground, CarriesThePicturesThatAreFilesOfTheirFolders) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("catalogbackground-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  for (const char *sub : {"Project/Pictures", "Textures", "Glares"})
    std::filesystem::create_directories(folder / sub);
  for (const char *file : {"Project/Pictures/Sky.png", "Outside.png", "Textures/Wood_T.png", "Glares/Shine.png"})
    std::ofstream(folder / file) << "png";
  const std::string project = (folder / "Project").string(), textures = (folder / "Textures").string(),
                    glares = (folder / "Glares").string();
  struct TCase {
    const char *Name, *Custom, *Texture, *Glare;
    int64_t Transparency;
    std::vector<std::pair<std::string, std::string>> Files;
    size_t Notices;
  };
  const TCase cases[] = {
      {"all three", "Pictures/Sky.png", "Wood_T", "Shine", 30,
       {{"Pictures/Sky.png", project + "/Pictures/Sky.png"},
        {"Textures/Wood_T.png", textures + "/Wood_T.png"},
        {"Glares/Shine.png", glares + "/Shine.png"}},
       0},
      {"a stored absolute path inside the project", nullptr, "", "", 50,
       {{"Pictures/Sky.png", project + "/Pictures/Sky.png"}}, 0},
      {"backslashes", "Pictures\\Sky.png", "", "", 50, {{"Pictures/Sky.png", project + "/Pictures/Sky.png"}}, 0},
      {"outside the project", "../Outside.png", "", "", 50, {}, 1},
      {"names leaving their folders", "", "../Outside", "../Textures/Wood_T", 50, {}, 2},
      {"missing files", "Pictures/None.png", "Oak", "Glow", 50, {}, 3},
      {"transparency beyond the range", "", "Wood_T", "", 250, {{"Textures/Wood_T.png", textures + "/Wood_T.png"}}, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    project::TBackground background;
    background.SetCustomImage(c.Custom ? c.Custom : project + "/Pictures/Sky.png");
    background.SetTextureImage(c.Texture);
    background.SetGlareImage(c.Glare);
    background.SetTextureTransparency(c.Transparency);
    background.SetGlareTransparency(c.Transparency);
    codegen::TCatalogInput catalog;
    CatalogBackground(background, project, textures, glares, catalog);
    EXPECT_EQ(catalog.BackgroundFiles, c.Files);
    EXPECT_EQ(catalog.BackgroundNotices.size(), c.Notices);
  }
  // The placement of a texture comes from its name (T: along the top), a
  // glare without code is drawn once; the colour and height as stored.
  project::TBackground background;
  background.SetColor(0x336699);
  background.SetImageEffectHeight(-400);
  background.SetTextureImage("Wood_T");
  background.SetTextureTransparency(30);
  background.SetGlareImage("Shine");
  codegen::TCatalogInput catalog;
  CatalogBackground(background, project, textures, glares, catalog);
  const runtime::TBackgroundData &data = catalog.Background;
  EXPECT_EQ(data.Color, std::to_string(0x336699));
  EXPECT_EQ(data.ImageEffectHeight, -400);
  EXPECT_EQ(data.CustomImage.FileName, "");
  EXPECT_EQ(data.TextureImage.FileName, "Textures/Wood_T");
  EXPECT_EQ(data.TextureImage.RepeatStyle, "repeat-x");
  EXPECT_EQ(data.TextureImage.Transparency, 30);
  EXPECT_EQ(data.GlareImage.FileName, "Glares/Shine");
  EXPECT_EQ(data.GlareImage.RepeatStyle, "no-repeat");
  EXPECT_EQ(data.GlareImage.Transparency, 50);
  // A background left as it is keeps the catalog's defaults (the theme's
  // colour).
  codegen::TCatalogInput plain;
  CatalogBackground(project::TBackground(), project, textures, glares, plain);
  EXPECT_EQ(plain.Background.Color, runtime::TBackgroundData().Color);
  EXPECT_EQ(plain.Background.ImageEffectHeight, runtime::TBackgroundData().ImageEffectHeight);
  EXPECT_TRUE(plain.BackgroundFiles.empty());
  std::filesystem::remove_all(folder);
}

// The application's gradient goes to the catalog as the picture the run
// time looks for under the application's name: a PNG of the band; an
// application without a gradient (or with an effect left empty) gives none.
TEST(CatalogBackground, CarriesTheGradientAsTheApplicationsBackgroundPicture) {
  themes::effects::RegisterStandardTransforms();
  themes::effects::RegisterImageEffectClasses();
  project::TVapp vapp(nullptr);
  vapp.SetName("@ShopVapp");
  codegen::TCatalogInput none;
  CatalogBackgroundEffect(vapp, none);
  vapp.GetEffect(true);
  CatalogBackgroundEffect(vapp, none);
  EXPECT_TRUE(none.BackgroundPictures.empty());
  dynamic_cast<themes::effects::TImageEffect &>(vapp.GetEffect(true)->EffectComponent())
      .SetTransformParams("GradientTransform", {4, 5},
                          {themes::TParamValue::OfInteger(1), themes::TParamValue::OfInteger(2)});
  codegen::TCatalogInput catalog;
  CatalogBackgroundEffect(vapp, catalog);
  ASSERT_EQ(catalog.BackgroundPictures.size(), 1u);
  EXPECT_EQ(catalog.BackgroundPictures[0].first, "ProjectTheme/System_Styles_ShopVapp_Background.png");
  const std::string &png = catalog.BackgroundPictures[0].second;
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The IHDR chunk: 2000 wide, 300 high (the default band).
  const auto word = [&png](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(word(16), uint32_t(BackgroundEffectWidth));
  EXPECT_EQ(word(20), 300u);
}

// The catalog's theme gives the theme colours their values by the names the
// controls' references use: the record's own colours, else those of the
// installed theme the colour part (or the record) came from; colour names
// and other settings are left out.
TEST(CatalogThemeColors, GivesTheColoursOfTheRecordOrOfTheInstalledTheme) {
  project::TDesignTheme graphite, standard;
  graphite.SubThemes[0] = {"Colors", {{"Color0", "1973790"}, {"Color5.1", "14340554"}, {"Color0Name", "Dark"}}};
  standard.SubThemes[0] = {"Colors", {{"Color3", "16249840"}}};
  project::TThemeManager &themes = project::ThemeManager();
  themes.FindInstalledTheme = [&](const std::string &name) -> const project::TDesignTheme * {
    return name == "Graphite" ? &graphite : name == "Default" ? &standard : nullptr;
  };
  struct TCase {
    const char *Name, *SourceName;
    std::vector<std::pair<std::string, std::string>> Record;
    std::vector<std::string> Values;
  };
  const TCase cases[] = {
      {"the record's own colours", "Graphite", {{"Color2", "255"}, {"Color2.3", "128"}, {"Color2.x", "1"}},
       {"Colors.Color2", "255", "Colors.Color2.3", "128"}},
      {"the part's theme", "Default", {{"ThemeName", "Graphite"}},
       {"Colors.Color0", "1973790", "Colors.Color5.1", "14340554"}},
      {"the record's theme", "Graphite", {}, {"Colors.Color0", "1973790", "Colors.Color5.1", "14340554"}},
      {"no theme named", "", {}, {"Colors.Color3", "16249840"}},
      {"a theme not installed", "Gone", {}, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    project::TDesignTheme theme;
    theme.SourceName = c.SourceName;
    theme.SubThemes[0] = {"Colors", c.Record};
    codegen::TCatalogInput catalog;
    CatalogThemeColors(theme, catalog);
    EXPECT_EQ(catalog.ThemeValues, c.Values);
    EXPECT_EQ(catalog.HasTheme, !c.Values.empty());
  }
  themes.FindInstalledTheme = nullptr;
}

} // namespace
} // namespace bravel::compiler::build::testing
