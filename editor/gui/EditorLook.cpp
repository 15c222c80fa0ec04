// The editor settings put on the QScintilla controls.
#include "editor/gui/EditorLook.h"

#include "editor/gui/CodeMemo.h"
#include "editor/gui/HighlightLexer.h"
#include "editor/gui/Memo.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QColor>
#include <QFont>

namespace bravel::editor::gui {

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from the low byte, so 0x80C0FF gives
// (128, 192, 255); higher bits are ignored.
QColor ToColor(uint32_t rgb) { return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

} // namespace

QFont EditorFont(const TEasyEditSettings &settings) {
  // A temporary lexer without parser supplies the editor's own font. It is built once, and each
  // call changes a copy.
  static const QFont own = TBRHighlightLexer(nullptr, nullptr).defaultFont();
  QFont font = own;
  if (!settings.FontName.empty())
    font.setFamily(QString::fromStdString(settings.FontName));
  if (settings.FontSize > 0)
    font.setPointSize(settings.FontSize);
  return font;
}

void ApplyEditorSettings(TBRMemo &memo, const TEasyEditSettings &settings) {
  using Sci = QsciScintillaBase;
  memo.setTabWidth(settings.TabWidth());
  memo.setIndentationWidth(settings.BlockIndent);
  memo.setAutoIndent(settings.AutoIndent);
  memo.setTabIndents(settings.SmartTab);
  memo.setBackspaceUnindents(settings.BackUnindents);
  memo.setBraceMatching(settings.HighlightBrackets ? QsciScintilla::SloppyBraceMatch : QsciScintilla::NoBraceMatch);
  memo.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, settings.BeyondEol ? Sci::SCVS_USERACCESSIBLE : Sci::SCVS_NONE);
  const QFont font = EditorFont(settings);
  const QColor paper = ToColor(settings.EditorColor);
  // With neither name nor size set, the control's font is left alone. A control with a lexer gets
  // its fonts through the lexer's styles below.
  if (!settings.FontName.empty() || settings.FontSize > 0)
    memo.setFont(font);
  memo.setPaper(paper);
  // The line numbers take margin 0; the gutter with the breakpoint images
  // is margin 1.
  memo.setMarginType(0, QsciScintilla::NumberMargin);
  memo.setMarginLineNumbers(0, settings.LineNumbersVisible);
  // The text overload measures the string, which leaves room for five digits.
  memo.setMarginWidth(0, settings.LineNumbersVisible ? QStringLiteral("00000") : QString());
  if (!settings.LineNumbersVisible)
    memo.setMarginWidth(0, 0);
  memo.setMarginWidth(1, settings.PaintGutter ? settings.GutterWidth : 0);
  // DefaultColor is a marker, not a colour to convert: it selects the palette's button colour.
  if (settings.GutterColor != DefaultColor)
    memo.setMarginsBackgroundColor(ToColor(settings.GutterColor));
  else
    memo.setMarginsBackgroundColor(memo.palette().color(QPalette::Active, QPalette::Button));
  memo.setEdgeMode(settings.PaintMargin ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
  memo.setEdgeColumn(settings.MarginPos);
  memo.setEdgeColor(ToColor(settings.MarginColor));
  QsciLexer *lexer = memo.lexer();
  // Everything below sets highlighting styles, which a plain text control does not have.
  if (!lexer)
    return;
  const auto *code = dynamic_cast<const TBRCodeMemo *>(&memo);
  // Only a code view that is not a server view takes the alternate set; other controls use the
  // normal one.
  const std::vector<TEditorStyle> &styles = code && !code->IsServerView() ? settings.AlternateStyles : settings.Styles;
  lexer->setDefaultFont(font);
  lexer->setDefaultPaper(paper);
  // The index is the style number the lexer paints with, that is, the THighlightClass value, so
  // the settings must list styles in that order. With SyntaxPaint off, each index takes the first
  // style without bold, italic or underline, and the text looks uniform.
  for (size_t i = 0; i < styles.size(); ++i) {
    const TEditorStyle &style = settings.SyntaxPaint ? styles[i] : styles.front();
    QFont styleFont = font;
    styleFont.setBold(settings.SyntaxPaint && style.Bold);
    styleFont.setItalic(settings.SyntaxPaint && style.Italic);
    styleFont.setUnderline(settings.SyntaxPaint && style.UnderLine);
    lexer->setFont(styleFont, int(i));
    // A style that follows the editor takes its text colour from style 0 and its background from
    // the editor's paper.
    lexer->setColor(style.UseEditorFont ? ToColor(styles.front().ForeColor) : ToColor(style.ForeColor), int(i));
    lexer->setPaper(style.UseEditorColor ? paper : ToColor(style.BackColor), int(i));
  }
}

void ApplyEditorSettingsToViews() {
  // Covers hidden widgets too; controls created later are not reached and need ApplyEditorSettings
  // themselves.
  for (QWidget *widget : QApplication::allWidgets())
    if (auto *memo = dynamic_cast<TBRMemo *>(widget); memo && memo->AcceptGlobalLook())
      ApplyEditorSettings(*memo, EditorSettings());
}

} // namespace bravel::editor::gui
