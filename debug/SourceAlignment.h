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

// A unit's own source matched line by line with the Pascal the code
// generator printed from it, which writes its routines in an order of its
// own and its statements in a form of its own (parameters one by one,
// parenthesised operations, compound branches). The routines of the
// implementation part are paired by kind and qualified name, and each pair
// of bodies is matched as TSourceAlignment does, parentheses ignored; the
// lines outside routines are matched over the whole texts.
class TUnitLineMap {
public:
  void Build(std::string_view sourceText, std::string_view generatedText);
  // 1-based lines; 0 when the line matches nothing.
  int32_t GeneratedLine(int32_t sourceLine) const;
  int32_t SourceLine(int32_t generatedLine) const;

private:
  std::vector<int32_t> FToGenerated; // 0-based source line -> 1-based generated line
  std::vector<int32_t> FToSource;
};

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
    TUnitLineMap Alignment;
  };
  std::map<std::string, TMapped> FBySource; // canonical source path
};

} // namespace bravel::debug
