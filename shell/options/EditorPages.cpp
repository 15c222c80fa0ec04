// The code editor's pages: "Editor Source", "Editor Display" and "Syntax
// Color". The pages of one dialog edit one working copy of the editor
// settings, taken from the process's settings when the first of them is
// made; OK on any of them copies the whole working copy back, puts it on
// every code view and stores it. Cancel drops the copy, so the next dialog
// starts again from the settings in force.
#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "editor/EditorSettings.h"
#include "editor/gui/EditorLook.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"

namespace bravel::shell::options {

using editor::TEasyEditSettings;
using editor::TEditorStyle;

// Builds three option pages from Qt widgets, along with the text conversions their fields rely on.
// A page takes the shared settings in its constructor, fills its controls from them in
// LoadPageState and connects handlers that write changes back while the dialog is open.
// ApplyChanges reads typed fields once more and hands the copy to ApplyWorkingCopy, which puts it
// in force. LoadPageState has to run before ApplyChanges, because the control pointers are null
// until then. The functions at the end give out one descriptor per page, whose factory creates the
// page.
bool ReadWholeNumber(const std::string &text, int &value) {
  const std::string trimmed = rtl::Trim(text);
  const int number = NumberOr(trimmed, 0);
  // Two different fallbacks tell a bad text from a real number: "12" gives 12 both times and "0"
  // gives 0 both times, but "abc" gives 0 and then 1. On failure value is left untouched.
  if (NumberOr(trimmed, 1) != number)
    return false;
  value = number;
  return true;
}

// The text form of a colour, as the fields show it: 0xFF8000 becomes "#FF8000", with red in bits
// 16 to 23. DefaultColor has no colour of its own to show and becomes an empty text, which
// ReadColorName turns back into DefaultColor.
std::string ColorName(uint32_t rgb) {
  if (rgb == editor::DefaultColor)
    return "";
  return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)).name().toUpper().toStdString();
}

// The reverse of ColorName. Besides "#RRGGBB" it takes whatever else QColor understands, so "red"
// gives 0xFF0000 and "#F80" gives 0xFF8800. When it returns false, rgb keeps its former value, and
// callers rely on that.
bool ReadColorName(const std::string &text, uint32_t &rgb) {
  if (rtl::Trim(text).empty()) {
    rgb = editor::DefaultColor;
    return true;
  }
  const QColor color(QString::fromStdString(rtl::Trim(text)));
  if (!color.isValid())
    return false;
  rgb = uint32_t(color.red()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.blue());
  return true;
}

namespace {

// The working copy the pages of the open dialog share.
std::shared_ptr<TEasyEditSettings> WorkingCopy() {
  // Only a weak pointer is kept here; the pages own the copy. When the last page holding it is
  // destroyed the pointer expires, and the next call copies the settings in force. A shared
  // pointer here would carry cancelled edits into the next dialog.
  static std::weak_ptr<TEasyEditSettings> shared;
  std::shared_ptr<TEasyEditSettings> copy = shared.lock();
  if (!copy) {
    copy = std::make_shared<TEasyEditSettings>(editor::EditorSettings());
    shared = copy;
  }
  return copy;
}

// The settings must be assigned before the views are told, as that call is not handed the copy.
// Storing comes last: if it fails, the error is shown and the new settings still stay in force for
// this run.
void ApplyWorkingCopy(const TEasyEditSettings &copy) {
  editor::EditorSettings() = copy;
  editor::gui::ApplyEditorSettingsToViews();
  try {
    SaveEditorSettings();
  } catch (const std::exception &e) {
    foundation::gui::ShowError(e.what());
  }
}

// A whole number from a field; any other text shows the conversion error
// and leaves the value as it was.
void TakeNumber(QLineEdit *edit, int &value, int low, int high) {
  int number = 0;
  if (!ReadWholeNumber(edit->text().toStdString(), number)) {
    foundation::gui::ShowError("'" + edit->text().toStdString() + "' is not a valid integer value");
    return;
  }
  // A number out of range is pulled to the nearest limit without a message: 50 for a block indent
  // of 1 to 32 is stored as 32. The field itself is not rewritten and goes on showing 50.
  value = std::clamp(number, low, high);
}

// An empty field is valid and stores DefaultColor. A text that is no colour shows the error and
// leaves value as it was.
void TakeColor(QLineEdit *edit, uint32_t &value) {
  uint32_t rgb = 0;
  if (ReadColorName(edit->text().toStdString(), rgb))
    value = rgb;
  else
    foundation::gui::ShowError("'" + edit->text().toStdString() + "' is not a valid color value");
}

// The state is set before the caller can connect to the box, so filling a page does not fire the
// toggled handlers.
QCheckBox *Check(QWidget *parent, QLayout *layout, const char *name, const char *caption, bool checked) {
  auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  layout->addWidget(box);
  return box;
}

// The form must already be installed on its group box, since the new field takes its parent from
// there. An ampersand in the caption makes a shortcut that moves the focus to the field, because
// addRow makes the field the buddy of its label.
QLineEdit *Field(QFormLayout *form, const char *name, const char *caption, const QString &text) {
  auto *edit = new QLineEdit(text, form->parentWidget());
  edit->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromLatin1(caption), edit);
  return edit;
}

// "Editor Source".
class TEditorOptPage : public TTabForm {
public:
  explicit TEditorOptPage(QWidget *parent) : TTabForm(parent), FCopy(WorkingCopy()) {}

  // Fills the controls from the working copy, which may already hold edits made on another page of
  // the same dialog. Check boxes, the key mapping and the block indent write back through
  // handlers; the tab stops have none and reach the copy only in ApplyChanges.
  void LoadPageState() override {
    TEasyEditSettings &s = *FCopy;
    auto *layout = new QVBoxLayout(this);
    auto *editing = new QGroupBox(QStringLiteral("  Editing Options"), this);
    auto *form = new QFormLayout(editing);
    FBlockIndent = Field(form, "BlockIndent", "Block i&ndent:", QString::number(s.BlockIndent));
    // editingFinished comes on Return or when the field loses the focus, not at each key, so a
    // half-typed number raises no error box.
    connect(FBlockIndent, &QLineEdit::editingFinished, this,
            [this] { TakeNumber(FBlockIndent, FCopy->BlockIndent, 1, 32); });
    FTabStops = Field(form, "TabStopsEdit", "&Tab stops:", QString::fromStdString(s.TabStops));
    FKeymap = new QComboBox(editing);
    FKeymap->setObjectName(QStringLiteral("KeymapEdit"));
    FKeymap->addItems({QStringLiteral("Default"), QStringLiteral("Classic"), QStringLiteral("Brief"),
                       QStringLiteral("Epsilon"), QStringLiteral("VisualStudio")});
    // The stored number is an index into the list above, so the order of the items must not
    // change. A stored 7 selects item 4; as the handler is connected only afterwards, the copy
    // keeps 7 until ApplyChanges or a new choice.
    FKeymap->setCurrentIndex(std::clamp(s.KeyMapping, 0, 4));
    connect(FKeymap, &QComboBox::currentIndexChanged, this, [this](int index) { FCopy->KeyMapping = index; });
    form->addRow(QStringLiteral("&Keymapping:"), FKeymap);
    layout->addWidget(editing);
    auto *code = new QGroupBox(QStringLiteral("  Code Editor Options"), this);
    auto *boxes = new QVBoxLayout(code);
    Bind(Check(code, boxes, "MemoSourceOptions", "&Auto indent mode", s.AutoIndent), s.AutoIndent);
    Bind(Check(code, boxes, "SmartTabChk", "S&mart tab", s.SmartTab), s.SmartTab);
    Bind(Check(code, boxes, "BackUnindentChk", "Backspace &unindents", s.BackUnindents), s.BackUnindents);
    QCheckBox *numbers = Check(code, boxes, "MemoEnvOptions", "Show &line numbers", s.LineNumbersVisible);
    Bind(numbers, s.LineNumbersVisible);
    QCheckBox *onGutter = Check(code, boxes, "MemoEnvOptions1", "S&how line numbers on gutter", s.LineNumbersOnGutter);
    Bind(onGutter, s.LineNumbersOnGutter);
    // toggled reports only later changes, so the starting state has to be set by hand. Disabling
    // the gutter box does not clear its value, which returns with the box when line numbers are
    // switched on again.
    onGutter->setEnabled(numbers->isChecked());
    connect(numbers, &QCheckBox::toggled, onGutter, &QWidget::setEnabled);
    Bind(Check(code, boxes, "BeyondEolChk", "&Cursor beyond EOL", s.BeyondEol), s.BeyondEol);
    Bind(Check(code, boxes, "SyntaxHighlightChk", "Use s&yntax highlight", s.SyntaxPaint), s.SyntaxPaint);
    Bind(Check(code, boxes, "BracesChk", "Highlight &braces", s.HighlightBrackets), s.HighlightBrackets);
    layout->addWidget(code);
    layout->addStretch(1);
  }

  // Reads the fields again, so text whose editingFinished has not come yet is included. A bad
  // block indent shows its error and keeps the previous number, while the rest of the page is
  // still applied.
  void ApplyChanges() override {
    // With nothing selected the combo box reports -1, which the clamp turns into 0, "Default".
    FCopy->KeyMapping = std::clamp(FKeymap->currentIndex(), 0, 4);
    TakeNumber(FBlockIndent, FCopy->BlockIndent, 1, 32);
    FCopy->TabStops = rtl::Trim(FTabStops->text().toStdString());
    ApplyWorkingCopy(*FCopy);
  }

private:
  // The handler keeps a reference, not a copy, so value has to be a field of *FCopy. It stays
  // valid because the page holds FCopy for its whole life and changes the settings in place, never
  // swapping the object.
  void Bind(QCheckBox *box, bool &value) {
    connect(box, &QCheckBox::toggled, this, [&value](bool on) { value = on; });
  }

  // Holding this pointer is what keeps the working copy alive and shared; WorkingCopy itself keeps
  // no ownership.
  std::shared_ptr<TEasyEditSettings> FCopy;
  QLineEdit *FBlockIndent = nullptr, *FTabStops = nullptr;
  QComboBox *FKeymap = nullptr;
};

// "Editor Display": every change goes into the working copy at once.
class TDisplayOptPage : public TTabForm {
public:
  explicit TDisplayOptPage(QWidget *parent) : TTabForm(parent), FCopy(WorkingCopy()) {}

  void LoadPageState() override {
    TEasyEditSettings &s = *FCopy;
    auto *layout = new QVBoxLayout(this);
    auto *fonts = new QGroupBox(QStringLiteral("  Code Editor Font Options"), this);
    auto *fontForm = new QFormLayout(fonts);
    FFontName = new QComboBox(fonts);
    FFontName->setObjectName(QStringLiteral("FontNameEdit"));
    FFontName->setEditable(true);
    // Only fixed-pitch families are offered, but the box is editable, so any other family name can
    // be typed.
    for (const QString &family : QFontDatabase::families())
      if (QFontDatabase::isFixedPitch(family))
        FFontName->addItem(family);
    // Shows the family and size of the font that EditorFont makes from the settings, not the
    // stored fields. Both are set before their handlers are connected, so merely opening the page
    // does not write them into the copy.
    const QFont font = editor::gui::EditorFont(s);
    FFontName->setCurrentText(font.family());
    connect(FFontName, &QComboBox::currentTextChanged, this, [this](const QString &name) {
      // Runs at each key as well. A blank name is ignored, so clearing the box to type another
      // keeps the last name that was not blank.
      if (!name.trimmed().isEmpty())
        FCopy->FontName = name.trimmed().toStdString();
    });
    fontForm->addRow(QStringLiteral("Editor &font:"), FFontName);
    FFontSize = new QComboBox(fonts);
    FFontSize->setObjectName(QStringLiteral("FontSizeEdit"));
    FFontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
      FFontSize->addItem(QString::number(size));
    FFontSize->setCurrentText(QString::number(font.pointSize()));
    // A size typed that is not in the list counts as well.
    connect(FFontSize, &QComboBox::currentTextChanged, this, [this](const QString &text) {
      int size = 0;
      // Unreadable text is passed over silently, as this runs at every key and an error box would
      // interrupt typing. On the way to "12" the copy first gets 4, the lower limit, for "1", and
      // then 12.
      if (ReadWholeNumber(text.toStdString(), size))
        FCopy->FontSize = std::clamp(size, 4, 200);
    });
    fontForm->addRow(QStringLiteral("Si&ze:"), FFontSize);
    FEditorColor = Field(fontForm, "EditorColorEd", "Editor co&lor:", QString::fromStdString(ColorName(s.EditorColor)));
    connect(FEditorColor, &QLineEdit::editingFinished, this, [this] { TakeColor(FEditorColor, FCopy->EditorColor); });
    layout->addWidget(fonts);
    auto *gutter = new QGroupBox(QStringLiteral("  Code Editor Gutter and Margin Options"), this);
    auto *form = new QFormLayout(gutter);
    QCheckBox *gutterVisible = new QCheckBox(QStringLiteral("&Visible"), gutter);
    gutterVisible->setObjectName(QStringLiteral("GutterVisibleLbl"));
    gutterVisible->setChecked(s.PaintGutter);
    connect(gutterVisible, &QCheckBox::toggled, this, [this](bool on) { FCopy->PaintGutter = on; });
    form->addRow(gutterVisible);
    FGutterWidth = Field(form, "GutterWidthEdit", "&Width:", QString::number(s.GutterWidth));
    connect(FGutterWidth, &QLineEdit::editingFinished, this, [this] { TakeNumber(FGutterWidth, FCopy->GutterWidth, 0, 200); });
    FGutterColor = Field(form, "GutterColorEdit", "&Color:", QString::fromStdString(ColorName(s.GutterColor)));
    connect(FGutterColor, &QLineEdit::editingFinished, this, [this] { TakeColor(FGutterColor, FCopy->GutterColor); });
    QCheckBox *marginVisible = new QCheckBox(QStringLiteral("V&isible"), gutter);
    marginVisible->setObjectName(QStringLiteral("MarginVisibleCheck"));
    marginVisible->setChecked(s.PaintMargin);
    connect(marginVisible, &QCheckBox::toggled, this, [this](bool on) { FCopy->PaintMargin = on; });
    form->addRow(marginVisible);
    FMarginColor = Field(form, "MarginColorEdit", "C&olor:", QString::fromStdString(ColorName(s.MarginColor)));
    connect(FMarginColor, &QLineEdit::editingFinished, this, [this] { TakeColor(FMarginColor, FCopy->MarginColor); });
    FMarginPos = Field(form, "MarginPosEdit", "&Position:", QString::number(s.MarginPos));
    connect(FMarginPos, &QLineEdit::editingFinished, this, [this] { TakeNumber(FMarginPos, FCopy->MarginPos, 1, 1000); });
    layout->addWidget(gutter);
    layout->addStretch(1);
  }

  // The font name and size are not read here, because their handlers have already stored each
  // change. The other fields are read again one by one: a bad one shows its error and keeps its
  // old value, and the others still count.
  void ApplyChanges() override {
    TakeNumber(FGutterWidth, FCopy->GutterWidth, 0, 200);
    TakeNumber(FMarginPos, FCopy->MarginPos, 1, 1000);
    TakeColor(FEditorColor, FCopy->EditorColor);
    TakeColor(FGutterColor, FCopy->GutterColor);
    TakeColor(FMarginColor, FCopy->MarginColor);
    ApplyWorkingCopy(*FCopy);
  }

private:
  std::shared_ptr<TEasyEditSettings> FCopy;
  QComboBox *FFontName = nullptr, *FFontSize = nullptr;
  QLineEdit *FEditorColor = nullptr, *FGutterWidth = nullptr, *FGutterColor = nullptr, *FMarginColor = nullptr,
            *FMarginPos = nullptr;
};

// Gives two answers, so that the caller can tell "no project" from "a project without a server
// side": both return false, but projectOpen is false only for the first. A missing project manager
// counts as no project.
bool ServerSideOpen(bool &projectOpen) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  projectOpen = project != nullptr;
  return project && project->HasServerSide();
}

// "Syntax Color": the styles of server code (the primary set) and browser
// code (the alternate set).
class TColorsOptPage : public TTabForm {
public:
  explicit TColorsOptPage(QWidget *parent) : TTabForm(parent), FCopy(WorkingCopy()) {}

  void LoadPageState() override {
    bool projectOpen = false;
    // The server tab is left out in one case only: a project is open and has no server side. With
    // no project open both sets can be edited.
    FServerSide = ServerSideOpen(projectOpen) || !projectOpen;
    auto *layout = new QVBoxLayout(this);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("TabControl_Styles"));
    FTabs->setShape(QTabBar::RoundedNorth);
    // The browser tab has index 1 after the server tab but index 0 when it stands alone. Edited
    // depends on this, so a new tab or another order has to be matched there.
    if (FServerSide)
      FTabs->addTab(QStringLiteral("  Server   "));
    FTabs->addTab(QStringLiteral("  Browser  "));
    layout->addWidget(FTabs);
    auto *row = new QHBoxLayout();
    FElements = new QListWidget(this);
    FElements->setObjectName(QStringLiteral("Elements"));
    row->addWidget(FElements, 1);
    auto *side = new QFormLayout();
    FFore = new QLineEdit(this);
    FFore->setObjectName(QStringLiteral("ForeColor"));
    side->addRow(QStringLiteral("Foreground:"), FFore);
    FBack = new QLineEdit(this);
    FBack->setObjectName(QStringLiteral("BackColor"));
    side->addRow(QStringLiteral("Background:"), FBack);
    FBold = StyleCheck(side, "BoldChk", "&Bold", &TEditorStyle::Bold);
    FItalic = StyleCheck(side, "ItalicChk", "&Italic", &TEditorStyle::Italic);
    FUnderLine = StyleCheck(side, "UnderLineChk", "&Underline", &TEditorStyle::UnderLine);
    auto *useDefaults = new QLabel(QStringLiteral("&Use defaults for:"), this);
    side->addRow(useDefaults);
    // The two "use defaults" boxes are stored under other words: the foreground one in
    // UseEditorFont, the background one in UseEditorColor.
    FDefFore = StyleCheck(side, "chkDefFore", "Foreground", &TEditorStyle::UseEditorFont);
    useDefaults->setBuddy(FDefFore);
    FDefBack = StyleCheck(side, "chkDefBack", "Background", &TEditorStyle::UseEditorColor);
    auto *defaults = new QPushButton(QStringLiteral("&Default"), this);
    defaults->setObjectName(QStringLiteral("DefaultButton"));
    side->addRow(defaults);
    row->addLayout(side);
    layout->addLayout(row, 1);
    // Filled before the handlers below are connected; FillElements calls ShowStyle itself, so the
    // first element is shown without them.
    FillElements();
    connect(FElements, &QListWidget::currentRowChanged, this, [this] { ShowStyle(); });
    connect(FTabs, &QTabBar::currentChanged, this, [this] { ShowStyle(); });
    // Setting the text from ShowStyle does not emit editingFinished, so the colour fields need no
    // FShowing check as the check boxes do.
    connect(FFore, &QLineEdit::editingFinished, this, [this] {
      if (TEditorStyle *style = Edited())
        TakeColor(FFore, style->ForeColor);
    });
    connect(FBack, &QLineEdit::editingFinished, this, [this] {
      if (TEditorStyle *style = Edited())
        TakeColor(FBack, style->BackColor);
    });
    // The default styles replace the server set, whichever tab shows.
    connect(defaults, &QPushButton::clicked, this, [this] {
      FCopy->Styles = editor::DefaultEditorStyles();
      // The list is rebuilt because its names come from the styles just replaced. This also moves
      // the selection back to the first element.
      FillElements();
    });
  }

  // Only the selected element can have colour text not yet stored, so only its two fields are
  // read. Unlike TakeColor this shows no error: unreadable text leaves the old colour, and the
  // copy is applied in any case.
  void ApplyChanges() override {
    if (TEditorStyle *style = Edited()) {
      uint32_t rgb = 0;
      if (ReadColorName(FFore->text().toStdString(), rgb))
        style->ForeColor = rgb;
      if (ReadColorName(FBack->text().toStdString(), rgb))
        style->BackColor = rgb;
    }
    ApplyWorkingCopy(*FCopy);
  }

private:
  // Ties a box to one flag of whichever style is selected when the box is toggled. The pointer to
  // member makes that possible; a reference, as the editor page's Bind uses, would stay with a
  // single style.
  QCheckBox *StyleCheck(QFormLayout *form, const char *name, const char *caption, bool TEditorStyle::*member) {
    auto *box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(box);
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
      if (TEditorStyle *style = Edited(); style && !FShowing)
        style->*member = on;
    });
    return box;
  }

  // The style of the selected element: the browser set while that tab is
  // selected (or the project has no server side), else the server set.
  TEditorStyle *Edited() {
    const int row = FElements ? FElements->currentRow() : -1;
    // Without a server side the browser tab has index 0, so the index alone would pick the server
    // set; hence the first test.
    const bool browser = !FServerSide || FTabs->currentIndex() == 1;
    std::vector<TEditorStyle> &styles = browser ? FCopy->AlternateStyles : FCopy->Styles;
    // The row comes from a list made of the server set's names but may index the browser set, so
    // it is checked against the set in use: row 19 in a set of 18 gives null. The pointer goes
    // into the vector, so it must not be kept past a change of the set, such as the "Default"
    // button makes.
    return row >= 0 && size_t(row) < styles.size() ? &styles[size_t(row)] : nullptr;
  }

  // The names come from the server set whichever tab shows, so an element must have the same
  // position in both sets.
  void FillElements() {
    FShowing = true;
    FElements->clear();
    for (const TEditorStyle &style : FCopy->Styles)
      FElements->addItem(QString::fromStdString(style.Name));
    FElements->setCurrentRow(0);
    FShowing = false;
    ShowStyle();
  }

  // Puts the selected style into the controls. With no style to show they stay as they are.
  // FShowing is raised meanwhile so that the toggled signals from setChecked are not taken for the
  // user's edits.
  void ShowStyle() {
    const TEditorStyle *style = Edited();
    if (!style)
      return;
    FShowing = true;
    FFore->setText(QString::fromStdString(ColorName(style->ForeColor)));
    FBack->setText(QString::fromStdString(ColorName(style->BackColor)));
    FBold->setChecked(style->Bold);
    FItalic->setChecked(style->Italic);
    FUnderLine->setChecked(style->UnderLine);
    FDefFore->setChecked(style->UseEditorFont);
    FDefBack->setChecked(style->UseEditorColor);
    FShowing = false;
  }

  std::shared_ptr<TEasyEditSettings> FCopy;
  // Set once, when the page is loaded, so the tabs and Edited agree even if the project changes
  // while the dialog is open.
  bool FServerSide = true;
  // A plain flag, not a counter: a ShowStyle run from within FillElements already lowers it, so
  // selecting the row must remain the last guarded step there.
  bool FShowing = false;
  QTabBar *FTabs = nullptr;
  QListWidget *FElements = nullptr;
  QLineEdit *FFore = nullptr, *FBack = nullptr;
  QCheckBox *FBold = nullptr, *FItalic = nullptr, *FUnderLine = nullptr, *FDefFore = nullptr, *FDefBack = nullptr;
};

} // namespace

// The descriptor is made at the first call and lasts until the program ends, so the reference may
// be kept. No page exists until the factory runs; creating one takes up the working copy.
const TPageClass &EditorOptForm() {
  static const TPageClass page{"TEditorOptForm", "Editor Source", "Options for source code editing", 46,
                               [](QWidget *owner) -> TTabForm * { return new TEditorOptPage(owner); }};
  return page;
}

const TPageClass &DisplayOptForm() {
  static const TPageClass page{"TDisplayOptForm", "Editor Display", "Code Editor Display Options", 46,
                               [](QWidget *owner) -> TTabForm * { return new TDisplayOptPage(owner); }};
  return page;
}

// Whether the server tab appears is not settled here but when the page loads, so the one
// descriptor serves every project.
const TPageClass &ColorsOptForm() {
  static const TPageClass page{"TColorsOptForm", "Syntax Color", "Code Editor Syntax Highlighting Options", 51,
                               [](QWidget *owner) -> TTabForm * { return new TColorsOptPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
