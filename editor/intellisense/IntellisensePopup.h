// What the intellisense repository reads and writes of the code editor: the
// completion popup's lists and fields, and the editor text it looks at.
#pragma once

#include "platform/rtl/ObjectHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::editor::intellisense {

// A (column, line) pair as the editor's caret gives it, both from 0.
struct TTextPosition {
  int32_t Column = 0;
  int32_t Line = 0;
  friend bool operator==(const TTextPosition &, const TTextPosition &) = default;
};

// Request kinds, passed from the editor through the compiler and back.
// Written into the compiler's queries: append, never reorder.
enum class TIntellisenseKind : uint8_t {
  None = 0,
  MemberList = 1,
  IdentifierList = 2,
  ParameterHint = 3,
  IdentifierItemHint = 4,
  MemberItemHint = 5,
  DeclarationHint = 6,
  ParameterHintRefresh = 7,
};

// Language codes of the source dialects.
inline constexpr int32_t LanguagePascal = 0;
inline constexpr int32_t LanguageBasic = 1;
inline constexpr int32_t LanguageCSharp = 2;
inline constexpr int32_t LanguageJava = 3;

// The completion or hint popup of one editor. Main thread only; the popup
// is owned by its editor. A live popup is registered so that a worker's late
// answer can tell whether it is gone.
class TIntellisensePopup {
public:
  TIntellisensePopup();
  ~TIntellisensePopup();
  TIntellisensePopup(const TIntellisensePopup &) = delete;
  TIntellisensePopup &operator=(const TIntellisensePopup &) = delete;

  // Whether the popup still exists (main thread).
  static bool IsAlive(const TIntellisensePopup *popup);

  // Empties the three lists.
  void ClearItems();
  void AddItem(const std::string &text, int32_t image, const std::string &hint = {});

  std::vector<std::string> Items;
  std::vector<int32_t> Images;
  std::vector<std::string> Hints;
  // The text a chosen item replaces; an end of (-1, -1) is the caret.
  TTextPosition StartPos;
  TTextPosition EndPos{-1, -1};
  uint8_t Reason = 0;
  std::string Context;
  bool IsMultiLine = false;
  int32_t FirstHintLine = 0;
  // Attached by the environment: the item being edited (set before each
  // request), whether a request has filled the popup, and the item whose
  // hint is wanted (kinds 4 and 5).
  rtl::TObjectHandle Item;
  bool Answered = false;
  int32_t HintIndex = -1;
};

// The editor as the repository reads it. Main thread only: the worker
// reads the request's copy of the text.
class TIntellisenseEditor {
public:
  virtual ~TIntellisenseEditor() = default;
  virtual int32_t LineCount() const = 0;
  // Empty outside the text.
  virtual std::string LineText(int32_t line) const = 0;
  virtual bool IsCommentOrString(TTextPosition position) const = 0;
  // The opening bracket that matches the closing one at position.
  virtual bool MatchingBracket(TTextPosition position, TTextPosition &opening) const = 0;
  // The "(" before position that no ")" before position closes.
  virtual bool UnmatchedOpenBracket(TTextPosition position, TTextPosition &opening) const = 0;
  virtual TTextPosition Caret() const = 0;
};

// The editor over plain text lines, with comments and strings by the
// dialect's rules: what tools, tests and the worker use.
class TTextIntellisenseEditor : public TIntellisenseEditor {
public:
  TTextIntellisenseEditor(std::vector<std::string> lines, int32_t language, TTextPosition caret = {});
  // Splits text at LF (a CR before it is dropped).
  static std::vector<std::string> SplitLines(const std::string &text);

  int32_t LineCount() const override { return int32_t(FLines.size()); }
  std::string LineText(int32_t line) const override;
  bool IsCommentOrString(TTextPosition position) const override;
  bool MatchingBracket(TTextPosition position, TTextPosition &opening) const override;
  bool UnmatchedOpenBracket(TTextPosition position, TTextPosition &opening) const override;
  TTextPosition Caret() const override { return FCaret; }
  void SetCaret(TTextPosition caret) { FCaret = caret; }

private:
  // Per line, one flag per character: inside a comment or a string.
  void Scan();
  bool Masked(int32_t column, int32_t line) const;
  std::vector<std::string> FLines;
  std::vector<std::vector<bool>> FMask;
  int32_t FLanguage;
  TTextPosition FCaret;
};

} // namespace bravel::editor::intellisense
