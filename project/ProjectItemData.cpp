// Check-out, check-in and the field accessors of an item's record.
#include "project/ProjectItemData.h"

#include <cassert>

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

TBRProjectItemData::TBRProjectItemData(TBRProjectItem &item)
    : Item(item), FCachedRecord(TStorageRecord::CreateDetached()) {}

TBRProjectItemData::~TBRProjectItemData() = default;

database::TDatabase *TBRProjectItemData::GetDatabase() const {
  TBRProject *project = Item.Project;
  if (!project)
    return nullptr;
  return Item.PackageID.empty() ? project->Store() : project->FileStore();
}

std::unique_ptr<TStorageRecord> TBRProjectItemData::MakeCopy(bool writable, bool withConfig) const {
  std::string charset = Item.Project ? Item.Project->BrowserCharSet : FCachedRecord->GetEncoding();
  auto copy = std::make_unique<TStorageRecord>(Item.PackageID, Item.GetStorageKey(), GetDatabase(), charset,
                                               withConfig || writable,
                                               writable ? database::smReadWrite : database::smReadOnly);
  copy->LinkedFile = FileName;
  return copy;
}

bool TBRProjectItemData::Fits(const TStorageRecord &copy) const {
  std::string charset = Item.Project ? Item.Project->BrowserCharSet : FCachedRecord->GetEncoding();
  return copy.Package == Item.PackageID && copy.Key == Item.GetStorageKey() && copy.Database == GetDatabase() &&
         copy.GetEncoding() == charset;
}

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
  }
  Item.LoadFromRecord();
  return true;
}

void TBRProjectItemData::LoadAll(const std::vector<TBRProjectItemData *> &items) {
  std::vector<std::unique_ptr<TStorageRecord>> copies(items.size());
  {
    std::vector<TStorageRecord *> reading;
    foundation::TLockGuard lock(database::DatabaseLock());
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i]->FCheckedOut) {
        copies[i] = items[i]->MakeCopy(false, false);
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
      foundation::TLockGuard lock(database::DatabaseLock());
      if (copy && !data.FCheckedOut && data.Fits(*copy)) {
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
    data.CheckIn(false);
    data.Item.LoadFromRecord();
  }
}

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

void TBRProjectItemData::MoveToCache(TStorageRecord &copy) {
  CopyNamesToCache(copy);
  copy.MoveContentTo(*FCachedRecord);
}

void TBRProjectItemData::WithWritableCopy(const std::function<void(database::TStorageRecord *record)> &work) {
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

void TBRProjectItemData::CheckIn(bool discard) {
  foundation::TLockGuard lock(database::DatabaseLock());
  if (!FCheckedOut)
    return;
  std::unique_ptr<TStorageRecord> copy = std::move(FCheckedOut);
  if (!discard && Writable) {
    // The copy stays readable for SaveToRecord while it is committed.
    FCheckedOut = std::move(copy);
    try {
      Item.SaveToRecord();
      FCheckedOut->Save();
    } catch (...) {
      FCheckedOut.reset();
      throw;
    }
    copy = std::move(FCheckedOut);
    CopyToCache(*copy);
  }
}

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

TStorageRecord &TBRProjectItemData::Current() const { return FCheckedOut ? *FCheckedOut : *FCachedRecord; }

TStorageRecord *TBRProjectItemData::Writer() const {
  assert(FCheckedOut && "item record changed without a check-out");
  return FCheckedOut.get();
}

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

void TBRProjectItemData::DeleteRecord() {
  if (Item.Project && Item.Project->IsLooseFile())
    return;
  database::TDatabase *store = GetDatabase();
  std::string key = Item.GetStorageKey();
  if (store && store->StoredItemExists(Item.PackageID, key))
    store->DeleteStoredItem(Item.PackageID, key);
}

void TBRProjectItemData::Rename(const std::string &newName) {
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
  if (TStorageRecord *copy = Writer())
    copy->Package = Item.PackageID;
}

std::string TBRProjectItemData::GetField(int index) const { return Current().Field(index); }

void TBRProjectItemData::SetField(int index, const std::string &value) {
  if (TStorageRecord *copy = Writer())
    copy->SetField(index, value);
}

namespace {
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
  if (value >= 0 && value <= 2)
    SetField(ifArchitecture, names[value]);
}

bool TBRProjectItemData::HasAttribute(const std::string &name) const { return Current().HasAttribute(name); }

void TBRProjectItemData::SetAttribute(const std::string &name, bool value) {
  if (TStorageRecord *copy = Writer())
    copy->SetAttribute(name, value);
}

bool TBRProjectItemData::IsSystemItem() const {
  return HasAttribute("System") && Item.GetName().find("BRN$") == std::string::npos;
}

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

foundation::TXMLIniFile *TBRProjectItemData::GetConfig() const { return Current().Config(); }
foundation::TXMLIniFile *TBRProjectItemData::GetHeader() const { return Current().HeaderIni(); }

} // namespace bravel::project
