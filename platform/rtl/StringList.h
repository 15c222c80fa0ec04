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

class TStringList : public TStrings {
public:
  explicit TStringList(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}
  ~TStringList() override;

  int Count() const override { return int(FItems.size()); }
  std::string Get(int index) const override;
  void *GetObject(int index) const override;
  void Put(int index, const std::string &s) override;
  void PutObject(int index, void *object) override;
  void Insert(int index, const std::string &s) override;
  void InsertObject(int index, const std::string &s, void *object) override;
  void Delete(int index) override;
  void Clear() override;
  int AddObject(const std::string &s, void *object) override;
  int IndexOf(std::string_view s) const override;
  void Exchange(int index1, int index2) override;

  // Bisection of a sorted list: true and the index of a match, or false and
  // the insertion position. With Duplicates other than dupAccept the index
  // is that of the first match.
  virtual bool Find(std::string_view s, int &index) const;
  virtual void Sort();
  using TStringListSortCompare = int (*)(const TStringList &list, int index1, int index2);
  void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

  int Capacity() const { return int(FItems.capacity()); }
  void SetCapacity(int capacity);

  int CompareStrings(std::string_view s1, std::string_view s2) const override;

protected:
  // Deleting an owned object; the list stores untyped pointers, so an owning
  // list must be told how to free them.
  using TObjectDeleter = void (*)(void *object);
  void SetObjectDeleter(TObjectDeleter deleter) { FObjectDeleter = deleter; }
  void InsertItem(int index, const std::string &s, void *object);

private:
  struct TItem {
    std::string FString;
    void *FObject = nullptr;
  };
  void CheckIndex(int index) const;
  void QuickSort(int l, int r, TStringListSortCompare compare);

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TObjectDeleter FObjectDeleter = nullptr;
};

} // namespace bravel::rtl
