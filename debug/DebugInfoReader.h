// The reader of a built program's debug information that the native
// debugger library asks through the environment's callbacks: source lines
// of addresses, addresses of lines, watch values and the call stack.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::debug {

// One reader per handle the library holds. Called on the threads the
// library calls from, one call at a time per reader.
class TDebugInfoReader {
public:
  struct TFrame {
    std::string FileName;
    int32_t Line = 0;
    std::string Caption;
  };
  virtual ~TDebugInfoReader() = default;
  virtual void Clear() = 0;
  virtual void Read(const std::string &moduleFile) = 0;
  virtual int FileCount() = 0;
  virtual std::string FileName(int index) = 0;
  // 0 none, 1 the address starts a line, 2 it lies inside one.
  virtual int GetLineInfo(uint64_t address, std::string &routine, std::string &fileName, int32_t &line) = 0;
  virtual int GetAddrInfo(uint64_t &address, const std::string &fileName, int32_t line) = 0;
  virtual std::string Evaluate(const std::string &expression) = 0;
  // Innermost frame first.
  virtual std::vector<TFrame> CallStack() = 0;
};

// Makes the readers; the program registers one (foundation/
// ServiceRegistry.h). Without one no reader is made and the callbacks
// answer neutrally. Main thread.
class TDebugInfoReaderFactory {
public:
  virtual ~TDebugInfoReaderFactory() = default;
  virtual std::unique_ptr<TDebugInfoReader> MakeReader() = 0;
};

} // namespace bravel::debug
