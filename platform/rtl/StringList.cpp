// The platform's string lists: the abstract TStrings and the array-backed
// TStringList.
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <cassert>
#include <utility>

namespace bravel::rtl {

namespace {

// Marked as not returning, which AddObject relies on: its dupError case has no break and would
// otherwise run on into the next case.
[[noreturn]] void StringListError(const char *text) { throw EStringListError(text); }

[[noreturn]] void StringListError(const char *text, int value) {
  throw EStringListError(Format(text, value));
}

// Blanks in the delimited-text sense: the control characters and the space.
bool IsBlank(char c) { return c >= 1 && c <= ' '; }

// Entries are joined with the delimiter between them, and those that would be split or trimmed on
// reading are quoted. Empty entries among others stay bare: a, an empty entry and b give a,,b.
std::string JoinDelimited(const TStrings &list, char delimiter, char quote, bool strict) {
  int count = list.Count();
  // A lone empty entry is written as a pair of quotes, since a bare empty text already stands for
  // a list with no entries.
  if (count == 1 && list.Get(0).empty())
    return std::string{quote, quote};
  std::string result;
  for (int i = 0; i < count; ++i) {
    std::string s = list.Get(i);
    bool needsQuotes = false;
    for (char c : s)
      if (c == quote || c == delimiter || (!strict && static_cast<unsigned char>(c) <= ' ')) {
        needsQuotes = true;
        break;
      }
    if (i > 0)
      result += delimiter;
    result += needsQuotes ? AnsiQuotedStr(s, quote) : s;
  }
  return result;
}

// Parses text into entries, replacing what the list held. Unless strict, blanks separate entries
// just as the delimiter does, so "a b,c" gives a, b and c; in strict mode it gives "a b" and c.
// The list is cleared before the parse, so text must not point into strings that the list owns.
void SplitDelimited(TStrings &list, std::string_view text, char delimiter, char quote,
                    bool strict) {
  // The text ends at a zero byte, as it always has.
  if (size_t zero = text.find('\0'); zero != std::string_view::npos)
    text = text.substr(0, zero);
  list.Clear();
  size_t p = 0;
  size_t n = text.size();
  auto skipBlanks = [&] {
    if (!strict)
      while (p < n && IsBlank(text[p]))
        ++p;
  };
  skipBlanks();
  while (p < n) {
    // An entry counts as quoted only when the quote is its first character. AnsiExtractQuotedStr
    // gets p so that the scan can go on behind the quoted part.
    if (text[p] == quote) {
      list.Add(AnsiExtractQuotedStr(text, p, quote));
    } else {
      size_t start = p;
      // The test here also stops at a zero byte, which IsBlank does not count as blank. Because
      // the text was cut at its first zero, whatever blank stops this scan is passed by
      // skipBlanks, and the outer loop keeps advancing.
      while (p < n && text[p] != delimiter && (strict || static_cast<unsigned char>(text[p]) > ' '))
        ++p;
      list.Add(std::string(text.substr(start, p - start)));
    }
    skipBlanks();
    if (p < n && text[p] == delimiter) {
      // A delimiter at the very end announces one more, empty entry, which the outer loop would
      // not see: "a," gives a and an empty entry.
      if (p + 1 == n)
        list.Add(std::string());
      ++p;
      skipBlanks();
    }
  }
}

} // namespace

// ---------------------------------------------------------------- TStrings

void *TStrings::GetObject(int) const { return nullptr; }

// Replaces by removing and inserting again. The object is read before the Delete, because
// afterwards the index names the following entry. TStringList replaces the string in place
// instead.
void TStrings::Put(int index, const std::string &s) {
  void *object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// Does nothing here, matching GetObject's null: a list without object storage drops the objects it
// is given.
void TStrings::PutObject(int, void *) {}

void TStrings::InsertObject(int index, const std::string &s, void *object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const std::string &s) {
  int result = Count();
  Insert(result, s);
  return result;
}

int TStrings::AddObject(const std::string &s, void *object) {
  int result = Add(s);
  PutObject(result, object);
  return result;
}

// The count is taken once before anything is added, so the loop also ends when a list is added to
// itself. Object pointers are copied, not the objects, so both lists then refer to the same ones.
void TStrings::AddStrings(const TStrings &strings) {
  int count = strings.Count();
  for (int i = 0; i < count; ++i)
    AddObject(strings.Get(i), strings.GetObject(i));
}

// Takes over the text settings along with the entries. The check for the list itself comes first,
// since Clear would empty the source.
void TStrings::Assign(const TStrings &source) {
  if (&source == this)
    return;
  Delimiter = source.Delimiter;
  QuoteChar = source.QuoteChar;
  NameValueSeparator = source.NameValueSeparator;
  StrictDelimiter = source.StrictDelimiter;
  LineBreak = source.LineBreak;
  Clear();
  AddStrings(source);
}

void TStrings::Exchange(int index1, int index2) {
  std::string s1 = Get(index1);
  void *object1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, object1);
}

// newIndex is the position the entry has after the move: in a, b, c, moving 0 to 2 leaves b, c and
// then inserts a at 2, giving b, c, a.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  std::string s = Get(curIndex);
  void *object = GetObject(curIndex);
  // Both indexes are checked before the entry leaves, so a bad one loses
  // nothing.
  if (newIndex < 0 || newIndex >= Count())
    StringListError(msg::ListIndexError, newIndex);
  // Detached first, so that an owning list does not free it on the way.
  PutObject(curIndex, nullptr);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

// Compares the strings exactly, without CompareStrings, so a difference in case counts even in a
// list that ignores case. Objects are not compared.
bool TStrings::Equals(const TStrings &other) const {
  int count = Count();
  if (count != other.Count())
    return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != other.Get(i))
      return false;
  return true;
}

int TStrings::IndexOf(std::string_view s) const {
  int count = Count();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

// The name ends at the first separator: with '=' as the separator, a=b=c has the name a and the
// value b=c. An entry without a separator has no name and is passed over, even when its whole text
// equals the name.
int TStrings::IndexOfName(std::string_view name) const {
  int count = Count();
  for (int i = 0; i < count; ++i) {
    std::string s = Get(i);
    size_t p = s.find(NameValueSeparator);
    if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const void *object) const {
  int count = Count();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == object)
      return i;
  return -1;
}

std::string TStrings::Names(int index) const {
  std::string s = Get(index);
  size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

// A negative index, such as a failed search gives, yields an empty string instead of reaching Get.
std::string TStrings::ValueFromIndex(int index) const {
  if (index < 0)
    return {};
  std::string s = Get(index);
  size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// An empty result does not tell a missing name from an entry with an empty value; IndexOfName
// does.
std::string TStrings::Values(std::string_view name) const {
  int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the entry, and does nothing when the name is not there.
void TStrings::SetValue(std::string_view name, const std::string &value) {
  int index = IndexOfName(name);
  std::string line = std::string(name) + NameValueSeparator + value;
  if (value.empty()) {
    if (index >= 0)
      Delete(index);
  } else if (index >= 0) {
    // On a sorted TStringList this Put raises SortedListError, so there new names can be set but
    // existing ones cannot be changed.
    Put(index, line);
  } else {
    // Added whole, so that a sorted list places it and no blank entry is
    // left behind.
    Add(line);
  }
}

void TStrings::SetValueFromIndex(int index, const std::string &value) {
  if (value.empty()) {
    if (index >= 0)
      Delete(index);
  } else if (index >= 0) {
    Put(index, Names(index) + NameValueSeparator + value);
  } else {
    // A negative index adds an entry with an empty name, which begins with the separator.
    Add(NameValueSeparator + value);
  }
}

// The last entry gets a line break too. That tells an empty list, which gives an empty text, from
// a list with one empty entry, which gives a single break.
std::string TStrings::Text() const {
  std::string result;
  int count = Count();
  for (int i = 0; i < count; ++i) {
    result += Get(i);
    result += LineBreak;
  }
  return result;
}

// Accepts CR, LF and CR LF as line ends, whatever LineBreak is. A break at the end of the text
// adds no further entry, so what Text wrote reads back with the same count, provided no entry
// holds a break itself.
void TStrings::SetText(std::string_view text) {
  Clear();
  size_t p = 0;
  size_t n = text.size();
  while (p < n) {
    size_t start = p;
    while (p < n && text[p] != '\r' && text[p] != '\n')
      ++p;
    Add(std::string(text.substr(start, p - start)));
    // CR is tested before LF so that the pair is taken as one break. "a\r\n\nb" gives a, an empty
    // entry and b, while LF followed by CR counts as two breaks.
    if (p < n && text[p] == '\r')
      ++p;
    if (p < n && text[p] == '\n')
      ++p;
  }
}

std::string TStrings::DelimitedText() const {
  return JoinDelimited(*this, Delimiter, QuoteChar, StrictDelimiter);
}

void TStrings::SetDelimitedText(std::string_view text) {
  SplitDelimited(*this, text, Delimiter, QuoteChar, StrictDelimiter);
}

std::string TStrings::CommaText() const { return JoinDelimited(*this, ',', '"', StrictDelimiter); }

void TStrings::SetCommaText(std::string_view text) {
  SplitDelimited(*this, text, ',', '"', StrictDelimiter);
}

void TStrings::LoadFromStream(TStream &stream) {
  // Reads from the stream's position, not its start; with nothing left, the list ends up empty. A
  // short read raises in ReadBuffer before SetText clears the list, so the old entries survive it.
  int64_t size = stream.Size() - stream.Position();
  std::string text;
  if (size > 0) {
    text.resize(size_t(size));
    stream.ReadBuffer(text.data(), int32_t(size));
  }
  // A UTF-8 byte order mark is not part of the first line.
  std::string_view view(text);
  if (view.starts_with("\xEF\xBB\xBF"))
    view.remove_prefix(3);
  SetText(view);
}

void TStrings::LoadFromFile(const std::string &fileName) {
  std::string text = ReadFileBytes(fileName);
  TStringStream stream(std::move(text));
  LoadFromStream(stream);
}

void TStrings::SaveToStream(TStream &stream) const { stream.WriteText(Text()); }

void TStrings::SaveToFile(const std::string &fileName) const { WriteFileBytes(fileName, Text()); }

int TStrings::CompareStrings(std::string_view s1, std::string_view s2) const {
  return CompareText(s1, s2);
}

// ------------------------------------------------------------- TStringList

TStringList::~TStringList() {
  if (FOwnsObjects)
    for (const TItem &item : FItems)
      FreeObject(item.FObject);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    StringListError(msg::ListIndexError, index);
}

void TStringList::FreeObject(void *object) const {
  if (!object)
    return;
  assert(FObjectDeleter && "an owning string list needs an object deleter");
  if (FObjectDeleter)
    FObjectDeleter(object);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)].FString;
}

// The view points into the stored entry, so it holds only until that entry or the list's storage
// changes. Get hands out a copy instead.
std::string_view TStringList::View(int index, std::string &) const {
  CheckIndex(index);
  return FItems[size_t(index)].FString;
}

void *TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)].FObject;
}

// Refused on a sorted list, where a new string in the old place could break the order that Find
// depends on. The entry's object stays.
void TStringList::Put(int index, const std::string &s) {
  if (FSorted)
    StringListError(msg::SortedListError);
  CheckIndex(index);
  FItems[size_t(index)].FString = s;
}

void TStringList::Put(int index, std::string &&s) {
  if (FSorted)
    StringListError(msg::SortedListError);
  CheckIndex(index);
  FItems[size_t(index)].FString = std::move(s);
}

// Trades the entries without copying them. Each list keeps its own settings, such as case
// sensitivity and the duplicate rule.
void TStringList::Swap(TStringList &other) {
  assert(!FOwnsObjects && !other.FOwnsObjects && "lists that own their objects keep them");
  if (FSorted || other.FSorted)
    StringListError(msg::SortedListError);
  FItems.swap(other.FItems);
}

// The previous object is not freed, even by an owning list; TStrings::Move detaches an object this
// way before its Delete.
void TStringList::PutObject(int index, void *object) {
  CheckIndex(index);
  FItems[size_t(index)].FObject = object;
}

void TStringList::Insert(int index, const std::string &s) { InsertObject(index, s, nullptr); }

// An index equal to Count appends. A sorted list refuses, because there the place comes from Find;
// AddObject goes to InsertItem directly for that reason.
void TStringList::InsertObject(int index, const std::string &s, void *object) {
  if (FSorted)
    StringListError(msg::SortedListError);
  if (index < 0 || index > Count())
    StringListError(msg::ListIndexError, index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const std::string &s, void *object) {
  assert(index >= 0 && index <= Count());
  // The classic growth rule: 4, 16, then a quarter of the capacity.
  int capacity = Capacity();
  // Growing from empty asks for 4, 8, 12, 28, 44, 60, 76 and then 95 entries, if the vector
  // reserves just what is asked.
  if (Count() == capacity)
    FItems.reserve(size_t(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4)));
  FItems.insert(FItems.begin() + index, TItem{s, object});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  // The object is kept aside and freed after the erase, so that its destructor finds the list
  // already without the entry.
  void *object = FItems[size_t(index)].FObject;
  FItems.erase(FItems.begin() + index);
  if (FOwnsObjects)
    FreeObject(object);
}

void TStringList::Clear() {
  if (FItems.empty())
    return;
  // The swap also hands over the storage, so a cleared list starts growing again from no capacity.
  std::vector<TItem> items;
  items.swap(FItems);
  // Freed once the list is empty, so that an object's destructor sees a
  // consistent list.
  if (FOwnsObjects)
    for (const TItem &item : items)
      FreeObject(item.FObject);
}

// On a sorted list Find supplies the insertion place even when it finds nothing. The duplicate
// rule applies to sorted lists alone; an unsorted one appends whatever it gets.
int TStringList::AddObject(const std::string &s, void *object) {
  int index = Count();
  if (FSorted && Find(s, index)) {
    switch (Duplicates) {
    case TDuplicates::dupIgnore:
      // The existing entry's index is answered and the object passed in is not stored, so it
      // remains with the caller.
      return index;
    case TDuplicates::dupError:
      StringListError(msg::DuplicateString);
    case TDuplicates::dupAccept:
      break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

int TStringList::IndexOf(std::string_view s) const {
  if (!FSorted)
    return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex != newIndex && FSorted)
    StringListError(msg::SortedListError);
  TStrings::Move(curIndex, newIndex);
}

// Binary search that needs the entries ordered by CompareStrings and does not check FSorted. When
// s is missing, index is the place where it belongs: for b in a, c it is 1.
bool TStringList::Find(std::string_view s, int &index) const {
  bool result = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = CompareStrings(FItems[size_t(mid)].FString, s);
    if (c < 0) {
      low = mid + 1;
    } else {
      // Equal entries move high down too, which leads to the first of several duplicates. In a, b,
      // b, c the search for b hits 1, then looks at 0 and ends with index 1. Where duplicates are
      // not accepted, setting low to mid ends the loop at the hit.
      high = mid - 1;
      if (c == 0) {
        result = true;
        if (Duplicates != TDuplicates::dupAccept)
          low = mid;
      }
    }
  }
  index = low;
  return result;
}

namespace {
int CompareListStrings(const TStringList &list, int index1, int index2) {
  return list.CompareStrings(list.Get(index1), list.Get(index2));
}
} // namespace

void TStringList::Sort() { CustomSort(CompareListStrings); }

// Does nothing on a sorted list, whose order must stay the one Find expects. Sorting this way does
// not turn FSorted on.
void TStringList::CustomSort(TStringListSortCompare compare) {
  if (!FSorted && Count() > 1)
    QuickSort(0, Count() - 1, compare);
}

// Partitions around the middle entry, recurses into the left part and loops on the right. Equal
// entries may change their relative order. The comparison gets indexes into the list while it is
// being rearranged, so it must not change the list.
void TStringList::QuickSort(int l, int r, TStringListSortCompare compare) {
  // The pivot is followed by its index, since the items move under it.
  for (;;) {
    int i = l;
    int j = r;
    int p = (l + r) / 2;
    do {
      // Bounded, so that a custom comparison that is no consistent order
      // cannot run off the list.
      while (i < r && compare(*this, i, p) < 0)
        ++i;
      while (j > l && compare(*this, j, p) > 0)
        --j;
      if (i <= j) {
        if (i != j)
          std::swap(FItems[size_t(i)], FItems[size_t(j)]);
        // In c, a, b the pivot a is at 1. The first swap gives a, c, b and p follows it to 0;
        // without that, later comparisons would use c as the pivot.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j)
      QuickSort(l, j, compare);
    l = i;
    if (l >= r)
      break;
  }
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == FSorted)
    return;
  // Sorting has to come before the flag is set, since CustomSort leaves a sorted list alone.
  // Duplicates already present stay, whatever the duplicate rule says.
  if (sorted)
    Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == FCaseSensitive)
    return;
  // Set before the sort, because CompareStrings reads it. QuickSort is called directly, as Sort
  // would do nothing on a sorted list.
  FCaseSensitive = caseSensitive;
  // A sorted list is put in the new order, or Find would go astray.
  if (FSorted && Count() > 1)
    QuickSort(0, Count() - 1, CompareListStrings);
}

void TStringList::SetCapacity(int capacity) {
  // Raises instead of dropping entries. It also stops negative values before the casts to size_t
  // below.
  if (capacity < Count())
    StringListError(msg::ListCapacityError, capacity);
  if (size_t(capacity) > FItems.capacity()) {
    FItems.reserve(size_t(capacity));
  } else if (size_t(capacity) < FItems.capacity()) {
    // Reserve does not shrink a vector, so the entries are moved into a new one of the smaller
    // size.
    std::vector<TItem> items;
    items.reserve(size_t(capacity));
    for (TItem &item : FItems)
      items.push_back(std::move(item));
    FItems.swap(items);
  }
}

int TStringList::CompareStrings(std::string_view s1, std::string_view s2) const {
  return FCaseSensitive ? CompareStr(s1, s2) : CompareText(s1, s2);
}

} // namespace bravel::rtl
