// The background editor ("Background"): the application's fill colour,
// texture, glare and picture, written into the project's background at
// every change so that the designers show it at once; OK keeps it, Cancel
// puts back what there was when the dialog opened. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;
class QToolButton;

namespace bravel::project {
class TBackground;
}
namespace bravel::themes::effects {
class TImageEffect;
}

namespace bravel::themes::gui {

class TBackgroundGradientGallery;
class TBackgroundImageGallery;
class TGalleryColorComboBox;
class TGalleryImageComboBox;

// The application background's gradient as the dialog edits it: none (0)
// or the gradient kind (1 to 10) of the effect's gradient, its contrast
// in percent of the background colour's lightness, the band's height and
// whether it runs from the bottom.
struct TBackgroundGradientState {
  int Mode = 0, Contrast = 0, Height = 0;
  bool FromBottom = false;
};
TBackgroundGradientState ReadGradientState(const project::TBackground &background, effects::TImageEffect *effect);

// A track bar, its edit box and two labels holding one value. A typed
// number outside the bar's range moves the bar to its end, and the value
// is what the bar shows; text that is no number counts as 0.
class TTrackbarEx {
public:
  TTrackbarEx(std::function<void()> changed, QLabel *unitLabel, QLabel *captionLabel, QLineEdit *edit,
              QSlider *trackBar);
  void SetRange(int minimum, int maximum);
  int GetValue() const;
  // The absolute value, clamped to the range, shown without a change
  // notice.
  void SetValue(int value);
  void SetEnabled(bool enabled);
  bool Enabled() const;

  QSlider *const TrackBar;
  QLineEdit *const Edit;
  QLabel *const CaptionLabel, *const UnitLabel;

private:
  void SyncFrom(bool fromTrackBar);
  std::function<void()> FChanged;
  bool FSyncing = false;
};

// A texture or glare name as the drop-downs show it: "Wood_Dark" as
// "Wood (Dark)", a name without "_" as it is.
std::string BackgroundImageDisplayName(const std::string &name);

// The dialog on one background (none: it does nothing). The texture and
// glare combo boxes drop down the thumbnails of the "*.png" pictures of
// the system's texture and glare folders (a hovered one shown, put back
// after leaving, a click kept). The gradient combo box drops down the gradient presets
// drawn on the fill colour (a hovered one shown, put back after leaving,
// a click kept) over the application's image effect; its height and
// contrast bars are on while there is a gradient. Without an effect (none
// given) the gradient stays off and only its height is kept.
class TBackgroundForm : public QDialog {
public:
  TBackgroundForm(QWidget *owner, project::TBackground *background);
  ~TBackgroundForm() override;

  // The opening state saved, the controls loaded, the page chosen:
  // "Texture", "Glare" or "Image" (any case), else "Fill Color".
  void Load(const std::string &pageName);
  // Unless loading: the controls into the background, then the enable
  // rules.
  void Changed();
  void Apply();
  // The background as it was when the dialog opened.
  void Restore();
  void SetTexture(const std::string &name);
  void SetGlare(const std::string &name);
  const std::string &TextureName() const { return FTextureName; }
  const std::string &GlareName() const { return FGlareName; }

  // Repaints the designer in front after every write.
  std::function<void()> OnRefresh;
  // Where the texture and glare pictures are listed from (the system's
  // folders unless set before Load).
  std::string TexturesFolder, GlaresFolder;
  // The picture chooser of "..." (in: the edit's text; out: the chosen
  // path); false when nothing was chosen. Tests replace it.
  std::function<bool(std::string &path)> PickImage;
  // The application's image effect, made when create is set; set before
  // Load. Unset or null: no gradient.
  std::function<effects::TImageEffect *(bool create)> Effect;

  QTabWidget *PageControl() const { return FPages; }
  TTrackbarEx &HeightBar() const { return *FHeightBar; }
  TTrackbarEx &ContrastBar() const { return *FContrastBar; }
  TTrackbarEx &TextureTransparencyBar() const { return *FTextureBar; }
  TTrackbarEx &GlareTransparencyBar() const { return *FGlareBar; }
  TGalleryImageComboBox &GradientCombo() const { return *FGradientCombo; }
  TBackgroundGradientGallery &GradientGallery() const { return *FGradientGallery; }
  TGalleryImageComboBox &TextureCombo() const { return *FTextureCombo; }
  TGalleryImageComboBox &GlareCombo() const { return *FGlareCombo; }
  TBackgroundImageGallery &TextureGallery() const { return *FTextureGallery; }
  TBackgroundImageGallery &GlareGallery() const { return *FGlareGallery; }
  TBackgroundGradientState GradientState() const;

private:
  void LoadControls();
  void EnableRules();
  // The chosen picture, small, in its combo box's picture area.
  void ShowImage(bool glare, const std::string &name);

  project::TBackground *FBackground;
  std::unique_ptr<project::TBackground> FSaved;
  std::string FTextureName, FGlareName;
  bool FUpdating = false;
  QTabWidget *FPages = nullptr;
  TGalleryColorComboBox *FFillColorCombo = nullptr;
  TGalleryImageComboBox *FGradientCombo = nullptr;
  std::unique_ptr<TBackgroundGradientGallery> FGradientGallery;
  // The effect when the dialog opened; none when it had none.
  std::unique_ptr<effects::TImageEffect> FSavedEffect;
  std::vector<QImage> FGradientImages;
  TGalleryImageComboBox *FTextureCombo = nullptr, *FGlareCombo = nullptr;
  std::unique_ptr<TBackgroundImageGallery> FTextureGallery, FGlareGallery;
  std::vector<QImage> FTextureImages, FGlareImages;
  QComboBox *FRepeat = nullptr, *FPosX = nullptr, *FPosY = nullptr;
  QLineEdit *FImageEdit = nullptr;
  QLabel *FRepeatLabel = nullptr, *FPosXLabel = nullptr, *FPosYLabel = nullptr;
  std::unique_ptr<TTrackbarEx> FHeightBar, FContrastBar, FTextureBar, FGlareBar;
};

// Runs the dialog on the background; true when closed with OK (the
// background keeps the changes), false after Cancel (the background is
// back as it was). Without a background nothing opens and the answer is
// false.
bool EditBackground(QWidget *owner, const std::string &pageName, project::TBackground *background,
                    std::function<void()> refresh,
                    std::function<effects::TImageEffect *(bool create)> effect = {});

} // namespace bravel::themes::gui
