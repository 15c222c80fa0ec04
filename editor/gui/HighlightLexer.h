// The QScintilla lexer over one of the editor's highlighting parsers; the
// scanner state at each line end is kept as Scintilla's line state, so an
// edit restyles from its line on, and only while states change.
#pragma once

#include "editor/HighlightParser.h"

#include <Qsci/qscilexercustom.h>

#include <memory>

namespace bravel::editor::gui {

// Owned by the control it colours. Main thread only.
class TBRHighlightLexer : public QsciLexerCustom {
public:
  // The source adds the fold regions of its parse (may be nullptr).
  TBRHighlightLexer(std::shared_ptr<const THighlightParser> parser, QObject *owner,
                    const class TBRMemoSource *source = nullptr);

  const char *language() const override;
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  void styleText(int start, int end) override;

private:
  std::shared_ptr<const THighlightParser> FParser;
  std::vector<TTokenRun> FRuns;
  const TBRMemoSource *FSource;
};

} // namespace bravel::editor::gui
