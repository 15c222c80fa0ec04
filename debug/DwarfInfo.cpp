// Reads DWARF through libdw into the plain tables of TDwarfInfo.
#include "debug/DwarfInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

namespace bravel::debug {

// Turns the DWARF information of an ELF file into flat tables and answers look-ups by address,
// line and name from them. Load empties the tables, lets the loader walk the units, then sorts
// rows and functions by address, which the binary searches in FindLine and FunctionAt depend on.
// Types refer to each other by index, with -1 for none, because the type list moves in memory
// while it grows. The tables hold the file's own addresses; the queries add or subtract the load
// bias at their edges.
std::string DwarfUpper(const std::string &text) {
  std::string result = text;
  for (char &c : result)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// One load: walks every unit's DIE tree once. A type is given its index the
// first time it is named (by a reference or by its own DIE) so references
// ahead of their DIE need no second pass.
class TDwarfLoader {
public:
  explicit TDwarfLoader(TDwarfInfo &info) : FInfo(info) {}

  // dwarf_nextcu answers 0 while it finds a unit, so both the end of the data and an error leave
  // the loop. The unit's own DIE starts right after its header, at offset + headerSize.
  void ReadUnits(Dwarf *dwarf) {
    Dwarf_Off offset = 0, next = 0;
    size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
      Dwarf_Die unit;
      if (dwarf_offdie(dwarf, offset + headerSize, &unit) != nullptr) {
        ReadLines(unit);
        Walk(unit, nullptr, std::string());
      }
      offset = next;
    }
  }

private:
  TDwarfInfo &FInfo;
  // Maps a DIE's offset in the file to its place in FTypes, so a reference and the DIE it points
  // at end up in the same slot.
  std::unordered_map<Dwarf_Off, int32_t> FTypeIndex;
  std::map<std::string, int32_t> FFileIndex;

  // The index is taken from the size before the push, so the first name gets 0. A name that
  // several units use is stored once.
  int32_t FileIndex(const std::string &key) {
    auto found = FFileIndex.find(key);
    if (found != FFileIndex.end())
      return found->second;
    int32_t index = static_cast<int32_t>(FInfo.FFiles.size());
    FInfo.FFiles.push_back(key);
    FFileIndex.emplace(key, index);
    return index;
  }

  void ReadLines(Dwarf_Die &unit) {
    Dwarf_Lines *lines = nullptr;
    size_t count = 0;
    if (dwarf_getsrclines(&unit, &lines, &count) != 0)
      return;
    // Relative names are relative to the unit's build folder; the folder is
    // put in front the way elfutils' tools show them.
    Dwarf_Attribute attribute;
    const char *compDir = dwarf_attr(&unit, DW_AT_comp_dir, &attribute) != nullptr ? dwarf_formstring(&attribute) : nullptr;
    // Rows of one file follow each other and share libdw's name text.
    const char *lastSource = nullptr;
    int32_t lastFile = -1;
    for (size_t i = 0; i < count; ++i) {
      Dwarf_Line *line = dwarf_onesrcline(lines, i);
      Dwarf_Addr address = 0;
      int number = 0;
      bool end = false;
      // A row that lacks a readable address or line number is left out, and the rest of the table
      // still counts.
      if (line == nullptr || dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0)
        continue;
      // An end row carries the first address past a run of code. It is kept so that FindLine can
      // tell a gap between runs from the code before it.
      dwarf_lineendsequence(line, &end);
      const char *source = dwarf_linesrc(line, nullptr, nullptr);
      // This compares pointers, not text, to save a map look-up per row; equal text at another
      // pointer still finds its old index through FileIndex. The lastFile test forces the first
      // row through, since a null source would equal the initial lastSource.
      if (lastFile < 0 || source != lastSource) {
        std::string name = source != nullptr ? source : "";
        // With build folder /src, main.pas becomes /src/main.pas, while an absolute or empty name
        // stays as it is.
        if (compDir != nullptr && !name.empty() && name[0] != '/')
          name = std::string(compDir) + "/" + name;
        lastSource = source;
        lastFile = FileIndex(name);
      }
      FInfo.FLines.push_back({address, lastFile, number, end});
    }
  }

  // A new offset gets a blank entry of kind dtUnknown, which ReadType fills if the walk reaches
  // that DIE. The call can grow FTypes, so a reference into the list must not be held across it.
  int32_t TypeIndex(Dwarf_Off offset) {
    auto found = FTypeIndex.find(offset);
    if (found != FTypeIndex.end())
      return found->second;
    int32_t index = static_cast<int32_t>(FInfo.FTypes.size());
    FInfo.FTypes.emplace_back();
    FTypeIndex.emplace(offset, index);
    return index;
  }

  // Gives -1 when the DIE names no type, as for an untyped pointer. It can add an entry through
  // TypeIndex, with the same effect on held references.
  int32_t TypeOf(Dwarf_Die &die) {
    Dwarf_Attribute attribute;
    Dwarf_Die target;
    if (dwarf_attr_integrate(&die, DW_AT_type, &attribute) == nullptr ||
        dwarf_formref_die(&attribute, &target) == nullptr)
      return -1;
    return TypeIndex(dwarf_dieoffset(&target));
  }

  static std::string NameOf(Dwarf_Die &die) {
    const char *name = dwarf_diename(&die);
    return name != nullptr ? name : "";
  }

  // On failure value is left alone, so callers set their default first and may ignore the result.
  static bool SignedAttribute(Dwarf_Die &die, unsigned int code, int64_t &value) {
    Dwarf_Attribute attribute;
    Dwarf_Sword number = 0;
    if (dwarf_attr_integrate(&die, code, &attribute) == nullptr || dwarf_formsdata(&attribute, &number) != 0)
      return false;
    value = number;
    return true;
  }

  // Only the first operation of the location expression is looked at. A variable without a
  // location, or with an operation not listed here, keeps dlNone, which the evaluator reports as
  // an unknown name.
  static void ReadLocation(Dwarf_Die &die, TDwarfVariable &variable) {
    Dwarf_Attribute attribute;
    Dwarf_Op *ops = nullptr;
    size_t count = 0;
    if (dwarf_attr(&die, DW_AT_location, &attribute) == nullptr ||
        dwarf_getlocation(&attribute, &ops, &count) != 0 || count == 0)
      return;
    const Dwarf_Op &op = ops[0];
    if (op.atom == DW_OP_addr) {
      variable.Location = dlAddress;
      // This is the address as the file has it; whoever reads the variable must add the load bias.
      variable.Offset = static_cast<int64_t>(op.number);
    } else if (op.atom >= DW_OP_breg0 && op.atom <= DW_OP_breg31) {
      variable.Location = dlRegisterOffset;
      // The register number is part of the opcode: DW_OP_breg6 gives 6. The cast below brings back
      // the sign of an offset such as -8, as libdw stores the operand unsigned.
      variable.Register = op.atom - DW_OP_breg0;
      variable.Offset = static_cast<int64_t>(op.number);
    } else if (op.atom == DW_OP_fbreg) {
      // fpc's frames are based on rbp.
      variable.Location = dlRegisterOffset;
      // Number 6 is rbp in the x86-64 DWARF register numbering.
      variable.Register = 6;
      variable.Offset = static_cast<int64_t>(op.number);
    } else if (op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg31) {
      variable.Location = dlRegister;
      variable.Register = op.atom - DW_OP_reg0;
    }
  }

  TDwarfVariable Variable(Dwarf_Die &die) {
    TDwarfVariable variable;
    variable.Name = NameOf(die);
    variable.Type = TypeOf(die);
    ReadLocation(die, variable);
    return variable;
  }

  // The offset may be a plain constant or a small expression that adds a constant to the object's
  // address. The block forms must skip the constant branch, as they hold operations. A member
  // without the attribute, as in a union, sits at 0.
  static int64_t MemberOffset(Dwarf_Die &die) {
    Dwarf_Attribute attribute;
    if (dwarf_attr(&die, DW_AT_data_member_location, &attribute) == nullptr)
      return 0;
    Dwarf_Word constant = 0;
    if (dwarf_whatform(&attribute) != DW_FORM_block1 && dwarf_whatform(&attribute) != DW_FORM_block &&
        dwarf_whatform(&attribute) != DW_FORM_exprloc && dwarf_formudata(&attribute, &constant) == 0)
      return static_cast<int64_t>(constant);
    Dwarf_Op *ops = nullptr;
    size_t count = 0;
    if (dwarf_getlocation(&attribute, &ops, &count) == 0 && count > 0 && ops[0].atom == DW_OP_plus_uconst)
      return static_cast<int64_t>(ops[0].number);
    return 0;
  }

  void ReadType(Dwarf_Die &die, TDwarfTypeKind kind) {
    int32_t index = TypeIndex(dwarf_dieoffset(&die));
    // The order matters: TypeIndex and TypeOf can both grow FTypes, so the reference to the entry
    // is taken only after both have run.
    int32_t target = TypeOf(die);
    TDwarfType &type = FInfo.FTypes[index];
    type.Kind = kind;
    type.Name = NameOf(die);
    type.Target = target;
    int size = dwarf_bytesize(&die);
    // dwarf_bytesize gives -1 when there is no size; it is stored as 0, which the evaluator takes
    // as unknown and replaces with a default.
    type.Size = size > 0 ? static_cast<uint64_t>(size) : 0;
    Dwarf_Attribute attribute;
    Dwarf_Word encoding = 0;
    if (dwarf_attr(&die, DW_AT_encoding, &attribute) != nullptr && dwarf_formudata(&attribute, &encoding) == 0)
      type.Encoding = static_cast<int>(encoding);
    SignedAttribute(die, DW_AT_lower_bound, type.Low);
    SignedAttribute(die, DW_AT_upper_bound, type.High);
    // try_emplace keeps the first type read under a name, so a later type whose name differs only
    // in case does not replace it.
    if (!type.Name.empty() && kind != dtUnknown)
      FInfo.FTypesByName.try_emplace(DwarfUpper(type.Name), index);

    // A method's variables can add types, which moves the type list: the
    // methods take a copy of the owner's name.
    const std::string owner = type.Name;
    Dwarf_Die child;
    if (dwarf_child(&die, &child) != 0)
      return;
    do {
      switch (dwarf_tag(&child)) {
      case DW_TAG_member: {
        TDwarfMember member;
        member.Name = NameOf(child);
        member.Type = TypeOf(child);
        member.Offset = MemberOffset(child);
        member.Artificial = dwarf_hasattr(&child, DW_AT_artificial) != 0;
        // The entry is looked up again by index because TypeOf may have moved the list since type
        // was bound.
        FInfo.FTypes[index].Members.push_back(member);
        break;
      }
      case DW_TAG_inheritance:
        // C++17 evaluates the right side of an assignment first, so FTypes[index] is taken after
        // TypeOf has finished growing the list.
        FInfo.FTypes[index].Base = TypeOf(child);
        break;
      case DW_TAG_enumerator: {
        int64_t value = 0;
        SignedAttribute(child, DW_AT_const_value, value);
        FInfo.FTypes[index].Enumerators.emplace_back(NameOf(child), value);
        break;
      }
      case DW_TAG_subrange_type:
        if (kind == dtArray) {
          // These defaults describe an empty array, so one without stated bounds has no elements
          // to show.
          int64_t low = 0, high = -1;
          SignedAttribute(child, DW_AT_lower_bound, low);
          SignedAttribute(child, DW_AT_upper_bound, high);
          FInfo.FTypes[index].Low = low;
          FInfo.FTypes[index].High = high;
        }
        break;
      case DW_TAG_subprogram:
        // Passing the owner's name makes ReadFunction record this as a method; functions found
        // directly under a unit get an empty owner.
        Walk(child, nullptr, owner);
        break;
      default:
        break;
      }
    } while (dwarf_siblingof(&child, &child) == 0);
  }

  // A DIE without an address range, such as a mere declaration, is dropped. HighPc is the first
  // address after the code, and libdw returns it as an address even where the file stores a
  // length.
  void ReadFunction(Dwarf_Die &die, const std::string &owner) {
    Dwarf_Addr low = 0, high = 0;
    if (dwarf_lowpc(&die, &low) != 0 || dwarf_highpc(&die, &high) != 0)
      return;
    TDwarfFunction function;
    function.Name = NameOf(die);
    function.OwnerName = owner;
    function.LowPc = low;
    function.HighPc = high;
    CollectVariables(die, function);
    FInfo.FFunctions.push_back(std::move(function));
  }

  // Variables of nested blocks are flattened into the function's one list in DIE order. Nested
  // functions are not entered, so their variables stay out.
  void CollectVariables(Dwarf_Die &scope, TDwarfFunction &function) {
    Dwarf_Die child;
    if (dwarf_child(&scope, &child) != 0)
      return;
    do {
      int tag = dwarf_tag(&child);
      if (tag == DW_TAG_formal_parameter || tag == DW_TAG_variable)
        function.Variables.push_back(Variable(child));
      else if (tag == DW_TAG_lexical_block)
        CollectVariables(child, function);
    } while (dwarf_siblingof(&child, &child) == 0);
  }

  void Walk(Dwarf_Die &die, const Dwarf_Die *parent, const std::string &owner) {
    (void)parent;
    switch (dwarf_tag(&die)) {
    case DW_TAG_compile_unit: {
      Dwarf_Die child;
      if (dwarf_child(&die, &child) == 0) {
        do {
          // Variables directly under the unit are the globals; those inside functions are gathered
          // by CollectVariables.
          if (dwarf_tag(&child) == DW_TAG_variable)
            FInfo.FGlobals.push_back(Variable(child));
          else
            Walk(child, &die, std::string());
        } while (dwarf_siblingof(&child, &child) == 0);
      }
      return;
    }
    case DW_TAG_subprogram:
      ReadFunction(die, owner);
      return;
    case DW_TAG_base_type:
      ReadType(die, dtBase);
      return;
    case DW_TAG_pointer_type:
      ReadType(die, dtPointer);
      return;
    case DW_TAG_reference_type:
      ReadType(die, dtReference);
      return;
    // Const and volatile wrappers are stored as typedefs so that StripTypedefs peels them off in
    // the same way.
    case DW_TAG_typedef:
    case DW_TAG_const_type:
    case DW_TAG_volatile_type:
      ReadType(die, dtTypedef);
      return;
    case DW_TAG_structure_type:
    case DW_TAG_class_type:
    case DW_TAG_union_type:
      ReadType(die, dtStruct);
      return;
    case DW_TAG_array_type:
      ReadType(die, dtArray);
      return;
    case DW_TAG_enumeration_type:
      ReadType(die, dtEnum);
      return;
    case DW_TAG_subrange_type:
      ReadType(die, dtSubrange);
      return;
    case DW_TAG_set_type:
      ReadType(die, dtSet);
      return;
    default:
      return;
    }
  }
};

void TDwarfInfo::Clear() {
  FFiles.clear();
  FLines.clear();
  FFunctions.clear();
  FGlobals.clear();
  FTypes.clear();
  FTypesByName.clear();
  // Load starts with Clear, so the bias has to be set after Load; one set earlier is lost.
  FLoadBias = 0;
  FPositionIndependent = false;
}

bool TDwarfInfo::Load(const std::string &fileName) {
  Clear();
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // libelf requires this call before elf_begin.
  elf_version(EV_CURRENT);
  Elf *elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
  Dwarf *dwarf = elf != nullptr ? dwarf_begin_elf(elf, DWARF_C_READ, nullptr) : nullptr;
  if (dwarf != nullptr) {
    GElf_Ehdr header;
    if (gelf_getehdr(elf, &header) != nullptr)
      FPositionIndependent = header.e_type == ET_DYN;
    TDwarfLoader(*this).ReadUnits(dwarf);
    // Release runs in reverse order of opening: the Dwarf handle uses the Elf handle, which uses
    // the descriptor. Names were copied into strings, so the tables outlive all three.
    dwarf_end(dwarf);
  }
  if (elf != nullptr)
    elf_end(elf);
  ::close(fd);
  std::stable_sort(FLines.begin(), FLines.end(), [](const TRow &a, const TRow &b) { return a.Address < b.Address; });
  std::sort(FFunctions.begin(), FFunctions.end(),
            [](const TDwarfFunction &a, const TDwarfFunction &b) { return a.LowPc < b.LowPc; });
  return Loaded();
}

std::vector<TDwarfLine> TDwarfInfo::LineRows() const {
  std::vector<TDwarfLine> rows;
  for (const TRow &row : FLines)
    if (!row.End)
      rows.push_back({row.Address + FLoadBias, row.File, row.Line});
  return rows;
}

int TDwarfInfo::FindLine(uint64_t address, std::string &fileName, int32_t &line) const {
  // Without this test the subtraction would wrap to a huge address and match the last row.
  if (address < FLoadBias)
    return 0;
  uint64_t target = address - FLoadBias;
  // The last row at or below the address; of rows sharing an address the
  // last one counts, as in libdw's own look-up.
  auto after = std::upper_bound(FLines.begin(), FLines.end(), target,
                                [](uint64_t value, const TRow &row) { return value < row.Address; });
  if (after == FLines.begin())
    return 0;
  const TRow &row = *(after - 1);
  if (row.End)
    return 0;
  fileName = FFiles[static_cast<size_t>(row.File)];
  line = row.Line;
  return row.Address == target ? 1 : 2;
}

static bool SameFile(const std::string &full, const std::string &wanted) {
  if (full == wanted)
    return true;
  auto lastSegment = [](const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  return DwarfUpper(lastSegment(full)) == DwarfUpper(lastSegment(wanted)) &&
         (wanted.find('/') == std::string::npos || full.size() >= wanted.size());
}

int TDwarfInfo::FindAddress(const std::string &fileName, int32_t line, uint64_t &address) const {
  const TRow *best = nullptr;
  for (const TRow &row : FLines) {
    if (row.End || row.Line <= 0 || row.Line > line || !SameFile(FFiles[static_cast<size_t>(row.File)], fileName))
      continue;
    if (best == nullptr || row.Line > best->Line || (row.Line == best->Line && row.Address < best->Address))
      best = &row;
  }
  if (best == nullptr)
    return 0;
  address = best->Address + FLoadBias;
  return best->Line == line ? 1 : 2;
}

// The candidate is the last function starting at or below the address; the HighPc test rejects
// gaps between functions. The pointer leads into the table, so it holds only until the next Load
// or Clear.
const TDwarfFunction *TDwarfInfo::FunctionAt(uint64_t address) const {
  if (address < FLoadBias)
    return nullptr;
  uint64_t target = address - FLoadBias;
  auto after = std::upper_bound(FFunctions.begin(), FFunctions.end(), target,
                                [](uint64_t value, const TDwarfFunction &f) { return value < f.LowPc; });
  if (after == FFunctions.begin())
    return nullptr;
  const TDwarfFunction &function = *(after - 1);
  return target < function.HighPc ? &function : nullptr;
}

const TDwarfVariable *TDwarfInfo::FindGlobal(const std::string &name) const {
  std::string wanted = DwarfUpper(name);
  for (const TDwarfVariable &variable : FGlobals)
    if (DwarfUpper(variable.Name) == wanted)
      return &variable;
  return nullptr;
}

// Out-of-range indexes, -1 included, give null, so callers can pass a missing type without testing
// it first.
const TDwarfType *TDwarfInfo::Type(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= FTypes.size())
    return nullptr;
  return &FTypes[static_cast<size_t>(index)];
}

// A typedef without a target ends at -1, and an index that is not a typedef comes back unchanged.
int32_t TDwarfInfo::StripTypedefs(int32_t index) const {
  // Bounded: a damaged file may hold a typedef cycle.
  for (int guard = 0; guard < 64; ++guard) {
    const TDwarfType *type = Type(index);
    if (type == nullptr || type->Kind != dtTypedef)
      return index;
    index = type->Target;
  }
  return -1;
}

int32_t TDwarfInfo::FindTypeByName(const std::string &name) const {
  auto found = FTypesByName.find(DwarfUpper(name));
  return found == FTypesByName.end() ? -1 : found->second;
}

} // namespace bravel::debug
