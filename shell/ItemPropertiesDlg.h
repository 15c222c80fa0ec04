// The "Properties" dialog of the items selected in the project view: their
// stored description, hidden flag, package membership and page-class flag,
// the read-only facts (name, location, system flag, times) and what they
// use and what uses them. With several items a field shows a value only
// when all share it, and only the fields the user touches are written.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::shell {

// One row of the "Used By" and "Uses" lists.
struct TPropertiesRow {
  std::string Item, Notes;
  int Kind = -1;
  bool operator==(const TPropertiesRow &) const = default;
};

// What the dialog shows for the items.
struct TItemPropertiesView {
  std::string Name, Location, LocationHint, Description, SystemText, Created, Modified;
  bool LocationEnabled = false;
  // -1 mixed (grayed), 0 unchecked, 1 checked.
  int Hidden = -1;
  bool IncludeVisible = false, IncludeEnabled = false, IncludeChecked = false;
  bool PageClassVisible = false, PageClassChecked = false;
  std::vector<TPropertiesRow> UsedBy, Uses;
  // The "Caching" page: with a server side, for a form or report first.
  // Browser cache 0 "Cache", 1 "Do not cache", 2 "Auto", -1 none shared;
  // the boxes -1 mixed (grayed), 0, 1; the frequency in seconds.
  bool CachingVisible = false;
  int BrowserCache = -1, PublicProxy = -1, ServerCache = -1;
  std::string Frequency = "60";
};
// The fields as loaded (each item's record read again first).
TItemPropertiesView LoadItemProperties(const std::vector<project::TBRProjectItem *> &items);

// The values to write and which of them the user touched.
struct TItemPropertiesEdit {
  std::string Description;
  bool Hidden = false, Include = true, PageClass = false;
  bool DescriptionTouched = false, HiddenTouched = false, IncludeTouched = false, PageClassTouched = false;
  // Written only in a project with a server side. BrowserCache -1 writes
  // none; the frequency is a number of FrequencyUnit (0 seconds, 1 minutes,
  // 2 hours, 3 days, 4 weeks).
  int BrowserCache = -1;
  bool PublicProxy = false, ServerCache = false;
  std::string Frequency = "60";
  int FrequencyUnit = 0;
  bool BrowserCacheTouched = false, PublicProxyTouched = false, ServerCacheTouched = false, FrequencyTouched = false;
};
// The seconds of a frequency unit (0 seconds ... 4 weeks).
int FrequencyUnitSeconds(int unit);
// Writes, into each item's record, every field a single item edits or the
// user touched; a failing item is reported and keeps its record. Each item
// is then announced changed (5228) and the project's editor refreshed.
void ApplyItemProperties(const std::vector<project::TBRProjectItem *> &items, const TItemPropertiesEdit &edit);

class TItemPropertiesForm : public QDialog {
public:
  TItemPropertiesForm(const std::vector<project::TBRProjectItem *> &items, QWidget *parent);
  // OK and Apply write the changes.
  void ApplyChanges();
  QPushButton *ApplyButton() const { return FApply; }

private:
  void Changed();
  std::vector<project::TBRProjectItem *> FItems;
  TItemPropertiesEdit FEdit;
  QLineEdit *FName = nullptr, *FLocation = nullptr;
  void UpdateControls();
  QCheckBox *FHidden = nullptr, *FInclude = nullptr, *FPageClass = nullptr;
  QComboBox *FBrowserCache = nullptr, *FUnit = nullptr;
  QCheckBox *FProxy = nullptr, *FServerCache = nullptr;
  QLineEdit *FFrequency = nullptr;
  QLabel *FFrequencyLabel = nullptr;
  QPlainTextEdit *FDescription = nullptr;
  QPushButton *FApply = nullptr;
  int FCachingIndex = -1;
  bool FLoading = false;
};

// The dialog on the items; true when closed with OK (the changes applied).
bool ShowItemPropertiesDialog(const std::vector<project::TBRProjectItem *> &items);

} // namespace bravel::shell
