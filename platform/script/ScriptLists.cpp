/*
 * Gives scripts two growable lists, one of arbitrary values and one of texts, and decides which
 * files the text list may load and save. A script calls Create on a class object from
 * MakeListClass or MakeStringListClass and gets a fresh list, while MakeStringsObject wraps a list
 * the host keeps. Members are found by name: MemberKind tells property from method, and
 * GetProperty, SetProperty or CallMethod then matches the name again ignoring case, turning
 * arguments into numbers and texts with Number and Text. The folders open to LoadFromFile and
 * SaveToFile come from one process-wide function that SetScriptFileRoots installs; until then
 * every path is refused.
 */
#include "platform/script/ScriptLists.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

namespace bravel::script {

namespace {

bool IsOneOf(const std::string &name, std::initializer_list<const char *> names) {
  for (const char *candidate : names)
    if (rtl::SameText(name, candidate))
      return true;
  return false;
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3. A missing argument and one
// that is not a number, even the text "3", both count as 0, so callers see index 0 and not an
// error.
int Number(const std::vector<TScriptValue> &arguments, size_t index) {
  const auto *number = index < arguments.size() ? std::get_if<double>(&arguments[index]) : nullptr;
  return number ? int(std::llround(*number)) : 0;
}

// A value as a text: numbers without a fraction as integers.
std::string Text(const TScriptValue &value) {
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  // 3.0 becomes "3" and 2.5 goes through FloatToStr. The bound of 1e15 keeps the cast to int64_t
  // in range and sends infinity to FloatToStr as well; NaN gets there because it never equals its
  // own floor.
  if (const auto *number = std::get_if<double>(&value))
    return *number == std::floor(*number) && std::fabs(*number) < 1e15 ? std::to_string(int64_t(*number))
                                                                          : rtl::FloatToStr(*number);
  if (const auto *flag = std::get_if<bool>(&value))
    return *flag ? "True" : "False";
  // An empty value and an object both have no text and give the empty string.
  return {};
}
std::string Text(const std::vector<TScriptValue> &arguments, size_t index) {
  return index < arguments.size() ? Text(arguments[index]) : std::string();
}

// A script indexes a list by its default property as a JavaScript object
// is indexed: the member's name is the index.
bool IsIndex(const std::string &name, int &index) {
  // Nine digits at most keep the value at or below 999999999, which fits an int, so stoi cannot
  // throw. "12" is index 12; "-1", "1.5" and a ten-digit name are no indexes and are treated as
  // ordinary member names.
  if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  index = std::stoi(name);
  return true;
}

[[noreturn]] void IndexError(int index) { throw rtl::Exception(rtl::Format(rtl::msg::ListIndexError, index)); }

bool SameValue(const TScriptValue &a, const TScriptValue &b) {
  // Values of different kinds are never equal: the number 1 does not match the text "1". Two empty
  // values are equal, and texts compare with case.
  if (a.index() != b.index())
    return false;
  // Objects are equal only when they are the same instance; their contents are not looked at.
  if (const auto *object = std::get_if<std::shared_ptr<TScriptObject>>(&a))
    return object->get() == std::get<std::shared_ptr<TScriptObject>>(b).get();
  return a == b;
}

// The script-made list of values.
class TListObject final : public TScriptObject {
public:
  TMemberKind MemberKind(const std::string &name) const override {
    int index = 0;
    // Digits count as a property whether or not the index is in range, so a bad index reaches
    // GetProperty or SetProperty and raises the index error there.
    if (rtl::SameText(name, "Count") || IsIndex(name, index))
      return TMemberKind::mkProperty;
    if (IsOneOf(name, {"Get", "Put", "Items", "Add", "Clear", "Delete", "Exchange", "First", "IndexOf", "Insert",
                       "Last", "Move", "Remove", "Pack", "Free"}))
      return TMemberKind::mkMethod;
    return TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    int index = 0;
    if (IsIndex(name, index))
      return FItems[Checked(index)];
    // Every name that is not an index answers the count, because MemberKind admits no other
    // property than Count.
    return double(FItems.size());
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    int index = 0;
    if (IsIndex(name, index)) {
      FItems[Checked(index)] = value;
      return;
    }
    // Assigning Count resizes the list: growing appends empty values, shrinking drops the tail. A
    // value that is not a number becomes -1 and so raises the same index error as a negative
    // count.
    const auto *number = std::get_if<double>(&value);
    const int count = number ? int(std::llround(*number)) : -1;
    if (count < 0)
      throw rtl::Exception(rtl::Format(rtl::msg::ListIndexError, count));
    FItems.resize(size_t(count));
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    // The last argument is the value for Add, IndexOf and Remove, and also for Insert, where the
    // index comes first. Without arguments it is the empty value.
    const TScriptValue item = arguments.empty() ? TScriptValue() : arguments.back();
    // Items(I) reads, Items(I, Value) writes: a script's indexed property.
    if (rtl::SameText(name, "Get") || (rtl::SameText(name, "Items") && arguments.size() < 2))
      return FItems[Checked(Number(arguments, 0))];
    // Items gets here only with two or more arguments, since the read above took the shorter
    // calls. Put without a value stores an empty one.
    if (rtl::SameText(name, "Put") || rtl::SameText(name, "Items")) {
      FItems[Checked(Number(arguments, 0))] = arguments.size() > 1 ? arguments[1] : TScriptValue();
    } else if (rtl::SameText(name, "Add")) {
      FItems.push_back(item);
      return double(FItems.size() - 1);
    } else if (rtl::SameText(name, "Clear")) {
      FItems.clear();
    } else if (rtl::SameText(name, "Delete")) {
      FItems.erase(FItems.begin() + Checked(Number(arguments, 0)));
    } else if (rtl::SameText(name, "Exchange")) {
      std::swap(FItems[Checked(Number(arguments, 0))], FItems[Checked(Number(arguments, 1))]);
    } else if (rtl::SameText(name, "First")) {
      return FItems[Checked(0)];
    } else if (rtl::SameText(name, "Last")) {
      // On an empty list this asks for index -1, so Last raises the index error just as First does
      // with 0.
      return FItems[Checked(int(FItems.size()) - 1)];
    } else if (rtl::SameText(name, "IndexOf")) {
      return double(IndexOf(item));
    } else if (rtl::SameText(name, "Insert")) {
      const int index = Number(arguments, 0);
      // Unlike the other methods, Insert accepts an index equal to the count, which appends;
      // Checked would refuse it.
      if (index < 0 || size_t(index) > FItems.size())
        IndexError(index);
      FItems.insert(FItems.begin() + index, item);
    } else if (rtl::SameText(name, "Move")) {
      // Both indexes are checked against the full list before the erase. The target is the item's
      // final place: moving 0 to 2 in A, B, C, D leaves B, C, D after the erase and gives B, C, A,
      // D. Moving to the last index then inserts at the end of the shortened list, which is valid.
      const size_t from = Checked(Number(arguments, 0)), to = Checked(Number(arguments, 1));
      TScriptValue moved = FItems[from];
      FItems.erase(FItems.begin() + long(from));
      FItems.insert(FItems.begin() + long(to), moved);
    } else if (rtl::SameText(name, "Remove")) {
      // Removes the first equal value only and answers the index it had, or -1 with the list
      // unchanged.
      const int index = IndexOf(item);
      if (index >= 0)
        FItems.erase(FItems.begin() + index);
      return double(index);
    } else if (rtl::SameText(name, "Pack")) {
      // Only empty values go; 0, False and the empty text are values and stay.
      std::erase_if(FItems, [](const TScriptValue &value) { return std::holds_alternative<std::monostate>(value); });
    }
    // Free: the list goes with its last reference.
    return {};
  }

private:
  size_t Checked(int index) const {
    if (index < 0 || size_t(index) >= FItems.size())
      IndexError(index);
    return size_t(index);
  }
  int IndexOf(const TScriptValue &item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (SameValue(FItems[i], item))
        return int(i);
    return -1;
  }
  std::vector<TScriptValue> FItems;
};

std::function<std::vector<std::string>()> &FileRoots() {
  // Created on first use, so it does not depend on the order in which static objects of other
  // units are built. It holds no function until SetScriptFileRoots is called.
  static std::function<std::vector<std::string>()> roots;
  return roots;
}

// Whether the resolved path lies inside the resolved folder (or is it).
bool Inside(const std::filesystem::path &path, const std::filesystem::path &folder) {
  // Compares whole path components, not characters: /data/project is not inside /data/proj, though
  // its text begins with it. Both paths must be resolved beforehand, because ".." would be
  // compared here as an ordinary name.
  auto at = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++at) {
    if (part->empty() && std::next(part) == folder.end())
      break; // a trailing separator
    if (at == path.end() || *at != *part)
      return false;
  }
  return true;
}

[[noreturn]] void Outside(const std::string &fileName) {
  throw rtl::Exception("Access denied: " + fileName +
                       " lies outside the project's folder and the installed packages' folders");
}

// A value a string list keeps beside a text.
void DeleteValue(void *object) { delete static_cast<TScriptValue *>(object); }

// The script-made list of texts, over the run time's string list.
class TStringListObject final : public TScriptObject {
public:
  // Over a list another object keeps: texts only, no values beside them
  // (what that list keeps beside its texts is not the script's).
  explicit TStringListObject(std::function<rtl::TStrings &()> list) : FListOf(std::move(list)) {}
  // A script-made list is held by FOwn and by the function in FListOf alike. The function captures
  // the shared pointer and not this object, so List works the same way for both constructors, and
  // FOwn being set is what marks a list that may keep values.
  TStringListObject() : FOwn(std::make_shared<rtl::TStringList>(DeleteValue)) {
    FListOf = [own = FOwn]() -> rtl::TStrings & { return *own; };
  }
  TMemberKind MemberKind(const std::string &name) const override {
    int index = 0;
    if (IsOneOf(name, {"Count", "Text", "CommaText", "DelimitedText", "Delimiter", "Capacity"}) ||
        IsIndex(name, index))
      return TMemberKind::mkProperty;
    if (IsOneOf(name, {"Get", "Put", "Strings", "Names", "Values", "ValueFromIndex", "Objects", "GetName",
                       "GetValue", "SetValue", "GetValueFromIndex", "SetValueFromIndex", "GetTextStr", "SetTextStr",
                       "GetCapacity", "SetCapacity", "GetDelimiter", "SetDelimiter", "GetObject", "PutObject", "Add",
                       "AddObject", "Clear", "Delete", "Exchange", "IndexOf", "IndexOfName", "IndexOfObject",
                       "Insert", "InsertObject", "Move", "BeginUpdate", "EndUpdate", "LoadFromFile", "SaveToFile",
                       "Free"}))
      return TMemberKind::mkMethod;
    return TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &name) override {
    int index = 0;
    if (IsIndex(name, index))
      return List().Get(index);
    if (rtl::SameText(name, "Count"))
      return double(List().Count());
    if (rtl::SameText(name, "Text"))
      return List().Text();
    if (rtl::SameText(name, "CommaText"))
      return List().CommaText();
    if (rtl::SameText(name, "DelimitedText"))
      return List().DelimitedText();
    if (rtl::SameText(name, "Capacity"))
      return double(Capacity());
    // Only Delimiter is left of the properties MemberKind admits.
    return std::string(1, List().Delimiter);
  }
  void SetProperty(const std::string &name, const TScriptValue &value) override {
    // Any assigned value is turned into a text first, so a number 5 stored at an index becomes
    // "5". Capacity alone goes back to the raw value to read it as a number.
    const std::string text = Text(value);
    int index = 0;
    if (IsIndex(name, index))
      List().Put(index, text);
    else if (rtl::SameText(name, "Count"))
      throw rtl::Exception("Property Count is read-only");
    else if (rtl::SameText(name, "Capacity"))
      SetCapacity(Number({value}, 0));
    else if (rtl::SameText(name, "Text"))
      List().SetText(text);
    else if (rtl::SameText(name, "CommaText"))
      List().SetCommaText(text);
    else if (rtl::SameText(name, "DelimitedText"))
      List().SetDelimitedText(text);
    else if (!text.empty())
      List().Delimiter = text[0];
  }
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    const std::string first = Text(arguments, 0), second = Text(arguments, 1);
    // Read for every method, whatever its first argument means. In Values(Name) that argument is a
    // text, the index comes out as 0 and is not used.
    const int index = Number(arguments, 0);
    // The run time's list raises its own index errors.
    // A script's indexed properties: Strings(I) reads, Strings(I, S)
    // writes; Values(Name) and Values(Name, Value) likewise.
    const bool writes = arguments.size() >= 2;
    if (rtl::SameText(name, "Get") || (rtl::SameText(name, "Strings") && !writes))
      return List().Get(index);
    // The order of the branches matters: the reading form of an indexed property is tested with
    // !writes first, so the bare name after it stands for the writing form.
    if (rtl::SameText(name, "Put") || rtl::SameText(name, "Strings"))
      List().Put(index, second);
    else if (rtl::SameText(name, "Names"))
      return List().Names(Checked(index));
    else if (rtl::SameText(name, "Values") && !writes)
      return List().Values(first);
    else if (rtl::SameText(name, "Values"))
      List().SetValue(first, second);
    else if (rtl::SameText(name, "ValueFromIndex") && !writes)
      return List().ValueFromIndex(Checked(index));
    else if (rtl::SameText(name, "ValueFromIndex"))
      List().SetValueFromIndex(Checked(index), second);
    else if (rtl::SameText(name, "GetName"))
      return List().Names(Checked(index));
    else if (rtl::SameText(name, "GetValue"))
      return List().Values(first);
    else if (rtl::SameText(name, "SetValue"))
      List().SetValue(first, second);
    else if (rtl::SameText(name, "GetValueFromIndex"))
      return List().ValueFromIndex(Checked(index));
    else if (rtl::SameText(name, "SetValueFromIndex"))
      List().SetValueFromIndex(Checked(index), second);
    else if (rtl::SameText(name, "Objects") && !writes)
      return Value(Checked(index));
    else if (rtl::SameText(name, "Objects") || rtl::SameText(name, "PutObject"))
      PutValue(Checked(index), arguments.size() > 1 ? arguments[1] : TScriptValue());
    else if (rtl::SameText(name, "GetObject"))
      return Value(Checked(index));
    else if (rtl::SameText(name, "AddObject"))
      return double(Values().AddObject(first, NewValue(arguments, 1)));
    else if (rtl::SameText(name, "InsertObject"))
      Values().InsertObject(index, second, NewValue(arguments, 2));
    else if (rtl::SameText(name, "IndexOfObject"))
      return double(IndexOfValue(arguments.empty() ? TScriptValue() : arguments[0]));
    else if (rtl::SameText(name, "GetCapacity"))
      return double(Capacity());
    else if (rtl::SameText(name, "SetCapacity"))
      SetProperty("Capacity", double(index));
    else if (rtl::SameText(name, "GetDelimiter"))
      return std::string(1, List().Delimiter);
    else if (rtl::SameText(name, "SetDelimiter"))
      SetProperty("Delimiter", first);
    else if (rtl::SameText(name, "LoadFromFile") || rtl::SameText(name, "SaveToFile")) {
      // The name is resolved before the list is touched, so a refused file leaves the texts as
      // they were. The resolved path is what gets opened, not the name the script gave, so the
      // file used is the one that was checked.
      const std::string path = ScriptFilePath(first);
      if (path.empty())
        Outside(first);
      if (rtl::SameText(name, "SaveToFile")) {
        List().SaveToFile(path);
      } else {
        List().Clear();
        List().LoadFromFile(path);
      }
    } else if (rtl::SameText(name, "GetTextStr"))
      return List().Text();
    else if (rtl::SameText(name, "SetTextStr"))
      List().SetText(first);
    else if (rtl::SameText(name, "Add"))
      return double(List().Add(first));
    else if (rtl::SameText(name, "Clear"))
      List().Clear();
    else if (rtl::SameText(name, "Delete"))
      List().Delete(index);
    else if (rtl::SameText(name, "Exchange"))
      List().Exchange(index, Number(arguments, 1));
    else if (rtl::SameText(name, "IndexOf"))
      return double(List().IndexOf(first));
    else if (rtl::SameText(name, "IndexOfName"))
      return double(List().IndexOfName(first));
    else if (rtl::SameText(name, "Insert"))
      List().Insert(index, second);
    else if (rtl::SameText(name, "Move"))
      List().Move(index, Number(arguments, 1));
    // BeginUpdate, EndUpdate: nothing watches the list; Free: it goes with
    // its last reference.
    return {};
  }

private:
  // Used for names, values by index and the values kept beside the texts. Get, Put, Insert,
  // Delete, Exchange and Move pass their index on and leave the check to the run time's list.
  int Checked(int index) const {
    if (index < 0 || index >= List().Count())
      IndexError(index);
    return index;
  }
  // Makes the heap copy that the list holds as an untyped pointer; DeleteValue is its counterpart.
  // A missing or empty argument becomes a null pointer, so assigning an empty value to Objects(I)
  // clears what was there.
  static void *NewValue(const std::vector<TScriptValue> &arguments, size_t index) {
    if (index >= arguments.size() || std::holds_alternative<std::monostate>(arguments[index]))
      return nullptr;
    return new TScriptValue(arguments[index]);
  }
  TScriptValue Value(int index) const {
    const auto *value = static_cast<const TScriptValue *>(Values().GetObject(index));
    return value ? *value : TScriptValue();
  }
  void PutValue(int index, const TScriptValue &value) {
    // The old value is freed here before its pointer is replaced, as the list holds only an
    // untyped pointer to it.
    DeleteValue(Values().GetObject(index));
    Values().PutObject(index, NewValue({value}, 0));
  }
  // A text without a value reads as the empty value, so searching for an empty value finds the
  // first such text.
  int IndexOfValue(const TScriptValue &value) const {
    for (int i = 0; i < List().Count(); ++i)
      if (SameValue(Value(i), value))
        return i;
    return -1;
  }
  // The function is asked at each access and the reference is not kept, so a wrapper follows its
  // host when that switches to another list.
  rtl::TStrings &List() const { return FListOf(); }
  // The list values may be kept beside the texts in: a script-made one.
  rtl::TStrings &Values() const {
    if (!FOwn)
      throw rtl::Exception("This list keeps no values beside its texts");
    return *FOwn;
  }
  // A wrapped list reports its count as its capacity, and setting the capacity there does nothing.
  int Capacity() const { return FOwn ? FOwn->Capacity() : List().Count(); }
  void SetCapacity(int capacity) {
    if (FOwn)
      FOwn->SetCapacity(std::max(FOwn->Count(), capacity));
  }
  std::shared_ptr<rtl::TStringList> FOwn;
  std::function<rtl::TStrings &()> FListOf;
};

// TList and TStringList of scripts: their one method makes a new list.
template <class T> class TListClass final : public TScriptObject {
public:
  TMemberKind MemberKind(const std::string &name) const override {
    return rtl::SameText(name, "Create") ? TMemberKind::mkMethod : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &) override { return {}; }
  void SetProperty(const std::string &, const TScriptValue &) override {}
  // Arguments are ignored, and each call makes a separate list through the default constructor.
  // For the text list that is the constructor with its own storage, so values beside the texts are
  // available.
  TScriptValue CallMethod(const std::string &, const std::vector<TScriptValue> &) override {
    return std::shared_ptr<TScriptObject>(std::make_shared<T>());
  }
};

} // namespace

void SetScriptFileRoots(std::function<std::vector<std::string>()> roots) { FileRoots() = std::move(roots); }

std::string ScriptFilePath(const std::string &fileName) {
  namespace fs = std::filesystem;
  // The folders are asked for on every call, so a change on the host's side counts from the next
  // file access. No function, no folders or an empty name gives the empty path, which callers must
  // take as a refusal.
  const std::vector<std::string> roots = FileRoots() ? FileRoots()() : std::vector<std::string>();
  if (roots.empty() || fileName.empty())
    return {};
  std::error_code error;
  fs::path path(fileName);
  // Relative names start from the first folder only, but the result may lie in any of them: with
  // /p and /k as folders and no links, "../k/x.txt" resolves to /k/x.txt and is accepted through
  // the second.
  if (path.is_relative())
    path = fs::path(roots.front()) / path;
  // Symbolic links followed, "." and ".." gone; a file not made yet
  // resolves through its folder.
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (error)
    return {};
  for (const std::string &root : roots) {
    // Inside answers true for a folder without components, so an empty entry must be passed over
    // or it could match every path.
    if (root.empty())
      continue;
    // The folder is resolved like the file, or a folder reached through a link would not match its
    // own files. One that cannot be resolved is skipped and the next is tried.
    const fs::path folder = fs::weakly_canonical(fs::path(root), error);
    if (!error && Inside(resolved, folder))
      return resolved.string();
  }
  return {};
}

std::shared_ptr<TScriptObject> MakeListClass() { return std::make_shared<TListClass<TListObject>>(); }
std::shared_ptr<TScriptObject> MakeStringListClass() { return std::make_shared<TListClass<TStringListObject>>(); }
// The function must yield a living list at each access for as long as a script can hold the
// wrapper, which does not own that list.
std::shared_ptr<TScriptObject> MakeStringsObject(std::function<rtl::TStrings &()> list) {
  return std::make_shared<TStringListObject>(std::move(list));
}

} // namespace bravel::script
