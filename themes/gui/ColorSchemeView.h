// The colour scheme's swatches: every slot of a scheme with its ten state
// colours, laid out in columns, painted over the document's gradient, and
// edited by a click on a swatch. The colour scheme document shows it. Main
// thread.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "foundation/gui/ColorSchemes.h"

namespace bravel::themes::gui {

using foundation::gui::TPaletteColor;

// Places the slots' swatches and names: from (50, 50), one row of 20
// pixels per slot, 23 pixels apart; state 0 at x, 20 wide, state i at
// x + 11 i + 11, 10 wide; the name at x + 130. After every 29 slots a new
// column 375 pixels to the right starts again at y = 50.
void LayOutColorScheme(std::vector<TPaletteColor> &palette);

// The first slot (in slot order) and state whose swatch strictly contains
// the point: a point on a swatch's border line is in none. False when none.
bool FindSchemeSwatch(const std::vector<TPaletteColor> &palette, int x, int y, int &slot, int &state);

// The swatches of one scheme, laid out when the view is made. A click or
// double click on a swatch asks PickColor for its colour; a chosen colour
// is stored in the slot and Changed runs.
class TColorSchemeView : public QWidget {
public:
  TColorSchemeView(foundation::gui::TColorScheme &scheme, QWidget *parent = nullptr);

  // The colour dialog (the web colour dialog unless a caller replaces it):
  // true when a colour was chosen.
  std::function<bool(int32_t &color)> PickColor;
  std::function<void()> Changed;

  // What a click at the point does; true when a colour was stored.
  bool EditAt(int x, int y);
  foundation::gui::TColorScheme &Scheme() const { return FScheme; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  foundation::gui::TColorScheme &FScheme;
};

} // namespace bravel::themes::gui
