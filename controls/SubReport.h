// The sub-report placeholder and the repeater.
#pragma once

#include "controls/Panel.h"
#include "controls/WebControl.h"

#include <string>

namespace bravel::controls {

// Another report of the project shown in a report's place. Main thread.
class TWebSubReport : public TWebSubDocument {
public:
  explicit TWebSubReport(component::TComponent *owner);
  const std::string &Report() const { return FReport; }
  void SetReport(const std::string &value);
  std::string GetDocumentName() const override { return FReport; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }

private:
  std::string FReport;
};
class SubReport : public TWebSubReport {
public:
  using TWebSubReport::TWebSubReport;
};

// A report item renamed: every sub-report owned by root whose Report names
// the old item (ignoring case) names the new one.
void RenameSubReports(component::TComponent &root, const std::string &oldName, const std::string &newName);

// A panel repeated for the records of its own data source. It never
// stands inside another repeater, at any depth. Main thread.
class TWebRepeater : public TWebPanel {
public:
  using TWebPanel::TWebPanel;
  const std::string &DataSource() const { return FDataSource; }
  void SetDataSource(const std::string &value) { FDataSource = value; }
  const std::string &SQLFilter() const { return FSQLFilter; }
  void SetSQLFilter(const std::string &value) { FSQLFilter = value; }
  int MaxRepeats() const { return FMaxRepeats; }
  void SetMaxRepeats(int value) { FMaxRepeats = value; }
  // Raises "Repeater control cannot be used inside another Repeater" when
  // the new parent or one of its design ancestors is a repeater.
  void ValidateParent(component::TComponent *newParent) override;

private:
  std::string FDataSource, FSQLFilter;
  int FMaxRepeats = 0;
};
class Repeater : public TWebRepeater {
public:
  using TWebRepeater::TWebRepeater;
};

// The control itself or its nearest design ancestor that is a repeater;
// nullptr without one.
TWebRepeater *FindParentRepeater(TBRControl *control);

// Registers the sub-report and the repeater. Part of start-up; repeating
// it does nothing.
void RegisterSubReportClasses();

} // namespace bravel::controls
