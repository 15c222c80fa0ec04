// Combo boxes whose drop-down is a ribbon gallery: the edit at the right of
// a 28-pixel area, a button that opens the gallery of the bound controller,
// and the image variant that draws one picture of an image list in that
// area.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QToolButton;

namespace bravel::themes::gui {

class TRibbonGalleryController;

// Main thread only. The controller is not owned; it outlives the box (the
// galleries' controllers live for the whole process).
class TGalleryComboBox : public QWidget {
public:
  explicit TGalleryComboBox(QWidget *parent = nullptr, TRibbonGalleryController *controller = nullptr);

  // The controller whose drop-down gallery the box opens; null: nothing
  // drops down.
  virtual TRibbonGalleryController *GalleryController() const { return FController; }
  void SetGalleryController(TRibbonGalleryController *controller) { FController = controller; }

  // Opens the drop-down under the box; closes it.
  virtual void DropDown();
  virtual void CloseUp();
  virtual bool DroppedDown() const;

  QLineEdit *Edit() const { return FEdit; }
  QToolButton *Button() const { return FButton; }
  // The gallery drop-down (made when first opened).
  QMenu *GalleryMenu() const { return FMenu; }

  // Whether the box or its edit has the focus.
  bool HasFocusWithin() const;

  // Left of the edit: the swatch or picture area.
  static constexpr int ImageAreaWidth = 28, ButtonWidth = 18;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  // The edit's place: from the picture area to the button.
  virtual void Layout();
  // The gallery drop-down, made once, named NAME.
  QMenu &EnsureMenu(const char *name);
  // At most two thirds of the screen high, under the box.
  void PopupMenu();
  // The drop-down's preview ended at once (before a typed value is taken).
  void EndPreview();

  QLineEdit *FEdit = nullptr;
  QToolButton *FButton = nullptr;
  QMenu *FMenu = nullptr;

private:
  TRibbonGalleryController *FController;
};

// The font-name combo box: the font's name as text (typed, and taken on
// Enter or on leaving the edit), its drop-down the ribbon's font-name
// gallery, which previews on the selected controls and changes them with a
// click.
class TFontNameGalleryComboBox : public TGalleryComboBox {
public:
  explicit TFontNameGalleryComboBox(QWidget *parent = nullptr);
  std::string Text() const;
  void SetText(const std::string &text);
  // A typed name left (OnChange) or ended with Enter (OnCommit).
  std::function<void()> OnChange, OnCommit;
  QSize sizeHint() const override;

protected:
  // Framed as an edit, the name from the left (it has no picture).
  void paintEvent(QPaintEvent *event) override;
  void Layout() override;
};

// Where the image variant draws: the picture centred across the 22 pixels
// at the left, at the top; the text from 28 pixels in, across the rest.
struct TImageComboPaint {
  std::optional<QRect> Image;
  std::optional<QRect> Text;
};
TImageComboPaint ImageComboPaintRects(const QRect &area, const QSize &imageSize, bool hasImage, bool textVisible);

class TGalleryImageComboBox : public TGalleryComboBox {
public:
  explicit TGalleryImageComboBox(QWidget *parent = nullptr, TRibbonGalleryController *controller = nullptr);

  // The image list (not owned) and the picture of it shown; an index the
  // list does not have shows none.
  void SetImages(const std::vector<QImage> *images);
  const std::vector<QImage> *Images() const { return FImages; }
  void SetImageIndex(int index);
  int ImageIndex() const { return FImageIndex; }
  // The picture shown now; null when none.
  const QImage *ShownImage() const;

  // Whether the text is shown (the edit's visibility).
  void SetTextVisible(bool on);
  bool TextVisible() const;

  const std::string &Text() const { return FValue; }
  void SetText(const std::string &text);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const std::vector<QImage> *FImages = nullptr;
  int FImageIndex = -1;
  std::string FValue;
};

} // namespace bravel::themes::gui
