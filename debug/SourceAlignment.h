// The user's sources of a debugged program matched with the generated
// Pascal its debug information names, for breakpoints and stops in the
// user's source while the build writes no cross-reference file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SourceAlignment.h"

namespace bravel::debug {

class TDwarfInfo;

using foundation::TSourceAlignment;

// The user's source files of a debugged program mapped onto the generated
// files its debug information names: the generated file of "x.pas" is
// "_x.pas", or for the main program a "x.pas" of another folder (letter
// case ignored). Files whose debug information is their own are not mapped.
class TGeneratedSourceMap {
public:
  // Maps the source file when the debug information holds its generated
  // file; false (nothing added) when it does not, or a file cannot be read.
  bool AddSource(const std::string &sourceFile, const TDwarfInfo &info);
  bool Maps(const std::string &sourceFile) const;
  // The generated file (full path) and line of a source line; false (both
  // left as they were) when the file is not mapped or the line matches
  // nothing.
  bool ToGenerated(const std::string &sourceFile, int32_t line, std::string &generatedFile,
                   int32_t &generatedLine) const;
  // The source file (as it was added) and line of a generated position;
  // false (both left as they were) when it matches no source line.
  bool ToSource(const std::string &generatedFile, int32_t line, std::string &sourceFile, int32_t &sourceLine) const;

private:
  struct TMapped {
    std::string SourceFile;
    std::string GeneratedFile;
    TSourceAlignment Alignment;
  };
  std::map<std::string, TMapped> FBySource; // canonical source path
};

} // namespace bravel::debug
