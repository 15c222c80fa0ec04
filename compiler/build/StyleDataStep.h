// The build step that turns the control styles of a project's documents
// into their style data and image bundles: the sheets and single images in
// the build folder's theme folders, each document's bundle index file, all
// handed to the resources the application serves.
#pragma once

#include <string>
#include <vector>

namespace bravel::compiler::codegen {
class TResourceGenerator;
struct TJsStyleSet;
}

namespace bravel::compiler::build {

class TCompilationRun;
struct TBuildTarget;

// Writes the style data of the target's documents into its build folder
// and lists every file written or found up to date as "relative name=full
// path" (folders in the relative name separated by "\"), and each
// document's style set as the browser side reads it (its items with their
// placed images, and its bundle as the form renderer reads it). Called on
// the run's thread; the program registers it (the documents' designs and
// the themes are the main thread's). A failure is an exception: the run
// lists it as an error.
class TStyleDataWriter {
public:
  virtual ~TStyleDataWriter() = default;
  virtual void WriteStyleData(TCompilationRun &run, const TBuildTarget &target, std::vector<std::string> &files,
                              std::vector<codegen::TJsStyleSet> &sets) = 0;
};

// The resource name of a listed file: its relative name with "/" between
// folders (the address the pages ask for); empty for a line without "=".
std::string StyleResourceName(const std::string &line);

// Runs the registered writer (none: nothing) and adds each listed file to
// the resources under its resource name: pictures as images, the bundle
// index files as data. The style sets go to the target, for the scripts.
void AddStyleDataResources(TCompilationRun &run, TBuildTarget &target, codegen::TResourceGenerator &resources);

} // namespace bravel::compiler::build
