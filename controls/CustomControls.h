// The registry of custom controls: the widgets of the open project, each
// placed through a class of its own that derives from TWidgetControl, with
// the widget's current revision. The project registers its widget items; the
// widget control, the widget updater and the build look them up here.
#pragma once

#include "controls/DFMObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::component {
class TClassInfo;
}

namespace bravel::controls {

// One registered control class.
struct TCustomControlInfo {
  // A widget's file: the widget item's name + ".BWG".
  std::string ScriptFile;
  const component::TClassInfo *ControlClass = nullptr;
  int32_t WidgetRevision = 0;
  // The control gallery offers a registration that belongs to no package
  // or is offered.
  bool Offered = false;
  // The package being loaded when the class was registered (empty: none).
  std::string PackageID;
  std::string DisplayName;
  // The display name, else the class name.
  std::string GetDisplayName() const;
};

// The widget designs the manager reads: the stored design (XML) of a
// widget file; false when the project has no such widget or design. The
// program installs it.
using TWidgetDesignReader = std::function<bool(const std::string &file, std::string &designXml)>;

// The process's registry (CustomControlsManager). Main thread only.
class TCustomControlsManager {
public:
  // Told once per burst of changes (the environment's robot event).
  std::function<void()> OnChanged;
  void SetDesignReader(TWidgetDesignReader reader) { FDesignReader = std::move(reader); }

  // Nested brackets: the outermost EndUpdate reports a change noted
  // inside once.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  void SetCurrentPackage(std::string id) { FCurrentPackage = std::move(id); }
  void ClearCurrentPackage() { FCurrentPackage.clear(); }

  // Registers a widget file: its class (the file's base name, deriving
  // from TWidgetControl) with the control registry (node TWidgetObject,
  // forms), its revision from the widget's design. False, with nothing
  // registered, for a file already registered or a name that is no
  // identifier. A design that is not XML raises the XML reader's error.
  bool RegisterWidgetFile(const std::string &file);
  // The widget's design changed: its revision is read again (a file not
  // registered yet is registered).
  void ReloadWidget(const std::string &file);
  // Removes the registration and the class's registry entry.
  void UnregisterScriptFile(const std::string &file);
  void UnregisterClass(const component::TClassInfo &cls);
  // Every registration goes (the project closes).
  void Clear();

  const TCustomControlInfo *FindByClass(const component::TClassInfo &cls) const;
  // Ignoring case.
  const TCustomControlInfo *FindByClassName(std::string_view name) const;
  // Exactly that file name.
  const TCustomControlInfo *FindByScriptFile(std::string_view file) const;
  std::vector<const TCustomControlInfo *> GetControls() const;
  // Those whose class derives from TWidgetControl.
  std::vector<const TCustomControlInfo *> GetWidgetControls() const;

  // The design of a registered widget class; false when there is none.
  bool ReadWidgetDesign(std::string_view className, std::string &designXml) const;

private:
  int32_t ReadRevision(const std::string &file) const;
  std::vector<std::unique_ptr<TCustomControlInfo>> FRegistrations;
  TWidgetDesignReader FDesignReader;
  std::string FCurrentPackage;
  int FUpdateCount = 0;
  bool FChangePending = false;
};
TCustomControlsManager &CustomControlsManager();

// The node of a placed widget: Name.SetupWidgetAttrs(CanGrow,CanShrink,
// ShrinkOnHide,Layout).
class TWidgetObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

} // namespace bravel::controls
