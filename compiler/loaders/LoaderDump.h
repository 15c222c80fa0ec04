// Readable forms of what a load produced: the entity tree of a unit and the
// diagnostics, as the load tool prints them and the golden files hold them;
// and a project over a folder of source files for tools, tests and
// benchmarks.
#pragma once

#include "compiler/model/Diagnostics.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/UnitEntities.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::compiler::loaders {

// One line per entity below and including the unit, indented by depth: the
// class and name, the place (1-based line:column-line:column), the flag word
// and what tells entities of a class apart (directives, operators, token
// kinds, attributes, resolved links). An entity reached a second time is
// named, not repeated.
std::string DumpUnit(const model::TUnit *unit);
// "source(line,column): Kind: text", 1-based; diagnostics without a place
// give "source: Kind: text".
std::string DiagnosticLine(const model::TBravelError &diagnostic);

// A project whose units are the files of one folder: a file's base name is
// its unit, its extension its language (.pas, .pp, .inc Pascal; .bas Basic;
// .cs C#; .java Java). Every file is a code module of both sides. The
// project's own source is the file named after the project, if any. Each
// side may search more folders after the project's (the framework's server
// and browser folders); a file there serves that side only.
class TFolderProject : public model::TProgrammeProject {
public:
  TFolderProject(std::string folder, std::string name);
  std::string GetName() const override { return FName; }
  bool HasServerSide() const override { return true; }
  runtime::TVappType GetVappType() const override { return runtime::TVappType::wvStandAlone; }
  std::string GetTargetPlatform() const override { return "Linux"; }
  std::string GetOption(std::string_view) const override { return {}; }
  std::string GetProjectFolder() const override { return FFolder; }
  std::vector<model::TProgrammeItem> GetItems() const override { return {}; }
  bool FindModuleFile(std::string_view name, bool serverSide, uint8_t &kind, uint8_t &language) const override;
  bool SourceExists(std::string_view name, bool serverSide) const override;
  bool GetSourceCode(std::string_view name, bool serverSide, std::string &text) const override;
  // The absolute folder of the unit's file; the project's folder when none.
  std::string GetSourceFolder(std::string_view name, bool serverSide) const override;
  // The project's folder and the side's folders, absolute.
  std::vector<std::string> GetIncludeFolders(bool serverSide) const override;
  std::string GetFrameworkSharedFolder() const override;
  // Folders searched, in order, after the project's folder for the units of
  // one side.
  void SetSideFolders(std::vector<std::string> server, std::vector<std::string> browser);
  // The framework's two sides: root + "/server" and root + "/browser"; the
  // text both sides include lies in root + "/shared". Side folders set
  // afterwards keep the shared folder.
  void SetFrameworkRoot(const std::string &root);
  // The file of a unit: in the project's folder, else in the side's folders
  // (the server's when serverSide); empty when none.
  std::string FileOf(std::string_view name, bool serverSide = true) const;
  // How often each source was read.
  int ReadCount(std::string_view name) const;

private:
  std::string FFolder;
  std::string FName;
  std::vector<std::string> FServerFolders;
  std::vector<std::string> FBrowserFolders;
  std::string FSharedFolder;
  mutable std::vector<std::pair<std::string, int>> FReads;
};

// The reserved words for tools: the installed list beside the program when
// there is one, else the list in the source tree at sourceFolder.
void UseToolReservedWords(const std::string &sourceFolder);

// The language code of a file name's extension; -1 for none of ours.
int LanguageOfFile(const std::string &fileName);

} // namespace bravel::compiler::loaders
