// Keeps an item's code in step with its name: the class and module names of
// its own sources (through the renamer the program installs, the language's
// code designer) and the entries of other units' uses clauses that name its
// module.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::project {

class TBRProjectItem;

// Renames the module oldModule newModule and the root class oldClass
// newClass in one source's lines, as the language's code designer does:
// the program installs the editor's at start-up. Main thread.
using TSourceRenamer = void (*)(std::vector<std::string> &lines, int language, uint8_t kind,
                                const std::string &oldModule, const std::string &newModule,
                                const std::string &oldClass, const std::string &newClass);
// Nil (the default) leaves every source as it is.
void SetSourceRenamer(TSourceRenamer renamer);

// One source text with the module oldModule named newModule and the class
// oldClass named newClass (its header and, in Pascal, its qualified method
// headers), through the installed renamer. Line ends are kept. Text the
// renamer does not recognise is answered unchanged.
std::string RenameInItemSource(const std::string &text, int language, uint8_t kind, const std::string &oldModule,
                               const std::string &newModule, const std::string &oldClass,
                               const std::string &newClass);

// One source text with every module-import entry naming oldModule naming
// newModule: the entries of Pascal "uses" clauses, and the "Imports"
// (Basic), "using" (C#) and "import" (Java) lines that name it. Comments
// and string literals are left alone.
std::string RenameModuleInImports(const std::string &text, int language, const std::string &oldModule,
                                  const std::string &newModule);

// A place in another item's code that names an item's class or module, as
// the compiler bound it: the item, its code stream (ssServer, ssBrowser),
// the 0-based line and column of the name's first character and the name
// as written there.
struct TItemCodeReference {
  TBRProjectItem *Item = nullptr;
  int Side = 0;
  int Line = 0;
  int Column = 0;
  std::string Name;
};

// What the compiler knows of the items' code units; the program installs
// it at start-up. Main thread.
class TItemReferenceServices {
public:
  virtual ~TItemReferenceServices() = default;
  // Every place in the code of the other items of item's project that names
  // item's class (its name followed by its class suffix) or its module, read
  // from the project's bound units. Throws when the project's code cannot
  // be bound.
  virtual std::vector<TItemCodeReference> FindItemReferences(TBRProjectItem &item) = 0;
  // The units item's code unit names in its uses clauses: those of the
  // server programme when the project has a server side, then those of the
  // browser programme when it has a browser side (a name may come twice).
  // Empty when the unit is not bound.
  virtual std::vector<std::string> UsedUnits(TBRProjectItem &item) = 0;
};

// Nil (the default) finds no references and no used units.
TItemReferenceServices *ItemReferencesHook();

// The places naming item in the other items' code, each checked against the
// stored text it points into (the name, as a whole word, at that line and
// column). Modified editors of code items are saved first. Throws with the
// reason when an editor cannot be saved, the code cannot be bound or a place
// no longer holds the name.
std::vector<TItemCodeReference> CollectItemReferences(TBRProjectItem &item);

// One source text with each (line, column, name) of the references replaced
// by the name's renamed form: oldName becomes newName, oldClass becomes
// newClass (ignoring case). Places that no longer hold their name are left.
std::string RenameAtReferences(const std::string &text, const std::vector<TItemCodeReference> &references,
                               const std::string &oldName, const std::string &newName, const std::string &oldClass,
                               const std::string &newClass);

// The stored sources of item after its rename from oldName: its own class
// and module, with withImports the imports of the other items of its
// project that name the old module, and the references (found before the
// rename by CollectItemReferences) in other items' code. An open editor is
// saved first and reloaded after.
void RenameItemCode(TBRProjectItem &item, const std::string &oldName, bool withImports = true,
                    const std::vector<TItemCodeReference> &references = {});

} // namespace bravel::project
