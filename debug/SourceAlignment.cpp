// The user's sources of a debugged program mapped onto its generated Pascal.
#include "debug/SourceAlignment.h"

#include "debug/DwarfInfo.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravel::debug {
namespace {

namespace fs = std::filesystem;

bool ReadText(const std::string &fileName, std::string &text) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

std::string Canonical(const std::string &fileName) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(fileName, error), error);
  return error ? fs::absolute(fileName).lexically_normal().string() : path.string();
}

} // namespace

bool TGeneratedSourceMap::AddSource(const std::string &sourceFile, const TDwarfInfo &info) {
  const std::string source = Canonical(sourceFile);
  const std::string name = fs::path(source).filename().string();
  std::string generated, sameName;
  for (const std::string &file : info.Files()) {
    const std::string canonical = Canonical(file);
    if (canonical == source)
      return false; // its own debug information
    const std::string fileName = fs::path(canonical).filename().string();
    if (rtl::SameText(fileName, "_" + name) && generated.empty())
      generated = canonical;
    else if (rtl::SameText(fileName, name) && sameName.empty())
      sameName = canonical;
  }
  if (generated.empty())
    generated = sameName;
  std::string sourceText, generatedText;
  if (generated.empty() || !ReadText(source, sourceText) || !ReadText(generated, generatedText))
    return false;
  TMapped &mapped = FBySource[source];
  mapped.SourceFile = sourceFile;
  mapped.GeneratedFile = generated;
  mapped.Alignment.Build(sourceText, generatedText);
  return true;
}

bool TGeneratedSourceMap::Maps(const std::string &sourceFile) const {
  return FBySource.count(Canonical(sourceFile)) != 0;
}

bool TGeneratedSourceMap::ToGenerated(const std::string &sourceFile, int32_t line, std::string &generatedFile,
                                      int32_t &generatedLine) const {
  auto found = FBySource.find(Canonical(sourceFile));
  if (found == FBySource.end())
    return false;
  const int32_t matched = found->second.Alignment.GeneratedLine(line);
  if (matched <= 0)
    return false;
  generatedLine = matched;
  generatedFile = found->second.GeneratedFile;
  return true;
}

bool TGeneratedSourceMap::ToSource(const std::string &generatedFile, int32_t line, std::string &sourceFile,
                                   int32_t &sourceLine) const {
  const std::string generated = Canonical(generatedFile);
  for (const auto &entry : FBySource)
    if (entry.second.GeneratedFile == generated) {
      const int32_t matched = entry.second.Alignment.SourceLine(line);
      if (matched <= 0)
        return false;
      sourceLine = matched;
      sourceFile = entry.second.SourceFile;
      return true;
    }
  return false;
}

} // namespace bravel::debug
