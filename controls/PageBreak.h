// TWebPageBreak (run-time class PageBreak): the report control that starts
// a new printed page; on the design surface a thin bar whose only free
// coordinate is its top.
#pragma once

#include "controls/WebControl.h"

namespace bravel::controls {

// Where a page break lies whatever bounds are asked: left 0, 50 by 3
// pixels, at the asked top.
TRect PageBreakBounds(int top);

// Main thread.
class TWebPageBreak : public TWebControl {
public:
  explicit TWebPageBreak(component::TComponent *owner);
  void SetBounds(int left, int top, int width, int height) override;
};
class PageBreak : public TWebPageBreak {
public:
  using TWebPageBreak::TWebPageBreak;
};

// Registers the classes, the report control with a plain node (no setup
// line) and hides its Cursor, Width, Height and Left. Part of start-up.
void RegisterPageBreakClasses();

} // namespace bravel::controls
