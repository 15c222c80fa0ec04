// Fuzz target of the semantic map file reader: the input is written as a
// map file and loaded. A damaged or hostile file gives an empty map; a map
// that was read has every entity's record written and every declared name
// read through the symbol table, and what it saves loads again and saves
// the same bytes.
#include "compiler/model/CodeEntity.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/SemanticMap.h"
#include "foundation/MainThread.h"
#include "foundation/SymbolTable.h"
#include "platform/rtl/Stream.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace bravel;
using namespace bravel::compiler::model;

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "semantic map fuzz: %s\n", what);
  std::abort();
}

const std::filesystem::path &Folder() {
  static const std::filesystem::path folder = [] {
    foundation::RecordMainThread();
    StartSemanticMapCollector();
    return std::filesystem::temp_directory_path() / ("smp-fuzz-" + std::to_string(::getpid()));
  }();
  return folder;
}

// Reads everything the primary holds.
void ReadAll() {
  TSemanticMapContext &context = RequireCurrentContext();
  for (int32_t i = 1; i < context.Count(); ++i) {
    if (context.IsFree(i))
      continue;
    TAbstractCodeEntity *entity = SemanticMapSlotObject(context.Slots()[i]);
    rtl::TMemoryStream record;
    entity->WriteToStream(record, true);
    (void)entity->GetKindName();
    if (entity->IsKindOf(TEntityKind::Declaration))
      (void)static_cast<TDeclaration *>(entity)->GetName();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::filesystem::create_directories(Folder());
  const std::string file = (Folder() / "Fuzz.Smp").string();
  {
    foundation::TSymbolTable symbols;
    TSemanticMapHooks hooks;
    hooks.CreateProgrammes = [](TAbstractCodeEntity *&server, TAbstractCodeEntity *&browser) {
      server = new TCodeEntityList();
      browser = new TCodeEntityList();
    };
    TSemanticMap map(hooks, &symbols);
    SetOpenSemanticMap(&map);
    rtl::WriteFileBytes(file, std::string(reinterpret_cast<const char *>(data), size));
    map.LoadFromFile(file);
    Check(!std::filesystem::exists(file), "a loaded map file was left behind");
    ReadAll();

    map.SaveToFile(file);
    const std::string saved = rtl::ReadFileBytes(file);
    map.LoadFromFile(file);
    ReadAll();
    map.SaveToFile(file);
    Check(rtl::ReadFileBytes(file) == saved, "a saved map did not load and save to the same bytes");
    SetOpenSemanticMap(nullptr);
  }
  std::filesystem::remove_all(Folder());
  while (CollectSemanticMapsNow() > 0) {
  }
  return 0;
}
