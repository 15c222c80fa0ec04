// The gallery combo boxes.
#include "themes/gui/GalleryComboBox.h"

#include "themes/gui/GalleryControllers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace bravel::themes::gui {

// ---- TGalleryComboBox ----

TGalleryComboBox::TGalleryComboBox(QWidget *parent, TRibbonGalleryController *controller)
    : QWidget(parent), FController(controller) {
  setObjectName("GalleryComboBox");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(20);
  FEdit = new QLineEdit(this);
  FEdit->setObjectName("GalleryComboEdit");
  FEdit->setFrame(false);
  // Entering the combo box enters its edit (in the focus chain once).
  setFocusProxy(FEdit);
  FButton = new QToolButton(this);
  FButton->setObjectName("GalleryComboButton");
  FButton->setArrowType(Qt::DownArrow);
  FButton->setAutoRaise(true);
  FButton->setFocusPolicy(Qt::NoFocus);
  // The lambda runs on a later click, so the virtual calls reach a derived box's own DroppedDown,
  // CloseUp and DropDown. A box with another kind of drop-down overrides these three and keeps
  // this button as it is.
  QObject::connect(FButton, &QToolButton::clicked, this, [this] {
    if (DroppedDown())
      CloseUp();
    else
      DropDown();
  });
  // Virtual dispatch does not reach a derived class from here, so a class with its own Layout
  // calls it again at the end of its constructor.
  TGalleryComboBox::Layout();
}

bool TGalleryComboBox::HasFocusWithin() const {
  // isAncestorOf is false for the widget itself, hence the separate test. It also stops at window
  // borders, so focus in the popped-up menu, a window of its own, does not count.
  QWidget *focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

void TGalleryComboBox::Layout() {
  // At a width of 120 the edit covers x 28 to 99 (120 - 28 - 2 - 18 = 72 wide) and the button x
  // 101 to 118, which leaves a pixel for the border. The max keeps a very narrow box from asking
  // for a negative size.
  FEdit->setGeometry(ImageAreaWidth, 1, std::max(0, width() - ImageAreaWidth - 2 - ButtonWidth),
                     std::max(0, height() - 2));
  FButton->setGeometry(width() - ButtonWidth - 1, 1, ButtonWidth, std::max(0, height() - 2));
}

void TGalleryComboBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TGalleryComboBox::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    update();
}

QMenu &TGalleryComboBox::EnsureMenu(const char *name) {
  // NAME counts on the first call only; later calls return the same menu under its first name. The
  // menu is a child of the box and is deleted with it.
  if (!FMenu) {
    FMenu = new QMenu(this);
    FMenu->setObjectName(name);
  }
  return *FMenu;
}

void TGalleryComboBox::PopupMenu() {
  // FMenu must exist by now, so EnsureMenu comes first. With 1080 usable pixels the limit is 1080
  // / 3 * 2 = 720; on a low screen it does not go under 200.
  if (QScreen *screen = this->screen())
    FMenu->setMaximumHeight(std::max(200, screen->availableGeometry().height() / 3 * 2));
  FMenu->popup(mapToGlobal(QPoint(0, height())));
}

void TGalleryComboBox::EndPreview() {
  if (TRibbonGalleryController *controller = GalleryController())
    controller->EndPreview();
}

bool TGalleryComboBox::DroppedDown() const { return FMenu && FMenu->isVisible(); }

void TGalleryComboBox::CloseUp() {
  // Closing emits aboutToHide, on which the watcher set up by FillGalleryMenu tells the controller
  // that the mouse left and the gallery closed.
  if (FMenu && FMenu->isVisible())
    FMenu->close();
}

void TGalleryComboBox::DropDown() {
  TRibbonGalleryController *controller = GalleryController();
  if (!controller || !isEnabled() || DroppedDown())
    return;
  QMenu &menu = EnsureMenu("GalleryComboGallery");
  // Clearing removes the actions but not the menu's child objects, so FillGalleryMenu finds its
  // watcher and sub-menus again. Filling comes before PopupMenu, so that the menu is sized for its
  // new content.
  menu.clear();
  FillGalleryMenu(menu, *controller);
  PopupMenu();
}

// ---- TFontNameGalleryComboBox ----

TFontNameGalleryComboBox::TFontNameGalleryComboBox(QWidget *parent)
    : TGalleryComboBox(parent, &GetGalleryController<TFontNameGallery>()) {
  setObjectName("FontNameGalleryComboBox");
  // A typed name is written over the controls' own look, never over a
  // preview the drop-down left behind.
  QObject::connect(FEdit, &QLineEdit::editingFinished, this, [this] {
    // Qt sets the modified flag for user edits and clears it in setText, so merely passing through
    // the edit reports nothing.
    if (FEdit->isModified() && OnChange) {
      EndPreview();
      OnChange();
    }
  });
  // Enter takes the name once: the editing it ends is over.
  QObject::connect(FEdit, &QLineEdit::returnPressed, this, [this] {
    EndPreview();
    if (OnCommit)
      OnCommit();
    // Qt emits returnPressed before editingFinished; with the flag cleared here, the handler above
    // does not report the same name again through OnChange.
    FEdit->setModified(false);
  });
  TFontNameGalleryComboBox::Layout();
}

std::string TFontNameGalleryComboBox::Text() const { return FEdit->text().trimmed().toStdString(); }

void TFontNameGalleryComboBox::SetText(const std::string &text) {
  FEdit->setText(QString::fromStdString(text));
  FEdit->setModified(false);
  // A long name shows its beginning.
  FEdit->setCursorPosition(0);
}

QSize TFontNameGalleryComboBox::sizeHint() const {
  return {FEdit->fontMetrics().horizontalAdvance(QStringLiteral("Times New Roman")) + ButtonWidth + 12,
          std::max(22, FEdit->sizeHint().height())};
}

void TFontNameGalleryComboBox::Layout() {
  constexpr int Margin = 3;
  // Without a picture area the edit starts at the margin: at a width of 120 it is 120 - 6 - 18 =
  // 96 wide and the button starts at 100.
  FEdit->setGeometry(Margin, 2, std::max(0, width() - 2 * Margin - ButtonWidth), std::max(0, height() - 4));
  FButton->setGeometry(width() - ButtonWidth - 2, 2, ButtonWidth, std::max(0, height() - 4));
}

void TFontNameGalleryComboBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.rect = rect();
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
  frame.midLineWidth = 0;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
}

// ---- TGalleryImageComboBox ----

TImageComboPaint ImageComboPaintRects(const QRect &area, const QSize &imageSize, bool hasImage, bool textVisible) {
  TImageComboPaint paint;
  // A picture 16 wide starts (22 - 16) / 2 = 3 pixels in; one wider than 22 gets a negative offset
  // and sticks out at the left.
  if (hasImage)
    paint.Image = QRect(area.left() + (22 - imageSize.width()) / 2, area.top(), imageSize.width(), imageSize.height());
  if (textVisible)
    paint.Text = QRect(QPoint(area.left() + TGalleryComboBox::ImageAreaWidth, area.top()), area.bottomRight());
  return paint;
}

TGalleryImageComboBox::TGalleryImageComboBox(QWidget *parent, TRibbonGalleryController *controller)
    : TGalleryComboBox(parent, controller) {
  setObjectName("GalleryImageComboBox");
}

void TGalleryImageComboBox::SetImages(const std::vector<QImage> *images) {
  FImages = images;
  update();
}

void TGalleryImageComboBox::SetImageIndex(int index) {
  FImageIndex = index;
  update();
}

const QImage *TGalleryImageComboBox::ShownImage() const {
  // Covers the initial index -1, an index past the end and a null picture. The pointer returned
  // points into the caller's list and is valid only as long as that list keeps its elements in
  // place.
  if (!FImages || FImageIndex < 0 || FImageIndex >= int(FImages->size()) || (*FImages)[size_t(FImageIndex)].isNull())
    return nullptr;
  return &(*FImages)[size_t(FImageIndex)];
}

void TGalleryImageComboBox::SetTextVisible(bool on) {
  FEdit->setVisible(on);
  update();
}

// isVisible would also be false while the box or its window is not shown yet; isHidden tells just
// what SetTextVisible asked for.
bool TGalleryImageComboBox::TextVisible() const { return !FEdit->isHidden(); }

void TGalleryImageComboBox::SetText(const std::string &text) {
  FValue = text;
  FEdit->setText(QString::fromStdString(text));
  FEdit->setModified(false);
  update();
}

void TGalleryImageComboBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QImage *image = ShownImage();
  // The area ends right before the button: at a width of 120 it covers x 0 to 100, and the button
  // starts at 101.
  const QRect area = rect().adjusted(0, 1, -(ButtonWidth + 1), -1);
  const TImageComboPaint paint = ImageComboPaintRects(area, image ? image->size() : QSize(), image, TextVisible());
  if (paint.Image)
    painter.drawImage(paint.Image->topLeft(), *image);
  if (paint.Text) {
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    // The clip keeps a long text from being drawn under the button.
    painter.setClipRect(*paint.Text);
    painter.drawText(*paint.Text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(FValue));
  }
}

} // namespace bravel::themes::gui
