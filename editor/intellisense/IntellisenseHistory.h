// The completion history: per list context, the names the user picked, most
// recent first, kept in the environment's configuration file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::editor::intellisense {

// One list context: its words, most recent first, and how often it was
// used since the start (not stored).
class TIntellisenseContext {
public:
  std::vector<std::string> Words;
  int32_t UseCount = 0;
};

// The history of the process (IntellisenseHistory). Main thread only.
class TIntellisenseHistory {
public:
  static constexpr size_t MaxContexts = 8;
  static constexpr size_t MaxWords = 32;

  void RecordChoice(const std::string &context, const std::string &word);
  // Nil when no context of that name exists.
  const std::vector<std::string> *GetWords(const std::string &context) const;
  void LoadFromConfig(foundation::TBRMemIniStream &file, const std::string &section);
  void SaveToConfig(foundation::TBRMemIniStream &file, const std::string &section) const;
  void Clear() { FContexts.clear(); }
  // The context names in their order (by name, ignoring case).
  std::vector<std::string> ContextNames() const;
  int32_t UseCount(const std::string &context) const;

private:
  struct TEntry {
    std::string Name;
    std::unique_ptr<TIntellisenseContext> Context;
  };
  TIntellisenseContext *Find(const std::string &name) const;
  TIntellisenseContext &Add(const std::string &name);
  void SortByName();
  std::vector<TEntry> FContexts;
};

class TIntellisensePopup;
// The item to select when a list opens with typed text before the caret:
// the item equal to it, else the most recent word of the popup's context
// that begins with it and is an item (ignoring case); -1 for none.
int32_t PreselectedItem(const TIntellisensePopup &popup, const std::string &typed,
                        const TIntellisenseHistory &history);

TIntellisenseHistory &IntellisenseHistory();
void FreeIntellisenseHistory();

} // namespace bravel::editor::intellisense
