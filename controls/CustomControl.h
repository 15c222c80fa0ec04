// TBRCustomControl: the design-time control whose look and behaviour come
// from a script: a composite control whose parts the script creates and
// arranges, called at fixed moments through its own script engine.
#pragma once

#include "controls/WebControl.h"
#include "platform/script/ScriptEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bravel::controls {

// Owned by its design's root like any control; its script engine belongs
// to the custom controls manager. Main thread.
class TBRCustomControl : public TCompositeControl {
public:
  // A control of a script class (nullptr: the base class itself, which
  // has no script).
  TBRCustomControl(component::TComponent *owner, const component::TClassInfo *scriptClass);
  ~TBRCustomControl() override;

  // The script file's name without folder and extension; empty without a
  // registration.
  std::string ModuleName() const;
  bool IsCustomControl() const { return FIsCustomControl; }
  void SetIsCustomControl(bool value) { FIsCustomControl = value; }
  // "Name:code" per declared property of the registration, joined by ",".
  std::string GetCustomPropsInfo() const;
  // Read from a stream: the names it lists whose values the stream holds.
  void SetCustomPropsInfo(const std::string &value);
  // A stored value of a script property the class no longer publishes
  // (listed in the stored CustomPropsInfo) is skipped.
  void DefineProperties(component::TFiler &filer) override;
  bool DisableMoving() const { return FDisableMoving; }
  void SetDisableMoving(bool value) { FDisableMoving = value; }
  bool DisableSizing() const { return FDisableSizing; }
  void SetDisableSizing(bool value) { FDisableSizing = value; }
  bool HasDefaults() const { return FHasDefaults; }
  // The texts a page holding the control puts into its HTML header.
  const std::string &HTMLHeader() const { return FHTMLHeader; }
  void SetHTMLHeader(const std::string &value) { FHTMLHeader = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }

  // The class's defaults file (the script's folder + class name +
  // ".default", the text form of a stored control) read into the control;
  // false without a registration or a file.
  virtual bool LoadDefaults();
  void LoadPropertiesFromFile(const std::string &fileName);

  // Runs "Class.Routine" in the control's engine with Self bound to the
  // control; nothing (false) without an engine.
  bool RunScript(const std::string &routine, const std::vector<script::TScriptValue> &arguments = {});
  // A property changed: the script hears of it unless the control is
  // loading (the write routines of script properties call it).
  void PropertyChanged(const std::string &name);
  void NotifyPropertyChange(const std::string &name);

  // Makes the objects of the class's declared font and list properties
  // whose slots are still empty (at construction, and when the class is
  // built again with new ones); the control owns them. An edit of one
  // outside the control's script tells the script, as a write does.
  void CreateObjectProperties();

  // The engine now serving the control (the manager gives a new one when
  // it rebuilds the class).
  script::TScriptEngine *Scripter() const { return FScripter; }
  void SetScripter(script::TScriptEngine *engine) { FScripter = engine; }
  // The control's object as scripts see it (Self).
  std::shared_ptr<script::TScriptObject> ScriptObject();

  void Loaded() override;
  void ColorChanged() override;
  void PaddingChanged() override;
  void TextChanged() override;
  // A part is about to go: the script's PartDeleting gets its control
  // object.
  void PartDeleting(TBRControl &part) override;
  std::vector<std::string> GetRuntimeStates() const override { return {}; }
  // The designer shows the action handle of a control whose class
  // registered actions, unless the control is a preview copy.
  bool OffersActions() const override;
  // The base's show operation, then the script's Show.
  void ShowInDesigner() override;
  // A pasted control runs the script's UpdateAfterPlacement.
  void AfterPlacement() override;
  // The script hears of changes of the font and the image effect, also
  // while the control is loading.
  void FontChanged() override;
  void EffectsChanged() override;
  // The designer neither moves nor sizes a control whose DisableMoving or
  // DisableSizing is set.
  bool CanMoveAtDesignTime() const override;
  bool CanResizeAtDesignTime() const override;
  // Inside another script control: that control's owner control (the
  // outermost one); else the control itself.
  TBRControl *GetOwnerControl() override;
  // Its parts' qualified names start with the control's class name.
  bool IsStyleScope() const override { return true; }

protected:
  void ArrangeParts() override;
  // The outermost entry into the script has brought the program up to
  // date and bound Self; descendants bind more of the script's variables.
  virtual void AfterScriptEntry() {}

private:
  script::TScriptEngine *FScripter = nullptr;
  bool FHasDefaults = false;
  bool FIsCustomControl = true;
  bool FDisableMoving = false;
  bool FDisableSizing = false;
  bool FVisible = true;
  std::string FHTMLHeader;
  bool FShowing = false;
  int32_t FNesting = 0;
  std::vector<std::string> FStoredPropNames;
  std::vector<std::unique_ptr<component::TPersistent>> FOwnedObjects;
};

// Registers TBRCustomControl with its published properties and hides its
// bookkeeping ones from the inspector. Part of start-up.
void RegisterCustomControlClass();

// A control as scripts see it: its published properties, ChildCount
// (read-only) and the methods of the automation interface. It refers to
// its control through the custom control that owns it, checked on every
// use: a control that was freed is an error, never a crash.
std::shared_ptr<script::TScriptObject> MakeControlScriptObject(TBRCustomControl &owner, TBRControl &control);

// What the environment's form designers answer for a control of an open
// design, for its script object's Owner, Designer and Modified: the form
// object of the design holding the control (nullptr when no open design
// holds it), selecting the control alone in that design's designer, and
// telling the designer the design changed (both nothing without one).
// Installed by the program's start-up; empty members answer nothing.
struct TControlDesignHooks {
  std::function<std::shared_ptr<script::TScriptObject>(TBRControl &)> Form;
  std::function<void(TBRControl &)> Select;
  std::function<void(TBRControl &)> Modified;
};
void SetControlDesignHooks(TControlDesignHooks hooks);
// The hooks in place.
const TControlDesignHooks &ControlDesignHooks();

// A transformation of a control's image effect read as a gradient: its
// colours as platform colours and its mode, as the gradient renderer
// decodes them. Any kind of transformation answers (its missing values
// read as a gradient's would).
struct TEffectGradient {
  TColor StartColor = 0;
  TColor EndColor = 0;
  int Mode = 0;
};
// Nothing without an image effect (none is made) or without a
// transformation of that name.
std::optional<TEffectGradient> EffectGradient(const TBRControl &control, const std::string &transformName);

} // namespace bravel::controls
