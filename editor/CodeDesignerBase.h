// The code designer's base: the text lines of a code view, the editor source
// that an open editor puts in front of them, the token walk over the
// highlighting parsers, and the line primitives every dialect builds on.
// No Qt.
#pragma once

#include "editor/HighlightParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::editor {

// A position in a code view: column and line, both counted from 0.
struct TCodePos {
  int X = -1;
  int Y = -1;
  bool operator==(const TCodePos &) const = default;
};

class TCodeEditSource;

// The text lines of one code view. Main thread only.
class TCodeLines {
public:
  virtual ~TCodeLines() = default;
  virtual int Count() const = 0;
  virtual std::string Line(int index) const = 0;
  virtual void SetLine(int index, std::string_view text) = 0;
  virtual void InsertLine(int index, std::string_view text) = 0;
  virtual void DeleteLine(int index) = 0;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  // The open editor's source showing these lines, or nil.
  virtual TCodeEditSource *EditSource() { return nullptr; }
};

// Lines held in memory, for a view that no editor shows.
class TStringCodeLines : public TCodeLines {
public:
  TStringCodeLines() = default;
  explicit TStringCodeLines(std::vector<std::string> lines) : FItems(std::move(lines)) {}
  int Count() const override { return int(FItems.size()); }
  std::string Line(int index) const override { return FItems.at(size_t(index)); }
  void SetLine(int index, std::string_view text) override { FItems.at(size_t(index)) = text; }
  void InsertLine(int index, std::string_view text) override;
  void DeleteLine(int index) override;
  const std::vector<std::string> &Items() const { return FItems; }

private:
  std::vector<std::string> FItems;
};

// What the code designer needs of an open editor: caret, edits by position
// and a grouped change that the editor's undo takes back in one step. The
// GUI editor implements it over its control. Main thread only.
class TCodeEditSource {
public:
  virtual ~TCodeEditSource() = default;
  virtual TCodePos Caret() const = 0;
  virtual void SetCaret(TCodePos pos) = 0;
  // Edits between BeginGroup and the matching EndGroup form one undo step;
  // BeginUpdate and EndUpdate hold back repainting. Both nest.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void BeginGroup() = 0;
  virtual void EndGroup() = 0;
  // Inserts text (which may hold line breaks) at pos.
  virtual void InsertText(TCodePos pos, std::string_view text) = 0;
  // Removes the text from "from" up to, not including, "to".
  virtual void DeleteText(TCodePos from, TCodePos to) = 0;
  // Shows only lines first..last; (-1, -1) shows all of them again.
  virtual void SetVisibleRange(int first, int last) = 0;
  virtual bool ShowMethodContentOnly() const { return false; }
};

// An editor source over lines in memory with its own undo history: what the
// tools and tests use where no editor control exists. Main thread only.
class TLinesEditSource : public TCodeLines, public TCodeEditSource {
public:
  TLinesEditSource() : FItems{""} {}
  explicit TLinesEditSource(std::vector<std::string> lines);

  // TCodeLines: direct edits still record undo steps.
  int Count() const override { return int(FItems.size()); }
  std::string Line(int index) const override { return FItems.at(size_t(index)); }
  void SetLine(int index, std::string_view text) override;
  void InsertLine(int index, std::string_view text) override;
  void DeleteLine(int index) override;
  TCodeEditSource *EditSource() override { return this; }

  TCodePos Caret() const override { return FCaret; }
  void SetCaret(TCodePos pos) override { FCaret = pos; }
  void BeginUpdate() override { ++FUpdates; }
  void EndUpdate() override { --FUpdates; }
  void BeginGroup() override { ++FGroups; }
  void EndGroup() override;
  void InsertText(TCodePos pos, std::string_view text) override;
  void DeleteText(TCodePos from, TCodePos to) override;
  void SetVisibleRange(int first, int last) override {
    FVisibleFirst = first;
    FVisibleLast = last;
  }
  bool ShowMethodContentOnly() const override { return FShowMethodContentOnly; }
  void SetShowMethodContentOnly(bool value) { FShowMethodContentOnly = value; }

  int UndoCount() const { return int(FUndo.size()); }
  // Takes back the last step: text and caret as they were before it.
  bool Undo();
  int VisibleFirst() const { return FVisibleFirst; }
  int VisibleLast() const { return FVisibleLast; }
  int UpdateDepth() const { return FUpdates; }
  int GroupDepth() const { return FGroups; }
  const std::vector<std::string> &Items() const { return FItems; }
  std::string Text() const;

private:
  struct TStep {
    std::vector<std::string> Items;
    TCodePos Caret;
  };
  void Changing();

  std::vector<std::string> FItems;
  TCodePos FCaret{0, 0};
  int FUpdates = 0;
  int FGroups = 0;
  bool FGroupOpen = false; // a step was recorded for the open group
  std::vector<TStep> FUndo;
  int FVisibleFirst = -1;
  int FVisibleLast = -1;
  bool FShowMethodContentOnly = false;
};

// One token of a code view as its highlighting parser sees it.
struct TCodeToken {
  int Line = 0;
  int Start = 0; // byte column of its first character
  int End = 0;   // byte column just after it
  THighlightClass Class = THighlightClass::None;
  std::string Text;
  bool IsComment() const { return Class == THighlightClass::Comment || Class == THighlightClass::DocComment; }
  bool IsString() const { return Class == THighlightClass::String; }
  // A word or symbol with this text, ignoring case (never a comment or string).
  bool Is(std::string_view text) const;
  bool IsWord() const { return Class == THighlightClass::Identifier || Class == THighlightClass::Reserved; }
};

// The tokens of all lines, scanned once from the first line.
std::vector<TCodeToken> ScanCodeTokens(const TCodeLines &lines, const THighlightParser &parser);

// A method's parameter as the designers describe a handler's type: flags
// bit 0 var, bit 1 const, bit 2 open array.
struct TMethodParam {
  uint8_t Flags = 0;
  std::string Name;
  std::string TypeName;
};
enum : uint8_t { mpVar = 1, mpConst = 2, mpOpenArray = 4 };

// The method type description handed to CreateMethod and GetMethods.
struct TMethodTypeData {
  uint8_t Kind = 0; // 1 function, anything else procedure
  std::vector<TMethodParam> Params;
  std::string ResultType;
};
// Reads the byte form: kind, parameter count, per parameter flags, name and
// type (length-prefixed), and for a function the result type. False, with
// data left as far as it was read, when the bytes end early.
bool ReadMethodTypeData(std::string_view bytes, TMethodTypeData &data);

// A control or designed document as the code designer sees it: the parts of
// the control model the source edits depend on. The designers fill it in.
struct TDesignedComponent {
  std::string Name;
  // Its class first, then each ancestor up to the root class.
  std::vector<std::string> ClassChain;
  std::string CodeClassName; // empty: the class name
  // The events the control model marks as running on the server.
  std::vector<std::string> ServerEvents;
  bool IsDocument = false;   // the designed form, report, page or widget
  bool Undeclared = false;   // caption panel, band, splitter, preview control, control with an ID, dependent inner part
  bool Composite = false;    // its inner parts are not visited
  std::string ModuleName;    // the module its class lives in, when it has one
  std::vector<TDesignedComponent *> Children;

  std::string ClassName() const { return ClassChain.empty() ? std::string() : ClassChain.front(); }
  std::string CodeClass() const { return CodeClassName.empty() ? ClassName() : CodeClassName; }
  bool InheritsFrom(std::string_view className) const;
};

using TShowSourceEvent = std::function<void(int x, int y)>;

// Item kinds the implementations tell apart.
enum : uint8_t { ikTable = 0, ikQuery = 1, ikForm = 2, ikReport = 3, ikWebMethod = 4, ikModule = 5, ikPage = 8, ikWidget = 9 };

// What an implementation needs of its interface: the designed root and the
// project item's kind.
struct TCodeDesignerContext {
  std::string RootName;
  uint8_t ItemKind = ikModule;
};

// The base of the dialect implementations: one code view, its parser and
// the line primitives. Every change goes through the editor source when
// the lines have one (caret kept on its text, one undo step per
// operation), else straight into the lines. Main thread only.
class TCodeDesignerImplementation {
public:
  virtual ~TCodeDesignerImplementation() = default;

  void SetLines(TCodeLines *lines);
  bool HasLines() const { return FLines != nullptr; }
  TCodeLines *Lines() const { return FLines; }
  void SetShowSource(TShowSourceEvent callback) { FShowSource = std::move(callback); }

  void BeginUpdate();
  void EndUpdate();
  void ReplaceLine(int index, std::string_view text);
  void InsertLine(int index, std::string_view text);
  void DeleteLine(int index);
  void ReplaceLines(int indent, int firstLine, int lastLine, std::string_view text);
  void SetVisibleRange(int first, int last);
  void ClearVisibleRange();
  void FireShowSource(int x, int y);

  void SetClassAttribute(std::string_view className, std::string_view key, std::string_view value,
                         std::string_view terminator, char quote, std::string_view listClose,
                         std::string_view listOpen);
  // The value of the class's attribute key (its quotes taken off); false
  // when the class or the attribute is missing.
  bool ClassAttribute(std::string_view className, std::string_view key, char quote, std::string_view listClose,
                      std::string_view listOpen, std::string &value);

  bool IsUndeclaredControl(const TDesignedComponent &control) const { return control.Undeclared; }
  void ForEachControl(const TDesignedComponent &control);

  // Dialect operations; the base does nothing, answers false, state 1 or
  // (-1, -1). The method operations below FindClassEnd work through the
  // dialect's FindMethod, EndSearch and MethodBodyStart.
  virtual bool FindClassEnd(std::string_view className);
  virtual void ControlAdded(const TDesignedComponent &) {}
  virtual void CreateMethod(std::string_view, const TMethodTypeData *, bool) {}
  // Puts the caret at the body's start and shows only the method.
  virtual void ShowMethod(std::string_view name);
  // Replaces the lines between header and end with body.
  virtual void SetMethodBody(std::string_view name, std::string_view body, bool show);
  virtual void RenameMethod(std::string_view, std::string_view) {}
  virtual void DeleteMethod(std::string_view) {}
  virtual void GetMethods(const TMethodTypeData *, std::vector<std::string> &) {}
  virtual bool MethodExists(std::string_view name);
  // 0 with an empty body, 2 with statements, 1 when there is no such method.
  virtual int GetMethodState(std::string_view name);
  virtual TCodePos GetMethodBodyStart(std::string_view name);
  // From the method's header: sets pos to the end of its body.
  virtual bool GetMethodEnd(std::string_view name, TCodePos &pos, bool emptyOnly);
  virtual void ComponentInserted(const TDesignedComponent &, std::string_view) {}
  virtual void ComponentDeleted(const TDesignedComponent &) {}
  virtual void ComponentRenamed(const TDesignedComponent &, std::string_view) {}
  virtual void RenameModule(std::string_view, std::string_view) {}
  virtual void AddField(std::string_view, std::string_view) {}
  virtual void DeleteField(std::string_view, std::string_view) {}
  virtual void ChangeField(std::string_view, std::string_view, std::string_view, std::string_view) {}
  virtual void ReplaceFieldType(std::string_view, std::string_view) {}

protected:
  TCodeDesignerImplementation(std::unique_ptr<THighlightParser> parser, const TCodeDesignerContext *context)
      : FParser(std::move(parser)), FContext(context) {}

  // The tokens of the current text; every operation scans afresh.
  std::vector<TCodeToken> Scan() const;
  int LineCount() const { return FLines ? FLines->Count() : 0; }
  std::string LineText(int index) const;
  std::string RootName() const { return FContext ? FContext->RootName : std::string(); }
  uint8_t ItemKind() const { return FContext ? FContext->ItemKind : uint8_t(ikModule); }
  // Index of the next token after i that is no comment, or tokens.size().
  static size_t NextSignificant(const std::vector<TCodeToken> &tokens, size_t i);

  // What goes between the class's last token and a new attribute list.
  virtual std::string AttributePrefix(const TCodeToken &) const { return {}; }

  // The token of the method's name in its header, or size_t(-1).
  virtual size_t FindMethod(const std::vector<TCodeToken> &, std::string_view) const { return size_t(-1); }
  // From the method's name token at i to the end of its body, which end
  // is set to; false when there is none, and with emptyOnly also when the
  // body is not empty.
  virtual bool EndSearch(const std::vector<TCodeToken> &, size_t &, bool, TCodePos &) const { return false; }
  // Where the body of the method named at token `at` starts.
  virtual TCodePos MethodBodyStart(const std::vector<TCodeToken> &, size_t) const { return {}; }

  // A field declaration line's name and type; false for any other line.
  virtual bool ParseField(std::string_view, std::string &, std::string &) const { return false; }
  // The field declaration line of the name and type, its name or type
  // padded to width as the dialect aligns fields.
  virtual std::string FieldLine(std::string_view, std::string_view, size_t) const { return {}; }
  // Gives every field of oldType from firstLine up to the line isEnd
  // holds for newType, in one update; answers whether any field changed.
  bool ReplaceFieldTypes(int firstLine, std::string_view oldType, std::string_view newType,
                         const std::function<bool(const std::string &)> &isEnd);

  // Removes the line, when there is one (line >= 0), as one step.
  void DeleteFoundLine(int line);
  // Shrinks each run of empty lines just above the line to one.
  void ShrinkEmptyLinesAbove(int line);

  // Set by FindClassEnd: the token after which an attribute is written.
  std::vector<TCodeToken> FClassEndTokens;
  size_t FClassEnd = 0;

private:
  // Remembers the editor's caret for the span of one primitive.
  class TCaretKeeper;

  TCodeLines *FLines = nullptr;
  TCodeEditSource *FEditSource = nullptr;
  std::unique_ptr<THighlightParser> FParser;
  const TCodeDesignerContext *FContext;
  TShowSourceEvent FShowSource;
};

// Name quoting of the dialects, and the blank-removed upper-case form their
// line lookups compare.
std::string PascalName(std::string_view name);
std::string BasicName(std::string_view name);
std::string AtName(std::string_view name);
// The value with every quote character doubled, as the dialects' string
// literals write it.
std::string EscapeQuoted(std::string_view value, char quote);

} // namespace bravel::editor
