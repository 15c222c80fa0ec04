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

#include <functional>
#include <optional>
#include <regex>
#include <typeinfo>

namespace bravel::compiler::codegen::test {
namespace {

class DocumentGenerators : public GeneratorFixture {
protected:
  void SetUp() override {
    GeneratorFixture::SetUp();
    AddSource("Shop", "program Shop;\nbegin\nend.\n");
  }
  // The open project's widget Badge and form Board.
  void AddBadgeAndBoard() {
    for (const auto &[name, kind] : {std::pair{"Badge", TUnitItemKind::Widget}, std::pair{"Board", TUnitItemKind::Form}}) {
      model::TProgrammeItem item;
      item.Name = name;
      item.Kind = uint8_t(kind);
      FOpenProject->Items.push_back(item);
    }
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

// A form placing two script controls of the class TGauge (one inside a
// panel), a TMeter, a TPlain and the project's widget Badge; the data names
// the packaged controls' units as the case gives them.
struct TPackagedFormData : TInlineItemDataSource {
  std::vector<std::pair<std::string, std::string>> Units;
  bool WithDesign = true;
  bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
    if (WithDesign)
      data.Design = "object Board: TBRWinContainer\n"
                    "  object Gauge1: TGauge\n    Left = 1\n  end\n"
                    "  object Badge1: Badge\n    Left = 2\n  end\n"
                    "  object Panel1: Container\n"
                    "    object Gauge2: TGauge\n      Left = 1\n    end\n"
                    "    object Meter1: TMeter\n      Left = 2\n    end\n"
                    "  end\n"
                    "  object Plain1: TPlain\n    Left = 3\n  end\n"
                    "end\n";
    data.PackagedControlUnits = Units;
    return true;
  }
};

// A placed packaged control names its package's unit on both sides, once,
// in the order first met among the widgets' units; an empty unit name and
// one named like the document are left out, and a form without design uses
// nothing.
TEST_F(DocumentGenerators, AFormUsesTheUnitsOfThePackagedControlsPlacedOnIt) {
  AddSource("Board", "program Board;\ntype\n  Board = class\n  end;\nbegin\nend.\n");
  TProgramme *programme = LoadOpen("Board");
  FOpenProject->Items.clear();
  AddBadgeAndBoard();
  TUnit *unit = programme->GetProjectUnit();
  unit->SetItemKind(uint8_t(TUnitItemKind::Form));
  const struct {
    const char *Name;
    std::vector<std::pair<std::string, std::string>> Units;
    bool WithDesign;
    const char *Uses;
  } cases[] = {
      {"a packaged control before a widget", {{"TGauge", "Gauges"}}, true, "Uses\n    Gauges,\n    Badge;"},
      {"two packages, the repeat once", {{"tmeter", "Meters"}, {"TGauge", "Gauges"}}, true,
       "Uses\n    Gauges,\n    Badge,\n    Meters;"},
      {"one package for two classes", {{"TGauge", "Dials"}, {"TMeter", "Dials"}}, true, "Uses\n    Dials,\n    Badge;"},
      {"the document's own name and an empty name", {{"TGauge", "board"}, {"TMeter", ""}}, true, "Uses\n    Badge;"},
      {"a package none of whose controls is placed", {{"TDial", "Dials"}}, true, "Uses\n    Badge;"},
      {"no design", {{"TGauge", "Gauges"}}, false, ""},
  };
  for (const auto &entry : cases) {
    TPackagedFormData source;
    source.Units = entry.Units;
    source.WithDesign = entry.WithDesign;
    std::optional<foundation::TScopedService<TInlineItemDataSource>> registered(std::in_place, source);
    TFormBrowserCodeGenerator browser(programme, unit);
    TFormServerCodeGenerator server(programme, unit);
    registered.reset();
    for (TDisplayCodeGenerator *generator : {static_cast<TDisplayCodeGenerator *>(&browser),
                                             static_cast<TDisplayCodeGenerator *>(&server)}) {
      std::string uses = generator->RunInlineMagic(4);
      std::erase(uses, '\r');
      EXPECT_EQ(rtl::Trim(uses), entry.Uses) << entry.Name << (generator == &browser ? " (browser)" : " (server)");
    }
  }
  unit->SetItemKind(uint8_t(TUnitItemKind::Module));
  CloseOpen();
}

// A control library that makes what it knows of a design, one line a
// control, under its parent; a class named "Mystery" it does not know, nor
// anything below one.
struct TLineControls final : TDesignControls {
  std::string RunTimeClass(const std::string &streamClass) const override {
    return streamClass == "Mystery" ? std::string() : streamClass;
  }
  bool IsCompositePart(const TDesignNode &) const override { return false; }
  void WriteSetupLines(const TDesignNode &, std::vector<std::string> &, std::string_view) const override {}
  bool WriteCreation(const std::string &design, std::string_view rootName, std::string_view indentation,
                     TDesignCreation &creation) const override {
    const std::unique_ptr<TDesignNode> root = ReadDesign(design, rootName);
    std::function<void(const TDesignNode &)> write = [&](const TDesignNode &parent) {
      for (const auto &child : parent.Children)
        if (!RunTimeClass(child->StreamClassName).empty()) {
          creation.Lines.push_back(std::string(indentation) + child->Name + ":=" + child->ClassName + ".Create(" +
                                   (parent.Parent ? parent.Name : "Self") + ");");
          write(*child);
        }
    };
    write(*root);
    return true;
  }
};

struct TBoardData : TInlineItemDataSource {
  bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
    data.Design = "object Board: TBRWinContainer\n"
                  "  object Badge1: Badge\n    Left = 1\n  end\n"
                  "  object Badge2: Badge\n    Left = 2\n  end\n"
                  "  object Save: Button\n    Left = 3\n  end\n"
                  "end\n";
    return true;
  }
};

// The browser side makes the parts of each widget placed on a form with the
// form's controls, from the widget's design: under their placed widget, in
// locals of the creation routine under the names the template gives them,
// each with its control identifier, by which the widget's code binds it.
// An older design keeps its parts in a frame below its root: the frame is
// made under the placed widget, and the parts under the frame.
TEST_F(DocumentGenerators, AFormMakesThePartsOfItsPlacedWidgets) {
  AddSource("Board", "program Board;\ntype\n  Board = class\n  end;\nbegin\nend.\n");
  TProgramme *programme = LoadOpen("Board");
  AddBadgeAndBoard();
  const std::string parts = R"(<brn:object brn:name="Title" brn:class="TextLabel" ControlID="'TitlePart'"/>)"
                            R"(<brn:object brn:name="Mark" brn:class="TextLabel"/>)"
                            R"(<brn:object brn:name="Odd" brn:class="Mystery"><brn:object brn:name="Inner" brn:class="Button"/></brn:object>)";
  const struct {
    const char *Name;
    std::string Design;
    std::vector<const char *> Wanted;
  } cases[] = {
      {"a designer root",
       R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer"><brn:object brn:name="D" brn:class="TWidgetDesigner">)" +
           parts + "</brn:object></brn:object>",
       {"Var\n    Title: TextLabel;\n    Mark: TextLabel;\n    Title1: TextLabel;\n    Mark1: TextLabel;\nBegin\n",
        "    Badge1:=Badge.Create(Self);\n    Title:=TextLabel.Create(Badge1);\n    Mark:=TextLabel.Create(Badge1);\n",
        "    Badge2:=Badge.Create(Self);\n    Title1:=TextLabel.Create(Badge2);\n    Mark1:=TextLabel.Create(Badge2);\n",
        "    Title.ControlID := 'TitlePart';\n    Title1.ControlID := 'TitlePart';\n    Mark1.ControlID := 'Mark';\nEnd;"}},
      {"an older design's frame",
       R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer"><brn:object brn:name="Frame" brn:class="TBRContainer">)" +
           parts + "</brn:object></brn:object>",
       {"Var\n    Frame: TBRContainer;\n    Title: TextLabel;\n    Mark: TextLabel;\n"
        "    Frame1: TBRContainer;\n    Title1: TextLabel;\n    Mark1: TextLabel;\nBegin\n",
        "    Badge1:=Badge.Create(Self);\n    Frame:=TBRContainer.Create(Badge1);\n"
        "    Title:=TextLabel.Create(Frame);\n    Mark:=TextLabel.Create(Frame);\n",
        "    Badge2:=Badge.Create(Self);\n    Frame1:=TBRContainer.Create(Badge2);\n"
        "    Title1:=TextLabel.Create(Frame1);\n    Mark1:=TextLabel.Create(Frame1);\n",
        "    Title.ControlID := 'TitlePart';\n    Frame1.ControlID := 'Frame';\n    Title1.ControlID := 'TitlePart';\n"
        "    Mark1.ControlID := 'Mark';\nEnd;"}},
  };
  TUnit *unit = programme->GetProjectUnit();
  unit->SetItemKind(uint8_t(TUnitItemKind::Form));
  TLineControls controls;
  foundation::TScopedService<TDesignControls> library(controls);
  std::string code;
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.Name);
    FOpenProject->Designs["Badge"] = entry.Design;
    {
      TBoardData source;
      foundation::TScopedService<TInlineItemDataSource> registered(source);
      TFormBrowserCodeGenerator generator(programme, unit);
      ASSERT_TRUE(generator.HasInlineCode()) << generator.Data().Design;
      code = generator.RunInlineMagic(1);
    }
    std::erase(code, '\r');
    const std::string creation = code.substr(code.find("CreateFormControls;"));
    for (const char *wanted : entry.Wanted)
      EXPECT_NE(creation.find(wanted), std::string::npos) << wanted << "\n" << creation;
    // Nothing the library does not make is declared or named.
    for (const char *unwanted : {"Odd", "Inner", "Mark.ControlID"})
      EXPECT_EQ(creation.find(unwanted), std::string::npos) << unwanted << "\n" << creation;
  }

  // Without the widget's design the form makes its own controls only.
  FOpenProject->Designs.clear();
  {
    TBoardData source;
    foundation::TScopedService<TInlineItemDataSource> registered(source);
    TFormBrowserCodeGenerator generator(programme, unit);
    code = generator.RunInlineMagic(1);
  }
  EXPECT_EQ(code.find("Title"), std::string::npos) << code;
  EXPECT_NE(code.find("Save:=Button.Create(Self);"), std::string::npos) << code;
  FOpenProject->Items.clear();
  unit->SetItemKind(uint8_t(TUnitItemKind::Module));
}

// The browser binds each event of a control that names a handler, the
// events a widget's code declares too, but none whose handlers are the
// server's: a document event's by the handler's name, a widget's event
// when the browser's class has no such handler (it is in the server's
// code), nor those of a control written as a script (the page's
// CustomControl has none of its script's events). A plain control's
// missing handler is bound, for the compiler to report.
TEST_F(DocumentGenerators, TheBrowserBindsTheHandlersOfItsOwnSideOnly) {
  AddSource("Board", "program Board;\ntype\n  Board = class\n"
                     "    procedure Badge1LevelChanged(Sender: TObject; Level: Integer);\n"
                     "    procedure SaveClick(Sender: TObject);\n  end;\n"
                     "procedure Board.Badge1LevelChanged(Sender: TObject; Level: Integer);\nbegin\nend;\n"
                     "procedure Board.SaveClick(Sender: TObject);\nbegin\nend;\nbegin\nend.\n");
  TProgramme *programme = LoadOpen("Board");
  AddBadgeAndBoard();
  TUnit *unit = programme->GetProjectUnit();
  unit->SetItemKind(uint8_t(TUnitItemKind::Form));
  struct TEventData : TInlineItemDataSource {
    bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
      data.Design = "object Board: TBRWinContainer\n"
                    "  object Badge1: Badge\n    Left = 1\n    OnLevelChanged = Badge1LevelChanged\n"
                    "    OnPrinted = Badge1Printed\n  end\n"
                    "  object Meter1: CustomControl\n    Left = 2\n    OnLevelChanged = Badge1LevelChanged\n  end\n"
                    "  object Save: Button\n    Left = 3\n    OnClick = SaveClick\n"
                    "    OnDblClick = SaveTwice\n    OnBeforePrint = SaveBeforePrint\n  end\n"
                    "end\n";
      return true;
    }
  } source;
  TLineControls controls;
  foundation::TScopedService<TDesignControls> library(controls);
  std::string code;
  {
    foundation::TScopedService<TInlineItemDataSource> registered(source);
    TFormBrowserCodeGenerator generator(programme, unit);
    ASSERT_TRUE(generator.HasInlineCode());
    code = generator.RunInlineMagic(1);
  }
  std::erase(code, '\r');
  const size_t start = code.find("SetupControlEvents;");
  ASSERT_NE(start, std::string::npos) << code;
  const std::string bindings = code.substr(start, code.find("End;", start) - start);
  EXPECT_NE(bindings.find("    Badge1.OnLevelChanged := Badge1LevelChanged;\n"), std::string::npos) << bindings;
  EXPECT_NE(bindings.find("    Save.OnClick := SaveClick;\n"), std::string::npos) << bindings;
  EXPECT_NE(bindings.find("    Save.OnDblClick := SaveTwice;\n"), std::string::npos) << bindings;
  for (const char *unwanted : {"Badge1Printed", "SaveBeforePrint", "Meter1"})
    EXPECT_EQ(bindings.find(unwanted), std::string::npos) << unwanted << "\n" << bindings;
  FOpenProject->Items.clear();
  unit->SetItemKind(uint8_t(TUnitItemKind::Module));
}

// A control library that makes the script class TLamp the page's
// CustomControl, and keeps the classes a creation was asked to keep.
struct TScriptClassControls final : TDesignControls {
  mutable std::vector<std::string> OwnClasses;
  std::string RunTimeClass(const std::string &streamClass) const override {
    return streamClass == "TLamp" ? "CustomControl" : streamClass;
  }
  bool IsCompositePart(const TDesignNode &) const override { return false; }
  void WriteSetupLines(const TDesignNode &, std::vector<std::string> &, std::string_view) const override {}
  bool WriteCreation(const std::string &, std::string_view, std::string_view, TDesignCreation &creation) const override {
    OwnClasses = creation.OwnClasses;
    return true;
  }
};

// A script control whose package ships its unit is of its own class in the
// page: its field has that class, the events its script declares are bound
// and its creation keeps the class. Without the unit it stays the page's
// CustomControl, which has none of those events.
TEST_F(DocumentGenerators, APackagedScriptControlKeepsItsClassAndEventsWhenItsPackageDeclaresThem) {
  struct TLampData : TInlineItemDataSource {
    std::vector<std::pair<std::string, std::string>> Units;
    bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
      data.Design = "object Board: TBRWinContainer\n"
                    "  object Lamp1: TLamp\n    Left = 1\n    OnLit = Lamp1Lit\n  end\n"
                    "end\n";
      data.PackagedControlUnits = Units;
      return true;
    }
  };
  const struct {
    const char *Name;
    std::vector<std::pair<std::string, std::string>> Units;
    const char *Declared;
    const char *FieldClass;
    bool Bound;
    std::vector<std::string> Own;
  } cases[] = {
      {"no unit", {}, "", "CustomControl", false, {}},
      {"the package's unit", {{"tlamp", "Lamps"}}, "", "TLamp", true, {"tlamp"}},
      {"another package's unit", {{"TDial", "Dials"}}, "", "CustomControl", false, {"TDial"}},
      // Placed before the package shipped its unit: the developer's field
      // has none of the script's events.
      {"declared as the shared class", {{"TLamp", "Lamps"}}, "    Lamp1: CustomControl;\n", "CustomControl", false,
       {"TLamp"}},
  };
  for (const auto &entry : cases) {
    // Each case completes the class afresh.
    AddSource("Board", std::string("program Board;\ntype\n  Board = class\n") + entry.Declared +
                           "    procedure Lamp1Lit(Sender: TObject; Level: Integer);\n  end;\n"
                           "procedure Board.Lamp1Lit(Sender: TObject; Level: Integer);\nbegin\nend;\nbegin\nend.\n");
    TProgramme *programme = LoadOpen("Board");
    TUnit *unit = programme->GetProjectUnit();
    unit->SetItemKind(uint8_t(TUnitItemKind::Form));
    TLampData source;
    source.Units = entry.Units;
    TScriptClassControls controls;
    foundation::TScopedService<TDesignControls> library(controls);
    foundation::TScopedService<TInlineItemDataSource> registered(source);
    TFormBrowserCodeGenerator generator(programme, unit);
    ASSERT_TRUE(generator.HasInlineCode()) << entry.Name;
    std::string code = generator.RunInlineMagic(1);
    std::erase(code, '\r');
    TClassDeclaration *form = generator.FindClass("Board");
    ASSERT_NE(form, nullptr) << entry.Name;
    auto *field = EntityAs<TField>(form->GetFields()->FindByName("Lamp1"));
    ASSERT_NE(field, nullptr) << entry.Name;
    EXPECT_EQ(field->GetTypeReference()->GetName(), entry.FieldClass) << entry.Name;
    const size_t start = code.find("SetupControlEvents;");
    ASSERT_NE(start, std::string::npos) << entry.Name << "\n" << code;
    const std::string bindings = code.substr(start, code.find("End;", start) - start);
    EXPECT_EQ(bindings.find("    Lamp1.OnLit := Lamp1Lit;\n") != std::string::npos, entry.Bound)
        << entry.Name << "\n" << bindings;
    EXPECT_EQ(controls.OwnClasses, entry.Own) << entry.Name;
    unit->SetItemKind(uint8_t(TUnitItemKind::Module));
    CloseOpen();
  }
}

// The server connects the document's own events, then on a widget of the
// project those whose handlers the server's class holds (the code designer
// wrote the handler of an event its code marks ['ServerSide'] there),
// whether this process registered the event or not, and on another class
// the events registered for exactly it; each once. Not a widget's browser
// event, nor a registered event of a widget whose handler the class lacks,
// nor one registered for another class or for the class a script control's
// script built (the page makes it a CustomControl).
TEST_F(DocumentGenerators, TheServerConnectsTheEventsOfItsOwnSide) {
  AddSource("Board", "program Board;\ntype\n  Board = class\n"
                     "    procedure Badge1Printed(Sender: TObject; var Copies: Integer);\n"
                     "    procedure InnerPrinted(Sender: TObject; var Copies: Integer);\n  end;\n"
                     "procedure Board.Badge1Printed(Sender: TObject; var Copies: Integer);\nbegin\nend;\n"
                     "procedure Board.InnerPrinted(Sender: TObject; var Copies: Integer);\nbegin\nend;\n"
                     "begin\nend.\n");
  TProgramme *programme = LoadOpen("Board");
  AddBadgeAndBoard();
  TUnit *unit = programme->GetProjectUnit();
  unit->SetItemKind(uint8_t(TUnitItemKind::Form));
  struct TEventData : TInlineItemDataSource {
    bool Registered = true;
    bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
      data.Design = "object Board: TBRWinContainer\n"
                    "  object Badge1: Badge\n    OnLevelChanged = Badge1LevelChanged\n"
                    "    OnPrinted = Badge1Printed\n    OnBeforePrint = Badge1BeforePrint\n"
                    "    object Inner: Badge\n      OnPrinted = InnerPrinted\n    end\n  end\n"
                    "  object Badge2: Badge\n    OnPrinted = Badge2Printed\n  end\n"
                    "  object Gauge1: CustomControl\n    OnPrinted = Gauge1Printed\n  end\n"
                    "  object Save: Button\n    OnPrinted = SavePrinted\n    OnBeforePrint = SaveBeforePrint\n"
                    "    OnShown = SaveShown\n  end\n"
                    "end\n";
      if (Registered)
        data.RegisteredServerEvents = {{"Gauge", "OnPrinted"},   {"badge", "OnPrinted"}, {"Button", "OnPrinted"},
                                       {"Badge", "OnPrinted"},   {"button", "OnBeforePrint"},
                                       {"Button", "OnPrinted"},  {"TWebReport", "OnCreate"}};
      return true;
    }
  } source;
  const auto initializeControls = [&] {
    foundation::TScopedService<TInlineItemDataSource> registered(source);
    TFormServerCodeGenerator generator(programme, unit);
    EXPECT_TRUE(generator.HasInlineCode());
    generator.RunInlineMagic(0);
    std::string code = generator.RunInlineMagic(1);
    std::erase(code, '\r');
    const size_t start = code.find(".InitializeControls;");
    return start == std::string::npos ? code : code.substr(start, code.find("End;", start) - start);
  };
  const std::vector<const char *> widgetEvents = {
      "Badge1.OnBeforePrint := Badge1BeforePrint;\nBadge1.OnPrinted := Badge1Printed;\n",
      "Inner.OnPrinted := InnerPrinted;\n"};
  const std::string assigned = initializeControls();
  for (const char *wanted : widgetEvents)
    EXPECT_EQ(Occurrences(assigned, wanted), 1) << wanted << "\n" << assigned;
  EXPECT_EQ(Occurrences(assigned, "Save.OnBeforePrint := SaveBeforePrint;\nSave.OnPrinted := SavePrinted;\n"), 1)
      << assigned;
  for (const char *unwanted : {"OnLevelChanged", "Badge2Printed", "Gauge1Printed", "SaveShown", "OnCreate"})
    EXPECT_EQ(assigned.find(unwanted), std::string::npos) << unwanted << "\n" << assigned;
  // A process that compiled no widget code has registered nothing: the
  // widget's events are connected all the same, the button's no more.
  source.Registered = false;
  const std::string fresh = initializeControls();
  for (const char *wanted : widgetEvents)
    EXPECT_EQ(Occurrences(fresh, wanted), 1) << wanted << "\n" << fresh;
  EXPECT_EQ(fresh.find("SavePrinted"), std::string::npos) << fresh;
  FOpenProject->Items.clear();
  unit->SetItemKind(uint8_t(TUnitItemKind::Module));
}

// A request's copy of a widget takes from its template the values the
// description gave the properties its class publishes itself with a
// writer, in the class's order: the run time copies only its own. Not a
// property the class keeps public, reads only or inherits, nor an event
// (of the unit's type or the framework's): the document connects its
// handlers on each copy. A widget with its own InitFromTemplate copies
// nothing generated.
TEST_F(DocumentGenerators, AWidgetsCopyTakesItsPublishedPropertiesFromItsTemplate) {
  const std::string badge = "program Badge;\nuses SystemClasses;\ntype\n  TBase = class\n  private\n    FBase: Integer;\n"
                            "  published\n    property Base: Integer read FBase write FBase;\n  end;\n"
                            "  TPrintedEvent = procedure(Sender: TObject; var Copies: Integer) of object;\n"
                            "  Badge = class(TBase)\n  private\n    FLevel, FSecret: Integer;\n"
                            "    FTitle, FNote: String;\n    FOnPrinted: TPrintedEvent;\n"
                            "    FOnShown: TNotifyEvent;\n  published\n"
                            "    property Title: String read FTitle write FTitle;\n"
                            "    property OnPrinted: TPrintedEvent read FOnPrinted write FOnPrinted;\n"
                            "    property Note: String read FNote;\n"
                            "    property OnShown: TNotifyEvent read FOnShown write FOnShown;\n"
                            "    property Level: Integer read FLevel write FLevel;\n  public\n"
                            "    property Secret: Integer read FSecret write FSecret;\n";
  struct TBadgeData : TInlineItemDataSource {
    bool ReadItemData(const TProgramme *, std::string_view, uint8_t, TInlineItemData &data) override {
      data.Design = "object Badge: TBRWinContainer\n  object WidgetDesigner: TWidgetDesigner\n"
                    "    object Title1: TextLabel\n      Left = 1\n    end\n  end\nend\n";
      return true;
    }
  } source;
  const struct {
    const char *Name;
    std::string Members;
    std::vector<std::string> Wanted, Unwanted;
  } cases[] = {
      {"published with a writer",
       "",
       {"Inherited InitFromTemplate(Template);\n        Title := Badge(Template).Title;\n"
        "        Level := Badge(Template).Level;\nEnd;"},
       {"Note :=", "Secret :=", "Base :=", "OnPrinted :=", "OnShown :="}},
      {"its own InitFromTemplate",
       "    procedure InitFromTemplate(Template: TObject);\n",
       {},
       {"InitFromTemplate", "Level :="}},
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.Name);
    AddSource("Badge", badge + entry.Members + "  end;\nbegin\nend.\n");
    TProgramme *programme = LoadOpen("Badge");
    TUnit *unit = programme->GetProjectUnit();
    unit->SetItemKind(uint8_t(TUnitItemKind::Widget));
    std::string code;
    {
      foundation::TScopedService<TInlineItemDataSource> registered(source);
      TWidgetServerCodeGenerator generator(programme, unit);
      ASSERT_TRUE(generator.HasInlineCode());
      generator.RunInlineMagic(0);
      code = generator.RunInlineMagic(1);
    }
    std::erase(code, '\r');
    EXPECT_NE(code.find("Procedure Badge.InitializeParts;"), std::string::npos) << code;
    for (const std::string &wanted : entry.Wanted)
      EXPECT_NE(code.find(wanted), std::string::npos) << wanted << "\n" << code;
    for (const std::string &unwanted : entry.Unwanted)
      EXPECT_EQ(code.find(unwanted), std::string::npos) << unwanted << "\n" << code;
    unit->SetItemKind(uint8_t(TUnitItemKind::Module));
    CloseOpen();
  }
}

// A document's template takes the parts of each placed widget from the
// widget's design: the controls of its TWidgetDesigner (of its root in an
// older design without one), under the placed control; a control holding
// controls already, a class that is no widget's and a template without
// widgets stay as they are. A part whose name the document holds already
// (another copy's, a control of the form) takes the first free name with a
// number and keeps its design name as its control identifier.
TEST(WidgetTemplates, APlacedWidgetTakesItsDesignsControls) {
  const std::string badge = R"(<brn:object brn:name="Badge" brn:class="TBRWinContainer" Width="700">)"
                            R"(<brn:object brn:name="WidgetDesigner" brn:class="TWidgetDesigner" Left="4233">)"
                            R"(<brn:object brn:name="Title" brn:class="TextLabel" Left="10"><Caption>"Hello"</Caption></brn:object>)"
                            R"(<brn:object brn:name="Ok" brn:class="Button" Left="20" ControlID="'OkPart'"/>)"
                            R"(</brn:object></brn:object>)";
  const std::string older = R"(<brn:object brn:name="Old" brn:class="TBRWinContainer">)"
                            R"(<brn:object brn:name="Frame" brn:class="TBRContainer">)"
                            R"(<brn:object brn:name="Mark" brn:class="TextLabel"/></brn:object></brn:object>)";
  auto design = [&](std::string_view className) {
    return rtl::SameText(className, "badge") ? badge : rtl::SameText(className, "old") ? older : std::string();
  };
  const auto form = [](const std::string &controls) {
    return R"(<brn:object brn:name="Form1" brn:class="Form1">)" + controls + "</brn:object>";
  };
  const std::string badge1 = R"(<brn:object brn:name="Badge1" brn:class="Badge" Left="5"/>)";
  const struct {
    const char *Name;
    std::string Template;
    // The controls' names and control identifiers in document order; none
    // for a template that stays as it is.
    std::vector<std::string> Names, ControlIDs, Wanted, Unwanted;
    std::string PlacedClass;
  } cases[] = {
      {"placed", form(badge1), {"Form1", "Badge1", "Title", "Ok"}, {"'OkPart'"}, {"Hello"},
       {"TWidgetDesigner", "TBRWinContainer", "<?xml"}, ""},
      {"nested in a panel",
       form(R"(<brn:object brn:name="P" brn:class="Container">)" + badge1 + "</brn:object>"),
       {"Form1", "P", "Badge1", "Title", "Ok"}, {"'OkPart'"}, {}, {"TWidgetDesigner"}, ""},
      {"two copies: the second's parts take numbered names",
       form(badge1 + R"(<brn:object brn:name="Badge2" brn:class="Badge"/>)"),
       {"Form1", "Badge1", "Title", "Ok", "Badge2", "Title1", "Ok1"}, {"'OkPart'", "'Title'", "'OkPart'"}, {}, {}, ""},
      {"a name the form holds, and its numbered one",
       form(R"(<brn:object brn:name="Title" brn:class="Button"/><brn:object brn:name="title1" brn:class="Button"/>)" +
            badge1),
       {"Form1", "Title", "title1", "Badge1", "Title2", "Ok"}, {"'Title'", "'OkPart'"}, {}, {}, ""},
      {"an older design without a designer root",
       form(R"(<brn:object brn:name="Old1" brn:class="Old"/><brn:object brn:name="Old2" brn:class="Old"/>)"),
       {"Form1", "Old1", "Frame", "Mark", "Old2", "Frame1", "Mark1"}, {"'Frame'", "'Mark'"}, {}, {}, ""},
      {"placed as another class", form(badge1), {"Form1", "Badge1", "Title", "Ok"}, {"'OkPart'"},
       {R"(brn:name="Badge1" brn:class="Widget")"}, {R"(brn:class="Badge")"}, "Widget"},
      {"holding controls already",
       form(R"(<brn:object brn:name="Badge1" brn:class="Badge"><brn:object brn:name="Mine" brn:class="Button"/></brn:object>)"),
       {}, {}, {}, {}, ""},
      {"no widget", form(R"(<brn:object brn:name="B" brn:class="Button"/>)"), {}, {}, {}, {}, ""},
      {"not XML", "object Form1: TBRWinContainer\nend\n", {}, {}, {}, {}, ""},
  };
  const auto all = [](const std::string &text, const std::string &pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
      found.push_back((*it)[1]);
    return found;
  };
  for (const auto &entry : cases) {
    SCOPED_TRACE(entry.Name);
    const std::string text = TemplateWithWidgetParts(entry.Template, design, entry.PlacedClass);
    if (entry.Names.empty()) {
      EXPECT_EQ(text, entry.Template);
      continue;
    }
    // The parts are the placed control's children, in the design's order.
    EXPECT_EQ(all(text, R"re(brn:name="([^"]*)")re"), entry.Names) << text;
    EXPECT_EQ(all(text, R"re(ControlID="([^"]*)")re"), entry.ControlIDs) << text;
    for (const std::string &wanted : entry.Wanted)
      EXPECT_NE(text.find(wanted), std::string::npos) << text;
    for (const std::string &unwanted : entry.Unwanted)
      EXPECT_EQ(text.find(unwanted), std::string::npos) << text;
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
