// Breakpoints, their list and subscribers, and their settings.
#include "debug/BreakPoints.h"

#include "debug/CrossRefTable.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>

namespace bravel::debug {
namespace {

constexpr const char ListSection[] = "Breakpoints";
// The list's own section "Breakpoints" begins with this prefix too; ItemSectionIndex turns it away
// because "s" is not a digit.
constexpr const char ItemSectionPrefix[] = "Breakpoint";

std::string ItemSection(int64_t index) { return ItemSectionPrefix + rtl::IntToStr(index); }

// The index of a "Breakpoint<n>" section as the save names them (decimal,
// no leading zero); -1 for any other name.
int64_t ItemSectionIndex(const std::string &name) {
  // sizeof counts the closing zero character, hence the 1 taken off: 11 - 1 = 10.
  constexpr size_t PrefixLength = sizeof ItemSectionPrefix - 1;
  // At least one and at most ten characters may follow the prefix. The upper bound keeps the sum
  // below within 9999999999, far from overflowing an int64_t.
  if (name.size() <= PrefixLength || name.size() > PrefixLength + 10 ||
      !rtl::SameText(std::string_view(name).substr(0, PrefixLength), ItemSectionPrefix))
    return -1;
  const std::string_view digits = std::string_view(name).substr(PrefixLength);
  // "Breakpoint07" would otherwise give 7, and ItemSection(7) names a different section,
  // "Breakpoint7".
  if (digits.size() > 1 && digits[0] == '0')
    return -1;
  int64_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return -1;
    index = index * 10 + (c - '0');
  }
  return index;
}

// Which table maps between two domains; nullptr for a pair that is not
// mapped.
const TCrossRefTable *TableBetween(uint8_t own, uint8_t asked, const TCrossRefTables &tables) {
  // Each table serves both directions of its pair. Equal domains also end in nullptr; GetCoord
  // answers those before it asks here.
  if ((own == dkQKPascal && asked == dkBravelSvr) || (own == dkBravelSvr && asked == dkQKPascal))
    return tables.Server;
  if ((own == dkScript && asked == dkBravelBwr) || (own == dkBravelBwr && asked == dkScript))
    return tables.Browser;
  return nullptr;
}

} // namespace

// ---- TBRBreakPoint ----------------------------------------------------------

void TBRBreakPoint::Assign(TBRBreakPoint &target) const {
  // The target's handle stays as it is, so a listed breakpoint that Update writes into can still
  // be found through FByHandle.
  target.FCoord = FCoord;
  target.FEnabled = FEnabled;
  target.FValid = FValid;
  target.FCondition = FCondition;
  target.FThreadID = FThreadID;
  target.FLog = FLog;
  target.FBreak = FBreak;
  target.FBkptType = FBkptType;
  target.FLogExpression = FLogExpression;
}

void TBRBreakPoint::GetOwnCoord(TDebugTextCoord &coord) const {
  coord.Kind = FCoord.Kind;
  coord.FileName = FCoord.FileName;
  coord.Line = FCoord.Line;
}

// Exact is not taken over: a coordinate that GetCoord filled can carry 1, and the stored flag must
// not change with it.
void TBRBreakPoint::SetCoord(const TDebugTextCoord &coord) {
  FCoord.Kind = coord.Kind;
  FCoord.FileName = coord.FileName;
  FCoord.Line = coord.Line;
}

bool TBRBreakPoint::GetCoord(uint8_t kind, TDebugTextCoord &coord, const TCrossRefTables &tables) const {
  // Reset first, so that every false return leaves the defaults with just the asked domain filled
  // in. FindAt ignores the result and depends on this.
  coord = TDebugTextCoord{};
  if (kind == FCoord.Kind) {
    coord = FCoord;
    coord.Exact = 1;
    return true;
  }
  coord.Kind = kind;
  const TCrossRefTable *table = TableBetween(FCoord.Kind, kind, tables);
  if (!table)
    return false;
  int32_t line = 0;
  std::string fileName;
  table->MapSourceLine(FCoord.FileName, FCoord.Line, true, line, fileName);
  // An empty file name is the sign that the line does not map. The mapped line goes into coord
  // only after this test, so a failed attempt leaves none behind.
  if (fileName.empty())
    return false;
  coord.FileName = fileName;
  coord.Line = line;
  return true;
}

uint32_t BreakPointDifferences(const TBRBreakPoint &current, const TBRBreakPoint &newValues) {
  TDebugTextCoord a, b;
  current.GetOwnCoord(a);
  newValues.GetOwnCoord(b);
  uint32_t bits = 0;
  if (!rtl::SameText(a.FileName, b.FileName))
    bits |= bdFile;
  if (a.Line != b.Line)
    bits |= bdLine;
  if (current.Condition() != newValues.Condition())
    bits |= bdCondition;
  if (current.Enabled() != newValues.Enabled())
    bits |= bdEnabled;
  if (current.Valid() != newValues.Valid())
    bits |= bdValid;
  if (current.PassCount() != newValues.PassCount())
    bits |= bdPassCount;
  if (current.ThreadID() != newValues.ThreadID())
    bits |= bdThreadID;
  if (current.Log() != newValues.Log())
    bits |= bdLog;
  if (current.Break() != newValues.Break())
    bits |= bdBreak;
  if (current.BkptType() != newValues.BkptType())
    bits |= bdBkptType;
  if (current.LogExpression() != newValues.LogExpression())
    bits |= bdLogExpression;
  return bits;
}

// ---- TBRBreakPointList ------------------------------------------------------

TBRBreakPointList::TBRBreakPointList() : FSubscribers(int32_t(sizeof(TSubscriber))) {}

TBRBreakPointList::~TBRBreakPointList() = default;

TBRBreakPoint *TBRBreakPointList::FindByHandle(TBreakPointHandle handle) const {
  const auto it = FByHandle.find(handle);
  return it == FByHandle.end() ? nullptr : it->second;
}

// The one place where handles are given, shared by Add and LoadFromSettings. It tells neither
// engines nor subscribers; Add does that itself.
TBRBreakPoint &TBRBreakPointList::Append(std::unique_ptr<TBRBreakPoint> breakPoint) {
  assert(breakPoint && breakPoint->FHandle == 0 && "a breakpoint joins one list once");
  // Counting up before use makes the first handle 1 and keeps 0 free for "none".
  breakPoint->FHandle = ++FLastHandle;
  // Taken before the move below empties the pointer. The object itself stays where it is when
  // FItems grows, so the addresses in FByHandle remain good.
  TBRBreakPoint &added = *breakPoint;
  FByHandle.emplace(added.FHandle, &added);
  FItems.push_back(std::move(breakPoint));
  return added;
}

TBRBreakPoint &TBRBreakPointList::Add(std::unique_ptr<TBRBreakPoint> breakPoint) {
  TBRBreakPoint &added = Append(std::move(breakPoint));
  // By now the breakpoint is in the list with its handle, so an engine can already pass the handle
  // on and FindByHandle will resolve it.
  if (FLive)
    FLive->AddLiveBreakpoint(added);
  Announce(added, nullptr, bcAdded);
  return added;
}

std::unique_ptr<TBRBreakPoint> TBRBreakPointList::Remove(TBRBreakPoint &breakPoint) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto &item) { return item.get() == &breakPoint; });
  // A breakpoint that is not in this list is given back as nullptr, and nobody is told.
  if (it == FItems.end())
    return nullptr;
  // Engines and subscribers hear of the removal while the breakpoint is still listed under its
  // handle, so lookups during these calls still find it.
  if (FLive)
    FLive->RemoveLiveBreakpoint(breakPoint);
  Announce(breakPoint, nullptr, bcRemoved);
  // The subscribers may have changed the list: look again.
  const auto at = std::find_if(FItems.begin(), FItems.end(), [&](const auto &item) { return item.get() == &breakPoint; });
  std::unique_ptr<TBRBreakPoint> removed = std::move(*at);
  FItems.erase(at);
  // The map entry goes while the handle is still known. Setting it to 0 afterwards lets the
  // breakpoint pass the assertion in Append and join a list again, under a new handle.
  FByHandle.erase(removed->FHandle);
  removed->FHandle = 0;
  return removed;
}

uint32_t TBRBreakPointList::Update(TBRBreakPoint &breakPoint, const TBRBreakPoint &newValues) {
  // Taken before Assign, which makes the two alike. FLive hears nothing of changes, only of
  // additions and removals.
  const uint32_t bits = BreakPointDifferences(breakPoint, newValues);
  if (bits == 0)
    return 0;
  Announce(breakPoint, &newValues, bcChanged);
  newValues.Assign(breakPoint);
  return bits;
}

void TBRBreakPointList::SetValid(TBRBreakPoint &breakPoint, bool valid) {
  if (breakPoint.Valid() == valid)
    return;
  TBRBreakPoint copy;
  breakPoint.Assign(copy);
  // Assign leaves the pass count out. Without this line a breakpoint with pass count 3 would
  // differ from the copy's 0, and bdPassCount would join bdValid in the difference.
  copy.SetPassCount(breakPoint.PassCount());
  copy.FValid = valid;
  Update(breakPoint, copy);
}

TBRBreakPoint *TBRBreakPointList::FindAt(const TDebugTextCoord &coord) const {
  for (const auto &item : FItems) {
    TDebugTextCoord at;
    // The result can be ignored: a breakpoint that does not map leaves an empty file name, which
    // equals no coordinate that names a file.
    item->GetCoord(coord.Kind, at, FTables);
    if (at.Line == coord.Line && rtl::SameText(at.FileName, coord.FileName))
      return item.get();
  }
  return nullptr;
}

void TBRBreakPointList::Clear() {
  // The map holds plain pointers into FItems, so it is emptied first. FLastHandle runs on: after
  // handles 1 to 3 the next breakpoint gets 4, and the old ones stay unknown.
  FByHandle.clear();
  FItems.clear();
}

void TBRBreakPointList::Subscribe(TBreakPointCallback callback, void *data) {
  const TSubscriber subscriber{callback, data};
  // Callback and data together make the record, so one callback may subscribe several times with
  // different data. Subscribing the same pair again does not double the calls but moves it to the
  // end.
  FSubscribers.Remove(&subscriber);
  FSubscribers.Add(&subscriber);
}

void TBRBreakPointList::Unsubscribe(TBreakPointCallback callback, void *data) {
  const TSubscriber subscriber{callback, data};
  FSubscribers.Remove(&subscriber);
}

void TBRBreakPointList::Announce(TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues, TBreakPointChange change) {
  // A subscriber may unsubscribe while it is called: the count is read
  // again each time.
  for (int32_t i = 0; i < FSubscribers.Count(); ++i) {
    // The record is copied out before the call, so the callback may change the subscriber list
    // without touching what is being used here.
    TSubscriber subscriber;
    FSubscribers.Read(i, &subscriber);
    subscriber.Callback(subscriber.Data, breakPoint, newValues, change);
  }
}

void TBRBreakPointList::ShiftLines(uint8_t kind, const std::string &fileName, int32_t line, bool atLine,
                                   int32_t delta) {
  if (delta == 0)
    return;
  // The size is read again on each turn because the subscribers called below may change the list.
  for (size_t i = 0; i < FItems.size(); ++i) {
    TBRBreakPoint &item = *FItems[i];
    // Only the breakpoint's own domain counts; positions that would map into the file are not
    // looked at.
    if (item.FCoord.Kind != kind || !rtl::SameText(item.FCoord.FileName, fileName))
      continue;
    if (item.FCoord.Line > line || (item.FCoord.Line == line && !atLine))
      item.FCoord.Line += delta;
    // Unlike in Update, the breakpoint already has its new line when this is announced, and there
    // are no new values to pass.
    Announce(item, nullptr, bcChanged);
  }
}

void TBRBreakPointList::RemoveTemporary() {
  for (int i = Count() - 1; i >= 0; --i) {
    // Remove calls subscribers, which may shorten the list further, so the index is checked again.
    // The pointer Remove returns is dropped here, which frees the breakpoint.
    if (i < Count() && FItems[size_t(i)]->Temporary())
      Remove(*FItems[size_t(i)]);
  }
}

void TBRBreakPointList::SaveToSettings(foundation::TBRMemIniStream &settings) const {
  // Every section a save of any size wrote goes, not only the first ones:
  // a list that shrank leaves no stale sections behind.
  rtl::TStringList sections;
  // The names are read into their own list first, so erasing sections does not disturb the loop
  // over them.
  settings.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i)
    if (rtl::SameText(sections[i], ListSection) || ItemSectionIndex(sections[i]) >= 0)
      settings.EraseSection(sections[i]);
  settings.WriteInteger(ListSection, "Count", Count());
  // Each section is written into a scratch file and copied over whole: the
  // settings file finds a section by walking its sections, once per copy
  // rather than once per key.
  foundation::TXMLIniFile scratch("", "Configuration");
  for (int i = 0; i < Count(); ++i) {
    const TBRBreakPoint &item = Items(i);
    const std::string section = ItemSection(i);
    // The valid flag, pass count, temporary flag and handle are not written; a loaded breakpoint
    // starts with the defaults for the first three and gets a fresh handle.
    scratch.WriteString(section, "Domain", DomainKindName(item.FCoord.Kind));
    scratch.WriteString(section, "SourceID", item.FCoord.FileName);
    scratch.WriteInteger(section, "Line", item.FCoord.Line);
    scratch.WriteString(section, "Condition", item.FCondition);
    scratch.WriteBool(section, "Enabled", item.FEnabled);
    scratch.WriteInteger(section, "ThreadID", item.FThreadID);
    scratch.WriteBool(section, "Log", item.FLog);
    scratch.WriteBool(section, "Break", item.FBreak);
    scratch.WriteInteger(section, "BkptType", item.FBkptType);
    scratch.WriteString(section, "LogExpression", item.FLogExpression);
    foundation::TXMLIniFile::CopySection(scratch, settings, section, section);
    // The scratch file thus holds one section at a time, and finding it stays quick however long
    // the list is.
    scratch.EraseSection(section);
  }
}

void TBRBreakPointList::LoadFromSettings(foundation::TBRMemIniStream &settings) {
  // Without a stored count nothing is loaded, even if item sections are present.
  const int32_t count = settings.ReadInteger(ListSection, "Count", 0);
  if (count <= 0)
    return;
  // The sections present decide how much is read, not the stored count: a
  // damaged count costs nothing.
  std::vector<int64_t> indexes;
  rtl::TStringList sections;
  settings.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const int64_t index = ItemSectionIndex(sections[i]);
    // With a count of 3 and sections 0, 2 and 7, the breakpoints 0 and 2 are read.
    if (index >= 0 && index < count)
      indexes.push_back(index);
  }
  // Sorting by number puts 2 before 10, whatever order the sections came in. Names that differ
  // only in case give the same index, so repeats are dropped to load each breakpoint once.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  rtl::TStringList values;
  for (const int64_t index : indexes) {
    settings.ReadSectionValues(ItemSection(index), values);
    auto item = std::make_unique<TBRBreakPoint>();
    // A key that is present but empty gives an empty text; only a missing key keeps the new
    // breakpoint's default.
    auto text = [&](const char *key, const std::string &current) {
      return values.IndexOfName(key) >= 0 ? values.Values(key) : current;
    };
    // Text that is no number, like a missing key, keeps the default: a broken "ThreadID" leaves
    // -1.
    auto integer = [&](const char *key, int32_t current) { return rtl::StrToIntDef(values.Values(key), current); };
    if (const std::string domain = values.Values("Domain"); !domain.empty())
      item->FCoord.Kind = DomainKindFromName(domain);
    item->FCoord.FileName = text("SourceID", item->FCoord.FileName);
    item->FCoord.Line = integer("Line", item->FCoord.Line);
    item->FCondition = text("Condition", item->FCondition);
    item->FEnabled = integer("Enabled", item->FEnabled ? 1 : 0) != 0;
    item->FThreadID = integer("ThreadID", item->FThreadID);
    item->FLog = integer("Log", item->FLog ? 1 : 0) != 0;
    item->FBreak = integer("Break", item->FBreak ? 1 : 0) != 0;
    item->FBkptType = uint8_t(integer("BkptType", item->FBkptType));
    item->FLogExpression = text("LogExpression", item->FLogExpression);
    // Append, not Add: loading gives handles but makes no calls to engines or subscribers.
    Append(std::move(item));
  }
}

} // namespace bravel::debug
