// Fuzz target of the C# and Java loader: the first byte chooses the dialect
// (even: C#, odd: Java; the seeds use "0" and "1"), the rest is the source
// of a unit of a server programme, loaded with the programme and again
// without one (see DialectLoaderFuzz.h for what each load checks).
#include "compiler/loaders/CSharpJavaLoader.h"
#include "fuzz/DialectLoaderFuzz.h"

#include <cstdint>
#include <string>

using namespace bravel;
using namespace bravel::compiler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::PrepareLoaderFuzz();
  if (size == 0)
    return 0;
  const bool java = (data[0] & 1) != 0;
  const std::string source(reinterpret_cast<const char *>(data) + 1, size - 1);
  for (const bool withProgramme : {true, false})
    fuzz::LoadDialectUnit("csharp/java loader fuzz", source,
                          java ? model::TUnitLanguage::Java : model::TUnitLanguage::CSharp, withProgramme,
                          [java](model::TProgramme *programme, model::TUnit *unit) {
                            return loaders::TCSharpAndJavaLoader(programme, unit, java);
                          });
  return 0;
}
