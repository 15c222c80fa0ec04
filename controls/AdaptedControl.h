// TAdaptedControl, the design-time stand-in for one control of a control
// adapter, and its emitter TAdaptedControlObject.
#pragma once

#include "controls/DFMObject.h"
#include "controls/WebControl.h"

#include <string>
#include <vector>

namespace bravel::controls {

class TControlAdapter;
class TControlDefinition;

// The handler bound to the adapter's event of a name: the name of a method
// of the form's code.
struct TConfigurationEvent {
  std::string Name;
  std::string GenericEvent;
};

// One control of an adapter on the design surface: which adapter and which
// of its controls it is, and its configuration, one "Name:Type=Value" line
// per property the adapter describes. The adapter library draws it
// (controls/gui). Main thread only.
class TAdaptedControl : public TWebControl {
public:
  explicit TAdaptedControl(component::TComponent *owner);

  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  const std::string &AdapterName() const { return FAdapterName; }
  // A new name (case counts) looks the adapter up again and resets the
  // configuration to the definition's defaults.
  void SetAdapterName(const std::string &value);
  const std::string &AdaptedControlName() const { return FAdaptedControlName; }
  void SetAdaptedControlName(const std::string &value);
  const std::vector<std::string> &Configuration() const { return FConfiguration; }
  void SetConfiguration(const std::vector<std::string> &lines) { FConfiguration = lines; }
  // The configuration lines, each ended by CR LF, as the library gets them.
  std::string ConfigurationText() const;
  TControlAdapter *Adapter() const { return FAdapter; }

  virtual void ResolveAdapter();
  virtual void RebuildConfiguration();
  // The adapter's definition of the control; nullptr without one.
  virtual TControlDefinition *GetControlDefinition() const;
  // The class the form's code declares the control as: the definition's
  // ClassName, else the control's own class name.
  std::string CodeClassName() const;
  // The unit the form's code names for the control's class: with an
  // adapter, the definition's ModuleName (even when empty) when the
  // definition exists; otherwise the control's ModuleName.
  std::string GetModuleName() const;

  const std::vector<TConfigurationEvent> &ConfigurationEvents() const { return FConfigurationEvents; }
  // The event whose name equals the name ignoring case; a new one when
  // there is none.
  TConfigurationEvent &FindOrAddConfigurationEvent(const std::string &name);
  const std::string &ConfigurationEvent() const { return FConfigurationEvent; }
  void SetConfigurationEvent(const std::string &handler) { FConfigurationEvent = handler; }

  void Loaded() override;
  // "Configuration" and, while there are configuration events,
  // "ConfigurationEvents": an empty string, "Name=Handler" for each bound
  // event, an empty string.
  void DefineProperties(component::TFiler &filer) override;

private:
  std::string FDataField;
  TControlAdapter *FAdapter = nullptr;
  std::string FAdapterName;
  std::string FAdaptedControlName;
  std::vector<std::string> FConfiguration;
  std::vector<TConfigurationEvent> FConfigurationEvents;
  std::string FConfigurationEvent;
};

// The emitter of adapted controls: one setup line passing the
// configuration ("Name:Value" entries joined by "`", design-only
// properties left out, single quotes doubled). Nodes carry the attributes
// "AdapterName", "AdaptedControlName" and the strings attribute
// "CONFIGURATION.STRINGS".
class TAdaptedControlObject : public TDFMObject {
public:
  // The adapter manager's definition for the node's adapter and control.
  TControlDefinition *GetControlDefinition() const;
  // The run-time class: the definition's ClassName for an "AdaptedControl".
  void ApplyDefinitionClassName();
  // The class the generated code makes the node as: the definition's
  // ClassName, which the adapter's unit declares, for an "AdaptedControl";
  // without adapter or ClassName the registered class.
  std::string CodeClassName() const override;
  std::string BuildConfigurationText() const;
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

inline constexpr TDFMObjectClass AdaptedControlObject = DFMObjectClass<TAdaptedControlObject>("TAdaptedControlObject");

// The published class "AdaptedControl", registered with the reflection
// registry and the control registry (forms only). Part of start-up.
void RegisterAdaptedControl();

} // namespace bravel::controls
