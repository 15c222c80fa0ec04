// The web colour dialog, the colour wheel and the theme colour editor.
#include "themes/gui/ColorDialogs.h"

#include "themes/gui/ColorPickers.h"
#include "themes/gui/GalleryColorCombo.h"
#include "controls/ColorTexts.h"

#include "themes/ThemeEditing.h"
#include "themes/Themes.h"

#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace bravel::themes::gui {

// Runs three modal colour dialogs: a picker that returns one colour, a wheel that generates all
// theme colours from a hue, and an editor for the single theme slots, which can open the other
// two. Widgets report to their form, which stores the value and updates the other widgets while a
// flag keeps their signals from coming back as edits. The wheel and the editor write into the
// caller's theme while open, so their Show functions take a backup first, commit on OK and restore
// on Cancel. The names here are indexed by slot number, so their order must match the theme's.
const std::array<const char *, 10> ThemeColorSlotNames = {
    "Page - Dark",    "Page - Light",    "Container - Dark", "Container - Light", "Control - Dark",
    "Control - Light", "Rollover - Dark", "Rollover - Light", "Accent 1",          "Accent 2"};

namespace {

QColor Q(int32_t color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
int32_t FromQ(const QColor &color) { return MakeRGB(color.red(), color.green(), color.blue()); }

void Paint(QAbstractButton *swatch, int32_t color) {
  swatch->setStyleSheet(QString("background-color: %1; border: 1px solid #808080;").arg(Q(color).name()));
  // The property carries the exact colour for the click handler, which reads it back instead of
  // parsing the style sheet.
  swatch->setProperty("color", color);
}

// The environment's configuration file, for the dialogs' own settings; a
// file that cannot be read is ignored (nullptr).
std::unique_ptr<foundation::TXMLIniFile> OpenConfig(bool readOnly) {
  try {
    return foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", readOnly, false, true);
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
    return nullptr;
  }
}

// A file that cannot be opened skips the write, and a failure while writing is reported and goes
// no further, so callers need no handling of their own.
void WriteConfig(const std::function<void(foundation::TXMLIniFile &)> &write) {
  try {
    if (auto config = OpenConfig(false)) {
      write(*config);
      config->UpdateFile();
      config->SetReadOnly(true);
    }
  } catch (const std::exception &e) {
    // The settings are a convenience; the dialog's result stands.
    foundation::ReportError(e.what());
  }
}

constexpr char WebColorSection[] = "WebColorDialog";
constexpr char CustomColorsSection[] = "Custom Colors";
constexpr char WheelSection[] = "Theme Color Editor";

// Indexed by TWebColorModel::TField, so the order must follow that enumeration.
const char *const EditNames[TWebColorModel::FieldCount] = {"edtHue",  "edtSaturation", "edtBrightness", "edtRed",
                                                           "edtGreen", "edtBlue",      "edtCyan",       "edtMagenta",
                                                           "edtYellow", "edtBlack",    "edtWeb"};

} // namespace

// ---- web colour dialog ----

TWebColorDlg::TWebColorDlg(QWidget *parent, int options) : QDialog(parent), FOptions(options) {
  setObjectName("WebColorDlg");
  setWindowTitle("Color Picker");
  auto *outer = new QVBoxLayout(this);
  auto *tabs = new QTabWidget(this);
  outer->addWidget(tabs);
  auto *page = new QWidget(tabs);
  page->setMinimumSize(560, 310);
  tabs->addTab(page, "Color");
  FField = new TAdobeColorBox(page);
  FField->setObjectName("ColorBox");
  FField->move(16, 28);
  FStrip = new TAdobeVerticalMarker(page);
  FStrip->setObjectName("ColorStrip");
  FStrip->move(288, 28);
  FField->OnChange = [this](TAdobeColorBox &) { FromHsb(FField); };
  FStrip->OnChange = [this](TAdobeColorBox &) { FromHsb(FStrip); };

  auto *grid = new QGridLayout();
  auto *right = new QWidget(page);
  right->setLayout(grid);
  right->move(340, 20);
  // The index is also the mode number passed to SetMode, and the row puts each button beside the
  // edit of the same component.
  const char *modeCaptions[6] = {"H:", "S:", "B:", "R:", "G:", "B:"};
  const char *units[6] = {"°", "%", "%", "", "", ""};
  auto *digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  for (int i = 0; i < 6; ++i) {
    FModes[size_t(i)] = new QRadioButton(modeCaptions[i], right);
    FModes[size_t(i)]->setObjectName(QString("rbMode%1").arg(i));
    connect(FModes[size_t(i)], &QRadioButton::clicked, this, [this, i] { SetMode(i); });
    grid->addWidget(FModes[size_t(i)], i, 0);
    grid->addWidget(new QLabel(units[i], right), i, 2);
  }
  for (int f = 0; f < TWebColorModel::FieldCount; ++f) {
    auto *edit = new QLineEdit(right);
    edit->setObjectName(EditNames[f]);
    edit->setMaximumWidth(60);
    FEdits[size_t(f)] = edit;
    if (f <= TWebColorModel::fBlue) {
      edit->setValidator(digits);
      grid->addWidget(edit, f, 1);
    } else if (f <= TWebColorModel::fBlack) {
      // These fields count from fCyan, so they fill rows 0 to 3 on the right; the two swatches
      // take rows 4 and 5 below them.
      const char *captions[4] = {"C:", "M:", "Y:", "K:"};
      grid->addWidget(new QLabel(captions[f - TWebColorModel::fCyan], right), f - TWebColorModel::fCyan, 3);
      grid->addWidget(edit, f - TWebColorModel::fCyan, 4);
      grid->addWidget(new QLabel("%", right), f - TWebColorModel::fCyan, 5);
    } else {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("#?[0-9A-Fa-f]{0,6}"), this));
      grid->addWidget(new QLabel("#", right), 6, 0);
      grid->addWidget(edit, 6, 1, 1, 2);
    }
    // textChanged also fires for setText, so Refresh raises FRefreshing to keep its own writes
    // from being taken as typing. The edit passes itself as sender, which keeps Refresh from
    // rewriting the text under the user's cursor.
    connect(edit, &QLineEdit::textChanged, this, [this, f, edit](const QString &text) {
      if (FRefreshing)
        return;
      FModel.EditChanged(TWebColorModel::TField(f), text.toStdString());
      if (f <= TWebColorModel::fBrightness)
        FromHsb(edit);
      else
        FromColor(edit);
    });
  }
  FPrimary = new QToolButton(right);
  FPrimary->setObjectName("PrimarySwatch");
  FSecondary = new QToolButton(right);
  FSecondary->setObjectName("SecondarySwatch");
  // A click makes the swatch's stored colour current. The secondary swatch keeps the start colour,
  // so clicking it undoes the changes made since.
  for (QAbstractButton *swatch : {FPrimary, FSecondary}) {
    swatch->setFixedSize(60, 30);
    connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
      FModel.FromColor(swatch->property("color").toInt());
      FromColor(nullptr);
    });
  }
  grid->addWidget(FPrimary, 4, 3, 1, 3);
  grid->addWidget(FSecondary, 5, 3, 1, 3);
  FWebSafe = new QCheckBox("Only Web Colors", right);
  FWebSafe->setObjectName("chkWebSafe");
  connect(FWebSafe, &QCheckBox::toggled, this, [this](bool on) { SetWebSafe(on); });
  grid->addWidget(FWebSafe, 7, 0, 1, 4);
  auto *custom = new QPushButton("Custom", right);
  custom->setObjectName("btnCustom");
  connect(custom, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(Q(FModel.Color()), this, "Color");
    // A cancelled dialog returns an invalid colour, and the model then keeps its own.
    if (!chosen.isValid())
      return;
    FModel.FromColor(FromQ(chosen));
    FromColor(nullptr);
  });
  grid->addWidget(custom, 8, 0, 1, 3);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // setChecked emits no clicked signal, so this marks the button without setting a mode;
  // LoadSettings calls SetMode itself.
  FModes[0]->setChecked(true);
}

TWebColorDlg::~TWebColorDlg() = default;

void TWebColorDlg::LoadSettings() {
  const bool system = FOptions & WebColorAllowSystemColors;
  // Without a stored setting, web colours are on exactly when system colours are not allowed. Each
  // of the two cases has its own key, so one does not overwrite the other's choice.
  bool webSafe = !system;
  int mode = 0;
  if (auto config = OpenConfig(true)) {
    try {
      for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const std::string text = config->ReadString(CustomColorsSection, "Color" + std::to_string(i), "");
        // An absent entry reads as empty and leaves that custom colour alone. The text is stored
        // without the leading #, which SaveSettings cuts off: #FF8000 is kept as FF8000.
        if (!text.empty())
          QColorDialog::setCustomColor(i, QColor(QString::fromStdString("#" + text)));
      }
      webSafe = config->ReadBool(WebColorSection, system ? "WebSafeSystemColors" : "WebSafeColors", !system);
      mode = config->ReadInteger(WebColorSection, "DrawStyle", 0);
    } catch (const std::exception &e) {
      // Unreadable settings leave the defaults.
      foundation::ReportError(e.what());
    }
  }
  FWebSafe->setChecked(webSafe);
  // toggled fires just when the box changes, so an unchanged box would not reach SetWebSafe
  // without this call.
  SetWebSafe(webSafe);
  // The stored number indexes the six mode buttons, so a value outside 0 to 5 falls back to hue
  // mode.
  if (mode < 0 || mode > 5)
    mode = 0;
  FModes[size_t(mode)]->setChecked(true);
  SetMode(mode);
}

void TWebColorDlg::SaveSettings() {
  const bool system = FOptions & WebColorAllowSystemColors;
  const bool webSafe = FWebSafe->isChecked();
  const int mode = FField->Mode();
  WriteConfig([&](foundation::TXMLIniFile &config) {
    for (int i = 0; i < QColorDialog::customCount(); ++i)
      config.WriteString(CustomColorsSection, "Color" + std::to_string(i),
                         QColorDialog::customColor(i).name().mid(1).toUpper().toStdString());
    config.WriteBool(WebColorSection, system ? "WebSafeSystemColors" : "WebSafeColors", webSafe);
    config.WriteInteger(WebColorSection, "DrawStyle", mode);
  });
}

void TWebColorDlg::SetStartColor(int32_t color) {
  // The web-safe state is read before the model takes the colour and set again after it, so what
  // LoadSettings chose holds whatever SetColor does to it.
  const bool webSafe = FModel.WebSafe();
  FModel.SetColor(color);
  FModel.SetWebSafe(webSafe);
  Paint(FSecondary, FModel.StartColor());
  Refresh(nullptr);
  FField->SetHsb(FModel.Hsb());
  FStrip->SetHsb(FModel.Hsb());
}

// The sender may be the field, the strip or one of the first three edits. Just the field and strip
// carry a colour to read; an edit has already changed the model. The sender is not written back,
// so rounding in the model cannot shift what the user is dragging.
void TWebColorDlg::FromHsb(QWidget *sender) {
  if (sender == FField || sender == FStrip)
    FModel.FromHsb(static_cast<TAdobeColorBox *>(sender)->Hsb());
  if (sender != FField)
    FField->SetHsb(FModel.Hsb());
  if (sender != FStrip)
    FStrip->SetHsb(FModel.Hsb());
  Refresh(sender);
}

// For changes that come from neither picker, so both are set. With nullptr as sender every edit is
// rewritten too.
void TWebColorDlg::FromColor(QWidget *sender) {
  FField->SetHsb(FModel.Hsb());
  FStrip->SetHsb(FModel.Hsb());
  Refresh(sender);
}

// Rewrites the edits from the model except the one being typed in: after a 0 typed before 12, that
// edit keeps its text even if the model would show it differently.
void TWebColorDlg::Refresh(QWidget *except) {
  FRefreshing = true;
  for (int f = 0; f < TWebColorModel::FieldCount; ++f)
    if (FEdits[size_t(f)] != except)
      FEdits[size_t(f)]->setText(QString::fromStdString(FModel.FieldText(TWebColorModel::TField(f))));
  Paint(FPrimary, FModel.Color());
  FRefreshing = false;
}

void TWebColorDlg::SetMode(int mode) {
  FField->SetMode(mode);
  FStrip->SetMode(mode);
}

void TWebColorDlg::SetWebSafe(bool webSafe) {
  FModel.SetWebSafe(webSafe);
  FField->SetWebSafe(webSafe);
  FStrip->SetWebSafe(webSafe);
  // Switching off leaves the colour alone. Switching on goes on to take over the field's colour,
  // so the field must have its new state by now.
  if (!webSafe)
    return;
  // The field's snapped colour becomes current.
  FModel.FromColor(FField->GetColor());
  FStrip->SetHsb(FModel.Hsb());
  Refresh(nullptr);
}

bool ShowWebColorDialog(int32_t &color, int options, QWidget *parent) {
  TWebColorDlg dialog(parent ? parent : QApplication::activeWindow(), options);
  // The settings come first: switching web colours on replaces the model's colour with the
  // field's, which would lose the start colour if it were set earlier.
  dialog.LoadSettings();
  dialog.SetStartColor(color);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Runs after Cancel as well, so the mode, the web-safe choice and the custom colours are kept
  // even when the colour is not.
  dialog.SaveSettings();
  if (ok)
    color = dialog.Color();
  return ok;
}

// ---- colour wheel ----

class TWheelBox : public QWidget {
public:
  TWheelBox(TColorWheelForm &form, QWidget *parent) : QWidget(parent), FForm(form) {
    setObjectName("WheelBox");
    setFixedSize(300, 300);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint centre = rect().center();
    // Angles are in degrees, counterclockwise from the right; y is subtracted because it grows
    // downwards on screen. The centre of the 300 pixel box is (149, 149), so angle 90 at distance
    // 115 gives (149, 34).
    const auto at = [&](int angle, int distance) {
      const double a = angle * 6.2831853 / 360;
      return QPoint(centre.x() + int(std::lround(distance * std::cos(a))),
                    centre.y() - int(std::lround(distance * std::sin(a))));
    };
    // The faint shadow is painted first, three pixels down and right, so the disc covers most of
    // it.
    const auto disc = [&](QPoint p, int radius, QColor color) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, 40));
      painter.drawEllipse(p + QPoint(3, 3), radius + 1, radius + 1);
      painter.setBrush(color);
      painter.drawEllipse(p, radius, radius);
    };
    // Twelve large discs stand at 0, 30, 60 and so on; the twelve small ones of the inner ring sit
    // in the gaps at 15, 45, 75.
    for (int a = 0; a < 360; a += 30)
      disc(at(a, 115), 18, Q(WheelColor(a, 255, 255)));
    for (int a = 15; a < 360; a += 30)
      disc(at(a, 80), 12, Q(WheelColor(a, 255, 255)));
    // The hue slider reaches 360, which is the same hue as 0, hence the remainder.
    disc(centre, 20, Q(HSVToRGB({FForm.FHue->value() % 360, FForm.FSaturation->value(), FForm.FBrightness->value()})));
    painter.setPen(QPen(QColor(204, 204, 204), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 50, 50);
    // A negative angle means no cursor has been placed yet, so just the rings, the centre disc and
    // the dotted circle appear.
    if (FForm.FCursorAngle < 0)
      return;
    const int a = FForm.FCursorAngle;
    const QColor square = Q(WheelColor(a, FForm.FBrightness->value(), FForm.FSaturation->value()));
    painter.setPen(square);
    painter.setBrush(square);
    painter.drawRect(centre.x() - 20, centre.y() - 20, 40, 40);
    // The picked angle comes first, followed by those the scheme adds. All of them sit at distance
    // 50, on the dotted circle.
    std::vector<int> cursors{a};
    for (int angle : HarmonyAngles(a, FForm.Scheme()))
      cursors.push_back(angle);
    for (int x : cursors) {
      const QPoint p(centre.x() + int(std::lround(std::cos(x * 3.14159265 / 180) * 50)),
                     centre.y() - int(std::lround(std::sin(x * 3.14159265 / 180) * 50)));
      painter.setPen(QColor(204, 204, 204));
      painter.setBrush(Q(WheelColor(x, 255, 255)));
      painter.drawEllipse(p, 8, 8);
    }
  }
  void mousePressEvent(QMouseEvent *event) override {
    // The press picks at once, so a click without any movement is enough; moves then go on picking
    // until the release.
    FForm.FDragging = true;
    FForm.PickAt(event->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent *event) override {
    if (FForm.FDragging)
      FForm.PickAt(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent *) override { FForm.FDragging = false; }

private:
  TColorWheelForm &FForm;
};

TColorWheelForm::TColorWheelForm(QWidget *owner, TColorTheme &theme) : QDialog(owner), FTheme(theme) {
  setObjectName("ColorWheelForm");
  setWindowTitle("Color Wheel");
  auto *outer = new QHBoxLayout(this);
  // The sliders do not exist yet. The box just keeps the reference and reads them when it paints
  // or takes the mouse, which happens after this constructor.
  FWheel = new TWheelBox(*this, this);
  outer->addWidget(FWheel);
  auto *side = new QVBoxLayout();
  outer->addLayout(side);
  FSchemes = new QListWidget(this);
  FSchemes->setObjectName("lstScheme");
  FSchemes->addItems({"Monochromatic", "Contrast (Primary + Complement)", "Triad (Soft Contrast)",
                      "Tetrad (Double Contrast)", "Analogic (Primary + Neighbors)"});
  FSchemes->setCurrentRow(0);
  side->addWidget(FSchemes);
  const auto slider = [&](const char *name, const char *caption, int min, int max, int value) {
    side->addWidget(new QLabel(caption, this));
    auto *bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(name);
    bar->setRange(min, max);
    // The value is set before the connection is made, so the preset does not run SliderChanged.
    bar->setValue(value);
    connect(bar, &QSlider::valueChanged, this, [this] { SliderChanged(); });
    side->addWidget(bar);
    return bar;
  };
  FBrightness = slider("tbBrightness", "Brightness", 120, 255, 220);
  FSaturation = slider("tbSaturation", "Saturation", 2, 255, 130);
  // A hidden slider holds the hue, so a pick on the wheel goes through the same signal as the two
  // visible sliders. Its start of 360 counts as hue 0 wherever the remainder is taken.
  FHue = new QSlider(Qt::Horizontal, this);
  FHue->setObjectName("tbHue");
  FHue->setRange(0, 360);
  FHue->setValue(360);
  FHue->hide();
  connect(FHue, &QSlider::valueChanged, this, [this] { SliderChanged(); });
  auto *swatches = new QHBoxLayout();
  // The offset of 2 skips the two page slots: the first swatch is Swatch2 and shows Container -
  // Dark.
  for (size_t i = 0; i < FSwatches.size(); ++i) {
    FSwatches[i] = new QLabel(this);
    FSwatches[i]->setObjectName(QString("Swatch%1").arg(i + 2));
    FSwatches[i]->setFixedSize(24, 24);
    FSwatches[i]->setToolTip(ThemeColorSlotNames[i + 2]);
    swatches->addWidget(FSwatches[i]);
  }
  side->addLayout(swatches);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Neither the apply role nor the action role emits accepted or rejected, so both added buttons
  // leave the dialog open.
  QPushButton *apply = buttons->addButton("Apply", QDialogButtonBox::ApplyRole);
  apply->setObjectName("btnApply");
  QPushButton *alternative = buttons->addButton("Alternative", QDialogButtonBox::ActionRole);
  alternative->setObjectName("btnAlternative");
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(alternative, &QPushButton::clicked, this, [this] { ToggleAlternative(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  side->addWidget(buttons);
  connect(FSchemes, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!FLoading && row >= 0)
      SetScheme(row);
  });
}

TColorWheelForm::~TColorWheelForm() = default;

TColorScheme TColorWheelForm::Scheme() const {
  const int row = FSchemes->currentRow();
  // A list without a current row gives -1, which is read as the first scheme.
  return TColorScheme(row >= 0 && row < ColorSchemeCount ? row : 0);
}

void TColorWheelForm::ShowCursors(int angle) {
  FCursorAngle = angle;
  FWheel->update();
}

void TColorWheelForm::SliderChanged() {
  if (FLoading)
    return;
  Generate();
}

// Computes every slot from the sliders, the scheme and the alternative flag and writes them
// straight into the theme. They take effect elsewhere after Apply or a commit; until then the
// backup in ShowColorWheel can undo them.
void TColorWheelForm::Generate() {
  const auto colors =
      GenerateSchemeColors(FHue->value(), FSaturation->value(), FBrightness->value(), Scheme(), FAlternative);
  for (int i = 0; i < ThemeColorCount; ++i)
    FTheme.SetColor(i, colors[size_t(i)]);
  for (size_t i = 0; i < FSwatches.size(); ++i)
    FSwatches[i]->setStyleSheet(QString("background-color: %1;").arg(Q(colors[i + 2]).name()));
  FWheel->update();
}

void TColorWheelForm::SetScheme(int scheme) {
  // Selecting the row emits currentRowChanged, which would call this method again; FLoading stops
  // that and then gets its earlier value back, since the caller may be loading too. A click in the
  // list arrives with the row already set and skips this.
  if (FSchemes->currentRow() != scheme) {
    const bool loading = FLoading;
    FLoading = true;
    FSchemes->setCurrentRow(scheme);
    FLoading = loading;
  }
  if (FLoading)
    return;
  const int32_t base = HSVToRGB({FHue->value() % 360, FSaturation->value(), FBrightness->value()});
  ShowCursors(WheelAngleOf(base));
  // A slider that changes runs Generate at once, so the theme colours read next belong to the new
  // scheme at this brightness and saturation.
  FBrightness->setValue(245);
  FSaturation->setValue(25);
  // Compares the two container slots and goes on with the brighter one. Values of 200 in slot 3
  // and 230 in slot 2 turn the alternative on and read slot 2; a tie keeps it off and reads slot
  // 3.
  FAlternative = RGBToHSV(FTheme.GetColor(3)).Value < RGBToHSV(FTheme.GetColor(2)).Value;
  // Taken as a copy before the sliders move, because each move below regenerates the theme colours
  // it came from.
  const THsv hsv = RGBToHSV(FTheme.GetColor(FAlternative ? 2 : 3));
  FHue->setValue(hsv.Hue);
  // The limits are those of the two sliders: a saturation of 0 becomes 2 and a value of 90 becomes
  // 120.
  FSaturation->setValue(std::clamp(hsv.Saturation, 2, 255));
  FBrightness->setValue(std::clamp(hsv.Value, 120, 255));
  ShowCursors(WheelAngleOf(HSVToRGB({FHue->value() % 360, FSaturation->value(), FBrightness->value()})));
  // A changed alternative flag emits no signal, and sliders that already had these values emit
  // none either, so the colours are generated once more.
  Generate();
}

void TColorWheelForm::PickAt(QPoint point) {
  const QPoint centre = FWheel->rect().center();
  int angle = 0;
  // The y difference is reversed so that up counts as positive, as in the painting. A point the
  // wheel does not accept changes nothing.
  if (!WheelPickAngle(point.x() - centre.x(), centre.y() - point.y(), angle))
    return;
  FCursorAngle = angle;
  FHue->setValue(HueForWheelAngle(angle));
  // The same hue again still places the cursors and generates.
  Generate();
}

void TColorWheelForm::ToggleAlternative() {
  FAlternative = !FAlternative;
  Generate();
}

void TColorWheelForm::Apply() {
  if (FLoading)
    return;
  // Generate has already stored the colours in the theme, so this just loads them and marks the
  // part as edited. FApplied tells ShowColorWheel that a Cancel must announce the restored
  // colours.
  FTheme.Load();
  FTheme.PartEdited(1);
  FApplied = true;
}

bool ShowColorWheel(QWidget *owner, TColorTheme &theme) {
  TColorWheelForm form(owner, theme);
  // Must stand before anything generates, since Generate overwrites the theme in place.
  TThemePartBackup backup(theme);
  int scheme = 0;
  if (auto config = OpenConfig(true))
    scheme = config->ReadInteger(WheelSection, "Scheme", 0);
  // The form is still loading here, so this selects the stored scheme in the list without touching
  // the theme. A stored number out of range gives scheme 0.
  form.SetScheme(scheme >= 0 && scheme < ColorSchemeCount ? scheme : 0);
  // Nothing is generated before the first pick, slider or scheme change.
  form.EndLoading();
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) {
    CommitThemePart(theme);
    const int chosen = int(form.Scheme());
    WriteConfig([chosen](foundation::TXMLIniFile &config) { config.WriteInteger(WheelSection, "Scheme", chosen); });
    return true;
  }
  // The old colours go back before ThemeChanged is called, so the change announced is the restored
  // state. Without an Apply there is nothing to announce.
  backup.Restore();
  if (form.Applied())
    ThemeManager().ThemeChanged(true, 1);
  return false;
}

} // namespace bravel::themes::gui

namespace bravel::themes::gui {

namespace {

// Reads the theme at each painting and keeps no colours itself, so the form has to call update
// after a change.
class TThumbnail : public QWidget {
public:
  TThumbnail(TColorTheme &theme, QWidget *parent) : QWidget(parent), FTheme(theme) {
    setObjectName("Thumbnail");
    setFixedSize(160, 120);
  }

protected:
  // The page, a container on it and a control with its rollover and
  // accents, in the theme's colours.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const auto c = [&](int i) { return Q(FTheme.GetColor(i)); };
    painter.fillRect(rect(), c(1));
    painter.fillRect(QRect(0, 0, width(), 16), c(0));
    // Leaves a margin of 12 at the left, right and bottom: in the 160 by 120 box the container is
    // 136 by 82 and ends at y 108.
    painter.fillRect(QRect(12, 26, width() - 24, height() - 38), c(3));
    painter.fillRect(QRect(12, 26, width() - 24, 10), c(2));
    // Each sample control is filled with the light slot of its pair and outlined with the dark
    // one, 5 with 4 and 7 with 6.
    painter.fillRect(QRect(24, 46, 56, 18), c(5));
    painter.setPen(c(4));
    painter.drawRect(QRect(24, 46, 56, 18));
    painter.fillRect(QRect(24, 72, 56, 18), c(7));
    painter.setPen(c(6));
    painter.drawRect(QRect(24, 72, 56, 18));
    painter.fillRect(QRect(92, 46, 20, 44), c(8));
    painter.fillRect(QRect(116, 46, 20, 44), c(9));
  }

private:
  TColorTheme &FTheme;
};

} // namespace

TColorSchemeGeneratorForm::TColorSchemeGeneratorForm(QWidget *owner, TColorTheme &theme)
    : QDialog(owner), FTheme(theme) {
  setObjectName("ColorSchemeGeneratorForm");
  setWindowTitle("Theme Color Editor");
  auto *outer = new QVBoxLayout(this);
  auto *tabs = new QTabWidget(this);
  outer->addWidget(tabs);
  auto *page = new QWidget(tabs);
  tabs->addTab(page, "Theme Colors");
  auto *row = new QHBoxLayout(page);
  auto *grid = new QGridLayout();
  row->addLayout(grid);
  FArrow = new QLabel(QString::fromUtf8("\u25B6"), page);
  FArrow->setObjectName("Arrow");
  for (int i = 0; i < ThemeColorCount; ++i) {
    grid->addWidget(new QLabel(ThemeColorSlotNames[size_t(i)], page), i, 1);
    // The theme's own colours are plain colours: the colour list drops
    // down, a double click opens the colour dialog.
    auto *combo = new TGalleryColorComboBox(page);
    combo->setObjectName(QString("cmbColor%1").arg(i));
    combo->setFixedSize(120, 22);
    combo->ColorDialog = [this](int32_t &color) { return ShowWebColorDialog(color, 5, this); };
    FColors[size_t(i)] = combo;
    grid->addWidget(combo, i, 2);
    combo->OnChange = [this, i, combo] {
      const int32_t color = combo->SelectedColor();
      if (color == controls::clNone)
        return;
      // The value is recorded even while the form is updating, and just the apply is skipped. The
      // mask drops the top byte, so FValues holds plain RGB.
      FValues[size_t(i)] = int32_t(controls::ColorToRGB(color) & 0xFFFFFF);
      if (FUpdating)
        return;
      SelectSlot(i);
      Apply();
    };
  }
  // Row 2 is the slot that Load selects first; SyncStrips moves the arrow from then on.
  grid->addWidget(FArrow, 2, 0);
  auto *strips = new QGridLayout();
  row->addLayout(strips);
  const char *captions[3] = {"Saturation", "Brightness", "Hue"};
  // In the same order as the captions, as one index serves both.
  const int modes[3] = {int(TColorDrawMode::cmSaturation), int(TColorDrawMode::cmBrightness),
                        int(TColorDrawMode::cmHue)};
  for (size_t i = 0; i < 3; ++i) {
    strips->addWidget(new QLabel(captions[i], page), 0, int(i));
    FStrips[i] = new TAdobeVerticalMarker(page, QSize(40, 220));
    FStrips[i]->setObjectName(QString("Strip") + captions[i]);
    FStrips[i]->setFixedSize(40, 220);
    FStrips[i]->SetMode(modes[i]);
    FStrips[i]->OnChange = [this](TAdobeColorBox &sender) { StripChanged(sender); };
    strips->addWidget(FStrips[i], 1, int(i));
  }
  auto *side = new QVBoxLayout();
  row->addLayout(side);
  FThumbnail = new TThumbnail(theme, page);
  side->addWidget(FThumbnail);
  auto *wheel = new QPushButton("Color Wheel", page);
  wheel->setObjectName("btnColorWheel");
  connect(wheel, &QPushButton::clicked, this, [this] { OpenColorWheel(); });
  side->addWidget(wheel);
  side->addStretch(1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // Each Apply starts the 50 ms over, so dragging a strip notifies the rest of the program once
  // the movement pauses and not at every step.
  FRefresh = new QTimer(this);
  FRefresh->setSingleShot(true);
  FRefresh->setInterval(50);
  connect(FRefresh, &QTimer::timeout, this, [] { ThemeManager().NotifyThemeApplied(); });
  // A drop-down that gets the focus selects its slot.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
    for (int i = 0; i < ThemeColorCount; ++i)
      if (now && (now == FColors[size_t(i)] || now == FColors[size_t(i)]->Edit()))
        SelectSlot(i);
  });
}

TColorSchemeGeneratorForm::~TColorSchemeGeneratorForm() = default;

void TColorSchemeGeneratorForm::Load() {
  // Colours shown from the theme are no edits: the flag keeps the drop-downs' change handlers from
  // applying the theme while part of FValues is still old.
  FUpdating = true;
  for (int i = 0; i < ThemeColorCount; ++i) {
    FValues[size_t(i)] = FTheme.GetColor(i) & 0xFFFFFF;
    FColors[size_t(i)]->SetSelectedColor(FValues[size_t(i)]);
  }
  FUpdating = false;
  SelectSlot(2);
}

void TColorSchemeGeneratorForm::SelectSlot(int slot) {
  FSlot = slot;
  // The drop-down matches none of the strips, so all three get the slot's colour.
  SyncStrips(FColors[size_t(slot)]);
}

void TColorSchemeGeneratorForm::SyncStrips(QWidget *sender) {
  if (FSlot < 0)
    return;
  // Saved and put back instead of cleared, because a caller may already be updating. While it is
  // set, StripChanged ignores the strips' own reports.
  const bool updating = FUpdating;
  FUpdating = true;
  QWidget *combo = FColors[size_t(FSlot)];
  // Centres the arrow on the drop-down: at y 100 with height 22, an arrow 16 high goes to 103.
  FArrow->move(FArrow->x(), combo->y() + (combo->height() - FArrow->height()) / 2);
  const THsb hsb = TAdobeColors::ColorToHsb(FValues[size_t(FSlot)]);
  for (TAdobeVerticalMarker *strip : FStrips)
    if (strip != sender)
      strip->SetHsb(hsb);
  FUpdating = updating;
}

// Sets a slot from code as a choice in its drop-down would: the value is stored, the slot selected
// and the theme applied. During an update it is just stored and shown.
void TColorSchemeGeneratorForm::SetSlotColor(int slot, int32_t color) {
  FValues[size_t(slot)] = color & 0xFFFFFF;
  FColors[size_t(slot)]->SetSelectedColor(FValues[size_t(slot)]);
  if (FUpdating)
    return;
  SelectSlot(slot);
  Apply();
}

int32_t TColorSchemeGeneratorForm::SlotColor(int slot) const { return FValues[size_t(slot)]; }

void TColorSchemeGeneratorForm::StripChanged(TAdobeColorBox &sender) {
  if (FSlot < 0 || FUpdating)
    return;
  // Keeps the drop-down's change handler from selecting the slot and applying a second time. It is
  // cleared before Apply, which does nothing while it is set.
  FUpdating = true;
  FValues[size_t(FSlot)] = TAdobeColors::HsbToColor(sender.Hsb());
  FColors[size_t(FSlot)]->SetSelectedColor(FValues[size_t(FSlot)]);
  FUpdating = false;
  SyncStrips(&sender);
  Apply();
}

void TColorSchemeGeneratorForm::Apply() {
  if (FUpdating)
    return;
  // Writes every slot, not just the edited one, so FValues must be complete; Load fills it before
  // the dialog runs.
  for (int i = 0; i < ThemeColorCount; ++i)
    FTheme.SetColor(i, FValues[size_t(i)]);
  FTheme.Load();
  FThumbnail->update();
  // The thumbnail follows at once, while the notification to the rest of the program waits for the
  // timer.
  FRefresh->start();
  FApplied = true;
}

void TColorSchemeGeneratorForm::OpenColorWheel() {
  // An accepted wheel has changed the theme behind FValues. Without the reload, the next Apply or
  // OK would write the earlier colours over it. After Cancel the wheel has restored the theme, and
  // FValues still fits.
  if (ShowColorWheel(this, FTheme))
    Load();
}

bool ShowThemeColorEditor(QWidget *owner, TColorTheme &theme) {
  TColorSchemeGeneratorForm form(owner, theme);
  // The theme is edited in place while the dialog is open, so the copy is taken before it runs. It
  // also covers colours accepted from the wheel: cancelling the editor returns to this state.
  TThemePartBackup backup(theme);
  form.Load();
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) {
    // The slots are written once more so that the commit saves exactly what the editor shows, even
    // if nothing was applied.
    for (int i = 0; i < ThemeColorCount; ++i)
      theme.SetColor(i, form.SlotColor(i));
    CommitThemePart(theme);
    return true;
  }
  backup.Restore();
  // FApplied is set by the editor's own Apply, and the announcement follows the restore so that
  // listeners read the old colours again.
  if (form.ChangesApplied())
    ThemeManager().ThemeChanged(true, 1);
  return false;
}

} // namespace bravel::themes::gui
