// The "General" and "Code Assist" pages.
#include <algorithm>
#include <charconv>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "compiler/build/Compiler.h"
#include "foundation/gui/ColorSchemes.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "shell/EnvironmentOptions.h"
#include "shell/ProjectMainFrame.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"
#include "shell/ShellHost.h"

namespace bravel::shell::options {

namespace gui = foundation::gui;

// Builds two option pages and supplies the conversions for numbers in text and for the compilation
// delay slider. Unlike pages that edit a copy, these read the live options in LoadPageState and
// write them straight back in ApplyChanges, so leaving a page needs no undoing. The exception is
// the colour scheme, which changes as soon as it is chosen and is put back by CancelChanges.
// LoadPageState must come before ApplyChanges, which reads the controls it made.
int NumberOr(const std::string &text, int fallback) {
  const std::string trimmed = rtl::Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // The whole trimmed text has to be a number. " 12 " gives 12 and "-5" gives -5, while "12px"
  // stops early, "+5" is not accepted by from_chars and a number too large for int sets error;
  // these give the fallback, as does an empty text.
  if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
    return fallback;
  return value;
}

// One slider step is 500 ms, rounded down: 1200 gives position 2, 0 gives 1 and 9000 gives 10.
int DelayPosition(int milliseconds) { return std::clamp(milliseconds / 500, 1, 10); }
// Undoes DelayPosition for whole steps only: position 2 gives 1000, so a stored 1200 becomes 1000
// once the page is applied.
int PositionDelay(int position) { return std::clamp(position, 1, 10) * 500; }

namespace {

QCheckBox *Check(QFormLayout *form, const char *name, const char *caption, bool checked) {
  auto *box = new QCheckBox(QString::fromLatin1(caption), form->parentWidget());
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  form->addRow(box);
  return box;
}

// Only shows the number; the text is checked and limited when ApplyChanges reads it.
QLineEdit *Number(QFormLayout *form, const char *name, const char *caption, int value) {
  auto *edit = new QLineEdit(QString::number(value), form->parentWidget());
  edit->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromLatin1(caption), edit);
  return edit;
}

// "General": the environment options and the form designer's grid
// options.
class TEnvironmentOptPage : public TTabForm {
public:
  explicit TEnvironmentOptPage(QWidget *parent) : TTabForm(parent) {}

  void LoadPageState() override {
    TEnvironmentOptions &options = EnvironmentOptions();
    const TDesignerOptions &grid = DesignerOptions();
    auto *layout = new QVBoxLayout(this);
    auto *environment = new QGroupBox(QStringLiteral("  Environment Options"), this);
    auto *form = new QFormLayout(environment);
    FHidden = Check(form, "ShowHiddenChkBox", "Show Hidden Items", options.ShowHiddenItems);
    FBackground = Check(form, "cbxDisplayBackground", "Display Background", options.DrawBackground);
    // The code editor's live spelling switch; the page has no such box
    // without the program around the shell.
    if (TShellHost *host = ShellHost())
      FSpelling = Check(form, "LiveSpellChkBox", "Live Spelling", host->LiveSpelling());
    FThumbnails = new QComboBox(environment);
    FThumbnails->setObjectName(QStringLiteral("ShowThumbnailsCombo"));
    // The position in this list is the number of the TThumbnailsMode value, here and in
    // ApplyChanges, so the items must keep the order of that type.
    FThumbnails->addItems({QStringLiteral("None"), QStringLiteral("Pages Only"), QStringLiteral("All")});
    FThumbnails->setCurrentIndex(int(options.ThumbnailsMode()));
    form->addRow(QStringLiteral("Show Thumbnails:"), FThumbnails);
    // The colour schemes; choosing one shows it at once, Cancel puts back
    // the one in force now.
    FScheme = new QComboBox(environment);
    FScheme->setObjectName(QStringLiteral("RibbonSkinComboBox"));
    gui::TColorSchemeManager &schemes = gui::ColorSchemeManager();
    // Remembered before anything can be chosen, as CancelChanges needs the scheme that was in
    // force when the page was loaded.
    FLoadedScheme = schemes.GetCurrentSchemeName();
    for (int i = 0; i < schemes.SchemeCount(); ++i) {
      const gui::TColorScheme *scheme = schemes.SchemeByIndex(i);
      // The user sees the display name, while the item's data carries the name the scheme manager
      // looks schemes up by.
      FScheme->addItem(QString::fromStdString(scheme->DisplayName()), QString::fromStdString(scheme->Name()));
      if (rtl::SameText(scheme->Name(), FLoadedScheme))
        FScheme->setCurrentIndex(FScheme->count() - 1);
    }
    form->addRow(QStringLiteral("Color Scheme:"), FScheme);
    // Connected only after the list is filled and the current scheme selected, since both change
    // the index and would otherwise switch schemes while loading.
    connect(FScheme, &QComboBox::currentIndexChanged, this,
            [this] { ShowScheme(FScheme->currentData().toString().toStdString()); });
    layout->addWidget(environment);
    auto *designer = new QGroupBox(QStringLiteral("  Form/Report Designer Options"), this);
    auto *grids = new QFormLayout(designer);
    // Both radio buttons have the same parent, so Qt lets only one be on. It is enough to check
    // one here and to read FFixedGrid alone when applying.
    FFixedGrid = new QRadioButton(QStringLiteral("Snap To Fixed Grid"), designer);
    FFixedGrid->setObjectName(QStringLiteral("SnapToVisibleGridRadioButton"));
    FSmartGrid = new QRadioButton(QStringLiteral("Snap To Smart Grid"), designer);
    FSmartGrid->setObjectName(QStringLiteral("SnapToSmartGridRadioButton"));
    (grid.SnaptoGrid ? FFixedGrid : FSmartGrid)->setChecked(true);
    grids->addRow(FFixedGrid);
    grids->addRow(FSmartGrid);
    FStepX = Number(grids, "StepXEdit", "Grid Step X", grid.GridSizeX);
    FStepY = Number(grids, "StepYEdit", "Grid Step Y", grid.GridSizeY);
    FKeepAway = Number(grids, "KeepAwayEdit", "Keep Away", grid.SmartGridKeepAway);
    FThreshold = Number(grids, "ThresholdEdit", "Threshold", grid.SmartGridThreshold);
    layout->addWidget(designer);
    layout->addStretch(1);
  }

  // If the scheme was not changed, or the page was never loaded and the name is empty, ShowScheme
  // returns at once.
  void CancelChanges() override { ShowScheme(FLoadedScheme); }

  // The scheme is absent here because choosing it has already put it in force.
  void ApplyChanges() override {
    TDesignerOptions &grid = DesignerOptions();
    grid.SnaptoGrid = FFixedGrid->isChecked();
    // Text that is no number becomes 8 without a message, not the former step. Numbers are held to
    // 2 to 128, so "1" gives 2 and "500" gives 128.
    grid.GridSizeX = std::clamp(NumberOr(FStepX->text().toStdString(), 8), 2, 128);
    grid.GridSizeY = std::clamp(NumberOr(FStepY->text().toStdString(), 8), 2, 128);
    grid.SmartGridKeepAway = NumberOr(FKeepAway->text().toStdString(), 6);
    grid.SmartGridThreshold = NumberOr(FThreshold->text().toStdString(), 15);
    // Called once all the grid fields are set, so the designer options take effect together.
    ApplyDesignerOptions();
    TEnvironmentOptions &options = EnvironmentOptions();
    options.ShowHiddenItems = FHidden->isChecked();
    options.DrawBackground = FBackground->isChecked();
    options.SetThumbnailsMode(TThumbnailsMode(std::clamp(FThumbnails->currentIndex(), 0, 2)));
    // FSpelling is null if there was no host when the page was loaded, and the host is asked for
    // again because it may be absent now. Either way the switch is left alone.
    if (TShellHost *host = ShellHost(); FSpelling && host)
      host->SetLiveSpelling(FSpelling->isChecked());
    try {
      // A failure here is only shown; the environment options below are still stored.
      SaveDesignerOptions();
    } catch (const std::exception &e) {
      foundation::gui::ShowError(e.what());
    }
    options.Save();
    if (TProjectMainFrame *frame = TProjectMainFrame::Active()) {
      frame->Refresh();
      frame->View()->viewport()->update();
    }
  }

private:
  // Does nothing for an empty name or the scheme already in force, which spares a needless
  // notification. The scheme is set before the notification goes out, and if setting it throws,
  // the error is shown and none is sent.
  static void ShowScheme(const std::string &name) {
    if (name.empty() || rtl::SameText(gui::ColorSchemeManager().GetCurrentSchemeName(), name))
      return;
    try {
      gui::ColorSchemeManager().SetCurrentScheme(name);
      gui::NotifyColorSchemeChanged(true);
    } catch (const std::exception &e) {
      foundation::gui::ShowError(e.what());
    }
    if (QWidget *main = foundation::gui::MainForm())
      main->update();
  }

  std::string FLoadedScheme;
  QComboBox *FScheme = nullptr;
  QCheckBox *FHidden = nullptr, *FBackground = nullptr, *FSpelling = nullptr;
  QComboBox *FThumbnails = nullptr;
  QRadioButton *FFixedGrid = nullptr, *FSmartGrid = nullptr;
  QLineEdit *FStepX = nullptr, *FStepY = nullptr, *FKeepAway = nullptr, *FThreshold = nullptr;
};

// "Code Assist": the quiet time before a background compilation.
class TIntellisenseOptPage : public TTabForm {
public:
  explicit TIntellisenseOptPage(QWidget *parent) : TTabForm(parent) {}

  void LoadPageState() override {
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("  Intellisense Options"), this);
    auto *form = new QVBoxLayout(group);
    form->addWidget(new QLabel(QStringLiteral("Background Compilation Min Delay"), group));
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("0.5 sec"), group));
    FDelay = new QSlider(Qt::Horizontal, group);
    FDelay->setObjectName(QStringLiteral("BackgndCompilationDelay"));
    // The range and the two labels must match DelayPosition and PositionDelay: position 1 is 500
    // ms, shown as "0.5 sec", and position 10 is 5000 ms.
    FDelay->setRange(1, 10);
    FDelay->setPageStep(1);
    FDelay->setTickPosition(QSlider::TicksBelow);
    FDelay->setValue(DelayPosition(EnvironmentOptions().BackgndCompilationMinDelay));
    row->addWidget(FDelay, 1);
    row->addWidget(new QLabel(QStringLiteral("5 sec"), group));
    form->addLayout(row);
    layout->addWidget(group);
    layout->addStretch(1);
  }

  void ApplyChanges() override {
    const int delay = PositionDelay(FDelay->value());
    EnvironmentOptions().BackgndCompilationMinDelay = delay;
    // A compiler that already exists is given the new delay directly. If there is none, the stored
    // option is all that changes.
    if (compiler::build::TCompiler *compiler = compiler::build::CompilerIfMade())
      compiler->SetDelay(uint32_t(delay));
    EnvironmentOptions().Save();
  }

private:
  QSlider *FDelay = nullptr;
};

} // namespace

// Made once at the first call and kept for the life of the program; a new page comes from each run
// of the factory.
const TPageClass &EnvironmentOptForm() {
  static const TPageClass page{"TEnvironmentOptForm", "General", "General Options and Preferences", 49,
                               [](QWidget *owner) -> TTabForm * { return new TEnvironmentOptPage(owner); }};
  return page;
}

const TPageClass &IntellisenseOptForm() {
  static const TPageClass page{"TIntellisenseOptForm", "Code Assist", "Options for controling Code Assist behaviour",
                               52, [](QWidget *owner) -> TTabForm * { return new TIntellisenseOptPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
