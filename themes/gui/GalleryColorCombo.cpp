// The gallery colour combo box.
#include "themes/gui/GalleryColorCombo.h"

#include "controls/ColorTexts.h"
#include "platform/rtl/SysUtils.h"
#include "themes/gui/ColorCombo.h"
#include "themes/gui/ColorComboBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QToolButton>

namespace bravel::themes::gui {

namespace {

// The prefix is matched without regard to letter case. A plain HTML colour such as "#FF0000" is
// also seven characters long but does not match.
bool IsThemeReference(std::string_view text) {
  return text.size() >= 7 && rtl::SameText(text.substr(0, 7), "#Theme#");
}

// Red sits in the lowest byte of the number and blue in the third, the reverse of HTML order:
// 0xFF0000 becomes QColor(0, 0, 255), pure blue.
QColor QtColor(int32_t color) {
  const uint32_t rgb = controls::ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

// ---- TCustomColorPickerController ----

TCustomColorPickerController::TCustomColorPickerController(TGalleryClock &clock)
    : TColorPickerController("rgiCustomColor", clock) {}

void TCustomColorPickerController::ItemClick(const std::string &key) {
  // A click that arrives while a change is still being carried out is dropped.
  if (Changing())
    return;
  const TGalleryItem *item = FindItem(key);
  if (!item)
    return;
  // A negative ThemeIndex marks an item with a fixed colour, which is set as a number. Theme items
  // are set as text, so the reference itself is kept.
  if (item->ThemeIndex < 0) {
    SetColor(ItemColor(*item));
    return;
  }
  const std::string reference = ItemColorText(*item);
  // Picking the reference already held writes nothing but still calls ColorChanged, so the pick is
  // reported.
  if (reference == GetColorText())
    ColorChanged();
  else
    SetColorText(reference);
}

// ---- TGalleryColorComboBox ----

TGalleryColorComboBox::TGalleryColorComboBox(QWidget *parent)
    : TGalleryComboBox(parent), FColorSets(csCustomColor | csSystemColor | csWebColor) {
  setObjectName("GalleryColorComboBox");
  FEdit->setObjectName("ColorComboEdit");
  FEdit->installEventFilter(this);
  FButton->setObjectName("ColorComboButton");
  SetText(FValue);
}

TGalleryColorComboBox::~TGalleryColorComboBox() {
  // A picker left pointing at this box would call into a freed one.
  if (FOpenPicker)
    FOpenPicker->OnColorChanged = nullptr;
}

void TGalleryColorComboBox::SetColorSets(uint8_t sets) {
  if (sets == FColorSets)
    return;
  // Both are read before the sets change. A theme reference is then left alone, since writing it
  // back as a number would lose the link to the theme.
  const bool named = !IsThemeReference(ColorString());
  const int32_t color = SelectedColor();
  FColorSets = sets;
  if (FList)
    FList->SetColorSets(sets);
  if (named)
    SetSelectedColor(color);
  update();
}

// Stores and shows a value without calling OnChange; SetTextChanged is the way in that reports.
// The cleared modified flag keeps CommitEdit from taking text set by code for typed text.
void TGalleryColorComboBox::SetText(const std::string &text) {
  FValue = FormatColorValue(text);
  FEdit->setText(QString::fromStdString(ShownText()));
  FEdit->setModified(false);
  update();
}

// Drops the "cl" prefix for display only: FValue "clRed" shows as "Red" while the stored value
// keeps its full name.
std::string TGalleryColorComboBox::ShownText() const {
  if (FValue.size() >= 2 && rtl::SameText(std::string_view(FValue).substr(0, 2), "cl"))
    return FValue.substr(2);
  return FValue;
}

int32_t TGalleryColorComboBox::SelectedColor() const { return SelectedColorOf(FValue); }

void TGalleryColorComboBox::SetSelectedColor(int32_t color) { SetText(controls::ColorToColorString(color)); }

std::string TGalleryColorComboBox::ColorString() const { return ColorComboString(FValue); }

int32_t TGalleryColorComboBox::ResolvedColor() const {
  const std::string reference = ColorString();
  if (!IsThemeReference(reference))
    return SelectedColor();
  int index = -1, shade = 0;
  // Parsing starts behind the seven-character prefix. "#Theme#Colors.Color4.2" gives index 4 and
  // shade 2; without the ".2" one field is read and the shade stays 0. With no index, or a
  // negative one, the result is 0, black.
  if (std::sscanf(reference.c_str() + 7, "Colors.Color%d.%d", &index, &shade) < 1 || index < 0)
    return 0;
  TGalleryItem item;
  item.ThemeIndex = index;
  item.Shade = shade;
  return GetGalleryController<TCustomColorPickerController>().ItemColor(item);
}

// The picker is kept as a plain pointer and not owned, so it must outlive its use here. While set,
// it takes precedence in DropDown over both the theme gallery and the plain list.
void TGalleryColorComboBox::SetDesignPicker(TColorPickerController *picker, std::string property) {
  FDesignPicker = picker;
  FDesignProperty = std::move(property);
}

void TGalleryColorComboBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws the right and bottom edges just outside the given rectangle, hence one
  // pixel less each way.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // The swatch from (2, 2) to (24, bottom - 2), empty for no colour.
  const QRect swatch(2, 2, 22, height() - 4);
  // A theme colour in the colour the galleries' theme gives it.
  if (const int32_t shown = ResolvedColor(); shown != controls::clNone)
    painter.fillRect(swatch, QtColor(shown));
  painter.setPen(isEnabled() ? Qt::black : palette().color(QPalette::Mid));
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  if (HasFocusWithin()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = swatch.adjusted(-1, -1, 0, 0);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

// Compares the formatted values, not the text passed in, so another spelling of the same value
// stays silent.
void TGalleryColorComboBox::SetTextChanged(const std::string &text) {
  const std::string before = FValue;
  SetText(text);
  if (FValue != before && OnChange)
    OnChange();
}

void TGalleryColorComboBox::CommitEdit() {
  // Read first because SetText clears the flag. It is put back at the end, so after a commit the
  // edit still counts as modified by the user.
  const bool modified = FEdit->isModified();
  if (modified)
    SetTextChanged(FEdit->text().toStdString());
  FEdit->setModified(modified);
}

// Returning true swallows the event; breaking out of the switch lets the edit handle it as usual.
bool TGalleryColorComboBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched != FEdit)
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::FocusIn:
    // Entered other than by the mouse: the whole text selected.
    if (const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
      FEdit->selectAll();
    update();
    break;
  case QEvent::FocusOut:
    // Leaving commits; a drop-down the focus went to stays open.
    if (const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason(); reason != Qt::PopupFocusReason) {
      CommitEdit();
      if (DroppedDown())
        CloseUp();
      // The focus left the combo box as a whole: those watching it (an
      // item view editing through it) hear so.
      if (!HasFocusWithin()) {
        // Sent synchronously, so the event may live on the stack, and watchers hear of it after
        // the typed text has been committed.
        QFocusEvent left(QEvent::FocusOut, reason);
        QApplication::sendEvent(this, &left);
      }
    }
    update();
    break;
  case QEvent::KeyPress: {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
      break;
    // Commits ahead of the re-entry check, so a Return pressed while OnCommit is still running
    // stores its text but does not start a second OnCommit.
    CommitEdit();
    update();
    if (FCommitting)
      return true;
    FCommitting = true;
    try {
      if (OnCommit)
        OnCommit();
    } catch (...) {
      // Without this reset an exception from OnCommit would leave every later Return swallowed.
      FCommitting = false;
      throw;
    }
    FCommitting = false;
    return true;
  }
  case QEvent::MouseButtonDblClick:
    // Closes the drop-down without taking anything, then the colour
    // dialog.
    CloseUp();
    PickColor();
    return true;
  case QEvent::MouseButtonPress: {
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The press posted again goes through whatever the focus did.
    if (FPressPosted) {
      // Lets the posted press through once. Without the flag, a press that still found no focus
      // here would be posted again and again.
      FPressPosted = false;
      break;
    }
    if (mouse->button() != Qt::LeftButton || HasFocusWithin())
      break;
    // The combo box takes the focus first, then the edit gets the same
    // press again.
    setFocus(Qt::MouseFocusReason);
    FPressPosted = true;
    // Posted events belong to Qt's queue, which deletes them, so this one is a heap copy; the
    // original ends with this handler.
    QApplication::postEvent(FEdit, new QMouseEvent(mouse->type(), mouse->position(), mouse->scenePosition(),
                                                   mouse->globalPosition(), mouse->button(), mouse->buttons(),
                                                   mouse->modifiers()));
    return true;
  }
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void TGalleryColorComboBox::PickColor() {
  // The dialog starts from black when there is no colour. ColorDialog goes before the site's
  // picker; with neither set, nothing changes.
  int32_t color = SelectedColor();
  if (color == controls::clNone)
    color = 0;
  const bool confirmed = ColorDialog ? ColorDialog(color) : GallerySite().PickColor && GallerySite().PickColor(color);
  if (confirmed)
    SetTextChanged(controls::ColorToColorString(color));
}

bool TGalleryColorComboBox::DroppedDown() const {
  return (FMenu && FMenu->isVisible()) || (FList && FList->List() && FList->List()->window()->isVisible());
}

void TGalleryColorComboBox::CloseUp() {
  if (FMenu && FMenu->isVisible())
    FMenu->close();
  if (FList)
    FList->hidePopup();
}

void TGalleryColorComboBox::ColorPicked(TColorPickerController &picker) {
  const std::string text = picker.GetColorText();
  int32_t number = 0;
  // Text that reads as a number is stored as an HTML colour, except clNone, which keeps its
  // colour-string form. Other text is stored as it came.
  if (!rtl::TryStrToInt(text, number))
    SetTextChanged(text);
  else
    SetTextChanged(number == controls::clNone ? controls::ColorToColorString(number) : controls::ColorToHtmlColor(number));
  if (FMenu && FMenu->isVisible())
    FMenu->close();
}

// Gives back the picker that DropDown set up. It may run twice for one drop-down, from the timer
// and from the next DropDown; clearing FOpenPicker first makes the second run do nothing.
void TGalleryColorComboBox::MenuClosed() {
  TColorPickerController *picker = FOpenPicker;
  if (!picker)
    return;
  FOpenPicker = nullptr;
  if (dynamic_cast<TCustomColorPickerController *>(picker)) {
    picker->OnColorChanged = nullptr;
    // Undoes the override made in DropDown, so this box's no-colour setting does not stay on the
    // picker.
    picker->SetNoColorEnabled(FSavedNoColor);
    return;
  }
  if (auto *body = dynamic_cast<TBackColorPickerController *>(picker))
    body->PropertyNameTag.clear();
}

// Opens one of three: the design picker, the theme gallery, or a plain colour list when neither
// applies. Typed text is committed first so the drop-down starts from it.
void TGalleryColorComboBox::DropDown() {
  if (!isEnabled() || DroppedDown())
    return;
  // A drop-down closed a moment ago has not let its picker go yet.
  MenuClosed();
  CommitEdit();
  TColorPickerController *picker = FDesignPicker;
  if (!picker && FUseThemeColors)
    picker = &GetGalleryController<TCustomColorPickerController>();
  if (!picker) {
    if (!FList) {
      FList = new TColorComboBox(this);
      FList->setObjectName("ColorComboList");
      FList->SetColorSets(FColorSets);
      FList->hide();
      // The activated signal comes only from a user's choice, so loading the text below does not
      // report a change.
      QObject::connect(FList, qOverload<int>(&QComboBox::activated), this,
                       [this](int) { SetTextChanged(FList->Text()); });
    }
    FList->setGeometry(rect());
    FList->SetText(FValue);
    FList->showPopup();
    return;
  }
  // Connected only when the menu is first made; a connection on each opening would pile up
  // handlers.
  if (!FMenu)
    // After the click that closed it has been handled.
    QObject::connect(&EnsureMenu("ColorComboGallery"), &QMenu::aboutToHide, this,
                     [this] { QTimer::singleShot(0, this, [this] { MenuClosed(); }); });
  FMenu->clear();
  if (dynamic_cast<TCustomColorPickerController *>(picker)) {
    std::string reference = ColorString();
    if (IsThemeReference(reference))
      reference.erase(0, 7);
    // The text is set before the handler is attached, so showing the current colour is not taken
    // for a pick.
    picker->SetColorText(reference);
    picker->OnColorChanged = [this](TColorPickerController &changed) { ColorPicked(changed); };
    FSavedNoColor = picker->NoColorEnabled();
    picker->SetNoColorEnabled(FAllowNoColor);
  } else {
    // The picker marks the row's colour without writing it anywhere.
    std::string reference = ColorString();
    if (IsThemeReference(reference))
      reference.erase(0, 7);
    // The picker's own handler is taken off while the text is set and then put back, which is why
    // MenuClosed leaves it in place for this kind of picker.
    auto handler = std::move(picker->OnColorChanged);
    picker->OnColorChanged = nullptr;
    picker->Invalidate();
    picker->SetColorText(reference);
    picker->OnColorChanged = std::move(handler);
    if (auto *body = dynamic_cast<TBackColorPickerController *>(picker))
      body->PropertyNameTag = FDesignProperty;
  }
  // Recorded before the menu is filled, so that MenuClosed can undo the setup if filling throws.
  FOpenPicker = picker;
  try {
    FillGalleryMenu(*FMenu, *picker);
  } catch (...) {
    MenuClosed();
    throw;
  }
  PopupMenu();
}

TGalleryColorComboBox *CreateGalleryColorComboBox(QWidget *parent, const QRect &bounds, bool allowNoColor,
                                                  std::function<void()> changed, bool useThemeColors) {
  auto *combo = new TGalleryColorComboBox(parent);
  combo->SetUseThemeColors(useThemeColors);
  combo->setGeometry(bounds);
  combo->OnChange = std::move(changed);
  // Starts out white. SetSelectedColor goes through SetText, so the handler attached above is not
  // called for this first value.
  combo->SetSelectedColor(0xFFFFFF);
  combo->SetAllowNoColor(allowNoColor);
  return combo;
}

} // namespace bravel::themes::gui
