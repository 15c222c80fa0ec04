// The image, the progress bar, the rectangle, the Flash movie placeholder
// and the timer, and their form-description nodes.
#pragma once

#include "controls/DFMObject.h"
#include "controls/StandardGeometry.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::themes {
class TEffectTheme;
namespace raster {
class TBitmap32;
struct TRect;
} // namespace raster
} // namespace bravel::themes

namespace bravel::controls {

// A picture of the project shown at its size or stretched. Main thread.
class TWebImage : public TWebControl {
public:
  explicit TWebImage(component::TComponent *owner);
  ~TWebImage() override;
  TWebIcon *Icon() const { return FIcon.get(); }
  std::string Picture() const { return FIcon->GetPicture(); }
  void SetPicture(const std::string &value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  TStretchMode StretchMode() const { return FStretchMode; }
  void SetStretchMode(TStretchMode value);
  bool Center() const { return FCenter; }
  void SetCenter(bool value) { FCenter = value; }
  bool Bundled() const { return FBundled; }
  void SetBundled(bool value) { FBundled = value; }
  // Bundled and bound to no field.
  bool IsBundled() const { return FBundled && FDataField.empty(); }
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  bool Transparent() const { return Color() == clNone; }

  // The picture's size in pixels, once loaded; (0, 0) without one.
  void SetPictureSize(int width, int height);
  void GetPictureSize(int &width, int &height) const;
  // What the designer does right after making the control: Stretch off.
  void StampOriginalOwner();
  // Proposed pixel size -> the size the picture allows.
  void CanAutoSize(int &newWidth, int &newHeight) const;
  void MeasureAutoSize(bool adjustWidth, bool adjustHeight, int &width, int &height) override;

  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  void Loaded() override;
  // Without a picture and without a colour the image shows nothing of its
  // own: the designer frames it.
  bool NeedsDesignFrame() const override { return Picture().empty() && Color() == clNone; }

private:
  void ApplyAutoSize();
  std::unique_ptr<TWebIcon> FIcon;
  std::string FLastPicture, FDataField;
  bool FStretch = true, FCenter = false, FBundled = false;
  TStretchMode FStretchMode = TStretchMode::smFitXY;
  int FPictureWidth = 0, FPictureHeight = 0;
};
class Image : public TWebImage {
public:
  using TWebImage::TWebImage;
};

// The bar part of a progress bar.
class ProgressBarProgress : public TPrettyContainer {
public:
  explicit ProgressBarProgress(component::TComponent *owner);
  void SetDefaultThemedValues() override;
  TBRControlImageEffect *CreateImageEffect() override;
};
class ProgressBarStatusLabel : public TPartLabelNoEffects {
public:
  using TPartLabelNoEffects::TPartLabelNoEffects;
};

// A filled bar between a minimum and a maximum with a centred percentage.
// Main thread.
class TWebProgressBar : public TCompositeControl {
public:
  explicit TWebProgressBar(component::TComponent *owner);
  int MinPosition() const { return FMinPosition; }
  void SetMinPosition(int value);
  int MaxPosition() const { return FMaxPosition; }
  void SetMaxPosition(int value);
  int Position() const { return FPosition; }
  void SetPosition(int value);
  TBRControl *BarPart() const { return LivePart(FBar); }
  TBRControl *StatusLabel() const { return LivePart(FLabel); }
  uint8_t GetStyleStoredBounds() const override { return 1; }
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;

protected:
  void ArrangeParts() override { Layout(false); }

private:
  void Layout(bool withText);
  int FMinPosition = 0, FMaxPosition = 100, FPosition = 50;
  TBRControl *FBar = nullptr;
  TBRControl *FLabel = nullptr;
};
class ProgressBar : public TWebProgressBar {
public:
  using TWebProgressBar::TWebProgressBar;
};

// A filled, bordered box. Main thread.
class TWebRectangle : public TWebControl {
public:
  explicit TWebRectangle(component::TComponent *owner);
  bool Transparent() const { return Color() == clNone; }
  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  void ResetEffect() override {}
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  bool IsThemedValue(const std::vector<std::pair<std::string, std::string>> &values,
                     std::string_view name) const override;
};
class Rectangle : public TWebRectangle {
public:
  using TWebRectangle::TWebRectangle;
};

enum class TFlashMovieQuality : uint8_t { fmBest, fmHigh, fmAutoHigh, fmMedium, fmAutoLow, fmLow };
enum class TFlashScale : uint8_t { fsShowAll, fsNoBorder, fsExactFit };
enum class TFlashWindowMode : uint8_t { fwWindow, fwOpaque, fwTransparent };

// What new Flash controls store as the player's code base and plug-in
// page: settings of the environment, empty unless set.
struct TFlashPlayerSettings {
  std::string CodeBase;
  std::string PlugInPage;
};
void SetFlashPlayerSettings(TFlashPlayerSettings settings);
const TFlashPlayerSettings &FlashPlayerSettings();

// A Flash movie of the project's resources. The designer paints a
// checkerboard placeholder: no player runs on this platform, so
// RenderInDesigner is kept and stored but starts nothing. Main thread.
class TFlash : public TWebControl {
public:
  explicit TFlash(component::TComponent *owner);
#define BRAVEL_FLASH_TEXT(Name)                                                                                        \
  const std::string &Name() const { return F##Name; }                                                                  \
  void Set##Name(const std::string &v) { F##Name = v; }
  BRAVEL_FLASH_TEXT(ClassID)
  BRAVEL_FLASH_TEXT(CodeBase)
  BRAVEL_FLASH_TEXT(PlugInPage)
  BRAVEL_FLASH_TEXT(Source)
  BRAVEL_FLASH_TEXT(DataField)
  BRAVEL_FLASH_TEXT(FlashVars)
#undef BRAVEL_FLASH_TEXT
#define BRAVEL_FLASH_FLAG(Name)                                                                                        \
  bool Name() const { return F##Name; }                                                                                \
  void Set##Name(bool v) { F##Name = v; }
  BRAVEL_FLASH_FLAG(LiveConnect)
  BRAVEL_FLASH_FLAG(PlayOnLoad)
  BRAVEL_FLASH_FLAG(Loop)
  BRAVEL_FLASH_FLAG(FullMenu)
  BRAVEL_FLASH_FLAG(RenderInDesigner)
#undef BRAVEL_FLASH_FLAG
  TFlashMovieQuality Quality() const { return FQuality; }
  void SetQuality(TFlashMovieQuality value) { FQuality = value; }
  TFlashScale Scale() const { return FScale; }
  void SetScale(TFlashScale value) { FScale = value; }
  TFlashWindowMode Mode() const { return FMode; }
  void SetMode(TFlashWindowMode value) { FMode = value; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }

private:
  std::string FClassID, FCodeBase, FPlugInPage, FSource, FDataField, FFlashVars;
  bool FLiveConnect = true, FPlayOnLoad = true, FLoop = true, FFullMenu = true, FRenderInDesigner = false;
  TFlashMovieQuality FQuality = TFlashMovieQuality::fmHigh;
  TFlashScale FScale = TFlashScale::fsShowAll;
  TFlashWindowMode FMode = TFlashWindowMode::fwOpaque;
};
class Flash : public TFlash {
public:
  using TFlash::TFlash;
};

// A non-visual timer: a small fixed icon in the designer. Main thread.
class TWebTimer : public TBRControl {
public:
  explicit TWebTimer(component::TComponent *owner);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  int64_t Interval() const { return FInterval; }
  void SetInterval(int64_t value) { FInterval = value; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }
  const std::string &OnTimer() const { return FOnTimer; }
  void SetOnTimer(const std::string &value) { FOnTimer = value; }
  // A name that is no valid identifier, or that the owner refuses, leaves
  // the old name; no caption or control id follows it.
  void SetName(const std::string &newName) override;
  bool CaptionFollowsName() const override { return false; }
  bool CanResizeAtDesignTime() const { return false; }
  // A timer stored on the design's surface moves into the band whose
  // extent holds its top (else the first band), at a top relative to it.
  void Loaded() override;

private:
  bool FEnabled = true;
  int64_t FInterval = 1000;
  bool FLocked = false;
  std::string FOnTimer;
};
class Timer : public TWebTimer {
public:
  using TWebTimer::TWebTimer;
};

// SetupImageAttrs('Picture',Stretch,Bundled,StretchMode).
class TImageObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
// SetupProgressBarAttrs(MinPosition,MaxPosition,Position).
class TProgressBarObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TProgressBarPartObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};
// The rectangle writes only the common lines.
class TRectangleObject : public TDFMObject {};
// SetupFlashAttrs('movie?cls=Res'), '' for a source the project cannot
// resolve.
class TFlashObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
// SetupTimerAttrs(Enabled,Interval,'ControlID') and the OnTimer binding.
class TTimerObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers the image, progress bar, rectangle, Flash and timer classes.
// Part of start-up; repeating it does nothing.
void RegisterSimpleControlClasses();

// The effects theme's preview (installed by the start-up as the effect
// themes' thumbnail painter): a sample image of PreviewImageWidth x
// PreviewImageHeight pixels with a thin light-blue border on the window
// colour, wearing the theme's effect of the default button with its corners
// rounded (radius 30) when that effect rounds none, merged centred into the
// rectangle of the bitmap. Main thread.
inline constexpr int PreviewImageWidth = 26;
inline constexpr int PreviewImageHeight = 20;
void PaintEffectThemePreview(themes::TEffectTheme &effects, themes::raster::TBitmap32 &bitmap,
                             const themes::raster::TRect &rect);

} // namespace bravel::controls
