// The monitor options and "Monitor.txt".
#include "debug/MonitorOptions.h"

#include "debug/MonitorRouting.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/server/RuntimeApi.h"

namespace bravel::debug {
namespace {

constexpr const char OptionsSection[] = "MonitorOptions";
constexpr const char FilterSection[] = "MonitorSQLFilter";

// Ties a flag to its key through a pointer to member. Load and Save both walk the table, so they
// cannot disagree about a key, and a new stored flag needs one more row.
struct TFlagKey {
  bool TMonitorOptions::*Field;
  const char *Key;
};
constexpr TFlagKey FlagKeys[] = {
    {&TMonitorOptions::SQLEnabled, "SQLEnabled"},   {&TMonitorOptions::SQLDesignerEnabled, "SQLDesignerEnabled"},
    {&TMonitorOptions::HTTPEnabled, "HTTPEnabled"}, {&TMonitorOptions::HTTPHeadersOnly, "HTTPHeadersOnly"},
    {&TMonitorOptions::SOAPEnabled, "SOAPEnabled"}, {&TMonitorOptions::JSONEnabled, "JSONEnabled"},
};

// The spelling written to "Monitor.txt"; filter lines use lower-case "true" and "false" instead.
const char *TrueFalse(bool value) { return value ? "True" : "False"; }

std::vector<std::string> SplitLines(const std::string &text) {
  rtl::TStringList lines;
  lines.SetText(text);
  std::vector<std::string> result;
  for (int i = 0; i < lines.Count(); ++i)
    result.push_back(lines[i]);
  return result;
}

} // namespace

void TMonitorOptions::Load(foundation::TBRMemIniStream &settings) {
  // The current value is passed as the default, which is how an absent key leaves its flag
  // unchanged.
  for (const TFlagKey &flag : FlagKeys)
    this->*flag.Field = settings.ReadBool(OptionsSection, flag.Key, this->*flag.Field);
  rtl::TStringList values;
  settings.ReadSectionValues(FilterSection, values);
  // A count that is missing or no number reads as 0. The list also holds the Count entry itself:
  // with Count=2, Line0 and Line1 it has 3 entries, and the loop ends after 2.
  const int32_t count = rtl::StrToIntDef(values.Values("Count"), 0);
  std::vector<std::string> filter;
  // Only the keys present are read: a damaged count costs nothing.
  for (int32_t i = 0; i < count && i < values.Count(); ++i)
    filter.push_back(values.Values("Line" + std::to_string(i)));
  // Unlike the flags, the filter is replaced whole, so a configuration without the filter section
  // empties it.
  SQLFilter = std::move(filter);
}

void TMonitorOptions::Save(foundation::TBRMemIniStream &settings) const {
  // Without this, a filter that shrank from 5 lines to 2 would leave Line2 to Line4 behind in the
  // section.
  settings.EraseSection(FilterSection);
  settings.WriteInteger(FilterSection, "Count", int32_t(SQLFilter.size()));
  for (size_t i = 0; i < SQLFilter.size(); ++i)
    settings.WriteString(FilterSection, "Line" + std::to_string(i), SQLFilter[i]);
  for (const TFlagKey &flag : FlagKeys)
    settings.WriteBool(OptionsSection, flag.Key, this->*flag.Field);
}

std::string TMonitorOptions::MonitorFileText() const {
  std::string text;
  // The order is the file's format, as the lines carry no names, so FlagKeys is not used here.
  // SQLDesignerEnabled is not written.
  for (bool flag : {SQLEnabled, HTTPEnabled, HTTPHeadersOnly, SOAPEnabled, JSONEnabled})
    text += std::string(TrueFalse(flag)) + "\r\n";
  for (const std::string &line : SQLFilter)
    text += line + "\r\n";
  // With the default options and no filter the lines are False, True, False, True, True and then
  // the empty one.
  return text + "\r\n";
}

bool TMonitorOptions::Apply(const std::string &projectFolder, uint32_t environmentPid) const {
  try {
    // Written before the event is signalled, so an application that reads the file on the signal
    // finds the new contents.
    rtl::WriteFileBytes(projectFolder + "/Monitor.txt", MonitorFileText());
  } catch (const std::exception &) {
    return false;
  }
  const std::string name = GetMonitorSettingsEventName(environmentPid);
  int handle = -1;
  // An event that cannot be opened is no failure: the file is in place, and the result is still
  // true.
  if (brv_event_open(name.data(), name.size(), &handle) == BRV_OK) {
    brv_event_signal(handle);
    brv_event_close(handle);
  }
  return true;
}

std::vector<TMonitorFilterItem> TMonitorOptions::FilterItems() const {
  std::vector<TMonitorFilterItem> items;
  for (const std::string &line : SQLFilter) {
    // Only the first equals sign splits the line: "a=b=true" gives the name "a" and the rest
    // "b=true", which counts as unchecked.
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    items.push_back({rtl::Trim(line.substr(0, equals)), rtl::SameText(rtl::Trim(line.substr(equals + 1)), "true")});
  }
  return items;
}

// Going through the check list and back normalises the filter: "Insert = TRUE" becomes
// "Insert=true", a value other than true becomes "=false", and lines without an equals sign are
// lost.
void TMonitorOptions::FilterFromItems(const std::vector<TMonitorFilterItem> &items) {
  SQLFilter.clear();
  for (const TMonitorFilterItem &item : items)
    SQLFilter.push_back(item.Name + (item.Checked ? "=true" : "=false"));
}

void TMonitorOptions::InitSQLMonitorFilter(const std::string &defaultText, bool &designerEnabled,
                                           std::string &filterText) {
  // The default lines stay in SQLFilter, so a later Save or Apply writes them too.
  if (SQLFilter.empty())
    SQLFilter = SplitLines(defaultText);
  designerEnabled = SQLDesignerEnabled;
  filterText.clear();
  for (const std::string &line : SQLFilter)
    filterText += line + "\r\n";
}

} // namespace bravel::debug
