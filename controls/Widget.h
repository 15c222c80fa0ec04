// The root container of a widget design and the revision a stored widget
// design carries.
#pragma once

#include "controls/CustomControl.h"
#include "controls/Panel.h"
#include "controls/WebControl.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace bravel::foundation {
class TXMLElement;
}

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
// What a placed widget stands for in a widget design: the XML of its
// "TWidgetDesigner" element, or the whole design when it has none. Raises
// the XML reader's error for a text that is not XML.
std::string WidgetDefinitionXml(std::string_view designXml);

// What a placed widget control asks of the open project and the custom
// controls manager. Without them a widget control loads and stores nothing.
// Main thread.
struct TWidgetServices {
  // The stored design (XML, root "brn:object": a TWidgetDesigner and its
  // controls) of the widget that a control class stands for; false when
  // the class has no registration, item or design.
  std::function<bool(const std::string &className, std::string &designXml)> OpenWidgetStream;
  // Puts the element (the design under that name) into the item data of
  // the document that owns the control.
  std::function<void(const component::TComponent &document, const std::string &elementName,
                     const std::string &designXml)>
      StoreDesign;
};
void SetWidgetServices(TWidgetServices services);

// A placed widget: one control holding the controls of the widget's
// design. Its inner controls come from the widget's design whenever its
// defaults load (and after it is read), so a document stores the control
// without them. Each widget has a class of its own, declared at run time
// (DeclareWidgetClass); the widget's design-time code is its script: each
// placed control runs the routines of the script's class named like the
// widget in an engine of its own, and the class's fields named like inner
// controls refer to them. Main thread.
class TWidgetControl : public TBRCustomControl {
public:
  // A control of a widget's class (nullptr: the base class itself).
  TWidgetControl(component::TComponent *owner, const component::TClassInfo *widgetClass);
  int Revision() const { return FRevision; }
  void SetRevision(int value) { FRevision = value; }
  TCanGrow CanGrow() const { return FCanGrow; }
  void SetCanGrow(TCanGrow value) { FCanGrow = value; }
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  bool ShrinkOnHide() const { return FShrinkOnHide; }
  void SetShrinkOnHide(bool value) { FShrinkOnHide = value; }
  bool IsWidget() const { return true; }
  // The control's class name (the widget's).
  std::string WidgetClassName() const;

  // Replaces the inner controls by those of the widget's design; the
  // control keeps its name and bounds, and the inner controls' event
  // handlers are cleared (they belong to no document). Then the script's
  // Loaded runs. False when the design does not open; a design that is
  // not XML raises the XML reader's error with the control unchanged.
  bool LoadDefaults() override;
  // Copies the widget's design into the owner document's item data under
  // "Widget_" + the class name.
  void StoreDesignInDocument();
  // The designer dropped or pasted the control: the widget's script is
  // made ready (compiled the first time a widget is placed) and its design
  // copied into the document; a pasted one then runs the script's
  // UpdateAfterPlacement.
  void AfterDesignerCreation();
  void AfterPlacement() override;

  bool AcceptsChildren() const override { return false; }
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  // Reads the widget's design under the stored values, then runs the
  // script's Loaded. A design that cannot be read leaves the control as
  // stored, without inner controls, and marks it broken with the reader's
  // message: the rest of the document still opens.
  void Loaded() override;
  // The message of the design that failed to load; empty when the control
  // is whole.
  const std::string &BrokenMessage() const { return FBrokenMessage; }
  // The design's root name is not taken while the defaults load.
  void SetName(const std::string &newName) override;

protected:
  // Every field of the script's class that is named like one of the inner
  // controls (the first found, depth first) refers to it.
  void AfterScriptEntry() override;
  // Not while the design or the stored values are read.
  void ArrangeParts() override;

private:
  bool LoadDesign();
  void ReadDesignUnderStoredValues();
  int FRevision = 0;
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = false, FShrinkOnHide = true;
  bool FLoadingDefaults = false;
  bool FReading = false;
  std::string FBrokenMessage;
  // The inner controls' names in the widget's design, where the document
  // gave them others; looked up only for controls still inside.
  std::map<const TBRControl *, std::string> FDesignNames;
};
// The widget updater's copies of a placed widget control in a document's
// XML: a control of the class made with the owner and read from the
// element, and a control written into the element (UTF-8). Handler names
// travel as the texts they are.
TWidgetControl *CreateWidgetControlFromXml(const component::TClassInfo &cls, component::TComponent *owner,
                                           const foundation::TXMLElement &element);
void WriteWidgetControlToXml(TWidgetControl &control, foundation::TXMLElement &element);

// The class a widget's controls are made of: declared once per name,
// deriving from TWidgetControl.
const component::TClassInfo &DeclareWidgetClass(const std::string &className);

// A widget control's effect may be resized unless the control cannot grow,
// cannot shrink and is justified in neither direction.
bool WidgetIsResizable(TCanGrow canGrow, bool canShrink, THorizontalPlacement horizontal,
                       TVerticalPlacement vertical);

// The widget designer's node: a container that starts a scope of control
// ids; no setup line.
class TWidgetDesignerObject : public TDFMObject {};

// Registers TWidgetDesigner. Part of start-up; repeating it does nothing.
void RegisterWidgetClasses();

} // namespace bravel::controls
