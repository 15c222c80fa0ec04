// The button, its borderless and part variants, the group rule of buttons
// that stay down, and their form-description nodes.
#pragma once

#include "controls/DFMObject.h"
#include "controls/WebControl.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::controls {

// A control that hears of a pressed button or an opened in-place drop-down
// of its container. The container hands the news to each of its children
// directly (BroadcastButtonPressed).
class TButtonPressedListener {
public:
  virtual ~TButtonPressedListener() = default;
  virtual void ButtonPressed(int groupIndex, TBRControl &sender) = 0;
};

// Hands (groupIndex, sender) to every child of the sender's design parent
// that listens, the sender included.
void BroadcastButtonPressed(TBRControl &sender, int groupIndex);

// The room an icon takes from the caption area, in pixels, per side.
struct TIconOffsets {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// No picture, a centred icon or a picture without size takes none; a left
// or right icon takes its horizontal margin plus the picture's width, a
// top or bottom one its vertical margin plus the picture's height.
TIconOffsets ComputeIconOffsets(bool hasPicture, TAlignment horzAlign, TVerticalAlignment vertAlign, int horzMargin,
                                int vertMargin, int imageWidth, int imageHeight);

// A push button: a bordered box with an optional icon and a caption. A
// button of a group (GroupIndex not 0) may stay down; pressing one releases
// the other down buttons of its group in the same container. Main thread.
class TWebButton : public TWebControl, public TButtonPressedListener {
public:
  explicit TWebButton(component::TComponent *owner);
  ~TWebButton() override;

  TWebIcon *Icon() const { return FIcon.get(); }
  void SetIcon(TWebIcon *value);
  bool Default() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  bool Down() const { return FDown; }
  // True is kept only inside a group.
  void SetDown(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);

  // The picture's size in pixels, for the icon offsets; (0, 0) until the
  // image effect has loaded it.
  // The icon picture's size; without one, the size the project's picture
  // file declares.
  void SetIconImageSize(int width, int height) { FIconImageWidth = width, FIconImageHeight = height; }
  TIconOffsets IconOffsets() const;
  // (0, 0, Width, Height) in internal units, less the border.
  TRect GetInnerRect() const;
  // Where the caption is drawn: the inner rectangle less the icon's room
  // and the padding, in internal units.
  TRect CaptionRect() const;

  void ButtonPressed(int groupIndex, TBRControl &sender) override;
  bool AllowImageEffects() const override { return true; }
  // The designer may edit the caption on the surface.
  bool SupportsInplaceEdit() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  TAlignment GetDefaultAlignment() const override { return TAlignment::taCenter; }
  uint8_t GetStyleStoredBounds() const override { return 2; }
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  std::vector<std::string> GetRuntimeStates() const override;
  // The states offered for this very button: a button outside a group has
  // no down states.
  std::vector<std::string> GetRuntimeStatesOf() const;

private:
  void NotifyGroup();
  std::unique_ptr<TWebIcon> FIcon;
  bool FDefault = false;
  bool FDown = false;
  int FGroupIndex = 0;
  int FIconImageWidth = 0, FIconImageHeight = 0;
  // The size of the icon's picture file when none was given.
  mutable std::string FFileIconName;
  mutable int FFileIconWidth = 0, FFileIconHeight = 0;
};

// The published run-time class of the button.
class Button : public TWebButton {
public:
  using TWebButton::TWebButton;
};

// A button without border or background (the list box's row template).
class TSimpleButton : public TWebButton {
public:
  explicit TSimpleButton(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};

// A button that is a part of a composite control (arrows, drop buttons).
class TPartButton : public TWebButton {
public:
  explicit TPartButton(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};

// Reads a stored Boolean attribute: "True" in any case.
bool AttributeIsTrue(const TDFMObject &node, std::string_view name);
// A stored attribute's text, or fallback when none is stored.
std::string AttributeOr(const TDFMObject &node, std::string_view name, const char *fallback);

// The button's node: SetupButtonAttrs(Default,Down,GroupIndex).
class TButtonObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// The node of a part button: no setup line.
class TPartButtonObject : public TButtonObject {
public:
  bool IsCompositePart() const override { return true; }
  void WriteSetupCode(std::vector<std::string> &, std::string_view) const override {}
};

// Registers the button classes (run-time class Button) and the part
// buttons' hidden properties. Part of start-up; repeating it does nothing.
void RegisterButtonClasses();

} // namespace bravel::controls
