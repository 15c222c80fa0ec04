// The registry of custom controls: controls written as scripts (the
// "*.pas" files of a folder, each class built at run time on
// TBRCustomControl) and the widgets of the open project, each placed
// through a class of its own that derives from TWidgetControl, with the
// widget's current revision. The project registers its widget items; the
// palette, the widget control, the widget updater and the build look them
// up here.
#pragma once

#include "controls/DFMObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::component {
class TClassInfo;
}

namespace bravel::script {
class TScriptEngine;
class TScriptObject;
struct TScriptError;
} // namespace bravel::script

namespace bravel::controls {

class TBRCustomControl;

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
  // A script class's declared properties with their type codes (kept
  // ones, in declaration order; its events are not among them) and type
  // names.
  std::vector<std::pair<std::string, int32_t>> Properties;
  std::vector<std::string> PropertyTypeNames;
  // From the script folder's "Control.info".
  std::string PackageName;
  std::string Publisher;
  std::string Description;
  // What a widget's Register routine named: the captions of the widget's
  // actions and the script methods they run (parallel lists).
  std::vector<std::string> ActionCaptions;
  std::vector<std::string> ActionMethods;
  // The widget code whose Register routine last ran (empty: none yet).
  std::string RegisteredCode;
  // The native library a widget of a package named (RegisterWidgetDll):
  // its full path inside the package's "Dll" folder; empty: none.
  std::string DriverLibrary;
  // The display name, else the class name.
  std::string GetDisplayName() const;
  // A script's unit name: its file name without folder and extension; a
  // package ships its run-time class in a unit of that name. Empty for a
  // widget (its unit is the project's).
  std::string UnitName() const;
  // The files that may hold the class's icon, in the order they are tried:
  // with the folder of its package (installed in the open project; empty
  // otherwise) the script's name with ".ico" in that folder's "Icons",
  // else the script file with ".ico"; then the script file with ".png". A
  // widget (no script path of its own) has only its package's.
  std::vector<std::string> IconFiles(const std::string &packageFolder) const;
  // The first of them that exists; empty when none does.
  std::string FindIconFile(const std::string &packageFolder) const;
  // The folder of the files a script control's pages load: "Resources"
  // beside its script; empty for a widget (no script folder of its own).
  std::string ResourceFolder() const;
};

// The widget designs the manager reads: the stored design (XML) of a
// widget file; false when the project has no such widget or design. The
// program installs it.
using TWidgetDesignReader = std::function<bool(const std::string &file, std::string &designXml)>;
// The same for a widget's design-time code (a Pascal unit named like the
// widget); false when the widget has none.
using TWidgetCodeReader = std::function<bool(const std::string &file, std::string &code)>;

// The process's registry (CustomControlsManager). Main thread only.
class TCustomControlsManager {
public:
  TCustomControlsManager();
  ~TCustomControlsManager();
  // Told once per burst of changes (the environment's robot event).
  std::function<void()> OnChanged;
  // A line for the output panel (script errors, WriteToOutputPanel).
  std::function<void(const std::string &line)> OnOutput;
  // The root of the automation interface scripts reach through
  // GetBravelIDE; nil without one.
  std::function<std::shared_ptr<script::TScriptObject>()> RootObject;
  // The folder of the package of that identifier installed in the open
  // project; empty without a project or such a package. The program
  // installs it.
  std::function<std::string(const std::string &packageID)> PackageFolder;
  // Whether some item of the open project places a control of the class
  // (named without regard to case); without it no class counts as used.
  // The program installs it.
  std::function<bool(const std::string &className)> ClassUsed;
  // Whether the open project's browser programme finds a unit of that
  // name; without it none is found. The program installs it.
  std::function<bool(const std::string &unitName)> UnitFound;
  void SetDesignReader(TWidgetDesignReader reader) { FDesignReader = std::move(reader); }
  void SetCodeReader(TWidgetCodeReader reader) { FCodeReader = std::move(reader); }

  // Nested brackets: the outermost EndUpdate reports a change noted
  // inside once.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Changed();
  void SetCurrentPackage(std::string id) { FCurrentPackage = std::move(id); }
  void ClearCurrentPackage() { FCurrentPackage.clear(); }

  // Runs "RegisterCustomControls" of every "*.pas" under the folder, sub-
  // folders included, except "FileUploader"; a script that fails is
  // reported and the next one taken. True when any file was listed.
  bool LoadFromFolder(const std::string &folder, const std::string &packageID);
  // The registration functions of the file being registered.
  void RegisterCustomControl(const std::string &className, bool offered);
  // Builds and registers a script class of the file on TBRCustomControl;
  // false when the script declares no such class.
  bool RegisterControlClass(const std::string &file, const std::string &className, bool offered);
  // A widget script's registration functions, on the widget being
  // registered; nothing outside a widget's Register routine. An action
  // named by a folder's script goes to the class it registered last.
  void RegisterWidget(const std::string &displayName, bool offered);
  void RegisterWidgetAction(const std::string &caption, const std::string &method);
  // The widget's native library: the file of that name in the "Dll"
  // folder of the widget's package, installed in the open project, when
  // it exists there. A library is never taken from elsewhere (a project's
  // own widget, a name with a folder, a link leading out): that is
  // reported. True when the widget took the library; the engine running
  // Register, and every engine made for the widget afterwards, bind the
  // code's external routines to it.
  bool RegisterWidgetDll(const std::string &libraryName);
  // The captions of the actions the control's class registered (none for
  // a class without a registration).
  std::vector<std::string> GetActionNames(const TBRCustomControl &control) const;
  // Runs the action at that index through the control (its own engine,
  // Self the control); false for an index the class has no action at or
  // a method that is missing or fails (reported).
  bool RunAction(TBRCustomControl &control, int index);

  // The engine of a file's registration (control nullptr) or of one
  // control; made, or recompiled when the file changed, as asked.
  script::TScriptEngine *GetInstanceScripter(TBRCustomControl *control, const std::string &file);
  script::TScriptEngine *GetScripter(const std::string &file) { return GetInstanceScripter(nullptr, file); }
  // The engine for a control of a registered script class; nullptr when
  // the class is not registered.
  script::TScriptEngine *GetScripterFor(TBRCustomControl &control);
  void ReleaseScripters(const std::string &file);
  // Every engine goes (shut-down, before the application object).
  void ReleaseAllScripters();
  // The number of engines kept for a file.
  int ScripterCount(const std::string &file) const;

  void AddInstance(TBRCustomControl *control);
  void RemoveInstance(TBRCustomControl *control);
  bool IsLiveInstance(const TBRCustomControl *control) const;
  // The engines' error handler: "[%s] %s at Line: %d, Char: %d".
  void ScriptError(const std::string &file, const script::TScriptError &error);

  // Registers a widget file: its class (the file's base name, deriving
  // from TWidgetControl) with the control registry (node TWidgetObject,
  // forms), its revision from the widget's design. False, with nothing
  // registered, for a file already registered or a name that is no
  // identifier. A design that is not XML raises the XML reader's error.
  bool RegisterWidgetFile(const std::string &file);
  // The widget's design changed: its revision is read again (a file not
  // registered yet is registered).
  void ReloadWidget(const std::string &file);
  // The widget's code is compiled and its Register routine run the first
  // time it is asked for, and again when the code changed since: the
  // display name, offer and actions come from it. Nothing for a class that
  // is no registered widget or a widget without code; a script that fails
  // is reported and leaves the registration as the project made it.
  void PrepareWidgetScript(std::string_view className);
  // Removes the registration and the class's registry entry.
  void UnregisterScriptFile(const std::string &file);
  void UnregisterClass(const component::TClassInfo &cls);
  // Every widget registration goes (the project closes); the script
  // controls of folders stay.
  void Clear();

  const TCustomControlInfo *FindByClass(const component::TClassInfo &cls) const;
  // Ignoring case.
  const TCustomControlInfo *FindByClassName(std::string_view name) const;
  // Whether a script control of the class is made of its own class at run
  // time: its package ships the script's unit, which UnitFound finds.
  bool HasRunTimeClass(std::string_view className) const;
  // Exactly that file name.
  const TCustomControlInfo *FindByScriptFile(std::string_view file) const;
  std::vector<const TCustomControlInfo *> GetControls() const;
  // Those whose class derives from TWidgetControl.
  std::vector<const TCustomControlInfo *> GetWidgetControls() const;

  // Each registration's script folder followed by ";", in registration
  // order, repeats kept (a widget, without a folder of its own, gives an
  // empty entry); the project's search paths take them.
  std::string GetFolders() const;
  // The file of that name in the first registration's resource folder
  // that holds one, in registration order; empty when none does.
  std::string FindResourceFile(const std::string &name) const;
  // The resource folders the build carries: one per script control (no
  // widget) whose class the open project places and whose folder exists,
  // in registration order, each once.
  std::vector<std::string> UsedResourceFolders() const;

  // The design of a registered widget class; false when there is none.
  bool ReadWidgetDesign(std::string_view className, std::string &designXml) const;

private:
  struct TScripter;
  int32_t ReadRevision(const std::string &file) const;
  // The engine a file keeps for one control (nullptr: its registration's).
  void ReleaseScripterOf(const std::string &file, TBRCustomControl *control);
  // The file's registration engine when it has one (none is made).
  script::TScriptEngine *RegistrationEngine(const std::string &file) const;
  void RegisterWidgetScript(const std::string &file, const std::string &code);
  // The widget's class publishes the properties the compiled code declares
  // for it (built again from them; hidden ones and those no longer
  // declared hidden from the inspector).
  void BuildWidgetProperties(TCustomControlInfo &info, const script::TScriptEngine &engine);
  TCustomControlInfo *RegistrationOf(std::string_view file);
  std::map<std::string, std::vector<std::unique_ptr<TScripter>>> FScripters;
  std::shared_ptr<script::TScriptObject> FGlobalObject;
  std::vector<TBRCustomControl *> FInstances;
  std::string FCurrentFile;
  std::vector<std::unique_ptr<TCustomControlInfo>> FRegistrations;
  TWidgetDesignReader FDesignReader;
  TWidgetCodeReader FCodeReader;
  std::string FCurrentPackage;
  int FUpdateCount = 0;
  bool FChangePending = false;
};
TCustomControlsManager &CustomControlsManager();

// The node of a custom control: one line setting its declared properties,
// Name.SetupCustomControlProps('names','values'), each list joined by the
// grave accent; none when the class declares no property. A script's
// class has no run time of its own: the applications make it as the
// framework's CustomControl, a container of the parts the script made,
// which keeps the values of that line.
class TCustomControlObject : public TDFMObject {
public:
  std::string CodeClassName() const override { return "CustomControl"; }
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// The node of a placed widget: the line of its code's declared properties
// as a custom control's (the declarations stored with the widget when its
// class is not built yet), then Name.SetupWidgetAttrs(CanGrow,CanShrink,
// ShrinkOnHide,Layout).
class TWidgetObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

} // namespace bravel::controls
