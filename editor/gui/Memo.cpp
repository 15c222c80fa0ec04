// The source editor control and its shared text source.
#include "editor/gui/Memo.h"

#include "editor/gui/EditorLook.h"
#include "editor/gui/HighlightLexer.h"

#include <Qsci/qscidocument.h>

#include <algorithm>

namespace bravel::editor::gui {

namespace {

using Sci = QsciScintillaBase;

// The order must follow TMemoLineStyle, because LineStyleName() indexes with the enum value. One
// name too many fails to compile, while a style added without a name leaves a null entry.
constexpr const char *LineStyleNames[LineStyleCount] = {
    "Break Point",     "Error line",   "Disabled Break Point", "Invalid Break Point",
    "Execution Point", "Marked Block", "Search Match"};

// The execution point is left out of these two lists, so ClearBreakpointMarks() keeps its arrow
// and colour on the line.
constexpr int BreakpointImages[] = {MarkInvalidBreakpoint, MarkEnabledBreakpoint,
                                    MarkDisabledBreakpoint};
constexpr int BreakpointStyles[] = {LineStyleBreakPoint, LineStyleDisabledBreakPoint,
                                    LineStyleInvalidBreakPoint};

// The typed parameters select the integer overload of SendScintilla; a bare 0 could also match an
// overload that takes pointers.
long Send(const QsciScintilla &e, unsigned int message, unsigned long w = 0, long l = 0) {
  return e.SendScintilla(message, w, l);
}

// Positions are byte offsets into UTF-8 text, so a column added to a line start counts bytes, not
// characters.
int LineStart(const QsciScintilla &e, int line) { return int(Send(e, Sci::SCI_POSITIONFROMLINE, line)); }
int LineOf(const QsciScintilla &e, int position) { return int(Send(e, Sci::SCI_LINEFROMPOSITION, position)); }

} // namespace

const char *LineStyleName(int index) {
  return index >= 0 && index < LineStyleCount ? LineStyleNames[index] : "";
}

// The whole byte is compared, so an extra modifier disables the action: left alone is 8 and
// toggles, Ctrl+left is 4 + 8 = 12, but Shift+left is 9 and does nothing.
TGutterAction GutterActionFor(uint8_t shiftAndButton) {
  if (shiftAndButton == 8)
    return TGutterAction::ToggleBreakpoint;
  if (shiftAndButton == 12)
    return TGutterAction::ShowCounterpart;
  return TGutterAction::None;
}

uint8_t ShiftAndButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  uint8_t value = 0;
  if (modifiers & Qt::ShiftModifier)
    value |= 1;
  if (modifiers & Qt::AltModifier)
    value |= 2;
  if (modifiers & Qt::ControlModifier)
    value |= 4;
  if (button == Qt::LeftButton)
    value |= 8;
  else if (button == Qt::RightButton)
    value |= 16;
  else if (button == Qt::MiddleButton)
    value |= 32;
  return value;
}

// --- TBRMemoSource ---------------------------------------------------------

TBRMemoSource::TBRMemoSource(QObject *owner, TDomainProvider domain, TFileNameProvider fileName)
    : QObject(owner), FDomain(std::move(domain)), FFileName(std::move(fileName)),
      FHolder(std::make_unique<QsciScintilla>()) {
  FHolder->setUtf8(true);
  // Words end at blanks, control characters and the editor's delimiters.
  std::string wordChars;
  for (int c = 33; c < 256; ++c)
    if (!IsEditorWordDelimiter((unsigned char)c))
      wordChars += char(c);
  FHolder->SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, wordChars.c_str());
  // The holder shows the same document as the views, so it reports an edit made in whichever view,
  // and reports it once. Modified() therefore needs no connection to the views.
  QObject::connect(FHolder.get(), &QsciScintillaBase::SCN_MODIFIED, this,
                   [this](int position, int type, const char *, int length, int linesAdded, int,
                          int, int, int, int) { Modified(position, type, length, linesAdded); });
}

TBRMemoSource::~TBRMemoSource() {
  // Iterates over a copy, because DetachSource() comes back through RemoveView() and erases the
  // view from FViews during the loop.
  std::vector<TBRMemo *> views = FViews;
  for (TBRMemo *view : views)
    view->DetachSource();
}

std::string TBRMemoSource::Text() const { return FHolder->text().toStdString(); }

// The replacement passes through Modified() like other edits, so change handlers run. Emptying the
// undo buffer keeps Undo() from bringing the former text back, and the save point makes Modified()
// return false.
void TBRMemoSource::SetText(const std::string &text) {
  FHolder->setText(QString::fromStdString(text));
  FHolder->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  FHolder->SendScintilla(Sci::SCI_SETSAVEPOINT);
}

int TBRMemoSource::LineCount() const { return FHolder->lines(); }

std::string TBRMemoSource::LineText(int line) const {
  // QScintilla returns the line with its line end, so "abc\r\n" is cut back to "abc" here.
  std::string text = FHolder->text(line).toStdString();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// Each view gets a lexer of its own, with the view as owner; a null parser takes the lexer away.
// The editor settings are applied after setLexer(), which installs the lexer's own styles.
void TBRMemoSource::SetHighlightParser(std::shared_ptr<const THighlightParser> parser) {
  FParser = std::move(parser);
  for (TBRMemo *view : FViews) {
    view->setLexer(FParser ? new TBRHighlightLexer(FParser, view, this) : nullptr);
    if (view->AcceptGlobalLook())
      ApplyEditorSettings(*view, EditorSettings());
  }
}

void TBRMemoSource::SetFoldRegions(const std::vector<std::pair<int, int>> &regions) {
  const size_t count = size_t(std::max(LineCount(), 0));
  FFoldDepth.assign(count, 0);
  FFoldStart.assign(count, false);
  for (const auto &[first, last] : regions) {
    // Regions of a single line, reversed ones and ones that reach past the current text are
    // skipped; the last check also keeps the indexing below in range.
    if (first < 0 || first >= last || size_t(last) >= count)
      continue;
    FFoldStart[size_t(first)] = true;
    for (int line = first + 1; line <= last; ++line)
      ++FFoldDepth[size_t(line)];
  }
  // The text has not changed, so Scintilla would not restyle by itself. A view without a lexer
  // fails the cast and is passed over.
  for (TBRMemo *view : FViews)
    if (auto *lexer = dynamic_cast<TBRHighlightLexer *>(view->lexer()))
      lexer->styleText(0, view->length());
}

void TBRMemoSource::BeginUpdate() {
  if (FUpdateDepth++ == 0) {
    // FTemporaryLine is a plain line number that Modified() does not move, so the style is taken
    // off before the edits can shift the lines.
    SetTemporaryLineStyle(-1, -1);
    FHolder->beginUndoAction();
  }
}

void TBRMemoSource::EndUpdate() {
  // Nested pairs count as one: the outermost EndUpdate() closes the undo action, and a call
  // without a matching BeginUpdate() is ignored.
  if (FUpdateDepth > 0 && --FUpdateDepth == 0)
    FHolder->endUndoAction();
}

// The column is a byte offset that is not checked against the line's length, so it must lie within
// the line. The text is passed null-terminated and ends at its first null character.
void TBRMemoSource::InsertText(int line, int column, const std::string &text) {
  FHolder->SendScintilla(Sci::SCI_INSERTTEXT, LineStart(*FHolder, line) + column, text.c_str());
}

void TBRMemoSource::DeleteText(int line, int column, int endLine, int endColumn) {
  int start = LineStart(*FHolder, line) + column;
  int end = LineStart(*FHolder, endLine) + endColumn;
  // An empty or reversed range is ignored. In "ab\ncd", deleting from (0, 1) to (1, 1) gives start
  // 1 and end 4 and leaves "ad".
  if (end > start)
    Send(*FHolder, Sci::SCI_DELETERANGE, start, end - start);
}

bool TBRMemoSource::Undo() {
  if (!FHolder->isUndoAvailable())
    return false;
  FHolder->undo();
  return true;
}

void TBRMemoSource::SetSavePoint() { Send(*FHolder, Sci::SCI_SETSAVEPOINT); }
bool TBRMemoSource::Modified() const { return FHolder->isModified(); }

// Scintilla returns the line's markers as a bit mask, with bit n standing for marker number n.
bool TBRMemoSource::HasLineMark(int line, int image) const {
  return (unsigned(Send(*FHolder, Sci::SCI_MARKERGET, line)) & (1u << image)) != 0;
}

// Scintilla keeps each added marker as a separate instance and deletes one at a time. The
// HasLineMark() test before adding keeps one instance, so a single delete is enough to remove it.
void TBRMemoSource::SetLineMark(int line, int image, bool on) {
  if (line < 0 || line >= LineCount())
    return;
  if (!on) {
    Send(*FHolder, Sci::SCI_MARKERDELETE, line, image);
    return;
  }
  // Straight to the document: the holder defines no marker symbols.
  if (!HasLineMark(line, image))
    Send(*FHolder, Sci::SCI_MARKERADD, line, image);
}

// Styles and images are both Scintilla markers in one number space, 0 to 6 for styles and 10 to 13
// for images, so the mark methods serve both.
bool TBRMemoSource::HasLineStyle(int line, int style) const { return HasLineMark(line, style); }
void TBRMemoSource::SetLineStyle(int line, int style, bool on) { SetLineMark(line, style, on); }

std::vector<int> TBRMemoSource::LinesWithMark(int imageOrStyle) const {
  std::vector<int> lines;
  // SCI_MARKERNEXT returns the given line itself when it matches and -1 when no line is left, so
  // the search must resume at line + 1 or it would not advance.
  for (int line = int(Send(*FHolder, Sci::SCI_MARKERNEXT, 0, 1L << imageOrStyle)); line >= 0;
       line = int(Send(*FHolder, Sci::SCI_MARKERNEXT, line + 1, 1L << imageOrStyle)))
    lines.push_back(line);
  return lines;
}

void TBRMemoSource::ClearBreakpointMarks(int line) {
  for (int image : BreakpointImages)
    SetLineMark(line, image, false);
  for (int style : BreakpointStyles)
    SetLineStyle(line, style, false);
}

void TBRMemoSource::AddBreakpointAt(int line, bool enabled, bool temporary) {
  if (GetDebugDomain() == DomainNone || line < 0 || line >= LineCount())
    return;
  if (temporary) {
    // Run to cursor: known to the source, never shown.
    FTemporaryBreakpoints.emplace_back(line, enabled);
    return;
  }
  // Old marks go first, so a line that changes from disabled to enabled does not carry both
  // images.
  ClearBreakpointMarks(line);
  SetLineMark(line, enabled ? MarkEnabledBreakpoint : MarkDisabledBreakpoint, true);
  SetLineStyle(line, enabled ? LineStyleBreakPoint : LineStyleDisabledBreakPoint, true);
}

void TBRMemoSource::RemoveBreakpointAt(int line) {
  if (GetDebugDomain() == DomainNone)
    return;
  ClearBreakpointMarks(line);
  // Erases each entry for the line, since AddBreakpointAt() does not look for an earlier temporary
  // breakpoint there.
  std::erase_if(FTemporaryBreakpoints, [line](const auto &b) { return b.first == line; });
}

// Marks are looked at before the temporary list, so a marked breakpoint decides the enabled state
// when a line has both. The output is set to false first and is defined even when nothing is
// found.
bool TBRMemoSource::FindBreakpointAt(int line, bool &enabled) const {
  enabled = false;
  if (GetDebugDomain() == DomainNone)
    return false;
  // An invalid breakpoint also counts as enabled.
  if (HasLineMark(line, MarkEnabledBreakpoint) || HasLineMark(line, MarkInvalidBreakpoint)) {
    enabled = true;
    return true;
  }
  if (HasLineMark(line, MarkDisabledBreakpoint))
    return true;
  for (const auto &[l, e] : FTemporaryBreakpoints)
    if (l == line) {
      enabled = e;
      return true;
    }
  return false;
}

// A breakpoint of whatever kind is removed, a disabled one included; it is not switched back on. A
// new one starts enabled and visible.
void TBRMemoSource::ToggleBreakpoint(int line) {
  bool enabled;
  if (FindBreakpointAt(line, enabled))
    RemoveBreakpointAt(line);
  else
    AddBreakpointAt(line, true, false);
}

// Called after a temporary style is taken off. If that style was the breakpoint's own, such as
// LineStyleBreakPoint, removing it also took the breakpoint's colour, which is put back here.
void TBRMemoSource::ReapplyLineMarks(int line) {
  if (GetDebugDomain() == DomainNone)
    return;
  bool enabled;
  if (!FindBreakpointAt(line, enabled))
    return;
  SetLineMark(line, enabled ? MarkEnabledBreakpoint : MarkDisabledBreakpoint, true);
  SetLineStyle(line, enabled ? LineStyleBreakPoint : LineStyleDisabledBreakPoint, true);
}

void TBRMemoSource::SetTemporaryLineStyle(int line, int style) {
  // The former style must go before the new one is recorded, because the two fields hold one line
  // and style at a time.
  if (FTemporaryLine >= 0) {
    SetLineStyle(FTemporaryLine, FTemporaryStyle, false);
    ReapplyLineMarks(FTemporaryLine);
  }
  FTemporaryLine = -1;
  FTemporaryStyle = -1;
  if (line < 0 || style < 0)
    return;
  FTemporaryLine = line;
  FTemporaryStyle = style;
  SetLineStyle(line, style, true);
}

void TBRMemoSource::SelectInViews(int line, int column, int endLine, int endColumn) {
  for (TBRMemo *view : FViews)
    view->setSelection(line, column, endLine, endColumn);
}

// Ids count up from 1 and are not reused, so an id kept after its removal cannot hit a later
// handler.
int TBRMemoSource::AddChangeHandler(TChangeHandler handler) {
  FChangeHandlers.emplace_back(FNextHandlerId, std::move(handler));
  return FNextHandlerId++;
}

void TBRMemoSource::RemoveChangeHandler(int id) {
  std::erase_if(FChangeHandlers, [id](const auto &h) { return h.first == id; });
}

void TBRMemoSource::ShowCounterpart(int line) {
  if (GetDebugDomain() == DomainNone || !FCounterpartHandler)
    return;
  FCounterpartHandler(*this, line);
}

QsciDocument TBRMemoSource::Document() const { return FHolder->document(); }

void TBRMemoSource::AddView(TBRMemo *view) {
  // A view listed twice would be restyled and moved twice.
  if (std::find(FViews.begin(), FViews.end(), view) == FViews.end())
    FViews.push_back(view);
}

void TBRMemoSource::RemoveView(TBRMemo *view) {
  std::erase(FViews, view);
  // Clears the main view too, so MainView() does not point to a control that has left or is being
  // destroyed.
  if (FMainView == view)
    FMainView = nullptr;
}

void TBRMemoSource::Modified(int position, int type, int length, int linesAdded) {
  const QsciScintilla &e = *FHolder;
  // This notice comes while the text is still there, the last moment at which the doomed lines can
  // be worked out from positions.
  if (type & Sci::SC_MOD_BEFOREDELETE) {
    // Whole lines: the deletion starts and ends at line starts.
    int first = LineOf(e, position);
    int last = LineOf(e, position + length);
    if (position == LineStart(e, first) && position + length == LineStart(e, last) && last > first) {
      for (int line = first; line < last; ++line)
        RemoveBreakpointAt(line);
      if (FLinesDeletedHandler)
        FLinesDeletedHandler(*this, first, last - first);
    }
    return;
  }
  // Marker and style changes raise this signal as well. Returning here keeps SetLineMark() and
  // restyling from reaching the change handlers as if the text had changed.
  if (!(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
    return;
  if (linesAdded != 0) {
    // Temporary breakpoints have no marks to carry them: move them here.
    int caret = (type & Sci::SC_MOD_INSERTTEXT) ? position + length : position;
    int caretLine = LineOf(e, caret);
    int caretColumn = caret - LineStart(e, caretLine);
    for (auto &b : FTemporaryBreakpoints)
      if (b.first > caretLine || (b.first == caretLine && caretColumn == 0))
        b.first += linesAdded;
    if (FLineCountHandler)
      FLineCountHandler(*this, caretLine, caretColumn, linesAdded);
  }
  // Runs over a copy, so a handler may add or remove handlers meanwhile. One removed during the
  // round is still called in it.
  for (auto &[id, handler] : std::vector(FChangeHandlers))
    handler(*this, type);
}

// --- TBRMemo ----------------------------------------------------------------

namespace {
// One handler for all controls, created at first use; it stays empty until
// SetGlobalSearchHandler() is called.
std::function<void(const TEditorSearchSettings &)> &GlobalSearchHandler() {
  static std::function<void(const TEditorSearchSettings &)> handler;
  return handler;
}
} // namespace

void TBRMemo::SetGlobalSearchHandler(std::function<void(const TEditorSearchSettings &)> handler) {
  GlobalSearchHandler() = std::move(handler);
}

TBRMemo::TBRMemo(QWidget *parent, bool acceptGlobalLook)
    : QsciScintilla(parent), FAcceptGlobalLook(acceptGlobalLook) {
  setUtf8(true);
  setFrameStyle(QFrame::NoFrame);
  setPaper(Qt::white);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SendScintilla(SCI_SETSCROLLWIDTH, 1024);
  setMarginType(1, SymbolMargin);
  // Without sensitivity the margin sends no click signals, and the two connections below would
  // stay silent.
  setMarginSensitivity(1, true);
  setMarginWidth(1, 16);
  // Folding gets margin 2, apart from the symbol margin 1, so a click on a fold box does not
  // toggle a breakpoint.
  setFolding(BoxedTreeFoldStyle, 2);
  DefineLineStylesAndMarks();
  if (FAcceptGlobalLook)
    ApplyEditorSettings(*this, EditorSettings());
  connect(this, &QsciScintilla::marginClicked, this,
          [this](int, int line, Qt::KeyboardModifiers state) {
            GutterClick(line, ShiftAndButton(Qt::LeftButton, state));
          });
  // Right clicks carry the button bit 16, which GutterActionFor() maps to no action.
  connect(this, &QsciScintilla::marginRightClicked, this,
          [this](int, int line, Qt::KeyboardModifiers state) {
            GutterClick(line, ShiftAndButton(Qt::RightButton, state));
          });
}

TBRMemo::~TBRMemo() {
  // A source that was destroyed first has already detached this control, so FSource is null then.
  if (FSource)
    FSource->RemoveView(this);
}

void TBRMemo::DefineLineStylesAndMarks() {
  struct TStyle {
    QColor Text, Back;
  };
  const QColor window = palette().color(QPalette::Window);
  const TStyle styles[LineStyleCount] = {
      {window, Qt::red},      {window, QColor(0x80, 0, 0)}, {Qt::red, Qt::green},
      {window, QColor(0, 0x80, 0)}, {window, Qt::red},      {Qt::white, QColor(0, 0, 0x80)},
      {Qt::green, Qt::black}};
  // The style index is also the marker number, so the rows of styles must keep the order of
  // TMemoLineStyle.
  for (int i = 0; i < LineStyleCount; ++i) {
    markerDefine(Background, i);
    setMarkerForegroundColor(styles[i].Text, i);
    setMarkerBackgroundColor(styles[i].Back, i);
  }
  struct TImage {
    int Number;
    MarkerSymbol Symbol;
    QColor Colour;
  };
  const TImage images[] = {{MarkEnabledBreakpoint, Circle, Qt::red},
                           {MarkExecutionPoint, RightArrow, Qt::blue},
                           {MarkDisabledBreakpoint, Circle, Qt::gray},
                           {MarkInvalidBreakpoint, Circle, QColor(0, 0x80, 0)}};
  for (const TImage &image : images) {
    markerDefine(image.Symbol, image.Number);
    setMarkerBackgroundColor(image.Colour, image.Number);
  }
  // Only the images show in the gutter; the styles colour the line.
  setMarginMarkerMask(1, (1 << MarkEnabledBreakpoint) | (1 << MarkExecutionPoint) |
                             (1 << MarkDisabledBreakpoint) | (1 << MarkInvalidBreakpoint));
}

// Leaves the old source before joining the new one, so a control is in one view list at a time.
// The same source again is a no-op, which keeps the lexer and document.
void TBRMemo::SetSource(TBRMemoSource *source) {
  if (FSource == source)
    return;
  if (FSource)
    FSource->RemoveView(this);
  FSource = source;
  if (!source) {
    // A fresh empty document replaces the shared one, so the control stops showing and editing the
    // source's text.
    setDocument(QsciDocument());
    return;
  }
  setDocument(source->Document());
  if (source->FParser)
    setLexer(new TBRHighlightLexer(source->FParser, this, source));
  source->AddView(this);
  if (FAcceptGlobalLook)
    ApplyEditorSettings(*this, EditorSettings());
}

void TBRMemo::GutterClick(int line, uint8_t shiftAndButton) {
  if (!FSource)
    return;
  switch (GutterActionFor(shiftAndButton)) {
  case TGutterAction::None:
    return;
  case TGutterAction::ToggleBreakpoint:
    FSource->ToggleBreakpoint(line);
    return;
  case TGutterAction::ShowCounterpart:
    FSource->ShowCounterpart(line);
    return;
  }
}

// Takes the name at the column with its qualifiers to the left, but nothing after the next dot. In
// "Foo.Bar.Baz", column 6 is in "Bar" and gives "Foo.Bar". The two stop lists differ just in the
// dot, which stops the scan to the right and not to the left.
void TBRMemo::GetExpressionAt(int line, int column, int &startColumn, int &startLine,
                              std::string &text) const {
  startColumn = -1;
  startLine = -1;
  text.clear();
  if (!FSource)
    return;
  static constexpr std::string_view Stops = "/{}+-*():=,;><$#^@&~|%' .";
  static constexpr std::string_view LeftStops = "/{}+-*():=,;><$#^@&~|%' ";
  const std::string lineText = FSource->LineText(line);
  if (column < 1)
    column = 1;
  // Columns count from 1 here: the character at column c is lineText[c - 1].
  size_t at = size_t(column - 1);
  // The length test must come first, as it guards the index. Past the line's end or on a stop
  // character the outputs stay at -1 and empty.
  if (at >= lineText.size() || Stops.find(lineText[at]) != std::string_view::npos)
    return;
  size_t begin = at;
  while (begin > 0 && LeftStops.find(lineText[begin - 1]) == std::string_view::npos)
    --begin;
  size_t end = at;
  while (end < lineText.size() && Stops.find(lineText[end]) == std::string_view::npos)
    ++end;
  std::string expression = lineText.substr(begin, end - begin);
  // The returned column counts from 0, unlike the column passed in.
  startColumn = int(begin);
  startLine = line;
  // A range such as "1..10" is no expression: the start is still reported, but the text stays
  // empty.
  if (expression.find("..") == std::string::npos)
    text = std::move(expression);
}

int TBRMemo::Search(const TEditorSearchSettings &settings, bool replace) {
  if (settings.Scope >= 2) {
    if (GlobalSearchHandler())
      GlobalSearchHandler()(settings);
    return 0;
  }
  TTextSearch search(settings);
  // The UTF-8 bytes of this string match Scintilla's positions one to one, so match offsets can be
  // sent to the control unchanged.
  std::string text = FSource ? FSource->Text() : this->text().toStdString();
  size_t rangeStart = 0, rangeEnd = text.size();
  // Without a selection, scope 1 falls back to the whole text.
  if (settings.Scope == 1 && hasSelectedText()) {
    rangeStart = size_t(SendScintilla(SCI_GETSELECTIONSTART));
    rangeEnd = size_t(SendScintilla(SCI_GETSELECTIONEND));
  }
  if (replace && settings.ReplaceAll) {
    const std::vector<TTextMatch> matches = search.FindAll(text, rangeStart, rangeEnd);
    if (matches.empty())
      return 0;
    // One undoable step that replaces each match alone, the last first, so
    // the lines in between keep their marks and the caret its text.
    beginUndoAction();
    // Going backwards also keeps the offsets valid: they were taken from the old text, and a
    // replacement that changes the length moves only what follows it.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
      const std::string replacement = search.Replacement(text, *match);
      SendScintilla(SCI_SETTARGETRANGE, match->Start, match->Start + match->Length);
      SendScintilla(SCI_REPLACETARGET, replacement.size(), replacement.c_str());
    }
    endUndoAction();
    return int(matches.size());
  }
  size_t caret = size_t(SendScintilla(SCI_GETCURRENTPOS));
  // Origin 1 starts at the edge the search moves away from: the end of the range when Direction is
  // 1 (backward), else its start.
  size_t from = settings.Origin == 1 ? (settings.Direction == 1 ? rangeEnd : rangeStart) : caret;
  TTextMatch match;
  if (!search.FindNext(text, from, rangeStart, rangeEnd, match))
    return 0;
  if (replace) {
    std::string replacement = search.Replacement(text, match);
    SendScintilla(SCI_SETTARGETRANGE, match.Start, match.Start + match.Length);
    SendScintilla(SCI_REPLACETARGET, replacement.size(), replacement.c_str());
    // The selection below must cover the replacement, whose length can differ from the match's.
    match.Length = replacement.size();
  }
  // The second argument is the caret, placed on the far side in the search direction so that a
  // repeated search moves on. A match at 10 of length 3 leaves the caret at 13 going forward and
  // at 10 going backward.
  SendScintilla(SCI_SETSEL, match.Start + (settings.Direction == 1 ? match.Length : 0),
                match.Start + (settings.Direction == 1 ? 0 : match.Length));
  return 1;
}

void TBRMemo::GotoPosition(int line, int column, bool centre) {
  int first = firstVisibleLine();
  int visible = int(SendScintilla(SCI_LINESONSCREEN));
  // Must be worked out before the caret moves, because ensureCursorVisible() may scroll the line
  // into view.
  bool wasVisible = line >= first && line < first + visible;
  setCursorPosition(line, column);
  ensureCursorVisible();
  if (centre || !wasVisible)
    setFirstVisibleLine(std::max(0, line - visible / 2));
}

void TBRMemo::GotoLineNumber(int64_t number) {
  GotoPosition(int(ClampGotoLine(number, size_t(lines()))), 0, true);
}

void GotoSourcePosition(TBRMemoSource &source, int line, int column, bool allViews, bool centre) {
  if (source.Views().empty())
    return;
  // Without a main view all views move, so the request is not lost.
  if (allViews || !source.MainView()) {
    for (TBRMemo *view : source.Views())
      view->GotoPosition(line, column, centre);
    return;
  }
  source.MainView()->GotoPosition(line, column, centre);
}

} // namespace bravel::editor::gui
