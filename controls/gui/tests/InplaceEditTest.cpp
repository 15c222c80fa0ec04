// The rich edit prepared over a web control for an in-place edit: its
// place in the host window, colours, font and text, and what text
// controls add.
#include "controls/gui/InplaceEdit.h"
#include "controls/gui/RichEdit.h"

#include "controls/Container.h"
#include "controls/LengthUnits.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace bravel::controls::gui {
namespace {

// A text control: centred, wrapped, with its stored format.
class TInplaceTextControl : public TWebControl {
public:
  using TWebControl::TWebControl;
  void PrepareInplaceEditor(TInplaceEditor &editor, bool showBoundingRect) const override {
    TWebControl::PrepareInplaceEditor(editor, showBoundingRect);
    editor.SetEditorAlignment(2);
    editor.SetWordWrap(true);
    editor.SetRichTextFormat(Format);
  }
  std::string Format;
};

TEST(PrepareInplaceEditor, FitsTheRichEditOverTheControl) {
  RegisterWebControlClasses();
  TBRWinContainer root;
  auto *control = new TInplaceTextControl(&root);
  control->SetParentControl(&root);
  control->SetBounds(10, 20, 100, 50);
  control->SetColor(0x0000FF);
  control->SetCaption("Hello world");
  control->Font()->SetName("DejaVu Sans");
  control->Font()->SetSize(12);
  control->Font()->SetStyle(rsBold);
  control->Font()->SetColor(0x00FF00);

  TBravelRichEdit editor(nullptr, false);
  PrepareInplaceEditor(*control, editor, false);
  EXPECT_EQ(editor.geometry(), QRect(10, 21, 100, 48));
  EXPECT_EQ(editor.palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(editor.palette().color(QPalette::Text), QColor(0, 255, 0));
  EXPECT_EQ(editor.EditorFont(), (TRichCharFormat{"DejaVu Sans", 12, 0x00FF00, rsBold}));
  EXPECT_TRUE(editor.document()->defaultFont().bold());
  EXPECT_EQ(editor.GetPlainText(), u"Hello world");
  EXPECT_EQ(editor.Alignment(), 2);
  EXPECT_EQ(editor.document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
  EXPECT_EQ(editor.lineWrapMode(), QTextEdit::WidgetWidth);
  // The characters are in the control's font: only the centred paragraph
  // is recorded.
  EXPECT_EQ(editor.GetRichTextFormat().find("S("), std::string::npos);

  // The stored format of the text comes back out of the editor.
  TBravelRichEdit formatted(nullptr, false);
  PrepareInplaceEditor(*control, formatted, false);
  QTextCursor cursor = formatted.textCursor();
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  formatted.setTextCursor(cursor);
  formatted.SetSelItalic(true);
  control->Format = TRichEditInplaceEditor(formatted).RichTextFormat();
  ASSERT_NE(control->Format.find("S(0:5:"), std::string::npos);
  TBravelRichEdit again(nullptr, false);
  PrepareInplaceEditor(*control, again, false);
  EXPECT_EQ(again.GetRichTextFormat(), control->Format);

  // What the user typed reads back as UTF-8 with CR LF breaks.
  again.moveCursor(QTextCursor::End);
  again.insertPlainText(QString::fromUtf8("\n\u00dcber"));
  EXPECT_EQ(TRichEditInplaceEditor(again).PlainText(), "Hello world\r\n\u00dcber");
}

} // namespace
} // namespace bravel::controls::gui
