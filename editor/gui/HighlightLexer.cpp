// Styling of the editor's text by the highlighting parsers.
#include "editor/gui/HighlightLexer.h"

#include "editor/gui/Memo.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

#include <algorithm>

namespace bravel::editor::gui {

// The parser may be null, as EditorFont passes it; styleText then does nothing. The source is
// optional and kept as a plain pointer, not owned.
TBRHighlightLexer::TBRHighlightLexer(std::shared_ptr<const THighlightParser> parser, QObject *owner,
                                     const TBRMemoSource *source)
    : QsciLexerCustom(owner), FParser(std::move(parser)), FSource(source) {}

const char *TBRHighlightLexer::language() const {
  // The result is used as a C string, so the name must be zero-terminated text that outlives this
  // call.
  return FParser ? LanguageName(FParser->Language()).data() : "";
}

QString TBRHighlightLexer::description(int style) const {
  static const char *const Names[] = {"Default", "String", "Comment", "Identifier", "Integer",
                                      "Real number", "Reserved word", "Symbol", "Directive",
                                      "Assembler", "Documentation comment"};
  // The names are indexed by THighlightClass value, so their order must follow the enum.
  // QScintilla takes an empty description to mean that the style does not exist.
  return style >= 0 && style <= int(THighlightClass::DocComment) ? QString(Names[style]) : QString();
}

QColor TBRHighlightLexer::defaultColor(int style) const {
  switch (THighlightClass(style)) {
  case THighlightClass::String:
    return QColor(0x80, 0, 0x80);
  case THighlightClass::Comment:
    return QColor(0, 0x80, 0);
  case THighlightClass::Integer:
  case THighlightClass::Real:
    return QColor(0, 0, 0xC0);
  case THighlightClass::Reserved:
    return QColor(0, 0, 0x80);
  case THighlightClass::AsmDirective:
    return QColor(0x80, 0x40, 0);
  case THighlightClass::AsmText:
    return QColor(0x80, 0, 0);
  case THighlightClass::DocComment:
    return QColor(0, 0x60, 0x80);
  case THighlightClass::None:
  case THighlightClass::Identifier:
  case THighlightClass::Symbol:
    break;
  }
  return Qt::black;
}

// Restyles whole lines from the one holding start to the one holding end, because the parser scans
// by line and resumes from the state stored on the line before.
void TBRHighlightLexer::styleText(int start, int end) {
  QsciScintilla *e = editor();
  if (!e || !FParser)
    return;
  using Sci = QsciScintillaBase;
  int line = int(e->SendScintilla(Sci::SCI_LINEFROMPOSITION, start));
  const int lastLine = int(e->SendScintilla(Sci::SCI_LINEFROMPOSITION, end));
  // A line state holds the scanner state in its low 16 bits and the region
  // depth after the line above them.
  const int before = line > 0 ? int(e->SendScintilla(Sci::SCI_GETLINESTATE, line - 1)) : 0;
  // Undoes the packing at the end of the loop: state 2 at depth 3 is stored as 3 * 65536 + 2 =
  // 196610.
  int state = before & 0xFFFF;
  int depth = before >> 16;
  startStyling(e->SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
  QByteArray bytes;
  for (; line <= lastLine; ++line) {
    const int length = int(e->SendScintilla(Sci::SCI_LINELENGTH, line));
    // SCI_GETLINE adds no terminating zero, so the text is always used with its length.
    bytes.resize(length + 1);
    e->SendScintilla(Sci::SCI_GETLINE, line, bytes.data());
    int textLength = length;
    // The parser gets the line without its line break; those bytes are given style 0 after the
    // runs.
    while (textLength > 0 && (bytes[textLength - 1] == '\n' || bytes[textLength - 1] == '\r'))
      --textLength;
    FRuns.clear();
    state = FParser->ScanLine(std::string_view(bytes.constData(), size_t(textLength)), state, FRuns);
    int pos = 0;
    for (const TTokenRun &run : FRuns) {
      // setStyling advances by a byte count, so gaps must be filled or later runs would shift. A
      // run at 4 of length 3 paints 4 bytes plain, then 3 in its class, and pos becomes 7.
      if (int(run.Start) > pos)
        setStyling(int(run.Start) - pos, 0);
      setStyling(int(run.Length), int(run.Class));
      pos = int(run.Start + run.Length);
    }
    if (length > pos)
      setStyling(length - pos, 0);
    // Region starts fold; a closing line still belongs to its region.
    const int delta = RegionDelta(FParser->Language(),
                                  std::string_view(bytes.constData(), size_t(textLength)));
    // Uses the depth before this line's delta, which keeps a closing line inside its region. The
    // source's own fold depth is added here but not carried on to the next line.
    int level = Sci::SC_FOLDLEVELBASE + depth + (FSource ? FSource->FoldDepth(line) : 0);
    if (delta > 0 || (FSource && FSource->FoldStart(line)))
      level |= Sci::SC_FOLDLEVELHEADERFLAG;
    e->SendScintilla(Sci::SCI_SETFOLDLEVEL, line, long(level));
    // A stray closing line cannot take the depth below 0.
    depth = std::max(0, depth + delta);
    // The cap keeps the shifted depth within a positive int; a depth of 0x8000 would reach the
    // sign bit and be read back as negative.
    e->SendScintilla(Sci::SCI_SETLINESTATE, line, long(state | (std::min(depth, 0x7FFF) << 16)));
  }
}

} // namespace bravel::editor::gui
