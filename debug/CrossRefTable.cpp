// Cross-reference tables and their files.
#include "debug/CrossRefTable.h"

#include "debug/DebugServices.h"
#include "debug/Messages.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace bravel::debug {
namespace {

// Sorted lists of named objects, names compared ignoring ASCII case.
template <class T> auto LowerBound(std::vector<std::unique_ptr<T>> &list, std::string_view name) {
  // Gives the first item whose name is not less than the key, which is also the place to insert a
  // missing name. It relies on the list being sorted by the same comparison.
  return std::lower_bound(list.begin(), list.end(), name, [](const std::unique_ptr<T> &item, std::string_view key) {
    return rtl::CompareText(item->Name(), key) < 0;
  });
}

template <class T> T *FindNamed(const std::vector<std::unique_ptr<T>> &list, std::string_view name) {
  // The cast only lets the const lookup share LowerBound; the list is not changed.
  auto &mutableList = const_cast<std::vector<std::unique_ptr<T>> &>(list);
  const auto it = LowerBound(mutableList, name);
  // The lower bound may be the end or the next greater name, so the name itself has to be checked.
  return it != mutableList.end() && rtl::SameText((*it)->Name(), name) ? it->get() : nullptr;
}

std::string FileNamePart(const std::string &path) {
  // Both separators count, so a path in Windows form is cut correctly too.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Four bytes of value and one of kind. Saving, the size estimate and the damage check on loading
// all depend on this layout.
constexpr size_t EntryBytes = 5;

void PutInt32(std::string &out, int32_t value) {
  const auto bits = uint32_t(value);
  // Lowest byte first whatever the machine's own order: 4096 is written as 0, 16, 0, 0.
  const char bytes[4] = {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
  out.append(bytes, 4);
}

void PutString(std::string &out, const std::string &text) {
  PutInt32(out, int32_t(text.size()));
  out += text;
}

// Reads the file's little-endian fields; a field that runs past the end, a
// negative count or a count the rest of the bytes cannot hold is damage.
class TReader {
public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}

  bool Int32(int32_t &value) {
    // FPos never passes the end of the bytes, so this subtraction cannot wrap around.
    if (FBytes.size() - FPos < 4)
      return false;
    const auto *p = reinterpret_cast<const unsigned char *>(FBytes.data() + FPos);
    value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    FPos += 4;
    return true;
  }
  bool Count(int32_t &count, size_t minBytesEach) {
    // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
    // With 12 bytes left and 5 per entry, a count of 2 passes and 3 is refused, before the caller
    // allocates anything for it.
    return Int32(count) && count >= 0 && size_t(count) <= (FBytes.size() - FPos) / minBytesEach;
  }
  bool String(std::string &text) {
    int32_t length = 0;
    if (!Count(length, 1))
      return false;
    text.assign(FBytes.substr(FPos, size_t(length)));
    FPos += size_t(length);
    return true;
  }
  bool Entry(TCrossRefEntry &entry) {
    if (!Int32(entry.Value) || FPos >= FBytes.size())
      return false;
    entry.Kind = uint8_t(FBytes[FPos++]);
    return true;
  }

private:
  std::string_view FBytes;
  size_t FPos = 0;
};

} // namespace

// ---- TCrossRefToFile --------------------------------------------------------

TCrossRefToFile::TCrossRefToFile(std::string name, int32_t count)
    : FName(std::move(name)), FEntries(size_t(std::max(count, 0))) {}

bool TCrossRefToFile::SetEntry(int32_t index, int32_t value, uint8_t kind) {
  // Goes first because it checks the index and grows the entries; only then is the index below
  // valid.
  if (!SetValue(index, value))
    return false;
  FEntries[size_t(index)].Kind = kind;
  return true;
}

bool TCrossRefToFile::SetValue(int32_t index, int32_t value) {
  if (index < 0 || index > MaxIndex)
    return false;
  if (index >= Count())
    FEntries.resize(size_t(index) + GrowStep);
  FEntries[size_t(index)].Value = value;
  return true;
}

// ---- TCrossRefFromFile ------------------------------------------------------

TCrossRefToFile *TCrossRefFromFile::FindToFile(std::string_view name) const { return FindNamed(FToFiles, name); }

TCrossRefToFile &TCrossRefFromFile::AddToFile(std::string_view name, int32_t count) {
  const auto it = LowerBound(FToFiles, name);
  // An existing to-file is returned as it is; count matters only for a new one.
  if (it != FToFiles.end() && rtl::SameText((*it)->Name(), name))
    return **it;
  // Inserting at the lower bound keeps the list sorted, which every lookup depends on.
  return **FToFiles.insert(it, std::make_unique<TCrossRefToFile>(std::string(name), count));
}

bool TCrossRefFromFile::RemoveToFile(std::string_view name) {
  const auto it = LowerBound(FToFiles, name);
  if (it == FToFiles.end() || !rtl::SameText((*it)->Name(), name))
    return false;
  FToFiles.erase(it);
  return true;
}

// ---- TCrossRefTable ---------------------------------------------------------

TCrossRefFromFile *TCrossRefTable::FindFromFile(std::string_view name) const { return FindNamed(FFromFiles, name); }

TCrossRefFromFile &TCrossRefTable::AddFromFile(std::string_view name) {
  const auto it = LowerBound(FFromFiles, name);
  if (it != FFromFiles.end() && rtl::SameText((*it)->Name(), name))
    return **it;
  return **FFromFiles.insert(it, std::make_unique<TCrossRefFromFile>(std::string(name)));
}

bool TCrossRefTable::SetEntry(std::string_view fromName, std::string_view toName, int32_t index, int32_t value,
                              uint8_t kind) {
  // Checked before anything is made, so a refused index leaves no empty files behind in the table.
  if (index < 0 || index > TCrossRefToFile::MaxIndex)
    return false;
  return AddFromFile(fromName).AddToFile(toName).SetEntry(index, value, kind);
}

void TCrossRefTable::RemoveUnit(std::string_view name) {
  // The unit appears in both directions: as a from-file of its own and as a to-file inside the
  // generated files. Both go, and a from-file left without to-files goes with them. As erasing
  // moves the later items down, the iterator advances only when nothing was erased.
  for (auto it = FFromFiles.begin(); it != FFromFiles.end();) {
    if (rtl::SameText((*it)->Name(), name)) {
      it = FFromFiles.erase(it);
      continue;
    }
    (*it)->RemoveToFile(name);
    it = (*it)->ToFileCount() == 0 ? FFromFiles.erase(it) : it + 1;
  }
}

void TCrossRefTable::RebuildUnit(const TCrossRefUnit &unit) {
  RemoveUnit(unit.Name);
  // A unit without a generated file just loses its old entries.
  if (unit.FileName.empty())
    return;
  const std::string file = FSide == xsServer ? unit.FileName : FileNamePart(unit.FileName);
  for (const TCrossRefUnitLine &line : unit.Lines) {
    if (line.GeneratedLine == -1 || line.Implicit)
      continue;
    const uint8_t kind = line.Compound ? ekCompoundBegin : ekStatement;
    SetEntry(unit.Name, file, line.SourceLine, line.GeneratedLine, kind);
    SetEntry(file, unit.Name, line.GeneratedLine, line.SourceLine, kind);
    if (line.Compound && line.GeneratedEndLine != -1) {
      SetEntry(unit.Name, file, line.SourceEndLine, line.GeneratedEndLine, ekCompoundEnd);
      SetEntry(file, unit.Name, line.GeneratedEndLine, line.SourceEndLine, ekCompoundEnd);
    }
  }
}

void TCrossRefTable::ShiftUnit(const TCrossRefUnit &unit, int32_t delta) {
  TCrossRefFromFile *from = FindFromFile(unit.Name);
  if (!from) {
    RebuildUnit(unit);
    return;
  }
  // Reverse to-files may be made below, in other from-files only: the
  // to-files walked here stay where they are.
  for (int t = 0; t < from->ToFileCount(); ++t) {
    auto &toFile = const_cast<TCrossRefToFile &>(from->ToFile(t));
    // This may insert into the list of from-files. The from pointer survives that because the list
    // holds pointers to separately allocated objects.
    TCrossRefToFile &reverse = AddFromFile(toFile.Name()).AddToFile(unit.Name);
    for (int32_t j = 0; j < toFile.Count(); ++j) {
      TCrossRefEntry &entry = toFile.FEntries[size_t(j)];
      // Zero means the line is not mapped; adding delta would turn it into a false mapping.
      if (entry.Value == 0)
        continue;
      entry.Value += delta;
      // The roles are swapped: the shifted generated line is the index and source line j the
      // value. The kind already stored at that index is kept.
      reverse.SetValue(entry.Value, j);
    }
  }
}

bool TCrossRefTable::MapSourceLine(std::string_view fromName, int32_t line, bool exact, int32_t &toLine,
                                   std::string &toName) const {
  toLine = 0;
  toName.clear();
  const TCrossRefFromFile *from = FindFromFile(fromName);
  // Entry does not check its index, so a negative line has to stop here.
  if (!from || line < 0)
    return false;
  // Every index of the entries maps, the last one too.
  for (int t = 0; t < from->ToFileCount(); ++t) {
    const TCrossRefToFile &to = from->ToFile(t);
    // The first to-file in name order with a mapping wins, and any exact match comes before the
    // search for a surrounding statement.
    if (line < to.Count() && to.Entry(line).Value > 0) {
      toName = to.Name();
      toLine = to.Entry(line).Value;
      return true;
    }
  }
  if (exact)
    return false;
  for (int t = 0; t < from->ToFileCount(); ++t) {
    const TCrossRefToFile &to = from->ToFile(t);
    if (line >= to.Count())
      continue;
    int32_t below = line - 1;
    // Unmapped lines have the kind ekStatement by default, so this skips them as well as plain
    // statements and stops at the nearest begin or end.
    while (below >= 0 && to.Entry(below).Kind == ekStatement)
      --below;
    // An end above the line means that the nearest compound statement is already closed, so this
    // to-file has nothing around the line.
    if (below < 0 || to.Entry(below).Kind == ekCompoundEnd)
      continue;
    int32_t above = line + 1;
    while (above < to.Count() && to.Entry(above).Kind == ekStatement)
      ++above;
    int32_t result;
    if (above >= to.Count()) {
      // No begin or end follows, so the begin found above is the only choice.
      result = to.Entry(below).Value;
    } else if (to.Entry(above).Kind == ekCompoundBegin) {
      // Another compound statement begins before any end is reached, so the line has no matching
      // end to measure against.
      continue;
    } else {
      result = line - below <= above - line ? to.Entry(below).Value : to.Entry(above).Value;
    }
    toName = to.Name();
    toLine = result;
    return true;
  }
  return false;
}

size_t TCrossRefTable::EstimateSize() const {
  // Version and from-file count. Each name below costs 8 bytes more than its text, for its length
  // and the count after it. One from-file "A" with one to-file "B" of 4096 entries makes 8 + 9 + 9
  // + 20480 = 20506 bytes. A change to the layout in SaveToBytes must be made here too.
  size_t size = 8;
  for (const auto &from : FFromFiles) {
    size += 8 + from->Name().size();
    for (int t = 0; t < from->ToFileCount(); ++t)
      size += 8 + from->ToFile(t).Name().size() + EntryBytes * size_t(from->ToFile(t).Count());
  }
  return size;
}

std::string TCrossRefTable::SaveToBytes() const {
  std::string out;
  out.reserve(EstimateSize());
  // LoadFromBytes reads the fields in exactly this order, so the two must change together, along
  // with FileVersion.
  PutInt32(out, FileVersion);
  PutInt32(out, int32_t(FFromFiles.size()));
  for (const auto &from : FFromFiles) {
    PutString(out, from->Name());
    PutInt32(out, from->ToFileCount());
    for (int t = 0; t < from->ToFileCount(); ++t) {
      const TCrossRefToFile &to = from->ToFile(t);
      PutString(out, to.Name());
      PutInt32(out, to.Count());
      for (int32_t j = 0; j < to.Count(); ++j) {
        PutInt32(out, to.Entry(j).Value);
        out += char(to.Entry(j).Kind);
      }
    }
  }
  return out;
}

bool TCrossRefTable::LoadFromBytes(std::string_view bytes) {
  Clear();
  TReader reader(bytes);
  int32_t version = 0;
  if (!reader.Int32(version))
    return false;
  // Answers true, so LoadFromFile shows no error for a file of another version and the table
  // simply stays empty.
  if (version != FileVersion)
    return true;
  // Read into a table of its own, taken over only when the whole file was
  // read: a damaged file never leaves a partial table.
  TCrossRefTable loaded(FSide);
  int32_t fromCount = 0;
  // A from-file takes at least 8 bytes, its name length and its to-file count, even with an empty
  // name. The same holds for a to-file.
  if (!reader.Count(fromCount, 8))
    return false;
  for (int32_t f = 0; f < fromCount; ++f) {
    std::string fromName;
    int32_t toCount = 0;
    if (!reader.String(fromName) || !reader.Count(toCount, 8))
      return false;
    TCrossRefFromFile &from = loaded.AddFromFile(fromName);
    for (int32_t t = 0; t < toCount; ++t) {
      std::string toName;
      int32_t entryCount = 0;
      if (!reader.String(toName) || !reader.Count(entryCount, EntryBytes))
        return false;
      // Asks for no entries, because the next line sets the number the file gives; the default
      // would allocate 4096 for nothing.
      TCrossRefToFile &to = from.AddToFile(toName, 0);
      to.FEntries.assign(size_t(entryCount), {});
      for (TCrossRefEntry &entry : to.FEntries)
        if (!reader.Entry(entry))
          return false;
    }
  }
  FFromFiles = std::move(loaded.FFromFiles);
  return true;
}

bool TCrossRefTable::SaveToFile(const std::string &fileName) const {
  try {
    // Building the bytes is inside the try as well, so running out of memory there is reported
    // like a failed write.
    rtl::WriteFileBytes(fileName, SaveToBytes());
    return true;
  } catch (const std::exception &) {
    DebugServices().ShowInformation(msg::CannotSaveCrossRef);
    return false;
  }
}

void TCrossRefTable::LoadFromFile(const std::string &fileName) {
  Clear();
  std::error_code error;
  // A relative path or a missing file is not an error: the table stays empty and no message is
  // shown. The error argument keeps the file check from throwing.
  if (fileName.empty() || fileName[0] != '/' || !std::filesystem::is_regular_file(fileName, error))
    return;
  bool loaded = false;
  try {
    loaded = LoadFromBytes(rtl::ReadFileBytes(fileName));
  } catch (const std::exception &) {
    loaded = false;
  }
  if (!loaded) {
    Clear();
    DebugServices().ShowInformation(msg::CannotLoadCrossRef);
  }
}

std::string TCrossRefTable::GetFileName(const std::string &buildFolder, const std::string &projectFileName) const {
  if (projectFileName.empty())
    return {};
  std::string name = FileNamePart(projectFileName);
  // Only the last extension goes: for the server side, "/work/Shop.v2.prj" with the build folder
  // "/work/out/" gives "/work/out/Shop.v2.KWF".
  if (const size_t dot = name.rfind('.'); dot != std::string::npos)
    name.erase(dot);
  std::string folder = buildFolder;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder + "/" + name + (FSide == xsServer ? ".KWF" : ".KVF");
}

bool TCrossRefTable::SaveToProject(const std::string &buildFolder, const std::string &projectFileName) const {
  std::error_code error;
  const std::string fileName = GetFileName(buildFolder, projectFileName);
  // The folder is not created here. Without it the answer is false and no message is shown, unlike
  // a write that fails in SaveToFile.
  if (fileName.empty() || !std::filesystem::is_directory(buildFolder, error))
    return false;
  return SaveToFile(fileName);
}

void TCrossRefTable::LoadFromProject(const std::string &buildFolder, const std::string &projectFileName) {
  const std::string fileName = GetFileName(buildFolder, projectFileName);
  if (fileName.empty()) {
    // Without a project file the table must still be emptied, or the lines of an earlier project
    // would go on being mapped.
    Clear();
    return;
  }
  LoadFromFile(fileName);
}

} // namespace bravel::debug
