// The "Setup Mask" dialog of an edit control's input mask: the mask, its
// blank character and text case, a test box applying the mask, and the
// sample masks kept in the configuration file.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "shell/dialogs/MaskEngine.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace bravel::component {
class TPersistent;
}

namespace bravel::shell::dialogs {

// The dialog over one edit control (any object publishing "Mask",
// "MaskEmptyChar" and "CharCase"). Main thread.
class TfrmMaskEditDialog : public QDialog {
public:
  explicit TfrmMaskEditDialog(QWidget *parent = nullptr);

  // Fills the samples (the configuration's, else the built-in ones) and
  // shows the control's mask, blank and case.
  void LoadFrom(component::TPersistent &control);
  // Writes the mask, blank and case into the control (one design change)
  // and the samples into the configuration.
  void ApplyTo(component::TPersistent &control);

  // Shows a mask in the mask box and gives the test box its mask.
  void ShowMask(const std::string &mask);
  TMaskCase TextCase() const;
  void SetTextCase(TMaskCase textCase);
  // "Add Mask": a "Custom" row with the mask box's mask unless a row has it.
  void AddMask();
  // The rows as sample lines, up to the first row without a name.
  std::vector<std::string> GridLines() const;
  void FillGrid(const std::vector<std::string> &lines);
  // The test box's mask text (case prefix, mask, ";1;_").
  const std::string &TestMask() const { return FTestMask; }
  QTableWidget &Grid() const { return *FGrid; }

private:
  void TestTextEdited();
  void UpdateButtons();
  QLineEdit *FMask, *FBlank, *FTest;
  QRadioButton *FNoChange, *FLower, *FUpper;
  QPushButton *FAdd;
  QTableWidget *FGrid;
  std::string FTestMask;
  int FSuppress = 0;
};

// The configuration's sample lines ("MaskEditDialog", "MaskCount",
// "EditMask1" ...), empty ones dropped; and writing them.
std::vector<std::string> ReadMaskLines();
void WriteMaskLines(const std::vector<std::string> &lines);

// Shows the dialog on the control; true when closed with OK (applied).
bool ShowMaskDialog(component::TPersistent &control);

} // namespace bravel::shell::dialogs
