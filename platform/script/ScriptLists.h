// The list and string-list objects scripts make for themselves: TList.Create
// and TStringList.Create of the scripts' global object.
#pragma once

#include "platform/script/ScriptEngine.h"

#include <functional>
#include <memory>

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
// Delimiter, Names, Values, ValueFromIndex, Add, Clear, Delete, Exchange,
// IndexOf, IndexOfName, Insert, Move, BeginUpdate, EndUpdate, Free). It
// reads and writes no files. Index errors reach the script as errors:
// "List index out of bounds (%d)".
std::shared_ptr<TScriptObject> MakeStringListClass();
// A list of texts with the members of a script-made one, over a list
// another object keeps (a control's list property): list answers it at
// every use, or raises the error the script is to see when it has gone.
std::shared_ptr<TScriptObject> MakeStringsObject(std::function<rtl::TStrings &()> list);

} // namespace bravel::script
