// The item iterator and the item-file kinds.
#include "project/ItemIterator.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "database/StorageRecord.h"
#include "foundation/FileUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/SysUtils.h"
#include "project/MiscProject.h"
#include "project/ProjectManager.h"

namespace bravel::project {

// Lists a project's items by kind and works out from a file's name or content what item it holds.
// The iterator fills its list once, in the constructor, so later changes to the project do not
// show in it and its plain pointers must not outlive the items. The file helpers rest on
// ItemKindOfFile, which maps an extension to a kind, and on ChangeExtension, which forms the names
// of neighbouring files to look for. ReadStoredField loads a file's record read-only, and
// StoredModuleKind and StoredLanguage turn its text into numbers.
TBRItemIterator::TBRItemIterator(TBRProject *project, TItemKinds kinds) : Kinds(kinds), Project(project) {
  if (project) {
    Collect(*project);
    return;
  }
  TProjectManager *manager = ProjectManager();
  if (!manager)
    return;
  if (manager->Project)
    Collect(*manager->Project);
  if (manager->MiscProject())
    Collect(*manager->MiscProject());
}

void TBRItemIterator::Collect(TBRProject &project) {
  // The project itself precedes its items, but only for sets with ikProject in them, such as
  // ksAll; ksWithSource leaves it out.
  if (KindInSet(ikProject, Kinds))
    Items.push_back(&project);
  for (int list = 0; list < ItemListCount; ++list)
    for (int i = 0; i < project.ItemList(list).Count(); ++i) {
      TBRProjectItem *item = project.ItemList(list).GetItem(i);
      if (KindInSet(item->Kind, Kinds))
        Items.push_back(item);
    }
}

TBRProjectItem *TBRItemIterator::First() {
  Position = 0;
  return Items.empty() ? nullptr : Items.front();
}

TBRProjectItem *TBRItemIterator::Next() {
  if (Position + 1 >= int(Items.size())) {
    // Parking the position at the end makes further calls give nullptr until First rewinds. As
    // Position starts at -1, Next without First begins at the first item.
    Position = int(Items.size());
    return nullptr;
  }
  return Items[size_t(++Position)];
}

namespace {
// Source codes with their kinds, in the order they are tried.
struct TCode {
  const char *Code;
  int Kind;
};
// The order decides in ItemKindOfFile when several source files share a base name: a Btb beside a
// Bqr makes the item a table.
constexpr std::array<TCode, 7> SourceCodes{{
    {"Btb", ikTable}, {"Bqr", ikQuery}, {"Brp", ikReport}, {"Bfr", ikForm},
    {"Bpg", ikPage}, {"Bws", ikWebMethod}, {"Bkd", ikModule},
}};

std::string ChangeExtension(const std::string &fileName, const std::string &extension) {
  std::filesystem::path path(fileName);
  path.replace_extension(extension);
  return path.string();
}

bool FileExists(const std::string &fileName) {
  std::error_code error;
  // With the error_code overload a path that cannot be examined counts as no file instead of
  // raising.
  return std::filesystem::is_regular_file(fileName, error);
}
} // namespace

bool ItemFileCode(int kind, int type, std::string &code) {
  // Indexed by kind number; the null in slot 7 is ikGeneric, which has no code.
  static const char *const kindCodes[] = {"Btb", "Bqr", "Bfr", "Brp", "Bws", "Bkd", "Bvs", nullptr, "Bpg"};
  switch (type) {
  case 0: {
    // Only the low seven bits count, so 133 reads as 5 and gives Bkd. ikWidget, 9, lies past the
    // table and is refused.
    int k = kind & 127;
    if (k > 8 || !kindCodes[k])
      return false;
    code = kindCodes[k];
    return true;
  }
  case 1: code = "Cmp"; return true;
  case 2: code = "Dsm"; return true;
  case 3: code = "Dbm"; return true;
  default: code = "Ddm"; return true;
  }
}

std::string FindItemSourceFile(const std::string &fileName, int type) {
  // Types 1 to 3 only form the name, whether or not such a file exists; type 0 gives the first
  // candidate found on disk, or an empty string.
  if (type >= 1 && type <= 3) {
    std::string code;
    ItemFileCode(0, type, code);
    return ChangeExtension(fileName, "." + code);
  }
  if (type != 0)
    return {};
  for (const char *code : {"Bfr", "Bpg", "Bqr", "Btb", "Brp", "Bws", "Bkd"}) {
    std::string candidate = ChangeExtension(fileName, std::string(".") + code);
    if (FileExists(candidate))
      return candidate;
  }
  return {};
}

bool IsCompanionFileSet(const std::string &fileName) {
  std::string own = foundation::FileExtension(fileName);
  bool listed = false;
  for (const char *code : {"Btb", "Bqr", "Brp", "Bfr", "Bpg", "Bws", "Bkd", "Dsm", "Dbm", "Cmp"})
    listed = listed || rtl::SameText(own, code);
  if (!listed)
    return false;
  // The file's own extension is not left out, so an existing Dsm file counts as its own companion.
  for (const char *code : {"Cmp", "Dsm", "Dbm"})
    if (FileExists(ChangeExtension(fileName, std::string(".") + code)))
      return true;
  return false;
}

bool IsTextChar(uint8_t byte) { return byte == 9 || byte == 10 || byte == 13 || (byte >= 32 && byte <= 127); }

namespace {
// Length of the well-formed UTF-8 sequence at data[i] (2 to 4), 0 when none.
// A sequence cut off by the end of the sample counts as well-formed.
size_t UTF8SequenceLength(const unsigned char *data, size_t i, size_t size) {
  unsigned char lead = data[i];
  size_t length;
  // These bounds hold for the second byte only. E0, ED, F0 and F4 narrow them to shut out overlong
  // forms, surrogates and values above 10FFFF: E0 80 fails because 80 is below A0.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else
    return 0;
  for (size_t k = 1; k < length; ++k) {
    // k is at least 1 here, so a sequence cut off right after its lead byte still moves the
    // caller's loop forward.
    if (i + k >= size)
      return k;
    unsigned char next = data[i + k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
      return 0;
  }
  return length;
}
} // namespace

bool IsTextFile(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file || !FileExists(fileName))
    return false;
  unsigned char sample[2001];
  file.read(reinterpret_cast<char *>(sample), sizeof sample);
  // An empty file gives 0, skips the loop and counts as text.
  size_t size = size_t(file.gcount());
  int others = 0;
  for (size_t i = 0; i < size;) {
    if (IsTextChar(sample[i])) {
      ++i;
      continue;
    }
    if (size_t length = UTF8SequenceLength(sample, i, size)) {
      i += length;
      continue;
    }
    // The 31st stray byte settles it. After a stray byte the scan moves on by one, so it can pick
    // up valid text right behind a broken sequence.
    if (++others > 30)
      return false;
    ++i;
  }
  return true;
}

int ItemKindOfFile(const std::string &fileName, bool alsoCodes) {
  std::string extension = foundation::FileExtension(fileName);
  uint8_t kind = foundation::ExtensionItemKind(extension);
  // A project extension is handled like an unknown one: ikNone, or ikGeneric when alsoCodes is
  // set.
  if (kind != foundation::NoItemKind && kind != ikProject)
    return kind;
  if (!alsoCodes)
    return ikNone;
  for (const TCode &code : SourceCodes)
    if (rtl::SameText(extension, code.Code))
      return code.Kind;
  if (!rtl::SameText(extension, "Dsm") && !rtl::SameText(extension, "Dbm"))
    return ikGeneric;
  // Dsm and Dbm do not tell the kind, so a source file next to them does: a.Dsm beside a.Bfr is a
  // form. A relative name would be looked up in the current directory, so it goes straight to
  // ikModule.
  if (std::filesystem::path(fileName).is_absolute())
    for (const TCode &code : SourceCodes)
      if (code.Kind != ikModule && FileExists(ChangeExtension(fileName, std::string(".") + code.Code)))
        return code.Kind;
  return ikModule;
}

std::string ReadStoredField(const std::string &storageName, int fieldNumber) {
  // A number out of range or a slot without a key gives an empty text before any record is opened.
  if (fieldNumber < 0 || fieldNumber >= database::StorageSlotCount || !database::StorageSlotKeys[size_t(fieldNumber)])
    return {};
  if (!*database::StorageSlotKeys[size_t(fieldNumber)])
    return {};
  TProjectManager *manager = ProjectManager();
  TBRMiscProject *misc = manager ? &manager->GetMiscProject() : nullptr;
  database::TStorageRecord record("", storageName, misc ? misc->Store() : nullptr, misc ? misc->BrowserCharSet : "utf-8",
                                  false, database::smReadOnly);
  record.LinkedFile = storageName;
  record.Load();
  return record.Field(fieldNumber);
}

int ModuleKindOfText(const std::string &text) {
  if (rtl::SameText(text, "Browser"))
    return 1;
  if (rtl::SameText(text, "Dual"))
    return 2;
  int value = 0;
  // Surrounding blanks are dropped and only 0 to 2 pass, so " 1 " gives 1, while "3" and "Server"
  // give 0.
  return rtl::TryStrToInt(rtl::Trim(text), value) && value >= 0 && value <= 2 ? value : 0;
}

int StoredModuleKind(const std::string &storageName) {
  std::string text = ReadStoredField(storageName, 1);
  if (rtl::SameText(text, "Browser"))
    return 1;
  return rtl::SameText(text, "Dual") ? 2 : 0;
}

int StoredLanguage(const std::string &storageName) {
  int value = 0;
  return rtl::TryStrToInt(rtl::Trim(ReadStoredField(storageName, 2)), value) ? value : 0;
}

bool IsItemSourceFile(const std::string &fileName, bool alsoCodes) {
  int kind = ItemKindOfFile(fileName, alsoCodes);
  // Kinds 0 to 5 lie below ikProject; pages and widgets are numbered above it and have to be
  // named.
  return kind < ikProject || kind == ikPage || kind == ikWidget;
}

bool IsLooseFileName(const std::string &fileName) {
  return !IsItemSourceFile(fileName, false) && !TProjectManager::IsProjectFileName(fileName);
}

bool IsNotProjectBinary(const std::string &fileName) {
  std::string extension = foundation::FileExtension(fileName);
  for (const char *binary : {"bvr", "bvd", "bvs"})
    if (rtl::SameText(extension, binary))
      return false;
  return true;
}

} // namespace bravel::project
