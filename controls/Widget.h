// The root container of a widget design and the revision a stored widget
// design carries.
#pragma once

#include "controls/Panel.h"
#include "controls/WebControl.h"

#include <string>
#include <string_view>

namespace bravel::controls {

// The root of a widget's design: its children take their names as their
// control ids; `_Revision` rises by one at every save of the widget. Main
// thread.
class TWidgetDesigner : public TPrettyContainer {
public:
  explicit TWidgetDesigner(component::TComponent *owner);
  int Revision() const { return FRevision; }
  void SetRevision(int value) { FRevision = value; }
  // What a save of the widget does to its root.
  void IncrementRevision() { ++FRevision; }
  TCanGrow CanGrow() const { return FCanGrow; }
  void SetCanGrow(TCanGrow value) { FCanGrow = value; }
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  bool ShrinkOnHide() const { return FShrinkOnHide; }
  void SetShrinkOnHide(bool value) { FShrinkOnHide = value; }
  bool AcceptsChildren() const override { return true; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }

private:
  int FRevision = 0;
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = false, FShrinkOnHide = true;
};

// The `_Revision` of the first element whose "brn:class" is exactly
// "TWidgetDesigner" in a widget design stored as XML (root "brn:object");
// 0 without one or when it is no integer. A text that is not XML raises
// the XML reader's error. Integers are read without any locale.
int GetWidgetRevision(std::string_view designXml);

// The widget designer's node: a container that starts a scope of control
// ids; no setup line.
class TWidgetDesignerObject : public TDFMObject {};

// Registers TWidgetDesigner. Part of start-up; repeating it does nothing.
void RegisterWidgetClasses();

} // namespace bravel::controls
