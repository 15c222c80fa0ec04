// The colour dialogs: the web colour dialog ("Color Picker"), the colour
// wheel ("Color Wheel") and the theme colour editor ("Theme Color Editor").
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QDialog>

#include "themes/ColorModels.h"
#include "themes/ColorWheel.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QTimer;

namespace bravel::themes {
class TColorTheme;
class TThemePartBackup;
}

namespace bravel::themes::gui {

class TAdobeColorBox;
class TGalleryColorComboBox;
class TAdobeVerticalMarker;

// Options of ShowWebColorDialog: bit 1 allows system colours (and keeps the
// web-safe switch under its own key).
inline constexpr int WebColorAllowSystemColors = 2;

// The colour (in and out); true when closed with OK. The custom colours,
// the web-safe switch and the display mode are kept whatever the result.
bool ShowWebColorDialog(int32_t &color, int options, QWidget *parent = nullptr);

class TWebColorDlg : public QDialog {
public:
  TWebColorDlg(QWidget *parent, int options);
  ~TWebColorDlg() override;
  void SetStartColor(int32_t color);
  int32_t Color() const { return FModel.Color(); }
  void LoadSettings();
  void SaveSettings();

private:
  void FromHsb(QWidget *sender);
  void FromColor(QWidget *sender);
  void Refresh(QWidget *except);
  void SetMode(int mode);
  void SetWebSafe(bool webSafe);

  int FOptions;
  TWebColorModel FModel;
  TAdobeColorBox *FField = nullptr;
  TAdobeVerticalMarker *FStrip = nullptr;
  std::array<QLineEdit *, TWebColorModel::FieldCount> FEdits{};
  std::array<QRadioButton *, 6> FModes{};
  QCheckBox *FWebSafe = nullptr;
  QAbstractButton *FPrimary = nullptr, *FSecondary = nullptr;
  bool FRefreshing = false;
};

// True when closed with OK; every change is written into the theme at once
// and Cancel puts the theme back as it was.
bool ShowColorWheel(QWidget *owner, TColorTheme &theme);
bool ShowThemeColorEditor(QWidget *owner, TColorTheme &theme);

class TColorWheelForm : public QDialog {
public:
  TColorWheelForm(QWidget *owner, TColorTheme &theme);
  ~TColorWheelForm() override;

  TColorScheme Scheme() const;
  void SetScheme(int scheme);
  // A pick at a point of the wheel (pixels of the paint box).
  void PickAt(QPoint point);
  void Generate();
  void ToggleAlternative();
  void Apply();
  void EndLoading() { FLoading = false; }
  bool Applied() const { return FApplied; }
  bool Alternative() const { return FAlternative; }
  QWidget *Wheel() const { return FWheel; }
  int BaseAngle() const { return FCursorAngle; }

private:
  friend class TWheelBox;
  void SliderChanged();
  void ShowCursors(int angle);

  TColorTheme &FTheme;
  QWidget *FWheel = nullptr;
  QListWidget *FSchemes = nullptr;
  QSlider *FBrightness = nullptr, *FSaturation = nullptr, *FHue = nullptr;
  std::array<QLabel *, 8> FSwatches{};
  bool FLoading = true, FApplied = false, FAlternative = false, FDragging = false;
  int FCursorAngle = -1;
};

class TColorSchemeGeneratorForm : public QDialog {
public:
  TColorSchemeGeneratorForm(QWidget *owner, TColorTheme &theme);
  ~TColorSchemeGeneratorForm() override;

  void Load();
  void SelectSlot(int slot);
  int SelectedSlot() const { return FSlot; }
  void SetSlotColor(int slot, int32_t color);
  int32_t SlotColor(int slot) const;
  void Apply();
  bool ChangesApplied() const { return FApplied; }
  TAdobeVerticalMarker *Strip(int i) const { return FStrips[size_t(i)]; }
  void StripChanged(TAdobeColorBox &sender);
  void OpenColorWheel();

private:
  void SyncStrips(QWidget *sender);

  TColorTheme &FTheme;
  std::array<TGalleryColorComboBox *, 10> FColors{};
  std::array<int32_t, 10> FValues{};
  std::array<TAdobeVerticalMarker *, 3> FStrips{};
  QLabel *FArrow = nullptr;
  QWidget *FThumbnail = nullptr;
  QTimer *FRefresh = nullptr;
  int FSlot = -1;
  bool FUpdating = true, FApplied = false;
};

// The ten slots' captions, in slot order.
extern const std::array<const char *, 10> ThemeColorSlotNames;

} // namespace bravel::themes::gui
