// The page setup of a report.
#include "designers/gui/ReportPageDialog.h"

#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace bravel::designers::gui {

namespace {

// Lets the user edit a copy of a report's page settings, held in microns and shown in millimetres.
// A change in a box is written to FSettings at once by its handler, and choices that affect other
// boxes are followed by ShowSettings, which refills the dialog. FShowing is raised while code
// fills the boxes, so that the paper, orientation and length handlers ignore those changes.
// EditReportPage runs the dialog and copies the settings back only when it was accepted.
QDoubleSpinBox *LengthBox(QWidget *parent, const char *name) {
  auto *box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  // One decimal makes 0.1 mm, or 100 microns, the finest step a box can hold; setValue rounds to
  // it.
  box->setDecimals(1);
  box->setRange(0, 2000);
  box->setSuffix(" mm");
  return box;
}

double Millimetres(int32_t microns) { return microns / 1000.0; }
// Rounds rather than truncates: 215.9 * 1000 may land just below 215900, and a plain cast would
// then lose a micron.
int32_t Microns(const QDoubleSpinBox &box) { return int32_t(std::lround(box.value() * 1000)); }

} // namespace

TReportPageDialog::TReportPageDialog(const TReportPageSettings &settings, QWidget *parent)
    : QDialog(parent), FSettings(settings) {
  setObjectName("ReportPageDialog");
  setWindowTitle("Page Setup");
  auto *form = new QFormLayout(this);
  FPaper = new QComboBox(this);
  FPaper->setObjectName("PageSize");
  // The index in the box is cast straight to TReportPageType, so the items must follow the enum's
  // order from 0. The first two characters of the name are cut off, turning "psCustom" into
  // "Custom".
  for (int type = 0; type <= int(TReportPageType::psCustom); ++type)
    FPaper->addItem(QString::fromStdString(PageTypeName(TReportPageType(type)).substr(2)));
  FOrientation = new QComboBox(this);
  FOrientation->setObjectName("PageOrientation");
  // The order must match TReportPageOrientation, because the index is cast to it.
  FOrientation->addItems({"Portrait", "Landscape"});
  FWidth = LengthBox(this, "PageWidth");
  FHeight = LengthBox(this, "PageHeight");
  FLeft = LengthBox(this, "LeftMargin");
  FTop = LengthBox(this, "TopMargin");
  FRight = LengthBox(this, "RightMargin");
  FBottom = LengthBox(this, "BottomMargin");
  // Both option boxes share these texts, whose order must match TPageHeaderFooterOption for the
  // same reason.
  const QStringList options{"All pages", "Not with report header", "Not with report footer",
                            "Not with report header and footer"};
  FHeaderOption = new QComboBox(this);
  FHeaderOption->setObjectName("PageHeaderOption");
  FHeaderOption->addItems(options);
  FFooterOption = new QComboBox(this);
  FFooterOption->setObjectName("PageFooterOption");
  FFooterOption->addItems(options);
  form->addRow("Paper size", FPaper);
  form->addRow("Orientation", FOrientation);
  form->addRow("Width", FWidth);
  form->addRow("Height", FHeight);
  form->addRow("Left margin", FLeft);
  form->addRow("Top margin", FTop);
  form->addRow("Right margin", FRight);
  form->addRow("Bottom margin", FBottom);
  form->addRow("Page header", FHeaderOption);
  form->addRow("Page footer", FFooterOption);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Has to run before the connections below. The handler of the option boxes does not test
  // FShowing and stores both options together, so filling the header box with it connected would
  // overwrite the footer option with the footer box's initial index 0.
  ShowSettings();
  connect(FPaper, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing)
      return;
    // A paper size gives its portrait numbers, whatever the orientation.
    FSettings.SetPageSize(TReportPageType(index));
    ShowSettings();
  });
  connect(FOrientation, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing)
      return;
    FSettings.SetPageOrientation(TReportPageOrientation(index));
    // The change can alter width and height as well, so the whole dialog is filled again.
    ShowSettings();
  });
  for (QDoubleSpinBox *box : {FWidth, FHeight, FLeft, FTop, FRight, FBottom})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { TakeLengths(); });
  for (QComboBox *box : {FHeaderOption, FFooterOption})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      FSettings.PageHeaderOption = TPageHeaderFooterOption(FHeaderOption->currentIndex());
      FSettings.PageFooterOption = TPageHeaderFooterOption(FFooterOption->currentIndex());
    });
}

void TReportPageDialog::ShowSettings() {
  // Without the flag, setting the width would run TakeLengths while the height and margin boxes
  // still hold old values, and those would be written over FSettings.
  FShowing = true;
  FPaper->setCurrentIndex(int(FSettings.PageSize()));
  FOrientation->setCurrentIndex(int(FSettings.PageOrientation()));
  FWidth->setValue(Millimetres(FSettings.PageWidth()));
  FHeight->setValue(Millimetres(FSettings.PageHeight()));
  FLeft->setValue(Millimetres(FSettings.LeftMargin));
  FTop->setValue(Millimetres(FSettings.TopMargin));
  FRight->setValue(Millimetres(FSettings.RightMargin));
  FBottom->setValue(Millimetres(FSettings.BottomMargin));
  FHeaderOption->setCurrentIndex(int(FSettings.PageHeaderOption));
  FFooterOption->setCurrentIndex(int(FSettings.PageFooterOption));
  FShowing = false;
}

void TReportPageDialog::TakeLengths() {
  if (FShowing)
    return;
  // The setters are called only for a real change, since setting a width or height makes the paper
  // custom. Editing just a margin leaves a width of 210.0 mm equal to 210000 microns, so the paper
  // size stays.
  if (Microns(*FWidth) != FSettings.PageWidth())
    FSettings.SetPageWidth(Microns(*FWidth));
  if (Microns(*FHeight) != FSettings.PageHeight())
    FSettings.SetPageHeight(Microns(*FHeight));
  FSettings.LeftMargin = Microns(*FLeft);
  FSettings.TopMargin = Microns(*FTop);
  FSettings.RightMargin = Microns(*FRight);
  FSettings.BottomMargin = Microns(*FBottom);
  // Selecting the paper in the box would otherwise run its handler, which calls SetPageSize and
  // replaces the lengths just taken.
  FShowing = true;
  FPaper->setCurrentIndex(int(FSettings.PageSize()));
  FShowing = false;
}

bool EditReportPage(QWidget *parent, TReportPageSettings &settings) {
  // The dialog works on its own copy, so cancelling leaves the caller's settings as they were.
  TReportPageDialog dialog(settings, parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  settings = dialog.Settings();
  return true;
}

} // namespace bravel::designers::gui
