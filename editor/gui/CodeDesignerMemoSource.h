// The code designer's view of an open code editor: the lines of a
// TBRMemoSource and its caret, edits and undo grouping.
#pragma once

#include "editor/CodeDesignerBase.h"

namespace bravel::editor::gui {

class TBRMemoSource;

// Puts the code designer's edits through the editor's document, so that an
// operation is one undo step and the caret of the source's main view (else
// its first view) stays on its text. Does not own the source. Main thread
// only.
class TCodeDesignerMemoSource : public TCodeLines, public TCodeEditSource {
public:
  explicit TCodeDesignerMemoSource(TBRMemoSource &source) : FSource(source) {}

  int Count() const override;
  std::string Line(int index) const override;
  void SetLine(int index, std::string_view text) override;
  void InsertLine(int index, std::string_view text) override;
  void DeleteLine(int index) override;
  TCodeEditSource *EditSource() override { return this; }

  TCodePos Caret() const override;
  void SetCaret(TCodePos pos) override;
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void BeginGroup() override;
  void EndGroup() override;
  void InsertText(TCodePos pos, std::string_view text) override;
  void DeleteText(TCodePos from, TCodePos to) override;
  void SetVisibleRange(int first, int last) override {
    FVisibleFirst = first;
    FVisibleLast = last;
  }
  bool ShowMethodContentOnly() const override { return FShowMethodContentOnly; }
  void SetShowMethodContentOnly(bool value) { FShowMethodContentOnly = value; }
  int VisibleFirst() const { return FVisibleFirst; }
  int VisibleLast() const { return FVisibleLast; }

private:
  TBRMemoSource &FSource;
  int FVisibleFirst = -1;
  int FVisibleLast = -1;
  bool FShowMethodContentOnly = false;
};

} // namespace bravel::editor::gui
