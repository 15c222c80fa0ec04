// The plain colour drop-down.
#include "themes/gui/ColorComboBox.h"

#include "controls/ColorTexts.h"
#include "platform/rtl/SysUtils.h"

#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <array>

namespace bravel::themes::gui {

namespace {

// Fills a combo box with the names of one colour table at a time and, on first opening, builds its
// own popup with a tab for each allowed table and a list of rows. FKind picks the table; the tab
// bar, SetText and SetColorSets all change it through SetKind, which refills the items. The popup
// list copies the combo's items in order, so a row number means the same in both. Fill leaves no
// row selected, so a caller that wants one selects it afterwards.
struct TTableTab {
  TColorSet Set;
  controls::TColorTableKind Table;
  const char *Caption;
};
// In kind order: the kind is the index.
constexpr std::array<TTableTab, 3> TableTabs{{{csCustomColor, controls::TColorTableKind::ctStandard, "Custom"},
                                              {csSystemColor, controls::TColorTableKind::ctSystem, "System"},
                                              {csWebColor, controls::TColorTableKind::ctWeb, "Web"}}};

QIcon SwatchIcon(controls::TColor color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // clNone has no colour to show, so its swatch stays transparent inside the black frame.
  if (color != controls::clNone) {
    const uint32_t rgb = controls::ColorToRGB(color);
    // The low byte is red and the third one blue: 0x0080FF gives red 255, green 128, blue 0.
    painter.fillRect(0, 0, 16, 12, QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
  }
  painter.setPen(Qt::black);
  // A one-pixel pen reaches one past the given width and height, so 15 by 11 frames the whole 16
  // by 12 pixmap.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

} // namespace

TColorComboBox::TColorComboBox(QWidget *parent) : QComboBox(parent) {
  setObjectName("ColorComboBox");
  setInsertPolicy(QComboBox::NoInsert);
  setMinimumWidth(120);
  Fill();
}

void TColorComboBox::SetColorSets(uint8_t sets) {
  if (sets == FColorSets)
    return;
  FColorSets = sets;
  // Kind 0 with the new sets 6 moves to kind 1, the first table allowed. With sets 0 nothing
  // matches, and the shown table stays without a tab.
  if (!(FColorSets & TableTabs[size_t(FKind)].Set))
    for (size_t kind = 0; kind < TableTabs.size(); ++kind)
      if (FColorSets & TableTabs[kind].Set) {
        SetKind(int(kind));
        break;
      }
  RebuildTabs();
}

void TColorComboBox::SetKind(int kind) {
  if (kind < 0 || kind >= int(TableTabs.size()) || kind == FKind)
    return;
  FKind = kind;
  Fill();
}

void TColorComboBox::Fill() {
  // Without the blocker, clearing and refilling would report index changes nobody chose.
  const QSignalBlocker blocker(this);
  // Clearing the items and the index also wipes the text of an editable box, so it is kept here
  // and put back below.
  const QString edit = isEditable() ? currentText() : QString();
  clear();
  for (const controls::TNamedColor &entry : controls::ColorTable(TableTabs[size_t(FKind)].Table))
    addItem(SwatchIcon(entry.Value), QString("cl") + entry.Name);
  setCurrentIndex(-1);
  if (isEditable())
    setEditText(edit);
  if (FList) {
    FList->clear();
    for (int row = 0; row < count(); ++row)
      FList->addItem(new QListWidgetItem(itemIcon(row), itemText(row)));
  }
}

void TColorComboBox::RebuildTabs() {
  if (!FTabs)
    return;
  // Removing and adding tabs changes the current one; unblocked, that would reach SetKind and
  // refill the list halfway through.
  const QSignalBlocker blocker(FTabs);
  while (FTabs->count())
    FTabs->removeTab(0);
  for (size_t kind = 0; kind < TableTabs.size(); ++kind)
    if (FColorSets & TableTabs[kind].Set) {
      const int tab = FTabs->addTab(TableTabs[kind].Caption);
      // Tab number and kind differ once a table is left out: sets 5 put Web, kind 2, on tab 1. The
      // tab handler reads the kind from this data.
      FTabs->setTabData(tab, int(kind));
      if (int(kind) == FKind)
        FTabs->setCurrentIndex(tab);
    }
}

std::string TColorComboBox::Text() const {
  const int row = currentIndex();
  return row < 0 ? std::string() : itemText(row).toStdString();
}

void TColorComboBox::SetText(const std::string &text) {
  const std::string trimmed = rtl::Trim(text);
  // A colour name of the sets first; else the colour a number or an HTML
  // text gives, by value.
  int kindFound = -1, rowFound = -1;
  // The break below leaves just the row loop; kindFound ends this one, so the first allowed table
  // that has the name wins.
  for (size_t kind = 0; kind < TableTabs.size() && kindFound < 0; ++kind) {
    if (!(FColorSets & TableTabs[kind].Set))
      continue;
    const auto table = controls::ColorTable(TableTabs[kind].Table);
    for (size_t row = 0; row < table.size(); ++row)
      if (controls::SameColorName(trimmed, table[row].Name)) {
        kindFound = int(kind);
        rowFound = int(row);
        break;
      }
  }
  if (kindFound < 0 && !trimmed.empty()) {
    int64_t number = 0;
    bool known = false;
    controls::TColor color = 0;
    if (trimmed[0] == '#' && controls::IsHtmlColorText(trimmed)) {
      color = controls::HtmlColorToColor(trimmed);
      known = true;
    } else if (rtl::TryStrToInt64(trimmed, number)) {
      color = controls::TColor(number);
      known = true;
    }
    for (size_t kind = 0; known && kind < TableTabs.size() && kindFound < 0; ++kind) {
      if (!(FColorSets & TableTabs[kind].Set))
        continue;
      const auto table = controls::ColorTable(TableTabs[kind].Table);
      for (size_t row = 0; row < table.size(); ++row)
        if (table[row].Value == color) {
          kindFound = int(kind);
          rowFound = int(row);
          break;
        }
    }
  }
  // This comes before the row is set, because a change of table refills the items and drops the
  // selection.
  if (kindFound >= 0)
    SetKind(kindFound);
  RebuildTabs();
  setCurrentIndex(rowFound);
  // A text that names no listed colour stays in an editable box as it was given, untrimmed.
  if (isEditable() && rowFound < 0)
    setEditText(QString::fromStdString(text));
  if (FList)
    FList->setCurrentRow(rowFound);
}

void TColorComboBox::ChooseRow(int row) {
  if (row < 0 || row >= count())
    return;
  // The row is current and the popup hidden before activated goes out, so receivers already read
  // the new text.
  setCurrentIndex(row);
  hidePopup();
  emit activated(row);
}

void TColorComboBox::showPopup() {
  if (!FPopup) {
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName("ColorComboPopup");
    FPopup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FTabs = new QTabBar(FPopup);
    FTabs->setObjectName("ColorComboTabs");
    FTabs->setExpanding(false);
    FList = new QListWidget(FPopup);
    FList->setObjectName("ColorComboList");
    layout->addWidget(FTabs);
    layout->addWidget(FList);
    QObject::connect(FTabs, &QTabBar::currentChanged, this, [this](int tab) {
      if (tab >= 0)
        SetKind(FTabs->tabData(tab).toInt());
    });
    QObject::connect(FList, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem *item) { ChooseRow(FList->row(item)); });
    QObject::connect(FList, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem *item) { ChooseRow(FList->row(item)); });
    RebuildTabs();
    // Fill is needed to copy the items into the new list, but it drops the selection, so the row
    // is saved around it.
    const int row = currentIndex();
    Fill();
    setCurrentIndex(row);
  }
  FList->setCurrentRow(currentIndex());
  FPopup->resize(std::max(width(), 300), 160);
  FPopup->move(mapToGlobal(QPoint(0, height())));
  FPopup->show();
  FList->setFocus();
}

void TColorComboBox::hidePopup() {
  if (FPopup)
    FPopup->hide();
  QComboBox::hidePopup();
}

} // namespace bravel::themes::gui
