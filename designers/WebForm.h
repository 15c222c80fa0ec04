// The form item: the facts a closed form answers about its view mode,
// columns, content layout and navigation bars.
#pragma once

#include <cstdint>
#include <string>

#include "designers/WebDocumentItem.h"

namespace bravel::designers {

enum class TPageViewMode : uint8_t { vmSingle, vmContinuous, vmContinuousEditable };
enum class TContentLayout : uint8_t { clHorizontal, clHorizontalFixed, clVertical, clVerticalFixed, clFlow };

// Main thread only. No surface holds the view settings yet: open or
// closed, those answers are the record's (a missing key reads 0 or empty, an
// out-of-range number as the first value).
class TBRWebForm : public TBRWebDocument {
public:
  TBRWebForm(project::TBRProject *project, std::string name);

  TPageViewMode GetViewMode();
  int32_t GetColumnCount();
  TContentLayout GetContentLayout();
  // Empty: the default navigation bar.
  std::string GetHeaderNavigationBar();
  std::string GetFooterNavigationBar();
  // The project's form of that name, or nullptr.
  TBRWebForm *FindItemOfOwnKind(const std::string &name) override;
};

} // namespace bravel::designers
