// The navigation bar dialog.
#include "project/gui/NavigationBarDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/LengthUnits.h"
#include "controls/NavigationBar.h"
#include "controls/NavigationButtons.h"

namespace bravel::project::gui {

namespace {

// Edits a navigation bar that is stored as a text of key:value; items. The constructor parses the
// text with a builder and fills the controls from it, the handlers change only the controls, and
// Description turns them back into text. That result starts from the original text with the
// dialog's values appended, and a second builder reduces it to its settings. The list of selected
// buttons is itself the record of which buttons the bar has and in what order. EditNavigationBar
// replaces the caller's text after OK only.
QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// Returns the widget it was given, with its own type, so creation, naming and assignment fit in
// one expression. EnabledChanged finds the tab widget by the name set this way.
template <class TWidget> TWidget *Named(TWidget *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Used both to show lengths and to read them back, so the two directions agree on the unit.
constexpr controls::TMeasurementUnit Unit = controls::TMeasurementUnit::ucsPixels;

// The order matters: the builder's border style is cast to an index into this list, and
// Description uses the combo box's index to pick the text. Index 4, for example, is written as
// bsDotted.
const char *const BorderStyles[] = {"bsNone", "bsSingle", "bsInSet", "bsOutSet", "bsDotted", "bsDashed"};
// Indexed by the builder's alignment number, 0 to 2, both when loading and when writing, so the
// order must not change.
const char *const Alignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};

// Every button a bar can hold, in the button table's order.
QStringList AllButtons() {
  // The set is built just to read its button names; the colour and style passed to it have no
  // effect on what is returned here.
  QStringList names;
  const controls::TNavigationButtonSet set(0xFFFFFF, false, "Round", true);
  for (const auto &button : set.Buttons())
    names << Q(button->Name());
  return names;
}

} // namespace

TNavigationButtonsForm::TNavigationButtonsForm(QWidget *parent, const std::string &parentColor,
                                               const std::string &description)
    : QDialog(parent), FDescription(description), FParentColor(parentColor) {
  setObjectName(QStringLiteral("TNavigationButtonsForm"));
  setWindowTitle(QStringLiteral("Navigation Bar"));
  // Serves to fill the controls and ends with the constructor. Description works from the kept
  // text, not from this object.
  const controls::TNavigationBarBuilder builder(description);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("The navigation bar lets the users of the form move through its records and pages."), this));
  VisibleCheckBox = Named(new QCheckBox(QStringLiteral("Enabled"), this), "VisibleCheckBox");
  layout->addWidget(VisibleCheckBox);
  auto *pages = Named(new QTabWidget(this), "PageControl");
  layout->addWidget(pages);

  auto *buttonsPage = new QWidget(pages);
  auto *grid = new QGridLayout(buttonsPage);
  grid->addWidget(new QLabel(QStringLiteral("All Buttons"), buttonsPage), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Selected Buttons"), buttonsPage), 0, 2);
  NavigationButtonsListView = Named(new QListWidget(buttonsPage), "NavigationButtonsListView");
  NavigationButtonsListView->addItems(AllButtons());
  NavigationBarListView = Named(new QListWidget(buttonsPage), "NavigationBarListView");
  // Rows can also be reordered by dragging. No handler is needed, because Description reads the
  // list from top to bottom.
  NavigationBarListView->setDragDropMode(QAbstractItemView::InternalMove);
  // Kept in a local so that the button set is not rebuilt for each name in the loop. Empty parts
  // are skipped, so a trailing comma adds no blank row.
  const QStringList known = AllButtons();
  for (const QString &name : Q(builder.Buttons()).split(',', Qt::SkipEmptyParts))
    // Names the button table does not know are not shown, and so go on OK.
    if (known.contains(name.trimmed(), Qt::CaseInsensitive))
      NavigationBarListView->addItem(name.trimmed());
  auto *middle = new QVBoxLayout;
  AddBtn = Named(new QPushButton(QStringLiteral("--->"), buttonsPage), "AddBtn");
  RemoveBtn = Named(new QPushButton(QStringLiteral("<---"), buttonsPage), "RemoveBtn");
  middle->addStretch(1);
  middle->addWidget(AddBtn);
  middle->addWidget(RemoveBtn);
  middle->addStretch(1);
  grid->addWidget(NavigationButtonsListView, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(NavigationBarListView, 1, 2);
  auto *order = new QVBoxLayout;
  UpBtn = Named(new QPushButton(QStringLiteral("Up"), buttonsPage), "UpBtn");
  DownBtn = Named(new QPushButton(QStringLiteral("Down"), buttonsPage), "DownBtn");
  ClearAllBtn = Named(new QPushButton(QStringLiteral("Clear All"), buttonsPage), "ClearAllBtn");
  DefaultBtn = Named(new QPushButton(QStringLiteral("Default"), buttonsPage), "DefaultBtn");
  for (QPushButton *button : {UpBtn, DownBtn, ClearAllBtn, DefaultBtn})
    order->addWidget(button);
  order->addStretch(1);
  grid->addLayout(order, 1, 3);
  auto *look = new QHBoxLayout;
  look->addWidget(new QLabel(QStringLiteral("Style"), buttonsPage));
  StyleComboBox = Named(new QComboBox(buttonsPage), "StyleComboBox");
  StyleComboBox->addItem(QStringLiteral("Round"));
  // A style other than Round gets an entry of its own. Without it nothing would be selected, and
  // Description would write Round in place of the bar's style.
  if (StyleComboBox->findText(Q(builder.ButtonStyle())) < 0)
    StyleComboBox->addItem(Q(builder.ButtonStyle()));
  StyleComboBox->setCurrentIndex(StyleComboBox->findText(Q(builder.ButtonStyle())));
  look->addWidget(StyleComboBox);
  look->addWidget(new QLabel(QStringLiteral("Color"), buttonsPage));
  ColorCombobox = Named(new QLineEdit(buttonsPage), "ColorCombobox");
  look->addWidget(ColorCombobox);
  LargeButtonsCheckBox = Named(new QCheckBox(QStringLiteral("Large Buttons"), buttonsPage), "LargeButtonsCheckBox");
  look->addWidget(LargeButtonsCheckBox);
  grid->addLayout(look, 2, 0, 1, 4);
  pages->addTab(buttonsPage, QStringLiteral("Buttons"));

  auto *general = new QWidget(pages);
  auto *form = new QGridLayout(general);
  int row = 0;
  // Captures row by reference, so each call moves on to the next grid line. The label is placed
  // before row++ so that caption and control share a line; the check boxes further down continue
  // the same count.
  auto addRow = [&](const char *caption, QWidget *control) {
    form->addWidget(new QLabel(QString::fromUtf8(caption), general), row, 0);
    form->addWidget(control, row++, 1);
  };
  SpacingEdit = Named(new QLineEdit(general), "SpacingEdit");
  addRow("Spacing", SpacingEdit);
  MarginEdit = Named(new QLineEdit(general), "MarginEdit");
  addRow("Margin", MarginEdit);
  OffsetEdit = Named(new QLineEdit(general), "OffsetEdit");
  addRow("Offset", OffsetEdit);
  BorderWidthEdit = Named(new QLineEdit(general), "BorderWidthEdit");
  addRow("Border Width", BorderWidthEdit);
  BorderColorCombobox = Named(new QLineEdit(general), "BorderColorCombobox");
  addRow("Border Color", BorderColorCombobox);
  BorderStyleComboBox = Named(new QComboBox(general), "BorderStyleComboBox");
  for (const char *style : BorderStyles)
    BorderStyleComboBox->addItem(QString::fromLatin1(style));
  addRow("Border Style", BorderStyleComboBox);
  AlignmentComboBox = Named(new QComboBox(general), "AlignmentComboBox");
  for (const char *alignment : Alignments)
    AlignmentComboBox->addItem(QString::fromLatin1(alignment));
  addRow("Alignment", AlignmentComboBox);
  TransparentCheckBox = Named(new QCheckBox(QStringLiteral("Transparent"), general), "TransparentCheckBox");
  form->addWidget(TransparentCheckBox, row++, 1);
  AutoFontCheckBox =
      Named(new QCheckBox(QStringLiteral("Automatically set font attributes"), general), "AutoFontCheckBox");
  form->addWidget(AutoFontCheckBox, row++, 1);
  pages->addTab(general, QStringLiteral("General"));

  auto *buttons = new QHBoxLayout;
  auto *ok = Named(new QPushButton(QStringLiteral("Ok"), this), "OKButton");
  auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The values.
  VisibleCheckBox->setChecked(builder.Visible());
  // Tells whether the parent's colour text yields an actual colour. The handlers below capture it
  // by value because they outlive this local.
  const bool parentResolves = controls::TNavigationBarBuilder::ResolveColor(parentColor) != controls::clNone;
  // A bar that takes its parent's colour shows that colour if there is one to show; in the other
  // cases the bar's own colour text appears.
  ColorCombobox->setText(Q(builder.ParentColor() && parentResolves ? parentColor : builder.ColorText()));
  BorderColorCombobox->setText(Q(builder.BorderColorText()));
  BorderWidthEdit->setText(Q(controls::LengthToText(builder.BorderWidth(), Unit, 0)));
  SpacingEdit->setText(Q(controls::LengthToText(builder.Spacing(), Unit, 0)));
  MarginEdit->setText(Q(controls::LengthToText(builder.Margin(), Unit, 0)));
  OffsetEdit->setText(Q(controls::LengthToText(builder.Offset(), Unit, 0)));
  // Works by position: the list was filled from BorderStyles in the order of the enum's values.
  BorderStyleComboBox->setCurrentIndex(int(builder.BorderStyle()));
  // The alignment is a plain number from the description, so it is limited to the three entries;
  // 5, for instance, selects index 2.
  AlignmentComboBox->setCurrentIndex(std::clamp(builder.Alignment(), 0, 2));
  TransparentCheckBox->setChecked(builder.ParentColor());
  // The box is the opposite of the stored setting, and Description inverts it again when writing.
  LargeButtonsCheckBox->setChecked(!builder.SmallImages());
  AutoFontCheckBox->setChecked(builder.AutoFont());

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(AddBtn, &QPushButton::clicked, this, [this] { Add(); });
  connect(NavigationButtonsListView, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(RemoveBtn, &QPushButton::clicked, this, [this] { Remove(); });
  connect(NavigationBarListView, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
  connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  connect(ClearAllBtn, &QPushButton::clicked, this, [this] { NavigationBarListView->clear(); });
  // Replaces the whole selection with the default buttons, in their own order, rather than adding
  // to it.
  connect(DefaultBtn, &QPushButton::clicked, this, [this] {
    NavigationBarListView->clear();
    NavigationBarListView->addItems(Q(controls::TNavigationButtonSet::DefaultButtons()).split(','));
  });
  connect(VisibleCheckBox, &QCheckBox::toggled, this, [this] { EnabledChanged(); });
  // A chosen colour decides the transparency; transparency takes the
  // parent's colour.
  connect(ColorCombobox, &QLineEdit::textEdited, this, [this, parentResolves](const QString &text) {
    // Typing something that yields no colour turns transparency on. A real colour turns it off
    // only if the parent has a colour too; otherwise the box stays as the user left it.
    const bool none = controls::TNavigationBarBuilder::ResolveColor(S(text)) == controls::clNone;
    if (none)
      TransparentCheckBox->setChecked(true);
    else if (parentResolves)
      TransparentCheckBox->setChecked(false);
  });
  // clicked is not emitted by setChecked, so when the colour handler ticks the box, the text being
  // typed is not overwritten with the parent's colour.
  connect(TransparentCheckBox, &QCheckBox::clicked, this, [this, parentResolves](bool on) {
    if (on && parentResolves)
      ColorCombobox->setText(Q(FParentColor));
  });
  // The box was set before toggled was connected, so the initial state has to be applied once by
  // hand.
  EnabledChanged();
}

// Copies the chosen button's name into the bar; the source list keeps it, so the same button can
// be added more than once.
void TNavigationButtonsForm::Add() {
  QListWidgetItem *chosen = NavigationButtonsListView->currentItem();
  if (!chosen)
    return;
  const int at = NavigationBarListView->currentRow();
  // Inserts in front of the current row, or at the end when there is none (row -1). With row 1
  // current, the new button becomes row 1 and the old one row 2.
  NavigationBarListView->insertItem(at < 0 ? NavigationBarListView->count() : at, chosen->text());
}

void TNavigationButtonsForm::Remove() {
  const int at = NavigationBarListView->currentRow();
  if (at < 0)
    return;
  // takeItem hands ownership to the caller, so the item has to be deleted here.
  delete NavigationBarListView->takeItem(at);
  // Keeps the position so that repeated removal works. Removing the last of three rows selects
  // min(2, 1) = 1; an emptied list gives -1, no current row.
  NavigationBarListView->setCurrentRow(std::min(at, NavigationBarListView->count() - 1));
}

// Shifts the current button one place, with -1 for up and 1 for down.
void TNavigationButtonsForm::MoveSelected(int delta) {
  const int at = NavigationBarListView->currentRow(), to = at + delta;
  // Nothing happens without a current row or at either end; moving row 0 up, for example, gives to
  // = -1.
  if (at < 0 || to < 0 || to >= NavigationBarListView->count())
    return;
  // The target index is right in both directions even though the list is one shorter after the
  // take. Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
  QListWidgetItem *item = NavigationBarListView->takeItem(at);
  NavigationBarListView->insertItem(to, item);
  // Taking the item out moved the current row elsewhere, so it is set back to the moved button;
  // pressing Up or Down again then carries the same one further.
  NavigationBarListView->setCurrentRow(to);
  NavigationBarListView->setFocus();
}

// Switching the bar off hides the selected buttons and disables the tabs but clears nothing, so
// the choices return when it is switched on again and are still written by Description.
void TNavigationButtonsForm::EnabledChanged() {
  const bool on = VisibleCheckBox->isChecked();
  NavigationBarListView->setVisible(on);
  if (QWidget *pages = findChild<QWidget *>(QStringLiteral("PageControl")))
    pages->setEnabled(on);
}

// Builds the new text from the controls without changing the dialog or the kept description.
std::string TNavigationButtonsForm::Description() const {
  std::string names;
  // Joins the names with commas and no blanks; an empty list gives an empty value, which is still
  // written below so that it overrides the original buttons.
  for (int i = 0; i < NavigationBarListView->count(); ++i)
    names += (names.empty() ? "" : ",") + S(NavigationBarListView->item(i)->text());
  // Reads a length field, converts it to pixels and writes the number with its unit, so a length
  // of 4 pixels becomes 4px.
  const auto pixels = [](const QLineEdit *edit) {
    return std::to_string(controls::UnitsToPixels(controls::ParseLength(S(edit->text()), Unit))) + "px";
  };
  // The dialog's values follow the description's own: read in order, the
  // later ones stand.
  std::string text = FDescription;
  // Trailing semicolons are cut and a single one is put back, so the first appended item is
  // separated exactly once: a:b;; becomes a:b; and an empty text stays empty.
  while (!text.empty() && text.back() == ';')
    text.pop_back();
  if (!text.empty())
    text += ";";
  // Appends one item, so Spacing with 4px adds Spacing:4px; to the text. The inner parentheses
  // make a std::string first, since two character pointers cannot be added.
  const auto item = [&text](const char *key, const std::string &value) { text += key + (":" + value) + ";"; };
  item("visible", VisibleCheckBox->isChecked() ? "true" : "false");
  // currentIndex is -1 when nothing is selected; the clamp turns that into the first entry and
  // keeps the array access in range. The border style below is handled the same way.
  item("Alignment", Alignments[std::clamp(AlignmentComboBox->currentIndex(), 0, 2)]);
  item("Spacing", pixels(SpacingEdit));
  item("Margin", pixels(MarginEdit));
  item("Offset", pixels(OffsetEdit));
  item("Buttons", names);
  item("Color", S(ColorCombobox->text()));
  item("ParentColor", TransparentCheckBox->isChecked() ? "true" : "false");
  item("SmallImages", LargeButtonsCheckBox->isChecked() ? "false" : "true");
  item("BorderStyle", BorderStyles[std::clamp(BorderStyleComboBox->currentIndex(), 0, 5)]);
  item("BorderWidth", pixels(BorderWidthEdit));
  item("BorderColor", S(BorderColorCombobox->text()));
  item("ButtonStyle", StyleComboBox->currentIndex() < 0 ? "Round" : S(StyleComboBox->currentText()));
  item("AutoFont", AutoFontCheckBox->isChecked() ? "true" : "false");
  // Parsing the combined text resolves the repeated keys, so the caller gets the builder's
  // settings and not the original text with a second set of values behind it.
  return controls::TNavigationBarBuilder(text).GetSettings();
}

bool EditNavigationBar(QWidget *owner, TBRProject *project, const std::string &parentColor,
                       std::string &description) {
  (void)project;
  TNavigationButtonsForm dialog(owner, parentColor, description);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The controls can still be read after exec because the dialog is a local that is merely hidden
  // by then. Cancel returns earlier and leaves description untouched.
  description = dialog.Description();
  return true;
}

} // namespace bravel::project::gui
