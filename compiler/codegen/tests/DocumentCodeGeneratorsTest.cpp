// The generator that serves each item kind on each side, and the texts the
// generators build names and literals with.
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/CatalogGenerator.h"

#include "GeneratorFixture.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "platform/rtl/SysUtils.h"

#include "foundation/ServiceRegistry.h"

#include <optional>
#include <typeinfo>

namespace bravel::compiler::codegen::test {
namespace {

class DocumentGenerators : public GeneratorFixture {
protected:
  void SetUp() override {
    GeneratorFixture::SetUp();
    AddSource("Shop", "program Shop;\nbegin\nend.\n");
  }
};

template <class T> bool Is(const TInlineCodeGenerator *generator) {
  return generator && typeid(*generator) == typeid(T);
}

TEST_F(DocumentGenerators, EachItemKindGetsTheGeneratorOfItsSide) {
  TProgramme *browser = LoadOpen("Shop");
  auto *server = static_cast<TProgramme *>(FOpenMap->GetServerProgramme());
  server->SetProject(FOpenProject.get());
  TUnit *browserUnit = browser->GetProjectUnit();
  TUnit *serverUnit = server->GetProjectUnit();
  ASSERT_NE(serverUnit, nullptr);
  using K = TUnitItemKind;
  // The project has no server side: a table's browser side gets the data
  // types.
  const struct {
    K Kind;
    bool (*Browser)(const TInlineCodeGenerator *);
    bool (*Server)(const TInlineCodeGenerator *);
  } cases[] = {
      {K::Table, Is<TTableQueryCodeGenerator>, Is<TTableQueryCodeGenerator>},
      {K::Query, Is<TModuleBrowserCodeGenerator>, Is<TTableQueryCodeGenerator>},
      {K::Form, Is<TFormBrowserCodeGenerator>, Is<TFormServerCodeGenerator>},
      {K::Report, Is<TReportCodeGenerator>, Is<TReportCodeGenerator>},
      {K::WebMethod, Is<TWebMethodBrowserCodeGenerator>, Is<TWebMethodServerCodeGenerator>},
      {K::Module, Is<TModuleBrowserCodeGenerator>, Is<TModuleServerCodeGenerator>},
      {K::Project, Is<TModuleBrowserCodeGenerator>, Is<TModuleServerCodeGenerator>},
      {K::Widget, Is<TWidgetBrowserCodeGenerator>, Is<TWidgetServerCodeGenerator>},
  };
  for (const auto &entry : cases) {
    browserUnit->SetItemKind(uint8_t(entry.Kind));
    serverUnit->SetItemKind(uint8_t(entry.Kind));
    EXPECT_TRUE(entry.Browser(MakeInlineCodeGenerator(browser, browserUnit).get())) << int(entry.Kind);
    EXPECT_TRUE(entry.Server(MakeInlineCodeGenerator(server, serverUnit).get())) << int(entry.Kind);
  }
  for (K none : {K::Page, K::Generic}) {
    browserUnit->SetItemKind(uint8_t(none));
    EXPECT_EQ(MakeInlineCodeGenerator(browser, browserUnit), nullptr);
  }
  EXPECT_EQ(MakeInlineCodeGenerator(nullptr, browserUnit), nullptr);

  // A form without a design, or whose unit declares no class of its name,
  // takes no inline code; its uses are still asked for.
  browserUnit->SetItemKind(uint8_t(K::Form));
  auto form = MakeInlineCodeGenerator(browser, browserUnit);
  EXPECT_FALSE(form->HasInlineCode());
  EXPECT_EQ(form->RunInlineMagic(0), "");
  EXPECT_EQ(form->RunInlineMagic(1), "");
  browserUnit->SetItemKind(uint8_t(K::Module));
  server->SetProject(nullptr);
}

// The installed kinds are chosen for each side: a kind left out of the
// browser's set gets no inline code there but still on the server.
TEST_F(DocumentGenerators, InstalledKindsAreChosenForEachSide) {
  TProgramme *browser = LoadOpen("Shop");
  auto *server = static_cast<TProgramme *>(FOpenMap->GetServerProgramme());
  server->SetProject(FOpenProject.get());
  TUnit *browserUnit = browser->GetProjectUnit();
  TUnit *serverUnit = server->GetProjectUnit();
  ASSERT_NE(serverUnit, nullptr);
  using K = TUnitItemKind;
  constexpr uint32_t widget = 1u << uint8_t(K::Widget);
  const struct {
    uint32_t ServerKinds, BrowserKinds;
    K Kind;
    bool OnServer, OnBrowser;
  } cases[] = {
      {AllInlineItemKinds, AllInlineItemKinds & ~widget, K::Widget, true, false},
      {AllInlineItemKinds, AllInlineItemKinds & ~widget, K::Form, true, true},
      {AllInlineItemKinds & ~widget, AllInlineItemKinds, K::Widget, false, true},
      {AllInlineItemKinds, AllInlineItemKinds, K::Widget, true, true},
  };
  for (const auto &entry : cases) {
    InstallInlineCodeGenerators(entry.ServerKinds, entry.BrowserKinds);
    browserUnit->SetItemKind(uint8_t(entry.Kind));
    serverUnit->SetItemKind(uint8_t(entry.Kind));
    EXPECT_EQ(loaders::InlineGeneratorFactory()->MakeGenerator(server, serverUnit) != nullptr, entry.OnServer)
        << int(entry.Kind);
    EXPECT_EQ(loaders::InlineGeneratorFactory()->MakeGenerator(browser, browserUnit) != nullptr, entry.OnBrowser)
        << int(entry.Kind);
  }
  InstallInlineCodeGenerators();
  foundation::UnregisterService<loaders::TInlineGeneratorFactory>();
  browserUnit->SetItemKind(uint8_t(K::Module));
  server->SetProject(nullptr);
}

// The design of the test's form: two controls, one of which the
// developer declared already.
bool FormData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) {
  data.Design = "object Board: TBRWinContainer\n"
                "  object Save: Button\n    Left = 1\n  end\n"
                "  object Title: TextLabel\n    Left = 2\n  end\n"
                "  object Ghost: Button\n    DesigntimeOnly = True\n  end\n"
                "end\n";
  TInlineParameter out;
  out.Name = "Total";
  out.InOut = "Out";
  TInlineParameter in;
  in.Name = "Region";
  data.Parameters = {out, in};
  return true;
}

TEST_F(DocumentGenerators, AFormClassGetsItsControlsParametersAndMethodsOnce) {
  AddSource("Board", R"(program Board;
type
  Board = class
  public
    Save: TObject;
  end;
begin
end.
)");
  TProgramme *programme = LoadOpen("Board");
  TUnit *unit = programme->GetProjectUnit();
  unit->SetItemKind(uint8_t(TUnitItemKind::Form));
  struct TFormData : TInlineItemDataSource {
    bool ReadItemData(const TProgramme *programme, std::string_view name, uint8_t kind,
                      TInlineItemData &data) override {
      return FormData(programme, name, kind, data);
    }
  } source;
  std::optional<foundation::TScopedService<TInlineItemDataSource>> registered(std::in_place, source);
  TFormBrowserCodeGenerator generator(programme, unit);
  registered.reset();
  ASSERT_TRUE(generator.HasInlineCode());
  // The class's own letter case is used, whatever the unit's name.
  EXPECT_NE(generator.RunInlineMagic(0).find("Function GetBoard : Board;"), std::string::npos);
  EXPECT_NE(generator.RunInlineMagic(1).find("Procedure Board.SetupFormFromDFM;"), std::string::npos);
  TClassDeclaration *form = generator.FindClass("Board");
  ASSERT_NE(form, nullptr);
  // Save was declared by the developer; Ghost exists only at design time.
  ASSERT_EQ(EntityListCount(form->GetFields()), 2);
  auto *title = EntityAs<TField>(form->GetFields()->FindByName("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetTypeReference()->GetName(), "TextLabel");
  EXPECT_EQ(title->GetVisibility(), 1);
  EXPECT_EQ(form->GetFields()->FindByName("Ghost"), nullptr);
  // An output parameter is read-only in the browser: a getter, no setter.
  auto *total = EntityAs<TProperty>(form->GetProperties()->FindByName("Total"));
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->GetWriter(), nullptr);
  auto *region = EntityAs<TProperty>(form->GetProperties()->FindByName("Region"));
  ASSERT_NE(region, nullptr);
  ASSERT_NE(region->GetWriter(), nullptr);
  EXPECT_EQ(region->GetWriter()->GetName(), "SetProperty_Region");
  EXPECT_TRUE(generator.HasMethod("Board", "SetProperty_Region"));
  EXPECT_FALSE(generator.HasMethod("Board", "SetProperty_Total"));
  EXPECT_TRUE(generator.HasMethod("Board", "DoIsKeyParameter"));
  unit->SetItemKind(uint8_t(TUnitItemKind::Module));
}

// A form placing the project's widgets Badge (twice, once inside a panel)
// and Tag, beside a plain button.
struct TWidgetFormData : TInlineItemDataSource {
  bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override;
};
bool TWidgetFormData::ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) {
  data.Design = "object Board: TBRWinContainer\n"
                "  object Badge1: Badge\n    Left = 1\n  end\n"
                "  object Panel1: Container\n"
                "    object Badge2: Badge\n      Left = 1\n    end\n"
                "    object Tag1: Tag\n      Left = 2\n    end\n"
                "  end\n"
                "  object Save: Button\n    Left = 3\n  end\n"
                "end\n";
  return true;
}

// The form's code names the class of each placed widget: its unit is
// used, once, unless the form's own uses name it already.
TEST_F(DocumentGenerators, AFormUsesTheUnitsOfTheWidgetsPlacedOnIt) {
  AddSource("Tag", "unit Tag;\ninterface\nimplementation\nend.\n");
  const struct {
    const char *Name, *Uses;
    std::vector<std::string> Wanted, Unwanted;
  } cases[] = {
      {"nothing used", "", {"Uses\n    Badge,\n    Tag;"}, {"Save", "Button", "Container"}},
      {"Tag used already", "uses Tag;\n", {"Uses\n    Badge;"}, {"Tag", "Save"}},
  };
  for (const auto &entry : cases) {
    AddSource("Board", std::string("program Board;\n") + entry.Uses + "type\n  Board = class\n  end;\nbegin\nend.\n");
    TProgramme *programme = LoadOpen("Board");
    FOpenProject->Items.clear();
    for (const auto &[name, kind] : {std::pair{"Badge", TUnitItemKind::Widget}, std::pair{"Tag", TUnitItemKind::Widget},
                                     std::pair{"Board", TUnitItemKind::Form}}) {
      model::TProgrammeItem item;
      item.Name = name;
      item.Kind = uint8_t(kind);
      FOpenProject->Items.push_back(item);
    }
    {
    TUnit *unit = programme->GetProjectUnit();
    unit->SetItemKind(uint8_t(TUnitItemKind::Form));
    TWidgetFormData source;
    std::optional<foundation::TScopedService<TInlineItemDataSource>> registered(std::in_place, source);
    TFormBrowserCodeGenerator generator(programme, unit);
    registered.reset();
    std::string uses = generator.RunInlineMagic(4);
    std::erase(uses, '\r');
    for (const std::string &wanted : entry.Wanted)
      EXPECT_NE(uses.find(wanted), std::string::npos) << entry.Name << "\n" << uses;
    for (const std::string &unwanted : entry.Unwanted)
      EXPECT_EQ(uses.find(unwanted), std::string::npos) << entry.Name << "\n" << uses;
    // Without widgets in the project nothing is used.
    FOpenProject->Items.clear();
    registered.emplace(source);
    TFormBrowserCodeGenerator plain(programme, unit);
    registered.reset();
    EXPECT_EQ(plain.RunInlineMagic(4), "") << entry.Name;
    unit->SetItemKind(uint8_t(TUnitItemKind::Module));
    }
    CloseOpen();
  }
}

// A document's template takes the parts of each placed widget from the
// widget's design: the controls of its TWidgetDesigner, under the placed
// control; a control holding controls already, a class that is no
// widget's and a template without widgets stay as they are.
TEST(WidgetTemplates, APlacedWidgetTakesItsDesignsControls) {
  const std::string badge = R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer" Width="700">)"
                            R"(<brn:object brn:name="WidgetDesigner" brn:class="TWidgetDesigner" Left="4233">)"
                            R"(<brn:object brn:name="Title" brn:class="TextLabel" Left="10"><Caption>"Hello"</Caption></brn:object>)"
                            R"(<brn:object brn:name="Ok" brn:class="Button" Left="20"/>)"
                            R"(</brn:object></brn:object>)";
  auto design = [&](std::string_view className) { return rtl::SameText(className, "badge") ? badge : std::string(); };
  const struct {
    const char *Name;
    std::string Template;
    std::vector<std::string> Wanted, Unwanted;
    bool Unchanged;
  } cases[] = {
      {"placed",
       R"(<brn:object brn:name="Form1" brn:class="Form1"><brn:object brn:name="Badge1" brn:class="Badge" Left="5"/></brn:object>)",
       {R"(brn:name="Badge1")", R"(brn:name="Title")", "Hello", R"(brn:name="Ok")"},
       {"TWidgetDesigner", "TBRWinContainer", "<?xml"},
       false},
      {"nested in a panel",
       R"(<brn:object brn:name="Form1" brn:class="Form1"><brn:object brn:name="P" brn:class="Container">)"
       R"(<brn:object brn:name="Badge1" brn:class="Badge"/></brn:object></brn:object>)",
       {R"(brn:name="Title")"},
       {"TWidgetDesigner"},
       false},
      {"holding controls already",
       R"(<brn:object brn:name="Form1" brn:class="Form1"><brn:object brn:name="Badge1" brn:class="Badge">)"
       R"(<brn:object brn:name="Mine" brn:class="Button"/></brn:object></brn:object>)",
       {}, {}, true},
      {"no widget", R"(<brn:object brn:name="Form1" brn:class="Form1"><brn:object brn:name="B" brn:class="Button"/></brn:object>)",
       {}, {}, true},
      {"not XML", "object Form1: TBRWinContainer\nend\n", {}, {}, true},
  };
  for (const auto &entry : cases) {
    const std::string text = TemplateWithWidgetParts(entry.Template, design);
    if (entry.Unchanged) {
      EXPECT_EQ(text, entry.Template) << entry.Name;
      continue;
    }
    for (const std::string &wanted : entry.Wanted)
      EXPECT_NE(text.find(wanted), std::string::npos) << entry.Name << "\n" << text;
    for (const std::string &unwanted : entry.Unwanted)
      EXPECT_EQ(text.find(unwanted), std::string::npos) << entry.Name << "\n" << text;
    // The parts are the placed control's children.
    EXPECT_LT(text.find(R"(brn:name="Badge1")"), text.find(R"(brn:name="Title")")) << entry.Name;
  }
}

TEST_F(DocumentGenerators, NamesAndLiteralsInGeneratedText) {
  const struct {
    const char *Name, *Quoted;
    bool Plain;
  } names[] = {{"Button1", "Button1", true},  {"My Button", "\"My Button\"", false},
               {"BRN$GUID", "\"BRN$GUID\"", false}, {"a-b", "\"a-b\"", false},
               {"_x9", "_x9", true},          {"9x", "9x", false},
               {"x;Halt", "x;Halt", false},   {"", "", false}};
  for (const auto &entry : names) {
    EXPECT_EQ(Quoted(entry.Name), entry.Quoted) << entry.Name;
    EXPECT_EQ(IsPlainIdentifier(entry.Name), entry.Plain) << entry.Name;
  }
  EXPECT_EQ(PascalLiteral("it's"), "'it''s'");
  EXPECT_EQ(PascalLiteral("a\r\nb"), "'a'#13#10'b'");
  EXPECT_EQ(PascalLiteral(""), "''");

  const struct {
    const char *Type, *Default, *Effective;
  } defaults[] = {{"Integer", "", "0"},    {"Double", "", "0"},   {"Currency", "", "0"}, {"Boolean", "", "false"},
                  {"String", "", ""},      {"TDate", "", ""},     {"Integer", "7", "7"}};
  for (const auto &entry : defaults) {
    TInlineParameter parameter;
    parameter.DataType = entry.Type;
    parameter.DefaultValue = entry.Default;
    EXPECT_EQ(parameter.EffectiveDefault(), entry.Effective) << entry.Type;
  }
}

} // namespace
} // namespace bravel::compiler::codegen::test
