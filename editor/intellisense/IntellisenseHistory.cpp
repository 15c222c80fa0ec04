// The completion history and its settings section.
#include "editor/intellisense/IntellisenseHistory.h"

#include "editor/intellisense/IntellisensePopup.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::editor::intellisense {

namespace {

// Remembers, for each completion context, the words chosen there with the latest first, and uses
// them to pick the item a popup starts on. RecordChoice feeds the lists, PreselectedItem reads
// them through GetWords, and LoadFromConfig and SaveToConfig carry them to and from a settings
// section. Contexts are kept sorted by name, and names and words are compared without regard to
// case. One shared instance is created on first use.
std::unique_ptr<TIntellisenseHistory> GHistory;

bool LessByName(const std::string &a, const std::string &b) { return rtl::UpperCase(a) < rtl::UpperCase(b); }

} // namespace

TIntellisenseHistory &IntellisenseHistory() {
  if (!GHistory)
    GHistory = std::make_unique<TIntellisenseHistory>();
  return *GHistory;
}

// References taken from IntellisenseHistory end here; a later call there starts with a new, empty
// history.
void FreeIntellisenseHistory() { GHistory.reset(); }

TIntellisenseContext *TIntellisenseHistory::Find(const std::string &name) const {
  for (const TEntry &entry : FContexts)
    if (rtl::SameText(entry.Name, name))
      return entry.Context.get();
  return nullptr;
}

void TIntellisenseHistory::SortByName() {
  std::stable_sort(FContexts.begin(), FContexts.end(),
                   [](const TEntry &a, const TEntry &b) { return LessByName(a.Name, b.Name); });
}

// A full history first loses its least used contexts: three of eight, so
// that five remain and the new one makes six.
TIntellisenseContext &TIntellisenseHistory::Add(const std::string &name) {
  if (FContexts.size() >= MaxContexts) {
    // Sorted by falling use count, so that cutting the end removes the least used. Among equal
    // counts the stable sort keeps name order, and the later names go first.
    std::stable_sort(FContexts.begin(), FContexts.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Context->UseCount > b.Context->UseCount; });
    const size_t drop = std::min<size_t>(FContexts.size() - 1, 2) + 1;
    FContexts.resize(FContexts.size() - drop);
    SortByName();
  }
  FContexts.push_back({name, std::make_unique<TIntellisenseContext>()});
  // Taken before sorting, yet still valid after it: the sort moves the entries, while each context
  // stays where it is on the heap.
  TIntellisenseContext &context = *FContexts.back().Context;
  SortByName();
  return context;
}

void TIntellisenseHistory::RecordChoice(const std::string &contextName, const std::string &word) {
  TIntellisenseContext *context = Find(contextName);
  if (!context)
    context = &Add(contextName);
  // Counts every choice, even one that leaves the word list unchanged, because Add decides by this
  // count which contexts to drop.
  ++context->UseCount;
  std::vector<std::string> &words = context->Words;
  auto found = std::find_if(words.begin(), words.end(), [&](const std::string &w) { return rtl::SameText(w, word); });
  // The word already leads the list. The second test is needed for an empty list, where begin and
  // end are equal and the word still has to be added.
  if (found == words.begin() && found != words.end())
    return;
  // A known word moves to the front, so choosing "b" from A, B, C gives b, A, C with the new
  // spelling. Only a new word in a full list costs the oldest one its place.
  if (found != words.end())
    words.erase(found);
  else if (words.size() >= MaxWords)
    words.pop_back();
  words.insert(words.begin(), word);
}

const std::vector<std::string> *TIntellisenseHistory::GetWords(const std::string &contextName) const {
  const TIntellisenseContext *context = Find(contextName);
  return context ? &context->Words : nullptr;
}

std::vector<std::string> TIntellisenseHistory::ContextNames() const {
  std::vector<std::string> names;
  for (const TEntry &entry : FContexts)
    names.push_back(entry.Name);
  return names;
}

int32_t TIntellisenseHistory::UseCount(const std::string &contextName) const {
  const TIntellisenseContext *context = Find(contextName);
  return context ? context->UseCount : 0;
}

// An item equal to the typed text wins over the history. Otherwise the most recent word that
// begins with the typed text and is also in the popup is taken, and -1 means no preselection. With
// nothing typed every remembered word fits, so the latest one on offer is chosen.
int32_t PreselectedItem(const TIntellisensePopup &popup, const std::string &typed,
                        const TIntellisenseHistory &history) {
  auto itemIndex = [&](const std::string &text) {
    for (size_t i = 0; i < popup.Items.size(); ++i)
      if (rtl::SameText(popup.Items[i], text))
        return int32_t(i);
    return int32_t(-1);
  };
  if (const int32_t exact = itemIndex(typed); exact >= 0)
    return exact;
  const std::vector<std::string> *words = history.GetWords(popup.Context);
  if (!words)
    return -1;
  for (const std::string &word : *words)
    if (word.size() >= typed.size() && rtl::SameText(word.substr(0, typed.size()), typed))
      if (const int32_t index = itemIndex(word); index >= 0)
        return index;
  return -1;
}

void TIntellisenseHistory::LoadFromConfig(foundation::TBRMemIniStream &file, const std::string &section) {
  Clear();
  const int32_t count = file.ReadInteger(section, "Count", 0);
  for (int32_t i = 0; i < count; ++i) {
    const std::string key = "Context" + std::to_string(i);
    const std::string name = file.ReadString(section, key, "");
    // The first missing or empty name ends the loading, even if Count promises more.
    if (name.empty())
      break;
    rtl::TStringList keys;
    file.ReadSection(section + "." + key, keys);
    auto context = std::make_unique<TIntellisenseContext>();
    for (int k = 0; k < keys.Count(); ++k)
      context->Words.push_back(keys.Get(k));
    // The words are stored latest first, so cutting the end drops the oldest.
    if (context->Words.size() > MaxWords)
      context->Words.resize(MaxWords);
    // Of two entries whose names differ only in case, the first is kept, since Find could never
    // reach the second.
    if (Find(name))
      continue;
    FContexts.push_back({name, std::move(context)});
  }
  SortByName();
}

// Each word is written as a key with an empty value, because loading reads back only the keys of
// the section. Use counts are not stored.
void TIntellisenseHistory::SaveToConfig(foundation::TBRMemIniStream &file, const std::string &section) const {
  file.EraseSection(section);
  file.WriteInteger(section, "Count", int32_t(FContexts.size()));
  for (size_t i = 0; i < FContexts.size(); ++i) {
    const std::string key = "Context" + std::to_string(i);
    file.WriteString(section, key, FContexts[i].Name);
    // Clears the words of an earlier save, which would otherwise come back at the next load.
    file.EraseSection(section + "." + key);
    for (const std::string &word : FContexts[i].Context->Words)
      file.WriteString(section + "." + key, word, "");
  }
}

} // namespace bravel::editor::intellisense
