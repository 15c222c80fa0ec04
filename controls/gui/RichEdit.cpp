// The rich edit of in-place caption editing over Qt's text document.
#include "controls/gui/RichEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace bravel::controls::gui {

namespace {

// Edits a caption in a Qt text document and translates it to and from the stored rich text format.
// The document counts one position for a paragraph break and the format two, so TContent maps
// between them from a snapshot of the text taken when it is built. Formatting commands run through
// Format, which marks the editor as busy and then takes the focus back. Link records are owned by
// the editor and found by the link's text; a click on a link opens a dialog that registers itself,
// so that losing the focus to it is not reported as leaving the editor.
constexpr TColor clWindowText = SystemColorBase + 8;

QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

// The inverse byte order of ToQColor: red 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped.
TColor FromQColor(const QColor &color) { return TColor(color.red() | color.green() << 8 | color.blue() << 16); }

// Flags other than right and centre, justified among them, count as left.
int ToAlignmentOrdinal(Qt::Alignment alignment) {
  if (alignment & Qt::AlignRight)
    return 1;
  if (alignment & Qt::AlignHCenter)
    return 2;
  return 0;
}

Qt::Alignment FromAlignmentOrdinal(int ordinal) {
  return ordinal == 1 ? Qt::AlignRight : ordinal == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

uint8_t StyleOf(const QTextCharFormat &format) {
  uint8_t style = 0;
  // Weights between normal and bold, such as demi-bold, do not count as bold.
  if (format.fontWeight() >= QFont::Bold)
    style |= rsBold;
  if (format.fontItalic())
    style |= rsItalic;
  if (format.fontUnderline())
    style |= rsUnderline;
  if (format.fontStrikeOut())
    style |= rsStrikeOut;
  return style;
}

// Takes one style bit at a time; a combination of bits matches no case and leaves the format
// alone.
void SetStyleBit(QTextCharFormat &format, uint8_t bit, bool on) {
  switch (bit) {
  case rsBold:
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    break;
  case rsItalic:
    format.setFontItalic(on);
    break;
  case rsUnderline:
    format.setFontUnderline(on);
    break;
  case rsStrikeOut:
    format.setFontStrikeOut(on);
    break;
  default:
    break;
  }
}

// Passing the length keeps null characters inside the text.
std::u16string ToU16(const QString &text) { return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())); }

} // namespace

// The editor's document as the stored format sees it: positions count CR
// LF for each paragraph break.
class TBravelRichEdit::TContent : public TRichTextContent {
public:
  // Builds the text with CR LF and, for each of its positions, the document position. For "ab", a
  // break and "c" the map is 0, 1, 2, 2, 3, 4: CR and LF both point at the break. Changing formats
  // keeps the map valid, changing the text does not.
  explicit TContent(TBravelRichEdit &editor) : FEditor(editor) {
    const QString plain = editor.document()->toPlainText();
    for (int i = 0; i < plain.size(); ++i) {
      if (plain[i] == QChar('\n')) {
        FText += u"\r\n";
        FDocOf.push_back(i);
        FDocOf.push_back(i);
      } else {
        FText += char16_t(plain[i].unicode());
        FDocOf.push_back(i);
      }
    }
    // The entry for the end of the text. It also keeps the map from being empty, which the clamp
    // in Doc relies on.
    FDocOf.push_back(int(plain.size()));
  }

  std::u16string PlainText() const override { return FText; }
  TRichCharFormat EditorFont() const override { return FEditor.EditorFont(); }
  int EditorAlignment() const override { return FEditor.Alignment(); }

  TRichCharFormat CharFormatAt(int position) const override { return ToRich(CharAt(Doc(position))); }

  TRichParaFormat ParaFormatAt(int position) const override {
    const QTextBlock block = FEditor.document()->findBlock(Doc(position));
    const QTextBlockFormat format = block.blockFormat();
    TRichParaFormat para;
    para.FirstIndent = int(std::lround(format.textIndent()));
    para.RightIndent = int(std::lround(format.rightMargin()));
    para.Offset = int(std::lround(format.leftMargin()));
    para.Alignment = ToAlignmentOrdinal(format.alignment());
    // Only a disc list counts as numbering; other list styles are reported as 0.
    para.Numbering = block.textList() && block.textList()->format().style() == QTextListFormat::ListDisc ? 1 : 0;
    return para;
  }

  bool IsLinkAt(int position) const override { return CharAt(Doc(position)).isAnchor(); }

  void SetCharFormat(int start, int end, const TRichCharFormat &format) override {
    const TRichCharFormat own = FEditor.EditorFont();
    ChangeEach(start, end, [&](QTextCharFormat &f) {
      f.setFontFamilies({QString::fromStdString(format.Name)});
      f.setFontPointSize(format.Size);
      // A colour equal to the editor's is removed, not stored, so the character follows the
      // palette and ToRich reports the editor's colour for it again.
      if (format.Color == own.Color)
        f.clearForeground(); // the automatic colour
      else
        f.setForeground(ToQColor(format.Color));
      for (uint8_t bit : {rsBold, rsItalic, rsUnderline, rsStrikeOut})
        SetStyleBit(f, bit, (format.Style & bit) != 0);
    });
  }

  // Merging changes alignment and first indent alone; the paragraphs' margins stay as they are.
  void SetParaFormat(int start, int end, int alignment, int firstIndent, int numbering) override {
    QTextCursor cursor = Range(start, end);
    QTextBlockFormat format;
    format.setAlignment(FromAlignmentOrdinal(alignment));
    format.setTextIndent(firstIndent);
    cursor.mergeBlockFormat(format);
    SetNumbering(cursor, numbering);
  }

  void MakeLink(int start, int end) override {
    // Going through each character's own format keeps its face, size and other styles while the
    // link look is added.
    ChangeEach(start, end, [](QTextCharFormat &f) {
      f.setAnchor(true);
      f.setFontUnderline(true);
      f.setForeground(QColor(0, 0, 255));
    });
  }

  void ResetStart() override {
    // A new cursor stands at the start of the document, so this resets the first paragraph.
    QTextCursor cursor(FEditor.document());
    QTextBlockFormat format;
    format.setAlignment(FromAlignmentOrdinal(FEditor.Alignment()));
    format.setTextIndent(0);
    cursor.mergeBlockFormat(format);
    SetNumbering(cursor, 0);
    // Replaces the typing format as a whole, so an anchor or colour left over from a link does not
    // carry on into new text.
    FEditor.setCurrentCharFormat(FromRich(FEditor.EditorFont()));
  }

  // Changes the format of every character of the range on its own.
  void ChangeEach(int start, int end, const std::function<void(QTextCharFormat &)> &change) {
    // The range is given in format positions and cut to the text; an end before the start gives an
    // empty range. In "ab", CR LF, "c" the range 1 to 4 becomes 1 to 3 in the document: the "b"
    // and the break, which is visited once.
    const int from = Doc(std::clamp(start, 0, int(FText.size())));
    const int to = Doc(std::clamp(end, start, int(FText.size())));
    QTextCursor cursor(FEditor.document());
    for (int d = from; d < to; ++d) {
      QTextCharFormat format = CharAt(d);
      change(format);
      cursor.setPosition(d);
      cursor.setPosition(d + 1, QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }

  // Leaves the colour out, so text in this format is drawn in the automatic colour.
  QTextCharFormat FromRich(const TRichCharFormat &font) const {
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(font.Name)});
    format.setFontPointSize(font.Size);
    for (uint8_t bit : {rsBold, rsItalic, rsUnderline, rsStrikeOut})
      SetStyleBit(format, bit, (font.Style & bit) != 0);
    return format;
  }

  // What the format does not state is taken from the editor's font: a character without a size in
  // an 8 point editor reports 8. Styles have no such fallback, so they must be present on the
  // characters themselves.
  TRichCharFormat ToRich(const QTextCharFormat &format) const {
    const TRichCharFormat own = FEditor.EditorFont();
    TRichCharFormat font;
    const QStringList families = format.fontFamilies().toStringList();
    font.Name = families.isEmpty() ? own.Name : families.first().toStdString();
    font.Size = format.hasProperty(QTextFormat::FontPointSize) ? int(std::lround(format.fontPointSize())) : own.Size;
    font.Color = format.hasProperty(QTextFormat::ForegroundBrush) ? FromQColor(format.foreground().color()) : own.Color;
    font.Style = StyleOf(format);
    return font;
  }

  // The format of the character at a document position; a paragraph break
  // has the format of the character before it.
  QTextCharFormat CharAt(int d) const {
    QTextCursor cursor(FEditor.document());
    const QTextBlock block = FEditor.document()->findBlock(d);
    // A block's length includes its break, so this holds for the break itself. With "ab" at 0 the
    // length is 3 and the break is at 2; a cursor at 2 reads the "b" before it.
    if (d >= block.position() + block.length() - 1) {
      cursor.setPosition(d);
      return cursor.charFormat();
    }
    // Qt's cursor reports the format of the character before it, so the cursor has to stand just
    // after the wanted one.
    cursor.setPosition(d + 1);
    return cursor.charFormat();
  }

private:
  // Positions outside the text are moved to its nearest end instead of failing.
  int Doc(int position) const { return FDocOf[size_t(std::clamp(position, 0, int(FDocOf.size()) - 1))]; }

  QTextCursor Range(int start, int end) const {
    QTextCursor cursor(FEditor.document());
    cursor.setPosition(Doc(std::clamp(start, 0, int(FText.size()))));
    cursor.setPosition(Doc(std::clamp(end, start, int(FText.size()))), QTextCursor::KeepAnchor);
    return cursor;
  }

  static void SetNumbering(QTextCursor &cursor, int numbering) {
    QTextList *list = cursor.currentList();
    if (numbering == 1 && !list) {
      cursor.createList(QTextListFormat::ListDisc);
    } else if (numbering != 1 && list) {
      // Going from the last item to the first keeps the remaining indexes valid while items are
      // removed.
      for (int i = list->count() - 1; i >= 0; --i)
        list->removeItem(i);
    }
  }

  TBravelRichEdit &FEditor;
  std::u16string FText;
  std::vector<int> FDocOf;
};

std::function<void(const std::string &)> TBravelRichEdit::ShowInformation = [](const std::string &text) {
  QMessageBox::information(QApplication::activeWindow(), QString(), QString::fromStdString(text));
};

std::function<bool(TRichTextHyperLinkDialog &)> TBravelRichEdit::RunDialog = [](TRichTextHyperLinkDialog &dialog) {
  return dialog.exec() == QDialog::Accepted;
};

TBravelRichEdit::TBravelRichEdit(QWidget *parent, bool transparent) : QTextEdit(parent), FTransparent(transparent) {
  setFrameStyle(QFrame::NoFrame);
  setAcceptRichText(true);
  // Both settings are needed for the control beneath to show through: one for the viewport, one
  // for the widget.
  if (transparent) {
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  // Just the record of the font is set; Qt's own font stays as it is until SetEditorFont is
  // called.
  FFont = {"Tahoma", 8, clWindowText, 0};
  // Hiding it explicitly keeps it hidden even when the parent is shown later.
  setVisible(false);
}

TBravelRichEdit::~TBravelRichEdit() = default;

TRichCharFormat TBravelRichEdit::EditorFont() const { return FFont; }

void TBravelRichEdit::SetEditorFont(const TRichCharFormat &font) {
  FFont = font;
  QFont qfont(QString::fromStdString(font.Name));
  // Qt does not accept point sizes of zero or less, so the size is at least 1. The stored record
  // keeps the value given.
  qfont.setPointSize(std::max(font.Size, 1));
  setFont(qfont);
  document()->setDefaultFont(qfont);
}

std::u16string TBravelRichEdit::GetPlainText() const {
  std::u16string text = TContent(const_cast<TBravelRichEdit &>(*this)).PlainText();
  // Removes one break at most: "a" with CR LF becomes "a", while a text of nothing but CR LF
  // stays.
  if (text.size() > 2 && text.ends_with(u"\r\n"))
    text.resize(text.size() - 2);
  return text;
}

void TBravelRichEdit::SetPlainText(std::u16string_view text) {
  QString plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the CR of a CR LF pair, so that the pair makes one paragraph break and not two. A CR
    // on its own is passed on.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      continue;
    plain += QChar(text[i]);
  }
  setPlainText(plain);
}

void TBravelRichEdit::ResetMargins() {
  setViewportMargins(0, 0, 0, 0);
  document()->setDocumentMargin(0);
}

void TBravelRichEdit::Format(const std::function<void()> &command) {
  FFormatting = true;
  // The flag must be cleared on an exception too, or the editor would count as formatting from
  // then on. Calls must not be nested, since the inner one would clear the flag while the outer is
  // still running.
  try {
    command();
  } catch (...) {
    FFormatting = false;
    throw;
  }
  FFormatting = false;
  ResetMargins();
  // The focus returns after the command, and only when it succeeded.
  setFocus();
}

void TBravelRichEdit::SetSelFontName(const std::string &name) {
  Format([&] {
    // The format holds the one property to change, so merging it leaves the selection's sizes,
    // colours and styles alone. The size and colour commands work the same way.
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(name)});
    mergeCurrentCharFormat(format);
  });
}

void TBravelRichEdit::SetSelFontSize(int points) {
  Format([&] {
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCurrentCharFormat(format);
  });
}

void TBravelRichEdit::SetSelColor(TColor color) {
  Format([&] {
    QTextCharFormat format;
    format.setForeground(ToQColor(color));
    mergeCurrentCharFormat(format);
  });
}

void TBravelRichEdit::ApplyFontStyle(uint8_t style, bool on) {
  Format([&] {
    // Each step of the loop below changes the document; blocking the signals keeps listeners from
    // hearing of every character.
    const QSignalBlocker blocker(this);
    const QTextCursor saved = textCursor();
    if (!saved.hasSelection()) {
      QTextCharFormat format = currentCharFormat();
      SetStyleBit(format, style, on);
      setCurrentCharFormat(format);
      // Leaves just the command; Format still clears its flag and restores the focus.
      return;
    }
    // A second cursor does the work, so the user's selection is not moved by it.
    QTextCursor cursor(document());
    for (int d = saved.selectionStart(); d < saved.selectionEnd(); ++d) {
      cursor.setPosition(d);
      cursor.setPosition(d + 1, QTextCursor::KeepAnchor);
      // With one character selected and the cursor behind it, this is that character's own format.
      QTextCharFormat format = cursor.charFormat();
      SetStyleBit(format, style, on);
      cursor.setCharFormat(format);
    }
    setTextCursor(saved);
  });
}

void TBravelRichEdit::GetSelectionCharFormat(int &size, TColor &color, std::string &faceName, uint8_t &style) const {
  // Reads the one character before the cursor, so a selection of mixed formats reports a single
  // character's format and not a common one.
  const QTextCharFormat format = textCursor().charFormat();
  const TRichCharFormat font = TContent(const_cast<TBravelRichEdit &>(*this)).ToRich(format);
  size = font.Size;
  // Without a colour of its own the text is reported as automatic, where ToRich would give the
  // editor's colour.
  color = format.hasProperty(QTextFormat::ForegroundBrush) ? font.Color : clWindowText;
  // At most 32 bytes of the name are returned.
  faceName = font.Name.substr(0, 32);
  style = font.Style;
}

void TBravelRichEdit::GetParagraphFormat(int &offset, int &rightIndent, int &numbering, int &alignment,
                                         int &startIndent) const {
  const QTextBlock block = textCursor().block();
  const QTextBlockFormat format = block.blockFormat();
  offset = int(std::lround(format.leftMargin()));
  rightIndent = int(std::lround(format.rightMargin()));
  // Any kind of list counts here, whereas the stored format recognises disc lists only.
  numbering = block.textList() ? 1 : 0;
  alignment = ToAlignmentOrdinal(format.alignment());
  startIndent = int(std::lround(format.textIndent()));
}

bool TBravelRichEdit::IsLinkSelected() const { return textCursor().charFormat().isAnchor(); }

TBravelRichTextHyperLink *TBravelRichEdit::MakeHyperlink() {
  const QTextCursor cursor = textCursor();
  TContent content(*this);
  // Document positions to the format's: one more for each break before.
  const QString plain = document()->toPlainText();
  // In "ab", a break and "c", the "c" is at 3 to 4 in the document; one break lies before it, so
  // the format's range is 4 to 5.
  const auto toFormat = [&](int d) { return d + int(plain.left(d).count(QChar('\n'))); };
  const int start = toFormat(cursor.selectionStart()), end = toFormat(cursor.selectionEnd());
  content.MakeLink(start, end);
  const std::string text = RichTextToAnsi(ToU16(cursor.selectedText()));
  // The text is the key of a record, so links that read the same share one URL and window choice.
  if (TBravelRichTextHyperLink *found = FindHyperlink(text))
    return found;
  FHyperLinks.push_back(std::make_unique<TBravelRichTextHyperLink>());
  FHyperLinks.back()->Text = text;
  // The editor keeps ownership; the pointer is valid only as long as the record stays in the list,
  // and ClearHyperlinks ends that.
  return FHyperLinks.back().get();
}

TBravelRichTextHyperLink *TBravelRichEdit::FindHyperlink(std::string_view text) const {
  // The qualified name is needed because the member function of the same name hides the free one.
  return controls::FindHyperlink(FHyperLinks, text);
}

std::string TBravelRichEdit::GetRichTextFormat() const {
  const QSignalBlocker blocker(const_cast<TBravelRichEdit *>(this));
  return controls::GetRichTextFormat(TContent(const_cast<TBravelRichEdit &>(*this)), FHyperLinks);
}

void TBravelRichEdit::SetRichTextFormat(std::string_view format) {
  // Loading is not a user's edit, so the editor's own signals stay silent while the formats are
  // applied.
  const QSignalBlocker blocker(this);
  TContent content(*this);
  controls::SetRichTextFormat(content, format, FHyperLinks);
  // Puts the cursor at the start without a selection, whatever was selected before loading.
  QTextCursor start(document());
  setTextCursor(start);
}

void TBravelRichEdit::HyperlinkClicked(int, int, const std::string &text) {
  TBravelRichTextHyperLink *link = FindHyperlink(text);
  if (!link) {
    ShowInformation("Cannot find hyperlink info!");
    return;
  }
  ShowHyperlinkDialog(*this, *link);
}

void TBravelRichEdit::keyPressEvent(QKeyEvent *event) {
  bool handled = false;
  // The hook sees the key first and can keep it from Qt by setting handled. It gets a copy of the
  // key code, so changing that does not alter the event.
  if (OnEditorKeyDown) {
    int key = event->key();
    OnEditorKeyDown(*this, key, handled, event->modifiers());
  }
  if (!handled)
    QTextEdit::keyPressEvent(event);
}

void TBravelRichEdit::focusOutEvent(QFocusEvent *event) {
  QTextEdit::focusOutEvent(event);
  // The hyperlink dialog takes the focus while the edit goes on, so no exit is reported while one
  // is registered.
  if (FDialog || !OnEditorExit)
    return;
  // Qt has already moved the focus when this event arrives, so this is the widget that gets it, or
  // null when none does.
  QWidget *to = QApplication::focusWidget();
  OnEditorExit(*this, to == this ? nullptr : to);
}

void TBravelRichEdit::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    const QTextCursor at = cursorForPosition(event->position().toPoint());
    TContent content(*this);
    const QString plain = document()->toPlainText();
    const auto toFormat = [&](int d) { return d + int(plain.left(d).count(QChar('\n'))); };
    const int position = toFormat(at.position());
    // The end of the text has to be excluded: reading the format there gives that of the last
    // character, and a click behind a closing link would count as one on it.
    if (position < int(content.PlainText().size()) && content.IsLinkAt(position)) {
      // The link's whole range around the character clicked.
      int start = position, end = position;
      // Both ends move outwards until a character is no link. In "see abc." with "abc" linked, a
      // click at 5 gives start 4 and end 7. Adjoining links have no boundary between them and are
      // taken as one.
      while (start > 0 && content.IsLinkAt(start - 1))
        --start;
      while (end < int(content.PlainText().size()) && content.IsLinkAt(end))
        ++end;
      const std::u16string text = content.PlainText().substr(size_t(start), size_t(end - start));
      HyperlinkClicked(start, end, RichTextToAnsi(text));
      // Qt does not see a press on a link, so it neither moves the cursor nor starts a selection.
      return;
    }
  }
  QTextEdit::mousePressEvent(event);
}

// ---- the hyperlink dialog

TRichTextHyperLinkDialog::TRichTextHyperLinkDialog(TBravelRichEdit &editor, TBravelRichTextHyperLink &link)
    : QDialog(&editor), FEditor(editor), FLink(link) {
  setWindowTitle("Hyperlink");
  // Customised hints with a title alone leave out the close button, and the frame cannot be
  // resized.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(484, 107);
  auto *layout = new QGridLayout(this);
  Label1 = new QLabel("URL", this);
  URLEdit = new QLineEdit(this);
  Label2 = new QLabel("Open in:", this);
  NewBWinRadioButton = new QRadioButton("New Browser Window", this);
  // Qt makes radio buttons of one parent exclusive, so checking one clears the other.
  NewBWinRadioButton->setChecked(true);
  CurrentBWinRadioButton = new QRadioButton("Current Browser Window", this);
  Button1 = new QPushButton("&Ok", this);
  Button1->setDefault(true);
  Button2 = new QPushButton("&Cancel", this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(URLEdit, 0, 1, 1, 3);
  layout->addWidget(Label2, 1, 0);
  layout->addWidget(NewBWinRadioButton, 1, 1);
  layout->addWidget(CurrentBWinRadioButton, 1, 2);
  layout->addWidget(Button1, 2, 2);
  layout->addWidget(Button2, 2, 3);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // From here until the destructor the editor reports no exit when it loses the focus.
  editor.SetDialog(this);
}

TRichTextHyperLinkDialog::~TRichTextHyperLinkDialog() {
  // Clears the entry only if it is still this dialog's, so a later registration is not lost.
  if (FEditor.Dialog() == this)
    FEditor.SetDialog(nullptr);
}

void TRichTextHyperLinkDialog::LoadFromLink() {
  setWindowTitle("Hyperlink - " + QString::fromLatin1(FLink.Text.c_str()));
  URLEdit->setText(QString::fromStdString(FLink.URL));
  NewBWinRadioButton->setChecked(FLink.NewWindow);
  CurrentBWinRadioButton->setChecked(!FLink.NewWindow);
}

void TRichTextHyperLinkDialog::SaveToLink() {
  FLink.URL = URLEdit->text().toStdString();
  FLink.NewWindow = NewBWinRadioButton->isChecked();
}

void ShowHyperlinkDialog(TBravelRichEdit &editor, TBravelRichTextHyperLink &link) {
  {
    // The inner block destroys the dialog, and with it the registration, before the editor takes
    // the focus again.
    TRichTextHyperLinkDialog dialog(editor, link);
    dialog.LoadFromLink();
    if (TBravelRichEdit::RunDialog(dialog))
      dialog.SaveToLink();
  }
  // Done after Cancel as well as after OK.
  editor.setFocus();
}

} // namespace bravel::controls::gui
