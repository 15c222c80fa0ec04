// The rich edit bound to the in-place editor hook of web controls.
#include "controls/gui/InplaceEdit.h"

#include "controls/gui/RichEdit.h"

#include "controls/ControlFont.h"
#include "controls/WebControl.h"
#include "platform/windowing/Canvas.h"

#include <QPalette>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace bravel::controls::gui {

namespace {

// Adapts the Qt rich edit to the editor interface that web controls talk to, so that a control can
// place, colour and fill it through calls that carry no Qt types. PrepareInplaceEditor wraps the
// edit in a short-lived binding and hands it to the control; the binding holds no state but a
// reference, so what is set stays in the edit. The order of calls matters: SetPlainText reads the
// font that SetEditorFont stored, and SetEditorAlignment formats the paragraphs present when it
// runs.
QColor ResolvedColor(TColor color) { return windowing::ToQColor(TColor(ColorToRGB(color))); }

std::u16string Utf16Of(const std::string &text) { return QString::fromStdString(text).toStdU16String(); }

} // namespace

void TRichEditInplaceEditor::SetEditorBounds(const TRect &bounds) {
  FEditor.setGeometry(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
}

void TRichEditInplaceEditor::SetEditorColor(TColor color) {
  // Changing one role in a copy of the current palette keeps the text colour that SetEditorFont
  // puts there, so either may run first.
  QPalette palette = FEditor.palette();
  palette.setColor(QPalette::Base, ResolvedColor(color));
  FEditor.setPalette(palette);
}

void TRichEditInplaceEditor::SetEditorFont(const TBRFont &font) {
  // The edit keeps all four values but gives Qt just the face and size; the styles are added below
  // to the default font this call has set.
  FEditor.SetEditorFont({font.Name(), font.Size(), font.Color(), font.Style()});
  QFont styled = FEditor.document()->defaultFont();
  styled.setBold((font.Style() & rsBold) != 0);
  styled.setItalic((font.Style() & rsItalic) != 0);
  styled.setUnderline((font.Style() & rsUnderline) != 0);
  styled.setStrikeOut((font.Style() & rsStrikeOut) != 0);
  FEditor.setFont(styled);
  FEditor.document()->setDefaultFont(styled);
  // The colour goes into the palette and not into the characters, so unformatted text shows it
  // without having a foreground of its own.
  QPalette palette = FEditor.palette();
  palette.setColor(QPalette::Text, ResolvedColor(font.Color()));
  FEditor.setPalette(palette);
}

void TRichEditInplaceEditor::SetPlainText(const std::string &text) {
  FEditor.SetPlainText(Utf16Of(text));
  // The characters carry the editor font's styles, so that the stored
  // format only records what differs from the control's font.
  const uint8_t style = FEditor.EditorFont().Style;
  QTextCharFormat format;
  format.setFontWeight((style & rsBold) != 0 ? QFont::Bold : QFont::Normal);
  format.setFontItalic((style & rsItalic) != 0);
  format.setFontUnderline((style & rsUnderline) != 0);
  format.setFontStrikeOut((style & rsStrikeOut) != 0);
  // Reading a character's style looks at its own format, not at the default font. Without this
  // merge the text of a bold control would read back as not bold.
  QTextCursor cursor(FEditor.document());
  cursor.select(QTextCursor::Document);
  cursor.mergeCharFormat(format);
  // Text typed later takes the same styles, also when the caption starts empty.
  FEditor.mergeCurrentCharFormat(format);
}

void TRichEditInplaceEditor::SetEditorAlignment(int alignment) {
  FEditor.SetAlignment(alignment);
  const Qt::Alignment flag = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  // The edit above just records the number; the paragraphs themselves are aligned here, with 1 as
  // right, 2 as centre and any other value as left.
  QTextCursor cursor(FEditor.document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(flag);
  cursor.mergeBlockFormat(format);
}

void TRichEditInplaceEditor::SetWordWrap(bool wordWrap) {
  FEditor.setLineWrapMode(wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEditInplaceEditor::SetRichTextFormat(std::string_view format) { FEditor.SetRichTextFormat(format); }

std::string TRichEditInplaceEditor::PlainText() const {
  return QString::fromStdU16String(FEditor.GetPlainText()).toStdString();
}

std::string TRichEditInplaceEditor::RichTextFormat() const { return FEditor.GetRichTextFormat(); }

void PrepareInplaceEditor(const TWebControl &control, TBravelRichEdit &editor, bool showBoundingRect) {
  TRichEditInplaceEditor binding(editor);
  control.PrepareInplaceEditor(binding, showBoundingRect);
}

} // namespace bravel::controls::gui
