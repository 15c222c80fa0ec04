// TDebugInfoReader over TDwarfInfo.
#include "debug/DwarfDebugInfoReader.h"

#include "debug/DwarfInfo.h"

namespace bravel::debug {
namespace {

// Answers questions about source files, lines and addresses from one set of DWARF tables that Read
// fills and Clear empties. The queries pass straight to those tables, so their answers reflect the
// last Read, and GetLineInfo combines the line look-up with the function look-up.
class TDwarfDebugInfoReader : public TDebugInfoReader {
public:
  void Clear() override { FInfo.Clear(); }
  void Read(const std::string &moduleFile) override { FInfo.Load(moduleFile); }
  int FileCount() override { return static_cast<int>(FInfo.Files().size()); }
  std::string FileName(int index) override {
    if (index < 0 || index >= FileCount())
      return std::string();
    return FInfo.Files()[static_cast<size_t>(index)];
  }
  // The result code comes from the line look-up alone, and routine keeps the caller's text when no
  // function covers the address. ADD owned by TCOUNTER reads TCOUNTER.ADD.
  int GetLineInfo(uint64_t address, std::string &routine, std::string &fileName, int32_t &line) override {
    int result = FInfo.FindLine(address, fileName, line);
    if (const TDwarfFunction *function = FInfo.FunctionAt(address))
      routine = function->OwnerName.empty() ? function->Name : function->OwnerName + "." + function->Name;
    return result;
  }
  int GetAddrInfo(uint64_t &address, const std::string &fileName, int32_t line) override {
    return FInfo.FindAddress(fileName, line, address);
  }
  std::string Evaluate(const std::string &) override { return std::string(); }
  std::vector<TFrame> CallStack() override { return {}; }

private:
  TDwarfInfo FInfo;
};

} // namespace

std::unique_ptr<TDebugInfoReader> MakeDwarfDebugInfoReader() { return std::make_unique<TDwarfDebugInfoReader>(); }

} // namespace bravel::debug
