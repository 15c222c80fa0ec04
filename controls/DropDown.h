// The drop-down base (a button part and a popup part that drops out on one
// side), the drop-down control with its split button, and their nodes.
#pragma once

#include "controls/Button.h"
#include "controls/CompositeShape.h"
#include "controls/Panel.h"
#include "controls/StandardGeometry.h"
#include "controls/WebControlTextEffect.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::controls {

// The popup part: a container for the popup's controls.
class TWebDropContainer : public Container {
public:
  explicit TWebDropContainer(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};

// The button part.
class TWebDropButton : public TPartButton {
public:
  explicit TWebDropButton(component::TComponent *owner);
  TAlignment GetDefaultAlignment() const override { return TAlignment::taCenter; }
  void SetDefaultThemedValues() override;
};

// A button part and a popup part. A floating popup lies over the page and
// opens in the designer on demand; an in-place one takes room in the
// layout, opens when selected, and opening it closes the other open
// drop-downs of its container. Main thread.
// The caption of a drop-down follows its alignment and is centred
// vertically.
class TDropDownTextEffect : public TWebControlTextEffect {
public:
  using TWebControlTextEffect::TWebControlTextEffect;
  void FollowControl() override;
};

// The joint outline of a drop-down's button and popup. Its popup
// alignment and floating are the drop-down's (its own values without
// one); the button offset is the split button's pixel width while a
// drop-down shows one. The effect draws the caption itself, so the
// antialiased-text transformation is not painted.
class TDropDownImageEffect : public TCompositeShapeImageEffect {
public:
  explicit TDropDownImageEffect(component::TComponent *owner);
  TDropAlignment DropAlignment() const;
  void SetDropAlignment(TDropAlignment value) { FDropAlignment = value; }
  bool Floating() const;
  void SetFloating(bool value) { FFloating = value; }
  int ButtonOffset() const;
  void SetButtonOffset(int value) { FButtonOffset = value; }
  bool TransformationFilter(const themes::TGraphicTransformation &t) const override;
  // None unless shaped and resizeable; then the effect's own margins.
  TRect GetClientMargins() const override;
  std::unique_ptr<themes::effects::TTextEffect> NewTextEffect() override;

private:
  TDropAlignment FDropAlignment = TDropAlignment::paPopupCenter;
  bool FFloating = true;
  int FButtonOffset = 0;
};

class TCustomDropDown : public TCompositeShapeControl, public TButtonPressedListener {
public:
  explicit TCustomDropDown(component::TComponent *owner);

  bool Dropped() const { return FDropped; }
  void SetDropped(bool value);
  bool Floating() const { return FFloating; }
  void SetFloating(bool value) { FFloating = value; }
  TBRControl *ButtonPart() const { return LivePart(FButtonPart); }
  TBRControl *PopupPart() const { return LivePart(FPopupPart); }

  bool IsPopupOpen() const { return FDropped || IsPopupShown(); }
  // The popup part shows while the drop-down is dropped.
  bool ArePopupPartsShown(const TBRControl *part) const override;
  virtual TPopupPosition GetPopupPosition() const { return TPopupPosition::ppBottom; }
  virtual TDropAlignment GetPopupAlignment() const { return TDropAlignment::paPopupCenter; }
  // "Dropped" for an open floating popup, "Inactive" for a closed in-place
  // one, else empty.
  std::string GetDropStateName() const;
  void UpdateDropState(bool force);
  // The handles an open drop-down offers when restricted (bits 1 to 8),
  // and whether a handle belongs to a floating popup.
  TPositionSet GetResizeHandles(bool restricted) const override;
  bool IsHandleInPopup(uint8_t position) const override;
  // While a floating popup is open, the popup's handles sit on its frame,
  // some moved to another corner; the others on the control's.
  TRect GetHandleRectAt(bool local, uint8_t position) const override;
  bool DropRectIncludesBorder() const override { return true; }
  // While the floating popup is open, dragging the hot handle resizes the
  // popup and the control together (ComputeDropDragRects, both in the
  // parent's pixels); mode 0 answers the popup's rectangle or an empty one
  // when the handle does not move it. Otherwise, and in mode 2, the base
  // behaviour.
  TRect ApplyDragRect(const TRect &rect, int mode) override;
  // Selecting an in-place drop-down opens it.
  void SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) override;
  void ButtonPressed(int groupIndex, TBRControl &sender) override;
  void SetDefaultThemedValues() override;
  bool ShowsRibbonGroup(const std::string &name) const override;
  std::vector<std::string> GetRuntimeStates() const override;
  void Loaded() override;

protected:
  // Makes the button and the popup parts, each named after its class unless
  // a name is given; descendants call it from their constructors.
  void CreateParts(const component::TClassInfo &buttonClass, const component::TClassInfo &popupClass,
                   const std::string &buttonName = {}, const std::string &popupName = {});
  virtual void PlaceButton();
  void PlacePopup();
  void ArrangeParts() override;

private:
  bool FDropped = false;
  bool FFloating = true;
  TBRControl *FButtonPart = nullptr;
  TBRControl *FPopupPart = nullptr;
};

enum class TButtonStyle : uint8_t { bsButton, bsDropDown, bsSplitButton };

// A command the designer offers on a control's context menu.
struct TDesignerVerb {
  std::string Caption;
  std::function<bool()> Enabled;
  std::function<void()> Run;
};

// The arrow part of a drop-down.
class TWebSplitButton : public TPartButton {
public:
  explicit TWebSplitButton(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};

// A button with a caption and an icon that opens a popup container on one
// of its sides; its style adds an arrow. Main thread.
class TWebDropDown : public TCustomDropDown {
public:
  explicit TWebDropDown(component::TComponent *owner);
  // The classes of the three parts and the names they are made under: a
  // menu's are its own.
  struct TPartClasses {
    const char *ButtonClass, *ButtonName, *PopupClass, *PopupName, *SplitClass, *SplitName;
  };
  TWebDropDown(component::TComponent *owner, const TPartClasses &parts);
  TBRControlImageEffect *CreateImageEffect() override;
  // Every style but the plain button has a split button.
  bool ShowsSplitButton() const { return FButtonStyle != TButtonStyle::bsButton; }
  TPopupPosition PopupPosition() const { return FPopupPosition; }
  void SetPopupPosition(TPopupPosition value);
  TDropAlignment PopupAlignment() const { return FPopupAlignment; }
  void SetPopupAlignment(TDropAlignment value);
  TButtonStyle ButtonStyle() const { return FButtonStyle; }
  // "Open" (a floating drop-down whose popup is closed) and "Close" (one
  // whose popup is open).
  std::vector<TDesignerVerb> DesignerVerbs();
  void SetButtonStyle(TButtonStyle value);
  bool DropOnMouseOver() const { return FDropOnMouseOver; }
  void SetDropOnMouseOver(bool value) { FDropOnMouseOver = value; }
  TBRControl *SplitButton() const { return LivePart(FSplitButton); }
  // The split button's size: the content height, its padding plus 16
  // pixels wide; pixels or internal units.
  void GetSplitButtonSize(bool inPixels, int &width, int &height) const;
  // (0, 0, Width, Height) less the border and the padding (internal units).
  TRect GetContentRect() const;
  // The caption is the button part's.
  void SetCaption(const std::string &value) override;
  TPopupPosition GetPopupPosition() const override { return FPopupPosition; }
  TDropAlignment GetPopupAlignment() const override { return FPopupAlignment; }
  void ResetSizeFromStyle() override;

protected:
  void PlaceButton() override;
  void ArrangeParts() override;

private:
  TPopupPosition FPopupPosition = TPopupPosition::ppBottom;
  TDropAlignment FPopupAlignment = TDropAlignment::paPopupNear;
  TButtonStyle FButtonStyle = TButtonStyle::bsDropDown;
  bool FDropOnMouseOver = true;
  TBRControl *FSplitButton = nullptr;
};

class DropDown : public TWebDropDown {
public:
  using TWebDropDown::TWebDropDown;
};
class DropButton : public TWebDropButton {
public:
  using TWebDropButton::TWebDropButton;
  bool FollowsOwnerState() const override { return true; }
};
class DropContainer : public TWebDropContainer {
public:
  using TWebDropContainer::TWebDropContainer;
};
class SplitButton : public TWebSplitButton {
public:
  using TWebSplitButton::TWebSplitButton;
  bool FollowsOwnerState() const override { return true; }
};

// SetupDropDownAttrs(ButtonStyle,DropOnMouseOver,Floating,PopupPosition,
// PopupAlignment).
class TDropDownObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TDropContainerObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};

// Registers the drop-down classes. Part of start-up; repeating it does
// nothing.
void RegisterDropDownClasses();

} // namespace bravel::controls
