// The code view's editor control: completion triggers, declarations,
// references and smart tags.
#include "editor/gui/CodeMemo.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>

namespace bravel::editor::gui {

namespace {

using Sci = QsciScintillaBase;

// Indicators: the highlighted references and the Ctrl-hover link.
constexpr int ReferenceIndicator = 8;
// A number of its own lets the link be cleared without touching the highlighted references.
constexpr int LinkIndicator = 9;

// One log shared by all the editors, created on first use; SetRequestLog assigns through the
// returned reference.
std::function<void(int)> &RequestLog() {
  static std::function<void(int)> log;
  return log;
}

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool IsWordChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

bool SameTextNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

} // namespace

// ---- TSmartTagList ----

void TSmartTagList::Add(TSmartTag tag) {
  auto before = [](const TSmartTag &a, const TSmartTag &b) {
    return a.Start.Line != b.Start.Line ? a.Start.Line < b.Start.Line : a.Start.Column < b.Start.Column;
  };
  // Keeps the list sorted by start. A tag with the same start as others goes behind them, so Find
  // prefers the one added first.
  FItems.insert(std::upper_bound(FItems.begin(), FItems.end(), tag, before), std::move(tag));
}

// Both ends belong to the tag, so a caret just behind its last character still finds it: a tag
// from column 4 to 9 is hit at 9 but not at 10. The result points into the list and must not be
// used after the list changes.
const TSmartTag *TSmartTagList::Find(TTextPos pos) const {
  for (const TSmartTag &tag : FItems) {
    const bool afterStart = pos.Line > tag.Start.Line || (pos.Line == tag.Start.Line && pos.Column >= tag.Start.Column);
    const bool beforeEnd = pos.Line < tag.End.Line || (pos.Line == tag.End.Line && pos.Column <= tag.End.Column);
    if (afterStart && beforeEnd)
      return &tag;
  }
  return nullptr;
}

// ---- TBRCodeMemoSource ----

int TBRCodeMemoSource::GetTokenAt(int line, int column, int &start, int &end) const {
  // Where there is no token the result is 0 with an empty range at the column. This also covers a
  // column at the line's end or below 0, so callers may pass a caret column minus one.
  start = end = column;
  if (!FCodeParser || line < 0 || line >= LineCount())
    return 0;
  const std::string text = LineText(line);
  if (column < 0 || column >= int(text.size()))
    return 0;
  // The scanner state at the line's start.
  int state = StateNormal;
  std::vector<TTokenRun> runs;
  // A line's tokens depend on what earlier lines left open, so scanning starts at the top of the
  // text and the cost grows with the line number.
  for (int y = 0; y < line; ++y) {
    runs.clear();
    state = FCodeParser->ScanLine(LineText(y), state, runs);
  }
  runs.clear();
  FCodeParser->ScanLine(text, state, runs);
  for (const TTokenRun &run : runs)
    if (column >= int(run.Start) && column < int(run.Start + run.Length)) {
      start = int(run.Start);
      end = int(run.Start + run.Length);
      return int(run.Class);
    }
  return 0;
}

// Decides by the token that starts at or spans the column. Comments offer nothing, and inside
// strings only parameter hints are allowed.
bool TBRCodeMemoSource::CompletionOffered(int line, int column, bool parameterHints) const {
  int start = 0, end = 0;
  switch (THighlightClass(GetTokenAt(line, column, start, end))) {
  case THighlightClass::Comment:
  case THighlightClass::DocComment:
    return false;
  case THighlightClass::String:
    return parameterHints;
  case THighlightClass::None:
  case THighlightClass::Identifier:
  case THighlightClass::Integer:
  case THighlightClass::Real:
  case THighlightClass::Reserved:
  case THighlightClass::Symbol:
  case THighlightClass::AsmDirective:
  case THighlightClass::AsmText:
    break;
  }
  return true;
}

// ---- TBRCodeMemo ----

TBRCodeMemo::TBRCodeMemo(QWidget *parent, bool serverView) : TBRMemo(parent, true), FServerView(serverView) {
  SendScintilla(SCI_INDICSETSTYLE, ReferenceIndicator, INDIC_ROUNDBOX);
  SendScintilla(SCI_INDICSETFORE, ReferenceIndicator, 0x808080);
  SendScintilla(SCI_INDICSETSTYLE, LinkIndicator, INDIC_PLAIN);
  // Scintilla colours have blue in the high byte, so this is a blue.
  SendScintilla(SCI_INDICSETFORE, LinkIndicator, 0xC00000);
  // A child of the viewport, because ShowSmartTagAtCaret places it with coordinates that Scintilla
  // gives relative to the text area.
  FSmartTagButton = new QToolButton(viewport());
  FSmartTagButton->setObjectName("SmartTag");
  FSmartTagButton->setAutoRaise(true);
  FSmartTagButton->setPopupMode(QToolButton::InstantPopup);
  FSmartTagButton->hide();
  FSmartTagMenu = new QMenu(this);
  // PrepareSmartTagMenu addresses these entries by index, so their order must match it. The
  // handler gets the name given here, even when the first entry shows another caption.
  for (const char *entry : {"Web Actions Editor", "Design Web Method", "Design Form"}) {
    QAction *action = FSmartTagMenu->addAction(entry);
    action->setObjectName(entry);
    const std::string name(entry);
    connect(action, &QAction::triggered, this, [this, name] { RunSmartTagEntry(name); });
  }
  connect(FSmartTagMenu, &QMenu::aboutToShow, this, [this] { PrepareSmartTagMenu(); });
  FSmartTagButton->setMenu(FSmartTagMenu);
  FHighlightTimer = std::make_unique<QTimer>();
  // Each caret move restarts the timer, so the references are highlighted once, half a second
  // after the last move.
  FHighlightTimer->setSingleShot(true);
  FHighlightTimer->setInterval(500);
  QObject::connect(FHighlightTimer.get(), &QTimer::timeout, this, [this] { HighlightReferences(); });
  // An edit drops the smart tags; a caret move shows the one there.
  connect(this, &QsciScintilla::textChanged, this, [this] {
    FSmartTagButton->hide();
    FSmartTagAt = {};
    // May point into the tag list, so it is reset before the list is cleared below.
    FShownTag = nullptr;
    if (TBRCodeMemoSource *source = CodeSource())
      source->SmartTags().Clear();
  });
  // The control reports caret moves while it paints: what follows them
  // (the smart tag's button, the status bar) runs after the paint.
  connect(
      this, &QsciScintilla::cursorPositionChanged, this,
      [this](int, int) {
        ShowSmartTagAtCaret(false);
        FHighlightTimer->start();
        if (OnCaretMoved)
          OnCaretMoved();
      },
      Qt::QueuedConnection);
}

TBRCodeMemo::~TBRCodeMemo() = default;

// Null when there is no source or it is not a code source, so callers test the result.
TBRCodeMemoSource *TBRCodeMemo::CodeSource() const { return dynamic_cast<TBRCodeMemoSource *>(GetSource()); }

void TBRCodeMemo::SetRequestLog(std::function<void(int)> log) { RequestLog() = std::move(log); }

TTextPos TBRCodeMemo::Caret() const {
  int line = 0, column = 0;
  getCursorPosition(&line, &column);
  return {column, line};
}

// Maps a key to the kind of completion it asks for. The shortcut is Ctrl+Space, with Shift for
// parameter hints; a typed character counts only by what it is and where the caret stands after
// it.
int TBRCodeMemo::CompletionKind(bool shortcut, char typed, Qt::KeyboardModifiers modifiers) const {
  TBRCodeMemoSource *source = CodeSource();
  const TTextPos caret = Caret();
  const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
  if (shortcut) {
    if (typed != ' ' || !ctrl)
      return ckNone;
    // Shift asks for parameter hints, which are allowed inside strings, unlike the identifier
    // list.
    if (source && !source->CompletionOffered(caret.Line, caret.Column, shift))
      return ckNone;
    return shift ? ckParameterHint : ckIdentifierList;
  }
  if (source && !source->CompletionOffered(caret.Line, caret.Column, false))
    return ckNone;
  if (typed == '.')
    return ckMemberList;
  if (typed == '(')
    return ckParameterHint;
  if (std::isalpha(uint8_t(typed))) {
    const std::string line = source ? source->LineText(caret.Line) : std::string();
    // A letter opens the list only at the line's end or before a space, so typing inside an
    // existing word does not.
    if (caret.Column >= int(line.size()) || line[size_t(caret.Column)] == ' ')
      return ckIdentifierList;
  }
  return ckNone;
}

bool TBRCodeMemo::RequestCompletion(int kind) {
  if (kind == ckNone)
    return false;
  if (kind == ckIdentifierList)
    if (TBRCodeMemoSource *source = CodeSource()) {
      // A word typed after a "." asks for the members.
      const TTextPos caret = Caret();
      const std::string line = source->LineText(caret.Line);
      // Steps back over the word and then over spaces. In "Foo. Ba" with the caret at 7 this goes
      // to 5, then 4, and finds the "." at 3, so the members are requested.
      int at = std::min(caret.Column, int(line.size()));
      while (at > 0 && IsWordChar(line[size_t(at - 1)]))
        --at;
      while (at > 0 && line[size_t(at - 1)] == ' ')
        --at;
      if (at > 0 && line[size_t(at - 1)] == '.')
        kind = ckMemberList;
    }
  // Recorded and logged even when no handler is set; the result tells whether the handler took the
  // request.
  FRequests.push_back(kind);
  if (RequestLog())
    RequestLog()(kind);
  return FRequestHandler && FRequestHandler(*this, kind);
}

// Asks the same handler as FindDeclaration; the last argument false only asks, true makes the
// jump.
bool TBRCodeMemo::CanFindDeclaration() { return FDeclarationHandler && FDeclarationHandler(*this, Caret(), false); }

bool TBRCodeMemo::FindDeclaration() { return FDeclarationHandler && FDeclarationHandler(*this, Caret(), true); }

void TBRCodeMemo::ClearLink() {
  if (FLinkStart.IsSet()) {
    // Clearing and filling act on the current indicator, so it has to be selected first each time.
    SendScintilla(SCI_SETINDICATORCURRENT, LinkIndicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length());
  }
  FLinkStart = {};
  FLinkLength = 0;
}

void TBRCodeMemo::UpdateLink(TTextPos pos) {
  // The old link goes first, so every early return below leaves no link shown.
  ClearLink();
  TBRCodeMemoSource *source = CodeSource();
  if (!source || !pos.IsSet() || !FDeclarationHandler)
    return;
  int start = 0, end = 0;
  if (THighlightClass(source->GetTokenAt(pos.Line, pos.Column, start, end)) != THighlightClass::Identifier)
    return;
  // Only identifiers whose declaration the handler can find become links. It is asked at the
  // token's start, the same position JumpToLinkTarget uses later.
  if (!FDeclarationHandler(*this, {start, pos.Line}, false))
    return;
  FLinkStart = {start, pos.Line};
  FLinkLength = end - start;
  SendScintilla(SCI_SETINDICATORCURRENT, LinkIndicator);
  SendScintilla(SCI_INDICATORFILLRANGE, positionFromLineIndex(pos.Line, start), FLinkLength);
}

bool TBRCodeMemo::JumpToLinkTarget() {
  if (!FLinkStart.IsSet())
    return false;
  // Copied because ClearLink resets FLinkStart.
  const TTextPos origin = FLinkStart;
  ClearLink();
  return FDeclarationHandler && FDeclarationHandler(*this, origin, true);
}

void TBRCodeMemo::HighlightReferences() {
  // Old highlights are removed before the checks, so they also vanish when the caret is no longer
  // on an identifier.
  SendScintilla(SCI_SETINDICATORCURRENT, ReferenceIndicator);
  SendScintilla(SCI_INDICATORCLEARRANGE, 0, length());
  TBRCodeMemoSource *source = CodeSource();
  if (FDesignCode || !source || !source->Parser())
    return;
  const TTextPos caret = Caret();
  int start = 0, end = 0;
  int tokenClass = source->GetTokenAt(caret.Line, caret.Column, start, end);
  // With the caret just behind a name, the token at the caret is the next one, so the column
  // before it is tried as well.
  if (THighlightClass(tokenClass) != THighlightClass::Identifier && caret.Column > 0)
    tokenClass = source->GetTokenAt(caret.Line, caret.Column - 1, start, end);
  if (THighlightClass(tokenClass) != THighlightClass::Identifier)
    return;
  const std::string name = source->LineText(caret.Line).substr(size_t(start), size_t(end - start));
  auto [first, last] = FScopeHandler ? FScopeHandler(caret.Line) : std::pair<int, int>(-1, -1);
  // Without a scope only the caret's own line is searched.
  if (first < 0) {
    first = last = caret.Line;
  }
  std::vector<TTokenRun> runs;
  int state = StateNormal;
  // Lines before the scope are scanned too, only to carry the scanner state forward; filling
  // starts at first.
  for (int y = 0; y <= last && y < source->LineCount(); ++y) {
    const std::string text = source->LineText(y);
    runs.clear();
    state = source->Parser()->ScanLine(text, state, runs);
    if (y < first)
      continue;
    // Comparing identifier tokens, without regard to case, keeps the same word in comments and
    // strings unmarked.
    for (const TTokenRun &run : runs)
      if (run.Class == THighlightClass::Identifier && SameTextNoCase(std::string_view(text).substr(run.Start, run.Length), name))
        SendScintilla(SCI_INDICATORFILLRANGE, positionFromLineIndex(y, int(run.Start)), long(run.Length));
  }
}

// Walks the text from one indicator boundary to the next and returns line, start column and end
// column of each marked stretch.
std::vector<std::tuple<int, int, int>> TBRCodeMemo::HighlightedRanges() const {
  std::vector<std::tuple<int, int, int>> ranges;
  const long total = length();
  long pos = 0;
  auto *self = const_cast<TBRCodeMemo *>(this);
  while (pos < total) {
    if (self->SendScintilla(SCI_INDICATORVALUEAT, ReferenceIndicator, pos)) {
      const long end = long(self->SendScintilla(SCI_INDICATOREND, ReferenceIndicator, pos));
      int line = 0, column = 0, endLine = 0, endColumn = 0;
      lineIndexFromPosition(int(pos), &line, &column);
      lineIndexFromPosition(int(end), &endLine, &endColumn);
      ranges.emplace_back(line, column, endColumn);
      pos = end > pos ? end : pos + 1;
    } else {
      const long next = long(self->SendScintilla(SCI_INDICATOREND, ReferenceIndicator, pos));
      // Moving at least one position guarantees that the loop ends, even if the boundary reported
      // is not ahead.
      pos = next > pos ? next : pos + 1;
    }
  }
  return ranges;
}

// With clearFirst the remembered tag is forgotten, so the button is placed and counted again even
// if the caret is still on the same tag.
void TBRCodeMemo::ShowSmartTagAtCaret(bool clearFirst) {
  TBRCodeMemoSource *source = CodeSource();
  if (clearFirst) {
    FSmartTagButton->hide();
    FSmartTagAt = {};
    FShownTag = nullptr;
  }
  if (!source)
    return;
  const TTextPos caret = Caret();
  auto show = [&](TTextPos at, const std::string &kind, const TSmartTag *tag) {
    // The same tag already on show is left as it is, so caret moves within it do not place the
    // button again.
    if (FSmartTagAt == at && FSmartTagKind == kind && FSmartTagButton->isVisibleTo(viewport()))
      return;
    FSmartTagAt = at;
    FSmartTagKind = kind;
    FShownTag = tag;
    ++FSmartTagShows;
    const long position = positionFromLineIndex(at.Line, at.Column);
    const int x = int(SendScintilla(SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0, position));
    // The button sits directly above the text line: y 40 gives 26. Near the top it stays at 0
    // instead of leaving the view.
    FSmartTagButton->setGeometry(x, std::max(0, y - 14), 14, 14);
    FSmartTagButton->show();
  };
  // A colour literal ("#" and its digits) at or just before the caret.
  for (int column : {caret.Column, caret.Column - 1}) {
    int start = 0, end = 0;
    if (THighlightClass(source->GetTokenAt(caret.Line, column, start, end)) != THighlightClass::Integer)
      continue;
    const std::string text = source->LineText(caret.Line).substr(size_t(start), size_t(end - start));
    if (text.size() > 1 && text[0] == '#') {
      // At most "#" and six digits are used; a longer literal is cut to its first seven
      // characters.
      FSmartTagButton->setStyleSheet(QString("background-color: %1").arg(QString::fromStdString(text.substr(0, 7))));
      // Kept in a member because FShownTag points to it after this method has returned.
      FColorTag = {{start, caret.Line}, {end, caret.Line}, "Color Editor", "Color"};
      show({start, caret.Line}, "Color", &FColorTag);
      return;
    }
  }
  if (const TSmartTag *tag = source->SmartTags().Find(caret)) {
    // Removes the background that an earlier colour literal may have left on the button.
    FSmartTagButton->setStyleSheet(QString());
    show(tag->Start, tag->ActionName, tag);
    return;
  }
  FSmartTagButton->hide();
  FSmartTagAt = {};
  FShownTag = nullptr;
}

// Runs just before the menu opens, so the entries fit the tag shown at that moment. The first
// entry takes the tag's caption; the other two appear only for their own action names.
void TBRCodeMemo::PrepareSmartTagMenu() {
  const QList<QAction *> entries = FSmartTagMenu->actions();
  const std::string action = FShownTag ? FShownTag->ActionName : std::string();
  entries[0]->setText(QString::fromStdString(FShownTag ? FShownTag->Caption : std::string("Web Actions Editor")));
  entries[0]->setVisible(FSmartTagAt.IsSet());
  entries[1]->setVisible(action == "RunWebMethod");
  entries[2]->setVisible(action == "OpenForm");
}

void TBRCodeMemo::RunSmartTagEntry(const std::string &entry) {
  if (!FShownTag || !FSmartTagHandler)
    return;
  // A copy, because a handler that edits the text triggers textChanged, which clears the tag list
  // and FShownTag.
  const TSmartTag tag = *FShownTag;
  FSmartTagHandler(*this, tag, entry);
}

// Replaces the word before the caret with its snippet. It returns false without touching the text
// if there is a selection, no word or no snippet, and Tab then does its usual work.
bool TBRCodeMemo::ExpandSnippet() {
  TBRCodeMemoSource *source = CodeSource();
  if (!FSnippetLookup || !source || hasSelectedText())
    return false;
  const TTextPos caret = Caret();
  const std::string line = source->LineText(caret.Line);
  int start = std::min(caret.Column, int(line.size()));
  while (start > 0 && IsWordChar(line[size_t(start - 1)]))
    --start;
  std::string code;
  if (start == caret.Column || !FSnippetLookup(line.substr(size_t(start), size_t(caret.Column - start)), code))
    return false;
  source->BeginUpdate();
  source->DeleteText(caret.Line, start, caret.Line, caret.Column);
  source->InsertText(caret.Line, start, code);
  source->EndUpdate();
  return true;
}

void TBRCodeMemo::WrapSelection(const char *open, const char *close) {
  const QString text = selectedText();
  if (text.isEmpty())
    return;
  replaceSelectedText(QString(open) + text + QString(close));
}

void TBRCodeMemo::HomeKey() {
  const TTextPos caret = Caret();
  const QString line = text(caret.Line);
  int first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
    ++first;
  // Switches between the first non-blank column and column 0: in a line indented by 4, Home goes
  // from 7 to 4, from 4 to 0 and from 0 to 4.
  setCursorPosition(caret.Line, caret.Column == first ? 0 : first);
}

TTextPos TBRCodeMemo::PositionAt(const QPoint &point) const {
  auto *self = const_cast<TBRCodeMemo *>(this);
  const long position = long(self->SendScintilla(SCI_POSITIONFROMPOINTCLOSE, point.x(), point.y()));
  // Scintilla returns -1 when no character is near the point; the unset position then makes
  // UpdateLink show no link.
  if (position < 0)
    return {};
  int line = 0, column = 0;
  lineIndexFromPosition(int(position), &line, &column);
  return {column, line};
}

void TBRCodeMemo::keyPressEvent(QKeyEvent *event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier,
             alt = modifiers & Qt::AltModifier;
  if (event->key() == Qt::Key_Space && ctrl) {
    // The key is consumed even when the kind is ckNone, so no space is typed inside a comment.
    RequestCompletion(CompletionKind(true, ' ', modifiers));
    event->accept();
    return;
  }
  if (ctrl && shift && alt && (event->key() == Qt::Key_B || event->key() == Qt::Key_I)) {
    event->key() == Qt::Key_B ? WrapSelection("<b>", "</b>") : WrapSelection("<i>", "</i>");
    event->accept();
    return;
  }
  if (ctrl && shift && !alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
    event->key() == Qt::Key_Down ? GotoBody() : GotoDeclaration();
    event->accept();
    return;
  }
  if (ctrl && shift && !alt && event->key() == Qt::Key_G) {
    FindDeclaration();
    event->accept();
    return;
  }
  // When no snippet is expanded, Tab goes on to the base class below.
  if (event->key() == Qt::Key_Tab && !modifiers && ExpandSnippet()) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Home && !modifiers) {
    HomeKey();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Control) {
    // Shows the link under a resting mouse as soon as Ctrl is pressed, without waiting for a move.
    UpdateLink(PositionAt(viewport()->mapFromGlobal(QCursor::pos())));
    TBRMemo::keyPressEvent(event);
    return;
  }
  // The base class inserts the character first, since CompletionKind and RequestCompletion look at
  // the text and caret after it.
  TBRMemo::keyPressEvent(event);
  const QString text = event->text();
  // The typed character is passed on as a char, so only printable ASCII gets through.
  if (text.size() == 1 && !ctrl && !alt && text[0].unicode() < 0x80 && text[0].isPrint())
    RequestCompletion(CompletionKind(false, char(text[0].unicode()), modifiers));
}

void TBRCodeMemo::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Control)
    ClearLink();
  TBRMemo::keyReleaseEvent(event);
}

void TBRCodeMemo::mouseMoveEvent(QMouseEvent *event) {
  if (event->modifiers() & Qt::ControlModifier)
    UpdateLink(PositionAt(event->position().toPoint()));
  TBRMemo::mouseMoveEvent(event);
}

void TBRCodeMemo::mouseReleaseEvent(QMouseEvent *event) {
  // Read before the base class handles the release, which may change the selection. Releasing
  // after dragging over text therefore does not jump.
  const bool selecting = hasSelectedText();
  TBRMemo::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !selecting && FLinkStart.IsSet())
    JumpToLinkTarget();
}

void TBRCodeMemo::leaveEvent(QEvent *event) {
  // Once the mouse has left, no move event would clear the link.
  ClearLink();
  TBRMemo::leaveEvent(event);
}

} // namespace bravel::editor::gui
