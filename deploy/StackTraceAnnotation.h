// The call stacks of unhandled exceptions in a server log, annotated with
// the procedures and source lines their addresses stand for, read from the
// debug information of the deployed build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::deploy {

// Logs larger than this are left as they came.
inline constexpr uint64_t MaxAnnotatedLogBytes = 64ull << 20;

// Looks up a run-time address: the procedure's name, the unit file and the
// line; false when the address is not known.
class TAddressLookup {
public:
  virtual ~TAddressLookup() = default;
  virtual bool Find(uint64_t address, std::string &procedure, std::string &unitFile, int32_t &line) = 0;
};

// Annotates the lines in place. In each block that a line ending with
// "!!!Unhandled Exception!!!" opens (and that has more than four lines
// after it), the lines between its "Call Stack:" line and the closing line
// of 25 "-" get " - <procedure, padded to 30> (<unit>, <line>)" when the
// eight hexadecimal digits before their last character are an address the
// lookup knows ("__" in the procedure's name reads "."). A block without a
// closing line is left alone. The lookup is asked only when a block is
// found.
void AnnotateStackLines(std::vector<std::string> &lines, TAddressLookup &lookup);

// Annotates the log file in place with the deployed program's debug
// information (debugFile, its DWARF) and the cross-reference table of its
// generated units (xrefFile, may be missing): generated positions are
// mapped back to the project's sources. Without the debug file, or for a
// log above MaxAnnotatedLogBytes, the file is left as it is. Line ends are
// kept. Raises EInOutError when the file cannot be read or written.
void AnnotateStackTraces(const std::string &logFile, const std::string &debugFile, const std::string &xrefFile);

} // namespace bravel::deploy
