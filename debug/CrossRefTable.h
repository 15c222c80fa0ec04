// Cross-reference tables: the line mapping between the project's source and
// the generated code of one side, and the file each table is kept in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::debug {

// The kind of an entry. Written into cross-reference files: append, never
// reorder.
enum TCrossRefEntryKind : uint8_t {
  ekStatement = 0,     // a plain statement
  ekCompoundBegin = 1, // the first line of a compound statement
  ekCompoundEnd = 2,   // the last line of a compound statement
};

// One line of the from-file: the mapped line of the to-file (0: none).
struct TCrossRefEntry {
  int32_t Value = 0;
  uint8_t Kind = ekStatement;
};

// The lines of one from-file mapped into one to-file, indexed directly by
// the from-file's 0-based line.
class TCrossRefToFile {
public:
  // A new to-file has this many zeroed entries.
  static constexpr int32_t InitialCount = 4096;
  // Setting past the end grows the entries to the index plus this.
  static constexpr int32_t GrowStep = 8192;
  // The highest index an entry may have.
  static constexpr int32_t MaxIndex = 1048576;

  explicit TCrossRefToFile(std::string name, int32_t count = InitialCount);

  const std::string &Name() const { return FName; }
  int32_t Count() const { return int32_t(FEntries.size()); }
  const TCrossRefEntry &Entry(int32_t index) const { return FEntries[size_t(index)]; }
  // Sets the entry, growing the entries when needed; false (nothing set) for
  // an index below 0 or above MaxIndex.
  bool SetEntry(int32_t index, int32_t value, uint8_t kind);
  // The same, keeping the entry's kind.
  bool SetValue(int32_t index, int32_t value);

private:
  friend class TCrossRefTable;
  std::string FName;
  std::vector<TCrossRefEntry> FEntries;
};

// The to-files of one from-file, in name order (ASCII case ignored).
class TCrossRefFromFile {
public:
  explicit TCrossRefFromFile(std::string name) : FName(std::move(name)) {}

  const std::string &Name() const { return FName; }
  int ToFileCount() const { return int(FToFiles.size()); }
  const TCrossRefToFile &ToFile(int index) const { return *FToFiles[size_t(index)]; }
  TCrossRefToFile *FindToFile(std::string_view name) const;
  // The to-file of that name; made, with count zeroed entries, when missing.
  TCrossRefToFile &AddToFile(std::string_view name, int32_t count = TCrossRefToFile::InitialCount);
  bool RemoveToFile(std::string_view name);

private:
  std::string FName;
  std::vector<std::unique_ptr<TCrossRefToFile>> FToFiles;
};

// One line of a unit as the code generators report it: the source line and
// the generated line of a code entity, and for a compound statement the
// lines of its end.
struct TCrossRefUnitLine {
  int32_t SourceLine = -1;
  int32_t GeneratedLine = -1;
  bool Compound = false;
  int32_t SourceEndLine = -1;
  int32_t GeneratedEndLine = -1;
  // An entity without source text of its own is not mapped.
  bool Implicit = false;
};

// A unit's lines: its name (the project item or module), the full path of
// its generated file, and its entities' lines in the generators' order.
struct TCrossRefUnit {
  std::string Name;
  std::string FileName;
  std::vector<TCrossRefUnitLine> Lines;
};

// Which table: the server's (generated Object Pascal) or the browser's
// (generated script). Written nowhere; the file name tells.
enum TCrossRefSide : uint8_t { xsBrowser = 0, xsServer = 1 };

// The line mapping of one side: for every unit, from its name to its
// generated file (source line to generated line) and back. The server table
// names generated files by full path, the browser table by file-name part.
//
// Main thread only; the debugger controller owns one table per side.
class TCrossRefTable : public foundation::TBRObject {
public:
  static constexpr int32_t FileVersion = 1;

  explicit TCrossRefTable(TCrossRefSide side) : FSide(side) {}

  TCrossRefSide Side() const { return FSide; }
  void Clear() { FFromFiles.clear(); }
  bool Empty() const { return FFromFiles.empty(); }
  int FromFileCount() const { return int(FFromFiles.size()); }
  const TCrossRefFromFile &FromFile(int index) const { return *FFromFiles[size_t(index)]; }
  TCrossRefFromFile *FindFromFile(std::string_view name) const;
  TCrossRefFromFile &AddFromFile(std::string_view name);

  // Sets one entry from one file to another, making both as needed; false
  // when the index is refused.
  bool SetEntry(std::string_view fromName, std::string_view toName, int32_t index, int32_t value, uint8_t kind);

  // Replaces the unit's entries with those of its lines.
  void RebuildUnit(const TCrossRefUnit &unit);
  // Moves the unit's generated lines by delta (not 0); a unit the table
  // does not know is rebuilt instead.
  void ShiftUnit(const TCrossRefUnit &unit, int32_t delta);

  // The line of another file that a line maps to: exactly (an entry of its
  // own), else, unless exact is asked, the nearer end of the compound
  // statement around it. False, with line 0 and no name, when nothing maps.
  bool MapSourceLine(std::string_view fromName, int32_t line, bool exact, int32_t &toLine,
                     std::string &toName) const;

  // The bytes a save writes.
  size_t EstimateSize() const;
  std::string SaveToBytes() const;
  // Replaces the content with the bytes' table. A version other than
  // FileVersion gives an empty table; damaged or truncated bytes give an
  // empty table too and answer false.
  bool LoadFromBytes(std::string_view bytes);

  // Saves to the file (written aside, then renamed); a failure shows
  // "Error: cannot save debug X-Reference file." and answers false.
  bool SaveToFile(const std::string &fileName) const;
  // Clears, then loads an absolute path of an existing file; a file that
  // cannot be read or is damaged shows "Error: cannot load debug X-Reference
  // file." and leaves the table empty.
  void LoadFromFile(const std::string &fileName);

  // The table's file in the build folder: the project file's name with
  // ".KVF" (browser) or ".KWF" (server); empty without a project file.
  std::string GetFileName(const std::string &buildFolder, const std::string &projectFileName) const;
  // Saves when the build folder exists.
  bool SaveToProject(const std::string &buildFolder, const std::string &projectFileName) const;
  void LoadFromProject(const std::string &buildFolder, const std::string &projectFileName);

private:
  void RemoveUnit(std::string_view name);

  TCrossRefSide FSide;
  std::vector<std::unique_ptr<TCrossRefFromFile>> FFromFiles;
};

// The two tables that positions are mapped through; either may be missing.
struct TCrossRefTables {
  const TCrossRefTable *Server = nullptr;
  const TCrossRefTable *Browser = nullptr;
};

} // namespace bravel::debug
