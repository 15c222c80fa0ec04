// Check-out, check-in and the field accessors of an item's record.
#include "project/ProjectItemData.h"

#include <cassert>
#include <cctype>

#include "database/Database.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/CriticalSection.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectServices.h"

namespace bravel::project {

using database::TStorageRecord;

namespace {

// Keys beginning with a digit are stored with "_" in front.
std::string KeyName(const std::string &stored) {
  // The digit test leaves a name that really begins with an underscore alone: "_1st" becomes
  // "1st", while "_name" and a lone "_" come back unchanged.
  if (stored.size() > 1 && stored[0] == '_' && std::isdigit(static_cast<unsigned char>(stored[1])))
    return stored.substr(1);
  return stored;
}

// Takes a snapshot by value, so later writes to the header do not alter it. Ids are upper-cased to
// match without regard to case, while each entry keeps the section as read and the key without its
// storage prefix for writing back: section "Options" with line "_2=x" gives id "OPTIONS", newline,
// "2" and Key "2". A null header gives an empty map.
THeaderValues HeaderValues(foundation::TXMLIniFile *header) {
  THeaderValues values;
  if (!header)
    return values;
  rtl::TStringList sections, lines;
  header->ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string section = sections[i];
    header->ReadSectionValues(section, lines);
    for (int j = 0; j < lines.Count(); ++j) {
      const std::string line = lines[j];
      // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". A line without one is
      // taken whole as the key, with an empty value.
      const size_t at = line.find('=');
      const std::string key = KeyName(line.substr(0, at));
      values[rtl::UpperCase(section) + '\n' + rtl::UpperCase(key)] = {
          section, key, at == std::string::npos ? std::string() : line.substr(at + 1)};
    }
  }
  return values;
}

const THeaderValue *Find(const THeaderValues &values, const std::string &id) {
  const auto it = values.find(id);
  return it == values.end() ? nullptr : &it->second;
}

// Two absent values count as the same, but an absent value differs from a present one even when
// that one is empty.
bool Same(const THeaderValue *a, const THeaderValue *b) { return a && b ? a->Value == b->Value : a == b; }

// A header value the holder of the copy wrote (or took away) itself during
// the check-out is put back where the item's own saving changed it: the
// item writes its state as it read it, older than that write. True when
// anything was put back.
bool KeepHolderWrites(foundation::TXMLIniFile &header, const THeaderValues &atCheckOut, const THeaderValues &held) {
  // A three-way comparison per value: with "1" at the check-out, "2" written by the holder and "1"
  // written again by the item's saving, "2" is put back.
  const THeaderValues saved = HeaderValues(&header);
  std::vector<std::string> ids;
  // The ids are the union of both earlier snapshots. A value that only the item's saving added is
  // in neither, so it is not visited and stays.
  for (const auto &[id, value] : atCheckOut)
    ids.push_back(id);
  for (const auto &[id, value] : held)
    if (!atCheckOut.count(id))
      ids.push_back(id);
  bool kept = false;
  for (const std::string &id : ids) {
    const THeaderValue *before = Find(atCheckOut, id), *written = Find(held, id), *now = Find(saved, id);
    // Where the holder changed nothing, the item's saved value stands; where the saved value
    // already equals the holder's, there is nothing to restore.
    if (Same(written, before) || Same(now, written))
      continue;
    // Without a written value the id can only have come from the check-out snapshot, so before is
    // not null in the deleting branch.
    if (written)
      header.WriteString(written->Section, written->Key, written->Value);
    else
      header.DeleteKey(before->Section, before->Key);
    kept = true;
  }
  return kept;
}

} // namespace

// The detached record exists from the start, so Current has something to return before the first
// check-out.
TBRProjectItemData::TBRProjectItemData(TBRProjectItem &item)
    : Item(item), FCachedRecord(TStorageRecord::CreateDetached()) {}

TBRProjectItemData::~TBRProjectItemData() = default;

// An item with a package id lives in the project's file store, any other in its main store.
// Without a project the result is null, which DeleteRecord and Rename test for.
database::TDatabase *TBRProjectItemData::GetDatabase() const {
  TBRProject *project = Item.Project;
  if (!project)
    return nullptr;
  return Item.PackageID.empty() ? project->Store() : project->FileStore();
}

// A writable copy carries the configuration whether or not it was asked for. The charset is the
// project's, or the cached record's for an item without a project.
std::unique_ptr<TStorageRecord> TBRProjectItemData::MakeCopy(bool writable, bool withConfig) const {
  std::string charset = Item.Project ? Item.Project->BrowserCharSet : FCachedRecord->GetEncoding();
  auto copy = std::make_unique<TStorageRecord>(Item.PackageID, Item.GetStorageKey(), GetDatabase(), charset,
                                               withConfig || writable,
                                               writable ? database::smReadWrite : database::smReadOnly);
  copy->LinkedFile = FileName;
  return copy;
}

// Compares the copy with what MakeCopy would ask for now; a changed key, package, store or charset
// since the copy was made rules it out.
bool TBRProjectItemData::Fits(const TStorageRecord &copy) const {
  std::string charset = Item.Project ? Item.Project->BrowserCharSet : FCachedRecord->GetEncoding();
  return copy.Package == Item.PackageID && copy.Key == Item.GetStorageKey() && copy.Database == GetDatabase() &&
         copy.GetEncoding() == charset;
}

// Returns true only when this call took the copy, so a caller checks in just what it checked out
// itself. An existing check-out is left as it is, even a read-only one when a writable one is
// asked for.
bool TBRProjectItemData::CheckOut(bool writable, bool withConfig) {
  {
    foundation::TLockGuard lock(database::DatabaseLock());
    if (FCheckedOut)
      return false;
    WithConfig = withConfig || writable;
    Writable = writable;
    FCheckedOut = MakeCopy(writable, withConfig);
    FCheckedOut->Load();
    CopyToCache(*FCheckedOut);
    // Tells LoadAll that a copy it read before this moment may be older than the cache.
    ++FCacheGeneration;
    FHeaderAtCheckOut = writable ? HeaderValues(FCheckedOut->HeaderIni()) : THeaderValues();
  }
  // Runs after the guard is released. FCheckedOut is already in place, so the item reads the fresh
  // copy through the accessors, and a nested CheckOut of the same item just returns false.
  Item.LoadFromRecord();
  // Taken again: what the item's reading wrote is not the holder's.
  if (writable) {
    // The lock was let go while the item was reading, so the copy may have been checked in
    // meanwhile and is tested for again.
    foundation::TLockGuard lock(database::DatabaseLock());
    if (FCheckedOut)
      FHeaderAtCheckOut = HeaderValues(FCheckedOut->HeaderIni());
  }
  return true;
}

// Reads the records in one batch under the lock, then gives the items their copies one at a time.
// An item already checked out gets no copy and goes through Load, which then only makes it read
// its current record again.
void TBRProjectItemData::LoadAll(const std::vector<TBRProjectItemData *> &items) {
  std::vector<std::unique_ptr<TStorageRecord>> copies(items.size());
  std::vector<uint64_t> generations(items.size());
  {
    std::vector<TStorageRecord *> reading;
    foundation::TLockGuard lock(database::DatabaseLock());
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i]->FCheckedOut) {
        copies[i] = items[i]->MakeCopy(false, false);
        generations[i] = items[i]->FCacheGeneration;
        reading.push_back(copies[i].get());
      }
    try {
      TStorageRecord::LoadAll(reading);
    } catch (const std::exception &) {
      // Each item reads its own record again below, so a failure surfaces
      // at the item it belongs to, the items before it loaded.
      for (auto &copy : copies)
        copy.reset();
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    TBRProjectItemData &data = *items[i];
    std::unique_ptr<TStorageRecord> &copy = copies[i];
    bool taken = false;
    {
      // The items before this one were read meanwhile, and reading an item
      // may check out and commit another one: its copy read above is then
      // older than its record and is not taken.
      foundation::TLockGuard lock(database::DatabaseLock());
      // A writable check-out and its check-in each raise the generation, so a copy read at
      // generation 4 is refused once the item stands at 6.
      if (copy && !data.FCheckedOut && data.FCacheGeneration == generations[i] && data.Fits(*copy)) {
        data.WithConfig = false;
        data.Writable = false;
        data.FCheckedOut = std::move(copy);
        taken = true;
      }
    }
    if (!taken) {
      data.Load(false);
      continue;
    }
    // As Load does after its own check-out. The read-only copy is freed at
    // the check-in, so the cache takes its content over once the item has
    // read it (the item reads the copy, not the cache, meanwhile). An item
    // that fails to read stays checked out as Load leaves it, its copy whole.
    try {
      data.Item.LoadFromRecord();
    } catch (...) {
      foundation::TLockGuard lock(database::DatabaseLock());
      data.CopyToCache(*data.FCheckedOut);
      throw;
    }
    {
      foundation::TLockGuard lock(database::DatabaseLock());
      data.MoveToCache(*data.FCheckedOut);
    }
    // Writable is false here, so this only frees the copy and commits nothing; the reading after
    // it comes from the cache.
    data.CheckIn(false);
    data.Item.LoadFromRecord();
  }
}

// Carries the identity over separately from the content, so that copying and moving the content
// share it.
void TBRProjectItemData::CopyNamesToCache(const TStorageRecord &copy) {
  FCachedRecord->Key = copy.Key;
  FCachedRecord->Package = copy.Package;
  FCachedRecord->LinkedFile = copy.LinkedFile;
  if (FCachedRecord->GetEncoding() != copy.GetEncoding())
    FCachedRecord->SetEncoding(copy.GetEncoding());
}

void TBRProjectItemData::CopyToCache(const TStorageRecord &copy) {
  CopyNamesToCache(copy);
  copy.CopyContentTo(*FCachedRecord);
}

// Gives the copy's content away, so use it only on a copy that is about to be freed.
void TBRProjectItemData::MoveToCache(TStorageRecord &copy) {
  CopyNamesToCache(copy);
  copy.MoveContentTo(*FCachedRecord);
}

void TBRProjectItemData::WithWritableCopy(const std::function<void(database::TStorageRecord *record)> &work) {
  // When somebody already holds a check-out, work runs on that copy and the check-in is left to
  // its holder. Otherwise the check-in happens here on both paths, without discarding, so what
  // work wrote before throwing is committed too.
  const bool checkedOut = CheckOut(true, true);
  try {
    work(CheckedOut());
  } catch (...) {
    if (checkedOut)
      CheckIn(false);
    throw;
  }
  if (checkedOut)
    CheckIn(false);
}

// Does nothing without a check-out. A discarded or read-only copy is simply freed, touching
// neither store nor cache; a writable one is completed by the item, saved, and then copied to the
// cache.
void TBRProjectItemData::CheckIn(bool discard) {
  bool kept = false;
  {
    foundation::TLockGuard lock(database::DatabaseLock());
    if (!FCheckedOut)
      return;
    std::unique_ptr<TStorageRecord> copy = std::move(FCheckedOut);
    const THeaderValues atCheckOut = std::move(FHeaderAtCheckOut);
    FHeaderAtCheckOut.clear();
    if (discard || !Writable)
      return;
    // The copy stays readable for SaveToRecord while it is committed.
    FCheckedOut = std::move(copy);
    try {
      foundation::TXMLIniFile *header = FCheckedOut->HeaderIni();
      // Must be taken before SaveToRecord, which may overwrite the holder's header values;
      // afterwards they could no longer be told from the item's own.
      const THeaderValues held = HeaderValues(header);
      Item.SaveToRecord();
      // Comes before Save so that the values put back reach the store as well.
      kept = header && KeepHolderWrites(*header, atCheckOut, held);
      FCheckedOut->Save();
    } catch (...) {
      // A failed commit drops the copy, so the item does not stay checked out, and the cache is
      // not given the unsaved content.
      FCheckedOut.reset();
      throw;
    }
    copy = std::move(FCheckedOut);
    CopyToCache(*copy);
    ++FCacheGeneration;
  }
  // The item's own copy of its facts follows the values kept.
  if (kept)
    Item.LoadFromRecord();
}

// The check-out followed at once by a read-only check-in refreshes the cache and frees the copy.
// If a copy is already out, both are skipped and the item reads that one again. Hidden items load
// without the wait message.
void TBRProjectItemData::Load(bool showStatus) {
  bool status = showStatus && !Item.Hidden;
  if (status)
    ProjectServices().ShowWaitMessage(std::string(msg::Loading) + " \"" + Item.GetName() + "\"...");
  try {
    if (CheckOut(false, false))
      CheckIn(false);
    Item.LoadFromRecord();
  } catch (...) {
    if (status)
      ProjectServices().HideWaitMessage();
    throw;
  }
  if (status)
    ProjectServices().HideWaitMessage();
}

// The getters read through here, so they see a holder's uncommitted changes during a check-out and
// the cache at other times.
TStorageRecord &TBRProjectItemData::Current() const { return FCheckedOut ? *FCheckedOut : *FCachedRecord; }

// Changes need a check-out. Where assertions are compiled out, the result is null without one and
// the setters leave everything unchanged.
TStorageRecord *TBRProjectItemData::Writer() const {
  assert(FCheckedOut && "item record changed without a check-out");
  return FCheckedOut.get();
}

// Gives a stream of the checked-out copy only, never of the cache; CopyStream therefore writes
// nothing without a check-out, whereas IsStreamEmpty answers from the cache.
foundation::TBRMemoryStream *TBRProjectItemData::GetEditStream(int index) const {
  return FCheckedOut ? FCheckedOut->Data(index) : nullptr;
}

bool TBRProjectItemData::IsStreamEmpty(int index) const { return Current().IsDataEmpty(index); }

void TBRProjectItemData::CopyStream(rtl::TStream &stream, int index) const {
  foundation::TBRMemoryStream *source = GetEditStream(index);
  if (!source)
    return;
  std::string_view bytes = source->Bytes();
  if (!bytes.empty())
    stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
}

void TBRProjectItemData::CopyFromRecord(const TStorageRecord &record) {
  if (TStorageRecord *target = Writer())
    record.CopyContentTo(*target);
}

// Items of a loose-file project have no record deleted, and a record the store does not hold is
// passed over quietly.
void TBRProjectItemData::DeleteRecord() {
  if (Item.Project && Item.Project->IsLooseFile())
    return;
  database::TDatabase *store = GetDatabase();
  std::string key = Item.GetStorageKey();
  if (store && store->StoredItemExists(Item.PackageID, key))
    store->DeleteStoredItem(Item.PackageID, key);
}

void TBRProjectItemData::Rename(const std::string &newName) {
  // The old key has to be read before Name changes, because the storage key may depend on the
  // name. The new name is trimmed, so " Orders " becomes "Orders".
  std::string oldKey = Item.GetStorageKey();
  Item.Name = rtl::Trim(newName);
  std::string newKey = Item.GetStorageKey();
  if (database::TDatabase *store = GetDatabase())
    store->RenameStoredItem(Item.PackageID, oldKey, newKey);
}

void TBRProjectItemData::ExportToFile(const std::string &fileName) {
  if (TStorageRecord *copy = Writer())
    copy->SaveToFile(fileName, false);
}

void TBRProjectItemData::UpdatePackage() {
  // The copy took its package when it was made, so a later change of the item's PackageID has to
  // be carried over here; a committing check-in then passes it to the cache.
  if (TStorageRecord *copy = Writer())
    copy->Package = Item.PackageID;
}

std::string TBRProjectItemData::GetField(int index) const { return Current().Field(index); }

void TBRProjectItemData::SetField(int index, const std::string &value) {
  if (TStorageRecord *copy = Writer())
    copy->SetField(index, value);
}

namespace {
// Fields are stored as text: " 12 " gives 12, while an empty or non-numeric text gives 0, so a
// caller cannot tell a missing number from a stored 0.
int FieldNumber(const std::string &text) {
  int value = 0;
  return rtl::TryStrToInt(rtl::Trim(text), value) ? value : 0;
}
} // namespace

int TBRProjectItemData::GetModuleKind() const { return FieldNumber(GetField(ifModuleKind)); }
void TBRProjectItemData::SetModuleKind(int value) { SetField(ifModuleKind, rtl::IntToStr(value)); }
int TBRProjectItemData::GetCodeLanguage() const { return FieldNumber(GetField(ifLanguage)); }
void TBRProjectItemData::SetCodeLanguage(int value) { SetField(ifLanguage, rtl::IntToStr(value)); }
int TBRProjectItemData::GetQueryKind() const { return FieldNumber(GetField(ifQueryKind)); }
void TBRProjectItemData::SetQueryKind(int value) { SetField(ifQueryKind, rtl::IntToStr(value)); }

void TBRProjectItemData::SetArchitecture(int value) {
  static const char *const names[] = {"unknown", "palvo", "package"};
  // The value is an index into the names, so 1 stores "palvo"; anything outside 0 to 2 leaves the
  // field as it was.
  if (value >= 0 && value <= 2)
    SetField(ifArchitecture, names[value]);
}

bool TBRProjectItemData::HasAttribute(const std::string &name) const { return Current().HasAttribute(name); }

void TBRProjectItemData::SetAttribute(const std::string &name, bool value) {
  if (TStorageRecord *copy = Writer())
    copy->SetAttribute(name, value);
}

bool TBRProjectItemData::IsSystemItem() const {
  // The attribute alone is not enough: a name with "BRN$" anywhere in it, not just at the start,
  // is not counted as a system item.
  return HasAttribute("System") && Item.GetName().find("BRN$") == std::string::npos;
}

// The field holds name and value pairs as comma text: from "A=1,B=2" the name "B" gives 2, and a
// name that is not there gives 0.
int TBRProjectItemData::GetCacheSetting(const std::string &name) const {
  rtl::TStringList pairs;
  pairs.SetCommaText(GetField(ifCacheSettings));
  return FieldNumber(pairs.Values(name));
}

void TBRProjectItemData::SetCacheSetting(const std::string &name, int value) {
  TStorageRecord *copy = Writer();
  if (!copy)
    return;
  rtl::TStringList pairs;
  // Starts from the pairs already in the copy so that the others survive: setting "B" to 7 in
  // "A=1,B=2" stores "A=1,B=7".
  pairs.SetCommaText(copy->Field(ifCacheSettings));
  pairs.SetValue(name, rtl::IntToStr(value));
  copy->SetField(ifCacheSettings, pairs.CommaText());
}

std::string TBRProjectItemData::GetDescription() const { return Current().Description; }

void TBRProjectItemData::SetDescription(const std::string &value) {
  if (TStorageRecord *copy = Writer())
    copy->Description = value;
}

rtl::TDateTime TBRProjectItemData::GetCreationTime() const { return Current().Created; }
rtl::TDateTime TBRProjectItemData::GetModifiedTime() const { return Current().Modified; }
std::string TBRProjectItemData::GetCharset() const { return Current().GetEncoding(); }

void TBRProjectItemData::SetCharset(const std::string &value) {
  if (TStorageRecord *copy = Writer())
    copy->SetEncoding(value);
}

// The pointer comes from whichever record is current, so fetch it again after a check-out or
// check-in instead of keeping it; the same holds for GetHeader.
foundation::TXMLIniFile *TBRProjectItemData::GetConfig() const { return Current().Config(); }
foundation::TXMLIniFile *TBRProjectItemData::GetHeader() const { return Current().HeaderIni(); }

} // namespace bravel::project
