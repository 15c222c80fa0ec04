// The watch list of the "Watches" panel: the user's expressions with their
// values, and the members of structured values (records, objects) read
// from the engines' inspect answers as rows under their watch. No windows
// here; the panel shows the items and tells them when a row is expanded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::debug {

struct TWatchSetting;

// What the watches ask of the debugger.
class TWatchEvaluator {
public:
  virtual ~TWatchEvaluator() = default;
  // The controller is idle (no session).
  virtual bool Idle() = 0;
  // The value text (an error's text when false).
  virtual bool Evaluate(const std::string &expression, std::string &text) = 0;
  // The members, one "name~~value" line each.
  virtual bool Inspect(const std::string &expression, std::string &text) = 0;
};

// Whether a value has members to show: "(...)", "PTR(...)" and "[object
// ...]"; a record or object as the server's evaluator writes it
// ("[Name:value; ...]", "$00412A30: [...]"); a browser value whose further
// lines are "name~~value".
bool IsStructuredWatchValue(std::string_view value);
// The "name~~value" lines of an inspect answer, in order; other lines are
// skipped.
std::vector<std::pair<std::string, std::string>> WatchMembers(std::string_view text);

// The value a structured watch shows; its members are rows under it.
inline constexpr const char StructuredWatchValue[] = "()";
inline constexpr const char DisabledWatchValue[] = "<disabled>";

class TDbgWatchItems;

class TDbgWatchItem {
public:
  // A user's watch (a member row is made by its parent).
  explicit TDbgWatchItem(std::string expression = {}, bool enabled = true);

  const std::string &Expression() const { return FExpression; }
  // What is evaluated: the expression as written (JavaScript tells
  // letter cases apart; the server's evaluator ignores them itself).
  const std::string &EvalText() const { return FExpression; }
  const std::string &Value() const { return FValue; }
  bool Enabled() const { return FEnabled; }
  bool IsWatch() const { return FIsWatch; }
  // A structured value's row shows its members.
  bool Expanded() const { return FExpanded; }
  TDbgWatchItem *Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TDbgWatchItem>> &Children() const { return FChildren; }
  // The expression, after the parent's full name and "." for a member.
  std::string FullName() const;

  // Each refreshes the item when it changed.
  void SetExpression(const std::string &expression, TWatchEvaluator &evaluator);
  void SetEnabled(bool enabled, TWatchEvaluator &evaluator);
  // The row was expanded (the members are read) or collapsed.
  void SetExpanded(bool expanded, TWatchEvaluator &evaluator);

  void Refresh(TWatchEvaluator &evaluator);
  // Reads the members again and merges them with those shown: the same
  // name keeps its row and takes the new value, new names are added in
  // order, names gone are removed.
  void ExpandMembers(TWatchEvaluator &evaluator);

private:
  void ClearChildren() { FChildren.clear(); }
  void AddChild(std::unique_ptr<TDbgWatchItem> item);
  bool Structured() const;

  std::string FExpression, FValue;
  bool FEnabled = true, FIsWatch = true, FExpanded = false, FStructured = false;
  TDbgWatchItem *FParent = nullptr;
  std::vector<std::unique_ptr<TDbgWatchItem>> FChildren;
};

class TDbgWatchItems {
public:
  int Count() const { return int(FItems.size()); }
  TDbgWatchItem &Items(int index) const { return *FItems[size_t(index)]; }
  int IndexOf(const TDbgWatchItem *item) const;
  // Appends the watch, refreshed.
  TDbgWatchItem &Add(std::unique_ptr<TDbgWatchItem> item, TWatchEvaluator &evaluator);
  // Takes the watch out of the list; nullptr when it is not one of it.
  std::unique_ptr<TDbgWatchItem> Remove(TDbgWatchItem *item);
  void Clear() { FItems.clear(); }
  // Each watch refreshed (only once the list was loaded).
  void RefreshAll(TWatchEvaluator &evaluator);
  // The list replaced by the settings' watches, refreshed.
  void Load(const std::vector<TWatchSetting> &settings, TWatchEvaluator &evaluator);
  std::vector<TWatchSetting> Settings() const;
  bool Loaded() const { return FLoaded; }

private:
  std::vector<std::unique_ptr<TDbgWatchItem>> FItems;
  bool FLoaded = false;
};

} // namespace bravel::debug
