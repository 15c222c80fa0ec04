// Reference pages in wiki markup for the public declarations of a bound
// programme: classes with their members, helper methods, functions,
// constants and enumerated types, each with its declaration in the Pascal,
// Basic and C# dialects and its documentation comment, and the class
// hierarchy. Runs inside a transaction of the programme's semantic map.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bravel::compiler::model {
class TProgramme;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

struct TWikiOptions {
  // The folder of the pages: the project folder's "Wiki/server" or
  // "Wiki/browser".
  std::string Folder;
  bool ServerSide = true;
  // The units documented; none: every unit of the programme.
  std::function<bool(const model::TUnit *)> Documents;
};

// The page files of a folder, as the generator names them.
std::vector<std::string> WikiFileNames();

// Writes the pages into the folder (made when missing). Only the files the
// generator names are replaced or removed; whatever else the folder holds
// stays. Returns the files written.
std::vector<std::string> GenerateWiki(model::TProgramme *programme, const TWikiOptions &options);

} // namespace bravel::compiler::codegen
