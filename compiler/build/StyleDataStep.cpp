// The style data step of a build and the resources it adds.
#include "compiler/build/StyleDataStep.h"

#include <algorithm>

#include "compiler/build/BuildTasks.h"
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "foundation/ServiceRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

namespace {

// Looks only at what follows the last dot, in any case: "pics/logo.PNG" is a picture, and a name
// without a dot is not.
bool IsPicture(const std::string &name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos)
    return false;
  const std::string extension = name.substr(dot);
  for (const char *known : {".png", ".gif", ".jpg", ".jpeg", ".bmp", ".ico"})
    if (rtl::SameText(extension, known))
      return true;
  return false;
}

} // namespace

// The key of a "name=path" line, with forward slashes: "themes\a.css=/tmp/a.css" gives
// "themes/a.css". An empty result tells the caller to skip the line.
std::string StyleResourceName(const std::string &line) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos)
    return std::string();
  std::string name = line.substr(0, equals);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

void AddStyleDataResources(TCompilationRun &run, TBuildTarget &target, codegen::TResourceGenerator &resources) {
  // Cleared first, so that without a registered writer the target does not keep the sets of an
  // earlier run.
  target.StyleSets.reset();
  TStyleDataWriter *writer = foundation::FindService<TStyleDataWriter>();
  if (!writer)
    return;
  std::vector<std::string> files;
  auto sets = std::make_shared<std::vector<codegen::TJsStyleSet>>();
  writer->WriteStyleData(run, target, files, *sets);
  // Handed over only once the writer has returned: if it throws, the target is left with no sets
  // rather than half-filled ones.
  target.StyleSets = std::move(sets);
  for (const std::string &line : files) {
    const std::string name = StyleResourceName(line);
    if (name.empty())
      continue;
    // A name that is not empty proves there is an "=", so find cannot fail here.
    const std::string path = line.substr(line.find('=') + 1);
    resources.AddFile(IsPicture(name) ? codegen::TVappResourceKind::rkImage : codegen::TVappResourceKind::rkData,
                      false, name, path);
  }
}

} // namespace bravel::compiler::build
