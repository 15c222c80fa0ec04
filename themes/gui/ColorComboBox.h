// The plain colour drop-down: a tab per colour-name table and the named
// colours of the chosen table, each with its swatch.
#pragma once

#include <QComboBox>

#include <cstdint>
#include <string>

class QFrame;
class QListWidget;
class QTabBar;

namespace bravel::themes::gui {

// The colour-name tables a colour combo box offers, as bits.
enum TColorSet : uint8_t { csCustomColor = 1, csSystemColor = 2, csWebColor = 4 };

// The object inspector's drop-down for colour properties and the colour
// combo of dialogs without theme colours. The list holds the names of one
// table ("Custom": the standard colours and "None"; "System"; "Web"), "cl"
// before each; its drop-down shows a tab per table of ColorSets. Setting a
// text selects the table and row of the colour it names (a colour name, a
// number or "#RRGGBB"); reading gives "cl" and the selected row's name, or
// nothing without a row. Choosing a row in the drop-down selects it and
// reports it as activated. Main thread only.
class TColorComboBox : public QComboBox {
public:
  explicit TColorComboBox(QWidget *parent = nullptr);

  uint8_t ColorSets() const { return FColorSets; }
  // A change rebuilds the tabs; a shown table that left the sets gives way
  // to the first one in them.
  void SetColorSets(uint8_t sets);
  // 0 custom, 1 system, 2 web.
  int Kind() const { return FKind; }
  void SetKind(int kind);
  // The row selected in the shown table, -1 for none.
  int SelectedRow() const { return currentIndex(); }

  std::string Text() const;
  void SetText(const std::string &text);

  // The drop-down's parts (made when it first shows).
  QTabBar *Tabs() const { return FTabs; }
  QListWidget *List() const { return FList; }

  void showPopup() override;
  void hidePopup() override;

private:
  void Fill();
  void RebuildTabs();
  void ChooseRow(int row);

  uint8_t FColorSets = csCustomColor | csWebColor;
  int FKind = 0;
  QFrame *FPopup = nullptr;
  QTabBar *FTabs = nullptr;
  QListWidget *FList = nullptr;
};

} // namespace bravel::themes::gui
