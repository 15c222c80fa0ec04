// The watch evaluator: Pascal-like expressions over the paused server
// program's variables, read through its DWARF information and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exception.h"

namespace bravel::debug {

class TDwarfInfo;

class EExpressionParser : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// The paused program as the evaluator reads it. Reads are checked: false
// when any byte of the range cannot be read.
class TDebugTarget {
public:
  virtual ~TDebugTarget() = default;
  virtual bool ReadMemory(uint64_t address, size_t size, void *buffer) = 0;
  // x86-64 registers by DWARF number (6 rbp, 7 rsp, 16 rip).
  virtual bool ReadRegister(int dwarfRegister, uint64_t &value) = 0;
};

// Expressions longer than this are cut to it.
inline constexpr size_t MaxExpressionLength = 1024;

// The value of the expression formatted in Pascal notation, or the message
// of what went wrong. The context (function, frame) is the one at the
// instruction pointer. ShortFormat writes pointers as addresses only and
// fewer record members (call-stack parameters). Any thread; the target is
// used from the calling thread only.
std::string EvaluateExpression(const TDwarfInfo &info, TDebugTarget &target, const std::string &expression,
                               bool shortFormat = false);

// The members of the record or object the expression names, one line
// each, "name~~value" (nested records as Evaluate writes them), ended by
// CR LF; at most MaxInspectedMembers. Any other value is its text alone (no
// "~~"), an error its message.
inline constexpr size_t MaxInspectedMembers = 1000;
std::string InspectExpression(const TDwarfInfo &info, TDebugTarget &target, const std::string &expression);

// A text in Pascal notation: quoted runs, control characters and quotes as
// #<code> ('it'#39's').
std::string PascalQuoted(const std::string &text);

} // namespace bravel::debug
