// The compiler cache manager and its file.
#include "compiler/build/CompilerCache.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "compiler/codegen/JsUnitCache.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::compiler::build {

namespace {

// Little-endian fields of the cache file.
class TWriter {
public:
  // The lowest byte goes first whatever the machine's own order: 300, or 0x12C, becomes 2C 01 00
  // 00. Shifting the unsigned copy keeps negative values well defined.
  void Int(int32_t value) {
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
      Bytes.push_back(char((bits >> (8 * i)) & 0xFF));
  }
  void Byte(uint8_t value) { Bytes.push_back(char(value)); }
  // The length goes before the bytes, so text may hold zero bytes and line breaks without any
  // escaping.
  void String(std::string_view text) {
    Int(int32_t(text.size()));
    Bytes.append(text);
  }
  std::string Bytes;
};

// Reads back what TWriter wrote, field by field in the same order. The bytes carry no field names
// or types, so a reader and writer that disagree on one field misread all that follows. Damage is
// thrown as std::runtime_error, and the view's bytes must outlive the reader.
class TReader {
public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}
  int32_t Int() {
    Need(4);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= uint32_t(uint8_t(FBytes[FPosition + size_t(i)])) << (8 * i);
    FPosition += 4;
    return int32_t(bits);
  }
  uint8_t Byte() {
    Need(1);
    return uint8_t(FBytes[FPosition++]);
  }
  std::string String() {
    const int32_t length = Int();
    // Checked before the cast, which would turn -1 into a huge size.
    if (length < 0)
      throw std::runtime_error("negative length");
    Need(size_t(length));
    std::string text(FBytes.substr(FPosition, size_t(length)));
    FPosition += size_t(length);
    return text;
  }
  int32_t Count() {
    // With 11 bytes left, 11 / 4 gives 2, so a count of 3 is refused before any record is read.
    const int32_t count = Int();
    // Every record takes at least four bytes: a larger count is damage.
    if (count < 0 || size_t(count) > (FBytes.size() - FPosition) / 4)
      throw std::runtime_error("bad count");
    return count;
  }
  bool AtEnd() const { return FPosition >= FBytes.size(); }

private:
  void Need(size_t count) const {
    // The position never passes the end, so this subtraction cannot wrap, whereas adding count to
    // the position could overflow for a large count.
    if (FBytes.size() - FPosition < count)
      throw std::runtime_error("truncated");
  }
  std::string_view FBytes;
  size_t FPosition = 0;
};

} // namespace

// The layout is width, height, then four bytes for each pixel in stored order: a picture of 2 by 3
// takes 8 + 24 = 32 bytes.
std::string TCachedPicture::BitmapStream() const {
  TWriter writer;
  writer.Int(Width);
  writer.Int(Height);
  for (uint32_t pixel : Pixels)
    writer.Int(int32_t(pixel));
  return writer.Bytes;
}

TCachedPicture TCachedPicture::FromBitmapStream(std::string_view bytes) {
  TReader reader(bytes);
  TCachedPicture picture;
  picture.Width = reader.Int();
  picture.Height = reader.Int();
  // The size must match exactly: 2 by 3 needs 24 bytes after the 8 of the header. Two non-negative
  // 32-bit sizes times four still fit in 64 bits, and checking before the resize keeps a damaged
  // header from asking for a huge allocation.
  if (picture.Width < 0 || picture.Height < 0 ||
      uint64_t(picture.Width) * uint64_t(picture.Height) * 4 != bytes.size() - 8)
    throw std::runtime_error("not a bitmap stream");
  picture.Pixels.resize(size_t(picture.Width) * size_t(picture.Height));
  for (uint32_t &pixel : picture.Pixels)
    pixel = uint32_t(reader.Int());
  return picture;
}

// Letter case is ignored, so "Unit1" and "UNIT1" are the same key, and a name sorts before a
// longer one it begins. The cast is needed because tolower is undefined for negative char values.
bool TCompilerCacheManager::TLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string TCompilerCacheManager::CacheFileName(const std::string &buildFolder, const std::string &projectName) {
  return buildFolder + "/" + projectName + ".Cache";
}

// The caller must hold FLock. The changed-unit sets are not touched, so those marks survive a
// clearing or a load.
void TCompilerCacheManager::ClearLocked() {
  FUnits.clear();
  FImages.clear();
  FModuleKinds.clear();
  FWsdl0.clear();
  FWsdl0List.clear();
  FWsdl1.clear();
  FWsdl1List.clear();
}

void TCompilerCacheManager::Clear() {
  std::lock_guard lock(FLock);
  ClearLocked();
}

void TCompilerCacheManager::LoadFromFile(const std::string &fileName) {
  std::error_code error;
  // A missing file leaves the present contents in place, while an unreadable one empties the
  // cache.
  if (!std::filesystem::is_regular_file(fileName, error))
    return;
  std::string bytes;
  try {
    bytes = rtl::ReadFileBytes(fileName);
  } catch (const rtl::Exception &) {
    Clear();
    return;
  }
  LoadFromBytes(bytes);
}

void TCompilerCacheManager::SaveToFile(const std::string &fileName) const {
  // A cache that did not change leaves its file as it was.
  const std::string bytes = SaveToBytes();
  std::error_code error;
  if (std::filesystem::is_regular_file(fileName, error))
    try {
      if (rtl::ReadFileBytes(fileName) == bytes)
        return;
    } catch (const rtl::Exception &) {
      // Written again below.
    }
  // Outside the try block, so an exception from writing reaches the caller.
  rtl::WriteFileBytes(fileName, bytes);
}

void TCompilerCacheManager::LoadFromBytes(std::string_view bytes) {
  std::lock_guard lock(FLock);
  // Loading replaces the contents and does not merge. Module kinds are emptied too, although the
  // file does not hold them.
  ClearLocked();
  try {
    TReader reader(bytes);
    // Another signature means a file of another layout; the cache stays empty and no error is
    // raised.
    if (reader.String() != Signature)
      return;
    for (int32_t i = reader.Count(); i > 0; --i) {
      const std::string name = reader.String();
      TUnitCacheInfo unit;
      unit.FormText = reader.String();
      unit.FormLines = reader.String();
      unit.UsedNames = reader.String();
      unit.Script0 = reader.String();
      unit.Script1 = reader.String();
      unit.ScriptLength = reader.Int();
      unit.ScriptStart = reader.Int();
      unit.ScriptSwitch = reader.Byte();
      unit.Optimized = reader.Byte();
      // A name read before keeps its first record.
      FUnits.emplace(name, std::move(unit));
    }
    FWsdl0 = reader.String();
    FWsdl0List = reader.String();
    FWsdl1 = reader.String();
    FWsdl1List = reader.String();
    // A file may end here: the image and line parts are written only when there is something for
    // them.
    if (reader.AtEnd())
      return;
    for (int32_t i = reader.Count(); i > 0; --i) {
      const std::string key = reader.String();
      TImageInfo image;
      image.IsFile = reader.Byte() != 0;
      // A file image is stored by name alone and read from disk when first asked for; other images
      // carry their pixels in the record.
      if (image.IsFile) {
        image.Name = reader.String();
      } else {
        image.Name = key;
        image.Picture = std::make_shared<const TCachedPicture>(TCachedPicture::FromBitmapStream(reader.String()));
      }
      FImages.emplace(key, std::move(image));
    }
    // A part of another kind after the images is left unread.
    if (reader.AtEnd() || reader.String() != LinesTag)
      return;
    for (int32_t i = reader.Count(); i > 0; --i) {
      const std::string name = reader.String();
      const uint8_t variant = reader.Byte();
      TUnitScriptLines lines;
      lines.Present = true;
      lines.Length = reader.Int();
      lines.Optimized = reader.Byte();
      for (int32_t n = reader.Count(); n > 0; --n) {
        // Read into a variable first, because the order in which call arguments are evaluated is
        // not fixed and the two numbers could otherwise change places.
        const int32_t source = reader.Int();
        lines.Statements.emplace_back(source, reader.Int());
      }
      // Lines of a unit without a record, or a second set, are damage.
      auto unit = FUnits.find(name);
      if (variant > 1 || unit == FUnits.end() || unit->second.Lines[variant].Present)
        throw std::runtime_error("bad line record");
      unit->second.Lines[variant] = std::move(lines);
    }
  } catch (const std::exception &) {
    // Damage found late discards the records already read as well, so a load gives a whole cache
    // or an empty one. The lock is already held, hence ClearLocked and not Clear.
    ClearLocked();
  }
}

// The order of fields here is the file format, and LoadFromBytes must follow it step by step.
// Module kinds, changed units and the images' use counts are not written.
std::string TCompilerCacheManager::SaveToBytes() const {
  std::lock_guard lock(FLock);
  TWriter writer;
  writer.String(Signature);
  writer.Int(int32_t(FUnits.size()));
  for (const auto &[name, unit] : FUnits) {
    writer.String(name);
    writer.String(unit.FormText);
    writer.String(unit.FormLines);
    writer.String(unit.UsedNames);
    writer.String(unit.Script0);
    writer.String(unit.Script1);
    writer.Int(unit.ScriptLength);
    writer.Int(unit.ScriptStart);
    writer.Byte(unit.ScriptSwitch);
    writer.Byte(unit.Optimized);
  }
  writer.String(FWsdl0);
  writer.String(FWsdl0List);
  writer.String(FWsdl1);
  writer.String(FWsdl1List);
  // The count stands before the records, so they are counted in a pass of their own. A unit adds
  // up to two, one for each script variant.
  int32_t lineRecords = 0;
  for (const auto &[name, unit] : FUnits)
    lineRecords += int32_t(unit.Lines[0].Present) + int32_t(unit.Lines[1].Present);
  // The line part follows the image part, which is then written even when
  // it holds no image.
  if (!FImages.empty() || lineRecords > 0) {
    // With line records but no images this writes a count of 0, which the loader reads before it
    // looks for the line tag.
    writer.Int(int32_t(FImages.size()));
    for (const auto &[key, image] : FImages) {
      writer.String(key);
      writer.Byte(image.IsFile ? 1 : 0);
      if (image.IsFile)
        writer.String(image.Name);
      else
        writer.String(image.Picture ? image.Picture->BitmapStream() : TCachedPicture().BitmapStream());
    }
  }
  // The tag lets a loader tell this part from any other that might follow the images.
  if (lineRecords > 0) {
    writer.String(LinesTag);
    writer.Int(lineRecords);
    for (const auto &[name, unit] : FUnits)
      for (uint8_t variant = 0; variant < 2; ++variant) {
        const TUnitScriptLines &lines = unit.Lines[variant];
        // Must be the same test as in the counting pass, or the count written above would not
        // match the records.
        if (!lines.Present)
          continue;
        writer.String(name);
        writer.Byte(variant);
        writer.Int(lines.Length);
        writer.Byte(lines.Optimized);
        writer.Int(int32_t(lines.Statements.size()));
        for (const auto &[source, script] : lines.Statements) {
          writer.Int(source);
          writer.Int(script);
        }
      }
  }
  return writer.Bytes;
}

// Units

TUnitCacheInfo &TCompilerCacheManager::Unit(const std::string &name) { return FUnits[name]; }

// Takes no lock: callers hold FLock and may use the pointer only while they do. Unlike Unit, which
// adds an empty record for a new name, a lookup here leaves the map unchanged.
const TUnitCacheInfo *TCompilerCacheManager::FindUnit(const std::string &name) const {
  auto found = FUnits.find(name);
  return found == FUnits.end() ? nullptr : &found->second;
}

std::string TCompilerCacheManager::GetUnitScript(const std::string &name, bool nameSwitch, int32_t &length,
                                                 uint8_t &optimized) const {
  std::lock_guard lock(FLock);
  const TUnitCacheInfo *unit = FindUnit(name);
  if (!unit) {
    length = 0;
    optimized = 0;
    return std::string();
  }
  // Length and optimization are kept once for a unit, not for each variant, so they describe
  // whichever script was set last. GetUnitScriptLines gives the values that belong to one variant.
  length = unit->ScriptLength;
  optimized = unit->Optimized;
  return nameSwitch ? unit->Script1 : unit->Script0;
}

void TCompilerCacheManager::SetUnitScript(const std::string &name, const std::string &text, int32_t length,
                                          uint8_t optimized, bool nameSwitch) {
  std::lock_guard lock(FLock);
  // The other variant's text stays as it was; ScriptSwitch notes which of the two was written
  // last.
  TUnitCacheInfo &unit = Unit(name);
  (nameSwitch ? unit.Script1 : unit.Script0) = text;
  unit.ScriptSwitch = nameSwitch ? 1 : 0;
  unit.Optimized = optimized;
  unit.ScriptLength = length;
}

bool TCompilerCacheManager::GetUnitScriptStart(const std::string &name, int32_t &start) const {
  std::lock_guard lock(FLock);
  const TUnitCacheInfo *unit = FindUnit(name);
  // True says only that the unit has a record, which any of the setters may have made, not that a
  // start was ever set.
  if (!unit)
    return false;
  start = unit->ScriptStart;
  return true;
}

void TCompilerCacheManager::SetUnitScriptStart(const std::string &name, int32_t start) {
  std::lock_guard lock(FLock);
  Unit(name).ScriptStart = start;
}

// A unit without a record and one with an empty form look the same to the caller: both texts come
// back empty.
void TCompilerCacheManager::GetUnitForm(const std::string &name, std::string &text, std::string &lines) const {
  std::lock_guard lock(FLock);
  const TUnitCacheInfo *unit = FindUnit(name);
  text = unit ? unit->FormText : std::string();
  lines = unit ? unit->FormLines : std::string();
}

void TCompilerCacheManager::SetUnitForm(const std::string &name, const std::string &text, const std::string &lines) {
  std::lock_guard lock(FLock);
  TUnitCacheInfo &unit = Unit(name);
  unit.FormText = text;
  unit.FormLines = lines;
}

bool TCompilerCacheManager::GetUnitUsedNames(const std::string &name, std::string &names) const {
  std::lock_guard lock(FLock);
  const TUnitCacheInfo *unit = FindUnit(name);
  if (!unit)
    return false;
  names = unit->UsedNames;
  return true;
}

void TCompilerCacheManager::SetUnitUsedNames(const std::string &name, const std::string &names) {
  std::lock_guard lock(FLock);
  Unit(name).UsedNames = names;
}

size_t TCompilerCacheManager::UnitCount() const {
  std::lock_guard lock(FLock);
  return FUnits.size();
}

// The names are copied out, so a caller can go through them and call the other methods, each of
// which takes the lock itself.
std::vector<std::string> TCompilerCacheManager::UnitNames() const {
  std::lock_guard lock(FLock);
  std::vector<std::string> names;
  for (const auto &[name, unit] : FUnits)
    names.push_back(name);
  return names;
}

bool TCompilerCacheManager::GetUnitScriptLines(const std::string &name, bool nameSwitch,
                                               TUnitScriptLines &lines) const {
  std::lock_guard lock(FLock);
  const TUnitCacheInfo *unit = FindUnit(name);
  // A unit may have its script without its lines, so the record's existence is not enough. On
  // false the caller's lines are left untouched.
  if (!unit || !unit->Lines[nameSwitch ? 1 : 0].Present)
    return false;
  lines = unit->Lines[nameSwitch ? 1 : 0];
  return true;
}

void TCompilerCacheManager::SetUnitScriptLines(const std::string &name, bool nameSwitch,
                                               const TUnitScriptLines &lines) {
  std::lock_guard lock(FLock);
  TUnitScriptLines &stored = Unit(name).Lines[nameSwitch ? 1 : 0];
  stored = lines;
  // Set here whatever the caller passed, since saving and GetUnitScriptLines skip a set that is
  // not present.
  stored.Present = true;
}

// Images

TCompilerCacheManager::TImageInfo *TCompilerCacheManager::FindImage(const std::string &key, bool isFile,
                                                                    bool create) {
  // Each hit raises the use count, including one that comes from SetImage, and the count decides
  // which images survive a trim.
  if (auto found = FImages.find(key); found != FImages.end()) {
    ++found->second.UseCount;
    return &found->second;
  }
  if (!create)
    return nullptr;
  // Trimming comes before the new image is added, so the newcomer cannot be dropped by its own
  // arrival. The test is "more than", so MaxImages + 1 entries can stand until the next new key.
  if (FImages.size() > MaxImages) {
    // The most used stay; among equal counts the first by key.
    std::vector<std::pair<std::string, TImageInfo>> records(FImages.begin(), FImages.end());
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a.second.UseCount > b.second.UseCount; });
    // The dropped records release only the cache's share of a picture; a caller that got it from
    // GetImage keeps it alive.
    records.resize(KeptImages);
    FImages.clear();
    for (auto &[name, image] : records)
      FImages.emplace(name, std::move(image));
  }
  TImageInfo image;
  image.IsFile = isFile;
  // The prefix marks a file image in the key only; Name must be the bare path, because GetImage
  // opens the file by it.
  image.Name = key.rfind(FileImagePrefix, 0) == 0 ? key.substr(std::string_view(FileImagePrefix).size()) : key;
  return &FImages.emplace(key, std::move(image)).first->second;
}

bool TCompilerCacheManager::GetImage(const std::string &name, bool isFile,
                                     std::shared_ptr<const TCachedPicture> &picture, bool create) {
  std::lock_guard lock(FLock);
  picture.reset();
  // Takes the bare name and adds the prefix itself, while SetImage and HasImage take the finished
  // key.
  TImageInfo *image = FindImage(isFile ? FileImagePrefix + name : name, isFile, create);
  if (!image)
    return false;
  // File bytes are loaded on first request and then shared. When the file is missing or unreadable
  // the record stays without a picture, and the next request tries again.
  if (image->IsFile && !image->Picture) {
    std::error_code error;
    if (std::filesystem::is_regular_file(image->Name, error)) {
      try {
        auto loaded = std::make_shared<TCachedPicture>();
        loaded->FromFile = true;
        loaded->FileBytes = rtl::ReadFileBytes(image->Name);
        image->Picture = std::move(loaded);
      } catch (const rtl::Exception &) {
        // An unreadable file gives no picture.
      }
    }
  }
  picture = image->Picture;
  // With create set, a new record may exist and the result still be false: it waits for SetImage
  // or for its file.
  return picture != nullptr;
}

void TCompilerCacheManager::SetImage(const std::string &key, bool isFile, const TCachedPicture &picture) {
  std::lock_guard lock(FLock);
  TImageInfo *image = FindImage(key, isFile, true);
  // The first picture stays, so pictures already given out and the cached one remain the same
  // object.
  if (image->Picture)
    return;
  auto copy = std::make_shared<TCachedPicture>(picture);
  copy->FromFile = isFile;
  image->Picture = std::move(copy);
}

size_t TCompilerCacheManager::ImageCount() const {
  std::lock_guard lock(FLock);
  return FImages.size();
}

bool TCompilerCacheManager::HasImage(const std::string &key) const {
  std::lock_guard lock(FLock);
  return FImages.count(key) != 0;
}

// WSDL, module kinds, changed units

void TCompilerCacheManager::GetWsdlCache(int which, std::string &text, std::string &list) const {
  std::lock_guard lock(FLock);
  // Any value of which other than 0 selects the second pair.
  text = which == 0 ? FWsdl0 : FWsdl1;
  list = which == 0 ? FWsdl0List : FWsdl1List;
}

// The order is list, then text, the reverse of GetWsdlCache. Both are strings, so the compiler
// does not notice a swap.
void TCompilerCacheManager::SetWsdlCache(int which, const std::string &list, const std::string &text) {
  std::lock_guard lock(FLock);
  (which == 0 ? FWsdl0 : FWsdl1) = text;
  (which == 0 ? FWsdl0List : FWsdl1List) = list;
}

bool TCompilerCacheManager::GetModuleKind(const std::string &name, uint8_t &kind) const {
  std::lock_guard lock(FLock);
  auto found = FModuleKinds.find(name);
  if (found == FModuleKinds.end())
    return false;
  kind = found->second;
  return true;
}

void TCompilerCacheManager::SetModuleKind(const std::string &name, uint8_t kind) {
  std::lock_guard lock(FLock);
  // emplace does not overwrite: the first kind set for a name holds until the cache is cleared or
  // loaded.
  FModuleKinds.emplace(name, kind);
}

void TCompilerCacheManager::AddChangedUnit(const std::string &name, int side) {
  std::lock_guard lock(FLock);
  // Side 0 has its own set and every other value shares the second; the two methods below map
  // sides the same way.
  FChangedUnits[side == 0 ? 0 : 1].insert(name);
}

bool TCompilerCacheManager::IsUnitNotChanged(const std::string &name, int side) const {
  std::lock_guard lock(FLock);
  // A name that was never added counts as unchanged.
  return FChangedUnits[side == 0 ? 0 : 1].count(name) == 0;
}

void TCompilerCacheManager::RemoveChangedUnit(const std::string &name, int side) {
  std::lock_guard lock(FLock);
  FChangedUnits[side == 0 ? 0 : 1].erase(name);
}

// The script generator's units

void KeepScriptUnits(const codegen::TJsUnitCache &scripts, TCompilerCacheManager &cache) {
  for (const codegen::TJsUnitRecord &record : scripts.Records()) {
    for (bool obfuscated : {false, true}) {
      const codegen::TJsCachedUnit &variant = record.Variants[obfuscated ? 1 : 0];
      if (!record.Present[obfuscated ? 1 : 0])
        continue;
      // Script and line record are stored together, since RestoreScriptUnits passes over a variant
      // that has no lines. Each call locks on its own, so another thread may see the first without
      // the second.
      cache.SetUnitScript(record.Unit, variant.Text, variant.Lines, variant.Optimized ? 1 : 0, obfuscated);
      TUnitScriptLines lines;
      lines.Length = variant.Lines;
      lines.Optimized = variant.Optimized ? 1 : 0;
      lines.Statements = variant.StatementLines;
      cache.SetUnitScriptLines(record.Unit, obfuscated, lines);
    }
    // A negative start line is not stored, which leaves a start kept earlier in place.
    if (record.StartLine >= 0)
      cache.SetUnitScriptStart(record.Unit, record.StartLine);
  }
}

void RestoreScriptUnits(const TCompilerCacheManager &cache, codegen::TJsUnitCache &scripts) {
  for (const std::string &name : cache.UnitNames()) {
    bool restored = false;
    for (bool obfuscated : {false, true}) {
      TUnitScriptLines lines;
      // A script without its line record cannot be handed back whole, so that variant is skipped.
      if (!cache.GetUnitScriptLines(name, obfuscated, lines))
        continue;
      restored = true;
      int32_t length = 0;
      uint8_t optimized = 0;
      codegen::TJsCachedUnit unit;
      unit.Text = cache.GetUnitScript(name, obfuscated, length, optimized);
      // Length and optimization come from the line record, not from GetUnitScript. If the plain
      // script has 100 lines and the other 80, KeepScriptUnits stores the 80 last, and
      // GetUnitScript then reports 80 for both; the line records still hold 100 and 80.
      unit.Lines = lines.Length;
      unit.Optimized = lines.Optimized != 0;
      unit.StatementLines = std::move(lines.Statements);
      scripts.Store(name, obfuscated, std::move(unit));
    }
    // The start line is set only when at least one variant was restored, so the generator gets no
    // start for a unit without a script.
    if (int32_t start = 0; restored && cache.GetUnitScriptStart(name, start))
      scripts.SetStartLine(name, start);
  }
}

} // namespace bravel::compiler::build
