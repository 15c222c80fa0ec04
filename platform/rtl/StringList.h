// The platform's string lists: TStrings (the abstract list of texts with
// attached objects, name=value pairs and the comma/delimited text rules) and
// TStringList (its array form, optionally sorted).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bravel::rtl {

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings {
public:
  TStrings() = default;
  TStrings(const TStrings &) = delete;
  TStrings &operator=(const TStrings &) = delete;
  virtual ~TStrings() = default;

  // Storage, supplied by the concrete class.
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  // The text at index without a copy where the list keeps it whole; other
  // lists copy it into store. Valid until the list or store changes.
  virtual std::string_view View(int index, std::string &store) const {
    store = Get(index);
    return store;
  }
  virtual void *GetObject(int index) const;
  virtual void Put(int index, const std::string &s);
  virtual void PutObject(int index, void *object);
  virtual void Insert(int index, const std::string &s) = 0;
  virtual void InsertObject(int index, const std::string &s, void *object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int index) const { return Get(index); }
  std::string Strings(int index) const { return Get(index); }
  void *Objects(int index) const { return GetObject(index); }

  virtual int Add(const std::string &s);
  virtual int AddObject(const std::string &s, void *object);
  void Append(const std::string &s) { Add(s); }
  void AddStrings(const TStrings &strings);
  virtual void Assign(const TStrings &source);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  bool Equals(const TStrings &other) const;

  virtual int IndexOf(std::string_view s) const;
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const void *object) const;

  // Name=value pairs; the separator is NameValueSeparator ("=").
  std::string Names(int index) const;       // empty when the line has no separator
  std::string ValueFromIndex(int index) const;
  std::string Values(std::string_view name) const;
  // An empty value deletes the pair; a new name is added at the end.
  void SetValue(std::string_view name, const std::string &value);
  void SetValueFromIndex(int index, const std::string &value);

  // Text: every line followed by LineBreak; the setter splits at CR LF, LF
  // or CR, and a final line break makes no empty last line.
  std::string Text() const;
  void SetText(std::string_view text);
  // Delimited text: entries holding a blank, a control character, the quote
  // or the delimiter are quoted (quotes doubled); a single empty entry is "".
  // Reading skips blanks around entries (unless StrictDelimiter), reads
  // quoted entries, and a trailing delimiter adds an empty entry.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  // DelimitedText with "," and "\"" whatever Delimiter and QuoteChar are.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);

  void LoadFromStream(TStream &stream);
  void LoadFromFile(const std::string &fileName);
  void SaveToStream(TStream &stream) const;
  void SaveToFile(const std::string &fileName) const;

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  bool StrictDelimiter = false;
  std::string LineBreak = "\r\n";

  // Comparison of two entries: IndexOf, IndexOfName, sorting and finding.
  virtual int CompareStrings(std::string_view s1, std::string_view s2) const;
};

// The array form of TStrings, optionally sorted. Its errors are
// EStringListError: "List index out of bounds (%d)", "Operation not allowed
// on sorted list", "String list does not allow duplicates". One thread at a
// time.
class TStringList : public TStrings {
public:
  // Freeing an owned object. The list stores untyped pointers, so an owning
  // list must be told how to free them: DeleteObject<T> for objects made by
  // new T.
  using TObjectDeleter = void (*)(void *object);
  template <class T> static void DeleteObject(void *object) { delete static_cast<T *>(object); }

  explicit TStringList(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}
  // An owning list that frees its objects through deleter.
  explicit TStringList(TObjectDeleter deleter) : FOwnsObjects(true), FObjectDeleter(deleter) {}
  ~TStringList() override;

  int Count() const override { return int(FItems.size()); }
  std::string Get(int index) const override;
  std::string_view View(int index, std::string &store) const override;
  void *GetObject(int index) const override;
  void Put(int index, const std::string &s) override;
  // Put of a text that is moved in rather than copied.
  void Put(int index, std::string &&s);
  void PutObject(int index, void *object) override;
  void Insert(int index, const std::string &s) override;
  void InsertObject(int index, const std::string &s, void *object) override;
  void Delete(int index) override;
  void Clear() override;
  // A sorted list places the entry at its sorted position.
  int Add(const std::string &s) override { return AddObject(s, nullptr); }
  int AddObject(const std::string &s, void *object) override;
  int IndexOf(std::string_view s) const override;
  void Exchange(int index1, int index2) override;
  // Not allowed on a sorted list; checked before anything moves.
  void Move(int curIndex, int newIndex) override;
  // Exchanges the entries (texts and objects) with the other list; each
  // keeps its own settings. Not allowed when either list is sorted; lists
  // that own their objects cannot exchange them.
  void Swap(TStringList &other);

  // Bisection of a sorted list: true and the index of a match, or false and
  // the insertion position. With dupAccept the index is that of the first of
  // equal entries; otherwise the search stops at the first match it meets.
  virtual bool Find(std::string_view s, int &index) const;
  virtual void Sort();
  using TStringListSortCompare = int (*)(const TStringList &list, int index1, int index2);
  void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  // An owning list frees its objects when they are deleted, when the list is
  // cleared and when it is destroyed (not when PutObject replaces one).
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }
  void SetObjectDeleter(TObjectDeleter deleter) { FObjectDeleter = deleter; }

  int Capacity() const { return int(FItems.capacity()); }
  void SetCapacity(int capacity);

  int CompareStrings(std::string_view s1, std::string_view s2) const override;

protected:
  // Inserts without the sorted and index checks.
  void InsertItem(int index, const std::string &s, void *object);

private:
  struct TItem {
    std::string FString;
    void *FObject = nullptr;
  };
  void CheckIndex(int index) const;
  void QuickSort(int l, int r, TStringListSortCompare compare);
  void FreeObject(void *object) const;

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TObjectDeleter FObjectDeleter = nullptr;
};

} // namespace bravel::rtl
