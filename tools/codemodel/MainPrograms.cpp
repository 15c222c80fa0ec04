// Reads a fixture project and writes its main programs.
#include "MainPrograms.h"

#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/SysUtils.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace bravel;
using namespace bravel::compiler::model;

namespace {

// Project settings held in plain fields that the overrides read at the moment of the call.
// MainPrograms relies on this when it changes VappType between two writes. Folder does not come
// from the fixture file but from the caller.
class TFixtureProject : public TProgrammeProject {
public:
  std::string Name;
  bool ServerSide = true;
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  std::string MainForm;
  std::string Folder;
  std::vector<TProgrammeItem> Items;

  std::string GetName() const override { return Name; }
  bool HasServerSide() const override { return ServerSide; }
  runtime::TVappType GetVappType() const override { return VappType; }
  std::string GetTargetPlatform() const override { return "Linux"; }
  // MainFormName is the one option the fixture knows; any other name gives an empty text.
  std::string GetOption(std::string_view name) const override {
    return name == "MainFormName" ? MainForm : std::string();
  }
  std::string GetProjectFolder() const override { return Folder; }
  std::vector<TProgrammeItem> GetItems() const override { return Items; }
};

// Parts are trimmed, and empty ones in the middle are kept: "a, ,b" gives three parts. An empty
// text gives none, and a separator at the very end adds no part.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    parts.push_back(rtl::Trim(part));
  return parts;
}

// Blank lines and lines starting with # are skipped but still counted, so the line numbers in
// error messages match the file. Items add up in file order, while a repeated single setting
// replaces the earlier one.
TFixtureProject ReadFixture(const std::string &file) {
  std::ifstream in(file);
  if (!in)
    throw std::runtime_error("cannot read " + file);
  TFixtureProject project;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    line = rtl::Trim(line);
    if (line.empty() || line[0] == '#')
      continue;
    // The first equals sign divides the line, so a value may contain more of them, as "url="
    // within an item does. Spaces around the sign are kept: "name = Demo" has the key "name " and
    // is refused as unknown.
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      throw std::runtime_error(file + ":" + std::to_string(lineNumber) + ": expected key=value");
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "name")
      project.Name = value;
    else if (key == "serverside")
      project.ServerSide = value == "1";
    else if (key == "mainform")
      project.MainForm = value;
    else if (key == "item") {
      const std::vector<std::string> parts = Split(value, ',');
      if (parts.size() < 2)
        throw std::runtime_error(file + ":" + std::to_string(lineNumber) + ": expected name,kind");
      TProgrammeItem item;
      item.Name = parts[0];
      item.Kind = uint8_t(std::stoi(parts[1]));
      // From the third part on the order is free, and a part that matches none of the three forms
      // is ignored. "side=2" is cut after its five characters of prefix and gives 2.
      for (size_t at = 2; at < parts.size(); ++at) {
        if (parts[at] == "open")
          item.HasEditor = true;
        else if (parts[at].starts_with("side="))
          item.ModuleSide = uint8_t(std::stoi(parts[at].substr(5)));
        else if (parts[at].starts_with("url="))
          item.FirstURL = parts[at].substr(4);
      }
      project.Items.push_back(item);
    } else {
      throw std::runtime_error(file + ":" + std::to_string(lineNumber) + ": unknown key " + key);
    }
  }
  return project;
}

} // namespace

// For a project named Demo the result holds three files named "demo-server-" plus the number of
// the application kind, and one "demo-browser.pas".
std::map<std::string, std::string> MainPrograms(const std::string &fixtureFile, const std::string &workFolder) {
  TFixtureProject project = ReadFixture(fixtureFile);
  project.Folder = workFolder;
  foundation::TSymbolTable symbols;
  TSemanticMap map(ProgrammeHooks(project.Name), &symbols);
  SetOpenSemanticMap(&map);
  std::map<std::string, std::string> programs;
  try {
    if (!map.BeginTransaction(TTransactionKind::Write))
      throw std::runtime_error("no write transaction");
    auto *server = static_cast<TProgramme *>(map.GetServerProgramme());
    auto *browser = static_cast<TProgramme *>(map.GetBrowserProgramme());
    // Both programmes point to the one local project, so a change made to it below is seen by the
    // next write.
    server->SetProject(&project);
    browser->SetProject(&project);
    const std::string base = rtl::LowerCase(project.Name);
    for (runtime::TVappType vappType :
         {runtime::TVappType::wvStandAlone, runtime::TVappType::wvBravelPlugIn, runtime::TVappType::wvApachePlugIn}) {
      project.VappType = vappType;
      programs[base + "-server-" + std::to_string(int32_t(vappType)) + ".pas"] = server->WriteMainSource();
    }
    // Written once, after the loop, so the project still reports wvApachePlugIn at this point.
    programs[base + "-browser.pas"] = browser->WriteMainSource();
    // The programmes let go of the project while the transaction is still open.
    server->SetProject(nullptr);
    browser->SetProject(nullptr);
    TSemanticMap::EndTransaction();
  } catch (...) {
    TSemanticMap::EndTransaction();
    SetOpenSemanticMap(nullptr);
    throw;
  }
  SetOpenSemanticMap(nullptr);
  return programs;
}
