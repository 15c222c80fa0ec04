// Our reader against libxml2 over the committed sample.
#include "tools/xmloracle/XmlOracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using namespace bravel::tools;
namespace fs = std::filesystem;

// Runs CompareWithLibxml2 over a folder of sample files and expects a match for each .xml file
// except two listed ones, which must be skipped.
TEST(XmlOracle, SampleReadsAsLibxml2ReadsIt) {
  const fs::path folder = fs::path(BRAVEL_SOURCE_DIR) / "foundation/tests/data/xml-oracle";
  // Every other file of the folder must match.
  const std::map<std::string, std::string> skipped = {
      {"not-well-formed.xml", "not well-formed"},
      {"utf16.xml", "not 8-bit text"},
  };
  int matched = 0;
  for (const auto &entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".xml")
      continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const TOracleVerdict verdict = CompareWithLibxml2(entry.path().string());
    const auto skip = skipped.find(name);
    if (skip != skipped.end()) {
      // The reason is checked as well, so a file skipped on other grounds fails the test.
      EXPECT_EQ(verdict.Kind, TOracleVerdictKind::ovkSkipped);
      EXPECT_EQ(verdict.Detail, skip->second);
      continue;
    }
    EXPECT_EQ(verdict.Kind, TOracleVerdictKind::ovkMatch) << verdict.Detail;
    // ovkMatch is also the verdict's default value; a positive count shows that elements were
    // really compared.
    EXPECT_GT(verdict.Elements, 0);
    ++matched;
  }
  // A lower bound, so that samples can be added freely while a nearly empty folder still fails.
  EXPECT_GE(matched, 5);
}
