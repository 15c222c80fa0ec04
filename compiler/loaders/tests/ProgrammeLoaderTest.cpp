// The programme loader: which units are parsed, how often, and what a
// missing or listed source gives.
#include "LoaderFixture.h"

#include "compiler/loaders/PascalLoader.h"
#include "compiler/model/ContainerEntities.h"

#include <stdexcept>

#include <cstdio>

namespace bravel::compiler::loaders::test {

namespace {

std::string UnitName(int number) {
  char name[8];
  std::snprintf(name, sizeof name, "U%02d", number);
  return name;
}

class ProgrammeLoaderTest : public LoaderFixture {
protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    for (const char *name : {"System", "SystemHelperMethods", "SystemConnectorsIBO"})
      FProject.Add(name, std::string("unit ") + name + ";\ninterface\nimplementation\nend.\n");
  }
  int CountOf(TDiagnosticKind kind) const {
    int count = 0;
    for (const auto &error : FSink.Errors)
      count += error->GetDiagnosticKind() == kind ? 1 : 0;
    return count;
  }
};

} // namespace

// Thirty units: U01 uses U02 and U03, both use U04 (a diamond), then a chain
// U04 -> U05 -> ... -> U30; U15 also names a unit that does not exist.
TEST_F(ProgrammeLoaderTest, ParsesEveryUnitOnceAndReportsTheMissingOneAtItsEntry) {
  FProject.Add("Demo", "program Demo;\nuses U01;\nbegin\nend.\n");
  FProject.Add("U01", "unit U01;\ninterface\nuses U02, U03;\nimplementation\nend.\n");
  FProject.Add("U02", "unit U02;\ninterface\nuses U04;\nimplementation\nend.\n");
  FProject.Add("U03", "unit U03;\ninterface\nimplementation\nuses U04;\nend.\n");
  for (int number = 4; number <= 30; ++number) {
    std::string uses = number < 30 ? "uses " + UnitName(number + 1) + (number == 15 ? ", Missing" : "") + ";\n" : "";
    FProject.Add(UnitName(number), "unit " + UnitName(number) + ";\ninterface\n" + uses + "implementation\nend.\n");
  }

  TProgrammeLoader loader(FServer, nullptr);
  EXPECT_TRUE(loader.Run(false));

  for (int number = 1; number <= 30; ++number) {
    SCOPED_TRACE(UnitName(number));
    EXPECT_EQ(FProject.Reads[rtl::LowerCase(UnitName(number))], 1);
    TUnit *unit = FServer->FindUnit(UnitName(number));
    ASSERT_NE(unit, nullptr);
    // The missing unit is reported against U15's entry after U15 was parsed.
    EXPECT_EQ(unit->GetLoadedWithoutErrors(), 1);
  }
  // The project unit, thirty units and the three implicit ones, each once.
  EXPECT_EQ(loader.Loaded().size(), 34u);

  ASSERT_EQ(CountOf(TDiagnosticKind::ModuleNotFoundError), 1);
  for (const auto &error : FSink.Errors)
    if (error->GetDiagnosticKind() == TDiagnosticKind::ModuleNotFoundError) {
      EXPECT_EQ(error->Message(), "Module source not found: \"missing\"");
      EXPECT_EQ(error->Location().Source.Name, "U15");
      EXPECT_EQ(error->Location().Line, 2);
      EXPECT_EQ(error->Location().Column, 10);
    }

  // Both entries of the diamond resolve to the one unit.
  TUnit *shared = FServer->FindUnit("U04");
  for (const char *user : {"U02", "U03"}) {
    auto *entry = EntityAs<TUsedUnitReference>(FServer->FindUnit(user)->GetUsedUnits()->FindByName("u04"));
    ASSERT_NE(entry, nullptr) << user;
    EXPECT_EQ(entry->GetUnit(), shared) << user;
  }
  auto *missing = EntityAs<TUsedUnitReference>(FServer->FindUnit("U15")->GetUsedUnits()->FindByName("missing"));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetUnit(), nullptr);
}

TEST_F(ProgrammeLoaderTest, ServerSidePassesOverCatalogNames) {
  FProject.Add("Demo", "program Demo;\nuses SystemCatalogBrowser;\nbegin\nend.\n");
  TProgrammeLoader loader(FServer, nullptr);
  loader.Run(false);
  EXPECT_EQ(CountOf(TDiagnosticKind::ModuleNotFoundError), 0);
  EXPECT_EQ(FServer->FindUnit("SystemCatalogBrowser"), nullptr);
}

TEST_F(ProgrammeLoaderTest, ListedSources) {
  FProject.Add("A", "unit A;\ninterface\nimplementation\nend.\n");
  FProject.Add("B", "unit B;\ninterface\nimplementation\nend\n"); // no final "."
  TSourceReferenceList sources;
  sources.AddReference(TargetServer, "B");
  sources.AddReference(TargetBrowser, "A");
  sources.AddReference(TargetServer, "A");
  {
    // The result is that of the last source of the side: A is clean.
    TProgrammeLoader loader(FServer, &sources);
    EXPECT_TRUE(loader.Run(true));
    ASSERT_NE(FServer->FindUnit("B"), nullptr);
    EXPECT_EQ(FServer->FindUnit("B")->GetLoadedWithoutErrors(), 0);
  }
  {
    TSourceReferenceList onlyB;
    onlyB.AddReference(TargetServer, "B");
    TProgrammeLoader loader(FServer, &onlyB);
    EXPECT_FALSE(loader.Run(true));
  }
  {
    // A listed source that is gone removes its unit and answers true.
    FProject.Sources.erase("a");
    TSourceReferenceList gone;
    gone.AddReference(TargetServer, "A");
    TProgrammeLoader loader(FServer, &gone);
    EXPECT_TRUE(loader.Run(true));
    EXPECT_EQ(FServer->FindUnit("A"), nullptr);
  }
}

TEST_F(ProgrammeLoaderTest, UnitOfUnknownLanguageStaysEmpty) {
  FProject.Add("Odd", "this is not read");
  TUnit *unit = FServer->CreateUnit("Odd");
  unit->SetLanguage(4);
  TProgrammeLoader loader(FServer, nullptr);
  loader.ParseUnit(unit);
  EXPECT_TRUE(FSink.Errors.empty());
  EXPECT_TRUE(unit->GetBlock()->IsEmpty());
  EXPECT_EQ(FProject.Reads["odd"], 0);
  EXPECT_EQ(unit->GetLoadedWithoutErrors(), 1);
}

TEST_F(ProgrammeLoaderTest, MissingSourceOfAParsedUnitIsReportedWithoutPlace) {
  TUnit *unit = FServer->CreateUnit("Gone");
  TProgrammeLoader loader(FServer, nullptr);
  loader.ParseUnit(unit);
  ASSERT_EQ(FSink.Errors.size(), 1u);
  EXPECT_EQ(FSink.Errors[0]->GetDiagnosticKind(), TDiagnosticKind::ModuleNotFoundError);
  EXPECT_EQ(FSink.Errors[0]->Message(), "Module source not found: \"gone\"");
  EXPECT_EQ(unit->GetLoadedWithoutErrors(), 0);
}

// A loader that raises something else than a syntax error: the unit gets an
// internal error and the load goes on.
class TFailingLoader : public TPascalLoader {
public:
  using TPascalLoader::TPascalLoader;
  void ParseModule(TUnit *) override { throw std::runtime_error("broken"); }
};

TEST_F(ProgrammeLoaderTest, UnexpectedExceptionBecomesAnInternalError) {
  SetLoaderFactory(LanguagePascal, [](TProgramme *programme, TUnit *unit) -> std::unique_ptr<TModuleLoader> {
    return std::make_unique<TFailingLoader>(programme, unit);
  });
  FProject.Add("A", "unit A;\ninterface\nimplementation\nend.\n");
  TUnit *unit = FServer->CreateUnit("A");
  TProgrammeLoader loader(FServer, nullptr);
  loader.ParseUnit(unit);
  SetLoaderFactory(LanguagePascal, nullptr);
  ASSERT_EQ(FSink.Errors.size(), 1u);
  EXPECT_EQ(FSink.Errors[0]->GetDiagnosticKind(), TDiagnosticKind::UnknownError);
  EXPECT_EQ(FSink.Errors[0]->Message(), "Internal Error: broken");
  EXPECT_EQ(loader.Loaded().size(), 1u);
  EXPECT_EQ(unit->GetLoadedWithoutErrors(), 0);
}

} // namespace bravel::compiler::loaders::test
