// The inline generators behind the loaders' injection points.
#include "compiler/codegen/InlineMagic.h"

#include "compiler/codegen/InlineCodeGenerator.h"
#include "compiler/loaders/ModuleLoader.h"

#include <string>

namespace bravel::compiler::codegen {

namespace {

class TInlineMagic final : public loaders::TInlineCodeGenerator {
public:
  explicit TInlineMagic(std::unique_ptr<codegen::TInlineCodeGenerator> generator)
      : FGenerator(std::move(generator)) {}
  bool HasInlineCode() override { return FGenerator->HasInlineCode(); }
  // The phases are numbered as the magic kinds.
  std::string Generate(int phase, model::TCodeEntity *subject) override {
    return FGenerator->RunInlineMagic(static_cast<uint8_t>(phase),
                                      phase == loaders::ipAfterListType ? subject : nullptr);
  }

private:
  std::unique_ptr<codegen::TInlineCodeGenerator> FGenerator;
};

// The phases and the magic kinds share their numbers.
static_assert(loaders::ipAfterInterfaceDeclarations == 0 && loaders::ipImplementationStart == 1 &&
              loaders::ipBeforeInitialization == 2 && loaders::ipBeforeFinalization == 3 &&
              loaders::ipAfterInterfaceUses == 4 && loaders::ipAfterImplementationUses == 5 &&
              loaders::ipAfterListType == 6);

} // namespace

std::unique_ptr<loaders::TInlineCodeGenerator> MakeInlineMagic(std::unique_ptr<TInlineCodeGenerator> generator) {
  return std::make_unique<TInlineMagic>(std::move(generator));
}

} // namespace bravel::compiler::codegen
