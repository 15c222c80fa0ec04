// Routing of the application's texts to the monitors and the Output panel.
#include "debug/MonitorRouting.h"

#include "debug/DebugServices.h"

#include "platform/rtl/SysUtils.h"

namespace bravel::debug {

// A full list keeps its oldest records and only counts the new one as dropped. The listener is
// called in both cases, so it can also follow the dropped count.
void TMonitorModel::Add(std::string head, std::string body, int32_t flags) {
  if (FRecords.size() >= size_t(MaxRecords))
    ++FDropped;
  else
    FRecords.push_back({std::move(head), std::move(body), flags});
  if (FListener)
    FListener();
}

void TMonitorModel::Clear() {
  FRecords.clear();
  FDropped = 0;
  // The number changes with every clear, so an emptied and refilled list can be told from the
  // earlier one even when the record counts match.
  ++FGeneration;
  if (FListener)
    FListener();
}

void TMonitorRouter::RouteMonitorText(std::string_view text, bool replaceLast) {
  const size_t first = text.find(MonitorSeparator);
  if (first == std::string_view::npos) {
    DebugServices().WriteToOutputPanel(std::string(text), replaceLast);
    return;
  }
  // These views point into the caller's text; copies are made only when a record is added.
  const std::string_view kind = text.substr(0, first);
  const std::string_view rest = text.substr(first + MonitorSeparator.size());
  std::string_view head, body = rest;
  // Only the first two separators split: three parts give kind, head and body, and later
  // separators stay in the body. With a single separator the head is empty.
  if (const size_t second = rest.find(MonitorSeparator); second != std::string_view::npos) {
    head = rest.substr(0, second);
    body = rest.substr(second + MonitorSeparator.size());
  }
  // The kind is compared without regard to case, and "XML" goes to the SOAP monitor. An unknown
  // kind is dropped, not shown in the Output panel.
  TMonitorKind target;
  if (rtl::SameText(kind, "XML"))
    target = mkSOAP;
  else if (rtl::SameText(kind, "HTTP"))
    target = mkHTTP;
  else if (rtl::SameText(kind, "JSON"))
    target = mkJSON;
  else if (rtl::SameText(kind, "SQL"))
    target = mkSQL;
  else
    return;
  if (FFilter && !FFilter(target))
    return;
  FMonitors[target].Add(std::string(head), std::string(body), 0);
}

// The run time's sender connects by this name, so both sides must build it alike: process id 42
// gives "BravelIPCMessageWindow42".
std::string IPCWindowClassName(uint32_t pid) { return "BravelIPCMessageWindow" + std::to_string(pid); }
std::string GetDebugeeReadyEventName(uint32_t pid) { return "QDE_DebugeeProcessReady" + std::to_string(pid); }
std::string GetForceBreakEventName(uint32_t pid) { return "QDE_ServerForceDebugBreak" + std::to_string(pid); }
// TMonitorOptions::Apply opens this event by name; the process id is the environment's, not the
// application's.
std::string GetMonitorSettingsEventName(uint32_t pid) { return "QDE_UpdateSQLMonitorSettings" + std::to_string(pid); }

} // namespace bravel::debug
