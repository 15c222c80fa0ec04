// The "Setup Mask" dialog.
#include "shell/dialogs/MaskEditDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fstream>

#include "controls/Startup.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Persistent.h"

namespace bravel::shell::dialogs {

namespace {

// Lets the user set an object's mask, blank character and text case, try the mask out and keep a
// list of sample masks. LoadFrom fills the grid and the boxes, the user's edits stay in the
// widgets, and ApplyTo writes the three properties and stores the grid, so Cancel drops both.
// FTestMask is the mask text the test box works with; ShowMask rebuilds it and SetTextCase changes
// its prefix. FSuppress, while above zero, keeps changes the code itself makes in the grid from
// reaching the mask box.
constexpr char Section[] = "MaskEditDialog";

// Reads a property by name through the class information. A missing property, one without a getter
// and a value that is neither text nor integer all give an empty string; an integer comes back as
// decimal text, which is why LoadFrom compares the case with "1" and "2".
std::string TextOf(component::TPersistent &object, const char *name) {
  const component::TClassInfo *cls = object.ClassInfo();
  const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  if (!property || !property->Get)
    return {};
  const component::TValue value = property->Get(object);
  if (const auto *text = std::get_if<std::string>(&value))
    return *text;
  if (const auto *number = std::get_if<int64_t>(&value))
    return std::to_string(*number);
  return {};
}

void SetValue(component::TPersistent &object, const char *name, const component::TValue &value) {
  const component::TClassInfo *cls = object.ClassInfo();
  const component::TPropertyInfo *property = cls ? cls->FindProperty(name) : nullptr;
  if (property && property->Set)
    property->Set(object, value);
}

} // namespace

std::vector<std::string> ReadMaskLines() {
  std::vector<std::string> lines;
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  if (!ini)
    return lines;
  const int count = ini->ReadInteger(Section, "MaskCount", 0);
  // Keys count from 1. Empty entries are skipped, so the list can be shorter than the stored
  // count.
  for (int i = 1; i <= count; ++i)
    if (std::string line = ini->ReadString(Section, "EditMask" + std::to_string(i), ""); !line.empty())
      lines.push_back(std::move(line));
  return lines;
}

void WriteMaskLines(const std::vector<std::string> &lines) {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false, false, true);
  if (!ini)
    return;
  // Clears the old keys first: going from 8 lines to 5 would otherwise leave EditMask6 to
  // EditMask8 in the file. An empty list is stored as count 0, and LoadFrom then falls back to the
  // built-in samples.
  ini->EraseSection(Section);
  ini->WriteInteger(Section, "MaskCount", int32_t(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i)
    ini->WriteString(Section, "EditMask" + std::to_string(i + 1), lines[i]);
}

TfrmMaskEditDialog::TfrmMaskEditDialog(QWidget *parent) : QDialog(parent) {
  setObjectName("frmMaskEditDialog");
  setWindowTitle("Setup Mask");
  resize(509, 456);
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  FMask = new QLineEdit(this);
  FMask->setObjectName("InputMaskEdit");
  form->addRow("Input Mask:", FMask);
  FBlank = new QLineEdit(this);
  FBlank->setObjectName("BlankCharEdit");
  FBlank->setMaxLength(1);
  form->addRow("Character for Blanks:", FBlank);
  layout->addLayout(form);
  auto *caseBox = new QGroupBox("Text Case", this);
  auto *caseLayout = new QHBoxLayout(caseBox);
  FNoChange = new QRadioButton("No Change", caseBox);
  FNoChange->setObjectName("NoChangeRadio");
  FNoChange->setChecked(true);
  FLower = new QRadioButton("Lower Case", caseBox);
  FLower->setObjectName("LowerCaseRadio");
  FUpper = new QRadioButton("Upper Case", caseBox);
  FUpper->setObjectName("UpperCaseRadio");
  for (QRadioButton *button : {FNoChange, FLower, FUpper})
    caseLayout->addWidget(button);
  layout->addWidget(caseBox);
  auto *test = new QHBoxLayout;
  test->addWidget(new QLabel("Test Input:", this));
  FTest = new QLineEdit(this);
  FTest->setObjectName("TestInputEdit");
  test->addWidget(FTest, 1);
  FAdd = new QPushButton("Add Mask", this);
  FAdd->setObjectName("AddMaskButton");
  test->addWidget(FAdd);
  layout->addLayout(test);
  layout->addWidget(new QLabel("Sample Masks:", this));
  FGrid = new QTableWidget(0, 3, this);
  FGrid->setObjectName("SampleMasksGrid");
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->setDefaultSectionSize(18);
  for (int column = 0; column < 3; ++column)
    FGrid->setColumnWidth(column, 137);
  FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *load = new QAction("Load Masks", FGrid);
  auto *save = new QAction("Save Masks", FGrid);
  auto *remove = new QAction("Delete Mask", FGrid);
  FGrid->addActions({load, save, remove});
  layout->addWidget(FGrid, 1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Selecting a sample row puts its mask, held in column 2, into the mask box. The row is -1 when
  // no cell is current, and the item is missing while a row is still being filled.
  connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (FSuppress == 0 && row >= 0 && FGrid->item(row, 2))
      ShowMask(FGrid->item(row, 2)->text().toStdString());
  });
  // Runs on Enter or when the box loses focus, not per key, since ShowMask empties the test box.
  connect(FMask, &QLineEdit::editingFinished, this, [this] { ShowMask(FMask->text().toStdString()); });
  connect(FMask, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // textEdited fires for the user's typing but not for setText, so TestTextEdited can rewrite the
  // box without calling itself.
  connect(FTest, &QLineEdit::textEdited, this, [this] { TestTextEdited(); });
  for (QRadioButton *button : {FLower, FUpper, FNoChange})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        SetTextCase(TextCase());
    });
  connect(FAdd, &QPushButton::clicked, this, [this] { AddMask(); });
  // "Delete Mask" only on a "Custom" row below the first.
  connect(remove, &QAction::triggered, this, [this] {
    const int row = FGrid->currentRow();
    if (row > 0 && FGrid->item(row, 0) && FGrid->item(row, 0)->text().compare("Custom", Qt::CaseInsensitive) == 0)
      FGrid->removeRow(row);
  });
  connect(load, &QAction::triggered, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, "Load Masks", {}, "Mask files (*.msk);;All files (*.*)");
    std::ifstream in(name.toStdString());
    if (!in)
      return;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty())
        lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    FillGrid(lines);
  });
  connect(save, &QAction::triggered, this, [this] {
    QString name = QFileDialog::getSaveFileName(this, "Save Masks", {}, "Mask files (*.msk);;All files (*.*)");
    if (name.isEmpty())
      return;
    if (!name.contains('.'))
      name += ".msk";
    std::ofstream out(name.toStdString());
    for (const std::string &line : GridLines())
      out << line << "\n";
  });
  UpdateButtons();
}

TMaskCase TfrmMaskEditDialog::TextCase() const {
  return FLower->isChecked() ? TMaskCase::mcLower : FUpper->isChecked() ? TMaskCase::mcUpper : TMaskCase::mcNone;
}

void TfrmMaskEditDialog::SetTextCase(TMaskCase textCase) {
  // A button that turns on calls this method again through its toggled signal. The nested call
  // finds the buttons already set, so it changes no button and the calls end there.
  FNoChange->setChecked(textCase == TMaskCase::mcNone);
  FLower->setChecked(textCase == TMaskCase::mcLower);
  FUpper->setChecked(textCase == TMaskCase::mcUpper);
  // An old case prefix is dropped before the new one goes in front: "<LL;1;_" becomes ">LL;1;_"
  // for upper case, and "LL;1;_" for no change.
  std::string mask = FTestMask;
  if (!mask.empty() && (mask.front() == '<' || mask.front() == '>'))
    mask.erase(0, 1);
  FTestMask = (textCase == TMaskCase::mcLower ? "<" : textCase == TMaskCase::mcUpper ? ">" : "") + mask;
  QString text = FTest->text();
  if (textCase == TMaskCase::mcLower)
    text = text.toLower();
  else if (textCase == TMaskCase::mcUpper)
    text = text.toUpper();
  FTest->setText(text);
}

void TfrmMaskEditDialog::ShowMask(const std::string &mask) {
  if (FSuppress > 0)
    return;
  FMask->setText(QString::fromStdString(mask));
  FTest->clear();
  // Built from the current radio buttons, so the case has to be set before a mask is shown. Typing
  // is tried against this text, while the mask box keeps the mask as it was given.
  FTestMask = TestMaskOf(mask, TextCase());
  UpdateButtons();
}

void TfrmMaskEditDialog::TestTextEdited() {
  // The typed characters go into the mask's places in order; literals
  // and blanks are the mask's own.
  const TEditMask mask(FTestMask);
  if (mask.Empty())
    return;
  const std::string typed = FTest->text().toStdString();
  std::string candidates;
  // With "(999)999-9999" showing "(4__)___-____", a 1 typed after the 4 gives "(41__)___-____".
  // The first bracket matches its literal and the underscores are blanks, so they go; the shifted
  // ")" and "-" stay, giving "41)-". Format refuses those two at the digit places and returns
  // "(41_)___-____".
  for (size_t i = 0; i < typed.size(); ++i) {
    const bool literal = i < mask.Positions().size() && mask.Positions()[i].IsLiteral() &&
                         typed[i] == mask.Positions()[i].Literal;
    if (!literal && typed[i] != mask.Blank())
      candidates += typed[i];
  }
  const std::string shown = mask.Format(candidates);
  FTest->setText(QString::fromStdString(shown));
  // The caret goes to the first place still blank.
  size_t caret = shown.size();
  for (size_t i = 0; i < mask.Positions().size() && i < shown.size(); ++i)
    if (!mask.Positions()[i].IsLiteral() && shown[i] == mask.Blank()) {
      caret = i;
      break;
    }
  // setText left the caret at the end, so it is put back at the place found, or after the last
  // character when no place is blank.
  FTest->setCursorPosition(int(caret));
  UpdateButtons();
}

void TfrmMaskEditDialog::UpdateButtons() {
  FAdd->setEnabled(!FMask->text().isEmpty() && !FTest->text().isEmpty());
}

void TfrmMaskEditDialog::FillGrid(const std::vector<std::string> &lines) {
  // Emptying the grid can move its current cell, and without the suppression that could put a
  // row's mask over the one in the mask box.
  ++FSuppress;
  FGrid->setRowCount(0);
  for (const std::string &line : lines) {
    const TMaskSample sample = ParseMaskSampleLine(line);
    const int row = FGrid->rowCount();
    FGrid->insertRow(row);
    FGrid->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(sample.Name)));
    // The raw sample is shown through its mask: "4155551212" with "(999)999-9999" reads
    // "(415)555-1212". Without a mask there are no positions and Format would return nothing, so
    // the sample is shown as it is.
    const std::string shown = sample.Mask.empty() ? sample.Sample : TEditMask(sample.Mask + ";1;_").Format(sample.Sample);
    FGrid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(shown)));
    FGrid->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(sample.Mask)));
  }
  --FSuppress;
}

std::vector<std::string> TfrmMaskEditDialog::GridLines() const {
  std::vector<std::string> lines;
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    const auto cell = [&](int column) {
      const QTableWidgetItem *item = FGrid->item(row, column);
      return item ? item->text().toStdString() : std::string();
    };
    if (cell(0).empty())
      break;
    TMaskSample sample{cell(0), cell(1), cell(2)};
    // Reverses FillGrid: "13:45" under "90:00" goes back to "1345", so lines hold samples without
    // literals.
    if (!sample.Mask.empty())
      sample.Sample = TEditMask(sample.Mask + ";0;_").Raw(sample.Sample);
    lines.push_back(MaskSampleLine(sample));
  }
  return lines;
}

void TfrmMaskEditDialog::AddMask() {
  const std::string mask = FMask->text().toStdString();
  if (mask.empty())
    return;
  for (int row = 0; row < FGrid->rowCount(); ++row)
    if (FGrid->item(row, 2) && FGrid->item(row, 2)->text().toStdString() == mask)
      return;
  ++FSuppress;
  const int row = FGrid->rowCount();
  FGrid->insertRow(row);
  FGrid->setItem(row, 0, new QTableWidgetItem("Custom"));
  FGrid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(mask)));
  FGrid->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(mask)));
  --FSuppress;
}

void TfrmMaskEditDialog::LoadFrom(component::TPersistent &control) {
  std::vector<std::string> lines = ReadMaskLines();
  if (lines.empty())
    for (const TMaskSample &sample : BuiltInMaskSamples())
      lines.push_back(MaskSampleLine(sample));
  FillGrid(lines);
  const std::string mask = TextOf(control, "Mask");
  for (int row = 0; row < FGrid->rowCount(); ++row)
    if (FGrid->item(row, 2) && FGrid->item(row, 2)->text().toStdString() == mask) {
      // Only marks the row. ShowMask below fills the boxes once, also when the control's mask is
      // in no row.
      ++FSuppress;
      FGrid->setCurrentCell(row, 0);
      --FSuppress;
    }
  const std::string charCase = TextOf(control, "CharCase");
  // CharCase numbers lower case 1 and upper case 2, while TMaskCase has mcUpper before mcLower, so
  // a cast would swap them. Set ahead of ShowMask, which reads the case for the test mask.
  SetTextCase(charCase == "1" ? TMaskCase::mcLower : charCase == "2" ? TMaskCase::mcUpper : TMaskCase::mcNone);
  ShowMask(mask);
  FBlank->setText(QString::fromStdString(TextOf(control, "MaskEmptyChar")));
}

void TfrmMaskEditDialog::ApplyTo(component::TPersistent &control) {
  {
    // The inner block closes the bracket once the three properties are written, before the
    // configuration is touched.
    controls::TInspectorEdit bracket({&control}, 0, "Mask");
    // The mask box's own text goes to the control, without the case prefix and tail that FTestMask
    // adds; the chosen case travels in CharCase.
    SetValue(control, "Mask", component::TValue(FMask->text().toStdString()));
    SetValue(control, "MaskEmptyChar", component::TValue(FBlank->text().toStdString()));
    const TMaskCase textCase = TextCase();
    SetValue(control, "CharCase",
             component::TValue(int64_t(textCase == TMaskCase::mcLower ? 1 : textCase == TMaskCase::mcUpper ? 2 : 0)));
  }
  WriteMaskLines(GridLines());
}

bool ShowMaskDialog(component::TPersistent &control) {
  TfrmMaskEditDialog dialog(foundation::gui::MainForm());
  dialog.LoadFrom(control);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  dialog.ApplyTo(control);
  return true;
}

} // namespace bravel::shell::dialogs
