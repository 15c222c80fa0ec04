// The theme font editor ("Theme Editor", tab "Fonts") and the padding
// dialog ("Padding"). Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace bravel::themes {
class TFontTheme;
}

namespace bravel::themes::gui {

// True when closed with OK; changes reach the theme at once and Cancel
// puts it back.
bool ShowThemeFontEditor(QWidget *owner, TFontTheme &theme);

// The four paddings (in and out); true when closed with OK. A side whose
// text is not a number keeps its value.
bool EditPadding(int &left, int &top, int &right, int &bottom, QWidget *parent = nullptr);

// The font list's captions, fonts 0 to 3.
extern const std::array<const char *, 4> ThemeFontNames;

class TThemeFontEditor : public QDialog {
public:
  TThemeFontEditor(QWidget *owner, TFontTheme &theme);
  void SelectFont(int index);
  int SelectedFont() const;
  bool Changed() const { return FChanged; }
  // The family the drop-down shows.
  QString ShownFamily() const;
  void WriteSelected();

private:
  void Load();
  void Change();

  TFontTheme &FTheme;
  QListWidget *FFonts = nullptr;
  QComboBox *FFamily = nullptr;
  std::array<QCheckBox *, 4> FStyles{};
  QLabel *FSample = nullptr;
  bool FLoading = false, FChanged = false;
};

} // namespace bravel::themes::gui
