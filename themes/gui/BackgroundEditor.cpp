// The background editor and its track bars.
#include "themes/gui/BackgroundEditor.h"
#include "themes/gui/GalleryColorCombo.h"

#include "themes/effects/EffectGalleries.h"
#include "themes/effects/ImageEffect.h"
#include "themes/effects/Renderers.h"
#include "themes/effects/Transforms.h"
#include "themes/Themes.h"
#include "themes/gui/BackgroundGalleries.h"
#include "themes/gui/ColorDialogs.h"
#include "themes/gui/GalleryComboBox.h"

#include "controls/ColorTexts.h"
#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "project/Vapp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace bravel::themes::gui {


namespace {

// Builds and runs the modal dialog that edits one project background. What the user moves, types
// or picks ends in Changed, which lets Apply write the controls into the background and the
// gradient effect and then has EnableRules switch the dependent controls on or off. Load copies
// the background and the effect before it fills the controls, and Restore puts those copies back.
// While the controls are being filled, FUpdating holds Apply back. A caller sets OnRefresh, Effect
// and the folders first, then calls Load, then shows the dialog.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// The edit's text as a number; 0 when it is none.
int NumberOf(const QLineEdit &edit) {
  // A number too big for an int fails like plain text, so "99999999999" gives 0 and not the
  // largest int; " 40 " gives 40.
  bool ok = false;
  const int value = edit.text().trimmed().toInt(&ok);
  return ok ? value : 0;
}

QLabel *AddLabel(QWidget *page, const char *name, const char *caption) {
  auto *label = new QLabel(caption, page);
  label->setObjectName(name);
  return label;
}

QComboBox *AddCombo(QWidget *page, const char *name, const QStringList &items, bool editable) {
  auto *combo = new QComboBox(page);
  combo->setObjectName(name);
  combo->setEditable(editable);
  combo->addItems(items);
  return combo;
}

// A picture gallery's combo box: the chosen name as read-only text.
TGalleryImageComboBox *AddImageCombo(QWidget *page, const char *name, TRibbonGalleryController &gallery,
                                     std::vector<QImage> &images) {
  // The combo box gets the address of the caller's vector, a member of the form that ShowImage
  // refills later, so the vector has to outlive the combo box.
  auto *combo = new TGalleryImageComboBox(page, &gallery);
  combo->setObjectName(name);
  combo->SetImages(&images);
  combo->SetTextVisible(true);
  combo->Edit()->setReadOnly(true);
  combo->setFixedHeight(22);
  return combo;
}

// One row of a page: caption, track bar, edit and unit.
struct TBarRow {
  // Plain pointers to widgets the page owns; the struct just carries them from the page's layout
  // to the TTrackbarEx made from them later.
  QLabel *Caption, *Unit;
  QSlider *Bar;
  QLineEdit *Edit;
};
TBarRow AddBarRow(QWidget *page, QGridLayout &grid, int row, const char *captionName, const char *caption,
                  const char *barName, const char *editName, const char *unitName, const char *unit) {
  // The initializers follow the struct's field order. They also run in that order, and Qt's
  // default tab order follows creation, so Tab reaches the bar before its edit.
  TBarRow result{AddLabel(page, captionName, caption), AddLabel(page, unitName, unit), new QSlider(Qt::Horizontal, page),
                 new QLineEdit(page)};
  result.Bar->setObjectName(barName);
  result.Edit->setObjectName(editName);
  result.Edit->setMaximumWidth(60);
  grid.addWidget(result.Caption, row, 0);
  grid.addWidget(result.Bar, row, 1);
  grid.addWidget(result.Edit, row, 2);
  grid.addWidget(result.Unit, row, 3);
  return result;
}

const std::string &GradientTransformName() {
  // Built at the first call and kept, so the returned reference stays valid and no call depends on
  // the start-up order of other source files.
  static const std::string name = effects::GalleryTransformName(effects::TEffectGalleryKind::egGradient);
  return name;
}

// The gradient's parameters the dialog reads and writes.
constexpr int GradientStartColor = 0, GradientMode = 4, GradientColorDelta = 6;

// The gradient combo box's picture: a small band from light to dark.
QImage GradientPicture() {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QLinearGradient band(0, 1, 0, 15);
  band.setColorAt(0, QColor(0xF8, 0xF8, 0xF8));
  band.setColorAt(1, QColor(0x80, 0x80, 0x80));
  painter.fillRect(QRect(1, 1, 14, 14), band);
  // A one pixel outline reaches one pixel further than its width: 13 from pixel 1 ends on pixel
  // 14, the last one of the 14 pixel fill.
  painter.setPen(QColor(0x60, 0x60, 0x60));
  painter.drawRect(QRect(1, 1, 13, 13));
  return picture;
}

} // namespace

TBackgroundGradientState ReadGradientState(const project::TBackground &background, effects::TImageEffect *effect) {
  TBackgroundGradientState state;
  // The stored height carries the direction in its sign: -120 reads as Height 120 with FromBottom
  // set. Both are filled in even when there is no gradient.
  state.Height = int(std::abs(background.ImageEffectHeight()));
  state.FromBottom = background.ImageEffectHeight() < 0;
  auto *gradient = effect ? effect->FindTransform(GradientTransformName()) : nullptr;
  if (!gradient)
    return state;
  // Mode 0 means "no gradient" to EnableRules, so a gradient that is there but stores 0 is
  // reported as 1.
  state.Mode = std::max(1, effects::ParamInt(*gradient, GradientMode));
  // A gradient without a stored colour delta counts as 64. The percentage is relative to the fill
  // colour, so the same delta can read differently on another colour; Apply converts back with the
  // same colour.
  state.Contrast = effects::LightnessToPercent(effects::ParamIntDef(*gradient, GradientColorDelta, 64),
                                               int32_t(background.Color()));
  return state;
}

// ---------------------------------------------------------------------------
// TTrackbarEx

TTrackbarEx::TTrackbarEx(std::function<void()> changed, QLabel *unitLabel, QLabel *captionLabel, QLineEdit *edit,
                         QSlider *trackBar)
    : TrackBar(trackBar), Edit(edit), CaptionLabel(captionLabel), UnitLabel(unitLabel), FChanged(std::move(changed)) {
  // The handlers capture this object's address, so it must stay where it is; the form keeps its
  // bars in unique_ptrs.
  QObject::connect(TrackBar, &QSlider::valueChanged, TrackBar, [this] { SyncFrom(true); });
  QObject::connect(Edit, &QLineEdit::textChanged, Edit, [this] { SyncFrom(false); });
  // A number beyond the range leaves the edit showing the bar's value.
  QObject::connect(Edit, &QLineEdit::editingFinished, Edit, [this] {
    // While the user types, SyncFrom leaves the edit alone: with a range of 0 to 100, "250" stays
    // readable while the bar stands at 100. When editing ends it becomes "100". The bar has not
    // moved, so the blocker keeps this from sending a second change notice.
    if (Edit->text() != QString::number(TrackBar->value())) {
      const QSignalBlocker blocker(Edit);
      Edit->setText(QString::number(TrackBar->value()));
    }
  });
}

void TTrackbarEx::SetRange(int minimum, int maximum) {
  // A new range can push the bar's value to its nearest end. Blocked, that reaches neither the
  // edit nor FChanged, so the edit shows its old text until the next SetValue.
  const QSignalBlocker blocker(TrackBar);
  TrackBar->setRange(minimum, maximum);
  // Both kinds of bar get ten tick steps: 0 to 1000 in hundreds, 0 to 100 in tens.
  TrackBar->setTickInterval(maximum > 100 ? 100 : 10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
}

// Read from the bar and not from the edit, so the result is within the range even while the edit
// holds a number beyond it.
int TTrackbarEx::GetValue() const { return TrackBar->value(); }

void TTrackbarEx::SetValue(int value) {
  // The sign is dropped because a gradient height is negative when it runs from the bottom: -120
  // shows 120, and -1500 shows 1000 on the height bar. Apply takes the sign from the background
  // again.
  const int shown = std::clamp(std::abs(value), TrackBar->minimum(), TrackBar->maximum());
  // Both widgets are silent here, so loading a value does not count as a user's change. A caller
  // that wants the write calls Changed itself.
  const QSignalBlocker bar(TrackBar), edit(Edit);
  TrackBar->setValue(shown);
  Edit->setText(QString::number(shown));
}

void TTrackbarEx::SetEnabled(bool enabled) {
  for (QWidget *widget : std::initializer_list<QWidget *>{TrackBar, Edit, CaptionLabel, UnitLabel})
    widget->setEnabled(enabled);
}

bool TTrackbarEx::Enabled() const { return TrackBar->isEnabled(); }

// Copies the value from the widget the user touched to the other one, then sends one notice for
// the pair.
void TTrackbarEx::SyncFrom(bool fromTrackBar) {
  if (FSyncing)
    return;
  FSyncing = true;
  {
    // Without the blockers the written widget would answer with its own signal, and one move would
    // be reported back as an edit from the other side.
    const QSignalBlocker bar(TrackBar), edit(Edit);
    // An emptied edit counts as 0, so clearing it to type a new number first drops the bar to its
    // minimum, and that value is sent on as well.
    if (fromTrackBar)
      Edit->setText(QString::number(TrackBar->value()));
    else
      TrackBar->setValue(std::clamp(NumberOf(*Edit), TrackBar->minimum(), TrackBar->maximum()));
  }
  // Lowered before the notice goes out: by then both widgets agree, and a control moved from
  // within the callback can sync again.
  FSyncing = false;
  if (FChanged)
    FChanged();
}

std::string BackgroundImageDisplayName(const std::string &name) {
  // The first underscore splits the name: "Wood_Dark_2" becomes "Wood (Dark_2)", and "Wood_" with
  // nothing behind it becomes "Wood".
  const size_t underscore = name.find('_');
  if (underscore == std::string::npos)
    return name;
  const std::string rest = name.substr(underscore + 1);
  return name.substr(0, underscore) + (rest.empty() ? std::string() : " (" + rest + ")");
}

// ---------------------------------------------------------------------------
// TBackgroundForm

TBackgroundForm::TBackgroundForm(QWidget *owner, project::TBackground *background)
    : QDialog(owner), TexturesFolder(foundation::TexturesFolder()), GlaresFolder(foundation::GlaresFolder()),
      FBackground(background), FSaved(std::make_unique<project::TBackground>()) {
  setObjectName("BackgroundForm");
  setWindowTitle("Background");
  auto *layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl1");
  layout->addWidget(FPages);
  const auto changed = [this] { Changed(); };

  // Fill colour and gradient.
  auto *fill = new QWidget(FPages);
  fill->setObjectName("FillColorTabSheet");
  auto *fillGrid = new QGridLayout(fill);
  fillGrid->addWidget(AddLabel(fill, "lblAppFillColor", "Fill Color"), 0, 0);
  // The theme's colours, the standard ones, "No Color" and "More
  // Colors..." in its gallery; a theme colour is kept as its value.
  FFillColorCombo = new TGalleryColorComboBox(fill);
  FFillColorCombo->setObjectName("FillColorCombo");
  FFillColorCombo->SetUseThemeColors(true);
  FFillColorCombo->SetAllowNoColor(true);
  FFillColorCombo->ColorDialog = [this](int32_t &color) { return ShowWebColorDialog(color, 0, this); };
  FFillColorCombo->OnChange = [this] { Changed(); };
  fillGrid->addWidget(FFillColorCombo, 0, 1, 1, 3);
  fillGrid->addWidget(AddLabel(fill, "Label6", "Gradient"), 1, 0);
  // The gradient presets on the fill colour over the application's
  // effect: each preview, put-back and click is written at once.
  FGradientGallery = std::make_unique<TBackgroundGradientGallery>();
  // Effect is looked up when the gallery asks and not here, because the owner sets it after the
  // constructor has run.
  FGradientGallery->Effect = [this](bool create) { return Effect ? Effect(create) : nullptr; };
  FGradientGallery->BackgroundColor = [this] {
    // Without a fill colour the presets are drawn on white.
    return FBackground && FBackground->Color() != themes::NoColor ? int32_t(FBackground->Color()) : int32_t(0xFFFFFF);
  };
  FGradientGallery->EffectChanged = [this](bool) {
    if (!FBackground)
      return;
    // The bar has to follow the preset before Changed runs. Apply writes the contrast whenever the
    // bar differs from the effect, so a bar left at the old value would overwrite the preset's own
    // contrast. The bar is created further down, so this callback may run no earlier than the end
    // of the constructor.
    FContrastBar->SetValue(GradientState().Contrast);
    Changed();
  };
  FGradientImages = {GradientPicture()};
  FGradientCombo = new TGalleryImageComboBox(fill, FGradientGallery.get());
  FGradientCombo->setObjectName("GradientCombo");
  FGradientCombo->SetImages(&FGradientImages);
  FGradientCombo->SetImageIndex(0);
  FGradientCombo->SetTextVisible(true);
  FGradientCombo->Edit()->setReadOnly(true);
  FGradientCombo->SetText("Gradient Effect");
  fillGrid->addWidget(FGradientCombo, 1, 1, 1, 3);
  const TBarRow height = AddBarRow(fill, *fillGrid, 2, "lblHeight", "Height", "tbarHeight", "edtGradientHeight",
                                   "lblHeightUnit", "px");
  const TBarRow contrast = AddBarRow(fill, *fillGrid, 3, "Label3", "Contrast", "tbarContrast",
                                     "edtGradientContrast", "Label5", "%");
  FPages->addTab(fill, "Fill Color");

  // The texture and glare thumbnails on the fill colour: each preview,
  // put-back and click is written at once.
  FTextureGallery = std::make_unique<TBackgroundImageGallery>(false);
  FGlareGallery = std::make_unique<TBackgroundImageGallery>(true);
  for (TBackgroundImageGallery *gallery : {FTextureGallery.get(), FGlareGallery.get()}) {
    // Copied into the lambdas below by value, so each gallery's callbacks keep their own side
    // after the loop has moved on.
    const bool glare = gallery->Glare();
    gallery->BackgroundColor = [this] { return FBackground ? FBackground->Color() : int64_t(themes::NoColor); };
    gallery->CurrentName = [this, glare] { return glare ? FGlareName : FTextureName; };
    // The flag that tells a kept choice from a preview is ignored: undoing a preview is another
    // call with the remembered name, written like the rest.
    gallery->ShowName = [this, glare](const std::string &name, bool) {
      if (glare)
        SetGlare(name);
      else
        SetTexture(name);
      Changed();
    };
    gallery->PictureShown = [this, glare](const std::string &key, const QImage &picture) {
      // Pictures arrive while the drop-down may be open or gone. An open menu's entry is found by
      // its object name, the item's key; without a menu or entry nothing happens here, and the
      // picture waits in the thumbnail cache.
      QMenu *menu = (glare ? FGlareCombo : FTextureCombo)->GalleryMenu();
      if (QAction *entry = menu ? menu->findChild<QAction *>(Q(key)) : nullptr)
        entry->setIcon(QIcon(QPixmap::fromImage(picture)));
    };
  }

  auto *texture = new QWidget(FPages);
  texture->setObjectName("TextureTabSheet");
  auto *textureGrid = new QGridLayout(texture);
  textureGrid->addWidget(AddLabel(texture, "Label9", "Texture"), 0, 0);
  FTextureCombo = AddImageCombo(texture, "TextureCombo", *FTextureGallery, FTextureImages);
  textureGrid->addWidget(FTextureCombo, 0, 1, 1, 3);
  const TBarRow textureBar =
      AddBarRow(texture, *textureGrid, 1, "Label2", "Transparency", "TrackBar1", "Edit1", "Label4", "%");
  FPages->addTab(texture, "Texture");

  auto *glare = new QWidget(FPages);
  glare->setObjectName("GlareTabSheet");
  auto *glareGrid = new QGridLayout(glare);
  glareGrid->addWidget(AddLabel(glare, "Label10", "Glare"), 0, 0);
  FGlareCombo = AddImageCombo(glare, "GlareCombo", *FGlareGallery, FGlareImages);
  glareGrid->addWidget(FGlareCombo, 0, 1, 1, 3);
  const TBarRow glareBar =
      AddBarRow(glare, *glareGrid, 1, "Label7", "Transparency", "TrackBar2", "Edit2", "Label8", "%");
  FPages->addTab(glare, " Glare");

  auto *image = new QWidget(FPages);
  image->setObjectName("ImageTabSheet");
  auto *imageGrid = new QGridLayout(image);
  imageGrid->addWidget(AddLabel(image, "lblImage", "Image"), 0, 0);
  FImageEdit = new QLineEdit(image);
  FImageEdit->setObjectName("BackgroundImageEdit");
  imageGrid->addWidget(FImageEdit, 0, 1);
  auto *browse = new QToolButton(image);
  browse->setObjectName("BackgroundImageButton");
  browse->setText("...");
  imageGrid->addWidget(browse, 0, 2);
  FRepeatLabel = AddLabel(image, "lblRepeat", "Repeat");
  FRepeat = AddCombo(image, "cmboRepeat", {"repeat", "repeat-x", "repeat-y", "no-repeat"}, false);
  FPosXLabel = AddLabel(image, "lblPosX", "Starting Position X");
  FPosX = AddCombo(image, "cmboPosX", {"Left", "Center", "Right"}, true);
  FPosYLabel = AddLabel(image, "lblPosY", "Starting Position Y");
  FPosY = AddCombo(image, "cmboPosY", {"Top", "Center", "Bottom"}, true);
  imageGrid->addWidget(FRepeatLabel, 1, 0);
  imageGrid->addWidget(FRepeat, 1, 1, 1, 2);
  imageGrid->addWidget(FPosXLabel, 2, 0);
  imageGrid->addWidget(FPosX, 2, 1, 1, 2);
  imageGrid->addWidget(FPosYLabel, 3, 0);
  imageGrid->addWidget(FPosY, 3, 1, 1, 2);
  FPages->addTab(image, " Image");

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("OkButton");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The bars must exist before the first Changed, since Apply and EnableRules use them without a
  // check.
  FHeightBar = std::make_unique<TTrackbarEx>(changed, height.Unit, height.Caption, height.Edit, height.Bar);
  FContrastBar = std::make_unique<TTrackbarEx>(changed, contrast.Unit, contrast.Caption, contrast.Edit, contrast.Bar);
  FGlareBar = std::make_unique<TTrackbarEx>(changed, glareBar.Unit, glareBar.Caption, glareBar.Edit, glareBar.Bar);
  FTextureBar =
      std::make_unique<TTrackbarEx>(changed, textureBar.Unit, textureBar.Caption, textureBar.Edit, textureBar.Bar);
  FHeightBar->SetRange(0, 1000);
  FContrastBar->SetRange(0, 100);
  FGlareBar->SetRange(0, 100);
  FTextureBar->SetRange(0, 100);

  PickImage = [this](std::string &path) {
    // A cancelled chooser returns an empty string; the path is then left as it was, and so is the
    // edit.
    const QString chosen = QFileDialog::getOpenFileName(this, "Image", Q(path), "Images (*.png *.jpg *.jpeg *.gif)");
    if (chosen.isEmpty())
      return false;
    path = chosen.toStdString();
    return true;
  };
  // Connected after the combo boxes got their items, because adding the first item already changes
  // the current text and would write an unloaded dialog into the background.
  connect(FImageEdit, &QLineEdit::textChanged, this, changed);
  for (QComboBox *combo : {FRepeat, FPosX, FPosY})
    connect(combo, &QComboBox::currentTextChanged, this, changed);
  connect(browse, &QToolButton::clicked, this, [this] {
    std::string path = FImageEdit->text().toStdString();
    if (PickImage && PickImage(path)) {
      // A new path already reaches Changed through textChanged. The explicit call serves the same
      // path picked again, for which the edit sends no signal.
      FImageEdit->setText(Q(path));
      Changed();
    }
  });
}

// The combo boxes and their drop-downs go before the galleries they
// report to.
TBackgroundForm::~TBackgroundForm() {
  // Deleting a child takes it out of its parent, so the dialog's own clean-up does not meet it
  // again. The galleries and picture vectors are members and go after this body.
  delete FGradientCombo;
  delete FTextureCombo;
  delete FGlareCombo;
}

TBackgroundGradientState TBackgroundForm::GradientState() const {
  // Read from the background and the effect, not from the controls. Effect is asked with false, so
  // that a mere question creates none.
  return FBackground ? ReadGradientState(*FBackground, Effect ? Effect(false) : nullptr) : TBackgroundGradientState();
}

void TBackgroundForm::Load(const std::string &pageName) {
  // The copies come first: from LoadControls on, a user's change goes straight into the originals.
  if (FBackground)
    FSaved->Assign(*FBackground);
  FSavedEffect.reset();
  // An effect that exists but is empty is remembered as none, and Restore then just removes the
  // gradient.
  if (effects::TImageEffect *effect = Effect ? Effect(false) : nullptr; effect && !effect->IsEmpty()) {
    FSavedEffect = std::make_unique<effects::TImageEffect>();
    FSavedEffect->Assign(*effect);
  }
  // Handed on here and not in the constructor, so folders set in between take effect.
  FTextureGallery->Folder = TexturesFolder;
  FGlareGallery->Folder = GlaresFolder;
  // Without a background LoadControls returns at once; these two calls then leave "No Texture" and
  // "No Glare" in the combo boxes.
  SetTexture({});
  SetGlare({});
  LoadControls();
  // The page numbers follow the order of the addTab calls in the constructor. An unknown or empty
  // name stays on the first page.
  QWidget *page = FPages->widget(0);
  if (rtl::SameText(pageName, "Texture"))
    page = FPages->widget(1);
  else if (rtl::SameText(pageName, "Glare"))
    page = FPages->widget(2);
  else if (rtl::SameText(pageName, "Image"))
    page = FPages->widget(3);
  FPages->setCurrentWidget(page);
}

void TBackgroundForm::LoadControls() {
  if (!FBackground)
    return;
  // Setting a control can send its change signal. Without the flag, setting the image path would
  // run Apply while the repeat box still held its former entry, and the stored repeat style would
  // be overwritten before it is read below.
  FUpdating = true;
  // Cleared on the way out, also when a step raises.
  struct TClear {
    bool &Flag;
    ~TClear() { Flag = false; }
  } clear{FUpdating};
  FFillColorCombo->SetSelectedColor(int32_t(FBackground->Color()));
  FHeightBar->SetValue(int(FBackground->ImageEffectHeight()));
  FContrastBar->SetValue(GradientState().Contrast);
  SetTexture(FBackground->TextureImage());
  FTextureBar->SetValue(int(FBackground->TextureTransparency()));
  SetGlare(FBackground->GlareImage());
  FGlareBar->SetValue(int(FBackground->GlareTransparency()));
  FImageEdit->setText(Q(FBackground->CustomImage()));
  if (!FBackground->CustomImage().empty()) {
    // findText gives -1 for a style that is not in the list; the first entry, "repeat", is then
    // shown.
    FRepeat->setCurrentIndex(std::max(0, FRepeat->findText(Q(FBackground->RepeatStyle()))));
    FPosX->setEditText(Q(FBackground->XPosition()));
    FPosY->setEditText(Q(FBackground->YPosition()));
  } else {
    // Without a picture the stored placement is not shown; the defaults stand in the boxes, and
    // the next Apply writes them.
    FRepeat->setCurrentIndex(0);
    FPosX->setEditText("Left");
    FPosY->setEditText("Top");
  }
  // The flag is still up, so this call writes nothing and just sets the enable rules.
  Changed();
}

void TBackgroundForm::Changed() {
  // Apply goes first because it may remove the gradient, and EnableRules reads the gradient's
  // state from the effect afterwards.
  if (!FUpdating)
    Apply();
  EnableRules();
}

void TBackgroundForm::EnableRules() {
  const bool image = !FImageEdit->text().isEmpty();
  for (QWidget *widget : std::initializer_list<QWidget *>{FRepeat, FPosX, FPosY, FRepeatLabel, FPosXLabel, FPosYLabel})
    widget->setEnabled(image);
  const bool gradient = GradientState().Mode != 0;
  FContrastBar->SetEnabled(gradient);
  FHeightBar->SetEnabled(gradient);
  FGradientCombo->SetText(gradient ? "Gradient Effect" : "No Gradient");
  // Depends on the callback, not on an effect being there: a click in the gallery asks for one to
  // be made.
  FGradientCombo->setEnabled(bool(Effect));
  FTextureBar->SetEnabled(!FTextureName.empty());
  FGlareBar->SetEnabled(!FGlareName.empty());
}

void TBackgroundForm::Apply() {
  if (!FBackground)
    return;
  if (const int64_t color = FFillColorCombo->ResolvedColor(); color != FBackground->Color())
    FBackground->SetColor(color);
  // The gradient's direction stays as it was stored.
  const int height = FHeightBar->GetValue();
  // A stored -120 with the bar at 200 becomes -200.
  FBackground->SetImageEffectHeight(FBackground->ImageEffectHeight() < 0 ? -height : height);
  // The gradient starts from the fill colour; a contrast moved on its bar
  // is written (the preset's own stays until then); without a fill colour
  // there is no gradient.
  if (effects::TImageEffect *effect = Effect ? Effect(false) : nullptr;
      effect && effect->FindTransform(GradientTransformName())) {
    // Read after the new fill colour is stored, so the contrast is measured on that colour. When
    // the percentage then differs from the bar, the delta is recomputed and the bar's percentage
    // holds on the new colour. The index list and the value list run in parallel: the delta first,
    // then the start colour.
    const TBackgroundGradientState state = GradientState();
    if (FBackground->Color() == themes::NoColor)
      effect->RemoveTransform(GradientTransformName());
    else if (FContrastBar->GetValue() != state.Contrast)
      effect->SetTransformParams(
          GradientTransformName(), {GradientColorDelta, GradientStartColor},
          {themes::TParamValue::OfInteger(effects::PercentToLightness(FContrastBar->GetValue(),
                                                                       int32_t(FBackground->Color()))),
           themes::TParamValue::OfText(std::to_string(FBackground->Color()))});
    effect->Changed();
  }
  // The raw names are written, not the combo boxes' text: "Wood_Dark" is stored while the box
  // shows "Wood (Dark)".
  FBackground->SetTextureImage(FTextureName);
  FBackground->SetTextureTransparency(FTextureBar->GetValue());
  FBackground->SetGlareImage(FGlareName);
  FBackground->SetGlareTransparency(FGlareBar->GetValue());
  FBackground->SetCustomImage(FImageEdit->text().toStdString());
  FBackground->SetRepeatStyle(FRepeat->currentText().toStdString());
  FBackground->SetXPosition(FPosX->currentText().toStdString());
  FBackground->SetYPosition(FPosY->currentText().toStdString());
  // Comes last, so the designer repaints a background whose fields are all written.
  if (OnRefresh)
    OnRefresh();
}

void TBackgroundForm::Restore() {
  if (!FBackground)
    return;
  FBackground->Assign(*FSaved);
  if (FSavedEffect) {
    // Asks for creation, since the effect that was saved may have been dropped in the meantime.
    if (effects::TImageEffect *effect = Effect ? Effect(true) : nullptr) {
      effect->Assign(*FSavedEffect);
      effect->Changed();
    }
  } else if (effects::TImageEffect *effect = Effect ? Effect(false) : nullptr) {
    // There was no effect to go back to. The dialog writes nothing but the gradient into it, so
    // removing that is enough; none is created just to be emptied.
    effect->RemoveTransform(GradientTransformName());
    effect->Changed();
  }
  if (OnRefresh)
    OnRefresh();
}

void TBackgroundForm::SetTexture(const std::string &name) {
  // Changes the dialog alone; the background gets the name when Changed or Apply runs next. An
  // empty name means no texture.
  FTextureName = name;
  FTextureCombo->SetText(name.empty() ? "No Texture" : BackgroundImageDisplayName(name));
  ShowImage(false, name);
}

void TBackgroundForm::SetGlare(const std::string &name) {
  FGlareName = name;
  FGlareCombo->SetText(name.empty() ? "No Glare" : BackgroundImageDisplayName(name));
  ShowImage(true, name);
}

void TBackgroundForm::ShowImage(bool glare, const std::string &name) {
  QImage picture;
  // Folder and name are joined as they are, so the folder must end with a separator.
  if (!name.empty() && picture.load(Q((glare ? GlaresFolder : TexturesFolder) + name + ".png")))
    picture = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<QImage> &images = glare ? FGlareImages : FTextureImages;
  // A picture that is missing or cannot be loaded still fills the one slot, as a null image, so
  // index 0 below is valid and the former picture disappears.
  images = {picture};
  TGalleryImageComboBox *combo = glare ? FGlareCombo : FTextureCombo;
  combo->SetImages(&images);
  combo->SetImageIndex(0);
}

bool EditBackground(QWidget *owner, const std::string &pageName, project::TBackground *background,
                    std::function<void()> refresh, std::function<effects::TImageEffect *(bool create)> effect) {
  if (!background)
    return false;
  TBackgroundForm form(owner, background);
  // Both callbacks are set before Load, which already asks for the effect to copy it.
  form.OnRefresh = std::move(refresh);
  form.Effect = std::move(effect);
  form.Load(pageName);
  if (form.exec() == QDialog::Accepted) {
    // Writes the controls once more, also when nothing was touched, and refreshes the designer a
    // last time.
    form.Apply();
    return true;
  }
  // Escape and the window's close button end here too, as QDialog treats them as a rejection.
  form.Restore();
  return false;
}

} // namespace bravel::themes::gui
