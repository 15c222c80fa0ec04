// Breakpoints: their positions in the debug domains, the project's list with
// its subscribers, and their place in the project's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "debug/CrossRefTable.h"
#include "debug/DbgEventHandlerList.h"
#include "debug/DebugTypes.h"
#include "foundation/BRClasses.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::debug {

// Breakpoint types as the properties dialog offers them. Written into
// project settings: append, never reorder.
enum TBreakPointType : uint8_t {
  btExecute = 0,
  btByteWrite = 1,
  btByteReadWrite = 2,
  btWordWrite = 3,
  btWordReadWrite = 4,
  btDWordWrite = 5,
  btDWordReadWrite = 6,
};

// What a breakpoint's announcement tells.
enum TBreakPointChange : uint8_t { bcAdded = 0, bcChanged = 1, bcRemoved = 2 };

// The bits of BreakPointDifferences.
enum TBreakPointDifference : uint32_t {
  bdFile = 1,
  bdLine = 2,
  bdCondition = 4,
  bdEnabled = 8,
  bdValid = 16,
  bdPassCount = 32,
  bdThreadID = 64,
  bdLog = 128,
  bdBreak = 256,
  bdBkptType = 512,
  bdLogExpression = 1024,
};

// The handle of a breakpoint handed to a debugger library: an id that the
// list gives each breakpoint it takes and never gives again; 0 is none.
using TBreakPointHandle = uint32_t;

// One breakpoint of the project. Main thread only; owned by the list from
// Add on.
class TBRBreakPoint : public foundation::TBRObject {
public:
  TBRBreakPoint() = default;

  const std::string &Condition() const { return FCondition; }
  void SetCondition(std::string condition) { FCondition = std::move(condition); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  int32_t ThreadID() const { return FThreadID; }
  void SetThreadID(int32_t threadID) { FThreadID = threadID; }
  bool Log() const { return FLog; }
  void SetLog(bool log) { FLog = log; }
  bool Break() const { return FBreak; }
  void SetBreak(bool doBreak) { FBreak = doBreak; }
  uint8_t BkptType() const { return FBkptType; }
  void SetBkptType(uint8_t type) { FBkptType = type; }
  const std::string &LogExpression() const { return FLogExpression; }
  void SetLogExpression(std::string expression) { FLogExpression = std::move(expression); }
  // Set by running to the cursor; removed at the next pause.
  bool Temporary() const { return FTemporary; }
  void SetTemporary(bool temporary) { FTemporary = temporary; }
  int32_t PassCount() const { return FPassCount; }
  void SetPassCount(int32_t count) { FPassCount = count; }
  // Whether an engine could place it; see TBRBreakPointList::SetValid.
  bool Valid() const { return FValid; }
  // The id the list gave it; 0 before it joins a list.
  TBreakPointHandle Handle() const { return FHandle; }

  // Copies into the target the position, enabled, valid, condition, thread
  // id, log, break, type and log expression: not the temporary flag, the
  // pass count or the handle.
  void Assign(TBRBreakPoint &target) const;

  // The own position (exact flag 0, as stored).
  void GetOwnCoord(TDebugTextCoord &coord) const;
  void SetCoord(const TDebugTextCoord &coord);
  // The position in the domain asked: the own one (exact 1) for its own
  // domain; else mapped exactly between the generated code and the project
  // source of one side. False, with the domain asked, no file and line -1,
  // when it does not map.
  bool GetCoord(uint8_t kind, TDebugTextCoord &coord, const TCrossRefTables &tables) const;

private:
  friend class TBRBreakPointList;

  std::string FCondition;
  bool FEnabled = true;
  int32_t FThreadID = -1;
  bool FLog = false;
  bool FBreak = true;
  uint8_t FBkptType = btExecute;
  std::string FLogExpression;
  bool FTemporary = false;
  int32_t FPassCount = 0;
  bool FValid = true;
  TDebugTextCoord FCoord;
  TBreakPointHandle FHandle = 0;
};

// The TBreakPointDifference bits of what differs between two breakpoints
// (files compared ignoring ASCII case).
uint32_t BreakPointDifferences(const TBRBreakPoint &current, const TBRBreakPoint &newValues);

// A subscriber: called with its data, the breakpoint, the new values (only
// with bcChanged from Update; else nullptr) and the change. During a change
// the breakpoint still holds its old values.
using TBreakPointCallback = void (*)(void *data, TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues,
                                     TBreakPointChange change);

// What the list tells the engines of a running session.
class TLiveBreakPoints {
public:
  virtual ~TLiveBreakPoints() = default;
  virtual void AddLiveBreakpoint(TBRBreakPoint &breakPoint) = 0;
  virtual void RemoveLiveBreakpoint(TBRBreakPoint &breakPoint) = 0;
};

// The project's breakpoints in the order of addition, with the views that
// subscribe to them. The debugger controller owns the one list of the
// process. Main thread only.
class TBRBreakPointList : public foundation::TBRObject {
public:
  TBRBreakPointList();
  ~TBRBreakPointList() override;

  int Count() const { return int(FItems.size()); }
  TBRBreakPoint &Items(int index) const { return *FItems[size_t(index)]; }
  // The breakpoint of a handle a debugger library gives back; nullptr for a
  // handle that is unknown or whose breakpoint is gone.
  TBRBreakPoint *FindByHandle(TBreakPointHandle handle) const;

  void SetCrossRefTables(const TCrossRefTables &tables) { FTables = tables; }
  const TCrossRefTables &CrossRefTables() const { return FTables; }
  // The engines of a running session; nullptr between sessions.
  void SetLiveBreakPoints(TLiveBreakPoints *live) { FLive = live; }

  // Takes the breakpoint, gives it its handle, hands it to the engines and
  // announces it. A position that has one already gets another.
  TBRBreakPoint &Add(std::unique_ptr<TBRBreakPoint> breakPoint);
  // The engines remove it, the subscribers hear, and the caller gets it.
  std::unique_ptr<TBRBreakPoint> Remove(TBRBreakPoint &breakPoint);
  // Announces the change while the breakpoint holds its old values, then
  // assigns the new ones; the difference bits (0: nothing announced).
  uint32_t Update(TBRBreakPoint &breakPoint, const TBRBreakPoint &newValues);
  // Update with a copy that differs in the valid flag.
  void SetValid(TBRBreakPoint &breakPoint, bool valid);
  // The first breakpoint whose position in the coordinate's domain has its
  // file (ignoring case) and line.
  TBRBreakPoint *FindAt(const TDebugTextCoord &coord) const;
  // Frees every breakpoint without announcing anything.
  void Clear();
  // Removes an equal record first, then appends.
  void Subscribe(TBreakPointCallback callback, void *data);
  void Unsubscribe(TBreakPointCallback callback, void *data);
  int SubscriberCount() const { return FSubscribers.Count(); }
  // Lines were inserted (delta > 0) or deleted below line of the file: the
  // breakpoints there move, with atLine those on the line itself stay; all
  // of that file are announced as changed.
  void ShiftLines(uint8_t kind, const std::string &fileName, int32_t line, bool atLine, int32_t delta);
  // Removes and frees the temporary breakpoints, last first.
  void RemoveTemporary();

  // Erases the section "Breakpoints" and every "Breakpoint<n>" section, then
  // writes "Count" and one section per breakpoint.
  void SaveToSettings(foundation::TBRMemIniStream &settings) const;
  // Appends the breakpoints of the "Breakpoint<n>" sections below "Count",
  // in index order, without announcing them or telling the engines; an
  // index without a section is skipped.
  void LoadFromSettings(foundation::TBRMemIniStream &settings);

private:
  struct TSubscriber {
    TBreakPointCallback Callback;
    void *Data;
  };
  void Announce(TBRBreakPoint &breakPoint, const TBRBreakPoint *newValues, TBreakPointChange change);
  TBRBreakPoint &Append(std::unique_ptr<TBRBreakPoint> breakPoint);

  std::vector<std::unique_ptr<TBRBreakPoint>> FItems;
  std::unordered_map<TBreakPointHandle, TBRBreakPoint *> FByHandle;
  TBreakPointHandle FLastHandle = 0;
  TDbgEventHandlerList FSubscribers;
  TCrossRefTables FTables;
  TLiveBreakPoints *FLive = nullptr;
};

} // namespace bravel::debug
