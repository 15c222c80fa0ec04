// Fuzz target of the Basic loader: the input is the source of a unit of a
// server programme, loaded with the programme and again without one (see
// DialectLoaderFuzz.h for what each load checks).
#include "compiler/loaders/BasicLoader.h"
#include "fuzz/DialectLoaderFuzz.h"

#include <cstdint>
#include <string>

using namespace bravel;
using namespace bravel::compiler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::PrepareLoaderFuzz();
  const std::string source(reinterpret_cast<const char *>(data), size);
  for (const bool withProgramme : {true, false})
    fuzz::LoadDialectUnit("basic loader fuzz", source, model::TUnitLanguage::Basic, withProgramme,
                          [](model::TProgramme *programme, model::TUnit *unit) {
                            return loaders::TBravelBasicLoader(programme, unit);
                          });
  return 0;
}
