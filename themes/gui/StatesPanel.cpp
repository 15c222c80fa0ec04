// The control states view: state rows of preview copies, the style combo
// and the style debug view.
#include "themes/gui/StatesPanel.h"

#include "themes/gui/ControlStyleDialog.h"
#include "themes/gui/GalleryControllers.h"
#include "themes/gui/StyleDebug.h"
#include "themes/gui/WebThemedControl.h"

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlStyle.h"
#include "controls/gui/DesignPainter.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeEditing.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace bravel::themes::gui {

using controls::TBRControl;

namespace {

// This text is the first item of the style combo, so its index is 0. The findText checks rely on
// that: -1 means an unknown text, 0 means no style, and style names start at 1.
constexpr char NoneText[] = "<None>";
// Leaves room above the first row for the "Remove all states" label, which PlaceRows puts at y =
// 4.
constexpr int FirstRowTop = 32;

// A label that answers clicks (the delete pictures, "Remove all states").
class TClickLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;
  // When set, hovering turns the text blue and leaving restores the palette's text colour; the
  // underline stays in both cases. The delete and preview labels leave it off.
  bool Underlines = false;

protected:
  void mouseReleaseEvent(QMouseEvent *event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && OnClick)
      OnClick();
  }
  void enterEvent(QEnterEvent *event) override {
    QLabel::enterEvent(event);
    if (Underlines)
      setStyleSheet("color: #0066cc; text-decoration: underline;");
  }
  void leaveEvent(QEvent *event) override {
    QLabel::leaveEvent(event);
    if (Underlines)
      setStyleSheet("color: palette(window-text); text-decoration: underline;");
  }
};

// The rows' content: lays the rows out again when its width changes.
class TStatesContainer : public QWidget {
public:
  using QWidget::QWidget;
  // Must not depend on the height it causes: PlaceRows sets the container's minimum height, which
  // can bring another resize event and so another call.
  std::function<void()> OnResize;

protected:
  void resizeEvent(QResizeEvent *event) override {
    QWidget::resizeEvent(event);
    if (OnResize)
      OnResize();
  }
};

// The delete picture: a cross, red when enabled, grey when not.
QPixmap DeletePicture(bool enabled) {
  QPixmap picture(12, 12);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(enabled ? QColor(200, 30, 30) : QColor(190, 190, 190), 2));
  painter.drawLine(2, 2, 10, 10);
  painter.drawLine(10, 2, 2, 10);
  return picture;
}

// Visits the control first, then its children depth first. A control that is not a TControlList
// counts as a leaf, and null children are skipped.
void ForSelfAndChildren(TBRControl &control, const std::function<void(TBRControl &)> &action) {
  action(control);
  if (const auto *list = dynamic_cast<const controls::TControlList *>(&control))
    for (TBRControl *child : list->Children())
      if (child)
        ForSelfAndChildren(*child, action);
}

// One grouped change of the designer over the controls, closed also when
// the edit raises.
void ChangeControls(const std::vector<TBRControl *> &controls, const std::function<void()> &edit) {
  // The four callbacks run in a fixed order: BeginChange, the edit, EndChange, NotifyModified.
  // Each site callback is optional. When the edit throws, EndChange still closes the group,
  // NotifyModified is left out and the exception goes on to the caller. Callers raise FLockCount
  // around this, so that a ControlsChanged arriving in the meantime returns at once, and they
  // refresh the view themselves afterwards.
  TGallerySite &site = GallerySite();
  if (site.BeginChange)
    site.BeginChange(controls);
  try {
    edit();
  } catch (...) {
    if (site.EndChange)
      site.EndChange();
    throw;
  }
  if (site.EndChange)
    site.EndChange();
  if (site.NotifyModified)
    site.NotifyModified();
}

// A Theme callback of the site decides alone: when it returns null, the theme manager is not
// asked. The result can be null, so callers must check it.
TDesignTheme *CurrentTheme() {
  if (GallerySite().Theme)
    return GallerySite().Theme();
  return ThemeManagerExists() ? ThemeManager().GetCurrentTheme() : nullptr;
}

// Splitting an empty text still gives one empty line, so that case is turned into an empty list. A
// trailing line break is kept as an empty last line: "a\n" gives "a" and "".
std::vector<std::string> TextLines(const QPlainTextEdit &memo) {
  std::vector<std::string> lines;
  for (const QString &line : memo.toPlainText().split('\n'))
    lines.push_back(line.toStdString());
  if (lines.size() == 1 && lines.front().empty())
    lines.clear();
  return lines;
}

// The reverse of TextLines, without a line break after the last line; an empty list gives an empty
// text.
QString JoinLines(const std::vector<std::string> &lines) {
  QStringList text;
  for (const std::string &line : lines)
    text << QString::fromStdString(line);
  return text.join('\n');
}

std::string ClassNameOf(const TBRControl &control) { return StyleClassOf(control.QualifiedControlName()); }

} // namespace

// Gives the distance from the end of a row's header area to the top of the next row. It equals the
// larger of h + 20 and the drawn height, plus 16. A control 50 high and drawn 50 high gives 86;
// drawn 100 high it gives 116. At a drawn height of 70 both branches give 86, so there is no jump.
// PlaceRows puts the picture 10 pixels into this space, which leaves at least 6 below it.
int StatePreviewHeight(int previewHeight, int drawnHeight) {
  const int h = std::max(previewHeight, 20);
  return h + 20 < drawnHeight ? drawnHeight + 16 : h + 36;
}

// The empty string stands for the normal state throughout this view; the caption is for display
// and for the widgets' object names.
std::string StateCaption(const std::string &state) { return state.empty() ? "Normal" : state; }

// With "Flat" in the items, an exact reference "Flat" reads "Flat", and an inexact one reads "?
// Flat (Default)". An exact "Round" that is not in the items reads "? Round". The "? " prefix
// tells the user that the text is not a plain choice from the list.
std::string StyleComboText(const std::string &reference, bool exact, const std::vector<std::string> &items) {
  if (reference.empty())
    return NoneText;
  if (!exact)
    return "? " + reference + " (Default)";
  if (std::find(items.begin(), items.end(), reference) == items.end())
    return "? " + reference;
  return reference;
}

TControlStatesView::TControlStatesView(TGalleryClock &clock, bool developerMode, QWidget *parent)
    : QWidget(parent), FDeveloperView(developerMode) {
  setObjectName("BRControlStatesPanel");
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  // The timer gathers changes that follow each other quickly into one rebuild. Its handler
  // switches it off first, so that it runs once for each time ScheduleRebuild arms it.
  FRebuildTimer = clock.MakeTimer(50);
  FRebuildTimer->OnTimer = [this] {
    FRebuildTimer->SetEnabled(false);
    Rebuild();
  };
  // Both questions are replaceable members with the message dialogs as defaults. They are called
  // without a check, so they must not be left empty.
  Confirm = [](const std::string &text) { return foundation::gui::ConfirmOKCancel(text); };
  AskYesNo = [](const std::string &text) { return foundation::gui::ConfirmYesNo(text); };

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FPanelTop = new QWidget(this);
  FPanelTop->setObjectName("Panel_Top");
  auto *top = new QHBoxLayout(FPanelTop);
  top->setContentsMargins(4, 11, 4, 4);
  FStyleCombo = new QComboBox(FPanelTop);
  FStyleCombo->setObjectName("StyleCombo");
  FStyleCombo->setEditable(true);
  // Without this policy Enter would add the typed text to the list, and the findText checks would
  // then take it for a style of the theme.
  FStyleCombo->setInsertPolicy(QComboBox::NoInsert);
  FSaveButton = new QPushButton("Update", FPanelTop);
  FSaveButton->setObjectName("btnSaveStyle");
  connect(FSaveButton, &QPushButton::clicked, this, [this] { SaveStyle(); });
  top->addWidget(FStyleCombo, 1);
  top->addWidget(FSaveButton);
  FPanelTop->hide();
  layout->addWidget(FPanelTop);
  connect(FStyleCombo, &QComboBox::currentTextChanged, this, [this] { UpdateSaveButtonCaption(); });
  // The activated signal comes from the user's choice and not from filling the combo in code, so a
  // refresh of the list does not apply a style to the controls.
  connect(FStyleCombo, &QComboBox::activated, this, [this](int index) {
    if (FLockCount == 0)
      ApplyStyleName(FStyleCombo->itemText(index).toStdString());
  });
  // Enter on a name the list lacks saves the control under it.
  connect(FStyleCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    const QString text = FStyleCombo->currentText();
    if (FLockCount == 0 && !text.isEmpty() && FStyleCombo->findText(text, Qt::MatchExactly) <= 0)
      SaveStyle();
  });

  FPanelDefine = new QWidget(this);
  FPanelDefine->setObjectName("Panel_Define");
  auto *define = new QVBoxLayout(FPanelDefine);
  FDefineButton = new QPushButton("Define states", FPanelDefine);
  FDefineButton->setObjectName("btn_DefineStates");
  FDefineButton->hide();
  define->addStretch();
  define->addWidget(FDefineButton, 0, Qt::AlignHCenter);
  define->addStretch();
  connect(FDefineButton, &QPushButton::clicked, this, [this] { DefineStates(); });

  FScrollBox = new QScrollArea(this);
  FScrollBox->setObjectName("StatesScrollBox");
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setWidgetResizable(true);
  // The container takes the width of the viewport, so there is nothing to scroll sideways. The
  // rows are laid out to that width by PlaceRows through OnResize.
  FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *container = new TStatesContainer;
  container->setObjectName("PreviewContainer");
  container->setAutoFillBackground(true);
  container->setPalette(white);
  container->OnResize = [this] { PlaceRows(); };
  FContainer = container;
  FScrollBox->setWidget(FContainer);
  auto *remove = new TClickLabel("Remove all states", FContainer);
  remove->setObjectName("RemoveLabel");
  remove->Underlines = true;
  remove->setStyleSheet("text-decoration: underline;");
  remove->setCursor(Qt::PointingHandCursor);
  remove->OnClick = [this] { RemoveAllStates(); };
  FRemoveLabel = remove;
  FScrollBox->hide();

  // The client area, then the two debug panels below splitters.
  auto *splitter = new QSplitter(Qt::Vertical, this);
  auto *client = new QWidget(splitter);
  auto *clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(FPanelDefine);
  clientLayout->addWidget(FScrollBox);
  splitter->addWidget(client);

  FPanelDebug = new QWidget(splitter);
  FPanelDebug->setObjectName("Panel_Debug");
  auto *debug = new QVBoxLayout(FPanelDebug);
  auto *debugTop = new QHBoxLayout;
  FDebugValue = new QLabel(FPanelDebug);
  FDebugValue->setObjectName("lblDebugValue");
  auto *debugSave = new QPushButton("Save", FPanelDebug);
  debugSave->setObjectName("ButtonDebugSave");
  debugTop->addWidget(FDebugValue, 1);
  debugTop->addWidget(debugSave);
  debug->addLayout(debugTop);
  FMemoDebug = new QPlainTextEdit(FPanelDebug);
  FMemoDebug->setObjectName("MemoDebug");
  FMemoDebug->setFont(QFont("Consolas"));
  debug->addWidget(FMemoDebug);
  connect(debugSave, &QPushButton::clicked, this, [this] { SaveDebugControl(); });
  splitter->addWidget(FPanelDebug);

  FPanelStyleDebug = new QWidget(splitter);
  FPanelStyleDebug->setObjectName("Panel_StyleDebug");
  auto *styleDebug = new QVBoxLayout(FPanelStyleDebug);
  auto *styleTop = new QHBoxLayout;
  FComboDebugStyles = new QComboBox(FPanelStyleDebug);
  FComboDebugStyles->setObjectName("ComboDebugStyles");
  FComboDebugStyles->setEditable(true);
  FComboDebugStyles->setInsertPolicy(QComboBox::NoInsert);
  auto *saveStyle = new QPushButton("Save style", FPanelStyleDebug);
  saveStyle->setObjectName("ButtonSaveDebugStyle");
  auto *deleteStyle = new QPushButton("Delete style", FPanelStyleDebug);
  deleteStyle->setObjectName("ButtonDeleteStyle");
  styleTop->addWidget(FComboDebugStyles, 1);
  styleTop->addWidget(saveStyle);
  styleTop->addWidget(deleteStyle);
  connect(deleteStyle, &QPushButton::clicked, this, [this] { DeleteDebugStyle(); });
  styleDebug->addLayout(styleTop);
  FMemoDebugStyle = new QPlainTextEdit(FPanelStyleDebug);
  FMemoDebugStyle->setObjectName("MemoDebugStyle");
  FMemoDebugStyle->setFont(QFont("Consolas"));
  styleDebug->addWidget(FMemoDebugStyle);
  connect(saveStyle, &QPushButton::clicked, this, [this] { SaveDebugStyle(); });
  // Text that does not split into class, style and state is ignored, and the memo keeps what it
  // shows.
  const auto showKey = [this](const QString &key) {
    std::string cls, style, state;
    if (SplitStyleKey(key.toStdString(), cls, style, state))
      ShowStyleDebug(cls, style, state);
  };
  connect(FComboDebugStyles, &QComboBox::activated, this,
          [this, showKey](int index) { showKey(FComboDebugStyles->itemText(index)); });
  connect(FComboDebugStyles->lineEdit(), &QLineEdit::returnPressed, this,
          [this, showKey] { showKey(FComboDebugStyles->currentText()); });
  splitter->addWidget(FPanelStyleDebug);
  splitter->setStretchFactor(0, 1);
  layout->addWidget(splitter, 1);
  // The debug widgets exist in either mode and are just hidden without the developer view. The
  // methods that fill or save them check FDeveloperView themselves.
  FPanelDebug->setVisible(FDeveloperView);
  FPanelStyleDebug->setVisible(FDeveloperView);
}

// The body runs before the members are destroyed and before QWidget deletes its child widgets, so
// the rows and their control copies go while the container still exists.
TControlStatesView::~TControlStatesView() { FRows.clear(); }

bool TControlStatesView::RebuildPending() const { return FRebuildTimer->Enabled(); }

// Runs a waiting rebuild now instead of after the delay; does nothing when none is waiting.
void TControlStatesView::FireRebuildTimer() {
  if (FRebuildTimer->Enabled())
    FRebuildTimer->Fire();
}

// The view keeps plain pointers to controls that it does not own. This drops the ones the site no
// longer calls live, and must come before code that dereferences them. Without an IsLive callback
// nothing can be checked and the pointers stay as they are.
void TControlStatesView::DropGone() {
  const auto &isLive = GallerySite().IsLive;
  if (!isLive)
    return;
  std::erase_if(FStyleTargets, [&isLive](const TBRControl *c) { return !isLive(c); });
  if (FDebugControl && !isLive(FDebugControl))
    ShowDebugControl(nullptr);
  if (FEdited && !isLive(FEdited))
    FEdited = nullptr;
}

// Makes the same check as DropGone but changes nothing, so it can be const; it returns null for a
// control that is gone.
TBRControl *TControlStatesView::EditedControl() const {
  const auto &isLive = GallerySite().IsLive;
  return FEdited && (!isLive || isLive(FEdited)) ? FEdited : nullptr;
}

bool TControlStatesView::ShowsPreviewOf(const TBRControl *control) const {
  return std::any_of(FRows.begin(), FRows.end(), [control](const auto &row) { return row->Copy.get() == control; });
}

// An empty or multiple selection gives no single control: the rows are then cleared, while the
// debug panel keeps its last control. Selecting one of the preview copies leaves the edited
// control alone, because taking the copy as the edited control would lead to a rebuild that frees
// that copy.
void TControlStatesView::SelectionChanged(const std::vector<TBRControl *> &selection) {
  UpdateStyleCombo(selection);
  TBRControl *single = selection.size() == 1 ? selection.front() : nullptr;
  if (single)
    ShowDebugControl(single);
  if (!ShowsPreviewOf(single))
    SetEditedControl(single);
}

// The rows are not rebuilt here but through the timer, so until it fires they can still show the
// previous control.
void TControlStatesView::SetEditedControl(TBRControl *control) {
  if (control == FEdited)
    return;
  FEdited = control;
  ScheduleRebuild(false);
}

// A null list means that anything may have changed. Otherwise the rows are rebuilt when the list
// holds the edited control, or, for an immediate change, the control in the debug panel. Calls
// made during the view's own edits are ignored, since those edits refresh the view when they end.
void TControlStatesView::ControlsChanged(const std::vector<TBRControl *> *list, bool immediate) {
  if (FLockCount > 0)
    return;
  DropGone();
  ++FLockCount;
  // Reads the list without a null check, so each use below stands behind "!list ||".
  const auto holds = [list](const TBRControl *control) {
    return control && std::find(list->begin(), list->end(), control) != list->end();
  };
  if (!list || holds(FEdited) || (immediate && holds(FDebugControl)))
    ScheduleRebuild(immediate);
  if (!list || holds(FDebugControl))
    ShowDebugControl(FDebugControl);
  --FLockCount;
  FContainer->update();
}

// Compares addresses and does not read the removed control. FEdited must be null before Rebuild,
// which would otherwise write the removed control to a stream. The rebuild is made at once,
// without the timer, so that no rows of the removed control remain.
void TControlStatesView::ControlRemoved(const TBRControl *control) {
  std::erase(FStyleTargets, control);
  if (control == FDebugControl)
    ShowDebugControl(nullptr);
  if (control == FEdited) {
    FEdited = nullptr;
    Rebuild();
  }
}

void TControlStatesView::RefreshIfIdle() {
  if (FLockCount == 0)
    Rebuild();
}

// A waiting run is dropped first, so an immediate rebuild is not followed by a second one for the
// same change.
void TControlStatesView::ScheduleRebuild(bool immediate) {
  FRebuildTimer->SetEnabled(false);
  if (immediate)
    Rebuild();
  else
    FRebuildTimer->SetEnabled(true);
}

// Refreshes the style combo and then the rows, in that order, after dropping controls that are
// gone. The lock keeps changes reported during the work from starting another rebuild through
// ControlsChanged. It is released on an exception too; otherwise the view would ignore later
// changes.
void TControlStatesView::Rebuild() {
  FRebuildTimer->SetEnabled(false);
  DropGone();
  ++FLockCount;
  ++FRebuildCount;
  try {
    UpdateStyleCombo(GallerySite().Selection ? GallerySite().Selection() : FStyleTargets);
    BuildStateRows();
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
}

// Picks one of three views. A control without runtime states gets an empty panel, one with states
// that are not in use gets the "Define states" button, and the others get the rows. The rows also
// appear when ShowRuntimeStates is off but a named state has a stored style, so that existing
// styles are not hidden; a style for the normal state alone does not count.
bool TControlStatesView::ShowStates() {
  const bool canHaveStates = FEdited && !FEdited->GetRuntimeStates().empty();
  bool show = canHaveStates && FEdited->ShowRuntimeStates();
  if (canHaveStates && !show)
    for (const std::string &state : FEdited->GetRuntimeStates())
      show = show || (!state.empty() && FEdited->HasPersistentStateStyle(state));
  FScrollBox->setVisible(show);
  FPanelDefine->setVisible(!show);
  FDefineButton->setVisible(!show && canHaveStates);
  return show;
}

void TControlStatesView::BuildStateRows() {
  // Cleared before the check, so that the old copies and widgets also go when the new control
  // shows no states.
  FRows.clear();
  if (!ShowStates())
    return;
  // The edited control is written once, and each row reads the same bytes into a new object of the
  // same class. The previews can therefore change state without touching the design.
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, *FEdited);
  const std::string bytes(stream.Bytes());
  const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*FEdited);
  // The normal state first, once (some controls list it among their states).
  std::vector<std::string> states{""};
  for (const std::string &state : FEdited->GetRuntimeStates())
    if (!state.empty())
      states.push_back(state);
  controls::gui::TPaintOptions options;
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  for (const std::string &state : states) {
    auto row = std::make_unique<TStateRow>();
    row->State = state;
    // Owns the new object until it proves to be a TBRControl; then the row takes it over. If it is
    // not one, it is freed here and the row stays with a header but without a copy or picture.
    std::unique_ptr<component::TPersistent> made(cls->Create(nullptr));
    if (auto *copy = dynamic_cast<TBRControl *>(made.get())) {
      made.release();
      row->Copy.reset(copy);
      rtl::TStringStream in(bytes);
      component::ReadComponent(in, *copy);
      // The copy keeps the control's name: a caption that follows the name
      // would show the renamed copy's. No design holds the copy.
      copy->SetDisplayState(state);
      // Set after ReadComponent, so that values in the stream do not overwrite them.
      copy->SetIsPreview(true);
      copy->SetLeft(0);
      copy->SetTop(0);
    }
    row->Header = new QLabel(QString::fromStdString(StateCaption(state)), FContainer);
    row->Header->setObjectName(QString::fromStdString("StateHeader_" + StateCaption(state)));
    auto *remove = new TClickLabel(FContainer);
    remove->setObjectName(QString::fromStdString("DeleteState_" + StateCaption(state)));
    // Taken before the row is added, so it equals the row's own position in FRows. The click
    // handlers keep this number and not a pointer to the row; DeleteState and EditState check its
    // range.
    const int index = int(FRows.size());
    remove->OnClick = [this, index] { DeleteState(index); };
    row->Delete = remove;
    auto *preview = new TClickLabel(FContainer);
    preview->OnClick = [this, index] { EditState(index); };
    row->Preview = preview;
    row->Preview->setObjectName(QString::fromStdString("StatePreview_" + StateCaption(state)));
    row->Preview->setCursor(Qt::PointingHandCursor);
    if (row->Copy) {
      windowing::TBitmap bitmap;
      controls::gui::RenderToBitmap(*row->Copy, bitmap, 0, 0, true, true, options);
      row->Preview->setPixmap(QPixmap::fromImage(bitmap.Image()));
      // No layout manages the label, so it gets the picture's size here; PlaceRows later reads
      // this height to place the next row.
      row->Preview->resize(bitmap.Width(), bitmap.Height());
    }
    FRows.push_back(std::move(row));
  }
  // Must come before PlaceRows, which sizes and centres each delete label by its picture.
  UpdateDeleteImages();
  // The state the control shows in its design is framed.
  if (const int edited = EditedStateRow(); edited >= 0)
    FRows[size_t(edited)]->Preview->setStyleSheet("border: 2px solid #3399FF;");
  PlaceRows();
  // Widgets added to a parent that is already visible stay hidden until shown. Showing them after
  // PlaceRows keeps them from appearing first at the container's corner.
  for (const auto &row : FRows) {
    row->Header->show();
    row->Delete->show();
    row->Preview->show();
  }
}

// Places everything by hand from top to bottom, using the container's current width. It can run at
// any time after the rows are built, since it deletes the old separator lines and makes new ones.
void TControlStatesView::PlaceRows() {
  const int width = FContainer->width();
  FRemoveLabel->adjustSize();
  FRemoveLabel->move(std::max(4, width - FRemoveLabel->width() - 8), 4);
  // The separators go with the rows they belong to.
  for (QFrame *line : FContainer->findChildren<QFrame *>("StateSeparator", Qt::FindDirectChildrenOnly))
    delete line;
  int y = FirstRowTop;
  for (const auto &row : FRows) {
    row->Top = y;
    row->Header->adjustSize();
    row->Header->move(36, y);
    // The delete picture and the separator are both centred on the header's middle.
    const int middle = y + row->Header->height() / 2;
    row->Delete->adjustSize();
    row->Delete->move(16, middle - row->Delete->height() / 2);
    auto *line = new QFrame(FContainer);
    line->setObjectName("StateSeparator");
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette silver = line->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    line->setPalette(silver);
    // The line runs from 4 pixels after the header to 4 before the right edge. With a header 50
    // wide in a container 300 wide, left is 36 + 50 + 4 = 90 and the width 206, so it ends at 296.
    // In a narrow container the width stops at 0.
    const int left = row->Header->x() + row->Header->width() + 4;
    line->setGeometry(left, middle, std::max(0, width - 4 - left), 1);
    line->show();
    y += row->Header->height() + 4;
    row->Preview->move(8, y + 10);
    // A row without a copy counts as height 0, which StatePreviewHeight raises to its minimum of
    // 20. For a first row with a header 16 high and a control 50 high and drawn 50 high, the
    // picture is at 32 + 20 + 10 = 62 and the next row at 52 + 86 = 138.
    const int height = row->Copy ? row->Copy->Height() : 0;
    y += StatePreviewHeight(height, row->Preview->height());
  }
  // Kept as the last step because it can resize the container and call this method again. The
  // heights do not depend on the width, so the second pass finds the same value and the calls come
  // to an end.
  FContainer->setMinimumHeight(y);
}

void TControlStatesView::UpdateDeleteImages() {
  for (const auto &row : FRows) {
    // The normal state cannot be deleted; a named state can when the edited control has a stored
    // style for it. DeleteState relies on this flag.
    row->DeleteEnabled = !row->State.empty() && FEdited && FEdited->HasPersistentStateStyle(row->State);
    row->Delete->setEnabled(row->DeleteEnabled);
    row->Delete->setPixmap(DeletePicture(row->DeleteEnabled));
  }
}

// Removes the state from the edited control and from everything inside it, as one change. The rows
// are then rebuilt at once, which also renews the delete pictures, and the debug memo is read
// again if it shows this control.
void TControlStatesView::DeleteState(int row) {
  DropGone();
  if (row < 0 || row >= int(FRows.size()) || !FRows[size_t(row)]->DeleteEnabled || !FEdited)
    return;
  // The state and the control are copied because a callback during the change can alter the view;
  // ControlRemoved, for one, clears FEdited and rebuilds the rows.
  const std::string state = FRows[size_t(row)]->State;
  TBRControl *edited = FEdited;
  ++FLockCount;
  try {
    ChangeControls({edited}, [&] { ForSelfAndChildren(*edited, [&](TBRControl &c) { c.RemoveState(state); }); });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  Rebuild();
  if (FDebugControl == edited)
    ShowDebugControl(edited);
}

// Switches the control in the design to the clicked state, and the rebuild moves the frame to that
// row. Clicking the state already shown returns early, so that no empty change is opened in the
// designer.
void TControlStatesView::EditState(int row) {
  DropGone();
  if (row < 0 || row >= int(FRows.size()) || !FEdited)
    return;
  const std::string state = FRows[size_t(row)]->State;
  TBRControl *edited = FEdited;
  if (edited->DisplayState() == state)
    return;
  ++FLockCount;
  try {
    ChangeControls({edited}, [&] { edited->SetDisplayState(state); });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  Rebuild();
}

// Returns -1 without an edited control or when its display state has no row; BuildStateRows then
// frames nothing.
int TControlStatesView::EditedStateRow() const {
  if (!FEdited)
    return -1;
  for (size_t row = 0; row < FRows.size(); ++row)
    if (FRows[row]->State == FEdited->DisplayState())
      return int(row);
  return -1;
}

// Just turns the control's flag on; the rebuild then reaches ShowStates, which replaces the button
// with the rows.
void TControlStatesView::DefineStates() {
  DropGone();
  if (!FEdited)
    return;
  TBRControl *edited = FEdited;
  ++FLockCount;
  try {
    ChangeControls({edited}, [edited] { edited->SetShowRuntimeStates(true); });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  Rebuild();
}

void TControlStatesView::RemoveAllStates() {
  DropGone();
  if (!FEdited || !Confirm("Remove all states from " + FEdited->Name() + "?"))
    return;
  TBRControl *edited = FEdited;
  ++FLockCount;
  try {
    ChangeControls({edited}, [edited] {
      // Removing the styles alone is not enough: ShowStates keeps the rows visible while this flag
      // is on.
      edited->SetShowRuntimeStates(false);
      // The names come from the edited control, and its children lose the same ones. A child's
      // state that the edited control does not list is kept, and the normal state is skipped.
      const std::vector<std::string> states = edited->GetRuntimeStates();
      ForSelfAndChildren(*edited, [&states](TBRControl &c) {
        for (const std::string &state : states)
          if (!state.empty())
            c.RemoveState(state);
      });
    });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  Rebuild();
}

// The targets are the selected controls that have runtime states. The combo's list and text come
// from the first target alone, though ApplyStyleName later changes all of them. Without a target
// the top panel is hidden, but the debug list is still refreshed.
void TControlStatesView::UpdateStyleCombo(const std::vector<TBRControl *> &selection) {
  FStyleTargets.clear();
  for (TBRControl *control : selection)
    if (control && !control->GetRuntimeStates().empty())
      FStyleTargets.push_back(control);
  if (FStyleTargets.empty()) {
    FPanelTop->hide();
    FillDebugStyles();
    return;
  }
  FPanelTop->show();
  TBRControl &first = *FStyleTargets.front();
  std::vector<std::string> items;
  if (TDesignTheme *theme = CurrentTheme()) {
    rtl::TStringList styles;
    theme->Styles().ListStylesOfClass(ClassNameOf(first), styles);
    for (int i = 0; i < styles.Count(); ++i)
      if (!styles.Get(i).empty())
        items.push_back(styles.Get(i));
  }
  // A reference to a theme style reads "Class.Style".
  std::string reference;
  bool exact = false;
  if (const auto *properties = first.FindThemedProperties())
    reference = properties->GetStyleName();
  // "Button.Flat" becomes "Flat" and counts as exact. A reference without a dot stays as it is and
  // is shown with "(Default)".
  if (const size_t dot = reference.find('.'); dot != std::string::npos) {
    reference.erase(0, dot + 1);
    exact = true;
  }
  // Filling the combo would otherwise emit a text change for the intermediate texts. Because the
  // signals are blocked, the button caption is updated by hand below.
  const QSignalBlocker blocker(FStyleCombo);
  FStyleCombo->clear();
  FStyleCombo->addItem(NoneText);
  for (const std::string &item : items)
    FStyleCombo->addItem(QString::fromStdString(item));
  FStyleCombo->setEditText(QString::fromStdString(StyleComboText(reference, exact, items)));
  UpdateSaveButtonCaption();
  FillDebugStyles();
}

// "Update" is for a style in the list. <None>, a new name or a text with the "? " prefix gives
// "Add".
void TControlStatesView::UpdateSaveButtonCaption() {
  const QString text = FStyleCombo->currentText();
  const bool item = text != NoneText && FStyleCombo->findText(text, Qt::MatchExactly) > 0;
  FSaveButton->setText(item ? "Update" : "Add");
}

// Returns false just for a name that is not in the list. Without targets it returns true and
// changes nothing. An empty name or <None> gives the controls the theme's state styles instead of
// a named style.
bool TControlStatesView::ApplyStyleName(const std::string &name) {
  const bool none = name.empty() || name == NoneText;
  if (!none && FStyleCombo->findText(QString::fromStdString(name), Qt::MatchExactly) <= 0)
    return false;
  // A copy, because ControlRemoved erases from FStyleTargets and could do so while the loop below
  // is running.
  const std::vector<TBRControl *> targets = FStyleTargets;
  if (targets.empty())
    return true;
  ++FLockCount;
  try {
    ChangeControls(targets, [&] {
      for (TBRControl *target : targets)
        if (none)
          target->AddThemeStateStylesRecursive();
        else
          target->ApplyStyleRecursive(name, true);
    });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  ScheduleRebuild(false);
  return true;
}

// Stores the look of the edited control, not of all the targets, as a style of the current theme.
// It needs both a theme and a live edited control. <None> is passed on as an empty name.
bool TControlStatesView::SaveStyle() {
  TDesignTheme *theme = CurrentTheme();
  TBRControl *edited = EditedControl();
  if (!theme || !edited)
    return false;
  std::string name = FStyleCombo->currentText().toStdString();
  if (name == NoneText)
    name.clear();
  bool saved = false;
  ++FLockCount;
  try {
    TWebThemedControl control(*edited);
    saved = theme->Styles().CreateControlStyle(control, name, true);
    if (saved) {
      // The saved style is kept where the theme's owner keeps it.
      theme->Styles().Save();
      // Both parts are saved before either is written out. The style is then applied back to the
      // control as a designer change of its own; if creating the style fails, none of this
      // happens.
      theme->Effects().Save();
      WriteThemePart(theme->Styles());
      WriteThemePart(theme->Effects());
      ChangeControls({edited}, [&] { edited->ApplyStyleRecursive(name, true); });
    }
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  if (saved)
    ScheduleRebuild(false);
  // UpdateStyleCombo clears FStyleTargets before it reads its argument, so it must get a copy;
  // given the member itself it would find no targets. It runs after a failed save too.
  const std::vector<TBRControl *> selection =
      GallerySite().Selection ? GallerySite().Selection() : std::vector<TBRControl *>(FStyleTargets);
  UpdateStyleCombo(selection);
  return saved;
}

// The control is remembered even without the developer view, since other methods compare against
// it; the widgets are filled just in that view. Passing null clears the control's memo and name
// but leaves the style memo as it is.
void TControlStatesView::ShowDebugControl(TBRControl *control) {
  FDebugControl = control;
  if (!FDeveloperView)
    return;
  FMemoDebug->clear();
  if (!control) {
    FDebugValue->clear();
    return;
  }
  FDebugValue->setText(QString::fromStdString(control->Name()));
  // The control may have no style item for its display state; the memo then stays empty.
  if (controls::TBRControlStyle *item = control->FindStyleItem(control->DisplayState()))
    FMemoDebug->setPlainText(
        JoinLines(WriteStyleText(item->Properties(), item->GetTransformations(), item->GetRemovedTransforms())));
  std::string reference;
  if (const auto *properties = control->FindThemedProperties())
    reference = properties->GetStyleName();
  ShowStyleDebug(ClassNameOf(*control), reference, control->DisplayState());
}

void TControlStatesView::SaveDebugControl() {
  if (!FDeveloperView || !FDebugControl)
    return;
  TBRControl *control = FDebugControl;
  ++FLockCount;
  try {
    ChangeControls(FStyleTargets.empty() ? std::vector<TBRControl *>{control} : FStyleTargets, [&] {
      // ShowDebugControl uses FindStyleItem and accepts null, but here the item is needed to write
      // the memo's text into.
      controls::TBRControlStyle *item = control->GetStyleItem(control->DisplayState());
      ParseStyleText(TextLines(*FMemoDebug), item->Properties(), item->GetRemovedTransforms(),
                     *item->GetTransformations());
    });
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  // Rebuilt at once so that the previews show the saved text without the delay.
  ScheduleRebuild(true);
}

void TControlStatesView::ShowStyleDebug(const std::string &controlClass, const std::string &style,
                                        const std::string &state) {
  if (!FDeveloperView)
    return;
  // Accepts both "Class.Style" and a bare style name; the part up to the first dot is dropped, as
  // the class comes separately.
  std::string name = style;
  if (const size_t dot = name.find('.'); dot != std::string::npos)
    name.erase(0, dot + 1);
  TDesignTheme *theme = CurrentTheme();
  TControlStyleItem *item = theme ? theme->Styles().FindStyleWithFallback(controlClass, name, state) : nullptr;
  FMemoDebugStyle->clear();
  if (!item) {
    FComboDebugStyles->setEditText({});
    return;
  }
  std::vector<std::string> text;
  // The lookup can fall back to another item. When the class, style or state differs from the
  // request, the text starts with a line naming the item really shown, followed by an empty line.
  if (item->ControlClass() != controlClass || item->ControlStyle() != name || item->RuntimeState() != state) {
    text.push_back("//Using : " + StyleKey(item->ControlClass(), item->ControlStyle(), item->RuntimeState()));
    text.emplace_back();
  }
  // Asks for the effect without creating one, so looking at a style does not change it; without an
  // effect no transformations are written.
  const TControlEffectEx *effect = item->GetEffect(false);
  const std::vector<std::string> style_text =
      WriteStyleText(item->Properties(), effect ? item->GetTransformations() : nullptr, nullptr);
  text.insert(text.end(), style_text.begin(), style_text.end());
  FMemoDebugStyle->setPlainText(JoinLines(text));
  // The combo shows the requested key, not the key of the item found. Selecting it in code does
  // not emit activated, so this method is not called again.
  const QString key = QString::fromStdString(StyleKey(controlClass, name, state));
  if (const int index = FComboDebugStyles->findText(key, Qt::MatchExactly); index >= 0)
    FComboDebugStyles->setCurrentIndex(index);
  else
    FComboDebugStyles->setEditText(key);
}

void TControlStatesView::SaveDebugStyle() {
  if (!FDeveloperView)
    return;
  std::string cls, style, state;
  TDesignTheme *theme = CurrentTheme();
  if (!theme || !SplitStyleKey(FComboDebugStyles->currentText().toStdString(), cls, style, state))
    return;
  // Uses the same lookup as ShowStyleDebug, so when a fallback item is found, the memo's text goes
  // into that item and no new style is made for the key.
  TControlStyleItem *item = theme->Styles().FindStyleWithFallback(cls, style, state);
  if (!item)
    return;
  // Makes sure the effect exists before its transformations are used. If the parsed text leaves
  // none in it, the effect is deleted again below.
  item->GetEffect(true);
  TGraphicTransformations *transformations = item->GetTransformations();
  ParseStyleText(TextLines(*FMemoDebugStyle), item->Properties(), nullptr, *transformations);
  if (!transformations->HasItems())
    item->DeleteEffect();
  theme->PartEdited(0);
  RefreshIfIdle();
}

void TControlStatesView::DeleteDebugStyle() {
  if (!FDeveloperView)
    return;
  std::string cls, style, state;
  TDesignTheme *theme = CurrentTheme();
  const std::string key = FComboDebugStyles->currentText().toStdString();
  if (!theme || !SplitStyleKey(key, cls, style, state))
    return;
  TStyleTheme &styles = theme->Styles();
  TControlStyleItem *item = styles.FindStyleWithFallback(cls, style, state);
  if (!item)
    return;
  // Deleting the style of the normal state takes along the styles of the other states with the
  // same class and style name. With three of those the question ends in "and 3 auxiliary styles".
  // Deleting a named state takes that item alone.
  std::vector<TControlStyleItem *> doomed{item};
  if (item->RuntimeState().empty())
    for (int i = 0; i < styles.ControlStyles()->Count(); ++i)
      if (TControlStyleItem *other = styles.Item(i);
          other && other != item && !other->RuntimeState().empty() &&
          rtl::SameText(other->ControlClass(), item->ControlClass()) &&
          rtl::SameText(other->ControlStyle(), item->ControlStyle()))
        doomed.push_back(other);
  std::string question = "Do you want to delete " + key;
  if (doomed.size() > 1)
    question += " and " + std::to_string(doomed.size() - 1) + " auxiliary styles";
  if (!AskYesNo(question + "?"))
    return;
  // Goes from the end, so that a deletion shifts just the indexes already visited. The pointers in
  // doomed are compared and not read, since their items may be gone.
  for (int i = styles.ControlStyles()->Count() - 1; i >= 0; --i)
    if (std::find(doomed.begin(), doomed.end(), styles.Item(i)) != doomed.end())
      styles.ControlStyles()->DeleteItem(i);
  theme->PartEdited(0);
  FMemoDebugStyle->clear();
  // This puts the old text back into the combo, so the text must be emptied afterwards, or the key
  // of the deleted style would stay.
  FillDebugStyles();
  FComboDebugStyles->setEditText({});
}

void TControlStatesView::FillDebugStyles() {
  if (!FDeveloperView)
    return;
  // Clearing and filling the combo replaces its text, so what the user typed or chose is kept here
  // and put back at the end.
  const QString text = FComboDebugStyles->currentText();
  const QSignalBlocker blocker(FComboDebugStyles);
  FComboDebugStyles->clear();
  if (TDesignTheme *theme = CurrentTheme())
    for (int i = 0; i < theme->Styles().ControlStyles()->Count(); ++i)
      if (const TControlStyleItem *item = theme->Styles().Item(i))
        FComboDebugStyles->addItem(
            QString::fromStdString(StyleKey(item->ControlClass(), item->ControlStyle(), item->RuntimeState())));
  FComboDebugStyles->setEditText(text);
}

} // namespace bravel::themes::gui
