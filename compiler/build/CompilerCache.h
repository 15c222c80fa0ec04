// What the compiler keeps of a project between builds: per unit the
// generated scripts and form texts, the two WSDL documents, control-style
// images, the units edited since they were loaded; and the cache file that
// holds most of it while the project is closed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::compiler::codegen {
class TJsUnitCache;
}

namespace bravel::compiler::build {

// A cached picture. A file image holds the file's bytes as they are; any
// other image is a 32-bit bitmap, streamed in our own form: width and height
// (int32, little-endian), then width * height pixels of 4 bytes (B, G, R, A).
struct TCachedPicture {
  bool FromFile = false;
  std::string FileBytes;
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;

  std::string BitmapStream() const;
  // Raises std::runtime_error for a stream that is not one.
  static TCachedPicture FromBitmapStream(std::string_view bytes);
};

// What the record's one length and optimisation byte cannot say of both
// naming variants, per variant: whether its script is stored with them, its
// line count, its optimisation and the debugger's line entries of its
// statements (source line, script line counted from the unit's first). A
// script stored without them is not taken again: its breakpoints would have
// no lines.
struct TUnitScriptLines {
  bool Present = false;
  int32_t Length = 0;
  uint8_t Optimized = 0;
  std::vector<std::pair<int32_t, int32_t>> Statements;
  bool operator==(const TUnitScriptLines &) const = default;
};

struct TUnitCacheInfo {
  std::string FormText, FormLines, UsedNames, Script0, Script1;
  int32_t ScriptLength = 0, ScriptStart = 0;
  uint8_t ScriptSwitch = 0, Optimized = 0;
  // Index: the naming switch.
  TUnitScriptLines Lines[2];
};

// One per open project; every operation holds the manager's lock, and what
// it hands out is shared, so it stays alive while the caller uses it.
class TCompilerCacheManager {
public:
  static constexpr const char Signature[] = "BRNCompilerCache.1.08";
  static constexpr const char FileImagePrefix[] = "#imagename_";
  // Past this many image records the next new one first trims the list.
  static constexpr size_t MaxImages = 1024;
  static constexpr size_t KeptImages = 512;
  // Opens the part after the images that holds the scripts' line records;
  // a file without it loads as before, its scripts without lines.
  static constexpr const char LinesTag[] = "BRNCompilerCache.Lines.1";

  // The cache file of a build folder: name + ".Cache".
  static std::string CacheFileName(const std::string &buildFolder, const std::string &projectName);

  // Units, images, module kinds and the WSDL texts go; changed units stay.
  void Clear();
  // A missing file changes nothing; a wrong signature or a damaged file
  // leaves the cache empty. Nothing is reported.
  void LoadFromFile(const std::string &fileName);
  // Raises rtl::Exception when the file cannot be written.
  void SaveToFile(const std::string &fileName) const;
  void LoadFromBytes(std::string_view bytes);
  std::string SaveToBytes() const;

  // Units.
  std::string GetUnitScript(const std::string &name, bool nameSwitch, int32_t &length, uint8_t &optimized) const;
  void SetUnitScript(const std::string &name, const std::string &text, int32_t length, uint8_t optimized,
                     bool nameSwitch);
  bool GetUnitScriptStart(const std::string &name, int32_t &start) const;
  void SetUnitScriptStart(const std::string &name, int32_t start);
  void GetUnitForm(const std::string &name, std::string &text, std::string &lines) const;
  void SetUnitForm(const std::string &name, const std::string &text, const std::string &lines);
  bool GetUnitUsedNames(const std::string &name, std::string &names) const;
  void SetUnitUsedNames(const std::string &name, const std::string &names);
  size_t UnitCount() const;
  std::vector<std::string> UnitNames() const;
  // The line record of the variant of the switch; false without one.
  bool GetUnitScriptLines(const std::string &name, bool nameSwitch, TUnitScriptLines &lines) const;
  void SetUnitScriptLines(const std::string &name, bool nameSwitch, const TUnitScriptLines &lines);

  // Images: a file image's key is the prefix and its file name.
  bool GetImage(const std::string &name, bool isFile, std::shared_ptr<const TCachedPicture> &picture, bool create);
  // A record that has a picture keeps it.
  void SetImage(const std::string &key, bool isFile, const TCachedPicture &picture);
  size_t ImageCount() const;
  bool HasImage(const std::string &key) const;

  // WSDL: which 0 is the first pair, any other the second.
  void GetWsdlCache(int which, std::string &text, std::string &list) const;
  void SetWsdlCache(int which, const std::string &list, const std::string &text);

  bool GetModuleKind(const std::string &name, uint8_t &kind) const;
  void SetModuleKind(const std::string &name, uint8_t kind);

  // Side 0 browser, 1 server.
  void AddChangedUnit(const std::string &name, int side);
  bool IsUnitNotChanged(const std::string &name, int side) const;
  void RemoveChangedUnit(const std::string &name, int side);

private:
  struct TLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct TImageInfo {
    std::shared_ptr<const TCachedPicture> Picture;
    std::string Name;
    bool IsFile = false;
    int32_t UseCount = 0;
  };
  TUnitCacheInfo &Unit(const std::string &name);
  const TUnitCacheInfo *FindUnit(const std::string &name) const;
  TImageInfo *FindImage(const std::string &key, bool isFile, bool create);
  void ClearLocked();

  mutable std::mutex FLock;
  std::map<std::string, TUnitCacheInfo, TLess> FUnits;
  std::map<std::string, TImageInfo, TLess> FImages;
  std::map<std::string, uint8_t, TLess> FModuleKinds;
  std::string FWsdl0, FWsdl0List, FWsdl1, FWsdl1List;
  std::set<std::string, TLess> FChangedUnits[2];
};

// The script generator's unit texts of a session into the cache's unit
// records (each with its line record), and back: a record read from a file
// gives the generator only the variants that have their lines.
void KeepScriptUnits(const codegen::TJsUnitCache &scripts, TCompilerCacheManager &cache);
void RestoreScriptUnits(const TCompilerCacheManager &cache, codegen::TJsUnitCache &scripts);

} // namespace bravel::compiler::build
