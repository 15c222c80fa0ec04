// The in-place rich edit: formatting commands character by character, its
// stored format read back, hyperlinks and their dialog.
#include "controls/gui/RichEdit.h"

#include "foundation/SystemNames.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

// Selects from start up to but not including end. The first setPosition drops the old anchor, the
// second keeps the new one. textCursor() returns a copy, so the editor changes only at
// setTextCursor. A paragraph break counts as one position.
void Select(TBravelRichEdit &editor, int start, int end) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
}

// Reads one character's style by selecting it, which replaces the editor's selection: call Select
// again before the next formatting command. Size, colour and face are ignored.
uint8_t StyleAt(TBravelRichEdit &editor, int position) {
  Select(editor, position, position + 1);
  int size = 0;
  TColor color = 0;
  std::string face;
  uint8_t style = 0;
  editor.GetSelectionCharFormat(size, color, face, style);
  return style;
}

std::string Hash(const std::string &text) { return ",#" + foundation::NameHashHex(text); }

TEST(TBravelRichEdit, BoldOnFiveCharactersTravelsInTheStoredFormat) {
  TBravelRichEdit editor(nullptr, false);
  editor.SetPlainText(u"Hello world");
  EXPECT_EQ(editor.GetRichTextFormat(), "") << "the editor's own formatting only";
  Select(editor, 0, 5);
  editor.SetSelBold(true);
  EXPECT_FALSE(editor.Formatting());
  const std::string format = editor.GetRichTextFormat();
  // Ranges exclude their end: S(0:5) covers the five characters of Select(0, 5), P(0:11) all
  // eleven of the text. The hash of the plain text closes the format.
  EXPECT_EQ(format, "\"S(0:5:t=B)\",\"P(0:11:f:n)\"" + Hash("Hello world"));

  TBravelRichEdit reader(nullptr, false);
  reader.SetPlainText(u"Hello world");
  reader.SetRichTextFormat(format);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(StyleAt(reader, i), i < 5 ? rsBold : 0) << "character " << i;
  EXPECT_EQ(reader.GetRichTextFormat(), format);
}

TEST(TBravelRichEdit, StyleCommandsKeepEachCharactersOtherStyles) {
  TBravelRichEdit editor(nullptr, false);
  editor.SetPlainText(u"abcd");
  Select(editor, 1, 3);
  editor.SetSelItalic(true);
  // This selection mixes plain and italic characters. Bold has to be added to each one's own
  // style, so b and c end up with both.
  Select(editor, 0, 4);
  editor.SetSelBold(true);
  EXPECT_EQ(StyleAt(editor, 0), rsBold);
  EXPECT_EQ(StyleAt(editor, 1), rsBold | rsItalic);
  EXPECT_EQ(StyleAt(editor, 2), rsBold | rsItalic);
  EXPECT_EQ(StyleAt(editor, 3), rsBold);
  Select(editor, 1, 2);
  editor.SetSelBold(false);
  EXPECT_EQ(StyleAt(editor, 1), rsItalic);
  EXPECT_EQ(StyleAt(editor, 2), rsBold | rsItalic);

  editor.SetPlainText(u"ab\r\ncd\r\n");
  EXPECT_EQ(editor.GetPlainText(), u"ab\r\ncd") << "a trailing line break is dropped";
  editor.SetPlainText(u"\r\n");
  EXPECT_EQ(editor.GetPlainText(), u"\r\n");
}

TEST(TBravelRichEdit, HyperlinksKeepTheirURLAndOpenTheirDialog) {
  TBravelRichEdit editor(nullptr, false);
  editor.SetPlainText(u"Hello\r\nworld");
  // The line break is one position in the document but two characters, CR LF, in the stored
  // format: "world" is 6 to 11 here, and 7 to 12 in the H entry and in HyperlinkClicked.
  Select(editor, 6, 11);
  TBravelRichTextHyperLink *link = editor.MakeHyperlink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Text, "world");
  EXPECT_TRUE(link->NewWindow);
  EXPECT_TRUE(editor.IsLinkSelected());
  link->URL = "http://h:8080/x";
  link->NewWindow = false;
  const std::string format = editor.GetRichTextFormat();
  // The scheme's colon is stored as ~ while the port's stays a colon; the reader below has to get
  // the same URL back.
  EXPECT_NE(format.find("\"H(7:12:http~//h:8080/x:0)\""), std::string::npos) << format;

  TBravelRichEdit reader(nullptr, false);
  reader.SetPlainText(u"Hello\r\nworld");
  reader.SetRichTextFormat(format);
  ASSERT_EQ(reader.HyperLinks().size(), 1u);
  EXPECT_EQ(reader.FindHyperlink("world")->URL, "http://h:8080/x");
  EXPECT_FALSE(reader.FindHyperlink("world")->NewWindow);

  // The dialog edits the record only when it closes with OK.
  const auto savedInformation = TBravelRichEdit::ShowInformation;
  // Both hooks are static and their replacements refer to this test's locals, so they must be put
  // back before it returns. Use only EXPECT until then: a failing ASSERT would return early.
  const auto savedDialog = TBravelRichEdit::RunDialog;
  std::string shown;
  TBravelRichEdit::ShowInformation = [&](const std::string &text) { shown = text; };
  bool accept = false;
  // Makes the same changes on both runs; only accept, captured by reference, differs. The second
  // run finds the old URL in the field again, as the cancelled one stored nothing.
  TBravelRichEdit::RunDialog = [&](TRichTextHyperLinkDialog &dialog) {
    EXPECT_EQ(reader.Dialog(), &dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Hyperlink - world");
    EXPECT_EQ(dialog.URLEdit->text().toStdString(), "http://h:8080/x");
    EXPECT_TRUE(dialog.CurrentBWinRadioButton->isChecked());
    dialog.URLEdit->setText("https://example.org");
    dialog.NewBWinRadioButton->setChecked(true);
    return accept;
  };
  reader.HyperlinkClicked(7, 12, "world");
  EXPECT_EQ(reader.FindHyperlink("world")->URL, "http://h:8080/x") << "cancelled";
  accept = true;
  reader.HyperlinkClicked(7, 12, "world");
  EXPECT_EQ(reader.FindHyperlink("world")->URL, "https://example.org");
  EXPECT_TRUE(reader.FindHyperlink("world")->NewWindow);
  EXPECT_EQ(reader.Dialog(), nullptr);
  // "Hello" has no hyperlink record, so the message appears.
  reader.HyperlinkClicked(0, 5, "Hello");
  EXPECT_EQ(shown, "Cannot find hyperlink info!");
  TBravelRichEdit::ShowInformation = savedInformation;
  TBravelRichEdit::RunDialog = savedDialog;
}

} // namespace
} // namespace bravel::controls::gui
