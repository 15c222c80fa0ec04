// The built server program's DWARF debug information, read through libdw:
// line tables, functions with their parameters and locals, global
// variables and types.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace bravel::debug {

// One row of a line table. Line 0 marks code without a source line.
struct TDwarfLine {
  uint64_t Address = 0;
  int32_t File = 0; // index into TDwarfInfo::Files()
  int32_t Line = 0;
};

// Where a variable lives: at a fixed address, at an offset from a register's
// value (the frame pointer for locals), or in a register.
enum TDwarfLocationKind : uint8_t { dlNone, dlAddress, dlRegisterOffset, dlRegister };

struct TDwarfVariable {
  std::string Name; // as written in the information (fpc writes upper case)
  int32_t Type = -1;
  TDwarfLocationKind Location = dlNone;
  int32_t Register = 0; // DWARF register number
  int64_t Offset = 0;   // address for dlAddress
};

enum TDwarfTypeKind : uint8_t {
  dtUnknown,
  dtBase,
  dtPointer,
  dtReference,
  dtTypedef,
  dtStruct, // records and the objects that class references point to
  dtArray,
  dtEnum,
  dtSubrange,
  dtSet,
};

struct TDwarfMember {
  std::string Name;
  int32_t Type = -1;
  int64_t Offset = 0;
  bool Artificial = false;
};

struct TDwarfType {
  TDwarfTypeKind Kind = dtUnknown;
  std::string Name;
  uint64_t Size = 0;
  int Encoding = 0;    // DW_ATE_* of base types
  int32_t Target = -1; // pointed-to, aliased, element or set-element type
  int32_t Base = -1;   // inherited type of a record or object
  int64_t Low = 0, High = -1;
  std::vector<TDwarfMember> Members;                       // declaration order
  std::vector<std::pair<std::string, int64_t>> Enumerators; // declaration order
};

struct TDwarfFunction {
  std::string Name;      // "ADD"
  std::string OwnerName; // class of a method ("TCOUNTER"), else empty
  uint64_t LowPc = 0, HighPc = 0;
  std::vector<TDwarfVariable> Variables; // parameters first, then locals
};

// Loaded once, then read-only; safe to query from any thread after Load.
// Addresses given to and returned from the queries are run-time addresses:
// the load bias of a position-independent program is added to the
// information's addresses.
class TDwarfInfo {
public:
  // False (and nothing loaded) when the file cannot be read or holds no
  // DWARF information.
  bool Load(const std::string &fileName);
  void Clear();
  bool Loaded() const { return !FLines.empty() || !FFunctions.empty(); }
  void SetLoadBias(uint64_t bias) { FLoadBias = bias; }
  uint64_t LoadBias() const { return FLoadBias; }
  // True for a position-independent program (ELF type ET_DYN).
  bool IsPositionIndependent() const { return FPositionIndependent; }

  const std::vector<std::string> &Files() const { return FFiles; }
  // The line table rows with a line, sorted by address (run-time addresses).
  std::vector<TDwarfLine> LineRows() const;

  // 0 not found, 1 the address starts a row, 2 it lies inside one. A row
  // without a source line (line 0) answers line 0.
  int FindLine(uint64_t address, std::string &fileName, int32_t &line) const;
  // The first address of the line (the lowest address of the last row at or
  // below the line when the line itself has none): 1 exact, 2 an earlier
  // line, 0 nothing. The file matches by full name or by its last segment.
  int FindAddress(const std::string &fileName, int32_t line, uint64_t &address) const;
  const TDwarfFunction *FunctionAt(uint64_t address) const;
  const TDwarfVariable *FindGlobal(const std::string &name) const;
  const TDwarfType *Type(int32_t index) const;
  // Follows typedefs; -1 stays -1.
  int32_t StripTypedefs(int32_t index) const;
  int32_t FindTypeByName(const std::string &name) const;

private:
  struct TRow {
    uint64_t Address;
    int32_t File;
    int32_t Line;
    bool End;
  };
  std::vector<std::string> FFiles;
  std::vector<TRow> FLines; // sorted by address; End rows close a sequence
  std::vector<TDwarfFunction> FFunctions; // sorted by LowPc
  std::vector<TDwarfVariable> FGlobals;
  std::vector<TDwarfType> FTypes;
  std::unordered_map<std::string, int32_t> FTypesByName; // upper-case names
  uint64_t FLoadBias = 0;
  bool FPositionIndependent = false;

  friend class TDwarfLoader;
};

// Upper-case ASCII copy; the information's names are compared this way.
std::string DwarfUpper(const std::string &text);

} // namespace bravel::debug
