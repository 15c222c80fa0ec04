// The editor control of a code view and its source: when completion and
// hints are asked for, jumps to declarations, highlighted references and
// smart tags (colour literals and the actions attached to statements).
#pragma once

#include "editor/gui/Memo.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace bravel::editor::gui {

// Intellisense request kinds.
enum TCompletionKind : int {
  ckNone = 0,
  ckMemberList = 1,
  ckIdentifierList = 2,
  ckParameterHint = 3,
  ckIdentifierHint = 4,
  ckMemberHint = 5,
  ckDeclarationHint = 6,
  ckParameterHintRefresh = 7,
};

// A position in the text (column, line), both from 0.
struct TTextPos {
  int Column = -1;
  int Line = -1;
  bool operator==(const TTextPos &) const = default;
  bool IsSet() const { return Line >= 0; }
};

// An action smart tag: the range of the statement it stands on and what it
// runs ("RunWebMethod", "OpenForm", ...).
struct TSmartTag {
  TTextPos Start, End;
  std::string Caption = "Web Actions Editor";
  std::string ActionName;
};

// The action smart tags of a source, ordered by start line, then column.
class TSmartTagList {
public:
  void Clear() { FItems.clear(); }
  void Add(TSmartTag tag);
  // The tag whose range holds the position (start and end included).
  const TSmartTag *Find(TTextPos pos) const;
  int Count() const { return int(FItems.size()); }
  const TSmartTag &Item(int index) const { return FItems[size_t(index)]; }

private:
  std::vector<TSmartTag> FItems;
};

// The source of a code view: the smart-tag list, and where completion is not
// offered. Owned by its frame; main thread only.
class TBRCodeMemoSource : public TBRMemoSource {
public:
  using TBRMemoSource::TBRMemoSource;
  // False inside a comment, inside a string unless parameter hints are
  // wanted; true past the line's end and without a parser.
  bool CompletionOffered(int line, int column, bool parameterHints) const;
  // The token class at the position and the run of characters around it
  // of that class; 0 past the end of the line.
  int GetTokenAt(int line, int column, int &start, int &end) const;
  TSmartTagList &SmartTags() { return FSmartTags; }
  const std::shared_ptr<const THighlightParser> &Parser() const { return FCodeParser; }
  void SetCodeParser(std::shared_ptr<const THighlightParser> parser) {
    FCodeParser = parser;
    SetHighlightParser(std::move(parser));
  }

private:
  TSmartTagList FSmartTags;
  std::shared_ptr<const THighlightParser> FCodeParser;
};

// The editor control of a code view. Main thread only.
class TBRCodeMemo : public TBRMemo {
public:
  // Asked with the request kind; true when a list or hint is shown.
  using TRequestHandler = std::function<bool(TBRCodeMemo &, int kind)>;
  // The declaration of the name at a position: where it is (the origin)
  // and, with jump, goes there; false when there is none elsewhere.
  using TDeclarationHandler = std::function<bool(TBRCodeMemo &, TTextPos pos, bool jump)>;
  // The lines of the routine holding a line, (-1, -1) outside one.
  using TScopeHandler = std::function<std::pair<int, int>(int line)>;
  // Runs a smart tag's entry ("Web Actions Editor", "Design Web Method",
  // "Design Form"; a colour literal's tag has the one entry "Color Editor",
  // its range the literal and its action "Color").
  using TSmartTagHandler = std::function<void(TBRCodeMemo &, const TSmartTag &, const std::string &entry)>;

  TBRCodeMemo(QWidget *parent, bool serverView);
  ~TBRCodeMemo() override;

  bool IsServerView() const { return FServerView; }
  TBRCodeMemoSource *CodeSource() const;

  // The request kind of a shortcut (Space with Ctrl, or Ctrl and Shift) or
  // of a typed character at the caret.
  int CompletionKind(bool shortcut, char typed, Qt::KeyboardModifiers modifiers) const;
  // Passes a non-zero kind on (a member list when the word typed follows a
  // "."); kind 0 asks nothing.
  bool RequestCompletion(int kind);
  void SetRequestHandler(TRequestHandler handler) { FRequestHandler = std::move(handler); }
  // Every request asked, in order (what the lists would be asked for).
  const std::vector<int> &Requests() const { return FRequests; }
  static void SetRequestLog(std::function<void(int kind)> log);

  // Find Declaration at the caret, and whether there is one.
  bool CanFindDeclaration();
  bool FindDeclaration();
  // Ctrl held over a name with a declaration elsewhere: a link.
  void UpdateLink(TTextPos pos);
  void ClearLink();
  TTextPos LinkStart() const { return FLinkStart; }
  bool JumpToLinkTarget();
  void SetDeclarationHandler(TDeclarationHandler handler) { FDeclarationHandler = std::move(handler); }
  const TDeclarationHandler &DeclarationHandler() const { return FDeclarationHandler; }

  // Ctrl+Shift+Down and Ctrl+Shift+Up: from a routine's declaration to its
  // body and back, through a handler (false when there is no such place).
  using TRoutineJumpHandler = std::function<bool(TBRCodeMemo &, TTextPos caret, bool toBody)>;
  void SetRoutineJumpHandler(TRoutineJumpHandler handler) { FRoutineJumpHandler = std::move(handler); }
  const TRoutineJumpHandler &RoutineJumpHandler() const { return FRoutineJumpHandler; }
  bool GotoBody() { return FRoutineJumpHandler && FRoutineJumpHandler(*this, Caret(), true); }
  bool GotoDeclaration() { return FRoutineJumpHandler && FRoutineJumpHandler(*this, Caret(), false); }

  // Marks the uses of the name at the caret within its routine; nothing
  // in a design-code view.
  void HighlightReferences();
  // Ranges highlighted: (line, start column, end column).
  std::vector<std::tuple<int, int, int>> HighlightedRanges() const;
  void SetScopeHandler(TScopeHandler handler) { FScopeHandler = std::move(handler); }
  void SetDesignCode(bool value) { FDesignCode = value; }

  // The smart tag at the caret: a colour literal's, else an action tag
  // holding the caret; hidden elsewhere. Shown again only when it moves.
  void ShowSmartTagAtCaret(bool clearFirst);
  TTextPos SmartTagShownAt() const { return FSmartTagAt; }
  // "Color" for a colour literal's, else the action's name.
  const std::string &SmartTagKind() const { return FSmartTagKind; }
  int SmartTagShowCount() const { return FSmartTagShows; }
  // The smart-tag button's menu, prepared for the tag shown.
  QMenu *SmartTagMenu() const { return FSmartTagMenu; }
  void SetSmartTagHandler(TSmartTagHandler handler) { FSmartTagHandler = std::move(handler); }
  void RunSmartTagEntry(const std::string &entry);

  // The code of the snippet whose shortcut is the word, false for none.
  using TSnippetLookup = std::function<bool(const std::string &shortcut, std::string &code)>;
  void SetSnippetLookup(TSnippetLookup lookup) { FSnippetLookup = std::move(lookup); }
  // Tab after a snippet's shortcut: the word becomes the snippet's code
  // (one undo step). False when the word before the caret is none.
  bool ExpandSnippet();

  // Wraps the selection in "<b>"/"</b>" or "<i>"/"</i>".
  void WrapSelection(const char *open, const char *close);
  // Home: the first non-blank column, or column 0 when already there.
  void HomeKey();

  // Told on every caret or selection move.
  std::function<void()> OnCaretMoved;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  TTextPos PositionAt(const QPoint &point) const;
  TTextPos Caret() const;
  void PrepareSmartTagMenu();

  bool FServerView;
  bool FDesignCode = false;
  TRequestHandler FRequestHandler;
  std::vector<int> FRequests;
  TDeclarationHandler FDeclarationHandler;
  TScopeHandler FScopeHandler;
  TSmartTagHandler FSmartTagHandler;
  TSnippetLookup FSnippetLookup;
  TRoutineJumpHandler FRoutineJumpHandler;
  TTextPos FLinkStart;
  int FLinkLength = 0;
  TTextPos FSmartTagAt;
  std::string FSmartTagKind;
  const TSmartTag *FShownTag = nullptr;
  // The colour literal's tag while one is shown.
  TSmartTag FColorTag;
  int FSmartTagShows = 0;
  QPointer<QToolButton> FSmartTagButton;
  QPointer<QMenu> FSmartTagMenu;
  std::unique_ptr<QTimer> FHighlightTimer;
};

} // namespace bravel::editor::gui
