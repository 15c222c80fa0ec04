// The ribbon's widgets over the ribbon manager's model.
#include "shell/RibbonBar.h"

#include "foundation/gui/MessageDialogs.h"
#include "shell/ActionPictures.h"
#include "shell/Actions.h"
#include "shell/ExceptionDialog.h"
#include "shell/Messages.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonManager.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace bravel::shell {

namespace gui = foundation::gui;

namespace {

constexpr int LargeButtonHeight = 66;
// Combos count towards this number as well as small buttons, so MakeGroup starts a new column at
// the fourth.
constexpr int SmallButtonsPerColumn = 3;
constexpr int LargePictureSize = 32;
constexpr int SmallPictureSize = 16;

// The model keeps its text in std::string and the widgets take QString; fromStdString reads the
// bytes as UTF-8.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// "E&xit" shows as "Exit" on a ribbon button.
std::string WithoutAccelerator(std::string text) {
  // The search goes on one past the erased place, so the character after a marker is kept even
  // when it is itself an ampersand: "Cut && Paste" becomes "Cut & Paste". A lone marker at the end
  // of the text is simply dropped.
  for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
    text.erase(at, 1);
  return text;
}

// Tips are built as rich text, so captions, hints and shortcuts pass through here; a bare "<" or
// "&" in one of them would otherwise be read as markup.
QString Escaped(const std::string &text) { return Q(text).toHtmlEscaped(); }

// A large button's caption on two lines under its picture, broken at the
// blank nearest its middle, so that the button is no wider than its longer
// half.
QString TwoLines(const QString &caption) {
  int best = -1;
  // Distance is measured from half the length. "Save All Files" has 14 characters and blanks at 4
  // and 8; against the middle, 7, these are 3 and 1 away, so it breaks as "Save All" over "Files".
  // On a tie the earlier blank stays, as the comparison is strict.
  for (int at = caption.indexOf(' '); at >= 0; at = caption.indexOf(' ', at + 1))
    if (best < 0 || std::abs(at - caption.size() / 2) < std::abs(best - caption.size() / 2))
      best = at;
  if (best < 0)
    return caption;
  // The blank is replaced and not added to, so the text keeps its length and CutCaptions gets the
  // one-line caption back by turning the line break into a blank.
  QString lines = caption;
  lines[best] = '\n';
  return lines;
}

// The room a button gives its text: its width less the picture beside the
// text and the style's margins.
bool ShowsCut(const QToolButton &button) {
  const QFontMetrics metrics(button.font());
  // The text may be on two lines, so the widest line decides, not the whole text.
  int wanted = 0;
  for (const QString &line : button.text().split('\n'))
    wanted = std::max(wanted, metrics.horizontalAdvance(line));
  // A button 100 pixels wide with a 16 pixel picture beside its text has 100 - 6 - (16 + 4) = 74
  // pixels for the text. A picture above the text takes nothing from the width.
  int room = button.width() - 6;
  if (button.toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button.icon().isNull())
    room -= button.iconSize().width() + 4;
  return wanted > room;
}

} // namespace

// Builds the fixed frame once: the top row, the tab bar, a holder for the groups and the second
// quick access bar. What goes in them comes from the model through Rebuild and is replaced from
// then on. The manager is kept by reference and must outlive the bar.
TRibbonBar::TRibbonBar(TRibbonManager &manager, QWidget *parent) : QWidget(parent), FManager(manager) {
  setObjectName("Ribbon");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);

  auto *top = new QWidget(this);
  auto *topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  FApplicationMenuButton = new QToolButton(top);
  FApplicationMenuButton->setObjectName("ApplicationMenu");
  FApplicationMenuButton->setText("File");
  FApplicationMenuButton->setPopupMode(QToolButton::InstantPopup);
  auto *menu = new QMenu(FApplicationMenuButton);
  menu->setObjectName("ApplicationMenuPopup");
  FApplicationMenuButton->setMenu(menu);
  // The application menu is filled afresh at each opening, so its entries are made from the
  // actions as they stand at that moment.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    // Clearing the menu deletes the entries it owns, which leaves null pointers in the list. Those
    // go here, along with any entry still belonging to this menu, before FillMenu adds the new
    // ones; entries of other menus stay.
    FMenuActions.erase(std::remove_if(FMenuActions.begin(), FMenuActions.end(),
                                      [menu](const auto &entry) { return !entry.first || entry.first->parent() == menu; }),
                       FMenuActions.end());
    std::vector<TRibbonItem> items;
    for (const char *name : {"ACT_NewPalvoProject", "ACT_NewPackageProject", "ACT_Open", "ACT_Save", "ACT_SaveAll",
                             "ACT_Close", "ACT_CloseAll", "", "ACT_EnvironmentOptions", "", "ACT_Exit"}) {
      TRibbonItem item;
      if (!*name) {
        item.Kind = TRibbonItemKind::Separator;
      } else {
        item.Name = item.Action = name;
        // A caption of its own takes the place of the action's caption. It also means FillMenu
        // sets no "actionCaption" property, so UpdateActions does not overwrite the text later.
        if (item.Action == "ACT_NewPalvoProject")
          item.Caption = "New Project";
      }
      items.push_back(item);
    }
    FillMenu(*menu, items);
    // The callback runs after the standard entries are in, so what it appends lands below them,
    // and before UpdateActions, which then sets the state of the listed entries before the menu
    // shows.
    if (OnApplicationMenu)
      OnApplicationMenu(*menu);
    UpdateActions();
  });
  topLayout->addWidget(FApplicationMenuButton);
  FApplicationButton2 = new QToolButton(top);
  FApplicationButton2->setObjectName("ApplicationButton2");
  FApplicationButton2->setText("Run");
  topLayout->addWidget(FApplicationButton2);
  FQuickAbove = new QWidget(top);
  FQuickAbove->setObjectName("QuickAccessAbove");
  new QHBoxLayout(FQuickAbove);
  FQuickAbove->layout()->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(FQuickAbove);
  topLayout->addStretch(1);
  layout->addWidget(top);

  FTabs = new QTabBar(this);
  FTabs->setObjectName("RibbonTabs");
  FTabs->setDrawBase(true);
  FTabs->setExpanding(false);
  // The tab bar numbers the visible tabs only, so its index goes through FTabIndexes to reach the
  // model's. With three tabs and the middle one hidden, FTabIndexes is {0, 2}, and a click on the
  // second tab makes model tab 2 active.
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (FRebuilding || index < 0 || static_cast<size_t>(index) >= FTabIndexes.size() || !FManager.Ribbon())
      return;
    FManager.Ribbon()->ActiveTab = FTabIndexes[static_cast<size_t>(index)];
    RebuildGroups();
  });
  layout->addWidget(FTabs);

  auto *holder = new QWidget(this);
  holder->setObjectName("RibbonGroupsHolder");
  FGroupsLayout = new QVBoxLayout(holder);
  FGroupsLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(holder);

  FQuickBelow = new QWidget(this);
  FQuickBelow->setObjectName("QuickAccessBelow");
  new QHBoxLayout(FQuickBelow);
  FQuickBelow->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FQuickBelow);
  // This must stay last: Rebuild uses the tab bar, the groups layout and both quick access bars
  // made above.
  Rebuild();
}

// Empties the lists of controls made for the groups, so that updates and lookups do not reach
// widgets that are waiting to be deleted. Menu entries are not dropped here; UpdateActions removes
// them once their pointers turn null.
void TRibbonBar::ForgetControls() {
  FActionButtons.clear();
  FItemButtons.clear();
  FCombos.clear();
  FBoxes.clear();
  FFilterEdit = nullptr;
}

// Brings the whole bar in line with the model: tabs first, then the active tab's groups, then
// quick access. Without a ribbon it leaves an empty bar.
void TRibbonBar::Rebuild() {
  ++FRebuildCount;
  FRebuilding = true;
  // Removing and adding tabs changes the current tab. If those changes were signalled, the handler
  // would write them to the model's ActiveTab and the user's choice would be lost.
  FTabs->blockSignals(true);
  while (FTabs->count() > 0)
    FTabs->removeTab(0);
  FTabIndexes.clear();
  if (TRibbon *ribbon = FManager.Ribbon()) {
    for (size_t i = 0; i < ribbon->Tabs.size(); ++i) {
      if (!ribbon->Tabs[i].Visible)
        continue;
      // The model index is stored in step with addTab, so that entry n of FTabIndexes belongs to
      // tab n of the tab bar. A hidden tab enters neither.
      FTabIndexes.push_back(static_cast<int>(i));
      FTabs->addTab(Q(ribbon->Tabs[i].Caption));
      if (ribbon->ActiveTab == static_cast<int>(i))
        FTabs->setCurrentIndex(FTabs->count() - 1);
    }
  }
  FTabs->blockSignals(false);
  FRebuilding = false;
  // The groups come before quick access: MakeGroups clears the button lists, and quick access
  // buttons entered earlier would be dropped from them.
  RebuildGroups();
  RebuildQuickAccess();
}

void TRibbonBar::RebuildGroups() {
  // Compact only when the groups as they are would not fit the ribbon; then
  // as many of the last groups collapse as it takes.
  MakeGroups(false, 0);
  // The width is taken from the full layout, before anything shrinks. resizeEvent compares against
  // it later, so it must not be taken from a compact pass.
  FFullWidth = FGroups->sizeHint().width();
  // The 4 pixels are the left and right margins, 2 each, of the bar's own layout. While the bar is
  // hidden its width says nothing useful, so it then stays with the full layout.
  FCompact = isVisible() && FFullWidth > width() - 4;
  if (FCompact) {
    TRibbon *ribbon = FManager.Ribbon();
    int groups = 0;
    if (ribbon && ribbon->ActiveTab >= 0 && static_cast<size_t>(ribbon->ActiveTab) < ribbon->Tabs.size())
      groups = int(ribbon->Tabs[static_cast<size_t>(ribbon->ActiveTab)].Groups.size());
    // Each pass builds the groups again and measures them. With 796 pixels of room and passes of
    // 850 and 780 pixels, it stops at the second, with one group collapsed. If no pass fits, the
    // last one stays, with as many groups collapsed as can be.
    for (int collapsed = 0; collapsed <= groups; ++collapsed) {
      MakeGroups(true, collapsed);
      if (FGroups->sizeHint().width() <= width() - 4)
        break;
    }
  }
  // The passes make controls without their current state; one update at the end sets it on those
  // that remain.
  UpdateActions();
}

void TRibbonBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Building the groups is costly, so a resize does it only when the answer to "do the full groups
  // fit?" differs from the layout in use. Before the first Rebuild there is no width to compare
  // with.
  if (FGroups && FRebuildCount > 0 && (FFullWidth > width() - 4) != FCompact)
    RebuildGroups();
}

// Replaces the groups widget with a new one for the active tab. With compact set, large buttons
// are drawn small and spacing shrinks; collapsed is the number of groups to turn into drop-downs,
// and a number higher than the groups that can collapse does no harm.
void TRibbonBar::MakeGroups(bool compact, int collapsed) {
  // A click may have started this rebuild: the old widgets go later.
  if (FGroups) {
    FGroups->hide();
    // Until it is deleted the old widget would still count in the layout, so it is taken out at
    // once.
    FGroupsLayout->removeWidget(FGroups);
    FGroups->deleteLater();
  }
  // The lists are emptied after the old widget is put aside and before new controls are made, as
  // MakeGroup and MakeButton add to them while building.
  ForgetControls();
  FGroups = new QWidget(FGroupsLayout->parentWidget());
  FGroups->setObjectName("RibbonGroups");
  auto *row = new QHBoxLayout(FGroups);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(compact ? 2 : 4);
  TRibbon *ribbon = FManager.Ribbon();
  if (ribbon && ribbon->ActiveTab >= 0 && static_cast<size_t>(ribbon->ActiveTab) < ribbon->Tabs.size()) {
    // A group with an edit or a combo stays open, as these cannot be worked from a menu entry.
    const auto hasEdit = [](const TRibbonToolbar &toolbar) {
      return std::any_of(toolbar.Items.begin(), toolbar.Items.end(),
                         [](const TRibbonItem &item) {
                           return item.Kind == TRibbonItemKind::Edit || item.Kind == TRibbonItemKind::Combo;
                         });
    };
    // Groups without a toolbar, or with a hidden one, are left out first, so the count of
    // collapsed groups is spent on groups that take up room.
    std::vector<const TRibbonToolbar *> shown;
    for (const TRibbonGroup &group : ribbon->Tabs[static_cast<size_t>(ribbon->ActiveTab)].Groups)
      if (group.Toolbar && group.Toolbar->Visible)
        shown.push_back(group.Toolbar);
    // The groups that collapse: the last ones that can, right to left.
    std::vector<bool> collapse(shown.size(), false);
    // With groups A, B and C, where B holds an edit, a count of 2 collapses C, passes over B
    // without using up the count, and collapses A.
    for (size_t i = shown.size(); i-- > 0 && collapsed > 0;)
      if (!hasEdit(*shown[i])) {
        collapse[i] = true;
        --collapsed;
      }
    for (size_t i = 0; i < shown.size(); ++i)
      row->addWidget(collapse[i] ? MakeCollapsedGroup(*shown[i], FGroups) : MakeGroup(*shown[i], FGroups, compact));
  }
  // The stretch takes the spare width, which keeps the groups together at the left.
  row->addStretch(1);
  FGroups->setVisible(!ribbon || ribbon->ShowTabGroups);
  FGroupsLayout->addWidget(FGroups);
}

QWidget *TRibbonBar::MakeCollapsedGroup(const TRibbonToolbar &toolbar, QWidget *parent) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(Q(toolbar.Name));
  // GroupCaptions and CutCaptions read this property, so a collapsed group has to carry it just as
  // an open one does.
  frame->setProperty("caption", Q(toolbar.Caption));
  frame->setProperty("collapsed", true);
  frame->setFrameShape(QFrame::StyledPanel);
  auto *outer = new QVBoxLayout(frame);
  outer->setContentsMargins(3, 2, 3, 1);
  outer->setSpacing(1);
  auto *button = new QToolButton(frame);
  button->setObjectName(Q(toolbar.Name) + "Collapsed");
  button->setText(TwoLines(Q(toolbar.Caption)));
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(LargePictureSize, LargePictureSize));
  button->setMinimumHeight(LargeButtonHeight);
  // The picture of the group's first item that has one.
  for (const TRibbonItem &item : toolbar.Items)
    if (QIcon icon = ActionPicture(item.Action.empty() ? item.Name : item.Action); !icon.isNull()) {
      button->setIcon(icon);
      break;
    }
  // The menu belongs to the button and goes with it when the groups are rebuilt; the guarded
  // pointers to its entries then turn null.
  auto *menu = new QMenu(button);
  menu->setObjectName(Q(toolbar.Name) + "Popup");
  std::vector<TRibbonItem> items;
  for (const TRibbonItem &item : toolbar.Items)
    if (item.Kind != TRibbonItemKind::Edit)
      items.push_back(item);
  // The entries are made now and not at opening, so ItemState and ClickItem can find them by name
  // while the menu is closed.
  FillMenu(*menu, items);
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  button->setMenu(menu);
  outer->addWidget(button, 1, Qt::AlignHCenter);
  auto *caption = new QLabel(Q(toolbar.Caption), frame);
  caption->setObjectName("GroupCaption");
  caption->setAlignment(Qt::AlignHCenter);
  caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 4);
  outer->addWidget(caption);
  return frame;
}

// Fills the bar above the tabs or the one below the groups, as the model says, and empties both
// first, since the setting may have moved the buttons from one to the other.
void TRibbonBar::RebuildQuickAccess() {
  TRibbon *ribbon = FManager.Ribbon();
  const bool above = !ribbon || ribbon->QuickAccessAbove;
  for (QWidget *bar : {FQuickAbove, FQuickBelow}) {
    for (QWidget *child : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
      // The old buttons are deleted later, so their pointers are not null yet. They are taken out
      // of the list now, or the update at the end would still treat them as live.
      FActionButtons.erase(std::remove_if(FActionButtons.begin(), FActionButtons.end(),
                                          [child](const auto &entry) { return entry.first.data() == child; }),
                           FActionButtons.end());
      child->hide();
      child->deleteLater();
    }
  }
  QWidget *bar = above ? FQuickAbove : FQuickBelow;
  // An empty bar below is hidden, so that it takes no height from the window.
  FQuickBelow->setVisible(!above && ribbon && !ribbon->QuickAccess.empty());
  if (!ribbon)
    return;
  for (const TRibbonItem &item : ribbon->QuickAccess) {
    QToolButton *button = MakeButton(item, bar);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setProperty("quickAccess", true);
    bar->layout()->addWidget(button);
  }
  UpdateActions();
}

QWidget *TRibbonBar::MakeGroup(const TRibbonToolbar &toolbar, QWidget *parent, bool compact) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(Q(toolbar.Name));
  frame->setProperty("caption", Q(toolbar.Caption));
  frame->setFrameShape(QFrame::StyledPanel);
  auto *outer = new QVBoxLayout(frame);
  outer->setContentsMargins(3, 2, 3, 1);
  outer->setSpacing(1);
  auto *items = new QHBoxLayout();
  items->setSpacing(2);
  outer->addLayout(items, 1);
  QVBoxLayout *column = nullptr;
  int inColumn = 0;
  // Closes the column being filled; the stretch pushes its controls to the top. The next small
  // control then opens a new column, so five small buttons in a row make columns of three and two.
  const auto endColumn = [&] {
    if (column)
      column->addStretch(1);
    column = nullptr;
    inColumn = 0;
  };
  for (const TRibbonItem &item : toolbar.Items) {
    if (item.Kind == TRibbonItemKind::Edit) {
      endColumn();
      auto *edit = new QLineEdit(frame);
      edit->setObjectName(Q(item.Name));
      edit->setPlaceholderText(Q(item.Caption));
      edit->setMinimumWidth(compact ? 110 : 140);
      // Without a project view to filter, the edit says so instead of
      // taking text that goes nowhere.
      edit->setEnabled(static_cast<bool>(OnFilterText));
      if (!OnFilterText)
        edit->setToolTip(Q(ComesLaterText(item.Caption, item.Name)));
      connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (OnFilterText)
          OnFilterText(text.toStdString());
      });
      // One edit is remembered. Should a tab hold several, it is the last one made.
      FFilterEdit = edit;
      items->addWidget(edit, 1, Qt::AlignVCenter);
      continue;
    }
    // A separator has no widget here and does not end the column; it shows only when the group is
    // a drop-down.
    if (item.Kind == TRibbonItemKind::Separator)
      continue;
    if (item.Kind == TRibbonItemKind::Combo) {
      if (!column || inColumn == SmallButtonsPerColumn) {
        endColumn();
        column = new QVBoxLayout();
        column->setSpacing(0);
        items->addLayout(column);
      }
      column->addWidget(MakeCombo(item, frame, compact));
      ++inColumn;
      continue;
    }
    QToolButton *button = MakeButton(item, frame);
    // Compact, a large button is drawn as a small one.
    if ((item.Large || item.Kind == TRibbonItemKind::Gallery) && !compact) {
      // A large button stands alone beside the columns, so small buttons after it start a new
      // column and do not continue the one before it.
      endColumn();
      button->setIconSize(QSize(LargePictureSize, LargePictureSize));
      button->setText(TwoLines(button->text()));
      button->setMinimumHeight(LargeButtonHeight);
      // UpdateActions looks at this style to decide whether a changed caption has to be broken on
      // two lines again.
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      items->addWidget(button);
      continue;
    }
    if (!column || inColumn == SmallButtonsPerColumn) {
      endColumn();
      column = new QVBoxLayout();
      column->setSpacing(0);
      items->addLayout(column);
    }
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(SmallPictureSize, SmallPictureSize));
    // Expanding sideways gives the buttons of one column the same width, whatever their captions.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(button);
    ++inColumn;
  }
  endColumn();
  auto *caption = new QLabel(Q(toolbar.Caption), frame);
  caption->setObjectName("GroupCaption");
  caption->setAlignment(Qt::AlignHCenter);
  // The group is never narrower than its caption.
  caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 4);
  outer->addWidget(caption);
  return frame;
}

// Makes the control of a combo item: the box a registered maker supplies for that name, or else a
// plain editable combo. They go in separate lists, as UpdateActions refreshes a supplied box
// through its Show function and fills a plain combo itself.
QWidget *TRibbonBar::MakeCombo(const TRibbonItem &item, QWidget *parent, bool compact) {
  if (const auto made = FComboBoxes.find(item.Name); made != FComboBoxes.end() && made->second.Make) {
    // The handler is looked up by name when text arrives, so it may be registered or replaced
    // after the box is made. The name is captured by value, as the callback outlives this call.
    QWidget *box = made->second.Make(parent, [this, name = item.Name](const std::string &text) {
      if (const auto handler = FComboHandlers.find(name); handler != FComboHandlers.end())
        handler->second(text);
    });
    box->setObjectName(Q(item.Name));
    box->setMinimumWidth(compact ? 50 : 70);
    box->setToolTip(Q(TipOf(item)));
    FBoxes.emplace_back(box, item);
    return box;
  }
  auto *combo = new QComboBox(parent);
  combo->setObjectName(Q(item.Name));
  combo->setEditable(true);
  // Typed text is not added to the list, so the list stays as UpdateActions filled it and does not
  // look changed at the next update.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const TRibbonItem &entry : item.Items)
    combo->addItem(Q(entry.Caption));
  // Adding the first entry to an empty combo selects it, which would show it as if chosen; the
  // edit starts blank instead.
  combo->setEditText({});
  combo->setMinimumWidth(compact ? 50 : 70);
  combo->setToolTip(Q(TipOf(item)));
  // This signal comes from the user's choice and not from text set in code, so UpdateActions can
  // write the current value without calling the handler.
  connect(combo, &QComboBox::textActivated, this, [this, name = item.Name](const QString &text) {
    if (const auto handler = FComboHandlers.find(name); handler != FComboHandlers.end())
      handler->second(text.toStdString());
  });
  FCombos.emplace_back(combo, item);
  return combo;
}

// The item's own caption comes first, then its action's caption without the marker, then its name.
// "ACT_SaveAll" without a caption or a known action shows as "SaveAll".
std::string TRibbonBar::CaptionOf(const TRibbonItem &item) const {
  if (!item.Caption.empty())
    return item.Caption;
  if (TAction *action = item.Action.empty() ? nullptr : RibbonActions().FindAction(item.Action))
    return WithoutAccelerator(action->Caption);
  // An action the module does not have yet shows its name.
  return item.Name.rfind("ACT_", 0) == 0 ? item.Name.substr(4) : item.Name;
}

std::string TRibbonBar::TipOf(const TRibbonItem &item, bool later) const {
  TAction *action = item.Action.empty() ? nullptr : RibbonActions().FindAction(item.Action);
  const std::string title = CaptionOf(item);
  std::string body;
  // The hint is shown only if it adds something: one that equals the caption, with or without the
  // marker, would repeat the bold title.
  if (action && action->Hint != action->Caption && WithoutAccelerator(action->Hint) != title)
    body = action->Hint;
  std::string shortcut = action ? RibbonActions().GetShortcutText(*action) : std::string();
  QString tip = "<b>" + Escaped(title) + "</b>";
  if (!shortcut.empty())
    tip += " (" + Escaped(shortcut) + ")";
  if (!body.empty())
    tip += "<br>" + Escaped(body);
  if (later)
    tip += "<br><i>" + Escaped(ComesLaterText(title, item.Action.empty() ? item.Name : item.Action)) + "</i>";
  tip += "<hr>" + Escaped(messages::TipsFooter);
  return tip.toStdString();
}

// Makes a button and enters it in the list that keeps it up to date: FActionButtons if it names an
// action, FItemButtons if it has only a name of its own. The caller sets the style and picture
// size.
QToolButton *TRibbonBar::MakeButton(const TRibbonItem &item, QWidget *parent) {
  auto *button = new QToolButton(parent);
  // ItemState, ItemDown and ClickItem find controls by this object name, and FillMenu names its
  // entries by the same rule.
  button->setObjectName(Q(item.Action.empty() ? item.Name : item.Action));
  button->setText(Q(CaptionOf(item)));
  button->setToolTip(Q(TipOf(item)));
  button->setIcon(ActionPicture(item.Action.empty() ? item.Name : item.Action));
  button->setAutoRaise(true);
  if (item.Kind == TRibbonItemKind::SubMenu || item.Kind == TRibbonItemKind::Gallery) {
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(Q(item.Name) + "Popup");
    button->setMenu(menu);
    if (item.Kind == TRibbonItemKind::SubMenu) {
      FillMenu(*menu, item.Items);
      // The colour-scheme editor is an advanced-mode command.
      connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    } else {
      const std::string name = item.Name;
      // A gallery is filled at each opening, so its filler may be registered after the button is
      // made and may give other entries each time. Without a filler, one disabled entry says so.
      connect(menu, &QMenu::aboutToShow, this, [this, menu, name] {
        menu->clear();
        auto filler = FGalleries.find(name);
        if (filler != FGalleries.end() && filler->second) {
          filler->second(*menu);
          return;
        }
        menu->addAction(Q(ComesLaterText(name, name)))->setEnabled(false);
      });
      // Galleries are listed so that UpdateActions can disable one that has no filler. A submenu
      // button is not listed, as its entries have states of their own.
      FItemButtons.emplace_back(button, item);
    }
    return button;
  }
  // The click comes long after this call, when the model's item may have changed or gone, so the
  // button keeps its own copy.
  const TRibbonItem copy = item;
  connect(button, &QToolButton::clicked, this, [this, copy] { Trigger(copy); });
  if (!item.Action.empty()) {
    // A button showing its action's caption follows it.
    if (item.Caption.empty())
      button->setProperty("actionCaption", Q(CaptionOf(item)));
    FActionButtons.emplace_back(button, item.Action);
  } else {
    FItemButtons.emplace_back(button, item);
  }
  return button;
}

// Turns items into menu entries and calls itself for submenus. Entries at any depth go in the same
// two lists, so one UpdateActions call when the outer menu opens covers the nested ones too.
void TRibbonBar::FillMenu(QMenu &menu, const std::vector<TRibbonItem> &items) {
  for (const TRibbonItem &item : items) {
    if (item.Kind == TRibbonItemKind::Separator) {
      if (item.Caption.empty())
        menu.addSeparator();
      else
        menu.addSection(Q(item.Caption));
      continue;
    }
    if (item.Kind == TRibbonItemKind::SubMenu) {
      QMenu *sub = menu.addMenu(ActionPicture(item.Name), Q(CaptionOf(item)));
      sub->setObjectName(Q(item.Name) + "Popup");
      FillMenu(*sub, item.Items);
      continue;
    }
    if (item.Kind == TRibbonItemKind::Gallery) {
      QMenu *sub = menu.addMenu(Q(CaptionOf(item)));
      sub->setObjectName(Q(item.Name) + "Popup");
      const std::string name = item.Name;
      connect(sub, &QMenu::aboutToShow, this, [this, sub, name] {
        sub->clear();
        auto filler = FGalleries.find(name);
        if (filler != FGalleries.end() && filler->second)
          filler->second(*sub);
        else
          sub->addAction(Q(ComesLaterText(name, name)))->setEnabled(false);
      });
      continue;
    }
    QAction *entry = menu.addAction(Q(CaptionOf(item)));
    entry->setObjectName(Q(item.Action.empty() ? item.Name : item.Action));
    entry->setIcon(ActionPicture(item.Action.empty() ? item.Name : item.Action));
    // As with buttons, the entry keeps its own copy of the item for when it is chosen.
    const TRibbonItem copy = item;
    connect(entry, &QAction::triggered, this, [this, copy] { Trigger(copy); });
    if (!item.Action.empty()) {
      if (item.Caption.empty())
        entry->setProperty("actionCaption", Q(CaptionOf(item)));
      FMenuActions.emplace_back(entry, item.Action);
    } else {
      FItemEntries.emplace_back(entry, item);
    }
  }
}

// Runs what a button or entry stands for: a known action goes to RunAction, and otherwise the
// handler registered under the item's name is called. An item with neither shows a message. An
// item naming an unknown action still gets its chance with a handler.
void TRibbonBar::Trigger(const TRibbonItem &item) {
  // An exception a command lets through stops here, in the exception dialog.
  try {
    if (!item.Action.empty() && RibbonActions().FindAction(item.Action)) {
      if (RunAction)
        RunAction(item.Action);
      return;
    }
    auto handler = FHandlers.find(item.Name);
    if (handler != FHandlers.end() && handler->second) {
      handler->second();
      return;
    }
    gui::ShowInformation(ComesLaterText(CaptionOf(item), item.Name));
  } catch (const std::exception &error) {
    ShowExceptionDialog(error);
  }
}

void TRibbonBar::AddItemStateProvider(TItemStateProvider provider) {
  // The new provider wraps the earlier ones: the latest added is asked first, and an earlier one
  // only if it returns false. Both flags are handed on by reference, so a provider that returns
  // false should leave them as they were.
  FItemState = [provider = std::move(provider), before = std::move(FItemState)](const std::string &name, bool &enabled,
                                                                               bool &down) {
    return provider(name, enabled, down) || (before && before(name, enabled, down));
  };
}

// Tells UpdateActions whether an item can do something yet. A submenu counts as able because it
// merely opens; a gallery needs a filler, and other items need a handler under their name.
bool TRibbonBar::HasItemHandler(const TRibbonItem &item) const {
  if (item.Kind == TRibbonItemKind::SubMenu)
    return true;
  if (item.Kind == TRibbonItemKind::Gallery) {
    const auto filler = FGalleries.find(item.Name);
    return filler != FGalleries.end() && filler->second;
  }
  const auto handler = FHandlers.find(item.Name);
  return handler != FHandlers.end() && handler->second;
}

template <class TControl> void TRibbonBar::ApplyLater(TControl *control, const TRibbonItem &item, bool later) {
  // This only disables. Enabling is left to the caller, which must set the state first; the other
  // way round, an item still to come would be switched on again.
  if (later)
    control->setEnabled(false);
  // An unset property reads as false, the same as "not later", so the second property tells a
  // control seen for the first time. After that the tip is built again only when the answer
  // changes.
  if (control->property("later").toBool() == later && control->property("laterSet").toBool())
    return;
  control->setProperty("later", later);
  control->setProperty("laterSet", true);
  control->setToolTip(Q(TipOf(item, later)));
}

// Brings the listed controls and menu entries in line with their actions, handlers and state
// providers. It changes existing widgets and builds none, so it can run whenever a menu opens or a
// command may have changed something.
void TRibbonBar::UpdateActions() {
  // The lists hold guarded pointers, which turn null when Qt deletes the widget or entry. These
  // are dropped first, so the loops below need no test for null.
  const auto gone = [](const auto &entry) { return entry.first.isNull(); };
  FActionButtons.erase(std::remove_if(FActionButtons.begin(), FActionButtons.end(), gone), FActionButtons.end());
  FMenuActions.erase(std::remove_if(FMenuActions.begin(), FMenuActions.end(), gone), FMenuActions.end());
  FItemButtons.erase(std::remove_if(FItemButtons.begin(), FItemButtons.end(), gone), FItemButtons.end());
  FItemEntries.erase(std::remove_if(FItemEntries.begin(), FItemEntries.end(), gone), FItemEntries.end());
  for (const auto &[control, item] : FItemButtons) {
    const bool later = !HasItemHandler(item);
    bool enabled = true, down = false;
    // No provider is asked for an item that has no handler. If none knows the item, enabled keeps
    // its starting value and the button is switched on.
    const bool followed = !later && FItemState && FItemState(item.Name, enabled, down);
    if (!later)
      control->setEnabled(enabled);
    // A button with a menu opens it and has no pressed state to show, so it is not made checkable.
    if (followed && !control->menu()) {
      control->setCheckable(true);
      control->setChecked(down);
    }
    ApplyLater(control.data(), item, later);
  }
  FCombos.erase(std::remove_if(FCombos.begin(), FCombos.end(), gone), FCombos.end());
  for (const auto &[combo, item] : FCombos) {
    // A combo without a handler has nothing to pass its text to, so it waits, disabled, with the
    // entries the model gives it.
    const bool later = !FComboHandlers.count(item.Name);
    bool enabled = !later;
    std::string text;
    std::vector<std::string> entries;
    if (later || !FComboItems || !FComboItems(item.Name, entries)) {
      // A provider that returned false may have left entries behind, so the list is emptied before
      // the model's captions go in.
      entries.clear();
      for (const TRibbonItem &entry : item.Items)
        entries.push_back(entry.Caption);
    }
    QStringList wanted;
    for (const std::string &entry : entries)
      wanted << Q(entry);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
      shown << combo->itemText(i);
    // The list is replaced only when it differs, as clearing it also clears the edit. The typed
    // text is saved and put back, and signals are blocked so that the refresh does not look like a
    // change by the user.
    if (shown != wanted) {
      const QSignalBlocker blocker(combo);
      const QString typed = combo->currentText();
      combo->clear();
      combo->addItems(wanted);
      combo->setEditText(typed);
    }
    // Focus is tested last on purpose: the provider is still asked, so the enabled state follows
    // it, but the text of a combo being typed in is left alone.
    if (!later && FComboState && FComboState(item.Name, enabled, text) && !combo->hasFocus()) {
      const QSignalBlocker blocker(combo);
      combo->setEditText(Q(text));
    }
    combo->setEnabled(enabled);
    ApplyLater(combo.data(), item, later);
  }
  FBoxes.erase(std::remove_if(FBoxes.begin(), FBoxes.end(), gone), FBoxes.end());
  for (const auto &[box, item] : FBoxes) {
    const bool later = !FComboHandlers.count(item.Name);
    bool enabled = !later;
    std::string text;
    // The provider's answer is not tested: if it does not know the name, the box is shown enabled
    // with empty text.
    if (!later && FComboState)
      FComboState(item.Name, enabled, text);
    if (const auto made = FComboBoxes.find(item.Name); made != FComboBoxes.end() && made->second.Show)
      made->second.Show(*box, !later && enabled, text);
    ApplyLater(box.data(), item, later);
  }
  for (const auto &[entry, item] : FItemEntries) {
    const bool later = !HasItemHandler(item);
    bool enabled = true, down = false;
    // The same rule as for item buttons, except that a provider knowing the item makes the entry
    // checkable without a test for a menu, as only plain entries are in this list.
    if (!later && FItemState && FItemState(item.Name, enabled, down)) {
      entry->setCheckable(true);
      entry->setChecked(down);
    }
    if (!later)
      entry->setEnabled(enabled);
    ApplyLater(entry.data(), item, later);
  }
  // A name without an action is left untouched here; the later call to ApplyLater disables it,
  // since pending holds for such names.
  const auto apply = [](auto *control, const std::string &name) {
    TAction *action = RibbonActions().FindAction(name);
    if (!action)
      return;
    control->setEnabled(action->Enabled);
    control->setVisible(action->Visible);
  };
  const auto actionItem = [](const std::string &name) {
    TRibbonItem item;
    item.Name = item.Action = name;
    return item;
  };
  // A button naming an action the module does not have waits as well.
  const auto pending = [](const std::string &name) {
    return !RibbonActions().FindAction(name) || RibbonActions().IsPending(name);
  };
  // A caption the action's update changed: the button's text (on two
  // lines under a large picture) and its tip.
  const auto follow = [this, &actionItem, &pending](auto *control, const std::string &name, bool twoLines) {
    TAction *action = RibbonActions().FindAction(name);
    // The property exists only on controls that show their action's caption. It holds the caption
    // on one line, so the comparison works for a large button too, whose text has a line break in
    // it.
    const QVariant shown = control->property("actionCaption");
    if (!action || !shown.isValid())
      return;
    const QString caption = Q(WithoutAccelerator(action->Caption));
    if (caption == shown.toString())
      return;
    control->setProperty("actionCaption", caption);
    control->setText(twoLines ? TwoLines(caption) : caption);
    control->setToolTip(Q(TipOf(actionItem(name), pending(name))));
  };
  for (const auto &[button, name] : FActionButtons) {
    // The order matters: apply may enable the control, and ApplyLater then disables it if its
    // action is still pending.
    apply(button.data(), name);
    follow(button.data(), name, button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon);
    ApplyLater(button.data(), actionItem(name), pending(name));
    if (TAction *action = RibbonActions().FindAction(name)) {
      // Checkable is set before checked, as Qt ignores a check on a button that is not checkable.
      // An action outside a group is checkable only while it is checked; one with a GroupIndex
      // above 0 stays so when it is up.
      button->setCheckable(action->Checked || action->GroupIndex > 0);
      button->setChecked(action->Checked);
    }
  }
  for (const auto &[entry, name] : FMenuActions) {
    apply(entry.data(), name);
    follow(entry.data(), name, false);
    ApplyLater(entry.data(), actionItem(name), pending(name));
    if (TAction *action = RibbonActions().FindAction(name)) {
      entry->setCheckable(action->Checked || action->GroupIndex > 0);
      entry->setChecked(action->Checked);
    }
  }
}

// Read from the tab bar and not the model, so hidden tabs are missing and the order is the one on
// screen.
std::vector<std::string> TRibbonBar::TabCaptions() const {
  std::vector<std::string> captions;
  for (int i = 0; i < FTabs->count(); ++i)
    captions.push_back(FTabs->tabText(i).toStdString());
  return captions;
}

std::string TRibbonBar::ActiveTabCaption() const {
  return FTabs->currentIndex() < 0 ? std::string() : FTabs->tabText(FTabs->currentIndex()).toStdString();
}

std::vector<std::string> TRibbonBar::GroupCaptions() const {
  std::vector<std::string> captions;
  if (!FGroups)
    return captions;
  // A QLabel is a QFrame too. Looking at direct children only keeps each group's caption label,
  // which lies one level deeper, out of the result.
  for (QFrame *frame : FGroups->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
    captions.push_back(frame->property("caption").toString().toStdString());
  return captions;
}

std::vector<std::string> TRibbonBar::QuickAccessNames() const {
  std::vector<std::string> names;
  // Read from the model. An item without an action is given by its name in brackets, which tells
  // it from an action's name.
  if (TRibbon *ribbon = FManager.Ribbon())
    for (const TRibbonItem &item : ribbon->QuickAccess)
      names.push_back(item.Action.empty() ? "(" + item.Name + ")" : item.Action);
  return names;
}

// Lists the captions that do not fit as drawn: button texts, group captions, and the last group if
// it runs over the right edge. It measures real widths, so it gives nothing while the groups are
// hidden.
std::vector<std::string> TRibbonBar::CutCaptions() const {
  std::vector<std::string> cut;
  if (!FGroups || !FGroups->isVisible())
    return cut;
  for (const QToolButton *button : FGroups->findChildren<QToolButton *>())
    if (button->isVisible() && ShowsCut(*button))
      cut.push_back(button->text().replace('\n', ' ').toStdString());
  for (const QLabel *caption : FGroups->findChildren<QLabel *>("GroupCaption"))
    if (caption->isVisible() && caption->fontMetrics().horizontalAdvance(caption->text()) > caption->width())
      cut.push_back(caption->text().toStdString());
  const QWidget *last = nullptr;
  // The frames come in the order they were made, which is left to right, so the last one found is
  // the rightmost group.
  for (QFrame *frame : FGroups->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
    last = frame;
  // A group pushed past the ribbon's right edge is cut as a whole.
  if (last && last->geometry().right() > FGroups->width())
    cut.push_back(last->property("caption").toString().toStdString());
  return cut;
}

// Looks in the groups alone, not in quick access: first the buttons, then the menus below them.
// When the name is not found it returns false and leaves enabled and tip as the caller passed
// them.
bool TRibbonBar::ItemState(const std::string &name, bool &enabled, std::string &tip) const {
  if (!FGroups)
    return false;
  for (QToolButton *button : FGroups->findChildren<QToolButton *>())
    if (button->objectName().toStdString() == name) {
      enabled = button->isEnabled();
      tip = button->toolTip().toStdString();
      return true;
    }
  // An item of a group drawn collapsed is an entry of its drop-down.
  for (QMenu *menu : FGroups->findChildren<QMenu *>())
    for (QAction *entry : menu->actions())
      if (entry->objectName().toStdString() == name) {
        enabled = entry->isEnabled();
        tip = entry->toolTip().toStdString();
        return true;
      }
  return false;
}

bool TRibbonBar::ItemDown(const std::string &name) const {
  // The live buttons only: those of a rebuilt group go later.
  for (const auto &[button, item] : FItemButtons)
    if (!button.isNull() && button->objectName().toStdString() == name)
      return button->isChecked();
  for (const auto &[button, action] : FActionButtons)
    if (!button.isNull() && action == name)
      return button->isChecked();
  // An item of a group drawn collapsed is an entry of its drop-down.
  for (const auto &[entry, item] : FItemEntries)
    if (!entry.isNull() && entry->objectName().toStdString() == name)
      return entry->isChecked();
  return false;
}

// Acts as a user's click would, so a disabled item is refused. True means that the click was made,
// not that the command succeeded, as Trigger shows a failure in a dialog of its own.
bool TRibbonBar::ClickItem(const std::string &name) {
  if (!FGroups)
    return false;
  for (QToolButton *button : FGroups->findChildren<QToolButton *>()) {
    // A control with a menu only opens it, so the search goes on for one that runs something under
    // the same name.
    if (button->objectName().toStdString() != name || button->menu())
      continue;
    if (!button->isEnabled())
      return false;
    button->click();
    // The click may have rebuilt the groups, so nothing more is read from the widgets found above.
    return true;
  }
  // An item of a group drawn collapsed is an entry of its drop-down.
  for (QMenu *menu : FGroups->findChildren<QMenu *>())
    for (QAction *entry : menu->actions()) {
      if (entry->objectName().toStdString() != name || entry->menu())
        continue;
      if (!entry->isEnabled())
        return false;
      entry->trigger();
      return true;
    }
  return false;
}

} // namespace bravel::shell
