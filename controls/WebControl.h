// The web control layer over the design-time control base: geometry in the
// internal length unit, the HTML border, web containers and composite
// controls made of named parts.
#pragma once

#include "controls/ColorTexts.h"
#include "controls/ControlFont.h"
#include "controls/ControlImageEffect.h"
#include "controls/Container.h"
#include "controls/HTMLBorder.h"
#include "controls/InplaceEditor.h"
#include "platform/component/ClassRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::component {
class TClassInfo;
}

namespace bravel::controls {

// Geometry and border of a web control or container on top of a control
// base (TBRControl or TBRContainer). Left, Top, Width and Height are design
// values in the internal length unit (thousandths of a millimetre) and hide
// the base's pixel accessors; the pixel bounds stay the base's. Every write
// goes through the pixel bounds and the design values are read back from
// them, so each is the internal equivalent of a whole pixel count: Left :=
// 1000 stores 1058 (4 pixels). The border values and the colour are the
// base's themed values (the current style item's).
// Main thread only.
template <class Base> class TUnitGeometry : public Base {
public:
  TUnitGeometry(component::TComponent *owner, int widthPixels, int heightPixels);

  int32_t Left() const { return FUnitLeft; }
  int32_t Top() const { return FUnitTop; }
  int32_t Width() const { return FUnitWidth; }
  int32_t Height() const { return FUnitHeight; }
  virtual void SetLeft(int32_t value);
  void SetTop(int32_t value);
  virtual void SetWidth(int32_t value);
  virtual void SetHeight(int32_t value);
  // Pixels. Nested calls (the base moving the control again inside its own
  // SetBounds) reach the parent container once.
  void SetBounds(int left, int top, int width, int height) override;
  void NotifyParentContainer() override;
  int BoundsUpdateCount() const { return FBoundsUpdateCount; }

  // The border and colour are the control base's themed values; a change
  // of width or sides moves the outer edges.
  void SetBorderWidth(int value) override;
  void SetBorderSides(THTMLBorderSides value) override;
  // True exactly when Color is clNone; writing False changes nothing.
  bool Transparent() const { return this->Color() == clNone; }
  void SetTransparent(bool value);

  // Keeps the content area in place while the border changes; nothing
  // while loading.
  virtual void AdjustForBorderChange(THTMLBorderSides oldSides, int32_t widthDelta);
  void GetMinimumSize(int &width, int &height) const override;

  const std::string &ModuleName() const { return FModuleName; }
  void SetModuleName(const std::string &value) { FModuleName = value; }
  // The handler bound to an event ("OnClick", "OnBeforePrint", ...): the
  // name of a method of the form's code; empty when unbound. Names compare
  // ignoring case.
  std::string EventHandler(std::string_view event) const;
  void SetEventHandler(std::string_view event, const std::string &handler);
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value) { FTabOrder = value; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }
  // What the control does at run time when it is disabled or hidden; the
  // designer shows it either way. The families that publish them say so.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }

protected:
  // The unit bounds follow every pixel change, whichever SetBounds made it.
  void BoundsStored() override { ReadBackUnits(); }
  // Containers give a border change that would leave a negative size 2
  // pixels instead.
  virtual bool ClampsNegativeSize() const { return false; }
  // The border a class starts with, stored without moving the bounds.
  void SetDefaultBorder(THTMLBorderStyle style, int32_t width);

private:
  void ReadBackUnits();
  int32_t FUnitLeft = 0, FUnitTop = 0, FUnitWidth = 0, FUnitHeight = 0;
  int FBoundsUpdateCount = 0;
  std::string FModuleName;
  std::vector<std::pair<std::string, std::string>> FEventHandlers;
  int FTabOrder = 0;
  bool FLocked = false;
  bool FEnabled = true, FVisible = true;
};

extern template class TUnitGeometry<TBRControl>;
extern template class TUnitGeometry<TBRContainer>;

// The image effects of the three families of web controls.
class TWebControlImageEffect : public TBRControlImageEffect {
public:
  using TBRControlImageEffect::TBRControlImageEffect;
};
class TPrettyContainerImageEffect : public TBRControlImageEffect {
public:
  using TBRControlImageEffect::TBRControlImageEffect;
};
// Its picture is the owning container's background image.
class TBRCustomContainerImageEffect : public TBRControlImageEffect {
public:
  using TBRControlImageEffect::TBRControlImageEffect;
  std::string Image() const;
  // Whether any of the four crop margins is above 0.
  bool UsesCropMargins() const;
  // Takes the owner's background image as its picture.
  void SyncImage();
};

// The icon of a web control: a change reloads the control's effect
// picture (unless the control has no effect and the icon no picture) and
// repaints the control; the icon's own OnChange is not fired.
class TWebIcon : public TControlIcon {
public:
  using TControlIcon::TControlIcon;
  void Changed() override;
  void NotifyControl();
};

// Base of the simple web controls (button, edit, label, image, ...): 100 by
// 100 pixels when made.
class TWebControl : public TUnitGeometry<TBRControl> {
public:
  explicit TWebControl(component::TComponent *owner);
  // Whether the designer frames the control; no control of this layer asks.
  virtual bool NeedsDesignFrame() const;
  // Fits the designer's in-place editor over the control, inside its
  // border (and the design frame, when shown and not painting a
  // snapshot), in the colour the background is painted with (clNone gives
  // clWindow), the control's font and its caption. Text controls add
  // alignment, word wrap and their rich text format.
  virtual void PrepareInplaceEditor(TInplaceEditor &editor, bool showBoundingRect) const;
  TBRControlImageEffect *CreateImageEffect() override { return new TWebControlImageEffect(this); }
  const std::vector<std::string> &SpecialBinding() const { return FSpecialBinding; }
  void SetSpecialBinding(const std::vector<std::string> &lines) { FSpecialBinding = lines; }

private:
  std::vector<std::string> FSpecialBinding;
};

// A container with the internal-unit geometry: 150 by 100 pixels when made.
class TBRCoordContainer : public TUnitGeometry<TBRContainer> {
public:
  explicit TBRCoordContainer(component::TComponent *owner);

protected:
  bool ClampsNegativeSize() const override { return true; }
};

// A container that publishes its HTML border and colour.
class THTMLBorderContainer : public TBRCoordContainer {
public:
  using TBRCoordContainer::TBRCoordContainer;
};

// A container that always allows image effects; its border defaults to one
// pixel, single.
class TPrettyContainer : public THTMLBorderContainer {
public:
  explicit TPrettyContainer(component::TComponent *owner);
  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override { return new TPrettyContainerImageEffect(this); }
  // The container's, then a single border of one pixel.
  void SetDefaultThemedValues() override;
};

// Report band types; a control inside no band is in the detail band.
using TBandType = uint8_t;
inline constexpr TBandType btDetail = 12;

// A container that knows report bands and has a background picture.
class TBRCustomContainer : public THTMLBorderContainer {
public:
  explicit TBRCustomContainer(component::TComponent *owner);
  const std::string &BackgndImage() const { return FBackgndImage; }
  // A new picture reaches the image effect (made when the class allows
  // effects).
  void SetBackgndImage(const std::string &value);
  TBRControlImageEffect *CreateImageEffect() override { return new TBRCustomContainerImageEffect(this); }
  // The band the container is in (GetEnclosingBandType); the band control
  // answers its own.
  virtual TBandType GetBandType() const;
  virtual bool IsBand() const { return false; }

private:
  std::string FBackgndImage;
};

// Whether an embedded form or report grows with its content.
enum class TCanGrow : uint8_t { Yes, No, Scroll };

// The placeholder of an embedded form or report (sub-form, sub-report): a
// hatched silver area with its name and the embedded document's.
class TWebSubDocument : public TBRCustomContainer {
public:
  explicit TWebSubDocument(component::TComponent *owner);
  bool AcceptsChildren() const override { return false; }
  void SetName(const std::string &newName) override;
  TCanGrow CanGrow() const { return FCanGrow; }
  // Inside a report Scroll is stored as Yes.
  void SetCanGrow(TCanGrow value);
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  // The embedded item's name; none here.
  virtual std::string GetDocumentName() const { return {}; }
  // "Name (Document)", or "Name (Empty)" without a document.
  std::string PlaceholderText() const;

private:
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = true;
};

// A TBRCustomContainer that is a band.
bool IsBandContainer(const TBRControl &control);
// The band type of the nearest band among the control and its design
// ancestors; btDetail without one.
TBandType GetEnclosingBandType(const TBRControl &control);

// One named part of a composite control: its class, the composite's field
// that holds it (so the part is reachable through the field and the list)
// and its name, which is also the part's ControlID.
struct TPartControlInfo {
  const component::TClassInfo *PartClass = nullptr;
  TBRControl **PartField = nullptr;
  std::string PartName;
};

// A control built of named part controls (an edit and a button, a header
// and day cells) that the user selects and styles as one. The parts are
// its design children; descendants make them in their constructors with
// CreatePart and place them in ArrangeParts. Main thread only.
class TCompositeControl : public TPrettyContainer {
public:
  explicit TCompositeControl(component::TComponent *owner);

  const std::vector<std::unique_ptr<TPartControlInfo>> &Parts() const { return FParts; }
  bool AutoArrangeParts() const { return FAutoArrangeParts; }
  void SetAutoArrangeParts(bool value) { FAutoArrangeParts = value; }
  bool ArrangingParts() const { return FArrangingParts; }

  // A new part of the class owned by the composite's owner, as a design
  // child, with its ControlID set to the name; recorded in Parts when a
  // field is given (which then holds it). Named after its class and a
  // number unless the owner is loading.
  TBRControl *CreatePart(const component::TClassInfo &partClass, TBRControl **field, const std::string &partName);
  // The child whose ControlID is the part name, else a new unrecorded part
  // of the registered class of that name; raises "Class %s not found".
  TBRControl *FindOrCreatePart(const std::string &className, const std::string &partName);
  // The first recorded part of exactly that class, else nullptr.
  TBRControl *FindPartByClass(const component::TClassInfo &partClass) const;
  // The first recorded part that exists and is a popup part.
  TBRControl *GetPopupPart() const;
  // Names every recorded part without a name (class name and a number that
  // no component of the owners bears), inside part composites too.
  void NameParts();
  bool IsPopupShown() const;
  // Places the parts; runs only through the guard, never re-entered.
  void ArrangePartsGuarded();
  virtual void PartDeleting(TBRControl &) {}

  bool ChildrenAreParts() const override { return true; }
  bool DrawsMoveHandle() const override;
  void ChildChanged(TBRControl &child) override;
  void SetBounds(int left, int top, int width, int height) override;
  void Loaded() override;
  // The first recorded part that can be selected at design time.
  TBRControl *GetFirstSelectablePart() const;
  bool HasSelectableParts() const { return true; }

protected:
  virtual void ArrangeParts() = 0;
  // The part a field holds while it is still one of the children; nullptr
  // once it was deleted.
  TBRControl *LivePart(TBRControl *part) const { return part && IndexOfChild(part) >= 0 ? part : nullptr; }

private:
  // After reading: a stored child whose ControlID is a recorded part's name
  // (and of its class) takes the place of the part the constructor made,
  // which is freed; the stream holds the parts, so none exists twice.
  void AdoptStoredParts();
  // The part a record holds while it is still one of the composite's
  // children; a deleted part is not handed out.
  TBRControl *PartOf(const TPartControlInfo &info) const;
  std::vector<std::unique_ptr<TPartControlInfo>> FParts;
  bool FAutoArrangeParts = true;
  bool FArrangingParts = false;
};

// The control's SetBounds with each internal-unit value in whole pixels.
void SetBoundsInUnits(TBRControl &control, int32_t left, int32_t top, int32_t width, int32_t height);
// The colour of the design parent when it is a web container, else the
// default.
TColor GetParentBackgroundColor(const TBRControl &control, TColor defaultColor);
// No control of this layer asks for a design frame.
inline bool DesignFrameNeeded(const TBRControl &, THTMLBorderStyle, int32_t, TColor) { return false; }

// Registers an image-effect class for streams: a stored effect read into a
// control replaces the control's own effect. The new class, for its
// properties; nullptr when it was registered already.
template <class T> component::TClassInfo *RegisterEffectClass(const char *name, const char *base) {
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass(name))
    return nullptr;
  return &registry.Register<T>(name, registry.FindClass(base), [](component::TComponent *owner) -> component::TPersistent * {
    if (auto *control = dynamic_cast<TBRControl *>(owner))
      return control->CreateComponentForReading();
    return new T(owner);
  });
}

// Registers TWebControl, TBRCoordContainer, THTMLBorderContainer,
// TPrettyContainer and TCompositeControl with their properties and the
// border enumerations. Part of start-up; repeating it does nothing.
void RegisterWebControlClasses();
// Publishes BorderStyle, BorderWidth, BorderColor, BorderSides and Color
// for a class of web controls (the base's themed accessors; the setters
// are virtual, so a web control's keeps its content area). They read older
// designs and serve the inspector; the values travel in the control's
// "ControlStyles".
void PublishBorderProperties(component::TClassInfo &cls);

// The events web controls publish, by family. Browser DOM events:
inline constexpr const char *DOMEvents[] = {"OnFocus", "OnBlur", "OnClick", "OnDblClick", "OnMouseDown",
                                            "OnMouseOut", "OnMouseOver", "OnMouseUp"};
// The keyboard and move events some controls add to those.
inline constexpr const char *DOMKeyEvents[] = {"OnMouseMove", "OnKeyDown", "OnKeyUp"};
// Report events: pushing and pulling with link clicks, growing, printing.
inline constexpr const char *PushEvents[] = {"OnBeforePushedOrPulled", "OnAfterPushedOrPulled", "OnHyperlinkClick"};
inline constexpr const char *GrowEvents[] = {"OnBeforeGrowOrShrink", "OnAfterGrowOrShrink"};
inline constexpr const char *PrintEvents[] = {"OnBeforePrint", "OnAfterPrint", "OnPrintStyle"};
// Publishes each named event of a web control or container class (a
// descendant of TUnitGeometry, given as T) as a handler name.
template <class T, size_t N> void PublishEvents(component::TClassInfo &cls, const char *const (&names)[N]) {
  for (const char *name : names) {
    component::TPropertyInfo info;
    info.Name = name;
    info.Kind = component::TPropertyKind::pkMethod;
    info.Get = [name](const component::TPersistent &o) {
      return component::TValue(static_cast<const T &>(o).EventHandler(name));
    };
    info.Set = [name](component::TPersistent &o, const component::TValue &v) {
      static_cast<T &>(o).SetEventHandler(name, std::get<std::string>(v));
    };
    cls.AddProperty(std::move(info));
  }
}

} // namespace bravel::controls
