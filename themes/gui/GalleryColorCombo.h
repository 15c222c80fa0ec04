// The colour combo box of dialogs and of the object inspector: an edit
// with the colour's swatch whose drop-down is a colour gallery (the theme's
// colours, or the design galleries of the ribbon that change the selected
// controls) or the plain colour list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "themes/gui/GalleryComboBox.h"
#include "themes/gui/GalleryControllers.h"

namespace bravel::themes::gui {

class TColorComboBox;

// The gallery the colour combo boxes open for the theme's colours: the
// colour pickers' items, a click only setting the picker's colour (no
// control is changed, nothing is previewed).
class TCustomColorPickerController : public TColorPickerController {
public:
  explicit TCustomColorPickerController(TGalleryClock &clock = QtGalleryClock());
  void MouseEnter() override {}
  void PreviewHotItem() override {}
  void RestoreValues() override {}
  void Popup() override { UpdateItems(); }
  // Ignored while the colour changes; a theme item stores its reference.
  void ItemClick(const std::string &key) override;
};

// The combo box. Its text is a colour name ("clRed"), "#" and six hex
// digits, or a theme colour ("Color3"); the edit shows it without "cl",
// the swatch shows its colour. Typed text counts when the edit is left or
// Enter is pressed. Main thread only.
class TGalleryColorComboBox : public TGalleryComboBox {
public:
  explicit TGalleryColorComboBox(QWidget *parent = nullptr);
  ~TGalleryColorComboBox() override;

  // The colour-name tables the text may use (TColorSet bits); a change
  // keeps the colour shown.
  uint8_t ColorSets() const { return FColorSets; }
  void SetColorSets(uint8_t sets);

  // The stored text (FormatColorValue of what was set) and what the edit
  // shows.
  const std::string &Text() const { return FValue; }
  void SetText(const std::string &text);
  std::string ShownText() const;
  int32_t SelectedColor() const;
  void SetSelectedColor(int32_t color);
  // The text as a themed value: "#Theme#Colors.Color3" for "Color3", the
  // colour's number otherwise.
  std::string ColorString() const;
  // The colour shown: a theme colour's value in the galleries' theme (0
  // without one), else SelectedColor.
  int32_t ResolvedColor() const;

  // True: the drop-down is the theme colour gallery; false: the colour list.
  bool UseThemeColors() const { return FUseThemeColors; }
  void SetUseThemeColors(bool on) { FUseThemeColors = on; }
  // Whether the gallery's "No Color" may be chosen.
  bool AllowNoColor() const { return FAllowNoColor; }
  void SetAllowNoColor(bool on) { FAllowNoColor = on; }
  // The object inspector: the drop-down is that ribbon picker, which
  // previews on and changes the selected controls; the body picker writes
  // PROPERTY while it is open. Null: back to the combo's own drop-down.
  void SetDesignPicker(TColorPickerController *picker, std::string property = {});
  TColorPickerController *DesignPicker() const { return FDesignPicker; }

  // Opens the drop-down under the combo box; closes it.
  void DropDown() override;
  void CloseUp() override;
  bool DroppedDown() const override;
  // The colour dialog on the colour; the result is kept when confirmed.
  void PickColor();

  // The colour list drop-down (made when first opened).
  TColorComboBox *ColorList() const { return FList; }

  // The text changed through the combo box (typed and committed, picked,
  // chosen in the dialog); not for SetText.
  std::function<void()> OnChange;
  // Enter in the edit: the text goes to what the combo box edits.
  std::function<void()> OnCommit;
  // The colour dialog; unset: the galleries' (GallerySite().PickColor).
  std::function<bool(int32_t &color)> ColorDialog;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The edit's text taken as the value (leaving it, Enter).
  void CommitEdit();
  void SetTextChanged(const std::string &text);
  void ColorPicked(TColorPickerController &picker);
  void MenuClosed();

  uint8_t FColorSets;
  std::string FValue = "clBlack";
  bool FUseThemeColors = false, FAllowNoColor = true;
  bool FCommitting = false, FSavedNoColor = true, FPressPosted = false;
  TColorComboBox *FList = nullptr;
  TColorPickerController *FDesignPicker = nullptr;
  TColorPickerController *FOpenPicker = nullptr;
  std::string FDesignProperty;
};

// A colour combo box for a dialog: custom, system and web names, white,
// the given drop-down and No Color switch; CHANGED runs when the user
// changes the colour.
TGalleryColorComboBox *CreateGalleryColorComboBox(QWidget *parent, const QRect &bounds, bool allowNoColor,
                                                  std::function<void()> changed, bool useThemeColors);

} // namespace bravel::themes::gui
