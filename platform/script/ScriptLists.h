// The list and string-list objects scripts make for themselves: TList.Create
// and TStringList.Create of the scripts' global object.
#pragma once

#include "platform/script/ScriptEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::rtl {
class TStrings;
}

namespace bravel::script {

// An object whose one method Create answers a new, empty list of values
// (Count, Items by index as the default property through Get and Put, Add,
// Clear, Delete, Exchange, First, IndexOf, Insert, Last, Move, Remove,
// Pack, Free).
std::shared_ptr<TScriptObject> MakeListClass();
// The same for a list of texts (Count, Strings by index as the default
// property through Get and Put, Text, CommaText, DelimitedText,
// Delimiter, Capacity, Names, Values, ValueFromIndex, Objects (any script
// value beside each text), Add, AddObject, Clear, Delete, Exchange,
// IndexOf, IndexOfName, IndexOfObject, Insert, InsertObject, Move,
// BeginUpdate, EndUpdate, LoadFromFile, SaveToFile, Free). Index errors
// reach the script as errors: "List index out of bounds (%d)"; so does a
// file outside the places scripts may reach (ScriptFilePath).
std::shared_ptr<TScriptObject> MakeStringListClass();
// A list of texts with the members of a script-made one, over a list
// another object keeps (a control's list property): list answers it at
// every use, or raises the error the script is to see when it has gone.
std::shared_ptr<TScriptObject> MakeStringsObject(std::function<rtl::TStrings &()> list);

// The folders whose files scripts may read and write (the open project's,
// the installed packages'); the program sets it at start-up. Unset or
// empty: no files at all.
void SetScriptFileRoots(std::function<std::vector<std::string>()> roots);
// The place a script names, resolved (relative to the first root,
// symbolic links followed), when it lies inside one of the roots (equally
// resolved); empty when it does not.
std::string ScriptFilePath(const std::string &fileName);

} // namespace bravel::script
