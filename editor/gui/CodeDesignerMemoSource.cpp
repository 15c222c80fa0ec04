// The code designer's edits through an open code editor.
#include "editor/gui/CodeDesignerMemoSource.h"

#include "editor/gui/Memo.h"

namespace bravel::editor::gui {

namespace {

// Turns the code designer's line operations into text edits on the open editor's source, and reads
// and sets the caret through one of its views. Whole-line changes are built from InsertText and
// DeleteText, which swap the designer's column-first positions into the source's line-first
// arguments. The caret comes from the main view, else from the first view; with no view it reads
// as 0, 0 and setting it does nothing.
TBRMemo *CaretView(const TBRMemoSource &source) {
  if (source.MainView())
    return source.MainView();
  return source.Views().empty() ? nullptr : source.Views().front();
}

} // namespace

int TCodeDesignerMemoSource::Count() const { return FSource.LineCount(); }

std::string TCodeDesignerMemoSource::Line(int index) const { return FSource.LineText(index); }

void TCodeDesignerMemoSource::SetLine(int index, std::string_view text) {
  // An unchanged line is left alone, so it causes no edit.
  if (index < 0 || index >= Count() || Line(index) == text)
    return;
  // The group holds the deletion and the insertion together as one operation.
  BeginGroup();
  DeleteText({0, index}, {int(Line(index).size()), index});
  InsertText({0, index}, text);
  EndGroup();
}

void TCodeDesignerMemoSource::InsertLine(int index, std::string_view text) {
  const int count = Count();
  if (index < count)
    InsertText({0, index}, std::string(text) + "\n");
  else
    InsertText({int(Line(count - 1).size()), count - 1}, "\n" + std::string(text));
}

void TCodeDesignerMemoSource::DeleteLine(int index) {
  if (index < 0 || index >= Count())
    return;
  if (index + 1 < Count())
    DeleteText({0, index}, {0, index + 1});
  else if (index > 0)
    DeleteText({int(Line(index - 1).size()), index - 1}, {int(Line(index).size()), index});
  else
    DeleteText({0, 0}, {int(Line(0).size()), 0});
}

TCodePos TCodeDesignerMemoSource::Caret() const {
  TBRMemo *view = CaretView(FSource);
  if (!view)
    return {0, 0};
  int line = 0, index = 0;
  view->getCursorPosition(&line, &index);
  return {index, line};
}

void TCodeDesignerMemoSource::SetCaret(TCodePos pos) {
  if (TBRMemo *view = CaretView(FSource))
    view->setCursorPosition(pos.Y, pos.X);
}

void TCodeDesignerMemoSource::BeginGroup() { FSource.BeginUpdate(); }
void TCodeDesignerMemoSource::EndGroup() { FSource.EndUpdate(); }

void TCodeDesignerMemoSource::InsertText(TCodePos pos, std::string_view text) {
  if (!text.empty())
    FSource.InsertText(pos.Y, pos.X, std::string(text));
}

void TCodeDesignerMemoSource::DeleteText(TCodePos from, TCodePos to) {
  FSource.DeleteText(from.Y, from.X, to.Y, to.X);
}

} // namespace bravel::editor::gui
