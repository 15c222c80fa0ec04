// THashStringList: a string-to-object map of 256 sorted bucket lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bravel::rtl {
class TList;
class TStringList;
} // namespace bravel::rtl

namespace bravel::foundation {

// Maps strings to untyped objects (or integers stored as objects). Adding a
// string that is present keeps the first entry and its object. Case-sensitive
// lists compare bytes; the others ignore ASCII letter case. No locking of its
// own: its users lock around it. Does not own its objects.
class THashStringList {
public:
  explicit THashStringList(bool caseSensitive);
  virtual ~THashStringList();
  THashStringList(const THashStringList &) = delete;
  THashStringList &operator=(const THashStringList &) = delete;

  void AddObject(std::string_view s, void *object);
  void Add(std::string_view s, int32_t value) { AddObject(s, reinterpret_cast<void *>(intptr_t(value))); }
  bool Find(std::string_view s, void *&object) const;
  bool Find(std::string_view s, int32_t &value) const;
  bool Extract(std::string_view s, void *&object);
  bool Contains(std::string_view s) const;
  void Clear();
  // Deletes every object as a T, then empties the list.
  template <class T> void FreeObjects() {
    FreeObjectsWith([](void *object) { delete static_cast<T *>(object); });
  }
  // Appends every object, bucket by bucket, each bucket in its sorted order.
  void GetObjects(rtl::TList &list) const;

  bool CaseSensitive() const { return FCaseSensitive; }
  // The bucket of a string: its hash, letters upper-cased unless the list
  // is case-sensitive, AND 0xFF.
  uint32_t BucketOf(std::string_view s) const;

protected:
  // Makes the list of one bucket: sorted, duplicates ignored, comparing with
  // the given case sensitivity. Buckets are made on first use.
  virtual std::unique_ptr<rtl::TStringList> CreateBucket(bool caseSensitive) const;

private:
  void FreeObjectsWith(void (*deleter)(void *));
  rtl::TStringList *Bucket(std::string_view s, bool create) const;

  bool FCaseSensitive;
  mutable std::array<std::unique_ptr<rtl::TStringList>, 256> FBuckets;
};

} // namespace bravel::foundation
