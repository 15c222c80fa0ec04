// Keeps an item's code in step with its name: the class and module names of
// its own sources (through the language's code designer) and the entries of
// other units' uses clauses that name its module.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::project {

class TBRProjectItem;

// One source text with the module oldModule named newModule and the class
// oldClass named newClass (its header and, in Pascal, its qualified method
// headers). Line ends are kept. Text the designer does not recognise is
// answered unchanged.
std::string RenameInItemSource(const std::string &text, int language, uint8_t kind, const std::string &oldModule,
                               const std::string &newModule, const std::string &oldClass,
                               const std::string &newClass);

// One source text with every module-import entry naming oldModule naming
// newModule: the entries of Pascal "uses" clauses, and the "Imports"
// (Basic), "using" (C#) and "import" (Java) lines that name it. Comments
// and string literals are left alone.
std::string RenameModuleInImports(const std::string &text, int language, const std::string &oldModule,
                                  const std::string &newModule);

// The stored sources of item after its rename from oldName: its own class
// and module, and, with withImports, the imports of the other items of its
// project that name the old module. An open editor is saved first and
// reloaded after.
void RenameItemCode(TBRProjectItem &item, const std::string &oldName, bool withImports = true);

} // namespace bravel::project
