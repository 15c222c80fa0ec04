// The validator's warnings over bound Pascal units: each fixture under
// data/warnings marks the lines that must be warned about with a brace
// comment opened by "!" (Pascal "{!text}", Basic "'!text") holding the
// text, and nothing else may be warned.
#include "compiler/binder/ValidatorWarnings.h"

#include "compiler/binder/Validator.h"
#include "compiler/binder/tests/BinderFixture.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/model/UnitEntities.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::compiler::binder {
namespace {

using namespace model;

std::string ReadFixture(const std::string &name) {
  std::ifstream in(std::string(BRAVEL_SOURCE_DIR) + "/compiler/binder/tests/data/warnings/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "line: text" for every "{!text}" and "'!text" of the source, lines from 1.
std::vector<std::string> MarkedWarnings(const std::string &source) {
  std::vector<std::string> marks;
  std::istringstream lines(source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    for (size_t at = line.find("{!"); at != std::string::npos; at = line.find("{!", at + 2)) {
      const size_t end = line.find('}', at);
      marks.push_back(std::to_string(number) + ": " + line.substr(at + 2, end - at - 2));
    }
    if (const size_t at = line.find("'!"); at != std::string::npos)
      marks.push_back(std::to_string(number) + ": " + line.substr(at + 2));
  }
  std::sort(marks.begin(), marks.end());
  return marks;
}

class ValidatorWarningsTest : public test::BinderFixture {
protected:
  // Loads the unit (with the System unit) and binds the programme.
  TUnit *LoadAndBind(const std::string &name, const std::string &source, TUnitLanguage language) {
    AddSource(name, source, language);
    TUnit *unit = Load({name}).front();
    BindAll(false);
    return unit;
  }

  // The validator over every entity of the unit, with the warnings
  // switch as given; answers the warnings reported.
  std::vector<std::string> Validate(TUnit *unit, bool warnings) {
    FSink.Warnings.clear();
    SetWarningsEnabled(warnings);
    unit->ForEach(ValidateEntity);
    SetWarningsEnabled(false);
    return Warnings();
  }

  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (const auto &warning : FSink.Warnings)
      lines.push_back(std::to_string(warning->Location().Line + 1) + ": " + warning->Message());
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

struct TWarningsFixture {
  const char *Name;
  const char *File;
  TUnitLanguage Language;
};

void PrintTo(const TWarningsFixture &fixture, std::ostream *out) { *out << fixture.File; }

class ValidatorWarningsFixtureTest : public ValidatorWarningsTest,
                                     public ::testing::WithParamInterface<TWarningsFixture> {};

// Each fixture is loaded, bound and validated with the warnings on, then
// again with them off, when none may be given.
TEST_P(ValidatorWarningsFixtureTest, GetsExactlyTheMarkedWarnings) {
  const TWarningsFixture &fixture = GetParam();
  const std::string source = ReadFixture(fixture.File);
  ASSERT_FALSE(source.empty());
  TUnit *unit = LoadAndBind(fixture.Name, source, fixture.Language);
  EXPECT_EQ(Validate(unit, true), MarkedWarnings(source));
  EXPECT_EQ(Validate(unit, false), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ValidatorWarningsFixtureTest,
                         ::testing::Values(TWarningsFixture{"Flow", "flow.pas", TUnitLanguage::Pascal},
                                           TWarningsFixture{"Results", "results.pas", TUnitLanguage::Pascal},
                                           TWarningsFixture{"Declarations", "declarations.pas",
                                                            TUnitLanguage::Pascal},
                                           TWarningsFixture{"SystemHelperMethods", "systemhelpermethods.pas",
                                                            TUnitLanguage::Pascal},
                                           TWarningsFixture{"BasicRoutines", "BasicRoutines.bas",
                                                            TUnitLanguage::Basic}),
                         [](const ::testing::TestParamInfo<TWarningsFixture> &info) { return info.param.Name; });

} // namespace
} // namespace bravel::compiler::binder
