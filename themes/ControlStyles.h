// Control styles: the style item of one run-time state (its themed values
// and, for controls, its image-effect transformations), the collections of
// them that controls and theme style parts keep, and the older effect items
// of a theme's "Effects" section.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component/Persistent.h"
#include "platform/rtl/StringList.h"
#include "themes/GraphicTransforms.h"
#include "themes/ThemedProperties.h"

namespace bravel::rtl {
class TStream;
}

namespace bravel::themes {

class TDesignTheme;
class TControlEffectEx;

// Stored by name: append, never reorder.
enum TEffectStyle : uint8_t { efsNormal, efsMouseOver, efsMouseDown, efsFocus };
enum TEffectState : uint8_t { eftNone, eftDefault, eftPressed, eftDisabled, eftInvalidState };

// The run-time state name of an effect state and style.
std::string EffectToRuntimeState(TEffectState state, TEffectStyle style);

// The style of one run-time state: its themed values. Owned by its
// collection; main thread only.
class TStyleItem : public component::TCollectionItem {
public:
  TStyleItem();
  ~TStyleItem() override;

  TEffectStyle EffectStyle() const { return FEffectStyle; }
  virtual void SetEffectStyle(TEffectStyle style) { FEffectStyle = style; }
  TEffectState EffectState() const { return FEffectState; }
  void SetEffectState(TEffectState state);
  const std::string &RuntimeState() const { return FRuntimeState; }
  void SetRuntimeState(const std::string &state);
  TStyleThemedProperties &Properties() const { return *FProperties; }

  // A new list of the item's class, owned by the item. The constructor
  // makes the base class's; an item class with its own list class puts
  // CreateProperties' list in place (ReplaceProperties) in its constructor.
  virtual std::unique_ptr<TStyleThemedProperties> CreateProperties();
  virtual TGraphicTransformations *GetTransformations() const { return nullptr; }
  virtual rtl::TStringList *GetRemovedTransforms() const { return nullptr; }
  virtual void AssignStyle(const TStyleItem &item);
  virtual void Assign(const TStyleItem &source);
  bool HasTransformations() const;

  // "SProps", "NSProps", "Properties" of the list, then of its font and
  // icon parts under "Font." and "Icon.".
  void DefineProperties(component::TFiler &filer) override;

protected:
  // Made by the constructor; subclasses with their own list class call
  // ReplaceProperties from theirs.
  void ReplaceProperties(std::unique_ptr<TStyleThemedProperties> properties);
  void KeyChanged();

private:
  TEffectStyle FEffectStyle = efsNormal;
  TEffectState FEffectState = eftNone;
  std::string FRuntimeState;
  std::unique_ptr<TStyleThemedProperties> FProperties;
};

// The style item of one state of a control, with its transformations.
class TControlEffectItem : public TStyleItem {
public:
  TControlEffectItem();
  TGraphicTransformations *GetTransformations() const override { return FTransformations.get(); }
  rtl::TStringList *GetRemovedTransforms() const override { return FRemoved.get(); }
  virtual void TransformationsChanged() {}
  void Assign(const TStyleItem &source) override;
  void ClearTransformations();
  // "RemovedTransforms" when it holds names, then the list's values.
  void DefineProperties(component::TFiler &filer) override;
  // The removed transforms' names as one comma text (their stored form).
  std::string RemovedTransformsText() const { return FRemoved->CommaText(); }
  void SetRemovedTransformsText(const std::string &text) { FRemoved->SetCommaText(text); }

private:
  std::unique_ptr<TGraphicTransformations> FTransformations;
  std::unique_ptr<rtl::TStringList> FRemoved;
};

// A named theme style of one control class in one state.
class TControlStyleItem : public TStyleItem {
public:
  const std::string &ControlClass() const { return FControlClass; }
  void SetControlClass(const std::string &name);
  const std::string &ControlStyle() const { return FControlStyle; }
  void SetControlStyle(const std::string &name);
  bool IsSystem() const { return FIsSystem; }
  void SetIsSystem(bool system) { FIsSystem = system; }
  std::string QualifiedName() const { return FControlClass + "." + FControlStyle; }

  virtual TDesignTheme *GetTheme() const;
  TControlEffectEx *GetEffect(bool create) const;
  TGraphicTransformations *GetTransformations() const override;
  void DeleteEffect() const;
  void Assign(const TStyleItem &source) override;

private:
  std::string FControlClass;
  std::string FControlStyle;
  bool FIsSystem = false;
};

// The style items of one control or of one theme style part. The
// collection's owner is the control or the part.
class TControlStyles : public component::TCollection {
public:
  TControlStyles(component::TPersistent *owner, const component::TClassInfo &itemClass);

  component::TPersistent *GetOwner() const { return FOwner; }
  std::function<void(TControlStyles &)> OnChange;

  TStyleItem *GetItem(int index) const { return static_cast<TStyleItem *>(Items(index)); }
  TStyleItem *AddItem(const std::string &runtimeState = {});
  void DeleteItem(int index);
  void ClearItems();
  void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  // Exact comparison, with case.
  virtual TStyleItem *FindByState(const std::string &state) const;
  void AssignStyles(const TControlStyles &source);
  void WriteToStream(rtl::TStream &stream) const;
  // Reads what WriteToStream wrote; the items are replaced.
  void ReadFromStream(rtl::TStream &stream);
  bool IsEqual(const TControlStyles &other) const;
  // Puts the items in the given order (a permutation of the current one).
  void Reorder(const std::vector<int> &order);

  // Raised by every change of the items or of their identifying texts, for
  // the indexes kept over the collection.
  uint64_t Version() const { return FVersion; }
  void Touch() { ++FVersion; }

private:
  component::TPersistent *FOwner;
  int FUpdateCount = 0;
  uint64_t FVersion = 1;
};

// An effect of the "Effects" section: the transformations alone.
class TControlEffect : public component::TCollectionItem {
public:
  TControlEffect();
  TGraphicTransformations *Transformations() const { return FTransformations.get(); }
  virtual void Assign(const TControlEffect &source);

private:
  std::unique_ptr<TGraphicTransformations> FTransformations;
};

// An effect of a control class, style and run-time state.
class TControlEffectEx : public TControlEffect {
public:
  const std::string &ControlClass() const { return FControlClass; }
  void SetControlClass(const std::string &name) { FControlClass = name; }
  const std::string &ControlStyle() const { return FControlStyle; }
  void SetControlStyle(const std::string &name) { FControlStyle = name; }
  const std::string &RuntimeState() const { return FRuntimeState; }
  void SetRuntimeState(const std::string &state) { FRuntimeState = state; }
  TEffectState EffectState() const { return FEffectState; }
  void SetEffectState(TEffectState state);
  TEffectStyle EffectStyle() const { return FEffectStyle; }
  void SetEffectStyle(TEffectStyle style);
  void Assign(const TControlEffect &source) override;

private:
  std::string FControlClass, FControlStyle, FRuntimeState;
  TEffectState FEffectState = eftNone;
  TEffectStyle FEffectStyle = efsNormal;
};

class TControlEffects : public component::TCollection {
public:
  TControlEffects();
  TControlEffectEx *Effect(int index) const { return static_cast<TControlEffectEx *>(Items(index)); }
  TControlEffectEx *AddEffect(const std::string &controlClass, const std::string &controlStyle,
                              const std::string &runtimeState);
};

// Registers the style, effect and transformation classes and their
// enumerations with the reflection registry. Part of start-up.
void RegisterStyleClasses();

} // namespace bravel::themes
