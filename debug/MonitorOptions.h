// Which traffic a running application records for the monitors: the
// options in the environment's configuration file, the "Monitor.txt" file
// the application reads, and the check list of the SQL filter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::debug {

// One entry of the SQL filter's check list.
struct TMonitorFilterItem {
  std::string Name;
  bool Checked = false;
};

// The monitor options. Main thread only; the controller keeps the one set
// of the process.
struct TMonitorOptions {
  // Lines of a name followed by "=true" or "=false".
  std::vector<std::string> SQLFilter;
  bool SQLEnabled = false;
  bool SQLDesignerEnabled = false;
  bool HTTPEnabled = true;
  bool HTTPHeadersOnly = false;
  bool SOAPEnabled = true;
  bool JSONEnabled = true;

  // The sections "MonitorOptions" and "MonitorSQLFilter" of the
  // configuration file; absent keys keep the current values.
  void Load(foundation::TBRMemIniStream &settings);
  // The filter section is erased before it is written.
  void Save(foundation::TBRMemIniStream &settings) const;

  // "Monitor.txt": five "True"/"False" lines (SQL, HTTP, HTTP headers only,
  // SOAP, JSON), the filter lines and one empty line, each ending in CR LF.
  std::string MonitorFileText() const;
  // Rewrites "Monitor.txt" in the project folder, then signals the
  // application's monitor-settings event of the environment's process id
  // when it exists. False when the file cannot be written.
  bool Apply(const std::string &projectFolder, uint32_t environmentPid) const;

  // The filter as the options page's check list: each line with "=" gives
  // its trimmed name, checked when the trimmed rest is "true" in any case;
  // lines without "=" are skipped. FilterFromItems makes the lines back.
  std::vector<TMonitorFilterItem> FilterItems() const;
  void FilterFromItems(const std::vector<TMonitorFilterItem> &items);

  // For the Firebird driver opening a project database: an empty filter
  // takes its lines from the default text; gives the designer-SQL flag and
  // the filter's text (lines ending in CR LF).
  void InitSQLMonitorFilter(const std::string &defaultText, bool &designerEnabled, std::string &filterText);
};

} // namespace bravel::debug
