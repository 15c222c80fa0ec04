/*
 * Keeps a page break at the left edge as a bar of 50 by 3 pixels: the constructor and later bounds
 * changes both pass through PageBreakBounds, which takes over only the asked top, and a start-up
 * routine enters the control for reports.
 */
#include "controls/PageBreak.h"

#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;

TRect PageBreakBounds(int top) { return BoundsRect(0, top, 50, 3); }

TWebPageBreak::TWebPageBreak(TComponent *owner) : TWebControl(owner) { SetBounds(0, TBRControl::Top(), 50, 3); }

void TWebPageBreak::SetBounds(int, int top, int, int) {
  const TRect bounds = PageBreakBounds(top);
  TWebControl::SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

void RegisterPageBreakClasses() {
  TClassRegistry &registry = TClassRegistry::Instance();
  if (!registry.FindClass("PageBreak")) {
    TClassInfo &base = registry.Register<TWebPageBreak>("TWebPageBreak", registry.FindClass("TWebControl"), nullptr);
    registry.Register<PageBreak>("PageBreak", &base, ControlFactory<PageBreak>());
  }
  // Tested apart from the class registration above, so a repeated call adds no second class but
  // still enters the control when the control registry lacks it.
  if (const TClassInfo *cls = registry.FindClass("PageBreak"); cls && !WebControlFactory().FindByClass(*cls))
    WebControlFactory().RegisterControl(*cls, nullptr, true, false, dkReports);
  HideProperties("PageBreak", {"Cursor", "Width", "Height", "Left"});
}

} // namespace bravel::controls
