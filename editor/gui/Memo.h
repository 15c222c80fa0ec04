// The source editor control and the text source that every control showing
// one document shares, on QScintilla.
#pragma once

#include "editor/HighlightParser.h"
#include "editor/TextSearch.h"

#include <Qsci/qsciscintilla.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QsciDocument;

namespace bravel::editor::gui {

class TBRMemo;

// Debug domains of a source: 0 generated server Pascal, 1 generated script,
// 2 own browser-side source, 3 own server-side source, 4 none.
inline constexpr uint8_t DomainNone = 4;
inline constexpr uint8_t DomainDefault = 3;

// Line styles every control defines, by index (a whole-line background).
enum TMemoLineStyle : int {
  LineStyleBreakPoint = 0,
  LineStyleErrorLine = 1,
  LineStyleDisabledBreakPoint = 2,
  LineStyleInvalidBreakPoint = 3,
  LineStyleExecutionPoint = 4,
  LineStyleMarkedBlock = 5,
  LineStyleSearchMatch = 6,
  LineStyleCount = 7,
};
// The styles' names, in index order.
const char *LineStyleName(int index);

// Line marks: images of the gutter, at most one of each per line.
enum TMemoLineMark : int {
  MarkEnabledBreakpoint = 10,
  MarkExecutionPoint = 11,
  MarkDisabledBreakpoint = 12,
  MarkInvalidBreakpoint = 13,
};

// What a gutter click does, from the shift-and-button byte (left button 8,
// Ctrl 4, Alt 2, Shift 1).
enum class TGutterAction { None, ToggleBreakpoint, ShowCounterpart };
TGutterAction GutterActionFor(uint8_t shiftAndButton);
uint8_t ShiftAndButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// The text buffer shared by every control that shows one document. Owned by
// its owner (a code view frame or a debug source document); the controls in
// its view list are not owned. Main thread only.
class TBRMemoSource : public QObject {
public:
  using TDomainProvider = std::function<uint8_t()>;
  using TFileNameProvider = std::function<std::string()>;
  // The source, the change flags of Scintilla's modification notice.
  using TChangeHandler = std::function<void(TBRMemoSource &, int)>;
  // Lines inserted or deleted: the caret line and column after the change
  // and the count delta (negative when lines went).
  using TLineCountHandler = std::function<void(TBRMemoSource &, int, int, int)>;
  // Lines [first, first + count) are about to be deleted as a whole.
  using TLinesDeletedHandler = std::function<void(TBRMemoSource &, int, int)>;
  // The counterpart of a line (generated code against own source) is asked for.
  using TCounterpartHandler = std::function<void(TBRMemoSource &, int)>;

  TBRMemoSource(QObject *owner = nullptr, TDomainProvider domain = {},
                TFileNameProvider fileName = {});
  ~TBRMemoSource() override;

  uint8_t GetDebugDomain() const { return FDomain ? FDomain() : DomainDefault; }
  std::string GetFileName() const { return FFileName ? FFileName() : std::string(); }
  void DetachFileNameProvider() { FFileName = nullptr; }

  // The text; setting it starts a fresh undo history and re-applies the
  // breakpoint marks.
  std::string Text() const;
  void SetText(const std::string &text);
  int LineCount() const;
  std::string LineText(int line) const;

  const std::vector<TBRMemo *> &Views() const { return FViews; }
  TBRMemo *MainView() const { return FMainView; }
  void SetMainView(TBRMemo *view) { FMainView = view; }

  void SetHighlightParser(std::shared_ptr<const THighlightParser> parser);

  // Regions (first line, last line) that fold besides the region
  // directives, as the parse of the text gives them; the views restyle.
  void SetFoldRegions(const std::vector<std::pair<int, int>> &regions);
  // The depth the regions add to a line (its closing line included) and
  // whether one starts there.
  int FoldDepth(int line) const { return line >= 0 && line < int(FFoldDepth.size()) ? FFoldDepth[size_t(line)] : 0; }
  bool FoldStart(int line) const { return line >= 0 && line < int(FFoldStart.size()) && FFoldStart[size_t(line)]; }

  // Edits made between BeginUpdate and EndUpdate undo as one step.
  void BeginUpdate();
  void EndUpdate();
  // Programmatic edits (kept in the undo history).
  void InsertText(int line, int column, const std::string &text);
  void DeleteText(int line, int column, int endLine, int endColumn);
  bool Undo();
  // Marks the text saved; the undo history stays.
  void SetSavePoint();
  bool Modified() const;

  bool HasLineMark(int line, int image) const;
  void SetLineMark(int line, int image, bool on);
  bool HasLineStyle(int line, int style) const;
  void SetLineStyle(int line, int style, bool on);
  // Lines holding a mark or style, in order.
  std::vector<int> LinesWithMark(int imageOrStyle) const;

  // Breakpoints of this source, as its marks show them. Nothing for domain 4.
  void AddBreakpointAt(int line, bool enabled, bool temporary);
  void RemoveBreakpointAt(int line);
  bool FindBreakpointAt(int line, bool &enabled) const;
  void ToggleBreakpoint(int line);

  // Sets the temporary line style (removing the one before); -1 removes it.
  void SetTemporaryLineStyle(int line, int style);

  void SelectInViews(int line, int column, int endLine, int endColumn);

  int AddChangeHandler(TChangeHandler handler);
  void RemoveChangeHandler(int id);
  void SetLineCountHandler(TLineCountHandler handler) { FLineCountHandler = std::move(handler); }
  void SetLinesDeletedHandler(TLinesDeletedHandler handler) { FLinesDeletedHandler = std::move(handler); }
  void SetCounterpartHandler(TCounterpartHandler handler) { FCounterpartHandler = std::move(handler); }

  void ShowCounterpart(int line);

  // The control that holds the document when no view does.
  QsciScintilla &Holder() const { return *FHolder; }
  QsciDocument Document() const;

private:
  friend class TBRMemo;
  void AddView(TBRMemo *view);
  void RemoveView(TBRMemo *view);
  void Modified(int position, int type, int length, int linesAdded);
  void ClearBreakpointMarks(int line);
  void ReapplyLineMarks(int line);

  TDomainProvider FDomain;
  TFileNameProvider FFileName;
  std::unique_ptr<QsciScintilla> FHolder;
  std::vector<TBRMemo *> FViews;
  TBRMemo *FMainView = nullptr;
  std::vector<std::pair<int, TChangeHandler>> FChangeHandlers;
  int FNextHandlerId = 1;
  TLineCountHandler FLineCountHandler;
  TLinesDeletedHandler FLinesDeletedHandler;
  TCounterpartHandler FCounterpartHandler;
  std::vector<std::pair<int, bool>> FTemporaryBreakpoints; // (line, enabled), shown without marks
  int FTemporaryLine = -1;
  int FTemporaryStyle = -1;
  int FUpdateDepth = 0;
  std::shared_ptr<const THighlightParser> FParser;
  std::vector<int> FFoldDepth;
  std::vector<bool> FFoldStart;
};

// The editor control. Main thread only.
class TBRMemo : public QsciScintilla {
public:
  explicit TBRMemo(QWidget *parent = nullptr, bool acceptGlobalLook = false);
  ~TBRMemo() override;

  TBRMemoSource *GetSource() const { return FSource; }
  void SetSource(TBRMemoSource *source);
  void DetachSource() { SetSource(nullptr); }

  // The gutter's click handler (also connected to the control's margin).
  void GutterClick(int line, uint8_t shiftAndButton);

  // The expression under a text position: start is (-1, -1) and the text
  // empty without a source.
  void GetExpressionAt(int line, int column, int &startColumn, int &startLine, std::string &text) const;

  // Runs the search of the editor-wide settings: scopes 0 and 1 search this
  // text; scope 2 calls the global search handler instead. Returns whether
  // a match was selected (or, replacing all, the count of replacements).
  int Search(const TEditorSearchSettings &settings, bool replace);
  static void SetGlobalSearchHandler(std::function<void(const TEditorSearchSettings &)> handler);

  void GotoPosition(int line, int column, bool centre);
  // Goes to a 1-based line number, clamped to the text's lines.
  void GotoLineNumber(int64_t number);
  bool AcceptGlobalLook() const { return FAcceptGlobalLook; }

private:
  void DefineLineStylesAndMarks();

  TBRMemoSource *FSource = nullptr;
  bool FAcceptGlobalLook;
};

// Places the caret in the source's views (every view with allViews or with
// no main view, else the main view) and brings it into view.
void GotoSourcePosition(TBRMemoSource &source, int line, int column, bool allViews, bool centre);

} // namespace bravel::editor::gui
