// THashStringList: a string-to-object map of 256 sorted bucket lists.
#include "foundation/HashStringList.h"

#include "platform/rtl/List.h"
#include "platform/rtl/StringList.h"

namespace bravel::foundation {

// Picks a bucket by hashing the string, then leaves order, duplicates and comparison to that
// bucket's sorted list. Adding makes a missing bucket, while lookup and removal take a missing one
// as not found. The hash folds letter case exactly when the buckets ignore it, so strings that
// count as equal meet in the same bucket.
THashStringList::THashStringList(bool caseSensitive) : FCaseSensitive(caseSensitive) {}

THashStringList::~THashStringList() = default;

std::unique_ptr<rtl::TStringList> THashStringList::CreateBucket(bool caseSensitive) const {
  auto bucket = std::make_unique<rtl::TStringList>();
  bucket->SetCaseSensitive(caseSensitive);
  bucket->Duplicates = rtl::TDuplicates::dupIgnore;
  // The duplicate rule works only in a sorted list, and Find needs the order too.
  bucket->SetSorted(true);
  return bucket;
}

uint32_t THashStringList::BucketOf(std::string_view s) const {
  uint32_t hash = 5381;
  for (const unsigned char c : s) {
    const unsigned char b = !FCaseSensitive && c >= 'a' && c <= 'z' ? c - 32 : c;
    // Unsigned overflow wraps. For "A", 5381 * 33 + 65 = 177638, and its low byte selects bucket
    // 230; "a" folds to 65 first when case is ignored.
    hash = hash * 33 + b;
  }
  return hash & 0xFF;
}

rtl::TStringList *THashStringList::Bucket(std::string_view s, bool create) const {
  auto &bucket = FBuckets[BucketOf(s)];
  if (!bucket && create)
    bucket = CreateBucket(FCaseSensitive);
  return bucket.get();
}

void THashStringList::AddObject(std::string_view s, void *object) {
  Bucket(s, true)->AddObject(std::string(s), object);
}

bool THashStringList::Find(std::string_view s, void *&object) const {
  const rtl::TStringList *bucket = Bucket(s, false);
  int index = 0;
  if (!bucket || !bucket->Find(s, index))
    return false;
  object = bucket->GetObject(index);
  return true;
}

bool THashStringList::Find(std::string_view s, int32_t &value) const {
  void *object = nullptr;
  if (!Find(s, object))
    return false;
  // Undoes the widening done by Add, so negative values come back unchanged.
  value = int32_t(reinterpret_cast<intptr_t>(object));
  return true;
}

bool THashStringList::Extract(std::string_view s, void *&object) {
  rtl::TStringList *bucket = Bucket(s, false);
  int index = 0;
  if (!bucket || !bucket->Find(s, index))
    return false;
  object = bucket->GetObject(index);
  // Removes only the entry; the object lives on and is now the caller's concern.
  bucket->Delete(index);
  return true;
}

bool THashStringList::Contains(std::string_view s) const {
  void *object = nullptr;
  return Find(s, object);
}

void THashStringList::Clear() {
  for (auto &bucket : FBuckets)
    if (bucket)
      bucket->Clear();
}

void THashStringList::FreeObjectsWith(void (*deleter)(void *)) {
  for (auto &bucket : FBuckets) {
    if (!bucket)
      continue;
    for (int i = 0; i < bucket->Count(); ++i)
      deleter(bucket->GetObject(i));
    // The entries now point at deleted objects, so they must go before another lookup.
    bucket->Clear();
  }
}

void THashStringList::GetObjects(rtl::TList &list) const {
  for (const auto &bucket : FBuckets) {
    if (!bucket)
      continue;
    for (int i = 0; i < bucket->Count(); ++i)
      list.Add(bucket->GetObject(i));
  }
}

} // namespace bravel::foundation
