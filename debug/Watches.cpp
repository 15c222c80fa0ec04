// The watch list and the members of structured values.
#include "debug/Watches.h"

#include <cctype>

#include "debug/Messages.h"
#include "debug/MonitorTexts.h"
#include "foundation/BRUtils.h"

namespace bravel::debug {

namespace {

// Evaluates the user's expressions and shows answers that hold records or objects as a tree of
// member rows. Refresh is the centre: SetExpression, SetEnabled and the list lead to it, it
// fetches a user watch's value, classifies the text with IsStructuredWatchValue and hands an
// expanded row to ExpandMembers. That method inspects the full name, merges the answer into the
// rows shown and refreshes these, so the work goes down through the expanded rows. TDbgWatchItems
// owns the top rows and refreshes them together once Load has run.
bool StartsWithUpper(std::string_view text, std::string_view head) {
  if (text.size() < head.size())
    return false;
  // Only the text is folded, so head must come in upper case: "[object X]" matches "[OBJECT".
  for (size_t i = 0; i < head.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != head[i])
      return false;
  return true;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "[Name:" as the server's evaluator writes a record's first member.
bool IsRecordText(std::string_view text) {
  if (text.size() < 3 || text[0] != '[' || !std::isalpha(static_cast<unsigned char>(text[1])))
    return false;
  size_t i = 1;
  while (i < text.size() && IsNameChar(text[i]))
    ++i;
  return i < text.size() && text[i] == ':';
}

} // namespace

bool IsStructuredWatchValue(std::string_view value) {
  if (value.empty())
    return false;
  if (value.front() == '(' || StartsWithUpper(value, "PTR(") || StartsWithUpper(value, "[OBJECT"))
    return true;
  if (IsRecordText(value))
    return true;
  // A pointer to an object: "$" and the address, then its members.
  if (value.front() == '$') {
    // In "$00412A30: [Name:" the colon is at 9, so the record test starts at the "[" at 11.
    const size_t colon = value.find(": [");
    if (colon != std::string_view::npos && colon > 1 && IsRecordText(value.substr(colon + 2)))
      return true;
  }
  const size_t lineEnd = value.find('\n');
  return lineEnd != std::string_view::npos && value.find("~~", lineEnd) != std::string_view::npos;
}

// The split is at the first "~~", so "a~~b~~c" gives the name "a" and the value "b~~c".
std::vector<std::pair<std::string, std::string>> WatchMembers(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> members;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (const size_t mark = line.find("~~"); mark != std::string_view::npos)
      members.emplace_back(std::string(line.substr(0, mark)), std::string(line.substr(mark + 2)));
    start = end + 1;
  }
  return members;
}

// ---- TDbgWatchItem

TDbgWatchItem::TDbgWatchItem(std::string expression, bool enabled)
    : FExpression(std::move(expression)), FEnabled(enabled) {}

std::string TDbgWatchItem::FullName() const {
  if (!FParent)
    return FExpression;
  // A parent's display format is not part of its members' names.
  return TakeWatchFormat(FParent->FullName()).Expression + "." + FExpression;
}

void TDbgWatchItem::SetExpression(const std::string &expression, TWatchEvaluator &evaluator) {
  if (expression == FExpression)
    return;
  FExpression = expression;
  Refresh(evaluator);
}

void TDbgWatchItem::SetEnabled(bool enabled, TWatchEvaluator &evaluator) {
  if (enabled == FEnabled)
    return;
  FEnabled = enabled;
  Refresh(evaluator);
}

// Collapsing leaves the member rows in place; the next Refresh swaps them for the empty
// placeholder row.
void TDbgWatchItem::SetExpanded(bool expanded, TWatchEvaluator &evaluator) {
  if (expanded == FExpanded)
    return;
  FExpanded = expanded;
  if (expanded && FStructured)
    ExpandMembers(evaluator);
}

bool TDbgWatchItem::Structured() const { return FStructured; }

void TDbgWatchItem::AddChild(std::unique_ptr<TDbgWatchItem> item) {
  item->FParent = this;
  item->FIsWatch = false;
  FChildren.push_back(std::move(item));
}

void TDbgWatchItem::Refresh(TWatchEvaluator &evaluator) {
  const bool idle = evaluator.Idle();
  if (FEnabled && !idle && FIsWatch) {
    // The preset text stays when Evaluate writes none. Its result is not tested, since an error's
    // text is shown as the value too.
    std::string text = msg::ProcessNotAccessible;
    evaluator.Evaluate(EvalText(), text);
    FValue = std::move(text);
  }
  FStructured = FEnabled && IsStructuredWatchValue(FValue);
  if (FStructured) {
    // Replaced only after the raw text was classified. "()" itself passes the test by its "(", so
    // a row refreshed without a new value stays structured.
    FValue = StructuredWatchValue;
    if (FExpanded)
      ExpandMembers(evaluator);
    else {
      // One empty member row, so that the row can be expanded.
      ClearChildren();
      AddChild(std::make_unique<TDbgWatchItem>());
    }
    return;
  }
  ClearChildren();
  if (!FEnabled)
    FValue = DisabledWatchValue;
  else if (idle)
    FValue = msg::ProcessNotAccessible;
}

void TDbgWatchItem::ExpandMembers(TWatchEvaluator &evaluator) {
  if (!FStructured)
    return;
  std::string text;
  evaluator.Inspect(TakeWatchFormat(FullName()).Expression, text);
  std::vector<std::unique_ptr<TDbgWatchItem>> fresh;
  for (auto &[name, value] : WatchMembers(text)) {
    auto member = std::make_unique<TDbgWatchItem>(name);
    member->FValue = value;
    fresh.push_back(std::move(member));
  }
  // Merge by name, where one old row serves one fresh member, so duplicates pair up in turn. With
  // A and C shown and A, B, C read, A and C keep their rows and B is appended: A, C, B. The empty
  // placeholder never matches and so disappears.
  std::vector<bool> freshMatched(fresh.size(), false), kept(FChildren.size(), false);
  for (size_t n = 0; n < fresh.size(); ++n)
    for (size_t e = 0; e < FChildren.size(); ++e)
      if (!kept[e] && !FChildren[e]->FExpression.empty() &&
          foundation::IsSameText(FChildren[e]->FExpression, fresh[n]->FExpression)) {
        kept[e] = freshMatched[n] = true;
        FChildren[e]->FValue = fresh[n]->FValue;
        break;
      }
  std::vector<std::unique_ptr<TDbgWatchItem>> children;
  for (size_t e = 0; e < FChildren.size(); ++e)
    if (kept[e])
      children.push_back(std::move(FChildren[e]));
  // This destroys the rows that were not kept; pointers to them end here.
  FChildren = std::move(children);
  for (size_t n = 0; n < fresh.size(); ++n)
    if (!freshMatched[n])
      AddChild(std::move(fresh[n]));
  // Members are not evaluated: Refresh classifies the value set above, and an expanded member
  // reads its own members in turn.
  for (auto &member : FChildren)
    member->Refresh(evaluator);
}

// ---- TDbgWatchItems

int TDbgWatchItems::IndexOf(const TDbgWatchItem *item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item)
      return int(i);
  return -1;
}

// The reference is to the heap object, so it survives growth of the list until the watch itself is
// destroyed.
TDbgWatchItem &TDbgWatchItems::Add(std::unique_ptr<TDbgWatchItem> item, TWatchEvaluator &evaluator) {
  FItems.push_back(std::move(item));
  FItems.back()->Refresh(evaluator);
  return *FItems.back();
}

std::unique_ptr<TDbgWatchItem> TDbgWatchItems::Remove(TDbgWatchItem *item) {
  const int index = IndexOf(item);
  if (index < 0)
    return nullptr;
  std::unique_ptr<TDbgWatchItem> taken = std::move(FItems[size_t(index)]);
  FItems.erase(FItems.begin() + index);
  return taken;
}

void TDbgWatchItems::RefreshAll(TWatchEvaluator &evaluator) {
  if (!FLoaded)
    return;
  for (auto &item : FItems)
    item->Refresh(evaluator);
}

void TDbgWatchItems::Load(const std::vector<TWatchSetting> &settings, TWatchEvaluator &evaluator) {
  FItems.clear();
  for (const TWatchSetting &setting : settings)
    FItems.push_back(std::make_unique<TDbgWatchItem>(setting.Expression, setting.Enabled));
  // Must be set before RefreshAll, which otherwise returns at once and leaves the new watches
  // without values.
  FLoaded = true;
  RefreshAll(evaluator);
}

std::vector<TWatchSetting> TDbgWatchItems::Settings() const {
  std::vector<TWatchSetting> settings;
  for (const auto &item : FItems)
    settings.push_back({item->Enabled(), item->Expression()});
  return settings;
}

} // namespace bravel::debug
