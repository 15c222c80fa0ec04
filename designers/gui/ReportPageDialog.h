// The page setup of a report: paper size, orientation, margins and the
// pages that show the page header and footer.
#pragma once

#include <QDialog>

#include "designers/ReportPage.h"

class QComboBox;
class QDoubleSpinBox;

namespace bravel::designers::gui {

// Lengths shown in millimetres. Choosing a paper size shows its portrait
// size; changing the width or height makes the paper custom; a change of
// orientation swaps them.
class TReportPageDialog : public QDialog {
public:
  TReportPageDialog(const TReportPageSettings &settings, QWidget *parent = nullptr);
  // The settings as the dialog shows them.
  TReportPageSettings Settings() const { return FSettings; }

private:
  void ShowSettings();
  void TakeLengths();
  TReportPageSettings FSettings;
  QComboBox *FPaper, *FOrientation, *FHeaderOption, *FFooterOption;
  QDoubleSpinBox *FWidth, *FHeight, *FLeft, *FTop, *FRight, *FBottom;
  bool FShowing = false;
};

// Shows the dialog; true (and the settings changed) when it was confirmed.
bool EditReportPage(QWidget *parent, TReportPageSettings &settings);

} // namespace bravel::designers::gui
