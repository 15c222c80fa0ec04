// The texts a running application sends the environment: monitor records
// of its HTTP, SOAP, JSON and SQL traffic routed to their monitors, other
// lines to the Output panel; and the names the application finds the
// environment by.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::debug {

// Between a record's kind, head and body.
inline constexpr std::string_view MonitorSeparator = "~$!@$^";

// The data words of the texts the message window takes; the run time sends
// 0x2001. Any other word is ignored.
inline constexpr uint32_t MonitorTextWord = 0x2001;
inline constexpr uint32_t OutputTextWord = 0x1001;

// The monitors.
enum TMonitorKind : uint8_t { mkHTTP = 0, mkSOAP = 1, mkJSON = 2, mkSQL = 3, LastMonitorKind = mkSQL };

// One exchange as a monitor shows it.
struct TMonitorRecord {
  std::string Head;
  std::string Body;
  int32_t Flags = 0;
};

// The records of one monitor, in arrival order; the monitor panels show
// them. A flood of records keeps at most MaxRecords: later ones are counted
// as dropped until the monitor is cleared. Each change is told to the
// listener, which the panels use to catch up once per event-loop turn.
// Main thread only.
class TMonitorModel {
public:
  static constexpr int MaxRecords = 10000;
  void Add(std::string head, std::string body, int32_t flags = 0);
  int Count() const { return int(FRecords.size()); }
  const TMonitorRecord &Record(int index) const { return FRecords[size_t(index)]; }
  void Clear();
  // Records that came after the monitor was full.
  int64_t Dropped() const { return FDropped; }
  // Grows with each Clear, so that a panel sees that its rows are stale.
  uint32_t Generation() const { return FGeneration; }
  void SetListener(std::function<void()> listener) { FListener = std::move(listener); }

private:
  std::vector<TMonitorRecord> FRecords;
  int64_t FDropped = 0;
  uint32_t FGeneration = 0;
  std::function<void()> FListener;
};

// Routes the application's texts: "kind~$!@$^head~$!@$^body" to the monitor
// of its kind ("XML" the SOAP monitor, "HTTP", "JSON", "SQL"; any letter
// case; a record of another kind is dropped), a text without the separator
// to the Output panel (DebugServices). With one separator only, the head is
// empty and the body is the rest. The controller owns the one router.
// Main thread only.
class TMonitorRouter {
public:
  void RouteMonitorText(std::string_view text, bool replaceLast);
  TMonitorModel &Monitor(TMonitorKind kind) { return FMonitors[kind]; }
  // Whether a monitor takes records (the monitor options); without a filter
  // every monitor does.
  void SetFilter(std::function<bool(TMonitorKind)> filter) { FFilter = std::move(filter); }

private:
  TMonitorModel FMonitors[LastMonitorKind + 1];
  std::function<bool(TMonitorKind)> FFilter;
};

// "BravelIPCMessageWindow" and the environment's process id in decimal: the
// name of the message window (at most 35 characters).
std::string IPCWindowClassName(uint32_t pid);
// The named events shared with the application.
std::string GetDebugeeReadyEventName(uint32_t pid);
std::string GetForceBreakEventName(uint32_t pid);
std::string GetMonitorSettingsEventName(uint32_t pid);

} // namespace bravel::debug
