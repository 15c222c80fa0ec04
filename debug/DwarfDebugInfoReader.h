// The debug-information reader the callbacks hand out, over the DWARF
// reader: lines, addresses and source files of the built program.
#pragma once

#include <memory>

#include "debug/DebugInfoReader.h"

namespace bravel::debug {

// Watches and the call stack need the paused program, which only the native
// engine reaches: here they answer empty.
std::unique_ptr<TDebugInfoReader> MakeDwarfDebugInfoReader();

} // namespace bravel::debug
