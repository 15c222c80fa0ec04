// The theme font editor and the padding dialog.
#include "themes/gui/ThemeFontEditor.h"

#include "themes/ThemeEditing.h"
#include "themes/Themes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bravel::themes::gui {

// A caption's position is the font index handed to the theme, because the list row is used as that
// index. Reordering the captions would tie them to other fonts.
const std::array<const char *, 4> ThemeFontNames = {"Normal", "Headings", "Big Headings", "Fine Print"};

TThemeFontEditor::TThemeFontEditor(QWidget *owner, TFontTheme &theme) : QDialog(owner), FTheme(theme) {
  setObjectName("ThemeFontEditor");
  setWindowTitle("Theme Editor");
  auto *outer = new QVBoxLayout(this);
  auto *tabs = new QTabWidget(this);
  outer->addWidget(tabs);
  auto *page = new QWidget(tabs);
  tabs->addTab(page, "Fonts");
  auto *row = new QHBoxLayout(page);
  FFonts = new QListWidget(page);
  FFonts->setObjectName("lstFonts");
  for (const char *name : ThemeFontNames)
    FFonts->addItem(name);
  row->addWidget(FFonts);
  auto *right = new QVBoxLayout();
  row->addLayout(right);
  FFamily = new QComboBox(page);
  FFamily->setObjectName("cmbFamily");
  right->addWidget(FFamily);
  const char *styles[4] = {"Bold", "Italic", "Underline", "Strike Out"};
  const char *names[4] = {"chkBold", "chkItalic", "chkUnderline", "chkStrikeOut"};
  // Box i stands for bit i of the theme's style byte: Bold 1, Italic 2, Underline 4, Strike Out 8.
  // Load and WriteSelected both depend on this order.
  for (size_t i = 0; i < 4; ++i) {
    FStyles[i] = new QCheckBox(styles[i], page);
    FStyles[i]->setObjectName(names[i]);
    connect(FStyles[i], &QCheckBox::toggled, this, [this] { Change(); });
    right->addWidget(FStyles[i]);
  }
  FSample = new QLabel("AaBbYyZz", page);
  FSample->setObjectName("Sample");
  FSample->setMinimumSize(200, 60);
  FSample->setFrameShape(QFrame::StyledPanel);
  right->addWidget(FSample);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  connect(FFamily, &QComboBox::currentTextChanged, this, [this] { Change(); });
  // Row -1 means that no font is current, so there is nothing to show.
  connect(FFonts, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0)
      Load();
  });
}

// The list reports -1 while no row is current; that case counts as font 0, so callers always get a
// usable index.
int TThemeFontEditor::SelectedFont() const { return std::max(0, FFonts->currentRow()); }

// setCurrentRow signals only when the row really changes. Selecting the row that is already
// current therefore loads directly, while a new row loads through currentRowChanged.
void TThemeFontEditor::SelectFont(int index) {
  if (FFonts->currentRow() == index)
    Load();
  else
    FFonts->setCurrentRow(index);
}

QString TThemeFontEditor::ShownFamily() const { return FFamily->currentText(); }

// Copies the selected font from the theme into the controls. FLoading stays up throughout because
// setting the combo box and the check boxes fires the same signals as a user's edit, and Change
// would otherwise write half-loaded controls back to the theme.
void TThemeFontEditor::Load() {
  FLoading = true;
  // The installed families are read once, on the first load, and kept for the life of the dialog.
  if (FFamily->count() == 0)
    FFamily->addItems(QFontDatabase::families());
  const int font = SelectedFont();
  // A family that is not installed is shown as font 0's family, and failing that as the first
  // entry. This affects the display only; the theme keeps its own name until WriteSelected runs.
  int at = FFamily->findText(QString::fromStdString(FTheme.GetFontName(font)));
  if (at < 0)
    at = FFamily->findText(QString::fromStdString(FTheme.GetFontName(0)));
  FFamily->setCurrentIndex(at < 0 ? 0 : at);
  const uint8_t style = FTheme.GetFontStyle(font);
  for (size_t i = 0; i < 4; ++i)
    FStyles[i]->setChecked(style & (1 << i));
  // The sample follows the family shown, not the name in the theme. A style of 5, for example,
  // gives bold and underline.
  QFont sample(FFamily->currentText());
  sample.setBold(style & 1);
  sample.setItalic(style & 2);
  sample.setUnderline(style & 4);
  sample.setStrikeOut(style & 8);
  sample.setPointSize(14);
  FSample->setFont(sample);
  FFamily->setEnabled(true);
  for (QCheckBox *box : FStyles)
    box->setEnabled(true);
  FLoading = false;
}

void TThemeFontEditor::WriteSelected() {
  const int font = SelectedFont();
  // With no family selected, as when the list is empty, the theme's font name is left alone.
  if (FFamily->currentIndex() >= 0)
    FTheme.SetFontName(font, FFamily->currentText().toStdString());
  // The reverse of the decoding in Load: Italic and Strike Out checked give 2 | 8 = 10.
  uint8_t style = 0;
  for (size_t i = 0; i < 4; ++i)
    if (FStyles[i]->isChecked())
      style |= uint8_t(1 << i);
  FTheme.SetFontStyle(font, style);
  FTheme.Load();
}

// Runs on each edit by the user. The theme is written first and then read back, so the controls
// and the sample show what the theme now holds before others are notified.
void TThemeFontEditor::Change() {
  if (FLoading)
    return;
  WriteSelected();
  Load();
  ThemeManager().NotifyThemeApplied();
  FChanged = true;
}

bool ShowThemeFontEditor(QWidget *owner, TFontTheme &theme) {
  TThemeFontEditor editor(owner, theme);
  // Taken before the dialog runs, since edits go straight into the theme and Cancel has only this
  // copy to return to.
  TThemePartBackup backup(theme);
  editor.SelectFont(0);
  const bool ok = editor.exec() == QDialog::Accepted;
  if (ok) {
    // Only a font the user changed is written: an uninstalled family
    // shown as another one stays in the theme as it was.
    if (editor.Changed())
      editor.WriteSelected();
    CommitThemePart(theme);
    return true;
  }
  backup.Restore();
  // Listeners have heard of a change only if Change ran, so an untouched dialog closes without a
  // notification.
  if (editor.Changed())
    ThemeManager().ThemeChanged(true, 1);
  return false;
}

bool EditPadding(int &left, int &top, int &right, int &bottom, QWidget *parent) {
  QDialog dialog(parent);
  dialog.setObjectName("PaddingForm");
  dialog.setWindowTitle("Padding");
  auto *form = new QFormLayout(&dialog);
  // Each row ties an edit box to the caller's variable through Value, so the last loop writes
  // directly into the reference parameters.
  struct TSide {
    const char *Name, *Caption;
    int *Value;
    QLineEdit *Edit = nullptr;
  } sides[] = {{"edtLeft", "Left", &left}, {"edtRight", "Right", &right}, {"edtTop", "Top", &top},
               {"edtBottom", "Bottom", &bottom}};
  for (TSide &side : sides) {
    side.Edit = new QLineEdit(QString::number(*side.Value), &dialog);
    side.Edit->setObjectName(side.Name);
    form->addRow(side.Caption, side.Edit);
  }
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reached only after OK, and each side is judged alone: " 12 " becomes 12, while "12px", an
  // empty text or a number too large for int leaves that side as it was. The result is true in
  // either case.
  for (TSide &side : sides) {
    bool ok = false;
    const int value = side.Edit->text().trimmed().toInt(&ok);
    if (ok)
      *side.Value = value;
  }
  return true;
}

} // namespace bravel::themes::gui
