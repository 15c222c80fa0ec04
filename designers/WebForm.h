// The form item: the facts a closed form answers about its view mode,
// columns, content layout and navigation bars.
#pragma once

#include <cstdint>
#include <string>

#include "designers/WebDocumentItem.h"

namespace bravel::designers {

enum class TPageViewMode : uint8_t { vmSingle, vmContinuous, vmContinuousEditable };
enum class TContentLayout : uint8_t { clHorizontal, clHorizontalFixed, clVertical, clVerticalFixed, clFlow };

// Main thread only. No surface holds the view mode and content layout
// yet: those answers are the record's (a missing key reads 0 or empty, an
// out-of-range number as the first value), the view mode the parameters
// dialog gave the open form excepted. The column count
// and the navigation bars are the open design's, written with each save.
class TBRWebForm : public TBRWebDocument {
public:
  TBRWebForm(project::TBRProject *project, std::string name);

  // Also "ColumnCount", the view mode the parameters dialog gave, and the
  // header's and footer's navigation bar
  // settings in "NavigationBars" where they differ from the default bar
  // (the key goes otherwise).
  void SaveToRecord() override;

  TPageViewMode GetViewMode();
  int32_t GetColumnCount();
  TContentLayout GetContentLayout();
  // The header's (footer's) bar settings; empty: the default navigation
  // bar (also for a band the design does not have).
  std::string GetHeaderNavigationBar();
  std::string GetFooterNavigationBar();
  // The project's form of that name, or nullptr.
  TBRWebForm *FindItemOfOwnKind(const std::string &name) override;
};

} // namespace bravel::designers
